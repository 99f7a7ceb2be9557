#pragma once

// The viewport server: viewports own a render target, a positional shadow
// atlas and (once 3D is drawn) a set of 3D render buffers; they name the
// camera and scenario they show and the canvases drawn into them. Every
// frame draw_viewports() draws the active ones in dependency order and hands
// the results to the compositor.

#include "core/math/rect2.h"
#include "core/math/transform_2d.h"
#include "core/math/vector2i.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/templates/rid_owner.h"
#include "core/templates/vector.h"
#include "servers/display/display_server.h"
#include "servers/rendering/renderer_scene_render.h"
#include "servers/rendering/rendering_method.h"
#include "servers/rendering/rendering_server.h"
#include "servers/rendering/storage/render_scene_buffers.h"

struct ScreenBlit;
class XRInterface;

class RendererViewport {
public:
	// A canvas attached to a viewport. The canvas is named by its RID and
	// looked up in the canvas culling server when drawn, so a stale entry can
	// never reach a freed record.
	struct AttachedCanvas {
		RID canvas;
		Transform2D transform;
		int layer = 0;
		int sublayer = 0;
	};

	struct Viewport {
		RID self;
		RID parent;

		bool use_xr = false; // Size, view count and output come from the primary XR interface.
		Vector2i internal_size; // Size of the 3D render after scaling.
		Vector2i size;
		uint32_t view_count = 1;
		RID camera;
		RID scenario;

		RenderingServer::ViewportScaling3DMode scaling_3d_mode = RenderingServer::VIEWPORT_SCALING_3D_MODE_BILINEAR;
		float scaling_3d_scale = 1.0f;
		float fsr_sharpness = 0.2f;
		float texture_mipmap_bias = 0.0f;
		RenderingServer::ViewportAnisotropicFiltering anisotropic_filtering_level = RenderingServer::VIEWPORT_ANISOTROPY_4X;
		bool upscaling_allowed = true;
		uint32_t jitter_phase_count = 0;

		RenderingServer::ViewportUpdateMode update_mode = RenderingServer::VIEWPORT_UPDATE_WHEN_VISIBLE;
		RID render_target;
		Ref<RenderSceneBuffers> render_buffers;

		RenderingServer::ViewportMSAA msaa_2d = RenderingServer::VIEWPORT_MSAA_DISABLED;
		RenderingServer::ViewportMSAA msaa_3d = RenderingServer::VIEWPORT_MSAA_DISABLED;
		RenderingServer::ViewportScreenSpaceAA screen_space_aa = RenderingServer::VIEWPORT_SCREEN_SPACE_AA_DISABLED;
		bool use_taa = false;
		bool use_debanding = false;
		bool force_motion_vectors = false;

		RendererSceneRender::CameraData prev_camera_data;
		uint64_t prev_camera_data_frame = 0;

		bool use_occlusion_culling = false;
		bool occlusion_buffer_dirty = true;

		DisplayServer::WindowID viewport_to_screen = -1; // Window the viewport is shown in; -1 for none.
		Rect2 viewport_to_screen_rect;
		bool viewport_render_direct_to_screen = false;

		bool disable_2d = false;
		RenderingServer::ViewportEnvironmentMode disable_environment = RenderingServer::VIEWPORT_ENVIRONMENT_INHERIT;
		bool disable_3d = false;
		bool measure_render_time = false;

		bool snap_2d_transforms_to_pixel = false;
		bool snap_2d_vertices_to_pixel = false;

		uint64_t time_cpu_begin = 0;
		uint64_t time_cpu_end = 0;
		uint64_t time_gpu_begin = 0;
		uint64_t time_gpu_end = 0;

		RID shadow_atlas;
		int32_t shadow_atlas_size = 0;
		bool shadow_atlas_16_bits = true;

		bool sdf_active = false;

		float mesh_lod_threshold = 1.0f;

		uint64_t last_pass = 0;

		RenderingServer::ViewportDebugDraw debug_draw = RenderingServer::VIEWPORT_DEBUG_DRAW_DISABLED;
		RenderingServer::ViewportClearMode clear_mode = RenderingServer::VIEWPORT_CLEAR_ALWAYS;
		RenderingServer::CanvasItemTextureFilter texture_filter = RenderingServer::CANVAS_ITEM_TEXTURE_FILTER_LINEAR;
		RenderingServer::CanvasItemTextureRepeat texture_repeat = RenderingServer::CANVAS_ITEM_TEXTURE_REPEAT_DISABLED;

		bool transparent_bg = false;
		bool use_hdr_2d = false;

