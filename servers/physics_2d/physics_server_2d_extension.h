#pragma once

// The 2D physics classes whose every operation is supplied from outside the
// engine: by the script attached to the object, or by the native extension
// class of which the object is an instance. Each operation calls the
// overridable virtual of its name with a leading underscore
// (core/object/ovvirtual.h); when nobody answers, the missing virtual is
// reported once per process and the operation returns the neutral value of
// its result type.
//
// The motion test and the space queries publish their exclusion sets to the
// overrides through thread-local pointers, readable with
// body_test_motion_is_excluding_body/_object and is_body_excluded_from_query
// while the override runs on the same thread.

#include "core/object/ovvirtual.h"
#include "servers/physics_2d/physics_direct_body_state_2d.h"
#include "servers/physics_2d/physics_direct_space_state_2d.h"
#include "servers/physics_2d/physics_server_2d.h"

// Names under which the records reach native extensions.
OVEXTENSION_PTR_TYPE_NAME(PhysicsDirectSpaceState2D::RayResult, "PhysicsServer2DExtensionRayResult")
OVEXTENSION_PTR_TYPE_NAME(PhysicsDirectSpaceState2D::ShapeResult, "PhysicsServer2DExtensionShapeResult")
OVEXTENSION_PTR_TYPE_NAME(PhysicsDirectSpaceState2D::ShapeRestInfo, "PhysicsServer2DExtensionShapeRestInfo")
OVEXTENSION_PTR_TYPE_NAME(PhysicsServer2D::MotionResult, "PhysicsServer2DExtensionMotionResult")

// Enters the four result records into the class registry's table of native
// structures, with the definitions that extensions declare them by.
void register_physics_server_2d_native_structs();

// Expansion of the operation table into the extension server's virtuals and
// overrides. Rows whose forwarding differs from the plain one (pointer
// buffers, the motion test, the exception list) are marked here and written
// by hand in the class.
#define PS2DX_HAND_shape_collide ~, 1
#define PS2DX_HAND_body_collide_shape ~, 1
#define PS2DX_HAND_body_get_collision_exceptions ~, 1
#define PS2DX_HAND_body_test_motion ~, 1
#define PS2DX_VOID_void ~, 1

#define PS2DX_SECOND(...) PS2DX_SECOND_(__VA_ARGS__)
#define PS2DX_SECOND_(m_a, m_b, ...) m_b
#define PS2DX_CAT(m_a, m_b) PS2DX_CAT_(m_a, m_b)
#define PS2DX_CAT_(m_a, m_b) m_a##m_b
#define PS2DX_IS_HAND(m_name) PS2DX_SECOND(PS2DX_HAND_##m_name, 0, ~)
#define PS2DX_IS_VOID(m_ret) PS2DX_SECOND(PS2DX_VOID_##m_ret, 0, ~)
// Applies a macro to an argument list that is itself built by expansion.
#define PS2DX_APPLY(m_macro, ...) m_macro(__VA_ARGS__)
#define PS2DX_COMMA_TYPES(...) __VA_OPT__(, ) __VA_ARGS__
#define PS2DX_WHEN_0(...) __VA_ARGS__
#define PS2DX_WHEN_1(...)

// The overridable virtual of one row, by whether its result is void (0: has a
// result, 1: none) and by its const column.
#define PS2DX_VIRTUAL_0_CONST(m_ret, m_name, m_types) PS2DX_APPLY(OVVIRTUAL_RC_REQUIRED, m_ret, _##m_name PS2DX_COMMA_TYPES m_types)
#define PS2DX_VIRTUAL_0_MUTABLE(m_ret, m_name, m_types) PS2DX_APPLY(OVVIRTUAL_R_REQUIRED, m_ret, _##m_name PS2DX_COMMA_TYPES m_types)
#define PS2DX_VIRTUAL_1_CONST(m_ret, m_name, m_types) PS2DX_APPLY(OVVIRTUAL_C_REQUIRED, _##m_name PS2DX_COMMA_TYPES m_types)
#define PS2DX_VIRTUAL_1_MUTABLE(m_ret, m_name, m_types) PS2DX_APPLY(OVVIRTUAL_REQUIRED, _##m_name PS2DX_COMMA_TYPES m_types)

