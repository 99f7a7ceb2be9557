// The viewport's input pipeline: push_input through the unhandled stages.

#include "scene/main/viewport.h"

#include "core/input/input.h"
#include "core/input/input_event.h"
#include "core/string/translation_server.h"
#include "scene/gui/control.h"
#include "scene/main/scene_tree.h"
#include "scene/main/window.h"

static BitField<MouseButtonMask> mouse_button_to_mask(MouseButton button) {
	ERR_FAIL_COND_V(button == MouseButton::NONE, MouseButtonMask::NONE);
	return MouseButtonMask(1 << ((int)button - 1));
}

// The viewport whose input-handled flag this one uses when it does not keep
// its own: walking up the parent nodes' viewports, the first window or
// parentless viewport. Reports and gives null outside the tree.
static Viewport *_input_flag_holder(const Viewport *p_viewport) {
	Viewport *vp = const_cast<Viewport *>(p_viewport);
	while (!vp->is_handling_input_locally()) {
		ERR_FAIL_COND_V(!vp->is_inside_tree(), nullptr);
		Viewport *up = vp;
		while (!Object::cast_to<Window>(up) && up->get_parent()) {
			Viewport *next = up->get_parent()->get_viewport();
			if (next == nullptr) {
				break;
			}
			up = next;
		}
		if (up == vp) {
			break;
		}
		vp = up;
	}
	return vp;
}

void Viewport::push_input(const Ref<InputEvent> &p_event, bool p_local_coords) {
	ERR_FAIL_COND(!is_inside_tree());
	if (p_event.is_null()) {
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Required object \"rp_event\" is null.");
		return;
	}
	if (disable_input) {
		return;
	}

	input_handled_flag = false;
	if (!handle_input_locally) {
		if (Viewport *holder = _input_flag_holder(this)) {
			holder->input_handled_flag = false;
		}
	}

	const Ref<InputEvent> ev = p_local_coords ? p_event : _make_input_local(p_event);

	// Script code reached from any stage may free this viewport: its id is
	// looked up again after each stage that runs callbacks.
	const ObjectID self_id = get_instance_id();

	if (Object::cast_to<InputEventMouse>(ev.ptr())) {
		_update_mouse_over(ev);
		if (ObjectDB::get_instance(self_id) == nullptr) {
			return;
		}
	}

	if (gui.embed_subwindows && _sub_windows_forward_input(ev)) {
		if (ObjectDB::get_instance(self_id) == nullptr) {
			return;
		}
		set_input_as_handled();
		return;
	}
	if (ObjectDB::get_instance(self_id) == nullptr) {
		return;
	}

	if (!_can_consume_input_events()) {
		return;
	}

	if (!is_input_handled()) {
		ERR_FAIL_COND(!is_inside_tree());
		get_tree()->call_input_groups(input_group, SceneTree::CALL_INPUT_TYPE_INPUT, ev, this);
		if (ObjectDB::get_instance(self_id) == nullptr) {
			return;
		}
	}

	if (!is_input_handled()) {
		ERR_FAIL_COND(!is_inside_tree());
		_gui_input_event(ev);
	} else {
		_gui_cleanup_internal_state(ev);
	}
	if (ObjectDB::get_instance(self_id) == nullptr) {
		return;
	}

	if (!is_input_handled()) {
		_push_unhandled_input_internal(ev);
		if (ObjectDB::get_instance(self_id) == nullptr) {
			return;
		}
	}

	processed_event_count++;
}

void Viewport::push_unhandled_input(const Ref<InputEvent> &p_event, bool p_local_coords) {
	WARN_DEPRECATED_MSG(R"*(The "push_unhandled_input()" method is deprecated, use "push_input()" instead.)*");
	ERR_FAIL_COND(!is_inside_tree());
	if (p_event.is_null()) {
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Required object \"rp_event\" is null.");
		return;
	}

	input_handled_flag = false;

	if (disable_input || !_can_consume_input_events()) {
		return;
	}

	const Ref<InputEvent> ev = p_local_coords ? p_event : _make_input_local(p_event);
	_push_unhandled_input_internal(ev);
}

