#include "core/input/input_event.h"

#include "core/math/math_funcs.h"
#include "core/object/class_db_binding.h"

#include <iterator>

namespace {

// Indexed by the axis, 0 to 9.
const char *const JOY_AXIS_DESCRIPTIONS[] = {
	"Left Stick X-Axis, Joystick 0 X-Axis",
	"Left Stick Y-Axis, Joystick 0 Y-Axis",
	"Right Stick X-Axis, Joystick 1 X-Axis",
	"Right Stick Y-Axis, Joystick 1 Y-Axis",
	"Joystick 2 X-Axis, Left Trigger, Sony L2, Xbox LT",
	"Joystick 2 Y-Axis, Right Trigger, Sony R2, Xbox RT",
	"Joystick 3 X-Axis",
	"Joystick 3 Y-Axis",
	"Joystick 4 X-Axis",
	"Joystick 4 Y-Axis",
};

// Indexed by the button, 0 to 20 (the standard layout).
const char *const JOY_BUTTON_DESCRIPTIONS[] = {
	"Bottom Action, Sony Cross, Xbox A, Nintendo B",
	"Right Action, Sony Circle, Xbox B, Nintendo A",
	"Left Action, Sony Square, Xbox X, Nintendo Y",
	"Top Action, Sony Triangle, Xbox Y, Nintendo X",
	"Back, Sony Select, Xbox Back, Nintendo -",
	"Guide, Sony PS, Xbox Home",
	"Start, Xbox Menu, Nintendo +",
	"Left Stick, Sony L3, Xbox L/LS",
	"Right Stick, Sony R3, Xbox R/RS",
	"Left Shoulder, Sony L1, Xbox LB",
	"Right Shoulder, Sony R1, Xbox RB",
	"D-pad Up",
	"D-pad Down",
	"D-pad Left",
	"D-pad Right",
	"Xbox Share, PS5 Microphone, Nintendo Capture",
	"Xbox Paddle 1",
	"Xbox Paddle 2",
	"Xbox Paddle 3",
	"Xbox Paddle 4",
	"PS4/5 Touchpad",
};

static_assert(std::size(JOY_AXIS_DESCRIPTIONS) == (size_t)JoyAxis::MAX);
static_assert(std::size(JOY_BUTTON_DESCRIPTIONS) == (size_t)JoyButton::SDL_MAX);

} // namespace

/* InputEventJoypadMotion */

void InputEventJoypadMotion::set_axis(JoyAxis p_axis) {
	ERR_FAIL_COND(p_axis < JoyAxis::INVALID || p_axis > JoyAxis::MAX);
	axis = p_axis;
	emit_changed();
}

JoyAxis InputEventJoypadMotion::get_axis() const {
	return axis;
}

void InputEventJoypadMotion::set_axis_value(float p_value) {
	axis_value = p_value;
	pressed = Math::abs(axis_value) >= 0.5f;
	emit_changed();
}

float InputEventJoypadMotion::get_axis_value() const {
	return axis_value;
}

bool InputEventJoypadMotion::match_for_action(const Ref<InputEvent> &p_event, bool p_exact_match, float p_deadzone, bool *r_pressed, float *r_strength, float *r_raw_strength) const {
	Ref<InputEventJoypadMotion> jm = p_event;
	if (jm.is_null()) {
		return false;
	}
	if (axis != jm->axis) {
		return false;
	}
	const bool bound_negative = axis_value < 0.0f;
	const bool event_negative = jm->axis_value < 0.0f;
	if (p_exact_match && bound_negative != event_negative) {
		return false;
	}

	const float value = Math::abs(jm->axis_value);
	// A centred axis counts as either direction.
	const bool same_direction = jm->axis_value == 0.0f || bound_negative == event_negative;
	const bool jm_pressed = same_direction && value >= p_deadzone;

	float strength = 0.0f;
	if (jm_pressed) {
		if (p_deadzone == 1.0f) {
			strength = 1.0f;
		} else {
			strength = CLAMP((value - p_deadzone) / (1.0f - p_deadzone), 0.0f, 1.0f);
		}
	}
	if (r_pressed != nullptr) {
		*r_pressed = jm_pressed;
	}
	if (r_strength != nullptr) {
		*r_strength = strength;
	}
	if (r_raw_strength != nullptr) {
		*r_raw_strength = same_direction ? value : 0.0f;
	}
	return true;
}

bool InputEventJoypadMotion::is_match(const Ref<InputEvent> &p_event, bool p_exact_match) const {
	Ref<InputEventJoypadMotion> jm = p_event;
	if (jm.is_null()) {
		return false;
	}
	return axis == jm->axis && (!p_exact_match || (axis_value < 0.0f) == (jm->axis_value < 0.0f));
}

bool InputEventJoypadMotion::is_action_type() const {
	return true;
}

