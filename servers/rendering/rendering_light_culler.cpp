#include "servers/rendering/rendering_light_culler.h"

#include "core/error/error_macros.h"

// Closed loops of frustum corners forming the silhouette that a light sees,
// indexed by the mask of frustum planes facing the light (bit 0 near, 1 far,
// 2 left, 3 top, 4 right, 5 bottom). Unused slots hold 0.
const uint8_t RenderingLightCuller::silhouette_lut[LUT_SIZE][8] = {
	{ 0, 0, 0, 0, 0, 0, 0, 0 }, // 0
	{ 7, 6, 4, 5, 0, 0, 0, 0 }, // 1
	{ 1, 0, 2, 3, 0, 0, 0, 0 }, // 2
	{ 0, 0, 0, 0, 0, 0, 0, 0 }, // 3
	{ 1, 5, 4, 0, 0, 0, 0, 0 }, // 4
	{ 1, 5, 7, 6, 4, 0, 0, 0 }, // 5
	{ 4, 0, 2, 3, 1, 5, 0, 0 }, // 6
	{ 5, 7, 6, 4, 0, 2, 3, 1 }, // 7
	{ 0, 4, 6, 2, 0, 0, 0, 0 }, // 8
	{ 0, 4, 5, 7, 6, 2, 0, 0 }, // 9
	{ 6, 2, 3, 1, 0, 4, 0, 0 }, // 10
	{ 2, 3, 1, 0, 4, 5, 7, 6 }, // 11
	{ 0, 1, 5, 4, 6, 2, 0, 0 }, // 12
	{ 0, 1, 5, 7, 6, 2, 0, 0 }, // 13
	{ 6, 2, 3, 1, 5, 4, 0, 0 }, // 14
	{ 2, 3, 1, 5, 7, 6, 0, 0 }, // 15
	{ 2, 6, 7, 3, 0, 0, 0, 0 }, // 16
	{ 2, 6, 4, 5, 7, 3, 0, 0 }, // 17
	{ 7, 3, 1, 0, 2, 6, 0, 0 }, // 18
	{ 3, 1, 0, 2, 6, 4, 5, 7 }, // 19
	{ 0, 0, 0, 0, 0, 0, 0, 0 }, // 20
	{ 2, 6, 4, 0, 1, 5, 7, 3 }, // 21
	{ 7, 3, 1, 5, 4, 0, 2, 6 }, // 22
	{ 0, 0, 0, 0, 0, 0, 0, 0 }, // 23
	{ 2, 0, 4, 6, 7, 3, 0, 0 }, // 24
	{ 2, 0, 4, 5, 7, 3, 0, 0 }, // 25
	{ 7, 3, 1, 0, 4, 6, 0, 0 }, // 26
	{ 3, 1, 0, 4, 5, 7, 0, 0 }, // 27
	{ 2, 0, 1, 5, 4, 6, 7, 3 }, // 28
	{ 2, 0, 1, 5, 7, 3, 0, 0 }, // 29
	{ 7, 3, 1, 5, 4, 6, 0, 0 }, // 30
	{ 3, 1, 5, 7, 0, 0, 0, 0 }, // 31
	{ 3, 7, 5, 1, 0, 0, 0, 0 }, // 32
	{ 3, 7, 6, 4, 5, 1, 0, 0 }, // 33
	{ 5, 1, 0, 2, 3, 7, 0, 0 }, // 34
	{ 7, 6, 4, 5, 1, 0, 2, 3 }, // 35
	{ 3, 7, 5, 4, 0, 1, 0, 0 }, // 36
	{ 3, 7, 6, 4, 0, 1, 0, 0 }, // 37
	{ 5, 4, 0, 2, 3, 7, 0, 0 }, // 38
	{ 7, 6, 4, 0, 2, 3, 0, 0 }, // 39
	{ 0, 0, 0, 0, 0, 0, 0, 0 }, // 40
	{ 3, 7, 6, 2, 0, 4, 5, 1 }, // 41
	{ 5, 1, 0, 4, 6, 2, 3, 7 }, // 42
	{ 0, 0, 0, 0, 0, 0, 0, 0 }, // 43
	{ 3, 7, 5, 4, 6, 2, 0, 1 }, // 44
	{ 3, 7, 6, 2, 0, 1, 0, 0 }, // 45
	{ 5, 4, 6, 2, 3, 7, 0, 0 }, // 46
	{ 7, 6, 2, 3, 0, 0, 0, 0 }, // 47
	{ 3, 2, 6, 7, 5, 1, 0, 0 }, // 48
	{ 3, 2, 6, 4, 5, 1, 0, 0 }, // 49
	{ 5, 1, 0, 2, 6, 7, 0, 0 }, // 50
	{ 1, 0, 2, 6, 4, 5, 0, 0 }, // 51
	{ 3, 2, 6, 7, 5, 4, 0, 1 }, // 52
	{ 3, 2, 6, 4, 0, 1, 0, 0 }, // 53
	{ 5, 4, 0, 2, 6, 7, 0, 0 }, // 54
	{ 6, 4, 0, 2, 0, 0, 0, 0 }, // 55
	{ 3, 2, 0, 4, 6, 7, 5, 1 }, // 56
	{ 3, 2, 0, 4, 5, 1, 0, 0 }, // 57
	{ 5, 1, 0, 4, 6, 7, 0, 0 }, // 58
	{ 1, 0, 4, 5, 0, 0, 0, 0 }, // 59
	{ 0, 0, 0, 0, 0, 0, 0, 0 }, // 60
	{ 3, 2, 0, 1, 0, 0, 0, 0 }, // 61
	{ 5, 4, 6, 7, 0, 0, 0, 0 }, // 62
	{ 0, 0, 0, 0, 0, 0, 0, 0 }, // 63
};