#define PS2DX_DECLARE(m_ret, m_name, m_const, m_params, m_types)                              \
	PS2DX_CAT(PS2DX_CAT(PS2DX_VIRTUAL_, PS2DX_IS_VOID(m_ret)), _##m_const)(m_ret, m_name, m_types) \
	virtual m_ret m_name m_params PHYSICS_SERVER_2D_QUAL_##m_const override;

class PhysicsServer2DExtension : public PhysicsServer2D {
	OVCLASS(PhysicsServer2DExtension, PhysicsServer2D);

	// The exclusion sets of the motion test that runs on this thread, or null.
	static thread_local const HashSet<RID> *testing_exclude_bodies;
	static thread_local const HashSet<ObjectID> *testing_exclude_objects;

	// Publishes a motion test's exclusion sets to this thread for the
	// lifetime of the guard; the previous sets come back when it ends,
	// whichever way the forwarding went.
	class MotionExcludeScope {
		const HashSet<RID> *previous_bodies;
		const HashSet<ObjectID> *previous_objects;

	public:
		MotionExcludeScope(const HashSet<RID> *p_bodies, const HashSet<ObjectID> *p_objects) :
				previous_bodies(testing_exclude_bodies), previous_objects(testing_exclude_objects) {
			testing_exclude_bodies = p_bodies;
			testing_exclude_objects = p_objects;
		}
		~MotionExcludeScope() {
			testing_exclude_bodies = previous_bodies;
			testing_exclude_objects = previous_objects;
		}
		MotionExcludeScope(const MotionExcludeScope &) = delete;
		MotionExcludeScope &operator=(const MotionExcludeScope &) = delete;
	};

protected:
	static void _bind_methods();

public:
	bool body_test_motion_is_excluding_body(RID p_body) const;
	bool body_test_motion_is_excluding_object(ObjectID p_object) const;

#define PHYSICS_SERVER_2D_OP(m_ret, m_name, m_const, m_params, m_types, m_args, m_bind, m_defaults, m_dummy, m_neutral) \
	PS2DX_CAT(PS2DX_WHEN_, PS2DX_IS_HAND(m_name))(PS2DX_DECLARE(m_ret, m_name, m_const, m_params, m_types))
#include "servers/physics_2d/physics_server_2d_ops.inc"

	// The rows written by hand: buffers and counters travel as pointers.
	OVVIRTUAL_R_REQUIRED(bool, _shape_collide, RID, const Transform2D &, const Vector2 &, RID, const Transform2D &, const Vector2 &, OVExtensionPtr<Vector2>, int, OVExtensionPtr<int>)
	virtual bool shape_collide(RID p_shape_A, const Transform2D &p_xform_A, const Vector2 &p_motion_A, RID p_shape_B, const Transform2D &p_xform_B, const Vector2 &p_motion_B, Vector2 *r_results, int p_result_max, int &r_result_count) override;
	OVVIRTUAL_R_REQUIRED(bool, _body_collide_shape, RID, int, RID, const Transform2D &, const Vector2 &, OVExtensionPtr<Vector2>, int, OVExtensionPtr<int>)
	virtual bool body_collide_shape(RID p_body, int p_body_shape, RID p_shape, const Transform2D &p_shape_xform, const Vector2 &p_motion, Vector2 *r_results, int p_result_max, int &r_result_count) override;
	// The exceptions come back as an array and are appended to the caller's list.
	OVVIRTUAL_RC_REQUIRED(TypedArray<RID>, _body_get_collision_exceptions, RID)
	virtual void body_get_collision_exceptions(RID p_body, List<RID> *p_exceptions) const override;
	// The parameters are spread out; the exclusion sets are published instead.
	OVVIRTUAL_RC_REQUIRED(bool, _body_test_motion, RID, const Transform2D &, const Vector2 &, real_t, bool, bool, OVExtensionPtr<MotionResult>)
	virtual bool body_test_motion(RID p_body, const MotionParameters &p_parameters, MotionResult *r_result = nullptr) override;
};

class PhysicsDirectBodyState2DExtension : public PhysicsDirectBodyState2D {
	OVCLASS(PhysicsDirectBodyState2DExtension, PhysicsDirectBodyState2D);

protected:
	static void _bind_methods() {}

public:
	// Whether _get_collision_layer is supplied: by the attached script, or by
	// the extension class (resolved into its cache word as a call would).
	bool _ovvirtual__get_collision_layer_overridden() const;

#define PHYSICS_DIRECT_BODY_STATE_2D_OP(m_ret, m_name, m_const, m_params, m_types, m_args, m_defaults, m_base, m_dummy, m_neutral) \
	PS2DX_CAT(PS2DX_CAT(PS2DX_VIRTUAL_, PS2DX_IS_VOID(m_ret)), _##m_const)(m_ret, m_name, m_types)                            \
	virtual m_ret m_name m_params PHYSICS_DIRECT_BODY_STATE_2D_QUAL_##m_const override;
#include "servers/physics_2d/physics_direct_body_state_2d_ops.inc"
};

class PhysicsDirectSpaceState2DExtension : public PhysicsDirectSpaceState2D {
	OVCLASS(PhysicsDirectSpaceState2DExtension, PhysicsDirectSpaceState2D);

	// The exclusion set of the query that runs on this thread, or null.
	static thread_local const HashSet<RID> *active_exclude;

	// Publishes a query's exclusion set to this thread for the lifetime of
	// the guard; the previous set comes back when it ends, whichever way the
	// forwarding went.
	class ExcludeScope {
		const HashSet<RID> *previous;

	public:
		explicit ExcludeScope(const HashSet<RID> *p_exclude) :
				previous(active_exclude) { active_exclude = p_exclude; }
		~ExcludeScope() { active_exclude = previous; }
		ExcludeScope(const ExcludeScope &) = delete;
		ExcludeScope &operator=(const ExcludeScope &) = delete;
	};

protected:
	static void _bind_methods();

public:
	bool is_body_excluded_from_query(const RID &p_body) const;

	OVVIRTUAL_R_REQUIRED(bool, _intersect_ray, const Vector2 &, const Vector2 &, uint32_t, bool, bool, bool, OVExtensionPtr<RayResult>)
	OVVIRTUAL_R_REQUIRED(int, _intersect_point, const Vector2 &, ObjectID, uint32_t, bool, bool, OVExtensionPtr<ShapeResult>, int)
	OVVIRTUAL_R_REQUIRED(int, _intersect_shape, RID, const Transform2D &, const Vector2 &, real_t, uint32_t, bool, bool, OVExtensionPtr<ShapeResult>, int)
	OVVIRTUAL_R_REQUIRED(bool, _cast_motion, RID, const Transform2D &, const Vector2 &, real_t, uint32_t, bool, bool, OVExtensionPtr<real_t>, OVExtensionPtr<real_t>)
	OVVIRTUAL_R_REQUIRED(bool, _collide_shape, RID, const Transform2D &, const Vector2 &, real_t, uint32_t, bool, bool, OVExtensionPtr<Vector2>, int, OVExtensionPtr<int>)
	OVVIRTUAL_R_REQUIRED(bool, _rest_info, RID, const Transform2D &, const Vector2 &, real_t, uint32_t, bool, bool, OVExtensionPtr<ShapeRestInfo>)

	virtual bool intersect_ray(const RayParameters &p_parameters, RayResult &r_result) override;
	virtual int intersect_point(const PointParameters &p_parameters, ShapeResult *r_results, int p_result_max) override;
	virtual int intersect_shape(const ShapeParameters &p_parameters, ShapeResult *r_results, int p_result_max) override;
	virtual bool cast_motion(const ShapeParameters &p_parameters, real_t &p_closest_safe, real_t &p_closest_unsafe) override;
	virtual bool collide_shape(const ShapeParameters &p_parameters, Vector2 *r_results, int p_result_max, int &r_result_count) override;
	virtual bool rest_info(const ShapeParameters &p_parameters, ShapeRestInfo *r_info) override;
};
