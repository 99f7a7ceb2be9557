// Script instances without running script code: typed member assignment and
// conversion, lookups by name along the script chain, property and method
// listings, and the bookkeeping of instance owners.

#include "core/math/color.h"
#include "core/object/object.h"
#include "core/variant/callable.h"
#include "modules/ovscript/ovscript.h"
#include "modules/ovscript/ovscript_instance.h"
#include "scene/2d/node_2d.h"
#include "scene/main/node.h"
#include "tests/support/ovscript_instance_test.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const char *instance_props_source =
		"extends Node\n"
		"signal moved(amount)\n"
		"const LIMIT = 10\n"
		"static var counter: int = 3\n"
		"var speed: float = 1.5\n"
		"var label: String = \"x\"\n"
		"var anything\n"
		"var target: Node2D\n"
		"var hp: int = 0:\n"
		"\tset(value):\n"
		"\t\thp = value * 2\n"
		"\tget:\n"
		"\t\treturn hp + 1\n"
		"func step(a, b = 2):\n"
		"\tpass\n"
		"func _get(property):\n"
		"\treturn 5\n"
		"func _set(property, value):\n"
		"\treturn true\n"
		"class Inner:\n"
		"\tvar z = 1\n";

std::string instance_names(const List<PropertyInfo> &p_list) {
	std::string out;
	for (const PropertyInfo &info : p_list) {
		out += (out.empty() ? "" : " ") + to_std(info.name);
	}
	return out;
}

} // namespace

struct InstanceSetCase {
	const char *name;
	Variant value;
	bool handled;
	Variant stored; // Read back through get; ignored when not handled.
};

TEST_F(OVScriptInstanceTest, SetStoresConvertibleValuesAndRefusesOthers) {
	Ref<OVScript> script = compile_script("props.ov", instance_props_source);
	ASSERT_TRUE(script.is_valid());
	script->valid = false; // No setters, getters or hooks run: only the typed store is under test.
	ErrorCapture capture; // A 2D node without a rendering server reports that it has none.
	Node *owner = memnew(Node);
	Node2D *node2d = memnew(Node2D);
	Node *plain_node = memnew(Node);
	OVScriptInstance *instance = attach_uninitialized(script, owner);

	const InstanceSetCase cases[] = {
		{ "speed", 2, true, 2.0 },
		{ "speed", "2.5", true, 2.5 }, // Converted as the type's constructor does.
		{ "speed", Vector2(), false, Variant() },
		{ "label", StringName("y"), true, String("y") },
		{ "label", Vector2(), false, Variant() },
		{ "anything", Vector2(1, 2), true, Vector2(1, 2) },
		{ "target", node2d, true, node2d },
		{ "target", plain_node, false, Variant() },
		{ "counter", 7.9, true, 7 },
		{ "counter", Color(), false, Variant() },
		{ "hp", 3, true, 3 }, // The setter is bypassed while the script is not valid.
		{ "no_such_member", 1, false, Variant() },
	};
	capture.clear();
	for (const InstanceSetCase &test : cases) {
		SCOPED_TRACE(std::string(test.name) + " <- " + to_std(test.value.operator String()));
		Variant before;
		const bool had = instance->get(test.name, before);
		EXPECT_EQ(instance->set(test.name, test.value), test.handled);
		Variant after;
		const bool has = instance->get(test.name, after);
		if (test.handled) {
			ASSERT_TRUE(has);
			EXPECT_EQ(after.get_type(), test.stored.get_type());
			EXPECT_TRUE(after == test.stored);
		} else {
			EXPECT_EQ(has, had);
			EXPECT_TRUE(after == before); // A refused value leaves the old one.
		}
	}
	EXPECT_TRUE(capture.errors.empty()); // Refusals are silent.
	memdelete(owner);
	memdelete(node2d);
	memdelete(plain_node);
}

struct InstanceGetCase {
	const char *name;
	bool found;
	Variant::Type type;
};

