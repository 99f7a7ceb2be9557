// The 2D direct body state: its two base operations and its bindings.

#include "servers/physics_2d/physics_direct_body_state_2d.h"

#include "servers/physics_2d/physics_direct_space_state_2d.h"

#include "core/object/class_db_binding.h"

Object *PhysicsDirectBodyState2D::get_contact_collider_object(int p_contact_idx) const {
	return ObjectDB::get_instance(get_contact_collider_id(p_contact_idx));
}

void PhysicsDirectBodyState2D::integrate_forces() {
	const float step = get_step();
	Vector2 lv = get_linear_velocity();
	lv += get_total_gravity() * step;

	float av = get_angular_velocity();

	float linear_damp = 1.0f - step * get_total_linear_damp();
	if (linear_damp < 0.0f) { // Reached zero in the given time.
		linear_damp = 0.0f;
	}
	float angular_damp = 1.0f - step * get_total_angular_damp();
	if (angular_damp < 0.0f) {
		angular_damp = 0.0f;
	}

	lv *= linear_damp;
	av *= angular_damp;

	set_linear_velocity(lv);
	set_angular_velocity(av);
}

void PhysicsDirectBodyState2D::_bind_methods() {
#define PHYSICS_DIRECT_BODY_STATE_2D_OP(m_ret, m_name, m_const, m_params, m_types, m_args, m_defaults, m_base, m_dummy, m_neutral) \
	ClassDB::bind_method(D_METHOD(#m_name), &PhysicsDirectBodyState2D::m_name PHYSICS_SERVER_2D_BODY_STATE_DEFAULTS m_defaults);
#define PHYSICS_SERVER_2D_BODY_STATE_DEFAULTS(...) __VA_OPT__(, ) __VA_ARGS__
#include "servers/physics_2d/physics_direct_body_state_2d_ops.inc"
#undef PHYSICS_SERVER_2D_BODY_STATE_DEFAULTS

	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "step"), "", "get_step");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "inverse_mass"), "", "get_inverse_mass");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "inverse_inertia"), "", "get_inverse_inertia");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "total_angular_damp"), "", "get_total_angular_damp");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "total_linear_damp"), "", "get_total_linear_damp");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR2, "total_gravity"), "", "get_total_gravity");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR2, "center_of_mass"), "", "get_center_of_mass");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR2, "center_of_mass_local"), "", "get_center_of_mass_local");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "angular_velocity"), "set_angular_velocity", "get_angular_velocity");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR2, "linear_velocity"), "set_linear_velocity", "get_linear_velocity");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "sleeping"), "set_sleep_state", "is_sleeping");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "collision_layer"), "set_collision_layer", "get_collision_layer");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "collision_mask"), "set_collision_mask", "get_collision_mask");
	ADD_PROPERTY(PropertyInfo(Variant::TRANSFORM2D, "transform"), "set_transform", "get_transform");
}
