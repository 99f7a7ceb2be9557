#include "scene/gui/control.h"

#include "core/object/callable_method_pointer.h"
#include "core/object/class_db_binding.h"
#include "scene/gui/control_names.h"
#include "scene/main/scene_tree.h"
#include "scene/main/viewport.h"
#include "scene/main/window.h"
#include "scene/resources/font.h"
#include "scene/resources/style_box.h"
#include "scene/resources/texture.h"
#include "scene/resources/theme.h"
#include "servers/rendering/rendering_server.h"

int Control::root_layout_direction = 0;

/* Virtual operations with their base behaviour. */

void Control::_update_theme_item_cache() {}

TypedArray<Vector3i> Control::structured_text_parser(TextServer::StructuredTextParser p_parser_type, const Array &p_args, const String &p_text) const {
	// Script and extension parsers come with the layout-direction work.
	return TypedArray<Vector3i>();
}

bool Control::is_text_field() const {
	return false;
}

void Control::gui_input(const Ref<InputEvent> &p_event) {}

void Control::set_drag_forwarding(const Callable &p_drag, const Callable &p_can_drop, const Callable &p_drop) {
	data.drag_data_forward = p_drag;
	data.can_drop_forward = p_can_drop;
	data.drop_forward = p_drop;
}

Variant Control::get_drag_data(const Point2 &p_point) {
	return Variant();
}

bool Control::can_drop_data(const Point2 &p_point, const Variant &p_data) const {
	return false;
}

void Control::drop_data(const Point2 &p_point, const Variant &p_data) {}

String Control::get_accessibility_container_name(const Node *p_node) const {
	String ret;
	_ovvirtual__get_accessibility_container_name_call(p_node, ret);
	return ret;
}

bool Control::is_layout_rtl() const {
	// Right-to-left layout comes with the layout-direction work.
	return false;
}

String Control::get_tooltip(const Point2 &p_pos) const {
	return data.tooltip;
}

Control *Control::make_custom_tooltip(const String &p_text) const {
	return nullptr;
}

String Control::accessibility_get_contextual_info() const {
	String ret;
	_ovvirtual__accessibility_get_contextual_info_call(ret);
	return ret;
}

/* Tree relations. */

void Control::reparent(Node *p_parent, bool p_keep_global_transform) {
	if (!p_keep_global_transform) {
		Node::reparent(p_parent, false);
		return;
	}
	const Transform2D temp = get_global_transform();
	Node::reparent(p_parent, false);
	set_global_position(temp.get_origin());
}

Control *Control::get_topmost_control() const {
	const CanvasItem *item = this;
	const Control *result = this;
	while (item) {
		if (const Control *c = Object::cast_to<Control>(const_cast<CanvasItem *>(item))) {
			result = c;
		}
		item = item->get_parent_item();
	}
	return const_cast<Control *>(result);
}

void Control::on_parent_top_level_changed() {
	_on_parent_top_level_changed();
}

void Control::_on_parent_top_level_changed() {
	if (!is_inside_tree()) {
		return;
	}
	_exit_canvas();
	_enter_canvas();
}

void Control::set_class_root_layout_direction(int p_root_dir) {
	root_layout_direction = p_root_dir;
}

/* GUI input delivery. */

void Control::_dispatch_gui_input(const Ref<InputEvent> &p_event) {
	const bool generated = p_event.is_valid() && p_event->get_device() == InputEvent::DEVICE_ID_GENERATED;
	// Script code reached from the signal or the override may free this
	// control: its id is looked up again after each of them.
	const ObjectID self_id = get_instance_id();

	if (!generated) {
		emit_signal(control_names().gui_input, Variant(p_event.ptr()));
		if (ObjectDB::get_instance(self_id) == nullptr) {
			return;
		}
	}
	if (!is_inside_tree() || get_viewport()->is_input_handled()) {
		return;
	}
	if (!generated) {
		_ovvirtual__gui_input_call(p_event);
		if (ObjectDB::get_instance(self_id) == nullptr) {
			return;
		}
	}
	if (!is_inside_tree() || get_viewport()->is_input_handled()) {
		return;
	}
	gui_input(p_event);
}

/* Notifications. */

