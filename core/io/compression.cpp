#include "core/io/compression.h"

#include "core/error/error_macros.h"
#include "core/io/fastlz.h"
#include "core/io/zip_io.h"
#include "core/os/mutex.h"

#include <brotli/decode.h>
#include <zlib.h>
#include <zstd.h>

#include <cstring>

namespace {

// One zstd decoder for the process, rebuilt when the options that shape it change.
Mutex zstd_mutex;
ZSTD_DCtx *zstd_dctx = nullptr;
bool zstd_dctx_long_distance_matching = false;
int zstd_dctx_window_log_size = 0;

constexpr int64_t INT_LIMIT = 2147483647;

int window_bits(Compression::Mode p_mode) {
	return p_mode == Compression::MODE_DEFLATE ? 15 : 15 + 16;
}

// A stream whose memory comes from the engine's memory layer.
z_stream engine_stream() {
	z_stream strm;
	memset(&strm, 0, sizeof(strm));
	strm.zalloc = zipio_alloc;
	strm.zfree = zipio_free;
	strm.opaque = Z_NULL;
	return strm;
}

} // namespace

int64_t Compression::compress(uint8_t *p_dst, const uint8_t *p_src, int64_t p_src_size, Mode p_mode) {
	switch (p_mode) {
		case MODE_BROTLI: {
			ERR_FAIL_V_MSG(-1, "Only brotli decompression is supported.");
		} break;
		case MODE_FASTLZ: {
			ERR_FAIL_COND_V_MSG(p_src_size > INT_LIMIT, -1, "Cannot compress a FastLZ/LZ77 file 2 GiB or larger. LZ77 supports larger files, but FastLZ's implementation uses C++ `int` so is limited to 2 GiB. Consider using Zstd instead.");
			if (p_src_size < 16) {
				// The codec needs 16 bytes: short input is padded with zeros.
				uint8_t src[16];
				memset(&src[p_src_size], 0, 16 - p_src_size);
				if (p_src_size > 0) {
					memcpy(src, p_src, p_src_size);
				}
				return fastlz_compress(src, 16, p_dst);
			}
			return fastlz_compress(p_src, int(p_src_size), p_dst);
		} break;
		case MODE_DEFLATE:
		case MODE_GZIP: {
			ERR_FAIL_COND_V_MSG(p_src_size > INT_LIMIT, -1, "Cannot compress a Deflate or GZip file 2 GiB or larger. Deflate and GZip are both limited to 4 GiB, and ZLib's implementation uses C++ `int` so is limited to 2 GiB. Consider using Zstd instead.");
			const int level = p_mode == MODE_DEFLATE ? zlib_level : gzip_level;
			z_stream strm = engine_stream();
			if (deflateInit2(&strm, level, Z_DEFLATED, window_bits(p_mode), 8, Z_DEFAULT_STRATEGY) != Z_OK) {
				return -1;
			}
			const uLong bound = deflateBound(&strm, uLong(p_src_size));
			strm.avail_in = uInt(p_src_size);
			strm.next_in = const_cast<Bytef *>(p_src);
			strm.avail_out = uInt(bound);
			strm.next_out = p_dst;
			deflate(&strm, Z_FINISH);
			const int64_t written = int64_t(bound) - int64_t(strm.avail_out);
			deflateEnd(&strm);
			return written;
		} break;
		case MODE_ZSTD: {
			ZSTD_CCtx *cctx = ZSTD_createCCtx();
			ZSTD_CCtx_setParameter(cctx, ZSTD_c_compressionLevel, zstd_level);
			if (zstd_long_distance_matching) {
				ZSTD_CCtx_setParameter(cctx, ZSTD_c_enableLongDistanceMatching, 1);
				ZSTD_CCtx_setParameter(cctx, ZSTD_c_windowLog, zstd_window_log_size);
			}
			const size_t max_dst_size = ZSTD_compressBound(size_t(p_src_size));
			// Compresses with the parameters set on the context, so that long
			// distance matching takes effect.
			const size_t ret = ZSTD_compress2(cctx, p_dst, max_dst_size, p_src, size_t(p_src_size));
			ZSTD_freeCCtx(cctx);
			return int64_t(ret);
		} break;
	}
	ERR_FAIL_V(-1);
}

