#include "core/math/basis.h"

#include "math_test_utils.h"
#include "test_utils.h"

#include <gtest/gtest.h>

namespace {

Basis rot_x(real_t p_a) {
	return Basis(1, 0, 0, 0, Math::cos(p_a), -Math::sin(p_a), 0, Math::sin(p_a), Math::cos(p_a));
}
Basis rot_y(real_t p_a) {
	return Basis(Math::cos(p_a), 0, Math::sin(p_a), 0, 1, 0, -Math::sin(p_a), 0, Math::cos(p_a));
}
Basis rot_z(real_t p_a) {
	return Basis(Math::cos(p_a), -Math::sin(p_a), 0, Math::sin(p_a), Math::cos(p_a), 0, 0, 0, 1);
}

bool near(const Basis &p_a, const Basis &p_b, real_t p_tolerance) {
	for (int i = 0; i < 3; i++) {
		for (int j = 0; j < 3; j++) {
			if (!(Math::abs(p_a.rows[i][j] - p_b.rows[i][j]) <= p_tolerance)) {
				return false;
			}
		}
	}
	return true;
}

std::string str(const Basis &p_b) {
	return to_std(String(p_b));
}

std::string str(const Vector3 &p_v) {
	return to_std(String(p_v));
}

} // namespace

TEST(Basis, EulerOrdersNameTheProductAndRoundTrip) {
	const Vector3 e(0.3f, 0.7f, -1.1f);
	const Basis x = rot_x(e.x), y = rot_y(e.y), z = rot_z(e.z);
	struct Case {
		EulerOrder order;
		Basis product;
	};
	const Case cases[] = {
		{ EULER_ORDER_XYZ, x * y * z },
		{ EULER_ORDER_XZY, x * z * y },
		{ EULER_ORDER_YXZ, y * x * z },
		{ EULER_ORDER_YZX, y * z * x },
		{ EULER_ORDER_ZXY, z * x * y },
		{ EULER_ORDER_ZYX, z * y * x },
	};
	for (const Case &c : cases) {
		const Basis b = Basis::from_euler(e, c.order);
		EXPECT_EQ(b, c.product) << "order " << c.order;
		EXPECT_TRUE(near(b.get_euler(c.order), e, 2e-6f)) << "order " << c.order << ": " << str(b.get_euler(c.order));
	}
	// YXZ is the default order.
	EXPECT_EQ(Basis::from_euler(e), Basis::from_euler(e, EULER_ORDER_YXZ));
	EXPECT_EQ(Basis::from_euler(e).get_euler(), Basis::from_euler(e).get_euler(EULER_ORDER_YXZ));
}

TEST(Basis, EulerExtractionShortcutsAndGimbalLock) {
	// A pure rotation about y by 2.0 takes the XYZ shortcut; the regular
	// formula would fold the angle below pi/2.
	const Vector3 xyz = rot_y(2.0f).get_euler(EULER_ORDER_XYZ);
	EXPECT_EQ(xyz.x, 0.0f);
	EXPECT_NEAR(xyz.y, 2.0f, 1e-6f);
	EXPECT_EQ(xyz.z, 0.0f);

	// The YXZ shortcut for a pure rotation about x.
	const Vector3 yxz = rot_x(2.5f).get_euler(EULER_ORDER_YXZ);
	EXPECT_NEAR(yxz.x, 2.5f, 1e-6f);
	EXPECT_EQ(yxz.y, 0.0f);
	EXPECT_EQ(yxz.z, 0.0f);

	// s <= -NEAR_ONE: the middle angle is exactly pi/2 and z is 0.
	const Basis locked = Basis::from_euler(Vector3(Math::HALF_PI, 0.5f, 0));
	const Vector3 e = locked.get_euler(EULER_ORDER_YXZ);
	EXPECT_EQ(e.x, Math::HALF_PI);
	EXPECT_EQ(e.y, Math::atan2(locked.rows[0][1], locked.rows[0][0]));
	EXPECT_NEAR(e.y, 0.5f, 1e-6f);
	EXPECT_EQ(e.z, 0.0f);

	// Gimbal lock in every order reproduces the matrix.
	for (int order = EULER_ORDER_XYZ; order <= EULER_ORDER_ZYX; order++) {
		for (real_t middle : { Math::HALF_PI, -Math::HALF_PI }) {
			Vector3 angles(0.4f, 0.4f, 0.4f);
			// The middle rotation of each order: XYZ/ZYX y, XZY/YZX z, YXZ/ZXY x.
			const int middle_axis[] = { 1, 2, 0, 2, 0, 1 };
			angles[middle_axis[order]] = middle;
			const Basis b = Basis::from_euler(angles, EulerOrder(order));
			const Vector3 back = b.get_euler(EulerOrder(order));
			EXPECT_EQ(Math::abs(back[middle_axis[order]]), Math::HALF_PI) << "order " << order;
			EXPECT_TRUE(near(Basis::from_euler(back, EulerOrder(order)), b, 2e-6f)) << "order " << order << ": " << str(back);
		}
	}

	// NaN takes the s >= NEAR_ONE branch.
	const Basis nan_basis(1, 0, NAN, 0, 1, 0, 0, 0, 1);
	EXPECT_EQ(nan_basis.get_euler(EULER_ORDER_XYZ).y, Math::HALF_PI);
}

