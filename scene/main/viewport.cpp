#include "scene/main/viewport.h"

#include "core/config/project_settings.h"
#include "core/input/input.h"
#include "core/input/input_event.h"
#include "core/object/callable_method_pointer.h"
#include "scene/main/canvas_item.h"
#include "scene/main/canvas_layer.h"
#include "scene/main/scene_tree.h"
#include "scene/main/viewport_texture.h"
#include "scene/main/window.h"
#include "scene/resources/3d/world_3d.h"
#include "scene/resources/texture.h"
#include "scene/resources/world_2d.h"
#include "servers/audio/audio_server.h"
#include "servers/display/display_server.h"
#include "servers/rendering/rendering_server.h"
#include "servers/text/text_server_manager.h"
#include "servers/xr/xr_interface.h"
#include "servers/xr/xr_server.h"

Viewport::GUI::GUI() = default;
Viewport::GUI::~GUI() = default;

void Viewport::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_ENTER_TREE: {
			_update_viewport_texture_paths();
			RenderingServer *rs = _server();
			Node *parent_node = get_parent();
			parent = parent_node ? parent_node->get_viewport() : nullptr;
			if (parent && rs) {
				rs->viewport_set_parent_viewport(viewport_rid, parent->viewport_rid);
			}
			attached_canvas = find_world_2d()->get_canvas();
			if (rs) {
				rs->viewport_attach_canvas(viewport_rid, attached_canvas);
				rs->viewport_set_canvas_transform(viewport_rid, attached_canvas, canvas_transform);
				rs->viewport_set_canvas_cull_mask(viewport_rid, canvas_cull_mask);
			}
			if (AudioServer *audio = AudioServer::get_singleton()) {
				audio->call_listener_changed_callbacks();
			}
			if (rs) {
				const Ref<World3D> world = find_world_3d();
				rs->viewport_set_scenario(viewport_rid, world.is_valid() ? world->get_scenario() : RID());
			}
			if (AudioServer *audio = AudioServer::get_singleton()) {
				audio->call_listener_changed_callbacks();
			}
			add_to_group("_viewports");
		} break;
		case NOTIFICATION_READY: {
			_world_3d_ready();
		} break;
		case NOTIFICATION_PATH_RENAMED: {
			_update_viewport_texture_paths();
		} break;
		case NOTIFICATION_EXIT_TREE: {
			_gui_cancel_tooltip();
			RenderingServer *rs = _server();
			if (rs) {
				rs->viewport_set_scenario(viewport_rid, RID());
				rs->viewport_remove_canvas(viewport_rid, attached_canvas);
			}
			remove_from_group("_viewports");
			set_physics_process_internal(false);
			if (rs) {
				rs->viewport_set_active(viewport_rid, false);
				rs->viewport_set_parent_viewport(viewport_rid, RID());
			}
			// Outside the tree there is no parent viewport; the pointer would
			// outlive the parent, which may be freed while this one is kept.
			parent = nullptr;
		} break;
		case NOTIFICATION_WM_WINDOW_FOCUS_OUT: {
			// A drag of an embedded window ends with the focus: its button
			// release may go to another native window and never arrive here.
			if (gui.window_drag_mode != DRAG_NONE) {
				Window *dragged = gui.currently_dragged_subwindow;
				gui.window_drag_mode = DRAG_NONE;
				gui.currently_dragged_subwindow = nullptr;
				if (dragged) {
					_sub_window_update(dragged);
				}
			}
			_gui_cancel_tooltip();
			_drop_physics_mouseover(false);
			_drop_mouse_focus();
		} break;
		case NOTIFICATION_VP_MOUSE_ENTER: {
			gui.mouse_in_area = true;
		} break;
		case NOTIFICATION_VP_MOUSE_EXIT: {
			gui.mouse_in_area = false;
			_drop_physics_mouseover(false);
		} break;
		case NOTIFICATION_PREDELETE: {
			if (Viewport *owner = Object::cast_to<Viewport>(ObjectDB::get_instance(tooltip_owner))) {
				owner->gui.tooltip_window = nullptr;
				owner->gui.tooltip_text_label = nullptr;
			}
		} break;
		default:
			break;
	}
}

