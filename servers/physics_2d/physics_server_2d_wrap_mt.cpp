#include "servers/physics_2d/physics_server_2d_wrap_mt.h"

#include "core/error/error_macros.h"

#include <type_traits>

// How each operation reaches the engine. Rows not listed here are queued
// (no result) or returning (a result); OWN rows are written by hand below.
#define PS2D_WRAP_MODE_world_boundary_shape_create ~, DIRECT
#define PS2D_WRAP_MODE_separation_ray_shape_create ~, DIRECT
#define PS2D_WRAP_MODE_segment_shape_create ~, DIRECT
#define PS2D_WRAP_MODE_circle_shape_create ~, DIRECT
#define PS2D_WRAP_MODE_rectangle_shape_create ~, DIRECT
#define PS2D_WRAP_MODE_capsule_shape_create ~, DIRECT
#define PS2D_WRAP_MODE_convex_polygon_shape_create ~, DIRECT
#define PS2D_WRAP_MODE_concave_polygon_shape_create ~, DIRECT
#define PS2D_WRAP_MODE_shape_collide ~, OWN
#define PS2D_WRAP_MODE_space_create ~, DIRECT
#define PS2D_WRAP_MODE_space_get_direct_state ~, OWN
#define PS2D_WRAP_MODE_space_get_contacts ~, OWN
#define PS2D_WRAP_MODE_space_get_contact_count ~, OWN
#define PS2D_WRAP_MODE_area_create ~, DIRECT
#define PS2D_WRAP_MODE_body_create ~, DIRECT
#define PS2D_WRAP_MODE_body_get_collision_exceptions ~, SYNCHRONISED
#define PS2D_WRAP_MODE_body_collide_shape ~, DIRECT
#define PS2D_WRAP_MODE_body_get_direct_state ~, OWN
#define PS2D_WRAP_MODE_body_test_motion ~, OWN
#define PS2D_WRAP_MODE_joint_create ~, DIRECT
#define PS2D_WRAP_MODE_init ~, OWN
#define PS2D_WRAP_MODE_step ~, OWN
#define PS2D_WRAP_MODE_sync ~, OWN
#define PS2D_WRAP_MODE_flush_queries ~, DIRECT
#define PS2D_WRAP_MODE_end_sync ~, OWN
#define PS2D_WRAP_MODE_finish ~, OWN
#define PS2D_WRAP_MODE_is_flushing_queries ~, DIRECT
#define PS2D_WRAP_MODE_get_process_info ~, DIRECT

#define PS2D_WRAP_SECOND_(m_a, m_b, ...) m_b
#define PS2D_WRAP_SECOND(...) PS2D_WRAP_SECOND_(__VA_ARGS__)
#define PS2D_WRAP_MODE(m_name) PS2D_WRAP_SECOND(PS2D_WRAP_MODE_##m_name, AUTO, )
#define PS2D_WRAP_CAT_(m_a, m_b) m_a##m_b
#define PS2D_WRAP_CAT(m_a, m_b) PS2D_WRAP_CAT_(m_a, m_b)
#define PS2D_WRAP_ARGS(...) __VA_OPT__(, ) __VA_ARGS__

#define PS2D_WRAP_METHOD(m_ret, m_name, m_const, m_types) \
	static_cast<m_ret(PhysicsServer2D::*) m_types PHYSICS_SERVER_2D_QUAL_##m_const>(&PhysicsServer2D::m_name)

#define PS2D_WRAP_BODY_AUTO(m_ret, m_name, m_const, m_params, m_types, m_args)                                        \
	auto PhysicsServer2DWrapMT::m_name m_params PHYSICS_SERVER_2D_QUAL_##m_const->m_ret {                                    \
		if constexpr (std::is_void_v<m_ret>) {                                                                         \
			core.queued(PS2D_WRAP_METHOD(m_ret, m_name, m_const, m_types) PS2D_WRAP_ARGS m_args);                      \
		} else {                                                                                                       \
			return core.template returning<m_ret>(PS2D_WRAP_METHOD(m_ret, m_name, m_const, m_types) PS2D_WRAP_ARGS m_args); \
		}                                                                                                              \
	}
