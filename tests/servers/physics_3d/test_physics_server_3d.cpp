// The 3D physics server interface: bindings and constants, shape creation by
// type, the singleton, the settings and the script-facing motion test.

#include "physics_3d_test_fixture.h"

#include "core/object/method_bind.h"
#include "core/templates/list.h"

#include <algorithm>

namespace {

class PhysicsServer3DTest : public Physics3DTest {
protected:
	RecordingPhysicsServer3D *server = nullptr;

	void SetUp() override {
		Physics3DTest::SetUp();
		server = memnew(RecordingPhysicsServer3D);
	}

	void TearDown() override {
		memdelete(server);
		Physics3DTest::TearDown();
	}

	std::vector<std::string> bound_methods() const {
		List<MethodInfo> methods;
		ClassDB::get_method_list("PhysicsServer3D", &methods, true);
		std::vector<std::string> names;
		for (const MethodInfo &mi : methods) {
			names.push_back(to_std(mi.name));
		}
		return names;
	}
};

} // namespace

TEST_F(PhysicsServer3DTest, BindsTheScriptVisibleOperationsInTheirOrder) {
	const std::vector<std::string> names = bound_methods();
	EXPECT_EQ(names.size(), 175u);

	// Operations that native code alone reaches.
	for (const char *hidden : { "shape_set_custom_solver_bias", "shape_get_custom_solver_bias", "space_set_debug_contacts",
				 "space_get_contacts", "space_get_contact_count", "init", "step", "sync", "flush_queries", "end_sync", "finish",
				 "is_flushing_queries", "body_set_user_flags", "body_get_user_flags", "body_get_collision_exceptions",
				 "body_set_contacts_reported_depth_threshold", "body_get_contacts_reported_depth_threshold",
				 "joint_make_hinge_simple", "soft_body_get_collision_exceptions", "shape_create", "_body_test_motion" }) {
		EXPECT_EQ(std::count(names.begin(), names.end(), hidden), 0) << hidden;
	}

	// The joint family is bound out of slot order: the common joint methods
	// come after the cone-twist ones, right before the 6-DOF ones.
	auto at = [&](const char *p_name) { return std::find(names.begin(), names.end(), p_name) - names.begin(); };
	const std::vector<const char *> order = { "world_boundary_shape_create", "shape_get_margin", "space_get_direct_state",
		"area_set_ray_pickable", "body_get_direct_state", "body_test_motion", "soft_body_is_point_pinned", "joint_create",
		"joint_clear", "joint_make_pin", "pin_joint_get_local_b", "joint_make_hinge", "hinge_joint_get_flag",
		"joint_make_slider", "slider_joint_get_param", "joint_make_cone_twist", "cone_twist_joint_get_param",
		"joint_get_type", "joint_is_disabled_collisions_between_bodies", "joint_make_generic_6dof",
		"generic_6dof_joint_get_flag", "free_rid", "set_active", "get_process_info" };
	for (size_t i = 1; i < order.size(); i++) {
		EXPECT_LT(at(order[i - 1]), at(order[i])) << order[i - 1] << " before " << order[i];
	}
	EXPECT_EQ(names.front(), "world_boundary_shape_create");
	EXPECT_EQ(names.back(), "get_process_info");

	// Only these bindings default trailing arguments.
	struct Defaults {
		const char *method;
		std::vector<Variant> values;
	};
	const Defaults defaults[] = {
		{ "area_add_shape", { Transform3D(), false } },
		{ "body_add_shape", { Transform3D(), false } },
		{ "body_apply_impulse", { Vector3() } },
		{ "body_apply_force", { Vector3() } },
		{ "body_add_constant_force", { Vector3() } },
		{ "body_set_force_integration_callback", { Variant() } },
		{ "body_test_motion", { Variant() } },
	};
	int with_defaults = 0;
	for (const std::string &name : names) {
		MethodBind *mb = ClassDB::get_method("PhysicsServer3D", StringName(name.c_str()));
		ASSERT_NE(mb, nullptr) << name;
		with_defaults += mb->get_default_argument_count() > 0;
	}
	EXPECT_EQ(with_defaults, 7);
	for (const Defaults &d : defaults) {
		MethodBind *mb = ClassDB::get_method("PhysicsServer3D", d.method);
		ASSERT_NE(mb, nullptr) << d.method;
		ASSERT_EQ(mb->get_default_argument_count(), (int)d.values.size()) << d.method;
		for (size_t i = 0; i < d.values.size(); i++) {
			const int arg = mb->get_argument_count() - (int)d.values.size() + (int)i;
			EXPECT_TRUE(mb->get_default_argument(arg).hash_compare(d.values[i])) << d.method << " " << i;
		}
	}
}

