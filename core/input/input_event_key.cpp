#include "core/input/input_event.h"

#include "core/object/class_db_binding.h"

namespace {

String _unset_text() {
	return "(" + runtime_translate("unset") + ")";
}

} // namespace

void InputEventKey::set_pressed(bool p_pressed) {
	pressed = p_pressed;
	emit_changed();
}

void InputEventKey::set_keycode(Key p_keycode) {
	keycode = p_keycode;
	emit_changed();
}

Key InputEventKey::get_keycode() const {
	return keycode;
}

void InputEventKey::set_physical_keycode(Key p_keycode) {
	physical_keycode = p_keycode;
	emit_changed();
}

Key InputEventKey::get_physical_keycode() const {
	return physical_keycode;
}

void InputEventKey::set_key_label(Key p_key_label) {
	key_label = p_key_label;
	emit_changed();
}

Key InputEventKey::get_key_label() const {
	return key_label;
}

void InputEventKey::set_unicode(char32_t p_unicode) {
	unicode = p_unicode;
	emit_changed();
}

char32_t InputEventKey::get_unicode() const {
	return unicode;
}

void InputEventKey::set_location(KeyLocation p_location) {
	location = p_location;
	emit_changed();
}

KeyLocation InputEventKey::get_location() const {
	return location;
}

void InputEventKey::set_echo(bool p_enable) {
	echo = p_enable;
	emit_changed();
}

bool InputEventKey::is_echo() const {
	return echo;
}

Key InputEventKey::get_keycode_with_modifiers() const {
	return Key((uint32_t)keycode | (uint32_t)(int64_t)get_modifiers_mask());
}

Key InputEventKey::get_physical_keycode_with_modifiers() const {
	return Key((uint32_t)physical_keycode | (uint32_t)(int64_t)get_modifiers_mask());
}

Key InputEventKey::get_key_label_with_modifiers() const {
	return Key((uint32_t)key_label | (uint32_t)(int64_t)get_modifiers_mask());
}

String InputEventKey::_with_modifier_text(const String &p_key_text) const {
	if (p_key_text.is_empty()) {
		return p_key_text;
	}
	const String mods_text = InputEventWithModifiers::as_text();
	return mods_text.is_empty() ? p_key_text : mods_text + "+" + p_key_text;
}

String InputEventKey::as_text() const {
	String kc;
	if (keycode != Key::NONE) {
		kc = get_keycode_string(keycode);
	} else if (physical_keycode != Key::NONE) {
		kc = get_keycode_string(physical_keycode);
		if (((uint32_t)physical_keycode & (uint32_t)Key::SPECIAL) == 0) {
			kc += " - " + runtime_translate("Physical");
		}
	} else if (key_label != Key::NONE) {
		kc = get_keycode_string(key_label) + " - Unicode";
	} else {
		kc = _unset_text();
	}
	return _with_modifier_text(kc);
}

String InputEventKey::as_text_physical_keycode() const {
	return _with_modifier_text(physical_keycode != Key::NONE ? get_keycode_string(physical_keycode) : _unset_text());
}

String InputEventKey::as_text_keycode() const {
	return _with_modifier_text(keycode != Key::NONE ? get_keycode_string(keycode) : _unset_text());
}

String InputEventKey::as_text_key_label() const {
	return _with_modifier_text(key_label != Key::NONE ? get_keycode_string(key_label) : _unset_text());
}

String InputEventKey::as_text_location() const {
	switch (location) {
		case KeyLocation::LEFT:
			return "left";
		case KeyLocation::RIGHT:
			return "right";
		default:
			return String();
	}
}

String InputEventKey::_class_to_string() const {
	String kc;
	bool from_physical = false;
	if (keycode != Key::NONE) {
		kc = int64_to_string((int64_t)keycode) + " (" + get_keycode_string(keycode) + ")";
	} else if (physical_keycode != Key::NONE) {
		kc = int64_to_string((int64_t)physical_keycode) + " (" + get_keycode_string(physical_keycode) + ")";
		from_physical = true;
	} else if (unicode != 0) {
		kc = "U+" + String::num_uint64(unicode, 16) + " (" + String::chr((char32_t)unicode) + ")";
	} else {
		kc = _unset_text();
	}

	String mods = InputEventWithModifiers::as_text();
	if (mods.is_empty()) {
		mods = "none";
	}
	String loc = as_text_location();
	if (loc.is_empty()) {
		loc = "unspecified";
	}
	return vformat("InputEventKey: keycode=%s, mods=%s, physical=%s, location=%s, pressed=%s, echo=%s", kc, mods,
			from_physical ? "true" : "false", loc, is_pressed() ? "true" : "false", is_echo() ? "true" : "false");
}

