#include "../3d/node_3d_test.h"

#include "scene/main/scene_tree_fti.h"

// The tree driven as the main loop drives it, with physics interpolation on.
class SceneTreeFTITest : public Node3DFixture {
protected:
	void SetUp() override {
		Node3DFixture::SetUp();
		tree->set_physics_interpolation_enabled(true);
	}

	// One physics tick; p_during runs inside it, as physics code would.
	void tick(const std::function<void()> &p_during = {}) {
		tree->before_physics_step();
		if (p_during) {
			p_during();
		}
		tree->physics_process(1.0 / 60.0);
		tree->after_physics_step();
	}
	// One drawn frame at the given interpolation fraction.
	void frame(double p_fraction) {
		Engine::get_singleton()->physics_interpolation_fraction.set(p_fraction);
		tree->process(1.0 / 60.0);
	}
	static std::vector<real_t> pushed_x(const Probe3D *p_node) {
		std::vector<real_t> out;
		for (const Transform3D &t : p_node->pushed) {
			out.push_back(t.origin.x);
		}
		return out;
	}
};

TEST_F(SceneTreeFTITest, AMoveOfOneTickIsInterpolatedThenSettles) {
	Probe3D *a = make("A", root());
	Probe3D *child = make("Child", a);
	child->set_position(Vector3(0, 1, 0));
	frame(0);
	// Entering with interpolation on asks for one reset, sent by the next pass.
	EXPECT_EQ(std::count(probe_3d_log.begin(), probe_3d_log.end(), "A:reset"), 1);
	a->pushed.clear();
	child->pushed.clear();

	tick([&]() { a->set_position(Vector3(10, 0, 0)); });
	frame(0.25);
	frame(0.75);
	EXPECT_EQ(pushed_x(a), (std::vector<real_t>{ 2.5f, 7.5f }));
	// The child follows its parent's interpolated transform.
	ASSERT_EQ(child->pushed.size(), 2u);
	EXPECT_TRUE(transforms_near(child->pushed[1], translation_3d(7.5f, 1)));
	EXPECT_TRUE(transforms_near(a->get_global_transform_interpolated(), translation_3d(7.5f)));

	// After the next tick the node shows its final transform...
	tick();
	frame(0.5);
	EXPECT_EQ(pushed_x(a).back(), 10.0f);
	// ...and one tick later it leaves the frame list with one last update.
	tick();
	frame(0.5);
	EXPECT_EQ(pushed_x(a), (std::vector<real_t>{ 2.5f, 7.5f, 10.0f, 10.0f }));
	// A still scene costs nothing.
	tick();
	frame(0.5);
	tick();
	frame(0.5);
	EXPECT_EQ(a->pushed.size(), 4u);
	EXPECT_EQ(a->get_interpolation_flags() & (Node3D::INTERP_ON_TICK_LIST | Node3D::INTERP_ON_FRAME_LIST | Node3D::INTERP_ON_UPDATE_LIST), 0);
}

TEST_F(SceneTreeFTITest, IdleChangesLandInTheClosingPass) {
	Probe3D *fixed = make("Fixed", root());
	fixed->set_physics_interpolation_mode(Node::PHYSICS_INTERPOLATION_MODE_OFF);
	Probe3D *moving = make("Moving", root());
	frame(0);
	tick();
	frame(0);
	fixed->pushed.clear();
	moving->pushed.clear();

	// Moved by idle processing: told in the same frame's closing pass.
	fixed->set_process(true);
	fixed->on_process = [](Probe3D *p_self) {
		p_self->set_position(Vector3(4, 0, 0));
		p_self->on_process = nullptr;
	};
	moving->set_process(true);
	moving->on_process = [](Probe3D *p_self) {
		p_self->set_position(Vector3(8, 0, 0));
		p_self->on_process = nullptr;
	};
	frame(0.5);
	EXPECT_EQ(pushed_x(fixed), (std::vector<real_t>{ 4.0f }));
	ASSERT_EQ(moving->pushed.size(), 1u);

	// Moved by a physics tick: told by the next frame's opening pass.
	fixed->pushed.clear();
	tick([&]() { fixed->set_position(Vector3(6, 0, 0)); });
	EXPECT_TRUE(fixed->pushed.empty());
	frame(0.5);
	EXPECT_EQ(pushed_x(fixed), (std::vector<real_t>{ 6.0f }));
}

