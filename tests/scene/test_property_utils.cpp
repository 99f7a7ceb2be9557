// Property defaults as scene saving sees them: the comparison of values with
// defaults, the default lookup through scene states, scripts and classes, and
// the custom type script kept as metadata.

#include "core/io/resource_uid.h"
#include "core/object/class_db_binding.h"
#include "core/object/script_instance.h"
#include "core/object/script_language.h"
#include "scene/main/node.h"
#include "scene/property_utils.h"
#include "scene/resources/packed_scene.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <cmath>

namespace property_utils_test {

// A script that only knows default values of its members.
class DefaultsScript : public Script {
	OVCLASS(DefaultsScript, Script);

public:
	HashMap<StringName, Variant> defaults;

	bool can_instantiate() const override { return true; }
	Ref<Script> get_base_script() const override { return Ref<Script>(); }
	StringName get_global_name() const override { return StringName(); }
	bool inherits_script(const Ref<Script> &p_script) const override { return p_script.ptr() == this; }
	StringName get_instance_base_type() const override { return "Object"; }
	ScriptInstance *instance_create(Object *p_this) override;
	PlaceHolderScriptInstance *placeholder_instance_create(Object *p_this) override { return nullptr; }
	bool instance_has(const Object *p_this) const override { return false; }
	bool has_source_code() const override { return false; }
	String get_source_code() const override { return String(); }
	void set_source_code(const String &p_code) override {}
	Error reload(bool p_keep_state) override { return OK; }
	bool has_method(const StringName &p_method) const override { return false; }
	bool has_static_method(const StringName &p_method) const override { return false; }
	MethodInfo get_method_info(const StringName &p_method) const override { return MethodInfo(); }
	bool is_tool() const override { return false; }
	bool is_valid() const override { return true; }
	bool is_abstract() const override { return false; }
	ScriptLanguage *get_language() const override { return nullptr; }
	bool has_script_signal(const StringName &p_signal) const override { return false; }
	void get_script_signal_list(List<MethodInfo> *r_signals) const override {}
	bool get_property_default_value(const StringName &p_property, Variant &r_value) const override {
		const Variant *value = defaults.getptr(p_property);
		if (value == nullptr) {
			return false;
		}
		r_value = *value;
		return true;
	}
	void update_exports() override {}
	void get_script_method_list(List<MethodInfo> *p_list) const override {}
	void get_script_property_list(List<PropertyInfo> *p_list) const override {}
	void get_constants(HashMap<StringName, Variant> *p_constants) override {}
	void get_members(HashSet<StringName> *p_members) override {}
	Variant get_rpc_config() const override { return Variant(); }
};

class DefaultsScriptInstance : public ScriptInstance {
public:
	Object *owner = nullptr;
	Ref<Script> script;

	bool set(const StringName &p_name, const Variant &p_value) override { return false; }
	bool get(const StringName &p_name, Variant &r_ret) const override { return false; }
	void get_property_list(List<PropertyInfo> *p_properties) const override {}
	Variant::Type get_property_type(const StringName &p_name, bool *r_is_valid) const override {
		if (r_is_valid) {
			*r_is_valid = false;
		}
		return Variant::NIL;
	}
	void validate_property(PropertyInfo &p_property) const override {}
	bool property_can_revert(const StringName &p_name) const override { return false; }
	bool property_get_revert(const StringName &p_name, Variant &r_ret) const override { return false; }
	Object *get_owner() override { return owner; }
	void get_method_list(List<MethodInfo> *p_list) const override {}
	bool has_method(const StringName &p_method) const override { return false; }
	Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) override {
		r_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
		return Variant();
	}
	void notification(int p_notification, bool p_reversed) override {}
	Ref<Script> get_script() const override { return script; }
	ScriptLanguage *get_language() override { return nullptr; }
};

ScriptInstance *DefaultsScript::instance_create(Object *p_this) {
	DefaultsScriptInstance *instance = memnew(DefaultsScriptInstance);
	instance->owner = p_this;
	instance->script = Ref<Script>(this);
	return instance;
}

// A resource and a node with one float property whose class default is 2.5.
class AmountResource : public Resource {
	OVCLASS(AmountResource, Resource);
	float amount = 2.5f;

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("set_amount", "amount"), &AmountResource::set_amount);
		ClassDB::bind_method(D_METHOD("get_amount"), &AmountResource::get_amount);
		ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "amount"), "set_amount", "get_amount");
	}

public:
	void set_amount(float p_amount) { amount = p_amount; }
	float get_amount() const { return amount; }
};

