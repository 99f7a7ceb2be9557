#include "platform/macos/display_server_macos.h"

// Placeholder bodies; the real ones replace this file.

void DisplayServerMacOS::_process_events(bool p_pump) {
}

void DisplayServerMacOS::unregister_popup(WindowID p_window) {
}

bool DisplayServerMacOS::handle_popup_click(bool p_close_all) {
	return false;
}

void DisplayServerMacOS::process_events() {
}

void DisplayServerMacOS::force_process_and_drop_events() {
}
