#include "core/math/rect2.h"

#include "core/math/rect2i.h"
#include "core/math/transform_2d.h"
#include "math_test_utils.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

std::string text(const Rect2 &p_rect) {
	return to_std(String(p_rect));
}

} // namespace

TEST(Rect2, ContainmentAndOverlap) {
	const Rect2 r(0, 0, 10, 10);
	struct PointCase {
		Vector2 point;
		bool inside;
	};
	const PointCase points[] = {
		{ Vector2(0, 0), true },
		{ Vector2(9.999f, 9.999f), true },
		{ Vector2(10, 5), false }, // The right edge is outside.
		{ Vector2(5, 10), false },
		{ Vector2(-0.001f, 5), false },
	};
	for (const PointCase &c : points) {
		EXPECT_EQ(r.has_point(c.point), c.inside) << c.point.x << ", " << c.point.y;
	}

	struct OverlapCase {
		Rect2 other;
		bool intersects;
		bool intersects_with_borders;
		bool encloses;
	};
	const OverlapCase overlaps[] = {
		{ Rect2(10, 0, 5, 5), false, true, false }, // Touching edges.
		{ Rect2(5, 5, 10, 10), true, true, false },
		{ Rect2(2, 2, 8, 8), true, true, true }, // Shared right and bottom borders.
		{ Rect2(11, 0, 5, 5), false, false, false },
		{ Rect2(0, -5, 10, 5), false, true, false },
	};
	for (const OverlapCase &c : overlaps) {
		EXPECT_EQ(r.intersects(c.other), c.intersects) << text(c.other);
		EXPECT_EQ(r.intersects(c.other, true), c.intersects_with_borders) << text(c.other);
		EXPECT_EQ(r.encloses(c.other), c.encloses) << text(c.other);
	}
	EXPECT_EQ(r.intersection(Rect2(10, 0, 5, 5)), Rect2());
	EXPECT_EQ(r.intersection(Rect2(5, -5, 10, 10)), Rect2(5, 0, 5, 5));
}

TEST(Rect2, BuildingRectangles) {
	const Rect2 r(0, 0, 10, 10);
	EXPECT_EQ(r.merge(Rect2(20, -5, 5, 5)), Rect2(0, -5, 25, 15));
	const Rect2 expanded = r.expand(Vector2(20, 5));
	EXPECT_EQ(expanded, Rect2(0, 0, 20, 10));
	EXPECT_FALSE(expanded.has_point(Vector2(20, 5))); // The point ends up on the end edge.
	EXPECT_EQ(r.expand(Vector2(-3, 4)), Rect2(-3, 0, 13, 10));
	EXPECT_EQ(r.grow(2), Rect2(-2, -2, 14, 14));
	EXPECT_EQ(r.grow_individual(1, 2, 3, 4), Rect2(-1, -2, 14, 16));
	EXPECT_EQ(r.grow_side(SIDE_TOP, 2), Rect2(0, -2, 10, 12));
	EXPECT_EQ(r.grow_side(SIDE_RIGHT, 2), Rect2(0, 0, 12, 10));
	EXPECT_EQ(r.grow_side(4, 2), r);
	EXPECT_EQ(Rect2(10, 10, -5, -5).abs(), Rect2(5, 5, 5, 5));
	const Rect2 nan_abs = Rect2(1, 1, NaN, -2).abs();
	EXPECT_EQ(nan_abs.position, Vector2(1, -1)); // A NaN size counts as zero for the position.
	EXPECT_TRUE(std::isnan(nan_abs.size.x));
	EXPECT_EQ(r.get_support(Vector2(1, -1)), Vector2(10, 0));
	EXPECT_EQ(r.get_support(Vector2(0, 0)), Vector2(0, 0));
	EXPECT_EQ(Rect2(1, 2, 3, 4).get_center(), Vector2(2.5f, 4));
	EXPECT_EQ(Rect2(1, 2, 3, 4).get_end(), Vector2(4, 6));
	EXPECT_EQ(Rect2(1, 2, 3, 4).get_area(), 12.0f);
	EXPECT_FALSE(Rect2(1, 2, 0, 4).has_area());
	Rect2 with_end(1, 2, 3, 4);
	with_end.set_end(Vector2(2, 2));
	EXPECT_EQ(with_end.size, Vector2(1, 0));
}

TEST(Rect2, SegmentIntersection) {
	const Rect2 r(0, 0, 10, 10);
	struct Case {
		Vector2 from, to;
		bool hit;
		Vector2 point, normal;
	};
	const Case cases[] = {
		{ Vector2(-5, 5), Vector2(5, 5), true, Vector2(0, 5), Vector2(-1, 0) },
		{ Vector2(15, 5), Vector2(5, 5), true, Vector2(10, 5), Vector2(1, 0) },
		{ Vector2(5, -10), Vector2(5, 20), true, Vector2(5, 0), Vector2(0, -1) },
		{ Vector2(5, 5), Vector2(20, 5), true, Vector2(5, 5), Vector2(0, 0) }, // Starts inside.
		{ Vector2(-5, -5), Vector2(-1, -1), false, Vector2(), Vector2() },
		{ Vector2(-5, 5), Vector2(5, 25), false, Vector2(), Vector2() },
	};
	for (const Case &c : cases) {
		Vector2 point(99, 99), normal(99, 99);
		EXPECT_EQ(r.intersects_segment(c.from, c.to, &point, &normal), c.hit) << c.from.x << ", " << c.from.y;
		if (c.hit) {
			EXPECT_EQ(point, c.point);
			EXPECT_EQ(normal, c.normal);
		}
	}
	EXPECT_TRUE(r.intersects_segment(Vector2(-5, 5), Vector2(5, 5)));
}

