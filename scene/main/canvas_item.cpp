#include "scene/main/canvas_item.h"

#include "core/input/input_event.h"
#include "core/object/callable_method_pointer.h"
#include "core/object/message_queue.h"
#include "core/string/translation_server.h"
#include "scene/main/canvas_layer.h"
#include "scene/main/scene_tree.h"
#include "scene/main/viewport.h"
#include "scene/main/window.h"
#include "scene/resources/material.h"
#include "scene/resources/world_2d.h"
#include "servers/display/display_server.h"

// The draw pass of one thread: each thread that runs deferred calls may run
// draw passes of its own.
thread_local CanvasItem *CanvasItem::current_item_drawn = nullptr;
thread_local double CanvasItem::current_draw_oversampling = 0.0;

// An index test made on the value taken as unsigned, so that negative values
// are refused too; the report names the argument and the bound as written.
#define CANVAS_ITEM_FAIL_UNSIGNED_INDEX(m_index, m_size)                                                                     \
	if (uint32_t(m_index) >= uint32_t(m_size)) [[unlikely]] {                                                                \
		_err_print_index_error(FUNCTION_STR, __FILE__, __LINE__, (int64_t)(m_index), (int64_t)(m_size), _STR(m_index), _STR(m_size)); \
		return;                                                                                                              \
	} else                                                                                                                   \
		((void)0)
#define CANVAS_ITEM_FAIL_UNSIGNED_INDEX_V(m_index, m_size, m_retval)                                                         \
	if (uint32_t(m_index) >= uint32_t(m_size)) [[unlikely]] {                                                                \
		_err_print_index_error(FUNCTION_STR, __FILE__, __LINE__, (int64_t)(m_index), (int64_t)(m_size), _STR(m_index), _STR(m_size)); \
		return m_retval;                                                                                                     \
	} else                                                                                                                   \
		((void)0)

namespace {

_FORCE_INLINE_ CanvasItem *canvas_item_of(Node *p_node) {
	return Object::cast_to<CanvasItem>(p_node);
}

const StringName &child_order_changed_name() {
	static const StringName name("child_order_changed", true);
	return name;
}

int64_t find_item(const LocalVector<CanvasItem *> &p_list, const CanvasItem *p_item) {
	for (uint32_t i = 0; i < p_list.size(); i++) {
		if (p_list[i] == p_item) {
			return i;
		}
	}
	return -1;
}

const StringName &visibility_changed_name() {
	static const StringName name("visibility_changed", true);
	return name;
}

} // namespace

/* Tree life. */

void CanvasItem::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_ENTER_TREE: {
			ERR_FAIL_COND(!is_inside_tree());

			Node *parent = get_parent();
			if (parent) {
				CanvasItem *parent_item = canvas_item_of(parent);
				if (parent_item) {
					parent_visible = parent_item->visible && parent_item->parent_visible;
					index_in_parent = int32_t(parent_item->child_items.size());
					parent_item->child_items.push_back(this);
				} else {
					if (index_in_parent != -1) {
						index_in_parent = -1;
						ERR_PRINT("CanvasItem ENTER_TREE detected without EXIT_TREE, recovering.");
					}

					if (CanvasLayer *layer = Object::cast_to<CanvasLayer>(parent)) {
						parent_visible = layer->is_visible();
					} else {
						Viewport *viewport = nullptr;
						for (Node *n = parent; n; n = n->get_parent()) {
							viewport = Object::cast_to<Viewport>(n);
							if (viewport) {
								break;
							}
						}
						ERR_FAIL_NULL(viewport);

						if (Window *window = Object::cast_to<Window>(viewport)) {
							window->connect(visibility_changed_name(), callable_mp(this, &CanvasItem::_window_visibility_changed));
							parent_visible = window->is_visible();
							host_window = window;
						} else {
							host_window = nullptr;
							parent_visible = true;
						}
					}
				}
			}

			_set_global_transform_dirty(true);
			_attach_to_canvas();

			RenderingServer::get_singleton()->canvas_item_set_visible(canvas_item_rid, is_visible_in_tree());
			if (is_visible_in_tree()) {
				notification(NOTIFICATION_VISIBILITY_CHANGED);
			}

			_refresh_texture_filter_cache();
			apply_texture_filter(effective_texture_filter);
			_refresh_texture_repeat_cache();
			apply_texture_repeat(effective_texture_repeat);

			// Every item that enters gets one NOTIFICATION_TRANSFORM_CHANGED.
			if (!transform_notify_blocked) {
				get_tree()->transform_notify_link(&transform_change_entry);
			}

			if (get_viewport() && parent) {
				parent->connect(child_order_changed_name(), callable_mp(get_viewport(), &Viewport::canvas_parent_mark_dirty).bind(parent), CONNECT_REFERENCE_COUNTED);
			}

			if (SceneTree::is_physics_interpolation_enabled() && is_physics_interpolated()) {
				notification(NOTIFICATION_RESET_PHYSICS_INTERPOLATION);
			}
		} break;

		case NOTIFICATION_EXIT_TREE: {
			if (transform_change_entry.in_list()) {
				get_tree()->transform_notify_unlink(&transform_change_entry);
			}
			_detach_from_canvas();
			_remove_from_parent_item();
			index_in_parent = -1;

			if (host_window) {
				host_window->disconnect(visibility_changed_name(), callable_mp(this, &CanvasItem::_window_visibility_changed));
				host_window = nullptr;
			}

			_set_global_transform_dirty(true);
			parent_visible = false;

			Node *parent = get_parent();
			if (get_viewport() && parent) {
				const Callable mark = callable_mp(get_viewport(), &Viewport::canvas_parent_mark_dirty).bind(parent);
				if (parent->is_connected(child_order_changed_name(), mark)) {
					parent->disconnect(child_order_changed_name(), mark);
				}
			}
		} break;

		case NOTIFICATION_WORLD_2D_CHANGED: {
			_detach_from_canvas();
			_attach_to_canvas();
		} break;

		case NOTIFICATION_PARENTED: {
			propagate_transform_change();
			_notify_local_transform_if_wanted();
		} break;

		case NOTIFICATION_VISIBILITY_CHANGED: {
			emit_signal(visibility_changed_name());
		} break;

		case NOTIFICATION_RESET_PHYSICS_INTERPOLATION: {
			if (is_visible_in_tree() && SceneTree::is_physics_interpolation_enabled() && is_physics_interpolated()) {
				RenderingServer::get_singleton()->canvas_item_reset_physics_interpolation(canvas_item_rid);
			}
		} break;

		case NOTIFICATION_ACCESSIBILITY_UPDATE: {
			RID ae = get_accessibility_element();
			ERR_FAIL_COND(ae.is_null());
			if (DisplayServer *ds = DisplayServer::get_singleton()) {
				ds->accessibility_update_set_flag(ae, DisplayServer::AccessibilityFlags::FLAG_HIDDEN, !visible);
			}
		} break;
	}
}