const uint8_t RenderingLightCuller::silhouette_lut_sizes[LUT_SIZE] = {
	0, 4, 4, 0, 4, 6, 6, 8, 4, 6, 6, 8, 6, 6, 6, 6, 4, 6, 6, 8, 0, 8, 8, 0, 6, 6, 6, 6, 8, 6, 6, 4, 4, 6, 6, 8, 6, 6, 6, 6, 0, 8, 8, 0, 8, 6, 6, 4, 6, 6, 6, 6, 8, 6, 6, 4, 8, 6, 6, 4, 0, 4, 4, 0
};

void RenderingLightCuller::LightPlaneSet::add_cull_plane(const Plane &p_plane) {
	ERR_FAIL_COND(num_cull_planes >= MAX_CULL_PLANES);
	planes[num_cull_planes++] = p_plane;
}

bool RenderingLightCuller::prepare_camera(const Transform3D &p_camera_transform, const Projection &p_projection) {
	if (!data.planes_active) {
		return false;
	}

	const Vector<Plane> planes = p_projection.get_projection_planes(p_camera_transform);
	data.frustum_planes.resize(planes.size());
	for (int i = 0; i < planes.size(); i++) {
		data.frustum_planes[i] = planes[i];
	}
	data.regular_planes.num_cull_planes = 0;
	data.directional_cull_planes.clear();

	// Corner i is the meeting point of these three planes.
	static const Projection::Planes intersections[8][3] = {
		{ Projection::PLANE_FAR, Projection::PLANE_LEFT, Projection::PLANE_TOP },
		{ Projection::PLANE_FAR, Projection::PLANE_LEFT, Projection::PLANE_BOTTOM },
		{ Projection::PLANE_FAR, Projection::PLANE_RIGHT, Projection::PLANE_TOP },
		{ Projection::PLANE_FAR, Projection::PLANE_RIGHT, Projection::PLANE_BOTTOM },
		{ Projection::PLANE_NEAR, Projection::PLANE_LEFT, Projection::PLANE_TOP },
		{ Projection::PLANE_NEAR, Projection::PLANE_LEFT, Projection::PLANE_BOTTOM },
		{ Projection::PLANE_NEAR, Projection::PLANE_RIGHT, Projection::PLANE_TOP },
		{ Projection::PLANE_NEAR, Projection::PLANE_RIGHT, Projection::PLANE_BOTTOM },
	};
	for (int i = 0; i < 8; i++) {
		const bool res = data.frustum_planes[intersections[i][0]].intersect_3(data.frustum_planes[intersections[i][1]], data.frustum_planes[intersections[i][2]], &data.frustum_points[i]);
		ERR_FAIL_COND_V(!res, false);
	}
	return true;
}

void RenderingLightCuller::prepare_directional_light(const LightCullSource &p_source, int32_t p_directional_light_id) {
	ERR_FAIL_COND(p_directional_light_id > 512);
	if (p_directional_light_id < 0) {
		return;
	}
	if ((uint32_t)p_directional_light_id >= data.directional_cull_planes.size()) {
		data.directional_cull_planes.resize(p_directional_light_id + 1);
	}
	prepare_light_planes(p_source, p_directional_light_id);
}

bool RenderingLightCuller::prepare_light_planes(const LightCullSource &p_source, int32_t p_index) {
	if (!data.planes_active) {
		return true;
	}
	if (p_index == -1) {
		return _add_light_camera_planes(data.regular_planes, p_source);
	}
	CRASH_BAD_INDEX(p_index, (int32_t)data.directional_cull_planes.size());
	return _add_light_camera_planes(data.directional_cull_planes[p_index], p_source);
}

