#include "core/math/geometry_2d.h"

#include "polygon_test_utils.h"
#include "math_test_utils.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace {

std::vector<int> indices(const Vector<int32_t> &p_v) {
	return std::vector<int>(p_v.begin(), p_v.end());
}

} // namespace

TEST(Geometry2D, CircleQueries) {
	EXPECT_TRUE(Geometry2D::is_point_in_circle(Vector2(1, 0), Vector2(), 1)); // On the circle.
	EXPECT_FALSE(Geometry2D::is_point_in_circle(Vector2(1, 0.01f), Vector2(), 1));

	struct Case {
		Vector2 from, to, center;
		float radius;
		float t;
	};
	const Case cases[] = {
		{ { 0, 0 }, { 10, 0 }, { 5, 0 }, 1, 0.4f },
		{ { 5, 0 }, { 15, 0 }, { 5, 0 }, 1, 0.1f }, // Starts inside: the exit.
		{ { 0, 5 }, { 10, 5 }, { 5, 0 }, 1, -1 }, // Misses.
		{ { 0, 0 }, { 3, 0 }, { 5, 0 }, 1, -1 }, // Stops short.
		{ { 0, 0 }, { 10, 0 }, { 5, 1 }, 1, 0.5f }, // Tangent.
	};
	for (const Case &c : cases) {
		EXPECT_NEAR(Geometry2D::segment_intersects_circle(c.from, c.to, c.center, c.radius), c.t, 1e-6f) << c.from.x << " " << c.to.x;
	}
}

TEST(Geometry2D, SegmentAndLineIntersections) {
	struct Case {
		Vector2 a0, a1, b0, b1;
		bool hit;
		Vector2 at;
	};
	const Case cases[] = {
		{ { 0, 0 }, { 2, 2 }, { 0, 2 }, { 2, 0 }, true, { 1, 1 } },
		{ { 0, 0 }, { 1, 0 }, { 1, 0 }, { 1, 1 }, true, { 1, 0 } }, // Shared end point.
		{ { 0, 0 }, { 2, 0 }, { 1, 0 }, { 3, 0 }, false, {} }, // Collinear overlap.
		{ { 0, 0 }, { 2, 0 }, { 0, 1 }, { 2, 1 }, false, {} }, // Parallel.
		{ { 1, 1 }, { 1, 1 }, { 0, 0 }, { 2, 2 }, false, {} }, // First segment is a point.
		{ { 0, 0 }, { 1, 0 }, { 2, -1 }, { 2, 1 }, false, {} }, // Beyond the end of the first.
		{ { 0, 0 }, { 4, 0 }, { 1, 1 }, { 1, 3 }, false, {} }, // Wholly on one side.
	};
	for (const Case &c : cases) {
		Vector2 at(-7, -7);
		EXPECT_EQ(Geometry2D::segment_intersects_segment(c.a0, c.a1, c.b0, c.b1, &at), c.hit) << c.a0.x << "," << c.a0.y << " " << c.b0.x << "," << c.b0.y;
		EXPECT_EQ(Geometry2D::segment_intersects_segment(c.a0, c.a1, c.b0, c.b1), c.hit);
		if (c.hit) {
			EXPECT_TRUE(at.is_equal_approx(c.at)) << at.x << ", " << at.y;
		} else {
			EXPECT_EQ(at, Vector2(-7, -7));
		}
	}

	Vector2 out(-7, -7);
	EXPECT_TRUE(Geometry2D::line_intersects_line(Vector2(0, 0), Vector2(1, 1), Vector2(2, 0), Vector2(-1, 1), out));
	EXPECT_TRUE(out.is_equal_approx(Vector2(1, 1)));
	// Lines, not segments: the crossing may lie behind both starts.
	EXPECT_TRUE(Geometry2D::line_intersects_line(Vector2(5, 0), Vector2(1, 0), Vector2(0, 5), Vector2(0, 1), out));
	EXPECT_TRUE(out.is_equal_approx(Vector2(0, 0)));
	out = Vector2(-7, -7);
	EXPECT_FALSE(Geometry2D::line_intersects_line(Vector2(0, 0), Vector2(1, 1), Vector2(0, 1), Vector2(2, 2), out));
	EXPECT_EQ(out, Vector2(-7, -7));
}

