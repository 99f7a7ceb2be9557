#include "core/io/file_access.h"

#include "core/config/project_settings.h"
#include "core/io/file_access_pack.h"
#include "core/io/resource_uid.h"
#include "core/os/os.h"

#include "test_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <thread>
#include <vector>

namespace {

typedef std::vector<uint8_t> Bytes;

// A file in memory. Opening by path uses a small table of named contents, and
// records what reached open_internal.
class MemoryFile : public FileAccess {
	OVCLASS(MemoryFile, FileAccess);

public:
	static inline std::map<std::string, Bytes> disk;
	static inline int last_open_mode = -1;
	static inline std::string last_open_path;

	using FileAccess::get_buffer;
	using FileAccess::store_buffer;

	Bytes data;
	uint64_t pos = 0;
	bool opened = false;
	String opened_path;
	mutable bool eof = false;
	mutable Error error = OK;

	BitField<UnixPermissionFlags> do_get_unix_permissions(const String &p_file) override { return 0; }
	Error do_set_unix_permissions(const String &p_file, BitField<UnixPermissionFlags> p_permissions) override { return ERR_UNAVAILABLE; }
	bool do_get_hidden_attribute(const String &p_file) override { return false; }
	Error do_set_hidden_attribute(const String &p_file, bool p_hidden) override { return ERR_UNAVAILABLE; }
	bool do_get_read_only_attribute(const String &p_file) override { return false; }
	Error do_set_read_only_attribute(const String &p_file, bool p_ro) override { return ERR_UNAVAILABLE; }
	uint64_t do_get_modified_time(const String &p_file) override { return 7; }
	uint64_t do_get_access_time(const String &p_file) override { return 0; }
	int64_t do_get_size(const String &p_file) override {
		auto it = disk.find(to_std(p_file));
		return it == disk.end() ? -1 : (int64_t)it->second.size();
	}

	Error open_internal(const String &p_path, int p_mode_flags) override {
		last_open_mode = p_mode_flags;
		last_open_path = to_std(p_path);
		auto it = disk.find(to_std(p_path));
		if (p_mode_flags == READ || p_mode_flags == READ_WRITE) {
			if (it == disk.end()) {
				return ERR_FILE_NOT_FOUND;
			}
			data = it->second;
		}
		opened = true;
		opened_path = p_path;
		return OK;
	}

	bool is_open() const override { return opened; }
	String get_path() const override { return opened_path; }
	void seek(uint64_t p_position) override {
		pos = p_position;
		eof = false;
	}
	void seek_end(int64_t p_position) override { seek(data.size() + p_position); }
	uint64_t get_position() const override { return pos; }
	uint64_t get_length() const override { return data.size(); }
	bool eof_reached() const override { return eof; }

	int64_t get_buffer(uint8_t *p_dst, uint64_t p_length) const override {
		const uint64_t available = pos < data.size() ? data.size() - pos : 0;
		const uint64_t count = std::min(available, p_length);
		if (count) {
			memcpy(p_dst, data.data() + pos, count);
		}
		const_cast<MemoryFile *>(this)->pos += count;
		eof = count < p_length;
		error = eof ? ERR_FILE_EOF : OK;
		return (int64_t)count;
	}
	Error get_error() const override { return error; }
	Error resize(int64_t p_length) override {
		data.resize(p_length);
		return OK;
	}
	void flush() override {}
	bool store_buffer(const uint8_t *p_src, uint64_t p_length) override {
		if (pos + p_length > data.size()) {
			data.resize(pos + p_length);
		}
		if (p_length) {
			memcpy(data.data() + pos, p_src, p_length);
		}
		pos += p_length;
		return true;
	}
	void close() override { opened = false; }
	bool file_exists(const String &p_name) override { return disk.count(to_std(p_name)) > 0; }
	AccessType type() const { return get_access_type(); }
};

Ref<MemoryFile> memory_file(const Bytes &p_data = Bytes()) {
	Ref<MemoryFile> f;
	f.instantiate();
	f->data = p_data;
	return f;
}

Bytes bytes_of(const char *p_text) {
	return Bytes(p_text, p_text + strlen(p_text));
}

class TestProjectSettings : public ProjectSettings {
public:
	void set_resource_path(const String &p_path) { resource_path = p_path; }
};

class TestOS : public OS {
public:
	String user_dir;
	String get_user_data_dir() const override { return user_dir; }
};

// A pack kind whose files are opened as memory files with fixed contents.
class MemoryPackSource : public PackSource {
public:
	std::map<std::string, Bytes> contents;
	bool try_open_pack(const String &p_path, bool p_replace_files, uint64_t p_offset) override { return false; }
	Ref<FileAccess> get_file(const String &p_path, PackedData::PackedFileEntry *p_file) override {
		auto it = contents.find(to_std(p_path));
		if (it == contents.end()) {
			return Ref<FileAccess>();
		}
		Ref<MemoryFile> f = memory_file(it->second);
		f->opened = true;
		return f;
	}
};

// Registers the memory file for every access type and gives the tests an OS
// with a user data folder and a project folder, all removed afterwards.
class FileAccessBase : public ::testing::Test {
protected:
	FileAccess::CreateFunc saved[FileAccess::ACCESS_MAX];
	TestOS *os = nullptr;
	TestProjectSettings *settings = nullptr;

