// The inner loop of 3D rendering: the frustum cull of one view over a range
// of a scenario's flat arrays, and the visibility-range pass that runs before
// it. Both run on one thread or split over the worker pool.

#include "servers/rendering/renderer_scene_cull.h"

#include "core/object/worker_thread_pool.h"
#include "servers/rendering/renderer_compositor.h"
#include "servers/rendering/renderer_geometry_instance.h"
#include "servers/rendering/rendering_light_culler.h"
#include "servers/rendering/rendering_server_default.h"
#include "servers/rendering/rendering_server_globals.h"
#include "servers/rendering/storage/light_storage.h"
#include "servers/rendering/storage/particles_storage.h"

#include <algorithm>
#include <atomic>

namespace {

using CullRecord = RendererSceneCull::InstanceCullRecord;

// A record's flags word is read by the threads culling other elements (a
// parent's visibility state) while the owning thread clears dirty bits in
// it, so every access during the cull is atomic.
_FORCE_INLINE_ uint32_t cull_flags_load(const CullRecord &p_record) {
	return std::atomic_ref<const uint32_t>(p_record.flags).load(std::memory_order_relaxed);
}

_FORCE_INLINE_ void cull_flags_clear(CullRecord &p_record, uint32_t p_bits) {
	std::atomic_ref<uint32_t>(p_record.flags).fetch_and(~p_bits, std::memory_order_relaxed);
}

_FORCE_INLINE_ void cull_flags_assign_visibility(CullRecord &p_record, uint32_t p_state) {
	std::atomic_ref<uint32_t> flags(p_record.flags);
	uint32_t old = flags.load(std::memory_order_relaxed);
	while (!flags.compare_exchange_weak(old, (old & ~0x700000u) | p_state, std::memory_order_relaxed)) {
	}
}

// The range test of one visibility record against a position, updating the
// viewport's bit in viewport_state. 1 inside, 0 beyond the end, -1 before
// the begin.
int cull_visibility_range_test(RendererSceneCull::InstanceVisibilityData &r_data, const Vector3 &p_position, uint64_t p_viewport_bit, float *r_distance = nullptr) {
	float begin_offset = -r_data.range_begin_margin;
	float end_offset = r_data.range_end_margin;
	if (r_data.fade_mode == RenderingServer::VISIBILITY_RANGE_FADE_DISABLED && !(r_data.viewport_state & p_viewport_bit)) {
		begin_offset = r_data.range_begin_margin;
		end_offset = -r_data.range_end_margin;
	}
	const float d = r_data.position.distance_to(p_position);
	if (r_distance) {
		*r_distance = d;
	}
	int result = 1;
	if (r_data.range_end > 0 && d > r_data.range_end + end_offset) {
		result = 0;
	} else if (r_data.range_begin > 0 && d < r_data.range_begin + begin_offset) {
		result = -1;
	}
	if (result == 1) {
		r_data.viewport_state |= p_viewport_bit;
	} else {
		r_data.viewport_state &= ~p_viewport_bit;
	}
	return result;
}

// Scored light slots of one geometry, per light type; reused per thread.
struct CullLightSlot {
	float score;
	uint32_t slot;
};

// Max-heap order: the largest score on top, equal scores the larger slot.
_FORCE_INLINE_ bool cull_light_slot_less(const CullLightSlot &p_a, const CullLightSlot &p_b) {
	return p_a.score < p_b.score || (p_a.score == p_b.score && p_a.slot < p_b.slot);
}

thread_local LocalVector<CullLightSlot> cull_omni_slots;
thread_local LocalVector<CullLightSlot> cull_spot_slots;

} // namespace

