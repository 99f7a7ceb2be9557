// The call, lambda and construction emitters of the byte-code generator:
// the list layout, the choice between validated and generic forms, the
// temporaries of discarded results and the checked store of results whose
// type the instruction does not guarantee.

#include "modules/ovscript/ovscript_byte_codegen.h"
#include "modules/ovscript/ovscript_disassembler.h"

#include "core/object/class_db.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

using Address = OVScriptCodeGenerator::Address;

namespace {

OVScriptDataType codegen_calls_type(Variant::Type p_type) {
	OVScriptDataType type;
	type.kind = OVScriptDataType::BUILTIN_TYPE;
	type.variant_type = p_type;
	return type;
}

struct CodegenCallsDeleter {
	void operator()(OVScriptFunction *p_function) const { memdelete(p_function); }
};
using CodegenCallsFunction = std::unique_ptr<OVScriptFunction, CodegenCallsDeleter>;

std::string codegen_calls_listing(const OVScriptFunction *p_function) {
	return to_std(OVScriptDisassembler::disassemble(p_function));
}

std::vector<std::string> codegen_calls_opcodes(const OVScriptFunction *p_function) {
	std::vector<std::string> names;
	std::istringstream lines(codegen_calls_listing(p_function));
	std::string line;
	while (std::getline(lines, line)) {
		std::istringstream words(line);
		std::string position, name;
		words >> position >> name;
		names.push_back(name);
	}
	return names;
}

// A generator with a function started and parameters of the given types
// (NIL: untyped) at stack positions 3, 4, ...
struct CodegenCallsFixture {
	OVScriptByteCodeGenerator generator;
	std::vector<Address> parameters;

	explicit CodegenCallsFixture(const std::vector<Variant::Type> &p_parameter_types) {
		generator.write_start(nullptr, "f", false, Variant(), OVScriptDataType());
		for (size_t i = 0; i < p_parameter_types.size(); i++) {
			const OVScriptDataType type = p_parameter_types[i] == Variant::NIL ? OVScriptDataType() : codegen_calls_type(p_parameter_types[i]);
			parameters.push_back(Address(Address::FUNCTION_PARAMETER, generator.add_parameter(vformat("p%d", (int)i), false, type), type));
		}
	}

	CodegenCallsFunction finish() {
		CodegenCallsFunction function(generator.write_end());
		EXPECT_TRUE(generator.get_error().is_empty()) << to_std(generator.get_error());
		if (function) {
			String error;
			EXPECT_TRUE(OVScriptDisassembler::verify(function.get(), &error)) << to_std(error) << "\n" << codegen_calls_listing(function.get());
		}
		return function;
	}
};

Vector<Address> codegen_calls_args(std::initializer_list<Address> p_addresses) {
	Vector<Address> arguments;
	for (const Address &address : p_addresses) {
		arguments.push_back(address);
	}
	return arguments;
}

} // namespace

TEST(OVScriptByteCodegenCalls, DiscardedDynamicCallUsesAndReleasesATemporary) {
	CodegenCallsFixture fixture({ Variant::NIL, Variant::NIL });
	fixture.generator.write_call(Address(), fixture.parameters[0], "foo", codegen_calls_args({ fixture.parameters[1] }));
	// The temporary of the discarded result is free again.
	EXPECT_EQ(fixture.generator.add_temporary(OVScriptDataType()), 0u);
	fixture.generator.pop_temporary();
	CodegenCallsFunction function = fixture.finish();
	ASSERT_TRUE(function);
	EXPECT_EQ(codegen_calls_listing(function.get()),
			"0: CALL_DISCARD (stack[4], stack[3], stack[5]) 1 name(\"foo\")\n"
			"7: END\n");
	EXPECT_EQ(function->stack_slots, 6);
	EXPECT_EQ(function->arg_pointer_slots, 3);
}