void Control::_on_parented() {
	Node *parent = get_parent();
	data.parent_control = Object::cast_to<Control>(parent);
	data.parent_window = Object::cast_to<Window>(parent);

	_theme_owner_parented();

	const LayoutMode mode = _get_layout_mode();
	if (mode != data.stored_layout_mode) {
		data.stored_layout_mode = mode;
		notify_property_list_changed();
	}

	bool focus_enabled = true;
	if (data.focus_behavior_recursive != FOCUS_BEHAVIOR_INHERITED) {
		focus_enabled = data.focus_behavior_recursive == FOCUS_BEHAVIOR_ENABLED;
	} else if (Control *pc = data.parent_control) {
		if (pc->data.focus_behavior_recursive != FOCUS_BEHAVIOR_INHERITED) {
			focus_enabled = pc->data.focus_behavior_recursive == FOCUS_BEHAVIOR_ENABLED;
		} else if (pc->data.parent_control) {
			focus_enabled = pc->data.inherited_focus_enabled;
		}
	}
	propagate_focus_behavior(focus_enabled, false);

	bool mouse_enabled = true;
	if (data.mouse_behavior_recursive != MOUSE_BEHAVIOR_INHERITED) {
		mouse_enabled = data.mouse_behavior_recursive == MOUSE_BEHAVIOR_ENABLED;
	} else if (Control *pc = data.parent_control) {
		if (pc->data.mouse_behavior_recursive != MOUSE_BEHAVIOR_INHERITED) {
			mouse_enabled = pc->data.mouse_behavior_recursive == MOUSE_BEHAVIOR_ENABLED;
		} else if (pc->data.parent_control) {
			mouse_enabled = pc->data.inherited_mouse_enabled;
		}
	}
	propagate_mouse_behavior(mouse_enabled);

	if (get_viewport()) {
		_viewport_update_mouse_over();
	}
}

void Control::_enter_canvas() {
	data.is_rtl_dirty = true;

	// A control is a GUI root unless a control lies above it on its canvas,
	// possibly through other canvas items; a top-level item ends the search.
	bool is_root = false;
	CanvasItem *node = this;
	while (true) {
		if (node->is_set_as_top_level()) {
			is_root = true;
			break;
		}
		Node *parent = node->get_parent();
		CanvasItem *parent_item = Object::cast_to<CanvasItem>(parent);
		if (parent_item == nullptr) {
			is_root = true;
			break;
		}
		if (Object::cast_to<Control>(parent_item)) {
			break;
		}
		node = parent_item;
	}

	Viewport *viewport = get_viewport();
	if (is_root) {
		_notification_require_viewport(viewport);
		if (viewport == nullptr) {
			return;
		}
		data.root_handle = _viewport_add_root_control();
		data.gui_root = true;
		if (Node *parent = get_parent()) {
			_viewport_connect_root_order(parent);
			data.root_order_parent = parent->get_instance_id();
		}
	}

	data.parent_canvas_item = get_parent_item();
	if (data.parent_canvas_item) {
		data.parent_canvas_item->connect(control_names().item_rect_changed, callable_mp(this, &Control::_recompute_rect));
	} else {
		_notification_require_viewport(viewport);
		if (viewport == nullptr) {
			return;
		}
		_viewport_connect_size_changed(viewport);
		data.size_source_viewport = viewport->get_instance_id();
	}
}

void Control::_exit_canvas() {
	if (data.parent_canvas_item) {
		data.parent_canvas_item->disconnect(control_names().item_rect_changed, callable_mp(this, &Control::_recompute_rect));
		data.parent_canvas_item = nullptr;
	} else {
		Viewport *viewport = Object::cast_to<Viewport>(ObjectDB::get_instance(data.size_source_viewport));
		data.size_source_viewport = ObjectID();
		_notification_require_viewport(viewport);
		if (viewport == nullptr) {
			return;
		}
		_viewport_disconnect_size_changed(viewport);
	}

	if (data.gui_root) {
		_viewport_remove_root_control(data.root_handle);
		data.root_handle = nullptr;
		data.gui_root = false;
		if (Node *parent = Object::cast_to<Node>(ObjectDB::get_instance(data.root_order_parent))) {
			_viewport_disconnect_root_order(parent);
		}
		data.root_order_parent = ObjectID();
	}

	data.parent_canvas_item = nullptr;
	data.is_rtl_dirty = true;
}

void Control::_notification_require_viewport(Viewport *viewport) {
	// Reported under the handler's name, as the canvas steps are part of it.
	static const char *const function = "_notification";
	if (viewport == nullptr) {
		_err_print_error(function, __FILE__, __LINE__, "Parameter \"viewport\" is null.");
	}
}

