#include "core/math/quaternion.h"

#include "core/math/basis.h"
#include "core/string/ustring.h"

namespace {

// acos with arguments below -1 giving pi and above 1 giving 0.
_FORCE_INLINE_ real_t clamped_acos(real_t p_x) {
	return p_x < -1 ? Math::PI : (p_x > 1 ? 0 : Math::acos(p_x));
}

} // namespace

real_t Quaternion::length() const {
	return Math::sqrt(length_squared());
}

void Quaternion::normalize() {
	*this *= 1.0f / length();
}

Quaternion Quaternion::normalized() const {
	return *this * (1.0f / length());
}

bool Quaternion::is_normalized() const {
	return Math::is_equal_approx(length_squared(), 1.0f, UNIT_TOLERANCE);
}

Quaternion Quaternion::log() const {
	const Vector3 src = get_axis() * get_angle();
	return Quaternion(src.x, src.y, src.z, 0);
}

Quaternion Quaternion::exp() const {
	Vector3 src(x, y, z);
	const real_t theta = src.length();
	src = src.normalized();
	if ((double)theta < 0.00001 || !src.is_normalized()) {
		return Quaternion(0, 0, 0, 1);
	}
	return Quaternion(src, theta);
}

real_t Quaternion::angle_to(const Quaternion &p_to) const {
	const real_t d = dot(p_to);
	return clamped_acos(d * d * 2 - 1);
}

Vector3 Quaternion::get_euler(EulerOrder p_order) const {
	return Basis(*this).get_euler(p_order);
}

Quaternion Quaternion::from_euler(const Vector3 &p_euler) {
	// Y(e.y) * X(e.x) * Z(e.z) from the half angles.
	const real_t half_a1 = p_euler.y / 2;
	const real_t half_a2 = p_euler.x / 2;
	const real_t half_a3 = p_euler.z / 2;

	const real_t cos_a1 = Math::cos(half_a1);
	const real_t sin_a1 = Math::sin(half_a1);
	const real_t cos_a2 = Math::cos(half_a2);
	const real_t sin_a2 = Math::sin(half_a2);
	const real_t cos_a3 = Math::cos(half_a3);
	const real_t sin_a3 = Math::sin(half_a3);

	return Quaternion(
			cos_a1 * sin_a2 * cos_a3 + sin_a1 * cos_a2 * sin_a3,
			sin_a1 * cos_a2 * cos_a3 - cos_a1 * sin_a2 * sin_a3,
			cos_a1 * cos_a2 * sin_a3 - sin_a1 * sin_a2 * cos_a3,
			cos_a1 * cos_a2 * cos_a3 + sin_a1 * sin_a2 * sin_a3);
}

Quaternion Quaternion::slerp(const Quaternion &p_to, real_t p_weight) const {
	Quaternion to1;
	real_t cosom = dot(p_to);

	// Take the short way round.
	if (cosom < 0) {
		cosom = -cosom;
		to1 = -p_to;
	} else {
		to1 = p_to;
	}

	real_t scale0, scale1;
	if ((1 - cosom) > CMP_TOLERANCE) {
		const real_t omega = clamped_acos(cosom);
		const real_t sinom = Math::sin(omega);
		scale0 = (real_t)(Math::sin((1.0 - (double)p_weight) * (double)omega) / (double)sinom);
		scale1 = Math::sin(p_weight * omega) / sinom;
	} else {
		// Nearly equal: a linear blend, not renormalized.
		scale0 = 1.0f - p_weight;
		scale1 = p_weight;
	}

	return Quaternion(
			scale0 * x + scale1 * to1.x,
			scale0 * y + scale1 * to1.y,
			scale0 * z + scale1 * to1.z,
			scale0 * w + scale1 * to1.w);
}

Quaternion Quaternion::slerpni(const Quaternion &p_to, real_t p_weight) const {
	const real_t d = dot(p_to);
	if (Math::abs(d) > 0.9999f) {
		return *this;
	}

	const real_t theta = clamped_acos(d);
	const real_t sin_t = 1.0f / Math::sin(theta);
	const real_t new_factor = Math::sin(p_weight * theta) * sin_t;
	const real_t inv_factor = Math::sin((1.0f - p_weight) * theta) * sin_t;

	return Quaternion(
			inv_factor * x + new_factor * p_to.x,
			inv_factor * y + new_factor * p_to.y,
			inv_factor * z + new_factor * p_to.z,
			inv_factor * w + new_factor * p_to.w);
}

