#pragma once

// 2D vector of 32-bit floats: positions, directions and sizes in 2D.
// The y axis points down.

#include "core/math/math_funcs.h"

class String;
struct Vector2i;

struct [[nodiscard]] Vector2 {
	static const int AXIS_COUNT = 2;

	enum Axis {
		AXIS_X,
		AXIS_Y,
	};

	union {
		struct {
			real_t x;
			real_t y;
		};
		real_t coord[2];
	};

	static const Vector2 ZERO;
	static const Vector2 ONE;
	static const Vector2 INF;
	static const Vector2 LEFT;
	static const Vector2 RIGHT;
	static const Vector2 UP;
	static const Vector2 DOWN;

	_FORCE_INLINE_ real_t &operator[](int p_axis) { return coord[p_axis]; }
	_FORCE_INLINE_ const real_t &operator[](int p_axis) const { return coord[p_axis]; }

	// Lengths.
	_FORCE_INLINE_ real_t length_squared() const { return x * x + y * y; }
	_FORCE_INLINE_ real_t length() const { return Math::sqrt(x * x + y * y); }
	_FORCE_INLINE_ real_t distance_squared_to(const Vector2 &p_to) const;
	_FORCE_INLINE_ real_t distance_to(const Vector2 &p_to) const;
	// A zero vector is left as it is.
	_FORCE_INLINE_ void normalize();
	_FORCE_INLINE_ Vector2 normalized() const;
	bool is_normalized() const;
	Vector2 direction_to(const Vector2 &p_to) const;
	Vector2 limit_length(real_t p_len) const;
	Vector2 move_toward(const Vector2 &p_to, real_t p_delta) const;

	_FORCE_INLINE_ real_t dot(const Vector2 &p_other) const { return x * p_other.x + y * p_other.y; }
	_FORCE_INLINE_ real_t cross(const Vector2 &p_other) const { return x * p_other.y - y * p_other.x; }

	// Angles and rotation.
	real_t angle() const { return Math::atan2(y, x); }
	static Vector2 from_angle(real_t p_angle);
	real_t angle_to(const Vector2 &p_to) const;
	real_t angle_to_point(const Vector2 &p_point) const;
	Vector2 rotated(real_t p_by) const;
	_FORCE_INLINE_ Vector2 orthogonal() const;
	real_t aspect() const { return x / y; }

	// Projection family; the normal is not normalized first.
	Vector2 project(const Vector2 &p_to) const;
	Vector2 slide(const Vector2 &p_normal) const;
	Vector2 bounce(const Vector2 &p_normal) const;
	Vector2 reflect(const Vector2 &p_normal) const;

	// Component rules.
	_FORCE_INLINE_ Vector2 abs() const;
	Vector2 sign() const;
	Vector2 floor() const;
	Vector2 ceil() const;
	Vector2 round() const;
	Vector2 posmod(real_t p_mod) const;
	Vector2 posmodv(const Vector2 &p_modv) const;
	Vector2 snapped(const Vector2 &p_step) const;
	Vector2 snappedf(real_t p_step) const;
	Vector2 clamp(const Vector2 &p_min, const Vector2 &p_max) const;
	Vector2 clampf(real_t p_min, real_t p_max) const;
	_FORCE_INLINE_ Vector2 min(const Vector2 &p_other) const;
	_FORCE_INLINE_ Vector2 minf(real_t p_scalar) const;
	_FORCE_INLINE_ Vector2 max(const Vector2 &p_other) const;
	_FORCE_INLINE_ Vector2 maxf(real_t p_scalar) const;
	// The largest component, the first on ties.
	Axis max_axis_index() const { return x < y ? AXIS_Y : AXIS_X; }
	// The smallest component, the last on ties.
	Axis min_axis_index() const { return x < y ? AXIS_X : AXIS_Y; }

	// Interpolation.
	_FORCE_INLINE_ Vector2 lerp(const Vector2 &p_to, real_t p_weight) const;
	Vector2 slerp(const Vector2 &p_to, real_t p_weight) const;
	Vector2 cubic_interpolate(const Vector2 &p_b, const Vector2 &p_pre_a, const Vector2 &p_post_b, real_t p_weight) const;
	Vector2 cubic_interpolate_in_time(const Vector2 &p_b, const Vector2 &p_pre_a, const Vector2 &p_post_b, real_t p_weight, real_t p_b_t, real_t p_pre_a_t, real_t p_post_b_t) const;
	Vector2 bezier_interpolate(const Vector2 &p_control_1, const Vector2 &p_control_2, const Vector2 &p_end, real_t p_t) const;
	Vector2 bezier_derivative(const Vector2 &p_control_1, const Vector2 &p_control_2, const Vector2 &p_end, real_t p_t) const;

	// Comparisons.
	bool is_equal_approx(const Vector2 &p_v) const;
	bool is_zero_approx() const;
	bool is_finite() const;
	// Exactly equal per component, NaN equal to NaN.
	bool is_same(const Vector2 &p_v) const;

