#pragma once

// Shared by the event-routing, pump and creation tests of the macOS display
// server: a server whose window-geometry and pointer queries
// answer set values, so that popup handling is tested on its own.

#include "tests/support/display_server_macos_fixture.h"
#include "tests/support/macos_test_callable.h"

#include <functional>
#include <map>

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

	// Records the window's events as "<id> <event>".
	void watch(DisplayServer::WindowID p_id) {
		record(p_id).event_callback = MacTestCallable::make_with_array([this, p_id](const Array &p_args) {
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
