// The theme owner steps of a control's construction and tree life.

#include "scene/gui/control.h"
#include "scene/theme/theme_db.h"
#include "scene/theme/theme_owner.h"

void Control::_theme_owner_create() {
	data.theme_owner = memnew(ThemeOwner(this));
}

void Control::_theme_owner_destroy() {
	memdelete(data.theme_owner);
	data.theme_owner = nullptr;
}

void Control::_theme_owner_enter_tree() {
	ThemeDB *db = ThemeDB::get_singleton();
	data.theme_owner->set_theme_context(db ? db->get_nearest_theme_context(this) : nullptr, true);
}

void Control::_theme_owner_exit_tree() {
	data.theme_owner->set_theme_context(nullptr, false);
}

void Control::_theme_owner_parented() {
	data.theme_owner->adopt_parent_owner(this);
}

void Control::_theme_owner_unparented() {
	data.theme_owner->release_parent_owner(this);
}

void Control::_on_own_theme_changed() {
	if (is_inside_tree()) {
		data.theme_owner->spread_theme_change(this, this, true, false);
	}
}