		uint32_t canvas_cull_mask = 0xFFFFFFFF;

		Transform2D global_transform;

		HashMap<RID, AttachedCanvas> canvas_map;

		RenderingMethod::RenderInfo render_info;

		Viewport() {
			prev_camera_data.set_camera(Transform3D(), Projection(), false, false, false);
		}
	};

private:
	HashMap<String, RID> timestamp_vp_map;
	uint64_t draw_viewports_pass = 0;

	mutable RID_Owner<Viewport, true> viewport_owner;

	Vector<Viewport *> active_viewports;
	Vector<Viewport *> sorted_active_viewports;
	bool sorted_active_viewports_dirty = false;

	int32_t total_objects_drawn = 0;
	int32_t total_primitives_drawn = 0;
	int32_t total_draw_calls_used = 0;

	int32_t num_viewports_with_motion_vectors = 0;

	int32_t occlusion_rays_per_thread = 512;

	static bool _viewport_needs_motion_vectors(const Viewport *p_viewport);
	// Adds the change of the motion-vector predicate across a setter.
	void _update_motion_vector_count(bool p_needed_before, const Viewport *p_viewport);

	Vector<Viewport *> _sort_active_viewports();
	void _configure_3d_render_buffers(Viewport *p_viewport);
	void _draw_3d(Viewport *p_viewport);
	void _draw_viewport(Viewport *p_viewport);
	void _draw_xr_viewport(Viewport *p_viewport, Ref<XRInterface> &p_xr_interface, bool p_swap_buffers, HashMap<DisplayServer::WindowID, Vector<ScreenBlit>> &r_blits);
	bool _viewport_is_environment_disabled(Viewport *p_viewport);
	Transform2D _canvas_get_transform(Viewport *p_viewport, RID p_canvas, const AttachedCanvas *p_entry, const Vector2 &p_vp_size);
	void _capture_timestamp(const String &p_label);

public:
	/* The overridable operations, in this order. */

	virtual int viewport_get_render_info(RID p_viewport, RenderingServer::ViewportRenderInfoType p_type, RenderingServer::ViewportRenderInfo p_info);
	virtual void viewport_set_debug_draw(RID p_viewport, RenderingServer::ViewportDebugDraw p_draw);
	virtual RID viewport_find_for_screen(DisplayServer::WindowID p_window) const;

	/* Life cycle. */

	RID viewport_allocate();
	void viewport_initialize(RID p_rid);
	bool free(RID p_rid);

	/* Activation. */

	void viewport_set_active(RID p_viewport, bool p_active);
	void viewport_set_parent_viewport(RID p_viewport, RID p_parent_viewport);

	/* Size, XR and screen output. */

	void viewport_set_use_xr(RID p_viewport, bool p_use_xr);
	void viewport_set_size(RID p_viewport, int p_width, int p_height);
	void viewport_attach_to_screen(RID p_viewport, const Rect2 &p_rect = Rect2(), DisplayServer::WindowID p_screen = 0);
	void viewport_set_render_direct_to_screen(RID p_viewport, bool p_enable);

	/* Settings that reconfigure the 3D buffers. */

	void viewport_set_scaling_3d_mode(RID p_viewport, RenderingServer::ViewportScaling3DMode p_mode);
	void viewport_set_scaling_3d_scale(RID p_viewport, float p_scaling_3d_scale);
	void viewport_set_fsr_sharpness(RID p_viewport, float p_sharpness);
	void viewport_set_texture_mipmap_bias(RID p_viewport, float p_mipmap_bias);
	void viewport_set_anisotropic_filtering_level(RID p_viewport, RenderingServer::ViewportAnisotropicFiltering p_anisotropic_filtering_level);
	void viewport_set_msaa_3d(RID p_viewport, RenderingServer::ViewportMSAA p_msaa);
	void viewport_set_screen_space_aa(RID p_viewport, RenderingServer::ViewportScreenSpaceAA p_mode);
	void viewport_set_use_taa(RID p_viewport, bool p_use_taa);
	void viewport_set_use_debanding(RID p_viewport, bool p_use_debanding);
	void viewport_set_use_hdr_2d(RID p_viewport, bool p_use_hdr_2d);
	void viewport_set_force_motion_vectors(RID p_viewport, bool p_force_motion_vectors);
	void viewport_set_vrs_mode(RID p_viewport, RenderingServer::ViewportVRSMode p_mode);
	void viewport_set_vrs_texture(RID p_viewport, RID p_texture);

	/* Plain setters and getters. */

