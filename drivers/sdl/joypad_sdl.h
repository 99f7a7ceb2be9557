#pragma once

// Game controllers through SDL's joystick and gamepad layer: every controller
// SDL reports gets a joypad id of Input, its events become Input calls,
// vibration requests become rumble, and its light is offered to Input.

#include "core/error/error_list.h"
#include "core/input/input.h"
#include "core/string/string_name.h"
#include "core/templates/hash_map.h"

#include <cstdint>

class JoypadSDL {
public:
	static constexpr int JOYPADS_MAX = 16;

	class Joypad : public Input::JoypadFeatures {
	public:
		bool attached = false;
		StringName guid;
		uint32_t instance_id = 0;
		bool supports_rumble = false;
		uint64_t rumble_timestamp = 0;

		bool has_joy_light() const;
		bool set_joy_light(const Color &p_color) const;

		bool has_light() override { return has_joy_light(); }
		void set_light(Color p_color) override { set_joy_light(p_color); }
	};

	JoypadSDL();
	~JoypadSDL();

	Error initialize();
	void process_events();

	const Joypad &get_joypad(int p_id) const { return joypads[p_id]; }

private:
	Joypad joypads[JOYPADS_MAX];
	HashMap<uint32_t, int> joypad_by_instance;
	bool initialized = false;

	void close_device(uint32_t p_instance_id);
	void device_added(uint32_t p_instance_id);
};
