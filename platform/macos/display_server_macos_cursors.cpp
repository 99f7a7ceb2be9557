#include "platform/macos/display_server_macos.h"

// Placeholder bodies; the real ones replace this file.

void DisplayServerMacOS::cursor_set_shape(CursorShape p_shape) {
}

DisplayServer::CursorShape DisplayServerMacOS::cursor_get_shape() const {
	return {};
}

void DisplayServerMacOS::cursor_set_custom_image(const Ref<Resource> &p_cursor, CursorShape p_shape, const Vector2 &p_hotspot) {
}

void DisplayServerMacOS::set_native_icon(const String &p_filename) {
}

void DisplayServerMacOS::set_icon(const Ref<Image> &p_icon) {
}
