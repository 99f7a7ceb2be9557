// The built-in methods of Vector4, Vector4i, Plane, Quaternion and Color as
// scripts reach them: the method tables (order, flags, types, defaults), every
// method through a dynamic call, and the validated and pointer forms.

#include "core/variant/variant_call.h"

#include "core/math/color.h"
#include "core/math/plane.h"
#include "core/math/quaternion.h"
#include "core/math/vector4.h"
#include "core/math/vector4i.h"
#include "core/variant/variant.h"
#include "support/builtin_method_table.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using VT = Variant::Type;

// One row of a method table: name, argument types, result type, static flag
// and the default values of the last arguments.
struct V4cRow {
	const char *name;
	std::vector<VT> args;
	VT ret;
	bool is_static = false;
	std::vector<Variant> defaults = {};
};

const VariantBuiltInMethodInfo *v4c_record(VT p_type, const char *p_name) {
	return builtin_method_info[p_type].getptr(StringName(p_name));
}

// The method list of the value's type, and every record against its row.
void v4c_expect_table(const Variant &p_value, const std::vector<V4cRow> &p_rows) {
	std::vector<builtin_table::Row> table;
	for (const V4cRow &row : p_rows) {
		table.push_back({ row.name, row.args, row.ret, true, !row.is_static, row.is_static, false, row.defaults });
	}
	builtin_table::expect_table(p_value.get_type(), table);
}

// A dynamic call as an untyped script makes it: callp on the value, or the
// static call on its type for a static method.
Variant v4c_call(const Variant &p_base, const char *p_method, const std::vector<Variant> &p_args, Callable::CallError *r_error = nullptr) {
	std::vector<const Variant *> ptrs;
	for (const Variant &arg : p_args) {
		ptrs.push_back(&arg);
	}
	const VariantBuiltInMethodInfo *info = v4c_record(p_base.get_type(), p_method);
	Variant ret = Array(); // Holds memory, so that storing the result must release it.
	Callable::CallError error;
	if (info && info->is_static) {
		Variant::call_static(p_base.get_type(), StringName(p_method), ptrs.data(), (int)ptrs.size(), ret, error);
	} else {
		Variant base = p_base;
		base.callp(StringName(p_method), ptrs.data(), (int)ptrs.size(), ret, error);
		EXPECT_TRUE(base.hash_compare(p_base)) << p_method << " changed its receiver";
	}
	if (r_error) {
		*r_error = error;
	} else {
		EXPECT_EQ(error.error, Callable::CallError::CALL_OK) << p_method;
	}
	return ret;
}

struct V4cCall {
	Variant base;
	const char *method;
	std::vector<Variant> args;
	Variant expected;
};

void v4c_expect_calls(const std::vector<V4cCall> &p_calls) {
	for (const V4cCall &c : p_calls) {
		SCOPED_TRACE(to_std(Variant::get_type_name(c.base.get_type())) + "." + c.method);
		builtin_table::expect_same(v4c_call(c.base, c.method, c.args), c.expected);
	}
}

constexpr double V4C_NAN = std::numeric_limits<double>::quiet_NaN();

} // namespace

TEST(BuiltinMethodsVector4, TableOfVector4) {
	const VT V4 = Variant::VECTOR4, F = Variant::FLOAT, I = Variant::INT, B = Variant::BOOL;
	v4c_expect_table(Vector4(), {
										{ "min_axis_index", {}, I },
										{ "max_axis_index", {}, I },
										{ "length", {}, F },
										{ "length_squared", {}, F },
										{ "abs", {}, V4 },
										{ "sign", {}, V4 },
										{ "floor", {}, V4 },
										{ "ceil", {}, V4 },
										{ "round", {}, V4 },
										{ "lerp", { V4, F }, V4 },
										{ "cubic_interpolate", { V4, V4, V4, F }, V4 },
										{ "cubic_interpolate_in_time", { V4, V4, V4, F, F, F, F }, V4 },
										{ "posmod", { F }, V4 },
										{ "posmodv", { V4 }, V4 },
										{ "snapped", { V4 }, V4 },
										{ "snappedf", { F }, V4 },
										{ "clamp", { V4, V4 }, V4 },
										{ "clampf", { F, F }, V4 },
										{ "normalized", {}, V4 },
										{ "is_normalized", {}, B },
										{ "direction_to", { V4 }, V4 },
										{ "distance_to", { V4 }, F },
										{ "distance_squared_to", { V4 }, F },
										{ "dot", { V4 }, F },
										{ "inverse", {}, V4 },
										{ "is_equal_approx", { V4 }, B },
										{ "is_zero_approx", {}, B },
										{ "is_finite", {}, B },
										{ "min", { V4 }, V4 },
										{ "minf", { F }, V4 },
										{ "max", { V4 }, V4 },
										{ "maxf", { F }, V4 },
								});
}