	void SetUp() override {
		for (int i = 0; i < FileAccess::ACCESS_MAX; i++) {
			saved[i] = FileAccess::create_func[i];
			FileAccess::create_func[i] = FileAccess::_create_builtin<MemoryFile>;
		}
		MemoryFile::disk.clear();
		MemoryFile::last_open_mode = -1;
		os = memnew(TestOS);
		settings = memnew(TestProjectSettings);
	}
	void TearDown() override {
		memdelete(settings);
		memdelete(os);
		for (int i = 0; i < FileAccess::ACCESS_MAX; i++) {
			FileAccess::create_func[i] = saved[i];
		}
	}

	String map(FileAccess::AccessType p_type, const String &p_path) {
		Ref<MemoryFile> f = memory_file();
		f->set_access_type(p_type);
		return f->map_path(p_path);
	}
};

} // namespace

/* Creation and opening */

TEST_F(FileAccessBase, PathPrefixSelectsAccessType) {
	struct Case {
		const char *path;
		FileAccess::AccessType type;
	} cases[] = {
		{ "res://a.txt", FileAccess::ACCESS_RESOURCES },
		{ "uid://abc", FileAccess::ACCESS_RESOURCES },
		{ "user://save.dat", FileAccess::ACCESS_USERDATA },
		{ "pipe://log", FileAccess::ACCESS_NAMED_PIPE },
		{ "C:\\dir\\f.txt", FileAccess::ACCESS_FILESYSTEM },
		{ "/tmp/f", FileAccess::ACCESS_FILESYSTEM },
		{ "Res://a.txt", FileAccess::ACCESS_FILESYSTEM },
	};
	for (const Case &c : cases) {
		Ref<MemoryFile> f = FileAccess::create_for_path(c.path);
		ASSERT_TRUE(f.is_valid()) << c.path;
		EXPECT_EQ(f->type(), c.type) << c.path;
	}
	for (int type = 0; type < FileAccess::ACCESS_MAX; type++) {
		Ref<MemoryFile> f = FileAccess::create((FileAccess::AccessType)type);
		ASSERT_TRUE(f.is_valid());
		EXPECT_EQ(f->type(), type);
	}
}

TEST_F(FileAccessBase, CreateRefusesUnknownOrUnregisteredTypes) {
	ErrorCapture capture;
	EXPECT_TRUE(FileAccess::create(FileAccess::ACCESS_MAX).is_null());
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_NE(capture.errors[0].error.find("p_access"), std::string::npos);
	EXPECT_NE(capture.errors[0].error.find("ACCESS_MAX"), std::string::npos);

	FileAccess::create_func[FileAccess::ACCESS_NAMED_PIPE] = nullptr;
	capture.clear();
	EXPECT_TRUE(FileAccess::create(FileAccess::ACCESS_NAMED_PIPE).is_null());
	EXPECT_TRUE(FileAccess::create_for_path("pipe://x").is_null());
	EXPECT_EQ(capture.errors.size(), 2u);
	EXPECT_EQ(FileAccess::get_creator(FileAccess::ACCESS_NAMED_PIPE), nullptr);
	EXPECT_NE(FileAccess::get_creator(FileAccess::ACCESS_FILESYSTEM), nullptr);

	Error err = OK;
	EXPECT_TRUE(FileAccess::open("pipe://x", FileAccess::READ, &err).is_null());
	EXPECT_EQ(err, ERR_UNAVAILABLE);
	EXPECT_FALSE(FileAccess::exists("pipe://x"));
}