void Control::_accessibility_update() {
	const RID ae = get_accessibility_element();
	if (ae.is_null()) {
		_err_print_error("_notification", __FILE__, __LINE__, "Condition \"ae.is_null()\" is true.");
		return;
	}
	DisplayServer *ds = DisplayServer::get_singleton();
	ERR_FAIL_NULL(ds);

	String container_info;
	if (data.parent_control) {
		container_info = data.parent_control->get_accessibility_container_name(this);
	}
	ds->accessibility_update_set_name(ae, container_info.is_empty() ? data.accessibility_name : tr(data.accessibility_name) + " " + container_info);
	ds->accessibility_update_set_description(ae, tr(data.accessibility_description));
	ds->accessibility_update_set_live(ae, data.accessibility_live);
	ds->accessibility_update_set_transform(ae, get_transform());
	ds->accessibility_update_set_bounds(ae, Rect2(Point2(), data.size_cache));
	ds->accessibility_update_set_tooltip(ae, data.tooltip);
	ds->accessibility_update_set_flag(ae, DisplayServer::FLAG_CLIPS_CHILDREN, data.clip_contents);
	ds->accessibility_update_set_flag(ae, DisplayServer::FLAG_TOUCH_PASSTHROUGH, data.mouse_filter == MOUSE_FILTER_PASS);
	if (can_take_focus()) {
		ds->accessibility_update_add_action(ae, DisplayServer::ACTION_FOCUS, callable_mp(this, &Control::_accessibility_action_grab_focus));
		ds->accessibility_update_add_action(ae, DisplayServer::ACTION_BLUR, callable_mp(this, &Control::_accessibility_action_release_focus));
	}

	const TypedArray<NodePath> *relations[4] = {
		&data.accessibility_controls_nodes,
		&data.accessibility_described_by_nodes,
		&data.accessibility_labeled_by_nodes,
		&data.accessibility_flow_to_nodes,
	};
	for (int kind = 0; kind < 4; kind++) {
		const TypedArray<NodePath> &paths = *relations[kind];
		for (int64_t i = 0; i < paths.size(); i++) {
			const NodePath path = paths[i];
			if (path.is_empty()) {
				continue;
			}
			Node *n = get_node(path);
			if (n == nullptr) {
				continue;
			}
			const RID other = n->get_accessibility_element();
			switch (kind) {
				case 0:
					ds->accessibility_update_add_related_controls(ae, other);
					break;
				case 1:
					ds->accessibility_update_add_related_described_by(ae, other);
					break;
				case 2:
					ds->accessibility_update_add_related_labeled_by(ae, other);
					break;
				default:
					ds->accessibility_update_add_related_flow_to(ae, other);
					break;
			}
		}
	}
}

void Control::_accessibility_action_grab_focus(const Variant &p_data) {
	grab_focus();
}

void Control::_accessibility_action_release_focus(const Variant &p_data) {
	release_focus();
}

void Control::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_POSTINITIALIZE: {
			data.initialized = true;
			_clear_theme_item_caches();
			_update_theme_item_cache();
		} break;

		case NOTIFICATION_ENTER_TREE: {
			_theme_owner_enter_tree();
		} break;

		case NOTIFICATION_EXIT_TREE: {
			_theme_owner_exit_tree();
			if (_viewport_control_has_focus(false)) {
				_viewport_release_focus();
			}
			_viewport_control_removed();
		} break;

		case NOTIFICATION_PARENTED: {
			_on_parented();
		} break;

		case NOTIFICATION_UNPARENTED: {
			data.parent_control = nullptr;
			data.parent_window = nullptr;
			_theme_owner_unparented();
		} break;

		case NOTIFICATION_CHILD_ORDER_CHANGED: {
			queue_redraw();
		} break;

		case NOTIFICATION_POST_ENTER_TREE: {
			data.is_rtl_dirty = true;
			update_minimum_size();
			_recompute_rect();
		} break;

		case NOTIFICATION_DRAW: {
			_push_canvas_transform();
			RenderingServer *rs = RenderingServer::get_singleton();
			rs->canvas_item_set_custom_rect(get_canvas_item(), !data.visibility_clip_off, Rect2(Point2(), data.size_cache));
			rs->canvas_item_set_clip(get_canvas_item(), data.clip_contents);
		} break;

		case NOTIFICATION_VISIBILITY_CHANGED: {
			if (is_visible_in_tree()) {
				update_minimum_size();
				_recompute_rect();
			} else if (get_viewport()) {
				_viewport_control_hidden();
			}
		} break;

		case NOTIFICATION_ENTER_CANVAS: {
			_enter_canvas();
		} break;

		case NOTIFICATION_EXIT_CANVAS: {
			_exit_canvas();
		} break;

		case NOTIFICATION_RESIZED: {
			emit_signal(control_names().resized);
		} break;

		case NOTIFICATION_FOCUS_ENTER: {
			emit_signal(control_names().focus_entered);
			queue_redraw();
		} break;

		case NOTIFICATION_FOCUS_EXIT: {
			emit_signal(control_names().focus_exited);
			queue_redraw();
		} break;

		case NOTIFICATION_THEME_CHANGED: {
			emit_signal(control_names().theme_changed);
			_clear_theme_item_caches();
			_update_theme_item_cache();
			queue_redraw();
			update_minimum_size();
			_recompute_rect();
		} break;

		case NOTIFICATION_LAYOUT_DIRECTION_CHANGED:
		case NOTIFICATION_TRANSLATION_CHANGED: {
			if (is_inside_tree()) {
				data.is_rtl_dirty = true;
				_clear_theme_item_caches();
				_update_theme_item_cache();
				queue_redraw();
				update_minimum_size();
				_recompute_rect();
			}
		} break;

		case NOTIFICATION_ACCESSIBILITY_UPDATE: {
			_accessibility_update();
		} break;
	}
}

