// ZIP archives mounted as packs: archives made by the zip tool and by
// Python's zipfile read back through "res://" paths and pack listings,
// seeking inside entries, the mounting rules, damaged and hostile archives,
// and the minizip file functions over `FileAccess`, whose archives the unzip
// tool must accept.

#include "core/io/file_access_zip.h"
#include "core/io/zip_io.h"

#include "pack_test_fixture.h"

#include <minizip/zip.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

const char *MAKE_WITH_PYTHON = R"PY(
import os, sys, zipfile
src, out = sys.argv[1], sys.argv[2]
with zipfile.ZipFile(out, 'w') as z:
    for root, dirs, files in os.walk(src):
        dirs.sort()
        rel = os.path.relpath(root, src)
        if rel != '.':
            z.writestr(zipfile.ZipInfo(rel + '/'), b'')
        for f in sorted(files):
            path = os.path.join(root, f)
            method = zipfile.ZIP_STORED if f.endswith('.txt') else zipfile.ZIP_DEFLATED
            z.write(path, os.path.relpath(path, src), compress_type=method)
)PY";

// Writes each (name, bytes) pair given as arguments, names taken as they are.
const char *MAKE_RAW_WITH_PYTHON = R"PY(
import sys, zipfile
out, args = sys.argv[1], sys.argv[2:]
with zipfile.ZipFile(out, 'w') as z:
    for name, data in zip(args[0::2], args[1::2]):
        z.writestr(zipfile.ZipInfo(name), data.encode())
)PY";

const std::string UTF8_NAME = "\xc3\xbcn\xc3\xaf" "c\xc3\xb8" "d\xc3\xa9/\xe5\x90\x8d\xe5\x89\x8d.txt"; // "ünïcødé/名前.txt"

std::string big_text() {
	std::string out;
	char line[64];
	for (int i = 0; i < 10000; i++) {
		snprintf(line, sizeof(line), "line %05d: the quick brown fox\n", i);
		out += line;
	}
	return out;
}

std::vector<std::string> listing(const Ref<DirAccess> &p_dir) {
	std::vector<std::string> out;
	p_dir->list_dir_begin();
	for (String name = p_dir->get_next(); !name.is_empty(); name = p_dir->get_next()) {
		out.push_back(to_std(name) + (p_dir->current_is_dir() ? "/" : ""));
	}
	std::sort(out.begin(), out.end());
	return out;
}

bool has_text(const ErrorCapture &p_errors, const std::string &p_part) {
	for (const std::string &s : p_errors.shown()) {
		if (s.find(p_part) != std::string::npos) {
			return true;
		}
	}
	for (const std::string &s : p_errors.texts()) {
		if (s.find(p_part) != std::string::npos) {
			return true;
		}
	}
	return false;
}

class ZipArchiveTest : public PackFixture {
protected:
	const std::string big = big_text();

	void SetUp() override {
		PackFixture::SetUp();
		// The registry owns the source and deletes it with itself.
		packs->add_pack_source(ZipArchive::get_singleton());
	}

	int sh(const std::string &p_command) const { return std::system(("cd '" + dir + "' && " + p_command).c_str()); }
	bool have(const char *p_tool) const { return sh(std::string("command -v ") + p_tool + " >/dev/null 2>&1") == 0; }