TEST(Geometry2D, ClosestPoints) {
	EXPECT_EQ(Geometry2D::get_closest_point_to_segment(Vector2(5, 5), Vector2(0, 0), Vector2(10, 0)), Vector2(5, 0));
	EXPECT_EQ(Geometry2D::get_closest_point_to_segment(Vector2(-5, 5), Vector2(0, 0), Vector2(10, 0)), Vector2(0, 0));
	EXPECT_EQ(Geometry2D::get_closest_point_to_segment(Vector2(15, 5), Vector2(0, 0), Vector2(10, 0)), Vector2(10, 0));
	EXPECT_EQ(Geometry2D::get_closest_point_to_segment_uncapped(Vector2(-5, 5), Vector2(0, 0), Vector2(10, 0)), Vector2(-5, 0));
	EXPECT_EQ(Geometry2D::get_closest_point_to_segment(Vector2(3, 3), Vector2(1, 1), Vector2(1, 1)), Vector2(1, 1));
	EXPECT_EQ(Geometry2D::get_closest_point_to_segment_uncapped(Vector2(3, 3), Vector2(1, 1), Vector2(1, 1)), Vector2(1, 1));

	struct Case {
		Vector2 p1, q1, p2, q2;
		Vector2 c1, c2;
		float distance;
	};
	const Case cases[] = {
		{ { 0, 0 }, { 2, 2 }, { 0, 2 }, { 2, 0 }, { 1, 1 }, { 1, 1 }, 0 }, // Crossing.
		{ { 0, 0 }, { 1, 0 }, { 0, 1 }, { 1, 1 }, { 0, 0 }, { 0, 1 }, 1 }, // Parallel: s = 0.
		{ { 0, 0 }, { 2, 0 }, { 3, 1 }, { 5, 3 }, { 2, 0 }, { 3, 1 }, std::sqrt(2.0f) }, // Both clamped.
		{ { 0, 0 }, { 0, 0 }, { 3, 4 }, { 3, 4 }, { 0, 0 }, { 3, 4 }, 5 }, // Two points.
		{ { 1, 1 }, { 1, 1 }, { 0, 0 }, { 4, 0 }, { 1, 1 }, { 1, 0 }, 1 }, // First is a point.
		{ { 0, 0 }, { 4, 0 }, { 2, 3 }, { 2, 3 }, { 2, 0 }, { 2, 3 }, 3 }, // Second is a point.
	};
	for (const Case &c : cases) {
		Vector2 c1, c2;
		EXPECT_NEAR(Geometry2D::get_closest_points_between_segments(c.p1, c.q1, c.p2, c.q2, c1, c2), c.distance, 1e-6f);
		EXPECT_TRUE(c1.is_equal_approx(c.c1) && c2.is_equal_approx(c.c2)) << c1.x << "," << c1.y << " " << c2.x << "," << c2.y;
	}
}