RenderingServer *Viewport::_server() const {
	return viewport_rid.is_valid() ? RenderingServer::get_singleton() : nullptr;
}

void Viewport::_propagate_world_2d_changed(Node *p_node) {
	// Iterative: the depth of the tree comes from the scene.
	LocalVector<Node *> stack;
	for (int i = p_node->get_child_count(true) - 1; i >= 0; i--) {
		stack.push_back(p_node->get_child(i, true));
	}
	while (!stack.is_empty()) {
		Node *node = stack[stack.size() - 1];
		stack.resize(stack.size() - 1);
		if (Viewport *vp = Object::cast_to<Viewport>(node); vp && vp->world_2d.is_valid()) {
			continue; // Draws in a world of its own.
		}
		if (CanvasItem *item = Object::cast_to<CanvasItem>(node)) {
			item->notification(CanvasItem::NOTIFICATION_WORLD_2D_CHANGED);
		}
		for (int i = node->get_child_count(true) - 1; i >= 0; i--) {
			stack.push_back(node->get_child(i, true));
		}
	}
}

void Viewport::_update_viewport_texture_paths() {
	for (ViewportTexture *texture : bound_textures) {
		if (Node *scene = texture->get_local_scene()) {
			texture->viewport_path = scene->get_path_to(this);
		}
	}
}

Transform2D Viewport::get_final_transform() const {
	return stretch_transform * global_canvas_transform;
}

void Viewport::update_mouse_cursor_state() {
	if (Window *w = get_base_window(); w && w != this) {
		w->update_mouse_cursor_state();
	}
}

Transform2D Viewport::get_screen_transform_internal(bool p_absolute_position) const {
	(void)p_absolute_position;
	return get_final_transform();
}

Ref<ViewportTexture> Viewport::get_texture() const {
	return own_texture;
}

Viewport *Viewport::get_parent_viewport() const {
	ERR_FAIL_COND_V(!is_inside_tree(), nullptr);
	return parent;
}

Window *Viewport::get_base_window() const {
	for (const Node *n = this; n; n = n->get_parent()) {
		if (Window *w = Object::cast_to<Window>(const_cast<Node *>(n))) {
			return w;
		}
	}
	return nullptr;
}

void Viewport::set_world_2d(const Ref<World2D> &p_world_2d) {
	if (world_2d == p_world_2d) {
		return;
	}
	RenderingServer *rs = _server();
	if (is_inside_tree() && rs) {
		rs->viewport_remove_canvas(viewport_rid, attached_canvas);
	}
	const bool had_world = world_2d.is_valid();
	if (had_world) {
		world_2d->erase_viewport(this);
	}
	if (p_world_2d.is_valid()) {
		world_2d = p_world_2d;
		if (had_world && is_inside_tree()) {
			_propagate_world_2d_changed(this);
		}
	} else {
		WARN_PRINT("Invalid world_2d");
		world_2d.instantiate();
	}
	world_2d->insert_viewport(this);
	if (AudioServer *audio = AudioServer::get_singleton()) {
		audio->call_listener_changed_callbacks();
	}
	if (is_inside_tree()) {
		attached_canvas = find_world_2d()->get_canvas();
		if (rs) {
			rs->viewport_attach_canvas(viewport_rid, attached_canvas);
		}
	}
}

Ref<World2D> Viewport::get_world_2d() const {
	return world_2d;
}

Ref<World2D> Viewport::find_world_2d() const {
	for (const Viewport *vp = this; vp; vp = vp->parent) {
		if (vp->world_2d.is_valid()) {
			return vp->world_2d;
		}
	}
	return Ref<World2D>();
}

Ref<World3D> Viewport::find_world_3d() const {
	for (const Viewport *vp = this; vp; vp = vp->parent) {
		if (vp->own_world_3d.is_valid()) {
			return vp->own_world_3d;
		}
		if (vp->world_3d.is_valid()) {
			return vp->world_3d;
		}
	}
	return Ref<World3D>();
}

