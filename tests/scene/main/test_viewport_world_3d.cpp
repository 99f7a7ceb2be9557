// The viewport's 3D world: the exit- and enter-world walks, the own-world
// copy and its refresh, the scenario sent to the server, and the 2D camera
// reset.

#include "scene/3d/node_3d_test.h"

#include "scene/3d/camera_3d.h"
#include "scene/main/sub_viewport.h"
#include "scene/resources/3d/world_3d.h"
#include "support/recording_rendering_server.h"

namespace viewport_world_3d_test {

class ViewportWorld3DTest : public Node3DFixture {
protected:
	RecordingRenderingServer *rs = nullptr;
	uint64_t next_rid = 2000;

	void configure() override {
		rs = memnew(RecordingRenderingServer);
		const auto fresh = [this](const Array &) { return Variant(RID::from_uint64(next_rid++)); };
		rs->replies["viewport_create"] = fresh;
		rs->replies["scenario_create"] = fresh;
		rs->replies["canvas_create"] = fresh;
		rs->replies["camera_create"] = fresh;
		// The own world is made by duplicating, which creates by class name.
		// A class is known without being creatable once an instance exists.
		if (!ClassDB::is_class_exposed("Resource")) {
			ClassDB::register_class<Resource>();
		}
		if (!ClassDB::is_class_exposed("World3D")) {
			ClassDB::register_class<World3D>();
		}
	}
	void TearDown() override {
		Node3DFixture::TearDown();
		memdelete(rs);
	}
	RID last_scenario(const Viewport *p_vp) const {
		RID found;
		for (const Array &args : rs->calls_of("viewport_set_scenario")) {
			if (RID(args[0]) == p_vp->get_viewport_rid()) {
				found = args[1];
			}
		}
		return found;
	}
	static std::vector<std::string> log_of(const char *p_what) {
		std::vector<std::string> out;
		for (const std::string &line : probe_3d_log) {
			if (line.find(p_what) != std::string::npos) {
				out.push_back(line);
			}
		}
		return out;
	}
};

TEST_F(ViewportWorld3DTest, AssigningAWorldWalksTheSubtreeOutAndInAndSendsTheScenario) {
	SubViewport *vp = memnew(SubViewport);
	root()->add_child(vp);
	Probe3D *a = make("A", vp);
	Node *plain = memnew(Node);
	vp->add_child(plain);
	make("B", plain);
	make("C", a);
	// A sub-viewport with a world of its own keeps its 3D nodes to itself.
	SubViewport *inner = memnew(SubViewport);
	plain->add_child(inner);
	inner->set_world_3d(memnew(World3D));
	make("Hidden", inner);
	probe_3d_log.clear();

	Ref<World3D> world = memnew(World3D);
	vp->set_world_3d(world);
	EXPECT_EQ(log_of("exit_world"), std::vector<std::string>({ "A:exit_world", "C:exit_world", "B:exit_world" }));
	EXPECT_EQ(log_of("enter_world"), std::vector<std::string>({ "A:enter_world", "C:enter_world", "B:enter_world" }));
	EXPECT_EQ(last_scenario(vp), world->get_scenario());
	EXPECT_EQ(vp->find_world_3d(), world);

	// The same world again changes nothing.
	probe_3d_log.clear();
	vp->set_world_3d(world);
	EXPECT_TRUE(probe_3d_log.empty());

	// Removing it falls back to the root's world.
	vp->set_world_3d(Ref<World3D>());
	EXPECT_EQ(last_scenario(vp), root()->get_world_3d()->get_scenario());
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(ViewportWorld3DTest, TheOwnWorldIsACopyRefreshedWhenTheAssignedWorldChanges) {
	SubViewport *vp = memnew(SubViewport);
	root()->add_child(vp);
	EXPECT_FALSE(vp->is_using_own_world_3d());

	// Without an assigned world, a new empty world.
	vp->set_use_own_world_3d(true);
	EXPECT_TRUE(vp->is_using_own_world_3d());
	Ref<World3D> own = vp->find_world_3d();
	ASSERT_TRUE(own.is_valid());
	EXPECT_NE(own, root()->get_world_3d());
	EXPECT_EQ(last_scenario(vp), own->get_scenario());

	// Assigning a world replaces the own world by a copy of it.
	Ref<World3D> world = memnew(World3D);
	vp->set_world_3d(world);
	Ref<World3D> copy = vp->find_world_3d();
	ASSERT_TRUE(copy.is_valid());
	EXPECT_NE(copy, world) << ::testing::PrintToString(capture.texts());
	EXPECT_NE(copy, own);
	EXPECT_EQ(vp->get_world_3d(), world);

	// A change of the assigned world makes a fresh copy.
	probe_3d_log.clear();
	Probe3D *p = make("P", vp);
	probe_3d_log.clear();
	world->emit_changed();
	Ref<World3D> refreshed = vp->find_world_3d();
	EXPECT_NE(refreshed, copy);
	EXPECT_NE(refreshed, world);
	EXPECT_EQ(last_scenario(vp), refreshed->get_scenario());
	EXPECT_EQ(probe_3d_log, std::vector<std::string>({ "P:exit_world", "P:enter_world" }));

	// Switching off disconnects: later changes leave the viewport alone.
	vp->set_use_own_world_3d(false);
	EXPECT_FALSE(vp->is_using_own_world_3d());
	EXPECT_EQ(vp->find_world_3d(), world);
	probe_3d_log.clear();
	world->emit_changed();
	EXPECT_TRUE(probe_3d_log.empty());
	EXPECT_EQ(vp->find_world_3d(), world);
	(void)p;
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(ViewportWorld3DTest, TheCurrentCameraStaysCurrentAcrossAWorldChange) {
	SubViewport *vp = memnew(SubViewport);
	root()->add_child(vp);
	Camera3D *cam = make<Camera3D>("Cam", vp);
	ASSERT_EQ(vp->get_camera_3d(), cam);
	Ref<World3D> world = memnew(World3D);
	vp->set_world_3d(world);
	EXPECT_EQ(vp->get_camera_3d(), cam);
	EXPECT_TRUE(world->get_cameras().has(cam));
	EXPECT_FALSE(root()->get_world_3d()->get_cameras().has(cam));
	const std::vector<Array> attaches = rs->calls_of("viewport_attach_camera");
	ASSERT_FALSE(attaches.empty());
	EXPECT_EQ(RID(attaches.back()[1]), cam->get_camera_rid());
	// Leaving the tree unregisters: no camera is current any more.
	vp->remove_child(cam);
	EXPECT_EQ(vp->get_camera_3d(), nullptr);
	EXPECT_FALSE(world->get_cameras().has(cam));
	memdelete(cam);
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(ViewportWorld3DTest, NoEnabledCamera2DResetsTheCanvasView) {
	SubViewport *vp = memnew(SubViewport);
	vp->assign_next_enabled_camera_2d("cams");
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Parameter \"data.tree\" is null.");
	root()->add_child(vp);
	vp->set_canvas_transform(Transform2D(0.5f, Vector2(10, 20)));
	vp->assign_next_enabled_camera_2d("cams");
	EXPECT_EQ(vp->get_camera_2d(), nullptr);
	EXPECT_EQ(vp->get_canvas_transform(), Transform2D());
}

TEST_F(ViewportWorld3DTest, ListenerSwitchesStoreTheirValue) {
	SubViewport *vp = memnew(SubViewport);
	EXPECT_FALSE(vp->is_audio_listener_2d());
	EXPECT_FALSE(vp->is_audio_listener_3d());
	vp->set_as_audio_listener_2d(true);
	vp->set_as_audio_listener_3d(true);
	EXPECT_TRUE(vp->is_audio_listener_2d());
	EXPECT_TRUE(vp->is_audio_listener_3d());
	EXPECT_EQ(vp->get_audio_listener_3d(), nullptr);
	EXPECT_EQ(vp->get_camera_3d(), nullptr);
	memdelete(vp);
}

} // namespace viewport_world_3d_test
