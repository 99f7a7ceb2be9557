// Turning a scene state into nodes: flat, nested and inherited scenes,
// connections and groups, node references, local-to-scene resources,
// substitutes for classes that cannot be made, the recovery of moved nodes,
// the template left untouched, and every malformed state refused.

#include "core/io/missing_resource.h"
#include "core/io/resource_loader.h"
#include "core/object/class_db_binding.h"
#include "core/object/message_queue.h"
#include "scene/gui/control.h"
#include "scene/main/instance_placeholder.h"
#include "scene/main/missing_node.h"
#include "scene/main/node.h"
#include "scene/resources/packed_scene.h"
#include "scene_recipe.h"
#include "support/recording_rendering_server.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// Calls that InstProbe nodes received, as "name:args", in order.
std::vector<std::string> inst_probe_calls;

// A node with a property of each kind that instantiation treats apart.
class InstProbe : public Node {
	OVCLASS(InstProbe, Node);

public:
	int value = 0;
	Object *target = nullptr;
	TypedArray<Node> targets;
	Dictionary links; // String -> Node
	Ref<Resource> first;
	Ref<Resource> second;
	Array resources;
	Variant slot;

	void set_value(int p_value) { value = p_value; }
	int get_value() const { return value; }
	void set_target(Object *p_target) { target = p_target; }
	Object *get_target() const { return target; }
	void set_targets(const TypedArray<Node> &p_targets) { targets = p_targets; }
	TypedArray<Node> get_targets() const { return targets; }
	void set_links(const Dictionary &p_links) { links = p_links; }
	Dictionary get_links() const { return links; }
	void set_first(const Ref<Resource> &p_res) { first = p_res; }
	Ref<Resource> get_first() const { return first; }
	void set_second(const Ref<Resource> &p_res) { second = p_res; }
	Ref<Resource> get_second() const { return second; }
	void set_resources(const Array &p_resources) { resources = p_resources; }
	Array get_resources() const { return resources; }
	void set_slot(const Variant &p_slot) { slot = p_slot; }
	Variant get_slot() const { return slot; }

	void receive(const Variant &p_a, const Variant &p_b, const Variant &p_c) {
		inst_probe_calls.push_back(to_std(String(get_name())) + ":" + to_std(String(p_a)) + "," + to_std(String(p_b)) + "," + to_std(String(p_c)));
	}

	InstProbe() {
		links.set_typed(Variant::STRING, StringName(), Variant(), Variant::OBJECT, "Node", Variant());
	}

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("set_value", "value"), &InstProbe::set_value);
		ClassDB::bind_method(D_METHOD("get_value"), &InstProbe::get_value);
		ClassDB::bind_method(D_METHOD("set_target", "target"), &InstProbe::set_target);
		ClassDB::bind_method(D_METHOD("get_target"), &InstProbe::get_target);
		ClassDB::bind_method(D_METHOD("set_targets", "targets"), &InstProbe::set_targets);
		ClassDB::bind_method(D_METHOD("get_targets"), &InstProbe::get_targets);
		ClassDB::bind_method(D_METHOD("set_links", "links"), &InstProbe::set_links);
		ClassDB::bind_method(D_METHOD("get_links"), &InstProbe::get_links);
		ClassDB::bind_method(D_METHOD("set_first", "res"), &InstProbe::set_first);
		ClassDB::bind_method(D_METHOD("get_first"), &InstProbe::get_first);
		ClassDB::bind_method(D_METHOD("set_second", "res"), &InstProbe::set_second);
		ClassDB::bind_method(D_METHOD("get_second"), &InstProbe::get_second);
		ClassDB::bind_method(D_METHOD("set_resources", "resources"), &InstProbe::set_resources);
		ClassDB::bind_method(D_METHOD("get_resources"), &InstProbe::get_resources);
		ClassDB::bind_method(D_METHOD("set_slot", "slot"), &InstProbe::set_slot);
		ClassDB::bind_method(D_METHOD("get_slot"), &InstProbe::get_slot);
		ClassDB::bind_method(D_METHOD("receive", "a", "b", "c"), &InstProbe::receive);
		ADD_PROPERTY(PropertyInfo(Variant::INT, "value"), "set_value", "get_value");
		ADD_PROPERTY(PropertyInfo(Variant::OBJECT, "target", PROPERTY_HINT_NODE_TYPE, "Node"), "set_target", "get_target");
		ADD_PROPERTY(PropertyInfo(Variant::ARRAY, "targets", PROPERTY_HINT_ARRAY_TYPE, "Node"), "set_targets", "get_targets");
		ADD_PROPERTY(PropertyInfo(Variant::DICTIONARY, "links"), "set_links", "get_links");
		ADD_PROPERTY(PropertyInfo(Variant::OBJECT, "first", PROPERTY_HINT_RESOURCE_TYPE, "Resource"), "set_first", "get_first");
		ADD_PROPERTY(PropertyInfo(Variant::OBJECT, "second", PROPERTY_HINT_RESOURCE_TYPE, "Resource"), "set_second", "get_second");
		ADD_PROPERTY(PropertyInfo(Variant::ARRAY, "resources"), "set_resources", "get_resources");
		ADD_PROPERTY(PropertyInfo(Variant::NIL, "slot", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT), "set_slot", "get_slot");
		ADD_SIGNAL(MethodInfo("pinged", PropertyInfo(Variant::INT, "x"), PropertyInfo(Variant::INT, "y")));
	}
};

