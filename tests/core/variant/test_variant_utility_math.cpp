#include "core/variant/variant_utility.h"

#include "core/math/basis.h"
#include "core/math/color.h"
#include "core/math/quaternion.h"
#include "core/math/rect2.h"
#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"
#include "core/math/vector2.h"
#include "core/math/vector2i.h"
#include "core/math/vector3.h"
#include "core/math/vector3i.h"
#include "core/math/vector4.h"
#include "core/math/vector4i.h"
#include "core/object/method_info.h"

#include "test_utils.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr double UMATH_NAN = std::numeric_limits<double>::quiet_NaN();
constexpr double UMATH_INF = std::numeric_limits<double>::infinity();
constexpr double UMATH_PI = 3.141592653589793;
constexpr double UMATH_HALF_PI = 1.5707963267948966;

// Same type and value; floats compare bit for bit (so -0.0 differs from 0.0)
// and any NaN matches any NaN.
bool umath_same(const Variant &p_a, const Variant &p_b) {
	if (p_a.get_type() != p_b.get_type()) {
		return false;
	}
	if (p_a.get_type() == Variant::FLOAT) {
		const double a = p_a;
		const double b = p_b;
		return (std::isnan(a) && std::isnan(b)) || std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
	}
	return p_a == p_b;
}

std::string umath_show(const Variant &p_value) {
	std::string text = to_std(Variant::get_type_name(p_value.get_type())) + " ";
	if (p_value.get_type() == Variant::FLOAT) {
		char buffer[64];
		snprintf(buffer, sizeof(buffer), "%a", (double)p_value);
		return text + buffer;
	}
	return text + to_std(p_value.operator String());
}

struct UmathResult {
	Variant value;
	Callable::CallError error;
};

// The checked dynamic call of a utility function, as scripts make it.
UmathResult umath_call(const char *p_name, const std::vector<Variant> &p_args) {
	std::vector<const Variant *> pointers;
	for (const Variant &arg : p_args) {
		pointers.push_back(&arg);
	}
	UmathResult result;
	result.error.error = Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL; // Must be overwritten.
	Variant::call_utility_function(StringName(p_name), &result.value, pointers.data(), (int)pointers.size(), result.error);
	return result;
}

struct UmathCase {
	const char *name;
	std::vector<Variant> args;
	Variant expected;
};

void umath_expect_rows(const std::vector<UmathCase> &p_cases) {
	for (const UmathCase &c : p_cases) {
		std::string label = c.name;
		label += "(";
		for (const Variant &arg : c.args) {
			label += umath_show(arg) + "; ";
		}
		label += ")";
		SCOPED_TRACE(label);
		const UmathResult r = umath_call(c.name, c.args);
		EXPECT_EQ(r.error.error, Callable::CallError::CALL_OK);
		EXPECT_TRUE(umath_same(r.value, c.expected)) << "got " << umath_show(r.value) << ", expected " << umath_show(c.expected);
	}
}

// A call that fails with an invalid argument: the code, the argument index,
// the expected type and the value left as the result.
struct UmathFailure {
	const char *name;
	std::vector<Variant> args;
	int argument;
	Variant::Type expected_type;
	Variant result;
};

void umath_expect_failures(const std::vector<UmathFailure> &p_cases) {
	for (const UmathFailure &c : p_cases) {
		std::string label = c.name;
		label += "(";
		for (const Variant &arg : c.args) {
			label += umath_show(arg) + "; ";
		}
		label += ")";
		SCOPED_TRACE(label);
		const UmathResult r = umath_call(c.name, c.args);
		EXPECT_EQ(r.error.error, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT);
		EXPECT_EQ(r.error.argument, c.argument);
		EXPECT_EQ(r.error.expected, (int)c.expected_type);
		EXPECT_TRUE(umath_same(r.value, c.result)) << "got " << umath_show(r.value);
	}
}

const char *const UMATH_X_MESSAGE = "Argument \"x\" must be \"int\", \"float\", \"Vector2\", \"Vector2i\", \"Vector3\", \"Vector3i\", \"Vector4\", or \"Vector4i\".";

} // namespace

// Results of the C library on this machine (Python's math module, printed as
// hexadecimal floats): each row reaches the library function of its name.
TEST(VariantUtilityMath, TranscendentalsAreTheLibraryFunctions) {
	umath_expect_rows({
			{ "sin", { 0.5 }, 0x1.eaee8744b05f0p-2 },
			{ "sin", { -3.0 }, -0x1.210386db6d55bp-3 },
			{ "cos", { 0.5 }, 0x1.c1528065b7d50p-1 },
			{ "cos", { 100.0 }, 0x1.b981dbf665fdfp-1 },
			{ "tan", { 1.0 }, 0x1.8eb245cbee3a6p+0 },
			{ "sinh", { 0.7 }, 0x1.8465153d5bdbcp-1 },
			{ "cosh", { 0.7 }, 0x1.4152c1862342fp+0 },
			{ "tanh", { 0.7 }, 0x1.356fb17af2e92p-1 },
			{ "asin", { 0.3 }, 0x1.380159e14f6ffp-2 },
			{ "acos", { 0.3 }, 0x1.441f5ecbeef59p+0 },
			{ "atan", { 2.0 }, 0x1.1b6e192ebbe44p+0 },
			{ "atan2", { 1.0, -2.0 }, 0x1.56c6e7397f5aep+1 },
			{ "atan2", { -0.0, -1.0 }, -0x1.921fb54442d18p+1 },
			{ "asinh", { 1.5 }, 0x1.31dc0090b63d9p+0 },
			{ "acosh", { 1.5 }, 0x1.ecc2caec5160ap-1 },
			{ "atanh", { 0.5 }, 0x1.193ea7aad030ap-1 },
			{ "sqrt", { 2.0 }, 0x1.6a09e667f3bcdp+0 },
			{ "sqrt", { -1.0 }, UMATH_NAN },
			{ "fmod", { 7.5, -2.0 }, 1.5 },
			{ "fmod", { -7.5, 2.0 }, -1.5 },
			{ "pow", { 2.0, 0.5 }, 0x1.6a09e667f3bcdp+0 },
			{ "pow", { -8.0, 1.0 / 3.0 }, UMATH_NAN },
			{ "log", { 10.0 }, 0x1.26bb1bbb55516p+1 },
			{ "log", { 0.0 }, -UMATH_INF },
			{ "exp", { 1.5 }, 0x1.1ed3fe64fc541p+2 },
			{ "linear_to_db", { 0.5 }, -0x1.8151824c7587fp+2 },
			{ "linear_to_db", { 0.0 }, -UMATH_INF },
			{ "linear_to_db", { -1.0 }, UMATH_NAN },
			{ "db_to_linear", { -6.0 }, 0x1.009b9cf334252p-1 },
			{ "deg_to_rad", { 180.0 }, UMATH_PI },
			{ "rad_to_deg", { UMATH_PI }, 180.0 },
	});
}

