#include "core/math/vector3.h"

#include "core/math/basis.h"
#include "core/math/vector3i.h"
#include "math_test_utils.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

void expect_vec(const Vector3 &p_v, float p_x, float p_y, float p_z, const char *p_what = "") {
	EXPECT_EQ(p_v.x, p_x) << p_what;
	EXPECT_EQ(p_v.y, p_y) << p_what;
	EXPECT_EQ(p_v.z, p_z) << p_what;
}

void expect_near(const Vector3 &p_v, const Vector3 &p_expected, float p_tolerance = 1e-5f) {
	EXPECT_NEAR(p_v.x, p_expected.x, p_tolerance) << to_std(String(p_v));
	EXPECT_NEAR(p_v.y, p_expected.y, p_tolerance) << to_std(String(p_v));
	EXPECT_NEAR(p_v.z, p_expected.z, p_tolerance) << to_std(String(p_v));
}

} // namespace

TEST(Vector3, Constants) {
	expect_vec(Vector3::FORWARD, 0, 0, -1);
	expect_vec(Vector3::MODEL_FRONT, 0, 0, 1);
	expect_vec(Vector3::MODEL_LEFT, 1, 0, 0);
	expect_vec(Vector3::UP, 0, 1, 0);
	EXPECT_EQ(Vector3i::FORWARD, Vector3i(0, 0, -1));
	EXPECT_EQ(Vector3i::MAX, Vector3i(INT32_MAX, INT32_MAX, INT32_MAX));
}

TEST(Vector3, LengthsAndNormalization) {
	expect_vec(Vector3(2, 3, 6).normalized(), 2.0f / 7, 3.0f / 7, 6.0f / 7);
	EXPECT_EQ(Vector3(2, 3, 6).length(), 7.0f);
	// A zero squared length gives all zeros, even for a tiny nonzero vector.
	expect_vec(Vector3(1e-30f, 0, 0).normalized(), 0, 0, 0);
	EXPECT_TRUE(Vector3(1, 0.0004f, 0).is_normalized());
	EXPECT_FALSE(Vector3(1.001f, 0, 0).is_normalized());
	expect_near(Vector3(0, 6, 8).limit_length(5), Vector3(0, 3, 4));
	expect_vec(Vector3(0, 0, 0).move_toward(Vector3(0, 0, 10), 4), 0, 0, 4);
	expect_vec(Vector3(0, 0, 0).move_toward(Vector3(0, 0, 10), 11), 0, 0, 10);
	expect_vec(Vector3(1, 1, 1).direction_to(Vector3(1, 1, -4)), 0, 0, -1);
}

TEST(Vector3, CrossAnglesAndRotation) {
	expect_vec(Vector3(1, 0, 0).cross(Vector3(0, 1, 0)), 0, 0, 1);
	expect_vec(Vector3(1, 2, 3).cross(Vector3(4, 5, 6)), -3, 6, -3);
	EXPECT_NEAR(Vector3(1, 0, 0).angle_to(Vector3(0, 1, 0)), Math::HALF_PI, 1e-6f);
	EXPECT_NEAR(Vector3(1, 0, 0).signed_angle_to(Vector3(0, 1, 0), Vector3(0, 0, 1)), Math::HALF_PI, 1e-6f);
	EXPECT_NEAR(Vector3(1, 0, 0).signed_angle_to(Vector3(0, 1, 0), Vector3(0, 0, -1)), -Math::HALF_PI, 1e-6f);

	expect_near(Vector3(1, 0, 0).rotated(Vector3(0, 1, 0), Math::HALF_PI), Vector3(0, 0, -1));
	Vector3 v(0, 1, 0);
	v.rotate(Vector3(1, 0, 0), Math::HALF_PI);
	expect_near(v, Vector3(0, 0, 1));

	const Basis outer = Vector3(1, 2, 3).outer(Vector3(4, 5, 6));
	expect_vec(outer.rows[0], 4, 5, 6);
	expect_vec(outer.rows[1], 8, 10, 12);
	expect_vec(outer.rows[2], 12, 15, 18);
}

