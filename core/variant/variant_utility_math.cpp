// The math utility functions: trigonometry, roots, remainders, rounding,
// signs, snapping, powers, classification, easing, interpolation, angles,
// decibels, wrapping and limits. Each is a plain function on doubles and
// 64-bit integers, or on Variants where it accepts several types;
// register_math_utility_functions adds them to the registry in their fixed
// order.

#include "core/math/basis.h"
#include "core/math/color.h"
#include "core/math/math_funcs.h"
#include "core/math/quaternion.h"
#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"
#include "core/math/vector2.h"
#include "core/math/vector2i.h"
#include "core/math/vector3.h"
#include "core/math/vector3i.h"
#include "core/math/vector4.h"
#include "core/math/vector4i.h"
#include "core/variant/variant_internal.h"
#include "core/variant/variant_utility.h"

namespace {

constexpr double PI = 3.141592653589793;
constexpr double HALF_PI = 1.5707963267948966;
constexpr double TAU = 6.283185307179586;

const char *const ARGUMENT_X_TYPES = "Argument \"x\" must be \"int\", \"float\", \"Vector2\", \"Vector2i\", \"Vector3\", \"Vector3i\", \"Vector4\", or \"Vector4i\".";

Variant invalid_argument(Callable::CallError &r_error, int p_argument, Variant::Type p_expected, const Variant &p_result = Variant()) {
	r_error.error = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
	r_error.argument = p_argument;
	r_error.expected = p_expected;
	return p_result;
}

bool is_number(const Variant &p_value) {
	return p_value.get_type() == Variant::INT || p_value.get_type() == Variant::FLOAT;
}

// The signed distance from one angle to another, in [-PI, PI].
double angle_difference_of(double p_from, double p_to) {
	const double difference = Math::fmod(p_to - p_from, TAU);
	return Math::fmod(2.0 * difference, TAU) - difference;
}

struct MathUtility {
	// Trigonometry, roots and remainders.

	static double sin(double x) { return Math::sin(x); }
	static double cos(double x) { return Math::cos(x); }
	static double tan(double x) { return Math::tan(x); }
	static double sinh(double x) { return ::sinh(x); }
	static double cosh(double x) { return ::cosh(x); }
	static double tanh(double x) { return ::tanh(x); }
	static double asin(double x) { return x < -1.0 ? -HALF_PI : (x > 1.0 ? HALF_PI : Math::asin(x)); }
	static double acos(double x) { return x < -1.0 ? PI : (x > 1.0 ? 0.0 : Math::acos(x)); }
	static double atan(double x) { return Math::atan(x); }
	static double atan2(double y, double x) { return Math::atan2(y, x); }
	static double asinh(double x) { return ::asinh(x); }
	static double acosh(double x) { return x < 1.0 ? 0.0 : ::acosh(x); }
	static double atanh(double x) {
		if (x <= -1.0) {
			return -INFINITY;
		}
		if (x >= 1.0) {
			return INFINITY;
		}
		return ::atanh(x);
	}
	static double sqrt(double x) { return Math::sqrt(x); }
	static double fmod(double x, double y) { return Math::fmod(x, y); }
	static double fposmod(double x, double y) { return Math::fposmod(x, y); }
	static int64_t posmod(int64_t x, int64_t y) { return Math::posmod(x, y); }

	// Rounding: the integer forms saturate at the 64-bit range, NaN gives 0.

	static double floorf(double x) { return Math::floor(x); }
	static int64_t floori(double x) { return Math::to_int64_saturated(Math::floor(x)); }
	static double ceilf(double x) { return Math::ceil(x); }
	static int64_t ceili(double x) { return Math::to_int64_saturated(Math::ceil(x)); }
	static double roundf(double x) { return Math::round(x); }
	static int64_t roundi(double x) { return Math::to_int64_saturated(Math::round(x)); }
	static double absf(double x) { return Math::abs(x); }
	static int64_t absi(int64_t x) { return Math::abs(x); }
	static double signf(double x) { return Math::sign(x); }
	static int64_t signi(int64_t x) { return Math::sign(x); }
	static double snappedf(double x, double step) { return Math::snapped(x, step); }
	static int64_t snappedi(double x, int64_t step) { return Math::to_int64_saturated(Math::snapped(x, (double)step)); }

