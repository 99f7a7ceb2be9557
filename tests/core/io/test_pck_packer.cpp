// Packs written with PCKPacker and read back through "res://" after mounting:
// the byte layout of the header and directory, encrypted entries and
// directories, removals, packs appended to another file, hand-made version 2,
// sparse and delta packs, and damaged packs that must mount nothing.

#include "core/io/delta_encoding.h"
#include "core/io/file_access_pack.h"
#include "core/io/file_access_patched.h"
#include "core/io/pack_key.gen.h"
#include "core/io/pck_packer.h"
#include "core/object/class_db.h"

#include "pack_test_fixture.h"

#include <openssl/md5.h>
#include <zstd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <unistd.h>

namespace {

const char *const ZERO_KEY = "0000000000000000000000000000000000000000000000000000000000000000";
const char *const OTHER_KEY = "1111111111111111111111111111111111111111111111111111111111111111";

uint32_t le32(const Bytes &p_data, size_t p_at) {
	uint32_t v = 0;
	memcpy(&v, p_data.data() + p_at, 4);
	return v;
}
uint64_t le64(const Bytes &p_data, size_t p_at) {
	uint64_t v = 0;
	memcpy(&v, p_data.data() + p_at, 8);
	return v;
}
void put32(Bytes &r_data, uint32_t p_value) {
	const uint8_t *b = (const uint8_t *)&p_value;
	r_data.insert(r_data.end(), b, b + 4);
}
void put64(Bytes &r_data, uint64_t p_value) {
	const uint8_t *b = (const uint8_t *)&p_value;
	r_data.insert(r_data.end(), b, b + 8);
}
void set32(Bytes &r_data, size_t p_at, uint32_t p_value) {
	memcpy(r_data.data() + p_at, &p_value, 4);
}
void set64(Bytes &r_data, size_t p_at, uint64_t p_value) {
	memcpy(r_data.data() + p_at, &p_value, 8);
}
Bytes md5_of(const Bytes &p_data) {
	Bytes out(16);
	MD5(p_data.data(), p_data.size(), out.data());
	return out;
}
Bytes bytes_of(const std::string &p_text) {
	return Bytes(p_text.begin(), p_text.end());
}
Bytes noise(size_t p_size, unsigned p_seed) {
	std::mt19937 rng(p_seed);
	Bytes out(p_size);
	for (uint8_t &b : out) {
		b = uint8_t(rng());
	}
	return out;
}

// The build's pack key as the hexadecimal text that pck_start takes.
String build_key_text() {
	std::string out;
	const char *digits = "0123456789abcdef";
	for (uint8_t b : ORVEX_PACK_KEY_BYTES) {
		out += digits[b >> 4];
		out += digits[b & 15];
	}
	return String::utf8(out.c_str());
}

// A delta patch: the header and one Zstandard frame made against the old bytes.
Bytes make_delta(const Bytes &p_old, const Bytes &p_new, bool p_with_size = true) {
	ZSTD_CCtx *cctx = ZSTD_createCCtx();
	ZSTD_CCtx_setParameter(cctx, ZSTD_c_contentSizeFlag, p_with_size ? 1 : 0);
	ZSTD_CCtx_refPrefix(cctx, p_old.data(), p_old.size());
	Bytes out(5 + ZSTD_compressBound(p_new.size()));
	memcpy(out.data(), "OVDL\x01", 5);
	size_t n = 0;
	if (p_with_size) {
		n = ZSTD_compress2(cctx, out.data() + 5, out.size() - 5, p_new.data(), p_new.size());
	} else {
		// A streamed frame does not state its size.
		ZSTD_outBuffer ob = { out.data() + 5, out.size() - 5, 0 };
		ZSTD_inBuffer ib = { p_new.data(), p_new.size(), 0 };
		ZSTD_compressStream2(cctx, &ob, &ib, ZSTD_e_end);
		n = ob.pos;
	}
	ZSTD_freeCCtx(cctx);
	out.resize(5 + n);
	return out;
}

// A hand-made pack, for the forms that the writer does not produce.
struct RawEntry {
	std::string path;
	Bytes data;
	uint32_t flags = 0;
	uint32_t stored_length = 0; // Path bytes with padding; 0 pads to 4.
};

// Version 3: header (104 bytes), the data, then the directory. Version 2:
// header (96 bytes), the directory, then the data; with p_relative false the
// positions count from byte 0 of the file that will hold the pack at p_at.
Bytes raw_pack(uint32_t p_version, uint32_t p_pack_flags, const std::vector<RawEntry> &p_entries, uint64_t p_at = 0) {
	auto directory = [&]() {
		Bytes dir;
		put32(dir, uint32_t(p_entries.size()));
		uint64_t ofs = 0;
		for (const RawEntry &e : p_entries) {
			const uint32_t stored = e.stored_length ? e.stored_length : uint32_t((e.path.size() + 3) / 4 * 4);
			put32(dir, stored);
			Bytes path(stored, 0);
			memcpy(path.data(), e.path.data(), e.path.size());
			dir.insert(dir.end(), path.begin(), path.end());
			put64(dir, ofs);
			put64(dir, e.data.size());
			const Bytes md5 = md5_of(e.data);
			dir.insert(dir.end(), md5.begin(), md5.end());
			put32(dir, e.flags);
			ofs += e.data.size();
		}
		return dir;
	};
	Bytes out;
	put32(out, 0x4350564f);
	put32(out, p_version);
	put32(out, 4);
	put32(out, 6);
	put32(out, 3);
	put32(out, p_pack_flags);
	if (p_version == 3) {
		put64(out, 104);
		size_t data_size = 0;
		for (const RawEntry &e : p_entries) {
			data_size += e.data.size();
		}
		put64(out, 104 + data_size);
		out.resize(104, 0);
		for (const RawEntry &e : p_entries) {
			out.insert(out.end(), e.data.begin(), e.data.end());
		}
		const Bytes dir = directory();
		out.insert(out.end(), dir.begin(), dir.end());
	} else {
		const size_t base_at = out.size();
		put64(out, 0);
		out.resize(96, 0);
		const Bytes dir = directory();
		out.insert(out.end(), dir.begin(), dir.end());
		const uint64_t data_start = out.size();
		set64(out, base_at, (p_pack_flags & 2) ? data_start : p_at + data_start);
		for (const RawEntry &e : p_entries) {
			out.insert(out.end(), e.data.begin(), e.data.end());
		}
	}
	return out;
}

class PckPackerTest : public PackFixture {
protected:
	// Writes a pack of the given (target, content, encrypted) files; the sources are written first.
	struct Item {
		std::string target;
		Bytes content;
		bool encrypt = false;
	};
	void make_pack(const std::string &p_name, const std::vector<Item> &p_items, const String &p_key = ZERO_KEY, bool p_encrypt_dir = false, int p_alignment = 32) {
		Ref<PCKPacker> packer;
		packer.instantiate();
		ASSERT_EQ(packer->pck_start(path(p_name), p_alignment, p_key, p_encrypt_dir), OK);
		for (size_t i = 0; i < p_items.size(); i++) {
			const std::string src = "src/" + p_name + "." + std::to_string(i);
			write_raw(src, p_items[i].content);
			ASSERT_EQ(packer->add_file(String::utf8(p_items[i].target.c_str()), path(src), p_items[i].encrypt), OK);
		}
		ASSERT_EQ(packer->flush(), OK);
	}
};

} // namespace

