#include "drivers/sdl/joypad_sdl.h"

#include "core/input/controller_mapping.h"
#include "core/math/color.h"
#include "core/string/print_string.h"
#include "core/string/ustring.h"
#include "core/variant/dictionary.h"
#include "drivers/sdl/sdl3_compat.h"

#include <cmath>
#include <cstring>

namespace {

uint8_t joypad_sdl_channel(float p_value) {
	const float scaled = std::round(p_value * 255.0f); // Halves away from zero.
	return (uint8_t)(scaled < 0.0f ? 0.0f : (scaled > 255.0f ? 255.0f : scaled));
}

float joypad_sdl_full_axis(int p_value) {
	return (((float)p_value + 32768.0f) / 65535.0f - 0.5f) * 2.0f;
}

} // namespace

bool JoypadSDL::Joypad::has_joy_light() const {
	sdl3::Joystick *joy = sdl3::get_joystick_from_id(instance_id);
	if (!joy) {
		return false;
	}
	return sdl3::joystick_has_rgb_led(joy) || sdl3::joystick_has_mono_led(joy);
}

bool JoypadSDL::Joypad::set_joy_light(const Color &p_color) const {
	return sdl3::set_joystick_led(sdl3::get_joystick_from_id(instance_id),
			joypad_sdl_channel(p_color.r), joypad_sdl_channel(p_color.g), joypad_sdl_channel(p_color.b));
}

JoypadSDL::JoypadSDL() {}

JoypadSDL::~JoypadSDL() {
	if (!initialized) {
		return;
	}
	process_events();
	Input *input = Input::get_singleton();
	for (int i = 0; i < JOYPADS_MAX; i++) {
		if (!joypads[i].attached) {
			continue;
		}
		joypads[i].attached = false;
		joypad_by_instance.erase(joypads[i].instance_id);
		close_device(joypads[i].instance_id);
		// Input must not reach this record once the driver is gone.
		if (input) {
			input->attach_joypad_features(i, nullptr);
		}
	}
	sdl3::quit();
}

Error JoypadSDL::initialize() {
	sdl3::set_hint("SDL_JOYSTICK_THREAD", "1");
	sdl3::set_hint("SDL_NO_SIGNAL_HANDLERS", "1");
	ERR_FAIL_COND_V_MSG(!sdl3::init_joystick_and_gamepad(), FAILED, String::utf8(sdl3::get_error()));
	initialized = true;

	for (int i = 0; i < ControllerMapping::get_builtin_count(); i++) {
		const CharString utf8 = String(ControllerMapping::get_builtin_mapping(i)).utf8();
		sdl3::add_gamepad_mappings(utf8.get_data(), (int)utf8.length() + 1);
	}

	process_events();
	print_verbose("SDL: Init OK!");
	return OK;
}

void JoypadSDL::close_device(uint32_t p_instance_id) {
	if (sdl3::is_gamepad(p_instance_id)) {
		sdl3::close_gamepad(sdl3::get_gamepad_from_id(p_instance_id));
	} else {
		sdl3::close_joystick(sdl3::get_joystick_from_id(p_instance_id));
	}
}

