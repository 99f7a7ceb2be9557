// Shadows of one view: the splits of directional lights and the shadow
// passes of omni and spot lights, with the light culler's planes.

#include "servers/rendering/renderer_scene_cull.h"

#include "core/config/engine.h"
#include "core/math/geometry_3d.h"
#include "core/math/math_funcs.h"
#include "servers/rendering/rendering_light_culler.h"
#include "servers/rendering/rendering_server_globals.h"
#include "servers/rendering/storage/light_storage.h"
#include "servers/rendering/storage/mesh_storage.h"
#include "servers/rendering/storage/utilities.h"

namespace {

// The light as the light culler sees it.
RenderingLightCuller::LightCullSource shadow_light_cull_source(const RendererSceneCull::Instance *p_light) {
	RenderingLightCuller::LightCullSource source;
	switch (RSG::light_storage->light_get_type(p_light->base)) {
		case RenderingServer::LIGHT_DIRECTIONAL:
			source.kind = RenderingLightCuller::LightCullSource::KIND_DIRECTIONAL;
			break;
		case RenderingServer::LIGHT_OMNI:
			source.kind = RenderingLightCuller::LightCullSource::KIND_OMNI;
			source.range = RSG::light_storage->light_get_param(p_light->base, RenderingServer::LIGHT_PARAM_RANGE);
			break;
		case RenderingServer::LIGHT_SPOT:
			source.kind = RenderingLightCuller::LightCullSource::KIND_SPOT;
			source.angle = RSG::light_storage->light_get_param(p_light->base, RenderingServer::LIGHT_PARAM_SPOT_ANGLE);
			source.range = RSG::light_storage->light_get_param(p_light->base, RenderingServer::LIGHT_PARAM_RANGE);
			break;
	}
	source.position = p_light->transform.origin;
	source.direction = -p_light->transform.basis.get_column(2).normalized();
	return source;
}

_FORCE_INLINE_ void shadow_timestamp(const String &p_label) {
	if (RSG::utilities && RSG::utilities->capturing_timings) {
		RSG::utilities->capture_timestamp(p_label);
	}
}

// Marks a light's shadow for redraws in the next frames.
_FORCE_INLINE_ void shadow_mark_dirty(RendererSceneCull::InstanceLightData *p_light) {
	p_light->shadow_dirty_passes = p_light->seen_in_several_views ? 1 : 2;
}

struct ShadowCandidateCollector {
	PagedArray<RendererSceneCull::Instance *> *list;
	bool operator()(void *p_data) {
		list->push_back(static_cast<RendererSceneCull::Instance *>(p_data));
		return false;
	}
};

// One pass of a positional light: collects the casters inside the volume
// into the next shadow pass.
void shadow_positional_pass(RendererSceneCull *p_cull, RendererSceneCull::Scenario *p_scenario, RendererSceneCull::Instance *p_light, const Plane *p_planes, int p_plane_count, const Projection &p_projection, const Transform3D &p_transform, int p_pass, float p_far, uint32_t p_visible_layers, bool &r_animated) {
	RendererSceneCull::InstanceLightData *light = static_cast<RendererSceneCull::InstanceLightData *>(p_light->base_data);
	PagedArray<RendererSceneCull::Instance *> &candidates = p_cull->shadow_caster_candidates;
	candidates.reset();
	candidates.set_page_pool(&p_cull->instance_list_pool);

	const Vector<Vector3> points = Geometry3D::compute_convex_mesh_points(p_planes, p_plane_count);
	if (!points.is_empty()) {
		ShadowCandidateCollector collector{ &candidates };
		p_scenario->indexers[0].convex_query(p_planes, p_plane_count, points.ptr(), points.size(), collector);
	}

	RenderShadowPass &entry = p_cull->render_shadows[p_cull->render_shadow_count++];
	entry.instances.set_page_pool(&p_cull->geometry_list_pool);

	if (light->shadow_dirty_passes && p_cull->light_culler) {
		p_cull->light_culler->cull_regular_casters(candidates, [](RendererSceneCull::Instance *p_instance) { return p_instance->transformed_aabb; });
	}

	const uint32_t caster_mask = RSG::light_storage->light_get_shadow_caster_mask(p_light->base);
	for (uint64_t i = 0; i < candidates.size(); i++) {
		RendererSceneCull::Instance *instance = candidates[i];
		if (!instance->is_visible() || !instance->is_geometry() || instance->base_data == nullptr) {
			continue;
		}
		RendererSceneCull::InstanceGeometryData *geom = static_cast<RendererSceneCull::InstanceGeometryData *>(instance->base_data);
		if (!geom->can_cast_shadows || geom->geometry_instance == nullptr || !(instance->layer_mask & caster_mask & p_visible_layers)) {
			continue;
		}
		if (instance->mesh_instance.is_valid()) {
			RSG::mesh_storage->mesh_instance_mark_for_update(instance->mesh_instance);
		}
		r_animated |= geom->material_is_animated;
		entry.instances.push_back(geom->geometry_instance);
	}
	RSG::mesh_storage->update_dirty_mesh_instances();

	RSG::light_storage->light_instance_set_shadow_transform(light->instance, p_projection, p_transform, p_pass, p_far, 0, 0, 1.0, 0, Vector2());
	entry.light_instance_rid = light->instance;
	entry.pass = p_pass;
}

} // namespace

