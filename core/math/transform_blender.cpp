#include "core/math/transform_blender.h"

namespace {

// acos with arguments below -1 giving pi and above 1 giving 0.
_FORCE_INLINE_ real_t clamped_acos(real_t p_x) {
	return p_x < -1 ? Math::PI : (p_x > 1 ? 0 : Math::acos(p_x));
}

_FORCE_INLINE_ bool is_unit_length_squared(real_t p_length_squared) {
	return Math::is_equal_approx(p_length_squared, 1.0f, UNIT_TOLERANCE);
}

} // namespace

void TransformBlender::blend_2d(const Transform2D &p_prev, const Transform2D &p_curr, Transform2D &r_result, real_t p_fraction) {
	// A zero determinant counts with the positive ones.
	const bool prev_positive = p_prev.determinant() >= 0;
	const bool curr_positive = p_curr.determinant() >= 0;

	if (prev_positive != curr_positive) {
		// One is mirrored and the other not: no rotation is blended.
		const Vector2 origin = p_prev.columns[2] + (p_curr.columns[2] - p_prev.columns[2]) * p_fraction;
		r_result.columns[0] = p_curr.columns[0];
		r_result.columns[1] = p_curr.columns[1];
		r_result.columns[2] = origin;
		return;
	}

	r_result = p_prev.interpolate_with(p_curr, p_fraction);
}

void TransformBlender::blend_3d(const Transform3D &p_prev, const Transform3D &p_curr, Transform3D &r_result, real_t p_fraction) {
	const Vector3 origin = p_prev.origin + (p_curr.origin - p_prev.origin) * p_fraction;
	Basis basis;
	blend_basis(p_prev.basis, p_curr.basis, basis, p_fraction);
	r_result.basis = basis;
	r_result.origin = origin;
}

void TransformBlender::blend_basis(const Basis &p_prev, const Basis &p_curr, Basis &r_result, real_t p_fraction) {
	Quaternion q1;
	Quaternion q2;

	Method method = classify_basis(p_prev, q1);
	if (method != BLEND_LINEAR) {
		const Method method2 = classify_basis(p_curr, q2);
		if (method2 == BLEND_LINEAR) {
			method = BLEND_LINEAR;
		} else if (1 - Math::abs(q1.dot(q2)) > CMP_TOLERANCE) {
			// The current basis decides between the two slerps.
			method = method2;
		} else {
			// Practically the same rotation.
			method = BLEND_LINEAR;
		}
	}

	blend_basis_by_method(p_prev, p_curr, r_result, p_fraction, method);
}

TransformBlender::Method TransformBlender::classify_basis(const Basis &p_basis, Quaternion &r_quat) {
	Basis b = p_basis;
	const real_t lengths_squared[3] = {
		b.get_column(0).length_squared(),
		b.get_column(1).length_squared(),
		b.get_column(2).length_squared()
	};

	Method candidate = BLEND_ROTATION;
	if (!is_unit_length_squared(lengths_squared[0]) || !is_unit_length_squared(lengths_squared[1]) || !is_unit_length_squared(lengths_squared[2])) {
		for (int i = 0; i < 3; i++) {
			if (lengths_squared[i] < CMP_TOLERANCE) {
				return BLEND_LINEAR;
			}
		}
		for (int i = 0; i < 3; i++) {
			b.set_column(i, b.get_column(i) / Math::sqrt(lengths_squared[i]));
		}
		candidate = BLEND_SCALED_ROTATION;
	}

	// Mirrored bases are rejected here.
	if (!Math::is_equal_approx(b.determinant(), 1.0f, 0.01f)) {
		return BLEND_LINEAR;
	}
	if (!is_orthogonal_within(b, 0.01f)) {
		return BLEND_LINEAR;
	}

	r_quat = quaternion_of_rotation_basis(b);
	if (!r_quat.is_normalized()) {
		return BLEND_LINEAR;
	}
	return candidate;
}

bool TransformBlender::is_orthogonal_within(const Basis &p_basis, real_t p_tolerance) {
	for (int i = 0; i < 3; i++) {
		for (int j = 0; j < 3; j++) {
			const real_t product = p_basis.rows[i].dot(p_basis.rows[j]);
			if (!Math::is_equal_approx(product, i == j ? 1.0f : 0.0f, p_tolerance)) {
				return false;
			}
		}
	}
	return true;
}

Quaternion TransformBlender::quaternion_of_rotation_basis(const Basis &p_basis) {
	return p_basis.get_quaternion();
}

Basis TransformBlender::slerp_rotation_bases(const Basis &p_from, const Basis &p_to, real_t p_fraction) {
	const Quaternion from = quaternion_of_rotation_basis(p_from);
	Quaternion to = quaternion_of_rotation_basis(p_to);

	real_t cosom = from.dot(to);
	if (cosom < 0) {
		cosom = -cosom;
		to = -to;
	}

	real_t scale0, scale1;
	if (1 - cosom > CMP_TOLERANCE) {
		const real_t omega = clamped_acos(cosom);
		const real_t sinom = Math::sin(omega);
		scale0 = Math::sin((1 - p_fraction) * omega) / sinom;
		scale1 = Math::sin(p_fraction * omega) / sinom;
	} else {
		scale0 = 1 - p_fraction;
		scale1 = p_fraction;
	}

	// Not renormalized: the conversion divides by the squared length.
	return Basis(from * scale0 + to * scale1);
}

Vector3 TransformBlender::orthonormalize_returning_scale(Basis &r_basis) {
	Vector3 x = r_basis.get_column(0);
	Vector3 y = r_basis.get_column(1);
	Vector3 z = r_basis.get_column(2);

	real_t lx = 0;
	if (x.length_squared() != 0) {
		lx = x.length();
		x /= lx;
	} else {
		x = Vector3();
	}

	y -= x * x.dot(y);
	real_t ly = 0;
	if (y.length_squared() != 0) {
		ly = y.length();
		y /= ly;
	} else {
		y = Vector3();
	}

	z -= x * x.dot(z) + y * y.dot(z);
	real_t lz = 0;
	if (z.length_squared() != 0) {
		lz = z.length();
		z /= lz;
	} else {
		z = Vector3();
	}

	r_basis.set_columns(x, y, z);
	return Vector3(lx, ly, lz);
}

void TransformBlender::blend_basis_by_method(const Basis &p_prev, const Basis &p_curr, Basis &r_result, real_t p_fraction, Method p_method) {
	switch (p_method) {
		case BLEND_ROTATION: {
			r_result = slerp_rotation_bases(p_prev, p_curr, p_fraction);
		} break;
		case BLEND_SCALED_ROTATION: {
			Basis prev = p_prev;
			Basis curr = p_curr;
			const Vector3 prev_scale = orthonormalize_returning_scale(prev);
			const Vector3 curr_scale = orthonormalize_returning_scale(curr);
			Basis r = slerp_rotation_bases(prev, curr, p_fraction);
			for (int j = 0; j < 3; j++) {
				r.set_column(j, r.get_column(j) * (prev_scale[j] + (curr_scale[j] - prev_scale[j]) * p_fraction));
			}
			r_result = r;
		} break;
		case BLEND_LINEAR: {
			Basis r = p_prev.lerp(p_curr, p_fraction);
			// No axis may collapse to zero.
			const real_t min_length = 0.0001f;
			for (int n = 0; n < 3; n++) {
				if (r.rows[n].length_squared() < min_length * min_length) {
					r.rows[n][n] = min_length;
				}
			}
			r_result = r;
		} break;
	}
}