	// The tree that the archive makers pack, under "tree/".
	void write_tree() const {
		write_text("tree/readme.txt", "Hello from the archive.\n");
		write_text("tree/data/big.bin", big);
		write_text("tree/data/empty.txt", "");
		write_text("tree/data/empty.bin", "");
		write_text("tree/data/sub/deep.txt", "deep\n");
		write_text("tree/" + UTF8_NAME, "\xe5\x90\x8d\xe5\x89\x8d\n");
	}

public:
	// The archive makers; public, since the test takes their addresses.
	void make_with_zip(const std::string &p_out) const {
		// .txt files are stored, the rest deflated; folders get their own entries.
		ASSERT_EQ(sh("cd tree && zip -q -r -n .txt ../" + p_out + " ."), 0);
	}
	void make_with_python(const std::string &p_out) const {
		write_text("make.py", MAKE_WITH_PYTHON);
		ASSERT_EQ(sh("python3 make.py tree " + p_out), 0);
	}

protected:
	void make_raw(const std::string &p_out, const std::vector<std::string> &p_names_and_data) const {
		write_text("make_raw.py", MAKE_RAW_WITH_PYTHON);
		std::string cmd = "python3 make_raw.py " + p_out;
		for (const std::string &arg : p_names_and_data) {
			cmd += " '" + arg + "'";
		}
		ASSERT_EQ(sh(cmd), 0);
	}

	Error mount(const std::string &p_name, bool p_replace = false) { return packs->add_pack(path(p_name), p_replace, 0); }

	// The offset of the first occurrence of p_what in a file of the folder.
	size_t find_in(const std::string &p_name, const std::string &p_what) const {
		const Bytes data = read_raw(p_name);
		auto it = std::search(data.begin(), data.end(), p_what.begin(), p_what.end());
		return it == data.end() ? std::string::npos : size_t(it - data.begin());
	}
	void patch(const std::string &p_name, size_t p_at, const Bytes &p_bytes) const {
		Bytes data = read_raw(p_name);
		ASSERT_LE(p_at + p_bytes.size(), data.size());
		std::copy(p_bytes.begin(), p_bytes.end(), data.begin() + p_at);
		write_raw(p_name, data);
	}
};

} // namespace

TEST_F(ZipArchiveTest, ArchivesOfBothMakersReadBackThroughResPaths) {
	if (!have("python3")) {
		GTEST_FAIL() << "python3 is missing (tools/setup.sh installs it)";
	}
	if (!have("zip")) {
		GTEST_SKIP() << "zip missing";
	}
	write_tree();
	struct Maker {
		const char *name;
		void (ZipArchiveTest::*make)(const std::string &) const;
	} makers[] = {
		{ "zip tool", &ZipArchiveTest::make_with_zip },
		{ "python zipfile", &ZipArchiveTest::make_with_python },
	};
	const struct Entry {
		std::string path;
		std::string content;
	} entries[] = {
		{ "res://readme.txt", "Hello from the archive.\n" },
		{ "res://data/big.bin", big },
		{ "res://data/empty.txt", "" },
		{ "res://data/empty.bin", "" },
		{ "res://data/sub/deep.txt", "deep\n" },
		{ "res://" + UTF8_NAME, "\xe5\x90\x8d\xe5\x89\x8d\n" },
		{ "res://data/./sub/../sub/deep.txt", "deep\n" },
		{ "data/sub/deep.txt", "deep\n" },
	};

	for (const Maker &maker : makers) {
		SCOPED_TRACE(maker.name);
		// A fresh registry and source for each archive.
		memdelete(packs);
		packs = memnew(PackedData);
		packs->add_pack_source(ZipArchive::get_singleton());

		(this->*maker.make)("tree.zip");
		ASSERT_EQ(mount("tree.zip"), OK);

		for (const Entry &e : entries) {
			SCOPED_TRACE(e.path);
			const String p = String::utf8(e.path.c_str());
			EXPECT_TRUE(FileAccess::exists(p));
			EXPECT_EQ(open_and_read(p), e.content);
			EXPECT_EQ(FileAccess::get_size(p), (int64_t)e.content.size());
			Ref<FileAccess> f = FileAccess::open(p, FileAccess::READ);
			ASSERT_TRUE(f.is_valid());
			EXPECT_EQ(f->get_length(), e.content.size());
			EXPECT_EQ(f->get_error(), OK);
		}
		EXPECT_EQ(open_and_read("res://data"), "<null>");

		// Folder entries are folders of the tree, not files.
		EXPECT_EQ(listing(packs->try_open_directory("res://")), (std::vector<std::string>{ "data/", "readme.txt", "\xc3\xbcn\xc3\xaf" "c\xc3\xb8" "d\xc3\xa9/" }));
		EXPECT_EQ(listing(packs->try_open_directory("res://data")), (std::vector<std::string>{ "big.bin", "empty.bin", "empty.txt", "sub/" }));
		EXPECT_EQ(listing(packs->try_open_directory("res://data/sub")), (std::vector<std::string>{ "deep.txt" }));
	}
}

