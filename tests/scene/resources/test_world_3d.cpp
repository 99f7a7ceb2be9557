// The least 2D and 3D worlds: their server objects and the fallback
// environment forwarded to the scenario.

#include "core/object/callable_method_pointer.h"
#include "scene/resources/3d/world_3d.h"
#include "scene/resources/environment.h"
#include "scene/resources/world_2d.h"
#include "support/recording_rendering_server.h"
#include "test_utils.h"

#include <gtest/gtest.h>

namespace world_3d_test {

class ChangeCounter : public Object {
	OVCLASS(ChangeCounter, Object);

public:
	int count = 0;
	void bump() { count++; }
};

TEST(WorldTest, WorldsOwnTheirServerObjectsAndReportAServerGoneFirst) {
	ErrorCapture capture;
	RecordingRenderingServer *rs = memnew(RecordingRenderingServer);
	rs->reply("canvas_create", RID::from_uint64(11));
	rs->reply("scenario_create", RID::from_uint64(12));
	{
		Ref<World2D> world_2d;
		world_2d.instantiate();
		Ref<World3D> world_3d;
		world_3d.instantiate();
		EXPECT_EQ(world_2d->get_canvas(), RID::from_uint64(11));
		EXPECT_EQ(world_3d->get_scenario(), RID::from_uint64(12));
	}
	const std::vector<Array> freed = rs->calls_of("free_rid");
	ASSERT_EQ(freed.size(), 2u);
	// Released in reverse order of creation at the end of the scope.
	EXPECT_EQ(RID(freed[0][0]), RID::from_uint64(12));
	EXPECT_EQ(RID(freed[1][0]), RID::from_uint64(11));

	// A world outliving its server reports instead of calling a dead server.
	Ref<World3D> late;
	late.instantiate();
	memdelete(rs);
	late.unref();
	EXPECT_EQ(count_text(capture, "Parameter \"RenderingServer::get_singleton()\" is null."), 1);
}

TEST(WorldTest, TheFallbackEnvironmentIsSentOnlyWhenItChanges) {
	ErrorCapture capture;
	RecordingRenderingServer *rs = memnew(RecordingRenderingServer);
	rs->reply("scenario_create", RID::from_uint64(12));
	Ref<World3D> world;
	world.instantiate();
	ChangeCounter changes;
	world->connect("changed", callable_mp(&changes, &ChangeCounter::bump));

	Ref<Environment> env;
	env.instantiate();
	world->set_fallback_environment(env);
	world->set_fallback_environment(env);
	EXPECT_EQ(world->get_fallback_environment(), env);
	world->set_fallback_environment(Ref<Environment>());
	const std::vector<Array> sent = rs->calls_of("scenario_set_fallback_environment");
	ASSERT_EQ(sent.size(), 2u);
	EXPECT_EQ(RID(sent[1][1]), RID());
	EXPECT_EQ(changes.count, 2);

	world->set_environment(env);
	EXPECT_EQ(rs->calls_of("scenario_set_environment").size(), 1u);
	world->disconnect("changed", callable_mp(&changes, &ChangeCounter::bump));
	world.unref();
	memdelete(rs);
	EXPECT_TRUE(capture.errors.empty());
}

} // namespace world_3d_test
