// Camera, scenario and instance operations of the scene culling server.

#include "servers/rendering/renderer_scene_cull.h"

#include "servers/rendering/renderer_geometry_instance.h"
#include "servers/rendering/renderer_scene_occlusion_cull.h"
#include "servers/rendering/rendering_server_globals.h"
#include "servers/rendering/storage/light_storage.h"
#include "servers/rendering/storage/mesh_storage.h"
#include "servers/rendering/storage/particles_storage.h"
#include "servers/rendering/storage/texture_storage.h"

/* CAMERAS */

RID RendererSceneCull::camera_allocate() {
	return camera_rids.allocate_rid();
}

void RendererSceneCull::camera_initialize(RID p_rid) {
	camera_rids.initialize_rid(p_rid);
}

void RendererSceneCull::camera_set_perspective(RID p_camera, float p_fovy_degrees, float p_z_near, float p_z_far) {
	Camera *camera = camera_rids.get_or_null(p_camera);
	ERR_FAIL_NULL(camera);
	camera->type = Camera::PERSPECTIVE;
	camera->fov = p_fovy_degrees;
	camera->znear = p_z_near;
	camera->zfar = p_z_far;
}

void RendererSceneCull::camera_set_orthogonal(RID p_camera, float p_size, float p_z_near, float p_z_far) {
	Camera *camera = camera_rids.get_or_null(p_camera);
	ERR_FAIL_NULL(camera);
	camera->type = Camera::ORTHOGONAL;
	camera->size = p_size;
	camera->znear = p_z_near;
	camera->zfar = p_z_far;
}

void RendererSceneCull::camera_set_frustum(RID p_camera, float p_size, Vector2 p_offset, float p_z_near, float p_z_far) {
	Camera *camera = camera_rids.get_or_null(p_camera);
	ERR_FAIL_NULL(camera);
	camera->type = Camera::FRUSTUM;
	camera->size = p_size;
	camera->offset = p_offset;
	camera->znear = p_z_near;
	camera->zfar = p_z_far;
}

void RendererSceneCull::camera_set_transform(RID p_camera, const Transform3D &p_transform) {
	Camera *camera = camera_rids.get_or_null(p_camera);
	ERR_FAIL_NULL(camera);
	camera->transform = p_transform.orthonormalized();
}

void RendererSceneCull::camera_set_cull_mask(RID p_camera, uint32_t p_layers) {
	Camera *camera = camera_rids.get_or_null(p_camera);
	ERR_FAIL_NULL(camera);
	camera->visible_layers = p_layers;
}

void RendererSceneCull::camera_set_environment(RID p_camera, RID p_env) {
	Camera *camera = camera_rids.get_or_null(p_camera);
	ERR_FAIL_NULL(camera);
	camera->env = p_env;
}

void RendererSceneCull::camera_set_camera_attributes(RID p_camera, RID p_attributes) {
	Camera *camera = camera_rids.get_or_null(p_camera);
	ERR_FAIL_NULL(camera);
	camera->attributes = p_attributes;
}

void RendererSceneCull::camera_set_compositor(RID p_camera, RID p_compositor) {
	Camera *camera = camera_rids.get_or_null(p_camera);
	ERR_FAIL_NULL(camera);
	camera->compositor = p_compositor;
}

void RendererSceneCull::camera_set_use_vertical_aspect(RID p_camera, bool p_enable) {
	Camera *camera = camera_rids.get_or_null(p_camera);
	ERR_FAIL_NULL(camera);
	camera->vaspect = p_enable;
}

bool RendererSceneCull::is_camera(RID p_camera) const {
	return camera_rids.owns(p_camera);
}

/* SCENARIOS */

RID RendererSceneCull::scenario_allocate() {
	return scenario_rids.allocate_rid();
}

void RendererSceneCull::scenario_initialize(RID p_rid) {
	scenario_rids.initialize_rid(p_rid);
	Scenario *scenario = scenario_rids.get_or_null(p_rid);
	if (!scenario || scenario->self.is_valid()) {
		// The owner refused the slot and reported why, or the record was
		// built before: nothing is set up again.
		return;
	}

	scenario->self = p_rid;

	scenario->reflection_probe_shadow_atlas = RSG::light_storage->shadow_atlas_create();
	RSG::light_storage->shadow_atlas_set_size(scenario->reflection_probe_shadow_atlas, 1024, true);
	RSG::light_storage->shadow_atlas_set_quadrant_subdivision(scenario->reflection_probe_shadow_atlas, 0, 4);
	RSG::light_storage->shadow_atlas_set_quadrant_subdivision(scenario->reflection_probe_shadow_atlas, 1, 4);
	RSG::light_storage->shadow_atlas_set_quadrant_subdivision(scenario->reflection_probe_shadow_atlas, 2, 4);
	RSG::light_storage->shadow_atlas_set_quadrant_subdivision(scenario->reflection_probe_shadow_atlas, 3, 8);

	scenario->reflection_atlas = RSG::light_storage->reflection_atlas_create();

	scenario->instance_aabbs.set_page_pool(&instance_bounds_page_pool);
	scenario->instance_data.set_page_pool(&instance_record_page_pool);
	scenario->instance_visibility.set_page_pool(&visibility_page_pool);

	RendererSceneOcclusionCull::get_singleton()->add_scenario(p_rid);
}

void RendererSceneCull::scenario_set_environment(RID p_scenario, RID p_environment) {
	Scenario *scenario = scenario_rids.get_or_null(p_scenario);
	ERR_FAIL_NULL(scenario);
	scenario->environment = p_environment;
}

