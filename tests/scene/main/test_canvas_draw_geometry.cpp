// The geometry of the canvas item's drawing commands.

#include "core/math/math_defs.h"
#include "core/math/math_funcs.h"
#include "scene/main/canvas_draw_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

std::vector<Vector2> canvas_geometry_points(const Vector<Vector2> &p_points) {
	std::vector<Vector2> out;
	for (const Vector2 &point : p_points) {
		out.push_back(point);
	}
	return out;
}

} // namespace

TEST(CanvasDrawGeometry, NormalizeRectGivesTheSameAreaWithNonNegativeSize) {
	struct Case {
		Rect2 in;
		Rect2 out;
	};
	const Case cases[] = {
		{ Rect2(10, 20, 30, 40), Rect2(10, 20, 30, 40) },
		{ Rect2(10, 20, -4, 40), Rect2(6, 20, 4, 40) },
		{ Rect2(10, 20, 30, -5), Rect2(10, 15, 30, 5) },
		{ Rect2(0, 0, -3, -10), Rect2(-3, -10, 3, 10) },
		{ Rect2(1, 1, 0, 0), Rect2(1, 1, 0, 0) },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(CanvasDrawGeometry::normalize_rect(c.in), c.out);
	}
	const std::vector<Vector2> outline = canvas_geometry_points(CanvasDrawGeometry::rect_outline(Rect2(1, 2, 3, 10)));
	const std::vector<Vector2> expected = { Vector2(1, 2), Vector2(4, 2), Vector2(4, 12), Vector2(1, 12), Vector2(1, 2) };
	EXPECT_EQ(outline, expected);
}

TEST(CanvasDrawGeometry, EllipseOutlineIsARingOf64SegmentsClosedOnItsFirstPoint) {
	const Vector2 center(5, -3);
	const std::vector<Vector2> ring = canvas_geometry_points(CanvasDrawGeometry::ellipse_outline(center, 3, 5));
	ASSERT_EQ(ring.size(), 65u);
	EXPECT_EQ(ring[0], Vector2(8, -3));
	EXPECT_EQ(ring[64], ring[0]);
	const float step = 0.09817477f;
	for (int i = 0; i < 64; i++) {
		const float angle = i * step;
		EXPECT_EQ(ring[i], center + Vector2(std::cos(angle) * 3.0f, std::sin(angle) * 5.0f)) << i;
	}
	// A quarter turn lies on the minor axis.
	EXPECT_NEAR(ring[16].x, 5.0f, 1e-5f);
	EXPECT_NEAR(ring[16].y, 2.0f, 1e-5f);
}

TEST(CanvasDrawGeometry, ArcRunsFromTheStartAngleOverAtMostOneTurn) {
	// Two points: the start and the end of the span.
	std::vector<Vector2> arc = canvas_geometry_points(CanvasDrawGeometry::arc_points(Vector2(), 2, 2, 0, Math::PI / 2, 2));
	ASSERT_EQ(arc.size(), 2u);
	EXPECT_EQ(arc[0], Vector2(2, 0));
	EXPECT_NEAR(arc[1].x, 0.0f, 1e-6f);
	EXPECT_NEAR(arc[1].y, 2.0f, 1e-6f);

	// 0 to 10 radians is clamped to one full turn: the ends meet.
	arc = canvas_geometry_points(CanvasDrawGeometry::arc_points(Vector2(1, 1), 4, 2, 0, 10, 5));
	ASSERT_EQ(arc.size(), 5u);
	EXPECT_NEAR(arc[4].x, arc[0].x, 1e-5f);
	EXPECT_NEAR(arc[4].y, arc[0].y, 1e-5f);
	EXPECT_NEAR(arc[2].x, -3.0f, 1e-5f); // Half a turn on the major axis.
	// Backwards spans are clamped the same way.
	arc = canvas_geometry_points(CanvasDrawGeometry::arc_points(Vector2(), 1, 1, 0, -100, 3));
	EXPECT_NEAR(arc[1].x, -1.0f, 1e-5f);
}