TEST_F(ZipArchiveTest, SeeksAndReadsWithinStoredAndDeflatedEntries) {
	if (!have("python3")) {
		GTEST_FAIL() << "python3 is missing (tools/setup.sh installs it)";
	}
	write_text("tree/stored.txt", big);
	write_text("tree/deflated.bin", big);
	make_with_python("seek.zip");
	ASSERT_EQ(mount("seek.zip"), OK);

	const struct Step {
		bool from_end;
		int64_t to;
		uint64_t length;
	} steps[] = {
		{ false, 100000, 50 }, // forward
		{ false, 5, 40 }, // backwards
		{ false, 5, 40 }, // the same bytes again
		{ false, 0, 33 },
		{ false, 250000, 20000 }, // across internal buffers
		{ true, -10, 10 },
		{ false, 17, 3 },
	};
	for (const char *name : { "res://stored.txt", "res://deflated.bin" }) {
		SCOPED_TRACE(name);
		Ref<FileAccess> f = FileAccess::open(name, FileAccess::READ);
		ASSERT_TRUE(f.is_valid());
		ASSERT_EQ(f->get_length(), big.size());
		for (const Step &s : steps) {
			const uint64_t at = s.from_end ? big.size() + s.to : uint64_t(s.to);
			if (s.from_end) {
				f->seek_end(s.to);
			} else {
				f->seek(at);
			}
			EXPECT_EQ(f->get_position(), at);
			std::string got(s.length, '\0');
			ASSERT_EQ(f->get_buffer((uint8_t *)got.data(), s.length), (int64_t)s.length) << at;
			EXPECT_EQ(got, big.substr(at, s.length)) << at;
			EXPECT_EQ(f->get_position(), at + s.length);
		}

		// Past the end: what remains, then nothing, and the end is reported.
		f->seek(big.size() - 4);
		std::string tail(10, '\0');
		EXPECT_EQ(f->get_buffer((uint8_t *)tail.data(), 10), 4);
		EXPECT_EQ(tail.substr(0, 4), big.substr(big.size() - 4));
		EXPECT_TRUE(f->eof_reached());
		EXPECT_EQ(f->get_error(), ERR_FILE_EOF);
		EXPECT_EQ(f->get_buffer((uint8_t *)tail.data(), 10), 0);

		// Back to the start after the end was reached: the whole entry again.
		f->seek(0);
		EXPECT_FALSE(f->eof_reached());
		EXPECT_EQ(read_all(f), big);
	}
}