class AmountNode : public Node {
	OVCLASS(AmountNode, Node);
	float amount = 2.5f;
	Array targets;

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("set_amount", "amount"), &AmountNode::set_amount);
		ClassDB::bind_method(D_METHOD("get_amount"), &AmountNode::get_amount);
		ClassDB::bind_method(D_METHOD("set_targets", "targets"), &AmountNode::set_targets);
		ClassDB::bind_method(D_METHOD("get_targets"), &AmountNode::get_targets);
		ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "amount"), "set_amount", "get_amount");
		ADD_PROPERTY(PropertyInfo(Variant::ARRAY, "targets"), "set_targets", "get_targets");
	}

public:
	void set_amount(float p_amount) { amount = p_amount; }
	float get_amount() const { return amount; }
	void set_targets(const Array &p_targets) { targets = p_targets; }
	Array get_targets() const { return targets; }
};

Variant as_value(Object *p_object) {
	return Variant(p_object);
}

class PropertyUtilsTest : public ::testing::Test {
protected:
	ResourceUID *uids = nullptr;

	void SetUp() override {
		ClassDB::register_class<Node>();
		ClassDB::register_class<Resource>();
		ClassDB::register_class<AmountResource>();
		ClassDB::register_class<AmountNode>();
		uids = memnew(ResourceUID);
		uids->set_reverse_index_enabled(true);
	}

	void TearDown() override { memdelete(uids); }

	Ref<DefaultsScript> make_script(const char *p_property, const Variant &p_default) {
		Ref<DefaultsScript> script;
		script.instantiate();
		if (p_property != nullptr) {
			script->defaults.insert(p_property, p_default);
		}
		return script;
	}
};

struct DifferCase {
	const char *label;
	Variant a;
	Variant b;
	bool differ;
};

TEST_F(PropertyUtilsTest, PlainValuesDiffer) {
	Object *freed = memnew(Object);
	const Variant freed_value = as_value(freed);
	memdelete(freed);
	const DifferCase cases[] = {
		{ "float within relative tolerance", 1.0, 1.000001, false },
		{ "float past tolerance", 1.0, 1.0001, true },
		{ "float near zero within absolute tolerance", 0.0, 0.000005, false },
		{ "float near zero past absolute tolerance", 0.0, 0.00002, true },
		{ "large floats differ by a few units", 1000000.0, 1000005.0, false },
		{ "signed zeros", -0.0, 0.0, false },
		{ "NaN against a number", NAN, 1.0, true },
		{ "number against NaN", 1.0, NAN, true },
		{ "NaN against NaN", NAN, NAN, false },
		{ "equal ints", 3, 3, false },
		{ "different ints", 3, 4, true },
		{ "strings", "a", "b", true },
		{ "freed object counts as nil", freed_value, Variant(), false },
		{ "null object counts as nil", as_value(nullptr), Variant(), false },
		{ "path against an object on a non-node", NodePath("A"), Variant(), true },
	};
	Ref<AmountResource> resource;
	resource.instantiate();
	for (const DifferCase &c : cases) {
		EXPECT_EQ(PropertyUtils::values_differ(resource.ptr(), c.a, c.b), c.differ) << c.label;
	}
}

TEST_F(PropertyUtilsTest, NodePathsCompareWithTheNodesTheyReach) {
	Node *root = memnew(Node);
	Node *a = memnew(Node);
	Node *b = memnew(Node);
	a->set_name("A");
	b->set_name("B");
	root->add_child(a);
	root->add_child(b);
	Ref<AmountResource> not_a_node;
	not_a_node.instantiate();

	auto paths = [](std::initializer_list<const char *> p_paths) {
		Array array;
		for (const char *path : p_paths) {
			array.push_back(NodePath(path));
		}
		return array;
	};
	auto objects = [](std::initializer_list<Object *> p_objects) {
		Array array;
		for (Object *object : p_objects) {
			array.push_back(as_value(object));
		}
		return array;
	};
	const DifferCase cases[] = {
		{ "path to the same node", NodePath("A"), as_value(a), false },
		{ "path to another node", NodePath("B"), as_value(a), true },
		{ "path against a resource", NodePath("A"), as_value(not_a_node.ptr()), true },
		{ "paths to the same nodes", paths({ "A", "B" }), objects({ a, b }), false },
		{ "paths in another order", paths({ "A", "B" }), objects({ b, a }), true },
		{ "paths against a resource element", paths({ "A", "B" }), objects({ a, not_a_node.ptr() }), true },
		{ "paths against fewer nodes", paths({ "A", "B" }), objects({ a }), true },
		{ "empty arrays", Array(), Array(), false },
	};
	for (const DifferCase &c : cases) {
		EXPECT_EQ(PropertyUtils::values_differ(root, c.a, c.b), c.differ) << c.label;
	}
	// On an object that is not a node, paths are plain values.
	EXPECT_TRUE(PropertyUtils::values_differ(not_a_node.ptr(), NodePath("A"), as_value(a)));
	memdelete(root);
}

