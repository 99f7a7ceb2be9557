// Drag and drop between the controls of a viewport section.
//
// One drag spans the viewports that share a section root: the viewport
// where the drag started runs it (`dragging`), the section root holds the
// dragged value and the flag that a drag is running (`global_dragging`).
// The preview control is held by its object id, since a script may free it
// while the drag runs.

#include "scene/main/viewport.h"

#include "core/input/input_event.h"
#include "core/object/object.h"
#include "scene/gui/control.h"
#include "scene/main/window.h"
#include "servers/display/display_server.h"

/* Detection and the drag in progress (called from mouse-motion routing). */

void Viewport::_gui_drag_detect(const InputEventMouseMotion *p_motion) {
	Viewport *root = get_section_root_viewport();
	if (gui.drag_decided || gui.mouse_capture == nullptr || root == nullptr || root->gui.global_dragging) {
		return;
	}
	if (!p_motion->get_button_mask().has_flag(MouseButtonMask::LEFT)) {
		return;
	}

	gui.drag_travel += p_motion->get_relative();
	if (gui.drag_travel.length() <= (real_t)gui.drag_threshold) {
		return;
	}

	const ObjectID self_id = get_instance_id();
	const ObjectID root_id = root->get_instance_id();
	// Where the press happened, in viewport coordinates.
	const Vector2 press_pos = p_motion->get_position() - gui.drag_travel;

	CanvasItem *ci = gui.mouse_capture;
	while (ci) {
		if (Control *control = Object::cast_to<Control>(ci)) {
			const ObjectID control_id = control->get_instance_id();
			root->gui.global_dragging = true;
			const Vector2 local = control->get_global_transform_with_canvas().affine_inverse().xform(press_pos);
			Variant data = control->get_drag_data(local);
			// The callback may free this viewport, the section root or the
			// control itself.
			if (ObjectDB::get_instance(self_id) == nullptr) {
				return;
			}
			if (ObjectDB::get_instance(root_id) == nullptr) {
				return;
			}
			root->gui.drag_data = data;
			if (data.get_type() != Variant::NIL) {
				gui.mouse_capture = nullptr;
				gui.held_buttons.clear();
				gui.dragging = true;
				break;
			}
			if (Control *preview = _gui_get_drag_preview()) {
				ERR_PRINT("Don't set a drag preview and return null data. Preview was deleted and drag request ignored.");
				gui.drag_preview_object = ObjectID();
				memdelete(preview);
			}
			root->gui.global_dragging = false;
			control = Object::cast_to<Control>(ObjectDB::get_instance(control_id));
			if (control == nullptr) {
				break;
			}
			if (control->get_mouse_filter_with_override() == Control::MOUSE_FILTER_STOP) {
				break;
			}
			ci = control;
		}
		if (ci->is_set_as_top_level()) {
			break;
		}
		ci = ci->get_parent_item();
	}

	gui.drag_decided = true;
	if (gui.dragging) {
		_propagate_drag_notification(root, NOTIFICATION_DRAG_BEGIN);
	}
}

void Viewport::_gui_drag_motion(const Vector2 &p_mpos, int &r_shape) {
	if (!gui.dragging) {
		return;
	}
	if (Control *preview = _gui_get_drag_preview()) {
		preview->set_position(preview->get_canvas_transform().affine_inverse().xform(p_mpos));
	}

	Viewport *root = get_section_root_viewport();
	gui.drop_target = root ? root->gui.pointed_control : nullptr;
	if (gui.drop_target) {
		if (!_gui_drop(gui.drop_target, gui.drop_target->get_local_mouse_position(), true)) {
			gui.drop_target = nullptr;
			r_shape = (int)Control::CURSOR_FORBIDDEN;
		} else {
			r_shape = (int)Control::CURSOR_CAN_DROP;
		}
	}
}

/* Forced drags and the preview. */

void Viewport::_gui_force_drag(Control *p_base, const Variant &p_data, Control *p_control) {
	ERR_FAIL_COND_MSG(p_data.get_type() == Variant::NIL, "Drag data must be a value.");
	Viewport *section_root = get_section_root_viewport();
	ERR_FAIL_NULL(section_root);
	ERR_FAIL_COND(!section_root->gui.global_dragging);

	gui.dragging = true;
	section_root->gui.drag_data = p_data;
	gui.mouse_capture = nullptr;
	gui.held_buttons.clear();

	if (p_control) {
		_gui_set_drag_preview(p_base, p_control);
	}
	_propagate_drag_notification(section_root, NOTIFICATION_DRAG_BEGIN);
}

void Viewport::_gui_force_drag_start() {
	Viewport *section_root = get_section_root_viewport();
	ERR_FAIL_NULL(section_root);
	section_root->gui.global_dragging = true;
}

void Viewport::_gui_force_drag_cancel() {
	Viewport *section_root = get_section_root_viewport();
	ERR_FAIL_NULL(section_root);
	section_root->gui.global_dragging = false;
}

