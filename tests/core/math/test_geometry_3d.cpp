#include "core/math/geometry_3d.h"

#include "core/math/random_pcg.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

static std::string _str(const Vector3 &p_v) {
	return "(" + std::to_string(p_v.x) + ", " + std::to_string(p_v.y) + ", " + std::to_string(p_v.z) + ")";
}

TEST(Geometry3D, ClosestPointsBetweenSegments) {
	struct Case {
		const char *name;
		Vector3 p0, p1, q0, q1;
		Vector3 ps, qt;
	};
	const Case cases[] = {
		{ "skew, crossing inside", Vector3(-1, 0, 0), Vector3(1, 0, 0), Vector3(0, -1, 1), Vector3(0, 1, 1), Vector3(0, 0, 0), Vector3(0, 0, 1) },
		{ "skew, clamped to ends", Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(3, -1, 2), Vector3(3, 1, 2), Vector3(1, 0, 0), Vector3(3, 0, 2) },
		{ "crossing before the first segment", Vector3(2, 0, 0), Vector3(3, 0, 0), Vector3(0, -1, 0), Vector3(0, 1, 0), Vector3(2, 0, 0), Vector3(0, 0, 0) },
		// Parallel overlapping segments: t = 0 and s from the clamp rule, not a
		// midpoint of the overlap.
		{ "parallel, overlapping", Vector3(0, 0, 0), Vector3(4, 0, 0), Vector3(1, 1, 0), Vector3(3, 1, 0), Vector3(1, 0, 0), Vector3(1, 1, 0) },
		{ "parallel, second reversed", Vector3(0, 0, 0), Vector3(4, 0, 0), Vector3(3, 1, 0), Vector3(1, 1, 0), Vector3(1, 0, 0), Vector3(1, 1, 0) },
		{ "two single points", Vector3(1, 2, 3), Vector3(1, 2, 3), Vector3(4, 5, 6), Vector3(4, 5, 6), Vector3(1, 2, 3), Vector3(4, 5, 6) },
		{ "point and segment", Vector3(2, 5, 0), Vector3(2, 5, 0), Vector3(0, 0, 0), Vector3(4, 0, 0), Vector3(2, 5, 0), Vector3(2, 0, 0) },
		{ "segment and point", Vector3(0, 0, 0), Vector3(4, 0, 0), Vector3(2, 5, 0), Vector3(2, 5, 0), Vector3(2, 0, 0), Vector3(2, 5, 0) },
	};
	for (const Case &c : cases) {
		Vector3 ps(9, 9, 9), qt(9, 9, 9);
		Geometry3D::get_closest_points_between_segments(c.p0, c.p1, c.q0, c.q1, ps, qt);
		EXPECT_TRUE(ps.is_equal_approx(c.ps)) << c.name << " " << _str(ps);
		EXPECT_TRUE(qt.is_equal_approx(c.qt)) << c.name << " " << _str(qt);
	}
}

TEST(Geometry3D, ClosestPointsBetweenSegmentsAreClosest) {
	// The distance found is never beaten by a dense sampling of both segments.
	RandomPCG rng(99);
	const auto rnd = [&rng]() { return Vector3(rng.random(-4.0f, 4.0f), rng.random(-4.0f, 4.0f), rng.random(-4.0f, 4.0f)); };
	for (int i = 0; i < 200; i++) {
		const Vector3 p0 = rnd(), p1 = rnd(), q0 = rnd(), q1 = rnd();
		Vector3 ps, qt;
		Geometry3D::get_closest_points_between_segments(p0, p1, q0, q1, ps, qt);
		const real_t found = ps.distance_to(qt);
		real_t best = 1e30f;
		const int steps = 200;
		for (int a = 0; a <= steps; a++) {
			const Vector3 pa = p0.lerp(p1, (real_t)a / steps);
			const Vector3 seg[2] = { q0, q1 };
			best = MIN(best, pa.distance_to(Geometry3D::get_closest_point_to_segment(pa, seg)));
		}
		EXPECT_LE(found, best + 1e-4f) << i;
		EXPECT_GE(found, best - 0.1f) << i;
	}
}

