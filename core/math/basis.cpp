#include "core/math/basis.h"

#include "core/error/error_macros.h"
#include "core/string/ustring.h"

namespace {

// acos with arguments below -1 giving pi and above 1 giving 0.
_FORCE_INLINE_ real_t clamped_acos(real_t p_x) {
	return p_x < -1 ? Math::PI : (p_x > 1 ? 0 : Math::acos(p_x));
}

} // namespace

void Basis::invert() {
	const real_t co[3] = {
		rows[1][1] * rows[2][2] - rows[1][2] * rows[2][1],
		rows[1][2] * rows[2][0] - rows[1][0] * rows[2][2],
		rows[1][0] * rows[2][1] - rows[1][1] * rows[2][0]
	};
	const real_t det = rows[0][0] * co[0] + rows[0][1] * co[1] + rows[0][2] * co[2];
	// No test for a zero determinant: a singular basis gives infinities or NaN.
	const real_t s = 1.0f / det;

	set(co[0] * s, (rows[0][2] * rows[2][1] - rows[0][1] * rows[2][2]) * s, (rows[0][1] * rows[1][2] - rows[0][2] * rows[1][1]) * s,
			co[1] * s, (rows[0][0] * rows[2][2] - rows[0][2] * rows[2][0]) * s, (rows[0][2] * rows[1][0] - rows[0][0] * rows[1][2]) * s,
			co[2] * s, (rows[0][1] * rows[2][0] - rows[0][0] * rows[2][1]) * s, (rows[0][0] * rows[1][1] - rows[0][1] * rows[1][0]) * s);
}

Basis Basis::inverse() const {
	Basis inv = *this;
	inv.invert();
	return inv;
}

void Basis::transpose() {
	SWAP(rows[0][1], rows[1][0]);
	SWAP(rows[0][2], rows[2][0]);
	SWAP(rows[1][2], rows[2][1]);
}

Basis Basis::transposed() const {
	Basis tr = *this;
	tr.transpose();
	return tr;
}

void Basis::orthonormalize() {
	const Vector3 col0 = get_column(0);
	const Vector3 col1 = get_column(1);
	const Vector3 col2 = get_column(2);

	const Vector3 x = col0.normalized();
	const Vector3 y = (col1 - x * x.dot(col1)).normalized();
	const Vector3 z = (col2 - x * x.dot(col2) - y * y.dot(col2)).normalized();

	set_columns(x, y, z);
}

Basis Basis::orthonormalized() const {
	Basis c = *this;
	c.orthonormalize();
	return c;
}

void Basis::orthogonalize() {
	const Vector3 scl = get_scale();
	orthonormalize();
	scale_local(scl);
}

void Basis::rotate(const Vector3 &p_axis, real_t p_angle) {
	*this = rotated(p_axis, p_angle);
}

Basis Basis::rotated(const Vector3 &p_axis, real_t p_angle) const {
	return Basis(p_axis, p_angle) * (*this);
}

void Basis::rotate_local(const Vector3 &p_axis, real_t p_angle) {
	*this = rotated_local(p_axis, p_angle);
}

Basis Basis::rotated_local(const Vector3 &p_axis, real_t p_angle) const {
	return (*this) * Basis(p_axis, p_angle);
}

void Basis::rotate(const Quaternion &p_quaternion) {
	*this = rotated(p_quaternion);
}

Basis Basis::rotated(const Quaternion &p_quaternion) const {
	return Basis(p_quaternion) * (*this);
}

void Basis::scale(const Vector3 &p_scale) {
	rows[0] *= p_scale.x;
	rows[1] *= p_scale.y;
	rows[2] *= p_scale.z;
}

Basis Basis::scaled(const Vector3 &p_scale) const {
	Basis m = *this;
	m.scale(p_scale);
	return m;
}

void Basis::scale_local(const Vector3 &p_scale) {
	for (int i = 0; i < 3; i++) {
		rows[i] *= p_scale;
	}
}