int64_t Compression::get_max_compressed_buffer_size(int64_t p_src_size, Mode p_mode) {
	switch (p_mode) {
		case MODE_BROTLI: {
			ERR_FAIL_V_MSG(-1, "Only brotli decompression is supported.");
		} break;
		case MODE_FASTLZ: {
			ERR_FAIL_COND_V_MSG(p_src_size > INT_LIMIT, -1, "Cannot compress a FastLZ/LZ77 file 2 GiB or larger. LZ77 supports larger files, but FastLZ's implementation uses C++ `int` so is limited to 2 GiB. Consider using Zstd instead.");
			int ss = int(p_src_size + p_src_size * 6 / 100);
			if (ss < 66) {
				ss = 66;
			}
			return ss;
		} break;
		case MODE_DEFLATE:
		case MODE_GZIP: {
			ERR_FAIL_COND_V_MSG(p_src_size > INT_LIMIT, -1, "Cannot compress a Deflate or GZip file 2 GiB or larger. Deflate and GZip are both limited to 4 GiB, and ZLib's implementation uses C++ `int` so is limited to 2 GiB. Consider using Zstd instead.");
			z_stream strm = engine_stream();
			if (deflateInit2(&strm, Z_DEFAULT_COMPRESSION, Z_DEFLATED, window_bits(p_mode), 8, Z_DEFAULT_STRATEGY) != Z_OK) {
				return -1;
			}
			const int64_t bound = int64_t(deflateBound(&strm, uLong(p_src_size)));
			deflateEnd(&strm);
			return bound;
		} break;
		case MODE_ZSTD: {
			return int64_t(ZSTD_compressBound(size_t(p_src_size)));
		} break;
	}
	ERR_FAIL_V(-1);
}

int64_t Compression::decompress(uint8_t *p_dst, int64_t p_dst_max_size, const uint8_t *p_src, int64_t p_src_size, Mode p_mode) {
	switch (p_mode) {
		case MODE_BROTLI: {
			size_t ret_size = size_t(p_dst_max_size);
			const BrotliDecoderResult res = BrotliDecoderDecompress(size_t(p_src_size), p_src, &ret_size, p_dst);
			ERR_FAIL_COND_V(res != BROTLI_DECODER_RESULT_SUCCESS, -1);
			return int64_t(ret_size);
		} break;
		case MODE_FASTLZ: {
			ERR_FAIL_COND_V_MSG(p_dst_max_size > INT_LIMIT, -1, "Cannot decompress a FastLZ/LZ77 file 2 GiB or larger. LZ77 supports larger files, but FastLZ's implementation uses C++ `int` so is limited to 2 GiB. Consider using Zstd instead.");
			if (p_src_size > INT_LIMIT || p_src_size <= 0) {
				return 0;
			}
			if (p_dst_max_size < 16) {
				// Short data was compressed padded to 16 bytes.
				uint8_t dst[16];
				const int ret_size = fastlz_decompress(p_src, int(p_src_size), dst, 16);
				if (ret_size == 0) {
					// A corrupt block, or one longer than 16 bytes, is a failure
					// like on the main path, never garbage reported as data.
					return 0;
				}
				if (p_dst_max_size > 0) {
					memcpy(p_dst, dst, p_dst_max_size);
				}
				return p_dst_max_size;
			}
			return fastlz_decompress(p_src, int(p_src_size), p_dst, int(p_dst_max_size));
		} break;
		case MODE_DEFLATE:
		case MODE_GZIP: {
			ERR_FAIL_COND_V_MSG(p_dst_max_size > INT_LIMIT, -1, "Cannot decompress a Deflate or GZip file 2 GiB or larger. Deflate and GZip are both limited to 4 GiB, and ZLib's implementation uses C++ `int` so is limited to 2 GiB. Consider using Zstd instead.");
			z_stream strm = engine_stream();
			int err = inflateInit2(&strm, window_bits(p_mode));
			ERR_FAIL_COND_V(err != 0, -1);
			// Sources beyond 4 GiB are cut to what zlib can take in one call;
			// the stream then does not end and the call fails.
			strm.avail_in = uInt(p_src_size > int64_t(UINT32_MAX) ? UINT32_MAX : p_src_size);
			strm.next_in = const_cast<Bytef *>(p_src);
			strm.avail_out = uInt(p_dst_max_size);
			strm.next_out = p_dst;
			err = inflate(&strm, Z_FINISH);
			const int64_t total = int64_t(strm.total_out);
			inflateEnd(&strm);
			ERR_FAIL_COND_V(err != 1, -1);
			return total;
		} break;
		case MODE_ZSTD: {
			MutexLock lock(zstd_mutex);
			if (!zstd_dctx || zstd_dctx_long_distance_matching != zstd_long_distance_matching || zstd_dctx_window_log_size != zstd_window_log_size) {
				if (zstd_dctx) {
					ZSTD_freeDCtx(zstd_dctx);
				}
				zstd_dctx = ZSTD_createDCtx();
				if (zstd_long_distance_matching) {
					ZSTD_DCtx_setParameter(zstd_dctx, ZSTD_d_windowLogMax, zstd_window_log_size);
				}
				zstd_dctx_long_distance_matching = zstd_long_distance_matching;
				zstd_dctx_window_log_size = zstd_window_log_size;
			}
			return int64_t(ZSTD_decompressDCtx(zstd_dctx, p_dst, size_t(p_dst_max_size), p_src, size_t(p_src_size)));
		} break;
	}
	ERR_FAIL_V(-1);
}

