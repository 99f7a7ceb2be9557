#include "core/math/quaternion.h"

#include "core/math/basis.h"
#include "test_utils.h"

#include <gtest/gtest.h>

namespace {

std::string str(const Quaternion &p_q) {
	return to_std(String(p_q));
}

bool near(const Quaternion &p_a, const Quaternion &p_b, real_t p_tolerance) {
	return Math::abs(p_a.x - p_b.x) <= p_tolerance && Math::abs(p_a.y - p_b.y) <= p_tolerance && Math::abs(p_a.z - p_b.z) <= p_tolerance && Math::abs(p_a.w - p_b.w) <= p_tolerance;
}

// Equal as rotations: q and -q are the same rotation.
bool same_rotation(const Quaternion &p_a, const Quaternion &p_b, real_t p_tolerance) {
	return near(p_a, p_b, p_tolerance) || near(p_a, -p_b, p_tolerance);
}

const Quaternion ROT_Y_HALF_PI(Vector3(0, 1, 0), Math::HALF_PI);

} // namespace

TEST(Quaternion, HamiltonProductAppliesTheRightOperandFirst) {
	const Quaternion a(Vector3(1, 0, 0), 0.7f);
	const Quaternion b(Vector3(0, 0, 1), -1.3f);
	const Vector3 v(0.3f, -2, 5);
	EXPECT_TRUE((a * b).xform(v).is_equal_approx(a.xform(b.xform(v))));
	EXPECT_TRUE((Basis(a) * Basis(b)).is_equal_approx(Basis(a * b)));

	// i * j = k, j * i = -k.
	EXPECT_EQ(Quaternion(1, 0, 0, 0) * Quaternion(0, 1, 0, 0), Quaternion(0, 0, 1, 0));
	EXPECT_EQ(Quaternion(0, 1, 0, 0) * Quaternion(1, 0, 0, 0), Quaternion(0, 0, -1, 0));

	// xform agrees with the basis and xform_inverse undoes it.
	EXPECT_TRUE(a.xform(v).is_equal_approx(Basis(a).xform(v)));
	EXPECT_TRUE(a.xform_inverse(a.xform(v)).is_equal_approx(v));
	EXPECT_TRUE(ROT_Y_HALF_PI.xform(Vector3(1, 0, 0)).is_equal_approx(Vector3(0, 0, -1)));
}

TEST(Quaternion, ComponentOperators) {
	const Quaternion q(1, -2, 3, 4);
	EXPECT_EQ(q + Quaternion(1, 1, 1, 1), Quaternion(2, -1, 4, 5));
	EXPECT_EQ(q - Quaternion(1, 1, 1, 1), Quaternion(0, -3, 2, 3));
	EXPECT_EQ(-q, Quaternion(-1, 2, -3, -4));
	EXPECT_EQ(q * 2.0f, Quaternion(2, -4, 6, 8));
	EXPECT_EQ(2.0f * q, Quaternion(2, -4, 6, 8));
	EXPECT_EQ(q.inverse(), Quaternion(-1, 2, -3, 4));
	EXPECT_EQ(q.dot(Quaternion(1, 1, 1, 1)), 6.0f);
	EXPECT_EQ(q[1], -2.0f);
	// Division multiplies by the reciprocal taken once.
	const Quaternion odd(1, 2, 5, 7);
	const Quaternion divided = odd / 3.0f;
	const real_t reciprocal = 1.0f / 3.0f;
	EXPECT_EQ(divided, Quaternion(1 * reciprocal, 2 * reciprocal, 5 * reciprocal, 7 * reciprocal));
	EXPECT_NE(divided.w, 7.0f / 3.0f);
}

TEST(Quaternion, LengthAndNormalization) {
	const Quaternion q(0, 3, 0, 4);
	EXPECT_EQ(q.length(), 5.0f);
	EXPECT_EQ(q.normalized(), Quaternion(0, 0.6f, 0, 0.8f));
	EXPECT_FALSE(q.is_normalized());
	EXPECT_TRUE(q.normalized().is_normalized());
	// Unit test on the squared length with UNIT_TOLERANCE.
	EXPECT_TRUE(Quaternion(0, 0, 0, 1.0004f).is_normalized());
	EXPECT_FALSE(Quaternion(0, 0, 0, 1.0006f).is_normalized());
	// No zero test.
	Quaternion zero(0, 0, 0, 0);
	zero.normalize();
	EXPECT_TRUE(Math::is_nan(zero.w));
}

