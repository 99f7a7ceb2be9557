#include "platform/host/power.h"
#include "platform/host/workspace.h"
#include "platform/macos/orvex_application.h"
#include "platform/macos/orvex_application_delegate.h"
#include "platform/macos/orvex_content_view.h"
#include "tests/support/display_server_macos_fixture.h"
#include "tests/support/recording_rendering_context_driver.h"
#include "test_utils.h"

#include <memory>

namespace {

using WindowID = DisplayServer::WindowID;

class DisplayServerMacOSServicesTest : public DisplayServerMacOSTest {
protected:
	RecordingRenderingContextDriver *context = nullptr;

	void SetUp() override {
		DisplayServerMacOSTest::SetUp();
		make_server();
	}

	void install_context() {
		context = DisplayServerMacOSTest::install_context<RecordingRenderingContextDriver>();
	}

	WindowID make_window() {
		return DisplayServerMacOSTestAccess::create_window(ds, DisplayServer::WINDOW_MODE_WINDOWED, Rect2i(100, 100, 320, 240));
	}
};

TEST_F(DisplayServerMacOSServicesTest, KeepingTheScreenOnHoldsExactlyOneAssertion) {
	const std::string reason = "Orvex Engine running with display/window/energy_saving/keep_screen_on = true";

	// Start with nothing held (the project's setting may have asked for it);
	// turning it off again does nothing.
	ds->screen_set_keep_on(false);
	ds->screen_set_keep_on(false);
	EXPECT_FALSE(ds->screen_is_kept_on());
	EXPECT_TRUE(host::power::_live_assertions().empty());
	const int created = host::power::_created_count();

	ProjectSettings::get_singleton()->set_setting("application/config/name", "");
	ds->screen_set_keep_on(true);
	ASSERT_EQ(host::power::_live_assertions().size(), 1u);
	const host::power::Assertion first = host::power::_live_assertions()[0];
	EXPECT_EQ(first.type, "PreventUserIdleDisplaySleep");
	EXPECT_EQ(first.name, "Orvex Engine");
	EXPECT_EQ(first.details, reason);
	EXPECT_EQ(first.human_readable_reason, reason);
	EXPECT_EQ(first.timeout, 0.0);
	EXPECT_EQ(DisplayServerMacOSTestAccess::keep_on_assertion(ds), first.id);
	EXPECT_TRUE(ds->screen_is_kept_on());

	// Again, under the project's name: the first is released before the second.
	ProjectSettings::get_singleton()->set_setting("application/config/name", "Space Game");
	ds->screen_set_keep_on(true);
	ASSERT_EQ(host::power::_live_assertions().size(), 1u);
	EXPECT_NE(host::power::_live_assertions()[0].id, first.id);
	EXPECT_EQ(host::power::_live_assertions()[0].name, "Space Game");
	EXPECT_EQ(host::power::_created_count(), created + 2);

	ds->screen_set_keep_on(false);
	EXPECT_TRUE(host::power::_live_assertions().empty());
	EXPECT_FALSE(ds->screen_is_kept_on());
	EXPECT_EQ(DisplayServerMacOSTestAccess::keep_on_assertion(ds), 0u);
}

TEST_F(DisplayServerMacOSServicesTest, VSyncGoesThroughTheRenderingContext) {
	const WindowID id = make_window();
	ASSERT_NE(id, DisplayServer::INVALID_WINDOW_ID);

	// Without a context: nothing to set, and the answer is "enabled".
	ds->window_set_vsync_mode(DisplayServer::VSYNC_DISABLED, id);
	EXPECT_EQ(ds->window_get_vsync_mode(id), DisplayServer::VSYNC_ENABLED);

	install_context();
	context->window_create(id, nullptr);
	ds->window_set_vsync_mode(DisplayServer::VSYNC_MAILBOX, id);
	EXPECT_EQ(context->surfaces[id].vsync_mode, DisplayServer::VSYNC_MAILBOX);
	EXPECT_EQ(ds->window_get_vsync_mode(id), DisplayServer::VSYNC_MAILBOX);

	// A window without a surface: handed on unchecked, answered as disabled.
	ds->window_set_vsync_mode(DisplayServer::VSYNC_ADAPTIVE, 42);
	EXPECT_EQ(context->vsync_sets, 2);
	EXPECT_EQ(ds->window_get_vsync_mode(42), DisplayServer::VSYNC_DISABLED);
}

TEST_F(DisplayServerMacOSServicesTest, SwitchingTheInputMethodOffCancelsTheComposition) {
	const WindowID id = make_window();
	ASSERT_NE(id, DisplayServer::INVALID_WINDOW_ID);
	std::shared_ptr<OrvexContentView> view = record(id).content_view;

	ds->window_set_ime_active(true, id);
	ds->window_set_ime_position(Point2i(30, 40), id);
	EXPECT_TRUE(record(id).ime_active);
	EXPECT_EQ(record(id).ime_position, Point2i(30, 40));

	// Switching on only changes the flag; switching off drops the marked text.
	view->set_marked_text("ka", host::TextRange{ 2, 0 }, host::TextRange());
	ds->window_set_ime_active(true, id);
	EXPECT_TRUE(view->has_marked_text());
	ds->window_set_ime_active(false, id);
	EXPECT_FALSE(record(id).ime_active);
	EXPECT_FALSE(view->has_marked_text());

	ErrorCapture capture;
	ds->window_set_ime_active(true, 42);
	ds->window_set_ime_position(Point2i(1, 1), 42);
	EXPECT_EQ(count_text(capture, "Condition \"!windows.has(p_window)\" is true."), 2);
	EXPECT_FALSE(DisplayServerMacOSTestAccess::windows(ds).has(42));

	DisplayServerMacOSTestAccess::ime_selection(ds) = Point2i(1, 3);
	DisplayServerMacOSTestAccess::ime_text(ds) = String::utf8("かな");
	EXPECT_EQ(ds->ime_get_selection(), Point2i(1, 3));
	EXPECT_EQ(ds->ime_get_text(), String::utf8("かな"));
}

TEST_F(DisplayServerMacOSServicesTest, AccessibilityPreferencesComeFromTheApplicationDelegate) {
	// No application delegate yet: the platform tells nothing is set.
	EXPECT_EQ(ds->accessibility_should_increase_contrast(), 0);
	EXPECT_EQ(ds->accessibility_screen_reader_active(), 0);

	struct Case {
		host::Workspace::Accessibility settings;
		int contrast, animation, transparency, reader;
	};
	const Case cases[] = {
		{ { true, false, true, false }, 1, 0, 1, 0 },
		{ { false, true, false, true }, 0, 1, 0, 1 },
	};
	for (const Case &t : cases) {
		host::Workspace::shared()._set_accessibility(t.settings);
		OrvexApplicationDelegate delegate(nullptr);
		host::Application *app = host::Application::shared() ? host::Application::shared() : OrvexApplication::shared_orvex();
		ASSERT_NE(app, nullptr);
		app->set_delegate(&delegate);
		EXPECT_EQ(ds->accessibility_should_increase_contrast(), t.contrast);
		EXPECT_EQ(ds->accessibility_should_reduce_animation(), t.animation);
		EXPECT_EQ(ds->accessibility_should_reduce_transparency(), t.transparency);
		EXPECT_EQ(ds->accessibility_screen_reader_active(), t.reader);
		app->set_delegate(nullptr);
	}
}

TEST_F(DisplayServerMacOSServicesTest, OnlyVisibleWindowsCanDraw) {
	for (KeyValue<WindowID, DisplayServerMacOS::WindowData> &E : DisplayServerMacOSTestAccess::windows(ds)) {
		E.value.visible = false;
	}
	const WindowID a = make_window();
	const WindowID b = make_window();
	ASSERT_NE(b, DisplayServer::INVALID_WINDOW_ID);
	record(a).visible = true;
	record(b).visible = false;
	EXPECT_TRUE(ds->window_can_draw(a));
	EXPECT_FALSE(ds->window_can_draw(b));
	EXPECT_TRUE(ds->can_any_window_draw());

	record(a).visible = false;
	EXPECT_FALSE(ds->can_any_window_draw());

	// An unknown window cannot draw, and asking makes no record for it.
	const int count = DisplayServerMacOSTestAccess::windows(ds).size();
	EXPECT_FALSE(ds->window_can_draw(42));
	EXPECT_EQ(DisplayServerMacOSTestAccess::windows(ds).size(), uint32_t(count));
}

} // namespace