class SceneInstantiation : public ::testing::Test {
protected:
	ErrorCapture capture;

	void SetUp() override {
		ClassDB::register_class<Node>();
		ClassDB::register_class<Control>();
		ClassDB::register_class<InstancePlaceholder>();
		ClassDB::register_class<MissingNode>();
		ClassDB::register_class<Resource>();
		ClassDB::register_class<MissingResource>();
		ClassDB::register_class<PackedScene>();
		ClassDB::register_class<InstProbe>();
		Node::_init_node_hrcr_count();
		inst_probe_calls.clear();
		capture.clear();
	}

	void TearDown() override {
		// Process-wide switches that a test may have left on after a failure.
		SceneState::instantiate_placeholders_immediately = false;
		ResourceLoader::set_create_missing_resources_if_class_unavailable(false);
	}

	static InstProbe *probe(Node *p_root, const char *p_path) {
		return Object::cast_to<InstProbe>(p_root->get_node_or_null(NodePath(p_path)));
	}

	static Ref<Resource> local_resource(const char *p_name) {
		Ref<Resource> res;
		res.instantiate();
		res->set_name(p_name);
		res->set_local_to_scene(true);
		return res;
	}
};

Ref<Resource> inst_res(const Variant &p_value) {
	return Ref<Resource>(Object::cast_to<Resource>(p_value.get_validated_object()));
}

std::vector<std::string> inst_child_names(const Node *p_node) {
	std::vector<std::string> out;
	for (int i = 0; i < p_node->get_child_count(); i++) {
		out.push_back(to_std(String(p_node->get_child(i)->get_name())));
	}
	return out;
}

// A scene of its own: Root (InstProbe) with Inner (InstProbe, id 21) and
// Other (Node, id 22) below it; Inner's value is 3.
SceneRecipe make_sub_scene(const char *p_path) {
	SceneRecipe sub(p_path);
	const int root = sub.node("InstProbe", "Sub", -1, 20);
	const int inner = sub.node("InstProbe", "Inner", root, 21);
	sub.node("Node", "Other", root, 22);
	sub.prop(inner, "value", 3);
	sub.group(inner, "from_sub");
	sub.connect(inner, root, "pinged", "receive", 0, 0, Vector<Variant>{ "sub" });
	return sub;
}

} // namespace

TEST_F(SceneInstantiation, FlatSceneGivesNamesClassesOrderOwnersGroupsAndValues) {
	SceneRecipe r;
	const int root = r.node("InstProbe", "Root", -1, 1);
	const int a = r.node("InstProbe", "A", root, 2);
	const int b = r.node("Node", "B", root, 3);
	const int c = r.node("Node", "C", a, 4);
	// D asks for index 0 under the root; E asks for the last position, which it has already.
	const int d = r.state->add_node(root, root, r.name("Node"), r.name("D"), -1, 0, 5);
	r.state->add_node(root, root, r.name("Node"), r.name("E"), -1, 3, 6);
	r.prop(a, "value", 5);
	r.prop(root, "value", 7);
	r.group(a, "enemies");
	r.group(a, "saved");
	r.group(d, "saved");
	// Node references resolved from the node that owns the property.
	r.prop(a, "target", NodePath("../B"), true);
	r.prop(a, "targets", Array{ NodePath("C"), NodePath("../Missing"), NodePath("..") }, true);
	Dictionary links;
	links["b"] = NodePath("../B");
	links["self"] = NodePath(".");
	r.prop(a, "links", links, true);
	(void)b;
	(void)c;

	Node *n = r.scene->instantiate();
	ASSERT_NE(n, nullptr);
	EXPECT_TRUE(capture.errors.empty()) << capture.errors[0].error;
	EXPECT_FALSE(n->is_inside_tree());
	EXPECT_EQ(n->get_parent(), nullptr);
	EXPECT_EQ(n->get_name(), StringName("Root"));
	EXPECT_EQ(n->get_class(), "InstProbe");
	EXPECT_EQ(inst_child_names(n), (std::vector<std::string>{ "D", "A", "B", "E" }));
	EXPECT_EQ(n->get_scene_file_path(), ""); // Built in: no file.

	InstProbe *pa = probe(n, "A");
	ASSERT_NE(pa, nullptr);
	EXPECT_EQ(pa->value, 5);
	EXPECT_EQ(probe(n, ".")->value, 7);
	EXPECT_EQ(n->get_node(NodePath("A/C"))->get_class(), "Node");
	for (const char *path : { "A", "B", "A/C", "D", "E" }) {
		EXPECT_EQ(n->get_node(NodePath(path))->get_owner(), n) << path;
	}
	EXPECT_EQ(n->get_owner(), nullptr);
	EXPECT_EQ(n->get_unique_scene_id(), 1);
	EXPECT_EQ(n->get_node(NodePath("A/C"))->get_unique_scene_id(), 4);

	List<Node::GroupInfo> groups;
	pa->get_groups(&groups);
	ASSERT_EQ(groups.size(), 2);
	EXPECT_EQ(groups.front()->get().name, StringName("enemies"));
	EXPECT_TRUE(groups.front()->get().persistent);
	EXPECT_TRUE(n->get_node(NodePath("D"))->is_in_group("saved"));

	EXPECT_EQ(pa->target, n->get_node(NodePath("B")));
	ASSERT_EQ(pa->targets.size(), 3);
	EXPECT_EQ(Object::cast_to<Node>(pa->targets[0]), n->get_node(NodePath("A/C")));
	EXPECT_EQ(Object::cast_to<Node>(pa->targets[1]), nullptr);
	EXPECT_EQ(Object::cast_to<Node>(pa->targets[2]), n);
	EXPECT_EQ(Object::cast_to<Node>(pa->links["b"]), n->get_node(NodePath("B")));
	EXPECT_EQ(Object::cast_to<Node>(pa->links["self"]), pa);
	memdelete(n);
}

