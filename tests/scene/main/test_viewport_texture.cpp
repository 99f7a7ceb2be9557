// ViewportTexture: binding by path from a local scene, the placeholder proxy
// that keeps one RID across rebinding, and the size answers.

#include "core/object/callable_method_pointer.h"
#include "core/object/message_queue.h"
#include "scene/main/scene_tree.h"
#include "scene/main/sub_viewport.h"
#include "scene/main/viewport_texture.h"
#include "scene/main/window.h"
#include "support/recording_rendering_server.h"
#include "test_utils.h"

#include <gtest/gtest.h>

namespace viewport_texture_test {

class ChangeCounter : public Object {
	OVCLASS(ChangeCounter, Object);

public:
	int count = 0;
	void bump() { count++; }
};

// A window-like viewport (not a sub-viewport) with the size update open.
class StretchProbeViewport : public Viewport {
	OVCLASS(StretchProbeViewport, Viewport);

public:
	int32_t get_window_id() const override { return -1; }
	void resize(const Vector2i &p_size, const Vector2 &p_override) { _set_size(p_size, p_override, true); }
};

class ViewportTextureTest : public ::testing::Test {
protected:
	ErrorCapture capture;
	RecordingRenderingServer *rs = nullptr;
	MessageQueue *owned_queue = nullptr;
	SceneTree *tree = nullptr;
	Node *scene = nullptr;
	SubViewport *sub = nullptr;
	Resource::DuplicateRemapCacheT remap;

	void SetUp() override {
		Node::_init_node_hrcr_count();
		owned_queue = MessageQueue::get_main_singleton() ? nullptr : memnew(MessageQueue);
		rs = memnew(RecordingRenderingServer);
		tree = memnew(SceneTree);
		tree->initialize();
		// A scene root with a sub-viewport named "Sub" and a plain node.
		scene = memnew(Node);
		scene->set_name("Scene");
		rs->reply("viewport_create", RID::from_uint64(70));
		rs->reply("viewport_get_texture", RID::from_uint64(71));
		sub = memnew(SubViewport);
		sub->set_name("Sub");
		scene->add_child(sub);
		Node *plain = memnew(Node);
		plain->set_name("Plain");
		scene->add_child(plain);
	}
	void TearDown() override {
		if (scene && !scene->is_inside_tree()) {
			memdelete(scene);
		}
		tree->finalize();
		memdelete(tree);
		MessageQueue::get_main_singleton()->flush();
		memdelete(rs);
		if (owned_queue) {
			memdelete(owned_queue);
		}
	}

