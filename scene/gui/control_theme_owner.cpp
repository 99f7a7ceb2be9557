// The control's own theme, its variation and the owner node of its theme
// owner: what the theme lookup reads of a control.

#include "core/object/callable_method_pointer.h"
#include "scene/gui/control.h"
#include "scene/main/window.h"
#include "scene/resources/theme.h"
#include "scene/theme/theme_owner.h"

void Control::set_theme(const Ref<Theme> &p_theme) {
	if (data.theme == p_theme) {
		return;
	}
	const Callable own_changed = callable_mp(this, &Control::_on_own_theme_changed);
	if (data.theme.is_valid()) {
		data.theme->disconnect_changed(own_changed);
	}
	data.theme = p_theme;
	if (data.theme.is_valid()) {
		data.theme_owner->spread_theme_change(this, this, is_inside_tree(), true);
		data.theme->connect_changed(own_changed, CONNECT_DEFERRED);
		return;
	}

	// Without a theme of its own the control takes its parent's owner node.
	Node *owner = nullptr;
	if (const Control *parent_c = Object::cast_to<Control>(get_parent())) {
		owner = parent_c->get_theme_owner_node();
	} else if (const Window *parent_w = Object::cast_to<Window>(get_parent())) {
		owner = parent_w->get_theme_owner_node();
	}
	data.theme_owner->spread_theme_change(this, owner, is_inside_tree(), true);
}

void Control::set_theme_type_variation(const StringName &p_theme_type) {
	if (data.theme_type_variation == p_theme_type) {
		return;
	}
	data.theme_type_variation = p_theme_type;
	if (is_inside_tree()) {
		notification(NOTIFICATION_THEME_CHANGED);
	}
}

StringName Control::get_theme_type_variation() const {
	return data.theme_type_variation;
}

void Control::set_theme_owner_node(Node *p_node) const {
	data.theme_owner->set_owner_node(p_node);
}

Node *Control::get_theme_owner_node() const {
	return data.theme_owner->get_owner_node();
}

bool Control::has_theme_owner_node() const {
	return data.theme_owner->has_owner_node();
}
