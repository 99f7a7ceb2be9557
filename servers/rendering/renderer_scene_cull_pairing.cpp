// Pairing of instances that influence each other, and removal of an
// instance from its scenario's trees and arrays.

#include "servers/rendering/renderer_scene_cull.h"

#include "servers/rendering/renderer_geometry_instance.h"
#include "servers/rendering/rendering_server_globals.h"
#include "servers/rendering/storage/light_storage.h"
#include "servers/rendering/storage/particles_storage.h"

#include <atomic>

namespace {

constexpr uint32_t GEOMETRY_MASK = RenderingServer::INSTANCE_GEOMETRY_MASK;

_FORCE_INLINE_ bool _is_geometry_kind(RenderingServer::InstanceType p_type) {
	return ((1u << p_type) & GEOMETRY_MASK) != 0;
}

// Strict overlap: on every axis each box starts before the other ends.
_FORCE_INLINE_ bool _boxes_overlap_strictly(const AABB &p_a, const AABB &p_b) {
	const Vector3 a_end = p_a.position + p_a.size;
	const Vector3 b_end = p_b.position + p_b.size;
	return p_a.position.x < b_end.x && p_b.position.x < a_end.x &&
			p_a.position.y < b_end.y && p_b.position.y < a_end.y &&
			p_a.position.z < b_end.z && p_b.position.z < a_end.z;
}

// Sets a bit of a geometry's cull record when it is in its scenario's arrays.
_FORCE_INLINE_ void _mark_geometry(RendererSceneCull::Instance *p_geometry, uint32_t p_bit) {
	if (p_geometry->scenario && p_geometry->array_index >= 0) {
		p_geometry->scenario->instance_data[p_geometry->array_index].flags |= p_bit;
	}
}

_FORCE_INLINE_ void _mark_light_dirty(RendererSceneCull::InstanceLightData *p_light) {
	p_light->shadow_dirty_passes = p_light->seen_in_several_views ? 1 : 2;
}

} // namespace

void RendererSceneCull::_instance_pair(Instance *p_a, Instance *p_b) {
	Instance *light = nullptr;
	Instance *other = nullptr;
	if (p_a->base_type == RenderingServer::INSTANCE_LIGHT) {
		light = p_a;
		other = p_b;
	} else if (p_b->base_type == RenderingServer::INSTANCE_LIGHT) {
		light = p_b;
		other = p_a;
	}

	if (light) {
		InstanceLightData *light_data = static_cast<InstanceLightData *>(light->base_data);
		if (_is_geometry_kind(other->base_type)) {
			InstanceGeometryData *geom = static_cast<InstanceGeometryData *>(other->base_data);
			if ((light_data->cull_mask & other->layer_mask) == 0) {
				return;
			}
			geom->lights.insert(light);
			light_data->geometries.insert(other);
			if (geom->can_cast_shadows) {
				_mark_light_dirty(light_data);
			}
			_mark_geometry(other, InstanceCullRecord::FLAG_GEOM_LIGHTING_DIRTY);
			if (light_data->uses_projector) {
				geom->projector_count++;
				if (geom->projector_count == 1) {
					_mark_geometry(other, InstanceCullRecord::FLAG_GEOM_PROJECTOR_SOFTSHADOW_DIRTY);
				}
			}
			if (light_data->uses_softshadow) {
				geom->softshadow_count++;
				if (geom->softshadow_count == 1) {
					_mark_geometry(other, InstanceCullRecord::FLAG_GEOM_PROJECTOR_SOFTSHADOW_DIRTY);
				}
			}
		} else if (other->base_type == RenderingServer::INSTANCE_VOXEL_GI) {
			InstanceVoxelGIData *voxel_gi = static_cast<InstanceVoxelGIData *>(other->base_data);
			voxel_gi->lights.insert(light);
		}
		return;
	}

	Instance *high = p_a->base_type > p_b->base_type ? p_a : p_b;
	Instance *low = high == p_a ? p_b : p_a;

	switch (high->base_type) {
		case RenderingServer::INSTANCE_REFLECTION_PROBE: {
			if (!_is_geometry_kind(low->base_type) || !(geometry_pair_mask & (1 << RenderingServer::INSTANCE_REFLECTION_PROBE))) {
				return;
			}
			if ((RSG::light_storage->reflection_probe_get_cull_mask(high->base) & low->layer_mask) == 0) {
				return;
			}
			InstanceReflectionProbeData *probe = static_cast<InstanceReflectionProbeData *>(high->base_data);
			InstanceGeometryData *geom = static_cast<InstanceGeometryData *>(low->base_data);
			geom->reflection_probes.insert(high);
			probe->geometries.insert(low);
			_mark_geometry(low, InstanceCullRecord::FLAG_GEOM_REFLECTION_DIRTY);
		} break;
		case RenderingServer::INSTANCE_DECAL: {
			if (!_is_geometry_kind(low->base_type) || !(geometry_pair_mask & (1 << RenderingServer::INSTANCE_DECAL))) {
				return;
			}
			InstanceDecalData *decal = static_cast<InstanceDecalData *>(high->base_data);
			if ((decal->cull_mask & low->layer_mask) == 0) {
				return;
			}
			InstanceGeometryData *geom = static_cast<InstanceGeometryData *>(low->base_data);
			geom->decals.insert(high);
			decal->geometries.insert(low);
			_mark_geometry(low, InstanceCullRecord::FLAG_GEOM_DECAL_DIRTY);
		} break;
		case RenderingServer::INSTANCE_LIGHTMAP: {
			if (!_is_geometry_kind(low->base_type) || !(low->flags & Instance::FLAG_USE_DYNAMIC_GI)) {
				return;
			}
			InstanceLightmapData *lightmap_data = static_cast<InstanceLightmapData *>(high->base_data);
			InstanceGeometryData *geom = static_cast<InstanceGeometryData *>(low->base_data);
			geom->lightmap_captures.insert(high);
			lightmap_data->geometries.insert(low);
			_mark_geometry(low, InstanceCullRecord::FLAG_LIGHTMAP_CAPTURE);
			_instance_queue_update(low, false, false);
		} break;
		case RenderingServer::INSTANCE_VOXEL_GI: {
			if (!_is_geometry_kind(low->base_type) || !(geometry_pair_mask & (1 << RenderingServer::INSTANCE_VOXEL_GI))) {
				return;
			}
			InstanceVoxelGIData *voxel_gi = static_cast<InstanceVoxelGIData *>(high->base_data);
			InstanceGeometryData *geom = static_cast<InstanceGeometryData *>(low->base_data);
			geom->voxel_gi_instances.insert(high);
			if (low->flags & Instance::FLAG_USE_DYNAMIC_GI) {
				voxel_gi->dynamic_geometries.insert(low);
			} else {
				voxel_gi->geometries.insert(low);
			}
			_mark_geometry(low, InstanceCullRecord::FLAG_GEOM_VOXEL_GI_DIRTY);
		} break;
		case RenderingServer::INSTANCE_PARTICLES_COLLISION: {
			if (low->base_type != RenderingServer::INSTANCE_PARTICLES) {
				return;
			}
			InstanceParticlesCollisionData *collision = static_cast<InstanceParticlesCollisionData *>(high->base_data);
			if ((collision->cull_mask & low->layer_mask) != 0) {
				RSG::particles_storage->particles_add_collision(low->base, collision->instance);
			}
		} break;
		default:
			break;
	}
}

