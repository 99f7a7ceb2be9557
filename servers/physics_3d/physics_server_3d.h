#pragma once

// The 3D physics server interface: the abstract server that every 3D physics
// engine implements, with the records of its motion test, and the soft-body
// rendering handler it writes through. The server's operations are listed
// once in physics_server_3d_ops.inc.

#include "core/math/aabb.h"
#include "core/math/basis.h"
#include "core/math/transform_3d.h"
#include "core/math/vector3.h"
#include "core/object/object.h"
#include "core/object/ovvirtual.h"
#include "core/object/ref_counted.h"
#include "core/object/type_info.h"
#include "core/templates/hash_set.h"
#include "core/templates/list.h"
#include "core/templates/rid.h"
#include "core/templates/vector.h"
#include "core/variant/array.h"
#include "core/variant/callable.h"
#include "core/variant/dictionary.h"
#include "core/variant/typed_array.h"
#include "core/variant/variant.h"
#include "servers/physics_3d/physics_direct_body_state_3d.h"
#include "servers/physics_3d/physics_direct_space_state_3d.h"

#include <cstddef>
#include <cstdint>

class PhysicsTestMotionParameters3D;
class PhysicsTestMotionResult3D;

// Receives the simulated vertices, normals and bounds of a soft body. Native
// code overrides the three operations; scripts and extensions supply
// "_set_vertex", "_set_normal" and "_set_aabb", which the base operations call.
class PhysicsServer3DRenderingServerHandler : public Object {
	OVCLASS(PhysicsServer3DRenderingServerHandler, Object);

	OVVIRTUAL_REQUIRED(_set_vertex, int, const Vector3 &)
	OVVIRTUAL_REQUIRED(_set_normal, int, const Vector3 &)
	OVVIRTUAL_REQUIRED(_set_aabb, const AABB &)

protected:
	static void _bind_methods();

public:
	virtual void set_vertex(int p_vertex_id, const Vector3 &p_vertex);
	virtual void set_normal(int p_vertex_id, const Vector3 &p_normal);
	virtual void set_aabb(const AABB &p_aabb);

	virtual ~PhysicsServer3DRenderingServerHandler() {}
};

class PhysicsServer3D : public Object {
	OVCLASS(PhysicsServer3D, Object);

	static PhysicsServer3D *singleton;

protected:
	static void _bind_methods();

	// A server that wraps another (the threaded front end) takes its place as
	// the singleton: only when the singleton is the wrapped server.
	static void _wrap_singleton(PhysicsServer3D *p_wrapped, PhysicsServer3D *p_wrapper);

public:
	// The script-facing forms of the operations that take enumerations: a
	// value outside its enumeration is reported and the call answers the
	// neutral value of its result instead of reaching the server.
	template <auto Name, auto Method, typename R, typename... A>
	R _checked_call(A... p_args);
	template <auto Name, auto Method, typename R, typename... A>
	R _checked_call_const(A... p_args) const;

public:
	enum ShapeType : int32_t {
		SHAPE_WORLD_BOUNDARY,
		SHAPE_SEPARATION_RAY,
		SHAPE_SPHERE,
		SHAPE_BOX,
		SHAPE_CAPSULE,
		SHAPE_CYLINDER,
		SHAPE_CONVEX_POLYGON,
		SHAPE_CONCAVE_POLYGON,
		SHAPE_HEIGHTMAP,
		SHAPE_SOFT_BODY,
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
		AREA_PARAM_WIND_FORCE_MAGNITUDE,
		AREA_PARAM_WIND_SOURCE,
		AREA_PARAM_WIND_DIRECTION,
		AREA_PARAM_WIND_ATTENUATION_FACTOR,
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

	enum BodyDampMode : int32_t {
		BODY_DAMP_MODE_COMBINE,
		BODY_DAMP_MODE_REPLACE,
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

	enum BodyState : int32_t {
		BODY_STATE_TRANSFORM,
		BODY_STATE_LINEAR_VELOCITY,
		BODY_STATE_ANGULAR_VELOCITY,
		BODY_STATE_SLEEPING,
		BODY_STATE_CAN_SLEEP,
	};

	enum BodyAxis : int32_t {
		BODY_AXIS_LINEAR_X = 1 << 0,
		BODY_AXIS_LINEAR_Y = 1 << 1,
		BODY_AXIS_LINEAR_Z = 1 << 2,
		BODY_AXIS_ANGULAR_X = 1 << 3,
		BODY_AXIS_ANGULAR_Y = 1 << 4,
		BODY_AXIS_ANGULAR_Z = 1 << 5,
	};

