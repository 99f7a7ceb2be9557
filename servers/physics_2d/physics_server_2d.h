#pragma once

// The 2D physics server interface: everything in a 2D simulation (shapes,
// spaces, areas, bodies, joints) is created, configured, stepped and queried
// through it by RID. Its operations are listed once, in slot order, in
// physics_server_2d_ops.inc; the interface, its bindings, the do-nothing
// server and the test doubles are expanded from that table.

#include "core/math/transform_2d.h"
#include "core/math/vector2.h"
#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/templates/hash_set.h"
#include "core/templates/list.h"
#include "core/templates/rid.h"
#include "core/variant/callable.h"
#include "core/variant/variant.h"
#include "servers/physics_2d/physics_direct_body_state_2d.h"
#include "servers/physics_2d/physics_direct_space_state_2d.h"

#include <cstddef>

class PhysicsTestMotionParameters2D;
class PhysicsTestMotionResult2D;

// The qualifier of a row's const column.
#define PHYSICS_SERVER_2D_QUAL_CONST const
#define PHYSICS_SERVER_2D_QUAL_MUTABLE
// The trailing default values of a row's bound arguments, with a leading comma.
#define PHYSICS_SERVER_2D_DEFAULTS(...) __VA_OPT__(, ) __VA_ARGS__
// Removes the parentheses around a row's parenthesised column.
#define PHYSICS_SERVER_2D_UNPAREN(...) __VA_ARGS__

class PhysicsServer2D : public Object {
	OVCLASS(PhysicsServer2D, Object);

	static PhysicsServer2D *singleton;

	// Bound forms of the operations that take enumerations: every
	// enumeration argument is range-checked before the call reaches the
	// server (physics_server_2d.cpp).
	template <auto Name, auto Method, typename R, typename... A>
	R _checked_MUTABLE(A... p_args);
	template <auto Name, auto Method, typename R, typename... A>
	R _checked_CONST(A... p_args) const;

protected:
	static void _bind_methods();

	// A server that wraps another (the threaded front end) takes its place as
	// the singleton: only when the singleton is the wrapped server.
	static void _wrap_singleton(PhysicsServer2D *p_wrapped, PhysicsServer2D *p_wrapper);

public:
	static PhysicsServer2D *get_singleton() { return singleton; }

	enum ProcessInfo : int32_t {
		INFO_ACTIVE_OBJECTS,
		INFO_COLLISION_PAIRS,
		INFO_ISLAND_COUNT,
	};

	enum ShapeType : int32_t {
		SHAPE_WORLD_BOUNDARY,
		SHAPE_SEPARATION_RAY,
		SHAPE_SEGMENT,
		SHAPE_CIRCLE,
		SHAPE_RECTANGLE,
		SHAPE_CAPSULE,
		SHAPE_CONVEX_POLYGON,
		SHAPE_CONCAVE_POLYGON,
		SHAPE_CUSTOM,
	};

	enum SpaceParameter : int32_t {
		SPACE_PARAM_CONTACT_RECYCLE_RADIUS,
		SPACE_PARAM_CONTACT_MAX_SEPARATION,
		SPACE_PARAM_CONTACT_MAX_ALLOWED_PENETRATION,
		SPACE_PARAM_CONTACT_DEFAULT_BIAS,
		SPACE_PARAM_BODY_LINEAR_VELOCITY_SLEEP_THRESHOLD,
		SPACE_PARAM_BODY_ANGULAR_VELOCITY_SLEEP_THRESHOLD,
		SPACE_PARAM_BODY_TIME_TO_SLEEP,
		SPACE_PARAM_CONSTRAINT_DEFAULT_BIAS,
		SPACE_PARAM_SOLVER_ITERATIONS,
	};

