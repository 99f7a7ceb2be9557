#include "core/math/vector2.h"

#include "core/math/vector2i.h"
#include "math_test_utils.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

void expect_vec(const Vector2 &p_v, float p_x, float p_y, const char *p_what = "") {
	EXPECT_EQ(p_v.x, p_x) << p_what;
	EXPECT_EQ(p_v.y, p_y) << p_what;
}

void expect_near(const Vector2 &p_v, float p_x, float p_y, const char *p_what = "") {
	EXPECT_NEAR(p_v.x, p_x, 1e-5f) << p_what;
	EXPECT_NEAR(p_v.y, p_y, 1e-5f) << p_what;
}

} // namespace

TEST(Vector2, LayoutAndConstants) {
	const Vector2 v(1.5f, -2.0f);
	const float *raw = reinterpret_cast<const float *>(&v);
	EXPECT_EQ(raw[0], 1.5f);
	EXPECT_EQ(raw[1], -2.0f);
	EXPECT_EQ(v[Vector2::AXIS_Y], -2.0f);
	expect_vec(Vector2(), 0, 0);
	expect_vec(Vector2::UP, 0, -1);
	expect_vec(Vector2::DOWN, 0, 1);
	EXPECT_TRUE(std::isinf(Vector2::INF.x));
	EXPECT_EQ(Vector2i::MIN, Vector2i(INT32_MIN, INT32_MIN));
	EXPECT_EQ(Vector2i::UP, Vector2i(0, -1));
}

TEST(Vector2, Normalization) {
	expect_vec(Vector2(3, 4).normalized(), 0.6f, 0.8f);
	expect_vec(Vector2(0, 0).normalized(), 0, 0);
	// A squared length that underflows to zero leaves the vector unchanged.
	expect_vec(Vector2(1e-30f, 0).normalized(), 1e-30f, 0);
	Vector2 v(1e-30f, -1e-30f);
	v.normalize();
	expect_vec(v, 1e-30f, -1e-30f);

	EXPECT_TRUE(Vector2(1, 0.0004f).is_normalized()); // Squared length 1.00000016.
	EXPECT_FALSE(Vector2(1.001f, 0).is_normalized());
	EXPECT_TRUE(Vector2(0.6f, 0.8f).is_normalized());

	expect_vec(Vector2(3, 4).limit_length(1), 0.6f, 0.8f);
	expect_vec(Vector2(3, 4).limit_length(10), 3, 4);
	expect_vec(Vector2(3, 4).limit_length(-1), -0.6f, -0.8f); // A negative limit reverses.
	expect_vec(Vector2(0, 0).limit_length(1), 0, 0);
	expect_vec(Vector2(1, 1).direction_to(Vector2(4, 5)), 0.6f, 0.8f);
	EXPECT_EQ(Vector2(1, 1).distance_to(Vector2(4, 5)), 5.0f);
	EXPECT_EQ(Vector2(1, 1).distance_squared_to(Vector2(4, 5)), 25.0f);
}

TEST(Vector2, MoveToward) {
	struct Case {
		Vector2 from, to;
		float delta;
		Vector2 expected;
	};
	const Case cases[] = {
		{ Vector2(0, 0), Vector2(10, 0), 3, Vector2(3, 0) },
		{ Vector2(0, 0), Vector2(10, 0), 20, Vector2(10, 0) }, // Overshoot lands on the target.
		{ Vector2(0, 0), Vector2(10, 0), -1, Vector2(-1, 0) }, // A negative delta moves away.
		{ Vector2(0, 0), Vector2(0.000005f, 0), 0, Vector2(0.000005f, 0) }, // Closer than the tolerance.
		{ Vector2(0, 0), Vector2(10, 0), NaN, Vector2(10, 0) },
	};
	for (const Case &c : cases) {
		const Vector2 r = c.from.move_toward(c.to, c.delta);
		EXPECT_EQ(r, c.expected) << c.delta;
	}
}