TEST_F(ZipArchiveTest, MountingRulesAndReadOnlyEntries) {
	if (!have("python3")) {
		GTEST_FAIL() << "python3 is missing (tools/setup.sh installs it)";
	}
	make_raw("one.zip", { "a/b.txt", "first" });
	make_raw("two.zip", { "a/b.txt", "second" });
	make_raw("three.ZIP", { "a/b.txt", "third" });
	make_raw("four.pcz", { "c.txt", "fourth" });
	sh("cp one.zip one.pck && cp one.zip one.txt");

	ZipArchive *zip = ZipArchive::get_singleton();
	{
		// Other extensions belong to other sources: declined without a word.
		ErrorCapture errors;
		EXPECT_FALSE(zip->try_open_pack(path("one.pck"), false, 0));
		EXPECT_FALSE(zip->try_open_pack(path("one.txt"), false, 0));
		EXPECT_TRUE(errors.errors.empty());

		EXPECT_FALSE(zip->try_open_pack(path("one.zip"), false, 16));
		EXPECT_TRUE(has_text(errors, "Invalid PCK data. Note that loading files with a non-zero offset isn't supported with ZIP archives."));
		EXPECT_FALSE(packs->has_path("res://a/b.txt"));
	}

	ASSERT_EQ(mount("one.zip"), OK);
	EXPECT_EQ(open_and_read("res://a/b.txt"), "first");
	// Without the replace flag the first archive keeps the path, and serves it.
	ASSERT_EQ(mount("two.zip"), OK);
	EXPECT_EQ(open_and_read("res://a/b.txt"), "first");
	// Capital extension, replace flag: the third archive takes the path over.
	ASSERT_EQ(mount("three.ZIP", true), OK);
	EXPECT_EQ(open_and_read("res://a/b.txt"), "third");
	PackedData::PackedFileEntry entry;
	ASSERT_TRUE(packs->get_file_entry("res://a/b.txt", &entry));
	EXPECT_EQ(to_std(entry.pack), dir + "/three.ZIP");
	ASSERT_EQ(mount("four.pcz"), OK);
	EXPECT_EQ(open_and_read("res://c.txt"), "fourth");

	// Entries never open for writing, and the read-only file refuses writes.
	Ref<FileAccessZip> f = memnew(FileAccessZip);
	ErrorCapture errors;
	EXPECT_EQ(f->open_internal("res://a/b.txt", FileAccess::READ_WRITE), FAILED);
	EXPECT_FALSE(f->is_open());
	ASSERT_EQ(f->open_internal("res://a/b.txt", FileAccess::READ), OK);
	EXPECT_FALSE(f->store_buffer((const uint8_t *)"x", 1));
	EXPECT_EQ(f->resize(0), ERR_UNAVAILABLE);
	f->close();
	EXPECT_FALSE(f->is_open());

	// A closed file reports its missing handle and gives neutral values.
	errors.clear();
	uint8_t byte = 0;
	EXPECT_EQ(f->get_buffer(&byte, 1), -1);
	EXPECT_EQ(f->get_length(), 0u);
	EXPECT_TRUE(f->eof_reached());
	EXPECT_EQ(f->get_error(), ERR_UNCONFIGURED);
	EXPECT_TRUE(has_text(errors, "Parameter \"zfile\" is null."));

	// An unknown path is no file.
	errors.clear();
	EXPECT_EQ(f->open_internal("res://missing.txt", FileAccess::READ), FAILED);
	EXPECT_TRUE(has_text(errors, "File 'res://missing.txt' doesn't exist."));
}

