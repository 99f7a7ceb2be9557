// The methods of the vector and rectangle types as scripts reach them: each
// type's rows in registration order with their argument types, results, flags
// and defaults; a call of every row through the dynamic call; the validated
// and pointer forms of every row; integer arguments and results at their edges.

#include "core/math/basis.h"
#include "core/math/rect2.h"
#include "core/math/rect2i.h"
#include "core/math/vector2.h"
#include "core/math/vector2i.h"
#include "core/math/vector3.h"
#include "core/math/vector3i.h"
#include "core/object/method_info.h"
#include "core/variant/variant.h"
#include "core/variant/variant_call.h"
#include "core/variant/variant_internal.h"

#include "test_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace vec_call_test {

constexpr Variant::Type B = Variant::BOOL;
constexpr Variant::Type I = Variant::INT;
constexpr Variant::Type F = Variant::FLOAT;
constexpr Variant::Type V2 = Variant::VECTOR2;
constexpr Variant::Type V2I = Variant::VECTOR2I;
constexpr Variant::Type R2 = Variant::RECT2;
constexpr Variant::Type R2I = Variant::RECT2I;
constexpr Variant::Type V3 = Variant::VECTOR3;
constexpr Variant::Type V3I = Variant::VECTOR3I;
constexpr Variant::Type BAS = Variant::BASIS;

// One row of a method table: name, argument types, result, static, defaults.
struct MathRow {
	const char *name;
	std::vector<Variant::Type> args;
	Variant::Type result;
	bool is_static = false;
	std::vector<Variant> defaults = {};
};

const std::vector<MathRow> &vector2_rows() {
	static const std::vector<MathRow> rows = {
		{ "angle", {}, F },
		{ "angle_to", { V2 }, F },
		{ "angle_to_point", { V2 }, F },
		{ "direction_to", { V2 }, V2 },
		{ "distance_to", { V2 }, F },
		{ "distance_squared_to", { V2 }, F },
		{ "length", {}, F },
		{ "length_squared", {}, F },
		{ "limit_length", { F }, V2, false, { 1.0 } },
		{ "normalized", {}, V2 },
		{ "is_normalized", {}, B },
		{ "is_equal_approx", { V2 }, B },
		{ "is_zero_approx", {}, B },
		{ "is_finite", {}, B },
		{ "posmod", { F }, V2 },
		{ "posmodv", { V2 }, V2 },
		{ "project", { V2 }, V2 },
		{ "lerp", { V2, F }, V2 },
		{ "slerp", { V2, F }, V2 },
		{ "cubic_interpolate", { V2, V2, V2, F }, V2 },
		{ "cubic_interpolate_in_time", { V2, V2, V2, F, F, F, F }, V2 },
		{ "bezier_interpolate", { V2, V2, V2, F }, V2 },
		{ "bezier_derivative", { V2, V2, V2, F }, V2 },
		{ "max_axis_index", {}, I },
		{ "min_axis_index", {}, I },
		{ "move_toward", { V2, F }, V2 },
		{ "rotated", { F }, V2 },
		{ "orthogonal", {}, V2 },
		{ "floor", {}, V2 },
		{ "ceil", {}, V2 },
		{ "round", {}, V2 },
		{ "aspect", {}, F },
		{ "dot", { V2 }, F },
		{ "slide", { V2 }, V2 },
		{ "bounce", { V2 }, V2 },
		{ "reflect", { V2 }, V2 },
		{ "cross", { V2 }, F },
		{ "abs", {}, V2 },
		{ "sign", {}, V2 },
		{ "clamp", { V2, V2 }, V2 },
		{ "clampf", { F, F }, V2 },
		{ "snapped", { V2 }, V2 },
		{ "snappedf", { F }, V2 },
		{ "min", { V2 }, V2 },
		{ "minf", { F }, V2 },
		{ "max", { V2 }, V2 },
		{ "maxf", { F }, V2 },
		{ "from_angle", { F }, V2, true },
	};
	return rows;
}

const std::vector<MathRow> &vector2i_rows() {
	static const std::vector<MathRow> rows = {
		{ "aspect", {}, F },
		{ "max_axis_index", {}, I },
		{ "min_axis_index", {}, I },
		{ "distance_to", { V2I }, F },
		{ "distance_squared_to", { V2I }, I },
		{ "length", {}, F },
		{ "length_squared", {}, I },
		{ "sign", {}, V2I },
		{ "abs", {}, V2I },
		{ "clamp", { V2I, V2I }, V2I },
		{ "clampi", { I, I }, V2I },
		{ "snapped", { V2I }, V2I },
		{ "snappedi", { I }, V2I },
		{ "min", { V2I }, V2I },
		{ "mini", { I }, V2I },
		{ "max", { V2I }, V2I },
		{ "maxi", { I }, V2I },
	};
	return rows;
}

const std::vector<MathRow> &rect2_rows() {
	static const std::vector<MathRow> rows = {
		{ "get_center", {}, V2 },
		{ "get_area", {}, F },
		{ "has_area", {}, B },
		{ "has_point", { V2 }, B },
		{ "is_equal_approx", { R2 }, B },
		{ "is_finite", {}, B },
		{ "intersects", { R2, B }, B, false, { false } },
		{ "encloses", { R2 }, B },
		{ "intersection", { R2 }, R2 },
		{ "merge", { R2 }, R2 },
		{ "expand", { V2 }, R2 },
		{ "get_support", { V2 }, V2 },
		{ "grow", { F }, R2 },
		{ "grow_side", { I, F }, R2 },
		{ "grow_individual", { F, F, F, F }, R2 },
		{ "abs", {}, R2 },
	};
	return rows;
}

const std::vector<MathRow> &rect2i_rows() {
	static const std::vector<MathRow> rows = {
		{ "get_center", {}, V2I },
		{ "get_area", {}, I },
		{ "has_area", {}, B },
		{ "has_point", { V2I }, B },
		{ "intersects", { R2I }, B },
		{ "encloses", { R2I }, B },
		{ "intersection", { R2I }, R2I },
		{ "merge", { R2I }, R2I },
		{ "expand", { V2I }, R2I },
		{ "grow", { I }, R2I },
		{ "grow_side", { I, I }, R2I },
		{ "grow_individual", { I, I, I, I }, R2I },
		{ "abs", {}, R2I },
	};
	return rows;
}

