#include "servers/physics_2d/physics_server_2d_extension.h"

#include "core/object/class_db_binding.h"
#include "core/object/script_instance.h"

void register_physics_server_2d_native_structs() {
	ClassDB::register_native_struct("PhysicsServer2DExtensionRayResult", "Vector2 position;Vector2 normal;RID rid;ObjectID collider_id;Object *collider;int shape", sizeof(PhysicsDirectSpaceState2D::RayResult));
	ClassDB::register_native_struct("PhysicsServer2DExtensionShapeResult", "RID rid;ObjectID collider_id;Object *collider;int shape", sizeof(PhysicsDirectSpaceState2D::ShapeResult));
	ClassDB::register_native_struct("PhysicsServer2DExtensionShapeRestInfo", "Vector2 point;Vector2 normal;RID rid;ObjectID collider_id;int shape;Vector2 linear_velocity", sizeof(PhysicsDirectSpaceState2D::ShapeRestInfo));
	ClassDB::register_native_struct("PhysicsServer2DExtensionMotionResult", "Vector2 travel;Vector2 remainder;Vector2 collision_point;Vector2 collision_normal;Vector2 collider_velocity;real_t collision_depth;real_t collision_safe_fraction;real_t collision_unsafe_fraction;int collision_local_shape;ObjectID collider_id;RID collider;int collider_shape", sizeof(PhysicsServer2D::MotionResult));
}

/* PhysicsServer2DExtension */

thread_local const HashSet<RID> *PhysicsServer2DExtension::testing_exclude_bodies = nullptr;
thread_local const HashSet<ObjectID> *PhysicsServer2DExtension::testing_exclude_objects = nullptr;

void PhysicsServer2DExtension::_bind_methods() {
	ClassDB::bind_method(D_METHOD("body_test_motion_is_excluding_body"), &PhysicsServer2DExtension::body_test_motion_is_excluding_body);
	ClassDB::bind_method(D_METHOD("body_test_motion_is_excluding_object"), &PhysicsServer2DExtension::body_test_motion_is_excluding_object);
}

bool PhysicsServer2DExtension::body_test_motion_is_excluding_body(RID p_body) const {
	return testing_exclude_bodies != nullptr && !testing_exclude_bodies->is_empty() && testing_exclude_bodies->has(p_body);
}

bool PhysicsServer2DExtension::body_test_motion_is_excluding_object(ObjectID p_object) const {
	return testing_exclude_objects != nullptr && !testing_exclude_objects->is_empty() && testing_exclude_objects->has(p_object);
}

// The plain rows: call the virtual, and return the neutral value of the
// result type (value-initialised: null RID, 0, false, zero vector, identity
// transform, enumeration value 0, null object) when nobody answers.
#define PS2DX_WITH_RET(...) __VA_ARGS__ __VA_OPT__(, ) ret
#define PS2DX_UNPAREN(...) __VA_ARGS__
#define PS2DX_DEFINE_0(m_ret, m_name, m_const, m_params, m_args)                       \
	auto PhysicsServer2DExtension::m_name m_params PHYSICS_SERVER_2D_QUAL_##m_const->m_ret { \
		m_ret ret{};                                                                   \
		_ovvirtual__##m_name##_call(PS2DX_WITH_RET m_args);                            \
		return ret;                                                                    \
	}
#define PS2DX_DEFINE_1(m_ret, m_name, m_const, m_params, m_args)                       \
	auto PhysicsServer2DExtension::m_name m_params PHYSICS_SERVER_2D_QUAL_##m_const->m_ret { \
		_ovvirtual__##m_name##_call(PS2DX_UNPAREN m_args);                             \
	}
#define PS2DX_DEFINE(m_ret, m_name, m_const, m_params, m_args) \
	PS2DX_CAT(PS2DX_DEFINE_, PS2DX_IS_VOID(m_ret))(m_ret, m_name, m_const, m_params, m_args)