void RendererSceneCull::_light_instance_setup_directional_shadow(int p_shadow_index, Instance *p_instance, const Transform3D &p_cam_transform, const Projection &p_cam_projection, bool p_cam_orthogonal) {
	ERR_FAIL_INDEX(p_shadow_index, (int)MAX_DIRECTIONAL_LIGHTS);
	InstanceLightData *light = static_cast<InstanceLightData *>(p_instance->base_data);
	ERR_FAIL_NULL(light);
	const RID base = p_instance->base;

	if (light_culler) {
		light_culler->prepare_directional_light(shadow_light_cull_source(p_instance), p_shadow_index);
	}

	Transform3D light_transform = p_instance->transform;
	light_transform.orthonormalize();
	const Vector3 x_axis = light_transform.basis.get_column(0).normalized();
	const Vector3 y_axis = light_transform.basis.get_column(1).normalized();
	const Vector3 z_axis = light_transform.basis.get_column(2).normalized();

	real_t far = p_cam_projection.get_z_far();
	const real_t max_distance = RSG::light_storage->light_get_param(base, RenderingServer::LIGHT_PARAM_SHADOW_MAX_DISTANCE);
	if (max_distance > 0 && !p_cam_orthogonal) {
		far = MIN(max_distance, far);
	}
	const real_t near = p_cam_projection.get_z_near();
	if ((double)near + 0.001 >= (double)far) {
		far = (real_t)((double)near + 0.001);
	}
	const real_t first = near < far ? near : far;
	const real_t pancake = RSG::light_storage->light_get_param(base, RenderingServer::LIGHT_PARAM_SHADOW_PANCAKE_SIZE);

	int split_count = 0;
	switch (RSG::light_storage->light_directional_get_shadow_mode(base)) {
		case RenderingServer::LIGHT_DIRECTIONAL_SHADOW_ORTHOGONAL:
			split_count = 1;
			break;
		case RenderingServer::LIGHT_DIRECTIONAL_SHADOW_PARALLEL_2_SPLITS:
			split_count = 2;
			break;
		case RenderingServer::LIGHT_DIRECTIONAL_SHADOW_PARALLEL_4_SPLITS:
			split_count = 4;
			break;
		default:
			break;
	}
	real_t distances[5] = {};
	distances[0] = first;
	for (int i = 1; i < split_count; i++) {
		distances[i] = first + (far - first) * RSG::light_storage->light_get_param(base, RenderingServer::LightParam(RenderingServer::LIGHT_PARAM_SHADOW_SPLIT_1_OFFSET + i - 1));
	}
	distances[split_count] = far;

	const int texture_size = RSG::light_storage->get_directional_light_shadow_size(light->instance);
	const bool blend = RSG::light_storage->light_directional_get_blend_splits(base);

	DirectionalShadowCull &shadow = view_cull_state.directional_shadows[p_shadow_index];
	view_cull_state.directional_shadow_count = p_shadow_index + 1;
	shadow.cascade_view_count = split_count;
	shadow.light_instance_rid = light->instance;
	shadow.shadow_caster_mask = RSG::light_storage->light_get_shadow_caster_mask(base);
	if (split_count == 0) {
		return;
	}

	// The border below divides by the size less two texels: a smaller shadow
	// gets no splits rather than planes made of infinities.
	if (texture_size <= 2) {
		shadow.cascade_view_count = 0;
		ERR_FAIL_COND_MSG(texture_size <= 2, "The directional shadow of a light is too small to be split: " + String::num_int64(texture_size) + " texels.");
	}

	const double border = (double)texture_size / (double)(texture_size - 2);

	for (int i = 0; i < split_count; i++) {
		if (RSG::utilities && RSG::utilities->capturing_timings) {
			RSG::utilities->capture_timestamp("Cull DirectionalLight3D, Split " + String::num_int64(i));
		}

		const real_t split_near = (blend && i > 0) ? distances[i - 1] : distances[i];
		const real_t split_far = distances[i + 1];

		Projection split_projection;
		if (p_cam_orthogonal) {
			const Vector2 half_extents = p_cam_projection.get_viewport_half_extents();
			split_projection.set_orthogonal(half_extents.y * 2.0f, p_cam_projection.get_aspect(), split_near, split_far, false);
		} else {
			split_projection.set_perspective(p_cam_projection.get_fov(), p_cam_projection.get_aspect(), split_near, split_far, true);
		}

		Vector3 endpoints[8];
		const bool res = split_projection.get_endpoints(p_cam_transform, endpoints);
		ERR_CONTINUE(!res);

		Vector3 center;
		for (int j = 0; j < 8; j++) {
			center += endpoints[j];
		}
		center *= 0.125f;
		real_t radius = 0;
		for (int j = 0; j < 8; j++) {
			radius = MAX(radius, endpoints[j].distance_to(center));
		}

		real_t x_min = 0, x_max = 0, y_min = 0, y_max = 0, z_min = 0, z_max = 0;
		for (int j = 0; j < 8; j++) {
			const real_t dx = x_axis.dot(endpoints[j]);
			const real_t dy = y_axis.dot(endpoints[j]);
			const real_t dz = z_axis.dot(endpoints[j]);
			if (j == 0 || dx < x_min) {
				x_min = dx;
			}
			if (j == 0 || dx > x_max) {
				x_max = dx;
			}
			if (j == 0 || dy < y_min) {
				y_min = dy;
			}
			if (j == 0 || dy > y_max) {
				y_max = dy;
			}
			if (j == 0 || dz < z_min) {
				z_min = dz;
			}
			if (j == 0 || dz > z_max) {
				z_max = dz;
			}
		}

		const real_t r = (real_t)(border * radius);
		const real_t z_center = z_axis.dot(center);
		const real_t z_lo = z_center - r;
		const real_t z_hi = z_center + r;

		real_t margin = 0;
		const real_t angle = RSG::light_storage->light_get_param(base, RenderingServer::LIGHT_PARAM_SIZE);
		if (angle > 0) {
			margin = (pancake + z_hi - z_lo) * Math::tan(angle * 0.017453292f);
			x_max += margin;
			y_max += margin;
			x_min -= margin;
			y_min -= margin;
		}

		// The extent snaps to a grid of its own texel scale, so that it
		// changes only in whole steps while the camera moves.
		const double step = ((double)margin + r) * 4.0 / texture_size;
		const real_t x_center = x_axis.dot(center);
		const real_t y_center = y_axis.dot(center);
		const real_t sx_max = (real_t)Math::snapped((double)(x_center + r + margin), step);
		const real_t sx_min = (real_t)Math::snapped((double)(x_center - r - margin), step);
		const real_t sy_max = (real_t)Math::snapped((double)(y_center + r + margin), step);
		const real_t sy_min = (real_t)Math::snapped((double)(y_center - r - margin), step);

		DirectionalShadowCascade &cascade = shadow.cascade_views[i];
		const Plane planes[6] = {
			Plane(x_axis, x_max),
			Plane(-x_axis, -x_min),
			Plane(y_axis, y_max),
			Plane(-y_axis, -y_min),
			Plane(z_axis, z_max + 1000000),
			Plane(-z_axis, -z_min),
		};
		cascade.frustum.set_planes(planes, 6);

		const real_t width = sx_max - sx_min;
		const real_t height = sy_max - sy_min;
		const real_t depth = pancake + z_hi - z_lo;
		cascade.projection.set_orthogonal(-width / 2, width / 2, -height / 2, height / 2, 0, depth);

		cascade.transform.basis = light_transform.basis;
		cascade.transform.origin = x_axis * (sx_min + width / 2) + y_axis * (sy_min + height / 2) + z_axis * (z_hi + pancake);

		cascade.zfar = depth;
		cascade.split = split_far;
		cascade.shadow_texel_size = 2.0f * r / texture_size;
		cascade.bias_scale = depth;
		cascade.range_begin = z_hi + pancake;
		cascade.uv_scale = Vector2(1.0f / width, 1.0f / height);
	}
}

