// The composite directory operations on real folders: recursive removal,
// temporary folders, the one-call forms, and the script interface.

#include "core/io/dir_access.h"

#include "core/io/file_access.h"
#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "core/os/os.h"
#include "drivers/unix/dir_access_unix.h"
#include "drivers/unix/file_access_unix.h"
#include "test_files.h"
#include "test_utils.h"
#include "unix_file_access_scope.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

namespace fs = std::filesystem;

namespace {

// An OS whose temporary and user data folders are the test's own.
class FoldersOS : public OS {
public:
	String temp_dir;
	String user_dir;
	String get_temp_path() const override { return temp_dir; }
	String get_user_data_dir() const override { return user_dir; }
};

class DirOperations : public ::testing::Test {
protected:
	UnixFileAccessScope unix_files;
	std::string dir;
	FoldersOS os;

	void SetUp() override {
		std::string pattern = fs::temp_directory_path().string() + "/orvex_dirops_XXXXXX";
		ASSERT_NE(mkdtemp(pattern.data()), nullptr);
		dir = pattern;
		fs::create_directory(dir + "/tmp");
		fs::create_directory(dir + "/user");
		os.temp_dir = String::utf8((dir + "/tmp").c_str());
		os.user_dir = String::utf8((dir + "/user").c_str());
	}
	void TearDown() override {
		std::error_code ec;
		fs::remove_all(dir, ec);
	}

	std::string at(const std::string &p_name) const { return dir + "/" + p_name; }
	String path(const std::string &p_name) const { return String::utf8(at(p_name).c_str()); }
};

} // namespace

/* Recursive removal */

TEST_F(DirOperations, EraseContentsRemovesNestedFoldersButNoLinkTargets) {
	// A tree with nested and empty folders, hidden entries, and links that lead out of it.
	fs::create_directories(at("work/a/b/c"));
	fs::create_directories(at("work/empty"));
	fs::create_directories(at("work/.hidden_dir/x"));
	write_file(at("work/a/b/c/deep.txt"), "1");
	write_file(at("work/a/.hidden"), "2");
	write_file(at("work/top.txt"), "3");
	write_file(at("work/.hidden_dir/x/f"), "4");
	fs::create_directories(at("outside/inner"));
	write_file(at("outside/keep.txt"), "keep");
	write_file(at("outside/inner/keep2.txt"), "keep2");
	fs::create_directory_symlink(at("outside"), at("work/link_dir"));
	fs::create_directory_symlink(at("outside"), at("work/a/b/link_dir"));
	fs::create_symlink(at("outside/keep.txt"), at("work/link_file"));

	Ref<DirAccess> da = DirAccess::open(path("work"));
	ASSERT_TRUE(da.is_valid());
	EXPECT_EQ(da->erase_contents_recursive(), OK);

	EXPECT_TRUE(fs::is_directory(at("work")));
	EXPECT_TRUE(list_dir(at("work")).empty());
	EXPECT_EQ(to_std(da->get_current_dir()), at("work"));
	// The targets of the links are untouched.
	EXPECT_EQ(read_file(at("outside/keep.txt")), "keep");
	EXPECT_EQ(read_file(at("outside/inner/keep2.txt")), "keep2");

	// An empty folder erases to itself.
	EXPECT_EQ(da->erase_contents_recursive(), OK);
	EXPECT_TRUE(fs::is_directory(at("work")));
}

namespace {

// The POSIX folder class, except that removing an entry named "stuck" fails.
class StuckRemoveDir : public DirAccessUnix {
public:
	Error remove(const String &p_name) override {
		if (p_name.get_file() == "stuck") {
			return ERR_FILE_CANT_WRITE;
		}
		return DirAccessUnix::remove(p_name);
	}
};

} // namespace

