#pragma once

// The scene renderer of the dummy renderer: it accepts every call and draws
// nothing. Its environment and compositor storages are the real ones, its
// geometry instances are real do-nothing records (so instances bind to
// meshes and multimeshes), its render buffers keep the last configuration
// they were given, and everything else answers neutral values.

#include "core/io/image.h"
#include "servers/rendering/renderer_geometry_instance.h"
#include "servers/rendering/renderer_scene_render.h"

class RasterizerSceneDummy : public RendererSceneRender {
public:
	// Render buffers that build nothing; they keep what they were told.
	class RenderSceneBuffersDummy : public RenderSceneBuffers {
		OVCLASS(RenderSceneBuffersDummy, RenderSceneBuffers);

	public:
		// The values of the last configure() call.
		RID render_target;
		Vector2i internal_size;
		Vector2i target_size;
		uint32_t view_count = 0;
		RenderingServer::ViewportScaling3DMode scaling_3d_mode = (RenderingServer::ViewportScaling3DMode)255;
		RenderingServer::ViewportMSAA msaa_3d = RenderingServer::VIEWPORT_MSAA_DISABLED;
		RenderingServer::ViewportScreenSpaceAA screen_space_aa = RenderingServer::VIEWPORT_SCREEN_SPACE_AA_DISABLED;
		RenderingServer::ViewportAnisotropicFiltering anisotropic_filtering_level = RenderingServer::VIEWPORT_ANISOTROPY_4X;
		float fsr_sharpness = 0.0f;
		float texture_mipmap_bias = 0.0f;
		bool use_taa = false;
		bool use_debanding = false;
		int configure_count = 0;

		virtual void configure(const RenderSceneBuffersConfiguration *p_config) override;
		virtual void set_fsr_sharpness(float p_fsr_sharpness) override { fsr_sharpness = p_fsr_sharpness; }
		virtual void set_texture_mipmap_bias(float p_texture_mipmap_bias) override { texture_mipmap_bias = p_texture_mipmap_bias; }
		virtual void set_anisotropic_filtering_level(RenderingServer::ViewportAnisotropicFiltering p_level) override { anisotropic_filtering_level = p_level; }
		virtual void set_use_debanding(bool p_use_debanding) override { use_debanding = p_use_debanding; }
	};

	// A geometry instance that keeps its common settings and draws nothing.
	class GeometryInstanceDummy : public RenderGeometryInstanceBase {
	public:
		Data data_record;

		virtual void _mark_dirty() override {}
		virtual void set_use_lightmap(RID p_lightmap_instance, const Rect2 &p_lightmap_uv_scale, int p_lightmap_slice_index) override {}
		virtual void set_lightmap_capture(const Color *p_sh9) override {}

		virtual void reset_paired_lights() override {}
		virtual void set_paired_light(RID p_light_instance, uint32_t p_type, uint32_t p_slot) override {}
		virtual void set_paired_reflection_probes(const RID *p_reflection_probe_instances, uint32_t p_reflection_probe_instance_count) override {}
		virtual void set_paired_decals(const RID *p_decal_instances, uint32_t p_decal_instance_count) override {}
		virtual void set_paired_voxel_gi(const RID *p_voxel_gi_instances, uint32_t p_voxel_gi_instance_count) override {}
		virtual void set_shadow_pairing_flags(bool p_cast_shadows, bool p_receive_shadows) override {}

		GeometryInstanceDummy() { data = &data_record; }
	};

	/* Geometry instances: real records that do nothing. */

	virtual RenderGeometryInstance *geometry_instance_create(RID p_base) override;
	virtual void geometry_instance_free(RenderGeometryInstance *p_geometry_instance) override;
	virtual uint32_t geometry_instance_get_pair_mask() override { return 0; }

	virtual uint32_t get_max_lights_total() override { return 0; }
	virtual uint32_t get_max_lights_per_instance() override { return 0; }

	virtual void mesh_generate_pipelines(RID p_mesh, bool p_background_compilation) override {}
	virtual uint32_t get_pipeline_compilations(RenderingServer::PipelineSource p_source) override { return 0; }

	/* SDFGI: nothing is ever pending. */

	virtual void sdfgi_update(const Ref<RenderSceneBuffers> &p_render_buffers, RID p_environment, const Vector3 &p_world_position) override {}
	virtual int sdfgi_get_pending_region_count(const Ref<RenderSceneBuffers> &p_render_buffers) const override { return 0; }
	virtual AABB sdfgi_get_pending_region_bounds(const Ref<RenderSceneBuffers> &p_render_buffers, int p_region) const override { return AABB(); }
	virtual uint32_t sdfgi_get_pending_region_cascade(const Ref<RenderSceneBuffers> &p_render_buffers, int p_region) const override { return 0; }

	/* Skies: no records. */

	virtual RID sky_allocate() override { return RID(); }
	virtual void sky_initialize(RID p_rid) override {}
	virtual void sky_set_radiance_size(RID p_sky, int p_radiance_size) override {}
	virtual void sky_set_mode(RID p_sky, RenderingServer::SkyMode p_mode) override {}
	virtual void sky_set_material(RID p_sky, RID p_material) override {}
	virtual Ref<Image> sky_bake_panorama(RID p_sky, float p_energy, bool p_bake_irradiance, const Vector2i &p_size) override { return Ref<Image>(); }

