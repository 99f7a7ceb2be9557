#include "platform/macos/display_server_macos.h"

#include "platform/host/clock.h"
#include "platform/host/cursor.h"
#include "platform/host/event.h"
#include "platform/host/screen.h"
#include "platform/macos/orvex_content_view.h"
#include "platform/macos/orvex_core_cursor.h"
#include "platform/macos/orvex_window.h"

namespace {

// The system reports warps and motion on the time scale of its uptime.
double mouse_system_uptime() {
	return host::Clock::now();
}

double mouse_main_display_height() {
	return host::screens::display_bounds(host::screens::main_display_id()).size.height;
}

bool mouse_mode_shows_cursor(DisplayServer::MouseMode p_mode) {
	return p_mode == DisplayServer::MOUSE_MODE_VISIBLE || p_mode == DisplayServer::MOUSE_MODE_CONFINED;
}

// The content view's frame in screen points, or a zero rectangle without a
// window or view.
host::Rect mouse_content_rect_on_screen(const DisplayServerMacOS::WindowData &p_wd) {
	if (!p_wd.window_object || !p_wd.content_view) {
		return host::Rect();
	}
	return p_wd.window_object->convert_rect_to_screen(p_wd.content_view->frame());
}

} // namespace

void DisplayServerMacOS::update_mouse_mode() {
	MutexLock lock(display_server_lock);

	const MouseMode wanted = mouse_mode_override_enabled ? mouse_mode_override : mouse_mode_base;
	const MouseMode previous = mouse_mode;
	if (wanted == previous) {
		return;
	}

	WindowID window_id = get_focused_window_or_popup();
	if (!windows.has(window_id)) {
		window_id = MAIN_WINDOW_ID;
	}
	// Without any window, only the pointer itself changes.
	WindowData *wd = windows.getptr(window_id);
	OrvexWindow *window = wd ? wd->window_object.get() : nullptr;

	if (mouse_mode_shows_cursor(wanted) && !mouse_mode_shows_cursor(previous)) {
		// The window under the re-appearing cursor gets its enter event.
		notify_mouse_enter(get_window_at_screen_position(mouse_get_position()));
	}

	const uint32_t main_display = host::screens::main_display_id();
	const bool hide = mouse_mode_shows_cursor(previous);
	switch (wanted) {
		case MOUSE_MODE_HIDDEN: {
			if (hide) {
				host::pointer::hide_cursor(main_display);
			}
			if (window) {
				window->set_movable(true);
			}
			host::pointer::associate_mouse_and_cursor_position(true);
		} break;
		case MOUSE_MODE_CAPTURED: {
			if (hide) {
				host::pointer::hide_cursor(main_display);
			}
			host::pointer::associate_mouse_and_cursor_position(false);
			if (window) {
				window->set_movable(false);
			}
			if (window && wd->content_view) {
				const host::Rect frame = wd->content_view->frame();
				const host::Rect centre = window->convert_rect_to_screen(host::Rect(frame.size.width / 2, frame.size.height / 2, 0, 0));
				host::pointer::warp(host::Point{ centre.origin.x, mouse_main_display_height() - centre.origin.y });
			}
		} break;
		case MOUSE_MODE_CONFINED: {
			host::pointer::show_cursor(main_display);
			if (window) {
				window->set_movable(false);
			}
			host::pointer::associate_mouse_and_cursor_position(false);
		} break;
		case MOUSE_MODE_CONFINED_HIDDEN: {
			if (hide) {
				host::pointer::hide_cursor(main_display);
			}
			if (window) {
				window->set_movable(false);
			}
			host::pointer::associate_mouse_and_cursor_position(false);
		} break;
		case MOUSE_MODE_VISIBLE: {
			host::pointer::show_cursor(main_display);
			if (window) {
				window->set_movable(true);
			}
			host::pointer::associate_mouse_and_cursor_position(true);
		} break;
		default:
			break;
	}

	// The first motion after the change carries the jump it caused.
	last_warp_time = mouse_system_uptime();
	ignore_next_warp = true;
	warp_events.clear();

	mouse_mode = wanted;
	if (mouse_mode_shows_cursor(wanted)) {
		update_cursor_shape();
	}
}