Basis Basis::scaled_local(const Vector3 &p_scale) const {
	Basis m = *this;
	m.scale_local(p_scale);
	return m;
}

Vector3 Basis::get_scale_abs() const {
	return Vector3(get_column(0).length(), get_column(1).length(), get_column(2).length());
}

Vector3 Basis::get_scale() const {
	// The determinant's sign applies to all three lengths (0 for a singular basis).
	return get_scale_abs() * Math::sign(determinant());
}

real_t Basis::get_uniform_scale() const {
	return (rows[0].length() + rows[1].length() + rows[2].length()) / 3.0f;
}

Vector3 Basis::get_euler(EulerOrder p_order) const {
	// Each order reads one element s = +-sin(middle angle); near +-1 the middle
	// angle is fixed at +-pi/2 and one of the others at 0.
	const real_t m00 = rows[0][0], m01 = rows[0][1], m02 = rows[0][2];
	const real_t m10 = rows[1][0], m11 = rows[1][1], m12 = rows[1][2];
	const real_t m20 = rows[2][0], m21 = rows[2][1], m22 = rows[2][2];
	Vector3 euler;
	switch (p_order) {
		case EULER_ORDER_XYZ: {
			const real_t s = m02;
			if (s < NEAR_ONE) {
				if (s > -NEAR_ONE) {
					if (m10 == 0 && m01 == 0 && m12 == 0 && m21 == 0 && m11 == 1) {
						// A pure rotation about y.
						euler.x = 0;
						euler.y = Math::atan2(m02, m00);
						euler.z = 0;
					} else {
						euler.x = Math::atan2(-m12, m22);
						euler.y = Math::asin(s);
						euler.z = Math::atan2(-m01, m00);
					}
				} else {
					euler.x = Math::atan2(m21, m11);
					euler.y = -Math::HALF_PI;
					euler.z = 0;
				}
			} else {
				euler.x = Math::atan2(m21, m11);
				euler.y = Math::HALF_PI;
				euler.z = 0;
			}
		} break;
		case EULER_ORDER_XZY: {
			const real_t s = m01;
			if (s < NEAR_ONE) {
				if (s > -NEAR_ONE) {
					euler.x = Math::atan2(m21, m11);
					euler.y = Math::atan2(m02, m00);
					euler.z = Math::asin(-s);
				} else {
					euler.x = -Math::atan2(m12, m22);
					euler.y = 0;
					euler.z = Math::HALF_PI;
				}
			} else {
				euler.x = -Math::atan2(m12, m22);
				euler.y = 0;
				euler.z = -Math::HALF_PI;
			}
		} break;
		case EULER_ORDER_YXZ: {
			const real_t s = m12;
			if (s < NEAR_ONE) {
				if (s > -NEAR_ONE) {
					if (m10 == 0 && m01 == 0 && m02 == 0 && m20 == 0 && m00 == 1) {
						// A pure rotation about x.
						euler.x = Math::atan2(-m12, m11);
						euler.y = 0;
						euler.z = 0;
					} else {
						euler.x = Math::asin(-s);
						euler.y = Math::atan2(m02, m22);
						euler.z = Math::atan2(m10, m11);
					}
				} else {
					euler.x = Math::HALF_PI;
					euler.y = Math::atan2(m01, m00);
					euler.z = 0;
				}
			} else {
				euler.x = -Math::HALF_PI;
				euler.y = -Math::atan2(m01, m00);
				euler.z = 0;
			}
		} break;
		case EULER_ORDER_YZX: {
			const real_t s = m10;
			if (s < NEAR_ONE) {
				if (s > -NEAR_ONE) {
					euler.x = Math::atan2(-m12, m11);
					euler.y = Math::atan2(-m20, m00);
					euler.z = Math::asin(s);
				} else {
					euler.x = Math::atan2(m21, m22);
					euler.y = 0;
					euler.z = -Math::HALF_PI;
				}
			} else {
				euler.x = Math::atan2(m21, m22);
				euler.y = 0;
				euler.z = Math::HALF_PI;
			}
		} break;
		case EULER_ORDER_ZXY: {
			const real_t s = m21;
			if (s < NEAR_ONE) {
				if (s > -NEAR_ONE) {
					euler.x = Math::asin(s);
					euler.y = Math::atan2(-m20, m22);
					euler.z = Math::atan2(-m01, m11);
				} else {
					euler.x = -Math::HALF_PI;
					euler.y = Math::atan2(m02, m00);
					euler.z = 0;
				}
			} else {
				euler.x = Math::HALF_PI;
				euler.y = Math::atan2(m02, m00);
				euler.z = 0;
			}
		} break;
		case EULER_ORDER_ZYX: {
			const real_t s = m20;
			if (s < NEAR_ONE) {
				if (s > -NEAR_ONE) {
					euler.x = Math::atan2(m21, m22);
					euler.y = Math::asin(-s);
					euler.z = Math::atan2(m10, m00);
				} else {
					euler.x = 0;
					euler.y = Math::HALF_PI;
					euler.z = -Math::atan2(m01, m11);
				}
			} else {
				euler.x = 0;
				euler.y = -Math::HALF_PI;
				euler.z = -Math::atan2(m01, m11);
			}
		} break;
		default: {
			ERR_FAIL_V_MSG(Vector3(), "Invalid parameter for get_euler(order)");
		}
	}
	return euler;
}

