#include "servers/rendering/renderer_canvas_cull.h"

#include "core/config/project_settings.h"
#include "core/error/error_macros.h"
#include "servers/rendering/renderer_viewport.h"
#include "servers/rendering/rendering_server_globals.h"
#include "servers/rendering/storage/material_storage.h"
#include "servers/rendering/storage/mesh_storage.h"
#include "servers/rendering/storage/texture_storage.h"

RendererCanvasCull *RendererCanvasCull::singleton = nullptr;

// Index of the item among the children, or -1. An item is listed at most
// once (parenting unlinks it first), so the search runs from the back: a
// scene torn down last child first then frees each in constant time.
static int64_t _canvas_child_index(const LocalVector<RendererCanvasCull::Item *> &p_children, const RendererCanvasCull::Item *p_item) {
	for (int64_t i = (int64_t)p_children.size() - 1; i >= 0; i--) {
		if (p_children[i] == p_item) {
			return i;
		}
	}
	return -1;
}

// Removes the item, keeping the order of the others.
static void _canvas_child_erase(LocalVector<RendererCanvasCull::Item *> &p_children, const RendererCanvasCull::Item *p_item) {
	const int64_t idx = _canvas_child_index(p_children, p_item);
	if (idx != -1) {
		p_children.remove_at(idx);
	}
}

RendererCanvasCull::Item::Item() :
		update_list_element(this) {
	dependency_tracker.userdata = this;
	dependency_tracker.changed_callback = &RendererCanvasCull::_dependency_changed;
	dependency_tracker.deleted_callback = &RendererCanvasCull::_dependency_deleted;
}

RendererCanvasCull::Item::~Item() {
	// The update-list element leaves its list by itself when destroyed.
	dependency_tracker.clear();
}

// Construction and shutdown.

RendererCanvasCull::RendererCanvasCull() :
		canvas_light_occluder_polygon_owner(65536, 262144),
		canvas_light_occluder_owner(65536, 262144),
		canvas_owner(65536, 262144),
		canvas_item_owner(65536, 4194304),
		canvas_light_owner(65536, 262144) {
	canvas_light_occluder_polygon_owner.set_description("CanvasLightOccluderPolygon");
	canvas_light_occluder_owner.set_description("CanvasLightOccluder");
	canvas_owner.set_description("Canvas");
	canvas_item_owner.set_description("CanvasItem");
	canvas_light_owner.set_description("CanvasLight");

	singleton = this;
	z_list = (RendererCanvasRender::Item **)memalloc(Z_RANGE * sizeof(RendererCanvasRender::Item *));
	z_last_list = (RendererCanvasRender::Item **)memalloc(Z_RANGE * sizeof(RendererCanvasRender::Item *));
	CRASH_COND(z_list == nullptr || z_last_list == nullptr);

	debug_redraw_time = GLOBAL_DEF(PropertyInfo(Variant::FLOAT, "debug/canvas_items/debug_redraw_time", PROPERTY_HINT_RANGE, "0.1,2,0.001,or_greater"), 1.0);
	debug_redraw_color = GLOBAL_DEF("debug/canvas_items/debug_redraw_color", Color(1.0, 0.2, 0.2, 0.5));
}

RendererCanvasCull::~RendererCanvasCull() {
	memfree(z_list);
	memfree(z_last_list);
	z_list = nullptr;
	z_last_list = nullptr;
	if (singleton == this) {
		singleton = nullptr;
	}
}

template <typename T>
void RendererCanvasCull::_free_rids(T &p_owner, const char *p_type) {
	LocalVector<RID> owned;
	p_owner.get_owned_list(&owned);
	if (owned.size()) {
		if (owned.size() == 1) {
			WARN_PRINT(vformat("1 RID of type \"%s\" was leaked.", p_type));
		} else {
			WARN_PRINT(vformat("%d RIDs of type \"%s\" were leaked.", owned.size(), p_type));
		}
		for (const RID &rid : owned) {
			free(rid);
		}
	}
}

void RendererCanvasCull::finalize() {
	_free_rids(canvas_owner, "Canvas");
	_free_rids(canvas_item_owner, "CanvasItem");
	_free_rids(canvas_light_owner, "CanvasLight");
	_free_rids(canvas_light_occluder_owner, "CanvasLightOccluder");
	_free_rids(canvas_light_occluder_polygon_owner, "CanvasLightOccluderPolygon");
}

