#include "core/math/vector2i.h"

#include "core/string/ustring.h"

double Vector2i::length() const {
	return Math::sqrt((double)(uint64_t)length_squared());
}

Vector2i Vector2i::abs() const {
	return Vector2i(Math::abs(x), Math::abs(y));
}

Vector2i Vector2i::sign() const {
	return Vector2i(Math::sign(x), Math::sign(y));
}

// Snaps in double precision, then truncates toward zero.
static _FORCE_INLINE_ int32_t _snap(int32_t p_value, int32_t p_step) {
	if (p_step == 0) {
		return p_value;
	}
	return Math::to_int32_saturated(Math::snapped((double)p_value, (double)p_step));
}

Vector2i Vector2i::snapped(const Vector2i &p_step) const {
	return Vector2i(_snap(x, p_step.x), _snap(y, p_step.y));
}

Vector2i Vector2i::snappedi(int32_t p_step) const {
	return Vector2i(_snap(x, p_step), _snap(y, p_step));
}

Vector2i Vector2i::clamp(const Vector2i &p_min, const Vector2i &p_max) const {
	return Vector2i(CLAMP(x, p_min.x, p_max.x), CLAMP(y, p_min.y, p_max.y));
}

Vector2i Vector2i::clampi(int32_t p_min, int32_t p_max) const {
	return Vector2i(CLAMP(x, p_min, p_max), CLAMP(y, p_min, p_max));
}

Vector2i::operator String() const {
	return "(" + int64_to_string(x) + ", " + int64_to_string(y) + ")";
}
