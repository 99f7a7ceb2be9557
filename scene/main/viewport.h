#pragma once

// A node that shows a part of the scene. Only what the scene tree and the
// canvas items call exists so far: the rendering settings the tree gives the
// root (stored, not yet sent to the rendering server), the 2D and 3D worlds,
// the parent viewport with the server viewport's canvas and scenario links,
// the canvas transforms, the texture defaults, the sort counter of canvas
// roots and the draw-order requests of canvas parents.
// Input routing, GUI focus, sub-windows and picking come later.

#include "core/math/rect2.h"
#include "core/math/transform_2d.h"
#include "core/math/vector2i.h"
#include "core/templates/hash_set.h"
#include "core/templates/rid.h"
#include "scene/main/node.h"

class Control;
class RenderingServer;
class Texture2D;
class World2D;
class World3D;

class Viewport : public Node {
	OVCLASS(Viewport, Node);

public:
	enum PositionalShadowAtlasQuadrantSubdiv : int32_t {
		SHADOW_ATLAS_QUADRANT_SUBDIV_DISABLED,
		SHADOW_ATLAS_QUADRANT_SUBDIV_1,
		SHADOW_ATLAS_QUADRANT_SUBDIV_4,
		SHADOW_ATLAS_QUADRANT_SUBDIV_16,
		SHADOW_ATLAS_QUADRANT_SUBDIV_64,
		SHADOW_ATLAS_QUADRANT_SUBDIV_256,
		SHADOW_ATLAS_QUADRANT_SUBDIV_1024,
		SHADOW_ATLAS_QUADRANT_SUBDIV_MAX,
	};

	enum DefaultCanvasItemTextureFilter : int32_t {
		DEFAULT_CANVAS_ITEM_TEXTURE_FILTER_NEAREST,
		DEFAULT_CANVAS_ITEM_TEXTURE_FILTER_LINEAR,
		DEFAULT_CANVAS_ITEM_TEXTURE_FILTER_LINEAR_WITH_MIPMAPS,
		DEFAULT_CANVAS_ITEM_TEXTURE_FILTER_NEAREST_WITH_MIPMAPS,
		DEFAULT_CANVAS_ITEM_TEXTURE_FILTER_MAX,
	};

	enum DefaultCanvasItemTextureRepeat : int32_t {
		DEFAULT_CANVAS_ITEM_TEXTURE_REPEAT_DISABLED,
		DEFAULT_CANVAS_ITEM_TEXTURE_REPEAT_ENABLED,
		DEFAULT_CANVAS_ITEM_TEXTURE_REPEAT_MIRROR,
		DEFAULT_CANVAS_ITEM_TEXTURE_REPEAT_MAX,
	};

	enum MSAA : int32_t {
		MSAA_DISABLED,
		MSAA_2X,
		MSAA_4X,
		MSAA_8X,
		MSAA_MAX,
	};

	enum ScreenSpaceAA : int32_t {
		SCREEN_SPACE_AA_DISABLED,
		SCREEN_SPACE_AA_FXAA,
		SCREEN_SPACE_AA_SMAA,
		SCREEN_SPACE_AA_MAX,
	};

	enum SDFOversize : int32_t {
		SDF_OVERSIZE_100_PERCENT,
		SDF_OVERSIZE_120_PERCENT,
		SDF_OVERSIZE_150_PERCENT,
		SDF_OVERSIZE_200_PERCENT,
		SDF_OVERSIZE_MAX,
	};

	enum SDFScale : int32_t {
		SDF_SCALE_100_PERCENT,
		SDF_SCALE_50_PERCENT,
		SDF_SCALE_25_PERCENT,
		SDF_SCALE_MAX,
	};

	enum VRSMode : int32_t {
		VRS_DISABLED,
		VRS_TEXTURE,
		VRS_XR,
		VRS_MAX,
	};

private:
	Viewport *parent = nullptr;

	RID viewport_rid;
	RID attached_canvas;

	Transform2D canvas_transform;
	Transform2D global_canvas_transform;
	Transform2D stretch_transform;
	Vector2i size = Vector2i(512, 512);
	Vector2 size_2d_override;
	float oversampling = 1.0f;

	bool transparent_bg = false;
	bool use_hdr_2d = false;
	bool snap_2d_transforms_to_pixel = false;
	bool snap_2d_vertices_to_pixel = false;
	bool physics_object_picking = false;
	bool handle_input_locally = true;
	bool input_handled_flag = false;

	Ref<World2D> world_2d;
	Ref<World3D> world_3d;