Vector3 Basis::get_euler_normalized(EulerOrder p_order) const {
	Basis m = orthonormalized();
	if (m.determinant() < 0) {
		// Remove the mirror.
		m.scale(Vector3(-1, -1, -1));
	}
	return m.get_euler(p_order);
}

void Basis::set_euler(const Vector3 &p_euler, EulerOrder p_order) {
	real_t c = Math::cos(p_euler.x);
	real_t s = Math::sin(p_euler.x);
	const Basis xmat(1, 0, 0, 0, c, -s, 0, s, c);

	c = Math::cos(p_euler.y);
	s = Math::sin(p_euler.y);
	const Basis ymat(c, 0, s, 0, 1, 0, -s, 0, c);

	c = Math::cos(p_euler.z);
	s = Math::sin(p_euler.z);
	const Basis zmat(c, -s, 0, s, c, 0, 0, 0, 1);

	switch (p_order) {
		case EULER_ORDER_XYZ: {
			*this = xmat * ymat * zmat;
		} break;
		case EULER_ORDER_XZY: {
			*this = xmat * zmat * ymat;
		} break;
		case EULER_ORDER_YXZ: {
			*this = ymat * xmat * zmat;
		} break;
		case EULER_ORDER_YZX: {
			*this = ymat * zmat * xmat;
		} break;
		case EULER_ORDER_ZXY: {
			*this = zmat * xmat * ymat;
		} break;
		case EULER_ORDER_ZYX: {
			*this = zmat * ymat * xmat;
		} break;
		default: {
			ERR_FAIL_MSG("Invalid Euler order parameter.");
		}
	}
}

void Basis::set_euler_scale(const Vector3 &p_euler, const Vector3 &p_scale, EulerOrder p_order) {
	*this = from_euler(p_euler, p_order) * from_scale(p_scale);
}

Basis Basis::from_euler(const Vector3 &p_euler, EulerOrder p_order) {
	Basis b;
	b.set_euler(p_euler, p_order);
	return b;
}

