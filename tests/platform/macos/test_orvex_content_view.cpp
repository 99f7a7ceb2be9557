#include "platform/macos/orvex_content_view.h"

#include "platform/host/event.h"
#include "platform/host/view.h"
#include "main/main.h"
#include "platform/macos/orvex_window.h"
#include "test_utils.h"
#include "tests/platform/main_double.h"
#include "tests/support/macos_windows_test_server.h"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using host::Event;

// One line per input event, with the fields the pointer handling sets.
std::string content_view_describe(const Ref<InputEvent> &p_event) {
	char text[160];
	if (Ref<InputEventMouseButton> mb = p_event; mb.is_valid()) {
		snprintf(text, sizeof(text), "button %d %s f=%.3g mask=%d", int(mb->get_button_index()), mb->is_pressed() ? "down" : "up", mb->get_factor(), int(int64_t(mb->get_button_mask())));
	} else if (Ref<InputEventPanGesture> pg = p_event; pg.is_valid()) {
		snprintf(text, sizeof(text), "pan (%.3g, %.3g)", pg->get_delta().x, pg->get_delta().y);
	} else if (Ref<InputEventMagnifyGesture> mg = p_event; mg.is_valid()) {
		snprintf(text, sizeof(text), "magnify %.3g", mg->get_factor());
	} else if (Ref<InputEventMouseMotion> mm = p_event; mm.is_valid()) {
		snprintf(text, sizeof(text), "motion (%g, %g)", mm->get_relative().x, mm->get_relative().y);
	} else {
		snprintf(text, sizeof(text), "other");
	}
	return text;
}

class OrvexContentViewTest : public WindowsServerTest {
protected:
	DisplayServer::WindowID id = DisplayServer::INVALID_WINDOW_ID;
	std::shared_ptr<OrvexContentView> view;
	// Where the pointer is: (5, 6) pixels from the content's top-left.
	const Vector2 pointer = Vector2(5, 6);

	void SetUp() override {
		WindowsServerTest::SetUp();
		id = create(Rect2i(100, 100, 400, 300));
		ASSERT_NE(id, DisplayServer::INVALID_WINDOW_ID);
		view = record(id).content_view;
		record(id).mouse_position = Point2i(5, 6);
		server->held_buttons = MouseButtonMask::LEFT;
	}

	// An event at the pointer, in window points (y up) at the screen scale.
	Event at_pointer(int p_type) {
		const double s = MAX(1, int(server->max_scale));
		Event e;
		e.type = p_type;
		e.window_number = record(id).window_object->window_number();
		e.location_in_window = host::Point{ 5 / s, view->frame().size.height - 6 / s };
		return e;
	}

	std::vector<std::string> described() {
		std::vector<std::string> result;
		for (const Ref<InputEvent> &e : take_events()) {
			result.push_back(content_view_describe(e));
		}
		return result;
	}
};