	// The same on int, float and the vector types, keeping the argument's type.

	enum Rounding {
		FLOOR,
		CEIL,
		ROUND,
	};

	template <Rounding R>
	static Variant rounded(const Variant &x, Callable::CallError &r_error) {
		r_error.error = Callable::CallError::CALL_OK;
		switch (x.get_type()) {
			case Variant::INT:
			case Variant::VECTOR2I:
			case Variant::VECTOR3I:
			case Variant::VECTOR4I:
				return x;
			case Variant::FLOAT: {
				const double v = *VariantInternal::get_float(&x);
				return R == FLOOR ? Math::floor(v) : (R == CEIL ? Math::ceil(v) : Math::round(v));
			}
			case Variant::VECTOR2: {
				const Vector2 &v = *VariantInternal::get_vector2(&x);
				return R == FLOOR ? v.floor() : (R == CEIL ? v.ceil() : v.round());
			}
			case Variant::VECTOR3: {
				const Vector3 &v = *VariantInternal::get_vector3(&x);
				return R == FLOOR ? v.floor() : (R == CEIL ? v.ceil() : v.round());
			}
			case Variant::VECTOR4: {
				const Vector4 &v = *VariantInternal::get_vector4(&x);
				return R == FLOOR ? v.floor() : (R == CEIL ? v.ceil() : v.round());
			}
			default:
				return invalid_argument(r_error, 0, Variant::NIL, String(ARGUMENT_X_TYPES));
		}
	}
	static Variant floor(const Variant &x, Callable::CallError &r_error) { return rounded<FLOOR>(x, r_error); }
	static Variant ceil(const Variant &x, Callable::CallError &r_error) { return rounded<CEIL>(x, r_error); }
	static Variant round(const Variant &x, Callable::CallError &r_error) { return rounded<ROUND>(x, r_error); }

	static Variant abs(const Variant &x, Callable::CallError &r_error) {
		r_error.error = Callable::CallError::CALL_OK;
		switch (x.get_type()) {
			case Variant::INT:
				return Math::abs(*VariantInternal::get_int(&x));
			case Variant::FLOAT:
				return Math::abs(*VariantInternal::get_float(&x));
			case Variant::VECTOR2:
				return VariantInternal::get_vector2(&x)->abs();
			case Variant::VECTOR2I:
				return VariantInternal::get_vector2i(&x)->abs();
			case Variant::VECTOR3:
				return VariantInternal::get_vector3(&x)->abs();
			case Variant::VECTOR3I:
				return VariantInternal::get_vector3i(&x)->abs();
			case Variant::VECTOR4:
				return VariantInternal::get_vector4(&x)->abs();
			case Variant::VECTOR4I:
				return VariantInternal::get_vector4i(&x)->abs();
			default:
				return invalid_argument(r_error, 0, Variant::NIL, String(ARGUMENT_X_TYPES));
		}
	}

	static Variant sign(const Variant &x, Callable::CallError &r_error) {
		r_error.error = Callable::CallError::CALL_OK;
		switch (x.get_type()) {
			case Variant::INT:
				return Math::sign(*VariantInternal::get_int(&x));
			case Variant::FLOAT:
				return Math::sign(*VariantInternal::get_float(&x));
			case Variant::VECTOR2:
				return VariantInternal::get_vector2(&x)->sign();
			case Variant::VECTOR2I:
				return VariantInternal::get_vector2i(&x)->sign();
			case Variant::VECTOR3:
				return VariantInternal::get_vector3(&x)->sign();
			case Variant::VECTOR3I:
				return VariantInternal::get_vector3i(&x)->sign();
			case Variant::VECTOR4:
				return VariantInternal::get_vector4(&x)->sign();
			case Variant::VECTOR4I:
				return VariantInternal::get_vector4i(&x)->sign();
			default:
				return invalid_argument(r_error, 0, Variant::NIL, String(ARGUMENT_X_TYPES));
		}
	}