TEST(Geometry2D, TriangleAndPolygonTests) {
	const Vector2 a(0, 0), b(4, 0), c(0, 4);
	EXPECT_TRUE(Geometry2D::point_is_inside_triangle(Vector2(1, 1), a, b, c));
	EXPECT_TRUE(Geometry2D::point_is_inside_triangle(Vector2(1, 1), a, c, b)); // Either order.
	EXPECT_FALSE(Geometry2D::point_is_inside_triangle(Vector2(3, 3), a, b, c));
	EXPECT_FALSE(Geometry2D::point_is_inside_triangle(Vector2(2, 0), a, b, c)); // On an edge.

	const Vector<Vector2> square = to_vector({ { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } });
	EXPECT_FALSE(Geometry2D::is_polygon_clockwise(square));
	EXPECT_TRUE(Geometry2D::is_polygon_clockwise(to_vector({ { 0, 1 }, { 1, 1 }, { 1, 0 }, { 0, 0 } })));
	EXPECT_FALSE(Geometry2D::is_polygon_clockwise(to_vector({ { 0, 1 }, { 1, 1 } })));

	// A U shape: the notch is outside.
	const Vector<Vector2> u = to_vector({ { 0, 0 }, { 3, 0 }, { 3, 3 }, { 2, 3 }, { 2, 1 }, { 1, 1 }, { 1, 3 }, { 0, 3 } });
	struct Case {
		Vector2 point;
		bool inside;
	};
	const Case cases[] = {
		{ { 0.5f, 0.5f }, true },
		{ { 2.5f, 2.5f }, true },
		{ { 1.5f, 2 }, false }, // In the notch.
		{ { 4, 1 }, false },
		{ { 0, 0 }, true }, // A vertex.
		{ { 1.5f, 0 }, true }, // On an edge.
		{ { 2, 2 }, true }, // On the notch's edge.
	};
	for (const Case &cs : cases) {
		EXPECT_EQ(Geometry2D::is_point_in_polygon(cs.point, u), cs.inside) << cs.point.x << ", " << cs.point.y;
	}
	EXPECT_FALSE(Geometry2D::is_point_in_polygon(Vector2(0, 0), to_vector({ { 0, 0 }, { 1, 0 } })));
}

TEST(Geometry2D, TriangulatePolygon) {
	EXPECT_EQ(indices(Geometry2D::triangulate_polygon(to_vector({ { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } }))), std::vector<int>({ 3, 0, 1, 1, 2, 3 }));
	// A failure gives nothing, not the triangles found before it.
	EXPECT_TRUE(Geometry2D::triangulate_polygon(to_vector({ { 0, 0 }, { 1, 1 }, { 1, 0 }, { 0, 1 } })).is_empty());
}

TEST(Geometry2D, TriangulateDelaunay) {
	// The fourth point lies exactly on the first circumcircle and leaves it.
	EXPECT_EQ(indices(Geometry2D::triangulate_delaunay(to_vector({ { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } }))), std::vector<int>({ 0, 1, 2, 0, 2, 3 }));
	EXPECT_TRUE(Geometry2D::triangulate_delaunay(to_vector({ { 0, 0 }, { 1, 0 } })).is_empty());

	// Random points: no point strictly inside any circumcircle, and the
	// triangles tile the convex hull.
	std::mt19937 rng(7);
	std::uniform_real_distribution<float> coord(-50.0f, 50.0f);
	Poly points;
	for (int i = 0; i < 60; i++) {
		points.push_back(Vector2(coord(rng), coord(rng)));
	}
	const Vector<int32_t> tris = Geometry2D::triangulate_delaunay(to_vector(points));
	ASSERT_EQ(tris.size() % 3, 0);
	double area = 0.0;
	for (int t = 0; t < tris.size(); t += 3) {
		const Vector2 &p0 = points[tris[t]], &p1 = points[tris[t + 1]], &p2 = points[tris[t + 2]];
		area += std::fabs(signed_area({ p0, p1, p2 }));
		// Circumcircle in double.
		const double ax = p1.x - p0.x, ay = p1.y - p0.y, bx = p2.x - p0.x, by = p2.y - p0.y;
		const double d = 2 * (ax * by - ay * bx);
		const double ux = (by * (ax * ax + ay * ay) - ay * (bx * bx + by * by)) / d;
		const double uy = (ax * (bx * bx + by * by) - bx * (ax * ax + ay * ay)) / d;
		const double r2 = ux * ux + uy * uy;
		for (size_t i = 0; i < points.size(); i++) {
			const double dx = points[i].x - p0.x - ux, dy = points[i].y - p0.y - uy;
			EXPECT_GE(dx * dx + dy * dy, r2 * (1 - 1e-4)) << "point " << i << " inside triangle " << t / 3;
		}
	}
	const Vector<Vector2> hull = Geometry2D::convex_hull(to_vector(points));
	Poly hull_poly = to_poly(hull);
	hull_poly.pop_back();
	EXPECT_NEAR(area, signed_area(hull_poly), 1e-3 * area);
	// Euler: 2n - 2 - h triangles for n points with h on the hull.
	EXPECT_EQ(tris.size() / 3, 2 * (int)points.size() - 2 - (int)hull_poly.size());
}

