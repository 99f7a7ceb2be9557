#include "scene/main/status_indicator.h"

#include "core/object/callable_method_pointer.h"
#include "core/object/class_db_binding.h"
#include "scene/resources/texture.h"
#include "servers/display/display_server.h"

bool StatusIndicator::_has_indicator_feature() {
	DisplayServer *ds = DisplayServer::get_singleton();
	return ds && ds->has_feature(DisplayServer::FEATURE_STATUS_INDICATOR);
}

void StatusIndicator::_callback(MouseButton p_index, const Vector2i &p_pos) {
	static const StringName pressed("pressed", true);
	emit_signal(pressed, (int64_t)p_index, p_pos);
}

Node *StatusIndicator::_get_menu_node() const {
	if (menu.is_empty()) {
		return nullptr;
	}
	Node *n = get_node_or_null(menu);
	return n && n->is_class("PopupMenu") ? n : nullptr;
}

// The popup menu's class is reached by name: it binds its native menu
// through the methods of these names.
RID StatusIndicator::_bind_menu(Node *p_menu) {
	static const StringName bind_name("bind_global_menu", true);
	if (!p_menu->has_method(bind_name)) {
		return RID();
	}
	return p_menu->call(bind_name);
}

void StatusIndicator::_unbind_menu(Node *p_menu) {
	static const StringName unbind_name("unbind_global_menu", true);
	if (p_menu->has_method(unbind_name)) {
		p_menu->call(unbind_name);
	}
}

void StatusIndicator::_create_indicator() {
	DisplayServer *ds = DisplayServer::get_singleton();
	indicator_id = ds->create_status_indicator(icon, tooltip, callable_mp(this, &StatusIndicator::_callback));
	if (Node *m = _get_menu_node()) {
		ds->status_indicator_set_menu(indicator_id, _bind_menu(m));
	}
}

void StatusIndicator::_destroy_indicator() {
	DisplayServer *ds = DisplayServer::get_singleton();
	if (Node *m = _get_menu_node()) {
		_unbind_menu(m);
		ds->status_indicator_set_menu(indicator_id, RID());
	}
	ds->delete_status_indicator(indicator_id);
	indicator_id = DisplayServer::INVALID_INDICATOR_ID;
}

void StatusIndicator::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_ENTER_TREE: {
			if (_has_indicator_feature() && visible && indicator_id == DisplayServer::INVALID_INDICATOR_ID) {
				_create_indicator();
			}
		} break;
		case NOTIFICATION_EXIT_TREE: {
			if (_has_indicator_feature() && indicator_id != DisplayServer::INVALID_INDICATOR_ID) {
				_destroy_indicator();
			}
		} break;
	}
}

void StatusIndicator::set_icon(const Ref<Texture2D> &p_icon) {
	icon = p_icon;
	if (indicator_id != DisplayServer::INVALID_INDICATOR_ID) {
		DisplayServer::get_singleton()->status_indicator_set_icon(indicator_id, icon);
	}
}

Ref<Texture2D> StatusIndicator::get_icon() const {
	return icon;
}

void StatusIndicator::set_tooltip(const String &p_tooltip) {
	tooltip = p_tooltip;
	if (indicator_id != DisplayServer::INVALID_INDICATOR_ID) {
		DisplayServer::get_singleton()->status_indicator_set_tooltip(indicator_id, tooltip);
	}
}

void StatusIndicator::set_visible(bool p_visible) {
	if (visible == p_visible) {
		return;
	}
	visible = p_visible;
	if (!is_inside_tree() || !_has_indicator_feature()) {
		return;
	}
	if (visible && indicator_id == DisplayServer::INVALID_INDICATOR_ID) {
		_create_indicator();
	} else if (!visible && indicator_id != DisplayServer::INVALID_INDICATOR_ID) {
		_destroy_indicator();
	}
}

void StatusIndicator::set_menu(const NodePath &p_menu) {
	if (Node *old_menu = _get_menu_node()) {
		_unbind_menu(old_menu);
		if (indicator_id != DisplayServer::INVALID_INDICATOR_ID) {
			DisplayServer::get_singleton()->status_indicator_set_menu(indicator_id, RID());
		}
	}
	menu = p_menu;
	if (Node *new_menu = _get_menu_node()) {
		if (indicator_id != DisplayServer::INVALID_INDICATOR_ID) {
			DisplayServer::get_singleton()->status_indicator_set_menu(indicator_id, _bind_menu(new_menu));
		}
	}
}

Rect2 StatusIndicator::get_rect() const {
	if (indicator_id == DisplayServer::INVALID_INDICATOR_ID) {
		return Rect2();
	}
	return DisplayServer::get_singleton()->status_indicator_get_rect(indicator_id);
}

void StatusIndicator::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_tooltip", "tooltip"), &StatusIndicator::set_tooltip);
	ClassDB::bind_method(D_METHOD("get_tooltip"), &StatusIndicator::get_tooltip);
	ClassDB::bind_method(D_METHOD("set_icon", "texture"), &StatusIndicator::set_icon);
	ClassDB::bind_method(D_METHOD("get_icon"), &StatusIndicator::get_icon);
	ClassDB::bind_method(D_METHOD("set_visible", "visible"), &StatusIndicator::set_visible);
	ClassDB::bind_method(D_METHOD("is_visible"), &StatusIndicator::is_visible);
	ClassDB::bind_method(D_METHOD("set_menu", "menu"), &StatusIndicator::set_menu);
	ClassDB::bind_method(D_METHOD("get_menu"), &StatusIndicator::get_menu);
	ClassDB::bind_method(D_METHOD("get_rect"), &StatusIndicator::get_rect);

	ADD_SIGNAL(MethodInfo("pressed", PropertyInfo(Variant::INT, "mouse_button"), PropertyInfo(Variant::VECTOR2I, "mouse_position")));

	ADD_PROPERTY(PropertyInfo(Variant::STRING, "tooltip", PROPERTY_HINT_MULTILINE_TEXT), "set_tooltip", "get_tooltip");
	ADD_PROPERTY(PropertyInfo(Variant::OBJECT, "icon", PROPERTY_HINT_RESOURCE_TYPE, "Texture2D"), "set_icon", "get_icon");
	ADD_PROPERTY(PropertyInfo(Variant::NODE_PATH, "menu", PROPERTY_HINT_NODE_PATH_VALID_TYPES, "PopupMenu"), "set_menu", "get_menu");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "visible"), "set_visible", "is_visible");
}

StatusIndicator::StatusIndicator() {}

StatusIndicator::~StatusIndicator() {}