TEST_F(SceneTreeFTITest, HiddenBranchesTopLevelAndPlainParents) {
	Probe3D *base = make("Base", root());
	Probe3D *hidden = make("Hidden", base);
	Probe3D *under_hidden = make("UnderHidden", hidden);
	hidden->hide();
	Probe3D *parent = make("Parent", root());
	Probe3D *top = make("Top", parent);
	top->set_as_top_level(true);
	Node *plain = make<Node>("Plain", parent);
	Probe3D *beyond = make("Beyond", plain);
	frame(0);
	tick();
	frame(0);
	for (Probe3D *p : { under_hidden, parent, top, beyond }) {
		p->pushed.clear();
	}

	tick([&]() {
		under_hidden->set_position(Vector3(1, 0, 0));
		parent->set_position(Vector3(0, 0, 100));
		top->set_position(Vector3(20, 0, 0));
		beyond->set_position(Vector3(0, 30, 0));
	});
	frame(0.5);
	// Nothing below a hidden node is updated.
	EXPECT_TRUE(under_hidden->pushed.empty());
	// A top-level node takes its own interpolated local transform.
	ASSERT_FALSE(top->pushed.empty());
	EXPECT_TRUE(transforms_near(top->pushed.back(), translation_3d(10)));
	// Below a plain Node the local part is the whole transform.
	ASSERT_FALSE(beyond->pushed.empty());
	EXPECT_TRUE(transforms_near(beyond->pushed.back(), translation_3d(0, 15)));

	// The interpolated transform of a node under a hidden parent is rebuilt
	// from the nearest current ancestor.
	base->set_position(Vector3(100, 0, 0));
	EXPECT_TRUE(transforms_near(under_hidden->get_global_transform_interpolated(), translation_3d(100.5f)));
	// During physics it is the plain global transform.
	Engine::get_singleton()->in_physics_frame.set();
	EXPECT_TRUE(transforms_near(under_hidden->get_global_transform_interpolated(), translation_3d(101)));
	Engine::get_singleton()->in_physics_frame.clear();
}

TEST_F(SceneTreeFTITest, NodesDeeperThanTheDepthListsAreUpdated) {
	Node3D *n = make<Node3D>("Chain", root());
	for (int i = 0; i < 55; i++) {
		Node3D *next = memnew(Node3D);
		n->add_child(next);
		n = next;
	}
	Probe3D *deep = make("Deep", n);
	ASSERT_GT(deep->get_depth(), 50);
	frame(0);
	tick();
	frame(0);
	deep->pushed.clear();
	tick([&]() { deep->set_position(Vector3(2, 0, 0)); });
	frame(0.5);
	EXPECT_EQ(pushed_x(deep), (std::vector<real_t>{ 1.0f }));
}

TEST_F(SceneTreeFTITest, ResetRequests) {
	// A node whose render instance sits at the identity, or that is not
	// visible as an instance, is not sent the reset.
	Probe3D *identity = memnew(Probe3D);
	identity->set_name("Identity");
	identity->_set_use_identity_transform(true);
	root()->add_child(identity);
	Probe3D *unseen = memnew(Probe3D);
	unseen->set_name("Unseen");
	unseen->set_cached_visible(false);
	root()->add_child(unseen);
	// A node freed before the next pass sends nothing and leaves nothing behind.
	Probe3D *gone = make("Gone", root());
	root()->remove_child(gone);
	memdelete(gone);
	Probe3D *kept = make("Kept", root());
	probe_3d_log.clear();
	frame(0);
	EXPECT_EQ(probe_3d_log, (std::vector<std::string>{ "Kept:reset" }));

	// A node that left while the traversal was off is queued again when it
	// comes back: switching drops the requests together with their marks.
	Probe3D *again = make("Again", root());
	tree->set_physics_interpolation_enabled(false);
	root()->remove_child(again);
	tree->set_physics_interpolation_enabled(true);
	probe_3d_log.clear();
	root()->add_child(again);
	frame(0);
	EXPECT_EQ(std::count(probe_3d_log.begin(), probe_3d_log.end(), "Again:reset"), 1);
	(void)kept;
}

