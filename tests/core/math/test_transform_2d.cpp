#include "core/math/transform_2d.h"

#include "core/math/rect2.h"
#include "test_utils.h"

#include <gtest/gtest.h>

namespace {

std::string str(const Transform2D &p_t) {
	return to_std(String(p_t));
}

bool near(const Vector2 &p_a, const Vector2 &p_b, real_t p_tolerance) {
	return Math::abs(p_a.x - p_b.x) <= p_tolerance && Math::abs(p_a.y - p_b.y) <= p_tolerance;
}

bool near(const Transform2D &p_a, const Transform2D &p_b, real_t p_tolerance) {
	return near(p_a.columns[0], p_b.columns[0], p_tolerance) && near(p_a.columns[1], p_b.columns[1], p_tolerance) && near(p_a.columns[2], p_b.columns[2], p_tolerance);
}

// Rotation 0.3, scale (2, 3), skew 0.2, position (5, 6).
const Transform2D DECOMPOSED(0.3f, Vector2(2, 3), 0.2f, Vector2(5, 6));

} // namespace

TEST(Transform2D, ConstructionAndMapping) {
	// A positive angle turns x toward +y.
	const Transform2D t(Math::HALF_PI, Vector2(10, 0));
	EXPECT_TRUE(near(t.xform(Vector2(1, 0)), Vector2(10, 1), 1e-6f));
	EXPECT_TRUE(near(t.xform_inverse(Vector2(10, 1)), Vector2(1, 0), 1e-6f));
	EXPECT_TRUE(near(t.basis_xform(Vector2(1, 0)), Vector2(0, 1), 1e-6f));

	const Transform2D m(1, 2, 3, 4, 5, 6);
	EXPECT_EQ(m.basis_xform(Vector2(1, 1)), Vector2(4, 6));
	EXPECT_EQ(m.basis_xform_inv(Vector2(1, 1)), Vector2(3, 7));
	EXPECT_EQ(m.xform(Vector2(1, 1)), Vector2(9, 12));
	EXPECT_EQ(m.xform_inverse(Vector2(6, 7)), Vector2(3, 7));
	EXPECT_EQ(m.determinant(), -2.0f);
	EXPECT_EQ(m.get_origin(), Vector2(5, 6));

	// Composition applies the right operand first.
	const Transform2D a(0.4f, Vector2(1, 2));
	const Vector2 p(0.7f, -3);
	EXPECT_TRUE(near((a * DECOMPOSED).xform(p), a.xform(DECOMPOSED.xform(p)), 1e-5f));
	EXPECT_EQ(m * Transform2D(), m);

	// Scalars act on all six components.
	EXPECT_EQ(m * 2.0f, Transform2D(2, 4, 6, 8, 10, 12));
	EXPECT_EQ(m / 2.0f, Transform2D(0.5f, 1, 1.5f, 2, 2.5f, 3));
}

TEST(Transform2D, DecompositionRoundTrips) {
	EXPECT_NEAR(DECOMPOSED.get_rotation(), 0.3f, 1e-6f);
	EXPECT_TRUE(near(DECOMPOSED.get_scale(), Vector2(2, 3), 1e-5f));
	EXPECT_NEAR(DECOMPOSED.get_skew(), 0.2f, 1e-5f);
	EXPECT_TRUE((DECOMPOSED.affine_inverse() * DECOMPOSED).is_equal_approx(Transform2D()));
	EXPECT_TRUE((DECOMPOSED * DECOMPOSED.affine_inverse()).is_equal_approx(Transform2D()));

	// inverse only transposes: right for rotations, wrong once scaled.
	const Transform2D rotation(1.1f, Vector2(3, 4));
	EXPECT_TRUE((rotation.inverse() * rotation).is_equal_approx(Transform2D()));
	const Transform2D scaled = Transform2D(1.1f, Vector2(3, 4)).scaled(Vector2(2, 2));
	EXPECT_FALSE((scaled.inverse() * scaled).is_equal_approx(Transform2D()));
	EXPECT_TRUE((scaled.affine_inverse() * scaled).is_equal_approx(Transform2D()));

	// No zero test: a singular basis gives infinities or NaN.
	const Transform2D singular = Transform2D(1, 2, 2, 4, 0, 0).affine_inverse();
	EXPECT_FALSE(singular.is_finite());
}

