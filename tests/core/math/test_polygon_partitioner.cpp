#include "core/math/polygon_partitioner.h"

#include "core/math/geometry_2d.h"
#include "polygon_test_utils.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

PartitionPolygon make(const Poly &p_points, bool p_hole = false) {
	PartitionPolygon poly;
	poly.init((int64_t)p_points.size());
	for (size_t i = 0; i < p_points.size(); i++) {
		poly[(int64_t)i] = p_points[i];
	}
	poly.hole = p_hole;
	return poly;
}

Poly points_of(const PartitionPolygon &p_poly) {
	return Poly(p_poly.points, p_poly.points + p_poly.point_count);
}

std::vector<Poly> all_points(const PartitionPolygonList &p_list) {
	std::vector<Poly> out;
	for (const PartitionPolygon &p : p_list) {
		out.push_back(points_of(p));
	}
	return out;
}

double total_area(const PartitionPolygonList &p_list) {
	double a = 0.0;
	for (const PartitionPolygon &p : p_list) {
		a += signed_area(points_of(p));
	}
	return a;
}

bool all_convex(const PartitionPolygonList &p_list) {
	for (const PartitionPolygon &p : p_list) {
		for (int64_t i = 0; i < p.point_count; i++) {
			const int64_t prev = (i + p.point_count - 1) % p.point_count;
			const int64_t next = (i + 1) % p.point_count;
			if (PolygonPartitioner::is_reflex(p[prev], p[i], p[next])) {
				return false;
			}
		}
	}
	return true;
}

Poly regular(int p_count, float p_radius) {
	Poly poly;
	for (int i = 0; i < p_count; i++) {
		const double angle = 2.0 * M_PI * i / p_count;
		poly.push_back(Vector2((float)(p_radius * std::cos(angle)), (float)(p_radius * std::sin(angle))));
	}
	return poly;
}

const Poly SQUARE_4 = { { 0, 0 }, { 4, 0 }, { 4, 4 }, { 0, 4 } };
const Poly HOLE_2 = { { 1, 3 }, { 3, 3 }, { 3, 1 }, { 1, 1 } }; // Clockwise.

} // namespace

TEST(PartitionPolygon, OrientationAndCopies) {
	PartitionPolygon ccw = make({ { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } });
	EXPECT_EQ(ccw.get_orientation(), ORIENTATION_CCW);
	PartitionPolygon flat = make({ { 0, 0 }, { 1, 0 }, { 2, 0 } });
	EXPECT_EQ(flat.get_orientation(), ORIENTATION_NONE);
	flat.set_orientation(ORIENTATION_CW);
	EXPECT_EQ(points_of(flat), Poly({ { 0, 0 }, { 1, 0 }, { 2, 0 } }));

	// Reversal makes the last point the first.
	PartitionPolygon copy = ccw;
	copy.hole = true;
	copy.set_orientation(ORIENTATION_CW);
	EXPECT_EQ(points_of(copy), Poly({ { 0, 1 }, { 1, 1 }, { 1, 0 }, { 0, 0 } }));
	EXPECT_EQ(copy.get_orientation(), ORIENTATION_CW);
	EXPECT_EQ(points_of(ccw), Poly({ { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } }));

	PartitionPolygon assigned;
	assigned = copy;
	EXPECT_TRUE(assigned.hole);
	EXPECT_NE(assigned.points, copy.points);
	assigned.init(2);
	EXPECT_FALSE(assigned.hole);
	EXPECT_EQ(points_of(assigned), Poly({ { 0, 0 }, { 0, 0 } }));
}

TEST(PolygonPartitioner, BridgeHolesJoinsAtTheRightmostHolePoint) {
	PartitionPolygonList in, out;
	in.push_back(make(SQUARE_4));
	in.push_back(make(HOLE_2, true));
	ASSERT_TRUE(PolygonPartitioner::bridge_holes(&in, &out));
	ASSERT_EQ(out.size(), 1);
	// Hole point (3, 3) (the first of the largest x), bridged to (4, 4), the
	// visible outline vertex whose direction from it is closest to +x.
	const Poly expected = { { 0, 0 }, { 4, 0 }, { 4, 4 }, { 3, 3 }, { 3, 1 }, { 1, 1 }, { 1, 3 }, { 3, 3 }, { 4, 4 }, { 0, 4 } };
	EXPECT_EQ(points_of(out.front()->get()), expected) << poly_text(points_of(out.front()->get()));
	EXPECT_FALSE(out.front()->get().hole);

	// A hole with no outline vertex to its right cannot be bridged.
	PartitionPolygonList outside, none;
	outside.push_back(make(SQUARE_4));
	outside.push_back(make({ { 11, 13 }, { 13, 13 }, { 13, 11 }, { 11, 11 } }, true));
	EXPECT_FALSE(PolygonPartitioner::bridge_holes(&outside, &none));
}