// Takes the item out of its parent item's list, moving the last entry into
// its slot. A stale or missing slot is reported; the list is then searched,
// so that it never keeps a pointer to an item that left.
void CanvasItem::_remove_from_parent_item() {
	CanvasItem *parent_item = canvas_item_of(get_parent());
	if (!parent_item) {
		return;
	}
	LocalVector<CanvasItem *> &list = parent_item->child_items;
	int64_t slot = index_in_parent;
	if (index_in_parent == -1) {
		ERR_PRINT("CanvasItem index_in_parent unset at EXIT_TREE.");
		slot = find_item(list, this);
	} else if (uint32_t(index_in_parent) >= list.size() || list[index_in_parent] != this) {
		_err_print_index_error(FUNCTION_STR, __FILE__, __LINE__, index_in_parent, int64_t(list.size()), "index_in_parent", "parent->child_items.size()");
		slot = find_item(list, this);
	}
	if (slot < 0) {
		return;
	}
	const uint32_t last = list.size() - 1;
	if (uint32_t(slot) != last) {
		list[slot] = list[last];
		list[slot]->index_in_parent = int32_t(slot);
	}
	list.resize(last);
}

void CanvasItem::_attach_to_canvas() {
	CanvasItem *parent_item = get_parent_item();
	Viewport *viewport = get_viewport();

	if (get_parent() && viewport) {
		viewport->canvas_parent_mark_dirty(get_parent());
	}

	RenderingServer *rs = RenderingServer::get_singleton();
	if (parent_item) {
		canvas_layer = parent_item->canvas_layer;
		rs->canvas_item_set_parent(canvas_item_rid, parent_item->get_canvas_item());
		rs->canvas_item_set_visibility_layer(canvas_item_rid, visibility_layer);
	} else {
		// A root of a canvas: the layer above (up to the viewport), else the
		// world canvas of the viewport.
		canvas_layer = nullptr;
		for (Node *n = this; n; n = n->get_parent()) {
			canvas_layer = Object::cast_to<CanvasLayer>(n);
			if (canvas_layer || Object::cast_to<Viewport>(n)) {
				break;
			}
		}

		RID canvas;
		if (canvas_layer) {
			canvas = canvas_layer->get_canvas();
		} else {
			ERR_FAIL_NULL(viewport);
			Ref<World2D> world = viewport->find_world_2d();
			ERR_FAIL_COND(world.is_null());
			canvas = world->get_canvas();
		}

		rs->canvas_item_set_parent(canvas_item_rid, canvas);
		rs->canvas_item_set_visibility_layer(canvas_item_rid, visibility_layer);

		root_canvas_group = StringName("_root_canvas" + String::num_uint64(canvas.get_id()));
		add_to_group(root_canvas_group);
		if (canvas_layer) {
			canvas_layer->reset_sort_index();
		} else {
			viewport->gui_reset_canvas_sort_index();
		}
	}

	queue_redraw();
	notification(NOTIFICATION_ENTER_CANVAS);
}

