#include "platform/macos/display_server_macos.h"

// Placeholder bodies; the real ones replace this file.

void DisplayServerMacOS::set_custom_title_buttons(WindowData &p_wd, bool p_enabled) {
}

void DisplayServerMacOS::window_set_mode(WindowMode p_mode, WindowID p_window) {
}

DisplayServer::WindowMode DisplayServerMacOS::window_get_mode(WindowID p_window) const {
	return {};
}

bool DisplayServerMacOS::window_is_maximize_allowed(WindowID p_window) const {
	return {};
}

void DisplayServerMacOS::window_set_flag(WindowFlags p_flag, bool p_enabled, WindowID p_window) {
}

bool DisplayServerMacOS::window_get_flag(WindowFlags p_flag, WindowID p_window) const {
	return {};
}

bool DisplayServerMacOS::window_maximize_on_title_dbl_click() const {
	return {};
}

bool DisplayServerMacOS::window_minimize_on_title_dbl_click() const {
	return {};
}
