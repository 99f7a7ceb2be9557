#include "platform/macos/display_server_macos.h"

// Placeholder bodies; the real ones replace this file.

void DisplayServerMacOS::update_mouse_mode() {
}

bool DisplayServerMacOS::filter_confined_motion(WindowData &p_wd, host::Point &r_delta, host::Point &r_location, double p_timestamp) {
	return false;
}

void DisplayServerMacOS::update_cursor_shape() {
}

std::shared_ptr<host::Cursor> DisplayServerMacOS::system_cursor_with_fallback(int p_kind, int p_fallback) {
	return nullptr;
}

void DisplayServerMacOS::mouse_set_mode(MouseMode p_mode) {
}

DisplayServer::MouseMode DisplayServerMacOS::mouse_get_mode() const {
	return {};
}

void DisplayServerMacOS::mouse_set_mode_override(MouseMode p_mode) {
}

DisplayServer::MouseMode DisplayServerMacOS::mouse_get_mode_override() const {
	return {};
}

void DisplayServerMacOS::mouse_set_mode_override_enabled(bool p_override_enabled) {
}

bool DisplayServerMacOS::mouse_is_mode_override_enabled() const {
	return {};
}

void DisplayServerMacOS::warp_mouse(const Point2i &p_position) {
}

Point2i DisplayServerMacOS::mouse_get_position() const {
	return {};
}

BitField<MouseButtonMask> DisplayServerMacOS::mouse_get_button_state() const {
	return {};
}
