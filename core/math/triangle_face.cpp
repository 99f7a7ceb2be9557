#include "core/math/triangle_face.h"

#include "core/math/geometry_3d.h"
#include "core/math/math_funcs.h"
#include "core/math/plane.h"

Plane TriangleFace::get_plane(ClockDirection p_dir) const {
	if (p_dir == CLOCKWISE) {
		return Plane(vertex[0], vertex[1], vertex[2]);
	}
	const Vector3 normal = (vertex[0] - vertex[1]).cross(vertex[0] - vertex[2]).normalized();
	return Plane(normal, normal.dot(vertex[0]));
}

real_t TriangleFace::get_area() const {
	return (vertex[0] - vertex[1]).cross(vertex[0] - vertex[2]).length() * 0.5f;
}

Vector3 TriangleFace::get_closest_point_to(const Vector3 &p_point) const {
	// Classify the projection by the region of the triangle's parameter plane
	// (s along edge 0, t along edge 1) it falls in.
	const Vector3 edge0 = vertex[1] - vertex[0];
	const Vector3 edge1 = vertex[2] - vertex[0];
	const Vector3 v0 = vertex[0] - p_point;

	const real_t a = edge0.dot(edge0);
	const real_t b = edge0.dot(edge1);
	const real_t c = edge1.dot(edge1);
	const real_t d = edge0.dot(v0);
	const real_t e = edge1.dot(v0);

	const real_t det = a * c - b * b;
	real_t s = b * e - c * d;
	real_t t = b * d - a * e;

	if (s + t < det) {
		if (s < 0.0f) {
			if (t < 0.0f) {
				if (d < 0.0f) {
					s = CLAMP(-d / a, 0.0f, 1.0f);
					t = 0.0f;
				} else {
					s = 0.0f;
					t = CLAMP(-e / c, 0.0f, 1.0f);
				}
			} else {
				s = 0.0f;
				t = CLAMP(-e / c, 0.0f, 1.0f);
			}
		} else if (t < 0.0f) {
			s = CLAMP(-d / a, 0.0f, 1.0f);
			t = 0.0f;
		} else {
			s = s / det;
			t = t / det;
		}
	} else {
		if (s < 0.0f) {
			if (c + e > b + d) {
				const real_t numer = c + e - b - d;
				const real_t denom = a - 2.0f * b + c;
				s = CLAMP(numer / denom, 0.0f, 1.0f);
				t = 1.0f - s;
			} else {
				s = 0.0f;
				t = CLAMP(-e / c, 0.0f, 1.0f);
			}
		} else if (t < 0.0f) {
			if (a + d > b + e) {
				const real_t numer = c + e - b - d;
				const real_t denom = a - 2.0f * b + c;
				s = CLAMP(numer / denom, 0.0f, 1.0f);
				t = 1.0f - s;
			} else {
				s = CLAMP(-d / a, 0.0f, 1.0f);
				t = 0.0f;
			}
		} else {
			const real_t numer = c + e - b - d;
			const real_t denom = a - 2.0f * b + c;
			s = CLAMP(numer / denom, 0.0f, 1.0f);
			t = 1.0f - s;
		}
	}

	return vertex[0] + edge0 * s + edge1 * t;
}

Vector3 TriangleFace::get_random_point_inside() const {
	real_t a = (real_t)Math::random(0.0, 1.0);
	real_t b = (real_t)Math::random(0.0, 1.0);
	if (a > b) {
		SWAP(a, b);
	}
	return vertex[0] * a + vertex[1] * (b - a) + vertex[2] * (1.0f - b);
}

bool TriangleFace::intersects_segment(const Vector3 &p_from, const Vector3 &p_to, Vector3 *r_intersection) const {
	return Geometry3D::segment_intersects_triangle(p_from, p_to, vertex[0], vertex[1], vertex[2], r_intersection);
}

bool TriangleFace::intersects_ray(const Vector3 &p_from, const Vector3 &p_dir, Vector3 *r_intersection) const {
	return Geometry3D::ray_intersects_triangle(p_from, p_dir, vertex[0], vertex[1], vertex[2], r_intersection);
}