	// A scalar result takes the type of the step: an int step gives an int,
	// truncated toward zero (saturating).
	static Variant snapped(const Variant &x, const Variant &step, Callable::CallError &r_error) {
		const Variant::Type type = x.get_type();
		switch (type) {
			case Variant::INT:
			case Variant::FLOAT: {
				const double value = x.operator double();
				r_error.error = Callable::CallError::CALL_OK;
				if (step.get_type() == Variant::FLOAT) {
					return Math::snapped(value, *VariantInternal::get_float(&step));
				}
				if (step.get_type() == Variant::INT) {
					return Math::to_int64_saturated(Math::snapped(value, (double)*VariantInternal::get_int(&step)));
				}
				return invalid_argument(r_error, 1, Variant::NIL, String("Argument \"step\" must be \"int\" or \"float\"."));
			}
			case Variant::VECTOR2:
			case Variant::VECTOR2I:
			case Variant::VECTOR3:
			case Variant::VECTOR3I:
			case Variant::VECTOR4:
			case Variant::VECTOR4I:
				break;
			default:
				return invalid_argument(r_error, 0, Variant::NIL, String(ARGUMENT_X_TYPES));
		}
		if (step.get_type() != type) {
			return invalid_argument(r_error, 1, type);
		}
		r_error.error = Callable::CallError::CALL_OK;
		switch (type) {
			case Variant::VECTOR2:
				return VariantInternal::get_vector2(&x)->snapped(*VariantInternal::get_vector2(&step));
			case Variant::VECTOR2I:
				return VariantInternal::get_vector2i(&x)->snapped(*VariantInternal::get_vector2i(&step));
			case Variant::VECTOR3:
				return VariantInternal::get_vector3(&x)->snapped(*VariantInternal::get_vector3(&step));
			case Variant::VECTOR3I:
				return VariantInternal::get_vector3i(&x)->snapped(*VariantInternal::get_vector3i(&step));
			case Variant::VECTOR4:
				return VariantInternal::get_vector4(&x)->snapped(*VariantInternal::get_vector4(&step));
			default:
				return VariantInternal::get_vector4i(&x)->snapped(*VariantInternal::get_vector4i(&step));
		}
	}

	// Powers and classification.

	static double pow(double base, double exp) { return Math::pow(base, exp); }
	static double log(double x) { return Math::log(x); }
	static double exp(double x) { return Math::exp(x); }
	static bool is_nan(double x) { return Math::is_nan(x); }
	static bool is_inf(double x) { return Math::is_inf(x); }
	static bool is_equal_approx(double a, double b) { return Math::is_equal_approx(a, b); }
	static bool is_zero_approx(double x) { return Math::is_zero_approx(x); }
	static bool is_finite(double x) { return Math::is_finite(x); }

	// Easing and interpolation. ease and step_decimals take their arguments
	// at single precision.

	static double ease(float x, float curve) { return Math::ease(x, curve); }
	static int64_t step_decimals(float x) { return Math::step_decimals(x); }