void RendererSceneCull::scenario_set_camera_attributes(RID p_scenario, RID p_camera_attributes) {
	Scenario *scenario = scenario_rids.get_or_null(p_scenario);
	ERR_FAIL_NULL(scenario);
	scenario->camera_attributes = p_camera_attributes;
}

void RendererSceneCull::scenario_set_fallback_environment(RID p_scenario, RID p_environment) {
	Scenario *scenario = scenario_rids.get_or_null(p_scenario);
	ERR_FAIL_NULL(scenario);
	scenario->fallback_environment = p_environment;
}

void RendererSceneCull::scenario_set_compositor(RID p_scenario, RID p_compositor) {
	Scenario *scenario = scenario_rids.get_or_null(p_scenario);
	ERR_FAIL_NULL(scenario);
	scenario->compositor = p_compositor;
}

void RendererSceneCull::scenario_set_reflection_atlas_size(RID p_scenario, int p_reflection_size, int p_reflection_count) {
	Scenario *scenario = scenario_rids.get_or_null(p_scenario);
	ERR_FAIL_NULL(scenario);
	RSG::light_storage->reflection_atlas_set_size(scenario->reflection_atlas, p_reflection_size, p_reflection_count);
}

bool RendererSceneCull::is_scenario(RID p_scenario) const {
	return scenario_rids.owns(p_scenario);
}

RID RendererSceneCull::scenario_get_environment(RID p_scenario) {
	Scenario *scenario = scenario_rids.get_or_null(p_scenario);
	ERR_FAIL_NULL_V(scenario, RID());
	return scenario->environment;
}

void RendererSceneCull::scenario_add_viewport_visibility_mask(RID p_scenario, RID p_viewport) {
	Scenario *scenario = scenario_rids.get_or_null(p_scenario);
	ERR_FAIL_NULL(scenario);
	ERR_FAIL_COND(scenario->viewport_visibility_masks.has(p_viewport));

	uint64_t new_mask = 1;
	while (new_mask & scenario->used_viewport_visibility_bits) {
		new_mask <<= 1;
	}

	if (new_mask == 0) {
		// Every bit is taken. Sharing a bit with another viewport would mix
		// the two viewports' visibility-range results, so this one gets no
		// bit: its views cull ranges without a per-viewport state.
		ERR_PRINT("Only 64 viewports per scenario allowed when using visibility ranges.");
	}

	scenario->viewport_visibility_masks[p_viewport] = new_mask;
	scenario->used_viewport_visibility_bits |= new_mask;
}

void RendererSceneCull::scenario_remove_viewport_visibility_mask(RID p_scenario, RID p_viewport) {
	Scenario *scenario = scenario_rids.get_or_null(p_scenario);
	ERR_FAIL_NULL(scenario);
	if (!scenario->viewport_visibility_masks.has(p_viewport)) {
		return;
	}

	const uint64_t mask = scenario->viewport_visibility_masks[p_viewport];
	scenario->used_viewport_visibility_bits &= ~mask;
	scenario->viewport_visibility_masks.erase(p_viewport);
}

RID RendererSceneCull::resolve_render_environment(RID p_camera, RID p_scenario) {
	Camera *camera = camera_rids.get_or_null(p_camera);
	if (camera && scene_render->is_environment(camera->env)) {
		return camera->env;
	}
	Scenario *scenario = scenario_rids.get_or_null(p_scenario);
	if (!scenario) {
		return RID();
	}
	if (scene_render->is_environment(scenario->environment)) {
		return scenario->environment;
	}
	if (scene_render->is_environment(scenario->fallback_environment)) {
		return scenario->fallback_environment;
	}
	return RID();
}

/* INSTANCES */

// The geometry instance of a geometry-kind instance with base data; any
// other instance has none and the call is skipped. A geometry-kind instance
// whose renderer gave no geometry instance reports and stops the operation.
#define GEOMETRY_INSTANCE_CALL(m_instance, m_call)                                                  \
	if ((m_instance)->is_geometry() && (m_instance)->base_data) {                                   \
		InstanceGeometryData *geom = static_cast<InstanceGeometryData *>((m_instance)->base_data); \
		ERR_FAIL_NULL(geom->geometry_instance);                                                     \
		geom->geometry_instance->m_call;                                                            \
	}

void RendererSceneCull::_instance_queue_update(Instance *p_instance, bool p_update_aabb, bool p_update_dependencies) {
	if (p_update_aabb) {
		p_instance->update_aabb = true;
	}
	if (p_update_dependencies) {
		p_instance->update_dependencies = true;
	}
	if (p_instance->update_item.in_list()) {
		return;
	}
	dirty_instances.add(&p_instance->update_item);
}

void RendererSceneCull::_mark_light_shadows_dirty(InstanceGeometryData *p_geom) {
	for (Instance *light : p_geom->lights) {
		InstanceLightData *light_data = static_cast<InstanceLightData *>(light->base_data);
		light_data->shadow_dirty_passes = light_data->seen_in_several_views ? 1 : 2;
	}
}

