// The 2D direct states: the body state's base operations and bindings, and
// the script forms of the space queries.

#include "servers/physics_2d/physics_direct_body_state_2d.h"
#include "servers/physics_2d/physics_direct_space_state_2d.h"

#include "servers/physics_2d/physics_query_parameters_2d.h"
#include "support/recording_physics_direct_body_state_2d.h"
#include "support/recording_physics_direct_space_state_2d.h"
#include "tests/servers/physics_2d/physics_2d_test_fixture.h"

#include "core/object/class_db.h"

#include <string>
#include <vector>

namespace {

std::vector<std::string> ps2d_dictionary_keys(const Dictionary &p_dictionary) {
	std::vector<std::string> keys;
	for (const Variant &key : p_dictionary.keys()) {
		EXPECT_EQ(key.get_type(), Variant::STRING);
		keys.push_back(to_std(key));
	}
	return keys;
}

} // namespace

using PhysicsDirectBodyState2DTest = Physics2DTest;

TEST_F(PhysicsDirectBodyState2DTest, IntegrateForcesCallsTheStateInOrderAndClampsDampingAtZero) {
	// Step, gravity, velocities and damping; the expected velocities after one integration.
	const struct {
		float step;
		Vector2 gravity, linear_velocity;
		float angular_velocity, linear_damp, angular_damp;
		Vector2 expected_linear;
		float expected_angular;
	} cases[] = {
		{ 0.5f, Vector2(0, 10), Vector2(2, 0), 3.0f, 1.0f, 4.0f, Vector2(1, 2.5f), 0.0f },
		{ 0.25f, Vector2(4, -8), Vector2(1, 1), 2.0f, 0.0f, 0.0f, Vector2(2, -1), 2.0f },
		{ 1.0f, Vector2(), Vector2(3, 3), 1.0f, 5.0f, 0.5f, Vector2(), 0.5f },
	};
	for (const auto &c : cases) {
		RecordingPhysicsDirectBodyState2D *state = memnew(RecordingPhysicsDirectBodyState2D);
		state->replies["get_step"] = c.step;
		state->replies["get_total_gravity"] = c.gravity;
		state->replies["get_linear_velocity"] = c.linear_velocity;
		state->replies["get_angular_velocity"] = c.angular_velocity;
		state->replies["get_total_linear_damp"] = c.linear_damp;
		state->replies["get_total_angular_damp"] = c.angular_damp;

		state->integrate_forces();

		const Vector<String> expected_order = { "get_step", "get_linear_velocity", "get_total_gravity", "get_angular_velocity",
			"get_total_linear_damp", "get_total_angular_damp", "set_linear_velocity", "set_angular_velocity" };
		EXPECT_EQ(state->names(), expected_order);
		ASSERT_EQ(state->calls.size(), 8u);
		EXPECT_EQ(Vector2(state->calls[6].args[0]), c.expected_linear);
		EXPECT_EQ(float(state->calls[7].args[0]), c.expected_angular);
		memdelete(state);
	}
}

TEST_F(PhysicsDirectBodyState2DTest, TheContactColliderObjectIsLookedUpAndFreedObjectsGiveNull) {
	RecordingPhysicsDirectBodyState2D *state = memnew(RecordingPhysicsDirectBodyState2D);
	Object *collider = memnew(Object);
	state->replies["get_contact_collider_id"] = collider->get_instance_id();
	EXPECT_EQ(state->get_contact_collider_object(0), collider);
	memdelete(collider);
	EXPECT_EQ(state->get_contact_collider_object(0), nullptr);
	memdelete(state);
}

TEST_F(PhysicsDirectBodyState2DTest, EveryOperationIsBoundAndTheComputedPropertiesAreReadOnly) {
	RecordingPhysicsDirectBodyState2D *state = memnew(RecordingPhysicsDirectBodyState2D);
	List<MethodInfo> methods;
	ClassDB::get_method_list("PhysicsDirectBodyState2D", &methods, true);
	EXPECT_EQ(methods.size(), 48);

	// apply_impulse without its position applies at the origin.
	call_bound("PhysicsDirectBodyState2D", state, "apply_impulse", { Vector2(1, 2) });
	call_bound("PhysicsDirectBodyState2D", state, "apply_central_force", {});
	ASSERT_EQ(state->calls.size(), 2u);
	EXPECT_EQ(state->calls[0].args[1], Variant(Vector2()));
	EXPECT_EQ(state->calls[1].args[0], Variant(Vector2()));

	for (const char *property : { "step", "inverse_mass", "inverse_inertia", "total_angular_damp", "total_linear_damp", "total_gravity", "center_of_mass", "center_of_mass_local" }) {
		SCOPED_TRACE(property);
		EXPECT_EQ(ClassDB::get_property_setter("PhysicsDirectBodyState2D", property), StringName());
		EXPECT_NE(ClassDB::get_property_getter("PhysicsDirectBodyState2D", property), StringName());
	}
	EXPECT_EQ(ClassDB::get_property_setter("PhysicsDirectBodyState2D", "sleeping"), StringName("set_sleep_state"));
	memdelete(state);
}

