// Rendering one view of a scenario: the camera entry, the per-view pipeline
// (visibility ranges, frustum cull, directional and positional shadows,
// SDFGI work) and the hand-over to the scene renderer.

#include "servers/rendering/renderer_scene_cull.h"

#include "core/object/worker_thread_pool.h"
#include "servers/rendering/renderer_compositor.h"
#include "servers/rendering/renderer_viewport.h"
#include "servers/rendering/rendering_light_culler.h"
#include "servers/rendering/rendering_server_globals.h"
#include "servers/rendering/storage/light_storage.h"
#include "servers/rendering/storage/mesh_storage.h"
#include "servers/rendering/storage/utilities.h"
#include "servers/xr/xr_interface.h"
#include "servers/xr/xr_server.h"

void render_scene_positional_shadows(RendererSceneCull *p_cull, RendererSceneCull::Scenario *p_scenario, const RendererSceneRender::CameraData *p_camera_data, RID p_shadow_atlas, uint32_t p_visible_layers);

namespace {

// The view's directional light instances. It outlives the view because the
// SDFGI update data of a reflection probe face keeps pointing at the list of
// the last camera view.
Vector<RID> render_directional_light_list;

_FORCE_INLINE_ void render_timestamp(const char *p_label) {
	if (RSG::utilities && RSG::utilities->capturing_timings) {
		RSG::utilities->capture_timestamp(p_label);
	}
}

// Radical inverse of p_index in base p_base, in single precision.
float render_halton(uint32_t p_index, uint32_t p_base) {
	float f = 1.0f;
	float r = 0.0f;
	while (p_index > 0) {
		f = p_base == 2 ? f * 0.5f : f / (float)p_base;
		r = r + f * (float)(p_index % p_base);
		p_index /= p_base;
	}
	return r;
}

} // namespace