void RendererSceneCull::_instance_update_mesh_instance(Instance *p_instance) {
	const bool needs_instance = RSG::mesh_storage->mesh_needs_instance(p_instance->base, p_instance->skeleton.is_valid());
	if (needs_instance != p_instance->mesh_instance.is_valid()) {
		if (needs_instance) {
			p_instance->mesh_instance = RSG::mesh_storage->mesh_instance_create(p_instance->base);
		} else {
			RSG::mesh_storage->mesh_instance_free(p_instance->mesh_instance);
			p_instance->mesh_instance = RID();
		}

		InstanceGeometryData *geom = static_cast<InstanceGeometryData *>(p_instance->base_data);
		if (geom) {
			ERR_FAIL_NULL(geom->geometry_instance);
			geom->geometry_instance->set_mesh_instance(p_instance->mesh_instance);
		}

		if (p_instance->scenario && p_instance->array_index >= 0) {
			InstanceCullRecord &record = p_instance->scenario->instance_data[p_instance->array_index];
			if (p_instance->mesh_instance.is_valid()) {
				record.flags |= InstanceCullRecord::FLAG_USES_MESH_INSTANCE;
			} else {
				record.flags &= ~uint32_t(InstanceCullRecord::FLAG_USES_MESH_INSTANCE);
			}
		}
	}

	if (p_instance->mesh_instance.is_valid()) {
		RSG::mesh_storage->mesh_instance_set_skeleton(p_instance->mesh_instance, p_instance->skeleton);
	}
}

void RendererSceneCull::_remove_light_from_scenario_lists(Instance *p_instance) {
	InstanceLightData *light = static_cast<InstanceLightData *>(p_instance->base_data);
	Scenario *scenario = p_instance->scenario;
	if (scenario && p_instance->is_visible() && RSG::light_storage->light_get_type(p_instance->base) != RenderingServer::LIGHT_DIRECTIONAL && light->bake_mode == RenderingServer::LIGHT_BAKE_DYNAMIC) {
		for (uint32_t i = 0; i < scenario->dynamic_lights.size(); i++) {
			if (scenario->dynamic_lights[i] == light->instance) {
				scenario->dynamic_lights.remove_at(i);
				break;
			}
		}
	}
	if (light->directional_element) {
		if (scenario && scenario->directional_lights) {
			scenario->directional_lights->erase(light->directional_element);
		}
		light->directional_element = nullptr;
	}
}

void RendererSceneCull::_release_instance_base(Instance *p_instance) {
	if (p_instance->scenario) {
		_unpair_instance(p_instance);
	}

	if (p_instance->mesh_instance.is_valid()) {
		RSG::mesh_storage->mesh_instance_free(p_instance->mesh_instance);
		p_instance->mesh_instance = RID();
	}

	switch (p_instance->base_type) {
		case RenderingServer::INSTANCE_MESH:
		case RenderingServer::INSTANCE_MULTIMESH:
		case RenderingServer::INSTANCE_PARTICLES: {
			InstanceGeometryData *geom = static_cast<InstanceGeometryData *>(p_instance->base_data);
			if (geom && geom->geometry_instance) {
				scene_render->geometry_instance_free(geom->geometry_instance);
				geom->geometry_instance = nullptr;
			}
		} break;
		case RenderingServer::INSTANCE_PARTICLES_COLLISION: {
			InstanceParticlesCollisionData *collision = static_cast<InstanceParticlesCollisionData *>(p_instance->base_data);
			RSG::utilities->free(collision->instance);
		} break;
		case RenderingServer::INSTANCE_LIGHT: {
			InstanceLightData *light = static_cast<InstanceLightData *>(p_instance->base_data);
			_remove_light_from_scenario_lists(p_instance);
			RSG::light_storage->light_instance_free(light->instance);
		} break;
		case RenderingServer::INSTANCE_REFLECTION_PROBE: {
			InstanceReflectionProbeData *probe = static_cast<InstanceReflectionProbeData *>(p_instance->base_data);
			RSG::light_storage->reflection_probe_instance_free(probe->instance);
			if (probe->update_list.in_list()) {
				probe_render_list.remove(&probe->update_list);
			}
		} break;
		case RenderingServer::INSTANCE_DECAL: {
			InstanceDecalData *decal = static_cast<InstanceDecalData *>(p_instance->base_data);
			RSG::texture_storage->decal_instance_free(decal->instance);
		} break;
		case RenderingServer::INSTANCE_VOXEL_GI: {
			InstanceVoxelGIData *voxel_gi = static_cast<InstanceVoxelGIData *>(p_instance->base_data);
			if (voxel_gi->update_element.in_list()) {
				voxel_gi_update_list.remove(&voxel_gi->update_element);
			}
			scene_render->free(voxel_gi->probe_instance);
		} break;
		case RenderingServer::INSTANCE_LIGHTMAP: {
			InstanceLightmapData *lightmap_data = static_cast<InstanceLightmapData *>(p_instance->base_data);
			// Each call takes that user out of the set.
			while (!lightmap_data->users.is_empty()) {
				instance_geometry_set_lightmap((*lightmap_data->users.begin())->self, RID(), Rect2(), 0);
			}
			RSG::light_storage->lightmap_instance_free(lightmap_data->instance);
		} break;
		case RenderingServer::INSTANCE_OCCLUDER: {
			if (p_instance->scenario && p_instance->is_visible()) {
				RendererSceneOcclusionCull::get_singleton()->scenario_remove_instance(p_instance->scenario->self, p_instance->self);
			}
		} break;
		case RenderingServer::INSTANCE_FOG_VOLUME: {
			InstanceFogVolumeData *volume = static_cast<InstanceFogVolumeData *>(p_instance->base_data);
			scene_render->free(volume->instance);
		} break;
		default:
			break;
	}

	if (p_instance->base_data) {
		memdelete(p_instance->base_data);
		p_instance->base_data = nullptr;
	}
	p_instance->materials.clear();
}

