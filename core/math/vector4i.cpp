#include "core/math/vector4i.h"

#include "core/string/ustring.h"

double Vector4i::length() const {
	return Math::sqrt((double)(uint64_t)length_squared());
}

Vector4i Vector4i::abs() const {
	return Vector4i(Math::abs(x), Math::abs(y), Math::abs(z), Math::abs(w));
}

Vector4i Vector4i::sign() const {
	return Vector4i(Math::sign(x), Math::sign(y), Math::sign(z), Math::sign(w));
}

// Snaps in double precision, then truncates toward zero.
static _FORCE_INLINE_ int32_t _snap(int32_t p_value, int32_t p_step) {
	if (p_step == 0) {
		return p_value;
	}
	return Math::to_int32_saturated(Math::snapped((double)p_value, (double)p_step));
}

Vector4i Vector4i::snapped(const Vector4i &p_step) const {
	return Vector4i(_snap(x, p_step.x), _snap(y, p_step.y), _snap(z, p_step.z), _snap(w, p_step.w));
}

Vector4i Vector4i::snappedi(int32_t p_step) const {
	return Vector4i(_snap(x, p_step), _snap(y, p_step), _snap(z, p_step), _snap(w, p_step));
}

Vector4i Vector4i::clamp(const Vector4i &p_min, const Vector4i &p_max) const {
	return Vector4i(CLAMP(x, p_min.x, p_max.x), CLAMP(y, p_min.y, p_max.y), CLAMP(z, p_min.z, p_max.z), CLAMP(w, p_min.w, p_max.w));
}

Vector4i Vector4i::clampi(int32_t p_min, int32_t p_max) const {
	return Vector4i(CLAMP(x, p_min, p_max), CLAMP(y, p_min, p_max), CLAMP(z, p_min, p_max), CLAMP(w, p_min, p_max));
}

Vector4i Vector4i::min(const Vector4i &p_other) const {
	return Vector4i(::MIN(x, p_other.x), ::MIN(y, p_other.y), ::MIN(z, p_other.z), ::MIN(w, p_other.w));
}

Vector4i Vector4i::mini(int32_t p_scalar) const {
	return Vector4i(::MIN(x, p_scalar), ::MIN(y, p_scalar), ::MIN(z, p_scalar), ::MIN(w, p_scalar));
}

Vector4i Vector4i::max(const Vector4i &p_other) const {
	return Vector4i(::MAX(x, p_other.x), ::MAX(y, p_other.y), ::MAX(z, p_other.z), ::MAX(w, p_other.w));
}

Vector4i Vector4i::maxi(int32_t p_scalar) const {
	return Vector4i(::MAX(x, p_scalar), ::MAX(y, p_scalar), ::MAX(z, p_scalar), ::MAX(w, p_scalar));
}

Vector4i::Axis Vector4i::max_axis_index() const {
	int max_index = 0;
	int32_t max_value = x;
	for (int i = 1; i < 4; i++) {
		if (coord[i] > max_value) {
			max_index = i;
			max_value = coord[i];
		}
	}
	return (Axis)max_index;
}

Vector4i::Axis Vector4i::min_axis_index() const {
	int min_index = 0;
	int32_t min_value = x;
	for (int i = 1; i < 4; i++) {
		if (coord[i] <= min_value) {
			min_index = i;
			min_value = coord[i];
		}
	}
	return (Axis)min_index;
}

// Lexicographic order: the first component that differs decides.
bool Vector4i::operator<(const Vector4i &p_v) const {
	for (int i = 0; i < 3; i++) {
		if (coord[i] != p_v.coord[i]) {
			return coord[i] < p_v.coord[i];
		}
	}
	return w < p_v.w;
}

bool Vector4i::operator<=(const Vector4i &p_v) const {
	for (int i = 0; i < 3; i++) {
		if (coord[i] != p_v.coord[i]) {
			return coord[i] < p_v.coord[i];
		}
	}
	return w <= p_v.w;
}

bool Vector4i::operator>(const Vector4i &p_v) const {
	for (int i = 0; i < 3; i++) {
		if (coord[i] != p_v.coord[i]) {
			return coord[i] > p_v.coord[i];
		}
	}
	return w > p_v.w;
}

bool Vector4i::operator>=(const Vector4i &p_v) const {
	for (int i = 0; i < 3; i++) {
		if (coord[i] != p_v.coord[i]) {
			return coord[i] > p_v.coord[i];
		}
	}
	return w >= p_v.w;
}

Vector4i::operator String() const {
	return "(" + int64_to_string(x) + ", " + int64_to_string(y) + ", " + int64_to_string(z) + ", " + int64_to_string(w) + ")";
}