TEST(Vector2, AnglesAndRotation) {
	EXPECT_NEAR(Vector2(0, 1).angle(), Math::HALF_PI, 1e-6f);
	expect_near(Vector2::from_angle(Math::PI), -1, 0);
	EXPECT_NEAR(Vector2(1, 0).angle_to(Vector2(0, 1)), Math::HALF_PI, 1e-6f);
	EXPECT_NEAR(Vector2(1, 0).angle_to(Vector2(0, -1)), -Math::HALF_PI, 1e-6f);
	EXPECT_NEAR(Vector2(1, 1).angle_to_point(Vector2(1, 3)), Math::HALF_PI, 1e-6f);
	expect_near(Vector2(1, 0).rotated(Math::HALF_PI), 0, 1);
	expect_vec(Vector2(2, 3).orthogonal(), 3, -2);
	EXPECT_EQ(Vector2(2, 3).cross(Vector2(4, 5)), -2.0f);
	EXPECT_EQ(Vector2(3, 4).aspect(), 0.75f);
	EXPECT_EQ(Vector2i(3, 4).aspect(), 0.75f);
	EXPECT_TRUE(std::isinf(Vector2(3, 0).aspect()));
}

TEST(Vector2, ProjectionFamily) {
	expect_vec(Vector2(3, 4).project(Vector2(2, 0)), 3, 0);
	expect_vec(Vector2(1, -1).slide(Vector2(0, 1)), 1, 0);
	expect_vec(Vector2(1, -1).reflect(Vector2(0, 1)), -1, -1);
	expect_vec(Vector2(1, -1).bounce(Vector2(0, 1)), 1, 1);
	const Vector2 degenerate = Vector2(1, 2).project(Vector2(0, 0));
	EXPECT_TRUE(std::isnan(degenerate.x));
}

TEST(Vector2, ComponentRules) {
	expect_vec(Vector2(-1.5f, 2.5f).abs(), 1.5f, 2.5f);
	expect_vec(Vector2(-3, 0).sign(), -1, 0);
	expect_vec(Vector2(NaN, 2).sign(), 0, 1);
	expect_vec(Vector2(-1.5f, 1.5f).floor(), -2, 1);
	expect_vec(Vector2(-1.5f, 1.5f).ceil(), -1, 2);
	expect_vec(Vector2(-2.5f, 2.5f).round(), -3, 3); // Halves away from zero.

	expect_vec(Vector2(-1.5f, 1.5f).posmod(1), 0.5f, 0.5f);
	expect_vec(Vector2(1.5f, -1.5f).posmod(-1), -0.5f, -0.5f);
	const Vector2 zero = Vector2(-1, -2).posmod(1);
	EXPECT_FALSE(std::signbit(zero.x));
	EXPECT_FALSE(std::signbit(zero.y));
	expect_vec(Vector2(-1.5f, 7).posmodv(Vector2(1, 3)), 0.5f, 1);

	expect_vec(Vector2(0.125f, -0.125f).snappedf(0.25f), 0.25f, 0);
	expect_vec(Vector2(0.3f, 7.3f).snapped(Vector2(0, 2)), 0.3f, 8);

	// Inverted bounds: below min gives min, anything else max; NaN stays.
	expect_vec(Vector2(5, 15).clamp(Vector2(10, 10), Vector2(0, 0)), 10, 0);
	expect_vec(Vector2(5, 15).clampf(10, 0), 10, 0);
	EXPECT_TRUE(std::isnan(Vector2(NaN, 0).clampf(0, 1).x));
	expect_vec(Vector2(1, 5).min(Vector2(3, 2)), 1, 2);
	expect_vec(Vector2(1, 5).maxf(3), 3, 5);

	EXPECT_EQ(Vector2(1, 1).max_axis_index(), Vector2::AXIS_X);
	EXPECT_EQ(Vector2(1, 1).min_axis_index(), Vector2::AXIS_Y);
	EXPECT_EQ(Vector2(1, 2).max_axis_index(), Vector2::AXIS_Y);
	EXPECT_EQ(Vector2(1, 2).min_axis_index(), Vector2::AXIS_X);
	EXPECT_EQ(Vector2i(4, 4).max_axis_index(), Vector2i::AXIS_X);
	EXPECT_EQ(Vector2i(4, 4).min_axis_index(), Vector2i::AXIS_Y);
}