RID RendererSceneCull::instance_allocate() {
	return instance_rids.allocate_rid();
}

void RendererSceneCull::instance_initialize(RID p_rid) {
	instance_rids.initialize_rid(p_rid);
	Instance *instance = instance_rids.get_or_null(p_rid);
	if (!instance || instance->self.is_valid()) {
		return;
	}
	instance->self = p_rid;
}

void RendererSceneCull::instance_set_base(RID p_instance, RID p_base) {
	Instance *instance = instance_rids.get_or_null(p_instance);
	ERR_FAIL_NULL(instance);

	Scenario *scenario = instance->scenario;

	if (instance->base_type != RenderingServer::INSTANCE_NONE) {
		_release_instance_base(instance);
	}

	instance->base_type = RenderingServer::INSTANCE_NONE;
	instance->base = RID();

	if (p_base.is_valid()) {
		instance->base_type = RSG::utilities->get_base_type(p_base);

		if (instance->base_type == RenderingServer::INSTANCE_NONE && RendererSceneOcclusionCull::get_singleton()->is_occluder(p_base)) {
			instance->base_type = RenderingServer::INSTANCE_OCCLUDER;
		}

		if (instance->base_type == RenderingServer::INSTANCE_NONE) {
			WARN_PRINT_ONCE("unimplemented base type encountered in renderer scene cull");
			return;
		}

		switch (instance->base_type) {
			case RenderingServer::INSTANCE_PARTICLES_COLLISION: {
				InstanceParticlesCollisionData *collision = memnew(InstanceParticlesCollisionData);
				collision->instance = RSG::particles_storage->particles_collision_instance_create(p_base);
				RSG::particles_storage->particles_collision_instance_set_active(collision->instance, instance->is_visible());
				instance->base_data = collision;
			} break;
			case RenderingServer::INSTANCE_LIGHT: {
				InstanceLightData *light = memnew(InstanceLightData);
				if (scenario && RSG::light_storage->light_get_type(p_base) == RenderingServer::LIGHT_DIRECTIONAL) {
					if (!scenario->directional_lights) {
						scenario->directional_lights = memnew(List<Instance *>);
					}
					light->directional_element = scenario->directional_lights->push_back(instance);
				}
				light->instance = RSG::light_storage->light_instance_create(p_base);
				instance->base_data = light;
			} break;
			case RenderingServer::INSTANCE_REFLECTION_PROBE: {
				InstanceReflectionProbeData *probe = memnew(InstanceReflectionProbeData);
				probe->owner = instance;
				probe->instance = RSG::light_storage->reflection_probe_instance_create(p_base);
				instance->base_data = probe;
			} break;
			case RenderingServer::INSTANCE_DECAL: {
				InstanceDecalData *decal = memnew(InstanceDecalData);
				decal->owner = instance;
				decal->instance = RSG::texture_storage->decal_instance_create(p_base);
				RSG::texture_storage->decal_instance_set_sorting_offset(decal->instance, instance->sorting_offset);
				instance->base_data = decal;
			} break;
			case RenderingServer::INSTANCE_VOXEL_GI: {
				InstanceVoxelGIData *voxel_gi = memnew(InstanceVoxelGIData);
				voxel_gi->owner = instance;
				if (scenario) {
					voxel_gi_update_list.add(&voxel_gi->update_element);
				}
				voxel_gi->probe_instance = scene_render->voxel_gi_instance_create(p_base);
				instance->base_data = voxel_gi;
			} break;
			case RenderingServer::INSTANCE_LIGHTMAP: {
				InstanceLightmapData *lightmap_data = memnew(InstanceLightmapData);
				lightmap_data->instance = RSG::light_storage->lightmap_instance_create(p_base);
				instance->base_data = lightmap_data;
			} break;
			case RenderingServer::INSTANCE_OCCLUDER: {
				if (scenario) {
					RendererSceneOcclusionCull::get_singleton()->scenario_set_instance(scenario->self, p_instance, p_base, instance->transform, instance->is_visible());
				}
			} break;
			case RenderingServer::INSTANCE_VISIBLITY_NOTIFIER: {
				InstanceVisibilityNotifierData *notifier = memnew(InstanceVisibilityNotifierData);
				notifier->base = p_base;
				instance->base_data = notifier;
			} break;
			case RenderingServer::INSTANCE_FOG_VOLUME: {
				InstanceFogVolumeData *volume = memnew(InstanceFogVolumeData);
				volume->instance = scene_render->fog_volume_instance_create(p_base);
				scene_render->fog_volume_instance_set_active(volume->instance, instance->is_visible());
				instance->base_data = volume;
			} break;
			case RenderingServer::INSTANCE_MESH:
			case RenderingServer::INSTANCE_MULTIMESH:
			case RenderingServer::INSTANCE_PARTICLES: {
				InstanceGeometryData *geom = memnew(InstanceGeometryData);
				instance->base_data = geom;
				geom->geometry_instance = scene_render->geometry_instance_create(p_base);
				ERR_FAIL_NULL(geom->geometry_instance);

				RenderGeometryInstance *gi = geom->geometry_instance;
				gi->set_skeleton(instance->skeleton);
				gi->set_material_override(instance->material_override);
				gi->set_material_overlay(instance->material_overlay);
				gi->set_surface_materials(instance->materials);
				gi->set_transform(instance->transform, instance->aabb, instance->transformed_aabb);
				gi->set_layer_mask(instance->layer_mask);
				gi->set_pivot_data(instance->sorting_offset, instance->use_aabb_center);
				gi->set_lod_bias(instance->lod_bias);
				gi->set_transparency(instance->transparency);
				gi->set_use_baked_light(instance->flags & Instance::FLAG_USE_BAKED_LIGHT);
				gi->set_use_dynamic_gi(instance->flags & Instance::FLAG_USE_DYNAMIC_GI);
				gi->set_use_lightmap(RID(), instance->lightmap_uv_scale, instance->lightmap_slice_index);
				gi->set_instance_shader_uniforms_offset(instance->uniforms.location);
				gi->set_cast_double_sided_shadows(instance->cast_shadows == RenderingServer::SHADOW_CASTING_SETTING_DOUBLE_SIDED);
				if (instance->lightmap_sh.size() == 9) {
					gi->set_lightmap_capture(instance->lightmap_sh.ptr());
				}

				for (Instance *dep_instance : instance->visibility_dependencies) {
					ERR_CONTINUE(dep_instance->array_index == -1);
					ERR_CONTINUE(dep_instance->scenario->instance_data[dep_instance->array_index].parent_array_index != -1);
					dep_instance->scenario->instance_data[dep_instance->array_index].parent_array_index = instance->array_index;
				}
			} break;
			default:
				break;
		}

		instance->base = p_base;

		if (instance->base_type == RenderingServer::INSTANCE_MESH) {
			_instance_update_mesh_instance(instance);
		}

		RSG::utilities->base_update_dependency(p_base, &instance->dependency_tracker);
	}

	_instance_queue_update(instance, true, true);
}

