// The direct body state's two base computations and the direct space state's
// script-facing queries, with the bindings of both classes.

#include "servers/physics_3d/physics_server_3d.h"

#include "core/object/class_db_binding.h"

/* PhysicsDirectBodyState3D */

void PhysicsDirectBodyState3D::integrate_forces() {
	const real_t step = get_step();
	Vector3 lv = get_linear_velocity();
	lv += get_total_gravity() * step;

	const Vector3 av = get_angular_velocity();

	real_t linear_damp = 1.0f - step * get_total_linear_damp();
	if (linear_damp < 0) { // Reached zero in the given time.
		linear_damp = 0;
	}
	real_t angular_damp = 1.0f - step * get_total_angular_damp();
	if (angular_damp < 0) { // Reached zero in the given time.
		angular_damp = 0;
	}

	set_linear_velocity(lv * linear_damp);
	set_angular_velocity(av * angular_damp);
}

Object *PhysicsDirectBodyState3D::get_contact_collider_object(int p_contact_idx) const {
	const ObjectID object_id = get_contact_collider_id(p_contact_idx);
	return ObjectDB::get_instance(object_id);
}

void PhysicsDirectBodyState3D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_total_gravity"), &PhysicsDirectBodyState3D::get_total_gravity);
	ClassDB::bind_method(D_METHOD("get_total_linear_damp"), &PhysicsDirectBodyState3D::get_total_linear_damp);
	ClassDB::bind_method(D_METHOD("get_total_angular_damp"), &PhysicsDirectBodyState3D::get_total_angular_damp);

	ClassDB::bind_method(D_METHOD("get_center_of_mass"), &PhysicsDirectBodyState3D::get_center_of_mass);
	ClassDB::bind_method(D_METHOD("get_center_of_mass_local"), &PhysicsDirectBodyState3D::get_center_of_mass_local);
	ClassDB::bind_method(D_METHOD("get_principal_inertia_axes"), &PhysicsDirectBodyState3D::get_principal_inertia_axes);

	ClassDB::bind_method(D_METHOD("get_inverse_mass"), &PhysicsDirectBodyState3D::get_inverse_mass);
	ClassDB::bind_method(D_METHOD("get_inverse_inertia"), &PhysicsDirectBodyState3D::get_inverse_inertia);
	ClassDB::bind_method(D_METHOD("get_inverse_inertia_tensor"), &PhysicsDirectBodyState3D::get_inverse_inertia_tensor);

	ClassDB::bind_method(D_METHOD("set_linear_velocity"), &PhysicsDirectBodyState3D::set_linear_velocity);
	ClassDB::bind_method(D_METHOD("get_linear_velocity"), &PhysicsDirectBodyState3D::get_linear_velocity);

	ClassDB::bind_method(D_METHOD("set_angular_velocity"), &PhysicsDirectBodyState3D::set_angular_velocity);
	ClassDB::bind_method(D_METHOD("get_angular_velocity"), &PhysicsDirectBodyState3D::get_angular_velocity);

	ClassDB::bind_method(D_METHOD("set_transform"), &PhysicsDirectBodyState3D::set_transform);
	ClassDB::bind_method(D_METHOD("get_transform"), &PhysicsDirectBodyState3D::get_transform);

	ClassDB::bind_method(D_METHOD("get_velocity_at_local_position"), &PhysicsDirectBodyState3D::get_velocity_at_local_position);

	ClassDB::bind_method(D_METHOD("apply_central_impulse"), &PhysicsDirectBodyState3D::apply_central_impulse, DEFVAL(Vector3()));
	ClassDB::bind_method(D_METHOD("apply_impulse"), &PhysicsDirectBodyState3D::apply_impulse, DEFVAL(Vector3()));
	ClassDB::bind_method(D_METHOD("apply_torque_impulse"), &PhysicsDirectBodyState3D::apply_torque_impulse);

	ClassDB::bind_method(D_METHOD("apply_central_force"), &PhysicsDirectBodyState3D::apply_central_force, DEFVAL(Vector3()));
	ClassDB::bind_method(D_METHOD("apply_force"), &PhysicsDirectBodyState3D::apply_force, DEFVAL(Vector3()));
	ClassDB::bind_method(D_METHOD("apply_torque"), &PhysicsDirectBodyState3D::apply_torque);

	ClassDB::bind_method(D_METHOD("add_constant_central_force"), &PhysicsDirectBodyState3D::add_constant_central_force, DEFVAL(Vector3()));
	ClassDB::bind_method(D_METHOD("add_constant_force"), &PhysicsDirectBodyState3D::add_constant_force, DEFVAL(Vector3()));
	ClassDB::bind_method(D_METHOD("add_constant_torque"), &PhysicsDirectBodyState3D::add_constant_torque);

	ClassDB::bind_method(D_METHOD("set_constant_force"), &PhysicsDirectBodyState3D::set_constant_force);
	ClassDB::bind_method(D_METHOD("get_constant_force"), &PhysicsDirectBodyState3D::get_constant_force);

	ClassDB::bind_method(D_METHOD("set_constant_torque"), &PhysicsDirectBodyState3D::set_constant_torque);
	ClassDB::bind_method(D_METHOD("get_constant_torque"), &PhysicsDirectBodyState3D::get_constant_torque);

	ClassDB::bind_method(D_METHOD("set_sleep_state"), &PhysicsDirectBodyState3D::set_sleep_state);
	ClassDB::bind_method(D_METHOD("is_sleeping"), &PhysicsDirectBodyState3D::is_sleeping);

	ClassDB::bind_method(D_METHOD("set_collision_layer"), &PhysicsDirectBodyState3D::set_collision_layer);
	ClassDB::bind_method(D_METHOD("get_collision_layer"), &PhysicsDirectBodyState3D::get_collision_layer);

	ClassDB::bind_method(D_METHOD("set_collision_mask"), &PhysicsDirectBodyState3D::set_collision_mask);
	ClassDB::bind_method(D_METHOD("get_collision_mask"), &PhysicsDirectBodyState3D::get_collision_mask);

	ClassDB::bind_method(D_METHOD("get_contact_count"), &PhysicsDirectBodyState3D::get_contact_count);

	ClassDB::bind_method(D_METHOD("get_contact_local_position"), &PhysicsDirectBodyState3D::get_contact_local_position);
	ClassDB::bind_method(D_METHOD("get_contact_local_normal"), &PhysicsDirectBodyState3D::get_contact_local_normal);
	ClassDB::bind_method(D_METHOD("get_contact_impulse"), &PhysicsDirectBodyState3D::get_contact_impulse);
	ClassDB::bind_method(D_METHOD("get_contact_local_shape"), &PhysicsDirectBodyState3D::get_contact_local_shape);
	ClassDB::bind_method(D_METHOD("get_contact_local_velocity_at_position"), &PhysicsDirectBodyState3D::get_contact_local_velocity_at_position);
	ClassDB::bind_method(D_METHOD("get_contact_collider"), &PhysicsDirectBodyState3D::get_contact_collider);
	ClassDB::bind_method(D_METHOD("get_contact_collider_position"), &PhysicsDirectBodyState3D::get_contact_collider_position);
	ClassDB::bind_method(D_METHOD("get_contact_collider_id"), &PhysicsDirectBodyState3D::get_contact_collider_id);
	ClassDB::bind_method(D_METHOD("get_contact_collider_object"), &PhysicsDirectBodyState3D::get_contact_collider_object);
	ClassDB::bind_method(D_METHOD("get_contact_collider_shape"), &PhysicsDirectBodyState3D::get_contact_collider_shape);
	ClassDB::bind_method(D_METHOD("get_contact_collider_velocity_at_position"), &PhysicsDirectBodyState3D::get_contact_collider_velocity_at_position);
	ClassDB::bind_method(D_METHOD("get_step"), &PhysicsDirectBodyState3D::get_step);
	ClassDB::bind_method(D_METHOD("integrate_forces"), &PhysicsDirectBodyState3D::integrate_forces);
	ClassDB::bind_method(D_METHOD("get_space_state"), &PhysicsDirectBodyState3D::get_space_state);

	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "step"), "", "get_step");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "inverse_mass"), "", "get_inverse_mass");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "total_angular_damp"), "", "get_total_angular_damp");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "total_linear_damp"), "", "get_total_linear_damp");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR3, "inverse_inertia"), "", "get_inverse_inertia");
	ADD_PROPERTY(PropertyInfo(Variant::BASIS, "inverse_inertia_tensor"), "", "get_inverse_inertia_tensor");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR3, "total_gravity"), "", "get_total_gravity");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR3, "center_of_mass"), "", "get_center_of_mass");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR3, "center_of_mass_local"), "", "get_center_of_mass_local");
	ADD_PROPERTY(PropertyInfo(Variant::BASIS, "principal_inertia_axes"), "", "get_principal_inertia_axes");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR3, "angular_velocity"), "set_angular_velocity", "get_angular_velocity");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR3, "linear_velocity"), "set_linear_velocity", "get_linear_velocity");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "sleeping"), "set_sleep_state", "is_sleeping");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "collision_layer"), "set_collision_layer", "get_collision_layer");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "collision_mask"), "set_collision_mask", "get_collision_mask");
	ADD_PROPERTY(PropertyInfo(Variant::TRANSFORM3D, "transform"), "set_transform", "get_transform");
}

