#include "servers/physics_3d/physics_server_3d_extension.h"

#include "core/object/class_db_binding.h"
#include "core/object/script_instance.h"

void register_physics_server_3d_native_structs() {
	ClassDB::register_native_struct("PhysicsServer3DExtensionRayResult", "Vector3 position;Vector3 normal;RID rid;ObjectID collider_id;Object *collider;int shape;int face_index", sizeof(PhysicsDirectSpaceState3D::RayResult));
	ClassDB::register_native_struct("PhysicsServer3DExtensionShapeResult", "RID rid;ObjectID collider_id;Object *collider;int shape", sizeof(PhysicsDirectSpaceState3D::ShapeResult));
	ClassDB::register_native_struct("PhysicsServer3DExtensionShapeRestInfo", "Vector3 point;Vector3 normal;RID rid;ObjectID collider_id;int shape;Vector3 linear_velocity", sizeof(PhysicsDirectSpaceState3D::ShapeRestInfo));
	ClassDB::register_native_struct("PhysicsServer3DExtensionMotionCollision", "Vector3 position;Vector3 normal;Vector3 collider_velocity;Vector3 collider_angular_velocity;real_t depth;int local_shape;ObjectID collider_id;RID collider;int collider_shape", sizeof(PhysicsServer3D::MotionCollision));
	ClassDB::register_native_struct("PhysicsServer3DExtensionMotionResult", "Vector3 travel;Vector3 remainder;real_t collision_depth;real_t collision_safe_fraction;real_t collision_unsafe_fraction;PhysicsServer3DExtensionMotionCollision collisions[32];int collision_count", sizeof(PhysicsServer3D::MotionResult));
}

// The layouts that native extensions read the records by.
static_assert(sizeof(PhysicsDirectSpaceState3D::RayResult) == 56);
static_assert(offsetof(PhysicsDirectSpaceState3D::RayResult, normal) == 12);
static_assert(offsetof(PhysicsDirectSpaceState3D::RayResult, rid) == 24);
static_assert(offsetof(PhysicsDirectSpaceState3D::RayResult, collider_id) == 32);
static_assert(offsetof(PhysicsDirectSpaceState3D::RayResult, collider) == 40);
static_assert(offsetof(PhysicsDirectSpaceState3D::RayResult, shape) == 48);
static_assert(offsetof(PhysicsDirectSpaceState3D::RayResult, face_index) == 52);
static_assert(sizeof(PhysicsDirectSpaceState3D::ShapeResult) == 32);
static_assert(offsetof(PhysicsDirectSpaceState3D::ShapeResult, collider_id) == 8);
static_assert(offsetof(PhysicsDirectSpaceState3D::ShapeResult, collider) == 16);
static_assert(offsetof(PhysicsDirectSpaceState3D::ShapeResult, shape) == 24);
static_assert(sizeof(PhysicsDirectSpaceState3D::ShapeRestInfo) == 56);
static_assert(offsetof(PhysicsDirectSpaceState3D::ShapeRestInfo, normal) == 12);
static_assert(offsetof(PhysicsDirectSpaceState3D::ShapeRestInfo, rid) == 24);
static_assert(offsetof(PhysicsDirectSpaceState3D::ShapeRestInfo, collider_id) == 32);
static_assert(offsetof(PhysicsDirectSpaceState3D::ShapeRestInfo, shape) == 40);
static_assert(offsetof(PhysicsDirectSpaceState3D::ShapeRestInfo, linear_velocity) == 44);
static_assert(sizeof(PhysicsServer3D::MotionCollision) == 80);
static_assert(sizeof(PhysicsServer3D::MotionResult) == 2608);

/* PhysicsServer3DExtension */

thread_local const HashSet<RID> *PhysicsServer3DExtension::testing_exclude_bodies = nullptr;
thread_local const HashSet<ObjectID> *PhysicsServer3DExtension::testing_exclude_objects = nullptr;