TEST_F(ZipArchiveTest, DamagedArchivesReportInsteadOfServingData) {
	if (!have("python3")) {
		GTEST_FAIL() << "python3 is missing (tools/setup.sh installs it)";
	}
	write_text("tree/stored.txt", "STORED-CONTENT-" + big.substr(0, 1000));
	write_text("tree/deflated.bin", big);
	make_with_python("good.zip");
	const Bytes good = read_raw("good.zip");

	// Archives that cannot be mounted at all.
	{
		write_raw("truncated.zip", Bytes(good.begin(), good.begin() + good.size() / 2));
		write_raw("empty.zip", Bytes());
		write_raw("end_magic.zip", good);
		patch("end_magic.zip", find_in("end_magic.zip", "PK\x05\x06"), { 'X', 'X' });
		for (const char *name : { "truncated.zip", "empty.zip", "end_magic.zip", "absent.zip" }) {
			SCOPED_TRACE(name);
			ErrorCapture errors;
			EXPECT_EQ(mount(name), ERR_FILE_UNRECOGNIZED);
			EXPECT_FALSE(errors.errors.empty());
			EXPECT_FALSE(packs->has_path("res://stored.txt"));
		}
	}

	// Archives that mount, whose damaged entries fail to open or to read.
	const struct Damage {
		const char *name;
		std::string find;
		size_t offset;
		Bytes bytes;
		const char *entry;
		bool opens;
		const char *report; // A part of the expected report, when one is fixed.
	} damages[] = {
		// The local header of the first entry loses its magic.
		{ "local_magic.zip", "PK\x03\x04", 0, { 'X' }, "res://deflated.bin", false, nullptr },
		// A stored byte changes: only the CRC can tell.
		{ "stored_data.zip", "STORED-CONTENT-", 3, { 'X' }, "res://stored.txt", true, "does not match its CRC" },
		// The deflate stream is broken in its middle.
		{ "deflated_data.zip", "deflated.bin", 2000, { 0xff, 0xff, 0xff, 0xff, 0x00, 0x00, 0x00, 0x00 }, "res://deflated.bin", true, nullptr },
	};
	for (const Damage &d : damages) {
		SCOPED_TRACE(d.name);
		memdelete(packs);
		packs = memnew(PackedData);
		packs->add_pack_source(ZipArchive::get_singleton());

		write_raw(d.name, good);
		const size_t at = find_in(d.name, d.find);
		ASSERT_NE(at, std::string::npos);
		patch(d.name, at + d.offset, d.bytes);
		ASSERT_EQ(mount(d.name), OK);
		ASSERT_TRUE(packs->has_path(d.entry));

		ErrorCapture errors;
		Ref<FileAccess> f = FileAccess::open(d.entry, FileAccess::READ);
		if (!d.opens) {
			EXPECT_TRUE(f.is_null());
			EXPECT_FALSE(errors.errors.empty());
			continue;
		}
		ASSERT_TRUE(f.is_valid());
		std::string out(f->get_length(), '\0');
		EXPECT_LT(f->get_buffer((uint8_t *)out.data(), out.size()), 0);
		EXPECT_EQ(f->get_error(), ERR_FILE_CORRUPT);
		EXPECT_FALSE(errors.errors.empty());
		if (d.report) {
			EXPECT_TRUE(has_text(errors, d.report));
		}
		// The whole-file reader gives nothing rather than damaged bytes.
		EXPECT_TRUE(FileAccess::get_file_as_bytes(d.entry).is_empty());
	}

	// A deflated entry whose recorded size (local and central) exceeds what
	// its stream holds: the stream ends early, which is reported.
	{
		memdelete(packs);
		packs = memnew(PackedData);
		packs->add_pack_source(ZipArchive::get_singleton());
		Bytes data = good;
		const size_t local = find_in("good.zip", "PK\x03\x04");
		const size_t central = find_in("good.zip", "PK\x01\x02");
		ASSERT_EQ(local, 0u); // The deflated entry comes first.
		ASSERT_NE(central, std::string::npos);
		for (size_t at : { local + 22, central + 24 }) {
			uint32_t size;
			memcpy(&size, &data[at], 4);
			ASSERT_EQ(size, big.size());
			size += 7;
			memcpy(&data[at], &size, 4);
		}
		write_raw("short_stream.zip", data);
		ASSERT_EQ(mount("short_stream.zip"), OK);
		ErrorCapture errors;
		Ref<FileAccess> f = FileAccess::open("res://deflated.bin", FileAccess::READ);
		ASSERT_TRUE(f.is_valid());
		ASSERT_EQ(f->get_length(), big.size() + 7);
		std::string out(f->get_length(), '\0');
		EXPECT_EQ(f->get_buffer((uint8_t *)out.data(), out.size()), -1);
		EXPECT_EQ(f->get_error(), ERR_FILE_CORRUPT);
		EXPECT_TRUE(has_text(errors, "ends before its recorded size"));
	}

	// An archive that goes away after mounting: its entries no longer open.
	memdelete(packs);
	packs = memnew(PackedData);
	packs->add_pack_source(ZipArchive::get_singleton());
	write_raw("gone.zip", good);
	ASSERT_EQ(mount("gone.zip"), OK);
	sh("rm gone.zip");
	ErrorCapture errors;
	EXPECT_TRUE(FileAccess::open("res://stored.txt", FileAccess::READ).is_null());
	EXPECT_TRUE(has_text(errors, "Cannot open file '" + dir + "/gone.zip'."));
}

