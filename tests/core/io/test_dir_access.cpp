#include "core/io/dir_access.h"

#include "core/config/project_settings.h"
#include "core/os/os.h"
#include "core/os/thread.h"

#include "test_utils.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// What the scripted directory class answers; set by each test.
struct Script {
	struct Entry {
		const char *name;
		bool dir;
		bool hidden;
	};
	std::vector<Entry> entries;
	std::set<std::string> enterable; // Paths that change_dir accepts.
	std::set<std::string> existing; // Paths for which make_dir reports ERR_ALREADY_EXISTS.
	std::string failing; // A path for which make_dir fails.
	std::vector<std::string> made;
	std::vector<std::string> drives;
	std::string current = "/cur";
};

Script *script = nullptr;

// A directory class that plays back the script: enough to drive the shared logic.
class ScriptedDirAccess : public DirAccess {
	OVCLASS(ScriptedDirAccess, DirAccess);

	int next = -1;
	bool is_dir = false;
	bool hidden = false;

public:
	using DirAccess::_get_root_path;
	using DirAccess::_get_root_string;
	using DirAccess::fix_path;

	Error list_dir_begin() override {
		next = 0;
		return OK;
	}
	String get_next() override {
		if (next < 0 || next >= (int)script->entries.size()) {
			next = -1;
			return "";
		}
		const Script::Entry &e = script->entries[next++];
		is_dir = e.dir;
		hidden = e.hidden;
		return e.name;
	}
	bool current_is_dir() const override { return is_dir; }
	bool current_is_hidden() const override { return hidden; }
	void list_dir_end() override { next = -1; }
	int get_drive_count() override { return (int)script->drives.size(); }
	String get_drive(int p_drive) override { return String::utf8(script->drives[p_drive].c_str()); }
	Error change_dir(const String &p_dir) override {
		if (!script->enterable.count(to_std(p_dir))) {
			return ERR_INVALID_PARAMETER;
		}
		script->current = to_std(p_dir);
		return OK;
	}
	String get_current_dir(bool p_include_drive = true) const override { return String::utf8(script->current.c_str()); }
	Error make_dir(const String &p_dir) override {
		const std::string dir = to_std(p_dir);
		script->made.push_back(dir);
		if (dir == script->failing) {
			return ERR_CANT_CREATE;
		}
		return script->existing.count(dir) ? ERR_ALREADY_EXISTS : OK;
	}
	bool file_exists(const String &p_file) override { return false; }
	bool dir_exists(const String &p_dir) override { return false; }
	uint64_t get_space_left() override { return 0; }
	Error rename(const String &p_from, const String &p_to) override { return FAILED; }
	Error remove(const String &p_name) override { return FAILED; }
	bool is_link(const String &p_file) override { return false; }
	String read_link(const String &p_file) override { return ""; }
	Error create_link(const String &p_source, const String &p_target) override { return FAILED; }
	String get_filesystem_type() const override { return ""; }
};

// An OS whose user data folder the test chooses.
class UserDataOS : public OS {
public:
	String user_data_dir;
	String get_user_data_dir() const override { return user_data_dir; }
};

// Project settings whose resource folder the test chooses.
class ProjectAt : public ProjectSettings {
public:
	explicit ProjectAt(const char *p_path) { resource_path = p_path; }
};

std::vector<std::string> to_vector(const PackedStringArray &p_array) {
	std::vector<std::string> out;
	for (const String &s : p_array) {
		out.push_back(to_std(s));
	}
	return out;
}

class DirAccessTest : public ::testing::Test {
protected:
	Script s;
	UserDataOS os;

	void SetUp() override {
		script = &s;
		for (int i = 0; i < DirAccess::ACCESS_MAX; i++) {
			DirAccess::make_default<ScriptedDirAccess>((DirAccess::AccessType)i);
		}
	}
	void TearDown() override { script = nullptr; }

	static Ref<ScriptedDirAccess> make(DirAccess::AccessType p_type) {
		return Ref<ScriptedDirAccess>(DirAccess::create(p_type));
	}
};

} // namespace

