#include "tests/platform/macos/display_server_macos_manage_fixture.h"

#include "platform/host/system_info.h"
#include "platform/macos/orvex_button_view.h"

#include <cfloat>
#include <functional>

namespace {

// One 1440x900 screen at scale 2 (visible frame 1440x875) and a titled,
// resizable window on it.
class DisplayServerMacOSModesTest : public DisplayServerMacOSManageTest {
protected:
	DisplayServer::WindowID window_id = 0;
	const host::Rect modes_visible{ 0, 0, 1440, 875 };
	const host::Rect modes_frame{ 100, 100, 400, 328 };

	void SetUp() override {
		DisplayServerMacOSManageTest::SetUp();
		manage_start(2.0f);
		window_id = manage_add_window(host::Rect(100, 100, 400, 300));
	}

	DisplayServerMacOS::WindowData &modes_wd() { return record(window_id); }
	host::Window *modes_window() { return manage_window(window_id); }
	DisplayServer::WindowMode modes_mode() { return ds->window_get_mode(window_id); }
};

TEST_F(DisplayServerMacOSModesTest, MaximizingZoomsAndTheModeFollowsTheFrame) {
	EXPECT_EQ(modes_mode(), DisplayServer::WINDOW_MODE_WINDOWED);
	ds->window_set_mode(DisplayServer::WINDOW_MODE_MAXIMIZED, window_id);
	EXPECT_EQ(modes_window()->frame(), modes_visible);
	EXPECT_EQ(modes_mode(), DisplayServer::WINDOW_MODE_MAXIMIZED);
	EXPECT_EQ(modes_wd().restore_frame, modes_frame);

	// The same mode again changes nothing, not even the frame to restore.
	ds->window_set_mode(DisplayServer::WINDOW_MODE_MAXIMIZED, window_id);
	EXPECT_EQ(modes_wd().restore_frame, modes_frame);
	EXPECT_EQ(modes_window()->frame(), modes_visible);

	ds->window_set_mode(DisplayServer::WINDOW_MODE_WINDOWED, window_id);
	EXPECT_EQ(modes_window()->frame(), modes_frame);
	EXPECT_EQ(modes_mode(), DisplayServer::WINDOW_MODE_WINDOWED);

	// A frame made equal to the visible frame by hand counts as maximized.
	modes_window()->set_frame(modes_visible, true);
	EXPECT_EQ(modes_mode(), DisplayServer::WINDOW_MODE_MAXIMIZED);
}

TEST_F(DisplayServerMacOSModesTest, ABorderlessWindowIsMaximizedByItsFrameAndGetsItBack) {
	ds->window_set_flag(DisplayServer::WINDOW_FLAG_BORDERLESS, true, window_id);
	const host::Rect before = modes_window()->frame();
	ds->window_set_mode(DisplayServer::WINDOW_MODE_MAXIMIZED, window_id);
	EXPECT_EQ(modes_window()->frame(), modes_visible);
	EXPECT_FALSE(modes_window()->is_zoomed());
	ds->window_set_mode(DisplayServer::WINDOW_MODE_WINDOWED, window_id);
	EXPECT_EQ(modes_window()->frame(), before);

	// Without a frame to restore it stays where it is.
	modes_window()->set_frame(modes_visible, true);
	modes_wd().restore_frame = host::Rect(0, 0, 0, 300);
	ds->window_set_mode(DisplayServer::WINDOW_MODE_WINDOWED, window_id);
	EXPECT_EQ(modes_window()->frame(), modes_visible);
}

TEST_F(DisplayServerMacOSModesTest, MinimizingAndBack) {
	ds->window_set_mode(DisplayServer::WINDOW_MODE_MINIMIZED, window_id);
	EXPECT_TRUE(modes_window()->is_miniaturized());
	EXPECT_EQ(modes_mode(), DisplayServer::WINDOW_MODE_MINIMIZED);
	ds->window_set_mode(DisplayServer::WINDOW_MODE_MAXIMIZED, window_id);
	EXPECT_FALSE(modes_window()->is_miniaturized());
	EXPECT_EQ(modes_mode(), DisplayServer::WINDOW_MODE_MAXIMIZED);
	ds->window_set_mode(DisplayServer::WINDOW_MODE_MINIMIZED, window_id);
	ds->window_set_mode(DisplayServer::WINDOW_MODE_WINDOWED, window_id);
	EXPECT_FALSE(modes_window()->is_miniaturized());
	EXPECT_TRUE(modes_window()->is_visible());
}

TEST_F(DisplayServerMacOSModesTest, AnUnknownModeIsRefusedAndKeepsTheMode) {
	ds->window_set_mode(DisplayServer::WINDOW_MODE_FULLSCREEN, window_id);
	ErrorCapture capture;
	ds->window_set_mode(DisplayServer::WindowMode(9), window_id);
	EXPECT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(modes_mode(), DisplayServer::WINDOW_MODE_FULLSCREEN);
}

TEST_F(DisplayServerMacOSModesTest, FullScreenLiftsTheLimitsAndCompletesOnTheNextPass) {
	ds->window_set_min_size(Size2i(200, 100), window_id);
	ds->window_set_max_size(Size2i(1000, 800), window_id);
	ds->window_set_flag(DisplayServer::WINDOW_FLAG_RESIZE_DISABLED, true, window_id);
	ASSERT_EQ(modes_window()->get_style_mask() & 8, 0u);

	ds->window_set_mode(DisplayServer::WINDOW_MODE_FULLSCREEN, window_id);
	EXPECT_EQ(modes_mode(), DisplayServer::WINDOW_MODE_FULLSCREEN);
	EXPECT_NE(modes_window()->get_style_mask() & 8, 0u);
	EXPECT_EQ(modes_window()->get_content_min_size(), (host::Size{ 0, 0 }));
	EXPECT_EQ(modes_window()->get_content_max_size(), (host::Size{ FLT_MAX, FLT_MAX }));
	EXPECT_FALSE(modes_window()->is_full_screen());
	manage_pump();
	EXPECT_TRUE(modes_window()->is_full_screen());
	EXPECT_EQ(modes_window()->frame(), host::Rect(0, 0, 1440, 900));

	// Leaving restores the limits that are set, and resizing stays off.
	modes_window()->set_level(3);
	ds->window_set_mode(DisplayServer::WINDOW_MODE_WINDOWED, window_id);
	EXPECT_FALSE(modes_wd().fullscreen);
	EXPECT_EQ(modes_window()->get_level(), 0);
	EXPECT_EQ(modes_window()->get_style_mask() & 8, 0u);
	EXPECT_EQ(modes_window()->get_content_min_size(), (host::Size{ 100, 50 }));
	EXPECT_EQ(modes_window()->get_content_max_size(), (host::Size{ 500, 400 }));
	manage_pump();
	EXPECT_FALSE(modes_window()->is_full_screen());
	EXPECT_EQ(modes_window()->frame(), modes_frame);
}

TEST_F(DisplayServerMacOSModesTest, LeavingFullScreenRestoresOnlyTheLimitsThatAreSet) {
	ds->window_set_mode(DisplayServer::WINDOW_MODE_FULLSCREEN, window_id);
	manage_pump();
	ds->window_set_mode(DisplayServer::WINDOW_MODE_WINDOWED, window_id);
	EXPECT_EQ(modes_window()->get_content_min_size(), (host::Size{ 0, 0 }));
	EXPECT_EQ(modes_window()->get_content_max_size(), (host::Size{ FLT_MAX, FLT_MAX }));
	EXPECT_NE(modes_window()->get_style_mask() & 8, 0u);
}

TEST_F(DisplayServerMacOSModesTest, SwitchingFullScreenKindsKeepsTheSystemFullScreen) {
	ds->window_set_mode(DisplayServer::WINDOW_MODE_FULLSCREEN, window_id);
	manage_pump();
	EXPECT_EQ(manage_presentation(), 1029u);

	ds->window_set_mode(DisplayServer::WINDOW_MODE_EXCLUSIVE_FULLSCREEN, window_id);
	EXPECT_EQ(modes_mode(), DisplayServer::WINDOW_MODE_EXCLUSIVE_FULLSCREEN);
	EXPECT_EQ(manage_presentation(), 10u);
	manage_pump();
	EXPECT_TRUE(modes_window()->is_full_screen());

	ds->window_set_mode(DisplayServer::WINDOW_MODE_FULLSCREEN, window_id);
	EXPECT_EQ(modes_mode(), DisplayServer::WINDOW_MODE_FULLSCREEN);
	EXPECT_EQ(manage_presentation(), 1029u);
	manage_pump();
	EXPECT_TRUE(modes_window()->is_full_screen());
}

TEST_F(DisplayServerMacOSModesTest, LeavingExclusiveFullScreenSetsThePresentationByTheOtherWindows) {
	struct Case {
		const char *name;
		DisplayServer::WindowMode other; // the other window's mode
		uint64_t presentation;
	};
	const Case cases[] = {
		{ "no other full screen", DisplayServer::WINDOW_MODE_WINDOWED, 0 },
		{ "another plain full screen", DisplayServer::WINDOW_MODE_FULLSCREEN, 1029 },
		{ "another exclusive full screen", DisplayServer::WINDOW_MODE_EXCLUSIVE_FULLSCREEN, 10 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		const DisplayServer::WindowID other = manage_add_window(host::Rect(600, 100, 300, 200));
		ds->window_set_mode(c.other, other);
		ds->window_set_mode(DisplayServer::WINDOW_MODE_EXCLUSIVE_FULLSCREEN, window_id);
		EXPECT_EQ(manage_presentation(), 10u);
		manage_pump();
		ds->window_set_mode(DisplayServer::WINDOW_MODE_WINDOWED, window_id);
		EXPECT_EQ(manage_presentation(), c.presentation);
		manage_pump();

		ds->window_set_mode(DisplayServer::WINDOW_MODE_WINDOWED, other);
		manage_pump();
		record(other).window_object->close();
		DisplayServerMacOSTestAccess::windows(ds).erase(other);
		host::Application::shared()->set_presentation_options(0);
	}
}

// Window style masks and levels for each flag, switched on and off.
TEST_F(DisplayServerMacOSModesTest, FlagsChangeTheWindowAndAnswerWhatIsSet) {
	struct Case {
		const char *name;
		DisplayServer::WindowFlags flag;
		std::function<void(host::Window *, bool)> check; // called with the state
	};
	const Case cases[] = {
		{ "resize disabled", DisplayServer::WINDOW_FLAG_RESIZE_DISABLED, [](host::Window *w, bool on) { EXPECT_EQ(w->get_style_mask(), on ? 7u : 15u); } },
		{ "borderless", DisplayServer::WINDOW_FLAG_BORDERLESS, [](host::Window *w, bool on) {
			 EXPECT_EQ(w->get_style_mask(), on ? 0u : 15u);
			 EXPECT_EQ(w->get_has_shadow(), !on);
			 EXPECT_TRUE(w->is_visible());
		 } },
		{ "always on top", DisplayServer::WINDOW_FLAG_ALWAYS_ON_TOP, [](host::Window *w, bool on) { EXPECT_EQ(w->get_level(), on ? 3 : 0); } },
		{ "transparent", DisplayServer::WINDOW_FLAG_TRANSPARENT, [](host::Window *w, bool on) { EXPECT_EQ(w->get_style_mask(), 15u); } },
		{ "no focus", DisplayServer::WINDOW_FLAG_NO_FOCUS, [](host::Window *w, bool on) { EXPECT_EQ(w->is_excluded_from_windows_menu(), on); } },
		{ "extend to title", DisplayServer::WINDOW_FLAG_EXTEND_TO_TITLE, [](host::Window *w, bool on) {
			 EXPECT_EQ(w->get_style_mask(), on ? 15u + 0x8000u : 15u);
			 EXPECT_EQ(w->get_titlebar_appears_transparent(), on);
			 EXPECT_EQ(w->is_title_hidden(), on);
			 EXPECT_EQ(w->standard_button(host::Window::BUTTON_CLOSE)->hidden, on);
		 } },
		{ "mouse passthrough", DisplayServer::WINDOW_FLAG_MOUSE_PASSTHROUGH, [](host::Window *w, bool on) { EXPECT_FALSE(w->get_ignores_mouse_events()); } },
		{ "exclude from capture", DisplayServer::WINDOW_FLAG_EXCLUDE_FROM_CAPTURE, [](host::Window *w, bool on) { EXPECT_EQ(w->get_sharing_type(), on ? 0 : 2); } },
		{ "minimize disabled", DisplayServer::WINDOW_FLAG_MINIMIZE_DISABLED, [](host::Window *w, bool on) { EXPECT_EQ(w->standard_button(host::Window::BUTTON_MINIATURIZE)->enabled, !on); } },
		{ "maximize disabled", DisplayServer::WINDOW_FLAG_MAXIMIZE_DISABLED, [](host::Window *w, bool on) { EXPECT_EQ(w->standard_button(host::Window::BUTTON_ZOOM)->enabled, !on); } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		for (bool on : { true, false }) {
			ds->window_set_flag(c.flag, on, window_id);
			EXPECT_EQ(ds->window_get_flag(c.flag, window_id), on) << on;
			c.check(modes_window(), on);
		}
	}
	// Flags that mean nothing here are not kept.
	for (DisplayServer::WindowFlags flag : { DisplayServer::WINDOW_FLAG_SHARP_CORNERS, DisplayServer::WINDOW_FLAG_POPUP_WM_HINT, DisplayServer::WINDOW_FLAG_MAX }) {
		ds->window_set_flag(flag, true, window_id);
		EXPECT_FALSE(ds->window_get_flag(flag, window_id)) << flag;
	}
}

TEST_F(DisplayServerMacOSModesTest, BorderStylesFollowTheOtherFlags) {
	// Bordered again: 7, plus full-size content with extend-to-title, plus
	// resizable unless resizing is off.
	struct Case {
		bool resize_disabled;
		bool extend_to_title;
		uint64_t style;
	};
	const Case cases[] = {
		{ false, false, 15 },
		{ true, false, 7 },
		{ false, true, 15 + 0x8000 },
		{ true, true, 7 + 0x8000 },
	};
	for (const Case &c : cases) {
		modes_wd().resize_disabled = c.resize_disabled;
		modes_wd().extend_to_title = c.extend_to_title;
		ds->window_set_flag(DisplayServer::WINDOW_FLAG_BORDERLESS, true, window_id);
		ds->window_set_flag(DisplayServer::WINDOW_FLAG_BORDERLESS, false, window_id);
		EXPECT_EQ(modes_window()->get_style_mask(), c.style) << c.resize_disabled << c.extend_to_title;
	}

	// A borderless window that may be resized is still borderless.
	modes_wd().resize_disabled = false;
	modes_wd().extend_to_title = false;
	ds->window_set_flag(DisplayServer::WINDOW_FLAG_BORDERLESS, true, window_id);
	ds->window_set_flag(DisplayServer::WINDOW_FLAG_RESIZE_DISABLED, false, window_id);
	EXPECT_EQ(modes_window()->get_style_mask(), 8u);
	EXPECT_TRUE(ds->window_get_flag(DisplayServer::WINDOW_FLAG_BORDERLESS, window_id));
}

TEST_F(DisplayServerMacOSModesTest, BorderlessKeepsAMaximizedWindowMaximizedAndAHiddenOneHidden) {
	ds->window_set_mode(DisplayServer::WINDOW_MODE_MAXIMIZED, window_id);
	ds->window_set_flag(DisplayServer::WINDOW_FLAG_BORDERLESS, true, window_id);
	EXPECT_EQ(modes_window()->frame(), modes_visible);
	EXPECT_TRUE(modes_window()->is_visible());

	const DisplayServer::WindowID hidden = manage_add_window(host::Rect(600, 100, 300, 200));
	record(hidden).window_object->order_out();
	ds->window_set_flag(DisplayServer::WINDOW_FLAG_BORDERLESS, true, hidden);
	EXPECT_FALSE(record(hidden).window_object->is_visible());
	EXPECT_EQ(record(hidden).window_object->get_style_mask(), 0u);
}

TEST_F(DisplayServerMacOSModesTest, AWindowWithoutFocusIsOrderedWithoutBecomingKey) {
	const DisplayServer::WindowID child = manage_add_window(host::Rect(600, 100, 300, 200));
	manage_window(window_id)->make_key_and_order_front();
	record(child).no_focus = true;
	record(child).transient_parent = window_id;
	ds->window_set_flag(DisplayServer::WINDOW_FLAG_BORDERLESS, true, child);
	EXPECT_TRUE(record(child).window_object->is_visible());
	EXPECT_FALSE(record(child).window_object->is_key_window());
	EXPECT_TRUE(manage_window(window_id)->is_key_window());
	const std::vector<std::shared_ptr<host::Window>> order = host::Window::ordered_windows();
	ASSERT_GE(order.size(), 2u);
	EXPECT_EQ(order[0].get(), record(child).window_object.get());
}

TEST_F(DisplayServerMacOSModesTest, InFullScreenSomeFlagsAreDroppedAndOthersWait) {
	ds->window_set_mode(DisplayServer::WINDOW_MODE_FULLSCREEN, window_id);
	manage_pump();
	const uint64_t style = modes_window()->get_style_mask();

	// Dropped: not remembered, nothing changes.
	ds->window_set_flag(DisplayServer::WINDOW_FLAG_TRANSPARENT, true, window_id);
	EXPECT_FALSE(ds->window_get_flag(DisplayServer::WINDOW_FLAG_TRANSPARENT, window_id));
	modes_wd().borderless = true;
	EXPECT_FALSE(ds->window_get_flag(DisplayServer::WINDOW_FLAG_BORDERLESS, window_id));
	modes_wd().borderless = false;
	ds->window_set_flag(DisplayServer::WINDOW_FLAG_BORDERLESS, true, window_id);
	EXPECT_FALSE(modes_wd().borderless);
	EXPECT_EQ(modes_window()->get_style_mask(), style);

	// Stored, applied later.
	ds->window_set_flag(DisplayServer::WINDOW_FLAG_ALWAYS_ON_TOP, true, window_id);
	EXPECT_TRUE(ds->window_get_flag(DisplayServer::WINDOW_FLAG_ALWAYS_ON_TOP, window_id));
	EXPECT_EQ(modes_window()->get_level(), 0);
	ds->window_set_flag(DisplayServer::WINDOW_FLAG_RESIZE_DISABLED, true, window_id);
	EXPECT_EQ(modes_window()->get_style_mask(), style);
	ds->window_set_mode(DisplayServer::WINDOW_MODE_WINDOWED, window_id);
	EXPECT_EQ(modes_window()->get_style_mask() & 8, 0u);
}

TEST_F(DisplayServerMacOSModesTest, StandardButtonsAreHiddenOnlyWhenBothAreDisabled) {
	struct Case {
		bool minimize_disabled;
		bool maximize_disabled;
	};
	const Case cases[] = { { false, false }, { true, false }, { false, true }, { true, true } };
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.minimize_disabled << c.maximize_disabled);
		ds->window_set_flag(DisplayServer::WINDOW_FLAG_MINIMIZE_DISABLED, c.minimize_disabled, window_id);
		ds->window_set_flag(DisplayServer::WINDOW_FLAG_MAXIMIZE_DISABLED, c.maximize_disabled, window_id);
		// Resizing on again applies the whole rule.
		ds->window_set_flag(DisplayServer::WINDOW_FLAG_RESIZE_DISABLED, false, window_id);
		const host::Window::StandardButton *miniaturize = modes_window()->standard_button(host::Window::BUTTON_MINIATURIZE);
		const host::Window::StandardButton *zoom = modes_window()->standard_button(host::Window::BUTTON_ZOOM);
		const bool both = c.minimize_disabled && c.maximize_disabled;
		EXPECT_EQ(miniaturize->enabled, !c.minimize_disabled);
		EXPECT_EQ(zoom->enabled, !c.maximize_disabled);
		EXPECT_EQ(miniaturize->hidden, both);
		EXPECT_EQ(zoom->hidden, both);
		EXPECT_EQ(ds->window_is_maximize_allowed(window_id), !c.maximize_disabled);
	}
	// A window without title bar has no zoom button to allow.
	ds->window_set_flag(DisplayServer::WINDOW_FLAG_MAXIMIZE_DISABLED, false, window_id);
	ds->window_set_flag(DisplayServer::WINDOW_FLAG_BORDERLESS, true, window_id);
	EXPECT_FALSE(ds->window_is_maximize_allowed(window_id));
}

TEST_F(DisplayServerMacOSModesTest, PopupFlagIsRefusedForTheMainWindowAndWhileShown) {
	const DisplayServer::WindowID other = manage_add_window(host::Rect(600, 100, 300, 200));
	const DisplayServer::WindowID main = DisplayServer::MAIN_WINDOW_ID;
	ASSERT_TRUE(DisplayServerMacOSTestAccess::windows(ds).has(main));
	{
		ErrorCapture capture;
		ds->window_set_flag(DisplayServer::WINDOW_FLAG_POPUP, true, main);
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].error, "Condition \"p_window == MAIN_WINDOW_ID\" is true.");
		EXPECT_EQ(capture.errors[0].message, "Main window can't be popup.");
		EXPECT_FALSE(ds->window_get_flag(DisplayServer::WINDOW_FLAG_POPUP, main));
	}
	{
		ErrorCapture capture;
		ds->window_set_flag(DisplayServer::WINDOW_FLAG_POPUP, true, other);
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].error, "Condition \"[wd.window_object isVisible] && (wd.is_popup != p_enabled)\" is true.");
		EXPECT_EQ(capture.errors[0].message, "Popup flag can't changed while window is opened.");
		EXPECT_FALSE(ds->window_get_flag(DisplayServer::WINDOW_FLAG_POPUP, other));
		// The present value may be set while shown.
		ds->window_set_flag(DisplayServer::WINDOW_FLAG_POPUP, false, other);
		EXPECT_EQ(capture.errors.size(), 1u);
	}
	record(other).window_object->order_out();
	ds->window_set_flag(DisplayServer::WINDOW_FLAG_POPUP, true, other);
	EXPECT_TRUE(ds->window_get_flag(DisplayServer::WINDOW_FLAG_POPUP, other));
	EXPECT_TRUE(record(other).window_object->is_excluded_from_windows_menu());
	// Still excluded while either flag holds.
	ds->window_set_flag(DisplayServer::WINDOW_FLAG_NO_FOCUS, false, other);
	EXPECT_TRUE(record(other).window_object->is_excluded_from_windows_menu());
}

