// The 3D physics server base: singleton, settings, shape creation by type,
// the script-facing motion test and the script bindings.

#include "servers/physics_3d/physics_server_3d.h"

#include "servers/physics_3d/physics_query_parameters_3d.h"

#include "core/config/project_settings.h"
#include "core/core_bind_geometry_3d.h"
#include "core/error/error_macros.h"
#include "core/object/class_db_binding.h"

#include <type_traits>

PhysicsServer3D *PhysicsServer3D::singleton = nullptr;

namespace {

// How many values an enumeration has that scripts may pass.
template <typename E>
struct PhysicsServer3DEnumCount;

#define PS3D_ENUM_COUNT(m_enum, m_count)                     \
	template <>                                              \
	struct PhysicsServer3DEnumCount<m_enum> {                \
		static constexpr int64_t value = m_count;            \
	};

PS3D_ENUM_COUNT(PhysicsServer3D::ProcessInfo, 3)
PS3D_ENUM_COUNT(PhysicsServer3D::ShapeType, 11)
PS3D_ENUM_COUNT(PhysicsServer3D::SpaceParameter, 8)
PS3D_ENUM_COUNT(PhysicsServer3D::AreaParameter, 14)
PS3D_ENUM_COUNT(PhysicsServer3D::BodyMode, 4)
PS3D_ENUM_COUNT(PhysicsServer3D::BodyParameter, 10) // BODY_PARAM_MAX names no parameter.
PS3D_ENUM_COUNT(PhysicsServer3D::BodyState, 5)
PS3D_ENUM_COUNT(PhysicsServer3D::JointType, 5)
PS3D_ENUM_COUNT(PhysicsServer3D::PinJointParam, 3)
PS3D_ENUM_COUNT(PhysicsServer3D::HingeJointParam, 8)
PS3D_ENUM_COUNT(PhysicsServer3D::HingeJointFlag, 2)
PS3D_ENUM_COUNT(PhysicsServer3D::SliderJointParam, 22)
PS3D_ENUM_COUNT(PhysicsServer3D::ConeTwistJointParam, 5)
PS3D_ENUM_COUNT(PhysicsServer3D::G6DOFJointAxisParam, 22)
PS3D_ENUM_COUNT(PhysicsServer3D::G6DOFJointAxisFlag, 6)
PS3D_ENUM_COUNT(Vector3::Axis, 3)

#undef PS3D_ENUM_COUNT

template <typename T>
constexpr bool ps3d_is_enum_arg = std::is_enum_v<std::remove_cvref_t<T>>;

// True when an argument may reach the server; an enumeration value outside
// its enumeration is reported (as the bound operation p_function) and refused.
template <typename T>
bool ps3d_check_arg(const char *p_function, const T &p_value) {
	if constexpr (std::is_same_v<std::remove_cvref_t<T>, PhysicsServer3D::BodyAxis>) {
		// The axes are single bits that combine into a mask.
		const int64_t value = (int64_t)p_value;
		if (value <= 0 || value > 63) {
			_err_print_error_string(p_function, __FILE__, __LINE__, vformat("Invalid PhysicsServer3D::BodyAxis value %d: it must combine the axis bits 1 to 32.", value));
			return false;
		}
	} else if constexpr (ps3d_is_enum_arg<T>) {
		using E = std::remove_cvref_t<T>;
		const int64_t value = (int64_t)p_value;
		if (value < 0 || value >= PhysicsServer3DEnumCount<E>::value) {
			_err_print_error_string(p_function, __FILE__, __LINE__, vformat("Invalid %s value %d: it must lie between 0 and %d.", EnumTypeName<E>::qualified_name, value, PhysicsServer3DEnumCount<E>::value - 1));
			return false;
		}
	}
	return true;
}

// The name of a bound operation, usable as a template argument.
template <size_t N>
struct PhysicsServer3DOpName {
	char text[N];
	constexpr PhysicsServer3DOpName(const char (&p_text)[N]) {
		for (size_t i = 0; i < N; i++) {
			text[i] = p_text[i];
		}
	}
};

// The method to bind for an operation: the operation itself, or its checked
// form when it takes an enumeration.
template <auto Name, auto Method, typename M = decltype(Method)>
struct PhysicsServer3DBindTarget;

template <auto Name, auto Method, typename R, typename... A>
struct PhysicsServer3DBindTarget<Name, Method, R (PhysicsServer3D::*)(A...)> {
	static constexpr auto get() {
		if constexpr ((ps3d_is_enum_arg<A> || ... || false)) {
			return &PhysicsServer3D::_checked_call<Name, Method, R, A...>;
		} else {
			return Method;
		}
	}
};

template <auto Name, auto Method, typename R, typename... A>
struct PhysicsServer3DBindTarget<Name, Method, R (PhysicsServer3D::*)(A...) const> {
	static constexpr auto get() {
		if constexpr ((ps3d_is_enum_arg<A> || ... || false)) {
			return &PhysicsServer3D::_checked_call_const<Name, Method, R, A...>;
		} else {
			return Method;
		}
	}
};

} // namespace

