#include "platform/macos/display_server_macos.h"

#include "core/os/os.h"
#include "platform/host/notifier.h"
#include "platform/macos/orvex_application.h"
#include "platform/macos/orvex_window.h"

namespace {

const char *const TRANSIENT_BEGIN_MENU_TRACKING = "com.apple.HIToolbox.beginMenuTrackingNotification";

bool transient_is_child_window(const std::shared_ptr<host::Window> &p_parent, const std::shared_ptr<host::Window> &p_child) {
	if (!p_parent || !p_child) {
		return false;
	}
	for (const std::shared_ptr<host::Window> &child : p_parent->child_windows()) {
		if (child == p_child) {
			return true;
		}
	}
	return false;
}

int transient_screen_of(const std::shared_ptr<OrvexWindow> &p_window) {
	return p_window ? p_window->screen_index() : -1;
}

// Puts a window above its transient parent (or above the main window) without
// making it key.
void transient_order_without_focus(DisplayServerMacOS *p_ds, DisplayServer::WindowID p_window) {
	DisplayServerMacOS::WindowData &wd = p_ds->get_window(p_window);
	if (!wd.window_object) {
		return;
	}
	if (wd.transient_parent != DisplayServer::INVALID_WINDOW_ID && p_ds->has_window(wd.transient_parent) && p_ds->get_window(wd.transient_parent).window_object) {
		wd.window_object->order_window(host::Window::ORDER_ABOVE, p_ds->get_window(wd.transient_parent).window_object->window_number());
	} else if (p_window != DisplayServer::MAIN_WINDOW_ID && p_ds->has_window(DisplayServer::MAIN_WINDOW_ID) && p_ds->get_window(DisplayServer::MAIN_WINDOW_ID).window_object) {
		wd.window_object->order_window(host::Window::ORDER_ABOVE, p_ds->get_window(DisplayServer::MAIN_WINDOW_ID).window_object->window_number());
	} else {
		wd.window_object->order_front();
	}
}

} // namespace

void DisplayServerMacOS::_popup_close_request(WindowID p_window) {
	if (windows.has(p_window)) {
		send_window_event(windows[p_window], WINDOW_EVENT_CLOSE_REQUEST);
	}
}

/* sub-windows */

DisplayServer::WindowID DisplayServerMacOS::create_sub_window(WindowMode p_mode, VSyncMode p_vsync_mode, uint32_t p_flags, const Rect2i &p_rect, bool p_exclusive, WindowID p_transient_parent) {
	MutexLock lock(display_server_lock);

	const WindowID id = _create_window(p_mode, p_vsync_mode, p_rect);
	ERR_FAIL_COND_V_MSG(id == INVALID_WINDOW_ID, INVALID_WINDOW_ID, "Failed to create sub window.");

	for (int i = 0; i < WINDOW_FLAG_MAX; i++) {
		if (p_flags & (1u << i)) {
			window_set_flag(WindowFlags(i), true, id);
		}
	}
	// No rendering device is made on this platform yet (`rendering_device`
	// stays null), so there is no device screen to make for the window.
	window_set_exclusive(id, p_exclusive);
	if (p_transient_parent != INVALID_WINDOW_ID) {
		window_set_transient(id, p_transient_parent);
	}
	return id;
}

void DisplayServerMacOS::show_window(WindowID p_id) {
	// Only windows made by `create_sub_window` (and the main window) are shown;
	// an unknown id is reported rather than given an empty record.
	ERR_FAIL_COND(!windows.has(p_id));

	if (p_id == MAIN_WINDOW_ID) {
		if (OrvexApplication *app = dynamic_cast<OrvexApplication *>(host::Application::shared())) {
			app->activate_application();
		}
	}

	register_popup(p_id);

	WindowData &wd = windows[p_id];
	if (!wd.window_object || wd.window_object->is_miniaturized()) {
		return;
	}
	if (!wd.no_focus) {
		wd.window_object->make_key_and_order_front();
	} else {
		transient_order_without_focus(this, p_id);
	}
}

void DisplayServerMacOS::delete_sub_window(WindowID p_id) {
	MutexLock lock(display_server_lock);

	ERR_FAIL_COND(!windows.has(p_id));
	ERR_FAIL_COND_MSG(p_id == MAIN_WINDOW_ID, "Main window can't be deleted");

	// The close handling destroys the record, and with it the record's
	// reference: keep the window alive through its own close.
	const std::shared_ptr<OrvexWindow> window = windows[p_id].window_object;
	if (window) {
		window->set_content_view(nullptr);
		window->close();
	}

	const WindowID win_id = get_window_at_screen_position(mouse_get_position());
	if (win_id != mouse_over_window) {
		if (mouse_over_window != INVALID_WINDOW_ID && windows.has(mouse_over_window)) {
			send_window_event(windows[mouse_over_window], WINDOW_EVENT_MOUSE_EXIT);
		}
		mouse_over_window = win_id;
		if (win_id != INVALID_WINDOW_ID && windows.has(win_id)) {
			send_window_event(windows[win_id], WINDOW_EVENT_MOUSE_ENTER);
		}
	}
}

