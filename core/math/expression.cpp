#include "core/math/expression.h"

#include "core/object/class_db_binding.h"
#include "core/string/escape_decoder.h"
#include "core/templates/local_vector.h"
#include "core/variant/dictionary.h"

#include <bit>
#include <cstring>

// Built-in methods, named members and indexing of values come from the
// Variant tables (Variant::callp, call_const, get_named, get) once they exist;
// turn this switch on then. While it is 0 the evaluator reaches objects,
// dictionaries and arrays directly and reports every other access as invalid.
#ifndef ORVEX_EXPRESSION_VARIANT_ACCESS
#define ORVEX_EXPRESSION_VARIANT_ACCESS 0
#endif

/* The tree */

struct Expression::ENode {
	enum Type {
		TYPE_INPUT,
		TYPE_CONSTANT,
		TYPE_SELF,
		TYPE_OPERATOR,
		TYPE_INDEX,
		TYPE_NAMED_INDEX,
		TYPE_ARRAY,
		TYPE_DICTIONARY,
		TYPE_CONSTRUCTOR,
		TYPE_BUILTIN_FUNC,
		TYPE_CALL,
	};

	ENode *next = nullptr;
	Type type = TYPE_INPUT;

	virtual ~ENode() {}
};

struct Expression::InputNode : public ENode {
	int index = 0;
	InputNode() { type = TYPE_INPUT; }
};

struct Expression::ConstantNode : public ENode {
	Variant value;
	ConstantNode() { type = TYPE_CONSTANT; }
};

struct Expression::SelfNode : public ENode {
	SelfNode() { type = TYPE_SELF; }
};

struct Expression::OperatorNode : public ENode {
	Variant::Operator op = Variant::OP_ADD;
	ENode *nodes[2] = { nullptr, nullptr }; // The second is null for a unary operator.
	OperatorNode() { type = TYPE_OPERATOR; }
};

struct Expression::IndexNode : public ENode {
	ENode *base = nullptr;
	ENode *index = nullptr;
	IndexNode() { type = TYPE_INDEX; }
};

struct Expression::NamedIndexNode : public ENode {
	ENode *base = nullptr;
	StringName name;
	NamedIndexNode() { type = TYPE_NAMED_INDEX; }
};

struct Expression::ArrayNode : public ENode {
	Vector<ENode *> array;
	ArrayNode() { type = TYPE_ARRAY; }
};

struct Expression::DictionaryNode : public ENode {
	Vector<ENode *> dict; // Key, value, key, value, ...
	DictionaryNode() { type = TYPE_DICTIONARY; }
};

struct Expression::ConstructorNode : public ENode {
	Variant::Type data_type = Variant::NIL;
	Vector<ENode *> arguments;
	ConstructorNode() { type = TYPE_CONSTRUCTOR; }
};

struct Expression::BuiltinFuncNode : public ENode {
	StringName func;
	Vector<ENode *> arguments;
	// Whether the function may run when only const calls are allowed.
	bool constant = false;
	BuiltinFuncNode() { type = TYPE_BUILTIN_FUNC; }
};

struct Expression::CallNode : public ENode {
	ENode *base = nullptr;
	StringName method;
	Vector<ENode *> arguments;
	CallNode() { type = TYPE_CALL; }
};

/* Tokens */

struct Expression::Token {
	enum Type {
		TK_CURLY_BRACKET_OPEN,
		TK_CURLY_BRACKET_CLOSE,
		TK_BRACKET_OPEN,
		TK_BRACKET_CLOSE,
		TK_PARENTHESIS_OPEN,
		TK_PARENTHESIS_CLOSE,
		TK_IDENTIFIER,
		TK_BUILTIN_FUNC,
		TK_SELF,
		TK_CONSTANT,
		TK_BASIC_TYPE,
		TK_COLON,
		TK_COMMA,
		TK_PERIOD,
		// The operator tokens, in the order of token_operators below.
		TK_OP_IN,
		TK_OP_EQUAL,
		TK_OP_NOT_EQUAL,
		TK_OP_LESS,
		TK_OP_LESS_EQUAL,
		TK_OP_GREATER,
		TK_OP_GREATER_EQUAL,
		TK_OP_AND,
		TK_OP_OR,
		TK_OP_NOT,
		TK_OP_ADD,
		TK_OP_SUB,
		TK_OP_MUL,
		TK_OP_DIV,
		TK_OP_MOD,
		TK_OP_POW,
		TK_OP_SHIFT_LEFT,
		TK_OP_SHIFT_RIGHT,
		TK_OP_BIT_AND,
		TK_OP_BIT_OR,
		TK_OP_BIT_XOR,
		TK_OP_BIT_INVERT,
		TK_INPUT,
		TK_EOF,
		TK_ERROR,
	};

