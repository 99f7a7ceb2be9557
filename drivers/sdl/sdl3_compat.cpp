#include "drivers/sdl/sdl3_compat.h"

#include <SDL2/SDL.h>

namespace sdl3 {

namespace {

// SDL2 opens devices by index: find the index of an instance id.
int sdl_compat_device_index(uint32_t p_instance_id) {
	const int count = SDL_NumJoysticks();
	for (int i = 0; i < count; i++) {
		if ((uint32_t)SDL_JoystickGetDeviceInstanceID(i) == p_instance_id) {
			return i;
		}
	}
	return -1;
}

} // namespace

void set_hint(const char *p_name, const char *p_value) {
	SDL_SetHint(p_name, p_value);
}

bool init_joystick_and_gamepad() {
	return SDL_Init(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) == 0;
}

const char *get_error() {
	return SDL_GetError();
}

void add_gamepad_mappings(const void *p_data, int p_size) {
	SDL_RWops *rw = SDL_RWFromConstMem(p_data, p_size);
	if (rw) {
		SDL_GameControllerAddMappingsFromRW(rw, 1); // Closes the stream.
	}
}

bool poll_event(Event &r_event) {
	SDL_Event e;
	if (!SDL_PollEvent(&e)) {
		return false;
	}
	r_event = Event();
	r_event.type = e.type;
	switch (e.type) {
		case SDL_JOYDEVICEADDED:
			r_event.which = (uint32_t)SDL_JoystickGetDeviceInstanceID(e.jdevice.which);
			break;
		case SDL_JOYDEVICEREMOVED:
			r_event.which = (uint32_t)e.jdevice.which;
			break;
		case SDL_JOYAXISMOTION:
			r_event.which = (uint32_t)e.jaxis.which;
			r_event.index = e.jaxis.axis;
			r_event.value = e.jaxis.value;
			break;
		case SDL_JOYHATMOTION:
			r_event.which = (uint32_t)e.jhat.which;
			r_event.index = e.jhat.hat;
			r_event.value = e.jhat.value;
			break;
		case SDL_JOYBUTTONDOWN:
		case SDL_JOYBUTTONUP:
			r_event.which = (uint32_t)e.jbutton.which;
			r_event.index = e.jbutton.button;
			break;
		case SDL_CONTROLLERAXISMOTION:
			r_event.which = (uint32_t)e.caxis.which;
			r_event.index = e.caxis.axis;
			r_event.value = e.caxis.value;
			break;
		case SDL_CONTROLLERBUTTONDOWN:
		case SDL_CONTROLLERBUTTONUP:
			r_event.which = (uint32_t)e.cbutton.which;
			r_event.index = e.cbutton.button;
			break;
		default:
			break;
	}
	return true;
}

void quit() {
	SDL_Quit();
}

bool is_gamepad(uint32_t p_instance_id) {
	const int index = sdl_compat_device_index(p_instance_id);
	if (index >= 0) {
		return SDL_IsGameController(index);
	}
	// A removed device no longer has an index; an open controller still answers.
	return SDL_GameControllerFromInstanceID((SDL_JoystickID)p_instance_id) != nullptr;
}

Gamepad *open_gamepad(uint32_t p_instance_id) {
	const int index = sdl_compat_device_index(p_instance_id);
	if (index < 0) {
		SDL_SetError("No joystick with instance id %u", p_instance_id);
		return nullptr;
	}
	return SDL_GameControllerOpen(index);
}

Joystick *get_gamepad_joystick(Gamepad *p_gamepad) {
	return SDL_GameControllerGetJoystick(p_gamepad);
}

const char *get_gamepad_name(Gamepad *p_gamepad) {
	return SDL_GameControllerName(p_gamepad);
}

uint64_t get_gamepad_steam_handle(Gamepad *p_gamepad) {
	(void)p_gamepad;
	return 0; // SDL2 before 2.30 has no Steam Input handles.
}

Gamepad *get_gamepad_from_id(uint32_t p_instance_id) {
	return SDL_GameControllerFromInstanceID((SDL_JoystickID)p_instance_id);
}

void close_gamepad(Gamepad *p_gamepad) {
	if (p_gamepad) {
		SDL_GameControllerClose(p_gamepad);
	}
}

Joystick *open_joystick(uint32_t p_instance_id) {
	const int index = sdl_compat_device_index(p_instance_id);
	if (index < 0) {
		SDL_SetError("No joystick with instance id %u", p_instance_id);
		return nullptr;
	}
	return SDL_JoystickOpen(index);
}

const char *get_joystick_name(Joystick *p_joystick) {
	return SDL_JoystickName(p_joystick);
}

void get_joystick_guid_string(Joystick *p_joystick, char *r_buffer, int p_size) {
	SDL_JoystickGetGUIDString(SDL_JoystickGetGUID(p_joystick), r_buffer, p_size);
}

bool joystick_has_rumble(Joystick *p_joystick) {
	return p_joystick && SDL_JoystickHasRumble(p_joystick);
}

bool joystick_has_rgb_led(Joystick *p_joystick) {
	return p_joystick && SDL_JoystickHasLED(p_joystick);
}

bool joystick_has_mono_led(Joystick *p_joystick) {
	(void)p_joystick;
	return false; // SDL2 reports only the colour light.
}

uint16_t get_joystick_vendor(Joystick *p_joystick) {
	return SDL_JoystickGetVendor(p_joystick);
}

uint16_t get_joystick_product(Joystick *p_joystick) {
	return SDL_JoystickGetProduct(p_joystick);
}

int get_joystick_player_index(Joystick *p_joystick) {
	return SDL_JoystickGetPlayerIndex(p_joystick);
}

Joystick *get_joystick_from_id(uint32_t p_instance_id) {
	return SDL_JoystickFromInstanceID((SDL_JoystickID)p_instance_id);
}

void close_joystick(Joystick *p_joystick) {
	if (p_joystick) {
		SDL_JoystickClose(p_joystick);
	}
}

bool rumble_joystick(Joystick *p_joystick, uint16_t p_low, uint16_t p_high, uint32_t p_duration_ms) {
	return p_joystick && SDL_JoystickRumble(p_joystick, p_low, p_high, p_duration_ms) == 0;
}

bool set_joystick_led(Joystick *p_joystick, uint8_t p_red, uint8_t p_green, uint8_t p_blue) {
	return p_joystick && SDL_JoystickSetLED(p_joystick, p_red, p_green, p_blue) == 0;
}

} // namespace sdl3
