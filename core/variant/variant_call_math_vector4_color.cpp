// The methods of Vector4, Vector4i, Plane, Quaternion and Color, in the order
// in which each type's method list reports them.

#include "core/variant/builtin_method_binders.h"

#include "core/math/color.h"
#include "core/math/plane.h"
#include "core/math/quaternion.h"
#include "core/math/vector4.h"
#include "core/math/vector4i.h"

static void register_vector4_methods() {
	bind_builtin_method<&Vector4::min_axis_index>("min_axis_index");
	bind_builtin_method<&Vector4::max_axis_index>("max_axis_index");
	bind_builtin_method<&Vector4::length>("length");
	bind_builtin_method<&Vector4::length_squared>("length_squared");
	bind_builtin_method<&Vector4::abs>("abs");
	bind_builtin_method<&Vector4::sign>("sign");
	bind_builtin_method<&Vector4::floor>("floor");
	bind_builtin_method<&Vector4::ceil>("ceil");
	bind_builtin_method<&Vector4::round>("round");
	bind_builtin_method<&Vector4::lerp>("lerp");
	bind_builtin_method<&Vector4::cubic_interpolate>("cubic_interpolate");
	bind_builtin_method<&Vector4::cubic_interpolate_in_time>("cubic_interpolate_in_time");
	bind_builtin_method<&Vector4::posmod>("posmod");
	bind_builtin_method<&Vector4::posmodv>("posmodv");
	bind_builtin_method<&Vector4::snapped>("snapped");
	bind_builtin_method<&Vector4::snappedf>("snappedf");
	bind_builtin_method<&Vector4::clamp>("clamp");
	bind_builtin_method<&Vector4::clampf>("clampf");
	bind_builtin_method<&Vector4::normalized>("normalized");
	bind_builtin_method<&Vector4::is_normalized>("is_normalized");
	bind_builtin_method<&Vector4::direction_to>("direction_to");
	bind_builtin_method<&Vector4::distance_to>("distance_to");
	bind_builtin_method<&Vector4::distance_squared_to>("distance_squared_to");
	bind_builtin_method<&Vector4::dot>("dot");
	bind_builtin_method<&Vector4::inverse>("inverse");
	bind_builtin_method<&Vector4::is_equal_approx>("is_equal_approx");
	bind_builtin_method<&Vector4::is_zero_approx>("is_zero_approx");
	bind_builtin_method<&Vector4::is_finite>("is_finite");
	bind_builtin_method<&Vector4::min>("min");
	bind_builtin_method<&Vector4::minf>("minf");
	bind_builtin_method<&Vector4::max>("max");
	bind_builtin_method<&Vector4::maxf>("maxf");
}

static void register_vector4i_methods() {
	bind_builtin_method<&Vector4i::min_axis_index>("min_axis_index");
	bind_builtin_method<&Vector4i::max_axis_index>("max_axis_index");
	bind_builtin_method<&Vector4i::length>("length");
	bind_builtin_method<&Vector4i::length_squared>("length_squared");
	bind_builtin_method<&Vector4i::sign>("sign");
	bind_builtin_method<&Vector4i::abs>("abs");
	bind_builtin_method<&Vector4i::clamp>("clamp");
	bind_builtin_method<&Vector4i::clampi>("clampi");
	bind_builtin_method<&Vector4i::snapped>("snapped");
	bind_builtin_method<&Vector4i::snappedi>("snappedi");
	bind_builtin_method<&Vector4i::min>("min");
	bind_builtin_method<&Vector4i::mini>("mini");
	bind_builtin_method<&Vector4i::max>("max");
	bind_builtin_method<&Vector4i::maxi>("maxi");
	bind_builtin_method<&Vector4i::distance_to>("distance_to");
	bind_builtin_method<&Vector4i::distance_squared_to>("distance_squared_to");
}

static void register_plane_methods() {
	bind_builtin_method<&Plane::normalized>("normalized");
	bind_builtin_method<&Plane::get_center>("get_center");
	bind_builtin_method<&Plane::is_equal_approx>("is_equal_approx");
	bind_builtin_method<&Plane::is_finite>("is_finite");
	bind_builtin_method<&Plane::is_point_over>("is_point_over");
	bind_builtin_method<&Plane::distance_to>("distance_to");
	bind_builtin_method<&Plane::has_point>("has_point", make_default_arguments(0.00001));
	bind_builtin_method<&Plane::project>("project");
	// The point, or nil when there is none.
	bind_builtin_method<&Plane::intersect_3_bind>("intersect_3");
	bind_builtin_method<&Plane::intersects_ray_bind>("intersects_ray");
	bind_builtin_method<&Plane::intersects_segment_bind>("intersects_segment");
}

