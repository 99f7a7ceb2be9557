// The window's layout direction, translation and accessibility properties.
// Only the least exists so far: the values are stored, and the right-to-left
// decision follows the explicit directions only.

#include "scene/main/window.h"

namespace {
int root_layout_direction = 0;
}

void Window::set_root_layout_direction(int p_root_dir) {
	root_layout_direction = p_root_dir;
}

void Window::set_layout_direction(LayoutDirection p_direction) {
	ERR_FAIL_INDEX(int(p_direction), int(LAYOUT_DIRECTION_MAX));
	layout_direction = p_direction;
}

bool Window::is_layout_rtl() const {
	return layout_direction == LAYOUT_DIRECTION_RTL;
}

void Window::set_auto_translate(bool p_enable) {
	set_auto_translate_mode(p_enable ? AUTO_TRANSLATE_MODE_ALWAYS : AUTO_TRANSLATE_MODE_DISABLED);
}

bool Window::is_auto_translating() const {
	return can_auto_translate();
}

void Window::set_use_font_oversampling(bool p_oversampling) {}

bool Window::is_using_font_oversampling() const {
	return true;
}

void Window::set_accessibility_name(const String &p_name) {
	if (accessibility_name == p_name) {
		return;
	}
	accessibility_name = p_name;
	queue_accessibility_update();
}

void Window::set_accessibility_description(const String &p_description) {
	if (accessibility_description == p_description) {
		return;
	}
	accessibility_description = p_description;
	queue_accessibility_update();
}

void Window::accessibility_announcement(const String &p_announcement) {
	live_announcement = p_announcement;
	queue_accessibility_update();
}

void Window::set_unparent_when_invisible(bool p_unparent) {
	unparent_when_invisible = p_unparent;
}
