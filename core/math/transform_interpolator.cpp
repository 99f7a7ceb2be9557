#include "core/math/transform_interpolator.h"

#include "core/math/math_funcs.h"

bool TransformInterpolator::_test_basis(const Basis &p_basis, bool &r_scaled, Quaternion &r_rotation) {
	Vector3 axes[3] = { p_basis.get_column(0), p_basis.get_column(1), p_basis.get_column(2) };

	r_scaled = false;
	for (int i = 0; i < 3; i++) {
		const real_t length_sq = axes[i].length_squared();
		if (Math::abs(length_sq - 1.0f) >= 0.001f) {
			r_scaled = true;
		}
		// Too small an axis cannot be normalised: only a linear blend is safe.
		if (length_sq < 1e-5f) {
			return false;
		}
	}

	if (r_scaled) {
		for (int i = 0; i < 3; i++) {
			axes[i] = axes[i].normalized();
		}
	}

	Basis b;
	b.set_column(0, axes[0]);
	b.set_column(1, axes[1]);
	b.set_column(2, axes[2]);

	// A rotation: determinant 1 and orthogonal axes, within tolerance.
	if (Math::abs(b.determinant() - 1.0f) > 0.01f) {
		return false;
	}
	if (Math::abs(axes[0].dot(axes[1])) > 0.01f || Math::abs(axes[1].dot(axes[2])) > 0.01f || Math::abs(axes[0].dot(axes[2])) > 0.01f) {
		return false;
	}

	r_rotation = b.get_quaternion();
	return r_rotation.is_normalized();
}

TransformInterpolator::Method TransformInterpolator::find_method(const Basis &p_a, const Basis &p_b) {
	bool scaled_a = false;
	bool scaled_b = false;
	Quaternion rot_a;
	Quaternion rot_b;

	if (!_test_basis(p_a, scaled_a, rot_a) || !_test_basis(p_b, scaled_b, rot_b)) {
		return INTERP_LERP;
	}

	// Rotations this close blend as well linearly, and a spherical blend of
	// them would divide by almost zero.
	if ((1.0f - Math::abs(rot_a.dot(rot_b))) <= 1e-5f) {
		return INTERP_LERP;
	}

	return scaled_b ? INTERP_SCALED_SLERP : INTERP_SLERP;
}

void TransformInterpolator::interpolate_basis_linear(const Basis &p_prev, const Basis &p_curr, Basis &r_result, real_t p_fraction) {
	for (int r = 0; r < 3; r++) {
		for (int c = 0; c < 3; c++) {
			r_result.rows[r][c] = p_prev.rows[r][c] + ((p_curr.rows[r][c] - p_prev.rows[r][c]) * p_fraction);
		}
	}

	// A row blended down to nothing would make the basis singular.
	for (int r = 0; r < 3; r++) {
		if (r_result.rows[r].length_squared() < 9.999999e-9f) {
			r_result.rows[r][r] = 0.0001f;
		}
	}
}

void TransformInterpolator::interpolate_transform_3d_via_method(const Transform3D &p_prev, const Transform3D &p_curr, Transform3D &r_result, real_t p_fraction, Method p_method) {
	r_result.origin = p_prev.origin + ((p_curr.origin - p_prev.origin) * p_fraction);

	switch (p_method) {
		case INTERP_SLERP: {
			const Quaternion from = p_prev.basis.get_rotation_quaternion();
			const Quaternion to = p_curr.basis.get_rotation_quaternion();
			r_result.basis = Basis(from.slerp(to, p_fraction));
		} break;
		case INTERP_SCALED_SLERP: {
			const Quaternion from = p_prev.basis.get_rotation_quaternion();
			const Quaternion to = p_curr.basis.get_rotation_quaternion();
			const Vector3 scale_from = p_prev.basis.get_scale_abs();
			const Vector3 scale_to = p_curr.basis.get_scale_abs();
			const Vector3 scale = scale_from + ((scale_to - scale_from) * p_fraction);
			r_result.basis = Basis(from.slerp(to, p_fraction), scale);
		} break;
		case INTERP_LERP:
		default: {
			interpolate_basis_linear(p_prev.basis, p_curr.basis, r_result.basis, p_fraction);
		} break;
	}
}

void TransformInterpolator::interpolate_transform_3d(const Transform3D &p_prev, const Transform3D &p_curr, Transform3D &r_result, real_t p_fraction) {
	interpolate_transform_3d_via_method(p_prev, p_curr, r_result, p_fraction, find_method(p_prev.basis, p_curr.basis));
}