	int32_t positional_shadow_atlas_size = 2048;
	bool positional_shadow_atlas_16_bits = true;
	PositionalShadowAtlasQuadrantSubdiv positional_shadow_atlas_quadrant_subdiv[4] = {
		SHADOW_ATLAS_QUADRANT_SUBDIV_4,
		SHADOW_ATLAS_QUADRANT_SUBDIV_4,
		SHADOW_ATLAS_QUADRANT_SUBDIV_16,
		SHADOW_ATLAS_QUADRANT_SUBDIV_64,
	};

	MSAA msaa_2d = MSAA_DISABLED;
	MSAA msaa_3d = MSAA_DISABLED;
	ScreenSpaceAA screen_space_aa = SCREEN_SPACE_AA_DISABLED;
	bool use_taa = false;
	bool use_debanding = false;
	bool use_occlusion_culling = false;
	float mesh_lod_threshold = 1.0f;
	SDFOversize sdf_oversize = SDF_OVERSIZE_120_PERCENT;
	SDFScale sdf_scale = SDF_SCALE_50_PERCENT;
	VRSMode vrs_mode = VRS_DISABLED;
	Ref<Texture2D> vrs_texture;

	DefaultCanvasItemTextureFilter default_canvas_item_texture_filter = DEFAULT_CANVAS_ITEM_TEXTURE_FILTER_LINEAR;
	DefaultCanvasItemTextureRepeat default_canvas_item_texture_repeat = DEFAULT_CANVAS_ITEM_TEXTURE_REPEAT_DISABLED;

	bool audio_listener_2d_enabled = false;
	bool audio_listener_3d_enabled = false;

	// Canvas parents whose children changed order, by instance id; processed
	// by one deferred call.
	HashSet<ObjectID> canvas_parents_with_dirty_order;
	// Counter that ranks the canvas roots drawn on the world canvas.
	int32_t canvas_sort_index = 0;

	void _process_dirty_canvas_parent_orders();
	// The rendering server, when there is one and it holds this viewport.
	RenderingServer *_server() const;
	// Sends NOTIFICATION_WORLD_2D_CHANGED to the canvas items below p_node,
	// not entering viewports that draw in a world of their own.
	void _propagate_world_2d_changed(Node *p_node);

protected:
	void _notification(int p_what);
	static void _bind_methods();

public:
	// The virtual operations a window or sub-viewport answers differently.
	virtual Transform2D get_final_transform() const;
	virtual void update_mouse_cursor_state();
	virtual int32_t get_window_id() const;
	virtual bool is_size_2d_override_stretch_enabled() const { return true; }
	virtual Transform2D get_screen_transform_internal(bool p_absolute_position = false) const;
	virtual Transform2D get_popup_base_transform_native() const { return Transform2D(); }
	virtual Transform2D get_popup_base_transform() const { return Transform2D(); }
	virtual Viewport *get_section_root_viewport() const { return nullptr; }
	virtual bool is_attached_in_viewport() const { return false; }
	virtual bool is_sub_viewport() const { return false; }

	RID get_viewport_rid() const { return viewport_rid; }
	Viewport *get_parent_viewport() const;

	// The window this viewport is shown in: itself for a window, else the
	// window of the viewport above it.
	Window *get_base_window() const;

	void set_world_2d(const Ref<World2D> &p_world_2d);
	Ref<World2D> get_world_2d() const;
	Ref<World2D> find_world_2d() const;
	void set_world_3d(const Ref<World3D> &p_world_3d);
	Ref<World3D> get_world_3d() const;
	Ref<World3D> find_world_3d() const;

	void set_canvas_transform(const Transform2D &p_transform);
	Transform2D get_canvas_transform() const { return canvas_transform; }
	void set_global_canvas_transform(const Transform2D &p_transform);
	Transform2D get_global_canvas_transform() const { return global_canvas_transform; }
	Transform2D get_stretch_transform() const { return stretch_transform; }
	Transform2D get_screen_transform() const;
	Rect2 get_visible_rect() const;
	Vector2 get_mouse_position() const;
	float get_oversampling() const { return oversampling; }