void Viewport::set_canvas_transform(const Transform2D &p_transform) {
	canvas_transform = p_transform;
	if (RenderingServer *rs = _server()) {
		rs->viewport_set_canvas_transform(viewport_rid, find_world_2d()->get_canvas(), canvas_transform);
	}
}

void Viewport::set_global_canvas_transform(const Transform2D &p_transform) {
	global_canvas_transform = p_transform;
	if (RenderingServer *rs = _server()) {
		rs->viewport_set_global_canvas_transform(viewport_rid, stretch_transform * global_canvas_transform);
	}
}

Transform2D Viewport::get_screen_transform() const {
	return get_screen_transform_internal(false);
}

Rect2 Viewport::get_visible_rect() const {
	Size2 r;
	if (size_2d_override != Size2()) {
		r = size_2d_override;
	} else if (size != Vector2i()) {
		r = Size2(size.x, size.y);
	} else if (DisplayServer *ds = DisplayServer::get_singleton()) {
		const Size2i main_size = ds->window_get_size(DisplayServer::MAIN_WINDOW_ID);
		r = Size2(main_size.x, main_size.y);
	}
	return Rect2(Point2(), r);
}

void Viewport::set_use_oversampling(bool p_oversampling) {
	if (use_oversampling == p_oversampling) {
		return;
	}
	use_oversampling = p_oversampling;
	_set_size(_get_size(), size_2d_override, storage_allocated);
}

void Viewport::set_oversampling_override(float p_oversampling) {
	if (oversampling_override == p_oversampling) {
		return;
	}
	oversampling_override = p_oversampling;
	_set_size(_get_size(), size_2d_override, storage_allocated);
}

bool Viewport::_set_size(const Vector2i &p_size, const Vector2 &p_size_2d_override, bool p_allocated) {
	Transform2D new_stretch;
	float new_oversampling = 1.0f;
	if (is_size_2d_override_stretch_enabled() && p_size_2d_override.x > 0 && p_size_2d_override.y > 0) {
		const Vector2 scale = Vector2(p_size.x, p_size.y) / p_size_2d_override;
		new_stretch.scale(scale);
		if (use_oversampling) {
			new_oversampling = oversampling_override > 0 ? oversampling_override : MAX(scale.x, scale.y);
		}
	} else if (use_oversampling && oversampling_override > 0) {
		new_oversampling = oversampling_override;
	}

	const Vector2i new_size = Vector2i(MAX(2, p_size.x), MAX(2, p_size.y));
	if (new_size == size && p_allocated == storage_allocated && new_stretch == stretch_transform && p_size_2d_override == size_2d_override && new_oversampling == oversampling) {
		return false;
	}

	if (new_oversampling != oversampling) {
		if (TextServerManager *tsm = TextServerManager::get_singleton()) {
			if (Ref<TextServer> ts = tsm->get_primary_interface(); ts.is_valid()) {
				ts->reference_oversampling_level(new_oversampling);
				ts->unreference_oversampling_level(oversampling);
			}
		}
	}

	size = new_size;
	storage_allocated = p_allocated;
	size_2d_override = p_size_2d_override;
	stretch_transform = new_stretch;
	oversampling = new_oversampling;

	if (RenderingServer *rs = _server()) {
		if (!use_xr) {
			if (storage_allocated) {
				rs->viewport_set_size(viewport_rid, size.x, size.y);
			} else {
				rs->viewport_set_size(viewport_rid, 0, 0);
			}
		}
		rs->viewport_set_global_canvas_transform(viewport_rid, stretch_transform * global_canvas_transform);
	}

	update_canvas_items();

	// A "changed" listener may free textures of this set: walk a copy and
	// re-check membership.
	LocalVector<ViewportTexture *> textures;
	for (ViewportTexture *texture : bound_textures) {
		textures.push_back(texture);
	}
	for (ViewportTexture *texture : textures) {
		if (bound_textures.has(texture)) {
			texture->emit_changed();
		}
	}

	emit_signal(StringName("size_changed"));

	// Re-fit the embedded windows into the new visible rectangle. Moving a
	// window runs its callbacks, which may change the list: walk the ids.
	const Vector2 visible = get_visible_rect().size;
	const Rect2i parent_rect(Vector2i(), Vector2i(int(visible.x), int(visible.y)));
	for (const ObjectID &id : _sub_window_ids()) {
		Window *window = Object::cast_to<Window>(ObjectDB::get_instance(id));
		if (!window) {
			continue;
		}
		const Rect2i current(window->get_position(), window->get_size());
		const Rect2i fitted = window->fit_rect_in_parent(current, parent_rect);
		if (fitted != current) {
			window->set_position(fitted.position);
			window->set_size(fitted.size);
		}
	}
	return true;
}

