#pragma once

// The renderer-agnostic 2D scene: canvases, canvas items with their command
// records, canvas lights, light occluders and occluder polygons, each in an
// RID owner of its own. Each frame the tree of every shown canvas is culled
// into the z-ordered, y-sorted item list that the canvas renderer draws.
// Everything but the reserving half of a creation runs on the rendering
// server's thread; the owners lock only to reserve, release and test handles.

#include "core/templates/hash_set.h"
#include "core/templates/local_vector.h"
#include "core/templates/paged_allocator.h"
#include "core/templates/rid_owner.h"
#include "core/templates/self_list.h"
#include "core/variant/callable.h"
#include "servers/rendering/instance_uniforms.h"
#include "servers/rendering/renderer_canvas_render.h"
#include "servers/rendering/storage/utilities.h"

class RendererCanvasCull {
public:
	struct VisibilityNotifierData {
		Rect2 area;
		Callable enter_callable;
		Callable exit_callable;
		bool just_visible = false;
		uint64_t visible_in_frame = 0;
		SelfList<VisibilityNotifierData> visible_element;
		VisibilityNotifierData() :
				visible_element(this) {}
	};

	struct Item : public RendererCanvasRender::Item {
		RID parent; // A canvas or an item.
		RID self;
		int32_t z_index = 0;
		bool z_as_relative_to_parent = true;
		bool sort_children_by_y = false;
		Color modulate = Color(1, 1, 1, 1);
		Color self_modulate = Color(1, 1, 1, 1);
		bool use_parent_material = false;
		int32_t draw_index = 0;
		bool children_order_dirty = true;
		int32_t y_sort_descendant_count = -1;
		Color y_sort_modulate = Color(0, 0, 0, 1);
		Transform2D y_sort_transform;
		int32_t y_sort_index = 0;
		int32_t y_sort_parent_z = 0;
		uint32_t visibility_layer = 0xffffffff;
		LocalVector<Item *> children;
		VisibilityNotifierData *visibility_notifier = nullptr;
		DependencyTracker dependency_tracker;
		InstanceUniforms instance_uniforms;
		SelfList<Item> update_list_element;
		bool dependencies_dirty = false;

		Item();
		~Item() override;
	};

	template <typename T>
	using PtrSet = HashSet<T *>;

	struct Canvas {
		HashSet<RID> viewports;
		PtrSet<RendererCanvasRender::Light> lights;
		PtrSet<RendererCanvasRender::Light> directional_lights;
		PtrSet<RendererCanvasRender::LightOccluderInstance> occluders;
		bool children_order_dirty = true;
		LocalVector<Item *> children;
		Color modulate = Color(1, 1, 1, 1);
		RID parent;
		float parent_scale = 1.0f;
	};

	struct LightOccluderPolygon {
		bool active = false;
		Rect2 bounds;
		RenderingServer::CanvasOccluderPolygonCullMode cull_mode = RenderingServer::CANVAS_OCCLUDER_POLYGON_CULL_DISABLED;
		RID render_polygon;
		PtrSet<RendererCanvasRender::LightOccluderInstance> owners;
	};

	struct InterpolationData {
		LocalVector<RID> item_transform_lists[2];
		LocalVector<RID> *item_list_current = &item_transform_lists[0];
		LocalVector<RID> *item_list_previous = &item_transform_lists[1];
		LocalVector<RID> light_transform_lists[2];
		LocalVector<RID> *light_list_current = &light_transform_lists[0];
		LocalVector<RID> *light_list_previous = &light_transform_lists[1];
		LocalVector<RID> occluder_transform_lists[2];
		LocalVector<RID> *occluder_list_current = &occluder_transform_lists[0];
		LocalVector<RID> *occluder_list_previous = &occluder_transform_lists[1];
		bool interpolation_enabled = false;
	};

	static constexpr int Z_RANGE = RenderingServer::CANVAS_ITEM_Z_MAX - RenderingServer::CANVAS_ITEM_Z_MIN + 1;

	SelfList<Item>::List item_update_list;
	RID_Owner<LightOccluderPolygon, true> canvas_light_occluder_polygon_owner;
	RID_Owner<RendererCanvasRender::LightOccluderInstance, true> canvas_light_occluder_owner;
	RID_Owner<Canvas, true> canvas_owner;
	RID_Owner<Item, true> canvas_item_owner;
	RID_Owner<RendererCanvasRender::Light, true> canvas_light_owner;

