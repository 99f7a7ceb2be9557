#include "core/math/vector4.h"

#include "core/string/ustring.h"

void Vector4::normalize() {
	const real_t l = length_squared();
	if (l == 0) {
		x = y = z = w = 0;
	} else {
		const real_t len = Math::sqrt(l);
		x /= len;
		y /= len;
		z /= len;
		w /= len;
	}
}

Vector4 Vector4::normalized() const {
	Vector4 v = *this;
	v.normalize();
	return v;
}

bool Vector4::is_normalized() const {
	return Math::is_equal_approx(length_squared(), (real_t)1.0, UNIT_TOLERANCE);
}

Vector4 Vector4::direction_to(const Vector4 &p_to) const {
	return (p_to - *this).normalized();
}

Vector4 Vector4::abs() const {
	return Vector4(Math::abs(x), Math::abs(y), Math::abs(z), Math::abs(w));
}

Vector4 Vector4::sign() const {
	return Vector4(Math::sign(x), Math::sign(y), Math::sign(z), Math::sign(w));
}

Vector4 Vector4::floor() const {
	return Vector4(Math::floor(x), Math::floor(y), Math::floor(z), Math::floor(w));
}

Vector4 Vector4::ceil() const {
	return Vector4(Math::ceil(x), Math::ceil(y), Math::ceil(z), Math::ceil(w));
}

Vector4 Vector4::round() const {
	return Vector4(Math::round(x), Math::round(y), Math::round(z), Math::round(w));
}

Vector4 Vector4::inverse() const {
	return Vector4(1.0f / x, 1.0f / y, 1.0f / z, 1.0f / w);
}

Vector4 Vector4::posmod(real_t p_mod) const {
	return Vector4(Math::fposmod(x, p_mod), Math::fposmod(y, p_mod), Math::fposmod(z, p_mod), Math::fposmod(w, p_mod));
}

Vector4 Vector4::posmodv(const Vector4 &p_modv) const {
	return Vector4(Math::fposmod(x, p_modv.x), Math::fposmod(y, p_modv.y), Math::fposmod(z, p_modv.z), Math::fposmod(w, p_modv.w));
}

Vector4 Vector4::snapped(const Vector4 &p_step) const {
	return Vector4((real_t)Math::snapped(x, p_step.x), (real_t)Math::snapped(y, p_step.y), (real_t)Math::snapped(z, p_step.z), (real_t)Math::snapped(w, p_step.w));
}

Vector4 Vector4::snappedf(real_t p_step) const {
	return Vector4((real_t)Math::snapped(x, p_step), (real_t)Math::snapped(y, p_step), (real_t)Math::snapped(z, p_step), (real_t)Math::snapped(w, p_step));
}

Vector4 Vector4::clamp(const Vector4 &p_min, const Vector4 &p_max) const {
	return Vector4(CLAMP(x, p_min.x, p_max.x), CLAMP(y, p_min.y, p_max.y), CLAMP(z, p_min.z, p_max.z), CLAMP(w, p_min.w, p_max.w));
}

Vector4 Vector4::clampf(real_t p_min, real_t p_max) const {
	return Vector4(CLAMP(x, p_min, p_max), CLAMP(y, p_min, p_max), CLAMP(z, p_min, p_max), CLAMP(w, p_min, p_max));
}

Vector4 Vector4::min(const Vector4 &p_other) const {
	return Vector4(MIN(x, p_other.x), MIN(y, p_other.y), MIN(z, p_other.z), MIN(w, p_other.w));
}

Vector4 Vector4::minf(real_t p_scalar) const {
	return Vector4(MIN(x, p_scalar), MIN(y, p_scalar), MIN(z, p_scalar), MIN(w, p_scalar));
}

Vector4 Vector4::max(const Vector4 &p_other) const {
	return Vector4(MAX(x, p_other.x), MAX(y, p_other.y), MAX(z, p_other.z), MAX(w, p_other.w));
}

Vector4 Vector4::maxf(real_t p_scalar) const {
	return Vector4(MAX(x, p_scalar), MAX(y, p_scalar), MAX(z, p_scalar), MAX(w, p_scalar));
}

Vector4::Axis Vector4::max_axis_index() const {
	int max_index = 0;
	real_t max_value = x;
	for (int i = 1; i < 4; i++) {
		if (coord[i] > max_value) {
			max_index = i;
			max_value = coord[i];
		}
	}
	return (Axis)max_index;
}

