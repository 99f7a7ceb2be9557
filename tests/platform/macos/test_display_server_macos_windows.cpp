#include "tests/platform/macos/display_server_macos_manage_fixture.h"

#include "core/input/input.h"
#include "platform/host/event.h"
#include "platform/macos/orvex_button_view.h"

#include <cfloat>
#include <functional>

namespace {

class DisplayServerMacOSWindowsTest : public DisplayServerMacOSManageTest {};

const char *const WINDOWS_MISSING = "Condition \"!windows.has(p_window)\" is true.";

std::string windows_missing_returning(const char *p_value) {
	return std::string(WINDOWS_MISSING) + " Returning: " + p_value;
}

TEST_F(DisplayServerMacOSWindowsTest, AMissingWindowIsReportedAndAnswersTheNeutralValue) {
	manage_start(1.0f);
	const DisplayServer::WindowID missing = 42;
	struct Case {
		const char *name;
		std::function<bool()> call; // true when the answer is the neutral value
		std::string text;
	};
	const std::vector<Case> cases = {
		{ "title size", [&] { return ds->window_get_title_size("x", missing) == Size2i(); }, windows_missing_returning("size") },
		{ "current screen", [&] { return ds->window_get_current_screen(missing) == -1; }, windows_missing_returning("INVALID_SCREEN") },
		{ "position", [&] { return ds->window_get_position(missing) == Point2i(); }, windows_missing_returning("Point2i()") },
		{ "decorated position", [&] { return ds->window_get_position_with_decorations(missing) == Point2i(); }, windows_missing_returning("Point2i()") },
		{ "max size", [&] { return ds->window_get_max_size(missing) == Size2i(); }, windows_missing_returning("Size2i()") },
		{ "min size", [&] { return ds->window_get_min_size(missing) == Size2i(); }, windows_missing_returning("Size2i()") },
		{ "size", [&] { return ds->window_get_size(missing) == Size2i(); }, windows_missing_returning("Size2i()") },
		{ "decorated size", [&] { return ds->window_get_size_with_decorations(missing) == Size2i(); }, windows_missing_returning("Size2i()") },
		{ "native handle", [&] { return ds->window_get_native_handle(DisplayServer::WINDOW_HANDLE, missing) == 0; }, windows_missing_returning("0") },
		{ "instance id", [&] { return ds->window_get_attached_instance_id(missing) == ObjectID(); }, windows_missing_returning("ObjectID()") },
		{ "safe title margins", [&] { return ds->window_get_safe_title_margins(missing) == Vector3i(); }, windows_missing_returning("Vector3i()") },
		{ "set title", [&] { ds->window_set_title("x", missing); return true; }, WINDOWS_MISSING },
		{ "set position", [&] { ds->window_set_position(Point2i(1, 1), missing); return true; }, WINDOWS_MISSING },
		{ "set size", [&] { ds->window_set_size(Size2i(10, 10), missing); return true; }, WINDOWS_MISSING },
		{ "set max size", [&] { ds->window_set_max_size(Size2i(10, 10), missing); return true; }, WINDOWS_MISSING },
		{ "set current screen", [&] { ds->window_set_current_screen(0, missing); return true; }, WINDOWS_MISSING },
		{ "start drag", [&] { ds->window_start_drag(missing); return true; }, WINDOWS_MISSING },
		{ "start resize", [&] { ds->window_start_resize(DisplayServer::WINDOW_EDGE_TOP, missing); return true; }, WINDOWS_MISSING },
		{ "buttons offset", [&] { ds->window_set_window_buttons_offset(Vector2i(20, 20), missing); return true; }, WINDOWS_MISSING },
		{ "callback", [&] { ds->window_set_rect_changed_callback(Callable(), missing); return true; }, WINDOWS_MISSING },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		ErrorCapture capture;
		EXPECT_TRUE(c.call());
		EXPECT_EQ(capture.texts(), std::vector<std::string>{ c.text });
	}
}

TEST_F(DisplayServerMacOSWindowsTest, RecordsKeepWhatTheSettersStore) {
	manage_start(1.0f);
	Vector<DisplayServer::WindowID> list = ds->get_window_list();
	const DisplayServer::WindowID a = manage_add_window(host::Rect(100, 100, 300, 200));
	const DisplayServer::WindowID b = manage_add_window(host::Rect(500, 100, 300, 200));
	list.push_back(a);
	list.push_back(b);
	EXPECT_EQ(ds->get_window_list(), list);

	ds->window_set_title(String::utf8("Fenêtre"), b);
	EXPECT_EQ(manage_window(b)->get_title(), "Fenêtre");

	ds->window_attach_instance_id(ObjectID(uint64_t(77)), b);
	EXPECT_EQ(ds->window_get_attached_instance_id(b), ObjectID(uint64_t(77)));
	EXPECT_EQ(ds->window_get_attached_instance_id(a), ObjectID());

	const Vector<Vector2> region = { Vector2(0, 0), Vector2(10, 0), Vector2(0, 10) };
	ds->window_set_mouse_passthrough(region, a);
	EXPECT_EQ(record(a).passthrough_region, region);
	EXPECT_TRUE(record(b).passthrough_region.is_empty());

	// Handles: the window and its content view; nothing for the other kinds.
	EXPECT_EQ(ds->window_get_native_handle(DisplayServer::WINDOW_HANDLE, a), int64_t(manage_window(a)));
	EXPECT_EQ(ds->window_get_native_handle(DisplayServer::WINDOW_VIEW, a), int64_t(record(a).content_view.get()));
	EXPECT_NE(ds->window_get_native_handle(DisplayServer::WINDOW_HANDLE, a), ds->window_get_native_handle(DisplayServer::WINDOW_HANDLE, b));
	for (DisplayServer::HandleType type : { DisplayServer::DISPLAY_HANDLE, DisplayServer::OPENGL_CONTEXT, DisplayServer::EGL_DISPLAY, DisplayServer::EGL_CONFIG }) {
		EXPECT_EQ(ds->window_get_native_handle(type, a), 0) << type;
	}

	// Each callback setter fills its own field, replacing the previous one.
	const Callable first(ObjectID(uint64_t(5)), "first");
	const Callable second(ObjectID(uint64_t(5)), "second");
	ds->window_set_rect_changed_callback(first, a);
	ds->window_set_rect_changed_callback(second, a);
	ds->window_set_window_event_callback(first, b);
	ds->window_set_input_event_callback(second, b);
	ds->window_set_input_text_callback(first, a);
	ds->window_set_drop_files_callback(second, b);
	EXPECT_EQ(record(a).rect_changed_callback, second);
	EXPECT_EQ(record(b).event_callback, first);
	EXPECT_EQ(record(b).input_event_callback, second);
	EXPECT_EQ(record(a).input_text_callback, first);
	EXPECT_EQ(record(b).drop_files_callback, second);
	EXPECT_TRUE(record(a).event_callback.is_null());
	EXPECT_TRUE(record(b).rect_changed_callback.is_null());
}

// Positions on three layouts: engine pixels from the top-left corner of all
// screens, y down, through the largest screen scale truncated to an integer.
struct WindowsLayoutCase {
	const char *name;
	float scale;
	std::vector<host::ScreenInfo> screens;
	host::Rect content;
	Point2i position;
	Point2i decorated;
	Point2i move_by;
};

std::vector<WindowsLayoutCase> windows_layouts() {
	const host::Rect primary(0, 0, 1440, 900);
	return {
		// Top edge 500.7 points: int(500.7) * 2 = 1000 below the origin's 1800.
		{ "scale 2", 2.0f, { manage_screen(primary, 2.0) }, host::Rect(100.7, 200.2, 400, 300.5), Point2i(200, 800), Point2i(200, 1800 - 528 * 2), Point2i(10, 20) },
		// A scale of 1.5 truncates to 1: points pass through unscaled.
		{ "scale 1.5", 1.5f, { manage_screen(primary, 1.5) }, host::Rect(100, 200, 400, 300), Point2i(100, 400), Point2i(100, 372), Point2i(-7, 13) },
		// A second screen left of and above the primary moves the origin to
		// (-1280, 1924).
		{ "two screens", 1.0f, { manage_screen(primary, 1.0), manage_screen(host::Rect(-1280, 900, 1280, 1024), 1.0) }, host::Rect(100, 200, 400, 300), Point2i(1380, 1424), Point2i(1380, 1396), Point2i(-1300, -600) },
	};
}

TEST_F(DisplayServerMacOSWindowsTest, PositionsFollowTheScreenLayout) {
	for (const WindowsLayoutCase &c : windows_layouts()) {
		SCOPED_TRACE(c.name);
		host::testing::StandInScope stand_in;
		manage_start(c.scale, c.screens);
		const DisplayServer::WindowID id = manage_add_window(c.content);
		EXPECT_EQ(ds->window_get_position(id), c.position);
		EXPECT_EQ(ds->window_get_position_with_decorations(id), c.decorated);

		// Moving keeps the title bar above the content: both positions move
		// by the same amount.
		ds->window_set_position(c.position + c.move_by, id);
		EXPECT_EQ(ds->window_get_position(id), c.position + c.move_by);
		EXPECT_EQ(ds->window_get_position_with_decorations(id), c.decorated + c.move_by);
		memdelete(ds);
		ds = nullptr;
	}
}

TEST_F(DisplayServerMacOSWindowsTest, MovingUpdatesTheMousePositionAndLeavesFullScreenWindowsAlone) {
	manage_start(2.0f);
	const DisplayServer::WindowID id = manage_add_window(host::Rect(100, 100, 400, 300));
	host::event_state::set_mouse_location(host::Point{ 250, 300 });

	// The content's top-left corner goes to engine (400, 1000): points
	// (200, 400), so the content spans y 100..400.
	ds->window_set_position(Point2i(400, 1000), id);
	EXPECT_EQ(manage_window(id)->frame(), host::Rect(200, 100, 400, 328));
	// The mouse is 50 points right of the content's left edge and 100 below
	// its top: window pixels (100, 200).
	EXPECT_EQ(record(id).mouse_position, Point2i(100, 200));
	EXPECT_EQ(input->get_mouse_position(), Vector2(100, 200));

	record(id).fullscreen = true;
	ds->window_set_position(Point2i(0, 0), id);
	EXPECT_EQ(manage_window(id)->frame(), host::Rect(200, 100, 400, 328));
}

TEST_F(DisplayServerMacOSWindowsTest, SizesAreConvertedAndKeepTheTopLeftCorner) {
	struct Case {
		const char *name;
		float scale;
		Size2i size;
		host::Size content_points;
	};
	const Case cases[] = {
		{ "scale 2 halves", 2.0f, Size2i(800, 601), host::Size{ 400, 300 } },
		{ "scale 1.5 passes through", 1.5f, Size2i(801, 601), host::Size{ 801, 601 } },
		{ "below 2 points is 1 point", 2.0f, Size2i(3, 800), host::Size{ 1, 400 } },
		{ "negative is 1 point", 1.0f, Size2i(-50, 0), host::Size{ 1, 1 } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		host::testing::StandInScope stand_in;
		manage_start(c.scale);
		const DisplayServer::WindowID id = manage_add_window(host::Rect(100, 100, 300, 200));
		const double top = manage_window(id)->frame().max_y();
		ds->window_set_size(c.size, id);
		const host::Rect frame = manage_window(id)->frame();
		EXPECT_EQ(frame.size, (host::Size{ c.content_points.width, c.content_points.height + 28 }));
		EXPECT_EQ(frame.origin.x, 100);
		EXPECT_EQ(frame.max_y(), top);
		const int s = int(c.scale);
		EXPECT_EQ(ds->window_get_size_with_decorations(id), Size2i(int(frame.size.width) * s, int(frame.size.height) * s));
		memdelete(ds);
		ds = nullptr;
	}
}

TEST_F(DisplayServerMacOSWindowsTest, AMaximizedWindowKeepsItsSize) {
	manage_start(1.0f);
	const DisplayServer::WindowID id = manage_add_window(host::Rect(100, 100, 300, 200));
	// Sized by hand to exactly the visible frame.
	manage_window(id)->set_frame(host::Rect(0, 0, 1440, 875), true);
	ds->window_set_size(Size2i(300, 200), id);
	EXPECT_EQ(manage_window(id)->frame(), host::Rect(0, 0, 1440, 875));
}

TEST_F(DisplayServerMacOSWindowsTest, SizeLimitsAreCheckedAgainstEachOther) {
	manage_start(2.0f);
	const DisplayServer::WindowID id = manage_add_window(host::Rect(100, 100, 300, 200));
	host::Window *window = manage_window(id);
	const host::Size unlimited{ FLT_MAX, FLT_MAX };
	const char *max_below_min = "Maximum window size can't be smaller than minimum window size!";
	const char *min_above_max = "Minimum window size can't be larger than maximum window size!";

	struct Step {
		const char *name;
		bool set_max;
		Size2i size;
		const char *error; // null: accepted
		Size2i min_size, max_size;
		host::Size system_min, system_max;
	};
	const Step steps[] = {
		{ "no max at first", true, Size2i(), nullptr, Size2i(), Size2i(), host::Size{ 0, 0 }, unlimited },
		{ "min without max", false, Size2i(200, 50), nullptr, Size2i(200, 50), Size2i(), host::Size{ 100, 25 }, unlimited },
		{ "max below min in x", true, Size2i(100, 100), max_below_min, Size2i(200, 50), Size2i(), host::Size{ 100, 25 }, unlimited },
		{ "max above min", true, Size2i(800, 600), nullptr, Size2i(200, 50), Size2i(800, 600), host::Size{ 100, 25 }, host::Size{ 400, 300 } },
		{ "min above max in y", false, Size2i(300, 700), min_above_max, Size2i(200, 50), Size2i(800, 600), host::Size{ 100, 25 }, host::Size{ 400, 300 } },
		{ "min equal to max", false, Size2i(800, 600), nullptr, Size2i(800, 600), Size2i(800, 600), host::Size{ 400, 300 }, host::Size{ 400, 300 } },
		{ "no max", true, Size2i(), nullptr, Size2i(800, 600), Size2i(), host::Size{ 400, 300 }, unlimited },
		{ "no min", false, Size2i(), nullptr, Size2i(), Size2i(), host::Size{ 0, 0 }, unlimited },
	};
	for (const Step &step : steps) {
		SCOPED_TRACE(step.name);
		ErrorCapture capture;
		if (step.set_max) {
			ds->window_set_max_size(step.size, id);
		} else {
			ds->window_set_min_size(step.size, id);
		}
		EXPECT_EQ(capture.shown(), step.error ? std::vector<std::string>{ step.error } : std::vector<std::string>{});
		EXPECT_EQ(ds->window_get_min_size(id), step.min_size);
		EXPECT_EQ(ds->window_get_max_size(id), step.max_size);
		EXPECT_EQ(window->get_content_min_size(), step.system_min);
		EXPECT_EQ(window->get_content_max_size(), step.system_max);
	}

	// In full screen the limits are stored, and the system's are lifted.
	record(id).fullscreen = true;
	ds->window_set_min_size(Size2i(100, 100), id);
	ds->window_set_max_size(Size2i(1000, 1000), id);
	EXPECT_EQ(ds->window_get_min_size(id), Size2i(100, 100));
	EXPECT_EQ(ds->window_get_max_size(id), Size2i(1000, 1000));
	EXPECT_EQ(window->get_content_min_size(), (host::Size{ 0, 0 }));
	EXPECT_EQ(window->get_content_max_size(), unlimited);
}

class DisplayServerMacOSScreensMoveTest : public DisplayServerMacOSManageTest {
protected:
	DisplayServer::WindowID window_id = 0;

	// A 1440x900 screen and an 800x600 one right of it, bottoms aligned
	// (origin (0, 900)); usable rectangles start at y 25 and 325. The window
	// is on the first.
	void SetUp() override {
		DisplayServerMacOSManageTest::SetUp();
		manage_start(1.0f, { manage_screen(host::Rect(0, 0, 1440, 900), 1.0), manage_screen(host::Rect(1440, 0, 800, 600), 1.0) });
		window_id = manage_add_window(host::Rect(100, 300, 400, 300));
	}
};

TEST_F(DisplayServerMacOSScreensMoveTest, MovingToAScreenKeepsThePlaceOnTheScreen) {
	EXPECT_EQ(ds->window_get_current_screen(window_id), 0);
	// Same screen: nothing moves.
	ds->window_set_current_screen(0, window_id);
	EXPECT_EQ(manage_window(window_id)->frame(), host::Rect(100, 300, 400, 328));

	// (100, 300) on the first screen, whose position is (0, 0), plus the
	// second's usable position (1440, 325).
	ds->window_set_current_screen(1, window_id);
	EXPECT_EQ(ds->window_get_position(window_id), Point2i(1540, 625));
	EXPECT_EQ(ds->window_get_current_screen(window_id), 1);

	// Back by the primary screen's special value: less the second screen's
	// position (1440, 300), plus the first's usable position (0, 25).
	ds->window_set_current_screen(DisplayServer::SCREEN_PRIMARY, window_id);
	EXPECT_EQ(ds->window_get_position(window_id), Point2i(100, 350));
	EXPECT_EQ(ds->window_get_current_screen(window_id), 0);

	// The screen under the mouse.
	host::event_state::set_mouse_location(host::Point{ 1600, 300 });
	ds->window_set_current_screen(DisplayServer::SCREEN_WITH_MOUSE_FOCUS, window_id);
	EXPECT_EQ(ds->window_get_current_screen(window_id), 1);
}

TEST_F(DisplayServerMacOSScreensMoveTest, APlaceBeyondTheTargetIsClampedToKeepAThirdOnIt) {
	// Content at engine (1000, 700): relative to the smaller target screen it
	// lies beyond its right and bottom edges.
	manage_window(window_id)->set_frame(host::Rect(1000, -100, 400, 328), true);
	ASSERT_EQ(ds->window_get_position(window_id), Point2i(1000, 700));
	ds->window_set_current_screen(1, window_id);
	// x at most 1440 + 800 - 400 / 3; y at most 325 + 575 - 300 / 3.
	EXPECT_EQ(ds->window_get_position(window_id), Point2i(1440 + 800 - 133, 325 + 575 - 100));
}

TEST_F(DisplayServerMacOSScreensMoveTest, AnIndexOutOfRangeIsReportedAndMovesNothing) {
	ErrorCapture capture;
	ds->window_set_current_screen(5, window_id);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_NE(capture.errors[0].error.find("p_screen"), std::string::npos);
	EXPECT_NE(capture.errors[0].error.find("screen_count"), std::string::npos);
	EXPECT_EQ(manage_window(window_id)->frame(), host::Rect(100, 300, 400, 328));
}

TEST_F(DisplayServerMacOSScreensMoveTest, AMaximizedWindowIsMaximizedOnTheNewScreen) {
	manage_window(window_id)->zoom();
	ASSERT_EQ(ds->window_get_mode(window_id), DisplayServer::WINDOW_MODE_MAXIMIZED);
	ds->window_set_current_screen(1, window_id);
	EXPECT_EQ(manage_window(window_id)->frame(), host::Rect(1440, 0, 800, 575));
	EXPECT_EQ(ds->window_get_mode(window_id), DisplayServer::WINDOW_MODE_MAXIMIZED);
}

TEST_F(DisplayServerMacOSWindowsTest, TheWindowUnderAPointIsTheTopmostOfOurs) {
	manage_start(2.0f);
	const DisplayServer::WindowID below = manage_add_window(host::Rect(100, 100, 400, 300));
	const DisplayServer::WindowID above = manage_add_window(host::Rect(300, 100, 400, 300));
	// Screen points to engine pixels: x * 2, 1800 - y * 2.
	struct Case {
		Point2i point;
		DisplayServer::WindowID window;
	};
	const Case cases[] = {
		{ Point2i(2 * 150, 1800 - 2 * 200), below },
		{ Point2i(2 * 350, 1800 - 2 * 200), above },
		{ Point2i(2 * 650, 1800 - 2 * 200), above },
		{ Point2i(2 * 800, 1800 - 2 * 200), DisplayServer::INVALID_WINDOW_ID },
		{ Point2i(2 * 150, 1800 - 2 * 50), DisplayServer::INVALID_WINDOW_ID },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(ds->get_window_at_screen_position(c.point), c.window) << c.point.x << "," << c.point.y;
	}

	// A window of another kind (not in the records) is nobody's.
	std::shared_ptr<host::Window> foreign = host::Window::create(host::Rect(0, 0, 1440, 875), 0, host::Window::BACKING_BUFFERED, false);
	foreign->order_front();
	EXPECT_EQ(ds->get_window_at_screen_position(Point2i(2 * 150, 1800 - 2 * 200)), DisplayServer::INVALID_WINDOW_ID);
}

TEST_F(DisplayServerMacOSWindowsTest, DragAndResizeStartFromTheEngine) {
	manage_start(1.0f);
	const DisplayServer::WindowID id = manage_add_window(host::Rect(100, 100, 400, 300));
	ds->window_start_drag(id);
	EXPECT_EQ(manage_window(id)->_get_drag_count(), 1);

	EXPECT_EQ(record(id).resize_edge, DisplayServer::WINDOW_EDGE_MAX);
	ds->window_start_resize(DisplayServer::WINDOW_EDGE_BOTTOM_RIGHT, id);
	EXPECT_EQ(record(id).resize_edge, DisplayServer::WINDOW_EDGE_BOTTOM_RIGHT);

	ErrorCapture capture;
	ds->window_start_resize(DisplayServer::WINDOW_EDGE_MAX, id);
	ds->window_start_resize(DisplayServer::WindowResizeEdge(-1), id);
	ASSERT_EQ(capture.errors.size(), 2u);
	EXPECT_NE(capture.errors[0].error.find("int(p_edge)"), std::string::npos);
	EXPECT_NE(capture.errors[0].error.find("WINDOW_EDGE_MAX"), std::string::npos);
	EXPECT_EQ(record(id).resize_edge, DisplayServer::WINDOW_EDGE_BOTTOM_RIGHT);
}

TEST_F(DisplayServerMacOSWindowsTest, TitleSizeMeasuresTheTextBesideTheButtons) {
	manage_start(2.0f);
	const DisplayServer::WindowID id = manage_add_window(host::Rect(100, 100, 400, 300));
	host::Window *window = manage_window(id);
	// Buttons 20 points apart, 6 points above the title bar's bottom.
	window->standard_button(host::Window::BUTTON_CLOSE)->frame = host::Rect(7, 6, 14, 16);
	window->standard_button(host::Window::BUTTON_MINIATURIZE)->frame = host::Rect(27, 6, 14, 16);

	// Text 7 points per character and 16 high; the buttons take 4 spacings
	// (80) and 22 points of height.
	EXPECT_EQ(ds->window_get_title_size("Orvex", id), Size2i((35 + 80) * 2, 22 * 2));
	// Characters, not bytes.
	EXPECT_EQ(ds->window_get_title_size(String::utf8("Grüße"), id), Size2i((35 + 80) * 2, 22 * 2));
	EXPECT_EQ(ds->window_get_title_size("", id), Size2i(80 * 2, 22 * 2));

	// Right to left: the close button is the rightmost.
	window->_set_titlebar_layout_direction(host::Window::LAYOUT_RIGHT_TO_LEFT);
	window->standard_button(host::Window::BUTTON_CLOSE)->frame = host::Rect(357, 6, 14, 16);
	window->standard_button(host::Window::BUTTON_MINIATURIZE)->frame = host::Rect(337, 6, 14, 16);
	EXPECT_EQ(ds->window_get_title_size("Orvex", id), Size2i((35 + 80) * 2, 22 * 2));

	// Nothing is measured where there is no title bar to share.
	record(id).borderless = true;
	EXPECT_EQ(ds->window_get_title_size("Orvex", id), Size2i());
	record(id).borderless = false;
	record(id).fullscreen = true;
	EXPECT_EQ(ds->window_get_title_size("Orvex", id), Size2i());
	record(id).fullscreen = false;
	window->miniaturize();
	EXPECT_EQ(ds->window_get_title_size("Orvex", id), Size2i());
}

TEST_F(DisplayServerMacOSWindowsTest, ButtonsOffsetAndSafeMarginsFollowTheCustomButtons) {
	manage_start(2.0f);
	const DisplayServer::WindowID id = manage_add_window(host::Rect(100, 100, 400, 300));
	DisplayServerMacOS::WindowData &wd = record(id);

	// Pixels to points, at least 12 each.
	ds->window_set_window_buttons_offset(Vector2i(10, 40), id);
	EXPECT_EQ(wd.buttons_offset, Vector2i(12, 20));
	ds->window_set_window_buttons_offset(Vector2i(61, 3), id);
	EXPECT_EQ(wd.buttons_offset, Vector2i(30, 12));
	EXPECT_EQ(ds->window_get_safe_title_margins(id), Vector3i());

	ds->window_set_flag(DisplayServer::WINDOW_FLAG_EXTEND_TO_TITLE, true, id);
	ASSERT_TRUE(wd.title_button_view);
	ds->window_set_window_buttons_offset(Vector2i(80, 60), id);
	EXPECT_EQ(wd.buttons_offset, Vector2i(40, 30));
	const host::Point offset = wd.title_button_view->get_offset();
	const host::Rect frame = wd.title_button_view->frame();
	// The view's offset puts the corner button's centre at the offset.
	EXPECT_LT(offset.x, 40);
	EXPECT_LT(offset.y, 30);
	const int width = int(2.0f * float(offset.x + frame.size.width));
	const int height = int(2.0f * float(offset.y + frame.size.height));
	EXPECT_GT(width, 80);
	EXPECT_EQ(ds->window_get_safe_title_margins(id), Vector3i(width, 0, height));
	// With custom buttons, the title size starts after them.
	EXPECT_EQ(ds->window_get_title_size("ab", id), Size2i(int(14 + int(offset.x + frame.size.width)) * 2, int(MAX(16.0, double(int(offset.y + frame.size.height)))) * 2));

	manage_window(id)->_set_titlebar_layout_direction(host::Window::LAYOUT_RIGHT_TO_LEFT);
	EXPECT_EQ(ds->window_get_safe_title_margins(id), Vector3i(0, width, height));
}

} // namespace
