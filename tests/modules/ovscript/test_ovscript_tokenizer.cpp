// The text tokenizer of OVScript: token kinds and predicates, layout tokens
// (newlines, indentation, continuation), operators and brackets, names and
// keywords, number and string literals, errors with their positions, and the
// completion cursor.

#include "modules/ovscript/ovscript_tokenizer.h"

#include "core/string/node_path.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Token = OVScriptTokenizer::Token;

// One token as text: its display name, and for tokens that carry one, its
// value ("Literal:int:1", "Identifier:x", "Error:message").
std::string token_text(const Token &p_token) {
	std::string text = p_token.get_name();
	switch (p_token.type) {
		case Token::TK_LITERAL:
			text += ":" + to_std(Variant::get_type_name(p_token.literal.get_type())) + ":" + to_std(p_token.literal.stringify());
			break;
		case Token::TK_IDENTIFIER:
		case Token::TK_ANNOTATION:
		case Token::TK_ERROR:
			text += ":" + to_std(p_token.literal.stringify());
			break;
		default:
			break;
	}
	return text;
}

std::vector<Token> scan_all(const String &p_source, bool p_multiline = false) {
	OVScriptTokenizerText tokenizer;
	tokenizer.set_source_code(p_source);
	tokenizer.set_multiline_mode(p_multiline);
	std::vector<Token> tokens;
	for (int i = 0; i < 10000; i++) {
		tokens.push_back(tokenizer.scan());
		if (tokens.back().type == Token::TK_EOF) {
			break;
		}
	}
	return tokens;
}

// The stream as " | "-separated token texts, EOF included.
std::string stream(const String &p_source, bool p_multiline = false) {
	std::string text;
	for (const Token &token : scan_all(p_source, p_multiline)) {
		if (!text.empty()) {
			text += " | ";
		}
		text += token_text(token);
	}
	return text;
}

struct StreamCase {
	const char *source;
	const char *expected;
};

void expect_streams(const std::vector<StreamCase> &p_cases) {
	for (const StreamCase &c : p_cases) {
		EXPECT_EQ(stream(String::utf8(c.source)), c.expected) << "source: " << c.source;
	}
}

} // namespace

TEST(OVScriptToken, NamesAndPredicates) {
	Token token(Token::TK_CONST_NAN);
	EXPECT_STREQ(token.get_name(), "NaN");
	token.type = Token::TK_BACKTICK;
	EXPECT_STREQ(token.get_name(), "`");
	token.type = Token::TK_EOF;
	EXPECT_STREQ(token.get_name(), "End of file");
	EXPECT_EQ((int)Token::TK_EOF, 99);
	EXPECT_EQ((int)Token::TK_MAX, 100);
	EXPECT_EQ((int)Token::TK_IF, 40);
	EXPECT_EQ((int)Token::TK_BRACKET_OPEN, 73);
	EXPECT_EQ((int)Token::TK_NEWLINE, 88);

	{
		ErrorCapture capture;
		token.type = Token::TK_MAX;
		EXPECT_STREQ(token.get_name(), "<error>");
		token.type = (Token::Type)250;
		EXPECT_STREQ(token.get_name(), "<error>");
		EXPECT_EQ(capture.errors.size(), 2u);
		EXPECT_EQ(count_text(capture, "Using token type out of the enum."), 2);
	}

	Token identifier(Token::TK_IDENTIFIER);
	identifier.source = "speed";
	EXPECT_EQ(to_std(identifier.get_debug_name()), "identifier \"speed\"");
	EXPECT_EQ(to_std(Token(Token::TK_COMMA).get_debug_name()), "\",\"");

	struct Case {
		Token::Type type;
		bool precedes_binary;
		bool identifier;
		bool member_name;
	};
	const std::vector<Case> cases = {
		{ Token::TK_IDENTIFIER, true, true, true },
		{ Token::TK_LITERAL, true, false, false },
		{ Token::TK_SELF, true, false, true },
		{ Token::TK_VOID, false, false, true },
		{ Token::TK_MATCH, false, true, true },
		{ Token::TK_WHEN, false, true, true },
		{ Token::TK_CONST_PI, true, true, true },
		{ Token::TK_CONST_NAN, true, true, true },
		{ Token::TK_UNDERSCORE, false, false, true },
		{ Token::TK_AND, false, false, true },
		{ Token::TK_YIELD, false, false, true },
		{ Token::TK_BRACKET_CLOSE, true, false, false },
		{ Token::TK_BRACE_CLOSE, true, false, false },
		{ Token::TK_PARENTHESIS_CLOSE, true, false, false },
		{ Token::TK_PARENTHESIS_OPEN, false, false, false },
		{ Token::TK_NEWLINE, false, false, false },
		{ Token::TK_EMPTY, false, false, false },
		{ Token::TK_PLUS, false, false, false },
		{ Token::TK_EQUAL, false, false, false },
	};
	for (const Case &c : cases) {
		const Token t(c.type);
		EXPECT_EQ(t.can_precede_binary_operator(), c.precedes_binary) << t.get_name();
		EXPECT_EQ(t.is_identifier(), c.identifier) << t.get_name();
		EXPECT_EQ(t.is_member_name(), c.member_name) << t.get_name();
	}
}

