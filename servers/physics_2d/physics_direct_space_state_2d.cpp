// The 2D direct space state: the script forms of the six queries, which take
// the parameter objects and build dictionaries and arrays from the records.

#include "servers/physics_2d/physics_direct_space_state_2d.h"

#include "servers/physics_2d/physics_query_parameters_2d.h"

#include "core/object/class_db_binding.h"

namespace {

// The object attached to a result, looked up by its id so that a collider
// freed since the query (or a stale pointer written by an engine) is never
// touched.
Variant ps2d_collider_value(ObjectID p_id) {
	return Variant(ObjectDB::get_instance(p_id));
}

// True when a script's result count may size a buffer; otherwise reported
// as the wrapper p_function.
bool ps2d_result_count_allowed(const char *p_function, int p_max_results) {
	if (p_max_results > PhysicsDirectSpaceState2D::MAX_SCRIPT_QUERY_RESULTS) {
		_err_print_error_string(p_function, __FILE__, __LINE__, vformat("Too many results asked for: %d; at most %d may be asked for in one query.", p_max_results, PhysicsDirectSpaceState2D::MAX_SCRIPT_QUERY_RESULTS));
		return false;
	}
	return true;
}

// The count an engine reported, limited to the entries the buffer holds; a
// count outside it is reported as the wrapper p_function.
int ps2d_clamp_count(const char *p_function, int p_count, int p_capacity) {
	if (p_count < 0 || p_count > p_capacity) {
		_err_print_error_string(p_function, __FILE__, __LINE__, vformat("The physics engine reported %d results for a buffer of %d.", p_count, p_capacity));
		return CLAMP(p_count, 0, p_capacity);
	}
	return p_count;
}

TypedArray<Dictionary> ps2d_shape_results(const Vector<PhysicsDirectSpaceState2D::ShapeResult> &p_results, int p_count) {
	TypedArray<Dictionary> array;
	array.resize(p_count);
	for (int i = 0; i < p_count; i++) {
		const PhysicsDirectSpaceState2D::ShapeResult &result = p_results[i];
		Dictionary d;
		d[String("rid")] = result.rid;
		d[String("collider_id")] = result.collider_id;
		d[String("collider")] = ps2d_collider_value(result.collider_id);
		d[String("shape")] = result.shape;
		array[i] = d;
	}
	return array;
}

} // namespace

Dictionary PhysicsDirectSpaceState2D::_intersect_ray(const Ref<PhysicsRayQueryParameters2D> &p_ray_query) {
	if (p_ray_query.is_null()) {
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Required object \"rp_ray_query\" is null.");
		return Dictionary();
	}

	RayResult result;
	if (!intersect_ray(p_ray_query->get_parameters(), result)) {
		return Dictionary();
	}

	Dictionary d;
	d[String("position")] = result.position;
	d[String("normal")] = result.normal;
	d[String("collider_id")] = result.collider_id;
	d[String("collider")] = ps2d_collider_value(result.collider_id);
	d[String("shape")] = result.shape;
	d[String("rid")] = result.rid;
	return d;
}

TypedArray<Dictionary> PhysicsDirectSpaceState2D::_intersect_point(const Ref<PhysicsPointQueryParameters2D> &p_point_query, int p_max_results) {
	if (p_point_query.is_null()) {
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Required object \"rp_point_query\" is null.");
		return TypedArray<Dictionary>();
	}
	if (!ps2d_result_count_allowed(FUNCTION_STR, p_max_results)) {
		return TypedArray<Dictionary>();
	}

	Vector<ShapeResult> results;
	results.resize(p_max_results);
	const int count = intersect_point(p_point_query->get_parameters(), results.ptrw(), results.size());
	return ps2d_shape_results(results, ps2d_clamp_count(FUNCTION_STR, count, results.size()));
}