bool RenderingLightCuller::_is_degenerate(const Vector3 &p_a, const Vector3 &p_b, const Vector3 &p_c) {
	real_t sides[3] = { p_a.distance_to(p_b), p_b.distance_to(p_c), p_c.distance_to(p_a) };
	int longest = 0;
	for (int i = 1; i < 3; i++) {
		if (sides[i] > sides[longest]) {
			longest = i;
		}
	}
	const real_t m = sides[longest];
	if (m <= (real_t)0.001) {
		return true;
	}
	const real_t others = sides[(longest + 1) % 3] + sides[(longest + 2) % 3];
	return (others - m) / m < (real_t)0.001;
}

void RenderingLightCuller::_add_silhouette_planes(LightPlaneSet &r_set, uint32_t p_mask, const LightCullSource &p_source, bool p_directional) {
	const uint8_t *loop = silhouette_lut[p_mask];
	const int count = silhouette_lut_sizes[p_mask];
	for (int j = 0; j < count && count >= 2; j++) {
		const Vector3 &a = data.frustum_points[loop[j]];
		const Vector3 &b = data.frustum_points[loop[(j + 1) % count]];
		const Vector3 apex = p_directional ? a - p_source.direction : p_source.position;
		if (_is_degenerate(a, b, apex)) {
			continue;
		}
		Plane plane;
		plane.normal = (a - apex).cross(a - b).normalized();
		plane.d = plane.normal.dot(a);
		r_set.add_cull_plane(plane);
	}
}

bool RenderingLightCuller::_add_light_camera_planes(LightPlaneSet &r_set, const LightCullSource &p_source) {
	if (!data.planes_active) {
		return true;
	}
	ERR_FAIL_COND_V(data.frustum_planes.size() != 6, true);

	switch (p_source.kind) {
		case LightCullSource::KIND_NONE:
			return false;
		case LightCullSource::KIND_DIRECTIONAL: {
			r_set.num_cull_planes = 0;
			uint32_t mask = 0;
			for (int i = 0; i < 6; i++) {
				if (data.frustum_planes[i].normal.dot(p_source.direction) > 0) {
					r_set.add_cull_plane(data.frustum_planes[i]);
					mask |= 1u << i;
				}
			}
			if (mask == 63) {
				r_set.num_cull_planes = 0;
				for (int i = 0; i < 6; i++) {
					r_set.add_cull_plane(data.frustum_planes[i]);
				}
				return true;
			}
			_add_silhouette_planes(r_set, mask, p_source, true);
			return true;
		}
		default:
			break;
	}

	r_set.num_cull_planes = 0;
	data.light_out_of_range = false;
	uint32_t lookup = 0;
	for (int i = 0; i < 6; i++) {
		const Plane &plane = data.frustum_planes[i];
		const real_t s = plane.distance_to(p_source.position);
		if (s < 0) {
			r_set.add_cull_plane(plane);
			lookup |= 1u << i;
		} else if (s >= p_source.range) {
			data.light_out_of_range = true;
			return false;
		} else if (p_source.kind == LightCullSource::KIND_SPOT) {
			// The cone's end disc cannot reach this plane.
			const Vector3 end = p_source.position + p_source.direction * p_source.range;
			if (p_source.range * Math::tan(p_source.angle * 0.017453292f) <= plane.distance_to(end)) {
				data.light_out_of_range = true;
				return false;
			}
		}
	}
	ERR_FAIL_COND_V(lookup >= LUT_SIZE, true);

	if (lookup == 63) {
		r_set.num_cull_planes = 0;
		for (int i = 0; i < 6; i++) {
			r_set.add_cull_plane(data.frustum_planes[i]);
		}
		return true;
	}
	_add_silhouette_planes(r_set, lookup, p_source, false);
	return true;
}

bool RenderingLightCuller::cull_directional_light(const float *p_bounds, int32_t p_directional_light_id) const {
	if (!data.planes_active || !data.casters_active) {
		return true;
	}
	ERR_FAIL_INDEX_V(p_directional_light_id, (int32_t)data.directional_cull_planes.size(), true);
	const LightPlaneSet &set = data.directional_cull_planes[p_directional_light_id];
	if (set.num_cull_planes == 0) {
		return true;
	}
	const Vector3 mn(p_bounds[0], p_bounds[1], p_bounds[2]);
	const Vector3 mx(p_bounds[3], p_bounds[4], p_bounds[5]);
	const Vector3 center = (mn + mx) * 0.5f;
	const Vector3 half = (mx - mn) * 0.5f;
	for (int i = 0; i < set.num_cull_planes; i++) {
		if (_box_outside(set.planes[i], center, half)) {
			return false;
		}
	}
	return true;
}

bool RenderingLightCuller::is_caster_visible(const AABB &p_aabb) const {
	const Vector3 half = p_aabb.size * 0.5f;
	const Vector3 center = p_aabb.position + half;
	for (int i = 0; i < data.regular_planes.num_cull_planes; i++) {
		if (_box_outside(data.regular_planes.planes[i], center, half)) {
			return false;
		}
	}
	return true;
}