const std::vector<MathRow> &vector3_rows() {
	static const std::vector<MathRow> rows = {
		{ "min_axis_index", {}, I },
		{ "max_axis_index", {}, I },
		{ "angle_to", { V3 }, F },
		{ "signed_angle_to", { V3, V3 }, F },
		{ "direction_to", { V3 }, V3 },
		{ "distance_to", { V3 }, F },
		{ "distance_squared_to", { V3 }, F },
		{ "length", {}, F },
		{ "length_squared", {}, F },
		{ "limit_length", { F }, V3, false, { 1.0 } },
		{ "normalized", {}, V3 },
		{ "is_normalized", {}, B },
		{ "is_equal_approx", { V3 }, B },
		{ "is_zero_approx", {}, B },
		{ "is_finite", {}, B },
		{ "inverse", {}, V3 },
		{ "clamp", { V3, V3 }, V3 },
		{ "clampf", { F, F }, V3 },
		{ "snapped", { V3 }, V3 },
		{ "snappedf", { F }, V3 },
		{ "rotated", { V3, F }, V3 },
		{ "lerp", { V3, F }, V3 },
		{ "slerp", { V3, F }, V3 },
		{ "cubic_interpolate", { V3, V3, V3, F }, V3 },
		{ "cubic_interpolate_in_time", { V3, V3, V3, F, F, F, F }, V3 },
		{ "bezier_interpolate", { V3, V3, V3, F }, V3 },
		{ "bezier_derivative", { V3, V3, V3, F }, V3 },
		{ "move_toward", { V3, F }, V3 },
		{ "dot", { V3 }, F },
		{ "cross", { V3 }, V3 },
		{ "outer", { V3 }, BAS },
		{ "abs", {}, V3 },
		{ "floor", {}, V3 },
		{ "ceil", {}, V3 },
		{ "round", {}, V3 },
		{ "posmod", { F }, V3 },
		{ "posmodv", { V3 }, V3 },
		{ "project", { V3 }, V3 },
		{ "slide", { V3 }, V3 },
		{ "bounce", { V3 }, V3 },
		{ "reflect", { V3 }, V3 },
		{ "sign", {}, V3 },
		{ "octahedron_encode", {}, V2 },
		{ "min", { V3 }, V3 },
		{ "minf", { F }, V3 },
		{ "max", { V3 }, V3 },
		{ "maxf", { F }, V3 },
		{ "octahedron_decode", { V2 }, V3, true },
	};
	return rows;
}

const std::vector<MathRow> &vector3i_rows() {
	static const std::vector<MathRow> rows = {
		{ "min_axis_index", {}, I },
		{ "max_axis_index", {}, I },
		{ "distance_to", { V3I }, F },
		{ "distance_squared_to", { V3I }, I },
		{ "length", {}, F },
		{ "length_squared", {}, I },
		{ "sign", {}, V3I },
		{ "abs", {}, V3I },
		{ "clamp", { V3I, V3I }, V3I },
		{ "clampi", { I, I }, V3I },
		{ "snapped", { V3I }, V3I },
		{ "snappedi", { I }, V3I },
		{ "min", { V3I }, V3I },
		{ "mini", { I }, V3I },
		{ "max", { V3I }, V3I },
		{ "maxi", { I }, V3I },
	};
	return rows;
}

// One call per row at least: receiver, method, arguments, expected result.
// A static row's receiver only names its type.
struct MathCall {
	Variant self;
	const char *method;
	std::vector<Variant> args;
	Variant expected;
};

const float SQRT_HALF = 0.70710678f;

// The interpolations are checked against the operation called directly with
// distinct arguments, so a swapped or dropped argument shows.
const Vector2 A2(1, 2), B2(4, -3), C2(-2, 5), D2(7, 1);
const Vector3 A3(1, 2, 3), B3(4, -3, 0.5f), C3(-2, 5, 1), D3(7, 1, -4);

