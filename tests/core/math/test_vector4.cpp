#include "core/math/vector4.h"

#include "core/math/vector4i.h"
#include "math_test_utils.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

void expect_vec(const Vector4 &p_v, float p_x, float p_y, float p_z, float p_w) {
	EXPECT_EQ(p_v.x, p_x) << to_std(String(p_v));
	EXPECT_EQ(p_v.y, p_y) << to_std(String(p_v));
	EXPECT_EQ(p_v.z, p_z) << to_std(String(p_v));
	EXPECT_EQ(p_v.w, p_w) << to_std(String(p_v));
}

} // namespace

TEST(Vector4, LengthsAndNormalization) {
	EXPECT_EQ(Vector4(1, 2, 2, 4).length(), 5.0f);
	expect_vec(Vector4(1, 2, 2, 4).normalized(), 0.2f, 0.4f, 0.4f, 0.8f);
	// A zero squared length stores zeros, in place too.
	expect_vec(Vector4(1e-30f, 0, 0, -1e-30f).normalized(), 0, 0, 0, 0);
	Vector4 v(1e-30f, 0, 0, -1e-30f);
	v.normalize();
	expect_vec(v, 0, 0, 0, 0);
	EXPECT_TRUE(Vector4(0, 1, 0.0004f, 0).is_normalized());
	EXPECT_FALSE(Vector4(0, 0, 0, 1.001f).is_normalized());
	expect_vec(Vector4(1, 1, 1, 1).direction_to(Vector4(1, 1, 1, 3)), 0, 0, 0, 1);
	EXPECT_EQ(Vector4(1, 2, 3, 4).dot(Vector4(5, 6, 7, 8)), 70.0f);
	EXPECT_EQ(Vector4(0, 0, 0, 0).distance_to(Vector4(1, 2, 2, 4)), 5.0f);
}

TEST(Vector4, ComponentRules) {
	expect_vec(Vector4(-1.5f, 1.5f, -2.5f, NaN).sign(), -1, 1, -1, 0);
	expect_vec(Vector4(-1.5f, 1.5f, -2.5f, 2.5f).round(), -2, 2, -3, 3);
	expect_vec(Vector4(-1.5f, 1.5f, -2.5f, 2.5f).floor(), -2, 1, -3, 2);
	expect_vec(Vector4(2, -4, 0.5f, 1).inverse(), 0.5f, -0.25f, 2, 1);
	expect_vec(Vector4(-1.5f, 1.5f, -1, 4).posmod(1), 0.5f, 0.5f, 0, 0);
	expect_vec(Vector4(-1.5f, 1.5f, 7, 4).posmodv(Vector4(1, -1, 3, 5)), 0.5f, -0.5f, 1, 4);
	expect_vec(Vector4(0.125f, -0.125f, 1, 1).snapped(Vector4(0.25f, 0.25f, 0, 2)), 0.25f, 0, 1, 2);
	expect_vec(Vector4(5, 15, 7, -3).clampf(10, 0), 10, 0, 10, 10);
	expect_vec(Vector4(1, 5, 3, 0).min(Vector4(2, 2, 2, 2)), 1, 2, 2, 0);
	expect_vec(Vector4(1, 5, 3, 0).maxf(2), 2, 5, 3, 2);
	EXPECT_EQ(Vector4(1, 1, 1, 1).max_axis_index(), Vector4::AXIS_X);
	EXPECT_EQ(Vector4(1, 1, 1, 1).min_axis_index(), Vector4::AXIS_W);
	EXPECT_EQ(Vector4(0, 3, 3, 1).max_axis_index(), Vector4::AXIS_Y);
	EXPECT_EQ(Vector4(0, 3, 0, 1).min_axis_index(), Vector4::AXIS_Z);
	EXPECT_EQ(Vector4i(2, 2, 2, 2).max_axis_index(), Vector4i::AXIS_X);
	EXPECT_EQ(Vector4i(2, 2, 2, 2).min_axis_index(), Vector4i::AXIS_W);
}

