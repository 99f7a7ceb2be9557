// Instances written to and rebuilt from dictionaries by the language's
// inst_to_dict and dict_to_inst functions.

#include "core/string/node_path.h"
#include "core/variant/dictionary.h"
#include "modules/ovscript/ovscript_instance.h"
#include "modules/ovscript/ovscript_utility_functions.h"
#include "scene/main/node.h"
#include "tests/support/ovscript_instance_test.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace {

struct InstanceDictionaryCall {
	Variant result;
	Callable::CallError error;
};

InstanceDictionaryCall instance_dictionary_call(const char *p_name, const Variant &p_argument) {
	const Variant *argument = &p_argument;
	InstanceDictionaryCall call;
	OVScriptUtilityRegistry::get_function(p_name)(&call.result, &argument, 1, call.error);
	return call;
}

std::string instance_dictionary_keys(const Dictionary &p_dictionary) {
	std::string out;
	for (const Variant &key : p_dictionary.keys()) {
		out += (out.empty() ? "" : " ") + to_std(key.operator String());
	}
	return out;
}

const char *instance_dictionary_source =
		"extends Node\n"
		"var x: int = 1\n"
		"var y\n"
		"class A:\n"
		"\textends Node\n"
		"\tclass B:\n"
		"\t\textends Node\n"
		"\t\tvar z = 3\n";

} // namespace

using OVScriptInstanceDictionaryTest = OVScriptInstanceTest;

TEST_F(OVScriptInstanceDictionaryTest, InstancesBecomeDictionariesOfPathAndMembers) {
	Ref<OVScript> script = compile_script("saved.ov", instance_dictionary_source);
	ASSERT_TRUE(script.is_valid());
	Node *owner = memnew(Node);
	OVScriptInstance *instance = attach_uninitialized(script, owner);
	instance->member_values.write[script->member_indices["x"].index] = 5;
	instance->member_values.write[script->member_indices["y"].index] = "why";

	InstanceDictionaryCall top = instance_dictionary_call("inst_to_dict", owner);
	ASSERT_EQ(top.error.error, Callable::CallError::CALL_OK) << to_std(top.result.operator String());
	const Dictionary saved = top.result;
	EXPECT_EQ(instance_dictionary_keys(saved), "@subpath @path x y");
	EXPECT_TRUE(NodePath(saved["@subpath"]).is_empty());
	EXPECT_EQ(to_std(String(saved["@path"])), "res://saved.ov");
	EXPECT_EQ(int(saved[StringName("x")]), 5);
	EXPECT_EQ(to_std(String(saved[StringName("y")])), "why");

	Ref<OVScript> inner = script->inner_classes["A"]->inner_classes["B"];
	Node *inner_owner = memnew(Node);
	attach_uninitialized(inner, inner_owner);
	const Dictionary inner_saved = instance_dictionary_call("inst_to_dict", inner_owner).result;
	EXPECT_EQ(to_std(String(NodePath(inner_saved["@subpath"]))), "A/B");
	EXPECT_EQ(to_std(String(inner_saved["@path"])), "res://saved.ov");
	EXPECT_EQ(instance_dictionary_keys(inner_saved), "@subpath @path z");

	// A script that is not a file of the project cannot be saved this way.
	Ref<OVScript> built_in = compile_script("scene_script.ov", "extends Node\nvar w\n");
	built_in->source_path = "res://level.tscn::OVScript_1";
	built_in->source_path_set = true;
	Node *built_in_owner = memnew(Node);
	attach_uninitialized(built_in, built_in_owner);
	InstanceDictionaryCall refused = instance_dictionary_call("inst_to_dict", built_in_owner);
	EXPECT_EQ(to_std(refused.result.operator String()), "Not based on a resource file.");
	EXPECT_EQ(refused.error.error, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT);

	memdelete(built_in_owner);
	memdelete(inner_owner);
	memdelete(owner);
}

TEST_F(OVScriptInstanceDictionaryTest, DictionariesFromOutsideAreCheckedBeforeAnythingRuns) {
	Ref<OVScript> script = compile_script("saved.ov", instance_dictionary_source);
	ASSERT_TRUE(script.is_valid());
	write_file(project_dir.file("data.tres"), "[gd_resource type=\"Resource\" format=3]\n");

	auto dictionary = [](const Variant &p_path, std::initializer_list<std::pair<Variant, Variant>> p_entries) {
		Dictionary d;
		d["@path"] = p_path;
		for (const std::pair<Variant, Variant> &entry : p_entries) {
			d[entry.first] = entry.second;
		}
		return d;
	};
	const struct {
		Dictionary input;
		const char *message;
	} cases[] = {
		// Only script files of the project may be named.
		{ dictionary("/tmp/elsewhere.ov", {}), "Invalid instance dictionary format (@path is not a res:// script)." },
		{ dictionary("user://saved.ov", {}), "Invalid instance dictionary format (@path is not a res:// script)." },
		{ dictionary("res://level.tscn::OVScript_1", {}), "Invalid instance dictionary format (@path is not a res:// script)." },
		{ dictionary("res://data.tres", {}), "Invalid instance dictionary format (@path is not a res:// script)." },
		{ dictionary("res://missing.ov", {}), "Invalid instance dictionary format (can't load script at @path)." },
		{ dictionary("res://saved.ov", { { "@subpath", NodePath("A/C") } }), "Invalid instance dictionary (invalid subclasses)." },
		// Stored values must fit the members' declared types.
		{ dictionary("res://saved.ov", { { StringName("x"), Vector2(1, 2) } }), "Invalid instance dictionary (value of member \"x\" does not fit its type)." },
	};
	for (const auto &test : cases) {
		SCOPED_TRACE(test.message);
		const uint32_t objects = ObjectDB::get_object_count();
		ErrorCapture capture;
		InstanceDictionaryCall call = instance_dictionary_call("dict_to_inst", test.input);
		EXPECT_EQ(to_std(call.result.operator String()), test.message);
		EXPECT_EQ(call.error.error, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT);
		EXPECT_EQ(call.error.expected, Variant::DICTIONARY);
		EXPECT_EQ(ObjectDB::get_object_count(), objects);
	}
	EXPECT_FALSE(script->inner_classes["A"]->inner_classes.has("C")); // The failed lookup added nothing.
}

// Needs the virtual machine: the rebuilt object runs its member initialisers.
TEST_F(OVScriptInstanceDictionaryTest, DictionariesRebuildInstancesWithoutTheConstructor) {
	Ref<OVScript> script = compile_script("rebuilt.ov",
			"extends Node\n"
			"var x: float = 1.0\n"
			"var y = \"initial\"\n"
			"var constructed = false\n"
			"func _init():\n"
			"\tconstructed = true\n");
	ASSERT_TRUE(script.is_valid());
	Dictionary saved;
	saved["@subpath"] = NodePath();
	saved["@path"] = "res://rebuilt.ov";
	saved[StringName("x")] = 4; // Converted to the member's type.
	saved[StringName("ignored")] = 1;
	InstanceDictionaryCall call = instance_dictionary_call("dict_to_inst", saved);
	ASSERT_EQ(call.error.error, Callable::CallError::CALL_OK) << to_std(call.result.operator String());
	Object *object = call.result.get_validated_object();
	ASSERT_NE(object, nullptr);
	EXPECT_EQ(object->get("x").get_type(), Variant::FLOAT);
	EXPECT_EQ(double(object->get("x")), 4.0);
	EXPECT_EQ(to_std(String(object->get("y"))), "initial"); // Kept from its initialiser.
	EXPECT_FALSE(bool(object->get("constructed")));
	memdelete(object);
}
