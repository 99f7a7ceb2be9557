#include "platform/macos/os_macos.h"

#include "core/io/dir_access.h"
#include "platform/host/testing/sys_log_recorder.h"
#include "platform/macos/dir_access_macos.h"
#include "servers/audio/audio_server.h"
#include "tests/platform/platform_test_utils.h"
#include "test_files.h"
#include "test_utils.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

namespace {

class OSMacOSTest : public PlatformTest {
protected:
	OS_MacOS_Headless *os = nullptr;

	void SetUp() override {
		PlatformTest::SetUp();
		os = memnew(OS_MacOS_Headless("orvex", 0, nullptr));
	}
	void TearDown() override {
		memdelete(os);
		PlatformTest::TearDown();
	}
};

TEST_F(OSMacOSTest, FoldersFollowHome) {
	{
		PlatformScopedEnv home("HOME", "/Users/ann");
		EXPECT_EQ(to_std(os->get_config_path()), "/Users/ann/Library/Application Support");
		EXPECT_EQ(to_std(os->get_data_path()), "/Users/ann/Library/Application Support");
		EXPECT_EQ(to_std(os->get_cache_path()), "/Users/ann/Library/Caches");
		EXPECT_EQ(to_std(os->get_system_dir(OS::SYSTEM_DIR_DESKTOP)), "/Users/ann/Desktop");
		EXPECT_EQ(to_std(os->get_system_dir(OS::SYSTEM_DIR_DOCUMENTS)), "/Users/ann/Documents");
		EXPECT_EQ(to_std(os->get_system_dir(OS::SYSTEM_DIR_DOWNLOADS)), "/Users/ann/Downloads");
		EXPECT_EQ(to_std(os->get_system_dir(OS::SYSTEM_DIR_MOVIES)), "/Users/ann/Movies");
		EXPECT_EQ(to_std(os->get_system_dir(OS::SYSTEM_DIR_MUSIC)), "/Users/ann/Music");
		EXPECT_EQ(to_std(os->get_system_dir(OS::SYSTEM_DIR_PICTURES)), "/Users/ann/Pictures");
		EXPECT_EQ(to_std(os->get_system_dir(OS::SYSTEM_DIR_DCIM)), "");
		EXPECT_EQ(to_std(os->get_system_dir(OS::SYSTEM_DIR_RINGTONES)), "");
	}
	{
		PlatformScopedEnv home("HOME", nullptr);
		EXPECT_EQ(to_std(os->get_config_path()), ".");
		EXPECT_EQ(to_std(os->get_cache_path()), ".");
	}
	EXPECT_EQ(to_std(os->get_engine_dir_name()), "Orvex");
}

TEST_F(OSMacOSTest, BundleDataComesFromTheMainBundle) {
	// Unbundled: the executable's folder, no icon keys.
	char exe[4096];
	const ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
	ASSERT_GT(n, 0);
	exe[n] = 0;
	EXPECT_EQ(to_std(os->get_bundle_resources_dir()), std::string(exe).substr(0, std::string(exe).rfind('/')));
	EXPECT_EQ(to_std(os->get_bundle_icon_file()), "");
	host::Bundle bundle;
	bundle.resource_path = "/Applications/Game.app/Contents/Resources";
	bundle.info["CFBundleIconFile"] = "icon.icns";
	bundle.info["CFBundleIconName"] = "AppIcon";
	host::Bundle::_set_main(bundle);
	EXPECT_EQ(to_std(os->get_bundle_resources_dir()), "/Applications/Game.app/Contents/Resources");
	EXPECT_EQ(to_std(os->get_bundle_icon_file()), "icon.icns");
	EXPECT_EQ(to_std(os->get_bundle_icon_name()), "AppIcon");
}

TEST_F(OSMacOSTest, SystemNamesAndVersions) {
	EXPECT_EQ(to_std(os->get_name()), "macOS");
	EXPECT_EQ(to_std(os->get_distribution_name()), "macOS");
	struct Case {
		int major, minor, patch;
		const char *alias;
	};
	const Case cases[] = {
		{ 10, 13, 6, "High Sierra (10.13.6)" },
		{ 10, 15, 0, "Catalina (10.15.0)" },
		{ 10, 16, 0, "Big Sur (10.16.0)" },
		{ 10, 12, 0, "Unknown (10.12.0)" },
		{ 11, 7, 1, "Big Sur (11.7.1)" },
		{ 14, 2, 0, "Sonoma (14.2.0)" },
		{ 15, 0, 0, "Sequoia (15.0.0)" },
		{ 16, 0, 0, "Unknown (16.0.0)" },
		{ 25, 0, 0, "Unknown (25.0.0)" },
		{ 26, 0, 0, "Tahoe (26.0.0)" },
	};
	for (const Case &c : cases) {
		const host::OperatingSystemVersion v{ c.major, c.minor, c.patch };
		host::ProcessInfo::_set_os_version(&v);
		EXPECT_EQ(to_std(os->get_version_alias()), c.alias);
	}
	EXPECT_TRUE(os->has_feature("system_fonts"));
	EXPECT_TRUE(os->has_feature("pc"));
	EXPECT_FALSE(os->has_feature("mobile"));
	EXPECT_EQ(os->get_preferred_texture_format(), 0);
}

TEST_F(OSMacOSTest, MachineQueriesFallBackAsTheSystemAnswers) {
	const std::string model = "MacBookPro18,3";
	host::system_info::_set_sysctl("hw.model", &model);
	EXPECT_EQ(to_std(os->get_model_name()), "MacBookPro18,3");
	const std::string empty;
	host::system_info::_set_sysctl("hw.model", &empty);
	EXPECT_EQ(to_std(os->get_model_name()), "GenericDevice");

	ErrorCapture capture;
	host::system_info::_set_sysctl("machdep.cpu.brand_string", nullptr);
	EXPECT_EQ(to_std(os->get_processor_name()), "");
	EXPECT_EQ(count_text(capture, "Couldn't get the CPU model name. Returning an empty string."), 1);

	// The serial number is read once and kept.
	host::system_info::_set_serial_number("C02XYZ");
	EXPECT_EQ(to_std(os->get_unique_id()), "C02XYZ");
	host::system_info::_set_serial_number("OTHER");
	EXPECT_EQ(to_std(os->get_unique_id()), "C02XYZ");
}

TEST_F(OSMacOSTest, LocaleJoinsTheLanguageTagWithUnderscores) {
	const std::vector<std::string> languages = { "zh-Hant-TW", "en-US" };
	host::system_info::_set_languages(&languages);
	EXPECT_EQ(to_std(os->get_locale()), "zh_Hant_TW");
	host::system_info::_set_languages(nullptr);
	PlatformScopedEnv language("LANGUAGE", nullptr);
	PlatformScopedEnv all("LC_ALL", nullptr);
	PlatformScopedEnv messages("LC_MESSAGES", nullptr);
	PlatformScopedEnv lang("LANG", "de_DE.UTF-8");
	EXPECT_EQ(to_std(os->get_locale()), "de_DE");
}

TEST_F(OSMacOSTest, ScreenRecordingIsTheOnlyNamedPermission) {
	EXPECT_FALSE(os->request_permission("macos.permission.RECORD_SCREEN"));
	EXPECT_EQ(host::system_info::_get_screen_capture_requests(), 1);
	EXPECT_FALSE(os->request_permission("macos.permission.CAMERA"));
	EXPECT_EQ(host::system_info::_get_screen_capture_requests(), 1);
	EXPECT_TRUE(os->get_granted_permissions().is_empty());
	host::system_info::_set_screen_capture_allowed(true);
	EXPECT_TRUE(os->request_permission("macos.permission.RECORD_SCREEN"));
	EXPECT_EQ(host::system_info::_get_screen_capture_requests(), 1);
	ASSERT_EQ(os->get_granted_permissions().size(), 1);
	EXPECT_EQ(to_std(os->get_granted_permissions()[0]), "macos.permission.RECORD_SCREEN");
}

TEST_F(PlatformTest, SandboxedRunsKeepOnlyBookmarksThatStillResolve) {
	PlatformScopedEnv sandbox("APP_SANDBOX_CONTAINER_ID", "com.example.game");
	host::system_info::defaults_set_data_array("sec_bookmarks", {
			host::system_info::bookmark_create("/Users/ann/Projects"),
			host::system_info::bookmark_create("/Users/ann/Stale"),
			std::vector<uint8_t>{ 1, 2, 3 },
			host::system_info::bookmark_create("/Volumes/Gone"),
	});
	host::system_info::_set_bookmark_stale("/Users/ann/Stale", true);
	host::system_info::_set_access_refused("/Volumes/Gone", true);
	{
		OS_MacOS_Headless os("orvex", 0, nullptr);
		EXPECT_TRUE(os.is_sandboxed());
		std::vector<std::vector<uint8_t>> kept;
		ASSERT_TRUE(host::system_info::defaults_get_data_array("sec_bookmarks", kept));
		EXPECT_EQ(kept, (std::vector<std::vector<uint8_t>>{ host::system_info::bookmark_create("/Users/ann/Projects") }));
		EXPECT_EQ(host::system_info::_get_accessing(), (std::vector<std::string>{ "/Users/ann/Projects" }));
		ASSERT_EQ(os.get_granted_permissions().size(), 1);
		EXPECT_EQ(to_std(os.get_granted_permissions()[0]), "/Users/ann/Projects");
		os.finalize();
		EXPECT_TRUE(host::system_info::_get_accessing().empty());
		os.revoke_granted_permissions();
		EXPECT_FALSE(host::system_info::defaults_has("sec_bookmarks"));
	}
	{
		// Outside the sandbox revoking does nothing.
		PlatformScopedEnv no_sandbox("APP_SANDBOX_CONTAINER_ID", nullptr);
		host::system_info::defaults_set_data_array("sec_bookmarks", { host::system_info::bookmark_create("/x") });
		OS_MacOS_Headless os("orvex", 0, nullptr);
		os.revoke_granted_permissions();
		EXPECT_TRUE(host::system_info::defaults_has("sec_bookmarks"));
	}
}

TEST_F(OSMacOSTest, MoveToTrashUsesTheUsersTrash) {
	TempDir home;
	PlatformScopedEnv home_env("HOME", home.path().c_str());
	PlatformScopedEnv xdg("XDG_DATA_HOME", nullptr);
	const std::string file = home.path() + "/level 1.tscn";
	std::ofstream(file) << "data";
	EXPECT_EQ(os->move_to_trash(String::utf8(file.c_str())), OK);
	EXPECT_NE(access(file.c_str(), F_OK), 0);
	const std::string trash = home.path() + "/.local/share/Trash";
	EXPECT_EQ(access((trash + "/files/level 1.tscn").c_str(), F_OK), 0);
	std::ifstream info(trash + "/info/level 1.tscn.trashinfo");
	std::string text((std::istreambuf_iterator<char>(info)), std::istreambuf_iterator<char>());
	EXPECT_NE(text.find("Path=" + home.path() + "/level%201.tscn"), std::string::npos) << text;

	// A second file of the same name gets a new name; a missing one fails.
	std::ofstream(file) << "again";
	EXPECT_EQ(os->move_to_trash(String::utf8(file.c_str())), OK);
	EXPECT_EQ(access((trash + "/files/level 1.tscn.2").c_str(), F_OK), 0);
	ErrorCapture capture;
	EXPECT_EQ(os->move_to_trash(String::utf8(file.c_str())), FAILED);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.shown()[0].rfind("trashItemAtURL error: ", 0), 0u) << capture.shown()[0];
}

