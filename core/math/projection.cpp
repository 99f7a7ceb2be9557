#include "core/math/projection.h"

#include "core/error/error_macros.h"
#include "core/math/aabb.h"
#include "core/math/plane.h"
#include "core/math/rect2.h"
#include "core/math/transform_3d.h"
#include "core/string/ustring.h"
#include "core/templates/vector.h"

// Flat element k of a column-major matrix: column k / 4, row k % 4.
#define PM(m_k) columns[(m_k) >> 2][(m_k) & 3]

real_t Projection::determinant() const {
	// Laplace expansion along the first two columns.
	const real_t a0 = columns[0][0] * columns[1][1] - columns[0][1] * columns[1][0];
	const real_t a1 = columns[0][0] * columns[1][2] - columns[0][2] * columns[1][0];
	const real_t a2 = columns[0][0] * columns[1][3] - columns[0][3] * columns[1][0];
	const real_t a3 = columns[0][1] * columns[1][2] - columns[0][2] * columns[1][1];
	const real_t a4 = columns[0][1] * columns[1][3] - columns[0][3] * columns[1][1];
	const real_t a5 = columns[0][2] * columns[1][3] - columns[0][3] * columns[1][2];
	const real_t b0 = columns[2][0] * columns[3][1] - columns[2][1] * columns[3][0];
	const real_t b1 = columns[2][0] * columns[3][2] - columns[2][2] * columns[3][0];
	const real_t b2 = columns[2][0] * columns[3][3] - columns[2][3] * columns[3][0];
	const real_t b3 = columns[2][1] * columns[3][2] - columns[2][2] * columns[3][1];
	const real_t b4 = columns[2][1] * columns[3][3] - columns[2][3] * columns[3][1];
	const real_t b5 = columns[2][2] * columns[3][3] - columns[2][3] * columns[3][2];
	return a0 * b5 - a1 * b4 + a2 * b3 + a3 * b2 - a4 * b1 + a5 * b0;
}

void Projection::set_identity() {
	*this = Projection();
}

void Projection::set_zero() {
	*this = ZERO;
}

void Projection::set_light_bias() {
	set_zero();
	PM(0) = 0.5f;
	PM(5) = 0.5f;
	PM(10) = 0.5f;
	PM(12) = 0.5f;
	PM(13) = 0.5f;
	PM(14) = 0.5f;
	PM(15) = 1;
}

void Projection::set_depth_correction(bool p_flip_y, bool p_reverse_z, bool p_remap_z) {
	set_identity();
	PM(5) = p_flip_y ? -1 : 1;
	PM(10) = p_remap_z ? (p_reverse_z ? -0.5f : 0.5f) : (p_reverse_z ? -1.0f : 1.0f);
	PM(14) = p_remap_z ? 0.5f : 0.0f;
}

void Projection::set_light_atlas_rect(const Rect2 &p_rect) {
	set_zero();
	PM(0) = p_rect.size.x;
	PM(5) = p_rect.size.y;
	PM(10) = 1;
	PM(12) = p_rect.position.x;
	PM(13) = p_rect.position.y;
	PM(15) = 1;
}

void Projection::set_perspective(real_t p_fovy_degrees, real_t p_aspect, real_t p_z_near, real_t p_z_far, bool p_flip_fov) {
	if (p_flip_fov) {
		// The given angle is the horizontal one.
		p_fovy_degrees = get_fovy(p_fovy_degrees, 1.0f / p_aspect);
	}

	const real_t radians = (real_t)((double)p_fovy_degrees * 0.5 * Math::DEG_TO_RAD_64);
	const real_t delta_z = p_z_far - p_z_near;
	const real_t sine = Math::sin(radians);

	if ((delta_z == 0) || (sine == 0) || (p_aspect == 0)) {
		return;
	}
	const real_t cotangent = Math::cos(radians) / sine;

	set_zero();
	PM(0) = cotangent / p_aspect;
	PM(5) = cotangent;
	PM(10) = -(p_z_far + p_z_near) / delta_z;
	PM(11) = -1;
	PM(14) = p_z_near * -2 * p_z_far / delta_z;
}