template <auto Name, auto Method, typename R, typename... A>
R PhysicsServer3D::_checked_call(A... p_args) {
	if (!(ps3d_check_arg(Name.text, p_args) && ...)) {
		return R();
	}
	return (this->*Method)(p_args...);
}

template <auto Name, auto Method, typename R, typename... A>
R PhysicsServer3D::_checked_call_const(A... p_args) const {
	if (!(ps3d_check_arg(Name.text, p_args) && ...)) {
		return R();
	}
	return (this->*Method)(p_args...);
}

PhysicsServer3D *PhysicsServer3D::get_singleton() {
	return singleton;
}

RID PhysicsServer3D::shape_create(ShapeType p_shape) {
	switch (uint32_t(p_shape)) {
		case SHAPE_WORLD_BOUNDARY:
			return world_boundary_shape_create();
		case SHAPE_SEPARATION_RAY:
			return separation_ray_shape_create();
		case SHAPE_SPHERE:
			return sphere_shape_create();
		case SHAPE_BOX:
			return box_shape_create();
		case SHAPE_CAPSULE:
			return capsule_shape_create();
		case SHAPE_CYLINDER:
			return cylinder_shape_create();
		case SHAPE_CONVEX_POLYGON:
			return convex_polygon_shape_create();
		case SHAPE_CONCAVE_POLYGON:
			return concave_polygon_shape_create();
		case SHAPE_HEIGHTMAP:
			return heightmap_shape_create();
		case SHAPE_CUSTOM:
			return custom_shape_create();
		default:
			// SHAPE_SOFT_BODY has no shape of its own; anything else is out of range.
			return RID();
	}
}

bool PhysicsServer3D::_body_test_motion(RID p_body, PhysicsTestMotionParameters3D *p_parameters, PhysicsTestMotionResult3D *p_result) const {
	if (p_parameters == nullptr) [[unlikely]] {
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Required object \"rp_parameters\" is null.");
		return false;
	}
	// The result holds room for MAX_COLLISIONS collisions: a larger request
	// would let the server write past it.
	const int max_collisions = p_parameters->get_max_collisions();
	ERR_FAIL_COND_V_MSG(max_collisions < 0 || max_collisions > MAX_COLLISIONS, false, vformat("The motion test's max_collisions must lie between 0 and %d.", MAX_COLLISIONS));
	PhysicsServer3D *server = const_cast<PhysicsServer3D *>(this);
	return server->body_test_motion(p_body, p_parameters->get_parameters(), p_result ? p_result->get_result_ptr() : nullptr);
}

