// The 2D physics server interface: singleton, settings, bindings, range
// checks of enumerations from scripts, and the script form of the motion test.

#include "servers/physics_2d/physics_server_2d.h"

#include "servers/physics_2d/physics_query_parameters_2d.h"
#include "support/recording_physics_server_2d.h"
#include "tests/servers/physics_2d/physics_2d_test_fixture.h"

#include "core/object/class_db.h"
#include "core/object/method_bind.h"

#include <set>
#include <string>
#include <vector>

namespace {

// The operations of the table, in slot order, with their binding.
struct Ps2dTableRow {
	const char *name;
	bool bound;
};

constexpr Ps2dTableRow ps2d_table_rows[] = {
#define PHYSICS_SERVER_2D_OP(m_ret, m_name, m_const, m_params, m_types, m_args, m_bind, m_defaults, m_dummy, m_neutral) \
	{ #m_name, std::string_view(#m_bind) == "BIND" },
#include "servers/physics_2d/physics_server_2d_ops.inc"
};

} // namespace

using PhysicsServer2DTest = Physics2DTest;

TEST_F(PhysicsServer2DTest, TheFirstServerStaysTheSingletonUntilItIsDestroyed) {
	// A second server (a script's instance) neither replaces the engine's
	// singleton nor clears it when destroyed; only the owner clears it.
	EXPECT_EQ(PhysicsServer2D::get_singleton(), nullptr);
	RecordingPhysicsServer2D *first = memnew(RecordingPhysicsServer2D);
	RecordingPhysicsServer2D *second = memnew(RecordingPhysicsServer2D);
	EXPECT_EQ(PhysicsServer2D::get_singleton(), first);
	memdelete(second);
	EXPECT_EQ(PhysicsServer2D::get_singleton(), first);
	memdelete(first);
	EXPECT_EQ(PhysicsServer2D::get_singleton(), nullptr);
}

namespace {

// A server that wraps another, as the threaded front end does.
class Ps2dWrappingServer : public RecordingPhysicsServer2D {
	OVCLASS(Ps2dWrappingServer, RecordingPhysicsServer2D);

public:
	explicit Ps2dWrappingServer(PhysicsServer2D *p_wrapped) { _wrap_singleton(p_wrapped, this); }
};

} // namespace

TEST_F(PhysicsServer2DTest, AWrappingServerTakesTheSingletonOnlyFromTheServerItWraps) {
	RecordingPhysicsServer2D *engine = memnew(RecordingPhysicsServer2D);
	RecordingPhysicsServer2D *other = memnew(RecordingPhysicsServer2D);
	Ps2dWrappingServer *stray = memnew(Ps2dWrappingServer(other));
	EXPECT_EQ(PhysicsServer2D::get_singleton(), engine);
	EXPECT_EQ(count_text(errors, "Condition \"singleton != p_wrapped\" is true."), 1);

	Ps2dWrappingServer *wrapper = memnew(Ps2dWrappingServer(engine));
	EXPECT_EQ(PhysicsServer2D::get_singleton(), wrapper);
	memdelete(stray);
	memdelete(other);
	memdelete(engine);
	EXPECT_EQ(PhysicsServer2D::get_singleton(), wrapper);
	memdelete(wrapper);
	EXPECT_EQ(PhysicsServer2D::get_singleton(), nullptr);
}

TEST_F(PhysicsServer2DTest, TheConstructorDefinesTheSettingsAndKeepsStoredValues) {
	settings->set_setting("physics/2d/solver/solver_iterations", 8);
	RecordingPhysicsServer2D *server = memnew(RecordingPhysicsServer2D);

	const struct {
		const char *key;
		Variant value;
	} cases[] = {
		{ "physics/2d/default_gravity", 980.0 },
		{ "physics/2d/default_gravity_vector", Vector2(0, 1) },
		{ "physics/2d/default_linear_damp", 0.1 },
		{ "physics/2d/default_angular_damp", 1.0 },
		{ "physics/2d/sleep_threshold_linear", 2.0 },
		{ "physics/2d/sleep_threshold_angular", 0.13962634015954636 },
		{ "physics/2d/time_before_sleep", 0.5 },
		{ "physics/2d/solver/solver_iterations", 8 },
		{ "physics/2d/solver/contact_recycle_radius", 1.0 },
		{ "physics/2d/solver/contact_max_separation", 1.5 },
		{ "physics/2d/solver/contact_max_allowed_penetration", 0.3 },
		{ "physics/2d/solver/default_contact_bias", 0.8 },
		{ "physics/2d/solver/default_constraint_bias", 0.2 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.key);
		const Variant value = settings->get_setting(c.key);
		EXPECT_EQ(value.get_type(), c.value.get_type());
		EXPECT_EQ(value, c.value);
	}

	List<PropertyInfo> properties;
	settings->get_property_list(&properties);
	bool found = false;
	for (const PropertyInfo &info : properties) {
		if (info.name == "physics/2d/default_gravity") {
			found = true;
			EXPECT_EQ(info.hint, PROPERTY_HINT_RANGE);
			EXPECT_EQ(to_std(info.hint_string), "-4096,4096,0.001,or_less,or_greater,suffix:px/s²");
		}
	}
	EXPECT_TRUE(found);
	memdelete(server);
	EXPECT_TRUE(errors.errors.empty());
}

TEST_F(PhysicsServer2DTest, TheTableBindsItsOperationsAndTheScriptMotionTest) {
	RecordingPhysicsServer2D *server = memnew(RecordingPhysicsServer2D);

	int bound = 0;
	std::set<std::string> names;
	for (const Ps2dTableRow &row : ps2d_table_rows) {
		SCOPED_TRACE(row.name);
		EXPECT_TRUE(names.insert(row.name).second);
		const bool has = ClassDB::has_method("PhysicsServer2D", row.name, true);
		// "body_test_motion" is bound, but to the script form.
		EXPECT_EQ(has, row.bound || std::string(row.name) == "body_test_motion");
		bound += row.bound ? 1 : 0;
	}
	EXPECT_EQ(std::size(ps2d_table_rows), 138u);
	EXPECT_EQ(bound, 118);

	// Bound in table order, the script motion test just before body_get_direct_state.
	std::vector<std::string> expected_order;
	for (const Ps2dTableRow &row : ps2d_table_rows) {
		if (std::string(row.name) == "body_get_direct_state") {
			expected_order.push_back("body_test_motion");
		}
		if (row.bound) {
			expected_order.push_back(row.name);
		}
	}
	List<MethodInfo> methods;
	ClassDB::get_method_list("PhysicsServer2D", &methods, true);
	std::vector<std::string> order;
	int with_defaults = 0;
	for (const MethodInfo &info : methods) {
		order.push_back(to_std(info.name));
		with_defaults += info.default_arguments.is_empty() ? 0 : 1;
	}
	EXPECT_EQ(order, expected_order);
	EXPECT_EQ(order.size(), 119u);
	EXPECT_EQ(with_defaults, 10);

	// Enumerations are described in the dotted form, also through the
	// range-checked bindings; const operations stay const.
	MethodInfo info;
	ASSERT_TRUE(ClassDB::get_method_info("PhysicsServer2D", "get_process_info", &info, true));
	ASSERT_EQ(info.arguments.size(), 1);
	EXPECT_EQ(info.arguments[0].type, Variant::INT);
	EXPECT_EQ(String(info.arguments[0].class_name), "PhysicsServer2D.ProcessInfo");
	EXPECT_TRUE(info.arguments[0].usage & PROPERTY_USAGE_CLASS_IS_ENUM);
	ASSERT_TRUE(ClassDB::get_method_info("PhysicsServer2D", "shape_get_type", &info, true));
	EXPECT_EQ(String(info.return_val.class_name), "PhysicsServer2D.ShapeType");
	ASSERT_TRUE(ClassDB::get_method_info("PhysicsServer2D", "body_get_state", &info, true));
	EXPECT_EQ(String(info.arguments[1].class_name), "PhysicsServer2D.BodyState");
	EXPECT_TRUE(info.flags & METHOD_FLAG_CONST);
	ASSERT_TRUE(ClassDB::get_method_info("PhysicsServer2D", "body_set_state", &info, true));
	EXPECT_FALSE(info.flags & METHOD_FLAG_CONST);

	MethodBind *motion = ClassDB::get_method("PhysicsServer2D", "body_test_motion");
	ASSERT_NE(motion, nullptr);
	EXPECT_EQ(motion->get_argument_count(), 3);
	EXPECT_EQ(motion->get_default_argument_count(), 1);
	MethodBind *add_shape = ClassDB::get_method("PhysicsServer2D", "body_add_shape");
	ASSERT_NE(add_shape, nullptr);
	EXPECT_EQ(add_shape->get_default_argument_count(), 2);

	memdelete(server);
}

TEST_F(PhysicsServer2DTest, EnumerationsAreRegisteredWithTheirValues) {
	RecordingPhysicsServer2D *server = memnew(RecordingPhysicsServer2D);
	const struct {
		const char *constant;
		const char *enumeration;
		int64_t value;
	} cases[] = {
		{ "SPACE_PARAM_SOLVER_ITERATIONS", "SpaceParameter", 8 },
		{ "SHAPE_CUSTOM", "ShapeType", 8 },
		{ "AREA_PARAM_PRIORITY", "AreaParameter", 9 },
		{ "AREA_SPACE_OVERRIDE_REPLACE_COMBINE", "AreaSpaceOverrideMode", 4 },
		{ "BODY_MODE_RIGID_LINEAR", "BodyMode", 3 },
		{ "BODY_PARAM_MAX", "BodyParameter", 10 },
		{ "BODY_DAMP_MODE_REPLACE", "BodyDampMode", 1 },
		{ "BODY_STATE_CAN_SLEEP", "BodyState", 4 },
		{ "JOINT_TYPE_MAX", "JointType", 3 },
		{ "JOINT_PARAM_MAX_FORCE", "JointParam", 2 },
		{ "PIN_JOINT_MOTOR_TARGET_VELOCITY", "PinJointParam", 3 },
		{ "PIN_JOINT_FLAG_MOTOR_ENABLED", "PinJointFlag", 1 },
		{ "DAMPED_SPRING_DAMPING", "DampedSpringParam", 2 },
		{ "CCD_MODE_CAST_SHAPE", "CCDMode", 2 },
		{ "AREA_BODY_REMOVED", "AreaBodyStatus", 1 },
		{ "INFO_ISLAND_COUNT", "ProcessInfo", 2 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.constant);
		bool ok = false;
		EXPECT_EQ(ClassDB::get_integer_constant("PhysicsServer2D", c.constant, &ok), c.value);
		EXPECT_TRUE(ok);
		EXPECT_EQ(String(ClassDB::get_integer_constant_enum("PhysicsServer2D", c.constant)), String(c.enumeration));
	}
	List<StringName> enums;
	ClassDB::get_enum_list("PhysicsServer2D", &enums, true);
	EXPECT_EQ(enums.size(), 16);
	memdelete(server);
}

TEST_F(PhysicsServer2DTest, ScriptCallsReachTheServerAndOutOfRangeEnumerationsAreRefused) {
	RecordingPhysicsServer2D *server = memnew(RecordingPhysicsServer2D);
	const RID rid = RID::from_uint64(7);

	// In range: the call reaches the server with its arguments.
	call_bound("PhysicsServer2D", server, "body_set_state", { rid, 1, Vector2(3, 4) });
	ASSERT_EQ(server->calls.size(), 1u);
	EXPECT_EQ(server->calls[0].name, "body_set_state");
	EXPECT_EQ(server->calls[0].args[1], Variant(1));
	EXPECT_EQ(server->calls[0].args[2], Variant(Vector2(3, 4)));
	server->replies["get_process_info"] = 12;
	EXPECT_EQ(call_bound("PhysicsServer2D", server, "get_process_info", { 2 }), Variant(12));
	server->calls.clear();

	// Out of range: reported, refused, and the neutral result returned.
	const struct {
		const char *method;
		std::initializer_list<Variant> args;
		const char *enumeration;
	} cases[] = {
		{ "space_set_param", { rid, 9, 1.0 }, "PhysicsServer2D::SpaceParameter" },
		{ "space_get_param", { rid, -1 }, "PhysicsServer2D::SpaceParameter" },
		{ "area_set_param", { rid, 10, 1 }, "PhysicsServer2D::AreaParameter" },
		{ "body_set_mode", { rid, 4 }, "PhysicsServer2D::BodyMode" },
		{ "body_set_param", { rid, 10, 1.0 }, "PhysicsServer2D::BodyParameter" },
		{ "body_get_state", { rid, 5 }, "PhysicsServer2D::BodyState" },
		{ "body_set_continuous_collision_detection_mode", { rid, 3 }, "PhysicsServer2D::CCDMode" },
		{ "joint_set_param", { rid, 3, 1.0 }, "PhysicsServer2D::JointParam" },
		{ "pin_joint_get_flag", { rid, 2 }, "PhysicsServer2D::PinJointFlag" },
		{ "damped_spring_joint_set_param", { rid, 3, 1.0 }, "PhysicsServer2D::DampedSpringParam" },
		{ "get_process_info", { 3 }, "PhysicsServer2D::ProcessInfo" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.method);
		errors.clear();
		const Variant ret = call_bound("PhysicsServer2D", server, c.method, c.args);
		EXPECT_TRUE(server->calls.is_empty());
		ASSERT_EQ(errors.errors.size(), 1u);
		EXPECT_EQ(errors.errors[0].function, c.method);
		EXPECT_NE(errors.errors[0].error.find(c.enumeration), std::string::npos) << errors.errors[0].error;
		EXPECT_TRUE(ret.get_type() == Variant::NIL || !ret.booleanize());
	}
	memdelete(server);
}

TEST_F(PhysicsServer2DTest, TheScriptMotionTestHandsOverTheStructuresOfItsObjects) {
	RecordingPhysicsServer2D *server = memnew(RecordingPhysicsServer2D);
	const RID body = RID::from_uint64(3);
	Ref<PhysicsTestMotionParameters2D> parameters;
	parameters.instantiate();
	parameters->set_motion(Vector2(5, 0));
	Ref<PhysicsTestMotionResult2D> result;
	result.instantiate();
	server->replies["body_test_motion"] = true;
	server->motion_result_reply.travel = Vector2(2, 0);
	server->motion_result_reply.collider_shape = 4;

	EXPECT_EQ(call_bound("PhysicsServer2D", server, "body_test_motion", { body, parameters.ptr(), result.ptr() }), Variant(true));
	ASSERT_EQ(server->calls.size(), 1u);
	EXPECT_EQ(server->calls[0].args[0], Variant(body));
	EXPECT_EQ((int64_t)server->calls[0].args[1], (int64_t)(uintptr_t)&parameters->get_parameters());
	EXPECT_EQ((int64_t)server->calls[0].args[2], (int64_t)(uintptr_t)result->get_result());
	EXPECT_EQ(result->get_travel(), Vector2(2, 0));
	EXPECT_EQ(result->get_collider_shape(), 4);

	// Without a result object the server gets no result structure.
	server->calls.clear();
	call_bound("PhysicsServer2D", server, "body_test_motion", { body, parameters.ptr() });
	ASSERT_EQ(server->calls.size(), 1u);
	EXPECT_EQ(server->calls[0].args[2], Variant((int64_t)0));

	// Without parameters, or with an object of another class, nothing reaches the server.
	server->calls.clear();
	EXPECT_EQ(call_bound("PhysicsServer2D", server, "body_test_motion", { body, Variant() }), Variant(false));
	EXPECT_EQ(call_bound("PhysicsServer2D", server, "body_test_motion", { body, result.ptr() }), Variant(false));
	EXPECT_TRUE(server->calls.is_empty());
	EXPECT_EQ(count_text(errors, "Required object \"rp_parameters\" is null."), 2);
	memdelete(server);
}
