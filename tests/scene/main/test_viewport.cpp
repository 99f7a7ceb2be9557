// The least viewport and window: stored settings with their range checks, the
// worlds, the parent viewport and the window's signals.

#include "core/object/callable_method_pointer.h"
#include "core/object/message_queue.h"
#include "scene/main/canvas_item.h"
#include "scene/main/scene_tree.h"
#include "scene/main/viewport.h"
#include "scene/main/window.h"
#include "scene/resources/3d/world_3d.h"
#include "scene/resources/environment.h"
#include "scene/resources/texture.h"
#include "scene/resources/world_2d.h"
#include "support/recording_rendering_server.h"
#include "test_utils.h"

#include <gtest/gtest.h>

namespace viewport_test {

// Counts the emissions of the signals it is connected to.
class SignalCounter : public Object {
	OVCLASS(SignalCounter, Object);

public:
	int count = 0;
	void bump() { count++; }
};

// A canvas item that counts the world changes it is told about.
class WorldProbeItem : public CanvasItem {
	OVCLASS(WorldProbeItem, CanvasItem);

public:
	int world_changes = 0;
	Transform2D get_transform() const override { return Transform2D(); }
	void _notification(int p_what) {
		if (p_what == NOTIFICATION_WORLD_2D_CHANGED) {
			world_changes++;
		}
	}
};

class ViewportTest : public ::testing::Test {
protected:
	ErrorCapture capture;
	RecordingRenderingServer *rs = nullptr;

