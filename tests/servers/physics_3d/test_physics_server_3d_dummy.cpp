// The do-nothing 3D physics server: its neutral answers, its direct states
// between init and finish, and the motion test that ends in it.

#include "physics_3d_test_fixture.h"

#include <algorithm>

namespace {

class PhysicsServer3DDummyTest : public Physics3DTest {
protected:
	PhysicsServer3DDummy *server = nullptr;

	void SetUp() override {
		Physics3DTest::SetUp();
		server = memnew(PhysicsServer3DDummy);
	}

	void TearDown() override {
		memdelete(server);
		Physics3DTest::TearDown();
	}
};

} // namespace

TEST_F(PhysicsServer3DDummyTest, AnswersNeutralValuesThroughTheBindings) {
	const RID r = RID::from_uint64(3);
	struct Case {
		const char *method;
		std::vector<Variant> args;
		Variant expected;
	};
	const Case cases[] = {
		{ "sphere_shape_create", {}, RID() },
		{ "shape_get_type", { r }, int64_t(PhysicsServer3D::SHAPE_SPHERE) },
		{ "shape_get_data", { r }, Variant() },
		{ "shape_get_margin", { r }, 0.0 },
		{ "space_is_active", { r }, false },
		{ "area_get_shape_transform", { r, 0 }, Transform3D() },
		{ "area_get_object_instance_id", { r }, int64_t(0) },
		{ "body_get_mode", { r }, int64_t(PhysicsServer3D::BODY_MODE_STATIC) },
		{ "body_get_collision_layer", { r }, int64_t(0) },
		{ "body_get_constant_force", { r }, Vector3() },
		{ "body_get_state", { r, 0 }, Variant() },
		{ "soft_body_get_bounds", { r }, AABB() },
		{ "soft_body_get_point_global_position", { r, 4 }, Vector3() },
		{ "joint_get_type", { r }, int64_t(PhysicsServer3D::JOINT_TYPE_PIN) },
		{ "generic_6dof_joint_get_param", { r, 0, 0 }, 0.0 },
		{ "get_process_info", { 0 }, int64_t(0) },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.method);
		const std::initializer_list<Variant> none = {};
		Variant got;
		switch (c.args.size()) {
			case 0:
				got = call_bound("PhysicsServer3D", server, c.method, none);
				break;
			case 1:
				got = call_bound("PhysicsServer3D", server, c.method, { c.args[0] });
				break;
			case 2:
				got = call_bound("PhysicsServer3D", server, c.method, { c.args[0], c.args[1] });
				break;
			default:
				got = call_bound("PhysicsServer3D", server, c.method, { c.args[0], c.args[1], c.args[2] });
				break;
		}
		EXPECT_EQ(got.get_type(), c.expected.get_type());
		EXPECT_TRUE(got.hash_compare(c.expected)) << to_std(got.stringify());
	}

	// Native-only operations leave their output lists alone.
	List<RID> exceptions;
	exceptions.push_back(r);
	server->body_get_collision_exceptions(r, &exceptions);
	server->soft_body_get_collision_exceptions(r, &exceptions);
	EXPECT_EQ(exceptions.size(), 1);
	EXPECT_EQ(server->space_get_contacts(r).size(), 0);
	EXPECT_FALSE(server->is_flushing_queries());
	EXPECT_TRUE(errors->errors.empty());
}