TEST_F(FileAccessBase, OpenPassesTheFlagsAndTheError) {
	MemoryFile::disk["/f.txt"] = bytes_of("abc");

	Error err = FAILED;
	Ref<FileAccess> f = FileAccess::open("/f.txt", FileAccess::READ | FileAccess::BYPASS_PACKS, &err);
	ASSERT_TRUE(f.is_valid());
	EXPECT_EQ(err, OK);
	EXPECT_EQ(MemoryFile::last_open_mode, FileAccess::READ);
	EXPECT_EQ(f->get_8(), 'a');

	EXPECT_TRUE(FileAccess::open("/missing", FileAccess::READ, &err).is_null());
	EXPECT_EQ(err, ERR_FILE_NOT_FOUND);
	EXPECT_TRUE(FileAccess::open("/missing", FileAccess::READ).is_null());

	EXPECT_TRUE(FileAccess::exists("/f.txt"));
	EXPECT_FALSE(FileAccess::exists("/missing"));
	EXPECT_EQ(FileAccess::get_modified_time("/f.txt"), 7u);
	EXPECT_EQ(FileAccess::get_size("/f.txt"), 3);
}

TEST_F(FileAccessBase, OpenErrorIsKeptPerThread) {
	MemoryFile::disk["/f.txt"] = bytes_of("abc");
	EXPECT_TRUE(FileAccess::_open("/missing", FileAccess::READ).is_null());
	EXPECT_EQ(FileAccess::get_open_error(), ERR_FILE_NOT_FOUND);

	Error other_thread_result = FAILED;
	std::thread other([&]() {
		EXPECT_TRUE(FileAccess::_open("/f.txt", FileAccess::READ).is_valid());
		other_thread_result = FileAccess::get_open_error();
	});
	other.join();
	EXPECT_EQ(other_thread_result, OK);
	EXPECT_EQ(FileAccess::get_open_error(), ERR_FILE_NOT_FOUND);
}

TEST_F(FileAccessBase, ReadsLookInMountedPacksFirst) {
	PackedData packs;
	MemoryPackSource *source = memnew(MemoryPackSource);
	source->contents["res://x.png"] = bytes_of("packed");
	source->contents["res://a/./b/../c.txt"] = bytes_of("c");
	packs.add_pack_source(source);
	const uint8_t md5[16] = {};
	packs.add_path("game.pck", "res://x.png", 0, 6, md5, source, false);
	packs.add_path("game.pck", "a/c.txt", 0, 1, md5, source, false);
	ASSERT_EQ(PackedData::get_singleton(), &packs);

	Error err = FAILED;
	Ref<FileAccess> f = FileAccess::open("res://x.png", FileAccess::READ, &err);
	ASSERT_TRUE(f.is_valid());
	EXPECT_EQ(err, OK);
	EXPECT_EQ(MemoryFile::last_open_mode, -1); // Nothing was opened natively.
	EXPECT_EQ(to_std(f->get_as_text()), "packed");

	// Every path form of the entry finds it; the source gets the caller's path.
	EXPECT_TRUE(packs.has_path("res://a//c.txt"));
	EXPECT_TRUE(FileAccess::open("res://a/./b/../c.txt", FileAccess::READ).is_valid());
	EXPECT_FALSE(packs.has_path("res://A/c.txt"));

	// Writes and bypassing reads go to the native files.
	EXPECT_TRUE(FileAccess::open("res://x.png", FileAccess::READ_WRITE, &err).is_null());
	EXPECT_EQ(err, ERR_FILE_NOT_FOUND);
	EXPECT_TRUE(FileAccess::open("res://x.png", FileAccess::WRITE_READ).is_valid());
	EXPECT_EQ(MemoryFile::last_open_mode, FileAccess::WRITE_READ);
	EXPECT_TRUE(FileAccess::open("res://x.png", FileAccess::READ | FileAccess::BYPASS_PACKS).is_null());

	EXPECT_TRUE(FileAccess::exists("res://x.png"));
	EXPECT_EQ(FileAccess::get_size("res://x.png"), 6);
	EXPECT_EQ(FileAccess::get_modified_time("res://x.png"), 0u);
	EXPECT_EQ(FileAccess::set_hidden_attribute("res://x.png", true), ERR_UNAVAILABLE);

	// A uid:// path is looked up under its own text, which no entry has.
	EXPECT_FALSE(packs.has_path("uid://abc"));
}