TEST(Geometry2D, ConvexHull) {
	struct Case {
		const char *name;
		Poly points;
		Poly hull;
	};
	const Case cases[] = {
		{ "square and centre", { { 1, 1 }, { 0.5f, 0.5f }, { 0, 1 }, { 1, 0 }, { 0, 0 } }, { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 }, { 0, 0 } } },
		{ "collinear boundary points dropped", { { 0, 0 }, { 1, 0 }, { 2, 0 }, { 2, 2 }, { 0, 2 }, { 1, 2 } }, { { 0, 0 }, { 2, 0 }, { 2, 2 }, { 0, 2 }, { 0, 0 } } },
		{ "two points", { { 1, 1 }, { 0, 0 } }, { { 0, 0 }, { 1, 1 }, { 0, 0 } } },
		{ "one point", { { 3, 4 } }, { { 3, 4 } } },
		{ "empty", {}, {} },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(to_poly(Geometry2D::convex_hull(to_vector(c.points))), c.hull) << c.name << ": " << poly_text(to_poly(Geometry2D::convex_hull(to_vector(c.points))));
	}
}

// Script-supplied points may hold NaN, which is no strict weak order: the sort
// and the hull must stay inside their arrays (checked under the sanitizer build).
TEST(Geometry2D, ConvexHullWithNaNStaysInBounds) {
	std::mt19937 rng(3);
	std::uniform_real_distribution<float> coord(-10.0f, 10.0f);
	for (int round = 0; round < 20; round++) {
		Vector<Vector2> points;
		const int n = 1 + round * 7;
		for (int i = 0; i < n; i++) {
			const bool nan_x = (i + round) % 3 == 0;
			const bool nan_y = (i + round) % 5 == 0;
			points.push_back(Vector2(nan_x ? NaN : coord(rng), nan_y ? NaN : coord(rng)));
		}
		const Vector<Vector2> hull = Geometry2D::convex_hull(points);
		EXPECT_LE(hull.size(), 2 * n);
		EXPECT_GE(hull.size(), 1);
	}
}

TEST(Geometry2D, BresenhamLine) {
	struct Case {
		Vector2i from, to;
		std::vector<Vector2i> cells;
	};
	const Case cases[] = {
		{ { 0, 0 }, { 3, 1 }, { { 0, 0 }, { 1, 0 }, { 2, 1 }, { 3, 1 } } },
		{ { 0, 0 }, { 1, 3 }, { { 0, 0 }, { 0, 1 }, { 1, 2 }, { 1, 3 } } },
		{ { 2, 2 }, { 2, 2 }, { { 2, 2 } } },
		{ { 0, 0 }, { -2, -2 }, { { 0, 0 }, { -1, -1 }, { -2, -2 } } }, // dx = dy runs y-major.
		{ { 5, 1 }, { 2, 1 }, { { 5, 1 }, { 4, 1 }, { 3, 1 }, { 2, 1 } } },
		{ { 0, 0 }, { 0, -2 }, { { 0, 0 }, { 0, -1 }, { 0, -2 } } },
	};
	for (const Case &c : cases) {
		const Vector<Vector2i> line = Geometry2D::bresenham_line(c.from, c.to);
		EXPECT_EQ(std::vector<Vector2i>(line.begin(), line.end()), c.cells) << c.from.x << "," << c.from.y << " -> " << c.to.x << "," << c.to.y;
	}
	// At the ends of the 32-bit range.
	const Vector<Vector2i> edge = Geometry2D::bresenham_line(Vector2i(INT32_MAX - 2, INT32_MIN), Vector2i(INT32_MAX, INT32_MIN + 1));
	EXPECT_EQ(std::vector<Vector2i>(edge.begin(), edge.end()), std::vector<Vector2i>({ { INT32_MAX - 2, INT32_MIN }, { INT32_MAX - 1, INT32_MIN }, { INT32_MAX, INT32_MIN + 1 } }));
}

