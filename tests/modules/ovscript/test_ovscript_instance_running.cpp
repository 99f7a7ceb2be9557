// Script instances running their script: initialisers and constructors,
// "new", setters and getters, the property hooks, notifications, "_ready"
// and the text form. All of these need the virtual machine.

#include "core/object/object.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "modules/ovscript/ovscript.h"
#include "modules/ovscript/ovscript_instance.h"
#include "scene/main/node.h"
#include "tests/support/ovscript_instance_test.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The elements of an array as text, joined by spaces.
std::string instance_running_join(const Variant &p_array) {
	std::string out;
	const Array array = p_array;
	for (int i = 0; i < array.size(); i++) {
		out += (i ? " " : "") + to_std(array[i].operator String());
	}
	return out;
}

// How many reports begin with `p_prefix`.
int instance_running_reports(const ErrorCapture &p_capture, const std::string &p_prefix) {
	int count = 0;
	for (const std::string &text : p_capture.shown()) {
		count += text.rfind(p_prefix, 0) == 0 ? 1 : 0;
	}
	return count;
}

const char *instance_running_base =
		"extends Node\n"
		"var seq: Array = []\n"
		"var a = _mark(\"A\")\n"
		"@onready var ready_a = _mark(\"readyA\")\n"
		"func _mark(s):\n"
		"\tseq.append(s)\n"
		"\treturn s\n"
		"func _init():\n"
		"\tseq.append(\"initA\")\n"
		"func _notification(what):\n"
		"\tif what == 12345:\n"
		"\t\tseq.append(\"noteA\")\n";

} // namespace

using OVScriptInstanceRunningTest = OVScriptInstanceTest;

TEST_F(OVScriptInstanceRunningTest, ConstructionRunsInitialisersBaseFirstThenOneConstructor) {
	compile_script("base.ov", instance_running_base);
	Ref<OVScript> with_init = compile_script("with_init.ov",
			"extends \"res://base.ov\"\n"
			"var b = _mark(\"B\")\n"
			"@onready var ready_b = _mark(\"readyB\")\n"
			"func _init():\n"
			"\tseq.append(\"initB\")\n"
			"func _notification(what):\n"
			"\tif what == 12345:\n"
			"\t\tseq.append(\"noteB\")\n");
	Ref<OVScript> without_init = compile_script("without_init.ov", "extends \"res://base.ov\"\nvar c = _mark(\"C\")\n");
	ASSERT_TRUE(with_init.is_valid() && without_init.is_valid());

	const struct {
		Ref<OVScript> script;
		const char *sequence;
	} cases[] = {
		{ with_init, "A B initB" },
		{ without_init, "A C initA" },
	};
	for (const auto &test : cases) {
		SCOPED_TRACE(test.sequence);
		Node *owner = memnew(Node);
		owner->set_script(Variant(test.script.ptr()));
		ASSERT_NE(owner->get_script_instance(), nullptr);
		EXPECT_TRUE(test.script->instance_has(owner));
		EXPECT_EQ(instance_running_join(owner->get("seq")), test.sequence);
		memdelete(owner);
		EXPECT_FALSE(test.script->instance_has(owner));
	}

	// Ready-time initialisers run base first on every "_ready", which no
	// level defines here; notifications reach every level, base first unless reversed.
	Node *owner = memnew(Node);
	owner->set_script(Variant(with_init.ptr()));
	ScriptInstance *instance = owner->get_script_instance();
	ASSERT_NE(instance, nullptr);
	owner->set("seq", Array());
	Callable::CallError error;
	instance->callp("_ready", nullptr, 0, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INVALID_METHOD);
	instance->notification(12345, false);
	instance->notification(12345, true);
	EXPECT_EQ(instance_running_join(owner->get("seq")), "readyA readyB noteA noteB noteB noteA");
	memdelete(owner);
}

TEST_F(OVScriptInstanceRunningTest, NewPassesArgumentsAndFreesTheObjectOfAFailedConstruction) {
	Ref<OVScript> counted = compile_script("pair.ov", "extends Resource\nvar total = 0\nfunc _init(x, y):\n\ttotal = x + y\n");
	Ref<OVScript> node = compile_script("needs_args.ov", "extends Node\nfunc _init(x):\n\tpass\n");
	ASSERT_TRUE(counted.is_valid() && node.is_valid());

	const Variant two = 2;
	const Variant three = 3;
	const Variant *arguments[] = { &two, &three };
	Callable::CallError error;
	const Variant made = counted->_new(arguments, 2, error);
	ASSERT_EQ(error.error, Callable::CallError::CALL_OK);
	ASSERT_NE(made.get_validated_object(), nullptr);
	EXPECT_EQ(int(made.get_validated_object()->get("total")), 5);

	const struct {
		Ref<OVScript> script;
		int argument_count;
	} failures[] = {
		{ counted, 1 },
		{ node, 0 },
	};
	for (const auto &test : failures) {
		SCOPED_TRACE(test.argument_count);
		const uint32_t objects = ObjectDB::get_object_count();
		ErrorCapture capture;
		Callable::CallError failed;
		EXPECT_EQ(test.script->_new(arguments, test.argument_count, failed).get_type(), Variant::NIL);
		EXPECT_NE(failed.error, Callable::CallError::CALL_OK);
		EXPECT_EQ(instance_running_reports(capture, "Error constructing a OVScriptInstance: "), 1);
		EXPECT_EQ(ObjectDB::get_object_count(), objects);
	}

	// Attaching runs "_init" without arguments, so this script cannot be attached.
	Node *owner = memnew(Node);
	ErrorCapture capture;
	owner->set_script(Variant(node.ptr()));
	EXPECT_EQ(owner->get_script_instance(), nullptr);
	EXPECT_FALSE(node->instance_has(owner));
	EXPECT_EQ(instance_running_reports(capture, "Error constructing a OVScriptInstance: "), 1);
	memdelete(owner);
}

