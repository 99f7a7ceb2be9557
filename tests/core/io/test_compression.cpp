// Whole-buffer compression: round trips in every mode, the FastLZ block format,
// interchange with the zlib, gzip and zstd tools and libraries, and the
// growing-buffer decoder's limits.

#include "core/io/compression.h"
#include "core/io/fastlz.h"

#include "test_files.h"
#include "test_utils.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>
#include <zlib.h>
#include <zstd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <thread>
#include <unistd.h>

namespace {

std::vector<uint8_t> random_bytes(size_t p_size, uint32_t p_seed) {
	std::mt19937 rng(p_seed);
	std::vector<uint8_t> out(p_size);
	for (uint8_t &b : out) {
		b = uint8_t(rng());
	}
	return out;
}

// Text-like data: words from a small vocabulary, so every codec finds matches.
std::vector<uint8_t> text_bytes(size_t p_size, uint32_t p_seed) {
	static const char *words[] = { "node ", "scene ", "resource ", "transform ", "signal ", "value\n", "= 12.5, ", "[ext_resource] " };
	std::mt19937 rng(p_seed);
	std::vector<uint8_t> out;
	while (out.size() < p_size) {
		const char *w = words[rng() % 8];
		out.insert(out.end(), w, w + strlen(w));
	}
	out.resize(p_size);
	return out;
}

std::vector<uint8_t> compress(const std::vector<uint8_t> &p_src, Compression::Mode p_mode) {
	std::vector<uint8_t> out(Compression::get_max_compressed_buffer_size(p_src.size(), p_mode));
	const int64_t size = Compression::compress(out.data(), p_src.data(), p_src.size(), p_mode);
	EXPECT_GT(size, 0);
	out.resize(size > 0 ? size : 0);
	return out;
}

std::vector<uint8_t> from_vector(const Vector<uint8_t> &p_v) {
	return std::vector<uint8_t>(p_v.ptr(), p_v.ptr() + p_v.size());
}


} // namespace

TEST(Compression, RoundTripsInEveryMode) {
	const struct {
		const char *name;
		std::vector<uint8_t> data;
	} inputs[] = {
		{ "16 bytes", text_bytes(16, 1) },
		{ "1000 random", random_bytes(1000, 2) },
		{ "60 KiB text", text_bytes(60000, 3) },
		{ "200 KiB text", text_bytes(200000, 4) },
		{ "1 MiB zeros", std::vector<uint8_t>(1 << 20, 0) },
	};
	for (Compression::Mode mode : { Compression::MODE_FASTLZ, Compression::MODE_DEFLATE, Compression::MODE_ZSTD, Compression::MODE_GZIP }) {
		for (const auto &input : inputs) {
			SCOPED_TRACE(std::string(input.name) + " mode " + std::to_string(mode));
			const std::vector<uint8_t> packed = compress(input.data, mode);
			std::vector<uint8_t> back(input.data.size());
			ASSERT_EQ(Compression::decompress(back.data(), back.size(), packed.data(), packed.size(), mode), int64_t(input.data.size()));
			EXPECT_EQ(back, input.data);
		}
	}
}

TEST(Compression, FastLZShortBuffersAndBounds) {
	EXPECT_EQ(Compression::get_max_compressed_buffer_size(0, Compression::MODE_FASTLZ), 66);
	EXPECT_EQ(Compression::get_max_compressed_buffer_size(1000, Compression::MODE_FASTLZ), 1060);

	// Five bytes are compressed padded to sixteen.
	const std::vector<uint8_t> five = { 'h', 'e', 'l', 'l', 'o' };
	const std::vector<uint8_t> packed = compress(five, Compression::MODE_FASTLZ);
	uint8_t out[16];
	memset(out, 0xAA, sizeof(out));
	ASSERT_EQ(Compression::decompress(out, 5, packed.data(), packed.size(), Compression::MODE_FASTLZ), 5);
	EXPECT_EQ(std::vector<uint8_t>(out, out + 5), five);
	EXPECT_EQ(out[5], 0xAA);
	ASSERT_EQ(fastlz_decompress(packed.data(), packed.size(), out, 16), 16);
	EXPECT_EQ(std::vector<uint8_t>(out + 5, out + 16), std::vector<uint8_t>(11, 0));

	// A capacity below sixteen never turns a corrupt block into data.
	const uint8_t corrupt[] = { 0x00, 'a', 0x3F, 0x40 };
	EXPECT_EQ(Compression::decompress(out, 4, corrupt, sizeof(corrupt), Compression::MODE_FASTLZ), 0);
}