TEST(Transform2D, SkewAndMirror) {
	EXPECT_EQ(Transform2D().get_skew(), 0.0f);
	const Transform2D sheared(1, 0, 1, 1, 0, 0);
	EXPECT_NEAR(sheared.get_skew(), -Math::QUARTER_PI, 1e-6f);
	EXPECT_TRUE(near(Transform2D(0, Vector2(1, Math::sqrt(2.0f)), -Math::QUARTER_PI, Vector2()), sheared, 1e-6f));

	// set_skew keeps x and the length of y.
	Transform2D t = DECOMPOSED;
	t.set_skew(-0.5f);
	EXPECT_EQ(t.columns[0], DECOMPOSED.columns[0]);
	EXPECT_NEAR(t.get_skew(), -0.5f, 1e-5f);
	EXPECT_NEAR(t.columns[1].length(), DECOMPOSED.columns[1].length(), 1e-5f);

	// A mirrored basis reports a negative y scale, and set_rotation keeps it.
	EXPECT_EQ(Transform2D::FLIP_Y.get_scale(), Vector2(1, -1));
	Transform2D flipped = Transform2D::FLIP_Y;
	flipped.set_rotation(0.5f);
	EXPECT_TRUE(near(flipped.get_scale(), Vector2(1, -1), 1e-6f));
	EXPECT_NEAR(flipped.get_rotation(), 0.5f, 1e-6f);

	// set_rotation drops the skew and keeps the scale.
	Transform2D r = DECOMPOSED;
	r.set_rotation(-1.0f);
	EXPECT_NEAR(r.get_rotation(), -1.0f, 1e-6f);
	EXPECT_NEAR(r.get_skew(), 0.0f, 1e-6f);
	EXPECT_TRUE(near(r.get_scale(), Vector2(2, 3), 1e-5f));

	Transform2D s = DECOMPOSED;
	s.set_scale(Vector2(4, 0.5f));
	EXPECT_TRUE(near(s.get_scale(), Vector2(4, 0.5f), 1e-5f));
	EXPECT_NEAR(s.get_rotation(), 0.3f, 1e-6f);
}

TEST(Transform2D, IsConformal) {
	struct Case {
		const char *what;
		Transform2D t;
		bool conformal;
	};
	const Case cases[] = {
		{ "identity", Transform2D(), true },
		{ "rotation and uniform scale", Transform2D(0.7f, Vector2(3, 3), 0, Vector2(1, 1)), true },
		{ "mirror", Transform2D::FLIP_X, true },
		{ "non-uniform scale", Transform2D(0, Vector2(1, 2), 0, Vector2()), false },
		{ "skew", Transform2D(0, Vector2(1, 1), 0.3f, Vector2()), false },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(c.t.is_conformal(), c.conformal) << c.what;
	}
}

TEST(Transform2D, ParentAndLocalOperations) {
	const Transform2D t(1, 2, 3, 4, 5, 6);
	const real_t a = 0.6f;
	const real_t c = Math::cos(a), s = Math::sin(a);

	// rotated turns all three columns; rotated_local keeps the origin.
	const Transform2D rotated = t.rotated(a);
	EXPECT_TRUE(near(rotated, Transform2D(a, Vector2()) * t, 1e-5f));
	EXPECT_EQ(rotated.columns[2], Vector2(5 * c - 6 * s, 5 * s + 6 * c));
	const Transform2D local = t.rotated_local(a);
	EXPECT_EQ(local.columns[2], t.columns[2]);
	EXPECT_TRUE(near(local, t * Transform2D(a, Vector2()), 1e-5f));

	EXPECT_EQ(t.scaled(Vector2(2, 3)), Transform2D(2, 6, 6, 12, 10, 18));
	EXPECT_EQ(t.scaled_local(Vector2(2, 3)), Transform2D(2, 4, 9, 12, 5, 6));
	Transform2D axes = t;
	axes.scale_axes(Vector2(2, 3));
	EXPECT_EQ(axes, Transform2D(2, 6, 6, 12, 5, 6));

	EXPECT_EQ(t.translated(Vector2(1, 1)), Transform2D(1, 2, 3, 4, 6, 7));
	EXPECT_EQ(t.translated_local(Vector2(1, 1)), Transform2D(1, 2, 3, 4, 9, 12));
	Transform2D moved = t;
	moved.move_local(1, 1);
	EXPECT_EQ(moved, t.translated_local(Vector2(1, 1)));
	EXPECT_EQ(t.without_origin(), Transform2D(1, 2, 3, 4, 0, 0));

	// Gram-Schmidt on x then y; the origin stays.
	EXPECT_EQ(Transform2D(3, 0, 2, 5, 7, 8).orthonormalized(), Transform2D(1, 0, 0, 1, 7, 8));
	EXPECT_EQ(Transform2D(0, 0, 0, 2, 0, 0).orthonormalized(), Transform2D(0, 0, 0, 1, 0, 0));
}