TEST(OVScriptTokenizerText, LinesAndIndentation) {
	expect_streams({
			{ "", "End of file" },
			{ "# only a comment\n\n   \n", "Newline | End of file" },
			{ "a", "Identifier:a | Newline | End of file" },
			{ "a\n", "Identifier:a | Newline | End of file" },
			{ "a # note\nb", "Identifier:a | Newline | Identifier:b | Newline | End of file" },
			// Blank and comment lines inside a block change nothing.
			{ "if a:\n    b\n\n    # note\n    c\nd",
					"if | Identifier:a | : | Newline | Indent | Identifier:b | Newline | Identifier:c | Newline | Dedent | Identifier:d | Newline | End of file" },
			// A tab and four spaces are the same width; the end closes every level.
			{ "a:\n\tb:\n\t\tc", "Identifier:a | : | Newline | Indent | Identifier:b | : | Newline | Indent | Identifier:c | Newline | Dedent | Dedent | End of file" },
			{ "a:\n    b:\n        c\nd", "Identifier:a | : | Newline | Indent | Identifier:b | : | Newline | Indent | Identifier:c | Newline | Dedent | Dedent | Identifier:d | Newline | End of file" },
			// Dedenting from 8 and 4 to 2 closes both and opens 2 as a level.
			{ "a\n    b\n        c\n  d\ne",
					"Identifier:a | Newline | Indent | Identifier:b | Newline | Indent | Identifier:c | Newline | Error:Unindent doesn't match the previous indentation level. | Dedent | Dedent | Identifier:d | Newline | Dedent | Identifier:e | Newline | End of file" },
			{ "a\n\tb\n    c",
					"Identifier:a | Newline | Indent | Identifier:b | Newline | Error:Used space character for indentation instead of tab as used before in the file. | Identifier:c | Newline | Dedent | End of file" },
			{ "a\n \tb", "Identifier:a | Newline | Error:Mixed use of tabs and spaces for indentation. | Indent | Identifier:b | Newline | Dedent | End of file" },
			// Line continuation: no newline, no change of level.
			{ "a = 1 + \\\n        2\nb", "Identifier:a | = | Literal:int:1 | + | Literal:int:2 | Newline | Identifier:b | Newline | End of file" },
			{ "a \\ \nb", "Identifier:a | Error:Expected new line after \"\\\". | Newline | Identifier:b | Newline | End of file" },
			{ "a \\\rb", "Identifier:a | Error:Unexpected carriage return character. | Error:Stray carriage return character in source code. | Identifier:b | Newline | End of file" },
			{ "a\r\nb", "Identifier:a | Newline | Identifier:b | Newline | End of file" },
			{ "a \rb", "Identifier:a | Error:Stray carriage return character in source code. | Identifier:b | Newline | End of file" },
	});
}