void RendererSceneCull::_instance_unpair(Instance *p_a, Instance *p_b) {
	Instance *light = nullptr;
	Instance *other = nullptr;
	if (p_a->base_type == RenderingServer::INSTANCE_LIGHT) {
		light = p_a;
		other = p_b;
	} else if (p_b->base_type == RenderingServer::INSTANCE_LIGHT) {
		light = p_b;
		other = p_a;
	}

	if (light) {
		InstanceLightData *light_data = static_cast<InstanceLightData *>(light->base_data);
		if (_is_geometry_kind(other->base_type)) {
			InstanceGeometryData *geom = static_cast<InstanceGeometryData *>(other->base_data);
			if (!geom->lights.has(light)) {
				return;
			}
			geom->lights.erase(light);
			light_data->geometries.erase(other);
			if (geom->can_cast_shadows) {
				_mark_light_dirty(light_data);
			}
			_mark_geometry(other, InstanceCullRecord::FLAG_GEOM_LIGHTING_DIRTY);
			if (light_data->uses_projector && geom->projector_count > 0) {
				geom->projector_count--;
				if (geom->projector_count == 0) {
					_mark_geometry(other, InstanceCullRecord::FLAG_GEOM_PROJECTOR_SOFTSHADOW_DIRTY);
				}
			}
			if (light_data->uses_softshadow && geom->softshadow_count > 0) {
				geom->softshadow_count--;
				if (geom->softshadow_count == 0) {
					_mark_geometry(other, InstanceCullRecord::FLAG_GEOM_PROJECTOR_SOFTSHADOW_DIRTY);
				}
			}
		} else if (other->base_type == RenderingServer::INSTANCE_VOXEL_GI) {
			InstanceVoxelGIData *voxel_gi = static_cast<InstanceVoxelGIData *>(other->base_data);
			voxel_gi->lights.erase(light);
		}
		return;
	}

	Instance *high = p_a->base_type > p_b->base_type ? p_a : p_b;
	Instance *low = high == p_a ? p_b : p_a;

	switch (high->base_type) {
		case RenderingServer::INSTANCE_REFLECTION_PROBE: {
			if (!_is_geometry_kind(low->base_type) || !(geometry_pair_mask & (1 << RenderingServer::INSTANCE_REFLECTION_PROBE))) {
				return;
			}
			InstanceReflectionProbeData *probe = static_cast<InstanceReflectionProbeData *>(high->base_data);
			InstanceGeometryData *geom = static_cast<InstanceGeometryData *>(low->base_data);
			geom->reflection_probes.erase(high);
			probe->geometries.erase(low);
			_mark_geometry(low, InstanceCullRecord::FLAG_GEOM_REFLECTION_DIRTY);
		} break;
		case RenderingServer::INSTANCE_DECAL: {
			if (!_is_geometry_kind(low->base_type) || !(geometry_pair_mask & (1 << RenderingServer::INSTANCE_DECAL))) {
				return;
			}
			InstanceDecalData *decal = static_cast<InstanceDecalData *>(high->base_data);
			InstanceGeometryData *geom = static_cast<InstanceGeometryData *>(low->base_data);
			if (!geom->decals.has(high)) {
				return;
			}
			geom->decals.erase(high);
			decal->geometries.erase(low);
			_mark_geometry(low, InstanceCullRecord::FLAG_GEOM_DECAL_DIRTY);
		} break;
		case RenderingServer::INSTANCE_LIGHTMAP: {
			if (!_is_geometry_kind(low->base_type) || !(low->flags & Instance::FLAG_USE_DYNAMIC_GI)) {
				return;
			}
			InstanceLightmapData *lightmap_data = static_cast<InstanceLightmapData *>(high->base_data);
			InstanceGeometryData *geom = static_cast<InstanceGeometryData *>(low->base_data);
			geom->lightmap_captures.erase(high);
			lightmap_data->geometries.erase(low);
			if (geom->lightmap_captures.is_empty() && low->scenario && low->array_index >= 0) {
				low->scenario->instance_data[low->array_index].flags &= ~uint32_t(InstanceCullRecord::FLAG_LIGHTMAP_CAPTURE);
			}
			_instance_queue_update(low, false, false);
		} break;
		case RenderingServer::INSTANCE_VOXEL_GI: {
			if (!_is_geometry_kind(low->base_type) || !(geometry_pair_mask & (1 << RenderingServer::INSTANCE_VOXEL_GI))) {
				return;
			}
			InstanceVoxelGIData *voxel_gi = static_cast<InstanceVoxelGIData *>(high->base_data);
			InstanceGeometryData *geom = static_cast<InstanceGeometryData *>(low->base_data);
			geom->voxel_gi_instances.erase(high);
			if (low->flags & Instance::FLAG_USE_DYNAMIC_GI) {
				voxel_gi->dynamic_geometries.erase(low);
			} else {
				voxel_gi->geometries.erase(low);
			}
			_mark_geometry(low, InstanceCullRecord::FLAG_GEOM_VOXEL_GI_DIRTY);
		} break;
		case RenderingServer::INSTANCE_PARTICLES_COLLISION: {
			if (low->base_type != RenderingServer::INSTANCE_PARTICLES) {
				return;
			}
			InstanceParticlesCollisionData *collision = static_cast<InstanceParticlesCollisionData *>(high->base_data);
			if ((collision->cull_mask & low->layer_mask) != 0) {
				RSG::particles_storage->particles_remove_collision(low->base, collision->instance);
			}
		} break;
		default:
			break;
	}
}

