#include "servers/rendering/renderer_scene_cull.h"

#include "core/config/project_settings.h"
#include "core/object/worker_thread_pool.h"
#include "servers/rendering/renderer_compositor.h"
#include "servers/rendering/renderer_scene_occlusion_cull.h"
#include "servers/rendering/rendering_light_culler.h"
#include "servers/rendering/rendering_server_globals.h"
#include "servers/rendering/storage/light_storage.h"
#include "servers/rendering/storage/mesh_storage.h"
#include "servers/rendering/storage/particles_storage.h"

RendererSceneCull *RendererSceneCull::singleton = nullptr;

/* RECORDS */

void RendererSceneCull::VisibilityArray::_update_idx(InstanceVisibilityData &r_element, uint64_t p_idx) {
	Instance *instance = r_element.instance;
	instance->visibility_index = (int32_t)p_idx;
	if (instance->scenario && instance->array_index != -1) {
		instance->scenario->instance_data[instance->array_index].visibility_index = (int32_t)p_idx;
	}
}

RendererSceneCull::InstanceReflectionProbeData::~InstanceReflectionProbeData() {
	if (update_list.in_list() && RendererSceneCull::singleton) {
		RendererSceneCull::singleton->probe_render_list.remove(&update_list);
	}
}

RendererSceneCull::InstanceVoxelGIData::~InstanceVoxelGIData() {
	if (update_element.in_list() && RendererSceneCull::singleton) {
		RendererSceneCull::singleton->voxel_gi_update_list.remove(&update_element);
	}
}

RendererSceneCull::InstanceVisibilityNotifierData::~InstanceVisibilityNotifierData() {
	if (list_element.in_list() && RendererSceneCull::singleton) {
		RendererSceneCull::singleton->visible_notifiers.remove(&list_element);
	}
}

RendererSceneCull::Scenario::~Scenario() {
	if (directional_lights) {
		memdelete(directional_lights);
		directional_lights = nullptr;
	}
}

RendererSceneCull::Instance::Instance() :
		scenario_item(this),
		update_item(this) {
	dependency_tracker.userdata = this;
	dependency_tracker.changed_callback = &dependency_changed;
	dependency_tracker.deleted_callback = &dependency_deleted;
}

RendererSceneCull::Instance::~Instance() {
	if (base_data) {
		memdelete(base_data);
		base_data = nullptr;
	}
	if (custom_aabb) {
		memdelete(custom_aabb);
		custom_aabb = nullptr;
	}
}

void RendererSceneCull::Instance::dependency_changed(Dependency::DependencyChangedNotification p_notification, DependencyTracker *p_tracker) {
	Instance *instance = static_cast<Instance *>(p_tracker->userdata);
	RendererSceneCull *server = RendererSceneCull::singleton;
	switch (p_notification) {
		case Dependency::DEPENDENCY_CHANGED_AABB:
		case Dependency::DEPENDENCY_CHANGED_SKELETON_DATA:
		case Dependency::DEPENDENCY_CHANGED_SKELETON_BONES:
			server->_instance_queue_update(instance, true, false);
			break;
		case Dependency::DEPENDENCY_CHANGED_MATERIAL:
		case Dependency::DEPENDENCY_CHANGED_MULTIMESH_VISIBLE_INSTANCES:
			server->_instance_queue_update(instance, false, true);
			break;
		case Dependency::DEPENDENCY_CHANGED_MESH:
		case Dependency::DEPENDENCY_CHANGED_MULTIMESH:
		case Dependency::DEPENDENCY_CHANGED_PARTICLES:
		case Dependency::DEPENDENCY_CHANGED_DECAL:
		case Dependency::DEPENDENCY_CHANGED_LIGHT:
			server->_instance_queue_update(instance, true, true);
			break;
		case Dependency::DEPENDENCY_CHANGED_LIGHT_SOFT_SHADOW_AND_PROJECTOR:
		case Dependency::DEPENDENCY_CHANGED_REFLECTION_PROBE:
		case Dependency::DEPENDENCY_CHANGED_CULL_MASK:
			// These change what the instance pairs with: drop its pairs and
			// place it again.
			if (instance->indexer_id.is_valid()) {
				server->_unpair_instance(instance);
				server->_instance_queue_update(instance, true, true);
			}
			break;
		default:
			break;
	}
}

void RendererSceneCull::Instance::dependency_deleted(const RID &p_dependency, DependencyTracker *p_tracker) {
	Instance *instance = static_cast<Instance *>(p_tracker->userdata);
	RendererSceneCull *server = RendererSceneCull::singleton;
	const RID self = instance->self;

	if (p_dependency == instance->base) {
		server->instance_set_base(self, RID());
		return;
	}
	if (p_dependency == instance->skeleton) {
		server->instance_attach_skeleton(self, RID());
		return;
	}
	if (p_dependency == instance->material_override) {
		server->instance_geometry_set_material_override(self, RID());
	}
	if (p_dependency == instance->material_overlay) {
		server->instance_geometry_set_material_overlay(self, RID());
	}
	for (int i = 0; i < instance->materials.size(); i++) {
		if (instance->materials[i] == p_dependency) {
			server->instance_set_surface_override_material(self, i, RID());
		}
	}
	if (instance->base_type == RenderingServer::INSTANCE_PARTICLES) {
		if (RSG::particles_storage->particles_get_process_material(instance->base) == p_dependency) {
			RSG::particles_storage->particles_set_process_material(instance->base, RID());
		}
	}
	server->_instance_queue_update(instance, false, true);
}