TEST_F(PhysicsServer3DTest, EnumerationValuesAsScriptsSeeThem) {
	struct Case {
		const char *name;
		int64_t value;
		const char *enumeration;
	};
	const Case cases[] = {
		{ "SHAPE_SOFT_BODY", 9, "ShapeType" },
		{ "SHAPE_CUSTOM", 10, "ShapeType" },
		{ "SPACE_PARAM_SOLVER_ITERATIONS", 7, "SpaceParameter" },
		{ "AREA_PARAM_WIND_ATTENUATION_FACTOR", 13, "AreaParameter" },
		{ "AREA_SPACE_OVERRIDE_REPLACE_COMBINE", 4, "AreaSpaceOverrideMode" },
		{ "BODY_MODE_RIGID_LINEAR", 3, "BodyMode" },
		{ "BODY_PARAM_MAX", 10, "BodyParameter" },
		{ "BODY_DAMP_MODE_REPLACE", 1, "BodyDampMode" },
		{ "BODY_STATE_CAN_SLEEP", 4, "BodyState" },
		{ "AREA_BODY_REMOVED", 1, "AreaBodyStatus" },
		{ "INFO_ISLAND_COUNT", 2, "ProcessInfo" },
		{ "BODY_AXIS_LINEAR_X", 1, "BodyAxis" },
		{ "BODY_AXIS_ANGULAR_X", 8, "BodyAxis" },
		{ "BODY_AXIS_ANGULAR_Z", 32, "BodyAxis" },
		{ "JOINT_TYPE_MAX", 5, "JointType" },
		{ "PIN_JOINT_IMPULSE_CLAMP", 2, "PinJointParam" },
		{ "HINGE_JOINT_MOTOR_MAX_IMPULSE", 7, "HingeJointParam" },
		{ "HINGE_JOINT_FLAG_ENABLE_MOTOR", 1, "HingeJointFlag" },
		{ "SLIDER_JOINT_MAX", 22, "SliderJointParam" },
		{ "CONE_TWIST_JOINT_RELAXATION", 4, "ConeTwistJointParam" },
		{ "G6DOF_JOINT_LINEAR_RESTITUTION", 3, "G6DOFJointAxisParam" },
		{ "G6DOF_JOINT_LINEAR_DAMPING", 4, "G6DOFJointAxisParam" },
		{ "G6DOF_JOINT_ANGULAR_DAMPING", 13, "G6DOFJointAxisParam" },
		{ "G6DOF_JOINT_ANGULAR_RESTITUTION", 14, "G6DOFJointAxisParam" },
		{ "G6DOF_JOINT_MAX", 22, "G6DOFJointAxisParam" },
		{ "G6DOF_JOINT_FLAG_MAX", 6, "G6DOFJointAxisFlag" },
	};
	for (const Case &c : cases) {
		bool found = false;
		EXPECT_EQ(ClassDB::get_integer_constant("PhysicsServer3D", c.name, &found), c.value) << c.name;
		EXPECT_TRUE(found) << c.name;
		EXPECT_EQ(to_std(ClassDB::get_integer_constant_enum("PhysicsServer3D", c.name, true)), c.enumeration) << c.name;
	}
	// Counting constants exist only where the interface has them.
	for (const char *absent : { "PIN_JOINT_MAX", "HINGE_JOINT_MAX", "HINGE_JOINT_FLAG_MAX", "CONE_TWIST_JOINT_MAX", "SHAPE_MAX" }) {
		bool found = true;
		ClassDB::get_integer_constant("PhysicsServer3D", absent, &found);
		EXPECT_FALSE(found) << absent;
	}
}