// Canvases.

RID RendererCanvasCull::canvas_allocate() {
	return canvas_owner.allocate_rid();
}

void RendererCanvasCull::canvas_initialize(RID p_rid) {
	canvas_owner.initialize_rid(p_rid);
}

void RendererCanvasCull::canvas_set_item_mirroring(RID p_canvas, RID p_item, const Vector2 &p_mirroring) {
	Canvas *canvas = canvas_owner.get_or_null(p_canvas);
	ERR_FAIL_NULL(canvas);
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);

	int64_t idx = _canvas_child_index(canvas->children, canvas_item);
	ERR_FAIL_COND(idx == -1);

	const bool is_repeat_source = (p_mirroring.x != 0 || p_mirroring.y != 0);
	canvas_item->repeat_size = p_mirroring;
	canvas_item->repeat_source_item = is_repeat_source ? canvas_item : nullptr;
	canvas_item->is_repeat_source = is_repeat_source;
	canvas_item->repeat_times = 1;
}

void RendererCanvasCull::canvas_set_item_repeat(RID p_item, const Vector2 &p_repeat_size, int p_repeat_times) {
	ERR_FAIL_COND(p_repeat_times < 0);
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);

	const bool is_repeat_source = (p_repeat_size.x != 0 || p_repeat_size.y != 0) && p_repeat_times != 0;
	canvas_item->repeat_size = p_repeat_size;
	canvas_item->repeat_source_item = is_repeat_source ? canvas_item : nullptr;
	canvas_item->is_repeat_source = is_repeat_source;
	canvas_item->repeat_times = p_repeat_times;
}

void RendererCanvasCull::canvas_set_modulate(RID p_canvas, const Color &p_color) {
	Canvas *canvas = canvas_owner.get_or_null(p_canvas);
	ERR_FAIL_NULL(canvas);
	canvas->modulate = p_color;
}

void RendererCanvasCull::canvas_set_disable_scale(bool p_disable) {
	disable_scale = p_disable;
}

void RendererCanvasCull::canvas_set_parent(RID p_canvas, RID p_parent, float p_scale) {
	Canvas *canvas = canvas_owner.get_or_null(p_canvas);
	ERR_FAIL_NULL(canvas);
	canvas->parent = p_parent;
	canvas->parent_scale = p_scale;
}

// Canvas textures.

RID RendererCanvasCull::canvas_texture_allocate() {
	return RSG::texture_storage->canvas_texture_allocate();
}

void RendererCanvasCull::canvas_texture_initialize(RID p_rid) {
	RSG::texture_storage->canvas_texture_initialize(p_rid);
}

void RendererCanvasCull::canvas_texture_set_channel(RID p_canvas_texture, RenderingServer::CanvasTextureChannel p_channel, RID p_texture) {
	RSG::texture_storage->canvas_texture_set_channel(p_canvas_texture, p_channel, p_texture);
}

void RendererCanvasCull::canvas_texture_set_shading_parameters(RID p_canvas_texture, const Color &p_base_color, float p_shininess) {
	RSG::texture_storage->canvas_texture_set_shading_parameters(p_canvas_texture, p_base_color, p_shininess);
}

void RendererCanvasCull::canvas_texture_set_texture_filter(RID p_canvas_texture, RenderingServer::CanvasItemTextureFilter p_filter) {
	RSG::texture_storage->canvas_texture_set_texture_filter(p_canvas_texture, p_filter);
}

void RendererCanvasCull::canvas_texture_set_texture_repeat(RID p_canvas_texture, RenderingServer::CanvasItemTextureRepeat p_repeat) {
	RSG::texture_storage->canvas_texture_set_texture_repeat(p_canvas_texture, p_repeat);
}

// Canvas items.

RID RendererCanvasCull::canvas_item_allocate() {
	return canvas_item_owner.allocate_rid();
}

void RendererCanvasCull::canvas_item_initialize(RID p_rid) {
	canvas_item_owner.initialize_rid(p_rid);
	Item *instance = canvas_item_owner.get_or_null(p_rid);
	ERR_FAIL_NULL(instance);
	instance->self = p_rid;
}