TEST_F(DisplayServerMacOSModesTest, ExtendToTitleAddsCustomButtonsOutsideFullScreenOnly) {
	std::vector<int> events;
	ds->window_set_window_event_callback(manage_event_recorder(&events), window_id);
	const host::Rect frame = modes_window()->frame();
	ds->window_set_window_buttons_offset(Vector2i(40, 40), window_id);
	ds->window_set_flag(DisplayServer::WINDOW_FLAG_EXTEND_TO_TITLE, true, window_id);
	EXPECT_EQ(events, std::vector<int>{ DisplayServer::WINDOW_EVENT_TITLEBAR_CHANGE });
	ASSERT_TRUE(modes_wd().title_button_view);
	EXPECT_EQ(modes_wd().title_button_view->get_superview(), modes_wd().content_view.get());
	EXPECT_EQ(modes_window()->frame(), frame);
	// The standard miniaturize and zoom buttons show again; close stays hidden.
	EXPECT_FALSE(modes_window()->standard_button(host::Window::BUTTON_MINIATURIZE)->hidden);
	EXPECT_FALSE(modes_window()->standard_button(host::Window::BUTTON_ZOOM)->hidden);

	// Switching it on again replaces the view.
	const std::shared_ptr<OrvexButtonView> first = modes_wd().title_button_view;
	ds->window_set_flag(DisplayServer::WINDOW_FLAG_EXTEND_TO_TITLE, true, window_id);
	EXPECT_NE(modes_wd().title_button_view, first);
	EXPECT_EQ(first->get_superview(), nullptr);
	EXPECT_EQ(modes_wd().content_view->get_subviews().size(), 1u);

	ds->window_set_flag(DisplayServer::WINDOW_FLAG_EXTEND_TO_TITLE, false, window_id);
	EXPECT_FALSE(modes_wd().title_button_view);
	EXPECT_TRUE(modes_wd().content_view->get_subviews().empty());

	ds->window_set_mode(DisplayServer::WINDOW_MODE_FULLSCREEN, window_id);
	manage_pump();
	events.clear();
	ds->window_set_flag(DisplayServer::WINDOW_FLAG_EXTEND_TO_TITLE, true, window_id);
	EXPECT_TRUE(ds->window_get_flag(DisplayServer::WINDOW_FLAG_EXTEND_TO_TITLE, window_id));
	EXPECT_FALSE(modes_wd().title_button_view);
	EXPECT_EQ(events, std::vector<int>{ DisplayServer::WINDOW_EVENT_TITLEBAR_CHANGE });
}