Vector2i Viewport::_get_size() const {
	if (use_xr) {
		if (XRServer *xr = XRServer::get_singleton()) {
			if (Ref<XRInterface> xr_interface = xr->get_primary_interface(); xr_interface.is_valid()) {
				const Size2 target = xr_interface->get_render_target_size();
				return Vector2i(int(target.x), int(target.y));
			}
		}
		return Vector2i();
	}
	return size;
}

void Viewport::update_canvas_items() {
	if (!is_inside_tree()) {
		return;
	}
	if (is_embedding_subwindows()) {
		for (const ObjectID &id : _sub_window_ids()) {
			if (Window *window = Object::cast_to<Window>(ObjectDB::get_instance(id))) {
				window->_update_viewport_size();
				callable_mp(this, &Viewport::_sub_window_update_by_id).call_deferred(id);
			}
		}
	}
	_update_canvas_items(this);
}

LocalVector<ObjectID> Viewport::_sub_window_ids() const {
	LocalVector<ObjectID> ids;
	for (const SubWindowEntry &entry : gui.sub_windows) {
		if (entry.window) {
			ids.push_back(entry.window->get_instance_id());
		}
	}
	return ids;
}

void Viewport::_sub_window_update_by_id(ObjectID p_window_id) {
	if (Window *window = Object::cast_to<Window>(ObjectDB::get_instance(p_window_id))) {
		_sub_window_update(window);
	}
}

void Viewport::_update_canvas_items(Node *p_node) {
	// Iterative: the depth of the tree comes from the scene.
	LocalVector<Node *> stack;
	stack.push_back(p_node);
	while (!stack.is_empty()) {
		Node *node = stack[stack.size() - 1];
		stack.resize(stack.size() - 1);
		if (node != this) {
			if (Window *w = Object::cast_to<Window>(node); w && (!w->is_inside_tree() || !w->is_embedded())) {
				continue; // A native window redraws its own content.
			}
			if (CanvasItem *item = Object::cast_to<CanvasItem>(node)) {
				item->queue_redraw();
			}
		}
		for (int i = node->get_child_count(true) - 1; i >= 0; i--) {
			stack.push_back(node->get_child(i, true));
		}
	}
}

void Viewport::set_transparent_background(bool p_enable) {
	transparent_bg = p_enable;
	if (RenderingServer *rs = _server()) {
		rs->viewport_set_transparent_background(viewport_rid, p_enable);
	}
}

void Viewport::set_use_hdr_2d(bool p_enable) {
	use_hdr_2d = p_enable;
	if (RenderingServer *rs = _server()) {
		rs->viewport_set_use_hdr_2d(viewport_rid, p_enable);
	}
}

void Viewport::set_positional_shadow_atlas_size(int p_size) {
	positional_shadow_atlas_size = p_size;
	if (RenderingServer *rs = _server()) {
		rs->viewport_set_positional_shadow_atlas_size(viewport_rid, p_size, positional_shadow_atlas_16_bits);
	}
}

void Viewport::set_positional_shadow_atlas_16_bits(bool p_16_bits) {
	if (positional_shadow_atlas_16_bits == p_16_bits) {
		return;
	}
	positional_shadow_atlas_16_bits = p_16_bits;
	if (RenderingServer *rs = _server()) {
		rs->viewport_set_positional_shadow_atlas_size(viewport_rid, positional_shadow_atlas_size, positional_shadow_atlas_16_bits);
	}
}

