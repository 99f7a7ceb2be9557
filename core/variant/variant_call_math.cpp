// The methods of the math types, registered in a fixed type order; this file
// holds the vectors and rectangles.
//
// Each type's rows are registered in the order scripts list them. Integer
// vectors and rectangles take their int arguments as 32-bit values (the low
// bits of the script's integer) and wrap or saturate in the operations
// themselves, so no argument reaches undefined behaviour.

#include "core/variant/builtin_method_binders.h"

#include "core/math/basis.h"
#include "core/math/rect2.h"
#include "core/math/rect2i.h"
#include "core/math/vector2.h"
#include "core/math/vector2i.h"
#include "core/math/vector3.h"
#include "core/math/vector3i.h"

static void register_vector2_methods() {
	bind_builtin_method<&Vector2::angle>("angle");
	bind_builtin_method<&Vector2::angle_to>("angle_to");
	bind_builtin_method<&Vector2::angle_to_point>("angle_to_point");
	bind_builtin_method<&Vector2::direction_to>("direction_to");
	bind_builtin_method<&Vector2::distance_to>("distance_to");
	bind_builtin_method<&Vector2::distance_squared_to>("distance_squared_to");
	bind_builtin_method<&Vector2::length>("length");
	bind_builtin_method<&Vector2::length_squared>("length_squared");
	bind_builtin_method<&Vector2::limit_length>("limit_length", make_default_arguments(1.0));
	bind_builtin_method<&Vector2::normalized>("normalized");
	bind_builtin_method<&Vector2::is_normalized>("is_normalized");
	bind_builtin_method<&Vector2::is_equal_approx>("is_equal_approx");
	bind_builtin_method<&Vector2::is_zero_approx>("is_zero_approx");
	bind_builtin_method<&Vector2::is_finite>("is_finite");
	bind_builtin_method<&Vector2::posmod>("posmod");
	bind_builtin_method<&Vector2::posmodv>("posmodv");
	bind_builtin_method<&Vector2::project>("project");
	bind_builtin_method<&Vector2::lerp>("lerp");
	bind_builtin_method<&Vector2::slerp>("slerp");
	bind_builtin_method<&Vector2::cubic_interpolate>("cubic_interpolate");
	bind_builtin_method<&Vector2::cubic_interpolate_in_time>("cubic_interpolate_in_time");
	bind_builtin_method<&Vector2::bezier_interpolate>("bezier_interpolate");
	bind_builtin_method<&Vector2::bezier_derivative>("bezier_derivative");
	bind_builtin_method<&Vector2::max_axis_index>("max_axis_index");
	bind_builtin_method<&Vector2::min_axis_index>("min_axis_index");
	bind_builtin_method<&Vector2::move_toward>("move_toward");
	bind_builtin_method<&Vector2::rotated>("rotated");
	bind_builtin_method<&Vector2::orthogonal>("orthogonal");
	bind_builtin_method<&Vector2::floor>("floor");
	bind_builtin_method<&Vector2::ceil>("ceil");
	bind_builtin_method<&Vector2::round>("round");
	bind_builtin_method<&Vector2::aspect>("aspect");
	bind_builtin_method<&Vector2::dot>("dot");
	bind_builtin_method<&Vector2::slide>("slide");
	bind_builtin_method<&Vector2::bounce>("bounce");
	bind_builtin_method<&Vector2::reflect>("reflect");
	bind_builtin_method<&Vector2::cross>("cross");
	bind_builtin_method<&Vector2::abs>("abs");
	bind_builtin_method<&Vector2::sign>("sign");
	bind_builtin_method<&Vector2::clamp>("clamp");
	bind_builtin_method<&Vector2::clampf>("clampf");
	bind_builtin_method<&Vector2::snapped>("snapped");
	bind_builtin_method<&Vector2::snappedf>("snappedf");
	bind_builtin_method<&Vector2::min>("min");
	bind_builtin_method<&Vector2::minf>("minf");
	bind_builtin_method<&Vector2::max>("max");
	bind_builtin_method<&Vector2::maxf>("maxf");
	bind_builtin_static_method<&Vector2::from_angle>(Variant::VECTOR2, "from_angle");
}

