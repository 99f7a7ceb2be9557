// The text format's reader on scene files: nodes with every field,
// connections, editable instances, placeholders and inheritance, read into
// the scene state of a packed scene.

#include "scene/resources/resource_format_text.h"

#include "scene/main/node.h"
#include "tests/scene/resources/text_resource_test_fixture.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::string> text_scene_names(const Vector<StringName> &p_names) {
	std::vector<std::string> out;
	for (const StringName &name : p_names) {
		out.push_back(to_std(String(name)));
	}
	return out;
}

} // namespace

class TextSceneLoaderTest : public TextResourceFixture {
protected:
	void SetUp() override {
		TextResourceFixture::SetUp();
		put("inner.ovscn", "[ov_scene format=3]\n\n[node name=\"In\" type=\"Node\"]\n");
	}

	Ref<SceneState> load_state(const std::string &p_name, const std::string &p_text, ResourceFormatLoader::CacheMode p_mode = ResourceFormatLoader::CACHE_MODE_IGNORE) {
		Error err = FAILED;
		Ref<PackedScene> scene = put_and_load(p_name, p_text, &err, p_mode);
		EXPECT_EQ(err, OK);
		if (scene.is_null()) {
			ADD_FAILURE() << "no scene";
			return Ref<SceneState>();
		}
		return scene->get_state();
	}
};

