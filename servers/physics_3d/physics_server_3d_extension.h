#pragma once

// The 3D physics classes whose every operation is supplied from outside the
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

#include "core/core_bind_geometry_3d.h"
#include "core/object/ovvirtual.h"
#include "core/object/required_ptr.h"
#include "servers/physics_3d/physics_direct_body_state_3d.h"
#include "servers/physics_3d/physics_direct_space_state_3d.h"
#include "servers/physics_3d/physics_server_3d.h"

// Names under which the records reach native extensions.
OVEXTENSION_PTR_TYPE_NAME(PhysicsDirectSpaceState3D::RayResult, "PhysicsServer3DExtensionRayResult")
OVEXTENSION_PTR_TYPE_NAME(PhysicsDirectSpaceState3D::ShapeResult, "PhysicsServer3DExtensionShapeResult")
OVEXTENSION_PTR_TYPE_NAME(PhysicsDirectSpaceState3D::ShapeRestInfo, "PhysicsServer3DExtensionShapeRestInfo")
OVEXTENSION_PTR_TYPE_NAME(PhysicsServer3D::MotionResult, "PhysicsServer3DExtensionMotionResult")

// Enters the five result records into the class registry's table of native
// structures, with the definitions that extensions declare them by.
void register_physics_server_3d_native_structs();

// Expansion of the operation table into the extension server's virtuals and
// overrides. Rows whose forwarding differs from the plain one (the motion
// test, the exception lists) are marked here and written by hand.
#define PS3DX_HAND_body_get_collision_exceptions ~, 1
#define PS3DX_HAND_soft_body_get_collision_exceptions ~, 1
#define PS3DX_HAND_body_test_motion ~, 1
#define PS3DX_HAND_soft_body_update_rendering_server ~, 1
#define PS3DX_VOID_void ~, 1
#define PS3DX_CONST_const ~, 1

#define PS3DX_SECOND(...) PS3DX_SECOND_(__VA_ARGS__)
#define PS3DX_SECOND_(m_a, m_b, ...) m_b
#define PS3DX_CAT(m_a, m_b) PS3DX_CAT_(m_a, m_b)
#define PS3DX_CAT_(m_a, m_b) m_a##m_b
#define PS3DX_IS_HAND(m_name) PS3DX_SECOND(PS3DX_HAND_##m_name, 0, ~)
#define PS3DX_IS_VOID(m_ret) PS3DX_SECOND(PS3DX_VOID_##m_ret, 0, ~)
#define PS3DX_IS_CONST(m_q) PS3DX_SECOND(PS3DX_CONST_##m_q, 0, ~)
#define PS3DX_WHEN_0(...) __VA_ARGS__
#define PS3DX_WHEN_1(...)