void RendererCanvasCull::_mark_ysort_dirty(Item *p_item) {
	// Bounded by the tree depth: parenting refuses cycles.
	Item *item = p_item;
	while (true) {
		item->y_sort_descendant_count = -1;
		if (!canvas_item_owner.owns(item->parent)) {
			return;
		}
		Item *parent = canvas_item_owner.get_or_null(item->parent);
		if (parent == nullptr || !parent->sort_children_by_y) {
			return;
		}
		item = parent;
	}
}

void RendererCanvasCull::_unlink_from_parent(Item *p_item) {
	if (p_item->parent.is_valid()) {
		if (canvas_owner.owns(p_item->parent)) {
			Canvas *canvas = canvas_owner.get_or_null(p_item->parent);
			if (canvas) {
				_canvas_child_erase(canvas->children, p_item);
			}
		} else if (canvas_item_owner.owns(p_item->parent)) {
			Item *parent_item = canvas_item_owner.get_or_null(p_item->parent);
			if (parent_item) {
				_canvas_child_erase(parent_item->children, p_item);
				if (parent_item->sort_children_by_y) {
					_mark_ysort_dirty(parent_item);
				}
			}
		}
	}
}

bool RendererCanvasCull::_is_ancestor_or_self(const Item *p_candidate, const Item *p_item) const {
	// Walks up from p_item; the chain has no cycle, so it ends.
	const Item *item = p_item;
	while (item) {
		if (item == p_candidate) {
			return true;
		}
		item = const_cast<RID_Owner<Item, true> &>(canvas_item_owner).get_or_null(item->parent);
	}
	return false;
}

void RendererCanvasCull::canvas_item_set_parent(RID p_item, RID p_parent) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);

	// An item may not become its own ancestor: the cull would recurse
	// without end. Refused before the old link is cut, so nothing changes.
	Item *new_parent_item = canvas_owner.owns(p_parent) ? nullptr : canvas_item_owner.get_or_null(p_parent);
	ERR_FAIL_COND_MSG(new_parent_item && _is_ancestor_or_self(canvas_item, new_parent_item), "Invalid parent: the canvas item would become its own ancestor.");

	_unlink_from_parent(canvas_item);
	canvas_item->parent = RID();

	if (p_parent.is_null()) {
		return;
	}
	if (canvas_owner.owns(p_parent)) {
		Canvas *canvas = canvas_owner.get_or_null(p_parent);
		ERR_FAIL_NULL(canvas);
		canvas->children.push_back(canvas_item);
		canvas->children_order_dirty = true;
		canvas_item->parent = p_parent;
	} else if (new_parent_item) {
		new_parent_item->children.push_back(canvas_item);
		new_parent_item->children_order_dirty = true;
		if (new_parent_item->sort_children_by_y) {
			_mark_ysort_dirty(new_parent_item);
		}
		canvas_item->parent = p_parent;
	} else {
		ERR_FAIL_MSG("Invalid parent.");
	}
}

void RendererCanvasCull::canvas_item_set_visible(RID p_item, bool p_visible) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);
	canvas_item->visible = p_visible;
	_mark_ysort_dirty(canvas_item);
}

void RendererCanvasCull::canvas_item_set_light_mask(RID p_item, int p_mask) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);
	canvas_item->light_mask = p_mask;
}

void RendererCanvasCull::canvas_item_set_visibility_layer(RID p_item, uint32_t p_layer) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);
	canvas_item->visibility_layer = p_layer;
}

void RendererCanvasCull::canvas_item_set_transform(RID p_item, const Transform2D &p_transform) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);
	if (interpolation_data.interpolation_enabled && canvas_item->interpolated && !canvas_item->on_transform_update_list) {
		interpolation_data.item_list_current->push_back(p_item);
		canvas_item->on_transform_update_list = true;
	}
	canvas_item->transform = p_transform;
}

void RendererCanvasCull::canvas_item_set_clip(RID p_item, bool p_clip) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);
	canvas_item->clip = p_clip;
}

void RendererCanvasCull::canvas_item_set_distance_field_mode(RID p_item, bool p_enable) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);
	canvas_item->distance_field_mode = p_enable;
}