TEST_F(OVScriptInstanceRunningTest, PropertiesGoThroughAccessorsAndHooks) {
	Ref<OVScript> script = compile_script("hooks.ov",
			"extends Node\n"
			"var hp: int = 0:\n"
			"\tset(value):\n"
			"\t\thp = value * 2\n"
			"\tget:\n"
			"\t\treturn hp + 1\n"
			"var log: Array = []\n"
			"func _set(property, value):\n"
			"\tif property == \"virtual\":\n"
			"\t\tlog.append(value)\n"
			"\t\treturn true\n"
			"\treturn false\n"
			"func _get(property):\n"
			"\tif property == \"virtual\":\n"
			"\t\treturn 42\n"
			"\treturn null\n"
			"func _get_property_list():\n"
			"\treturn [{\"name\": \"virtual\", \"type\": TYPE_INT}, {\"type\": TYPE_INT}, {\"name\": \"\", \"type\": TYPE_INT},\n"
			"\t\t\t{\"name\": \"\", \"type\": TYPE_INT, \"usage\": 0}, {\"name\": \"bad\", \"type\": 99}]\n"
			"func _validate_property(property):\n"
			"\tif property[\"name\"] == \"virtual\":\n"
			"\t\tproperty[\"hint_string\"] = \"checked\"\n"
			"func _property_can_revert(property):\n"
			"\treturn property == \"hp\"\n"
			"func _property_get_revert(property):\n"
			"\tif property == \"hp\":\n"
			"\t\treturn 7\n"
			"\treturn null\n"
			"func _to_string():\n"
			"\treturn \"custom\"\n");
	ASSERT_TRUE(script.is_valid());
	Node *owner = memnew(Node);
	owner->set_script(Variant(script.ptr()));
	ScriptInstance *instance = owner->get_script_instance();
	ASSERT_NE(instance, nullptr);

	Variant value;
	EXPECT_TRUE(instance->set("hp", 3));
	ASSERT_TRUE(instance->get("hp", value));
	EXPECT_EQ(int(value), 7); // Stored 6 by the setter, read 7 by the getter.
	EXPECT_FALSE(instance->set("hp", Vector2())); // Refused before the setter.
	EXPECT_TRUE(instance->set("virtual", 9));
	EXPECT_FALSE(instance->set("unknown", 9));
	ASSERT_TRUE(instance->get("virtual", value));
	EXPECT_EQ(int(value), 42);
	EXPECT_FALSE(instance->get("unknown", value)); // "_get" answered nil.
	ASSERT_TRUE(instance->get("log", value));
	EXPECT_EQ(instance_running_join(value), "9");

	ErrorCapture capture;
	List<PropertyInfo> list;
	instance->get_property_list(&list);
	std::string names;
	std::string virtual_hint;
	for (const PropertyInfo &info : list) {
		names += (names.empty() ? "" : ",") + to_std(info.name);
		if (info.name == "virtual") {
			virtual_hint = to_std(info.hint_string);
		}
	}
	EXPECT_EQ(names, "hp,log,virtual,");
	EXPECT_EQ(virtual_hint, "checked");
	EXPECT_EQ(count_text(capture, "Condition \"!d.has(\"name\")\" is true. Continuing."), 1);
	EXPECT_EQ(count_text(capture, "Condition \"pinfo.name.is_empty() && (pinfo.usage & PROPERTY_USAGE_STORAGE)\" is true. Continuing."), 1);
	EXPECT_EQ(count_text(capture, "Condition \"pinfo.type < 0 || pinfo.type >= Variant::VARIANT_MAX\" is true. Continuing."), 1);

	EXPECT_TRUE(instance->property_can_revert("hp"));
	EXPECT_FALSE(instance->property_can_revert("log"));
	ASSERT_TRUE(instance->property_get_revert("hp", value));
	EXPECT_EQ(int(value), 7);
	EXPECT_FALSE(instance->property_get_revert("log", value));

	bool valid = false;
	EXPECT_EQ(to_std(instance->to_string(&valid)), "custom");
	EXPECT_TRUE(valid);
	memdelete(owner);
}

TEST_F(OVScriptInstanceRunningTest, TextFormMustBeAString) {
	Ref<OVScript> script = compile_script("number_text.ov", "extends Node\nfunc _to_string():\n\treturn 5\n");
	ASSERT_TRUE(script.is_valid());
	Node *owner = memnew(Node);
	owner->set_script(Variant(script.ptr()));
	ScriptInstance *instance = owner->get_script_instance();
	ASSERT_NE(instance, nullptr);
	ErrorCapture capture;
	bool valid = true;
	EXPECT_EQ(to_std(instance->to_string(&valid)), "");
	EXPECT_FALSE(valid);
	EXPECT_EQ(count_text(capture, "Wrong type for _to_string, must be a String."), 1);
	memdelete(owner);
}
