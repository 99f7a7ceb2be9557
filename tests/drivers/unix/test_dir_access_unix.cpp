#include "drivers/unix/dir_access_unix.h"

#include "drivers/unix/file_access_unix.h"

#include "core/config/project_settings.h"
#include "core/os/os.h"

#include "test_files.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace {

// An OS whose user data folder and desktop the test chooses.
class FoldersOS : public OS {
public:
	String user_data_dir;
	String desktop;
	String get_user_data_dir() const override { return user_data_dir; }
	String get_system_dir(SystemDir p_dir, bool p_shared_storage = true) const override {
		return p_dir == SYSTEM_DIR_DESKTOP ? desktop : String();
	}
};

// Project settings whose resource folder the test chooses.
class ProjectAt : public ProjectSettings {
public:
	explicit ProjectAt(const std::string &p_path) { resource_path = String::utf8(p_path.c_str()); }
};

bool path_exists(const std::string &p_path) {
	struct stat st;
	return lstat(p_path.c_str(), &st) == 0;
}

std::string working_dir() {
	char buf[4096];
	return getcwd(buf, sizeof(buf)) ? buf : "";
}

// Keeps an environment variable changed for a scope.
class EnvScope {
	std::string name;
	bool had = false;
	std::string old;

public:
	EnvScope(const char *p_name, const char *p_value) :
			name(p_name) {
		const char *v = getenv(p_name);
		had = v != nullptr;
		old = v ? v : "";
		if (p_value) {
			setenv(p_name, p_value, 1);
		} else {
			unsetenv(p_name);
		}
	}
	~EnvScope() {
		if (had) {
			setenv(name.c_str(), old.c_str(), 1);
		} else {
			unsetenv(name.c_str());
		}
	}
};

class DirAccessUnixTest : public ::testing::Test {
protected:
	FoldersOS os;
	std::string root; // A fresh folder for each test.

	void SetUp() override {
		for (int i = 0; i < DirAccess::ACCESS_MAX; i++) {
			DirAccess::make_default<DirAccessUnix>((DirAccess::AccessType)i);
		}
		char tmpl[] = "/tmp/orvex_dirs_XXXXXX";
		ASSERT_NE(mkdtemp(tmpl), nullptr);
		char real[4096];
		ASSERT_NE(realpath(tmpl, real), nullptr);
		root = real;
	}
	void TearDown() override {
		const std::string cmd = "rm -rf '" + root + "'";
		(void)!system(cmd.c_str());
	}

	String at(const std::string &p_rel = "") const { return String::utf8((p_rel.empty() ? root : root + "/" + p_rel).c_str()); }

	Ref<DirAccessUnix> open_fs(const std::string &p_rel = "") {
		Ref<DirAccessUnix> da = DirAccess::create(DirAccess::ACCESS_FILESYSTEM);
		EXPECT_EQ(da->change_dir(at(p_rel)), OK);
		return da;
	}
};

std::vector<std::string> to_vector(const PackedStringArray &p_array) {
	std::vector<std::string> out;
	for (const String &s : p_array) {
		out.push_back(to_std(s));
	}
	return out;
}

} // namespace

