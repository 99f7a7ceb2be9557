// Reloading a packed scene from its file refills the same state object.

#include "core/io/resource_loader_test_fixture.h"
#include "scene/resources/packed_scene.h"

// The test loader, for scene files.
class SceneTestFormatLoader : public TestFormatLoader {
public:
	bool handles_type(const String &p_type) const override { return p_type == "PackedScene"; }
	SceneTestFormatLoader() :
			TestFormatLoader("scn") {}
};

class PackedSceneReloadTest : public ResourceLoaderFixture {
protected:
	Ref<SceneTestFormatLoader> scene_loader;

	void SetUp() override {
		ResourceLoaderFixture::SetUp();
		ClassDB::register_class<PackedScene>();
		ClassDB::register_abstract_class<SceneState>();
		scene_loader.instantiate();
		ResourceLoader::add_resource_format_loader(scene_loader);
		scene_loader->load_func = [](const String &p_path, const String &, Error *r_error, bool, float *, ResourceFormatLoader::CacheMode) -> Ref<Resource> {
			// The file now holds Root with a child Added; the nodes carry ids 7 and 8.
			Ref<PackedScene> scene;
			scene.instantiate();
			const Ref<SceneState> s = scene->get_state();
			const int type = s->add_name("Node");
			const int root = s->add_node(-1, -1, type, s->add_name("Root"), -1, -1, 7);
			s->add_node(root, root, type, s->add_name("Added"), -1, -1, 8);
			scene->set_path_cache(p_path);
			if (r_error) {
				*r_error = OK;
			}
			return scene;
		};
	}
	void TearDown() override {
		ResourceLoader::remove_resource_format_loader(scene_loader);
		scene_loader.unref();
		ResourceLoaderFixture::TearDown();
	}
};

TEST_F(PackedSceneReloadTest, RefillsTheSameStateKeepingNodeIds) {
	Ref<PackedScene> scene;
	scene.instantiate();
	const Ref<SceneState> state = scene->get_state();
	const int name = state->add_name("Old");
	state->add_node(-1, -1, name, name, -1, -1, 1);
	scene->set_path_cache("res://level.scn");

	scene->reload_from_file();
	EXPECT_EQ(scene_loader->loads_of("res://level.scn"), 1);
	EXPECT_TRUE(scene->get_state() == state);
	ASSERT_EQ(state->get_node_count(), 2);
	EXPECT_EQ(state->get_node_name(1), StringName("Added"));
	EXPECT_EQ(to_std(state->get_path()), "res://level.scn");
	EXPECT_EQ(state->get_node_unique_id(0), 7);
	EXPECT_EQ(state->get_node_unique_id(1), 8);

	// Not a resource file path: nothing is loaded or changed.
	Ref<PackedScene> user_scene;
	user_scene.instantiate();
	user_scene->set_path_cache("user://save.scn");
	user_scene->reload_from_file();
	EXPECT_EQ(scene_loader->loads_of("user://save.scn"), 0);
	EXPECT_EQ(user_scene->get_state()->get_node_count(), 0);

	// A file that does not hold a scene changes nothing.
	scene_loader->load_func = nullptr;
	scene->reload_from_file();
	EXPECT_EQ(state->get_node_count(), 2);
}