	Type type = TK_EOF;
	Variant value;
};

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

/* Access to values */

#if ORVEX_EXPRESSION_VARIANT_ACCESS

void variant_call(Variant &p_base, const StringName &p_method, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error, bool p_const) {
	if (p_const) {
		p_base.call_const(p_method, p_args, p_argcount, r_ret, r_error);
	} else {
		p_base.callp(p_method, p_args, p_argcount, r_ret, r_error);
	}
}

Variant variant_get_named(const Variant &p_base, const StringName &p_name, bool &r_valid) {
	return p_base.get_named(p_name, r_valid);
}

Variant variant_get(const Variant &p_base, const Variant &p_index, bool &r_valid) {
	return p_base.get(p_index, &r_valid);
}

#else

void variant_call(Variant &p_base, const StringName &p_method, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error, bool p_const) {
	if (p_base.get_type() != Variant::OBJECT) {
		r_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
		return;
	}
	Object *obj = p_base.get_validated_object();
	if (!obj) {
		r_error.error = Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL;
		return;
	}
	r_ret = p_const ? obj->callp_const(p_method, p_args, p_argcount, r_error) : obj->callp(p_method, p_args, p_argcount, r_error);
}

Variant variant_get_named(const Variant &p_base, const StringName &p_name, bool &r_valid) {
	r_valid = false;
	if (p_base.get_type() == Variant::DICTIONARY) {
		const Dictionary dict = p_base;
		const Variant *value = dict.getptr(p_name);
		if (value) {
			r_valid = true;
			return *value;
		}
	} else if (p_base.get_type() == Variant::OBJECT) {
		Object *obj = p_base.get_validated_object();
		if (!obj) {
			return "Instance base is null.";
		}
		return obj->get(p_name, &r_valid);
	}
	return Variant();
}

Variant variant_get(const Variant &p_base, const Variant &p_index, bool &r_valid) {
	r_valid = false;
	switch (p_base.get_type()) {
		case Variant::DICTIONARY: {
			const Dictionary dict = p_base;
			const Variant *value = dict.getptr(p_index);
			if (value) {
				r_valid = true;
				return *value;
			}
		} break;
		case Variant::OBJECT: {
			Object *obj = p_base.get_validated_object();
			if (obj && p_index.is_string()) {
				return obj->get(p_index, &r_valid);
			}
		} break;
		case Variant::ARRAY: {
			if (p_index.get_type() == Variant::INT) {
				const Array arr = p_base;
				const int64_t i = p_index;
				if (i >= 0 && i < arr.size()) {
					r_valid = true;
					return arr[i];
				}
			}
		} break;
		default:
			break;
	}
	return Variant();
}

#endif

// Counts the nesting of one recursive call for as long as it runs.
struct DepthScope {
	int &depth;
	explicit DepthScope(int &p_depth) :
			depth(p_depth) { depth++; }
	~DepthScope() { depth--; }
};

// Escapes in string constants: \b \f \n \r \t, \uXXXX and \UXXXXXX; any
// other character after a backslash stands for itself.
constexpr EscapeDecoder string_escapes = {
	.long_hex = true,
	.other_characters_literal = true,
};

} // namespace

/* Tokenizer */

void Expression::_set_error(const String &p_err) {
	if (error_set) {
		return;
	}
	error_str = p_err;
	error_set = true;
}

