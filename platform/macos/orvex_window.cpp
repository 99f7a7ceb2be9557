#include "platform/macos/orvex_window.h"

#include "platform/host/cursor.h"
#include "platform/host/screen.h"
#include "platform/host/view.h"
#include "platform/macos/display_server_macos.h"
#include "platform/macos/orvex_button_view.h"
#include "platform/macos/orvex_content_view.h"

#include <cfloat>

namespace {

DisplayServerMacOS *orvex_window_current_ds() {
	return dynamic_cast<DisplayServerMacOS *>(DisplayServer::get_singleton());
}

// The content view's frame size in pixels at the screens' largest scale.
Size2i orvex_window_pixel_size(const DisplayServerMacOS::WindowData &p_wd, float p_scale) {
	if (!p_wd.content_view) {
		return p_wd.size;
	}
	const host::Rect frame = p_wd.content_view->frame();
	return Size2i(int(frame.size.width * p_scale), int(frame.size.height * p_scale));
}

void orvex_window_set_layer_scale(const DisplayServerMacOS::WindowData &p_wd, float p_scale) {
	if (p_wd.content_view && p_wd.content_view->get_layer()) {
		p_wd.content_view->get_layer()->contents_scale = p_scale;
	}
}

} // namespace

/* window rules */

double OrvexWindow::animation_resize_time(const host::Rect &p_new_frame) const {
	if (anim_duration > 0) {
		return anim_duration;
	}
	return host::Window::animation_resize_time(p_new_frame);
}

bool OrvexWindow::can_become_key_window() const {
	DisplayServerMacOS *ds = orvex_window_current_ds();
	if (!ds || !ds->has_window(window_id)) {
		return true;
	}
	return !ds->get_window(window_id).no_focus;
}

bool OrvexWindow::can_become_main_window() const {
	DisplayServerMacOS *ds = orvex_window_current_ds();
	if (!ds || !ds->has_window(window_id)) {
		return true;
	}
	const DisplayServerMacOS::WindowData &wd = ds->get_window(window_id);
	return !wd.no_focus && !wd.is_popup;
}

/* delegate */

DisplayServerMacOS *OrvexWindowDelegate::_get_ds() const {
	DisplayServer *current = DisplayServer::get_singleton();
	if (ds) {
		return current == ds ? ds : nullptr;
	}
	return dynamic_cast<DisplayServerMacOS *>(current);
}

DisplayServerMacOS *OrvexWindowDelegate::_get_ds_with_window() const {
	DisplayServerMacOS *ds_mac = _get_ds();
	return ds_mac && ds_mac->has_window(window_id) ? ds_mac : nullptr;
}

void OrvexWindowDelegate::_send_event_if_alive(DisplayServerMacOS *p_ds, DisplayServer::WindowEvent p_event) {
	if (p_ds->has_window(window_id)) {
		p_ds->send_window_event(p_ds->get_window(window_id), p_event);
	}
}

void OrvexWindowDelegate::_titlebar_changed(DisplayServerMacOS *p_ds, host::Window *p_window, bool p_custom_buttons) {
	DisplayServerMacOS::WindowData &wd = p_ds->get_window(window_id);
	if (p_window->get_style_mask() & host::Window::STYLE_FULL_SIZE_CONTENT_VIEW) {
		p_ds->set_custom_title_buttons(wd, p_custom_buttons);
	}
	p_ds->send_window_event(wd, DisplayServer::WINDOW_EVENT_TITLEBAR_CHANGE);
}

void OrvexWindowDelegate::_focus_in(DisplayServerMacOS *p_ds) {
	p_ds->get_window(window_id).focused = true;
	p_ds->set_keyboard_focus_window(window_id);
	p_ds->accessibility_set_window_focused(window_id, true);
	_send_event_if_alive(p_ds, DisplayServer::WINDOW_EVENT_FOCUS_IN);
}

void OrvexWindowDelegate::_focus_out(DisplayServerMacOS *p_ds) {
	p_ds->get_window(window_id).focused = false;
	p_ds->release_pressed_events();
	p_ds->accessibility_set_window_focused(window_id, false);
	_send_event_if_alive(p_ds, DisplayServer::WINDOW_EVENT_FOCUS_OUT);
}