TEST(BuiltinMethodsVector4, TableOfVector4i) {
	// sign comes before abs here, unlike Vector4; lengths are float, squares int.
	const VT V4I = Variant::VECTOR4I, F = Variant::FLOAT, I = Variant::INT;
	v4c_expect_table(Vector4i(), {
										 { "min_axis_index", {}, I },
										 { "max_axis_index", {}, I },
										 { "length", {}, F },
										 { "length_squared", {}, I },
										 { "sign", {}, V4I },
										 { "abs", {}, V4I },
										 { "clamp", { V4I, V4I }, V4I },
										 { "clampi", { I, I }, V4I },
										 { "snapped", { V4I }, V4I },
										 { "snappedi", { I }, V4I },
										 { "min", { V4I }, V4I },
										 { "mini", { I }, V4I },
										 { "max", { V4I }, V4I },
										 { "maxi", { I }, V4I },
										 { "distance_to", { V4I }, F },
										 { "distance_squared_to", { V4I }, I },
								 });
}

TEST(BuiltinMethodsPlane, TableOfPlaneAndQuaternion) {
	const VT P = Variant::PLANE, V3 = Variant::VECTOR3, F = Variant::FLOAT, B = Variant::BOOL, NIL = Variant::NIL;
	v4c_expect_table(Plane(), {
									  { "normalized", {}, P },
									  { "get_center", {}, V3 },
									  { "is_equal_approx", { P }, B },
									  { "is_finite", {}, B },
									  { "is_point_over", { V3 }, B },
									  { "distance_to", { V3 }, F },
									  { "has_point", { V3, F }, B, false, { Variant(0.00001) } },
									  { "project", { V3 }, V3 },
									  // The point, or nil: any value.
									  { "intersect_3", { P, P }, NIL },
									  { "intersects_ray", { V3, V3 }, NIL },
									  { "intersects_segment", { V3, V3 }, NIL },
							  });

	const VT Q = Variant::QUATERNION, I = Variant::INT;
	v4c_expect_table(Quaternion(), {
										   { "length", {}, F },
										   { "length_squared", {}, F },
										   { "normalized", {}, Q },
										   { "is_normalized", {}, B },
										   { "is_equal_approx", { Q }, B },
										   { "is_finite", {}, B },
										   { "inverse", {}, Q },
										   { "log", {}, Q },
										   { "exp", {}, Q },
										   { "angle_to", { Q }, F },
										   { "dot", { Q }, F },
										   { "slerp", { Q, F }, Q },
										   { "slerpni", { Q, F }, Q },
										   { "spherical_cubic_interpolate", { Q, Q, Q, F }, Q },
										   { "spherical_cubic_interpolate_in_time", { Q, Q, Q, F, F, F, F }, Q },
										   { "get_euler", { I }, V3, false, { Variant((int64_t)2) } },
										   { "from_euler", { V3 }, Q, true },
										   { "get_axis", {}, V3 },
										   { "get_angle", {}, F },
								   });
}

TEST(BuiltinMethodsColor, TableOfColor) {
	const VT C = Variant::COLOR, F = Variant::FLOAT, I = Variant::INT, B = Variant::BOOL, S = Variant::STRING;
	v4c_expect_table(Color(), {
									  { "to_argb32", {}, I },
									  { "to_abgr32", {}, I },
									  { "to_rgba32", {}, I },
									  { "to_argb64", {}, I },
									  { "to_abgr64", {}, I },
									  { "to_rgba64", {}, I },
									  { "to_html", { B }, S, false, { Variant(true) } },
									  { "clamp", { C, C }, C, false, { Variant(Color(0, 0, 0, 0)), Variant(Color(1, 1, 1, 1)) } },
									  { "inverted", {}, C },
									  { "lerp", { C, F }, C },
									  { "lightened", { F }, C },
									  { "darkened", { F }, C },
									  { "blend", { C }, C },
									  { "get_luminance", {}, F },
									  { "srgb_to_linear", {}, C },
									  { "linear_to_srgb", {}, C },
									  { "is_equal_approx", { C }, B },
									  { "hex", { I }, C, true },
									  { "hex64", { I }, C, true },
									  { "html", { S }, C, true },
									  { "html_is_valid", { S }, B, true },
									  { "from_string", { S, C }, C, true },
									  { "from_hsv", { F, F, F, F }, C, true, { Variant(1.0) } },
									  { "from_ok_hsl", { F, F, F, F }, C, true, { Variant(1.0) } },
									  { "from_rgbe9995", { I }, C, true },
									  { "from_rgba8", { I, I, I, I }, C, true, { Variant((int64_t)255) } },
							  });
}