void Viewport::set_positional_shadow_atlas_quadrant_subdiv(int p_quadrant, PositionalShadowAtlasQuadrantSubdiv p_subdiv) {
	ERR_FAIL_INDEX(p_quadrant, 4);
	ERR_FAIL_INDEX(p_subdiv, SHADOW_ATLAS_QUADRANT_SUBDIV_MAX);
	if (positional_shadow_atlas_quadrant_subdiv[p_quadrant] == p_subdiv) {
		return;
	}
	positional_shadow_atlas_quadrant_subdiv[p_quadrant] = p_subdiv;
	static const int subdiv_counts[SHADOW_ATLAS_QUADRANT_SUBDIV_MAX] = { 0, 1, 4, 16, 64, 256, 1024 };
	if (RenderingServer *rs = _server()) {
		rs->viewport_set_positional_shadow_atlas_quadrant_subdivision(viewport_rid, p_quadrant, subdiv_counts[p_subdiv]);
	}
}

Viewport::PositionalShadowAtlasQuadrantSubdiv Viewport::get_positional_shadow_atlas_quadrant_subdiv(int p_quadrant) const {
	ERR_FAIL_INDEX_V(p_quadrant, 4, SHADOW_ATLAS_QUADRANT_SUBDIV_DISABLED);
	return positional_shadow_atlas_quadrant_subdiv[p_quadrant];
}

void Viewport::set_default_canvas_item_texture_filter(DefaultCanvasItemTextureFilter p_filter) {
	ERR_FAIL_INDEX(p_filter, DEFAULT_CANVAS_ITEM_TEXTURE_FILTER_MAX);
	if (default_canvas_item_texture_filter == p_filter) {
		return;
	}
	default_canvas_item_texture_filter = p_filter;
	static const RenderingServer::CanvasItemTextureFilter server_filters[DEFAULT_CANVAS_ITEM_TEXTURE_FILTER_MAX] = {
		RenderingServer::CANVAS_ITEM_TEXTURE_FILTER_NEAREST,
		RenderingServer::CANVAS_ITEM_TEXTURE_FILTER_LINEAR,
		RenderingServer::CANVAS_ITEM_TEXTURE_FILTER_LINEAR_WITH_MIPMAPS,
		RenderingServer::CANVAS_ITEM_TEXTURE_FILTER_NEAREST_WITH_MIPMAPS,
	};
	if (RenderingServer *rs = _server()) {
		rs->viewport_set_default_canvas_item_texture_filter(viewport_rid, server_filters[p_filter]);
	}
}

void Viewport::set_default_canvas_item_texture_repeat(DefaultCanvasItemTextureRepeat p_repeat) {
	ERR_FAIL_INDEX(p_repeat, DEFAULT_CANVAS_ITEM_TEXTURE_REPEAT_MAX);
	if (default_canvas_item_texture_repeat == p_repeat) {
		return;
	}
	default_canvas_item_texture_repeat = p_repeat;
	static const RenderingServer::CanvasItemTextureRepeat server_repeats[DEFAULT_CANVAS_ITEM_TEXTURE_REPEAT_MAX] = {
		RenderingServer::CANVAS_ITEM_TEXTURE_REPEAT_DISABLED,
		RenderingServer::CANVAS_ITEM_TEXTURE_REPEAT_ENABLED,
		RenderingServer::CANVAS_ITEM_TEXTURE_REPEAT_MIRROR,
	};
	if (RenderingServer *rs = _server()) {
		rs->viewport_set_default_canvas_item_texture_repeat(viewport_rid, server_repeats[p_repeat]);
	}
}

Vector2 Viewport::get_mouse_position() const {
	const SceneTree *tree = get_tree();
	const Viewport *section_root = get_section_root_viewport();
	if (!tree || !section_root || section_root != static_cast<const Viewport *>(tree->get_root())) {
		return gui.pointer_position;
	}
	DisplayServer *ds = DisplayServer::get_singleton();
	if (ds && ds->has_feature(DisplayServer::FEATURE_MOUSE)) {
		const Transform2D xform = get_screen_transform_internal(true);
		if (xform.determinant() == 0) {
			return Vector2();
		}
		const Point2i pos = ds->mouse_get_position();
		return xform.affine_inverse().xform(Vector2(pos.x, pos.y));
	}
	const Input *input = Input::get_singleton();
	const Vector2 pos = input ? input->get_mouse_position() : Vector2();
	return get_screen_transform_internal(false).affine_inverse().xform(pos);
}

