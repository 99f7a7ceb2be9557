#include "core/math/triangle_face.h"

#include "core/math/geometry_3d.h"
#include "core/math/math_funcs.h"
#include "core/math/plane.h"
#include "core/math/random_pcg.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(TriangleFace, PlaneAndArea) {
	const TriangleFace f(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0));
	EXPECT_EQ(f.get_plane(CLOCKWISE), Plane(Vector3(0, 0, -1), 0));
	EXPECT_EQ(f.get_plane(), f.get_plane(CLOCKWISE));
	EXPECT_EQ(f.get_plane(COUNTERCLOCKWISE), Plane(Vector3(0, 0, 1), 0));
	EXPECT_EQ(f.get_area(), 0.5f);

	// Off the origin: d is the distance along the normal.
	const TriangleFace raised(Vector3(0, 3, 0), Vector3(0, 3, 2), Vector3(2, 3, 0));
	EXPECT_EQ(raised.get_plane(CLOCKWISE), Plane(Vector3(0, -1, 0), -3));
	EXPECT_EQ(raised.get_plane(COUNTERCLOCKWISE), Plane(Vector3(0, 1, 0), 3));
	EXPECT_EQ(raised.get_area(), 2.0f);

	const TriangleFace point(Vector3(2, 2, 2), Vector3(2, 2, 2), Vector3(2, 2, 2));
	for (ClockDirection dir : { CLOCKWISE, COUNTERCLOCKWISE }) {
		EXPECT_EQ(point.get_plane(dir), Plane()) << dir;
	}
	EXPECT_EQ(point.get_area(), 0.0f);
}

TEST(TriangleFace, ClosestPointRegions) {
	const TriangleFace f(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0));
	struct Case {
		Vector3 point;
		Vector3 expected;
	};
	const Case cases[] = {
		{ Vector3(0.25f, 0.25f, 5), Vector3(0.25f, 0.25f, 0) }, // Inside.
		{ Vector3(-1, -1, 0), Vector3(0, 0, 0) }, // Corner 0.
		{ Vector3(1, 1, 0), Vector3(0.5f, 0.5f, 0) }, // Hypotenuse.
		{ Vector3(2, -1, 3), Vector3(1, 0, 0) }, // Corner 1.
		{ Vector3(-1, 2, -3), Vector3(0, 1, 0) }, // Corner 2.
		{ Vector3(0.5f, -2, 1), Vector3(0.5f, 0, 0) }, // Edge 0-1.
		{ Vector3(-2, 0.5f, 1), Vector3(0, 0.5f, 0) }, // Edge 0-2.
	};
	for (const Case &c : cases) {
		EXPECT_TRUE(f.get_closest_point_to(c.point).is_equal_approx(c.expected)) << c.point.x << " " << c.point.y << " " << c.point.z;
	}
}

// The nearest point by another route: the projection when it falls inside,
// else the nearest of the three edges.
static Vector3 _closest_by_edges(const TriangleFace &p_f, const Vector3 &p_point) {
	const Vector3 bary = Geometry3D::get_triangle_barycentric_coords(p_f.vertex[0], p_f.vertex[1], p_f.vertex[2], p_point);
	if (bary.x >= 0 && bary.y >= 0 && bary.z >= 0) {
		return p_f.vertex[0] * bary.x + p_f.vertex[1] * bary.y + p_f.vertex[2] * bary.z;
	}
	Vector3 best;
	real_t best_dist = 1e30f;
	for (int i = 0; i < 3; i++) {
		const Vector3 seg[2] = { p_f.vertex[i], p_f.vertex[(i + 1) % 3] };
		const Vector3 c = Geometry3D::get_closest_point_to_segment(p_point, seg);
		if (c.distance_to(p_point) < best_dist) {
			best_dist = c.distance_to(p_point);
			best = c;
		}
	}
	return best;
}

TEST(TriangleFace, ClosestPointMatchesEdgeSearch) {
	RandomPCG rng(1234);
	for (int i = 0; i < 2000; i++) {
		const TriangleFace f(Vector3(rng.random(-5.0f, 5.0f), rng.random(-5.0f, 5.0f), rng.random(-5.0f, 5.0f)),
				Vector3(rng.random(-5.0f, 5.0f), rng.random(-5.0f, 5.0f), rng.random(-5.0f, 5.0f)),
				Vector3(rng.random(-5.0f, 5.0f), rng.random(-5.0f, 5.0f), rng.random(-5.0f, 5.0f)));
		if (f.get_area() < 0.1f) {
			continue;
		}
		const Vector3 p(rng.random(-8.0f, 8.0f), rng.random(-8.0f, 8.0f), rng.random(-8.0f, 8.0f));
		const Vector3 got = f.get_closest_point_to(p);
		const Vector3 expected = _closest_by_edges(f, p);
		// Equal distances (the nearest point is unique, so also equal points).
		EXPECT_NEAR(got.distance_to(p), expected.distance_to(p), 2e-4f) << i;
		EXPECT_LT(got.distance_to(expected), 2e-2f) << i;
	}
}

TEST(TriangleFace, RandomPointInside) {
	const TriangleFace f(Vector3(1, 0, 0), Vector3(4, 1, 0), Vector3(2, 5, 3));
	Math::seed(77);
	Vector3 sum;
	const int n = 4000;
	for (int i = 0; i < n; i++) {
		const Vector3 p = f.get_random_point_inside();
		const Vector3 bary = Geometry3D::get_triangle_barycentric_coords(f.vertex[0], f.vertex[1], f.vertex[2], p);
		for (int j = 0; j < 3; j++) {
			EXPECT_GE(bary[j], -1e-4f);
			EXPECT_LE(bary[j], 1 + 1e-4f);
		}
		EXPECT_NEAR(bary.x + bary.y + bary.z, 1.0f, 1e-4f);
		sum += p;
	}
	// Uniform: the mean is the centroid.
	const Vector3 centroid = (f.vertex[0] + f.vertex[1] + f.vertex[2]) / 3.0f;
	EXPECT_LT((sum / (real_t)n).distance_to(centroid), 0.1f);

	// Two draws of the global generator, the smaller weighting corner 0.
	Math::seed(5);
	const double a = Math::random(0.0, 1.0);
	const double b = Math::random(0.0, 1.0);
	const real_t lo = (real_t)MIN(a, b);
	const real_t hi = (real_t)MAX(a, b);
	Math::seed(5);
	EXPECT_EQ(f.get_random_point_inside(), f.vertex[0] * lo + f.vertex[1] * (hi - lo) + f.vertex[2] * (1.0f - hi));
}

TEST(TriangleFace, SegmentAndRay) {
	const TriangleFace f(Vector3(0, 0, 0), Vector3(2, 0, 0), Vector3(0, 2, 0));
	Vector3 hit;
	EXPECT_TRUE(f.intersects_segment(Vector3(0.5f, 0.5f, 1), Vector3(0.5f, 0.5f, -1), &hit));
	EXPECT_EQ(hit, Vector3(0.5f, 0.5f, 0));
	EXPECT_FALSE(f.intersects_segment(Vector3(0.5f, 0.5f, 1), Vector3(0.5f, 0.5f, 0.5f)));
	EXPECT_TRUE(f.intersects_ray(Vector3(0.5f, 0.5f, -3), Vector3(0, 0, 1), &hit));
	EXPECT_EQ(hit, Vector3(0.5f, 0.5f, 0));
	EXPECT_FALSE(f.intersects_ray(Vector3(0.5f, 0.5f, -3), Vector3(0, 0, -1)));
}
