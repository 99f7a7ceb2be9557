#pragma once

// A debug aid over compiled functions: a text listing of the byte code, one
// line per instruction, and a verifier that checks that the code only names
// known opcodes, stays within itself and within the function's tables, and
// jumps to instruction starts.

#include "core/string/ustring.h"

class OVScriptFunction;

class OVScriptDisassembler {
public:
	// The instruction name without its "OPCODE_" prefix; null for an unknown code.
	static const char *get_opcode_name(int p_opcode);

	// One line per instruction: its position, its name and its operands
	// (addresses as "stack[3]", "const[0]", "member[1]"; jump targets as
	// "@12"; table entries as "operator_fns[0]"; names quoted).
	static String disassemble(const OVScriptFunction *p_function);

	// Whether the code is well formed; on failure r_error (when given) names
	// the first fault and its position.
	static bool verify(const OVScriptFunction *p_function, String *r_error = nullptr);
};