TEST_F(PckPackerTest, HeaderAndDirectoryFollowTheFormat) {
	write_text("hello.txt", "hello");
	Ref<PCKPacker> packer;
	packer.instantiate();
	ASSERT_EQ(packer->pck_start(path("p.pck")), OK);
	ASSERT_EQ(packer->add_file("res://a/../b.txt", path("hello.txt")), OK);
	ASSERT_EQ(packer->add_file_removal("res://gone.txt"), OK);
	ASSERT_EQ(packer->flush(), OK);

	const Bytes raw = read_raw("p.pck");
	ASSERT_EQ(raw.size(), 160u + 4 + (4 + 8 + 8 + 8 + 16 + 4) * 2);
	EXPECT_EQ(std::string(raw.begin(), raw.begin() + 4), "OVPC");
	EXPECT_EQ(le32(raw, 4), 3u);
	EXPECT_EQ(le32(raw, 8), 4u);
	EXPECT_EQ(le32(raw, 12), 6u);
	EXPECT_EQ(le32(raw, 16), 3u);
	EXPECT_EQ(le32(raw, 20), 2u); // Relative file base, plain directory.
	EXPECT_EQ(le64(raw, 24), 128u); // The 104-byte header padded to 32.
	EXPECT_EQ(le64(raw, 32), 160u); // Five bytes of data padded to 32.
	for (size_t i = 40; i < 128; i++) {
		ASSERT_EQ(raw[i], 0) << i;
	}
	EXPECT_EQ(std::string(raw.begin() + 128, raw.begin() + 133), "hello");

	size_t at = 160;
	EXPECT_EQ(le32(raw, at), 2u);
	// "b.txt" is stored in 8 bytes with three zeros.
	EXPECT_EQ(le32(raw, at + 4), 8u);
	EXPECT_EQ(std::string(raw.begin() + at + 8, raw.begin() + at + 16), std::string("b.txt\0\0\0", 8));
	EXPECT_EQ(le64(raw, at + 16), 0u);
	EXPECT_EQ(le64(raw, at + 24), 5u);
	EXPECT_EQ(Bytes(raw.begin() + at + 32, raw.begin() + at + 48), md5_of(bytes_of("hello")));
	EXPECT_EQ(le32(raw, at + 48), 0u);
	// The removal: "gone.txt" fills its 8 bytes; offset from the base, no data, zero MD5.
	at += 52;
	EXPECT_EQ(le32(raw, at), 8u);
	EXPECT_EQ(std::string(raw.begin() + at + 4, raw.begin() + at + 12), "gone.txt");
	EXPECT_EQ(le64(raw, at + 12), 32u);
	EXPECT_EQ(le64(raw, at + 20), 0u);
	EXPECT_EQ(Bytes(raw.begin() + at + 28, raw.begin() + at + 44), Bytes(16, 0));
	EXPECT_EQ(le32(raw, at + 44), 2u);
}

TEST_F(PckPackerTest, AlignmentPlacesDataAndDirectory) {
	struct Case {
		int alignment;
		uint64_t file_base;
		uint64_t empty_dir;
		uint64_t full_dir; // With one 5-byte file.
	} cases[] = {
		{ 1, 104, 104, 109 },
		{ 32, 128, 128, 160 },
		{ 4096, 4096, 4096, 8192 },
	};
	write_text("five.txt", "12345");
	for (const Case &c : cases) {
		SCOPED_TRACE(c.alignment);
		Ref<PCKPacker> packer;
		packer.instantiate();
		ASSERT_EQ(packer->pck_start(path("empty.pck"), c.alignment), OK);
		ASSERT_EQ(packer->flush(), OK);
		Bytes raw = read_raw("empty.pck");
		EXPECT_EQ(le64(raw, 24), c.file_base);
		EXPECT_EQ(le64(raw, 32), c.empty_dir);
		ASSERT_EQ(raw.size(), c.empty_dir + 4);
		EXPECT_EQ(le32(raw, c.empty_dir), 0u);

		ASSERT_EQ(packer->pck_start(path("full.pck"), c.alignment), OK);
		ASSERT_EQ(packer->add_file("five.txt", path("five.txt")), OK);
		ASSERT_EQ(packer->flush(), OK);
		raw = read_raw("full.pck");
		EXPECT_EQ(le64(raw, 32), c.full_dir);
		EXPECT_EQ(std::string(raw.begin() + c.file_base, raw.begin() + c.file_base + 5), "12345");

		ASSERT_EQ(packs->add_pack(path("full.pck"), true, 0), OK);
		EXPECT_EQ(open_and_read("res://five.txt"), "12345");
	}
}