TEST(Basis, InvalidEulerOrderIsReported) {
	ErrorCapture capture;
	const Basis b = Basis::from_euler(Vector3(0.1f, 0.2f, 0.3f));
	EXPECT_EQ(b.get_euler(EulerOrder(6)), Vector3());

	Basis unchanged = b;
	unchanged.set_euler(Vector3(1, 1, 1), EulerOrder(6));
	EXPECT_EQ(unchanged, b);

	ASSERT_EQ(capture.errors.size(), 2u);
	EXPECT_EQ(capture.errors[0].function, "get_euler");
	EXPECT_EQ(capture.errors[0].file, "core/math/basis.cpp");
	EXPECT_EQ(capture.errors[0].error, "Method/function failed. Returning: Vector3()");
	EXPECT_EQ(capture.errors[0].message, "Invalid parameter for get_euler(order)");
	EXPECT_EQ(capture.errors[1].function, "set_euler");
	EXPECT_EQ(capture.errors[1].error, "Method/function failed.");
	EXPECT_EQ(capture.errors[1].message, "Invalid Euler order parameter.");
}

TEST(Basis, ScaleCarriesTheDeterminantSign) {
	struct Case {
		Basis basis;
		Vector3 scale;
		Vector3 scale_abs;
	};
	const Case cases[] = {
		{ Basis::FLIP_X, Vector3(-1, -1, -1), Vector3(1, 1, 1) },
		{ Basis::from_scale(Vector3(2, 3, 4)), Vector3(2, 3, 4), Vector3(2, 3, 4) },
		{ Basis::from_scale(Vector3(2, -3, 4)), Vector3(-2, -3, -4), Vector3(2, 3, 4) },
		// Singular: the sign is 0.
		{ Basis(1, 0, 0, 0, 1, 0, 0, 0, 0), Vector3(0, 0, 0), Vector3(1, 1, 0) },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(c.basis.get_scale(), c.scale) << str(c.basis);
		EXPECT_EQ(c.basis.get_scale_abs(), c.scale_abs) << str(c.basis);
	}
	// Row lengths: (3 + 5 + 0) / 3 for the rows (3, 0, 0), (0, 4, 3), 0.
	EXPECT_FLOAT_EQ(Basis(3, 0, 0, 0, 4, 3, 0, 0, 0).get_uniform_scale(), 8.0f / 3.0f);

	// orthogonalize keeps the per-axis scale.
	Basis sheared(2, 1, 0, 0, 3, 0, 0, 0, 4);
	const Vector3 scale = sheared.get_scale();
	sheared.orthogonalize();
	EXPECT_TRUE(sheared.is_orthogonal());
	EXPECT_TRUE(near(sheared.get_scale(), scale, 1e-5f)) << str(sheared.get_scale());
}