// Hand-encoded blocks pin the format itself: the level in the first byte's
// top bits, literal runs, the three length bits with their extension, and
// level 2's far distances.
TEST(Compression, FastLZBlockFormat) {
	const struct {
		const char *name;
		std::vector<uint8_t> block;
		std::string expected;
	} cases[] = {
		{ "level 1 literals and a match", { 0x02, 'a', 'b', 'c', 0x20, 0x02 }, "abcabc" },
		{ "level 1 run through an overlapping match", { 0x00, 'z', 0xA0, 0x00 }, std::string(8, 'z') },
		{ "level 1 long match", { 0x00, 'q', 0xE0, 0x01, 0x00 }, std::string(11, 'q') },
		{ "level 2 long match with 255 chain", { 0x20, 'r', 0xE0, 0xFF, 0x01, 0x00 }, std::string(1 + 6 + 256 + 3, 'r') },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		std::vector<uint8_t> out(1024);
		const int size = fastlz_decompress(c.block.data(), c.block.size(), out.data(), out.size());
		EXPECT_EQ(std::string(out.begin(), out.begin() + size), c.expected);
	}

	// A level 2 far match: 8192 + distance extension.
	std::vector<uint8_t> data = random_bytes(9000, 7);
	data.insert(data.end(), data.begin(), data.begin() + 40);
	std::vector<uint8_t> packed(20000);
	const int size = fastlz_compress_level(2, data.data(), data.size(), packed.data());
	EXPECT_LT(size, 9000 + 9000 / 32 + 20);
	std::vector<uint8_t> back(data.size());
	ASSERT_EQ(fastlz_decompress(packed.data(), size, back.data(), back.size()), int(data.size()));
	EXPECT_EQ(back, data);
	EXPECT_EQ(packed[0] >> 5, 1);
}

TEST(Compression, FastLZDecoderRefusesMalformedBlocks) {
	const std::vector<uint8_t> data = text_bytes(5000, 9);
	std::vector<uint8_t> packed(8000);
	const int size = fastlz_compress(data.data(), data.size(), packed.data());
	std::vector<uint8_t> out(data.size());
	// Too small an output, every truncation and a distance before the start.
	EXPECT_EQ(fastlz_decompress(packed.data(), size, out.data(), data.size() - 1), 0);
	for (int cut = 1; cut < size; cut += 37) {
		const int r = fastlz_decompress(packed.data(), cut, out.data(), out.size());
		EXPECT_LT(r, int(data.size()));
	}
	const uint8_t before_start[] = { 0x00, 'a', 0x20, 0x05 };
	EXPECT_EQ(fastlz_decompress(before_start, sizeof(before_start), out.data(), out.size()), 0);
	const uint8_t bad_level[] = { 0x60, 'a' };
	EXPECT_EQ(fastlz_decompress(bad_level, sizeof(bad_level), out.data(), out.size()), 0);
	// Random blocks never run outside the buffers (checked under the sanitizers).
	std::mt19937 rng(11);
	for (int i = 0; i < 2000; i++) {
		std::vector<uint8_t> junk = random_bytes(1 + rng() % 64, i);
		fastlz_decompress(junk.data(), junk.size(), out.data(), 300);
	}
}

TEST(Compression, InterchangeWithZlibAndZstdLibraries) {
	const std::vector<uint8_t> data = text_bytes(100000, 12);

	// Deflate is a zlib stream: the library's own uncompress reads it.
	const std::vector<uint8_t> deflated = compress(data, Compression::MODE_DEFLATE);
	std::vector<uint8_t> back(data.size());
	uLongf back_size = back.size();
	ASSERT_EQ(uncompress(back.data(), &back_size, deflated.data(), deflated.size()), Z_OK);
	EXPECT_EQ(back, data);

	// And the other way round.
	std::vector<uint8_t> lib(compressBound(data.size()));
	uLongf lib_size = lib.size();
	ASSERT_EQ(compress2(lib.data(), &lib_size, data.data(), data.size(), 9), Z_OK);
	std::fill(back.begin(), back.end(), 0);
	ASSERT_EQ(Compression::decompress(back.data(), back.size(), lib.data(), lib_size, Compression::MODE_DEFLATE), int64_t(data.size()));
	EXPECT_EQ(back, data);

	std::vector<uint8_t> zlib_frame(ZSTD_compressBound(data.size()));
	const size_t zsize = ZSTD_compress(zlib_frame.data(), zlib_frame.size(), data.data(), data.size(), 19);
	ASSERT_FALSE(ZSTD_isError(zsize));
	std::fill(back.begin(), back.end(), 0);
	ASSERT_EQ(Compression::decompress(back.data(), back.size(), zlib_frame.data(), zsize, Compression::MODE_ZSTD), int64_t(data.size()));
	EXPECT_EQ(back, data);

	// A gzip member is not a zlib stream, nor the reverse.
	ErrorCapture capture;
	const std::vector<uint8_t> gzipped = compress(data, Compression::MODE_GZIP);
	EXPECT_EQ(Compression::decompress(back.data(), back.size(), gzipped.data(), gzipped.size(), Compression::MODE_DEFLATE), -1);
	EXPECT_EQ(Compression::decompress(back.data(), back.size(), deflated.data(), deflated.size(), Compression::MODE_GZIP), -1);
	// A corrupt zstd frame is an error value, never a size.
	std::vector<uint8_t> broken(zlib_frame.begin(), zlib_frame.begin() + zsize);
	broken[broken.size() / 2] ^= 0x5A;
	EXPECT_LT(Compression::decompress(back.data(), back.size(), broken.data(), broken.size(), Compression::MODE_ZSTD), 0);
}

