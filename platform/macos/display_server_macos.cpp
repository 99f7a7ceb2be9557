#include "platform/macos/display_server_macos.h"

// Placeholder bodies; the real ones replace this file.

DisplayServerMacOS::RenderingContextFactory DisplayServerMacOS::rendering_context_factory = nullptr;
DisplayServerMacOS::AccessibilityDriverFactory DisplayServerMacOS::accessibility_driver_factory = nullptr;

bool DisplayServerMacOS::has_window(WindowID p_window) const {
	return windows.has(p_window);
}

DisplayServerMacOS::WindowData &DisplayServerMacOS::get_window(WindowID p_window) {
	return windows[p_window];
}

DisplayServer::WindowID DisplayServerMacOS::_create_window(WindowMode p_mode, VSyncMode p_vsync_mode, const Rect2i &p_rect) {
	return INVALID_WINDOW_ID;
}

void DisplayServerMacOS::window_destroy(WindowID p_window) {
}

void DisplayServerMacOS::update_window_style(WindowData &p_wd, WindowID p_window) {
}

bool DisplayServerMacOS::is_always_on_top_recursive(WindowID p_window) const {
	return false;
}

void DisplayServerMacOS::set_window_per_pixel_transparency_enabled(bool p_enabled, WindowID p_window) {
}

void DisplayServerMacOS::update_presentation_options() {
}

void DisplayServerMacOS::resize_window_surface(WindowID p_window, int p_width, int p_height) {
}

Callable DisplayServerMacOS::get_help_search_callback() const {
	return help_search_callback;
}

Callable DisplayServerMacOS::get_help_action_callback() const {
	return help_action_callback;
}

bool DisplayServerMacOS::has_feature(Feature p_feature) const {
	return {};
}

String DisplayServerMacOS::get_name() const {
	return {};
}

void DisplayServerMacOS::help_set_search_callbacks(const Callable &p_search_callback, const Callable &p_action_callback) {
}