TEST_F(OrvexContentViewTest, ButtonsMapToEngineButtonsAndControlClickStaysRight) {
	record(id).resize_edge = DisplayServer::WINDOW_EDGE_BOTTOM;
	typedef void (OrvexContentView::*Handler)(const Event &);
	struct Step {
		const char *name;
		Handler handler;
		uint64_t flags;
		int button_number;
		std::vector<std::string> expected;
	} steps[] = {
		{ "left press", &OrvexContentView::mouse_down, 0, 0, { "button 1 down f=1 mask=1" } },
		{ "left release", &OrvexContentView::mouse_up, 0, 0, { "button 1 up f=1 mask=1" } },
		{ "control-click press", &OrvexContentView::mouse_down, Event::FLAG_CONTROL, 0, { "button 2 down f=1 mask=1" } },
		{ "release after Control was let go", &OrvexContentView::mouse_up, 0, 0, { "button 2 up f=1 mask=1" } },
		{ "right press", &OrvexContentView::right_mouse_down, 0, 0, { "button 2 down f=1 mask=1" } },
		{ "right release", &OrvexContentView::right_mouse_up, 0, 0, { "button 2 up f=1 mask=1" } },
		{ "middle", &OrvexContentView::other_mouse_down, 0, 2, { "button 3 down f=1 mask=1" } },
		{ "extra 1", &OrvexContentView::other_mouse_up, 0, 3, { "button 8 up f=1 mask=1" } },
		{ "extra 2", &OrvexContentView::other_mouse_down, 0, 4, { "button 9 down f=1 mask=1" } },
		{ "unknown other button", &OrvexContentView::other_mouse_down, 0, 5, {} },
	};
	for (const Step &s : steps) {
		SCOPED_TRACE(s.name);
		Event e = at_pointer(Event::TYPE_LEFT_MOUSE_DOWN);
		e.modifier_flags = s.flags;
		e.button_number = s.button_number;
		((*view).*s.handler)(e);
		std::vector<Ref<InputEvent>> got = take_events();
		std::vector<std::string> texts;
		for (const Ref<InputEvent> &ev : got) {
			texts.push_back(content_view_describe(ev));
			Ref<InputEventMouseButton> mb = ev;
			EXPECT_EQ(mb->get_window_id(), id);
			EXPECT_EQ(mb->get_position(), pointer);
			EXPECT_EQ(mb->get_global_position(), pointer);
		}
		EXPECT_EQ(texts, s.expected);
	}
	EXPECT_EQ(record(id).resize_edge, DisplayServer::WINDOW_EDGE_MAX) << "a press ends an engine-started resize";
}

