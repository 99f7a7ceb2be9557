// The window's layout direction and right-to-left decision, translation and
// font oversampling switches, accessibility texts and announcements, and the
// option to leave the parent when hidden.

#include "scene/main/window.h"

#include "core/config/project_settings.h"
#include "core/os/os.h"
#include "scene/gui/control.h"
#include "servers/text/text_server_manager.h"

#include <atomic>

namespace {

// Set once at start-up from "internationalization/rendering/root_node_layout_direction":
// 0 application locale, 1 left to right, 2 right to left, 3 system locale.
std::atomic<int> root_layout_direction{ 0 };

bool locale_is_rtl(const String &p_locale) {
	TextServerManager *tsm = TextServerManager::get_singleton();
	if (!tsm) {
		return false;
	}
	const Ref<TextServer> ts = tsm->get_primary_interface();
	return ts.is_valid() && ts->is_locale_right_to_left(p_locale);
}

String system_locale() {
	OS *os = OS::get_singleton();
	return os ? os->get_locale() : String();
}

} // namespace

// Each use of the forced setting keeps its own cached copy, refreshed when the
// project settings change.
#define FORCED_RTL() (ProjectSettings::get_singleton() && GLOBAL_GET_CACHED(bool, "internationalization/rendering/force_right_to_left_layout_direction"))

void Window::set_root_layout_direction(int p_root_dir) {
	root_layout_direction.store(p_root_dir, std::memory_order_relaxed);
}

void Window::set_layout_direction(LayoutDirection p_direction) {
	ERR_FAIL_INDEX(int(p_direction), int(LAYOUT_DIRECTION_MAX));
	layout_direction = p_direction;
	propagate_notification(Control::NOTIFICATION_LAYOUT_DIRECTION_CHANGED);
}

bool Window::is_layout_rtl() const {
	switch (layout_direction) {
		case LAYOUT_DIRECTION_RTL:
			return true;
		case LAYOUT_DIRECTION_LTR:
			return false;
		case LAYOUT_DIRECTION_APPLICATION_LOCALE:
			if (FORCED_RTL()) {
				return true;
			}
			return locale_is_rtl(get_translation_locale());
		case LAYOUT_DIRECTION_SYSTEM_LOCALE:
			if (FORCED_RTL()) {
				return true;
			}
			return locale_is_rtl(system_locale());
		case LAYOUT_DIRECTION_INHERITED: {
			if (FORCED_RTL()) {
				return true;
			}
			const StringName domain = get_translation_domain();
			for (const Node *parent = get_parent(); parent; parent = parent->get_parent()) {
				if (parent->get_translation_domain() != domain) {
					break;
				}
				if (const Control *c = Object::cast_to<Control>(const_cast<Node *>(parent))) {
					return c->is_layout_rtl();
				}
				if (const Window *w = Object::cast_to<Window>(const_cast<Node *>(parent))) {
					return w->is_layout_rtl();
				}
			}
			switch (root_layout_direction.load(std::memory_order_relaxed)) {
				case 1:
					return false;
				case 2:
					return true;
				case 3:
					return locale_is_rtl(system_locale());
				default:
					return locale_is_rtl(get_translation_locale());
			}
		}
		default:
			return false;
	}
}

#undef FORCED_RTL

void Window::set_auto_translate(bool p_enable) {
	set_auto_translate_mode(p_enable ? AUTO_TRANSLATE_MODE_ALWAYS : AUTO_TRANSLATE_MODE_DISABLED);
}

bool Window::is_auto_translating() const {
	return can_auto_translate();
}

void Window::set_use_font_oversampling(bool p_oversampling) {
	set_use_oversampling(p_oversampling);
}

bool Window::is_using_font_oversampling() const {
	return is_using_oversampling();
}

void Window::set_accessibility_name(const String &p_name) {
	if (accessibility_name == p_name) {
		return;
	}
	accessibility_name = p_name;
	queue_accessibility_update();
}

String Window::get_accessibility_name() const {
	return tr(accessibility_name);
}

void Window::set_accessibility_description(const String &p_description) {
	if (accessibility_description == p_description) {
		return;
	}
	accessibility_description = p_description;
	queue_accessibility_update();
}

String Window::get_accessibility_description() const {
	return tr(accessibility_description);
}

void Window::accessibility_announcement(const String &p_announcement) {
	live_announcement = p_announcement;
	queue_accessibility_update();
}

void Window::set_unparent_when_invisible(bool p_unparent) {
	unparent_when_invisible = p_unparent;
}
