#pragma once

// Scalar functions under every math value type: elementary functions in
// single and double precision, approximate comparisons, interpolation, step
// and easing helpers, and the process-wide random functions.

#include "core/math/math_defs.h"

#include <cmath>

namespace Math {

// Elementary functions: the float forms call the single-precision library
// functions, the double forms the double-precision ones.
_FORCE_INLINE_ float sin(float p_x) { return ::sinf(p_x); }
_FORCE_INLINE_ double sin(double p_x) { return ::sin(p_x); }
_FORCE_INLINE_ float cos(float p_x) { return ::cosf(p_x); }
_FORCE_INLINE_ double cos(double p_x) { return ::cos(p_x); }
_FORCE_INLINE_ float tan(float p_x) { return ::tanf(p_x); }
_FORCE_INLINE_ double tan(double p_x) { return ::tan(p_x); }
_FORCE_INLINE_ float asin(float p_x) { return ::asinf(p_x); }
_FORCE_INLINE_ double asin(double p_x) { return ::asin(p_x); }
_FORCE_INLINE_ float acos(float p_x) { return ::acosf(p_x); }
_FORCE_INLINE_ double acos(double p_x) { return ::acos(p_x); }
_FORCE_INLINE_ float atan(float p_x) { return ::atanf(p_x); }
_FORCE_INLINE_ double atan(double p_x) { return ::atan(p_x); }
_FORCE_INLINE_ float atan2(float p_y, float p_x) { return ::atan2f(p_y, p_x); }
_FORCE_INLINE_ double atan2(double p_y, double p_x) { return ::atan2(p_y, p_x); }
_FORCE_INLINE_ float sqrt(float p_x) { return ::sqrtf(p_x); }
_FORCE_INLINE_ double sqrt(double p_x) { return ::sqrt(p_x); }
_FORCE_INLINE_ float fmod(float p_x, float p_y) { return ::fmodf(p_x, p_y); }
_FORCE_INLINE_ double fmod(double p_x, double p_y) { return ::fmod(p_x, p_y); }
_FORCE_INLINE_ float floor(float p_x) { return ::floorf(p_x); }
_FORCE_INLINE_ double floor(double p_x) { return ::floor(p_x); }
_FORCE_INLINE_ float ceil(float p_x) { return ::ceilf(p_x); }
_FORCE_INLINE_ double ceil(double p_x) { return ::ceil(p_x); }
// Halves round away from zero.
_FORCE_INLINE_ float round(float p_x) { return ::roundf(p_x); }
_FORCE_INLINE_ double round(double p_x) { return ::round(p_x); }
_FORCE_INLINE_ float trunc(float p_x) { return ::truncf(p_x); }
_FORCE_INLINE_ double trunc(double p_x) { return ::trunc(p_x); }
_FORCE_INLINE_ float pow(float p_x, float p_y) { return ::powf(p_x, p_y); }
_FORCE_INLINE_ double pow(double p_x, double p_y) { return ::pow(p_x, p_y); }
_FORCE_INLINE_ float exp(float p_x) { return ::expf(p_x); }
_FORCE_INLINE_ double exp(double p_x) { return ::exp(p_x); }
_FORCE_INLINE_ float log(float p_x) { return ::logf(p_x); }
_FORCE_INLINE_ double log(double p_x) { return ::log(p_x); }

_FORCE_INLINE_ float abs(float p_x) { return ::fabsf(p_x); }
_FORCE_INLINE_ double abs(double p_x) { return ::fabs(p_x); }
// The magnitude of the smallest integer wraps to itself.
_FORCE_INLINE_ int32_t abs(int32_t p_x) { return p_x < 0 ? (int32_t)(0u - (uint32_t)p_x) : p_x; }
_FORCE_INLINE_ int64_t abs(int64_t p_x) { return p_x < 0 ? (int64_t)(0ull - (uint64_t)p_x) : p_x; }

// 1 above zero, -1 below, 0 otherwise (also for NaN).
_FORCE_INLINE_ float sign(float p_x) { return p_x > 0.0f ? 1.0f : (p_x < 0.0f ? -1.0f : 0.0f); }
_FORCE_INLINE_ double sign(double p_x) { return p_x > 0.0 ? 1.0 : (p_x < 0.0 ? -1.0 : 0.0); }
_FORCE_INLINE_ int32_t sign(int32_t p_x) { return p_x > 0 ? 1 : (p_x < 0 ? -1 : 0); }
_FORCE_INLINE_ int64_t sign(int64_t p_x) { return p_x > 0 ? 1 : (p_x < 0 ? -1 : 0); }

_FORCE_INLINE_ bool is_nan(float p_x) { return p_x != p_x; }
_FORCE_INLINE_ bool is_nan(double p_x) { return p_x != p_x; }
_FORCE_INLINE_ bool is_inf(float p_x) { return ::fabsf(p_x) == INFINITY; }
_FORCE_INLINE_ bool is_inf(double p_x) { return ::fabs(p_x) == (double)INFINITY; }
// Neither infinite nor NaN.
_FORCE_INLINE_ bool is_finite(float p_x) { return (std::bit_cast<uint32_t>(p_x) & 0x7F800000u) != 0x7F800000u; }
_FORCE_INLINE_ bool is_finite(double p_x) { return (std::bit_cast<uint64_t>(p_x) & 0x7FF0000000000000ull) != 0x7FF0000000000000ull; }

// Exactly equal, or both NaN.
_FORCE_INLINE_ bool is_same(float p_a, float p_b) { return p_a == p_b || (p_a != p_a && p_b != p_b); }
_FORCE_INLINE_ bool is_same(double p_a, double p_b) { return p_a == p_b || (p_a != p_a && p_b != p_b); }

// Equal, or closer than a tolerance that scales with the first argument only.
_FORCE_INLINE_ bool is_equal_approx(float p_a, float p_b) {
	if (p_a == p_b) {
		return true;
	}
	float tolerance = CMP_TOLERANCE * ::fabsf(p_a);
	if (tolerance < CMP_TOLERANCE) {
		tolerance = CMP_TOLERANCE;
	}
	return ::fabsf(p_a - p_b) < tolerance;
}
_FORCE_INLINE_ bool is_equal_approx(double p_a, double p_b) {
	if (p_a == p_b) {
		return true;
	}
	double tolerance = 0.00001 * ::fabs(p_a);
	if (tolerance < 0.00001) {
		tolerance = 0.00001;
	}
	return ::fabs(p_a - p_b) < tolerance;
}
_FORCE_INLINE_ bool is_equal_approx(float p_a, float p_b, float p_tolerance) {
	return p_a == p_b || ::fabsf(p_a - p_b) < p_tolerance;
}
_FORCE_INLINE_ bool is_equal_approx(double p_a, double p_b, double p_tolerance) {
	return p_a == p_b || ::fabs(p_a - p_b) < p_tolerance;
}
_FORCE_INLINE_ bool is_zero_approx(float p_x) { return ::fabsf(p_x) < CMP_TOLERANCE; }
_FORCE_INLINE_ bool is_zero_approx(double p_x) { return ::fabs(p_x) < 0.00001; }

_FORCE_INLINE_ float deg_to_rad(float p_deg) { return p_deg * DEG_TO_RAD; }
_FORCE_INLINE_ double deg_to_rad(double p_deg) { return p_deg * DEG_TO_RAD_64; }
_FORCE_INLINE_ float rad_to_deg(float p_rad) { return p_rad * RAD_TO_DEG; }
_FORCE_INLINE_ double rad_to_deg(double p_rad) { return p_rad * RAD_TO_DEG_64; }

// Remainder with the sign of the divisor; a negative zero becomes zero.
_FORCE_INLINE_ float fposmod(float p_x, float p_y) {
	float value = ::fmodf(p_x, p_y);
	if ((value < 0.0f && p_y > 0.0f) || (value > 0.0f && p_y < 0.0f)) {
		value += p_y;
	}
	value += 0.0f;
	return value;
}
_FORCE_INLINE_ double fposmod(double p_x, double p_y) {
	double value = ::fmod(p_x, p_y);
	if ((value < 0.0 && p_y > 0.0) || (value > 0.0 && p_y < 0.0)) {
		value += p_y;
	}
	value += 0.0;
	return value;
}

// Integer remainder with the sign of the divisor. A zero divisor is reported
// and gives 0; the smallest integer modulo -1 gives 0.
int64_t posmod(int64_t p_x, int64_t p_y);

// 32-bit integer arithmetic that wraps around instead of overflowing.
_FORCE_INLINE_ int32_t wrap_add(int32_t p_a, int32_t p_b) { return (int32_t)((uint32_t)p_a + (uint32_t)p_b); }
_FORCE_INLINE_ int32_t wrap_sub(int32_t p_a, int32_t p_b) { return (int32_t)((uint32_t)p_a - (uint32_t)p_b); }
_FORCE_INLINE_ int32_t wrap_mul(int32_t p_a, int32_t p_b) { return (int32_t)((uint32_t)p_a * (uint32_t)p_b); }
// The smallest integer divided by -1 wraps to itself; a zero divisor is the caller's to avoid.
_FORCE_INLINE_ int32_t wrap_div(int32_t p_a, int32_t p_b) { return p_b == -1 ? wrap_sub(0, p_a) : p_a / p_b; }

// Truncation toward zero that saturates at the 32-bit range; NaN gives 0.
_FORCE_INLINE_ int32_t to_int32_saturated(double p_x) {
	if (p_x != p_x) {
		return 0;
	}
	if (p_x <= -2147483648.0) {
		return INT32_MIN;
	}
	if (p_x >= 2147483647.0) {
		return INT32_MAX;
	}
	return (int32_t)p_x;
}
// The same for the 64-bit range.
_FORCE_INLINE_ int64_t to_int64_saturated(double p_x) {
	if (p_x != p_x) {
		return 0;
	}
	if (p_x <= -9223372036854775808.0) {
		return INT64_MIN;
	}
	if (p_x >= 9223372036854775808.0) {
		return INT64_MAX;
	}
	return (int64_t)p_x;
}

// Interpolation.
_FORCE_INLINE_ float lerp(float p_from, float p_to, float p_weight) { return p_from + (p_to - p_from) * p_weight; }
_FORCE_INLINE_ double lerp(double p_from, double p_to, double p_weight) { return p_from + (p_to - p_from) * p_weight; }

// Catmull-Rom through from and to.
_FORCE_INLINE_ float cubic_interpolate(float p_from, float p_to, float p_pre, float p_post, float p_weight) {
	return 0.5f *
			((p_from * 2.0f) +
					(-p_pre + p_to) * p_weight +
					(2.0f * p_pre - 5.0f * p_from + 4.0f * p_to - p_post) * (p_weight * p_weight) +
					(-p_pre + 3.0f * p_from - 3.0f * p_to + p_post) * (p_weight * p_weight * p_weight));
}
_FORCE_INLINE_ double cubic_interpolate(double p_from, double p_to, double p_pre, double p_post, double p_weight) {
	return 0.5 *
			((p_from * 2.0) +
					(-p_pre + p_to) * p_weight +
					(2.0 * p_pre - 5.0 * p_from + 4.0 * p_to - p_post) * (p_weight * p_weight) +
					(-p_pre + 3.0 * p_from - 3.0 * p_to + p_post) * (p_weight * p_weight * p_weight));
}

// Barry-Goldman form of the Catmull-Rom spline over non-uniform times.
template <typename T>
_FORCE_INLINE_ T _cubic_interpolate_in_time(T p_from, T p_to, T p_pre, T p_post, T p_weight, T p_to_t, T p_pre_t, T p_post_t) {
	const T t = lerp((T)0.0, p_to_t, p_weight);
	const T a1 = lerp(p_pre, p_from, p_pre_t == (T)0.0 ? (T)0.0 : (t - p_pre_t) / -p_pre_t);
	const T a2 = lerp(p_from, p_to, p_to_t == (T)0.0 ? (T)0.5 : t / p_to_t);
	const T a3 = lerp(p_to, p_post, p_post_t - p_to_t == (T)0.0 ? (T)1.0 : (t - p_to_t) / (p_post_t - p_to_t));
	const T b1 = lerp(a1, a2, p_to_t - p_pre_t == (T)0.0 ? (T)0.0 : (t - p_pre_t) / (p_to_t - p_pre_t));
	const T b2 = lerp(a2, a3, p_post_t == (T)0.0 ? (T)1.0 : t / p_post_t);
	return lerp(b1, b2, p_to_t == (T)0.0 ? (T)0.5 : t / p_to_t);
}
_FORCE_INLINE_ float cubic_interpolate_in_time(float p_from, float p_to, float p_pre, float p_post, float p_weight, float p_to_t, float p_pre_t, float p_post_t) {
	return _cubic_interpolate_in_time<float>(p_from, p_to, p_pre, p_post, p_weight, p_to_t, p_pre_t, p_post_t);
}
_FORCE_INLINE_ double cubic_interpolate_in_time(double p_from, double p_to, double p_pre, double p_post, double p_weight, double p_to_t, double p_pre_t, double p_post_t) {
	return _cubic_interpolate_in_time<double>(p_from, p_to, p_pre, p_post, p_weight, p_to_t, p_pre_t, p_post_t);
}

// Cubic Bezier curve from start to end and its derivative, as the vector types
// apply them per component.
_FORCE_INLINE_ float bezier_interpolate(float p_start, float p_control_1, float p_control_2, float p_end, float p_t) {
	const float omt = 1.0f - p_t;
	const float omt2 = omt * omt;
	const float omt3 = omt2 * omt;
	const float t2 = p_t * p_t;
	const float t3 = t2 * p_t;
	return omt3 * p_start + 3.0f * omt2 * p_t * p_control_1 + 3.0f * omt * t2 * p_control_2 + t3 * p_end;
}
_FORCE_INLINE_ float bezier_derivative(float p_start, float p_control_1, float p_control_2, float p_end, float p_t) {
	const float omt = 1.0f - p_t;
	const float omt2 = omt * omt;
	const float t2 = p_t * p_t;
	return 3.0f * omt2 * (p_control_1 - p_start) + 6.0f * omt * p_t * (p_control_2 - p_control_1) + 3.0f * t2 * (p_end - p_control_2);
}

// Rounds to a multiple of step (halves toward +infinity); a zero step keeps
// the value.
_FORCE_INLINE_ double snapped(double p_value, double p_step) {
	if (p_step != 0.0) {
		p_value = ::floor(p_value / p_step + 0.5) * p_step;
	}
	return p_value;
}

// Number of decimal places a step shows (0 to 9).
int step_decimals(double p_step);
// As step_decimals, but 16 for steps below 1e-13.
int range_step_decimals(double p_step);
// Easing curve: c > 0 eases in (c > 1) or out (c < 1), c < 0 in and out.
double ease(double p_x, double p_c);

// The process-wide random generator.
uint32_t rand();
double random(double p_from, double p_to);
float random(float p_from, float p_to);
int32_t random(int32_t p_from, int32_t p_to);
void seed(uint64_t p_seed);
void randomize();
// One draw of a generator seeded with the value; the seed is left as given.
uint32_t rand_from_seed(uint64_t *r_seed);
// One step scaled into [0, 1] as an unsigned 32-bit fixed-point fraction.
float randf();
// Normally distributed value (Box-Muller, cosine half) in double precision.
double randfn(double p_mean, double p_deviation);

} // namespace Math
