#include "scene/main/viewport.h"

#include "core/object/callable_method_pointer.h"
#include "core/object/class_db_binding.h"
#include "scene/main/canvas_item.h"
#include "scene/main/canvas_layer.h"
#include "scene/main/window.h"
#include "scene/resources/3d/world_3d.h"
#include "scene/resources/texture.h"
#include "scene/resources/world_2d.h"
#include "servers/display/display_server.h"
#include "servers/rendering/rendering_server.h"

void Viewport::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_world_2d", "world_2d"), &Viewport::set_world_2d);
	ClassDB::bind_method(D_METHOD("get_world_2d"), &Viewport::get_world_2d);
	ClassDB::bind_method(D_METHOD("find_world_2d"), &Viewport::find_world_2d);
	ClassDB::bind_method(D_METHOD("set_canvas_transform", "xform"), &Viewport::set_canvas_transform);
	ClassDB::bind_method(D_METHOD("get_canvas_transform"), &Viewport::get_canvas_transform);
	ClassDB::bind_method(D_METHOD("set_global_canvas_transform", "xform"), &Viewport::set_global_canvas_transform);
	ClassDB::bind_method(D_METHOD("get_global_canvas_transform"), &Viewport::get_global_canvas_transform);
	ClassDB::bind_method(D_METHOD("get_stretch_transform"), &Viewport::get_stretch_transform);
	ClassDB::bind_method(D_METHOD("get_final_transform"), &Viewport::get_final_transform);
	ClassDB::bind_method(D_METHOD("get_screen_transform"), &Viewport::get_screen_transform);
	ClassDB::bind_method(D_METHOD("get_visible_rect"), &Viewport::get_visible_rect);
	ClassDB::bind_method(D_METHOD("set_transparent_background", "enable"), &Viewport::set_transparent_background);
	ClassDB::bind_method(D_METHOD("has_transparent_background"), &Viewport::has_transparent_background);
	ClassDB::bind_method(D_METHOD("set_use_hdr_2d", "enable"), &Viewport::set_use_hdr_2d);
	ClassDB::bind_method(D_METHOD("is_using_hdr_2d"), &Viewport::is_using_hdr_2d);
	ClassDB::bind_method(D_METHOD("set_msaa_2d", "msaa"), &Viewport::set_msaa_2d);
	ClassDB::bind_method(D_METHOD("get_msaa_2d"), &Viewport::get_msaa_2d);
	ClassDB::bind_method(D_METHOD("set_msaa_3d", "msaa"), &Viewport::set_msaa_3d);
	ClassDB::bind_method(D_METHOD("get_msaa_3d"), &Viewport::get_msaa_3d);
	ClassDB::bind_method(D_METHOD("set_screen_space_aa", "screen_space_aa"), &Viewport::set_screen_space_aa);
	ClassDB::bind_method(D_METHOD("get_screen_space_aa"), &Viewport::get_screen_space_aa);
	ClassDB::bind_method(D_METHOD("set_use_taa", "enable"), &Viewport::set_use_taa);
	ClassDB::bind_method(D_METHOD("is_using_taa"), &Viewport::is_using_taa);
	ClassDB::bind_method(D_METHOD("set_use_debanding", "enable"), &Viewport::set_use_debanding);
	ClassDB::bind_method(D_METHOD("is_using_debanding"), &Viewport::is_using_debanding);
	ClassDB::bind_method(D_METHOD("set_use_occlusion_culling", "enable"), &Viewport::set_use_occlusion_culling);
	ClassDB::bind_method(D_METHOD("is_using_occlusion_culling"), &Viewport::is_using_occlusion_culling);
	ClassDB::bind_method(D_METHOD("get_oversampling"), &Viewport::get_oversampling);
	ClassDB::bind_method(D_METHOD("set_physics_object_picking", "enable"), &Viewport::set_physics_object_picking);
	ClassDB::bind_method(D_METHOD("get_physics_object_picking"), &Viewport::get_physics_object_picking);
	ClassDB::bind_method(D_METHOD("get_viewport_rid"), &Viewport::get_viewport_rid);
	ClassDB::bind_method(D_METHOD("get_mouse_position"), &Viewport::get_mouse_position);
	ClassDB::bind_method(D_METHOD("update_mouse_cursor_state"), &Viewport::update_mouse_cursor_state);
	ClassDB::bind_method(D_METHOD("set_positional_shadow_atlas_size", "size"), &Viewport::set_positional_shadow_atlas_size);
	ClassDB::bind_method(D_METHOD("get_positional_shadow_atlas_size"), &Viewport::get_positional_shadow_atlas_size);
	ClassDB::bind_method(D_METHOD("set_positional_shadow_atlas_16_bits", "enable"), &Viewport::set_positional_shadow_atlas_16_bits);
	ClassDB::bind_method(D_METHOD("get_positional_shadow_atlas_16_bits"), &Viewport::get_positional_shadow_atlas_16_bits);
	ClassDB::bind_method(D_METHOD("set_snap_2d_transforms_to_pixel", "enabled"), &Viewport::set_snap_2d_transforms_to_pixel);
	ClassDB::bind_method(D_METHOD("is_snap_2d_transforms_to_pixel_enabled"), &Viewport::is_snap_2d_transforms_to_pixel_enabled);
	ClassDB::bind_method(D_METHOD("set_snap_2d_vertices_to_pixel", "enabled"), &Viewport::set_snap_2d_vertices_to_pixel);
	ClassDB::bind_method(D_METHOD("is_snap_2d_vertices_to_pixel_enabled"), &Viewport::is_snap_2d_vertices_to_pixel_enabled);
	ClassDB::bind_method(D_METHOD("set_positional_shadow_atlas_quadrant_subdiv", "quadrant", "subdiv"), &Viewport::set_positional_shadow_atlas_quadrant_subdiv);
	ClassDB::bind_method(D_METHOD("get_positional_shadow_atlas_quadrant_subdiv", "quadrant"), &Viewport::get_positional_shadow_atlas_quadrant_subdiv);
	ClassDB::bind_method(D_METHOD("set_input_as_handled"), &Viewport::set_input_as_handled);
	ClassDB::bind_method(D_METHOD("is_input_handled"), &Viewport::is_input_handled);
	ClassDB::bind_method(D_METHOD("set_handle_input_locally", "enable"), &Viewport::set_handle_input_locally);
	ClassDB::bind_method(D_METHOD("is_handling_input_locally"), &Viewport::is_handling_input_locally);
	ClassDB::bind_method(D_METHOD("set_default_canvas_item_texture_filter", "mode"), &Viewport::set_default_canvas_item_texture_filter);
	ClassDB::bind_method(D_METHOD("get_default_canvas_item_texture_filter"), &Viewport::get_default_canvas_item_texture_filter);
	ClassDB::bind_method(D_METHOD("set_default_canvas_item_texture_repeat", "mode"), &Viewport::set_default_canvas_item_texture_repeat);
	ClassDB::bind_method(D_METHOD("get_default_canvas_item_texture_repeat"), &Viewport::get_default_canvas_item_texture_repeat);
	ClassDB::bind_method(D_METHOD("set_sdf_oversize", "oversize"), &Viewport::set_sdf_oversize);
	ClassDB::bind_method(D_METHOD("get_sdf_oversize"), &Viewport::get_sdf_oversize);
	ClassDB::bind_method(D_METHOD("set_sdf_scale", "scale"), &Viewport::set_sdf_scale);
	ClassDB::bind_method(D_METHOD("get_sdf_scale"), &Viewport::get_sdf_scale);
	ClassDB::bind_method(D_METHOD("set_mesh_lod_threshold", "pixels"), &Viewport::set_mesh_lod_threshold);
	ClassDB::bind_method(D_METHOD("get_mesh_lod_threshold"), &Viewport::get_mesh_lod_threshold);
	ClassDB::bind_method(D_METHOD("set_as_audio_listener_2d", "enable"), &Viewport::set_as_audio_listener_2d);
	ClassDB::bind_method(D_METHOD("is_audio_listener_2d"), &Viewport::is_audio_listener_2d);
	ClassDB::bind_method(D_METHOD("set_world_3d", "world_3d"), &Viewport::set_world_3d);
	ClassDB::bind_method(D_METHOD("get_world_3d"), &Viewport::get_world_3d);
	ClassDB::bind_method(D_METHOD("find_world_3d"), &Viewport::find_world_3d);
	ClassDB::bind_method(D_METHOD("set_as_audio_listener_3d", "enable"), &Viewport::set_as_audio_listener_3d);
	ClassDB::bind_method(D_METHOD("is_audio_listener_3d"), &Viewport::is_audio_listener_3d);
	ClassDB::bind_method(D_METHOD("set_vrs_mode", "mode"), &Viewport::set_vrs_mode);
	ClassDB::bind_method(D_METHOD("get_vrs_mode"), &Viewport::get_vrs_mode);
	ClassDB::bind_method(D_METHOD("set_vrs_texture", "texture"), &Viewport::set_vrs_texture);
	ClassDB::bind_method(D_METHOD("get_vrs_texture"), &Viewport::get_vrs_texture);

	BIND_ENUM_CONSTANT(SHADOW_ATLAS_QUADRANT_SUBDIV_DISABLED);
	BIND_ENUM_CONSTANT(SHADOW_ATLAS_QUADRANT_SUBDIV_1);
	BIND_ENUM_CONSTANT(SHADOW_ATLAS_QUADRANT_SUBDIV_4);
	BIND_ENUM_CONSTANT(SHADOW_ATLAS_QUADRANT_SUBDIV_16);
	BIND_ENUM_CONSTANT(SHADOW_ATLAS_QUADRANT_SUBDIV_64);
	BIND_ENUM_CONSTANT(SHADOW_ATLAS_QUADRANT_SUBDIV_256);
	BIND_ENUM_CONSTANT(SHADOW_ATLAS_QUADRANT_SUBDIV_1024);
	BIND_ENUM_CONSTANT(SHADOW_ATLAS_QUADRANT_SUBDIV_MAX);

	BIND_ENUM_CONSTANT(MSAA_DISABLED);
	BIND_ENUM_CONSTANT(MSAA_2X);
	BIND_ENUM_CONSTANT(MSAA_4X);
	BIND_ENUM_CONSTANT(MSAA_8X);
	BIND_ENUM_CONSTANT(MSAA_MAX);

	BIND_ENUM_CONSTANT(SCREEN_SPACE_AA_DISABLED);
	BIND_ENUM_CONSTANT(SCREEN_SPACE_AA_FXAA);
	BIND_ENUM_CONSTANT(SCREEN_SPACE_AA_SMAA);
	BIND_ENUM_CONSTANT(SCREEN_SPACE_AA_MAX);

	BIND_ENUM_CONSTANT(DEFAULT_CANVAS_ITEM_TEXTURE_FILTER_NEAREST);
	BIND_ENUM_CONSTANT(DEFAULT_CANVAS_ITEM_TEXTURE_FILTER_LINEAR);
	BIND_ENUM_CONSTANT(DEFAULT_CANVAS_ITEM_TEXTURE_FILTER_LINEAR_WITH_MIPMAPS);
	BIND_ENUM_CONSTANT(DEFAULT_CANVAS_ITEM_TEXTURE_FILTER_NEAREST_WITH_MIPMAPS);
	BIND_ENUM_CONSTANT(DEFAULT_CANVAS_ITEM_TEXTURE_FILTER_MAX);

	BIND_ENUM_CONSTANT(DEFAULT_CANVAS_ITEM_TEXTURE_REPEAT_DISABLED);
	BIND_ENUM_CONSTANT(DEFAULT_CANVAS_ITEM_TEXTURE_REPEAT_ENABLED);
	BIND_ENUM_CONSTANT(DEFAULT_CANVAS_ITEM_TEXTURE_REPEAT_MIRROR);
	BIND_ENUM_CONSTANT(DEFAULT_CANVAS_ITEM_TEXTURE_REPEAT_MAX);

	BIND_ENUM_CONSTANT(SDF_OVERSIZE_100_PERCENT);
	BIND_ENUM_CONSTANT(SDF_OVERSIZE_120_PERCENT);
	BIND_ENUM_CONSTANT(SDF_OVERSIZE_150_PERCENT);
	BIND_ENUM_CONSTANT(SDF_OVERSIZE_200_PERCENT);
	BIND_ENUM_CONSTANT(SDF_OVERSIZE_MAX);

	BIND_ENUM_CONSTANT(SDF_SCALE_100_PERCENT);
	BIND_ENUM_CONSTANT(SDF_SCALE_50_PERCENT);
	BIND_ENUM_CONSTANT(SDF_SCALE_25_PERCENT);
	BIND_ENUM_CONSTANT(SDF_SCALE_MAX);

	BIND_ENUM_CONSTANT(VRS_DISABLED);
	BIND_ENUM_CONSTANT(VRS_TEXTURE);
	BIND_ENUM_CONSTANT(VRS_XR);
	BIND_ENUM_CONSTANT(VRS_MAX);
}

