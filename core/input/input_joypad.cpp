// The joypad half of Input: device records, raw values from the game-controller
// driver, the controller mapping database, vibration and lights.

#include "core/input/input.h"

#include "core/input/input_event.h"
#include "core/os/os.h"
#include "core/string/print_string.h"

#include <cmath>

namespace {

constexpr int JOY_CODE_SHIFT = 20;
constexpr int JOYPADS_MAX = 16;

int joy_code(int p_device, int p_index) {
	return (p_device << JOY_CODE_SHIFT) | p_index;
}

float srgb_channel_to_linear(float p_c) {
	return p_c < 0.04045f ? p_c / 12.92f : std::pow((p_c + 0.055f) / 1.055f, 2.4f);
}

} // namespace

void Input::load_joy_mappings() {
	for (int i = 0; i < ControllerMapping::get_builtin_count(); i++) {
		parse_mapping(ControllerMapping::get_builtin_mapping(i));
	}

	OS *os = OS::get_singleton();
	if (!os) {
		return;
	}

	String env_mapping = os->get_environment("SDL_GAMECONTROLLERCONFIG");
	if (!env_mapping.is_empty()) {
		Vector<String> entries = env_mapping.split("\n");
		for (const String &entry : entries) {
			if (!entry.is_empty()) {
				parse_mapping(entry);
			}
		}
	}

	String env_ignore_devices = os->get_environment("SDL_GAMECONTROLLER_IGNORE_DEVICES");
	if (!env_ignore_devices.is_empty()) {
		Vector<String> entries = env_ignore_devices.split(",");
		for (const String &entry : entries) {
			Vector<String> vid_pid = entry.split("/");
			if (vid_pid.size() < 2) {
				continue;
			}
			print_verbose("Device Ignored -- Vendor: " + vid_pid[0] + " Product: " + vid_pid[1]);
			const uint16_t vid_unswapped = (uint16_t)vid_pid[0].hex_to_int();
			const uint16_t pid_unswapped = (uint16_t)vid_pid[1].hex_to_int();
			// Stored in the same layout should_ignore_device() builds from its arguments.
			ignored_device_ids.insert(((uint32_t)vid_unswapped << 16) | pid_unswapped);
		}
	}
}

void Input::parse_mapping(const String &p_mapping) {
	MutexLock lock(_lock);
	ControllerMapping mapping;
	if (!ControllerMapping::parse_mapping(p_mapping, mapping)) {
		return;
	}
	map_db.push_back(mapping);
}

void Input::add_joy_mapping(const String &p_mapping, bool p_update_existing) {
	parse_mapping(p_mapping);
	if (p_update_existing && !map_db.is_empty()) {
		const String uid = p_mapping.get_slicec(',', 0);
		for (KeyValue<int, JoypadRecord> &E : joy_names) {
			if (String(E.value.uid) == uid) {
				assign_joypad_mapping(E.value, map_db.size() - 1);
			}
		}
	}
}

void Input::remove_joy_mapping(const String &p_guid) {
	// Indices in descending order.
	Vector<int> removed;
	for (int i = map_db.size() - 1; i >= 0; i--) {
		if (p_guid == map_db[i].uid) {
			map_db.remove_at(i);
			removed.push_back(i);
		}
	}
	if (removed.is_empty()) {
		return;
	}

	const int max_removed = removed[0];
	const int min_removed = removed[removed.size() - 1];
	for (KeyValue<int, JoypadRecord> &E : joy_names) {
		const int mapping = E.value.mapping;
		if (mapping < min_removed) {
			continue;
		}
		if (mapping > max_removed) {
			assign_joypad_mapping(E.value, mapping - removed.size());
			continue;
		}
		for (int i = 0; i < removed.size(); i++) {
			if (removed[i] > mapping) {
				continue;
			}
			if (removed[i] == mapping) {
				assign_joypad_mapping(E.value, -1);
			} else {
				// removed[i..] are exactly the removed indices below the mapping.
				assign_joypad_mapping(E.value, mapping - (removed.size() - i));
			}
			break;
		}
	}
}

