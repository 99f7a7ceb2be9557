#include "platform/macos/display_server_macos.h"

// Placeholder bodies; the real ones replace this file.

void DisplayServerMacOS::screen_set_keep_on(bool p_enable) {
}

bool DisplayServerMacOS::screen_is_kept_on() const {
	return {};
}

void DisplayServerMacOS::window_set_vsync_mode(VSyncMode p_vsync_mode, WindowID p_window) {
}

DisplayServer::VSyncMode DisplayServerMacOS::window_get_vsync_mode(WindowID p_window) const {
	return {};
}

void DisplayServerMacOS::window_set_ime_active(const bool p_active, WindowID p_window) {
}

void DisplayServerMacOS::window_set_ime_position(const Point2i &p_pos, WindowID p_window) {
}

Point2i DisplayServerMacOS::ime_get_selection() const {
	return {};
}

String DisplayServerMacOS::ime_get_text() const {
	return {};
}

int DisplayServerMacOS::accessibility_should_increase_contrast() const {
	return {};
}

int DisplayServerMacOS::accessibility_should_reduce_animation() const {
	return {};
}

int DisplayServerMacOS::accessibility_should_reduce_transparency() const {
	return {};
}

int DisplayServerMacOS::accessibility_screen_reader_active() const {
	return {};
}

bool DisplayServerMacOS::window_can_draw(WindowID p_window) const {
	return {};
}

bool DisplayServerMacOS::can_any_window_draw() const {
	return {};
}

void DisplayServerMacOS::window_make_context_current(WindowID p_window_id) {
}
