#pragma once

// The abstract 3D scene renderer that the scene culling server drives, the
// camera record of one rendered view, and the records of shadow and SDFGI
// work handed to the renderer with each view.
//
// The renderer holds the environment and compositor storages by value and
// offers their operations under the same names.

#include "core/math/aabb.h"
#include "core/math/projection.h"
#include "core/math/transform_3d.h"
#include "core/math/vector2.h"
#include "core/math/vector2i.h"
#include "core/math/vector3.h"
#include "core/templates/paged_array.h"
#include "core/variant/typed_array.h"
#include "servers/rendering/rendering_method.h"
#include "servers/rendering/rendering_server.h"
#include "servers/rendering/storage/compositor_storage.h"
#include "servers/rendering/storage/environment_storage.h"
#include "servers/rendering/storage/render_scene_buffers.h"

class RenderGeometryInstance;

// One shadow pass of the view: the casters of one pass of one light.
struct RenderShadowPass {
	RID light_instance_rid;
	// Cube face 0 to 5, paraboloid half 0 or 1, 0 for a spot light, the
	// cascade index for a directional light.
	int32_t pass = 0;
	PagedArray<RenderGeometryInstance *> instances;
};

// The geometry to voxelise for one pending SDFGI region.
struct RenderSdfgiRegion {
	int32_t region = 0;
	PagedArray<RenderGeometryInstance *> instances;
};

// SDFGI light work handed to the renderer.
struct SdfgiStaticLightUpdate {
	bool update_static = false;
	uint32_t static_cascade_count = 0;
	uint32_t *static_cascade_indices = nullptr;
	// 8 lists, indexed by cascade.
	PagedArray<RID> *static_positional_lights = nullptr;
	const Vector<RID> *directional_lights = nullptr;
	const RID *positional_light_instances = nullptr;
	uint32_t positional_light_count = 0;
};

class RendererSceneRender {
public:
	static constexpr int MAX_RENDER_VIEWS = 2;

	// The counters of one viewport's frame that the renderers add to.
	using RenderInfo = RenderingMethod::RenderInfo;

	// The camera of one rendered view: one view for an ordinary camera, two
	// for stereo, where the main transform and projection are one combined
	// camera enclosing both eyes.
	struct CameraData {
		uint32_t view_count = 0;
		bool is_orthogonal = false;
		bool is_frustum = false;
		uint32_t visible_layers = 0xFFFFFFFF;
		bool vaspect = false;

		Transform3D main_transform;
		Projection main_projection;

		// Each view relative to main_transform; only the first view_count
		// entries are meaningful.
		Transform3D view_offset[MAX_RENDER_VIEWS];
		Projection view_projection[MAX_RENDER_VIEWS];
		Vector2 taa_jitter;
		float taa_frame_count = 0.0f;

		void set_camera(const Transform3D p_transform, const Projection p_projection, bool p_is_orthogonal, bool p_is_frustum, bool p_vaspect, const Vector2 &p_taa_jitter = Vector2(), float p_taa_frame_count = 0.0f, uint32_t p_visible_layers = 0xFFFFFFFF);
		// Two views; reports and returns false on failure, when the record
		// holds only part of the combined camera and should not be rendered.
		bool set_multiview_camera(uint32_t p_view_count, const Transform3D *p_transforms, const Projection *p_projections, bool p_is_orthogonal, bool p_is_frustum, bool p_vaspect, uint32_t p_visible_layers = 0xFFFFFFFF);
	};

private:
	RendererEnvironmentStorage environment_storage;
	RendererCompositorStorage compositor_storage;

public:
	/* Geometry instances. */

	virtual RenderGeometryInstance *geometry_instance_create(RID p_base) = 0;
	virtual void geometry_instance_free(RenderGeometryInstance *p_geometry_instance) = 0;
	virtual uint32_t geometry_instance_get_pair_mask() = 0;

	/* Per-instance light lists. */

	virtual uint32_t get_max_lights_total() = 0;
	virtual uint32_t get_max_lights_per_instance() = 0;

	/* Pipelines. */

	virtual void mesh_generate_pipelines(RID p_mesh, bool p_background_compilation) = 0;
	virtual uint32_t get_pipeline_compilations(RenderingServer::PipelineSource p_source) = 0;

	/* SDFGI. */