void Viewport::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_ENTER_TREE: {
			Node *parent_node = get_parent();
			parent = parent_node ? parent_node->get_viewport() : nullptr;
			const Ref<World2D> world = find_world_2d();
			attached_canvas = world.is_valid() ? world->get_canvas() : RID();
			if (RenderingServer *rs = _server()) {
				if (parent) {
					rs->viewport_set_parent_viewport(viewport_rid, parent->viewport_rid);
				}
				rs->viewport_attach_canvas(viewport_rid, attached_canvas);
				rs->viewport_set_canvas_transform(viewport_rid, attached_canvas, canvas_transform);
				const Ref<World3D> world_3d_found = find_world_3d();
				rs->viewport_set_scenario(viewport_rid, world_3d_found.is_valid() ? world_3d_found->get_scenario() : RID());
			}
		} break;
		case NOTIFICATION_EXIT_TREE: {
			if (RenderingServer *rs = _server()) {
				rs->viewport_set_scenario(viewport_rid, RID());
				rs->viewport_remove_canvas(viewport_rid, attached_canvas);
				rs->viewport_set_active(viewport_rid, false);
				rs->viewport_set_parent_viewport(viewport_rid, RID());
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
	for (Node *child : p_node->iterate_children()) {
		if (Viewport *vp = Object::cast_to<Viewport>(child); vp && vp->world_2d.is_valid()) {
			continue; // Draws in a world of its own.
		}
		if (CanvasItem *item = Object::cast_to<CanvasItem>(child)) {
			item->notification(CanvasItem::NOTIFICATION_WORLD_2D_CHANGED);
		}
		_propagate_world_2d_changed(child);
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

int32_t Viewport::get_window_id() const {
	return DisplayServer::INVALID_WINDOW_ID;
}

Transform2D Viewport::get_screen_transform_internal(bool p_absolute_position) const {
	(void)p_absolute_position;
	return get_final_transform();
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

void Viewport::set_world_3d(const Ref<World3D> &p_world_3d) {
	if (world_3d == p_world_3d) {
		return;
	}
	world_3d = p_world_3d;
}

Ref<World3D> Viewport::get_world_3d() const {
	return world_3d;
}

Ref<World3D> Viewport::find_world_3d() const {
	for (const Viewport *vp = this; vp; vp = vp->parent) {
		if (vp->world_3d.is_valid()) {
			return vp->world_3d;
		}
	}
	return Ref<World3D>();
}

void Viewport::set_canvas_transform(const Transform2D &p_transform) {
	canvas_transform = p_transform;
}

void Viewport::set_global_canvas_transform(const Transform2D &p_transform) {
	global_canvas_transform = p_transform;
}

Transform2D Viewport::get_screen_transform() const {
	return get_screen_transform_internal();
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

Vector2 Viewport::get_mouse_position() const {
	DisplayServer *ds = DisplayServer::get_singleton();
	if (!ds || !ds->has_feature(DisplayServer::FEATURE_MOUSE)) {
		return Vector2();
	}
	const Transform2D xform = get_screen_transform_internal(true);
	if (xform.determinant() == 0) {
		return Vector2();
	}
	const Point2i pos = ds->mouse_get_position();
	return xform.affine_inverse().xform(Vector2(pos.x, pos.y));
}

void Viewport::set_transparent_background(bool p_enable) {
	transparent_bg = p_enable;
}

void Viewport::set_use_hdr_2d(bool p_enable) {
	use_hdr_2d = p_enable;
}

void Viewport::set_msaa_2d(MSAA p_msaa) {
	ERR_FAIL_INDEX(p_msaa, MSAA_MAX);
	msaa_2d = p_msaa;
}

void Viewport::set_msaa_3d(MSAA p_msaa) {
	ERR_FAIL_INDEX(p_msaa, MSAA_MAX);
	msaa_3d = p_msaa;
}

void Viewport::set_screen_space_aa(ScreenSpaceAA p_screen_space_aa) {
	ERR_FAIL_INDEX(p_screen_space_aa, SCREEN_SPACE_AA_MAX);
	screen_space_aa = p_screen_space_aa;
}

void Viewport::set_use_taa(bool p_use_taa) {
	use_taa = p_use_taa;
}

void Viewport::set_use_debanding(bool p_use_debanding) {
	use_debanding = p_use_debanding;
}

void Viewport::set_use_occlusion_culling(bool p_use_occlusion_culling) {
	use_occlusion_culling = p_use_occlusion_culling;
}

void Viewport::set_mesh_lod_threshold(float p_pixels) {
	mesh_lod_threshold = p_pixels;
}

void Viewport::set_snap_2d_transforms_to_pixel(bool p_enable) {
	snap_2d_transforms_to_pixel = p_enable;
}

void Viewport::set_snap_2d_vertices_to_pixel(bool p_enable) {
	snap_2d_vertices_to_pixel = p_enable;
}

void Viewport::set_vrs_mode(VRSMode p_vrs_mode) {
	ERR_FAIL_INDEX(p_vrs_mode, VRS_MAX);
	vrs_mode = p_vrs_mode;
}

void Viewport::set_vrs_texture(const Ref<Texture2D> &p_texture) {
	vrs_texture = p_texture;
}

Ref<Texture2D> Viewport::get_vrs_texture() const {
	return vrs_texture;
}

void Viewport::set_positional_shadow_atlas_size(int p_size) {
	positional_shadow_atlas_size = p_size;
}

void Viewport::set_positional_shadow_atlas_16_bits(bool p_16_bits) {
	positional_shadow_atlas_16_bits = p_16_bits;
}

void Viewport::set_positional_shadow_atlas_quadrant_subdiv(int p_quadrant, PositionalShadowAtlasQuadrantSubdiv p_subdiv) {
	ERR_FAIL_INDEX(p_quadrant, 4);
	ERR_FAIL_INDEX(p_subdiv, SHADOW_ATLAS_QUADRANT_SUBDIV_MAX);
	positional_shadow_atlas_quadrant_subdiv[p_quadrant] = p_subdiv;
}

Viewport::PositionalShadowAtlasQuadrantSubdiv Viewport::get_positional_shadow_atlas_quadrant_subdiv(int p_quadrant) const {
	ERR_FAIL_INDEX_V(p_quadrant, 4, SHADOW_ATLAS_QUADRANT_SUBDIV_DISABLED);
	return positional_shadow_atlas_quadrant_subdiv[p_quadrant];
}

void Viewport::set_sdf_oversize(SDFOversize p_sdf_oversize) {
	ERR_FAIL_INDEX(p_sdf_oversize, SDF_OVERSIZE_MAX);
	sdf_oversize = p_sdf_oversize;
}

void Viewport::set_sdf_scale(SDFScale p_sdf_scale) {
	ERR_FAIL_INDEX(p_sdf_scale, SDF_SCALE_MAX);
	sdf_scale = p_sdf_scale;
}

void Viewport::set_physics_object_picking(bool p_enable) {
	physics_object_picking = p_enable;
}

void Viewport::set_as_audio_listener_2d(bool p_enable) {
	audio_listener_2d_enabled = p_enable;
}

void Viewport::set_as_audio_listener_3d(bool p_enable) {
	audio_listener_3d_enabled = p_enable;
}

void Viewport::set_default_canvas_item_texture_filter(DefaultCanvasItemTextureFilter p_filter) {
	ERR_FAIL_INDEX(p_filter, DEFAULT_CANVAS_ITEM_TEXTURE_FILTER_MAX);
	default_canvas_item_texture_filter = p_filter;
}

void Viewport::set_default_canvas_item_texture_repeat(DefaultCanvasItemTextureRepeat p_repeat) {
	ERR_FAIL_INDEX(p_repeat, DEFAULT_CANVAS_ITEM_TEXTURE_REPEAT_MAX);
	default_canvas_item_texture_repeat = p_repeat;
}

void Viewport::set_input_as_handled() {
	if (handle_input_locally) {
		input_handled_flag = true;
		return;
	}
	Viewport *vp = this;
	while (vp->parent && !vp->handle_input_locally) {
		vp = vp->parent;
	}
	vp->input_handled_flag = true;
}

bool Viewport::is_input_handled() const {
	const Viewport *vp = this;
	while (vp->parent && !vp->handle_input_locally) {
		vp = vp->parent;
	}
	return vp->input_handled_flag;
}

void Viewport::canvas_parent_mark_dirty(Node *p_node) {
	ERR_FAIL_NULL(p_node);
	const bool was_empty = canvas_parents_with_dirty_order.is_empty();
	canvas_parents_with_dirty_order.insert(p_node->get_instance_id());
	if (was_empty) {
		callable_mp(this, &Viewport::_process_dirty_canvas_parent_orders).call_deferred();
	}
}

void Viewport::_process_dirty_canvas_parent_orders() {
	for (const ObjectID &id : canvas_parents_with_dirty_order) {
		Node *parent = Object::cast_to<Node>(ObjectDB::get_instance(id));
		if (!parent) {
			continue; // Freed since it was marked.
		}
		for (Node *child : parent->iterate_children()) {
			if (CanvasItem *item = Object::cast_to<CanvasItem>(child)) {
				item->update_draw_order();
			} else if (CanvasLayer *layer = Object::cast_to<CanvasLayer>(child)) {
				layer->update_draw_order();
			}
		}
	}
	canvas_parents_with_dirty_order.clear();
}

Viewport::Viewport() {
	if (RenderingServer *rs = RenderingServer::get_singleton()) {
		viewport_rid = rs->viewport_create();
	}
	world_2d.instantiate();
	world_2d->insert_viewport(this);
}

Viewport::~Viewport() {
	if (world_2d.is_valid()) {
		world_2d->erase_viewport(this);
	}
	if (viewport_rid.is_valid()) {
		RenderingServer *rs = RenderingServer::get_singleton();
		ERR_FAIL_NULL(RenderingServer::get_singleton());
		rs->free_rid(viewport_rid);
	}
}