TEST(Basis, RotationQuaternionRemovesScaleAndMirror) {
	const Quaternion q = (Basis::FLIP_X * Basis::from_scale(Vector3(2, 2, 2))).get_rotation_quaternion();
	EXPECT_EQ(q, Quaternion(1, 0, 0, 0));

	// get_quaternion is the raw trace method: a scaled basis gives a longer quaternion.
	const Basis scaled = Basis(Vector3(0, 1, 0), 0.8f).scaled(Vector3(4, 4, 4));
	EXPECT_GT(scaled.get_quaternion().length_squared(), 3.0f);
	EXPECT_TRUE(scaled.get_rotation_quaternion().is_equal_approx(Quaternion(Vector3(0, 1, 0), 0.8f)));

	// Each branch of the trace method round-trips a rotation.
	const Quaternion rotations[] = {
		Quaternion(Vector3(1, 0, 0), 3.0f),
		Quaternion(Vector3(0, 1, 0), 3.0f),
		Quaternion(Vector3(0, 0, 1), 3.0f),
		Quaternion(Vector3(1, 2, 3).normalized(), 0.5f),
	};
	for (const Quaternion &r : rotations) {
		const Quaternion back = Basis(r).get_quaternion();
		EXPECT_TRUE(back.is_equal_approx(r) || back.is_equal_approx(-r)) << to_std(String(back));
	}
}

TEST(Basis, QuaternionConversionDividesByTheSquaredLength) {
	const Quaternion unit(Vector3(0, 0, 1), 1.0f);
	EXPECT_TRUE(Basis(unit * 3.0f).is_equal_approx(Basis(unit)));
	const Basis zero(Quaternion(0, 0, 0, 0));
	EXPECT_FALSE(zero.is_finite());

	// set_quaternion_scale: the rotation's columns scaled.
	const Basis b(unit, Vector3(1, 2, 3));
	EXPECT_TRUE(b.get_scale().is_equal_approx(Vector3(1, 2, 3)));
	EXPECT_TRUE(b.get_rotation_quaternion().is_equal_approx(unit));
}

TEST(Basis, AxisAngleExtraction) {
	struct Case {
		const char *what;
		Basis basis;
		Vector3 axis;
		real_t angle;
	};
	const Case cases[] = {
		{ "identity", Basis(), Vector3(0, 1, 0), 0 },
		{ "half turn about z", Basis(-1, 0, 0, 0, -1, 0, 0, 0, 1), Vector3(0, 0, 1), Math::PI },
		{ "half turn about x", Basis(1, 0, 0, 0, -1, 0, 0, 0, -1), Vector3(1, 0, 0), Math::PI },
		{ "half turn about y", Basis(-1, 0, 0, 0, 1, 0, 0, 0, -1), Vector3(0, 1, 0), Math::PI },
		{ "0.5 about x", Basis(Vector3(1, 0, 0), 0.5f), Vector3(1, 0, 0), 0.5f },
		{ "2 about (1, 2, 2) / 3", Basis(Vector3(1, 2, 2) / 3, 2.0f), Vector3(1, 2, 2) / 3, 2.0f },
		// A symmetric matrix with every diagonal element -1: the zero fall-back axis.
		{ "minus identity", Basis(-1, 0, 0, 0, -1, 0, 0, 0, -1), Vector3(Math::SQRT12, Math::SQRT12, 0), Math::PI },
	};
	for (const Case &c : cases) {
		Vector3 axis;
		real_t angle = -1;
		c.basis.get_axis_angle(axis, angle);
		EXPECT_TRUE(near(axis, c.axis, 1e-5f)) << c.what << ": " << str(axis);
		EXPECT_NEAR(angle, c.angle, 1e-5f) << c.what;
	}

	// The axis is used as given: a non-unit axis scales the off-diagonal terms.
	const Basis raw(Vector3(0, 0, 2), Math::HALF_PI);
	EXPECT_NEAR(raw.rows[1][0], 2.0f, 1e-6f);
}