TEST(Quaternion, Slerp) {
	// Halfway to a quarter turn is an eighth turn.
	EXPECT_TRUE(near(Quaternion().slerp(ROT_Y_HALF_PI, 0.5f), Quaternion(Vector3(0, 1, 0), Math::QUARTER_PI), 1e-6f));
	for (real_t w : { 0.0f, 0.25f, 1.0f }) {
		const Quaternion expected(Vector3(0, 1, 0), Math::HALF_PI * w);
		EXPECT_TRUE(near(Quaternion().slerp(ROT_Y_HALF_PI, w), expected, 1e-6f)) << w;
	}

	// q to -q: the flip makes the target q itself.
	const Quaternion q = Quaternion(Vector3(1, 2, 3).normalized(), 1.1f);
	for (real_t w : { 0.0f, 0.3f, 0.5f, 1.0f }) {
		EXPECT_TRUE(near(q.slerp(-q, w), q, 1e-6f)) << w << ": " << str(q.slerp(-q, w));
	}

	// The short way round: from a turn of 10 degrees to one of 350 degrees passes 0.
	const Quaternion a(Vector3(0, 0, 1), Math::deg_to_rad(10.0f));
	const Quaternion b(Vector3(0, 0, 1), Math::deg_to_rad(350.0f));
	EXPECT_TRUE(same_rotation(a.slerp(b, 0.5f), Quaternion(), 1e-6f)) << str(a.slerp(b, 0.5f));

	// Closer than CMP_TOLERANCE: a plain linear blend, not renormalized.
	const Quaternion c(0, 0, 0, 1);
	const Quaternion d = Quaternion(0.004f, 0, 0, 1).normalized();
	ASSERT_LE(1 - c.dot(d), CMP_TOLERANCE);
	const Quaternion blend = c.slerp(d, 0.5f);
	EXPECT_EQ(blend, Quaternion(0.5f * d.x, 0, 0, 0.5f * c.w + 0.5f * d.w));
	EXPECT_LT(blend.length_squared(), 1.0f);
}

TEST(Quaternion, SlerpniDoesNotFlip) {
	const Quaternion q = Quaternion(Vector3(0, 1, 0), 0.6f);
	EXPECT_EQ(q.slerpni(-q, 0.5f), q);
	EXPECT_EQ(q.slerpni(q, 0.5f), q);
	// Without the flip, a blend past a half turn goes the long way.
	const Quaternion far_away(Vector3(0, 1, 0), 4.0f);
	EXPECT_TRUE(near(Quaternion().slerpni(far_away, 0.5f), Quaternion(Vector3(0, 1, 0), 2.0f), 1e-6f));
	EXPECT_TRUE(same_rotation(Quaternion().slerp(far_away, 0.5f), Quaternion(Vector3(0, 1, 0), 2.0f - Math::PI), 1e-6f));
}

TEST(Quaternion, AxisAngleLogAndExp) {
	const Quaternion q(Vector3(0, 0, 1), 1.2f);
	EXPECT_TRUE(q.get_axis().is_equal_approx(Vector3(0, 0, 1)));
	EXPECT_NEAR(q.get_angle(), 1.2f, 1e-6f);
	EXPECT_EQ(Quaternion(0, 0, 0, -1).get_angle(), Math::TAU);
	EXPECT_EQ(Quaternion(0, 0, 0, 1.5f).get_angle(), 0.0f);
	EXPECT_EQ(Quaternion().get_axis(), Vector3());

	// log holds the rotation vector; exp inverts it.
	const Quaternion l = q.log();
	EXPECT_TRUE(Vector3(l.x, l.y, l.z).is_equal_approx(Vector3(0, 0, 1.2f)));
	EXPECT_EQ(l.w, 0.0f);
	EXPECT_TRUE(near(l.exp(), q, 1e-6f));
	EXPECT_EQ(Quaternion().log(), Quaternion(0, 0, 0, 0));
	EXPECT_EQ(Quaternion(0, 0, 0, 0).exp(), Quaternion());

	// Close to the identity get_axis keeps the raw vector part, so the round
	// trip shrinks the rotation: 0.008 comes back as about 0.000032.
	const Quaternion small(Vector3(1, 0, 0), 0.008f);
	const Quaternion back = small.log().exp();
	EXPECT_NEAR(2 * back.x, 0.000032f, 0.000002f);
	EXPECT_EQ(back.y, 0.0f);

	// The axis is used as given; a zero axis gives the zero quaternion.
	EXPECT_EQ(Quaternion(Vector3(0, 0, 0), 1.0f), Quaternion(0, 0, 0, 0));
	EXPECT_TRUE(near(Quaternion(Vector3(0, 2, 0), 1.0f), Quaternion(Vector3(0, 1, 0), 1.0f), 1e-7f));
}

TEST(Quaternion, AngleTo) {
	const Quaternion q(Vector3(1, 0, 0), 0.9f);
	EXPECT_EQ(q.angle_to(-q), 0.0f);
	EXPECT_NEAR(Quaternion().angle_to(q), 0.9f, 1e-5f);
	EXPECT_NEAR(q.angle_to(Quaternion(Vector3(1, 0, 0), -0.4f)), 1.3f, 1e-5f);
}

