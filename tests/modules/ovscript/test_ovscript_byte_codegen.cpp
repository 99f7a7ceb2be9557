// The byte-code generator driven directly: operand encoding, locals and
// blocks, the temporary pool, the constant table, the default-argument
// table, operators, short-circuit logic, the conditional expression, loops,
// returns, and the limits past which a function is refused.

#include "modules/ovscript/ovscript_byte_codegen.h"
#include "modules/ovscript/ovscript_disassembler.h"

#include "core/math/vector2.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using Address = OVScriptCodeGenerator::Address;

namespace {

OVScriptDataType codegen_type(Variant::Type p_type) {
	OVScriptDataType type;
	type.kind = OVScriptDataType::BUILTIN_TYPE;
	type.variant_type = p_type;
	return type;
}

struct CodegenFunctionDeleter {
	void operator()(OVScriptFunction *p_function) const { memdelete(p_function); }
};
using CodegenFunction = std::unique_ptr<OVScriptFunction, CodegenFunctionDeleter>;

std::vector<int> codegen_words(const OVScriptFunction *p_function) {
	return std::vector<int>(p_function->code_ptr, p_function->code_ptr + p_function->code_size);
}

std::string codegen_listing(const OVScriptFunction *p_function) {
	return to_std(OVScriptDisassembler::disassemble(p_function));
}

// The opcode names of the listing, in order.
std::vector<std::string> codegen_opcodes(const OVScriptFunction *p_function) {
	std::vector<std::string> names;
	std::istringstream lines(codegen_listing(p_function));
	std::string line;
	while (std::getline(lines, line)) {
		std::istringstream words(line);
		std::string position, name;
		words >> position >> name;
		names.push_back(name);
	}
	return names;
}

// Finishes the generator's function and checks that the verifier accepts it.
CodegenFunction codegen_finish(OVScriptByteCodeGenerator &p_generator) {
	CodegenFunction function(p_generator.write_end());
	EXPECT_TRUE(p_generator.get_error().is_empty()) << to_std(p_generator.get_error());
	if (function) {
		String error;
		EXPECT_TRUE(OVScriptDisassembler::verify(function.get(), &error)) << to_std(error) << "\n" << codegen_listing(function.get());
	}
	return function;
}

Address codegen_temporary(OVScriptByteCodeGenerator &p_generator, const OVScriptDataType &p_type) {
	return Address(Address::TEMPORARY, p_generator.add_temporary(p_type), p_type);
}

} // namespace

TEST(OVScriptByteCodegen, TypedAdditionGivesTheWorkedExample) {
	// func f(a: int, b: int) -> int: return a + b
	OVScriptByteCodeGenerator generator;
	const OVScriptDataType int_type = codegen_type(Variant::INT);
	generator.write_start(nullptr, "f", false, Variant(), int_type);
	const Address a(Address::FUNCTION_PARAMETER, generator.add_parameter("a", false, int_type), int_type);
	const Address b(Address::FUNCTION_PARAMETER, generator.add_parameter("b", false, int_type), int_type);
	const Address sum = codegen_temporary(generator, int_type);
	generator.write_binary_operator(sum, Variant::OP_ADD, a, b);
	generator.write_return(sum);
	generator.pop_temporary();
	CodegenFunction function = codegen_finish(generator);
	ASSERT_TRUE(function);

	EXPECT_EQ(codegen_words(function.get()), std::vector<int>({ 1, 3, 4, 5, 0, 64, 5, 157 }));
	EXPECT_EQ(function->stack_slots, 6);
	ASSERT_EQ(function->typed_temporaries.size(), 1u);
	EXPECT_EQ(function->typed_temporaries[5], Variant::INT);
	EXPECT_EQ(function->arg_count, 2);
	EXPECT_EQ(function->optional_arg_count, 0);
	EXPECT_EQ(function->default_entry_points_ptr, nullptr);
	ASSERT_EQ(function->operator_fn_count, 1);
	EXPECT_EQ(function->operator_fns_ptr[0], Variant::get_validated_operator_evaluator(Variant::OP_ADD, Variant::INT, Variant::INT));
	EXPECT_EQ(codegen_listing(function.get()),
			"0: OPERATOR_FN stack[3] stack[4] stack[5] operator_fns[0]\n"
			"5: RETURN stack[5]\n"
			"7: END\n");
}