void Projection::set_perspective(real_t p_fovy_degrees, real_t p_aspect, real_t p_z_near, real_t p_z_far, bool p_flip_fov, int p_eye, real_t p_intraocular_dist, real_t p_convergence_dist) {
	if (p_flip_fov) {
		p_fovy_degrees = get_fovy(p_fovy_degrees, 1.0f / p_aspect);
	}

	const real_t ymax = (real_t)(p_z_near * Math::tan((double)p_fovy_degrees * 0.5 * Math::DEG_TO_RAD_64));
	const real_t xmax = ymax * p_aspect;
	const real_t frustumshift = (real_t)((double)p_intraocular_dist * 0.5 * p_z_near / p_convergence_dist);

	real_t left;
	real_t right;
	real_t modeltranslation;
	switch (p_eye) {
		case 1: { // Left eye.
			left = frustumshift - xmax;
			right = xmax + frustumshift;
			modeltranslation = p_intraocular_dist * 0.5f;
		} break;
		case 2: { // Right eye.
			left = -xmax - frustumshift;
			right = xmax - frustumshift;
			modeltranslation = p_intraocular_dist * -0.5f;
		} break;
		default: { // Mono.
			left = -xmax;
			right = xmax;
			modeltranslation = 0;
		} break;
	}

	set_frustum(left, right, -ymax, ymax, p_z_near, p_z_far);

	// Move the eye sideways.
	Projection cm;
	cm.columns[3][0] = modeltranslation;
	*this = *this * cm;
}

void Projection::set_for_hmd(int p_eye, real_t p_aspect, real_t p_intraocular_dist, real_t p_display_width, real_t p_display_to_lens, real_t p_oversample, real_t p_z_near, real_t p_z_far) {
	// Half extents of the view at unit distance, toward the nose and away from it.
	real_t f1 = (real_t)((double)p_intraocular_dist * 0.5 / p_display_to_lens);
	real_t f2 = (real_t)((double)(p_display_width - p_intraocular_dist) * 0.5 / p_display_to_lens);
	real_t f3 = (real_t)((double)p_display_width * 0.25 / p_display_to_lens);

	const real_t add = (real_t)(((double)p_oversample - 1.0) * (f1 + f2) * 0.5);
	f1 += add;
	f2 += add;
	// The lens always keeps the width.
	f3 = f3 * p_oversample / p_aspect;

	switch (p_eye) {
		case 1: { // Left eye.
			set_frustum(-f2 * p_z_near, f1 * p_z_near, -f3 * p_z_near, f3 * p_z_near, p_z_near, p_z_far);
		} break;
		case 2: { // Right eye.
			set_frustum(-f1 * p_z_near, f2 * p_z_near, -f3 * p_z_near, f3 * p_z_near, p_z_near, p_z_far);
		} break;
		default: {
		} break;
	}
}

void Projection::set_orthogonal(real_t p_left, real_t p_right, real_t p_bottom, real_t p_top, real_t p_znear, real_t p_zfar) {
	// No checks: equal bounds give infinities.
	set_identity();
	PM(0) = 2.0f / (p_right - p_left);
	PM(12) = -((p_right + p_left) / (p_right - p_left));
	PM(5) = 2.0f / (p_top - p_bottom);
	PM(13) = -((p_top + p_bottom) / (p_top - p_bottom));
	PM(10) = -2.0f / (p_zfar - p_znear);
	PM(14) = -((p_zfar + p_znear) / (p_zfar - p_znear));
	PM(15) = 1;
}

void Projection::set_orthogonal(real_t p_size, real_t p_aspect, real_t p_znear, real_t p_zfar, bool p_flip_fov) {
	if (!p_flip_fov) {
		// The size is the height.
		p_size *= p_aspect;
	}
	set_orthogonal(-p_size / 2, +p_size / 2, -p_size / p_aspect / 2, +p_size / p_aspect / 2, p_znear, p_zfar);
}

void Projection::set_frustum(real_t p_left, real_t p_right, real_t p_bottom, real_t p_top, real_t p_near, real_t p_far) {
	ERR_FAIL_COND(p_right <= p_left);
	ERR_FAIL_COND(p_top <= p_bottom);
	ERR_FAIL_COND(p_far <= p_near);

	set_zero();
	PM(0) = (p_near + p_near) / (p_right - p_left);
	PM(5) = (p_near + p_near) / (p_top - p_bottom);
	PM(8) = (p_right + p_left) / (p_right - p_left);
	PM(9) = (p_top + p_bottom) / (p_top - p_bottom);
	PM(10) = -(p_far + p_near) / (p_far - p_near);
	PM(11) = -1;
	PM(14) = p_near * (p_far * -2) / (p_far - p_near);
}

