#include "modules/ovscript/ovscript_disassembler.h"

#include "modules/ovscript/ovscript.h"
#include "modules/ovscript/ovscript_function.h"

namespace {

const char *const opcode_names[] = {
	"OPERATOR_CACHED",
	"OPERATOR_FN",
	"IS_BUILTIN",
	"IS_ARRAY_OF",
	"IS_DICTIONARY_OF",
	"IS_ENGINE_CLASS",
	"IS_SCRIPT_CLASS",
	"SET_KEY",
	"SET_KEY_FN",
	"SET_INDEX_FN",
	"GET_KEY",
	"GET_KEY_FN",
	"GET_INDEX_FN",
	"SET_PROPERTY",
	"SET_PROPERTY_FN",
	"GET_PROPERTY",
	"GET_PROPERTY_FN",
	"SET_SELF_PROPERTY",
	"GET_SELF_PROPERTY",
	"SET_STATIC",
	"GET_STATIC",
	"COPY",
	"SET_NIL",
	"SET_TRUE",
	"SET_FALSE",
	"STORE_AS_BUILTIN",
	"STORE_AS_ARRAY_OF",
	"STORE_AS_DICTIONARY_OF",
	"STORE_AS_ENGINE_CLASS",
	"STORE_AS_SCRIPT_CLASS",
	"CAST_BUILTIN",
	"CAST_ENGINE_CLASS",
	"CAST_SCRIPT_CLASS",
	"CONSTRUCT",
	"CONSTRUCT_FN",
	"MAKE_ARRAY",
	"MAKE_ARRAY_OF",
	"MAKE_DICTIONARY",
	"MAKE_DICTIONARY_OF",
	"CALL_DISCARD",
	"CALL_KEEP",
	"CALL_AWAITABLE",
	"CALL_UTILITY",
	"CALL_UTILITY_FN",
	"CALL_LANGUAGE_UTILITY",
	"CALL_BUILTIN_METHOD_FN",
	"CALL_SUPER",
	"CALL_BOUND_DISCARD",
	"CALL_BOUND_KEEP",
	"CALL_BUILTIN_STATIC",
	"CALL_BOUND_STATIC",
	"CALL_BOUND_STATIC_FAST_KEEP",
	"CALL_BOUND_STATIC_FAST_DISCARD",
	"CALL_BOUND_FAST_KEEP",
	"CALL_BOUND_FAST_DISCARD",
	"AWAIT",
	"AWAIT_RESUME",
	"MAKE_LAMBDA",
	"MAKE_SELF_LAMBDA",
	"JUMP",
	"JUMP_IF_TRUE",
	"JUMP_IF_FALSE",
	"JUMP_TO_DEFAULTS",
	"JUMP_IF_SHARED",
	"RETURN",
	"RETURN_AS_BUILTIN",
	"RETURN_AS_ARRAY_OF",
	"RETURN_AS_DICTIONARY_OF",
	"RETURN_AS_ENGINE_CLASS",
	"RETURN_AS_SCRIPT_CLASS",
	"LOOP_START",
	"LOOP_START_INT",
	"LOOP_START_FLOAT",
	"LOOP_START_VECTOR2",
	"LOOP_START_VECTOR2I",
	"LOOP_START_VECTOR3",
	"LOOP_START_VECTOR3I",
	"LOOP_START_STRING",
	"LOOP_START_DICTIONARY",
	"LOOP_START_ARRAY",
	"LOOP_START_PACKED_BYTE_ARRAY",
	"LOOP_START_PACKED_INT32_ARRAY",
	"LOOP_START_PACKED_INT64_ARRAY",
	"LOOP_START_PACKED_FLOAT32_ARRAY",
	"LOOP_START_PACKED_FLOAT64_ARRAY",
	"LOOP_START_PACKED_STRING_ARRAY",
	"LOOP_START_PACKED_VECTOR2_ARRAY",
	"LOOP_START_PACKED_VECTOR3_ARRAY",
	"LOOP_START_PACKED_COLOR_ARRAY",
	"LOOP_START_PACKED_VECTOR4_ARRAY",
	"LOOP_START_OBJECT",
	"LOOP_START_RANGE",
	"LOOP_NEXT",
	"LOOP_NEXT_INT",
	"LOOP_NEXT_FLOAT",
	"LOOP_NEXT_VECTOR2",
	"LOOP_NEXT_VECTOR2I",
	"LOOP_NEXT_VECTOR3",
	"LOOP_NEXT_VECTOR3I",
	"LOOP_NEXT_STRING",
	"LOOP_NEXT_DICTIONARY",
	"LOOP_NEXT_ARRAY",
	"LOOP_NEXT_PACKED_BYTE_ARRAY",
	"LOOP_NEXT_PACKED_INT32_ARRAY",
	"LOOP_NEXT_PACKED_INT64_ARRAY",
	"LOOP_NEXT_PACKED_FLOAT32_ARRAY",
	"LOOP_NEXT_PACKED_FLOAT64_ARRAY",
	"LOOP_NEXT_PACKED_STRING_ARRAY",
	"LOOP_NEXT_PACKED_VECTOR2_ARRAY",
	"LOOP_NEXT_PACKED_VECTOR3_ARRAY",
	"LOOP_NEXT_PACKED_COLOR_ARRAY",
	"LOOP_NEXT_PACKED_VECTOR4_ARRAY",
	"LOOP_NEXT_OBJECT",
	"LOOP_NEXT_RANGE",
	"LOAD_GLOBAL",
	"LOAD_NAMED_GLOBAL",
	"RETYPE_BOOL",
	"RETYPE_INT",
	"RETYPE_FLOAT",
	"RETYPE_STRING",
	"RETYPE_VECTOR2",
	"RETYPE_VECTOR2I",
	"RETYPE_RECT2",
	"RETYPE_RECT2I",
	"RETYPE_VECTOR3",
	"RETYPE_VECTOR3I",
	"RETYPE_TRANSFORM2D",
	"RETYPE_VECTOR4",
	"RETYPE_VECTOR4I",
	"RETYPE_PLANE",
	"RETYPE_QUATERNION",
	"RETYPE_AABB",
	"RETYPE_BASIS",
	"RETYPE_TRANSFORM3D",
	"RETYPE_PROJECTION",
	"RETYPE_COLOR",
	"RETYPE_STRING_NAME",
	"RETYPE_NODE_PATH",
	"RETYPE_RID",
	"RETYPE_OBJECT",
	"RETYPE_CALLABLE",
	"RETYPE_SIGNAL",
	"RETYPE_DICTIONARY",
	"RETYPE_ARRAY",
	"RETYPE_PACKED_BYTE_ARRAY",
	"RETYPE_PACKED_INT32_ARRAY",
	"RETYPE_PACKED_INT64_ARRAY",
	"RETYPE_PACKED_FLOAT32_ARRAY",
	"RETYPE_PACKED_FLOAT64_ARRAY",
	"RETYPE_PACKED_STRING_ARRAY",
	"RETYPE_PACKED_VECTOR2_ARRAY",
	"RETYPE_PACKED_VECTOR3_ARRAY",
	"RETYPE_PACKED_COLOR_ARRAY",
	"RETYPE_PACKED_VECTOR4_ARRAY",
	"ASSERT",
	"BREAKPOINT",
	"LINE",
	"END",
};
static_assert(sizeof(opcode_names) / sizeof(opcode_names[0]) == OVScriptFunction::OPCODE_COUNT, "One name per opcode.");

// What one operand word means.
enum OperandKind {
	OPERAND_ADDRESS,
	OPERAND_TYPE, // A Variant type number.
	OPERAND_OPERATOR,
	OPERAND_NAME, // Index into the name table.
	OPERAND_POSITION, // Jump target.
	OPERAND_COUNT, // A count or an index the instruction interprets itself.
	OPERAND_GLOBAL, // Index into the language's global values.
	OPERAND_CACHE, // Run-time cache word of the generic operator.
	OPERAND_LINE,
	OPERAND_OPERATOR_FN,
	OPERAND_MEMBER_SETTER_FN,
	OPERAND_MEMBER_GETTER_FN,
	OPERAND_KEY_SETTER_FN,
	OPERAND_KEY_GETTER_FN,
	OPERAND_INDEX_SETTER_FN,
	OPERAND_INDEX_GETTER_FN,
	OPERAND_BUILTIN_METHOD_FN,
	OPERAND_CONSTRUCTOR_FN,
	OPERAND_UTILITY_FN,
	OPERAND_LANGUAGE_UTILITY_FN,
	OPERAND_METHOD_BIND,
	OPERAND_LAMBDA_FUNCTION,
};

// How the operand count of a list form relates to its literal words: the
// count is (literal at count_literal) * factor + extra.
struct ListRule {
	int count_literal = -1;
	int factor = 1;
	int extra = 0;
};

struct Layout {
	bool list = false;
	Vector<OperandKind> fixed; // The words after the code (list forms: after the address list).
	ListRule rule;
};

Layout layouts[OVScriptFunction::OPCODE_COUNT];

void set_fixed(int p_opcode, std::initializer_list<OperandKind> p_operands) {
	layouts[p_opcode].list = false;
	layouts[p_opcode].fixed = Vector<OperandKind>(p_operands);
}

void set_list(int p_opcode, std::initializer_list<OperandKind> p_literals, int p_count_literal, int p_factor, int p_extra) {
	layouts[p_opcode].list = true;
	layouts[p_opcode].fixed = Vector<OperandKind>(p_literals);
	layouts[p_opcode].rule.count_literal = p_count_literal;
	layouts[p_opcode].rule.factor = p_factor;
	layouts[p_opcode].rule.extra = p_extra;
}

bool layouts_ready = false;

void build_layouts() {
	if (layouts_ready) {
		return;
	}
	typedef OVScriptFunction F;
	const OperandKind A = OPERAND_ADDRESS, T = OPERAND_TYPE, N = OPERAND_NAME, P = OPERAND_POSITION, C = OPERAND_COUNT;
	set_fixed(F::OPCODE_OPERATOR_CACHED, { A, A, A, OPERAND_OPERATOR, OPERAND_CACHE, OPERAND_CACHE, OPERAND_CACHE, OPERAND_CACHE });
	set_fixed(F::OPCODE_OPERATOR_FN, { A, A, A, OPERAND_OPERATOR_FN });
	set_fixed(F::OPCODE_IS_BUILTIN, { A, A, T });
	set_fixed(F::OPCODE_IS_ARRAY_OF, { A, A, A, T, N });
	set_fixed(F::OPCODE_IS_DICTIONARY_OF, { A, A, A, A, T, N, T, N });
	set_fixed(F::OPCODE_IS_ENGINE_CLASS, { A, A, N });
	set_fixed(F::OPCODE_IS_SCRIPT_CLASS, { A, A, A });
	set_fixed(F::OPCODE_SET_KEY, { A, A, A });
	set_fixed(F::OPCODE_SET_KEY_FN, { A, A, A, OPERAND_KEY_SETTER_FN });
	set_fixed(F::OPCODE_SET_INDEX_FN, { A, A, A, OPERAND_INDEX_SETTER_FN });
	set_fixed(F::OPCODE_GET_KEY, { A, A, A });
	set_fixed(F::OPCODE_GET_KEY_FN, { A, A, A, OPERAND_KEY_GETTER_FN });
	set_fixed(F::OPCODE_GET_INDEX_FN, { A, A, A, OPERAND_INDEX_GETTER_FN });
	set_fixed(F::OPCODE_SET_PROPERTY, { A, A, N });
	set_fixed(F::OPCODE_SET_PROPERTY_FN, { A, A, OPERAND_MEMBER_SETTER_FN });
	set_fixed(F::OPCODE_GET_PROPERTY, { A, A, N });
	set_fixed(F::OPCODE_GET_PROPERTY_FN, { A, A, OPERAND_MEMBER_GETTER_FN });
	set_fixed(F::OPCODE_SET_SELF_PROPERTY, { A, N });
	set_fixed(F::OPCODE_GET_SELF_PROPERTY, { A, N });
	set_fixed(F::OPCODE_SET_STATIC, { A, A, C });
	set_fixed(F::OPCODE_GET_STATIC, { A, A, C });
	set_fixed(F::OPCODE_COPY, { A, A });
	set_fixed(F::OPCODE_SET_NIL, { A });
	set_fixed(F::OPCODE_SET_TRUE, { A });
	set_fixed(F::OPCODE_SET_FALSE, { A });
	set_fixed(F::OPCODE_STORE_AS_BUILTIN, { A, A, T });
	set_fixed(F::OPCODE_STORE_AS_ARRAY_OF, { A, A, A, T, N });
	set_fixed(F::OPCODE_STORE_AS_DICTIONARY_OF, { A, A, A, A, T, N, T, N });
	set_fixed(F::OPCODE_STORE_AS_ENGINE_CLASS, { A, A, A });
	set_fixed(F::OPCODE_STORE_AS_SCRIPT_CLASS, { A, A, A });
	set_fixed(F::OPCODE_CAST_BUILTIN, { A, A, T });
	set_fixed(F::OPCODE_CAST_ENGINE_CLASS, { A, A, A });
	set_fixed(F::OPCODE_CAST_SCRIPT_CLASS, { A, A, A });
	set_list(F::OPCODE_CONSTRUCT, { C, T }, 0, 1, 1);
	set_list(F::OPCODE_CONSTRUCT_FN, { C, OPERAND_CONSTRUCTOR_FN }, 0, 1, 1);
	set_list(F::OPCODE_MAKE_ARRAY, { C }, 0, 1, 1);
	set_list(F::OPCODE_MAKE_ARRAY_OF, { C, T, N }, 0, 1, 2);
	set_list(F::OPCODE_MAKE_DICTIONARY, { C }, 0, 2, 1);
	set_list(F::OPCODE_MAKE_DICTIONARY_OF, { C, T, N, T, N }, 0, 2, 3);
	set_list(F::OPCODE_CALL_DISCARD, { C, N }, 0, 1, 2);
	set_list(F::OPCODE_CALL_KEEP, { C, N }, 0, 1, 2);
	set_list(F::OPCODE_CALL_AWAITABLE, { C, N }, 0, 1, 2);
	set_list(F::OPCODE_CALL_UTILITY, { C, N }, 0, 1, 1);
	set_list(F::OPCODE_CALL_UTILITY_FN, { C, OPERAND_UTILITY_FN }, 0, 1, 1);
	set_list(F::OPCODE_CALL_LANGUAGE_UTILITY, { C, OPERAND_LANGUAGE_UTILITY_FN }, 0, 1, 1);
	set_list(F::OPCODE_CALL_BUILTIN_METHOD_FN, { C, OPERAND_BUILTIN_METHOD_FN }, 0, 1, 2);
	set_list(F::OPCODE_CALL_SUPER, { C, N }, 0, 1, 1);
	set_list(F::OPCODE_CALL_BOUND_DISCARD, { C, OPERAND_METHOD_BIND }, 0, 1, 2);
	set_list(F::OPCODE_CALL_BOUND_KEEP, { C, OPERAND_METHOD_BIND }, 0, 1, 2);
	set_list(F::OPCODE_CALL_BUILTIN_STATIC, { T, N, C }, 2, 1, 1);
	set_list(F::OPCODE_CALL_BOUND_STATIC, { OPERAND_METHOD_BIND, C }, 1, 1, 1);
	set_list(F::OPCODE_CALL_BOUND_STATIC_FAST_KEEP, { C, OPERAND_METHOD_BIND }, 0, 1, 1);
	set_list(F::OPCODE_CALL_BOUND_STATIC_FAST_DISCARD, { C, OPERAND_METHOD_BIND }, 0, 1, 1);
	set_list(F::OPCODE_CALL_BOUND_FAST_KEEP, { C, OPERAND_METHOD_BIND }, 0, 1, 2);
	set_list(F::OPCODE_CALL_BOUND_FAST_DISCARD, { C, OPERAND_METHOD_BIND }, 0, 1, 2);
	set_fixed(F::OPCODE_AWAIT, { A });
	set_fixed(F::OPCODE_AWAIT_RESUME, { A });
	set_list(F::OPCODE_MAKE_LAMBDA, { C, OPERAND_LAMBDA_FUNCTION }, 0, 1, 1);
	set_list(F::OPCODE_MAKE_SELF_LAMBDA, { C, OPERAND_LAMBDA_FUNCTION }, 0, 1, 1);
	set_fixed(F::OPCODE_JUMP, { P });
	set_fixed(F::OPCODE_JUMP_IF_TRUE, { A, P });
	set_fixed(F::OPCODE_JUMP_IF_FALSE, { A, P });
	set_fixed(F::OPCODE_JUMP_TO_DEFAULTS, {});
	set_fixed(F::OPCODE_JUMP_IF_SHARED, { A, P });
	set_fixed(F::OPCODE_RETURN, { A });
	set_fixed(F::OPCODE_RETURN_AS_BUILTIN, { A, T });
	set_fixed(F::OPCODE_RETURN_AS_ARRAY_OF, { A, A, T, N });
	set_fixed(F::OPCODE_RETURN_AS_DICTIONARY_OF, { A, A, A, T, N, T, N });
	set_fixed(F::OPCODE_RETURN_AS_ENGINE_CLASS, { A, A });
	set_fixed(F::OPCODE_RETURN_AS_SCRIPT_CLASS, { A, A });
	for (int opcode = F::OPCODE_LOOP_START; opcode < F::OPCODE_LOOP_START_RANGE; opcode++) {
		set_fixed(opcode, { A, A, A, P });
	}
	set_fixed(F::OPCODE_LOOP_START_RANGE, { A, A, A, A, A, P });
	for (int opcode = F::OPCODE_LOOP_NEXT; opcode < F::OPCODE_LOOP_NEXT_RANGE; opcode++) {
		set_fixed(opcode, { A, A, A, P });
	}
	set_fixed(F::OPCODE_LOOP_NEXT_RANGE, { A, A, A, A, P });
	set_fixed(F::OPCODE_LOAD_GLOBAL, { A, OPERAND_GLOBAL });
	set_fixed(F::OPCODE_LOAD_NAMED_GLOBAL, { A, N });
	for (int opcode = F::OPCODE_RETYPE_BOOL; opcode <= F::OPCODE_RETYPE_PACKED_VECTOR4_ARRAY; opcode++) {
		set_fixed(opcode, { A });
	}
	set_fixed(F::OPCODE_ASSERT, { A, A });
	set_fixed(F::OPCODE_BREAKPOINT, {});
	set_fixed(F::OPCODE_LINE, { OPERAND_LINE });
	set_fixed(F::OPCODE_END, {});
	layouts_ready = true;
}

// Entries of the table an operand indexes; -1 when the operand indexes none.
int table_size(const OVScriptFunction *p_function, OperandKind p_kind, const char **r_table_name) {
	struct Table {
		OperandKind kind;
		const char *name;
		int OVScriptFunction::*count;
	};
	static const Table tables[] = {
		{ OPERAND_NAME, "name", &OVScriptFunction::name_count },
		{ OPERAND_OPERATOR_FN, "operator_fns", &OVScriptFunction::operator_fn_count },
		{ OPERAND_MEMBER_SETTER_FN, "member_setter_fns", &OVScriptFunction::member_setter_fn_count },
		{ OPERAND_MEMBER_GETTER_FN, "member_getter_fns", &OVScriptFunction::member_getter_fn_count },
		{ OPERAND_KEY_SETTER_FN, "key_setter_fns", &OVScriptFunction::key_setter_fn_count },
		{ OPERAND_KEY_GETTER_FN, "key_getter_fns", &OVScriptFunction::key_getter_fn_count },
		{ OPERAND_INDEX_SETTER_FN, "index_setter_fns", &OVScriptFunction::index_setter_fn_count },
		{ OPERAND_INDEX_GETTER_FN, "index_getter_fns", &OVScriptFunction::index_getter_fn_count },
		{ OPERAND_BUILTIN_METHOD_FN, "builtin_method_fns", &OVScriptFunction::builtin_method_fn_count },
		{ OPERAND_CONSTRUCTOR_FN, "constructor_fns", &OVScriptFunction::constructor_fn_count },
		{ OPERAND_UTILITY_FN, "utility_fns", &OVScriptFunction::utility_fn_count },
		{ OPERAND_LANGUAGE_UTILITY_FN, "language_utility_fns", &OVScriptFunction::language_utility_fn_count },
		{ OPERAND_METHOD_BIND, "method_binds", &OVScriptFunction::method_bind_count },
		{ OPERAND_LAMBDA_FUNCTION, "lambda_functions", &OVScriptFunction::lambda_function_count },
	};
	for (const Table &table : tables) {
		if (table.kind == p_kind) {
			*r_table_name = table.name;
			return p_function->*table.count;
		}
	}
	*r_table_name = nullptr;
	return -1;
}

String address_text(int p_word) {
	const uint32_t word = (uint32_t)p_word;
	const uint32_t space = word >> OVScriptFunction::ADDRESS_BITS;
	const uint32_t index = word & OVScriptFunction::ADDRESS_INDEX_MASK;
	switch (space) {
		case OVScriptFunction::ADDRESS_STACK:
			return vformat("stack[%d]", (int64_t)index);
		case OVScriptFunction::ADDRESS_CONSTANT:
			return vformat("const[%d]", (int64_t)index);
		case OVScriptFunction::ADDRESS_MEMBER:
			return vformat("member[%d]", (int64_t)index);
		default:
			return vformat("bad_address(0x%x)", (int64_t)word);
	}
}

String operand_text(const OVScriptFunction *p_function, OperandKind p_kind, int p_word) {
	switch (p_kind) {
		case OPERAND_ADDRESS:
			return address_text(p_word);
		case OPERAND_TYPE:
			if (p_word >= 0 && p_word < (int)Variant::VARIANT_MAX) {
				return vformat("type(%s)", Variant::get_type_name((Variant::Type)p_word));
			}
			return vformat("type(%d)", p_word);
		case OPERAND_OPERATOR:
			if (p_word >= 0 && p_word < (int)Variant::OP_MAX) {
				return vformat("op(%s)", Variant::get_operator_name((Variant::Operator)p_word));
			}
			return vformat("op(%d)", p_word);
		case OPERAND_NAME:
			if (p_word >= 0 && p_word < p_function->name_count) {
				return vformat("name(\"%s\")", String(p_function->name_table_ptr[p_word]));
			}
			return vformat("name[%d]", p_word);
		case OPERAND_POSITION:
			return vformat("@%d", p_word);
		case OPERAND_GLOBAL:
			return vformat("global[%d]", p_word);
		case OPERAND_COUNT:
		case OPERAND_CACHE:
		case OPERAND_LINE:
			return String::num_int64(p_word);
		default: {
			const char *table_name = nullptr;
			table_size(p_function, p_kind, &table_name);
			return vformat("%s[%d]", table_name ? table_name : "?", p_word);
		}
	}
}

// Decodes the instruction at p_ip; returns its length, or 0 when it does not
// fit the code or its code is unknown.
int instruction_length(const OVScriptFunction *p_function, int p_ip) {
	const int *code = p_function->code_ptr;
	const int size = p_function->code_size;
	const int opcode = code[p_ip];
	if (opcode < 0 || opcode >= OVScriptFunction::OPCODE_COUNT) {
		return 0;
	}
	const Layout &layout = layouts[opcode];
	int length = 1 + layout.fixed.size();
	if (layout.list) {
		if (p_ip + 1 >= size) {
			return 0;
		}
		const int count = code[p_ip + 1];
		if (count < 0 || count > size) {
			return 0;
		}
		length += 1 + count;
	}
	if (length > size - p_ip) {
		return 0;
	}
	return length;
}

} // namespace