int Compression::decompress_dynamic(Vector<uint8_t> *p_dst_vect, int64_t p_max_dst_size, const uint8_t *p_src, int64_t p_src_size, Mode p_mode) {
	ERR_FAIL_COND_V(p_src_size <= 0, Z_DATA_ERROR);

	if (p_mode == MODE_BROTLI) {
		BrotliDecoderState *state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
		ERR_FAIL_NULL_V(state, Z_DATA_ERROR);
		p_dst_vect->clear();

		size_t available_in = size_t(p_src_size);
		const uint8_t *next_in = p_src;
		size_t available_out = 0;
		int64_t produced = 0;
		size_t total_out = 0;
		BrotliDecoderResult res;
		do {
			if (p_dst_vect->resize(p_dst_vect->size() + gzip_chunk) != OK) {
				BrotliDecoderDestroyInstance(state);
				p_dst_vect->clear();
				ERR_FAIL_V_MSG(Z_MEM_ERROR, "Out of memory while decompressing.");
			}
			uint8_t *next_out = p_dst_vect->ptrw() + produced;
			available_out += size_t(gzip_chunk);
			const size_t before = available_out;
			res = BrotliDecoderDecompressStream(state, &available_in, &next_in, &available_out, &next_out, &total_out);
			produced += int64_t(before - available_out);
			if (res == BROTLI_DECODER_RESULT_ERROR) {
				WARN_PRINT(BrotliDecoderErrorString(BrotliDecoderGetErrorCode(state)));
				BrotliDecoderDestroyInstance(state);
				p_dst_vect->clear();
				return Z_DATA_ERROR;
			}
			if ((p_max_dst_size >= 0 && produced > p_max_dst_size) || (res == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT && available_in == 0)) {
				// Over the limit, or the input ended before the stream did.
				BrotliDecoderDestroyInstance(state);
				p_dst_vect->clear();
				return Z_BUF_ERROR;
			}
		} while (res != BROTLI_DECODER_RESULT_SUCCESS);

		if (p_dst_vect->size() > produced) {
			p_dst_vect->resize(produced);
		}
		BrotliDecoderDestroyInstance(state);
		return Z_OK;
	}

	ERR_FAIL_COND_V(p_mode != MODE_DEFLATE && p_mode != MODE_GZIP, Z_ERRNO);

	// The growing output keeps zlib's own allocator.
	z_stream strm;
	memset(&strm, 0, sizeof(strm));
	int err = inflateInit2(&strm, window_bits(p_mode));
	ERR_FAIL_COND_V(err != Z_OK, -1);

	strm.avail_in = uInt(p_src_size > int64_t(UINT32_MAX) ? UINT32_MAX : p_src_size);
	strm.next_in = const_cast<Bytef *>(p_src);
	p_dst_vect->clear();

	do {
		const int64_t produced = int64_t(strm.total_out);
		if (p_dst_vect->resize(produced + gzip_chunk) != OK) {
			inflateEnd(&strm);
			p_dst_vect->clear();
			ERR_FAIL_V_MSG(Z_MEM_ERROR, "Out of memory while decompressing.");
		}
		strm.next_out = p_dst_vect->ptrw() + produced;
		strm.avail_out = uInt(gzip_chunk);

		do {
			err = inflate(&strm, Z_SYNC_FLUSH);
			if (err == Z_NEED_DICT) {
				err = Z_DATA_ERROR;
			}
			if (err == Z_DATA_ERROR || err == Z_MEM_ERROR || err == Z_STREAM_ERROR || err == Z_BUF_ERROR) {
				if (strm.msg) {
					WARN_PRINT(strm.msg);
				}
				inflateEnd(&strm);
				p_dst_vect->clear();
				return err;
			}
		} while (strm.avail_out > 0 && strm.avail_in > 0 && err != Z_STREAM_END);

		if (p_max_dst_size >= 0 && int64_t(strm.total_out) > p_max_dst_size) {
			inflateEnd(&strm);
			p_dst_vect->clear();
			return Z_BUF_ERROR;
		}
	} while (err != Z_STREAM_END);

	if (p_dst_vect->size() > int64_t(strm.total_out)) {
		p_dst_vect->resize(int64_t(strm.total_out));
	}
	inflateEnd(&strm);
	return Z_OK;
}
