#pragma once

// 3D affine transform: a basis for rotation, scale and shear, then an
// origin. A point p maps to basis.xform(p) + origin.

#include "core/math/aabb.h"
#include "core/math/basis.h"

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

class String;
struct Plane;

struct [[nodiscard]] Transform3D {
	Basis basis;
	Vector3 origin;

	static const Transform3D IDENTITY;
	static const Transform3D FLIP_X;
	static const Transform3D FLIP_Y;
	static const Transform3D FLIP_Z;

	// Transposes the basis: the inverse only for orthonormal bases.
	void invert();
	Transform3D inverse() const;
	// Inverts the basis (no zero-determinant test) and maps -origin through it.
	void invert_affine();
	Transform3D affine_inverse() const;

	// R * self: the origin turns too.
	void rotate(const Vector3 &p_axis, real_t p_angle);
	Transform3D rotated(const Vector3 &p_axis, real_t p_angle) const;
	// self * R: the origin stays.
	Transform3D rotated_local(const Vector3 &p_axis, real_t p_angle) const;

	void scale(const Vector3 &p_scale);
	Transform3D scaled(const Vector3 &p_scale) const;
	Transform3D scaled_local(const Vector3 &p_scale) const;

	Transform3D translated(const Vector3 &p_offset) const;
	Transform3D translated_local(const Vector3 &p_offset) const;
	void move_local(const Vector3 &p_offset);
	void move_local(real_t p_x, real_t p_y, real_t p_z) { move_local(Vector3(p_x, p_y, p_z)); }

	void orthonormalize();
	Transform3D orthonormalized() const;
	void orthogonalize_keeping_scale();

	Transform3D looking_at(const Vector3 &p_target, const Vector3 &p_up = Vector3(0, 1, 0), bool p_use_model_front = false) const;
	void place_looking_at(const Vector3 &p_eye, const Vector3 &p_target, const Vector3 &p_up = Vector3(0, 1, 0), bool p_use_model_front = false);

	Transform3D interpolate_with(const Transform3D &p_transform, real_t p_weight) const;

	bool is_equal_approx(const Transform3D &p_transform) const;
	bool is_same(const Transform3D &p_transform) const;
	bool is_finite() const;

	_FORCE_INLINE_ Vector3 xform(const Vector3 &p_vector) const {
		return Vector3(
				basis.rows[0].dot(p_vector) + origin.x,
				basis.rows[1].dot(p_vector) + origin.y,
				basis.rows[2].dot(p_vector) + origin.z);
	}
	// The transposed basis applied to (v - origin).
	_FORCE_INLINE_ Vector3 xform_inverse(const Vector3 &p_vector) const { return basis.xform_inverse(p_vector - origin); }
	// Per output axis, the smaller and larger contribution of each input axis:
	// exact bounds, never larger than those of the eight transformed corners.
	_FORCE_INLINE_ AABB xform(const AABB &p_aabb) const;
	AABB xform_inverse(const AABB &p_aabb) const;
	Plane xform(const Plane &p_plane) const;
	Plane xform_inverse(const Plane &p_plane) const;

	bool operator==(const Transform3D &p_transform) const { return basis == p_transform.basis && origin == p_transform.origin; }
	bool operator!=(const Transform3D &p_transform) const { return !(*this == p_transform); }

	_FORCE_INLINE_ void operator*=(const Transform3D &p_transform) {
		origin = xform(p_transform.origin);
		basis *= p_transform.basis;
	}
	_FORCE_INLINE_ Transform3D operator*(const Transform3D &p_transform) const {
		Transform3D t = *this;
		t *= p_transform;
		return t;
	}
	// Every component of the basis and the origin.
	void operator*=(real_t p_val) {
		basis *= p_val;
		origin *= p_val;
	}
	Transform3D operator*(real_t p_val) const {
		Transform3D t = *this;
		t *= p_val;
		return t;
	}
	void operator/=(real_t p_val) {
		basis /= p_val;
		origin /= p_val;
	}
	Transform3D operator/(real_t p_val) const {
		Transform3D t = *this;
		t /= p_val;
		return t;
	}

	// "[X: (..), Y: (..), Z: (..), O: (..)]", the basis columns then the origin.
	operator String() const;

