#pragma once

// 2D vector of signed 32-bit integers: grid cells, pixel sizes.
// The arithmetic wraps around on overflow.

#include "core/math/vector2.h"

class String;

struct [[nodiscard]] Vector2i {
	static const int AXIS_COUNT = 2;

	enum Axis {
		AXIS_X,
		AXIS_Y,
	};

	union {
		struct {
			int32_t x;
			int32_t y;
		};
		// The same components when the vector is a size.
		struct {
			int32_t width;
			int32_t height;
		};
		int32_t coord[2];
	};

	static const Vector2i ZERO;
	static const Vector2i ONE;
	static const Vector2i MIN;
	static const Vector2i MAX;
	static const Vector2i LEFT;
	static const Vector2i RIGHT;
	static const Vector2i UP;
	static const Vector2i DOWN;

	_FORCE_INLINE_ int32_t &operator[](int p_axis) { return coord[p_axis]; }
	_FORCE_INLINE_ const int32_t &operator[](int p_axis) const { return coord[p_axis]; }

	// Squares are formed in 64 bits; the sum wraps.
	_FORCE_INLINE_ int64_t length_squared() const;
	// Square root of the squared length read as unsigned.
	double length() const;
	int64_t distance_squared_to(const Vector2i &p_to) const { return (p_to - *this).length_squared(); }
	double distance_to(const Vector2i &p_to) const { return (p_to - *this).length(); }

	real_t aspect() const { return (real_t)x / (real_t)y; }

	Vector2i abs() const;
	Vector2i sign() const;
	Vector2i snapped(const Vector2i &p_step) const;
	Vector2i snappedi(int32_t p_step) const;
	Vector2i clamp(const Vector2i &p_min, const Vector2i &p_max) const;
	Vector2i clampi(int32_t p_min, int32_t p_max) const;
	Vector2i min(const Vector2i &p_other) const { return Vector2i(::MIN(x, p_other.x), ::MIN(y, p_other.y)); }
	Vector2i mini(int32_t p_scalar) const { return Vector2i(::MIN(x, p_scalar), ::MIN(y, p_scalar)); }
	Vector2i max(const Vector2i &p_other) const { return Vector2i(::MAX(x, p_other.x), ::MAX(y, p_other.y)); }
	Vector2i maxi(int32_t p_scalar) const { return Vector2i(::MAX(x, p_scalar), ::MAX(y, p_scalar)); }
	// The largest component, the first on ties.
	Axis max_axis_index() const { return x < y ? AXIS_Y : AXIS_X; }
	// The smallest component, the last on ties.
	Axis min_axis_index() const { return x < y ? AXIS_X : AXIS_Y; }

	// Wrapping arithmetic, component by component.
	_FORCE_INLINE_ Vector2i operator+(const Vector2i &p_v) const { return Vector2i(Math::wrap_add(x, p_v.x), Math::wrap_add(y, p_v.y)); }
	_FORCE_INLINE_ Vector2i &operator+=(const Vector2i &p_v) { return *this = *this + p_v; }
	_FORCE_INLINE_ Vector2i operator-(const Vector2i &p_v) const { return Vector2i(Math::wrap_sub(x, p_v.x), Math::wrap_sub(y, p_v.y)); }
	_FORCE_INLINE_ Vector2i &operator-=(const Vector2i &p_v) { return *this = *this - p_v; }
	_FORCE_INLINE_ Vector2i operator*(const Vector2i &p_v) const { return Vector2i(Math::wrap_mul(x, p_v.x), Math::wrap_mul(y, p_v.y)); }
	_FORCE_INLINE_ Vector2i &operator*=(const Vector2i &p_v) { return *this = *this * p_v; }
	_FORCE_INLINE_ Vector2i operator/(const Vector2i &p_v) const { return Vector2i(Math::wrap_div(x, p_v.x), Math::wrap_div(y, p_v.y)); }
	_FORCE_INLINE_ Vector2i &operator/=(const Vector2i &p_v) { return *this = *this / p_v; }
	_FORCE_INLINE_ Vector2i operator*(int32_t p_scalar) const { return Vector2i(Math::wrap_mul(x, p_scalar), Math::wrap_mul(y, p_scalar)); }
	_FORCE_INLINE_ Vector2i &operator*=(int32_t p_scalar) { return *this = *this * p_scalar; }
	_FORCE_INLINE_ Vector2i operator/(int32_t p_scalar) const { return Vector2i(Math::wrap_div(x, p_scalar), Math::wrap_div(y, p_scalar)); }
	_FORCE_INLINE_ Vector2i &operator/=(int32_t p_scalar) { return *this = *this / p_scalar; }
	_FORCE_INLINE_ Vector2i operator-() const { return Vector2i(Math::wrap_sub(0, x), Math::wrap_sub(0, y)); }

	_FORCE_INLINE_ bool operator==(const Vector2i &p_v) const { return x == p_v.x && y == p_v.y; }
	_FORCE_INLINE_ bool operator!=(const Vector2i &p_v) const { return x != p_v.x || y != p_v.y; }
	// Lexicographic.
	_FORCE_INLINE_ bool operator<(const Vector2i &p_v) const { return x == p_v.x ? (y < p_v.y) : (x < p_v.x); }
	_FORCE_INLINE_ bool operator<=(const Vector2i &p_v) const { return x == p_v.x ? (y <= p_v.y) : (x < p_v.x); }
	_FORCE_INLINE_ bool operator>(const Vector2i &p_v) const { return x == p_v.x ? (y > p_v.y) : (x > p_v.x); }
	_FORCE_INLINE_ bool operator>=(const Vector2i &p_v) const { return x == p_v.x ? (y >= p_v.y) : (x > p_v.x); }

	// "(x, y)" in decimal.
	operator String() const;
	// Each component converted to the nearest float.
	explicit operator Vector2() const { return Vector2((real_t)x, (real_t)y); }

	constexpr Vector2i() :
			x(0), y(0) {}
	constexpr Vector2i(int32_t p_x, int32_t p_y) :
			x(p_x), y(p_y) {}
};

static_assert(sizeof(Vector2i) == 8, "Vector2i is two 32-bit integers.");

inline constexpr Vector2i Vector2i::ZERO = Vector2i(0, 0);
inline constexpr Vector2i Vector2i::ONE = Vector2i(1, 1);
inline constexpr Vector2i Vector2i::MIN = Vector2i(INT32_MIN, INT32_MIN);
inline constexpr Vector2i Vector2i::MAX = Vector2i(INT32_MAX, INT32_MAX);
inline constexpr Vector2i Vector2i::LEFT = Vector2i(-1, 0);
inline constexpr Vector2i Vector2i::RIGHT = Vector2i(1, 0);
inline constexpr Vector2i Vector2i::UP = Vector2i(0, -1);
inline constexpr Vector2i Vector2i::DOWN = Vector2i(0, 1);

_FORCE_INLINE_ Vector2i operator*(int32_t p_scalar, const Vector2i &p_vec) {
	return p_vec * p_scalar;
}

_FORCE_INLINE_ int64_t Vector2i::length_squared() const {
	return (int64_t)((uint64_t)((int64_t)x * x) + (uint64_t)((int64_t)y * y));
}

_FORCE_INLINE_ Vector2::operator Vector2i() const {
	return Vector2i(Math::to_int32_saturated(x), Math::to_int32_saturated(y));
}