void RendererSceneCull::_instance_pairing_pass(Instance *p_instance, uint32_t p_mask, bool p_tree_geometry, bool p_tree_other) {
	Scenario *scenario = p_instance->scenario;
	const uint64_t pass = pair_pass;

	// 1. Links to every instance of the masked kinds whose box overlaps.
	LocalVector<InstancePairLink *> found;
	struct Collector {
		Instance *self = nullptr;
		uint32_t mask = 0;
		uint64_t pass = 0;
		PagedAllocator<InstancePairLink> *allocator = nullptr;
		LocalVector<InstancePairLink *> *found = nullptr;

		bool operator()(void *p_data) {
			Instance *other = static_cast<Instance *>(p_data);
			if (other != self && (mask & (1u << other->base_type)) && _boxes_overlap_strictly(self->transformed_aabb, other->transformed_aabb)) {
				other->pair_check = pass;
				InstancePairLink *link = allocator->alloc();
				link->a = self;
				link->b = other;
				found->push_back(link);
			}
			return false;
		}
	} collector;
	collector.self = p_instance;
	collector.mask = p_mask;
	collector.pass = pass;
	collector.allocator = &pair_allocator;
	collector.found = &found;

	if (p_mask != 0) {
		if (p_tree_geometry) {
			scenario->indexers[0].aabb_query(p_instance->transformed_aabb, collector);
		}
		if (p_tree_other) {
			scenario->indexers[1].aabb_query(p_instance->transformed_aabb, collector);
		}
	}

	// 2. Old links: pairs found again hold; the others are dissolved.
	while (p_instance->pairs.first()) {
		InstancePairLink *link = p_instance->pairs.first()->self();
		Instance *other = link->a == p_instance ? link->b : link->a;
		if (other->pair_check == pass) {
			other->pair_check = 0;
		} else {
			_instance_unpair(p_instance, other);
		}
		link->a->pairs.remove(&link->list_a);
		link->b->pairs.remove(&link->list_b);
		pair_allocator.free(link);
	}

	// 3. New links: pairs not held before are made.
	for (InstancePairLink *link : found) {
		if (link->b->pair_check == pass) {
			_instance_pair(p_instance, link->b);
		}
		p_instance->pairs.add(&link->list_a);
		link->b->pairs.add(&link->list_b);
	}
}