TEST(OVScriptByteCodegen, OperatorsChooseTheValidatedFormOnlyWhereItIsSound) {
	struct Case {
		const char *name;
		Variant::Operator op;
		Variant::Type left; // NIL: untyped operand.
		Variant::Type right;
		Variant::Type target_slot; // NIL: an untyped temporary.
		std::vector<std::string> opcodes;
	};
	const std::vector<Case> cases = {
		{ "int + int into an int temporary", Variant::OP_ADD, Variant::INT, Variant::INT, Variant::INT, { "OPERATOR_FN", "END" } },
		{ "int + int into an untyped temporary", Variant::OP_ADD, Variant::INT, Variant::INT, Variant::NIL, { "RETYPE_INT", "OPERATOR_FN", "END" } },
		{ "int < int into an untyped temporary", Variant::OP_LESS, Variant::INT, Variant::INT, Variant::NIL, { "RETYPE_BOOL", "OPERATOR_FN", "END" } },
		{ "a float result for an int temporary is stored checked", Variant::OP_ADD, Variant::INT, Variant::FLOAT, Variant::INT, { "RETYPE_FLOAT", "OPERATOR_FN", "STORE_AS_BUILTIN", "RETYPE_INT", "END" } },
		{ "int / int stays generic", Variant::OP_DIVIDE, Variant::INT, Variant::INT, Variant::INT, { "OPERATOR_CACHED", "END" } },
		{ "int % float stays generic", Variant::OP_MODULE, Variant::INT, Variant::FLOAT, Variant::NIL, { "OPERATOR_CACHED", "END" } },
		{ "int / float is validated", Variant::OP_DIVIDE, Variant::INT, Variant::FLOAT, Variant::FLOAT, { "OPERATOR_FN", "END" } },
		{ "Vector2i / int stays generic", Variant::OP_DIVIDE, Variant::VECTOR2I, Variant::INT, Variant::VECTOR2I, { "OPERATOR_CACHED", "END" } },
		{ "Vector3i % Vector3i stays generic", Variant::OP_MODULE, Variant::VECTOR3I, Variant::VECTOR3I, Variant::VECTOR3I, { "OPERATOR_CACHED", "END" } },
		{ "an untyped operand is generic", Variant::OP_ADD, Variant::NIL, Variant::INT, Variant::NIL, { "OPERATOR_CACHED", "END" } },
		{ "no evaluator for the typed pair falls back", Variant::OP_ADD, Variant::DICTIONARY, Variant::INT, Variant::NIL, { "OPERATOR_CACHED", "END" } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		OVScriptByteCodeGenerator generator;
		generator.write_start(nullptr, "f", false, Variant(), OVScriptDataType());
		const OVScriptDataType left_type = c.left == Variant::NIL ? OVScriptDataType() : codegen_type(c.left);
		const OVScriptDataType right_type = c.right == Variant::NIL ? OVScriptDataType() : codegen_type(c.right);
		const Address left(Address::FUNCTION_PARAMETER, generator.add_parameter("l", false, left_type), left_type);
		const Address right(Address::FUNCTION_PARAMETER, generator.add_parameter("r", false, right_type), right_type);
		const OVScriptDataType target_type = c.target_slot == Variant::NIL ? OVScriptDataType() : codegen_type(c.target_slot);
		const Address target = codegen_temporary(generator, target_type);
		generator.write_binary_operator(target, c.op, left, right);
		generator.pop_temporary();
		CodegenFunction function = codegen_finish(generator);
		ASSERT_TRUE(function);
		EXPECT_EQ(codegen_opcodes(function.get()), c.opcodes) << codegen_listing(function.get());
		if (c.opcodes[0] == "OPERATOR_CACHED") {
			// The operator word, then four cache words left at zero.
			const std::vector<int> words = codegen_words(function.get());
			EXPECT_EQ(words[4], (int)c.op);
			EXPECT_EQ(std::vector<int>(words.begin() + 5, words.begin() + 9), std::vector<int>({ 0, 0, 0, 0 }));
			EXPECT_EQ(function->operator_fn_count, 0);
		}
	}
}

TEST(OVScriptByteCodegen, ValidatedResultsNeverLandInAnUntypedLocalInPlace) {
	// -a with a typed int into an untyped local: the evaluator writes an int
	// payload in place, so it writes into a temporary that is then copied.
	OVScriptByteCodeGenerator generator;
	generator.write_start(nullptr, "f", false, Variant(), OVScriptDataType());
	const OVScriptDataType int_type = codegen_type(Variant::INT);
	const Address a(Address::FUNCTION_PARAMETER, generator.add_parameter("a", false, int_type), int_type);
	const Address local(Address::LOCAL_VARIABLE, generator.add_local("x", OVScriptDataType()));
	generator.write_unary_operator(local, Variant::OP_NEGATE, a);
	CodegenFunction function = codegen_finish(generator);
	ASSERT_TRUE(function);
	EXPECT_EQ(codegen_listing(function.get()),
			"0: OPERATOR_FN stack[3] stack[2] stack[5] operator_fns[0]\n"
			"5: COPY stack[4] stack[5]\n"
			"8: END\n");
	EXPECT_EQ(function->typed_temporaries[5], Variant::INT);
}

TEST(OVScriptByteCodegen, LocalsOfClosedBlocksAreReusedAndDirty) {
	OVScriptByteCodeGenerator generator;
	generator.write_start(nullptr, "f", false, Variant(), OVScriptDataType());
	const OVScriptDataType int_type = codegen_type(Variant::INT);
	generator.start_block();
	const Address first(Address::LOCAL_VARIABLE, generator.add_local("x", int_type), int_type);
	generator.end_block();
	generator.start_block();
	const Address second(Address::LOCAL_VARIABLE, generator.add_local("y", int_type), int_type);
	EXPECT_EQ(first.index, 3u);
	EXPECT_EQ(second.index, 3u);
	EXPECT_TRUE(generator.is_local_dirty(second));
	generator.clear_address(second);
	EXPECT_FALSE(generator.is_local_dirty(second));
	generator.end_block();
	EXPECT_FALSE(generator.is_local_dirty(Address(Address::TEMPORARY, 0))); // Not a local: reported, false.
	CodegenFunction function = codegen_finish(generator);
	ASSERT_TRUE(function);
	EXPECT_EQ(function->stack_slots, 4);
	EXPECT_EQ(codegen_opcodes(function.get()), std::vector<std::string>({ "CONSTRUCT_FN", "END" }));
}

TEST(OVScriptByteCodegen, TemporariesArePooledBySlotTypeAndPlacedAfterTheLocals) {
	OVScriptByteCodeGenerator generator;
	generator.write_start(nullptr, "f", false, Variant(), OVScriptDataType());
	generator.add_local("a", codegen_type(Variant::INT));
	generator.add_local("b", OVScriptDataType());

	const uint32_t int_first = generator.add_temporary(codegen_type(Variant::INT));
	generator.pop_temporary();
	EXPECT_EQ(generator.add_temporary(codegen_type(Variant::INT)), int_first);
	// Arrays, objects and untyped values share the untyped pool.
	const uint32_t array_temporary = generator.add_temporary(codegen_type(Variant::ARRAY));
	generator.pop_temporary();
	EXPECT_EQ(generator.add_temporary(OVScriptDataType()), array_temporary);
	const uint32_t third = generator.add_temporary(codegen_type(Variant::FLOAT));
	EXPECT_EQ(third, 2u);
	generator.write_assign_true(Address(Address::TEMPORARY, int_first));
	generator.pop_temporary();
	generator.pop_temporary();
	generator.pop_temporary();
	generator.pop_temporary(); // One too many: reported, nothing changes.

	CodegenFunction function = codegen_finish(generator);
	ASSERT_TRUE(function);
	EXPECT_EQ(function->stack_slots, 8);
	EXPECT_EQ(codegen_words(function.get()), std::vector<int>({ 23, 5, 157 }));
	EXPECT_EQ(function->typed_temporaries.size(), 2u);
	EXPECT_EQ(function->typed_temporaries[5], Variant::INT);
	EXPECT_EQ(function->typed_temporaries[7], Variant::FLOAT);
}

TEST(OVScriptByteCodegen, FreedTemporariesThatMayHoldObjectsAreClearedOnce) {
	OVScriptByteCodeGenerator generator;
	generator.write_start(nullptr, "f", false, Variant(), OVScriptDataType());
	generator.add_temporary(OVScriptDataType());
	generator.add_temporary(codegen_type(Variant::INT));
	generator.pop_temporary();
	generator.pop_temporary();
	generator.clear_temporaries();
	generator.clear_temporaries();
	CodegenFunction function = codegen_finish(generator);
	ASSERT_TRUE(function);
	EXPECT_EQ(codegen_listing(function.get()), "0: SET_NIL stack[3]\n2: END\n");
}

TEST(OVScriptByteCodegen, ConstantsDedupeOnlyIdenticalValues) {
	Array typed_empty;
	typed_empty.set_typed(Variant::INT, StringName(), Variant());
	Array with_zero;
	with_zero.push_back(0.0);
	Array with_negative_zero;
	with_negative_zero.push_back(-0.0);
	struct Case {
		const char *name;
		Variant first;
		Variant second;
		bool shared;
	};
	const std::vector<Case> cases = {
		{ "the same integer", 1, 1, true },
		{ "the same string", "a", "a", true },
		{ "NaN and NaN", NAN, NAN, true },
		{ "1 and 1.0", 1, 1.0, false },
		{ "0.0 and -0.0", 0.0, -0.0, false },
		{ "vectors with signed zeros", Vector2(0, 0), Vector2(0, -0.0), false },
		{ "String and StringName", "a", StringName("a"), false },
		{ "arrays holding 0.0 and -0.0", with_zero, with_negative_zero, false },
		{ "typed and untyped empty arrays", Array(), typed_empty, false },
		{ "equal arrays", with_zero, with_zero.duplicate(), true },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		OVScriptByteCodeGenerator generator;
		generator.write_start(nullptr, "f", false, Variant(), OVScriptDataType());
		const uint32_t first = generator.add_or_get_constant(c.first);
		const uint32_t second = generator.add_or_get_constant(c.second);
		EXPECT_EQ(first == second, c.shared);
		EXPECT_EQ(generator.add_or_get_constant(c.first), first);
		generator.write_return(Address(Address::CONSTANT, second));
		CodegenFunction function = codegen_finish(generator);
		ASSERT_TRUE(function);
		EXPECT_EQ(function->constant_count, c.shared ? 1 : 2);
		if (!c.shared && c.first.get_type() == Variant::FLOAT) {
			EXPECT_TRUE(std::signbit((double)function->constants_ptr[second]));
		}
	}
}

TEST(OVScriptByteCodegen, DefaultArgumentsMakeAJumpTable) {
	OVScriptByteCodeGenerator generator;
	generator.write_start(nullptr, "f", false, Variant(), OVScriptDataType());
	const OVScriptDataType int_type = codegen_type(Variant::INT);
	generator.add_parameter("required", false, OVScriptDataType());
	Vector<Address> optional;
	for (int i = 0; i < 3; i++) {
		optional.push_back(Address(Address::FUNCTION_PARAMETER, generator.add_parameter(vformat("o%d", i), true, int_type), int_type));
	}
	generator.start_parameters();
	for (int i = 0; i < 3; i++) {
		generator.write_assign_default_parameter(optional[i], Address(Address::CONSTANT, generator.add_or_get_constant(i)), false);
	}
	generator.end_parameters();
	generator.write_return(Address());
	CodegenFunction function = codegen_finish(generator);
	ASSERT_TRUE(function);
	EXPECT_EQ(function->arg_count, 4);
	EXPECT_EQ(function->optional_arg_count, 3);
	// Entry k: where a call starts with its last k arguments missing.
	EXPECT_EQ(function->default_entry_points, Vector<int>({ 10, 7, 4, 1 }));
	EXPECT_EQ(codegen_opcodes(function.get()), std::vector<std::string>({ "JUMP_TO_DEFAULTS", "COPY", "COPY", "COPY", "RETURN", "END" }));

	// Without optional parameters nothing is written.
	OVScriptByteCodeGenerator plain;
	plain.write_start(nullptr, "g", false, Variant(), OVScriptDataType());
	plain.add_parameter("a", false, int_type);
	plain.start_parameters();
	plain.end_parameters();
	CodegenFunction plain_function = codegen_finish(plain);
	ASSERT_TRUE(plain_function);
	EXPECT_EQ(codegen_words(plain_function.get()), std::vector<int>({ 157 }));
	EXPECT_EQ(plain_function->optional_arg_count, 0);
}

TEST(OVScriptByteCodegen, AndOrAndTernaryJumpPastTheirBranches) {
	OVScriptByteCodeGenerator generator;
	generator.write_start(nullptr, "f", false, Variant(), OVScriptDataType());
	const Address p(Address::FUNCTION_PARAMETER, generator.add_parameter("p", false, OVScriptDataType()));
	const Address q(Address::FUNCTION_PARAMETER, generator.add_parameter("q", false, OVScriptDataType()));
	const Address result(Address::LOCAL_VARIABLE, generator.add_local("r", OVScriptDataType()));
	generator.write_and_left_operand(p);
	generator.write_and_right_operand(q);
	generator.write_end_and(result);
	generator.write_or_left_operand(p);
	generator.write_or_right_operand(q);
	generator.write_end_or(result);
	generator.write_start_ternary(result);
	generator.write_ternary_condition(p);
	generator.write_ternary_true_expr(q);
	generator.write_ternary_false_expr(p);
	generator.write_end_ternary();
	CodegenFunction function = codegen_finish(generator);
	ASSERT_TRUE(function);
	EXPECT_EQ(codegen_listing(function.get()),
			"0: JUMP_IF_FALSE stack[3] @10\n"
			"3: JUMP_IF_FALSE stack[4] @10\n"
			"6: SET_TRUE stack[5]\n"
			"8: JUMP @12\n"
			"10: SET_FALSE stack[5]\n"
			"12: JUMP_IF_TRUE stack[3] @22\n"
			"15: JUMP_IF_TRUE stack[4] @22\n"
			"18: SET_FALSE stack[5]\n"
			"20: JUMP @24\n"
			"22: SET_TRUE stack[5]\n"
			"24: JUMP_IF_FALSE stack[3] @32\n"
			"27: COPY stack[5] stack[4]\n"
			"30: JUMP @35\n"
			"32: COPY stack[5] stack[3]\n"
			"35: END\n");
}

TEST(OVScriptByteCodegen, IfElseAndWhileWithBreakAndContinue) {
	OVScriptByteCodeGenerator generator;
	generator.write_start(nullptr, "f", false, Variant(), OVScriptDataType());
	const Address c(Address::FUNCTION_PARAMETER, generator.add_parameter("c", false, OVScriptDataType()));
	generator.start_while_condition();
	generator.write_while(c);
	generator.write_if(c);
	generator.write_break();
	generator.write_else();
	generator.write_continue();
	generator.write_endif();
	generator.write_endwhile();
	CodegenFunction function = codegen_finish(generator);
	ASSERT_TRUE(function);
	EXPECT_EQ(codegen_listing(function.get()),
			"0: JUMP_IF_FALSE stack[3] @14\n"
			"3: JUMP_IF_FALSE stack[3] @10\n"
			"6: JUMP @14\n"
			"8: JUMP @12\n"
			"10: JUMP @0\n"
			"12: JUMP @0\n"
			"14: END\n");
}

TEST(OVScriptByteCodegen, ForLoopsOverRangesAndTypedContainers) {
	const OVScriptDataType int_type = codegen_type(Variant::INT);
	// A range loop with a nested array loop whose break leaves only the inner loop.
	OVScriptByteCodeGenerator generator;
	generator.write_start(nullptr, "f", false, Variant(), OVScriptDataType());
	const Address list(Address::FUNCTION_PARAMETER, generator.add_parameter("list", false, codegen_type(Variant::ARRAY)), codegen_type(Variant::ARRAY));
	generator.start_block();
	generator.start_for(int_type, OVScriptDataType(), true);
	const Address from(Address::CONSTANT, generator.add_or_get_constant(0), int_type);
	const Address to(Address::CONSTANT, generator.add_or_get_constant(10), int_type);
	const Address step(Address::CONSTANT, generator.add_or_get_constant(1), int_type);
	generator.write_for_range_bounds(from, to, step);
	const Address i(Address::LOCAL_VARIABLE, generator.add_local("i", int_type), int_type);
	generator.write_for(i, false, true);
	generator.start_block();
	generator.start_for(OVScriptDataType(), codegen_type(Variant::ARRAY), false);
	generator.write_for_container_assignment(list);
	const Address e(Address::LOCAL_VARIABLE, generator.add_local("e", int_type), int_type);
	generator.write_for(e, true, false);
	generator.write_break();
	generator.write_endfor(false);
	generator.end_block();
	generator.write_endfor(true);
	generator.end_block();
	CodegenFunction function = codegen_finish(generator);
	ASSERT_TRUE(function);
	EXPECT_EQ(codegen_listing(function.get()),
			"0: COPY stack[5] const[0]\n"
			"3: COPY stack[6] const[1]\n"
			"6: COPY stack[7] const[2]\n"
			"9: LOOP_START_RANGE stack[4] stack[5] stack[6] stack[7] stack[8] @49\n"
			"16: JUMP @24\n"
			"18: LOOP_NEXT_RANGE stack[4] stack[6] stack[7] stack[8] @49\n"
			"24: COPY stack[10] stack[3]\n"
			"27: LOOP_START_ARRAY stack[9] stack[10] stack[12] @47\n"
			"32: JUMP @39\n"
			"34: LOOP_NEXT_ARRAY stack[9] stack[10] stack[12] @47\n"
			"39: STORE_AS_BUILTIN stack[11] stack[12] type(int)\n"
			"43: JUMP @47\n" // The break leaves the inner loop only.
			"45: JUMP @34\n"
			"47: JUMP @18\n"
			"49: END\n");
}

TEST(OVScriptByteCodegen, ReturnsCheckAgainstTheDeclaredType) {
	struct Case {
		const char *name;
		OVScriptDataType declared;
		OVScriptDataType value;
		std::vector<std::string> opcodes;
	};
	OVScriptDataType int_array = codegen_type(Variant::ARRAY);
	int_array.set_container_element_type(0, codegen_type(Variant::INT));
	OVScriptDataType node_type;
	node_type.kind = OVScriptDataType::ENGINE_CLASS;
	node_type.engine_class = "Object";
	const std::vector<Case> cases = {
		{ "untyped declaration", OVScriptDataType(), codegen_type(Variant::INT), { "RETURN", "END" } },
		{ "untyped value to int", codegen_type(Variant::INT), OVScriptDataType(), { "RETURN_AS_BUILTIN", "END" } },
		{ "int value to int", codegen_type(Variant::INT), codegen_type(Variant::INT), { "RETURN", "END" } },
		{ "float value to int", codegen_type(Variant::INT), codegen_type(Variant::FLOAT), { "RETURN_AS_BUILTIN", "END" } },
		{ "typed array always checked", int_array, codegen_type(Variant::ARRAY), { "RETURN_AS_ARRAY_OF", "END" } },
		{ "object value to an engine class", node_type, node_type, { "RETURN", "END" } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		OVScriptByteCodeGenerator generator;
		generator.write_start(nullptr, "f", false, Variant(), c.declared);
		const Address value(Address::FUNCTION_PARAMETER, generator.add_parameter("v", false, c.value), c.value);
		generator.write_return(value);
		CodegenFunction function = codegen_finish(generator);
		ASSERT_TRUE(function);
		EXPECT_EQ(codegen_opcodes(function.get()), c.opcodes);
	}
}

TEST(OVScriptByteCodegen, TypeTestsAndTypedContainerOperands) {
	OVScriptByteCodeGenerator generator;
	generator.write_start(nullptr, "f", false, Variant(), OVScriptDataType());
	const Address v(Address::FUNCTION_PARAMETER, generator.add_parameter("v", false, OVScriptDataType()));
	const Address result(Address::LOCAL_VARIABLE, generator.add_local("r", OVScriptDataType()));
	OVScriptDataType int_array = codegen_type(Variant::ARRAY);
	int_array.set_container_element_type(0, codegen_type(Variant::INT));
	generator.write_type_test(result, v, int_array);
	generator.write_type_test(result, v, codegen_type(Variant::STRING));
	generator.write_type_test(result, v, OVScriptDataType()); // Unresolved: reported, false.
	CodegenFunction function = codegen_finish(generator);
	ASSERT_TRUE(function);
	EXPECT_EQ(codegen_listing(function.get()),
			"0: IS_ARRAY_OF stack[4] stack[3] const[0] type(int) name(\"\")\n"
			"6: IS_BUILTIN stack[4] stack[3] type(String)\n"
			"10: SET_FALSE stack[4]\n"
			"12: END\n");
	EXPECT_EQ(function->constants_ptr[0].get_type(), Variant::NIL);
}

TEST(OVScriptByteCodegen, FaultsPastTheOperandLimitsRefuseTheFunction) {
	struct Case {
		const char *name;
		void (*write)(OVScriptByteCodeGenerator &);
		const char *error_part;
	};
	const std::vector<Case> cases = {
		{ "member index past 2^24",
				[](OVScriptByteCodeGenerator &p_generator) { p_generator.write_assign_null(Address(Address::MEMBER, 1u << 24)); },
				"member index 16777216" },
		{ "static variable index past 2^24",
				[](OVScriptByteCodeGenerator &p_generator) { p_generator.write_get_static_variable(Address(Address::SELF), Address(Address::CLASS), 1 << 24); },
				"static variable index" },
		{ "unknown address mode",
				[](OVScriptByteCodeGenerator &p_generator) { p_generator.write_assign_null(Address((Address::AddressMode)42)); },
				"unknown operand address mode 42" },
		{ "temporary never taken",
				[](OVScriptByteCodeGenerator &p_generator) { p_generator.write_assign_null(Address(Address::TEMPORARY, 7)); },
				"temporary 7" },
		{ "unknown utility function",
				[](OVScriptByteCodeGenerator &p_generator) { p_generator.write_call_ovscript_utility(Address(), "no_such_function", Vector<Address>()); },
				"Unknown utility function \"no_such_function\"." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		OVScriptByteCodeGenerator generator;
		generator.write_start(nullptr, "f", false, Variant(), OVScriptDataType());
		c.write(generator);
		EXPECT_EQ(generator.write_end(), nullptr);
		EXPECT_NE(to_std(generator.get_error()).find(c.error_part), std::string::npos) << to_std(generator.get_error());
	}
}

TEST(OVScriptByteCodegen, AnUnfinishedFunctionDiesWithItsGenerator) {
	OVScriptFunction *kept = nullptr;
	{
		OVScriptByteCodeGenerator generator;
		generator.write_start(nullptr, "kept", false, Variant(), OVScriptDataType());
		kept = generator.write_end();
	}
	ASSERT_NE(kept, nullptr);
	EXPECT_EQ(kept->name, StringName("kept"));
	memdelete(kept);
	{
		// Freed with the generator (the leak checker of the sanitizer builds sees it).
		OVScriptByteCodeGenerator generator;
		generator.write_start(nullptr, "dropped", false, Variant(), OVScriptDataType());
		generator.write_assign_true(Address(Address::LOCAL_VARIABLE, generator.add_local("x", OVScriptDataType())));
	}
}

TEST(OVScriptByteCodegen, AccessorsAreValidatedForKnownTypesOnly) {
	struct Case {
		const char *name;
		std::vector<Variant::Type> parameters; // NIL: untyped.
		void (*write)(OVScriptByteCodeGenerator &, const std::vector<Address> &);
		std::vector<std::string> opcodes;
	};
	const std::vector<Case> cases = {
		{ "component of a typed Vector2 into an untyped temporary", { Variant::VECTOR2 },
				[](OVScriptByteCodeGenerator &p_g, const std::vector<Address> &p_p) {
					const Address t(Address::TEMPORARY, p_g.add_temporary(OVScriptDataType()));
					p_g.write_get_named(t, "x", p_p[0]);
					p_g.pop_temporary();
				},
				{ "RETYPE_FLOAT", "GET_PROPERTY_FN", "END" } },
		{ "set a component from a float", { Variant::VECTOR2, Variant::FLOAT },
				[](OVScriptByteCodeGenerator &p_g, const std::vector<Address> &p_p) { p_g.write_set_named(p_p[0], "x", p_p[1]); },
				{ "SET_PROPERTY_FN", "END" } },
		{ "set a component from an int", { Variant::VECTOR2, Variant::INT },
				[](OVScriptByteCodeGenerator &p_g, const std::vector<Address> &p_p) { p_g.write_set_named(p_p[0], "x", p_p[1]); },
				{ "SET_PROPERTY", "END" } },
		{ "element of a packed int array into an int temporary", { Variant::PACKED_INT32_ARRAY, Variant::INT },
				[](OVScriptByteCodeGenerator &p_g, const std::vector<Address> &p_p) {
					const Address t(Address::TEMPORARY, p_g.add_temporary(codegen_type(Variant::INT)), codegen_type(Variant::INT));
					p_g.write_get(t, p_p[1], p_p[0]);
					p_g.pop_temporary();
				},
				{ "GET_INDEX_FN", "END" } },
		{ "set an element of a packed int array", { Variant::PACKED_INT32_ARRAY, Variant::INT },
				[](OVScriptByteCodeGenerator &p_g, const std::vector<Address> &p_p) { p_g.write_set(p_p[0], p_p[1], p_p[1]); },
				{ "SET_INDEX_FN", "END" } },
		{ "untyped subscript", { Variant::NIL, Variant::INT },
				[](OVScriptByteCodeGenerator &p_g, const std::vector<Address> &p_p) { p_g.write_set(p_p[0], p_p[1], p_p[1]); },
				{ "SET_KEY", "END" } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		OVScriptByteCodeGenerator generator;
		generator.write_start(nullptr, "f", false, Variant(), OVScriptDataType());
		std::vector<Address> parameters;
		for (size_t i = 0; i < c.parameters.size(); i++) {
			const OVScriptDataType type = c.parameters[i] == Variant::NIL ? OVScriptDataType() : codegen_type(c.parameters[i]);
			parameters.push_back(Address(Address::FUNCTION_PARAMETER, generator.add_parameter(vformat("p%d", (int)i), false, type), type));
		}
		c.write(generator, parameters);
		CodegenFunction function = codegen_finish(generator);
		ASSERT_TRUE(function);
		EXPECT_EQ(codegen_opcodes(function.get()), c.opcodes) << codegen_listing(function.get());
	}
}