struct DefaultCase {
	const char *label;
	const char *property;
	// The script's default for "amount"; nil: no script.
	Variant script_default;
	Variant expected;
	bool valid;
	bool class_default;
};

TEST_F(PropertyUtilsTest, DefaultComesFromScriptThenClassThenIndexedNames) {
	const DefaultCase cases[] = {
		{ "class default", "amount", Variant(), 2.5, true, true },
		{ "script default wins", "amount", 9.0, 9.0, true, false },
		{ "indexed name", "items/12", Variant(), Variant(), true, true },
		{ "indexed name with a script", "items/12", 9.0, Variant(), true, true },
		{ "name after the slash not a number", "items/x", Variant(), Variant(), false, true },
		{ "slash at the end", "items/", Variant(), Variant(), false, true },
		{ "unknown name", "nothing", Variant(), Variant(), false, true },
	};
	for (const DefaultCase &c : cases) {
		SCOPED_TRACE(c.label);
		for (bool as_node : { false, true }) {
			SCOPED_TRACE(as_node ? "node" : "resource");
			Ref<AmountResource> resource;
			resource.instantiate();
			AmountNode *node = memnew(AmountNode);
			Object *object = as_node ? static_cast<Object *>(node) : resource.ptr();
			object->set("amount", 4.0);
			if (c.script_default.get_type() != Variant::NIL) {
				object->set_script(as_value(make_script("amount", c.script_default).ptr()));
				ASSERT_TRUE(object->get_script_instance() != nullptr);
			}
			bool valid = !c.valid;
			bool class_default = !c.class_default;
			const Variant value = PropertyUtils::get_property_default_value(object, c.property, &valid, nullptr, false, nullptr, &class_default);
			EXPECT_EQ(value, c.expected);
			EXPECT_EQ(valid, c.valid);
			EXPECT_EQ(class_default, c.class_default);
			memdelete(node);
		}
	}
	// The out flags are optional.
	Ref<AmountResource> resource;
	resource.instantiate();
	EXPECT_EQ(PropertyUtils::get_property_default_value(resource.ptr(), "amount"), Variant(2.5));
}

TEST_F(PropertyUtilsTest, CustomTypeScriptIsKeptAsItsIdentifier) {
	Ref<DefaultsScript> script = make_script(nullptr, Variant());
	script->set_path("res://custom_type.tscr");
	const ResourceUID::ID id = 4242;
	uids->add_id(id, "res://custom_type.tscr");
	const String id_text = uids->id_to_text(id);

	Ref<AmountResource> object;
	object.instantiate();
	// The older form holds the script itself and is rewritten on first read.
	object->set_meta("_custom_type_script", as_value(script.ptr()));
	{
		ErrorCapture capture;
		EXPECT_EQ(PropertyUtils::get_custom_type_script(object.ptr()), script);
		EXPECT_TRUE(capture.errors.empty());
	}
	EXPECT_EQ(object->get_meta("_custom_type_script"), Variant(id_text));
	// The text form loads the script (here from the resource cache).
	EXPECT_EQ(PropertyUtils::get_custom_type_script(object.ptr()), script);

	// It is the default of "script" unless a states cache is given.
	bool valid = false;
	EXPECT_EQ(PropertyUtils::get_property_default_value(object.ptr(), "script", &valid), as_value(script.ptr()));
	EXPECT_TRUE(valid);
	const Vector<PackedNodeState> no_states;
	EXPECT_EQ(PropertyUtils::get_property_default_value(object.ptr(), "script", &valid, &no_states), Variant());

	// An identifier that is not registered is removed with a report.
	object->set_meta("_custom_type_script", "uid://zzzzzz");
	{
		ErrorCapture capture;
		EXPECT_TRUE(PropertyUtils::get_custom_type_script(object.ptr()).is_null());
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].error, "Method/function failed. Returning: Ref<Script>()");
		EXPECT_EQ(capture.errors[0].message, "Invalid custom type script UID: uid://zzzzzz. Removing.");
		EXPECT_EQ(capture.errors[0].file, "scene/property_utils.cpp");
		EXPECT_EQ(capture.errors[0].function, "get_custom_type_script");
	}
	EXPECT_FALSE(object->has_meta("_custom_type_script"));
}