Quaternion Basis::get_quaternion() const {
	const real_t trace = rows[0][0] + rows[1][1] + rows[2][2];
	real_t temp[4];

	if (trace > 0.0f) {
		real_t s = Math::sqrt(trace + 1.0f);
		temp[3] = s * 0.5f;
		s = 0.5f / s;

		temp[0] = (rows[2][1] - rows[1][2]) * s;
		temp[1] = (rows[0][2] - rows[2][0]) * s;
		temp[2] = (rows[1][0] - rows[0][1]) * s;
	} else {
		const int i = rows[0][0] < rows[1][1]
				? (rows[1][1] < rows[2][2] ? 2 : 1)
				: (rows[0][0] < rows[2][2] ? 2 : 0);
		const int j = (i + 1) % 3;
		const int k = (i + 2) % 3;

		real_t s = Math::sqrt(rows[i][i] - rows[j][j] - rows[k][k] + 1.0f);
		temp[i] = s * 0.5f;
		s = 0.5f / s;

		temp[3] = (rows[k][j] - rows[j][k]) * s;
		temp[j] = (rows[j][i] + rows[i][j]) * s;
		temp[k] = (rows[k][i] + rows[i][k]) * s;
	}

	return Quaternion(temp[0], temp[1], temp[2], temp[3]);
}

Quaternion Basis::get_rotation_quaternion() const {
	Basis m = orthonormalized();
	if (m.determinant() < 0) {
		// Remove the mirror.
		m.scale(Vector3(-1, -1, -1));
	}
	return m.get_quaternion();
}

void Basis::set_quaternion(const Quaternion &p_quaternion) {
	// Dividing by the squared length makes a non-unit quaternion still give a rotation.
	const real_t d = p_quaternion.length_squared();
	const real_t s = 2.0f / d;
	const real_t xs = p_quaternion.x * s, ys = p_quaternion.y * s, zs = p_quaternion.z * s;
	const real_t wx = p_quaternion.w * xs, wy = p_quaternion.w * ys, wz = p_quaternion.w * zs;
	const real_t xx = p_quaternion.x * xs, xy = p_quaternion.x * ys, xz = p_quaternion.x * zs;
	const real_t yy = p_quaternion.y * ys, yz = p_quaternion.y * zs, zz = p_quaternion.z * zs;
	set(1.0f - (yy + zz), xy - wz, xz + wy,
			xy + wz, 1.0f - (xx + zz), yz - wx,
			xz - wy, yz + wx, 1.0f - (xx + yy));
}

void Basis::set_quaternion_scale(const Quaternion &p_quaternion, const Vector3 &p_scale) {
	*this = Basis(p_quaternion) * from_scale(p_scale);
}

void Basis::set_axis_angle(const Vector3 &p_axis, real_t p_angle) {
	// The axis is used as given, without normalization.
	const Vector3 axis_sq(p_axis.x * p_axis.x, p_axis.y * p_axis.y, p_axis.z * p_axis.z);
	const real_t cosine = Math::cos(p_angle);
	rows[0][0] = axis_sq.x + cosine * (1.0f - axis_sq.x);
	rows[1][1] = axis_sq.y + cosine * (1.0f - axis_sq.y);
	rows[2][2] = axis_sq.z + cosine * (1.0f - axis_sq.z);

	const real_t sine = Math::sin(p_angle);
	const real_t t = 1 - cosine;

	real_t xyzt = p_axis.x * p_axis.y * t;
	real_t zyxs = p_axis.z * sine;
	rows[0][1] = xyzt - zyxs;
	rows[1][0] = xyzt + zyxs;

	xyzt = p_axis.x * p_axis.z * t;
	zyxs = p_axis.y * sine;
	rows[0][2] = xyzt + zyxs;
	rows[2][0] = xyzt - zyxs;

	xyzt = p_axis.y * p_axis.z * t;
	zyxs = p_axis.x * sine;
	rows[1][2] = xyzt - zyxs;
	rows[2][1] = xyzt + zyxs;
}

