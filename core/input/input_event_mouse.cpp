#include "core/input/input_event.h"

#include "core/object/class_db_binding.h"

namespace {

// Indexed by button index - 1, for the buttons 1 to 9.
const char *const MOUSE_BUTTON_DESCRIPTIONS[] = {
	"Left Mouse Button",
	"Right Mouse Button",
	"Middle Mouse Button",
	"Mouse Wheel Up",
	"Mouse Wheel Down",
	"Mouse Wheel Left",
	"Mouse Wheel Right",
	"Mouse Thumb Button 1",
	"Mouse Thumb Button 2",
};

const char *_mouse_button_description(MouseButton p_index) {
	const int index = (int)p_index;
	if (index >= 1 && index <= 9) {
		return MOUSE_BUTTON_DESCRIPTIONS[index - 1];
	}
	return nullptr;
}

// Whether every modifier of p_bound is also held in p_event.
bool _modifiers_held(int64_t p_bound_mask, int64_t p_event_mask) {
	return (p_bound_mask & p_event_mask) == p_bound_mask;
}

} // namespace

/* InputEventMouse */

void InputEventMouse::set_button_mask(BitField<MouseButtonMask> p_mask) {
	button_mask = p_mask;
	emit_changed();
}

BitField<MouseButtonMask> InputEventMouse::get_button_mask() const {
	return button_mask;
}

void InputEventMouse::set_position(const Vector2 &p_pos) {
	pos = p_pos;
}

Vector2 InputEventMouse::get_position() const {
	return pos;
}

void InputEventMouse::set_global_position(const Vector2 &p_global_pos) {
	global_pos = p_global_pos;
}

Vector2 InputEventMouse::get_global_position() const {
	return global_pos;
}

void InputEventMouse::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_button_mask"), &InputEventMouse::set_button_mask);
	ClassDB::bind_method(D_METHOD("get_button_mask"), &InputEventMouse::get_button_mask);
	ClassDB::bind_method(D_METHOD("set_position"), &InputEventMouse::set_position);
	ClassDB::bind_method(D_METHOD("get_position"), &InputEventMouse::get_position);
	ClassDB::bind_method(D_METHOD("set_global_position"), &InputEventMouse::set_global_position);
	ClassDB::bind_method(D_METHOD("get_global_position"), &InputEventMouse::get_global_position);

	ADD_PROPERTY(PropertyInfo(Variant::INT, "button_mask"), "set_button_mask", "get_button_mask");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR2, "position", PROPERTY_HINT_NONE, "suffix:px"), "set_position", "get_position");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR2, "global_position", PROPERTY_HINT_NONE, "suffix:px"), "set_global_position", "get_global_position");
}

/* InputEventMouseButton */

void InputEventMouseButton::set_factor(float p_factor) {
	factor = p_factor;
}

float InputEventMouseButton::get_factor() const {
	return factor;
}

void InputEventMouseButton::set_button_index(MouseButton p_index) {
	button_index = p_index;
	emit_changed();
}

MouseButton InputEventMouseButton::get_button_index() const {
	return button_index;
}

void InputEventMouseButton::set_pressed(bool p_pressed) {
	pressed = p_pressed;
}

void InputEventMouseButton::set_canceled(bool p_canceled) {
	canceled = p_canceled;
}

void InputEventMouseButton::set_double_click(bool p_double_click) {
	double_click = p_double_click;
}

bool InputEventMouseButton::is_double_click() const {
	return double_click;
}

Ref<InputEvent> InputEventMouseButton::xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs) const {
	Ref<InputEventMouseButton> mb;
	mb.instantiate();

	mb->set_device(get_device());
	mb->set_window_id(get_window_id());
	mb->copy_modifiers_from(*this);

	mb->set_position(p_xform.xform(get_position() + p_local_ofs));
	mb->set_global_position(get_global_position());

	mb->set_button_mask(get_button_mask());
	mb->canceled = canceled;
	mb->pressed = pressed;
	mb->double_click = double_click;
	mb->factor = factor;
	mb->set_button_index(button_index);

	mb->copy_metadata_from(this);
	return mb;
}