TEST_F(SceneInstantiation, ConnectionsCarryBindsUnbindsAndTheInstanceFlags) {
	SceneRecipe r;
	const int root = r.node("InstProbe", "Root", -1);
	const int a = r.node("InstProbe", "A", root);
	// Two binds and one unbind: the target gets the signal's first argument and both bound values.
	r.connect(a, root, "pinged", "receive", 0, 1, Vector<Variant>{ "b1", 42 });
	// An end that names no node: skipped without a word.
	r.connect(r.path("Nowhere"), root, "pinged", "receive");
	r.connect(root, a, "pinged", "receive", Object::CONNECT_ONE_SHOT, 0, Vector<Variant>{ "bound" });

	Node *n = r.scene->instantiate();
	ASSERT_NE(n, nullptr);
	EXPECT_TRUE(capture.errors.empty());
	Node *pa = n->get_node(NodePath("A"));

	List<Object::Connection> connections;
	pa->get_all_signal_connections(&connections);
	ASSERT_EQ(connections.size(), 1);
	EXPECT_EQ(connections.front()->get().flags, uint32_t(Object::CONNECT_PERSIST | 32));
	connections.clear();
	n->get_all_signal_connections(&connections);
	ASSERT_EQ(connections.size(), 1);
	EXPECT_EQ(connections.front()->get().flags, uint32_t(Object::CONNECT_PERSIST | 32 | Object::CONNECT_ONE_SHOT));

	pa->emit_signal("pinged", 1, 2);
	n->emit_signal("pinged", 3, 4);
	EXPECT_EQ(inst_probe_calls, (std::vector<std::string>{ "Root:1,b1,42", "A:3,4,bound" }));
	memdelete(n);
}

TEST_F(SceneInstantiation, NestedScenesKeepTheirOwnersAndTakeTheOuterChanges) {
	SceneRecipe sub = make_sub_scene("res://inst_test_sub.ovscn");

	SceneRecipe r("res://inst_test_main.ovscn");
	const int root = r.node("InstProbe", "Main", -1, 1);
	const int slot = r.instance(sub.scene, "Slot", root, 2);
	const int twin = r.instance(sub.scene, "Twin", root, 3);
	r.prop(slot, "value", 11);
	// Changes to a node of the instance: a value, a group, a connection.
	// Its owner is inside the sub-scene, so the record names none.
	const int inner = r.existing("Inner", slot, -1, 21);
	r.prop(inner, "value", 12);
	r.group(inner, "outer");
	// A node added below a node of the instance, found through a path.
	const int extra = r.state->add_node(r.path("Twin/Other", Vector<int32_t>{ 3, 22 }), root, r.name("Node"), r.name("Extra"), -1, -1, 4);
	r.connect(r.path("Slot/Inner", Vector<int32_t>{ 2, 21 }), root, "pinged", "receive", 0, 0, Vector<Variant>{ "main" });
	// A stale path, found again through the ids of the instance and of its node.
	r.connect(r.path("Renamed/Inner", Vector<int32_t>{ 2, 21 }), twin, "pinged", "receive", 0, 0, Vector<Variant>{ "recovered" });
	r.state->add_editable_instance(NodePath("Twin"));
	(void)extra;

	Node *n = r.scene->instantiate();
	ASSERT_NE(n, nullptr);
	EXPECT_TRUE(capture.errors.empty()) << capture.errors[0].error;
	EXPECT_EQ(n->get_scene_file_path(), "res://inst_test_main.ovscn");
	EXPECT_EQ(inst_child_names(n), (std::vector<std::string>{ "Slot", "Twin" }));

	InstProbe *ps = probe(n, "Slot");
	ASSERT_NE(ps, nullptr);
	EXPECT_EQ(ps->get_scene_file_path(), "res://inst_test_sub.ovscn");
	EXPECT_EQ(ps->value, 11);
	EXPECT_EQ(ps->get_owner(), n);
	EXPECT_EQ(inst_child_names(ps), (std::vector<std::string>{ "Inner", "Other" }));
	InstProbe *inner_node = probe(n, "Slot/Inner");
	EXPECT_EQ(inner_node->value, 12);
	EXPECT_EQ(inner_node->get_owner(), ps); // Owned inside its own scene.
	EXPECT_TRUE(inner_node->is_in_group("from_sub"));
	EXPECT_TRUE(inner_node->is_in_group("outer"));
	EXPECT_EQ(probe(n, "Twin/Inner")->value, 3);
	EXPECT_FALSE(probe(n, "Twin/Inner")->is_in_group("outer"));

	Node *extra_node = n->get_node_or_null(NodePath("Twin/Other/Extra"));
	ASSERT_NE(extra_node, nullptr);
	EXPECT_EQ(extra_node->get_owner(), n);
	EXPECT_TRUE(n->is_editable_instance(n->get_node(NodePath("Twin"))));
	EXPECT_FALSE(n->is_editable_instance(ps));

	// The sub-scene's own connection and the outer one both reach their targets.
	inner_node->emit_signal("pinged", 5, 6);
	EXPECT_EQ(inst_probe_calls, (std::vector<std::string>{ "Slot:5,6,sub", "Main:5,6,main", "Twin:5,6,recovered" }));
	memdelete(n);
}