TEST_F(OSMacOSTest, AlertPrintsAndAnswersAtOnce) {
	testing::internal::CaptureStderr();
	os->alert("Something failed.", "Error");
	const std::string printed = testing::internal::GetCapturedStderr();
	const std::vector<host::Alert> shown = host::Alert::_get_shown();
	ASSERT_EQ(shown.size(), 1u);
	EXPECT_EQ(shown[0].message_text, "Error");
	EXPECT_EQ(shown[0].accessory_label, "Something failed.");
	EXPECT_EQ(shown[0].buttons, (std::vector<std::string>{ "OK" }));
	EXPECT_EQ(shown[0].style, host::Alert::STYLE_WARNING);
	EXPECT_NE(printed.find("Error"), std::string::npos);
	EXPECT_NE(printed.find("Something failed."), std::string::npos);
}

TEST_F(OSMacOSTest, ShellOpenAndShowInFileManager) {
	const struct {
		const char *uri;
		const char *opened;
	} cases[] = {
		{ "/Users/ann/My Game/readme.txt", "file:///Users/ann/My%20Game/readme.txt" },
		{ "file:///tmp/a b", "file:///tmp/a%20b" },
		{ "https://example.com/a b?q=1#x", "https://example.com/a b?q=1#x" },
		{ "mailto:someone@example.com", "mailto:someone@example.com" },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(os->shell_open(c.uri), OK);
		EXPECT_EQ(host::Workspace::shared()._get_opened_urls().back(), c.opened);
	}
	TempDir dir;
	EXPECT_EQ(os->shell_show_in_file_manager(String::utf8(dir.path().c_str()), false), OK);
	ASSERT_EQ(host::Workspace::shared()._get_selections().size(), 1u);
	EXPECT_EQ(host::Workspace::shared()._get_selections()[0], (std::vector<std::string>{ "file://" + dir.path() }));
	const size_t opened = host::Workspace::shared()._get_opened_urls().size();
	EXPECT_EQ(os->shell_show_in_file_manager(String::utf8(dir.path().c_str()), true), OK);
	EXPECT_EQ(host::Workspace::shared()._get_opened_urls().size(), opened + 1);
	// A file is always selected, never opened.
	EXPECT_EQ(os->shell_show_in_file_manager(String::utf8((dir.path() + "/none.txt").c_str()), true), OK);
	EXPECT_EQ(host::Workspace::shared()._get_selections().size(), 2u);
}