const std::vector<MathCall> &vector2_calls() {
	static const std::vector<MathCall> calls = {
		{ Vector2(0, 2), "angle", {}, Math::PI / 2 },
		{ Vector2(1, 0), "angle_to", { Vector2(0, -3) }, -Math::PI / 2 },
		{ Vector2(1, 1), "angle_to_point", { Vector2(-1, 1) }, Math::PI },
		{ Vector2(1, 1), "direction_to", { Vector2(4, 5) }, Vector2(0.6f, 0.8f) },
		{ Vector2(1, 1), "distance_to", { Vector2(4, 5) }, 5.0 },
		{ Vector2(1, 1), "distance_squared_to", { Vector2(4, 5) }, 25.0 },
		{ Vector2(3, 4), "length", {}, 5.0 },
		{ Vector2(3, 4), "length_squared", {}, 25.0 },
		{ Vector2(6, 8), "limit_length", {}, Vector2(0.6f, 0.8f) },
		{ Vector2(6, 8), "limit_length", { 5 }, Vector2(3, 4) },
		{ Vector2(3, 4), "normalized", {}, Vector2(0.6f, 0.8f) },
		{ Vector2(0.6f, 0.8f), "is_normalized", {}, true },
		{ Vector2(3, 4), "is_normalized", {}, false },
		{ Vector2(1, 2), "is_equal_approx", { Vector2(1.0000001f, 2) }, true },
		{ Vector2(1, 2), "is_equal_approx", { Vector2(1.1f, 2) }, false },
		{ Vector2(0, 1e-7f), "is_zero_approx", {}, true },
		{ Vector2(1, INFINITY), "is_finite", {}, false },
		{ Vector2(-3, 7), "posmod", { 5 }, Vector2(2, 2) },
		{ Vector2(-3, 7), "posmodv", { Vector2(5, 4) }, Vector2(2, 3) },
		{ Vector2(2, 3), "project", { Vector2(4, 0) }, Vector2(2, 0) },
		{ Vector2(0, 0), "lerp", { Vector2(10, 20), 0.25 }, Vector2(2.5f, 5) },
		{ Vector2(1, 0), "slerp", { Vector2(0, 1), 0.5 }, Vector2(SQRT_HALF, SQRT_HALF) },
		{ A2, "cubic_interpolate", { B2, C2, D2, 0.25 }, A2.cubic_interpolate(B2, C2, D2, 0.25f) },
		{ A2, "cubic_interpolate_in_time", { B2, C2, D2, 0.25, 2.0, -1.0, 3.5 }, A2.cubic_interpolate_in_time(B2, C2, D2, 0.25f, 2.0f, -1.0f, 3.5f) },
		{ A2, "bezier_interpolate", { B2, C2, D2, 0.25 }, A2.bezier_interpolate(B2, C2, D2, 0.25f) },
		{ A2, "bezier_derivative", { B2, C2, D2, 0.25 }, A2.bezier_derivative(B2, C2, D2, 0.25f) },
		{ Vector2(1, 5), "max_axis_index", {}, 1 },
		{ Vector2(1, 5), "min_axis_index", {}, 0 },
		{ Vector2(0, 0), "move_toward", { Vector2(3, 4), 2.5 }, Vector2(1.5f, 2) },
		{ Vector2(1, 0), "rotated", { Math::PI / 2 }, Vector2(0, 1) },
		{ Vector2(2, 3), "orthogonal", {}, Vector2(3, -2) },
		{ Vector2(1.5f, -1.5f), "floor", {}, Vector2(1, -2) },
		{ Vector2(1.5f, -1.5f), "ceil", {}, Vector2(2, -1) },
		{ Vector2(1.5f, -1.5f), "round", {}, Vector2(2, -2) },
		{ Vector2(3, 4), "aspect", {}, 0.75 },
		{ Vector2(2, 3), "dot", { Vector2(4, -5) }, -7.0 },
		{ Vector2(2, 3), "slide", { Vector2(0, 1) }, Vector2(2, 0) },
		{ Vector2(2, 3), "bounce", { Vector2(0, 1) }, Vector2(2, -3) },
		{ Vector2(2, 3), "reflect", { Vector2(0, 1) }, Vector2(-2, 3) },
		{ Vector2(2, 3), "cross", { Vector2(4, -5) }, -22.0 },
		{ Vector2(-2, 3), "abs", {}, Vector2(2, 3) },
		{ Vector2(-2, 0), "sign", {}, Vector2(-1, 0) },
		{ Vector2(-2, 9), "clamp", { Vector2(0, 1), Vector2(5, 6) }, Vector2(0, 6) },
		{ Vector2(-2, 9), "clampf", { 0, 6 }, Vector2(0, 6) },
		{ Vector2(7, -7), "snapped", { Vector2(5, 2) }, Vector2(5, -6) },
		{ Vector2(7, -7), "snappedf", { 5 }, Vector2(5, -5) },
		{ Vector2(1, 5), "min", { Vector2(3, 2) }, Vector2(1, 2) },
		{ Vector2(1, 5), "minf", { 3 }, Vector2(1, 3) },
		{ Vector2(1, 5), "max", { Vector2(3, 2) }, Vector2(3, 5) },
		{ Vector2(1, 5), "maxf", { 3 }, Vector2(3, 5) },
		{ Vector2(), "from_angle", { Math::PI }, Vector2(-1, 0) },
	};
	return calls;
}

const std::vector<MathCall> &vector2i_calls() {
	static const std::vector<MathCall> calls = {
		{ Vector2i(3, 4), "aspect", {}, 0.75 },
		{ Vector2i(1, 5), "max_axis_index", {}, 1 },
		{ Vector2i(1, 5), "min_axis_index", {}, 0 },
		{ Vector2i(1, 1), "distance_to", { Vector2i(4, 5) }, 5.0 },
		{ Vector2i(1, 1), "distance_squared_to", { Vector2i(4, 5) }, 25 },
		{ Vector2i(3, 4), "length", {}, 5.0 },
		{ Vector2i(3, 4), "length_squared", {}, 25 },
		{ Vector2i(-7, 0), "sign", {}, Vector2i(-1, 0) },
		{ Vector2i(-7, 3), "abs", {}, Vector2i(7, 3) },
		{ Vector2i(-2, 9), "clamp", { Vector2i(0, 1), Vector2i(5, 6) }, Vector2i(0, 6) },
		{ Vector2i(-2, 9), "clampi", { 0, 6 }, Vector2i(0, 6) },
		{ Vector2i(7, -7), "snapped", { Vector2i(5, 2) }, Vector2i(5, -6) },
		{ Vector2i(7, -7), "snappedi", { 5 }, Vector2i(5, -5) },
		{ Vector2i(1, 5), "min", { Vector2i(3, 2) }, Vector2i(1, 2) },
		{ Vector2i(1, 5), "mini", { 3 }, Vector2i(1, 3) },
		{ Vector2i(1, 5), "max", { Vector2i(3, 2) }, Vector2i(3, 5) },
		{ Vector2i(1, 5), "maxi", { 3 }, Vector2i(3, 5) },
	};
	return calls;
}

const std::vector<MathCall> &rect2_calls() {
	static const std::vector<MathCall> calls = {
		{ Rect2(1, 2, 4, 6), "get_center", {}, Vector2(3, 5) },
		{ Rect2(1, 2, 4, 6), "get_area", {}, 24.0 },
		{ Rect2(1, 2, 4, 0), "has_area", {}, false },
		{ Rect2(1, 2, 4, 6), "has_point", { Vector2(5, 2) }, false },
		{ Rect2(1, 2, 4, 6), "has_point", { Vector2(1, 7.9f) }, true },
		{ Rect2(1, 2, 4, 6), "is_equal_approx", { Rect2(1, 2, 4, 6.0000001f) }, true },
		{ Rect2(1, 2, INFINITY, 6), "is_finite", {}, false },
		// Touching edges count only when the second argument says so.
		{ Rect2(0, 0, 2, 2), "intersects", { Rect2(2, 0, 2, 2) }, false },
		{ Rect2(0, 0, 2, 2), "intersects", { Rect2(2, 0, 2, 2), true }, true },
		{ Rect2(0, 0, 2, 2), "intersects", { Rect2(1, 1, 2, 2) }, true },
		{ Rect2(0, 0, 4, 4), "encloses", { Rect2(1, 1, 3, 3) }, true },
		{ Rect2(0, 0, 4, 4), "intersection", { Rect2(2, 1, 5, 1) }, Rect2(2, 1, 2, 1) },
		{ Rect2(0, 0, 1, 1), "merge", { Rect2(3, -2, 1, 1) }, Rect2(0, -2, 4, 3) },
		{ Rect2(0, 0, 1, 1), "expand", { Vector2(-2, 3) }, Rect2(-2, 0, 3, 3) },
		{ Rect2(1, 2, 4, 6), "get_support", { Vector2(1, -1) }, Vector2(5, 2) },
		{ Rect2(1, 2, 4, 6), "grow", { 0.5 }, Rect2(0.5f, 1.5f, 5, 7) },
		// Sides: 0 left, 1 top, 2 right, 3 bottom; other values change nothing.
		{ Rect2(1, 2, 4, 6), "grow_side", { 0, 1.0 }, Rect2(0, 2, 5, 6) },
		{ Rect2(1, 2, 4, 6), "grow_side", { 1, 1.0 }, Rect2(1, 1, 4, 7) },
		{ Rect2(1, 2, 4, 6), "grow_side", { 2, 1.0 }, Rect2(1, 2, 5, 6) },
		{ Rect2(1, 2, 4, 6), "grow_side", { 3, 1.0 }, Rect2(1, 2, 4, 7) },
		{ Rect2(1, 2, 4, 6), "grow_side", { 4, 1.0 }, Rect2(1, 2, 4, 6) },
		{ Rect2(1, 2, 4, 6), "grow_side", { -1, 1.0 }, Rect2(1, 2, 4, 6) },
		{ Rect2(1, 2, 4, 6), "grow_individual", { 1, 2, 3, 4 }, Rect2(0, 0, 8, 12) },
		{ Rect2(1, 2, -4, -6), "abs", {}, Rect2(-3, -4, 4, 6) },
	};
	return calls;
}