TEST_F(SceneInstantiation, InheritedSceneStartsFromItsBaseAndAddsToIt) {
	SceneRecipe base = make_sub_scene("res://inst_test_base.ovscn");
	base.prop(0, "resources", Array{ 1, 2 });

	SceneRecipe r("res://inst_test_derived.ovscn");
	r.state->set_base_scene(r.value(Variant(base.scene.ptr())));
	const int root = r.state->add_node(-1, -1, SceneState::TYPE_INSTANTIATED, r.name("Derived"), -1, -1, 20);
	r.prop(root, "value", 9);
	r.prop(root, "resources", Array{ 7 });
	const int inner = r.existing("Inner", root, root, 21);
	r.prop(inner, "value", 4);
	r.node("InstProbe", "Added", inner, 30);
	r.group(root, "derived");

	Node *n = r.scene->instantiate();
	ASSERT_NE(n, nullptr);
	EXPECT_TRUE(capture.errors.empty()) << capture.errors[0].error;
	EXPECT_EQ(n->get_name(), StringName("Derived"));
	EXPECT_EQ(n->get_scene_file_path(), "res://inst_test_derived.ovscn");
	EXPECT_EQ(probe(n, ".")->value, 9);
	EXPECT_EQ(probe(n, ".")->resources, (Array{ 7 }));
	EXPECT_TRUE(n->is_in_group("derived"));
	EXPECT_EQ(inst_child_names(n), (std::vector<std::string>{ "Inner", "Other" }));
	EXPECT_EQ(probe(n, "Inner")->value, 4);
	EXPECT_EQ(probe(n, "Inner")->get_owner(), n);
	Node *added = n->get_node_or_null(NodePath("Inner/Added"));
	ASSERT_NE(added, nullptr);
	EXPECT_EQ(added->get_owner(), n);
	EXPECT_EQ(added->get_unique_scene_id(), 30);

	// The root's stored array is the root's own copy, not the template's.
	probe(n, ".")->resources.push_back(8);
	Node *again = r.scene->instantiate();
	ASSERT_NE(again, nullptr);
	EXPECT_EQ(probe(again, ".")->resources, (Array{ 7 }));
	memdelete(again);
	memdelete(n);
}

TEST_F(SceneInstantiation, MovedNodesOfTheBaseAreFoundByTheirIds) {
	SceneRecipe base("res://inst_test_moved_base.ovscn");
	const int broot = base.node("Node", "Base", -1, 1);
	const int holder = base.node("InstProbe", "Holder", broot, 2);
	base.node("InstProbe", "Renamed", holder, 7);
	base.node("InstProbe", "Kept", broot, 8);

	SceneRecipe r;
	r.state->set_base_scene(r.value(Variant(base.scene.ptr())));
	const int root = r.state->add_node(-1, -1, SceneState::TYPE_INSTANTIATED, r.name("Base"), -1, -1, 1);
	// Saved when the node was "Old" directly under the root; its id is still 7.
	const int old = r.existing("Old", root, root, 7);
	r.prop(old, "value", 70);
	const int old_again = r.existing("AlsoOld", root, root, 8);
	r.prop(old_again, "value", 80);
	// Gone for good, without an id: no node, no word, and its connection is skipped.
	const int gone = r.existing("Gone", root, root, 0);
	r.connect(gone, old, "pinged", "receive");
	// A path that no longer resolves, found again through its id path (the
	// id of a node that only the base scene has a record of).
	r.connect(old_again, r.path("Moved/Holder", Vector<int32_t>{ 2 }), "pinged", "receive", 0, 0, Vector<Variant>{ "x" });
	// An id path that goes through a node that instances no scene: no node.
	r.connect(r.path("Nope", Vector<int32_t>{ 7, 99 }), old_again, "pinged", "receive");

	Node *n = r.scene->instantiate();
	ASSERT_NE(n, nullptr);
	EXPECT_EQ(probe(n, "Holder/Renamed")->value, 70);
	EXPECT_EQ(probe(n, "Kept")->value, 80);
	EXPECT_EQ(count_text(capture, "A node in the scene this one inherits from has been removed or moved, so a recovery process needs to take place. Please re-save this scene to avoid the cost of this process next time."), 1);
	EXPECT_EQ(count_text(capture, "Condition \"nd.instance < 0\" is true. Returning: nullptr"), 1);
	ASSERT_EQ(capture.errors.size(), 2u);
	EXPECT_EQ(capture.errors[0].type, ERROR_TYPE_WARNING);
	EXPECT_EQ(capture.errors[1].function, "_recover_node_path_index");
	probe(n, "Kept")->emit_signal("pinged", 1, 2);
	EXPECT_EQ(inst_probe_calls, (std::vector<std::string>{ "Holder:1,2,x" }));
	memdelete(n);
}