void Viewport::_push_unhandled_input_internal(const Ref<InputEvent> &p_event) {
	const ObjectID self_id = get_instance_id();

	// Shortcuts: keys, shortcut events and joypad buttons, whether handled
	// or not.
	if (Object::cast_to<InputEventKey>(p_event.ptr()) || Object::cast_to<InputEventShortcut>(p_event.ptr()) || Object::cast_to<InputEventJoypadButton>(p_event.ptr())) {
		ERR_FAIL_COND(!is_inside_tree());
		get_tree()->call_input_groups(shortcut_input_group, SceneTree::CALL_INPUT_TYPE_SHORTCUT_INPUT, p_event, this);
		if (ObjectDB::get_instance(self_id) == nullptr) {
			return;
		}
	}

	// Unhandled keys only: pointer events never reach this group.
	if (!is_input_handled() && Object::cast_to<InputEventKey>(p_event.ptr())) {
		ERR_FAIL_COND(!is_inside_tree());
		get_tree()->call_input_groups(unhandled_key_input_group, SceneTree::CALL_INPUT_TYPE_UNHANDLED_KEY_INPUT, p_event, this);
		if (ObjectDB::get_instance(self_id) == nullptr) {
			return;
		}
	}

	if (!is_input_handled()) {
		ERR_FAIL_COND(!is_inside_tree());
		get_tree()->call_input_groups(unhandled_input_group, SceneTree::CALL_INPUT_TYPE_UNHANDLED_INPUT, p_event, this);
		if (ObjectDB::get_instance(self_id) == nullptr) {
			return;
		}
	}

	if (physics_object_picking && !is_input_handled()) {
		const Input *input = Input::get_singleton();
		const bool captured = input && input->get_mouse_mode() == Input::MOUSE_MODE_CAPTURED;
		if (!captured && (Object::cast_to<InputEventMouse>(p_event.ptr()) || Object::cast_to<InputEventScreenDrag>(p_event.ptr()) || Object::cast_to<InputEventScreenTouch>(p_event.ptr()))) {
			picking_event_queue.push_back(p_event);
			set_input_as_handled();
		}
	}
}

void Viewport::push_text_input(const String &p_text) {
	_push_text_input(p_text, false);
}

void Viewport::_push_text_input(const String &p_text, bool p_flag) {
	Viewport *vp = this;
	bool flag = p_flag;
	while (vp->gui.focused_embedded_window) {
		vp = vp->gui.focused_embedded_window;
		flag = false;
	}
	Control *focus = vp->gui.focus_owner;
	static const StringName set_text_method("_set_text");
	if (focus && focus->has_method(set_text_method)) {
		focus->call(set_text_method, p_text, flag);
	}
}

void Viewport::_gui_cleanup_internal_state(const Ref<InputEvent> &p_event) {
	ERR_FAIL_COND(p_event.is_null());
	const InputEventMouseButton *mb = Object::cast_to<InputEventMouseButton>(p_event.ptr());
	if (mb && !mb->is_pressed()) {
		gui.held_buttons.clear_flag(MouseButtonMask((int64_t)mouse_button_to_mask(mb->get_button_index())));
	}
}

void Viewport::set_input_as_handled() {
	if (!handle_input_locally) {
		Viewport *holder = _input_flag_holder(this);
		if (holder == nullptr) {
			return;
		}
		holder->input_handled_flag = true;
		return;
	}
	input_handled_flag = true;
}

bool Viewport::is_input_handled() const {
	if (!handle_input_locally) {
		const Viewport *holder = _input_flag_holder(this);
		if (holder == nullptr) {
			return false;
		}
		return holder->input_handled_flag;
	}
	return input_handled_flag;
}

Ref<InputEvent> Viewport::_make_input_local(const Ref<InputEvent> &ev) {
	if (ev.is_null()) {
		return ev;
	}
	const Transform2D xf = get_final_transform().affine_inverse();
	Ref<InputEvent> local = ev->xformed_by(xf, Vector2());
	if (InputEventMouse *mouse = Object::cast_to<InputEventMouse>(local.ptr())) {
		mouse->set_global_position(mouse->get_position());
	}
	return local;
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
	if (p_disable == disable_input) {
		return;
	}
	if (p_disable) {
		_drop_mouse_focus();
		_mouse_leave_viewport();
		_gui_cancel_tooltip();
	}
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
	PackedStringArray warnings = Node::get_configuration_warnings();
	if (size.x <= 1 || size.y <= 1) {
		const String warning = "The Viewport size must be greater than or equal to 2 pixels on both dimensions to render anything.";
		const TranslationServer *ts = TranslationServer::get_singleton();
		warnings.push_back(ts ? String(ts->translate(warning)) : warning);
	}
	return warnings;
}
