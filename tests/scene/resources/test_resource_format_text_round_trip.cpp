// Text files written, read back and written again give the same bytes, for
// resources holding every value type, sub-resources and external resources,
// and for scenes with instances, connections and editable instances; the id
// rewrite keeps every byte after the header. One scene saved in the binary
// and in the text format instantiates to equal trees from either file.

#include "tests/scene/resources/text_saver_test_fixture.h"

#include "core/io/resource_format_binary.h"
#include "core/math/aabb.h"
#include "core/math/basis.h"
#include "core/math/color.h"
#include "core/math/plane.h"
#include "core/math/projection.h"
#include "core/math/quaternion.h"
#include "core/math/rect2.h"
#include "core/math/rect2i.h"
#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"
#include "core/math/vector2.h"
#include "core/math/vector2i.h"
#include "core/math/vector3.h"
#include "core/math/vector3i.h"
#include "core/math/vector4.h"
#include "core/math/vector4i.h"
#include "core/variant/typed_array.h"
#include "core/variant/typed_dictionary.h"
#include "scene/main/node.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// One value of every type the text notation stores, under "v_" names.
void put_every_value(const Ref<TextSaveBag> &p_bag, const Ref<Resource> &p_sub, const Ref<Resource> &p_ext) {
	p_bag->put("v_nil", Variant());
	p_bag->put("v_bool", true);
	p_bag->put("v_int", int64_t(-9223372036854775807LL - 1));
	p_bag->put("v_int_big", int64_t(9007199254740993LL));
	p_bag->put("v_float", 0.1);
	p_bag->put("v_float_tiny", 4.9406564584124654e-324);
	p_bag->put("v_float_neg_zero", -0.0);
	p_bag->put("v_float_inf", std::numeric_limits<double>::infinity());
	p_bag->put("v_float_neg_inf", -std::numeric_limits<double>::infinity());
	p_bag->put("v_string", String::utf8("line\nbreak \"quoted\" \\ tab\t \xc3\xa9 \xf0\x9f\x98\x80"));
	p_bag->put("v_vector2", Vector2(1.5f, -0.1f));
	p_bag->put("v_vector2i", Vector2i(-3, 4));
	p_bag->put("v_rect2", Rect2(1, 2, 3.25f, 4));
	p_bag->put("v_rect2i", Rect2i(1, -2, 3, 4));
	p_bag->put("v_vector3", Vector3(0.3f, 1e-7f, 3e30f));
	p_bag->put("v_vector3i", Vector3i(1, 2, -3));
	p_bag->put("v_transform2d", Transform2D(0.5f, Vector2(3, 4)));
	p_bag->put("v_vector4", Vector4(1, 2, 3, 4.5f));
	p_bag->put("v_vector4i", Vector4i(1, -2, 3, 4));
	p_bag->put("v_plane", Plane(Vector3(0, 1, 0), 2.5f));
	p_bag->put("v_quaternion", Quaternion(0.1f, 0.2f, 0.3f, 0.9f));
	p_bag->put("v_aabb", AABB(Vector3(1, 2, 3), Vector3(4, 5, 6)));
	p_bag->put("v_basis", Basis(Vector3(0, 1, 0), 0.7f));
	p_bag->put("v_transform3d", Transform3D(Basis(Vector3(1, 0, 0), 0.3f), Vector3(1, 2, 3)));
	Projection proj;
	proj.columns[2].x = 0.25f;
	p_bag->put("v_projection", proj);
	p_bag->put("v_color", Color(0.1f, 0.2f, 0.3f, 0.4f));
	p_bag->put("v_string_name", StringName("a name"));
	p_bag->put("v_node_path", NodePath("../a/b:c:d"));
	p_bag->put("v_sub", p_sub);
	p_bag->put("v_ext", p_ext);

	Dictionary dict;
	dict["key"] = 1;
	dict[2] = Variant(p_sub.ptr());
	dict[Vector2(1, 2)] = Array();
	p_bag->put("v_dictionary", dict);
	TypedDictionary<String, int> typed_dict;
	typed_dict["one"] = 1;
	p_bag->put("v_typed_dictionary", typed_dict);
	Array arr;
	arr.push_back(1);
	arr.push_back("two");
	arr.push_back(Variant(p_ext.ptr()));
	Array inner;
	inner.push_back(3.5);
	arr.push_back(inner);
	p_bag->put("v_array", arr);
	TypedArray<int> typed_arr;
	typed_arr.push_back(7);
	p_bag->put("v_typed_array", typed_arr);

	PackedByteArray bytes;
	for (int i = 0; i < 40; i++) {
		bytes.push_back(uint8_t(i * 7));
	}
	p_bag->put("v_bytes", bytes);
	PackedInt32Array i32;
	i32.push_back(-2147483647 - 1);
	i32.push_back(5);
	p_bag->put("v_int32s", i32);
	PackedInt64Array i64;
	i64.push_back(int64_t(1) << 40);
	p_bag->put("v_int64s", i64);
	PackedFloat32Array f32;
	f32.push_back(0.1f);
	f32.push_back(-2.5f);
	p_bag->put("v_float32s", f32);
	PackedFloat64Array f64;
	f64.push_back(0.1);
	f64.push_back(1e300);
	p_bag->put("v_float64s", f64);
	PackedStringArray strings;
	strings.push_back("a");
	strings.push_back(String::utf8("\"b\"\n"));
	p_bag->put("v_strings", strings);
	PackedVector2Array v2s;
	v2s.push_back(Vector2(1, 2));
	p_bag->put("v_vector2s", v2s);
	PackedVector3Array v3s;
	v3s.push_back(Vector3(1, 2, 3));
	p_bag->put("v_vector3s", v3s);
	PackedColorArray colors;
	colors.push_back(Color(1, 0.5f, 0.25f, 1));
	p_bag->put("v_colors", colors);
}