static void register_quaternion_methods() {
	bind_builtin_method<&Quaternion::length>("length");
	bind_builtin_method<&Quaternion::length_squared>("length_squared");
	bind_builtin_method<&Quaternion::normalized>("normalized");
	bind_builtin_method<&Quaternion::is_normalized>("is_normalized");
	bind_builtin_method<&Quaternion::is_equal_approx>("is_equal_approx");
	bind_builtin_method<&Quaternion::is_finite>("is_finite");
	bind_builtin_method<&Quaternion::inverse>("inverse");
	bind_builtin_method<&Quaternion::log>("log");
	bind_builtin_method<&Quaternion::exp>("exp");
	bind_builtin_method<&Quaternion::angle_to>("angle_to");
	bind_builtin_method<&Quaternion::dot>("dot");
	bind_builtin_method<&Quaternion::slerp>("slerp");
	bind_builtin_method<&Quaternion::slerpni>("slerpni");
	bind_builtin_method<&Quaternion::spherical_cubic_interpolate>("spherical_cubic_interpolate");
	bind_builtin_method<&Quaternion::spherical_cubic_interpolate_in_time>("spherical_cubic_interpolate_in_time");
	// The order is an EulerOrder value; an unknown one is reported by the operation.
	bind_builtin_method<&Quaternion::get_euler>("get_euler", make_default_arguments((int64_t)EULER_ORDER_YXZ));
	bind_builtin_static_method<&Quaternion::from_euler>(Variant::QUATERNION, "from_euler");
	bind_builtin_method<&Quaternion::get_axis>("get_axis");
	bind_builtin_method<&Quaternion::get_angle>("get_angle");
}

static void register_color_methods() {
	// The 32-bit packings reach scripts zero-extended, the 64-bit ones as
	// their bit pattern.
	bind_builtin_method<&Color::to_argb32>("to_argb32");
	bind_builtin_method<&Color::to_abgr32>("to_abgr32");
	bind_builtin_method<&Color::to_rgba32>("to_rgba32");
	bind_builtin_method<&Color::to_argb64>("to_argb64");
	bind_builtin_method<&Color::to_abgr64>("to_abgr64");
	bind_builtin_method<&Color::to_rgba64>("to_rgba64");
	bind_builtin_method<&Color::to_html>("to_html", make_default_arguments(true));
	bind_builtin_method<&Color::clamp>("clamp", make_default_arguments(Color(0, 0, 0, 0), Color(1, 1, 1, 1)));
	bind_builtin_method<&Color::inverted>("inverted");
	bind_builtin_method<&Color::lerp>("lerp");
	bind_builtin_method<&Color::lightened>("lightened");
	bind_builtin_method<&Color::darkened>("darkened");
	bind_builtin_method<&Color::blend>("blend");
	bind_builtin_method<&Color::get_luminance>("get_luminance");
	bind_builtin_method<&Color::srgb_to_linear>("srgb_to_linear");
	bind_builtin_method<&Color::linear_to_srgb>("linear_to_srgb");
	bind_builtin_method<&Color::is_equal_approx>("is_equal_approx");

	// hex and from_rgbe9995 take the low 32 bits of their int, hex64 and
	// from_rgba8 all 64.
	bind_builtin_static_method<&Color::hex>(Variant::COLOR, "hex");
	bind_builtin_static_method<&Color::hex64>(Variant::COLOR, "hex64");
	bind_builtin_static_method<&Color::html>(Variant::COLOR, "html");
	bind_builtin_static_method<&Color::html_is_valid>(Variant::COLOR, "html_is_valid");
	bind_builtin_static_method<&Color::from_string>(Variant::COLOR, "from_string");
	bind_builtin_static_method<&Color::from_hsv>(Variant::COLOR, "from_hsv", make_default_arguments(1.0));
	bind_builtin_static_method<&Color::from_ok_hsl>(Variant::COLOR, "from_ok_hsl", make_default_arguments(1.0));
	bind_builtin_static_method<&Color::from_rgbe9995>(Variant::COLOR, "from_rgbe9995");
	bind_builtin_static_method<&Color::from_rgba8>(Variant::COLOR, "from_rgba8", make_default_arguments((int32_t)255));
}

void register_math_methods_vector4_to_color() {
	register_vector4_methods();
	register_vector4i_methods();
	register_plane_methods();
	register_quaternion_methods();
	register_color_methods();
}