void RendererSceneCull::instance_set_scenario(RID p_instance, RID p_scenario) {
	Instance *instance = instance_rids.get_or_null(p_instance);
	ERR_FAIL_NULL(instance);

	if (instance->scenario) {
		instance->scenario->instances.remove(&instance->scenario_item);

		if (instance->indexer_id.is_valid()) {
			_unpair_instance(instance);
		}

		switch (instance->base_type) {
			case RenderingServer::INSTANCE_PARTICLES_COLLISION: {
				heightfield_colliders.erase(instance);
			} break;
			case RenderingServer::INSTANCE_LIGHT: {
				if (instance->base_data) {
					_remove_light_from_scenario_lists(instance);
				}
			} break;
			case RenderingServer::INSTANCE_REFLECTION_PROBE: {
				InstanceReflectionProbeData *probe = static_cast<InstanceReflectionProbeData *>(instance->base_data);
				if (probe) {
					RSG::light_storage->reflection_probe_release_atlas_index(probe->instance);
				}
			} break;
			case RenderingServer::INSTANCE_VOXEL_GI: {
				InstanceVoxelGIData *voxel_gi = static_cast<InstanceVoxelGIData *>(instance->base_data);
				if (voxel_gi && voxel_gi->update_element.in_list()) {
					voxel_gi_update_list.remove(&voxel_gi->update_element);
				}
			} break;
			case RenderingServer::INSTANCE_OCCLUDER: {
				if (instance->is_visible()) {
					RendererSceneOcclusionCull::get_singleton()->scenario_remove_instance(instance->scenario->self, p_instance);
				}
			} break;
			default:
				break;
		}

		instance->scenario = nullptr;
	}

	if (p_scenario.is_null()) {
		return;
	}

	Scenario *scenario = scenario_rids.get_or_null(p_scenario);
	ERR_FAIL_NULL(scenario);

	instance->scenario = scenario;
	scenario->instances.add(&instance->scenario_item);

	switch (instance->base_type) {
		case RenderingServer::INSTANCE_OCCLUDER: {
			RendererSceneOcclusionCull::get_singleton()->scenario_set_instance(scenario->self, p_instance, instance->base, instance->transform, instance->is_visible());
		} break;
		case RenderingServer::INSTANCE_VOXEL_GI: {
			InstanceVoxelGIData *voxel_gi = static_cast<InstanceVoxelGIData *>(instance->base_data);
			if (voxel_gi && !voxel_gi->update_element.in_list()) {
				voxel_gi_update_list.add(&voxel_gi->update_element);
			}
		} break;
		case RenderingServer::INSTANCE_LIGHT: {
			InstanceLightData *light = static_cast<InstanceLightData *>(instance->base_data);
			if (light && RSG::light_storage->light_get_type(instance->base) == RenderingServer::LIGHT_DIRECTIONAL) {
				if (!scenario->directional_lights) {
					scenario->directional_lights = memnew(List<Instance *>);
				}
				light->directional_element = scenario->directional_lights->push_back(instance);
			}
		} break;
		default:
			break;
	}

	_instance_queue_update(instance, true, true);
}

void RendererSceneCull::instance_set_layer_mask(RID p_instance, uint32_t p_mask) {
	Instance *instance = instance_rids.get_or_null(p_instance);
	ERR_FAIL_NULL(instance);

	if (instance->layer_mask == p_mask) {
		return;
	}

	// The layer mask filters pairing with particle colliders, and with lights
	// and decals where the renderer pairs geometry with them.
	if (instance->base_type == RenderingServer::INSTANCE_PARTICLES || (instance->is_geometry() && (geometry_pair_mask & ((1 << RenderingServer::INSTANCE_LIGHT) | (1 << RenderingServer::INSTANCE_DECAL))))) {
		if (instance->indexer_id.is_valid()) {
			_unpair_instance(instance);
		}
		_instance_queue_update(instance, false, false);
	}

	instance->layer_mask = p_mask;
	if (instance->scenario && instance->array_index >= 0) {
		instance->scenario->instance_data[instance->array_index].layer_mask = p_mask;
	}

	GEOMETRY_INSTANCE_CALL(instance, set_layer_mask(p_mask));

	if (instance->is_geometry() && instance->base_data) {
		InstanceGeometryData *geom = static_cast<InstanceGeometryData *>(instance->base_data);
		if (geom->can_cast_shadows) {
			_mark_light_shadows_dirty(geom);
		}
	}
}