TEST_F(PhysicsServer3DTest, ShapeCreationByType) {
	struct Case {
		int type;
		const char *operation; // null: nothing is created
	};
	const Case cases[] = {
		{ 0, "world_boundary_shape_create" },
		{ 1, "separation_ray_shape_create" },
		{ 2, "sphere_shape_create" },
		{ 3, "box_shape_create" },
		{ 4, "capsule_shape_create" },
		{ 5, "cylinder_shape_create" },
		{ 6, "convex_polygon_shape_create" },
		{ 7, "concave_polygon_shape_create" },
		{ 8, "heightmap_shape_create" },
		{ 9, nullptr }, // a soft body has no shape of its own
		{ 10, "custom_shape_create" },
		{ 11, nullptr },
		{ -1, nullptr },
		{ INT32_MIN, nullptr },
	};
	const RID made = RID::from_uint64(77);
	for (const Case &c : cases) {
		SCOPED_TRACE(c.type);
		server->calls.clear();
		server->replies.clear();
		if (c.operation) {
			server->replies[c.operation] = made;
		}
		const RID rid = server->shape_create(PhysicsServer3D::ShapeType(c.type));
		if (c.operation) {
			EXPECT_EQ(rid, made);
			EXPECT_EQ(server->call_names(), std::vector<std::string>{ c.operation });
		} else {
			EXPECT_FALSE(rid.is_valid());
			EXPECT_TRUE(server->calls.empty());
		}
	}
	EXPECT_TRUE(errors->errors.empty());
}

TEST_F(PhysicsServer3DTest, TheFirstServerStaysTheSingletonUntilItGoes) {
	ASSERT_EQ(PhysicsServer3D::get_singleton(), server);

	// A second server (a script's, say) neither takes over nor clears it.
	RecordingPhysicsServer3D *second = memnew(RecordingPhysicsServer3D);
	EXPECT_EQ(PhysicsServer3D::get_singleton(), server);
	memdelete(second);
	EXPECT_EQ(PhysicsServer3D::get_singleton(), server);

	memdelete(server);
	server = nullptr;
	EXPECT_EQ(PhysicsServer3D::get_singleton(), nullptr);

	// The next server made is the singleton again.
	server = memnew(RecordingPhysicsServer3D);
	EXPECT_EQ(PhysicsServer3D::get_singleton(), server);
}

namespace {

// A server that wraps another, as the threaded front end does.
class Ps3dWrappingServer : public RecordingPhysicsServer3D {
	OVCLASS(Ps3dWrappingServer, RecordingPhysicsServer3D);

public:
	explicit Ps3dWrappingServer(PhysicsServer3D *p_wrapped) { _wrap_singleton(p_wrapped, this); }
};

} // namespace

TEST_F(PhysicsServer3DTest, AWrappingServerTakesTheSingletonOnlyFromTheServerItWraps) {
	RecordingPhysicsServer3D *other = memnew(RecordingPhysicsServer3D);
	Ps3dWrappingServer *stray = memnew(Ps3dWrappingServer(other));
	EXPECT_EQ(PhysicsServer3D::get_singleton(), server);
	EXPECT_EQ(reports("Condition \"singleton != p_wrapped\" is true."), 1);

	Ps3dWrappingServer *wrapper = memnew(Ps3dWrappingServer(server));
	EXPECT_EQ(PhysicsServer3D::get_singleton(), wrapper);
	memdelete(stray);
	memdelete(other);
	memdelete(server);
	server = nullptr;
	EXPECT_EQ(PhysicsServer3D::get_singleton(), wrapper);
	memdelete(wrapper);
	EXPECT_EQ(PhysicsServer3D::get_singleton(), nullptr);
	server = memnew(RecordingPhysicsServer3D); // for the fixture's teardown
}