void Viewport::warp_mouse(const Vector2 &p_position) {
	const Vector2 screen_pos = get_screen_transform_internal(false).xform(p_position);
	if (Input *input = Input::get_singleton()) {
		input->warp_mouse(screen_pos);
	}
}

Vector2 Viewport::wrap_mouse_in_rect(const Vector2 &p_relative, const Rect2 &p_rect) {
	const Vector2 mouse = get_mouse_position();
	const Vector2 d = mouse - p_rect.position;
	const Vector2 w = Vector2(Math::fposmod(d.x, p_rect.size.x), Math::fposmod(d.y, p_rect.size.y));
	if (w != d) {
		warp_mouse(p_rect.position + w);
	}
	const Vector2 s = Vector2(p_relative.x >= 0 ? p_rect.size.x / 2 : -p_rect.size.x / 2, p_relative.y >= 0 ? p_rect.size.y / 2 : -p_rect.size.y / 2);
	return Vector2(Math::fmod(p_relative.x + s.x, p_rect.size.x) - s.x, Math::fmod(p_relative.y + s.y, p_rect.size.y) - s.y);
}

void Viewport::_canvas_layer_add(CanvasLayer *p_canvas_layer) {
	canvas_layers.insert(p_canvas_layer);
}

void Viewport::_canvas_layer_remove(CanvasLayer *p_canvas_layer) {
	canvas_layers.erase(p_canvas_layer);
}

void Viewport::canvas_parent_mark_dirty(Node *p_node) {
	ERR_FAIL_NULL(p_node);
	const bool was_empty = gui.canvas_parents_with_dirty_order.is_empty();
	gui.canvas_parents_with_dirty_order.insert(p_node->get_instance_id());
	if (was_empty) {
		callable_mp(this, &Viewport::_process_dirty_canvas_parent_orders).call_deferred();
	}
}

void Viewport::_process_dirty_canvas_parent_orders() {
	// Taken out first: a draw-order update may mark a parent again, which
	// then queues a pass of its own instead of changing the set being walked.
	const HashSet<ObjectID> dirty = gui.canvas_parents_with_dirty_order;
	gui.canvas_parents_with_dirty_order.clear();
	for (const ObjectID &id : dirty) {
		Node *parent_node = Object::cast_to<Node>(ObjectDB::get_instance(id));
		if (!parent_node) {
			continue; // Freed since it was marked.
		}
		for (Node *child : parent_node->iterate_children()) {
			if (CanvasItem *item = Object::cast_to<CanvasItem>(child)) {
				item->update_draw_order();
			} else if (CanvasLayer *layer = Object::cast_to<CanvasLayer>(child)) {
				layer->update_draw_order();
			}
		}
	}
}

