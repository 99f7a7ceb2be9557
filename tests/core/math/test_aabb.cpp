#include "core/math/aabb.h"

#include "core/math/plane.h"
#include "core/variant/variant.h"
#include "math_test_utils.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

std::string text(const Vector3 &p_v) {
	return to_std(String(p_v));
}

} // namespace

TEST(AABB, ContainmentAndOverlap) {
	const AABB box(Vector3(0, 0, 0), Vector3(10, 10, 10));
	EXPECT_TRUE(box.has_point(Vector3(10, 5, 5))); // Both faces are inside.
	EXPECT_TRUE(box.has_point(Vector3(0, 0, 0)));
	EXPECT_FALSE(box.has_point(Vector3(10.001f, 5, 5)));

	// Boxes touching at x = 10 do not intersect, but their intersection is a
	// box of zero thickness at the contact.
	const AABB touching(Vector3(10, 2, 2), Vector3(5, 5, 5));
	EXPECT_FALSE(box.intersects(touching));
	EXPECT_EQ(box.intersection(touching), AABB(Vector3(10, 2, 2), Vector3(0, 5, 5)));
	EXPECT_EQ(box.intersection(AABB(Vector3(11, 2, 2), Vector3(5, 5, 5))), AABB());
	EXPECT_TRUE(box.intersects(AABB(Vector3(9, 9, 9), Vector3(5, 5, 5))));
	EXPECT_EQ(box.intersection(AABB(Vector3(9, -1, 5), Vector3(5, 5, 10))), AABB(Vector3(9, 0, 5), Vector3(1, 4, 5)));
	EXPECT_TRUE(box.encloses(AABB(Vector3(5, 5, 5), Vector3(5, 5, 5))));
	EXPECT_FALSE(box.encloses(AABB(Vector3(5, 5, 5), Vector3(5, 5, 6))));
}

TEST(AABB, BuildingBoxes) {
	const AABB box(Vector3(0, 0, 0), Vector3(10, 10, 10));
	EXPECT_EQ(box.merge(AABB(Vector3(-5, 2, 20), Vector3(1, 1, 1))), AABB(Vector3(-5, 0, 0), Vector3(15, 10, 21)));
	AABB merged = box;
	merged.merge_with(AABB(Vector3(-5, 2, 20), Vector3(1, 1, 1)));
	EXPECT_EQ(merged, AABB(Vector3(-5, 0, 0), Vector3(15, 10, 21)));
	EXPECT_EQ(box.expand(Vector3(12, -1, 5)), AABB(Vector3(0, -1, 0), Vector3(12, 11, 10)));
	AABB expanded = box;
	expanded.expand_in_place(Vector3(12, -1, 5));
	EXPECT_EQ(expanded, AABB(Vector3(0, -1, 0), Vector3(12, 11, 10)));
	EXPECT_EQ(box.grow(1), AABB(Vector3(-1, -1, -1), Vector3(12, 12, 12)));
	AABB grown = box;
	grown.grow_in_place(-1);
	EXPECT_EQ(grown, AABB(Vector3(1, 1, 1), Vector3(8, 8, 8)));
	EXPECT_EQ(AABB(Vector3(10, 0, 10), Vector3(-5, 5, -5)).abs(), AABB(Vector3(5, 0, 5), Vector3(5, 5, 5)));
	EXPECT_EQ(AABB(Vector3(1, 1, 1), Vector3(NaN, 1, 1)).abs().position, Vector3(1, 1, 1));
	EXPECT_EQ(box.get_support(Vector3(1, 0, -1)), Vector3(10, 0, 0));
	EXPECT_EQ(AABB(Vector3(1, 2, 3), Vector3(2, 4, 6)).get_center(), Vector3(2, 4, 6));
	EXPECT_EQ(AABB(Vector3(1, 2, 3), Vector3(2, 4, 6)).get_volume(), 48.0f);
	EXPECT_FALSE(AABB(Vector3(), Vector3(1, 0, 1)).has_volume());
	EXPECT_TRUE(AABB(Vector3(), Vector3(1, 0, 0)).has_surface());
	EXPECT_FALSE(AABB(Vector3(), Vector3(0, 0, 0)).has_surface());
}