void Basis::get_axis_angle(Vector3 &r_axis, real_t &r_angle) const {
	const real_t m00 = rows[0][0], m01 = rows[0][1], m02 = rows[0][2];
	const real_t m10 = rows[1][0], m11 = rows[1][1], m12 = rows[1][2];
	const real_t m20 = rows[2][0], m21 = rows[2][1], m22 = rows[2][2];

	if (Math::abs(m01 - m10) < CMP_TOLERANCE && Math::abs(m02 - m20) < CMP_TOLERANCE && Math::abs(m12 - m21) < CMP_TOLERANCE) {
		// A symmetric matrix: the identity or a half turn.
		if (Math::abs(m01) < CMP_TOLERANCE && Math::abs(m10) < CMP_TOLERANCE && Math::abs(m02) < CMP_TOLERANCE &&
				Math::abs(m20) < CMP_TOLERANCE && Math::abs(m12) < CMP_TOLERANCE && Math::abs(m21) < CMP_TOLERANCE &&
				(double)Math::abs(m00 + m11 + m22 - 3) < 3 * 0.00001) {
			r_axis = Vector3(0, 1, 0);
			r_angle = 0;
			return;
		}
		r_angle = Math::PI;
		const real_t xx = (m00 + 1) / 2;
		const real_t yy = (m11 + 1) / 2;
		const real_t zz = (m22 + 1) / 2;
		const real_t xy = (m01 + m10) / 4;
		const real_t xz = (m02 + m20) / 4;
		const real_t yz = (m12 + m21) / 4;

		if ((xx > yy) && (xx > zz)) {
			if ((double)xx < 0.00001) {
				r_axis = Vector3(0, Math::SQRT12, Math::SQRT12);
			} else {
				const real_t x = Math::sqrt(xx);
				r_axis = Vector3(x, xy / x, xz / x);
			}
		} else if (yy > zz) {
			if ((double)yy < 0.00001) {
				r_axis = Vector3(Math::SQRT12, 0, Math::SQRT12);
			} else {
				const real_t y = Math::sqrt(yy);
				r_axis = Vector3(xy / y, y, yz / y);
			}
		} else {
			if ((double)zz < 0.00001) {
				r_axis = Vector3(Math::SQRT12, Math::SQRT12, 0);
			} else {
				const real_t z = Math::sqrt(zz);
				r_axis = Vector3(xz / z, yz / z, z);
			}
		}
		return;
	}

	double s = Math::sqrt((m10 - m01) * (m10 - m01) + ((m21 - m12) * (m21 - m12) + (m02 - m20) * (m02 - m20)));
	if (Math::abs(s) < 0.00001) {
		s = 1;
	}
	r_axis = Vector3((real_t)((m21 - m12) / s), (real_t)((m02 - m20) / s), (real_t)((m10 - m01) / s));
	r_angle = clamped_acos((m00 + m11 + m22 - 1) / 2);
}

Basis Basis::from_scale(const Vector3 &p_scale) {
	return Basis(p_scale.x, 0, 0, 0, p_scale.y, 0, 0, 0, p_scale.z);
}

Basis Basis::lerp(const Basis &p_to, real_t p_weight) const {
	Basis b;
	b.rows[0] = rows[0].lerp(p_to.rows[0], p_weight);
	b.rows[1] = rows[1].lerp(p_to.rows[1], p_weight);
	b.rows[2] = rows[2].lerp(p_to.rows[2], p_weight);
	return b;
}

Basis Basis::slerp(const Basis &p_to, real_t p_weight) const {
	// The raw bases' quaternions; the row lengths are blended separately.
	const Quaternion from = get_quaternion();
	const Quaternion to = p_to.get_quaternion();

	Basis b(from.slerp(to, p_weight));
	b.rows[0] *= Math::lerp(rows[0].length(), p_to.rows[0].length(), p_weight);
	b.rows[1] *= Math::lerp(rows[1].length(), p_to.rows[1].length(), p_weight);
	b.rows[2] *= Math::lerp(rows[2].length(), p_to.rows[2].length(), p_weight);
	return b;
}

