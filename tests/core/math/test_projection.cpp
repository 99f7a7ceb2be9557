#include "core/math/projection.h"

#include "core/math/aabb.h"
#include "core/math/plane.h"
#include "core/math/rect2.h"
#include "core/math/transform_3d.h"
#include "core/templates/vector.h"
#include "math_test_utils.h"
#include "test_utils.h"

#include <gtest/gtest.h>

namespace {

std::string str(const Projection &p_p) {
	return to_std(String(p_p));
}

// Flat element k: column k / 4, row k % 4.
real_t m(const Projection &p_p, int p_k) {
	return p_p.columns[p_k / 4][p_k % 4];
}

bool near(const Projection &p_a, const Projection &p_b, real_t p_tolerance) {
	for (int k = 0; k < 16; k++) {
		if (!(Math::abs(m(p_a, k) - m(p_b, k)) <= p_tolerance)) {
			return false;
		}
	}
	return true;
}

const Projection PERSPECTIVE = Projection::create_perspective(90, 1, 1, 3);

} // namespace

TEST(Projection, Perspective) {
	EXPECT_NEAR(m(PERSPECTIVE, 0), 1.0f, 1e-6f);
	EXPECT_NEAR(m(PERSPECTIVE, 5), 1.0f, 1e-6f);
	EXPECT_EQ(m(PERSPECTIVE, 10), -2.0f);
	EXPECT_EQ(m(PERSPECTIVE, 11), -1.0f);
	EXPECT_EQ(m(PERSPECTIVE, 14), -3.0f);
	EXPECT_EQ(m(PERSPECTIVE, 15), 0.0f);
	EXPECT_NEAR(PERSPECTIVE.get_z_near(), 1.0f, 1e-6f);
	EXPECT_NEAR(PERSPECTIVE.get_z_far(), 3.0f, 1e-6f);
	EXPECT_NEAR(PERSPECTIVE.get_fov(), 90.0f, 1e-4f);
	EXPECT_NEAR(PERSPECTIVE.get_aspect(), 1.0f, 1e-6f);
	EXPECT_FALSE(PERSPECTIVE.is_orthogonal());
	EXPECT_EQ(PERSPECTIVE.get_pixels_per_meter(1000), 500);
	EXPECT_NEAR(PERSPECTIVE.get_lod_multiplier(), 2.0f, 1e-6f);
	EXPECT_NEAR(PERSPECTIVE.get_viewport_half_extents().x, 1.0f, 1e-6f);
	EXPECT_NEAR(PERSPECTIVE.get_far_plane_half_extents().y, 3.0f, 1e-5f);

	// Degenerate input returns early: the create_ forms give the identity.
	ErrorCapture capture;
	EXPECT_EQ(Projection::create_perspective(60, 2, 1, 1), Projection());
	EXPECT_EQ(Projection::create_perspective(0, 1, 1, 10), Projection());
	EXPECT_EQ(Projection::create_perspective(60, 0, 1, 10), Projection());
	EXPECT_TRUE(capture.errors.empty());

	// flip_fov: the angle is the horizontal one.
	const Projection wide = Projection::create_perspective(90, 2, 1, 10, true);
	EXPECT_NEAR(wide.get_fov(), 90.0f, 1e-4f);
	EXPECT_NEAR(Projection::get_fovy(90, 0.5f), 53.130102f, 1e-4f);
	EXPECT_NEAR(wide.get_aspect(), 2.0f, 1e-5f);

	// A point on the near plane maps to depth -1, one on the far plane to 1.
	for (const real_t z : { 1.0f, 3.0f }) {
		const Vector4 clip = PERSPECTIVE.xform(Vector4(0.5f, -0.25f, -z, 1));
		EXPECT_NEAR(clip.z / clip.w, z == 1 ? -1.0f : 1.0f, 1e-6f);
	}

	// Moving the near plane keeps the far one.
	const Projection adjusted = PERSPECTIVE.perspective_znear_adjusted(2);
	EXPECT_NEAR(adjusted.get_z_near(), 2.0f, 1e-6f);
	EXPECT_NEAR(adjusted.get_z_far(), 3.0f, 1e-6f);
	EXPECT_EQ(adjusted.columns[0], PERSPECTIVE.columns[0]);
}