TEST_F(PhysicsServer3DTest, DefinesItsSettings) {
	struct Case {
		const char *key;
		Variant value;
		const char *hint_string;
		bool basic;
	};
	const Case cases[] = {
		{ "physics/3d/default_gravity", 9.8, "-32,32,0.001,or_less,or_greater,suffix:m/s\u00b2", true },
		{ "physics/3d/default_gravity_vector", Vector3(0, -1, 0), "-10,10,0.001,or_less,or_greater", true },
		{ "physics/3d/default_linear_damp", 0.1, "0,100,0.001,or_greater", false },
		{ "physics/3d/default_angular_damp", 0.1, "0,100,0.001,or_greater", false },
		{ "physics/3d/sleep_threshold_linear", 0.1, "0,1,0.001,or_greater", false },
		{ "physics/3d/sleep_threshold_angular", 0.13962634015954636, "0,90,0.1,radians_as_degrees", false },
		{ "physics/3d/time_before_sleep", 0.5, "0,5,0.01,or_greater", false },
		{ "physics/3d/solver/solver_iterations", 16, "1,32,1,or_greater", false },
		{ "physics/3d/solver/contact_recycle_radius", 0.01, "0,0.1,0.001,or_greater", false },
		{ "physics/3d/solver/contact_max_separation", 0.05, "0,0.1,0.001,or_greater", false },
		{ "physics/3d/solver/contact_max_allowed_penetration", 0.01, "0.001,0.1,0.001,or_greater", false },
		{ "physics/3d/solver/default_contact_bias", 0.8, "0,1,0.01", false },
	};
	List<PropertyInfo> list;
	settings->get_property_list(&list);
	for (const Case &c : cases) {
		SCOPED_TRACE(c.key);
		ASSERT_TRUE(settings->has_setting(c.key));
		const Variant value = settings->get_setting(c.key);
		EXPECT_EQ(value.get_type(), c.value.get_type());
		EXPECT_TRUE(value.hash_compare(c.value));
		bool listed = false;
		for (const PropertyInfo &pi : list) {
			if (pi.name == c.key) {
				listed = true;
				EXPECT_EQ(pi.hint, PROPERTY_HINT_RANGE);
				EXPECT_EQ(to_std(pi.hint_string), c.hint_string);
				EXPECT_EQ(bool(pi.usage & PROPERTY_USAGE_EDITOR_BASIC_SETTING), c.basic);
				EXPECT_FALSE(pi.usage & PROPERTY_USAGE_RESTART_IF_CHANGED);
			}
		}
		EXPECT_TRUE(listed);
	}
}

TEST_F(PhysicsServer3DTest, ScriptFacingMotionTest) {
	Ref<PhysicsTestMotionParameters3D> parameters;
	parameters.instantiate();
	Ref<PhysicsTestMotionResult3D> result;
	result.instantiate();
	const RID body = RID::from_uint64(5);
	server->replies["body_test_motion"] = true;

	// The records inside the objects reach the server by address.
	EXPECT_EQ(call_bound("PhysicsServer3D", server, "body_test_motion", { body, Variant(parameters.ptr()), Variant(result.ptr()) }), Variant(true));
	ASSERT_EQ(server->call_names(), std::vector<std::string>{ "body_test_motion" });
	const std::vector<Variant> &args = server->calls[0].args;
	EXPECT_EQ(RID(args[0]), body);
	EXPECT_EQ(int64_t(args[1]), int64_t(uintptr_t(&parameters->get_parameters())));
	EXPECT_EQ(int64_t(args[2]), int64_t(uintptr_t(result->get_result_ptr())));

	// Without a result object the test still runs, with no record to fill.
	server->calls.clear();
	server->replies["body_test_motion"] = false;
	EXPECT_EQ(call_bound("PhysicsServer3D", server, "body_test_motion", { body, Variant(parameters.ptr()) }), Variant(false));
	ASSERT_EQ(server->calls.size(), 1u);
	EXPECT_EQ(int64_t(server->calls[0].args[2]), 0);
	EXPECT_TRUE(errors->errors.empty());

	// A null parameters object is reported and never reaches the server.
	server->calls.clear();
	server->replies["body_test_motion"] = true;
	EXPECT_EQ(call_bound("PhysicsServer3D", server, "body_test_motion", { body, Variant(), Variant(result.ptr()) }), Variant(false));
	EXPECT_TRUE(server->calls.empty());
	ASSERT_EQ(errors->errors.size(), 1u);
	EXPECT_EQ(errors->errors[0].error, "Required object \"rp_parameters\" is null.");
	EXPECT_EQ(errors->errors[0].function, "_body_test_motion");
}