Basis Basis::looking_at(const Vector3 &p_target, const Vector3 &p_up, bool p_use_model_front) {
	Vector3 v_z = p_target.normalized();
	if (!p_use_model_front) {
		v_z = -v_z;
	}
	Vector3 v_x = p_up.cross(v_z);
	if (v_x.is_zero_approx()) {
		WARN_PRINT("Target and up vectors are colinear. This is not advised as it may cause unwanted rotation around local Z axis.");
		v_x = p_up.get_any_perpendicular();
	}
	v_x = v_x.normalized();
	const Vector3 v_y = v_z.cross(v_x);

	Basis basis;
	basis.set_columns(v_x, v_y, v_z);
	return basis;
}

void Basis::rotate_to_align(const Vector3 &p_start_direction, const Vector3 &p_end_direction) {
	// The inputs are expected to be unit vectors; they are not normalized.
	const Vector3 axis = p_start_direction.cross(p_end_direction).normalized();
	if (axis.length_squared() != 0) {
		real_t dot = p_start_direction.dot(p_end_direction);
		dot = CLAMP(dot, -1.0f, 1.0f);
		const real_t angle_rads = Math::acos(dot);
		*this = Basis(axis, angle_rads) * (*this);
	}
}

Basis Basis::diagonalize() {
	// Jacobi rotations, assuming a symmetric matrix.
	const int ite_max = 1024;

	real_t off_matrix_norm_2 = rows[0][1] * rows[0][1] + rows[0][2] * rows[0][2] + rows[1][2] * rows[1][2];

	int ite = 0;
	Basis acc_rot;
	while (off_matrix_norm_2 > CMP_TOLERANCE_SQUARED && ite++ < ite_max) {
		const real_t el01_2 = rows[0][1] * rows[0][1];
		const real_t el02_2 = rows[0][2] * rows[0][2];
		const real_t el12_2 = rows[1][2] * rows[1][2];
		// The largest off-diagonal element is the pivot.
		int i, j;
		if (el01_2 > el02_2) {
			if (el12_2 > el01_2) {
				i = 1;
				j = 2;
			} else {
				i = 0;
				j = 1;
			}
		} else {
			if (el12_2 > el02_2) {
				i = 1;
				j = 2;
			} else {
				i = 0;
				j = 2;
			}
		}

		real_t angle;
		if (Math::is_equal_approx(rows[j][j], rows[i][i])) {
			angle = Math::QUARTER_PI;
		} else {
			angle = 0.5f * Math::atan(2 * rows[i][j] / (rows[j][j] - rows[i][i]));
		}

		Basis rot;
		rot.rows[i][i] = rot.rows[j][j] = Math::cos(angle);
		rot.rows[i][j] = -(rot.rows[j][i] = Math::sin(angle));

		off_matrix_norm_2 -= rows[i][j] * rows[i][j];

		*this = rot * *this * rot.transposed();
		acc_rot = rot * acc_rot;
	}

	return acc_rot;
}