	static Variant lerp(const Variant &from, const Variant &to, const Variant &weight, Callable::CallError &r_error) {
		switch (from.get_type()) {
			case Variant::INT:
			case Variant::FLOAT:
			case Variant::VECTOR2:
			case Variant::VECTOR3:
			case Variant::VECTOR4:
			case Variant::COLOR:
			case Variant::QUATERNION:
			case Variant::BASIS:
			case Variant::TRANSFORM2D:
			case Variant::TRANSFORM3D:
				break;
			default:
				return invalid_argument(r_error, 0, Variant::NIL, String("Argument \"from\" must be \"int\", \"float\", \"Vector2\", \"Vector3\", \"Vector4\", \"Color\", \"Quaternion\", \"Basis\", \"Transform2D\", or \"Transform3D\"."));
		}
		if (from.get_type() != to.get_type()) {
			return invalid_argument(r_error, 1, from.get_type());
		}
		r_error.error = Callable::CallError::CALL_OK;
		const double w = weight.operator double();
		switch (from.get_type()) {
			case Variant::INT:
			case Variant::FLOAT:
				return Math::lerp(from.operator double(), to.operator double(), w);
			case Variant::VECTOR2:
				return VariantInternal::get_vector2(&from)->lerp(*VariantInternal::get_vector2(&to), (float)w);
			case Variant::VECTOR3:
				return VariantInternal::get_vector3(&from)->lerp(*VariantInternal::get_vector3(&to), (float)w);
			case Variant::VECTOR4:
				return VariantInternal::get_vector4(&from)->lerp(*VariantInternal::get_vector4(&to), (float)w);
			case Variant::COLOR:
				return VariantInternal::get_color(&from)->lerp(*VariantInternal::get_color(&to), (float)w);
			case Variant::QUATERNION:
				return VariantInternal::get_quaternion(&from)->slerp(*VariantInternal::get_quaternion(&to), (float)w);
			case Variant::BASIS:
				return VariantInternal::get_basis(&from)->slerp(*VariantInternal::get_basis(&to), (float)w);
			case Variant::TRANSFORM2D:
				return VariantInternal::get_transform2d(&from)->interpolate_with(*VariantInternal::get_transform2d(&to), (float)w);
			default:
				return VariantInternal::get_transform(&from)->interpolate_with(*VariantInternal::get_transform(&to), (float)w);
		}
	}

	static double lerpf(double from, double to, double weight) { return Math::lerp(from, to, weight); }

	static double cubic_interpolate(double from, double to, double pre, double post, double weight) {
		return Math::cubic_interpolate(from, to, pre, post, weight);
	}
	static double cubic_interpolate_angle(double from, double to, double pre, double post, double weight) {
		const double from_rot = Math::fmod(from, TAU);
		const double pre_rot = from_rot + angle_difference_of(from_rot, pre);
		const double to_rot = from_rot + angle_difference_of(from_rot, to);
		const double post_rot = to_rot + angle_difference_of(to_rot, post);
		return Math::cubic_interpolate(from_rot, to_rot, pre_rot, post_rot, weight);
	}
	static double cubic_interpolate_in_time(double from, double to, double pre, double post, double weight, double to_t, double pre_t, double post_t) {
		return Math::cubic_interpolate_in_time(from, to, pre, post, weight, to_t, pre_t, post_t);
	}
	static double cubic_interpolate_angle_in_time(double from, double to, double pre, double post, double weight, double to_t, double pre_t, double post_t) {
		const double from_rot = Math::fmod(from, TAU);
		const double pre_rot = from_rot + angle_difference_of(from_rot, pre);
		const double to_rot = from_rot + angle_difference_of(from_rot, to);
		const double post_rot = to_rot + angle_difference_of(to_rot, post);
		return Math::cubic_interpolate_in_time(from_rot, to_rot, pre_rot, post_rot, weight, to_t, pre_t, post_t);
	}

	static double bezier_interpolate(double start, double control_1, double control_2, double end, double t) {
		const double omt = 1.0 - t;
		const double omt2 = omt * omt;
		const double omt3 = omt2 * omt;
		const double t2 = t * t;
		const double t3 = t2 * t;
		return start * omt3 + control_1 * omt2 * t * 3.0 + control_2 * omt * t2 * 3.0 + end * t3;
	}
	static double bezier_derivative(double start, double control_1, double control_2, double end, double t) {
		const double omt = 1.0 - t;
		const double omt2 = omt * omt;
		const double t2 = t * t;
		return (control_1 - start) * 3.0 * omt2 + (control_2 - control_1) * 6.0 * omt * t + (end - control_2) * 3.0 * t2;
	}

