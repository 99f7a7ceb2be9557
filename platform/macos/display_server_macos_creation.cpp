#include "platform/macos/display_server_macos.h"

// Placeholder bodies; the real ones replace this file.

void DisplayServerMacOS::_build_menu_bar(const String &p_app_name) {
}

void DisplayServerMacOS::register_macos_display_driver() {
}

Vector<String> DisplayServerMacOS::get_macos_rendering_drivers() {
	Vector<String> drivers;
	drivers.push_back("metal");
	drivers.push_back("dummy");
	return drivers;
}

DisplayServer *DisplayServerMacOS::create_macos_display_server(const String &p_rendering_driver, WindowMode p_mode, VSyncMode p_vsync_mode, uint32_t p_flags, const Vector2i *p_position, const Vector2i &p_resolution, int p_screen, Context p_context, int64_t p_parent_window, Error &r_error) {
	return memnew(DisplayServerMacOS(p_rendering_driver, p_mode, p_vsync_mode, p_flags, p_position, p_resolution, p_screen, p_context, p_parent_window, r_error));
}

DisplayServerMacOS::DisplayServerMacOS(const String &p_rendering_driver, WindowMode p_mode, VSyncMode p_vsync_mode, uint32_t p_flags, const Vector2i *p_position, const Vector2i &p_resolution, int p_screen, Context p_context, int64_t p_parent_window, Error &r_error) {
	r_error = OK;
}

DisplayServerMacOS::~DisplayServerMacOS() {
}

bool DisplayServerMacOS::get_swap_cancel_ok() {
	return {};
}

void DisplayServerMacOS::enable_for_stealing_focus(int64_t p_pid) {
}

void DisplayServerMacOS::release_rendering_thread() {
}

void DisplayServerMacOS::swap_buffers() {
}

bool DisplayServerMacOS::is_window_transparency_available() const {
	return {};
}