/* CULL RESULTS */

void RendererSceneCull::SceneCullResult::init(PagedArrayPool<RID> *p_rid_pool, PagedArrayPool<RenderGeometryInstance *> *p_geometry_pool, PagedArrayPool<Instance *> *p_instance_pool) {
	visible_geometry.set_page_pool(p_geometry_pool);
	visible_lights.set_page_pool(p_instance_pool);
	visible_light_instances.set_page_pool(p_rid_pool);
	visible_lightmaps.set_page_pool(p_rid_pool);
	visible_reflection_probes.set_page_pool(p_rid_pool);
	visible_decals.set_page_pool(p_rid_pool);
	visible_voxel_gi.set_page_pool(p_rid_pool);
	visible_mesh_instances.set_page_pool(p_rid_pool);
	visible_fog_volumes.set_page_pool(p_rid_pool);
	for (uint32_t i = 0; i < MAX_DIRECTIONAL_LIGHTS; i++) {
		for (uint32_t j = 0; j < MAX_DIRECTIONAL_LIGHT_CASCADES; j++) {
			shadow_casters[i][j].set_page_pool(p_geometry_pool);
		}
	}
	for (uint32_t i = 0; i < MAX_SDFGI_REGIONS; i++) {
		sdfgi_region_geometry[i].set_page_pool(p_geometry_pool);
	}
	for (uint32_t i = 0; i < MAX_SDFGI_CASCADES; i++) {
		sdfgi_cascade_lights[i].set_page_pool(p_rid_pool);
	}
}

void RendererSceneCull::SceneCullResult::clear() {
	visible_geometry.reset();
	visible_lights.reset();
	visible_light_instances.reset();
	visible_lightmaps.reset();
	visible_reflection_probes.reset();
	visible_decals.reset();
	visible_voxel_gi.reset();
	visible_mesh_instances.reset();
	visible_fog_volumes.reset();
	for (uint32_t i = 0; i < MAX_DIRECTIONAL_LIGHTS; i++) {
		for (uint32_t j = 0; j < MAX_DIRECTIONAL_LIGHT_CASCADES; j++) {
			shadow_casters[i][j].reset();
		}
	}
	for (uint32_t i = 0; i < MAX_SDFGI_REGIONS; i++) {
		sdfgi_region_geometry[i].reset();
	}
	for (uint32_t i = 0; i < MAX_SDFGI_CASCADES; i++) {
		sdfgi_cascade_lights[i].reset();
	}
}

void RendererSceneCull::SceneCullResult::append_from(SceneCullResult &p_other) {
	visible_geometry.merge_unordered(p_other.visible_geometry);
	visible_lights.merge_unordered(p_other.visible_lights);
	visible_light_instances.merge_unordered(p_other.visible_light_instances);
	visible_lightmaps.merge_unordered(p_other.visible_lightmaps);
	visible_reflection_probes.merge_unordered(p_other.visible_reflection_probes);
	visible_decals.merge_unordered(p_other.visible_decals);
	visible_voxel_gi.merge_unordered(p_other.visible_voxel_gi);
	visible_mesh_instances.merge_unordered(p_other.visible_mesh_instances);
	visible_fog_volumes.merge_unordered(p_other.visible_fog_volumes);
	for (uint32_t i = 0; i < MAX_DIRECTIONAL_LIGHTS; i++) {
		for (uint32_t j = 0; j < MAX_DIRECTIONAL_LIGHT_CASCADES; j++) {
			shadow_casters[i][j].merge_unordered(p_other.shadow_casters[i][j]);
		}
	}
	for (uint32_t i = 0; i < MAX_SDFGI_REGIONS; i++) {
		sdfgi_region_geometry[i].merge_unordered(p_other.sdfgi_region_geometry[i]);
	}
	for (uint32_t i = 0; i < MAX_SDFGI_CASCADES; i++) {
		sdfgi_cascade_lights[i].merge_unordered(p_other.sdfgi_cascade_lights[i]);
	}
}

/* FORWARDED OPERATIONS */

RID RendererSceneCull::occluder_allocate() {
	return RendererSceneOcclusionCull::get_singleton()->occluder_allocate();
}

void RendererSceneCull::occluder_initialize(RID p_rid) {
	RendererSceneOcclusionCull::get_singleton()->occluder_initialize(p_rid);
}

void RendererSceneCull::occluder_set_mesh(RID p_occluder, const Vector<Vector3> &p_vertices, const Vector<int> &p_indices) {
	RendererSceneOcclusionCull::get_singleton()->occluder_set_mesh(p_occluder, p_vertices, p_indices);
}

