#include "scene/main/window.h"

#include "core/object/class_db_binding.h"
#include "scene/resources/theme.h"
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

Ref<Theme> Window::get_theme() const {
	return theme;
}

void Window::set_theme_owner_node(Node *p_node) const {
	theme_owner->set_owner_node(p_node);
}

Node *Window::get_theme_owner_node() const {
	return theme_owner->get_owner_node();
}

bool Window::has_theme_owner_node() const {
	return theme_owner->has_owner_node();
}

Window::Window() {
	theme_owner = memnew(ThemeOwner(this));
}

Window::~Window() {
	memdelete(theme_owner);
}
