// Off-screen work queued while the world is culled: reflection probe faces,
// VoxelGI light and geometry updates, and particle-collider height fields.

#include "servers/rendering/renderer_scene_cull.h"

#include "servers/rendering/renderer_geometry_instance.h"
#include "servers/rendering/rendering_server_default.h"
#include "servers/rendering/rendering_server_globals.h"
#include "servers/rendering/storage/light_storage.h"
#include "servers/rendering/storage/particles_storage.h"
#include "servers/rendering/storage/utilities.h"

namespace {

_FORCE_INLINE_ bool probes_capturing() {
	return RSG::utilities && RSG::utilities->capturing_timings;
}

// A light as the VoxelGI update last saw it.
RendererSceneCull::VoxelGILightCache probes_light_cache(const RendererSceneCull::Instance *p_light) {
	RendererSceneCull::VoxelGILightCache cache;
	const RID base = p_light->base;
	cache.type = RSG::light_storage->light_get_type(base);
	cache.transform = p_light->transform;
	cache.color = RSG::light_storage->light_get_color(base);
	cache.energy = RSG::light_storage->light_get_param(base, RenderingServer::LIGHT_PARAM_ENERGY);
	cache.intensity = RSG::light_storage->light_get_param(base, RenderingServer::LIGHT_PARAM_INTENSITY);
	cache.indirect_energy = RSG::light_storage->light_get_param(base, RenderingServer::LIGHT_PARAM_INDIRECT_ENERGY);
	cache.range = RSG::light_storage->light_get_param(base, RenderingServer::LIGHT_PARAM_RANGE);
	cache.attenuation = RSG::light_storage->light_get_param(base, RenderingServer::LIGHT_PARAM_ATTENUATION);
	cache.spot_angle = RSG::light_storage->light_get_param(base, RenderingServer::LIGHT_PARAM_SPOT_ANGLE);
	cache.spot_attenuation = RSG::light_storage->light_get_param(base, RenderingServer::LIGHT_PARAM_SPOT_ATTENUATION);
	cache.has_shadow = RSG::light_storage->light_has_shadow(base);
	if (cache.type == RenderingServer::LIGHT_DIRECTIONAL) {
		cache.sky_mode = RSG::light_storage->light_directional_get_sky_mode(base);
	}
	return cache;
}

bool probes_light_cache_equal(const RendererSceneCull::VoxelGILightCache &p_a, const RendererSceneCull::VoxelGILightCache &p_b) {
	return p_a.type == p_b.type && p_a.transform == p_b.transform && p_a.color == p_b.color && p_a.energy == p_b.energy && p_a.intensity == p_b.intensity && p_a.indirect_energy == p_b.indirect_energy && p_a.range == p_b.range && p_a.attenuation == p_b.attenuation && p_a.spot_angle == p_b.spot_angle && p_a.spot_attenuation == p_b.spot_attenuation && p_a.has_shadow == p_b.has_shadow && (p_a.type != RenderingServer::LIGHT_DIRECTIONAL || p_a.sky_mode == p_b.sky_mode);
}

struct ProbesColliderCollector {
	PagedArray<RendererSceneCull::Instance *> *list;
	uint32_t mask;
	bool operator()(void *p_data) {
		RendererSceneCull::Instance *instance = static_cast<RendererSceneCull::Instance *>(p_data);
		if (instance->layer_mask & mask) {
			list->push_back(instance);
		}
		return false;
	}
};

} // namespace