TEST_F(OrvexContentViewTest, OnlyTheSecondLeftPressIsADoubleClick) {
	typedef void (OrvexContentView::*Handler)(const Event &);
	struct Case {
		const char *name;
		Handler handler;
		int clicks;
		bool expected;
	} cases[] = {
		{ "first click", &OrvexContentView::mouse_down, 1, false },
		{ "second click", &OrvexContentView::mouse_down, 2, true },
		{ "third click", &OrvexContentView::mouse_down, 3, false },
		{ "release of the second", &OrvexContentView::mouse_up, 2, false },
		{ "right double press", &OrvexContentView::right_mouse_down, 2, false },
		{ "middle double press", &OrvexContentView::other_mouse_down, 2, false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Event e = at_pointer(Event::TYPE_LEFT_MOUSE_DOWN);
		e.click_count = c.clicks;
		e.button_number = 2;
		((*view).*c.handler)(e);
		std::vector<Ref<InputEvent>> got = take_events();
		ASSERT_EQ(got.size(), 1u);
		EXPECT_EQ(Ref<InputEventMouseButton>(got[0])->is_double_click(), c.expected);
	}
}

TEST_F(OrvexContentViewTest, MotionCarriesWholePointRelativeTiltAndPenState) {
	typedef void (OrvexContentView::*Handler)(const Event &);
	struct Step {
		const char *name;
		Handler handler;
		float scale;
		int subtype;
		int device;
		host::Point delta;
		host::Point tilt;
		Vector2 relative;
		Vector2 expected_tilt;
		bool pen_inverted;
	} steps[] = {
		{ "mouse", &OrvexContentView::mouse_moved, 1, Event::SUBTYPE_MOUSE, 0, { 3.7, -1.2 }, {}, Vector2(3, -1), Vector2(), false },
		{ "scale 2", &OrvexContentView::right_mouse_dragged, 2, Event::SUBTYPE_MOUSE, 0, { 3.7, -1.2 }, {}, Vector2(6, -2), Vector2(), false },
		{ "sub-point delta", &OrvexContentView::other_mouse_dragged, 2, Event::SUBTYPE_MOUSE, 0, { 0.5, -0.9 }, {}, Vector2(0, 0), Vector2(), false },
		{ "eraser comes near", &OrvexContentView::mouse_moved, 1, Event::SUBTYPE_TABLET_PROXIMITY, Event::POINTING_DEVICE_ERASER, { 1, 1 }, { 0.3, 0.4 }, Vector2(1, 1), Vector2(), true },
		{ "tablet point keeps the eraser", &OrvexContentView::mouse_moved, 1, Event::SUBTYPE_TABLET_POINT | 0x10000, 0, { 1, 1 }, { 0.25, 0.5 }, Vector2(1, 1), Vector2(0.25, -0.5), true },
		{ "pen comes near", &OrvexContentView::mouse_moved, 1, Event::SUBTYPE_TABLET_PROXIMITY, Event::POINTING_DEVICE_PEN, { 1, 1 }, {}, Vector2(1, 1), Vector2(), false },
		{ "mouse after the eraser", &OrvexContentView::mouse_moved, 1, Event::SUBTYPE_MOUSE, 0, { 1, 1 }, { 0.3, 0.4 }, Vector2(1, 1), Vector2(), false },
	};
	server->held_buttons = MouseButtonMask::RIGHT;
	for (const Step &s : steps) {
		SCOPED_TRACE(s.name);
		server->max_scale = s.scale;
		Event e = at_pointer(Event::TYPE_MOUSE_MOVED);
		e.subtype = s.subtype;
		e.pointing_device_type = s.device;
		e.delta_x = s.delta.x;
		e.delta_y = s.delta.y;
		e.tilt = s.tilt;
		e.pressure = 0.625f;
		((*view).*s.handler)(e);
		std::vector<Ref<InputEvent>> got = take_events();
		ASSERT_EQ(got.size(), 1u);
		Ref<InputEventMouseMotion> mm = got[0];
		ASSERT_TRUE(mm.is_valid());
		EXPECT_EQ(mm->get_relative(), s.relative);
		EXPECT_EQ(mm->get_screen_relative(), s.relative);
		EXPECT_EQ(mm->get_tilt(), s.expected_tilt);
		EXPECT_EQ(mm->get_pen_inverted(), s.pen_inverted);
		EXPECT_EQ(mm->get_pressure(), 0.625f);
		EXPECT_EQ(int64_t(mm->get_button_mask()), int64_t(MouseButtonMask::RIGHT));
		EXPECT_EQ(mm->get_position(), pointer);
		EXPECT_EQ(mm->get_window_id(), id);
	}
}

TEST_F(OrvexContentViewTest, WheelPanMagnifyAndSwipe) {
	typedef void (OrvexContentView::*Handler)(const Event &);
	struct Case {
		const char *name;
		Handler handler;
		std::function<void(Event &)> fill;
		std::vector<std::string> expected;
	} cases[] = {
		{ "wheel notch up", &OrvexContentView::scroll_wheel, [](Event &e) { e.scrolling_delta_y = 1; },
				{ "button 4 down f=0.3 mask=9", "button 4 up f=0.3 mask=1" } },
		{ "wheel left-down", &OrvexContentView::scroll_wheel, [](Event &e) { e.scrolling_delta_x = -2; e.scrolling_delta_y = -1; },
				{ "button 7 down f=0.6 mask=65", "button 7 up f=0.6 mask=1", "button 5 down f=0.3 mask=17", "button 5 up f=0.3 mask=1" } },
		{ "wheel right", &OrvexContentView::scroll_wheel, [](Event &e) { e.scrolling_delta_x = 1; },
				{ "button 6 down f=0.3 mask=33", "button 6 up f=0.3 mask=1" } },
		{ "precise trackpad scroll", &OrvexContentView::scroll_wheel, [](Event &e) { e.scrolling_delta_y = 10; e.has_precise_scrolling_deltas = true; e.phase = Event::PHASE_CHANGED; },
				{ "pan (-0, -0.3)" } },
		{ "momentum scroll", &OrvexContentView::scroll_wheel, [](Event &e) { e.scrolling_delta_x = 2; e.momentum_phase = Event::PHASE_CHANGED; },
				{ "pan (-2, -0)" } },
		{ "magnify", &OrvexContentView::magnify, [](Event &e) { e.magnification = 0.5; }, { "magnify 1.5" } },
		{ "swipe forward", &OrvexContentView::swipe, [](Event &e) { e.delta_x = 1.0; e.phase = Event::PHASE_ENDED; },
				{ "button 8 down f=1 mask=1", "button 8 up f=1 mask=1" } },
		{ "swipe back, nearly -1", &OrvexContentView::swipe, [](Event &e) { e.delta_x = -1.000001; e.phase = Event::PHASE_CHANGED; },
				{ "button 9 down f=1 mask=1", "button 9 up f=1 mask=1" } },
		{ "swipe that has just begun", &OrvexContentView::swipe, [](Event &e) { e.delta_x = 1.0; e.phase = Event::PHASE_BEGAN; }, {} },
		{ "half swipe", &OrvexContentView::swipe, [](Event &e) { e.delta_x = 0.5; e.phase = Event::PHASE_ENDED; }, {} },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Event e = at_pointer(Event::TYPE_SCROLL_WHEEL);
		c.fill(e);
		((*view).*c.handler)(e);
		EXPECT_EQ(described(), c.expected);
	}
}

TEST_F(OrvexContentViewTest, EnteringLeavingAndMouseOverRepair) {
	std::shared_ptr<OrvexWindow> window = record(id).window_object;
	window->set_frame(host::Rect(100, 100, 400, 328), true);
	window->order_front();
	std::shared_ptr<host::Window> cover = host::Window::create(host::Rect(50, 300, 200, 200), host::Window::STYLE_BORDERLESS, host::Window::BACKING_BUFFERED, false);
	DisplayServer::WindowID &over = DisplayServerMacOSTestAccess::mouse_over_window(server);
	const DisplayServer::WindowID none = DisplayServer::INVALID_WINDOW_ID;
	enum Action {
		ENTER,
		EXIT,
		MOVE_INSIDE,
		MOVE_OUTSIDE_VIEW,
	};
	struct Step {
		const char *name;
		Action action;
		bool captured;
		bool covered;
		DisplayServer::WindowID over_before;
		DisplayServer::WindowID over_after;
	} steps[] = {
		{ "enter", ENTER, false, false, none, id },
		{ "exit", EXIT, false, false, id, none },
		{ "enter while captured", ENTER, true, false, none, none },
		{ "exit while captured", EXIT, true, false, id, id },
		{ "motion over the window repairs", MOVE_INSIDE, false, false, none, id },
		{ "motion under another window", MOVE_INSIDE, false, true, none, none },
		{ "motion outside the view", MOVE_OUTSIDE_VIEW, false, false, none, none },
	};
	for (const Step &s : steps) {
		SCOPED_TRACE(s.name);
		server->mode = s.captured ? DisplayServer::MOUSE_MODE_CAPTURED : DisplayServer::MOUSE_MODE_VISIBLE;
		over = s.over_before;
		if (s.covered) {
			cover->order_front();
		} else {
			cover->order_out();
		}
		Event e = at_pointer(Event::TYPE_MOUSE_MOVED);
		if (s.action == MOVE_OUTSIDE_VIEW) {
			e.location_in_window = host::Point{ -5, 10 };
		}
		host::event_state::set_mouse_location(window->convert_point_to_screen(e.location_in_window));
		switch (s.action) {
			case ENTER:
				view->mouse_entered(e);
				break;
			case EXIT:
				view->mouse_exited(e);
				break;
			default:
				view->mouse_moved(e);
				break;
		}
		EXPECT_EQ(over, s.over_after);
		take_events();
	}
}

TEST_F(OrvexContentViewTest, AKeyPressDropsMomentumScrollingUntilANewScrollBegins) {
	struct Step {
		const char *name;
		bool key_first;
		int phase;
		int momentum;
		size_t events;
	} steps[] = {
		{ "momentum reaches the engine", false, Event::PHASE_NONE, Event::PHASE_CHANGED, 1 },
		{ "after a key press it is dropped", true, Event::PHASE_NONE, Event::PHASE_CHANGED, 0 },
		{ "and stays dropped", false, Event::PHASE_NONE, Event::PHASE_ENDED, 0 },
		{ "a new scroll passes", false, Event::PHASE_BEGAN, Event::PHASE_NONE, 1 },
		{ "so does its momentum", false, Event::PHASE_NONE, Event::PHASE_CHANGED, 1 },
	};
	for (const Step &s : steps) {
		SCOPED_TRACE(s.name);
		if (s.key_first) {
			Event key = at_pointer(Event::TYPE_FLAGS_CHANGED);
			key.key_code = 0x38; // left Shift
			key.modifier_flags = Event::FLAG_SHIFT;
			view->flags_changed(key);
			take_events();
		}
		Event e = at_pointer(Event::TYPE_SCROLL_WHEEL);
		e.scrolling_delta_y = 4;
		e.phase = s.phase;
		e.momentum_phase = s.momentum;
		view->scroll_wheel(e);
		EXPECT_EQ(take_events().size(), s.events);
	}
}

TEST_F(OrvexContentViewTest, EngineStartedResizeMovesTheChosenEdge) {
	const host::Rect base(100, 100, 400, 328);
	struct Case {
		const char *name;
		DisplayServer::WindowResizeEdge edge;
		host::Point delta;
		Size2i min_size;
		Size2i max_size;
		host::Rect expected;
	} cases[] = {
		{ "bottom-right grows down and right", DisplayServer::WINDOW_EDGE_BOTTOM_RIGHT, { 10, 5 }, Size2i(), Size2i(), host::Rect(100, 95, 410, 333) },
		{ "top-left", DisplayServer::WINDOW_EDGE_TOP_LEFT, { 10, 5 }, Size2i(), Size2i(), host::Rect(110, 100, 390, 323) },
		{ "top", DisplayServer::WINDOW_EDGE_TOP, { 0, -20 }, Size2i(), Size2i(), host::Rect(100, 100, 400, 348) },
		{ "top-right", DisplayServer::WINDOW_EDGE_TOP_RIGHT, { 5, 5 }, Size2i(), Size2i(), host::Rect(100, 100, 405, 323) },
		{ "left", DisplayServer::WINDOW_EDGE_LEFT, { -7, 0 }, Size2i(), Size2i(), host::Rect(93, 100, 407, 328) },
		{ "right, fraction cut", DisplayServer::WINDOW_EDGE_RIGHT, { 3.9, 0 }, Size2i(), Size2i(), host::Rect(100, 100, 403, 328) },
		{ "bottom-left", DisplayServer::WINDOW_EDGE_BOTTOM_LEFT, { -4, 6 }, Size2i(), Size2i(), host::Rect(96, 94, 404, 334) },
		{ "bottom shrinks", DisplayServer::WINDOW_EDGE_BOTTOM, { 0, -8 }, Size2i(), Size2i(), host::Rect(100, 108, 400, 320) },
		{ "right stops at the maximum", DisplayServer::WINDOW_EDGE_RIGHT, { 50, 0 }, Size2i(), Size2i(820, 1000), host::Rect(100, 100, 410, 328) },
		{ "left stops at the minimum", DisplayServer::WINDOW_EDGE_LEFT, { 50, 0 }, Size2i(760, 0), Size2i(), host::Rect(120, 100, 380, 328) },
	};
	server->max_scale = 2;
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		DisplayServerMacOS::WindowData &wd = record(id);
		wd.window_object->set_frame(base, true);
		wd.min_size = c.min_size;
		wd.max_size = c.max_size;
		wd.resize_edge = c.edge;
		Event e = at_pointer(Event::TYPE_LEFT_MOUSE_DRAGGED);
		e.delta_x = c.delta.x;
		e.delta_y = c.delta.y;
		view->mouse_dragged(e);
		EXPECT_EQ(wd.window_object->frame(), c.expected);
		EXPECT_TRUE(take_events().empty()) << "no motion while resizing";
	}
	view->mouse_up(at_pointer(Event::TYPE_LEFT_MOUSE_UP));
	take_events();
	Event drag = at_pointer(Event::TYPE_LEFT_MOUSE_DRAGGED);
	drag.delta_x = 1;
	view->mouse_dragged(drag);
	EXPECT_EQ(described(), (std::vector<std::string>{ "motion (2, 0)" }));
}

