// The tokenizer of Expression: one token at a time from the read position.

#include "core/math/expression_nodes.h"

#include "core/string/escape_decoder.h"

#include <bit>
#include <string_view>

namespace {

// The text being read and the read position in it.
struct Cursor {
	const char32_t *str;
	int len;
	int &ofs;

	// The code point at the read position; 0 at the end, which never advances.
	char32_t peek() const { return ofs < len ? str[ofs] : (char32_t)0; }
	// Moves past the next code point when it is p_char.
	bool accept(char32_t p_char) {
		if (peek() != p_char) {
			return false;
		}
		ofs++;
		return true;
	}
};

// Escapes in string constants: \b \f \n \r \t, \uXXXX and \UXXXXXX; any
// other character after a backslash stands for itself.
constexpr EscapeDecoder string_escapes = {
	.long_hex = true,
	.other_characters_literal = true,
};

// The words with a meaning of their own: operators, "self" and the built-in
// constants. Sorted by code point for the binary search.
struct Keyword {
	const char *text;
	Expression::Token::Type type;
	// The value of a constant: NIL, BOOL or FLOAT (from bits).
	Variant::Type value_type;
	uint64_t value_bits;
};

constexpr Keyword keywords[] = {
	{ "INF", Expression::Token::TK_CONSTANT, Variant::FLOAT, 0x7FF0000000000000ULL },
	{ "NAN", Expression::Token::TK_CONSTANT, Variant::FLOAT, 0x7FF8000000000000ULL },
	{ "PI", Expression::Token::TK_CONSTANT, Variant::FLOAT, std::bit_cast<uint64_t>(3.141592653589793) },
	{ "TAU", Expression::Token::TK_CONSTANT, Variant::FLOAT, std::bit_cast<uint64_t>(6.283185307179586) },
	{ "and", Expression::Token::TK_OP_AND, Variant::NIL, 0 },
	{ "false", Expression::Token::TK_CONSTANT, Variant::BOOL, 0 },
	{ "in", Expression::Token::TK_OP_IN, Variant::NIL, 0 },
	{ "not", Expression::Token::TK_OP_NOT, Variant::NIL, 0 },
	{ "null", Expression::Token::TK_CONSTANT, Variant::NIL, 0 },
	{ "or", Expression::Token::TK_OP_OR, Variant::NIL, 0 },
	{ "self", Expression::Token::TK_SELF, Variant::NIL, 0 },
	{ "true", Expression::Token::TK_CONSTANT, Variant::BOOL, 1 },
};
constexpr int KEYWORD_COUNT = (int)(sizeof(keywords) / sizeof(keywords[0]));

consteval bool keywords_sorted() {
	for (int i = 1; i < KEYWORD_COUNT; i++) {
		if (std::string_view(keywords[i - 1].text) >= std::string_view(keywords[i].text)) {
			return false;
		}
	}
	return true;
}
static_assert(keywords_sorted(), "The keyword table must be sorted for the binary search.");

// Compares identifier text with an ASCII keyword, as strcmp does.
int compare_keyword(const char32_t *p_id, int p_len, const char *p_keyword) {
	for (int i = 0; i < p_len; i++) {
		const char32_t k = (unsigned char)p_keyword[i];
		if (k == 0) {
			return 1;
		}
		if (p_id[i] != k) {
			return p_id[i] < k ? -1 : 1;
		}
	}
	return p_keyword[p_len] == 0 ? 0 : -1;
}

const Keyword *find_keyword(const char32_t *p_id, int p_len) {
	int lo = 0;
	int hi = KEYWORD_COUNT - 1;
	while (lo <= hi) {
		const int mid = (lo + hi) / 2;
		const int c = compare_keyword(p_id, p_len, keywords[mid].text);
		if (c == 0) {
			return &keywords[mid];
		}
		if (c < 0) {
			hi = mid - 1;
		} else {
			lo = mid + 1;
		}
	}
	return nullptr;
}

Variant keyword_value(const Keyword &p_keyword) {
	switch (p_keyword.value_type) {
		case Variant::BOOL:
			return p_keyword.value_bits != 0;
		case Variant::FLOAT:
			return std::bit_cast<double>(p_keyword.value_bits);
		default:
			return Variant();
	}
}

// Brackets, separators and operators; false when p_char starts none of them.
// A single '=' gives TK_ERROR.
bool read_punctuation(Cursor &p_cursor, char32_t p_char, Expression::Token::Type &r_type) {
	using Token = Expression::Token;
	switch (p_char) {
		case '{':
			r_type = Token::TK_CURLY_BRACKET_OPEN;
			return true;
		case '}':
			r_type = Token::TK_CURLY_BRACKET_CLOSE;
			return true;
		case '[':
			r_type = Token::TK_BRACKET_OPEN;
			return true;
		case ']':
			r_type = Token::TK_BRACKET_CLOSE;
			return true;
		case '(':
			r_type = Token::TK_PARENTHESIS_OPEN;
			return true;
		case ')':
			r_type = Token::TK_PARENTHESIS_CLOSE;
			return true;
		case ',':
			r_type = Token::TK_COMMA;
			return true;
		case ':':
			r_type = Token::TK_COLON;
			return true;
		case '+':
			r_type = Token::TK_OP_ADD;
			return true;
		case '-':
			r_type = Token::TK_OP_SUB;
			return true;
		case '/':
			r_type = Token::TK_OP_DIV;
			return true;
		case '%':
			r_type = Token::TK_OP_MOD;
			return true;
		case '^':
			r_type = Token::TK_OP_BIT_XOR;
			return true;
		case '~':
			r_type = Token::TK_OP_BIT_INVERT;
			return true;
		case '=':
			r_type = p_cursor.accept('=') ? Token::TK_OP_EQUAL : Token::TK_ERROR;
			return true;
		case '!':
			r_type = p_cursor.accept('=') ? Token::TK_OP_NOT_EQUAL : Token::TK_OP_NOT;
			return true;
		case '&':
			r_type = p_cursor.accept('&') ? Token::TK_OP_AND : Token::TK_OP_BIT_AND;
			return true;
		case '|':
			r_type = p_cursor.accept('|') ? Token::TK_OP_OR : Token::TK_OP_BIT_OR;
			return true;
		case '*':
			r_type = p_cursor.accept('*') ? Token::TK_OP_POW : Token::TK_OP_MUL;
			return true;
		case '<':
			if (p_cursor.accept('<')) {
				r_type = Token::TK_OP_SHIFT_LEFT;
			} else {
				r_type = p_cursor.accept('=') ? Token::TK_OP_LESS_EQUAL : Token::TK_OP_LESS;
			}
			return true;
		case '>':
			if (p_cursor.accept('>')) {
				r_type = Token::TK_OP_SHIFT_RIGHT;
			} else {
				r_type = p_cursor.accept('=') ? Token::TK_OP_GREATER_EQUAL : Token::TK_OP_GREATER;
			}
			return true;
		default:
			return false;
	}
}

// The digits after '$'; false when there are none.
bool read_input_index(Cursor &p_cursor, Variant &r_value) {
	if (!is_digit(p_cursor.peek())) {
		return false;
	}
	uint32_t index = 0;
	while (is_digit(p_cursor.peek())) {
		index = index * 10 + (uint32_t)(p_cursor.peek() - '0');
		p_cursor.ofs++;
	}
	r_value = (int32_t)index;
	return true;
}

// The rest of a string constant after its opening quote p_quote. Returns the
// report text of a failure, or nullptr.
const char *read_string(Cursor &p_cursor, char32_t p_quote, Variant &r_value) {
	String text;
	auto next_char = [&]() -> char32_t {
		const char32_t c = p_cursor.peek();
		if (c != 0) {
			p_cursor.ofs++;
		}
		return c;
	};
	while (true) {
		const char32_t ch = next_char();
		if (ch == 0) {
			return "Unterminated String";
		}
		if (ch == p_quote) {
			break;
		}
		if (ch != '\\') {
			text += ch;
			continue;
		}
		char32_t res = 0;
		const EscapeDecoder::Result result = string_escapes.decode(next_char, res);
		if (result != EscapeDecoder::OK) {
			// Worded "String" here, like the report for a missing end quote.
			return result == EscapeDecoder::UNTERMINATED ? "Unterminated String" : EscapeDecoder::get_error_text(result);
		}
		text += res;
	}
	r_value = text;
	return nullptr;
}

// A number whose first character p_first (a digit, or '.' before a digit) is
// already read: decimal, "0x" hexadecimal or "0b" binary integers, and floats
// with a fraction or an exponent.
void read_number(Cursor &p_cursor, char32_t p_first, Variant &r_value) {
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
	const char32_t after = p_cursor.peek();
	if (p_first == '0' && (after == 'b' || after == 'B')) {
		num += p_first;
		num += after;
		p_cursor.ofs++;
		reading = READING_BIN;
	} else if (p_first == '0' && (after == 'x' || after == 'X')) {
		num += p_first;
		num += after;
		p_cursor.ofs++;
		reading = READING_HEX;
	} else if (p_first == '.') {
		num += p_first;
		is_float = true;
		reading = READING_DEC;
	} else {
		num += p_first;
	}

	while (reading != READING_DONE) {
		const char32_t c = p_cursor.peek();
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
		p_cursor.ofs++;
	}

	if (is_float) {
		r_value = num.to_float();
	} else if (num.length() > 1 && (num[1] == 'b' || num[1] == 'B')) {
		r_value = num.bin_to_int();
	} else if (num.length() > 1 && (num[1] == 'x' || num[1] == 'X')) {
		r_value = num.hex_to_int();
	} else {
		r_value = num.to_int();
	}
}

// An identifier whose first character is already read: a keyword, a built-in
// type, a utility function or a plain name.
void read_identifier(const String &p_expression, Cursor &p_cursor, Expression::Token &r_token) {
	using Token = Expression::Token;
	const int from = p_cursor.ofs - 1;
	while (is_unicode_identifier_continue(p_cursor.peek())) {
		p_cursor.ofs++;
	}
	const Keyword *keyword = find_keyword(p_cursor.str + from, p_cursor.ofs - from);
	if (keyword) {
		r_token.type = keyword->type;
		r_token.value = keyword_value(*keyword);
		return;
	}

	const String id = p_expression.substr(from, p_cursor.ofs - from);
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

} // namespace

void Expression::_set_error(const String &p_err) {
	if (error_set) {
		return;
	}
	error_str = p_err;
	error_set = true;
}

void Expression::_get_token(Token &r_token) {
	Cursor cursor = { expression.ptr(), expression.length(), str_ofs };

	r_token.value = Variant();
	char32_t cchar = cursor.peek();
	while (cchar != 0 && cchar <= 32) {
		str_ofs++;
		cchar = cursor.peek();
	}
	if (cchar == 0) {
		r_token.type = Token::TK_EOF;
		return;
	}
	str_ofs++;

	if (read_punctuation(cursor, cchar, r_token.type)) {
		if (r_token.type == Token::TK_ERROR) {
			_set_error("Expected '='");
		}
		return;
	}
	if (cchar == '$') {
		if (!read_input_index(cursor, r_token.value)) {
			_set_error("Expected number after '$'");
			r_token.type = Token::TK_ERROR;
			return;
		}
		r_token.type = Token::TK_INPUT;
		return;
	}
	if (cchar == '"' || cchar == '\'') {
		const char *error = read_string(cursor, cchar, r_token.value);
		if (error) {
			_set_error(error);
			r_token.type = Token::TK_ERROR;
			return;
		}
		r_token.type = Token::TK_CONSTANT;
		return;
	}
	if (is_digit(cchar) || (cchar == '.' && is_digit(cursor.peek()))) {
		read_number(cursor, cchar, r_token.value);
		r_token.type = Token::TK_CONSTANT;
		return;
	}
	if (cchar == '.') {
		r_token.type = Token::TK_PERIOD;
		return;
	}
	if (is_unicode_identifier_start(cchar)) {
		read_identifier(expression, cursor, r_token);
		return;
	}

	_set_error("Unexpected character.");
	r_token.type = Token::TK_ERROR;
}