	// Angles.

	static double angle_difference(double from, double to) { return angle_difference_of(from, to); }
	static double lerp_angle(double from, double to, double weight) { return from + angle_difference_of(from, to) * weight; }
	static double inverse_lerp(double from, double to, double weight) { return (weight - from) / (to - from); }
	static double remap(double value, double istart, double istop, double ostart, double ostop) {
		return ostart + ((value - istart) / (istop - istart)) * (ostop - ostart);
	}
	static double smoothstep(double from, double to, double x) {
		if (Math::is_equal_approx(from, to)) {
			if (from > to) {
				return x <= to ? 1.0 : 0.0;
			}
			return x <= from ? 0.0 : 1.0;
		}
		double s = (x - from) / (to - from);
		s = s < 0.0 ? 0.0 : (s > 1.0 ? 1.0 : s);
		return s * s * (3.0 - 2.0 * s);
	}
	static double move_toward(double from, double to, double delta) {
		return Math::abs(to - from) <= delta ? to : from + Math::sign(to - from) * delta;
	}
	// A negative delta turns away from the target, by at most PI - |difference|.
	static double rotate_toward(double from, double to, double delta) {
		const double difference = angle_difference_of(from, to);
		const double abs_difference = Math::abs(difference);
		double step = delta;
		if (step > abs_difference) {
			step = abs_difference;
		}
		if (step < abs_difference - PI) {
			step = abs_difference - PI;
		}
		return difference >= 0.0 ? from + step : from - step;
	}
	static double deg_to_rad(double deg) { return Math::deg_to_rad(deg); }
	static double rad_to_deg(double rad) { return Math::rad_to_deg(rad); }

	// Decibels.

	static double linear_to_db(double lin) { return Math::log(lin) * 8.685889638065037; }
	static double db_to_linear(double db) { return Math::exp(db * 0.11512925464970228); }

	// Wrapping. The integer form computes in 128 bits, so every 64-bit
	// input, a range wider than the 64-bit one included, gives the exact
	// result of the formula without overflow.

	static int64_t wrapi(int64_t value, int64_t min, int64_t max) {
		const __int128 range = (__int128)max - min;
		if (range == 0) {
			return min;
		}
		return (int64_t)(min + ((((__int128)value - min) % range) + range) % range);
	}
	static double wrapf(double value, double min, double max) {
		const double range = max - min;
		if (Math::is_zero_approx(range)) {
			return min;
		}
		const double result = value - (range * Math::floor((value - min) / range));
		if (Math::is_equal_approx(result, max)) {
			return min;
		}
		return result;
	}
	// Three ints wrap as wrapi does, on all 64 bits; any float makes it wrapf.
	static Variant wrap(const Variant &value, const Variant &min, const Variant &max, Callable::CallError &r_error) {
		if (!is_number(value)) {
			return invalid_argument(r_error, 0, Variant::FLOAT);
		}
		if (!is_number(min)) {
			return invalid_argument(r_error, 1, value.get_type());
		}
		if (!is_number(max)) {
			return invalid_argument(r_error, 2, value.get_type());
		}
		r_error.error = Callable::CallError::CALL_OK;
		if (value.get_type() == Variant::INT && min.get_type() == Variant::INT && max.get_type() == Variant::INT) {
			const int64_t max_value = *VariantInternal::get_int(&max);
			if (max_value == *VariantInternal::get_int(&min)) {
				return max_value;
			}
			return wrapi(*VariantInternal::get_int(&value), *VariantInternal::get_int(&min), max_value);
		}
		return wrapf(value.operator double(), min.operator double(), max.operator double());
	}

	static double pingpong(double value, double length) {
		if (length == 0.0) {
			return 0.0;
		}
		const double q = (value - length) / (length + length);
		return Math::abs(length * (q - Math::floor(q)) * 2.0 - length);
	}