void OrvexWindowDelegate::_rect_changed(DisplayServerMacOS *p_ds) {
	const Callable callback = p_ds->get_window(window_id).rect_changed_callback;
	if (callback.is_valid()) {
		const Variant rect = Rect2i(p_ds->window_get_position(window_id), p_ds->window_get_size(window_id));
		const Variant *args[1] = { &rect };
		Variant ret;
		Callable::CallError ce;
		// The callback's result and errors are not the window's concern.
		callback.callp(args, 1, ret, ce);
	}
}

/* closing */

bool OrvexWindowDelegate::window_should_close(host::Window *p_window) {
	DisplayServerMacOS *ds_mac = _get_ds_with_window();
	if (!ds_mac) {
		return true;
	}
	ds_mac->send_window_event(ds_mac->get_window(window_id), DisplayServer::WINDOW_EVENT_CLOSE_REQUEST);
	return false;
}

void OrvexWindowDelegate::window_will_close(host::Window *p_window) {
	DisplayServerMacOS *ds_mac = _get_ds_with_window();
	if (!ds_mac) {
		return;
	}

	ds_mac->unregister_popup(window_id);

	// Detach the transient children, then the window itself. A child the
	// detach cannot unlink (its record is gone) is dropped from the set, so
	// that the loop ends.
	while (!ds_mac->get_window(window_id).transient_children.is_empty()) {
		const DisplayServer::WindowID child = *ds_mac->get_window(window_id).transient_children.begin();
		ds_mac->window_set_transient(child, DisplayServer::INVALID_WINDOW_ID);
		DisplayServerMacOS::WindowData &wd = ds_mac->get_window(window_id);
		if (wd.transient_children.has(child)) {
			wd.transient_children.erase(child);
		}
	}
	if (ds_mac->get_window(window_id).transient_parent != DisplayServer::INVALID_WINDOW_ID) {
		ds_mac->window_set_transient(window_id, DisplayServer::INVALID_WINDOW_ID);
	}

	ds_mac->notify_mouse_exit(window_id);
	ds_mac->window_destroy(window_id);
}

/* full screen */

void OrvexWindowDelegate::window_will_enter_full_screen(host::Window *p_window) {
	DisplayServerMacOS *ds_mac = _get_ds_with_window();
	if (!ds_mac) {
		return;
	}
	DisplayServerMacOS::WindowData &wd = ds_mac->get_window(window_id);
	wd.fullscreen_transition = true;

	// The system's full screen needs a titled, closable, miniaturizable and
	// resizable window.
	if (p_window->get_style_mask() == host::Window::STYLE_BORDERLESS) {
		p_window->set_style_mask(host::Window::STYLE_TITLED | host::Window::STYLE_CLOSABLE | host::Window::STYLE_MINIATURIZABLE | host::Window::STYLE_RESIZABLE);
	}
	if (wd.transparent) {
		ds_mac->set_window_per_pixel_transparency_enabled(false, window_id);
	}
}

void OrvexWindowDelegate::window_did_fail_to_enter_full_screen(host::Window *p_window) {
	DisplayServerMacOS *ds_mac = _get_ds_with_window();
	if (!ds_mac) {
		return;
	}
	ds_mac->get_window(window_id).fullscreen_transition = false;
}

void OrvexWindowDelegate::window_did_enter_full_screen(host::Window *p_window) {
	DisplayServerMacOS *ds_mac = _get_ds_with_window();
	if (!ds_mac) {
		return;
	}
	DisplayServerMacOS::WindowData &wd = ds_mac->get_window(window_id);
	wd.fullscreen = true;
	wd.fullscreen_transition = false;

	// No size limits in full screen.
	p_window->set_content_min_size(host::Size{ 0, 0 });
	p_window->set_content_max_size(host::Size{ FLT_MAX, FLT_MAX });

	_titlebar_changed(ds_mac, p_window, false);

	window_did_resize(p_window);
}

void OrvexWindowDelegate::_set_exit_transition(host::Window *p_window, bool p_in_transition) {
	DisplayServerMacOS *ds_mac = _get_ds_with_window();
	if (!ds_mac) {
		return;
	}
	ds_mac->get_window(window_id).fullscreen_transition = p_in_transition;
	_titlebar_changed(ds_mac, p_window, p_in_transition);
}