TEST_F(DirOperations, EraseContentsStopsAtTheFirstFailure) {
	fs::create_directories(at("work/a/b"));
	write_file(at("work/a/b/stuck"), "x");
	write_file(at("work/a/b/other"), "y");
	Ref<StuckRemoveDir> da = memnew(StuckRemoveDir);
	ASSERT_EQ(da->change_dir(path("work")), OK);
	EXPECT_EQ(da->erase_contents_recursive(), ERR_FILE_CANT_WRITE);
	// The failing entry and the folders above it stay; the object is back where it was.
	EXPECT_TRUE(fs::exists(at("work/a/b/stuck")));
	EXPECT_TRUE(fs::is_directory(at("work/a")));
	EXPECT_EQ(to_std(da->get_current_dir()), at("work"));
}

/* Temporary folders */

TEST_F(DirOperations, TempFoldersGoWithTheirObject) {
	std::string made;
	{
		Error err = FAILED;
		Ref<DirAccess> da = DirAccess::create_temp("job", false, &err);
		ASSERT_TRUE(da.is_valid());
		EXPECT_EQ(err, OK);
		made = to_std(da->get_current_dir());
		const fs::path p(made);
		EXPECT_EQ(p.parent_path().string(), at("tmp"));
		EXPECT_TRUE(std::regex_match(p.filename().string(), std::regex("^job-[0-9]{14}[0-9]+-[0-9a-f]{12}$"))) << p.filename();

		// Contents of every kind go with the folder.
		ASSERT_EQ(da->make_dir_recursive("a/b"), OK);
		write_file(made + "/a/b/f.txt", "x");
		write_file(made + "/.hidden", "y");
		// Another object on the same folder does not own it.
		Ref<DirAccess> other = DirAccess::open(String::utf8(made.c_str()));
		ASSERT_TRUE(other.is_valid());
		other.unref();
		EXPECT_TRUE(fs::is_directory(made));
	}
	EXPECT_FALSE(fs::exists(made));
	EXPECT_TRUE(list_dir(at("tmp")).empty());

	{
		Ref<DirAccess> da = DirAccess::create_temp("", true);
		ASSERT_TRUE(da.is_valid());
		made = to_std(da->get_current_dir());
		EXPECT_TRUE(std::regex_match(fs::path(made).filename().string(), std::regex("^[0-9]{14}[0-9]+-[0-9a-f]{12}$")));
	}
	EXPECT_TRUE(fs::is_directory(made));

	// Two folders made at once get different names.
	Ref<DirAccess> a = DirAccess::create_temp("same");
	Ref<DirAccess> b = DirAccess::create_temp("same");
	ASSERT_TRUE(a.is_valid() && b.is_valid());
	EXPECT_NE(to_std(a->get_current_dir()), to_std(b->get_current_dir()));
}

TEST_F(DirOperations, TempFolderFailures) {
	struct Case {
		const char *prefix;
	} cases[] = { { "a/b" }, { " job" }, { "a:b" } };
	for (const Case &c : cases) {
		SCOPED_TRACE(c.prefix);
		ErrorCapture capture;
		Error err = OK;
		EXPECT_TRUE(DirAccess::create_temp(c.prefix, false, &err).is_null());
		EXPECT_EQ(err, ERR_FILE_BAD_PATH);
		EXPECT_EQ(capture.shown(), std::vector<std::string>{ std::string("Error while creating temporary directory: \"") + c.prefix + "\" is not a valid prefix." });
	}

	// The script form keeps its outcome for get_open_error.
	{
		ErrorCapture capture;
		EXPECT_TRUE(DirAccess::_create_temp("a/b").is_null());
		EXPECT_EQ(DirAccess::get_open_error(), ERR_FILE_BAD_PATH);
	}
	EXPECT_TRUE(DirAccess::_create_temp("ok").is_valid());
	EXPECT_EQ(DirAccess::get_open_error(), OK);

	// A temporary folder that cannot be opened fails cleanly.
	os.temp_dir = path("missing");
	ErrorCapture capture;
	Error err = OK;
	EXPECT_TRUE(DirAccess::create_temp("x", false, &err).is_null());
	EXPECT_NE(err, OK);
	EXPECT_EQ(capture.errors.size(), 1u);
}