TEST_F(OSMacOSTest, LifecycleMembers) {
	EXPECT_FALSE(os->is_disable_crash_handler());
	os->disable_crash_handler();
	EXPECT_TRUE(os->is_disable_crash_handler());

	List<String> args;
	os->set_cmdline_platform_args(args);
	EXPECT_TRUE(os->get_cmdline_platform_args().is_empty());
	args.push_back("/tmp/a.pck");
	os->set_cmdline_platform_args(args);
	ASSERT_EQ(os->get_cmdline_platform_args().size(), 1);
	os->set_cmdline_platform_args(List<String>());
	EXPECT_TRUE(os->get_cmdline_platform_args().is_empty());

	os->delete_main_loop();
	EXPECT_EQ(os->get_main_loop(), nullptr);
	os->set_main_loop(memnew(RecordingMainLoop));
	EXPECT_NE(os->get_main_loop(), nullptr);
	os->finalize();
	EXPECT_EQ(os->get_main_loop(), nullptr);

	// SDL's game-controller subsystem starts without devices or a display.
	ErrorCapture capture;
	os->initialize_joypads();
	EXPECT_EQ(count_text(capture, "Couldn't initialize SDL joypad input driver."), 0);
	os->finalize();
}

TEST_F(OSMacOSTest, TheAudioDriverIsOfferedWhileTheObjectLives) {
	const int count = AudioDriverManager::get_driver_count();
	ASSERT_GE(count, 2);
	EXPECT_STREQ(AudioDriverManager::get_driver(count - 2)->get_name(), "CoreAudio");
	// The dummy driver stays last.
	EXPECT_STREQ(AudioDriverManager::get_driver(count - 1)->get_name(), "Dummy");

	// The driver is a member of the OS object: it leaves the manager with it.
	memdelete(os);
	os = nullptr;
	ASSERT_EQ(AudioDriverManager::get_driver_count(), count - 1);
	for (int i = 0; i < count - 1; i++) {
		EXPECT_STRNE(AudioDriverManager::get_driver(i)->get_name(), "CoreAudio") << i;
	}
	os = memnew(OS_MacOS_Headless("orvex", 0, nullptr));
}

