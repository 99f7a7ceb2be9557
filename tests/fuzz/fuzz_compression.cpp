// Every compression mode: the first byte picks the mode and how the rest is
// used. Decoding arbitrary data must fail cleanly within the stated sizes;
// compressing arbitrary data must decode back to the same bytes.

#include "core/io/compression.h"
#include "fuzz_check.h"
#include "fuzz_harness.h"

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz::start();
	if (p_size < 3) {
		return 0;
	}
	const Compression::Mode mode = Compression::Mode(p_data[0] % 5);
	const uint8_t how = p_data[0] / 5;
	const int64_t dst_max = p_data[1] | (p_data[2] << 8);
	const uint8_t *src = p_data + 3;
	const int64_t src_size = int64_t(p_size - 3);

	if (how % 3 == 0) {
		// A fixed destination, as the block readers use.
		std::vector<uint8_t> dst((size_t)dst_max + 1);
		const int64_t got = Compression::decompress(dst.data(), dst_max, src, src_size, mode);
		FUZZ_CHECK(got <= dst_max);
	} else if (how % 3 == 1) {
		// A growing destination with a limit (the Brotli decoder is the only
		// Brotli mode).
		Vector<uint8_t> out;
		const int64_t limit = dst_max * 16;
		const int code = Compression::decompress_dynamic(&out, limit, src, src_size, mode);
		FUZZ_CHECK(code != 0 || out.size() <= limit);
	} else if (mode != Compression::MODE_BROTLI) {
		// Round trip of arbitrary bytes.
		const int64_t bound = Compression::get_max_compressed_buffer_size(src_size, mode);
		FUZZ_CHECK(bound >= 0);
		std::vector<uint8_t> packed((size_t)bound + 1);
		const int64_t packed_size = Compression::compress(packed.data(), src, src_size, mode);
		FUZZ_CHECK(packed_size >= 0 && packed_size <= bound);
		std::vector<uint8_t> back((size_t)src_size + 1);
		const int64_t back_size = Compression::decompress(back.data(), src_size, packed.data(), packed_size, mode);
		FUZZ_CHECK(back_size == src_size);
		FUZZ_CHECK(src_size == 0 || memcmp(back.data(), src, (size_t)src_size) == 0);
	}
	return 0;
}