static void register_vector2i_methods() {
	bind_builtin_method<&Vector2i::aspect>("aspect");
	bind_builtin_method<&Vector2i::max_axis_index>("max_axis_index");
	bind_builtin_method<&Vector2i::min_axis_index>("min_axis_index");
	bind_builtin_method<&Vector2i::distance_to>("distance_to");
	bind_builtin_method<&Vector2i::distance_squared_to>("distance_squared_to");
	bind_builtin_method<&Vector2i::length>("length");
	bind_builtin_method<&Vector2i::length_squared>("length_squared");
	bind_builtin_method<&Vector2i::sign>("sign");
	bind_builtin_method<&Vector2i::abs>("abs");
	bind_builtin_method<&Vector2i::clamp>("clamp");
	bind_builtin_method<&Vector2i::clampi>("clampi");
	bind_builtin_method<&Vector2i::snapped>("snapped");
	bind_builtin_method<&Vector2i::snappedi>("snappedi");
	bind_builtin_method<&Vector2i::min>("min");
	bind_builtin_method<&Vector2i::mini>("mini");
	bind_builtin_method<&Vector2i::max>("max");
	bind_builtin_method<&Vector2i::maxi>("maxi");
}

static void register_rect2_methods() {
	bind_builtin_method<&Rect2::get_center>("get_center");
	bind_builtin_method<&Rect2::get_area>("get_area");
	bind_builtin_method<&Rect2::has_area>("has_area");
	bind_builtin_method<&Rect2::has_point>("has_point");
	bind_builtin_method<&Rect2::is_equal_approx>("is_equal_approx");
	bind_builtin_method<&Rect2::is_finite>("is_finite");
	// The flag says whether rectangles that only touch intersect.
	bind_builtin_method<&Rect2::intersects>("intersects", make_default_arguments(false));
	bind_builtin_method<&Rect2::encloses>("encloses");
	bind_builtin_method<&Rect2::intersection>("intersection");
	bind_builtin_method<&Rect2::merge>("merge");
	bind_builtin_method<&Rect2::expand>("expand");
	bind_builtin_method<&Rect2::get_support>("get_support");
	bind_builtin_method<&Rect2::grow>("grow");
	// The side as an unsigned 32-bit value: 0 left, 1 top, 2 right, 3 bottom.
	bind_builtin_method<&Rect2::grow_side>("grow_side");
	bind_builtin_method<&Rect2::grow_individual>("grow_individual");
	bind_builtin_method<&Rect2::abs>("abs");
}

static void register_rect2i_methods() {
	bind_builtin_method<&Rect2i::get_center>("get_center");
	bind_builtin_method<&Rect2i::get_area>("get_area");
	bind_builtin_method<&Rect2i::has_area>("has_area");
	bind_builtin_method<&Rect2i::has_point>("has_point");
	bind_builtin_method<&Rect2i::intersects>("intersects");
	bind_builtin_method<&Rect2i::encloses>("encloses");
	bind_builtin_method<&Rect2i::intersection>("intersection");
	bind_builtin_method<&Rect2i::merge>("merge");
	bind_builtin_method<&Rect2i::expand>("expand");
	bind_builtin_method<&Rect2i::grow>("grow");
	bind_builtin_method<&Rect2i::grow_side>("grow_side");
	bind_builtin_method<&Rect2i::grow_individual>("grow_individual");
	bind_builtin_method<&Rect2i::abs>("abs");
}