bool has_line_in(const std::string &p_text, const std::string &p_line) {
	return ("\n" + p_text).find("\n" + p_line + "\n") != std::string::npos;
}

} // namespace

TEST_F(TextSaverFixture, ResourceWithEveryValueTypeWritesTheSameBytesAfterReading) {
	Ref<TextSaveBag> ext = bag();
	ext->put("v_x", 1);
	ext->set_path("res://ext.ovres");
	ASSERT_FALSE(save_text(ext, "ext.ovres").empty());

	Ref<TextSaveBag> sub = bag();
	Ref<TextSaveBag> sub_of_sub = bag();
	sub_of_sub->put("v_y", 2);
	sub->put("v_inner", sub_of_sub);
	sub->put("v_self", sub);
	Ref<TextSaveBag> main = bag();
	put_every_value(main, sub, ext);

	for (const bool newer : { false, true }) {
		if (newer) {
			// Values that only the newer notation stores.
			PackedByteArray bytes;
			bytes.resize(100);
			for (int i = 0; i < 100; i++) {
				bytes.set(i, uint8_t(255 - i));
			}
			main->put("v_bytes", bytes);
			PackedVector4Array v4s;
			v4s.push_back(Vector4(1, 2, 3, 4));
			main->put("v_vector4s", v4s);
		}
		const std::string first = save_text(main, "every.ovres");
		EXPECT_NE(first.find(newer ? "format=4]" : "format=3]"), std::string::npos);

		Error err = FAILED;
		const Ref<Resource> loaded = load_text("every.ovres", &err);
		ASSERT_EQ(err, OK) << first;
		ASSERT_TRUE(loaded.is_valid());
		EXPECT_EQ(save_text(loaded, "every_again.ovres"), first);

		// The values themselves came back, not only their text.
		List<PropertyInfo> props;
		main->get_property_list(&props);
		for (const PropertyInfo &pi : props) {
			if (!String(pi.name).begins_with("v_")) {
				continue;
			}
			const Variant a = main->get(pi.name);
			const Variant b = loaded->get(pi.name);
			if (a.get_type() == Variant::OBJECT || a.get_type() == Variant::DICTIONARY || a.get_type() == Variant::ARRAY) {
				continue; // Resources load as new objects.
			}
			if (a.get_type() == Variant::FLOAT && std::signbit(double(a)) != std::signbit(double(b))) {
				ADD_FAILURE() << to_std(pi.name) << " lost its sign";
			}
			EXPECT_EQ(a.get_type(), b.get_type()) << to_std(pi.name);
			EXPECT_TRUE(a == b) << to_std(pi.name) << ": " << to_std(a.stringify()) << " became " << to_std(b.stringify());
		}
		if (::testing::Test::HasFailure()) {
			return;
		}
		// Sub-resource with a self reference and a resource inside it.
		const Ref<Resource> loaded_sub(Object::cast_to<Resource>(loaded->get("v_sub").get_validated_object()));
		ASSERT_TRUE(loaded_sub.is_valid());
		EXPECT_EQ(loaded_sub->get("v_self").get_validated_object(), loaded_sub.ptr());
		loaded_sub->set("v_self", Variant());
		EXPECT_EQ(loaded_sub->get_scene_unique_id(), sub->get_scene_unique_id());
		// External resource: the file's own resource.
		const Ref<Resource> loaded_ext(Object::cast_to<Resource>(loaded->get("v_ext").get_validated_object()));
		ASSERT_TRUE(loaded_ext.is_valid());
		EXPECT_EQ(loaded_ext->get_path(), "res://ext.ovres");
	}
	sub->put("v_self", Variant());
}