TEST(Basis, LookingAt) {
	ErrorCapture capture;
	EXPECT_EQ(Basis::looking_at(Vector3(0, 0, -1)), Basis());
	EXPECT_TRUE(near(Basis::looking_at(Vector3(0, 0, -1), Vector3(0, 1, 0), true), Basis(Vector3(0, 1, 0), Math::PI), 1e-6f));
	const Basis skewed = Basis::looking_at(Vector3(3, 0, 0));
	EXPECT_TRUE(near(skewed.xform(Vector3(0, 0, -1)), Vector3(1, 0, 0), 1e-6f));
	EXPECT_TRUE(skewed.is_orthonormal());
	EXPECT_TRUE(capture.errors.empty());

	// Colinear with the up vector: a warning and a basis built on a perpendicular.
	const Basis colinear = Basis::looking_at(Vector3(0, 1, 0));
	EXPECT_EQ(colinear, Basis(Vector3(0, 0, -1), Vector3(1, 0, 0), Vector3(0, -1, 0))) << str(colinear);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].type, ERROR_TYPE_WARNING);
	EXPECT_EQ(capture.errors[0].function, "looking_at");
	EXPECT_EQ(capture.errors[0].error, "Target and up vectors are colinear. This is not advised as it may cause unwanted rotation around local Z axis.");
}

TEST(Basis, InverseAndOrthonormalization) {
	EXPECT_EQ(Basis::from_scale(Vector3(2, 4, 8)).inverse(), Basis::from_scale(Vector3(0.5f, 0.25f, 0.125f)));
	const Basis b = Basis::from_euler(Vector3(0.3f, -0.2f, 1.0f)).scaled(Vector3(1, 2, 3));
	EXPECT_TRUE(near(b * b.inverse(), Basis(), 2e-6f));
	EXPECT_TRUE(near(b.inverse() * b, Basis(), 2e-6f));

	// A singular basis is not tested: NaN and infinities.
	const Basis singular = Basis(0, 0, 0, 0, 0, 0, 0, 0, 0).inverse();
	EXPECT_TRUE(Math::is_nan(singular.rows[0][0]));
	EXPECT_FALSE(singular.is_finite());

	// Directions stay; a reflection stays a reflection.
	const Basis ortho = Basis(2, 0, 0, 0, 0, 3, 0, 1, 0).orthonormalized();
	EXPECT_EQ(ortho, Basis(1, 0, 0, 0, 0, 1, 0, 1, 0));
	EXPECT_LT(ortho.determinant(), 0);
	// A zero column stays zero.
	EXPECT_EQ(Basis(2, 0, 0, 0, 0, 0, 0, 0, 5).orthonormalized(), Basis(1, 0, 0, 0, 0, 0, 0, 0, 1));

	// Gram-Schmidt order: x keeps its direction, y loses its x part.
	const Basis gs = Basis(Vector3(2, 0, 0), Vector3(1, 1, 0), Vector3(1, 1, 1)).orthonormalized();
	EXPECT_EQ(gs, Basis());

	EXPECT_EQ(Basis(1, 2, 3, 4, 5, 6, 7, 8, 9).transposed(), Basis(1, 4, 7, 2, 5, 8, 3, 6, 9));
	EXPECT_EQ(Basis(1, 2, 3, 4, 5, 6, 7, 8, 10).determinant(), -3.0f);
}