TEST(Vector3, AnyPerpendicular) {
	expect_vec(Vector3(0, 0, 2).get_any_perpendicular(), 0, 1, 0);
	const Vector3 tilted = Vector3(3, 1, 2).get_any_perpendicular();
	EXPECT_NEAR(tilted.dot(Vector3(3, 1, 2)), 0.0f, 1e-6f);
	EXPECT_NEAR(tilted.length(), 1.0f, 1e-6f);

	ErrorCapture capture;
	expect_vec(Vector3(0.000001f, 0, 0).get_any_perpendicular(), 0, 0, 0);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].function, "get_any_perpendicular");
	EXPECT_EQ(capture.errors[0].error, "Condition \"is_zero_approx()\" is true. Returning: Vector3(0, 0, 0)");
	EXPECT_EQ(capture.errors[0].message, "The Vector3 must not be zero.");
}

TEST(Vector3, Slerp) {
	// Opposite vectors have no rotation axis: the midpoint of lerp.
	expect_vec(Vector3(1, 0, 0).slerp(Vector3(-1, 0, 0), 0.5f), 0, 0, 0);
	expect_vec(Vector3(0, 0, 0).slerp(Vector3(2, 4, 6), 0.5f), 1, 2, 3);
	const Vector3 half = Vector3(1, 0, 0).slerp(Vector3(0, 2, 0), 0.5f);
	expect_near(half, Vector3(1.5f * Math::SQRT12, 1.5f * Math::SQRT12, 0));
	expect_near(Vector3(1, 0, 0).slerp(Vector3(0, 0, 1), 1), Vector3(0, 0, 1));
}

TEST(Vector3, ProjectionAndComponents) {
	expect_vec(Vector3(1, -1, 2).slide(Vector3(0, 1, 0)), 1, 0, 2);
	expect_vec(Vector3(1, -1, 2).bounce(Vector3(0, 1, 0)), 1, 1, 2);
	expect_vec(Vector3(1, -1, 2).reflect(Vector3(0, 1, 0)), -1, -1, -2);
	expect_vec(Vector3(3, 4, 5).project(Vector3(0, 0, 2)), 0, 0, 5);
	expect_vec(Vector3(2, -4, 0).inverse(), 0.5f, -0.25f, INFINITY);
	expect_vec(Vector3(-1.5f, 1.5f, -1).posmod(1), 0.5f, 0.5f, 0);
	expect_vec(Vector3(0.125f, -0.125f, 3).snappedf(0.25f), 0.25f, 0, 3);
	expect_vec(Vector3(5, 15, 7).clampf(10, 0), 10, 0, 10);
	EXPECT_EQ(Vector3(1, 1, 1).max_axis_index(), Vector3::AXIS_X);
	EXPECT_EQ(Vector3(1, 1, 1).min_axis_index(), Vector3::AXIS_Z);
	EXPECT_EQ(Vector3(1, 3, 3).max_axis_index(), Vector3::AXIS_Y);
	EXPECT_EQ(Vector3(2, 2, 3).min_axis_index(), Vector3::AXIS_Y);
	EXPECT_EQ(Vector3i(1, 1, 1).max_axis_index(), Vector3i::AXIS_X);
	EXPECT_EQ(Vector3i(1, 1, 1).min_axis_index(), Vector3i::AXIS_Z);
	EXPECT_EQ(Vector3i(0, 9, 9).max_axis_index(), Vector3i::AXIS_Y);
}