	enum AreaParameter : int32_t {
		AREA_PARAM_GRAVITY_OVERRIDE_MODE,
		AREA_PARAM_GRAVITY,
		AREA_PARAM_GRAVITY_VECTOR,
		AREA_PARAM_GRAVITY_IS_POINT,
		AREA_PARAM_GRAVITY_POINT_UNIT_DISTANCE,
		AREA_PARAM_LINEAR_DAMP_OVERRIDE_MODE,
		AREA_PARAM_LINEAR_DAMP,
		AREA_PARAM_ANGULAR_DAMP_OVERRIDE_MODE,
		AREA_PARAM_ANGULAR_DAMP,
		AREA_PARAM_PRIORITY,
	};

	enum AreaSpaceOverrideMode : int32_t {
		AREA_SPACE_OVERRIDE_DISABLED,
		AREA_SPACE_OVERRIDE_COMBINE,
		AREA_SPACE_OVERRIDE_COMBINE_REPLACE,
		AREA_SPACE_OVERRIDE_REPLACE,
		AREA_SPACE_OVERRIDE_REPLACE_COMBINE,
	};

	enum AreaBodyStatus : int32_t {
		AREA_BODY_ADDED,
		AREA_BODY_REMOVED,
	};

	enum BodyMode : int32_t {
		BODY_MODE_STATIC,
		BODY_MODE_KINEMATIC,
		BODY_MODE_RIGID,
		BODY_MODE_RIGID_LINEAR,
	};

	enum BodyParameter : int32_t {
		BODY_PARAM_BOUNCE,
		BODY_PARAM_FRICTION,
		BODY_PARAM_MASS,
		BODY_PARAM_INERTIA,
		BODY_PARAM_CENTER_OF_MASS,
		BODY_PARAM_GRAVITY_SCALE,
		BODY_PARAM_LINEAR_DAMP_MODE,
		BODY_PARAM_ANGULAR_DAMP_MODE,
		BODY_PARAM_LINEAR_DAMP,
		BODY_PARAM_ANGULAR_DAMP,
		BODY_PARAM_MAX,
	};

	enum BodyDampMode : int32_t {
		BODY_DAMP_MODE_COMBINE,
		BODY_DAMP_MODE_REPLACE,
	};

	enum CCDMode : int32_t {
		CCD_MODE_DISABLED,
		CCD_MODE_CAST_RAY,
		CCD_MODE_CAST_SHAPE,
	};

	enum BodyState : int32_t {
		BODY_STATE_TRANSFORM,
		BODY_STATE_LINEAR_VELOCITY,
		BODY_STATE_ANGULAR_VELOCITY,
		BODY_STATE_SLEEPING,
		BODY_STATE_CAN_SLEEP,
	};

	enum JointType : int32_t {
		JOINT_TYPE_PIN,
		JOINT_TYPE_GROOVE,
		JOINT_TYPE_DAMPED_SPRING,
		JOINT_TYPE_MAX,
	};

	enum JointParam : int32_t {
		JOINT_PARAM_BIAS,
		JOINT_PARAM_MAX_BIAS,
		JOINT_PARAM_MAX_FORCE,
	};

	enum PinJointParam : int32_t {
		PIN_JOINT_SOFTNESS,
		PIN_JOINT_LIMIT_UPPER,
		PIN_JOINT_LIMIT_LOWER,
		PIN_JOINT_MOTOR_TARGET_VELOCITY,
	};

	enum PinJointFlag : int32_t {
		PIN_JOINT_FLAG_ANGULAR_LIMIT_ENABLED,
		PIN_JOINT_FLAG_MOTOR_ENABLED,
	};

	enum DampedSpringParam : int32_t {
		DAMPED_SPRING_REST_LENGTH,
		DAMPED_SPRING_STIFFNESS,
		DAMPED_SPRING_DAMPING,
	};

	// The input of a motion test.
	struct MotionParameters {
		Transform2D from;
		Vector2 motion;
		float margin = 0.08f;
		bool collide_separation_ray = false;
		HashSet<RID> exclude_bodies;
		HashSet<ObjectID> exclude_objects;
		bool recovery_as_collision = false;
	};