TEST_F(PhysicsServer3DTest, MotionTestRefusesMoreCollisionsThanTheResultHolds) {
	Ref<PhysicsTestMotionParameters3D> parameters;
	parameters.instantiate();
	Ref<PhysicsTestMotionResult3D> result;
	result.instantiate();
	server->replies["body_test_motion"] = true;

	struct Case {
		int max_collisions;
		bool reaches_server;
	};
	const Case cases[] = { { 0, true }, { 32, true }, { 33, false }, { 100, false }, { -1, false } };
	for (const Case &c : cases) {
		SCOPED_TRACE(c.max_collisions);
		server->calls.clear();
		errors->clear();
		parameters->set_max_collisions(c.max_collisions);
		EXPECT_EQ(server->_body_test_motion(RID(), parameters.ptr(), result.ptr()), c.reaches_server);
		EXPECT_EQ(server->calls.size(), c.reaches_server ? 1u : 0u);
		EXPECT_EQ(errors->errors.size(), c.reaches_server ? 0u : 1u);
	}
}

TEST_F(PhysicsServer3DTest, BoundCallsPassTheirDefaults) {
	const RID area = RID::from_uint64(1);
	const RID shape = RID::from_uint64(2);
	call_bound("PhysicsServer3D", server, "area_add_shape", { area, shape });
	call_bound("PhysicsServer3D", server, "body_apply_impulse", { area, Vector3(1, 2, 3) });
	call_bound("PhysicsServer3D", server, "body_set_force_integration_callback", { area, Callable() });
	ASSERT_EQ(server->calls.size(), 3u);
	EXPECT_EQ(Transform3D(server->calls[0].args[2]), Transform3D());
	EXPECT_EQ(bool(server->calls[0].args[3]), false);
	EXPECT_EQ(Vector3(server->calls[1].args[2]), Vector3());
	EXPECT_EQ(server->calls[2].args[2].get_type(), Variant::NIL);
}

TEST_F(PhysicsServer3DTest, EnumerationsFromScriptsAreRangeChecked) {
	const RID r = RID::from_uint64(4);
	struct Case {
		const char *method;
		std::vector<Variant> args;
		bool reaches_server;
	};
	const Case cases[] = {
		{ "space_set_param", { r, 7, 1.0 }, true },
		{ "space_set_param", { r, 8, 1.0 }, false },
		{ "space_get_param", { r, -1 }, false },
		{ "area_set_param", { r, 13, 1.0 }, true },
		{ "area_set_param", { r, 14, 1.0 }, false },
		{ "body_set_mode", { r, 3 }, true },
		{ "body_set_mode", { r, 4 }, false },
		{ "body_set_param", { r, 10, 1.0 }, false }, // BODY_PARAM_MAX counts, it names nothing
		{ "body_get_state", { r, 5 }, false },
		{ "soft_body_set_state", { r, 4, true }, true },
		{ "body_set_axis_lock", { r, 32, true }, true },
		{ "body_set_axis_lock", { r, 3, true }, true }, // two axes at once
		{ "body_set_axis_lock", { r, 64, true }, false },
		{ "body_is_axis_locked", { r, 0 }, false },
		{ "pin_joint_set_param", { r, 3, 1.0 }, false },
		{ "hinge_joint_get_flag", { r, 2 }, false },
		{ "slider_joint_set_param", { r, 21, 1.0 }, true },
		{ "slider_joint_set_param", { r, 22, 1.0 }, false },
		{ "cone_twist_joint_get_param", { r, 5 }, false },
		{ "generic_6dof_joint_set_param", { r, 2, 21, 1.0 }, true },
		{ "generic_6dof_joint_set_param", { r, 3, 0, 1.0 }, false }, // no fourth axis
		{ "generic_6dof_joint_set_flag", { r, 0, 6, true }, false },
		{ "get_process_info", { 3 }, false },
		{ "get_process_info", { 2 }, true },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.method) + " " + to_std(Variant(c.args.size() > 1 ? c.args[1] : c.args[0]).stringify()));
		server->calls.clear();
		errors->clear();
		MethodBind *mb = ClassDB::get_method("PhysicsServer3D", c.method);
		ASSERT_NE(mb, nullptr);
		std::vector<const Variant *> ptrs;
		for (const Variant &a : c.args) {
			ptrs.push_back(&a);
		}
		Callable::CallError ce;
		mb->call(server, ptrs.data(), (int)ptrs.size(), ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
		EXPECT_EQ(server->calls.size(), c.reaches_server ? 1u : 0u);
		ASSERT_EQ(errors->errors.size(), c.reaches_server ? 0u : 1u);
		if (!c.reaches_server) {
			EXPECT_EQ(errors->errors[0].function, c.method);
		}
	}
}