const std::vector<MathCall> &rect2i_calls() {
	static const std::vector<MathCall> calls = {
		{ Rect2i(1, 2, 4, 6), "get_center", {}, Vector2i(3, 5) },
		{ Rect2i(1, 2, 4, 6), "get_area", {}, 24 },
		{ Rect2i(1, 2, 0, 6), "has_area", {}, false },
		{ Rect2i(1, 2, 4, 6), "has_point", { Vector2i(5, 2) }, false },
		{ Rect2i(1, 2, 4, 6), "has_point", { Vector2i(4, 7) }, true },
		{ Rect2i(0, 0, 2, 2), "intersects", { Rect2i(2, 0, 2, 2) }, false },
		{ Rect2i(0, 0, 2, 2), "intersects", { Rect2i(1, 1, 2, 2) }, true },
		{ Rect2i(0, 0, 4, 4), "encloses", { Rect2i(1, 1, 3, 4) }, false },
		{ Rect2i(0, 0, 4, 4), "intersection", { Rect2i(2, 1, 5, 1) }, Rect2i(2, 1, 2, 1) },
		{ Rect2i(0, 0, 1, 1), "merge", { Rect2i(3, -2, 1, 1) }, Rect2i(0, -2, 4, 3) },
		{ Rect2i(0, 0, 1, 1), "expand", { Vector2i(-2, 3) }, Rect2i(-2, 0, 3, 3) },
		{ Rect2i(1, 2, 4, 6), "grow", { 1 }, Rect2i(0, 1, 6, 8) },
		{ Rect2i(1, 2, 4, 6), "grow_side", { 0, 1 }, Rect2i(0, 2, 5, 6) },
		{ Rect2i(1, 2, 4, 6), "grow_side", { 3, 2 }, Rect2i(1, 2, 4, 8) },
		{ Rect2i(1, 2, 4, 6), "grow_side", { 9, 2 }, Rect2i(1, 2, 4, 6) },
		{ Rect2i(1, 2, 4, 6), "grow_individual", { 1, 2, 3, 4 }, Rect2i(0, 0, 8, 12) },
		{ Rect2i(1, 2, -4, -6), "abs", {}, Rect2i(-3, -4, 4, 6) },
	};
	return calls;
}

