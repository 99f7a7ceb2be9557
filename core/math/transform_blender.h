#pragma once

// Blends the transforms of two physics ticks for drawing in between. Robust
// against scaled, sheared, mirrored and degenerate bases: whatever cannot be
// slerped is blended linearly, with no axis allowed to collapse to zero.

#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"

class TransformBlender {
public:
	enum Method {
		// Element-wise blend.
		BLEND_LINEAR,
		// Both bases are rotations: slerp.
		BLEND_ROTATION,
		// Rotations with per-axis scale: slerp plus a blend of the scales.
		BLEND_SCALED_ROTATION,
	};

	static void blend_2d(const Transform2D &p_prev, const Transform2D &p_curr, Transform2D &r_result, real_t p_fraction);
	static void blend_3d(const Transform3D &p_prev, const Transform3D &p_curr, Transform3D &r_result, real_t p_fraction);
	static void blend_basis(const Basis &p_prev, const Basis &p_curr, Basis &r_result, real_t p_fraction);

	// Building blocks of blend_basis.
	static Method classify_basis(const Basis &p_basis, Quaternion &r_quat);
	static void blend_basis_by_method(const Basis &p_prev, const Basis &p_curr, Basis &r_result, real_t p_fraction, Method p_method);
	static Basis slerp_rotation_bases(const Basis &p_from, const Basis &p_to, real_t p_fraction);
	// The trace method, without normalization or validation.
	static Quaternion quaternion_of_rotation_basis(const Basis &p_basis);
	// Gram-Schmidt on the columns; returns the three column lengths.
	static Vector3 orthonormalize_returning_scale(Basis &r_basis);
	// Every entry of m * transpose(m) equals the identity's, or lies within the tolerance.
	static bool is_orthogonal_within(const Basis &p_basis, real_t p_tolerance);
};