void OrvexWindowDelegate::window_will_exit_full_screen(host::Window *p_window) {
	_set_exit_transition(p_window, true);
}

void OrvexWindowDelegate::window_did_fail_to_exit_full_screen(host::Window *p_window) {
	_set_exit_transition(p_window, false);
}

void OrvexWindowDelegate::window_did_exit_full_screen(host::Window *p_window) {
	DisplayServerMacOS *ds_mac = _get_ds_with_window();
	if (!ds_mac) {
		return;
	}
	DisplayServerMacOS::WindowData &wd = ds_mac->get_window(window_id);

	const bool was_exclusive = wd.exclusive_fullscreen;
	wd.fullscreen = false;
	wd.exclusive_fullscreen = false;
	wd.fullscreen_transition = false;
	if (was_exclusive) {
		ds_mac->update_presentation_options();
	}

	// Size limits back in points; a zero limit keeps none.
	const int scale = int(ds_mac->screen_get_max_scale());
	if (scale > 0) {
		if (wd.min_size != Size2i()) {
			const Size2i size = wd.min_size / scale;
			p_window->set_content_min_size(host::Size{ double(size.x), double(size.y) });
		}
		if (wd.max_size != Size2i()) {
			const Size2i size = wd.max_size / scale;
			p_window->set_content_max_size(host::Size{ double(size.x), double(size.y) });
		}
	}

	if (wd.borderless) {
		p_window->set_style_mask(host::Window::STYLE_BORDERLESS);
	} else {
		uint64_t mask = host::Window::STYLE_TITLED | host::Window::STYLE_CLOSABLE | host::Window::STYLE_MINIATURIZABLE;
		if (!wd.resize_disabled) {
			mask |= host::Window::STYLE_RESIZABLE;
		}
		if (wd.extend_to_title) {
			mask |= host::Window::STYLE_FULL_SIZE_CONTENT_VIEW;
		}
		p_window->set_style_mask(mask);
	}
	p_window->set_has_shadow(!wd.borderless);

	if (wd.transparent) {
		ds_mac->set_window_per_pixel_transparency_enabled(true, window_id);
	}
	if (ds_mac->is_always_on_top_recursive(window_id)) {
		p_window->set_level(host::Window::LEVEL_FLOATING);
	}

	window_did_resize(p_window);
}

/* zoom, backing scale and live resize */

bool OrvexWindowDelegate::window_should_zoom(host::Window *p_window, const host::Rect &p_new_frame) {
	DisplayServerMacOS *ds_mac = _get_ds_with_window();
	if (!ds_mac) {
		return true;
	}
	DisplayServerMacOS::WindowData &wd = ds_mac->get_window(window_id);
	if (!wd.borderless) {
		// Zooming, not restoring: remember the frame to come back to.
		const host::ScreenInfo *screen = host::screens::at(p_window->screen_index());
		if (!screen || p_window->frame() != screen->visible_frame) {
			wd.restore_frame = p_window->frame();
		}
	}
	return true;
}

void OrvexWindowDelegate::window_did_change_backing_properties(host::Window *p_window, double p_old_scale) {
	DisplayServerMacOS *ds_mac = _get_ds_with_window();
	if (!ds_mac) {
		return;
	}
	if (p_window->backing_scale_factor() == p_old_scale) {
		return;
	}
	DisplayServerMacOS::WindowData &wd = ds_mac->get_window(window_id);
	const float scale = ds_mac->screen_get_max_scale();
	wd.size = orvex_window_pixel_size(wd, scale);
	ds_mac->send_window_event(wd, DisplayServer::WINDOW_EVENT_DPI_CHANGE);
	orvex_window_set_layer_scale(ds_mac->get_window(window_id), scale);

	window_did_resize(p_window);
}

void OrvexWindowDelegate::window_will_start_live_resize(host::Window *p_window) {
	DisplayServerMacOS *ds_mac = _get_ds_with_window();
	if (!ds_mac) {
		return;
	}
	ds_mac->get_window(window_id).last_frame_rect = p_window->frame();
	ds_mac->set_live_resizing(true);
}