TEST(Projection, OrthogonalAndFit) {
	const Projection ortho = Projection::create_orthogonal(-1, 1, -1, 1, 0, 1);
	Projection expected = Projection::IDENTITY;
	expected.columns[2][2] = -2;
	expected.columns[3][2] = -1;
	EXPECT_EQ(ortho, expected);
	EXPECT_TRUE(ortho.is_orthogonal());

	// Sized by height unless flip_fov makes it the width.
	const Projection by_height = Projection::create_orthogonal_aspect(2, 2, 0, 1);
	EXPECT_EQ(m(by_height, 0), 0.5f);
	EXPECT_EQ(m(by_height, 5), 1.0f);
	const Projection by_width = Projection::create_orthogonal_aspect(2, 2, 0, 1, true);
	EXPECT_EQ(m(by_width, 0), 1.0f);
	EXPECT_EQ(m(by_width, 5), 2.0f);

	const Projection fit = Projection::create_fit_aabb(AABB(Vector3(0, 0, 0), Vector3(2, 2, 2)));
	for (int k : { 0, 5, 10, 15 }) {
		EXPECT_EQ(m(fit, k), 1.0f) << k;
	}
	for (int k : { 12, 13, 14 }) {
		EXPECT_EQ(m(fit, k), -1.0f) << k;
	}
}

TEST(Projection, Frustum) {
	const Projection f = Projection::create_frustum(-1, 3, -2, 2, 1, 5);
	EXPECT_EQ(m(f, 0), 0.5f);
	EXPECT_EQ(m(f, 5), 0.5f);
	EXPECT_EQ(m(f, 8), 0.5f);
	EXPECT_EQ(m(f, 9), 0.0f);
	EXPECT_EQ(m(f, 10), -1.5f);
	EXPECT_EQ(m(f, 11), -1.0f);
	EXPECT_EQ(m(f, 14), -2.5f);

	// Inverted or empty bounds are refused and leave the receiver unchanged.
	struct Case {
		real_t l, r, b, t, n, f;
		const char *error;
	};
	const Case cases[] = {
		{ 1, -1, -1, 1, 1, 2, "Condition \"p_right <= p_left\" is true." },
		{ -1, 1, 1, 1, 1, 2, "Condition \"p_top <= p_bottom\" is true." },
		{ -1, 1, -1, 1, 2, 2, "Condition \"p_far <= p_near\" is true." },
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		EXPECT_EQ(Projection::create_frustum(c.l, c.r, c.b, c.t, c.n, c.f), Projection());
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].error, c.error);
		EXPECT_EQ(capture.errors[0].function, "set_frustum");
		EXPECT_EQ(capture.errors[0].file, "core/math/projection.cpp");
	}

	// The size form centres the frustum on the offset.
	const Projection sized = Projection::create_frustum_aspect(2, 1, Vector2(1, 0), 1, 5);
	EXPECT_EQ(sized, Projection::create_frustum(0, 2, -1, 1, 1, 5));
}

TEST(Projection, StereoAndHmd) {
	// Mono stereo equals the symmetric frustum of the plain perspective.
	const Projection mono = Projection::create_perspective_hmd(90, 1, 1, 3, false, 0, 0.1f, 10);
	EXPECT_TRUE(near(mono, PERSPECTIVE, 1e-6f)) << str(mono) << "\n" << str(PERSPECTIVE);

	// The eyes are shifted and moved apart symmetrically.
	const Projection left = Projection::create_perspective_hmd(90, 1, 1, 3, false, 1, 0.1f, 10);
	const Projection right = Projection::create_perspective_hmd(90, 1, 1, 3, false, 2, 0.1f, 10);
	EXPECT_NEAR(m(left, 8), -m(right, 8), 1e-7f);
	EXPECT_NE(m(left, 8), 0.0f);
	EXPECT_NEAR(m(left, 12), -m(right, 12), 1e-7f);
	EXPECT_NE(m(left, 12), 0.0f);

	const Projection hmd_left = Projection::create_for_hmd(1, 1, 0.064f, 0.14f, 0.04f, 1.5f, 0.1f, 100);
	const Projection hmd_right = Projection::create_for_hmd(2, 1, 0.064f, 0.14f, 0.04f, 1.5f, 0.1f, 100);
	EXPECT_NEAR(m(hmd_left, 8), -m(hmd_right, 8), 1e-6f);
	EXPECT_EQ(m(hmd_left, 0), m(hmd_right, 0));
	EXPECT_EQ(m(hmd_left, 11), -1.0f);
	EXPECT_EQ(Projection::create_for_hmd(3, 1, 0.064f, 0.14f, 0.04f, 1.5f, 0.1f, 100), Projection());
}

