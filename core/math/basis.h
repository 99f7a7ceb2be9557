#pragma once

// 3x3 matrix of rotation, scale and shear, stored as three rows. The columns
// are the basis axes: applying a basis to v gives
// v.x * column 0 + v.y * column 1 + v.z * column 2.

#include "core/math/quaternion.h"
#include "core/math/vector3.h"

class String;

struct [[nodiscard]] Basis {
	Vector3 rows[3] = {
		Vector3(1, 0, 0),
		Vector3(0, 1, 0),
		Vector3(0, 0, 1)
	};

	static const Basis IDENTITY;
	static const Basis FLIP_X;
	static const Basis FLIP_Y;
	static const Basis FLIP_Z;

	_FORCE_INLINE_ const Vector3 &operator[](int p_row) const { return rows[p_row]; }
	_FORCE_INLINE_ Vector3 &operator[](int p_row) { return rows[p_row]; }

	_FORCE_INLINE_ Vector3 get_column(int p_index) const { return Vector3(rows[0][p_index], rows[1][p_index], rows[2][p_index]); }
	_FORCE_INLINE_ void set_column(int p_index, const Vector3 &p_value) {
		rows[0][p_index] = p_value.x;
		rows[1][p_index] = p_value.y;
		rows[2][p_index] = p_value.z;
	}
	_FORCE_INLINE_ void set_columns(const Vector3 &p_x, const Vector3 &p_y, const Vector3 &p_z) {
		set_column(0, p_x);
		set_column(1, p_y);
		set_column(2, p_z);
	}
	_FORCE_INLINE_ void set(real_t p_xx, real_t p_xy, real_t p_xz, real_t p_yx, real_t p_yy, real_t p_yz, real_t p_zx, real_t p_zy, real_t p_zz) {
		rows[0] = Vector3(p_xx, p_xy, p_xz);
		rows[1] = Vector3(p_yx, p_yy, p_yz);
		rows[2] = Vector3(p_zx, p_zy, p_zz);
	}

	// Inverse by cofactors; a singular basis gives infinities or NaN.
	void invert();
	Basis inverse() const;
	void transpose();
	Basis transposed() const;

	_FORCE_INLINE_ real_t determinant() const;

	// Gram-Schmidt on the columns; zero columns stay zero.
	void orthonormalize();
	Basis orthonormalized() const;
	// Orthonormalized, then the columns scaled back by the former get_scale.
	void orthogonalize();

	// R(axis, angle) * self: a rotation in the parent frame. The axis is not normalized.
	void rotate(const Vector3 &p_axis, real_t p_angle);
	Basis rotated(const Vector3 &p_axis, real_t p_angle) const;
	// self * R(axis, angle): a rotation about the basis's own axis.
	void rotate_local(const Vector3 &p_axis, real_t p_angle);
	Basis rotated_local(const Vector3 &p_axis, real_t p_angle) const;
	void rotate(const Quaternion &p_quaternion);
	Basis rotated(const Quaternion &p_quaternion) const;

	// Row i multiplied by s[i]: scaling in the parent frame.
	void scale(const Vector3 &p_scale);
	Basis scaled(const Vector3 &p_scale) const;
	// Column j multiplied by s[j]: scaling in the basis's own frame.
	void scale_local(const Vector3 &p_scale);
	Basis scaled_local(const Vector3 &p_scale) const;

	Vector3 get_scale_abs() const;
	// Column lengths times the sign of the determinant.
	Vector3 get_scale() const;
	real_t get_uniform_scale() const;

	Vector3 get_euler(EulerOrder p_order = EULER_ORDER_YXZ) const;
	Vector3 get_euler_normalized(EulerOrder p_order = EULER_ORDER_YXZ) const;
	void set_euler(const Vector3 &p_euler, EulerOrder p_order = EULER_ORDER_YXZ);
	void set_euler_scale(const Vector3 &p_euler, const Vector3 &p_scale, EulerOrder p_order = EULER_ORDER_YXZ);
	static Basis from_euler(const Vector3 &p_euler, EulerOrder p_order = EULER_ORDER_YXZ);