void RendererCanvasCull::canvas_item_set_custom_rect(RID p_item, bool p_custom_rect, const Rect2 &p_rect) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);
	canvas_item->custom_rect = p_custom_rect;
	canvas_item->rect = p_rect;
}

void RendererCanvasCull::canvas_item_set_modulate(RID p_item, const Color &p_color) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);
	canvas_item->modulate = p_color;
}

void RendererCanvasCull::canvas_item_set_self_modulate(RID p_item, const Color &p_color) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);
	canvas_item->self_modulate = p_color;
}

void RendererCanvasCull::canvas_item_set_draw_behind_parent(RID p_item, bool p_enable) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);
	canvas_item->draw_behind_parent = p_enable;
}

void RendererCanvasCull::canvas_item_set_use_identity_transform(RID p_item, bool p_enable) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);
	canvas_item->use_identity_transform = p_enable;
}

void RendererCanvasCull::canvas_item_set_update_when_visible(RID p_item, bool p_update) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);
	canvas_item->update_when_visible = p_update;
}

void RendererCanvasCull::canvas_item_set_default_texture_filter(RID p_item, RenderingServer::CanvasItemTextureFilter p_filter) {
	Item *ci = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(ci);
	ci->default_texture_filter = p_filter;
}

void RendererCanvasCull::canvas_item_set_default_texture_repeat(RID p_item, RenderingServer::CanvasItemTextureRepeat p_repeat) {
	Item *ci = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(ci);
	ci->default_texture_repeat = p_repeat;
}

void RendererCanvasCull::canvas_item_set_sort_children_by_y(RID p_item, bool p_enable) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);
	canvas_item->sort_children_by_y = p_enable;
	_mark_ysort_dirty(canvas_item);
}

void RendererCanvasCull::canvas_item_set_z_index(RID p_item, int p_z) {
	ERR_FAIL_COND(p_z < RenderingServer::CANVAS_ITEM_Z_MIN || p_z > RenderingServer::CANVAS_ITEM_Z_MAX);
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);
	canvas_item->z_index = p_z;
}

void RendererCanvasCull::canvas_item_set_z_as_relative_to_parent(RID p_item, bool p_enable) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);
	canvas_item->z_as_relative_to_parent = p_enable;
}

void RendererCanvasCull::canvas_item_set_copy_to_backbuffer(RID p_item, bool p_enable, const Rect2 &p_rect) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);
	if (p_enable) {
		if (canvas_item->copy_back_buffer == nullptr) {
			canvas_item->copy_back_buffer = memnew(RendererCanvasRender::Item::CopyBackBuffer);
		}
		canvas_item->copy_back_buffer->rect = p_rect;
		canvas_item->copy_back_buffer->full = p_rect == Rect2();
	} else if (canvas_item->copy_back_buffer) {
		memdelete(canvas_item->copy_back_buffer);
		canvas_item->copy_back_buffer = nullptr;
	}
}

void RendererCanvasCull::canvas_item_attach_skeleton(RID p_item, RID p_skeleton) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);
	if (canvas_item->skeleton == p_skeleton) {
		return;
	}
	canvas_item->skeleton = p_skeleton;

	for (RendererCanvasRender::Item::Command *c = canvas_item->commands; c; c = c->next) {
		if (c->type != RendererCanvasRender::Item::Command::TYPE_MESH) {
			continue;
		}
		RendererCanvasRender::Item::CommandMesh *cm = static_cast<RendererCanvasRender::Item::CommandMesh *>(c);
		if (canvas_item->skeleton.is_valid()) {
			if (cm->mesh_instance.is_null()) {
				cm->mesh_instance = RSG::mesh_storage->mesh_instance_create(cm->mesh);
			}
			RSG::mesh_storage->mesh_instance_set_skeleton(cm->mesh_instance, canvas_item->skeleton);
		} else if (cm->mesh_instance.is_valid()) {
			RSG::mesh_storage->mesh_instance_free(cm->mesh_instance);
			cm->mesh_instance = RID();
		}
	}
}

void RendererCanvasCull::canvas_item_clear(RID p_item) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);
	canvas_item->clear();
}

