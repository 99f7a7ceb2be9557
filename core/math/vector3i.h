#pragma once

// 3D vector of signed 32-bit integers: grid cells, voxel coordinates.
// The arithmetic wraps around on overflow.

#include "core/math/vector3.h"

class String;

struct [[nodiscard]] Vector3i {
	static const int AXIS_COUNT = 3;

	enum Axis {
		AXIS_X,
		AXIS_Y,
		AXIS_Z,
	};

	union {
		struct {
			int32_t x;
			int32_t y;
			int32_t z;
		};
		int32_t coord[3];
	};

	static const Vector3i ZERO;
	static const Vector3i ONE;
	static const Vector3i MIN;
	static const Vector3i MAX;
	static const Vector3i LEFT;
	static const Vector3i RIGHT;
	static const Vector3i UP;
	static const Vector3i DOWN;
	static const Vector3i FORWARD;
	static const Vector3i BACK;

	_FORCE_INLINE_ int32_t &operator[](int p_axis) { return coord[p_axis]; }
	_FORCE_INLINE_ const int32_t &operator[](int p_axis) const { return coord[p_axis]; }

	// Squares are formed in 64 bits; the sum wraps.
	_FORCE_INLINE_ int64_t length_squared() const;
	// Square root of the squared length read as unsigned.
	double length() const;
	int64_t distance_squared_to(const Vector3i &p_to) const { return (p_to - *this).length_squared(); }
	double distance_to(const Vector3i &p_to) const { return (p_to - *this).length(); }

	Vector3i abs() const;
	Vector3i sign() const;
	Vector3i snapped(const Vector3i &p_step) const;
	Vector3i snappedi(int32_t p_step) const;
	Vector3i clamp(const Vector3i &p_min, const Vector3i &p_max) const;
	Vector3i clampi(int32_t p_min, int32_t p_max) const;
	Vector3i min(const Vector3i &p_other) const { return Vector3i(::MIN(x, p_other.x), ::MIN(y, p_other.y), ::MIN(z, p_other.z)); }
	Vector3i mini(int32_t p_scalar) const { return Vector3i(::MIN(x, p_scalar), ::MIN(y, p_scalar), ::MIN(z, p_scalar)); }
	Vector3i max(const Vector3i &p_other) const { return Vector3i(::MAX(x, p_other.x), ::MAX(y, p_other.y), ::MAX(z, p_other.z)); }
	Vector3i maxi(int32_t p_scalar) const { return Vector3i(::MAX(x, p_scalar), ::MAX(y, p_scalar), ::MAX(z, p_scalar)); }
	// The largest component, the first on ties.
	Axis max_axis_index() const { return x < y ? (y < z ? AXIS_Z : AXIS_Y) : (x < z ? AXIS_Z : AXIS_X); }
	// The smallest component, the last on ties.
	Axis min_axis_index() const { return x < y ? (x < z ? AXIS_X : AXIS_Z) : (y < z ? AXIS_Y : AXIS_Z); }

	// Wrapping arithmetic, component by component.
	_FORCE_INLINE_ Vector3i operator+(const Vector3i &p_v) const { return Vector3i(Math::wrap_add(x, p_v.x), Math::wrap_add(y, p_v.y), Math::wrap_add(z, p_v.z)); }
	_FORCE_INLINE_ Vector3i &operator+=(const Vector3i &p_v) { return *this = *this + p_v; }
	_FORCE_INLINE_ Vector3i operator-(const Vector3i &p_v) const { return Vector3i(Math::wrap_sub(x, p_v.x), Math::wrap_sub(y, p_v.y), Math::wrap_sub(z, p_v.z)); }
	_FORCE_INLINE_ Vector3i &operator-=(const Vector3i &p_v) { return *this = *this - p_v; }
	_FORCE_INLINE_ Vector3i operator*(const Vector3i &p_v) const { return Vector3i(Math::wrap_mul(x, p_v.x), Math::wrap_mul(y, p_v.y), Math::wrap_mul(z, p_v.z)); }
	_FORCE_INLINE_ Vector3i &operator*=(const Vector3i &p_v) { return *this = *this * p_v; }
	_FORCE_INLINE_ Vector3i operator/(const Vector3i &p_v) const { return Vector3i(Math::wrap_div(x, p_v.x), Math::wrap_div(y, p_v.y), Math::wrap_div(z, p_v.z)); }
	_FORCE_INLINE_ Vector3i &operator/=(const Vector3i &p_v) { return *this = *this / p_v; }
	_FORCE_INLINE_ Vector3i operator*(int32_t p_scalar) const { return Vector3i(Math::wrap_mul(x, p_scalar), Math::wrap_mul(y, p_scalar), Math::wrap_mul(z, p_scalar)); }
	_FORCE_INLINE_ Vector3i &operator*=(int32_t p_scalar) { return *this = *this * p_scalar; }
	_FORCE_INLINE_ Vector3i operator/(int32_t p_scalar) const { return Vector3i(Math::wrap_div(x, p_scalar), Math::wrap_div(y, p_scalar), Math::wrap_div(z, p_scalar)); }
	_FORCE_INLINE_ Vector3i &operator/=(int32_t p_scalar) { return *this = *this / p_scalar; }
	_FORCE_INLINE_ Vector3i operator-() const { return Vector3i(Math::wrap_sub(0, x), Math::wrap_sub(0, y), Math::wrap_sub(0, z)); }

