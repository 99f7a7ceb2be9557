#include "servers/physics_3d/physics_server_3d_wrap_mt.h"

#include "core/error/error_macros.h"

#include <type_traits>

// How each operation reaches the wrapped server. Rows not listed here are
// queued (no result) or returning (a result); OWN rows are written by hand
// below.
#define PS3D_WRAP_MODE_world_boundary_shape_create ~, DIRECT
#define PS3D_WRAP_MODE_separation_ray_shape_create ~, DIRECT
#define PS3D_WRAP_MODE_sphere_shape_create ~, DIRECT
#define PS3D_WRAP_MODE_box_shape_create ~, DIRECT
#define PS3D_WRAP_MODE_capsule_shape_create ~, DIRECT
#define PS3D_WRAP_MODE_cylinder_shape_create ~, DIRECT
#define PS3D_WRAP_MODE_convex_polygon_shape_create ~, DIRECT
#define PS3D_WRAP_MODE_concave_polygon_shape_create ~, DIRECT
#define PS3D_WRAP_MODE_heightmap_shape_create ~, DIRECT
#define PS3D_WRAP_MODE_custom_shape_create ~, DIRECT
#define PS3D_WRAP_MODE_space_create ~, DIRECT
#define PS3D_WRAP_MODE_space_get_direct_state ~, OWN
#define PS3D_WRAP_MODE_space_get_contacts ~, OWN
#define PS3D_WRAP_MODE_space_get_contact_count ~, OWN
#define PS3D_WRAP_MODE_area_create ~, DIRECT
#define PS3D_WRAP_MODE_body_create ~, DIRECT
#define PS3D_WRAP_MODE_body_get_collision_exceptions ~, SYNCHRONISED
#define PS3D_WRAP_MODE_body_get_direct_state ~, OWN
#define PS3D_WRAP_MODE_body_test_motion ~, OWN
#define PS3D_WRAP_MODE_soft_body_create ~, DIRECT
#define PS3D_WRAP_MODE_soft_body_get_collision_exceptions ~, SYNCHRONISED
#define PS3D_WRAP_MODE_joint_create ~, DIRECT
#define PS3D_WRAP_MODE_init ~, OWN
#define PS3D_WRAP_MODE_step ~, OWN
#define PS3D_WRAP_MODE_sync ~, OWN
#define PS3D_WRAP_MODE_flush_queries ~, DIRECT
#define PS3D_WRAP_MODE_end_sync ~, OWN
#define PS3D_WRAP_MODE_finish ~, OWN
#define PS3D_WRAP_MODE_is_flushing_queries ~, DIRECT
#define PS3D_WRAP_MODE_get_process_info ~, DIRECT

#define PS3D_WRAP_SECOND_(m_a, m_b, ...) m_b
#define PS3D_WRAP_SECOND(...) PS3D_WRAP_SECOND_(__VA_ARGS__)
#define PS3D_WRAP_MODE(m_name) PS3D_WRAP_SECOND(PS3D_WRAP_MODE_##m_name, AUTO, )
#define PS3D_WRAP_CAT_(m_a, m_b) m_a##m_b
#define PS3D_WRAP_CAT(m_a, m_b) PS3D_WRAP_CAT_(m_a, m_b)

#define PS3D_WRAP_METHOD(m_r, m_name, m_q, ...) \
	static_cast<m_r (PhysicsServer3D::*)(__VA_ARGS__) m_q>(&PhysicsServer3D::m_name)

#define PS3D_WRAP_BODY_AUTO(m_r, m_name, m_q, m_types, m_params, m_args)                                      \
	auto PhysicsServer3DWrapMT::m_name m_params m_q->m_r {                                                   \
		if constexpr (std::is_void_v<m_r>) {                                                                 \
			core.queued(PS3D_WRAP_METHOD(m_r, m_name, m_q, PS3D_WRAP_UNPAREN m_types) PS3D_WRAP_UNPAREN m_args); \
		} else {                                                                                             \
			return core.template returning<m_r>(PS3D_WRAP_METHOD(m_r, m_name, m_q, PS3D_WRAP_UNPAREN m_types) PS3D_WRAP_UNPAREN m_args); \
		}                                                                                                    \
	}
#define PS3D_WRAP_BODY_SYNCHRONISED(m_r, m_name, m_q, m_types, m_params, m_args) \
	auto PhysicsServer3DWrapMT::m_name m_params m_q->m_r {                      \
		core.synchronised(PS3D_WRAP_METHOD(m_r, m_name, m_q, PS3D_WRAP_UNPAREN m_types) PS3D_WRAP_UNPAREN m_args); \
	}
#define PS3D_WRAP_BODY_DIRECT(m_r, m_name, m_q, m_types, m_params, m_args) \
	auto PhysicsServer3DWrapMT::m_name m_params m_q->m_r {                \
		return core.template direct<m_r>(PS3D_WRAP_METHOD(m_r, m_name, m_q, PS3D_WRAP_UNPAREN m_types) PS3D_WRAP_UNPAREN m_args); \
	}
#define PS3D_WRAP_BODY_OWN(m_r, m_name, m_q, m_types, m_params, m_args)