TEST(Projection, Planes) {
	const Plane near_plane = PERSPECTIVE.get_projection_plane(Projection::PLANE_NEAR);
	EXPECT_TRUE(near_plane.is_equal_approx(Plane(Vector3(0, 0, 1), -1))) << to_std(String(near_plane));
	const Plane far_plane = PERSPECTIVE.get_projection_plane(Projection::PLANE_FAR);
	EXPECT_TRUE(far_plane.is_equal_approx(Plane(Vector3(0, 0, -1), 3))) << to_std(String(far_plane));
	// The side planes of a 90 degree frustum lean at 45 degrees, pointing out.
	const Plane left = PERSPECTIVE.get_projection_plane(Projection::PLANE_LEFT);
	EXPECT_TRUE(left.normal.is_equal_approx(Vector3(-Math::SQRT12, 0, Math::SQRT12))) << to_std(String(left));
	EXPECT_EQ(PERSPECTIVE.get_projection_plane(Projection::Planes(6)), Plane());

	// Planes moved by a transform.
	const Transform3D moved(Basis(), Vector3(0, 0, 10));
	const Vector<Plane> planes = PERSPECTIVE.get_projection_planes(moved);
	ASSERT_EQ(planes.size(), 6);
	EXPECT_TRUE(planes[Projection::PLANE_NEAR].is_equal_approx(Plane(Vector3(0, 0, 1), 9)));
	for (int i = 0; i < 6; i++) {
		// The camera's view axis lies inside every plane.
		EXPECT_LT(planes[i].distance_to(Vector3(0, 0, 8)), 0.0f) << i;
	}
}

TEST(Projection, Endpoints) {
	const Projection ortho = Projection::create_orthogonal(-1, 1, -1, 1, 0, 1);
	Vector3 points[8];
	ASSERT_TRUE(ortho.get_endpoints(Transform3D(), points));
	const Vector3 expected[8] = {
		Vector3(-1, 1, -1), Vector3(-1, -1, -1), Vector3(1, 1, -1), Vector3(1, -1, -1),
		Vector3(-1, 1, 0), Vector3(-1, -1, 0), Vector3(1, 1, 0), Vector3(1, -1, 0)
	};
	for (int i = 0; i < 8; i++) {
		EXPECT_TRUE(near(points[i], expected[i], 1e-6f)) << i << ": " << to_std(String(points[i]));
	}

	// Mapped through the transform.
	ASSERT_TRUE(PERSPECTIVE.get_endpoints(Transform3D(Basis(), Vector3(5, 0, 0)), points));
	EXPECT_TRUE(near(points[0], Vector3(2, 3, -3), 1e-5f)) << to_std(String(points[0]));
	EXPECT_TRUE(near(points[7], Vector3(6, -1, -1), 1e-5f)) << to_std(String(points[7]));

	// A degenerate matrix has no corners.
	ErrorCapture capture;
	EXPECT_FALSE(Projection::ZERO.get_endpoints(Transform3D(), points));
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"!res\" is true. Returning: false");
	EXPECT_EQ(capture.errors[0].function, "get_endpoints");
}

TEST(Projection, Inverse) {
	const Projection inv = PERSPECTIVE.inverse();
	EXPECT_TRUE(near(inv * PERSPECTIVE, Projection(), 1e-6f)) << str(inv * PERSPECTIVE);
	EXPECT_TRUE(near(PERSPECTIVE * inv, Projection(), 1e-6f));

	// Pivoting: a matrix whose leading element is zero.
	const Projection permuted(Vector4(0, 2, 0, 0), Vector4(3, 0, 0, 0), Vector4(0, 0, 0, 4), Vector4(0, 0, 5, 1));
	EXPECT_TRUE(near(permuted.inverse() * permuted, Projection(), 1e-6f)) << str(permuted.inverse());
	const Projection general(Vector4(2, 1, 0.5f, 0.25f), Vector4(-1, 3, 0, 2), Vector4(0.5f, 0.5f, 4, -1), Vector4(1, 0, 2, 5));
	EXPECT_TRUE(near(general.inverse() * general, Projection(), 1e-5f));
	EXPECT_NEAR(general.determinant() * general.inverse().determinant(), 1.0f, 1e-5f);

	// Each zero pivot is reported and leaves the matrix unchanged.
	struct Case {
		Projection p;
		const char *error;
	};
	const Case cases[] = {
		{ Projection::ZERO, "Condition \"0.0 == r0[0]\" is true." },
		{ Projection(Vector4(1, 0, 0, 0), Vector4(0, 0, 0, 0), Vector4(0, 0, 1, 0), Vector4(0, 0, 0, 1)), "Condition \"0.0 == r1[1]\" is true." },
		{ Projection(Vector4(1, 0, 0, 0), Vector4(0, 1, 0, 0), Vector4(0, 0, 0, 0), Vector4(0, 0, 0, 1)), "Condition \"0.0 == r2[2]\" is true." },
		{ Projection(Vector4(1, 0, 0, 0), Vector4(0, 1, 0, 0), Vector4(0, 0, 1, 0), Vector4(0, 0, 0, 0)), "Condition \"0.0 == r3[3]\" is true." },
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		EXPECT_EQ(c.p.inverse(), c.p) << c.error;
		ASSERT_EQ(capture.errors.size(), 1u) << c.error;
		EXPECT_EQ(capture.errors[0].error, c.error);
		EXPECT_EQ(capture.errors[0].function, "invert");
	}
}