Vector4::Axis Vector4::min_axis_index() const {
	int min_index = 0;
	real_t min_value = x;
	for (int i = 1; i < 4; i++) {
		if (coord[i] <= min_value) {
			min_index = i;
			min_value = coord[i];
		}
	}
	return (Axis)min_index;
}

Vector4 Vector4::lerp(const Vector4 &p_to, real_t p_weight) const {
	return Vector4(
			Math::lerp(x, p_to.x, p_weight),
			Math::lerp(y, p_to.y, p_weight),
			Math::lerp(z, p_to.z, p_weight),
			Math::lerp(w, p_to.w, p_weight));
}

Vector4 Vector4::cubic_interpolate(const Vector4 &p_b, const Vector4 &p_pre_a, const Vector4 &p_post_b, real_t p_weight) const {
	return Vector4(
			Math::cubic_interpolate(x, p_b.x, p_pre_a.x, p_post_b.x, p_weight),
			Math::cubic_interpolate(y, p_b.y, p_pre_a.y, p_post_b.y, p_weight),
			Math::cubic_interpolate(z, p_b.z, p_pre_a.z, p_post_b.z, p_weight),
			Math::cubic_interpolate(w, p_b.w, p_pre_a.w, p_post_b.w, p_weight));
}

Vector4 Vector4::cubic_interpolate_in_time(const Vector4 &p_b, const Vector4 &p_pre_a, const Vector4 &p_post_b, real_t p_weight, real_t p_b_t, real_t p_pre_a_t, real_t p_post_b_t) const {
	return Vector4(
			Math::cubic_interpolate_in_time(x, p_b.x, p_pre_a.x, p_post_b.x, p_weight, p_b_t, p_pre_a_t, p_post_b_t),
			Math::cubic_interpolate_in_time(y, p_b.y, p_pre_a.y, p_post_b.y, p_weight, p_b_t, p_pre_a_t, p_post_b_t),
			Math::cubic_interpolate_in_time(z, p_b.z, p_pre_a.z, p_post_b.z, p_weight, p_b_t, p_pre_a_t, p_post_b_t),
			Math::cubic_interpolate_in_time(w, p_b.w, p_pre_a.w, p_post_b.w, p_weight, p_b_t, p_pre_a_t, p_post_b_t));
}

bool Vector4::is_equal_approx(const Vector4 &p_v) const {
	return Math::is_equal_approx(x, p_v.x) && Math::is_equal_approx(y, p_v.y) && Math::is_equal_approx(z, p_v.z) && Math::is_equal_approx(w, p_v.w);
}

bool Vector4::is_zero_approx() const {
	return Math::is_zero_approx(x) && Math::is_zero_approx(y) && Math::is_zero_approx(z) && Math::is_zero_approx(w);
}

bool Vector4::is_finite() const {
	return Math::is_finite(x) && Math::is_finite(y) && Math::is_finite(z) && Math::is_finite(w);
}

bool Vector4::is_same(const Vector4 &p_v) const {
	return Math::is_same(x, p_v.x) && Math::is_same(y, p_v.y) && Math::is_same(z, p_v.z) && Math::is_same(w, p_v.w);
}

// Lexicographic order: the first component that differs decides.
bool Vector4::operator<(const Vector4 &p_v) const {
	for (int i = 0; i < 3; i++) {
		if (coord[i] != p_v.coord[i]) {
			return coord[i] < p_v.coord[i];
		}
	}
	return w < p_v.w;
}

bool Vector4::operator<=(const Vector4 &p_v) const {
	for (int i = 0; i < 3; i++) {
		if (coord[i] != p_v.coord[i]) {
			return coord[i] < p_v.coord[i];
		}
	}
	return w <= p_v.w;
}

bool Vector4::operator>(const Vector4 &p_v) const {
	for (int i = 0; i < 3; i++) {
		if (coord[i] != p_v.coord[i]) {
			return coord[i] > p_v.coord[i];
		}
	}
	return w > p_v.w;
}

bool Vector4::operator>=(const Vector4 &p_v) const {
	for (int i = 0; i < 3; i++) {
		if (coord[i] != p_v.coord[i]) {
			return coord[i] > p_v.coord[i];
		}
	}
	return w >= p_v.w;
}

Vector4::operator String() const {
	return "(" + String::num_real(x, true) + ", " + String::num_real(y, true) + ", " + String::num_real(z, true) + ", " + String::num_real(w, true) + ")";
}