TEST(Vector2, Interpolation) {
	expect_vec(Vector2(1, 2).lerp(Vector2(3, 6), 0.5f), 2, 4);
	// Zero vectors have no angle: slerp falls back to lerp.
	expect_vec(Vector2(0, 0).slerp(Vector2(4, 2), 0.25f), 1, 0.5f);
	expect_vec(Vector2(4, 2).slerp(Vector2(0, 0), 0.25f), 3, 1.5f);
	// The direction turns and the length interpolates.
	const Vector2 half = Vector2(1, 0).slerp(Vector2(0, 3), 0.5f);
	EXPECT_NEAR(half.length(), 2.0f, 1e-6f);
	EXPECT_NEAR(half.angle(), Math::QUARTER_PI, 1e-6f);

	const Vector2 a(1, 2), b(5, -3), pre(0, 0), post(7, 1);
	EXPECT_EQ(a.cubic_interpolate(b, pre, post, 0), a);
	EXPECT_EQ(a.cubic_interpolate(b, pre, post, 1), b);
	const Vector2 timed = a.cubic_interpolate_in_time(b, pre, post, 0.3f, 1, -1, 2);
	expect_near(timed, a.cubic_interpolate(b, pre, post, 0.3f).x, a.cubic_interpolate(b, pre, post, 0.3f).y);

	const Vector2 c1(2, 5), c2(4, 5);
	EXPECT_EQ(a.bezier_interpolate(c1, c2, b, 0), a);
	EXPECT_EQ(a.bezier_interpolate(c1, c2, b, 1), b);
	expect_vec(a.bezier_derivative(c1, c2, b, 0), 3, 9);
	expect_vec(a.bezier_derivative(c1, c2, b, 1), 3, -24);
}

TEST(Vector2, Comparisons) {
	EXPECT_TRUE(Vector2(100000, 0).is_equal_approx(Vector2(100000.9f, 0)));
	EXPECT_FALSE(Vector2(0, 0).is_equal_approx(Vector2(0.000011f, 0)));
	EXPECT_TRUE(Vector2(0, 0).is_equal_approx(Vector2(0.000009f, 0)));
	EXPECT_FALSE(Vector2(NaN, 0).is_equal_approx(Vector2(NaN, 0)));
	EXPECT_TRUE(Vector2(NaN, 0).is_same(Vector2(NaN, 0)));
	EXPECT_FALSE(Vector2(NaN, 0) == Vector2(NaN, 0));
	EXPECT_TRUE(Vector2(0.000009f, -0.000009f).is_zero_approx());
	EXPECT_FALSE(Vector2(INFINITY, 0).is_finite());

	// Lexicographic order: y decides only when x is exactly equal.
	EXPECT_TRUE(Vector2(1, 5) < Vector2(2, 0));
	EXPECT_TRUE(Vector2(1, 2) < Vector2(1, 3));
	EXPECT_FALSE(Vector2(1, 3) < Vector2(1, 3));
	EXPECT_TRUE(Vector2(1, 3) <= Vector2(1, 3));
	EXPECT_TRUE(Vector2(2, 0) > Vector2(1, 5));
	EXPECT_TRUE(Vector2(1, 3) >= Vector2(1, 3));
	EXPECT_FALSE(Vector2(NaN, 0) < Vector2(1, 0));
	EXPECT_TRUE(Vector2i(1, 5) < Vector2i(2, 0));
	EXPECT_TRUE(Vector2i(1, 2) <= Vector2i(1, 2));
}

TEST(Vector2, Conversions) {
	EXPECT_EQ(Vector2i(Vector2(2.7f, -2.7f)), Vector2i(2, -2));
	EXPECT_EQ(Vector2i(Vector2(3.0e9f, -3.0e9f)), Vector2i(INT32_MAX, INT32_MIN));
	EXPECT_EQ(Vector2i(Vector2(NaN, INFINITY)), Vector2i(0, INT32_MAX));
	// Integers beyond 2^24 round to the nearest float.
	expect_vec(Vector2(Vector2i(16777217, -3)), 16777216.0f, -3.0f);
}