	enum JointType : int32_t {
		JOINT_TYPE_PIN,
		JOINT_TYPE_HINGE,
		JOINT_TYPE_SLIDER,
		JOINT_TYPE_CONE_TWIST,
		JOINT_TYPE_6DOF,
		JOINT_TYPE_MAX,
	};

	enum PinJointParam : int32_t {
		PIN_JOINT_BIAS,
		PIN_JOINT_DAMPING,
		PIN_JOINT_IMPULSE_CLAMP,
	};

	enum HingeJointParam : int32_t {
		HINGE_JOINT_BIAS,
		HINGE_JOINT_LIMIT_UPPER,
		HINGE_JOINT_LIMIT_LOWER,
		HINGE_JOINT_LIMIT_BIAS,
		HINGE_JOINT_LIMIT_SOFTNESS,
		HINGE_JOINT_LIMIT_RELAXATION,
		HINGE_JOINT_MOTOR_TARGET_VELOCITY,
		HINGE_JOINT_MOTOR_MAX_IMPULSE,
	};

	enum HingeJointFlag : int32_t {
		HINGE_JOINT_FLAG_USE_LIMIT,
		HINGE_JOINT_FLAG_ENABLE_MOTOR,
	};

	enum SliderJointParam : int32_t {
		SLIDER_JOINT_LINEAR_LIMIT_UPPER,
		SLIDER_JOINT_LINEAR_LIMIT_LOWER,
		SLIDER_JOINT_LINEAR_LIMIT_SOFTNESS,
		SLIDER_JOINT_LINEAR_LIMIT_RESTITUTION,
		SLIDER_JOINT_LINEAR_LIMIT_DAMPING,
		SLIDER_JOINT_LINEAR_MOTION_SOFTNESS,
		SLIDER_JOINT_LINEAR_MOTION_RESTITUTION,
		SLIDER_JOINT_LINEAR_MOTION_DAMPING,
		SLIDER_JOINT_LINEAR_ORTHOGONAL_SOFTNESS,
		SLIDER_JOINT_LINEAR_ORTHOGONAL_RESTITUTION,
		SLIDER_JOINT_LINEAR_ORTHOGONAL_DAMPING,
		SLIDER_JOINT_ANGULAR_LIMIT_UPPER,
		SLIDER_JOINT_ANGULAR_LIMIT_LOWER,
		SLIDER_JOINT_ANGULAR_LIMIT_SOFTNESS,
		SLIDER_JOINT_ANGULAR_LIMIT_RESTITUTION,
		SLIDER_JOINT_ANGULAR_LIMIT_DAMPING,
		SLIDER_JOINT_ANGULAR_MOTION_SOFTNESS,
		SLIDER_JOINT_ANGULAR_MOTION_RESTITUTION,
		SLIDER_JOINT_ANGULAR_MOTION_DAMPING,
		SLIDER_JOINT_ANGULAR_ORTHOGONAL_SOFTNESS,
		SLIDER_JOINT_ANGULAR_ORTHOGONAL_RESTITUTION,
		SLIDER_JOINT_ANGULAR_ORTHOGONAL_DAMPING,
		SLIDER_JOINT_MAX,
	};

	enum ConeTwistJointParam : int32_t {
		CONE_TWIST_JOINT_SWING_SPAN,
		CONE_TWIST_JOINT_TWIST_SPAN,
		CONE_TWIST_JOINT_BIAS,
		CONE_TWIST_JOINT_SOFTNESS,
		CONE_TWIST_JOINT_RELAXATION,
	};

