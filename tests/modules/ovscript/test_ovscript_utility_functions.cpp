#include "core/math/color.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "modules/ovscript/ovscript_utility_functions.h"
#include "tests/support/ovscript_analyzer_test.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

using OVScriptUtilityTest = OVScriptAnalyzerTest;

namespace {

struct UtilityCall {
	Variant result;
	Callable::CallError error;
};

UtilityCall utility_call(const char *p_name, std::initializer_list<Variant> p_args) {
	std::vector<Variant> args(p_args);
	std::vector<const Variant *> pointers;
	for (const Variant &arg : args) {
		pointers.push_back(&arg);
	}
	UtilityCall call;
	call.result = String("untouched");
	UtilityFunctionPtr function = OVScriptUtilityRegistry::get_function(p_name);
	function(&call.result, pointers.data(), int(pointers.size()), call.error);
	return call;
}

std::string utility_ints(const Variant &p_array) {
	std::string out;
	const Array array = p_array;
	for (int i = 0; i < array.size(); i++) {
		out += (i ? "," : "") + std::to_string(int64_t(array[i]));
	}
	return "[" + out + "]";
}

} // namespace

TEST_F(OVScriptUtilityTest, RegistryHoldsTheFourteenFunctionsInOrder) {
	List<StringName> names;
	OVScriptUtilityRegistry::get_function_list(&names);
	std::string joined;
	for (const StringName &name : names) {
		joined += to_std(name) + " ";
	}
	EXPECT_EQ(joined, "convert type_exists char ord range load inst_to_dict dict_to_inst Color8 print_debug print_stack get_stack len is_instance_of ");

	EXPECT_EQ(OVScriptUtilityRegistry::get_function_argument_count("Color8"), 4);
	EXPECT_EQ(OVScriptUtilityRegistry::get_function_argument_count("convert"), 2);
	EXPECT_EQ(OVScriptUtilityRegistry::get_function_argument_count("range"), 0);
	EXPECT_TRUE(OVScriptUtilityRegistry::get_function_info("range").flags & METHOD_FLAG_VARARG);
	EXPECT_EQ(OVScriptUtilityRegistry::get_function_info("Color8").default_arguments.size(), 1);
	EXPECT_TRUE(OVScriptUtilityRegistry::is_function_constant("len"));
	EXPECT_FALSE(OVScriptUtilityRegistry::is_function_constant("range"));
	EXPECT_EQ(to_std(OVScriptUtilityRegistry::get_function_info("load").return_val.class_name), "Resource");

	ErrorCapture capture;
	EXPECT_EQ(OVScriptUtilityRegistry::get_function("nope"), nullptr);
	EXPECT_EQ(count_text(capture, "Parameter \"info\" is null."), 1);
	EXPECT_FALSE(OVScriptUtilityRegistry::function_exists("nope"));
}