class PhysicsDirectSpaceState2DTest : public Physics2DTest {
protected:
	RecordingPhysicsDirectSpaceState2D *space = nullptr;
	Ref<PhysicsShapeQueryParameters2D> shape_query;

	void SetUp() override {
		Physics2DTest::SetUp();
		space = memnew(RecordingPhysicsDirectSpaceState2D);
		shape_query.instantiate();
	}
	void TearDown() override {
		shape_query.unref();
		memdelete(space);
		Physics2DTest::TearDown();
	}

	Variant query(const char *p_method, std::initializer_list<Variant> p_args) {
		return call_bound("PhysicsDirectSpaceState2D", space, p_method, p_args);
	}
};

TEST_F(PhysicsDirectSpaceState2DTest, RayAndRestResultsAreDictionariesWithFixedKeyOrders) {
	Ref<PhysicsRayQueryParameters2D> ray = PhysicsRayQueryParameters2D::create(Vector2(), Vector2(10, 0), UINT32_MAX, TypedArray<RID>());
	EXPECT_TRUE(Dictionary(query("intersect_ray", { ray.ptr() })).is_empty());

	Object *collider = memnew(Object);
	space->answer = true;
	space->ray_result.position = Vector2(4, 0);
	space->ray_result.rid = RID::from_uint64(9);
	space->ray_result.collider_id = collider->get_instance_id();
	space->ray_result.shape = 2;
	const Dictionary hit = query("intersect_ray", { ray.ptr() });
	EXPECT_EQ(ps2d_dictionary_keys(hit), (std::vector<std::string>{ "position", "normal", "collider_id", "collider", "shape", "rid" }));
	EXPECT_EQ(hit["position"], Variant(Vector2(4, 0)));
	EXPECT_EQ(hit["collider"], Variant(collider));
	EXPECT_EQ(hit["shape"], Variant(2));
	EXPECT_EQ(space->calls[1].parameters, &ray->get_parameters());

	// A collider freed since the engine filled the record is given as null,
	// whatever pointer the record holds.
	space->ray_result.collider = collider;
	memdelete(collider);
	EXPECT_EQ(Dictionary(query("intersect_ray", { ray.ptr() }))["collider"], Variant((Object *)nullptr));

	space->rest_info_result.point = Vector2(1, 1);
	space->rest_info_result.linear_velocity = Vector2(0, 3);
	const Dictionary rest = query("get_rest_info", { shape_query.ptr() });
	EXPECT_EQ(ps2d_dictionary_keys(rest), (std::vector<std::string>{ "point", "normal", "rid", "collider_id", "shape", "linear_velocity" }));
	EXPECT_EQ(rest["linear_velocity"], Variant(Vector2(0, 3)));
	space->answer = false;
	EXPECT_TRUE(Dictionary(query("get_rest_info", { shape_query.ptr() })).is_empty());
}

TEST_F(PhysicsDirectSpaceState2DTest, PointAndShapeQueriesGiveOneDictionaryPerResultUpToTheBuffer) {
	Ref<PhysicsPointQueryParameters2D> point_query;
	point_query.instantiate();
	for (int i = 0; i < 40; i++) {
		PhysicsDirectSpaceState2D::ShapeResult result;
		result.rid = RID::from_uint64(i + 1);
		result.shape = i;
		space->shape_results.push_back(result);
	}

	// Without max_results the engine is asked for 32, with a buffer of 32.
	const TypedArray<Dictionary> points = query("intersect_point", { point_query.ptr() });
	EXPECT_EQ(points.size(), 32);
	EXPECT_EQ(space->calls[0].max_results, 32);
	EXPECT_EQ(ps2d_dictionary_keys(points[0]), (std::vector<std::string>{ "rid", "collider_id", "collider", "shape" }));
	EXPECT_EQ(Dictionary(points[31])["shape"], Variant(31));

	// max_results 0 gives the engine no buffer.
	EXPECT_EQ(TypedArray<Dictionary>(query("intersect_shape", { shape_query.ptr(), 0 })).size(), 0);
	EXPECT_EQ(space->calls[1].buffer, nullptr);
	EXPECT_EQ(space->calls[1].max_results, 0);
	EXPECT_TRUE(errors.errors.empty());

	// An engine reporting more results than the buffer holds, or a negative
	// count, is reported and never read past the buffer.
	const struct {
		int max_results;
		int reported;
		int expected;
	} cases[] = { { 4, 1000, 4 }, { 4, -3, 0 } };
	for (const auto &c : cases) {
		errors.clear();
		space->reported_count = c.reported;
		EXPECT_EQ(TypedArray<Dictionary>(query("intersect_shape", { shape_query.ptr(), c.max_results })).size(), c.expected);
		ASSERT_EQ(errors.errors.size(), 1u);
		EXPECT_EQ(errors.errors[0].function, "_intersect_shape");
	}

	// A count that would size a huge buffer is refused before the engine is asked.
	errors.clear();
	const uint32_t calls_before = space->calls.size();
	EXPECT_EQ(TypedArray<Dictionary>(query("intersect_point", { point_query.ptr(), 2147483647 })).size(), 0);
	EXPECT_EQ(space->calls.size(), calls_before);
	ASSERT_EQ(errors.errors.size(), 1u);
	EXPECT_EQ(errors.errors[0].function, "_intersect_point");
}