void RendererSceneCull::mesh_generate_pipelines(RID p_mesh, bool p_background_compilation) {
	scene_render->mesh_generate_pipelines(p_mesh, p_background_compilation);
}

uint32_t RendererSceneCull::get_pipeline_compilations(RenderingServer::PipelineSource p_source) {
	return scene_render->get_pipeline_compilations(p_source);
}

RID RendererSceneCull::sky_allocate() { return scene_render->sky_allocate(); }
void RendererSceneCull::sky_initialize(RID p_rid) { scene_render->sky_initialize(p_rid); }
void RendererSceneCull::sky_set_radiance_size(RID p_sky, int p_radiance_size) { scene_render->sky_set_radiance_size(p_sky, p_radiance_size); }
void RendererSceneCull::sky_set_mode(RID p_sky, RenderingServer::SkyMode p_samples) { scene_render->sky_set_mode(p_sky, p_samples); }
void RendererSceneCull::sky_set_material(RID p_sky, RID p_material) { scene_render->sky_set_material(p_sky, p_material); }
Ref<Image> RendererSceneCull::sky_bake_panorama(RID p_sky, float p_energy, bool p_bake_irradiance, const Vector2i &p_size) { return scene_render->sky_bake_panorama(p_sky, p_energy, p_bake_irradiance, p_size); }

RID RendererSceneCull::compositor_effect_allocate() { return scene_render->compositor_effect_allocate(); }
void RendererSceneCull::compositor_effect_initialize(RID p_rid) { scene_render->compositor_effect_initialize(p_rid); }
bool RendererSceneCull::is_compositor_effect(RID p_compositor) const { return scene_render->is_compositor_effect(p_compositor); }
void RendererSceneCull::compositor_effect_set_enabled(RID p_compositor, bool p_enabled) { scene_render->compositor_effect_set_enabled(p_compositor, p_enabled); }
void RendererSceneCull::compositor_effect_set_callback(RID p_compositor, RenderingServer::CompositorEffectCallbackType p_callback_type, const Callable &p_callback) { scene_render->compositor_effect_set_callback(p_compositor, p_callback_type, p_callback); }
void RendererSceneCull::compositor_effect_set_flag(RID p_compositor, RenderingServer::CompositorEffectFlags p_flag, bool p_set) { scene_render->compositor_effect_set_flag(p_compositor, p_flag, p_set); }
RID RendererSceneCull::compositor_allocate() { return scene_render->compositor_allocate(); }
void RendererSceneCull::compositor_initialize(RID p_rid) { scene_render->compositor_initialize(p_rid); }
bool RendererSceneCull::is_compositor(RID p_compositor) const { return scene_render->is_compositor(p_compositor); }
void RendererSceneCull::compositor_set_compositor_effects(RID p_compositor, const TypedArray<RID> &p_effects) { scene_render->compositor_set_compositor_effects(p_compositor, p_effects); }

RID RendererSceneCull::environment_allocate() { return scene_render->environment_allocate(); }
void RendererSceneCull::environment_initialize(RID p_rid) { scene_render->environment_initialize(p_rid); }
bool RendererSceneCull::is_environment(RID p_environment) const { return scene_render->is_environment(p_environment); }

