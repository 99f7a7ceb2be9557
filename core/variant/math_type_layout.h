#pragma once

// The fixed-size math types as a run of numbers, in the one order that the
// value encoding, the binary resource file and the text notation all store:
// vectors x, y, z, w; Rect2 and AABB their position, then their size; Plane
// its normal, then d; Quaternion x, y, z, w; Transform2D and Projection
// column after column; Basis row after row; Transform3D its basis rows, then
// its origin. The integer types (Vector2i, Rect2i, Vector3i, Vector4i) are
// 32-bit integers in the same order. (The JSON form lists a basis column
// after column and keeps its own order.)

#include "core/variant/variant.h"

// The most numbers one value has (a Projection).
constexpr int MATH_VALUE_MAX_NUMBERS = 16;

// The number of reals of a real-based math type; 0 for every other type.
constexpr int math_real_count(Variant::Type p_type) {
	switch (p_type) {
		case Variant::VECTOR2:
			return 2;
		case Variant::VECTOR3:
			return 3;
		case Variant::RECT2:
		case Variant::VECTOR4:
		case Variant::PLANE:
		case Variant::QUATERNION:
			return 4;
		case Variant::TRANSFORM2D:
		case Variant::AABB:
			return 6;
		case Variant::BASIS:
			return 9;
		case Variant::TRANSFORM3D:
			return 12;
		case Variant::PROJECTION:
			return 16;
		default:
			return 0;
	}
}

// The number of integers of an integer math type; 0 for every other type.
constexpr int math_int_count(Variant::Type p_type) {
	switch (p_type) {
		case Variant::VECTOR2I:
			return 2;
		case Variant::VECTOR3I:
			return 3;
		case Variant::RECT2I:
		case Variant::VECTOR4I:
			return 4;
		default:
			return 0;
	}
}

// Writes the reals of a real-based math value to r_reals (room for
// MATH_VALUE_MAX_NUMBERS) and returns their count; 0 for other types.
int get_math_reals(const Variant &p_value, real_t *r_reals);
// The value of a real-based math type from its reals; nil for other types.
Variant make_math_value(Variant::Type p_type, const real_t *p_reals);

// The same for the integer math types.
int get_math_ints(const Variant &p_value, int32_t *r_ints);
Variant make_math_value(Variant::Type p_type, const int32_t *p_ints);
