// The dirty-instance batch of the scene culling server: bounds, material and
// resource dependencies, the transform pushed into the kind's renderer
// object, lightmap capture, placement in the scenario's trees and arrays,
// and the pairing pass.

#include "servers/rendering/renderer_scene_cull.h"

#include "core/math/math_funcs.h"
#include "servers/rendering/environment/renderer_fog.h"
#include "servers/rendering/environment/renderer_gi.h"
#include "servers/rendering/renderer_geometry_instance.h"
#include "servers/rendering/renderer_scene_occlusion_cull.h"
#include "servers/rendering/rendering_server_globals.h"
#include "servers/rendering/storage/light_storage.h"
#include "servers/rendering/storage/material_storage.h"
#include "servers/rendering/storage/mesh_storage.h"
#include "servers/rendering/storage/particles_storage.h"
#include "servers/rendering/storage/texture_storage.h"

#include <atomic>

void RendererSceneCull::process_dirty_instances() {
	while (dirty_instances.first()) {
		_update_dirty_instance(dirty_instances.first()->self());
	}
	RSG::utilities->update_dirty_resources();
}

void RendererSceneCull::_update_instance_aabb(Instance *p_instance) {
	AABB new_aabb;

	ERR_FAIL_COND(p_instance->base_type != RenderingServer::INSTANCE_NONE && !p_instance->base.is_valid());

	switch (p_instance->base_type) {
		case RenderingServer::INSTANCE_MESH: {
			new_aabb = p_instance->custom_aabb ? *p_instance->custom_aabb : RSG::mesh_storage->mesh_get_aabb(p_instance->base, p_instance->skeleton);
		} break;
		case RenderingServer::INSTANCE_MULTIMESH: {
			new_aabb = p_instance->custom_aabb ? *p_instance->custom_aabb : RSG::mesh_storage->multimesh_get_aabb(p_instance->base);
		} break;
		case RenderingServer::INSTANCE_PARTICLES: {
			new_aabb = p_instance->custom_aabb ? *p_instance->custom_aabb : RSG::particles_storage->particles_get_aabb(p_instance->base);
		} break;
		case RenderingServer::INSTANCE_PARTICLES_COLLISION: {
			new_aabb = RSG::particles_storage->particles_collision_get_aabb(p_instance->base);
		} break;
		case RenderingServer::INSTANCE_LIGHT: {
			new_aabb = RSG::light_storage->light_get_aabb(p_instance->base);
		} break;
		case RenderingServer::INSTANCE_REFLECTION_PROBE: {
			new_aabb = RSG::light_storage->reflection_probe_get_aabb(p_instance->base);
		} break;
		case RenderingServer::INSTANCE_DECAL: {
			new_aabb = RSG::texture_storage->decal_get_aabb(p_instance->base);
		} break;
		case RenderingServer::INSTANCE_VOXEL_GI: {
			new_aabb = RSG::gi->voxel_gi_get_bounds(p_instance->base);
		} break;
		case RenderingServer::INSTANCE_LIGHTMAP: {
			new_aabb = RSG::light_storage->lightmap_get_aabb(p_instance->base);
		} break;
		case RenderingServer::INSTANCE_VISIBLITY_NOTIFIER: {
			new_aabb = RSG::utilities->visibility_notifier_get_aabb(p_instance->base);
		} break;
		case RenderingServer::INSTANCE_FOG_VOLUME: {
			new_aabb = RSG::fog->fog_volume_get_aabb(p_instance->base);
		} break;
		default:
			break;
	}

	if (p_instance->extra_margin != 0.0f) {
		new_aabb.position -= Vector3(p_instance->extra_margin, p_instance->extra_margin, p_instance->extra_margin);
		new_aabb.size += Vector3(p_instance->extra_margin * 2.0f, p_instance->extra_margin * 2.0f, p_instance->extra_margin * 2.0f);
	}

	p_instance->aabb = new_aabb;
}

// Ors the casts-shadows and animated answers of one material into the
// results, collects it into the instance's uniforms and registers it.
static void _collect_material(RendererSceneCull::Instance *p_instance, RID p_material, bool &r_cast_shadows, bool &r_animated) {
	if (p_material.is_valid()) {
		if (RSG::material_storage->material_casts_shadows(p_material)) {
			r_cast_shadows = true;
		}
		if (RSG::material_storage->material_is_animated(p_material)) {
			r_animated = true;
		}
		p_instance->uniforms.materials_append(p_material);
		RSG::material_storage->material_update_dependency(p_material, &p_instance->dependency_tracker);
	} else {
		r_cast_shadows = true;
	}
}

