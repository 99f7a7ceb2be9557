#include "platform/host/event.h"

#include <set>

// The global input state: plain storage that the test side and the posting
// helpers move.

namespace host::event_state {

namespace {

struct State {
	uint64_t modifier_flags = 0;
	uint64_t pressed_mouse_buttons = 0;
	Point mouse_location;
	std::set<int> keys_down;
};

State &state() {
	static State s;
	return s;
}

} // namespace

uint64_t modifier_flags() {
	return state().modifier_flags;
}

uint64_t pressed_mouse_buttons() {
	return state().pressed_mouse_buttons;
}

Point mouse_location() {
	return state().mouse_location;
}

bool key_state(int p_key_code) {
	return state().keys_down.count(p_key_code) != 0;
}

void set_modifier_flags(uint64_t p_flags) {
	state().modifier_flags = p_flags;
}

void set_pressed_mouse_buttons(uint64_t p_buttons) {
	state().pressed_mouse_buttons = p_buttons;
}

void set_mouse_location(const Point &p_location) {
	state().mouse_location = p_location;
}

void set_key_state(int p_key_code, bool p_down) {
	if (p_down) {
		state().keys_down.insert(p_key_code);
	} else {
		state().keys_down.erase(p_key_code);
	}
}

void _reset() {
	state() = State();
}

} // namespace host::event_state