bool InputEventMouseButton::match_for_action(const Ref<InputEvent> &p_event, bool p_exact_match, float p_deadzone, bool *r_pressed, float *r_strength, float *r_raw_strength) const {
	Ref<InputEventMouseButton> mb = p_event;
	if (mb.is_null()) {
		return false;
	}

	bool match = button_index == mb->button_index;
	const int64_t action_mask = get_modifiers_mask();
	const int64_t button_mask_mods = mb->get_modifiers_mask();
	if (mb->is_pressed()) {
		// A release matches even when the modifiers were let go first.
		match &= _modifiers_held(action_mask, button_mask_mods);
	}
	if (p_exact_match) {
		match &= action_mask == button_mask_mods;
	}
	if (match) {
		const bool mb_pressed = mb->is_pressed();
		const float strength = mb_pressed ? 1.0f : 0.0f;
		if (r_pressed != nullptr) {
			*r_pressed = mb_pressed;
		}
		if (r_strength != nullptr) {
			*r_strength = strength;
		}
		if (r_raw_strength != nullptr) {
			*r_raw_strength = strength;
		}
	}
	return match;
}

bool InputEventMouseButton::is_match(const Ref<InputEvent> &p_event, bool p_exact_match) const {
	Ref<InputEventMouseButton> mb = p_event;
	if (mb.is_null()) {
		return false;
	}
	return button_index == mb->button_index && (!p_exact_match || (int64_t)get_modifiers_mask() == (int64_t)mb->get_modifiers_mask());
}

bool InputEventMouseButton::is_action_type() const {
	return true;
}

String InputEventMouseButton::as_text() const {
	String full_string = InputEventWithModifiers::as_text();
	if (!full_string.is_empty()) {
		full_string += "+";
	}

	const char *description = _mouse_button_description(button_index);
	if (description != nullptr) {
		full_string += runtime_translate(description);
	} else {
		full_string += runtime_translate("Button") + " #" + int64_to_string((int64_t)button_index);
	}

	if (double_click) {
		full_string += " (" + runtime_translate("Double Click") + ")";
	}
	return full_string;
}

String InputEventMouseButton::_class_to_string() const {
	String button_string = int64_to_string((int64_t)button_index);
	const char *description = _mouse_button_description(button_index);
	if (description != nullptr) {
		button_string += vformat(" (%s)", description);
	}

	String mods = InputEventWithModifiers::as_text();
	if (mods.is_empty()) {
		mods = "none";
	}
	const String index_and_mods = vformat("button_index=%s, mods=%s", button_string, mods);

	return vformat("InputEventMouseButton: %s, pressed=%s, canceled=%s, position=(%s), button_mask=%d, double_click=%s",
			index_and_mods, is_pressed() ? "true" : "false", is_canceled() ? "true" : "false", String(get_position()),
			(int64_t)get_button_mask(), double_click ? "true" : "false");
}

void InputEventMouseButton::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_factor"), &InputEventMouseButton::set_factor);
	ClassDB::bind_method(D_METHOD("get_factor"), &InputEventMouseButton::get_factor);
	ClassDB::bind_method(D_METHOD("set_button_index"), &InputEventMouseButton::set_button_index);
	ClassDB::bind_method(D_METHOD("get_button_index"), &InputEventMouseButton::get_button_index);
	ClassDB::bind_method(D_METHOD("set_pressed"), &InputEventMouseButton::set_pressed);
	ClassDB::bind_method(D_METHOD("set_canceled"), &InputEventMouseButton::set_canceled);
	ClassDB::bind_method(D_METHOD("set_double_click"), &InputEventMouseButton::set_double_click);
	ClassDB::bind_method(D_METHOD("is_double_click"), &InputEventMouseButton::is_double_click);

	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "factor"), "set_factor", "get_factor");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "button_index"), "set_button_index", "get_button_index");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "canceled"), "set_canceled", "is_canceled");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "pressed"), "set_pressed", "is_pressed");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "double_click"), "set_double_click", "is_double_click");
}

/* InputEventMouseMotion */

Ref<InputEvent> InputEventMouseMotion::xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs) const {
	Ref<InputEventMouseMotion> mm;
	mm.instantiate();

	mm->set_device(get_device());
	mm->set_window_id(get_window_id());
	mm->copy_modifiers_from(*this);

	mm->set_position(p_xform.xform(get_position() + p_local_ofs));
	mm->set_global_position(get_global_position());
	mm->set_button_mask(get_button_mask());
	mm->motion = motion.xformed_by(p_xform);

	mm->copy_metadata_from(this);
	return mm;
}

