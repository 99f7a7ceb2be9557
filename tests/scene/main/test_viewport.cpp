// The least viewport and window: stored settings with their range checks, the
// worlds, the parent viewport and the window's signals.

#include "core/object/callable_method_pointer.h"
#include "core/object/message_queue.h"
#include "scene/main/canvas_item.h"
#include "scene/main/scene_tree.h"
#include "scene/main/viewport.h"
#include "scene/main/viewport_texture.h"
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

// The least concrete viewport, with the size update open to the tests.
class CoreProbeViewport : public Viewport {
	OVCLASS(CoreProbeViewport, Viewport);

public:
	int32_t get_window_id() const override { return -1; }
	bool set_size_for_test(const Vector2i &p_size, const Vector2 &p_override, bool p_allocated) { return _set_size(p_size, p_override, p_allocated); }
};

// The names of the viewport and texture operations among the recorded calls.
std::vector<std::string> viewport_calls(const RecordingRenderingServer *p_rs) {
	std::vector<std::string> names;
	for (const RecordingRenderingServer::Call &call : p_rs->op_calls) {
		if (call.name.rfind("viewport_", 0) == 0 || call.name.rfind("texture_", 0) == 0 || call.name == "free_rid") {
			names.push_back(call.name);
		}
	}
	return names;
}

class ViewportTest : public ::testing::Test {
protected:
	ErrorCapture capture;
	RecordingRenderingServer *rs = nullptr;