// Boolean operations and offsets. The library decides where each result path
// starts; orientation is compared where it is part of the behaviour.

TEST(Geometry2D, PolygonBooleans) {
	const Vector<Vector2> a = to_vector({ { 0, 0 }, { 2, 0 }, { 2, 2 }, { 0, 2 } });
	const Vector<Vector2> b = to_vector({ { 1, 1 }, { 3, 1 }, { 3, 3 }, { 1, 3 } });
	const Vector<Vector2> far = to_vector({ { 5, 5 }, { 6, 5 }, { 6, 6 }, { 5, 6 } });

	const Vector<Vector<Vector2>> merged = Geometry2D::merge_polygons(a, b);
	EXPECT_TRUE(same_polygon_set(merged, { { { 0, 0 }, { 2, 0 }, { 2, 1 }, { 3, 1 }, { 3, 3 }, { 1, 3 }, { 1, 2 }, { 0, 2 } } }, false)) << polygons_text(merged);
	EXPECT_TRUE(same_polygon_set(Geometry2D::merge_polygons(a, far), { to_poly(a), to_poly(far) }, false));

	const Vector<Vector<Vector2>> clipped = Geometry2D::clip_polygons(a, b);
	EXPECT_TRUE(same_polygon_set(clipped, { { { 0, 0 }, { 2, 0 }, { 2, 1 }, { 1, 1 }, { 1, 2 }, { 0, 2 } } }, false)) << polygons_text(clipped);

	const Vector<Vector<Vector2>> common = Geometry2D::intersect_polygons(a, b);
	EXPECT_TRUE(same_polygon_set(common, { { { 1, 1 }, { 2, 1 }, { 2, 2 }, { 1, 2 } } }, false)) << polygons_text(common);
	EXPECT_TRUE(Geometry2D::intersect_polygons(a, far).is_empty());

	const Vector<Vector<Vector2>> exclusive = Geometry2D::exclude_polygons(a, b);
	double xor_area = 0.0;
	for (const Vector<Vector2> &p : exclusive) {
		xor_area += signed_area(to_poly(p));
	}
	EXPECT_NEAR(xor_area, 6.0, 1e-6) << polygons_text(exclusive);

	// A hole: the outline counter-clockwise (y up), the hole clockwise.
	const Vector<Vector2> big = to_vector({ { 0, 0 }, { 10, 0 }, { 10, 10 }, { 0, 10 } });
	const Vector<Vector2> inner = to_vector({ { 2, 2 }, { 4, 2 }, { 4, 4 }, { 2, 4 } });
	const Vector<Vector<Vector2>> ring = Geometry2D::clip_polygons(big, inner);
	ASSERT_TRUE(same_polygon_set(ring, { to_poly(big), { { 2, 2 }, { 2, 4 }, { 4, 4 }, { 4, 2 } } }, false)) << polygons_text(ring);

	// A collinear middle vertex on an input edge is dropped.
	const Vector<Vector2> with_midpoint = to_vector({ { 0, 0 }, { 1, 0 }, { 2, 0 }, { 2, 2 }, { 0, 2 } });
	EXPECT_TRUE(same_polygon_set(Geometry2D::merge_polygons(with_midpoint, far), { to_poly(a), to_poly(far) }, false));

	// Empty inputs give an empty result.
	EXPECT_TRUE(Geometry2D::merge_polygons(Vector<Vector2>(), Vector<Vector2>()).is_empty());
}