PhysicsServer3D::PhysicsServer3D() {
	// The first server is the engine's; a later one (a script's extension
	// server, say) neither replaces nor clears it.
	if (singleton == nullptr) {
		singleton = this;
	}

	if (ProjectSettings::get_singleton() == nullptr) {
		return;
	}
	_GLOBAL_DEF(PropertyInfo(Variant::FLOAT, "physics/3d/default_gravity", PROPERTY_HINT_RANGE, U"-32,32,0.001,or_less,or_greater,suffix:m/s\u00b2"), 9.8, false, false, true);
	_GLOBAL_DEF(PropertyInfo(Variant::VECTOR3, "physics/3d/default_gravity_vector", PROPERTY_HINT_RANGE, "-10,10,0.001,or_less,or_greater"), Vector3(0, -1, 0), false, false, true);
	_GLOBAL_DEF(PropertyInfo(Variant::FLOAT, "physics/3d/default_linear_damp", PROPERTY_HINT_RANGE, "0,100,0.001,or_greater"), 0.1);
	_GLOBAL_DEF(PropertyInfo(Variant::FLOAT, "physics/3d/default_angular_damp", PROPERTY_HINT_RANGE, "0,100,0.001,or_greater"), 0.1);
	_GLOBAL_DEF(PropertyInfo(Variant::FLOAT, "physics/3d/sleep_threshold_linear", PROPERTY_HINT_RANGE, "0,1,0.001,or_greater"), 0.1);
	_GLOBAL_DEF(PropertyInfo(Variant::FLOAT, "physics/3d/sleep_threshold_angular", PROPERTY_HINT_RANGE, "0,90,0.1,radians_as_degrees"), 0.13962634015954636);
	_GLOBAL_DEF(PropertyInfo(Variant::FLOAT, "physics/3d/time_before_sleep", PROPERTY_HINT_RANGE, "0,5,0.01,or_greater"), 0.5);
	_GLOBAL_DEF(PropertyInfo(Variant::INT, "physics/3d/solver/solver_iterations", PROPERTY_HINT_RANGE, "1,32,1,or_greater"), 16);
	_GLOBAL_DEF(PropertyInfo(Variant::FLOAT, "physics/3d/solver/contact_recycle_radius", PROPERTY_HINT_RANGE, "0,0.1,0.001,or_greater"), 0.01);
	_GLOBAL_DEF(PropertyInfo(Variant::FLOAT, "physics/3d/solver/contact_max_separation", PROPERTY_HINT_RANGE, "0,0.1,0.001,or_greater"), 0.05);
	_GLOBAL_DEF(PropertyInfo(Variant::FLOAT, "physics/3d/solver/contact_max_allowed_penetration", PROPERTY_HINT_RANGE, "0.001,0.1,0.001,or_greater"), 0.01);
	_GLOBAL_DEF(PropertyInfo(Variant::FLOAT, "physics/3d/solver/default_contact_bias", PROPERTY_HINT_RANGE, "0,1,0.01"), 0.8);
}

void PhysicsServer3D::_wrap_singleton(PhysicsServer3D *p_wrapped, PhysicsServer3D *p_wrapper) {
	ERR_FAIL_COND(singleton != p_wrapped);
	singleton = p_wrapper;
}

PhysicsServer3D::~PhysicsServer3D() {
	if (singleton == this) {
		singleton = nullptr;
	}
}