	// Trace method, no normalization.
	Quaternion get_quaternion() const;
	// The quaternion of the orthonormalized basis, with any mirror removed.
	Quaternion get_rotation_quaternion() const;
	void set_quaternion(const Quaternion &p_quaternion);
	void set_quaternion_scale(const Quaternion &p_quaternion, const Vector3 &p_scale);

	void set_axis_angle(const Vector3 &p_axis, real_t p_angle);
	void get_axis_angle(Vector3 &r_axis, real_t &r_angle) const;

	static Basis from_scale(const Vector3 &p_scale);

	Basis lerp(const Basis &p_to, real_t p_weight) const;
	Basis slerp(const Basis &p_to, real_t p_weight) const;

	// Looks along -z (+z with the model front) toward the target.
	static Basis looking_at(const Vector3 &p_target, const Vector3 &p_up = Vector3(0, 1, 0), bool p_use_model_front = false);
	void rotate_to_align(const Vector3 &p_start_direction, const Vector3 &p_end_direction);
	// Jacobi rotations of a symmetric matrix: leaves the eigenvalues on the
	// diagonal and returns the eigenvectors as rows.
	Basis diagonalize();
	// Rotates nine second-order spherical-harmonics coefficients in place.
	void rotate_sh(real_t *p_values) const;

	bool is_orthogonal() const;
	bool is_orthonormal() const;
	bool is_conformal() const;
	bool is_equal_approx(const Basis &p_basis) const;
	bool is_same(const Basis &p_basis) const;
	bool is_finite() const;

	// Application: xform uses the rows, xform_inverse the columns (the
	// inverse only for orthonormal bases).
	_FORCE_INLINE_ Vector3 xform(const Vector3 &p_vector) const {
		return Vector3(rows[0].dot(p_vector), rows[1].dot(p_vector), rows[2].dot(p_vector));
	}
	_FORCE_INLINE_ Vector3 xform_inverse(const Vector3 &p_vector) const {
		return Vector3(
				(rows[0][0] * p_vector.x) + (rows[1][0] * p_vector.y) + (rows[2][0] * p_vector.z),
				(rows[0][1] * p_vector.x) + (rows[1][1] * p_vector.y) + (rows[2][1] * p_vector.z),
				(rows[0][2] * p_vector.x) + (rows[1][2] * p_vector.y) + (rows[2][2] * p_vector.z));
	}
	_FORCE_INLINE_ real_t tdotx(const Vector3 &p_v) const { return rows[0][0] * p_v[0] + rows[1][0] * p_v[1] + rows[2][0] * p_v[2]; }
	_FORCE_INLINE_ real_t tdoty(const Vector3 &p_v) const { return rows[0][1] * p_v[0] + rows[1][1] * p_v[1] + rows[2][1] * p_v[2]; }
	_FORCE_INLINE_ real_t tdotz(const Vector3 &p_v) const { return rows[0][2] * p_v[0] + rows[1][2] * p_v[1] + rows[2][2] * p_v[2]; }

	_FORCE_INLINE_ bool operator==(const Basis &p_matrix) const {
		return rows[0] == p_matrix.rows[0] && rows[1] == p_matrix.rows[1] && rows[2] == p_matrix.rows[2];
	}
	_FORCE_INLINE_ bool operator!=(const Basis &p_matrix) const { return !(*this == p_matrix); }

	_FORCE_INLINE_ void operator*=(const Basis &p_matrix);
	_FORCE_INLINE_ Basis operator*(const Basis &p_matrix) const;
	_FORCE_INLINE_ void operator*=(real_t p_val);
	_FORCE_INLINE_ Basis operator*(real_t p_val) const;
	_FORCE_INLINE_ void operator/=(real_t p_val);
	_FORCE_INLINE_ Basis operator/(real_t p_val) const;

	// "[X: (..), Y: (..), Z: (..)]", the columns.
	operator String() const;