TEST_F(ZipArchiveTest, HostileNamesAndSizesAreRefused) {
	if (!have("python3")) {
		GTEST_FAIL() << "python3 is missing (tools/setup.sh installs it)";
	}
	// Pairs of entry name and content.
	const std::vector<std::string> names_and_data = {
		"../escape.txt", "x",
		"a/../../escape2.txt", "x",
		"/absolute.txt", "x",
		"C:/drive.txt", "x",
		"a\\..\\..\\back.txt", "x",
		"ok/file..txt", "fine",
		"good.txt", "good",
		"user://save.dat", "forged",
		"uid://b1234", "forged",
		"res://../up.txt", "forged",
		dir + "/abs/secret.txt", "forged",
	};
	write_text("abs/secret.txt", "real secret");
	make_raw("names.zip", names_and_data);
	ErrorCapture errors;
	ASSERT_EQ(mount("names.zip"), OK);
	EXPECT_EQ(open_and_read("res://good.txt"), "good");
	EXPECT_EQ(open_and_read(path("abs/secret.txt")), "real secret");
	for (const char *p : { "user://save.dat", "uid://b1234", "res://up.txt" }) {
		EXPECT_FALSE(packs->has_path(p)) << p;
	}
	EXPECT_EQ(open_and_read("res://ok/file..txt"), "fine");
	for (const char *p : { "res://escape.txt", "res://../escape.txt", "res://escape2.txt", "res://absolute.txt", "/absolute.txt", "res://drive.txt", "res://back.txt", "res://../back.txt" }) {
		EXPECT_FALSE(packs->has_path(p)) << p;
	}
	size_t refused = 0;
	for (const std::string &s : errors.shown()) {
		refused += s.find("its path leads outside \"res://\"") != std::string::npos;
	}
	EXPECT_EQ(refused, 9u);

	// Sizes in the central directory that the data cannot hold: refused
	// before anyone sizes a buffer by them.
	make_raw("sizes.zip", { "huge.txt", "small", "fine.txt", "fine" });
	const size_t cd = find_in("sizes.zip", "PK\x01\x02");
	ASSERT_NE(cd, std::string::npos);
	patch("sizes.zip", cd + 24, { 0xf0, 0xff, 0xff, 0x7f }); // uncompressed size of huge.txt
	errors.clear();
	ASSERT_EQ(mount("sizes.zip"), OK);
	EXPECT_FALSE(packs->has_path("res://huge.txt"));
	EXPECT_EQ(open_and_read("res://fine.txt"), "fine");
	EXPECT_TRUE(has_text(errors, "its sizes do not fit the archive"));
}