void RendererSceneCull::_render_scene(const RendererSceneRender::CameraData *p_camera_data, const Ref<RenderSceneBuffers> &p_render_buffers, RID p_environment, RID p_force_camera_attributes, RID p_compositor, uint32_t p_visible_layers, RID p_scenario, RID p_viewport, RID p_shadow_atlas, RID p_reflection_probe, int p_reflection_probe_pass, float p_screen_mesh_lod_threshold, bool p_using_shadows, RenderInfo *r_render_info) {
	// A viewport may still name a scenario that was freed: nothing to draw.
	Scenario *scenario = scenario_rids.get_or_null(p_scenario);
	ERR_FAIL_NULL(scenario);

	// The probe whose face is rendered, found through the probe-instance RID
	// of the light storage: it is queued while its faces are drawn.
	Instance *probe_being_rendered = nullptr;
	if (p_reflection_probe.is_valid()) {
		for (SelfList<InstanceReflectionProbeData> *E = probe_render_list.first(); E; E = E->next()) {
			if (E->self()->instance == p_reflection_probe) {
				probe_being_rendered = E->self()->owner;
				break;
			}
		}
	}

	if (light_culler) {
		light_culler->prepare_camera(p_camera_data->main_transform, p_camera_data->main_projection);
	}

	ERR_FAIL_COND(p_render_buffers.is_null());

	render_pass++;
	scene_render->set_scene_pass(render_pass);

	const Vector3 camera_position = p_camera_data->main_transform.origin;
	if (p_reflection_probe.is_null()) {
		scene_render->sdfgi_update(p_render_buffers, p_environment, camera_position);
	}

	// Visibility ranges, bin by bin from the deepest dependants up.
	render_timestamp("Update Visibility Dependencies");
	if (scenario->instance_visibility.get_bin_count() > 0) {
		if (!scenario->viewport_visibility_masks.has(p_viewport)) {
			scenario_add_viewport_visibility_mask(scenario->self, p_viewport);
		}
		VisibilityCullData visibility_data;
		const uint64_t *bit = scenario->viewport_visibility_masks.getptr(p_viewport);
		visibility_data.viewport_visibility_bit = bit ? *bit : 0;
		visibility_data.scenario = scenario;
		visibility_data.camera_position = camera_position;

		for (int64_t bin = (int64_t)scenario->instance_visibility.get_bin_count() - 1; bin > 0; bin--) {
			const uint64_t size = scenario->instance_visibility.get_bin_size(bin);
			if (size == 0) {
				continue;
			}
			visibility_data.first_index = (uint32_t)scenario->instance_visibility.get_bin_start(bin);
			visibility_data.count = (uint32_t)size;
			WorkerThreadPool *pool = WorkerThreadPool::get_singleton();
			if (size <= threaded_cull_minimum_instances || pool == nullptr) {
				visibility_range_cull(visibility_data, visibility_data.first_index, visibility_data.first_index + size);
			} else {
				const WorkerThreadPool::GroupID group = pool->add_method_group_task(this, &RendererSceneCull::visibility_range_cull_task, &visibility_data, per_thread_cull_result_count, -1, true, "VisibilityCullInstances");
				pool->wait_for_group_task_completion(group);
			}
		}
	}

	render_timestamp("Cull 3D Scene");
	{
		const Vector<Plane> planes = p_camera_data->main_projection.get_projection_planes(p_camera_data->main_transform);
		view_cull_state.camera_frustum.set_planes(planes.ptr(), planes.size());
	}

	// Directional lights: at most eight, the shadowed ones set up first.
	view_cull_state.directional_shadow_count = 0;
	render_directional_light_list.clear();
	{
		const bool shadows_possible = p_shadow_atlas.is_valid() && p_using_shadows;
		Instance *shadowed[MAX_DIRECTIONAL_LIGHTS];
		uint32_t shadowed_count = 0;
		if (scenario->directional_lights) {
			for (List<Instance *>::Element *E = scenario->directional_lights->front(); E; E = E->next()) {
				Instance *light = E->get();
				if (!light->is_visible() || !(light->layer_mask & p_visible_layers)) {
					continue;
				}
				if (render_directional_light_list.size() == (int)MAX_DIRECTIONAL_LIGHTS) {
					break;
				}
				InstanceLightData *light_data = static_cast<InstanceLightData *>(light->base_data);
				if (light_data == nullptr) {
					continue;
				}
				if (shadows_possible && RSG::light_storage->light_has_shadow(light->base) && !(RSG::light_storage->light_get_type(light->base) == RenderingServer::LIGHT_DIRECTIONAL && RSG::light_storage->light_directional_get_sky_mode(light->base) == RenderingServer::LIGHT_DIRECTIONAL_SKY_MODE_SKY_ONLY)) {
					shadowed[shadowed_count++] = light;
				}
				render_directional_light_list.push_back(light_data->instance);
			}
		}
		RSG::light_storage->set_directional_shadow_count(shadowed_count);
		for (uint32_t j = 0; j < shadowed_count; j++) {
			_light_instance_setup_directional_shadow(j, shadowed[j], p_camera_data->main_transform, p_camera_data->main_projection, p_camera_data->is_orthogonal);
		}
	}

	// Pending SDFGI regions, as many as the view records hold.
	ViewCullState::SdfgiRegions &regions = view_cull_state.sdfgi_regions;
	regions.count = 0;
	if (p_reflection_probe.is_null()) {
		regions.light_cascade_count = 0;
		const int pending = scene_render->sdfgi_get_pending_region_count(p_render_buffers);
		const uint32_t count = (uint32_t)CLAMP(pending, 0, (int)MAX_SDFGI_REGIONS);
		if (pending > (int)MAX_SDFGI_REGIONS) {
			ERR_PRINT_ONCE("The scene renderer reported more pending SDFGI regions than one view holds; the others wait.");
		}
		for (uint32_t r = 0; r < count; r++) {
			regions.bounds[r] = scene_render->sdfgi_get_pending_region_bounds(p_render_buffers, r);
			regions.cascade[r] = scene_render->sdfgi_get_pending_region_cascade(p_render_buffers, r);
			if ((r == 0 || regions.cascade[r] != regions.cascade[r - 1]) && regions.light_cascade_count < MAX_SDFGI_CASCADES) {
				regions.light_cascades[regions.light_cascade_count++] = regions.cascade[r];
			}
		}
		regions.count = count;
	}

	// The frustum cull.
	main_cull_result.clear();
	{
		CullData cull_data;
		cull_data.view_state = &view_cull_state;
		cull_data.scenario = scenario;
		cull_data.shadow_atlas = p_shadow_atlas;
		cull_data.camera_transform = p_camera_data->main_transform;
		cull_data.visible_layers = p_visible_layers;
		cull_data.probe_being_rendered = probe_being_rendered;
		cull_data.hz_buffer = RendererSceneOcclusionCull::get_singleton() ? RendererSceneOcclusionCull::get_singleton()->buffer_get_hz_buffer(p_viewport) : nullptr;
		cull_data.camera_projection = &p_camera_data->main_projection;
		const uint64_t *bit = scenario->viewport_visibility_masks.getptr(p_viewport);
		cull_data.viewport_visibility_bit = bit ? *bit : 0;

		const uint64_t count = scenario->instance_data.size();
		WorkerThreadPool *pool = WorkerThreadPool::get_singleton();
		if (count <= threaded_cull_minimum_instances || pool == nullptr || per_thread_cull_result_count == 0) {
			_scene_cull(cull_data, main_cull_result, 0, count);
		} else {
			for (uint32_t i = 0; i < per_thread_cull_result_count; i++) {
				per_thread_cull_results[i].clear();
			}
			const WorkerThreadPool::GroupID group = pool->add_method_group_task(this, &RendererSceneCull::scene_cull_task, &cull_data, per_thread_cull_result_count, -1, true, "RenderCullInstances");
			pool->wait_for_group_task_completion(group);
			for (uint32_t i = 0; i < per_thread_cull_result_count; i++) {
				main_cull_result.append_from(per_thread_cull_results[i]);
			}
		}
	}

	if (!main_cull_result.visible_mesh_instances.is_empty()) {
		for (uint64_t i = 0; i < main_cull_result.visible_mesh_instances.size(); i++) {
			RSG::mesh_storage->mesh_instance_mark_for_update(main_cull_result.visible_mesh_instances[i]);
		}
		RSG::mesh_storage->update_dirty_mesh_instances();
	}

	// Shadow passes: directional cascades first, then positional lights.
	render_shadow_count = 0;
	if (p_using_shadows) {
		for (uint32_t s = 0; s < view_cull_state.directional_shadow_count; s++) {
			DirectionalShadowCull &shadow = view_cull_state.directional_shadows[s];
			for (uint32_t c = 0; c < shadow.cascade_view_count; c++) {
				const DirectionalShadowCascade &cascade = shadow.cascade_views[c];
				RSG::light_storage->light_instance_set_shadow_transform(shadow.light_instance_rid, cascade.projection, cascade.transform, c, cascade.zfar, cascade.split, cascade.shadow_texel_size, cascade.bias_scale, cascade.range_begin, cascade.uv_scale);
				if (render_shadow_count == MAX_SHADOW_PASSES) {
					continue;
				}
				RenderShadowPass &pass = render_shadows[render_shadow_count++];
				pass.light_instance_rid = shadow.light_instance_rid;
				pass.pass = c;
				pass.instances.set_page_pool(&geometry_list_pool);
				pass.instances.merge_unordered(main_cull_result.shadow_casters[s][c]);
			}
		}
		if (p_shadow_atlas.is_valid()) {
			render_scene_positional_shadows(this, scenario, p_camera_data, p_shadow_atlas, p_visible_layers);
		}
	}

	// SDFGI work.
	sdfgi_update_data.update_static = false;
	for (uint32_t r = 0; r < regions.count; r++) {
		render_sdfgi_regions[r].instances.set_page_pool(&geometry_list_pool);
		render_sdfgi_regions[r].instances.merge_unordered(main_cull_result.sdfgi_region_geometry[r]);
		render_sdfgi_regions[r].region = r;
	}
	if (regions.light_cascade_count) {
		// The lists are indexed by cascade: look at the cascades that have
		// pending regions.
		bool has_static_lights = false;
		for (uint32_t i = 0; i < regions.light_cascade_count && !has_static_lights; i++) {
			const uint32_t cascade = regions.light_cascades[i];
			has_static_lights = cascade < MAX_SDFGI_CASCADES && !main_cull_result.sdfgi_cascade_lights[cascade].is_empty();
		}
		if (has_static_lights) {
			sdfgi_update_data.update_static = true;
			sdfgi_update_data.static_cascade_count = regions.light_cascade_count;
			sdfgi_update_data.static_cascade_indices = regions.light_cascades;
			sdfgi_update_data.static_positional_lights = main_cull_result.sdfgi_cascade_lights;
		}
	}
	if (p_reflection_probe.is_null()) {
		sdfgi_update_data.directional_lights = &render_directional_light_list;
		sdfgi_update_data.positional_light_instances = scenario->dynamic_lights.ptr();
		sdfgi_update_data.positional_light_count = scenario->dynamic_lights.size();
	}

	for (int i = 0; i < render_directional_light_list.size(); i++) {
		main_cull_result.visible_light_instances.push_back(render_directional_light_list[i]);
	}

	const RID camera_attributes = p_force_camera_attributes.is_valid() ? p_force_camera_attributes : scenario->camera_attributes;

	RID occluder_debug_texture;
	const RendererSceneRender::CameraData *prev_camera_data = p_camera_data;
	if (p_viewport.is_valid() && RSG::viewport) {
		occluder_debug_texture = RSG::viewport->viewport_get_occluder_debug_texture(p_viewport);
		prev_camera_data = RSG::viewport->viewport_get_prev_camera_data(p_viewport);
		if (prev_camera_data == nullptr) {
			prev_camera_data = p_camera_data;
		}
	}

	render_timestamp("Render 3D Scene");
	scene_render->render_scene(p_render_buffers, p_camera_data, prev_camera_data, main_cull_result.visible_geometry, main_cull_result.visible_light_instances, main_cull_result.visible_reflection_probes, main_cull_result.visible_voxel_gi, main_cull_result.visible_decals, main_cull_result.visible_lightmaps, main_cull_result.visible_fog_volumes, p_environment, camera_attributes, p_compositor, p_shadow_atlas, occluder_debug_texture, p_reflection_probe.is_valid() ? RID() : scenario->reflection_atlas, p_reflection_probe, p_reflection_probe_pass, p_screen_mesh_lod_threshold, render_shadows, render_shadow_count, render_sdfgi_regions, regions.count, &sdfgi_update_data, r_render_info);

	if (p_viewport.is_valid() && RSG::viewport) {
		RSG::viewport->viewport_set_prev_camera_data(p_viewport, p_camera_data);
	}

	for (uint32_t i = 0; i < render_shadow_count; i++) {
		render_shadows[i].instances.reset();
	}
	render_shadow_count = 0;
	for (uint32_t r = 0; r < regions.count; r++) {
		render_sdfgi_regions[r].instances.reset();
	}
}