TEST_F(TextSceneLoaderTest, NodesConnectionsAndEditableInstances) {
	const std::string text =
			"[ov_scene format=3]\n\n"
			"[ext_resource type=\"PackedScene\" path=\"res://inner.ovscn\" id=\"1\"]\n\n"
			"[sub_resource type=\"BinaryBagResource\" id=\"s\"]\nv_n = 1\n\n"
			"[node name=\"Root\" type=\"Node\" unique_id=5]\n"
			"v_sub = SubResource(\"s\")\n"
			"target = NodePath(\"Child\")\n\n"
			"[node name=\"Child\" type=\"Node\" parent=\".\" index=\"2\" groups=[\"b\", \"a\"] node_paths=PackedStringArray(\"target\") parent_id_path=PackedInt32Array(5)]\n"
			"target = NodePath(\"..\")\n"
			"plain = 3\n\n"
			"[node name=\"Inst\" parent=\".\" instance=ExtResource(\"1\") unique_id=-3 index=1]\n\n"
			"[node name=\"Extra\" parent=\"Inst\"]\n"
			"v = 1\n\n"
			"[node name=\"Typed\" type=\"Node\" parent=\"Inst\" owner=\".\" owner_uid_path=PackedInt32Array(5)]\n\n"
			"[node name=\"Ph\" parent=\".\" instance_placeholder=\"res://ph.ovscn\"]\n\n"
			"[node name=\"Both\" parent=\".\" instance=ExtResource(\"1\") instance_placeholder=\"res://ph2.ovscn\"]\n\n"
			"[connection signal=\"ready\" from=\"Child\" to=\".\" method=\"_on\" flags=3 unbinds=1 binds=[1, \"x\"] from_uid_path=PackedInt32Array(1, 2)]\n"
			"[connection signal=\"s2\" from=\"./Child/../Child\" to=\".\" method=\"m\"]\n\n"
			"[editable path=\"Inst/./Sub\"]\n";
	Ref<SceneState> state = load_state("full.ovscn", text, ResourceFormatLoader::CACHE_MODE_REUSE);
	ASSERT_TRUE(state.is_valid());
	ASSERT_EQ(state->get_node_count(), 7);

	const struct {
		const char *name;
		const char *type;
		const char *parent;
		const char *owner;
		int index;
		int32_t unique_id;
		bool placeholder;
		const char *placeholder_path;
		bool instance;
	} nodes[] = {
		{ "Root", "Node", "", "", -1, 5, false, "", false },
		{ "Child", "Node", ".", ".", 2, 0, false, "", false },
		{ "Inst", "", ".", ".", 1, -3, false, "", true },
		{ "Extra", "", "./Inst", "", -1, 0, false, "", false },
		{ "Typed", "Node", "./Inst", ".", -1, 0, false, "", false },
		{ "Ph", "", ".", ".", -1, 0, true, "res://ph.ovscn", false },
		{ "Both", "", ".", ".", -1, 0, true, "res://ph2.ovscn", false },
	};
	for (int i = 0; i < 7; i++) {
		SCOPED_TRACE(nodes[i].name);
		EXPECT_EQ(state->get_node_name(i), StringName(nodes[i].name));
		EXPECT_EQ(String(state->get_node_type(i)), nodes[i].type);
		EXPECT_EQ(String(state->get_node_path(i, true)), nodes[i].parent);
		EXPECT_EQ(String(state->get_node_owner_path(i)), nodes[i].owner);
		EXPECT_EQ(state->get_node_index(i), nodes[i].index);
		EXPECT_EQ(state->get_node_unique_id(i), nodes[i].unique_id);
		EXPECT_EQ(state->is_node_instance_placeholder(i), nodes[i].placeholder);
		EXPECT_EQ(state->get_node_instance_placeholder(i), nodes[i].placeholder_path);
		EXPECT_EQ(state->get_node_instance(i).is_valid(), nodes[i].instance);
	}
	EXPECT_EQ(state->get_node_parent_id_path(1), Vector<int32_t>({ 5 }));
	EXPECT_EQ(state->get_node_owner_id_path(4), Vector<int32_t>({ 5 }));
	EXPECT_EQ(state->get_node_instance(2)->get_path(), "res://inner.ovscn");
	EXPECT_EQ(text_scene_names(state->get_node_groups(1)), (std::vector<std::string>{ "b", "a" }));

	// Properties in file order; the node-path set marks its properties.
	ASSERT_EQ(state->get_node_property_count(0), 2);
	EXPECT_EQ(state->get_node_property_name(0, 0), StringName("v_sub"));
	Ref<BinaryBagResource> sub = res_of(state->get_node_property_value(0, 0));
	ASSERT_TRUE(sub.is_valid());
	EXPECT_EQ(sub->take("v_n"), Variant(1));
	EXPECT_EQ(sub->get_path(), "res://full.ovscn::s");
	EXPECT_TRUE(state->get_node_deferred_nodepath_properties(0).is_empty());
	ASSERT_EQ(state->get_node_property_count(1), 2);
	EXPECT_EQ(state->get_node_property_value(1, 1), Variant(3));
	EXPECT_EQ(state->get_node_deferred_nodepath_properties(1), Vector<String>({ "target" }));

	ASSERT_EQ(state->get_connection_count(), 2);
	EXPECT_EQ(state->get_connection_signal(0), StringName("ready"));
	EXPECT_EQ(String(state->get_connection_source(0)), "Child");
	EXPECT_EQ(String(state->get_connection_target(0)), ".");
	EXPECT_EQ(state->get_connection_method(0), StringName("_on"));
	EXPECT_EQ(state->get_connection_flags(0), 3);
	EXPECT_EQ(state->get_connection_unbinds(0), 1);
	EXPECT_TRUE(Variant(state->get_connection_binds(0)).hash_compare(Array({ 1, "x" })));
	EXPECT_EQ(state->get_connection_source_id_path(0), Vector<int32_t>({ 1, 2 }));
	EXPECT_TRUE(state->get_connection_target_id_path(0).is_empty());
	// Defaults, and paths simplified.
	EXPECT_EQ(state->get_connection_flags(1), Object::CONNECT_PERSIST);
	EXPECT_EQ(state->get_connection_unbinds(1), 0);
	EXPECT_EQ(String(state->get_connection_source(1)), "Child");

	ASSERT_EQ(state->get_editable_instances().size(), 1);
	EXPECT_EQ(String(state->get_editable_instances()[0]), "Inst/Sub");
	EXPECT_EQ(state->get_path(), "res://full.ovscn");
}

// The first node with an instance and no parent makes the scene inherit that
// scene; its record then has no instance.
TEST_F(TextSceneLoaderTest, InheritedScene) {
	Ref<SceneState> state = load_state("inherits.ovscn",
			"[ov_scene format=3]\n\n"
			"[ext_resource type=\"PackedScene\" path=\"res://inner.ovscn\" id=\"1\"]\n\n"
			"[node name=\"Root\" instance=ExtResource(\"1\")]\n"
			"v = 2\n\n"
			"[node name=\"Added\" type=\"Node\" parent=\".\"]\n");
	ASSERT_TRUE(state.is_valid());
	ASSERT_EQ(state->get_node_count(), 2);
	// The root reports the inherited scene through the base scene, not an instance of its own.
	EXPECT_EQ(String(state->get_node_owner_path(0)), "");
	EXPECT_EQ(String(state->get_node_owner_path(1)), ".");
	Ref<SceneState> base = state->get_base_scene_state();
	ASSERT_TRUE(state->get_node_instance(0).is_valid());
	EXPECT_EQ(state->get_node_instance(0)->get_state(), base);
	ASSERT_TRUE(base.is_valid());
	EXPECT_EQ(base->get_node_name(0), StringName("In"));
}