TEST_F(DirAccessTest, ListingFilterAndSortedLists) {
	// Platform order, with the navigational entries, hidden entries of both kinds and a file and folder.
	s.entries = {
		{ "zeta.txt", false, false },
		{ ".", true, false },
		{ "beta", true, false },
		{ ".hidden", false, true },
		{ "..", true, false },
		{ "Alpha.txt", false, false },
		{ ".git", true, true },
		{ "alpha", true, false },
	};
	Ref<ScriptedDirAccess> da = make(DirAccess::ACCESS_FILESYSTEM);

	EXPECT_EQ(to_vector(da->get_files()), (std::vector<std::string>{ "Alpha.txt", "zeta.txt" }));
	EXPECT_EQ(to_vector(da->get_directories()), (std::vector<std::string>{ "alpha", "beta" }));

	da->set_include_navigational(true);
	EXPECT_EQ(to_vector(da->get_directories()), (std::vector<std::string>{ ".", "..", "alpha", "beta" }));
	da->set_include_hidden(true);
	EXPECT_EQ(to_vector(da->get_files()), (std::vector<std::string>{ ".hidden", "Alpha.txt", "zeta.txt" }));
	EXPECT_EQ(to_vector(da->get_directories()), (std::vector<std::string>{ ".", "..", ".git", "alpha", "beta" }));

	// The filtered listing ends with "" also when filtered entries come last.
	da->set_include_navigational(false);
	da->set_include_hidden(false);
	s.entries = { { "a", false, false }, { ".", true, false }, { ".x", false, true } };
	da->list_dir_begin();
	EXPECT_EQ(da->_get_next(), "a");
	EXPECT_EQ(da->_get_next(), "");

	s.entries.clear();
	EXPECT_TRUE(da->get_files().is_empty());
}

TEST_F(DirAccessTest, RootPrefixesAndFolders) {
	os.user_data_dir = "/home/u/data";
	struct Case {
		DirAccess::AccessType type;
		const char *prefix;
		const char *folder;
	} cases[] = {
		{ DirAccess::ACCESS_RESOURCES, "res://", "" }, // No project settings in this test.
		{ DirAccess::ACCESS_USERDATA, "user://", "/home/u/data" },
		{ DirAccess::ACCESS_FILESYSTEM, "", "" },
	};
	for (const Case &c : cases) {
		Ref<ScriptedDirAccess> da = make(c.type);
		EXPECT_EQ(to_std(da->_get_root_string()), c.prefix);
		EXPECT_EQ(to_std(da->_get_root_path()), c.folder);
	}
}

