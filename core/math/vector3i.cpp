#include "core/math/vector3i.h"

#include "core/string/ustring.h"

double Vector3i::length() const {
	return Math::sqrt((double)(uint64_t)length_squared());
}

Vector3i Vector3i::abs() const {
	return Vector3i(Math::abs(x), Math::abs(y), Math::abs(z));
}

Vector3i Vector3i::sign() const {
	return Vector3i(Math::sign(x), Math::sign(y), Math::sign(z));
}

// Snaps in double precision, then truncates toward zero.
static _FORCE_INLINE_ int32_t _snap(int32_t p_value, int32_t p_step) {
	if (p_step == 0) {
		return p_value;
	}
	return Math::to_int32_saturated(Math::snapped((double)p_value, (double)p_step));
}

Vector3i Vector3i::snapped(const Vector3i &p_step) const {
	return Vector3i(_snap(x, p_step.x), _snap(y, p_step.y), _snap(z, p_step.z));
}

Vector3i Vector3i::snappedi(int32_t p_step) const {
	return Vector3i(_snap(x, p_step), _snap(y, p_step), _snap(z, p_step));
}

Vector3i Vector3i::clamp(const Vector3i &p_min, const Vector3i &p_max) const {
	return Vector3i(CLAMP(x, p_min.x, p_max.x), CLAMP(y, p_min.y, p_max.y), CLAMP(z, p_min.z, p_max.z));
}

Vector3i Vector3i::clampi(int32_t p_min, int32_t p_max) const {
	return Vector3i(CLAMP(x, p_min, p_max), CLAMP(y, p_min, p_max), CLAMP(z, p_min, p_max));
}

Vector3i::operator String() const {
	return "(" + int64_to_string(x) + ", " + int64_to_string(y) + ", " + int64_to_string(z) + ")";
}