/* transient links */

void DisplayServerMacOS::window_set_transient(WindowID p_window, WindowID p_parent) {
	MutexLock lock(display_server_lock);

	ERR_FAIL_COND(p_window == p_parent);
	ERR_FAIL_COND(!windows.has(p_window));

	WindowData &wd_window = windows[p_window];

	ERR_FAIL_COND(wd_window.transient_parent == p_parent);

	if (p_parent == INVALID_WINDOW_ID) {
		// Detach.
		ERR_FAIL_COND(!windows.has(wd_window.transient_parent));

		WindowData &wd_parent = windows[wd_window.transient_parent];

		wd_window.transient_parent = INVALID_WINDOW_ID;
		wd_parent.transient_children.erase(p_window);

		if (wd_window.window_object && transient_is_child_window(wd_parent.window_object, wd_window.window_object)) {
			wd_parent.window_object->remove_child_window(wd_window.window_object);
		}
		if (wd_window.window_object) {
			wd_window.window_object->set_collection_behavior(host::Window::COLLECTION_FULL_SCREEN_PRIMARY);
		}
	} else {
		// Only becoming transient is refused to an on-top window: one that
		// became on top while transient can still be detached (its parent's
		// close depends on that).
		ERR_FAIL_COND_MSG(wd_window.on_top, "Windows with the 'on top' can't become transient.");
		ERR_FAIL_COND(!windows.has(p_parent));
		ERR_FAIL_COND_MSG(wd_window.transient_parent != INVALID_WINDOW_ID, "Window already has a transient parent");

		// The walks up the chain (levels, popups) must end: a window never
		// becomes the transient child of one of its own transient children.
		bool makes_cycle = false;
		WindowID ancestor = p_parent;
		for (int steps = 0; ancestor != INVALID_WINDOW_ID && steps <= windows.size(); steps++) {
			if (ancestor == p_window) {
				makes_cycle = true;
				break;
			}
			const WindowData *wd_ancestor = windows.getptr(ancestor);
			ancestor = wd_ancestor ? wd_ancestor->transient_parent : INVALID_WINDOW_ID;
		}
		ERR_FAIL_COND_MSG(makes_cycle, "A window can't become transient to one of its own transient children.");

		wd_window.transient_parent = p_parent;
		windows[p_parent].transient_children.insert(p_window);

		reparent_check(p_window);
	}
}

void DisplayServerMacOS::window_set_exclusive(WindowID p_window, bool p_exclusive) {
	MutexLock lock(display_server_lock);
	ERR_FAIL_COND(!windows.has(p_window));
	WindowData &wd = windows[p_window];
	if (wd.exclusive != p_exclusive) {
		wd.exclusive = p_exclusive;
		reparent_check(p_window);
	}
}

void DisplayServerMacOS::reparent_check(WindowID p_window) {
	ERR_FAIL_COND(!windows.has(p_window));
	WindowData &wd = windows[p_window];
	const int screen = transient_screen_of(wd.window_object);

	if (wd.transient_parent != INVALID_WINDOW_ID && windows.has(wd.transient_parent) && wd.window_object) {
		WindowData &wd_parent = windows[wd.transient_parent];
		const int parent_screen = transient_screen_of(wd_parent.window_object);
		if (wd_parent.window_object) {
			if (parent_screen == screen) {
				if (!transient_is_child_window(wd_parent.window_object, wd.window_object)) {
					wd.window_object->set_collection_behavior(host::Window::COLLECTION_FULL_SCREEN_AUXILIARY);
					wd_parent.window_object->add_child_window(wd.window_object, host::Window::ORDER_ABOVE);
				}
			} else if (transient_is_child_window(wd_parent.window_object, wd.window_object)) {
				wd_parent.window_object->remove_child_window(wd.window_object);
				wd.window_object->set_collection_behavior(host::Window::COLLECTION_FULL_SCREEN_PRIMARY);
				transient_order_without_focus(this, p_window);
			}
		}
	}

	if (!wd.window_object) {
		return;
	}
	for (const WindowID &child_id : wd.transient_children) {
		WindowData *wd_child = windows.getptr(child_id);
		if (!wd_child || !wd_child->window_object) {
			continue;
		}
		const int child_screen = transient_screen_of(wd_child->window_object);
		if (child_screen == screen) {
			if (!transient_is_child_window(wd.window_object, wd_child->window_object)) {
				if (wd_child->fullscreen) {
					wd_child->window_object->toggle_full_screen();
				}
				wd_child->window_object->set_collection_behavior(host::Window::COLLECTION_FULL_SCREEN_AUXILIARY);
				wd.window_object->add_child_window(wd_child->window_object, host::Window::ORDER_ABOVE);
			}
		} else if (transient_is_child_window(wd.window_object, wd_child->window_object)) {
			wd.window_object->remove_child_window(wd_child->window_object);
			wd_child->window_object->set_collection_behavior(host::Window::COLLECTION_FULL_SCREEN_PRIMARY);
		}
	}
}