TEST_F(ZipArchiveTest, AdaptersWriteArchivesThatUnzipAccepts) {
	if (!have("unzip")) {
		GTEST_SKIP() << "unzip missing";
	}
	const std::string long_name(20000, 'n');
	const struct Item {
		std::string name;
		std::string content;
		int method;
	} items[] = {
		{ "Hello.txt", "hello world\n", 0 },
		{ "dir/big.bin", big, Z_DEFLATED },
		{ "dir/empty.txt", "", Z_DEFLATED },
	};

	Ref<FileAccess> fa;
	zlib_filefunc_def io = zipio_create_io(&fa);
	const std::string archive = dir + "/written.zip";
	zipFile zf = zipOpen2(archive.c_str(), APPEND_STATUS_CREATE, nullptr, &io);
	ASSERT_NE(zf, nullptr);
	EXPECT_TRUE(fa.is_valid());
	for (const Item &it : items) {
		zip_fileinfo zi = {};
		ASSERT_EQ(zipOpenNewFileInZip(zf, it.name.c_str(), &zi, nullptr, 0, nullptr, 0, nullptr, it.method, Z_DEFAULT_COMPRESSION), ZIP_OK);
		ASSERT_EQ(zipWriteInFileInZip(zf, it.content.data(), (unsigned)it.content.size()), ZIP_OK);
		ASSERT_EQ(zipCloseFileInZip(zf), ZIP_OK);
	}
	ASSERT_EQ(zipClose(zf, nullptr), ZIP_OK);
	EXPECT_TRUE(fa.is_null());

	EXPECT_EQ(sh("unzip -tq written.zip >/dev/null"), 0);
	EXPECT_EQ(sh("unzip -p written.zip dir/big.bin > big.out"), 0);
	const Bytes out = read_raw("big.out");
	EXPECT_EQ(std::string(out.begin(), out.end()), big);

	// Appending opens the archive for reading and writing; the new entry's
	// name is longer than the first name buffer of the reader below.
	zf = zipOpen2(archive.c_str(), APPEND_STATUS_ADDINZIP, nullptr, &io);
	ASSERT_NE(zf, nullptr);
	zip_fileinfo zi = {};
	ASSERT_EQ(zipOpenNewFileInZip(zf, long_name.c_str(), &zi, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION), ZIP_OK);
	ASSERT_EQ(zipWriteInFileInZip(zf, "long", 4), ZIP_OK);
	ASSERT_EQ(zipCloseFileInZip(zf), ZIP_OK);
	ASSERT_EQ(zipClose(zf, nullptr), ZIP_OK);

	// Read back through the same functions: entries found by name, with
	// or without case, and names longer than the first name buffer.
	unzFile uf = unzOpen2(archive.c_str(), &io);
	ASSERT_NE(uf, nullptr);
	EXPECT_EQ(zipio_locate_file(uf, "HELLO.TXT", true), UNZ_END_OF_LIST_OF_FILE);
	ASSERT_EQ(zipio_locate_file(uf, "HELLO.TXT", false), UNZ_OK);
	unz_file_info64 info;
	String name;
	ASSERT_EQ(zipio_get_current_file_info(uf, info, name), UNZ_OK);
	EXPECT_EQ(to_std(name), "Hello.txt");
	EXPECT_EQ(info.uncompressed_size, 12u);

	ASSERT_EQ(zipio_locate_file(uf, String::utf8(long_name.c_str()), true), UNZ_OK);
	ASSERT_EQ(zipio_get_current_file_info(uf, info, name), UNZ_OK);
	EXPECT_EQ(name.length(), 20000);
	ASSERT_EQ(unzOpenCurrentFile(uf), UNZ_OK);
	char buf[8] = {};
	EXPECT_EQ(unzReadCurrentFile(uf, buf, sizeof(buf)), 4);
	EXPECT_EQ(std::string(buf), "long");
	EXPECT_EQ(unzCloseCurrentFile(uf), UNZ_OK);
	EXPECT_EQ(unzClose(uf), UNZ_OK);
	EXPECT_TRUE(fa.is_null());
}