TEST_F(OrvexContentViewTest, DroppedFilesReachTheCallbackOnce) {
	host::DraggingInfo info;
	info.items = {
		{ { host::PASTEBOARD_TYPE_FILE_URL, "file:///tmp/a%20b.txt" } },
		{ { "public.utf8-plain-text", "not a file" } },
		{ { host::PASTEBOARD_TYPE_FILE_URL, "file:///tmp/c.png" } },
	};
	EXPECT_EQ(view->dragging_entered(info), int(host::View::DRAG_OPERATION_COPY));
	EXPECT_EQ(view->dragging_updated(info), int(host::View::DRAG_OPERATION_COPY));
	EXPECT_FALSE(view->perform_drag_operation(info)) << "no callback set";

	std::vector<Array> calls;
	record(id).drop_files_callback = MacTestCallable::recording(&calls);
	EXPECT_TRUE(view->perform_drag_operation(info));
	ASSERT_EQ(calls.size(), 1u);
	ASSERT_EQ(calls[0].size(), 1);
	const PackedStringArray files = calls[0][0];
	ASSERT_EQ(files.size(), 2);
	EXPECT_EQ(files[0], "/tmp/a b.txt");
	EXPECT_EQ(files[1], "/tmp/c.png");

	record(id).drop_files_callback = MacTestCallable::recording(&calls, true);
	ErrorCapture capture;
	EXPECT_FALSE(view->perform_drag_operation(info));
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Method/function failed. Returning: false");
	EXPECT_EQ(capture.errors[0].message, "Failed to execute drop files callback: 'run': Method expected 0 argument(s), but called with 1.");

	std::shared_ptr<OrvexContentView> stray = std::make_shared<OrvexContentView>();
	stray->init();
	stray->set_window_id(77);
	EXPECT_FALSE(stray->perform_drag_operation(info)) << "no record";
	EXPECT_TRUE(stray->can_become_key_view());
}

