#pragma once

// Shared by the event-routing, pump and creation tests of the macOS display
// server: a callable that runs a function with the call's arguments (and can
// fail instead), and a server whose window-geometry and pointer queries
// answer set values, so that popup handling is tested on its own.

#include "core/variant/callable.h"
#include "tests/support/display_server_macos_fixture.h"

#include <functional>
#include <map>

class MacEventFunctionCallable : public CallableCustom {
public:
	std::function<void(const Array &)> function;
	bool fail = false;
	Variant result;

	static bool _equal(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a == p_b; }
	static bool _less(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a < p_b; }
	uint32_t hash() const override { return 37; }
	String get_as_text() const override { return "MacEventFunctionCallable"; }
	CompareEqualFunc get_compare_equal_func() const override { return _equal; }
	CompareLessFunc get_compare_less_func() const override { return _less; }
	ObjectID get_object() const override { return ObjectID(); }
	bool is_valid() const override { return true; }
	StringName get_method() const override { return "run"; }
	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override {
		if (fail) {
			r_call_error.error = Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS;
			r_call_error.expected = 0;
			return;
		}
		r_call_error.error = Callable::CallError::CALL_OK;
		Array args;
		for (int i = 0; i < p_argcount; i++) {
			args.push_back(*p_arguments[i]);
		}
		if (function) {
			function(args);
		}
		r_return_value = result;
	}

	static Callable make(std::function<void(const Array &)> p_function, bool p_fail = false, const Variant &p_result = Variant()) {
		MacEventFunctionCallable *custom = memnew(MacEventFunctionCallable);
		custom->function = std::move(p_function);
		custom->fail = p_fail;
		custom->result = p_result;
		return Callable(custom);
	}
};

// Window rectangles, popup safe rectangles and the mouse position come from
// the fields; everything else is the real server.
class MacEventGeometryServer : public DisplayServerMacOS {
public:
	std::map<WindowID, Rect2i> rects;
	std::map<WindowID, Rect2i> safe_rects;
	Point2i mouse;
	float max_scale = 1.0f;

	using DisplayServerMacOS::DisplayServerMacOS;

	Point2i window_get_position_with_decorations(WindowID p_window) const override { return rects.count(p_window) ? rects.at(p_window).position : Point2i(); }
	Size2i window_get_size_with_decorations(WindowID p_window) const override { return rects.count(p_window) ? rects.at(p_window).size : Size2i(); }
	Rect2i window_get_popup_safe_rect(WindowID p_window) const override { return safe_rects.count(p_window) ? safe_rects.at(p_window) : Rect2i(); }
	Point2i mouse_get_position() const override { return mouse; }
	float screen_get_max_scale() const override { return max_scale; }
};

// A fixture on MacEventGeometryServer with a main window and helpers that
// make windows and record their window events.
class MacEventServerTest : public DisplayServerMacOSTest {
protected:
	MacEventGeometryServer *server = nullptr;
	// "<window> <event>" per window event, in order.
	std::vector<std::string> window_events;

	void SetUp() override {
		DisplayServerMacOSTest::SetUp();
		Error err = OK;
		server = memnew(MacEventGeometryServer("dummy", DisplayServer::WINDOW_MODE_WINDOWED, DisplayServer::VSYNC_ENABLED, 0, nullptr, Size2i(640, 480), DisplayServer::SCREEN_PRIMARY, DisplayServer::CONTEXT_ENGINE, 0, err));
		ASSERT_EQ(err, OK);
		ds = server;
		watch(DisplayServer::MAIN_WINDOW_ID);
	}

	DisplayServerMacOS::WindowData &record(DisplayServer::WindowID p_id) { return DisplayServerMacOSTestAccess::windows(server)[p_id]; }

	// Records the window's events as "<id> <event>".
	void watch(DisplayServer::WindowID p_id) {
		record(p_id).event_callback = MacEventFunctionCallable::make([this, p_id](const Array &p_args) {
			window_events.push_back(std::to_string(p_id) + " " + std::to_string(int(p_args[0])));
		});
	}

	// A new window at the rectangle, watched.
	DisplayServer::WindowID make_window(const Rect2i &p_rect) {
		const DisplayServer::WindowID id = DisplayServerMacOSTestAccess::create_window(server, DisplayServer::WINDOW_MODE_WINDOWED, p_rect);
		server->rects[id] = p_rect;
		watch(id);
		return id;
	}
};