	enum G6DOFJointAxisParam : int32_t {
		G6DOF_JOINT_LINEAR_LOWER_LIMIT,
		G6DOF_JOINT_LINEAR_UPPER_LIMIT,
		G6DOF_JOINT_LINEAR_LIMIT_SOFTNESS,
		G6DOF_JOINT_LINEAR_RESTITUTION,
		G6DOF_JOINT_LINEAR_DAMPING,
		G6DOF_JOINT_LINEAR_MOTOR_TARGET_VELOCITY,
		G6DOF_JOINT_LINEAR_MOTOR_FORCE_LIMIT,
		G6DOF_JOINT_LINEAR_SPRING_STIFFNESS,
		G6DOF_JOINT_LINEAR_SPRING_DAMPING,
		G6DOF_JOINT_LINEAR_SPRING_EQUILIBRIUM_POINT,
		G6DOF_JOINT_ANGULAR_LOWER_LIMIT,
		G6DOF_JOINT_ANGULAR_UPPER_LIMIT,
		G6DOF_JOINT_ANGULAR_LIMIT_SOFTNESS,
		G6DOF_JOINT_ANGULAR_DAMPING,
		G6DOF_JOINT_ANGULAR_RESTITUTION,
		G6DOF_JOINT_ANGULAR_FORCE_LIMIT,
		G6DOF_JOINT_ANGULAR_ERP,
		G6DOF_JOINT_ANGULAR_MOTOR_TARGET_VELOCITY,
		G6DOF_JOINT_ANGULAR_MOTOR_FORCE_LIMIT,
		G6DOF_JOINT_ANGULAR_SPRING_STIFFNESS,
		G6DOF_JOINT_ANGULAR_SPRING_DAMPING,
		G6DOF_JOINT_ANGULAR_SPRING_EQUILIBRIUM_POINT,
		G6DOF_JOINT_MAX,
	};

	enum G6DOFJointAxisFlag : int32_t {
		G6DOF_JOINT_FLAG_ENABLE_LINEAR_LIMIT,
		G6DOF_JOINT_FLAG_ENABLE_ANGULAR_LIMIT,
		G6DOF_JOINT_FLAG_ENABLE_ANGULAR_SPRING,
		G6DOF_JOINT_FLAG_ENABLE_LINEAR_SPRING,
		G6DOF_JOINT_FLAG_ENABLE_MOTOR,
		G6DOF_JOINT_FLAG_ENABLE_LINEAR_MOTOR,
		G6DOF_JOINT_FLAG_MAX,
	};

	enum ProcessInfo : int32_t {
		INFO_ACTIVE_OBJECTS,
		INFO_COLLISION_PAIRS,
		INFO_ISLAND_COUNT,
	};

	// Input of a body motion test; read-only for the server.
	struct MotionParameters {
		Transform3D from;
		Vector3 motion;
		real_t margin = 0.001f;
		int max_collisions = 1;
		bool collide_separation_ray = false;
		HashSet<RID> exclude_bodies;
		HashSet<ObjectID> exclude_objects;
		bool recovery_as_collision = false;

		MotionParameters() {}
		MotionParameters(const Transform3D &p_from, const Vector3 &p_motion, real_t p_margin = 0.001f) :
				from(p_from), motion(p_motion), margin(p_margin) {}
	};

	struct MotionCollision {
		Vector3 position;
		Vector3 normal;
		Vector3 collider_velocity;
		Vector3 collider_angular_velocity;
		real_t depth = 0.0f;
		int local_shape = 0;
		ObjectID collider_id;
		RID collider;
		int collider_shape = 0;
	};

	static constexpr int MAX_COLLISIONS = 32;

	// Output of a body motion test, written by the server.
	struct MotionResult {
		Vector3 travel;
		Vector3 remainder;
		real_t collision_depth = 0.0f;
		real_t collision_safe_fraction = 0.0f;
		real_t collision_unsafe_fraction = 0.0f;
		MotionCollision collisions[MAX_COLLISIONS];
		int collision_count = 0;
	};

	static PhysicsServer3D *get_singleton();

	// Creates a shape of the given type through its creation operation; an
	// out-of-range type and SHAPE_SOFT_BODY give an empty RID.
	RID shape_create(ShapeType p_shape);

	// Script-facing motion test, bound as "body_test_motion".
	// A null parameters object is reported and answers false.
	virtual bool _body_test_motion(RID p_body, PhysicsTestMotionParameters3D *p_parameters, PhysicsTestMotionResult3D *p_result = nullptr) const;

#define PS3D_OP0(m_r, m_name, m_q, m_n) virtual m_r m_name() m_q = 0;
#define PS3D_OP1(m_r, m_name, m_q, m_n, m_1) virtual m_r m_name(m_1) m_q = 0;
#define PS3D_OP2(m_r, m_name, m_q, m_n, m_1, m_2) virtual m_r m_name(m_1, m_2) m_q = 0;
#define PS3D_OP3(m_r, m_name, m_q, m_n, m_1, m_2, m_3) virtual m_r m_name(m_1, m_2, m_3) m_q = 0;
#define PS3D_OP4(m_r, m_name, m_q, m_n, m_1, m_2, m_3, m_4) virtual m_r m_name(m_1, m_2, m_3, m_4) m_q = 0;
#define PS3D_OP5(m_r, m_name, m_q, m_n, m_1, m_2, m_3, m_4, m_5) virtual m_r m_name(m_1, m_2, m_3, m_4, m_5) m_q = 0;
#define PS3D_OP6(m_r, m_name, m_q, m_n, m_1, m_2, m_3, m_4, m_5, m_6) virtual m_r m_name(m_1, m_2, m_3, m_4, m_5, m_6) m_q = 0;
#define PS3D_OP7(m_r, m_name, m_q, m_n, m_1, m_2, m_3, m_4, m_5, m_6, m_7) virtual m_r m_name(m_1, m_2, m_3, m_4, m_5, m_6, m_7) m_q = 0;
#include "servers/physics_3d/physics_server_3d_ops.inc"