#define BIND(m_name, ...) \
	ClassDB::bind_method(D_METHOD(#m_name), PhysicsServer3DBindTarget<PhysicsServer3DOpName<sizeof(#m_name)>(#m_name), &PhysicsServer3D::m_name>::get() __VA_OPT__(, ) __VA_ARGS__)

void PhysicsServer3D::_bind_methods() {
	BIND(world_boundary_shape_create);
	BIND(separation_ray_shape_create);
	BIND(sphere_shape_create);
	BIND(box_shape_create);
	BIND(capsule_shape_create);
	BIND(cylinder_shape_create);
	BIND(convex_polygon_shape_create);
	BIND(concave_polygon_shape_create);
	BIND(heightmap_shape_create);
	BIND(custom_shape_create);
	BIND(shape_set_data);
	BIND(shape_get_type);
	BIND(shape_get_data);
	BIND(shape_set_margin);
	BIND(shape_get_margin);

	BIND(space_create);
	BIND(space_set_active);
	BIND(space_is_active);
	BIND(space_set_param);
	BIND(space_get_param);
	BIND(space_get_direct_state);

	BIND(area_create);
	BIND(area_set_space);
	BIND(area_get_space);
	BIND(area_add_shape, DEFVAL(Transform3D()), DEFVAL(false));
	BIND(area_set_shape);
	BIND(area_set_shape_transform);
	BIND(area_get_shape_count);
	BIND(area_get_shape);
	BIND(area_get_shape_transform);
	BIND(area_remove_shape);
	BIND(area_clear_shapes);
	BIND(area_set_shape_disabled);
	BIND(area_attach_object_instance_id);
	BIND(area_get_object_instance_id);
	BIND(area_set_param);
	BIND(area_set_transform);
	BIND(area_get_param);
	BIND(area_get_transform);
	BIND(area_set_collision_layer);
	BIND(area_get_collision_layer);
	BIND(area_set_collision_mask);
	BIND(area_get_collision_mask);
	BIND(area_set_monitorable);
	BIND(area_set_monitor_callback);
	BIND(area_set_area_monitor_callback);
	BIND(area_set_ray_pickable);

	BIND(body_create);
	BIND(body_set_space);
	BIND(body_get_space);
	BIND(body_set_mode);
	BIND(body_get_mode);
	BIND(body_add_shape, DEFVAL(Transform3D()), DEFVAL(false));
	BIND(body_set_shape);
	BIND(body_set_shape_transform);
	BIND(body_get_shape_count);
	BIND(body_get_shape);
	BIND(body_get_shape_transform);
	BIND(body_remove_shape);
	BIND(body_clear_shapes);
	BIND(body_set_shape_disabled);
	BIND(body_attach_object_instance_id);
	BIND(body_get_object_instance_id);
	BIND(body_set_enable_continuous_collision_detection);
	BIND(body_is_continuous_collision_detection_enabled);
	BIND(body_set_collision_layer);
	BIND(body_get_collision_layer);
	BIND(body_set_collision_mask);
	BIND(body_get_collision_mask);
	BIND(body_set_collision_priority);
	BIND(body_get_collision_priority);
	BIND(body_set_param);
	BIND(body_get_param);
	BIND(body_reset_mass_properties);
	BIND(body_set_state);
	BIND(body_get_state);
	BIND(body_apply_central_impulse);
	BIND(body_apply_impulse, DEFVAL(Vector3()));
	BIND(body_apply_torque_impulse);
	BIND(body_apply_central_force);
	BIND(body_apply_force, DEFVAL(Vector3()));
	BIND(body_apply_torque);
	BIND(body_add_constant_central_force);
	BIND(body_add_constant_force, DEFVAL(Vector3()));
	BIND(body_add_constant_torque);
	BIND(body_set_constant_force);
	BIND(body_get_constant_force);
	BIND(body_set_constant_torque);
	BIND(body_get_constant_torque);
	BIND(body_set_axis_velocity);
	BIND(body_set_axis_lock);
	BIND(body_is_axis_locked);
	BIND(body_add_collision_exception);
	BIND(body_remove_collision_exception);
	BIND(body_set_max_contacts_reported);
	BIND(body_get_max_contacts_reported);
	BIND(body_set_omit_force_integration);
	BIND(body_is_omitting_force_integration);
	BIND(body_set_state_sync_callback);
	BIND(body_set_force_integration_callback, DEFVAL(Variant()));
	BIND(body_set_ray_pickable);
	BIND(body_get_direct_state);
	ClassDB::bind_method(D_METHOD("body_test_motion"), &PhysicsServer3D::_body_test_motion, DEFVAL(Variant()));

	BIND(soft_body_create);
	BIND(soft_body_update_rendering_server);
	BIND(soft_body_set_space);
	BIND(soft_body_get_space);
	BIND(soft_body_set_mesh);
	BIND(soft_body_get_bounds);
	BIND(soft_body_set_collision_layer);
	BIND(soft_body_get_collision_layer);
	BIND(soft_body_set_collision_mask);
	BIND(soft_body_get_collision_mask);
	BIND(soft_body_add_collision_exception);
	BIND(soft_body_remove_collision_exception);
	BIND(soft_body_set_state);
	BIND(soft_body_get_state);
	BIND(soft_body_set_transform);
	BIND(soft_body_set_ray_pickable);
	BIND(soft_body_set_simulation_precision);
	BIND(soft_body_get_simulation_precision);
	BIND(soft_body_set_total_mass);
	BIND(soft_body_get_total_mass);
	BIND(soft_body_set_linear_stiffness);
	BIND(soft_body_get_linear_stiffness);
	BIND(soft_body_set_shrinking_factor);
	BIND(soft_body_get_shrinking_factor);
	BIND(soft_body_set_pressure_coefficient);
	BIND(soft_body_get_pressure_coefficient);
	BIND(soft_body_set_damping_coefficient);
	BIND(soft_body_get_damping_coefficient);
	BIND(soft_body_set_drag_coefficient);
	BIND(soft_body_get_drag_coefficient);
	BIND(soft_body_move_point);
	BIND(soft_body_get_point_global_position);
	BIND(soft_body_apply_point_impulse);
	BIND(soft_body_apply_point_force);
	BIND(soft_body_apply_central_impulse);
	BIND(soft_body_apply_central_force);
	BIND(soft_body_remove_all_pinned_points);
	BIND(soft_body_pin_point);
	BIND(soft_body_is_point_pinned);

	BIND(joint_create);
	BIND(joint_clear);

	BIND_ENUM_CONSTANT(JOINT_TYPE_PIN);
	BIND_ENUM_CONSTANT(JOINT_TYPE_HINGE);
	BIND_ENUM_CONSTANT(JOINT_TYPE_SLIDER);
	BIND_ENUM_CONSTANT(JOINT_TYPE_CONE_TWIST);
	BIND_ENUM_CONSTANT(JOINT_TYPE_6DOF);
	BIND_ENUM_CONSTANT(JOINT_TYPE_MAX);

	BIND(joint_make_pin);
	BIND(pin_joint_set_param);
	BIND(pin_joint_get_param);
	BIND(pin_joint_set_local_a);
	BIND(pin_joint_get_local_a);
	BIND(pin_joint_set_local_b);
	BIND(pin_joint_get_local_b);

	BIND_ENUM_CONSTANT(PIN_JOINT_BIAS);
	BIND_ENUM_CONSTANT(PIN_JOINT_DAMPING);
	BIND_ENUM_CONSTANT(PIN_JOINT_IMPULSE_CLAMP);

	BIND_ENUM_CONSTANT(HINGE_JOINT_BIAS);
	BIND_ENUM_CONSTANT(HINGE_JOINT_LIMIT_UPPER);
	BIND_ENUM_CONSTANT(HINGE_JOINT_LIMIT_LOWER);
	BIND_ENUM_CONSTANT(HINGE_JOINT_LIMIT_BIAS);
	BIND_ENUM_CONSTANT(HINGE_JOINT_LIMIT_SOFTNESS);
	BIND_ENUM_CONSTANT(HINGE_JOINT_LIMIT_RELAXATION);
	BIND_ENUM_CONSTANT(HINGE_JOINT_MOTOR_TARGET_VELOCITY);
	BIND_ENUM_CONSTANT(HINGE_JOINT_MOTOR_MAX_IMPULSE);

	BIND_ENUM_CONSTANT(HINGE_JOINT_FLAG_USE_LIMIT);
	BIND_ENUM_CONSTANT(HINGE_JOINT_FLAG_ENABLE_MOTOR);

	BIND(joint_make_hinge);
	BIND(hinge_joint_set_param);
	BIND(hinge_joint_get_param);
	BIND(hinge_joint_set_flag);
	BIND(hinge_joint_get_flag);

	BIND(joint_make_slider);
	BIND(slider_joint_set_param);
	BIND(slider_joint_get_param);

	BIND_ENUM_CONSTANT(SLIDER_JOINT_LINEAR_LIMIT_UPPER);
	BIND_ENUM_CONSTANT(SLIDER_JOINT_LINEAR_LIMIT_LOWER);
	BIND_ENUM_CONSTANT(SLIDER_JOINT_LINEAR_LIMIT_SOFTNESS);
	BIND_ENUM_CONSTANT(SLIDER_JOINT_LINEAR_LIMIT_RESTITUTION);
	BIND_ENUM_CONSTANT(SLIDER_JOINT_LINEAR_LIMIT_DAMPING);
	BIND_ENUM_CONSTANT(SLIDER_JOINT_LINEAR_MOTION_SOFTNESS);
	BIND_ENUM_CONSTANT(SLIDER_JOINT_LINEAR_MOTION_RESTITUTION);
	BIND_ENUM_CONSTANT(SLIDER_JOINT_LINEAR_MOTION_DAMPING);
	BIND_ENUM_CONSTANT(SLIDER_JOINT_LINEAR_ORTHOGONAL_SOFTNESS);
	BIND_ENUM_CONSTANT(SLIDER_JOINT_LINEAR_ORTHOGONAL_RESTITUTION);
	BIND_ENUM_CONSTANT(SLIDER_JOINT_LINEAR_ORTHOGONAL_DAMPING);
	BIND_ENUM_CONSTANT(SLIDER_JOINT_ANGULAR_LIMIT_UPPER);
	BIND_ENUM_CONSTANT(SLIDER_JOINT_ANGULAR_LIMIT_LOWER);
	BIND_ENUM_CONSTANT(SLIDER_JOINT_ANGULAR_LIMIT_SOFTNESS);
	BIND_ENUM_CONSTANT(SLIDER_JOINT_ANGULAR_LIMIT_RESTITUTION);
	BIND_ENUM_CONSTANT(SLIDER_JOINT_ANGULAR_LIMIT_DAMPING);
	BIND_ENUM_CONSTANT(SLIDER_JOINT_ANGULAR_MOTION_SOFTNESS);
	BIND_ENUM_CONSTANT(SLIDER_JOINT_ANGULAR_MOTION_RESTITUTION);
	BIND_ENUM_CONSTANT(SLIDER_JOINT_ANGULAR_MOTION_DAMPING);
	BIND_ENUM_CONSTANT(SLIDER_JOINT_ANGULAR_ORTHOGONAL_SOFTNESS);
	BIND_ENUM_CONSTANT(SLIDER_JOINT_ANGULAR_ORTHOGONAL_RESTITUTION);
	BIND_ENUM_CONSTANT(SLIDER_JOINT_ANGULAR_ORTHOGONAL_DAMPING);
	BIND_ENUM_CONSTANT(SLIDER_JOINT_MAX);

	BIND(joint_make_cone_twist);
	BIND(cone_twist_joint_set_param);
	BIND(cone_twist_joint_get_param);

	BIND_ENUM_CONSTANT(CONE_TWIST_JOINT_SWING_SPAN);
	BIND_ENUM_CONSTANT(CONE_TWIST_JOINT_TWIST_SPAN);
	BIND_ENUM_CONSTANT(CONE_TWIST_JOINT_BIAS);
	BIND_ENUM_CONSTANT(CONE_TWIST_JOINT_SOFTNESS);
	BIND_ENUM_CONSTANT(CONE_TWIST_JOINT_RELAXATION);

	BIND_ENUM_CONSTANT(G6DOF_JOINT_LINEAR_LOWER_LIMIT);
	BIND_ENUM_CONSTANT(G6DOF_JOINT_LINEAR_UPPER_LIMIT);
	BIND_ENUM_CONSTANT(G6DOF_JOINT_LINEAR_LIMIT_SOFTNESS);
	BIND_ENUM_CONSTANT(G6DOF_JOINT_LINEAR_RESTITUTION);
	BIND_ENUM_CONSTANT(G6DOF_JOINT_LINEAR_DAMPING);
	BIND_ENUM_CONSTANT(G6DOF_JOINT_LINEAR_MOTOR_TARGET_VELOCITY);
	BIND_ENUM_CONSTANT(G6DOF_JOINT_LINEAR_MOTOR_FORCE_LIMIT);
	BIND_ENUM_CONSTANT(G6DOF_JOINT_LINEAR_SPRING_STIFFNESS);
	BIND_ENUM_CONSTANT(G6DOF_JOINT_LINEAR_SPRING_DAMPING);
	BIND_ENUM_CONSTANT(G6DOF_JOINT_LINEAR_SPRING_EQUILIBRIUM_POINT);
	BIND_ENUM_CONSTANT(G6DOF_JOINT_ANGULAR_LOWER_LIMIT);
	BIND_ENUM_CONSTANT(G6DOF_JOINT_ANGULAR_UPPER_LIMIT);
	BIND_ENUM_CONSTANT(G6DOF_JOINT_ANGULAR_LIMIT_SOFTNESS);
	BIND_ENUM_CONSTANT(G6DOF_JOINT_ANGULAR_DAMPING);
	BIND_ENUM_CONSTANT(G6DOF_JOINT_ANGULAR_RESTITUTION);
	BIND_ENUM_CONSTANT(G6DOF_JOINT_ANGULAR_FORCE_LIMIT);
	BIND_ENUM_CONSTANT(G6DOF_JOINT_ANGULAR_ERP);
	BIND_ENUM_CONSTANT(G6DOF_JOINT_ANGULAR_MOTOR_TARGET_VELOCITY);
	BIND_ENUM_CONSTANT(G6DOF_JOINT_ANGULAR_MOTOR_FORCE_LIMIT);
	BIND_ENUM_CONSTANT(G6DOF_JOINT_ANGULAR_SPRING_STIFFNESS);
	BIND_ENUM_CONSTANT(G6DOF_JOINT_ANGULAR_SPRING_DAMPING);
	BIND_ENUM_CONSTANT(G6DOF_JOINT_ANGULAR_SPRING_EQUILIBRIUM_POINT);
	BIND_ENUM_CONSTANT(G6DOF_JOINT_MAX);

	BIND_ENUM_CONSTANT(G6DOF_JOINT_FLAG_ENABLE_LINEAR_LIMIT);
	BIND_ENUM_CONSTANT(G6DOF_JOINT_FLAG_ENABLE_ANGULAR_LIMIT);
	BIND_ENUM_CONSTANT(G6DOF_JOINT_FLAG_ENABLE_ANGULAR_SPRING);
	BIND_ENUM_CONSTANT(G6DOF_JOINT_FLAG_ENABLE_LINEAR_SPRING);
	BIND_ENUM_CONSTANT(G6DOF_JOINT_FLAG_ENABLE_MOTOR);
	BIND_ENUM_CONSTANT(G6DOF_JOINT_FLAG_ENABLE_LINEAR_MOTOR);
	BIND_ENUM_CONSTANT(G6DOF_JOINT_FLAG_MAX);

	BIND(joint_get_type);
	BIND(joint_set_solver_priority);
	BIND(joint_get_solver_priority);
	BIND(joint_disable_collisions_between_bodies);
	BIND(joint_is_disabled_collisions_between_bodies);

	BIND(joint_make_generic_6dof);
	BIND(generic_6dof_joint_set_param);
	BIND(generic_6dof_joint_get_param);
	BIND(generic_6dof_joint_set_flag);
	BIND(generic_6dof_joint_get_flag);

	BIND(free_rid);
	BIND(set_active);
	BIND(get_process_info);

	BIND_ENUM_CONSTANT(SHAPE_WORLD_BOUNDARY);
	BIND_ENUM_CONSTANT(SHAPE_SEPARATION_RAY);
	BIND_ENUM_CONSTANT(SHAPE_SPHERE);
	BIND_ENUM_CONSTANT(SHAPE_BOX);
	BIND_ENUM_CONSTANT(SHAPE_CAPSULE);
	BIND_ENUM_CONSTANT(SHAPE_CYLINDER);
	BIND_ENUM_CONSTANT(SHAPE_CONVEX_POLYGON);
	BIND_ENUM_CONSTANT(SHAPE_CONCAVE_POLYGON);
	BIND_ENUM_CONSTANT(SHAPE_HEIGHTMAP);
	BIND_ENUM_CONSTANT(SHAPE_SOFT_BODY);
	BIND_ENUM_CONSTANT(SHAPE_CUSTOM);

	BIND_ENUM_CONSTANT(AREA_PARAM_GRAVITY_OVERRIDE_MODE);
	BIND_ENUM_CONSTANT(AREA_PARAM_GRAVITY);
	BIND_ENUM_CONSTANT(AREA_PARAM_GRAVITY_VECTOR);
	BIND_ENUM_CONSTANT(AREA_PARAM_GRAVITY_IS_POINT);
	BIND_ENUM_CONSTANT(AREA_PARAM_GRAVITY_POINT_UNIT_DISTANCE);
	BIND_ENUM_CONSTANT(AREA_PARAM_LINEAR_DAMP_OVERRIDE_MODE);
	BIND_ENUM_CONSTANT(AREA_PARAM_LINEAR_DAMP);
	BIND_ENUM_CONSTANT(AREA_PARAM_ANGULAR_DAMP_OVERRIDE_MODE);
	BIND_ENUM_CONSTANT(AREA_PARAM_ANGULAR_DAMP);
	BIND_ENUM_CONSTANT(AREA_PARAM_PRIORITY);
	BIND_ENUM_CONSTANT(AREA_PARAM_WIND_FORCE_MAGNITUDE);
	BIND_ENUM_CONSTANT(AREA_PARAM_WIND_SOURCE);
	BIND_ENUM_CONSTANT(AREA_PARAM_WIND_DIRECTION);
	BIND_ENUM_CONSTANT(AREA_PARAM_WIND_ATTENUATION_FACTOR);

	BIND_ENUM_CONSTANT(AREA_SPACE_OVERRIDE_DISABLED);
	BIND_ENUM_CONSTANT(AREA_SPACE_OVERRIDE_COMBINE);
	BIND_ENUM_CONSTANT(AREA_SPACE_OVERRIDE_COMBINE_REPLACE);
	BIND_ENUM_CONSTANT(AREA_SPACE_OVERRIDE_REPLACE);
	BIND_ENUM_CONSTANT(AREA_SPACE_OVERRIDE_REPLACE_COMBINE);

	BIND_ENUM_CONSTANT(BODY_MODE_STATIC);
	BIND_ENUM_CONSTANT(BODY_MODE_KINEMATIC);
	BIND_ENUM_CONSTANT(BODY_MODE_RIGID);
	BIND_ENUM_CONSTANT(BODY_MODE_RIGID_LINEAR);

	BIND_ENUM_CONSTANT(BODY_PARAM_BOUNCE);
	BIND_ENUM_CONSTANT(BODY_PARAM_FRICTION);
	BIND_ENUM_CONSTANT(BODY_PARAM_MASS);
	BIND_ENUM_CONSTANT(BODY_PARAM_INERTIA);
	BIND_ENUM_CONSTANT(BODY_PARAM_CENTER_OF_MASS);
	BIND_ENUM_CONSTANT(BODY_PARAM_GRAVITY_SCALE);
	BIND_ENUM_CONSTANT(BODY_PARAM_LINEAR_DAMP_MODE);
	BIND_ENUM_CONSTANT(BODY_PARAM_ANGULAR_DAMP_MODE);
	BIND_ENUM_CONSTANT(BODY_PARAM_LINEAR_DAMP);
	BIND_ENUM_CONSTANT(BODY_PARAM_ANGULAR_DAMP);
	BIND_ENUM_CONSTANT(BODY_PARAM_MAX);

	BIND_ENUM_CONSTANT(BODY_DAMP_MODE_COMBINE);
	BIND_ENUM_CONSTANT(BODY_DAMP_MODE_REPLACE);

	BIND_ENUM_CONSTANT(BODY_STATE_TRANSFORM);
	BIND_ENUM_CONSTANT(BODY_STATE_LINEAR_VELOCITY);
	BIND_ENUM_CONSTANT(BODY_STATE_ANGULAR_VELOCITY);
	BIND_ENUM_CONSTANT(BODY_STATE_SLEEPING);
	BIND_ENUM_CONSTANT(BODY_STATE_CAN_SLEEP);

	BIND_ENUM_CONSTANT(AREA_BODY_ADDED);
	BIND_ENUM_CONSTANT(AREA_BODY_REMOVED);

	BIND_ENUM_CONSTANT(INFO_ACTIVE_OBJECTS);
	BIND_ENUM_CONSTANT(INFO_COLLISION_PAIRS);
	BIND_ENUM_CONSTANT(INFO_ISLAND_COUNT);

	BIND_ENUM_CONSTANT(SPACE_PARAM_CONTACT_RECYCLE_RADIUS);
	BIND_ENUM_CONSTANT(SPACE_PARAM_CONTACT_MAX_SEPARATION);
	BIND_ENUM_CONSTANT(SPACE_PARAM_CONTACT_MAX_ALLOWED_PENETRATION);
	BIND_ENUM_CONSTANT(SPACE_PARAM_CONTACT_DEFAULT_BIAS);
	BIND_ENUM_CONSTANT(SPACE_PARAM_BODY_LINEAR_VELOCITY_SLEEP_THRESHOLD);
	BIND_ENUM_CONSTANT(SPACE_PARAM_BODY_ANGULAR_VELOCITY_SLEEP_THRESHOLD);
	BIND_ENUM_CONSTANT(SPACE_PARAM_BODY_TIME_TO_SLEEP);
	BIND_ENUM_CONSTANT(SPACE_PARAM_SOLVER_ITERATIONS);

	BIND_ENUM_CONSTANT(BODY_AXIS_LINEAR_X);
	BIND_ENUM_CONSTANT(BODY_AXIS_LINEAR_Y);
	BIND_ENUM_CONSTANT(BODY_AXIS_LINEAR_Z);
	BIND_ENUM_CONSTANT(BODY_AXIS_ANGULAR_X);
	BIND_ENUM_CONSTANT(BODY_AXIS_ANGULAR_Y);
	BIND_ENUM_CONSTANT(BODY_AXIS_ANGULAR_Z);
}

#undef BIND
