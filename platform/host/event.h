#pragma once

// Stand-in for the window system's event records and the global input state
// they are read against (held modifiers, pressed mouse buttons, the mouse
// location, the state of each key). The test side posts events through the
// application and moves the global state with them.

#include "platform/host/geometry.h"

#include <cstdint>
#include <string>

namespace host {

// One event record with every field the platform layer reads.
struct Event {
	// Types with the system's values.
	enum Type {
		TYPE_LEFT_MOUSE_DOWN = 1,
		TYPE_LEFT_MOUSE_UP = 2,
		TYPE_RIGHT_MOUSE_DOWN = 3,
		TYPE_RIGHT_MOUSE_UP = 4,
		TYPE_MOUSE_MOVED = 5,
		TYPE_LEFT_MOUSE_DRAGGED = 6,
		TYPE_RIGHT_MOUSE_DRAGGED = 7,
		TYPE_MOUSE_ENTERED = 8,
		TYPE_MOUSE_EXITED = 9,
		TYPE_KEY_DOWN = 10,
		TYPE_KEY_UP = 11,
		TYPE_FLAGS_CHANGED = 12,
		TYPE_APP_KIT_DEFINED = 13,
		TYPE_SYSTEM_DEFINED = 14,
		TYPE_APPLICATION_DEFINED = 15,
		TYPE_CURSOR_UPDATE = 17,
		TYPE_SCROLL_WHEEL = 22,
		TYPE_TABLET_POINT = 23,
		TYPE_TABLET_PROXIMITY = 24,
		TYPE_OTHER_MOUSE_DOWN = 25,
		TYPE_OTHER_MOUSE_UP = 26,
		TYPE_OTHER_MOUSE_DRAGGED = 27,
		TYPE_MAGNIFY = 30,
		TYPE_SWIPE = 31,
	};
	// Modifier flag bits (device-independent ones in the high half).
	static constexpr uint64_t FLAG_CAPS_LOCK = 0x10000;
	static constexpr uint64_t FLAG_SHIFT = 0x20000;
	static constexpr uint64_t FLAG_CONTROL = 0x40000;
	static constexpr uint64_t FLAG_OPTION = 0x80000;
	static constexpr uint64_t FLAG_COMMAND = 0x100000;
	static constexpr uint64_t FLAG_NUMERIC_PAD = 0x200000;
	static constexpr uint64_t FLAG_FUNCTION = 0x800000;
	static constexpr uint64_t DEVICE_INDEPENDENT_MASK = 0xFFFF0000;
	// Event masks for `Application::next_event`: bit n stands for type n.
	static constexpr uint64_t MASK_ANY = ~uint64_t(0);
	// Subtypes of mouse events.
	enum Subtype {
		SUBTYPE_MOUSE = 0,
		SUBTYPE_TABLET_POINT = 1,
		SUBTYPE_TABLET_PROXIMITY = 2,
	};
	enum PointingDevice {
		POINTING_DEVICE_UNKNOWN = 0,
		POINTING_DEVICE_PEN = 1,
		POINTING_DEVICE_CURSOR = 2,
		POINTING_DEVICE_ERASER = 3,
	};
	// Gesture phases (bits).
	enum Phase {
		PHASE_NONE = 0,
		PHASE_BEGAN = 1,
		PHASE_STATIONARY = 2,
		PHASE_CHANGED = 4,
		PHASE_ENDED = 8,
		PHASE_CANCELLED = 16,
		PHASE_MAY_BEGIN = 32,
	};

	int type = 0;
	int subtype = 0;
	int64_t data1 = 0;
	uint64_t modifier_flags = 0;
	// Keys.
	int key_code = 0;
	std::string characters; // UTF-8
	std::string characters_ignoring_modifiers; // UTF-8
	bool is_repeat = false;
	// Pointer. The window number is 0 for events that name no window.
	int window_number = 0;
	Point location_in_window;
	double timestamp = 0.0; // seconds of system uptime
	double delta_x = 0.0;
	double delta_y = 0.0;
	float pressure = 0.0f;
	Point tilt;
	int pointing_device_type = POINTING_DEVICE_UNKNOWN;
	int click_count = 0;
	int button_number = 0;
	// Scrolling and gestures.
	double scrolling_delta_x = 0.0;
	double scrolling_delta_y = 0.0;
	bool has_precise_scrolling_deltas = false;
	int phase = PHASE_NONE;
	int momentum_phase = PHASE_NONE;
	double magnification = 0.0;
};

// The global input state that the system answers without an event.
namespace event_state {

// Modifier flags held now.
uint64_t modifier_flags();
// Bit n: mouse button n (0 left, 1 right, 2 middle, ...) is held.
uint64_t pressed_mouse_buttons();
// The mouse location in screen points (bottom-left origin).
Point mouse_location();
// Whether the key with the virtual key code is down (the HID state).
bool key_state(int p_key_code);

// Test side and posting helpers.
void set_modifier_flags(uint64_t p_flags);
void set_pressed_mouse_buttons(uint64_t p_buttons);
void set_mouse_location(const Point &p_location);
void set_key_state(int p_key_code, bool p_down);
void _reset();

// Event sources (the HID-state source the display server makes): whether one
// can be made now. The test side can make creation fail.
bool create_event_source();
void set_event_source_available(bool p_available);

} // namespace event_state

} // namespace host