void RendererSceneCull::_update_dirty_instance(Instance *p_instance) {
	if (p_instance->update_aabb) {
		_update_instance_aabb(p_instance);
	}

	if (p_instance->update_dependencies) {
		p_instance->dependency_tracker.update_begin();

		if (p_instance->base.is_valid()) {
			RSG::utilities->base_update_dependency(p_instance->base, &p_instance->dependency_tracker);
		}
		if (p_instance->material_override.is_valid()) {
			RSG::material_storage->material_update_dependency(p_instance->material_override, &p_instance->dependency_tracker);
		}
		if (p_instance->material_overlay.is_valid()) {
			RSG::material_storage->material_update_dependency(p_instance->material_overlay, &p_instance->dependency_tracker);
		}

		if (p_instance->base_type == RenderingServer::INSTANCE_MESH) {
			// Grows or shrinks the override list with the mesh.
			const int new_mat_count = RSG::mesh_storage->mesh_get_surface_count(p_instance->base);
			p_instance->materials.resize(MAX(new_mat_count, 0));
			_instance_update_mesh_instance(p_instance);
		} else if (p_instance->base_type == RenderingServer::INSTANCE_PARTICLES) {
			const RID process_material = RSG::particles_storage->particles_get_process_material(p_instance->base);
			if (process_material.is_valid()) {
				RSG::material_storage->material_update_dependency(process_material, &p_instance->dependency_tracker);
			}
		}

		if (p_instance->is_geometry() && p_instance->base_data) {
			InstanceGeometryData *geom = static_cast<InstanceGeometryData *>(p_instance->base_data);
			bool can_cast_shadows = true;
			bool is_animated = false;

			p_instance->uniforms.materials_start();

			if (p_instance->material_override.is_valid()) {
				can_cast_shadows = p_instance->cast_shadows != RenderingServer::SHADOW_CASTING_SETTING_OFF && RSG::material_storage->material_casts_shadows(p_instance->material_override);
				is_animated = RSG::material_storage->material_is_animated(p_instance->material_override);
				p_instance->uniforms.materials_append(p_instance->material_override);
			} else {
				can_cast_shadows = false;
				if (p_instance->base_type == RenderingServer::INSTANCE_MESH) {
					for (int i = 0; i < p_instance->materials.size(); i++) {
						const RID mat = p_instance->materials[i].is_valid() ? p_instance->materials[i] : RSG::mesh_storage->mesh_surface_get_material(p_instance->base, i);
						_collect_material(p_instance, mat, can_cast_shadows, is_animated);
					}
				} else if (p_instance->base_type == RenderingServer::INSTANCE_MULTIMESH) {
					const RID mesh = RSG::mesh_storage->multimesh_get_mesh(p_instance->base);
					if (mesh.is_valid()) {
						const int surface_count = RSG::mesh_storage->mesh_get_surface_count(mesh);
						for (int i = 0; i < surface_count; i++) {
							_collect_material(p_instance, RSG::mesh_storage->mesh_surface_get_material(mesh, i), can_cast_shadows, is_animated);
						}
						RSG::utilities->base_update_dependency(mesh, &p_instance->dependency_tracker);
					} else {
						can_cast_shadows = true;
					}
				} else if (p_instance->base_type == RenderingServer::INSTANCE_PARTICLES) {
					const int draw_passes = RSG::particles_storage->particles_get_draw_passes(p_instance->base);
					for (int i = 0; i < draw_passes; i++) {
						const RID mesh = RSG::particles_storage->particles_get_draw_pass_mesh(p_instance->base, i);
						if (!mesh.is_valid()) {
							continue;
						}
						const int surface_count = RSG::mesh_storage->mesh_get_surface_count(mesh);
						for (int j = 0; j < surface_count; j++) {
							_collect_material(p_instance, RSG::mesh_storage->mesh_surface_get_material(mesh, j), can_cast_shadows, is_animated);
						}
					}
				}
				can_cast_shadows = can_cast_shadows && p_instance->cast_shadows != RenderingServer::SHADOW_CASTING_SETTING_OFF;
			}

			if (p_instance->material_overlay.is_valid()) {
				can_cast_shadows = can_cast_shadows && RSG::material_storage->material_casts_shadows(p_instance->material_overlay);
				is_animated = is_animated || RSG::material_storage->material_is_animated(p_instance->material_overlay);
				p_instance->uniforms.materials_append(p_instance->material_overlay);
			}

			if (can_cast_shadows != geom->can_cast_shadows) {
				_mark_light_shadows_dirty(geom);
				geom->can_cast_shadows = can_cast_shadows;
			}
			geom->material_is_animated = is_animated;

			if (p_instance->uniforms.materials_finish(p_instance->self) && geom->geometry_instance) {
				geom->geometry_instance->set_instance_shader_uniforms_offset(p_instance->uniforms.location);
			}
		}

		if (p_instance->skeleton.is_valid()) {
			RSG::mesh_storage->skeleton_update_dependency(p_instance->skeleton, &p_instance->dependency_tracker);
		}

		p_instance->dependency_tracker.update_end();

		if (p_instance->is_geometry() && p_instance->base_data) {
			InstanceGeometryData *geom = static_cast<InstanceGeometryData *>(p_instance->base_data);
			if (!geom->geometry_instance) {
				ERR_PRINT("Parameter \"geom->geometry_instance\" is null.");
				dirty_instances.remove(&p_instance->update_item);
				p_instance->teleported = false;
				p_instance->update_aabb = false;
				p_instance->update_dependencies = false;
				return;
			}
			geom->geometry_instance->set_surface_materials(p_instance->materials);
		}
	}

	_update_instance(p_instance);
}

