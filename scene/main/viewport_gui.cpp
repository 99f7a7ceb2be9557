// GUI input routing and focus of a viewport.

#include "scene/main/viewport.h"

#include "core/input/input_event.h"

// Not built yet: routing, root controls and focus. What exists answers as a
// viewport without controls does.

void Viewport::_gui_input_event(const Ref<InputEvent> &p_event) {
	(void)p_event;
}

void Viewport::_gui_call_input(Control *p_control, const Ref<InputEvent> &p_event) {
	(void)p_control;
	(void)p_event;
}

Control *Viewport::gui_find_control(const Vector2 &p_global) {
	(void)p_global;
	return nullptr;
}

Control *Viewport::_gui_find_control_at_pos(CanvasItem *p_node, const Vector2 &p_global, const Transform2D &p_xform) {
	(void)p_node;
	(void)p_global;
	(void)p_xform;
	return nullptr;
}

List<Control *>::Element *Viewport::_gui_add_root_control(Control *p_control) {
	gui.root_order_dirty = true;
	return gui.root_controls.push_back(p_control);
}

void Viewport::_gui_remove_root_control(List<Control *>::Element *RI) {
	gui.root_controls.erase(RI);
}

void Viewport::gui_set_root_order_dirty() {
	gui.root_order_dirty = true;
}

void Viewport::_gui_control_grab_focus(Control *p_control, bool p_hide_focus) {
	(void)p_control;
	(void)p_hide_focus;
}

bool Viewport::_gui_control_has_focus(const Control *p_control, bool p_ignore_hidden_focus) {
	return p_control && gui.focus_owner == p_control && !(p_ignore_hidden_focus && gui.focus_hidden);
}

void Viewport::gui_release_focus() {}

void Viewport::_gui_remove_focus_for_window(Node *p_window) {
	(void)p_window;
}

Control *Viewport::gui_get_focus_owner() const {
	return gui.focus_owner;
}

Control *Viewport::gui_get_hovered_control() const {
	return nullptr;
}

void Viewport::_gui_grab_click_focus(Control *p_control) {
	(void)p_control;
}

void Viewport::_post_gui_grab_click_focus() {}

void Viewport::_gui_hide_control(Control *p_control) {
	(void)p_control;
}

void Viewport::_gui_remove_control(Control *p_control) {
	(void)p_control;
}

void Viewport::_drop_mouse_focus() {}

void Viewport::gui_reset_canvas_sort_index() {
	gui.sort_index = 0;
}

int Viewport::gui_get_canvas_sort_index() {
	return gui.sort_index++;
}

bool Viewport::_can_hide_focus_state() {
	return false;
}

void Viewport::_on_settings_changed() {}
