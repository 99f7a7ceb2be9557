// Block-compressed files: the container layout, random access across blocks,
// the end-of-file rules, and refusal of damaged containers.

#include "core/io/file_access_compressed.h"

#include "test_files.h"
#include "test_utils.h"
#include "unix_file_access_scope.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <unistd.h>

namespace {

struct CompressedFile : ::testing::Test {
	TempDir tmp{ "orvex-compressed" };
	UnixFileAccessScope unix_files;

	String path(const char *p_name) const { return String::utf8(tmp.file(p_name).c_str()); }

	static std::vector<uint8_t> content(size_t p_size) {
		std::mt19937 rng(5);
		std::vector<uint8_t> out(p_size);
		for (size_t i = 0; i < p_size; i++) {
			out[i] = uint8_t((i / 7) ^ (rng() % 4));
		}
		return out;
	}

	void write(const String &p_path, const std::vector<uint8_t> &p_data, Compression::Mode p_mode, const String &p_magic = "OCPF") {
		Ref<FileAccessCompressed> fac;
		fac.instantiate();
		fac->configure(p_magic, p_mode, 4096);
		ASSERT_EQ(fac->open_internal(p_path, FileAccess::WRITE), OK);
		ASSERT_TRUE(fac->store_buffer(p_data.data(), p_data.size()));
		fac->close();
	}

	Ref<FileAccessCompressed> open(const String &p_path, Compression::Mode p_mode, Error *r_err = nullptr, const String &p_magic = "OCPF") {
		Ref<FileAccessCompressed> fac;
		fac.instantiate();
		fac->configure(p_magic, p_mode, 4096);
		const Error err = fac->open_internal(p_path, FileAccess::READ);
		if (r_err) {
			*r_err = err;
		}
		return err == OK ? fac : Ref<FileAccessCompressed>();
	}

	std::vector<uint8_t> raw(const String &p_path) const { return read_file_bytes(p_path.utf8().get_data()); }
};

uint32_t le32(const std::vector<uint8_t> &p_data, size_t p_at) {
	return uint32_t(p_data[p_at]) | uint32_t(p_data[p_at + 1]) << 8 | uint32_t(p_data[p_at + 2]) << 16 | uint32_t(p_data[p_at + 3]) << 24;
}

} // namespace

TEST_F(CompressedFile, RoundTripsInEveryWritableMode) {
	const std::vector<uint8_t> data = content(10000);
	for (Compression::Mode mode : { Compression::MODE_FASTLZ, Compression::MODE_DEFLATE, Compression::MODE_ZSTD, Compression::MODE_GZIP }) {
		SCOPED_TRACE(mode);
		write(path("f.bin"), data, mode);
		Ref<FileAccessCompressed> fac = open(path("f.bin"), mode);
		ASSERT_TRUE(fac.is_valid());
		EXPECT_EQ(fac->get_length(), data.size());
		std::vector<uint8_t> back(data.size());
		EXPECT_EQ(fac->get_buffer(back.data(), back.size()), int64_t(data.size()));
		EXPECT_EQ(back, data);
		EXPECT_FALSE(fac->eof_reached());
		uint8_t one;
		EXPECT_EQ(fac->get_buffer(&one, 1), 0);
		EXPECT_TRUE(fac->eof_reached());

		// Random access across blocks.
		for (uint64_t at : { 9000u, 10u, 4095u, 4096u, 8191u }) {
			fac->seek(at);
			EXPECT_EQ(fac->get_position(), at);
			EXPECT_EQ(fac->get_8(), data[at]);
		}
	}
}

TEST_F(CompressedFile, ContainerLayout) {
	// A whole number of blocks still ends with an empty block.
	const std::vector<uint8_t> data = content(4096);
	write(path("exact.bin"), data, Compression::MODE_ZSTD);
	const std::vector<uint8_t> bytes = raw(path("exact.bin"));
	ASSERT_GE(bytes.size(), 28u);
	EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "OCPF");
	EXPECT_EQ(le32(bytes, 4), uint32_t(Compression::MODE_ZSTD));
	EXPECT_EQ(le32(bytes, 8), 4096u);
	EXPECT_EQ(le32(bytes, 12), 4096u);
	const uint32_t first = le32(bytes, 16), second = le32(bytes, 20);
	EXPECT_EQ(24u + first + second + 4u, bytes.size());
	EXPECT_EQ(std::string(bytes.end() - 4, bytes.end()), "OCPF");

	Ref<FileAccessCompressed> fac = open(path("exact.bin"), Compression::MODE_ZSTD);
	ASSERT_TRUE(fac.is_valid());
	std::vector<uint8_t> back(5000);
	EXPECT_EQ(fac->get_buffer(back.data(), back.size()), 4096);
	back.resize(4096);
	EXPECT_EQ(back, data);

	// A short magic is padded with spaces.
	write(path("ab.bin"), content(10), Compression::MODE_DEFLATE, "AB");
	const std::vector<uint8_t> ab = raw(path("ab.bin"));
	EXPECT_EQ(std::string(ab.begin(), ab.begin() + 4), "AB  ");
}