TEST(VariantUtilityMath, InverseFunctionsClampTheirDomain) {
	umath_expect_rows({
			{ "asin", { 2.0 }, UMATH_HALF_PI },
			{ "asin", { -2.0 }, -UMATH_HALF_PI },
			{ "acos", { 2.0 }, 0.0 },
			{ "acos", { -2.0 }, UMATH_PI },
			{ "acosh", { 0.5 }, 0.0 },
			{ "acosh", { -UMATH_INF }, 0.0 },
			{ "atanh", { 1.0 }, UMATH_INF },
			{ "atanh", { 3.0 }, UMATH_INF },
			{ "atanh", { -1.0 }, -UMATH_INF },
			{ "asin", { UMATH_NAN }, UMATH_NAN },
			{ "acos", { UMATH_NAN }, UMATH_NAN },
			{ "acosh", { UMATH_NAN }, UMATH_NAN },
			{ "atanh", { UMATH_NAN }, UMATH_NAN },
	});
}

TEST(VariantUtilityMath, RemaindersTakeTheDivisorsSign) {
	umath_expect_rows({
			{ "fposmod", { -1.5, 1.0 }, 0.5 },
			{ "fposmod", { 1.5, -1.0 }, -0.5 },
			{ "fposmod", { -2.0, 1.0 }, 0.0 }, // Positive zero.
			{ "fposmod", { 1.0, 0.0 }, UMATH_NAN },
			{ "fposmod", { UMATH_NAN, 1.0 }, UMATH_NAN },
			{ "posmod", { -7, 3 }, 2 },
			{ "posmod", { 7, -3 }, -2 },
			{ "posmod", { 6, 3 }, 0 },
			{ "posmod", { INT64_MIN, -1 }, 0 },
			{ "posmod", { INT64_MIN, 3 }, 1 },
			{ "posmod", { INT64_MAX, INT64_MIN }, -1 },
	});
}

TEST(VariantUtilityMath, PosmodByZeroIsReportedAndGivesZero) {
	ErrorCapture capture;
	const UmathResult r = umath_call("posmod", { 5, 0 });
	EXPECT_EQ(r.error.error, Callable::CallError::CALL_OK);
	EXPECT_TRUE(umath_same(r.value, 0));
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].function, "posmod");
	EXPECT_EQ(capture.errors[0].file, "core/math/math_funcs.cpp");
	EXPECT_EQ(capture.errors[0].error, "Condition \"p_y == 0\" is true. Returning: 0");
	EXPECT_EQ(capture.errors[0].message, "Division by zero in posmod is undefined. Returning 0 as fallback.");
}

// The integer forms saturate at the 64-bit range and give 0 for NaN.
TEST(VariantUtilityMath, RoundingSignsAndSnappingOfScalars) {
	umath_expect_rows({
			{ "floorf", { -0.5 }, -1.0 },
			{ "ceilf", { -0.5 }, -0.0 },
			{ "roundf", { 2.5 }, 3.0 },
			{ "roundf", { -2.5 }, -3.0 },
			{ "floori", { -0.5 }, -1 },
			{ "ceili", { -0.5 }, 0 },
			{ "roundi", { -0.5 }, -1 },
			{ "roundi", { 2.5 }, 3 },
			{ "floori", { 1e300 }, INT64_MAX },
			{ "floori", { -1e300 }, INT64_MIN },
			{ "floori", { UMATH_NAN }, 0 },
			{ "ceili", { UMATH_INF }, INT64_MAX },
			{ "ceili", { 9223372036854775808.0 }, INT64_MAX },
			{ "roundi", { -UMATH_INF }, INT64_MIN },
			{ "roundi", { UMATH_NAN }, 0 },
			{ "absf", { -3.5 }, 3.5 },
			{ "absf", { -0.0 }, 0.0 },
			{ "absi", { -5 }, 5 },
			{ "absi", { INT64_MIN }, INT64_MIN },
			{ "absi", { 1e300 }, INT64_MAX }, // A float argument saturates.
			{ "signf", { -2.0 }, -1.0 },
			{ "signf", { UMATH_NAN }, 0.0 },
			{ "signf", { -0.0 }, 0.0 },
			{ "signi", { -5 }, -1 },
			{ "signi", { 0 }, 0 },
			{ "signi", { INT64_MIN }, -1 },
			{ "snappedf", { 7.0, 0.0 }, 7.0 },
			{ "snappedf", { 7.0, 5.0 }, 5.0 },
			{ "snappedf", { 7.5, 5.0 }, 10.0 },
			{ "snappedf", { -0.125, 0.25 }, 0.0 },
			{ "snappedi", { 5.3, 0 }, 5 },
			{ "snappedi", { -5.3, 0 }, -5 },
			{ "snappedi", { 12.0, 5 }, 10 },
			{ "snappedi", { 1e300, 0 }, INT64_MAX },
			{ "snappedi", { UMATH_NAN, 1 }, 0 },
			{ "snappedi", { 1.0, INT64_MIN }, 0 }, // Snapped to -0.0: truncated to 0.
	});
}