TEST(Transform2D, Rectangles) {
	const Transform2D quarter(Math::HALF_PI, Vector2());
	const Rect2 r = quarter.xform(Rect2(0, 0, 2, 1));
	EXPECT_TRUE(near(r.position, Vector2(-1, 0), 1e-6f)) << to_std(String(r));
	EXPECT_TRUE(near(r.size, Vector2(1, 2), 1e-6f)) << to_std(String(r));

	const Transform2D m(2, 0, 0, 3, 10, 20);
	EXPECT_EQ(m.xform(Rect2(1, 1, 2, 2)), Rect2(12, 23, 4, 6));
	// xform_inverse uses the transposed basis.
	const Transform2D rot(0.5f, Vector2(4, -2));
	const Rect2 box(1, 2, 3, 4);
	const Rect2 back = rot.xform_inverse(rot.xform(box));
	EXPECT_TRUE(back.encloses(box.grow(-1e-4f)));
}

TEST(Transform2D, InterpolateWith) {
	// The short way: from rotation 3 to -3 passes +-pi, not 0.
	const Transform2D a(3.0f, Vector2());
	const Transform2D b(-3.0f, Vector2());
	const Transform2D mid = a.interpolate_with(b, 0.5f);
	EXPECT_NEAR(Math::abs(mid.get_rotation()), Math::PI, 1e-5f);

	const Transform2D from(0.2f, Vector2(1, 1), 0, Vector2(0, 0));
	const Transform2D to(0.6f, Vector2(3, 5), 0.4f, Vector2(10, -4));
	const Transform2D half = from.interpolate_with(to, 0.5f);
	EXPECT_NEAR(half.get_rotation(), 0.4f, 1e-5f);
	EXPECT_TRUE(near(half.get_scale(), Vector2(2, 3), 1e-5f));
	EXPECT_NEAR(half.get_skew(), 0.2f, 1e-5f);
	EXPECT_TRUE(near(half.get_origin(), Vector2(5, -2), 1e-6f));
	EXPECT_TRUE(near(from.interpolate_with(to, 1.0f), to, 1e-5f));
}

TEST(Transform2D, LookingAt) {
	const Transform2D t(0.4f, Vector2(2, 3), 0, Vector2(1, 1));
	const Transform2D looking = t.looking_at(Vector2(1, 5));
	EXPECT_NEAR(looking.get_rotation(), Math::HALF_PI, 1e-5f);
	EXPECT_TRUE(near(looking.get_scale(), Vector2(1, 1), 1e-5f));
	EXPECT_EQ(looking.get_origin(), Vector2(1, 1));

	// A target on the origin keeps the rotation and resets the scale.
	const Transform2D same = t.looking_at(Vector2(1, 1));
	EXPECT_NEAR(same.get_rotation(), 0.4f, 1e-6f);
	EXPECT_TRUE(near(same.get_scale(), Vector2(1, 1), 1e-6f));
}

TEST(Transform2D, PredicatesTextAndLayout) {
	const Transform2D n(NAN, 0, 0, 1, 0, 0);
	EXPECT_TRUE(n.is_same(n));
	EXPECT_FALSE(n == n);
	EXPECT_FALSE(n.is_finite());
	EXPECT_TRUE(Transform2D().is_equal_approx(Transform2D(1, 0, 0, 1, 0.000009f, 0)));
	EXPECT_FALSE(Transform2D().is_equal_approx(Transform2D(1, 0, 0, 1, 0.000011f, 0)));

	EXPECT_EQ(str(Transform2D()), "[X: (1.0, 0.0), Y: (0.0, 1.0), O: (0.0, 0.0)]");
	EXPECT_EQ(str(Transform2D(1, 2.5f, -3, 4, 5, 6)), "[X: (1.0, 2.5), Y: (-3.0, 4.0), O: (5.0, 6.0)]");
	EXPECT_EQ(Transform2D::FLIP_X, Transform2D(-1, 0, 0, 1, 0, 0));
	EXPECT_EQ(sizeof(Transform2D), 24u);
}