TEST(Rect2, OverlapsTransformed) {
	const Rect2 unit(0, 0, 1, 1);
	EXPECT_TRUE(unit.overlaps_transformed(Transform2D(), unit));
	EXPECT_FALSE(unit.overlaps_transformed(Transform2D(), Rect2(2, 0, 1, 1)));
	// A diamond whose bounding box overlaps the corner of the square but whose
	// near edge stays beyond it: only the transform's own axes separate them.
	const Vector2 x(Math::SQRT12, Math::SQRT12);
	const Vector2 y(-Math::SQRT12, Math::SQRT12);
	const Rect2 centred(-0.5f, -0.5f, 1, 1);
	EXPECT_FALSE(unit.overlaps_transformed(Transform2D(x, y, Vector2(1.6f, 1.6f)), centred));
	EXPECT_TRUE(unit.overlaps_transformed(Transform2D(x, y, Vector2(1.2f, 1.2f)), centred));
	EXPECT_FALSE(unit.overlaps_transformed(Transform2D(x, y, Vector2(-1.6f, 0.5f)), centred));
}

TEST(Rect2, ComparisonsConversionsAndText) {
	EXPECT_TRUE(Rect2(100000, 0, 1, 1).is_equal_approx(Rect2(100000.9f, 0, 1, 1)));
	EXPECT_FALSE(Rect2(0, 0, 1, 1).is_equal_approx(Rect2(0, 0, 1, 1.00002f)));
	EXPECT_FALSE(Rect2(0, 0, INFINITY, 1).is_finite());
	EXPECT_EQ(text(Rect2(1, 2, 3, 4.5f)), "[P: (1.0, 2.0), S: (3.0, 4.5)]");
	EXPECT_EQ(to_std(String(Rect2i(1, -2, 3, 4))), "[P: (1, -2), S: (3, 4)]");
	EXPECT_EQ(Rect2i(Rect2(1.9f, -1.9f, 3.5f, 4)), Rect2i(1, -1, 3, 4));
	EXPECT_EQ(Rect2(Rect2i(1, -2, 3, 4)), Rect2(1, -2, 3, 4));
}

TEST(Rect2i, Operations) {
	EXPECT_EQ(Rect2i(0, 0, 3, 3).get_center(), Vector2i(1, 1));
	EXPECT_EQ(Rect2i(-3, -3, -3, -3).get_center(), Vector2i(-4, -4)); // Truncating division.
	EXPECT_EQ(Rect2i(0, 0, 100000, 100000).get_area(), 10000000000);
	EXPECT_TRUE(Rect2i(0, 0, 10, 10).has_point(Vector2i(9, 0)));
	EXPECT_FALSE(Rect2i(0, 0, 10, 10).has_point(Vector2i(10, 0)));
	EXPECT_FALSE(Rect2i(0, 0, 10, 10).intersects(Rect2i(10, 0, 5, 5)));
	EXPECT_EQ(Rect2i(0, 0, 10, 10).intersection(Rect2i(10, 0, 5, 5)), Rect2i());
	EXPECT_EQ(Rect2i(0, 0, 10, 10).intersection(Rect2i(5, -5, 10, 10)), Rect2i(5, 0, 5, 5));
	EXPECT_TRUE(Rect2i(0, 0, 10, 10).encloses(Rect2i(0, 0, 10, 10)));
	EXPECT_EQ(Rect2i(0, 0, 10, 10).merge(Rect2i(20, -5, 5, 5)), Rect2i(0, -5, 25, 15));
	EXPECT_EQ(Rect2i(0, 0, 10, 10).expand(Vector2i(-3, 12)), Rect2i(-3, 0, 13, 12));
	EXPECT_EQ(Rect2i(0, 0, 10, 10).grow(-2), Rect2i(2, 2, 6, 6));
	EXPECT_EQ(Rect2i(0, 0, 10, 10).grow_side(SIDE_BOTTOM, 3), Rect2i(0, 0, 10, 13));
	EXPECT_EQ(Rect2i(0, 0, 10, 10).grow_side(SIDE_LEFT, 3), Rect2i(-3, 0, 13, 10));
	EXPECT_EQ(Rect2i(0, 0, 10, 10).grow_side(7, 3), Rect2i(0, 0, 10, 10));
	EXPECT_EQ(Rect2i(10, 10, -5, -5).abs(), Rect2i(5, 5, 5, 5));
	// Ends beyond the 32-bit range wrap instead of overflowing.
	EXPECT_EQ(Rect2i(INT32_MAX, 0, 1, 1).get_end(), Vector2i(INT32_MIN, 1));
}