TEST(VariantUtilityMath, Classification) {
	umath_expect_rows({
			{ "is_nan", { UMATH_NAN }, true },
			{ "is_nan", { UMATH_INF }, false },
			{ "is_inf", { -UMATH_INF }, true },
			{ "is_inf", { UMATH_NAN }, false },
			{ "is_inf", { 1e308 }, false },
			{ "is_finite", { 1e308 }, true },
			{ "is_finite", { UMATH_INF }, false },
			{ "is_finite", { UMATH_NAN }, false },
			{ "is_equal_approx", { 1000000.0, 1000005.0 }, true }, // Tolerance 10.
			{ "is_equal_approx", { 0.0, 0.000001 }, true },
			{ "is_equal_approx", { 0.0, 0.00002 }, false },
			{ "is_equal_approx", { UMATH_INF, UMATH_INF }, true },
			{ "is_equal_approx", { UMATH_INF, -UMATH_INF }, false },
			{ "is_equal_approx", { UMATH_NAN, UMATH_NAN }, false },
			// The tolerance scales with the first argument only.
			{ "is_equal_approx", { 1.0, 1.00001 }, false },
			{ "is_equal_approx", { 1.00001, 1.0 }, true },
			{ "is_zero_approx", { 0.00001 }, false },
			{ "is_zero_approx", { -0.0000099 }, true },
			{ "is_zero_approx", { UMATH_NAN }, false },
	});
}

// The typed rows convert any argument as the value type converts it, and
// never fail.
TEST(VariantUtilityMath, TypedRowsConvertTheirArguments) {
	umath_expect_rows({
			{ "sin", { String("0.5") }, 0x1.eaee8744b05f0p-2 },
			{ "sin", { Vector2(1, 2) }, 0.0 },
			{ "sqrt", { 4 }, 2.0 },
			{ "cos", { true }, 0x1.14a280fb5068cp-1 },
			{ "posmod", { 7.9, 3 }, 1 },
			{ "posmod", { String("-7"), 3 }, 2 },
			{ "maxi", { -1e300, UMATH_NAN }, 0 },
			{ "is_nan", { Variant() }, false },
	});
}

TEST(VariantUtilityMath, EasingAndInterpolation) {
	umath_expect_rows({
			{ "ease", { 0.5, 0.0 }, 0.0 },
			{ "ease", { 0.5, 1.0 }, 0.5 },
			{ "ease", { 0.25, 2.0 }, 0.0625 },
			{ "ease", { 0.25, 0.5 }, 0.4375 },
			{ "ease", { 0.25, -2.0 }, 0.125 },
			{ "ease", { 0.75, -2.0 }, 0.875 },
			{ "ease", { 2.0, 2.0 }, 1.0 },
			{ "ease", { -1.0, 2.0 }, 0.0 },
			// Both arguments are taken at single precision.
			{ "ease", { 0.1, 1.0 }, (double)0.1f },
			{ "ease", { 0.5, 1.1 }, std::pow(0.5, (double)1.1f) },
			{ "step_decimals", { 0.01 }, 2 },
			{ "step_decimals", { 0.125 }, 1 },
			{ "step_decimals", { 5.0 }, 0 },
			{ "step_decimals", { -0.05 }, 2 },
			{ "step_decimals", { 0.001 }, 3 },
			{ "step_decimals", { 1e-12 }, 0 },
			{ "step_decimals", { 1e300 }, 0 },
			{ "lerpf", { 1.0, 3.0, 0.5 }, 2.0 },
			{ "lerpf", { 0.0, 10.0, 1.5 }, 15.0 },
			{ "inverse_lerp", { 2.0, 4.0, 3.0 }, 0.5 },
			{ "inverse_lerp", { 1.0, 1.0, 2.0 }, UMATH_INF },
			{ "inverse_lerp", { 1.0, 1.0, 1.0 }, UMATH_NAN },
			{ "remap", { 5.0, 0.0, 10.0, 100.0, 200.0 }, 150.0 },
			{ "remap", { 1.0, 1.0, 1.0, 0.0, 1.0 }, UMATH_NAN },
			{ "cubic_interpolate", { 1.0, 2.0, 0.0, 5.0, 0.25 }, 1.203125 },
			{ "cubic_interpolate_in_time", { 1.0, 2.0, 0.0, 5.0, 0.3, 1.5, -0.5, 2.5 }, 0x1.636113404ea4ap+0 },
			// With every time 0 the result is the mean of pre and post, whatever the weight.
			{ "cubic_interpolate_in_time", { 1.0, 2.0, 3.0, 7.0, 0.3, 0.0, 0.0, 0.0 }, 5.0 },
			{ "cubic_interpolate_in_time", { 1.0, 2.0, 3.0, 7.0, 0.9, 0.0, 0.0, 0.0 }, 5.0 },
			// The angles are first brought next to each other around from.
			{ "cubic_interpolate_angle", { 7.0, 0.5, 6.0, 1.0, 0.4 }, 0x1.5dd87f4f14bf3p-1 },
			{ "cubic_interpolate_angle_in_time", { 7.0, 0.5, 6.0, 1.0, 0.4, 1.5, -0.5, 2.5 }, 0x1.d7f84d8e7d025p-1 },
			{ "bezier_interpolate", { 1.0, 4.0, -2.0, 5.0, 0.25 }, 1.90625 },
			{ "bezier_interpolate", { 0.0, 1.0, 2.0, 3.0, 0.5 }, 1.5 },
			{ "bezier_derivative", { 1.0, 4.0, -2.0, 5.0, 0.25 }, -0.375 },
			{ "bezier_derivative", { 0.0, 1.0, 2.0, 3.0, 0.5 }, 3.0 },
	});
}