TEST_F(PropertyUtilsTest, AssigningACustomTypeScriptNeedsASavedScriptWithAnIdentifier) {
	Ref<AmountResource> object;
	object.instantiate();
	Ref<DefaultsScript> embedded = make_script(nullptr, Variant());
	embedded->set_path("res://scene.tscn::Script_1");
	Ref<DefaultsScript> unregistered = make_script(nullptr, Variant());
	unregistered->set_path("res://no_uid.tscr");

	ErrorCapture capture;
	PropertyUtils::assign_custom_type_script(nullptr, unregistered);
	PropertyUtils::assign_custom_type_script(object.ptr(), Ref<Script>());
	PropertyUtils::assign_custom_type_script(object.ptr(), embedded);
	EXPECT_EQ(capture.texts(), (std::vector<std::string>{ "Parameter \"p_object\" is null.", "Condition \"p_script.is_null()\" is true.", "Condition \"!path.is_resource_file()\" is true." }));
	capture.clear();
	PropertyUtils::assign_custom_type_script(object.ptr(), unregistered);
	EXPECT_TRUE(capture.errors.empty());
	EXPECT_FALSE(object->has_meta("_custom_type_script"));

	uids->add_id(77, "res://no_uid.tscr");
	PropertyUtils::assign_custom_type_script(object.ptr(), unregistered);
	EXPECT_EQ(object->get_meta("_custom_type_script"), Variant(uids->id_to_text(77)));
}

// A state of one node storing the given properties; a property whose value is
// a NodePath or an Array is stored as a deferred node reference.
Ref<SceneState> state_storing(std::initializer_list<std::pair<const char *, Variant>> p_properties) {
	Ref<SceneState> state;
	state.instantiate();
	const int node = state->add_node(-1, -1, state->add_name("AmountNode"), state->add_name("Root"), -1, -1, 1);
	for (const std::pair<const char *, Variant> &property : p_properties) {
		const bool deferred = property.second.get_type() == Variant::NODE_PATH || property.second.get_type() == Variant::ARRAY;
		state->add_node_property(node, state->add_name(property.first), state->add_value(property.second), deferred);
	}
	return state;
}

class PropertyUtilsSceneTest : public PropertyUtilsTest {
protected:
	AmountNode *node = nullptr;
	Node *a = nullptr;
	Node *b = nullptr;

	void SetUp() override {
		PropertyUtilsTest::SetUp();
		node = memnew(AmountNode);
		a = memnew(Node);
		b = memnew(Node);
		a->set_name("A");
		b->set_name("B");
		node->add_child(a);
		node->add_child(b);
	}

	void TearDown() override {
		memdelete(node);
		PropertyUtilsTest::TearDown();
	}

	Variant default_from(const Vector<PackedNodeState> &p_stack, const char *p_property, bool &r_valid, bool &r_class_default) {
		return PropertyUtils::get_property_default_value(node, p_property, &r_valid, &p_stack, false, nullptr, &r_class_default);
	}
};

TEST_F(PropertyUtilsSceneTest, StoredValuesComeFirstInStackOrder) {
	const Vector<PackedNodeState> stack = { { state_storing({ { "amount", 7.0 } }), 0 }, { state_storing({ { "amount", 8.0 } }), 0 } };
	bool valid = false;
	bool class_default = true;
	EXPECT_EQ(default_from(stack, "amount", valid, class_default), Variant(7.0));
	EXPECT_TRUE(valid);
	EXPECT_FALSE(class_default);

	// A state that stores nothing for it passes to the next, and then to the class.
	const Vector<PackedNodeState> later = { { state_storing({}), 0 }, { state_storing({ { "amount", 8.0 } }), 0 } };
	EXPECT_EQ(default_from(later, "amount", valid, class_default), Variant(8.0));
	const Vector<PackedNodeState> none = { { state_storing({}), 0 } };
	EXPECT_EQ(default_from(none, "amount", valid, class_default), Variant(2.5));
	EXPECT_TRUE(class_default);
}

