// The stand-in for a sub-scene loaded on request: the values it keeps, how a
// kept value is applied to the instance that replaces it, and the ways
// creating that instance fails.

#include "core/object/class_db_binding.h"
#include "core/object/message_queue.h"
#include "scene/main/instance_placeholder.h"
#include "scene/main/scene_tree.h"
#include "scene/main/window.h"
#include "scene/resources/packed_scene.h"

#include "../resources/scene_recipe.h"
#include "test_utils.h"

#include <gtest/gtest.h>

namespace {

// A node with one property of each kind that a stored value meets.
class PlaceholderTarget : public Node {
	OVCLASS(PlaceholderTarget, Node);

public:
	Object *target = nullptr;
	String label = "start";
	Array nodes;
	Array paths;
	Variant slot;

	void set_target(Object *p_target) { target = p_target; }
	Object *get_target() const { return target; }
	void set_label(const String &p_label) { label = p_label; }
	String get_label() const { return label; }
	void set_nodes(const Array &p_nodes) { nodes = p_nodes; }
	Array get_nodes() const { return nodes; }
	void set_paths(const Array &p_paths) { paths = p_paths; }
	Array get_paths() const { return paths; }
	void set_slot(const Variant &p_slot) { slot = p_slot; }
	Variant get_slot() const { return slot; }

	PlaceholderTarget() {
		nodes.set_typed(Variant::OBJECT, "Node", Variant());
		paths.set_typed(Variant::NODE_PATH, StringName(), Variant());
	}

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("set_target", "target"), &PlaceholderTarget::set_target);
		ClassDB::bind_method(D_METHOD("get_target"), &PlaceholderTarget::get_target);
		ClassDB::bind_method(D_METHOD("set_label", "label"), &PlaceholderTarget::set_label);
		ClassDB::bind_method(D_METHOD("get_label"), &PlaceholderTarget::get_label);
		ClassDB::bind_method(D_METHOD("set_nodes", "nodes"), &PlaceholderTarget::set_nodes);
		ClassDB::bind_method(D_METHOD("get_nodes"), &PlaceholderTarget::get_nodes);
		ClassDB::bind_method(D_METHOD("set_paths", "paths"), &PlaceholderTarget::set_paths);
		ClassDB::bind_method(D_METHOD("get_paths"), &PlaceholderTarget::get_paths);
		ClassDB::bind_method(D_METHOD("set_slot", "slot"), &PlaceholderTarget::set_slot);
		ClassDB::bind_method(D_METHOD("get_slot"), &PlaceholderTarget::get_slot);
		ADD_PROPERTY(PropertyInfo(Variant::OBJECT, "target", PROPERTY_HINT_NODE_TYPE, "Node"), "set_target", "get_target");
		ADD_PROPERTY(PropertyInfo(Variant::STRING, "label"), "set_label", "get_label");
		ADD_PROPERTY(PropertyInfo(Variant::ARRAY, "nodes"), "set_nodes", "get_nodes");
		ADD_PROPERTY(PropertyInfo(Variant::ARRAY, "paths"), "set_paths", "get_paths");
		ADD_PROPERTY(PropertyInfo(Variant::NIL, "slot", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT), "set_slot", "get_slot");
	}
};

// A tree holding parent/Spot (the placeholder) and parent/Other; the
// instance, outside the tree, has one child.
struct InstancePlaceholders : ::testing::Test {
	MessageQueue *owned_queue = nullptr;
	SceneTree *tree = nullptr;
	Node *parent = nullptr;
	Node *other = nullptr;
	InstancePlaceholder *placeholder = nullptr;
	PlaceholderTarget *instance = nullptr;
	Node *child = nullptr;

	void SetUp() override {
		if (MessageQueue::get_main_singleton() == nullptr) {
			owned_queue = memnew(MessageQueue);
		}
		ClassDB::register_class<Node>();
		ClassDB::register_class<InstancePlaceholder>();
		ClassDB::register_class<PlaceholderTarget>();
		Node::_init_node_hrcr_count();
		tree = memnew(SceneTree);
		tree->initialize();
		parent = memnew(Node);
		parent->set_name("Parent");
		tree->get_root()->add_child(parent);
		placeholder = memnew(InstancePlaceholder);
		placeholder->set_name("Spot");
		parent->add_child(placeholder);
		other = memnew(Node);
		other->set_name("Other");
		parent->add_child(other);
		instance = memnew(PlaceholderTarget);
		child = memnew(Node);
		child->set_name("Child");
		instance->add_child(child);
	}

