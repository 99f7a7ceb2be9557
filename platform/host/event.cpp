#include "platform/host/event.h"

#include <mutex>
#include <set>

namespace host::event_state {

namespace {

struct State {
	std::mutex mutex;
	uint64_t modifier_flags = 0;
	uint64_t pressed_mouse_buttons = 0;
	Point mouse_location;
	std::set<int> keys_down;
	bool event_source_available = true;
};

State &state() {
	static State s;
	return s;
}

} // namespace

uint64_t modifier_flags() {
	std::lock_guard<std::mutex> lock(state().mutex);
	return state().modifier_flags;
}

uint64_t pressed_mouse_buttons() {
	std::lock_guard<std::mutex> lock(state().mutex);
	return state().pressed_mouse_buttons;
}

Point mouse_location() {
	std::lock_guard<std::mutex> lock(state().mutex);
	return state().mouse_location;
}

bool key_state(int p_key_code) {
	std::lock_guard<std::mutex> lock(state().mutex);
	return state().keys_down.count(p_key_code) != 0;
}

void set_modifier_flags(uint64_t p_flags) {
	std::lock_guard<std::mutex> lock(state().mutex);
	state().modifier_flags = p_flags;
}

void set_pressed_mouse_buttons(uint64_t p_buttons) {
	std::lock_guard<std::mutex> lock(state().mutex);
	state().pressed_mouse_buttons = p_buttons;
}

void set_mouse_location(const Point &p_location) {
	std::lock_guard<std::mutex> lock(state().mutex);
	state().mouse_location = p_location;
}

void set_key_state(int p_key_code, bool p_down) {
	std::lock_guard<std::mutex> lock(state().mutex);
	if (p_down) {
		state().keys_down.insert(p_key_code);
	} else {
		state().keys_down.erase(p_key_code);
	}
}

bool create_event_source() {
	std::lock_guard<std::mutex> lock(state().mutex);
	return state().event_source_available;
}

void set_event_source_available(bool p_available) {
	std::lock_guard<std::mutex> lock(state().mutex);
	state().event_source_available = p_available;
}

void _reset() {
	std::lock_guard<std::mutex> lock(state().mutex);
	state().modifier_flags = 0;
	state().pressed_mouse_buttons = 0;
	state().mouse_location = Point();
	state().keys_down.clear();
	state().event_source_available = true;
}

} // namespace host::event_state
