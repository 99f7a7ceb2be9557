#include "platform/host/event.h"

// Placeholder bodies; the real ones replace this file.

namespace host::event_state {

uint64_t modifier_flags() {
	return 0;
}

uint64_t pressed_mouse_buttons() {
	return 0;
}

Point mouse_location() {
	return Point();
}

bool key_state(int p_key_code) {
	return false;
}

void set_modifier_flags(uint64_t p_flags) {
}

void set_pressed_mouse_buttons(uint64_t p_buttons) {
}

void set_mouse_location(const Point &p_location) {
}

void set_key_state(int p_key_code, bool p_down) {
}

void _reset() {
}

} // namespace host::event_state