TEST(VariantUtilityMath, AnglesAndSteps) {
	umath_expect_rows({
			{ "angle_difference", { 0.5, 7.0 }, 0x1.bc095777a5d00p-3 },
			{ "angle_difference", { 0.0, UMATH_PI }, -UMATH_PI },
			{ "angle_difference", { 0.0, -UMATH_PI }, UMATH_PI },
			{ "lerp_angle", { 0.0, 4.0, 0.5 }, -0x1.243f6a8885a30p+0 }, // The short way, not wrapped.
			{ "smoothstep", { 1.0, 1.0, 1.0 }, 0.0 },
			{ "smoothstep", { 1.0, 1.0, 1.5 }, 1.0 },
			{ "smoothstep", { 2.0, 1.0, 1.0 }, 1.0 },
			{ "smoothstep", { 1.000001, 1.0, 1.0 }, 1.0 },
			{ "smoothstep", { 1.000001, 1.0, 1.0000005 }, 0.0 },
			{ "smoothstep", { 0.0, 2.0, 0.5 }, 0.15625 },
			{ "smoothstep", { 0.0, 2.0, -1.0 }, 0.0 },
			{ "smoothstep", { 0.0, 2.0, 3.0 }, 1.0 },
			{ "move_toward", { 0.0, 10.0, -1.0 }, -1.0 },
			{ "move_toward", { 5.0, 5.0, 0.0 }, 5.0 },
			{ "move_toward", { 0.0, 10.0, 3.0 }, 3.0 },
			{ "move_toward", { 10.0, 0.0, 3.0 }, 7.0 },
			{ "move_toward", { 0.0, 2.0, 5.0 }, 2.0 },
			{ "rotate_toward", { 0.0, 1.0, 0.25 }, 0.25 },
			{ "rotate_toward", { 0.0, -1.0, 0.25 }, -0.25 },
			{ "rotate_toward", { 1.0, 0.0, 0.25 }, 0.75 },
			{ "rotate_toward", { 0.0, 1.0, 5.0 }, 1.0 },
			// A negative step turns away, at most to the opposite angle.
			{ "rotate_toward", { 0.0, UMATH_HALF_PI, -10.0 }, -UMATH_HALF_PI },
			{ "rotate_toward", { 0.0, 1.0, -0.5 }, -0.5 },
	});
}

// wrapi and wrap of three ints work on all 64 bits and never overflow.
TEST(VariantUtilityMath, Wrapping) {
	umath_expect_rows({
			{ "wrapi", { 5, 3, 3 }, 3 },
			{ "wrapi", { -1, 0, 3 }, 2 },
			{ "wrapi", { 3, 0, 3 }, 0 },
			{ "wrapi", { (int64_t)4294967301LL, 0, 10 }, 1 },
			{ "wrapi", { 7, 5, 2 }, 4 }, // A reversed range wraps into (max, min].
			{ "wrapi", { 0, INT64_MIN, INT64_MAX }, 0 },
			{ "wrapi", { INT64_MAX, INT64_MIN, INT64_MAX }, INT64_MIN },
			{ "wrapi", { INT64_MIN, 0, 10 }, 2 },
			{ "wrapi", { INT64_MAX, -1, INT64_MIN }, INT64_MIN + 1 },
			{ "wrapf", { 3.0, 0.0, 3.0 }, 0.0 },
			{ "wrapf", { 2.0, 1.0, 1.000001 }, 1.0 },
			{ "wrapf", { -1.0, 0.0, 3.0 }, 2.0 },
			{ "wrapf", { 5.5, 0.0, 2.0 }, 1.5 },
			{ "wrapf", { 2.9999999, 0.0, 3.0 }, 0.0 }, // Close enough to max counts as max.
			{ "wrap", { (int64_t)4294967301LL, 0, 10 }, 1 },
			{ "wrap", { INT64_MAX, 0, 10 }, 7 },
			{ "wrap", { 5, 3, 3 }, 3 },
			{ "wrap", { -1, 0, 3 }, 2 },
			{ "wrap", { 3.0, 0, 3 }, 0.0 },
			{ "wrap", { 5, 0, 2.5 }, 0.0 },
			{ "wrap", { -1, 0, 3.0 }, 2.0 },
			{ "pingpong", { 5.0, 3.0 }, 1.0 },
			{ "pingpong", { -1.0, 3.0 }, 1.0 },
			{ "pingpong", { 4.0, 3.0 }, 2.0 },
			{ "pingpong", { 7.0, 0.0 }, 0.0 },
			{ "pingpong", { 2.5, -2.0 }, 1.5 },
	});
	umath_expect_failures({
			{ "wrap", { String("a"), 0, 1 }, 0, Variant::FLOAT, Variant() },
			{ "wrap", { 1, String("a"), 2 }, 1, Variant::INT, Variant() },
			{ "wrap", { 1.5, 0, Vector2() }, 2, Variant::FLOAT, Variant() },
	});
}