TEST_F(DirAccessUnixTest, ChangeDirKeepsTheProcessWorkingDir) {
	const std::string cwd = working_dir();
	mkdir((root + "/a").c_str(), 0755);
	mkdir((root + "/a/b").c_str(), 0755);

	Ref<DirAccessUnix> da = DirAccess::create(DirAccess::ACCESS_FILESYSTEM);
	EXPECT_EQ(to_std(da->get_current_dir()), cwd);

	struct Case {
		std::string dir;
		Error err;
		std::string current;
	} cases[] = {
		{ root, OK, root },
		{ "a", OK, root + "/a" },
		{ "b/", OK, root + "/a/b" },
		{ "..", OK, root + "/a" },
		{ "./b/../../a/./b", OK, root + "/a/b" },
		{ root + "//a/", OK, root + "/a" },
		{ "missing", ERR_INVALID_PARAMETER, root + "/a" },
		{ root + "/a/b/../../missing", ERR_INVALID_PARAMETER, root + "/a" },
		{ "", OK, root + "/a" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(da->change_dir(String::utf8(c.dir.c_str())), c.err) << c.dir;
		EXPECT_EQ(to_std(da->get_current_dir()), c.current) << c.dir;
		EXPECT_EQ(working_dir(), cwd) << c.dir;
	}

	// A file is not a folder to enter.
	write_file(root + "/f", "x");
	EXPECT_EQ(da->change_dir(at("f")), ERR_INVALID_PARAMETER);
}

TEST_F(DirAccessUnixTest, ListingReportsKindAndHiddenness) {
	mkdir((root + "/sub").c_str(), 0755);
	mkdir((root + "/.cfg").c_str(), 0755);
	write_file(root + "/file.txt", "x");
	write_file(root + "/.hidden", "x");
	ASSERT_EQ(symlink("sub", (root + "/link_to_sub").c_str()), 0);
	ASSERT_EQ(symlink("file.txt", (root + "/link_to_file").c_str()), 0);
	ASSERT_EQ(symlink("nowhere", (root + "/dangling").c_str()), 0);

	Ref<DirAccessUnix> da = open_fs();
	ASSERT_EQ(da->list_dir_begin(), OK);
	std::vector<std::pair<std::string, std::pair<bool, bool>>> seen;
	for (String name = da->get_next(); !name.is_empty(); name = da->get_next()) {
		seen.push_back({ to_std(name), { da->current_is_dir(), da->current_is_hidden() } });
	}
	std::sort(seen.begin(), seen.end());
	const std::vector<std::pair<std::string, std::pair<bool, bool>>> expected = {
		{ ".", { true, false } },
		{ "..", { true, false } },
		{ ".cfg", { true, true } },
		{ ".hidden", { false, true } },
		{ "dangling", { false, false } },
		{ "file.txt", { false, false } },
		{ "link_to_file", { false, false } },
		{ "link_to_sub", { true, false } },
		{ "sub", { true, false } },
	};
	EXPECT_EQ(seen, expected);

	// The listing stays ended until it is begun again.
	EXPECT_EQ(da->get_next(), "");
	EXPECT_EQ(da->get_next(), "");
	EXPECT_FALSE(da->current_is_dir());
	ASSERT_EQ(da->list_dir_begin(), OK);
	EXPECT_FALSE(da->get_next().is_empty());
	da->list_dir_end();
	EXPECT_EQ(da->get_next(), "");

	EXPECT_EQ(to_vector(da->get_files()), (std::vector<std::string>{ "dangling", "file.txt", "link_to_file" }));
	EXPECT_EQ(to_vector(da->get_directories()), (std::vector<std::string>{ "link_to_sub", "sub" }));
	da->set_include_hidden(true);
	da->set_include_navigational(true);
	EXPECT_EQ(to_vector(da->get_directories()), (std::vector<std::string>{ ".", "..", ".cfg", "link_to_sub", "sub" }));
	EXPECT_EQ(to_vector(DirAccess::get_files_at(at("sub"))), std::vector<std::string>{});

	// A folder that went away cannot be listed.
	mkdir((root + "/gone").c_str(), 0755);
	Ref<DirAccessUnix> gone = open_fs("gone");
	rmdir((root + "/gone").c_str());
	EXPECT_EQ(gone->list_dir_begin(), ERR_CANT_OPEN);
	EXPECT_EQ(gone->get_next(), "");
	EXPECT_EQ(gone->get_space_left(), 0u);
}

TEST_F(DirAccessUnixTest, MakeDirAndExistenceTests) {
	Ref<DirAccessUnix> da = open_fs();
	EXPECT_EQ(da->make_dir("new"), OK);
	EXPECT_EQ(da->make_dir("new"), ERR_ALREADY_EXISTS);
	EXPECT_EQ(da->make_dir(at("missing/child")), ERR_CANT_CREATE);
	struct stat st;
	ASSERT_EQ(stat((root + "/new").c_str(), &st), 0);
	EXPECT_TRUE(S_ISDIR(st.st_mode));

	EXPECT_EQ(da->make_dir_recursive("deep/er/est"), OK);
	EXPECT_EQ(da->make_dir_recursive(at("deep/er/est")), OK);
	EXPECT_TRUE(da->dir_exists("deep/er/est"));

	write_file(root + "/file", "x");
	ASSERT_EQ(mkfifo((root + "/fifo").c_str(), 0600), 0);
	ASSERT_EQ(symlink("new", (root + "/link_dir").c_str()), 0);
	struct Case {
		const char *path;
		bool file;
		bool dir;
	} cases[] = {
		{ "file", true, false },
		{ "fifo", true, false },
		{ "new", false, true },
		{ "link_dir", false, true },
		{ "missing", false, false },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(da->file_exists(c.path), c.file) << c.path;
		EXPECT_EQ(da->dir_exists(c.path), c.dir) << c.path;
		EXPECT_EQ(da->file_exists(at(c.path)), c.file) << c.path;
	}
	EXPECT_TRUE(da->is_readable("file"));
	EXPECT_TRUE(da->is_writable("file"));
	EXPECT_FALSE(da->is_readable("missing"));
	chmod((root + "/file").c_str(), 0400);
	if (geteuid() != 0) {
		EXPECT_FALSE(da->is_writable("file"));
	}
}

TEST_F(DirAccessUnixTest, RenameAndRemove) {
	Ref<DirAccessUnix> da = open_fs();
	write_file(root + "/a", "data");
	mkdir((root + "/d").c_str(), 0755);
	write_file(root + "/d/inner", "x");

	EXPECT_EQ(da->rename("a", "d/b"), OK);
	EXPECT_FALSE(path_exists(root + "/a"));
	EXPECT_TRUE(path_exists(root + "/d/b"));
	EXPECT_EQ(da->rename("missing", "x"), FAILED);

	// A folder with contents stays; links go as links, also named with a slash.
	EXPECT_EQ(da->remove("d"), FAILED);
	ASSERT_EQ(symlink("d", (root + "/ld").c_str()), 0);
	EXPECT_EQ(da->remove("ld/"), OK);
	EXPECT_FALSE(path_exists(root + "/ld"));
	EXPECT_TRUE(path_exists(root + "/d/inner"));
	EXPECT_EQ(da->remove("d/inner"), OK);
	EXPECT_EQ(da->remove("d/b"), OK);
	EXPECT_EQ(da->remove("d"), OK);
	EXPECT_EQ(da->remove("d"), FAILED);
}

TEST_F(DirAccessUnixTest, Links) {
	Ref<DirAccessUnix> da = open_fs();
	mkdir((root + "/dir").c_str(), 0755);
	write_file(root + "/plain", "x");

	EXPECT_EQ(da->create_link("dir", "rel_link"), OK);
	EXPECT_EQ(da->create_link("./dir/../dir", "simplified"), OK);
	EXPECT_EQ(da->create_link(at("plain"), "abs_link"), OK);
	EXPECT_EQ(da->create_link("dir", "rel_link"), FAILED);

	EXPECT_TRUE(da->is_link("rel_link"));
	EXPECT_TRUE(da->is_link("rel_link/"));
	EXPECT_TRUE(da->dir_exists("rel_link"));
	EXPECT_FALSE(da->is_link("dir"));
	EXPECT_FALSE(da->is_link("missing"));
	EXPECT_EQ(da->read_link("rel_link"), "dir");
	EXPECT_EQ(da->read_link("simplified"), "dir");
	EXPECT_EQ(to_std(da->read_link("abs_link")), root + "/plain");
	EXPECT_EQ(da->read_link("plain"), "");
	EXPECT_EQ(da->read_link("missing"), "");

	// A target longer than 1024 bytes comes back whole, as UTF-8.
	std::string target;
	while (target.size() < 3000) {
		target += "seg\xc3\xa9/";
	}
	ASSERT_EQ(symlink(target.c_str(), (root + "/long").c_str()), 0);
	EXPECT_EQ(to_std(da->read_link("long")), target);
}

TEST_F(DirAccessUnixTest, EquivalenceSpaceAndFixedAnswers) {
	Ref<DirAccessUnix> da = open_fs();
	write_file(root + "/f", "x");
	ASSERT_EQ(link((root + "/f").c_str(), (root + "/hard").c_str()), 0);
	EXPECT_TRUE(da->is_equivalent(at("f"), at("hard")));
	EXPECT_TRUE(da->is_equivalent(at("f"), at("./f")));
	EXPECT_FALSE(da->is_equivalent(at("f"), at("")));
	EXPECT_FALSE(da->is_equivalent(at("m1"), at("m2")));
	EXPECT_TRUE(da->is_equivalent(at("m1"), at("m1")));

	struct statvfs vfs;
	ASSERT_EQ(statvfs(root.c_str(), &vfs), 0);
	const uint64_t expected = (uint64_t)vfs.f_bavail * vfs.f_frsize;
	const uint64_t left = da->get_space_left();
	// Other processes write to the same volume meanwhile.
	EXPECT_NEAR((double)left, (double)expected, 64.0 * 1024 * 1024);

	EXPECT_TRUE(da->drives_are_shared());

	struct stat st;
	ASSERT_EQ(stat((root + "/f").c_str(), &st), 0);
	EXPECT_EQ(da->get_modified_time("f"), (uint64_t)st.st_mtime);
	ErrorCapture capture;
	EXPECT_EQ(da->get_modified_time("missing"), 0u);
	EXPECT_EQ(capture.texts(), (std::vector<std::string>{ "Method/function failed. Returning: 0" }));
}

TEST_F(DirAccessUnixTest, DriveListFromHomeBookmarksAndDesktop) {
	Ref<DirAccessUnix> da = open_fs();
	{
		EnvScope home("HOME", nullptr);
		os.desktop = "/desk";
		EXPECT_EQ(da->get_drive_count(), 1);
		EXPECT_EQ(da->get_drive(0), "/");
	}

	const std::string home = root + "/home";
	mkdir(home.c_str(), 0755);
	mkdir((home + "/.config").c_str(), 0755);
	mkdir((home + "/.config/gtk-3.0").c_str(), 0755);
	write_file(home + "/.config/gtk-3.0/bookmarks",
			"file:///srv/My%20Games Games label\n"
			"sftp://host/share\n"
			"file://   \n"
			"file://" + home + "\n"
			"  file:///not/at/line/start\n"
			"file:///m%C3%BCsik\t\n");
	EnvScope env("HOME", home.c_str());
	os.desktop = String::utf8((home + "/Desktop").c_str());

	std::vector<std::string> drives;
	for (int i = 0; i < da->get_drive_count(); i++) {
		drives.push_back(to_std(da->get_drive(i)));
	}
	// Sorted by code point: "/" first.
	const std::vector<std::string> expected = { "/", "/m\xc3\xbcsik", "/srv/My Games", home, home + "/Desktop" };
	EXPECT_EQ(drives, expected);

	ErrorCapture capture;
	EXPECT_EQ(da->get_drive(5), "");
	EXPECT_EQ(da->get_drive(-1), "");
	EXPECT_EQ(capture.texts(), (std::vector<std::string>{ "Index p_drive = 5 is out of bounds (list.size() = 5).", "Index p_drive = -1 is out of bounds (list.size() = 5)." }));

	// The longest drive that holds the current folder.
	mkdir((home + "/Desktop").c_str(), 0755);
	mkdir((home + "/Desktop/x").c_str(), 0755);
	EXPECT_EQ(da->get_current_drive(), 0);
	ASSERT_EQ(da->change_dir(String::utf8(home.c_str())), OK);
	EXPECT_EQ(da->get_current_drive(), 3);
	ASSERT_EQ(da->change_dir("Desktop/x"), OK);
	EXPECT_EQ(da->get_current_drive(), 4);
}

TEST_F(DirAccessUnixTest, UserRootConfinesEveryPath) {
	const std::string user = root + "/user";
	mkdir(user.c_str(), 0755);
	mkdir((user + "/saves").c_str(), 0755);
	mkdir((root + "/user2").c_str(), 0755); // A sibling whose name begins like the root.
	write_file(root + "/victim", "x");
	os.user_data_dir = String::utf8(user.c_str());

	Ref<DirAccessUnix> da = DirAccess::create(DirAccess::ACCESS_USERDATA);
	EXPECT_EQ(da->get_current_dir(), "user://");
	EXPECT_EQ(da->change_dir("saves"), OK);
	EXPECT_EQ(da->get_current_dir(), "user://saves");
	EXPECT_EQ(da->change_dir("user://"), OK);
	EXPECT_EQ(da->get_current_dir(), "user://");

	ErrorCapture capture;
	const char *refused[] = { "..", "../user2", "user://..", "user://../user2", "user://saves/../../user2", "saves/../../user2" };
	for (const char *dir : refused) {
		capture.clear();
		EXPECT_EQ(da->change_dir(dir), ERR_INVALID_PARAMETER) << dir;
		EXPECT_EQ(da->get_current_dir(), "user://") << dir;
		EXPECT_EQ(capture.errors.size(), 1u) << dir;
	}
	capture.clear();
	EXPECT_EQ(da->change_dir("../user2"), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.shown(), (std::vector<std::string>{ "Cannot change to '../user2': it lies outside the root folder '" + user + "'." }));

	// Names resolved against the current folder stay inside too.
	capture.clear();
	EXPECT_EQ(da->make_dir("../escaped"), ERR_CANT_CREATE);
	EXPECT_EQ(da->make_dir("user://../escaped"), ERR_CANT_CREATE);
	EXPECT_FALSE(path_exists(root + "/escaped"));
	EXPECT_EQ(da->remove("../victim"), FAILED);
	EXPECT_EQ(da->remove("user://../victim"), FAILED);
	EXPECT_EQ(da->rename("../victim", "moved"), FAILED);
	EXPECT_FALSE(da->file_exists("../victim"));
	EXPECT_TRUE(path_exists(root + "/victim"));
	EXPECT_EQ(capture.errors.size(), 6u);

	// Inside the root, ".." is fine; an absolute system path is not a rooted path.
	EXPECT_EQ(da->make_dir("saves/../made"), OK);
	EXPECT_TRUE(path_exists(user + "/made"));
	EXPECT_TRUE(da->file_exists(at("victim")));
	EXPECT_TRUE(DirAccess::exists("user://saves"));
	EXPECT_FALSE(DirAccess::exists("user://../user2"));

	// A folder written outside the root that resolves inside it is accepted.
	ASSERT_EQ(symlink(user.c_str(), (root + "/alias").c_str()), 0);
	EXPECT_EQ(da->change_dir(at("alias/saves")), OK);
}

TEST_F(DirAccessUnixTest, ResourceRootConfinesChangeDir) {
	const std::string proj = root + "/proj";
	mkdir(proj.c_str(), 0755);
	mkdir((proj + "/scenes").c_str(), 0755);
	mkdir((root + "/proj2").c_str(), 0755);
	ProjectAt project(proj);

	Ref<DirAccessUnix> da = DirAccess::open("res://scenes");
	ASSERT_TRUE(da.is_valid());
	EXPECT_EQ(da->get_current_dir(), "res://scenes");
	EXPECT_EQ(da->change_dir(".."), OK);
	EXPECT_EQ(da->get_current_dir(), "res://");
	EXPECT_EQ(da->change_dir("missing"), ERR_INVALID_PARAMETER);
	EXPECT_EQ(da->get_current_dir(), "res://");

	// Leaving the root is refused with an error, never silently.
	ErrorCapture capture;
	EXPECT_EQ(da->change_dir(".."), ERR_INVALID_PARAMETER);
	EXPECT_EQ(da->change_dir("res://../proj2"), ERR_INVALID_PARAMETER);
	EXPECT_EQ(da->change_dir("res://scenes/../../proj2"), ERR_INVALID_PARAMETER);
	EXPECT_EQ(da->change_dir(at("proj2")), ERR_INVALID_PARAMETER);
	EXPECT_EQ(da->get_current_dir(), "res://");
	EXPECT_EQ(capture.errors.size(), 4u);

	Error err = OK;
	EXPECT_TRUE(DirAccess::open("res://../proj2", &err).is_null());
	EXPECT_EQ(err, ERR_INVALID_PARAMETER);
	EXPECT_TRUE(DirAccess::get_directories_at("res://").has("scenes"));
}

class DirAccessUnixCopyTest : public DirAccessUnixTest {
protected:
	void SetUp() override {
		DirAccessUnixTest::SetUp();
		for (int i = 0; i < FileAccess::ACCESS_NAMED_PIPE; i++) {
			FileAccess::create_func[i] = FileAccess::_create_builtin<FileAccessUnix>;
		}
	}
};

TEST_F(DirAccessUnixCopyTest, CopyMovesEveryByte) {
	Ref<DirAccessUnix> da = open_fs();
	// One byte more than a chunk, with a pattern that shows a misplaced chunk.
	std::string big(65537, '\0');
	for (size_t i = 0; i < big.size(); i++) {
		big[i] = (char)(i * 7 + i / 65536);
	}
	write_file(root + "/big", big);
	write_file(root + "/empty", "");

	EXPECT_EQ(da->copy(at("big"), at("big_copy")), OK);
	EXPECT_EQ(read_file(root + "/big_copy"), big);
	EXPECT_EQ(da->copy(at("empty"), at("empty_copy")), OK);
	EXPECT_TRUE(path_exists(root + "/empty_copy"));
	EXPECT_EQ(read_file(root + "/empty_copy"), "");

	// An existing destination is replaced, permissions as asked.
	EXPECT_EQ(da->copy(at("empty"), at("big_copy"), 0640), OK);
	EXPECT_EQ(read_file(root + "/big_copy"), "");
	struct stat st;
	ASSERT_EQ(stat((root + "/big_copy").c_str(), &st), 0);
	EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(DirAccessUnixCopyTest, CopyFailures) {
	Ref<DirAccessUnix> da = open_fs();
	write_file(root + "/src", "abc");
	mkdir((root + "/dir").c_str(), 0755);

	ErrorCapture capture;
	EXPECT_EQ(da->copy(at("src"), at("src")), ERR_INVALID_PARAMETER);
	EXPECT_NE(da->copy(at("missing"), at("dst")), OK);
	EXPECT_FALSE(path_exists(root + "/dst"));
	EXPECT_NE(da->copy(at("src"), at("dir")), OK);
	const std::vector<std::string> shown = capture.shown();
	ASSERT_GE(shown.size(), 3u);
	EXPECT_EQ(shown[0], "Source and destination path are equal.");
	EXPECT_EQ(shown[shown.size() - 2], "Failed to open '" + root + "/missing'.");
	EXPECT_EQ(shown.back(), "Failed to open '" + root + "/dir'.");
}

// The type of the file system mounted at the longest mount point that holds
// p_dir, from the kernel's mount table; ext2 and ext3 read as ext4 and devtmpfs
// as tmpfs, which share their magic numbers.
static std::string mounted_type(const std::string &p_dir) {
	char real[PATH_MAX];
	if (realpath(p_dir.c_str(), real) == nullptr) {
		return "";
	}
	const std::string dir = real;
	std::ifstream mounts("/proc/self/mounts");
	std::string device, point, type, rest;
	std::string best_point, best_type;
	while (mounts >> device >> point >> type && std::getline(mounts, rest)) {
		const bool holds = point == "/" || dir == point || dir.rfind(point + "/", 0) == 0;
		if (holds && point.size() >= best_point.size()) {
			best_point = point;
			best_type = type;
		}
	}
	if (best_type == "ext2" || best_type == "ext3") {
		return "ext4";
	}
	return best_type == "devtmpfs" ? "tmpfs" : best_type;
}

TEST_F(DirAccessUnixTest, FileSystemTypeAndCaseSensitivityFromStatfs) {
	struct Case {
		std::string dir;
		std::string type; // Empty: the kernel's mount table says.
	} cases[] = {
		{ "/proc", "proc" },
		{ "/sys", "sysfs" },
		{ root, "" },
		{ "/", "" },
		{ "/dev/shm", "" },
	};
	const std::vector<std::string> known = { "ext4", "tmpfs", "btrfs", "xfs", "overlay", "proc", "sysfs", "zfs", "f2fs" };
	for (const Case &c : cases) {
		if (access(c.dir.c_str(), X_OK) != 0) {
			continue;
		}
		const std::string expected = c.type.empty() ? mounted_type(c.dir) : c.type;
		if (std::find(known.begin(), known.end(), expected) == known.end()) {
			continue; // A file system this host mounts under a name the table leaves out.
		}
		Ref<DirAccessUnix> da = DirAccess::create(DirAccess::ACCESS_FILESYSTEM);
		ASSERT_EQ(da->change_dir(String::utf8(c.dir.c_str())), OK) << c.dir;
		EXPECT_EQ(to_std(da->get_filesystem_type()), expected) << c.dir;
		EXPECT_TRUE(da->is_case_sensitive("ABC")) << c.dir;
	}

	// Relative and absolute paths, existing or not, on this (case-sensitive) volume.
	Ref<DirAccessUnix> da = open_fs();
	write_file(root + "/f", "x");
	EXPECT_TRUE(da->is_case_sensitive("f"));
	EXPECT_TRUE(da->is_case_sensitive("missing/deeper"));
	EXPECT_TRUE(da->is_case_sensitive(String::utf8((root + "/f").c_str())));

	// A current folder that statfs cannot read answers "".
	ASSERT_EQ(mkdir((root + "/gone").c_str(), 0700), 0);
	Ref<DirAccessUnix> gone = open_fs("gone");
	ASSERT_EQ(rmdir((root + "/gone").c_str()), 0);
	EXPECT_EQ(to_std(gone->get_filesystem_type()), "");
}

TEST_F(DirAccessUnixCopyTest, RenameToAnotherVolumeCopies) {
	struct stat here, shm;
	if (stat(root.c_str(), &here) != 0 || stat("/dev/shm", &shm) != 0 || here.st_dev == shm.st_dev || access("/dev/shm", W_OK) != 0) {
		GTEST_SKIP() << "no writable second volume at /dev/shm";
	}
	char tmpl[] = "/dev/shm/orvex_dirs_XXXXXX";
	ASSERT_NE(mkdtemp(tmpl), nullptr);
	const std::string other = tmpl;

	Ref<DirAccessUnix> da = open_fs();
	write_file(root + "/f", "payload");
	EXPECT_EQ(da->rename("f", String::utf8((other + "/f").c_str())), OK);
	EXPECT_FALSE(path_exists(root + "/f"));
	EXPECT_EQ(read_file(other + "/f"), "payload");

	// A folder cannot be copied: it stays where it was.
	mkdir((root + "/d").c_str(), 0755);
	ErrorCapture capture;
	EXPECT_NE(da->rename("d", String::utf8((other + "/d").c_str())), OK);
	EXPECT_TRUE(path_exists(root + "/d"));

	const std::string cmd = "rm -rf '" + other + "'";
	(void)!system(cmd.c_str());
}
