#include "platform/macos/display_server_macos.h"

#include "platform/host/application.h"
#include "platform/host/screen.h"
#include "platform/host/system_info.h"
#include "platform/macos/orvex_button_view.h"
#include "platform/macos/orvex_content_view.h"
#include "platform/macos/orvex_window.h"

#include <cfloat>

// Both full-screen modes are the system's full screen; they differ only in
// the application's presentation options. Maximized is not a system state:
// a window is maximized exactly when its frame is its screen's visible frame.

namespace {

// Hide the dock and the menu bar.
constexpr uint64_t MODES_PRESENTATION_EXCLUSIVE = host::Application::PRESENTATION_HIDE_DOCK | host::Application::PRESENTATION_HIDE_MENU_BAR;

// Bordered windows are titled, closable and miniaturizable.
constexpr uint64_t MODES_STYLE_BORDERED = host::Window::STYLE_TITLED | host::Window::STYLE_CLOSABLE | host::Window::STYLE_MINIATURIZABLE;

void modes_set_presentation_options(uint64_t p_options) {
	if (host::Application *app = host::Application::shared()) {
		app->set_presentation_options(p_options);
	}
}

void modes_set_resizable(host::Window *p_window, bool p_resizable) {
	const uint64_t mask = p_window->get_style_mask();
	p_window->set_style_mask(p_resizable ? (mask | host::Window::STYLE_RESIZABLE) : (mask & ~uint64_t(host::Window::STYLE_RESIZABLE)));
}

// The frame of a standard title-bar button; zero when the window has none
// (a borderless window).
host::Rect modes_button_frame(host::Window *p_window, host::Window::ButtonKind p_kind) {
	const host::Window::StandardButton *button = p_window->standard_button(p_kind);
	return button ? button->frame : host::Rect();
}

void modes_set_button_hidden(host::Window *p_window, host::Window::ButtonKind p_kind, bool p_hidden) {
	if (host::Window::StandardButton *button = p_window->standard_button(p_kind)) {
		button->hidden = p_hidden;
	}
}

void modes_set_button_enabled(host::Window *p_window, host::Window::ButtonKind p_kind, bool p_enabled) {
	if (host::Window::StandardButton *button = p_window->standard_button(p_kind)) {
		button->enabled = p_enabled;
	}
}

// Asks the system to redraw the window frame: a one point wider frame, then
// the frame itself.
void modes_redraw_frame(host::Window *p_window) {
	const host::Rect frame = p_window->frame();
	host::Rect wider = frame;
	wider.size.width += 1;
	p_window->set_frame(wider, false);
	p_window->set_frame(frame, false);
}

} // namespace

void DisplayServerMacOS::_apply_standard_buttons(WindowData &p_wd, bool p_enable, bool p_hide) {
	host::Window *window = p_wd.window_object.get();
	if (p_enable) {
		modes_set_button_enabled(window, host::Window::BUTTON_MINIATURIZE, !p_wd.minimize_disabled);
		modes_set_button_enabled(window, host::Window::BUTTON_ZOOM, !p_wd.maximize_disabled);
	}
	if (p_hide) {
		const bool hidden = p_wd.minimize_disabled && p_wd.maximize_disabled;
		modes_set_button_hidden(window, host::Window::BUTTON_MINIATURIZE, hidden);
		modes_set_button_hidden(window, host::Window::BUTTON_ZOOM, hidden);
	}
}

void DisplayServerMacOS::set_custom_title_buttons(WindowData &p_wd, bool p_enabled) {
	if (p_wd.title_button_view) {
		p_wd.title_button_view->remove_from_superview();
		p_wd.title_button_view.reset();
	}

	host::Window *window = p_wd.window_object.get();
	if (p_enabled) {
		const double close_x = modes_button_frame(window, host::Window::BUTTON_CLOSE).origin.x;
		const double miniaturize_x = modes_button_frame(window, host::Window::BUTTON_MINIATURIZE).origin.x;
		const bool rtl = window->titlebar_layout_direction() == host::Window::LAYOUT_RIGHT_TO_LEFT;
		const float spacing = rtl ? float(close_x) - float(miniaturize_x) : float(miniaturize_x) - float(close_x);

		window->set_titlebar_appears_transparent(true);
		window->set_title_hidden(true);
		modes_set_button_hidden(window, host::Window::BUTTON_ZOOM, true);
		modes_set_button_hidden(window, host::Window::BUTTON_MINIATURIZE, true);
		modes_set_button_hidden(window, host::Window::BUTTON_CLOSE, true);

		p_wd.title_button_view = std::make_shared<OrvexButtonView>();
		p_wd.title_button_view->init_with_frame(host::Rect());
		p_wd.title_button_view->init_buttons(spacing, host::Point{ double(p_wd.buttons_offset.x), double(p_wd.buttons_offset.y) }, rtl);
		p_wd.content_view->add_subview(p_wd.title_button_view);

		_apply_standard_buttons(p_wd, false, true);
	} else {
		window->set_title_hidden(false);
		window->set_titlebar_appears_transparent(false);
		_apply_standard_buttons(p_wd, false, true);
		modes_set_button_hidden(window, host::Window::BUTTON_CLOSE, false);
	}
}

