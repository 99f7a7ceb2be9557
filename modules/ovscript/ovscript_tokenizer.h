#pragma once

// Tokens of OVScript and the tokenizers that hand them to the parser:
// `OVScriptTokenizerText` cuts source text; `OVScriptTokenizerBuffer`
// (ovscript_tokenizer_buffer.h) replays the binary token stream that an
// exported game ships in place of the text. Both produce the same tokens.

#include "core/string/ustring.h"
#include "core/templates/local_vector.h"
#include "core/variant/variant.h"

class OVScriptTokenizer {
public:
	enum CursorPlace {
		CURSOR_NONE,
		CURSOR_BEGINNING,
		CURSOR_MIDDLE,
		CURSOR_END,
	};

	struct Token {
		// The values are part of the binary token stream and index the
		// parser's rule table: never reorder.
		enum Type : int {
			TK_EMPTY,
			TK_ANNOTATION,
			TK_IDENTIFIER,
			TK_LITERAL,
			// Comparison.
			TK_LESS,
			TK_LESS_EQUAL,
			TK_GREATER,
			TK_GREATER_EQUAL,
			TK_EQUAL_EQUAL,
			TK_BANG_EQUAL,
			// Logical.
			TK_AND,
			TK_OR,
			TK_NOT,
			TK_AMPERSAND_AMPERSAND,
			TK_PIPE_PIPE,
			TK_BANG,
			// Bitwise.
			TK_AMPERSAND,
			TK_PIPE,
			TK_TILDE,
			TK_CARET,
			TK_LESS_LESS,
			TK_GREATER_GREATER,
			// Arithmetic.
			TK_PLUS,
			TK_MINUS,
			TK_STAR,
			TK_STAR_STAR,
			TK_SLASH,
			TK_PERCENT,
			// Assignment.
			TK_EQUAL,
			TK_PLUS_EQUAL,
			TK_MINUS_EQUAL,
			TK_STAR_EQUAL,
			TK_STAR_STAR_EQUAL,
			TK_SLASH_EQUAL,
			TK_PERCENT_EQUAL,
			TK_LESS_LESS_EQUAL,
			TK_GREATER_GREATER_EQUAL,
			TK_AMPERSAND_EQUAL,
			TK_PIPE_EQUAL,
			TK_CARET_EQUAL,
			// Control flow.
			TK_IF,
			TK_ELIF,
			TK_ELSE,
			TK_FOR,
			TK_WHILE,
			TK_BREAK,
			TK_CONTINUE,
			TK_PASS,
			TK_RETURN,
			TK_MATCH,
			TK_WHEN,
			// Other keywords.
			TK_AS,
			TK_ASSERT,
			TK_AWAIT,
			TK_BREAKPOINT,
			TK_CLASS,
			TK_CLASS_NAME,
			TK_CONST,
			TK_ENUM,
			TK_EXTENDS,
			TK_FUNC,
			TK_IN,
			TK_IS,
			TK_NAMESPACE,
			TK_PRELOAD,
			TK_SELF,
			TK_SIGNAL,
			TK_STATIC,
			TK_SUPER,
			TK_TRAIT,
			TK_VAR,
			TK_VOID,
			TK_YIELD,
			// Punctuation.
			TK_BRACKET_OPEN,
			TK_BRACKET_CLOSE,
			TK_BRACE_OPEN,
			TK_BRACE_CLOSE,
			TK_PARENTHESIS_OPEN,
			TK_PARENTHESIS_CLOSE,
			TK_COMMA,
			TK_SEMICOLON,
			TK_PERIOD,
			TK_PERIOD_PERIOD,
			TK_PERIOD_PERIOD_PERIOD,
			TK_COLON,
			TK_DOLLAR,
			TK_FORWARD_ARROW,
			TK_UNDERSCORE,
			// Layout.
			TK_NEWLINE,
			TK_INDENT,
			TK_DEDENT,
			// Named constants.
			TK_CONST_PI,
			TK_CONST_TAU,
			TK_CONST_INF,
			TK_CONST_NAN,
			// Other.
			TK_VCS_CONFLICT_MARKER,
			TK_BACKTICK,
			TK_QUESTION_MARK,
			TK_ERROR,
			TK_EOF,
			TK_MAX,
		};

