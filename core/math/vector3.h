#pragma once

// 3D vector of 32-bit floats. 3D is right-handed, y up, -z forward.

#include "core/math/vector2.h"

class String;
struct Basis;
struct Vector3i;

struct [[nodiscard]] Vector3 {
	static const int AXIS_COUNT = 3;

	enum Axis {
		AXIS_X,
		AXIS_Y,
		AXIS_Z,
	};

	union {
		struct {
			real_t x;
			real_t y;
			real_t z;
		};
		real_t coord[3];
	};

	static const Vector3 ZERO;
	static const Vector3 ONE;
	static const Vector3 INF;
	static const Vector3 LEFT;
	static const Vector3 RIGHT;
	static const Vector3 UP;
	static const Vector3 DOWN;
	static const Vector3 FORWARD;
	static const Vector3 BACK;
	static const Vector3 MODEL_LEFT;
	static const Vector3 MODEL_RIGHT;
	static const Vector3 MODEL_TOP;
	static const Vector3 MODEL_BOTTOM;
	static const Vector3 MODEL_FRONT;
	static const Vector3 MODEL_REAR;

	_FORCE_INLINE_ real_t &operator[](int p_axis) { return coord[p_axis]; }
	_FORCE_INLINE_ const real_t &operator[](int p_axis) const { return coord[p_axis]; }

	// Lengths.
	_FORCE_INLINE_ real_t length_squared() const { return x * x + y * y + z * z; }
	_FORCE_INLINE_ real_t length() const { return Math::sqrt(x * x + y * y + z * z); }
	_FORCE_INLINE_ real_t distance_squared_to(const Vector3 &p_to) const;
	_FORCE_INLINE_ real_t distance_to(const Vector3 &p_to) const;
	// A vector of zero squared length gives all zeros.
	_FORCE_INLINE_ Vector3 normalized() const;
	bool is_normalized() const;
	Vector3 direction_to(const Vector3 &p_to) const;
	Vector3 limit_length(real_t p_len) const;
	Vector3 move_toward(const Vector3 &p_to, real_t p_delta) const;

	_FORCE_INLINE_ real_t dot(const Vector3 &p_other) const { return x * p_other.x + y * p_other.y + z * p_other.z; }
	_FORCE_INLINE_ Vector3 cross(const Vector3 &p_other) const;
	// The basis whose row i is self[i] * p_with.
	Basis outer(const Vector3 &p_with) const;

	// Angles and rotation (the axis is expected to be of unit length).
	real_t angle_to(const Vector3 &p_to) const;
	real_t signed_angle_to(const Vector3 &p_to, const Vector3 &p_axis) const;
	Vector3 rotated(const Vector3 &p_axis, real_t p_angle) const;
	void rotate(const Vector3 &p_axis, real_t p_angle);
	// A unit vector perpendicular to this one; reports a zero vector.
	Vector3 get_any_perpendicular() const;

	// Projection family; the normal is not normalized first.
	Vector3 project(const Vector3 &p_to) const;
	Vector3 slide(const Vector3 &p_normal) const;
	Vector3 bounce(const Vector3 &p_normal) const;
	Vector3 reflect(const Vector3 &p_normal) const;

	// Component rules.
	_FORCE_INLINE_ Vector3 abs() const;
	Vector3 sign() const;
	Vector3 floor() const;
	Vector3 ceil() const;
	Vector3 round() const;
	Vector3 inverse() const;
	Vector3 posmod(real_t p_mod) const;
	Vector3 posmodv(const Vector3 &p_modv) const;
	Vector3 snapped(const Vector3 &p_step) const;
	Vector3 snappedf(real_t p_step) const;
	Vector3 clamp(const Vector3 &p_min, const Vector3 &p_max) const;
	Vector3 clampf(real_t p_min, real_t p_max) const;
	_FORCE_INLINE_ Vector3 min(const Vector3 &p_other) const;
	_FORCE_INLINE_ Vector3 minf(real_t p_scalar) const;
	_FORCE_INLINE_ Vector3 max(const Vector3 &p_other) const;
	_FORCE_INLINE_ Vector3 maxf(real_t p_scalar) const;
	// The largest component, the first on ties.
	Axis max_axis_index() const { return x < y ? (y < z ? AXIS_Z : AXIS_Y) : (x < z ? AXIS_Z : AXIS_X); }
	// The smallest component, the last on ties.
	Axis min_axis_index() const { return x < y ? (x < z ? AXIS_X : AXIS_Z) : (y < z ? AXIS_Y : AXIS_Z); }