String InputEventJoypadMotion::as_text() const {
	const int index = (int)axis;
	const String description = (index >= 0 && index < (int)JoyAxis::MAX) ? String(JOY_AXIS_DESCRIPTIONS[index]) : runtime_translate("Unknown Joypad Axis");
	return vformat(runtime_translate("Joypad Motion on Axis %d (%s) with Value %.2f"), (int64_t)index, description, axis_value);
}

String InputEventJoypadMotion::_class_to_string() const {
	return vformat("InputEventJoypadMotion: axis=%d, axis_value=%.2f", (int64_t)axis, axis_value);
}

Ref<InputEventJoypadMotion> InputEventJoypadMotion::create_reference(JoyAxis p_axis, float p_value, int p_device) {
	Ref<InputEventJoypadMotion> ie;
	ie.instantiate();
	ie->set_axis(p_axis);
	ie->set_axis_value(p_value);
	ie->set_device(p_device);
	return ie;
}

void InputEventJoypadMotion::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_axis"), &InputEventJoypadMotion::set_axis);
	ClassDB::bind_method(D_METHOD("get_axis"), &InputEventJoypadMotion::get_axis);
	ClassDB::bind_method(D_METHOD("set_axis_value"), &InputEventJoypadMotion::set_axis_value);
	ClassDB::bind_method(D_METHOD("get_axis_value"), &InputEventJoypadMotion::get_axis_value);

	ADD_PROPERTY(PropertyInfo(Variant::INT, "axis"), "set_axis", "get_axis");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "axis_value"), "set_axis_value", "get_axis_value");
}

/* InputEventJoypadButton */

void InputEventJoypadButton::set_button_index(JoyButton p_index) {
	button_index = p_index;
	emit_changed();
}

JoyButton InputEventJoypadButton::get_button_index() const {
	return button_index;
}

void InputEventJoypadButton::set_pressure(float p_pressure) {
	pressure = p_pressure;
}

float InputEventJoypadButton::get_pressure() const {
	return pressure;
}

void InputEventJoypadButton::set_pressed(bool p_pressed) {
	pressed = p_pressed;
}

bool InputEventJoypadButton::match_for_action(const Ref<InputEvent> &p_event, bool p_exact_match, float p_deadzone, bool *r_pressed, float *r_strength, float *r_raw_strength) const {
	Ref<InputEventJoypadButton> jb = p_event;
	if (jb.is_null()) {
		return false;
	}
	if (button_index != jb->button_index) {
		return false;
	}
	const bool jb_pressed = jb->is_pressed();
	const float strength = jb_pressed ? 1.0f : 0.0f;
	if (r_pressed != nullptr) {
		*r_pressed = jb_pressed;
	}
	if (r_strength != nullptr) {
		*r_strength = strength;
	}
	if (r_raw_strength != nullptr) {
		*r_raw_strength = strength;
	}
	return true;
}

bool InputEventJoypadButton::is_match(const Ref<InputEvent> &p_event, bool p_exact_match) const {
	Ref<InputEventJoypadButton> jb = p_event;
	if (jb.is_null()) {
		return false;
	}
	return button_index == jb->button_index;
}

bool InputEventJoypadButton::is_action_type() const {
	return true;
}

String InputEventJoypadButton::as_text() const {
	const int index = (int)button_index;
	String text = vformat(runtime_translate("Joypad Button %d"), (int64_t)index);
	if (index >= 0 && index < (int)JoyButton::SDL_MAX) {
		text += vformat(" (%s)", JOY_BUTTON_DESCRIPTIONS[index]);
	}
	if (pressure != 0.0f) {
		text += ", " + runtime_translate("Pressure:") + " " + String(Variant(pressure));
	}
	return text;
}

String InputEventJoypadButton::_class_to_string() const {
	return vformat("InputEventJoypadButton: button_index=%d, pressed=%s, pressure=%.2f", (int64_t)button_index, is_pressed() ? "true" : "false", pressure);
}

Ref<InputEventJoypadButton> InputEventJoypadButton::create_reference(JoyButton p_btn_index, int p_device) {
	Ref<InputEventJoypadButton> ie;
	ie.instantiate();
	ie->set_button_index(p_btn_index);
	ie->set_device(p_device);
	return ie;
}

void InputEventJoypadButton::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_button_index"), &InputEventJoypadButton::set_button_index);
	ClassDB::bind_method(D_METHOD("get_button_index"), &InputEventJoypadButton::get_button_index);
	ClassDB::bind_method(D_METHOD("set_pressure"), &InputEventJoypadButton::set_pressure);
	ClassDB::bind_method(D_METHOD("get_pressure"), &InputEventJoypadButton::get_pressure);
	ClassDB::bind_method(D_METHOD("set_pressed"), &InputEventJoypadButton::set_pressed);

	ADD_PROPERTY(PropertyInfo(Variant::INT, "button_index"), "set_button_index", "get_button_index");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "pressure"), "set_pressure", "get_pressure");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "pressed"), "set_pressed", "is_pressed");
}
