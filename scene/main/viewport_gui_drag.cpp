// Drag and drop between the controls of a viewport section.

#include "scene/main/viewport.h"

// Not built yet: drags never start, so nothing is being dragged.

void Viewport::_gui_force_drag(Control *p_base, const Variant &p_data, Control *p_control) {
	(void)p_base;
	(void)p_data;
	(void)p_control;
}

void Viewport::_gui_force_drag_start() {}

void Viewport::_gui_force_drag_cancel() {}

void Viewport::_gui_set_drag_preview(Control *p_base, Control *p_control) {
	(void)p_base;
	(void)p_control;
}

Control *Viewport::_gui_get_drag_preview() {
	return nullptr;
}

bool Viewport::_gui_drop(Control *p_at_control, const Vector2 &p_at_pos, bool p_just_check) {
	(void)p_at_control;
	(void)p_at_pos;
	(void)p_just_check;
	return false;
}

void Viewport::gui_perform_drop_at(const Vector2 &p_pos, Control *p_control) {
	(void)p_pos;
	(void)p_control;
}

void Viewport::_propagate_drag_notification(Node *p_node, int p_what) {
	(void)p_node;
	(void)p_what;
}

bool Viewport::gui_is_dragging() const {
	return false;
}

Variant Viewport::gui_get_drag_data() const {
	return Variant();
}

bool Viewport::gui_is_drag_successful() const {
	return gui.drag_successful;
}

void Viewport::gui_cancel_drag() {}

void Viewport::gui_set_drag_description(const String &p_description) {
	gui.drag_description = p_description;
}

String Viewport::gui_get_drag_description() const {
	return gui.drag_description;
}

void Viewport::set_drag_threshold(int p_threshold) {
	gui.drag_threshold = p_threshold;
}

int Viewport::get_drag_threshold() const {
	return gui.drag_threshold;
}