TEST(BuiltinMethodsVector4, EveryVector4MethodThroughADynamicCall) {
	const Vector4 v(1.5f, -2, 3, -0.5f);
	const Vector4 b(3.5f, 0, 3, 1.5f), pre(-1, 4, 0.25f, 2), post(7, -3, 1, 0);
	v4c_expect_calls({
			{ v, "min_axis_index", {}, Variant((int64_t)1) },
			{ v, "max_axis_index", {}, Variant((int64_t)2) },
			{ v, "length", {}, Variant((double)Math::sqrt(15.5f)) },
			{ v, "length_squared", {}, Variant(15.5) },
			{ v, "abs", {}, Vector4(1.5f, 2, 3, 0.5f) },
			{ v, "sign", {}, Vector4(1, -1, 1, -1) },
			{ v, "floor", {}, Vector4(1, -2, 3, -1) },
			{ v, "ceil", {}, Vector4(2, -2, 3, -0.0f) },
			{ v, "round", {}, Vector4(2, -2, 3, -1) },
			{ v, "lerp", { b, 0.5 }, Vector4(2.5f, -1, 3, 0.5f) },
			// The weight is narrowed to a 32-bit float; the arguments keep their order.
			{ v, "lerp", { b, 0.1 }, v.lerp(b, 0.1f) },
			{ v, "cubic_interpolate", { b, pre, post, 0.25 }, v.cubic_interpolate(b, pre, post, 0.25f) },
			{ v, "cubic_interpolate_in_time", { b, pre, post, 0.5, 1.0, -1.0, 2.0 }, v.cubic_interpolate_in_time(b, pre, post, 0.5f, 1.0f, -1.0f, 2.0f) },
			{ v, "posmod", { 2.0 }, Vector4(1.5f, 0, 1, 1.5f) },
			{ v, "posmodv", { Vector4(1, 3, 2, 1) }, Vector4(0.5f, 1, 1, 0.5f) },
			{ v, "snapped", { Vector4(1, 1, 2, 0.25f) }, Vector4(2, -2, 4, -0.5f) },
			{ v, "snappedf", { 2.0 }, Vector4(2, -2, 4, 0) },
			{ v, "clamp", { Vector4(0, -1, 0, 0), Vector4(1, 1, 1, 1) }, Vector4(1, -1, 1, 0) },
			{ v, "clampf", { -1.0, 1.0 }, Vector4(1, -1, 1, -0.5f) },
			{ Vector4(0, 3, 0, 4), "normalized", {}, Vector4(0, 0.6f, 0, 0.8f) },
			{ v, "is_normalized", {}, false },
			{ Vector4(0, 0.6f, 0, 0.8f), "is_normalized", {}, true },
			{ v, "direction_to", { Vector4(1.5f, -2, 3, 3.5f) }, Vector4(0, 0, 0, 1) },
			{ v, "distance_to", { Vector4(1.5f, -2, 3, 3.5f) }, 4.0 },
			{ v, "distance_squared_to", { Vector4(1.5f, -2, 3, 3.5f) }, 16.0 },
			{ v, "dot", { Vector4(2, 1, 0, 4) }, -1.0 },
			{ Vector4(2, -4, 0.5f, 1), "inverse", {}, Vector4(0.5f, -0.25f, 2, 1) },
			{ v, "is_equal_approx", { Vector4(1.5f, -2, 3, -0.500001f) }, true },
			{ v, "is_equal_approx", { Vector4(1.5f, -2, 3, -0.6f) }, false },
			{ v, "is_zero_approx", {}, false },
			{ Vector4(0, 1e-6f, 0, 0), "is_zero_approx", {}, true },
			{ v, "is_finite", {}, true },
			{ Vector4(0, 0, INFINITY, 0), "is_finite", {}, false },
			{ v, "min", { Vector4() }, Vector4(0, -2, 0, -0.5f) },
			{ v, "minf", { 1.0 }, Vector4(1, -2, 1, -0.5f) },
			{ v, "max", { Vector4() }, Vector4(1.5f, 0, 3, 0) },
			{ v, "maxf", { 1.0 }, Vector4(1.5f, 1, 3, 1) },
	});
}

TEST(BuiltinMethodsVector4, EveryVector4iMethodThroughADynamicCall) {
	const Vector4i v(3, -7, 2, -7);
	v4c_expect_calls({
			// The smallest component: the last one on ties.
			{ v, "min_axis_index", {}, Variant((int64_t)3) },
			{ v, "max_axis_index", {}, Variant((int64_t)0) },
			{ v, "length", {}, std::sqrt(111.0) },
			{ v, "length_squared", {}, Variant((int64_t)111) },
			{ v, "sign", {}, Vector4i(1, -1, 1, -1) },
			{ v, "abs", {}, Vector4i(3, 7, 2, 7) },
			{ v, "clamp", { Vector4i(0, -5, 0, 0), Vector4i(2, 5, 5, 5) }, Vector4i(2, -5, 2, 0) },
			{ v, "clampi", { -5, 2 }, Vector4i(2, -5, 2, -5) },
			{ v, "snapped", { Vector4i(2, 2, 0, 4) }, Vector4i(4, -6, 2, -8) },
			{ v, "snappedi", { 5 }, Vector4i(5, -5, 0, -5) },
			{ v, "min", { Vector4i() }, Vector4i(0, -7, 0, -7) },
			{ v, "mini", { 0 }, Vector4i(0, -7, 0, -7) },
			{ v, "max", { Vector4i() }, Vector4i(3, 0, 2, 0) },
			{ v, "maxi", { -1 }, Vector4i(3, -1, 2, -1) },
			{ v, "distance_to", { Vector4i(3, -4, 6, -7) }, 5.0 },
			{ v, "distance_squared_to", { Vector4i(3, -4, 6, -7) }, Variant((int64_t)25) },
	});
}