TEST(VariantUtilityMath, Limits) {
	umath_expect_rows({
			{ "maxi", { 3, 5 }, 5 },
			{ "maxi", { INT64_MIN, INT64_MAX }, INT64_MAX },
			{ "mini", { 3, 5 }, 3 },
			{ "mini", { INT64_MIN, INT64_MAX }, INT64_MIN },
			// A NaN on either side gives the second argument.
			{ "maxf", { UMATH_NAN, 1.0 }, 1.0 },
			{ "maxf", { 1.0, UMATH_NAN }, UMATH_NAN },
			{ "minf", { UMATH_NAN, 1.0 }, 1.0 },
			{ "minf", { 1.0, UMATH_NAN }, UMATH_NAN },
			{ "maxf", { 0.0, -0.0 }, -0.0 },
			{ "minf", { -0.0, 0.0 }, 0.0 },
			{ "clampi", { 5, 0, 3 }, 3 },
			{ "clampi", { -1, 0, 3 }, 0 },
			{ "clampi", { 5, 10, 0 }, 10 },
			{ "clampf", { 2.0, 0.0, 1.0 }, 1.0 },
			{ "clampf", { -2.0, 0.0, 1.0 }, 0.0 },
			{ "clampf", { UMATH_NAN, 0.0, 1.0 }, UMATH_NAN },
			{ "clampf", { 5.0, 10.0, 0.0 }, 10.0 },
			// max and min keep the type of the argument they pick; ties keep the first.
			{ "max", { 1, 1.0 }, 1 },
			{ "max", { 1.0, 1 }, 1.0 },
			{ "max", { 1, 2.5, 2 }, 2.5 },
			{ "max", { 1, 9, 2, 8, -3 }, 9 },
			{ "min", { 3, -1, 2 }, -1 },
			{ "min", { 1, 1.0 }, 1 },
			{ "min", { 2.0, INT64_MIN, 0 }, INT64_MIN },
			// clamp compares any comparable values; reversed bounds give max.
			{ "clamp", { 5, 10, 0 }, 0 },
			{ "clamp", { 5, 0, 10 }, 5 },
			{ "clamp", { -1, 0, 10 }, 0 },
			{ "clamp", { 15, 0, 10.5 }, 10.5 },
			{ "clamp", { String("b"), String("a"), String("c") }, String("b") },
			{ "clamp", { String("z"), String("a"), String("c") }, String("c") },
			{ "clamp", { Vector2(3, 0), Vector2(0, 0), Vector2(2, 5) }, Vector2(2, 5) },
			{ "nearest_po2", { 0 }, 0 },
			{ "nearest_po2", { -7 }, 0 },
			{ "nearest_po2", { INT64_MIN }, 0 },
			{ "nearest_po2", { 1 }, 1 },
			{ "nearest_po2", { 17 }, 32 },
			{ "nearest_po2", { 32 }, 32 },
			{ "nearest_po2", { (int64_t)1 << 62 }, (int64_t)1 << 62 },
			{ "nearest_po2", { ((int64_t)1 << 62) + 1 }, INT64_MIN },
			{ "nearest_po2", { INT64_MAX }, INT64_MIN },
	});
	umath_expect_failures({
			{ "max", { 1, String("x") }, 1, Variant::FLOAT, Variant() },
			{ "max", { String("x"), 1 }, 0, Variant::FLOAT, Variant() },
			{ "min", { 1, 2, Vector2() }, 2, Variant::FLOAT, Variant() },
			{ "clamp", { 1, String("a"), 2 }, 1, Variant::INT, Variant() },
			{ "clamp", { 5, 0, String("x") }, 2, Variant::INT, Variant() },
			// The running result took min's type before the second comparison.
			{ "clamp", { -1, 0.0, String("x") }, 2, Variant::FLOAT, Variant() },
	});
	for (int count = 0; count < 2; count++) {
		for (const char *name : { "max", "min" }) {
			const UmathResult r = umath_call(name, std::vector<Variant>(count, Variant(1)));
			EXPECT_EQ(r.error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS) << name << " of " << count;
			EXPECT_EQ(r.error.expected, 2);
			EXPECT_EQ(r.value.get_type(), Variant::NIL);
		}
	}
}

// floor, ceil, round, abs and sign keep the type of their argument.
TEST(VariantUtilityMath, RoundingSignsOfEveryNumericType) {
	umath_expect_rows({
			{ "floor", { 3 }, 3 },
			{ "floor", { 2.5 }, 2.0 },
			{ "floor", { Vector2i(1, 2) }, Vector2i(1, 2) },
			{ "floor", { Vector3(1.5, -1.5, 0.0) }, Vector3(1.0, -2.0, 0.0) },
			{ "ceil", { -2.5 }, -2.0 },
			{ "ceil", { Vector2(1.2f, -1.2f) }, Vector2(2, -1) },
			{ "ceil", { Vector4i(1, -2, 3, -4) }, Vector4i(1, -2, 3, -4) },
			{ "round", { -2.5 }, -3.0 },
			{ "round", { 7 }, 7 },
			{ "round", { Vector4(0.5, -0.5, 1.49f, -2.5) }, Vector4(1, -1, 1, -3) },
			{ "round", { Vector3i(-1, 0, 1) }, Vector3i(-1, 0, 1) },
			{ "abs", { INT64_MIN }, INT64_MIN },
			{ "abs", { -4 }, 4 },
			{ "abs", { -0.0 }, 0.0 },
			{ "abs", { Vector2i(INT32_MIN, -3) }, Vector2i(INT32_MIN, 3) },
			{ "abs", { Vector3(-1, 2, -3) }, Vector3(1, 2, 3) },
			{ "abs", { Vector3i(-1, 2, -3) }, Vector3i(1, 2, 3) },
			{ "abs", { Vector4(-1, 2, -3, 4) }, Vector4(1, 2, 3, 4) },
			{ "abs", { Vector4i(-1, 2, -3, INT32_MIN) }, Vector4i(1, 2, 3, INT32_MIN) },
			{ "abs", { Vector2(-0.5, 0.5) }, Vector2(0.5, 0.5) },
			{ "sign", { -0.0 }, 0.0 },
			{ "sign", { UMATH_NAN }, 0.0 },
			{ "sign", { -5 }, -1 },
			{ "sign", { 2.5 }, 1.0 },
			{ "sign", { Vector3i(-4, 0, 9) }, Vector3i(-1, 0, 1) },
			{ "sign", { Vector2(-0.0, 3) }, Vector2(0, 1) },
			{ "sign", { Vector2i(INT32_MIN, 0) }, Vector2i(-1, 0) },
			{ "sign", { Vector4(-2, 0, 2, NAN) }, Vector4(-1, 0, 1, 0) },
			{ "sign", { Vector4i(5, -5, 0, 1) }, Vector4i(1, -1, 0, 1) },
			{ "sign", { Vector3(-7, 0, 7) }, Vector3(-1, 0, 1) },
	});
	const String message = UMATH_X_MESSAGE;
	umath_expect_failures({
			{ "floor", { String("1.5") }, 0, Variant::NIL, message },
			{ "ceil", { Color(1, 1, 1) }, 0, Variant::NIL, message },
			{ "round", { Variant() }, 0, Variant::NIL, message },
			{ "abs", { true }, 0, Variant::NIL, message },
			{ "sign", { Rect2() }, 0, Variant::NIL, message },
	});
}