TEST(Geometry3D, PointQueries) {
	const Vector3 seg[2] = { Vector3(0, 0, 0), Vector3(2, 0, 0) };
	EXPECT_EQ(Geometry3D::get_closest_point_to_segment(Vector3(1, 3, 0), seg), Vector3(1, 0, 0));
	EXPECT_EQ(Geometry3D::get_closest_point_to_segment(Vector3(-3, 1, 0), seg), Vector3(0, 0, 0));
	EXPECT_EQ(Geometry3D::get_closest_point_to_segment(Vector3(5, 1, 0), seg), Vector3(2, 0, 0));
	EXPECT_EQ(Geometry3D::get_closest_point_to_segment_uncapped(Vector3(-3, 1, 0), seg), Vector3(-3, 0, 0));
	EXPECT_EQ(Geometry3D::get_closest_point_to_segment_uncapped(Vector3(5, 1, 0), seg), Vector3(5, 0, 0));
	const Vector3 tiny[2] = { Vector3(0, 0, 0), Vector3(0, 0, 1e-11f) };
	EXPECT_EQ(Geometry3D::get_closest_point_to_segment(Vector3(5, 5, 5), tiny), Vector3(0, 0, 0));
	EXPECT_EQ(Geometry3D::get_closest_point_to_segment_uncapped(Vector3(5, 5, 5), tiny), Vector3(0, 0, 0));

	const Vector3 a(0, 0, 0), b(2, 0, 0), c(0, 2, 0);
	EXPECT_EQ(Geometry3D::get_triangle_barycentric_coords(a, b, c, Vector3(0, 0, 0)), Vector3(1, 0, 0));
	EXPECT_EQ(Geometry3D::get_triangle_barycentric_coords(a, b, c, Vector3(2, 0, 0)), Vector3(0, 1, 0));
	EXPECT_EQ(Geometry3D::get_triangle_barycentric_coords(a, b, c, Vector3(0.5f, 0.5f, 0)), Vector3(0.5f, 0.25f, 0.25f));
	EXPECT_EQ(Geometry3D::get_triangle_barycentric_coords(a, b, c, Vector3(2, 2, 0)), Vector3(-1, 1, 1));
	// Degenerate triangle.
	EXPECT_EQ(Geometry3D::get_triangle_barycentric_coords(a, b, Vector3(4, 0, 0), Vector3(1, 1, 0)), Vector3());
}

TEST(Geometry3D, RayAndSegmentAgainstTriangle) {
	const Vector3 A(0, 0, 0), B(2, 0, 0), C(0, 2, 0);
	struct Case {
		const char *name;
		Vector3 from, to_or_dir;
		bool ray_hit, segment_hit;
		Vector3 point;
	};
	const Case cases[] = {
		{ "through the interior", Vector3(0.5f, 0.5f, 2), Vector3(0.5f, 0.5f, -2), true, true, Vector3(0.5f, 0.5f, 0) },
		{ "from behind (two-sided)", Vector3(0.5f, 0.5f, -2), Vector3(0.5f, 0.5f, 2), true, true, Vector3(0.5f, 0.5f, 0) },
		{ "on an edge", Vector3(1, 0, 1), Vector3(1, 0, -1), true, true, Vector3(1, 0, 0) },
		{ "outside the hypotenuse", Vector3(1.5f, 1.5f, 1), Vector3(1.5f, 1.5f, -1), false, false, Vector3() },
		{ "in the plane", Vector3(-1, 0.5f, 0), Vector3(3, 0.5f, 0), false, false, Vector3() },
		{ "starting on the triangle", Vector3(0.5f, 0.5f, 0), Vector3(0.5f, 0.5f, -1), false, false, Vector3() },
		{ "ending short of it", Vector3(0.5f, 0.5f, 2), Vector3(0.5f, 0.5f, 1), true, false, Vector3(0.5f, 0.5f, 0) },
		{ "ending exactly on it", Vector3(0.5f, 0.5f, 2), Vector3(0.5f, 0.5f, 0), true, true, Vector3(0.5f, 0.5f, 0) },
	};
	for (const Case &c : cases) {
		Vector3 hit(9, 9, 9);
		const Vector3 dir = c.to_or_dir - c.from;
		EXPECT_EQ(Geometry3D::ray_intersects_triangle(c.from, dir, A, B, C, &hit), c.ray_hit) << c.name;
		if (c.ray_hit) {
			EXPECT_TRUE(hit.is_equal_approx(c.point)) << c.name << " " << _str(hit);
		}
		hit = Vector3(9, 9, 9);
		EXPECT_EQ(Geometry3D::segment_intersects_triangle(c.from, c.to_or_dir, A, B, C, &hit), c.segment_hit) << c.name;
		if (c.segment_hit) {
			EXPECT_TRUE(hit.is_equal_approx(c.point)) << c.name << " " << _str(hit);
		} else {
			EXPECT_EQ(hit, Vector3(9, 9, 9)) << c.name; // Not written.
		}
	}
	// The ray's hit lies in units of its direction: a long direction still hits.
	EXPECT_TRUE(Geometry3D::ray_intersects_triangle(Vector3(0.5f, 0.5f, 5), Vector3(0, 0, -100), A, B, C));
	EXPECT_FALSE(Geometry3D::ray_intersects_triangle(Vector3(0.5f, 0.5f, 5), Vector3(), A, B, C));
}