TEST(Basis, ProductsAndApplication) {
	const Basis a(1, 2, 3, 4, 5, 6, 7, 8, 9);
	const Basis b(9, 8, 7, 6, 5, 4, 3, 2, 1);
	EXPECT_EQ(a * b, Basis(30, 24, 18, 84, 69, 54, 138, 114, 90));
	EXPECT_EQ(a.xform(Vector3(1, 0, -1)), Vector3(-2, -2, -2));
	EXPECT_EQ(a.xform_inverse(Vector3(1, 0, -1)), Vector3(-6, -6, -6));
	EXPECT_EQ(a.tdotx(Vector3(1, 1, 1)), 12.0f);
	EXPECT_EQ(a.tdotz(Vector3(1, 1, 1)), 18.0f);
	EXPECT_EQ(a * 2.0f, Basis(2, 4, 6, 8, 10, 12, 14, 16, 18));
	EXPECT_EQ(a / 2.0f, Basis(0.5f, 1, 1.5f, 2, 2.5f, 3, 3.5f, 4, 4.5f));
	EXPECT_EQ(a.get_column(1), Vector3(2, 5, 8));
	EXPECT_EQ(Basis(Vector3(1, 2, 3), Vector3(4, 5, 6), Vector3(7, 8, 9)), a.transposed());

	// Parent-frame versus local operations.
	const Basis r(Vector3(0, 0, 1), 0.7f);
	EXPECT_EQ(a.rotated(Vector3(0, 0, 1), 0.7f), r * a);
	EXPECT_EQ(a.rotated_local(Vector3(0, 0, 1), 0.7f), a * r);
	EXPECT_EQ(a.scaled(Vector3(1, 2, 3)), Basis(1, 2, 3, 8, 10, 12, 21, 24, 27));
	EXPECT_EQ(a.scaled_local(Vector3(1, 2, 3)), Basis(1, 4, 9, 4, 10, 18, 7, 16, 27));

	EXPECT_EQ(a.lerp(b, 0.5f), Basis(5, 5, 5, 5, 5, 5, 5, 5, 5));
}

TEST(Basis, SlerpBlendsRotationsAndRowLengths) {
	const Basis from(Vector3(0, 1, 0), 0.0f);
	const Basis to(Vector3(0, 1, 0), 1.0f);
	EXPECT_TRUE(near(from.slerp(to, 0.5f), Basis(Vector3(0, 1, 0), 0.5f), 1e-6f));

	// The row lengths are blended separately; the rotations come from the
	// raw (scaled) bases.
	const Basis mid = from.scaled(Vector3(2, 2, 2)).slerp(to.scaled(Vector3(4, 4, 4)), 0.5f);
	for (int i = 0; i < 3; i++) {
		EXPECT_NEAR(mid.rows[i].length(), 3.0f, 1e-5f) << str(mid);
	}
	EXPECT_TRUE(mid.is_orthogonal());
}

TEST(Basis, RotateToAlign) {
	Basis b;
	b.rotate_to_align(Vector3(1, 0, 0), Vector3(0, 1, 0));
	EXPECT_TRUE(near(b, Basis(Vector3(0, 0, 1), Math::HALF_PI), 1e-6f)) << str(b);
	// Parallel and opposite vectors leave the basis alone.
	Basis same = Basis::from_euler(Vector3(0.1f, 0.2f, 0.3f));
	const Basis before = same;
	same.rotate_to_align(Vector3(0, 1, 0), Vector3(0, 2, 0));
	same.rotate_to_align(Vector3(0, 1, 0), Vector3(0, -1, 0));
	EXPECT_EQ(same, before);
}

TEST(Basis, Diagonalize) {
	Basis diagonal = Basis::from_scale(Vector3(1, 2, 3));
	EXPECT_EQ(diagonal.diagonalize(), Basis());
	EXPECT_EQ(diagonal, Basis::from_scale(Vector3(1, 2, 3)));

	// One rotation with equal diagonal elements: pivot (0, 1), angle pi/4.
	Basis m(2, 1, 0, 1, 2, 0, 0, 0, 3);
	const Basis eigenvectors = m.diagonalize();
	EXPECT_TRUE(near(m, Basis::from_scale(Vector3(1, 3, 3)), 1e-6f)) << str(m);
	EXPECT_TRUE(near(eigenvectors, Basis(Vector3(0, 0, 1), Math::QUARTER_PI), 1e-6f)) << str(eigenvectors);

	// A full symmetric matrix: A m_original A^T is the diagonal result.
	const Basis original(4, 1, 2, 1, 3, 0.5f, 2, 0.5f, 5);
	Basis work = original;
	const Basis a = work.diagonalize();
	EXPECT_TRUE(near(a * original * a.transposed(), work, 1e-4f));
	EXPECT_NEAR(work.rows[0][1], 0.0f, 1e-4f);
	EXPECT_NEAR(work.rows[0][2], 0.0f, 1e-4f);
	EXPECT_NEAR(work.rows[1][2], 0.0f, 1e-4f);
	EXPECT_NEAR(work.rows[0][0] + work.rows[1][1] + work.rows[2][2], 12.0f, 1e-4f);
}