Ref<InputEventKey> InputEventKey::create_reference(Key p_keycode_with_modifier_masks, bool p_physical) {
	Ref<InputEventKey> ie;
	ie.instantiate();

	const uint32_t combined = (uint32_t)p_keycode_with_modifier_masks;
	const Key code = Key(combined & (uint32_t)KeyModifierMask::CODE_MASK);
	if (p_physical) {
		ie->set_physical_keycode(code);
	} else {
		ie->set_keycode(code);
	}

	// A Unicode scalar value is also the character the key types.
	const uint32_t ch = (uint32_t)code;
	if (ch < 0xD800 || (ch >= 0xE000 && ch <= 0x10FFFF)) {
		ie->set_unicode((char32_t)ch);
	}

	if (combined & (uint32_t)KeyModifierMask::SHIFT) {
		ie->set_shift_pressed(true);
	}
	if (combined & (uint32_t)KeyModifierMask::ALT) {
		ie->set_alt_pressed(true);
	}
	if (combined & (uint32_t)KeyModifierMask::CMD_OR_CTRL) {
		ie->set_command_or_control_autoremap(true);
		if (combined & ((uint32_t)KeyModifierMask::CTRL | (uint32_t)KeyModifierMask::META)) {
			WARN_PRINT("Invalid Key Modifiers: Command or Control autoremapping is enabled, Meta and Control values are ignored!");
		}
	} else {
		if (combined & (uint32_t)KeyModifierMask::CTRL) {
			ie->set_ctrl_pressed(true);
		}
		if (combined & (uint32_t)KeyModifierMask::META) {
			ie->set_meta_pressed(true);
		}
	}
	return ie;
}

bool InputEventKey::_key_identity_matches(const InputEventKey &p_other) const {
	if (keycode != Key::NONE) {
		return keycode == p_other.keycode;
	}
	if (physical_keycode != Key::NONE) {
		return physical_keycode == p_other.physical_keycode && (location == KeyLocation::UNSPECIFIED || location == p_other.location);
	}
	if (key_label != Key::NONE) {
		return key_label == p_other.key_label;
	}
	return false;
}

bool InputEventKey::match_for_action(const Ref<InputEvent> &p_event, bool p_exact_match, float p_deadzone, bool *r_pressed, float *r_strength, float *r_raw_strength) const {
	Ref<InputEventKey> key = p_event;
	if (key.is_null()) {
		return false;
	}

	bool match = _key_identity_matches(*key);
	const int64_t action_mask = get_modifiers_mask();
	const int64_t key_mask = key->get_modifiers_mask();
	if (key->is_pressed()) {
		// The press may hold more modifiers than the binding, never fewer.
		match &= (action_mask & key_mask) == action_mask;
	}
	if (p_exact_match) {
		match &= action_mask == key_mask;
	}
	if (match) {
		const bool key_pressed = key->is_pressed();
		const float strength = key_pressed ? 1.0f : 0.0f;
		if (r_pressed != nullptr) {
			*r_pressed = key_pressed;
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

bool InputEventKey::is_match(const Ref<InputEvent> &p_event, bool p_exact_match) const {
	Ref<InputEventKey> key = p_event;
	if (key.is_null()) {
		return false;
	}
	if (!_key_identity_matches(*key)) {
		return false;
	}
	return !p_exact_match || (int64_t)get_modifiers_mask() == (int64_t)key->get_modifiers_mask();
}

bool InputEventKey::is_action_type() const {
	return true;
}

void InputEventKey::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_pressed"), &InputEventKey::set_pressed);

	ClassDB::bind_method(D_METHOD("set_keycode"), &InputEventKey::set_keycode);
	ClassDB::bind_method(D_METHOD("get_keycode"), &InputEventKey::get_keycode);
	ClassDB::bind_method(D_METHOD("set_physical_keycode"), &InputEventKey::set_physical_keycode);
	ClassDB::bind_method(D_METHOD("get_physical_keycode"), &InputEventKey::get_physical_keycode);
	ClassDB::bind_method(D_METHOD("set_key_label"), &InputEventKey::set_key_label);
	ClassDB::bind_method(D_METHOD("get_key_label"), &InputEventKey::get_key_label);
	ClassDB::bind_method(D_METHOD("set_unicode"), &InputEventKey::set_unicode);
	ClassDB::bind_method(D_METHOD("get_unicode"), &InputEventKey::get_unicode);
	ClassDB::bind_method(D_METHOD("set_location"), &InputEventKey::set_location);
	ClassDB::bind_method(D_METHOD("get_location"), &InputEventKey::get_location);
	ClassDB::bind_method(D_METHOD("set_echo"), &InputEventKey::set_echo);

	ClassDB::bind_method(D_METHOD("get_keycode_with_modifiers"), &InputEventKey::get_keycode_with_modifiers);
	ClassDB::bind_method(D_METHOD("get_physical_keycode_with_modifiers"), &InputEventKey::get_physical_keycode_with_modifiers);
	ClassDB::bind_method(D_METHOD("get_key_label_with_modifiers"), &InputEventKey::get_key_label_with_modifiers);

	ClassDB::bind_method(D_METHOD("as_text_keycode"), &InputEventKey::as_text_keycode);
	ClassDB::bind_method(D_METHOD("as_text_physical_keycode"), &InputEventKey::as_text_physical_keycode);
	ClassDB::bind_method(D_METHOD("as_text_key_label"), &InputEventKey::as_text_key_label);
	ClassDB::bind_method(D_METHOD("as_text_location"), &InputEventKey::as_text_location);

	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "pressed"), "set_pressed", "is_pressed");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "keycode"), "set_keycode", "get_keycode");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "physical_keycode"), "set_physical_keycode", "get_physical_keycode");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "key_label"), "set_key_label", "get_key_label");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "unicode"), "set_unicode", "get_unicode");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "location", PROPERTY_HINT_ENUM, "Unspecified,Left,Right"), "set_location", "get_location");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "echo"), "set_echo", "is_echo");
}