	// Limits.

	// Keeps the first of equal values: an argument replaces the running result
	// only when the comparison holds strictly.
	template <Variant::Operator OP>
	static Variant extreme(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
		if (p_argcount < 2) {
			r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
			r_error.expected = 2;
			return Variant();
		}
		if (!is_number(*p_args[0])) {
			return invalid_argument(r_error, 0, Variant::FLOAT);
		}
		Variant result = *p_args[0];
		for (int i = 1; i < p_argcount; i++) {
			if (!is_number(*p_args[i])) {
				return invalid_argument(r_error, i, Variant::FLOAT);
			}
			bool valid;
			Variant replace;
			Variant::evaluate(OP, result, *p_args[i], replace, valid);
			if (!valid) {
				return invalid_argument(r_error, i, result.get_type());
			}
			if (replace.booleanize()) {
				result = *p_args[i];
			}
		}
		r_error.error = Callable::CallError::CALL_OK;
		return result;
	}
	static Variant max(const Variant **p_args, int p_argcount, Callable::CallError &r_error) { return extreme<Variant::OP_LESS>(p_args, p_argcount, r_error); }
	static Variant min(const Variant **p_args, int p_argcount, Callable::CallError &r_error) { return extreme<Variant::OP_GREATER>(p_args, p_argcount, r_error); }

	static int64_t maxi(int64_t a, int64_t b) { return b >= a ? b : a; }
	static double maxf(double a, double b) { return a > b ? a : b; }
	static int64_t mini(int64_t a, int64_t b) { return a < b ? a : b; }
	static double minf(double a, double b) { return a < b ? a : b; }

	static Variant clamp(const Variant &value, const Variant &min, const Variant &max, Callable::CallError &r_error) {
		Variant result = value;
		bool valid;
		Variant outside;
		Variant::evaluate(Variant::OP_LESS, result, min, outside, valid);
		if (!valid) {
			return invalid_argument(r_error, 1, result.get_type());
		}
		if (outside.booleanize()) {
			result = min;
		}
		Variant::evaluate(Variant::OP_GREATER, result, max, outside, valid);
		if (!valid) {
			return invalid_argument(r_error, 2, result.get_type());
		}
		if (outside.booleanize()) {
			result = max;
		}
		r_error.error = Callable::CallError::CALL_OK;
		return result;
	}
	static int64_t clampi(int64_t value, int64_t min, int64_t max) { return value < min ? min : (value < max ? value : max); }
	static double clampf(double value, double min, double max) { return value < min ? min : (value > max ? max : value); }

	// The smallest power of two not below the value, on the bit pattern.
	// Values above 2^62 give the pattern 2^63; 0 and every negative value
	// give 0 (the smallest integer too, which the bit steps alone would
	// turn into 2^63).
	static int64_t nearest_po2(int64_t value) {
		if (value <= 0) {
			return 0;
		}
		uint64_t v = (uint64_t)value - 1;
		v |= v >> 1;
		v |= v >> 2;
		v |= v >> 4;
		v |= v >> 8;
		v |= v >> 16;
		v |= v >> 32;
		return (int64_t)(v + 1);
	}
};

} // namespace

#define MATH_ROW(m_name, ...) bind_utility_function<&MathUtility::m_name>(#m_name, { __VA_ARGS__ }, UTILITY_CATEGORY_MATH)
#define MATH_ROW_VARARG(m_name) bind_utility_function_vararg<&MathUtility::m_name>(#m_name, 2, UTILITY_CATEGORY_MATH)