Viewport::Viewport() {
	world_2d.instantiate();
	world_2d->insert_viewport(this);

	RenderingServer *rs = RenderingServer::get_singleton();
	if (rs) {
		viewport_rid = rs->viewport_create();
		render_target_texture = rs->viewport_get_texture(viewport_rid);
	}

	own_texture.instantiate();
	own_texture->vp = this;
	bound_textures.insert(own_texture.ptr());
	if (rs) {
		own_texture->proxy = rs->texture_proxy_create(render_target_texture);
	}

	canvas_layers.insert(nullptr);

	if (rs) {
		rs->viewport_set_positional_shadow_atlas_size(viewport_rid, positional_shadow_atlas_size, positional_shadow_atlas_16_bits);
	}
	set_positional_shadow_atlas_quadrant_subdiv(0, SHADOW_ATLAS_QUADRANT_SUBDIV_4);
	set_positional_shadow_atlas_quadrant_subdiv(1, SHADOW_ATLAS_QUADRANT_SUBDIV_4);
	set_positional_shadow_atlas_quadrant_subdiv(2, SHADOW_ATLAS_QUADRANT_SUBDIV_16);
	set_positional_shadow_atlas_quadrant_subdiv(3, SHADOW_ATLAS_QUADRANT_SUBDIV_64);
	if (rs) {
		rs->viewport_set_mesh_lod_threshold(viewport_rid, mesh_lod_threshold);
	}

	const String id = String::num_uint64(uint64_t(get_instance_id()));
	input_group = StringName("_vp_input" + id);
	shortcut_input_group = StringName("_vp_shortcut_input" + id);
	unhandled_input_group = StringName("_vp_unhandled_input" + id);
	unhandled_key_input_group = StringName("_vp_unhandled_key_input" + id);

	ProjectSettings *settings = ProjectSettings::get_singleton();
	if (settings) {
		if (settings->has_setting("gui/timers/tooltip_delay_sec")) {
			gui.tooltip_delay_seconds = double(GLOBAL_GET("gui/timers/tooltip_delay_sec"));
		}
		// Each value is sent when it differs from the default; the scale
		// always.
		if (settings->has_setting("rendering/scaling_3d/mode")) {
			const Scaling3DMode mode = Scaling3DMode(int(GLOBAL_GET("rendering/scaling_3d/mode")));
			if (mode != scaling_3d_mode) {
				scaling_3d_mode = mode;
				if (rs) {
					rs->viewport_set_scaling_3d_mode(viewport_rid, RenderingServer::ViewportScaling3DMode(mode));
				}
			}
		}
		if (settings->has_setting("rendering/scaling_3d/scale")) {
			scaling_3d_scale = CLAMP(float(GLOBAL_GET("rendering/scaling_3d/scale")), 0.1f, 2.0f);
		}
		if (rs) {
			rs->viewport_set_scaling_3d_scale(viewport_rid, scaling_3d_scale);
		}
		if (settings->has_setting("rendering/scaling_3d/fsr_sharpness")) {
			const float sharpness = float(GLOBAL_GET("rendering/scaling_3d/fsr_sharpness"));
			if (sharpness != fsr_sharpness) {
				fsr_sharpness = sharpness < 0.0f ? 0.0f : sharpness;
				if (rs) {
					rs->viewport_set_fsr_sharpness(viewport_rid, fsr_sharpness);
				}
			}
		}
		if (settings->has_setting("rendering/textures/default_filters/texture_mipmap_bias")) {
			const float bias = float(GLOBAL_GET("rendering/textures/default_filters/texture_mipmap_bias"));
			if (bias != texture_mipmap_bias) {
				texture_mipmap_bias = bias;
				if (rs) {
					rs->viewport_set_texture_mipmap_bias(viewport_rid, bias);
				}
			}
		}
		if (settings->has_setting("rendering/textures/default_filters/anisotropic_filtering_level")) {
			const AnisotropicFiltering level = AnisotropicFiltering(int(GLOBAL_GET("rendering/textures/default_filters/anisotropic_filtering_level")));
			if (level != anisotropic_filtering_level) {
				anisotropic_filtering_level = level;
				if (rs) {
					rs->viewport_set_anisotropic_filtering_level(viewport_rid, RenderingServer::ViewportAnisotropicFiltering(level));
				}
			}
		}
	} else if (rs) {
		rs->viewport_set_scaling_3d_scale(viewport_rid, scaling_3d_scale);
	}

	if (rs) {
		rs->viewport_set_sdf_oversize_and_scale(viewport_rid, RenderingServer::ViewportSDFOversize(sdf_oversize), RenderingServer::ViewportSDFScale(sdf_scale));
	}

	set_physics_interpolation_mode(PHYSICS_INTERPOLATION_MODE_ON);

	if (settings) {
		settings->connect(StringName("settings_changed"), callable_mp(this, &Viewport::_on_settings_changed));
	}
}

Viewport::~Viewport() {
	for (ViewportTexture *texture : bound_textures) {
		texture->vp = nullptr;
	}
	bound_textures.clear();
	if (world_2d.is_valid()) {
		world_2d->erase_viewport(this);
	}
	if (viewport_rid.is_valid()) {
		RenderingServer *rs = RenderingServer::get_singleton();
		ERR_FAIL_NULL(RenderingServer::get_singleton());
		rs->free_rid(viewport_rid);
	}
}