void PhysicsServer3DExtension::_bind_methods() {
	ClassDB::bind_method(D_METHOD("body_test_motion_is_excluding_body"), &PhysicsServer3DExtension::body_test_motion_is_excluding_body);
	ClassDB::bind_method(D_METHOD("body_test_motion_is_excluding_object"), &PhysicsServer3DExtension::body_test_motion_is_excluding_object);
}

bool PhysicsServer3DExtension::body_test_motion_is_excluding_body(RID p_body) const {
	return testing_exclude_bodies != nullptr && !testing_exclude_bodies->is_empty() && testing_exclude_bodies->has(p_body);
}

bool PhysicsServer3DExtension::body_test_motion_is_excluding_object(ObjectID p_object) const {
	return testing_exclude_objects != nullptr && !testing_exclude_objects->is_empty() && testing_exclude_objects->has(p_object);
}

// The plain rows: call the virtual, and return the neutral value of the
// result type (value-initialised: null RID, 0, false, zero vector, identity
// transform and basis, enumeration value 0, null object) when nobody answers.
#define PS3DX_DEFINE_0(m_class, m_ret, m_name, m_q, ...)                              \
	auto m_class::m_name(_OVV_PARAMS(__VA_ARGS__)) m_q->m_ret {                        \
		m_ret ret{};                                                                   \
		_ovvirtual__##m_name##_call(_OVV_ARGS(__VA_ARGS__) __VA_OPT__(, ) ret);        \
		return ret;                                                                    \
	}
#define PS3DX_DEFINE_1(m_class, m_ret, m_name, m_q, ...)       \
	auto m_class::m_name(_OVV_PARAMS(__VA_ARGS__)) m_q->void {  \
		_ovvirtual__##m_name##_call(_OVV_ARGS(__VA_ARGS__));    \
	}
#define PS3DX_DEFINE(m_class, m_ret, m_name, m_q, ...) \
	PS3DX_CAT(PS3DX_DEFINE_, PS3DX_IS_VOID(m_ret))(m_class, m_ret, m_name, m_q __VA_OPT__(, ) __VA_ARGS__)
#define PS3DX_SERVER_ROW(m_ret, m_name, m_q, ...) \
	PS3DX_CAT(PS3DX_WHEN_, PS3DX_IS_HAND(m_name))(PS3DX_DEFINE(PhysicsServer3DExtension, m_ret, m_name, m_q __VA_OPT__(, ) __VA_ARGS__))

#define PS3D_OP0(m_r, m_name, m_q, m_n) PS3DX_SERVER_ROW(m_r, m_name, m_q)
#define PS3D_OP1(m_r, m_name, m_q, m_n, m_1) PS3DX_SERVER_ROW(m_r, m_name, m_q, m_1)
#define PS3D_OP2(m_r, m_name, m_q, m_n, m_1, m_2) PS3DX_SERVER_ROW(m_r, m_name, m_q, m_1, m_2)
#define PS3D_OP3(m_r, m_name, m_q, m_n, m_1, m_2, m_3) PS3DX_SERVER_ROW(m_r, m_name, m_q, m_1, m_2, m_3)
#define PS3D_OP4(m_r, m_name, m_q, m_n, m_1, m_2, m_3, m_4) PS3DX_SERVER_ROW(m_r, m_name, m_q, m_1, m_2, m_3, m_4)
#define PS3D_OP5(m_r, m_name, m_q, m_n, m_1, m_2, m_3, m_4, m_5) PS3DX_SERVER_ROW(m_r, m_name, m_q, m_1, m_2, m_3, m_4, m_5)
#define PS3D_OP6(m_r, m_name, m_q, m_n, m_1, m_2, m_3, m_4, m_5, m_6) PS3DX_SERVER_ROW(m_r, m_name, m_q, m_1, m_2, m_3, m_4, m_5, m_6)
#define PS3D_OP7(m_r, m_name, m_q, m_n, m_1, m_2, m_3, m_4, m_5, m_6, m_7) PS3DX_SERVER_ROW(m_r, m_name, m_q, m_1, m_2, m_3, m_4, m_5, m_6, m_7)
#include "servers/physics_3d/physics_server_3d_ops.inc"

