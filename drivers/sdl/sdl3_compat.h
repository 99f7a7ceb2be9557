#pragma once

// The joystick and gamepad calls of the controller driver, expressed over SDL2.
// Devices are named by their instance id throughout; SDL2's device-added event
// carries a device index, which poll_event turns into the instance id.

#include <cstdint>

struct _SDL_Joystick;
struct _SDL_GameController;

namespace sdl3 {

typedef struct _SDL_Joystick Joystick;
typedef struct _SDL_GameController Gamepad;

enum : uint32_t {
	EVENT_JOYSTICK_AXIS_MOTION = 0x600,
	EVENT_JOYSTICK_HAT_MOTION = 0x602,
	EVENT_JOYSTICK_BUTTON_DOWN = 0x603,
	EVENT_JOYSTICK_BUTTON_UP = 0x604,
	EVENT_JOYSTICK_ADDED = 0x605,
	EVENT_JOYSTICK_REMOVED = 0x606,
	EVENT_GAMEPAD_AXIS_MOTION = 0x650,
	EVENT_GAMEPAD_BUTTON_DOWN = 0x651,
	EVENT_GAMEPAD_BUTTON_UP = 0x652,
};

// The parts of an event the driver reads.
struct Event {
	uint32_t type = 0;
	uint32_t which = 0; // Instance id.
	int index = 0; // Axis, button or hat number.
	int value = 0; // Axis value or hat mask.
};

void set_hint(const char *p_name, const char *p_value);
bool init_joystick_and_gamepad();
const char *get_error();
void add_gamepad_mappings(const void *p_data, int p_size);
bool poll_event(Event &r_event);
void quit();

bool is_gamepad(uint32_t p_instance_id);
Gamepad *open_gamepad(uint32_t p_instance_id);
Joystick *get_gamepad_joystick(Gamepad *p_gamepad);
const char *get_gamepad_name(Gamepad *p_gamepad);
uint64_t get_gamepad_steam_handle(Gamepad *p_gamepad);
Gamepad *get_gamepad_from_id(uint32_t p_instance_id);
void close_gamepad(Gamepad *p_gamepad);

Joystick *open_joystick(uint32_t p_instance_id);
const char *get_joystick_name(Joystick *p_joystick);
void get_joystick_guid_string(Joystick *p_joystick, char *r_buffer, int p_size);
// Capability flags; false when the joystick is null.
bool joystick_has_rumble(Joystick *p_joystick);
bool joystick_has_rgb_led(Joystick *p_joystick);
bool joystick_has_mono_led(Joystick *p_joystick);
uint16_t get_joystick_vendor(Joystick *p_joystick);
uint16_t get_joystick_product(Joystick *p_joystick);
int get_joystick_player_index(Joystick *p_joystick);
Joystick *get_joystick_from_id(uint32_t p_instance_id);
void close_joystick(Joystick *p_joystick);
bool rumble_joystick(Joystick *p_joystick, uint16_t p_low, uint16_t p_high, uint32_t p_duration_ms);
bool set_joystick_led(Joystick *p_joystick, uint8_t p_red, uint8_t p_green, uint8_t p_blue);

} // namespace sdl3
