// The packed scene resource: a new scene cannot be instantiated and says why;
// edit states are refused; paths reach the state; the bundled property and
// the bindings.

#include "core/object/class_db.h"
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

namespace {

// A bundled scene of p_count nodes named N0, N1, ... under the first, with
// node ids 10, 11, ...
Dictionary ps_bundled_chain(int p_count) {
	Ref<SceneState> s;
	s.instantiate();
	const int type = s->add_name("Node");
	for (int i = 0; i < p_count; i++) {
		const int name = s->add_name(vformat("N%d", i));
		s->add_node(i == 0 ? -1 : 0, i == 0 ? -1 : 0, type, name, -1, -1, 10 + i);
	}
	return s->get_bundled_scene();
}

} // namespace

TEST(PackedSceneTest, PathsReachTheState) {
	Ref<PackedScene> scene;
	scene.instantiate();
	EXPECT_EQ(to_std(scene->get_state()->get_path()), "");
	scene->set_path("res://a.ovscn");
	EXPECT_EQ(to_std(scene->get_state()->get_path()), "res://a.ovscn");
	scene->set_path_cache("res://b.ovscn");
	EXPECT_EQ(to_std(scene->get_state()->get_path()), "res://b.ovscn");
	scene->set_path("");

	EXPECT_EQ(to_std(scene->get_base_extension()), "scn");
	EXPECT_FALSE(scene->editor_can_reload_from_file());

	// reset_state empties the scene but keeps the state object and its path.
	scene->_set_bundled_scene(ps_bundled_chain(2));
	scene->get_state()->set_path("res://kept.ovscn");
	const Ref<SceneState> state = scene->get_state();
	EXPECT_TRUE(scene->can_instantiate());
	scene->reset_state();
	EXPECT_TRUE(scene->get_state() == state);
	EXPECT_EQ(state->get_node_count(), 0);
	EXPECT_EQ(to_std(state->get_path()), "res://kept.ovscn");
}

TEST(PackedSceneTest, BundledPropertyAndBindings) {
	ClassDB::register_class<Resource>();
	ClassDB::register_class<PackedScene>();
	ClassDB::register_abstract_class<SceneState>();

	List<MethodInfo> methods;
	ClassDB::get_method_list("PackedScene", &methods, true);
	std::vector<std::string> method_names;
	for (const MethodInfo &m : methods) {
		method_names.push_back(to_std(m.name));
	}
	EXPECT_EQ(method_names, (std::vector<std::string>{ "pack", "instantiate", "can_instantiate", "_set_bundled_scene", "_get_bundled_scene", "get_state" }));
	EXPECT_EQ(ClassDB::get_integer_constant("PackedScene", "GEN_EDIT_STATE_INSTANCE"), 1);
	EXPECT_EQ(ClassDB::get_integer_constant_enum("PackedScene", "GEN_EDIT_STATE_MAIN"), StringName("GenEditState"));

	Ref<PackedScene> scene;
	scene.instantiate();
	List<PropertyInfo> props;
	scene->get_property_list(&props);
	const List<PropertyInfo>::Element *bundled_at = props.front();
	while (bundled_at && bundled_at->get().name != "_bundled") {
		bundled_at = bundled_at->next();
	}
	ASSERT_TRUE(bundled_at && bundled_at->prev());
	const PropertyInfo &bundled = bundled_at->get();
	const PropertyInfo &category = bundled_at->prev()->get();
	EXPECT_EQ(to_std(bundled.name), "_bundled");
	EXPECT_EQ(bundled.type, Variant::DICTIONARY);
	EXPECT_EQ(bundled.usage, uint32_t(PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_INTERNAL));
	EXPECT_EQ(to_std(category.name), "PackedScene");
	EXPECT_EQ(category.usage, uint32_t(PROPERTY_USAGE_CATEGORY));

	// Reading _bundled and setting it on a new scene gives the same scene.
	scene->_set_bundled_scene(ps_bundled_chain(3));
	Ref<PackedScene> copy;
	copy.instantiate();
	copy->set("_bundled", scene->get("_bundled"));
	EXPECT_EQ(copy->get_state()->get_node_count(), 3);
	EXPECT_TRUE(copy->_get_bundled_scene() == ps_bundled_chain(3));
}