	bool disable_scale = false;
	bool sdf_used = false;
	bool snap_2d_transforms_to_pixel = false;
	bool debug_redraw = false;
	double debug_redraw_time = 1.0;
	Color debug_redraw_color = Color(1.0, 0.2, 0.2, 0.5);

	PagedAllocator<VisibilityNotifierData> visibility_notifier_allocator;
	SelfList<VisibilityNotifierData>::List visibility_notifier_list;

	RendererCanvasRender::Item **z_list = nullptr;
	RendererCanvasRender::Item **z_last_list = nullptr;
	Transform2D canvas_transform;

	InterpolationData interpolation_data;

	static RendererCanvasCull *singleton;

	// Canvases.
	RID canvas_allocate();
	void canvas_initialize(RID p_rid);
	void canvas_set_item_mirroring(RID p_canvas, RID p_item, const Vector2 &p_mirroring);
	void canvas_set_item_repeat(RID p_item, const Vector2 &p_repeat_size, int p_repeat_times);
	void canvas_set_modulate(RID p_canvas, const Color &p_color);
	void canvas_set_parent(RID p_canvas, RID p_parent, float p_scale);
	void canvas_set_disable_scale(bool p_disable);

	// Canvas textures, kept by the texture storage.
	RID canvas_texture_allocate();
	void canvas_texture_initialize(RID p_rid);
	void canvas_texture_set_channel(RID p_canvas_texture, RenderingServer::CanvasTextureChannel p_channel, RID p_texture);
	void canvas_texture_set_shading_parameters(RID p_canvas_texture, const Color &p_base_color, float p_shininess);
	void canvas_texture_set_texture_filter(RID p_canvas_texture, RenderingServer::CanvasItemTextureFilter p_filter);
	void canvas_texture_set_texture_repeat(RID p_canvas_texture, RenderingServer::CanvasItemTextureRepeat p_repeat);

	// Canvas items.
	RID canvas_item_allocate();
	void canvas_item_initialize(RID p_rid);
	void canvas_item_set_parent(RID p_item, RID p_parent);
	void canvas_item_set_visible(RID p_item, bool p_visible);
	void canvas_item_set_light_mask(RID p_item, int p_mask);
	void canvas_item_set_visibility_layer(RID p_item, uint32_t p_layer);
	void canvas_item_set_transform(RID p_item, const Transform2D &p_transform);
	void canvas_item_set_clip(RID p_item, bool p_clip);
	void canvas_item_set_distance_field_mode(RID p_item, bool p_enable);
	void canvas_item_set_custom_rect(RID p_item, bool p_custom_rect, const Rect2 &p_rect = Rect2());
	void canvas_item_set_modulate(RID p_item, const Color &p_color);
	void canvas_item_set_self_modulate(RID p_item, const Color &p_color);
	void canvas_item_set_draw_behind_parent(RID p_item, bool p_enable);
	void canvas_item_set_use_identity_transform(RID p_item, bool p_enable);
	void canvas_item_set_update_when_visible(RID p_item, bool p_update);
	void canvas_item_set_default_texture_filter(RID p_item, RenderingServer::CanvasItemTextureFilter p_filter);
	void canvas_item_set_default_texture_repeat(RID p_item, RenderingServer::CanvasItemTextureRepeat p_repeat);