/* PhysicsDirectSpaceState3D */

namespace {

// The collider of a result as a script value: looked up by id, so that an
// object freed since the query gives null rather than a dangling pointer.
Variant collider_value(ObjectID p_id) {
	return Variant(ObjectDB::get_instance(p_id));
}

void report_null_query(const char *p_function, const char *p_message) {
	_err_print_error(p_function, __FILE__, __LINE__, p_message);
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
	return shape_results_to_array(results, CLAMP(count, 0, (int)results.size()));
}

TypedArray<Dictionary> PhysicsDirectSpaceState3D::_intersect_shape(PhysicsShapeQueryParameters3D *p_shape_query, int p_max_results) {
	if (p_shape_query == nullptr) [[unlikely]] {
		report_null_query(FUNCTION_STR, "Required object \"rp_shape_query\" is null.");
		return TypedArray<Dictionary>();
	}
	Vector<ShapeResult> results;
	results.resize(p_max_results);
	const int count = intersect_shape(p_shape_query->get_parameters(), results.ptrw(), results.size());
	return shape_results_to_array(results, CLAMP(count, 0, (int)results.size()));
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
	if (!collide_shape(p_shape_query->get_parameters(), points.ptrw(), p_max_results, count)) {
		return TypedArray<Vector3>();
	}
	// A server that reports more pairs than there was room for is cut short.
	count = CLAMP(count, 0, (int)points.size() / 2);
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
