#include "core/math/transform_3d.h"

#include "core/math/aabb.h"
#include "core/math/plane.h"
#include "math_test_utils.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>

namespace {

std::string str(const Transform3D &p_t) {
	return to_std(String(p_t));
}

const Vector3 UP(0, 1, 0);

// The per-axis box bound written plainly, one compare per term.
AABB transform_3d_box_reference(const Transform3D &p_t, const AABB &p_box) {
	const Vector3 min = p_box.position;
	const Vector3 max = p_box.position + p_box.size;
	Vector3 lo;
	Vector3 hi;
	for (int i = 0; i < 3; i++) {
		lo[i] = hi[i] = p_t.origin[i];
		for (int j = 0; j < 3; j++) {
			const real_t e = p_t.basis[i][j] * min[j];
			const real_t f = p_t.basis[i][j] * max[j];
			if (e < f) {
				lo[i] += e;
				hi[i] += f;
			} else {
				lo[i] += f;
				hi[i] += e;
			}
		}
	}
	return AABB(lo, hi - lo);
}

// The same bits (a signed zero must keep its sign); any NaN matches any NaN (which
// operand's payload an addition passes on is the compiler's choice).
bool transform_3d_same_bits(float p_a, float p_b) {
	return std::bit_cast<uint32_t>(p_a) == std::bit_cast<uint32_t>(p_b) || (Math::is_nan(p_a) && Math::is_nan(p_b));
}

bool transform_3d_same_bits(const AABB &p_a, const AABB &p_b) {
	for (int i = 0; i < 3; i++) {
		if (!transform_3d_same_bits(p_a.position[i], p_b.position[i]) || !transform_3d_same_bits(p_a.size[i], p_b.size[i])) {
			return false;
		}
	}
	return true;
}

} // namespace

TEST(Transform3D, MappingAndInverses) {
	const Transform3D rigid(Basis(Vector3(1, 2, 3).normalized(), 0.8f), Vector3(4, -5, 6));
	const Vector3 p(1.5f, -2, 0.25f);
	EXPECT_TRUE(near(rigid.xform_inverse(rigid.xform(p)), p, 1e-5f));
	EXPECT_TRUE((rigid.inverse() * rigid).is_equal_approx(Transform3D()));

	// With scale, xform_inverse is not the inverse; affine_inverse is.
	const Transform3D scaled(Basis::from_scale(Vector3(2, 4, 8)), Vector3(1, 2, 3));
	EXPECT_FALSE(near(scaled.xform_inverse(scaled.xform(p)), p, 1e-3f));
	EXPECT_TRUE(near(scaled.affine_inverse().xform(scaled.xform(p)), p, 1e-6f));
	EXPECT_TRUE((scaled.affine_inverse() * scaled).is_equal_approx(Transform3D()));
	EXPECT_EQ(scaled.affine_inverse(), Transform3D(Basis::from_scale(Vector3(0.5f, 0.25f, 0.125f)), Vector3(-0.5f, -0.5f, -0.375f)));

	const Transform3D m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12);
	EXPECT_EQ(m.xform(Vector3(1, 0, -1)), Vector3(8, 9, 10));
	EXPECT_EQ(m.xform_inverse(Vector3(11, 11, 11)), Vector3(-6, -6, -6));

	// Composition applies the right operand first.
	const Transform3D composed = rigid * scaled;
	EXPECT_TRUE(near(composed.xform(p), rigid.xform(scaled.xform(p)), 1e-5f));
	Transform3D in_place = rigid;
	in_place *= scaled;
	EXPECT_EQ(in_place, composed);

	EXPECT_EQ(m * 2.0f, Transform3D(2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24));
	EXPECT_EQ(m / 2.0f, Transform3D(0.5f, 1, 1.5f, 2, 2.5f, 3, 3.5f, 4, 4.5f, 5, 5.5f, 6));
}