	void canvas_item_add_line(RID p_item, const Vector2 &p_from, const Vector2 &p_to, const Color &p_color, float p_width = -1.0, bool p_antialiased = false);
	void canvas_item_add_polyline(RID p_item, const Vector<Vector2> &p_points, const Vector<Color> &p_colors, float p_width = -1.0, bool p_antialiased = false);
	void canvas_item_add_multiline(RID p_item, const Vector<Vector2> &p_points, const Vector<Color> &p_colors, float p_width = -1.0, bool p_antialiased = false);
	void canvas_item_add_rect(RID p_item, const Rect2 &p_rect, const Color &p_color, bool p_antialiased = false);
	void canvas_item_add_circle(RID p_item, const Vector2 &p_pos, float p_radius, const Color &p_color, bool p_antialiased = false);
	void canvas_item_add_ellipse(RID p_item, const Vector2 &p_pos, float p_major, float p_minor, const Color &p_color, bool p_antialiased = false);
	void canvas_item_add_texture_rect(RID p_item, const Rect2 &p_rect, RID p_texture, bool p_tile = false, const Color &p_modulate = Color(1, 1, 1, 1), bool p_transpose = false);
	void canvas_item_add_texture_rect_region(RID p_item, const Rect2 &p_rect, RID p_texture, const Rect2 &p_src_rect, const Color &p_modulate = Color(1, 1, 1, 1), bool p_transpose = false, bool p_clip_uv = true);
	void canvas_item_add_msdf_texture_rect_region(RID p_item, const Rect2 &p_rect, RID p_texture, const Rect2 &p_src_rect, const Color &p_modulate = Color(1, 1, 1, 1), int p_outline_size = 0, float p_px_range = 1.0, float p_scale = 1.0);
	void canvas_item_add_lcd_texture_rect_region(RID p_item, const Rect2 &p_rect, RID p_texture, const Rect2 &p_src_rect, const Color &p_modulate);
	void canvas_item_add_nine_patch(RID p_item, const Rect2 &p_rect, const Rect2 &p_source, RID p_texture, const Vector2 &p_topleft, const Vector2 &p_bottomright, RenderingServer::NinePatchAxisMode p_x_axis_mode = RenderingServer::NINE_PATCH_STRETCH, RenderingServer::NinePatchAxisMode p_y_axis_mode = RenderingServer::NINE_PATCH_STRETCH, bool p_draw_center = true, const Color &p_modulate = Color(1, 1, 1, 1));
	void canvas_item_add_primitive(RID p_item, const Vector<Vector2> &p_points, const Vector<Color> &p_colors, const Vector<Vector2> &p_uvs, RID p_texture);
	void canvas_item_add_polygon(RID p_item, const Vector<Vector2> &p_points, const Vector<Color> &p_colors, const Vector<Vector2> &p_uvs = Vector<Vector2>(), RID p_texture = RID());
	void canvas_item_add_triangle_array(RID p_item, const Vector<int> &p_indices, const Vector<Vector2> &p_points, const Vector<Color> &p_colors, const Vector<Vector2> &p_uvs = Vector<Vector2>(), const Vector<int> &p_bones = Vector<int>(), const Vector<float> &p_weights = Vector<float>(), RID p_texture = RID(), int p_count = -1);
	void canvas_item_add_mesh(RID p_item, const RID &p_mesh, const Transform2D &p_transform = Transform2D(), const Color &p_modulate = Color(1, 1, 1, 1), RID p_texture = RID());
	void canvas_item_add_multimesh(RID p_item, RID p_mesh, RID p_texture = RID());
	void canvas_item_add_particles(RID p_item, RID p_particles, RID p_texture);
	void canvas_item_add_set_transform(RID p_item, const Transform2D &p_transform);
	void canvas_item_add_clip_ignore(RID p_item, bool p_ignore);
	void canvas_item_add_animation_slice(RID p_item, double p_animation_length, double p_slice_begin, double p_slice_end, double p_offset = 0.0);

	void canvas_item_set_sort_children_by_y(RID p_item, bool p_enable);
	void canvas_item_set_z_index(RID p_item, int p_z);
	void canvas_item_set_z_as_relative_to_parent(RID p_item, bool p_enable);
	void canvas_item_set_copy_to_backbuffer(RID p_item, bool p_enable, const Rect2 &p_rect);
	void canvas_item_attach_skeleton(RID p_item, RID p_skeleton);
	void canvas_item_clear(RID p_item);
	void canvas_item_set_draw_index(RID p_item, int p_index);
	void canvas_item_set_material(RID p_item, RID p_material);
	void canvas_item_set_use_parent_material(RID p_item, bool p_enable);
	void canvas_item_set_instance_shader_parameter(RID p_item, const StringName &p_parameter, const Variant &p_value);
	Variant canvas_item_get_instance_shader_parameter(RID p_item, const StringName &p_parameter) const;
	Variant canvas_item_get_instance_shader_parameter_default_value(RID p_item, const StringName &p_parameter) const;
	void canvas_item_get_instance_shader_parameter_list(RID p_item, List<PropertyInfo> *p_parameters) const;
	void canvas_item_set_visibility_notifier(RID p_item, bool p_enable, const Rect2 &p_area, const Callable &p_enter_callable, const Callable &p_exit_callable);
	void canvas_item_set_canvas_group_mode(RID p_item, RenderingServer::CanvasGroupMode p_mode, float p_clear_margin = 5.0, bool p_fit_empty = false, float p_fit_margin = 0.0, bool p_blur_mipmaps = false);
	Rect2 _debug_canvas_item_get_rect(RID p_item);
	void canvas_item_set_debug_redraw(bool p_enabled);
	bool canvas_item_get_debug_redraw() const;

