#pragma once

// The 2D physics server that the engine talks to: it owns the physics engine
// and hands every call on to it, at once or through a command queue to the
// thread that runs the engine (the main thread, or a pump task of its own
// when "physics/2d/run_on_separate_thread" is on).

#include "servers/physics_2d/physics_server_2d.h"
#include "servers/physics_wrap_mt_common.h"

class PhysicsServer2DWrapMT : public PhysicsServer2D {
	mutable PhysicsWrapMTCore<PhysicsServer2D> core;

	void _pump_loop();

	friend struct PhysicsServer2DWrapMTTester;

public:
	// Type marker: the wrapper has no class record of its own.
	static void *get_class_ptr_static() {
		static int ptr;
		return &ptr;
	}
	bool is_class_ptr(void *p_ptr) const override {
		return p_ptr == get_class_ptr_static() || PhysicsServer2D::is_class_ptr(p_ptr);
	}

#define PHYSICS_SERVER_2D_OP(m_ret, m_name, m_const, m_params, m_types, m_args, m_bind, m_defaults, m_dummy, m_neutral) \
	m_ret m_name m_params PHYSICS_SERVER_2D_QUAL_##m_const override;
#include "servers/physics_2d/physics_server_2d_ops.inc"

	PhysicsServer2DWrapMT(PhysicsServer2D *p_wrapped, bool p_separate_thread);
	~PhysicsServer2DWrapMT() override;
};