TEST_F(SceneInstantiation, ClassesThatCannotBeMadeGetSubstitutes) {
	// Controls draw through the rendering server and queue calls.
	MessageQueue *owned_queue = MessageQueue::get_main_singleton() ? nullptr : memnew(MessageQueue);
	RecordingRenderingServer *rs = memnew(RecordingRenderingServer);
	SceneRecipe r;
	const int root = r.node("Control", "Root", -1);
	const int lost = r.node("NoSuchClassAnywhere", "Lost", root);
	r.prop(lost, "visible", false);
	r.group(lost, "kept");
	const int lazy = r.state->add_node(root, root, SceneState::TYPE_INSTANTIATED, r.name("Lazy"), r.value("res://inst_test_lazy.ovscn") | SceneState::FLAG_INSTANCE_IS_PLACEHOLDER, -1, 0);
	r.prop(lazy, "target", NodePath("../Lost"), true);
	r.prop(lazy, "value", 4);

	Node *n = r.scene->instantiate();
	ASSERT_NE(n, nullptr);
	EXPECT_EQ(count_text(capture, "Node Lost of type NoSuchClassAnywhere cannot be created. A placeholder will be created instead."), 1);
	Control *substitute = Object::cast_to<Control>(n->get_node_or_null(NodePath("Lost")));
	ASSERT_NE(substitute, nullptr);
	EXPECT_EQ(substitute->get_class(), "Control");
	EXPECT_FALSE(substitute->is_visible());
	EXPECT_TRUE(substitute->is_in_group("kept"));

	InstancePlaceholder *placeholder = Object::cast_to<InstancePlaceholder>(n->get_node_or_null(NodePath("Lazy")));
	ASSERT_NE(placeholder, nullptr);
	EXPECT_TRUE(placeholder->get_scene_instance_load_placeholder());
	EXPECT_EQ(placeholder->get_instance_path(), "res://inst_test_lazy.ovscn");
	// Kept as a path for the scene that the placeholder loads later.
	Dictionary stored = placeholder->get_stored_values();
	EXPECT_EQ(stored["target"], Variant(NodePath("../Lost")));
	EXPECT_EQ(stored["value"], Variant(4));
	memdelete(n);

	// With missing classes kept, the node stands for its class and records its values.
	capture.clear();
	ResourceLoader::set_create_missing_resources_if_class_unavailable(true);
	n = r.scene->instantiate();
	ResourceLoader::set_create_missing_resources_if_class_unavailable(false);
	ASSERT_NE(n, nullptr);
	EXPECT_EQ(count_text(capture, "Node Lost of type NoSuchClassAnywhere cannot be created. A placeholder will be created instead."), 0);
	MissingNode *missing = Object::cast_to<MissingNode>(n->get_node_or_null(NodePath("Lost")));
	ASSERT_NE(missing, nullptr);
	EXPECT_EQ(missing->get_original_class(), "NoSuchClassAnywhere");
	EXPECT_EQ(missing->get("visible"), Variant(false));
	EXPECT_FALSE(missing->is_recording_properties());
	memdelete(n);
	MessageQueue::get_main_singleton()->flush();
	memdelete(rs);
	if (owned_queue) {
		memdelete(owned_queue);
	}
}

TEST_F(SceneInstantiation, LocalToSceneResourcesAreCopiedOncePerSceneNode) {
	const Ref<Resource> local = local_resource("local");
	Ref<Resource> shared;
	shared.instantiate();

	SceneRecipe sub("res://inst_test_local_sub.ovscn");
	const int sroot = sub.node("InstProbe", "Sub", -1);
	sub.prop(sroot, "first", Variant(local.ptr()));

	SceneRecipe r;
	const int root = r.node("InstProbe", "Root", -1);
	const int a = r.node("InstProbe", "A", root);
	r.prop(a, "first", Variant(local.ptr()));
	r.prop(a, "second", Variant(local.ptr()));
	r.prop(root, "second", Variant(shared.ptr()));
	// Inside an untyped array held by a property that reads back as no array.
	r.prop(a, "slot", Array{ Variant(local.ptr()) });
	Dictionary keyed;
	keyed["k"] = Variant(local.ptr());
	r.prop(root, "slot", keyed);
	r.instance(sub.scene, "One", root);
	r.instance(sub.scene, "Two", root);

	const Dictionary before = r.state->get_bundled_scene();
	Node *n = r.scene->instantiate();
	ASSERT_NE(n, nullptr);
	EXPECT_TRUE(capture.errors.empty()) << capture.errors[0].error;
	InstProbe *pa = probe(n, "A");
	ASSERT_TRUE(pa->first.is_valid());
	EXPECT_NE(pa->first, local);
	EXPECT_EQ(pa->first, pa->second);
	EXPECT_EQ(pa->first->get_name(), "local");
	EXPECT_EQ(pa->first->get_local_scene(), n);
	EXPECT_EQ(probe(n, ".")->second, shared);
	const Array slot = pa->slot;
	ASSERT_EQ(slot.size(), 1);
	EXPECT_EQ(inst_res(slot[0]), pa->first);
	const Dictionary root_slot = probe(n, ".")->slot;
	const Ref<Resource> root_local = inst_res(root_slot["k"]);
	EXPECT_TRUE(root_local.is_valid() && root_local != local);

	const Ref<Resource> one = probe(n, "One")->first;
	const Ref<Resource> two = probe(n, "Two")->first;
	ASSERT_TRUE(one.is_valid() && two.is_valid());
	EXPECT_NE(one, local);
	EXPECT_NE(one, two);
	EXPECT_EQ(one->get_local_scene(), probe(n, "One"));

	// The stored template still holds the file's resource, not the copies.
	EXPECT_EQ(Variant(r.state->get_bundled_scene()), Variant(before));
	const Array stored_slot = r.state->get_node_property_value(1, 2);
	EXPECT_EQ(inst_res(stored_slot[0]), local);
	memdelete(n);
}