void RendererSceneCull::_update_instance(Instance *p_instance) {
	dirty_instances.remove(&p_instance->update_item);
	p_instance->version++;

	if (p_instance->base_type != RenderingServer::INSTANCE_NONE) {
		switch (p_instance->base_type) {
			case RenderingServer::INSTANCE_PARTICLES: {
				RSG::particles_storage->particles_set_emission_transform(p_instance->base, p_instance->transform);
			} break;
			case RenderingServer::INSTANCE_PARTICLES_COLLISION: {
				InstanceParticlesCollisionData *collision = static_cast<InstanceParticlesCollisionData *>(p_instance->base_data);
				if (RSG::particles_storage->particles_collision_is_heightfield(p_instance->base)) {
					heightfield_colliders.insert(p_instance);
				}
				RSG::particles_storage->particles_collision_instance_set_transform(collision->instance, p_instance->transform);
				collision->cull_mask = RSG::particles_storage->particles_collision_get_cull_mask(p_instance->base);
			} break;
			case RenderingServer::INSTANCE_LIGHT: {
				InstanceLightData *light = static_cast<InstanceLightData *>(p_instance->base_data);
				RSG::light_storage->light_instance_set_transform(light->instance, p_instance->transform);
				RSG::light_storage->light_instance_set_aabb(light->instance, p_instance->transform.xform(p_instance->aabb));
				light->shadow_dirty_passes = light->seen_in_several_views ? 1 : 2;
				if (RSG::light_storage->light_get_type(p_instance->base) != RenderingServer::LIGHT_DIRECTIONAL) {
					const RenderingServer::LightBakeMode bake_mode = RSG::light_storage->light_get_bake_mode(p_instance->base);
					if (bake_mode != light->bake_mode) {
						Scenario *scenario = p_instance->scenario;
						if (p_instance->is_visible() && scenario && light->bake_mode == RenderingServer::LIGHT_BAKE_DYNAMIC) {
							for (uint32_t i = 0; i < scenario->dynamic_lights.size(); i++) {
								if (scenario->dynamic_lights[i] == light->instance) {
									scenario->dynamic_lights.remove_at(i);
									break;
								}
							}
						}
						light->bake_mode = bake_mode;
						if (p_instance->is_visible() && scenario && light->bake_mode == RenderingServer::LIGHT_BAKE_DYNAMIC) {
							scenario->dynamic_lights.push_back(light->instance);
						}
					}
				}
				light->max_sdfgi_cascade = RSG::light_storage->light_get_max_sdfgi_cascade(p_instance->base);
				light->cull_mask = RSG::light_storage->light_get_cull_mask(p_instance->base);
			} break;
			case RenderingServer::INSTANCE_REFLECTION_PROBE: {
				InstanceReflectionProbeData *probe = static_cast<InstanceReflectionProbeData *>(p_instance->base_data);
				RSG::light_storage->reflection_probe_instance_set_transform(probe->instance, p_instance->transform);
				if (p_instance->scenario && p_instance->array_index >= 0) {
					p_instance->scenario->instance_data[p_instance->array_index].flags |= InstanceCullRecord::FLAG_REFLECTION_PROBE_DIRTY;
				}
			} break;
			case RenderingServer::INSTANCE_DECAL: {
				InstanceDecalData *decal = static_cast<InstanceDecalData *>(p_instance->base_data);
				RSG::texture_storage->decal_instance_set_transform(decal->instance, p_instance->transform);
				decal->cull_mask = RSG::texture_storage->decal_get_cull_mask(p_instance->base);
			} break;
			case RenderingServer::INSTANCE_VOXEL_GI: {
				InstanceVoxelGIData *voxel_gi = static_cast<InstanceVoxelGIData *>(p_instance->base_data);
				scene_render->voxel_gi_instance_set_transform_to_data(voxel_gi->probe_instance, p_instance->transform);
			} break;
			case RenderingServer::INSTANCE_LIGHTMAP: {
				InstanceLightmapData *lightmap_data = static_cast<InstanceLightmapData *>(p_instance->base_data);
				RSG::light_storage->lightmap_instance_set_transform(lightmap_data->instance, p_instance->transform);
			} break;
			case RenderingServer::INSTANCE_OCCLUDER: {
				if (p_instance->scenario) {
					RendererSceneOcclusionCull::get_singleton()->scenario_set_instance(p_instance->scenario->self, p_instance->self, p_instance->base, p_instance->transform, p_instance->is_visible());
				}
			} break;
			case RenderingServer::INSTANCE_FOG_VOLUME: {
				InstanceFogVolumeData *volume = static_cast<InstanceFogVolumeData *>(p_instance->base_data);
				scene_render->fog_volume_instance_set_transform(volume->instance, p_instance->transform);
			} break;
			default:
				break;
		}

		if (p_instance->aabb.size.x > 0 || p_instance->aabb.size.y > 0 || p_instance->aabb.size.z > 0) {
			if (p_instance->base_type == RenderingServer::INSTANCE_LIGHTMAP) {
				// The geometry this lightmap captures for recaptures in this
				// same batch.
				InstanceLightmapData *lightmap_data = static_cast<InstanceLightmapData *>(p_instance->base_data);
				for (Instance *geometry : lightmap_data->geometries) {
					_instance_queue_update(geometry, true, false);
				}
			}

			p_instance->transformed_aabb = p_instance->transform.xform(p_instance->aabb);

			bool placed = true;
			if (p_instance->is_geometry() && p_instance->base_data) {
				InstanceGeometryData *geom = static_cast<InstanceGeometryData *>(p_instance->base_data);
				if (geom->can_cast_shadows) {
					_mark_light_shadows_dirty(geom);
				}

				if (!p_instance->lightmap && !geom->lightmap_captures.is_empty()) {
					_update_instance_lightmap_captures(p_instance);
				} else if (!p_instance->lightmap_sh.is_empty()) {
					p_instance->lightmap_sh.clear();
					p_instance->lightmap_target_sh.clear();
					if (geom->geometry_instance) {
						geom->geometry_instance->set_lightmap_capture(nullptr);
					}
				}

				if (!geom->geometry_instance) {
					ERR_PRINT("Parameter \"geom->geometry_instance\" is null.");
					placed = false;
				} else {
					geom->geometry_instance->set_transform(p_instance->transform, p_instance->aabb, p_instance->transformed_aabb);
					if (p_instance->teleported) {
						geom->geometry_instance->reset_motion_vectors();
					}
				}
			}

			if (placed) {
				if (p_instance->scenario && p_instance->is_visible() && p_instance->transform.basis.determinant() != 0) {
					_place_instance(p_instance);
				} else {
					p_instance->prev_transformed_aabb = p_instance->transformed_aabb;
				}
			}
		}
	}

	p_instance->teleported = false;
	p_instance->update_aabb = false;
	p_instance->update_dependencies = false;
}

