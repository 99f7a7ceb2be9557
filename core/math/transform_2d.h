#pragma once

// 2D affine transform: columns x and y (the basis) and origin. A point p maps
// to x * p.x + y * p.y + origin. The y axis points down, so a positive angle
// turns x toward +y.

#include "core/math/vector2.h"

class String;
struct Rect2;

struct [[nodiscard]] Transform2D {
	// x, y, origin.
	Vector2 columns[3] = {
		Vector2(1, 0),
		Vector2(0, 1),
		Vector2(0, 0)
	};

	static const Transform2D IDENTITY;
	static const Transform2D FLIP_X;
	static const Transform2D FLIP_Y;

	_FORCE_INLINE_ const Vector2 &operator[](int p_idx) const { return columns[p_idx]; }
	_FORCE_INLINE_ Vector2 &operator[](int p_idx) { return columns[p_idx]; }

	_FORCE_INLINE_ real_t determinant() const { return columns[0].x * columns[1].y - columns[0].y * columns[1].x; }

	// Transposes the basis: the inverse only for orthonormal bases.
	void invert();
	Transform2D inverse() const;
	// Full inverse of the affine map; a singular basis gives infinities or NaN.
	void invert_affine();
	Transform2D affine_inverse() const;

	void set_rotation(real_t p_rotation);
	real_t get_rotation() const;
	real_t get_skew() const;
	void set_skew(real_t p_angle);
	Vector2 get_scale() const;
	void set_scale(const Vector2 &p_scale);
	_FORCE_INLINE_ const Vector2 &get_origin() const { return columns[2]; }
	_FORCE_INLINE_ void set_origin(const Vector2 &p_origin) { columns[2] = p_origin; }

	// Parent-frame rotation (all three columns) and its local counterpart.
	void rotate(real_t p_angle);
	Transform2D rotated(real_t p_angle) const;
	Transform2D rotated_local(real_t p_angle) const;

	void scale(const Vector2 &p_scale);
	// As scale, with the origin untouched.
	void scale_axes(const Vector2 &p_scale);
	Transform2D scaled(const Vector2 &p_scale) const;
	Transform2D scaled_local(const Vector2 &p_scale) const;

	Transform2D translated(const Vector2 &p_offset) const;
	Transform2D translated_local(const Vector2 &p_offset) const;
	void move_local(const Vector2 &p_offset);
	void move_local(real_t p_x, real_t p_y) { move_local(Vector2(p_x, p_y)); }

	Transform2D without_origin() const;

	void orthonormalize();
	Transform2D orthonormalized() const;
	bool is_conformal() const;
	bool is_equal_approx(const Transform2D &p_transform) const;
	bool is_same(const Transform2D &p_transform) const;
	bool is_finite() const;

	Transform2D looking_at(const Vector2 &p_target) const;
	Transform2D interpolate_with(const Transform2D &p_transform, real_t p_weight) const;

	_FORCE_INLINE_ Vector2 basis_xform(const Vector2 &p_vec) const {
		return Vector2(columns[0].x * p_vec.x + columns[1].x * p_vec.y, columns[0].y * p_vec.x + columns[1].y * p_vec.y);
	}
	// The transposed basis applied: the inverse only for orthonormal bases.
	_FORCE_INLINE_ Vector2 basis_xform_inv(const Vector2 &p_vec) const {
		return Vector2(columns[0].dot(p_vec), columns[1].dot(p_vec));
	}
	_FORCE_INLINE_ Vector2 xform(const Vector2 &p_vec) const { return basis_xform(p_vec) + columns[2]; }
	_FORCE_INLINE_ Vector2 xform_inverse(const Vector2 &p_vec) const { return basis_xform_inv(p_vec - columns[2]); }
	Rect2 xform(const Rect2 &p_rect) const;
	Rect2 xform_inverse(const Rect2 &p_rect) const;

	bool operator==(const Transform2D &p_transform) const {
		return columns[0] == p_transform.columns[0] && columns[1] == p_transform.columns[1] && columns[2] == p_transform.columns[2];
	}
	bool operator!=(const Transform2D &p_transform) const { return !(*this == p_transform); }

	void operator*=(const Transform2D &p_transform) { *this = *this * p_transform; }
	Transform2D operator*(const Transform2D &p_transform) const {
		return Transform2D(basis_xform(p_transform.columns[0]), basis_xform(p_transform.columns[1]), xform(p_transform.columns[2]));
	}
	// Every component of all three columns.
	void operator*=(real_t p_val) {
		columns[0] *= p_val;
		columns[1] *= p_val;
		columns[2] *= p_val;
	}
	Transform2D operator*(real_t p_val) const {
		Transform2D r = *this;
		r *= p_val;
		return r;
	}
	void operator/=(real_t p_val) {
		columns[0] /= p_val;
		columns[1] /= p_val;
		columns[2] /= p_val;
	}
	Transform2D operator/(real_t p_val) const {
		Transform2D r = *this;
		r /= p_val;
		return r;
	}

	// "[X: (..), Y: (..), O: (..)]".
	operator String() const;

	constexpr Transform2D() {}
	constexpr Transform2D(real_t p_xx, real_t p_xy, real_t p_yx, real_t p_yy, real_t p_ox, real_t p_oy) :
			columns{ Vector2(p_xx, p_xy), Vector2(p_yx, p_yy), Vector2(p_ox, p_oy) } {}
	constexpr Transform2D(const Vector2 &p_x, const Vector2 &p_y, const Vector2 &p_origin) :
			columns{ p_x, p_y, p_origin } {}
	// x = (cos r, sin r), y = (-sin r, cos r).
	Transform2D(real_t p_rotation, const Vector2 &p_position);
	// x = (cos r, sin r) * scale.x, y = (-sin(r + skew), cos(r + skew)) * scale.y.
	Transform2D(real_t p_rotation, const Vector2 &p_scale, real_t p_skew, const Vector2 &p_position);
};

static_assert(sizeof(Transform2D) == 24, "Transform2D is six 32-bit floats.");

inline constexpr Transform2D Transform2D::IDENTITY = Transform2D();
inline constexpr Transform2D Transform2D::FLIP_X = Transform2D(-1, 0, 0, 1, 0, 0);
inline constexpr Transform2D Transform2D::FLIP_Y = Transform2D(1, 0, 0, -1, 0, 0);