TEST_F(SceneInstantiation, TheTemplateStaysAsItWas) {
	// A node found by name with another id than the stored one keeps its own,
	// and the stored id list does not change.
	SceneRecipe base("res://inst_test_template_base.ovscn");
	base.node("InstProbe", "Base", -1, 1);
	base.node("InstProbe", "Kid", 0, 55);

	SceneRecipe r;
	r.state->set_base_scene(r.value(Variant(base.scene.ptr())));
	const int root = r.state->add_node(-1, -1, SceneState::TYPE_INSTANTIATED, r.name("Base"), -1, -1, 1);
	const int kid = r.existing("Kid", root, root, 66);
	r.prop(kid, "targets", Array{ NodePath("..") }, true);
	r.prop(kid, "links", Dictionary(), false);
	r.prop(root, "resources", Array{ Array{ 1 } });

	const Dictionary before = r.state->get_bundled_scene();
	for (int round = 0; round < 2; round++) {
		Node *n = r.scene->instantiate();
		ASSERT_NE(n, nullptr);
		EXPECT_EQ(n->get_node(NodePath("Kid"))->get_unique_scene_id(), 55);
		// Changing what an instance got leaves the next instance alone.
		Array nested = probe(n, ".")->resources[0];
		EXPECT_EQ(nested, (Array{ 1 }));
		nested.push_back(round);
		probe(n, "Kid")->links["added"] = n;
		memdelete(n);
	}
	EXPECT_EQ(Variant(r.state->get_bundled_scene()), Variant(before));
	EXPECT_EQ(r.state->get_node_unique_id(1), 66);
}

namespace {

// One way of damaging a small valid scene: Root (Node) with Child (Node).
struct BrokenScene {
	const char *what;
	void (*damage)(SceneRecipe &);
	std::vector<std::string> reports;
};

void inst_broken_base(SceneRecipe &r, int p_root_parent, int p_child_parent, int p_child_owner) {
	r.state->add_node(p_root_parent, -1, r.name("Node"), r.name("Root"), -1, -1, 0);
	r.state->add_node(p_child_parent, p_child_owner, r.name("InstProbe"), r.name("Child"), -1, -1, 0);
}

} // namespace

TEST_F(SceneInstantiation, MalformedStatesAreRefusedAndLeaveNothingBehind) {
	const BrokenScene cases[] = {
		{ "no records", [](SceneRecipe &) {},
				{ "Failed to instantiate scene state of \"\", node count is 0. Make sure the PackedScene resource is valid.", "Condition \"nc == 0\" is true. Returning: nullptr" } },
		{ "root with a parent", [](SceneRecipe &r) { inst_broken_base(r, 0, 0, 0); },
				{ "Invalid scene: root node Root cannot specify a parent node.", "Condition \"n.parent != -1\" is true. Returning: nullptr" } },
		{ "instanced root without base", [](SceneRecipe &r) { r.state->add_node(-1, -1, SceneState::TYPE_INSTANTIATED, r.name("Root"), -1, -1, 0); },
				{ "Invalid scene: root node Root in an instance, but there's no base scene.", "Condition \"n.type == TYPE_INSTANTIATED && base_scene_idx < 0\" is true. Returning: nullptr" } },
		{ "child without parent", [](SceneRecipe &r) { inst_broken_base(r, -1, -1, 0); },
				{ "Invalid scene: node Child does not specify its parent node.", "Condition \"n.parent == -1\" is true. Returning: nullptr" } },
		{ "parent index past the records", [](SceneRecipe &r) { inst_broken_base(r, -1, 9, 0); },
				{ "Index n.parent & FLAG_MASK = 9 is out of bounds (nc = 2)." } },
		{ "owner index past the records", [](SceneRecipe &r) { inst_broken_base(r, -1, 0, 5); },
				{ "Index n.owner & FLAG_MASK = 5 is out of bounds (nc = 2)." } },
		{ "parent path past the paths", [](SceneRecipe &r) { inst_broken_base(r, -1, SceneState::FLAG_REF_IS_PATH | 3, 0); },
				{ "Index n.parent & FLAG_MASK = 3 is out of bounds (path_count = 0)." } },
		{ "name past the names", [](SceneRecipe &r) {
			 inst_broken_base(r, -1, 0, 0);
			 r.state->add_node(0, 0, r.name("Node"), 40, -1, -1, 0);
		 },
				{ "Index n.name = 40 is out of bounds (sname_count = 4)." } },
		{ "type past the names", [](SceneRecipe &r) {
			 inst_broken_base(r, -1, 0, 0);
			 r.state->add_node(0, 0, 41, r.name("Bad"), -1, -1, 0);
		 },
				{ "Index n.type = 41 is out of bounds (sname_count = 5)." } },
		{ "instance past the values", [](SceneRecipe &r) {
			 inst_broken_base(r, -1, 0, 0);
			 r.state->add_node(0, 0, SceneState::TYPE_INSTANTIATED, r.name("Bad"), 6, -1, 0);
		 },
				{ "Index n.instance & FLAG_MASK = 6 is out of bounds (prop_count = 0)." } },
		{ "instance that is no scene", [](SceneRecipe &r) {
			 inst_broken_base(r, -1, 0, 0);
			 r.state->add_node(0, 0, SceneState::TYPE_INSTANTIATED, r.name("Bad"), r.value(5), -1, 0);
		 },
				{ "Scene instance is missing.", "Method/function failed. Returning: nullptr" } },
		{ "base that is no scene", [](SceneRecipe &r) {
			 r.state->set_base_scene(r.value("not a scene"));
			 r.state->add_node(-1, -1, SceneState::TYPE_INSTANTIATED, r.name("Root"), -1, -1, 0);
		 },
				{ "Condition \"sdata.is_null()\" is true. Returning: nullptr" } },
		{ "connection end past the records", [](SceneRecipe &r) {
			 inst_broken_base(r, -1, 0, 0);
			 r.connect(0, 7, "pinged", "receive");
		 },
				{ "Index c.to & FLAG_MASK = 7 is out of bounds (nc = 2)." } },
		{ "connection path past the paths", [](SceneRecipe &r) {
			 inst_broken_base(r, -1, 0, 0);
			 r.connect(SceneState::FLAG_REF_IS_PATH | 2, 0, "pinged", "receive");
		 },
				{ "Index c.from & FLAG_MASK = 2 is out of bounds (path_count = 0)." } },
		{ "scene that instances itself", [](SceneRecipe &r) {
			 inst_broken_base(r, -1, 0, 0);
			 r.instance(r.scene, "Again", 1);
		 },
				{ "Scene \"\" instances itself, directly or through the scenes it instances or inherits.", "Failed to load scene dependency: \"\". Make sure the required scene is valid." } },
		{ "scene that inherits itself", [](SceneRecipe &r) {
			 r.state->set_base_scene(r.value(Variant(r.scene.ptr())));
			 r.state->add_node(-1, -1, SceneState::TYPE_INSTANTIATED, r.name("Root"), -1, -1, 0);
		 },
				{ "Scene \"\" instances itself, directly or through the scenes it instances or inherits.", "Parameter \"node\" is null." } },
	};

	for (const BrokenScene &c : cases) {
		SCOPED_TRACE(c.what);
		capture.clear();
		SceneRecipe r;
		c.damage(r);
		const uint32_t objects_before = ObjectDB::get_object_count();
		EXPECT_EQ(r.state->instantiate(SceneState::GEN_EDIT_STATE_DISABLED), nullptr);
		// The nodes made before the failure are gone again.
		EXPECT_EQ(ObjectDB::get_object_count(), objects_before);
		for (const std::string &report : c.reports) {
			EXPECT_GE(count_text(capture, report), 1) << report;
		}
		// A scene that holds itself is released by hand.
		r.state->clear();
	}
}

