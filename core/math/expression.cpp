// The parser of Expression and its public surface. The tokenizer is in
// expression_tokenizer.cpp, the evaluator in expression_evaluator.cpp.

#include "core/math/expression_nodes.h"

#include "core/object/class_db_binding.h"

#include <cstring>

namespace {

// The operator each operator token stands for after an operand, in token order.
constexpr int TOKEN_OPERATOR_COUNT = 22;
const Variant::Operator token_operators[TOKEN_OPERATOR_COUNT] = {
	Variant::OP_IN,
	Variant::OP_EQUAL,
	Variant::OP_NOT_EQUAL,
	Variant::OP_LESS,
	Variant::OP_LESS_EQUAL,
	Variant::OP_GREATER,
	Variant::OP_GREATER_EQUAL,
	Variant::OP_AND,
	Variant::OP_OR,
	Variant::OP_NOT,
	Variant::OP_ADD,
	Variant::OP_SUBTRACT,
	Variant::OP_MULTIPLY,
	Variant::OP_DIVIDE,
	Variant::OP_MODULE,
	Variant::OP_POWER,
	Variant::OP_SHIFT_LEFT,
	Variant::OP_SHIFT_RIGHT,
	Variant::OP_BIT_AND,
	Variant::OP_BIT_OR,
	Variant::OP_BIT_XOR,
	Variant::OP_BIT_NEGATE,
};

// Utility functions that may run when only const calls are allowed: those
// whose result depends on their arguments alone. Every other one (printing
// and error reports, the global random generator's state, weak references,
// decoding values from text or bytes, encoding objects, instance and RID
// look-ups) is refused, as are names this list does not know. Sorted for the
// binary search.
const char *const constant_utility_functions[] = {
	"abs",
	"absf",
	"absi",
	"acos",
	"acosh",
	"angle_difference",
	"asin",
	"asinh",
	"atan",
	"atan2",
	"atanh",
	"bezier_derivative",
	"bezier_interpolate",
	"ceil",
	"ceilf",
	"ceili",
	"clamp",
	"clampf",
	"clampi",
	"cos",
	"cosh",
	"cubic_interpolate",
	"cubic_interpolate_angle",
	"cubic_interpolate_angle_in_time",
	"cubic_interpolate_in_time",
	"db_to_linear",
	"deg_to_rad",
	"ease",
	"error_string",
	"exp",
	"floor",
	"floorf",
	"floori",
	"fmod",
	"fposmod",
	"hash",
	"inverse_lerp",
	"is_equal_approx",
	"is_finite",
	"is_inf",
	"is_nan",
	"is_same",
	"is_zero_approx",
	"lerp",
	"lerp_angle",
	"lerpf",
	"linear_to_db",
	"log",
	"max",
	"maxf",
	"maxi",
	"min",
	"minf",
	"mini",
	"move_toward",
	"nearest_po2",
	"pingpong",
	"posmod",
	"pow",
	"rad_to_deg",
	"rand_from_seed",
	"remap",
	"rotate_toward",
	"round",
	"roundf",
	"roundi",
	"sign",
	"signf",
	"signi",
	"sin",
	"sinh",
	"smoothstep",
	"snapped",
	"snappedf",
	"snappedi",
	"sqrt",
	"step_decimals",
	"str",
	"tan",
	"tanh",
	"type_convert",
	"type_string",
	"typeof",
	"wrap",
	"wrapf",
	"wrapi",
};

bool is_constant_utility_function(const String &p_name) {
	const CharString name = p_name.utf8();
	int lo = 0;
	int hi = (int)(sizeof(constant_utility_functions) / sizeof(constant_utility_functions[0])) - 1;
	while (lo <= hi) {
		const int mid = (lo + hi) / 2;
		const int c = strcmp(name.get_data(), constant_utility_functions[mid]);
		if (c == 0) {
			return true;
		}
		if (c < 0) {
			hi = mid - 1;
		} else {
			lo = mid + 1;
		}
	}
	return false;
}

// Counts the nesting of one recursive call for as long as it runs.
struct DepthScope {
	int &depth;
	explicit DepthScope(int &p_depth) :
			depth(p_depth) { depth++; }
	~DepthScope() { depth--; }
};

// How tightly an operator binds (0 is the tightest) and whether it is a
// prefix operator; -1 for an operator that expressions cannot hold.
int operator_priority(Variant::Operator p_op, bool &r_unary) {
	r_unary = false;
	switch (p_op) {
		case Variant::OP_POWER:
			return 0;
		case Variant::OP_BIT_NEGATE:
			r_unary = true;
			return 1;
		case Variant::OP_NEGATE:
			r_unary = true;
			return 2;
		case Variant::OP_MULTIPLY:
		case Variant::OP_DIVIDE:
		case Variant::OP_MODULE:
			return 3;
		case Variant::OP_ADD:
		case Variant::OP_SUBTRACT:
			return 4;
		case Variant::OP_SHIFT_LEFT:
		case Variant::OP_SHIFT_RIGHT:
			return 5;
		case Variant::OP_BIT_AND:
			return 6;
		case Variant::OP_BIT_XOR:
			return 7;
		case Variant::OP_BIT_OR:
			return 8;
		case Variant::OP_EQUAL:
		case Variant::OP_NOT_EQUAL:
		case Variant::OP_LESS:
		case Variant::OP_LESS_EQUAL:
		case Variant::OP_GREATER:
		case Variant::OP_GREATER_EQUAL:
			return 9;
		case Variant::OP_IN:
			return 11;
		case Variant::OP_NOT:
			r_unary = true;
			return 12;
		case Variant::OP_AND:
			return 13;
		case Variant::OP_OR:
			return 14;
		default:
			return -1;
	}
}

} // namespace

