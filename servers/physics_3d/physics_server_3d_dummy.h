#pragma once

// The do-nothing 3D physics server that start-up falls back to (and that a
// project selects as "Dummy"): it accepts every call, keeps no state and
// answers each operation with the neutral value of the operation table. Its
// direct states answer neutral values too.

#include "servers/physics_3d/physics_server_3d.h"

class PhysicsDirectSpaceState3DDummy : public PhysicsDirectSpaceState3D {
	OVCLASS(PhysicsDirectSpaceState3DDummy, PhysicsDirectSpaceState3D);

public:
	bool intersect_ray(const RayParameters &p_parameters, RayResult &r_result) override { return false; }
	int intersect_point(const PointParameters &p_parameters, ShapeResult *r_results, int p_result_max) override { return 0; }
	int intersect_shape(const ShapeParameters &p_parameters, ShapeResult *r_results, int p_result_max) override { return 0; }
	bool cast_motion(const ShapeParameters &p_parameters, real_t &p_closest_safe, real_t &p_closest_unsafe, ShapeRestInfo *r_info = nullptr) override { return false; }
	bool collide_shape(const ShapeParameters &p_parameters, Vector3 *r_results, int p_result_max, int &r_result_count) override { return false; }
	bool rest_info(const ShapeParameters &p_parameters, ShapeRestInfo *r_info) override { return false; }
	Vector3 get_closest_point_to_object_volume(RID p_object, const Vector3 p_point) const override { return Vector3(); }
};

// Rows of the operation tables that the dummies write by hand (the direct
// states and their life cycle); the expansions skip them.
#define PS3D_DUMMY_BY_HAND_space_get_direct_state ~, 1
#define PS3D_DUMMY_BY_HAND_body_get_direct_state ~, 1
#define PS3D_DUMMY_BY_HAND_init ~, 1
#define PS3D_DUMMY_BY_HAND_finish ~, 1
#define PS3D_DUMMY_BY_HAND_get_space_state ~, 1
#define PS3D_DUMMY_SECOND_(m_a, m_b, ...) m_b
#define PS3D_DUMMY_SECOND(...) PS3D_DUMMY_SECOND_(__VA_ARGS__)
#define PS3D_DUMMY_IS_BY_HAND(m_name) PS3D_DUMMY_SECOND(PS3D_DUMMY_BY_HAND_##m_name, 0, ~)
#define PS3D_DUMMY_IF_0(...) __VA_ARGS__
#define PS3D_DUMMY_IF_1(...)
#define PS3D_DUMMY_CAT_(m_a, m_b) m_a##m_b
#define PS3D_DUMMY_CAT(m_a, m_b) PS3D_DUMMY_CAT_(m_a, m_b)
#define PS3D_DUMMY_UNLESS_BY_HAND(m_name) PS3D_DUMMY_CAT(PS3D_DUMMY_IF_, PS3D_DUMMY_IS_BY_HAND(m_name))

class PhysicsDirectBodyState3DDummy : public PhysicsDirectBodyState3D {
	OVCLASS(PhysicsDirectBodyState3DDummy, PhysicsDirectBodyState3D);

	PhysicsDirectSpaceState3D *space_state = nullptr;

public:
#define PDBS3D_DUMMY_ROW(m_r, m_name, m_q, m_n, m_params) \
	PS3D_DUMMY_UNLESS_BY_HAND(m_name)(m_r m_name(m_params) m_q override { return m_n; })
#define PDBS3D_OP0(m_kind, m_r, m_name, m_q, m_n) PDBS3D_DUMMY_ROW(m_r, m_name, m_q, m_n, PS3D_PARAMS0())
#define PDBS3D_OP1(m_kind, m_r, m_name, m_q, m_n, ...) PDBS3D_DUMMY_ROW(m_r, m_name, m_q, m_n, PS3D_PARAMS1(__VA_ARGS__))
#define PDBS3D_OP2(m_kind, m_r, m_name, m_q, m_n, ...) PDBS3D_DUMMY_ROW(m_r, m_name, m_q, m_n, PS3D_PARAMS2(__VA_ARGS__))
#include "servers/physics_3d/physics_direct_body_state_3d_ops.inc"
#undef PDBS3D_DUMMY_ROW

	PhysicsDirectSpaceState3D *get_space_state() override { return space_state; }

	PhysicsDirectBodyState3DDummy(PhysicsDirectSpaceState3D *p_space_state = nullptr) :
			space_state(p_space_state) {}
};

class PhysicsServer3DDummy : public PhysicsServer3D {
	OVCLASS(PhysicsServer3DDummy, PhysicsServer3D);

	PhysicsDirectBodyState3DDummy *body_state_dummy = nullptr;
	PhysicsDirectSpaceState3DDummy *space_state_dummy = nullptr;

public:
#define PS3D_DUMMY_ROW(m_r, m_name, m_q, m_n, m_params) \
	PS3D_DUMMY_UNLESS_BY_HAND(m_name)(m_r m_name(m_params) m_q override { return m_n; })
#define PS3D_OP0(m_r, m_name, m_q, m_n) PS3D_DUMMY_ROW(m_r, m_name, m_q, m_n, PS3D_PARAMS0())
#define PS3D_OP1(m_r, m_name, m_q, m_n, ...) PS3D_DUMMY_ROW(m_r, m_name, m_q, m_n, PS3D_PARAMS1(__VA_ARGS__))
#define PS3D_OP2(m_r, m_name, m_q, m_n, ...) PS3D_DUMMY_ROW(m_r, m_name, m_q, m_n, PS3D_PARAMS2(__VA_ARGS__))
#define PS3D_OP3(m_r, m_name, m_q, m_n, ...) PS3D_DUMMY_ROW(m_r, m_name, m_q, m_n, PS3D_PARAMS3(__VA_ARGS__))
#define PS3D_OP4(m_r, m_name, m_q, m_n, ...) PS3D_DUMMY_ROW(m_r, m_name, m_q, m_n, PS3D_PARAMS4(__VA_ARGS__))
#define PS3D_OP5(m_r, m_name, m_q, m_n, ...) PS3D_DUMMY_ROW(m_r, m_name, m_q, m_n, PS3D_PARAMS5(__VA_ARGS__))
#define PS3D_OP6(m_r, m_name, m_q, m_n, ...) PS3D_DUMMY_ROW(m_r, m_name, m_q, m_n, PS3D_PARAMS6(__VA_ARGS__))
#define PS3D_OP7(m_r, m_name, m_q, m_n, ...) PS3D_DUMMY_ROW(m_r, m_name, m_q, m_n, PS3D_PARAMS7(__VA_ARGS__))
#include "servers/physics_3d/physics_server_3d_ops.inc"
#undef PS3D_DUMMY_ROW

	// The dummy states exist from init to finish; before init these give null.
	PhysicsDirectSpaceState3D *space_get_direct_state(RID p_space) override { return space_state_dummy; }
	PhysicsDirectBodyState3D *body_get_direct_state(RID p_body) override { return body_state_dummy; }
	void init() override;
	void finish() override;

	~PhysicsServer3DDummy() override;
};