TEST_F(OVScriptInstanceTest, GetFindsMembersConstantsStaticsSignalsFunctionsAndInnerClasses) {
	Ref<OVScript> script = compile_script("props.ov", instance_props_source);
	ASSERT_TRUE(script.is_valid());
	Node *owner = memnew(Node);
	OVScriptInstance *instance = attach_uninitialized(script, owner);

	const InstanceGetCase cases[] = {
		{ "speed", true, Variant::FLOAT },
		{ "LIMIT", true, Variant::INT },
		{ "counter", true, Variant::INT },
		{ "moved", true, Variant::SIGNAL },
		{ "step", true, Variant::CALLABLE },
		{ "Inner", true, Variant::OBJECT },
	};
	for (const InstanceGetCase &test : cases) {
		SCOPED_TRACE(test.name);
		Variant value;
		EXPECT_EQ(instance->get(test.name, value), test.found);
		EXPECT_EQ(value.get_type(), test.type);
	}
	Variant value;
	ASSERT_TRUE(instance->get("LIMIT", value));
	EXPECT_EQ(int64_t(value), 10);
	ASSERT_TRUE(instance->get("moved", value));
	EXPECT_EQ(Signal(value).get_object(), owner);
	EXPECT_EQ(to_std(Signal(value).get_name()), "moved");
	ASSERT_TRUE(instance->get("step", value));
	EXPECT_EQ(Callable(value).get_object(), owner);
	EXPECT_EQ(to_std(Callable(value).get_method()), "step");
	ASSERT_TRUE(instance->get("Inner", value));
	EXPECT_EQ(value.get_validated_object(), script->inner_classes["Inner"].ptr());

	// While the script is not valid its functions and hooks are out of
	// reach; constants, statics, signals and inner classes still answer.
	script->valid = false;
	EXPECT_FALSE(instance->get("step", value));
	EXPECT_FALSE(instance->get("no_such_name", value));
	EXPECT_TRUE(instance->get("LIMIT", value));
	EXPECT_TRUE(instance->get("moved", value));
	EXPECT_TRUE(instance->get("Inner", value));
	instance->member_values.write[script->member_indices["hp"].index] = 4;
	ASSERT_TRUE(instance->get("hp", value));
	EXPECT_EQ(int64_t(value), 4); // The stored value, not the getter's.
	memdelete(owner);
}

TEST_F(OVScriptInstanceTest, MemberTypesAndMethodsAnswerForTheWholeChain) {
	compile_script("base.ov", "extends Node\nvar base_value: int\nfunc base_method(a, b, c):\n\tpass\n");
	Ref<OVScript> script = compile_script("derived.ov", "extends \"res://base.ov\"\nvar speed: float\nfunc step(a, b = 2):\n\tpass\n");
	ASSERT_TRUE(script.is_valid());
	Node *owner = memnew(Node);
	OVScriptInstance *instance = attach_uninitialized(script, owner);

	const struct {
		const char *name;
		bool valid;
		Variant::Type type;
	} type_cases[] = {
		{ "speed", true, Variant::FLOAT },
		{ "base_value", true, Variant::INT },
		{ "step", false, Variant::NIL },
	};
	for (const auto &test : type_cases) {
		SCOPED_TRACE(test.name);
		bool valid = !test.valid;
		EXPECT_EQ(instance->get_property_type(test.name, &valid), test.type);
		EXPECT_EQ(valid, test.valid);
	}

	// Validity is not required for the method queries.
	script->valid = false;
	const struct {
		const char *name;
		bool has;
		int argument_count;
	} method_cases[] = {
		{ "step", true, 2 },
		{ "base_method", true, 3 },
		{ "_ready", false, 0 },
	};
	for (const auto &test : method_cases) {
		SCOPED_TRACE(test.name);
		EXPECT_EQ(instance->has_method(test.name), test.has);
		bool valid = !test.has;
		EXPECT_EQ(instance->get_method_argument_count(test.name, &valid), test.argument_count);
		EXPECT_EQ(valid, test.has);
	}
	List<MethodInfo> methods;
	instance->get_method_list(&methods);
	std::string names;
	for (const MethodInfo &method : methods) {
		names += (names.empty() ? "" : " ") + to_std(method.name);
	}
	EXPECT_EQ(names, "step base_method"); // Derived first.
	memdelete(owner);
}