TEST(OVScriptTokenizerText, MultilineModeDropsLayoutTokens) {
	EXPECT_EQ(stream("(a,\n        b,\n-1)", true), "( | Identifier:a | , | Identifier:b | , | Literal:int:-1 | ) | End of file");
	// Levels opened before the mode still close at the end.
	OVScriptTokenizerText tokenizer;
	tokenizer.set_source_code("a:\n    b(\n1)");
	std::vector<std::string> texts;
	for (int i = 0; i < 20; i++) {
		const Token token = tokenizer.scan();
		texts.push_back(token_text(token));
		if (token.type == Token::TK_PARENTHESIS_OPEN) {
			tokenizer.set_multiline_mode(true);
		}
		if (token.type == Token::TK_EOF) {
			break;
		}
	}
	EXPECT_EQ(texts, (std::vector<std::string>{ "Identifier:a", ":", "Newline", "Indent", "Identifier:b", "(", "Literal:int:1", ")", "Dedent", "End of file" }));
}

TEST(OVScriptTokenizerText, OperatorsBracketsAndMarkers) {
	expect_streams({
			{ "x-1", "Identifier:x | - | Literal:int:1 | Newline | End of file" },
			{ "(-1", "( | Literal:int:-1 | Newline | End of file" },
			{ "a - 1", "Identifier:a | - | Literal:int:1 | Newline | End of file" },
			{ "- 1", "- | Literal:int:1 | Newline | End of file" },
			{ "a**=b**c", "Identifier:a | **= | Identifier:b | ** | Identifier:c | Newline | End of file" },
			{ "a<<=b>>=c<<d>>e<=f>=g", "Identifier:a | <<= | Identifier:b | >>= | Identifier:c | << | Identifier:d | >> | Identifier:e | <= | Identifier:f | >= | Identifier:g | Newline | End of file" },
			{ "&&||!=!&=|=^=%=/=->", "&& | || | != | ! | &= | |= | ^= | %= | /= | -> | Newline | End of file" },
			{ "a...b..c.d", "Identifier:a | ... | Identifier:b | .. | Identifier:c | . | Identifier:d | Newline | End of file" },
			{ "~,:;$?`", "~ | , | : | ; | $ | ? | ` | Newline | End of file" },
			{ "=======", "VCS conflict marker | Newline | End of file" },
			{ "======", "== | == | == | Newline | End of file" },
			{ "<<<<<<< HEAD", "VCS conflict marker | Identifier:HEAD | Newline | End of file" },
			{ ">>>>>>>", "VCS conflict marker | Newline | End of file" },
			{ "(]", "( | Error:Closing \"]\" doesn't match the opening \"(\". | Newline | End of file" },
			{ "(])", "( | Error:Closing \"]\" doesn't match the opening \"(\". | Error:Closing \")\" doesn't have an opening counterpart. | Newline | End of file" },
			{ "[{()}]", "[ | { | ( | ) | } | ] | Newline | End of file" },
			{ "a\u00A0b", "Identifier:a | Error:Invalid white space character U+00A0. | Identifier:b | Newline | End of file" },
			{ "a\u00A7", "Identifier:a | Error:Invalid character \"\u00A7\" (U+00A7). | Newline | End of file" },
	});
}

TEST(OVScriptTokenizerText, NamesKeywordsAndAnnotations) {
	expect_streams({
			{ "if elif else for while break continue pass return match when", "if | elif | else | for | while | break | continue | pass | return | match | when | Newline | End of file" },
			{ "class_name breakpoint namespace", "class_name | breakpoint | namespace | Newline | End of file" },
			{ "true false null", "Literal:bool:true | Literal:bool:false | Literal:Nil:<null> | Newline | End of file" },
			{ "NAN nan PI TAU INF", "NaN | Identifier:nan | PI | TAU | INF | Newline | End of file" },
			{ "_ __ _a", "_ | Identifier:__ | Identifier:_a | Newline | End of file" },
			// Full-width letters are a name, never the keyword.
			{ "\uFF49\uFF46", "Identifier:\uFF49\uFF46 | Newline | End of file" },
			{ "d\u00E9j\u00E0", "Identifier:d\u00E9j\u00E0 | Newline | End of file" },
			{ "@export var", "Annotation:@export | var | Newline | End of file" },
			{ "@ x", "Annotation:@ | Error:Expected annotation identifier after \"@\". | Identifier:x | Newline | End of file" },
	});
	const std::vector<Token> tokens = scan_all("if _");
	EXPECT_EQ(tokens[0].literal, Variant("if"));
	EXPECT_EQ(tokens[0].literal.get_type(), Variant::STRING);
	EXPECT_EQ(tokens[1].literal, Variant("_"));
	const std::vector<Token> name = scan_all("speed");
	EXPECT_EQ(name[0].literal.get_type(), Variant::STRING_NAME);
}