	void TearDown() override {
		memdelete(instance);
		tree->finalize();
		memdelete(tree);
		MessageQueue::get_main_singleton()->flush();
		if (owned_queue) {
			memdelete(owned_queue);
		}
	}

	void apply(const char *p_name, const Variant &p_value) {
		placeholder->set_value_on_instance(instance, { StringName(p_name), p_value });
	}
};

} // namespace

TEST_F(InstancePlaceholders, KeepsEveryValueInArrivalOrder) {
	placeholder->set("speed", 1);
	placeholder->set("colour", "red");
	placeholder->set("speed", 2);

	// Reading gives the first record, the dictionary the last of each name.
	EXPECT_EQ(int(placeholder->get("speed")), 1);
	const Dictionary values = placeholder->get_stored_values(true);
	EXPECT_EQ(int(values[StringName("speed")]), 2);
	EXPECT_EQ(String(values[StringName("colour")]), "red");
	const PackedStringArray order = values[String(".order")];
	ASSERT_EQ(order.size(), 3);
	EXPECT_EQ(order[0], "speed");
	EXPECT_EQ(order[1], "colour");
	EXPECT_EQ(order[2], "speed");
	EXPECT_FALSE(placeholder->get_stored_values().has(String(".order")));

	// Node's own properties are not kept.
	placeholder->set("name", "Renamed");
	EXPECT_EQ(String(placeholder->get_name()), "Renamed");
	EXPECT_EQ(placeholder->get_stored_values(true).size(), 3);

	List<PropertyInfo> list;
	placeholder->get_property_list(&list);
	int stored = 0;
	for (const PropertyInfo &info : list) {
		if (info.name == "speed" || info.name == "colour") {
			EXPECT_EQ(info.usage, uint32_t(PROPERTY_USAGE_STORAGE));
			stored++;
		}
	}
	EXPECT_EQ(stored, 3);
}

TEST_F(InstancePlaceholders, StoredValuesMeetTheInstancesProperties) {
	ErrorCapture capture;

	// Node paths for an object property: the instance first, then the placeholder.
	apply("target", NodePath("Child"));
	EXPECT_EQ(instance->target, child);
	apply("target", NodePath("../Other"));
	EXPECT_EQ(instance->target, other);
	apply("target", NodePath("Nowhere"));
	EXPECT_EQ(instance->target, nullptr);

	// Arrays take the instance's element typing.
	Array stored_paths;
	stored_paths.push_back(NodePath("Child"));
	stored_paths.push_back(NodePath("Nowhere"));
	apply("nodes", stored_paths);
	ASSERT_EQ(instance->nodes.size(), 2);
	EXPECT_EQ(instance->nodes.get_typed_builtin(), uint32_t(Variant::OBJECT));
	EXPECT_EQ(Object::cast_to<Node>(instance->nodes[0]), child);
	EXPECT_EQ(instance->nodes[1].get_validated_object(), nullptr);
	apply("paths", stored_paths);
	ASSERT_EQ(instance->paths.size(), 2);
	EXPECT_EQ(instance->paths.get_typed_builtin(), uint32_t(Variant::NODE_PATH));
	EXPECT_EQ(NodePath(instance->paths[1]), NodePath("Nowhere"));

	// A null property drops a plain value without a word, and takes a path
	// itself when the instance accepts it.
	apply("slot", 5);
	EXPECT_EQ(instance->slot.get_type(), Variant::NIL);
	apply("slot", NodePath("Child"));
	EXPECT_EQ(instance->slot.get_type(), Variant::NODE_PATH);
	// A property the instance cannot report is set as it is.
	apply("unheard_of", 3);
	EXPECT_TRUE(capture.errors.empty());

	// Same type: set; another type: reported, the instance keeps its value.
	apply("label", "set");
	EXPECT_EQ(instance->label, "set");
	apply("label", 7);
	EXPECT_EQ(instance->label, "set");
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Property 'label' with type 'String' could not be set when creating instance of 'Spot'.");
	EXPECT_EQ(capture.errors[0].type, ERROR_TYPE_WARNING);
}