TEST_F(PhysicsServer3DTest, CheckedBindingsKeepTheirDescriptions) {
	struct Case {
		const char *method;
		int argument; // -1: the result
		const char *class_name;
		bool is_const;
	};
	const Case cases[] = {
		{ "space_get_param", 1, "PhysicsServer3D.SpaceParameter", true },
		{ "body_get_state", 1, "PhysicsServer3D.BodyState", true },
		{ "body_set_state", 1, "PhysicsServer3D.BodyState", false },
		{ "body_set_axis_lock", 1, "PhysicsServer3D.BodyAxis", false },
		{ "generic_6dof_joint_get_param", 1, "Vector3.Axis", true },
		{ "generic_6dof_joint_get_param", 2, "PhysicsServer3D.G6DOFJointAxisParam", true },
		{ "get_process_info", 0, "PhysicsServer3D.ProcessInfo", false },
		{ "shape_get_type", -1, "PhysicsServer3D.ShapeType", true },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.method);
		MethodInfo info;
		ASSERT_TRUE(ClassDB::get_method_info("PhysicsServer3D", c.method, &info, true));
		const PropertyInfo &pi = c.argument < 0 ? info.return_val : info.arguments[c.argument];
		EXPECT_EQ(pi.type, Variant::INT);
		EXPECT_EQ(to_std(String(pi.class_name)), c.class_name);
		EXPECT_TRUE(pi.usage & PROPERTY_USAGE_CLASS_IS_ENUM);
		EXPECT_EQ(bool(info.flags & METHOD_FLAG_CONST), c.is_const);
	}
}