TEST(OVScriptByteCodegenCalls, UncheckedResultsIntoTypedTargetsAreStoredChecked) {
	struct Case {
		const char *name;
		void (*write)(OVScriptByteCodeGenerator &, const Address &p_target, const Address &p_base);
		const char *call_opcode;
	};
	const std::vector<Case> cases = {
		{ "dynamic call", [](OVScriptByteCodeGenerator &p_g, const Address &p_target, const Address &p_base) { p_g.write_call(p_target, p_base, "f", Vector<Address>()); }, "CALL_KEEP" },
		{ "script function call", [](OVScriptByteCodeGenerator &p_g, const Address &p_target, const Address &p_base) { p_g.write_call_script_function(p_target, p_base, "f", Vector<Address>()); }, "CALL_KEEP" },
		{ "awaitable call", [](OVScriptByteCodeGenerator &p_g, const Address &p_target, const Address &p_base) { p_g.write_call_async(p_target, p_base, "f", Vector<Address>()); }, "CALL_AWAITABLE" },
		{ "super call", [](OVScriptByteCodeGenerator &p_g, const Address &p_target, const Address &) { p_g.write_super_call(p_target, "f", Vector<Address>()); }, "CALL_SUPER" },
		{ "generic utility", [](OVScriptByteCodeGenerator &p_g, const Address &p_target, const Address &p_base) { p_g.write_call_utility(p_target, "no_such_utility", codegen_calls_args({ p_base })); }, "CALL_UTILITY" },
		{ "generic construction", [](OVScriptByteCodeGenerator &p_g, const Address &p_target, const Address &p_base) { p_g.write_construct(p_target, Variant::INT, codegen_calls_args({ p_base })); }, "CONSTRUCT" },
		{ "property by name", [](OVScriptByteCodeGenerator &p_g, const Address &p_target, const Address &p_base) { p_g.write_get_named(p_target, "size", p_base); }, "GET_PROPERTY" },
		{ "property of self", [](OVScriptByteCodeGenerator &p_g, const Address &p_target, const Address &) { p_g.write_get_member(p_target, "size"); }, "GET_SELF_PROPERTY" },
		{ "element by key", [](OVScriptByteCodeGenerator &p_g, const Address &p_target, const Address &p_base) { p_g.write_get(p_target, p_base, p_base); }, "GET_KEY" },
		{ "built-in cast", [](OVScriptByteCodeGenerator &p_g, const Address &p_target, const Address &p_base) { p_g.write_cast(p_target, p_base, codegen_calls_type(Variant::INT)); }, "CAST_BUILTIN" },
		{ "awaited value", [](OVScriptByteCodeGenerator &p_g, const Address &p_target, const Address &p_base) { p_g.write_await(p_target, p_base); }, "AWAIT" },
		{ "engine method by bind", [](OVScriptByteCodeGenerator &p_g, const Address &p_target, const Address &p_base) { p_g.write_call_method_bind(p_target, p_base, ClassDB::get_method("Object", "get_class"), Vector<Address>()); }, "CALL_BOUND_KEEP" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		CodegenCallsFixture fixture({ Variant::NIL });
		const OVScriptDataType int_type = codegen_calls_type(Variant::INT);
		const Address typed_target(Address::TEMPORARY, fixture.generator.add_temporary(int_type), int_type);
		c.write(fixture.generator, typed_target, fixture.parameters[0]);
		fixture.generator.pop_temporary();
		CodegenCallsFunction function = fixture.finish();
		ASSERT_TRUE(function);
		std::vector<std::string> expected = { c.call_opcode };
		if (expected[0] == "AWAIT") {
			expected.push_back("AWAIT_RESUME"); // The pair stays together.
		}
		expected.insert(expected.end(), { "STORE_AS_BUILTIN", "RETYPE_INT", "END" });
		EXPECT_EQ(codegen_calls_opcodes(function.get()), expected) << codegen_calls_listing(function.get());
		// The instruction wrote an untyped temporary (stack[5]); the typed one (stack[4]) got the checked value.
		EXPECT_NE(codegen_calls_listing(function.get()).find("STORE_AS_BUILTIN stack[4] stack[5] type(int)"), std::string::npos) << codegen_calls_listing(function.get());
	}

	// An untyped target takes the result as it is.
	CodegenCallsFixture fixture({ Variant::NIL });
	const Address untyped_target(Address::TEMPORARY, fixture.generator.add_temporary(OVScriptDataType()));
	fixture.generator.write_call(untyped_target, fixture.parameters[0], "f", Vector<Address>());
	fixture.generator.pop_temporary();
	CodegenCallsFunction function = fixture.finish();
	ASSERT_TRUE(function);
	EXPECT_EQ(codegen_calls_opcodes(function.get()), std::vector<std::string>({ "CALL_KEEP", "END" }));
}

TEST(OVScriptByteCodegenCalls, UtilityFunctionsAreValidatedOnlyForExactArguments) {
	ASSERT_TRUE(Variant::has_utility_function("sin"));
	ASSERT_EQ(Variant::get_utility_function_argument_type("abs", 0), Variant::NIL);
	struct Case {
		const char *name;
		const char *function;
		Variant::Type argument;
		const char *opcode;
	};
	const std::vector<Case> cases = {
		{ "float parameter, float argument", "sin", Variant::FLOAT, "CALL_UTILITY_FN" },
		{ "float parameter, int argument", "sin", Variant::INT, "CALL_UTILITY" },
		{ "float parameter, untyped argument", "sin", Variant::NIL, "CALL_UTILITY" },
		{ "parameter of any type", "abs", Variant::INT, "CALL_UTILITY" },
		{ "vararg function", "print", Variant::STRING, "CALL_UTILITY" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		CodegenCallsFixture fixture({ c.argument });
		fixture.generator.write_call_utility(Address(), c.function, codegen_calls_args({ fixture.parameters[0] }));
		CodegenCallsFunction function = fixture.finish();
		ASSERT_TRUE(function);
		EXPECT_EQ(codegen_calls_opcodes(function.get()), std::vector<std::string>({ c.opcode, "END" }));
		EXPECT_EQ(function->utility_fn_count, std::string(c.opcode) == "CALL_UTILITY_FN" ? 1 : 0);
	}
}

TEST(OVScriptByteCodegenCalls, BuiltinMethodsAndConstructors) {
	struct Case {
		const char *name;
		std::vector<Variant::Type> parameters;
		void (*write)(OVScriptByteCodeGenerator &, const std::vector<Address> &);
		std::vector<std::string> opcodes;
	};
	const std::vector<Case> cases = {
		{ "method on a typed base", { Variant::STRING },
				[](OVScriptByteCodeGenerator &p_g, const std::vector<Address> &p_p) { p_g.write_call_builtin_type(Address(), p_p[0], Variant::STRING, "length", Vector<Address>()); },
				{ "CALL_BUILTIN_METHOD_FN", "END" } },
		{ "method on an untyped base", { Variant::NIL },
				[](OVScriptByteCodeGenerator &p_g, const std::vector<Address> &p_p) { p_g.write_call_builtin_type(Address(), p_p[0], Variant::STRING, "length", Vector<Address>()); },
				{ "CALL_DISCARD", "END" } },
		{ "static method without a match", { Variant::NIL },
				[](OVScriptByteCodeGenerator &p_g, const std::vector<Address> &p_p) { p_g.write_call_builtin_type_static(Address(), Variant::STRING, "no_such_method", codegen_calls_args({ p_p[0] })); },
				{ "CALL_BUILTIN_STATIC", "END" } },
		{ "Vector2 from two floats", { Variant::FLOAT, Variant::FLOAT },
				[](OVScriptByteCodeGenerator &p_g, const std::vector<Address> &p_p) { p_g.write_construct(Address(), Variant::VECTOR2, codegen_calls_args({ p_p[0], p_p[1] })); },
				{ "CONSTRUCT_FN", "END" } },
		{ "Vector2 from an untyped value", { Variant::NIL },
				[](OVScriptByteCodeGenerator &p_g, const std::vector<Address> &p_p) { p_g.write_construct(Address(), Variant::VECTOR2, codegen_calls_args({ p_p[0] })); },
				{ "CONSTRUCT", "END" } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		CodegenCallsFixture fixture(c.parameters);
		c.write(fixture.generator, fixture.parameters);
		CodegenCallsFunction function = fixture.finish();
		ASSERT_TRUE(function);
		EXPECT_EQ(codegen_calls_opcodes(function.get()), c.opcodes) << codegen_calls_listing(function.get());
	}

	// The generic construction ends with the argument count and the type.
	CodegenCallsFixture fixture({ Variant::NIL });
	fixture.generator.write_construct(Address(), Variant::VECTOR2, codegen_calls_args({ fixture.parameters[0] }));
	CodegenCallsFunction function = fixture.finish();
	ASSERT_TRUE(function);
	EXPECT_EQ(function->code, Vector<int>({ OVScriptFunction::OPCODE_CONSTRUCT, 2, 3, 4, 1, Variant::VECTOR2, OVScriptFunction::OPCODE_END }));
}

TEST(OVScriptByteCodegenCalls, ContainerLiteralsCountPairsAndTypes) {
	CodegenCallsFixture fixture({ Variant::NIL, Variant::NIL });
	const Address key = fixture.parameters[0];
	const Address value = fixture.parameters[1];
	fixture.generator.write_construct_dictionary(Address(), codegen_calls_args({ key, value, key, value, key, value }));
	OVScriptDataType string_type = codegen_calls_type(Variant::STRING);
	fixture.generator.write_construct_typed_dictionary(Address(), string_type, codegen_calls_type(Variant::INT), codegen_calls_args({ key, value }));
	fixture.generator.write_construct_typed_array(Address(), codegen_calls_type(Variant::FLOAT), codegen_calls_args({ value }));
	CodegenCallsFunction function = fixture.finish();
	ASSERT_TRUE(function);
	EXPECT_EQ(codegen_calls_listing(function.get()),
			"0: MAKE_DICTIONARY (stack[3], stack[4], stack[3], stack[4], stack[3], stack[4], stack[5]) 3\n"
			"10: MAKE_DICTIONARY_OF (stack[3], stack[4], stack[5], const[0], const[0]) 1 type(String) name(\"\") type(int) name(\"\")\n"
			"22: MAKE_ARRAY_OF (stack[4], stack[5], const[0]) 1 type(float) name(\"\")\n"
			"30: END\n");
	EXPECT_EQ(function->arg_pointer_slots, 7);
}

TEST(OVScriptByteCodegenCalls, EngineMethodsThroughTheirBinds) {
	MethodBind *get_class = ClassDB::get_method("Object", "get_class");
	MethodBind *notify = ClassDB::get_method("Object", "notify_property_list_changed");
	ASSERT_NE(get_class, nullptr);
	ASSERT_NE(notify, nullptr);
	CodegenCallsFixture fixture({ Variant::NIL, Variant::NIL, Variant::NIL, Variant::NIL, Variant::NIL, Variant::NIL });
	OVScriptDataType object_type;
	object_type.kind = OVScriptDataType::ENGINE_CLASS;
	object_type.engine_class = "Object";
	const Address base(Address::FUNCTION_PARAMETER, 3, object_type);
	fixture.generator.write_call_method_bind_validated(Address(), base, get_class, Vector<Address>());
	fixture.generator.write_call_method_bind_validated(Address(), base, notify, Vector<Address>());
	fixture.generator.write_call_method_bind(Address(), base, notify, Vector<Address>());
	Vector<Address> five;
	for (int i = 1; i < 6; i++) {
		five.push_back(fixture.parameters[i]);
	}
	fixture.generator.write_call(Address(), base, "five", five);
	CodegenCallsFunction function = fixture.finish();
	ASSERT_TRUE(function);
	EXPECT_EQ(codegen_calls_opcodes(function.get()), std::vector<std::string>({ "CALL_BOUND_FAST_KEEP", "CALL_BOUND_FAST_DISCARD", "CALL_BOUND_DISCARD", "CALL_DISCARD", "END" }));
	EXPECT_EQ(function->method_bind_count, 2); // Each bind once.
	EXPECT_GE(function->arg_pointer_slots, 7);
	// The kept String result went to a String temporary, which needs no retyping.
	EXPECT_EQ(function->typed_temporaries.size(), 1u);
}

TEST(OVScriptByteCodegenCalls, LambdasBelongToTheFunctionThatCreatesThem) {
	CodegenCallsFixture fixture({ Variant::NIL });
	OVScriptFunction *lambda = memnew(OVScriptFunction);
	fixture.generator.write_lambda(Address(), lambda, codegen_calls_args({ fixture.parameters[0] }), false);
	fixture.generator.write_lambda(Address(), lambda, Vector<Address>(), true);
	CodegenCallsFunction function = fixture.finish();
	ASSERT_TRUE(function);
	EXPECT_EQ(codegen_calls_listing(function.get()),
			"0: MAKE_LAMBDA (stack[3], stack[4]) 1 lambda_functions[0]\n"
			"6: MAKE_SELF_LAMBDA (stack[4]) 0 lambda_functions[0]\n"
			"11: END\n");
	ASSERT_EQ(function->lambda_function_count, 1);
	EXPECT_EQ(function->lambda_functions_ptr[0], lambda); // Deleted with the function.
}