void RendererSceneCull::instance_set_pivot_data(RID p_instance, float p_sorting_offset, bool p_use_aabb_center) {
	Instance *instance = instance_rids.get_or_null(p_instance);
	ERR_FAIL_NULL(instance);

	instance->sorting_offset = p_sorting_offset;
	instance->use_aabb_center = p_use_aabb_center;

	GEOMETRY_INSTANCE_CALL(instance, set_pivot_data(p_sorting_offset, p_use_aabb_center));

	if (instance->base_type == RenderingServer::INSTANCE_DECAL && instance->base_data) {
		InstanceDecalData *decal = static_cast<InstanceDecalData *>(instance->base_data);
		RSG::texture_storage->decal_instance_set_sorting_offset(decal->instance, p_sorting_offset);
	}
}

void RendererSceneCull::instance_set_transform(RID p_instance, const Transform3D &p_transform) {
	Instance *instance = instance_rids.get_or_null(p_instance);
	ERR_FAIL_NULL(instance);

	if (instance->transform == p_transform) {
		return;
	}

	instance->transform = p_transform;
	_instance_queue_update(instance, true, false);
}

void RendererSceneCull::instance_attach_object_instance_id(RID p_instance, ObjectID p_id) {
	Instance *instance = instance_rids.get_or_null(p_instance);
	ERR_FAIL_NULL(instance);
	instance->object_id = p_id;
}

void RendererSceneCull::instance_set_blend_shape_weight(RID p_instance, int p_shape, float p_weight) {
	Instance *instance = instance_rids.get_or_null(p_instance);
	ERR_FAIL_NULL(instance);

	if (instance->update_item.in_list()) {
		_update_dirty_instance(instance);
	}

	if (instance->mesh_instance.is_valid()) {
		RSG::mesh_storage->mesh_instance_set_blend_shape_weight(instance->mesh_instance, p_shape, p_weight);
	}

	_instance_queue_update(instance, false, false);
}

void RendererSceneCull::instance_set_surface_override_material(RID p_instance, int p_surface, RID p_material) {
	Instance *instance = instance_rids.get_or_null(p_instance);
	ERR_FAIL_NULL(instance);

	// The index comes from scripts: bound it before it sizes anything.
	ERR_FAIL_INDEX(p_surface, RenderingServer::MAX_MESH_SURFACES);

	if (instance->base_type == RenderingServer::INSTANCE_MESH) {
		instance->materials.resize(MAX(RSG::mesh_storage->mesh_get_surface_count(instance->base), p_surface + 1));
	}

	ERR_FAIL_INDEX(p_surface, instance->materials.size());

	instance->materials.write[p_surface] = p_material;
	_instance_queue_update(instance, false, true);
}

void RendererSceneCull::instance_set_visible(RID p_instance, bool p_visible) {
	Instance *instance = instance_rids.get_or_null(p_instance);
	ERR_FAIL_NULL(instance);

	if (instance->is_visible() == p_visible) {
		return;
	}

	if (p_visible) {
		instance->flags |= Instance::FLAG_VISIBLE;
	} else {
		instance->flags &= ~Instance::FLAG_VISIBLE;
	}

	if (!p_visible) {
		if (instance->indexer_id.is_valid()) {
			_unpair_instance(instance);
		}
	} else if (instance->scenario) {
		_instance_queue_update(instance, true, false);
	}

	switch (instance->base_type) {
		case RenderingServer::INSTANCE_LIGHT: {
			InstanceLightData *light = static_cast<InstanceLightData *>(instance->base_data);
			if (light && instance->scenario && RSG::light_storage->light_get_type(instance->base) != RenderingServer::LIGHT_DIRECTIONAL && light->bake_mode == RenderingServer::LIGHT_BAKE_DYNAMIC) {
				LocalVector<RID> &dynamic_lights = instance->scenario->dynamic_lights;
				if (p_visible) {
					dynamic_lights.push_back(light->instance);
				} else {
					for (uint32_t i = 0; i < dynamic_lights.size(); i++) {
						if (dynamic_lights[i] == light->instance) {
							dynamic_lights.remove_at(i);
							break;
						}
					}
				}
			}
		} break;
		case RenderingServer::INSTANCE_PARTICLES_COLLISION: {
			InstanceParticlesCollisionData *collision = static_cast<InstanceParticlesCollisionData *>(instance->base_data);
			if (collision) {
				RSG::particles_storage->particles_collision_instance_set_active(collision->instance, p_visible);
			}
		} break;
		case RenderingServer::INSTANCE_FOG_VOLUME: {
			InstanceFogVolumeData *volume = static_cast<InstanceFogVolumeData *>(instance->base_data);
			if (volume) {
				scene_render->fog_volume_instance_set_active(volume->instance, p_visible);
			}
		} break;
		case RenderingServer::INSTANCE_OCCLUDER: {
			if (instance->scenario) {
				RendererSceneOcclusionCull::get_singleton()->scenario_set_instance(instance->scenario->self, p_instance, instance->base, instance->transform, p_visible);
			}
		} break;
		default:
			break;
	}
}