/* Parser */

template <typename T>
T *Expression::_alloc_node() {
	T *node = memnew(T);
	node->next = nodes;
	nodes = node;
	return node;
}

void Expression::_free_nodes() {
	while (nodes) {
		ENode *next = nodes->next;
		memdelete(nodes);
		nodes = next;
	}
	root = nullptr;
}

// After "(": expressions separated by ",", up to ")"; a "," before ")" is accepted.
bool Expression::_parse_arguments(Vector<ENode *> &r_arguments) {
	Token tk;
	while (true) {
		int cofs = str_ofs;
		_get_token(tk);
		if (tk.type == Token::TK_PARENTHESIS_CLOSE) {
			return true;
		}
		str_ofs = cofs;

		ENode *arg = _parse_expression();
		if (!arg) {
			return false;
		}
		r_arguments.push_back(arg);

		_get_token(tk);
		if (tk.type == Token::TK_PARENTHESIS_CLOSE) {
			return true;
		}
		if (tk.type != Token::TK_COMMA) {
			_set_error("Expected ',' or ')'");
			return false;
		}
	}
}

// After "[": elements separated by ",", up to "]"; a "," before "]" is accepted.
Expression::ENode *Expression::_parse_array() {
	ArrayNode *an = _alloc_node<ArrayNode>();
	Token tk;
	while (true) {
		const int cofs = str_ofs;
		_get_token(tk);
		if (tk.type == Token::TK_BRACKET_CLOSE) {
			break;
		}
		str_ofs = cofs;

		ENode *element = _parse_expression();
		if (!element) {
			return nullptr;
		}
		an->array.push_back(element);

		_get_token(tk);
		if (tk.type == Token::TK_BRACKET_CLOSE) {
			break;
		}
		if (tk.type != Token::TK_COMMA) {
			_set_error("Expected ',' or ']'");
			return nullptr;
		}
	}
	return an;
}

// After "{": "key: value" pairs separated by ",", up to "}"; a "," before "}"
// is accepted.
Expression::ENode *Expression::_parse_dictionary() {
	DictionaryNode *dn = _alloc_node<DictionaryNode>();
	Token tk;
	while (true) {
		const int cofs = str_ofs;
		_get_token(tk);
		if (tk.type == Token::TK_CURLY_BRACKET_CLOSE) {
			break;
		}
		str_ofs = cofs;

		ENode *key = _parse_expression();
		if (!key) {
			return nullptr;
		}
		_get_token(tk);
		if (tk.type != Token::TK_COLON) {
			_set_error("Expected ':'");
			return nullptr;
		}
		ENode *value = _parse_expression();
		if (!value) {
			return nullptr;
		}
		dn->dict.push_back(key);
		dn->dict.push_back(value);

		_get_token(tk);
		if (tk.type == Token::TK_CURLY_BRACKET_CLOSE) {
			break;
		}
		if (tk.type != Token::TK_COMMA) {
			_set_error("Expected ',' or '}'");
			return nullptr;
		}
	}
	return dn;
}

