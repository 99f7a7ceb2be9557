#pragma once

// Interpolation of a transform between its state at the previous physics tick
// and its state at the current one, used by physics interpolation. The origin
// is blended linearly; the basis by the method that suits the pair: a
// spherical blend of the rotations for clean rotation bases, a spherical
// blend of the rotations with linearly blended scales for scaled ones, and a
// plain element-wise blend where neither is safe.

#include "core/math/transform_3d.h"

class TransformInterpolator {
public:
	enum Method {
		INTERP_LERP,
		INTERP_SLERP,
		INTERP_SCALED_SLERP,
	};

	// The method the pair of bases allows; the current basis decides between
	// the two spherical methods.
	static Method find_method(const Basis &p_a, const Basis &p_b);

	static void interpolate_transform_3d(const Transform3D &p_prev, const Transform3D &p_curr, Transform3D &r_result, real_t p_fraction);
	static void interpolate_transform_3d_via_method(const Transform3D &p_prev, const Transform3D &p_curr, Transform3D &r_result, real_t p_fraction, Method p_method);

	static void interpolate_basis_linear(const Basis &p_prev, const Basis &p_curr, Basis &r_result, real_t p_fraction);

private:
	// Whether the basis can be blended spherically; r_scaled tells whether it
	// carries a scale.
	static bool _test_basis(const Basis &p_basis, bool &r_scaled, Quaternion &r_rotation);
};