	virtual void sdfgi_update(const Ref<RenderSceneBuffers> &p_render_buffers, RID p_environment, const Vector3 &p_world_position) = 0;
	virtual int sdfgi_get_pending_region_count(const Ref<RenderSceneBuffers> &p_render_buffers) const = 0;
	virtual AABB sdfgi_get_pending_region_bounds(const Ref<RenderSceneBuffers> &p_render_buffers, int p_region) const = 0;
	virtual uint32_t sdfgi_get_pending_region_cascade(const Ref<RenderSceneBuffers> &p_render_buffers, int p_region) const = 0;

	/* Skies. */

	virtual RID sky_allocate() = 0;
	virtual void sky_initialize(RID p_rid) = 0;
	virtual void sky_set_radiance_size(RID p_sky, int p_radiance_size) = 0;
	virtual void sky_set_mode(RID p_sky, RenderingServer::SkyMode p_mode) = 0;
	virtual void sky_set_material(RID p_sky, RID p_material) = 0;
	virtual Ref<Image> sky_bake_panorama(RID p_sky, float p_energy, bool p_bake_irradiance, const Vector2i &p_size) = 0;

	/* Renderer-wide environment settings. */

	virtual void environment_set_volumetric_fog_volume_size(int p_size, int p_depth) = 0;
	virtual void environment_set_volumetric_fog_filter_active(bool p_enable) = 0;
	virtual void environment_glow_set_use_bicubic_upscale(bool p_enable) = 0;
	virtual void environment_set_ssr_half_size(bool p_half_size) = 0;
	virtual void environment_set_ssr_roughness_quality(RenderingServer::EnvironmentSSRRoughnessQuality p_quality) = 0;
	virtual void environment_set_ssao_quality(RenderingServer::EnvironmentSSAOQuality p_quality, bool p_half_size, float p_adaptive_target, int p_blur_passes, float p_fadeout_from, float p_fadeout_to) = 0;
	virtual void environment_set_ssil_quality(RenderingServer::EnvironmentSSILQuality p_quality, bool p_half_size, float p_adaptive_target, int p_blur_passes, float p_fadeout_from, float p_fadeout_to) = 0;
	virtual void environment_set_sdfgi_ray_count(RenderingServer::EnvironmentSDFGIRayCount p_ray_count) = 0;
	virtual void environment_set_sdfgi_frames_to_converge(RenderingServer::EnvironmentSDFGIFramesToConverge p_frames) = 0;
	virtual void environment_set_sdfgi_frames_to_update_light(RenderingServer::EnvironmentSDFGIFramesToUpdateLight p_update) = 0;
	virtual Ref<Image> environment_bake_panorama(RID p_env, bool p_bake_irradiance, const Vector2i &p_size) = 0;

	/* Soft shadow filters. */

	virtual void positional_soft_shadow_filter_set_quality(RenderingServer::ShadowQuality p_quality) = 0;
	virtual void directional_soft_shadow_filter_set_quality(RenderingServer::ShadowQuality p_quality) = 0;

	/* Fog volume instances. */

	virtual RID fog_volume_instance_create(RID p_fog_volume) = 0;
	virtual void fog_volume_instance_set_transform(RID p_fog_volume_instance, const Transform3D &p_transform) = 0;
	virtual void fog_volume_instance_set_active(RID p_fog_volume_instance, bool p_active) = 0;
	virtual RID fog_volume_instance_get_volume(RID p_fog_volume_instance) const = 0;
	virtual Vector3 fog_volume_instance_get_position(RID p_fog_volume_instance) const = 0;

	/* VoxelGI instances. */

	virtual RID voxel_gi_instance_create(RID p_voxel_gi) = 0;
	virtual void voxel_gi_instance_set_transform_to_data(RID p_probe, const Transform3D &p_xform) = 0;
	virtual bool voxel_gi_needs_update(RID p_probe) const = 0;
	virtual void voxel_gi_update(RID p_probe, bool p_update_light_instances, const Vector<RID> &p_light_instances, const PagedArray<RenderGeometryInstance *> &p_dynamic_objects) = 0;
	virtual void voxel_gi_set_quality(RenderingServer::VoxelGIQuality p_quality) = 0;

	/* Rendering. */

