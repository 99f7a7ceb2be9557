// The calls from a control into its viewport's GUI record: focus, click
// focus, hover, accepted events and the list of GUI roots go to the
// viewport's members; what the viewport does not offer yet answers the
// neutral values below, and a request that needs it is reported.

#include "scene/gui/control.h"

#include "core/object/callable_method_pointer.h"
#include "scene/gui/control_names.h"
#include "scene/main/viewport.h"

bool Control::_viewport_control_has_focus(bool p_ignore_hidden_focus) const {
	Viewport *vp = get_viewport();
	return vp && vp->_gui_control_has_focus(this, p_ignore_hidden_focus);
}

void Control::_viewport_grab_focus(bool p_hide_focus) {
	if (Viewport *vp = get_viewport()) {
		vp->_gui_control_grab_focus(this, p_hide_focus);
	}
}

void Control::_viewport_release_focus() {
	if (Viewport *vp = get_viewport()) {
		vp->gui_release_focus();
	}
}

void Control::_viewport_control_removed() {
	if (Viewport *vp = get_viewport()) {
		vp->_gui_remove_control(this);
	}
}

void Control::_viewport_control_hidden() {
	if (Viewport *vp = get_viewport()) {
		vp->_gui_hide_control(this);
	}
}

void Control::_viewport_update_mouse_over() {
	if (Viewport *vp = get_viewport()) {
		vp->_gui_update_mouse_over();
	}
}

void Control::_viewport_grab_click_focus() {
	if (Viewport *vp = get_viewport()) {
		vp->_gui_grab_click_focus(this);
	}
}

void Control::_viewport_accept_event() {
	if (Viewport *vp = get_viewport()) {
		vp->_gui_accept_event();
	}
}

void Control::_viewport_warp_mouse(const Vector2 &p_position) {
	if (Viewport *vp = get_viewport()) {
		vp->warp_mouse(p_position);
	}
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
	Viewport *vp = get_viewport();
	return vp ? vp->_gui_add_root_control(this) : nullptr;
}

void Control::_viewport_remove_root_control(RootHandle p_handle) {
	Viewport *vp = get_viewport();
	if (vp && p_handle) {
		vp->_gui_remove_root_control(p_handle);
	}
}

// A change of order among the parent's children re-sorts the viewport's
// roots; the roots under one parent share one counted connection.
void Control::_viewport_connect_root_order(Node *p_parent) {
	if (Viewport *vp = get_viewport()) {
		p_parent->connect(control_names().child_order_changed, callable_mp(vp, &Viewport::gui_set_root_order_dirty), CONNECT_REFERENCE_COUNTED);
	}
}

void Control::_viewport_disconnect_root_order(Node *p_parent) {
	Viewport *vp = get_viewport();
	if (vp == nullptr) {
		return;
	}
	const Callable slot = callable_mp(vp, &Viewport::gui_set_root_order_dirty);
	if (p_parent->is_connected(control_names().child_order_changed, slot)) {
		p_parent->disconnect(control_names().child_order_changed, slot);
	}
}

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
	if (Viewport *vp = get_viewport()) {
		vp->show_tooltip(this);
	}
}

void Control::_viewport_cancel_tooltip() {
	if (Viewport *vp = get_viewport()) {
		vp->cancel_tooltip();
	}
}

bool Control::_viewport_is_dragging() const {
	const Viewport *vp = get_viewport();
	return vp && vp->gui_is_dragging();
}

Variant Control::_viewport_drag_data() const {
	const Viewport *vp = get_viewport();
	return vp ? vp->gui_get_drag_data() : Variant();
}

String Control::_viewport_drag_description() const {
	const Viewport *vp = get_viewport();
	return vp ? vp->gui_get_drag_description() : String();
}
