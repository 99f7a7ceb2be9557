#include "core/math/transform_blender.h"

#include "math_test_utils.h"
#include "test_utils.h"

#include <gtest/gtest.h>

namespace {

const Vector3 Z_AXIS(0, 0, 1);

std::string str(const Basis &p_b) {
	return to_std(String(p_b));
}

Basis blend(const Basis &p_prev, const Basis &p_curr, real_t p_fraction) {
	Basis r;
	TransformBlender::blend_basis(p_prev, p_curr, r, p_fraction);
	return r;
}

TransformBlender::Method classify(const Basis &p_basis) {
	Quaternion q;
	return TransformBlender::classify_basis(p_basis, q);
}

} // namespace

TEST(TransformBlender, Blend2D) {
	// Between a transform and its mirror: curr's basis exactly and a lerped origin.
	const Transform2D prev(0.3f, Vector2(2, 1), 0, Vector2(0, 0));
	const Transform2D curr = Transform2D::FLIP_X * Transform2D(0.5f, Vector2(4, 6));
	Transform2D r;
	TransformBlender::blend_2d(prev, curr, r, 0.25f);
	EXPECT_EQ(r.columns[0], curr.columns[0]);
	EXPECT_EQ(r.columns[1], curr.columns[1]);
	EXPECT_EQ(r.columns[2], Vector2(-1, 1.5f));

	// Otherwise the decomposed interpolation.
	const Transform2D other(0.9f, Vector2(10, 20));
	TransformBlender::blend_2d(prev, other, r, 0.5f);
	EXPECT_TRUE(r.is_equal_approx(prev.interpolate_with(other, 0.5f)));

	// The result may alias an input.
	Transform2D in_out = prev;
	TransformBlender::blend_2d(in_out, curr, in_out, 0.25f);
	EXPECT_EQ(in_out.columns[2], Vector2(-1, 1.5f));
}

TEST(TransformBlender, Classification) {
	struct Case {
		const char *what;
		Basis basis;
		TransformBlender::Method method;
	};
	const Case cases[] = {
		{ "identity", Basis(), TransformBlender::BLEND_ROTATION },
		{ "rotation", Basis::from_euler(Vector3(0.4f, 1.3f, -2.0f)), TransformBlender::BLEND_ROTATION },
		{ "uniform scale 2", Basis::from_scale(Vector3(2, 2, 2)), TransformBlender::BLEND_SCALED_ROTATION },
		{ "rotation with scale", Basis(Z_AXIS, 1.0f).scaled_local(Vector3(1, 2, 3)), TransformBlender::BLEND_SCALED_ROTATION },
		{ "zero column", Basis::from_scale(Vector3(1, 0, 1)), TransformBlender::BLEND_LINEAR },
		{ "mirror", Basis::FLIP_X, TransformBlender::BLEND_LINEAR },
		{ "mirror with scale", Basis::from_scale(Vector3(-2, 2, 2)), TransformBlender::BLEND_LINEAR },
		{ "shear", Basis(1, 0.1f, 0, 0, 1, 0, 0, 0, 1), TransformBlender::BLEND_LINEAR },
		// Within 0.01 of orthogonal counts as a rotation.
		{ "slight shear", Basis(Vector3(1, 0, 0), Vector3(0.004f, 1, 0).normalized(), Vector3(0, 0, 1)), TransformBlender::BLEND_ROTATION },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(classify(c.basis), c.method) << c.what;
	}

	EXPECT_TRUE(TransformBlender::is_orthogonal_within(Basis(), 0.0f));
	EXPECT_FALSE(TransformBlender::is_orthogonal_within(Basis(1, 0.2f, 0, 0, 1, 0, 0, 0, 1), 0.1f));
	EXPECT_TRUE(TransformBlender::is_orthogonal_within(Basis(1, 0.2f, 0, 0, 1, 0, 0, 0, 1), 0.3f));
}

TEST(TransformBlender, RotationsTakeTheShortWay) {
	// Equal rotations: linear, and the same basis comes back.
	const Basis r = Basis::from_euler(Vector3(0.2f, 0.5f, -0.7f));
	EXPECT_EQ(blend(r, r, 0.4f), r);

	// From 10 degrees to 350 degrees about z, halfway is the identity.
	const Basis a(Z_AXIS, Math::deg_to_rad(10.0f));
	const Basis b(Z_AXIS, Math::deg_to_rad(350.0f));
	EXPECT_TRUE(blend(a, b, 0.5f).is_equal_approx(Basis())) << str(blend(a, b, 0.5f));

	Transform3D result;
	TransformBlender::blend_3d(Transform3D(a, Vector3(0, 0, 0)), Transform3D(b, Vector3(2, 4, 6)), result, 0.5f);
	EXPECT_TRUE(result.basis.is_equal_approx(Basis()));
	EXPECT_EQ(result.origin, Vector3(1, 2, 3));

	// A quarter of a quarter turn.
	EXPECT_TRUE(blend(Basis(), Basis(Z_AXIS, Math::HALF_PI), 0.25f).is_equal_approx(Basis(Z_AXIS, Math::HALF_PI * 0.25f)));
}