TEST(Transform3D, Boxes) {
	// A box turned by 45 degrees about y grows to 2 sqrt 2 on x and z.
	const Transform3D turn(Basis(UP, Math::QUARTER_PI));
	const AABB box(Vector3(-1, -1, -1), Vector3(2, 2, 2));
	const AABB turned = turn.xform(box);
	const real_t diagonal = 2 * Math::sqrt(2.0f);
	EXPECT_TRUE(near(turned.size, Vector3(diagonal, 2, diagonal), 1e-5f)) << to_std(String(turned));
	EXPECT_TRUE(near(turned.get_center(), Vector3(), 1e-6f));

	EXPECT_EQ(Transform3D().xform_inverse(AABB(Vector3(1, 2, 3), Vector3(4, 5, 6))), AABB(Vector3(1, 2, 3), Vector3(4, 5, 6)));
	EXPECT_EQ(Transform3D(Basis::from_scale(Vector3(2, -1, 1)), Vector3(1, 0, 0)).xform(AABB(Vector3(0, 0, 0), Vector3(1, 1, 1))),
			AABB(Vector3(1, -1, 0), Vector3(2, 1, 1)));

	// The per-axis bound is never larger than the box of the eight corners.
	const Transform3D t(Basis::from_euler(Vector3(0.3f, -0.9f, 1.7f)).scaled(Vector3(1, 2, 0.5f)), Vector3(3, -1, 2));
	const AABB src(Vector3(-2, 0.5f, 1), Vector3(3, 1, 4));
	const AABB fast = t.xform(src);
	AABB corners(t.xform(src.position), Vector3());
	for (int i = 1; i < 8; i++) {
		const Vector3 c(i & 1 ? src.size.x : 0, i & 2 ? src.size.y : 0, i & 4 ? src.size.z : 0);
		corners.expand_in_place(t.xform(src.position + c));
	}
	EXPECT_TRUE(near(fast.position, corners.position, 1e-5f));
	EXPECT_TRUE(near(fast.size, corners.size, 1e-5f));
	// xform_inverse maps back to a box that encloses the original.
	const Transform3D rigid(Basis::from_euler(Vector3(0.3f, -0.9f, 1.7f)), Vector3(3, -1, 2));
	EXPECT_TRUE(rigid.xform_inverse(rigid.xform(src)).grow(1e-4f).encloses(src));
}

TEST(Transform3D, BoxesMatchPlainPerAxisBoundBitForBit) {
	std::mt19937 gen(20261217);
	std::uniform_real_distribution<float> coord(-100.0f, 100.0f);
	std::uniform_int_distribution<int> pick(0, 15);
	// Now and then a special value: the bound must treat them as the plain
	// compare does (NaN, signed zeros, infinities, negative sizes).
	const float specials[] = { 0.0f, -0.0f, NaN, std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(), 1e-30f, -1.0f, 1.0f };
	auto value = [&]() {
		const int k = pick(gen);
		return k < 8 ? specials[k] : coord(gen);
	};
	auto mostly = [&]() { return pick(gen) == 0 ? value() : coord(gen); };
	// Only zeros of both signs and units: sums of signed zeros show which
	// term each selection took.
	const float signs[] = { 0.0f, -0.0f, 1.0f, -1.0f };
	auto sign = [&]() { return signs[pick(gen) % 4]; };
	for (int n = 0; n < 20000; n++) {
		const bool odd = n % 4 < 2;
		auto draw = [&]() { return n % 4 == 0 ? value() : n % 4 == 1 ? sign() : mostly(); };
		Transform3D t;
		for (int i = 0; i < 3; i++) {
			for (int j = 0; j < 3; j++) {
				t.basis[i][j] = draw();
			}
			t.origin[i] = draw();
		}
		const AABB box(Vector3(draw(), draw(), draw()), Vector3(draw(), draw(), draw()));
		const AABB got = t.xform(box);
		const AABB want = transform_3d_box_reference(t, box);
		ASSERT_TRUE(transform_3d_same_bits(got, want)) << n << ": " << to_std(String(got)) << " != " << to_std(String(want));

		if (!odd && box.size.x >= 0 && box.size.y >= 0 && box.size.z >= 0 && t.is_finite() && box.is_finite()) {
			// Close to the box of the eight transformed corners.
			AABB corners(t.xform(box.position), Vector3());
			for (int c = 1; c < 8; c++) {
				corners.expand_in_place(t.xform(box.get_endpoint(c)));
			}
			ASSERT_TRUE(near(got.position, corners.position, 0.1f)) << n;
			ASSERT_TRUE(near(got.get_end(), corners.get_end(), 0.1f)) << n;
		}
	}
}