void Viewport::_gui_set_drag_preview(Control *p_base, Control *p_control) {
	ERR_FAIL_NULL(p_control);
	ERR_FAIL_COND(p_control->is_inside_tree());
	ERR_FAIL_COND(p_control->get_parent() != nullptr);
	ERR_FAIL_NULL(p_base);

	if (Control *old = _gui_get_drag_preview()) {
		gui.drag_preview_object = ObjectID();
		memdelete(old);
	}
	p_control->set_as_top_level(true);
	p_control->set_position(gui.pointer_position);
	Control *host = p_base->get_topmost_control();
	if (host == nullptr) {
		host = p_base;
	}
	host->add_child(p_control);
	p_control->move_to_front();
	gui.drag_preview_object = p_control->get_instance_id();
}

Control *Viewport::_gui_get_drag_preview() {
	if (gui.drag_preview_object.is_null()) {
		return nullptr;
	}
	Control *preview = Object::cast_to<Control>(ObjectDB::get_instance(gui.drag_preview_object));
	if (preview == nullptr) {
		ERR_PRINT("Don't free the control set as drag preview.");
		gui.drag_preview_object = ObjectID();
	}
	return preview;
}

/* The drop. */

bool Viewport::_gui_drop(Control *p_at_control, const Vector2 &p_at_pos, bool p_just_check) {
	Viewport *root = get_section_root_viewport();
	ERR_FAIL_NULL_V(root, false);
	// The data is copied: drop_data may end the drag and clear the root's.
	const Variant data = root->gui.drag_data;

	CanvasItem *ci = p_at_control;
	Vector2 pos = p_at_pos;
	while (ci) {
		if (Control *control = Object::cast_to<Control>(ci)) {
			const ObjectID control_id = control->get_instance_id();
			const bool accepts = control->can_drop_data(pos, data);
			// The check is script code: a control it freed ends the walk.
			if (ObjectDB::get_instance(control_id) == nullptr) {
				return false;
			}
			if (accepts) {
				if (!p_just_check) {
					control->drop_data(pos, data);
				}
				return true;
			}
			if (control->get_mouse_filter_with_override() == Control::MOUSE_FILTER_STOP) {
				return false;
			}
		}
		pos = ci->get_transform().xform(pos);
		if (ci->is_set_as_top_level()) {
			return false;
		}
		ci = ci->get_parent_item();
	}
	return false;
}

void Viewport::gui_perform_drop_at(const Vector2 &p_pos, Control *p_control) {
	const ObjectID self_id = get_instance_id();
	const bool successful = p_control != nullptr && _gui_drop(p_control, p_pos, false);
	// drop_data is script code: it may have freed this viewport.
	if (ObjectDB::get_instance(self_id) == nullptr) {
		return;
	}
	gui.drag_successful = successful;

	if (Control *preview = _gui_get_drag_preview()) {
		gui.drag_preview_object = ObjectID();
		memdelete(preview);
	}
	gui.drag_preview_object = ObjectID();

	Viewport *root = get_section_root_viewport();
	if (root) {
		root->gui.drag_data = Variant();
	}
	gui.dragging = false;
	gui.drag_description = String();
	if (root) {
		root->gui.drag_description = String();
		root->gui.global_dragging = false;
	}
	gui.drop_target = nullptr;

	if (root) {
		_propagate_drag_notification(root, NOTIFICATION_DRAG_END);
		if (ObjectDB::get_instance(self_id) == nullptr) {
			return;
		}
	}
	update_mouse_cursor_state();
}

void Viewport::_propagate_drag_notification(Node *p_node, int p_what) {
	// Nodes notified may free children of the walk: each child is resolved
	// by index after the previous one returned, and the walk stops when the
	// node itself is gone.
	const ObjectID node_id = p_node->get_instance_id();
	p_node->notification(p_what);
	if (ObjectDB::get_instance(node_id) == nullptr) {
		return;
	}
	const bool is_container = p_node->is_class("SubViewportContainer");
	for (int i = 0; i < p_node->get_child_count(true); i++) {
		Node *child = p_node->get_child(i, true);
		if (!is_container && child->is_class("SubViewport")) {
			continue;
		}
		_propagate_drag_notification(child, p_what);
		if (ObjectDB::get_instance(node_id) == nullptr) {
			return;
		}
	}
}

/* Script-visible queries. */

bool Viewport::gui_is_dragging() const {
	const Viewport *root = get_section_root_viewport();
	return root && root->gui.global_dragging;
}

Variant Viewport::gui_get_drag_data() const {
	const Viewport *root = get_section_root_viewport();
	return root ? root->gui.drag_data : Variant();
}

bool Viewport::gui_is_drag_successful() const {
	return gui.drag_successful;
}

void Viewport::gui_cancel_drag() {
	const Viewport *root = get_section_root_viewport();
	if (root && root->gui.global_dragging) {
		gui_perform_drop_at(Vector2());
	}
}

// The description is read from the section root, so it is stored there as
// well: set and get agree in every viewport of the section.
void Viewport::gui_set_drag_description(const String &p_description) {
	gui.drag_description = p_description;
	if (Viewport *root = get_section_root_viewport()) {
		root->gui.drag_description = p_description;
	}
}

String Viewport::gui_get_drag_description() const {
	const Viewport *root = get_section_root_viewport();
	if (root && !root->gui.drag_description.is_empty()) {
		return root->gui.drag_description;
	}
	return runtime_translate("Drag-and-drop data");
}

void Viewport::set_drag_threshold(int p_threshold) {
	gui.drag_threshold = p_threshold;
}

int Viewport::get_drag_threshold() const {
	return gui.drag_threshold;
}