TEST_F(PhysicsServer3DTest, TheOperationTableKeepsTheSlotOrder) {
	static const char *const slot_order[] = {
		"world_boundary_shape_create", "separation_ray_shape_create", "sphere_shape_create", "box_shape_create", "capsule_shape_create",
		"cylinder_shape_create", "convex_polygon_shape_create", "concave_polygon_shape_create", "heightmap_shape_create", "custom_shape_create",
		"shape_set_data", "shape_set_custom_solver_bias", "shape_get_type", "shape_get_data", "shape_set_margin", "shape_get_margin",
		"shape_get_custom_solver_bias", "space_create", "space_set_active", "space_is_active", "space_set_param", "space_get_param",
		"space_get_direct_state", "space_set_debug_contacts", "space_get_contacts", "space_get_contact_count", "area_create", "area_set_space",
		"area_get_space", "area_add_shape", "area_set_shape", "area_set_shape_transform", "area_get_shape_count", "area_get_shape",
		"area_get_shape_transform", "area_remove_shape", "area_clear_shapes", "area_set_shape_disabled", "area_attach_object_instance_id",
		"area_get_object_instance_id", "area_set_param", "area_set_transform", "area_get_param", "area_get_transform", "area_set_collision_layer",
		"area_get_collision_layer", "area_set_collision_mask", "area_get_collision_mask", "area_set_monitorable", "area_set_monitor_callback",
		"area_set_area_monitor_callback", "area_set_ray_pickable", "body_create", "body_set_space", "body_get_space", "body_set_mode", "body_get_mode",
		"body_add_shape", "body_set_shape", "body_set_shape_transform", "body_get_shape_count", "body_get_shape", "body_get_shape_transform",
		"body_remove_shape", "body_clear_shapes", "body_set_shape_disabled", "body_attach_object_instance_id", "body_get_object_instance_id",
		"body_set_enable_continuous_collision_detection", "body_is_continuous_collision_detection_enabled", "body_set_collision_layer",
		"body_get_collision_layer", "body_set_collision_mask", "body_get_collision_mask", "body_set_collision_priority", "body_get_collision_priority",
		"body_set_user_flags", "body_get_user_flags", "body_set_param", "body_get_param", "body_reset_mass_properties", "body_set_state", "body_get_state",
		"body_apply_central_impulse", "body_apply_impulse", "body_apply_torque_impulse", "body_apply_central_force", "body_apply_force",
		"body_apply_torque", "body_add_constant_central_force", "body_add_constant_force", "body_add_constant_torque", "body_set_constant_force",
		"body_get_constant_force", "body_set_constant_torque", "body_get_constant_torque", "body_set_axis_velocity", "body_set_axis_lock",
		"body_is_axis_locked", "body_add_collision_exception", "body_remove_collision_exception", "body_get_collision_exceptions",
		"body_set_max_contacts_reported", "body_get_max_contacts_reported", "body_set_contacts_reported_depth_threshold",
		"body_get_contacts_reported_depth_threshold", "body_set_omit_force_integration", "body_is_omitting_force_integration",
		"body_set_state_sync_callback", "body_set_force_integration_callback", "body_set_ray_pickable", "body_get_direct_state", "body_test_motion",
		"soft_body_create", "soft_body_update_rendering_server", "soft_body_set_space", "soft_body_get_space", "soft_body_set_mesh",
		"soft_body_get_bounds", "soft_body_set_collision_layer", "soft_body_get_collision_layer", "soft_body_set_collision_mask",
		"soft_body_get_collision_mask", "soft_body_add_collision_exception", "soft_body_remove_collision_exception", "soft_body_get_collision_exceptions",
		"soft_body_set_state", "soft_body_get_state", "soft_body_set_transform", "soft_body_set_ray_pickable", "soft_body_set_simulation_precision",
		"soft_body_get_simulation_precision", "soft_body_set_total_mass", "soft_body_get_total_mass", "soft_body_set_linear_stiffness",
		"soft_body_get_linear_stiffness", "soft_body_set_shrinking_factor", "soft_body_get_shrinking_factor", "soft_body_set_pressure_coefficient",
		"soft_body_get_pressure_coefficient", "soft_body_set_damping_coefficient", "soft_body_get_damping_coefficient", "soft_body_set_drag_coefficient",
		"soft_body_get_drag_coefficient", "soft_body_move_point", "soft_body_get_point_global_position", "soft_body_apply_point_impulse",
		"soft_body_apply_point_force", "soft_body_apply_central_impulse", "soft_body_apply_central_force", "soft_body_remove_all_pinned_points",
		"soft_body_pin_point", "soft_body_is_point_pinned", "joint_create", "joint_clear", "joint_get_type", "joint_set_solver_priority",
		"joint_get_solver_priority", "joint_disable_collisions_between_bodies", "joint_is_disabled_collisions_between_bodies", "joint_make_pin",
		"pin_joint_set_param", "pin_joint_get_param", "pin_joint_set_local_a", "pin_joint_get_local_a", "pin_joint_set_local_b", "pin_joint_get_local_b",
		"joint_make_hinge", "joint_make_hinge_simple", "hinge_joint_set_param", "hinge_joint_get_param", "hinge_joint_set_flag", "hinge_joint_get_flag",
		"joint_make_slider", "slider_joint_set_param", "slider_joint_get_param", "joint_make_cone_twist", "cone_twist_joint_set_param",
		"cone_twist_joint_get_param", "joint_make_generic_6dof", "generic_6dof_joint_set_param", "generic_6dof_joint_get_param",
		"generic_6dof_joint_set_flag", "generic_6dof_joint_get_flag", "free_rid", "set_active", "init", "step", "sync", "flush_queries", "end_sync",
		"finish", "is_flushing_queries", "get_process_info",
	};
	std::vector<std::string> table;
#define PS3D_ROW_NAME(m_name) table.push_back(#m_name);
#define PS3D_OP0(m_r, m_name, ...) PS3D_ROW_NAME(m_name)
#define PS3D_OP1(m_r, m_name, ...) PS3D_ROW_NAME(m_name)
#define PS3D_OP2(m_r, m_name, ...) PS3D_ROW_NAME(m_name)
#define PS3D_OP3(m_r, m_name, ...) PS3D_ROW_NAME(m_name)
#define PS3D_OP4(m_r, m_name, ...) PS3D_ROW_NAME(m_name)
#define PS3D_OP5(m_r, m_name, ...) PS3D_ROW_NAME(m_name)
#define PS3D_OP6(m_r, m_name, ...) PS3D_ROW_NAME(m_name)
#define PS3D_OP7(m_r, m_name, ...) PS3D_ROW_NAME(m_name)
#include "servers/physics_3d/physics_server_3d_ops.inc"
#undef PS3D_ROW_NAME
	EXPECT_EQ(table, std::vector<std::string>(std::begin(slot_order), std::end(slot_order)));
}