#define PHYSICS_SERVER_2D_OP(m_ret, m_name, m_const, m_params, m_types, m_args, m_bind, m_defaults, m_dummy, m_neutral) \
	PS2DX_CAT(PS2DX_WHEN_, PS2DX_IS_HAND(m_name))(PS2DX_DEFINE(m_ret, m_name, m_const, m_params, m_args))
#include "servers/physics_2d/physics_server_2d_ops.inc"

bool PhysicsServer2DExtension::shape_collide(RID p_shape_A, const Transform2D &p_xform_A, const Vector2 &p_motion_A, RID p_shape_B, const Transform2D &p_xform_B, const Vector2 &p_motion_B, Vector2 *r_results, int p_result_max, int &r_result_count) {
	bool ret = false;
	_ovvirtual__shape_collide_call(p_shape_A, p_xform_A, p_motion_A, p_shape_B, p_xform_B, p_motion_B, r_results, p_result_max, &r_result_count, ret);
	return ret;
}

bool PhysicsServer2DExtension::body_collide_shape(RID p_body, int p_body_shape, RID p_shape, const Transform2D &p_shape_xform, const Vector2 &p_motion, Vector2 *r_results, int p_result_max, int &r_result_count) {
	bool ret = false;
	_ovvirtual__body_collide_shape_call(p_body, p_body_shape, p_shape, p_shape_xform, p_motion, r_results, p_result_max, &r_result_count, ret);
	return ret;
}

void PhysicsServer2DExtension::body_get_collision_exceptions(RID p_body, List<RID> *p_exceptions) const {
	TypedArray<RID> ret;
	if (!_ovvirtual__body_get_collision_exceptions_call(p_body, ret)) {
		return;
	}
	for (int i = 0; i < ret.size(); i++) {
		p_exceptions->push_back(ret[i]);
	}
}

bool PhysicsServer2DExtension::body_test_motion(RID p_body, const MotionParameters &p_parameters, MotionResult *r_result) {
	MotionExcludeScope scope(&p_parameters.exclude_bodies, &p_parameters.exclude_objects);
	bool ret = false;
	_ovvirtual__body_test_motion_call(p_body, p_parameters.from, p_parameters.motion, p_parameters.margin, p_parameters.collide_separation_ray, p_parameters.recovery_as_collision, r_result, ret);
	return ret;
}

/* PhysicsDirectBodyState2DExtension */

bool PhysicsDirectBodyState2DExtension::_ovvirtual__get_collision_layer_overridden() const {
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

#define PS2DX_BODY_DEFINE_0(m_ret, m_name, m_const, m_params, m_args)                                        \
	auto PhysicsDirectBodyState2DExtension::m_name m_params PHYSICS_DIRECT_BODY_STATE_2D_QUAL_##m_const->m_ret { \
		m_ret ret{};                                                                                        \
		_ovvirtual__##m_name##_call(PS2DX_WITH_RET m_args);                                                 \
		return ret;                                                                                         \
	}
#define PS2DX_BODY_DEFINE_1(m_ret, m_name, m_const, m_params, m_args)                                        \
	auto PhysicsDirectBodyState2DExtension::m_name m_params PHYSICS_DIRECT_BODY_STATE_2D_QUAL_##m_const->m_ret { \
		_ovvirtual__##m_name##_call(PS2DX_UNPAREN m_args);                                                  \
	}

// Every operation is forwarded, integrate_forces and the collider lookup
// included: an extension state does nothing of the base's own.
#define PHYSICS_DIRECT_BODY_STATE_2D_OP(m_ret, m_name, m_const, m_params, m_types, m_args, m_defaults, m_base, m_dummy, m_neutral) \
	PS2DX_CAT(PS2DX_BODY_DEFINE_, PS2DX_IS_VOID(m_ret))(m_ret, m_name, m_const, m_params, m_args)
#include "servers/physics_2d/physics_direct_body_state_2d_ops.inc"