void Projection::set_frustum(real_t p_size, real_t p_aspect, const Vector2 &p_offset, real_t p_near, real_t p_far, bool p_flip_fov) {
	if (!p_flip_fov) {
		p_size *= p_aspect;
	}
	set_frustum(p_offset.x - p_size * 0.5f, p_offset.x + p_size * 0.5f, p_offset.y - p_size / p_aspect * 0.5f, p_offset.y + p_size / p_aspect * 0.5f, p_near, p_far);
}

void Projection::scale_translate_to_fit(const AABB &p_aabb) {
	const Vector3 min = p_aabb.position;
	const Vector3 max = p_aabb.position + p_aabb.size;

	set_zero();
	PM(0) = 2 / (max.x - min.x);
	PM(12) = -(max.x + min.x) / (max.x - min.x);
	PM(5) = 2 / (max.y - min.y);
	PM(13) = -(max.y + min.y) / (max.y - min.y);
	PM(10) = 2 / (max.z - min.z);
	PM(14) = -(min.z + max.z) / (max.z - min.z);
	PM(15) = 1;
}

void Projection::adjust_perspective_znear(real_t p_new_znear) {
	const real_t zfar = get_z_far();
	const real_t znear = p_new_znear;

	const real_t deltaZ = zfar - znear;
	PM(10) = -(zfar + znear) / deltaZ;
	PM(14) = znear * -2 * zfar / deltaZ;
}

Projection Projection::create_depth_correction(bool p_flip_y) {
	Projection proj;
	proj.set_depth_correction(p_flip_y, true, true);
	return proj;
}

Projection Projection::create_light_atlas_rect(const Rect2 &p_rect) {
	Projection proj;
	proj.set_light_atlas_rect(p_rect);
	return proj;
}

Projection Projection::create_perspective(real_t p_fovy_degrees, real_t p_aspect, real_t p_z_near, real_t p_z_far, bool p_flip_fov) {
	Projection proj;
	proj.set_perspective(p_fovy_degrees, p_aspect, p_z_near, p_z_far, p_flip_fov);
	return proj;
}

Projection Projection::create_perspective_hmd(real_t p_fovy_degrees, real_t p_aspect, real_t p_z_near, real_t p_z_far, bool p_flip_fov, int p_eye, real_t p_intraocular_dist, real_t p_convergence_dist) {
	Projection proj;
	proj.set_perspective(p_fovy_degrees, p_aspect, p_z_near, p_z_far, p_flip_fov, p_eye, p_intraocular_dist, p_convergence_dist);
	return proj;
}

Projection Projection::create_for_hmd(int p_eye, real_t p_aspect, real_t p_intraocular_dist, real_t p_display_width, real_t p_display_to_lens, real_t p_oversample, real_t p_z_near, real_t p_z_far) {
	Projection proj;
	proj.set_for_hmd(p_eye, p_aspect, p_intraocular_dist, p_display_width, p_display_to_lens, p_oversample, p_z_near, p_z_far);
	return proj;
}

Projection Projection::create_orthogonal(real_t p_left, real_t p_right, real_t p_bottom, real_t p_top, real_t p_znear, real_t p_zfar) {
	Projection proj;
	proj.set_orthogonal(p_left, p_right, p_bottom, p_top, p_znear, p_zfar);
	return proj;
}

Projection Projection::create_orthogonal_aspect(real_t p_size, real_t p_aspect, real_t p_znear, real_t p_zfar, bool p_flip_fov) {
	Projection proj;
	proj.set_orthogonal(p_size, p_aspect, p_znear, p_zfar, p_flip_fov);
	return proj;
}

Projection Projection::create_frustum(real_t p_left, real_t p_right, real_t p_bottom, real_t p_top, real_t p_near, real_t p_far) {
	Projection proj;
	proj.set_frustum(p_left, p_right, p_bottom, p_top, p_near, p_far);
	return proj;
}

