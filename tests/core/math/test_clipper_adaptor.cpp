#include "core/math/clipper_adaptor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace ClipperAdaptor;

namespace {

PathD path(std::initializer_list<PointD> p_points) {
	PathD p;
	for (const PointD &pt : p_points) {
		p.push_back(pt);
	}
	return p;
}

PathsD paths(std::initializer_list<PathD> p_paths) {
	PathsD p;
	for (const PathD &pt : p_paths) {
		p.push_back(pt);
	}
	return p;
}

const PathD SQUARE = path({ { 0, 0 }, { 2, 0 }, { 2, 2 }, { 0, 2 } });

} // namespace

// Coordinates the integer library cannot take make the operation fail cleanly.
TEST(ClipperAdaptor, UnrepresentableCoordinatesFail) {
	const double nan = std::numeric_limits<double>::quiet_NaN();
	const double inf = std::numeric_limits<double>::infinity();
	for (double bad : { nan, inf, -inf, 1e30, 3e13 }) {
		ClipperD clipper(5);
		clipper.add_subject(paths({ SQUARE }));
		clipper.add_clip(paths({ path({ { 1, 1 }, { bad, 1 }, { 3, 3 } }) }));
		PathsD closed, open;
		closed.push_back(SQUARE);
		EXPECT_FALSE(clipper.execute(ClipType::UNION, FillRule::EVEN_ODD, closed, open)) << bad;
		EXPECT_TRUE(closed.is_empty());
		EXPECT_TRUE(inflate_paths(paths({ path({ { 0, 0 }, { bad, 0 }, { 1, 1 } }) }), 1.0, JoinType::ROUND, EndType::POLYGON, 2.0, 5).is_empty()) << bad;
	}
	// A delta that cannot be scaled fails too.
	EXPECT_TRUE(inflate_paths(paths({ SQUARE }), 1e300, JoinType::MITER, EndType::POLYGON, 2.0, 5).is_empty());
	// Large but representable coordinates work (the library's wide arithmetic).
	const PathsD big = union_paths(paths({ path({ { 0, 0 }, { 1e12, 0 }, { 1e12, 1e12 } }) }), FillRule::NON_ZERO, 5);
	ASSERT_EQ(big.size(), 1u);
	EXPECT_DOUBLE_EQ(area(big[0]), 5e23);
}

TEST(ClipperAdaptor, PrecisionRoundsCoordinates) {
	// Two decimal digits: 0.004 rounds to 0, 1.006 to 1.01.
	const PathsD out = union_paths(paths({ path({ { 0.004, 0 }, { 1.006, 0 }, { 1.006, 1 } }) }), FillRule::NON_ZERO, 2);
	ASSERT_EQ(out.size(), 1u);
	for (const PointD &p : out[0]) {
		EXPECT_TRUE(p.x == 0.0 || std::fabs(p.x - 1.01) < 1e-12) << p.x;
	}
}

TEST(ClipperAdaptor, ZeroDeltaReturnsPathsUnchanged) {
	const PathsD in = paths({ path({ { 0.123456789, 0 }, { 1, 0 }, { 1, 1 } }) });
	const PathsD out = inflate_paths(in, 0.0, JoinType::ROUND, EndType::POLYGON, 2.0, 5);
	ASSERT_EQ(out.size(), 1u);
	ASSERT_EQ(out[0].size(), 3u);
	EXPECT_EQ(out[0][0].x, 0.123456789);
}

TEST(ClipperAdaptor, OpenSubjectsComeBackSeparately) {
	ClipperD clipper(5);
	clipper.add_open_subject(paths({ path({ { -1, 1 }, { 3, 1 } }) }));
	clipper.add_subject(paths({ path({ { 5, 5 }, { 6, 5 }, { 6, 6 } }) }));
	clipper.add_clip(paths({ SQUARE }));
	PathsD closed, open;
	ASSERT_TRUE(clipper.execute(ClipType::INTERSECTION, FillRule::EVEN_ODD, closed, open));
	EXPECT_TRUE(closed.is_empty()); // The closed subject lies outside the clip.
	ASSERT_EQ(open.size(), 1u);
	ASSERT_EQ(open[0].size(), 2u);
	EXPECT_EQ(std::fabs(open[0][0].x - open[0][1].x), 2.0);
	EXPECT_EQ(open[0][0].y, 1.0);
}

TEST(ClipperAdaptor, SimplifyRemovesNearCollinearVertices) {
	struct Case {
		const char *name;
		PathD in;
		double epsilon;
		uint32_t kept;
	};
	const Case cases[] = {
		{ "collinear midpoints", path({ { 0, 0 }, { 1, 0 }, { 2, 0 }, { 2, 2 }, { 1, 2 }, { 0, 2 } }), 0.01, 4 },
		{ "step within epsilon", path({ { 0, 0 }, { 1, 0.005 }, { 2, 0 }, { 2, 2 }, { 0, 2 } }), 0.01, 4 },
		{ "step beyond epsilon", path({ { 0, 0 }, { 1, 0.05 }, { 2, 0 }, { 2, 2 }, { 0, 2 } }), 0.01, 5 },
		{ "never below three points", path({ { 0, 0 }, { 1, 0 }, { 2, 0 }, { 3, 0 } }), 0.01, 3 },
		{ "triangle kept", path({ { 0, 0 }, { 1, 0 }, { 2, 0 } }), 0.01, 3 },
	};
	for (const Case &c : cases) {
		const PathsD out = simplify_paths(paths({ c.in }), c.epsilon);
		ASSERT_EQ(out.size(), 1u);
		EXPECT_EQ(out[0].size(), c.kept) << c.name;
	}
	// Order is kept.
	const PathsD out = simplify_paths(paths({ path({ { 0, 0 }, { 1, 0 }, { 2, 0 }, { 2, 2 }, { 0, 2 } }) }), 0.01);
	ASSERT_EQ(out[0].size(), 4u);
	EXPECT_TRUE(out[0][0] == PointD(0, 0) && out[0][1] == PointD(2, 0) && out[0][2] == PointD(2, 2) && out[0][3] == PointD(0, 2));
}

TEST(ClipperAdaptor, Area) {
	EXPECT_EQ(area(SQUARE), 4.0);
	EXPECT_EQ(area(path({ { 0, 2 }, { 2, 2 }, { 2, 0 }, { 0, 0 } })), -4.0);
	EXPECT_EQ(area(path({ { 0, 0 }, { 2, 2 } })), 0.0);
}