TEST(Vector3, Octahedron) {
	const Vector3 directions[] = {
		Vector3(0, 0, 1),
		Vector3(0, 0, -1),
		Vector3(1, 2, 3),
		Vector3(-1, 2, -3),
		Vector3(0.3f, -0.9f, -0.1f),
		Vector3(-5, -5, -5),
		Vector3(1, 0, 0),
	};
	for (const Vector3 &d : directions) {
		const Vector2 oct = d.octahedron_encode();
		EXPECT_GE(oct.x, 0.0f);
		EXPECT_LE(oct.x, 1.0f);
		EXPECT_GE(oct.y, 0.0f);
		EXPECT_LE(oct.y, 1.0f);
		expect_near(Vector3::octahedron_decode(oct), d.normalized(), 1e-6f);

		for (float sign : { 1.0f, -1.0f }) {
			const Vector2 t = d.tangent_octahedron_encode(sign);
			EXPECT_EQ(t.y >= 0.5f, sign > 0) << to_std(String(d));
			float decoded_sign = 0;
			const Vector3 tangent = Vector3::tangent_octahedron_decode(t, &decoded_sign);
			EXPECT_EQ(decoded_sign, sign);
			expect_near(tangent, d.normalized(), 1e-4f);
		}
	}
	// A NaN sign counts as negative.
	EXPECT_LT(Vector3(0, 0, 1).tangent_octahedron_encode(NaN).y, 0.5f);
	expect_vec(Vector3::octahedron_decode(Vector2(0.5f, 0.5f)), 0, 0, 1);
}

TEST(Vector3, ComparisonsAndText) {
	EXPECT_TRUE(Vector3(100000, 1, 0).is_equal_approx(Vector3(100000.9f, 1, 0)));
	EXPECT_FALSE(Vector3(0, 0, 0).is_equal_approx(Vector3(0, 0, 0.000011f)));
	EXPECT_TRUE(Vector3(NaN, 1, 2).is_same(Vector3(NaN, 1, 2)));
	EXPECT_FALSE(Vector3(NaN, 1, 2).is_same(Vector3(NaN, 1, 3)));
	EXPECT_FALSE(Vector3(0, NaN, 0).is_finite());
	EXPECT_TRUE(Vector3(1, 2, 3) < Vector3(1, 2, 4));
	EXPECT_TRUE(Vector3(1, 3, 0) > Vector3(1, 2, 9));
	EXPECT_TRUE(Vector3(1, 2, 3) <= Vector3(1, 2, 3));
	EXPECT_FALSE(Vector3(1, 2, 3) > Vector3(1, 2, 3));
	EXPECT_TRUE(Vector3i(0, 5, 5) < Vector3i(1, 0, 0));
	EXPECT_TRUE(Vector3i(1, 0, 5) >= Vector3i(1, 0, 5));

	EXPECT_EQ(to_std(String(Vector3(1, 2.5f, -3))), "(1.0, 2.5, -3.0)");
	EXPECT_EQ(to_std(String(Vector3i(1, -2, 3))), "(1, -2, 3)");
	EXPECT_EQ(Vector3i(Vector3(2.7f, -2.7f, 3.0e9f)), Vector3i(2, -2, INT32_MAX));
	expect_vec(Vector3(Vector3i(1, -2, 3)), 1, -2, 3);
}

TEST(Vector3i, WrappingAndLengths) {
	EXPECT_EQ(Vector3i(INT32_MAX, 0, 0) + Vector3i(1, 0, 0), Vector3i(INT32_MIN, 0, 0));
	EXPECT_EQ(Vector3i(INT32_MIN, 0, 1).abs(), Vector3i(INT32_MIN, 0, 1));
	EXPECT_EQ(Vector3i(2, 3, 6).length(), 7.0);
	const Vector3i big(INT32_MIN, INT32_MIN, INT32_MIN);
	EXPECT_EQ((uint64_t)big.length_squared(), 3ull << 62);
	EXPECT_EQ(big.length(), std::sqrt((double)(3ull << 62)));
	// The difference is formed in 32 bits before the 64-bit length.
	EXPECT_EQ(Vector3i(INT32_MIN, 0, 0).distance_squared_to(Vector3i(INT32_MAX, 0, 0)), 1);
	EXPECT_EQ(Vector3i(7, -7, 2).snappedi(5), Vector3i(5, -5, 0));
	EXPECT_EQ(Vector3i(5, 15, 7).clampi(10, 0), Vector3i(10, 0, 10));
	EXPECT_EQ(Vector3i(-4, 0, 9).sign(), Vector3i(-1, 0, 1));
}
