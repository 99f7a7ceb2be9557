#pragma once

// Test side of the event stand-in: posts events to the shared application's
// queue as the user would make them, and moves the global input state (mouse
// location, held buttons, held keys and modifiers) with them. Points are in
// the window's coordinates (bottom-left origin); with no window they are
// screen points and the event names no window.

#include "platform/host/event.h"

#include <string>

namespace host {
class Window;
}

namespace host::testing {

// Buttons: 0 left, 1 right, 2 and above other buttons.
void post_mouse_down(Window *p_window, const Point &p_point, int p_button = 0, int p_clicks = 1);
void post_mouse_up(Window *p_window, const Point &p_point, int p_button = 0, int p_clicks = 1);
// A move, or a drag of the lowest held button.
void post_mouse_move(Window *p_window, const Point &p_point);
// Key down then key up of the virtual key code with its characters; the
// modifier flags are held for both.
void post_key(int p_key_code, const std::string &p_characters, uint64_t p_flags = 0);
void post_key_down(int p_key_code, const std::string &p_characters, uint64_t p_flags = 0, bool p_repeat = false);
void post_key_up(int p_key_code, const std::string &p_characters, uint64_t p_flags = 0);
void post_scroll(Window *p_window, const Point &p_point, double p_delta_x, double p_delta_y);
void post_magnify(Window *p_window, const Point &p_point, double p_magnification);
// A system-defined event of the auxiliary-control subtype (8).
void post_system_defined(int64_t p_data1);

} // namespace host::testing