void CanvasItem::_detach_from_canvas() {
	notification(NOTIFICATION_EXIT_CANVAS, true);

	RenderingServer::get_singleton()->canvas_item_set_parent(canvas_item_rid, RID());
	canvas_layer = nullptr;

	if (root_canvas_group != StringName()) {
		remove_from_group(root_canvas_group);
		root_canvas_group = StringName();
	}
}

/* Visibility. */

void CanvasItem::set_visible(bool p_visible) {
	if (visible == p_visible) {
		return;
	}
	visible = p_visible;

	if (!parent_visible) {
		// Hidden in tree before and after: only the item itself hears of it.
		notification(NOTIFICATION_VISIBILITY_CHANGED);
		return;
	}
	_propagate_visibility_changed(p_visible);
}

void CanvasItem::show() {
	set_visible(true);
}

void CanvasItem::hide() {
	set_visible(false);
}

void CanvasItem::set_parent_visible(bool p_visible) {
	parent_visible = p_visible;
	if (visible) {
		_propagate_visibility_changed(p_visible);
	}
}

void CanvasItem::_propagate_visibility_changed(bool p_parent_visible_in_tree) {
	RenderingServer::get_singleton()->canvas_item_set_visible(canvas_item_rid, p_parent_visible_in_tree);
	notification(NOTIFICATION_VISIBILITY_CHANGED);

	if (p_parent_visible_in_tree) {
		queue_redraw();
	} else {
		static const StringName hidden("hidden", true);
		emit_signal(hidden);
	}

	// By index, the count read again each step: a handler may change the children.
	for (int i = 0; i < get_child_count(true); i++) {
		CanvasItem *c = canvas_item_of(get_child(i, true));
		if (!c) {
			continue;
		}
		c->parent_visible = p_parent_visible_in_tree;
		if (c->visible) {
			c->_propagate_visibility_changed(p_parent_visible_in_tree);
		}
	}
}

void CanvasItem::_window_visibility_changed() {
	ERR_FAIL_NULL(host_window);
	parent_visible = host_window->is_visible();
	if (visible) {
		_propagate_visibility_changed(parent_visible);
	}
}

/* Redraw. */

void CanvasItem::queue_redraw() {
	if (!is_inside_tree() || redraw_queued) {
		return;
	}
	CallQueue *queue = MessageQueue::get_singleton();
	ERR_FAIL_NULL(queue);
	redraw_queued = true;
	queue->push_callable(callable_mp(this, &CanvasItem::_redraw_callback));
}

void CanvasItem::_redraw_callback() {
	if (is_inside_tree()) {
		RenderingServer *rs = RenderingServer::get_singleton();
		if (commands_recorded) {
			rs->canvas_item_clear(canvas_item_rid);
			commands_recorded = false;
		}

		if (is_visible_in_tree()) {
			drawing = true;
			current_draw_oversampling = get_viewport() ? get_viewport()->get_oversampling() : 1.0;
			current_item_drawn = this;

			notification(NOTIFICATION_DRAW);
			static const StringName draw("draw", true);
			emit_signal(draw);
			_ovvirtual__draw_call();

			current_item_drawn = nullptr;
			current_draw_oversampling = 0.0;
			drawing = false;
			commands_recorded = true;
		}
	}
	// Last, so that a request made during the pass is swallowed.
	redraw_queued = false;
}

CanvasItem *CanvasItem::get_current_item_drawn() {
	return current_item_drawn;
}

double CanvasItem::get_current_draw_oversampling() {
	return current_draw_oversampling;
}

void CanvasItem::notify_item_rect_changed(bool p_size_changed) {
	if (p_size_changed) {
		queue_redraw();
	}
	static const StringName item_rect_changed("item_rect_changed", true);
	emit_signal(item_rect_changed);
}

/* Draw order and top level. */

void CanvasItem::move_to_front() {
	if (!get_parent()) {
		return;
	}
	get_parent()->move_child(this, -1);
}

void CanvasItem::update_draw_order() {
	if (!is_inside_tree()) {
		return;
	}

	if (root_canvas_group == StringName()) {
		ERR_FAIL_NULL_MSG(get_parent_item(), "Moved child is in incorrect state (no canvas group, no canvas item parent).");
		RenderingServer::get_singleton()->canvas_item_set_draw_index(canvas_item_rid, get_index());
	} else {
		static const StringName raise_self("_top_level_raise_self", true);
		get_tree()->call_group_flags(SceneTree::GROUP_CALL_UNIQUE | SceneTree::GROUP_CALL_DEFERRED, root_canvas_group, raise_self);
	}
}

void CanvasItem::_top_level_raise_self() {
	if (!is_inside_tree()) {
		return;
	}
	int index;
	if (canvas_layer) {
		index = canvas_layer->get_sort_index();
	} else {
		index = get_viewport()->gui_get_canvas_sort_index();
	}
	RenderingServer::get_singleton()->canvas_item_set_draw_index(canvas_item_rid, index);
}