	_FORCE_INLINE_ bool operator==(const Vector3i &p_v) const { return x == p_v.x && y == p_v.y && z == p_v.z; }
	_FORCE_INLINE_ bool operator!=(const Vector3i &p_v) const { return x != p_v.x || y != p_v.y || z != p_v.z; }
	// Lexicographic.
	_FORCE_INLINE_ bool operator<(const Vector3i &p_v) const;
	_FORCE_INLINE_ bool operator<=(const Vector3i &p_v) const;
	_FORCE_INLINE_ bool operator>(const Vector3i &p_v) const;
	_FORCE_INLINE_ bool operator>=(const Vector3i &p_v) const;

	// "(x, y, z)" in decimal.
	operator String() const;
	// Each component converted to the nearest float.
	explicit operator Vector3() const { return Vector3((real_t)x, (real_t)y, (real_t)z); }

	constexpr Vector3i() :
			x(0), y(0), z(0) {}
	constexpr Vector3i(int32_t p_x, int32_t p_y, int32_t p_z) :
			x(p_x), y(p_y), z(p_z) {}
};

static_assert(sizeof(Vector3i) == 12, "Vector3i is three 32-bit integers.");

inline constexpr Vector3i Vector3i::ZERO = Vector3i(0, 0, 0);
inline constexpr Vector3i Vector3i::ONE = Vector3i(1, 1, 1);
inline constexpr Vector3i Vector3i::MIN = Vector3i(INT32_MIN, INT32_MIN, INT32_MIN);
inline constexpr Vector3i Vector3i::MAX = Vector3i(INT32_MAX, INT32_MAX, INT32_MAX);
inline constexpr Vector3i Vector3i::LEFT = Vector3i(-1, 0, 0);
inline constexpr Vector3i Vector3i::RIGHT = Vector3i(1, 0, 0);
inline constexpr Vector3i Vector3i::UP = Vector3i(0, 1, 0);
inline constexpr Vector3i Vector3i::DOWN = Vector3i(0, -1, 0);
inline constexpr Vector3i Vector3i::FORWARD = Vector3i(0, 0, -1);
inline constexpr Vector3i Vector3i::BACK = Vector3i(0, 0, 1);

_FORCE_INLINE_ Vector3i operator*(int32_t p_scalar, const Vector3i &p_vec) {
	return p_vec * p_scalar;
}

_FORCE_INLINE_ int64_t Vector3i::length_squared() const {
	return (int64_t)((uint64_t)((int64_t)x * x) + (uint64_t)((int64_t)y * y) + (uint64_t)((int64_t)z * z));
}

_FORCE_INLINE_ bool Vector3i::operator<(const Vector3i &p_v) const {
	if (x == p_v.x) {
		if (y == p_v.y) {
			return z < p_v.z;
		}
		return y < p_v.y;
	}
	return x < p_v.x;
}

_FORCE_INLINE_ bool Vector3i::operator<=(const Vector3i &p_v) const {
	if (x == p_v.x) {
		if (y == p_v.y) {
			return z <= p_v.z;
		}
		return y < p_v.y;
	}
	return x < p_v.x;
}

_FORCE_INLINE_ bool Vector3i::operator>(const Vector3i &p_v) const {
	if (x == p_v.x) {
		if (y == p_v.y) {
			return z > p_v.z;
		}
		return y > p_v.y;
	}
	return x > p_v.x;
}

_FORCE_INLINE_ bool Vector3i::operator>=(const Vector3i &p_v) const {
	if (x == p_v.x) {
		if (y == p_v.y) {
			return z >= p_v.z;
		}
		return y > p_v.y;
	}
	return x > p_v.x;
}

_FORCE_INLINE_ Vector3::operator Vector3i() const {
	return Vector3i(Math::to_int32_saturated(x), Math::to_int32_saturated(y), Math::to_int32_saturated(z));
}