void RendererSceneCull::environment_set_background(RID p_env, RenderingServer::EnvironmentBG p_bg) { scene_render->environment_set_background(p_env, p_bg); }
void RendererSceneCull::environment_set_sky(RID p_env, RID p_sky) { scene_render->environment_set_sky(p_env, p_sky); }
void RendererSceneCull::environment_set_sky_custom_fov(RID p_env, float p_scale) { scene_render->environment_set_sky_custom_fov(p_env, p_scale); }
void RendererSceneCull::environment_set_sky_orientation(RID p_env, const Basis &p_orientation) { scene_render->environment_set_sky_orientation(p_env, p_orientation); }
void RendererSceneCull::environment_set_bg_color(RID p_env, const Color &p_color) { scene_render->environment_set_bg_color(p_env, p_color); }
void RendererSceneCull::environment_set_bg_energy(RID p_env, float p_multiplier, float p_exposure_value) { scene_render->environment_set_bg_energy(p_env, p_multiplier, p_exposure_value); }
void RendererSceneCull::environment_set_canvas_max_layer(RID p_env, int p_max_layer) { scene_render->environment_set_canvas_max_layer(p_env, p_max_layer); }
void RendererSceneCull::environment_set_ambient_light(RID p_env, const Color &p_color, RenderingServer::EnvironmentAmbientSource p_ambient, float p_energy, float p_sky_contribution, RenderingServer::EnvironmentReflectionSource p_reflection_source) { scene_render->environment_set_ambient_light(p_env, p_color, p_ambient, p_energy, p_sky_contribution, p_reflection_source); }
void RendererSceneCull::environment_set_camera_feed_id(RID p_env, int p_camera_feed_id) { scene_render->environment_set_camera_feed_id(p_env, p_camera_feed_id); }
void RendererSceneCull::environment_set_tonemap(RID p_env, RenderingServer::EnvironmentToneMapper p_tone_mapper, float p_exposure, float p_white) { scene_render->environment_set_tonemap(p_env, p_tone_mapper, p_exposure, p_white); }
void RendererSceneCull::environment_set_tonemap_agx_contrast(RID p_env, float p_agx_contrast) { scene_render->environment_set_tonemap_agx_contrast(p_env, p_agx_contrast); }
float RendererSceneCull::environment_get_white(RID p_env, bool p_limit_agx_white) const { return scene_render->environment_get_white(p_env, p_limit_agx_white); }
void RendererSceneCull::environment_set_fog(RID p_env, bool p_enable, const Color &p_light_color, float p_light_energy, float p_sun_scatter, float p_density, float p_height, float p_height_density, float p_aerial_perspective, float p_sky_affect, RenderingServer::EnvironmentFogMode p_mode) { scene_render->environment_set_fog(p_env, p_enable, p_light_color, p_light_energy, p_sun_scatter, p_density, p_height, p_height_density, p_aerial_perspective, p_sky_affect, p_mode); }
void RendererSceneCull::environment_set_fog_depth(RID p_env, float p_curve, float p_begin, float p_end) { scene_render->environment_set_fog_depth(p_env, p_curve, p_begin, p_end); }
void RendererSceneCull::environment_set_volumetric_fog(RID p_env, bool p_enable, float p_density, const Color &p_albedo, const Color &p_emission, float p_emission_energy, float p_anisotropy, float p_length, float p_detail_spread, float p_gi_inject, bool p_temporal_reprojection, float p_temporal_reprojection_amount, float p_ambient_inject, float p_sky_affect) { scene_render->environment_set_volumetric_fog(p_env, p_enable, p_density, p_albedo, p_emission, p_emission_energy, p_anisotropy, p_length, p_detail_spread, p_gi_inject, p_temporal_reprojection, p_temporal_reprojection_amount, p_ambient_inject, p_sky_affect); }
void RendererSceneCull::environment_set_volumetric_fog_volume_size(int p_size, int p_depth) { scene_render->environment_set_volumetric_fog_volume_size(p_size, p_depth); }
void RendererSceneCull::environment_set_volumetric_fog_filter_active(bool p_enable) { scene_render->environment_set_volumetric_fog_filter_active(p_enable); }
void RendererSceneCull::environment_set_glow(RID p_env, bool p_enable, Vector<float> p_levels, float p_intensity, float p_strength, float p_mix, float p_bloom_threshold, RenderingServer::EnvironmentGlowBlendMode p_blend_mode, float p_hdr_bleed_threshold, float p_hdr_bleed_scale, float p_hdr_luminance_cap, float p_glow_map_strength, RID p_glow_map) { scene_render->environment_set_glow(p_env, p_enable, p_levels, p_intensity, p_strength, p_mix, p_bloom_threshold, p_blend_mode, p_hdr_bleed_threshold, p_hdr_bleed_scale, p_hdr_luminance_cap, p_glow_map_strength, p_glow_map); }
void RendererSceneCull::environment_glow_set_use_bicubic_upscale(bool p_enable) { scene_render->environment_glow_set_use_bicubic_upscale(p_enable); }
void RendererSceneCull::environment_set_ssr(RID p_env, bool p_enable, int p_max_steps, float p_fade_in, float p_fade_out, float p_depth_tolerance) { scene_render->environment_set_ssr(p_env, p_enable, p_max_steps, p_fade_in, p_fade_out, p_depth_tolerance); }
void RendererSceneCull::environment_set_ssr_half_size(bool p_half_size) { scene_render->environment_set_ssr_half_size(p_half_size); }
void RendererSceneCull::environment_set_ssr_roughness_quality(RenderingServer::EnvironmentSSRRoughnessQuality p_quality) { scene_render->environment_set_ssr_roughness_quality(p_quality); }
void RendererSceneCull::environment_set_ssao(RID p_env, bool p_enable, float p_radius, float p_intensity, float p_power, float p_detail, float p_horizon, float p_sharpness, float p_light_affect, float p_ao_channel_affect) { scene_render->environment_set_ssao(p_env, p_enable, p_radius, p_intensity, p_power, p_detail, p_horizon, p_sharpness, p_light_affect, p_ao_channel_affect); }
void RendererSceneCull::environment_set_ssao_quality(RenderingServer::EnvironmentSSAOQuality p_quality, bool p_half_size, float p_adaptive_target, int p_blur_passes, float p_fadeout_from, float p_fadeout_to) { scene_render->environment_set_ssao_quality(p_quality, p_half_size, p_adaptive_target, p_blur_passes, p_fadeout_from, p_fadeout_to); }
void RendererSceneCull::environment_set_ssil(RID p_env, bool p_enable, float p_radius, float p_intensity, float p_sharpness, float p_normal_rejection) { scene_render->environment_set_ssil(p_env, p_enable, p_radius, p_intensity, p_sharpness, p_normal_rejection); }
void RendererSceneCull::environment_set_ssil_quality(RenderingServer::EnvironmentSSILQuality p_quality, bool p_half_size, float p_adaptive_target, int p_blur_passes, float p_fadeout_from, float p_fadeout_to) { scene_render->environment_set_ssil_quality(p_quality, p_half_size, p_adaptive_target, p_blur_passes, p_fadeout_from, p_fadeout_to); }
void RendererSceneCull::environment_set_sdfgi(RID p_env, bool p_enable, int p_cascades, float p_min_cell_size, RenderingServer::EnvironmentSDFGIYScale p_y_scale, bool p_use_occlusion, float p_bounce_feedback, bool p_read_sky, float p_energy, float p_normal_bias, float p_probe_bias) { scene_render->environment_set_sdfgi(p_env, p_enable, p_cascades, p_min_cell_size, p_y_scale, p_use_occlusion, p_bounce_feedback, p_read_sky, p_energy, p_normal_bias, p_probe_bias); }
void RendererSceneCull::environment_set_sdfgi_ray_count(RenderingServer::EnvironmentSDFGIRayCount p_ray_count) { scene_render->environment_set_sdfgi_ray_count(p_ray_count); }
void RendererSceneCull::environment_set_sdfgi_frames_to_converge(RenderingServer::EnvironmentSDFGIFramesToConverge p_frames) { scene_render->environment_set_sdfgi_frames_to_converge(p_frames); }
void RendererSceneCull::environment_set_sdfgi_frames_to_update_light(RenderingServer::EnvironmentSDFGIFramesToUpdateLight p_update) { scene_render->environment_set_sdfgi_frames_to_update_light(p_update); }
void RendererSceneCull::environment_set_adjustment(RID p_env, bool p_enable, float p_brightness, float p_contrast, float p_saturation, bool p_use_1d_color_correction, RID p_color_correction) { scene_render->environment_set_adjustment(p_env, p_enable, p_brightness, p_contrast, p_saturation, p_use_1d_color_correction, p_color_correction); }
Ref<Image> RendererSceneCull::environment_bake_panorama(RID p_env, bool p_bake_irradiance, const Vector2i &p_size) { return scene_render->environment_bake_panorama(p_env, p_bake_irradiance, p_size); }

