#include "platform/macos/display_server_macos.h"

// Placeholder bodies; the real ones replace this file.

Point2i DisplayServerMacOS::_get_native_screen_position(int p_screen) const {
	return Point2i();
}

void DisplayServerMacOS::_displays_arrangement_changed(uint32_t p_display_id, uint32_t p_flags, void *p_user_data) {
}

int DisplayServerMacOS::_resolve_screen(int p_screen) const {
	return -1;
}

Point2i DisplayServerMacOS::get_screens_origin() const {
	return screens_origin;
}

std::shared_ptr<host::Image> DisplayServerMacOS::_convert_to_nsimg(const Ref<Image> &p_image) {
	return nullptr;
}

int DisplayServerMacOS::get_screen_count() const {
	return {};
}

int DisplayServerMacOS::get_primary_screen() const {
	return {};
}

int DisplayServerMacOS::get_keyboard_focus_screen() const {
	return {};
}

Point2i DisplayServerMacOS::screen_get_position(int p_screen) const {
	return {};
}

Size2i DisplayServerMacOS::screen_get_size(int p_screen) const {
	return {};
}

Rect2i DisplayServerMacOS::screen_get_usable_rect(int p_screen) const {
	return {};
}

int DisplayServerMacOS::screen_get_dpi(int p_screen) const {
	return {};
}

float DisplayServerMacOS::screen_get_scale(int p_screen) const {
	return {};
}

float DisplayServerMacOS::screen_get_max_scale() const {
	return {};
}

float DisplayServerMacOS::screen_get_refresh_rate(int p_screen) const {
	return {};
}

Color DisplayServerMacOS::screen_get_pixel(const Point2i &p_position) const {
	return {};
}

Ref<Image> DisplayServerMacOS::screen_get_image(int p_screen) const {
	return {};
}

Ref<Image> DisplayServerMacOS::screen_get_image_rect(const Rect2i &p_rect) const {
	return {};
}