TEST(TransformBlender, ScaledRotations) {
	// Equal rotations with scales 2 and 4: linear, scale 3 at the middle.
	const Basis s2 = Basis::from_scale(Vector3(2, 2, 2));
	const Basis s4 = Basis::from_scale(Vector3(4, 4, 4));
	EXPECT_EQ(blend(s2, s4, 0.5f), Basis::from_scale(Vector3(3, 3, 3)));

	// Different rotations: slerped rotation and blended scale.
	const Basis from = Basis(Z_AXIS, 0.2f).scaled_local(Vector3(2, 2, 2));
	const Basis to = Basis(Z_AXIS, 1.0f).scaled_local(Vector3(4, 4, 4));
	const Basis mid = blend(from, to, 0.5f);
	EXPECT_TRUE(near(mid.get_scale(), Vector3(3, 3, 3), 1e-5f)) << str(mid);
	EXPECT_TRUE(mid.get_rotation_quaternion().is_equal_approx(Quaternion(Z_AXIS, 0.6f)));

	// The method is the current basis's: prev a rotation, curr scaled.
	const Basis scaled_curr = Basis(Z_AXIS, 1.0f).scaled_local(Vector3(1, 3, 1));
	const Basis m1 = blend(Basis(), scaled_curr, 0.5f);
	EXPECT_TRUE(near(m1.get_scale(), Vector3(1, 2, 1), 1e-5f)) << str(m1);

	// Reverse: prev scaled by 2 at rotation 0, curr unscaled at 90 degrees. The
	// method is a plain rotation slerp of prev's raw basis: unit scale throughout.
	for (real_t f : { 0.0f, 0.3f, 0.5f, 1.0f }) {
		const Basis m2 = blend(s2, Basis(Z_AXIS, Math::HALF_PI), f);
		EXPECT_TRUE(near(m2.get_scale(), Vector3(1, 1, 1), 1e-5f)) << f << ": " << str(m2);
	}
}

TEST(TransformBlender, LinearFallbackKeepsAxesAlive) {
	// A zero column forces a linear blend.
	const Basis flat = Basis::from_scale(Vector3(1, 0, 1));
	const Basis full = Basis::from_scale(Vector3(1, 2, 1));
	EXPECT_EQ(blend(flat, full, 0.5f), Basis::from_scale(Vector3(1, 1, 1)));

	// A linear blend that empties a row gets 0.0001 on its diagonal.
	const Basis up = Basis::from_scale(Vector3(1, 1, 1));
	const Basis down = Basis::from_scale(Vector3(1, -1, 1));
	EXPECT_EQ(classify(down), TransformBlender::BLEND_LINEAR);
	EXPECT_EQ(blend(up, down, 0.5f), Basis(1, 0, 0, 0, 0.0001f, 0, 0, 0, 1));

	// A sheared basis blends element-wise.
	const Basis sheared(1, 0.5f, 0, 0, 1, 0, 0, 0, 1);
	EXPECT_EQ(blend(Basis(), sheared, 0.5f), Basis(1, 0.25f, 0, 0, 1, 0, 0, 0, 1));
}

TEST(TransformBlender, BuildingBlocks) {
	Basis b(Vector3(2, 0, 0), Vector3(1, 3, 0), Vector3(0, 0, 0));
	EXPECT_EQ(TransformBlender::orthonormalize_returning_scale(b), Vector3(2, 3, 0));
	EXPECT_EQ(b, Basis(Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 0)));

	const Quaternion q = TransformBlender::quaternion_of_rotation_basis(Basis(Z_AXIS, Math::HALF_PI));
	EXPECT_TRUE(q.is_equal_approx(Quaternion(0, 0, Math::SQRT12, Math::SQRT12))) << to_std(String(q));

	// The slerp of two rotation bases is itself a rotation.
	const Basis s = TransformBlender::slerp_rotation_bases(Basis(Vector3(1, 0, 0), 0.3f), Basis(Vector3(0, 1, 0), 2.0f), 0.7f);
	EXPECT_TRUE(s.is_orthonormal()) << str(s);
}