void Input::assign_joypad_mapping(JoypadRecord &p_record, int p_index) {
	if (p_index >= 0 && p_index < map_db.size() && p_record.uid != StringName("__XINPUT_DEVICE__")) {
		p_record.name = map_db[p_index].name;
	}
	p_record.mapping = p_index;
}

void Input::send_joy_button_event(int p_device, JoyButton p_button, bool p_pressed) {
	Ref<InputEventJoypadButton> ievent;
	ievent.instantiate();
	ievent->set_device(p_device);
	ievent->set_button_index(p_button);
	ievent->set_pressed(p_pressed);
	parse_input_event(ievent);
}

void Input::send_joy_axis_event(int p_device, JoyAxis p_axis, float p_value) {
	Ref<InputEventJoypadMotion> ievent;
	ievent.instantiate();
	ievent->set_device(p_device);
	ievent->set_axis(p_axis);
	ievent->set_axis_value(p_value);
	parse_input_event(ievent);
}

void Input::joy_button(int p_device, JoyButton p_button, bool p_pressed) {
	MutexLock lock(_lock);
	JoypadRecord &joy = joy_names[p_device];
	// Negative indices are refused too: they would index the raw state arrays.
	ERR_FAIL_INDEX((int)p_button, (int)JoyButton::MAX);

	if (joy.last_buttons[(size_t)p_button] == p_pressed) {
		return;
	}
	joy.last_buttons[(size_t)p_button] = p_pressed;

	if (joy.mapping == -1) {
		send_joy_button_event(p_device, p_button, p_pressed);
		return;
	}

	MappedJoyEvent map = map_db[joy.mapping].get_mapped_button_event((int)p_button, p_pressed);
	if (map.kind == MappingBinding::KIND_BUTTON) {
		send_joy_button_event(p_device, (JoyButton)map.index, p_pressed);
	} else if (map.kind == MappingBinding::KIND_AXIS) {
		send_joy_axis_event(p_device, (JoyAxis)map.index, map.value);
	}
}

void Input::joy_axis(int p_device, JoyAxis p_axis, float p_value) {
	MutexLock lock(_lock);
	ERR_FAIL_INDEX((int)p_axis, (int)JoyAxis::MAX);
	JoypadRecord &joy = joy_names[p_device];

	if (joy.last_axis[(size_t)p_axis] == p_value) {
		return;
	}
	joy.last_axis[(size_t)p_axis] = p_value;

	if (joy.mapping == -1) {
		send_joy_axis_event(p_device, p_axis, p_value);
		return;
	}

	int output_range = MappingBinding::RANGE_FULL;
	MappedJoyEvent map = map_db[joy.mapping].get_mapped_axis_event((int)p_axis, p_value, output_range);

	if (map.kind == MappingBinding::KIND_AXIS) {
		float value = map.value;
		if (output_range == MappingBinding::RANGE_FULL &&
				(map.index == (int)JoyAxis::TRIGGER_LEFT || map.index == (int)JoyAxis::TRIGGER_RIGHT)) {
			// Triggers rest at 0: a full-range input covers 0 ... 1.
			value = 0.5f + value / 2.0f;
		}
		send_joy_axis_event(p_device, (JoyAxis)map.index, value);
	} else if (map.kind == MappingBinding::KIND_BUTTON) {
		const bool pressed = map.value > 0.5f;
		if (pressed != joy_buttons_pressed.has(joy_code(p_device, map.index))) {
			send_joy_button_event(p_device, (JoyButton)map.index, pressed);
		}

		// An axis drives both buttons of a d-pad pair: release the opposite one.
		int opposite = -1;
		switch ((JoyButton)map.index) {
			case JoyButton::DPAD_UP:
				opposite = (int)JoyButton::DPAD_DOWN;
				break;
			case JoyButton::DPAD_DOWN:
				opposite = (int)JoyButton::DPAD_UP;
				break;
			case JoyButton::DPAD_LEFT:
				opposite = (int)JoyButton::DPAD_RIGHT;
				break;
			case JoyButton::DPAD_RIGHT:
				opposite = (int)JoyButton::DPAD_LEFT;
				break;
			default:
				break;
		}
		if (opposite != -1 && joy_buttons_pressed.has(joy_code(p_device, opposite))) {
			send_joy_button_event(p_device, (JoyButton)opposite, false);
		}
	}
}