void CanvasItem::set_as_top_level(bool p_top_level) {
	if (top_level == p_top_level) {
		return;
	}

	if (!is_inside_tree()) {
		top_level = p_top_level;
		propagate_transform_change();
		return;
	}

	_detach_from_canvas();
	top_level = p_top_level;
	notify_top_level_changed();
	_attach_to_canvas();
	propagate_transform_change();
	_notify_local_transform_if_wanted();

	if (get_viewport()) {
		get_viewport()->_gui_update_mouse_over();
	}
	reset_physics_interpolation();
}

void CanvasItem::notify_top_level_changed() {
	for (int i = 0; i < get_child_count(true); i++) {
		if (CanvasItem *c = canvas_item_of(get_child(i, true))) {
			c->on_parent_top_level_changed();
		}
	}
}

void CanvasItem::on_parent_top_level_changed() {
	notify_top_level_changed();
}

CanvasItem *CanvasItem::get_parent_item() const {
	if (top_level) {
		return nullptr;
	}
	return canvas_item_of(get_parent());
}

/* Appearance and ordering. */

void CanvasItem::set_modulate(const Color &p_modulate) {
	if (modulate == p_modulate) {
		return;
	}
	modulate = p_modulate;
	RenderingServer::get_singleton()->canvas_item_set_modulate(canvas_item_rid, modulate);
}

void CanvasItem::set_self_modulate(const Color &p_self_modulate) {
	if (self_modulate == p_self_modulate) {
		return;
	}
	self_modulate = p_self_modulate;
	RenderingServer::get_singleton()->canvas_item_set_self_modulate(canvas_item_rid, self_modulate);
}

void CanvasItem::set_light_mask(int p_light_mask) {
	if (light_mask == p_light_mask) {
		return;
	}
	light_mask = p_light_mask;
	RenderingServer::get_singleton()->canvas_item_set_light_mask(canvas_item_rid, p_light_mask);
}

void CanvasItem::set_visibility_layer(uint32_t p_visibility_layer) {
	visibility_layer = p_visibility_layer;
	RenderingServer::get_singleton()->canvas_item_set_visibility_layer(canvas_item_rid, p_visibility_layer);
}

void CanvasItem::set_visibility_layer_bit(uint32_t p_visibility_layer, bool p_enable) {
	CANVAS_ITEM_FAIL_UNSIGNED_INDEX(p_visibility_layer, 32);
	if (p_enable) {
		set_visibility_layer(visibility_layer | (1u << p_visibility_layer));
	} else {
		set_visibility_layer(visibility_layer & ~(1u << p_visibility_layer));
	}
}

bool CanvasItem::get_visibility_layer_bit(uint32_t p_visibility_layer) const {
	CANVAS_ITEM_FAIL_UNSIGNED_INDEX_V(p_visibility_layer, 32, false);
	return (visibility_layer & (1u << p_visibility_layer));
}

void CanvasItem::set_z_index(int p_z) {
	ERR_FAIL_COND(p_z < RenderingServer::CANVAS_ITEM_Z_MIN);
	ERR_FAIL_COND(p_z > RenderingServer::CANVAS_ITEM_Z_MAX);
	z_index = p_z;
	RenderingServer::get_singleton()->canvas_item_set_z_index(canvas_item_rid, z_index);
	update_configuration_warnings();
}

void CanvasItem::set_z_as_relative(bool p_enabled) {
	if (z_as_relative == p_enabled) {
		return;
	}
	z_as_relative = p_enabled;
	RenderingServer::get_singleton()->canvas_item_set_z_as_relative_to_parent(canvas_item_rid, p_enabled);
}

void CanvasItem::set_y_sort_enabled(bool p_enabled) {
	y_sort_enabled = p_enabled;
	RenderingServer::get_singleton()->canvas_item_set_sort_children_by_y(canvas_item_rid, y_sort_enabled);
}

int CanvasItem::compute_effective_z_index() const {
	int effective_z_index = z_index;
	const CanvasItem *p = this;
	while (p->z_as_relative && !p->top_level) {
		p = canvas_item_of(p->get_parent());
		if (!p) {
			break;
		}
		effective_z_index += p->z_index;
	}
	return effective_z_index;
}

int CanvasItem::get_effective_canvas_layer() const {
	return canvas_layer ? canvas_layer->get_layer() : 0;
}

void CanvasItem::set_draw_behind_parent(bool p_enable) {
	if (show_behind_parent == p_enable) {
		return;
	}
	show_behind_parent = p_enable;
	RenderingServer::get_singleton()->canvas_item_set_draw_behind_parent(canvas_item_rid, show_behind_parent);
}

/* Material and per-instance shader parameters. */