void Expression::_get_token(Token &r_token) {
	const int len = expression.length();
	const char32_t *str = expression.ptr();
	// The code point at the read position; 0 at the end, which never advances.
#define GET_CHAR() (str_ofs < len ? str[str_ofs] : (char32_t)0)

	r_token.value = Variant();
	while (true) {
		const char32_t cchar = GET_CHAR();
		if (cchar == 0) {
			r_token.type = Token::TK_EOF;
			return;
		}
		str_ofs++;
		if (cchar <= 32) {
			continue;
		}

		switch (cchar) {
			case '{':
				r_token.type = Token::TK_CURLY_BRACKET_OPEN;
				return;
			case '}':
				r_token.type = Token::TK_CURLY_BRACKET_CLOSE;
				return;
			case '[':
				r_token.type = Token::TK_BRACKET_OPEN;
				return;
			case ']':
				r_token.type = Token::TK_BRACKET_CLOSE;
				return;
			case '(':
				r_token.type = Token::TK_PARENTHESIS_OPEN;
				return;
			case ')':
				r_token.type = Token::TK_PARENTHESIS_CLOSE;
				return;
			case ',':
				r_token.type = Token::TK_COMMA;
				return;
			case ':':
				r_token.type = Token::TK_COLON;
				return;
			case '+':
				r_token.type = Token::TK_OP_ADD;
				return;
			case '-':
				r_token.type = Token::TK_OP_SUB;
				return;
			case '/':
				r_token.type = Token::TK_OP_DIV;
				return;
			case '%':
				r_token.type = Token::TK_OP_MOD;
				return;
			case '^':
				r_token.type = Token::TK_OP_BIT_XOR;
				return;
			case '~':
				r_token.type = Token::TK_OP_BIT_INVERT;
				return;
			case '$': {
				if (!is_digit(GET_CHAR())) {
					_set_error("Expected number after '$'");
					r_token.type = Token::TK_ERROR;
					return;
				}
				uint32_t index = 0;
				while (is_digit(GET_CHAR())) {
					index = index * 10 + (uint32_t)(GET_CHAR() - '0');
					str_ofs++;
				}
				r_token.type = Token::TK_INPUT;
				r_token.value = (int32_t)index;
				return;
			}
			case '=':
				if (GET_CHAR() == '=') {
					str_ofs++;
					r_token.type = Token::TK_OP_EQUAL;
				} else {
					_set_error("Expected '='");
					r_token.type = Token::TK_ERROR;
				}
				return;
			case '!':
				if (GET_CHAR() == '=') {
					str_ofs++;
					r_token.type = Token::TK_OP_NOT_EQUAL;
				} else {
					r_token.type = Token::TK_OP_NOT;
				}
				return;
			case '&':
				if (GET_CHAR() == '&') {
					str_ofs++;
					r_token.type = Token::TK_OP_AND;
				} else {
					r_token.type = Token::TK_OP_BIT_AND;
				}
				return;
			case '|':
				if (GET_CHAR() == '|') {
					str_ofs++;
					r_token.type = Token::TK_OP_OR;
				} else {
					r_token.type = Token::TK_OP_BIT_OR;
				}
				return;
			case '*':
				if (GET_CHAR() == '*') {
					str_ofs++;
					r_token.type = Token::TK_OP_POW;
				} else {
					r_token.type = Token::TK_OP_MUL;
				}
				return;
			case '<':
				if (GET_CHAR() == '<') {
					str_ofs++;
					r_token.type = Token::TK_OP_SHIFT_LEFT;
				} else if (GET_CHAR() == '=') {
					str_ofs++;
					r_token.type = Token::TK_OP_LESS_EQUAL;
				} else {
					r_token.type = Token::TK_OP_LESS;
				}
				return;
			case '>':
				if (GET_CHAR() == '>') {
					str_ofs++;
					r_token.type = Token::TK_OP_SHIFT_RIGHT;
				} else if (GET_CHAR() == '=') {
					str_ofs++;
					r_token.type = Token::TK_OP_GREATER_EQUAL;
				} else {
					r_token.type = Token::TK_OP_GREATER;
				}
				return;
			case '"':
			case '\'': {
				String text;
				auto next_char = [&]() -> char32_t {
					const char32_t c = GET_CHAR();
					if (c != 0) {
						str_ofs++;
					}
					return c;
				};
				while (true) {
					const char32_t ch = next_char();
					if (ch == 0) {
						_set_error("Unterminated String");
						r_token.type = Token::TK_ERROR;
						return;
					}
					if (ch == cchar) {
						break;
					}
					if (ch != '\\') {
						text += ch;
						continue;
					}
					char32_t res = 0;
					const EscapeDecoder::Result result = string_escapes.decode(next_char, res);
					if (result != EscapeDecoder::OK) {
						// Worded "String" here, like the tokenizer's own report above.
						_set_error(result == EscapeDecoder::UNTERMINATED ? "Unterminated String" : EscapeDecoder::get_error_text(result));
						r_token.type = Token::TK_ERROR;
						return;
					}
					text += res;
				}
				r_token.type = Token::TK_CONSTANT;
				r_token.value = text;
				return;
			}
			default:
				break;
		}

		if (is_digit(cchar) || (cchar == '.' && is_digit(GET_CHAR()))) {
			enum {
				READING_INT,
				READING_HEX,
				READING_BIN,
				READING_DEC,
				READING_EXP,
				READING_DONE,
			} reading = READING_INT;

			String num;
			bool is_float = false;
			bool exp_sign = false;
			bool exp_digits = false;
			const char32_t after = GET_CHAR();
			if (cchar == '0' && (after == 'b' || after == 'B')) {
				num += cchar;
				num += after;
				str_ofs++;
				reading = READING_BIN;
			} else if (cchar == '0' && (after == 'x' || after == 'X')) {
				num += cchar;
				num += after;
				str_ofs++;
				reading = READING_HEX;
			} else if (cchar == '.') {
				num += cchar;
				is_float = true;
				reading = READING_DEC;
			} else {
				num += cchar;
			}

			while (reading != READING_DONE) {
				const char32_t c = GET_CHAR();
				bool take = false;
				switch (reading) {
					case READING_INT:
						if (is_digit(c)) {
							take = true;
						} else if (c == '.') {
							take = true;
							is_float = true;
							reading = READING_DEC;
						} else if (c == 'e' || c == 'E') {
							take = true;
							is_float = true;
							reading = READING_EXP;
						}
						break;
					case READING_HEX:
						take = is_hex_digit(c);
						break;
					case READING_BIN:
						take = c == '0' || c == '1';
						break;
					case READING_DEC:
						if (is_digit(c)) {
							take = true;
						} else if (c == 'e' || c == 'E') {
							take = true;
							reading = READING_EXP;
						}
						break;
					case READING_EXP:
						if (is_digit(c)) {
							take = true;
							exp_digits = true;
						} else if ((c == '+' || c == '-') && !exp_sign && !exp_digits) {
							take = true;
							exp_sign = true;
						}
						break;
					case READING_DONE:
						break;
				}
				if (!take) {
					reading = READING_DONE;
					break;
				}
				num += c;
				str_ofs++;
			}

			r_token.type = Token::TK_CONSTANT;
			if (is_float) {
				r_token.value = num.to_float();
			} else if (num.length() > 1 && (num[1] == 'b' || num[1] == 'B')) {
				r_token.value = num.bin_to_int();
			} else if (num.length() > 1 && (num[1] == 'x' || num[1] == 'X')) {
				r_token.value = num.hex_to_int();
			} else {
				r_token.value = num.to_int();
			}
			return;
		}

		if (cchar == '.') {
			r_token.type = Token::TK_PERIOD;
			return;
		}

		if (is_unicode_identifier_start(cchar)) {
			const int from = str_ofs - 1;
			while (is_unicode_identifier_continue(GET_CHAR())) {
				str_ofs++;
			}
			const String id = expression.substr(from, str_ofs - from);

			if (id == "in") {
				r_token.type = Token::TK_OP_IN;
			} else if (id == "null") {
				r_token.type = Token::TK_CONSTANT;
				r_token.value = Variant();
			} else if (id == "true") {
				r_token.type = Token::TK_CONSTANT;
				r_token.value = true;
			} else if (id == "false") {
				r_token.type = Token::TK_CONSTANT;
				r_token.value = false;
			} else if (id == "PI") {
				r_token.type = Token::TK_CONSTANT;
				r_token.value = 3.141592653589793;
			} else if (id == "TAU") {
				r_token.type = Token::TK_CONSTANT;
				r_token.value = 6.283185307179586;
			} else if (id == "INF") {
				r_token.type = Token::TK_CONSTANT;
				r_token.value = std::bit_cast<double>(uint64_t(0x7FF0000000000000ULL));
			} else if (id == "NAN") {
				r_token.type = Token::TK_CONSTANT;
				r_token.value = std::bit_cast<double>(uint64_t(0x7FF8000000000000ULL));
			} else if (id == "not") {
				r_token.type = Token::TK_OP_NOT;
			} else if (id == "or") {
				r_token.type = Token::TK_OP_OR;
			} else if (id == "and") {
				r_token.type = Token::TK_OP_AND;
			} else if (id == "self") {
				r_token.type = Token::TK_SELF;
			} else {
				const Variant::Type type = Variant::get_type_by_name(id);
				if (type < Variant::VARIANT_MAX) {
					r_token.type = Token::TK_BASIC_TYPE;
					r_token.value = (int)type;
				} else if (Variant::has_utility_function(StringName(id))) {
					r_token.type = Token::TK_BUILTIN_FUNC;
					r_token.value = id;
				} else {
					r_token.type = Token::TK_IDENTIFIER;
					r_token.value = id;
				}
			}
			return;
		}

		_set_error("Unexpected character.");
		r_token.type = Token::TK_ERROR;
		return;
	}
#undef GET_CHAR
}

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

