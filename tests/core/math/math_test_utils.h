#pragma once

// Helpers shared by the math tests.

#include "core/math/math_funcs.h"
#include "core/math/vector3.h"
#include "core/templates/vector.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <limits>

inline const float NaN = std::numeric_limits<float>::quiet_NaN();

// Each component within p_tolerance.
inline bool near(const Vector3 &p_a, const Vector3 &p_b, real_t p_tolerance) {
	return Math::abs(p_a.x - p_b.x) <= p_tolerance && Math::abs(p_a.y - p_b.y) <= p_tolerance && Math::abs(p_a.z - p_b.z) <= p_tolerance;
}

inline Vector<float> floats(std::initializer_list<float> p_values) {
	Vector<float> v;
	for (float f : p_values) {
		v.push_back(f);
	}
	return v;
}

// The last report names p_function and carries p_error and p_message.
inline void expect_report(const ErrorCapture &p_capture, const char *p_function, const std::string &p_error, const std::string &p_message) {
	ASSERT_FALSE(p_capture.errors.empty());
	const CapturedError &e = p_capture.errors.back();
	EXPECT_EQ(e.function, p_function);
	EXPECT_EQ(e.error, p_error);
	EXPECT_EQ(e.message, p_message);
}