	virtual void environment_set_volumetric_fog_volume_size(int p_size, int p_depth) override {}
	virtual void environment_set_volumetric_fog_filter_active(bool p_enable) override {}
	virtual void environment_glow_set_use_bicubic_upscale(bool p_enable) override {}
	virtual void environment_set_ssr_half_size(bool p_half_size) override {}
	virtual void environment_set_ssr_roughness_quality(RenderingServer::EnvironmentSSRRoughnessQuality p_quality) override {}
	virtual void environment_set_ssao_quality(RenderingServer::EnvironmentSSAOQuality p_quality, bool p_half_size, float p_adaptive_target, int p_blur_passes, float p_fadeout_from, float p_fadeout_to) override {}
	virtual void environment_set_ssil_quality(RenderingServer::EnvironmentSSILQuality p_quality, bool p_half_size, float p_adaptive_target, int p_blur_passes, float p_fadeout_from, float p_fadeout_to) override {}
	virtual void environment_set_sdfgi_ray_count(RenderingServer::EnvironmentSDFGIRayCount p_ray_count) override {}
	virtual void environment_set_sdfgi_frames_to_converge(RenderingServer::EnvironmentSDFGIFramesToConverge p_frames) override {}
	virtual void environment_set_sdfgi_frames_to_update_light(RenderingServer::EnvironmentSDFGIFramesToUpdateLight p_update) override {}
	virtual Ref<Image> environment_bake_panorama(RID p_env, bool p_bake_irradiance, const Vector2i &p_size) override { return Ref<Image>(); }

	virtual void positional_soft_shadow_filter_set_quality(RenderingServer::ShadowQuality p_quality) override {}
	virtual void directional_soft_shadow_filter_set_quality(RenderingServer::ShadowQuality p_quality) override {}

	/* Fog volume and VoxelGI instances: no records. */

	virtual RID fog_volume_instance_create(RID p_fog_volume) override { return RID(); }
	virtual void fog_volume_instance_set_transform(RID p_fog_volume_instance, const Transform3D &p_transform) override {}
	virtual void fog_volume_instance_set_active(RID p_fog_volume_instance, bool p_active) override {}
	virtual RID fog_volume_instance_get_volume(RID p_fog_volume_instance) const override { return RID(); }
	virtual Vector3 fog_volume_instance_get_position(RID p_fog_volume_instance) const override { return Vector3(); }

	virtual RID voxel_gi_instance_create(RID p_voxel_gi) override { return RID(); }
	virtual void voxel_gi_instance_set_transform_to_data(RID p_probe, const Transform3D &p_xform) override {}
	virtual bool voxel_gi_needs_update(RID p_probe) const override { return false; }
	virtual void voxel_gi_update(RID p_probe, bool p_update_light_instances, const Vector<RID> &p_light_instances, const PagedArray<RenderGeometryInstance *> &p_dynamic_objects) override {}
	virtual void voxel_gi_set_quality(RenderingServer::VoxelGIQuality p_quality) override {}

	/* Rendering: nothing is drawn. */

	virtual void render_scene(const Ref<RenderSceneBuffers> &p_render_buffers, const CameraData *p_camera_data, const CameraData *p_prev_camera_data, const PagedArray<RenderGeometryInstance *> &p_instances, const PagedArray<RID> &p_lights, const PagedArray<RID> &p_reflection_probes, const PagedArray<RID> &p_voxel_gi_instances, const PagedArray<RID> &p_decals, const PagedArray<RID> &p_lightmaps, const PagedArray<RID> &p_fog_volumes, RID p_environment, RID p_camera_attributes, RID p_compositor, RID p_shadow_atlas, RID p_occluder_debug_tex, RID p_reflection_atlas, RID p_reflection_probe, int p_reflection_probe_pass, float p_screen_mesh_lod_threshold, const RenderShadowPass *p_render_shadows, int p_render_shadow_count, const RenderSdfgiRegion *p_render_sdfgi_regions, int p_render_sdfgi_region_count, const SdfgiStaticLightUpdate *p_sdfgi_update_data, RenderInfo *r_render_info = nullptr) override {}
	virtual void render_material(const Transform3D &p_cam_transform, const Projection &p_cam_projection, bool p_cam_orthogonal, const PagedArray<RenderGeometryInstance *> &p_instances, RID p_framebuffer, const Rect2i &p_region) override {}
	virtual void render_particle_collider_heightfield(RID p_collider, const Transform3D &p_transform, const PagedArray<RenderGeometryInstance *> &p_instances) override {}

	virtual void set_scene_pass(uint64_t p_pass) override {}
	virtual void set_time(double p_time, double p_step) override {}
	virtual void set_debug_draw_mode(RenderingServer::ViewportDebugDraw p_debug_draw) override {}

	virtual Ref<RenderSceneBuffers> render_buffers_create() override;
	virtual void gi_set_use_half_resolution(bool p_enable) override {}

	virtual void screen_space_roughness_limiter_set_active(bool p_enable, float p_amount, float p_limit) override {}
	virtual bool screen_space_roughness_limiter_is_active() const override { return false; }

	virtual void sub_surface_scattering_set_quality(RenderingServer::SubSurfaceScatteringQuality p_quality) override {}
	virtual void sub_surface_scattering_set_scale(float p_scale, float p_depth_scale) override {}

	virtual TypedArray<Image> bake_render_uv2(RID p_base, const TypedArray<RID> &p_material_overrides, const Vector2i &p_image_size) override { return TypedArray<Image>(); }

	// Frees environments, compositors, compositor effects and camera attributes.
	virtual bool free(RID p_rid) override;

	virtual void set_debug_probe_selection(const Vector3 &p_position, const Vector3 &p_dir) override {}

	virtual void decals_set_filter(RenderingServer::DecalFilter p_filter) override {}
	virtual void light_projectors_set_filter(RenderingServer::LightProjectorFilter p_filter) override {}
	virtual void lightmaps_set_bicubic_filter(bool p_enable) override {}
	virtual void material_set_use_debanding(bool p_enable) override {}

	virtual void update() override {}

	RasterizerSceneDummy() {}
	virtual ~RasterizerSceneDummy() {}
};