bool DisplayServerMacOS::filter_confined_motion(WindowData &p_wd, host::Point &r_delta, host::Point &r_location, double p_timestamp) {
	MutexLock lock(display_server_lock);

	if (ignore_next_warp) {
		if (p_timestamp >= last_warp_time) {
			ignore_next_warp = false;
		}
		return true;
	}
	if (mouse_mode != MOUSE_MODE_CONFINED && mouse_mode != MOUSE_MODE_CONFINED_HIDDEN) {
		return false;
	}
	if (p_timestamp < last_warp_time) {
		return true;
	}

	// The motion of earlier warps is not the user's.
	for (List<WarpEvent>::Element *E = warp_events.front(); E;) {
		List<WarpEvent>::Element *next = E->next();
		if (E->get().timestamp < p_timestamp) {
			r_delta.x -= E->get().delta.x;
			r_delta.y -= E->get().delta.y;
			warp_events.erase(E);
		}
		E = next;
	}

	if (!p_wd.window_object || !p_wd.content_view) {
		return false;
	}
	const host::Rect content = mouse_content_rect_on_screen(p_wd);
	const double height = mouse_main_display_height();
	const host::Point location = host::pointer::location();

	const double x = CLAMP(location.x + r_delta.x, content.origin.x, content.origin.x + content.size.width);
	const double y = CLAMP(location.y + r_delta.y, (height - content.origin.y) - content.size.height, height - content.origin.y);

	r_delta = host::Point{ x - location.x, y - location.y };
	r_location = p_wd.window_object->convert_point_from_screen(host::Point{ x, height - y });

	host::pointer::warp(host::Point{ x, y });
	last_warp_time = mouse_system_uptime();
	WarpEvent warp;
	warp.timestamp = last_warp_time;
	warp.delta = r_delta;
	warp_events.push_back(warp);
	return false;
}

void DisplayServerMacOS::update_cursor_shape() {
	MutexLock lock(display_server_lock);

	if (cursor_shape < 0 || cursor_shape >= CURSOR_MAX) {
		return;
	}
	if (custom_cursors[cursor_shape]) {
		custom_cursors[cursor_shape]->set();
		return;
	}

	std::shared_ptr<host::Cursor> cursor;
	switch (cursor_shape) {
		case CURSOR_ARROW:
		case CURSOR_WAIT:
		case CURSOR_BUSY:
			cursor = host::Cursor::system(host::Cursor::KIND_ARROW);
			break;
		case CURSOR_IBEAM:
			cursor = host::Cursor::system(host::Cursor::KIND_IBEAM);
			break;
		case CURSOR_POINTING_HAND:
			cursor = host::Cursor::system(host::Cursor::KIND_POINTING_HAND);
			break;
		case CURSOR_CROSS:
			cursor = host::Cursor::system(host::Cursor::KIND_CROSSHAIR);
			break;
		case CURSOR_DRAG:
			cursor = host::Cursor::system(host::Cursor::KIND_CLOSED_HAND);
			break;
		case CURSOR_CAN_DROP:
			cursor = host::Cursor::system(host::Cursor::KIND_OPEN_HAND);
			break;
		case CURSOR_FORBIDDEN:
			cursor = host::Cursor::system(host::Cursor::KIND_OPERATION_NOT_ALLOWED);
			break;
		case CURSOR_VSIZE:
			cursor = system_cursor_with_fallback(host::Cursor::KIND_WINDOW_RESIZE_NORTH_SOUTH, host::Cursor::KIND_RESIZE_UP_DOWN);
			break;
		case CURSOR_HSIZE:
			cursor = system_cursor_with_fallback(host::Cursor::KIND_WINDOW_RESIZE_EAST_WEST, host::Cursor::KIND_RESIZE_LEFT_RIGHT);
			break;
		case CURSOR_BDIAGSIZE:
			cursor = system_cursor_with_fallback(host::Cursor::KIND_WINDOW_RESIZE_NORTH_EAST_SOUTH_WEST, -1);
			break;
		case CURSOR_FDIAGSIZE:
			cursor = system_cursor_with_fallback(host::Cursor::KIND_WINDOW_RESIZE_NORTH_WEST_SOUTH_EAST, -1);
			break;
		case CURSOR_MOVE:
			cursor = std::make_shared<OrvexCoreCursor>(OrvexCoreCursor::MOVE_CURSOR_TYPE);
			break;
		case CURSOR_VSPLIT:
			cursor = host::Cursor::system(host::Cursor::KIND_RESIZE_UP_DOWN);
			break;
		case CURSOR_HSPLIT:
			cursor = host::Cursor::system(host::Cursor::KIND_RESIZE_LEFT_RIGHT);
			break;
		case CURSOR_HELP:
			cursor = system_cursor_with_fallback(host::Cursor::KIND_HELP, -1);
			break;
		default:
			break;
	}
	if (cursor) {
		cursor->set();
	}
}