void PhysicsServer3DExtension::body_get_collision_exceptions(RID p_body, List<RID> *p_exceptions) const {
	TypedArray<RID> ret;
	if (!_ovvirtual__body_get_collision_exceptions_call(p_body, ret)) {
		return;
	}
	for (int i = 0; i < ret.size(); i++) {
		p_exceptions->push_back(ret[i]);
	}
}

void PhysicsServer3DExtension::soft_body_get_collision_exceptions(RID p_body, List<RID> *p_exceptions) const {
	TypedArray<RID> ret;
	if (!_ovvirtual__soft_body_get_collision_exceptions_call(p_body, ret)) {
		return;
	}
	for (int i = 0; i < ret.size(); i++) {
		p_exceptions->push_back(ret[i]);
	}
}

bool PhysicsServer3DExtension::body_test_motion(RID p_body, const MotionParameters &p_parameters, MotionResult *r_result) {
	MotionExcludeScope scope(&p_parameters.exclude_bodies, &p_parameters.exclude_objects);
	bool ret = false;
	_ovvirtual__body_test_motion_call(p_body, p_parameters.from, p_parameters.motion, p_parameters.margin, p_parameters.max_collisions, p_parameters.collide_separation_ray, p_parameters.recovery_as_collision, r_result, ret);
	return ret;
}

void PhysicsServer3DExtension::soft_body_update_rendering_server(RID p_body, PhysicsServer3DRenderingServerHandler *p_rendering_server_handler) {
	_ovvirtual__soft_body_update_rendering_server_call(p_body, p_rendering_server_handler);
}

/* PhysicsDirectBodyState3DExtension */

bool PhysicsDirectBodyState3DExtension::_ovvirtual__get_collision_layer_overridden() const {
	// A name object of its own, created independently of the call's.
	static const StringName name("_get_collision_layer", true);
	ScriptInstance *script = get_script_instance();
	if (script != nullptr && script->has_method(name)) {
		return true;
	}
	if (_get_extension() == nullptr) {
		return false;
	}
	return _ovvirtual_resolve(this, _ovvirtual__get_collision_layer, name, &_ovvirtual__get_collision_layer_get_method_info, false) != nullptr;
}

// Every operation is forwarded, integrate_forces and the collider lookup
// included: an extension state does nothing of the base's own.
#define PDBS3DX_BODY_ROW(m_ret, m_name, m_q, ...) \
	PS3DX_CAT(PS3DX_WHEN_, PDBS3DX_IS_HAND(m_name))(PS3DX_DEFINE(PhysicsDirectBodyState3DExtension, m_ret, m_name, m_q __VA_OPT__(, ) __VA_ARGS__))
#define PDBS3D_OP0(m_kind, m_r, m_name, m_q, m_n) PDBS3DX_BODY_ROW(m_r, m_name, m_q)
#define PDBS3D_OP1(m_kind, m_r, m_name, m_q, m_n, m_1) PDBS3DX_BODY_ROW(m_r, m_name, m_q, m_1)
#define PDBS3D_OP2(m_kind, m_r, m_name, m_q, m_n, m_1, m_2) PDBS3DX_BODY_ROW(m_r, m_name, m_q, m_1, m_2)
#include "servers/physics_3d/physics_direct_body_state_3d_ops.inc"

PhysicsDirectSpaceState3D *PhysicsDirectBodyState3DExtension::get_space_state() {
	RequiredResult<PhysicsDirectSpaceState3D> ret;
	_ovvirtual__get_space_state_call(ret);
	return ret.ptr();
}

/* PhysicsDirectSpaceState3DExtension */

thread_local const HashSet<RID> *PhysicsDirectSpaceState3DExtension::query_exclude_set = nullptr;

