#include "platform/macos/display_server_macos.h"

// Placeholder bodies; the real ones replace this file.

void DisplayServerMacOS::push_key_event(const KeyEvent &p_event) {
}

void DisplayServerMacOS::pop_last_standalone_key_event() {
}

void DisplayServerMacOS::process_key_events() {
}

void DisplayServerMacOS::update_ime_text(const Point2i &p_selection, const String &p_text) {
}