// The plain environment getters: one argument, forwarded by name.
#define FORWARD_ENV_GET(m_type, m_name) \
	m_type RendererSceneCull::environment_get_##m_name(RID p_env) const { return scene_render->environment_get_##m_name(p_env); }

FORWARD_ENV_GET(RenderingServer::EnvironmentBG, background)
FORWARD_ENV_GET(RID, sky)
FORWARD_ENV_GET(float, sky_custom_fov)
FORWARD_ENV_GET(Basis, sky_orientation)
FORWARD_ENV_GET(Color, bg_color)
FORWARD_ENV_GET(float, bg_energy_multiplier)
FORWARD_ENV_GET(float, bg_intensity)
FORWARD_ENV_GET(int, canvas_max_layer)
FORWARD_ENV_GET(RenderingServer::EnvironmentAmbientSource, ambient_source)
FORWARD_ENV_GET(Color, ambient_light)
FORWARD_ENV_GET(float, ambient_light_energy)
FORWARD_ENV_GET(float, ambient_sky_contribution)
FORWARD_ENV_GET(RenderingServer::EnvironmentReflectionSource, reflection_source)
FORWARD_ENV_GET(RenderingServer::EnvironmentToneMapper, tone_mapper)
FORWARD_ENV_GET(float, exposure)
FORWARD_ENV_GET(bool, fog_enabled)
FORWARD_ENV_GET(RenderingServer::EnvironmentFogMode, fog_mode)
FORWARD_ENV_GET(Color, fog_light_color)
FORWARD_ENV_GET(float, fog_light_energy)
FORWARD_ENV_GET(float, fog_sun_scatter)
FORWARD_ENV_GET(float, fog_density)
FORWARD_ENV_GET(float, fog_height)
FORWARD_ENV_GET(float, fog_height_density)
FORWARD_ENV_GET(float, fog_aerial_perspective)
FORWARD_ENV_GET(float, fog_sky_affect)
FORWARD_ENV_GET(float, fog_depth_curve)
FORWARD_ENV_GET(float, fog_depth_begin)
FORWARD_ENV_GET(float, fog_depth_end)
FORWARD_ENV_GET(bool, volumetric_fog_enabled)
FORWARD_ENV_GET(float, volumetric_fog_density)
FORWARD_ENV_GET(Color, volumetric_fog_scattering)
FORWARD_ENV_GET(Color, volumetric_fog_emission)
FORWARD_ENV_GET(float, volumetric_fog_emission_energy)
FORWARD_ENV_GET(float, volumetric_fog_anisotropy)
FORWARD_ENV_GET(float, volumetric_fog_length)
FORWARD_ENV_GET(float, volumetric_fog_detail_spread)
FORWARD_ENV_GET(float, volumetric_fog_gi_inject)
FORWARD_ENV_GET(float, volumetric_fog_sky_affect)
FORWARD_ENV_GET(bool, volumetric_fog_temporal_reprojection)
FORWARD_ENV_GET(float, volumetric_fog_temporal_reprojection_amount)
FORWARD_ENV_GET(float, volumetric_fog_ambient_inject)
FORWARD_ENV_GET(bool, glow_enabled)
FORWARD_ENV_GET(Vector<float>, glow_levels)
FORWARD_ENV_GET(float, glow_intensity)
FORWARD_ENV_GET(float, glow_strength)
FORWARD_ENV_GET(float, glow_bloom)
FORWARD_ENV_GET(float, glow_mix)
FORWARD_ENV_GET(RenderingServer::EnvironmentGlowBlendMode, glow_blend_mode)
FORWARD_ENV_GET(float, glow_hdr_bleed_threshold)
FORWARD_ENV_GET(float, glow_hdr_luminance_cap)
FORWARD_ENV_GET(float, glow_hdr_bleed_scale)
FORWARD_ENV_GET(float, glow_map_strength)
FORWARD_ENV_GET(RID, glow_map)
FORWARD_ENV_GET(bool, ssr_enabled)
FORWARD_ENV_GET(int, ssr_max_steps)
FORWARD_ENV_GET(float, ssr_fade_in)
FORWARD_ENV_GET(float, ssr_fade_out)
FORWARD_ENV_GET(float, ssr_depth_tolerance)
FORWARD_ENV_GET(bool, ssao_enabled)
FORWARD_ENV_GET(float, ssao_radius)
FORWARD_ENV_GET(float, ssao_intensity)
FORWARD_ENV_GET(float, ssao_power)
FORWARD_ENV_GET(float, ssao_detail)
FORWARD_ENV_GET(float, ssao_horizon)
FORWARD_ENV_GET(float, ssao_sharpness)
FORWARD_ENV_GET(float, ssao_direct_light_affect)
FORWARD_ENV_GET(float, ssao_ao_channel_affect)
FORWARD_ENV_GET(bool, ssil_enabled)
FORWARD_ENV_GET(float, ssil_radius)
FORWARD_ENV_GET(float, ssil_intensity)
FORWARD_ENV_GET(float, ssil_sharpness)
FORWARD_ENV_GET(float, ssil_normal_rejection)
FORWARD_ENV_GET(bool, sdfgi_enabled)
FORWARD_ENV_GET(int, sdfgi_cascades)
FORWARD_ENV_GET(float, sdfgi_min_cell_size)
FORWARD_ENV_GET(bool, sdfgi_use_occlusion)
FORWARD_ENV_GET(float, sdfgi_bounce_feedback)
FORWARD_ENV_GET(bool, sdfgi_read_sky_light)
FORWARD_ENV_GET(float, sdfgi_energy)
FORWARD_ENV_GET(float, sdfgi_normal_bias)
FORWARD_ENV_GET(float, sdfgi_probe_bias)
FORWARD_ENV_GET(RenderingServer::EnvironmentSDFGIYScale, sdfgi_y_scale)
FORWARD_ENV_GET(bool, adjustments_enabled)
FORWARD_ENV_GET(float, adjustments_brightness)
FORWARD_ENV_GET(float, adjustments_contrast)
FORWARD_ENV_GET(float, adjustments_saturation)
FORWARD_ENV_GET(bool, use_1d_color_correction)
FORWARD_ENV_GET(RID, color_correction)