TEST_F(InstancePlaceholders, CreatingTheInstanceFailsWithoutATreeOrAScene) {
	ErrorCapture capture;
	InstancePlaceholder *loose = memnew(InstancePlaceholder);
	EXPECT_EQ(loose->create_instance(), nullptr);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"!is_inside_tree()\" is true. Returning: nullptr");
	memdelete(loose);

	// Nothing loads from the path: null, and the placeholder stays.
	capture.clear();
	placeholder->set_instance_path("res://absent.tscn");
	EXPECT_EQ(placeholder->create_instance(true), nullptr);
	EXPECT_EQ(placeholder->get_parent(), parent);
	EXPECT_EQ(parent->get_child_count(), 2);

	// A scene that gives no node: null, nothing moved.
	Ref<PackedScene> empty;
	empty.instantiate();
	EXPECT_EQ(placeholder->create_instance(true, empty), nullptr);
	EXPECT_EQ(placeholder->get_parent(), parent);
	EXPECT_EQ(placeholder->get_index(), 0);
}

TEST_F(InstancePlaceholders, DuplicateIsAPlaceholderOfTheSameScene) {
	placeholder->set_instance_path("res://level.tscn");
	Node *copy = placeholder->duplicate();
	InstancePlaceholder *as_placeholder = Object::cast_to<InstancePlaceholder>(copy);
	ASSERT_NE(as_placeholder, nullptr);
	EXPECT_EQ(as_placeholder->get_instance_path(), "res://level.tscn");
	memdelete(copy);
}

TEST_F(InstancePlaceholders, CreatedInstanceTakesNamePlaceAuthorityAndStoredValues) {
	// The scene: SceneRoot (PlaceholderTarget) with Inner below it.
	SceneRecipe recipe("res://placeholder_test_scene.ovscn");
	const int scene_root = recipe.node("PlaceholderTarget", "SceneRoot", -1);
	recipe.node("Node", "Inner", scene_root);
	recipe.prop(scene_root, "label", "from the scene");

	placeholder->set_instance_path("res://placeholder_test_scene.ovscn");
	placeholder->set_multiplayer_authority(5);
	placeholder->set("label", "first");
	placeholder->set("label", "stored");
	placeholder->set("target", NodePath("../Other"));

	// Kept: the instance takes the placeholder's index under another name.
	ErrorCapture capture;
	Node *kept = placeholder->create_instance(false, recipe.scene);
	ASSERT_NE(kept, nullptr);
	EXPECT_TRUE(capture.errors.empty());
	EXPECT_EQ(kept->get_parent(), parent);
	EXPECT_EQ(kept->get_index(), 0);
	EXPECT_EQ(placeholder->get_index(), 1);
	EXPECT_NE(kept->get_name(), StringName("Spot"));
	EXPECT_EQ(kept->get_scene_file_path(), "res://placeholder_test_scene.ovscn");
	PlaceholderTarget *kept_target = Object::cast_to<PlaceholderTarget>(kept);
	ASSERT_NE(kept_target, nullptr);
	EXPECT_EQ(kept_target->label, "stored"); // The last stored value wins.
	EXPECT_EQ(kept_target->target, other); // Resolved against the placeholder.
	EXPECT_EQ(kept->get_multiplayer_authority(), 5);
	EXPECT_EQ(kept->get_node(NodePath("Inner"))->get_multiplayer_authority(), 5);

	// Replaced, with the scene loaded from the instance path: the instance
	// takes the placeholder's place and name, and the placeholder leaves at once.
	const ObjectID placeholder_id = placeholder->get_instance_id();
	Node *replacing = placeholder->create_instance(true);
	ASSERT_NE(replacing, nullptr);
	EXPECT_TRUE(capture.errors.empty());
	EXPECT_EQ(replacing->get_name(), StringName("Spot"));
	EXPECT_EQ(replacing->get_index(), 1);
	EXPECT_EQ(placeholder->get_parent(), nullptr);
	EXPECT_EQ(parent->get_child_count(), 3);
	EXPECT_EQ(Object::cast_to<PlaceholderTarget>(replacing)->label, "stored");

	// Out of the tree now: a further call fails.
	EXPECT_EQ(placeholder->create_instance(true, recipe.scene), nullptr);
	EXPECT_EQ(count_text(capture, "Condition \"!is_inside_tree()\" is true. Returning: nullptr"), 1);

	// The placeholder is freed with the deletion queue.
	tree->process(0.0);
	EXPECT_EQ(ObjectDB::get_instance(placeholder_id), nullptr);
}
