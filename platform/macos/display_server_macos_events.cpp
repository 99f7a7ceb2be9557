#include "platform/macos/display_server_macos.h"

// Placeholder bodies; the real ones replace this file.

void DisplayServerMacOS::send_window_event(const WindowData &p_wd, WindowEvent p_event) {
}

void DisplayServerMacOS::notify_mouse_enter(WindowID p_window) {
}

void DisplayServerMacOS::notify_mouse_exit(WindowID p_window) {
}

DisplayServer::WindowID DisplayServerMacOS::get_focused_window_or_popup() const {
	return keyboard_focus_window;
}

void DisplayServerMacOS::push_input(const Ref<InputEvent> &p_event) {
}

void DisplayServerMacOS::dispatch_input_events(const Ref<InputEvent> &p_event) {
}

void DisplayServerMacOS::dispatch_input_event(const Ref<InputEvent> &p_event) {
}

void DisplayServerMacOS::apply_modifier_state(uint32_t p_flags, InputEventWithModifiers *r_event) {
}

void DisplayServerMacOS::send_event(const host::Event &p_event) {
}

void DisplayServerMacOS::menu_callback(host::MenuItem *p_sender) {
}

void DisplayServerMacOS::set_menu_delegate(const std::shared_ptr<host::Menu> &p_menu) {
}

void DisplayServerMacOS::release_pressed_events() {
}

void DisplayServerMacOS::sync_mouse_state() {
}

void DisplayServerMacOS::update_mouse_position(WindowData &p_wd, const host::Point &p_location) {
}

void DisplayServerMacOS::set_keyboard_focus_window(WindowID p_window) {
	keyboard_focus_window = p_window;
}

void DisplayServerMacOS::set_live_resizing(bool p_active) {
	live_resizing = p_active;
}

bool DisplayServerMacOS::is_live_resizing() const {
	return live_resizing;
}
