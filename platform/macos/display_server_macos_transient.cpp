#include "platform/macos/display_server_macos.h"

// Placeholder bodies; the real ones replace this file.

void DisplayServerMacOS::register_popup(WindowID p_window) {
}

void DisplayServerMacOS::reparent_check(WindowID p_window) {
}

void DisplayServerMacOS::_popup_close_request(WindowID p_window) {
}

DisplayServer::WindowID DisplayServerMacOS::create_sub_window(WindowMode p_mode, VSyncMode p_vsync_mode, uint32_t p_flags, const Rect2i &p_rect, bool p_exclusive, WindowID p_transient_parent) {
	return {};
}

void DisplayServerMacOS::show_window(WindowID p_id) {
}

void DisplayServerMacOS::delete_sub_window(WindowID p_id) {
}

void DisplayServerMacOS::window_set_transient(WindowID p_window, WindowID p_parent) {
}

void DisplayServerMacOS::window_set_exclusive(WindowID p_window, bool p_exclusive) {
}

void DisplayServerMacOS::window_request_attention(WindowID p_window) {
}

void DisplayServerMacOS::window_move_to_foreground(WindowID p_window) {
}

bool DisplayServerMacOS::window_is_focused(WindowID p_window) const {
	return {};
}

DisplayServer::WindowID DisplayServerMacOS::window_get_active_popup() const {
	return {};
}

void DisplayServerMacOS::window_set_popup_safe_rect(WindowID p_window, const Rect2i &p_rect) {
}

Rect2i DisplayServerMacOS::window_get_popup_safe_rect(WindowID p_window) const {
	return {};
}
