#pragma once

// Shared constants and enumerations of the math value types.

#include "core/typedefs.h"

#include <bit>

// Tolerances of the approximate comparisons (single precision; the bit
// patterns are fixed).
constexpr real_t CMP_TOLERANCE = 0.00001f;
constexpr real_t CMP_TOLERANCE_SQUARED = 0.0000000001f;
constexpr real_t UNIT_TOLERANCE = 0.001f;
// 1 - 2^-22: the "almost +-1" limit of Euler extraction and shortest arcs.
constexpr real_t NEAR_ONE = 0.99999976f;

namespace Math {

constexpr float PI = 3.1415927f;
constexpr float TAU = 6.2831855f;
constexpr float HALF_PI = 1.5707964f;
constexpr float QUARTER_PI = 0.7853982f;
constexpr float SQRT12 = 0.70710677f;
constexpr float DEG_TO_RAD = 0.017453292f;
constexpr float RAD_TO_DEG = 57.295776f;

constexpr double PI_64 = 3.141592653589793;
constexpr double TAU_64 = 6.283185307179586;
constexpr double DEG_TO_RAD_64 = 0.017453292519943295;
constexpr double RAD_TO_DEG_64 = 57.29577951308232;

} // namespace Math

static_assert(std::bit_cast<uint32_t>(CMP_TOLERANCE) == 0x3727C5AC);
static_assert(std::bit_cast<uint32_t>(CMP_TOLERANCE_SQUARED) == 0x2EDBE6FF);
static_assert(std::bit_cast<uint32_t>(UNIT_TOLERANCE) == 0x3A83126F);
static_assert(std::bit_cast<uint32_t>(NEAR_ONE) == 0x3F7FFFFC);
static_assert(std::bit_cast<uint32_t>(Math::PI) == 0x40490FDB);
static_assert(std::bit_cast<uint32_t>(Math::TAU) == 0x40C90FDB);
static_assert(std::bit_cast<uint32_t>(Math::HALF_PI) == 0x3FC90FDB);
static_assert(std::bit_cast<uint32_t>(Math::QUARTER_PI) == 0x3F490FDB);
static_assert(std::bit_cast<uint32_t>(Math::SQRT12) == 0x3F3504F3);
static_assert(std::bit_cast<uint32_t>(Math::DEG_TO_RAD) == 0x3C8EFA35);
static_assert(std::bit_cast<uint32_t>(Math::RAD_TO_DEG) == 0x42652EE0);

// Euler rotation orders: the order names the matrix product, XYZ meaning
// X(e.x) * Y(e.y) * Z(e.z). Fixed to int, so that any order a script passes
// is a value of the type and reaches the operations' range check.
enum EulerOrder : int {
	EULER_ORDER_XYZ,
	EULER_ORDER_XZY,
	EULER_ORDER_YXZ,
	EULER_ORDER_YZX,
	EULER_ORDER_ZXY,
	EULER_ORDER_ZYX,
};

// Sides of a rectangle.
enum Side {
	SIDE_LEFT,
	SIDE_TOP,
	SIDE_RIGHT,
	SIDE_BOTTOM,
};

// Corners of a rectangle, clockwise from the top left.
enum Corner {
	CORNER_TOP_LEFT,
	CORNER_TOP_RIGHT,
	CORNER_BOTTOM_RIGHT,
	CORNER_BOTTOM_LEFT,
};

enum Orientation {
	HORIZONTAL,
	VERTICAL,
};

enum HorizontalAlignment {
	HORIZONTAL_ALIGNMENT_LEFT,
	HORIZONTAL_ALIGNMENT_CENTER,
	HORIZONTAL_ALIGNMENT_RIGHT,
	HORIZONTAL_ALIGNMENT_FILL,
};

enum VerticalAlignment {
	VERTICAL_ALIGNMENT_TOP,
	VERTICAL_ALIGNMENT_CENTER,
	VERTICAL_ALIGNMENT_BOTTOM,
	VERTICAL_ALIGNMENT_FILL,
};

// How an inline object is aligned against a line of text: the image part
// sits in bits 0-1, the text part in bits 2-3.
enum InlineAlignment {
	INLINE_ALIGNMENT_TOP_TO = 0b0000,
	INLINE_ALIGNMENT_CENTER_TO = 0b0001,
	INLINE_ALIGNMENT_BASELINE_TO = 0b0011,
	INLINE_ALIGNMENT_BOTTOM_TO = 0b0010,
	INLINE_ALIGNMENT_TO_TOP = 0b0000,
	INLINE_ALIGNMENT_TO_CENTER = 0b0100,
	INLINE_ALIGNMENT_TO_BASELINE = 0b1000,
	INLINE_ALIGNMENT_TO_BOTTOM = 0b1100,

	// Presets.
	INLINE_ALIGNMENT_TOP = INLINE_ALIGNMENT_TOP_TO | INLINE_ALIGNMENT_TO_TOP,
	INLINE_ALIGNMENT_CENTER = INLINE_ALIGNMENT_CENTER_TO | INLINE_ALIGNMENT_TO_CENTER,
	INLINE_ALIGNMENT_BOTTOM = INLINE_ALIGNMENT_BOTTOM_TO | INLINE_ALIGNMENT_TO_BOTTOM,

	INLINE_ALIGNMENT_IMAGE_MASK = 0b0011,
	INLINE_ALIGNMENT_TEXT_MASK = 0b1100,
};

enum ClockDirection {
	CLOCKWISE,
	COUNTERCLOCKWISE,
};