TEST(PackedData, RegistrationKeepsTheFirstUnlessReplacing) {
	PackedData packs;
	MemoryPackSource *first = memnew(MemoryPackSource);
	MemoryPackSource *second = memnew(MemoryPackSource);
	packs.add_pack_source(first);
	packs.add_pack_source(second);
	packs.add_pack_source(nullptr);
	const uint8_t md5[16] = {};

	packs.add_path("one.pck", "res://a.txt", 10, 1, md5, first, false);
	packs.add_path("two.pck", "res://a.txt", 20, 2, md5, second, false);
	PackedData::PackedFileEntry entry;
	ASSERT_TRUE(packs.get_file_entry("res://a.txt", &entry));
	EXPECT_EQ(entry.src, first);
	packs.add_path("two.pck", "res://a.txt", 20, 2, md5, second, true);
	ASSERT_TRUE(packs.get_file_entry("res://a.txt", &entry));
	EXPECT_EQ(entry.src, second);
	EXPECT_EQ(entry.size, 2u);

	// A delta patch alone is no file.
	packs.add_path("p.pck", "res://d.txt", 0, 1, md5, first, false, false, false, true);
	EXPECT_FALSE(packs.has_path("res://d.txt"));

	EXPECT_EQ(packs.add_pack("unknown.bin", false, 0), ERR_FILE_UNRECOGNIZED);
}

/* Path mapping */

TEST_F(FileAccessBase, MapPathPutsTheRootsInPlace) {
	struct Case {
		FileAccess::AccessType type;
		const char *resource_path;
		const char *user_dir;
		const char *path;
		const char *mapped;
	} cases[] = {
		{ FileAccess::ACCESS_RESOURCES, "/games/demo", "", "res://a/b.txt", "/games/demo/a/b.txt" },
		{ FileAccess::ACCESS_RESOURCES, "", "", "res://a/b.txt", "a/b.txt" },
		{ FileAccess::ACCESS_RESOURCES, "/games/demo", "", "res://a\\b.txt", "/games/demo/a/b.txt" },
		{ FileAccess::ACCESS_RESOURCES, "/games/demo", "", "res://a/../b.txt", "/games/demo/a/../b.txt" },
		{ FileAccess::ACCESS_RESOURCES, "/games/demo", "", "/abs/res://x", "/abs/res://x" },
		{ FileAccess::ACCESS_USERDATA, "", "/home/u/data", "user://save.dat", "/home/u/data/save.dat" },
		{ FileAccess::ACCESS_USERDATA, "", "", "user://save.dat", "save.dat" },
		{ FileAccess::ACCESS_USERDATA, "/games/demo", "", "res://a", "res://a" },
		{ FileAccess::ACCESS_FILESYSTEM, "/games/demo", "/u", "C:\\dir\\f.txt", "C:/dir/f.txt" },
		{ FileAccess::ACCESS_FILESYSTEM, "/games/demo", "/u", "res://a", "res://a" },
		{ FileAccess::ACCESS_NAMED_PIPE, "/games/demo", "/u", "pipe://a\\b", "pipe://a/b" },
	};
	for (const Case &c : cases) {
		settings->set_resource_path(c.resource_path);
		os->user_dir = c.user_dir;
		EXPECT_EQ(to_std(map(c.type, c.path)), c.mapped) << c.path;
	}
}