void RendererSceneCull::instance_geometry_set_transparency(RID p_instance, float p_transparency) {
	Instance *instance = instance_rids.get_or_null(p_instance);
	ERR_FAIL_NULL(instance);

	instance->transparency = p_transparency;
	GEOMETRY_INSTANCE_CALL(instance, set_transparency(p_transparency));
}

void RendererSceneCull::instance_teleport(RID p_instance) {
	Instance *instance = instance_rids.get_or_null(p_instance);
	ERR_FAIL_NULL(instance);
	instance->teleported = true;
}

void RendererSceneCull::instance_set_custom_aabb(RID p_instance, AABB p_aabb) {
	Instance *instance = instance_rids.get_or_null(p_instance);
	ERR_FAIL_NULL(instance);

	if (p_aabb == AABB()) {
		if (instance->custom_aabb) {
			memdelete(instance->custom_aabb);
			instance->custom_aabb = nullptr;
		}
	} else {
		if (instance->custom_aabb) {
			*instance->custom_aabb = p_aabb;
		} else {
			instance->custom_aabb = memnew(AABB(p_aabb));
		}
	}

	if (instance->scenario) {
		_instance_queue_update(instance, true, false);
	}
}

void RendererSceneCull::instance_attach_skeleton(RID p_instance, RID p_skeleton) {
	Instance *instance = instance_rids.get_or_null(p_instance);
	ERR_FAIL_NULL(instance);

	if (instance->skeleton == p_skeleton) {
		return;
	}

	instance->skeleton = p_skeleton;

	if (p_skeleton.is_valid()) {
		RSG::mesh_storage->skeleton_update_dependency(p_skeleton, &instance->dependency_tracker);
	}

	_instance_queue_update(instance, true, true);

	if (instance->is_geometry() && instance->base_data) {
		if (instance->base_type == RenderingServer::INSTANCE_MESH) {
			_instance_update_mesh_instance(instance);
		}
		GEOMETRY_INSTANCE_CALL(instance, set_skeleton(p_skeleton));
	}
}

void RendererSceneCull::instance_set_extra_visibility_margin(RID p_instance, float p_margin) {
	Instance *instance = instance_rids.get_or_null(p_instance);
	ERR_FAIL_NULL(instance);

	instance->extra_margin = p_margin;
	_instance_queue_update(instance, true, false);
}

void RendererSceneCull::instance_set_ignore_culling(RID p_instance, bool p_enabled) {
	Instance *instance = instance_rids.get_or_null(p_instance);
	ERR_FAIL_NULL(instance);

	instance->ignore_all_culling = p_enabled;
	if (instance->scenario && instance->array_index >= 0) {
		InstanceCullRecord &record = instance->scenario->instance_data[instance->array_index];
		if (p_enabled) {
			record.flags |= InstanceCullRecord::FLAG_IGNORE_ALL_CULLING;
		} else {
			record.flags &= ~uint32_t(InstanceCullRecord::FLAG_IGNORE_ALL_CULLING);
		}
	}
}

// Sets or clears a bit of the instance's cull record when it has one.
static _FORCE_INLINE_ void _mirror_flag(RendererSceneCull::Instance *p_instance, uint32_t p_bit, bool p_set) {
	if (p_instance->scenario && p_instance->array_index >= 0) {
		RendererSceneCull::InstanceCullRecord &record = p_instance->scenario->instance_data[p_instance->array_index];
		if (p_set) {
			record.flags |= p_bit;
		} else {
			record.flags &= ~p_bit;
		}
	}
}

void RendererSceneCull::instance_geometry_set_flag(RID p_instance, RenderingServer::InstanceFlags p_flags, bool p_enabled) {
	Instance *instance = instance_rids.get_or_null(p_instance);
	ERR_FAIL_NULL(instance);

	switch (p_flags) {
		case RenderingServer::INSTANCE_FLAG_USE_BAKED_LIGHT: {
			if (p_enabled) {
				instance->flags |= Instance::FLAG_USE_BAKED_LIGHT;
			} else {
				instance->flags &= ~Instance::FLAG_USE_BAKED_LIGHT;
			}
			_mirror_flag(instance, InstanceCullRecord::FLAG_USES_BAKED_LIGHT, p_enabled);
			GEOMETRY_INSTANCE_CALL(instance, set_use_baked_light(p_enabled));
		} break;
		case RenderingServer::INSTANCE_FLAG_USE_DYNAMIC_GI: {
			if (bool(instance->flags & Instance::FLAG_USE_DYNAMIC_GI) == p_enabled) {
				break;
			}
			if (instance->indexer_id.is_valid()) {
				// VoxelGI pairing depends on the flag: pair again.
				_unpair_instance(instance);
				_instance_queue_update(instance, true, true);
			}
			if (p_enabled) {
				instance->flags |= Instance::FLAG_USE_DYNAMIC_GI;
			} else {
				instance->flags &= ~Instance::FLAG_USE_DYNAMIC_GI;
			}
			GEOMETRY_INSTANCE_CALL(instance, set_use_dynamic_gi(p_enabled));
		} break;
		case RenderingServer::INSTANCE_FLAG_DRAW_NEXT_FRAME_IF_VISIBLE: {
			if (p_enabled) {
				instance->flags |= Instance::FLAG_REDRAW_IF_VISIBLE;
			} else {
				instance->flags &= ~Instance::FLAG_REDRAW_IF_VISIBLE;
			}
			_mirror_flag(instance, InstanceCullRecord::FLAG_REDRAW_IF_VISIBLE, p_enabled);
		} break;
		case RenderingServer::INSTANCE_FLAG_IGNORE_OCCLUSION_CULLING: {
			instance->ignore_occlusion_culling = p_enabled;
			_mirror_flag(instance, InstanceCullRecord::FLAG_IGNORE_OCCLUSION_CULLING, p_enabled);
		} break;
		default:
			break;
	}
}