// A scalar result takes the type of the step; vectors need a step of their type.
TEST(VariantUtilityMath, SnappedFollowsTheStepsType) {
	umath_expect_rows({
			{ "snapped", { 5.7, 0 }, 5 },
			{ "snapped", { 7, 2.5 }, 7.5 },
			{ "snapped", { 7, 5 }, 5 },
			{ "snapped", { 7.5, 5.0 }, 10.0 },
			{ "snapped", { -5.7, 0 }, -5 },
			{ "snapped", { 1e300, 1 }, INT64_MAX },
			{ "snapped", { UMATH_NAN, 1 }, 0 },
			{ "snapped", { INT64_MAX, 0 }, INT64_MAX },
			{ "snapped", { Vector2(1.3f, -1.3f), Vector2(0.5, 0.5) }, Vector2(1.5, -1.5) },
			{ "snapped", { Vector2i(7, -7), Vector2i(5, 0) }, Vector2i(5, -7) },
			{ "snapped", { Vector3(0.26f, 7, 1.1f), Vector3(0.5, 0, 0.25) }, Vector3(0.5, 7, 1) },
			{ "snapped", { Vector3i(12, 13, -12), Vector3i(5, 5, 5) }, Vector3i(10, 15, -10) },
			{ "snapped", { Vector4(1, 2, 3, 4), Vector4(4, 4, 4, 4) }, Vector4(0, 4, 4, 4) },
			{ "snapped", { Vector4i(INT32_MAX, 1, 2, 3), Vector4i(2, 0, 4, 4) }, Vector4i(INT32_MAX, 1, 4, 4) },
	});
	umath_expect_failures({
			{ "snapped", { Vector2(1, 1), 0.5 }, 1, Variant::VECTOR2, Variant() },
			{ "snapped", { Vector2i(1, 1), Vector2(1, 1) }, 1, Variant::VECTOR2I, Variant() },
			{ "snapped", { Vector4i(), 1 }, 1, Variant::VECTOR4I, Variant() },
			{ "snapped", { 1.0, String("s") }, 1, Variant::NIL, String("Argument \"step\" must be \"int\" or \"float\".") },
			{ "snapped", { 1, Vector2() }, 1, Variant::NIL, String("Argument \"step\" must be \"int\" or \"float\".") },
			{ "snapped", { String("x"), 1 }, 0, Variant::NIL, String(UMATH_X_MESSAGE) },
			{ "snapped", { Color(), Color() }, 0, Variant::NIL, String(UMATH_X_MESSAGE) },
	});
}

TEST(VariantUtilityMath, LerpOfEveryInterpolableType) {
	const Quaternion q_from(Vector3(0, 1, 0), 0.3f);
	const Quaternion q_to(Vector3(1, 0, 0), 1.2f);
	const Basis b_from(Vector3(0, 0, 1), 0.5f);
	const Basis b_to = Basis(Vector3(0, 1, 0), -1.0f).scaled(Vector3(2, 2, 2));
	const Transform2D t2_from(0.4f, Vector2(1, 2));
	const Transform2D t2_to(-2.0f, Vector2(5, -1));
	const Transform3D t3_from(b_from, Vector3(1, 2, 3));
	const Transform3D t3_to(b_to, Vector3(-3, 0, 8));
	umath_expect_rows({
			{ "lerp", { 1, 3, 0.5 }, 2.0 }, // Two ints give a float.
			{ "lerp", { 1.0, 3.0, String("0.25") }, 1.5 },
			{ "lerp", { 0.0, 1.0, 0.1 }, 0.1 },
			// The weight is taken at single precision for the 32-bit types.
			{ "lerp", { Vector2(0, 0), Vector2(1, 2), 0.1 }, Vector2(0.1f, 0.2f) },
			{ "lerp", { Vector3(0, 0, 1), Vector3(1, 2, 3), 0.5 }, Vector3(0.5, 1, 2) },
			{ "lerp", { Vector4(0, 0, 0, 0), Vector4(4, 8, -4, 1), 0.25 }, Vector4(1, 2, -1, 0.25) },
			{ "lerp", { Color(0, 0, 0, 0), Color(1, 0.5, 1, 1), 0.5 }, Color(0.5, 0.25, 0.5, 0.5) },
			{ "lerp", { q_from, q_to, 0.3 }, q_from.slerp(q_to, 0.3f) },
			{ "lerp", { b_from, b_to, 0.3 }, b_from.slerp(b_to, 0.3f) },
			{ "lerp", { t2_from, t2_to, 0.3 }, t2_from.interpolate_with(t2_to, 0.3f) },
			{ "lerp", { t3_from, t3_to, 0.3 }, t3_from.interpolate_with(t3_to, 0.3f) },
	});
	umath_expect_failures({
			{ "lerp", { 1, 3.0, 0.5 }, 1, Variant::INT, Variant() },
			{ "lerp", { Vector2(), Vector3(), 0.5 }, 1, Variant::VECTOR2, Variant() },
			{ "lerp", { String("a"), String("b"), 0.5 }, 0, Variant::NIL,
					String("Argument \"from\" must be \"int\", \"float\", \"Vector2\", \"Vector3\", \"Vector4\", \"Color\", \"Quaternion\", \"Basis\", \"Transform2D\", or \"Transform3D\".") },
			{ "lerp", { Vector2i(), Vector2i(), 0.5 }, 0, Variant::NIL,
					String("Argument \"from\" must be \"int\", \"float\", \"Vector2\", \"Vector3\", \"Vector4\", \"Color\", \"Quaternion\", \"Basis\", \"Transform2D\", or \"Transform3D\".") },
	});
}