void RendererSceneCull::_unpair_instance(Instance *p_instance) {
	if (!p_instance->indexer_id.is_valid()) {
		return;
	}

	// 1. Every pair of this instance is dissolved.
	while (p_instance->pairs.first()) {
		InstancePairLink *link = p_instance->pairs.first()->self();
		Instance *other = link->a == p_instance ? link->b : link->a;
		_instance_unpair(p_instance, other);
		link->a->pairs.remove(&link->list_a);
		link->b->pairs.remove(&link->list_b);
		pair_allocator.free(link);
	}

	// 2. Out of its tree.
	Scenario *scenario = p_instance->scenario;
	scenario->indexers[p_instance->is_geometry() ? 0 : 1].remove(p_instance->indexer_id);
	std::atomic_thread_fence(std::memory_order_release);
	p_instance->indexer_id = DynamicBVH::ID();
	std::atomic_thread_fence(std::memory_order_acquire);

	// 3. The last element fills the hole.
	const int64_t last = (int64_t)scenario->instance_data.size() - 1;
	const int32_t hole = p_instance->array_index;
	if (last >= 0 && last != hole) {
		Instance *moved = scenario->instance_data[last].instance;

		std::atomic_thread_fence(std::memory_order_release);
		moved->array_index = hole;
		std::atomic_thread_fence(std::memory_order_acquire);

		std::atomic_thread_fence(std::memory_order_release);
		scenario->instance_data[hole] = scenario->instance_data[last];
		scenario->instance_aabbs[hole] = scenario->instance_aabbs[last];
		std::atomic_thread_fence(std::memory_order_acquire);

		if (moved->visibility_index != -1) {
			std::atomic_thread_fence(std::memory_order_release);
			scenario->instance_visibility[moved->visibility_index].array_index = hole;
			std::atomic_thread_fence(std::memory_order_acquire);
		}

		for (Instance *dep : moved->visibility_dependencies) {
			if (dep != p_instance && dep->array_index != -1) {
				dep->scenario->instance_data[dep->array_index].parent_array_index = hole;
			}
		}
	}

	// 4. The last element goes.
	ERR_FAIL_COND(scenario->instance_data.size() == 0);
	scenario->instance_data.pop_back();
	scenario->instance_aabbs.pop_back();

	// 5. Out of the arrays.
	std::atomic_thread_fence(std::memory_order_release);
	p_instance->array_index = -1;
	std::atomic_thread_fence(std::memory_order_acquire);

	// 6. The dirty bits that would have rebuilt the geometry's paired lists
	// left with the record: clear the lists now.
	if (p_instance->is_geometry() && p_instance->base_data) {
		InstanceGeometryData *geom = static_cast<InstanceGeometryData *>(p_instance->base_data);
		if (!geom->geometry_instance) {
			ERR_PRINT("Parameter \"geom->geometry_instance\" is null.");
		} else {
			geom->geometry_instance->reset_paired_lights();
			geom->geometry_instance->set_paired_reflection_probes(nullptr, 0);
			geom->geometry_instance->set_paired_decals(nullptr, 0);
			geom->geometry_instance->set_paired_voxel_gi(nullptr, 0);
		}
	}

	// 7. Dependants lose their parent's index and fade.
	for (Instance *dep : p_instance->visibility_dependencies) {
		if (dep->array_index != -1) {
			dep->scenario->instance_data[dep->array_index].parent_array_index = -1;
			if (dep->is_geometry() && dep->base_data) {
				InstanceGeometryData *dep_geom = static_cast<InstanceGeometryData *>(dep->base_data);
				if (dep_geom->geometry_instance) {
					dep_geom->geometry_instance->set_parent_fade_alpha(1.0f);
				}
			}
		}
	}

	// 8. Out of the visibility array.
	_update_instance_visibility_dependencies(p_instance);
}
