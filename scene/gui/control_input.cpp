// Control GUI input: accepting events, the mouse filter with its recursive
// behaviour, the point test, cursor shapes, mouse warping and the shortcut
// context.

#include "scene/gui/control.h"

#include "scene/main/viewport.h"

bool Control::has_point(const Point2 &p_point) const {
	bool ret;
	if (_ovvirtual__has_point_call(p_point, ret)) {
		return ret;
	}
	return Rect2(Point2(), get_size()).has_point(p_point);
}

void Control::accept_event() {
	if (is_inside_tree()) {
		_viewport_accept_event();
	}
}

/* Mouse filter. */

bool Control::_is_mouse_recursively_enabled() const {
	if (data.mouse_behavior_recursive == MOUSE_BEHAVIOR_ENABLED) {
		return true;
	}
	if (data.mouse_behavior_recursive == MOUSE_BEHAVIOR_INHERITED) {
		return data.parent_control == nullptr || data.inherited_mouse_enabled;
	}
	return false;
}

bool Control::_compute_inherited_mouse_state() const {
	if (data.mouse_behavior_recursive != MOUSE_BEHAVIOR_INHERITED) {
		return data.mouse_behavior_recursive == MOUSE_BEHAVIOR_ENABLED;
	}
	const Control *parent = data.parent_control;
	if (!parent) {
		return true;
	}
	if (parent->data.mouse_behavior_recursive != MOUSE_BEHAVIOR_INHERITED) {
		return parent->data.mouse_behavior_recursive == MOUSE_BEHAVIOR_ENABLED;
	}
	return parent->data.parent_control ? parent->data.inherited_mouse_enabled : true;
}

void Control::set_mouse_filter(MouseFilter p_filter) {
	ERR_FAIL_INDEX(p_filter, 3);
	if (data.mouse_filter == p_filter) {
		return;
	}
	data.mouse_filter = p_filter;
	notify_property_list_changed();
	update_configuration_warnings();
	if (get_viewport()) {
		_viewport_update_mouse_over();
	}
}

Control::MouseFilter Control::get_mouse_filter() const {
	return data.mouse_filter;
}

Control::MouseFilter Control::get_mouse_filter_with_override() const {
	return _is_mouse_recursively_enabled() ? data.mouse_filter : MOUSE_FILTER_IGNORE;
}

void Control::set_mouse_behavior_recursive(MouseBehaviorRecursive p_mouse_behavior_recursive) {
	ERR_FAIL_INDEX(p_mouse_behavior_recursive, 3);
	if (data.mouse_behavior_recursive == p_mouse_behavior_recursive) {
		return;
	}
	data.mouse_behavior_recursive = p_mouse_behavior_recursive;
	propagate_mouse_behavior(_compute_inherited_mouse_state());
	if (get_viewport()) {
		_viewport_update_mouse_over();
	}
}

Control::MouseBehaviorRecursive Control::get_mouse_behavior_recursive() const {
	return data.mouse_behavior_recursive;
}

void Control::propagate_mouse_behavior(bool p_enabled) {
	_propagate_mouse_behavior_visit(p_enabled, true);
}

void Control::_propagate_mouse_behavior_visit(bool p_enabled, bool p_first) {
	if (!p_first && data.mouse_behavior_recursive != MOUSE_BEHAVIOR_INHERITED) {
		return;
	}
	data.inherited_mouse_enabled = p_enabled;
	for (int i = 0; i < get_child_count(true); i++) {
		if (Control *c = Object::cast_to<Control>(get_child(i, true))) {
			c->_propagate_mouse_behavior_visit(p_enabled, false);
		}
	}
}

void Control::set_force_pass_scroll_events(bool p_force_pass_scroll_events) {
	data.force_pass_scroll_events = p_force_pass_scroll_events;
}

bool Control::is_force_pass_scroll_events() const {
	return data.force_pass_scroll_events;
}

/* Pointer and cursor. */

void Control::warp_mouse(const Point2 &p_position) {
	ERR_FAIL_COND(!is_inside_tree());
	_viewport_warp_mouse(get_global_transform_with_canvas().xform(p_position));
}

void Control::set_default_cursor_shape(CursorShape p_shape) {
	ERR_FAIL_INDEX(int(p_shape), CURSOR_MAX);
	if (data.default_cursor == p_shape) {
		return;
	}
	data.default_cursor = p_shape;
	if (!is_inside_tree()) {
		return;
	}
	// The cursor changes at once only while the pointer is over the control.
	const Transform2D xform = get_global_transform();
	const Rect2 global_rect(xform.get_origin(), get_size() * xform.get_scale());
	const Point2 mouse = get_global_mouse_position();
	if (global_rect.position.x <= mouse.x && mouse.x < global_rect.position.x + global_rect.size.x &&
			global_rect.position.y <= mouse.y && mouse.y < global_rect.position.y + global_rect.size.y) {
		_viewport_update_cursor();
	}
}

Control::CursorShape Control::get_default_cursor_shape() const {
	return data.default_cursor;
}

Control::CursorShape Control::get_cursor_shape(const Point2 &p_pos) const {
	return data.default_cursor;
}

/* Shortcut context. */

void Control::set_shortcut_context(const Node *p_node) {
	data.shortcut_context = p_node ? p_node->get_instance_id() : ObjectID();
}

Node *Control::get_shortcut_context() const {
	return Object::cast_to<Node>(ObjectDB::get_instance(data.shortcut_context));
}

bool Control::focus_owner_in_shortcut_context() const {
	if (data.shortcut_context.is_null()) {
		return true;
	}
	const Node *ctx_node = get_shortcut_context();
	if (!ctx_node || !get_viewport()) {
		return false;
	}
	const Control *focus_owner = _viewport_focus_owner();
	return focus_owner && (ctx_node == focus_owner || ctx_node->is_ancestor_of(focus_owner));
}
