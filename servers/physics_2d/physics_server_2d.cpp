// The 2D physics server interface: singleton, project settings, the script
// form of the motion test and the script bindings.

#include "servers/physics_2d/physics_server_2d.h"

#include "servers/physics_2d/physics_query_parameters_2d.h"

#include "core/config/project_settings.h"
#include "core/object/class_db_binding.h"
#include "core/string/ustring.h"

#include <string_view>
#include <type_traits>

PhysicsServer2D *PhysicsServer2D::singleton = nullptr;

namespace {

// How many values an enumeration of the server has that scripts may pass.
template <typename E>
struct PhysicsServer2DEnumCount;

#define PS2D_ENUM_COUNT(m_enum, m_count)                   \
	template <>                                            \
	struct PhysicsServer2DEnumCount<PhysicsServer2D::m_enum> { \
		static constexpr int64_t value = m_count;          \
	};

PS2D_ENUM_COUNT(ProcessInfo, 3)
PS2D_ENUM_COUNT(ShapeType, 9)
PS2D_ENUM_COUNT(SpaceParameter, 9)
PS2D_ENUM_COUNT(AreaParameter, 10)
PS2D_ENUM_COUNT(AreaSpaceOverrideMode, 5)
PS2D_ENUM_COUNT(AreaBodyStatus, 2)
PS2D_ENUM_COUNT(BodyMode, 4)
PS2D_ENUM_COUNT(BodyParameter, 10) // BODY_PARAM_MAX names no parameter.
PS2D_ENUM_COUNT(BodyDampMode, 2)
PS2D_ENUM_COUNT(CCDMode, 3)
PS2D_ENUM_COUNT(BodyState, 5)
PS2D_ENUM_COUNT(JointType, 3)
PS2D_ENUM_COUNT(JointParam, 3)
PS2D_ENUM_COUNT(PinJointParam, 4)
PS2D_ENUM_COUNT(PinJointFlag, 2)
PS2D_ENUM_COUNT(DampedSpringParam, 3)

#undef PS2D_ENUM_COUNT

template <typename T>
constexpr bool ps2d_is_enum_arg = std::is_enum_v<std::remove_cvref_t<T>>;

// True when an argument may reach the server; an enumeration value outside
// its enumeration is reported (as the bound operation p_function) and refused.
template <typename T>
bool ps2d_check_arg(const char *p_function, const T &p_value) {
	if constexpr (ps2d_is_enum_arg<T>) {
		using E = std::remove_cvref_t<T>;
		const int64_t value = (int64_t)p_value;
		if (value < 0 || value >= PhysicsServer2DEnumCount<E>::value) {
			_err_print_error_string(p_function, __FILE__, __LINE__, vformat("Invalid %s value %d: it must lie between 0 and %d.", EnumTypeName<E>::qualified_name, value, PhysicsServer2DEnumCount<E>::value - 1));
			return false;
		}
	}
	return true;
}

// The name of a bound operation, usable as a template argument.
template <size_t N>
struct PhysicsServer2DOpName {
	char text[N];
	constexpr PhysicsServer2DOpName(const char (&p_text)[N]) {
		for (size_t i = 0; i < N; i++) {
			text[i] = p_text[i];
		}
	}
};

} // namespace

// True when any argument of the operation is an enumeration.
template <typename R, typename C, typename... A>
constexpr bool ps2d_takes_enum(R (C::*)(A...)) {
	return (ps2d_is_enum_arg<A> || ... || false);
}
template <typename R, typename C, typename... A>
constexpr bool ps2d_takes_enum(R (C::*)(A...) const) {
	return (ps2d_is_enum_arg<A> || ... || false);
}

template <auto Name, auto Method, typename R, typename... A>
R PhysicsServer2D::_checked_MUTABLE(A... p_args) {
	if (!(ps2d_check_arg(Name.text, p_args) && ...)) {
		return R();
	}
	return (this->*Method)(p_args...);
}

template <auto Name, auto Method, typename R, typename... A>
R PhysicsServer2D::_checked_CONST(A... p_args) const {
	if (!(ps2d_check_arg(Name.text, p_args) && ...)) {
		return R();
	}
	return (this->*Method)(p_args...);
}

bool PhysicsServer2D::_body_test_motion(RID p_body, const Ref<PhysicsTestMotionParameters2D> &p_parameters, const Ref<PhysicsTestMotionResult2D> &p_result) {
	if (p_parameters.is_null()) {
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Required object \"rp_parameters\" is null.");
		return false;
	}
	MotionResult *result = p_result.is_valid() ? p_result->get_result() : nullptr;
	return body_test_motion(p_body, p_parameters->get_parameters(), result);
}

