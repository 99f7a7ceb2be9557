// The 2D world: its canvas, the physics space and navigation map made on first
// request with the project's defaults, the viewport set, its release of server
// objects and the registered interface.

#include "scene/main/viewport.h"
#include "support/bind_table.h"
#include "tests/scene/resources/world_server_fixture.h"

#include <atomic>
#include <thread>

namespace world_2d_test {

class World2DTest : public WorldServerFixture {};

TEST_F(World2DTest, ANewWorldHasACanvasAndFreesOnlyThat) {
	{
		Ref<World2D> world;
		world.instantiate();
		EXPECT_TRUE(world->get_canvas().is_valid());
		EXPECT_EQ(rs_ops(), std::vector<std::string>{ "canvas_create" });
		EXPECT_TRUE(ps2d->calls.is_empty());
		EXPECT_TRUE(ns2d->calls.empty());
		rs->op_calls.clear();
		const RID canvas = world->get_canvas();
		world.unref();
		EXPECT_EQ(rs_freed(), std::vector<RID>{ canvas });
	}
	EXPECT_TRUE(ps2d->calls.is_empty());
	EXPECT_TRUE(ns2d->calls.empty());
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(World2DTest, TheSpaceAndMapAreMadeOnceWithTheDefaultsOfTheirTime) {
	Ref<World2D> world;
	world.instantiate();
	// The direct state makes the space.
	world->get_direct_space_state();
	EXPECT_EQ(world->get_space(), RID::from_uint64(2001));
	EXPECT_EQ(world->get_space(), RID::from_uint64(2001));
	EXPECT_EQ(shown(ps2d->calls), (std::vector<std::string>{
										  "space_create",
										  "space_set_active RID(2001):RID true:bool",
										  // The settings go as the values they are.
										  "area_set_param RID(2001):RID 1:int 980.0:float",
										  "area_set_param RID(2001):RID 2:int (0.0, 1.0):Vector2",
										  "area_set_param RID(2001):RID 6:int 0.1:float",
										  "area_set_param RID(2001):RID 8:int 1.0:float",
										  "space_get_direct_state RID(2001):RID",
								  }));

	// The map's settings are converted: a value that is no number gives 0.
	settings->set_setting("navigation/2d/default_cell_size", "not a number");
	settings->set_setting("navigation/2d/use_edge_connections", 0);
	EXPECT_EQ(world->get_navigation_map(), RID::from_uint64(2002));
	EXPECT_EQ(world->get_navigation_map(), RID::from_uint64(2002));
	EXPECT_EQ(shown(ns2d->calls), (std::vector<std::string>{
										  "map_create",
										  "map_set_active RID(2002):RID true:bool",
										  "map_set_cell_size RID(2002):RID 0.0:float",
										  "map_set_merge_rasterizer_cell_scale RID(2002):RID 1.0:float",
										  "map_set_use_edge_connections RID(2002):RID false:bool",
										  "map_set_edge_connection_margin RID(2002):RID 1.0:float",
										  "map_set_link_connection_radius RID(2002):RID 4.0:float",
								  }));

	// A later change of a setting reaches only a space made afterwards.
	settings->set_setting("physics/2d/default_gravity", 12.5);
	ps2d->calls.clear();
	EXPECT_EQ(world->get_space(), RID::from_uint64(2001));
	EXPECT_TRUE(ps2d->calls.is_empty());
	Ref<World2D> later;
	later.instantiate();
	later->get_space();
	EXPECT_EQ(shown(ps2d->calls)[2], "area_set_param RID(2001):RID 1:int 12.5:float");

	// Destruction frees the canvas, the map and the space.
	ps2d->calls.clear();
	ns2d->calls.clear();
	const RID canvas = world->get_canvas();
	world.unref();
	EXPECT_EQ(rs_freed(), std::vector<RID>{ canvas });
	EXPECT_EQ(shown(ns2d->calls), std::vector<std::string>{ "free_rid RID(2002):RID" });
	EXPECT_EQ(shown(ps2d->calls), std::vector<std::string>{ "free_rid RID(2001):RID" });
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(World2DTest, ThreadsAskingAtOnceShareOneSpaceAndOneMap) {
	Ref<World2D> world;
	world.instantiate();
	std::atomic<bool> go = false;
	std::vector<std::thread> threads;
	std::vector<RID> spaces(8);
	std::vector<RID> maps(8);
	for (int i = 0; i < 8; i++) {
		threads.emplace_back([&, i]() {
			while (!go.load()) {
			}
			spaces[i] = world->get_space();
			maps[i] = world->get_navigation_map();
		});
	}
	go = true;
	for (std::thread &thread : threads) {
		thread.join();
	}
	for (int i = 0; i < 8; i++) {
		EXPECT_EQ(spaces[i], RID::from_uint64(2001));
		EXPECT_EQ(maps[i], RID::from_uint64(2002));
	}
	EXPECT_EQ(ps2d->count("space_create"), 1);
	EXPECT_EQ(ns2d->calls_of("map_create").size(), 1u);
}

TEST_F(World2DTest, AMissingServerIsReportedAndTheOthersStillFreeTheirObjects) {
	const struct {
		const char *missing;
		const char *report;
	} rows[] = {
		{ "rendering", "Parameter \"RenderingServer::get_singleton()\" is null." },
		{ "navigation", "Parameter \"NavigationServer2D::get_singleton()\" is null." },
		{ "physics", "Parameter \"PhysicsServer2D::get_singleton()\" is null." },
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.missing);
		TearDown();
		SetUp();
		Ref<World2D> world;
		world.instantiate();
		world->get_space();
		world->get_navigation_map();
		const std::string missing = row.missing;
		if (missing == "rendering") {
			memdelete(rs);
			rs = nullptr;
		} else if (missing == "navigation") {
			memdelete(ns2d);
			ns2d = nullptr;
		} else {
			memdelete(ps2d);
			ps2d = nullptr;
		}
		capture.clear();
		world.unref();
		EXPECT_EQ(capture.texts(), std::vector<std::string>{ row.report });
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].function, "~World2D");
		EXPECT_EQ(capture.errors[0].file, "scene/resources/world_2d.cpp");
		if (rs) {
			EXPECT_EQ(rs->calls_of("free_rid").size(), 1u);
		}
		if (ns2d) {
			EXPECT_EQ(ns2d->calls_of("free_rid").size(), 1u);
		}
		if (ps2d) {
			EXPECT_EQ(ps2d->count("free_rid"), 1);
		}
	}
}