const char *OVScriptDisassembler::get_opcode_name(int p_opcode) {
	if (p_opcode < 0 || p_opcode >= OVScriptFunction::OPCODE_COUNT) {
		return nullptr;
	}
	return opcode_names[p_opcode];
}

String OVScriptDisassembler::disassemble(const OVScriptFunction *p_function) {
	ERR_FAIL_NULL_V(p_function, String());
	build_layouts();
	String text;
	const int *code = p_function->code_ptr;
	int ip = 0;
	while (ip < p_function->code_size) {
		const int length = instruction_length(p_function, ip);
		if (length == 0) {
			text += vformat("%d: <invalid %d>\n", ip, code[ip]);
			break;
		}
		const int opcode = code[ip];
		const Layout &layout = layouts[opcode];
		String line = vformat("%d: %s", ip, opcode_names[opcode]);
		int word = ip + 1;
		if (layout.list) {
			const int count = code[word++];
			line += " (";
			for (int i = 0; i < count; i++) {
				line += (i > 0 ? ", " : "") + address_text(code[word++]);
			}
			line += ")";
		}
		for (int i = 0; i < layout.fixed.size(); i++) {
			line += " " + operand_text(p_function, layout.fixed[i], code[word++]);
		}
		text += line + "\n";
		ip += length;
	}
	return text;
}

