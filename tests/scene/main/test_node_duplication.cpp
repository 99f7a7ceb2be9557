// Duplicating a branch and replacing a node.

#include "node_services_test.h"
#include "../resources/scene_recipe.h"

#include "core/object/callable_method_pointer.h"

namespace {

// A node with stored references to other nodes, and a signal.
class LinkNode : public RecordingNode {
	OVCLASS(LinkNode, RecordingNode);

public:
	Node *target = nullptr;
	TypedArray<Node> targets;
	int value = 0;

	void set_target(Node *p_target) { target = p_target; }
	Node *get_target() const { return target; }
	void set_targets(const TypedArray<Node> &p_targets) { targets = p_targets; }
	TypedArray<Node> get_targets() const { return targets; }
	void set_value(int p_value) { value = p_value; }
	int get_value() const { return value; }

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("set_target", "target"), &LinkNode::set_target);
		ClassDB::bind_method(D_METHOD("get_target"), &LinkNode::get_target);
		ClassDB::bind_method(D_METHOD("set_targets", "targets"), &LinkNode::set_targets);
		ClassDB::bind_method(D_METHOD("get_targets"), &LinkNode::get_targets);
		ClassDB::bind_method(D_METHOD("set_value", "value"), &LinkNode::set_value);
		ClassDB::bind_method(D_METHOD("get_value"), &LinkNode::get_value);
		ADD_PROPERTY(PropertyInfo(Variant::OBJECT, "target", PROPERTY_HINT_NODE_TYPE, "Node"), "set_target", "get_target");
		ADD_PROPERTY(PropertyInfo(Variant::ARRAY, "targets", PROPERTY_HINT_ARRAY_TYPE, "Node"), "set_targets", "get_targets");
		ADD_PROPERTY(PropertyInfo(Variant::INT, "value"), "set_value", "get_value");
		ADD_SIGNAL(MethodInfo("pinged", PropertyInfo(Variant::INT, "value")));
	}
};

class DuplicationTest : public NodeServicesTest {
protected:
	void SetUp() override {
		NodeServicesTest::SetUp();
		if (!ClassDB::class_exists("LinkNode")) {
			ClassDB::register_class<LinkNode>();
		}
	}
};

std::vector<std::string> duplication_child_names(const Node *p_node, bool p_internal) {
	std::vector<std::string> out;
	for (int i = 0; i < p_node->get_child_count(p_internal); i++) {
		out.push_back(to_std(String(p_node->get_child(i, p_internal)->get_name())));
	}
	return out;
}

} // namespace

TEST_F(DuplicationTest, FlagsChooseGroupsAndConnections) {
	LinkNode *r = named<LinkNode>("R");
	r->set_value(7);
	r->add_to_group("saved", true);
	r->add_to_group("_internal_name");
	LinkNode *a = named<LinkNode>("A", r);
	named("B", r);
	r->add_child(named("Internal"), false, Node::INTERNAL_MODE_BACK);
	a->connect("pinged", Callable(r, "touch"), Object::CONNECT_PERSIST);
	a->connect("pinged", Callable(r, "set_value")); // Not persistent: never copied.

	struct Case {
		int flags;
		std::vector<std::string> groups;
		bool connected;
	};
	const Case cases[] = {
		{ 0, {}, false },
		{ Node::DUPLICATE_DEFAULT, { "saved*", "_internal_name" }, true },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.flags);
		Node *copy = r->duplicate(c.flags);
		ASSERT_NE(copy, nullptr);
		EXPECT_EQ(copy->get_class(), String("LinkNode"));
		EXPECT_EQ(copy->get_name(), StringName("R"));
		EXPECT_EQ(Object::cast_to<LinkNode>(copy)->get_value(), 7);
		EXPECT_EQ(duplication_child_names(copy, true), (std::vector<std::string>{ "A", "B" }));
		EXPECT_EQ(copy->get_parent(), nullptr);

		List<Node::GroupInfo> groups;
		copy->get_groups(&groups);
		std::vector<std::string> names;
		for (const Node::GroupInfo &g : groups) {
			names.push_back(to_std(String(g.name)) + (g.persistent ? "*" : ""));
		}
		EXPECT_EQ(names, c.groups);

		// Only the persistent connection is copied, and it joins the copies.
		recorded_notifications.clear();
		copy->get_child(0)->emit_signal("pinged", 3);
		if (c.connected) {
			EXPECT_EQ(recorded_notifications, (std::vector<std::string>{ "R:touch3" }));
			List<Object::Connection> conns;
			copy->get_child(0)->get_signal_connection_list("pinged", &conns);
			ASSERT_EQ(conns.size(), 1);
			EXPECT_EQ(conns.front()->get().callable.get_object(), copy);
		} else {
			EXPECT_TRUE(recorded_notifications.empty());
		}
		memdelete(copy);
	}
	EXPECT_TRUE(capture.errors.empty());
	memdelete(r);
}