/* PhysicsDirectSpaceState2DExtension */

thread_local const HashSet<RID> *PhysicsDirectSpaceState2DExtension::active_exclude = nullptr;

void PhysicsDirectSpaceState2DExtension::_bind_methods() {
	ClassDB::bind_method(D_METHOD("is_body_excluded_from_query"), &PhysicsDirectSpaceState2DExtension::is_body_excluded_from_query);
}

bool PhysicsDirectSpaceState2DExtension::is_body_excluded_from_query(const RID &p_body) const {
	return active_exclude != nullptr && !active_exclude->is_empty() && active_exclude->has(p_body);
}

bool PhysicsDirectSpaceState2DExtension::intersect_ray(const RayParameters &p_parameters, RayResult &r_result) {
	ExcludeScope scope(&p_parameters.exclude);
	bool ret = false;
	_ovvirtual__intersect_ray_call(p_parameters.from, p_parameters.to, p_parameters.collision_mask, p_parameters.collide_with_bodies, p_parameters.collide_with_areas, p_parameters.hit_from_inside, &r_result, ret);
	return ret;
}

int PhysicsDirectSpaceState2DExtension::intersect_point(const PointParameters &p_parameters, ShapeResult *r_results, int p_result_max) {
	// pickable_only is the engine's own filter: extensions do not receive it.
	ExcludeScope scope(&p_parameters.exclude);
	int ret = 0;
	_ovvirtual__intersect_point_call(p_parameters.position, p_parameters.canvas_instance_id, p_parameters.collision_mask, p_parameters.collide_with_bodies, p_parameters.collide_with_areas, r_results, p_result_max, ret);
	return ret;
}

int PhysicsDirectSpaceState2DExtension::intersect_shape(const ShapeParameters &p_parameters, ShapeResult *r_results, int p_result_max) {
	ExcludeScope scope(&p_parameters.exclude);
	int ret = 0;
	_ovvirtual__intersect_shape_call(p_parameters.shape_rid, p_parameters.transform, p_parameters.motion, p_parameters.margin, p_parameters.collision_mask, p_parameters.collide_with_bodies, p_parameters.collide_with_areas, r_results, p_result_max, ret);
	return ret;
}

bool PhysicsDirectSpaceState2DExtension::cast_motion(const ShapeParameters &p_parameters, real_t &p_closest_safe, real_t &p_closest_unsafe) {
	ExcludeScope scope(&p_parameters.exclude);
	bool ret = false;
	_ovvirtual__cast_motion_call(p_parameters.shape_rid, p_parameters.transform, p_parameters.motion, p_parameters.margin, p_parameters.collision_mask, p_parameters.collide_with_bodies, p_parameters.collide_with_areas, &p_closest_safe, &p_closest_unsafe, ret);
	return ret;
}

bool PhysicsDirectSpaceState2DExtension::collide_shape(const ShapeParameters &p_parameters, Vector2 *r_results, int p_result_max, int &r_result_count) {
	ExcludeScope scope(&p_parameters.exclude);
	bool ret = false;
	_ovvirtual__collide_shape_call(p_parameters.shape_rid, p_parameters.transform, p_parameters.motion, p_parameters.margin, p_parameters.collision_mask, p_parameters.collide_with_bodies, p_parameters.collide_with_areas, r_results, p_result_max, &r_result_count, ret);
	return ret;
}

bool PhysicsDirectSpaceState2DExtension::rest_info(const ShapeParameters &p_parameters, ShapeRestInfo *r_info) {
	ExcludeScope scope(&p_parameters.exclude);
	bool ret = false;
	_ovvirtual__rest_info_call(p_parameters.shape_rid, p_parameters.transform, p_parameters.motion, p_parameters.margin, p_parameters.collision_mask, p_parameters.collide_with_bodies, p_parameters.collide_with_areas, r_info, ret);
	return ret;
}