TEST(AABB, AxisQueries) {
	struct Case {
		Vector3 size;
		int longest, shortest;
	};
	const Case cases[] = {
		{ Vector3(2, 2, 1), 0, 2 },
		{ Vector3(1, 2, 2), 1, 0 },
		{ Vector3(1, 1, 1), 0, 0 },
		{ Vector3(3, 1, 1), 0, 1 },
		{ Vector3(1, 1, 5), 2, 0 },
	};
	for (const Case &c : cases) {
		const AABB box(Vector3(), c.size);
		EXPECT_EQ(box.get_longest_axis_index(), c.longest) << text(c.size);
		EXPECT_EQ(box.get_shortest_axis_index(), c.shortest) << text(c.size);
		Vector3 longest_axis, shortest_axis;
		longest_axis[c.longest] = 1;
		shortest_axis[c.shortest] = 1;
		EXPECT_EQ(box.get_longest_axis(), longest_axis);
		EXPECT_EQ(box.get_shortest_axis(), shortest_axis);
		EXPECT_EQ(box.get_longest_axis_size(), c.size[c.longest]);
		EXPECT_EQ(box.get_shortest_axis_size(), c.size[c.shortest]);
	}
}

TEST(AABB, EndpointsAndEdges) {
	const AABB box(Vector3(1, 2, 3), Vector3(10, 20, 30));
	const real_t x[2] = { 1, 11 }, y[2] = { 2, 22 }, z[2] = { 3, 33 };
	for (int i = 0; i < 8; i++) {
		EXPECT_EQ(box.get_endpoint(i), Vector3(x[(i >> 2) & 1], y[(i >> 1) & 1], z[i & 1])) << i;
	}
	// Corner bits (x, y, z) of the first and second end of each edge.
	const int edges[12][2][3] = {
		{ { 1, 0, 0 }, { 0, 0, 0 } },
		{ { 1, 0, 1 }, { 1, 0, 0 } },
		{ { 0, 0, 1 }, { 1, 0, 1 } },
		{ { 0, 0, 0 }, { 0, 0, 1 } },
		{ { 0, 1, 0 }, { 1, 1, 0 } },
		{ { 1, 1, 0 }, { 1, 1, 1 } },
		{ { 1, 1, 1 }, { 0, 1, 1 } },
		{ { 0, 1, 1 }, { 0, 1, 0 } },
		{ { 0, 0, 1 }, { 0, 1, 1 } },
		{ { 0, 0, 0 }, { 0, 1, 0 } },
		{ { 1, 0, 0 }, { 1, 1, 0 } },
		{ { 1, 0, 1 }, { 1, 1, 1 } },
	};
	for (int i = 0; i < 12; i++) {
		Vector3 from, to;
		box.get_edge(i, from, to);
		EXPECT_EQ(from, Vector3(x[edges[i][0][0]], y[edges[i][0][1]], z[edges[i][0][2]])) << i;
		EXPECT_EQ(to, Vector3(x[edges[i][1][0]], y[edges[i][1][1]], z[edges[i][1][2]])) << i;
	}

	ErrorCapture capture;
	EXPECT_EQ(box.get_endpoint(8), Vector3());
	for (int bad : { 12, -1 }) {
		Vector3 from(7, 7, 7), to(8, 8, 8);
		box.get_edge(bad, from, to);
		EXPECT_EQ(from, Vector3(7, 7, 7));
		EXPECT_EQ(to, Vector3(8, 8, 8));
	}
	ASSERT_EQ(capture.errors.size(), 3u);
	EXPECT_EQ(capture.errors[0].function, "get_endpoint");
	EXPECT_EQ(capture.errors[0].file, "core/math/aabb.cpp");
	EXPECT_EQ(capture.errors[0].error, "Method/function failed. Returning: Vector3()");
	EXPECT_EQ(capture.errors[1].function, "get_edge");
	EXPECT_EQ(capture.errors[1].error, "Index p_edge = 12 is out of bounds (12 = 12).");
	EXPECT_EQ(capture.errors[2].error, "Index p_edge = -1 is out of bounds (12 = 12).");
}

TEST(AABB, PlaneIntersection) {
	const AABB box(Vector3(0, 0, 0), Vector3(1, 1, 1));
	EXPECT_TRUE(box.intersects_plane(Plane(Vector3(1, 1, 1), 1.5f)));
	// Through a corner with the rest below: all distances <= 0.
	EXPECT_FALSE(box.intersects_plane(Plane(Vector3(1, 1, 1), 3)));
	// Through a corner with the rest above: the corner counts as under.
	EXPECT_TRUE(box.intersects_plane(Plane(Vector3(1, 1, 1), 0)));
	EXPECT_FALSE(box.intersects_plane(Plane(Vector3(0, 1, 0), 5)));
}

