// Transform interpolation between two physics ticks: the method the pair of
// bases allows, and the result of each method.

#include "core/math/transform_interpolator.h"

#include <gtest/gtest.h>

namespace {

TEST(TransformInterpolatorTest, TheBasesDecideTheMethod) {
	const Basis rot_a(Vector3(0, 1, 0), 0.3);
	const Basis rot_b(Vector3(1, 0, 0), 1.2);
	struct Case {
		Basis a;
		Basis b;
		TransformInterpolator::Method method;
	};
	const Case cases[] = {
		{ rot_a, rot_b, TransformInterpolator::INTERP_SLERP },
		{ rot_a, rot_b.scaled(Vector3(2, 2, 2)), TransformInterpolator::INTERP_SCALED_SLERP },
		// The current basis decides: scaled before, clean now.
		{ rot_a.scaled_local(Vector3(2, 1, 1)), rot_b, TransformInterpolator::INTERP_SLERP },
		// Nearly the same rotation.
		{ rot_a, rot_a, TransformInterpolator::INTERP_LERP },
		// An axis too short to normalise.
		{ rot_a, rot_b.scaled(Vector3(1, 0.001, 1)), TransformInterpolator::INTERP_LERP },
		// A mirror is not a rotation.
		{ rot_a, rot_b.scaled(Vector3(-1, 1, 1)), TransformInterpolator::INTERP_LERP },
		// Skewed axes.
		{ rot_a, Basis(Vector3(1, 0, 0), Vector3(0.5, 1, 0), Vector3(0, 0, 1)), TransformInterpolator::INTERP_LERP },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(TransformInterpolator::find_method(c.a, c.b), c.method) << &c - cases;
	}
}

TEST(TransformInterpolatorTest, EachMethodBlendsAsItShould) {
	// A quarter turn about y: halfway is an eighth turn of full length.
	const Transform3D from(Basis(), Vector3(0, 0, 0));
	const Transform3D to(Basis(Vector3(0, 1, 0), Math::PI / 2), Vector3(2, 4, 6));
	Transform3D half;
	TransformInterpolator::interpolate_transform_3d(from, to, half, 0.5);
	const Basis eighth(Vector3(0, 1, 0), Math::PI / 4);
	for (int r = 0; r < 3; r++) {
		for (int c = 0; c < 3; c++) {
			EXPECT_NEAR(half.basis.rows[r][c], eighth.rows[r][c], 1e-5);
		}
	}
	EXPECT_EQ(half.origin, Vector3(1, 2, 3));

	// Scaled: rotation blended spherically, scales linearly.
	const Transform3D to_scaled(Basis(Vector3(0, 1, 0), Math::PI / 2).scaled(Vector3(3, 3, 3)), Vector3());
	TransformInterpolator::interpolate_transform_3d(from, to_scaled, half, 0.5);
	const Vector3 scale = half.basis.get_scale_abs();
	EXPECT_NEAR(scale.x, 2.0, 1e-5);
	EXPECT_NEAR(scale.y, 2.0, 1e-5);
	EXPECT_NEAR(half.basis.orthonormalized().rows[0][2], eighth.rows[0][2], 1e-5);

	// Linear: element by element; a row blended to nothing gets a tiny
	// diagonal so the basis stays invertible.
	Basis out;
	const Basis neg(Vector3(-1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1));
	TransformInterpolator::interpolate_basis_linear(Basis(), neg, out, 0.5);
	EXPECT_EQ(out.rows[0], Vector3(0.0001f, 0, 0));
	EXPECT_EQ(out.rows[1], Vector3(0, 1, 0));
}

} // namespace
