// The run-time type descriptor of compiled functions (its type test, default
// values and whether it may hold objects) and the table pointers a finished
// function hands to the virtual machine.

#include "modules/ovscript/ovscript_function.h"

#include "core/object/ref_counted.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/math/vector2.h"
#include "core/math/vector3.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

OVScriptDataType function_types_builtin(Variant::Type p_type) {
	OVScriptDataType type;
	type.kind = OVScriptDataType::BUILTIN_TYPE;
	type.variant_type = p_type;
	return type;
}

OVScriptDataType function_types_container(Variant::Type p_type, std::vector<OVScriptDataType> p_elements) {
	OVScriptDataType type = function_types_builtin(p_type);
	for (size_t i = 0; i < p_elements.size(); i++) {
		type.set_container_element_type((int)i, p_elements[i]);
	}
	return type;
}

OVScriptDataType function_types_engine(const char *p_class) {
	OVScriptDataType type;
	type.kind = OVScriptDataType::ENGINE_CLASS;
	type.engine_class = p_class;
	return type;
}

Array function_types_typed_array(Variant::Type p_type) {
	Array array;
	array.set_typed(p_type, StringName(), Variant());
	return array;
}

} // namespace

TEST(OVScriptFunctionTypes, AcceptsValuesOfItsType) {
	const OVScriptDataType int_array = function_types_container(Variant::ARRAY, { function_types_builtin(Variant::INT) });
	const OVScriptDataType float_array = function_types_container(Variant::ARRAY, { function_types_builtin(Variant::FLOAT) });
	const OVScriptDataType string_key_dictionary = function_types_container(Variant::DICTIONARY, { function_types_builtin(Variant::STRING) });
	const OVScriptDataType int_key_dictionary = function_types_container(Variant::DICTIONARY, { function_types_builtin(Variant::INT), function_types_builtin(Variant::INT) });
	Dictionary string_to_int;
	string_to_int.set_typed(Variant::STRING, StringName(), Variant(), Variant::INT, StringName(), Variant());
	Dictionary untyped_key_to_int;
	untyped_key_to_int.set_typed(Variant::NIL, StringName(), Variant(), Variant::INT, StringName(), Variant());
	Dictionary int_to_int;
	int_to_int.set_typed(Variant::INT, StringName(), Variant(), Variant::INT, StringName(), Variant());

	Ref<RefCounted> counted;
	counted.instantiate();
	Object *plain = memnew(Object);
	Object *freed = memnew(Object);
	const Variant freed_value = freed;
	memdelete(freed);

	struct Case {
		const char *name;
		OVScriptDataType type;
		Variant value;
		bool accepted;
		bool accepted_with_conversion;
	};
	const std::vector<Case> cases = {
		{ "anything as untyped", OVScriptDataType(), Vector2(), true, true },
		{ "int as int", function_types_builtin(Variant::INT), 3, true, true },
		{ "int as float", function_types_builtin(Variant::FLOAT), 3, false, true },
		{ "string as int", function_types_builtin(Variant::INT), "3", false, false },
		{ "untyped array as Array[int]", int_array, Array(), false, false },
		{ "Array[int] as Array[int]", int_array, function_types_typed_array(Variant::INT), true, true },
		{ "Array[int] as Array[float]", float_array, function_types_typed_array(Variant::INT), false, false },
		{ "Dictionary[String, int] as Dictionary[String]", string_key_dictionary, string_to_int, false, false },
		{ "Dictionary[int, int] as Dictionary[int, int]", int_key_dictionary, int_to_int, true, true },
		{ "untyped keys as Dictionary[int, int]", int_key_dictionary, untyped_key_to_int, false, false },
		{ "nil as an engine class", function_types_engine("RefCounted"), Variant(), true, true },
		{ "a RefCounted as RefCounted", function_types_engine("RefCounted"), Variant(counted.ptr()), true, true },
		{ "an Object as RefCounted", function_types_engine("RefCounted"), Variant(plain), false, false },
		{ "a freed object as Object", function_types_engine("Object"), freed_value, false, false },
		{ "a number as an engine class", function_types_engine("Object"), 1, false, false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(c.type.accepts(c.value), c.accepted);
		EXPECT_EQ(c.type.accepts(c.value, true), c.accepted_with_conversion);
	}
	memdelete(plain);
}

TEST(OVScriptFunctionTypes, DefaultValuesAndObjectHolding) {
	const OVScriptDataType int_array = function_types_container(Variant::ARRAY, { function_types_builtin(Variant::INT) });
	const Variant array_default = _get_default_variant_for_data_type(int_array);
	ASSERT_EQ(array_default.get_type(), Variant::ARRAY);
	EXPECT_TRUE(int_array.accepts(array_default));
	EXPECT_EQ(_get_default_variant_for_data_type(function_types_builtin(Variant::VECTOR3)), Variant(Vector3()));
	EXPECT_EQ(_get_default_variant_for_data_type(function_types_engine("Object")).get_type(), Variant::NIL);
	const OVScriptDataType dictionary = function_types_container(Variant::DICTIONARY, { function_types_builtin(Variant::STRING), function_types_builtin(Variant::INT) });
	EXPECT_TRUE(dictionary.accepts(_get_default_variant_for_data_type(dictionary)));

	struct Case {
		const char *name;
		OVScriptDataType type;
		bool can_contain_object;
	};
	const std::vector<Case> cases = {
		{ "untyped", OVScriptDataType(), true },
		{ "int", function_types_builtin(Variant::INT), false },
		{ "engine class", function_types_engine("Object"), true },
		{ "untyped Array", function_types_builtin(Variant::ARRAY), true },
		{ "Array[int]", int_array, false },
		{ "Dictionary[String, int]", dictionary, false },
		{ "Dictionary[String, Object]", function_types_container(Variant::DICTIONARY, { function_types_builtin(Variant::STRING), function_types_engine("Object") }), true },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(c.type.can_contain_object(), c.can_contain_object);
	}
	EXPECT_EQ(int_array.get_container_element_type(5), OVScriptDataType()); // Reported, untyped.
}

TEST(OVScriptFunctionTypes, TablePointersFollowTheTables) {
	OVScriptFunction function;
	function.update_table_pointers();
	EXPECT_EQ(function.code_ptr, nullptr);
	EXPECT_EQ(function.constants_ptr, nullptr);
	EXPECT_EQ(function.optional_arg_count, 0);
	EXPECT_EQ(function.name, StringName("<anonymous>"));
	EXPECT_EQ(function.rest_args_slot, -1);

	function.code = Vector<int>({ OVScriptFunction::OPCODE_END });
	function.default_entry_points = Vector<int>({ 0, 0, 0 });
	function.constants.push_back(1);
	function.name_table.push_back("n");
	function.method_binds.push_back(nullptr);
	function.update_table_pointers();
	EXPECT_EQ(function.code_size, 1);
	EXPECT_EQ(function.code_ptr, function.code.ptr());
	EXPECT_EQ(function.optional_arg_count, 2);
	EXPECT_EQ(function.constant_count, 1);
	EXPECT_EQ(function.name_count, 1);
	EXPECT_EQ(function.method_bind_count, 1);
	EXPECT_EQ(function.operator_fn_count, 0);
	EXPECT_EQ(function.operator_fns_ptr, nullptr);
}