TEST(AABB, SegmentAndRay) {
	const AABB box(Vector3(0, 0, 0), Vector3(10, 10, 10));
	Vector3 point, normal;
	EXPECT_TRUE(box.intersects_segment(Vector3(-5, 5, 5), Vector3(5, 5, 5), &point, &normal));
	EXPECT_EQ(point, Vector3(0, 5, 5));
	EXPECT_EQ(normal, Vector3(-1, 0, 0));
	EXPECT_TRUE(box.intersects_segment(Vector3(5, 15, 5), Vector3(5, 5, 5), &point, &normal));
	EXPECT_EQ(point, Vector3(5, 10, 5));
	EXPECT_EQ(normal, Vector3(0, 1, 0));
	// From inside to outside: the start point and the zero normal.
	EXPECT_TRUE(box.intersects_segment(Vector3(5, 5, 5), Vector3(5, 5, 50), &point, &normal));
	EXPECT_EQ(point, Vector3(5, 5, 5));
	EXPECT_EQ(normal, Vector3(0, 0, 0));
	EXPECT_FALSE(box.intersects_segment(Vector3(-5, 5, 5), Vector3(-1, 5, 5)));

	struct RayCase {
		Vector3 from, dir;
		bool hit, inside;
		Vector3 point, normal;
	};
	const RayCase rays[] = {
		{ Vector3(-5, 5, 5), Vector3(1, 0, 0), true, false, Vector3(0, 5, 5), Vector3(-1, 0, 0) },
		{ Vector3(5, 5, 20), Vector3(0, 0, -2), true, false, Vector3(5, 5, 10), Vector3(0, 0, 1) },
		{ Vector3(-5, 20, 5), Vector3(1, 0, 0), false, false, Vector3(), Vector3() }, // Parallel, outside the y slab.
		{ Vector3(-5, 5, 5), Vector3(-1, 0, 0), false, false, Vector3(), Vector3() }, // Pointing away.
		{ Vector3(-5, -5, 5), Vector3(1, 1, 0), true, false, Vector3(0, 0, 5), Vector3(0, -1, 0) }, // A tie moves to the later axis.
		{ Vector3(5, 5, 5), Vector3(1, 0, 0), true, true, Vector3(0, 5, 5), Vector3(-1, 0, 0) },
	};
	for (const RayCase &c : rays) {
		bool inside = false;
		Vector3 ray_point(99, 99, 99), ray_normal(99, 99, 99);
		EXPECT_EQ(box.find_ray_entry(c.from, c.dir, inside, &ray_point, &ray_normal), c.hit) << text(c.from);
		if (c.hit) {
			EXPECT_EQ(inside, c.inside) << text(c.from);
			EXPECT_EQ(ray_point, c.point) << text(c.from);
			EXPECT_EQ(ray_normal, c.normal) << text(c.from);
		}
	}
}

TEST(AABB, ScriptForms) {
	const AABB box(Vector3(0, 0, 0), Vector3(10, 10, 10));
	EXPECT_EQ(Vector3(box.intersects_segment_bind(Vector3(-5, 5, 5), Vector3(5, 5, 5))), Vector3(0, 5, 5));
	EXPECT_EQ(box.intersects_segment_bind(Vector3(-5, 5, 5), Vector3(-1, 5, 5)).get_type(), Variant::NIL);
	EXPECT_EQ(Vector3(box.intersects_ray_bind(Vector3(-5, 5, 5), Vector3(1, 0, 0))), Vector3(0, 5, 5));
	// A ray that starts inside gives its origin, not the entry point behind it.
	EXPECT_EQ(Vector3(box.intersects_ray_bind(Vector3(5, 6, 7), Vector3(1, 0, 0))), Vector3(5, 6, 7));
	EXPECT_EQ(box.intersects_ray_bind(Vector3(-5, 5, 5), Vector3(-1, 0, 0)).get_type(), Variant::NIL);
}

TEST(AABB, ComparisonsAndText) {
	const AABB nan_box(Vector3(NaN, 0, 0), Vector3(1, 1, 1));
	EXPECT_TRUE(nan_box.is_same(nan_box));
	EXPECT_FALSE(nan_box == nan_box);
	EXPECT_FALSE(nan_box.is_finite());
	EXPECT_TRUE(AABB(Vector3(100000, 0, 0), Vector3(1, 1, 1)).is_equal_approx(AABB(Vector3(100000.9f, 0, 0), Vector3(1, 1, 1))));
	EXPECT_EQ(to_std(String(AABB(Vector3(1, 2, 3), Vector3(4, 5, 6.5f)))), "[P: (1.0, 2.0, 3.0), S: (4.0, 5.0, 6.5)]");
}
