#pragma once

// The direct view of one body during a physics step, handed out by the 3D
// physics server. Its operations are listed once in
// physics_direct_body_state_3d_ops.inc.

#include "core/math/basis.h"
#include "core/math/transform_3d.h"
#include "core/math/vector3.h"
#include "core/object/object.h"
#include "core/templates/rid.h"

#include <cstdint>

class PhysicsDirectSpaceState3D;

// Direct view of one body during a physics step; owned by the server.
class PhysicsDirectBodyState3D : public Object {
	OVCLASS(PhysicsDirectBodyState3D, Object);

protected:
	static void _bind_methods();

public:
	// get_contact_collider_object looks the collider up by its id (null once
	// that object is gone); integrate_forces applies gravity, then the damping
	// factors. Every other operation is the implementing server's.
#define PDBS3D_KIND_PURE = 0
#define PDBS3D_KIND_BASE
#define PDBS3D_OP0(m_kind, m_r, m_name, m_q, m_n) virtual m_r m_name() m_q PDBS3D_KIND_##m_kind;
#define PDBS3D_OP1(m_kind, m_r, m_name, m_q, m_n, m_1) virtual m_r m_name(m_1) m_q PDBS3D_KIND_##m_kind;
#define PDBS3D_OP2(m_kind, m_r, m_name, m_q, m_n, m_1, m_2) virtual m_r m_name(m_1, m_2) m_q PDBS3D_KIND_##m_kind;
#include "servers/physics_3d/physics_direct_body_state_3d_ops.inc"
#undef PDBS3D_KIND_PURE
#undef PDBS3D_KIND_BASE
};
