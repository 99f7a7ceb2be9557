#include "core/io/delta_encoding.h"

#include "core/error/error_macros.h"
#include "core/variant/variant.h"

#include <zstd.h>
#include <zstd_errors.h>

#include <cstring>

// Every Zstandard block has a 3-byte header and produces at most 128 KiB, so
// a frame of N bytes can never stand for more than N / 3 blocks of output.
static constexpr uint64_t ZSTD_BLOCK_OUTPUT_MAX = 128 * 1024;

static String _zstd_failure(const char *p_text, size_t p_result) {
	const ZSTD_ErrorCode code = ZSTD_isError(p_result) ? ZSTD_getErrorCode(p_result) : ZSTD_error_no_error;
	return vformat("%s Zstandard reported error code %d: \"%s\".", p_text, (int)code, ZSTD_getErrorString(code));
}

Error decode_delta(const Vector<uint8_t> &p_old_data, const Vector<uint8_t> &p_delta, Vector<uint8_t> &r_new_data) {
	ERR_FAIL_COND_V_MSG(p_delta.size() < DELTA_HEADER_SIZE, ERR_INVALID_DATA, vformat("Failed to decode delta. File size (%d) is too small.", p_delta.size()));
	ERR_FAIL_COND_V_MSG(memcmp(p_delta.ptr(), DELTA_MAGIC, 4) != 0, ERR_FILE_CORRUPT, "Failed to decode delta. Header is invalid.");
	ERR_FAIL_COND_V_MSG(p_delta[4] != DELTA_VERSION_NUMBER, ERR_FILE_UNRECOGNIZED, vformat("Failed to decode delta. Expected version %d but found %d.", DELTA_VERSION_NUMBER, p_delta[4]));

	const uint8_t *body = p_delta.ptr() + DELTA_HEADER_SIZE;
	const size_t body_size = size_t(p_delta.size() - DELTA_HEADER_SIZE);

	const unsigned long long new_size = ZSTD_getFrameContentSize(body, body_size);
	if (new_size == ZSTD_CONTENTSIZE_UNKNOWN || new_size == ZSTD_CONTENTSIZE_ERROR) {
		ERR_FAIL_V_MSG(FAILED, _zstd_failure("Failed to decode delta. Unable to find decompressed size.", size_t(new_size)));
	}
	// The stated size must be one that the frame can produce before it is allocated.
	ERR_FAIL_COND_V_MSG(new_size > uint64_t(body_size / 3) * ZSTD_BLOCK_OUTPUT_MAX, ERR_FILE_CORRUPT, "Failed to decode delta. The stated size is larger than the patch can produce.");

	r_new_data.clear();
	ERR_FAIL_COND_V(r_new_data.resize(int64_t(new_size)) != OK, ERR_OUT_OF_MEMORY);

	ZSTD_DCtx *dctx = ZSTD_createDCtx();
	ERR_FAIL_NULL_V(dctx, ERR_OUT_OF_MEMORY);

	const size_t ret = ZSTD_DCtx_refPrefix(dctx, p_old_data.ptr(), size_t(p_old_data.size()));
	if (ZSTD_isError(ret)) {
		ZSTD_freeDCtx(dctx);
		ERR_FAIL_V_MSG(FAILED, _zstd_failure("Failed to decode delta. Setting prefix dictionary failed.", ret));
	}

	const size_t produced = ZSTD_decompressDCtx(dctx, r_new_data.ptrw(), size_t(r_new_data.size()), body, body_size);
	ZSTD_freeDCtx(dctx);
	if (ZSTD_isError(produced)) {
		ERR_FAIL_V_MSG(FAILED, _zstd_failure("Failed to decode delta. Decompression failed.", produced));
	}
	ERR_FAIL_COND_V(produced != size_t(r_new_data.size()), ERR_FILE_CORRUPT);
	return OK;
}
