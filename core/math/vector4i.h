#pragma once

// 4D vector of signed 32-bit integers. The arithmetic wraps around on overflow.

#include "core/math/vector4.h"

class String;

struct [[nodiscard]] Vector4i {
	static const int AXIS_COUNT = 4;

	enum Axis {
		AXIS_X,
		AXIS_Y,
		AXIS_Z,
		AXIS_W,
	};

	union {
		struct {
			int32_t x;
			int32_t y;
			int32_t z;
			int32_t w;
		};
		int32_t coord[4];
	};

	static const Vector4i ZERO;
	static const Vector4i ONE;
	static const Vector4i MIN;
	static const Vector4i MAX;

	_FORCE_INLINE_ int32_t &operator[](int p_axis) { return coord[p_axis]; }
	_FORCE_INLINE_ const int32_t &operator[](int p_axis) const { return coord[p_axis]; }

	// Squares are formed in 64 bits; the sum wraps.
	_FORCE_INLINE_ int64_t length_squared() const;
	// Square root of the squared length read as unsigned.
	double length() const;
	int64_t distance_squared_to(const Vector4i &p_to) const { return (p_to - *this).length_squared(); }
	double distance_to(const Vector4i &p_to) const { return (p_to - *this).length(); }

	Vector4i abs() const;
	Vector4i sign() const;
	Vector4i snapped(const Vector4i &p_step) const;
	Vector4i snappedi(int32_t p_step) const;
	Vector4i clamp(const Vector4i &p_min, const Vector4i &p_max) const;
	Vector4i clampi(int32_t p_min, int32_t p_max) const;
	Vector4i min(const Vector4i &p_other) const;
	Vector4i mini(int32_t p_scalar) const;
	Vector4i max(const Vector4i &p_other) const;
	Vector4i maxi(int32_t p_scalar) const;
	// The largest component, the first on ties.
	Axis max_axis_index() const;
	// The smallest component, the last on ties.
	Axis min_axis_index() const;

	// Wrapping arithmetic, component by component.
	_FORCE_INLINE_ Vector4i operator+(const Vector4i &p_v) const { return Vector4i(Math::wrap_add(x, p_v.x), Math::wrap_add(y, p_v.y), Math::wrap_add(z, p_v.z), Math::wrap_add(w, p_v.w)); }
	_FORCE_INLINE_ Vector4i &operator+=(const Vector4i &p_v) { return *this = *this + p_v; }
	_FORCE_INLINE_ Vector4i operator-(const Vector4i &p_v) const { return Vector4i(Math::wrap_sub(x, p_v.x), Math::wrap_sub(y, p_v.y), Math::wrap_sub(z, p_v.z), Math::wrap_sub(w, p_v.w)); }
	_FORCE_INLINE_ Vector4i &operator-=(const Vector4i &p_v) { return *this = *this - p_v; }
	_FORCE_INLINE_ Vector4i operator*(const Vector4i &p_v) const { return Vector4i(Math::wrap_mul(x, p_v.x), Math::wrap_mul(y, p_v.y), Math::wrap_mul(z, p_v.z), Math::wrap_mul(w, p_v.w)); }
	_FORCE_INLINE_ Vector4i &operator*=(const Vector4i &p_v) { return *this = *this * p_v; }
	_FORCE_INLINE_ Vector4i operator/(const Vector4i &p_v) const { return Vector4i(Math::wrap_div(x, p_v.x), Math::wrap_div(y, p_v.y), Math::wrap_div(z, p_v.z), Math::wrap_div(w, p_v.w)); }
	_FORCE_INLINE_ Vector4i &operator/=(const Vector4i &p_v) { return *this = *this / p_v; }
	_FORCE_INLINE_ Vector4i operator*(int32_t p_scalar) const { return Vector4i(Math::wrap_mul(x, p_scalar), Math::wrap_mul(y, p_scalar), Math::wrap_mul(z, p_scalar), Math::wrap_mul(w, p_scalar)); }
	_FORCE_INLINE_ Vector4i &operator*=(int32_t p_scalar) { return *this = *this * p_scalar; }
	_FORCE_INLINE_ Vector4i operator/(int32_t p_scalar) const { return Vector4i(Math::wrap_div(x, p_scalar), Math::wrap_div(y, p_scalar), Math::wrap_div(z, p_scalar), Math::wrap_div(w, p_scalar)); }
	_FORCE_INLINE_ Vector4i &operator/=(int32_t p_scalar) { return *this = *this / p_scalar; }
	_FORCE_INLINE_ Vector4i operator-() const { return Vector4i(Math::wrap_sub(0, x), Math::wrap_sub(0, y), Math::wrap_sub(0, z), Math::wrap_sub(0, w)); }

	_FORCE_INLINE_ bool operator==(const Vector4i &p_v) const { return x == p_v.x && y == p_v.y && z == p_v.z && w == p_v.w; }
	_FORCE_INLINE_ bool operator!=(const Vector4i &p_v) const { return x != p_v.x || y != p_v.y || z != p_v.z || w != p_v.w; }
	// Lexicographic.
	bool operator<(const Vector4i &p_v) const;
	bool operator<=(const Vector4i &p_v) const;
	bool operator>(const Vector4i &p_v) const;
	bool operator>=(const Vector4i &p_v) const;

	// "(x, y, z, w)" in decimal.
	operator String() const;
	// Each component converted to the nearest float.
	explicit operator Vector4() const { return Vector4((real_t)x, (real_t)y, (real_t)z, (real_t)w); }

	constexpr Vector4i() :
			x(0), y(0), z(0), w(0) {}
	constexpr Vector4i(int32_t p_x, int32_t p_y, int32_t p_z, int32_t p_w) :
			x(p_x), y(p_y), z(p_z), w(p_w) {}
	// Truncation toward zero, saturating; NaN gives 0.
	explicit Vector4i(const Vector4 &p_vec4) :
			x(Math::to_int32_saturated(p_vec4.x)), y(Math::to_int32_saturated(p_vec4.y)), z(Math::to_int32_saturated(p_vec4.z)), w(Math::to_int32_saturated(p_vec4.w)) {}
};

static_assert(sizeof(Vector4i) == 16, "Vector4i is four 32-bit integers.");

inline constexpr Vector4i Vector4i::ZERO = Vector4i(0, 0, 0, 0);
inline constexpr Vector4i Vector4i::ONE = Vector4i(1, 1, 1, 1);
inline constexpr Vector4i Vector4i::MIN = Vector4i(INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN);
inline constexpr Vector4i Vector4i::MAX = Vector4i(INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX);

_FORCE_INLINE_ Vector4i operator*(int32_t p_scalar, const Vector4i &p_vec) {
	return p_vec * p_scalar;
}

_FORCE_INLINE_ int64_t Vector4i::length_squared() const {
	return (int64_t)((uint64_t)((int64_t)x * x) + (uint64_t)((int64_t)y * y) + (uint64_t)((int64_t)z * z) + (uint64_t)((int64_t)w * w));
}