	void canvas_item_set_interpolated(RID p_item, bool p_interpolated);
	void canvas_item_reset_physics_interpolation(RID p_item);
	void canvas_item_transform_physics_interpolation(RID p_item, const Transform2D &p_transform);

	// Lights.
	RID canvas_light_allocate();
	void canvas_light_initialize(RID p_rid);
	void canvas_light_set_mode(RID p_light, RenderingServer::CanvasLightMode p_mode);
	void canvas_light_attach_to_canvas(RID p_light, RID p_canvas);
	void canvas_light_set_enabled(RID p_light, bool p_enabled);
	void canvas_light_set_texture_scale(RID p_light, float p_scale);
	void canvas_light_set_transform(RID p_light, const Transform2D &p_transform);
	void canvas_light_set_texture(RID p_light, RID p_texture);
	void canvas_light_set_texture_offset(RID p_light, const Vector2 &p_offset);
	void canvas_light_set_color(RID p_light, const Color &p_color);
	void canvas_light_set_height(RID p_light, float p_height);
	void canvas_light_set_energy(RID p_light, float p_energy);
	void canvas_light_set_z_range(RID p_light, int p_min_z, int p_max_z);
	void canvas_light_set_layer_range(RID p_light, int p_min_layer, int p_max_layer);
	void canvas_light_set_item_cull_mask(RID p_light, int p_mask);
	void canvas_light_set_item_shadow_cull_mask(RID p_light, int p_mask);
	void canvas_light_set_directional_distance(RID p_light, float p_distance);
	void canvas_light_set_blend_mode(RID p_light, RenderingServer::CanvasLightBlendMode p_mode);
	void canvas_light_set_shadow_enabled(RID p_light, bool p_enabled);
	void canvas_light_set_shadow_filter(RID p_light, RenderingServer::CanvasLightShadowFilter p_filter);
	void canvas_light_set_shadow_color(RID p_light, const Color &p_color);
	void canvas_light_set_shadow_smooth(RID p_light, float p_smooth);
	void canvas_light_set_interpolated(RID p_light, bool p_interpolated);
	void canvas_light_reset_physics_interpolation(RID p_light);
	void canvas_light_transform_physics_interpolation(RID p_light, const Transform2D &p_transform);

	// Light occluders.
	RID canvas_light_occluder_allocate();
	void canvas_light_occluder_initialize(RID p_rid);
	void canvas_light_occluder_attach_to_canvas(RID p_occluder, RID p_canvas);
	void canvas_light_occluder_set_enabled(RID p_occluder, bool p_enabled);
	void canvas_light_occluder_set_polygon(RID p_occluder, RID p_polygon);
	void canvas_light_occluder_set_as_sdf_collision(RID p_occluder, bool p_enable);
	void canvas_light_occluder_set_transform(RID p_occluder, const Transform2D &p_xform);
	void canvas_light_occluder_set_light_mask(RID p_occluder, int p_mask);
	void canvas_light_occluder_set_interpolated(RID p_occluder, bool p_interpolated);
	void canvas_light_occluder_reset_physics_interpolation(RID p_occluder);
	void canvas_light_occluder_transform_physics_interpolation(RID p_occluder, const Transform2D &p_transform);

	// Occluder polygons.
	RID canvas_occluder_polygon_allocate();
	void canvas_occluder_polygon_initialize(RID p_rid);
	void canvas_occluder_polygon_set_shape(RID p_occluder_polygon, const Vector<Vector2> &p_shape, bool p_closed);
	void canvas_occluder_polygon_set_cull_mode(RID p_occluder_polygon, RenderingServer::CanvasOccluderPolygonCullMode p_mode);
	void canvas_set_shadow_texture_size(int p_size);