// The validated form reads the same conversions without an error record; the
// pointer form takes raw payloads (doubles, 64-bit ints, one-byte bools,
// Variants for the rows that accept any type).
TEST(VariantUtilityMath, ValidatedAndPointerForms) {
	{
		SCOPED_TRACE("validated");
		struct Case {
			const char *name;
			std::vector<Variant> args;
			Variant expected;
		};
		const std::vector<Case> cases = {
			{ "sin", { 0.5 }, 0x1.eaee8744b05f0p-2 },
			{ "posmod", { -7, 3 }, 2 },
			{ "ease", { 0.1, 1.0 }, (double)0.1f },
			{ "step_decimals", { 0.01 }, 2 },
			{ "is_nan", { UMATH_NAN }, true },
			{ "floor", { Vector2(1.5, -1.5) }, Vector2(1, -2) },
			// The type error is dropped; only the result shows it.
			{ "floor", { String("x") }, String(UMATH_X_MESSAGE) },
			{ "wrap", { (int64_t)4294967301LL, 0, 10 }, 1 },
			{ "max", { 1, 7, 3 }, 7 },
			{ "clamp", { 5, 0, 3 }, 3 },
		};
		for (const Case &c : cases) {
			SCOPED_TRACE(c.name);
			const Variant::ValidatedUtilityFunction fn = Variant::get_validated_utility_function(StringName(c.name));
			ASSERT_NE(fn, nullptr);
			std::vector<const Variant *> pointers;
			for (const Variant &arg : c.args) {
				pointers.push_back(&arg);
			}
			Variant result;
			fn(&result, pointers.data(), (int)pointers.size());
			EXPECT_TRUE(umath_same(result, c.expected)) << "got " << umath_show(result);
		}
	}
	{
		SCOPED_TRACE("pointer");
		const double half = 0.5;
		const double tenth = 0.1;
		const double one = 1.0;
		const double nan = UMATH_NAN;
		const int64_t minus_seven = -7;
		const int64_t three = 3;
		double double_result = 0.0;
		int64_t int_result = 0;

		const void *sin_args[] = { &half };
		Variant::get_ptr_utility_function(StringName("sin"))(&double_result, sin_args, 1);
		EXPECT_EQ(double_result, 0x1.eaee8744b05f0p-2);

		const void *posmod_args[] = { &minus_seven, &three };
		Variant::get_ptr_utility_function(StringName("posmod"))(&int_result, posmod_args, 2);
		EXPECT_EQ(int_result, 2);

		const void *ease_args[] = { &tenth, &one };
		Variant::get_ptr_utility_function(StringName("ease"))(&double_result, ease_args, 2);
		EXPECT_EQ(double_result, (double)0.1f);

		const void *decimals_args[] = { &tenth };
		Variant::get_ptr_utility_function(StringName("step_decimals"))(&int_result, decimals_args, 1);
		EXPECT_EQ(int_result, 1);

		// A bool result is one byte; the bytes after it are not touched.
		uint8_t bool_result[2] = { 0xAA, 0xAA };
		const void *nan_args[] = { &nan };
		Variant::get_ptr_utility_function(StringName("is_nan"))(bool_result, nan_args, 1);
		EXPECT_EQ(bool_result[0], 1);
		EXPECT_EQ(bool_result[1], 0xAA);

		const Variant v_from = Vector3(0, 0, 1);
		const Variant v_to = Vector3(1, 2, 3);
		const Variant v_weight = 0.5;
		const void *lerp_args[] = { &v_from, &v_to, &v_weight };
		Variant variant_result;
		Variant::get_ptr_utility_function(StringName("lerp"))(&variant_result, lerp_args, 3);
		EXPECT_TRUE(umath_same(variant_result, Vector3(0.5, 1, 2)));

		const Variant text = String("x");
		const void *floor_args[] = { &text };
		Variant::get_ptr_utility_function(StringName("floor"))(&variant_result, floor_args, 1);
		EXPECT_TRUE(umath_same(variant_result, String(UMATH_X_MESSAGE)));

		const Variant a = 2, b = 9.5, c = -4;
		const void *max_args[] = { &a, &b, &c };
		Variant::get_ptr_utility_function(StringName("max"))(&variant_result, max_args, 3);
		EXPECT_TRUE(umath_same(variant_result, 9.5));
		Variant::get_ptr_utility_function(StringName("min"))(&variant_result, max_args, 3);
		EXPECT_TRUE(umath_same(variant_result, -4));
	}
}