TEST(Compression, InterchangeWithCommandLineTools) {
	if (std::system("command -v gzip >/dev/null && command -v zstd >/dev/null") != 0) {
		GTEST_SKIP() << "gzip and zstd tools are not installed";
	}
	TempDir dir("orvex-compression");
	const std::vector<uint8_t> data = text_bytes(300000, 13);

	write_file(dir.file("ours.gz"), compress(data, Compression::MODE_GZIP));
	write_file(dir.file("ours.zst"), compress(data, Compression::MODE_ZSTD));
	ASSERT_EQ(std::system(("gzip -dc '" + dir.file("ours.gz") + "' > '" + dir.file("ours_gz.out") + "'").c_str()), 0);
	ASSERT_EQ(std::system(("zstd -q -d '" + dir.file("ours.zst") + "' -o '" + dir.file("ours_zst.out") + "'").c_str()), 0);
	EXPECT_EQ(read_file_bytes(dir.file("ours_gz.out")), data);
	EXPECT_EQ(read_file_bytes(dir.file("ours_zst.out")), data);

	write_file(dir.file("plain"), data);
	ASSERT_EQ(std::system(("gzip -9 -c '" + dir.file("plain") + "' > '" + dir.file("tool.gz") + "'").c_str()), 0);
	ASSERT_EQ(std::system(("zstd -q --ultra -22 '" + dir.file("plain") + "' -o '" + dir.file("tool.zst") + "'").c_str()), 0);

	const std::vector<uint8_t> tool_gz = read_file_bytes(dir.file("tool.gz"));
	Vector<uint8_t> out;
	ASSERT_EQ(Compression::decompress_dynamic(&out, -1, tool_gz.data(), tool_gz.size(), Compression::MODE_GZIP), 0);
	EXPECT_EQ(from_vector(out), data);

	const std::vector<uint8_t> tool_zst = read_file_bytes(dir.file("tool.zst"));
	std::vector<uint8_t> back(data.size());
	ASSERT_EQ(Compression::decompress(back.data(), back.size(), tool_zst.data(), tool_zst.size(), Compression::MODE_ZSTD), int64_t(data.size()));
	EXPECT_EQ(back, data);
}

TEST(Compression, DynamicDecompressionLimitsAndErrors) {
	const std::vector<uint8_t> data = text_bytes(100000, 14);
	const std::vector<uint8_t> gzipped = compress(data, Compression::MODE_GZIP);
	Vector<uint8_t> out;

	// Bytes after the member are ignored.
	std::vector<uint8_t> trailing = gzipped;
	trailing.insert(trailing.end(), { 'j', 'u', 'n', 'k' });
	ASSERT_EQ(Compression::decompress_dynamic(&out, -1, trailing.data(), trailing.size(), Compression::MODE_GZIP), 0);
	EXPECT_EQ(from_vector(out), data);

	// Exactly the size is accepted, one byte less is a buffer error with nothing kept.
	EXPECT_EQ(Compression::decompress_dynamic(&out, data.size(), gzipped.data(), gzipped.size(), Compression::MODE_GZIP), 0);
	EXPECT_EQ(Compression::decompress_dynamic(&out, 1000, gzipped.data(), gzipped.size(), Compression::MODE_GZIP), Z_BUF_ERROR);
	EXPECT_EQ(out.size(), 0);

	ErrorCapture capture;
	// Input that ends before the stream does.
	EXPECT_EQ(Compression::decompress_dynamic(&out, -1, gzipped.data(), gzipped.size() / 2, Compression::MODE_GZIP), Z_BUF_ERROR);
	EXPECT_EQ(out.size(), 0);
	// Corrupt data.
	std::vector<uint8_t> corrupt = gzipped;
	corrupt[20] ^= 0xFF;
	corrupt[21] ^= 0xFF;
	EXPECT_EQ(Compression::decompress_dynamic(&out, -1, corrupt.data(), corrupt.size(), Compression::MODE_GZIP), Z_DATA_ERROR);
	EXPECT_EQ(out.size(), 0);
	// Modes without a dynamic form, and an empty source.
	EXPECT_EQ(Compression::decompress_dynamic(&out, -1, gzipped.data(), gzipped.size(), Compression::MODE_ZSTD), -1);
	EXPECT_EQ(Compression::decompress_dynamic(&out, -1, gzipped.data(), gzipped.size(), Compression::MODE_FASTLZ), -1);
	EXPECT_EQ(Compression::decompress_dynamic(&out, -1, gzipped.data(), 0, Compression::MODE_GZIP), Z_DATA_ERROR);
	const std::vector<std::string> texts = capture.texts();
	ASSERT_GE(texts.size(), 3u);
	EXPECT_NE(texts[texts.size() - 3].find("p_mode != MODE_DEFLATE && p_mode != MODE_GZIP"), std::string::npos);
	EXPECT_NE(texts.back().find("p_src_size <= 0"), std::string::npos);
}