Expression::ENode *Expression::_parse_expression() {
	if (error_set) {
		return nullptr;
	}
	if (parse_depth >= MAX_PARSE_DEPTH) {
		_set_error(vformat("Expression nesting exceeds the limit of %d levels.", MAX_PARSE_DEPTH));
		return nullptr;
	}
	DepthScope depth_scope(parse_depth);

	// The flat list of operands and operators, reduced by precedence below.
	struct Item {
		ENode *node = nullptr;
		Variant::Operator op = Variant::OP_ADD;
		bool is_op = false;
	};
	LocalVector<Item> items;

	auto push_operator = [&items](Variant::Operator p_op) {
		Item item;
		item.op = p_op;
		item.is_op = true;
		items.push_back(item);
	};

	static_assert(Token::TK_OP_BIT_INVERT - Token::TK_OP_IN + 1 == TOKEN_OPERATOR_COUNT);

	Token tk;
	while (true) {
		// An operand, after any prefix operators.
		_get_token(tk);
		ENode *expr = nullptr;

		switch (tk.type) {
			case Token::TK_OP_NOT:
				push_operator(Variant::OP_NOT);
				continue;
			case Token::TK_OP_SUB:
				push_operator(Variant::OP_NEGATE);
				continue;
			case Token::TK_OP_BIT_INVERT:
				push_operator(Variant::OP_BIT_NEGATE);
				continue;
			case Token::TK_PARENTHESIS_OPEN: {
				expr = _parse_expression();
				if (!expr) {
					return nullptr;
				}
				_get_token(tk);
				if (tk.type != Token::TK_PARENTHESIS_CLOSE) {
					_set_error("Expected ')'");
					return nullptr;
				}
			} break;
			case Token::TK_BRACKET_OPEN: {
				ArrayNode *an = _alloc_node<ArrayNode>();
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
				expr = an;
			} break;
			case Token::TK_CURLY_BRACKET_OPEN: {
				DictionaryNode *dn = _alloc_node<DictionaryNode>();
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
				expr = dn;
			} break;
			case Token::TK_CONSTANT: {
				ConstantNode *cn = _alloc_node<ConstantNode>();
				cn->value = tk.value;
				expr = cn;
			} break;
			case Token::TK_SELF: {
				expr = _alloc_node<SelfNode>();
			} break;
			case Token::TK_INPUT: {
				InputNode *in = _alloc_node<InputNode>();
				in->index = tk.value;
				expr = in;
			} break;
			case Token::TK_BASIC_TYPE: {
				const Variant::Type bt = Variant::Type(int(tk.value));
				_get_token(tk);
				if (tk.type != Token::TK_PARENTHESIS_OPEN) {
					_set_error("Expected '('");
					return nullptr;
				}
				ConstructorNode *constructor = _alloc_node<ConstructorNode>();
				constructor->data_type = bt;
				if (!_parse_arguments(constructor->arguments)) {
					return nullptr;
				}
				expr = constructor;
			} break;
			case Token::TK_BUILTIN_FUNC: {
				const String name = tk.value;
				_get_token(tk);
				if (tk.type != Token::TK_PARENTHESIS_OPEN) {
					_set_error("Expected '('");
					return nullptr;
				}
				BuiltinFuncNode *bifunc = _alloc_node<BuiltinFuncNode>();
				bifunc->func = name;
				bifunc->constant = is_constant_utility_function(name);
				if (!_parse_arguments(bifunc->arguments)) {
					return nullptr;
				}
				if (!Variant::is_utility_function_vararg(bifunc->func)) {
					const int expected_args = Variant::get_utility_function_argument_count(bifunc->func);
					if (expected_args != bifunc->arguments.size()) {
						_set_error("Builtin func '" + name + "' expects " + int64_to_string(expected_args) + " argument(s).");
						return nullptr;
					}
				}
				expr = bifunc;
			} break;
			case Token::TK_IDENTIFIER: {
				const String identifier = tk.value;
				const int cofs = str_ofs;
				_get_token(tk);
				if (tk.type == Token::TK_PARENTHESIS_OPEN) {
					// A method of the base object.
					CallNode *func_call = _alloc_node<CallNode>();
					func_call->method = identifier;
					func_call->base = _alloc_node<SelfNode>();
					if (!_parse_arguments(func_call->arguments)) {
						return nullptr;
					}
					expr = func_call;
					break;
				}
				str_ofs = cofs;

				int input_index = -1;
				for (int i = 0; i < input_names.size(); i++) {
					if (input_names[i] == identifier) {
						input_index = i;
						break;
					}
				}
				if (input_index != -1) {
					InputNode *input = _alloc_node<InputNode>();
					input->index = input_index;
					expr = input;
				} else {
					// A member of the base object.
					NamedIndexNode *index = _alloc_node<NamedIndexNode>();
					index->base = _alloc_node<SelfNode>();
					index->name = identifier;
					expr = index;
				}
			} break;
			default:
				_set_error("Expected expression.");
				return nullptr;
		}

		// Member access, method calls and indexing on the operand.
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
				break;
			}
		}

		Item operand;
		operand.node = expr;
		items.push_back(operand);

		// An operator continues the expression; anything else ends it.
		const int cofs = str_ofs;
		_get_token(tk);
		if (tk.type >= Token::TK_OP_IN && tk.type <= Token::TK_OP_BIT_INVERT) {
			push_operator(token_operators[tk.type - Token::TK_OP_IN]);
		} else {
			str_ofs = cofs;
			break;
		}
	}

	// Reduce the list: the tightest-binding operator first, the leftmost among equals.
	while (items.size() > 1) {
		int next_op = -1;
		int min_priority = 0xFFFFF;
		bool is_unary = false;

		for (uint32_t i = 0; i < items.size(); i++) {
			if (!items[i].is_op) {
				continue;
			}
			int priority;
			bool unary = false;
			switch (items[i].op) {
				case Variant::OP_POWER:
					priority = 0;
					break;
				case Variant::OP_BIT_NEGATE:
					priority = 1;
					unary = true;
					break;
				case Variant::OP_NEGATE:
					priority = 2;
					unary = true;
					break;
				case Variant::OP_MULTIPLY:
				case Variant::OP_DIVIDE:
				case Variant::OP_MODULE:
					priority = 3;
					break;
				case Variant::OP_ADD:
				case Variant::OP_SUBTRACT:
					priority = 4;
					break;
				case Variant::OP_SHIFT_LEFT:
				case Variant::OP_SHIFT_RIGHT:
					priority = 5;
					break;
				case Variant::OP_BIT_AND:
					priority = 6;
					break;
				case Variant::OP_BIT_XOR:
					priority = 7;
					break;
				case Variant::OP_BIT_OR:
					priority = 8;
					break;
				case Variant::OP_EQUAL:
				case Variant::OP_NOT_EQUAL:
				case Variant::OP_LESS:
				case Variant::OP_LESS_EQUAL:
				case Variant::OP_GREATER:
				case Variant::OP_GREATER_EQUAL:
					priority = 9;
					break;
				case Variant::OP_IN:
					priority = 11;
					break;
				case Variant::OP_NOT:
					priority = 12;
					unary = true;
					break;
				case Variant::OP_AND:
					priority = 13;
					break;
				case Variant::OP_OR:
					priority = 14;
					break;
				default:
					_set_error("Parser bug, invalid operator in expression: " + int64_to_string(items[i].op));
					return nullptr;
			}
			if (priority < min_priority) {
				min_priority = priority;
				next_op = (int)i;
				is_unary = unary;
			}
		}

		if (next_op == -1) {
			_set_error("Yet another parser bug....");
			ERR_FAIL_V(nullptr);
		}

		if (is_unary) {
			// The operand the run of prefix operators applies to.
			int expr_pos = next_op;
			while (items[expr_pos].is_op) {
				expr_pos++;
				if (expr_pos == (int)items.size()) {
					_set_error("Unexpected end of expression...");
					return nullptr;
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
				ERR_FAIL_V(nullptr);
			}
			if (items[next_op + 1].is_op) {
				_set_error("Unexpected two consecutive operators.");
				return nullptr;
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

	return items[0].node;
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
	return OK;
}

/* Evaluation */

bool Expression::_execute(const Array &p_inputs, Object *p_instance, ENode *p_node, Variant &r_ret, String &r_error_str, bool p_const_calls_only, int p_depth) {
	if (p_depth >= MAX_EXECUTION_DEPTH) {
		r_error_str = vformat(runtime_translate("Expression nesting exceeds the limit of %d levels."), MAX_EXECUTION_DEPTH);
		return false;
	}
	const int depth = p_depth + 1;

	switch (p_node->type) {
		case ENode::TYPE_INPUT: {
			const InputNode *in = static_cast<const InputNode *>(p_node);
			if (in->index < 0 || in->index >= p_inputs.size()) {
				r_error_str = vformat(runtime_translate("Invalid input %d (not passed) in expression"), in->index);
				return false;
			}
			r_ret = p_inputs[in->index];
		} break;
		case ENode::TYPE_CONSTANT: {
			r_ret = static_cast<const ConstantNode *>(p_node)->value;
		} break;
		case ENode::TYPE_SELF: {
			if (!p_instance) {
				r_error_str = runtime_translate("self can't be used because instance is null (not passed)");
				return false;
			}
			r_ret = p_instance;
		} break;
		case ENode::TYPE_OPERATOR: {
			const OperatorNode *op = static_cast<const OperatorNode *>(p_node);
			Variant a;
			if (!_execute(p_inputs, p_instance, op->nodes[0], a, r_error_str, p_const_calls_only, depth)) {
				return false;
			}
			Variant b;
			if (op->nodes[1] && !_execute(p_inputs, p_instance, op->nodes[1], b, r_error_str, p_const_calls_only, depth)) {
				return false;
			}
			bool valid = true;
			Variant::evaluate(op->op, a, b, r_ret, valid);
			if (!valid) {
				r_error_str = vformat(runtime_translate("Invalid operands to operator %s, %s and %s."), Variant::get_operator_name(op->op), Variant::get_type_name(a.get_type()), Variant::get_type_name(b.get_type()));
				return false;
			}
		} break;
		case ENode::TYPE_INDEX: {
			const IndexNode *index = static_cast<const IndexNode *>(p_node);
			Variant base;
			if (!_execute(p_inputs, p_instance, index->base, base, r_error_str, p_const_calls_only, depth)) {
				return false;
			}
			Variant idx;
			if (!_execute(p_inputs, p_instance, index->index, idx, r_error_str, p_const_calls_only, depth)) {
				return false;
			}
			bool valid = false;
			r_ret = variant_get(base, idx, valid);
			if (!valid) {
				r_error_str = vformat(runtime_translate("Invalid index of type %s for base type %s"), Variant::get_type_name(idx.get_type()), Variant::get_type_name(base.get_type()));
				return false;
			}
		} break;
		case ENode::TYPE_NAMED_INDEX: {
			const NamedIndexNode *index = static_cast<const NamedIndexNode *>(p_node);
			Variant base;
			if (!_execute(p_inputs, p_instance, index->base, base, r_error_str, p_const_calls_only, depth)) {
				return false;
			}
			bool valid = false;
			r_ret = variant_get_named(base, index->name, valid);
			if (!valid) {
				r_error_str = vformat(runtime_translate("Invalid named index '%s' for base type %s"), String(index->name), Variant::get_type_name(base.get_type()));
				return false;
			}
		} break;
		case ENode::TYPE_ARRAY: {
			const ArrayNode *an = static_cast<const ArrayNode *>(p_node);
			Array arr;
			arr.resize(an->array.size());
			for (int i = 0; i < an->array.size(); i++) {
				Variant value;
				if (!_execute(p_inputs, p_instance, an->array[i], value, r_error_str, p_const_calls_only, depth)) {
					return false;
				}
				arr[i] = value;
			}
			r_ret = arr;
		} break;
		case ENode::TYPE_DICTIONARY: {
			const DictionaryNode *dn = static_cast<const DictionaryNode *>(p_node);
			Dictionary d;
			for (int i = 0; i < dn->dict.size(); i += 2) {
				Variant key;
				if (!_execute(p_inputs, p_instance, dn->dict[i], key, r_error_str, p_const_calls_only, depth)) {
					return false;
				}
				Variant value;
				if (!_execute(p_inputs, p_instance, dn->dict[i + 1], value, r_error_str, p_const_calls_only, depth)) {
					return false;
				}
				d[key] = value;
			}
			r_ret = d;
		} break;
		case ENode::TYPE_CONSTRUCTOR:
		case ENode::TYPE_BUILTIN_FUNC:
		case ENode::TYPE_CALL: {
			const Vector<ENode *> *arguments;
			Variant base;
			if (p_node->type == ENode::TYPE_CONSTRUCTOR) {
				arguments = &static_cast<const ConstructorNode *>(p_node)->arguments;
			} else if (p_node->type == ENode::TYPE_BUILTIN_FUNC) {
				const BuiltinFuncNode *bifunc = static_cast<const BuiltinFuncNode *>(p_node);
				if (p_const_calls_only && !bifunc->constant) {
					r_error_str = vformat(runtime_translate("Builtin func '%s' can't be called when only const calls are allowed."), String(bifunc->func));
					return false;
				}
				arguments = &bifunc->arguments;
			} else {
				const CallNode *call = static_cast<const CallNode *>(p_node);
				if (!_execute(p_inputs, p_instance, call->base, base, r_error_str, p_const_calls_only, depth)) {
					return false;
				}
				arguments = &call->arguments;
			}

			const int argcount = arguments->size();
			LocalVector<Variant> args;
			LocalVector<const Variant *> argp;
			args.resize(argcount);
			argp.resize(argcount);
			for (int i = 0; i < argcount; i++) {
				if (!_execute(p_inputs, p_instance, (*arguments)[i], args[i], r_error_str, p_const_calls_only, depth)) {
					return false;
				}
				argp[i] = &args[i];
			}

			Callable::CallError ce;
			if (p_node->type == ENode::TYPE_CONSTRUCTOR) {
				const ConstructorNode *constructor = static_cast<const ConstructorNode *>(p_node);
				Variant::construct(constructor->data_type, r_ret, argp.ptr(), argcount, ce);
				if (ce.error != Callable::CallError::CALL_OK) {
					r_error_str = vformat(runtime_translate("Invalid arguments to construct '%s'"), Variant::get_type_name(constructor->data_type));
					return false;
				}
			} else if (p_node->type == ENode::TYPE_BUILTIN_FUNC) {
				const BuiltinFuncNode *bifunc = static_cast<const BuiltinFuncNode *>(p_node);
				r_ret = Variant();
				Variant::call_utility_function(bifunc->func, &r_ret, argp.ptr(), argcount, ce);
				if (ce.error != Callable::CallError::CALL_OK) {
					r_error_str = "Builtin call failed: " + Variant::get_call_error_text(bifunc->func, argp.ptr(), argcount, ce);
					return false;
				}
			} else {
				const CallNode *call = static_cast<const CallNode *>(p_node);
				r_ret = Variant();
				variant_call(base, call->method, argp.ptr(), argcount, r_ret, ce, p_const_calls_only);
				if (ce.error != Callable::CallError::CALL_OK) {
					r_error_str = vformat(runtime_translate("On call to '%s':"), String(call->method));
					return false;
				}
			}
		} break;
	}
	return true;
}

Variant Expression::execute(const Array &p_inputs, Object *p_base, bool p_show_error, bool p_const_calls_only) {
	ERR_FAIL_COND_V_MSG(error_set, Variant(), vformat("There was previously a parse error: %s.", error_str));

	execution_error = false;
	Variant output;
	String error_txt;
	const bool ok = _execute(p_inputs, p_base, root, output, error_txt, p_const_calls_only, 0);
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