#undef FORWARD_ENV_GET

void RendererSceneCull::screen_space_roughness_limiter_set_active(bool p_enable, float p_amount, float p_limit) { scene_render->screen_space_roughness_limiter_set_active(p_enable, p_amount, p_limit); }
void RendererSceneCull::sub_surface_scattering_set_quality(RenderingServer::SubSurfaceScatteringQuality p_quality) { scene_render->sub_surface_scattering_set_quality(p_quality); }
void RendererSceneCull::sub_surface_scattering_set_scale(float p_scale, float p_depth_scale) { scene_render->sub_surface_scattering_set_scale(p_scale, p_depth_scale); }
void RendererSceneCull::positional_soft_shadow_filter_set_quality(RenderingServer::ShadowQuality p_quality) { scene_render->positional_soft_shadow_filter_set_quality(p_quality); }
void RendererSceneCull::directional_soft_shadow_filter_set_quality(RenderingServer::ShadowQuality p_quality) { scene_render->directional_soft_shadow_filter_set_quality(p_quality); }
Ref<RenderSceneBuffers> RendererSceneCull::render_buffers_create() { return scene_render->render_buffers_create(); }
void RendererSceneCull::gi_set_use_half_resolution(bool p_enable) { scene_render->gi_set_use_half_resolution(p_enable); }
void RendererSceneCull::set_debug_draw_mode(RenderingServer::ViewportDebugDraw p_debug_draw) { scene_render->set_debug_draw_mode(p_debug_draw); }
TypedArray<Image> RendererSceneCull::bake_render_uv2(RID p_base, const TypedArray<RID> &p_material_overrides, const Vector2i &p_image_size) { return scene_render->bake_render_uv2(p_base, p_material_overrides, p_image_size); }
void RendererSceneCull::voxel_gi_set_quality(RenderingServer::VoxelGIQuality p_quality) { scene_render->voxel_gi_set_quality(p_quality); }
void RendererSceneCull::set_debug_probe_selection(const Vector3 &p_position, const Vector3 &p_direction) { scene_render->set_debug_probe_selection(p_position, p_direction); }
void RendererSceneCull::decals_set_filter(RenderingServer::DecalFilter p_filter) { scene_render->decals_set_filter(p_filter); }
void RendererSceneCull::light_projectors_set_filter(RenderingServer::LightProjectorFilter p_filter) { scene_render->light_projectors_set_filter(p_filter); }
void RendererSceneCull::lightmaps_set_bicubic_filter(bool p_enable) { scene_render->lightmaps_set_bicubic_filter(p_enable); }
void RendererSceneCull::material_set_use_debanding(bool p_enable) { scene_render->material_set_use_debanding(p_enable); }