static void register_vector3_methods() {
	bind_builtin_method<&Vector3::min_axis_index>("min_axis_index");
	bind_builtin_method<&Vector3::max_axis_index>("max_axis_index");
	bind_builtin_method<&Vector3::angle_to>("angle_to");
	bind_builtin_method<&Vector3::signed_angle_to>("signed_angle_to");
	bind_builtin_method<&Vector3::direction_to>("direction_to");
	bind_builtin_method<&Vector3::distance_to>("distance_to");
	bind_builtin_method<&Vector3::distance_squared_to>("distance_squared_to");
	bind_builtin_method<&Vector3::length>("length");
	bind_builtin_method<&Vector3::length_squared>("length_squared");
	bind_builtin_method<&Vector3::limit_length>("limit_length", make_default_arguments(1.0));
	bind_builtin_method<&Vector3::normalized>("normalized");
	bind_builtin_method<&Vector3::is_normalized>("is_normalized");
	bind_builtin_method<&Vector3::is_equal_approx>("is_equal_approx");
	bind_builtin_method<&Vector3::is_zero_approx>("is_zero_approx");
	bind_builtin_method<&Vector3::is_finite>("is_finite");
	bind_builtin_method<&Vector3::inverse>("inverse");
	bind_builtin_method<&Vector3::clamp>("clamp");
	bind_builtin_method<&Vector3::clampf>("clampf");
	bind_builtin_method<&Vector3::snapped>("snapped");
	bind_builtin_method<&Vector3::snappedf>("snappedf");
	bind_builtin_method<&Vector3::rotated>("rotated");
	bind_builtin_method<&Vector3::lerp>("lerp");
	bind_builtin_method<&Vector3::slerp>("slerp");
	bind_builtin_method<&Vector3::cubic_interpolate>("cubic_interpolate");
	bind_builtin_method<&Vector3::cubic_interpolate_in_time>("cubic_interpolate_in_time");
	bind_builtin_method<&Vector3::bezier_interpolate>("bezier_interpolate");
	bind_builtin_method<&Vector3::bezier_derivative>("bezier_derivative");
	bind_builtin_method<&Vector3::move_toward>("move_toward");
	bind_builtin_method<&Vector3::dot>("dot");
	bind_builtin_method<&Vector3::cross>("cross");
	bind_builtin_method<&Vector3::outer>("outer");
	bind_builtin_method<&Vector3::abs>("abs");
	bind_builtin_method<&Vector3::floor>("floor");
	bind_builtin_method<&Vector3::ceil>("ceil");
	bind_builtin_method<&Vector3::round>("round");
	bind_builtin_method<&Vector3::posmod>("posmod");
	bind_builtin_method<&Vector3::posmodv>("posmodv");
	bind_builtin_method<&Vector3::project>("project");
	bind_builtin_method<&Vector3::slide>("slide");
	bind_builtin_method<&Vector3::bounce>("bounce");
	bind_builtin_method<&Vector3::reflect>("reflect");
	bind_builtin_method<&Vector3::sign>("sign");
	bind_builtin_method<&Vector3::octahedron_encode>("octahedron_encode");
	bind_builtin_method<&Vector3::min>("min");
	bind_builtin_method<&Vector3::minf>("minf");
	bind_builtin_method<&Vector3::max>("max");
	bind_builtin_method<&Vector3::maxf>("maxf");
	bind_builtin_static_method<&Vector3::octahedron_decode>(Variant::VECTOR3, "octahedron_decode");
}

static void register_vector3i_methods() {
	bind_builtin_method<&Vector3i::min_axis_index>("min_axis_index");
	bind_builtin_method<&Vector3i::max_axis_index>("max_axis_index");
	bind_builtin_method<&Vector3i::distance_to>("distance_to");
	bind_builtin_method<&Vector3i::distance_squared_to>("distance_squared_to");
	bind_builtin_method<&Vector3i::length>("length");
	bind_builtin_method<&Vector3i::length_squared>("length_squared");
	bind_builtin_method<&Vector3i::sign>("sign");
	bind_builtin_method<&Vector3i::abs>("abs");
	bind_builtin_method<&Vector3i::clamp>("clamp");
	bind_builtin_method<&Vector3i::clampi>("clampi");
	bind_builtin_method<&Vector3i::snapped>("snapped");
	bind_builtin_method<&Vector3i::snappedi>("snappedi");
	bind_builtin_method<&Vector3i::min>("min");
	bind_builtin_method<&Vector3i::mini>("mini");
	bind_builtin_method<&Vector3i::max>("max");
	bind_builtin_method<&Vector3i::maxi>("maxi");
}

void register_math_methods_vectors() {
	register_vector2_methods();
	register_vector2i_methods();
	register_rect2_methods();
	register_rect2i_methods();
	register_vector3_methods();
	register_vector3i_methods();
}

void register_builtin_methods_math() {
	register_math_methods_vectors();
	register_math_methods_vector4_to_color();
}