TEST(CanvasDrawGeometry, DashedLinePatterns) {
	struct Case {
		float length;
		bool aligned;
		std::vector<float> ends; // Segment ends along x, in pairs.
	};
	const Case cases[] = {
		{ 10, false, { 0, 2, 4, 6, 8, 10 } },
		{ 10, true, { 0, 2, 4, 6, 8, 10 } },
		{ 9, false, { 0, 2, 4, 6 } },
		{ 9, true, { 0, 1.5, 3.5, 5.5, 7.5, 9 } },
		{ 2, true, { 0, 2 } },
		{ 3.5, false, { 0, 2 } },
	};
	for (const Case &c : cases) {
		Vector<Vector2> points;
		ASSERT_EQ(CanvasDrawGeometry::dashed_line(Vector2(0, 3), Vector2(c.length, 3), 2, c.aligned, points), CanvasDrawGeometry::DASHED_LINE_DASHES);
		ASSERT_EQ((size_t)points.size(), c.ends.size()) << c.length << " " << c.aligned;
		for (int i = 0; i < points.size(); i++) {
			EXPECT_FLOAT_EQ(points[i].x, c.ends[i]) << c.length << " " << c.aligned << " " << i;
			EXPECT_EQ(points[i].y, 3.0f);
		}
	}

	// Shorter than one dash, or no direction at all: one solid line.
	Vector<Vector2> points;
	EXPECT_EQ(CanvasDrawGeometry::dashed_line(Vector2(), Vector2(1, 0), 2, true, points), CanvasDrawGeometry::DASHED_LINE_SOLID);
	EXPECT_EQ(CanvasDrawGeometry::dashed_line(Vector2(4, 4), Vector2(4, 4), 2, false, points), CanvasDrawGeometry::DASHED_LINE_SOLID);
	EXPECT_TRUE(points.is_empty());
}

TEST(CanvasDrawGeometry, DashedLineRefusesPatternsPastThePointCap) {
	const float max = std::numeric_limits<float>::max();
	struct Case {
		Vector2 from, to;
		float dash;
	};
	const Case cases[] = {
		{ Vector2(), Vector2(1e9f, 0), 1e-3f }, // 1e12 dashes.
		{ Vector2(), Vector2(1, 0), 1e-30f },
		{ Vector2(-max, 0), Vector2(max, 0), 1 }, // The length overflows to infinity.
		{ Vector2(), Vector2((float)CanvasDrawGeometry::MAX_POINTS + 8, 0), 1 },
	};
	for (const Case &c : cases) {
		Vector<Vector2> points;
		EXPECT_EQ(CanvasDrawGeometry::dashed_line(c.from, c.to, c.dash, true, points), CanvasDrawGeometry::DASHED_LINE_TOO_MANY);
		EXPECT_EQ(CanvasDrawGeometry::dashed_line(c.from, c.to, c.dash, false, points), CanvasDrawGeometry::DASHED_LINE_TOO_MANY);
		EXPECT_TRUE(points.is_empty());
	}
	// Just below the cap a pattern is still made, with an even point count.
	Vector<Vector2> points;
	EXPECT_EQ(CanvasDrawGeometry::dashed_line(Vector2(), Vector2(100000, 0), 1, true, points), CanvasDrawGeometry::DASHED_LINE_DASHES);
	EXPECT_EQ(points.size(), 100000);
	EXPECT_EQ(points[points.size() - 1], Vector2(100000, 0));
}

TEST(CanvasDrawGeometry, AtlasUvsCoverTheRegion) {
	Vector<Vector2> uvs;
	uvs.push_back(Vector2(0, 0));
	uvs.push_back(Vector2(1, 1));
	uvs.push_back(Vector2(0.5, 0));
	const std::vector<Vector2> out = canvas_geometry_points(CanvasDrawGeometry::remap_atlas_uvs(uvs, Rect2(32, 16, 32, 16), Vector2(128, 64)));
	const std::vector<Vector2> expected = { Vector2(0.25, 0.25), Vector2(0.5, 0.5), Vector2(0.375, 0.25) };
	EXPECT_EQ(out, expected);
	// The caller's list is left alone.
	EXPECT_EQ(uvs[1], Vector2(1, 1));
}