TEST(Geometry2D, PolylineBooleans) {
	const Vector<Vector2> square = to_vector({ { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } });
	const Vector<Vector2> line = to_vector({ { -1, 0.5f }, { 2, 0.5f } });

	// Open pieces; their direction is up to the library.
	const Vector<Vector<Vector2>> outside = Geometry2D::clip_polyline_with_polygon(line, square);
	ASSERT_EQ(outside.size(), 2) << polygons_text(outside);
	std::vector<bool> found(2, false);
	for (const Vector<Vector2> &piece : outside) {
		ASSERT_EQ(piece.size(), 2);
		for (int i = 0; i < 2; i++) {
			const Vector2 lo = i == 0 ? Vector2(-1, 0.5f) : Vector2(1, 0.5f);
			const Vector2 hi = i == 0 ? Vector2(0, 0.5f) : Vector2(2, 0.5f);
			if ((piece[0] == lo && piece[1] == hi) || (piece[0] == hi && piece[1] == lo)) {
				found[i] = true;
			}
		}
	}
	EXPECT_TRUE(found[0] && found[1]) << polygons_text(outside);

	const Vector<Vector<Vector2>> inside = Geometry2D::intersect_polyline_with_polygon(line, square);
	ASSERT_EQ(inside.size(), 1) << polygons_text(inside);
	ASSERT_EQ(inside[0].size(), 2);
	const Vector2 p0 = inside[0][0], p1 = inside[0][1];
	EXPECT_TRUE((p0 == Vector2(0, 0.5f) && p1 == Vector2(1, 0.5f)) || (p1 == Vector2(0, 0.5f) && p0 == Vector2(1, 0.5f))) << polygons_text(inside);
}

TEST(Geometry2D, Offsets) {
	const Vector<Vector2> square = to_vector({ { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } });

	// A right-angle miter stays within the limit 2.
	const Vector<Vector<Vector2>> mitered = Geometry2D::offset_polygon(square, 1, Geometry2D::JOIN_MITER);
	EXPECT_TRUE(same_polygon_set(mitered, { { { -1, -1 }, { 2, -1 }, { 2, 2 }, { -1, 2 } } }, false)) << polygons_text(mitered);

	// Square joins cut every corner by a line at distance 1 from it, across the
	// bisector: (2, 1 + tan(22.5 degrees)) and so on.
	const Vector<Vector<Vector2>> squared = Geometry2D::offset_polygon(square, 1, Geometry2D::JOIN_SQUARE);
	ASSERT_EQ(squared.size(), 1);
	EXPECT_EQ(squared[0].size(), 8) << polygons_text(squared);
	EXPECT_GT(signed_area(to_poly(squared[0])), 0.0);
	const float cut = 0.5f + (float)std::tan(M_PI / 8);
	for (const Vector2 &p : squared[0]) {
		const float dx = std::fabs(p.x - 0.5f);
		const float dy = std::fabs(p.y - 0.5f);
		const bool on_side = (std::fabs(dx - 1.5f) < 1e-4f && std::fabs(dy - cut) < 1e-4f) || (std::fabs(dy - 1.5f) < 1e-4f && std::fabs(dx - cut) < 1e-4f);
		EXPECT_TRUE(on_side) << p.x << ", " << p.y;
	}

	// Round joins: every vertex is one unit from the square.
	const Vector<Vector<Vector2>> rounded = Geometry2D::offset_polygon(square, 1, Geometry2D::JOIN_ROUND);
	ASSERT_EQ(rounded.size(), 1);
	EXPECT_GT(rounded[0].size(), 8);
	for (const Vector2 &p : rounded[0]) {
		EXPECT_NEAR(p.distance_to(p.clamp(Vector2(0, 0), Vector2(1, 1))), 1.0f, 1e-3f);
	}

	// Shrinking.
	const Vector<Vector<Vector2>> shrunk = Geometry2D::offset_polygon(to_vector({ { 0, 0 }, { 4, 0 }, { 4, 4 }, { 0, 4 } }), -1, Geometry2D::JOIN_MITER);
	EXPECT_TRUE(same_polygon_set(shrunk, { { { 1, 1 }, { 3, 1 }, { 3, 3 }, { 1, 3 } } }, false)) << polygons_text(shrunk);

	// A polyline is widened on both sides.
	const Vector<Vector2> line = to_vector({ { 0, 0 }, { 10, 0 } });
	const Vector<Vector<Vector2>> butt = Geometry2D::offset_polyline(line, 1, Geometry2D::JOIN_MITER, Geometry2D::END_BUTT);
	EXPECT_TRUE(same_polygon_set(butt, { { { 0, -1 }, { 10, -1 }, { 10, 1 }, { 0, 1 } } }, false)) << polygons_text(butt);
	const Vector<Vector<Vector2>> capped = Geometry2D::offset_polyline(line, 1, Geometry2D::JOIN_MITER, Geometry2D::END_SQUARE);
	EXPECT_TRUE(same_polygon_set(capped, { { { -1, -1 }, { 11, -1 }, { 11, 1 }, { -1, 1 } } }, false)) << polygons_text(capped);

	ErrorCapture capture;
	EXPECT_TRUE(Geometry2D::offset_polyline(line, 1, Geometry2D::JOIN_MITER, Geometry2D::END_POLYGON).is_empty());
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"p_end_type == END_POLYGON\" is true. Returning: Vector<Vector<Point2>>()");
	EXPECT_EQ(capture.errors[0].message, "Attempt to offset a polyline like a polygon (use offset_polygon instead).");
	EXPECT_EQ(capture.errors[0].function, "offset_polyline");
	EXPECT_EQ(capture.errors[0].file, "core/math/geometry_2d.cpp");
}