void RendererSceneCull::render_empty_scene(const Ref<RenderSceneBuffers> &p_render_buffers, RID p_scenario, RID p_shadow_atlas) {
	Scenario *scenario = scenario_rids.get_or_null(p_scenario);
	ERR_FAIL_NULL(scenario);

	const RID environment = scenario->environment.is_valid() ? scenario->environment : scenario->fallback_environment;
	const RID compositor = scenario->compositor;

	render_timestamp("Render Empty 3D Scene");

	RendererSceneRender::CameraData camera_data;
	camera_data.set_camera(Transform3D(), Projection(), true, false, false, Vector2(), 0, 0xFFFFFFFF);

	PagedArray<RenderGeometryInstance *> no_geometry;
	PagedArray<RID> no_rids;
	scene_render->render_scene(p_render_buffers, &camera_data, &camera_data, no_geometry, no_rids, no_rids, no_rids, no_rids, no_rids, no_rids, environment, RID(), compositor, p_shadow_atlas, RID(), scenario->reflection_atlas, RID(), 0, 0.0f, nullptr, 0, nullptr, 0, nullptr, nullptr);
}

void RendererSceneCull::render_camera(const Ref<RenderSceneBuffers> &p_render_buffers, RID p_camera, RID p_scenario, RID p_viewport, Vector2 p_viewport_size, uint32_t p_jitter_phase_count, float p_screen_mesh_lod_threshold, RID p_shadow_atlas, Ref<XRInterface> &p_xr_interface, RenderInfo *r_render_info) {
	Camera *camera = camera_rids.get_or_null(p_camera);
	ERR_FAIL_NULL(camera);

	Vector2 jitter;
	float taa_frame = 0.0f;
	if (p_jitter_phase_count > 0) {
		if (taa_jitter_table.size() > p_jitter_phase_count) {
			taa_jitter_table.resize(p_jitter_phase_count);
		} else if (taa_jitter_table.size() < p_jitter_phase_count) {
			const uint32_t old_size = taa_jitter_table.size();
			taa_jitter_table.resize(p_jitter_phase_count);
			for (uint32_t k = old_size; k < p_jitter_phase_count; k++) {
				taa_jitter_table[k] = Vector2(2.0f * render_halton(k, 2) - 1.0f, 2.0f * render_halton(k, 3) - 1.0f);
			}
		}
		const uint64_t frame = RSG::rasterizer ? RSG::rasterizer->get_frame_number() : 0;
		const Vector2 entry = taa_jitter_table[frame % p_jitter_phase_count];
		jitter = Vector2(entry.x / p_viewport_size.x, entry.y / p_viewport_size.y);
		const uint64_t frame_again = RSG::rasterizer ? RSG::rasterizer->get_frame_number() : 0;
		taa_frame = (float)(frame_again % p_jitter_phase_count);
	}

	RendererSceneRender::CameraData camera_data;
	const float aspect = p_viewport_size.x / p_viewport_size.y;
	if (p_xr_interface.is_null()) {
		Projection projection;
		switch (camera->type) {
			case Camera::PERSPECTIVE:
				projection.set_perspective(camera->fov, aspect, camera->znear, camera->zfar, camera->vaspect);
				break;
			case Camera::ORTHOGONAL:
				projection.set_orthogonal(camera->size, aspect, camera->znear, camera->zfar, camera->vaspect);
				break;
			case Camera::FRUSTUM:
				projection.set_frustum(camera->size, aspect, camera->offset, camera->znear, camera->zfar, camera->vaspect);
				break;
		}
		camera_data.set_camera(camera->transform, projection, camera->type == Camera::ORTHOGONAL, camera->type == Camera::FRUSTUM, camera->vaspect, jitter, taa_frame, camera->visible_layers);
	} else {
		const uint32_t view_count = p_xr_interface->get_view_count();
		ERR_FAIL_COND_MSG(view_count == 0 || view_count > RendererSceneRender::MAX_RENDER_VIEWS, "Requested view count is not supported");

		XRServer *xr_server = XRServer::get_singleton();
		const Transform3D world_origin = xr_server ? xr_server->get_world_origin() : Transform3D();
		Transform3D transforms[RendererSceneRender::MAX_RENDER_VIEWS];
		Projection projections[RendererSceneRender::MAX_RENDER_VIEWS];
		for (uint32_t v = 0; v < view_count; v++) {
			transforms[v] = p_xr_interface->get_transform_for_view(v, world_origin);
			projections[v] = p_xr_interface->get_projection_for_view(v, aspect, camera->znear, camera->zfar);
		}
		if (xr_server && xr_server->is_camera_locked_to_origin()) {
			const Transform3D lock = p_xr_interface->get_camera_transform().affine_inverse() * xr_server->get_reference_frame().affine_inverse();
			for (uint32_t v = 0; v < view_count; v++) {
				transforms[v] = transforms[v] * lock;
			}
		}
		if (view_count == 1) {
			camera_data.set_camera(transforms[0], projections[0], false, false, camera->vaspect, jitter, (float)p_jitter_phase_count, camera->visible_layers);
		} else {
			camera_data.set_multiview_camera(view_count, transforms, projections, false, false, camera->vaspect, camera->visible_layers);
		}
	}

	// The camera's own choice first, then the scenario's.
	RID environment;
	RID compositor;
	Scenario *scenario = scenario_rids.get_or_null(p_scenario);
	if (scene_render->is_environment(camera->env)) {
		environment = camera->env;
	} else if (scenario && scene_render->is_environment(scenario->environment)) {
		environment = scenario->environment;
	} else if (scenario && scene_render->is_environment(scenario->fallback_environment)) {
		environment = scenario->fallback_environment;
	}
	if (scene_render->is_compositor(camera->compositor)) {
		compositor = camera->compositor;
	} else if (scenario && scene_render->is_compositor(scenario->compositor)) {
		compositor = scenario->compositor;
	}

	render_timestamp("Update Occlusion Buffer");
	if (RendererSceneOcclusionCull::get_singleton()) {
		RendererSceneOcclusionCull::get_singleton()->buffer_refresh(p_viewport, camera_data.main_transform, camera_data.main_projection, camera_data.is_orthogonal);
	}

	_render_scene(&camera_data, p_render_buffers, environment, camera->attributes, compositor, camera->visible_layers, p_scenario, p_viewport, p_shadow_atlas, RID(), -1, p_screen_mesh_lod_threshold, true, r_render_info);
}