void OrvexWindowDelegate::window_did_end_live_resize(host::Window *p_window) {
	if (DisplayServerMacOS *ds_mac = _get_ds()) {
		ds_mac->set_live_resizing(false);
	}
}

/* resize, move and screen change */

void OrvexWindowDelegate::window_did_resize(host::Window *p_window) {
	DisplayServerMacOS *ds_mac = _get_ds_with_window();
	if (!ds_mac) {
		return;
	}
	DisplayServerMacOS::WindowData &wd = ds_mac->get_window(window_id);
	const float scale = ds_mac->screen_get_max_scale();
	wd.size = orvex_window_pixel_size(wd, scale);
	orvex_window_set_layer_scale(wd, scale);

	const Size2i size = wd.size;
	ds_mac->resize_window_surface(window_id, size.x, size.y);

	if (ds_mac->has_window(window_id)) {
		_rect_changed(ds_mac);
	}
}

void OrvexWindowDelegate::window_did_move(host::Window *p_window) {
	DisplayServerMacOS *ds_mac = _get_ds_with_window();
	if (!ds_mac) {
		return;
	}
	ds_mac->release_pressed_events();
	if (ds_mac->has_window(window_id)) {
		_rect_changed(ds_mac);
	}
}

void OrvexWindowDelegate::window_did_change_screen(host::Window *p_window) {
	DisplayServerMacOS *ds_mac = _get_ds_with_window();
	if (!ds_mac) {
		return;
	}
	ds_mac->reparent_check(window_id);
}

/* focus */

void OrvexWindowDelegate::window_did_become_key(host::Window *p_window) {
	DisplayServerMacOS *ds_mac = _get_ds_with_window();
	if (!ds_mac) {
		return;
	}
	{
		DisplayServerMacOS::WindowData &wd = ds_mac->get_window(window_id);
		if (wd.title_button_view) {
			wd.title_button_view->display_buttons();
		}

		if (ds_mac->mouse_get_mode() == DisplayServer::MOUSE_MODE_CAPTURED) {
			// Keep the captured pointer at the centre of the content.
			host::Rect centre;
			if (wd.content_view) {
				const host::Rect frame = wd.content_view->frame();
				centre = host::Rect(frame.size.width / 2, frame.size.height / 2, 0, 0);
			}
			const host::Point on_screen = p_window->convert_rect_to_screen(centre).origin;
			const host::Rect main_bounds = host::screens::display_bounds(host::screens::main_display_id());
			host::pointer::warp(host::Point{ on_screen.x, main_bounds.size.height - on_screen.y });
		} else {
			ds_mac->update_mouse_position(wd, p_window->mouse_location_outside_of_event_stream());
		}
	}

	window_did_resize(p_window);
	if (!ds_mac->has_window(window_id)) {
		return;
	}

	_focus_in(ds_mac);
}

void OrvexWindowDelegate::window_did_resign_key(host::Window *p_window) {
	DisplayServerMacOS *ds_mac = _get_ds_with_window();
	if (!ds_mac) {
		return;
	}
	DisplayServerMacOS::WindowData &wd = ds_mac->get_window(window_id);
	if (wd.title_button_view) {
		wd.title_button_view->display_buttons();
	}
	_focus_out(ds_mac);
}

void OrvexWindowDelegate::window_did_miniaturize(host::Window *p_window) {
	DisplayServerMacOS *ds_mac = _get_ds_with_window();
	if (!ds_mac) {
		return;
	}
	_focus_out(ds_mac);
}

void OrvexWindowDelegate::window_did_deminiaturize(host::Window *p_window) {
	DisplayServerMacOS *ds_mac = _get_ds_with_window();
	if (!ds_mac) {
		return;
	}
	window_did_change_occlusion_state(p_window);

	if (p_window->is_key_window()) {
		_focus_in(ds_mac);
	}
}

void OrvexWindowDelegate::window_did_change_occlusion_state(host::Window *p_window) {
	DisplayServerMacOS *ds_mac = _get_ds_with_window();
	if (!ds_mac) {
		return;
	}
	const bool on_screen = (p_window->get_occlusion_state() & host::Window::OCCLUSION_VISIBLE) != 0;
	ds_mac->get_window(window_id).visible = on_screen && p_window->is_visible();
}