// The tree box of a moving instance: the box enclosing the old and new world
// boxes snapped outwards to a power-of-two grid, so that small movements often
// give the same tree box again.
static AABB _snapped_tree_box(const AABB &p_new, const AABB &p_prev) {
	const AABB merged = p_new.merge(p_prev);
	const real_t longest = merged.get_longest_axis_size();
	const real_t own_longest = p_new.get_longest_axis_size();
	if (longest >= 2 * own_longest) {
		return p_new;
	}
	const real_t cell = 0.5f * Math::pow(2.0f, Math::ceil(Math::log(longest) / Math::log(2.0f)));
	Vector3 begin = merged.position;
	Vector3 end = merged.position + merged.size;
	for (int axis = 0; axis < 3; axis++) {
		real_t rem = Math::fmod(begin[axis], cell);
		if (rem < 0) {
			rem += cell;
		}
		begin[axis] -= rem;
		rem = Math::fmod(end[axis], cell);
		if (rem < 0) {
			rem += cell;
		}
		end[axis] += cell - rem;
	}
	return AABB(begin, end - begin);
}

void RendererSceneCull::_place_instance(Instance *p_instance) {
	Scenario *scenario = p_instance->scenario;

	AABB tree_box = p_instance->transformed_aabb;
	if (p_instance->indexer_id.is_valid() && p_instance->transformed_aabb != p_instance->prev_transformed_aabb) {
		tree_box = _snapped_tree_box(p_instance->transformed_aabb, p_instance->prev_transformed_aabb);
	}

	const bool geometry = p_instance->is_geometry();
	DynamicBVH &tree = scenario->indexers[geometry ? 0 : 1];

	if (p_instance->indexer_id.is_valid()) {
		tree.update(p_instance->indexer_id, tree_box);
		scenario->instance_aabbs[p_instance->array_index].set(p_instance->transformed_aabb);
	} else {
		p_instance->indexer_id = tree.insert(tree_box, p_instance);

		std::atomic_thread_fence(std::memory_order_release);
		p_instance->array_index = (int32_t)scenario->instance_data.size();
		std::atomic_thread_fence(std::memory_order_acquire);

		for (Instance *dep : p_instance->visibility_dependencies) {
			if (dep->array_index != -1) {
				dep->scenario->instance_data[dep->array_index].parent_array_index = p_instance->array_index;
			}
		}

		if (p_instance->base_type == RenderingServer::INSTANCE_LIGHT) {
			InstanceLightData *light = static_cast<InstanceLightData *>(p_instance->base_data);
			light->uses_projector = RSG::light_storage->light_has_projector(p_instance->base);
			light->uses_softshadow = RSG::light_storage->light_get_param(p_instance->base, RenderingServer::LIGHT_PARAM_SIZE) > 0.00001f;
		}

		InstanceCullRecord record;
		record.flags = p_instance->base_type;
		if (p_instance->base_type == RenderingServer::INSTANCE_REFLECTION_PROBE) {
			record.flags |= InstanceCullRecord::FLAG_REFLECTION_PROBE_DIRTY;
		}
		if (p_instance->cast_shadows != RenderingServer::SHADOW_CASTING_SETTING_OFF) {
			record.flags |= InstanceCullRecord::FLAG_CAST_SHADOWS;
		}
		if (p_instance->cast_shadows == RenderingServer::SHADOW_CASTING_SETTING_SHADOWS_ONLY) {
			record.flags |= InstanceCullRecord::FLAG_CAST_SHADOWS_ONLY;
		}
		if (p_instance->flags & Instance::FLAG_REDRAW_IF_VISIBLE) {
			record.flags |= InstanceCullRecord::FLAG_REDRAW_IF_VISIBLE;
		}
		if (p_instance->flags & Instance::FLAG_USE_BAKED_LIGHT) {
			record.flags |= InstanceCullRecord::FLAG_USES_BAKED_LIGHT;
		}
		if (p_instance->mesh_instance.is_valid()) {
			record.flags |= InstanceCullRecord::FLAG_USES_MESH_INSTANCE;
		}
		if (p_instance->ignore_occlusion_culling) {
			record.flags |= InstanceCullRecord::FLAG_IGNORE_OCCLUSION_CULLING;
		}
		if (p_instance->ignore_all_culling) {
			record.flags |= InstanceCullRecord::FLAG_IGNORE_ALL_CULLING;
		}
		record.layer_mask = p_instance->layer_mask;
		record.base_rid = p_instance->base;
		switch (p_instance->base_type) {
			case RenderingServer::INSTANCE_MESH:
			case RenderingServer::INSTANCE_MULTIMESH:
			case RenderingServer::INSTANCE_PARTICLES:
				record.instance_geometry = static_cast<InstanceGeometryData *>(p_instance->base_data)->geometry_instance;
				break;
			case RenderingServer::INSTANCE_LIGHT:
				record.instance_data_rid = static_cast<InstanceLightData *>(p_instance->base_data)->instance.get_id();
				break;
			case RenderingServer::INSTANCE_REFLECTION_PROBE:
				record.instance_data_rid = static_cast<InstanceReflectionProbeData *>(p_instance->base_data)->instance.get_id();
				break;
			case RenderingServer::INSTANCE_DECAL:
				record.instance_data_rid = static_cast<InstanceDecalData *>(p_instance->base_data)->instance.get_id();
				break;
			case RenderingServer::INSTANCE_VOXEL_GI:
				record.instance_data_rid = static_cast<InstanceVoxelGIData *>(p_instance->base_data)->probe_instance.get_id();
				break;
			case RenderingServer::INSTANCE_LIGHTMAP:
				record.instance_data_rid = static_cast<InstanceLightmapData *>(p_instance->base_data)->instance.get_id();
				break;
			case RenderingServer::INSTANCE_FOG_VOLUME:
				record.instance_data_rid = static_cast<InstanceFogVolumeData *>(p_instance->base_data)->instance.get_id();
				break;
			case RenderingServer::INSTANCE_VISIBLITY_NOTIFIER:
				record.visibility_notifier = static_cast<InstanceVisibilityNotifierData *>(p_instance->base_data);
				break;
			default:
				break;
		}
		record.instance = p_instance;
		record.parent_array_index = p_instance->visibility_parent ? p_instance->visibility_parent->array_index : -1;
		record.visibility_index = p_instance->visibility_index;
		record.occlusion_keep_until = 0;

		scenario->instance_data.push_back(record);
		scenario->instance_aabbs.push_back(InstanceCullBounds(p_instance->transformed_aabb));

		_update_instance_visibility_dependencies(p_instance);
	}

	if (p_instance->visibility_index != -1) {
		scenario->instance_visibility[p_instance->visibility_index].position = p_instance->transformed_aabb.get_center();
	}

	// The pairing pass, with the kinds and trees this kind pairs with.
	pair_pass++;
	uint32_t pair_mask = 0;
	bool tree_geometry = false;
	bool tree_other = false;
	switch (p_instance->base_type) {
		case RenderingServer::INSTANCE_MESH:
		case RenderingServer::INSTANCE_MULTIMESH:
		case RenderingServer::INSTANCE_PARTICLES: {
			pair_mask = geometry_pair_mask | (1 << RenderingServer::INSTANCE_LIGHT) | (1 << RenderingServer::INSTANCE_VOXEL_GI) | (1 << RenderingServer::INSTANCE_LIGHTMAP);
			if (p_instance->base_type == RenderingServer::INSTANCE_PARTICLES) {
				pair_mask |= 1 << RenderingServer::INSTANCE_PARTICLES_COLLISION;
			}
			tree_other = true;
		} break;
		case RenderingServer::INSTANCE_LIGHTMAP: {
			pair_mask = RenderingServer::INSTANCE_GEOMETRY_MASK;
			tree_geometry = true;
		} break;
		case RenderingServer::INSTANCE_LIGHT: {
			pair_mask = RenderingServer::INSTANCE_GEOMETRY_MASK;
			tree_geometry = true;
			const RenderingServer::LightBakeMode bake_mode = RSG::light_storage->light_get_bake_mode(p_instance->base);
			if (bake_mode == RenderingServer::LIGHT_BAKE_STATIC || bake_mode == RenderingServer::LIGHT_BAKE_DYNAMIC) {
				pair_mask |= 1 << RenderingServer::INSTANCE_VOXEL_GI;
				tree_other = true;
			}
		} break;
		case RenderingServer::INSTANCE_REFLECTION_PROBE: {
			if (geometry_pair_mask & (1 << RenderingServer::INSTANCE_REFLECTION_PROBE)) {
				pair_mask = RenderingServer::INSTANCE_GEOMETRY_MASK;
				tree_geometry = true;
			}
		} break;
		case RenderingServer::INSTANCE_DECAL: {
			if (geometry_pair_mask & (1 << RenderingServer::INSTANCE_DECAL)) {
				pair_mask = RenderingServer::INSTANCE_GEOMETRY_MASK;
				tree_geometry = true;
			}
		} break;
		case RenderingServer::INSTANCE_VOXEL_GI: {
			pair_mask = RenderingServer::INSTANCE_GEOMETRY_MASK | (1 << RenderingServer::INSTANCE_LIGHT);
			tree_geometry = true;
			tree_other = true;
		} break;
		case RenderingServer::INSTANCE_PARTICLES_COLLISION: {
			pair_mask = 1 << RenderingServer::INSTANCE_PARTICLES;
			tree_geometry = true;
		} break;
		default:
			break;
	}
	_instance_pairing_pass(p_instance, pair_mask, tree_geometry, tree_other);

	p_instance->prev_transformed_aabb = p_instance->transformed_aabb;
}