	void SetUp() override {
		Node::_init_node_hrcr_count();
		rs = memnew(RecordingRenderingServer);
	}
	void TearDown() override { memdelete(rs); }
};

TEST_F(ViewportTest, ANewViewportHasItsDefaultsAndServerObjects) {
	rs->reply("viewport_create", RID::from_uint64(21));
	rs->reply("canvas_create", RID::from_uint64(22));
	Window *w = memnew(Window);
	EXPECT_EQ(w->get_viewport_rid(), RID::from_uint64(21));
	EXPECT_EQ(w->get_world_2d()->get_canvas(), RID::from_uint64(22));
	EXPECT_EQ(w->get_visible_rect(), Rect2(0, 0, 512, 512));
	EXPECT_EQ(w->get_oversampling(), 1.0f);
	EXPECT_EQ(w->get_positional_shadow_atlas_size(), 2048);
	EXPECT_TRUE(w->get_positional_shadow_atlas_16_bits());
	const int subdiv[4] = { 2, 2, 3, 4 };
	for (int q = 0; q < 4; q++) {
		EXPECT_EQ(w->get_positional_shadow_atlas_quadrant_subdiv(q), subdiv[q]);
	}
	EXPECT_EQ(w->get_default_canvas_item_texture_filter(), Viewport::DEFAULT_CANVAS_ITEM_TEXTURE_FILTER_LINEAR);
	EXPECT_EQ(w->get_default_canvas_item_texture_repeat(), Viewport::DEFAULT_CANVAS_ITEM_TEXTURE_REPEAT_DISABLED);
	EXPECT_EQ(w->get_window_id(), -1);
	EXPECT_TRUE(w->get_world_2d().is_valid());
	EXPECT_TRUE(w->get_world_3d().is_null());
	EXPECT_EQ(rs->calls_of("viewport_create").size(), 1u);
	EXPECT_EQ(rs->calls_of("canvas_create").size(), 1u);
	memdelete(w);
	// The viewport and its world's canvas are freed with it.
	EXPECT_EQ(rs->calls_of("free_rid").size(), 2u);
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(ViewportTest, OutOfRangeValuesAreRefusedAndChangeNothing) {
	Window *w = memnew(Window);
	w->set_positional_shadow_atlas_quadrant_subdiv(4, Viewport::SHADOW_ATLAS_QUADRANT_SUBDIV_1);
	w->set_positional_shadow_atlas_quadrant_subdiv(0, Viewport::PositionalShadowAtlasQuadrantSubdiv(7));
	w->set_positional_shadow_atlas_quadrant_subdiv(-1, Viewport::SHADOW_ATLAS_QUADRANT_SUBDIV_1);
	w->set_default_canvas_item_texture_filter(Viewport::DefaultCanvasItemTextureFilter(4));
	w->set_default_canvas_item_texture_repeat(Viewport::DefaultCanvasItemTextureRepeat(-1));
	w->set_msaa_2d(Viewport::MSAA(9));
	w->set_sdf_scale(Viewport::SDFScale(3));
	EXPECT_EQ(capture.errors.size(), 7u);
	EXPECT_EQ(w->get_positional_shadow_atlas_quadrant_subdiv(0), Viewport::SHADOW_ATLAS_QUADRANT_SUBDIV_4);
	EXPECT_EQ(w->get_positional_shadow_atlas_quadrant_subdiv(4), Viewport::SHADOW_ATLAS_QUADRANT_SUBDIV_DISABLED);
	EXPECT_EQ(w->get_default_canvas_item_texture_filter(), Viewport::DEFAULT_CANVAS_ITEM_TEXTURE_FILTER_LINEAR);
	EXPECT_EQ(w->get_default_canvas_item_texture_repeat(), Viewport::DEFAULT_CANVAS_ITEM_TEXTURE_REPEAT_DISABLED);
	EXPECT_EQ(w->get_msaa_2d(), Viewport::MSAA_DISABLED);
	EXPECT_EQ(w->get_sdf_scale(), Viewport::SDF_SCALE_50_PERCENT);

	w->set_positional_shadow_atlas_quadrant_subdiv(1, Viewport::SHADOW_ATLAS_QUADRANT_SUBDIV_256);
	EXPECT_EQ(w->get_positional_shadow_atlas_quadrant_subdiv(1), Viewport::SHADOW_ATLAS_QUADRANT_SUBDIV_256);
	w->set_min_size(Vector2i(-5, 30));
	EXPECT_EQ(w->get_min_size(), Vector2i(0, 30));
	memdelete(w);
}

TEST_F(ViewportTest, WorldsAreFoundThroughParentViewports) {
	SceneTree *tree = memnew(SceneTree);
	tree->initialize();
	Window *root = tree->get_root();
	Window *inner = memnew(Window);
	EXPECT_EQ(inner->get_parent_viewport(), nullptr);
	EXPECT_EQ(count_text(capture, "Condition \"!is_inside_tree()\" is true. Returning: nullptr"), 1);
	root->add_child(inner);
	EXPECT_EQ(inner->get_parent_viewport(), root);
	EXPECT_EQ(root->get_parent_viewport(), nullptr);
	// The inner window has a 2D world of its own but no 3D world.
	EXPECT_EQ(inner->find_world_3d(), root->get_world_3d());
	EXPECT_EQ(inner->find_world_2d(), inner->get_world_2d());
	EXPECT_NE(inner->find_world_2d(), root->get_world_2d());
	tree->finalize();
	memdelete(tree);
}

TEST_F(ViewportTest, ANullWorld2DIsReplacedByAFreshOne) {
	Window *w = memnew(Window);
	const Ref<World2D> first = w->get_world_2d();
	w->set_world_2d(first);
	EXPECT_EQ(w->get_world_2d(), first);
	EXPECT_TRUE(capture.errors.empty());
	w->set_world_2d(Ref<World2D>());
	EXPECT_EQ(count_text(capture, "Invalid world_2d"), 1);
	EXPECT_TRUE(w->get_world_2d().is_valid());
	EXPECT_NE(w->get_world_2d(), first);
	memdelete(w);
}

TEST_F(ViewportTest, WindowTitleAndVisibilitySignal) {
	Window *w = memnew(Window);
	SignalCounter titles;
	SignalCounter visibility;
	w->connect("title_changed", callable_mp(&titles, &SignalCounter::bump));
	w->connect("visibility_changed", callable_mp(&visibility, &SignalCounter::bump));
	w->set_title("A");
	w->set_title("A");
	EXPECT_EQ(titles.count, 2);
	EXPECT_EQ(to_std(w->get_title()), "A");
	// Outside the tree the value is only stored.
	w->set_visible(true);
	w->set_visible(false);
	EXPECT_EQ(visibility.count, 0);
	EXPECT_FALSE(w->is_visible());
	EXPECT_EQ(Window::get_from_id(-1), nullptr);
	memdelete(w);
}

TEST_F(ViewportTest, ANewWorld2DMovesTheCanvasAndTellsTheItemsDrawnInIt) {
	// Canvas items defer their draw work through the message queue.
	MessageQueue *owned_queue = MessageQueue::get_main_singleton() ? nullptr : memnew(MessageQueue);
	rs->reply("viewport_create", RID::from_uint64(30));
	rs->reply("canvas_create", RID::from_uint64(31));
	SceneTree *tree = memnew(SceneTree);
	tree->initialize();
	Window *root = tree->get_root();
	WorldProbeItem *item = memnew(WorldProbeItem);
	root->add_child(item);
	Window *nested = memnew(Window);
	root->add_child(nested);
	WorldProbeItem *nested_item = memnew(WorldProbeItem);
	nested->add_child(nested_item);
	rs->op_calls.clear();

	rs->reply("canvas_create", RID::from_uint64(32));
	Ref<World2D> world;
	world.instantiate();
	root->set_world_2d(world);
	EXPECT_EQ(item->world_changes, 1);
	EXPECT_EQ(nested_item->world_changes, 0);
	ASSERT_EQ(rs->calls_of("viewport_remove_canvas").size(), 1u);
	EXPECT_EQ(RID(rs->calls_of("viewport_remove_canvas")[0][1]), RID::from_uint64(31));
	ASSERT_EQ(rs->calls_of("viewport_attach_canvas").size(), 1u);
	EXPECT_EQ(RID(rs->calls_of("viewport_attach_canvas")[0][1]), RID::from_uint64(32));

	// The same world again changes nothing.
	root->set_world_2d(world);
	EXPECT_EQ(item->world_changes, 1);
	tree->finalize();
	memdelete(tree);
	MessageQueue::get_main_singleton()->flush();
	if (owned_queue) {
		memdelete(owned_queue);
	}
}

} // namespace viewport_test
