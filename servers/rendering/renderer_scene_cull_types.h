#pragma once

// Records of one scene view: the culling volume with its per-plane box
// corners, the directional shadow splits and the pending SDFGI regions. They
// depend on no record of the scene culling server itself. The shadow and
// SDFGI work handed to the scene renderer is declared with the scene
// renderer's interface.

#include "core/math/aabb.h"
#include "core/math/plane.h"
#include "core/math/projection.h"
#include "core/math/transform_3d.h"
#include "core/math/vector2.h"
#include "core/os/spin_lock.h"
#include "core/templates/local_vector.h"
#include "core/templates/rid.h"
#include "core/templates/vector.h"

// A convex volume (normals pointing out) with, per plane, the indices into
// the six floats of a box (minimum x, y, z then maximum x, y, z) of the box
// corner lying furthest behind the plane. A box is outside as soon as that
// corner is on or over one plane.
struct CullFrustum {
	LocalVector<Plane> planes;
	LocalVector<uint32_t> plane_signs; // Three indices per plane.

	void set_planes(const Plane *p_planes, uint32_t p_count) {
		planes.resize(p_count);
		plane_signs.resize(p_count * 3);
		for (uint32_t i = 0; i < p_count; i++) {
			const Plane &p = p_planes[i];
			planes[i] = p;
			plane_signs[i * 3 + 0] = p.normal.x > 0 ? 0 : 3;
			plane_signs[i * 3 + 1] = p.normal.y > 0 ? 1 : 4;
			plane_signs[i * 3 + 2] = p.normal.z > 0 ? 2 : 5;
		}
	}

	void clear() {
		planes.clear();
		plane_signs.clear();
	}

	_FORCE_INLINE_ bool is_inside(const float *p_bounds) const {
		const uint32_t count = planes.size();
		for (uint32_t i = 0; i < count; i++) {
			const Plane &p = planes[i];
			const uint32_t *s = &plane_signs[i * 3];
			const Vector3 corner(p_bounds[s[0]], p_bounds[s[1]], p_bounds[s[2]]);
			if (p.distance_to(corner) >= 0) {
				return false;
			}
		}
		return true;
	}
};

// One split of a directional shadow.
struct DirectionalShadowCascade {
	CullFrustum frustum;
	Projection projection;
	Transform3D transform;
	float zfar = 0;
	float split = 0;
	float shadow_texel_size = 0;
	float bias_scale = 0;
	float range_begin = 0;
	Vector2 uv_scale;
};

// A shadowed directional light of the view.
struct DirectionalShadowCull {
	static constexpr uint32_t MAX_CASCADES = 4;

	RID light_instance_rid;
	uint32_t shadow_caster_mask = 0;
	DirectionalShadowCascade cascade_views[MAX_CASCADES];
	uint32_t cascade_view_count = 0;
};

// The per-view state the cull reads; filled before each cull.
struct ViewCullState {
	static constexpr uint32_t MAX_DIRECTIONAL_SHADOWS = 8;
	static constexpr uint32_t MAX_SDFGI_REGIONS = 24;
	static constexpr uint32_t MAX_SDFGI_CASCADES = 8;

	DirectionalShadowCull directional_shadows[MAX_DIRECTIONAL_SHADOWS];
	uint32_t directional_shadow_count = 0;

	struct SdfgiRegions {
		AABB bounds[MAX_SDFGI_REGIONS];
		uint32_t cascade[MAX_SDFGI_REGIONS] = {};
		uint32_t count = 0;
		uint32_t light_cascades[MAX_SDFGI_CASCADES] = {};
		uint32_t light_cascade_count = 0;
	} sdfgi_regions;

	SpinLock lock;

	CullFrustum camera_frustum;
};