TEST_F(TextSaverFixture, SceneWithInstancesConnectionsAndEditablesWritesTheSameBytesAfterReading) {
	Ref<PackedScene> inst;
	inst.instantiate();
	{
		Ref<SceneState> ist = inst->get_state();
		ist->add_node(-1, -1, ist->add_name("Node"), ist->add_name("InstRoot"), -1, -1, 12);
	}
	inst->set_path("res://inst.ovscn");
	ASSERT_FALSE(save_text(inst, "inst.ovscn").empty());

	Ref<TextSaveBag> sub = bag();
	sub->put("v_x", 1);

	Ref<PackedScene> scene;
	scene.instantiate();
	Ref<SceneState> st = scene->get_state();
	const int n_node = st->add_name("Node");
	const int root = st->add_node(-1, -1, n_node, st->add_name("Root"), -1, -1, 0);
	st->add_node_property(root, st->add_name("v"), st->add_value(3));
	st->add_node_property(root, st->add_name("res"), st->add_value(Variant(sub.ptr())));
	const int child = st->add_node(root, root, n_node, st->add_name("Child \"q\""), -1, 2, -5);
	st->add_node_group(child, st->add_name("beta"));
	st->add_node_group(child, st->add_name("alpha"));
	st->add_node_property(child, st->add_name("target"), st->add_value(NodePath("..")), true);
	const int instanced = st->add_node(child, root, SceneState::TYPE_INSTANTIATED, st->add_name("Inst"), st->add_value(Variant(inst.ptr())), -1, 77);
	st->add_node(root, root, n_node, st->add_name("Holder"), st->add_value("res://ph.ovscn") | SceneState::FLAG_INSTANCE_IS_PLACEHOLDER, -1, 0);
	// A node of the instanced scene that only adds properties, reached by path.
	Vector<int32_t> id_path;
	id_path.push_back(-5);
	id_path.push_back(77);
	const int by_path = st->add_node_path(NodePath("Child/Inst"), id_path) | SceneState::FLAG_REF_IS_PATH;
	const int extra = st->add_node(by_path, -1, SceneState::TYPE_INSTANTIATED, st->add_name("InstRoot"), -1, -1, 0);
	st->add_node_property(extra, st->add_name("w"), st->add_value("x"));
	st->add_connection(child, root, st->add_name("ready"), st->add_name("_on"), Object::CONNECT_PERSIST, 0, Vector<int32_t>());
	Vector<int32_t> binds;
	binds.push_back(st->add_value(5));
	binds.push_back(st->add_value(Variant(sub.ptr())));
	st->add_connection(by_path, instanced, st->add_name("sig"), st->add_name("meth"), Object::CONNECT_DEFERRED, 1, binds);
	st->add_editable_instance(NodePath("Child/Inst"));

	const std::string first = save_text(scene, "scene.ovscn");
	EXPECT_NE(first.find("[node name=\"InstRoot\" parent=\"Child/Inst\" parent_id_path=PackedInt32Array(-5, 77)]\n"), std::string::npos) << first;
	EXPECT_NE(first.find("[connection signal=\"sig\" from=\"Child/Inst\" to=\"Child \\\"q\\\"/Inst\" method=\"meth\" flags=1 from_uid_path=PackedInt32Array(-5, 77) unbinds=1 binds= [5, SubResource(\""), std::string::npos) << first;

	Error err = FAILED;
	const Ref<PackedScene> loaded = load_text("scene.ovscn", &err);
	ASSERT_EQ(err, OK) << first;
	ASSERT_TRUE(loaded.is_valid());
	EXPECT_EQ(save_text(loaded, "scene_again.ovscn"), first);
	EXPECT_EQ(loaded->get_state()->get_node_count(), st->get_node_count());
	EXPECT_EQ(loaded->get_state()->get_connection_count(), 2);
}

