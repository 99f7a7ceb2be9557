#include "platform/macos/dir_access_macos.h"

#include "platform/host/file_flags.h"
#include "platform/macos/os_macos.h"
#include "test_files.h"
#include "test_utils.h"
#include "tests/platform/platform_test_utils.h"

#include <sys/stat.h>

#include <fstream>
#include <map>

namespace {

class DirAccessMacOSTest : public PlatformTest {
protected:
	OS_MacOS_Headless *os = nullptr;
	TempDir dir;
	Ref<DirAccessMacOS> da;

	void SetUp() override {
		PlatformTest::SetUp();
		os = memnew(OS_MacOS_Headless("orvex", 0, nullptr));
		os->initialize_core();
		da = DirAccess::create(DirAccess::ACCESS_FILESYSTEM);
		ASSERT_TRUE(da.is_valid());
		ASSERT_EQ(da->change_dir(String::utf8(dir.path().c_str())), OK);
	}
	void TearDown() override {
		da.unref();
		os->finalize_core();
		memdelete(os);
		PlatformTest::TearDown();
	}

	// Name to hidden flag, for every entry of the folder.
	std::map<std::string, bool> list() {
		std::map<std::string, bool> entries;
		da->list_dir_begin();
		for (String name = da->get_next(); !name.is_empty(); name = da->get_next()) {
			entries[to_std(name)] = da->current_is_hidden();
		}
		da->list_dir_end();
		return entries;
	}
};

TEST_F(DirAccessMacOSTest, ListsComposedNamesAndTheFinderHiddenFiles) {
	std::ofstream(dir.file("cafe\xCC\x81.txt")) << "x"; // e + combining acute
	std::ofstream(dir.file(".secret")) << "x";
	std::ofstream(dir.file("flagged")) << "x";
	std::ofstream(dir.file("plain")) << "x";
	const bool flags_work = host::chflags(dir.file("flagged").c_str(), host::UF_HIDDEN) == 0;
	const std::map<std::string, bool> entries = list();
	EXPECT_EQ(entries.count("caf\xC3\xA9.txt"), 1u);
	EXPECT_EQ(entries.count("cafe\xCC\x81.txt"), 0u);
	EXPECT_TRUE(entries.at(".secret"));
	EXPECT_FALSE(entries.at("plain"));
	EXPECT_FALSE(entries.at("."));
	EXPECT_FALSE(entries.at(".."));
	if (flags_work) {
		EXPECT_TRUE(entries.at("flagged"));
	} else {
		EXPECT_FALSE(entries.at("flagged")) << "user extended attributes are refused here";
	}
}

TEST_F(DirAccessMacOSTest, DrivesAreTheVisibleMountedVolumes) {
	std::ofstream(dir.file("mounts")) << "/dev/sda1 / ext4 rw 0 0\n"
										 "proc /proc proc rw 0 0\n"
										 "tmpfs /run tmpfs rw 0 0\n"
										 "/dev/sdb1 /media/My\\040Disk vfat rw 0 0\n"
										 "sysfs /sys sysfs rw 0 0\n"
										 "/dev/sda1 / ext4 rw 0 0\n"
										 "broken\n";
	host::volumes::_set_mount_table(dir.file("mounts"));
	ASSERT_EQ(da->get_drive_count(), 2);
	EXPECT_EQ(to_std(da->get_drive(0)), "/");
	EXPECT_EQ(to_std(da->get_drive(1)), "/media/My Disk");
	ErrorCapture capture;
	EXPECT_EQ(to_std(da->get_drive(2)), "");
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_NE(capture.errors[0].error.find("Index p_drive = 2 is out of bounds (count = 2)."), std::string::npos) << capture.errors[0].error;
}

TEST_F(DirAccessMacOSTest, FileSystemQueries) {
	EXPECT_FALSE(da->get_filesystem_type().is_empty());
	// The configured answer of the volume holding a relative path.
	mkdir(dir.file("insensitive").c_str(), 0755);
	host::volumes::_set_case_sensitive(dir.file("insensitive"), false);
	EXPECT_FALSE(da->is_case_sensitive("insensitive/new file"));
	EXPECT_TRUE(da->is_case_sensitive("other"));
	EXPECT_TRUE(da->is_case_sensitive(String::utf8(dir.path().c_str())));

	for (const char *folder : { "Game.app", "Kit.framework", "Filter.plugin", "Data.bundle", "plain", ".app" }) {
		mkdir(dir.file(folder).c_str(), 0755);
	}
	std::ofstream(dir.file("file.app")) << "x";
	const struct {
		const char *path;
		bool bundle;
	} cases[] = {
		{ "Game.app", true }, { "Kit.framework", true }, { "Filter.plugin", true }, { "Data.bundle", true },
		{ "Game.app/", true }, { "plain", false }, { ".app", false }, { "file.app", false }, { "missing.app", false },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(da->is_bundle(c.path), c.bundle) << c.path;
	}
	EXPECT_TRUE(da->is_bundle(String::utf8(dir.file("Game.app").c_str())));

	// A folder statfs cannot read answers "".
	const std::string gone = dir.file("gone");
	mkdir(gone.c_str(), 0755);
	ASSERT_EQ(da->change_dir(String::utf8(gone.c_str())), OK);
	rmdir(gone.c_str());
	EXPECT_EQ(to_std(da->get_filesystem_type()), "");
}

} // namespace