TEST_F(PckPackerTest, StartRefusesBadKeysAndAlignments) {
	const std::string good(ZERO_KEY);
	struct Case {
		std::string key;
		int alignment;
		const char *message;
	} cases[] = {
		{ "", 32, "Invalid Encryption Key (must be 64 characters long)." },
		{ good.substr(1), 32, "Invalid Encryption Key (must be 64 characters long)." },
		{ good + "0", 32, "Invalid Encryption Key (must be 64 characters long)." },
		{ "g" + good.substr(1), 32, "Invalid Encryption Key (must be 64 characters long)." },
		{ "-" + good.substr(1), 32, "Invalid Encryption Key (must be 64 characters long)." },
		{ good, 0, "Invalid alignment, must be greater then 0." },
		{ good, -32, "Invalid alignment, must be greater then 0." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.key + " / " + std::to_string(c.alignment));
		Ref<PCKPacker> packer;
		packer.instantiate();
		ErrorCapture capture;
		EXPECT_EQ(packer->pck_start(path("p.pck"), c.alignment, String::utf8(c.key.c_str())), ERR_CANT_CREATE);
		ASSERT_EQ(capture.shown().size(), 1u);
		EXPECT_EQ(capture.shown()[0], c.message);
		EXPECT_EQ(access((dir + "/p.pck").c_str(), F_OK), -1);
	}

	Ref<PCKPacker> packer;
	packer.instantiate();
	ErrorCapture capture;
	EXPECT_EQ(packer->pck_start(path("no/such/dir/p.pck")), ERR_CANT_CREATE);
	EXPECT_EQ(capture.shown().back(), "Can't open file to write: '" + dir + "/no/such/dir/p.pck'.");

	// Calls before a start, and a missing source.
	capture.clear();
	EXPECT_EQ(packer->add_file("a.txt", path("a.txt")), ERR_INVALID_PARAMETER);
	EXPECT_EQ(packer->add_file_removal("a.txt"), ERR_INVALID_PARAMETER);
	EXPECT_EQ(packer->flush(), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.shown(), std::vector<std::string>(3, "File must be opened before use."));
	// Upper-case digits are accepted.
	ASSERT_EQ(packer->pck_start(path("p.pck"), 32, "ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789"), OK);
	EXPECT_EQ(packer->add_file("a.txt", path("missing.txt")), ERR_FILE_CANT_OPEN);
	EXPECT_EQ(packer->flush(), OK);
}

TEST_F(PckPackerTest, WrittenPacksReadBackPlainAndEncrypted) {
	const Bytes text = bytes_of("plain text\n");
	const Bytes secret = noise(1000, 1);
	const Bytes nested = noise(33, 2);
	for (bool encrypt_dir : { false, true }) {
		SCOPED_TRACE(encrypt_dir);
		const std::string name = encrypt_dir ? "enc_dir.pck" : "plain_dir.pck";
		make_pack(name, { { "res://a.txt", text }, { "sec/b.bin", secret, true }, { "res://x/../d/c.bin", nested } }, build_key_text(), encrypt_dir);

		const Bytes raw = read_raw(name);
		EXPECT_EQ(le32(raw, 20), encrypt_dir ? 3u : 2u);
		if (encrypt_dir) {
			// The count stays readable; the paths do not.
			EXPECT_EQ(le32(raw, le64(raw, 32)), 3u);
			EXPECT_EQ(std::search(raw.begin(), raw.end(), "a.txt", "a.txt" + 5), raw.end());
		}

		ASSERT_EQ(packs->add_pack(path(name), true, 0), OK);
		EXPECT_EQ(open_and_read("res://a.txt"), std::string(text.begin(), text.end()));
		EXPECT_EQ(open_and_read("res://sec/b.bin"), std::string(secret.begin(), secret.end()));
		EXPECT_EQ(open_and_read("res://d/c.bin"), std::string(nested.begin(), nested.end()));

		PackedData::PackedFileEntry a, b, c;
		ASSERT_TRUE(packs->get_file_entry("res://a.txt", &a));
		ASSERT_TRUE(packs->get_file_entry("res://sec/b.bin", &b));
		ASSERT_TRUE(packs->get_file_entry("res://d/c.bin", &c));
		EXPECT_EQ(a.offset, 128u);
		EXPECT_EQ(Bytes(a.md5, a.md5 + 16), md5_of(text));
		EXPECT_EQ(Bytes(b.md5, b.md5 + 16), md5_of(secret));
		EXPECT_FALSE(a.encrypted);
		EXPECT_TRUE(b.encrypted);
		EXPECT_EQ(b.size, 1000u);
		// The encrypted block: 40 header bytes and the data padded to 16, then padding to 32.
		EXPECT_EQ(c.offset - b.offset, (40u + 1008u + 31u) / 32u * 32u);
		EXPECT_EQ(FileAccess::get_size("res://sec/b.bin"), 1000);
	}
}

