// The direct space state's script-facing queries and their bindings.

#include "servers/physics_3d/physics_direct_space_state_3d.h"

#include "servers/physics_3d/physics_query_parameters_3d.h"

#include "core/object/class_db_binding.h"

namespace {

// The collider of a result as a script value: looked up by id, so that an
// object freed since the query gives null rather than a dangling pointer.
Variant collider_value(ObjectID p_id) {
	return Variant(ObjectDB::get_instance(p_id));
}

void report_null_query(const char *p_function, const char *p_message) {
	_err_print_error(p_function, __FILE__, __LINE__, p_message);
}

// The number of results a space reported, bounded by the room it was given:
// a space that claims more is reported and its surplus dropped, so that the
// results are never read past their buffer.
int bounded_count(const char *p_function, int p_count, int64_t p_room) {
	if (p_count < 0 || p_count > p_room) [[unlikely]] {
		_err_print_error_string(p_function, __FILE__, __LINE__, vformat("The space reported %d results for room of %d.", p_count, p_room));
		return p_count < 0 ? 0 : (int)p_room;
	}
	return p_count;
}

} // namespace

PhysicsDirectSpaceState3D::PhysicsDirectSpaceState3D() {}

Dictionary PhysicsDirectSpaceState3D::_intersect_ray(PhysicsRayQueryParameters3D *p_ray_query) {
	if (p_ray_query == nullptr) [[unlikely]] {
		report_null_query(FUNCTION_STR, "Required object \"rp_ray_query\" is null.");
		return Dictionary();
	}
	RayResult result;
	if (!intersect_ray(p_ray_query->get_parameters(), result)) {
		return Dictionary();
	}
	Dictionary d;
	d["position"] = result.position;
	d["normal"] = result.normal;
	d["face_index"] = result.face_index;
	d["collider_id"] = result.collider_id;
	d["collider"] = collider_value(result.collider_id);
	d["shape"] = result.shape;
	d["rid"] = result.rid;
	return d;
}

namespace {

TypedArray<Dictionary> shape_results_to_array(const Vector<PhysicsDirectSpaceState3D::ShapeResult> &p_results, int p_count) {
	TypedArray<Dictionary> r;
	r.resize(p_count);
	for (int i = 0; i < p_count; i++) {
		const PhysicsDirectSpaceState3D::ShapeResult &sr = p_results[i];
		Dictionary d;
		d["rid"] = sr.rid;
		d["collider_id"] = sr.collider_id;
		d["collider"] = collider_value(sr.collider_id);
		d["shape"] = sr.shape;
		r[i] = d;
	}
	return r;
}

} // namespace

TypedArray<Dictionary> PhysicsDirectSpaceState3D::_intersect_point(PhysicsPointQueryParameters3D *p_point_query, int p_max_results) {
	if (p_point_query == nullptr) [[unlikely]] {
		report_null_query(FUNCTION_STR, "Required object \"rp_point_query\" is null.");
		return TypedArray<Dictionary>();
	}
	Vector<ShapeResult> results;
	results.resize(p_max_results);
	const int count = intersect_point(p_point_query->get_parameters(), results.ptrw(), results.size());
	return shape_results_to_array(results, bounded_count(FUNCTION_STR, count, results.size()));
}

TypedArray<Dictionary> PhysicsDirectSpaceState3D::_intersect_shape(PhysicsShapeQueryParameters3D *p_shape_query, int p_max_results) {
	if (p_shape_query == nullptr) [[unlikely]] {
		report_null_query(FUNCTION_STR, "Required object \"rp_shape_query\" is null.");
		return TypedArray<Dictionary>();
	}
	Vector<ShapeResult> results;
	results.resize(p_max_results);
	const int count = intersect_shape(p_shape_query->get_parameters(), results.ptrw(), results.size());
	return shape_results_to_array(results, bounded_count(FUNCTION_STR, count, results.size()));
}

Vector<real_t> PhysicsDirectSpaceState3D::_cast_motion(PhysicsShapeQueryParameters3D *p_shape_query) {
	if (p_shape_query == nullptr) [[unlikely]] {
		report_null_query(FUNCTION_STR, "Required object \"rp_shape_query\" is null.");
		return Vector<real_t>();
	}
	real_t closest_safe = 1.0f;
	real_t closest_unsafe = 1.0f;
	if (!cast_motion(p_shape_query->get_parameters(), closest_safe, closest_unsafe)) {
		return Vector<real_t>();
	}
	Vector<real_t> ret;
	ret.resize(2);
	ret.write[0] = closest_safe;
	ret.write[1] = closest_unsafe;
	return ret;
}

TypedArray<Vector3> PhysicsDirectSpaceState3D::_collide_shape(PhysicsShapeQueryParameters3D *p_shape_query, int p_max_results) {
	if (p_shape_query == nullptr) [[unlikely]] {
		report_null_query(FUNCTION_STR, "Required object \"rp_shape_query\" is null.");
		return TypedArray<Vector3>();
	}
	Vector<Vector3> points;
	points.resize(int64_t(p_max_results) * 2);
	int count = 0;
	// The limit itself, unless the buffer could not be made that large.
	const int max_pairs = (int)MIN(int64_t(p_max_results), points.size() / 2);
	if (!collide_shape(p_shape_query->get_parameters(), points.ptrw(), max_pairs, count)) {
		return TypedArray<Vector3>();
	}
	count = bounded_count(FUNCTION_STR, count, points.size() / 2);
	TypedArray<Vector3> r;
	r.resize(count * 2);
	for (int i = 0; i < count * 2; i++) {
		r[i] = points[i];
	}
	return r;
}

Dictionary PhysicsDirectSpaceState3D::_get_rest_info(PhysicsShapeQueryParameters3D *p_shape_query) {
	if (p_shape_query == nullptr) [[unlikely]] {
		report_null_query(FUNCTION_STR, "Required object \"rp_shape_query\" is null.");
		return Dictionary();
	}
	ShapeRestInfo sri;
	if (!rest_info(p_shape_query->get_parameters(), &sri)) {
		return Dictionary();
	}
	Dictionary r;
	r["point"] = sri.point;
	r["normal"] = sri.normal;
	r["rid"] = sri.rid;
	r["collider_id"] = sri.collider_id;
	r["shape"] = sri.shape;
	r["linear_velocity"] = sri.linear_velocity;
	return r;
}

void PhysicsDirectSpaceState3D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("intersect_point"), &PhysicsDirectSpaceState3D::_intersect_point, DEFVAL(32));
	ClassDB::bind_method(D_METHOD("intersect_ray"), &PhysicsDirectSpaceState3D::_intersect_ray);
	ClassDB::bind_method(D_METHOD("intersect_shape"), &PhysicsDirectSpaceState3D::_intersect_shape, DEFVAL(32));
	ClassDB::bind_method(D_METHOD("cast_motion"), &PhysicsDirectSpaceState3D::_cast_motion);
	ClassDB::bind_method(D_METHOD("collide_shape"), &PhysicsDirectSpaceState3D::_collide_shape, DEFVAL(32));
	ClassDB::bind_method(D_METHOD("get_rest_info"), &PhysicsDirectSpaceState3D::_get_rest_info);
}