TEST_F(OSMacOSTest, CoreUsesTheMacOSDirectoryAccessForEveryAccessType) {
	os->initialize();
	for (DirAccess::AccessType type : { DirAccess::ACCESS_RESOURCES, DirAccess::ACCESS_USERDATA, DirAccess::ACCESS_FILESYSTEM }) {
		Ref<DirAccess> da = DirAccess::create(type);
		EXPECT_NE(dynamic_cast<DirAccessMacOS *>(da.ptr()), nullptr) << (int)type;
	}
	os->finalize_core();
}

} // namespace

namespace {

TEST_F(PlatformTest, LogLinesGoToTheSystemLogUnderTheBundleIdentifier) {
	host::Bundle bundle;
	bundle.identifier = "com.example.game";
	host::Bundle::_set_main(bundle);
	host::testing::SysLogRecorder recorder;
	OS_MacOS_Headless os("orvex", 0, nullptr);
	testing::internal::CaptureStdout();
	os.print("hello from the game\n");
	const std::string terminal = testing::internal::GetCapturedStdout();
	EXPECT_EQ(terminal, "hello from the game\n");
	bool found = false;
	for (const host::testing::SysLogRecorder::Entry &entry : recorder.get_entries()) {
		found = found || (entry.subsystem == "com.example.game" && entry.text.find("hello from the game") != std::string::npos);
	}
	EXPECT_TRUE(found);
}

} // namespace