	void SetUp() override {
		Node::_init_node_hrcr_count();
		rs = memnew(RecordingRenderingServer);
	}
	void TearDown() override {
		if (rs) {
			memdelete(rs);
		}
	}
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
	w->set_visible(true);
	EXPECT_EQ(visibility.count, 0);
	w->set_visible(false);
	EXPECT_EQ(visibility.count, 1);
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

TEST_F(ViewportTest, CreationAndTeardownCallTheServerInOrder) {
	rs->reply("viewport_create", RID::from_uint64(40));
	rs->reply("viewport_get_texture", RID::from_uint64(41));
	rs->reply("texture_proxy_create", RID::from_uint64(42));
	CoreProbeViewport *vp = memnew(CoreProbeViewport);
	const std::vector<std::string> expected = {
		"viewport_create",
		"viewport_get_texture",
		"texture_proxy_create",
		"viewport_set_positional_shadow_atlas_size",
		"viewport_set_positional_shadow_atlas_quadrant_subdivision",
		"viewport_set_positional_shadow_atlas_quadrant_subdivision",
		"viewport_set_positional_shadow_atlas_quadrant_subdivision",
		"viewport_set_positional_shadow_atlas_quadrant_subdivision",
		"viewport_set_mesh_lod_threshold",
		"viewport_set_scaling_3d_scale",
		"viewport_set_sdf_oversize_and_scale",
	};
	EXPECT_EQ(viewport_calls(rs), expected);
	EXPECT_EQ(RID(rs->calls_of("texture_proxy_create")[0][0]), RID::from_uint64(41));
	EXPECT_EQ(int(rs->calls_of("viewport_set_positional_shadow_atlas_size")[0][1]), 2048);
	EXPECT_TRUE(bool(rs->calls_of("viewport_set_positional_shadow_atlas_size")[0][2]));
	const std::vector<Array> quadrants = rs->calls_of("viewport_set_positional_shadow_atlas_quadrant_subdivision");
	const int counts[4] = { 4, 4, 16, 64 };
	for (int q = 0; q < 4; q++) {
		EXPECT_EQ(int(quadrants[q][1]), q);
		EXPECT_EQ(int(quadrants[q][2]), counts[q]);
	}
	const Array sdf = rs->calls_of("viewport_set_sdf_oversize_and_scale")[0];
	EXPECT_EQ(int(sdf[1]), 1);
	EXPECT_EQ(int(sdf[2]), 1);
	EXPECT_EQ(vp->get_texture()->get_rid(), RID::from_uint64(42));
	EXPECT_EQ(vp->get_texture()->get_viewport(), vp);
	EXPECT_EQ(vp->get_physics_interpolation_mode(), Node::PHYSICS_INTERPOLATION_MODE_ON);

	// A texture kept past the viewport forgets it; the viewport and the
	// texture's proxy are freed once each.
	Ref<ViewportTexture> kept = vp->get_texture();
	rs->op_calls.clear();
	memdelete(vp);
	EXPECT_EQ(kept->get_viewport(), nullptr);
	kept.unref();
	int viewport_frees = 0;
	int proxy_frees = 0;
	for (const Array &args : rs->calls_of("free_rid")) {
		viewport_frees += RID(args[0]) == RID::from_uint64(40);
		proxy_frees += RID(args[0]) == RID::from_uint64(42);
	}
	EXPECT_EQ(viewport_frees, 1);
	EXPECT_EQ(proxy_frees, 1);
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(ViewportTest, TeardownAfterTheServerIsGoneReportsAndGoesOn) {
	rs->reply("viewport_create", RID::from_uint64(45));
	CoreProbeViewport *vp = memnew(CoreProbeViewport);
	memdelete(rs);
	rs = nullptr;
	memdelete(vp);
	bool from_destructor = false;
	for (const CapturedError &error : capture.errors) {
		from_destructor |= error.function == "~Viewport" && error.error == "Parameter \"RenderingServer::get_singleton()\" is null.";
	}
	EXPECT_TRUE(from_destructor);
}

TEST_F(ViewportTest, SizeUpdateStretchesAndOversamplesAsAsked) {
	struct Case {
		Vector2i size;
		Vector2 override_size;
		bool use_oversampling;
		float oversampling_override;
		Vector2i stored;
		Vector2 stretch;
		float oversampling;
	};
	const Case cases[] = {
		{ Vector2i(1, 0), Vector2(), true, 0.0f, Vector2i(2, 2), Vector2(1, 1), 1.0f },
		{ Vector2i(1280, 720), Vector2(320, 180), true, 0.0f, Vector2i(1280, 720), Vector2(4, 4), 4.0f },
		{ Vector2i(1280, 720), Vector2(320, 180), true, 2.5f, Vector2i(1280, 720), Vector2(4, 4), 2.5f },
		{ Vector2i(1280, 720), Vector2(320, 180), false, 2.5f, Vector2i(1280, 720), Vector2(4, 4), 1.0f },
		{ Vector2i(100, 100), Vector2(), true, 3.0f, Vector2i(100, 100), Vector2(1, 1), 3.0f },
		{ Vector2i(100, 100), Vector2(0, 300), true, 0.0f, Vector2i(100, 100), Vector2(1, 1), 1.0f },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(to_std(String(c.size) + " " + String(c.override_size)));
		rs->reply("viewport_create", RID::from_uint64(50));
		CoreProbeViewport *vp = memnew(CoreProbeViewport);
		vp->set_use_oversampling(c.use_oversampling);
		vp->set_oversampling_override(c.oversampling_override);
		SignalCounter sizes;
		SignalCounter texture_changes;
		vp->connect("size_changed", callable_mp(&sizes, &SignalCounter::bump));
		vp->get_texture()->connect_changed(callable_mp(&texture_changes, &SignalCounter::bump));
		rs->op_calls.clear();

		EXPECT_TRUE(vp->set_size_for_test(c.size, c.override_size, true));
		EXPECT_EQ(vp->get_visible_rect().size, c.override_size == Vector2() ? Vector2(c.stored.x, c.stored.y) : c.override_size);
		EXPECT_EQ(vp->get_stretch_transform(), Transform2D().scaled(c.stretch));
		EXPECT_EQ(vp->get_oversampling(), c.oversampling);
		EXPECT_EQ(sizes.count, 1);
		EXPECT_EQ(texture_changes.count, 1);
		ASSERT_EQ(rs->calls_of("viewport_set_size").size(), 1u);
		EXPECT_EQ(int(rs->calls_of("viewport_set_size")[0][1]), c.stored.x);
		EXPECT_EQ(int(rs->calls_of("viewport_set_size")[0][2]), c.stored.y);
		ASSERT_EQ(rs->calls_of("viewport_set_global_canvas_transform").size(), 1u);
		EXPECT_EQ(Transform2D(rs->calls_of("viewport_set_global_canvas_transform")[0][1]), Transform2D().scaled(c.stretch));

		// The same arguments again change nothing and cost nothing.
		rs->op_calls.clear();
		EXPECT_FALSE(vp->set_size_for_test(c.size, c.override_size, true));
		EXPECT_EQ(sizes.count, 1);
		EXPECT_TRUE(rs->op_calls.empty());

		// Without storage the server gets an empty viewport.
		EXPECT_TRUE(vp->set_size_for_test(c.size, c.override_size, false));
		EXPECT_EQ(int(rs->calls_of("viewport_set_size")[0][1]), 0);
		EXPECT_EQ(int(rs->calls_of("viewport_set_size")[0][2]), 0);
		memdelete(vp);
	}
}

TEST_F(ViewportTest, SettersSendTheServerValues) {
	rs->reply("viewport_create", RID::from_uint64(46));
	CoreProbeViewport *vp = memnew(CoreProbeViewport);
	rs->op_calls.clear();
	// Filter and repeat are sent as the server's own numbers.
	vp->set_default_canvas_item_texture_filter(Viewport::DEFAULT_CANVAS_ITEM_TEXTURE_FILTER_LINEAR_WITH_MIPMAPS);
	vp->set_default_canvas_item_texture_filter(Viewport::DEFAULT_CANVAS_ITEM_TEXTURE_FILTER_LINEAR_WITH_MIPMAPS);
	vp->set_default_canvas_item_texture_filter(Viewport::DEFAULT_CANVAS_ITEM_TEXTURE_FILTER_NEAREST);
	vp->set_default_canvas_item_texture_repeat(Viewport::DEFAULT_CANVAS_ITEM_TEXTURE_REPEAT_MIRROR);
	const std::vector<Array> filters = rs->calls_of("viewport_set_default_canvas_item_texture_filter");
	ASSERT_EQ(filters.size(), 2u);
	EXPECT_EQ(int(filters[0][1]), int(RenderingServer::CANVAS_ITEM_TEXTURE_FILTER_LINEAR_WITH_MIPMAPS));
	EXPECT_EQ(int(filters[1][1]), int(RenderingServer::CANVAS_ITEM_TEXTURE_FILTER_NEAREST));
	EXPECT_EQ(int(rs->calls_of("viewport_set_default_canvas_item_texture_repeat")[0][1]), int(RenderingServer::CANVAS_ITEM_TEXTURE_REPEAT_MIRROR));

	vp->set_positional_shadow_atlas_quadrant_subdiv(1, Viewport::SHADOW_ATLAS_QUADRANT_SUBDIV_256);
	vp->set_positional_shadow_atlas_quadrant_subdiv(4, Viewport::SHADOW_ATLAS_QUADRANT_SUBDIV_1);
	vp->set_positional_shadow_atlas_quadrant_subdiv(0, Viewport::SHADOW_ATLAS_QUADRANT_SUBDIV_MAX);
	const std::vector<Array> quadrants = rs->calls_of("viewport_set_positional_shadow_atlas_quadrant_subdivision");
	ASSERT_EQ(quadrants.size(), 1u);
	EXPECT_EQ(int(quadrants[0][2]), 256);
	EXPECT_EQ(count_text(capture, "Index p_quadrant = 4 is out of bounds (4 = 4)."), 1);
	EXPECT_EQ(count_text(capture, "Index p_subdiv = 7 is out of bounds (SHADOW_ATLAS_QUADRANT_SUBDIV_MAX = 7)."), 1);

	// The 16-bit switch has a change test; the atlas size has none.
	vp->set_positional_shadow_atlas_16_bits(true);
	vp->set_positional_shadow_atlas_size(2048);
	vp->set_positional_shadow_atlas_16_bits(false);
	const std::vector<Array> atlas = rs->calls_of("viewport_set_positional_shadow_atlas_size");
	ASSERT_EQ(atlas.size(), 2u);
	EXPECT_FALSE(bool(atlas[1][2]));

	vp->set_canvas_transform(Transform2D().translated(Vector2(3, 4)));
	ASSERT_EQ(rs->calls_of("viewport_set_canvas_transform").size(), 1u);
	EXPECT_EQ(RID(rs->calls_of("viewport_set_canvas_transform")[0][1]), vp->get_world_2d()->get_canvas());
	memdelete(vp);
}

TEST_F(ViewportTest, EnteringAndLeavingTheTreeLinkTheServerViewport) {
	MessageQueue *owned_queue = MessageQueue::get_main_singleton() ? nullptr : memnew(MessageQueue);
	SceneTree *tree = memnew(SceneTree);
	tree->initialize();
	Window *root = tree->get_root();
	Ref<World3D> world;
	world.instantiate();
	root->set_world_3d(world);
	rs->reply("viewport_create", RID::from_uint64(47));
	CoreProbeViewport *vp = memnew(CoreProbeViewport);
	rs->op_calls.clear();
	root->add_child(vp);
	EXPECT_EQ(viewport_calls(rs), (std::vector<std::string>{ "viewport_set_parent_viewport", "viewport_attach_canvas", "viewport_set_canvas_transform", "viewport_set_canvas_cull_mask", "viewport_set_scenario" }));
	EXPECT_EQ(RID(rs->calls_of("viewport_set_parent_viewport")[0][1]), root->get_viewport_rid());
	EXPECT_EQ(RID(rs->calls_of("viewport_attach_canvas")[0][1]), vp->get_world_2d()->get_canvas());
	EXPECT_EQ(int64_t(rs->calls_of("viewport_set_canvas_cull_mask")[0][1]), int64_t(0xffffffff));
	EXPECT_EQ(RID(rs->calls_of("viewport_set_scenario")[0][1]), world->get_scenario());
	EXPECT_TRUE(vp->is_in_group("_viewports"));
	EXPECT_EQ(vp->find_world_3d(), world);

	rs->op_calls.clear();
	root->remove_child(vp);
	EXPECT_EQ(viewport_calls(rs), (std::vector<std::string>{ "viewport_set_scenario", "viewport_remove_canvas", "viewport_set_active", "viewport_set_parent_viewport" }));
	EXPECT_EQ(RID(rs->calls_of("viewport_set_scenario")[0][1]), RID());
	EXPECT_EQ(RID(rs->calls_of("viewport_set_parent_viewport")[0][1]), RID());
	EXPECT_FALSE(vp->is_in_group("_viewports"));

	// Out of the tree the viewport no longer reaches its former parent, which
	// may be freed meanwhile.
	tree->finalize();
	memdelete(tree);
	EXPECT_EQ(vp->find_world_3d(), Ref<World3D>());
	vp->set_canvas_transform(Transform2D());
	memdelete(vp);
	MessageQueue::get_main_singleton()->flush();
	if (owned_queue) {
		memdelete(owned_queue);
	}
}

TEST_F(ViewportTest, DrawOrderMarksAreCoalescedAndAMarkDuringThePassIsKept) {
	MessageQueue *owned_queue = MessageQueue::get_main_singleton() ? nullptr : memnew(MessageQueue);
	SceneTree *tree = memnew(SceneTree);
	tree->initialize();
	Window *root = tree->get_root();
	WorldProbeItem *first = memnew(WorldProbeItem);
	WorldProbeItem *second = memnew(WorldProbeItem);
	root->add_child(first);
	root->add_child(second);
	first->add_child(memnew(WorldProbeItem));
	first->add_child(memnew(WorldProbeItem));
	second->add_child(memnew(WorldProbeItem));
	MessageQueue::get_main_singleton()->flush();
	rs->op_calls.clear();

	root->canvas_parent_mark_dirty(first);
	root->canvas_parent_mark_dirty(first);
	root->canvas_parent_mark_dirty(first);
	MessageQueue::get_main_singleton()->flush();
	EXPECT_EQ(rs->calls_of("canvas_item_set_draw_index").size(), 2u);

	// A draw-index update that marks another parent while the pass runs:
	// that parent still gets its own pass.
	rs->op_calls.clear();
	bool marked = false;
	rs->replies["canvas_item_set_draw_index"] = [&](const Array &) {
		if (!marked) {
			marked = true;
			root->canvas_parent_mark_dirty(second);
		}
		return Variant();
	};
	root->canvas_parent_mark_dirty(first);
	MessageQueue::get_main_singleton()->flush();
	MessageQueue::get_main_singleton()->flush();
	EXPECT_EQ(rs->calls_of("canvas_item_set_draw_index").size(), 3u);
	rs->replies.erase("canvas_item_set_draw_index");

	// A parent freed after its mark is skipped.
	rs->op_calls.clear();
	root->canvas_parent_mark_dirty(second);
	root->remove_child(second);
	memdelete(second);
	MessageQueue::get_main_singleton()->flush();
	EXPECT_TRUE(rs->calls_of("canvas_item_set_draw_index").empty());

	tree->finalize();
	memdelete(tree);
	MessageQueue::get_main_singleton()->flush();
	if (owned_queue) {
		memdelete(owned_queue);
	}
}

TEST_F(ViewportTest, WrappingTheMouseFoldsTheMotionIntoTheRectangle) {
	CoreProbeViewport *vp = memnew(CoreProbeViewport);
	vp->_update_mouse_over(Vector2(10, 10));
	EXPECT_EQ(vp->get_mouse_position(), Vector2(10, 10));
	EXPECT_EQ(vp->wrap_mouse_in_rect(Vector2(30, -30), Rect2(0, 0, 40, 40)), Vector2(-10, 10));
	EXPECT_EQ(vp->wrap_mouse_in_rect(Vector2(0, 50), Rect2(0, 0, 40, 40)), Vector2(0, 10));
	memdelete(vp);
}

} // namespace viewport_test