void CanvasItem::set_material(const Ref<Material> &p_material) {
	material = p_material;
	RID rid;
	if (material.is_valid()) {
		rid = material->get_rid();
	}
	RenderingServer::get_singleton()->canvas_item_set_material(canvas_item_rid, rid);
	notify_property_list_changed();
}

Ref<Material> CanvasItem::get_material() const {
	return material;
}

void CanvasItem::set_use_parent_material(bool p_use_parent_material) {
	use_parent_material = p_use_parent_material;
	RenderingServer::get_singleton()->canvas_item_set_use_parent_material(canvas_item_rid, p_use_parent_material);
}

void CanvasItem::set_instance_shader_parameter(const StringName &p_name, const Variant &p_value) {
	RenderingServer *rs = RenderingServer::get_singleton();
	if (p_value.get_type() == Variant::NIL) {
		Variant def_value = rs->canvas_item_get_instance_shader_parameter_default_value(canvas_item_rid, p_name);
		rs->canvas_item_set_instance_shader_parameter(canvas_item_rid, p_name, def_value);
		instance_shader_parameter_values.erase(p_name);
	} else {
		instance_shader_parameter_values[p_name] = p_value;
		if (p_value.get_type() == Variant::OBJECT) {
			RID tex_id = p_value;
			rs->canvas_item_set_instance_shader_parameter(canvas_item_rid, p_name, tex_id);
		} else {
			rs->canvas_item_set_instance_shader_parameter(canvas_item_rid, p_name, p_value);
		}
	}
}

Variant CanvasItem::get_instance_shader_parameter(const StringName &p_name) const {
	return RenderingServer::get_singleton()->canvas_item_get_instance_shader_parameter(canvas_item_rid, p_name);
}

const StringName *CanvasItem::_instance_shader_parameter_get_remap(const StringName &p_name) const {
	if (const StringName *r = instance_shader_property_names.getptr(p_name)) {
		return r;
	}
	const String s = p_name;
	static const String prefix = "instance_shader_parameters/";
	if (!s.begins_with(prefix)) {
		return nullptr;
	}
	return &(instance_shader_property_names[p_name] = StringName(s.trim_prefix(prefix)));
}

bool CanvasItem::_set(const StringName &p_name, const Variant &p_value) {
	const StringName *r = _instance_shader_parameter_get_remap(p_name);
	if (!r) {
		return false;
	}
	set_instance_shader_parameter(*r, p_value);
	return true;
}

bool CanvasItem::_get(const StringName &p_name, Variant &r_ret) const {
	const StringName *r = _instance_shader_parameter_get_remap(p_name);
	if (!r) {
		return false;
	}
	r_ret = get_instance_shader_parameter(*r);
	return true;
}

void CanvasItem::_get_property_list(List<PropertyInfo> *p_list) const {
	RenderingServer *rs = RenderingServer::get_singleton();
	List<PropertyInfo> pinfo;
	rs->canvas_item_get_instance_shader_parameter_list(canvas_item_rid, &pinfo);

	for (PropertyInfo &pi : pinfo) {
		const bool has_def_value = rs->canvas_item_get_instance_shader_parameter_default_value(canvas_item_rid, pi.name).get_type() != Variant::NIL;
		const bool held = instance_shader_parameter_values.has(pi.name);
		if (held && has_def_value) {
			pi.usage = PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_CHECKABLE | PROPERTY_USAGE_CHECKED;
		} else if (held) {
			pi.usage = PROPERTY_USAGE_DEFAULT;
		} else if (has_def_value) {
			pi.usage = PROPERTY_USAGE_EDITOR | PROPERTY_USAGE_CHECKABLE;
		} else {
			pi.usage = PROPERTY_USAGE_EDITOR;
		}
		pi.name = "instance_shader_parameters/" + pi.name;
		p_list->push_back(pi);
	}
}

void CanvasItem::_validate_property(PropertyInfo &p_property) const {
	if (clip_children_hidden && p_property.name == "clip_children") {
		p_property.usage = PROPERTY_USAGE_NONE;
	}
}

/* Texture filter and repeat. */

void CanvasItem::_refresh_texture_filter_cache() const {
	if (!is_inside_tree()) {
		return;
	}
	if (texture_filter != TEXTURE_FILTER_PARENT_NODE) {
		effective_texture_filter = RenderingServer::CanvasItemTextureFilter(texture_filter);
		return;
	}
	const CanvasItem *parent_item = top_level ? nullptr : canvas_item_of(get_parent());
	effective_texture_filter = parent_item ? parent_item->effective_texture_filter : RenderingServer::CANVAS_ITEM_TEXTURE_FILTER_DEFAULT;
}

void CanvasItem::_refresh_texture_repeat_cache() const {
	if (!is_inside_tree()) {
		return;
	}
	if (texture_repeat != TEXTURE_REPEAT_PARENT_NODE) {
		effective_texture_repeat = RenderingServer::CanvasItemTextureRepeat(texture_repeat);
		return;
	}
	const CanvasItem *parent_item = top_level ? nullptr : canvas_item_of(get_parent());
	effective_texture_repeat = parent_item ? parent_item->effective_texture_repeat : RenderingServer::CANVAS_ITEM_TEXTURE_REPEAT_DEFAULT;
}