TEST_F(OVScriptUtilityTest, RangeCountsExactlyAndRefusesHugeRanges) {
	struct Case {
		std::initializer_list<Variant> args;
		const char *expected;
	};
	const Case cases[] = {
		{ { 5 }, "[0,1,2,3,4]" },
		{ { -3 }, "[]" },
		{ { 2, 5 }, "[2,3,4]" },
		{ { 5, 5 }, "[]" },
		{ { 0, 10, 3 }, "[0,3,6,9]" },
		{ { 10, 0, -3 }, "[10,7,4,1]" },
		{ { -5, 5, 5 }, "[-5,0]" },
		{ { 0, 5, -1 }, "[]" },
		{ { 3, 3, -1 }, "[]" },
	};
	for (const Case &c : cases) {
		UtilityCall call = utility_call("range", c.args);
		EXPECT_EQ(call.error.error, Callable::CallError::CALL_OK);
		EXPECT_EQ(utility_ints(call.result), c.expected);
	}

	UtilityCall zero_step = utility_call("range", { 0, 1, 0 });
	EXPECT_EQ(zero_step.error.error, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT);
	EXPECT_EQ(zero_step.error.argument, 2);
	EXPECT_EQ(to_std(zero_step.result), "Step argument is zero!");

	for (std::initializer_list<Variant> huge : { std::initializer_list<Variant>{ int64_t(2147483648LL) }, { 0, int64_t(4294967296LL), 2 }, { INT64_MIN, INT64_MAX } }) {
		UtilityCall call = utility_call("range", huge);
		EXPECT_EQ(call.error.error, Callable::CallError::CALL_ERROR_INVALID_METHOD);
		EXPECT_EQ(to_std(call.result), "Range too big.");
	}

	UtilityCall none = utility_call("range", {});
	EXPECT_EQ(none.error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(to_std(none.result), "untouched");
}

TEST_F(OVScriptUtilityTest, CharacterAndLengthFunctions) {
	EXPECT_EQ(to_std(utility_call("char", { 65 }).result), "A");
	for (int64_t bad : { int64_t(-1), int64_t(4294967296LL) }) {
		UtilityCall call = utility_call("char", { bad });
		EXPECT_EQ(call.error.error, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT);
		EXPECT_EQ(to_std(call.result), "Expected an integer between 0 and 2^32 - 1.");
	}
	EXPECT_EQ(int64_t(utility_call("ord", { String("A") }).result), 65);
	EXPECT_EQ(int64_t(utility_call("ord", { utility_call("char", { 0x1F600 }).result }).result), 128512);
	for (const char *bad : { "", "ab" }) {
		UtilityCall call = utility_call("ord", { String(bad) });
		EXPECT_EQ(call.error.expected, Variant::STRING);
		EXPECT_EQ(to_std(call.result), "Expected a string of length 1 (a character).");
	}

	EXPECT_EQ(int64_t(utility_call("len", { String::utf8("h\xC3\xA9llo") }).result), 5);
	EXPECT_EQ(int64_t(utility_call("len", { StringName("abc") }).result), 3);
	EXPECT_EQ(int64_t(utility_call("len", { Dictionary() }).result), 0);
	EXPECT_EQ(int64_t(utility_call("len", { PackedVector4Array() }).result), 0);
	UtilityCall no_length = utility_call("len", { 5 });
	EXPECT_EQ(no_length.error.error, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT);
	EXPECT_EQ(to_std(no_length.result), "Value of type 'int' can't provide a length.");
	EXPECT_EQ(to_std(utility_call("len", { Variant() }).result), "Value of type 'Nil' can't provide a length.");
}

TEST_F(OVScriptUtilityTest, ConversionsColorsAndTypeTests) {
	EXPECT_EQ(utility_call("convert", { String("12"), Variant::INT }).result, Variant(12));
	EXPECT_EQ(Color(utility_call("Color8", { 255, 0, 0 }).result), Color(1, 0, 0, 1));
	const Color wide = utility_call("Color8", { 510, 0, 0, 0 }).result;
	EXPECT_FLOAT_EQ(wide.r, 2.0f);
	EXPECT_FLOAT_EQ(wide.a, 0.0f);

	EXPECT_TRUE(bool(utility_call("type_exists", { StringName("Node") }).result));
	EXPECT_FALSE(bool(utility_call("type_exists", { StringName("NoSuchClass") }).result));
	EXPECT_FALSE(bool(utility_call("type_exists", { 5 }).result));

	EXPECT_TRUE(bool(utility_call("is_instance_of", { 5, Variant::INT }).result));
	EXPECT_FALSE(bool(utility_call("is_instance_of", { 5, 99 }).result));
	const Variant node_class = language->get_any_global_constant("Node");
	EXPECT_FALSE(bool(utility_call("is_instance_of", { Variant(), node_class }).result));
	Node *node = memnew(Node);
	EXPECT_TRUE(bool(utility_call("is_instance_of", { node, node_class }).result));
	EXPECT_FALSE(bool(utility_call("is_instance_of", { node, language->get_any_global_constant("Resource") }).result));
	memdelete(node);
	UtilityCall bad_type = utility_call("is_instance_of", { 5, 1.5 });
	EXPECT_EQ(bad_type.error.argument, 1);
	EXPECT_EQ(to_std(bad_type.result), "Invalid type argument for is_instance_of(), should be a TYPE_* constant, a class or a script.");

	UtilityCall missing_path = utility_call("dict_to_inst", { Dictionary() });
	EXPECT_EQ(missing_path.error.expected, Variant::DICTIONARY);
	EXPECT_EQ(to_std(missing_path.result), "Invalid instance dictionary format (missing @path).");
	Object *plain = memnew(Object);
	UtilityCall no_instance = utility_call("inst_to_dict", { plain });
	EXPECT_EQ(to_std(no_instance.result), "Not a script with an instance.");
	memdelete(plain);
	EXPECT_EQ(utility_call("inst_to_dict", { Variant() }).result.get_type(), Variant::NIL);

	const Array stack = utility_call("get_stack", {}).result;
	EXPECT_TRUE(stack.is_typed());
	EXPECT_EQ(stack.size(), 0);
}