	Ref<ViewportTexture> scene_texture() {
		Ref<ViewportTexture> texture;
		texture.instantiate();
		texture->configure_for_scene(scene, remap);
		return texture;
	}
};

TEST_F(ViewportTextureTest, BindsByPathWhenTheSceneIsReadyAndKeepsItsRid) {
	Ref<ViewportTexture> texture = scene_texture();
	ChangeCounter changes;
	texture->connect_changed(callable_mp(&changes, &ChangeCounter::bump));

	// Before binding the texture already has a proxy, over a placeholder.
	rs->reply("texture_2d_placeholder_create", RID::from_uint64(80));
	rs->reply("texture_proxy_create", RID::from_uint64(81));
	const RID rid = texture->get_rid();
	EXPECT_EQ(rid, RID::from_uint64(81));
	EXPECT_EQ(RID(rs->calls_of("texture_proxy_create").back()[0]), RID::from_uint64(80));

	// The scene is not ready yet: binding waits for its "ready".
	texture->set_viewport_path_in_scene(NodePath("Sub"));
	EXPECT_EQ(texture->get_viewport(), nullptr);
	EXPECT_EQ(texture->get_width(), 0);
	EXPECT_TRUE(capture.errors.empty());
	EXPECT_EQ(changes.count, 0);

	rs->op_calls.clear();
	tree->get_root()->add_child(scene);
	EXPECT_EQ(texture->get_viewport(), sub);
	EXPECT_EQ(changes.count, 1);
	ASSERT_EQ(rs->calls_of("texture_proxy_update").size(), 1u);
	EXPECT_EQ(RID(rs->calls_of("texture_proxy_update")[0][0]), RID::from_uint64(81));
	EXPECT_EQ(RID(rs->calls_of("texture_proxy_update")[0][1]), RID::from_uint64(71));
	ASSERT_EQ(rs->calls_of("free_rid").size(), 1u);
	EXPECT_EQ(RID(rs->calls_of("free_rid")[0][0]), RID::from_uint64(80));
	EXPECT_EQ(texture->get_rid(), rid);
	EXPECT_EQ(texture->get_size(), Vector2(512, 512));

	// The same path again does nothing.
	texture->set_viewport_path_in_scene(NodePath("Sub"));
	EXPECT_EQ(changes.count, 1);
	EXPECT_EQ(texture->get_viewport(), sub);

	// Renaming the viewport gives the bound texture the new path.
	sub->set_name("Renamed");
	EXPECT_EQ(texture->get_viewport_path_in_scene(), NodePath("Renamed"));
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(ViewportTextureTest, APathWithoutAViewportLeavesTheTextureUnbound) {
	tree->get_root()->add_child(scene);
	Ref<ViewportTexture> texture = scene_texture();
	texture->set_viewport_path_in_scene(NodePath("Plain"));
	EXPECT_EQ(count_text(capture, "Path to node does not point to a viewport: 'Plain'."), 1);
	EXPECT_EQ(texture->get_viewport(), nullptr);
	// Still waiting for a rebind: unbound access is silent.
	capture.clear();
	EXPECT_EQ(texture->get_width(), 0);
	EXPECT_TRUE(capture.errors.empty());

	texture->set_viewport_path_in_scene(NodePath("Missing"));
	EXPECT_EQ(count_text(capture, "Path to node is invalid: 'Missing'."), 1);

	// An empty path ends the wait: access reports the missing viewport.
	capture.clear();
	texture->set_viewport_path_in_scene(NodePath());
	EXPECT_EQ(texture->get_height(), 0);
	EXPECT_EQ(texture->get_size(), Vector2());
	EXPECT_EQ(texture->get_image(), Ref<Image>());
	EXPECT_EQ(count_text(capture, "Viewport Texture must be set to use it."), 3);
}

TEST_F(ViewportTextureTest, AFreedViewportLeavesItsTexturesUnbound) {
	tree->get_root()->add_child(scene);
	Ref<ViewportTexture> texture = scene_texture();
	texture->set_viewport_path_in_scene(NodePath("Sub"));
	ASSERT_EQ(texture->get_viewport(), sub);
	Ref<ViewportTexture> own = sub->get_texture();
	scene->remove_child(sub);
	memdelete(sub);
	EXPECT_EQ(texture->get_viewport(), nullptr);
	EXPECT_EQ(own->get_viewport(), nullptr);
	EXPECT_EQ(own->get_width(), 0);
	// A texture released after its viewport leaves no dangling entry.
	texture.unref();
	own.unref();
}

TEST_F(ViewportTextureTest, SizeOfAStretchedViewportRoundsUpWhileWidthTruncates) {
	StretchProbeViewport *vp = memnew(StretchProbeViewport);
	vp->resize(Vector2i(3, 3), Vector2(2, 2));
	const Ref<ViewportTexture> texture = vp->get_texture();
	EXPECT_EQ(texture->get_width(), 4);
	EXPECT_EQ(texture->get_height(), 4);
	EXPECT_EQ(texture->get_size(), Vector2(5, 5));
	EXPECT_FALSE(texture->has_alpha());
	// A sub-viewport reports its size unscaled.
	sub->set_size_2d_override_stretch(true);
	sub->set_size_2d_override(Vector2i(2, 2));
	sub->set_size(Vector2i(3, 3));
	EXPECT_EQ(sub->get_texture()->get_size(), Vector2(3, 3));
	EXPECT_EQ(sub->get_texture()->get_width(), 3);
	memdelete(vp);
}

} // namespace viewport_texture_test