void JoypadSDL::process_events() {
	Input *input = Input::get_singleton();
	ERR_FAIL_NULL(input);

	for (int i = 0; i < JOYPADS_MAX; i++) {
		Joypad &joy = joypads[i];
		if (!joy.attached || !joy.supports_rumble) {
			continue;
		}
		const uint64_t timestamp = input->get_joy_vibration_timestamp(i);
		if (timestamp <= joy.rumble_timestamp) {
			continue;
		}
		joy.rumble_timestamp = timestamp;
		const Vector2 strength = input->get_joy_vibration_strength(i);
		const float duration = input->get_joy_vibration_duration(i);
		sdl3::rumble_joystick(sdl3::get_joystick_from_id(joy.instance_id),
				(uint16_t)(strength.y * 65535), (uint16_t)(strength.x * 65535), (uint32_t)(duration * 1000));
	}

	sdl3::Event event;
	while (sdl3::poll_event(event)) {
		if (event.type == sdl3::EVENT_JOYSTICK_ADDED) {
			device_added(event.which);
			continue;
		}
		if (event.type < 0x600 || event.type > 0x6FF) {
			continue;
		}
		const int *id_ptr = joypad_by_instance.getptr(event.which);
		if (!id_ptr) {
			continue;
		}
		const int id = *id_ptr;
		const bool gamepad = sdl3::is_gamepad(event.which);
		switch (event.type) {
			case sdl3::EVENT_JOYSTICK_REMOVED:
				input->joy_connection_changed(id, false, "", "", Dictionary());
				joypads[id].attached = false;
				joypad_by_instance.erase(event.which);
				close_device(event.which);
				break;
			case sdl3::EVENT_JOYSTICK_AXIS_MOTION:
				if (!gamepad) {
					input->joy_axis(id, (JoyAxis)event.index, joypad_sdl_full_axis(event.value));
				}
				break;
			case sdl3::EVENT_JOYSTICK_HAT_MOTION:
				if (!gamepad) {
					input->joy_hat_mask(id, event.value);
				}
				break;
			case sdl3::EVENT_JOYSTICK_BUTTON_DOWN:
			case sdl3::EVENT_JOYSTICK_BUTTON_UP:
				if (!gamepad && event.index < 128) {
					input->joy_button(id, (JoyButton)event.index, event.type == sdl3::EVENT_JOYSTICK_BUTTON_DOWN);
				}
				break;
			case sdl3::EVENT_GAMEPAD_AXIS_MOTION:
				if (event.index == 4 || event.index == 5) {
					input->joy_axis(id, (JoyAxis)event.index, (float)event.value / 32767.0f);
				} else {
					input->joy_axis(id, (JoyAxis)event.index, joypad_sdl_full_axis(event.value));
				}
				break;
			case sdl3::EVENT_GAMEPAD_BUTTON_DOWN:
			case sdl3::EVENT_GAMEPAD_BUTTON_UP:
				input->joy_button(id, (JoyButton)event.index, event.type == sdl3::EVENT_GAMEPAD_BUTTON_DOWN);
				break;
			default:
				break;
		}
	}
}

void JoypadSDL::device_added(uint32_t p_instance_id) {
	Input *input = Input::get_singleton();
	const int id = input->find_free_joy_id();
	if (id == -1) {
		print_error("A new joypad was attached but couldn't allocate a new id for it because joypad limit was reached.");
		return;
	}

	sdl3::Gamepad *gamepad = nullptr;
	sdl3::Joystick *joy = nullptr;
	String name;
	const bool is_gamepad = sdl3::is_gamepad(p_instance_id);
	if (is_gamepad) {
		gamepad = sdl3::open_gamepad(p_instance_id);
		ERR_FAIL_COND_MSG(!gamepad, vformat("Error opening gamepad at index %d: %s", (int64_t)p_instance_id, String::utf8(sdl3::get_error())));
		name = String::utf8(sdl3::get_gamepad_name(gamepad));
		joy = sdl3::get_gamepad_joystick(gamepad);
		print_verbose(vformat("SDL: Gamepad %s connected", name));
	} else {
		joy = sdl3::open_joystick(p_instance_id);
		ERR_FAIL_COND_MSG(!joy, vformat("Error opening joystick at index %d: %s", (int64_t)p_instance_id, String::utf8(sdl3::get_error())));
		name = String::utf8(sdl3::get_joystick_name(joy));
		print_verbose(vformat("SDL: Joystick %s connected", name));
	}

	char guid[64];
	memset(guid, 0, sizeof(guid));
	sdl3::get_joystick_guid_string(joy, guid, (int)sizeof(guid));

	Joypad &record = joypads[id];
	record.attached = true;
	record.instance_id = p_instance_id;
	record.supports_rumble = sdl3::joystick_has_rumble(joy);
	record.guid = StringName(String(guid));
	joypad_by_instance[p_instance_id] = id;

	Dictionary info;
	info["mapping_handled"] = is_gamepad;
	info["raw_name"] = String::utf8(sdl3::get_joystick_name(joy));
	info["vendor_id"] = String::num_int64(sdl3::get_joystick_vendor(joy));
	info["product_id"] = String::num_int64(sdl3::get_joystick_product(joy));
	if (gamepad) {
		const uint64_t steam_handle = sdl3::get_gamepad_steam_handle(gamepad);
		if (steam_handle != 0) {
			info["steam_input_index"] = String::num_uint64(steam_handle);
		}
	}
	const int player_index = sdl3::get_joystick_player_index(joy);
	if (player_index >= 0) {
		info["xinput_index"] = String::num_int64(player_index);
	}

	input->joy_connection_changed(id, true, name, String(record.guid), info);
	input->attach_joypad_features(id, &record);
}