const std::vector<MathCall> &vector3_calls() {
	static const std::vector<MathCall> calls = {
		{ Vector3(3, -1, 2), "min_axis_index", {}, 1 },
		{ Vector3(3, -1, 2), "max_axis_index", {}, 0 },
		{ Vector3(1, 0, 0), "angle_to", { Vector3(0, 0, 5) }, Math::PI / 2 },
		{ Vector3(1, 0, 0), "signed_angle_to", { Vector3(0, 1, 0), Vector3(0, 0, -1) }, -Math::PI / 2 },
		{ Vector3(1, 0, 0), "signed_angle_to", { Vector3(0, 1, 0), Vector3(0, 0, 1) }, Math::PI / 2 },
		{ Vector3(1, 1, 1), "direction_to", { Vector3(1, 4, 5) }, Vector3(0, 0.6f, 0.8f) },
		{ Vector3(1, 1, 1), "distance_to", { Vector3(3, 4, 7) }, 7.0 },
		{ Vector3(1, 1, 1), "distance_squared_to", { Vector3(3, 4, 7) }, 49.0 },
		{ Vector3(2, 3, 6), "length", {}, 7.0 },
		{ Vector3(2, 3, 6), "length_squared", {}, 49.0 },
		{ Vector3(0, 6, 8), "limit_length", {}, Vector3(0, 0.6f, 0.8f) },
		{ Vector3(0, 6, 8), "limit_length", { 5 }, Vector3(0, 3, 4) },
		{ Vector3(2, 3, 6), "normalized", {}, Vector3(2.0f / 7, 3.0f / 7, 6.0f / 7) },
		{ Vector3(0, 0.6f, 0.8f), "is_normalized", {}, true },
		{ Vector3(1, 2, 3), "is_equal_approx", { Vector3(1, 2, 3.0000001f) }, true },
		{ Vector3(0, 1e-7f, 0), "is_zero_approx", {}, true },
		{ Vector3(1, 2, NAN), "is_finite", {}, false },
		{ Vector3(2, -4, 0.5f), "inverse", {}, Vector3(0.5f, -0.25f, 2) },
		{ Vector3(-2, 9, 3), "clamp", { Vector3(0, 1, 4), Vector3(5, 6, 8) }, Vector3(0, 6, 4) },
		{ Vector3(-2, 9, 3), "clampf", { 0, 6 }, Vector3(0, 6, 3) },
		{ Vector3(7, -7, 1), "snapped", { Vector3(5, 2, 0) }, Vector3(5, -6, 1) },
		{ Vector3(7, -7, 1), "snappedf", { 5 }, Vector3(5, -5, 0) },
		{ Vector3(1, 0, 0), "rotated", { Vector3(0, 0, 1), Math::PI / 2 }, Vector3(0, 1, 0) },
		{ Vector3(0, 0, 0), "lerp", { Vector3(10, 20, -4), 0.25 }, Vector3(2.5f, 5, -1) },
		{ Vector3(1, 0, 0), "slerp", { Vector3(0, 1, 0), 0.5 }, Vector3(SQRT_HALF, SQRT_HALF, 0) },
		{ A3, "cubic_interpolate", { B3, C3, D3, 0.25 }, A3.cubic_interpolate(B3, C3, D3, 0.25f) },
		{ A3, "cubic_interpolate_in_time", { B3, C3, D3, 0.25, 2.0, -1.0, 3.5 }, A3.cubic_interpolate_in_time(B3, C3, D3, 0.25f, 2.0f, -1.0f, 3.5f) },
		{ A3, "bezier_interpolate", { B3, C3, D3, 0.25 }, A3.bezier_interpolate(B3, C3, D3, 0.25f) },
		{ A3, "bezier_derivative", { B3, C3, D3, 0.25 }, A3.bezier_derivative(B3, C3, D3, 0.25f) },
		{ Vector3(0, 0, 0), "move_toward", { Vector3(0, 3, 4), 2.5 }, Vector3(0, 1.5f, 2) },
		{ Vector3(1, 2, 3), "dot", { Vector3(4, -5, 6) }, 12.0 },
		{ Vector3(1, 0, 0), "cross", { Vector3(0, 1, 0) }, Vector3(0, 0, 1) },
		{ Vector3(1, 2, 3), "outer", { Vector3(4, 5, 6) }, Basis(4, 5, 6, 8, 10, 12, 12, 15, 18) },
		{ Vector3(-2, 3, -0.5f), "abs", {}, Vector3(2, 3, 0.5f) },
		{ Vector3(1.5f, -1.5f, 2), "floor", {}, Vector3(1, -2, 2) },
		{ Vector3(1.5f, -1.5f, 2), "ceil", {}, Vector3(2, -1, 2) },
		{ Vector3(1.5f, -1.5f, 2.4f), "round", {}, Vector3(2, -2, 2) },
		{ Vector3(-3, 7, 5), "posmod", { 5 }, Vector3(2, 2, 0) },
		{ Vector3(-3, 7, 5), "posmodv", { Vector3(5, 4, 3) }, Vector3(2, 3, 2) },
		{ Vector3(2, 3, 4), "project", { Vector3(0, 0, 2) }, Vector3(0, 0, 4) },
		{ Vector3(2, 3, 4), "slide", { Vector3(0, 1, 0) }, Vector3(2, 0, 4) },
		{ Vector3(2, 3, 4), "bounce", { Vector3(0, 1, 0) }, Vector3(2, -3, 4) },
		{ Vector3(2, 3, 4), "reflect", { Vector3(0, 1, 0) }, Vector3(-2, 3, -4) },
		{ Vector3(-2, 0, 5), "sign", {}, Vector3(-1, 0, 1) },
		{ Vector3(0, 0, 1), "octahedron_encode", {}, Vector2(0.5f, 0.5f) },
		{ Vector3(1, 5, 2), "min", { Vector3(3, 2, 2) }, Vector3(1, 2, 2) },
		{ Vector3(1, 5, 2), "minf", { 3 }, Vector3(1, 3, 2) },
		{ Vector3(1, 5, 2), "max", { Vector3(3, 2, 2) }, Vector3(3, 5, 2) },
		{ Vector3(1, 5, 2), "maxf", { 3 }, Vector3(3, 5, 3) },
		{ Vector3(), "octahedron_decode", { Vector2(0.5f, 0.5f) }, Vector3(0, 0, 1) },
	};
	return calls;
}

const std::vector<MathCall> &vector3i_calls() {
	static const std::vector<MathCall> calls = {
		{ Vector3i(3, -1, 2), "min_axis_index", {}, 1 },
		{ Vector3i(3, -1, 2), "max_axis_index", {}, 0 },
		{ Vector3i(1, 1, 1), "distance_to", { Vector3i(3, 4, 7) }, 7.0 },
		{ Vector3i(1, 1, 1), "distance_squared_to", { Vector3i(3, 4, 7) }, 49 },
		{ Vector3i(2, 3, 6), "length", {}, 7.0 },
		{ Vector3i(2, 3, 6), "length_squared", {}, 49 },
		{ Vector3i(-7, 0, 2), "sign", {}, Vector3i(-1, 0, 1) },
		{ Vector3i(-7, 3, 0), "abs", {}, Vector3i(7, 3, 0) },
		{ Vector3i(-2, 9, 3), "clamp", { Vector3i(0, 1, 4), Vector3i(5, 6, 8) }, Vector3i(0, 6, 4) },
		{ Vector3i(-2, 9, 3), "clampi", { 0, 6 }, Vector3i(0, 6, 3) },
		{ Vector3i(7, -7, 1), "snapped", { Vector3i(5, 2, 0) }, Vector3i(5, -6, 1) },
		{ Vector3i(7, -7, 1), "snappedi", { 5 }, Vector3i(5, -5, 0) },
		{ Vector3i(1, 5, 2), "min", { Vector3i(3, 2, 2) }, Vector3i(1, 2, 2) },
		{ Vector3i(1, 5, 2), "mini", { 3 }, Vector3i(1, 3, 2) },
		{ Vector3i(1, 5, 2), "max", { Vector3i(3, 2, 2) }, Vector3i(3, 5, 2) },
		{ Vector3i(1, 5, 2), "maxi", { 3 }, Vector3i(3, 5, 3) },
	};
	return calls;
}

// The six types in registration order, each with its rows and its calls.
struct TypeBlock {
	const char *name;
	Variant::Type type;
	const std::vector<MathRow> &rows;
	const std::vector<MathCall> &calls;
};

