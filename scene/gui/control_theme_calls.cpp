// The theme owner steps of a control's construction and tree life. Until the
// control's theme lookup is built, entering the tree sends the theme change
// directly, so that the caches and the layout are refreshed in the same order.

#include "scene/gui/control.h"

void Control::_theme_owner_create() {}

void Control::_theme_owner_destroy() {}

void Control::_theme_owner_enter_tree() {
	notification(NOTIFICATION_THEME_CHANGED);
}

void Control::_theme_owner_exit_tree() {}

void Control::_theme_owner_parented() {}

void Control::_theme_owner_unparented() {}

void Control::_on_own_theme_changed() {
	if (is_inside_tree()) {
		notification(NOTIFICATION_THEME_CHANGED);
	}
}
