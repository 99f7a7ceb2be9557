#include "platform/host/testing/event_control.h"

#include "platform/host/application.h"
#include "platform/host/clock.h"
#include "platform/host/window.h"

namespace host::testing {

namespace {

Event event_control_make(int p_type, Window *p_window, const Point &p_point) {
	Event event;
	event.type = p_type;
	event.timestamp = Clock::now();
	event.modifier_flags = event_state::modifier_flags();
	if (p_window) {
		event.window_number = p_window->window_number();
		event.location_in_window = p_point;
		event_state::set_mouse_location(p_window->convert_point_to_screen(p_point));
	} else {
		// An event for no window carries screen points.
		event.location_in_window = p_point;
		event_state::set_mouse_location(p_point);
	}
	return event;
}

void event_control_post(const Event &p_event) {
	if (Application *app = Application::shared()) {
		app->post_event(p_event);
	}
}

int event_control_button_type(int p_button, bool p_down) {
	if (p_button == 0) {
		return p_down ? Event::TYPE_LEFT_MOUSE_DOWN : Event::TYPE_LEFT_MOUSE_UP;
	}
	if (p_button == 1) {
		return p_down ? Event::TYPE_RIGHT_MOUSE_DOWN : Event::TYPE_RIGHT_MOUSE_UP;
	}
	return p_down ? Event::TYPE_OTHER_MOUSE_DOWN : Event::TYPE_OTHER_MOUSE_UP;
}

void event_control_post_key(int p_type, int p_key_code, const std::string &p_characters, uint64_t p_flags, bool p_repeat) {
	event_state::set_modifier_flags(p_flags);
	event_state::set_key_state(p_key_code, p_type == Event::TYPE_KEY_DOWN);
	Event event;
	event.type = p_type;
	event.timestamp = Clock::now();
	event.modifier_flags = p_flags;
	event.key_code = p_key_code;
	event.characters = p_characters;
	event.characters_ignoring_modifiers = p_characters;
	event.is_repeat = p_repeat;
	if (std::shared_ptr<Window> key = Window::key_window()) {
		event.window_number = key->window_number();
	}
	event_control_post(event);
}

} // namespace

void post_mouse_down(Window *p_window, const Point &p_point, int p_button, int p_clicks) {
	Event event = event_control_make(event_control_button_type(p_button, true), p_window, p_point);
	event_state::set_pressed_mouse_buttons(event_state::pressed_mouse_buttons() | (uint64_t(1) << p_button));
	event.button_number = p_button;
	event.click_count = p_clicks;
	event.pressure = 1.0f;
	event_control_post(event);
}

void post_mouse_up(Window *p_window, const Point &p_point, int p_button, int p_clicks) {
	Event event = event_control_make(event_control_button_type(p_button, false), p_window, p_point);
	event_state::set_pressed_mouse_buttons(event_state::pressed_mouse_buttons() & ~(uint64_t(1) << p_button));
	event.button_number = p_button;
	event.click_count = p_clicks;
	event_control_post(event);
}

void post_mouse_move(Window *p_window, const Point &p_point) {
	const Point before = event_state::mouse_location();
	const uint64_t buttons = event_state::pressed_mouse_buttons();
	int type = Event::TYPE_MOUSE_MOVED;
	int button = 0;
	if (buttons & 1) {
		type = Event::TYPE_LEFT_MOUSE_DRAGGED;
	} else if (buttons & 2) {
		type = Event::TYPE_RIGHT_MOUSE_DRAGGED;
		button = 1;
	} else if (buttons) {
		type = Event::TYPE_OTHER_MOUSE_DRAGGED;
		while (!(buttons & (uint64_t(1) << button))) {
			button++;
		}
	}
	Event event = event_control_make(type, p_window, p_point);
	const Point after = event_state::mouse_location();
	// Deltas grow to the right and downwards.
	event.delta_x = after.x - before.x;
	event.delta_y = before.y - after.y;
	event.button_number = button;
	event_control_post(event);
}

void post_key(int p_key_code, const std::string &p_characters, uint64_t p_flags) {
	event_control_post_key(Event::TYPE_KEY_DOWN, p_key_code, p_characters, p_flags, false);
	event_control_post_key(Event::TYPE_KEY_UP, p_key_code, p_characters, p_flags, false);
}

void post_key_down(int p_key_code, const std::string &p_characters, uint64_t p_flags, bool p_repeat) {
	event_control_post_key(Event::TYPE_KEY_DOWN, p_key_code, p_characters, p_flags, p_repeat);
}

void post_key_up(int p_key_code, const std::string &p_characters, uint64_t p_flags) {
	event_control_post_key(Event::TYPE_KEY_UP, p_key_code, p_characters, p_flags, false);
}

void post_scroll(Window *p_window, const Point &p_point, double p_delta_x, double p_delta_y) {
	Event event = event_control_make(Event::TYPE_SCROLL_WHEEL, p_window, p_point);
	event.delta_x = p_delta_x;
	event.delta_y = p_delta_y;
	event.scrolling_delta_x = p_delta_x;
	event.scrolling_delta_y = p_delta_y;
	event_control_post(event);
}

void post_magnify(Window *p_window, const Point &p_point, double p_magnification) {
	Event event = event_control_make(Event::TYPE_MAGNIFY, p_window, p_point);
	event.magnification = p_magnification;
	event_control_post(event);
}

void post_system_defined(int64_t p_data1) {
	Event event;
	event.type = Event::TYPE_SYSTEM_DEFINED;
	event.subtype = 8;
	event.data1 = p_data1;
	event.timestamp = Clock::now();
	event.modifier_flags = event_state::modifier_flags();
	event_control_post(event);
}

} // namespace host::testing
