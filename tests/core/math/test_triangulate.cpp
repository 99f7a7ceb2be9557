#include "core/math/triangulate.h"

#include "polygon_test_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

std::vector<int> indices(const Vector<int> &p_v) {
	return std::vector<int>(p_v.begin(), p_v.end());
}

// A simple polygon: star-shaped around the origin, counter-clockwise.
Poly random_star(std::mt19937 &p_rng, int p_count) {
	std::uniform_real_distribution<float> radius(0.3f, 1.5f);
	Poly poly;
	for (int i = 0; i < p_count; i++) {
		const float angle = 2.0f * 3.14159265f * (float)i / (float)p_count;
		const float r = radius(p_rng);
		poly.push_back(Vector2(r * std::cos(angle), r * std::sin(angle)));
	}
	return poly;
}

} // namespace

TEST(Triangulate, SpecifiedOutputs) {
	struct Case {
		const char *name;
		Poly contour;
		bool ok;
		std::vector<int> triangles;
	};
	const Case cases[] = {
		// The first ear tried is the first corner, with the last point before it.
		{ "ccw triangle", { { 0, 0 }, { 1, 0 }, { 0, 1 } }, true, { 2, 0, 1 } },
		{ "cw triangle", { { 0, 0 }, { 0, 1 }, { 1, 0 } }, true, { 0, 2, 1 } },
		{ "square", { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } }, true, { 3, 0, 1, 1, 2, 3 } },
		// The strict pass never cuts the flat corner itself.
		{ "flat corner", { { 0, 0 }, { 1, 0 }, { 2, 0 }, { 2, 1 }, { 0, 1 } }, true, { 4, 0, 1, 1, 2, 3, 3, 4, 1 } },
		// Zero area: reversed, stalls the strict pass, one flat triangle in the relaxed one.
		{ "collinear", { { 0, 0 }, { 1, 0 }, { 2, 0 } }, true, { 0, 2, 1 } },
		// Not simple: one triangle, then the relaxed pass stalls too.
		{ "bow-tie", { { 0, 0 }, { 1, 1 }, { 1, 0 }, { 0, 1 } }, false, { 3, 2, 1 } },
		{ "two points", { { 0, 0 }, { 1, 0 } }, false, {} },
		{ "empty", {}, false, {} },
	};
	for (const Case &c : cases) {
		Vector<int> out;
		EXPECT_EQ(Triangulate::triangulate(to_vector(c.contour), out), c.ok) << c.name;
		EXPECT_EQ(indices(out), c.triangles) << c.name;
	}
}

TEST(Triangulate, AppendsToExistingOutput) {
	Vector<int> out;
	out.push_back(7);
	EXPECT_TRUE(Triangulate::triangulate(to_vector({ { 0, 0 }, { 1, 0 }, { 0, 1 } }), out));
	EXPECT_EQ(indices(out), std::vector<int>({ 7, 2, 0, 1 }));
}

TEST(Triangulate, Area) {
	EXPECT_EQ(Triangulate::get_area(to_vector({ { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } })), 1.0f);
	EXPECT_EQ(Triangulate::get_area(to_vector({ { 0, 1 }, { 1, 1 }, { 1, 0 }, { 0, 0 } })), -1.0f);
	EXPECT_EQ(Triangulate::get_area(Vector<Vector2>()), 0.0f);
}

// Any simple polygon, in either direction, gives n - 2 counter-clockwise
// triangles over distinct corners that cover exactly its area.
TEST(Triangulate, RandomSimplePolygonsAreCovered) {
	std::mt19937 rng(12345);
	for (int round = 0; round < 40; round++) {
		const int n = 3 + round * 5;
		Poly poly = random_star(rng, n);
		if (round % 2) {
			poly = Poly(poly.rbegin(), poly.rend());
		}
		Vector<int> out;
		ASSERT_TRUE(Triangulate::triangulate(to_vector(poly), out)) << n;
		ASSERT_EQ(out.size(), 3 * (n - 2)) << n;
		double covered = 0.0;
		for (int t = 0; t < out.size(); t += 3) {
			ASSERT_TRUE(out[t] != out[t + 1] && out[t + 1] != out[t + 2] && out[t] != out[t + 2]);
			const double a = signed_area({ poly[out[t]], poly[out[t + 1]], poly[out[t + 2]] });
			EXPECT_GE(a, -1e-6) << "triangle " << t / 3 << " of " << n;
			covered += a;
		}
		EXPECT_NEAR(covered, std::fabs(signed_area(poly)), 1e-4) << n;
	}
}