TEST(PolygonPartitioner, EarClippingWithHoleCoversTheRing) {
	PartitionPolygonList in, out;
	in.push_back(make(SQUARE_4));
	in.push_back(make(HOLE_2, true));
	ASSERT_TRUE(PolygonPartitioner::triangulate_by_ear_clipping(&in, &out));
	EXPECT_EQ(out.size(), 8);
	for (const PartitionPolygon &t : out) {
		EXPECT_EQ(t.point_count, 3);
		EXPECT_GT(signed_area(points_of(t)), 0.0);
	}
	EXPECT_NEAR(total_area(out), 12.0, 1e-9);

	PartitionPolygon two = make({ { 0, 0 }, { 1, 0 } });
	PartitionPolygonList none;
	EXPECT_FALSE(PolygonPartitioner::triangulate_by_ear_clipping(&two, &none));
	EXPECT_TRUE(none.is_empty());
}

TEST(PolygonPartitioner, ConvexPartitionOfAStar) {
	// A concave star: every part is convex and the parts cover it.
	Poly star;
	for (int i = 0; i < 10; i++) {
		const double angle = 2.0 * M_PI * i / 10;
		const double r = (i % 2) ? 1.0 : 3.0;
		star.push_back(Vector2((float)(r * std::cos(angle)), (float)(r * std::sin(angle))));
	}
	PartitionPolygon poly = make(star);
	PartitionPolygonList parts;
	ASSERT_TRUE(PolygonPartitioner::partition_convex(&poly, &parts));
	EXPECT_TRUE(all_convex(parts));
	EXPECT_GE(parts.size(), 2);
	EXPECT_LT(parts.size(), 8); // Fewer pieces than the 8 triangles.
	EXPECT_NEAR(total_area(parts), signed_area(star), 1e-5);
}

TEST(PolygonPartitioner, MinWeightTriangulation) {
	// A kite whose short diagonal joins (1, 0) and (1, 1.2), not (0, 0) and (5, 0.5).
	const Poly kite = { { 0, 0.5f }, { 1, 0 }, { 5, 0.5f }, { 1, 1.2f } };
	PartitionPolygon poly = make(kite);
	PartitionPolygonList triangles;
	ASSERT_TRUE(PolygonPartitioner::triangulate_min_weight(&poly, &triangles));
	const std::vector<Poly> expected = { { { 0, 0.5f }, { 1, 0 }, { 1, 1.2f } }, { { 1, 0 }, { 5, 0.5f }, { 1, 1.2f } } };
	EXPECT_EQ(all_points(triangles), expected);

	// Here the short diagonal joins the first and third points.
	const Poly kite2 = { { 0, 0 }, { 1, 0.5f }, { 0, 1 }, { -1, 0.5f } };
	PartitionPolygon poly2 = make(kite2);
	PartitionPolygonList triangles2;
	ASSERT_TRUE(PolygonPartitioner::triangulate_min_weight(&poly2, &triangles2));
	const std::vector<Poly> expected2 = { { { 0, 0 }, { 0, 1 }, { -1, 0.5f } }, { { 0, 0 }, { 1, 0.5f }, { 0, 1 } } };
	EXPECT_EQ(all_points(triangles2), expected2);

	// A triangle comes back as itself.
	PartitionPolygon tri = make({ { 0, 0 }, { 1, 0 }, { 0, 1 } });
	PartitionPolygonList one;
	ASSERT_TRUE(PolygonPartitioner::triangulate_min_weight(&tri, &one));
	EXPECT_EQ(all_points(one), std::vector<Poly>({ { { 0, 0 }, { 1, 0 }, { 0, 1 } } }));
}

// Contours come from font files: past the size cap the quadratic table is not
// built and ear clipping triangulates instead.
TEST(PolygonPartitioner, MinWeightFallsBackToEarClippingForLargeOutlines) {
	for (int n : { (int)PolygonPartitioner::MIN_WEIGHT_MAX_POINTS + 1, 2000 }) {
		const Poly circle = regular(n, 100.0f);
		PartitionPolygon poly = make(circle);
		PartitionPolygonList triangles;
		ASSERT_TRUE(PolygonPartitioner::triangulate_min_weight(&poly, &triangles)) << n;
		EXPECT_EQ(triangles.size(), n - 2) << n;
		EXPECT_NEAR(total_area(triangles), signed_area(circle), 1e-3 * signed_area(circle)) << n;
	}
}

