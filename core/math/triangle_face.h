#pragma once

// A triangle in 3D: three corners in order. The order is the winding, which
// decides the side the plane faces.

#include "core/math/math_defs.h"
#include "core/math/vector3.h"

struct Plane;

struct [[nodiscard]] TriangleFace {
	Vector3 vertex[3];

	// CLOCKWISE gives the normal of the side from which the corners run
	// clockwise (the three-point Plane constructor); a degenerate triangle
	// gives the all-zero plane.
	Plane get_plane(ClockDirection p_dir = CLOCKWISE) const;
	real_t get_area() const;
	// The nearest point of the filled triangle.
	Vector3 get_closest_point_to(const Vector3 &p_point) const;
	// Uniform over the triangle; draws twice from the global generator.
	Vector3 get_random_point_inside() const;

	bool intersects_segment(const Vector3 &p_from, const Vector3 &p_to, Vector3 *r_intersection = nullptr) const;
	bool intersects_ray(const Vector3 &p_from, const Vector3 &p_dir, Vector3 *r_intersection = nullptr) const;

	TriangleFace() {}
	TriangleFace(const Vector3 &p_v1, const Vector3 &p_v2, const Vector3 &p_v3) {
		vertex[0] = p_v1;
		vertex[1] = p_v2;
		vertex[2] = p_v3;
	}
};

static_assert(sizeof(TriangleFace) == 36, "A face is three vertices of three 32-bit floats.");