RenderingServer::CanvasItemTextureFilter CanvasItem::resolve_texture_filter() const {
	_refresh_texture_filter_cache();
	return effective_texture_filter;
}

RenderingServer::CanvasItemTextureRepeat CanvasItem::resolve_texture_repeat() const {
	_refresh_texture_repeat_cache();
	return effective_texture_repeat;
}

void CanvasItem::apply_texture_filter(RenderingServer::CanvasItemTextureFilter p_texture_filter) {
	RenderingServer::get_singleton()->canvas_item_set_default_texture_filter(canvas_item_rid, p_texture_filter);
	queue_redraw();
}

void CanvasItem::apply_texture_repeat(RenderingServer::CanvasItemTextureRepeat p_texture_repeat) {
	RenderingServer::get_singleton()->canvas_item_set_default_texture_repeat(canvas_item_rid, p_texture_repeat);
	queue_redraw();
}

void CanvasItem::update_texture_filter_inheritance(bool p_propagate) {
	if (!is_inside_tree()) {
		return;
	}
	_refresh_texture_filter_cache();
	apply_texture_filter(effective_texture_filter);

	if (p_propagate) {
		for (uint32_t i = 0; i < child_items.size(); i++) {
			CanvasItem *c = child_items[i];
			if (!c->top_level && c->texture_filter == TEXTURE_FILTER_PARENT_NODE) {
				c->update_texture_filter_inheritance(true);
			}
		}
	}
}

void CanvasItem::update_texture_repeat_inheritance(bool p_propagate) {
	if (!is_inside_tree()) {
		return;
	}
	_refresh_texture_repeat_cache();
	apply_texture_repeat(effective_texture_repeat);

	if (p_propagate) {
		for (uint32_t i = 0; i < child_items.size(); i++) {
			CanvasItem *c = child_items[i];
			if (!c->top_level && c->texture_repeat == TEXTURE_REPEAT_PARENT_NODE) {
				c->update_texture_repeat_inheritance(true);
			}
		}
	}
}

void CanvasItem::set_texture_filter(TextureFilter p_texture_filter) {
	CANVAS_ITEM_FAIL_UNSIGNED_INDEX(p_texture_filter, TEXTURE_FILTER_MAX);
	if (texture_filter == p_texture_filter) {
		return;
	}
	texture_filter = p_texture_filter;
	update_texture_filter_inheritance(true);
	notify_property_list_changed();
}

void CanvasItem::set_texture_repeat(TextureRepeat p_texture_repeat) {
	CANVAS_ITEM_FAIL_UNSIGNED_INDEX(p_texture_repeat, TEXTURE_REPEAT_MAX);
	if (texture_repeat == p_texture_repeat) {
		return;
	}
	texture_repeat = p_texture_repeat;
	update_texture_repeat_inheritance(true);
	notify_property_list_changed();
}

/* Child clipping. */

void CanvasItem::set_clip_children_mode(ClipChildrenMode p_clip_mode) {
	// Taken as unsigned: negative modes are refused as well.
	if (uint32_t(p_clip_mode) >= uint32_t(CLIP_CHILDREN_MAX)) [[unlikely]] {
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"p_clip_mode >= CLIP_CHILDREN_MAX\" is true.");
		return;
	}
	if (clip_children_mode == p_clip_mode) {
		return;
	}
	clip_children_mode = p_clip_mode;
	update_configuration_warnings();

	// A canvas group drives the same server mode itself.
	static const StringName canvas_group("CanvasGroup", true);
	if (is_class(canvas_group)) {
		return;
	}
	RenderingServer::get_singleton()->canvas_item_set_canvas_group_mode(canvas_item_rid, RenderingServer::CanvasGroupMode(clip_children_mode), 5.0, false, 0.0, false);
}

PackedStringArray CanvasItem::get_configuration_warnings() const {
	PackedStringArray warnings = Node::get_configuration_warnings();
	if (clip_children_mode == CLIP_CHILDREN_DISABLED || !is_inside_tree()) {
		return warnings;
	}

	auto translate = [](const char *p_text) -> String {
		TranslationServer *ts = TranslationServer::get_singleton();
		return ts ? String(ts->translate(p_text)) : String(p_text);
	};
	static const StringName canvas_group("CanvasGroup", true);
	bool warned_about_ancestor_clipping = false;
	bool warned_about_canvasgroup_ancestor = false;
	for (const Node *n = get_parent(); n; n = n->get_parent()) {
		if (warned_about_ancestor_clipping && warned_about_canvasgroup_ancestor) {
			break;
		}
		if (!warned_about_ancestor_clipping) {
			const CanvasItem *as_canvas_item = Object::cast_to<CanvasItem>(const_cast<Node *>(n));
			if (as_canvas_item && as_canvas_item->clip_children_mode != CLIP_CHILDREN_DISABLED) {
				warnings.push_back(vformat(translate("Ancestor \"%s\" clips its children, so this node will not be able to clip its children."), String(as_canvas_item->get_name())));
				warned_about_ancestor_clipping = true;
			}
		}
		if (!warned_about_canvasgroup_ancestor && n->is_class(canvas_group)) {
			warnings.push_back(vformat(translate("Ancestor \"%s\" is a CanvasGroup, so this node will not be able to clip its children."), String(n->get_name())));
			warned_about_canvasgroup_ancestor = true;
		}
	}
	return warnings;
}