Projection Projection::create_frustum_aspect(real_t p_size, real_t p_aspect, const Vector2 &p_offset, real_t p_near, real_t p_far, bool p_flip_fov) {
	Projection proj;
	proj.set_frustum(p_size, p_aspect, p_offset, p_near, p_far, p_flip_fov);
	return proj;
}

Projection Projection::create_fit_aabb(const AABB &p_aabb) {
	Projection proj;
	proj.scale_translate_to_fit(p_aabb);
	return proj;
}

real_t Projection::get_fovy(real_t p_fovx, real_t p_aspect) {
	const real_t t = p_fovx * Math::DEG_TO_RAD;
	return (real_t)(2 * Math::atan(Math::tan((double)t * 0.5) * p_aspect) * Math::RAD_TO_DEG_64);
}

Projection Projection::perspective_znear_adjusted(real_t p_new_znear) const {
	Projection proj = *this;
	proj.adjust_perspective_znear(p_new_znear);
	return proj;
}

Plane Projection::get_projection_plane(Planes p_plane) const {
	// The normals point out of the frustum.
	switch (p_plane) {
		case PLANE_NEAR: {
			return Plane(-(PM(3) + PM(2)), -(PM(7) + PM(6)), -(PM(11) + PM(10)), PM(15) + PM(14)).normalized();
		}
		case PLANE_FAR: {
			return Plane(-(PM(3) - PM(2)), -(PM(7) - PM(6)), -(PM(11) - PM(10)), PM(15) - PM(14)).normalized();
		}
		case PLANE_LEFT: {
			return Plane(-(PM(3) + PM(0)), -(PM(7) + PM(4)), -(PM(11) + PM(8)), PM(15) + PM(12)).normalized();
		}
		case PLANE_TOP: {
			return Plane(-(PM(3) - PM(1)), -(PM(7) - PM(5)), -(PM(11) - PM(9)), PM(15) - PM(13)).normalized();
		}
		case PLANE_RIGHT: {
			return Plane(-(PM(3) - PM(0)), -(PM(7) - PM(4)), -(PM(11) - PM(8)), PM(15) - PM(12)).normalized();
		}
		case PLANE_BOTTOM: {
			return Plane(-(PM(3) + PM(1)), -(PM(7) + PM(5)), -(PM(11) + PM(9)), PM(15) + PM(13)).normalized();
		}
	}
	return Plane();
}

Projection Projection::flipped_y() const {
	Projection proj = *this;
	proj.flip_y();
	return proj;
}

void Projection::flip_y() {
	columns[1] = -columns[1];
}

Projection Projection::jitter_offseted(const Vector2 &p_offset) const {
	Projection proj = *this;
	proj.add_jitter_offset(p_offset);
	return proj;
}

void Projection::add_jitter_offset(const Vector2 &p_offset) {
	columns[3][0] += p_offset.x;
	columns[3][1] += p_offset.y;
}

real_t Projection::get_z_far() const {
	return (PM(15) - PM(14)) / (PM(11) - PM(10));
}

real_t Projection::get_z_near() const {
	return (PM(15) + PM(14)) / (PM(11) + PM(10));
}

real_t Projection::get_aspect() const {
	return PM(5) / PM(0);
}

real_t Projection::get_fov() const {
	if (PM(8) == 0) {
		return 2 * Math::atan2(1.0f, PM(0)) * Math::RAD_TO_DEG;
	}
	// An asymmetric frustum: its left and right half angles added.
	return (Math::atan2(PM(8) + 1, PM(0)) - Math::atan2(PM(8) - 1, PM(0))) * Math::RAD_TO_DEG;
}

bool Projection::is_orthogonal() const {
	return PM(11) == 0;
}

Vector<Plane> Projection::get_projection_planes(const Transform3D &p_transform) const {
	Vector<Plane> planes;
	planes.resize(6);
	for (int i = 0; i < 6; i++) {
		planes.write[i] = p_transform.xform(get_projection_plane(Planes(i)));
	}
	return planes;
}

