#pragma once

// A triangle: three vertices in order.

#include "core/math/vector3.h"

struct [[nodiscard]] Face3 {
	Vector3 vertex[3];

	Face3() {}
	Face3(const Vector3 &p_v1, const Vector3 &p_v2, const Vector3 &p_v3) {
		vertex[0] = p_v1;
		vertex[1] = p_v2;
		vertex[2] = p_v3;
	}
};

static_assert(sizeof(Face3) == 36, "A face is three vertices of three 32-bit floats.");