TEST_F(FileAccessBase, MapPathRefusesPathsThatLeaveTheirRoot) {
	struct Case {
		FileAccess::AccessType type;
		const char *root;
		const char *path;
	} cases[] = {
		{ FileAccess::ACCESS_RESOURCES, "/games/demo", "res://../x" },
		{ FileAccess::ACCESS_RESOURCES, "/games/demo", "res://a/../../x" },
		{ FileAccess::ACCESS_RESOURCES, "/games/demo", "res://../demo2/x" },
		{ FileAccess::ACCESS_RESOURCES, "/games/demo", "res://a\\..\\..\\x" },
		{ FileAccess::ACCESS_RESOURCES, "", "res://../x" },
		{ FileAccess::ACCESS_RESOURCES, "", "res:///etc/passwd" },
		{ FileAccess::ACCESS_USERDATA, "/home/u/data", "user://../../.bashrc" },
		{ FileAccess::ACCESS_USERDATA, "", "user://../x" },
	};
	for (const Case &c : cases) {
		settings->set_resource_path(c.root);
		os->user_dir = c.root;
		ErrorCapture capture;
		EXPECT_EQ(to_std(map(c.type, c.path)), "") << c.path;
		EXPECT_EQ(capture.errors.size(), 1u) << c.path;
	}
}

TEST_F(FileAccessBase, MapPathWithoutProjectLeavesResourcePaths) {
	memdelete(settings);
	settings = nullptr;
	EXPECT_EQ(to_std(map(FileAccess::ACCESS_RESOURCES, "res://a\\b")), "res://a/b");
	settings = memnew(TestProjectSettings);
}

TEST_F(FileAccessBase, MapPathResolvesUniqueIds) {
	settings->set_resource_path("/games/demo");
	ResourceUID uids;
	uids.add_id(12345, "res://icons/u.png");
	const String text = uids.id_to_text(12345);
	EXPECT_EQ(to_std(map(FileAccess::ACCESS_RESOURCES, text)), "/games/demo/icons/u.png");

	ErrorCapture capture;
	EXPECT_EQ(to_std(map(FileAccess::ACCESS_RESOURCES, "uid://zzz")), "");
	EXPECT_EQ(to_std(map(FileAccess::ACCESS_RESOURCES, "uid://A")), "");
}

/* Unique ids */

TEST(ResourceUID, TextFormRoundTrips) {
	ResourceUID uids;
	struct Case {
		ResourceUID::ID id;
		const char *text;
	} cases[] = {
		{ 0, "uid://a" },
		{ 33, "uid://8" },
		{ 34, "uid://ba" },
		{ -1, "uid://<invalid>" },
		{ INT64_MAX, nullptr },
		{ 0x123456789ABCDEF, nullptr },
	};
	for (const Case &c : cases) {
		const String text = uids.id_to_text(c.id);
		if (c.text) {
			EXPECT_EQ(to_std(text), c.text);
		}
		EXPECT_EQ(uids.text_to_id(text), c.id) << to_std(text);
	}
	// "z" reads like "0" and "9" as 34; upper case and other schemes are invalid.
	EXPECT_EQ(uids.text_to_id("uid://z"), 25);
	EXPECT_EQ(uids.text_to_id("uid://9"), 34);
	EXPECT_EQ(uids.text_to_id("uid://"), 0);
	EXPECT_EQ(uids.text_to_id("uid://A"), ResourceUID::INVALID_ID);
	EXPECT_EQ(uids.text_to_id("res://a"), ResourceUID::INVALID_ID);
}

TEST(ResourceUID, RegistryReportsMisuse) {
	ResourceUID uids;
	EXPECT_EQ(ResourceUID::get_singleton(), &uids);
	ErrorCapture capture;
	// A second registry never replaces the first.
	{
		ResourceUID second;
		EXPECT_EQ(ResourceUID::get_singleton(), &uids);
	}
	EXPECT_EQ(ResourceUID::get_singleton(), &uids);
	ASSERT_EQ(capture.texts().size(), 1u);
	EXPECT_EQ(capture.texts()[0], "Condition \"singleton != nullptr\" is true.");
	capture.clear();

	EXPECT_EQ(to_std(uids.get_id_path(5)), ""); // Nothing known yet: silent.
	EXPECT_TRUE(capture.errors.empty());
	uids.add_id(5, "res://a");
	uids.add_id(5, "res://b");
	uids.set_id(6, "res://c");
	uids.remove_id(6);
	EXPECT_EQ(to_std(uids.get_id_path(ResourceUID::INVALID_ID)), "");
	EXPECT_EQ(to_std(uids.get_id_path(7)), "");
	EXPECT_EQ(capture.shown(), (std::vector<std::string>{
									   "Condition \"unique_ids.has(p_id)\" is true.",
									   "Condition \"!unique_ids.has(p_id)\" is true.",
									   "Condition \"!unique_ids.has(p_id)\" is true.",
									   "Invalid UID.",
									   "Unrecognized UID: \"uid://h\".",
							   }));
	EXPECT_EQ(to_std(uids.get_id_path(5)), "res://a");
	uids.set_id(5, String::utf8("res://é"));
	EXPECT_EQ(to_std(uids.get_id_path(5)), "res://é");
	uids.remove_id(5);
	EXPECT_FALSE(uids.has_id(5));
}