bool Projection::get_endpoints(const Transform3D &p_transform, Vector3 *p_8points) const {
	const Vector<Plane> planes = get_projection_planes(Transform3D());
	const Planes intersections[8][3] = {
		{ PLANE_FAR, PLANE_LEFT, PLANE_TOP },
		{ PLANE_FAR, PLANE_LEFT, PLANE_BOTTOM },
		{ PLANE_FAR, PLANE_RIGHT, PLANE_TOP },
		{ PLANE_FAR, PLANE_RIGHT, PLANE_BOTTOM },
		{ PLANE_NEAR, PLANE_LEFT, PLANE_TOP },
		{ PLANE_NEAR, PLANE_LEFT, PLANE_BOTTOM },
		{ PLANE_NEAR, PLANE_RIGHT, PLANE_TOP },
		{ PLANE_NEAR, PLANE_RIGHT, PLANE_BOTTOM },
	};

	for (int i = 0; i < 8; i++) {
		Vector3 point;
		const Plane a = planes[intersections[i][0]];
		const Plane b = planes[intersections[i][1]];
		const Plane c = planes[intersections[i][2]];
		const bool res = a.intersect_3(b, c, &point);
		ERR_FAIL_COND_V(!res, false);
		p_8points[i] = p_transform.xform(point);
	}

	return true;
}

Vector2 Projection::get_viewport_half_extents() const {
	// The w of a point on the near plane.
	const real_t w = PM(15) - PM(11) * get_z_near();
	return Vector2(w / PM(0), w / PM(5));
}

Vector2 Projection::get_far_plane_half_extents() const {
	const real_t w = PM(15) - PM(11) * get_z_far();
	return Vector2(w / PM(0), w / PM(5));
}

void Projection::invert() {
	// Gauss-Jordan elimination with partial pivoting on [M | I]. The rows are
	// handled through pointers, so a swap exchanges whole rows.
	real_t wtmp[4][8];
	real_t *r0 = wtmp[0];
	real_t *r1 = wtmp[1];
	real_t *r2 = wtmp[2];
	real_t *r3 = wtmp[3];
	for (int i = 0; i < 4; i++) {
		for (int j = 0; j < 4; j++) {
			wtmp[i][j] = columns[j][i];
			wtmp[i][4 + j] = i == j ? 1.0f : 0.0f;
		}
	}

	// Column 0.
	if (Math::abs(r3[0]) > Math::abs(r2[0])) {
		SWAP(r3, r2);
	}
	if (Math::abs(r2[0]) > Math::abs(r1[0])) {
		SWAP(r2, r1);
	}
	if (Math::abs(r1[0]) > Math::abs(r0[0])) {
		SWAP(r1, r0);
	}
	ERR_FAIL_COND(0.0 == r0[0]);

	real_t m1 = r1[0] / r0[0];
	real_t m2 = r2[0] / r0[0];
	real_t m3 = r3[0] / r0[0];
	for (int c = 1; c < 4; c++) {
		r1[c] -= m1 * r0[c];
		r2[c] -= m2 * r0[c];
		r3[c] -= m3 * r0[c];
	}
	for (int c = 4; c < 8; c++) {
		const real_t s = r0[c];
		if (s != 0.0f) {
			r1[c] -= m1 * s;
			r2[c] -= m2 * s;
			r3[c] -= m3 * s;
		}
	}

	// Column 1.
	if (Math::abs(r3[1]) > Math::abs(r2[1])) {
		SWAP(r3, r2);
	}
	if (Math::abs(r2[1]) > Math::abs(r1[1])) {
		SWAP(r2, r1);
	}
	ERR_FAIL_COND(0.0 == r1[1]);

	m2 = r2[1] / r1[1];
	m3 = r3[1] / r1[1];
	r2[2] -= m2 * r1[2];
	r3[2] -= m3 * r1[2];
	r2[3] -= m2 * r1[3];
	r3[3] -= m3 * r1[3];
	for (int c = 4; c < 8; c++) {
		const real_t s = r1[c];
		if (s != 0.0f) {
			r2[c] -= m2 * s;
			r3[c] -= m3 * s;
		}
	}

	// Column 2.
	if (Math::abs(r3[2]) > Math::abs(r2[2])) {
		SWAP(r3, r2);
	}
	ERR_FAIL_COND(0.0 == r2[2]);

	m3 = r3[2] / r2[2];
	for (int c = 3; c < 8; c++) {
		r3[c] -= m3 * r2[c];
	}

	// Column 3.
	ERR_FAIL_COND(0.0 == r3[3]);

	// Back substitution.
	real_t s = 1.0f / r3[3];
	for (int c = 4; c < 8; c++) {
		r3[c] *= s;
	}

	m2 = r2[3];
	s = 1.0f / r2[2];
	for (int c = 4; c < 8; c++) {
		r2[c] = s * (r2[c] - r3[c] * m2);
	}
	m1 = r1[3];
	for (int c = 4; c < 8; c++) {
		r1[c] -= r3[c] * m1;
	}
	real_t m0 = r0[3];
	for (int c = 4; c < 8; c++) {
		r0[c] -= r3[c] * m0;
	}

	m1 = r1[2];
	s = 1.0f / r1[1];
	for (int c = 4; c < 8; c++) {
		r1[c] = s * (r1[c] - r2[c] * m1);
	}
	m0 = r0[2];
	for (int c = 4; c < 8; c++) {
		r0[c] -= r2[c] * m0;
	}

	m0 = r0[1];
	s = 1.0f / r0[0];
	for (int c = 4; c < 8; c++) {
		r0[c] = s * (r0[c] - r1[c] * m0);
	}

	// Only now does the result replace the matrix.
	const real_t *rows[4] = { r0, r1, r2, r3 };
	for (int i = 0; i < 4; i++) {
		for (int j = 0; j < 4; j++) {
			columns[j][i] = rows[i][4 + j];
		}
	}
}