TEST_F(DirAccessTest, FixPathMapsOnlyItsOwnRoot) {
	struct Case {
		DirAccess::AccessType type;
		const char *data_dir;
		const char *path;
		const char *fixed;
	} cases[] = {
		{ DirAccess::ACCESS_USERDATA, "/home/u/data", "user://saves/a", "/home/u/data/saves/a" },
		{ DirAccess::ACCESS_USERDATA, "/home/u/data", "user://", "/home/u/data/" },
		// The base maps without simplifying.
		{ DirAccess::ACCESS_USERDATA, "/home/u/data", "user://a/../b", "/home/u/data/a/../b" },
		{ DirAccess::ACCESS_USERDATA, "", "user://a", "a" },
		{ DirAccess::ACCESS_USERDATA, "/home/u/data", "res://a", "res://a" },
		{ DirAccess::ACCESS_USERDATA, "/home/u/data", "/etc/a", "/etc/a" },
		{ DirAccess::ACCESS_FILESYSTEM, "/home/u/data", "user://a", "user://a" },
		// Without project settings "res://" is not mapped.
		{ DirAccess::ACCESS_RESOURCES, "/home/u/data", "res://a", "res://a" },
		{ DirAccess::ACCESS_RESOURCES, "/home/u/data", "user://a", "user://a" },
	};
	ErrorCapture capture;
	for (const Case &c : cases) {
		os.user_data_dir = c.data_dir;
		Ref<ScriptedDirAccess> da = make(c.type);
		EXPECT_EQ(to_std(da->fix_path(c.path)), c.fixed) << c.path;
	}
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(DirAccessTest, FixPathRefusesPathsAboveTheUserRoot) {
	os.user_data_dir = "/home/u/data";
	Ref<ScriptedDirAccess> da = make(DirAccess::ACCESS_USERDATA);
	const char *refused[] = { "user://..", "user://../data2/x", "user://a/../../x", "user://./..\\x", "user:///../x" };
	for (const char *path : refused) {
		ErrorCapture capture;
		EXPECT_EQ(to_std(da->fix_path(path)), "") << path;
		ASSERT_EQ(capture.errors.size(), 1u) << path;
		EXPECT_EQ(capture.errors[0].message, "Path '" + std::string(path) + "' leads outside the user data folder.");
	}
	// Climbing back down inside the root is fine.
	ErrorCapture capture;
	EXPECT_EQ(to_std(da->fix_path("user://a/../b/..")), "/home/u/data/a/../b/..");
	os.user_data_dir = "";
	EXPECT_EQ(to_std(da->fix_path("user://../x")), "");
	EXPECT_EQ(capture.errors.size(), 1u);
}

TEST_F(DirAccessTest, FixPathMapsTheProjectRoot) {
	ErrorCapture capture;
	ProjectAt project("/work/proj");
	Ref<ScriptedDirAccess> res = make(DirAccess::ACCESS_RESOURCES);
	Ref<ScriptedDirAccess> user = make(DirAccess::ACCESS_USERDATA);
	EXPECT_EQ(res->_get_root_path(), "/work/proj");
	EXPECT_EQ(res->fix_path("res://a/b.txt"), "/work/proj/a/b.txt");
	EXPECT_EQ(res->fix_path("res://"), "/work/proj/");
	EXPECT_EQ(res->fix_path("user://a"), "user://a");
	EXPECT_EQ(user->fix_path("res://a"), "res://a");
	EXPECT_TRUE(capture.errors.empty());

	// A sibling folder whose name begins like the project's is outside it.
	EXPECT_EQ(res->fix_path("res://../proj2/x"), "");
	EXPECT_EQ(capture.shown(), (std::vector<std::string>{ "Path 'res://../proj2/x' leads outside the project folder." }));
}

TEST_F(DirAccessTest, FixPathWithAnEmptyProjectFolder) {
	ProjectAt project("");
	Ref<ScriptedDirAccess> res = make(DirAccess::ACCESS_RESOURCES);
	EXPECT_EQ(res->fix_path("res://a/b"), "a/b");
	ErrorCapture capture;
	EXPECT_EQ(res->fix_path("res://a/../.."), "");
	EXPECT_EQ(capture.errors.size(), 1u);
}

TEST_F(DirAccessTest, MakeDirRecursiveCreatesEachLevel) {
	struct Case {
		const char *dir;
		std::vector<std::string> made;
	} cases[] = {
		{ "", {} },
		{ "a/b", { "/cur", "/cur/a", "/cur/a/b" } },
		{ "/x/./y//z/", { "/x", "/x/y", "/x/y/z" } },
		{ "res://a/b", { "res://a", "res://a/b" } },
		{ "user://saves", { "user://saves" } },
		{ "C:\\games\\save", { "C:/games", "C:/games/save" } },
		{ "//server/share/a/b", { "//server/share/a", "//server/share/a/b" } },
	};
	for (const Case &c : cases) {
		s.made.clear();
		Ref<ScriptedDirAccess> da = make(DirAccess::ACCESS_FILESYSTEM);
		EXPECT_EQ(da->make_dir_recursive(c.dir), OK) << c.dir;
		EXPECT_EQ(s.made, c.made) << c.dir;
	}

	// Levels that exist already are success, the last one included.
	s.made.clear();
	s.existing = { "/cur", "/cur/a", "/cur/a/b" };
	Ref<ScriptedDirAccess> da = make(DirAccess::ACCESS_FILESYSTEM);
	EXPECT_EQ(da->make_dir_recursive("a/b"), OK);
	EXPECT_EQ(s.made.size(), 3u);
}

TEST_F(DirAccessTest, MakeDirRecursiveFailures) {
	Ref<ScriptedDirAccess> da = make(DirAccess::ACCESS_FILESYSTEM);
	{
		// A level that cannot be made stops the walk.
		s.failing = "/cur/a/b";
		ErrorCapture capture;
		EXPECT_EQ(da->make_dir_recursive("a/b/c"), ERR_CANT_CREATE);
		EXPECT_EQ(s.made, (std::vector<std::string>{ "/cur", "/cur/a", "/cur/a/b" }));
		EXPECT_EQ(capture.shown(), (std::vector<std::string>{ "Could not create directory: '/cur/a/b'." }));
	}
	{
		ErrorCapture capture;
		EXPECT_EQ(da->make_dir_recursive("//server"), ERR_INVALID_PARAMETER);
		EXPECT_EQ(da->make_dir_recursive("//server/share"), ERR_INVALID_PARAMETER);
		EXPECT_EQ(capture.texts(), (std::vector<std::string>(2, "Condition \"pos < 0\" is true. Returning: ERR_INVALID_PARAMETER")));
	}
	{
		// Relative to a current folder that has no root.
		s.current = "cur";
		ErrorCapture capture;
		EXPECT_EQ(da->make_dir_recursive("a"), ERR_INVALID_PARAMETER);
		EXPECT_EQ(capture.texts(), (std::vector<std::string>{ "Method/function failed. Returning: ERR_INVALID_PARAMETER" }));
	}
}

TEST_F(DirAccessTest, CreateChoosesTheTypeByRoot) {
	s.enterable = { "res://", "user://" };
	struct Case {
		const char *path;
		DirAccess::AccessType type;
		const char *start;
	} cases[] = {
		{ "res://", DirAccess::ACCESS_RESOURCES, "res://" },
		{ "res://a/b", DirAccess::ACCESS_RESOURCES, "res://" },
		{ "user://x", DirAccess::ACCESS_USERDATA, "user://" },
		{ "uid://abc", DirAccess::ACCESS_FILESYSTEM, "/cur" },
		{ "a/b", DirAccess::ACCESS_FILESYSTEM, "/cur" },
		{ "RES://a", DirAccess::ACCESS_FILESYSTEM, "/cur" },
	};
	for (const Case &c : cases) {
		s.current = "/cur";
		Ref<ScriptedDirAccess> da = Ref<ScriptedDirAccess>(DirAccess::create_for_path(c.path));
		ASSERT_TRUE(da.is_valid());
		EXPECT_EQ(to_std(da->_get_root_string()), to_std(c.type == DirAccess::ACCESS_RESOURCES ? "res://" : c.type == DirAccess::ACCESS_USERDATA ? "user://" : "")) << c.path;
		EXPECT_EQ(s.current, c.start) << c.path;
	}
}

TEST_F(DirAccessTest, OpenAndTheOpenError) {
	s.enterable = { "res://", "res://a" };

	Error err = FAILED;
	Ref<DirAccess> da = DirAccess::open("res://a", &err);
	EXPECT_TRUE(da.is_valid());
	EXPECT_EQ(err, OK);
	EXPECT_EQ(s.current, "res://a");

	da = DirAccess::open("res://missing", &err);
	EXPECT_TRUE(da.is_null());
	EXPECT_EQ(err, ERR_INVALID_PARAMETER);
	EXPECT_TRUE(DirAccess::exists("res://a"));
	EXPECT_FALSE(DirAccess::exists("res://missing"));

	// The script form keeps its error per thread until the next script open.
	EXPECT_TRUE(DirAccess::_open("res://missing").is_null());
	EXPECT_EQ(DirAccess::get_open_error(), ERR_INVALID_PARAMETER);
	Error other_thread = FAILED;
	Thread thread;
	thread.start([](void *p_ud) { *(Error *)p_ud = DirAccess::get_open_error(); }, &other_thread);
	thread.wait_to_finish();
	EXPECT_EQ(other_thread, OK);
	EXPECT_TRUE(DirAccess::_open("res://a").is_valid());
	EXPECT_EQ(DirAccess::get_open_error(), OK);

	ErrorCapture capture;
	EXPECT_TRUE(DirAccess::get_files_at("res://missing").is_empty());
	EXPECT_TRUE(DirAccess::get_directories_at("res://missing").is_empty());
	EXPECT_EQ(capture.shown(), (std::vector<std::string>{ "Couldn't open directory at path \"res://missing\".", "Couldn't open directory at path \"res://missing\"." }));
}

TEST_F(DirAccessTest, CurrentDriveIsTheFirstCaseInsensitiveMatch) {
	struct Case {
		std::vector<std::string> drives;
		const char *current;
		int drive;
	} cases[] = {
		{ {}, "c:/x", 0 },
		{ { "C:/", "D:/" }, "d:/games", 1 },
		{ { "C:/", "D:/" }, "E:/games", 0 },
		{ { "/", "/home" }, "/home/u", 0 }, // The first match wins, not the longest.
	};
	Ref<ScriptedDirAccess> da = make(DirAccess::ACCESS_FILESYSTEM);
	for (const Case &c : cases) {
		s.drives = c.drives;
		s.current = c.current;
		EXPECT_EQ(da->get_current_drive(), c.drive) << c.current;
	}
	s.drives = { "/", "/mnt" };
	EXPECT_EQ(DirAccess::_get_drive_count(), 2);
	EXPECT_EQ(DirAccess::get_drive_name(1), "/mnt");
}

TEST_F(DirAccessTest, BaseAnswers) {
	Ref<ScriptedDirAccess> da = make(DirAccess::ACCESS_FILESYSTEM);
	EXPECT_FALSE(da->is_equivalent("a/b", "a//b"));
	EXPECT_TRUE(da->is_equivalent("a/b", "a/b"));
	EXPECT_TRUE(da->is_case_sensitive("ABC"));
	EXPECT_FALSE(da->is_bundle("x.app"));
	EXPECT_FALSE(da->drives_are_shared());
	EXPECT_TRUE(da->is_readable("x"));
	EXPECT_TRUE(da->is_writable("x"));
}