/* Property revert. */

bool Control::_property_can_revert(const StringName &p_name) const {
	return p_name == control_names().layout_mode || p_name == control_names().anchors_preset;
}

bool Control::_property_get_revert(const StringName &p_name, Variant &r_property) const {
	if (p_name == control_names().layout_mode) {
		r_property = int(_get_default_layout_mode());
		return true;
	}
	if (p_name == control_names().anchors_preset) {
		r_property = 0;
		return true;
	}
	return false;
}

/* Theme (the lookups come with the theme work). */

void Control::_clear_theme_item_caches() {
	data.theme_icon_cache.clear();
	data.theme_style_cache.clear();
	data.theme_font_cache.clear();
	data.theme_font_size_cache.clear();
	data.theme_color_cache.clear();
	data.theme_constant_cache.clear();
}

Ref<Theme> Control::get_theme() const {
	return data.theme;
}

/* Construction. */

void Control::_bind_methods() {
	// The script interface is registered with the rest of the bindings; the
	// signals that this class emits are declared here so that emitting them
	// is valid.
	ADD_SIGNAL(MethodInfo("resized"));
	ADD_SIGNAL(MethodInfo("gui_input", PropertyInfo(Variant::OBJECT, "event", PROPERTY_HINT_RESOURCE_TYPE, "InputEvent")));
	ADD_SIGNAL(MethodInfo("mouse_entered"));
	ADD_SIGNAL(MethodInfo("mouse_exited"));
	ADD_SIGNAL(MethodInfo("focus_entered"));
	ADD_SIGNAL(MethodInfo("focus_exited"));
	ADD_SIGNAL(MethodInfo("size_flags_changed"));
	ADD_SIGNAL(MethodInfo("minimum_size_changed"));
	ADD_SIGNAL(MethodInfo("theme_changed"));

	BIND_CONSTANT(NOTIFICATION_RESIZED);
	BIND_CONSTANT(NOTIFICATION_MOUSE_ENTER);
	BIND_CONSTANT(NOTIFICATION_MOUSE_EXIT);
	BIND_CONSTANT(NOTIFICATION_MOUSE_ENTER_SELF);
	BIND_CONSTANT(NOTIFICATION_MOUSE_EXIT_SELF);
	BIND_CONSTANT(NOTIFICATION_FOCUS_ENTER);
	BIND_CONSTANT(NOTIFICATION_FOCUS_EXIT);
	BIND_CONSTANT(NOTIFICATION_THEME_CHANGED);
	BIND_CONSTANT(NOTIFICATION_SCROLL_BEGIN);
	BIND_CONSTANT(NOTIFICATION_SCROLL_END);
	BIND_CONSTANT(NOTIFICATION_LAYOUT_DIRECTION_CHANGED);
}

#ifndef DISABLE_DEPRECATED
void Control::_bind_compatibility_methods() {}
#endif

Control::Control() {
	_add_known_base(KNOWN_BASE_CONTROL);
	_theme_owner_create();
	set_physics_interpolation_mode(Node::PHYSICS_INTERPOLATION_MODE_OFF);
}

Control::~Control() {
	_theme_owner_destroy();
	data.theme_icon_override.clear();
	data.theme_style_override.clear();
	data.theme_font_override.clear();
	data.theme_font_size_override.clear();
	data.theme_color_override.clear();
	data.theme_constant_override.clear();
}