TEST(Geometry3D, SegmentAgainstSphere) {
	const Vector3 centre(1, 0, 0);
	Vector3 point, normal;
	EXPECT_TRUE(Geometry3D::segment_intersects_sphere(Vector3(-5, 0, 0), Vector3(5, 0, 0), centre, 2, &point, &normal));
	EXPECT_TRUE(point.is_equal_approx(Vector3(-1, 0, 0))) << _str(point);
	EXPECT_TRUE(normal.is_equal_approx(Vector3(-1, 0, 0))) << _str(normal);

	// Off axis: the entry point lies on the sphere.
	EXPECT_TRUE(Geometry3D::segment_intersects_sphere(Vector3(-5, 1, 0), Vector3(5, 1, 0), centre, 2, &point, &normal));
	EXPECT_NEAR(point.distance_to(centre), 2.0f, 1e-5f);
	EXPECT_LT(point.x, centre.x);
	EXPECT_TRUE(normal.is_equal_approx((point - centre).normalized()));

	struct Miss {
		const char *name;
		Vector3 from, to;
	};
	const Miss misses[] = {
		{ "zero length", Vector3(-1, 0, 0), Vector3(-1, 0, 0) },
		{ "passing at the radius", Vector3(-5, 2, 0), Vector3(5, 2, 0) },
		{ "starting inside", Vector3(1, 0, 0), Vector3(5, 0, 0) },
		{ "ending before it", Vector3(-5, 0, 0), Vector3(-2, 0, 0) },
		{ "pointing away", Vector3(-2, 0, 0), Vector3(-5, 0, 0) },
	};
	for (const Miss &m : misses) {
		EXPECT_FALSE(Geometry3D::segment_intersects_sphere(m.from, m.to, centre, 2, &point, &normal)) << m.name;
	}
}