/* popups */

void DisplayServerMacOS::register_popup(WindowID p_window) {
	MutexLock lock(display_server_lock);
	ERR_FAIL_COND(!windows.has(p_window));

	// The nearest transient ancestor that is a popup, if any. The chain has no
	// cycles; the step bound only guards the walk.
	bool has_popup_ancestor = false;
	WindowID transient_root = p_window;
	for (int steps = 0; steps <= windows.size(); steps++) {
		const WindowData *wd_root = windows.getptr(transient_root);
		const WindowID parent = wd_root ? wd_root->transient_parent : INVALID_WINDOW_ID;
		if (parent == INVALID_WINDOW_ID || !windows.has(parent)) {
			break;
		}
		transient_root = parent;
		if (windows[parent].is_popup) {
			has_popup_ancestor = true;
			break;
		}
	}

	// Tooltips and similar windows take no input.
	const bool ignores_input = window_get_flag(WINDOW_FLAG_NO_FOCUS, p_window) && window_get_flag(WINDOW_FLAG_MOUSE_PASSTHROUGH, p_window);

	const WindowData &wd = windows[p_window];
	if (!wd.is_popup && (!has_popup_ancestor || ignores_input)) {
		return;
	}

	const bool was_empty = open_popups.is_empty();

	// Close the popups that do not lead to this one.
	if (!was_empty) {
		WindowID target = INVALID_WINDOW_ID;
		if (wd.transient_parent == INVALID_WINDOW_ID) {
			target = open_popups.front()->get();
		} else if (open_popups.back()->get() != wd.transient_parent) {
			target = open_popups.front()->get();
			WindowID newer = INVALID_WINDOW_ID;
			for (List<WindowID>::Element *E = open_popups.back(); E; E = E->prev()) {
				if (E->get() == wd.transient_parent) {
					target = newer;
					break;
				}
				newer = E->get();
			}
		}
		if (target != INVALID_WINDOW_ID) {
			_popup_close_request(target);
		}
	}

	if (was_empty) {
		// Other applications close their menus as when a menu opens.
		host::Notifier::distributed().post(TRANSIENT_BEGIN_MENU_TRACKING, POPUP_WINDOW_IDENTIFIER);
	}

	popup_open_time = OS::get_singleton() ? OS::get_singleton()->get_ticks_msec() : 0;
	open_popups.push_back(p_window);
}

DisplayServer::WindowID DisplayServerMacOS::window_get_active_popup() const {
	const List<WindowID>::Element *E = open_popups.back();
	return E ? E->get() : INVALID_WINDOW_ID;
}

void DisplayServerMacOS::window_set_popup_safe_rect(WindowID p_window, const Rect2i &p_rect) {
	MutexLock lock(display_server_lock);
	ERR_FAIL_COND(!windows.has(p_window));
	windows[p_window].popup_safe_rect = p_rect;
}

Rect2i DisplayServerMacOS::window_get_popup_safe_rect(WindowID p_window) const {
	MutexLock lock(display_server_lock);
	ERR_FAIL_COND_V(!windows.has(p_window), Rect2i());
	return windows[p_window].popup_safe_rect;
}

/* focus and attention */

void DisplayServerMacOS::window_request_attention(WindowID p_window) {
	if (host::Application *app = host::Application::shared()) {
		app->request_user_attention();
	}
}

void DisplayServerMacOS::window_move_to_foreground(WindowID p_window) {
	MutexLock lock(display_server_lock);
	ERR_FAIL_COND(!windows.has(p_window));
	const WindowData &wd = windows[p_window];

	if (host::Application *app = host::Application::shared()) {
		app->activate_ignoring_other_apps(true);
	}
	if (!wd.window_object) {
		return;
	}
	if (!wd.no_focus && !wd.is_popup) {
		wd.window_object->make_key_and_order_front();
	} else {
		transient_order_without_focus(this, p_window);
	}
}

bool DisplayServerMacOS::window_is_focused(WindowID p_window) const {
	MutexLock lock(display_server_lock);
	ERR_FAIL_COND_V(!windows.has(p_window), false);
	return windows[p_window].focused;
}