TEST_F(DisplayServerMacOSModesTest, TitleDoubleClickFollowsTheUserPreference) {
	struct Case {
		const char *value; // null: not set
		bool maximize;
		bool minimize;
	};
	const Case cases[] = {
		{ nullptr, false, false },
		{ "Maximize", true, false },
		{ "Minimize", false, true },
		{ "None", false, false },
		{ "maximize", false, false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.value ? c.value : "(none)");
		host::system_info::defaults_remove("AppleActionOnDoubleClick");
		if (c.value) {
			host::system_info::defaults_set_string("AppleActionOnDoubleClick", c.value);
		}
		EXPECT_EQ(ds->window_maximize_on_title_dbl_click(), c.maximize);
		EXPECT_EQ(ds->window_minimize_on_title_dbl_click(), c.minimize);
	}
}

TEST_F(DisplayServerMacOSModesTest, AMissingWindowIsReported) {
	const char *text = "Condition \"!windows.has(p_window)\" is true.";
	ErrorCapture capture;
	EXPECT_EQ(ds->window_get_mode(42), DisplayServer::WINDOW_MODE_WINDOWED);
	EXPECT_FALSE(ds->window_is_maximize_allowed(42));
	EXPECT_FALSE(ds->window_get_flag(DisplayServer::WINDOW_FLAG_BORDERLESS, 42));
	ds->window_set_mode(DisplayServer::WINDOW_MODE_MAXIMIZED, 42);
	ds->window_set_flag(DisplayServer::WINDOW_FLAG_BORDERLESS, true, 42);
	EXPECT_EQ(capture.texts(), (std::vector<std::string>{
									   std::string(text) + " Returning: WINDOW_MODE_WINDOWED",
									   std::string(text) + " Returning: false",
									   std::string(text) + " Returning: false",
									   text,
									   text,
							   }));
}

} // namespace