TEST(Quaternion, ShortestArc) {
	struct Case {
		Vector3 from, to;
		Quaternion expected;
	};
	const Case cases[] = {
		{ Vector3(1, 0, 0), Vector3(1, 0, 0), Quaternion() },
		{ Vector3(2, 0, 0), Vector3(5, 0, 0), Quaternion() },
		// Opposite: a half turn about (1, 0, 0) x (0, 1, 0).
		{ Vector3(1, 0, 0), Vector3(-1, 0, 0), Quaternion(0, 0, 1, 0) },
		{ Vector3(1, 0, 0), Vector3(0, 1, 0), Quaternion(Vector3(0, 0, 1), Math::HALF_PI) },
		{ Vector3(0, 0, 3), Vector3(0, 2, 0), Quaternion(Vector3(-1, 0, 0), Math::HALF_PI) },
	};
	ErrorCapture capture;
	for (const Case &c : cases) {
		const Quaternion q(c.from, c.to);
		EXPECT_TRUE(near(q, c.expected, 1e-6f)) << str(q);
		EXPECT_TRUE(q.xform(c.from.normalized()).is_equal_approx(c.to.normalized()));
	}
	EXPECT_TRUE(capture.errors.empty());

	// A zero vector has dot 0 with anything: no rotation, no report.
	EXPECT_TRUE(Quaternion(Vector3(), Vector3(1, 0, 0)).is_equal_approx(Quaternion()));
	EXPECT_TRUE(capture.errors.empty());
}

TEST(Quaternion, EulerAgreesWithTheBasis) {
	const Vector3 e(0.3f, 0.7f, -1.1f);
	const Quaternion q = Quaternion::from_euler(e);
	EXPECT_TRUE(same_rotation(q, Basis::from_euler(e, EULER_ORDER_YXZ).get_quaternion(), 1e-6f)) << str(q);
	EXPECT_TRUE(q.get_euler().is_equal_approx(e));
	EXPECT_TRUE(q.get_euler(EULER_ORDER_ZYX).is_equal_approx(Basis(q).get_euler(EULER_ORDER_ZYX)));
}

TEST(Quaternion, SphericalCubicInterpolation) {
	const Quaternion pre(Vector3(0, 1, 0), -0.4f);
	const Quaternion from(Vector3(0, 1, 0), 0.1f);
	const Quaternion to = Quaternion(Vector3(1, 1, 0).normalized(), 0.9f);
	const Quaternion post(Vector3(1, 0, 0), 1.5f);

	EXPECT_TRUE(same_rotation(from.spherical_cubic_interpolate(to, pre, post, 0.0f), from, 1e-6f));
	EXPECT_TRUE(same_rotation(from.spherical_cubic_interpolate(to, pre, post, 1.0f), to, 1e-6f));

	// Evenly spaced keys: the timed form gives the same curve.
	for (real_t w : { 0.0f, 0.2f, 0.5f, 0.8f, 1.0f }) {
		const Quaternion plain = from.spherical_cubic_interpolate(to, pre, post, w);
		const Quaternion timed = from.spherical_cubic_interpolate_in_time(to, pre, post, w, 1, -1, 2);
		EXPECT_TRUE(near(plain, timed, 1e-5f)) << w << ": " << str(plain) << " " << str(timed);
		EXPECT_TRUE(plain.is_normalized()) << w;
	}

	// Along one axis the curve stays on that axis and follows the angles.
	const Quaternion r0(Vector3(0, 0, 1), 0.0f), r1(Vector3(0, 0, 1), 0.5f), r2(Vector3(0, 0, 1), 1.0f), r3(Vector3(0, 0, 1), 1.5f);
	const Quaternion mid = r1.spherical_cubic_interpolate(r2, r0, r3, 0.5f);
	EXPECT_TRUE(same_rotation(mid, Quaternion(Vector3(0, 0, 1), 0.75f), 1e-6f)) << str(mid);

	// Keys given with the opposite sign describe the same rotations.
	const Quaternion flipped = from.spherical_cubic_interpolate(-to, -pre, post, 0.4f);
	EXPECT_TRUE(same_rotation(flipped, from.spherical_cubic_interpolate(to, pre, post, 0.4f), 1e-5f));
}

TEST(Quaternion, PredicatesAndText) {
	const Quaternion n(NAN, 0, 0, 1);
	EXPECT_TRUE(n.is_same(n));
	EXPECT_FALSE(n == n);
	EXPECT_FALSE(n.is_finite());
	EXPECT_FALSE(n.is_equal_approx(n));
	EXPECT_TRUE(Quaternion(0, 0, 0, 1).is_equal_approx(Quaternion(0.000009f, 0, 0, 1)));
	EXPECT_FALSE(Quaternion(0, 0, 0, 1).is_equal_approx(Quaternion(0.000011f, 0, 0, 1)));

	// The components are written without a trailing ".0".
	EXPECT_EQ(str(Quaternion()), "(0, 0, 0, 1)");
	EXPECT_EQ(str(Quaternion(0.5f, 0, 0, 1.25f)), "(0.5, 0, 0, 1.25)");
	EXPECT_EQ(str(Quaternion(-2, 0.1f, NAN, INFINITY)), "(-2, 0.1, nan, inf)");

	EXPECT_EQ(sizeof(Quaternion), 16u);
	EXPECT_EQ(Quaternion::IDENTITY, Quaternion(0, 0, 0, 1));
}