namespace {

// The neighbours of a cubic step, put on one sign convention and flipped
// onto the short path.
struct CubicKeys {
	Quaternion from, to, pre, post;

	CubicKeys(const Quaternion &p_from, const Quaternion &p_to, const Quaternion &p_pre, const Quaternion &p_post) {
		from = Basis(p_from).get_rotation_quaternion();
		pre = Basis(p_pre).get_rotation_quaternion();
		to = Basis(p_to).get_rotation_quaternion();
		post = Basis(p_post).get_rotation_quaternion();

		if (std::signbit(from.dot(pre))) {
			pre = -pre;
		}
		if (std::signbit(from.dot(to))) {
			to = -to;
			if (to.dot(post) <= 0) {
				post = -post;
			}
		} else if (std::signbit(to.dot(post))) {
			post = -post;
		}
	}
};

} // namespace

Quaternion Quaternion::spherical_cubic_interpolate(const Quaternion &p_b, const Quaternion &p_pre_a, const Quaternion &p_post_b, real_t p_weight) const {
	const CubicKeys k(*this, p_b, p_pre_a, p_post_b);

	// In the frame of from.
	const Quaternion ln_to = (k.from.inverse() * k.to).log();
	const Quaternion ln_pre = (k.from.inverse() * k.pre).log();
	const Quaternion ln_post = (k.from.inverse() * k.post).log();
	Quaternion ln(0, 0, 0, 0);
	ln.x = Math::cubic_interpolate(0.0f, ln_to.x, ln_pre.x, ln_post.x, p_weight);
	ln.y = Math::cubic_interpolate(0.0f, ln_to.y, ln_pre.y, ln_post.y, p_weight);
	ln.z = Math::cubic_interpolate(0.0f, ln_to.z, ln_pre.z, ln_post.z, p_weight);
	const Quaternion q1 = k.from * ln.exp();

	// In the frame of to.
	const Quaternion ln_from = (k.to.inverse() * k.from).log();
	const Quaternion ln_pre2 = (k.to.inverse() * k.pre).log();
	const Quaternion ln_post2 = (k.to.inverse() * k.post).log();
	ln = Quaternion(0, 0, 0, 0);
	ln.x = Math::cubic_interpolate(ln_from.x, 0.0f, ln_pre2.x, ln_post2.x, p_weight);
	ln.y = Math::cubic_interpolate(ln_from.y, 0.0f, ln_pre2.y, ln_post2.y, p_weight);
	ln.z = Math::cubic_interpolate(ln_from.z, 0.0f, ln_pre2.z, ln_post2.z, p_weight);
	const Quaternion q2 = k.to * ln.exp();

	// The blend removes the ambiguity of the two exponential maps.
	return q1.slerp(q2, p_weight);
}