const std::vector<TypeBlock> &blocks() {
	static const std::vector<TypeBlock> list = {
		{ "Vector2", Variant::VECTOR2, vector2_rows(), vector2_calls() },
		{ "Vector2i", Variant::VECTOR2I, vector2i_rows(), vector2i_calls() },
		{ "Rect2", Variant::RECT2, rect2_rows(), rect2_calls() },
		{ "Rect2i", Variant::RECT2I, rect2i_rows(), rect2i_calls() },
		{ "Vector3", Variant::VECTOR3, vector3_rows(), vector3_calls() },
		{ "Vector3i", Variant::VECTOR3I, vector3i_rows(), vector3i_calls() },
	};
	return list;
}

const MathRow *find_row(const TypeBlock &p_block, const std::string &p_name) {
	for (const MathRow &row : p_block.rows) {
		if (p_name == row.name) {
			return &row;
		}
	}
	return nullptr;
}

bool near_float(double p_a, double p_b) {
	if (std::isnan(p_a) || std::isnan(p_b)) {
		return std::isnan(p_a) && std::isnan(p_b);
	}
	if (p_a == p_b) {
		return true;
	}
	return std::fabs(p_a - p_b) <= 1e-5 * std::fmax(1.0, std::fmax(std::fabs(p_a), std::fabs(p_b)));
}

bool near_vector(const Vector2 &p_a, const Vector2 &p_b) {
	return near_float(p_a.x, p_b.x) && near_float(p_a.y, p_b.y);
}

bool near_vector(const Vector3 &p_a, const Vector3 &p_b) {
	return near_float(p_a.x, p_b.x) && near_float(p_a.y, p_b.y) && near_float(p_a.z, p_b.z);
}

// Same type, and the same value (floats within a small tolerance).
bool same_result(const Variant &p_got, const Variant &p_expected) {
	if (p_got.get_type() != p_expected.get_type()) {
		return false;
	}
	switch (p_got.get_type()) {
		case Variant::FLOAT:
			return near_float((double)p_got, (double)p_expected);
		case Variant::VECTOR2:
			return near_vector((Vector2)p_got, (Vector2)p_expected);
		case Variant::VECTOR3:
			return near_vector((Vector3)p_got, (Vector3)p_expected);
		case Variant::RECT2: {
			const Rect2 a = p_got, b = p_expected;
			return near_vector(a.position, b.position) && near_vector(a.size, b.size);
		}
		case Variant::BASIS: {
			const Basis a = p_got, b = p_expected;
			return near_vector(a.rows[0], b.rows[0]) && near_vector(a.rows[1], b.rows[1]) && near_vector(a.rows[2], b.rows[2]);
		}
		default:
			return p_got == p_expected;
	}
}

std::string describe(const Variant &p_value) {
	return std::string(Variant::get_type_name(p_value.get_type()).utf8().get_data()) + " " + to_std(String(p_value));
}

// Calls p_method through the dynamic call, or the static call when the row is
// static (the receiver then only names the type).
Variant call_row(const Variant &p_self, bool p_static, const char *p_method, const std::vector<Variant> &p_args, Callable::CallError &r_error) {
	std::vector<const Variant *> ptrs;
	for (const Variant &arg : p_args) {
		ptrs.push_back(&arg);
	}
	Variant ret;
	if (p_static) {
		Variant::call_static(p_self.get_type(), p_method, ptrs.data(), (int)ptrs.size(), ret, r_error);
	} else {
		Variant self = p_self;
		self.callp(p_method, ptrs.data(), (int)ptrs.size(), ret, r_error);
	}
	return ret;
}

void expect_calls(const TypeBlock &p_block, const std::vector<MathCall> &p_calls) {
	for (const MathCall &c : p_calls) {
		SCOPED_TRACE(std::string(p_block.name) + "." + c.method + " on " + describe(c.self));
		ASSERT_EQ(c.self.get_type(), p_block.type);
		const MathRow *row = find_row(p_block, c.method);
		ASSERT_NE(row, nullptr);
		Callable::CallError error;
		const Variant got = call_row(c.self, row->is_static, c.method, c.args, error);
		EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
		EXPECT_TRUE(same_result(got, c.expected)) << "got " << describe(got) << ", expected " << describe(c.expected);
	}
}

// An argument given as the row declares it, as typed callers pass it: ints
// widened or narrowed by value, bools by truth.
Variant as_declared(const Variant &p_arg, Variant::Type p_type) {
	if (p_arg.get_type() == p_type) {
		return p_arg;
	}
	switch (p_type) {
		case Variant::FLOAT:
			return (double)p_arg;
		case Variant::INT:
			return (int64_t)p_arg;
		case Variant::BOOL:
			return p_arg.booleanize();
		default:
			ADD_FAILURE() << "no plain form of " << describe(p_arg) << " as " << Variant::get_type_name(p_type).utf8().get_data();
			return p_arg;
	}
}

// The validated and the pointer form of each call's row, with every argument
// (defaults included) of its declared type and the result already of the
// return type, give the call's result; the result keeps its type.
void expect_direct_forms(const TypeBlock &p_block, const std::vector<MathCall> &p_calls) {
	for (const MathCall &c : p_calls) {
		SCOPED_TRACE(std::string(p_block.name) + "." + c.method + " on " + describe(c.self));
		const MathRow *row = find_row(p_block, c.method);
		ASSERT_NE(row, nullptr);
		std::vector<Variant> args;
		for (size_t i = 0; i < row->args.size(); i++) {
			const size_t first_default = row->args.size() - row->defaults.size();
			const Variant &given = i < c.args.size() ? c.args[i] : row->defaults[i - first_default];
			args.push_back(as_declared(given, row->args[i]));
		}
		std::vector<const Variant *> arg_ptrs;
		std::vector<const void *> plain_ptrs;
		for (const Variant &arg : args) {
			arg_ptrs.push_back(&arg);
			plain_ptrs.push_back(VariantInternal::get_opaque_pointer(&arg));
		}

		const Variant::ValidatedBuiltInMethod validated = Variant::get_validated_builtin_method(p_block.type, c.method);
		ASSERT_NE(validated, nullptr);
		Variant base = c.self;
		Variant ret;
		VariantInternal::initialize(&ret, row->result);
		validated(row->is_static ? nullptr : &base, arg_ptrs.data(), (int)args.size(), &ret);
		EXPECT_TRUE(same_result(ret, c.expected)) << "validated: got " << describe(ret) << ", expected " << describe(c.expected);
		EXPECT_EQ(base, c.self);

		const Variant::PTRBuiltInMethod ptr = Variant::get_ptr_builtin_method(p_block.type, c.method);
		ASSERT_NE(ptr, nullptr);
		Variant plain_ret;
		VariantInternal::initialize(&plain_ret, row->result);
		ptr(row->is_static ? nullptr : VariantInternal::get_opaque_pointer(&base), plain_ptrs.data(), VariantInternal::get_opaque_pointer(&plain_ret), (int)args.size());
		EXPECT_TRUE(same_result(plain_ret, c.expected)) << "pointer: got " << describe(plain_ret) << ", expected " << describe(c.expected);
	}
}