bool RendererSceneCull::_render_reflection_probe_step(Instance *p_instance, int p_step) {
	InstanceReflectionProbeData *probe = static_cast<InstanceReflectionProbeData *>(p_instance->base_data);
	Scenario *scenario = p_instance->scenario;
	ERR_FAIL_NULL_V(scenario, true);

	RenderingServerDefault::request_redraw();

	if (p_step == 0) {
		if (!RSG::light_storage->reflection_probe_instance_begin_render(probe->instance, scenario->reflection_atlas)) {
			return true; // No free slot in the atlas.
		}

		static const Vector3 view_normals[6] = { Vector3(+1, 0, 0), Vector3(-1, 0, 0), Vector3(0, +1, 0), Vector3(0, -1, 0), Vector3(0, 0, +1), Vector3(0, 0, -1) };
		static const Vector3 view_up[6] = { Vector3(0, -1, 0), Vector3(0, -1, 0), Vector3(0, 0, +1), Vector3(0, 0, -1), Vector3(0, -1, 0), Vector3(0, -1, 0) };

		const Vector3 extents = RSG::light_storage->reflection_probe_get_size(p_instance->base) / 2;
		const Vector3 origin_offset = RSG::light_storage->reflection_probe_get_origin_offset(p_instance->base);
		real_t max_distance = RSG::light_storage->reflection_probe_get_origin_max_distance(p_instance->base);
		const int atlas_size = RSG::light_storage->reflection_atlas_get_size(scenario->reflection_atlas);
		const float mesh_lod_threshold = RSG::light_storage->reflection_probe_get_mesh_lod_threshold(p_instance->base) / atlas_size;
		const bool use_shadows = RSG::light_storage->reflection_probe_renders_shadows(p_instance->base);
		const RID shadow_atlas = use_shadows ? scenario->reflection_probe_shadow_atlas : RID();
		const RID environment = scenario->environment.is_valid() ? scenario->environment : scenario->fallback_environment;
		const Ref<RenderSceneBuffers> render_buffers = RSG::light_storage->reflection_probe_atlas_get_render_buffers(scenario->reflection_atlas);
		const uint32_t cull_mask = RSG::light_storage->reflection_probe_get_cull_mask(p_instance->base);

		for (int face = 0; face < 6; face++) {
			// The far plane grows to the farthest face seen so far.
			const Vector3 n = view_normals[face];
			max_distance = MAX(max_distance, Math::abs(n.dot(n * extents) - n.dot(origin_offset)));

			Projection projection;
			projection.set_perspective(90, 1, 0.01, max_distance);

			Transform3D look;
			look.place_looking_at(origin_offset, origin_offset + n, view_up[face]);
			const Transform3D view_transform = p_instance->transform * look;

			RendererSceneRender::CameraData camera_data;
			camera_data.set_camera(view_transform, projection, false, false, false, Vector2(), 0, 0xFFFFFFFF);

			if (probes_capturing()) {
				RSG::utilities->capture_timestamp("Render ReflectionProbe, Face " + String::num_int64(face));
			}
			_render_scene(&camera_data, render_buffers, environment, RID(), RID(), cull_mask, scenario->self, RID(), shadow_atlas, probe->instance, face, mesh_lod_threshold, use_shadows, nullptr);
		}
		RSG::light_storage->reflection_probe_instance_end_render(probe->instance, scenario->reflection_atlas);
		return false;
	}

	if (!RSG::light_storage->reflection_probe_has_atlas_index(probe->instance)) {
		return true;
	}
	if (probes_capturing()) {
		RSG::utilities->capture_timestamp("Post-Process ReflectionProbe, Step " + String::num_int64(p_step));
	}
	return RSG::light_storage->reflection_probe_instance_postprocess_step(probe->instance);
}