TEST(Geometry3D, SegmentAgainstCylinder) {
	// Along z, radius 1, half height 2.
	struct Case {
		const char *name;
		Vector3 from, to;
		bool hit;
		Vector3 point, normal;
	};
	const Case cases[] = {
		{ "side", Vector3(-5, 0, 0.5f), Vector3(5, 0, 0.5f), true, Vector3(-1, 0, 0.5f), Vector3(-1, 0, 0) },
		{ "top cap", Vector3(0.5f, 0, 10), Vector3(0.5f, 0, -10), true, Vector3(0.5f, 0, 2), Vector3(0, 0, 1) },
		{ "bottom cap, slanted", Vector3(0, 0, -4), Vector3(0.5f, 0, 0), true, Vector3(0.25f, 0, -2), Vector3(0, 0, -1) },
		// A start inside is the hit, with the normal along the axis.
		{ "starting inside", Vector3(0.2f, 0.3f, 0.5f), Vector3(5, 0, 0), true, Vector3(0.2f, 0.3f, 0.5f), Vector3(0, 0, 1) },
		{ "passing beside", Vector3(-5, 1.5f, 0), Vector3(5, 1.5f, 0), false, Vector3(), Vector3() },
		{ "passing over", Vector3(-5, 0, 2.5f), Vector3(5, 0, 2.5f), false, Vector3(), Vector3() },
		{ "ending short", Vector3(-5, 0, 0), Vector3(-2, 0, 0), false, Vector3(), Vector3() },
		{ "zero length", Vector3(0, 0, 0), Vector3(0, 0, 0), false, Vector3(), Vector3() },
	};
	for (int axis = 0; axis < 3; axis++) {
		// Rotate the coordinates so that the case's z becomes the axis.
		const auto to_axis = [axis](const Vector3 &p_v) {
			Vector3 r;
			r[axis] = p_v.z;
			r[(axis + 1) % 3] = p_v.x;
			r[(axis + 2) % 3] = p_v.y;
			return r;
		};
		for (const Case &c : cases) {
			Vector3 point(9, 9, 9), normal(9, 9, 9);
			const bool hit = Geometry3D::segment_intersects_cylinder(to_axis(c.from), to_axis(c.to), 4, 1, &point, &normal, axis);
			EXPECT_EQ(hit, c.hit) << c.name << " axis " << axis;
			if (hit && c.hit) {
				EXPECT_TRUE(point.is_equal_approx(to_axis(c.point))) << c.name << " axis " << axis << " " << _str(point);
				EXPECT_TRUE(normal.is_equal_approx(to_axis(c.normal))) << c.name << " axis " << axis << " " << _str(normal);
			}
		}
	}

	ErrorCapture capture;
	EXPECT_FALSE(Geometry3D::segment_intersects_cylinder(Vector3(-5, 0, 0), Vector3(5, 0, 0), 4, 1, nullptr, nullptr, -1));
	EXPECT_FALSE(Geometry3D::segment_intersects_cylinder(Vector3(-5, 0, 0), Vector3(5, 0, 0), 4, 1, nullptr, nullptr, 3));
	ASSERT_EQ(capture.errors.size(), 2u);
	EXPECT_EQ(capture.errors[0].function, "segment_intersects_cylinder");
	EXPECT_EQ(capture.errors[0].file, "core/math/geometry_3d.cpp");
	EXPECT_EQ(capture.errors[0].error, "Condition \"p_cylinder_axis < 0\" is true. Returning: false");
	EXPECT_EQ(capture.errors[1].error, "Condition \"p_cylinder_axis > 2\" is true. Returning: false");
}

TEST(Geometry3D, SegmentAgainstConvex) {
	const Vector<Plane> box = Geometry3D::build_box_planes(Vector3(1, 1, 1));
	Vector3 point, normal;
	EXPECT_TRUE(Geometry3D::segment_intersects_convex(Vector3(-5, 0.5f, 0), Vector3(5, 0.5f, 0), box.ptr(), box.size(), &point, &normal));
	EXPECT_EQ(point, Vector3(-1, 0.5f, 0));
	EXPECT_EQ(normal, Vector3(-1, 0, 0));
	EXPECT_TRUE(Geometry3D::segment_intersects_convex(Vector3(0.5f, 0, 5), Vector3(0, 0.5f, -5), box.ptr(), box.size(), &point, &normal));
	EXPECT_TRUE(point.is_equal_approx(Vector3(0.3f, 0.2f, 1))) << _str(point);
	EXPECT_EQ(normal, Vector3(0, 0, 1));

	struct Miss {
		const char *name;
		Vector3 from, to;
		int count;
	};
	const Miss misses[] = {
		{ "zero length", Vector3(-5, 0, 0), Vector3(-5, 0, 0), 6 },
		{ "no planes", Vector3(-5, 0, 0), Vector3(5, 0, 0), 0 },
		{ "starting inside", Vector3(0, 0, 0), Vector3(5, 0, 0), 6 },
		{ "parallel, outside a plane", Vector3(-5, 2, 0), Vector3(5, 2, 0), 6 },
		{ "ending short", Vector3(-5, 0, 0), Vector3(-2, 0, 0), 6 },
		{ "passing beside", Vector3(-5, 0, 0), Vector3(5, 0, 4), 6 },
	};
	for (const Miss &m : misses) {
		EXPECT_FALSE(Geometry3D::segment_intersects_convex(m.from, m.to, box.ptr(), m.count, &point, &normal)) << m.name;
	}
}