void Input::joy_hat_mask(int p_device, int p_mask) {
	MutexLock lock(_lock);
	JoypadRecord &joy = joy_names[p_device];

	MappedJoyEvent events[ControllerMapping::HAT_MAX];
	events[ControllerMapping::HAT_UP].index = (int)JoyButton::DPAD_UP;
	events[ControllerMapping::HAT_RIGHT].index = (int)JoyButton::DPAD_RIGHT;
	events[ControllerMapping::HAT_DOWN].index = (int)JoyButton::DPAD_DOWN;
	events[ControllerMapping::HAT_LEFT].index = (int)JoyButton::DPAD_LEFT;
	for (MappedJoyEvent &event : events) {
		event.kind = MappingBinding::KIND_BUTTON;
		event.value = 0;
	}

	if (joy.mapping != -1) {
		map_db[joy.mapping].get_mapped_hat_events(events);
	}

	for (int dir = 0; dir < ControllerMapping::HAT_MAX; dir++) {
		const int bit = 1 << dir;
		if ((p_mask & bit) == (joy.hat_current & bit)) {
			continue;
		}
		const bool held = (p_mask & bit) != 0;
		if (events[dir].kind == MappingBinding::KIND_BUTTON) {
			send_joy_button_event(p_device, (JoyButton)events[dir].index, held);
		} else if (events[dir].kind == MappingBinding::KIND_AXIS) {
			send_joy_axis_event(p_device, (JoyAxis)events[dir].index, held ? events[dir].value : 0.0f);
		}
	}

	joy.hat_current = p_mask;
}

void Input::update_joy_connection(int p_idx, bool p_connected, const String &p_name, const String &p_guid, const Dictionary &p_joypad_info) {
	MutexLock lock(_lock);

	if (!p_connected) {
		for (KeyValue<StringName, ActionRecord> &E : action_states) {
			if (E.value.device_states.erase(p_idx)) {
				_update_action_cache(E.key, E.value);
			}
		}
	}

	JoypadRecord js;
	if (p_connected) {
		js.name = p_name;
		String uidname = p_guid;
		if (p_guid.is_empty()) {
			static const char hex[] = "0123456789abcdef";
			const int uidlen = MIN(p_name.length(), 16);
			for (int i = 0; i < uidlen; i++) {
				const uint8_t byte = (uint8_t)(p_name[i] & 0xFF);
				const char32_t pair[3] = { (char32_t)hex[byte >> 4], (char32_t)hex[byte & 0xF], 0 };
				uidname += String(pair);
			}
		}
		js.uid = uidname;
		js.connected = true;

		Dictionary info = p_joypad_info;
		int mapping = -1;
		if (info.has("mapping_handled") && bool(info["mapping_handled"])) {
			js.is_known = true;
		} else {
			for (int i = 0; i < map_db.size(); i++) {
				if (js.uid == StringName(map_db[i].uid)) {
					mapping = i;
					js.is_known = true;
					break;
				}
			}
		}
		info.erase("mapping_handled");
		js.info = info;
		assign_joypad_mapping(js, mapping);
	} else {
		js.connected = false;
		for (int i = 0; i < (int)JoyButton::MAX; i++) {
			joy_buttons_pressed.erase(joy_code(p_idx, i));
		}
		for (int i = 0; i < (int)JoyAxis::MAX; i++) {
			store_joy_axis(p_idx, (JoyAxis)i, 0.0f);
		}
	}
	joy_names[p_idx] = js;

	call_deferred("emit_signal", StringName("joy_connection_changed"), p_idx, p_connected);
}

void Input::attach_joypad_features(int p_device, JoypadFeatures *p_features) {
	JoypadRecord *joy = joy_names.getptr(p_device);
	if (!joy) {
		return;
	}
	joy->features = p_features;
	// Null withdraws the features (their driver is going away): no light then.
	joy->has_light = p_features && p_features->has_light();
}

void Input::joy_connection_changed(int p_device, bool p_connected, const String &p_name, const String &p_guid, const Dictionary &p_info) {
	update_joy_connection(p_device, p_connected, p_name, p_guid, p_info);
}