// A missing external scene: with the abort setting on, a node property that
// names it reads as null and the scene still loads.
TEST_F(TextSceneLoaderTest, MissingResourceInANodeProperty) {
	ResourceLoader::set_abort_on_missing_resources(true);
	put("gone_user.ovscn",
			"[ov_scene format=3]\n\n"
			"[ext_resource type=\"BinaryBagResource\" path=\"res://gone.ovres\" id=\"1\"]\n\n"
			"[node name=\"Root\" type=\"Node\"]\n"
			"v = ExtResource(\"1\")\n"
			"w = 2\n");
	ErrorCapture capture;
	Error err = FAILED;
	Ref<PackedScene> scene = load_text("res://gone_user.ovscn", &err);
	EXPECT_EQ(err, OK);
	ASSERT_TRUE(scene.is_valid());
	Ref<SceneState> state = scene->get_state();
	ASSERT_EQ(state->get_node_property_count(0), 2);
	EXPECT_EQ(state->get_node_property_value(0, 0).get_type(), Variant::NIL);
	EXPECT_EQ(state->get_node_property_value(0, 1), Variant(2));
	EXPECT_EQ(count_text(capture, "res://gone_user.ovscn:6 - Parse Error: [ext_resource] referenced non-existent resource at: res://gone.ovres."), 1);
}

// A text scene, with an instanced scene that is itself a text file, loads and
// instantiates into the tree it describes.
TEST_F(TextSceneLoaderTest, LoadedSceneInstantiates) {
	ClassDB::register_class<Node>();
	const std::string text =
			"[ov_scene format=3]\n\n"
			"[ext_resource type=\"PackedScene\" path=\"res://inner.ovscn\" id=\"1\"]\n\n"
			"[sub_resource type=\"BinaryBagResource\" id=\"s\"]\nv_n = 1\n\n"
			"[node name=\"Root\" type=\"Node\"]\n"
			"metadata/res = SubResource(\"s\")\n\n"
			"[node name=\"Child\" type=\"Node\" parent=\".\" groups=[\"g\"]]\n"
			"metadata/count = 3\n\n"
			"[node name=\"Inst\" parent=\".\" instance=ExtResource(\"1\")]\n\n"
			"[node name=\"Deep\" type=\"Node\" parent=\"Child\"]\n\n"
			"[connection signal=\"renamed\" from=\"Child\" to=\".\" method=\"propagate_notification\" binds=[7]]\n";
	Ref<PackedScene> scene = put_and_load("tree.ovscn", text, nullptr, ResourceFormatLoader::CACHE_MODE_REUSE);
	ASSERT_TRUE(scene.is_valid());
	Node *root = scene->instantiate();
	ASSERT_NE(root, nullptr);
	EXPECT_EQ(String(root->get_name()), "Root");
	EXPECT_EQ(root->get_scene_file_path(), "res://tree.ovscn");
	Ref<BinaryBagResource> res = res_of(root->get_meta("res"));
	ASSERT_TRUE(res.is_valid());
	EXPECT_EQ(res->take("v_n"), Variant(1));

	ASSERT_EQ(root->get_child_count(), 2);
	Node *child = root->get_child(0);
	EXPECT_EQ(String(child->get_name()), "Child");
	EXPECT_EQ(child->get_owner(), root);
	EXPECT_TRUE(child->is_in_group("g"));
	EXPECT_EQ(child->get_meta("count"), Variant(3));
	ASSERT_EQ(child->get_child_count(), 1);
	EXPECT_EQ(String(child->get_child(0)->get_name()), "Deep");
	EXPECT_EQ(child->get_child(0)->get_owner(), root);

	Node *inst = root->get_child(1);
	EXPECT_EQ(String(inst->get_name()), "Inst");
	EXPECT_EQ(inst->get_scene_file_path(), "res://inner.ovscn");
	EXPECT_EQ(inst->get_owner(), root);

	List<Object::Connection> connections;
	child->get_signal_connection_list("renamed", &connections);
	ASSERT_EQ(connections.size(), 1);
	EXPECT_EQ(connections.front()->get().callable.get_object(), root);
	EXPECT_EQ(String(connections.front()->get().callable.get_method()), "propagate_notification");
	EXPECT_TRUE(Variant(connections.front()->get().callable.get_bound_arguments()).hash_compare(Array({ 7 })));
	memdelete(root);
}