TEST_F(PhysicsServer3DDummyTest, DirectStatesLiveFromInitToFinish) {
	const RID r = RID::from_uint64(9);
	EXPECT_EQ(server->space_get_direct_state(r), nullptr);
	EXPECT_EQ(server->body_get_direct_state(r), nullptr);

	server->init();
	PhysicsDirectSpaceState3D *space = server->space_get_direct_state(r);
	PhysicsDirectBodyState3D *body = server->body_get_direct_state(RID());
	ASSERT_NE(space, nullptr);
	ASSERT_NE(body, nullptr);
	EXPECT_EQ(server->space_get_direct_state(RID::from_uint64(10)), space);
	EXPECT_EQ(body->get_space_state(), space);
	EXPECT_EQ(body->get_transform(), Transform3D());
	EXPECT_EQ(body->get_principal_inertia_axes(), Basis());
	EXPECT_EQ(body->get_contact_collider_object(0), nullptr);

	// The space state finds nothing and writes nothing.
	PhysicsDirectSpaceState3D::RayResult ray;
	ray.shape = 7;
	EXPECT_FALSE(space->intersect_ray(PhysicsDirectSpaceState3D::RayParameters(), ray));
	EXPECT_EQ(ray.shape, 7);
	real_t safe = 0.25f, unsafe = 0.5f;
	EXPECT_FALSE(space->cast_motion(PhysicsDirectSpaceState3D::ShapeParameters(), safe, unsafe));
	EXPECT_EQ(safe, 0.25f);
	EXPECT_EQ(unsafe, 0.5f);

	// The script-facing motion test reports no collision and leaves the result.
	Ref<PhysicsTestMotionParameters3D> parameters;
	parameters.instantiate();
	Ref<PhysicsTestMotionResult3D> result;
	result.instantiate();
	EXPECT_FALSE(server->_body_test_motion(r, parameters.ptr(), result.ptr()));
	EXPECT_EQ(result->get_collision_count(), 0);

	server->finish();
	EXPECT_EQ(server->space_get_direct_state(r), nullptr);
	EXPECT_EQ(server->body_get_direct_state(r), nullptr);
	EXPECT_TRUE(errors->errors.empty());
}

namespace {

Variant default_of_type(Variant::Type p_type) {
	Variant v;
	Callable::CallError ce;
	Variant::construct(p_type, v, nullptr, 0, ce);
	return v;
}

// Calls every bound method of p_class on p_object with default arguments;
// the methods whose answer differs from the default value of its type.
std::vector<std::string> non_default_answers(const char *p_class, Object *p_object, const std::vector<std::string> &p_skip) {
	List<MethodInfo> methods;
	ClassDB::get_method_list(p_class, &methods, true);
	std::vector<std::string> differing;
	for (const MethodInfo &mi : methods) {
		const std::string name = to_std(mi.name);
		if (std::find(p_skip.begin(), p_skip.end(), name) != p_skip.end()) {
			continue;
		}
		std::vector<Variant> args;
		for (const PropertyInfo &arg : mi.arguments) {
			args.push_back(default_of_type(arg.type));
		}
		std::vector<const Variant *> ptrs;
		for (const Variant &a : args) {
			ptrs.push_back(&a);
		}
		MethodBind *mb = ClassDB::get_method(p_class, mi.name);
		Callable::CallError ce;
		const Variant ret = mb->call(p_object, ptrs.data(), (int)ptrs.size(), ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_OK) << name;
		const Variant expected = default_of_type(mi.return_val.type);
		if (ret.get_type() != expected.get_type() || !ret.hash_compare(expected)) {
			differing.push_back(name);
		}
	}
	return differing;
}

} // namespace

TEST_F(PhysicsServer3DDummyTest, EveryBoundOperationAnswersTheDefaultOfItsType) {
	server->init();
	// Besides the direct states, only the shape type differs: a sphere.
	EXPECT_EQ(non_default_answers("PhysicsServer3D", server, { "body_test_motion" }),
			(std::vector<std::string>{ "shape_get_type", "space_get_direct_state", "body_get_direct_state" }));
	// Axis 0 names no axis: those two calls are refused on the way.
	std::vector<std::string> refused;
	for (const CapturedError &e : errors->errors) {
		refused.push_back(e.function);
	}
	EXPECT_EQ(refused, (std::vector<std::string>{ "body_set_axis_lock", "body_is_axis_locked" }));
	errors->clear();
	PhysicsDirectBodyState3D *body = server->body_get_direct_state(RID());
	EXPECT_EQ(non_default_answers("PhysicsDirectBodyState3D", body, {}), std::vector<std::string>{ "get_space_state" });
	EXPECT_TRUE(errors->errors.empty());
	server->finish();
}