TEST(Vector4, InterpolationAndComparisons) {
	expect_vec(Vector4(0, 2, 4, 6).lerp(Vector4(2, 2, 0, 10), 0.5f), 1, 2, 2, 8);
	const Vector4 a(1, 2, 3, 4), b(5, 1, -3, 0), pre(0, 0, 0, 0), post(9, 9, 9, 9);
	EXPECT_EQ(a.cubic_interpolate(b, pre, post, 0), a);
	EXPECT_EQ(a.cubic_interpolate(b, pre, post, 1), b);
	EXPECT_TRUE(a.cubic_interpolate_in_time(b, pre, post, 0.4f, 1, -1, 2).is_equal_approx(a.cubic_interpolate(b, pre, post, 0.4f)));

	EXPECT_TRUE(Vector4(100000, 0, 0, 0).is_equal_approx(Vector4(100000.9f, 0, 0, 0)));
	EXPECT_FALSE(Vector4(0, 0, 0, 0).is_equal_approx(Vector4(0, 0, 0, 0.000011f)));
	EXPECT_TRUE(Vector4(0, 0, 0, 0.000009f).is_zero_approx());
	EXPECT_TRUE(Vector4(0, 0, 0, NaN).is_same(Vector4(0, 0, 0, NaN)));
	EXPECT_FALSE(Vector4(0, 0, 0, -INFINITY).is_finite());

	EXPECT_TRUE(Vector4(1, 2, 3, 4) < Vector4(1, 2, 3, 5));
	EXPECT_TRUE(Vector4(1, 2, 4, 0) > Vector4(1, 2, 3, 5));
	EXPECT_TRUE(Vector4(1, 2, 3, 4) <= Vector4(1, 2, 3, 4));
	EXPECT_TRUE(Vector4(1, 2, 3, 4) >= Vector4(1, 2, 3, 4));
	EXPECT_FALSE(Vector4(1, 2, 3, 4) < Vector4(1, 2, 3, 4));
	EXPECT_TRUE(Vector4i(1, 2, 3, 4) < Vector4i(1, 3, 0, 0));
	EXPECT_FALSE(Vector4i(1, 2, 3, 4) > Vector4i(1, 2, 3, 4));
}

TEST(Vector4i, WrappingConversionsAndText) {
	EXPECT_EQ(Vector4i(INT32_MAX, 0, 0, 1) + Vector4i(1, 0, 0, 1), Vector4i(INT32_MIN, 0, 0, 2));
	EXPECT_EQ(-Vector4i(INT32_MIN, 1, 0, 0), Vector4i(INT32_MIN, -1, 0, 0));
	EXPECT_EQ(Vector4i(1, 2, 2, 4).length(), 5.0);
	EXPECT_EQ(Vector4i(1, 2, 2, 4).length_squared(), 25);
	EXPECT_EQ(Vector4i(-7, 7, 8, 0).snappedi(5), Vector4i(-5, 5, 10, 0));
	EXPECT_EQ(Vector4i(5, 15, 7, -3).clampi(10, 0), Vector4i(10, 0, 10, 10));
	EXPECT_EQ(Vector4i(INT32_MIN, -3, 0, 3).abs(), Vector4i(INT32_MIN, 3, 0, 3));

	EXPECT_EQ(Vector4i(Vector4(2.7f, -2.7f, 3.0e9f, NaN)), Vector4i(2, -2, INT32_MAX, 0));
	expect_vec(Vector4(Vector4i(1, -2, 3, 16777217)), 1, -2, 3, 16777216.0f);
	EXPECT_EQ(to_std(String(Vector4(1, 2.5f, -3, 0.25f))), "(1.0, 2.5, -3.0, 0.25)");
	EXPECT_EQ(to_std(String(Vector4i(1, -2, 3, 0))), "(1, -2, 3, 0)");
}