TEST(Geometry2D, MergeManyPolygons) {
	Vector<Vector<Vector2>> outlines, holes;
	outlines.push_back(Vector<Vector2>()); // Cleared first.

	Vector<Vector<Vector2>> overlapping;
	overlapping.push_back(to_vector({ { 0, 0 }, { 2, 0 }, { 2, 2 }, { 0, 2 } }));
	overlapping.push_back(to_vector({ { 1, 1 }, { 3, 1 }, { 3, 3 }, { 1, 3 } }));
	Geometry2D::merge_many_polygons(overlapping, outlines, holes);
	EXPECT_TRUE(same_polygon_set(outlines, { { { 0, 0 }, { 2, 0 }, { 2, 1 }, { 3, 1 }, { 3, 3 }, { 1, 3 }, { 1, 2 }, { 0, 2 } } }, false)) << polygons_text(outlines);
	EXPECT_TRUE(holes.is_empty());

	// Four rectangles around an empty centre; the shared edges and their
	// collinear vertices disappear.
	Vector<Vector<Vector2>> ring;
	ring.push_back(to_vector({ { 0, 0 }, { 3, 0 }, { 3, 1 }, { 0, 1 } }));
	ring.push_back(to_vector({ { 2, 1 }, { 3, 1 }, { 3, 3 }, { 2, 3 } }));
	ring.push_back(to_vector({ { 0, 2 }, { 2, 2 }, { 2, 3 }, { 0, 3 } }));
	ring.push_back(to_vector({ { 0, 1 }, { 1, 1 }, { 1, 2 }, { 0, 2 } }));
	Geometry2D::merge_many_polygons(ring, outlines, holes);
	EXPECT_TRUE(same_polygon_set(outlines, { { { 0, 0 }, { 3, 0 }, { 3, 3 }, { 0, 3 } } }, false)) << polygons_text(outlines);
	EXPECT_TRUE(same_polygon_set(holes, { { { 1, 1 }, { 1, 2 }, { 2, 2 }, { 2, 1 } } }, false)) << polygons_text(holes);

	Geometry2D::merge_many_polygons(Vector<Vector<Vector2>>(), outlines, holes);
	EXPECT_TRUE(outlines.is_empty());
	EXPECT_TRUE(holes.is_empty());
}