TEST(Compression, BrotliIsDecodeOnly) {
	const std::vector<uint8_t> data = text_bytes(80000, 15);
	std::vector<uint8_t> encoded(BrotliEncoderMaxCompressedSize(data.size()));
	size_t encoded_size = encoded.size();
	ASSERT_TRUE(BrotliEncoderCompress(5, 22, BROTLI_MODE_GENERIC, data.size(), data.data(), &encoded_size, encoded.data()));

	std::vector<uint8_t> back(data.size());
	ASSERT_EQ(Compression::decompress(back.data(), back.size(), encoded.data(), encoded_size, Compression::MODE_BROTLI), int64_t(data.size()));
	EXPECT_EQ(back, data);
	Vector<uint8_t> out;
	ASSERT_EQ(Compression::decompress_dynamic(&out, -1, encoded.data(), encoded_size, Compression::MODE_BROTLI), 0);
	EXPECT_EQ(from_vector(out), data);
	EXPECT_EQ(Compression::decompress_dynamic(&out, 100, encoded.data(), encoded_size, Compression::MODE_BROTLI), Z_BUF_ERROR);
	EXPECT_EQ(out.size(), 0);

	ErrorCapture capture;
	// A stream cut short ends with a buffer error instead of growing forever.
	EXPECT_EQ(Compression::decompress_dynamic(&out, -1, encoded.data(), encoded_size / 2, Compression::MODE_BROTLI), Z_BUF_ERROR);
	EXPECT_EQ(out.size(), 0);
	uint8_t dst[64];
	EXPECT_EQ(Compression::compress(dst, data.data(), 10, Compression::MODE_BROTLI), -1);
	EXPECT_EQ(Compression::get_max_compressed_buffer_size(10, Compression::MODE_BROTLI), -1);
	ASSERT_EQ(capture.shown().size(), 2u);
	EXPECT_EQ(capture.shown()[0], "Only brotli decompression is supported.");
}

TEST(Compression, ZstdLongDistanceMatchingAndSharedDecoder) {
	// Repeats far apart: found only with a large window.
	std::vector<uint8_t> data = random_bytes(3 << 20, 16);
	data.insert(data.end(), data.begin(), data.begin() + (1 << 20));

	Compression::zstd_long_distance_matching = true;
	const std::vector<uint8_t> packed = compress(data, Compression::MODE_ZSTD);
	EXPECT_LT(packed.size(), size_t(3.3 * (1 << 20)));
	std::vector<uint8_t> back(data.size());
	EXPECT_EQ(Compression::decompress(back.data(), back.size(), packed.data(), packed.size(), Compression::MODE_ZSTD), int64_t(data.size()));
	EXPECT_EQ(back, data);
	Compression::zstd_long_distance_matching = false;

	// Threads share the decoder under its lock.
	const std::vector<uint8_t> small = text_bytes(50000, 17);
	const std::vector<uint8_t> small_packed = compress(small, Compression::MODE_ZSTD);
	std::atomic<int> good{ 0 };
	std::vector<std::thread> threads;
	for (int t = 0; t < 4; t++) {
		threads.emplace_back([&]() {
			std::vector<uint8_t> out(small.size());
			for (int i = 0; i < 20; i++) {
				if (Compression::decompress(out.data(), out.size(), small_packed.data(), small_packed.size(), Compression::MODE_ZSTD) == int64_t(small.size()) && out == small) {
					good++;
				}
			}
		});
	}
	for (std::thread &t : threads) {
		t.join();
	}
	EXPECT_EQ(good.load(), 80);
}