TEST_F(CompressedFile, EndOfFileRules) {
	write(path("empty.bin"), {}, Compression::MODE_ZSTD);
	Ref<FileAccessCompressed> empty = open(path("empty.bin"), Compression::MODE_ZSTD);
	ASSERT_TRUE(empty.is_valid());
	uint8_t buf[16];
	EXPECT_EQ(empty->get_buffer(buf, 1), 0);
	EXPECT_TRUE(empty->eof_reached());

	const std::vector<uint8_t> data = content(6000);
	write(path("f.bin"), data, Compression::MODE_ZSTD);
	Ref<FileAccessCompressed> fac = open(path("f.bin"), Compression::MODE_ZSTD);
	ASSERT_TRUE(fac.is_valid());
	fac->seek(6000 - 3);
	EXPECT_EQ(fac->get_buffer(buf, 10), 3);
	EXPECT_TRUE(fac->eof_reached());
	EXPECT_EQ(fac->get_error(), ERR_FILE_EOF);
	fac->seek(0);
	EXPECT_FALSE(fac->eof_reached());
	EXPECT_EQ(fac->get_error(), OK);

	fac->seek(6000);
	EXPECT_EQ(fac->get_buffer(buf, 1), 0);
	ErrorCapture capture;
	fac->seek(6001);
	EXPECT_EQ(capture.errors.size(), 1u);
}

TEST_F(CompressedFile, RefusesDamagedContainers) {
	ErrorCapture capture;
	Error err = OK;
	write(path("f.bin"), content(9000), Compression::MODE_ZSTD);

	// Another magic.
	EXPECT_TRUE(open(path("f.bin"), Compression::MODE_ZSTD, &err, "RSCC").is_null());
	EXPECT_EQ(err, ERR_FILE_UNRECOGNIZED);

	const std::vector<uint8_t> good = raw(path("f.bin"));
	auto damaged = [&](const char *p_name, const std::function<void(std::vector<uint8_t> &)> &p_damage) {
		std::vector<uint8_t> bytes = good;
		p_damage(bytes);
		write_file(path(p_name).utf8().get_data(), bytes);
		return path(p_name);
	};
	const struct {
		const char *name;
		std::function<void(std::vector<uint8_t> &)> damage;
	} cases[] = {
		{ "block size 0", [](std::vector<uint8_t> &b) { b[8] = b[9] = b[10] = b[11] = 0; } },
		{ "length beyond the table", [](std::vector<uint8_t> &b) { b[15] = 0x7F; } },
		{ "block size beyond the file", [](std::vector<uint8_t> &b) { b[19] = 0x10; } },
		{ "first block garbled", [](std::vector<uint8_t> &b) { for (int i = 0; i < 8; i++) b[28 + i] ^= 0xA5; } },
		{ "truncated", [](std::vector<uint8_t> &b) { b.resize(40); } },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_TRUE(open(damaged("bad.bin", c.damage), Compression::MODE_ZSTD, &err).is_null());
		EXPECT_EQ(err, ERR_FILE_CORRUPT);
	}

	// A later block that does not decode fails the read instead of giving data.
	const String late = damaged("late.bin", [&](std::vector<uint8_t> &b) {
		const size_t second = 28 + le32(good, 16);
		for (int i = 0; i < 8; i++) {
			b[second + i] ^= 0x5A;
		}
	});
	Ref<FileAccessCompressed> fac = open(late, Compression::MODE_ZSTD, &err);
	ASSERT_TRUE(fac.is_valid());
	std::vector<uint8_t> out(9000);
	EXPECT_EQ(fac->get_buffer(out.data(), out.size()), -1);

	// Unusable modes and requests.
	Ref<FileAccessCompressed> rw;
	rw.instantiate();
	rw->configure("OCPF");
	EXPECT_EQ(rw->open_internal(path("f.bin"), FileAccess::READ_WRITE), ERR_UNAVAILABLE);
	EXPECT_EQ(rw->resize(10), ERR_UNAVAILABLE);
}