	// Frame.
	void render_canvas(RID p_render_target, Canvas *p_canvas, const Transform2D &p_transform, RendererCanvasRender::Light *p_lights, RendererCanvasRender::Light *p_directional_lights, const Rect2 &p_clip_rect, RenderingServer::CanvasItemTextureFilter p_default_filter, RenderingServer::CanvasItemTextureRepeat p_default_repeat, bool p_snap_2d_transforms_to_pixel, bool p_snap_2d_vertices_to_pixel, uint32_t p_canvas_cull_mask, RendererCanvasRender::RenderInfoCounters *r_render_info = nullptr);
	bool was_sdf_used() const { return sdf_used; }
	void update_visibility_notifiers();
	void update_dirty_items();

	// Physics interpolation.
	void tick();
	void update_interpolation_tick(bool p_process = true);
	void set_physics_interpolation_enabled(bool p_enabled) { interpolation_data.interpolation_enabled = p_enabled; }
	bool is_physics_interpolation_enabled() const { return interpolation_data.interpolation_enabled; }

	// Frees a canvas, item, light, occluder or occluder polygon; false when
	// none of the owners holds the handle.
	bool free(RID p_rid);
	// Reports and frees every handle still held; called before destruction.
	void finalize();

	RendererCanvasCull();
	~RendererCanvasCull();

private:
	// Working state of one y-sort: an array reused across frames (never on a
	// worker's stack), grown to the largest subtree seen.
	// Each entry carries its sort key, so the sort reads a compact array
	// instead of chasing item records.
	struct YSortEntry {
		real_t y = 0;
		int32_t index = 0;
		Item *item = nullptr;
	};
	LocalVector<YSortEntry> y_sort_scratch;
	uint32_t y_sort_top = 0; // Start of the free part of y_sort_scratch.
	int cull_depth = 0; // Tree levels the current walk is inside.
	bool cull_depth_reported = false;

	void _render_item_tree(RID p_to_render_target, Item **p_items, int p_item_count, const Transform2D &p_transform, const Rect2 &p_clip_rect, const Color &p_modulate, RendererCanvasRender::Light *p_lights, RendererCanvasRender::Light *p_directional_lights, RenderingServer::CanvasItemTextureFilter p_default_filter, RenderingServer::CanvasItemTextureRepeat p_default_repeat, bool p_snap_2d_vertices_to_pixel, uint32_t p_canvas_cull_mask, RendererCanvasRender::RenderInfoCounters *r_render_info);
	void _cull_canvas_item(Item *p_canvas_item, const Transform2D &p_parent_xform, const Rect2 &p_clip_rect, const Color &p_modulate, int p_z, RendererCanvasRender::Item **r_z_list, RendererCanvasRender::Item **r_z_last_list, RendererCanvasRender::Item *p_canvas_clip, RendererCanvasRender::Item *p_material_owner, bool p_is_already_y_sorted, uint32_t p_canvas_cull_mask, const Vector2 &p_repeat_size, int p_repeat_times, RendererCanvasRender::Item *p_repeat_source_item);
	void _attach_canvas_item_for_draw(Item *ci, RendererCanvasRender::Item *p_canvas_clip, RendererCanvasRender::Item **r_z_list, RendererCanvasRender::Item **r_z_last_list, const Transform2D &p_xform, const Rect2 &p_clip_rect, Rect2 p_global_rect, const Color &p_modulate, int p_z, RendererCanvasRender::Item *p_material_owner, bool p_use_canvas_group, RendererCanvasRender::Item *p_canvas_group_from);
	int _count_ysort_children(Item *p_item, int p_depth);
	void _collect_ysort_children(Item *p_item, RendererCanvasRender::Item *p_material_owner, const Color &p_modulate, uint32_t p_base, uint32_t p_capacity, uint32_t &r_index, int &r_count, int p_z, uint32_t p_canvas_cull_mask, int p_depth);
	Transform2D _item_local_transform(const Item *p_item) const;

	void _mark_ysort_dirty(Item *p_item);
	void _item_queue_update(Item *p_item);
	void _update_dirty_item(Item *p_item);
	void _unlink_from_parent(Item *p_item);
	bool _is_ancestor_or_self(const Item *p_candidate, const Item *p_item) const;
	void _interpolation_remove(LocalVector<RID> *p_current, LocalVector<RID> *p_previous, RID p_rid);
	template <typename T>
	void _free_rids(T &p_owner, const char *p_type);

	static void _dependency_changed(Dependency::DependencyChangedNotification p_notification, DependencyTracker *p_tracker);
	static void _dependency_deleted(const RID &p_dependency, DependencyTracker *p_tracker);
};