	// One view: its buffers, camera, the previous frame's camera, the visible
	// lists of the cull, and the shadow and SDFGI work of the view.
	virtual void render_scene(const Ref<RenderSceneBuffers> &p_render_buffers, const CameraData *p_camera_data, const CameraData *p_prev_camera_data, const PagedArray<RenderGeometryInstance *> &p_instances, const PagedArray<RID> &p_lights, const PagedArray<RID> &p_reflection_probes, const PagedArray<RID> &p_voxel_gi_instances, const PagedArray<RID> &p_decals, const PagedArray<RID> &p_lightmaps, const PagedArray<RID> &p_fog_volumes, RID p_environment, RID p_camera_attributes, RID p_compositor, RID p_shadow_atlas, RID p_occluder_debug_tex, RID p_reflection_atlas, RID p_reflection_probe, int p_reflection_probe_pass, float p_screen_mesh_lod_threshold, const RenderShadowPass *p_render_shadows, int p_render_shadow_count, const RenderSdfgiRegion *p_render_sdfgi_regions, int p_render_sdfgi_region_count, const SdfgiStaticLightUpdate *p_sdfgi_update_data, RenderInfo *r_render_info = nullptr) = 0;

	virtual void render_material(const Transform3D &p_cam_transform, const Projection &p_cam_projection, bool p_cam_orthogonal, const PagedArray<RenderGeometryInstance *> &p_instances, RID p_framebuffer, const Rect2i &p_region) = 0;
	virtual void render_particle_collider_heightfield(RID p_collider, const Transform3D &p_transform, const PagedArray<RenderGeometryInstance *> &p_instances) = 0;

	virtual void set_scene_pass(uint64_t p_pass) = 0;
	virtual void set_time(double p_time, double p_step) = 0;
	virtual void set_debug_draw_mode(RenderingServer::ViewportDebugDraw p_debug_draw) = 0;

	virtual Ref<RenderSceneBuffers> render_buffers_create() = 0;
	virtual void gi_set_use_half_resolution(bool p_enable) = 0;

	virtual void screen_space_roughness_limiter_set_active(bool p_enable, float p_amount, float p_limit) = 0;
	virtual bool screen_space_roughness_limiter_is_active() const = 0;

	virtual void sub_surface_scattering_set_quality(RenderingServer::SubSurfaceScatteringQuality p_quality) = 0;
	virtual void sub_surface_scattering_set_scale(float p_scale, float p_depth_scale) = 0;

	virtual TypedArray<Image> bake_render_uv2(RID p_base, const TypedArray<RID> &p_material_overrides, const Vector2i &p_image_size) = 0;

	// Frees an RID this renderer, one of its two storages or the camera
	// attributes storage owns; false when it is not its own.
	virtual bool free(RID p_rid) = 0;

	virtual void set_debug_probe_selection(const Vector3 &p_position, const Vector3 &p_dir) = 0;

	virtual void decals_set_filter(RenderingServer::DecalFilter p_filter) = 0;
	virtual void light_projectors_set_filter(RenderingServer::LightProjectorFilter p_filter) = 0;
	virtual void lightmaps_set_bicubic_filter(bool p_enable) = 0;
	virtual void material_set_use_debanding(bool p_enable) = 0;

	// Once per frame, from the scene culling server's own update.
	virtual void update() = 0;

	virtual ~RendererSceneRender() {}

	/* Forwarded to the member storages. */

	RendererEnvironmentStorage *get_environment_storage() { return &environment_storage; }
	RendererCompositorStorage *get_compositor_storage() { return &compositor_storage; }

	// Compositor effects.
	RID compositor_effect_allocate();
	void compositor_effect_initialize(RID p_rid);
	void compositor_effect_free(RID p_rid);
	bool is_compositor_effect(RID p_effect) const;
	void compositor_effect_set_enabled(RID p_effect, bool p_enabled);
	void compositor_effect_set_callback(RID p_effect, RenderingServer::CompositorEffectCallbackType p_callback_type, const Callable &p_callback);
	void compositor_effect_set_flag(RID p_effect, RenderingServer::CompositorEffectFlags p_flag, bool p_set);

	// Compositors.
	RID compositor_allocate();
	void compositor_initialize(RID p_rid);
	void compositor_free(RID p_rid);
	bool is_compositor(RID p_compositor) const;
	void compositor_set_compositor_effects(RID p_compositor, const TypedArray<RID> &p_effects);

	// Environments.
	RID environment_allocate();
	void environment_initialize(RID p_rid);
	void environment_free(RID p_rid);
	bool is_environment(RID p_env) const;