// The declared lengths size the read buffer: a small file that claims more
// than its compressed bytes can give is refused before anything is allocated.
TEST_F(CompressedFile, DeclaredSizesMustFitTheCompressedBytes) {
	auto header = [](uint32_t p_mode, uint32_t p_block_size, uint32_t p_total, const std::vector<uint32_t> &p_blocks) {
		std::vector<uint8_t> out = { 'O', 'C', 'P', 'F' };
		auto put = [&](uint32_t p_value) {
			for (int i = 0; i < 4; i++) {
				out.push_back(uint8_t(p_value >> (8 * i)));
			}
		};
		put(p_mode);
		put(p_block_size);
		put(p_total);
		uint32_t data = 0;
		for (uint32_t csize : p_blocks) {
			put(csize);
			data += csize;
		}
		out.resize(out.size() + data, 0x5A);
		return out;
	};
	const struct {
		const char *name;
		uint32_t block_size;
		uint32_t total;
		std::vector<uint32_t> blocks;
		const char *message;
	} cases[] = {
		{ "one block of 1.6 GB from 30 bytes", 0x7FFFFFFF, 0x60000000, { 30 }, "block 0 declares 1610612736 bytes, more than its 30 compressed bytes can hold." },
		{ "full blocks of 1 GiB from 6 bytes", 0x40000000, 0x80000000, { 6, 6, 6 }, "block 0 declares 1073741824 bytes, more than its 6 compressed bytes can hold." },
		{ "a block with no bytes", 64, 100, { 10, 0 }, "block 1 declares 36 bytes, more than its 0 compressed bytes can hold." },
	};
	for (Compression::Mode mode : { Compression::MODE_FASTLZ, Compression::MODE_DEFLATE, Compression::MODE_ZSTD, Compression::MODE_GZIP, Compression::MODE_BROTLI }) {
		for (const auto &c : cases) {
			SCOPED_TRACE(std::string(c.name) + " in mode " + std::to_string(mode));
			const std::vector<uint8_t> bytes = header(mode, c.block_size, c.total, c.blocks);
			ASSERT_LE(bytes.size(), 50u);
			write_file(path("bad.bin").utf8().get_data(), bytes);
			ErrorCapture capture;
			Error err = OK;
			EXPECT_TRUE(open(path("bad.bin"), mode, &err).is_null());
			EXPECT_EQ(err, ERR_FILE_CORRUPT);
			ASSERT_EQ(capture.shown().size(), 1u);
			EXPECT_EQ(capture.shown()[0], std::string("Compressed file is corrupt: ") + c.message);
		}
	}

	// Data that compresses as well as any can still reads back, in big and small blocks.
	const std::vector<uint8_t> zeros(1 << 20, 0);
	for (uint32_t block_size : { 4096u, 1u << 20 }) {
		for (Compression::Mode mode : { Compression::MODE_FASTLZ, Compression::MODE_DEFLATE, Compression::MODE_ZSTD, Compression::MODE_GZIP }) {
			SCOPED_TRACE(std::to_string(block_size) + " in mode " + std::to_string(mode));
			Ref<FileAccessCompressed> fac;
			fac.instantiate();
			fac->configure("OCPF", mode, block_size);
			ASSERT_EQ(fac->open_internal(path("zeros.bin"), FileAccess::WRITE), OK);
			ASSERT_TRUE(fac->store_buffer(zeros.data(), zeros.size()));
			fac->close();
			fac = open(path("zeros.bin"), mode);
			ASSERT_TRUE(fac.is_valid());
			std::vector<uint8_t> back(zeros.size(), 1);
			EXPECT_EQ(fac->get_buffer(back.data(), back.size()), int64_t(zeros.size()));
			EXPECT_EQ(back, zeros);
		}
	}
}

// The container is written when the file is closed: a write that fails there
// (a full disk) shows in the error state after close.
TEST_F(CompressedFile, ErrorsAtCloseReachTheCaller) {
	Ref<FileAccessCompressed> fac;
	fac.instantiate();
	fac->configure("OCPF", Compression::MODE_ZSTD, 4096);
	ASSERT_EQ(fac->open_internal(path("full.bin"), FileAccess::WRITE), OK);
	const std::vector<uint8_t> data = content(1000);
	ASSERT_TRUE(fac->store_buffer(data.data(), data.size()));
	{
		ScopedFileSizeLimit limit(16);
		fac->close();
	}
	EXPECT_EQ(fac->get_error(), ERR_FILE_CANT_WRITE);

	ASSERT_EQ(fac->open_internal(path("ok.bin"), FileAccess::WRITE), OK);
	ASSERT_TRUE(fac->store_buffer(data.data(), data.size()));
	fac->close();
	EXPECT_EQ(fac->get_error(), OK);
}