TEST_F(TextSaverFixture, IdRewriteReplacesOnlyTheHeader) {
	const ResourceUID::ID uid = 123456789;
	const std::string uid_text = to_std(ResourceUID::get_singleton()->id_to_text(uid));
	const struct {
		const char *name;
		std::string text;
		std::string header;
	} cases[] = {
		{ "scene.ovscn", "[ov_scene format=3 uid=\"uid://old\" extra=1]\n\n[node name=\"R\" type=\"Node\"]\nv = 1\n", "[ov_scene format=3 uid=\"" + uid_text + "\"]" },
		{ "res.ovres", "[ov_resource type=\"Resource\" script_class=\"Thing\" format=4]\n\n[resource]\n", "[ov_resource type=\"Resource\" script_class=\"Thing\" format=4 uid=\"" + uid_text + "\"]" },
		{ "plain.OVRES", "[ov_resource format=3 type=\"Resource\"]\n[resource]\nname = \"]\"\n", "[ov_resource type=\"Resource\" format=3 uid=\"" + uid_text + "\"]" },
	};
	for (const auto &c : cases) {
		write_file(disk(c.name), c.text);
		EXPECT_EQ(text_saver->set_uid(String::utf8((std::string("res://") + c.name).c_str()), uid), OK) << c.name;
		const std::string rest = c.text.substr(c.text.find(']') + 1);
		EXPECT_EQ(read_file(disk(c.name)), c.header + rest) << c.name;
	}

	// A header that cannot be read: the file stays, no copy is left.
	ErrorCapture capture;
	write_file(disk("bad.ovres"), "[ov_resource format=9 type=\"Resource\"]\n[resource]\n");
	const std::vector<std::string> before = list_dir(project.path());
	EXPECT_EQ(text_saver->set_uid("res://bad.ovres", uid), ERR_FILE_UNRECOGNIZED);
	EXPECT_EQ(count_text(capture, "Condition \"error != OK\" is true. Returning: error"), 1);
	EXPECT_EQ(read_file(disk("bad.ovres")), "[ov_resource format=9 type=\"Resource\"]\n[resource]\n");
	EXPECT_EQ(list_dir(project.path()), before);
}

TEST_F(TextSaverFixture, QuotesAndBracketsInPathsCannotEndAFieldEarly) {
	// Legal file names that would close the field or the tag, or inject one.
	const char *names[] = { "a\"b.ovres", "c]d.ovres", "e\" uid=\"x.ovres" };
	for (const char *name : names) {
		Ref<TextSaveBag> ext = bag();
		ext->put("v_x", 1);
		const String path = String::utf8((std::string("res://") + name).c_str());
		ext->set_path(path);
		ASSERT_FALSE(save_text(ext, name).empty()) << name;

		Ref<TextSaveBag> main = bag();
		main->put("v_ext", ext);
		const std::string text = save_text(main, "quoted.ovres");
		EXPECT_TRUE(has_line_in(text, "[ext_resource type=\"TextSaveBag\" path=\"" + to_std(path.c_escape()) + "\" id=\"1\"]")) << text;

		Error err = FAILED;
		const Ref<Resource> loaded = load_text("quoted.ovres", &err);
		ASSERT_EQ(err, OK) << name << "\n"
						   << text;
		const Ref<Resource> loaded_ext(Object::cast_to<Resource>(loaded->get("v_ext").get_validated_object()));
		ASSERT_TRUE(loaded_ext.is_valid()) << name;
		EXPECT_EQ(loaded_ext->get_path(), path) << name;
		ext->set_path("");
	}
}

namespace {

// A node with stored values of its own and a signal to connect.
class TextSaveNode : public Node {
	OVCLASS(TextSaveNode, Node);