TEST(Basis, RotateSphericalHarmonics) {
	const real_t values[9] = { 0.5f, 0.1f, -0.2f, 0.3f, 0.4f, -0.5f, 0.6f, 0.7f, -0.8f };
	real_t rotated[9];
	memcpy(rotated, values, sizeof(values));
	Basis().rotate_sh(rotated);
	for (int i = 0; i < 9; i++) {
		EXPECT_NEAR(rotated[i], values[i], 2e-6f) << i;
	}

	// Rotating by R and then by R's inverse returns the coefficients, and the
	// second band keeps its energy.
	const Basis r = Basis::from_euler(Vector3(0.4f, -1.2f, 2.0f));
	r.rotate_sh(rotated);
	EXPECT_EQ(rotated[0], values[0]);
	real_t energy_before = 0, energy_after = 0;
	for (int i = 4; i < 9; i++) {
		energy_before += values[i] * values[i];
		energy_after += rotated[i] * rotated[i];
	}
	EXPECT_NEAR(energy_after, energy_before, 1e-5f);
	r.inverse().rotate_sh(rotated);
	for (int i = 0; i < 9; i++) {
		EXPECT_NEAR(rotated[i], values[i], 1e-5f) << i;
	}
}

TEST(Basis, Predicates) {
	struct Case {
		const char *what;
		Basis basis;
		bool orthogonal, orthonormal, conformal;
	};
	const Case cases[] = {
		{ "identity", Basis(), true, true, true },
		{ "rotation", Basis::from_euler(Vector3(0.5f, 1, 1.5f)), true, true, true },
		{ "mirror", Basis::FLIP_Y, true, true, true },
		{ "uniform scale", Basis::from_scale(Vector3(2, 2, 2)), true, false, true },
		{ "non-uniform scale", Basis::from_scale(Vector3(1, 2, 1)), true, false, false },
		{ "shear", Basis(1, 0.5f, 0, 0, 1, 0, 0, 0, 1), false, false, false },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(c.basis.is_orthogonal(), c.orthogonal) << c.what;
		EXPECT_EQ(c.basis.is_orthonormal(), c.orthonormal) << c.what;
		EXPECT_EQ(c.basis.is_conformal(), c.conformal) << c.what;
	}

	const Basis n(NAN, 0, 0, 0, 1, 0, 0, 0, 1);
	EXPECT_FALSE(n == n);
	EXPECT_TRUE(n.is_same(n));
	EXPECT_FALSE(n.is_equal_approx(n));
	EXPECT_FALSE(n.is_finite());
	EXPECT_TRUE(Basis().is_equal_approx(Basis(1.000001f, 0, 0, 0, 1, 0, 0, 0.000009f, 1)));
	EXPECT_FALSE(Basis().is_equal_approx(Basis(1, 0, 0, 0, 1, 0, 0, 0.000011f, 1)));
}

TEST(Basis, TextForm) {
	EXPECT_EQ(str(Basis()), "[X: (1.0, 0.0, 0.0), Y: (0.0, 1.0, 0.0), Z: (0.0, 0.0, 1.0)]");
	// The columns are printed.
	EXPECT_EQ(str(Basis(1, 2, 3, 4, 5, 6, 7, 8, 9.5f)), "[X: (1.0, 4.0, 7.0), Y: (2.0, 5.0, 8.0), Z: (3.0, 6.0, 9.5)]");
}

TEST(Basis, Layout) {
	EXPECT_EQ(sizeof(Basis), 36u);
	const Basis b(1, 2, 3, 4, 5, 6, 7, 8, 9);
	const real_t *flat = reinterpret_cast<const real_t *>(&b);
	for (int i = 0; i < 9; i++) {
		EXPECT_EQ(flat[i], real_t(i + 1));
	}
	EXPECT_EQ(Basis::FLIP_Z, Basis(1, 0, 0, 0, 1, 0, 0, 0, -1));
}