// Integer rows at the 32-bit edges: components and results wrap or saturate,
// and an int argument keeps its low 32 bits, in every form.
const std::vector<MathCall> &integer_edge_calls(Variant::Type p_type) {
	static const std::vector<MathCall> vector2i = {
		{ Vector2i(INT32_MIN, -4), "abs", {}, Vector2i(INT32_MIN, 4) },
		// The snapped value 2^31 saturates.
		{ Vector2i(INT32_MAX, 0), "snappedi", { 2 }, Vector2i(INT32_MAX, 0) },
		{ Vector2i(INT32_MIN, 9), "snapped", { Vector2i(3, 0) }, Vector2i(INT32_MIN, 9) },
		// -2^31 - 1 keeps its low 32 bits: 2^31 - 1.
		{ Vector2i(3, -3), "mini", { (int64_t)INT32_MIN - 1 }, Vector2i(3, -3) },
		{ Vector2i(3, -3), "maxi", { ((int64_t)1 << 32) - 1 }, Vector2i(3, -1) },
		// Squares are summed in 64 bits: 2^63 wraps to the lowest int.
		{ Vector2i(INT32_MIN, INT32_MIN), "length_squared", {}, INT64_MIN },
		{ Vector2i(INT32_MIN, INT32_MIN), "length", {}, std::sqrt(9223372036854775808.0) },
		{ Vector2i(INT32_MAX, INT32_MAX), "distance_squared_to", { Vector2i(0, 0) }, (int64_t)2 * INT32_MAX * INT32_MAX },
		{ Vector2i(1, 0), "aspect", {}, (double)INFINITY },
	};
	static const std::vector<MathCall> vector3i = {
		{ Vector3i(INT32_MIN, 0, 1), "abs", {}, Vector3i(INT32_MIN, 0, 1) },
		{ Vector3i(INT32_MIN, 0, 0), "snapped", { Vector3i(3, 1, 1) }, Vector3i(INT32_MIN, 0, 0) },
		{ Vector3i(1, 7, 20), "clampi", { ((int64_t)1 << 32) + 5, ((int64_t)1 << 32) + 10 }, Vector3i(5, 7, 10) },
		{ Vector3i(-1, 0, 1), "sign", {}, Vector3i(-1, 0, 1) },
		{ Vector3i(INT32_MIN, INT32_MIN, INT32_MIN), "length_squared", {}, (int64_t)(3ull << 62) },
		// The difference is formed in 32 bits before the 64-bit square.
		{ Vector3i(INT32_MIN, 0, 0), "distance_squared_to", { Vector3i(INT32_MAX, 0, 0) }, 1 },
		{ Vector3i(INT32_MIN, 0, 0), "distance_to", { Vector3i(INT32_MAX, 0, 0) }, 1.0 },
	};
	static const std::vector<MathCall> rect2i = {
		{ Rect2i(0, 0, INT32_MAX, INT32_MAX), "get_area", {}, (int64_t)INT32_MAX * INT32_MAX },
		{ Rect2i(INT32_MIN, 0, 1, 1), "grow", { 1 }, Rect2i(INT32_MAX, -1, 3, 3) },
		// The side keeps its low 32 bits: 2^32 is the left side, -1 no side.
		{ Rect2i(1, 2, 4, 6), "grow_side", { (int64_t)1 << 32, 1 }, Rect2i(0, 2, 5, 6) },
		{ Rect2i(1, 2, 4, 6), "grow_side", { -1, 1 }, Rect2i(1, 2, 4, 6) },
		{ Rect2i(1, 2, 4, 6), "grow", { ((int64_t)1 << 32) + 1 }, Rect2i(0, 1, 6, 8) },
	};
	static const std::vector<MathCall> none;
	switch (p_type) {
		case Variant::VECTOR2I:
			return vector2i;
		case Variant::VECTOR3I:
			return vector3i;
		case Variant::RECT2I:
			return rect2i;
		default:
			return none;
	}
}


// Each type lists exactly its rows in order, and each record carries the row's
// argument types, result, flags and defaults.
TEST(VariantCallMathVectors, RowsMatchTheTables) {
	for (const TypeBlock &block : blocks()) {
		SCOPED_TRACE(block.name);
		Variant value;
		VariantInternal::initialize(&value, block.type);
		List<MethodInfo> methods;
		value.get_method_list(&methods);
		std::vector<std::string> listed, expected;
		for (const MethodInfo &info : methods) {
			listed.push_back(to_std(info.name));
		}
		for (const MathRow &row : block.rows) {
			expected.push_back(row.name);
		}
		EXPECT_EQ(listed, expected);

		for (const MathRow &row : block.rows) {
			SCOPED_TRACE(row.name);
			const int count = (int)row.args.size();
			ASSERT_EQ(Variant::get_builtin_method_argument_count(block.type, row.name), count);
			for (int i = 0; i < count; i++) {
				EXPECT_EQ(Variant::get_builtin_method_argument_type(block.type, row.name, i), row.args[i]) << "argument " << i;
			}
			const MethodInfo info = Variant::get_builtin_method_info(block.type, row.name);
			ASSERT_EQ(info.arguments.size(), count);
			for (int i = 0; i < count; i++) {
				EXPECT_EQ(info.arguments[i].type, row.args[i]);
				EXPECT_EQ(to_std(info.arguments[i].name), "arg" + std::to_string(i + 1));
			}
			EXPECT_EQ(Variant::get_builtin_method_return_type(block.type, row.name), row.result);
			EXPECT_EQ(info.return_val.type, row.result);
			const uint32_t flags = METHOD_FLAG_NORMAL | (row.is_static ? METHOD_FLAG_STATIC : METHOD_FLAG_CONST);
			EXPECT_EQ(info.flags, flags);
			EXPECT_FALSE(Variant::is_builtin_method_vararg(block.type, row.name));
			ASSERT_EQ(info.default_arguments.size(), (int)row.defaults.size());
			for (int i = 0; i < info.default_arguments.size(); i++) {
				EXPECT_EQ(info.default_arguments[i].get_type(), row.defaults[i].get_type());
				EXPECT_EQ(info.default_arguments[i], row.defaults[i]);
			}
		}
	}
}