TEST_F(SceneTreeFTITest, SwitchingRestartsFromTheCurrentTransforms) {
	Probe3D *a = make("A", root());
	frame(0);
	tick([&]() { a->set_position(Vector3(10, 0, 0)); });
	EXPECT_NE(a->get_previous_local_transform(), a->get_transform());
	EXPECT_NE(a->get_interpolation_flags() & Node3D::INTERP_ON_FRAME_LIST, 0);

	tree->set_physics_interpolation_enabled(false);
	tree->set_physics_interpolation_enabled(true);
	EXPECT_EQ(a->get_previous_local_transform(), a->get_transform());
	EXPECT_EQ(a->get_interpolation_flags() & ~Node3D::INTERP_IDENTITY_LOCAL, 0);
	a->pushed.clear();
	frame(0.5);
	EXPECT_TRUE(a->pushed.empty());

	// A deletion notice without a node is reported while the traversal runs.
	capture.clear();
	tree->get_scene_tree_fti()->node_3d_notify_delete(nullptr);
	EXPECT_EQ(count_text(capture, "Parameter \"p_node\" is null."), 1);
}

// The traversal method comes from the project setting, read once per tree.
class SceneTreeFTISettingTest : public SceneTreeFTITest {
protected:
	void configure() override { set_setting("physics/3d/physics_interpolation/scene_traversal", "Legacy"); }
};

TEST_F(SceneTreeFTISettingTest, LegacyWalksTheWholeTree) {
	ASSERT_EQ(tree->get_scene_tree_fti()->get_traversal_method(), SceneTreeFTI::LEGACY);
	Probe3D *a = make("A", root());
	frame(0);
	a->pushed.clear();
	tick([&]() { a->set_position(Vector3(10, 0, 0)); });
	frame(0.25);
	EXPECT_EQ(pushed_x(a).back(), 2.5f);
	tick();
	frame(0.5);
	tick();
	frame(0.5);
	EXPECT_EQ(pushed_x(a), (std::vector<real_t>{ 2.5f, 10.0f, 10.0f }));
	// Settled: the full walk still visits the node, and marks its
	// interpolated transform as not computed this frame.
	frame(0.5);
	EXPECT_EQ(a->get_interpolation_flags() & Node3D::INTERP_TRANSFORM_VALID, 0);
	EXPECT_EQ(a->pushed.size(), 3u);

	for (const char *value : { "DEFAULT", "Debug", "anything" }) {
		ProjectSettings::get_singleton()->set_setting("physics/3d/physics_interpolation/scene_traversal", value);
		SceneTreeFTI other;
		EXPECT_EQ(other.get_traversal_method(), SceneTreeFTI::DEFAULT) << value;
	}
	ProjectSettings::get_singleton()->set_setting("physics/3d/physics_interpolation/scene_traversal", "Legacy");
	SceneTreeFTI legacy;
	EXPECT_EQ(legacy.get_traversal_method(), SceneTreeFTI::LEGACY);
}

TEST_F(SceneTreeFTITest, DefaultLeavesStillNodesUnvisited) {
	ASSERT_EQ(tree->get_scene_tree_fti()->get_traversal_method(), SceneTreeFTI::DEFAULT);
	Probe3D *a = make("A", root());
	frame(0);
	tick([&]() { a->set_position(Vector3(10, 0, 0)); });
	frame(0.25);
	tick();
	frame(0.5);
	tick();
	frame(0.5);
	const size_t pushes = a->pushed.size();
	// Settled and off every list: not visited, its last interpolated
	// transform stays valid.
	frame(0.5);
	EXPECT_NE(a->get_interpolation_flags() & Node3D::INTERP_TRANSFORM_VALID, 0);
	EXPECT_EQ(a->pushed.size(), pushes);
}

TEST_F(SceneTreeFTITest, PropertiesComeToRestWithTheirOwnHistory) {
	Probe3D *camera = make("Camera", root());
	frame(0);
	tick();
	frame(0);
	camera->record_hooks = true;
	probe_3d_log.clear();

	tick([&]() { camera->fti_notify_node_changed(false); });
	frame(0.5);
	EXPECT_EQ(probe_3d_log, (std::vector<std::string>{ "Camera:servers_property" }));

	probe_3d_log.clear();
	tick();
	frame(0.5);
	EXPECT_EQ(probe_3d_log, (std::vector<std::string>{ "Camera:pump_property", "Camera:servers_property" }));

	// Come to rest: the properties' history is brought level and pushed once
	// more; the transform history is not touched.
	probe_3d_log.clear();
	tick();
	EXPECT_EQ(probe_3d_log, (std::vector<std::string>{ "Camera:pump_property", "Camera:servers_property" }));
	probe_3d_log.clear();
	frame(0.5);
	EXPECT_TRUE(probe_3d_log.empty());
	camera->record_hooks = false;
}