Quaternion Quaternion::spherical_cubic_interpolate_in_time(const Quaternion &p_b, const Quaternion &p_pre_a, const Quaternion &p_post_b, real_t p_weight,
		real_t p_b_t, real_t p_pre_a_t, real_t p_post_b_t) const {
	const CubicKeys k(*this, p_b, p_pre_a, p_post_b);

	const Quaternion ln_to = (k.from.inverse() * k.to).log();
	const Quaternion ln_pre = (k.from.inverse() * k.pre).log();
	const Quaternion ln_post = (k.from.inverse() * k.post).log();
	Quaternion ln(0, 0, 0, 0);
	ln.x = Math::cubic_interpolate_in_time(0.0f, ln_to.x, ln_pre.x, ln_post.x, p_weight, p_b_t, p_pre_a_t, p_post_b_t);
	ln.y = Math::cubic_interpolate_in_time(0.0f, ln_to.y, ln_pre.y, ln_post.y, p_weight, p_b_t, p_pre_a_t, p_post_b_t);
	ln.z = Math::cubic_interpolate_in_time(0.0f, ln_to.z, ln_pre.z, ln_post.z, p_weight, p_b_t, p_pre_a_t, p_post_b_t);
	const Quaternion q1 = k.from * ln.exp();

	const Quaternion ln_from = (k.to.inverse() * k.from).log();
	const Quaternion ln_pre2 = (k.to.inverse() * k.pre).log();
	const Quaternion ln_post2 = (k.to.inverse() * k.post).log();
	ln = Quaternion(0, 0, 0, 0);
	ln.x = Math::cubic_interpolate_in_time(ln_from.x, 0.0f, ln_pre2.x, ln_post2.x, p_weight, p_b_t, p_pre_a_t, p_post_b_t);
	ln.y = Math::cubic_interpolate_in_time(ln_from.y, 0.0f, ln_pre2.y, ln_post2.y, p_weight, p_b_t, p_pre_a_t, p_post_b_t);
	ln.z = Math::cubic_interpolate_in_time(ln_from.z, 0.0f, ln_pre2.z, ln_post2.z, p_weight, p_b_t, p_pre_a_t, p_post_b_t);
	const Quaternion q2 = k.to * ln.exp();

	return q1.slerp(q2, p_weight);
}

Vector3 Quaternion::get_axis() const {
	if ((double)Math::abs(w) > 0.99999) {
		// Too close to the identity for the division: the raw vector part.
		return Vector3(x, y, z);
	}
	const real_t r = 1.0f / Math::sqrt(1.0f - w * w);
	return Vector3(x * r, y * r, z * r);
}

real_t Quaternion::get_angle() const {
	return 2 * clamped_acos(w);
}

bool Quaternion::is_equal_approx(const Quaternion &p_quaternion) const {
	return Math::is_equal_approx(x, p_quaternion.x) && Math::is_equal_approx(y, p_quaternion.y) && Math::is_equal_approx(z, p_quaternion.z) && Math::is_equal_approx(w, p_quaternion.w);
}

bool Quaternion::is_same(const Quaternion &p_quaternion) const {
	return Math::is_same(x, p_quaternion.x) && Math::is_same(y, p_quaternion.y) && Math::is_same(z, p_quaternion.z) && Math::is_same(w, p_quaternion.w);
}

bool Quaternion::is_finite() const {
	return Math::is_finite(x) && Math::is_finite(y) && Math::is_finite(z) && Math::is_finite(w);
}

Quaternion::operator String() const {
	return "(" + String::num_real(x, false) + ", " + String::num_real(y, false) + ", " + String::num_real(z, false) + ", " + String::num_real(w, false) + ")";
}

Quaternion::Quaternion(const Basis &p_basis) {
	*this = p_basis.get_quaternion();
}

Quaternion::Quaternion(const Vector3 &p_axis, real_t p_angle) {
	const real_t d = p_axis.length();
	if (d == 0) {
		x = 0;
		y = 0;
		z = 0;
		w = 0;
	} else {
		const real_t sin_angle = Math::sin(p_angle / 2);
		const real_t cos_angle = Math::cos(p_angle / 2);
		const real_t s = sin_angle / d;
		x = p_axis.x * s;
		y = p_axis.y * s;
		z = p_axis.z * s;
		w = cos_angle;
	}
}

Quaternion::Quaternion(const Vector3 &p_arc_from, const Vector3 &p_arc_to) {
	const Vector3 n0 = p_arc_from.normalized();
	const Vector3 n1 = p_arc_to.normalized();
	const real_t d = n0.dot(n1);
	if (Math::abs(d) > NEAR_ONE) {
		if (d >= 0) {
			// Already aligned.
			x = 0;
			y = 0;
			z = 0;
			w = 1;
			return;
		}
		// Opposite: a half turn about any perpendicular axis.
		const Vector3 axis = n0.get_any_perpendicular();
		x = axis.x;
		y = axis.y;
		z = axis.z;
		w = 0;
	} else {
		const Vector3 c = n0.cross(n1);
		const real_t s = Math::sqrt((1.0f + d) * 2.0f);
		const real_t rs = 1.0f / s;
		x = c.x * rs;
		y = c.y * rs;
		z = c.z * rs;
		w = s * 0.5f;
	}
	normalize();
}