	constexpr Basis() {}
	constexpr Basis(real_t p_xx, real_t p_xy, real_t p_xz, real_t p_yx, real_t p_yy, real_t p_yz, real_t p_zx, real_t p_zy, real_t p_zz) :
			rows{ Vector3(p_xx, p_xy, p_xz), Vector3(p_yx, p_yy, p_yz), Vector3(p_zx, p_zy, p_zz) } {}
	// The three axes become columns 0, 1 and 2.
	constexpr Basis(const Vector3 &p_x_axis, const Vector3 &p_y_axis, const Vector3 &p_z_axis) :
			rows{ Vector3(p_x_axis.x, p_y_axis.x, p_z_axis.x), Vector3(p_x_axis.y, p_y_axis.y, p_z_axis.y), Vector3(p_x_axis.z, p_y_axis.z, p_z_axis.z) } {}
	explicit Basis(const Quaternion &p_quaternion) { set_quaternion(p_quaternion); }
	Basis(const Quaternion &p_quaternion, const Vector3 &p_scale) { set_quaternion_scale(p_quaternion, p_scale); }
	Basis(const Vector3 &p_axis, real_t p_angle) { set_axis_angle(p_axis, p_angle); }
};

static_assert(sizeof(Basis) == 36, "Basis is nine 32-bit floats.");

inline constexpr Basis Basis::IDENTITY = Basis();
inline constexpr Basis Basis::FLIP_X = Basis(-1, 0, 0, 0, 1, 0, 0, 0, 1);
inline constexpr Basis Basis::FLIP_Y = Basis(1, 0, 0, 0, -1, 0, 0, 0, 1);
inline constexpr Basis Basis::FLIP_Z = Basis(1, 0, 0, 0, 1, 0, 0, 0, -1);

_FORCE_INLINE_ real_t Basis::determinant() const {
	return rows[0][0] * (rows[1][1] * rows[2][2] - rows[2][1] * rows[1][2]) -
			rows[1][0] * (rows[0][1] * rows[2][2] - rows[2][1] * rows[0][2]) +
			rows[2][0] * (rows[0][1] * rows[1][2] - rows[1][1] * rows[0][2]);
}

_FORCE_INLINE_ void Basis::operator*=(const Basis &p_matrix) {
	*this = *this * p_matrix;
}

_FORCE_INLINE_ Basis Basis::operator*(const Basis &p_matrix) const {
	// Element (i, j) = m_i0 b_0j + m_i1 b_1j + m_i2 b_2j, written out so that
	// the compiler keeps the nine sums in registers.
	const Vector3 *a = rows;
	const Vector3 *b = p_matrix.rows;
#define BASIS_MUL_ELEMENT(i, j) (a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j])
	const Basis r(BASIS_MUL_ELEMENT(0, 0), BASIS_MUL_ELEMENT(0, 1), BASIS_MUL_ELEMENT(0, 2),
			BASIS_MUL_ELEMENT(1, 0), BASIS_MUL_ELEMENT(1, 1), BASIS_MUL_ELEMENT(1, 2),
			BASIS_MUL_ELEMENT(2, 0), BASIS_MUL_ELEMENT(2, 1), BASIS_MUL_ELEMENT(2, 2));
#undef BASIS_MUL_ELEMENT
	return r;
}

_FORCE_INLINE_ void Basis::operator*=(real_t p_val) {
	rows[0] *= p_val;
	rows[1] *= p_val;
	rows[2] *= p_val;
}

_FORCE_INLINE_ Basis Basis::operator*(real_t p_val) const {
	Basis r = *this;
	r *= p_val;
	return r;
}

_FORCE_INLINE_ void Basis::operator/=(real_t p_val) {
	rows[0] /= p_val;
	rows[1] /= p_val;
	rows[2] /= p_val;
}

_FORCE_INLINE_ Basis Basis::operator/(real_t p_val) const {
	Basis r = *this;
	r /= p_val;
	return r;
}
