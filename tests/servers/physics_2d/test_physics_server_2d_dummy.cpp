// The do-nothing 2D physics server and its states.

#include "servers/physics_2d/physics_server_2d_dummy.h"

#include "tests/servers/physics_2d/physics_2d_test_fixture.h"

using PhysicsServer2DDummyTest = Physics2DTest;

TEST_F(PhysicsServer2DDummyTest, QueriesAnswerNeutralValues) {
	PhysicsServer2DDummy *server = memnew(PhysicsServer2DDummy);
	server->init();
	const RID rid = RID::from_uint64(5);

	EXPECT_EQ(server->body_create(), RID());
	EXPECT_EQ(server->shape_get_type(rid), PhysicsServer2D::SHAPE_CIRCLE);
	EXPECT_EQ(server->body_get_mode(rid), PhysicsServer2D::BODY_MODE_STATIC);
	EXPECT_EQ(server->joint_get_type(rid), PhysicsServer2D::JOINT_TYPE_PIN);
	EXPECT_EQ(server->area_get_transform(rid), Transform2D());
	EXPECT_EQ(server->body_get_state(rid, PhysicsServer2D::BODY_STATE_TRANSFORM).get_type(), Variant::NIL);
	EXPECT_TRUE(server->space_get_contacts(rid).is_empty());

	// Output buffers and lists are left as they were.
	int count = 7;
	Vector2 results[2] = { Vector2(9, 9), Vector2(9, 9) };
	EXPECT_FALSE(server->shape_collide(rid, Transform2D(), Vector2(), rid, Transform2D(), Vector2(), results, 1, count));
	EXPECT_EQ(count, 7);
	EXPECT_EQ(results[0], Vector2(9, 9));
	PhysicsServer2D::MotionResult motion;
	motion.travel = Vector2(1, 1);
	EXPECT_FALSE(server->body_test_motion(rid, PhysicsServer2D::MotionParameters(), &motion));
	EXPECT_EQ(motion.travel, Vector2(1, 1));

	memdelete(server);
	EXPECT_TRUE(errors.errors.empty());
}

TEST_F(PhysicsServer2DDummyTest, DirectStatesExistBetweenInitAndFinish) {
	PhysicsServer2DDummy *server = memnew(PhysicsServer2DDummy);
	EXPECT_EQ(server->space_get_direct_state(RID()), nullptr);
	EXPECT_EQ(server->body_get_direct_state(RID()), nullptr);

	server->init();
	PhysicsDirectSpaceState2D *space = server->space_get_direct_state(RID());
	PhysicsDirectBodyState2D *body = server->body_get_direct_state(server->body_create());
	ASSERT_NE(space, nullptr);
	ASSERT_NE(body, nullptr);
	EXPECT_EQ(body->get_space_state(), space);
	EXPECT_EQ(body->get_transform(), Transform2D());
	EXPECT_EQ(body->get_contact_collider_object(0), nullptr);

	// The body state's own integration does nothing on the dummy.
	body->integrate_forces();
	PhysicsDirectSpaceState2D::RayResult ray;
	ray.shape = 3;
	EXPECT_FALSE(space->intersect_ray(PhysicsDirectSpaceState2D::RayParameters(), ray));
	EXPECT_EQ(ray.shape, 3);

	server->finish();
	EXPECT_EQ(server->space_get_direct_state(RID()), nullptr);
	EXPECT_EQ(server->body_get_direct_state(RID()), nullptr);
	memdelete(server);
}