// A built-in type's name is read: its constructor's arguments.
Expression::ENode *Expression::_parse_constructor(Variant::Type p_type) {
	Token tk;
	_get_token(tk);
	if (tk.type != Token::TK_PARENTHESIS_OPEN) {
		_set_error("Expected '('");
		return nullptr;
	}
	ConstructorNode *constructor = _alloc_node<ConstructorNode>();
	constructor->data_type = p_type;
	if (!_parse_arguments(constructor->arguments)) {
		return nullptr;
	}
	return constructor;
}

// A utility function's name is read: its arguments, checked against its
// argument count.
Expression::ENode *Expression::_parse_builtin_call(const String &p_name) {
	Token tk;
	_get_token(tk);
	if (tk.type != Token::TK_PARENTHESIS_OPEN) {
		_set_error("Expected '('");
		return nullptr;
	}
	BuiltinFuncNode *bifunc = _alloc_node<BuiltinFuncNode>();
	bifunc->func = p_name;
	bifunc->constant = is_constant_utility_function(p_name);
	if (!_parse_arguments(bifunc->arguments)) {
		return nullptr;
	}
	if (!Variant::is_utility_function_vararg(bifunc->func)) {
		const int expected_args = Variant::get_utility_function_argument_count(bifunc->func);
		if (expected_args != bifunc->arguments.size()) {
			_set_error("Builtin func '" + p_name + "' expects " + int64_to_string(expected_args) + " argument(s).");
			return nullptr;
		}
	}
	return bifunc;
}

// A plain name is read: a method call on the base object, an input, or a
// member of the base object.
Expression::ENode *Expression::_parse_identifier(const String &p_identifier) {
	Token tk;
	const int cofs = str_ofs;
	_get_token(tk);
	if (tk.type == Token::TK_PARENTHESIS_OPEN) {
		CallNode *func_call = _alloc_node<CallNode>();
		func_call->method = p_identifier;
		func_call->base = _alloc_node<SelfNode>();
		if (!_parse_arguments(func_call->arguments)) {
			return nullptr;
		}
		return func_call;
	}
	str_ofs = cofs;

	for (int i = 0; i < input_names.size(); i++) {
		if (input_names[i] == p_identifier) {
			InputNode *input = _alloc_node<InputNode>();
			input->index = i;
			return input;
		}
	}
	NamedIndexNode *index = _alloc_node<NamedIndexNode>();
	index->base = _alloc_node<SelfNode>();
	index->name = p_identifier;
	return index;
}

// An operand; the prefix operators before it go to r_items.
Expression::ENode *Expression::_parse_operand(ParseItems &r_items) {
	Token tk;
	while (true) {
		_get_token(tk);
		switch (tk.type) {
			case Token::TK_OP_NOT:
				r_items.push_operator(Variant::OP_NOT);
				continue;
			case Token::TK_OP_SUB:
				r_items.push_operator(Variant::OP_NEGATE);
				continue;
			case Token::TK_OP_BIT_INVERT:
				r_items.push_operator(Variant::OP_BIT_NEGATE);
				continue;
			case Token::TK_PARENTHESIS_OPEN: {
				ENode *expr = _parse_expression();
				if (!expr) {
					return nullptr;
				}
				_get_token(tk);
				if (tk.type != Token::TK_PARENTHESIS_CLOSE) {
					_set_error("Expected ')'");
					return nullptr;
				}
				return expr;
			}
			case Token::TK_BRACKET_OPEN:
				return _parse_array();
			case Token::TK_CURLY_BRACKET_OPEN:
				return _parse_dictionary();
			case Token::TK_CONSTANT: {
				ConstantNode *cn = _alloc_node<ConstantNode>();
				cn->value = tk.value;
				return cn;
			}
			case Token::TK_SELF:
				return _alloc_node<SelfNode>();
			case Token::TK_INPUT: {
				InputNode *in = _alloc_node<InputNode>();
				in->index = tk.value;
				return in;
			}
			case Token::TK_BASIC_TYPE:
				return _parse_constructor(Variant::Type(int(tk.value)));
			case Token::TK_BUILTIN_FUNC:
				return _parse_builtin_call(tk.value);
			case Token::TK_IDENTIFIER:
				return _parse_identifier(tk.value);
			default:
				_set_error("Expected expression.");
				return nullptr;
		}
	}
}