void RendererCanvasCull::canvas_item_set_draw_index(RID p_item, int p_index) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);
	canvas_item->draw_index = p_index;

	if (canvas_item_owner.owns(canvas_item->parent)) {
		Item *parent = canvas_item_owner.get_or_null(canvas_item->parent);
		if (parent) {
			parent->children_order_dirty = true;
		}
	} else if (canvas_owner.owns(canvas_item->parent)) {
		Canvas *canvas = canvas_owner.get_or_null(canvas_item->parent);
		if (canvas) {
			canvas->children_order_dirty = true;
		}
	}
}

void RendererCanvasCull::_item_queue_update(Item *p_item) {
	p_item->dependencies_dirty = true;
	if (!p_item->update_list_element.in_list()) {
		item_update_list.add(&p_item->update_list_element);
	}
}

void RendererCanvasCull::canvas_item_set_material(RID p_item, RID p_material) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);
	canvas_item->material = p_material;
	_item_queue_update(canvas_item);
}

void RendererCanvasCull::canvas_item_set_use_parent_material(RID p_item, bool p_enable) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);
	canvas_item->use_parent_material = p_enable;
	_item_queue_update(canvas_item);
}

void RendererCanvasCull::canvas_item_set_instance_shader_parameter(RID p_item, const StringName &p_parameter, const Variant &p_value) {
	Item *item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(item);
	item->instance_uniforms.set(item->self, p_parameter, p_value);
}

Variant RendererCanvasCull::canvas_item_get_instance_shader_parameter(RID p_item, const StringName &p_parameter) const {
	const Item *item = const_cast<RID_Owner<Item, true> &>(canvas_item_owner).get_or_null(p_item);
	ERR_FAIL_NULL_V(item, Variant());
	return item->instance_uniforms.get(p_parameter);
}

Variant RendererCanvasCull::canvas_item_get_instance_shader_parameter_default_value(RID p_item, const StringName &p_parameter) const {
	const Item *item = const_cast<RID_Owner<Item, true> &>(canvas_item_owner).get_or_null(p_item);
	ERR_FAIL_NULL_V(item, Variant());
	return item->instance_uniforms.get_default(p_parameter);
}

void RendererCanvasCull::canvas_item_get_instance_shader_parameter_list(RID p_item, List<PropertyInfo> *p_parameters) const {
	ERR_FAIL_NULL(p_parameters);
	RendererCanvasCull *self = const_cast<RendererCanvasCull *>(this);
	Item *item = self->canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(item);
	self->update_dirty_items();
	item->instance_uniforms.get_property_list(p_parameters);
}

void RendererCanvasCull::canvas_item_set_visibility_notifier(RID p_item, bool p_enable, const Rect2 &p_area, const Callable &p_enter_callable, const Callable &p_exit_callable) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);
	if (p_enable) {
		if (canvas_item->visibility_notifier == nullptr) {
			canvas_item->visibility_notifier = visibility_notifier_allocator.alloc();
		}
		canvas_item->visibility_notifier->area = p_area;
		canvas_item->visibility_notifier->enter_callable = p_enter_callable;
		canvas_item->visibility_notifier->exit_callable = p_exit_callable;
	} else if (canvas_item->visibility_notifier) {
		if (canvas_item->visibility_notifier->visible_element.in_list()) {
			visibility_notifier_list.remove(&canvas_item->visibility_notifier->visible_element);
		}
		visibility_notifier_allocator.free(canvas_item->visibility_notifier);
		canvas_item->visibility_notifier = nullptr;
	}
}

void RendererCanvasCull::canvas_item_set_canvas_group_mode(RID p_item, RenderingServer::CanvasGroupMode p_mode, float p_clear_margin, bool p_fit_empty, float p_fit_margin, bool p_blur_mipmaps) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);
	if (p_mode == RenderingServer::CANVAS_GROUP_MODE_DISABLED) {
		if (canvas_item->canvas_group != nullptr) {
			memdelete(canvas_item->canvas_group);
			canvas_item->canvas_group = nullptr;
		}
	} else {
		if (canvas_item->canvas_group == nullptr) {
			canvas_item->canvas_group = memnew(RendererCanvasRender::Item::CanvasGroupData);
		}
		canvas_item->canvas_group->mode = p_mode;
		canvas_item->canvas_group->fit_empty = p_fit_empty;
		canvas_item->canvas_group->fit_margin = p_fit_margin;
		canvas_item->canvas_group->blur_mipmaps = p_blur_mipmaps;
		canvas_item->canvas_group->clear_margin = p_clear_margin;
	}
}

