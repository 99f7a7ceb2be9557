#include "core/math/transform_3d.h"

#include "core/math/aabb.h"
#include "core/math/plane.h"
#include "core/string/ustring.h"

void Transform3D::invert() {
	basis.transpose();
	origin = basis.xform(-origin);
}

Transform3D Transform3D::inverse() const {
	Transform3D ret = *this;
	ret.invert();
	return ret;
}

void Transform3D::invert_affine() {
	basis.invert();
	origin = basis.xform(-origin);
}

Transform3D Transform3D::affine_inverse() const {
	Transform3D ret = *this;
	ret.invert_affine();
	return ret;
}

void Transform3D::rotate(const Vector3 &p_axis, real_t p_angle) {
	*this = rotated(p_axis, p_angle);
}

Transform3D Transform3D::rotated(const Vector3 &p_axis, real_t p_angle) const {
	const Basis r(p_axis, p_angle);
	return Transform3D(r * basis, r.xform(origin));
}

Transform3D Transform3D::rotated_local(const Vector3 &p_axis, real_t p_angle) const {
	const Basis r(p_axis, p_angle);
	return Transform3D(basis * r, origin);
}

void Transform3D::scale(const Vector3 &p_scale) {
	basis.scale(p_scale);
	origin *= p_scale;
}

Transform3D Transform3D::scaled(const Vector3 &p_scale) const {
	return Transform3D(basis.scaled(p_scale), origin * p_scale);
}

Transform3D Transform3D::scaled_local(const Vector3 &p_scale) const {
	return Transform3D(basis.scaled_local(p_scale), origin);
}

Transform3D Transform3D::translated(const Vector3 &p_offset) const {
	return Transform3D(basis, origin + p_offset);
}

Transform3D Transform3D::translated_local(const Vector3 &p_offset) const {
	return Transform3D(basis, origin + basis.xform(p_offset));
}

void Transform3D::move_local(const Vector3 &p_offset) {
	origin += basis.xform(p_offset);
}

void Transform3D::orthonormalize() {
	basis.orthonormalize();
}

Transform3D Transform3D::orthonormalized() const {
	Transform3D copy = *this;
	copy.orthonormalize();
	return copy;
}

void Transform3D::orthogonalize_keeping_scale() {
	basis.orthogonalize();
}

Transform3D Transform3D::looking_at(const Vector3 &p_target, const Vector3 &p_up, bool p_use_model_front) const {
	return Transform3D(Basis::looking_at(p_target - origin, p_up, p_use_model_front), origin);
}

void Transform3D::place_looking_at(const Vector3 &p_eye, const Vector3 &p_target, const Vector3 &p_up, bool p_use_model_front) {
	basis = Basis::looking_at(p_target - p_eye, p_up, p_use_model_front);
	origin = p_eye;
}

Transform3D Transform3D::interpolate_with(const Transform3D &p_transform, real_t p_weight) const {
	const Vector3 src_scale = basis.get_scale();
	const Quaternion src_rot = basis.get_rotation_quaternion();
	const Vector3 dst_scale = p_transform.basis.get_scale();
	const Quaternion dst_rot = p_transform.basis.get_rotation_quaternion();

	Transform3D interp;
	interp.basis.set_quaternion_scale(src_rot.slerp(dst_rot, p_weight).normalized(), src_scale.lerp(dst_scale, p_weight));
	interp.origin = origin.lerp(p_transform.origin, p_weight);
	return interp;
}

bool Transform3D::is_equal_approx(const Transform3D &p_transform) const {
	return basis.is_equal_approx(p_transform.basis) && origin.is_equal_approx(p_transform.origin);
}

bool Transform3D::is_same(const Transform3D &p_transform) const {
	return basis.is_same(p_transform.basis) && origin.is_same(p_transform.origin);
}

bool Transform3D::is_finite() const {
	return basis.is_finite() && origin.is_finite();
}

AABB Transform3D::xform_inverse(const AABB &p_aabb) const {
	const Vector3 &p = p_aabb.position;
	const Vector3 e = p_aabb.position + p_aabb.size;
	const Vector3 vertices[8] = {
		Vector3(e.x, e.y, e.z),
		Vector3(e.x, e.y, p.z),
		Vector3(e.x, p.y, e.z),
		Vector3(e.x, p.y, p.z),
		Vector3(p.x, e.y, e.z),
		Vector3(p.x, e.y, p.z),
		Vector3(p.x, p.y, e.z),
		Vector3(p.x, p.y, p.z)
	};

	AABB ret;
	ret.position = xform_inverse(vertices[0]);
	for (int i = 1; i < 8; i++) {
		ret.expand_in_place(xform_inverse(vertices[i]));
	}
	return ret;
}

Plane Transform3D::xform(const Plane &p_plane) const {
	// Normals move with the inverse transpose of the basis.
	const Basis b = basis.inverse().transposed();
	const Vector3 point = xform(p_plane.normal * p_plane.d);
	const Vector3 normal = b.xform(p_plane.normal).normalized();
	return Plane(normal, normal.dot(point));
}

Plane Transform3D::xform_inverse(const Plane &p_plane) const {
	// The inverse transform's inverse-transpose basis is the transposed basis.
	const Transform3D inv = affine_inverse();
	const Vector3 point = inv.xform(p_plane.normal * p_plane.d);
	const Vector3 normal = basis.transposed().xform(p_plane.normal).normalized();
	return Plane(normal, normal.dot(point));
}

Transform3D::operator String() const {
	return "[X: " + String(basis.get_column(0)) + ", Y: " + String(basis.get_column(1)) + ", Z: " + String(basis.get_column(2)) + ", O: " + String(origin) + "]";
}