/* Typed reads and writes */

TEST(FileAccessTyped, IntegersFollowTheByteOrder) {
	for (bool big : { false, true }) {
		Ref<MemoryFile> f = memory_file();
		f->set_big_endian(big);
		EXPECT_TRUE(f->store_8(0x01));
		EXPECT_TRUE(f->store_16(0x0102));
		EXPECT_TRUE(f->store_32(0x01020304));
		EXPECT_TRUE(f->store_64(0x0102030405060708));
		const Bytes little = { 0x01, 0x02, 0x01, 0x04, 0x03, 0x02, 0x01, 0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01 };
		const Bytes bigger = { 0x01, 0x01, 0x02, 0x01, 0x02, 0x03, 0x04, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08 };
		EXPECT_EQ(f->data, big ? bigger : little);

		f->seek(0);
		EXPECT_EQ(f->get_8(), 0x01);
		EXPECT_EQ(f->get_16(), 0x0102);
		EXPECT_EQ(f->get_32(), 0x01020304u);
		EXPECT_EQ(f->get_64(), 0x0102030405060708u);
		EXPECT_FALSE(f->eof_reached());
	}
}

TEST(FileAccessTyped, ShortReadKeepsTheBytesThatWereThere) {
	Ref<MemoryFile> f = memory_file({ 0x11, 0x22 });
	EXPECT_EQ(f->get_32(), 0x2211u);
	EXPECT_TRUE(f->eof_reached());

	f->seek(0);
	f->set_big_endian(true);
	EXPECT_EQ(f->get_32(), 0x11220000u);
}

TEST(FileAccessTyped, FloatsAndReals) {
	Ref<MemoryFile> f = memory_file();
	f->store_float(1.5f);
	f->store_double(-2.25);
	f->store_real(0.1f);
	f->store_double(0.1);
	f->seek(0);
	EXPECT_EQ(f->get_float(), 1.5f);
	EXPECT_EQ(f->get_double(), -2.25);
	EXPECT_EQ(f->get_real(), 0.1f);
	f->set_reads_double_reals(true);
	EXPECT_EQ(f->get_real(), (float)0.1);
	EXPECT_EQ(f->get_position(), 24u);
}

TEST(FileAccessTyped, StoreHalfTruncates) {
	struct Case {
		float value;
		uint16_t half;
	} cases[] = {
		{ 1.0f, 0x3C00 },
		{ -2.0f, 0xC000 },
		{ 65504.0f, 0x7BFF },
		{ 65536.0f, 0x7C00 },
		{ -INFINITY, 0xFC00 },
		{ NAN, 0x7FFF },
		{ -1e-8f, 0x0000 },
		{ 0.0f, 0x0000 },
		{ -0.0f, 0x0000 },
		{ 1.000732421875f, 0x3C00 }, // Rounding would give 0x3C01.
		{ 6.103515625e-05f, 0x0400 }, // The smallest normal half.
		{ 6.0e-05f, 0x0000 }, // A half subnormal is not written.
	};
	for (const Case &c : cases) {
		Ref<MemoryFile> f = memory_file();
		f->store_half(c.value);
		f->seek(0);
		EXPECT_EQ(f->get_16(), c.half) << c.value;
	}
}

// The compiler's half type where it has one (clang 14 has none on x86);
// elsewhere the value by its definition, exact in a float.
static float half_reference(uint16_t p_bits) {
#ifdef __FLT16_MANT_DIG__
	_Float16 reference;
	memcpy(&reference, &p_bits, sizeof(p_bits));
	return (float)reference;
#else
	const float sign = (p_bits & 0x8000) ? -1.0f : 1.0f;
	const int exponent = (p_bits >> 10) & 0x1f;
	const int mantissa = p_bits & 0x3ff;
	if (exponent == 0x1f) {
		return mantissa ? std::numeric_limits<float>::quiet_NaN() : sign * std::numeric_limits<float>::infinity();
	}
	if (exponent == 0) {
		return sign * std::ldexp((float)mantissa, -24);
	}
	return sign * std::ldexp((float)(mantissa + 1024), exponent - 25);
#endif
}

