#include "platform/macos/display_server_macos.h"

// Placeholder bodies; the real ones replace this file.

Vector<DisplayServer::WindowID> DisplayServerMacOS::get_window_list() const {
	return {};
}

void DisplayServerMacOS::window_set_rect_changed_callback(const Callable &p_callable, WindowID p_window) {
}

void DisplayServerMacOS::window_set_window_event_callback(const Callable &p_callable, WindowID p_window) {
}

void DisplayServerMacOS::window_set_input_event_callback(const Callable &p_callable, WindowID p_window) {
}

void DisplayServerMacOS::window_set_input_text_callback(const Callable &p_callable, WindowID p_window) {
}

void DisplayServerMacOS::window_set_drop_files_callback(const Callable &p_callable, WindowID p_window) {
}

void DisplayServerMacOS::window_set_title(const String &p_title, WindowID p_window) {
}

Size2i DisplayServerMacOS::window_get_title_size(const String &p_title, WindowID p_window) const {
	return {};
}

void DisplayServerMacOS::window_set_mouse_passthrough(const Vector<Vector2> &p_region, WindowID p_window) {
}

int DisplayServerMacOS::window_get_current_screen(WindowID p_window) const {
	return {};
}

void DisplayServerMacOS::window_set_current_screen(int p_screen, WindowID p_window) {
}

Point2i DisplayServerMacOS::window_get_position(WindowID p_window) const {
	return {};
}

Point2i DisplayServerMacOS::window_get_position_with_decorations(WindowID p_window) const {
	return {};
}

void DisplayServerMacOS::window_set_position(const Point2i &p_position, WindowID p_window) {
}

void DisplayServerMacOS::window_set_max_size(const Size2i p_size, WindowID p_window) {
}

Size2i DisplayServerMacOS::window_get_max_size(WindowID p_window) const {
	return {};
}

void DisplayServerMacOS::window_set_min_size(const Size2i p_size, WindowID p_window) {
}

Size2i DisplayServerMacOS::window_get_min_size(WindowID p_window) const {
	return {};
}

void DisplayServerMacOS::window_set_size(const Size2i p_size, WindowID p_window) {
}

Size2i DisplayServerMacOS::window_get_size(WindowID p_window) const {
	return {};
}

Size2i DisplayServerMacOS::window_get_size_with_decorations(WindowID p_window) const {
	return {};
}

DisplayServer::WindowID DisplayServerMacOS::get_window_at_screen_position(const Point2i &p_position) const {
	return {};
}

int64_t DisplayServerMacOS::window_get_native_handle(HandleType p_handle_type, WindowID p_window) const {
	return {};
}

void DisplayServerMacOS::window_attach_instance_id(ObjectID p_instance, WindowID p_window) {
}

ObjectID DisplayServerMacOS::window_get_attached_instance_id(WindowID p_window) const {
	return {};
}

void DisplayServerMacOS::window_start_drag(WindowID p_window) {
}

void DisplayServerMacOS::window_start_resize(WindowResizeEdge p_edge, WindowID p_window) {
}

void DisplayServerMacOS::window_set_window_buttons_offset(const Vector2i &p_offset, WindowID p_window) {
}

Vector3i DisplayServerMacOS::window_get_safe_title_margins(WindowID p_window) const {
	return {};
}