void register_math_utility_functions() {
	MATH_ROW(sin, "angle_rad");
	MATH_ROW(cos, "angle_rad");
	MATH_ROW(tan, "angle_rad");
	MATH_ROW(sinh, "x");
	MATH_ROW(cosh, "x");
	MATH_ROW(tanh, "x");
	MATH_ROW(asin, "x");
	MATH_ROW(acos, "x");
	MATH_ROW(atan, "x");
	MATH_ROW(atan2, "y", "x");
	MATH_ROW(asinh, "x");
	MATH_ROW(acosh, "x");
	MATH_ROW(atanh, "x");
	MATH_ROW(sqrt, "x");
	MATH_ROW(fmod, "x", "y");
	MATH_ROW(fposmod, "x", "y");
	MATH_ROW(posmod, "x", "y");
	MATH_ROW(floor, "x");
	MATH_ROW(floorf, "x");
	MATH_ROW(floori, "x");
	MATH_ROW(ceil, "x");
	MATH_ROW(ceilf, "x");
	MATH_ROW(ceili, "x");
	MATH_ROW(round, "x");
	MATH_ROW(roundf, "x");
	MATH_ROW(roundi, "x");
	MATH_ROW(abs, "x");
	MATH_ROW(absf, "x");
	MATH_ROW(absi, "x");
	MATH_ROW(sign, "x");
	MATH_ROW(signf, "x");
	MATH_ROW(signi, "x");
	MATH_ROW(snapped, "x", "step");
	MATH_ROW(snappedf, "x", "step");
	MATH_ROW(snappedi, "x", "step");
	MATH_ROW(pow, "base", "exp");
	MATH_ROW(log, "x");
	MATH_ROW(exp, "x");
	MATH_ROW(is_nan, "x");
	MATH_ROW(is_inf, "x");
	MATH_ROW(is_equal_approx, "a", "b");
	MATH_ROW(is_zero_approx, "x");
	MATH_ROW(is_finite, "x");

	MATH_ROW(ease, "x", "curve");
	MATH_ROW(step_decimals, "x");
	MATH_ROW(lerp, "from", "to", "weight");
	MATH_ROW(lerpf, "from", "to", "weight");
	MATH_ROW(cubic_interpolate, "from", "to", "pre", "post", "weight");
	MATH_ROW(cubic_interpolate_angle, "from", "to", "pre", "post", "weight");
	MATH_ROW(cubic_interpolate_in_time, "from", "to", "pre", "post", "weight", "to_t", "pre_t", "post_t");
	MATH_ROW(cubic_interpolate_angle_in_time, "from", "to", "pre", "post", "weight", "to_t", "pre_t", "post_t");
	MATH_ROW(bezier_interpolate, "start", "control_1", "control_2", "end", "t");
	MATH_ROW(bezier_derivative, "start", "control_1", "control_2", "end", "t");
	MATH_ROW(angle_difference, "from", "to");
	MATH_ROW(lerp_angle, "from", "to", "weight");
	MATH_ROW(inverse_lerp, "from", "to", "weight");
	MATH_ROW(remap, "value", "istart", "istop", "ostart", "ostop");
	MATH_ROW(smoothstep, "from", "to", "x");
	MATH_ROW(move_toward, "from", "to", "delta");
	MATH_ROW(rotate_toward, "from", "to", "delta");
	MATH_ROW(deg_to_rad, "deg");
	MATH_ROW(rad_to_deg, "rad");
	MATH_ROW(linear_to_db, "lin");
	MATH_ROW(db_to_linear, "db");
	MATH_ROW(wrap, "value", "min", "max");
	MATH_ROW(wrapi, "value", "min", "max");
	MATH_ROW(wrapf, "value", "min", "max");
	MATH_ROW_VARARG(max);
	MATH_ROW(maxi, "a", "b");
	MATH_ROW(maxf, "a", "b");
	MATH_ROW_VARARG(min);
	MATH_ROW(mini, "a", "b");
	MATH_ROW(minf, "a", "b");
	MATH_ROW(clamp, "value", "min", "max");
	MATH_ROW(clampi, "value", "min", "max");
	MATH_ROW(clampf, "value", "min", "max");
	MATH_ROW(nearest_po2, "value");
	MATH_ROW(pingpong, "value", "length");
}