// Member access, method calls and indexing after the operand p_expr.
Expression::ENode *Expression::_parse_postfix(ENode *p_expr) {
	ENode *expr = p_expr;
	Token tk;
	while (true) {
		int cofs = str_ofs;
		_get_token(tk);
		if (tk.type == Token::TK_PERIOD) {
			_get_token(tk);
			if (tk.type != Token::TK_IDENTIFIER && tk.type != Token::TK_BUILTIN_FUNC) {
				_set_error("Expected identifier after '.'");
				return nullptr;
			}
			const StringName name = String(tk.value);

			cofs = str_ofs;
			_get_token(tk);
			if (tk.type == Token::TK_PARENTHESIS_OPEN) {
				CallNode *func_call = _alloc_node<CallNode>();
				func_call->method = name;
				func_call->base = expr;
				if (!_parse_arguments(func_call->arguments)) {
					return nullptr;
				}
				expr = func_call;
			} else {
				str_ofs = cofs;
				NamedIndexNode *index = _alloc_node<NamedIndexNode>();
				index->base = expr;
				index->name = name;
				expr = index;
			}
		} else if (tk.type == Token::TK_BRACKET_OPEN) {
			ENode *what = _parse_expression();
			if (!what) {
				return nullptr;
			}
			_get_token(tk);
			if (tk.type != Token::TK_BRACKET_CLOSE) {
				_set_error("Expected ']' at end of index.");
				return nullptr;
			}
			IndexNode *index = _alloc_node<IndexNode>();
			index->base = expr;
			index->index = what;
			expr = index;
		} else {
			str_ofs = cofs;
			return expr;
		}
	}
}

// Reduces the list to one node: the tightest-binding operator first, the
// leftmost among equals. On failure the error is set; r_parser_bug tells a
// list that the parser itself should never have built.
bool Expression::_reduce_operators(ParseItems &r_items, bool &r_parser_bug) {
	LocalVector<ParseItem> &items = r_items.items;
	while (items.size() > 1) {
		int next_op = -1;
		int min_priority = 0xFFFFF;
		bool is_unary = false;

		for (uint32_t i = 0; i < items.size(); i++) {
			if (!items[i].is_op) {
				continue;
			}
			bool unary = false;
			const int priority = operator_priority(items[i].op, unary);
			if (priority < 0) {
				_set_error("Parser bug, invalid operator in expression: " + int64_to_string(items[i].op));
				return false;
			}
			if (priority < min_priority) {
				min_priority = priority;
				next_op = (int)i;
				is_unary = unary;
			}
		}

		if (next_op == -1) {
			_set_error("Yet another parser bug....");
			r_parser_bug = true;
			return false;
		}

		if (is_unary) {
			// The operand the run of prefix operators applies to.
			int expr_pos = next_op;
			while (items[expr_pos].is_op) {
				expr_pos++;
				if (expr_pos == (int)items.size()) {
					_set_error("Unexpected end of expression...");
					return false;
				}
			}
			// Innermost first: each operator takes the operand on its right.
			for (int i = expr_pos - 1; i >= next_op; i--) {
				OperatorNode *op = _alloc_node<OperatorNode>();
				op->op = items[i].op;
				op->nodes[0] = items[i + 1].node;
				op->nodes[1] = nullptr;
				items[i].is_op = false;
				items[i].node = op;
				items.remove_at(i + 1);
			}
		} else {
			if (next_op < 1 || next_op >= (int)items.size() - 1 || items[next_op - 1].is_op) {
				_set_error("Parser bug...");
				r_parser_bug = true;
				return false;
			}
			if (items[next_op + 1].is_op) {
				_set_error("Unexpected two consecutive operators.");
				return false;
			}
			OperatorNode *op = _alloc_node<OperatorNode>();
			op->op = items[next_op].op;
			op->nodes[0] = items[next_op - 1].node;
			op->nodes[1] = items[next_op + 1].node;
			items[next_op - 1].node = op;
			items.remove_at(next_op);
			items.remove_at(next_op);
		}
	}
	return true;
}