TEST_F(SceneInstantiation, ParentsThatComeLaterReadAsNoNode) {
	SceneRecipe r;
	r.node("Node", "Root", -1);
	// Record 1 names record 2 as its parent before record 2 exists: it finds
	// no parent and is dropped; record 2 is made as usual.
	r.state->add_node(2, 0, r.name("InstProbe"), r.name("Early"), -1, -1, 0);
	r.node("Node", "Late", 0);
	r.node("Node", "Under", 1);

	const uint32_t objects_before = ObjectDB::get_object_count();
	Node *n = r.scene->instantiate();
	ASSERT_NE(n, nullptr);
	EXPECT_EQ(inst_child_names(n), (std::vector<std::string>{ "Late" }));
	EXPECT_EQ(n->get_node_or_null(NodePath("Early")), nullptr);
	memdelete(n);
	EXPECT_EQ(ObjectDB::get_object_count(), objects_before);
}

TEST_F(SceneInstantiation, EditStatesKeepPinsResourcesAndPlainConnections) {
	const Ref<Resource> local = local_resource("local");
	SceneRecipe r;
	const int root = r.node("InstProbe", "Root", -1);
	const int a = r.node("InstProbe", "A", root);
	r.prop(a, "metadata/_edit_pinned_properties_", Array{ "value", "no_such_property" });
	r.prop(a, "first", Variant(local.ptr()));
	r.connect(a, root, "pinged", "receive", 0, 0, Vector<Variant>{ "e" });

	struct Case {
		SceneState::GenEditState state;
		bool pins_kept;
		bool resource_copied;
		uint32_t flags;
	};
	const Case cases[] = {
		{ SceneState::GEN_EDIT_STATE_DISABLED, false, true, uint32_t(Object::CONNECT_PERSIST | 32) },
		{ SceneState::GEN_EDIT_STATE_MAIN, true, false, uint32_t(Object::CONNECT_PERSIST) },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(int(c.state));
		Node *n = r.state->instantiate(c.state);
		ASSERT_NE(n, nullptr);
		InstProbe *pa = probe(n, "A");
		EXPECT_EQ(pa->has_meta("_edit_pinned_properties_"), c.pins_kept);
		if (c.pins_kept) {
			EXPECT_EQ(Array(pa->get_meta("_edit_pinned_properties_")), (Array{ "value" }));
		}
		EXPECT_EQ(pa->first != local, c.resource_copied);
		EXPECT_EQ(pa->first->get_local_scene(), n);
		List<Object::Connection> connections;
		pa->get_all_signal_connections(&connections);
		ASSERT_EQ(connections.size(), 1);
		EXPECT_EQ(connections.front()->get().flags, c.flags);
		memdelete(n);
	}
}

