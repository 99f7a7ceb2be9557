// The calls from a control into its viewport's GUI record. The viewport keeps
// focus ownership, hover state, the click receiver and the list of GUI roots;
// a viewport without that record answers the neutral values below, and a
// request that needs it is reported as not available.

#include "scene/gui/control.h"

#include "core/object/callable_method_pointer.h"
#include "scene/gui/control_names.h"
#include "scene/main/viewport.h"

bool Control::_viewport_control_has_focus(bool p_ignore_hidden_focus) const {
	const Viewport *vp = get_viewport();
	return vp && vp->gui_get_focus_owner() == this;
}

void Control::_viewport_grab_focus(bool p_hide_focus) {
	ERR_PRINT("Keyboard focus is not available: the viewport keeps no GUI focus record.");
}

void Control::_viewport_release_focus() {}

void Control::_viewport_control_removed() {}

void Control::_viewport_control_hidden() {}

void Control::_viewport_update_mouse_over() {
	if (Viewport *vp = get_viewport()) {
		vp->_gui_update_mouse_over();
	}
}

void Control::_viewport_grab_click_focus() {
	ERR_PRINT("Click focus is not available: the viewport keeps no GUI click record.");
}

void Control::_viewport_accept_event() {
	if (Viewport *vp = get_viewport()) {
		vp->set_input_as_handled();
	}
}

void Control::_viewport_warp_mouse(const Vector2 &p_position) {
	ERR_PRINT("Warping the mouse is not available from this viewport.");
}

void Control::_viewport_update_cursor() {
	if (Viewport *vp = get_viewport()) {
		vp->update_mouse_cursor_state();
	}
}

bool Control::_viewport_snap_controls_to_pixels() const {
	return false;
}

Control::RootHandle Control::_viewport_add_root_control() {
	return nullptr;
}

void Control::_viewport_remove_root_control(RootHandle p_handle) {}

void Control::_viewport_connect_root_order(Node *p_parent) {}

void Control::_viewport_disconnect_root_order(Node *p_parent) {}

void Control::_viewport_connect_size_changed(Viewport *p_viewport) {
	if (p_viewport->has_signal(control_names().size_changed)) {
		p_viewport->connect(control_names().size_changed, callable_mp(this, &Control::_recompute_rect));
	}
}

void Control::_viewport_disconnect_size_changed(Viewport *p_viewport) {
	const Callable slot = callable_mp(this, &Control::_recompute_rect);
	if (p_viewport->has_signal(control_names().size_changed) && p_viewport->is_connected(control_names().size_changed, slot)) {
		p_viewport->disconnect(control_names().size_changed, slot);
	}
}

Control *Control::_viewport_focus_owner() const {
	const Viewport *vp = get_viewport();
	return vp ? vp->gui_get_focus_owner() : nullptr;
}

bool Control::_window_wraps_controls(const Window *p_window) {
	return false;
}

void Control::_window_child_controls_changed(Window *p_window) {}

void Control::_viewport_show_tooltip() {
	ERR_PRINT("Tooltips are not available: the viewport keeps no tooltip record.");
}

void Control::_viewport_cancel_tooltip() {}

bool Control::_viewport_is_dragging() const {
	return false;
}

Variant Control::_viewport_drag_data() const {
	return Variant();
}

String Control::_viewport_drag_description() const {
	return String();
}