	// Interpolation.
	_FORCE_INLINE_ Vector3 lerp(const Vector3 &p_to, real_t p_weight) const;
	Vector3 slerp(const Vector3 &p_to, real_t p_weight) const;
	Vector3 cubic_interpolate(const Vector3 &p_b, const Vector3 &p_pre_a, const Vector3 &p_post_b, real_t p_weight) const;
	Vector3 cubic_interpolate_in_time(const Vector3 &p_b, const Vector3 &p_pre_a, const Vector3 &p_post_b, real_t p_weight, real_t p_b_t, real_t p_pre_a_t, real_t p_post_b_t) const;
	Vector3 bezier_interpolate(const Vector3 &p_control_1, const Vector3 &p_control_2, const Vector3 &p_end, real_t p_t) const;
	Vector3 bezier_derivative(const Vector3 &p_control_1, const Vector3 &p_control_2, const Vector3 &p_end, real_t p_t) const;

	// Octahedral encoding of directions into [0, 1]^2 (the input must not be zero).
	Vector2 octahedron_encode() const;
	static Vector3 octahedron_decode(const Vector2 &p_oct);
	// As octahedron_encode, with the bitangent sign in which half of [0, 1] y falls.
	Vector2 tangent_octahedron_encode(float p_sign) const;
	static Vector3 tangent_octahedron_decode(const Vector2 &p_oct, float *r_sign);

	// Comparisons.
	bool is_equal_approx(const Vector3 &p_v) const;
	bool is_zero_approx() const;
	bool is_finite() const;
	// Exactly equal per component, NaN equal to NaN.
	bool is_same(const Vector3 &p_v) const;

	// Arithmetic, component by component.
	_FORCE_INLINE_ Vector3 operator+(const Vector3 &p_v) const { return Vector3(x + p_v.x, y + p_v.y, z + p_v.z); }
	_FORCE_INLINE_ Vector3 &operator+=(const Vector3 &p_v) {
		x += p_v.x;
		y += p_v.y;
		z += p_v.z;
		return *this;
	}
	_FORCE_INLINE_ Vector3 operator-(const Vector3 &p_v) const { return Vector3(x - p_v.x, y - p_v.y, z - p_v.z); }
	_FORCE_INLINE_ Vector3 &operator-=(const Vector3 &p_v) {
		x -= p_v.x;
		y -= p_v.y;
		z -= p_v.z;
		return *this;
	}
	_FORCE_INLINE_ Vector3 operator*(const Vector3 &p_v) const { return Vector3(x * p_v.x, y * p_v.y, z * p_v.z); }
	_FORCE_INLINE_ Vector3 &operator*=(const Vector3 &p_v) {
		x *= p_v.x;
		y *= p_v.y;
		z *= p_v.z;
		return *this;
	}
	_FORCE_INLINE_ Vector3 operator/(const Vector3 &p_v) const { return Vector3(x / p_v.x, y / p_v.y, z / p_v.z); }
	_FORCE_INLINE_ Vector3 &operator/=(const Vector3 &p_v) {
		x /= p_v.x;
		y /= p_v.y;
		z /= p_v.z;
		return *this;
	}
	_FORCE_INLINE_ Vector3 operator*(real_t p_scalar) const { return Vector3(x * p_scalar, y * p_scalar, z * p_scalar); }
	_FORCE_INLINE_ Vector3 &operator*=(real_t p_scalar) {
		x *= p_scalar;
		y *= p_scalar;
		z *= p_scalar;
		return *this;
	}
	_FORCE_INLINE_ Vector3 operator/(real_t p_scalar) const { return Vector3(x / p_scalar, y / p_scalar, z / p_scalar); }
	_FORCE_INLINE_ Vector3 &operator/=(real_t p_scalar) {
		x /= p_scalar;
		y /= p_scalar;
		z /= p_scalar;
		return *this;
	}
	_FORCE_INLINE_ Vector3 operator-() const { return Vector3(-x, -y, -z); }

	_FORCE_INLINE_ bool operator==(const Vector3 &p_v) const { return x == p_v.x && y == p_v.y && z == p_v.z; }
	_FORCE_INLINE_ bool operator!=(const Vector3 &p_v) const { return x != p_v.x || y != p_v.y || z != p_v.z; }
	// Lexicographic: a later component decides only when the earlier ones are exactly equal.
	_FORCE_INLINE_ bool operator<(const Vector3 &p_v) const;
	_FORCE_INLINE_ bool operator<=(const Vector3 &p_v) const;
	_FORCE_INLINE_ bool operator>(const Vector3 &p_v) const;
	_FORCE_INLINE_ bool operator>=(const Vector3 &p_v) const;

	// "(x, y, z)", floats with at least one decimal.
	operator String() const;
	// Truncation toward zero, saturating; NaN gives 0 (defined in vector3i.h).
	explicit operator Vector3i() const;

	constexpr Vector3() :
			x(0), y(0), z(0) {}
	constexpr Vector3(real_t p_x, real_t p_y, real_t p_z) :
			x(p_x), y(p_y), z(p_z) {}
};