	constexpr Transform3D() {}
	explicit constexpr Transform3D(const Basis &p_basis) :
			basis(p_basis) {}
	constexpr Transform3D(const Basis &p_basis, const Vector3 &p_origin) :
			basis(p_basis), origin(p_origin) {}
	constexpr Transform3D(const Vector3 &p_x, const Vector3 &p_y, const Vector3 &p_z, const Vector3 &p_origin) :
			basis(p_x, p_y, p_z), origin(p_origin) {}
	constexpr Transform3D(real_t p_xx, real_t p_xy, real_t p_xz, real_t p_yx, real_t p_yy, real_t p_yz, real_t p_zx, real_t p_zy, real_t p_zz, real_t p_ox, real_t p_oy, real_t p_oz) :
			basis(p_xx, p_xy, p_xz, p_yx, p_yy, p_yz, p_zx, p_zy, p_zz), origin(p_ox, p_oy, p_oz) {}
};

static_assert(sizeof(Transform3D) == 48, "Transform3D is twelve 32-bit floats.");

inline constexpr Transform3D Transform3D::IDENTITY = Transform3D();
inline constexpr Transform3D Transform3D::FLIP_X = Transform3D(Basis(-1, 0, 0, 0, 1, 0, 0, 0, 1));
inline constexpr Transform3D Transform3D::FLIP_Y = Transform3D(Basis(1, 0, 0, 0, -1, 0, 0, 0, 1));
inline constexpr Transform3D Transform3D::FLIP_Z = Transform3D(Basis(1, 0, 0, 0, 1, 0, 0, 0, -1));

_FORCE_INLINE_ AABB Transform3D::xform(const AABB &p_aabb) const {
	// Each output axis i sums origin[i], then for input axes j = 0, 1, 2 in
	// order the smaller (for the minimum) or larger (for the maximum) of
	// basis[i][j] * min[j] and basis[i][j] * max[j]; "e < f ? e : f" and
	// "e < f ? f : e", NaN and signed zeros included.
	const Vector3 &p = p_aabb.position;
	const Vector3 end(p.x + p_aabb.size.x, p.y + p_aabb.size.y, p.z + p_aabb.size.z);
#if defined(__SSE__)
	// The three output axes at once, one basis column per input axis. minps
	// gives a < b ? a : b and maxps a > b ? a : b, the selections above.
	const Vector3 *r = basis.rows;
	__m128 lo = _mm_setr_ps(origin.x, origin.y, origin.z, 0.0f);
	__m128 hi = lo;
#pragma GCC unroll 3
	for (int j = 0; j < 3; j++) {
		const __m128 column = _mm_setr_ps(r[0].coord[j], r[1].coord[j], r[2].coord[j], 0.0f);
		const __m128 e = _mm_mul_ps(column, _mm_set1_ps(p.coord[j]));
		const __m128 f = _mm_mul_ps(column, _mm_set1_ps(end.coord[j]));
		lo = _mm_add_ps(lo, _mm_min_ps(e, f));
		hi = _mm_add_ps(hi, _mm_max_ps(f, e));
	}
	alignas(16) float out_lo[4];
	alignas(16) float out_size[4];
	_mm_store_ps(out_lo, lo);
	_mm_store_ps(out_size, _mm_sub_ps(hi, lo));
	AABB r_aabb;
	r_aabb.position = Vector3(out_lo[0], out_lo[1], out_lo[2]);
	r_aabb.size = Vector3(out_size[0], out_size[1], out_size[2]);
	return r_aabb;
#else
	real_t lo[3];
	real_t hi[3];
	for (int i = 0; i < 3; i++) {
		lo[i] = hi[i] = origin.coord[i];
		for (int j = 0; j < 3; j++) {
			const real_t e = basis.rows[i].coord[j] * p.coord[j];
			const real_t f = basis.rows[i].coord[j] * end.coord[j];
			lo[i] += e < f ? e : f;
			hi[i] += e < f ? f : e;
		}
	}
	AABB r_aabb;
	r_aabb.position = Vector3(lo[0], lo[1], lo[2]);
	r_aabb.size = Vector3(hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]);
	return r_aabb;
#endif
}