TEST(Transform3D, Planes) {
	const Transform3D t(Basis(UP, 0.7f).scaled(Vector3(2, 3, 4)), Vector3(1, 2, 3));
	const Plane plane(Vector3(1, 2, -1).normalized(), 1.5f);
	const Plane moved = t.xform(plane);
	EXPECT_TRUE(moved.normal.is_normalized());
	// Points on the plane land on the moved plane.
	const Vector3 a = plane.get_center();
	const Vector3 b = a + plane.get_any_perpendicular_normal();
	const Vector3 c = a + plane.normal.cross(plane.get_any_perpendicular_normal());
	for (const Vector3 &p : { a, b, c }) {
		EXPECT_NEAR(moved.distance_to(t.xform(p)), 0.0f, 1e-5f);
	}
	// And back with the inverse.
	const Plane back = t.xform_inverse(moved);
	EXPECT_NEAR(back.distance_to(a), 0.0f, 1e-4f);
	const Transform3D rigid(Basis(UP, 0.7f), Vector3(1, 2, 3));
	EXPECT_TRUE(rigid.xform_inverse(rigid.xform(plane)).is_equal_approx(plane));

	EXPECT_EQ(Transform3D(Basis(), Vector3(0, 0, 5)).xform(Plane(0, 0, 1, 1)), Plane(0, 0, 1, 6));
}

TEST(Transform3D, ParentAndLocalOperations) {
	// rotated moves the origin, rotated_local does not.
	const Transform3D at_x(Basis(), Vector3(1, 0, 0));
	EXPECT_TRUE(near(at_x.rotated(UP, Math::HALF_PI).origin, Vector3(0, 0, -1), 1e-6f));
	EXPECT_EQ(at_x.rotated_local(UP, Math::HALF_PI).origin, Vector3(1, 0, 0));
	Transform3D rotated = at_x;
	rotated.rotate(UP, Math::HALF_PI);
	EXPECT_EQ(rotated, at_x.rotated(UP, Math::HALF_PI));

	const Transform3D t(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12);
	EXPECT_EQ(t.scaled(Vector3(2, 2, 2)).origin, Vector3(20, 22, 24));
	EXPECT_EQ(t.scaled(Vector3(1, 2, 3)).basis, t.basis.scaled(Vector3(1, 2, 3)));
	EXPECT_EQ(t.scaled_local(Vector3(2, 2, 2)), Transform3D(t.basis.scaled_local(Vector3(2, 2, 2)), t.origin));

	EXPECT_EQ(t.translated(Vector3(1, 1, 1)).origin, Vector3(11, 12, 13));
	EXPECT_EQ(t.translated_local(Vector3(1, 0, 0)).origin, Vector3(11, 15, 19));
	Transform3D moved = t;
	moved.move_local(1, 0, 0);
	EXPECT_EQ(moved, t.translated_local(Vector3(1, 0, 0)));

	const Transform3D sheared(Basis(2, 1, 0, 0, 3, 0, 0, 0, 4), Vector3(7, 8, 9));
	EXPECT_TRUE(sheared.orthonormalized().basis.is_orthonormal());
	EXPECT_EQ(sheared.orthonormalized().origin, Vector3(7, 8, 9));
	Transform3D kept = sheared;
	kept.orthogonalize_keeping_scale();
	EXPECT_TRUE(kept.basis.is_orthogonal());
	EXPECT_TRUE(near(kept.basis.get_scale(), sheared.basis.get_scale(), 1e-5f));
}

