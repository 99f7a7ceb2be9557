#pragma once

// Windows for the window-management and window-mode tests: records made
// directly on a configured screen layout, so that positions and sizes follow
// from the layout and the scale alone.

#include "platform/host/application.h"
#include "platform/host/run_loop.h"
#include "platform/host/screen.h"
#include "platform/host/window.h"
#include "platform/macos/orvex_application.h"
#include "platform/macos/orvex_content_view.h"
#include "platform/macos/orvex_window.h"
#include "tests/support/display_server_macos_fixture.h"
#include "tests/support/macos_test_callable.h"
#include "tests/test_utils.h"

#include <algorithm>
#include <vector>

// A screen of the frame (points) with a 25-point menu bar at its top.
inline host::ScreenInfo manage_screen(const host::Rect &p_frame, double p_scale) {
	host::ScreenInfo info;
	info.frame = p_frame;
	info.visible_frame = host::Rect(p_frame.origin.x, p_frame.origin.y, p_frame.size.width, p_frame.size.height - 25);
	info.backing_scale = p_scale;
	return info;
}

// A window-event callback that appends each event to *r_events.
inline Callable manage_event_recorder(std::vector<int> *r_events) {
	return MacTestCallable::make([r_events](const Variant **p_arguments, int p_argcount) {
		r_events->push_back(p_argcount > 0 ? int(*p_arguments[0]) : -1);
	});
}

class DisplayServerMacOSManageTest : public DisplayServerMacOSTest {
protected:
	static constexpr uint64_t MANAGE_STYLE_BORDERED = 7;
	static constexpr uint64_t MANAGE_STYLE_RESIZABLE = 15;
	float manage_scale = 1.0f;

	// The server on the screens (by default one 1440x900-point screen) with
	// the largest screen scale p_scale, and the shared application.
	void manage_start(float p_scale, std::vector<host::ScreenInfo> p_screens = {}) {
		if (p_screens.empty()) {
			p_screens.push_back(manage_screen(host::Rect(0, 0, 1440, 900), p_scale));
		}
		host::screens::_set_screens(p_screens);
		OrvexApplication::shared_orvex();
		make_server();
		manage_scale = p_scale;
		DisplayServerMacOSTestAccess::max_screen_scale(ds) = p_scale;
		DisplayServerMacOSTestAccess::screens_origin_dirty(ds) = true;
	}

	// A shown window record whose content rectangle is p_content (screen
	// points); its content size in pixels is kept as the window delegate
	// would keep it.
	DisplayServer::WindowID manage_add_window(const host::Rect &p_content, uint64_t p_style = MANAGE_STYLE_RESIZABLE) {
		const DisplayServer::WindowID id = DisplayServerMacOSTestAccess::next_window_id(ds)++;
		DisplayServerMacOS::WindowData &wd = DisplayServerMacOSTestAccess::windows(ds)[id];
		wd.window_object = host::Window::create<OrvexWindow>(p_content, p_style, host::Window::BACKING_BUFFERED, false);
		wd.window_object->set_window_id(id);
		wd.content_view = std::make_shared<OrvexContentView>();
		wd.window_object->set_content_view(wd.content_view);
		wd.window_object->order_front();
		const int s = std::max(1, int(manage_scale));
		wd.size = Size2i(int(p_content.size.width) * s, int(p_content.size.height) * s);
		return id;
	}

	host::Window *manage_window(DisplayServer::WindowID p_id) {
		return record(p_id).window_object.get();
	}

	static void manage_pump() {
		host::RunLoop::get_main()->run_in_mode(host::RunLoop::MODE_DEFAULT, 0, false);
	}

	static uint64_t manage_presentation() {
		return host::Application::shared()->get_presentation_options();
	}
};