void PhysicsServer2D::_bind_methods() {
	// Binds an operation directly, or through its checked form when it takes
	// an enumeration.
#define PHYSICS_SERVER_2D_OP(m_ret, m_name, m_const, m_params, m_types, m_args, m_bind, m_defaults, m_dummy, m_neutral) \
	PS2D_BIND_##m_bind(m_ret, m_name, m_const, m_types, m_defaults)
#define PS2D_BIND_NOBIND(m_ret, m_name, m_const, m_types, m_defaults)
#define PS2D_BIND_BIND(m_ret, m_name, m_const, m_types, m_defaults)                                                                                                                        \
	if constexpr (std::string_view(#m_name) == "body_get_direct_state") {                                                                                                                \
		ClassDB::bind_method(D_METHOD("body_test_motion"), &PhysicsServer2D::_body_test_motion, DEFVAL(Variant()));                                                                       \
	}                                                                                                                                                                                     \
	if constexpr (ps2d_takes_enum(&PhysicsServer2D::m_name)) {                                                                                                                            \
		ClassDB::bind_method(D_METHOD(#m_name), &PhysicsServer2D::_checked_##m_const<PhysicsServer2DOpName<sizeof(#m_name)>(#m_name), &PhysicsServer2D::m_name, m_ret PS2D_LEADING_COMMA m_types> PHYSICS_SERVER_2D_DEFAULTS m_defaults); \
	} else {                                                                                                                                                                              \
		ClassDB::bind_method(D_METHOD(#m_name), &PhysicsServer2D::m_name PHYSICS_SERVER_2D_DEFAULTS m_defaults);                                                                         \
	}
#define PS2D_LEADING_COMMA(...) __VA_OPT__(, ) __VA_ARGS__
#include "servers/physics_2d/physics_server_2d_ops.inc"
#undef PS2D_BIND_NOBIND
#undef PS2D_BIND_BIND
#undef PS2D_LEADING_COMMA

	BIND_ENUM_CONSTANT(SPACE_PARAM_CONTACT_RECYCLE_RADIUS);
	BIND_ENUM_CONSTANT(SPACE_PARAM_CONTACT_MAX_SEPARATION);
	BIND_ENUM_CONSTANT(SPACE_PARAM_CONTACT_MAX_ALLOWED_PENETRATION);
	BIND_ENUM_CONSTANT(SPACE_PARAM_CONTACT_DEFAULT_BIAS);
	BIND_ENUM_CONSTANT(SPACE_PARAM_BODY_LINEAR_VELOCITY_SLEEP_THRESHOLD);
	BIND_ENUM_CONSTANT(SPACE_PARAM_BODY_ANGULAR_VELOCITY_SLEEP_THRESHOLD);
	BIND_ENUM_CONSTANT(SPACE_PARAM_BODY_TIME_TO_SLEEP);
	BIND_ENUM_CONSTANT(SPACE_PARAM_CONSTRAINT_DEFAULT_BIAS);
	BIND_ENUM_CONSTANT(SPACE_PARAM_SOLVER_ITERATIONS);

	BIND_ENUM_CONSTANT(SHAPE_WORLD_BOUNDARY);
	BIND_ENUM_CONSTANT(SHAPE_SEPARATION_RAY);
	BIND_ENUM_CONSTANT(SHAPE_SEGMENT);
	BIND_ENUM_CONSTANT(SHAPE_CIRCLE);
	BIND_ENUM_CONSTANT(SHAPE_RECTANGLE);
	BIND_ENUM_CONSTANT(SHAPE_CAPSULE);
	BIND_ENUM_CONSTANT(SHAPE_CONVEX_POLYGON);
	BIND_ENUM_CONSTANT(SHAPE_CONCAVE_POLYGON);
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

	BIND_ENUM_CONSTANT(JOINT_TYPE_PIN);
	BIND_ENUM_CONSTANT(JOINT_TYPE_GROOVE);
	BIND_ENUM_CONSTANT(JOINT_TYPE_DAMPED_SPRING);
	BIND_ENUM_CONSTANT(JOINT_TYPE_MAX);

	BIND_ENUM_CONSTANT(JOINT_PARAM_BIAS);
	BIND_ENUM_CONSTANT(JOINT_PARAM_MAX_BIAS);
	BIND_ENUM_CONSTANT(JOINT_PARAM_MAX_FORCE);

	BIND_ENUM_CONSTANT(PIN_JOINT_SOFTNESS);
	BIND_ENUM_CONSTANT(PIN_JOINT_LIMIT_UPPER);
	BIND_ENUM_CONSTANT(PIN_JOINT_LIMIT_LOWER);
	BIND_ENUM_CONSTANT(PIN_JOINT_MOTOR_TARGET_VELOCITY);

	BIND_ENUM_CONSTANT(PIN_JOINT_FLAG_ANGULAR_LIMIT_ENABLED);
	BIND_ENUM_CONSTANT(PIN_JOINT_FLAG_MOTOR_ENABLED);

	BIND_ENUM_CONSTANT(DAMPED_SPRING_REST_LENGTH);
	BIND_ENUM_CONSTANT(DAMPED_SPRING_STIFFNESS);
	BIND_ENUM_CONSTANT(DAMPED_SPRING_DAMPING);

	BIND_ENUM_CONSTANT(CCD_MODE_DISABLED);
	BIND_ENUM_CONSTANT(CCD_MODE_CAST_RAY);
	BIND_ENUM_CONSTANT(CCD_MODE_CAST_SHAPE);

	BIND_ENUM_CONSTANT(AREA_BODY_ADDED);
	BIND_ENUM_CONSTANT(AREA_BODY_REMOVED);

	BIND_ENUM_CONSTANT(INFO_ACTIVE_OBJECTS);
	BIND_ENUM_CONSTANT(INFO_COLLISION_PAIRS);
	BIND_ENUM_CONSTANT(INFO_ISLAND_COUNT);
}

PhysicsServer2D::PhysicsServer2D() {
	// The first server constructed is the singleton; a further one (a
	// script's or an extension's instance) never replaces it.
	if (singleton == nullptr) {
		singleton = this;
	}

	_GLOBAL_DEF(PropertyInfo(Variant::FLOAT, "physics/2d/default_gravity", PROPERTY_HINT_RANGE, U"-4096,4096,0.001,or_less,or_greater,suffix:px/s²"), 980.0, false, false, true);
	_GLOBAL_DEF(PropertyInfo(Variant::VECTOR2, "physics/2d/default_gravity_vector", PROPERTY_HINT_RANGE, "-10,10,0.001,or_less,or_greater"), Vector2(0, 1), false, false, true);
	_GLOBAL_DEF(PropertyInfo(Variant::FLOAT, "physics/2d/default_linear_damp", PROPERTY_HINT_RANGE, "-1,100,0.001,or_greater"), 0.1);
	_GLOBAL_DEF(PropertyInfo(Variant::FLOAT, "physics/2d/default_angular_damp", PROPERTY_HINT_RANGE, "-1,100,0.001,or_greater"), 1.0);
	_GLOBAL_DEF(PropertyInfo(Variant::FLOAT, "physics/2d/sleep_threshold_linear", PROPERTY_HINT_RANGE, "0,10,0.001,or_greater"), 2.0);
	_GLOBAL_DEF(PropertyInfo(Variant::FLOAT, "physics/2d/sleep_threshold_angular", PROPERTY_HINT_RANGE, "0,90,0.1,radians_as_degrees"), 0.13962634015954636);
	_GLOBAL_DEF(PropertyInfo(Variant::FLOAT, "physics/2d/time_before_sleep", PROPERTY_HINT_RANGE, "0,5,0.01,or_greater,suffix:s"), 0.5);
	_GLOBAL_DEF(PropertyInfo(Variant::INT, "physics/2d/solver/solver_iterations", PROPERTY_HINT_RANGE, "1,32,1,or_greater"), 16);
	_GLOBAL_DEF(PropertyInfo(Variant::FLOAT, "physics/2d/solver/contact_recycle_radius", PROPERTY_HINT_RANGE, "0,10,0.01,or_greater"), 1.0);
	_GLOBAL_DEF(PropertyInfo(Variant::FLOAT, "physics/2d/solver/contact_max_separation", PROPERTY_HINT_RANGE, "0,10,0.01,or_greater"), 1.5);
	_GLOBAL_DEF(PropertyInfo(Variant::FLOAT, "physics/2d/solver/contact_max_allowed_penetration", PROPERTY_HINT_RANGE, "0.01,10,0.01,or_greater"), 0.3);
	_GLOBAL_DEF(PropertyInfo(Variant::FLOAT, "physics/2d/solver/default_contact_bias", PROPERTY_HINT_RANGE, "0,1,0.01"), 0.8);
	_GLOBAL_DEF(PropertyInfo(Variant::FLOAT, "physics/2d/solver/default_constraint_bias", PROPERTY_HINT_RANGE, "0,1,0.01"), 0.2);
}

void PhysicsServer2D::_wrap_singleton(PhysicsServer2D *p_wrapped, PhysicsServer2D *p_wrapper) {
	ERR_FAIL_COND(singleton != p_wrapped);
	singleton = p_wrapper;
}

PhysicsServer2D::~PhysicsServer2D() {
	if (singleton == this) {
		singleton = nullptr;
	}
}