TEST(OVScriptTokenizerText, NumberLiterals) {
	expect_streams({
			{ "1_000_000", "Literal:int:1000000 | Newline | End of file" },
			{ "1__0", "Literal:int:10 | Error:Multiple underscores cannot be adjacent in a numeric literal. | Newline | End of file" },
			{ "1_", "Literal:int:1 | Newline | End of file" },
			{ "0x_FF", "Literal:int:255 | Error:Unexpected underscore after \"0x\". | Newline | End of file" },
			{ "0xG", "Error:Expected hexadecimal digit after \"0x\". | Identifier:G | Newline | End of file" },
			{ "0B", "Error:Expected binary digit after \"0b\". | Newline | End of file" },
			{ "0B101", "Literal:int:5 | Newline | End of file" },
			{ "a=+0x10", "Identifier:a | = | Literal:int:16 | Newline | End of file" },
			{ "(-0x10", "( | Literal:int:-16 | Newline | End of file" },
			{ "a-0x10", "Identifier:a | - | Literal:int:16 | Newline | End of file" },
			{ "1.5e3 1e-3 1. .5", "Literal:float:1500.0 | Literal:float:0.001 | Literal:float:1.0 | Literal:float:0.5 | Newline | End of file" },
			{ "1e", "Literal:float:1.0 | Error:Expected exponent value after \"e\". | Newline | End of file" },
			{ "1..2", "Literal:int:1 | .. | Literal:int:2 | Newline | End of file" },
			{ "1.5.3", "Literal:float:1.5 | Error:Cannot use a decimal point twice in a number. | Literal:float:0.3 | Newline | End of file" },
			{ "0b102", "Literal:int:2 | Error:Invalid numeric notation. | Literal:int:2 | Newline | End of file" },
			{ "12abc", "Literal:int:12 | Error:Invalid numeric notation. | Identifier:abc | Newline | End of file" },
			{ "0x1.5", "Literal:int:1 | Error:Cannot use a decimal point in a hexadecimal number. | Literal:float:0.5 | Newline | End of file" },
			{ "0b1.1", "Literal:int:1 | Error:Cannot use a decimal point in a binary number. | Literal:float:0.1 | Newline | End of file" },
			{ "1._5", "Literal:float:1.5 | Error:Unexpected underscore after decimal point. | Newline | End of file" },
	});
	// The source keeps the text as written.
	const std::vector<Token> tokens = scan_all("(-1_0");
	EXPECT_EQ(to_std(tokens[1].source), "-1_0");
	EXPECT_EQ(tokens[1].literal, Variant(-10));
}