	void set_transparent_background(bool p_enable);
	bool has_transparent_background() const { return transparent_bg; }
	void set_use_hdr_2d(bool p_enable);
	bool is_using_hdr_2d() const { return use_hdr_2d; }
	void set_msaa_2d(MSAA p_msaa);
	MSAA get_msaa_2d() const { return msaa_2d; }
	void set_msaa_3d(MSAA p_msaa);
	MSAA get_msaa_3d() const { return msaa_3d; }
	void set_screen_space_aa(ScreenSpaceAA p_screen_space_aa);
	ScreenSpaceAA get_screen_space_aa() const { return screen_space_aa; }
	void set_use_taa(bool p_use_taa);
	bool is_using_taa() const { return use_taa; }
	void set_use_debanding(bool p_use_debanding);
	bool is_using_debanding() const { return use_debanding; }
	void set_use_occlusion_culling(bool p_use_occlusion_culling);
	bool is_using_occlusion_culling() const { return use_occlusion_culling; }
	void set_mesh_lod_threshold(float p_pixels);
	float get_mesh_lod_threshold() const { return mesh_lod_threshold; }
	void set_snap_2d_transforms_to_pixel(bool p_enable);
	bool is_snap_2d_transforms_to_pixel_enabled() const { return snap_2d_transforms_to_pixel; }
	void set_snap_2d_vertices_to_pixel(bool p_enable);
	bool is_snap_2d_vertices_to_pixel_enabled() const { return snap_2d_vertices_to_pixel; }
	void set_vrs_mode(VRSMode p_vrs_mode);
	VRSMode get_vrs_mode() const { return vrs_mode; }
	void set_vrs_texture(const Ref<Texture2D> &p_texture);
	Ref<Texture2D> get_vrs_texture() const;

	void set_positional_shadow_atlas_size(int p_size);
	int get_positional_shadow_atlas_size() const { return positional_shadow_atlas_size; }
	void set_positional_shadow_atlas_16_bits(bool p_16_bits);
	bool get_positional_shadow_atlas_16_bits() const { return positional_shadow_atlas_16_bits; }
	void set_positional_shadow_atlas_quadrant_subdiv(int p_quadrant, PositionalShadowAtlasQuadrantSubdiv p_subdiv);
	PositionalShadowAtlasQuadrantSubdiv get_positional_shadow_atlas_quadrant_subdiv(int p_quadrant) const;

	void set_sdf_oversize(SDFOversize p_sdf_oversize);
	SDFOversize get_sdf_oversize() const { return sdf_oversize; }
	void set_sdf_scale(SDFScale p_sdf_scale);
	SDFScale get_sdf_scale() const { return sdf_scale; }

	void set_physics_object_picking(bool p_enable);
	bool get_physics_object_picking() const { return physics_object_picking; }

	void set_as_audio_listener_2d(bool p_enable);
	bool is_audio_listener_2d() const { return audio_listener_2d_enabled; }
	void set_as_audio_listener_3d(bool p_enable);
	bool is_audio_listener_3d() const { return audio_listener_3d_enabled; }

	void set_default_canvas_item_texture_filter(DefaultCanvasItemTextureFilter p_filter);
	DefaultCanvasItemTextureFilter get_default_canvas_item_texture_filter() const { return default_canvas_item_texture_filter; }
	void set_default_canvas_item_texture_repeat(DefaultCanvasItemTextureRepeat p_repeat);
	DefaultCanvasItemTextureRepeat get_default_canvas_item_texture_repeat() const { return default_canvas_item_texture_repeat; }

	void set_input_as_handled();
	bool is_input_handled() const;
	void set_handle_input_locally(bool p_enable) { handle_input_locally = p_enable; }
	bool is_handling_input_locally() const { return handle_input_locally; }

	// The control holding GUI focus; none until controls exist.
	Control *gui_get_focus_owner() const { return nullptr; }
	// Re-evaluates which controls are under the mouse; nothing to do until
	// controls exist.
	void refresh_mouse_over() {}

	// Canvas draw order: a canvas parent whose children changed order is
	// recorded; one deferred pass re-sends the draw index of each of its
	// canvas-item children.
	void canvas_parent_mark_dirty(Node *p_node);
	// The counter that ranks the canvas roots of the world canvas.
	void gui_reset_canvas_sort_index() { canvas_sort_index = 0; }
	int gui_get_canvas_sort_index() { return canvas_sort_index++; }

	Viewport();
	~Viewport() override;
};

VARIANT_ENUM_CAST(Viewport::PositionalShadowAtlasQuadrantSubdiv);
VARIANT_ENUM_CAST(Viewport::DefaultCanvasItemTextureFilter);
VARIANT_ENUM_CAST(Viewport::DefaultCanvasItemTextureRepeat);
VARIANT_ENUM_CAST(Viewport::MSAA);
VARIANT_ENUM_CAST(Viewport::ScreenSpaceAA);
VARIANT_ENUM_CAST(Viewport::SDFOversize);
VARIANT_ENUM_CAST(Viewport::SDFScale);
VARIANT_ENUM_CAST(Viewport::VRSMode);