void RendererSceneCull::visibility_range_cull(VisibilityCullData &p_data, uint64_t p_from, uint64_t p_to) {
	Scenario *scenario = p_data.scenario;
	for (uint64_t i = p_from; i < p_to; i++) {
		InstanceVisibilityData &vis = scenario->instance_visibility[i];
		InstanceCullRecord &record = scenario->instance_data[vis.array_index];

		if (record.parent_array_index >= 0) {
			const uint32_t parent_flags = cull_flags_load(scenario->instance_data[record.parent_array_index]);
			if ((parent_flags & InstanceCullRecord::FLAG_VISIBILITY_DEPENDENCY_HIDDEN) || !(parent_flags & (InstanceCullRecord::FLAG_VISIBILITY_DEPENDENCY_HIDDEN_CLOSE_RANGE | InstanceCullRecord::FLAG_VISIBILITY_DEPENDENCY_FADE_CHILDREN))) {
				cull_flags_assign_visibility(record, InstanceCullRecord::FLAG_VISIBILITY_DEPENDENCY_HIDDEN);
				continue;
			}
		}

		float d = 0.0f;
		const int range = cull_visibility_range_test(vis, p_data.camera_position, p_data.viewport_visibility_bit, &d);
		if (range == 0) {
			cull_flags_assign_visibility(record, InstanceCullRecord::FLAG_VISIBILITY_DEPENDENCY_HIDDEN);
			continue;
		}
		if (range == -1) {
			cull_flags_assign_visibility(record, InstanceCullRecord::FLAG_VISIBILITY_DEPENDENCY_HIDDEN_CLOSE_RANGE);
			continue;
		}

		if (vis.fade_mode == RenderingServer::VISIBILITY_RANGE_FADE_DISABLED) {
			cull_flags_assign_visibility(record, 0);
			continue;
		}

		// The same offsets as the range test took.
		float begin_offset = -vis.range_begin_margin;
		float end_offset = vis.range_end_margin;
		vis.children_fade_alpha = 1.0f;
		double alpha;
		if (vis.range_end > 0 && d > vis.range_end - end_offset) {
			alpha = MIN(1.0, (double)(d - (vis.range_end - end_offset)) / (2.0 * vis.range_end_margin));
		} else if (vis.range_begin > 0 && d < vis.range_begin - begin_offset) {
			alpha = MIN(1.0, 1.0 - (double)(d - (vis.range_begin + begin_offset)) / (2.0 * vis.range_begin_margin));
		} else {
			cull_flags_assign_visibility(record, 0);
			continue;
		}
		if (vis.fade_mode == RenderingServer::VISIBILITY_RANGE_FADE_DEPENDENCIES) {
			vis.children_fade_alpha = (float)alpha;
		}
		cull_flags_assign_visibility(record, InstanceCullRecord::FLAG_VISIBILITY_DEPENDENCY_FADE_CHILDREN);
	}
}

void RendererSceneCull::visibility_range_cull_task(uint32_t p_index, VisibilityCullData *p_data) {
	const uint32_t total = MAX(per_thread_cull_result_count, 1u);
	const uint32_t from = p_data->first_index + p_index * p_data->count / total;
	const uint32_t to = p_data->first_index + (p_index + 1 == total ? p_data->count : (p_index + 1) * p_data->count / total);
	visibility_range_cull(*p_data, from, to);
}

void RendererSceneCull::scene_cull_task(uint32_t p_index, CullData *p_cull_data) {
	CRASH_BAD_INDEX(p_index, per_thread_cull_result_count);
	const uint32_t total = per_thread_cull_result_count;
	const uint32_t count = (uint32_t)p_cull_data->scenario->instance_data.size();
	const uint32_t from = p_index * count / total;
	const uint32_t to = (p_index + 1 == total) ? count : (p_index + 1) * count / total;
	_scene_cull(*p_cull_data, per_thread_cull_results[p_index], from, to);
}