// Each row's name, argument names and declared types, result type and
// category, in registration order: the math rows open the registry.
TEST(VariantUtilityMath, RowsAndTheirSignaturesInOrder) {
	const std::vector<std::string> expected = {
		"sin(angle_rad: float) -> float",
		"cos(angle_rad: float) -> float",
		"tan(angle_rad: float) -> float",
		"sinh(x: float) -> float",
		"cosh(x: float) -> float",
		"tanh(x: float) -> float",
		"asin(x: float) -> float",
		"acos(x: float) -> float",
		"atan(x: float) -> float",
		"atan2(y: float, x: float) -> float",
		"asinh(x: float) -> float",
		"acosh(x: float) -> float",
		"atanh(x: float) -> float",
		"sqrt(x: float) -> float",
		"fmod(x: float, y: float) -> float",
		"fposmod(x: float, y: float) -> float",
		"posmod(x: int, y: int) -> int",
		"floor(x: Variant) -> Variant",
		"floorf(x: float) -> float",
		"floori(x: float) -> int",
		"ceil(x: Variant) -> Variant",
		"ceilf(x: float) -> float",
		"ceili(x: float) -> int",
		"round(x: Variant) -> Variant",
		"roundf(x: float) -> float",
		"roundi(x: float) -> int",
		"abs(x: Variant) -> Variant",
		"absf(x: float) -> float",
		"absi(x: int) -> int",
		"sign(x: Variant) -> Variant",
		"signf(x: float) -> float",
		"signi(x: int) -> int",
		"snapped(x: Variant, step: Variant) -> Variant",
		"snappedf(x: float, step: float) -> float",
		"snappedi(x: float, step: int) -> int",
		"pow(base: float, exp: float) -> float",
		"log(x: float) -> float",
		"exp(x: float) -> float",
		"is_nan(x: float) -> bool",
		"is_inf(x: float) -> bool",
		"is_equal_approx(a: float, b: float) -> bool",
		"is_zero_approx(x: float) -> bool",
		"is_finite(x: float) -> bool",
		"ease(x: float, curve: float) -> float",
		"step_decimals(x: float) -> int",
		"lerp(from: Variant, to: Variant, weight: Variant) -> Variant",
		"lerpf(from: float, to: float, weight: float) -> float",
		"cubic_interpolate(from: float, to: float, pre: float, post: float, weight: float) -> float",
		"cubic_interpolate_angle(from: float, to: float, pre: float, post: float, weight: float) -> float",
		"cubic_interpolate_in_time(from: float, to: float, pre: float, post: float, weight: float, to_t: float, pre_t: float, post_t: float) -> float",
		"cubic_interpolate_angle_in_time(from: float, to: float, pre: float, post: float, weight: float, to_t: float, pre_t: float, post_t: float) -> float",
		"bezier_interpolate(start: float, control_1: float, control_2: float, end: float, t: float) -> float",
		"bezier_derivative(start: float, control_1: float, control_2: float, end: float, t: float) -> float",
		"angle_difference(from: float, to: float) -> float",
		"lerp_angle(from: float, to: float, weight: float) -> float",
		"inverse_lerp(from: float, to: float, weight: float) -> float",
		"remap(value: float, istart: float, istop: float, ostart: float, ostop: float) -> float",
		"smoothstep(from: float, to: float, x: float) -> float",
		"move_toward(from: float, to: float, delta: float) -> float",
		"rotate_toward(from: float, to: float, delta: float) -> float",
		"deg_to_rad(deg: float) -> float",
		"rad_to_deg(rad: float) -> float",
		"linear_to_db(lin: float) -> float",
		"db_to_linear(db: float) -> float",
		"wrap(value: Variant, min: Variant, max: Variant) -> Variant",
		"wrapi(value: int, min: int, max: int) -> int",
		"wrapf(value: float, min: float, max: float) -> float",
		"max(... 2) -> Variant",
		"maxi(a: int, b: int) -> int",
		"maxf(a: float, b: float) -> float",
		"min(... 2) -> Variant",
		"mini(a: int, b: int) -> int",
		"minf(a: float, b: float) -> float",
		"clamp(value: Variant, min: Variant, max: Variant) -> Variant",
		"clampi(value: int, min: int, max: int) -> int",
		"clampf(value: float, min: float, max: float) -> float",
		"nearest_po2(value: int) -> int",
		"pingpong(value: float, length: float) -> float",
	};
	ASSERT_EQ(expected.size(), 78u);

	auto type_text = [](Variant::Type p_type) {
		return p_type == Variant::NIL ? std::string("Variant") : to_std(Variant::get_type_name(p_type));
	};
	List<StringName> names;
	Variant::get_utility_function_list(&names);
	std::vector<std::string> actual;
	for (const StringName &name : names) {
		if (actual.size() == expected.size()) {
			break;
		}
		const MethodInfo info = Variant::get_utility_function_info(name);
		std::string text = to_std(String(name)) + "(";
		const int argcount = Variant::get_utility_function_argument_count(name);
		if (Variant::is_utility_function_vararg(name)) {
			text += "... " + std::to_string(argcount);
			EXPECT_TRUE(info.arguments.is_empty()) << text;
		} else {
			EXPECT_EQ(info.arguments.size(), argcount) << text;
			for (int i = 0; i < argcount && i < info.arguments.size(); i++) {
				text += (i ? ", " : "") + to_std(info.arguments[i].name) + ": " + type_text(Variant::get_utility_function_argument_type(name, i));
			}
		}
		EXPECT_EQ(Variant::get_utility_function_argument_type(name, argcount), Variant::NIL) << text;
		EXPECT_TRUE(Variant::has_utility_function_return_value(name)) << text;
		EXPECT_EQ(Variant::get_utility_function_category(name), UTILITY_CATEGORY_MATH) << text;
		text += ") -> " + type_text(Variant::get_utility_function_return_type(name));
		actual.push_back(text);
	}
	EXPECT_EQ(actual, expected);

	// Signature hashes: equal signatures hash alike, names never enter.
	EXPECT_EQ(Variant::get_utility_function_hash(StringName("sin")), 2140049587u);
	EXPECT_EQ(Variant::get_utility_function_hash(StringName("sqrt")), 2140049587u);
	EXPECT_EQ(Variant::get_utility_function_hash(StringName("atan2")), 92296394u);
	EXPECT_EQ(Variant::get_utility_function_hash(StringName("floor")), 4776452u);
	EXPECT_EQ(Variant::get_utility_function_hash(StringName("posmod")), 3133453818u);
}