TEST_F(World2DTest, WithoutPhysicsAndNavigationServersNothingIsMadeAndTheLackIsReported) {
	memdelete(ps2d);
	ps2d = nullptr;
	memdelete(ns2d);
	ns2d = nullptr;
	Ref<World2D> world;
	world.instantiate();
	EXPECT_EQ(world->get_space(), RID());
	EXPECT_EQ(world->get_direct_space_state(), nullptr);
	EXPECT_EQ(world->get_navigation_map(), RID());
	EXPECT_EQ(capture.texts(), (std::vector<std::string>{
									   "Parameter \"PhysicsServer2D::get_singleton()\" is null.",
									   "Parameter \"PhysicsServer2D::get_singleton()\" is null.",
									   "Parameter \"NavigationServer2D::get_singleton()\" is null.",
							   }));
	// Only the canvas is freed, silently.
	capture.clear();
	world.unref();
	EXPECT_EQ(rs->calls_of("free_rid").size(), 1u);
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(World2DTest, ViewportsEnterAndLeaveTheWorld) {
	Ref<World2D> world;
	world.instantiate();
	Viewport *a = reinterpret_cast<Viewport *>(uintptr_t(0x10));
	Viewport *b = reinterpret_cast<Viewport *>(uintptr_t(0x20));
	world->insert_viewport(a);
	world->insert_viewport(b);
	world->insert_viewport(a);
	EXPECT_EQ(world->get_viewports().size(), 2u);
	world->erase_viewport(a);
	// A viewport that is not there is ignored.
	world->erase_viewport(a);
	EXPECT_EQ(world->get_viewports().size(), 1u);
	EXPECT_TRUE(world->get_viewports().has(b));
}

TEST_F(World2DTest, RegistrationMatchesThePublishedInterface) {
	using namespace bind_table;
	expect_methods("World2D", {
									  { "get_canvas", {}, Variant::RID, true, {} },
									  { "get_navigation_map", {}, Variant::RID, true, {} },
									  { "get_space", {}, Variant::RID, true, {} },
									  { "get_direct_space_state", {}, Variant::OBJECT, false, {}, "PhysicsDirectSpaceState2D" },
							  });
	const PropertyRow properties[] = {
		{ "canvas", Variant::RID, PROPERTY_HINT_NONE, "", "", "get_canvas", PROPERTY_USAGE_NONE },
		{ "navigation_map", Variant::RID, PROPERTY_HINT_NONE, "", "", "get_navigation_map", PROPERTY_USAGE_NONE },
		{ "space", Variant::RID, PROPERTY_HINT_NONE, "", "", "get_space", PROPERTY_USAGE_NONE },
		{ "direct_space_state", Variant::OBJECT, PROPERTY_HINT_RESOURCE_TYPE, "PhysicsDirectSpaceState2D", "", "get_direct_space_state", PROPERTY_USAGE_NONE },
	};
	expect_properties("World2D", properties);
}

} // namespace world_2d_test