	// Arithmetic, component by component.
	_FORCE_INLINE_ Vector2 operator+(const Vector2 &p_v) const { return Vector2(x + p_v.x, y + p_v.y); }
	_FORCE_INLINE_ Vector2 &operator+=(const Vector2 &p_v) {
		x += p_v.x;
		y += p_v.y;
		return *this;
	}
	_FORCE_INLINE_ Vector2 operator-(const Vector2 &p_v) const { return Vector2(x - p_v.x, y - p_v.y); }
	_FORCE_INLINE_ Vector2 &operator-=(const Vector2 &p_v) {
		x -= p_v.x;
		y -= p_v.y;
		return *this;
	}
	_FORCE_INLINE_ Vector2 operator*(const Vector2 &p_v) const { return Vector2(x * p_v.x, y * p_v.y); }
	_FORCE_INLINE_ Vector2 &operator*=(const Vector2 &p_v) {
		x *= p_v.x;
		y *= p_v.y;
		return *this;
	}
	_FORCE_INLINE_ Vector2 operator/(const Vector2 &p_v) const { return Vector2(x / p_v.x, y / p_v.y); }
	_FORCE_INLINE_ Vector2 &operator/=(const Vector2 &p_v) {
		x /= p_v.x;
		y /= p_v.y;
		return *this;
	}
	_FORCE_INLINE_ Vector2 operator*(real_t p_scalar) const { return Vector2(x * p_scalar, y * p_scalar); }
	_FORCE_INLINE_ Vector2 &operator*=(real_t p_scalar) {
		x *= p_scalar;
		y *= p_scalar;
		return *this;
	}
	_FORCE_INLINE_ Vector2 operator/(real_t p_scalar) const { return Vector2(x / p_scalar, y / p_scalar); }
	_FORCE_INLINE_ Vector2 &operator/=(real_t p_scalar) {
		x /= p_scalar;
		y /= p_scalar;
		return *this;
	}
	_FORCE_INLINE_ Vector2 operator-() const { return Vector2(-x, -y); }

	_FORCE_INLINE_ bool operator==(const Vector2 &p_v) const { return x == p_v.x && y == p_v.y; }
	_FORCE_INLINE_ bool operator!=(const Vector2 &p_v) const { return x != p_v.x || y != p_v.y; }
	// Lexicographic: y decides only when the x components are exactly equal.
	_FORCE_INLINE_ bool operator<(const Vector2 &p_v) const { return x == p_v.x ? (y < p_v.y) : (x < p_v.x); }
	_FORCE_INLINE_ bool operator<=(const Vector2 &p_v) const { return x == p_v.x ? (y <= p_v.y) : (x < p_v.x); }
	_FORCE_INLINE_ bool operator>(const Vector2 &p_v) const { return x == p_v.x ? (y > p_v.y) : (x > p_v.x); }
	_FORCE_INLINE_ bool operator>=(const Vector2 &p_v) const { return x == p_v.x ? (y >= p_v.y) : (x > p_v.x); }

	// "(x, y)", floats with at least one decimal.
	operator String() const;
	// Truncation toward zero, saturating; NaN gives 0 (defined in vector2i.h).
	explicit operator Vector2i() const;

	constexpr Vector2() :
			x(0), y(0) {}
	constexpr Vector2(real_t p_x, real_t p_y) :
			x(p_x), y(p_y) {}
};

static_assert(sizeof(Vector2) == 8, "Vector2 is two 32-bit floats.");

inline constexpr Vector2 Vector2::ZERO = Vector2(0, 0);
inline constexpr Vector2 Vector2::ONE = Vector2(1, 1);
inline constexpr Vector2 Vector2::INF = Vector2(INFINITY, INFINITY);
inline constexpr Vector2 Vector2::LEFT = Vector2(-1, 0);
inline constexpr Vector2 Vector2::RIGHT = Vector2(1, 0);
inline constexpr Vector2 Vector2::UP = Vector2(0, -1);
inline constexpr Vector2 Vector2::DOWN = Vector2(0, 1);

_FORCE_INLINE_ Vector2 operator*(real_t p_scalar, const Vector2 &p_vec) {
	return p_vec * p_scalar;
}

_FORCE_INLINE_ real_t Vector2::distance_squared_to(const Vector2 &p_to) const {
	return (p_to - *this).length_squared();
}

_FORCE_INLINE_ real_t Vector2::distance_to(const Vector2 &p_to) const {
	return (p_to - *this).length();
}

_FORCE_INLINE_ void Vector2::normalize() {
	real_t l = x * x + y * y;
	if (l != 0) {
		l = Math::sqrt(l);
		x /= l;
		y /= l;
	}
}

_FORCE_INLINE_ Vector2 Vector2::normalized() const {
	Vector2 v = *this;
	v.normalize();
	return v;
}

_FORCE_INLINE_ Vector2 Vector2::orthogonal() const {
	return Vector2(y, -x);
}

_FORCE_INLINE_ Vector2 Vector2::abs() const {
	return Vector2(Math::abs(x), Math::abs(y));
}

_FORCE_INLINE_ Vector2 Vector2::min(const Vector2 &p_other) const {
	return Vector2(MIN(x, p_other.x), MIN(y, p_other.y));
}

_FORCE_INLINE_ Vector2 Vector2::minf(real_t p_scalar) const {
	return Vector2(MIN(x, p_scalar), MIN(y, p_scalar));
}

_FORCE_INLINE_ Vector2 Vector2::max(const Vector2 &p_other) const {
	return Vector2(MAX(x, p_other.x), MAX(y, p_other.y));
}

_FORCE_INLINE_ Vector2 Vector2::maxf(real_t p_scalar) const {
	return Vector2(MAX(x, p_scalar), MAX(y, p_scalar));
}

_FORCE_INLINE_ Vector2 Vector2::lerp(const Vector2 &p_to, real_t p_weight) const {
	return Vector2(Math::lerp(x, p_to.x, p_weight), Math::lerp(y, p_to.y, p_weight));
}