Rect2 RendererCanvasCull::_debug_canvas_item_get_rect(RID p_item) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL_V(canvas_item, Rect2());
	return canvas_item->get_rect();
}

void RendererCanvasCull::canvas_item_set_debug_redraw(bool p_enabled) {
	debug_redraw = p_enabled;
	RSG::canvas_render->set_debug_redraw(p_enabled, debug_redraw_time, debug_redraw_color);
}

bool RendererCanvasCull::canvas_item_get_debug_redraw() const {
	return debug_redraw;
}

// Material tracking.

void RendererCanvasCull::_dependency_changed(Dependency::DependencyChangedNotification p_notification, DependencyTracker *p_tracker) {
	if (p_notification == Dependency::DEPENDENCY_CHANGED_MATERIAL && singleton) {
		singleton->_item_queue_update((Item *)p_tracker->userdata);
	}
}

void RendererCanvasCull::_dependency_deleted(const RID &p_dependency, DependencyTracker *p_tracker) {
	Item *item = (Item *)p_tracker->userdata;
	if (singleton == nullptr) {
		return;
	}
	if (p_dependency == item->material) {
		singleton->canvas_item_set_material(item->self, RID());
	}
	singleton->_item_queue_update(item);
}

void RendererCanvasCull::_update_dirty_item(Item *p_item) {
	if (p_item->dependencies_dirty) {
		RID material = p_item->material;
		// Bounded by the tree depth: parenting refuses cycles.
		const Item *current = p_item;
		while (current->use_parent_material && canvas_item_owner.owns(current->parent)) {
			const Item *parent = canvas_item_owner.get_or_null(current->parent);
			if (parent == nullptr) {
				break;
			}
			material = parent->material;
			current = parent;
		}

		p_item->dependency_tracker.update_begin();
		p_item->instance_uniforms.materials_start();
		if (material.is_valid()) {
			p_item->instance_uniforms.materials_append(material);
			RSG::material_storage->material_update_dependency(material, &p_item->dependency_tracker);
		}
		if (p_item->instance_uniforms.materials_finish(p_item->self)) {
			p_item->instance_uniform_offset = p_item->instance_uniforms.location;
		}
		p_item->dependency_tracker.update_end();
	}
	item_update_list.remove(&p_item->update_list_element);
	p_item->dependencies_dirty = false;
}

void RendererCanvasCull::update_dirty_items() {
	while (item_update_list.first()) {
		_update_dirty_item(item_update_list.first()->self());
	}
	RSG::utilities->update_dirty_resources();
}

// Freeing.

void RendererCanvasCull::_interpolation_remove(LocalVector<RID> *p_current, LocalVector<RID> *p_previous, RID p_rid) {
	if (!interpolation_data.interpolation_enabled) {
		return;
	}
	LocalVector<RID> *lists[2] = { p_current, p_previous };
	for (LocalVector<RID> *list : lists) {
		for (uint32_t i = 0; i < list->size();) {
			if ((*list)[i] == p_rid) {
				list->remove_at_unordered(i);
			} else {
				i++;
			}
		}
	}
}