std::shared_ptr<host::Cursor> DisplayServerMacOS::system_cursor_with_fallback(int p_kind, int p_fallback) {
	std::shared_ptr<host::Cursor> cursor = host::Cursor::system((host::Cursor::Kind)p_kind);
	if (cursor) {
		return cursor;
	}
	if (p_fallback >= 0) {
		cursor = host::Cursor::system((host::Cursor::Kind)p_fallback);
		if (cursor) {
			return cursor;
		}
	}
	return host::Cursor::system(host::Cursor::KIND_ARROW);
}

void DisplayServerMacOS::mouse_set_mode(MouseMode p_mode) {
	ERR_FAIL_INDEX(p_mode, MouseMode::MOUSE_MODE_MAX);
	if (p_mode == mouse_mode_base) {
		return;
	}
	mouse_mode_base = p_mode;
	update_mouse_mode();
}

DisplayServer::MouseMode DisplayServerMacOS::mouse_get_mode() const {
	return mouse_mode;
}

void DisplayServerMacOS::mouse_set_mode_override(MouseMode p_mode) {
	ERR_FAIL_INDEX(p_mode, MouseMode::MOUSE_MODE_MAX);
	if (p_mode == mouse_mode_override) {
		return;
	}
	mouse_mode_override = p_mode;
	update_mouse_mode();
}

DisplayServer::MouseMode DisplayServerMacOS::mouse_get_mode_override() const {
	return mouse_mode_override;
}

void DisplayServerMacOS::mouse_set_mode_override_enabled(bool p_override_enabled) {
	if (p_override_enabled == mouse_mode_override_enabled) {
		return;
	}
	mouse_mode_override_enabled = p_override_enabled;
	update_mouse_mode();
}

bool DisplayServerMacOS::mouse_is_mode_override_enabled() const {
	return mouse_mode_override_enabled;
}

void DisplayServerMacOS::warp_mouse(const Point2i &p_position) {
	MutexLock lock(display_server_lock);

	if (mouse_mode == MOUSE_MODE_CAPTURED) {
		return;
	}
	WindowID window_id = get_focused_window_or_popup();
	if (!windows.has(window_id)) {
		window_id = MAIN_WINDOW_ID;
	}
	const WindowData *wd = windows.getptr(window_id);
	if (!wd || !wd->window_object || !wd->content_view) {
		return;
	}
	const float scale = screen_get_max_scale();
	const float view_height = (float)wd->content_view->frame().size.height;
	const float x = p_position.x / scale;
	const float y = view_height - p_position.y / scale;
	const host::Rect on_screen = wd->window_object->convert_rect_to_screen(host::Rect(x, y, 0, 0));

	host::pointer::associate_mouse_and_cursor_position(false);
	host::pointer::warp(host::Point{ on_screen.origin.x, mouse_main_display_height() - on_screen.origin.y });
	if (mouse_mode != MOUSE_MODE_CONFINED && mouse_mode != MOUSE_MODE_CONFINED_HIDDEN) {
		host::pointer::associate_mouse_and_cursor_position(true);
	}
}

Point2i DisplayServerMacOS::mouse_get_position() const {
	MutexLock lock(display_server_lock);

	const host::Point location = host::event_state::mouse_location();
	const int s = MAX(1, (int)screen_get_max_scale());
	const int count = host::screens::count();
	for (int i = 0; i < count; i++) {
		const host::ScreenInfo *screen = host::screens::at(i);
		if (screen && screen->frame.contains(location)) {
			const Point2i origin = get_screens_origin();
			return Point2i((int)location.x * s - origin.x, origin.y - (int)location.y * s);
		}
	}
	return Point2i();
}

BitField<MouseButtonMask> DisplayServerMacOS::mouse_get_button_state() const {
	const uint64_t buttons = host::event_state::pressed_mouse_buttons();
	// Left, right and middle keep their bits; the system's buttons 3 and 4
	// become the two extra buttons; higher ones are dropped.
	const int64_t mask = (int64_t)((buttons & 7) | (((buttons >> 3) << 7) & 0x1FF));
	return BitField<MouseButtonMask>(mask);
}
