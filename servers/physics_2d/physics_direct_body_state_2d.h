#pragma once

// The view of one body's state that a 2D physics engine hands out during a
// step: forces after area overrides, mass properties, velocities, transform,
// contacts, and the space's query interface. Its operations are listed in
// physics_direct_body_state_2d_ops.inc.

#include "core/math/transform_2d.h"
#include "core/math/vector2.h"
#include "core/object/object.h"
#include "core/templates/rid.h"

class PhysicsDirectSpaceState2D;

class PhysicsDirectBodyState2D : public Object {
	OVCLASS(PhysicsDirectBodyState2D, Object);

protected:
	static void _bind_methods();

public:
#define PHYSICS_DIRECT_BODY_STATE_2D_OP(m_ret, m_name, m_const, m_params, m_types, m_args, m_defaults, m_base, m_dummy, m_neutral) \
	PHYSICS_DIRECT_BODY_STATE_2D_DECL_##m_base(m_ret, m_name, m_params, m_const)
#define PHYSICS_DIRECT_BODY_STATE_2D_DECL_PURE(m_ret, m_name, m_params, m_const) \
	virtual m_ret m_name m_params PHYSICS_DIRECT_BODY_STATE_2D_QUAL_##m_const = 0;
#define PHYSICS_DIRECT_BODY_STATE_2D_DECL_BASE(m_ret, m_name, m_params, m_const) \
	virtual m_ret m_name m_params PHYSICS_DIRECT_BODY_STATE_2D_QUAL_##m_const;
#define PHYSICS_DIRECT_BODY_STATE_2D_QUAL_CONST const
#define PHYSICS_DIRECT_BODY_STATE_2D_QUAL_MUTABLE
#include "servers/physics_2d/physics_direct_body_state_2d_ops.inc"
#undef PHYSICS_DIRECT_BODY_STATE_2D_DECL_PURE
#undef PHYSICS_DIRECT_BODY_STATE_2D_DECL_BASE

	PhysicsDirectBodyState2D() {}
};