bool OVScriptDisassembler::verify(const OVScriptFunction *p_function, String *r_error) {
	build_layouts();
	String error;
#define VERIFY_FAIL(m_text)     \
	{                           \
		if (r_error) {          \
			*r_error = m_text;  \
		}                       \
		return false;           \
	}
	if (!p_function) {
		VERIFY_FAIL("No function.");
	}
	const int *code = p_function->code_ptr;
	const int size = p_function->code_size;
	if (size != p_function->code.size() || (size > 0 && code != p_function->code.ptr())) {
		VERIFY_FAIL("The code pointer or size does not match the code.");
	}
	if (size == 0 || code[size - 1] != OVScriptFunction::OPCODE_END) {
		VERIFY_FAIL("The code does not end with END.");
	}
	if (p_function->stack_slots < OVScriptFunction::FIXED_SLOT_COUNT) {
		VERIFY_FAIL(vformat("Stack size %d is smaller than the fixed slots.", p_function->stack_slots));
	}

	// First pass: instruction starts.
	Vector<bool> starts;
	starts.resize(size);
	starts.fill(false);
	for (int ip = 0; ip < size;) {
		const int length = instruction_length(p_function, ip);
		if (length == 0) {
			if (code[ip] < 0 || code[ip] >= OVScriptFunction::OPCODE_COUNT) {
				VERIFY_FAIL(vformat("%d: unknown opcode %d.", ip, code[ip]));
			}
			VERIFY_FAIL(vformat("%d: %s does not fit in the code.", ip, opcode_names[code[ip]]));
		}
		starts.write[ip] = true;
		ip += length;
	}

	// Second pass: operands.
	for (int ip = 0; ip < size;) {
		const int opcode = code[ip];
		const Layout &layout = layouts[opcode];
		const int length = instruction_length(p_function, ip);
		int word = ip + 1;
		Vector<int> addresses;
		if (layout.list) {
			const int count = code[word++];
			for (int i = 0; i < count; i++) {
				addresses.push_back(code[word++]);
			}
		}
		const int literals_start = word;
		for (int i = 0; i < layout.fixed.size(); i++) {
			if (layout.fixed[i] == OPERAND_ADDRESS) {
				addresses.push_back(code[word]);
			}
			word++;
		}
		for (const int &address : addresses) {
			const uint32_t space = (uint32_t)address >> OVScriptFunction::ADDRESS_BITS;
			const int64_t index = (uint32_t)address & OVScriptFunction::ADDRESS_INDEX_MASK;
			if (space == OVScriptFunction::ADDRESS_STACK) {
				if (index >= p_function->stack_slots) {
					VERIFY_FAIL(vformat("%d: %s: stack[%d] is past the stack size %d.", ip, opcode_names[opcode], index, p_function->stack_slots));
				}
			} else if (space == OVScriptFunction::ADDRESS_CONSTANT) {
				if (index >= p_function->constant_count) {
					VERIFY_FAIL(vformat("%d: %s: const[%d] is past the %d constants.", ip, opcode_names[opcode], index, p_function->constant_count));
				}
			} else if (space != OVScriptFunction::ADDRESS_MEMBER) {
				VERIFY_FAIL(vformat("%d: %s: operand 0x%x is in no address space.", ip, opcode_names[opcode], (int64_t)(uint32_t)address));
			}
		}
		for (int i = 0; i < layout.fixed.size(); i++) {
			const OperandKind kind = layout.fixed[i];
			const int value = code[literals_start + i];
			const char *table_name = nullptr;
			const int table_count = table_size(p_function, kind, &table_name);
			if (table_count >= 0 && (value < 0 || value >= table_count)) {
				VERIFY_FAIL(vformat("%d: %s: %s[%d] is past the %d entries of its table.", ip, opcode_names[opcode], table_name, value, table_count));
			}
			if (kind == OPERAND_POSITION && (value < 0 || value >= size || !starts[value])) {
				VERIFY_FAIL(vformat("%d: %s: jump to %d, which is no instruction start.", ip, opcode_names[opcode], value));
			}
			if (kind == OPERAND_TYPE && (value < 0 || value >= (int)Variant::VARIANT_MAX)) {
				VERIFY_FAIL(vformat("%d: %s: %d is no type.", ip, opcode_names[opcode], value));
			}
			if (kind == OPERAND_OPERATOR && (value < 0 || value >= (int)Variant::OP_MAX)) {
				VERIFY_FAIL(vformat("%d: %s: %d is no operator.", ip, opcode_names[opcode], value));
			}
			if (kind == OPERAND_GLOBAL) {
				const OVScriptLanguage *language = OVScriptLanguage::get_singleton();
				if (value < 0 || (language && value >= language->global_values.size())) {
					VERIFY_FAIL(vformat("%d: %s: global %d does not exist.", ip, opcode_names[opcode], value));
				}
			}
		}
		if (layout.list) {
			const int count = code[ip + 1];
			const int expected = code[literals_start + layout.rule.count_literal] * layout.rule.factor + layout.rule.extra;
			if (count != expected) {
				VERIFY_FAIL(vformat("%d: %s: %d operands where its counts call for %d.", ip, opcode_names[opcode], count, expected));
			}
			if (count > p_function->arg_pointer_slots) {
				VERIFY_FAIL(vformat("%d: %s: %d operands but only %d pointer slots.", ip, opcode_names[opcode], count, p_function->arg_pointer_slots));
			}
		}
		ip += length;
	}

	if (p_function->optional_arg_count != (p_function->default_entry_points.is_empty() ? 0 : p_function->default_entry_points.size() - 1)) {
		VERIFY_FAIL("The optional argument count does not match the default entry points.");
	}
	for (const int &entry : p_function->default_entry_points) {
		if (entry < 0 || entry >= size || !starts[entry]) {
			VERIFY_FAIL(vformat("Default entry point %d is no instruction start.", entry));
		}
	}
	for (const KeyValue<int, Variant::Type> &E : p_function->typed_temporaries) {
		if (E.key < OVScriptFunction::FIXED_SLOT_COUNT || E.key >= p_function->stack_slots || E.value <= Variant::NIL || E.value >= Variant::VARIANT_MAX) {
			VERIFY_FAIL(vformat("Typed temporary at stack[%d] is out of range.", E.key));
		}
	}
#undef VERIFY_FAIL
	return true;
}