Expression::ENode *Expression::_parse_expression() {
	if (error_set) {
		return nullptr;
	}
	if (parse_depth >= MAX_PARSE_DEPTH) {
		_set_error(vformat("Expression nesting exceeds the limit of %d levels.", MAX_PARSE_DEPTH));
		return nullptr;
	}
	DepthScope depth_scope(parse_depth);

	static_assert(Token::TK_OP_BIT_INVERT - Token::TK_OP_IN + 1 == TOKEN_OPERATOR_COUNT);

	ParseItems items;
	Token tk;
	while (true) {
		ENode *operand = _parse_operand(items);
		if (!operand) {
			return nullptr;
		}
		operand = _parse_postfix(operand);
		if (!operand) {
			return nullptr;
		}
		items.push_operand(operand);

		// An operator continues the expression; anything else ends it.
		const int cofs = str_ofs;
		_get_token(tk);
		if (tk.type >= Token::TK_OP_IN && tk.type <= Token::TK_OP_BIT_INVERT) {
			items.push_operator(token_operators[tk.type - Token::TK_OP_IN]);
		} else {
			str_ofs = cofs;
			break;
		}
	}

	// The reports of a list that the parser should never build name this function.
	bool parser_bug = false;
	if (!_reduce_operators(items, parser_bug)) {
		if (parser_bug) {
			ERR_FAIL_V(nullptr);
		}
		return nullptr;
	}
	return items.items[0].node;
}

Error Expression::parse(const String &p_expression, const Vector<String> &p_input_names) {
	_free_nodes();

	error_str = String();
	error_set = false;
	str_ofs = 0;
	parse_depth = 0;
	input_names = p_input_names;
	expression = p_expression;

	root = _parse_expression();

	if (error_set) {
		_free_nodes();
		return ERR_INVALID_PARAMETER;
	}
	for (ENode *node = nodes; node; node = node->next) {
		_runs_only_own_code(node);
	}
	return OK;
}

Variant Expression::execute(const Array &p_inputs, Object *p_base, bool p_show_error, bool p_const_calls_only) {
	ERR_FAIL_COND_V_MSG(error_set, Variant(), vformat("There was previously a parse error: %s.", error_str));

	execution_error = false;
	Variant output;
	String error_txt;
	ExecuteContext context(p_inputs, p_base, error_txt, p_const_calls_only);
	const bool ok = _execute(context, root, output, 0);
	if (!ok) {
		execution_error = true;
		error_str = error_txt;
		ERR_FAIL_COND_V_MSG(p_show_error, Variant(), error_str);
	}
	return output;
}

bool Expression::has_execute_failed() const {
	return execution_error;
}

String Expression::get_error_text() const {
	return error_str;
}

void Expression::_bind_methods() {
	ClassDB::bind_method(D_METHOD("parse", "expression", "input_names"), &Expression::parse, DEFVAL(Vector<String>()));
	ClassDB::bind_method(D_METHOD("execute", "inputs", "base_instance", "show_error", "const_calls_only"), &Expression::execute, DEFVAL(Array()), DEFVAL(Variant()), DEFVAL(true), DEFVAL(false));
	ClassDB::bind_method(D_METHOD("has_execute_failed"), &Expression::has_execute_failed);
	ClassDB::bind_method(D_METHOD("get_error_text"), &Expression::get_error_text);
}

Expression::~Expression() {
	_free_nodes();
}