		Type type = TK_EMPTY;
		Variant literal;
		int start_line = 0;
		int end_line = 0;
		int start_column = 0;
		int end_column = 0;
		int cursor_position = -1; // Offset of the completion cursor from start_column; -1: not in the token.
		CursorPlace cursor_place = CURSOR_NONE;
		String source; // The text the token covers; empty for tokens of a binary stream.

		const char *get_name() const;
		String get_debug_name() const;
		bool can_precede_binary_operator() const;
		bool is_identifier() const;
		bool is_member_name() const;

		Token() = default;
		explicit Token(Type p_type) :
				type(p_type) {}
	};

	virtual int get_cursor_line() const = 0;
	virtual int get_cursor_column() const = 0;
	virtual void set_cursor_position(int p_line, int p_column) = 0;
	virtual void set_multiline_mode(bool p_state) = 0;
	virtual bool is_past_cursor() const = 0;
	virtual void push_expression_indented_block() = 0; // For lambdas inside brackets.
	virtual void pop_expression_indented_block() = 0;
	virtual bool is_text() = 0;

	virtual Token scan() = 0;

	virtual ~OVScriptTokenizer() {}
};

class OVScriptTokenizerText : public OVScriptTokenizer {
	String source; // Held so that the character buffer stays valid.
	const char32_t *source_start = nullptr;
	const char32_t *current = nullptr;
	int line = -1;
	int column = -1;
	int cursor_line = -1;
	int cursor_column = -1;
	int tab_size = 4;

	// The token being scanned.
	const char32_t *token_start = nullptr;
	int start_line = 0;
	int start_column = 0;

	bool line_continuation = false;
	bool multiline_mode = false;
	LocalVector<Token> error_stack; // Newest last; returned first.
	bool pending_newline = false;
	Token last_token;
	Token last_newline;
	int pending_indents = 0; // INDENT tokens to return when positive, DEDENT tokens when negative.
	LocalVector<int> indent_stack;
	LocalVector<LocalVector<int>> indent_stack_stack;
	LocalVector<char32_t> bracket_stack;
	char32_t indent_char = U'\0';
	int position = 0;
	int length = 0;
	LocalVector<int> continuation_lines;

	_FORCE_INLINE_ bool is_at_end() const { return position >= length; }
	_FORCE_INLINE_ char32_t peek_char(int p_offset = 0) const {
		const int64_t index = (int64_t)position + p_offset;
		return (index >= 0 && index < length) ? source_start[index] : U'\0';
	}
	char32_t advance_char();
	void newline(bool p_make_token);
	void skip_whitespace();
	void check_indent();
	void close_indentation_levels();
	static String _get_indent_char_name(char32_t ch);

	Token make_token(Token::Type p_type);
	Token make_error_token(const String &p_message);
	void queue_error(const String &p_message);
	void queue_error(const Token &p_error);

	Token scan_identifier();
	Token scan_annotation();
	Token scan_number();
	Token scan_string();
	Token check_conflict_marker(char32_t p_char, Token::Type p_double_type);
	Token close_bracket(char32_t p_closing, char32_t p_opening, Token::Type p_type);
	Token line_continuation_step(bool &r_continue);

public:
	void set_source_code(const String &p_source_code);

	const LocalVector<int> &get_continuation_lines() const { return continuation_lines; }

	virtual int get_cursor_line() const override;
	virtual int get_cursor_column() const override;
	virtual void set_cursor_position(int p_line, int p_column) override;
	virtual void set_multiline_mode(bool p_state) override;
	virtual bool is_past_cursor() const override;
	virtual void push_expression_indented_block() override;
	virtual void pop_expression_indented_block() override;
	virtual bool is_text() override { return true; }

	virtual Token scan() override;

	OVScriptTokenizerText() {}
};