bool RendererCanvasCull::free(RID p_rid) {
	if (canvas_owner.owns(p_rid)) {
		Canvas *canvas = canvas_owner.get_or_null(p_rid);
		ERR_FAIL_NULL_V(canvas, true);

		// Every viewport that shows the canvas drops its entry. A viewport
		// that no longer exists is reported and skipped: stopping there
		// would leave the canvas allocated while reporting it freed.
		while (canvas->viewports.size()) {
			const RID viewport = *canvas->viewports.begin();
			if (RSG::viewport == nullptr || !RSG::viewport->owns_viewport(viewport)) {
				ERR_PRINT("Parameter \"vp\" is null.");
				canvas->viewports.erase(viewport);
				continue;
			}
			RSG::viewport->viewport_remove_canvas(viewport, p_rid);
			canvas->viewports.erase(viewport);
		}

		for (Item *child : canvas->children) {
			child->parent = RID();
		}
		for (RendererCanvasRender::Light *light : canvas->lights) {
			light->canvas = RID();
		}
		// Directional lights too: no light keeps the handle of a freed canvas.
		for (RendererCanvasRender::Light *light : canvas->directional_lights) {
			light->canvas = RID();
		}
		for (RendererCanvasRender::LightOccluderInstance *occluder : canvas->occluders) {
			occluder->canvas = RID();
		}
		canvas_owner.free(p_rid);

	} else if (canvas_item_owner.owns(p_rid)) {
		Item *canvas_item = canvas_item_owner.get_or_null(p_rid);
		ERR_FAIL_NULL_V(canvas_item, true);

		canvas_item->on_transform_update_list = false;
		_interpolation_remove(interpolation_data.item_list_current, interpolation_data.item_list_previous, p_rid);

		_unlink_from_parent(canvas_item);
		for (Item *child : canvas_item->children) {
			child->parent = RID();
		}

		if (canvas_item->visibility_notifier != nullptr) {
			if (canvas_item->visibility_notifier->visible_element.in_list()) {
				visibility_notifier_list.remove(&canvas_item->visibility_notifier->visible_element);
			}
			visibility_notifier_allocator.free(canvas_item->visibility_notifier);
			canvas_item->visibility_notifier = nullptr;
		}

		canvas_item_set_material(canvas_item->self, RID());
		update_dirty_items();
		canvas_item->instance_uniforms.free(canvas_item->self);

		if (canvas_item->canvas_group != nullptr) {
			memdelete(canvas_item->canvas_group);
			canvas_item->canvas_group = nullptr;
		}
		canvas_item_owner.free(p_rid);

	} else if (canvas_light_owner.owns(p_rid)) {
		RendererCanvasRender::Light *canvas_light = canvas_light_owner.get_or_null(p_rid);
		ERR_FAIL_NULL_V(canvas_light, true);

		canvas_light->on_transform_update_list = false;
		_interpolation_remove(interpolation_data.light_list_current, interpolation_data.light_list_previous, p_rid);

		if (canvas_light->canvas.is_valid()) {
			Canvas *canvas = canvas_owner.get_or_null(canvas_light->canvas);
			if (canvas) {
				if (canvas_light->mode == RenderingServer::CANVAS_LIGHT_MODE_DIRECTIONAL) {
					canvas->directional_lights.erase(canvas_light);
				} else {
					canvas->lights.erase(canvas_light);
				}
			}
		}
		RSG::canvas_render->free(canvas_light->render_light);
		canvas_light_owner.free(p_rid);

	} else if (canvas_light_occluder_owner.owns(p_rid)) {
		RendererCanvasRender::LightOccluderInstance *occluder = canvas_light_occluder_owner.get_or_null(p_rid);
		ERR_FAIL_NULL_V(occluder, true);

		occluder->on_transform_update_list = false;
		_interpolation_remove(interpolation_data.occluder_list_current, interpolation_data.occluder_list_previous, p_rid);

		if (occluder->polygon.is_valid()) {
			LightOccluderPolygon *occluder_poly = canvas_light_occluder_polygon_owner.get_or_null(occluder->polygon);
			if (occluder_poly) {
				occluder_poly->owners.erase(occluder);
			}
		}
		if (occluder->canvas.is_valid() && canvas_owner.owns(occluder->canvas)) {
			Canvas *canvas = canvas_owner.get_or_null(occluder->canvas);
			if (canvas) {
				canvas->occluders.erase(occluder);
			}
		}
		canvas_light_occluder_owner.free(p_rid);

	} else if (canvas_light_occluder_polygon_owner.owns(p_rid)) {
		LightOccluderPolygon *occluder_poly = canvas_light_occluder_polygon_owner.get_or_null(p_rid);
		ERR_FAIL_NULL_V(occluder_poly, true);
		RSG::canvas_render->free(occluder_poly->render_polygon);

		while (occluder_poly->owners.size()) {
			RendererCanvasRender::LightOccluderInstance *owner = *occluder_poly->owners.begin();
			owner->polygon = RID();
			occluder_poly->owners.erase(owner);
		}
		canvas_light_occluder_polygon_owner.free(p_rid);

	} else {
		return false;
	}
	return true;
}