void DisplayServerMacOS::window_set_mode(WindowMode p_mode, WindowID p_window) {
	MutexLock lock(display_server_lock);
	ERR_FAIL_COND(!windows.has(p_window));
	// The mode may come from a script: an unknown one must not take the
	// window out of its present mode.
	ERR_FAIL_INDEX(int(p_mode), int(WINDOW_MODE_EXCLUSIVE_FULLSCREEN) + 1);
	WindowData &wd = windows[p_window];
	host::Window *window = wd.window_object.get();

	const WindowMode old_mode = window_get_mode(p_window);
	if (old_mode == p_mode) {
		return;
	}
	const bool to_fullscreen = p_mode == WINDOW_MODE_FULLSCREEN || p_mode == WINDOW_MODE_EXCLUSIVE_FULLSCREEN;
	const int s = _get_points_scale();

	// Leave the old mode.
	switch (old_mode) {
		case WINDOW_MODE_FULLSCREEN:
		case WINDOW_MODE_EXCLUSIVE_FULLSCREEN: {
			if (to_fullscreen) {
				// From one full-screen kind to the other: the window stays.
				if (p_mode == WINDOW_MODE_EXCLUSIVE_FULLSCREEN) {
					modes_set_presentation_options(MODES_PRESENTATION_EXCLUSIVE);
					wd.exclusive_fullscreen = true;
				} else {
					wd.exclusive_fullscreen = false;
					update_presentation_options();
				}
				return;
			}
			window->set_level(host::Window::LEVEL_NORMAL);
			if (wd.resize_disabled) {
				modes_set_resizable(window, false);
			}
			_apply_standard_buttons(wd, true, true);
			if (wd.min_size != Size2i()) {
				window->set_content_min_size(host::Size{ double(wd.min_size.x / s), double(wd.min_size.y / s) });
			}
			if (wd.max_size != Size2i()) {
				window->set_content_max_size(host::Size{ double(wd.max_size.x / s), double(wd.max_size.y / s) });
			}
			window->toggle_full_screen();
			wd.fullscreen = false;
			wd.exclusive_fullscreen = false;
			if (old_mode == WINDOW_MODE_EXCLUSIVE_FULLSCREEN) {
				update_presentation_options();
			}
		} break;
		case WINDOW_MODE_MAXIMIZED: {
			if (_is_window_maximized(wd)) {
				if (wd.borderless) {
					if (wd.restore_frame.size.width > 0 && wd.restore_frame.size.height > 0) {
						window->set_frame(wd.restore_frame, false, true);
					}
				} else {
					window->zoom();
				}
			}
		} break;
		case WINDOW_MODE_MINIMIZED: {
			window->deminiaturize();
		} break;
		default:
			break;
	}

	// Enter the new one.
	switch (p_mode) {
		case WINDOW_MODE_MINIMIZED: {
			window->perform_miniaturize();
		} break;
		case WINDOW_MODE_MAXIMIZED: {
			if (_is_window_maximized(wd)) {
				break;
			}
			wd.restore_frame = window->frame();
			const host::ScreenInfo *screen = host::screens::at(window->screen_index());
			if (wd.borderless) {
				if (screen) {
					window->set_frame(screen->visible_frame, false, true);
				}
			} else {
				window->zoom();
			}
		} break;
		case WINDOW_MODE_FULLSCREEN:
		case WINDOW_MODE_EXCLUSIVE_FULLSCREEN: {
			// The system's full screen needs a resizable window.
			if (wd.resize_disabled) {
				modes_set_resizable(window, true);
			}
			window->set_content_min_size(host::Size{ 0.0, 0.0 });
			window->set_content_max_size(host::Size{ FLT_MAX, FLT_MAX });
			window->toggle_full_screen();
			wd.fullscreen = true;
			if (p_mode == WINDOW_MODE_EXCLUSIVE_FULLSCREEN) {
				modes_set_presentation_options(MODES_PRESENTATION_EXCLUSIVE);
				wd.exclusive_fullscreen = true;
			} else {
				wd.exclusive_fullscreen = false;
				update_presentation_options();
			}
		} break;
		default:
			break;
	}
}