TEST(BuiltinMethodsVector4, IntegerArgumentsTakeTheirLow32BitsAndFloatsSaturate) {
	const Vector4i v(3, -7, 2, INT32_MAX);
	const int64_t high = (int64_t)1 << 32;
	v4c_expect_calls({
			// Of a 64-bit integer only the low 32 bits take effect.
			{ v, "clampi", { high - 5, high + 2 }, Vector4i(2, -5, 2, 2) },
			{ v, "maxi", { high + 4 }, Vector4i(4, 4, 4, INT32_MAX) },
			// Floats truncate toward zero and saturate; NaN becomes 0.
			{ v, "mini", { V4C_NAN }, Vector4i(0, -7, 0, 0) },
			{ v, "clampi", { -1e30, 1e30 }, v },
			{ v, "maxi", { 2.9 }, Vector4i(3, 2, 2, INT32_MAX) },
			// The snapped value beyond the 32-bit range saturates.
			{ v, "snappedi", { 2 }, Vector4i(4, -6, 2, INT32_MAX) },
			// The integer edges wrap instead of overflowing.
			{ Vector4i(INT32_MIN, 0, 0, 0), "abs", {}, Vector4i(INT32_MIN, 0, 0, 0) },
			{ Vector4i(INT32_MIN, INT32_MIN, 0, 0), "length_squared", {}, Variant((int64_t)1 << 63) },
			{ Vector4i(INT32_MIN, INT32_MIN, 0, 0), "length", {}, std::sqrt(9223372036854775808.0) },
	});
}

TEST(BuiltinMethodsPlane, EveryPlaneMethodThroughADynamicCall) {
	const Plane p(Vector3(0, 1, 0), 2);
	v4c_expect_calls({
			{ Plane(0, 2, 0, 4), "normalized", {}, Plane(0, 1, 0, 2) },
			{ p, "get_center", {}, Vector3(0, 2, 0) },
			{ p, "is_equal_approx", { Plane(0, 1, 0, 2.000001f) }, true },
			{ p, "is_equal_approx", { Plane(0, 1, 0, 2.1f) }, false },
			{ p, "is_finite", {}, true },
			{ Plane(0, NAN, 0, 0), "is_finite", {}, false },
			{ p, "is_point_over", { Vector3(0, 3, 0) }, true },
			{ p, "is_point_over", { Vector3(0, 1, 0) }, false },
			{ p, "distance_to", { Vector3(5, -1, 0) }, -3.0 },
			{ p, "has_point", { Vector3(7, 2.5f, 0), 0.6 }, true },
			{ p, "has_point", { Vector3(7, 2.5f, 0), 0.4 }, false },
			{ p, "project", { Vector3(1, 5, 2) }, Vector3(1, 2, 2) },
			{ p, "intersect_3", { Plane(1, 0, 0, 1), Plane(0, 0, 1, 3) }, Vector3(1, 2, 3) },
			{ p, "intersects_ray", { Vector3(1, 5, 1), Vector3(0, -1, 0) }, Vector3(1, 2, 1) },
			{ p, "intersects_segment", { Vector3(0, 0, 0), Vector3(0, 4, 0) }, Vector3(0, 2, 0) },
			// Without an intersection point the result is nil, and the call succeeds.
			{ p, "intersect_3", { Plane(0, 1, 0, 5), Plane(0, 0, 1, 3) }, Variant() },
			{ p, "intersects_ray", { Vector3(1, 5, 1), Vector3(0, 1, 0) }, Variant() },
			{ p, "intersects_ray", { Vector3(1, 5, 1), Vector3(1, 0, 0) }, Variant() },
			{ p, "intersects_segment", { Vector3(0, 3, 0), Vector3(0, 4, 0) }, Variant() },
	});
}

TEST(BuiltinMethodsPlane, HasPointDefaultsToTheSmallTolerance) {
	const Plane p(Vector3(0, 1, 0), 2);
	v4c_expect_calls({
			{ p, "has_point", { Vector3(4, 2.000001f, 0) }, true },
			{ p, "has_point", { Vector3(4, 2.0001f, 0) }, false },
	});
}