TEST(Geometry2D, DecomposeInConvex) {
	struct Case {
		const char *name;
		Poly polygon;
		std::vector<Poly> parts;
	};
	const Case cases[] = {
		{ "ccw convex", { { 0, 0 }, { 2, 0 }, { 3, 1 }, { 1, 2 } }, { { { 0, 0 }, { 2, 0 }, { 3, 1 }, { 1, 2 } } } },
		{ "cw square", { { 0, 0 }, { 0, 1 }, { 1, 1 }, { 1, 0 } }, { { { 1, 0 }, { 1, 1 }, { 0, 1 }, { 0, 0 } } } },
		{ "L shape", { { 0, 0 }, { 2, 0 }, { 2, 1 }, { 1, 1 }, { 1, 2 }, { 0, 2 } }, { { { 0, 0 }, { 2, 0 }, { 2, 1 }, { 1, 1 } }, { { 0, 2 }, { 0, 0 }, { 1, 1 }, { 1, 2 } } } },
	};
	for (const Case &c : cases) {
		const Vector<Vector<Vector2>> parts = Geometry2D::decompose_polygon_in_convex(to_vector(c.polygon));
		ASSERT_EQ((size_t)parts.size(), c.parts.size()) << c.name;
		for (size_t i = 0; i < c.parts.size(); i++) {
			EXPECT_EQ(to_poly(parts[(int)i]), c.parts[i]) << c.name << " part " << i << ": " << poly_text(to_poly(parts[(int)i]));
		}
	}
}

TEST(Geometry2D, DecomposeRingWithHole) {
	Vector<Vector<Vector2>> outlines, holes;
	outlines.push_back(to_vector(SQUARE_4));
	// Given counter-clockwise: holes are turned clockwise first.
	holes.push_back(to_vector({ { 1, 1 }, { 3, 1 }, { 3, 3 }, { 1, 3 } }));
	const Vector<Vector<Vector2>> parts = Geometry2D::decompose_many_polygons_in_convex(outlines, holes);
	const std::vector<Poly> expected = {
		{ { 4, 0 }, { 4, 4 }, { 3, 3 }, { 3, 1 } },
		{ { 0, 0 }, { 4, 0 }, { 3, 1 }, { 1, 1 } },
		{ { 0, 4 }, { 0, 0 }, { 1, 1 }, { 1, 3 } },
		{ { 3, 3 }, { 4, 4 }, { 0, 4 }, { 1, 3 } },
	};
	ASSERT_EQ((size_t)parts.size(), expected.size()) << polygons_text(parts);
	for (size_t i = 0; i < expected.size(); i++) {
		EXPECT_EQ(to_poly(parts[(int)i]), expected[i]) << "part " << i << ": " << poly_text(to_poly(parts[(int)i]));
	}
}

TEST(Geometry2D, DecomposeFailures) {
	Vector<Vector<Vector2>> outside_hole;
	outside_hole.push_back(to_vector({ { 10, 10 }, { 12, 10 }, { 12, 12 } }));
	struct Case {
		const char *name;
		Vector<Vector<Vector2>> outlines;
		Vector<Vector<Vector2>> holes;
	};
	Vector<Vector<Vector2>> square;
	square.push_back(to_vector(SQUARE_4));
	Vector<Vector<Vector2>> two_points;
	two_points.push_back(to_vector({ { 0, 0 }, { 1, 0 } }));
	const Case cases[] = {
		{ "two-point outline", two_points, {} },
		{ "hole outside every outline", square, outside_hole },
		{ "two-point hole", square, two_points },
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		EXPECT_TRUE(Geometry2D::decompose_many_polygons_in_convex(c.outlines, c.holes).is_empty()) << c.name;
		ASSERT_EQ(capture.errors.size(), 1u) << c.name;
		EXPECT_EQ(capture.errors[0].error, "Convex decomposing failed!");
		EXPECT_EQ(capture.errors[0].function, "decompose_many_polygons_in_convex");
		EXPECT_EQ(capture.errors[0].file, "core/math/geometry_2d.cpp");
	}
}
