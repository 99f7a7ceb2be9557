// The method tables of RID, the transforms, Basis, AABB and Projection. The
// scripts see the copy forms of the operations (a new value); the in-place
// forms are reached through them and through the members.

#include "core/variant/builtin_method_binders.h"

#include "core/math/aabb.h"
#include "core/math/basis.h"
#include "core/math/plane.h"
#include "core/math/projection.h"
#include "core/math/rect2.h"
#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"
#include "core/templates/rid.h"

namespace {

// The plane index comes from a script: only the six planes exist.
Plane projection_get_projection_plane(const Projection &p_self, int64_t p_plane) {
	ERR_FAIL_INDEX_V(p_plane, (int64_t)Projection::PLANE_BOTTOM + 1, Plane());
	return p_self.get_projection_plane((Projection::Planes)p_plane);
}

// The script form takes flip_y only.
Projection projection_create_depth_correction(bool p_flip_y) {
	return Projection::create_depth_correction(p_flip_y);
}

using BasisRotated = Basis (Basis::*)(const Vector3 &, real_t) const;

void register_rid_methods() {
	bind_builtin_method<&RID::is_valid>("is_valid");
	bind_builtin_method<&RID::get_id>("get_id");
}

void register_transform2d_methods() {
	bind_builtin_method<&Transform2D::inverse>("inverse");
	bind_builtin_method<&Transform2D::affine_inverse>("affine_inverse");
	bind_builtin_method<&Transform2D::get_rotation>("get_rotation");
	bind_builtin_method<&Transform2D::get_origin>("get_origin");
	bind_builtin_method<&Transform2D::get_scale>("get_scale");
	bind_builtin_method<&Transform2D::get_skew>("get_skew");
	bind_builtin_method<&Transform2D::orthonormalized>("orthonormalized");
	bind_builtin_method<&Transform2D::rotated>("rotated");
	bind_builtin_method<&Transform2D::rotated_local>("rotated_local");
	bind_builtin_method<&Transform2D::scaled>("scaled");
	bind_builtin_method<&Transform2D::scaled_local>("scaled_local");
	bind_builtin_method<&Transform2D::translated>("translated");
	bind_builtin_method<&Transform2D::translated_local>("translated_local");
	bind_builtin_method<&Transform2D::without_origin>("without_origin");
	bind_builtin_method<&Transform2D::determinant>("determinant");
	bind_builtin_method<&Transform2D::basis_xform>("basis_xform");
	bind_builtin_method<&Transform2D::basis_xform_inv>("basis_xform_inv");
	bind_builtin_method<&Transform2D::interpolate_with>("interpolate_with");
	bind_builtin_method<&Transform2D::is_conformal>("is_conformal");
	bind_builtin_method<&Transform2D::is_equal_approx>("is_equal_approx");
	bind_builtin_method<&Transform2D::is_finite>("is_finite");
	bind_builtin_method<&Transform2D::looking_at>("looking_at");
}

// In the order scripts list them.
void register_basis_methods() {
	bind_builtin_method<&Basis::inverse>("inverse");
	bind_builtin_method<&Basis::transposed>("transposed");
	bind_builtin_method<&Basis::orthonormalized>("orthonormalized");
	bind_builtin_method<&Basis::determinant>("determinant");
	bind_builtin_method<static_cast<BasisRotated>(&Basis::rotated)>("rotated");
	bind_builtin_method<&Basis::scaled>("scaled");
	bind_builtin_method<&Basis::scaled_local>("scaled_local");
	bind_builtin_method<&Basis::get_scale>("get_scale");
	// The order is an EulerOrder value; an unknown one is reported by the operation.
	bind_builtin_method<&Basis::get_euler>("get_euler", make_default_arguments((int64_t)EULER_ORDER_YXZ));
	bind_builtin_method<&Basis::tdotx>("tdotx");
	bind_builtin_method<&Basis::tdoty>("tdoty");
	bind_builtin_method<&Basis::tdotz>("tdotz");
	bind_builtin_method<&Basis::slerp>("slerp");
	bind_builtin_method<&Basis::is_conformal>("is_conformal");
	bind_builtin_method<&Basis::is_equal_approx>("is_equal_approx");
	bind_builtin_method<&Basis::is_finite>("is_finite");
	bind_builtin_method<&Basis::get_rotation_quaternion>("get_rotation_quaternion");
	bind_builtin_static_method<&Basis::looking_at>(Variant::BASIS, "looking_at", make_default_arguments(Vector3(0, 1, 0), false));
	bind_builtin_static_method<&Basis::from_scale>(Variant::BASIS, "from_scale");
	bind_builtin_static_method<&Basis::from_euler>(Variant::BASIS, "from_euler", make_default_arguments((int64_t)EULER_ORDER_YXZ));
}

void register_aabb_methods() {
	bind_builtin_method<&AABB::abs>("abs");
	bind_builtin_method<&AABB::get_center>("get_center");
	bind_builtin_method<&AABB::get_volume>("get_volume");
	bind_builtin_method<&AABB::has_volume>("has_volume");
	bind_builtin_method<&AABB::has_surface>("has_surface");
	bind_builtin_method<&AABB::has_point>("has_point");
	bind_builtin_method<&AABB::is_equal_approx>("is_equal_approx");
	bind_builtin_method<&AABB::is_finite>("is_finite");
	bind_builtin_method<&AABB::intersects>("intersects");
	bind_builtin_method<&AABB::encloses>("encloses");
	bind_builtin_method<&AABB::intersects_plane>("intersects_plane");
	bind_builtin_method<&AABB::intersection>("intersection");
	bind_builtin_method<&AABB::merge>("merge");
	bind_builtin_method<&AABB::expand>("expand");
	bind_builtin_method<&AABB::grow>("grow");
	bind_builtin_method<&AABB::get_support>("get_support");
	bind_builtin_method<&AABB::get_longest_axis>("get_longest_axis");
	bind_builtin_method<&AABB::get_longest_axis_index>("get_longest_axis_index");
	bind_builtin_method<&AABB::get_longest_axis_size>("get_longest_axis_size");
	bind_builtin_method<&AABB::get_shortest_axis>("get_shortest_axis");
	bind_builtin_method<&AABB::get_shortest_axis_index>("get_shortest_axis_index");
	bind_builtin_method<&AABB::get_shortest_axis_size>("get_shortest_axis_size");
	bind_builtin_method<&AABB::get_endpoint>("get_endpoint");
	// The hit point, or nil when there is none.
	bind_builtin_method<&AABB::intersects_segment_bind>("intersects_segment");
	bind_builtin_method<&AABB::intersects_ray_bind>("intersects_ray");
}

void register_transform3d_methods() {
	bind_builtin_method<&Transform3D::inverse>("inverse");
	bind_builtin_method<&Transform3D::affine_inverse>("affine_inverse");
	bind_builtin_method<&Transform3D::orthonormalized>("orthonormalized");
	bind_builtin_method<&Transform3D::rotated>("rotated");
	bind_builtin_method<&Transform3D::rotated_local>("rotated_local");
	bind_builtin_method<&Transform3D::scaled>("scaled");
	bind_builtin_method<&Transform3D::scaled_local>("scaled_local");
	bind_builtin_method<&Transform3D::translated>("translated");
	bind_builtin_method<&Transform3D::translated_local>("translated_local");
	bind_builtin_method<&Transform3D::looking_at>("looking_at", make_default_arguments(Vector3(0, 1, 0), false));
	bind_builtin_method<&Transform3D::interpolate_with>("interpolate_with");
	bind_builtin_method<&Transform3D::is_equal_approx>("is_equal_approx");
	bind_builtin_method<&Transform3D::is_finite>("is_finite");
}

// The builders first, then the queries, in the order scripts list them.
void register_projection_methods() {
	bind_builtin_static_method<&projection_create_depth_correction>(Variant::PROJECTION, "create_depth_correction");
	bind_builtin_static_method<&Projection::create_light_atlas_rect>(Variant::PROJECTION, "create_light_atlas_rect");
	bind_builtin_static_method<&Projection::create_perspective>(Variant::PROJECTION, "create_perspective", make_default_arguments(false));
	bind_builtin_static_method<&Projection::create_perspective_hmd>(Variant::PROJECTION, "create_perspective_hmd");
	bind_builtin_static_method<&Projection::create_for_hmd>(Variant::PROJECTION, "create_for_hmd");
	bind_builtin_static_method<&Projection::create_orthogonal>(Variant::PROJECTION, "create_orthogonal");
	bind_builtin_static_method<&Projection::create_orthogonal_aspect>(Variant::PROJECTION, "create_orthogonal_aspect", make_default_arguments(false));
	bind_builtin_static_method<&Projection::create_frustum>(Variant::PROJECTION, "create_frustum");
	bind_builtin_static_method<&Projection::create_frustum_aspect>(Variant::PROJECTION, "create_frustum_aspect", make_default_arguments(false));
	bind_builtin_static_method<&Projection::create_fit_aabb>(Variant::PROJECTION, "create_fit_aabb");
	bind_builtin_method<&Projection::determinant>("determinant");
	bind_builtin_method<&Projection::perspective_znear_adjusted>("perspective_znear_adjusted");
	bind_builtin_method<&projection_get_projection_plane>("get_projection_plane");
	bind_builtin_method<&Projection::flipped_y>("flipped_y");
	bind_builtin_method<&Projection::jitter_offseted>("jitter_offseted");
	bind_builtin_static_method<&Projection::get_fovy>(Variant::PROJECTION, "get_fovy");
	bind_builtin_method<&Projection::get_z_far>("get_z_far");
	bind_builtin_method<&Projection::get_z_near>("get_z_near");
	bind_builtin_method<&Projection::get_aspect>("get_aspect");
	bind_builtin_method<&Projection::get_fov>("get_fov");
	bind_builtin_method<&Projection::is_orthogonal>("is_orthogonal");
	bind_builtin_method<&Projection::get_viewport_half_extents>("get_viewport_half_extents");
	bind_builtin_method<&Projection::get_far_plane_half_extents>("get_far_plane_half_extents");
	bind_builtin_method<&Projection::inverse>("inverse");
	bind_builtin_method<&Projection::get_pixels_per_meter>("get_pixels_per_meter");
	bind_builtin_method<&Projection::get_lod_multiplier>("get_lod_multiplier");
}

} // namespace

// Registered in the types' order: RID, Transform2D, AABB, Basis, Transform3D, Projection.
void register_misc_methods_math() {
	register_rid_methods();
	register_transform2d_methods();
	register_aabb_methods();
	register_basis_methods();
	register_transform3d_methods();
	register_projection_methods();
}