/* INTERPOLATION */

void RendererSceneCull::update_interpolation_tick(bool p_process) {
	RSG::mesh_storage->multimesh_interpolation_tick(p_process);
}

void RendererSceneCull::set_physics_interpolation_enabled(bool p_enabled) {
	interpolation_enabled = p_enabled;
}

void RendererSceneCull::tick() {
	if (interpolation_enabled) {
		update_interpolation_tick(true);
	}
}

void RendererSceneCull::update_interpolation_frame(bool p_process) {
	if (interpolation_enabled) {
		RSG::mesh_storage->multimesh_interpolation_frame(p_process);
	}
}

void RendererSceneCull::set_scene_render(RendererSceneRender *p_scene_render) {
	scene_render = p_scene_render;
	geometry_pair_mask = scene_render->geometry_instance_get_pair_mask();
}

/* PER FRAME */

void RendererSceneCull::update() {
	// The scenario list lives in a member, not on the stack: the frame may run
	// on a pool worker whose stack is small, and the owner may hold many
	// scenarios. Reserved but unbuilt slots are listed too; they do not
	// resolve and are skipped.
	scenario_update_list.clear();
	scenario_rids.get_owned_list(&scenario_update_list);
	for (const RID &rid : scenario_update_list) {
		Scenario *scenario = scenario_rids.get_or_null(rid);
		if (!scenario) {
			continue;
		}
		scenario->indexers[0].optimize_incremental(indexer_update_iterations);
		scenario->indexers[1].optimize_incremental(indexer_update_iterations);
	}

	scene_render->update();
	process_dirty_instances();
	render_particle_colliders();
}

void RendererSceneCull::update_visibility_notifiers() {
	const uint64_t frame = RSG::rasterizer->get_frame_number();
	SelfList<InstanceVisibilityNotifierData> *e = visible_notifiers.first();
	while (e) {
		SelfList<InstanceVisibilityNotifierData> *next = e->next();
		InstanceVisibilityNotifierData *data = e->self();
		if (data->just_visible) {
			data->just_visible = false;
			RSG::utilities->visibility_notifier_call(data->base, true, RSG::threaded);
		} else if (data->visible_in_frame != frame) {
			visible_notifiers.remove(e);
			RSG::utilities->visibility_notifier_call(data->base, false, RSG::threaded);
		}
		e = next;
	}
}

bool RendererSceneCull::free(RID p_rid) {
	if (p_rid.is_null()) {
		return true;
	}

	if (scene_render && scene_render->free(p_rid)) {
		return true;
	}

	if (camera_rids.owns(p_rid)) {
		camera_rids.free(p_rid);
		return true;
	}

	if (scenario_rids.owns(p_rid)) {
		Scenario *scenario = scenario_rids.get_or_null(p_rid);
		if (!scenario) {
			// Reserved but never built: only the slot goes.
			return false;
		}
		while (scenario->instances.first()) {
			instance_set_scenario(scenario->instances.first()->self()->self, RID());
		}
		scenario->instance_aabbs.reset();
		scenario->instance_data.reset();
		RSG::light_storage->shadow_atlas_free(scenario->reflection_probe_shadow_atlas);
		RSG::light_storage->reflection_atlas_free(scenario->reflection_atlas);
		scenario_rids.free(p_rid);
		RendererSceneOcclusionCull::get_singleton()->remove_scenario(p_rid);
		return true;
	}

	if (RendererSceneOcclusionCull::get_singleton()->is_occluder(p_rid)) {
		RendererSceneOcclusionCull::get_singleton()->free_occluder(p_rid);
		return true;
	}

	if (instance_rids.owns(p_rid)) {
		Instance *instance = instance_rids.get_or_null(p_rid);
		if (!instance) {
			return false;
		}
		process_dirty_instances();
		instance_geometry_set_lightmap(p_rid, RID(), Rect2(), 0);
		instance_set_scenario(p_rid, RID());
		instance_set_base(p_rid, RID());
		instance_geometry_set_material_override(p_rid, RID());
		instance_geometry_set_material_overlay(p_rid, RID());
		instance_attach_skeleton(p_rid, RID());
		// Visibility links go with the instance, so no other instance keeps
		// a pointer to it.
		if (instance->visibility_parent) {
			instance_set_visibility_parent(p_rid, RID());
		}
		while (!instance->visibility_dependencies.is_empty()) {
			instance_set_visibility_parent((*instance->visibility_dependencies.begin())->self, RID());
		}
		instance->uniforms.free(instance->self);
		process_dirty_instances();
		instance_rids.free(p_rid);
		return true;
	}

	return false;
}