TEST_F(DuplicationTest, ReferencesIntoTheBranchPointToTheCopies) {
	Node *outside = named("Outside");
	LinkNode *r = named<LinkNode>("R", outside);
	LinkNode *a = named<LinkNode>("A", r);
	Node *b = named("B", a);
	r->set_target(b);
	a->set_target(outside);
	TypedArray<Node> targets;
	targets.push_back(b);
	targets.push_back(outside);
	r->set_targets(targets);
	// A persistent connection to a node outside the branch keeps its target.
	a->connect("pinged", Callable(outside, "touch"), Object::CONNECT_PERSIST);

	Node *copy_node = r->duplicate();
	LinkNode *copy = Object::cast_to<LinkNode>(copy_node);
	ASSERT_NE(copy, nullptr);
	Node *copy_b = copy->get_node(NodePath("A/B"));
	EXPECT_NE(copy_b, b);
	EXPECT_EQ(copy->get_target(), copy_b);
	EXPECT_EQ(Object::cast_to<LinkNode>(copy->get_child(0))->get_target(), outside);
	ASSERT_EQ(copy->get_targets().size(), 2);
	EXPECT_EQ(Object::cast_to<Node>(copy->get_targets()[0]), copy_b);
	EXPECT_EQ(Object::cast_to<Node>(copy->get_targets()[1]), outside);

	recorded_notifications.clear();
	copy->get_child(0)->emit_signal("pinged", 4);
	EXPECT_EQ(recorded_notifications, (std::vector<std::string>{ "Outside:touch4" }));
	memdelete(copy);
	memdelete(outside);
}

TEST_F(DuplicationTest, NodeFromAnUnloadableSceneFileIsNotCopied) {
	Node *r = named("R");
	named("A", r)->set_scene_file_path("res://missing_scene_for_duplication.tscn");
	EXPECT_EQ(r->duplicate(), nullptr);
	EXPECT_GE(count_text(capture, "Failed to duplicate node."), 1);

	// Without instancing the file only the path is carried over.
	capture.clear();
	Node *copy = r->duplicate(Node::DUPLICATE_GROUPS);
	ASSERT_NE(copy, nullptr);
	EXPECT_EQ(to_std(copy->get_child(0)->get_scene_file_path()), "res://missing_scene_for_duplication.tscn");
	memdelete(copy);
	memdelete(r);
}

TEST_F(DuplicationTest, ReplacementTakesPlaceChildrenOwnerAndConnections) {
	Node *scene = named("Scene", root());
	Node *first = named("First", scene);
	Node *old = named("Old", scene);
	named("Last", scene);
	Node *kid = named("Kid", old);
	Node *grandkid = named("Grandkid", kid);
	Node *internal = named("Internal");
	old->add_child(internal, false, Node::INTERNAL_MODE_FRONT);
	old->set_owner(scene);
	kid->set_owner(old);
	grandkid->set_owner(scene);
	old->add_to_group("kept", true);
	old->set_scene_file_path("res://old.tscn");
	first->connect("tree_exiting", Callable(old, "touch").bind(1), Object::CONNECT_PERSIST);
	first->connect("renamed", Callable(old, "touch").bind(2));

	RecordingNode *fresh = named("Fresh");
	old->replace_by(fresh, true);

	EXPECT_EQ(duplication_child_names(scene, false), (std::vector<std::string>{ "First", "Fresh", "Last" }));
	EXPECT_EQ(duplication_child_names(fresh, true), (std::vector<std::string>{ "Kid" }));
	EXPECT_EQ(fresh->get_owner(), scene);
	EXPECT_EQ(kid->get_owner(), fresh);
	EXPECT_EQ(grandkid->get_owner(), scene);
	EXPECT_TRUE(fresh->is_in_group("kept"));
	EXPECT_EQ(to_std(fresh->get_scene_file_path()), "res://old.tscn");
	EXPECT_EQ(old->get_parent(), nullptr);
	EXPECT_EQ(old->get_child_count(true), 0);
	EXPECT_EQ(internal->get_parent(), nullptr);
	EXPECT_TRUE(capture.errors.empty());

	// The persistent connection moved; the other one stayed with the old node.
	List<Object::Connection> conns;
	first->get_signal_connection_list("tree_exiting", &conns);
	ASSERT_EQ(conns.size(), 1);
	EXPECT_EQ(conns.front()->get().callable.get_object(), fresh);
	EXPECT_TRUE(first->is_connected("renamed", Callable(old, "touch").bind(2)));

	// A null node, or one that has a parent, changes nothing.
	first->replace_by(nullptr);
	first->replace_by(fresh);
	EXPECT_EQ(capture.errors.size(), 2u);
	EXPECT_EQ(first->get_parent(), scene);

	memdelete(internal);
	memdelete(old);
}

