#pragma once

// Tightens shadow-caster culling: a light only needs the casters inside the
// volume that the camera frustum sweeps towards the light. Per light the
// culler keeps the frustum planes that face the light plus planes through
// the light and the frustum's silhouette edges as the light sees them, and
// rejects casters whose box lies outside any of them. Positional lights whose
// range cannot reach the frustum are rejected whole.

#include "core/math/aabb.h"
#include "core/math/plane.h"
#include "core/math/projection.h"
#include "core/math/transform_3d.h"
#include "core/templates/local_vector.h"
#include "core/templates/paged_array.h"

class RenderingLightCuller {
public:
	static constexpr int MAX_CULL_PLANES = 17;
	static constexpr int LUT_SIZE = 64;
	static constexpr int MAX_DIRECTIONAL_LIGHT_ID = 512;

	struct LightPlaneSet {
		Plane planes[MAX_CULL_PLANES];
		int32_t num_cull_planes = 0;

		void add_cull_plane(const Plane &p_plane);
	};

	struct LightCullSource {
		enum Kind : uint32_t {
			KIND_NONE,
			KIND_DIRECTIONAL,
			KIND_SPOT,
			KIND_OMNI,
		};
		Vector3 position;
		Vector3 direction;
		uint32_t kind = KIND_NONE;
		float angle = 0.0f; // Degrees.
		float range = 3.4028235e38f;
	};

	struct Data {
		LocalVector<Plane> frustum_planes;
		Vector3 frustum_points[8];
		LocalVector<LightPlaneSet> directional_cull_planes;
		LightPlaneSet regular_planes;
		bool light_out_of_range = false;
		bool casters_active = true;
		bool planes_active = true;
	};

private:
	Data data;

	// Fills p_set from the light; false when a positional light cannot reach
	// the frustum.
	bool _add_light_camera_planes(LightPlaneSet &r_set, const LightCullSource &p_source);
	void _add_silhouette_planes(LightPlaneSet &r_set, uint32_t p_mask, const LightCullSource &p_source, bool p_directional);

	static bool _is_degenerate(const Vector3 &p_a, const Vector3 &p_b, const Vector3 &p_c);
	static _FORCE_INLINE_ bool _box_outside(const Plane &p_plane, const Vector3 &p_center, const Vector3 &p_half) {
		const Vector3 &n = p_plane.normal;
		return n.dot(p_center) - p_plane.d > Math::abs(n.x) * p_half.x + Math::abs(n.y) * p_half.y + Math::abs(n.z) * p_half.z;
	}

public:
	// Takes the camera's frustum and resets every plane set; false when
	// preparation is off or a frustum corner cannot be computed.
	bool prepare_camera(const Transform3D &p_camera_transform, const Projection &p_projection);

	// Builds the planes of directional light p_index (0 to 512).
	void prepare_directional_light(const LightCullSource &p_source, int32_t p_index);

	// p_index -1 prepares a positional light (the planes used by
	// `cull_regular_casters`), otherwise a directional index. False when the
	// light cannot reach the frustum.
	bool prepare_light_planes(const LightCullSource &p_source, int32_t p_index);

	// True when the box (six floats: minimum then maximum corner) may cast into
	// the view for directional light p_index.
	bool cull_directional_light(const float *p_bounds, int32_t p_index) const;

	// Whether a world box may cast into the view for the positional light
	// prepared last.
	bool is_caster_visible(const AABB &p_aabb) const;

	// Removes from the list the casters that cannot cast into the view for the
	// positional light prepared last, by moving the last element into the slot.
	// The element type gives the caster's world box through `get_aabb`.
	template <typename T, typename GetAABB>
	void cull_regular_casters(PagedArray<T> &r_casters, GetAABB p_get_aabb) const {
		if (!data.planes_active || !data.casters_active || data.light_out_of_range) {
			return;
		}
		for (uint64_t i = 0; i < r_casters.size();) {
			if (is_caster_visible(p_get_aabb(r_casters[i]))) {
				i++;
			} else {
				r_casters.remove_at_unordered(i);
			}
		}
	}

	void set_caster_culling_active(bool p_active) { data.casters_active = p_active; }
	void set_light_culling_active(bool p_active) { data.planes_active = p_active; }

	const Data &get_data() const { return data; }

	static const uint8_t silhouette_lut[LUT_SIZE][8];
	static const uint8_t silhouette_lut_sizes[LUT_SIZE];
};
