#include "platform/macos/orvex_application_delegate.h"

#include "platform/macos/orvex_application.h"
#include "platform/macos/os_macos.h"
#include "tests/platform/platform_test_utils.h"
#include "test_utils.h"

#include <chrono>
#include <thread>

namespace {

class OrvexDelegateTest : public PlatformTest {
protected:
	host::testing::ExitHook exit_hook;
	host::testing::ManualClock clock;
};

TEST_F(OrvexDelegateTest, TerminationIsRefusedUntilTheEngineAsks) {
	OS_MacOS_NSApp os("orvex", 0, nullptr);
	OrvexApplicationDelegate *delegate = os.get_delegate();
	ASSERT_NE(delegate, nullptr);
	EXPECT_EQ(host::Application::shared()->get_delegate(), delegate);

	// The Quit item while the game runs: refused, the process goes on.
	host::Application::shared()->terminate();
	EXPECT_EQ(exit_hook.get_status(), -1);
	EXPECT_EQ(delegate->application_should_terminate(), host::ApplicationDelegate::TERMINATE_CANCEL);

	// The engine asks: the termination goes ahead and the process exits with its code.
	os.set_exit_code(3);
	EXPECT_THROW(os.terminate(), host::ProcessExit);
	EXPECT_TRUE(os.is_terminating());
	EXPECT_EQ(exit_hook.get_status(), 3);
	// Setup never ran: clean-up does not call Main's.
	EXPECT_EQ(main_double::record().cleanup, 0);
}

TEST_F(OrvexDelegateTest, OpenedFilesBecomePlatformArgumentsBeforeTheGameStarts) {
	struct Case {
		int argc;
		std::vector<std::string> urls;
		std::vector<std::string> files;
		std::vector<std::string> expected;
	};
	char *extra[] = { const_cast<char *>("--verbose") };
	const Case cases[] = {
		{ 0, { "file:///tmp/a%20b.tscn", "https://example.com/x?y=1" }, {}, { "/tmp/a b.tscn", "--uri=\"https://example.com/x?y=1\"" } },
		{ 0, {}, { "/tmp/one.pck", "/tmp/t w o.pck" }, { "/tmp/one.pck", "/tmp/t w o.pck" } },
		// Started with arguments: the list is dropped.
		{ 1, { "file:///tmp/a" }, {}, {} },
	};
	for (const Case &c : cases) {
		OS_MacOS_NSApp os("orvex", c.argc, c.argc ? extra : nullptr);
		if (!c.urls.empty()) {
			os.get_delegate()->application_open_urls(c.urls);
		} else {
			os.get_delegate()->application_open_files(c.files);
		}
		std::vector<std::string> got;
		for (const String &a : os.get_cmdline_platform_args()) {
			got.push_back(to_std(a));
		}
		EXPECT_EQ(got, c.expected);
	}
}

TEST_F(OrvexDelegateTest, OpenedUrlsStartANewInstanceWithAnArgumentVector) {
	// The program runs as a bundle; its launch is answered by the test.
	host::Bundle main_bundle;
	main_bundle.bundle_path = "/Applications/Game.app";
	main_bundle.info["CFBundleName"] = "Game";
	host::Bundle::_set_main(main_bundle);
	host::Bundle::_register("/Applications/Game.app", main_bundle);
	std::mutex mutex;
	std::vector<std::string> launched_args;
	std::string launched_app;
	bool new_instance = false;
	host::Workspace::shared()._set_launcher([&](const std::string &p_app, const std::vector<std::string> &p_urls, const host::OpenConfiguration &p_config, const host::Workspace::Completion &p_done) {
		{
			std::lock_guard<std::mutex> lock(mutex);
			launched_app = p_app;
			launched_args = p_config.arguments;
			new_instance = p_config.creates_new_application_instance;
		}
		p_done(4242, "");
	});

	OS_MacOS_NSApp os("orvex", 0, nullptr);
	os.set_main_loop(memnew(RecordingMainLoop));
	// Shell syntax and option-like text stay single, literal arguments.
	os.get_delegate()->application_open_urls({ "file:///tmp/x%3B%20rm%20-rf%20~", "game://open?a=$(id)&b=`id`" });
	std::lock_guard<std::mutex> lock(mutex);
	EXPECT_EQ(launched_app, "/Applications/Game.app");
	EXPECT_TRUE(new_instance);
	EXPECT_EQ(launched_args, (std::vector<std::string>{ "/tmp/x; rm -rf ~", "--uri=\"game://open?a=$(id)&b=`id`\"" }));
	EXPECT_TRUE(os.get_cmdline_platform_args().is_empty());
	os.delete_main_loop();
}

TEST_F(OrvexDelegateTest, ActivationAndAboutReachTheMainLoop) {
	OS_MacOS_NSApp os("orvex", 0, nullptr);
	RecordingMainLoop *main_loop = memnew(RecordingMainLoop);
	main_loop->notifications.clear(); // The object's own creation notice.
	os.set_main_loop(main_loop);
	host::Application *app = host::Application::shared();
	app->set_active(true);
	app->set_active(false);
	os.get_delegate()->show_about();
	EXPECT_EQ(main_loop->notifications, (std::vector<int>{ MainLoop::NOTIFICATION_APPLICATION_FOCUS_IN, MainLoop::NOTIFICATION_APPLICATION_FOCUS_OUT, MainLoop::NOTIFICATION_WM_ABOUT }));
	os.delete_main_loop();
	// Without a main loop nothing is sent and nothing fails.
	app->set_active(true);
	os.get_delegate()->show_about();
}

TEST_F(OrvexDelegateTest, AccessibilitySettingsFollowTheWorkspaceUntilTheDelegateGoes) {
	host::Workspace::shared()._set_accessibility({ true, false, true, false });
	const void *token = nullptr;
	{
		OS_MacOS_NSApp os("orvex", 0, nullptr);
		OrvexApplicationDelegate *delegate = os.get_delegate();
		token = delegate;
		EXPECT_TRUE(delegate->get_high_contrast());
		EXPECT_FALSE(delegate->get_reduce_motion());
		EXPECT_TRUE(delegate->get_reduce_transparency());
		EXPECT_FALSE(delegate->get_voice_over());
		host::Workspace::shared()._set_accessibility({ false, true, false, true });
		EXPECT_FALSE(delegate->get_high_contrast());
		EXPECT_TRUE(delegate->get_reduce_motion());
		EXPECT_FALSE(delegate->get_reduce_transparency());
		EXPECT_TRUE(delegate->get_voice_over());
		EXPECT_EQ(host::Notifier::distributed().count_observers(delegate), 2);
	}
	// The registrations left with the delegate; a later change reaches nobody.
	EXPECT_EQ(host::Notifier::distributed().count_observers(token), 0);
	EXPECT_EQ(host::Notifier::workspace().count_observers(token), 0);
	EXPECT_EQ(host::Workspace::shared().count_voice_over_observers(token), 0);
	host::Workspace::shared()._set_accessibility({ true, true, true, true });
	host::Notifier::distributed().post("AppleInterfaceThemeChangedNotification");
}

TEST(OrvexApplication, MediaKeysDecodeFromSystemDefinedEvents) {
	struct Case {
		int type;
		Key key;
	};
	const Case keys[] = {
		{ 0, Key::VOLUMEUP }, { 1, Key::VOLUMEDOWN }, { 4, Key::CAPSLOCK }, { 5, Key::HELP }, { 6, Key::STANDBY },
		{ 7, Key::VOLUMEMUTE }, { 16, Key::MEDIAPLAY }, { 17, Key::MEDIANEXT }, { 18, Key::MEDIAPREVIOUS },
		{ 2, Key::NONE }, { 3, Key::NONE }, { 19, Key::NONE }, { 21, Key::NONE },
	};
	for (const Case &c : keys) {
		EXPECT_EQ(OrvexApplication::media_key_for_type(c.type), c.key) << c.type;
	}
	struct EventCase {
		host::Event event;
		bool decoded;
		int type;
		bool pressed;
		bool repeat;
	};
	const EventCase events[] = {
		// Sound down pressed, released, and held (repeat bit).
		{ { 14, 8, (1 << 16) | 0x0A00 }, true, 1, true, false },
		{ { 14, 8, (1 << 16) | 0x0B00 }, true, 1, false, false },
		{ { 14, 8, (1 << 16) | 0x0A01 }, true, 1, true, true },
		{ { 14, 8, (int64_t)0xFFFF0A00 }, true, 0xFFFF, true, false },
		{ { 14, 7, (1 << 16) | 0x0A00 }, false, 0, false, false },
		{ { 10, 8, (1 << 16) | 0x0A00 }, false, 0, false, false },
	};
	for (const EventCase &c : events) {
		int type = 0;
		bool pressed = false;
		bool repeat = false;
		EXPECT_EQ(OrvexApplication::decode_media_key(c.event, type, pressed, repeat), c.decoded);
		if (c.decoded) {
			EXPECT_EQ(type, c.type);
			EXPECT_EQ(pressed, c.pressed);
			EXPECT_EQ(repeat, c.repeat);
		}
	}
}

TEST_F(OrvexDelegateTest, UnbundledActivationRunsItsThreeDelayedSteps) {
	host::Workspace::shared()._add_running({ 77, "com.apple.dock", false });
	OS_MacOS_NSApp os("orvex", 0, nullptr);
	OrvexApplication *app = OrvexApplication::shared_orvex();
	app->activate_application();
	EXPECT_EQ(app->get_activation_requests(), 1);
	EXPECT_TRUE(host::Workspace::shared()._get_activated().empty());
	host::RunLoop *loop = host::RunLoop::get_main();
	for (int i = 0; i < 3; i++) {
		clock.advance(0.02);
		loop->run_in_mode(host::RunLoop::MODE_DEFAULT, 0, false);
	}
	EXPECT_EQ(host::Workspace::shared()._get_activated(), (std::vector<int>{ 77, (int)getpid() }));
}

} // namespace
