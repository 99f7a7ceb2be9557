// The viewport's input pipeline: push_input through the unhandled stages.

#include "scene/main/viewport.h"

#include "core/input/input_event.h"

// Not built yet: the stages of the pipeline.
void Viewport::push_input(const Ref<InputEvent> &p_event, bool p_local_coords) {
	(void)p_event;
	(void)p_local_coords;
}

void Viewport::push_unhandled_input(const Ref<InputEvent> &p_event, bool p_local_coords) {
	(void)p_event;
	(void)p_local_coords;
}

void Viewport::_push_unhandled_input_internal(const Ref<InputEvent> &p_event) {
	(void)p_event;
}

void Viewport::push_text_input(const String &p_text) {
	_push_text_input(p_text, false);
}

void Viewport::_push_text_input(const String &p_text, bool p_flag) {
	(void)p_text;
	(void)p_flag;
}

void Viewport::_gui_cleanup_internal_state(const Ref<InputEvent> &p_event) {
	(void)p_event;
}

void Viewport::set_input_as_handled() {
	if (handle_input_locally) {
		input_handled_flag = true;
		return;
	}
	Viewport *vp = this;
	while (vp->parent && !vp->handle_input_locally) {
		vp = vp->parent;
	}
	vp->input_handled_flag = true;
}

bool Viewport::is_input_handled() const {
	const Viewport *vp = this;
	while (vp->parent && !vp->handle_input_locally) {
		vp = vp->parent;
	}
	return vp->input_handled_flag;
}

Ref<InputEvent> Viewport::_make_input_local(const Ref<InputEvent> &ev) {
	if (ev.is_null()) {
		return ev;
	}
	return ev->xformed_by(get_final_transform().affine_inverse());
}

void Viewport::set_handle_input_locally(bool p_enable) {
	handle_input_locally = p_enable;
}

bool Viewport::is_handling_input_locally() const {
	return handle_input_locally;
}

void Viewport::_gui_accept_event() {
	if (is_inside_tree()) {
		set_input_as_handled();
	}
}

void Viewport::set_disable_input(bool p_disable) {
	disable_input = p_disable;
}

bool Viewport::is_input_disabled() const {
	return disable_input;
}

Vector2 Viewport::get_camera_coords(const Vector2 &p_viewport_coords) const {
	const Transform2D xf = stretch_transform * global_canvas_transform;
	return xf.xform(p_viewport_coords);
}

Vector2 Viewport::get_camera_rect_size() const {
	return Vector2(size.x, size.y);
}

PackedStringArray Viewport::get_configuration_warnings() const {
	return Node::get_configuration_warnings();
}
