// The 3D world: its scenario, the physics space and navigation map made on
// first request, the scene-wide resources it forwards to its scenario, the
// camera set, its release of server objects and the registered interface.

#include "core/object/callable_method_pointer.h"
#include "scene/3d/camera_3d.h"
#include "support/bind_table.h"
#include "tests/scene/resources/world_server_fixture.h"

namespace world_3d_test {

class ChangedCounter : public Object {
	OVCLASS(ChangedCounter, Object);

public:
	int count = 0;
	void on_changed() { count++; }
};

class World3DTest : public WorldServerFixture {};

TEST_F(World3DTest, ANewWorldHasAScenarioAndFreesOnlyThat) {
	Ref<World3D> world;
	world.instantiate();
	const RID scenario = world->get_scenario();
	EXPECT_TRUE(scenario.is_valid());
	// The scenario starts without environments, attributes or compositor.
	EXPECT_EQ(rs_ops(), std::vector<std::string>{ "scenario_create" });
	rs->op_calls.clear();
	world.unref();
	EXPECT_EQ(rs_freed(), std::vector<RID>{ scenario });
	EXPECT_TRUE(ps3d->calls.empty());
	EXPECT_TRUE(ns3d->calls.empty());
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(World3DTest, TheSpaceAndMapAreMadeOnceWithTheDefaultsOfTheirTime) {
	Ref<World3D> world;
	world.instantiate();
	world->get_direct_space_state();
	EXPECT_EQ(world->get_space(), RID::from_uint64(3001));
	EXPECT_EQ(shown(ps3d->calls), (std::vector<std::string>{
										  "space_create",
										  "space_set_active RID(3001):RID true:bool",
										  "area_set_param RID(3001):RID 1:int 9.8:float",
										  "area_set_param RID(3001):RID 2:int (0.0, -1.0, 0.0):Vector3",
										  "area_set_param RID(3001):RID 6:int 0.1:float",
										  "area_set_param RID(3001):RID 8:int 0.1:float",
										  "space_get_direct_state RID(3001):RID",
								  }));

	// The up direction goes through the vector conversion: zero for a value
	// that is no vector.
	settings->set_setting("navigation/3d/default_up", "up");
	settings->set_setting("navigation/3d/default_cell_height", 0.5);
	EXPECT_EQ(world->get_navigation_map(), RID::from_uint64(3002));
	EXPECT_EQ(world->get_navigation_map(), RID::from_uint64(3002));
	EXPECT_EQ(shown(ns3d->calls), (std::vector<std::string>{
										  "map_create",
										  "map_set_active RID(3002):RID true:bool",
										  "map_set_cell_size RID(3002):RID 0.25:float",
										  "map_set_cell_height RID(3002):RID 0.5:float",
										  "map_set_up RID(3002):RID (0.0, 0.0, 0.0):Vector3",
										  "map_set_merge_rasterizer_cell_scale RID(3002):RID 1.0:float",
										  "map_set_use_edge_connections RID(3002):RID true:bool",
										  "map_set_edge_connection_margin RID(3002):RID 0.25:float",
										  "map_set_link_connection_radius RID(3002):RID 1.0:float",
								  }));

	// A world whose space exists keeps its gravity; a later one takes the new value.
	settings->set_setting("physics/3d/default_gravity", 3.5);
	ps3d->calls.clear();
	world->get_space();
	EXPECT_TRUE(ps3d->calls.empty());
	Ref<World3D> later;
	later.instantiate();
	later->get_space();
	EXPECT_EQ(shown(ps3d->calls)[2], "area_set_param RID(3001):RID 1:int 3.5:float");
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(World3DTest, EnvironmentsAreSentAndSignalledOnlyWhenTheyChange) {
	Ref<World3D> world;
	world.instantiate();
	ChangedCounter counter;
	world->connect("changed", callable_mp(&counter, &ChangedCounter::on_changed));
	Ref<Environment> env;
	env.instantiate();

	const struct {
		const char *property;
		const char *op;
	} rows[] = {
		{ "environment", "scenario_set_environment" },
		{ "fallback_environment", "scenario_set_fallback_environment" },
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.property);
		counter.count = 0;
		rs->op_calls.clear();
		// Null over null: nothing.
		world->set(row.property, Variant());
		EXPECT_TRUE(rs->op_calls.empty());
		EXPECT_EQ(counter.count, 0);

		world->set(row.property, Variant(env.ptr()));
		EXPECT_EQ(world->get(row.property).operator Object *(), env.ptr());
		ASSERT_EQ(rs->calls_of(row.op).size(), 1u);
		EXPECT_EQ(RID(rs->calls_of(row.op)[0][0]), world->get_scenario());
		EXPECT_EQ(RID(rs->calls_of(row.op)[0][1]), env->get_rid());
		EXPECT_EQ(counter.count, 1);

		// The same environment again: nothing.
		world->set(row.property, Variant(env.ptr()));
		EXPECT_EQ(rs->calls_of(row.op).size(), 1u);
		EXPECT_EQ(counter.count, 1);

		// Null while one is held: the null RID, and "changed".
		world->set(row.property, Variant());
		ASSERT_EQ(rs->calls_of(row.op).size(), 2u);
		EXPECT_EQ(RID(rs->calls_of(row.op)[1][1]), RID());
		EXPECT_EQ(counter.count, 2);
	}
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(World3DTest, CameraAttributesAndCompositorAreSentEveryTimeWithoutASignal) {
	Ref<World3D> world;
	world.instantiate();
	ChangedCounter counter;
	world->connect("changed", callable_mp(&counter, &ChangedCounter::on_changed));
	Ref<CameraAttributesPractical> attributes;
	attributes.instantiate();
	Ref<Compositor> compositor;
	compositor.instantiate();

	rs->op_calls.clear();
	world->set_camera_attributes(attributes);
	world->set_camera_attributes(attributes);
	world->set_compositor(compositor);
	world->set_compositor(compositor);
	world->set_camera_attributes(Ref<CameraAttributes>());
	world->set_compositor(Ref<Compositor>());
	const RID scenario = world->get_scenario();
	const struct {
		const char *op;
		RID sent;
	} calls[] = {
		{ "scenario_set_camera_attributes", attributes->get_rid() },
		{ "scenario_set_camera_attributes", attributes->get_rid() },
		{ "scenario_set_compositor", compositor->get_rid() },
		{ "scenario_set_compositor", compositor->get_rid() },
		{ "scenario_set_camera_attributes", RID() },
		{ "scenario_set_compositor", RID() },
	};
	ASSERT_EQ(rs->op_calls.size(), std::size(calls));
	for (size_t i = 0; i < std::size(calls); i++) {
		EXPECT_EQ(rs->op_calls[i].name, calls[i].op) << i;
		EXPECT_EQ(RID(rs->op_calls[i].args[0]), scenario) << i;
		EXPECT_EQ(RID(rs->op_calls[i].args[1]), calls[i].sent) << i;
	}
	EXPECT_EQ(counter.count, 0);
	EXPECT_TRUE(world->get_camera_attributes().is_null());
	EXPECT_TRUE(world->get_compositor().is_null());
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(World3DTest, DestructionFreesItsObjectsThenReleasesItsResourcesInOrder) {
	Ref<World3D> world;
	world.instantiate();
	// Resources that only the world holds.
	{
		Ref<Environment> env;
		env.instantiate();
		Ref<Environment> fallback;
		fallback.instantiate();
		Ref<CameraAttributesPhysical> attributes;
		attributes.instantiate();
		Ref<Compositor> compositor;
		compositor.instantiate();
		world->set_environment(env);
		world->set_fallback_environment(fallback);
		world->set_camera_attributes(attributes);
		world->set_compositor(compositor);
	}
	world->get_space();
	world->get_navigation_map();
	const RID scenario = world->get_scenario();
	const RID env = world->get_environment()->get_rid();
	const RID fallback = world->get_fallback_environment()->get_rid();
	const RID attributes = world->get_camera_attributes()->get_rid();
	const RID compositor = world->get_compositor()->get_rid();
	rs->op_calls.clear();
	world.unref();
	EXPECT_EQ(rs_freed(), (std::vector<RID>{ scenario, compositor, attributes, fallback, env }));
	EXPECT_EQ(count_of(ps3d->calls, "free_rid"), 1);
	EXPECT_EQ(ns3d->calls_of("free_rid").size(), 1u);
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(World3DTest, AMissingServerIsReportedAndTheOthersStillFreeTheirObjects) {
	const struct {
		const char *missing;
		const char *report;
	} rows[] = {
		{ "rendering", "Parameter \"RenderingServer::get_singleton()\" is null." },
		{ "physics", "Parameter \"PhysicsServer3D::get_singleton()\" is null." },
		{ "navigation", "Parameter \"NavigationServer3D::get_singleton()\" is null." },
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.missing);
		TearDown();
		SetUp();
		Ref<World3D> world;
		world.instantiate();
		world->get_space();
		world->get_navigation_map();
		const std::string missing = row.missing;
		if (missing == "rendering") {
			memdelete(rs);
			rs = nullptr;
		} else if (missing == "physics") {
			memdelete(ps3d);
			ps3d = nullptr;
		} else {
			memdelete(ns3d);
			ns3d = nullptr;
		}
		capture.clear();
		world.unref();
		EXPECT_EQ(capture.texts(), std::vector<std::string>{ row.report });
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].function, "~World3D");
		EXPECT_EQ(capture.errors[0].file, "scene/resources/3d/world_3d.cpp");
		if (rs) {
			EXPECT_EQ(rs->calls_of("free_rid").size(), 1u);
		}
		if (ps3d) {
			EXPECT_EQ(count_of(ps3d->calls, "free_rid"), 1);
		}
		if (ns3d) {
			EXPECT_EQ(ns3d->calls_of("free_rid").size(), 1u);
		}
	}
}

TEST_F(World3DTest, WithoutPhysicsAndNavigationServersNothingIsMadeAndTheLackIsReported) {
	memdelete(ps3d);
	ps3d = nullptr;
	memdelete(ns3d);
	ns3d = nullptr;
	Ref<World3D> world;
	world.instantiate();
	EXPECT_EQ(world->get_space(), RID());
	EXPECT_EQ(world->get_direct_space_state(), nullptr);
	EXPECT_EQ(world->get_navigation_map(), RID());
	EXPECT_EQ(capture.texts(), (std::vector<std::string>{
									   "Parameter \"PhysicsServer3D::get_singleton()\" is null.",
									   "Parameter \"PhysicsServer3D::get_singleton()\" is null.",
									   "Parameter \"NavigationServer3D::get_singleton()\" is null.",
							   }));
	capture.clear();
	world.unref();
	EXPECT_EQ(rs->calls_of("free_rid").size(), 1u);
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(World3DTest, CamerasEnterAndLeaveTheWorld) {
	Ref<World3D> world;
	world.instantiate();
	Camera3D *a = reinterpret_cast<Camera3D *>(uintptr_t(0x10));
	Camera3D *b = reinterpret_cast<Camera3D *>(uintptr_t(0x20));
	world->insert_camera(a);
	world->insert_camera(b);
	world->erase_camera(a);
	world->erase_camera(a);
	EXPECT_EQ(world->get_cameras().size(), 1u);
	EXPECT_TRUE(world->get_cameras().has(b));
}

TEST_F(World3DTest, RegistrationMatchesThePublishedInterfaceAndWhatIsSaved) {
	using namespace bind_table;
	const Arg env_arg(Variant::OBJECT, "Environment");
	const Arg attributes_arg(Variant::OBJECT, "CameraAttributes");
	expect_methods("World3D", {
									  { "get_space", {}, Variant::RID, true, {} },
									  { "get_navigation_map", {}, Variant::RID, true, {} },
									  { "get_scenario", {}, Variant::RID, true, {} },
									  { "set_environment", { env_arg }, NONE, false, {} },
									  { "get_environment", {}, Variant::OBJECT, true, {}, "Environment" },
									  { "set_fallback_environment", { env_arg }, NONE, false, {} },
									  { "get_fallback_environment", {}, Variant::OBJECT, true, {}, "Environment" },
									  { "set_camera_attributes", { attributes_arg }, NONE, false, {} },
									  { "get_camera_attributes", {}, Variant::OBJECT, true, {}, "CameraAttributes" },
									  { "get_direct_space_state", {}, Variant::OBJECT, false, {}, "PhysicsDirectSpaceState3D" },
							  });
	const PropertyRow properties[] = {
		{ "environment", Variant::OBJECT, PROPERTY_HINT_RESOURCE_TYPE, "Environment", "set_environment", "get_environment" },
		{ "fallback_environment", Variant::OBJECT, PROPERTY_HINT_RESOURCE_TYPE, "Environment", "set_fallback_environment", "get_fallback_environment" },
		{ "camera_attributes", Variant::OBJECT, PROPERTY_HINT_RESOURCE_TYPE, "CameraAttributesPractical,CameraAttributesPhysical", "set_camera_attributes", "get_camera_attributes" },
		{ "space", Variant::RID, PROPERTY_HINT_NONE, "", "", "get_space", PROPERTY_USAGE_NONE },
		{ "navigation_map", Variant::RID, PROPERTY_HINT_NONE, "", "", "get_navigation_map", PROPERTY_USAGE_NONE },
		{ "scenario", Variant::RID, PROPERTY_HINT_NONE, "", "", "get_scenario", PROPERTY_USAGE_NONE },
		{ "direct_space_state", Variant::OBJECT, PROPERTY_HINT_RESOURCE_TYPE, "PhysicsDirectSpaceState3D", "", "get_direct_space_state", PROPERTY_USAGE_NONE },
	};
	expect_properties("World3D", properties);
}

} // namespace world_3d_test