int Input::find_free_joy_id() {
	for (int i = 0; i < JOYPADS_MAX; i++) { // Ids 0 ... 15.
		const JoypadRecord *joy = joy_names.getptr(i);
		if (!joy || !joy->connected) {
			return i;
		}
	}
	return -1;
}

void Input::store_joy_axis(int p_device, JoyAxis p_axis, float p_value) {
	MutexLock lock(_lock);
	_joy_axis[joy_code(p_device, (int)p_axis)] = p_value;
}

bool Input::is_joy_known(int p_device) {
	const JoypadRecord *joy = joy_names.getptr(p_device);
	return joy ? joy->is_known : false;
}

String Input::get_joy_name(int p_idx) {
	MutexLock lock(_lock);
	return joy_names[p_idx].name;
}

String Input::get_joy_guid(int p_device) const {
	ERR_FAIL_COND_V(!joy_names.has(p_device), "");
	return joy_names[p_device].uid;
}

Dictionary Input::get_joy_info(int p_device) const {
	ERR_FAIL_COND_V(!joy_names.has(p_device), Dictionary());
	return joy_names[p_device].info;
}

TypedArray<int> Input::get_connected_joypads() {
	TypedArray<int> ret;
	for (const KeyValue<int, JoypadRecord> &E : joy_names) {
		if (E.value.connected) {
			ret.push_back(E.key);
		}
	}
	return ret;
}

bool Input::is_joy_button_pressed(int p_device, JoyButton p_button) const {
	MutexLock lock(_lock);
	return joy_buttons_pressed.has(joy_code(p_device, (int)p_button));
}

float Input::get_joy_axis(int p_device, JoyAxis p_axis) const {
	MutexLock lock(_lock);
	const int code = joy_code(p_device, (int)p_axis);
	const RBMap<int, float>::Element *E = _joy_axis.find(code);
	return E ? E->value() : 0.0f;
}

bool Input::should_ignore_device(int p_vendor_id, int p_product_id) const {
	const uint32_t full_id = ((uint32_t)p_vendor_id << 16) | ((uint32_t)p_product_id & 0xFFFF);
	return ignored_device_ids.has(full_id);
}

void Input::start_joy_vibration(int p_device, float p_weak_magnitude, float p_strong_magnitude, float p_duration) {
	MutexLock lock(_lock);
	if (p_weak_magnitude < 0.f || p_weak_magnitude > 1.f || p_strong_magnitude < 0.f || p_strong_magnitude > 1.f) {
		return;
	}
	VibrationRecord vibration;
	vibration.weak_magnitude = p_weak_magnitude;
	vibration.strong_magnitude = p_strong_magnitude;
	vibration.duration = p_duration;
	vibration.timestamp = OS::get_singleton()->get_ticks_usec();
	joy_vibration[p_device] = vibration;
}

void Input::stop_joy_vibration(int p_device) {
	MutexLock lock(_lock);
	VibrationRecord vibration;
	vibration.timestamp = OS::get_singleton()->get_ticks_usec();
	joy_vibration[p_device] = vibration;
}

Vector2 Input::get_joy_vibration_strength(int p_device) {
	const VibrationRecord *vibration = joy_vibration.getptr(p_device);
	return vibration ? Vector2(vibration->weak_magnitude, vibration->strong_magnitude) : Vector2(0, 0);
}

float Input::get_joy_vibration_duration(int p_device) {
	const VibrationRecord *vibration = joy_vibration.getptr(p_device);
	return vibration ? vibration->duration : 0.f;
}

uint64_t Input::get_joy_vibration_timestamp(int p_device) {
	const VibrationRecord *vibration = joy_vibration.getptr(p_device);
	return vibration ? vibration->timestamp : 0;
}

void Input::set_joy_light(int p_device, const Color &p_color) {
	JoypadRecord *joy = joy_names.getptr(p_device);
	if (!joy || !joy->has_light || !joy->features) {
		return;
	}
	Color linear(srgb_channel_to_linear(p_color.r), srgb_channel_to_linear(p_color.g), srgb_channel_to_linear(p_color.b), p_color.a);
	joy->features->set_light(linear);
}

bool Input::has_joy_light(int p_device) const {
	const JoypadRecord *joy = joy_names.getptr(p_device);
	return joy ? joy->has_light : false;
}