/* CONSTRUCTION */

RendererSceneCull::RendererSceneCull() :
		instance_bounds_page_pool(PAGE_SIZE),
		instance_record_page_pool(PAGE_SIZE),
		visibility_page_pool(PAGE_SIZE),
		pair_allocator(PAGE_SIZE),
		instance_list_pool(PAGE_SIZE),
		geometry_list_pool(PAGE_SIZE),
		rid_list_pool(PAGE_SIZE) {
	camera_rids.set_description("RendererSceneCull::Camera");
	scenario_rids.set_description("RendererSceneCull::Scenario");
	instance_rids.set_description("RendererSceneCull::Instance");

	singleton = this;

	shadow_caster_candidates.set_page_pool(&instance_list_pool);
	collider_query_list.set_page_pool(&instance_list_pool);
	for (uint32_t i = 0; i < MAX_SHADOW_PASSES; i++) {
		render_shadows[i].instances.set_page_pool(&geometry_list_pool);
	}
	for (uint32_t i = 0; i < MAX_SDFGI_REGIONS; i++) {
		render_sdfgi_regions[i].instances.set_page_pool(&geometry_list_pool);
	}

	main_cull_result.init(&rid_list_pool, &geometry_list_pool, &instance_list_pool);
	const uint32_t thread_count = WorkerThreadPool::get_singleton() ? WorkerThreadPool::get_singleton()->thread_count() : 0;
	per_thread_cull_result_count = MAX(thread_count, 1u);
	per_thread_cull_results = memnew_arr(SceneCullResult, per_thread_cull_result_count);
	for (uint32_t i = 0; i < per_thread_cull_result_count; i++) {
		per_thread_cull_results[i].init(&rid_list_pool, &geometry_list_pool, &instance_list_pool);
	}

	int32_t iterations = 10;
	uint32_t minimum_instances = 1000;
	bool jitter_projection = true;
	bool tighter_caster_culling = true;
	ProjectSettings *settings = ProjectSettings::get_singleton();
	if (settings) {
		if (settings->has_setting("rendering/limits/spatial_indexer/update_iterations_per_frame")) {
			iterations = GLOBAL_GET("rendering/limits/spatial_indexer/update_iterations_per_frame");
		}
		if (settings->has_setting("rendering/limits/spatial_indexer/threaded_cull_minimum_instances")) {
			minimum_instances = (uint32_t)(int)GLOBAL_GET("rendering/limits/spatial_indexer/threaded_cull_minimum_instances");
		}
		if (settings->has_setting("rendering/occlusion_culling/jitter_projection")) {
			jitter_projection = GLOBAL_GET("rendering/occlusion_culling/jitter_projection");
		}
		tighter_caster_culling = GLOBAL_DEF("rendering/lights_and_shadows/tighter_shadow_caster_culling", true);
	}
	indexer_update_iterations = iterations;
	threaded_cull_minimum_instances = MAX(minimum_instances, thread_count);
	RendererSceneOcclusionCull::jitter_projection_enabled = jitter_projection;

	default_occlusion_culler = memnew(RendererSceneOcclusionCull);

	light_culler = memnew(RenderingLightCuller);
	light_culler->set_caster_culling_active(tighter_caster_culling);
	light_culler->set_light_culling_active(tighter_caster_culling);
}

RendererSceneCull::~RendererSceneCull() {
	shadow_caster_candidates.reset();
	collider_query_list.reset();
	for (uint32_t i = 0; i < MAX_SHADOW_PASSES; i++) {
		render_shadows[i].instances.reset();
	}
	for (uint32_t i = 0; i < MAX_SDFGI_REGIONS; i++) {
		render_sdfgi_regions[i].instances.reset();
	}
	main_cull_result.clear();
	for (uint32_t i = 0; i < per_thread_cull_result_count; i++) {
		per_thread_cull_results[i].clear();
	}
	if (per_thread_cull_results) {
		memdelete_arr(per_thread_cull_results);
		per_thread_cull_results = nullptr;
		per_thread_cull_result_count = 0;
	}

	if (default_occlusion_culler) {
		memdelete(default_occlusion_culler);
		default_occlusion_culler = nullptr;
	}
	if (light_culler) {
		memdelete(light_culler);
		light_culler = nullptr;
	}

	if (singleton == this) {
		singleton = nullptr;
	}
}
