#pragma once

// The 3D physics server that the engine talks to: it owns the concrete 3D
// server and hands every call on to it, at once or through a command queue to
// the thread that runs it (the main thread, or a pump task of its own when
// "physics/3d/run_on_separate_thread" is on).

#include "servers/physics_3d/physics_server_3d.h"
#include "servers/physics_wrap_mt_common.h"

class PhysicsServer3DWrapMT : public PhysicsServer3D {
	mutable PhysicsWrapMTCore<PhysicsServer3D> core;

	void _pump_loop();

	friend struct PhysicsServer3DWrapMTTester;

public:
	// Type marker: the wrapper has no class record of its own.
	static void *get_class_ptr_static() {
		static int ptr;
		return &ptr;
	}
	bool is_class_ptr(void *p_ptr) const override {
		return p_ptr == get_class_ptr_static() || PhysicsServer3D::is_class_ptr(p_ptr);
	}

#define PS3D_OP0(m_r, m_name, m_q, m_n) m_r m_name() m_q override;
#define PS3D_OP1(m_r, m_name, m_q, m_n, ...) m_r m_name(__VA_ARGS__) m_q override;
#define PS3D_OP2(m_r, m_name, m_q, m_n, ...) m_r m_name(__VA_ARGS__) m_q override;
#define PS3D_OP3(m_r, m_name, m_q, m_n, ...) m_r m_name(__VA_ARGS__) m_q override;
#define PS3D_OP4(m_r, m_name, m_q, m_n, ...) m_r m_name(__VA_ARGS__) m_q override;
#define PS3D_OP5(m_r, m_name, m_q, m_n, ...) m_r m_name(__VA_ARGS__) m_q override;
#define PS3D_OP6(m_r, m_name, m_q, m_n, ...) m_r m_name(__VA_ARGS__) m_q override;
#define PS3D_OP7(m_r, m_name, m_q, m_n, ...) m_r m_name(__VA_ARGS__) m_q override;
#include "servers/physics_3d/physics_server_3d_ops.inc"

	PhysicsServer3DWrapMT(PhysicsServer3D *p_wrapped, bool p_separate_thread);
	~PhysicsServer3DWrapMT() override;
};