TEST(BuiltinMethodsQuaternion, EveryQuaternionMethodThroughADynamicCall) {
	const Quaternion raw(0, 0, 3, 4);
	const Quaternion q(Vector3(0, 0, 1), Math::PI / 2);
	const Quaternion r(Vector3(1, 0, 0), 0.5f);
	const Quaternion pre(Vector3(0, 1, 0), -0.3f), post(Vector3(1, 1, 0).normalized(), 1.2f);
	v4c_expect_calls({
			{ raw, "length", {}, 5.0 },
			{ raw, "length_squared", {}, 25.0 },
			{ raw, "normalized", {}, Quaternion(0, 0, 0.6f, 0.8f) },
			{ raw, "is_normalized", {}, false },
			{ q, "is_normalized", {}, true },
			{ raw, "is_equal_approx", { Quaternion(0, 0, 3, 4.00001f) }, true },
			{ raw, "is_equal_approx", { Quaternion(0, 0, 3, 4.1f) }, false },
			{ raw, "is_finite", {}, true },
			{ Quaternion(0, 0, INFINITY, 1), "is_finite", {}, false },
			{ raw, "inverse", {}, Quaternion(0, 0, -3, 4) },
			{ q, "log", {}, q.log() },
			{ Quaternion(0, 0, 0.5f, 0), "exp", {}, Quaternion(0, 0, 0.5f, 0).exp() },
			{ q, "angle_to", { r }, (double)q.angle_to(r) },
			{ raw, "dot", { Quaternion(1, 2, 1, 1) }, 7.0 },
			{ q, "slerp", { r, 0.3 }, q.slerp(r, 0.3f) },
			{ q, "slerpni", { r, 0.3 }, q.slerpni(r, 0.3f) },
			{ q, "spherical_cubic_interpolate", { r, pre, post, 0.4 }, q.spherical_cubic_interpolate(r, pre, post, 0.4f) },
			{ q, "spherical_cubic_interpolate_in_time", { r, pre, post, 0.4, 1.0, -0.5, 2.0 }, q.spherical_cubic_interpolate_in_time(r, pre, post, 0.4f, 1.0f, -0.5f, 2.0f) },
			{ q, "get_euler", { (int64_t)EULER_ORDER_XYZ }, q.get_euler(EULER_ORDER_XYZ) },
			{ Quaternion(), "from_euler", { Vector3(0.1f, 0.2f, 0.3f) }, Quaternion::from_euler(Vector3(0.1f, 0.2f, 0.3f)) },
			{ q, "get_axis", {}, q.get_axis() },
			{ q, "get_angle", {}, (double)q.get_angle() },
	});
	EXPECT_TRUE(q.get_axis().is_equal_approx(Vector3(0, 0, 1)));
	EXPECT_NEAR(q.get_angle(), Math::PI / 2, 1e-5);
	EXPECT_TRUE(q.slerp(r, 0.3f) != q.slerp(r, 0.7f)); // The weight reaches the operation.
}

TEST(BuiltinMethodsQuaternion, GetEulerTakesTheOrderWithDefaultYXZ) {
	const Quaternion q = Quaternion::from_euler(Vector3(0.3f, 0.5f, 0.7f));
	const Variant yxz = v4c_call(q, "get_euler", { (int64_t)EULER_ORDER_YXZ });
	ASSERT_EQ(yxz.get_type(), Variant::VECTOR3);
	EXPECT_TRUE(Vector3(yxz).is_equal_approx(Vector3(0.3f, 0.5f, 0.7f))) << builtin_table::value_text(yxz);
	builtin_table::expect_same(v4c_call(q, "get_euler", {}), yxz);
	// Another order gives other angles, so the default is not a neutral value.
	EXPECT_FALSE(Vector3(v4c_call(q, "get_euler", { (int64_t)EULER_ORDER_ZYX })).is_equal_approx(Vector3(yxz)));
	// The order is the low 32 bits of the integer.
	builtin_table::expect_same(v4c_call(q, "get_euler", { ((int64_t)1 << 32) + EULER_ORDER_YXZ }), yxz);

	// An unknown order is reported and gives the zero vector.
	for (int64_t order : { (int64_t)6, (int64_t)-1, (int64_t)1000000 }) {
		SCOPED_TRACE(order);
		ErrorCapture capture;
		builtin_table::expect_same(v4c_call(q, "get_euler", { order }), Vector3());
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].message, "Invalid parameter for get_euler(order)");
	}
}

