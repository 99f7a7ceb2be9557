#include "platform/macos/display_server_macos.h"

#include "core/input/input.h"
#include "core/math/geometry_2d.h"
#include "core/os/os.h"
#include "core/os/thread.h"
#include "platform/host/application.h"
#include "platform/host/notifier.h"
#include "platform/macos/orvex_content_view.h"
#include "platform/macos/orvex_window.h"
#include "platform/macos/macos_callback.h"

// Posted when the last open popup closes, the counterpart of the
// notification posted when one opens.
static const char *const PUMP_END_MENU_TRACKING = "com.apple.HIToolbox.endMenuTrackingNotification";
// Clicks this soon after a popup opened never close popups.
static constexpr uint64_t PUMP_POPUP_CLICK_GRACE_MSEC = 249;

void DisplayServerMacOS::_process_events(bool p_pump) {
	ERR_FAIL_COND(!Thread::is_main_thread());

	if (p_pump) {
		host::Application *app = host::Application::shared();
		host::Event event;
		while (app && app->next_event(host::Event::MASK_ANY, true, event)) {
			app->send_event(event);
		}
	}

	// Each entry leaves the list before its call, so that a callback that
	// runs the pass again does not see itself.
	while (!pending_menu_calls.is_empty()) {
		const Variant meta = pending_menu_calls.front()->get().meta;
		const Callable callback = pending_menu_calls.front()->get().callback;
		pending_menu_calls.erase(pending_menu_calls.front());

		const Variant *args[1] = { &meta };
		MACOS_CALL_REPORTING(callback, args, 1, "menu callback", nullptr);
	}

	if (!dropping_events) {
		process_key_events();
		Input::get_singleton()->flush_buffered_events();
	}

	MutexLock lock(display_server_lock);
	for (KeyValue<WindowID, WindowData> &E : windows) {
		WindowData &wd = E.value;
		if (!wd.window_object) {
			continue;
		}
		if (wd.mouse_passthrough) {
			if (!wd.window_object->get_ignores_mouse_events()) {
				wd.window_object->set_ignores_mouse_events(true);
			}
		} else if (wd.passthrough_region.size() >= 1) {
			const host::Point location = wd.window_object->mouse_location_outside_of_event_stream();
			const double height = wd.content_view ? wd.content_view->frame().size.height : 0.0;
			const float scale = screen_get_max_scale();
			wd.mouse_position.x = (int)(location.x * scale);
			wd.mouse_position.y = (int)((height - location.y) * scale);
			Input::get_singleton()->set_mouse_position(Vector2(wd.mouse_position));
			if (Geometry2D::is_point_in_polygon(Vector2(wd.mouse_position), wd.passthrough_region)) {
				if (wd.window_object->get_ignores_mouse_events()) {
					wd.window_object->set_ignores_mouse_events(false);
				}
			} else if (!wd.window_object->get_ignores_mouse_events()) {
				wd.window_object->set_ignores_mouse_events(true);
			}
		} else if (wd.window_object->get_ignores_mouse_events()) {
			wd.window_object->set_ignores_mouse_events(false);
		}
	}
}

void DisplayServerMacOS::process_events() {
	_process_events(true);
}

void DisplayServerMacOS::force_process_and_drop_events() {
	ERR_FAIL_COND(!Thread::is_main_thread());
	dropping_events = true;
	process_events();
	dropping_events = false;
}

void DisplayServerMacOS::unregister_popup(WindowID p_window) {
	MutexLock lock(display_server_lock);
	const bool had_popups = !open_popups.is_empty();
	List<WindowID>::Element *E = open_popups.front();
	while (E && E->get() != p_window) {
		E = E->next();
	}
	if (E == nullptr) {
		return;
	}
	// The popup and every popup opened after it leave the list; the later
	// ones are asked to close.
	while (E) {
		List<WindowID>::Element *next = E->next();
		const WindowID id = E->get();
		open_popups.erase(E);
		if (id != p_window && windows.has(id)) {
			send_window_event(windows[id], WINDOW_EVENT_CLOSE_REQUEST);
		}
		E = next;
	}
	if (had_popups && open_popups.is_empty()) {
		host::Notifier::distributed().post(PUMP_END_MENU_TRACKING, POPUP_WINDOW_IDENTIFIER);
	}
}

bool DisplayServerMacOS::handle_popup_click(bool p_close_all) {
	MutexLock lock(display_server_lock);
	const bool was_empty = open_popups.is_empty();

	if (p_close_all) {
		bool closed = false;
		if (!open_popups.is_empty()) {
			const WindowID oldest = open_popups.front()->get();
			if (windows.has(oldest)) {
				send_window_event(windows[oldest], WINDOW_EVENT_CLOSE_REQUEST);
			}
			closed = true;
		}
		if (!was_empty) {
			host::Notifier::distributed().post(PUMP_END_MENU_TRACKING, POPUP_WINDOW_IDENTIFIER);
		}
		return closed;
	}

	const uint64_t delta = OS::get_singleton()->get_ticks_msec() - popup_open_time;
	if (delta <= PUMP_POPUP_CLICK_GRACE_MSEC) {
		return false;
	}
	if (open_popups.is_empty()) {
		return false;
	}

	const Point2i mouse = mouse_get_position();
	bool closed = false;
	bool found = false;
	WindowID newer = INVALID_WINDOW_ID;
	for (List<WindowID>::Element *E = open_popups.back(); E; E = E->prev()) {
		const WindowID popup = E->get();
		const Rect2i rect(window_get_position_with_decorations(popup), window_get_size_with_decorations(popup));
		const Rect2i safe_rect = window_get_popup_safe_rect(popup);
		if (rect.has_point(mouse) || (safe_rect != Rect2i() && safe_rect.has_point(mouse))) {
			found = true;
			// The popup right above the one under the mouse closes, and its
			// own popups with it.
			if (newer != INVALID_WINDOW_ID && windows.has(newer)) {
				send_window_event(windows[newer], WINDOW_EVENT_CLOSE_REQUEST);
				closed = true;
			} else if (newer != INVALID_WINDOW_ID) {
				closed = true;
			}
			break;
		}
		newer = popup;
	}
	if (!found) {
		const WindowID oldest = open_popups.front()->get();
		if (windows.has(oldest)) {
			send_window_event(windows[oldest], WINDOW_EVENT_CLOSE_REQUEST);
		}
		closed = true;
	}
	if (!was_empty && open_popups.is_empty()) {
		host::Notifier::distributed().post(PUMP_END_MENU_TRACKING, POPUP_WINDOW_IDENTIFIER);
	}
	return closed;
}