	int value = 0;
	Ref<Resource> res;
	NodePath target;

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("set_value", "value"), &TextSaveNode::set_value);
		ClassDB::bind_method(D_METHOD("get_value"), &TextSaveNode::get_value);
		ClassDB::bind_method(D_METHOD("set_res", "res"), &TextSaveNode::set_res);
		ClassDB::bind_method(D_METHOD("get_res"), &TextSaveNode::get_res);
		ClassDB::bind_method(D_METHOD("set_target", "target"), &TextSaveNode::set_target);
		ClassDB::bind_method(D_METHOD("get_target"), &TextSaveNode::get_target);
		ClassDB::bind_method(D_METHOD("on_ping", "a", "b"), &TextSaveNode::on_ping);
		ADD_PROPERTY(PropertyInfo(Variant::INT, "value"), "set_value", "get_value");
		ADD_PROPERTY(PropertyInfo(Variant::OBJECT, "res", PROPERTY_HINT_RESOURCE_TYPE, "Resource"), "set_res", "get_res");
		ADD_PROPERTY(PropertyInfo(Variant::NODE_PATH, "target"), "set_target", "get_target");
		ADD_SIGNAL(MethodInfo("pinged", PropertyInfo(Variant::INT, "a")));
	}

public:
	Variant last_a, last_b;
	void set_value(int p_value) { value = p_value; }
	int get_value() const { return value; }
	void set_res(const Ref<Resource> &p_res) { res = p_res; }
	Ref<Resource> get_res() const { return res; }
	void set_target(const NodePath &p_target) { target = p_target; }
	NodePath get_target() const { return target; }
	void on_ping(const Variant &p_a, const Variant &p_b) {
		last_a = p_a;
		last_b = p_b;
	}
};

// The nodes of a tree in depth-first order, with what each one must keep.
struct NodeFacts {
	std::string path, cls, owner;
	std::vector<std::string> groups;
	int value = 0;
	std::string res_text, target;
	std::vector<std::string> connections;

	bool operator==(const NodeFacts &p_other) const {
		return path == p_other.path && cls == p_other.cls && owner == p_other.owner && groups == p_other.groups && value == p_other.value && res_text == p_other.res_text && target == p_other.target && connections == p_other.connections;
	}
};

std::ostream &operator<<(std::ostream &os, const NodeFacts &p_facts) {
	os << p_facts.path << " " << p_facts.cls << " owner=" << p_facts.owner << " value=" << p_facts.value << " res=" << p_facts.res_text << " target=" << p_facts.target << " groups=";
	for (const std::string &g : p_facts.groups) {
		os << g << ",";
	}
	for (const std::string &c : p_facts.connections) {
		os << " [" << c << "]";
	}
	return os;
}

void collect_facts(Node *p_root, Node *p_node, std::vector<NodeFacts> &r_facts) {
	NodeFacts facts;
	facts.path = to_std(String(p_root->get_path_to(p_node)));
	facts.cls = to_std(String(p_node->get_class_name()));
	facts.owner = p_node->get_owner() ? to_std(String(p_root->get_path_to(p_node->get_owner()))) : "-";
	List<Node::GroupInfo> groups;
	p_node->get_groups(&groups);
	for (const Node::GroupInfo &g : groups) {
		facts.groups.push_back(to_std(String(g.name)));
	}
	// The text form writes a node's groups sorted; membership is what must match.
	std::sort(facts.groups.begin(), facts.groups.end());
	if (TextSaveNode *tn = Object::cast_to<TextSaveNode>(p_node)) {
		facts.value = tn->get_value();
		facts.target = to_std(String(tn->get_target()));
		if (tn->get_res().is_valid()) {
			facts.res_text = to_std(tn->get_res()->get("v_x").stringify());
		}
		List<Object::Connection> connections;
		tn->get_signal_connection_list("pinged", &connections);
		for (const Object::Connection &c : connections) {
			Node *target = Object::cast_to<Node>(c.callable.get_object());
			facts.connections.push_back(to_std(String(c.callable.get_method())) + " to " + (target ? to_std(String(p_root->get_path_to(target))) : "?") + " flags " + std::to_string(c.flags));
		}
	}
	r_facts.push_back(facts);
	for (int i = 0; i < p_node->get_child_count(); i++) {
		collect_facts(p_root, p_node->get_child(i), r_facts);
	}
}

} // namespace