TEST(Geometry3D, ClipPolygon) {
	Vector<Vector3> square;
	square.push_back(Vector3(-1, -1, 0));
	square.push_back(Vector3(1, -1, 0));
	square.push_back(Vector3(1, 1, 0));
	square.push_back(Vector3(-1, 1, 0));

	// Keep x <= 0.5.
	const Vector<Vector3> clipped = Geometry3D::clip_polygon(square, Plane(Vector3(1, 0, 0), 0.5f));
	ASSERT_EQ(clipped.size(), 4);
	EXPECT_EQ(clipped[0], Vector3(-1, -1, 0));
	EXPECT_EQ(clipped[1], Vector3(0.5f, -1, 0));
	EXPECT_EQ(clipped[2], Vector3(0.5f, 1, 0));
	EXPECT_EQ(clipped[3], Vector3(-1, 1, 0));

	// Through two corners: the corners on the plane are kept, no crossings added.
	const Vector<Vector3> half = Geometry3D::clip_polygon(square, Plane(Vector3(1, 1, 0).normalized(), 0));
	ASSERT_EQ(half.size(), 3);
	EXPECT_EQ(half[0], Vector3(-1, -1, 0));
	EXPECT_EQ(half[1], Vector3(1, -1, 0));
	EXPECT_EQ(half[2], Vector3(-1, 1, 0));

	// Every vertex within 1e-5 of the plane: unchanged.
	Vector<Vector3> flat = square;
	flat.set(1, Vector3(1, -1, 0.000005f));
	EXPECT_EQ(Geometry3D::clip_polygon(flat, Plane(Vector3(0, 0, 1), 0)), flat);
	EXPECT_EQ(Geometry3D::clip_polygon(square, Plane(Vector3(1, 0, 0), 5)), square);
	EXPECT_TRUE(Geometry3D::clip_polygon(square, Plane(Vector3(1, 0, 0), -5)).is_empty());
	EXPECT_TRUE(Geometry3D::clip_polygon(Vector<Vector3>(), Plane(Vector3(1, 0, 0), 0)).is_empty());
}

TEST(Geometry3D, BoxAndCylinderPlanes) {
	const Vector<Plane> box = Geometry3D::build_box_planes(Vector3(1, 2, 3));
	const Plane expected_box[] = {
		Plane(Vector3(1, 0, 0), 1), Plane(Vector3(-1, 0, 0), 1),
		Plane(Vector3(0, 1, 0), 2), Plane(Vector3(0, -1, 0), 2),
		Plane(Vector3(0, 0, 1), 3), Plane(Vector3(0, 0, -1), 3)
	};
	ASSERT_EQ(box.size(), 6);
	for (int i = 0; i < 6; i++) {
		EXPECT_EQ(box[i], expected_box[i]) << i;
	}

	for (int axis = 0; axis < 3; axis++) {
		const Vector<Plane> cyl = Geometry3D::build_cylinder_planes(2, 6, 8, axis);
		ASSERT_EQ(cyl.size(), 10);
		Vector3 first;
		first[(axis + 1) % 3] = 1;
		EXPECT_EQ(cyl[0], Plane(first, 2)) << axis;
		for (int i = 0; i < 8; i++) {
			EXPECT_EQ(cyl[i].normal[axis], 0.0f);
			EXPECT_NEAR(cyl[i].normal.length(), 1.0f, 1e-6f);
			EXPECT_EQ(cyl[i].d, 2.0f);
		}
		// A quarter turn after the first side: the third axis.
		Vector3 third;
		third[(axis + 2) % 3] = 1;
		EXPECT_TRUE(cyl[2].normal.is_equal_approx(third)) << axis;
		Vector3 up;
		up[axis] = 1;
		EXPECT_EQ(cyl[8], Plane(up, 3));
		EXPECT_EQ(cyl[9], Plane(-up, 3));
	}
	EXPECT_EQ(Geometry3D::build_cylinder_planes(1, 2, 0, 1).size(), 2);

	ErrorCapture capture;
	EXPECT_TRUE(Geometry3D::build_cylinder_planes(1, 1, 8, 3).is_empty());
	EXPECT_TRUE(Geometry3D::build_capsule_planes(1, 1, 8, 2, -1).is_empty());
	ASSERT_EQ(capture.errors.size(), 2u);
	EXPECT_EQ(capture.errors[0].function, "build_cylinder_planes");
	EXPECT_EQ(capture.errors[0].error, "Index p_axis = 3 is out of bounds (3 = 3).");
	EXPECT_EQ(capture.errors[1].function, "build_capsule_planes");
	EXPECT_EQ(capture.errors[1].error, "Index p_axis = -1 is out of bounds (3 = 3).");
}

