#pragma once

// 4D vector of 32-bit floats.

#include "core/math/math_funcs.h"

class String;

struct [[nodiscard]] Vector4 {
	static const int AXIS_COUNT = 4;

	enum Axis {
		AXIS_X,
		AXIS_Y,
		AXIS_Z,
		AXIS_W,
	};

	union {
		struct {
			real_t x;
			real_t y;
			real_t z;
			real_t w;
		};
		real_t coord[4];
	};

	static const Vector4 ZERO;
	static const Vector4 ONE;
	static const Vector4 INF;

	_FORCE_INLINE_ real_t &operator[](int p_axis) { return coord[p_axis]; }
	_FORCE_INLINE_ const real_t &operator[](int p_axis) const { return coord[p_axis]; }

	// Lengths.
	_FORCE_INLINE_ real_t length_squared() const { return dot(*this); }
	_FORCE_INLINE_ real_t length() const { return Math::sqrt(length_squared()); }
	_FORCE_INLINE_ real_t distance_squared_to(const Vector4 &p_to) const { return (p_to - *this).length_squared(); }
	_FORCE_INLINE_ real_t distance_to(const Vector4 &p_to) const { return (p_to - *this).length(); }
	// A vector of zero squared length becomes all zeros.
	void normalize();
	Vector4 normalized() const;
	bool is_normalized() const;
	Vector4 direction_to(const Vector4 &p_to) const;

	_FORCE_INLINE_ real_t dot(const Vector4 &p_other) const { return x * p_other.x + y * p_other.y + z * p_other.z + w * p_other.w; }

	// Component rules.
	Vector4 abs() const;
	Vector4 sign() const;
	Vector4 floor() const;
	Vector4 ceil() const;
	Vector4 round() const;
	Vector4 inverse() const;
	Vector4 posmod(real_t p_mod) const;
	Vector4 posmodv(const Vector4 &p_modv) const;
	Vector4 snapped(const Vector4 &p_step) const;
	Vector4 snappedf(real_t p_step) const;
	Vector4 clamp(const Vector4 &p_min, const Vector4 &p_max) const;
	Vector4 clampf(real_t p_min, real_t p_max) const;
	Vector4 min(const Vector4 &p_other) const;
	Vector4 minf(real_t p_scalar) const;
	Vector4 max(const Vector4 &p_other) const;
	Vector4 maxf(real_t p_scalar) const;
	// The largest component, the first on ties.
	Axis max_axis_index() const;
	// The smallest component, the last on ties.
	Axis min_axis_index() const;

	// Interpolation.
	Vector4 lerp(const Vector4 &p_to, real_t p_weight) const;
	Vector4 cubic_interpolate(const Vector4 &p_b, const Vector4 &p_pre_a, const Vector4 &p_post_b, real_t p_weight) const;
	Vector4 cubic_interpolate_in_time(const Vector4 &p_b, const Vector4 &p_pre_a, const Vector4 &p_post_b, real_t p_weight, real_t p_b_t, real_t p_pre_a_t, real_t p_post_b_t) const;

	// Comparisons.
	bool is_equal_approx(const Vector4 &p_v) const;
	bool is_zero_approx() const;
	bool is_finite() const;
	// Exactly equal per component, NaN equal to NaN.
	bool is_same(const Vector4 &p_v) const;

	// Arithmetic, component by component.
	_FORCE_INLINE_ Vector4 operator+(const Vector4 &p_v) const { return Vector4(x + p_v.x, y + p_v.y, z + p_v.z, w + p_v.w); }
	_FORCE_INLINE_ Vector4 &operator+=(const Vector4 &p_v) { return *this = *this + p_v; }
	_FORCE_INLINE_ Vector4 operator-(const Vector4 &p_v) const { return Vector4(x - p_v.x, y - p_v.y, z - p_v.z, w - p_v.w); }
	_FORCE_INLINE_ Vector4 &operator-=(const Vector4 &p_v) { return *this = *this - p_v; }
	_FORCE_INLINE_ Vector4 operator*(const Vector4 &p_v) const { return Vector4(x * p_v.x, y * p_v.y, z * p_v.z, w * p_v.w); }
	_FORCE_INLINE_ Vector4 &operator*=(const Vector4 &p_v) { return *this = *this * p_v; }
	_FORCE_INLINE_ Vector4 operator/(const Vector4 &p_v) const { return Vector4(x / p_v.x, y / p_v.y, z / p_v.z, w / p_v.w); }
	_FORCE_INLINE_ Vector4 &operator/=(const Vector4 &p_v) { return *this = *this / p_v; }
	_FORCE_INLINE_ Vector4 operator*(real_t p_scalar) const { return Vector4(x * p_scalar, y * p_scalar, z * p_scalar, w * p_scalar); }
	_FORCE_INLINE_ Vector4 &operator*=(real_t p_scalar) { return *this = *this * p_scalar; }
	_FORCE_INLINE_ Vector4 operator/(real_t p_scalar) const { return Vector4(x / p_scalar, y / p_scalar, z / p_scalar, w / p_scalar); }
	_FORCE_INLINE_ Vector4 &operator/=(real_t p_scalar) { return *this = *this / p_scalar; }
	_FORCE_INLINE_ Vector4 operator-() const { return Vector4(-x, -y, -z, -w); }

	_FORCE_INLINE_ bool operator==(const Vector4 &p_v) const { return x == p_v.x && y == p_v.y && z == p_v.z && w == p_v.w; }
	_FORCE_INLINE_ bool operator!=(const Vector4 &p_v) const { return x != p_v.x || y != p_v.y || z != p_v.z || w != p_v.w; }
	// Lexicographic: a later component decides only when the earlier ones are exactly equal.
	bool operator<(const Vector4 &p_v) const;
	bool operator<=(const Vector4 &p_v) const;
	bool operator>(const Vector4 &p_v) const;
	bool operator>=(const Vector4 &p_v) const;

	// "(x, y, z, w)", floats with at least one decimal.
	operator String() const;

	constexpr Vector4() :
			x(0), y(0), z(0), w(0) {}
	constexpr Vector4(real_t p_x, real_t p_y, real_t p_z, real_t p_w) :
			x(p_x), y(p_y), z(p_z), w(p_w) {}
};

static_assert(sizeof(Vector4) == 16, "Vector4 is four 32-bit floats.");

inline constexpr Vector4 Vector4::ZERO = Vector4(0, 0, 0, 0);
inline constexpr Vector4 Vector4::ONE = Vector4(1, 1, 1, 1);
inline constexpr Vector4 Vector4::INF = Vector4(INFINITY, INFINITY, INFINITY, INFINITY);

_FORCE_INLINE_ Vector4 operator*(real_t p_scalar, const Vector4 &p_vec) {
	return p_vec * p_scalar;
}