/* Physics interpolation and identity transforms. */

void CanvasItem::on_physics_interpolated_changed() {
	RenderingServer::get_singleton()->canvas_item_set_interpolated(canvas_item_rid, is_physics_interpolated());
}

void CanvasItem::set_use_identity_transform(bool p_enable) {
	use_identity_transform = p_enable;
	RenderingServer::get_singleton()->canvas_item_set_use_identity_transform(canvas_item_rid, p_enable);
	if (is_inside_tree()) {
		RenderingServer::get_singleton()->canvas_item_set_transform(canvas_item_rid, p_enable ? Transform2D() : get_transform());
	}
}

/* Transforms. */

bool CanvasItem::_is_global_transform_dirty() const {
	if (Node::get_current_process_thread_group()) {
		return global_transform_dirty.load(std::memory_order_acquire);
	}
	return global_transform_dirty.load(std::memory_order_relaxed);
}

void CanvasItem::_set_global_transform_dirty(bool p_dirty) const {
	if (Node::get_current_process_thread_group()) {
		global_transform_dirty.store(p_dirty, std::memory_order_release);
	} else {
		global_transform_dirty.store(p_dirty, std::memory_order_relaxed);
	}
}

Transform2D CanvasItem::get_global_transform() const {
	if (_is_global_transform_dirty()) {
		const CanvasItem *parent_item = get_parent_item();
		const Transform2D global = parent_item ? parent_item->get_global_transform() * get_transform() : get_transform();
		// Only a thread that may touch the item stores the cache; any other
		// computes the value and leaves the item as it was.
		if (!_is_accessible_from_caller_thread()) {
			return global;
		}
		cached_global_transform = global;
		_set_global_transform_dirty(false);
	}
	return cached_global_transform;
}

Transform2D CanvasItem::peek_global_transform() const {
	if (_is_global_transform_dirty()) {
		const CanvasItem *parent_item = get_parent_item();
		const Transform2D global = parent_item ? parent_item->peek_global_transform() * get_transform() : get_transform();
		if (!_is_accessible_from_caller_thread()) {
			return global;
		}
		cached_global_transform = global;
	}
	return cached_global_transform;
}

void CanvasItem::_propagate_transform_change_for(CanvasItem *p_item) {
	if (p_item->_is_global_transform_dirty()) {
		return; // Already marked, with its subtree.
	}
	p_item->_set_global_transform_dirty(true);

	if (p_item->notify_transform && !p_item->transform_notify_blocked && p_item->is_inside_tree()) {
		if (_is_accessible_from_caller_thread()) {
			// Links only when not linked yet, under the tree's lock.
			p_item->get_tree()->transform_notify_link(&p_item->transform_change_entry);
		} else {
			callable_mp(p_item, &CanvasItem::enlist_transform_change).call_deferred();
		}
	}

	for (uint32_t i = 0; i < p_item->child_items.size(); i++) {
		CanvasItem *c = p_item->child_items[i];
		if (!c->top_level) {
			_propagate_transform_change_for(c);
		}
	}
}

void CanvasItem::enlist_transform_change() {
	if (is_inside_tree() && notify_transform) {
		get_tree()->transform_notify_link(&transform_change_entry);
	}
}

void CanvasItem::_notify_local_transform_if_wanted() {
	if (is_inside_tree() && !transform_notify_blocked && notify_local_transform) {
		notification(NOTIFICATION_LOCAL_TRANSFORM_CHANGED);
	}
}

void CanvasItem::set_notify_transform(bool p_enable) {
	if (notify_transform == p_enable) {
		return;
	}
	notify_transform = p_enable;
	if (notify_transform && is_inside_tree()) {
		// Cleans the cache, so that the next change reaches the enlisting step.
		(void)get_global_transform();
	}
}

void CanvasItem::set_notify_local_transform(bool p_enable) {
	notify_local_transform = p_enable;
}

void CanvasItem::force_update_transform() {
	ERR_FAIL_COND(!is_inside_tree());
	if (!transform_change_entry.in_list()) {
		return;
	}
	get_tree()->transform_notify_unlink(&transform_change_entry);
	notification(NOTIFICATION_TRANSFORM_CHANGED);
}