TEST(Geometry3D, CapsulePlanes) {
	const real_t radius = 1, height = 4;
	const Vector<Plane> planes = Geometry3D::build_capsule_planes(radius, height, 4, 2, Vector3::AXIS_Y);
	ASSERT_EQ(planes.size(), 20);
	EXPECT_EQ(Geometry3D::build_capsule_planes(radius, height, 4, 0, Vector3::AXIS_Y).size(), 4);
	EXPECT_TRUE(Geometry3D::build_capsule_planes(radius, height, 0, 2, Vector3::AXIS_Y).is_empty());

	// Per side: the side plane, then the latitudes, each with its mirror.
	EXPECT_EQ(planes[0], Plane(Vector3(0, 0, 1), radius));
	for (int i = 0; i < 4; i++) {
		const Plane &side = planes[i * 5];
		EXPECT_EQ(side.normal.y, 0.0f);
		EXPECT_EQ(side.d, radius);
		for (int j = 0; j < 2; j++) {
			const Plane &top = planes[i * 5 + 1 + j * 2];
			const Plane &bottom = planes[i * 5 + 2 + j * 2];
			EXPECT_GT(top.normal.y, 0.0f);
			EXPECT_TRUE(bottom.normal.is_equal_approx(Vector3(top.normal.x, -top.normal.y, top.normal.z)));
			EXPECT_FLOAT_EQ(bottom.d, top.d);
			// Each cap plane touches the cap's sphere.
			EXPECT_NEAR(top.distance_to(Vector3(0, height * 0.5f, 0)), -radius, 1e-5f);
			EXPECT_NEAR(bottom.distance_to(Vector3(0, -height * 0.5f, 0)), -radius, 1e-5f);
		}
	}
	// The last latitude is the cap plane along the axis.
	EXPECT_TRUE(planes[3].normal.is_equal_approx(Vector3(0, 1, 0)));
	EXPECT_FLOAT_EQ(planes[3].d, height * 0.5f + radius);
}

static bool _less(const Vector3 &p_a, const Vector3 &p_b) {
	return p_a.x != p_b.x ? p_a.x < p_b.x : (p_a.y != p_b.y ? p_a.y < p_b.y : p_a.z < p_b.z);
}

TEST(Geometry3D, ConvexMeshPoints) {
	const Vector<Plane> box = Geometry3D::build_box_planes(Vector3(1, 2, 3));
	const Vector<Vector3> points = Geometry3D::compute_convex_mesh_points(box.ptr(), box.size());
	ASSERT_EQ(points.size(), 8);
	std::vector<Vector3> sorted(points.ptr(), points.ptr() + points.size());
	std::sort(sorted.begin(), sorted.end(), _less);
	int i = 0;
	for (int x : { -1, 1 }) {
		for (int y : { -2, 2 }) {
			for (int z : { -3, 3 }) {
				EXPECT_EQ(sorted[i++], Vector3(x, y, z));
			}
		}
	}
	// The first point found: planes 5, 3, 1.
	EXPECT_EQ(points[0], Vector3(-1, -2, -3));
	EXPECT_TRUE(Geometry3D::compute_convex_mesh_points(box.ptr(), 2).is_empty());

	// A redundant plane outside the box changes nothing; one cutting a corner
	// replaces that corner by three points.
	Vector<Plane> more = box;
	more.push_back(Plane(Vector3(1, 1, 1).normalized(), 100));
	EXPECT_EQ(Geometry3D::compute_convex_mesh_points(more.ptr(), more.size()).size(), 8);
	more.set(6, Plane(Vector3(1, 1, 1).normalized(), Vector3(0.5f, 2, 3)));
	EXPECT_EQ(Geometry3D::compute_convex_mesh_points(more.ptr(), more.size()).size(), 10);
}