void RendererSceneCull::instance_geometry_set_cast_shadows_setting(RID p_instance, RenderingServer::ShadowCastingSetting p_shadow_casting_setting) {
	Instance *instance = instance_rids.get_or_null(p_instance);
	ERR_FAIL_NULL(instance);

	instance->cast_shadows = p_shadow_casting_setting;
	_mirror_flag(instance, InstanceCullRecord::FLAG_CAST_SHADOWS, p_shadow_casting_setting != RenderingServer::SHADOW_CASTING_SETTING_OFF);
	_mirror_flag(instance, InstanceCullRecord::FLAG_CAST_SHADOWS_ONLY, p_shadow_casting_setting == RenderingServer::SHADOW_CASTING_SETTING_SHADOWS_ONLY);

	GEOMETRY_INSTANCE_CALL(instance, set_cast_double_sided_shadows(p_shadow_casting_setting == RenderingServer::SHADOW_CASTING_SETTING_DOUBLE_SIDED));

	_instance_queue_update(instance, false, true);
}

void RendererSceneCull::instance_geometry_set_material_override(RID p_instance, RID p_material) {
	Instance *instance = instance_rids.get_or_null(p_instance);
	ERR_FAIL_NULL(instance);

	instance->material_override = p_material;
	_instance_queue_update(instance, false, true);
	GEOMETRY_INSTANCE_CALL(instance, set_material_override(p_material));
}

void RendererSceneCull::instance_geometry_set_material_overlay(RID p_instance, RID p_material) {
	Instance *instance = instance_rids.get_or_null(p_instance);
	ERR_FAIL_NULL(instance);

	instance->material_overlay = p_material;
	_instance_queue_update(instance, false, true);
	GEOMETRY_INSTANCE_CALL(instance, set_material_overlay(p_material));
}

void RendererSceneCull::instance_geometry_set_lightmap(RID p_instance, RID p_lightmap, const Rect2 &p_lightmap_uv_scale, int p_lightmap_slice_index) {
	Instance *instance = instance_rids.get_or_null(p_instance);
	ERR_FAIL_NULL(instance);

	// Only a lightmap instance carries lightmap data; any other kind of
	// instance named here is refused before anything changes.
	Instance *lightmap_instance = instance_rids.get_or_null(p_lightmap);
	ERR_FAIL_COND_MSG(lightmap_instance && (lightmap_instance->base_type != RenderingServer::INSTANCE_LIGHTMAP || !lightmap_instance->base_data), "The lightmap RID does not name a lightmap instance.");

	if (instance->lightmap) {
		InstanceLightmapData *old = static_cast<InstanceLightmapData *>(instance->lightmap->base_data);
		old->users.erase(instance);
		instance->lightmap = nullptr;
	}

	RID lightmap_instance_rid;
	instance->lightmap_uv_scale = p_lightmap_uv_scale;
	instance->lightmap_slice_index = p_lightmap_slice_index;
	if (lightmap_instance) {
		InstanceLightmapData *lightmap_data = static_cast<InstanceLightmapData *>(lightmap_instance->base_data);
		instance->lightmap = lightmap_instance;
		lightmap_data->users.insert(instance);
		lightmap_instance_rid = lightmap_data->instance;
	}

	GEOMETRY_INSTANCE_CALL(instance, set_use_lightmap(lightmap_instance_rid, p_lightmap_uv_scale, p_lightmap_slice_index));
}

void RendererSceneCull::instance_geometry_set_lod_bias(RID p_instance, float p_lod_bias) {
	Instance *instance = instance_rids.get_or_null(p_instance);
	ERR_FAIL_NULL(instance);

	instance->lod_bias = p_lod_bias;
	GEOMETRY_INSTANCE_CALL(instance, set_lod_bias(p_lod_bias));
}

void RendererSceneCull::instance_geometry_set_shader_parameter(RID p_instance, const StringName &p_parameter, const Variant &p_value) {
	Instance *instance = instance_rids.get_or_null(p_instance);
	ERR_FAIL_NULL(instance);
	instance->uniforms.set(instance->self, p_parameter, p_value);
}

void RendererSceneCull::instance_geometry_get_shader_parameter_list(RID p_instance, List<PropertyInfo> *p_parameters) {
	ERR_FAIL_NULL(p_parameters);
	Instance *instance = instance_rids.get_or_null(p_instance);
	ERR_FAIL_NULL(instance);

	process_dirty_instances();
	instance->uniforms.get_property_list(p_parameters);
}

Variant RendererSceneCull::instance_geometry_get_shader_parameter(RID p_instance, const StringName &p_parameter) {
	Instance *instance = instance_rids.get_or_null(p_instance);
	ERR_FAIL_NULL_V(instance, Variant());
	return instance->uniforms.get(p_parameter);
}

Variant RendererSceneCull::instance_geometry_get_shader_parameter_default_value(RID p_instance, const StringName &p_parameter) {
	Instance *instance = instance_rids.get_or_null(p_instance);
	ERR_FAIL_NULL_V(instance, Variant());
	return instance->uniforms.get_default(p_parameter);
}