TEST(Projection, SmallBuilders) {
	const Projection depth = Projection::create_depth_correction(true);
	EXPECT_EQ(m(depth, 5), -1.0f);
	EXPECT_EQ(m(depth, 10), -0.5f);
	EXPECT_EQ(m(depth, 14), 0.5f);
	EXPECT_EQ(m(depth, 0), 1.0f);
	Projection plain;
	plain.set_depth_correction(false, false, false);
	EXPECT_EQ(plain, Projection());
	plain.set_depth_correction(false, true, false);
	EXPECT_EQ(m(plain, 10), -1.0f);

	const Projection atlas = Projection::create_light_atlas_rect(Rect2(0.25f, 0.5f, 0.5f, 0.125f));
	EXPECT_EQ(atlas.xform(Vector4(1, 1, 0, 1)), Vector4(0.75f, 0.625f, 0, 1));

	Projection bias;
	bias.set_light_bias();
	EXPECT_EQ(bias.xform(Vector4(-1, 1, -1, 1)), Vector4(0, 1, 0, 1));

	EXPECT_EQ(PERSPECTIVE.flipped_y().columns[1], -PERSPECTIVE.columns[1]);
	const Projection jittered = PERSPECTIVE.jitter_offseted(Vector2(0.5f, -0.25f));
	EXPECT_EQ(jittered.columns[3], PERSPECTIVE.columns[3] + Vector4(0.5f, -0.25f, 0, 0));
	Projection zero;
	zero.set_zero();
	EXPECT_EQ(zero, Projection::ZERO);
}

TEST(Projection, ProductsAndConversions) {
	const Projection a(Vector4(1, 2, 3, 4), Vector4(5, 6, 7, 8), Vector4(9, 10, 11, 12), Vector4(13, 14, 15, 16));
	const Vector4 v(1, 0, -1, 2);
	EXPECT_EQ(a.xform(v), Vector4(18, 20, 22, 24));
	EXPECT_EQ(a.xform_inverse(v), Vector4(6, 14, 22, 30));
	EXPECT_TRUE(near(a * a, Projection(Vector4(90, 100, 110, 120), Vector4(202, 228, 254, 280), Vector4(314, 356, 398, 440), Vector4(426, 484, 542, 600)), 0));
	EXPECT_TRUE((a * PERSPECTIVE).xform(v).is_equal_approx(a.xform(PERSPECTIVE.xform(v))));
	EXPECT_EQ(Projection(Vector4(2, 0, 0, 0), Vector4(0, 3, 0, 0), Vector4(0, 0, 4, 0), Vector4(1, 2, 3, 1)).determinant(), 24.0f);

	const Transform3D t(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12);
	const Projection from_t(t);
	EXPECT_EQ(from_t.columns[0], Vector4(1, 4, 7, 0));
	EXPECT_EQ(from_t.columns[3], Vector4(10, 11, 12, 1));
	EXPECT_EQ(Transform3D(from_t), t);
	const Vector3 p(0.5f, -1, 2);
	const Vector4 mapped = from_t.xform(Vector4(p.x, p.y, p.z, 1));
	EXPECT_EQ(Vector3(mapped.x, mapped.y, mapped.z), t.xform(p));
}

TEST(Projection, PredicatesTextAndLayout) {
	EXPECT_EQ(str(Projection()), "[X: (1.0, 0.0, 0.0, 0.0), Y: (0.0, 1.0, 0.0, 0.0), Z: (0.0, 0.0, 1.0, 0.0), W: (0.0, 0.0, 0.0, 1.0)]");
	Projection n;
	n.columns[2][1] = NAN;
	EXPECT_TRUE(n.is_same(n));
	EXPECT_FALSE(n == n);
	EXPECT_EQ(sizeof(Projection), 64u);
	const Projection flat(Vector4(0, 1, 2, 3), Vector4(4, 5, 6, 7), Vector4(8, 9, 10, 11), Vector4(12, 13, 14, 15));
	const real_t *raw = reinterpret_cast<const real_t *>(&flat);
	for (int k = 0; k < 16; k++) {
		EXPECT_EQ(raw[k], real_t(k));
	}
}