TEST_F(PhysicsDirectSpaceState2DTest, CastMotionAndCollideShapeGiveFlatArrays) {
	space->answer = true;
	space->closest_safe = 0.25f;
	space->closest_unsafe = 0.5f;
	EXPECT_EQ(Vector<float>(query("cast_motion", { shape_query.ptr() })), Vector<float>({ 0.25f, 0.5f }));
	// An engine answering true without writing the fractions reports full freedom.
	space->write_cast = false;
	EXPECT_EQ(Vector<float>(query("cast_motion", { shape_query.ptr() })), Vector<float>({ 1.0f, 1.0f }));
	space->answer = false;
	EXPECT_TRUE(Vector<float>(query("cast_motion", { shape_query.ptr() })).is_empty());

	space->answer = true;
	for (int i = 1; i <= 4; i++) {
		space->contact_points.push_back(Vector2(i, 0));
	}
	const TypedArray<Vector2> contacts = query("collide_shape", { shape_query.ptr(), 8 });
	ASSERT_EQ(contacts.size(), 4);
	EXPECT_EQ(contacts[0], Variant(Vector2(1, 0)));
	EXPECT_EQ(contacts[3], Variant(Vector2(4, 0)));

	// The engine is told how many pairs the buffer really holds, and a count
	// above it is reported and clamped.
	space->reported_count = 50;
	errors.clear();
	EXPECT_EQ(TypedArray<Vector2>(query("collide_shape", { shape_query.ptr(), 1 })).size(), 2);
	EXPECT_EQ(space->calls[space->calls.size() - 1].max_results, 1);
	EXPECT_EQ(errors.errors.size(), 1u);

	// A negative count: the container refuses it and the engine gets no pairs.
	errors.clear();
	EXPECT_EQ(TypedArray<Vector2>(query("collide_shape", { shape_query.ptr(), -1 })).size(), 0);
	EXPECT_EQ(space->calls[space->calls.size() - 1].max_results, 0);
	EXPECT_EQ(count_text(errors, "Condition \"p_size < 0\" is true. Returning: ERR_INVALID_PARAMETER"), 1);
}

TEST_F(PhysicsDirectSpaceState2DTest, ANullParameterObjectIsReportedByEachWrapper) {
	const struct {
		const char *method;
		const char *function;
		const char *text;
	} cases[] = {
		{ "intersect_ray", "_intersect_ray", "Required object \"rp_ray_query\" is null." },
		{ "intersect_point", "_intersect_point", "Required object \"rp_point_query\" is null." },
		{ "intersect_shape", "_intersect_shape", "Required object \"rp_shape_query\" is null." },
		{ "cast_motion", "_cast_motion", "Required object \"rp_shape_query\" is null." },
		{ "collide_shape", "_collide_shape", "Required object \"rp_shape_query\" is null." },
		{ "get_rest_info", "_get_rest_info", "Required object \"rp_shape_query\" is null." },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.method);
		errors.clear();
		const Variant ret = query(c.method, { Variant() });
		ASSERT_EQ(errors.errors.size(), 1u);
		EXPECT_EQ(errors.errors[0].error, c.text);
		EXPECT_EQ(errors.errors[0].function, c.function);
		EXPECT_NE(ret.get_type(), Variant::NIL);
		EXPECT_FALSE(ret.booleanize());
	}
	EXPECT_TRUE(space->calls.is_empty());
}
