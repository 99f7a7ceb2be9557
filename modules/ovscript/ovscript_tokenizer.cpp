#include "modules/ovscript/ovscript_tokenizer.h"

#include "core/error/error_macros.h"
#include "core/string/node_path.h"
#include "core/string/string_name.h"

using Token = OVScriptTokenizer::Token;

/* Tokens */

static const char *token_names[] = {
	"Empty",
	"Annotation",
	"Identifier",
	"Literal",
	"<",
	"<=",
	">",
	">=",
	"==",
	"!=",
	"and",
	"or",
	"not",
	"&&",
	"||",
	"!",
	"&",
	"|",
	"~",
	"^",
	"<<",
	">>",
	"+",
	"-",
	"*",
	"**",
	"/",
	"%",
	"=",
	"+=",
	"-=",
	"*=",
	"**=",
	"/=",
	"%=",
	"<<=",
	">>=",
	"&=",
	"|=",
	"^=",
	"if",
	"elif",
	"else",
	"for",
	"while",
	"break",
	"continue",
	"pass",
	"return",
	"match",
	"when",
	"as",
	"assert",
	"await",
	"breakpoint",
	"class",
	"class_name",
	"const",
	"enum",
	"extends",
	"func",
	"in",
	"is",
	"namespace",
	"preload",
	"self",
	"signal",
	"static",
	"super",
	"trait",
	"var",
	"void",
	"yield",
	"[",
	"]",
	"{",
	"}",
	"(",
	")",
	",",
	";",
	".",
	"..",
	"...",
	":",
	"$",
	"->",
	"_",
	"Newline",
	"Indent",
	"Dedent",
	"PI",
	"TAU",
	"INF",
	"NaN",
	"VCS conflict marker",
	"`",
	"?",
	"Error",
	"End of file",
};

static_assert(std::size(token_names) == Token::TK_MAX, "Every token kind has a display name.");

const char *Token::get_name() const {
	ERR_FAIL_INDEX_V_MSG(type, TK_MAX, "<error>", "Using token type out of the enum.");
	return token_names[type];
}

String Token::get_debug_name() const {
	if (type == TK_IDENTIFIER) {
		return vformat("identifier \"%s\"", source);
	}
	return vformat("\"%s\"", get_name());
}

bool Token::can_precede_binary_operator() const {
	switch (type) {
		case TK_IDENTIFIER:
		case TK_LITERAL:
		case TK_SELF:
		case TK_BRACKET_CLOSE:
		case TK_BRACE_CLOSE:
		case TK_PARENTHESIS_CLOSE:
		case TK_CONST_PI:
		case TK_CONST_TAU:
		case TK_CONST_INF:
		case TK_CONST_NAN:
			return true;
		default:
			return false;
	}
}

bool Token::is_identifier() const {
	switch (type) {
		case TK_IDENTIFIER:
		case TK_MATCH: // Keywords that may also serve as names.
		case TK_WHEN:
		case TK_CONST_PI:
		case TK_CONST_TAU:
		case TK_CONST_INF:
		case TK_CONST_NAN:
			return true;
		default:
			return false;
	}
}

bool Token::is_member_name() const {
	if (type >= TK_IF && type <= TK_YIELD) {
		return true;
	}
	switch (type) {
		case TK_IDENTIFIER:
		case TK_AND:
		case TK_OR:
		case TK_NOT:
		case TK_UNDERSCORE:
		case TK_CONST_PI:
		case TK_CONST_TAU:
		case TK_CONST_INF:
		case TK_CONST_NAN:
			return true;
		default:
			return false;
	}
}

/* Character classes */

static bool is_white_space(char32_t c) {
	return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200B) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