TEST_F(TextSaverFixture, BinaryAndTextFormsOfOneSceneInstantiateToEqualTrees) {
	ClassDB::register_class<Node>();
	ClassDB::register_class<TextSaveNode>();
	ClassDB::add_resource_base_extension("scn", "PackedScene");
	Ref<ResourceFormatLoaderBinary> binary_loader;
	binary_loader.instantiate();
	ResourceLoader::add_resource_format_loader(binary_loader);
	Ref<ResourceFormatSaverBinary> binary_saver;
	binary_saver.instantiate();

	Ref<TextSaveBag> shared = bag();
	shared->put("v_x", 41);

	Ref<PackedScene> scene;
	scene.instantiate();
	Ref<SceneState> st = scene->get_state();
	const int t_save_node = st->add_name("TextSaveNode");
	const int root = st->add_node(-1, -1, t_save_node, st->add_name("Root"), -1, -1, 0);
	st->add_node_property(root, st->add_name("value"), st->add_value(1));
	st->add_node_property(root, st->add_name("res"), st->add_value(Variant(shared.ptr())));
	const int child = st->add_node(root, root, st->add_name("Node"), st->add_name("Child"), -1, -1, 0);
	st->add_node_group(child, st->add_name("beta"));
	st->add_node_group(child, st->add_name("alpha"));
	const int leaf = st->add_node(child, root, t_save_node, st->add_name("Leaf"), -1, -1, 0);
	st->add_node_property(leaf, st->add_name("value"), st->add_value(-7));
	st->add_node_property(leaf, st->add_name("target"), st->add_value(NodePath("../..")));
	st->add_node_property(leaf, st->add_name("res"), st->add_value(Variant(shared.ptr())));
	Vector<int32_t> binds;
	binds.push_back(st->add_value("bound"));
	st->add_connection(leaf, root, st->add_name("pinged"), st->add_name("on_ping"), Object::CONNECT_PERSIST, 0, binds);
	st->add_connection(root, leaf, st->add_name("pinged"), st->add_name("on_ping"), Object::CONNECT_PERSIST | Object::CONNECT_DEFERRED, 0, binds);

	ASSERT_EQ(binary_saver->save(scene, "res://tree.scn"), OK);
	ASSERT_FALSE(save_text(scene, "tree.ovscn").empty());

	Error err = FAILED;
	const Ref<PackedScene> from_binary = binary_loader->load("res://tree.scn", "", &err, false, nullptr, ResourceFormatLoader::CACHE_MODE_IGNORE);
	ASSERT_EQ(err, OK);
	const Ref<PackedScene> from_text = load_text("tree.ovscn", &err);
	ASSERT_EQ(err, OK);
	ASSERT_TRUE(from_binary.is_valid());
	ASSERT_TRUE(from_text.is_valid());

	Node *direct = scene->instantiate();
	Node *binary_tree = from_binary->instantiate();
	Node *text_tree = from_text->instantiate();
	ASSERT_NE(direct, nullptr);
	ASSERT_NE(binary_tree, nullptr);
	ASSERT_NE(text_tree, nullptr);

	std::vector<NodeFacts> direct_facts, binary_facts, text_facts;
	collect_facts(direct, direct, direct_facts);
	collect_facts(binary_tree, binary_tree, binary_facts);
	collect_facts(text_tree, text_tree, text_facts);

	ASSERT_EQ(direct_facts.size(), 3u);
	EXPECT_EQ(direct_facts[0].cls, "TextSaveNode");
	EXPECT_EQ(direct_facts[0].value, 1);
	EXPECT_EQ(direct_facts[0].res_text, "41");
	EXPECT_EQ(direct_facts[1].path, "Child");
	EXPECT_EQ(direct_facts[1].owner, ".");
	EXPECT_EQ(direct_facts[2].target, "../..");
	ASSERT_EQ(direct_facts[2].connections.size(), 1u);
	EXPECT_EQ(direct_facts[2].connections[0].rfind("on_ping to . flags ", 0), 0u) << direct_facts[2].connections[0];
	EXPECT_EQ(direct_facts[1].groups, (std::vector<std::string>{ "alpha", "beta" }));
	EXPECT_EQ(binary_facts, direct_facts);
	EXPECT_EQ(text_facts, direct_facts);

	// One resource held by two nodes stays one resource.
	TextSaveNode *text_root = Object::cast_to<TextSaveNode>(text_tree);
	TextSaveNode *text_leaf = Object::cast_to<TextSaveNode>(text_tree->get_node(NodePath("Child/Leaf")));
	ASSERT_NE(text_leaf, nullptr);
	EXPECT_EQ(text_root->get_res(), text_leaf->get_res());

	// The connections carry their bound argument.
	text_leaf->emit_signal("pinged", 3);
	EXPECT_EQ(text_root->last_a, Variant(3));
	EXPECT_EQ(text_root->last_b, Variant("bound"));

	memdelete(direct);
	memdelete(binary_tree);
	memdelete(text_tree);
	ResourceLoader::remove_resource_format_loader(binary_loader);
}