TEST_F(OrvexContentViewTest, LiveResizeAnchorsTheContentsAtTheEdgesThatStayed) {
	const host::Rect base(100, 100, 400, 328);
	const int keep = host::Layer::PLACEMENT_TOP_RIGHT;
	struct Case {
		const char *name;
		host::Rect frame;
		bool transition;
		bool initial;
		int placement;
	} cases[] = {
		{ "left and top", host::Rect(90, 100, 410, 338), false, false, host::Layer::PLACEMENT_BOTTOM_RIGHT },
		{ "left and bottom", host::Rect(90, 90, 410, 338), false, false, host::Layer::PLACEMENT_TOP_RIGHT },
		{ "left only", host::Rect(90, 100, 410, 328), false, false, host::Layer::PLACEMENT_RIGHT },
		{ "right and top", host::Rect(100, 100, 410, 338), false, false, host::Layer::PLACEMENT_BOTTOM_LEFT },
		{ "right and bottom", host::Rect(100, 90, 410, 338), false, false, host::Layer::PLACEMENT_TOP_LEFT },
		{ "right only", host::Rect(100, 100, 410, 328), false, false, host::Layer::PLACEMENT_LEFT },
		{ "top only", host::Rect(100, 100, 400, 338), false, false, keep },
		{ "during a full-screen transition", host::Rect(90, 100, 410, 338), true, false, host::Layer::PLACEMENT_SCALE_AXES_INDEPENDENTLY },
		{ "first resize", host::Rect(90, 100, 410, 338), false, true, host::Layer::PLACEMENT_SCALE_AXES_INDEPENDENTLY },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		DisplayServerMacOS::WindowData &wd = record(id);
		wd.window_object->set_frame(base, true);
		wd.last_frame_rect = base;
		wd.fullscreen_transition = c.transition;
		wd.initial_resize = c.initial;
		view->set_layer_contents_placement(keep);
		view->get_layer_delegate()->set_need_redraw(false);
		const int requests = view->get_layer()->needs_display_requests;
		wd.window_object->set_frame(c.frame, true);
		EXPECT_EQ(view->get_layer_contents_placement(), c.placement);
		EXPECT_EQ(wd.last_frame_rect, c.frame);
		EXPECT_FALSE(wd.initial_resize);
		EXPECT_EQ(view->get_layer()->needs_display_requests, requests + 1);
		EXPECT_TRUE(view->get_layer_delegate()->get_need_redraw());
	}
}