TEST_F(OVScriptInstanceTest, PropertyListHasEachLevelsOwnMembersByIndex) {
	compile_script("base.ov", "extends Node\nvar b1\nvar b2\n");
	Ref<OVScript> script = compile_script("derived.ov", "extends \"res://base.ov\"\nvar d1\nvar d2\n");
	ASSERT_TRUE(script.is_valid());
	Node *owner = memnew(Node);
	OVScriptInstance *instance = attach_uninitialized(script, owner);
	List<PropertyInfo> list;
	instance->get_property_list(&list);
	EXPECT_EQ(instance_names(list), "d1 d2 b1 b2");

	// The order follows the member index, not the table's order.
	Ref<OVScript> shuffled;
	shuffled.instantiate();
	shuffled->valid = true;
	const char *names[] = { "c", "a", "b" };
	const int indices[] = { 2, 0, 1 };
	for (int i = 0; i < 3; i++) {
		OVScript::MemberInfo info;
		info.index = indices[i];
		info.property_info = PropertyInfo(Variant::INT, names[i]);
		shuffled->member_indices[names[i]] = info;
		shuffled->own_members.insert(names[i]);
	}
	Object *other = memnew(Object);
	OVScriptInstance *shuffled_instance = attach_uninitialized(shuffled, other);
	List<PropertyInfo> shuffled_list;
	shuffled_instance->get_property_list(&shuffled_list);
	EXPECT_EQ(instance_names(shuffled_list), "a b c");
	memdelete(other);
	memdelete(owner);
}

TEST_F(OVScriptInstanceTest, CallsWithoutScriptFunctionsReportInvalidMethod) {
	Ref<OVScript> script = compile_script("plain.ov", "extends Node\nvar x = 1\n");
	ASSERT_TRUE(script.is_valid());
	Node *owner = memnew(Node);
	OVScriptInstance *instance = attach_uninitialized(script, owner);
	ErrorCapture capture;
	for (const char *method : { "_ready", "missing" }) {
		SCOPED_TRACE(method);
		Callable::CallError error;
		const Variant result = instance->callp(method, nullptr, 0, error);
		EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INVALID_METHOD);
		EXPECT_EQ(result.get_type(), Variant::NIL);
	}
	// Notifications reach no hook in either direction; nothing is reported.
	instance->notification(Node::NOTIFICATION_READY, false);
	instance->notification(Node::NOTIFICATION_READY, true);
	bool valid = true;
	EXPECT_EQ(to_std(instance->to_string(&valid)), "");
	EXPECT_FALSE(valid);
	EXPECT_EQ(instance->get_owner(), owner);
	EXPECT_EQ(instance->get_script(), script);
	EXPECT_EQ(instance->get_language(), language);
	EXPECT_TRUE(capture.errors.empty());
	memdelete(owner);
}

TEST_F(OVScriptInstanceTest, DestroyingTheInstanceReleasesOwnerAndScript) {
	Ref<OVScript> script = compile_script("plain.ov", "extends Node\nvar x = 1\n");
	ASSERT_TRUE(script.is_valid());
	const int references = script->get_reference_count();
	Node *first = memnew(Node);
	Node *second = memnew(Node);
	attach_uninitialized(script, first);
	attach_uninitialized(script, second);
	EXPECT_TRUE(script->instance_has(first));
	EXPECT_TRUE(script->instance_has(second));
	EXPECT_EQ(script->get_reference_count(), references + 2);

	second->set_script(Variant()); // Detaching frees the instance.
	EXPECT_EQ(second->get_script_instance(), nullptr);
	EXPECT_FALSE(script->instance_has(second));
	memdelete(first); // So does freeing the owner.
	EXPECT_FALSE(script->instance_has(first));
	EXPECT_TRUE(script->instance_owners.is_empty());
	EXPECT_EQ(script->get_reference_count(), references);
	memdelete(second);
}