TEST(BuiltinMethodsColor, EveryColorMethodThroughADynamicCall) {
	const Color c(1, 0.5f, 0.25f, 0.8f);
	const Color over(0, 0, 1, 0.5f);
	v4c_expect_calls({
			{ c, "to_argb32", {}, Variant((int64_t)0xCCFF8040) },
			{ c, "to_abgr32", {}, Variant((int64_t)0xCC4080FF) },
			{ c, "to_rgba32", {}, Variant((int64_t)0xFF8040CC) },
			// The 64-bit packings give their bit pattern: negative when the first channel's top bit is set.
			{ c, "to_argb64", {}, Variant((int64_t)0xCCCCFFFF80004000ull) },
			{ c, "to_abgr64", {}, Variant((int64_t)0xCCCC40008000FFFFull) },
			{ c, "to_rgba64", {}, Variant((int64_t)0xFFFF80004000CCCCull) },
			{ c, "to_html", { true }, String("ff8040cc") },
			{ c, "to_html", { false }, String("ff8040") },
			{ c, "clamp", { Color(0, 0.6f, 0, 0), Color(0.9f, 1, 1, 0.5f) }, Color(0.9f, 0.6f, 0.25f, 0.5f) },
			{ c, "inverted", {}, Color(0, 0.5f, 0.75f, 0.8f) },
			{ c, "lerp", { Color(0, 0.5f, 0.75f, 0), 0.5 }, Color(0.5f, 0.5f, 0.5f, 0.4f) },
			{ c, "lightened", { 0.5 }, Color(1, 0.75f, 0.625f, 0.8f) },
			{ c, "darkened", { 0.5 }, Color(0.5f, 0.25f, 0.125f, 0.8f) },
			{ c, "blend", { over }, c.blend(over) },
			{ c, "get_luminance", {}, (double)(0.2126f * 1 + 0.7152f * 0.5f + 0.0722f * 0.25f) },
			{ c, "srgb_to_linear", {}, c.srgb_to_linear() },
			{ c, "linear_to_srgb", {}, c.linear_to_srgb() },
			{ c, "is_equal_approx", { Color(1, 0.5f, 0.25f, 0.800001f) }, true },
			{ c, "is_equal_approx", { Color(1, 0.5f, 0.25f, 0.9f) }, false },
			{ Color(), "hex", { (int64_t)0xFF8040CC }, Color(1, 128 / 255.0f, 64 / 255.0f, 204 / 255.0f) },
			{ Color(), "hex64", { (int64_t)0xFFFF800040003333ull }, Color(1, 32768 / 65535.0f, 16384 / 65535.0f, 0x3333 / 65535.0f) },
			{ Color(), "html", { "#ff8040" }, Color(1, 128 / 255.0f, 64 / 255.0f, 1) },
			{ Color(), "html_is_valid", { "#ff8040" }, true },
			{ Color(), "html_is_valid", { "ff80g0" }, false },
			{ Color(), "from_string", { "red", Color() }, Color(1, 0, 0, 1) },
			{ Color(), "from_string", { "#00ff00", Color() }, Color(0, 1, 0, 1) },
			{ Color(), "from_string", { "no such colour", Color(0.1f, 0.2f, 0.3f, 0.4f) }, Color(0.1f, 0.2f, 0.3f, 0.4f) },
			{ Color(), "from_hsv", { 0.0, 1.0, 1.0, 0.5 }, Color(1, 0, 0, 0.5f) },
			{ Color(), "from_ok_hsl", { 0.3, 0.7, 0.4, 0.5 }, Color::from_ok_hsl(0.3f, 0.7f, 0.4f, 0.5f) },
			// Mantissas 1, 2 and 3 with the exponent 24: each times 2^0.
			{ Color(), "from_rgbe9995", { (int64_t)(1 | (2 << 9) | (3 << 18) | (24u << 27)) }, Color(1, 2, 3, 1) },
			{ Color(), "from_rgba8", { 255, 128, 0, 51 }, Color(1, 128 / 255.0f, 0, 0.2f) },
	});
	EXPECT_EQ(Color::from_ok_hsl(0.3f, 0.7f, 0.4f, 0.5f).a, 0.5f);
}