void RendererSceneCull::_update_instance_lightmap_captures(Instance *p_instance) {
	InstanceGeometryData *geom = static_cast<InstanceGeometryData *>(p_instance->base_data);

	const bool first_set = p_instance->lightmap_sh.is_empty();
	p_instance->lightmap_sh.resize(9);
	p_instance->lightmap_target_sh.resize(9);

	Color accum_sh[9];
	float accum_blend = 0.0f;
	bool interior = false;

	for (Instance *lightmap : geom->lightmap_captures) {
		const RID lightmap_base = lightmap->base;
		const bool is_interior = RSG::light_storage->lightmap_is_interior(lightmap_base);
		if (interior && !is_interior) {
			continue;
		}

		const Vector3 center = p_instance->transform.xform(p_instance->aabb.get_center());
		const Transform3D to_bounds = lightmap->transform.affine_inverse();
		const Vector3 lm_pos = to_bounds.xform(center);

		const AABB bounds = RSG::light_storage->lightmap_get_aabb(lightmap_base);
		const Vector3 bounds_end = bounds.position + bounds.size;
		if (lm_pos.x < bounds.position.x || lm_pos.y < bounds.position.y || lm_pos.z < bounds.position.z || lm_pos.x > bounds_end.x || lm_pos.y > bounds_end.y || lm_pos.z > bounds_end.z) {
			continue;
		}

		Color sh[9];
		RSG::light_storage->lightmap_tap_sh_light(lightmap_base, lm_pos, sh);

		// Rotate the coefficients of each colour channel into world space.
		const Basis rot = lightmap->transform.basis.orthonormalized();
		for (int i = 0; i < 3; i++) {
			real_t csh[9];
			for (int j = 0; j < 9; j++) {
				csh[j] = sh[j][i];
			}
			rot.rotate_sh(csh);
			for (int j = 0; j < 9; j++) {
				sh[j][i] = csh[j];
			}
		}

		const Vector3 inner_pos = ((lm_pos - bounds.position) / bounds.size) * 2.0f - Vector3(1.0f, 1.0f, 1.0f);
		const real_t blend = MAX(Math::abs(inner_pos.x), MAX(Math::abs(inner_pos.y), Math::abs(inner_pos.z)));
		const real_t d = inner_pos.length();
		const real_t full_blend = d + blend * (blend - d);
		const float weight = MAX(0.0f, 1.0f - full_blend * full_blend);

		if (is_interior && !interior) {
			for (int j = 0; j < 9; j++) {
				accum_sh[j] = sh[j] * weight;
			}
			accum_blend = weight;
			interior = true;
		} else {
			for (int j = 0; j < 9; j++) {
				accum_sh[j] += sh[j] * weight;
			}
			accum_blend += weight;
		}
	}

	if (accum_blend > 0.0f) {
		for (int j = 0; j < 9; j++) {
			const Color value = accum_sh[j] / accum_blend;
			p_instance->lightmap_target_sh.write[j] = value;
			if (first_set) {
				p_instance->lightmap_sh.write[j] = value;
			}
		}
	}

	ERR_FAIL_NULL(geom->geometry_instance);
	geom->geometry_instance->set_lightmap_capture(p_instance->lightmap_sh.ptr());
}