TEST(OVScriptTokenizerText, StringLiterals) {
	expect_streams({
			{ "\"\"", "Literal:String: | Newline | End of file" },
			{ "'a\"b'", "Literal:String:a\"b | Newline | End of file" },
			{ "\"\"\"a 'b' \"c\"\nd\"\"\"", "Literal:String:a 'b' \"c\"\nd | Newline | End of file" },
			{ "\"a\\tb\\n\\\\\\\"\"", "Literal:String:a\tb\n\\\" | Newline | End of file" },
			{ "r\"a\\\"b\"", "Literal:String:a\\\"b | Newline | End of file" },
			{ "\"a\\\"b\"", "Literal:String:a\"b | Newline | End of file" },
			{ "r'\\\\n'", "Literal:String:\\\\n | Newline | End of file" },
			{ "\"\\u00e9\\U01F600\"", "Literal:String:\u00E9\U0001F600 | Newline | End of file" },
			{ "\"\\uD83D\\uDE00\"", "Literal:String:\U0001F600 | Newline | End of file" },
			{ "\"\\uD83Dx\"", "Literal:String:x | Error:Invalid UTF-16 sequence in string, unpaired lead surrogate | Newline | End of file" },
			{ "\"\\uD83D\"", "Literal:String: | Error:Invalid UTF-16 sequence in string, unpaired lead surrogate | Newline | End of file" },
			{ "\"\\uDE00\"", "Literal:String: | Error:Invalid UTF-16 sequence in string, unpaired trail surrogate. | Newline | End of file" },
			{ "\"\\uD83D\\uD83D\"", "Literal:String: | Error:Invalid UTF-16 sequence in string, unpaired lead surrogate. | Newline | End of file" },
			{ "\"\\uD83D\\n\"", "Literal:String:\n | Error:Invalid UTF-16 sequence in string, unpaired lead surrogate. | Newline | End of file" },
			{ "\"\\uZZ\"", "Literal:String:ZZ | Error:Invalid hexadecimal digit in unicode escape sequence. | Newline | End of file" },
			{ "\"\\q\"", "Literal:String: | Error:Invalid escape in string. | Newline | End of file" },
			{ "\"a\\\nb\"", "Literal:String:ab | Newline | End of file" },
			{ "\"a\\\r\nb\"", "Literal:String:ab | Newline | End of file" },
			{ "\"a\nb\"", "Literal:String:a\nb | Newline | End of file" },
			{ "\"abc", "Error:Unterminated string. | Newline | End of file" },
			{ "\"a\\", "Error:Unterminated string. | Newline | End of file" },
			{ "&\"name\" & x", "Literal:StringName:name | & | Identifier:x | Newline | End of file" },
			{ "^\"a/b:c\"", "Literal:NodePath:a/b:c | Newline | End of file" },
			{ "\"\u202E\"", "Literal:String:\u202E | Error:Invisible text direction control character present in the string, escape it (\"\\u202e\") to avoid confusion. | Newline | End of file" },
			{ "r\"\u200E\"", "Literal:String:\u200E | Error:Invisible text direction control character present in the string, use regular string literal instead of r-string. | Newline | End of file" },
	});
}

TEST(OVScriptTokenizerText, TokenPositions) {
	// Lines and columns of every token, from 1, the end column just after.
	const std::vector<Token> tokens = scan_all("var a = \"x\ny\"\n\tb");
	struct Position {
		Token::Type type;
		int start_line, start_column, end_line, end_column;
	};
	const std::vector<Position> expected = {
		{ Token::TK_VAR, 1, 1, 1, 4 },
		{ Token::TK_IDENTIFIER, 1, 5, 1, 6 },
		{ Token::TK_EQUAL, 1, 7, 1, 8 },
		{ Token::TK_LITERAL, 1, 9, 2, 3 },
		{ Token::TK_NEWLINE, 2, 3, 2, 4 },
		{ Token::TK_INDENT, 3, 1, 3, 5 },
		{ Token::TK_IDENTIFIER, 3, 5, 4, 1 }, // The last token ends on the line after.
		{ Token::TK_NEWLINE, 3, 5, 3, 6 },
		{ Token::TK_DEDENT, 4, 1, 4, 2 },
		{ Token::TK_EOF, 4, 1, 4, 1 },
	};
	ASSERT_EQ(tokens.size(), expected.size());
	for (size_t i = 0; i < expected.size(); i++) {
		SCOPED_TRACE(i);
		EXPECT_EQ(tokens[i].type, expected[i].type);
		EXPECT_EQ(tokens[i].start_line, expected[i].start_line);
		EXPECT_EQ(tokens[i].start_column, expected[i].start_column);
		EXPECT_EQ(tokens[i].end_line, expected[i].end_line);
		EXPECT_EQ(tokens[i].end_column, expected[i].end_column);
	}
	EXPECT_EQ(to_std(tokens[3].source), "\"x\ny\"");
	EXPECT_EQ(to_std(tokens[5].source), "\t");

	// Errors found inside a literal point at the character.
	const std::vector<Token> number = scan_all("1__0");
	EXPECT_EQ(number[1].type, Token::TK_ERROR);
	EXPECT_EQ(number[1].start_column, 3);
	EXPECT_EQ(number[1].end_column, 4);
}