TEST(BuiltinMethodsColor, DefaultArgumentsFillTheMissingLastArguments) {
	const Color c(1, 0.5f, 0.25f, 0.8f);
	const Color wide(-0.5f, 0.5f, 1.5f, 2);
	v4c_expect_calls({
			{ c, "to_html", {}, String("ff8040cc") },
			// No bounds: every channel, alpha included, to 0..1.
			{ wide, "clamp", {}, Color(0, 0.5f, 1, 1) },
			// One bound: it is the lower one, (1, 1, 1, 1) the upper.
			{ wide, "clamp", { Color(0, 0.6f, 0, 0) }, Color(0, 0.6f, 1, 1) },
			{ Color(), "from_rgba8", { 255, 0, 51 }, Color(1, 0, 0.2f, 1) },
			{ Color(), "from_hsv", { 0.0, 1.0, 1.0 }, Color(1, 0, 0, 1) },
			{ Color(), "from_ok_hsl", { 0.3, 0.7, 0.4 }, Color::from_ok_hsl(0.3f, 0.7f, 0.4f, 1.0f) },
	});

	// from_string has no default: both arguments must be passed.
	Callable::CallError error;
	v4c_call(Color(), "from_string", { "red" }, &error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(error.expected, 2);
}

TEST(BuiltinMethodsColor, PackingsAreUnsignedAndKeepEachChannelInItsField) {
	const int64_t high = (int64_t)1 << 32;
	v4c_expect_calls({
			// Opaque white: the 32-bit packing is never negative, the 64-bit one is all bits.
			{ Color(1, 1, 1, 1), "to_argb32", {}, Variant((int64_t)4294967295) },
			{ Color(1, 1, 1, 1), "to_argb64", {}, Variant((int64_t)-1) },
			// Channels outside 0..1 (and NaN) are limited to the field: no spill, no wrap.
			{ Color(2, -1, 0.5f, NAN), "to_rgba32", {}, Variant((int64_t)0xFF008000) },
			{ Color(2, -1, 0.5f, NAN), "to_argb32", {}, Variant((int64_t)0x00FF0080) },
			{ Color(-1000, 1000, -0.001f, 1.001f), "to_abgr32", {}, Variant((int64_t)0xFF00FF00) },
			{ Color(-3, 7, 0, 1), "to_rgba64", {}, Variant((int64_t)0x0000FFFF0000FFFFull) },
			{ Color(INFINITY, -INFINITY, 0, 1), "to_abgr64", {}, Variant((int64_t)0xFFFF00000000FFFFull) },
			{ Color(1e30f, -1e30f, 0, 1), "to_argb64", {}, Variant((int64_t)0xFFFFFFFF00000000ull) },
			// hex and from_rgbe9995 take the low 32 bits, hex64 all 64.
			{ Color(), "hex", { high + 0xFF0000FF }, Color(1, 0, 0, 1) },
			{ Color(), "hex", { (int64_t)-1 }, Color(1, 1, 1, 1) },
			{ Color(), "hex64", { (int64_t)0xFFFF000000000000ull }, Color(1, 0, 0, 0) },
			{ Color(), "from_rgbe9995", { high + (1 | (24 << 27)) }, Color(1, 0, 0, 1) },
			// A float argument to an unsigned parameter: negative gives 0, beyond the range the maximum.
			{ Color(), "hex", { -1.0 }, Color(0, 0, 0, 0) },
			{ Color(), "hex", { 1e20 }, Color(1, 1, 1, 1) },
	});
}

TEST(BuiltinMethodsColor, StaticAndConstRowsAreCalledOnlyTheirWay) {
	Variant ret;
	Callable::CallError error;
	Variant color = Color(1, 0, 0, 1);
	const Variant arg = (int64_t)0xFF0000FF;
	const Variant *args[] = { &arg };

	// A static row found by a static call on the type; a const call refuses it.
	Variant::call_static(Variant::COLOR, "hex", args, 1, ret, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	builtin_table::expect_same(ret, Color(1, 0, 0, 1));
	color.call_const("hex", args, 1, ret, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_METHOD_NOT_CONST);

	// A value row: called on a value, refused as a static call.
	color.call_const("to_argb32", nullptr, 0, ret, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	builtin_table::expect_same(ret, Variant((int64_t)0xFFFF0000));
	Variant::call_static(Variant::COLOR, "to_argb32", nullptr, 0, ret, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
	Variant::call_static(Variant::QUATERNION, "get_angle", nullptr, 0, ret, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
}

// The validated form reads payloads and writes the result in place; the
// pointer form works on plain values (int as int64, float as double).
TEST(BuiltinMethodsVector4, ValidatedAndPointerFormsOnASample) {
	{
		Variant base = Vector4(1, 2, 3, 4);
		const Variant to = Vector4(3, 2, 1, 0), weight = 0.1;
		const Variant *args[] = { &to, &weight };
		Variant ret = Vector4();
		Variant::get_validated_builtin_method(Variant::VECTOR4, "lerp")(&base, args, 2, &ret);
		builtin_table::expect_same(ret, Vector4(1, 2, 3, 4).lerp(Vector4(3, 2, 1, 0), 0.1f));

		Vector4 self(1, 2, 3, 4), to_plain(3, 2, 1, 0), result;
		double weight_plain = 0.1;
		const void *ptr_args[] = { &to_plain, &weight_plain };
		Variant::get_ptr_builtin_method(Variant::VECTOR4, "lerp")(&self, ptr_args, &result, 2);
		EXPECT_TRUE(result.is_same(Vector4(1, 2, 3, 4).lerp(Vector4(3, 2, 1, 0), 0.1f)));
	}
	{
		// An int argument is the low 32 bits of its 64-bit payload.
		Variant base = Vector4i(9, -9, 1, 0);
		const Variant lo = ((int64_t)1 << 32) - 2, hi = ((int64_t)1 << 32) + 3;
		const Variant *args[] = { &lo, &hi };
		Variant ret = Vector4i();
		Variant::get_validated_builtin_method(Variant::VECTOR4I, "clampi")(&base, args, 2, &ret);
		builtin_table::expect_same(ret, Vector4i(3, -2, 1, 0));

		Vector4i self(9, -9, 1, 0), result;
		int64_t lo_plain = ((int64_t)1 << 32) - 2, hi_plain = ((int64_t)1 << 32) + 3;
		const void *ptr_args[] = { &lo_plain, &hi_plain };
		Variant::get_ptr_builtin_method(Variant::VECTOR4I, "clampi")(&self, ptr_args, &result, 2);
		EXPECT_EQ(result, Vector4i(3, -2, 1, 0));

		int64_t squared = 0;
		Variant::get_ptr_builtin_method(Variant::VECTOR4I, "length_squared")(&self, nullptr, &squared, 0);
		EXPECT_EQ(squared, 163);
	}
}

TEST(BuiltinMethodsColor, ValidatedAndPointerFormsOnASample) {
	Variant white = Color(1, 1, 1, 1);
	Variant ret = (int64_t)0;
	// A 32-bit packing zero-extended into the int payload.
	Variant::get_validated_builtin_method(Variant::COLOR, "to_argb32")(&white, nullptr, 0, &ret);
	builtin_table::expect_same(ret, Variant((int64_t)4294967295));
	Color plain_white(1, 1, 1, 1);
	int64_t packed = 0;
	Variant::get_ptr_builtin_method(Variant::COLOR, "to_abgr32")(&plain_white, nullptr, &packed, 0);
	EXPECT_EQ(packed, 4294967295);
	Variant::get_ptr_builtin_method(Variant::COLOR, "to_rgba64")(&plain_white, nullptr, &packed, 0);
	EXPECT_EQ(packed, -1);

	// Static rows ignore the base.
	const Variant code = ((int64_t)1 << 32) + 0x00FF00FF;
	const Variant *args[] = { &code };
	Variant color_ret = Color();
	Variant::get_validated_builtin_method(Variant::COLOR, "hex")(nullptr, args, 1, &color_ret);
	builtin_table::expect_same(color_ret, Color(0, 1, 0, 1));

	int64_t r = 255, g = 0, b = 51, a = 255;
	const void *ptr_args[] = { &r, &g, &b, &a };
	Color built;
	Variant::get_ptr_builtin_method(Variant::COLOR, "from_rgba8")(nullptr, ptr_args, &built, 4);
	EXPECT_TRUE(built.is_same(Color(1, 0, 0.2f, 1)));

	// A text result replaces the String the result held.
	Variant text = String("old");
	const Variant alpha = false;
	const Variant *html_args[] = { &alpha };
	Variant::get_validated_builtin_method(Variant::COLOR, "to_html")(&white, html_args, 1, &text);
	builtin_table::expect_same(text, String("ffffff"));
}

TEST(BuiltinMethodsPlane, ValidatedAndPointerFormsOnASample) {
	// The intersection rows store a Variant: the point or nil.
	Variant plane = Plane(Vector3(0, 1, 0), 2);
	const Variant from = Vector3(1, 5, 1), down = Vector3(0, -1, 0), up = Vector3(0, 1, 0);
	const Variant *hit_args[] = { &from, &down };
	const Variant *miss_args[] = { &from, &up };
	Variant ret = String("stale");
	const Variant::ValidatedBuiltInMethod ray = Variant::get_validated_builtin_method(Variant::PLANE, "intersects_ray");
	ray(&plane, hit_args, 2, &ret);
	builtin_table::expect_same(ret, Vector3(1, 2, 1));
	ray(&plane, miss_args, 2, &ret);
	builtin_table::expect_same(ret, Variant());

	Plane plain(Vector3(0, 1, 0), 2);
	Vector3 point(3, 2.000001f, 0);
	double tolerance = 0.00001;
	const void *ptr_args[] = { &point, &tolerance };
	uint8_t inside = 0;
	Variant::get_ptr_builtin_method(Variant::PLANE, "has_point")(&plain, ptr_args, &inside, 2);
	EXPECT_EQ(inside, 1);

	// The static from_euler through its pointer form, without a base.
	Vector3 euler(0.1f, 0.2f, 0.3f);
	const void *euler_args[] = { &euler };
	Quaternion q;
	Variant::get_ptr_builtin_method(Variant::QUATERNION, "from_euler")(nullptr, euler_args, &q, 1);
	EXPECT_TRUE(q.is_same(Quaternion::from_euler(euler)));
}

// What scripts read of a row: arguments named by position, the flags, the
// result (any value for the intersection rows) and the defaults.
TEST(BuiltinMethodsPlane, DescriptionsOfTellingRows) {
	struct Described {
		VT type;
		const char *method;
		std::vector<VT> args;
		VT ret;
		uint32_t flags;
		int defaults;
	};
	const uint32_t CONST = METHOD_FLAG_NORMAL | METHOD_FLAG_CONST, STATIC = METHOD_FLAG_NORMAL | METHOD_FLAG_STATIC;
	const Described rows[] = {
		{ Variant::PLANE, "intersect_3", { Variant::PLANE, Variant::PLANE }, Variant::NIL, CONST, 0 },
		{ Variant::PLANE, "has_point", { Variant::VECTOR3, Variant::FLOAT }, Variant::BOOL, CONST, 1 },
		{ Variant::QUATERNION, "from_euler", { Variant::VECTOR3 }, Variant::QUATERNION, STATIC, 0 },
		{ Variant::COLOR, "from_rgba8", { Variant::INT, Variant::INT, Variant::INT, Variant::INT }, Variant::COLOR, STATIC, 1 },
		{ Variant::COLOR, "clamp", { Variant::COLOR, Variant::COLOR }, Variant::COLOR, CONST, 2 },
		{ Variant::VECTOR4I, "length_squared", {}, Variant::INT, CONST, 0 },
	};
	for (const Described &row : rows) {
		SCOPED_TRACE(row.method);
		const MethodInfo info = Variant::get_builtin_method_info(row.type, row.method);
		EXPECT_EQ(to_std(info.name), row.method);
		EXPECT_EQ(info.flags, row.flags);
		EXPECT_EQ(info.return_val.type, row.ret);
		EXPECT_EQ((info.return_val.usage & PROPERTY_USAGE_NIL_IS_VARIANT) != 0, row.ret == Variant::NIL);
		ASSERT_EQ(info.arguments.size(), (int)row.args.size());
		for (int i = 0; i < (int)row.args.size(); i++) {
			EXPECT_EQ(to_std(info.arguments[i].name), "arg" + std::to_string(i + 1));
			EXPECT_EQ(info.arguments[i].type, row.args[i]);
		}
		EXPECT_EQ(info.default_arguments.size(), row.defaults);
	}
}
