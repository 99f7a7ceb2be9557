#pragma once

// The do-nothing 2D physics server that start-up falls back to, or that a
// project selects as "Dummy": every command is accepted and ignored, every
// query answers a neutral value. Its direct states answer the same way.

#include "servers/physics_2d/physics_server_2d.h"

class PhysicsDirectSpaceState2DDummy : public PhysicsDirectSpaceState2D {
	OVCLASS(PhysicsDirectSpaceState2DDummy, PhysicsDirectSpaceState2D);

public:
	bool intersect_ray(const RayParameters &p_parameters, RayResult &r_result) override { return false; }
	int intersect_point(const PointParameters &p_parameters, ShapeResult *r_results, int p_result_max) override { return 0; }
	int intersect_shape(const ShapeParameters &p_parameters, ShapeResult *r_results, int p_result_max) override { return 0; }
	bool cast_motion(const ShapeParameters &p_parameters, float &p_closest_safe, float &p_closest_unsafe) override { return false; }
	bool collide_shape(const ShapeParameters &p_parameters, Vector2 *r_results, int p_result_max, int &r_result_count) override { return false; }
	bool rest_info(const ShapeParameters &p_parameters, ShapeRestInfo *r_info) override { return false; }
};

class PhysicsDirectBodyState2DDummy : public PhysicsDirectBodyState2D {
	OVCLASS(PhysicsDirectBodyState2DDummy, PhysicsDirectBodyState2D);

	PhysicsDirectSpaceState2D *space_state = nullptr;

public:
#define PHYSICS_DIRECT_BODY_STATE_2D_OP(m_ret, m_name, m_const, m_params, m_types, m_args, m_defaults, m_base, m_dummy, m_neutral) \
	PHYSICS_DIRECT_BODY_STATE_2D_DUMMY_##m_dummy(m_ret, m_name, m_params, m_const, m_neutral)
#define PHYSICS_DIRECT_BODY_STATE_2D_DUMMY_VALUE(m_ret, m_name, m_params, m_const, m_neutral) \
	m_ret m_name m_params PHYSICS_DIRECT_BODY_STATE_2D_QUAL_##m_const override { return m_neutral; }
#define PHYSICS_DIRECT_BODY_STATE_2D_DUMMY_VOID(m_ret, m_name, m_params, m_const, m_neutral) \
	m_ret m_name m_params PHYSICS_DIRECT_BODY_STATE_2D_QUAL_##m_const override {}
#define PHYSICS_DIRECT_BODY_STATE_2D_DUMMY_HAND(m_ret, m_name, m_params, m_const, m_neutral) \
	m_ret m_name m_params PHYSICS_DIRECT_BODY_STATE_2D_QUAL_##m_const override;
#include "servers/physics_2d/physics_direct_body_state_2d_ops.inc"

	explicit PhysicsDirectBodyState2DDummy(PhysicsDirectSpaceState2D *p_space_state = nullptr) :
			space_state(p_space_state) {}
};

class PhysicsServer2DDummy : public PhysicsServer2D {
	OVCLASS(PhysicsServer2DDummy, PhysicsServer2D);

	PhysicsDirectSpaceState2DDummy *space_state_dummy = nullptr;
	PhysicsDirectBodyState2DDummy *body_state_dummy = nullptr;

public:
#define PHYSICS_SERVER_2D_OP(m_ret, m_name, m_const, m_params, m_types, m_args, m_bind, m_defaults, m_dummy, m_neutral) \
	PHYSICS_SERVER_2D_DUMMY_##m_dummy(m_ret, m_name, m_params, m_const, m_neutral)
#define PHYSICS_SERVER_2D_DUMMY_VALUE(m_ret, m_name, m_params, m_const, m_neutral) \
	m_ret m_name m_params PHYSICS_SERVER_2D_QUAL_##m_const override { return m_neutral; }
#define PHYSICS_SERVER_2D_DUMMY_VOID(m_ret, m_name, m_params, m_const, m_neutral) \
	m_ret m_name m_params PHYSICS_SERVER_2D_QUAL_##m_const override {}
#define PHYSICS_SERVER_2D_DUMMY_HAND(m_ret, m_name, m_params, m_const, m_neutral) \
	m_ret m_name m_params PHYSICS_SERVER_2D_QUAL_##m_const override;
#include "servers/physics_2d/physics_server_2d_ops.inc"

	PhysicsServer2DDummy() {}
	~PhysicsServer2DDummy() override;
};