static_assert(sizeof(Vector3) == 12, "Vector3 is three 32-bit floats.");

inline constexpr Vector3 Vector3::ZERO = Vector3(0, 0, 0);
inline constexpr Vector3 Vector3::ONE = Vector3(1, 1, 1);
inline constexpr Vector3 Vector3::INF = Vector3(INFINITY, INFINITY, INFINITY);
inline constexpr Vector3 Vector3::LEFT = Vector3(-1, 0, 0);
inline constexpr Vector3 Vector3::RIGHT = Vector3(1, 0, 0);
inline constexpr Vector3 Vector3::UP = Vector3(0, 1, 0);
inline constexpr Vector3 Vector3::DOWN = Vector3(0, -1, 0);
inline constexpr Vector3 Vector3::FORWARD = Vector3(0, 0, -1);
inline constexpr Vector3 Vector3::BACK = Vector3(0, 0, 1);
inline constexpr Vector3 Vector3::MODEL_LEFT = Vector3(1, 0, 0);
inline constexpr Vector3 Vector3::MODEL_RIGHT = Vector3(-1, 0, 0);
inline constexpr Vector3 Vector3::MODEL_TOP = Vector3(0, 1, 0);
inline constexpr Vector3 Vector3::MODEL_BOTTOM = Vector3(0, -1, 0);
inline constexpr Vector3 Vector3::MODEL_FRONT = Vector3(0, 0, 1);
inline constexpr Vector3 Vector3::MODEL_REAR = Vector3(0, 0, -1);

_FORCE_INLINE_ Vector3 operator*(real_t p_scalar, const Vector3 &p_vec) {
	return p_vec * p_scalar;
}

_FORCE_INLINE_ real_t Vector3::distance_squared_to(const Vector3 &p_to) const {
	return (p_to - *this).length_squared();
}

_FORCE_INLINE_ real_t Vector3::distance_to(const Vector3 &p_to) const {
	return (p_to - *this).length();
}

_FORCE_INLINE_ Vector3 Vector3::normalized() const {
	const real_t l = length_squared();
	if (l == 0) {
		return Vector3();
	}
	const real_t len = Math::sqrt(l);
	return Vector3(x / len, y / len, z / len);
}

_FORCE_INLINE_ Vector3 Vector3::cross(const Vector3 &p_other) const {
	return Vector3(
			(y * p_other.z) - (z * p_other.y),
			(z * p_other.x) - (x * p_other.z),
			(x * p_other.y) - (y * p_other.x));
}

_FORCE_INLINE_ Vector3 Vector3::abs() const {
	return Vector3(Math::abs(x), Math::abs(y), Math::abs(z));
}

_FORCE_INLINE_ Vector3 Vector3::min(const Vector3 &p_other) const {
	return Vector3(MIN(x, p_other.x), MIN(y, p_other.y), MIN(z, p_other.z));
}

_FORCE_INLINE_ Vector3 Vector3::minf(real_t p_scalar) const {
	return Vector3(MIN(x, p_scalar), MIN(y, p_scalar), MIN(z, p_scalar));
}

_FORCE_INLINE_ Vector3 Vector3::max(const Vector3 &p_other) const {
	return Vector3(MAX(x, p_other.x), MAX(y, p_other.y), MAX(z, p_other.z));
}

_FORCE_INLINE_ Vector3 Vector3::maxf(real_t p_scalar) const {
	return Vector3(MAX(x, p_scalar), MAX(y, p_scalar), MAX(z, p_scalar));
}

_FORCE_INLINE_ Vector3 Vector3::lerp(const Vector3 &p_to, real_t p_weight) const {
	return Vector3(Math::lerp(x, p_to.x, p_weight), Math::lerp(y, p_to.y, p_weight), Math::lerp(z, p_to.z, p_weight));
}

_FORCE_INLINE_ bool Vector3::operator<(const Vector3 &p_v) const {
	if (x == p_v.x) {
		if (y == p_v.y) {
			return z < p_v.z;
		}
		return y < p_v.y;
	}
	return x < p_v.x;
}

_FORCE_INLINE_ bool Vector3::operator<=(const Vector3 &p_v) const {
	if (x == p_v.x) {
		if (y == p_v.y) {
			return z <= p_v.z;
		}
		return y < p_v.y;
	}
	return x < p_v.x;
}

_FORCE_INLINE_ bool Vector3::operator>(const Vector3 &p_v) const {
	if (x == p_v.x) {
		if (y == p_v.y) {
			return z > p_v.z;
		}
		return y > p_v.y;
	}
	return x > p_v.x;
}

_FORCE_INLINE_ bool Vector3::operator>=(const Vector3 &p_v) const {
	if (x == p_v.x) {
		if (y == p_v.y) {
			return z >= p_v.z;
		}
		return y > p_v.y;
	}
	return x > p_v.x;
}