TEST_F(SceneInstantiation, NestingDeeperThanTheLimitIsRefused) {
	// Scene k instances scene k + 1; the innermost is a lone node.
	const auto make_chain = [](int p_length) {
		std::vector<SceneRecipe> chain(p_length);
		chain[p_length - 1].node("Node", "Last", -1);
		for (int k = p_length - 2; k >= 0; k--) {
			chain[k].node("Node", "Level", -1);
			chain[k].instance(chain[k + 1].scene, "Inner", 0);
		}
		return chain;
	};

	std::vector<SceneRecipe> fits = make_chain(128);
	Node *n = fits[0].scene->instantiate();
	ASSERT_NE(n, nullptr);
	Node *deepest = n;
	int depth = 0;
	while (deepest->get_child_count() > 0) {
		deepest = deepest->get_child(0);
		depth++;
	}
	EXPECT_EQ(depth, 127);
	EXPECT_EQ(deepest->get_name(), StringName("Inner")); // The innermost scene under its instance name.
	memdelete(n);
	EXPECT_TRUE(capture.errors.empty());

	std::vector<SceneRecipe> too_deep = make_chain(129);
	const uint32_t objects_before = ObjectDB::get_object_count();
	EXPECT_EQ(too_deep[0].scene->instantiate(), nullptr);
	EXPECT_EQ(count_text(capture, "Scene \"\" is nested more than 128 scene instances deep."), 1);
	EXPECT_EQ(ObjectDB::get_object_count(), objects_before);
}

TEST_F(SceneInstantiation, SeveralThreadsInstantiateOneSceneAtOnce) {
	SceneRecipe sub = make_sub_scene("res://inst_test_threads_sub.ovscn");
	const Ref<Resource> local = local_resource("local");
	SceneRecipe r;
	const int root = r.node("InstProbe", "Root", -1, 1);
	const int a = r.node("InstProbe", "A", root, 2);
	r.prop(a, "first", Variant(local.ptr()));
	r.prop(a, "slot", Array{ Variant(local.ptr()) });
	r.prop(a, "target", NodePath("../Slot/Inner"), true);
	r.instance(sub.scene, "Slot", root, 3);
	r.connect(a, root, "pinged", "receive", 0, 0, Vector<Variant>{ "t" });
	const Dictionary before = r.state->get_bundled_scene();

	std::atomic<int> good{ 0 };
	std::vector<std::thread> threads;
	for (int t = 0; t < 4; t++) {
		threads.emplace_back([&]() {
			for (int i = 0; i < 25; i++) {
				Node *n = r.scene->instantiate();
				if (!n) {
					continue;
				}
				InstProbe *pa = Object::cast_to<InstProbe>(n->get_node_or_null(NodePath("A")));
				if (pa && pa->first.is_valid() && pa->first != local && pa->target == n->get_node_or_null(NodePath("Slot/Inner"))) {
					good++;
				}
				memdelete(n);
			}
		});
	}
	for (std::thread &t : threads) {
		t.join();
	}
	EXPECT_EQ(good.load(), 100);
	EXPECT_EQ(Variant(r.state->get_bundled_scene()), Variant(before));
}

TEST_F(SceneInstantiation, PlaceholdersLoadAtOnceWhenAsked) {
	SceneRecipe sub = make_sub_scene("res://inst_test_now.ovscn");
	SceneRecipe r;
	const int root = r.node("Node", "Root", -1);
	const int lazy = r.state->add_node(root, root, SceneState::TYPE_INSTANTIATED, r.name("Lazy"), r.value("res://inst_test_now.ovscn") | SceneState::FLAG_INSTANCE_IS_PLACEHOLDER, -1, 0);
	r.prop(lazy, "value", 8);

	SceneState::instantiate_placeholders_immediately = true;
	Node *n = r.scene->instantiate();
	ASSERT_NE(n, nullptr);
	InstProbe *loaded = probe(n, "Lazy");
	ASSERT_NE(loaded, nullptr);
	EXPECT_TRUE(loaded->get_scene_instance_load_placeholder());
	EXPECT_EQ(loaded->value, 8);
	EXPECT_EQ(loaded->get_child_count(), 2);
	memdelete(n);

	// A scene that does not load: refused, or a missing node with missing classes kept.
	SceneRecipe broken;
	broken.node("Node", "Root", -1);
	broken.state->add_node(0, 0, SceneState::TYPE_INSTANTIATED, broken.name("Lazy"), broken.value("res://inst_test_absent.ovscn") | SceneState::FLAG_INSTANCE_IS_PLACEHOLDER, -1, 0);
	EXPECT_EQ(broken.scene->instantiate(), nullptr);
	EXPECT_EQ(count_text(capture, "Placeholder scene is missing."), 1);

	ResourceLoader::set_create_missing_resources_if_class_unavailable(true);
	n = broken.scene->instantiate();
	ResourceLoader::set_create_missing_resources_if_class_unavailable(false);
	SceneState::instantiate_placeholders_immediately = false;
	ASSERT_NE(n, nullptr);
	MissingNode *missing = Object::cast_to<MissingNode>(n->get_node_or_null(NodePath("Lazy")));
	ASSERT_NE(missing, nullptr);
	EXPECT_EQ(missing->get_original_scene(), "res://inst_test_absent.ovscn");
	EXPECT_TRUE(missing->get_scene_instance_load_placeholder());
	memdelete(n);
}