/* One-call forms */

TEST_F(DirOperations, AbsoluteFormsPickAnObjectForThePath) {
	EXPECT_EQ(DirAccess::make_dir_absolute(path("one")), OK);
	EXPECT_EQ(DirAccess::make_dir_absolute(path("one")), ERR_ALREADY_EXISTS);
	EXPECT_EQ(DirAccess::make_dir_recursive_absolute(path("two/three/four")), OK);
	EXPECT_TRUE(DirAccess::dir_exists_absolute(path("two/three/four")));
	EXPECT_FALSE(DirAccess::dir_exists_absolute(path("two/none")));
	EXPECT_EQ(DirAccess::remove_absolute(path("two/three/four")), OK);
	EXPECT_FALSE(fs::exists(at("two/three/four")));

	// The user root maps into the user data folder.
	EXPECT_EQ(DirAccess::make_dir_recursive_absolute("user://saves/slot"), OK);
	EXPECT_TRUE(fs::is_directory(at("user/saves/slot")));
	EXPECT_TRUE(DirAccess::dir_exists_absolute("user://saves"));

	write_file(at("user/saves/a.sav"), std::string(65537, 'z'));
	EXPECT_EQ(DirAccess::copy_absolute("user://saves/a.sav", path("copy.sav")), OK);
	EXPECT_EQ(read_file(at("copy.sav")), std::string(65537, 'z'));
	EXPECT_EQ(DirAccess::copy_absolute(path("copy.sav"), "user://saves/b.sav", 0600), OK);
	EXPECT_EQ(fs::status(at("user/saves/b.sav")).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
	EXPECT_EQ(DirAccess::rename_absolute("user://saves/b.sav", "user://saves/c.sav"), OK);
	EXPECT_FALSE(fs::exists(at("user/saves/b.sav")));
	EXPECT_TRUE(fs::exists(at("user/saves/c.sav")));

	// A user path that leaves its root is refused rather than followed.
	write_file(at("secret.txt"), "s");
	ErrorCapture capture;
	EXPECT_NE(DirAccess::copy_absolute("user://../secret.txt", path("stolen.txt")), OK);
	EXPECT_FALSE(fs::exists(at("stolen.txt")));
	EXPECT_NE(DirAccess::rename_absolute(path("secret.txt"), "user://../../moved.txt"), OK);
	EXPECT_TRUE(fs::exists(at("secret.txt")));
}

/* Script interface */

TEST_F(DirOperations, ScriptInterface) {
	ClassDB::register_abstract_class<DirAccess>();
	EXPECT_FALSE(ClassDB::can_instantiate("DirAccess"));

	const char *names[] = { "open", "get_open_error", "create_temp", "list_dir_begin", "get_next", "current_is_dir", "list_dir_end", "get_files", "get_files_at", "get_directories", "get_directories_at", "get_drive_count", "get_drive_name", "get_current_drive", "change_dir", "get_current_dir", "make_dir", "make_dir_absolute", "make_dir_recursive", "make_dir_recursive_absolute", "file_exists", "dir_exists", "dir_exists_absolute", "get_space_left", "copy", "copy_absolute", "rename", "rename_absolute", "remove", "remove_absolute", "is_link", "read_link", "create_link", "is_bundle", "set_include_navigational", "get_include_navigational", "set_include_hidden", "get_include_hidden", "get_filesystem_type", "is_case_sensitive", "is_equivalent" };
	List<MethodInfo> methods;
	ClassDB::get_method_list("DirAccess", &methods, true);
	std::vector<std::string> listed;
	for (const MethodInfo &mi : methods) {
		listed.push_back(to_std(mi.name));
	}
	EXPECT_EQ(listed, std::vector<std::string>(std::begin(names), std::end(names)));

	struct Case {
		const char *name;
		int arguments;
		int defaults;
		bool is_static;
	} cases[] = {
		{ "open", 1, 0, true },
		{ "create_temp", 2, 2, true },
		{ "get_current_dir", 1, 1, false },
		{ "copy", 3, 1, false },
		{ "copy_absolute", 3, 1, true },
		{ "get_drive_name", 1, 0, true },
		{ "remove_absolute", 1, 0, true },
	};
	for (const Case &c : cases) {
		MethodBind *mb = ClassDB::get_method("DirAccess", c.name);
		ASSERT_NE(mb, nullptr) << c.name;
		EXPECT_EQ(mb->get_argument_count(), c.arguments) << c.name;
		EXPECT_EQ(mb->get_default_argument_count(), c.defaults) << c.name;
		EXPECT_EQ(mb->is_static(), c.is_static) << c.name;
	}
	EXPECT_EQ((int64_t)ClassDB::get_method("DirAccess", "copy")->get_default_argument(2), -1);
	EXPECT_EQ((bool)ClassDB::get_method("DirAccess", "get_current_dir")->get_default_argument(0), true);
	for (const char *property : { "include_navigational", "include_hidden" }) {
		PropertyInfo info;
		ASSERT_TRUE(ClassDB::get_property_info("DirAccess", property, &info)) << property;
		EXPECT_EQ(info.type, Variant::BOOL);
		EXPECT_EQ(info.usage, (uint32_t)PROPERTY_USAGE_DEFAULT);
		EXPECT_EQ(to_std(ClassDB::get_property_setter("DirAccess", property)), std::string("set_") + property);
	}
	for (const char *hidden : { "erase_contents_recursive", "fix_path", "drives_are_shared", "get_drive", "current_is_hidden", "is_readable", "is_writable" }) {
		EXPECT_FALSE(ClassDB::has_method("DirAccess", hidden)) << hidden;
	}

	// Calls through the registry: open, the filtered listing, the property.
	fs::create_directories(at("list/sub"));
	write_file(at("list/b.txt"), "");
	write_file(at("list/.hidden"), "");
	EXPECT_EQ((Object *)call_bound("DirAccess", nullptr, "open", { path("missing") }), nullptr);
	EXPECT_EQ((int64_t)call_bound("DirAccess", nullptr, "get_open_error", {}), (int64_t)ERR_INVALID_PARAMETER);
	Ref<DirAccess> da = Ref<DirAccess>(Object::cast_to<DirAccess>((Object *)call_bound("DirAccess", nullptr, "open", { path("list") })));
	ASSERT_TRUE(da.is_valid());
	EXPECT_EQ((int64_t)call_bound("DirAccess", nullptr, "get_open_error", {}), (int64_t)OK);
	EXPECT_EQ(call_bound("DirAccess", da.ptr(), "get_files", {}), Variant(PackedStringArray{ "b.txt" }));
	da->set("include_hidden", true);
	EXPECT_EQ(call_bound("DirAccess", da.ptr(), "get_files", {}), Variant(PackedStringArray{ ".hidden", "b.txt" }));
	call_bound("DirAccess", da.ptr(), "set_include_navigational", { true });
	EXPECT_EQ(call_bound("DirAccess", da.ptr(), "get_directories", {}), Variant(PackedStringArray{ ".", "..", "sub" }));
	EXPECT_EQ(call_bound("DirAccess", nullptr, "get_files_at", { path("list") }), Variant(PackedStringArray{ "b.txt" }));

	// The script's temporary folder keeps its outcome for get_open_error.
	std::string made;
	{
		Ref<DirAccess> temp = Ref<DirAccess>(Object::cast_to<DirAccess>((Object *)call_bound("DirAccess", nullptr, "create_temp", {})));
		ASSERT_TRUE(temp.is_valid());
		EXPECT_EQ((int64_t)call_bound("DirAccess", nullptr, "get_open_error", {}), (int64_t)OK);
		made = to_std(temp->get_current_dir());
		EXPECT_TRUE(fs::is_directory(made));
	}
	EXPECT_FALSE(fs::exists(made));
}