	PhysicsServer3D();
	~PhysicsServer3D() override;
};

// Argument lists of the row macros, for expansions that forward calls: the
// declaration form names the arguments p_1 ... p_n, the call form passes them.
#define PS3D_PARAMS0()
#define PS3D_PARAMS1(m_1) m_1 p_1
#define PS3D_PARAMS2(m_1, m_2) m_1 p_1, m_2 p_2
#define PS3D_PARAMS3(m_1, m_2, m_3) m_1 p_1, m_2 p_2, m_3 p_3
#define PS3D_PARAMS4(m_1, m_2, m_3, m_4) m_1 p_1, m_2 p_2, m_3 p_3, m_4 p_4
#define PS3D_PARAMS5(m_1, m_2, m_3, m_4, m_5) m_1 p_1, m_2 p_2, m_3 p_3, m_4 p_4, m_5 p_5
#define PS3D_PARAMS6(m_1, m_2, m_3, m_4, m_5, m_6) m_1 p_1, m_2 p_2, m_3 p_3, m_4 p_4, m_5 p_5, m_6 p_6
#define PS3D_PARAMS7(m_1, m_2, m_3, m_4, m_5, m_6, m_7) m_1 p_1, m_2 p_2, m_3 p_3, m_4 p_4, m_5 p_5, m_6 p_6, m_7 p_7

VARIANT_ENUM_CAST(PhysicsServer3D::ShapeType);
VARIANT_ENUM_CAST(PhysicsServer3D::SpaceParameter);
VARIANT_ENUM_CAST(PhysicsServer3D::AreaParameter);
VARIANT_ENUM_CAST(PhysicsServer3D::AreaSpaceOverrideMode);
VARIANT_ENUM_CAST(PhysicsServer3D::AreaBodyStatus);
VARIANT_ENUM_CAST(PhysicsServer3D::BodyMode);
VARIANT_ENUM_CAST(PhysicsServer3D::BodyDampMode);
VARIANT_ENUM_CAST(PhysicsServer3D::BodyParameter);
VARIANT_ENUM_CAST(PhysicsServer3D::BodyState);
VARIANT_ENUM_CAST(PhysicsServer3D::BodyAxis);
VARIANT_ENUM_CAST(PhysicsServer3D::JointType);
VARIANT_ENUM_CAST(PhysicsServer3D::PinJointParam);
VARIANT_ENUM_CAST(PhysicsServer3D::HingeJointParam);
VARIANT_ENUM_CAST(PhysicsServer3D::HingeJointFlag);
VARIANT_ENUM_CAST(PhysicsServer3D::SliderJointParam);
VARIANT_ENUM_CAST(PhysicsServer3D::ConeTwistJointParam);
VARIANT_ENUM_CAST(PhysicsServer3D::G6DOFJointAxisParam);
VARIANT_ENUM_CAST(PhysicsServer3D::G6DOFJointAxisFlag);
VARIANT_ENUM_CAST(PhysicsServer3D::ProcessInfo);

// Layouts that native extensions read and write through pointers.
static_assert(sizeof(PhysicsServer3D::MotionCollision) == 80);
static_assert(offsetof(PhysicsServer3D::MotionCollision, depth) == 48);
static_assert(offsetof(PhysicsServer3D::MotionCollision, local_shape) == 52);
static_assert(offsetof(PhysicsServer3D::MotionCollision, collider_id) == 56);
static_assert(offsetof(PhysicsServer3D::MotionCollision, collider) == 64);
static_assert(offsetof(PhysicsServer3D::MotionCollision, collider_shape) == 72);
static_assert(sizeof(PhysicsServer3D::MotionResult) == 2608);
static_assert(offsetof(PhysicsServer3D::MotionResult, collisions) == 40);
static_assert(offsetof(PhysicsServer3D::MotionResult, collision_count) == 2600);