	void viewport_set_clear_mode(RID p_viewport, RenderingServer::ViewportClearMode p_clear_mode);
	void viewport_set_update_mode(RID p_viewport, RenderingServer::ViewportUpdateMode p_mode);
	RenderingServer::ViewportUpdateMode viewport_get_update_mode(RID p_viewport) const;
	RID viewport_get_render_target(RID p_viewport) const;
	RID viewport_get_texture(RID p_viewport) const;
	void viewport_set_disable_2d(RID p_viewport, bool p_disable);
	void viewport_set_environment_mode(RID p_viewport, RenderingServer::ViewportEnvironmentMode p_mode);
	void viewport_set_disable_3d(RID p_viewport, bool p_disable);
	void viewport_attach_camera(RID p_viewport, RID p_camera);
	void viewport_set_global_canvas_transform(RID p_viewport, const Transform2D &p_transform);
	bool viewport_is_using_hdr_2d(RID p_viewport) const;
	void viewport_set_mesh_lod_threshold(RID p_viewport, float p_pixels);
	void viewport_set_measure_render_time(RID p_viewport, bool p_enable);
	void viewport_set_snap_2d_transforms_to_pixel(RID p_viewport, bool p_enabled);
	void viewport_set_snap_2d_vertices_to_pixel(RID p_viewport, bool p_enabled);
	void viewport_set_canvas_cull_mask(RID p_viewport, uint32_t p_canvas_cull_mask);
	const RendererSceneRender::CameraData *viewport_get_prev_camera_data(RID p_viewport);

	/* Other operations. */

	void viewport_set_scenario(RID p_viewport, RID p_scenario);
	void viewport_set_transparent_background(RID p_viewport, bool p_enabled);
	void viewport_set_msaa_2d(RID p_viewport, RenderingServer::ViewportMSAA p_msaa);
	void viewport_set_positional_shadow_atlas_size(RID p_viewport, int p_size, bool p_16_bits = true);
	void viewport_set_positional_shadow_atlas_quadrant_subdivision(RID p_viewport, int p_quadrant, int p_subdiv);
	void viewport_set_sdf_oversize_and_scale(RID p_viewport, RenderingServer::ViewportSDFOversize p_size, RenderingServer::ViewportSDFScale p_scale);
	void viewport_set_vrs_update_mode(RID p_viewport, RenderingServer::ViewportVRSUpdateMode p_mode);
	void viewport_set_default_canvas_item_texture_filter(RID p_viewport, RenderingServer::CanvasItemTextureFilter p_filter);
	void viewport_set_default_canvas_item_texture_repeat(RID p_viewport, RenderingServer::CanvasItemTextureRepeat p_repeat);
	void viewport_set_use_occlusion_culling(RID p_viewport, bool p_use_occlusion_culling);
	RID viewport_get_occluder_debug_texture(RID p_viewport) const;
	void viewport_set_occlusion_rays_per_thread(int p_rays_per_thread);
	void viewport_set_occlusion_culling_build_quality(RenderingServer::ViewportOcclusionCullingBuildQuality p_quality);
	void viewport_set_prev_camera_data(RID p_viewport, const RendererSceneRender::CameraData *p_camera_data);

	double viewport_get_measured_render_time_cpu(RID p_viewport) const;
	double viewport_get_measured_render_time_gpu(RID p_viewport) const;

	void handle_timestamp(String p_timestamp, uint64_t p_cpu_time, uint64_t p_gpu_time);

	int get_total_objects_drawn() const { return total_objects_drawn; }
	int get_total_primitives_drawn() const { return total_primitives_drawn; }
	int get_total_draw_calls_used() const { return total_draw_calls_used; }
	int get_num_viewports_with_motion_vectors() const { return num_viewports_with_motion_vectors; }

	void set_vsync_mode(DisplayServer::VSyncMode p_mode, DisplayServer::WindowID p_window);

	/* Canvas attachment. */

	void viewport_attach_canvas(RID p_viewport, RID p_canvas);
	void viewport_remove_canvas(RID p_viewport, RID p_canvas);
	void viewport_set_canvas_transform(RID p_viewport, RID p_canvas, const Transform2D &p_offset);
	void viewport_set_canvas_stacking(RID p_viewport, RID p_canvas, int p_layer, int p_sublayer);

	/* Drawing. */

	void draw_viewports(bool p_swap_buffers);

	bool owns_viewport(RID p_rid) const { return viewport_owner.owns(p_rid); }

	RendererViewport();
	virtual ~RendererViewport();
};