TypedArray<Dictionary> PhysicsDirectSpaceState2D::_intersect_shape(const Ref<PhysicsShapeQueryParameters2D> &p_shape_query, int p_max_results) {
	if (p_shape_query.is_null()) {
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Required object \"rp_shape_query\" is null.");
		return TypedArray<Dictionary>();
	}
	if (!ps2d_result_count_allowed(FUNCTION_STR, p_max_results)) {
		return TypedArray<Dictionary>();
	}

	Vector<ShapeResult> results;
	results.resize(p_max_results);
	const int count = intersect_shape(p_shape_query->get_parameters(), results.ptrw(), results.size());
	return ps2d_shape_results(results, ps2d_clamp_count(FUNCTION_STR, count, results.size()));
}

Vector<float> PhysicsDirectSpaceState2D::_cast_motion(const Ref<PhysicsShapeQueryParameters2D> &p_shape_query) {
	if (p_shape_query.is_null()) {
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Required object \"rp_shape_query\" is null.");
		return Vector<float>();
	}

	// Preset to full freedom: an override that answers true without writing
	// them never hands back uninitialised values.
	float closest_safe = 1.0f;
	float closest_unsafe = 1.0f;
	if (!cast_motion(p_shape_query->get_parameters(), closest_safe, closest_unsafe)) {
		return Vector<float>();
	}

	Vector<float> ret;
	ret.resize(2);
	ret.write[0] = closest_safe;
	ret.write[1] = closest_unsafe;
	return ret;
}

TypedArray<Vector2> PhysicsDirectSpaceState2D::_collide_shape(const Ref<PhysicsShapeQueryParameters2D> &p_shape_query, int p_max_results) {
	if (p_shape_query.is_null()) {
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Required object \"rp_shape_query\" is null.");
		return TypedArray<Vector2>();
	}
	if (!ps2d_result_count_allowed(FUNCTION_STR, p_max_results)) {
		return TypedArray<Vector2>();
	}

	Vector<Vector2> results;
	// A negative count reaches the container as it is, which refuses it.
	results.resize(p_max_results < 0 ? p_max_results : p_max_results * 2);
	// The engine is given the pairs the buffer really holds, so that it
	// never writes past it.
	const int pair_capacity = results.size() / 2;
	int result_count = 0;
	TypedArray<Vector2> ret;
	if (!collide_shape(p_shape_query->get_parameters(), results.ptrw(), pair_capacity, result_count)) {
		return ret;
	}

	const int count = ps2d_clamp_count(FUNCTION_STR, result_count, pair_capacity);
	ret.resize(count * 2);
	for (int i = 0; i < count * 2; i++) {
		ret[i] = results[i];
	}
	return ret;
}

Dictionary PhysicsDirectSpaceState2D::_get_rest_info(const Ref<PhysicsShapeQueryParameters2D> &p_shape_query) {
	if (p_shape_query.is_null()) {
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Required object \"rp_shape_query\" is null.");
		return Dictionary();
	}

	ShapeRestInfo rest_info_result;
	if (!rest_info(p_shape_query->get_parameters(), &rest_info_result)) {
		return Dictionary();
	}

	Dictionary r;
	r[String("point")] = rest_info_result.point;
	r[String("normal")] = rest_info_result.normal;
	r[String("rid")] = rest_info_result.rid;
	r[String("collider_id")] = rest_info_result.collider_id;
	r[String("shape")] = rest_info_result.shape;
	r[String("linear_velocity")] = rest_info_result.linear_velocity;
	return r;
}

void PhysicsDirectSpaceState2D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("intersect_point"), &PhysicsDirectSpaceState2D::_intersect_point, DEFVAL(32));
	ClassDB::bind_method(D_METHOD("intersect_ray"), &PhysicsDirectSpaceState2D::_intersect_ray);
	ClassDB::bind_method(D_METHOD("intersect_shape"), &PhysicsDirectSpaceState2D::_intersect_shape, DEFVAL(32));
	ClassDB::bind_method(D_METHOD("cast_motion"), &PhysicsDirectSpaceState2D::_cast_motion);
	ClassDB::bind_method(D_METHOD("collide_shape"), &PhysicsDirectSpaceState2D::_collide_shape, DEFVAL(32));
	ClassDB::bind_method(D_METHOD("get_rest_info"), &PhysicsDirectSpaceState2D::_get_rest_info);
}