#define PS2D_WRAP_BODY_SYNCHRONISED(m_ret, m_name, m_const, m_params, m_types, m_args) \
	auto PhysicsServer2DWrapMT::m_name m_params PHYSICS_SERVER_2D_QUAL_##m_const->m_ret {     \
		core.synchronised(PS2D_WRAP_METHOD(m_ret, m_name, m_const, m_types) PS2D_WRAP_ARGS m_args); \
	}
#define PS2D_WRAP_BODY_DIRECT(m_ret, m_name, m_const, m_params, m_types, m_args) \
	auto PhysicsServer2DWrapMT::m_name m_params PHYSICS_SERVER_2D_QUAL_##m_const->m_ret { \
		return core.template direct<m_ret>(PS2D_WRAP_METHOD(m_ret, m_name, m_const, m_types) PS2D_WRAP_ARGS m_args); \
	}
#define PS2D_WRAP_BODY_OWN(m_ret, m_name, m_const, m_params, m_types, m_args)

#define PHYSICS_SERVER_2D_OP(m_ret, m_name, m_const, m_params, m_types, m_args, m_bind, m_defaults, m_dummy, m_neutral) \
	PS2D_WRAP_CAT(PS2D_WRAP_BODY_, PS2D_WRAP_MODE(m_name))(m_ret, m_name, m_const, m_params, m_types, m_args)
#include "servers/physics_2d/physics_server_2d_ops.inc"

// Main-thread-only calls: the engine at once, without flushing the queue.

bool PhysicsServer2DWrapMT::shape_collide(RID p_shape_A, const Transform2D &p_xform_A, const Vector2 &p_motion_A, RID p_shape_B, const Transform2D &p_xform_B, const Vector2 &p_motion_B, Vector2 *r_results, int p_result_max, int &r_result_count) {
	ERR_FAIL_COND_V(!Thread::is_main_thread(), false);
	return core.wrapped_server->shape_collide(p_shape_A, p_xform_A, p_motion_A, p_shape_B, p_xform_B, p_motion_B, r_results, p_result_max, r_result_count);
}

PhysicsDirectSpaceState2D *PhysicsServer2DWrapMT::space_get_direct_state(RID p_space) {
	ERR_FAIL_COND_V(!Thread::is_main_thread(), nullptr);
	return core.wrapped_server->space_get_direct_state(p_space);
}

PackedVector2Array PhysicsServer2DWrapMT::space_get_contacts(RID p_space) const {
	ERR_FAIL_COND_V(!Thread::is_main_thread(), Vector<Vector2>());
	return core.wrapped_server->space_get_contacts(p_space);
}

int PhysicsServer2DWrapMT::space_get_contact_count(RID p_space) const {
	ERR_FAIL_COND_V(!Thread::is_main_thread(), 0);
	return core.wrapped_server->space_get_contact_count(p_space);
}

PhysicsDirectBodyState2D *PhysicsServer2DWrapMT::body_get_direct_state(RID p_body) {
	ERR_FAIL_COND_V(!Thread::is_main_thread(), nullptr);
	return core.wrapped_server->body_get_direct_state(p_body);
}

bool PhysicsServer2DWrapMT::body_test_motion(RID p_body, const MotionParameters &p_parameters, MotionResult *r_result) {
	ERR_FAIL_COND_V(!Thread::is_main_thread(), false);
	return core.wrapped_server->body_test_motion(p_body, p_parameters, r_result);
}

// Lifecycle.

void PhysicsServer2DWrapMT::_pump_loop() {
	core.pump_loop();
}

void PhysicsServer2DWrapMT::init() {
	core.init(callable_mp(this, &PhysicsServer2DWrapMT::_pump_loop), "Physics server 2D pump task");
}

void PhysicsServer2DWrapMT::step(float p_step) {
	core.step(p_step);
}

void PhysicsServer2DWrapMT::sync() {
	core.sync();
}

void PhysicsServer2DWrapMT::end_sync() {
	core.end_sync();
}

void PhysicsServer2DWrapMT::finish() {
	core.finish();
}

PhysicsServer2DWrapMT::PhysicsServer2DWrapMT(PhysicsServer2D *p_wrapped, bool p_separate_thread) :
		core(p_wrapped, p_separate_thread) {
	_wrap_singleton(p_wrapped, this);
}

PhysicsServer2DWrapMT::~PhysicsServer2DWrapMT() {
	core.stop_pump_if_running();
	memdelete(core.wrapped_server);
	core.wrapped_server = nullptr;
}
