// SubViewport: size and 2D override, update and clear modes, activation in
// the tree and the answers of the viewport virtuals without a container.

#include "core/object/callable_method_pointer.h"
#include "core/object/message_queue.h"
#include "scene/main/scene_tree.h"
#include "scene/main/sub_viewport.h"
#include "scene/main/window.h"
#include "support/recording_rendering_server.h"
#include "test_utils.h"
#include "window_test.h"

#include <gtest/gtest.h>

namespace sub_viewport_test {

class SizeSignalCounter : public Object {
	OVCLASS(SizeSignalCounter, Object);

public:
	int count = 0;
	void bump() { count++; }
};

class SubViewportTest : public ::testing::Test {
protected:
	ErrorCapture capture;
	RecordingRenderingServer *rs = nullptr;

	void SetUp() override {
		Node::_init_node_hrcr_count();
		rs = memnew(RecordingRenderingServer);
		rs->reply("viewport_create", RID::from_uint64(90));
	}
	void TearDown() override { memdelete(rs); }
};

TEST_F(SubViewportTest, DefaultsAndConstruction) {
	SubViewport *sub = memnew(SubViewport);
	EXPECT_EQ(sub->get_size(), Vector2i(512, 512));
	EXPECT_EQ(sub->get_update_mode(), SubViewport::UPDATE_WHEN_VISIBLE);
	EXPECT_EQ(sub->get_clear_mode(), SubViewport::CLEAR_MODE_ALWAYS);
	EXPECT_EQ(sub->get_size_2d_override(), Vector2i());
	EXPECT_FALSE(sub->is_size_2d_override_stretch_enabled());
	EXPECT_EQ(sub->get_window_id(), -1);
	EXPECT_TRUE(sub->is_sub_viewport());
	EXPECT_FALSE(sub->is_attached_in_viewport());
	EXPECT_EQ(sub->get_section_root_viewport(), sub);
	// The size is sent at construction; the modes are not.
	ASSERT_EQ(rs->calls_of("viewport_set_size").size(), 1u);
	EXPECT_EQ(int(rs->calls_of("viewport_set_size")[0][1]), 512);
	EXPECT_EQ(int(rs->calls_of("viewport_set_size")[0][2]), 512);
	EXPECT_TRUE(rs->calls_of("viewport_set_update_mode").empty());
	EXPECT_TRUE(rs->calls_of("viewport_set_clear_mode").empty());
	memdelete(sub);
}

TEST_F(SubViewportTest, SizeAndOverride) {
	SubViewport *sub = memnew(SubViewport);
	SizeSignalCounter sizes;
	sub->connect("size_changed", callable_mp(&sizes, &SizeSignalCounter::bump));
	const struct {
		Vector2i asked;
		Vector2i stored;
	} sizes_table[] = {
		{ Vector2i(1, 0), Vector2i(2, 2) },
		{ Vector2i(3, 1), Vector2i(3, 2) },
		{ Vector2i(512, 512), Vector2i(512, 512) },
	};
	for (const auto &c : sizes_table) {
		sub->set_size(c.asked);
		EXPECT_EQ(sub->get_size(), c.stored);
	}
	EXPECT_EQ(sizes.count, 3);

	// Stretch needs both override components above 0.
	sub->set_size_2d_override_stretch(true);
	EXPECT_EQ(sizes.count, 3); // No override yet: nothing changes.
	sub->set_size_2d_override(Vector2i(0, 300));
	EXPECT_EQ(sub->get_stretch_transform(), Transform2D());
	sub->set_size_2d_override(Vector2i(256, 256));
	EXPECT_EQ(sub->get_stretch_transform(), Transform2D().scaled(Vector2(2, 2)));
	const int before = sizes.count;
	sub->set_size_2d_override_stretch(true);
	EXPECT_EQ(sizes.count, before);
	sub->set_size_2d_override_stretch(false);
	EXPECT_EQ(sub->get_stretch_transform(), Transform2D());

	sub->set_size_2d_override(Vector2i(-7, 33));
	EXPECT_EQ(sub->get_size_2d_override(), Vector2i(-7, 33));
	memdelete(sub);
}

TEST_F(SubViewportTest, ModesAreSentEveryTime) {
	SubViewport *sub = memnew(SubViewport);
	sub->set_update_mode(SubViewport::UPDATE_ONCE);
	sub->set_update_mode(SubViewport::UPDATE_ONCE);
	sub->set_clear_mode(SubViewport::CLEAR_MODE_ONCE);
	sub->set_clear_mode(SubViewport::CLEAR_MODE_ONCE);
	ASSERT_EQ(rs->calls_of("viewport_set_update_mode").size(), 2u);
	EXPECT_EQ(int(rs->calls_of("viewport_set_update_mode")[1][1]), int(RenderingServer::VIEWPORT_UPDATE_ONCE));
	ASSERT_EQ(rs->calls_of("viewport_set_clear_mode").size(), 2u);
	EXPECT_EQ(int(rs->calls_of("viewport_set_clear_mode")[1][1]), int(RenderingServer::VIEWPORT_CLEAR_ONLY_NEXT_FRAME));
	EXPECT_EQ(sub->get_update_mode(), SubViewport::UPDATE_ONCE);
	memdelete(sub);
}

TEST_F(SubViewportTest, ActiveWhileInTheTreeAndItsOwnSectionRoot) {
	MessageQueue *owned_queue = MessageQueue::get_main_singleton() ? nullptr : memnew(MessageQueue);
	SceneTree *tree = memnew(SceneTree);
	tree->initialize();
	SubViewport *outer = memnew(SubViewport);
	SubViewport *inner = memnew(SubViewport);
	outer->add_child(inner);
	rs->op_calls.clear();
	tree->get_root()->add_child(outer);
	const std::vector<Array> active = rs->calls_of("viewport_set_active");
	ASSERT_EQ(active.size(), 2u);
	EXPECT_TRUE(bool(active[0][1]));
	EXPECT_TRUE(bool(active[1][1]));
	// Without containers each sub-viewport is its own section root.
	EXPECT_EQ(inner->get_section_root_viewport(), inner);
	EXPECT_EQ(inner->get_parent_viewport(), outer);

	// Without a container the screen transform is the final transform, with
	// one warning per run at most.
	capture.clear();
	(void)inner->get_screen_transform();
	(void)outer->get_screen_transform();
	EXPECT_EQ(inner->get_screen_transform(), inner->get_final_transform());
	EXPECT_LE(count_text(capture, "SubViewport is not a child of a SubViewportContainer. get_screen_transform doesn't return the actual screen position."), 1);
	EXPECT_EQ(inner->get_popup_base_transform(), inner->get_final_transform());
	inner->set_embedding_subwindows(true);
	EXPECT_EQ(inner->get_popup_base_transform(), Transform2D());

	rs->op_calls.clear();
	tree->get_root()->remove_child(outer);
	for (const Array &args : rs->calls_of("viewport_set_active")) {
		EXPECT_FALSE(bool(args[1]));
	}
	// The viewport core and the sub-viewport each switch it off.
	EXPECT_EQ(rs->calls_of("viewport_set_active").size(), 4u);
	memdelete(outer);
	tree->finalize();
	memdelete(tree);
	MessageQueue::get_main_singleton()->flush();
	if (owned_queue) {
		memdelete(owned_queue);
	}
}

} // namespace sub_viewport_test

namespace sub_viewport_test {

class ViewportMousePositionTest : public WindowTest {};

TEST_F(ViewportMousePositionTest, TheRootSectionAsksTheDisplayServerOthersKeepTheirPointer) {
	features.insert(DisplayServer::FEATURE_MOUSE);
	ds->reply("mouse_get_position", Vector2i(130, 70));
	ASSERT_EQ(root()->get_section_root_viewport(), root());
	const Transform2D screen = root()->get_screen_transform_internal(true);
	EXPECT_EQ(root()->get_mouse_position(), screen.affine_inverse().xform(Vector2(130, 70)));

	// A sub-viewport outside any container is a section of its own: it
	// answers the last position its own mouse events left.
	SubViewport *sub = memnew(SubViewport);
	root()->add_child(sub);
	sub->_update_mouse_over(Vector2(7, 9));
	EXPECT_EQ(sub->get_mouse_position(), Vector2(7, 9));
	root()->remove_child(sub);
	memdelete(sub);
}

} // namespace sub_viewport_test