bool InputEventMouseMotion::accumulate(const Ref<InputEvent> &p_event) {
	Ref<InputEventMouseMotion> later = p_event;
	if (later.is_null()) {
		return false;
	}

	if (get_window_id() != later->get_window_id()) {
		return false;
	}
	if (is_canceled() != later->is_canceled() || is_pressed() != later->is_pressed()) {
		return false;
	}
	if ((int64_t)get_button_mask() != (int64_t)later->get_button_mask()) {
		return false;
	}
	if (is_shift_pressed() != later->is_shift_pressed() || is_ctrl_pressed() != later->is_ctrl_pressed() ||
			is_alt_pressed() != later->is_alt_pressed() || is_meta_pressed() != later->is_meta_pressed()) {
		return false;
	}

	set_position(later->get_position());
	set_global_position(later->get_global_position());
	motion.accumulate(later->motion);
	return true;
}

String InputEventMouseMotion::as_text() const {
	return vformat(runtime_translate("Mouse motion at position (%s) with velocity (%s)"), String(get_position()), String(motion.velocity));
}

String InputEventMouseMotion::_class_to_string() const {
	const int64_t mask = get_button_mask();
	String button_mask_string = int64_to_string(mask);
	// Left, middle, right: the order of the buttons on the mouse.
	struct MaskName {
		MouseButtonMask bit;
		const char *name;
	};
	static const MaskName names[] = {
		{ MouseButtonMask::LEFT, "Left Mouse Button" },
		{ MouseButtonMask::MIDDLE, "Middle Mouse Button" },
		{ MouseButtonMask::RIGHT, "Right Mouse Button" },
		{ MouseButtonMask::MB_XBUTTON1, "Mouse Thumb Button 1" },
		{ MouseButtonMask::MB_XBUTTON2, "Mouse Thumb Button 2" },
	};
	for (const MaskName &mn : names) {
		if (mask & (int64_t)mn.bit) {
			button_mask_string += vformat(" (%s)", mn.name);
		}
	}

	const String mask_and_position = vformat("button_mask=%s, position=(%s), relative=(%s)", button_mask_string, String(get_position()), String(motion.relative));
	return vformat("InputEventMouseMotion: %s, velocity=(%s), pressure=%.2f, tilt=(%s), pen_inverted=(%s)",
			mask_and_position, String(motion.velocity), motion.pressure, String(motion.tilt), motion.pen_inverted);
}

void InputEventMouseMotion::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_tilt"), &InputEventMouseMotion::set_tilt);
	ClassDB::bind_method(D_METHOD("get_tilt"), &InputEventMouseMotion::get_tilt);
	ClassDB::bind_method(D_METHOD("set_pressure"), &InputEventMouseMotion::set_pressure);
	ClassDB::bind_method(D_METHOD("get_pressure"), &InputEventMouseMotion::get_pressure);
	ClassDB::bind_method(D_METHOD("set_pen_inverted"), &InputEventMouseMotion::set_pen_inverted);
	ClassDB::bind_method(D_METHOD("get_pen_inverted"), &InputEventMouseMotion::get_pen_inverted);
	ClassDB::bind_method(D_METHOD("set_relative"), &InputEventMouseMotion::set_relative);
	ClassDB::bind_method(D_METHOD("get_relative"), &InputEventMouseMotion::get_relative);
	ClassDB::bind_method(D_METHOD("set_screen_relative"), &InputEventMouseMotion::set_screen_relative);
	ClassDB::bind_method(D_METHOD("get_screen_relative"), &InputEventMouseMotion::get_screen_relative);
	ClassDB::bind_method(D_METHOD("set_velocity"), &InputEventMouseMotion::set_velocity);
	ClassDB::bind_method(D_METHOD("get_velocity"), &InputEventMouseMotion::get_velocity);
	ClassDB::bind_method(D_METHOD("set_screen_velocity"), &InputEventMouseMotion::set_screen_velocity);
	ClassDB::bind_method(D_METHOD("get_screen_velocity"), &InputEventMouseMotion::get_screen_velocity);

	ADD_PROPERTY(PropertyInfo(Variant::VECTOR2, "tilt"), "set_tilt", "get_tilt");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "pressure"), "set_pressure", "get_pressure");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "pen_inverted"), "set_pen_inverted", "get_pen_inverted");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR2, "relative", PROPERTY_HINT_NONE, "suffix:px"), "set_relative", "get_relative");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR2, "screen_relative", PROPERTY_HINT_NONE, "suffix:px"), "set_screen_relative", "get_screen_relative");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR2, "velocity", PROPERTY_HINT_NONE, "suffix:px/s"), "set_velocity", "get_velocity");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR2, "screen_velocity", PROPERTY_HINT_NONE, "suffix:px/s"), "set_screen_velocity", "get_screen_velocity");
}