DisplayServer::WindowMode DisplayServerMacOS::window_get_mode(WindowID p_window) const {
	MutexLock lock(display_server_lock);
	ERR_FAIL_COND_V(!windows.has(p_window), WINDOW_MODE_WINDOWED);
	const WindowData &wd = windows[p_window];
	if (wd.fullscreen) {
		return wd.exclusive_fullscreen ? WINDOW_MODE_EXCLUSIVE_FULLSCREEN : WINDOW_MODE_FULLSCREEN;
	}
	if (_is_window_maximized(wd)) {
		return WINDOW_MODE_MAXIMIZED;
	}
	if (wd.window_object->is_miniaturized()) {
		return WINDOW_MODE_MINIMIZED;
	}
	return WINDOW_MODE_WINDOWED;
}

bool DisplayServerMacOS::window_is_maximize_allowed(WindowID p_window) const {
	ERR_FAIL_COND_V(!windows.has(p_window), false);
	const host::Window::StandardButton *zoom = windows[p_window].window_object->standard_button(host::Window::BUTTON_ZOOM);
	return zoom && zoom->enabled;
}

void DisplayServerMacOS::window_set_flag(WindowFlags p_flag, bool p_enabled, WindowID p_window) {
	MutexLock lock(display_server_lock);
	ERR_FAIL_COND(!windows.has(p_window));
	WindowData &wd = windows[p_window];
	host::Window *window = wd.window_object.get();

	switch (p_flag) {
		case WINDOW_FLAG_RESIZE_DISABLED: {
			wd.resize_disabled = p_enabled;
			if (wd.fullscreen) {
				// Applied when the window leaves full screen.
				return;
			}
			modes_set_resizable(window, !p_enabled);
			_apply_standard_buttons(wd, true, true);
		} break;
		case WINDOW_FLAG_BORDERLESS: {
			if (wd.fullscreen) {
				return;
			}
			const bool was_visible = window->is_visible();
			if (was_visible) {
				window->order_out();
			}
			wd.borderless = p_enabled;
			const bool was_maximized = _is_window_maximized(wd);
			if (p_enabled) {
				window->set_style_mask(host::Window::STYLE_BORDERLESS);
				window->set_has_shadow(false);
				if (wd.transparent) {
					window->set_background_color(host::Rgba{ 0.0, 0.0, 0.0, 0.0 });
				}
			} else {
				uint64_t mask = MODES_STYLE_BORDERED;
				if (wd.extend_to_title) {
					mask |= host::Window::STYLE_FULL_SIZE_CONTENT_VIEW;
				}
				if (!wd.resize_disabled) {
					mask |= host::Window::STYLE_RESIZABLE;
				}
				window->set_style_mask(mask);
				_apply_standard_buttons(wd, true, false);
				window->set_has_shadow(true);
				if (wd.transparent) {
					// Nearly clear, so that the system still draws the frame.
					window->set_background_color(host::Rgba{ 0.0, 0.0, 0.0, 0.004 });
				}
				if (window->is_visible()) {
					modes_redraw_frame(window);
				}
			}
			update_window_style(wd, p_window);
			if ((was_visible || window->is_visible()) && !window->is_miniaturized()) {
				if (!wd.no_focus) {
					window->make_key_and_order_front();
				} else if (wd.transient_parent != INVALID_WINDOW_ID && windows.has(wd.transient_parent)) {
					window->order_window(host::Window::ORDER_ABOVE, windows[wd.transient_parent].window_object->window_number());
				} else if (p_window != MAIN_WINDOW_ID && windows.has(MAIN_WINDOW_ID)) {
					window->order_window(host::Window::ORDER_ABOVE, windows[MAIN_WINDOW_ID].window_object->window_number());
				} else {
					window->order_front();
				}
			}
			if (was_maximized && !window->is_miniaturized()) {
				if (const host::ScreenInfo *screen = host::screens::at(window->screen_index())) {
					window->set_frame(screen->visible_frame, false);
				}
			}
		} break;
		case WINDOW_FLAG_ALWAYS_ON_TOP: {
			wd.on_top = p_enabled;
			if (!wd.fullscreen) {
				window->set_level(p_enabled ? host::Window::LEVEL_FLOATING : host::Window::LEVEL_NORMAL);
			}
		} break;
		case WINDOW_FLAG_TRANSPARENT: {
			if (wd.fullscreen) {
				return;
			}
			wd.transparent = p_enabled;
			set_window_per_pixel_transparency_enabled(p_enabled, p_window);
			if (window->is_visible()) {
				modes_redraw_frame(window);
			}
		} break;
		case WINDOW_FLAG_NO_FOCUS: {
			wd.no_focus = p_enabled;
			window->set_excluded_from_windows_menu(wd.is_popup || wd.no_focus);
		} break;
		case WINDOW_FLAG_POPUP: {
			ERR_FAIL_COND_MSG(p_window == MAIN_WINDOW_ID, "Main window can't be popup.");
			if (window->is_visible() && (wd.is_popup != p_enabled)) {
				_err_print_msg(FUNCTION_STR, __FILE__, __LINE__, "Condition \"[wd.window_object isVisible] && (wd.is_popup != p_enabled)\" is true.", "Popup flag can't changed while window is opened.");
				return;
			}
			wd.is_popup = p_enabled;
			window->set_excluded_from_windows_menu(wd.is_popup || wd.no_focus);
		} break;
		case WINDOW_FLAG_EXTEND_TO_TITLE: {
			const host::Rect frame = window->frame();
			wd.extend_to_title = p_enabled;
			const uint64_t mask = window->get_style_mask();
			window->set_style_mask(p_enabled ? (mask | host::Window::STYLE_FULL_SIZE_CONTENT_VIEW) : (mask & ~uint64_t(host::Window::STYLE_FULL_SIZE_CONTENT_VIEW)));
			if (!wd.fullscreen) {
				set_custom_title_buttons(wd, p_enabled);
			}
			window->set_frame(frame, true);
			send_window_event(wd, WINDOW_EVENT_TITLEBAR_CHANGE);
		} break;
		case WINDOW_FLAG_MOUSE_PASSTHROUGH: {
			// The event pump applies it.
			wd.mouse_passthrough = p_enabled;
		} break;
		case WINDOW_FLAG_EXCLUDE_FROM_CAPTURE: {
			window->set_sharing_type(p_enabled ? host::Window::SHARING_NONE : host::Window::SHARING_READ_WRITE);
			wd.exclude_from_capture = p_enabled;
		} break;
		case WINDOW_FLAG_MINIMIZE_DISABLED: {
			wd.minimize_disabled = p_enabled;
			modes_set_button_enabled(window, host::Window::BUTTON_MINIATURIZE, !p_enabled);
			_apply_standard_buttons(wd, false, true);
		} break;
		case WINDOW_FLAG_MAXIMIZE_DISABLED: {
			wd.maximize_disabled = p_enabled;
			modes_set_button_enabled(window, host::Window::BUTTON_ZOOM, !p_enabled);
			_apply_standard_buttons(wd, false, true);
		} break;
		default:
			// Sharp corners and the popup hint mean nothing here.
			break;
	}
}

