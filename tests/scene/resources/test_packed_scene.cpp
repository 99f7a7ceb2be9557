// The least packed scene: a new scene cannot be instantiated and says why;
// edit states are refused.

#include "scene/main/node.h"
#include "scene/resources/packed_scene.h"
#include "test_utils.h"

#include <gtest/gtest.h>

TEST(PackedSceneTest, AnEmptySceneAndEditStatesGiveNoNodes) {
	ErrorCapture capture;
	Ref<PackedScene> scene;
	scene.instantiate();
	EXPECT_FALSE(scene->can_instantiate());
	ASSERT_TRUE(scene->get_state().is_valid());
	EXPECT_EQ(scene->get_state()->get_node_count(), 0);

	EXPECT_EQ(scene->instantiate(), nullptr);
	EXPECT_EQ(count_text(capture, "Failed to instantiate scene state of \"\", node count is 0. Make sure the PackedScene resource is valid."), 1);
	EXPECT_EQ(count_text(capture, "Condition \"nc == 0\" is true. Returning: nullptr"), 1);

	capture.clear();
	for (const PackedScene::GenEditState state : { PackedScene::GEN_EDIT_STATE_INSTANCE, PackedScene::GEN_EDIT_STATE_MAIN, PackedScene::GEN_EDIT_STATE_MAIN_INHERITED }) {
		EXPECT_EQ(scene->instantiate(state), nullptr);
	}
	EXPECT_EQ(count_text(capture, "Edit state is only for editors, does not work without tools compiled."), 3);
	EXPECT_EQ(count_text(capture, "Condition \"p_edit_state != GEN_EDIT_STATE_DISABLED\" is true. Returning: nullptr"), 3);
}