void RendererSceneCull::render_probes() {
	if (probe_render_list.first()) {
		if (probes_capturing()) {
			RSG::utilities->capture_timestamp("Render ReflectionProbes");
		}
		bool busy = false;
		LocalVector<SelfList<InstanceReflectionProbeData> *> done;
		SelfList<InstanceReflectionProbeData> *element = probe_render_list.first();
		while (element) {
			SelfList<InstanceReflectionProbeData> *next = element->next();
			InstanceReflectionProbeData *probe = element->self();
			switch (RSG::light_storage->reflection_probe_get_update_mode(probe->owner->base)) {
				case RenderingServer::REFLECTION_PROBE_UPDATE_ONCE: {
					if (!busy) {
						if (_render_reflection_probe_step(probe->owner, probe->render_step)) {
							done.push_back(element);
						} else {
							probe->render_step++;
						}
					}
					busy = true;
				} break;
				case RenderingServer::REFLECTION_PROBE_UPDATE_ALWAYS: {
					int step = 0;
					while (!_render_reflection_probe_step(probe->owner, step)) {
						step++;
					}
					done.push_back(element);
				} break;
				default:
					break;
			}
			element = next;
		}
		for (SelfList<InstanceReflectionProbeData> *finished : done) {
			probe_render_list.remove(finished);
		}
	}

	if (voxel_gi_update_list.first()) {
		if (probes_capturing()) {
			RSG::utilities->capture_timestamp("Render VoxelGI");
		}
	}
	while (SelfList<InstanceVoxelGIData> *element = voxel_gi_update_list.first()) {
		InstanceVoxelGIData *voxel_gi = element->self();

		// The visible lights of the probe, then the scenario's directional ones.
		LocalVector<Instance *> lights;
		for (Instance *light : voxel_gi->lights) {
			if (light->is_visible()) {
				lights.push_back(light);
			}
		}
		Scenario *scenario = voxel_gi->owner->scenario;
		if (scenario && scenario->directional_lights) {
			for (List<Instance *>::Element *E = scenario->directional_lights->front(); E; E = E->next()) {
				if (E->get()->is_visible()) {
					lights.push_back(E->get());
				}
			}
		}
		bool stale = (int64_t)lights.size() != voxel_gi->light_cache.size();
		for (uint32_t k = 0; k < lights.size() && !stale; k++) {
			const InstanceLightData *light_data = static_cast<const InstanceLightData *>(lights[k]->base_data);
			stale = light_data == nullptr || voxel_gi->light_instances[k] != light_data->instance || !probes_light_cache_equal(voxel_gi->light_cache[k], probes_light_cache(lights[k]));
		}

		bool update_lights = scene_render->voxel_gi_needs_update(voxel_gi->probe_instance);
		if (stale) {
			voxel_gi->light_cache.resize(lights.size());
			voxel_gi->light_instances.resize(lights.size());
			for (uint32_t k = 0; k < lights.size(); k++) {
				const InstanceLightData *light_data = static_cast<const InstanceLightData *>(lights[k]->base_data);
				voxel_gi->light_instances.write[k] = light_data ? light_data->instance : RID();
				voxel_gi->light_cache.write[k] = probes_light_cache(lights[k]);
			}
			update_lights = true;
		}

		PagedArray<RenderGeometryInstance *> &geometry = main_cull_result.visible_geometry;
		geometry.reset();
		for (Instance *instance : voxel_gi->dynamic_geometries) {
			if (!instance->is_visible()) {
				continue;
			}
			InstanceGeometryData *geom = static_cast<InstanceGeometryData *>(instance->base_data);
			ERR_FAIL_NULL(geom->geometry_instance);
			if (instance->scenario && instance->array_index >= 0) {
				InstanceCullRecord &record = instance->scenario->instance_data[instance->array_index];
				if (record.flags & InstanceCullRecord::FLAG_GEOM_VOXEL_GI_DIRTY) {
					RID paired[32];
					uint32_t count = 0;
					for (Instance *probe : geom->voxel_gi_instances) {
						if (count == 32) {
							break;
						}
						paired[count++] = static_cast<InstanceVoxelGIData *>(probe->base_data)->probe_instance;
					}
					geom->geometry_instance->set_paired_voxel_gi(paired, count);
					record.flags &= ~InstanceCullRecord::FLAG_GEOM_VOXEL_GI_DIRTY;
				}
			}
			geometry.push_back(geom->geometry_instance);
		}

		scene_render->voxel_gi_update(voxel_gi->probe_instance, update_lights, voxel_gi->light_instances, geometry);
		voxel_gi_update_list.remove(element);
	}
}

void RendererSceneCull::render_particle_colliders() {
	for (Instance *collider : heightfield_colliders) {
		if (collider->scenario == nullptr || collider->base_type != RenderingServer::INSTANCE_PARTICLES_COLLISION || !RSG::particles_storage->particles_collision_is_heightfield(collider->base)) {
			continue;
		}
		collider_query_list.reset();
		collider_query_list.set_page_pool(&instance_list_pool);
		PagedArray<RenderGeometryInstance *> &geometry = main_cull_result.visible_geometry;
		geometry.reset();

		ProbesColliderCollector collector{ &collider_query_list, RSG::particles_storage->particles_collision_get_height_field_mask(collider->base) };
		collider->scenario->indexers[0].aabb_query(collider->transformed_aabb, collector);
		collider->scenario->indexers[1].aabb_query(collider->transformed_aabb, collector);

		for (uint64_t i = 0; i < collider_query_list.size(); i++) {
			Instance *instance = collider_query_list[i];
			if (instance->base_type != RenderingServer::INSTANCE_MESH && instance->base_type != RenderingServer::INSTANCE_MULTIMESH) {
				continue;
			}
			InstanceGeometryData *geom = static_cast<InstanceGeometryData *>(instance->base_data);
			ERR_FAIL_NULL(geom->geometry_instance);
			geometry.push_back(geom->geometry_instance);
		}
		scene_render->render_particle_collider_heightfield(collider->base, collider->transform, geometry);
	}
	collider_query_list.reset();
}