TEST(Vector2, Text) {
	struct Case {
		Vector2 v;
		const char *text;
	};
	const Case cases[] = {
		{ Vector2(1, 2.5f), "(1.0, 2.5)" },
		{ Vector2(123.456789f, 0), "(123.4568, 0.0)" },
		{ Vector2(NaN, -INFINITY), "(nan, -inf)" },
		{ Vector2(-0.1f, 1e10f), "(-0.1, 10000000000.0)" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(to_std(String(c.v)), c.text);
	}
	EXPECT_EQ(to_std(String(Vector2i(1, -2))), "(1, -2)");
	EXPECT_EQ(to_std(String(Vector2i::MIN)), "(-2147483648, -2147483648)");
}

TEST(Vector2i, ArithmeticWrapsAround) {
	EXPECT_EQ(Vector2i(INT32_MAX, 1) + Vector2i(1, 1), Vector2i(INT32_MIN, 2));
	EXPECT_EQ(Vector2i(INT32_MIN, 0) - Vector2i(1, 0), Vector2i(INT32_MAX, 0));
	EXPECT_EQ(Vector2i(65536, 3) * 65536, Vector2i(0, 196608));
	EXPECT_EQ(-Vector2i(INT32_MIN, 5), Vector2i(INT32_MIN, -5));
	EXPECT_EQ(Vector2i(INT32_MIN, 7) / Vector2i(-1, 2), Vector2i(INT32_MIN, 3));
	EXPECT_EQ(Vector2i(-7, 7) / 2, Vector2i(-3, 3));
	EXPECT_EQ(Vector2i(INT32_MIN, -4).abs(), Vector2i(INT32_MIN, 4));
	EXPECT_EQ(Vector2i(-9, 0).sign(), Vector2i(-1, 0));
	Vector2i v(1, 2);
	v += Vector2i(3, 4);
	v *= 2;
	EXPECT_EQ(v, Vector2i(8, 12));
}

TEST(Vector2i, LengthsUse64Bits) {
	EXPECT_EQ(Vector2i(3, 4).length_squared(), 25);
	EXPECT_EQ(Vector2i(3, 4).length(), 5.0);
	EXPECT_EQ(Vector2i(INT32_MAX, 0).length_squared(), (int64_t)INT32_MAX * INT32_MAX);
	// 2^63 does not fit a signed 64-bit value; the length reads it as unsigned.
	const Vector2i big(INT32_MIN, INT32_MIN);
	EXPECT_EQ(big.length_squared(), INT64_MIN);
	EXPECT_EQ(big.length(), std::sqrt(9223372036854775808.0));
	EXPECT_EQ(Vector2i(1, 1).distance_squared_to(Vector2i(4, 5)), 25);
	EXPECT_EQ(Vector2i(1, 1).distance_to(Vector2i(4, 5)), 5.0);
}

TEST(Vector2i, ComponentRules) {
	EXPECT_EQ(Vector2i(7, -7).snappedi(5), Vector2i(5, -5));
	EXPECT_EQ(Vector2i(8, -8).snappedi(5), Vector2i(10, -10));
	EXPECT_EQ(Vector2i(8, -8).snapped(Vector2i(0, 3)), Vector2i(8, -9));
	// A snapped value beyond the 32-bit range saturates.
	EXPECT_EQ(Vector2i(INT32_MAX, 0).snappedi(1431655764), Vector2i(INT32_MAX, 0));
	EXPECT_EQ(Vector2i(5, 15).clampi(10, 0), Vector2i(10, 0));
	EXPECT_EQ(Vector2i(5, 15).clamp(Vector2i(0, 0), Vector2i(4, 20)), Vector2i(4, 15));
	EXPECT_EQ(Vector2i(1, 5).mini(3), Vector2i(1, 3));
	EXPECT_EQ(Vector2i(1, 5).max(Vector2i(2, 2)), Vector2i(2, 5));
}
