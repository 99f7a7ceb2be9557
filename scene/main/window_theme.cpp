// The window's own theme and what it answers through its theme owner.

#include "core/object/callable_method_pointer.h"
#include "scene/gui/control.h"
#include "scene/main/window.h"
#include "scene/resources/font.h"
#include "scene/resources/theme.h"
#include "scene/theme/theme_owner.h"

void Window::set_theme(const Ref<Theme> &p_theme) {
	if (theme == p_theme) {
		return;
	}
	const Callable own_changed = callable_mp(this, &Window::_on_own_theme_changed);
	if (theme.is_valid()) {
		theme->disconnect_changed(own_changed);
	}
	theme = p_theme;
	if (theme.is_valid()) {
		theme_owner->spread_theme_change(this, this, is_inside_tree(), true);
		theme->connect_changed(own_changed, CONNECT_DEFERRED);
		return;
	}

	// Without a theme of its own the window takes its parent's owner node.
	Node *owner = nullptr;
	if (const Control *parent_c = Object::cast_to<Control>(get_parent())) {
		owner = parent_c->get_theme_owner_node();
	} else if (const Window *parent_w = Object::cast_to<Window>(get_parent())) {
		owner = parent_w->get_theme_owner_node();
	}
	theme_owner->spread_theme_change(this, owner, is_inside_tree(), true);
}

Ref<Theme> Window::get_theme() const {
	return theme;
}

void Window::_on_own_theme_changed() {
	if (is_inside_tree()) {
		theme_owner->spread_theme_change(this, this, true, false);
	}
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

float Window::get_theme_default_base_scale() const {
	return theme_owner->find_default_base_scale();
}

Ref<Font> Window::get_theme_default_font() const {
	return theme_owner->find_default_font();
}

int Window::get_theme_default_font_size() const {
	return theme_owner->find_default_font_size();
}