void RendererSceneCull::_scene_cull(CullData &p_cull_data, SceneCullResult &r_result, uint64_t p_from, uint64_t p_to) {
	const uint64_t frame = RSG::rasterizer ? RSG::rasterizer->get_frame_number() : 0;
	float sh_blend = 0.0f;
	if (RSG::light_storage && RSG::rasterizer) {
		sh_blend = (float)((double)RSG::light_storage->lightmap_get_probe_capture_update_speed() * RSG::rasterizer->get_frame_delta_time());
		sh_blend = MIN(sh_blend, 1.0f);
	}
	const uint32_t light_slots = scene_render->get_max_lights_per_instance();
	const uint32_t light_consider = scene_render->get_max_lights_total();
	const Transform3D inverse_camera = p_cull_data.camera_transform.inverse();
	const Vector3 camera_position = p_cull_data.camera_transform.origin;
	const Projection &projection = *p_cull_data.camera_projection;
	const float z_near = projection.get_z_near();

	cull_omni_slots.clear();
	cull_spot_slots.clear();
	uint32_t last_sdfgi_light = 0xFFFFFFFF;
	uint32_t last_sdfgi_cascade = 0xFFFFFFFF;

	if (p_from >= p_to) {
		return;
	}

	Scenario *scenario = p_cull_data.scenario;
	ViewCullState &view = *p_cull_data.view_state;
	const uint32_t sdfgi_region_count = MIN(view.sdfgi_regions.count, ViewCullState::MAX_SDFGI_REGIONS);
	const uint32_t directional_shadow_count = MIN(view.directional_shadow_count, ViewCullState::MAX_DIRECTIONAL_SHADOWS);

	// The camera's planes and corner indices, copied next to the loop.
	constexpr uint32_t LOCAL_PLANES = 8;
	const uint32_t camera_plane_count = view.camera_frustum.planes.size();
	Plane camera_planes[LOCAL_PLANES];
	uint32_t camera_signs[LOCAL_PLANES * 3];
	const bool local_planes = camera_plane_count <= LOCAL_PLANES;
	if (local_planes) {
		for (uint32_t p = 0; p < camera_plane_count; p++) {
			camera_planes[p] = view.camera_frustum.planes[p];
			camera_signs[p * 3 + 0] = view.camera_frustum.plane_signs[p * 3 + 0];
			camera_signs[p * 3 + 1] = view.camera_frustum.plane_signs[p * 3 + 1];
			camera_signs[p * 3 + 2] = view.camera_frustum.plane_signs[p * 3 + 2];
		}
	}
	auto in_camera_frustum = [&](const float *p_bounds) -> bool {
		if (!local_planes) {
			return view.camera_frustum.is_inside(p_bounds);
		}
		for (uint32_t p = 0; p < camera_plane_count; p++) {
			const Plane &plane = camera_planes[p];
			const uint32_t *sign = &camera_signs[p * 3];
			if (plane.normal.x * p_bounds[sign[0]] + plane.normal.y * p_bounds[sign[1]] + plane.normal.z * p_bounds[sign[2]] - plane.d >= 0) {
				return false;
			}
		}
		return true;
	};

	for (uint64_t i = p_from; i < p_to; i++) {
		InstanceCullRecord &record = scenario->instance_data[i];
		const InstanceCullBounds &bounds = scenario->instance_aabbs[i];
		const uint32_t flags = cull_flags_load(record);
		const uint32_t vis_state = flags & 0x700000;
		const uint32_t kind = flags & InstanceCullRecord::FLAG_BASE_TYPE_MASK;
		const bool is_geometry = ((1u << kind) & RenderingServer::INSTANCE_GEOMETRY_MASK) != 0;

		// The visibility check: -1 not computed, else its answer.
		int visibility_check = -1;
		auto compute_visibility = [&]() -> bool {
			if (vis_state != InstanceCullRecord::FLAG_VISIBILITY_DEPENDENCY_NEEDS_CHECK) {
				return true;
			}
			if (record.visibility_index != -1 && cull_visibility_range_test(scenario->instance_visibility[record.visibility_index], camera_position, p_cull_data.viewport_visibility_bit) != 1) {
				return false;
			}
			if (record.parent_array_index != -1) {
				const uint32_t parent_flags = cull_flags_load(scenario->instance_data[record.parent_array_index]);
				return (parent_flags & InstanceCullRecord::FLAG_VISIBILITY_DEPENDENCY_MASK) == InstanceCullRecord::FLAG_VISIBILITY_DEPENDENCY_HIDDEN_CLOSE_RANGE || (parent_flags & InstanceCullRecord::FLAG_VISIBILITY_DEPENDENCY_FADE_CHILDREN);
			}
			return true;
		};

		bool mesh_listed = false;

		if (vis_state != InstanceCullRecord::FLAG_VISIBILITY_DEPENDENCY_HIDDEN_CLOSE_RANGE && vis_state != InstanceCullRecord::FLAG_VISIBILITY_DEPENDENCY_HIDDEN) {
			bool seen = false;
			if ((record.layer_mask & p_cull_data.visible_layers) && in_camera_frustum(bounds.bounds)) {
				visibility_check = compute_visibility() ? 1 : 0;
				if (visibility_check == 1) {
					seen = !(p_cull_data.hz_buffer && !(flags & InstanceCullRecord::FLAG_IGNORE_OCCLUSION_CULLING) && p_cull_data.hz_buffer->box_hidden(bounds.bounds, camera_position, inverse_camera, projection, z_near, record.occlusion_keep_until));
				}
			}
			if (flags & InstanceCullRecord::FLAG_IGNORE_ALL_CULLING) {
				seen = true;
			}

			if (seen) {
				switch (kind) {
					case RenderingServer::INSTANCE_LIGHT: {
						r_result.visible_lights.push_back(record.instance);
						r_result.visible_light_instances.push_back(RID::from_uint64(record.instance_data_rid));
						if (p_cull_data.shadow_atlas.is_valid() && RSG::light_storage->light_has_shadow(record.base_rid)) {
							RSG::light_storage->light_instance_mark_visible(RID::from_uint64(record.instance_data_rid));
						}
					} break;
					case RenderingServer::INSTANCE_REFLECTION_PROBE: {
						if (record.instance == p_cull_data.probe_being_rendered) {
							break;
						}
						const RID probe_instance = RID::from_uint64(record.instance_data_rid);
						if ((flags & InstanceCullRecord::FLAG_REFLECTION_PROBE_DIRTY) || RSG::light_storage->reflection_probe_instance_needs_redraw(probe_instance)) {
							InstanceReflectionProbeData *probe = static_cast<InstanceReflectionProbeData *>(record.instance->base_data);
							view.lock.lock();
							if (!probe->update_list.in_list()) {
								probe->render_step = 0;
								probe_render_list.add_last(&probe->update_list);
							}
							view.lock.unlock();
							cull_flags_clear(record, InstanceCullRecord::FLAG_REFLECTION_PROBE_DIRTY);
						}
						if (RSG::light_storage->reflection_probe_instance_has_reflection(probe_instance)) {
							r_result.visible_reflection_probes.push_back(probe_instance);
						}
					} break;
					case RenderingServer::INSTANCE_DECAL: {
						r_result.visible_decals.push_back(RID::from_uint64(record.instance_data_rid));
					} break;
					case RenderingServer::INSTANCE_VOXEL_GI: {
						InstanceVoxelGIData *voxel_gi = static_cast<InstanceVoxelGIData *>(record.instance->base_data);
						view.lock.lock();
						if (!voxel_gi->update_element.in_list()) {
							voxel_gi_update_list.add(&voxel_gi->update_element);
						}
						view.lock.unlock();
						r_result.visible_voxel_gi.push_back(RID::from_uint64(record.instance_data_rid));
					} break;
					case RenderingServer::INSTANCE_LIGHTMAP: {
						r_result.visible_lightmaps.push_back(RID::from_uint64(record.instance_data_rid));
					} break;
					case RenderingServer::INSTANCE_VISIBLITY_NOTIFIER: {
						InstanceVisibilityNotifierData *notifier = record.visibility_notifier;
						if (!notifier->list_element.in_list()) {
							visible_notifier_lock.lock();
							visible_notifiers.add(&notifier->list_element);
							visible_notifier_lock.unlock();
							notifier->just_visible = true;
						}
						notifier->visible_in_frame = frame;
					} break;
					case RenderingServer::INSTANCE_FOG_VOLUME: {
						r_result.visible_fog_volumes.push_back(RID::from_uint64(record.instance_data_rid));
					} break;
					default: {
						if (!is_geometry || (flags & InstanceCullRecord::FLAG_CAST_SHADOWS_ONLY)) {
							break;
						}
						if (flags & InstanceCullRecord::FLAG_REDRAW_IF_VISIBLE) {
							RenderingServerDefault::request_redraw();
						}
						bool retained = true;
						if (kind == RenderingServer::INSTANCE_MESH) {
							mesh_listed = true;
						} else if (kind == RenderingServer::INSTANCE_PARTICLES) {
							if (RSG::particles_storage->particles_is_inactive(record.base_rid)) {
								retained = false;
							} else {
								// The render thread waits for this cull, so the storage
								// is told under the view lock instead of through a queued
								// call that would flush the server's queue mid-cull.
								const Vector3 axis = -p_cull_data.camera_transform.basis.get_column(2).normalized();
								const Vector3 up = p_cull_data.camera_transform.basis.get_column(1).normalized();
								view.lock.lock();
								RSG::particles_storage->particles_request_process(record.base_rid);
								RSG::particles_storage->particles_set_view_axis(record.base_rid, axis, up);
								view.lock.unlock();
								RenderingServerDefault::request_redraw();
							}
						}

						// The record holds the geometry instance; the instance's own
						// data is read only when a pairing must be passed on.
						RenderGeometryInstance *geometry_instance = record.instance_geometry;
						constexpr uint32_t PAIRING_DIRTY = InstanceCullRecord::FLAG_GEOM_LIGHTING_DIRTY | InstanceCullRecord::FLAG_GEOM_PROJECTOR_SOFTSHADOW_DIRTY | InstanceCullRecord::FLAG_GEOM_REFLECTION_DIRTY | InstanceCullRecord::FLAG_GEOM_DECAL_DIRTY | InstanceCullRecord::FLAG_GEOM_VOXEL_GI_DIRTY;
						InstanceGeometryData *geom = (flags & PAIRING_DIRTY) ? static_cast<InstanceGeometryData *>(record.instance->base_data) : nullptr;
						if (geometry_instance == nullptr) {
							// One broken element must not hide the rest of the view:
							// report it and go on with the next one.
							_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Parameter \"geom->geometry_instance\" is null.");
							mesh_listed = false;
							break;
						}

						if (record.parent_array_index != -1) {
							const InstanceCullRecord &parent = scenario->instance_data[record.parent_array_index];
							float fade = 1.0f;
							if (cull_flags_load(parent) & InstanceCullRecord::FLAG_VISIBILITY_DEPENDENCY_FADE_CHILDREN) {
								fade = scenario->instance_visibility[parent.visibility_index].children_fade_alpha;
							}
							geometry_instance->set_parent_fade_alpha(fade);
						}

						if ((geometry_pair_mask & (1u << RenderingServer::INSTANCE_LIGHT)) && (flags & InstanceCullRecord::FLAG_GEOM_LIGHTING_DIRTY)) {
							geometry_instance->reset_paired_lights();
							if (light_slots && light_consider) {
								cull_omni_slots.clear();
								cull_spot_slots.clear();
								uint32_t considered[2] = { 0, 0 };
								uint32_t slots_used[2] = { 0, 0 };
								bool heap_built[2] = { false, false };
								const Vector3 geometry_center = record.instance->transformed_aabb.get_center();
								for (Instance *light : geom->lights) {
									const RenderingServer::LightType type = RSG::light_storage->light_get_type(light->base);
									if (type != RenderingServer::LIGHT_OMNI && type != RenderingServer::LIGHT_SPOT) {
										continue;
									}
									const int t = type == RenderingServer::LIGHT_OMNI ? 0 : 1;
									if (considered[t]++ >= light_consider) {
										continue;
									}
									if ((RSG::light_storage->light_get_cull_mask(light->base) & record.layer_mask) == 0) {
										continue;
									}
									if (RSG::light_storage->light_get_bake_mode(light->base) == RenderingServer::LIGHT_BAKE_STATIC && record.instance->lightmap) {
										continue;
									}
									const float reach = MAX(0.01f, RSG::light_storage->light_get_param(light->base, RenderingServer::LIGHT_PARAM_RANGE) * RSG::light_storage->light_get_param(light->base, RenderingServer::LIGHT_PARAM_ENERGY));
									const float score = light->transformed_aabb.get_center().distance_to(geometry_center) / reach;
									const RID light_instance = static_cast<InstanceLightData *>(light->base_data)->instance;
									LocalVector<CullLightSlot> &heap = t == 0 ? cull_omni_slots : cull_spot_slots;
									if (slots_used[t] < light_slots) {
										heap.push_back({ score, slots_used[t] });
										geometry_instance->set_paired_light(light_instance, type, slots_used[t]);
										slots_used[t]++;
									} else {
										if (!heap_built[t]) {
											std::make_heap(heap.ptr(), heap.ptr() + heap.size(), cull_light_slot_less);
											heap_built[t] = true;
										}
										if (score < heap[0].score) {
											const uint32_t slot = heap[0].slot;
											geometry_instance->set_paired_light(light_instance, type, slot);
											std::pop_heap(heap.ptr(), heap.ptr() + heap.size(), cull_light_slot_less);
											heap[heap.size() - 1] = { score, slot };
											std::push_heap(heap.ptr(), heap.ptr() + heap.size(), cull_light_slot_less);
										}
									}
								}
							}
							cull_flags_clear(record, InstanceCullRecord::FLAG_GEOM_LIGHTING_DIRTY);
						}

						if (flags & InstanceCullRecord::FLAG_GEOM_PROJECTOR_SOFTSHADOW_DIRTY) {
							view.lock.lock();
							geometry_instance->set_shadow_pairing_flags(geom->softshadow_count > 0, geom->projector_count > 0);
							view.lock.unlock();
							cull_flags_clear(record, InstanceCullRecord::FLAG_GEOM_PROJECTOR_SOFTSHADOW_DIRTY);
						}

						constexpr uint32_t MAX_PAIRED = 32;
						if ((geometry_pair_mask & (1u << RenderingServer::INSTANCE_REFLECTION_PROBE)) && (flags & InstanceCullRecord::FLAG_GEOM_REFLECTION_DIRTY)) {
							RID paired[MAX_PAIRED];
							uint32_t count = 0;
							for (Instance *probe : geom->reflection_probes) {
								if (count == MAX_PAIRED) {
									break;
								}
								paired[count++] = static_cast<InstanceReflectionProbeData *>(probe->base_data)->instance;
							}
							geometry_instance->set_paired_reflection_probes(paired, count);
							cull_flags_clear(record, InstanceCullRecord::FLAG_GEOM_REFLECTION_DIRTY);
						}
						if ((geometry_pair_mask & (1u << RenderingServer::INSTANCE_DECAL)) && (flags & InstanceCullRecord::FLAG_GEOM_DECAL_DIRTY)) {
							RID paired[MAX_PAIRED];
							uint32_t count = 0;
							for (Instance *decal : geom->decals) {
								if (count == MAX_PAIRED) {
									break;
								}
								paired[count++] = static_cast<InstanceDecalData *>(decal->base_data)->instance;
							}
							geometry_instance->set_paired_decals(paired, count);
							cull_flags_clear(record, InstanceCullRecord::FLAG_GEOM_DECAL_DIRTY);
						}
						if (flags & InstanceCullRecord::FLAG_GEOM_VOXEL_GI_DIRTY) {
							RID paired[MAX_PAIRED];
							uint32_t count = 0;
							for (Instance *voxel_gi : geom->voxel_gi_instances) {
								if (count == MAX_PAIRED) {
									break;
								}
								paired[count++] = static_cast<InstanceVoxelGIData *>(voxel_gi->base_data)->probe_instance;
							}
							geometry_instance->set_paired_voxel_gi(paired, count);
							cull_flags_clear(record, InstanceCullRecord::FLAG_GEOM_VOXEL_GI_DIRTY);
						}

						Instance *instance = record.instance;
						if ((flags & InstanceCullRecord::FLAG_LIGHTMAP_CAPTURE) && instance->lightmap_sh_frame != frame && !instance->lightmap_target_sh.is_empty() && !instance->lightmap_sh.is_empty()) {
							Color *sh = instance->lightmap_sh.ptrw();
							const Color *target = instance->lightmap_target_sh.ptr();
							const int64_t sh_count = MIN(MIN(instance->lightmap_sh.size(), instance->lightmap_target_sh.size()), (int64_t)9);
							for (int64_t j = 0; j < sh_count; j++) {
								sh[j].r += (target[j].r - sh[j].r) * sh_blend;
								sh[j].g += (target[j].g - sh[j].g) * sh_blend;
								sh[j].b += (target[j].b - sh[j].b) * sh_blend;
								sh[j].a += (target[j].a - sh[j].a) * sh_blend;
							}
							view.lock.lock();
							geometry_instance->set_lightmap_capture(sh);
							view.lock.unlock();
							instance->lightmap_sh_frame = frame;
						}

						if (retained) {
							r_result.visible_geometry.push_back(geometry_instance);
						}
					} break;
				}
			}

			// Directional shadow casters.
			for (uint32_t s = 0; s < directional_shadow_count; s++) {
				const DirectionalShadowCull &shadow = view.directional_shadows[s];
				if (shadow.cascade_view_count == 0 || (light_culler && !light_culler->cull_directional_light(bounds.bounds, (int32_t)s))) {
					continue;
				}
				const uint32_t cascade_count = MIN(shadow.cascade_view_count, DirectionalShadowCull::MAX_CASCADES);
				for (uint32_t c = 0; c < cascade_count; c++) {
					if (!shadow.cascade_views[c].frustum.is_inside(bounds.bounds)) {
						continue;
					}
					if (visibility_check == -1) {
						visibility_check = compute_visibility() ? 1 : 0;
					}
					if (visibility_check == 1 && (flags & InstanceCullRecord::FLAG_CAST_SHADOWS) && is_geometry && (record.layer_mask & p_cull_data.visible_layers & shadow.shadow_caster_mask)) {
						r_result.shadow_casters[s][c].push_back(record.instance_geometry);
						mesh_listed = true;
					}
				}
			}
		}

		// Pending SDFGI regions: touching a region's face does not count.
		for (uint32_t r = 0; r < sdfgi_region_count; r++) {
			const AABB &region = view.sdfgi_regions.bounds[r];
			const Vector3 region_end = region.position + region.size;
			const float *b = bounds.bounds;
			if (!(b[0] < region_end.x && b[3] > region.position.x && b[1] < region_end.y && b[4] > region.position.y && b[2] < region_end.z && b[5] > region.position.z)) {
				continue;
			}
			const uint32_t cascade = view.sdfgi_regions.cascade[r];
			if (kind == RenderingServer::INSTANCE_LIGHT) {
				InstanceLightData *light = static_cast<InstanceLightData *>(record.instance->base_data);
				if (light->bake_mode == RenderingServer::LIGHT_BAKE_STATIC && cascade <= light->max_sdfgi_cascade && cascade < ViewCullState::MAX_SDFGI_CASCADES && ((uint32_t)i != last_sdfgi_light || cascade != last_sdfgi_cascade)) {
					r_result.sdfgi_cascade_lights[cascade].push_back(light->instance);
					last_sdfgi_light = (uint32_t)i;
					last_sdfgi_cascade = cascade;
				}
			} else if ((flags & InstanceCullRecord::FLAG_USES_BAKED_LIGHT) && is_geometry) {
				r_result.sdfgi_region_geometry[r].push_back(record.instance_geometry);
				mesh_listed = true;
			}
		}

		if (mesh_listed && (flags & InstanceCullRecord::FLAG_USES_MESH_INSTANCE)) {
			r_result.visible_mesh_instances.push_back(record.instance->mesh_instance);
		}
	}
}