TEST(FileAccessTyped, GetHalfMatchesTheCompilersHalfType) {
	Ref<MemoryFile> f = memory_file();
	for (uint32_t h = 0; h < 0x10000; h++) {
		f->store_16((uint16_t)h);
	}
	f->seek(0);
	for (uint32_t h = 0; h < 0x10000; h++) {
		const float value = f->get_half();
		const float expected = half_reference((uint16_t)h);
		if (std::isnan(expected)) {
			ASSERT_TRUE(std::isnan(value)) << h;
		} else {
			uint32_t a, b;
			memcpy(&a, &value, 4);
			memcpy(&b, &expected, 4);
			ASSERT_EQ(a, b) << h;
		}
	}
	f->seek(0);
	f->store_16(0x0001);
	f->seek(0);
	EXPECT_EQ(f->get_half(), std::ldexp(1.0f, -24));
}

TEST(FileAccessTyped, LineTerminators) {
	struct Case {
		Bytes data;
		std::vector<std::string> lines;
	} cases[] = {
		{ { 'a', '\r', '\n', 'b' }, { "a", "b" } },
		{ { 'a', '\r', 'b' }, { "a", "b" } },
		{ { 'a', '\n', 'b' }, { "a", "b" } },
		{ { 'a', 0, 'b' }, { "a", "b" } },
		{ { 'a', '\n', '\n', 'b', '\n' }, { "a", "", "b" } },
		{ { 'a', '\r' }, { "a" } },
		{ { 0xEF, 0xBB, 0xBF, 'x', '\n', 0xEF, 0xBB, 0xBF, 'y' }, { "x", "y" } },
		{ { 0xC3, 0xA9, '\n' }, { "é" } },
	};
	for (const Case &c : cases) {
		Ref<MemoryFile> f = memory_file(c.data);
		std::vector<std::string> lines;
		while (!f->eof_reached()) {
			const String line = f->get_line();
			if (f->eof_reached() && line.is_empty()) {
				break;
			}
			lines.push_back(to_std(line));
		}
		EXPECT_EQ(lines, c.lines);
	}
}

TEST(FileAccessTyped, LongLinesLeaveTheFixedBuffer) {
	std::string long_line(100000, 'x');
	long_line[300] = 'y';
	Bytes data(long_line.begin(), long_line.end());
	data.push_back('\n');
	data.push_back('z');
	Ref<MemoryFile> f = memory_file(data);
	EXPECT_EQ(to_std(f->get_line()), long_line);
	EXPECT_EQ(to_std(f->get_line()), "z");
}

TEST(FileAccessTyped, NextWord) {
	Ref<MemoryFile> f = memory_file(bytes_of("  one\t\ttwo\nthree  "));
	EXPECT_EQ(to_std(f->get_next_word()), "one");
	EXPECT_EQ(to_std(f->get_next_word()), "two");
	EXPECT_EQ(to_std(f->get_next_word()), "three");
	EXPECT_EQ(to_std(f->get_next_word()), "");
}

TEST(FileAccessTyped, CsvReading) {
	Ref<MemoryFile> f = memory_file(bytes_of("a,\"b,c\",\"d\"\"e\"\n\"multi\nline\",x\n\nlast;field"));
	EXPECT_EQ(f->get_csv_line(), (Vector<String>{ "a", "b,c", "d\"e" }));
	EXPECT_EQ(f->get_csv_line(), (Vector<String>{ "multi\nline", "x" }));
	EXPECT_EQ(f->get_csv_line(), (Vector<String>{ "" }));
	EXPECT_EQ(f->get_csv_line(";"), (Vector<String>{ "last", "field" }));
	EXPECT_EQ(f->get_csv_line(), (Vector<String>{ "" }));

	ErrorCapture capture;
	Ref<MemoryFile> open_quote = memory_file(bytes_of("a,\"never\nclosed"));
	EXPECT_EQ(open_quote->get_csv_line(), (Vector<String>{ "a", "never\nclosed" }));
	ASSERT_EQ(capture.shown().size(), 1u);
	EXPECT_EQ(capture.shown()[0], "Reached end of file before closing '\"' in CSV file ''.");
	EXPECT_EQ(capture.errors[0].type, ERROR_TYPE_WARNING);

	capture.clear();
	EXPECT_TRUE(f->get_csv_line(",,").is_empty());
	EXPECT_TRUE(f->get_csv_line("\"").is_empty());
	EXPECT_EQ(capture.shown(), (std::vector<std::string>{
									   "Only single character delimiters are supported to parse CSV lines.",
									   "The double quotation mark character (\") is not supported as a delimiter for CSV lines.",
							   }));
}