TEST_F(OrvexContentViewTest, TheLayerDrawsAFrameOnlyDuringALiveResize) {
	os->set_main_loop(memnew(RecordingMainLoop));
	OrvexContentLayerDelegate *delegate = view->get_layer_delegate();
	host::Layer *layer = view->get_layer().get();
	struct Case {
		const char *name;
		bool main_loop;
		bool live;
		bool need_redraw;
		bool inside_iteration;
		int iterations;
		int redraws;
	} cases[] = {
		{ "live resize", true, true, true, false, 1, 1 },
		{ "not resizing", true, false, true, false, 0, 0 },
		{ "nothing new", true, true, false, false, 0, 0 },
		{ "inside a running frame", true, true, true, true, 1, 1 },
		{ "no main loop", false, true, true, false, 0, 0 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		MainLoop *saved = os->get_main_loop();
		if (!c.main_loop) {
			os->set_main_loop(nullptr);
		}
		main_double::record().iteration = 0;
		main_double::record().redraw_requests = 0;
		server->set_live_resizing(c.live);
		delegate->set_need_redraw(c.need_redraw);
		if (c.inside_iteration) {
			main_double::script().on_iteration = [&](int) { delegate->display_layer(layer); };
			Main::iteration();
			main_double::script().on_iteration = nullptr;
		} else {
			delegate->display_layer(layer);
		}
		EXPECT_EQ(main_double::record().iteration, c.iterations);
		EXPECT_EQ(main_double::record().redraw_requests, c.redraws);
		if (c.redraws) {
			EXPECT_FALSE(delegate->get_need_redraw());
		}
		os->set_main_loop(saved);
	}
	server->set_live_resizing(false);
	os->delete_main_loop();
}

TEST_F(OrvexContentViewTest, ViewSetUpTrackingObserversAndKeyView) {
	EXPECT_EQ(view->get_registered_dragged_types(), (std::vector<std::string>{ host::PASTEBOARD_TYPE_FILE_URL }));
	EXPECT_EQ(view->get_layer_contents_redraw_policy(), 2);
	std::shared_ptr<host::Layer> layer = view->get_layer();
	EXPECT_EQ(layer->edge_antialiasing_mask, 0u);
	EXPECT_EQ(layer->animations_removed, 1);
	EXPECT_EQ(layer->autoresizing_mask, uint64_t(18));
	EXPECT_TRUE(layer->needs_display_on_bounds_change);

	view->update_tracking_areas();
	view->update_tracking_areas();
	ASSERT_EQ(view->get_tracking_areas().size(), 1u) << "the old area is replaced";
	EXPECT_EQ(view->get_tracking_areas()[0]->options, 0x215u);
	EXPECT_EQ(view->get_tracking_areas()[0]->rect, view->bounds());

	EXPECT_NO_THROW(view->remove_observer("stranger", "frame"));
	view->add_observer("watcher", "frame");
	view->remove_observer("watcher", "frame");
	EXPECT_NO_THROW(view->remove_observer("watcher", "frame")) << "a second removal is ignored too";
	EXPECT_EQ(view->count_observers(), 0);

	EXPECT_TRUE(view->can_become_key_view());
	record(id).no_focus = true;
	EXPECT_FALSE(view->can_become_key_view());
}

} // namespace