TEST_F(DuplicationTest, ReplacementByItselfOrAnAncestorIsRefused) {
	Node *top = named("Top");
	Node *mid = named("Mid", top);
	named("Leaf", mid);

	top->replace_by(top); // Would move its children into itself forever.
	mid->replace_by(top); // Top is parentless but holds Mid.
	EXPECT_EQ(count_text(capture, "A node can't be replaced by itself or by one of its ancestors."), 2);
	EXPECT_EQ(mid->get_parent(), top);
	EXPECT_EQ(mid->get_child_count(), 1);
	EXPECT_EQ(top->get_child_count(), 1);
	memdelete(top);
}

TEST_F(DuplicationTest, InstancedSceneIsRecreatedFromItsFileWithWhatWasAddedToIt) {
	SceneRecipe sub("res://dup_test_sub.ovscn");
	sub.node("Node", "SubRoot", -1);
	sub.node("Node", "SubKid", 0);

	SceneRecipe recipe("res://dup_test_scene.ovscn");
	const int scene_root = recipe.node("RecordingNode", "Scene", -1);
	const int made = recipe.node("LinkNode", "Made", scene_root);
	recipe.instance(sub.scene, "Sub", scene_root);
	recipe.connect(made, scene_root, "pinged", "touch", 0, 1, Vector<Variant>{ 4 });

	Node *holder = named("Holder", root());
	Node *inst = recipe.scene->instantiate();
	ASSERT_NE(inst, nullptr);
	holder->add_child(inst);
	LinkNode *made_node = Object::cast_to<LinkNode>(inst->get_node(NodePath("Made")));
	made_node->set_value(9);
	Node *sub_node = inst->get_node(NodePath("Sub"));
	inst->set_editable_instance(sub_node, true);
	named("Direct", inst); // Added below the instance's root: no owner.
	named("Added", made_node); // Added below a node of the scene.
	named("Deeper", sub_node->get_node(NodePath("SubKid")));
	capture.clear();

	Node *copy = inst->duplicate();
	ASSERT_NE(copy, nullptr);
	EXPECT_TRUE(capture.errors.empty()) << capture.errors[0].error;
	EXPECT_EQ(copy->get_scene_file_path(), "res://dup_test_scene.ovscn");
	EXPECT_EQ(duplication_child_names(copy, false), (std::vector<std::string>{ "Made", "Sub", "Direct" }));
	// Each node of the scene exists once, made by the instance and owned as there.
	Node *made_copy = copy->get_node(NodePath("Made"));
	EXPECT_EQ(made_copy->get_owner(), copy);
	EXPECT_EQ(Object::cast_to<LinkNode>(made_copy)->get_value(), 9);
	EXPECT_EQ(duplication_child_names(made_copy, false), (std::vector<std::string>{ "Added" }));
	EXPECT_EQ(made_copy->get_node(NodePath("Added"))->get_owner(), nullptr);
	Node *sub_copy = copy->get_node(NodePath("Sub"));
	EXPECT_EQ(duplication_child_names(sub_copy, false), (std::vector<std::string>{ "SubKid" }));
	EXPECT_EQ(duplication_child_names(sub_copy->get_node(NodePath("SubKid")), false), (std::vector<std::string>{ "Deeper" }));
	EXPECT_TRUE(copy->is_editable_instance(sub_copy));

	// The scene's own connection is there once, not copied a second time.
	List<Object::Connection> conns;
	made_copy->get_signal_connection_list("pinged", &conns);
	ASSERT_EQ(conns.size(), 1);
	EXPECT_EQ(conns.front()->get().callable.get_object(), copy);
	recorded_notifications.clear();
	made_copy->emit_signal("pinged", 1);
	EXPECT_EQ(recorded_notifications, (std::vector<std::string>{ "Scene:touch4" }));

	// Without instantiation the same branch is copied node by node.
	Node *plain = inst->duplicate(Node::DUPLICATE_SIGNALS | Node::DUPLICATE_GROUPS | Node::DUPLICATE_SCRIPTS);
	ASSERT_NE(plain, nullptr);
	EXPECT_EQ(duplication_child_names(plain, false), (std::vector<std::string>{ "Made", "Sub", "Direct" }));
	EXPECT_EQ(plain->get_node(NodePath("Made"))->get_owner(), nullptr);
	memdelete(plain);
	memdelete(copy);
}