TEST_F(PckPackerTest, WrongKeyIsRefused) {
	make_pack("dir.pck", { { "a.txt", bytes_of("a") } }, OTHER_KEY, true);
	make_pack("entry.pck", { { "plain.txt", bytes_of("plain") }, { "b.txt", bytes_of("secret!") , true } }, OTHER_KEY, false);
	if (build_key_text() == OTHER_KEY) {
		GTEST_SKIP() << "The build's pack key is the test's other key.";
	}
	{
		ErrorCapture capture;
		EXPECT_EQ(packs->add_pack(path("dir.pck"), false, 0), ERR_FILE_UNRECOGNIZED);
		EXPECT_EQ(capture.shown().back(), "Can't open encrypted pack directory.");
		EXPECT_FALSE(packs->has_path("res://a.txt"));
	}
	// A plain directory mounts; the entry with the wrong key never opens,
	// and its ciphertext is never served.
	ASSERT_EQ(packs->add_pack(path("entry.pck"), false, 0), OK);
	EXPECT_EQ(open_and_read("res://plain.txt"), "plain");
	ErrorCapture capture;
	EXPECT_EQ(open_and_read("res://b.txt"), "<null>");
	EXPECT_EQ(capture.shown().back(), "Can't open encrypted pack-referenced file \"res://b.txt\" from pack \"" + dir + "/entry.pck\".");
}

TEST_F(PckPackerTest, VerboseFlushShowsProgress) {
	struct Printed {
		static void handler(void *p_userdata, const String &p_string, bool p_error, bool p_rich) {
			((std::vector<std::string> *)p_userdata)->push_back(to_std(p_string));
		}
	};
	std::vector<std::string> lines;
	PrintHandlerList handler;
	handler.callback = Printed::handler;
	handler.userdata = &lines;

	Ref<PCKPacker> packer;
	packer.instantiate();
	ASSERT_EQ(packer->pck_start(path("v.pck")), OK);
	for (int i = 0; i < 4; i++) {
		write_text("f" + std::to_string(i), "x");
		ASSERT_EQ(packer->add_file(vformat("res://t%d.txt", i), path("f" + std::to_string(i))), OK);
	}
	ErrorCapture capture; // Makes printing ready.
	add_print_handler(&handler);
	const Error err = packer->flush(true);
	remove_print_handler(&handler);
	ASSERT_EQ(err, OK);
	ASSERT_EQ(lines.size(), 4u);
	EXPECT_EQ(lines[0], "[0/4 - 0%] PCKPacker flush: " + dir + "/f0 -> t0.txt");
	EXPECT_EQ(lines[1], "[1/4 - 25%] PCKPacker flush: " + dir + "/f1 -> t1.txt");
	EXPECT_EQ(lines[3], "[3/4 - 75%] PCKPacker flush: " + dir + "/f3 -> t3.txt");
}

TEST_F(PckPackerTest, ScriptsDriveThePackerAndAbandonedPacksAreFinished) {
	ClassDB::register_class<PCKPacker>();
	write_text("s.txt", "from script");
	{
		Ref<RefCounted> packer = Object::cast_to<RefCounted>(ClassDB::instantiate("PCKPacker"));
		ASSERT_TRUE(packer.is_valid());
		EXPECT_EQ(int(packer->call("pck_start", path("script.pck"))), int(OK));
		EXPECT_EQ(int(packer->call("add_file", "res://s.txt", path("s.txt"))), int(OK));
		EXPECT_EQ(int(packer->call("add_file_removal", "res://old.txt")), int(OK));
		// Released without flush: the destructor writes the directory.
	}
	const Bytes raw = read_raw("script.pck");
	EXPECT_EQ(le64(raw, 24), 128u); // The default alignment is 32.
	EXPECT_EQ(le32(raw, 20), 2u); // The default key leaves the directory plain.
	ASSERT_EQ(packs->add_pack(path("script.pck"), false, 0), OK);
	EXPECT_EQ(open_and_read("res://s.txt"), "from script");
}

TEST_F(PckPackerTest, RemovalsAndLayeringAcrossPacks) {
	make_pack("base.pck", { { "a.txt", bytes_of("base a") }, { "b.txt", bytes_of("base b") }, { "dir/c.txt", bytes_of("base c") } });
	{
		Ref<PCKPacker> packer;
		packer.instantiate();
		write_text("new_b.txt", "patch b");
		ASSERT_EQ(packer->pck_start(path("patch.pck")), OK);
		ASSERT_EQ(packer->add_file_removal("res://a.txt"), OK);
		ASSERT_EQ(packer->add_file_removal("res://never.txt"), OK);
		ASSERT_EQ(packer->add_file("b.txt", path("new_b.txt")), OK);
		ASSERT_EQ(packer->add_file_removal("res://dir/c.txt"), OK);
		ASSERT_EQ(packer->flush(), OK);
	}
	for (bool replace : { false, true }) {
		SCOPED_TRACE(replace);
		memdelete(packs);
		packs = memnew(PackedData);
		ASSERT_EQ(packs->add_pack(path("base.pck"), false, 0), OK);
		ASSERT_EQ(packs->add_pack(path("patch.pck"), replace, 0), OK);
		EXPECT_FALSE(packs->has_path("res://a.txt"));
		EXPECT_FALSE(packs->has_path("res://never.txt"));
		EXPECT_FALSE(packs->has_path("res://dir/c.txt"));
		EXPECT_TRUE(packs->has_directory("res://dir"));
		EXPECT_EQ(open_and_read("res://b.txt"), replace ? "patch b" : "base b");
	}
}