	void environment_set_background(RID p_env, RenderingServer::EnvironmentBG p_bg);
	void environment_set_sky(RID p_env, RID p_sky);
	void environment_set_sky_custom_fov(RID p_env, float p_scale);
	void environment_set_sky_orientation(RID p_env, const Basis &p_orientation);
	void environment_set_bg_color(RID p_env, const Color &p_color);
	void environment_set_bg_energy(RID p_env, float p_multiplier, float p_exposure_value);
	void environment_set_canvas_max_layer(RID p_env, int p_max_layer);
	void environment_set_ambient_light(RID p_env, const Color &p_color, RenderingServer::EnvironmentAmbientSource p_ambient = RenderingServer::ENV_AMBIENT_SOURCE_BG, float p_energy = 1.0f, float p_sky_contribution = 0.0f, RenderingServer::EnvironmentReflectionSource p_reflection_source = RenderingServer::ENV_REFLECTION_SOURCE_BG);
	void environment_set_camera_feed_id(RID p_env, int p_camera_feed_id);
	void environment_set_tonemap(RID p_env, RenderingServer::EnvironmentToneMapper p_tone_mapper, float p_exposure, float p_white);
	void environment_set_tonemap_agx_contrast(RID p_env, float p_agx_contrast);
	void environment_set_fog(RID p_env, bool p_enable, const Color &p_light_color, float p_light_energy, float p_sun_scatter, float p_density, float p_height, float p_height_density, float p_aerial_perspective, float p_sky_affect, RenderingServer::EnvironmentFogMode p_mode = RenderingServer::ENV_FOG_MODE_EXPONENTIAL);
	void environment_set_fog_depth(RID p_env, float p_curve, float p_begin, float p_end);
	void environment_set_volumetric_fog(RID p_env, bool p_enable, float p_density, const Color &p_albedo, const Color &p_emission, float p_emission_energy, float p_anisotropy, float p_length, float p_detail_spread, float p_gi_inject, bool p_temporal_reprojection, float p_temporal_reprojection_amount, float p_ambient_inject, float p_sky_affect);
	void environment_set_glow(RID p_env, bool p_enable, Vector<float> p_levels, float p_intensity, float p_strength, float p_mix, float p_bloom_threshold, RenderingServer::EnvironmentGlowBlendMode p_blend_mode, float p_hdr_bleed_threshold, float p_hdr_bleed_scale, float p_hdr_luminance_cap, float p_glow_map_strength, RID p_glow_map);
	void environment_set_ssr(RID p_env, bool p_enable, int p_max_steps, float p_fade_in, float p_fade_out, float p_depth_tolerance);
	void environment_set_ssao(RID p_env, bool p_enable, float p_radius, float p_intensity, float p_power, float p_detail, float p_horizon, float p_sharpness, float p_light_affect, float p_ao_channel_affect);
	void environment_set_ssil(RID p_env, bool p_enable, float p_radius, float p_intensity, float p_sharpness, float p_normal_rejection);
	void environment_set_sdfgi(RID p_env, bool p_enable, int p_cascades, float p_min_cell_size, RenderingServer::EnvironmentSDFGIYScale p_y_scale, bool p_use_occlusion, float p_bounce_feedback, bool p_read_sky, float p_energy, float p_normal_bias, float p_probe_bias);
	void environment_set_adjustment(RID p_env, bool p_enable, float p_brightness, float p_contrast, float p_saturation, bool p_use_1d_color_correction, RID p_color_correction);

#define ENV_FIELD(m_type, m_name, m_default, m_invalid) \
	m_type environment_get_##m_name(RID p_env) const { return environment_storage.environment_get_##m_name(p_env); }
#define ENV_FIELD_NO_GETTER(m_type, m_name, m_default)
#include "servers/rendering/storage/environment_storage_fields.inc"
#undef ENV_FIELD
#undef ENV_FIELD_NO_GETTER

	float environment_get_white(RID p_env, bool p_limit_agx_white) const { return environment_storage.environment_get_white(p_env, p_limit_agx_white); }
	void environment_get_tonemap_parameters(RID p_env, bool p_limit_agx_white, float *r_tonemap_parameters) const { environment_storage.environment_get_tonemap_parameters(p_env, p_limit_agx_white, r_tonemap_parameters); }
};