#define PS3D_WRAP_UNPAREN(...) __VA_ARGS__
#define PS3D_WRAP_ROW(m_r, m_name, m_q, m_types, m_params, m_args) \
	PS3D_WRAP_CAT(PS3D_WRAP_BODY_, PS3D_WRAP_MODE(m_name))(m_r, m_name, m_q, m_types, m_params, m_args)

// m_args carries a leading comma so that it follows the method pointer.
#define PS3D_OP0(m_r, m_name, m_q, m_n) PS3D_WRAP_ROW(m_r, m_name, m_q, (), (), ())
#define PS3D_OP1(m_r, m_name, m_q, m_n, ...) PS3D_WRAP_ROW(m_r, m_name, m_q, (__VA_ARGS__), (PS3D_PARAMS1(__VA_ARGS__)), (, p_1))
#define PS3D_OP2(m_r, m_name, m_q, m_n, ...) PS3D_WRAP_ROW(m_r, m_name, m_q, (__VA_ARGS__), (PS3D_PARAMS2(__VA_ARGS__)), (, p_1, p_2))
#define PS3D_OP3(m_r, m_name, m_q, m_n, ...) PS3D_WRAP_ROW(m_r, m_name, m_q, (__VA_ARGS__), (PS3D_PARAMS3(__VA_ARGS__)), (, p_1, p_2, p_3))
#define PS3D_OP4(m_r, m_name, m_q, m_n, ...) PS3D_WRAP_ROW(m_r, m_name, m_q, (__VA_ARGS__), (PS3D_PARAMS4(__VA_ARGS__)), (, p_1, p_2, p_3, p_4))
#define PS3D_OP5(m_r, m_name, m_q, m_n, ...) PS3D_WRAP_ROW(m_r, m_name, m_q, (__VA_ARGS__), (PS3D_PARAMS5(__VA_ARGS__)), (, p_1, p_2, p_3, p_4, p_5))
#define PS3D_OP6(m_r, m_name, m_q, m_n, ...) PS3D_WRAP_ROW(m_r, m_name, m_q, (__VA_ARGS__), (PS3D_PARAMS6(__VA_ARGS__)), (, p_1, p_2, p_3, p_4, p_5, p_6))
#define PS3D_OP7(m_r, m_name, m_q, m_n, ...) PS3D_WRAP_ROW(m_r, m_name, m_q, (__VA_ARGS__), (PS3D_PARAMS7(__VA_ARGS__)), (, p_1, p_2, p_3, p_4, p_5, p_6, p_7))
#include "servers/physics_3d/physics_server_3d_ops.inc"

// Main-thread-only calls: the wrapped server at once, without flushing the queue.

PhysicsDirectSpaceState3D *PhysicsServer3DWrapMT::space_get_direct_state(RID p_space) {
	ERR_FAIL_COND_V(!Thread::is_main_thread(), nullptr);
	return core.wrapped_server->space_get_direct_state(p_space);
}

Vector<Vector3> PhysicsServer3DWrapMT::space_get_contacts(RID p_space) const {
	ERR_FAIL_COND_V(!Thread::is_main_thread(), Vector<Vector3>());
	return core.wrapped_server->space_get_contacts(p_space);
}

int PhysicsServer3DWrapMT::space_get_contact_count(RID p_space) const {
	ERR_FAIL_COND_V(!Thread::is_main_thread(), 0);
	return core.wrapped_server->space_get_contact_count(p_space);
}

PhysicsDirectBodyState3D *PhysicsServer3DWrapMT::body_get_direct_state(RID p_body) {
	ERR_FAIL_COND_V(!Thread::is_main_thread(), nullptr);
	return core.wrapped_server->body_get_direct_state(p_body);
}

bool PhysicsServer3DWrapMT::body_test_motion(RID p_body, const MotionParameters &p_parameters, MotionResult *r_result) {
	ERR_FAIL_COND_V(!Thread::is_main_thread(), false);
	return core.wrapped_server->body_test_motion(p_body, p_parameters, r_result);
}

// Lifecycle.

void PhysicsServer3DWrapMT::_pump_loop() {
	core.pump_loop();
}

void PhysicsServer3DWrapMT::init() {
	core.init(callable_mp(this, &PhysicsServer3DWrapMT::_pump_loop), "Physics server 3D pump task");
}

void PhysicsServer3DWrapMT::step(real_t p_step) {
	core.step(p_step);
}

void PhysicsServer3DWrapMT::sync() {
	core.sync();
}

void PhysicsServer3DWrapMT::end_sync() {
	core.end_sync();
}

void PhysicsServer3DWrapMT::finish() {
	core.finish();
}

PhysicsServer3DWrapMT::PhysicsServer3DWrapMT(PhysicsServer3D *p_wrapped, bool p_separate_thread) :
		core(p_wrapped, p_separate_thread) {
	_wrap_singleton(p_wrapped, this);
}

PhysicsServer3DWrapMT::~PhysicsServer3DWrapMT() {
	core.stop_pump_if_running();
	memdelete(core.wrapped_server);
	core.wrapped_server = nullptr;
}
