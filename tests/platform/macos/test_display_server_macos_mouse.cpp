#include "tests/support/display_server_macos_fixture.h"

#include "platform/host/cursor.h"
#include "platform/host/event.h"
#include "platform/host/screen.h"
#include "platform/host/testing/stand_in.h"
#include "platform/macos/orvex_content_view.h"
#include "platform/macos/orvex_window.h"
#include "tests/test_utils.h"

namespace {

// One screen of 1920x1080 points at scale 1 (the stand-in's default) and a
// main window whose content covers (100, 500)-(300, 600) in screen points,
// that is display points (100, 480)-(300, 580).
class DisplayServerMacOSMouseTest : public DisplayServerMacOSTest {
protected:
	host::testing::ManualClock clock{ 1000.0 };

	DisplayServerMacOS::WindowData &wd() { return DisplayServerMacOSTestAccess::windows(ds)[DisplayServer::MAIN_WINDOW_ID]; }

	void SetUp() override {
		DisplayServerMacOSTest::SetUp();
		make_server();
		if (!ds->has_window(DisplayServer::MAIN_WINDOW_ID)) {
			DisplayServerMacOSTestAccess::next_window_id(ds) = DisplayServer::MAIN_WINDOW_ID;
			ASSERT_EQ(DisplayServerMacOSTestAccess::create_window(ds, DisplayServer::WINDOW_MODE_WINDOWED, Rect2i(100, 100, 200, 100)), DisplayServer::MAIN_WINDOW_ID);
		}
		wd().window_object->set_frame(wd().window_object->frame_rect_for_content_rect(host::Rect(100, 500, 200, 100)), false);
	}
};

TEST_F(DisplayServerMacOSMouseTest, ModeChangesKeepHideAndShowBalanced) {
	struct Case {
		const char *name;
		std::vector<DisplayServer::MouseMode> modes;
		int hides;
		int shows;
		int hide_level;
		bool associated;
		bool movable;
	} cases[] = {
		{ "same mode", { DisplayServer::MOUSE_MODE_VISIBLE }, 0, 0, 0, true, true },
		{ "hidden, captured, visible", { DisplayServer::MOUSE_MODE_HIDDEN, DisplayServer::MOUSE_MODE_CAPTURED, DisplayServer::MOUSE_MODE_VISIBLE }, 1, 1, 0, true, true },
		{ "captured", { DisplayServer::MOUSE_MODE_CAPTURED }, 1, 0, 1, false, false },
		{ "confined", { DisplayServer::MOUSE_MODE_CONFINED }, 0, 1, 0, false, false },
		{ "confined hidden", { DisplayServer::MOUSE_MODE_CONFINED_HIDDEN }, 1, 0, 1, false, false },
		{ "hidden, confined, confined hidden", { DisplayServer::MOUSE_MODE_HIDDEN, DisplayServer::MOUSE_MODE_CONFINED, DisplayServer::MOUSE_MODE_CONFINED_HIDDEN }, 2, 1, 1, false, false },
		{ "captured, hidden", { DisplayServer::MOUSE_MODE_CAPTURED, DisplayServer::MOUSE_MODE_HIDDEN }, 1, 0, 1, true, true },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		ds->mouse_set_mode(DisplayServer::MOUSE_MODE_VISIBLE);
		host::pointer::_reset();
		DisplayServerMacOSTestAccess::ignore_next_warp(ds) = false;
		for (DisplayServer::MouseMode mode : c.modes) {
			ds->mouse_set_mode(mode);
		}
		EXPECT_EQ(ds->mouse_get_mode(), c.modes.back());
		EXPECT_EQ(host::pointer::hide_calls(), c.hides);
		EXPECT_EQ(host::pointer::show_calls(), c.shows);
		EXPECT_EQ(host::pointer::hide_count(), c.hide_level);
		EXPECT_EQ(host::pointer::is_associated(), c.associated);
		EXPECT_EQ(wd().window_object->is_movable(), c.movable);
		// A change restarts the warp bookkeeping; no change leaves it alone.
		EXPECT_EQ(DisplayServerMacOSTestAccess::ignore_next_warp(ds), c.hides + c.shows > 0);
	}
}

TEST_F(DisplayServerMacOSMouseTest, InvalidModesAreRefused) {
	ErrorCapture capture;
	ds->mouse_set_mode(DisplayServer::MOUSE_MODE_MAX);
	ds->mouse_set_mode_override((DisplayServer::MouseMode)-1);
	EXPECT_EQ(ds->mouse_get_mode(), DisplayServer::MOUSE_MODE_VISIBLE);
	EXPECT_EQ(ds->mouse_get_mode_override(), DisplayServer::MOUSE_MODE_VISIBLE);
	ASSERT_EQ(capture.errors.size(), 2u);
	EXPECT_EQ(capture.errors[0].error, "Index p_mode = 5 is out of bounds (MouseMode::MOUSE_MODE_MAX = 5).");
	EXPECT_EQ(capture.errors[0].function, "mouse_set_mode");
	EXPECT_EQ(capture.errors[1].function, "mouse_set_mode_override");
	EXPECT_EQ(host::pointer::hide_calls() + host::pointer::show_calls(), 0);
}

TEST_F(DisplayServerMacOSMouseTest, OverrideRecordsTheBaseModeUntilDisabled) {
	ds->mouse_set_mode_override(DisplayServer::MOUSE_MODE_CAPTURED);
	EXPECT_EQ(ds->mouse_get_mode(), DisplayServer::MOUSE_MODE_VISIBLE);
	ds->mouse_set_mode_override_enabled(true);
	EXPECT_TRUE(ds->mouse_is_mode_override_enabled());
	EXPECT_EQ(ds->mouse_get_mode(), DisplayServer::MOUSE_MODE_CAPTURED);

	ds->mouse_set_mode(DisplayServer::MOUSE_MODE_CONFINED);
	EXPECT_EQ(ds->mouse_get_mode(), DisplayServer::MOUSE_MODE_CAPTURED);
	EXPECT_TRUE(host::pointer::hide_count() == 1 && host::pointer::show_calls() == 0);

	ds->mouse_set_mode_override_enabled(false);
	EXPECT_EQ(ds->mouse_get_mode(), DisplayServer::MOUSE_MODE_CONFINED);
	EXPECT_EQ(host::pointer::show_calls(), 1);
	EXPECT_EQ(host::pointer::hide_count(), 0);
}

TEST_F(DisplayServerMacOSMouseTest, CapturingWarpsToTheContentCentreAndBlocksWarps) {
	ds->mouse_set_mode(DisplayServer::MOUSE_MODE_CAPTURED);
	ASSERT_EQ(host::pointer::warp_count(), 1);
	EXPECT_EQ(host::pointer::last_warp(), (host::Point{ 200, 530 }));

	ds->warp_mouse(Point2i(10, 10));
	EXPECT_EQ(host::pointer::warp_count(), 1);
}

TEST_F(DisplayServerMacOSMouseTest, WarpMouseMovesToWindowPixels) {
	struct Case {
		DisplayServer::MouseMode mode;
		bool associated_after;
	} cases[] = {
		{ DisplayServer::MOUSE_MODE_VISIBLE, true },
		{ DisplayServer::MOUSE_MODE_HIDDEN, true },
		{ DisplayServer::MOUSE_MODE_CONFINED, false },
		{ DisplayServer::MOUSE_MODE_CONFINED_HIDDEN, false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.mode);
		ds->mouse_set_mode(c.mode);
		ds->warp_mouse(Point2i(20, 10));
		// Window pixel (20, 10) is content point (20, 90) from the bottom.
		EXPECT_EQ(host::pointer::last_warp(), (host::Point{ 120, 490 }));
		EXPECT_EQ(host::pointer::is_associated(), c.associated_after);
		EXPECT_EQ(ds->mouse_get_position(), Point2i(120, 490));
	}
}

TEST_F(DisplayServerMacOSMouseTest, ConfinedMotionIsClampedAndWarpsAreAccounted) {
	ds->mouse_set_mode(DisplayServer::MOUSE_MODE_CONFINED);
	const double changed_at = clock.now();
	host::Point delta{ 5, 0 };
	host::Point location;

	// The first motion after the change is dropped; one stamped before the
	// change does not end the dropping.
	EXPECT_TRUE(ds->filter_confined_motion(wd(), delta, location, changed_at - 1));
	EXPECT_TRUE(DisplayServerMacOSTestAccess::ignore_next_warp(ds));
	EXPECT_TRUE(ds->filter_confined_motion(wd(), delta, location, changed_at));
	EXPECT_FALSE(DisplayServerMacOSTestAccess::ignore_next_warp(ds));

	// Past the right edge: the cursor stops on the edge.
	host::pointer::warp(host::Point{ 290, 530 });
	clock.advance(1);
	delta = host::Point{ 50, 0 };
	EXPECT_FALSE(ds->filter_confined_motion(wd(), delta, location, clock.now()));
	EXPECT_EQ(delta, (host::Point{ 10, 0 }));
	EXPECT_EQ(location, (host::Point{ 200, 50 }));
	EXPECT_EQ(host::pointer::last_warp(), (host::Point{ 300, 530 }));
	ASSERT_EQ(DisplayServerMacOSTestAccess::warp_events(ds).size(), 1);
	const double warped_at = clock.now();

	// An event older than the warp is dropped.
	delta = host::Point{ 1, 1 };
	EXPECT_TRUE(ds->filter_confined_motion(wd(), delta, location, warped_at - 0.5));

	// The next event carries the warp's own motion, which is taken off.
	clock.advance(1);
	delta = host::Point{ 10, -20 };
	EXPECT_FALSE(ds->filter_confined_motion(wd(), delta, location, clock.now()));
	EXPECT_EQ(delta, (host::Point{ 0, -20 }));
	EXPECT_EQ(host::pointer::last_warp(), (host::Point{ 300, 510 }));
	ASSERT_EQ(DisplayServerMacOSTestAccess::warp_events(ds).size(), 1);
	EXPECT_EQ(DisplayServerMacOSTestAccess::warp_events(ds).front()->get().delta, (host::Point{ 0, -20 }));

	// Up past the top edge.
	clock.advance(1);
	delta = host::Point{ 0, -500 };
	EXPECT_FALSE(ds->filter_confined_motion(wd(), delta, location, clock.now() + 1));
	EXPECT_EQ(host::pointer::last_warp(), (host::Point{ 300, 480 }));
	EXPECT_EQ(delta, (host::Point{ 0, -30 }));
}

TEST_F(DisplayServerMacOSMouseTest, UnconfinedMotionIsKeptAsItIs) {
	ds->mouse_set_mode(DisplayServer::MOUSE_MODE_HIDDEN);
	host::Point delta{ 0, 0 };
	host::Point location;
	EXPECT_TRUE(ds->filter_confined_motion(wd(), delta, location, clock.now()));
	delta = host::Point{ 500, 500 };
	EXPECT_FALSE(ds->filter_confined_motion(wd(), delta, location, clock.now()));
	EXPECT_EQ(delta, (host::Point{ 500, 500 }));
	EXPECT_EQ(host::pointer::warp_count(), 0);
}

TEST_F(DisplayServerMacOSMouseTest, PositionOutsideEveryScreenIsZero) {
	host::ScreenInfo primary;
	primary.frame = host::Rect(0, 0, 1920, 1080);
	primary.visible_frame = primary.frame;
	host::ScreenInfo lower;
	lower.frame = host::Rect(1920, 0, 1280, 720);
	lower.visible_frame = lower.frame;
	lower.display_id = 2;
	host::screens::_set_screens({ primary, lower });
	DisplayServerMacOSTestAccess::screens_origin_dirty(ds) = true;

	struct Case {
		host::Point location;
		Point2i position;
	} cases[] = {
		{ { 10.7, 1000.9 }, Point2i(10, 80) },
		{ { 2000, 700 }, Point2i(2000, 380) },
		// Above the lower screen, beside the taller one.
		{ { 2000, 900 }, Point2i(0, 0) },
		{ { -5, 10 }, Point2i(0, 0) },
	};
	for (const Case &c : cases) {
		host::event_state::set_mouse_location(c.location);
		EXPECT_EQ(ds->mouse_get_position(), c.position) << c.location.x << ", " << c.location.y;
	}
}

TEST_F(DisplayServerMacOSMouseTest, ButtonStateMapsTheExtraButtons) {
	struct Case {
		uint64_t pressed;
		int64_t mask;
	} cases[] = {
		{ 0, 0 },
		{ 1, (int64_t)MouseButtonMask::LEFT },
		{ 2, (int64_t)MouseButtonMask::RIGHT },
		{ 4, (int64_t)MouseButtonMask::MIDDLE },
		{ 8, (int64_t)MouseButtonMask::MB_XBUTTON1 },
		{ 16, (int64_t)MouseButtonMask::MB_XBUTTON2 },
		{ 32, 0 },
		{ 0x3F, 7 | (int64_t)MouseButtonMask::MB_XBUTTON1 | (int64_t)MouseButtonMask::MB_XBUTTON2 },
	};
	for (const Case &c : cases) {
		host::event_state::set_pressed_mouse_buttons(c.pressed);
		EXPECT_EQ((int64_t)ds->mouse_get_button_state(), c.mask) << c.pressed;
	}
}

} // namespace