TEST_F(ZipArchiveTest, AdaptersReportAMissingOrEmptySlot) {
	ErrorCapture errors;
	uint8_t buf[4] = {};
	EXPECT_EQ(zipio_open(nullptr, "x.zip", ZLIB_FILEFUNC_MODE_READ), nullptr);
	EXPECT_EQ(zipio_read(nullptr, nullptr, buf, 4), 0u);
	EXPECT_EQ(zipio_write(nullptr, nullptr, buf, 4), 0u);
	EXPECT_EQ(zipio_tell(nullptr, nullptr), 0);
	EXPECT_EQ(zipio_seek(nullptr, nullptr, 0, ZLIB_FILEFUNC_SEEK_SET), 0);
	EXPECT_EQ(zipio_close(nullptr, nullptr), 0);
	EXPECT_EQ(zipio_testerror(nullptr, nullptr), 1);
	ASSERT_EQ(errors.texts().size(), 7u);
	for (const std::string &t : errors.texts()) {
		EXPECT_EQ(t, "Parameter \"fa\" is null.");
	}

	errors.clear();
	Ref<FileAccess> empty;
	EXPECT_EQ(zipio_read(&empty, nullptr, buf, 4), 0u);
	EXPECT_EQ(zipio_write(&empty, nullptr, buf, 4), 0u);
	EXPECT_EQ(zipio_tell(&empty, nullptr), 0);
	EXPECT_EQ(zipio_seek(&empty, nullptr, 0, ZLIB_FILEFUNC_SEEK_SET), 0);
	EXPECT_EQ(zipio_close(&empty, nullptr), 0);
	EXPECT_EQ(zipio_testerror(&empty, nullptr), 0);
	ASSERT_EQ(errors.texts().size(), 6u);
	for (const std::string &t : errors.texts()) {
		EXPECT_EQ(t, "Condition \"fa->is_null()\" is true. Returning: 0");
	}

	// An open that fails leaves the slot empty and gives null.
	errors.clear();
	EXPECT_EQ(zipio_open(&empty, (dir + "/absent.zip").c_str(), ZLIB_FILEFUNC_MODE_READ | ZLIB_FILEFUNC_MODE_EXISTING), nullptr);
	EXPECT_TRUE(empty.is_null());

	// A write that the file refuses reaches minizip as a short write.
	write_text("read_only.bin", "x");
	Ref<FileAccess> read_only = FileAccess::open(path("read_only.bin"), FileAccess::READ);
	ASSERT_TRUE(read_only.is_valid());
	EXPECT_EQ(zipio_write(&read_only, nullptr, buf, 4), 0u);
}

TEST_F(ZipArchiveTest, EntriesOpenWhileOtherArchivesMount) {
	// Archives with distinct entries, written in-process through the adapters.
	const int archives = 24;
	const int entries = 64;
	for (int a = 0; a < archives; a++) {
		Ref<FileAccess> fa;
		zlib_filefunc_def io = zipio_create_io(&fa);
		const std::string name = dir + "/m" + std::to_string(a) + ".zip";
		zipFile zf = zipOpen2(name.c_str(), APPEND_STATUS_CREATE, nullptr, &io);
		ASSERT_NE(zf, nullptr);
		for (int e = 0; e < entries; e++) {
			const std::string entry = "m" + std::to_string(a) + "/e" + std::to_string(e) + ".txt";
			zip_fileinfo zi = {};
			ASSERT_EQ(zipOpenNewFileInZip(zf, entry.c_str(), &zi, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION), ZIP_OK);
			ASSERT_EQ(zipWriteInFileInZip(zf, entry.data(), (unsigned)entry.size()), ZIP_OK);
			ASSERT_EQ(zipCloseFileInZip(zf), ZIP_OK);
		}
		ASSERT_EQ(zipClose(zf, nullptr), ZIP_OK);
	}
	ASSERT_EQ(mount("m0.zip"), OK);

	std::atomic<bool> mounting{ true };
	std::atomic<int> bad{ 0 };
	std::thread reader([&]() {
		while (mounting.load()) {
			if (open_and_read("res://m0/e5.txt") != "m0/e5.txt") {
				bad++;
			}
		}
	});
	for (int a = 1; a < archives; a++) {
		EXPECT_EQ(mount("m" + std::to_string(a) + ".zip"), OK);
	}
	mounting = false;
	reader.join();
	EXPECT_EQ(bad.load(), 0);
	EXPECT_EQ(open_and_read("res://m23/e63.txt"), "m23/e63.txt");
}