TEST_F(PropertyUtilsSceneTest, ScriptStoredInTheStatesGivesTheDefault) {
	Ref<DefaultsScript> first = make_script("amount", 11.0);
	Ref<DefaultsScript> last = make_script("amount", 12.0);
	// The node's own script is not asked when a state stores one.
	node->set_script(as_value(make_script("amount", 13.0).ptr()));
	bool valid = false;
	bool class_default = true;
	const Vector<PackedNodeState> stack = { { state_storing({ { "script", as_value(first.ptr()) } }), 0 }, { state_storing({ { "script", as_value(last.ptr()) } }), 0 } };
	EXPECT_EQ(default_from(stack, "amount", valid, class_default), Variant(12.0));
	EXPECT_TRUE(valid);
	EXPECT_FALSE(class_default);
	const Vector<PackedNodeState> no_script = { { state_storing({}), 0 } };
	EXPECT_EQ(default_from(no_script, "amount", valid, class_default), Variant(13.0));
}

TEST_F(PropertyUtilsSceneTest, StoredNodeReferencesStandForTheNodes) {
	bool valid = false;
	bool class_default = true;
	const Vector<PackedNodeState> single = { { state_storing({ { "target", NodePath("B") } }), 0 } };
	EXPECT_EQ(default_from(single, "target", valid, class_default), as_value(b));
	EXPECT_TRUE(valid);

	// The node's current array is copied, resized and filled; its own array is
	// left as it was.
	Array current;
	current.push_back(1);
	current.push_back(2);
	current.push_back(3);
	node->set_targets(current);
	Array stored;
	stored.push_back(NodePath("A"));
	stored.push_back(NodePath("B"));
	const Vector<PackedNodeState> many = { { state_storing({ { "targets", stored } }), 0 } };
	const Variant value = default_from(many, "targets", valid, class_default);
	ASSERT_EQ(value.get_type(), Variant::ARRAY);
	const Array nodes = value;
	ASSERT_EQ(nodes.size(), 2);
	EXPECT_EQ(nodes[0], as_value(a));
	EXPECT_EQ(nodes[1], as_value(b));
	EXPECT_EQ(node->get_targets().size(), 3);
	EXPECT_EQ(node->get_targets()[0], Variant(1));
	// So the stored reference does not count as a change from the nodes.
	EXPECT_FALSE(PropertyUtils::values_differ(node, stored, nodes));
}

TEST_F(PropertyUtilsSceneTest, UnreadableDeferredArrayIsSkippedWithAReport) {
	Array stored;
	stored.push_back(NodePath("A"));
	const Vector<PackedNodeState> stack = { { state_storing({ { "missing", stored } }), 0 }, { state_storing({ { "missing", 5 } }), 0 } };
	ErrorCapture capture;
	bool valid = false;
	bool class_default = true;
	EXPECT_EQ(default_from(stack, "missing", valid, class_default), Variant(5));
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"!valid\" is true. Continuing.");
	EXPECT_EQ(capture.errors[0].function, "get_property_default_value");
	EXPECT_EQ(capture.errors[0].file, "scene/property_utils.cpp");

	// With nothing after it, the valid flag stays set from the skipped value.
	capture.clear();
	const Vector<PackedNodeState> only = { stack[0] };
	EXPECT_EQ(default_from(only, "missing", valid, class_default), Variant());
	EXPECT_TRUE(valid);
	EXPECT_TRUE(class_default);
	EXPECT_EQ(capture.errors.size(), 1u);
}

TEST_F(PropertyUtilsSceneTest, SceneThatInheritsItselfEndsTheWalk) {
	Ref<PackedScene> packed;
	packed.instantiate();
	Ref<SceneState> state = packed->get_state();
	state->set_path("res://cycle.tscn");
	state->add_node(-1, -1, state->add_name("AmountNode"), state->add_name("Root"), -1, -1, 1);
	state->set_base_scene(state->add_value(as_value(packed.ptr())));
	ASSERT_EQ(state->get_base_scene_state(), state);
	node->set_scene_file_path("res://cycle.tscn");
	node->set_scene_instance_state(state);
	a->set_owner(node);

	ErrorCapture capture;
	bool by_owner = false;
	EXPECT_TRUE(PropertyUtils::collect_node_scene_states(a, nullptr, &by_owner).is_empty());
	EXPECT_TRUE(by_owner);
	EXPECT_EQ(count_text(capture, "The scene \"res://cycle.tscn\" inherits itself; its base scenes are read once."), 1);

	// The state holds its own scene: break the cycle so that both are freed.
	node->set_scene_instance_state(Ref<SceneState>());
	state->clear();
}

} // namespace property_utils_test