TEST(FileAccessTyped, CsvWritingRoundTrips) {
	Ref<MemoryFile> f = memory_file();
	EXPECT_TRUE(f->store_csv_line({ "a", "b\"c", "d,e" }));
	EXPECT_EQ(f->data, bytes_of("a,\"b\"\"c\",\"d,e\"\n"));

	const Vector<String> row = { "x\ny", "", "\"", "plain" };
	EXPECT_TRUE(f->store_csv_line(row));
	f->seek(0);
	f->get_csv_line();
	EXPECT_EQ(f->get_csv_line(), row);

	ErrorCapture capture;
	const size_t size = f->data.size();
	EXPECT_FALSE(f->store_csv_line({ "a" }, ""));
	EXPECT_EQ(f->data.size(), size);
	EXPECT_EQ(capture.texts(), (std::vector<std::string>{ "Condition \"p_delim.length() != 1\" is true. Returning: false" }));
}

TEST(FileAccessTyped, PascalStrings) {
	Ref<MemoryFile> f = memory_file();
	EXPECT_TRUE(f->store_pascal_string(""));
	EXPECT_EQ(f->data, (Bytes{ 0, 0, 0, 0 }));

	for (bool big : { false, true }) {
		f = memory_file();
		f->set_big_endian(big);
		f->store_pascal_string(String::utf8("héllo"));
		EXPECT_EQ(f->data.size(), 4u + 6u);
		EXPECT_EQ(f->data[big ? 3 : 0], 6);
		f->seek(0);
		EXPECT_EQ(to_std(f->get_pascal_string()), "héllo");
		EXPECT_EQ(f->get_error(), OK);
	}

	// A count past the end reads what is there and tells of the short read.
	f = memory_file({ 0xFF, 0xFF, 0xFF, 0x7F, 'a', 'b' });
	EXPECT_EQ(to_std(f->get_pascal_string()), "ab");
	EXPECT_TRUE(f->eof_reached());
}

TEST(FileAccessTyped, WholeTextAndStrings) {
	Ref<MemoryFile> f = memory_file();
	EXPECT_TRUE(f->store_string(""));
	EXPECT_TRUE(f->data.empty());
	EXPECT_TRUE(f->store_string("a\xE9"));
	EXPECT_TRUE(f->store_line("b"));
	EXPECT_EQ(f->data, bytes_of("a\xC3\xA9" "b\n"));

	f = memory_file(bytes_of("\xEF\xBB\xBFtext and more\n"));

	f->seek(5);
	EXPECT_EQ(to_std(f->get_as_text()), "text and more\n");
	EXPECT_EQ(f->get_position(), 5u);

	ErrorCapture capture;
	EXPECT_EQ(to_std(f->get_as_utf8_string()), "");
	EXPECT_EQ(capture.errors.size(), 1u);
}

TEST(FileAccessTyped, ByteArrays) {
	Ref<MemoryFile> f = memory_file(bytes_of("abc"));
	EXPECT_EQ(f->get_buffer((int64_t)2), (PackedByteArray{ 'a', 'b' }));
	EXPECT_EQ(f->get_buffer((int64_t)5), (PackedByteArray{ 'c' }));
	EXPECT_TRUE(f->get_buffer((int64_t)0).is_empty());

	ErrorCapture capture;
	EXPECT_TRUE(f->get_buffer((int64_t)-1).is_empty());
	EXPECT_EQ(capture.shown(), (std::vector<std::string>{ "Length of buffer cannot be smaller than 0." }));

	EXPECT_TRUE(f->store_buffer(PackedByteArray()));
	EXPECT_TRUE(f->store_buffer(PackedByteArray{ 'd' }));
	EXPECT_EQ(f->data, bytes_of("abcd"));
}
