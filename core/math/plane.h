#pragma once

// Oriented plane: the points p with normal . p = d. With a unit normal, d is
// the signed distance from the origin and the normal points to the "over"
// side. No operation normalizes implicitly.

#include "core/math/vector3.h"

class String;
class Variant;

struct [[nodiscard]] Plane {
	Vector3 normal;
	real_t d = 0;

	static const Plane PLANE_YZ;
	static const Plane PLANE_XZ;
	static const Plane PLANE_XY;

	// A zero normal gives the all-zero plane.
	void normalize();
	Plane normalized() const;

	// The point of the plane nearest the origin.
	Vector3 get_center() const { return normal * d; }
	// A unit vector in the plane (assumes a unit normal).
	Vector3 get_any_perpendicular_normal() const;

	_FORCE_INLINE_ bool is_point_over(const Vector3 &p_point) const { return normal.dot(p_point) > d; }
	_FORCE_INLINE_ real_t distance_to(const Vector3 &p_point) const { return normal.dot(p_point) - d; }
	_FORCE_INLINE_ bool has_point(const Vector3 &p_point, real_t p_tolerance = CMP_TOLERANCE) const;
	_FORCE_INLINE_ Vector3 project(const Vector3 &p_point) const { return p_point - normal * distance_to(p_point); }

	// The point common to three planes; false (and nothing written) when they
	// do not meet in a single point.
	bool intersect_3(const Plane &p_plane1, const Plane &p_plane2, Vector3 *r_result = nullptr) const;
	// False when the ray is parallel or the plane lies behind its start.
	bool intersects_ray(const Vector3 &p_from, const Vector3 &p_dir, Vector3 *r_intersection) const;
	// False when the segment is parallel or does not reach the plane.
	bool intersects_segment(const Vector3 &p_begin, const Vector3 &p_end, Vector3 *r_intersection) const;

	// Script forms: the point, or nil when there is none.
	Variant intersect_3_bind(const Plane &p_plane1, const Plane &p_plane2) const;
	Variant intersects_ray_bind(const Vector3 &p_from, const Vector3 &p_dir) const;
	Variant intersects_segment_bind(const Vector3 &p_begin, const Vector3 &p_end) const;

	bool is_equal_approx(const Plane &p_plane) const;
	// Exactly equal, NaN equal to NaN.
	bool is_same(const Plane &p_plane) const;
	bool is_finite() const;

	// The same plane facing the other way.
	_FORCE_INLINE_ Plane operator-() const { return Plane(-normal, -d); }
	_FORCE_INLINE_ bool operator==(const Plane &p_plane) const { return normal == p_plane.normal && d == p_plane.d; }
	_FORCE_INLINE_ bool operator!=(const Plane &p_plane) const { return normal != p_plane.normal || d != p_plane.d; }

	// "[N: (x, y, z), D: d]", the distance without a forced decimal.
	operator String() const;

	constexpr Plane() {}
	constexpr Plane(real_t p_a, real_t p_b, real_t p_c, real_t p_d) :
			normal(p_a, p_b, p_c), d(p_d) {}
	constexpr Plane(const Vector3 &p_normal, real_t p_d = 0.0f) :
			normal(p_normal), d(p_d) {}
	// Through a point: d = normal . point.
	Plane(const Vector3 &p_normal, const Vector3 &p_point) :
			normal(p_normal), d(p_normal.dot(p_point)) {}
	// Through three points; the normal faces the side from which they run clockwise.
	Plane(const Vector3 &p_point1, const Vector3 &p_point2, const Vector3 &p_point3);
};

static_assert(sizeof(Plane) == 16, "Plane is four 32-bit floats.");

inline constexpr Plane Plane::PLANE_YZ = Plane(1, 0, 0, 0);
inline constexpr Plane Plane::PLANE_XZ = Plane(0, 1, 0, 0);
inline constexpr Plane Plane::PLANE_XY = Plane(0, 0, 1, 0);

_FORCE_INLINE_ bool Plane::has_point(const Vector3 &p_point, real_t p_tolerance) const {
	const real_t dist = Math::abs(normal.dot(p_point) - d);
	return dist <= p_tolerance;
}