// The record's argument-type getter answers nil past either end of the list,
// and no record carries argument names.
TEST(VariantCallMathVectors, RecordsAnswerNilOutsideTheArguments) {
	for (const TypeBlock &block : blocks()) {
		for (const MathRow &row : block.rows) {
			SCOPED_TRACE(std::string(block.name) + "." + row.name);
			const VariantBuiltInMethodInfo *record = builtin_method_info[block.type].getptr(row.name);
			ASSERT_NE(record, nullptr);
			EXPECT_EQ(record->get_argument_type((int)row.args.size()), Variant::NIL);
			EXPECT_EQ(record->get_argument_type(-1), Variant::NIL);
			EXPECT_TRUE(record->argument_names.is_empty());
			EXPECT_TRUE(record->has_return_type);
		}
	}
}

// Every row answers through the dynamic call with its operation's result, and
// a missing trailing argument takes the row's default.
TEST(VariantCallMathVectors, EveryRowAnswersThroughTheCall) {
	for (const TypeBlock &block : blocks()) {
		std::set<std::string> covered;
		for (const MathCall &c : block.calls) {
			covered.insert(c.method);
		}
		for (const MathRow &row : block.rows) {
			EXPECT_TRUE(covered.count(row.name)) << block.name << "." << row.name << " has no call";
		}
		expect_calls(block, block.calls);
	}
}

// The validated and pointer forms of every row give what the call gives.
TEST(VariantCallMathVectors, ValidatedAndPointerFormsMatchTheCall) {
	for (const TypeBlock &block : blocks()) {
		expect_direct_forms(block, block.calls);
	}
}

TEST(VariantCallMathVectors, IntegerEdgesWrapOrSaturateInEveryForm) {
	for (const TypeBlock &block : blocks()) {
		expect_calls(block, integer_edge_calls(block.type));
		expect_direct_forms(block, integer_edge_calls(block.type));
	}
}

// A float given for an int parameter of the dynamic call saturates (NaN gives
// 0); for the unsigned side of grow_side a negative float gives 0 too.
TEST(VariantCallMathVectors, FloatArgumentsToIntParametersSaturate) {
	const TypeBlock &vector3i = blocks()[5];
	const TypeBlock &rect2 = blocks()[2];
	const TypeBlock &rect2i = blocks()[3];
	expect_calls(vector3i, {
			{ Vector3i(-5, 7, 20), "clampi", { NAN, 1e300 }, Vector3i(0, 7, 20) },
			{ Vector3i(-5, 7, 20), "clampi", { -1e300, 2.9 }, Vector3i(-5, 2, 2) },
			{ Vector3i(4, -9, 0), "snappedi", { -3.7 }, Vector3i(3, -9, 0) },
	});
	expect_calls(rect2, {
			{ Rect2(1, 2, 4, 6), "grow_side", { 2.7, 1.0 }, Rect2(1, 2, 5, 6) },
			{ Rect2(1, 2, 4, 6), "grow_side", { NAN, 1.0 }, Rect2(0, 2, 5, 6) },
			{ Rect2(1, 2, 4, 6), "grow_side", { -3.5, 1.0 }, Rect2(0, 2, 5, 6) },
			{ Rect2(1, 2, 4, 6), "grow_side", { 1e300, 1.0 }, Rect2(1, 2, 4, 6) },
	});
	expect_calls(rect2i, {
			{ Rect2i(1, 2, 4, 6), "grow", { 1e300 }, Rect2i(Vector2i(1, 2) - Vector2i(INT32_MAX, INT32_MAX), Vector2i(4, 6) + Vector2i(INT32_MAX, INT32_MAX) * 2) },
	});
}

// The two static rows are reached through the type; a const call of them is
// refused, and a static call of a value's method is refused.
TEST(VariantCallMathVectors, StaticRowsAreCalledOnTheType) {
	struct Case {
		Variant::Type type;
		const char *method;
		Variant arg;
		Variant expected;
	};
	const Case cases[] = {
		{ Variant::VECTOR2, "from_angle", 0.0, Vector2(1, 0) },
		{ Variant::VECTOR3, "octahedron_decode", Vector2(0.5f, 0.5f), Vector3(0, 0, 1) },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.method);
		const Variant *args[] = { &c.arg };
		Callable::CallError error;
		Variant ret;
		Variant::call_static(c.type, c.method, args, 1, ret, error);
		EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
		EXPECT_TRUE(same_result(ret, c.expected)) << describe(ret);

		Variant value;
		VariantInternal::initialize(&value, c.type);
		Variant refused = 7;
		value.call_const(c.method, args, 1, refused, error);
		EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_METHOD_NOT_CONST);
		EXPECT_EQ(refused, Variant(7));
	}
	Callable::CallError error;
	Variant ret;
	Variant::call_static(Variant::VECTOR2, "angle", nullptr, 0, ret, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
}

// A dynamic call that leaves an argument without a value is refused, whether
// or not the row has defaults; nothing runs.
TEST(VariantCallMathVectors, TooFewArgumentsAreRefused) {
	struct Case {
		Variant self;
		const char *method;
		std::vector<Variant> args;
	};
	const Case cases[] = {
		{ Vector2(1, 2), "dot", {} },
		{ Vector3(1, 2, 3), "cubic_interpolate_in_time", { Vector3(), Vector3(), Vector3(), 0.5 } },
		{ Rect2(0, 0, 1, 1), "intersects", {} },
		{ Rect2i(0, 0, 1, 1), "grow_individual", { 1, 2, 3 } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.method);
		Callable::CallError error;
		Variant ret = 7;
		Variant self = c.self;
		std::vector<const Variant *> ptrs;
		for (const Variant &arg : c.args) {
			ptrs.push_back(&arg);
		}
		self.callp(c.method, ptrs.data(), (int)ptrs.size(), ret, error);
		EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
		EXPECT_EQ(ret, Variant(7));
		EXPECT_EQ(self, c.self);
	}
}

} // namespace vec_call_test