TEST(Geometry2D, MakeAtlas) {
	struct Case {
		std::vector<Size2i> rects;
		std::vector<Point2i> positions;
		Size2i size;
	};
	const Case cases[] = {
		{ { { 4, 4 } }, { { 0, 0 } }, { 4, 4 } },
		// Trial width 8 gives the rounded size 8 x 8, aspect 1.
		{ { { 8, 2 }, { 4, 4 }, { 4, 2 }, { 2, 2 } }, { { 0, 0 }, { 0, 2 }, { 4, 2 }, { 4, 4 } }, { 8, 6 } },
		// Widths 4 and 8 tie at aspect 2: the narrower wins.
		{ { { 3, 1 }, { 1, 5 } }, { { 0, 0 }, { 3, 0 } }, { 4, 5 } },
		// Positions come back in input order.
		{ { { 2, 2 }, { 8, 2 } }, { { 0, 2 }, { 0, 0 } }, { 8, 4 } },
		// The width-1 trial stacks them to exactly the largest 32-bit height; width 2 is squarer.
		{ { { 1, 1 << 30 }, { 1, (1 << 30) - 1 } }, { { 0, 0 }, { 1, 0 } }, { 2, 1 << 30 } },
	};
	for (const Case &c : cases) {
		Vector<Size2i> rects;
		for (const Size2i &r : c.rects) {
			rects.push_back(r);
		}
		Vector<Point2i> positions;
		Size2i size;
		Geometry2D::make_atlas(rects, positions, size);
		EXPECT_EQ(std::vector<Point2i>(positions.begin(), positions.end()), c.positions) << c.rects.size();
		EXPECT_EQ(size, c.size);
	}
}

TEST(Geometry2D, MakeAtlasRefusesBadInput) {
	struct Case {
		std::vector<Size2i> rects;
		const char *error;
	};
	const Case cases[] = {
		{ {}, "Condition \"p_rects.is_empty()\" is true." },
		{ { { 2, 2 }, { 0, 2 } }, "Condition \"p_rects[i].width <= 0\" is true." },
		{ { { 2, 2 }, { 2, 0 } }, "Condition \"p_rects[i].height <= 0\" is true." },
		{ { { 2, -1 }, { -1, 2 } }, "Condition \"p_rects[i].height <= 0\" is true." },
		// No trial width holds it: no layout may be read.
		{ { { 4097, 1 }, { 1, 1 } }, "Condition \"best == -1\" is true." },
		// Every layout is taller than a 32-bit size.
		{ { { 1, 1 << 30 }, { 1, 1 << 30 }, { 1, 1 << 30 } }, "Condition \"best == -1\" is true." },
	};
	for (const Case &c : cases) {
		Vector<Size2i> rects;
		for (const Size2i &r : c.rects) {
			rects.push_back(r);
		}
		Vector<Point2i> positions;
		positions.push_back(Point2i(9, 9));
		Size2i size(7, 7);
		ErrorCapture capture;
		Geometry2D::make_atlas(rects, positions, size);
		ASSERT_EQ(capture.errors.size(), 1u) << c.error;
		EXPECT_EQ(capture.errors[0].error, c.error);
		EXPECT_EQ(capture.errors[0].function, "make_atlas");
		EXPECT_EQ(capture.errors[0].file, "core/math/geometry_2d.cpp");
		EXPECT_EQ(std::vector<Point2i>(positions.begin(), positions.end()), std::vector<Point2i>({ Point2i(9, 9) }));
		EXPECT_EQ(size, Size2i(7, 7));
	}
}