// The shadow passes of the view's visible omni and spot lights (after the
// cull, with the directional passes already queued).
void render_scene_positional_shadows(RendererSceneCull *p_cull, RendererSceneCull::Scenario *p_scenario, const RendererSceneRender::CameraData *p_camera_data, RID p_shadow_atlas, uint32_t p_visible_layers) {
	using Instance = RendererSceneCull::Instance;
	using InstanceLightData = RendererSceneCull::InstanceLightData;
	constexpr uint32_t MAX_PASSES = RendererSceneCull::MAX_SHADOW_PASSES;

	const Transform3D &camera_transform = p_camera_data->main_transform;
	const Projection &camera_projection = p_camera_data->main_projection;
	const Vector3 camera_position = camera_transform.origin;
	const Vector3 camera_x = camera_transform.basis.get_column(0);
	const Vector3 camera_z = camera_transform.basis.get_column(2);
	const real_t z_near = camera_projection.get_z_near();
	const Plane near_plane(-camera_z, camera_position - camera_z * z_near);
	const Vector2 half_extents = camera_projection.get_viewport_half_extents();

	PagedArray<Instance *> &lights = p_cull->main_cull_result.visible_lights;
	for (uint64_t i = 0; i < lights.size(); i++) {
		Instance *light_instance = lights[i];
		InstanceLightData *light = static_cast<InstanceLightData *>(light_instance->base_data);
		if (light == nullptr || !RSG::light_storage->light_instance_is_shadow_visible_at_position(light->instance, camera_position)) {
			continue;
		}

		const RenderingServer::LightType type = RSG::light_storage->light_get_type(light_instance->base);
		const real_t range = RSG::light_storage->light_get_param(light_instance->base, RenderingServer::LIGHT_PARAM_RANGE);

		// The light's size relative to the view.
		real_t coverage = 0.0f;
		{
			const Vector3 origin = light_instance->transform.origin;
			const Vector3 light_z = light_instance->transform.basis.get_column(2).normalized();
			Vector3 points[2];
			bool valid = true;
			switch (type) {
				case RenderingServer::LIGHT_OMNI:
					points[0] = origin;
					points[1] = origin + camera_x * range;
					break;
				case RenderingServer::LIGHT_SPOT: {
					const real_t angle = RSG::light_storage->light_get_param(light_instance->base, RenderingServer::LIGHT_PARAM_SPOT_ANGLE) * 0.017453292f;
					points[0] = origin - light_z * (range * Math::cos(angle));
					points[1] = points[0] + camera_x * (range * Math::sin(angle));
				} break;
				default:
					ERR_PRINT("Invalid Light Type");
					valid = false;
					break;
			}
			if (valid) {
				if (!p_camera_data->is_orthogonal) {
					for (int j = 0; j < 2; j++) {
						if (near_plane.distance_to(points[j]) < 0) {
							points[j].z = -z_near;
						}
						Vector3 crossing;
						if (near_plane.intersects_segment(camera_position, points[j], &crossing)) {
							points[j] = crossing;
						}
					}
				}
				coverage = 2.0f * points[1].distance_to(points[0]) / (half_extents.x + half_extents.y);
			}
		}

		const uint64_t frame = Engine::get_singleton() ? Engine::get_singleton()->get_frames_drawn() : 0;
		const uint32_t frame32 = (uint32_t)frame;
		if (light->last_seen_frame == frame32) {
			light->seen_in_several_views = true;
			light->several_views_until = frame32 + 60;
		} else if (light->seen_in_several_views && light->several_views_until <= frame32) {
			light->seen_in_several_views = false;
			light->several_views_until = 0xFFFFFFFF;
		}
		light->last_seen_frame = frame32;

		if (light->shadow_dirty_passes && (p_cull->light_culler == nullptr || p_cull->light_culler->prepare_light_planes(shadow_light_cull_source(light_instance), -1))) {
			light->shadow_version++;
			light->shadow_dirty_passes--;
		}

		if (!RSG::light_storage->shadow_atlas_update_light(p_shadow_atlas, light->instance, coverage, light->shadow_version)) {
			continue;
		}
		if (p_cull->render_shadow_count >= MAX_PASSES) {
			shadow_mark_dirty(light);
			continue;
		}

		if (RSG::utilities && RSG::utilities->capturing_timings) {
			RSG::utilities->capture_timestamp("> Render Light3D " + String::num_int64(i));
		}

		Transform3D light_transform = light_instance->transform;
		light_transform.orthonormalize();
		bool animated = false;
		const real_t shadow_near = MIN((real_t)0.025, range);

		if (type == RenderingServer::LIGHT_OMNI) {
			const bool cube = RSG::light_storage->light_omni_get_shadow_mode(light_instance->base) == RenderingServer::LIGHT_OMNI_SHADOW_CUBE && RSG::light_storage->omni_shadow_cube_supported();
			if (cube) {
				if (p_cull->render_shadow_count > MAX_PASSES - 6) {
					shadow_mark_dirty(light);
				} else {
					static const Vector3 directions[6] = { Vector3(1, 0, 0), Vector3(-1, 0, 0), Vector3(0, -1, 0), Vector3(0, 1, 0), Vector3(0, 0, 1), Vector3(0, 0, -1) };
					static const Vector3 ups[6] = { Vector3(0, -1, 0), Vector3(0, -1, 0), Vector3(0, 0, -1), Vector3(0, 0, 1), Vector3(0, -1, 0), Vector3(0, -1, 0) };
					Projection projection;
					projection.set_perspective(90, 1, shadow_near, range, false);
					for (int k = 0; k < 6; k++) {
						shadow_timestamp("Cull OmniLight3D Shadow Cube, Side " + String::num_int64(k));
						const Transform3D face = light_transform * Transform3D(Basis::looking_at(directions[k], ups[k]), Vector3());
						const Vector<Plane> planes = projection.get_projection_planes(face);
						shadow_positional_pass(p_cull, p_scenario, light_instance, planes.ptr(), planes.size(), projection, face, k, range, p_visible_layers, animated);
					}
				}
			} else {
				if (p_cull->render_shadow_count > MAX_PASSES - 2) {
					shadow_mark_dirty(light);
				} else {
					const real_t c = 0.70710677f;
					for (int h = 0; h < 2; h++) {
						shadow_timestamp("Cull OmniLight3D Shadow Paraboloid, Half " + String::num_int64(h));
						const real_t z = h == 0 ? -1 : 1;
						const Vector3 local_normals[6] = { Vector3(0, 0, z), Vector3(c, 0, z * c), Vector3(-c, 0, z * c), Vector3(0, c, z * c), Vector3(0, -c, z * c), Vector3(0, 0, -z) };
						const Vector3 local_points[6] = { Vector3(0, 0, range * z), Vector3(c, 0, z * c) * range, Vector3(-c, 0, z * c) * range, Vector3(0, c, z * c) * range, Vector3(0, -c, z * c) * range, Vector3() };
						Plane planes[6];
						for (int p = 0; p < 6; p++) {
							const Vector3 normal = light_transform.basis.xform(local_normals[p]).normalized();
							planes[p] = Plane(normal, normal.dot(light_transform.xform(local_points[p])));
						}
						shadow_positional_pass(p_cull, p_scenario, light_instance, planes, 6, Projection(), light_transform, h, range, p_visible_layers, animated);
					}
				}
			}
		} else if (type == RenderingServer::LIGHT_SPOT) {
			shadow_timestamp("Cull SpotLight3D Shadow");
			Projection projection;
			projection.set_perspective(2 * RSG::light_storage->light_get_param(light_instance->base, RenderingServer::LIGHT_PARAM_SPOT_ANGLE), 1, shadow_near, range, false);
			const Vector<Plane> planes = projection.get_projection_planes(light_transform);
			shadow_positional_pass(p_cull, p_scenario, light_instance, planes.ptr(), planes.size(), projection, light_transform, 0, range, p_visible_layers, animated);
		}

		if (animated) {
			shadow_mark_dirty(light);
		}

		shadow_timestamp("< Render Light3D " + String::num_int64(i));
	}
}
