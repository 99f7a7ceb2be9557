#pragma once

// Rotation quaternion: vector part (x, y, z), scalar part w. A rotation by
// angle t about the unit axis a is (a sin(t/2), cos(t/2)). Unit length is
// expected by the rotation operations but never tested.

#include "core/math/vector3.h"

class String;
struct Basis;

struct [[nodiscard]] Quaternion {
	union {
		struct {
			real_t x;
			real_t y;
			real_t z;
			real_t w;
		};
		real_t components[4];
	};

	static const Quaternion IDENTITY;

	_FORCE_INLINE_ real_t &operator[](int p_idx) { return components[p_idx]; }
	_FORCE_INLINE_ const real_t &operator[](int p_idx) const { return components[p_idx]; }

	// ((x x' + y y') + z z') + w w'.
	_FORCE_INLINE_ real_t dot(const Quaternion &p_q) const { return x * p_q.x + y * p_q.y + z * p_q.z + w * p_q.w; }
	_FORCE_INLINE_ real_t length_squared() const { return dot(*this); }
	real_t length() const;
	// No zero test: the zero quaternion becomes NaN.
	void normalize();
	Quaternion normalized() const;
	bool is_normalized() const;
	// The conjugate: the inverse of a unit quaternion.
	_FORCE_INLINE_ Quaternion inverse() const { return Quaternion(-x, -y, -z, w); }

	Quaternion log() const;
	Quaternion exp() const;
	real_t angle_to(const Quaternion &p_to) const;

	Vector3 get_euler(EulerOrder p_order = EULER_ORDER_YXZ) const;
	// Euler angles in the order YXZ.
	static Quaternion from_euler(const Vector3 &p_euler);

	Quaternion slerp(const Quaternion &p_to, real_t p_weight) const;
	// Spherical interpolation without the shortest-path flip.
	Quaternion slerpni(const Quaternion &p_to, real_t p_weight) const;
	Quaternion spherical_cubic_interpolate(const Quaternion &p_b, const Quaternion &p_pre_a, const Quaternion &p_post_b, real_t p_weight) const;
	Quaternion spherical_cubic_interpolate_in_time(const Quaternion &p_b, const Quaternion &p_pre_a, const Quaternion &p_post_b, real_t p_weight, real_t p_b_t, real_t p_pre_a_t, real_t p_post_b_t) const;

	Vector3 get_axis() const;
	real_t get_angle() const;

	// Rotates a vector: v + 2 (w (u x v) + u x (u x v)) with u = (x, y, z).
	_FORCE_INLINE_ Vector3 xform(const Vector3 &p_v) const {
		const Vector3 u(x, y, z);
		const Vector3 uv = u.cross(p_v);
		const Vector3 t = uv * w + u.cross(uv);
		return p_v + (t + t);
	}
	_FORCE_INLINE_ Vector3 xform_inverse(const Vector3 &p_v) const { return inverse().xform(p_v); }

	bool is_equal_approx(const Quaternion &p_quaternion) const;
	bool is_same(const Quaternion &p_quaternion) const;
	bool is_finite() const;

	// Hamilton product: q1 * q2 applies q2 first.
	_FORCE_INLINE_ void operator*=(const Quaternion &p_q) { *this = *this * p_q; }
	_FORCE_INLINE_ Quaternion operator*(const Quaternion &p_q) const {
		return Quaternion(
				w * p_q.x + x * p_q.w + y * p_q.z - z * p_q.y,
				w * p_q.y + y * p_q.w + z * p_q.x - x * p_q.z,
				w * p_q.z + z * p_q.w + x * p_q.y - y * p_q.x,
				w * p_q.w - x * p_q.x - y * p_q.y - z * p_q.z);
	}

	_FORCE_INLINE_ void operator+=(const Quaternion &p_q) {
		x += p_q.x;
		y += p_q.y;
		z += p_q.z;
		w += p_q.w;
	}
	_FORCE_INLINE_ void operator-=(const Quaternion &p_q) {
		x -= p_q.x;
		y -= p_q.y;
		z -= p_q.z;
		w -= p_q.w;
	}
	_FORCE_INLINE_ void operator*=(real_t p_s) {
		x *= p_s;
		y *= p_s;
		z *= p_s;
		w *= p_s;
	}
	// The reciprocal is taken once.
	_FORCE_INLINE_ void operator/=(real_t p_s) { *this *= 1.0f / p_s; }
	_FORCE_INLINE_ Quaternion operator+(const Quaternion &p_q) const { return Quaternion(x + p_q.x, y + p_q.y, z + p_q.z, w + p_q.w); }
	_FORCE_INLINE_ Quaternion operator-(const Quaternion &p_q) const { return Quaternion(x - p_q.x, y - p_q.y, z - p_q.z, w - p_q.w); }
	_FORCE_INLINE_ Quaternion operator-() const { return Quaternion(-x, -y, -z, -w); }
	_FORCE_INLINE_ Quaternion operator*(real_t p_s) const { return Quaternion(x * p_s, y * p_s, z * p_s, w * p_s); }
	_FORCE_INLINE_ Quaternion operator/(real_t p_s) const { return *this * (1.0f / p_s); }

	_FORCE_INLINE_ bool operator==(const Quaternion &p_q) const { return x == p_q.x && y == p_q.y && z == p_q.z && w == p_q.w; }
	_FORCE_INLINE_ bool operator!=(const Quaternion &p_q) const { return !(*this == p_q); }

	// "(x, y, z, w)", integral values without a decimal point.
	operator String() const;

	constexpr Quaternion() :
			x(0), y(0), z(0), w(1) {}
	constexpr Quaternion(real_t p_x, real_t p_y, real_t p_z, real_t p_w) :
			x(p_x), y(p_y), z(p_z), w(p_w) {}
	// The raw trace method of Basis::get_quaternion.
	explicit Quaternion(const Basis &p_basis);
	// The axis is not normalized; a zero axis gives the zero quaternion.
	Quaternion(const Vector3 &p_axis, real_t p_angle);
	// The shortest-arc rotation taking one direction onto another.
	Quaternion(const Vector3 &p_arc_from, const Vector3 &p_arc_to);
};

static_assert(sizeof(Quaternion) == 16, "Quaternion is four 32-bit floats.");

inline constexpr Quaternion Quaternion::IDENTITY = Quaternion();

_FORCE_INLINE_ Quaternion operator*(real_t p_real, const Quaternion &p_quaternion) {
	return p_quaternion * p_real;
}
