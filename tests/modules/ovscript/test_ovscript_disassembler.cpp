// The byte-code verifier: it accepts what the generator writes and rejects
// code that a virtual machine would run off the rails with.

#include "modules/ovscript/ovscript_byte_codegen.h"
#include "modules/ovscript/ovscript_disassembler.h"

#include "test_utils.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using Address = OVScriptCodeGenerator::Address;

namespace {

// A small function touching a loop, a call list, a constant and a table;
// its listing is pinned by the first test, the instruction positions below
// come from it.
constexpr int DISASSEMBLER_COPY_AT = 0;
constexpr int DISASSEMBLER_JUMP_AT = 8;
constexpr int DISASSEMBLER_CALL_AT = 15;
constexpr int DISASSEMBLER_OPERATOR_AT = 24;

OVScriptFunction *disassembler_sample() {
	OVScriptByteCodeGenerator generator;
	OVScriptDataType int_type;
	int_type.kind = OVScriptDataType::BUILTIN_TYPE;
	int_type.variant_type = Variant::INT;
	generator.write_start(nullptr, "sample", false, Variant(), OVScriptDataType());
	const Address n(Address::FUNCTION_PARAMETER, generator.add_parameter("n", false, int_type), int_type);
	generator.start_for(int_type, int_type, false);
	generator.write_for_container_assignment(n);
	const Address i(Address::LOCAL_VARIABLE, generator.add_local("i", int_type), int_type);
	generator.write_for(i, false, false);
	generator.write_call_self(Address(), "f", Vector<Address>({ i }));
	generator.write_endfor(false);
	const Address t(Address::TEMPORARY, generator.add_temporary(int_type), int_type);
	generator.write_binary_operator(t, Variant::OP_ADD, n, Address(Address::CONSTANT, generator.add_or_get_constant(1), int_type));
	generator.write_return(t);
	generator.pop_temporary();
	return generator.write_end();
}

} // namespace

TEST(OVScriptDisassembler, ListsEveryInstructionOfTheSample) {
	OVScriptFunction *function = disassembler_sample();
	ASSERT_NE(function, nullptr);
	String error;
	EXPECT_TRUE(OVScriptDisassembler::verify(function, &error)) << to_std(error);
	EXPECT_EQ(to_std(OVScriptDisassembler::disassemble(function)),
			"0: COPY stack[5] stack[3]\n"
			"3: LOOP_START_INT stack[4] stack[5] stack[6] @24\n"
			"8: JUMP @15\n"
			"10: LOOP_NEXT_INT stack[4] stack[5] stack[6] @24\n"
			"15: CALL_DISCARD (stack[6], stack[0], stack[7]) 1 name(\"f\")\n"
			"22: JUMP @10\n"
			"24: OPERATOR_FN stack[3] const[0] stack[8] operator_fns[0]\n"
			"29: RETURN stack[8]\n"
			"31: END\n");
	memdelete(function);
}

TEST(OVScriptDisassembler, VerifierRejectsCorruptedCode) {
	struct Case {
		const char *name;
		std::function<void(OVScriptFunction *)> corrupt;
		const char *error_part;
	};
	const std::vector<Case> cases = {
		{ "jump into the middle of an instruction",
				[](OVScriptFunction *p_f) { p_f->code.write[DISASSEMBLER_JUMP_AT + 1] += 1; },
				"no instruction start" },
		{ "jump past the code",
				[](OVScriptFunction *p_f) { p_f->code.write[DISASSEMBLER_JUMP_AT + 1] = 1000; },
				"no instruction start" },
		{ "stack operand past the stack",
				[](OVScriptFunction *p_f) { p_f->code.write[DISASSEMBLER_COPY_AT + 1] = 99; },
				"stack[99] is past the stack size" },
		{ "constant operand past the table",
				[](OVScriptFunction *p_f) { p_f->code.write[DISASSEMBLER_OPERATOR_AT + 2] = (1 << 24) | 5; },
				"const[5] is past the 1 constants" },
		{ "operand in no address space",
				[](OVScriptFunction *p_f) { p_f->code.write[DISASSEMBLER_COPY_AT + 2] = 7 << 24; },
				"in no address space" },
		{ "table index past its table",
				[](OVScriptFunction *p_f) { p_f->code.write[DISASSEMBLER_OPERATOR_AT + 4] = 3; },
				"operator_fns[3]" },
		{ "name index past the name table",
				[](OVScriptFunction *p_f) { p_f->code.write[DISASSEMBLER_CALL_AT + 6] = 9; },
				"name[9]" },
		{ "list count that disagrees with the argument count",
				[](OVScriptFunction *p_f) { p_f->code.write[DISASSEMBLER_CALL_AT + 5] = 2; },
				"operands where its counts call for" },
		{ "unknown opcode",
				[](OVScriptFunction *p_f) { p_f->code.write[0] = 200; },
				"unknown opcode 200" },
		{ "missing end",
				[](OVScriptFunction *p_f) { p_f->code.remove_at(p_f->code.size() - 1); },
				"does not end with END" },
		{ "instruction cut off by the end",
				[](OVScriptFunction *p_f) { p_f->code.resize(3); p_f->code.write[2] = OVScriptFunction::OPCODE_END; p_f->code.write[0] = OVScriptFunction::OPCODE_LOOP_START_INT; },
				"does not fit in the code" },
		{ "default entry point inside an instruction",
				[](OVScriptFunction *p_f) { p_f->default_entry_points = Vector<int>({ 1, 2 }); },
				"Default entry point" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		OVScriptFunction *function = disassembler_sample();
		ASSERT_NE(function, nullptr);
		c.corrupt(function);
		function->update_table_pointers();
		String error;
		EXPECT_FALSE(OVScriptDisassembler::verify(function, &error));
		EXPECT_NE(to_std(error).find(c.error_part), std::string::npos) << to_std(error);
		// The listing of corrupted code stays safe to make.
		OVScriptDisassembler::disassemble(function);
		memdelete(function);
	}
}