void PhysicsDirectSpaceState3DExtension::_bind_methods() {
	ClassDB::bind_method(D_METHOD("is_body_excluded_from_query"), &PhysicsDirectSpaceState3DExtension::is_body_excluded_from_query);
}

bool PhysicsDirectSpaceState3DExtension::is_body_excluded_from_query(const RID &p_body) const {
	return query_exclude_set != nullptr && !query_exclude_set->is_empty() && query_exclude_set->has(p_body);
}

bool PhysicsDirectSpaceState3DExtension::intersect_ray(const RayParameters &p_parameters, RayResult &r_result) {
	ExcludeScope scope(&p_parameters.exclude);
	bool ret = false;
	_ovvirtual__intersect_ray_call(p_parameters.from, p_parameters.to, p_parameters.collision_mask, p_parameters.collide_with_bodies, p_parameters.collide_with_areas, p_parameters.hit_from_inside, p_parameters.hit_back_faces, p_parameters.pickable_only, &r_result, ret);
	return ret;
}

int PhysicsDirectSpaceState3DExtension::intersect_point(const PointParameters &p_parameters, ShapeResult *r_results, int p_result_max) {
	ExcludeScope scope(&p_parameters.exclude);
	int ret = 0;
	_ovvirtual__intersect_point_call(p_parameters.position, p_parameters.collision_mask, p_parameters.collide_with_bodies, p_parameters.collide_with_areas, r_results, p_result_max, ret);
	return ret;
}

int PhysicsDirectSpaceState3DExtension::intersect_shape(const ShapeParameters &p_parameters, ShapeResult *r_results, int p_result_max) {
	ExcludeScope scope(&p_parameters.exclude);
	int ret = 0;
	_ovvirtual__intersect_shape_call(p_parameters.shape_rid, p_parameters.transform, p_parameters.motion, p_parameters.margin, p_parameters.collision_mask, p_parameters.collide_with_bodies, p_parameters.collide_with_areas, r_results, p_result_max, ret);
	return ret;
}

bool PhysicsDirectSpaceState3DExtension::cast_motion(const ShapeParameters &p_parameters, real_t &p_closest_safe, real_t &p_closest_unsafe, ShapeRestInfo *r_info) {
	ExcludeScope scope(&p_parameters.exclude);
	bool ret = false;
	_ovvirtual__cast_motion_call(p_parameters.shape_rid, p_parameters.transform, p_parameters.motion, p_parameters.margin, p_parameters.collision_mask, p_parameters.collide_with_bodies, p_parameters.collide_with_areas, &p_closest_safe, &p_closest_unsafe, r_info, ret);
	return ret;
}

bool PhysicsDirectSpaceState3DExtension::collide_shape(const ShapeParameters &p_parameters, Vector3 *r_results, int p_result_max, int &r_result_count) {
	ExcludeScope scope(&p_parameters.exclude);
	bool ret = false;
	_ovvirtual__collide_shape_call(p_parameters.shape_rid, p_parameters.transform, p_parameters.motion, p_parameters.margin, p_parameters.collision_mask, p_parameters.collide_with_bodies, p_parameters.collide_with_areas, r_results, p_result_max, &r_result_count, ret);
	return ret;
}

bool PhysicsDirectSpaceState3DExtension::rest_info(const ShapeParameters &p_parameters, ShapeRestInfo *r_info) {
	ExcludeScope scope(&p_parameters.exclude);
	bool ret = false;
	_ovvirtual__rest_info_call(p_parameters.shape_rid, p_parameters.transform, p_parameters.motion, p_parameters.margin, p_parameters.collision_mask, p_parameters.collide_with_bodies, p_parameters.collide_with_areas, r_info, ret);
	return ret;
}

Vector3 PhysicsDirectSpaceState3DExtension::get_closest_point_to_object_volume(RID p_object, const Vector3 p_point) const {
	Vector3 ret;
	_ovvirtual__get_closest_point_to_object_volume_call(p_object, p_point, ret);
	return ret;
}