TEST_F(PckPackerTest, DamagedPacksMountNothing) {
	make_pack("good.pck", { { "a.txt", bytes_of("alpha") }, { "sub/b.txt", bytes_of("bravo") } });
	const Bytes good = read_raw("good.pck");
	const size_t dir_at = le64(good, 32);
	ASSERT_EQ(packs->add_pack(path("good.pck"), false, 0), OK);
	memdelete(packs);
	packs = memnew(PackedData);

	struct Case {
		const char *name;
		std::function<void(Bytes &)> damage;
		const char *message; // Part of the last report, or null when none is expected.
	} cases[] = {
		{ "empty", [](Bytes &b) { b.clear(); }, nullptr },
		{ "magic only", [](Bytes &b) { b.resize(4); }, "Pack version unsupported: 0." },
		{ "cut in the header", [](Bytes &b) { b.resize(30); }, "outside the file" },
		{ "cut in the data", [](Bytes &b) { b.resize(131); }, "outside the file" },
		{ "cut in the directory", [&](Bytes &b) { b.resize(dir_at + 30); }, "shorter than its file count" },
		{ "cut before the last byte", [](Bytes &b) { b.pop_back(); }, "is damaged" },
		{ "wrong magic", [](Bytes &b) { b[0] = 'X'; }, nullptr },
		{ "format version 1", [](Bytes &b) { set32(b, 4, 1); }, "Pack version unsupported: 1." },
		{ "format version 4", [](Bytes &b) { set32(b, 4, 4); }, "Pack version unsupported: 4." },
		{ "engine 4.7", [](Bytes &b) { set32(b, 12, 7); set32(b, 16, 0); }, "Pack created with a newer version of the engine: 4.7.0." },
		{ "engine 5.0", [](Bytes &b) { set32(b, 8, 5); set32(b, 12, 0); }, "Pack created with a newer version of the engine: 5.0.3." },
		{ "directory offset past the end", [](Bytes &b) { set64(b, 32, b.size() - 2); }, "outside the file" },
		{ "directory offset wraps", [](Bytes &b) { set64(b, 32, ~uint64_t(0)); }, "outside the file" },
		{ "count larger than the directory", [&](Bytes &b) { set32(b, dir_at, 1000); }, "shorter than its file count" },
		{ "count of 2^32 - 1", [&](Bytes &b) { set32(b, dir_at, 0xffffffff); }, "shorter than its file count" },
		{ "path longer than the directory", [&](Bytes &b) { set32(b, dir_at + 4, 0xfffffff0); }, "path is longer" },
		{ "size past the end", [&](Bytes &b) { set64(b, dir_at + 4 + 4 + 8 + 8, 1 << 20); }, "lies outside the file" },
		{ "offset wraps", [&](Bytes &b) { set64(b, dir_at + 4 + 4 + 8, ~uint64_t(0) - 64); }, "lies outside the file" },
		{ "file base wraps", [](Bytes &b) { set64(b, 24, ~uint64_t(0) - 8); }, "lies outside the file" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Bytes bad = good;
		c.damage(bad);
		write_raw("bad.pck", bad);
		ErrorCapture capture;
		EXPECT_EQ(packs->add_pack(path("bad.pck"), false, 0), ERR_FILE_UNRECOGNIZED);
		EXPECT_FALSE(packs->has_path("res://a.txt"));
		EXPECT_FALSE(packs->has_path("res://sub/b.txt"));
		EXPECT_FALSE(packs->has_directory("res://sub"));
		if (c.message) {
			ASSERT_FALSE(capture.shown().empty());
			EXPECT_NE(capture.shown().back().find(c.message), std::string::npos) << capture.shown().back();
		} else {
			EXPECT_TRUE(capture.shown().empty());
		}
	}

	// Engine versions up to 4.6 with any patch, and every 3.x, are accepted.
	for (std::pair<uint32_t, uint32_t> v : { std::pair<uint32_t, uint32_t>(4, 6), { 3, 99 }, { 4, 0 } }) {
		Bytes ok = good;
		set32(ok, 8, v.first);
		set32(ok, 12, v.second);
		set32(ok, 16, 999);
		write_raw("ok.pck", ok);
		EXPECT_EQ(packs->add_pack(path("ok.pck"), true, 0), OK) << v.first << "." << v.second;
	}
}

TEST_F(PckPackerTest, PackFileGoneOrCutAfterMounting) {
	const Bytes big = noise(10000, 3);
	make_pack("p.pck", { { "big.bin", big }, { "small.txt", bytes_of("small") } });
	ASSERT_EQ(packs->add_pack(path("p.pck"), false, 0), OK);

	// A pack cut inside a file's data: the read ends where the bytes end.
	Bytes cut = read_raw("p.pck");
	cut.resize(128 + 4000);
	write_raw("p.pck", cut);
	Ref<FileAccess> f = FileAccess::open("res://big.bin", FileAccess::READ);
	ASSERT_TRUE(f.is_valid());
	EXPECT_EQ(f->get_length(), 10000u);
	Bytes got(10000, 0xee);
	EXPECT_EQ(f->get_buffer(got.data(), got.size()), 4000);
	EXPECT_TRUE(f->eof_reached());
	EXPECT_EQ(f->get_position(), 4000u);
	EXPECT_TRUE(std::equal(big.begin(), big.begin() + 4000, got.begin()));
	f.unref();

	// A pack that is gone: the packed file does not open.
	unlink((dir + "/p.pck").c_str());
	ErrorCapture capture;
	Error err = OK;
	EXPECT_TRUE(FileAccess::open("res://small.txt", FileAccess::READ, &err).is_null());
	EXPECT_NE(err, OK);
	ASSERT_FALSE(capture.shown().empty());
	EXPECT_EQ(capture.shown()[0], "Can't open pack-referenced file \"res://small.txt\" from pack \"" + dir + "/p.pck\".");
}

TEST_F(PckPackerTest, PackedFileReadsWithinItsEntry) {
	make_pack("p.pck", { { "ten.bin", bytes_of("0123456789") }, { "next.txt", bytes_of("NEXT") } }, ZERO_KEY, false, 1);
	ASSERT_EQ(packs->add_pack(path("p.pck"), false, 0), OK);
	Ref<FileAccess> f = FileAccess::open("res://ten.bin", FileAccess::READ);
	ASSERT_TRUE(f.is_valid());
	EXPECT_TRUE(f->is_open());
	EXPECT_EQ(to_std(f->get_path()), "res://ten.bin");
	EXPECT_EQ(f->get_length(), 10u);

	f->seek(10);
	EXPECT_FALSE(f->eof_reached());
	uint8_t buf[8];
	EXPECT_EQ(f->get_buffer(buf, 1), 0);
	EXPECT_TRUE(f->eof_reached());
	f->seek(11);
	EXPECT_TRUE(f->eof_reached());
	f->seek(8);
	EXPECT_FALSE(f->eof_reached());
	EXPECT_EQ(f->get_buffer(buf, 4), 2); // Never into the next file.
	EXPECT_EQ(std::string((char *)buf, 2), "89");
	EXPECT_TRUE(f->eof_reached());
	EXPECT_EQ(f->get_error(), ERR_FILE_EOF);
	f->seek_end(-4);
	EXPECT_EQ(f->get_32(), 0x39383736u);
	f->seek(0);
	f->set_big_endian(true);
	EXPECT_EQ(f->get_16(), 0x3031u);

	ErrorCapture capture;
	EXPECT_FALSE(f->store_8(1));
	f->close();
	EXPECT_FALSE(f->is_open());
	EXPECT_EQ(f->get_buffer(buf, 1), -1);
	EXPECT_EQ(capture.shown().back(), "File must be opened before use.");

	// Opened for writing, a packed path is the project's own file.
	Ref<FileAccess> w = FileAccess::open("res://ten.bin", FileAccess::WRITE);
	ASSERT_TRUE(w.is_valid());
	w->store_string("loose");
	w.unref();
	EXPECT_EQ(std::string((const char *)read_raw("project/ten.bin").data(), 5), "loose");
	EXPECT_EQ(open_and_read("res://ten.bin"), "0123456789");
}

TEST_F(PckPackerTest, PackAppendedToAnExecutable) {
	make_pack("p.pck", { { "in_exe.txt", bytes_of("inside the executable") } });
	const Bytes pack = read_raw("p.pck");
	Bytes exe = noise(1000, 4);
	exe.insert(exe.end(), pack.begin(), pack.end());
	put64(exe, pack.size());
	put32(exe, 0x4350564f);
	write_raw("game.bin", exe);

	ASSERT_EQ(packs->add_pack(path("game.bin"), false, 0), OK);
	EXPECT_EQ(open_and_read("res://in_exe.txt"), "inside the executable");

	// The pack's own start works as an offset; another offset does not.
	ASSERT_EQ(packs->add_pack(path("game.bin"), true, 1000), OK);
	{
		ErrorCapture capture;
		EXPECT_EQ(packs->add_pack(path("game.bin"), true, 500), ERR_FILE_UNRECOGNIZED);
		EXPECT_EQ(capture.shown().back(), "Loading self-contained executable with offset not supported.");
	}

	// A trailing length that points nowhere, or past the start, is no pack.
	for (uint64_t length : { uint64_t(pack.size() - 8), uint64_t(exe.size()), ~uint64_t(0) }) {
		Bytes bad = exe;
		set64(bad, bad.size() - 12, length);
		write_raw("bad.bin", bad);
		ErrorCapture capture;
		EXPECT_EQ(packs->add_pack(path("bad.bin"), false, 0), ERR_FILE_UNRECOGNIZED) << length;
		EXPECT_TRUE(capture.shown().empty());
	}
}

TEST_F(PckPackerTest, Version2PacksAndPaddedPaths) {
	const std::vector<RawEntry> entries = { { "abcdefghi", bytes_of("nine"), 0, 12 }, { "res://v2/f.txt", bytes_of("v2 data") } };
	struct Case {
		uint32_t flags;
		uint64_t at;
	} cases[] = { { 2, 0 }, { 0, 0 }, { 2, 700 }, { 0, 700 } };
	for (const Case &c : cases) {
		SCOPED_TRACE(std::to_string(c.flags) + " at " + std::to_string(c.at));
		Bytes file = noise(c.at, 5);
		const Bytes pack = raw_pack(2, c.flags, entries, c.at);
		file.insert(file.end(), pack.begin(), pack.end());
		write_raw("v2.pck", file);
		memdelete(packs);
		packs = memnew(PackedData);
		ASSERT_EQ(packs->add_pack(path("v2.pck"), false, c.at), OK);
		EXPECT_EQ(open_and_read("res://abcdefghi"), "nine");
		EXPECT_EQ(open_and_read("res://v2/f.txt"), "v2 data");
	}
}

TEST_F(PckPackerTest, SparsePacksReadLooseFiles) {
	write_text("project/loose/a.txt", "loose a");
	write_raw("sparse.pck", raw_pack(3, 2 | 4, { { "loose/a.txt", bytes_of("in pack") }, { "loose/missing.txt", bytes_of("x") } }));
	ASSERT_EQ(packs->add_pack(path("sparse.pck"), false, 0), OK);
	EXPECT_EQ(open_and_read("res://loose/a.txt"), "loose a");

	ErrorCapture capture;
	EXPECT_EQ(open_and_read("res://loose/missing.txt"), "<null>");
	ASSERT_FALSE(capture.shown().empty());
	EXPECT_EQ(capture.shown()[0], "Can't open pack-referenced file \"res://loose/missing.txt\" from sparse pack \"" + dir + "/sparse.pck\".");
}

// Packs serve "res://" paths only: an entry that names an absolute path,
// another scheme or a climb above "res://" would otherwise replace a real
// file for every open of that path.
TEST_F(PckPackerTest, EntriesOutsideResAreRefusedAndTheRestMounts) {
	write_text("abs/dir/secret.txt", "real secret");
	const std::string secret = dir + "/abs/dir/secret.txt";
	const std::vector<std::string> hostile = { secret, "user://save.dat", "uid://b1234", "C:/drive.txt", "../up.txt", "res://../up.txt", "res://a/../../up.txt", "res:///etc/passwd", "a\\..\\..\\back.txt" };
	std::vector<RawEntry> entries = { { "res://ok.txt", bytes_of("ok") }, { "dir/../fine.txt", bytes_of("fine") } };
	for (const std::string &name : hostile) {
		entries.push_back({ name, bytes_of("forged") });
	}
	entries.push_back({ "../gone.txt", {}, 2 }); // A removal.
	write_raw("hostile.pck", raw_pack(3, 0, entries));

	ErrorCapture capture;
	ASSERT_EQ(packs->add_pack(path("hostile.pck"), false, 0), OK);
	EXPECT_EQ(open_and_read("res://ok.txt"), "ok");
	EXPECT_EQ(open_and_read("res://fine.txt"), "fine");
	EXPECT_EQ(open_and_read(String::utf8(secret.c_str())), "real secret");
	for (const std::string &name : hostile) {
		EXPECT_FALSE(packs->has_path(String::utf8(name.c_str()))) << name;
	}
	EXPECT_FALSE(packs->has_path("up.txt"));
	EXPECT_FALSE(packs->has_path("res://etc/passwd"));
	const std::vector<std::string> shown = capture.shown();
	ASSERT_EQ(shown.size(), hostile.size() + 1);
	EXPECT_EQ(shown[0], "Refusing entry '" + secret + "' of pack '" + dir + "/hostile.pck': packs serve only paths inside \"res://\".");
	EXPECT_EQ(shown.back(), "Refusing removal of '../gone.txt' by a pack: packs serve only paths inside \"res://\".");

	// The packer refuses such targets before it reads the source.
	Ref<PCKPacker> packer;
	packer.instantiate();
	write_text("src.txt", "data");
	ASSERT_EQ(packer->pck_start(path("out.pck")), OK);
	capture.clear();
	for (const std::string &name : hostile) {
		EXPECT_EQ(packer->add_file(String::utf8(name.c_str()), path("src.txt")), ERR_INVALID_PARAMETER) << name;
		EXPECT_EQ(packer->add_file_removal(String::utf8(name.c_str())), ERR_INVALID_PARAMETER) << name;
	}
	ASSERT_EQ(capture.shown().size(), hostile.size() * 2);
	EXPECT_EQ(capture.shown()[0], "Refusing target path '" + secret + "': a pack holds only paths inside \"res://\".");
	EXPECT_EQ(packer->add_file("res://a/../b.txt", path("src.txt")), OK);
	ASSERT_EQ(packer->flush(), OK);
	ASSERT_EQ(packs->add_pack(path("out.pck"), false, 0), OK);
	EXPECT_EQ(open_and_read("res://b.txt"), "data");
}

TEST(DeltaEncoding, RefusesBadPatches) {
	const Bytes old_data = bytes_of("the old content of the file");
	const Bytes good = make_delta(old_data, bytes_of("the new content of the file"));
	struct Case {
		const char *name;
		Bytes delta;
		Error result;
		const char *message;
	} cases[] = {
		{ "four bytes", Bytes(good.begin(), good.begin() + 4), ERR_INVALID_DATA, "Failed to decode delta. File size (4) is too small." },
		{ "bad magic", bytes_of("OVDX\x01rest"), ERR_FILE_CORRUPT, "Failed to decode delta. Header is invalid." },
		{ "version 2", bytes_of("OVDL\x02rest"), ERR_FILE_UNRECOGNIZED, "Failed to decode delta. Expected version 1 but found 2." },
		{ "header only", bytes_of("OVDL\x01"), FAILED, "Failed to decode delta. Unable to find decompressed size." },
		{ "no stated size", make_delta(old_data, bytes_of("streamed"), false), FAILED, "Failed to decode delta. Unable to find decompressed size." },
		{ "cut frame", Bytes(good.begin(), good.end() - 3), FAILED, "Failed to decode delta. Decompression failed." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Vector<uint8_t> old_v, delta_v, out;
		for (uint8_t b : old_data) {
			old_v.push_back(b);
		}
		for (uint8_t b : c.delta) {
			delta_v.push_back(b);
		}
		ErrorCapture capture;
		EXPECT_EQ(decode_delta(old_v, delta_v, out), c.result);
		ASSERT_EQ(capture.shown().size(), 1u);
		EXPECT_EQ(capture.shown()[0].rfind(c.message, 0), 0u) << capture.shown()[0];
	}

	// A frame that states far more than it can produce is refused before allocating.
	Bytes frame = make_delta(Bytes(), Bytes(1 << 20, 'z'));
	Vector<uint8_t> v_old, v_frame, out;
	for (uint8_t b : frame) {
		v_frame.push_back(b);
	}
	ASSERT_EQ(decode_delta(v_old, v_frame, out), OK);
	EXPECT_EQ(out.size(), 1 << 20);
	// Claim 2^40 bytes in the frame header (an 8-byte size field).
	ZSTD_CCtx *cctx = ZSTD_createCCtx();
	ZSTD_CCtx_setPledgedSrcSize(cctx, uint64_t(1) << 40);
	Bytes claimed(64);
	ZSTD_outBuffer ob = { claimed.data(), claimed.size(), 0 };
	ZSTD_inBuffer ib = { "x", 1, 0 };
	ZSTD_compressStream2(cctx, &ob, &ib, ZSTD_e_flush);
	ZSTD_freeCCtx(cctx);
	ASSERT_GT(ob.pos, 0u);
	Vector<uint8_t> v_claim;
	for (uint8_t b : bytes_of("OVDL\x01")) {
		v_claim.push_back(b);
	}
	for (size_t i = 0; i < ob.pos; i++) {
		v_claim.push_back(claimed[i]);
	}
	ErrorCapture capture;
	EXPECT_EQ(decode_delta(v_old, v_claim, out), ERR_FILE_CORRUPT);
}

class DeltaPackTest : public PckPackerTest {
protected:
	const Bytes v1 = bytes_of(std::string(3000, 'a') + "version one" + std::string(3000, 'b'));
	const Bytes v2 = bytes_of(std::string(3000, 'a') + "version two!" + std::string(3000, 'b'));
	const Bytes v3 = bytes_of(std::string(2000, 'a') + "three" + std::string(3000, 'b') + "tail");

	void SetUp() override {
		PckPackerTest::SetUp();
		make_pack("base.pck", { { "data.bin", v1 }, { "other.txt", bytes_of("other") } });
		ASSERT_EQ(packs->add_pack(path("base.pck"), false, 0), OK);
	}
	void mount_delta(const std::string &p_name, const Bytes &p_delta, uint32_t p_pack_flags = 2) {
		write_raw(p_name, raw_pack(3, p_pack_flags, { { "data.bin", p_delta, 4 } }));
		ASSERT_EQ(packs->add_pack(path(p_name), false, 0), OK);
	}
};

TEST_F(DeltaPackTest, PatchesApplyInRegistrationOrder) {
	mount_delta("d1.pck", make_delta(v1, v2));
	mount_delta("d2.pck", make_delta(v2, v3));
	EXPECT_TRUE(packs->has_delta_patches("res://data.bin"));

	Ref<FileAccess> f = FileAccess::open("res://data.bin", FileAccess::READ);
	ASSERT_TRUE(f.is_valid());
	EXPECT_NE(Object::cast_to<FileAccessPatched>(f.ptr()), nullptr);
	// The length alone applies the patches.
	EXPECT_EQ(f->get_length(), v3.size());
	EXPECT_EQ(read_all(f), std::string(v3.begin(), v3.end()));
	EXPECT_TRUE(f->eof_reached());
	f->seek(2000);
	EXPECT_EQ(f->get_8(), 't');
	EXPECT_EQ(open_and_read("res://other.txt"), "other");
}

TEST_F(DeltaPackTest, AFailingPatchFailsTheFileUntilClosed) {
	mount_delta("d1.pck", make_delta(v1, v2));
	mount_delta("d2.pck", bytes_of("OVDL\x02junk"));
	mount_delta("d3.pck", make_delta(v2, v3));

	Ref<FileAccess> f = FileAccess::open("res://data.bin", FileAccess::READ);
	ASSERT_TRUE(f.is_valid());
	{
		ErrorCapture capture;
		EXPECT_EQ(f->get_length(), 0u);
		ASSERT_EQ(capture.shown().size(), 2u);
		EXPECT_EQ(capture.shown()[1], "Failed to apply delta patch (2 of 3) to \"res://data.bin\".");
	}
	ErrorCapture quiet; // No retry, so nothing more is reported.
	EXPECT_TRUE(f->eof_reached());
	uint8_t b;
	EXPECT_EQ(f->get_buffer(&b, 1), 0);
	EXPECT_EQ(f->get_error(), ERR_FILE_UNRECOGNIZED);
	EXPECT_TRUE(quiet.shown().empty());
	f->close();
	EXPECT_FALSE(f->is_open());
	EXPECT_EQ(f->get_error(), OK);
}

TEST_F(DeltaPackTest, PatchesFromSparsePacksAreRefused) {
	write_text("project/data.bin", "loose");
	mount_delta("sparse_delta.pck", make_delta(v1, v2), 2 | 4);
	Ref<FileAccess> f = FileAccess::open("res://data.bin", FileAccess::READ);
	ASSERT_TRUE(f.is_valid());
	ErrorCapture capture;
	EXPECT_EQ(f->get_length(), 0u);
	EXPECT_EQ(f->get_error(), FAILED);
}

TEST_F(PckPackerTest, PackInsideAMountedPack) {
	make_pack("inner.pck", { { "dlc/level.txt", bytes_of("level data") } });
	write_raw("inner_copy.pck", read_raw("inner.pck"));
	make_pack("outer.pck", { { "packs/inner.pck", read_raw("inner_copy.pck") }, { "main.txt", bytes_of("main") } });
	unlink((dir + "/inner.pck").c_str());

	ASSERT_EQ(packs->add_pack(path("outer.pck"), false, 0), OK);
	// The inner pack is itself a packed file, read through the outer one.
	ASSERT_EQ(packs->add_pack("res://packs/inner.pck", false, 0), OK);
	EXPECT_EQ(open_and_read("res://dlc/level.txt"), "level data");
	EXPECT_EQ(open_and_read("res://main.txt"), "main");
}