TEST(Transform3D, LookingAt) {
	ErrorCapture capture;
	const Transform3D t(Basis::from_scale(Vector3(3, 3, 3)), Vector3(1, 1, 1));
	const Transform3D looking = t.looking_at(Vector3(1, 1, -4));
	EXPECT_TRUE(looking.basis.is_equal_approx(Basis()));
	EXPECT_EQ(looking.origin, Vector3(1, 1, 1));

	Transform3D placed;
	placed.place_looking_at(Vector3(0, 0, 5), Vector3(5, 0, 5), UP, true);
	EXPECT_EQ(placed.origin, Vector3(0, 0, 5));
	EXPECT_TRUE(near(placed.basis.get_column(2), Vector3(1, 0, 0), 1e-6f));
	EXPECT_TRUE(capture.errors.empty());

	// Colinear with up: the warning of the basis operation.
	(void)t.looking_at(Vector3(1, 9, 1));
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].function, "looking_at");
}

TEST(Transform3D, InterpolateWith) {
	const Transform3D small(Basis::from_scale(Vector3(1, 1, 1)), Vector3(0, 0, 0));
	const Transform3D large(Basis::from_scale(Vector3(3, 3, 3)), Vector3(2, 4, 6));
	const Transform3D mid = small.interpolate_with(large, 0.5f);
	EXPECT_TRUE(near(mid.basis.get_scale(), Vector3(2, 2, 2), 1e-6f));
	EXPECT_EQ(mid.origin, Vector3(1, 2, 3));

	// Between rotations of 0 and 180 degrees it passes 90 degrees.
	const Transform3D half_turn(Basis(UP, Math::PI));
	const Transform3D quarter = Transform3D().interpolate_with(half_turn, 0.5f);
	EXPECT_TRUE(quarter.basis.is_equal_approx(Basis(UP, Math::HALF_PI)) || quarter.basis.is_equal_approx(Basis(UP, -Math::HALF_PI))) << str(quarter);

	// Rotation and scale blend independently.
	const Transform3D a(Basis(UP, 0.2f).scaled_local(Vector3(1, 2, 3)));
	const Transform3D b(Basis(UP, 1.0f).scaled_local(Vector3(3, 2, 1)));
	const Transform3D ab = a.interpolate_with(b, 0.5f);
	EXPECT_TRUE(near(ab.basis.get_scale(), Vector3(2, 2, 2), 1e-5f));
	EXPECT_TRUE(ab.basis.get_rotation_quaternion().is_equal_approx(Quaternion(UP, 0.6f)));
}

TEST(Transform3D, PredicatesTextAndLayout) {
	const Transform3D n(Basis(), Vector3(NAN, 0, 0));
	EXPECT_TRUE(n.is_same(n));
	EXPECT_FALSE(n == n);
	EXPECT_FALSE(n.is_finite());
	EXPECT_TRUE(Transform3D().is_equal_approx(Transform3D(Basis(), Vector3(0, 0.000009f, 0))));
	EXPECT_FALSE(Transform3D().is_equal_approx(Transform3D(Basis(), Vector3(0, 0.000011f, 0))));

	EXPECT_EQ(str(Transform3D()), "[X: (1.0, 0.0, 0.0), Y: (0.0, 1.0, 0.0), Z: (0.0, 0.0, 1.0), O: (0.0, 0.0, 0.0)]");
	// The basis columns are printed, not its rows.
	EXPECT_EQ(str(Transform3D(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12)), "[X: (1.0, 4.0, 7.0), Y: (2.0, 5.0, 8.0), Z: (3.0, 6.0, 9.0), O: (10.0, 11.0, 12.0)]");
	EXPECT_EQ(Transform3D::FLIP_Y.basis, Basis::FLIP_Y);
	EXPECT_EQ(Transform3D::FLIP_Z.origin, Vector3());
	EXPECT_EQ(sizeof(Transform3D), 48u);
	EXPECT_EQ(offsetof(Transform3D, origin), 36u);
}