bool DisplayServerMacOS::window_get_flag(WindowFlags p_flag, WindowID p_window) const {
	MutexLock lock(display_server_lock);
	ERR_FAIL_COND_V(!windows.has(p_window), false);
	const WindowData &wd = windows[p_window];

	switch (p_flag) {
		case WINDOW_FLAG_RESIZE_DISABLED:
			return wd.resize_disabled;
		case WINDOW_FLAG_BORDERLESS:
			// A borderless window may still be resizable: only that bit may
			// be set beside the borderless style.
			return (wd.window_object->get_style_mask() & ~uint64_t(host::Window::STYLE_RESIZABLE)) == host::Window::STYLE_BORDERLESS;
		case WINDOW_FLAG_ALWAYS_ON_TOP:
			return wd.on_top;
		case WINDOW_FLAG_TRANSPARENT:
			return wd.transparent;
		case WINDOW_FLAG_NO_FOCUS:
			return wd.no_focus;
		case WINDOW_FLAG_POPUP:
			return wd.is_popup;
		case WINDOW_FLAG_EXTEND_TO_TITLE:
			return (wd.window_object->get_style_mask() & host::Window::STYLE_FULL_SIZE_CONTENT_VIEW) != 0;
		case WINDOW_FLAG_MOUSE_PASSTHROUGH:
			return wd.mouse_passthrough;
		case WINDOW_FLAG_EXCLUDE_FROM_CAPTURE:
			return wd.exclude_from_capture;
		case WINDOW_FLAG_MINIMIZE_DISABLED:
			return wd.minimize_disabled;
		case WINDOW_FLAG_MAXIMIZE_DISABLED:
			return wd.maximize_disabled;
		default:
			return false;
	}
}

// Whether the user's setting for a double click on a title bar names the action.
static bool modes_title_dbl_click_action_is(const char *p_action) {
	std::string action;
	return host::system_info::defaults_get_string("AppleActionOnDoubleClick", action) && action == p_action;
}

bool DisplayServerMacOS::window_maximize_on_title_dbl_click() const {
	return modes_title_dbl_click_action_is("Maximize");
}

bool DisplayServerMacOS::window_minimize_on_title_dbl_click() const {
	return modes_title_dbl_click_action_is("Minimize");
}