TEST_F(OVScriptInstanceTest, FailedInstantiationAttachesNothing) {
	Ref<OVScript> node2d_script = compile_script("node2d.ov", "extends Node2D\nvar x = 1\n");
	Ref<OVScript> base = compile_script("base.ov", "extends Node\nvar b = 1\n");
	Ref<OVScript> derived = compile_script("derived.ov", "extends \"res://base.ov\"\nvar d = 2\n");
	Ref<OVScript> broken = compile_script("broken.ov", "extends Node\n");
	ASSERT_TRUE(node2d_script.is_valid() && base.is_valid() && derived.is_valid() && broken.is_valid());
	broken->valid = false;
	base->valid = false; // Stops the member initialisers of every class built on it.

	const struct {
		Ref<OVScript> script;
		const char *message;
	} cases[] = {
		{ node2d_script, "Script inherits from native type 'Node2D', so it can't be assigned to an object of type 'Node'." },
		{ broken, "Script is invalid!" },
		{ derived, "Error constructing a OVScriptInstance: 'Node(derived.ov)::@implicit_new': Method not found" },
	};
	for (const auto &test : cases) {
		SCOPED_TRACE(test.message);
		const int references = test.script->get_reference_count();
		Node *owner = memnew(Node);
		ErrorCapture capture;
		EXPECT_EQ(test.script->instance_create(owner), nullptr);
		EXPECT_EQ(count_text(capture, test.message), 1) << (capture.shown().empty() ? "" : capture.shown()[0]);
		EXPECT_EQ(owner->get_script_instance(), nullptr);
		EXPECT_FALSE(test.script->instance_has(owner));
		EXPECT_EQ(test.script->get_reference_count(), references);
		memdelete(owner);
	}
}

TEST_F(OVScriptInstanceTest, NewReportsWhyNoObjectWasMade) {
	Ref<OVScript> abstract_base = compile_script("canvas.ov", "extends CanvasItem\n");
	Ref<OVScript> base = compile_script("base.ov", "extends Node\nvar b = 1\n");
	Ref<OVScript> derived = compile_script("derived.ov", "extends \"res://base.ov\"\nvar d = 2\n");
	Ref<OVScript> invalid = compile_script("invalid.ov", "extends Node\n");
	ASSERT_TRUE(abstract_base.is_valid() && derived.is_valid() && invalid.is_valid());
	invalid->valid = false;
	base->valid = false;
	Ref<OVScript> no_engine_class;
	no_engine_class.instantiate();
	no_engine_class->valid = true;

	const struct {
		Ref<OVScript> script;
		Callable::CallError::Error error;
		const char *message; // Empty when nothing is reported.
	} cases[] = {
		{ invalid, Callable::CallError::CALL_ERROR_INVALID_METHOD, "" },
		{ abstract_base, Callable::CallError::CALL_OK, "Can't inherit from a virtual class." },
		{ no_engine_class, Callable::CallError::CALL_OK, "Condition \"_baseptr->native.is_null()\" is true. Returning: Variant()" },
		// The object made for the failed construction is freed again.
		{ derived, Callable::CallError::CALL_ERROR_INVALID_METHOD, "Error constructing a OVScriptInstance: 'Node(derived.ov)::@implicit_new': Method not found" },
	};
	for (const auto &test : cases) {
		SCOPED_TRACE(test.message);
		const uint32_t objects = ObjectDB::get_object_count();
		ErrorCapture capture;
		Callable::CallError error;
		const Variant result = test.script->_new(nullptr, 0, error);
		EXPECT_EQ(result.get_type(), Variant::NIL);
		EXPECT_EQ(error.error, test.error);
		if (test.message[0]) {
			EXPECT_EQ(count_text(capture, test.message), 1) << (capture.shown().empty() ? "" : capture.shown()[0]);
		} else {
			EXPECT_TRUE(capture.errors.empty());
		}
		EXPECT_EQ(ObjectDB::get_object_count(), objects);
	}
	// "new" is the script object's bound method.
	EXPECT_TRUE(ClassDB::has_method("OVScript", "new"));
}
