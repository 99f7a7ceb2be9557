// A packed scene stored by the binary format through its bundled dictionary
// reads back as the same scene.

#include "core/io/binary_resource_test_fixture.h"
#include "scene/resources/packed_scene.h"

class PackedSceneBinaryTest : public BinaryResourceFixture {
protected:
	void SetUp() override {
		BinaryResourceFixture::SetUp();
		ClassDB::register_class<PackedScene>();
		ClassDB::register_abstract_class<SceneState>();
		ClassDB::add_resource_base_extension("scn", "PackedScene");
	}
};

TEST_F(PackedSceneBinaryTest, BundledSceneSurvivesTheBinaryFormat) {
	Ref<PackedScene> scene;
	scene.instantiate();
	const Ref<SceneState> s = scene->get_state();
	const int n_node = s->add_name("Node");
	const int n_root = s->add_name("Root");
	const int n_child = s->add_name("Child");
	const int n_prop = s->add_name("prop");
	const int n_target = s->add_name("target");
	const int n_group = s->add_name("group");
	const int n_sig = s->add_name("sig");
	const int n_meth = s->add_name("meth");
	const int v_number = s->add_value(3.5);
	const int v_path = s->add_value(NodePath("../Child"));
	const int v_bind = s->add_value("bound");
	const int holder = s->add_node_path(NodePath("Sub/Holder"), Vector<int32_t>{ 4, 5 });
	const int root = s->add_node(-1, -1, n_node, n_root, -1, -1, 1);
	const int child = s->add_node(root, root, n_node, n_child, -1, 2, 2);
	s->add_node(holder, root, SceneState::TYPE_INSTANTIATED, n_child, -1, -1, 0);
	s->add_node_property(child, n_prop, v_number);
	s->add_node_property(child, n_target, v_path, true);
	s->add_node_group(child, n_group);
	s->add_connection(child, holder, n_sig, n_meth, 2, 1, Vector<int32_t>{ v_bind });
	s->add_editable_instance(NodePath("Sub"));
	const Dictionary expected = s->get_bundled_scene();

	EXPECT_EQ(binary_saver->save(scene, "res://level.scn", 0), OK);
	Error err = FAILED;
	const Ref<PackedScene> loaded = load_file("res://level.scn", ResourceFormatLoader::CACHE_MODE_REUSE, &err);
	EXPECT_EQ(err, OK);
	ASSERT_TRUE(loaded.is_valid());
	EXPECT_TRUE(loaded->get_state()->get_bundled_scene() == expected);
	EXPECT_EQ(to_std(loaded->get_path()), "res://level.scn");
	EXPECT_EQ(to_std(loaded->get_state()->get_path()), "res://level.scn");
	EXPECT_EQ(to_std(String(loaded->get_state()->get_connection_target(0))), "Sub/Holder");
}