// The overridable virtual of one row: result (void or not) and const or not.
#define PS3DX_VIRTUAL_0_1(m_ret, m_name, ...) OVVIRTUAL_RC_REQUIRED(m_ret, m_name __VA_OPT__(, ) __VA_ARGS__)
#define PS3DX_VIRTUAL_0_0(m_ret, m_name, ...) OVVIRTUAL_R_REQUIRED(m_ret, m_name __VA_OPT__(, ) __VA_ARGS__)
#define PS3DX_VIRTUAL_1_1(m_ret, m_name, ...) OVVIRTUAL_C_REQUIRED(m_name __VA_OPT__(, ) __VA_ARGS__)
#define PS3DX_VIRTUAL_1_0(m_ret, m_name, ...) OVVIRTUAL_REQUIRED(m_name __VA_OPT__(, ) __VA_ARGS__)
#define PS3DX_VIRTUAL(m_ret, m_name, m_q, ...) \
	PS3DX_CAT(PS3DX_CAT(PS3DX_VIRTUAL_, PS3DX_IS_VOID(m_ret)), PS3DX_CAT(_, PS3DX_IS_CONST(m_q)))(m_ret, _##m_name __VA_OPT__(, ) __VA_ARGS__)

// One row: the virtual, and the override of the server operation.
#define PS3DX_DECLARE(m_ret, m_name, m_q, ...)            \
	PS3DX_VIRTUAL(m_ret, m_name, m_q __VA_OPT__(, ) __VA_ARGS__) \
	virtual m_ret m_name(__VA_ARGS__) m_q override;

class PhysicsServer3DExtension : public PhysicsServer3D {
	OVCLASS(PhysicsServer3DExtension, PhysicsServer3D);

	// The exclusion sets of the motion test that runs on this thread, or null.
	static thread_local const HashSet<RID> *testing_exclude_bodies;
	static thread_local const HashSet<ObjectID> *testing_exclude_objects;

	// Publishes a motion test's exclusion sets to this thread for the
	// lifetime of the guard; the previous sets come back when it ends,
	// whichever way the forwarding went, so a test nested inside an
	// override leaves the outer test's sets in place.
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

#define PS3D_OP0(m_r, m_name, m_q, m_n) PS3DX_CAT(PS3DX_WHEN_, PS3DX_IS_HAND(m_name))(PS3DX_DECLARE(m_r, m_name, m_q))
#define PS3D_OP1(m_r, m_name, m_q, m_n, m_1) PS3DX_CAT(PS3DX_WHEN_, PS3DX_IS_HAND(m_name))(PS3DX_DECLARE(m_r, m_name, m_q, m_1))
#define PS3D_OP2(m_r, m_name, m_q, m_n, m_1, m_2) PS3DX_CAT(PS3DX_WHEN_, PS3DX_IS_HAND(m_name))(PS3DX_DECLARE(m_r, m_name, m_q, m_1, m_2))
#define PS3D_OP3(m_r, m_name, m_q, m_n, m_1, m_2, m_3) PS3DX_CAT(PS3DX_WHEN_, PS3DX_IS_HAND(m_name))(PS3DX_DECLARE(m_r, m_name, m_q, m_1, m_2, m_3))
#define PS3D_OP4(m_r, m_name, m_q, m_n, m_1, m_2, m_3, m_4) PS3DX_CAT(PS3DX_WHEN_, PS3DX_IS_HAND(m_name))(PS3DX_DECLARE(m_r, m_name, m_q, m_1, m_2, m_3, m_4))
#define PS3D_OP5(m_r, m_name, m_q, m_n, m_1, m_2, m_3, m_4, m_5) PS3DX_CAT(PS3DX_WHEN_, PS3DX_IS_HAND(m_name))(PS3DX_DECLARE(m_r, m_name, m_q, m_1, m_2, m_3, m_4, m_5))
#define PS3D_OP6(m_r, m_name, m_q, m_n, m_1, m_2, m_3, m_4, m_5, m_6) PS3DX_CAT(PS3DX_WHEN_, PS3DX_IS_HAND(m_name))(PS3DX_DECLARE(m_r, m_name, m_q, m_1, m_2, m_3, m_4, m_5, m_6))
#define PS3D_OP7(m_r, m_name, m_q, m_n, m_1, m_2, m_3, m_4, m_5, m_6, m_7) PS3DX_CAT(PS3DX_WHEN_, PS3DX_IS_HAND(m_name))(PS3DX_DECLARE(m_r, m_name, m_q, m_1, m_2, m_3, m_4, m_5, m_6, m_7))
#include "servers/physics_3d/physics_server_3d_ops.inc"

	// The exceptions come back as an array and are appended to the caller's list.
	OVVIRTUAL_RC_REQUIRED(TypedArray<RID>, _body_get_collision_exceptions, RID)
	virtual void body_get_collision_exceptions(RID p_body, List<RID> *p_exceptions) const override;
	OVVIRTUAL_RC_REQUIRED(TypedArray<RID>, _soft_body_get_collision_exceptions, RID)
	virtual void soft_body_get_collision_exceptions(RID p_body, List<RID> *p_exceptions) const override;
	// The parameters are spread out; the exclusion sets are published instead.
	OVVIRTUAL_RC_REQUIRED(bool, _body_test_motion, RID, const Transform3D &, const Vector3 &, float, int, bool, bool, OVExtensionPtr<MotionResult>)
	virtual bool body_test_motion(RID p_body, const MotionParameters &p_parameters, MotionResult *r_result = nullptr) override;
	// The handler is passed on as it came, null included.
	OVVIRTUAL_REQUIRED(_soft_body_update_rendering_server, RID, RequiredParam<PhysicsServer3DRenderingServerHandler>)
	virtual void soft_body_update_rendering_server(RID p_body, PhysicsServer3DRenderingServerHandler *p_rendering_server_handler) override;
};

// The body state's one row written by hand: its answer is a required object.
#define PDBS3DX_HAND_get_space_state ~, 1
#define PDBS3DX_IS_HAND(m_name) PS3DX_SECOND(PDBS3DX_HAND_##m_name, 0, ~)

class PhysicsDirectBodyState3DExtension : public PhysicsDirectBodyState3D {
	OVCLASS(PhysicsDirectBodyState3DExtension, PhysicsDirectBodyState3D);

protected:
	static void _bind_methods() {}

public:
	// Whether _get_collision_layer is supplied: by the attached script, or by
	// the extension class (resolved into its cache word as a call would).
	bool _ovvirtual__get_collision_layer_overridden() const;

	// Every operation is forwarded, integrate_forces and the collider lookup
	// included: an extension state does nothing of the base's own.
#define PDBS3D_OP0(m_kind, m_r, m_name, m_q, m_n) PS3DX_CAT(PS3DX_WHEN_, PDBS3DX_IS_HAND(m_name))(PS3DX_DECLARE(m_r, m_name, m_q))
#define PDBS3D_OP1(m_kind, m_r, m_name, m_q, m_n, m_1) PS3DX_CAT(PS3DX_WHEN_, PDBS3DX_IS_HAND(m_name))(PS3DX_DECLARE(m_r, m_name, m_q, m_1))
#define PDBS3D_OP2(m_kind, m_r, m_name, m_q, m_n, m_1, m_2) PS3DX_CAT(PS3DX_WHEN_, PDBS3DX_IS_HAND(m_name))(PS3DX_DECLARE(m_r, m_name, m_q, m_1, m_2))
#include "servers/physics_3d/physics_direct_body_state_3d_ops.inc"

	// The answer is marked required, and a null one is
	// returned as null all the same.
	OVVIRTUAL_R_REQUIRED(RequiredResult<PhysicsDirectSpaceState3D>, _get_space_state)
	virtual PhysicsDirectSpaceState3D *get_space_state() override;
};

class PhysicsDirectSpaceState3DExtension : public PhysicsDirectSpaceState3D {
	OVCLASS(PhysicsDirectSpaceState3DExtension, PhysicsDirectSpaceState3D);

	// The exclusion set of the query that runs on this thread, or null.
	static thread_local const HashSet<RID> *query_exclude_set;

	// Publishes a query's exclusion set to this thread for the lifetime of
	// the guard; the previous set comes back when it ends, whichever way the
	// forwarding went.
	class ExcludeScope {
		const HashSet<RID> *previous;

	public:
		explicit ExcludeScope(const HashSet<RID> *p_exclude) :
				previous(query_exclude_set) { query_exclude_set = p_exclude; }
		~ExcludeScope() { query_exclude_set = previous; }
		ExcludeScope(const ExcludeScope &) = delete;
		ExcludeScope &operator=(const ExcludeScope &) = delete;
	};

protected:
	static void _bind_methods();

public:
	bool is_body_excluded_from_query(const RID &p_body) const;

	OVVIRTUAL_R_REQUIRED(bool, _intersect_ray, const Vector3 &, const Vector3 &, uint32_t, bool, bool, bool, bool, bool, OVExtensionPtr<RayResult>)
	OVVIRTUAL_R_REQUIRED(int, _intersect_point, const Vector3 &, uint32_t, bool, bool, OVExtensionPtr<ShapeResult>, int)
	OVVIRTUAL_R_REQUIRED(int, _intersect_shape, RID, const Transform3D &, const Vector3 &, float, uint32_t, bool, bool, OVExtensionPtr<ShapeResult>, int)
	OVVIRTUAL_R_REQUIRED(bool, _cast_motion, RID, const Transform3D &, const Vector3 &, float, uint32_t, bool, bool, OVExtensionPtr<float>, OVExtensionPtr<float>, OVExtensionPtr<ShapeRestInfo>)
	OVVIRTUAL_R_REQUIRED(bool, _collide_shape, RID, const Transform3D &, const Vector3 &, float, uint32_t, bool, bool, OVExtensionPtr<Vector3>, int, OVExtensionPtr<int>)
	OVVIRTUAL_R_REQUIRED(bool, _rest_info, RID, const Transform3D &, const Vector3 &, float, uint32_t, bool, bool, OVExtensionPtr<ShapeRestInfo>)
	OVVIRTUAL_RC_REQUIRED(Vector3, _get_closest_point_to_object_volume, RID, const Vector3 &)

	virtual bool intersect_ray(const RayParameters &p_parameters, RayResult &r_result) override;
	virtual int intersect_point(const PointParameters &p_parameters, ShapeResult *r_results, int p_result_max) override;
	virtual int intersect_shape(const ShapeParameters &p_parameters, ShapeResult *r_results, int p_result_max) override;
	virtual bool cast_motion(const ShapeParameters &p_parameters, real_t &p_closest_safe, real_t &p_closest_unsafe, ShapeRestInfo *r_info = nullptr) override;
	virtual bool collide_shape(const ShapeParameters &p_parameters, Vector3 *r_results, int p_result_max, int &r_result_count) override;
	virtual bool rest_info(const ShapeParameters &p_parameters, ShapeRestInfo *r_info) override;
	virtual Vector3 get_closest_point_to_object_volume(RID p_object, const Vector3 p_point) const override;
};