void Basis::rotate_sh(real_t *p_values) const {
	// Constants of the second band, given by their bit patterns.
	constexpr real_t s_c4_norm = std::bit_cast<float>(0x3FDDB3D8u); // 1.7320509
	constexpr real_t s_c_scale = std::bit_cast<float>(0xBEAAAAABu); // -1/3
	constexpr real_t s_c_scale_inv = std::bit_cast<float>(0xBF2AAAABu); // -2/3
	constexpr real_t s_rc2 = std::bit_cast<float>(0x3F5DB3D7u); // 0.8660254
	constexpr real_t s_c4_div_c3 = std::bit_cast<float>(0x3F000001u); // 0.50000006

	const real_t src[9] = {
		p_values[0], p_values[1], p_values[2],
		p_values[3], p_values[4], p_values[5],
		p_values[6], p_values[7], p_values[8]
	};

	const real_t m00 = rows[0][0], m01 = rows[0][1], m02 = rows[0][2];
	const real_t m10 = rows[1][0], m11 = rows[1][1], m12 = rows[1][2];
	const real_t m20 = rows[2][0], m21 = rows[2][1], m22 = rows[2][2];

	p_values[1] = m11 * src[1] - m12 * src[2] + m10 * src[3];
	p_values[2] = -m21 * src[1] + m22 * src[2] - m20 * src[3];
	p_values[3] = m01 * src[1] - m02 * src[2] + m00 * src[3];

	const real_t sh0 = src[7] + src[8] + src[8] - src[5];
	const real_t sh1 = src[4] + s_c4_norm * src[6] + src[7] + src[8];
	const real_t sh2 = src[4];
	const real_t sh3 = -src[7];
	const real_t sh4 = -src[5];

	const Vector3 r2(m00 + m01, m10 + m11, m20 + m21);
	const Vector3 r3(m00 + m02, m10 + m12, m20 + m22);
	const Vector3 r4(m01 + m02, m11 + m12, m21 + m22);

	const real_t shs[5] = { sh0, sh1, sh2, sh3, sh4 };
	const Vector3 cols[5] = { Vector3(m00, m10, m20), Vector3(m02, m12, m22), r2, r3, r4 };
	const real_t qs[5] = { s_c_scale, s_c_scale, s_c_scale_inv, s_c_scale_inv, s_c_scale_inv };

	real_t d0 = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0;
	for (int p = 0; p < 5; p++) {
		const real_t sh = shs[p];
		const Vector3 &c = cols[p];
		const real_t u = sh * c.x;
		const real_t v = sh * c.y;
		const real_t t0 = u * c.y;
		const real_t t1 = v * c.z;
		const real_t t2 = sh * (c.z * c.z + qs[p]);
		const real_t t3 = u * c.z;
		const real_t t4 = u * c.x - v * c.y;
		if (p == 0) {
			d0 = t0;
			d1 = t1;
			d2 = t2;
			d3 = t3;
			d4 = t4;
		} else {
			d0 += t0;
			d1 += t1;
			d2 += t2;
			d3 += t3;
			d4 += t4;
		}
	}

	p_values[4] = d0;
	p_values[5] = -d1;
	p_values[6] = d2 * s_rc2;
	p_values[7] = -d3;
	p_values[8] = d4 * s_c4_div_c3;
}

bool Basis::is_orthogonal() const {
	const Vector3 x = get_column(0);
	const Vector3 y = get_column(1);
	const Vector3 z = get_column(2);
	return Math::is_zero_approx(x.dot(y)) && Math::is_zero_approx(x.dot(z)) && Math::is_zero_approx(y.dot(z));
}

bool Basis::is_orthonormal() const {
	const Vector3 x = get_column(0);
	const Vector3 y = get_column(1);
	const Vector3 z = get_column(2);
	return Math::is_equal_approx(x.length_squared(), 1.0f) && Math::is_equal_approx(y.length_squared(), 1.0f) && Math::is_equal_approx(z.length_squared(), 1.0f) && is_orthogonal();
}

bool Basis::is_conformal() const {
	const real_t x_len_sq = get_column(0).length_squared();
	return Math::is_equal_approx(x_len_sq, get_column(1).length_squared()) && Math::is_equal_approx(x_len_sq, get_column(2).length_squared()) && is_orthogonal();
}

bool Basis::is_equal_approx(const Basis &p_basis) const {
	return rows[0].is_equal_approx(p_basis.rows[0]) && rows[1].is_equal_approx(p_basis.rows[1]) && rows[2].is_equal_approx(p_basis.rows[2]);
}

bool Basis::is_same(const Basis &p_basis) const {
	return rows[0].is_same(p_basis.rows[0]) && rows[1].is_same(p_basis.rows[1]) && rows[2].is_same(p_basis.rows[2]);
}

bool Basis::is_finite() const {
	return rows[0].is_finite() && rows[1].is_finite() && rows[2].is_finite();
}

Basis::operator String() const {
	return "[X: " + String(get_column(0)) + ", Y: " + String(get_column(1)) + ", Z: " + String(get_column(2)) + "]";
}