Transform2D CanvasItem::get_global_transform_with_canvas() const {
	if (canvas_layer) {
		return canvas_layer->get_final_transform() * get_global_transform();
	}
	if (is_inside_tree()) {
		return get_viewport()->get_canvas_transform() * get_global_transform();
	}
	return get_global_transform();
}

Transform2D CanvasItem::get_screen_transform() const {
	ERR_FAIL_COND_V(!is_inside_tree(), Transform2D());
	return get_viewport()->get_popup_base_transform() * get_global_transform_with_canvas();
}

Transform2D CanvasItem::get_canvas_transform() const {
	ERR_FAIL_COND_V(!is_inside_tree(), Transform2D());
	if (canvas_layer) {
		return canvas_layer->get_final_transform();
	}
	if (const CanvasItem *parent_item = canvas_item_of(get_parent())) {
		return parent_item->get_canvas_transform();
	}
	return get_viewport()->get_canvas_transform();
}

Transform2D CanvasItem::get_viewport_transform() const {
	ERR_FAIL_COND_V(!is_inside_tree(), Transform2D());
	if (canvas_layer) {
		return get_viewport()->get_final_transform() * canvas_layer->get_final_transform();
	}
	return get_viewport()->get_final_transform() * get_viewport()->get_canvas_transform();
}

Rect2 CanvasItem::get_viewport_rect() const {
	ERR_FAIL_COND_V(!is_inside_tree(), Rect2());
	return get_viewport()->get_visible_rect();
}

RID CanvasItem::get_viewport_rid() const {
	ERR_FAIL_COND_V(!is_inside_tree(), RID());
	return get_viewport()->get_viewport_rid();
}

RID CanvasItem::get_canvas() const {
	ERR_FAIL_COND_V(!is_inside_tree(), RID());
	if (canvas_layer) {
		return canvas_layer->get_canvas();
	}
	Ref<World2D> world = get_viewport()->find_world_2d();
	ERR_FAIL_COND_V(world.is_null(), RID());
	return world->get_canvas();
}

ObjectID CanvasItem::get_canvas_layer_id() const {
	return canvas_layer ? canvas_layer->get_instance_id() : ObjectID();
}

CanvasLayer *CanvasItem::get_canvas_layer_node() const {
	return canvas_layer;
}

Ref<World2D> CanvasItem::get_world_2d() const {
	ERR_FAIL_COND_V(!is_inside_tree(), Ref<World2D>());

	const CanvasItem *tl = this;
	while (!tl->top_level) {
		const CanvasItem *parent_item = canvas_item_of(tl->get_parent());
		if (!parent_item) {
			break;
		}
		tl = parent_item;
	}

	if (tl->get_viewport()) {
		return tl->get_viewport()->find_world_2d();
	}
	return Ref<World2D>();
}

Vector2 CanvasItem::make_canvas_position_local(const Vector2 &screen_point) const {
	ERR_FAIL_COND_V(!is_inside_tree(), screen_point);
	const Transform2D local_matrix = (get_canvas_transform() * get_global_transform()).affine_inverse();
	return local_matrix.xform(screen_point);
}

Ref<InputEvent> CanvasItem::make_input_local(const Ref<InputEvent> &p_event) const {
	if (p_event.is_null()) [[unlikely]] {
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Required object \"rp_event\" is null.");
		return Ref<InputEvent>();
	}
	ERR_FAIL_COND_V(!is_inside_tree(), p_event);
	return p_event->xformed_by((get_canvas_transform() * get_global_transform()).affine_inverse());
}

Vector2 CanvasItem::get_global_mouse_position() const {
	ERR_FAIL_NULL_V(get_viewport(), Vector2());
	return get_canvas_transform().affine_inverse().xform(get_viewport()->get_mouse_position());
}

Vector2 CanvasItem::get_local_mouse_position() const {
	ERR_FAIL_NULL_V(get_viewport(), Vector2());
	return get_global_transform().affine_inverse().xform(get_global_mouse_position());
}

/* Construction and teardown. */

CanvasItem::CanvasItem() :
		transform_change_entry(this) {
	// The canvas-item mark: casts and tests for canvas items test this bit.
	_add_known_base(KNOWN_BASE_CANVAS_ITEM);
	RenderingServer *rs = RenderingServer::get_singleton();
	ERR_FAIL_NULL(RenderingServer::get_singleton());
	canvas_item_rid = rs->canvas_item_create();
}

CanvasItem::~CanvasItem() {
	if (RenderingServer::get_singleton()) {
		if (canvas_item_rid.is_valid()) {
			RenderingServer::get_singleton()->free_rid(canvas_item_rid);
		}
	} else {
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Parameter \"RenderingServer::get_singleton()\" is null.");
	}
	instance_shader_property_names.clear();
	instance_shader_parameter_values.clear();
	material.unref();
	child_items.reset();
	root_canvas_group = StringName();
	// transform_change_entry unlinks itself when destroyed, before the Node
	// teardown; an item outside the tree is never linked.
}