// Checks that the mesh is a closed polyhedron over the planes: every edge has
// two faces, V - E + F = 2, every face is a clockwise loop on its plane, and
// the vertices are the points where the planes meet.
static void _check_closed_mesh(const Geometry3D::PolyhedronMesh &p_mesh, const Vector<Plane> &p_planes) {
	EXPECT_EQ((int)p_mesh.vertices.size() - (int)p_mesh.edges.size() + (int)p_mesh.faces.size(), 2);
	for (const Geometry3D::PolyhedronMesh::Edge &e : p_mesh.edges) {
		EXPECT_GE(e.face_a, 0);
		EXPECT_GE(e.face_b, 0);
		EXPECT_NE(e.face_a, e.face_b);
	}
	for (const Geometry3D::PolyhedronMesh::Face &f : p_mesh.faces) {
		ASSERT_GE(f.indices.size(), 3u);
		Vector3 area_normal;
		for (uint32_t i = 0; i < f.indices.size(); i++) {
			const Vector3 &a = p_mesh.vertices[f.indices[i]];
			const Vector3 &b = p_mesh.vertices[f.indices[(i + 1) % f.indices.size()]];
			EXPECT_NEAR(f.plane.distance_to(a), 0.0f, 1e-3f);
			area_normal += a.cross(b);
		}
		// Clockwise seen from the normal's side.
		EXPECT_LT(area_normal.dot(f.plane.normal), 0.0f);
	}
	const Vector<Vector3> corners = Geometry3D::compute_convex_mesh_points(p_planes.ptr(), p_planes.size());
	for (const Vector3 &v : p_mesh.vertices) {
		bool found = false;
		for (const Vector3 &c : corners) {
			found = found || c.distance_to(v) < 1e-3f;
		}
		EXPECT_TRUE(found) << _str(v);
	}
}

TEST(Geometry3D, BuildConvexMesh) {
	const Vector<Plane> box = Geometry3D::build_box_planes(Vector3(1, 2, 3));
	const Geometry3D::PolyhedronMesh mesh = Geometry3D::build_convex_mesh(box);
	ASSERT_EQ(mesh.faces.size(), 6u);
	EXPECT_EQ(mesh.vertices.size(), 8u);
	EXPECT_EQ(mesh.edges.size(), 12u);
	for (uint32_t i = 0; i < 6; i++) {
		EXPECT_EQ(mesh.faces[i].plane, box[i]);
		EXPECT_EQ(mesh.faces[i].indices.size(), 4u);
	}
	// The first face (+X) starts the edges in its loop order.
	EXPECT_TRUE(mesh.vertices[0].is_equal_approx(Vector3(1, -2, -3))) << _str(mesh.vertices[0]);
	EXPECT_EQ(mesh.edges[0].vertex_a, 0);
	EXPECT_EQ(mesh.edges[0].vertex_b, 1);
	EXPECT_EQ(mesh.edges[0].face_a, 0);
	_check_closed_mesh(mesh, box);

	const Vector<Plane> cyl = Geometry3D::build_cylinder_planes(1, 3, 12, Vector3::AXIS_Y);
	const Geometry3D::PolyhedronMesh cyl_mesh = Geometry3D::build_convex_mesh(cyl);
	EXPECT_EQ(cyl_mesh.faces.size(), 14u);
	EXPECT_EQ(cyl_mesh.vertices.size(), 24u);
	_check_closed_mesh(cyl_mesh, cyl);

	// Two planes bound nothing closed; the faces are the clipped quads.
	Vector<Plane> slab;
	slab.push_back(Plane(Vector3(0, 0, 1), 1));
	slab.push_back(Plane(Vector3(0, 0, -1), 1));
	const Geometry3D::PolyhedronMesh open = Geometry3D::build_convex_mesh(slab);
	EXPECT_EQ(open.faces.size(), 2u);
	for (const Geometry3D::PolyhedronMesh::Edge &e : open.edges) {
		EXPECT_EQ(e.face_b, -1);
	}

	// Moving hands the buffers over.
	Geometry3D::PolyhedronMesh source = Geometry3D::build_convex_mesh(box);
	const Geometry3D::PolyhedronMesh moved = std::move(source);
	EXPECT_EQ(moved.faces.size(), 6u);
	EXPECT_EQ(source.faces.size(), 0u);
	EXPECT_EQ(source.vertices.size(), 0u);
}