TEST(OVScriptTokenizerText, CursorPlaces) {
	struct Case {
		int column;
		int token; // Index of the token that holds the cursor.
		int position;
		OVScriptTokenizer::CursorPlace place;
	};
	const std::vector<Case> cases = {
		{ 1, 0, 0, OVScriptTokenizer::CURSOR_BEGINNING },
		{ 3, 0, 2, OVScriptTokenizer::CURSOR_MIDDLE },
		{ 6, 0, 5, OVScriptTokenizer::CURSOR_END },
		{ 7, 0, 6, OVScriptTokenizer::CURSOR_END }, // The blank after the token.
	};
	for (const Case &c : cases) {
		OVScriptTokenizerText tokenizer;
		tokenizer.set_source_code("speed = 1");
		tokenizer.set_cursor_position(1, c.column);
		EXPECT_EQ(tokenizer.get_cursor_column(), c.column);
		std::vector<Token> tokens;
		for (int i = 0; i < 3; i++) {
			tokens.push_back(tokenizer.scan());
		}
		EXPECT_EQ(tokens[c.token].cursor_position, c.position) << c.column;
		EXPECT_EQ(tokens[c.token].cursor_place, c.place) << c.column;
		EXPECT_EQ(tokens[2].cursor_place, OVScriptTokenizer::CURSOR_NONE) << c.column;
	}

	OVScriptTokenizerText without_cursor;
	without_cursor.set_source_code("a");
	EXPECT_TRUE(without_cursor.is_past_cursor());
	EXPECT_EQ(without_cursor.scan().cursor_position, -1);
}

TEST(OVScriptTokenizerText, IndentedBlocksInsideExpressions) {
	OVScriptTokenizerText tokenizer;
	tokenizer.set_source_code("a");
	{
		ErrorCapture capture;
		tokenizer.pop_expression_indented_block();
		EXPECT_EQ(count_text(capture, "Condition \"indent_stack_stack.is_empty()\" is true."), 1);
	}

	// A lambda body inside brackets: its levels are dropped when the saved
	// stack comes back, so the closing bracket's line does not dedent.
	OVScriptTokenizerText lambda;
	lambda.set_source_code("f(func():\n\tpass\n)\n");
	std::vector<std::string> texts;
	for (int i = 0; i < 30; i++) {
		const Token token = lambda.scan();
		texts.push_back(token_text(token));
		if (token.type == Token::TK_PARENTHESIS_OPEN) {
			lambda.set_multiline_mode(true);
		} else if (token.type == Token::TK_COLON) {
			lambda.push_expression_indented_block();
			lambda.set_multiline_mode(false);
		} else if (token.type == Token::TK_PASS) {
			lambda.pop_expression_indented_block();
			lambda.set_multiline_mode(true);
		} else if (token.type == Token::TK_PARENTHESIS_CLOSE) {
			lambda.set_multiline_mode(false);
		} else if (token.type == Token::TK_EOF) {
			break;
		}
	}
	EXPECT_EQ(texts, (std::vector<std::string>{ "Identifier:f", "(", "func", "(", ")", ":", "Newline", "Indent", "pass", ")", "Newline", "End of file" }));
}

TEST(OVScriptTokenizerText, EndOfFileRepeatsAndLongContinuationsStayFlat) {
	OVScriptTokenizerText tokenizer;
	tokenizer.set_source_code("a");
	for (int i = 0; i < 3; i++) {
		tokenizer.scan();
	}
	EXPECT_EQ(tokenizer.scan().type, Token::TK_EOF);
	EXPECT_EQ(tokenizer.scan().type, Token::TK_EOF);

	// Many continued lines in a row are one scan, not one stack frame each.
	String text = "a";
	String piece = " \\\n";
	for (int i = 0; i < 17; i++) {
		piece += piece; // 131072 continued lines.
	}
	text += piece;
	text += "b";
	// The continued line still ends at the end of the text without a newline token.
	EXPECT_EQ(stream(text), "Identifier:a | Identifier:b | End of file");
}