Projection Projection::inverse() const {
	Projection cm = *this;
	cm.invert();
	return cm;
}

Projection Projection::operator*(const Projection &p_matrix) const {
	Projection new_matrix;
	for (int j = 0; j < 4; j++) {
		for (int i = 0; i < 4; i++) {
			real_t ab = 0;
			for (int k = 0; k < 4; k++) {
				ab += columns[k][i] * p_matrix.columns[j][k];
			}
			new_matrix.columns[j][i] = ab;
		}
	}
	return new_matrix;
}

Projection::operator String() const {
	return "[X: " + String(columns[0]) + ", Y: " + String(columns[1]) + ", Z: " + String(columns[2]) + ", W: " + String(columns[3]) + "]";
}

Projection::operator Transform3D() const {
	Transform3D tr;
	tr.basis.rows[0][0] = columns[0][0];
	tr.basis.rows[1][0] = columns[0][1];
	tr.basis.rows[2][0] = columns[0][2];

	tr.basis.rows[0][1] = columns[1][0];
	tr.basis.rows[1][1] = columns[1][1];
	tr.basis.rows[2][1] = columns[1][2];

	tr.basis.rows[0][2] = columns[2][0];
	tr.basis.rows[1][2] = columns[2][1];
	tr.basis.rows[2][2] = columns[2][2];

	tr.origin.x = columns[3][0];
	tr.origin.y = columns[3][1];
	tr.origin.z = columns[3][2];
	return tr;
}

int Projection::get_pixels_per_meter(int p_for_pixel_width) const {
	// The width of the near plane in view units.
	const real_t w = PM(15) - PM(11) * get_z_near();
	const real_t width = 2 * w / PM(0);
	return Math::to_int32_saturated(p_for_pixel_width / width);
}

real_t Projection::get_lod_multiplier() const {
	return 2 / PM(0);
}

bool Projection::is_same(const Projection &p_cam) const {
	return columns[0].is_same(p_cam.columns[0]) && columns[1].is_same(p_cam.columns[1]) && columns[2].is_same(p_cam.columns[2]) && columns[3].is_same(p_cam.columns[3]);
}

Projection::Projection(const Transform3D &p_transform) {
	const Basis &b = p_transform.basis;
	columns[0] = Vector4(b.rows[0][0], b.rows[1][0], b.rows[2][0], 0);
	columns[1] = Vector4(b.rows[0][1], b.rows[1][1], b.rows[2][1], 0);
	columns[2] = Vector4(b.rows[0][2], b.rows[1][2], b.rows[2][2], 0);
	columns[3] = Vector4(p_transform.origin.x, p_transform.origin.y, p_transform.origin.z, 1);
}

#undef PM