static bool is_text_direction_control(char32_t c) {
	return c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

static int hex_digit_value(char32_t c) {
	if (is_digit(c)) {
		return c - U'0';
	}
	if (c >= U'a' && c <= U'f') {
		return c - U'a' + 10;
	}
	return c - U'A' + 10;
}

/* Cursor and modes */

int OVScriptTokenizerText::get_cursor_line() const {
	return cursor_line;
}

int OVScriptTokenizerText::get_cursor_column() const {
	return cursor_column;
}

void OVScriptTokenizerText::set_cursor_position(int p_line, int p_column) {
	cursor_line = p_line;
	cursor_column = p_column;
}

void OVScriptTokenizerText::set_multiline_mode(bool p_state) {
	multiline_mode = p_state;
}

bool OVScriptTokenizerText::is_past_cursor() const {
	return line > cursor_line || (line == cursor_line && column >= cursor_column);
}

void OVScriptTokenizerText::push_expression_indented_block() {
	indent_stack_stack.push_back(indent_stack);
}

void OVScriptTokenizerText::pop_expression_indented_block() {
	ERR_FAIL_COND(indent_stack_stack.is_empty());
	indent_stack = indent_stack_stack[indent_stack_stack.size() - 1];
	indent_stack_stack.resize(indent_stack_stack.size() - 1);
}

void OVScriptTokenizerText::set_source_code(const String &p_source_code) {
	source = p_source_code;
	source_start = source.get_data();
	current = source_start;
	token_start = source_start;
	line = 1;
	column = 1;
	position = 0;
	length = source.length();
}

/* Reading characters */

char32_t OVScriptTokenizerText::advance_char() {
	if (is_at_end()) {
		return U'\0';
	}
	const char32_t c = *current;
	current++;
	column++;
	position++;
	if (is_at_end()) {
		// The end of the text ends the last line and closes every level.
		newline(true);
		check_indent();
	}
	return c;
}

void OVScriptTokenizerText::newline(bool p_make_token) {
	if (p_make_token && !pending_newline && !line_continuation) {
		Token newline_token(Token::TK_NEWLINE);
		newline_token.start_line = line;
		newline_token.end_line = line;
		newline_token.start_column = column - 1;
		newline_token.end_column = column;
		pending_newline = true;
		last_token = newline_token;
		last_newline = newline_token;
	}
	line++;
	column = 1;
}

/* Making tokens */

Token OVScriptTokenizerText::make_token(Token::Type p_type) {
	Token token(p_type);
	token.start_line = start_line;
	token.end_line = line;
	token.start_column = start_column;
	token.end_column = column;
	token.source = String(token_start, current - token_start);

	if (p_type != Token::TK_ERROR && cursor_line > -1) {
		// The cursor counts as inside the token up to the blanks after it.
		int last_column = column;
		for (int i = 0; peek_char(i) == U' ' || peek_char(i) == U'\t'; i++) {
			last_column++;
		}
		if (start_line == line) {
			if (cursor_line == line && cursor_column >= start_column && cursor_column <= last_column) {
				token.cursor_position = cursor_column - start_column;
				if (cursor_column == start_column) {
					token.cursor_place = CURSOR_BEGINNING;
				} else if (cursor_column < column) {
					token.cursor_place = CURSOR_MIDDLE;
				} else {
					token.cursor_place = CURSOR_END;
				}
			}
		} else if (cursor_line == start_line && cursor_column >= start_column) {
			token.cursor_position = cursor_column - start_column;
			token.cursor_place = cursor_column == start_column ? CURSOR_BEGINNING : CURSOR_MIDDLE;
		} else if (cursor_line == line && cursor_column <= last_column) {
			token.cursor_position = cursor_column - start_column;
			token.cursor_place = cursor_column < column ? CURSOR_MIDDLE : CURSOR_END;
		} else if (cursor_line > start_line && cursor_line < line) {
			token.cursor_place = CURSOR_MIDDLE;
		}
	}

	last_token = token;
	return token;
}

Token OVScriptTokenizerText::make_error_token(const String &p_message) {
	Token error = make_token(Token::TK_ERROR);
	error.literal = p_message;
	return error;
}

void OVScriptTokenizerText::queue_error(const String &p_message) {
	error_stack.push_back(make_error_token(p_message));
}

void OVScriptTokenizerText::queue_error(const Token &p_error) {
	error_stack.push_back(p_error);
}

/* Whitespace, comments and indentation */

String OVScriptTokenizerText::_get_indent_char_name(char32_t ch) {
	ERR_FAIL_COND_V(ch != U' ' && ch != U'\t', String::chr(ch).c_escape());
	return ch == U' ' ? "space" : "tab";
}

void OVScriptTokenizerText::close_indentation_levels() {
	pending_indents -= (int)indent_stack.size();
	indent_stack.clear();
}

void OVScriptTokenizerText::check_indent() {
	ERR_FAIL_COND_MSG(column != 1, "Checking tokenizer indentation in the middle of a line.");

	if (is_at_end()) {
		close_indentation_levels();
		return;
	}

	for (;;) {
		const char32_t indent_character = peek_char();
		if (indent_character != U' ' && indent_character != U'\t' && indent_character != U'\r' && indent_character != U'\n' && indent_character != U'#') {
			// Code in the first column closes every level.
			if (!line_continuation && !multiline_mode) {
				close_indentation_levels();
			}
			return;
		}

		if (peek_char() == U'\r') {
			advance_char();
			if (peek_char() != U'\n') {
				queue_error("Stray carriage return character in source code.");
			}
		}
		if (peek_char() == U'\n') {
			advance_char();
			newline(false);
			continue;
		}

		int width = 0;
		bool mixed = false;
		while (!is_at_end()) {
			const char32_t space = peek_char();
			if (space == U'\t') {
				column += tab_size - 1; // advance_char adds the last column.
				width += tab_size;
			} else if (space == U' ') {
				width += 1;
			} else {
				break;
			}
			mixed = mixed || space != indent_character;
			advance_char();
		}

		if (is_at_end()) {
			close_indentation_levels();
			return;
		}

		if (peek_char() == U'\r') {
			advance_char();
			if (peek_char() != U'\n') {
				queue_error("Stray carriage return character in source code.");
			}
		}
		if (peek_char() == U'\n') {
			advance_char();
			newline(false);
			continue;
		}
		if (peek_char() == U'#') {
			// A comment line: no token and no change of level.
			while (peek_char() != U'\n' && !is_at_end()) {
				advance_char();
			}
			if (is_at_end()) {
				close_indentation_levels();
				return;
			}
			advance_char();
			newline(false);
			continue;
		}

		if (mixed && !line_continuation && !multiline_mode) {
			Token error = make_error_token("Mixed use of tabs and spaces for indentation.");
			error.start_line = line;
			error.start_column = 1;
			queue_error(error);
		}

		if (line_continuation || multiline_mode) {
			return;
		}

		// Only a line indented with blanks sets or checks the file's
		// indentation character (a stray carriage return is no indentation).
		if (indent_character == U' ' || indent_character == U'\t') {
			if (indent_char == U'\0') {
				indent_char = indent_character;
			} else if (indent_character != indent_char) {
				Token error = make_error_token(vformat("Used %s character for indentation instead of %s as used before in the file.", _get_indent_char_name(indent_character), _get_indent_char_name(indent_char)));
				error.start_line = line;
				error.start_column = 1;
				queue_error(error);
			}
		}

		const int previous = indent_stack.is_empty() ? 0 : indent_stack[indent_stack.size() - 1];
		if (width == previous) {
			return;
		}
		if (width > previous) {
			indent_stack.push_back(width);
			pending_indents++;
			return;
		}
		if (indent_stack.is_empty()) {
			queue_error("Tokenizer bug: trying to dedent without previous indent.");
			return;
		}
		while (!indent_stack.is_empty() && indent_stack[indent_stack.size() - 1] > width) {
			indent_stack.resize(indent_stack.size() - 1);
			pending_indents--;
		}
		if ((!indent_stack.is_empty() && indent_stack[indent_stack.size() - 1] != width) || (indent_stack.is_empty() && width != 0)) {
			Token error = make_error_token("Unindent doesn't match the previous indentation level.");
			error.start_line = line;
			error.start_column = 1;
			error.end_column = column + 1;
			queue_error(error);
			// The width becomes a level of its own, without an indent token.
			indent_stack.push_back(width);
		}
		return;
	}
}

void OVScriptTokenizerText::skip_whitespace() {
	if (pending_indents != 0) {
		return; // The indentation tokens come first.
	}
	if (column == 1) {
		check_indent();
		return;
	}
	for (;;) {
		switch (peek_char()) {
			case U' ':
				advance_char();
				break;
			case U'\t':
				advance_char();
				column += tab_size - 1;
				break;
			case U'\r':
				advance_char();
				if (peek_char() != U'\n') {
					queue_error("Stray carriage return character in source code.");
					return;
				}
				break;
			case U'\n':
				advance_char();
				newline(true);
				check_indent();
				break;
			case U'#':
				while (peek_char() != U'\n' && !is_at_end()) {
					advance_char();
				}
				if (is_at_end()) {
					return;
				}
				advance_char();
				newline(true);
				check_indent();
				break;
			default:
				return;
		}
	}
}

/* Identifiers, keywords and annotations */

namespace {

struct Keyword {
	const char *text;
	int length;
	Token::Type type;
};

constexpr Keyword keywords[] = {
	{ "and", 3, Token::TK_AND },
	{ "or", 2, Token::TK_OR },
	{ "not", 3, Token::TK_NOT },
	{ "if", 2, Token::TK_IF },
	{ "elif", 4, Token::TK_ELIF },
	{ "else", 4, Token::TK_ELSE },
	{ "for", 3, Token::TK_FOR },
	{ "while", 5, Token::TK_WHILE },
	{ "break", 5, Token::TK_BREAK },
	{ "continue", 8, Token::TK_CONTINUE },
	{ "pass", 4, Token::TK_PASS },
	{ "return", 6, Token::TK_RETURN },
	{ "match", 5, Token::TK_MATCH },
	{ "when", 4, Token::TK_WHEN },
	{ "as", 2, Token::TK_AS },
	{ "assert", 6, Token::TK_ASSERT },
	{ "await", 5, Token::TK_AWAIT },
	{ "breakpoint", 10, Token::TK_BREAKPOINT },
	{ "class", 5, Token::TK_CLASS },
	{ "class_name", 10, Token::TK_CLASS_NAME },
	{ "const", 5, Token::TK_CONST },
	{ "enum", 4, Token::TK_ENUM },
	{ "extends", 7, Token::TK_EXTENDS },
	{ "func", 4, Token::TK_FUNC },
	{ "in", 2, Token::TK_IN },
	{ "is", 2, Token::TK_IS },
	{ "namespace", 9, Token::TK_NAMESPACE },
	{ "preload", 7, Token::TK_PRELOAD },
	{ "self", 4, Token::TK_SELF },
	{ "signal", 6, Token::TK_SIGNAL },
	{ "static", 6, Token::TK_STATIC },
	{ "super", 5, Token::TK_SUPER },
	{ "trait", 5, Token::TK_TRAIT },
	{ "var", 3, Token::TK_VAR },
	{ "void", 4, Token::TK_VOID },
	{ "yield", 5, Token::TK_YIELD },
	{ "PI", 2, Token::TK_CONST_PI },
	{ "TAU", 3, Token::TK_CONST_TAU },
	{ "INF", 3, Token::TK_CONST_INF },
	{ "NAN", 3, Token::TK_CONST_NAN },
};

bool word_equals(const char32_t *p_word, int p_length, const char *p_text, int p_text_length) {
	if (p_length != p_text_length) {
		return false;
	}
	for (int i = 0; i < p_length; i++) {
		if (p_word[i] != (char32_t)p_text[i]) {
			return false;
		}
	}
	return true;
}

} // namespace

Token OVScriptTokenizerText::scan_identifier() {
	bool only_ascii = token_start[0] < 128;
	while (is_unicode_identifier_continue(peek_char())) {
		only_ascii = only_ascii && peek_char() < 128;
		advance_char();
	}
	const int length_of_name = current - token_start;

	if (length_of_name == 1 && token_start[0] == U'_') {
		Token token = make_token(Token::TK_UNDERSCORE);
		token.literal = "_";
		return token;
	}

	if (only_ascii && length_of_name >= 2 && length_of_name <= 10) {
		for (const Keyword &keyword : keywords) {
			if (word_equals(token_start, length_of_name, keyword.text, keyword.length)) {
				Token token = make_token(keyword.type);
				token.literal = String(keyword.text);
				return token;
			}
		}
		if (word_equals(token_start, length_of_name, "true", 4)) {
			Token token = make_token(Token::TK_LITERAL);
			token.literal = true;
			return token;
		}
		if (word_equals(token_start, length_of_name, "false", 5)) {
			Token token = make_token(Token::TK_LITERAL);
			token.literal = false;
			return token;
		}
		if (word_equals(token_start, length_of_name, "null", 4)) {
			return make_token(Token::TK_LITERAL);
		}
	}

	Token token = make_token(Token::TK_IDENTIFIER);
	token.literal = StringName(String(token_start, length_of_name));
	return token;
}

Token OVScriptTokenizerText::scan_annotation() {
	if (is_unicode_identifier_start(peek_char())) {
		advance_char();
	} else {
		queue_error("Expected annotation identifier after \"@\".");
	}
	while (is_unicode_identifier_continue(peek_char())) {
		advance_char();
	}
	Token annotation = make_token(Token::TK_ANNOTATION);
	annotation.literal = StringName(annotation.source);
	return annotation;
}

/* Operators and brackets */

Token OVScriptTokenizerText::check_conflict_marker(char32_t p_char, Token::Type p_double_type) {
	// The run starts with the character already consumed and the one after it.
	int run = 1;
	while (peek_char(run - 1) == p_char) {
		run++;
	}
	if (run >= 7) {
		for (int i = 1; i < run; i++) {
			advance_char();
		}
		return make_token(Token::TK_VCS_CONFLICT_MARKER);
	}
	advance_char();
	return make_token(p_double_type);
}

Token OVScriptTokenizerText::close_bracket(char32_t p_closing, char32_t p_opening, Token::Type p_type) {
	if (bracket_stack.is_empty()) {
		return make_error_token(vformat("Closing \"%c\" doesn't have an opening counterpart.", String::chr(p_closing)));
	}
	const char32_t opening = bracket_stack[bracket_stack.size() - 1];
	bracket_stack.resize(bracket_stack.size() - 1);
	if (opening != p_opening) {
		return make_error_token(vformat("Closing \"%c\" doesn't match the opening \"%c\".", String::chr(p_closing), String::chr(opening)));
	}
	return make_token(p_type);
}

/* Scanning */

Token OVScriptTokenizerText::line_continuation_step(bool &r_continue) {
	r_continue = false;
	if (peek_char() == U'\r') {
		if (peek_char(1) != U'\n') {
			return make_error_token("Unexpected carriage return character.");
		}
		advance_char();
	}
	if (peek_char() != U'\n') {
		return make_error_token("Expected new line after \"\\\".");
	}
	advance_char();
	line++;
	column = 1;
	line_continuation = true;
	skip_whitespace();
	continuation_lines.push_back(line);
	r_continue = true;
	return Token();
}

Token OVScriptTokenizerText::scan() {
	// A line continuation starts the scan over (a loop, so that long runs of
	// continued lines do not deepen the stack).
	for (;;) {
		if (!error_stack.is_empty()) {
			Token error = error_stack[error_stack.size() - 1];
			error_stack.resize(error_stack.size() - 1);
			return error;
		}

		skip_whitespace();

		if (pending_newline) {
			pending_newline = false;
			if (!multiline_mode) {
				return last_newline;
			}
		}

		if (!error_stack.is_empty()) {
			Token error = error_stack[error_stack.size() - 1];
			error_stack.resize(error_stack.size() - 1);
			return error;
		}

		token_start = current;
		start_line = line;
		start_column = column;

		if (pending_indents != 0) {
			// Indentation tokens span the start of their line. The start is
			// found by the line break, not by the column, which tabs widen.
			while (token_start > source_start && token_start[-1] != U'\n') {
				token_start--;
			}
			start_column = 1;
			if (pending_indents > 0) {
				pending_indents--;
				return make_token(Token::TK_INDENT);
			}
			pending_indents++;
			Token dedent = make_token(Token::TK_DEDENT);
			dedent.end_column += 1;
			return dedent;
		}

		if (is_at_end()) {
			return make_token(Token::TK_EOF);
		}

		const char32_t c = advance_char();

		if (c == U'\\') {
			bool again = false;
			Token error = line_continuation_step(again);
			if (again) {
				continue;
			}
			return error;
		}

		line_continuation = false;

		if (is_digit(c)) {
			return scan_number();
		}
		if (c == U'r' && (peek_char() == U'"' || peek_char() == U'\'')) {
			return scan_string();
		}
		if (is_unicode_identifier_start(c)) {
			return scan_identifier();
		}

		switch (c) {
			case U'(':
				bracket_stack.push_back(c);
				return make_token(Token::TK_PARENTHESIS_OPEN);
			case U'[':
				bracket_stack.push_back(c);
				return make_token(Token::TK_BRACKET_OPEN);
			case U'{':
				bracket_stack.push_back(c);
				return make_token(Token::TK_BRACE_OPEN);
			case U')':
				return close_bracket(c, U'(', Token::TK_PARENTHESIS_CLOSE);
			case U']':
				return close_bracket(c, U'[', Token::TK_BRACKET_CLOSE);
			case U'}':
				return close_bracket(c, U'{', Token::TK_BRACE_CLOSE);
			case U'~':
				return make_token(Token::TK_TILDE);
			case U',':
				return make_token(Token::TK_COMMA);
			case U':':
				return make_token(Token::TK_COLON);
			case U';':
				return make_token(Token::TK_SEMICOLON);
			case U'$':
				return make_token(Token::TK_DOLLAR);
			case U'?':
				return make_token(Token::TK_QUESTION_MARK);
			case U'`':
				return make_token(Token::TK_BACKTICK);
			case U'"':
			case U'\'':
				return scan_string();
			case U'@':
				return scan_annotation();
			case U'!':
				if (peek_char() == U'=') {
					advance_char();
					return make_token(Token::TK_BANG_EQUAL);
				}
				return make_token(Token::TK_BANG);
			case U'%':
				if (peek_char() == U'=') {
					advance_char();
					return make_token(Token::TK_PERCENT_EQUAL);
				}
				return make_token(Token::TK_PERCENT);
			case U'/':
				if (peek_char() == U'=') {
					advance_char();
					return make_token(Token::TK_SLASH_EQUAL);
				}
				return make_token(Token::TK_SLASH);
			case U'&':
				if (peek_char() == U'"' || peek_char() == U'\'') {
					return scan_string();
				}
				if (peek_char() == U'&') {
					advance_char();
					return make_token(Token::TK_AMPERSAND_AMPERSAND);
				}
				if (peek_char() == U'=') {
					advance_char();
					return make_token(Token::TK_AMPERSAND_EQUAL);
				}
				return make_token(Token::TK_AMPERSAND);
			case U'^':
				if (peek_char() == U'"' || peek_char() == U'\'') {
					return scan_string();
				}
				if (peek_char() == U'=') {
					advance_char();
					return make_token(Token::TK_CARET_EQUAL);
				}
				return make_token(Token::TK_CARET);
			case U'|':
				if (peek_char() == U'=') {
					advance_char();
					return make_token(Token::TK_PIPE_EQUAL);
				}
				if (peek_char() == U'|') {
					advance_char();
					return make_token(Token::TK_PIPE_PIPE);
				}
				return make_token(Token::TK_PIPE);
			case U'*':
				if (peek_char() == U'*' && peek_char(1) == U'=') {
					advance_char();
					advance_char();
					return make_token(Token::TK_STAR_STAR_EQUAL);
				}
				if (peek_char() == U'*') {
					advance_char();
					return make_token(Token::TK_STAR_STAR);
				}
				if (peek_char() == U'=') {
					advance_char();
					return make_token(Token::TK_STAR_EQUAL);
				}
				return make_token(Token::TK_STAR);
			case U'+':
				if (peek_char() == U'=') {
					advance_char();
					return make_token(Token::TK_PLUS_EQUAL);
				}
				if (is_digit(peek_char()) && !last_token.can_precede_binary_operator()) {
					return scan_number(); // The sign belongs to the number.
				}
				return make_token(Token::TK_PLUS);
			case U'-':
				if (peek_char() == U'=') {
					advance_char();
					return make_token(Token::TK_MINUS_EQUAL);
				}
				if (is_digit(peek_char()) && !last_token.can_precede_binary_operator()) {
					return scan_number();
				}
				if (peek_char() == U'>') {
					advance_char();
					return make_token(Token::TK_FORWARD_ARROW);
				}
				return make_token(Token::TK_MINUS);
			case U'.':
				if (peek_char() == U'.') {
					advance_char();
					if (peek_char() == U'.') {
						advance_char();
						return make_token(Token::TK_PERIOD_PERIOD_PERIOD);
					}
					return make_token(Token::TK_PERIOD_PERIOD);
				}
				if (is_digit(peek_char())) {
					return scan_number(); // A number that starts with its decimal point.
				}
				return make_token(Token::TK_PERIOD);
			case U'=':
				if (peek_char() == U'=') {
					return check_conflict_marker(U'=', Token::TK_EQUAL_EQUAL);
				}
				return make_token(Token::TK_EQUAL);
			case U'<':
				if (peek_char() == U'=') {
					advance_char();
					return make_token(Token::TK_LESS_EQUAL);
				}
				if (peek_char() == U'<') {
					if (peek_char(1) == U'=') {
						advance_char();
						advance_char();
						return make_token(Token::TK_LESS_LESS_EQUAL);
					}
					return check_conflict_marker(U'<', Token::TK_LESS_LESS);
				}
				return make_token(Token::TK_LESS);
			case U'>':
				if (peek_char() == U'=') {
					advance_char();
					return make_token(Token::TK_GREATER_EQUAL);
				}
				if (peek_char() == U'>') {
					if (peek_char(1) == U'=') {
						advance_char();
						advance_char();
						return make_token(Token::TK_GREATER_GREATER_EQUAL);
					}
					return check_conflict_marker(U'>', Token::TK_GREATER_GREATER);
				}
				return make_token(Token::TK_GREATER);
			default:
				if (is_white_space(c)) {
					return make_error_token(vformat("Invalid white space character U+%04X.", (int64_t)c));
				}
				return make_error_token(vformat("Invalid character \"%c\" (U+%04X).", String::chr(c), (int64_t)c));
		}
	}
}

/* Number literals */

Token OVScriptTokenizerText::scan_number() {
	int base = 10;
	bool has_decimal = false;
	bool has_exponent = false;
	bool has_error = false;
	bool need_digits = false;
	bool (*digit_check)(char32_t) = is_digit;

	// A sign before "0": take the zero so that a prefix after it is seen.
	if ((*(current - 1) == U'+' || *(current - 1) == U'-') && peek_char() == U'0') {
		advance_char();
	}

	if (*(current - 1) == U'.') {
		has_decimal = true;
	} else if (*(current - 1) == U'0') {
		if (peek_char() == U'x' || peek_char() == U'X') {
			base = 16;
			digit_check = is_hex_digit;
			need_digits = true;
			advance_char();
		} else if (peek_char() == U'b' || peek_char() == U'B') {
			base = 2;
			digit_check = is_binary_digit;
			need_digits = true;
			advance_char();
		}
	}

	if (base != 10 && peek_char() == U'_') {
		Token error = make_error_token(vformat("Unexpected underscore after \"0%c\".", String::chr(peek_char(-1))));
		error.start_column = column;
		error.end_column = column + 1;
		queue_error(error);
		has_error = true;
	}

	// Digits and single underscores between them.
	bool previous_was_underscore = false;
	auto take_digits = [&](bool (*p_check)(char32_t)) {
		while (p_check(peek_char()) || peek_char() == U'_') {
			if (peek_char() == U'_') {
				if (previous_was_underscore) {
					Token error = make_error_token("Multiple underscores cannot be adjacent in a numeric literal.");
					error.start_column = column;
					error.end_column = column + 1;
					queue_error(error);
				}
				previous_was_underscore = true;
			} else {
				need_digits = false;
				previous_was_underscore = false;
			}
			advance_char();
		}
	};
	take_digits(digit_check);

	// A decimal point, unless it starts a range "..".
	if (peek_char() == U'.' && peek_char(1) != U'.') {
		if (base == 10 && !has_decimal) {
			has_decimal = true;
			advance_char();
			if (peek_char() == U'_') {
				Token error = make_error_token("Unexpected underscore after decimal point.");
				error.start_column = column;
				error.end_column = column + 1;
				queue_error(error);
				has_error = true;
			}
			previous_was_underscore = false;
			take_digits(is_digit);
		} else {
			String message;
			if (base == 10) {
				message = "Cannot use a decimal point twice in a number.";
			} else if (base == 16) {
				message = "Cannot use a decimal point in a hexadecimal number.";
			} else {
				message = "Cannot use a decimal point in a binary number.";
			}
			Token error = make_error_token(message);
			error.start_column = column;
			error.end_column = column + 1;
			queue_error(error);
			has_error = true;
		}
	}

	if (base == 10 && (peek_char() == U'e' || peek_char() == U'E')) {
		has_exponent = true;
		advance_char();
		if (peek_char() == U'+' || peek_char() == U'-') {
			advance_char();
		}
		if (!is_digit(peek_char())) {
			Token error = make_error_token("Expected exponent value after \"e\".");
			error.start_column = column;
			error.end_column = column + 1;
			queue_error(error);
		}
		previous_was_underscore = false;
		take_digits(is_digit);
	}

	if (need_digits) {
		Token error = make_error_token(vformat("Expected %s digit after \"0%c\".", base == 16 ? "hexadecimal" : "binary", String(base == 16 ? "x" : "b")));
		error.start_column = column;
		error.end_column = column + 1;
		return error;
	}

	if (!has_error && has_decimal && peek_char() == U'.' && peek_char(1) != U'.') {
		Token error = make_error_token("Cannot use a decimal point twice in a number.");
		error.start_column = column;
		error.end_column = column + 1;
		queue_error(error);
	} else if (is_unicode_identifier_start(peek_char()) || is_unicode_identifier_continue(peek_char())) {
		queue_error("Invalid numeric notation.");
	}

	String number = String(token_start, current - token_start).remove_char('_');
	if ((base == 16 || base == 2) && number.begins_with("+")) {
		number = number.substr(1);
	}
	Variant value;
	if (base == 16) {
		value = number.hex_to_int();
	} else if (base == 2) {
		value = number.bin_to_int();
	} else if (has_decimal || has_exponent) {
		value = number.to_float();
	} else {
		value = number.to_int();
	}
	Token token = make_token(Token::TK_LITERAL);
	token.literal = value;
	return token;
}

/* String literals */

Token OVScriptTokenizerText::scan_string() {
	enum StringKind {
		STRING_REGULAR,
		STRING_NAME,
		STRING_NODEPATH,
	};

	bool is_raw = false;
	bool is_multiline = false;
	StringKind kind = STRING_REGULAR;

	const char32_t prefix = *(current - 1);
	if (prefix == U'r') {
		is_raw = true;
		advance_char();
	} else if (prefix == U'&') {
		kind = STRING_NAME;
		advance_char();
	} else if (prefix == U'^') {
		kind = STRING_NODEPATH;
		advance_char();
	}

	const char32_t quote_char = *(current - 1);
	if (peek_char() == quote_char && peek_char(1) == quote_char) {
		is_multiline = true;
		advance_char();
		advance_char();
	}

	String result;
	char32_t prev = 0;
	int prev_pos = 0;

	// A pending lead surrogate reported from the column where its escape began.
	auto report_unpaired_lead = [&](const char *p_message) {
		Token error = make_error_token(p_message);
		error.start_column = prev_pos;
		error.end_column = column + 1;
		queue_error(error);
		prev = 0;
	};
	auto report_two_back = [&](const String &p_message) {
		Token error = make_error_token(p_message);
		error.start_column = column - 2;
		queue_error(error);
	};

	for (;;) {
		if (is_at_end()) {
			return make_error_token("Unterminated string.");
		}

		char32_t ch = peek_char();

		if (is_text_direction_control(ch)) {
			String message;
			if (is_raw) {
				message = "Invisible text direction control character present in the string, use regular string literal instead of r-string.";
			} else {
				message = vformat("Invisible text direction control character present in the string, escape it (\"\\u%s\") to avoid confusion.", String::num_int64(ch, 16));
			}
			Token error = make_error_token(message);
			error.start_column = column;
			error.end_column = column + 1;
			queue_error(error);
		}

		if (ch == U'\\') {
			advance_char();
			if (is_at_end()) {
				return make_error_token("Unterminated string.");
			}

			if (is_raw) {
				if (peek_char() == quote_char) {
					advance_char();
					if (is_at_end()) {
						return make_error_token("Unterminated string.");
					}
					result += U'\\';
					result += quote_char;
				} else if (peek_char() == U'\\') {
					advance_char();
					if (is_at_end()) {
						return make_error_token("Unterminated string.");
					}
					result += U'\\';
					result += U'\\';
				} else {
					result += U'\\';
				}
				continue;
			}

			const char32_t code = peek_char();
			advance_char();
			if (is_at_end()) {
				return make_error_token("Unterminated string.");
			}

			char32_t escaped = 0;
			bool valid_escape = true;
			switch (code) {
				case U'a':
					escaped = 0x07;
					break;
				case U'b':
					escaped = 0x08;
					break;
				case U'f':
					escaped = 0x0C;
					break;
				case U'n':
					escaped = 0x0A;
					break;
				case U'r':
					escaped = 0x0D;
					break;
				case U't':
					escaped = 0x09;
					break;
				case U'v':
					escaped = 0x0B;
					break;
				case U'\'':
				case U'"':
				case U'\\':
					escaped = code;
					break;
				case U'u':
				case U'U': {
					const int hex_len = code == U'U' ? 6 : 4;
					for (int j = 0; j < hex_len; j++) {
						if (is_at_end()) {
							return make_error_token("Unterminated string.");
						}
						const char32_t digit = peek_char();
						if (!is_hex_digit(digit)) {
							Token error = make_error_token("Invalid hexadecimal digit in unicode escape sequence.");
							error.start_column = column;
							error.end_column = column + 1;
							queue_error(error);
							valid_escape = false;
							break;
						}
						escaped = (escaped << 4) | (char32_t)hex_digit_value(digit);
						advance_char();
					}
				} break;
				case U'\r':
					if (peek_char() != U'\n') {
						// A lone carriage return after a backslash stays in the text.
						result += code;
						continue;
					}
					advance_char();
					[[fallthrough]];
				case U'\n':
					// An escaped line break joins the lines.
					line++;
					column = 1;
					valid_escape = false;
					break;
				default:
					report_two_back("Invalid escape in string.");
					valid_escape = false;
					break;
			}

			if (!valid_escape) {
				continue;
			}

			if (escaped >= 0xD800 && escaped <= 0xDBFF) {
				if (prev == 0) {
					prev = escaped;
					prev_pos = column - 2;
					continue;
				}
				report_two_back("Invalid UTF-16 sequence in string, unpaired lead surrogate.");
				prev = 0;
				continue;
			}
			if (escaped >= 0xDC00 && escaped <= 0xDFFF) {
				if (prev == 0) {
					report_two_back("Invalid UTF-16 sequence in string, unpaired trail surrogate.");
					continue;
				}
				escaped = (prev << 10UL) + escaped - ((0xD800 << 10UL) + 0xDC00 - 0x10000);
				prev = 0;
			}
			if (prev != 0) {
				report_unpaired_lead("Invalid UTF-16 sequence in string, unpaired lead surrogate.");
			}
			result += escaped;
		} else if (ch == quote_char) {
			if (prev != 0) {
				report_unpaired_lead("Invalid UTF-16 sequence in string, unpaired lead surrogate");
			}
			advance_char();
			if (!is_multiline) {
				break;
			}
			if (peek_char() == quote_char && peek_char(1) == quote_char) {
				advance_char();
				advance_char();
				break;
			}
			result += quote_char;
		} else {
			if (prev != 0) {
				report_unpaired_lead("Invalid UTF-16 sequence in string, unpaired lead surrogate");
			}
			result += ch;
			advance_char();
			if (ch == U'\n') {
				line++;
				column = 1;
			}
		}
	}

	Variant value;
	switch (kind) {
		case STRING_NAME:
			value = StringName(result);
			break;
		case STRING_NODEPATH:
			value = NodePath(result);
			break;
		case STRING_REGULAR:
			value = result;
			break;
	}
	Token token = make_token(Token::TK_LITERAL);
	token.literal = value;
	return token;
}