	// The output of a motion test; native extensions write it through a pointer.
	struct MotionResult {
		Vector2 travel;
		Vector2 remainder;
		Vector2 collision_point;
		Vector2 collision_normal;
		Vector2 collider_velocity;
		float collision_depth = 0.0f;
		float collision_safe_fraction = 0.0f;
		float collision_unsafe_fraction = 0.0f;
		int collision_local_shape = 0;
		ObjectID collider_id;
		RID collider;
		int collider_shape = 0;
	};

	// The script form of the motion test: unpacks the parameter and result
	// objects and calls body_test_motion.
	virtual bool _body_test_motion(RID p_body, const Ref<PhysicsTestMotionParameters2D> &p_parameters, const Ref<PhysicsTestMotionResult2D> &p_result);

#define PHYSICS_SERVER_2D_OP(m_ret, m_name, m_const, m_params, m_types, m_args, m_bind, m_defaults, m_dummy, m_neutral) \
	virtual m_ret m_name m_params PHYSICS_SERVER_2D_QUAL_##m_const = 0;
#include "servers/physics_2d/physics_server_2d_ops.inc"

	PhysicsServer2D();
	~PhysicsServer2D() override;
};

// The layout that native extensions write through a pointer.
static_assert(sizeof(PhysicsServer2D::MotionResult) == 80);
static_assert(offsetof(PhysicsServer2D::MotionResult, travel) == 0);
static_assert(offsetof(PhysicsServer2D::MotionResult, remainder) == 8);
static_assert(offsetof(PhysicsServer2D::MotionResult, collision_point) == 16);
static_assert(offsetof(PhysicsServer2D::MotionResult, collision_normal) == 24);
static_assert(offsetof(PhysicsServer2D::MotionResult, collider_velocity) == 32);
static_assert(offsetof(PhysicsServer2D::MotionResult, collision_depth) == 40);
static_assert(offsetof(PhysicsServer2D::MotionResult, collision_safe_fraction) == 44);
static_assert(offsetof(PhysicsServer2D::MotionResult, collision_unsafe_fraction) == 48);
static_assert(offsetof(PhysicsServer2D::MotionResult, collision_local_shape) == 52);
static_assert(offsetof(PhysicsServer2D::MotionResult, collider_id) == 56);
static_assert(offsetof(PhysicsServer2D::MotionResult, collider) == 64);
static_assert(offsetof(PhysicsServer2D::MotionResult, collider_shape) == 72);

VARIANT_ENUM_CAST(PhysicsServer2D::ProcessInfo);
VARIANT_ENUM_CAST(PhysicsServer2D::ShapeType);
VARIANT_ENUM_CAST(PhysicsServer2D::SpaceParameter);
VARIANT_ENUM_CAST(PhysicsServer2D::AreaParameter);
VARIANT_ENUM_CAST(PhysicsServer2D::AreaSpaceOverrideMode);
VARIANT_ENUM_CAST(PhysicsServer2D::AreaBodyStatus);
VARIANT_ENUM_CAST(PhysicsServer2D::BodyMode);
VARIANT_ENUM_CAST(PhysicsServer2D::BodyParameter);
VARIANT_ENUM_CAST(PhysicsServer2D::BodyDampMode);
VARIANT_ENUM_CAST(PhysicsServer2D::CCDMode);
VARIANT_ENUM_CAST(PhysicsServer2D::BodyState);
VARIANT_ENUM_CAST(PhysicsServer2D::JointType);
VARIANT_ENUM_CAST(PhysicsServer2D::JointParam);
VARIANT_ENUM_CAST(PhysicsServer2D::PinJointParam);
VARIANT_ENUM_CAST(PhysicsServer2D::PinJointFlag);
VARIANT_ENUM_CAST(PhysicsServer2D::DampedSpringParam);
