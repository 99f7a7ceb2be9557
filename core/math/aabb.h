#pragma once

// Axis-aligned box of 32-bit floats: a position and a size. Sizes are meant
// to be non-negative; abs() turns any value into that form.

#include "core/math/vector3.h"

class String;
class Variant;
struct Plane;

struct [[nodiscard]] AABB {
	Vector3 position;
	Vector3 size;

	const Vector3 &get_position() const { return position; }
	void set_position(const Vector3 &p_pos) { position = p_pos; }
	const Vector3 &get_size() const { return size; }
	void set_size(const Vector3 &p_size) { size = p_size; }
	// The end (position + size) is derived; setting it changes the size.
	_FORCE_INLINE_ Vector3 get_end() const { return position + size; }
	void set_end(const Vector3 &p_end) { size = p_end - position; }

	real_t get_volume() const { return size.x * size.y * size.z; }
	_FORCE_INLINE_ Vector3 get_center() const { return position + (size / 2); }
	// All three sizes positive.
	_FORCE_INLINE_ bool has_volume() const { return size.x > 0.0f && size.y > 0.0f && size.z > 0.0f; }
	// At least one size positive.
	_FORCE_INLINE_ bool has_surface() const { return size.x > 0.0f || size.y > 0.0f || size.z > 0.0f; }

	// Both faces of every axis are inside.
	_FORCE_INLINE_ bool has_point(const Vector3 &p_point) const;
	// Boxes that only touch do not intersect.
	_FORCE_INLINE_ bool intersects(const AABB &p_aabb) const;
	// The other box lies inside; faces may coincide.
	_FORCE_INLINE_ bool encloses(const AABB &p_aabb) const;
	// The overlap; boxes that touch give a box of zero thickness, separated
	// boxes the all-zero box.
	AABB intersection(const AABB &p_aabb) const;
	AABB merge(const AABB &p_with) const;
	void merge_with(const AABB &p_aabb);
	AABB expand(const Vector3 &p_vector) const;
	void expand_in_place(const Vector3 &p_vector);
	AABB grow(real_t p_by) const;
	void grow_in_place(real_t p_amount);
	AABB abs() const;
	// The corner farthest along a direction.
	Vector3 get_support(const Vector3 &p_direction) const;

	Vector3 get_longest_axis() const;
	int get_longest_axis_index() const;
	real_t get_longest_axis_size() const;
	Vector3 get_shortest_axis() const;
	int get_shortest_axis_index() const;
	real_t get_shortest_axis_size() const;

	// Corner i of 8: bit 2 picks the end in x, bit 1 in y, bit 0 in z.
	Vector3 get_endpoint(int p_point) const;
	// Edge i of 12: 0-3 around the bottom face, 4-7 the top, 8-11 vertical.
	void get_edge(int p_edge, Vector3 &r_from, Vector3 &r_to) const;

	// Whether the plane has corners strictly over it and others not over it.
	bool intersects_plane(const Plane &p_plane) const;
	// Clipped segment test; a segment that starts inside gives the zero normal.
	bool intersects_segment(const Vector3 &p_from, const Vector3 &p_to, Vector3 *r_intersection_point = nullptr, Vector3 *r_normal = nullptr) const;
	// Slab test of a ray; r_inside tells whether the ray starts inside.
	bool find_ray_entry(const Vector3 &p_from, const Vector3 &p_dir, bool &r_inside, Vector3 *r_intersection_point = nullptr, Vector3 *r_normal = nullptr) const;

	// Script forms: the hit point, or nil without a hit. The ray form gives
	// the origin itself when the ray starts inside.
	Variant intersects_segment_bind(const Vector3 &p_from, const Vector3 &p_to) const;
	Variant intersects_ray_bind(const Vector3 &p_from, const Vector3 &p_dir) const;

	bool is_equal_approx(const AABB &p_aabb) const;
	bool is_finite() const;
	// Exactly equal, NaN equal to NaN.
	bool is_same(const AABB &p_aabb) const;

	bool operator==(const AABB &p_rval) const { return position == p_rval.position && size == p_rval.size; }
	bool operator!=(const AABB &p_rval) const { return position != p_rval.position || size != p_rval.size; }

	// "[P: (x, y, z), S: (w, h, d)]".
	operator String() const;

	constexpr AABB() {}
	constexpr AABB(const Vector3 &p_pos, const Vector3 &p_size) :
			position(p_pos), size(p_size) {}
};

static_assert(sizeof(AABB) == 24, "AABB is six 32-bit floats.");

_FORCE_INLINE_ bool AABB::has_point(const Vector3 &p_point) const {
	if (p_point.x < position.x) {
		return false;
	}
	if (p_point.y < position.y) {
		return false;
	}
	if (p_point.z < position.z) {
		return false;
	}
	if (p_point.x > position.x + size.x) {
		return false;
	}
	if (p_point.y > position.y + size.y) {
		return false;
	}
	if (p_point.z > position.z + size.z) {
		return false;
	}
	return true;
}

_FORCE_INLINE_ bool AABB::intersects(const AABB &p_aabb) const {
	if (position.x >= (p_aabb.position.x + p_aabb.size.x)) {
		return false;
	}
	if ((position.x + size.x) <= p_aabb.position.x) {
		return false;
	}
	if (position.y >= (p_aabb.position.y + p_aabb.size.y)) {
		return false;
	}
	if ((position.y + size.y) <= p_aabb.position.y) {
		return false;
	}
	if (position.z >= (p_aabb.position.z + p_aabb.size.z)) {
		return false;
	}
	if ((position.z + size.z) <= p_aabb.position.z) {
		return false;
	}
	return true;
}

_FORCE_INLINE_ bool AABB::encloses(const AABB &p_aabb) const {
	const Vector3 src_min = position;
	const Vector3 src_max = position + size;
	const Vector3 dst_min = p_aabb.position;
	const Vector3 dst_max = p_aabb.position + p_aabb.size;
	return (src_min.x <= dst_min.x) && (src_max.x >= dst_max.x) &&
			(src_min.y <= dst_min.y) && (src_max.y >= dst_max.y) &&
			(src_min.z <= dst_min.z) && (src_max.z >= dst_max.z);
}
