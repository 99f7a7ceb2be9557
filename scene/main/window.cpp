#include "scene/main/window.h"

#include "core/object/class_db_binding.h"
#include "scene/resources/theme.h"
#include "scene/theme/theme_db.h"
#include "scene/theme/theme_owner.h"
#include "servers/display/display_server.h"

void Window::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_title", "title"), &Window::set_title);
	ClassDB::bind_method(D_METHOD("get_title"), &Window::get_title);
	ClassDB::bind_method(D_METHOD("get_window_id"), &Window::get_window_id);
	ClassDB::bind_method(D_METHOD("set_min_size", "min_size"), &Window::set_min_size);
	ClassDB::bind_method(D_METHOD("get_min_size"), &Window::get_min_size);
	ClassDB::bind_method(D_METHOD("set_visible", "visible"), &Window::set_visible);
	ClassDB::bind_method(D_METHOD("is_visible"), &Window::is_visible);

	ADD_SIGNAL(MethodInfo("title_changed"));
	ADD_SIGNAL(MethodInfo("visibility_changed"));
	ADD_SIGNAL(MethodInfo("focus_entered"));
	ADD_SIGNAL(MethodInfo("focus_exited"));
	ADD_SIGNAL(MethodInfo("close_requested"));
	ADD_SIGNAL(MethodInfo("go_back_requested"));
}

Window *Window::get_from_id(int32_t p_window_id) {
	if (p_window_id == DisplayServer::INVALID_WINDOW_ID) {
		return nullptr;
	}
	DisplayServer *ds = DisplayServer::get_singleton();
	if (!ds) {
		return nullptr;
	}
	return Object::cast_to<Window>(ObjectDB::get_instance(ds->window_get_attached_instance_id(p_window_id)));
}

void Window::update_mouse_cursor_state() {
	// The cursor shape follows the control under the mouse; there are no
	// controls yet, so there is nothing to recompute.
}

void Window::set_title(const String &p_title) {
	title = p_title;
	static const StringName title_changed("title_changed", true);
	emit_signal(title_changed);
}

void Window::set_min_size(const Vector2i &p_min_size) {
	min_size = Vector2i(MAX(p_min_size.x, 0), MAX(p_min_size.y, 0));
}

void Window::set_visible(bool p_visible) {
	if (visible == p_visible) {
		return;
	}
	visible = p_visible;
	notification(NOTIFICATION_VISIBILITY_CHANGED);
	static const StringName visibility_changed("visibility_changed", true);
	emit_signal(visibility_changed);
}

void Window::_notification(int p_what) {
	// The theme owner's steps; each window's theme context follows the tree.
	switch (p_what) {
		case NOTIFICATION_ENTER_TREE: {
			ThemeDB *db = ThemeDB::get_singleton();
			theme_owner->set_theme_context(db ? db->get_nearest_theme_context(this) : nullptr, true);
		} break;
		case NOTIFICATION_EXIT_TREE: {
			theme_owner->set_theme_context(nullptr, false);
		} break;
		case NOTIFICATION_PARENTED: {
			theme_owner->adopt_parent_owner(this);
		} break;
		case NOTIFICATION_UNPARENTED: {
			theme_owner->release_parent_owner(this);
		} break;
		default:
			break;
	}
}

Window::Window() {
	theme_owner = memnew(ThemeOwner(this));
}

Window::~Window() {
	memdelete(theme_owner);
}
