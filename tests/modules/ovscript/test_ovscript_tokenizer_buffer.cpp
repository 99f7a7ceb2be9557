// The binary token stream reader: streams written from scripts replay to the
// tokens of their text, layout from the line maps, and every malformed
// stream is refused with its report.

#include "modules/ovscript/ovscript_tokenizer_buffer.h"

#include "core/math/vector2.h"
#include "support/ovscript_token_writer.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Token = OVScriptTokenizer::Token;
namespace writer = ovscript_token_writer;

// Kind and value of a token, as text.
std::string replay_text(const Token &p_token) {
	std::string text = p_token.get_name();
	if (p_token.type == Token::TK_LITERAL || p_token.type == Token::TK_IDENTIFIER || p_token.type == Token::TK_ANNOTATION || p_token.type == Token::TK_ERROR) {
		text += ":" + to_std(Variant::get_type_name(p_token.literal.get_type())) + ":" + to_std(p_token.literal.stringify());
	}
	return text;
}

std::vector<std::string> replay(OVScriptTokenizer &p_tokenizer) {
	std::vector<std::string> texts;
	for (int i = 0; i < 100000; i++) {
		const Token token = p_tokenizer.scan();
		texts.push_back(replay_text(token));
		if (token.type == Token::TK_EOF) {
			break;
		}
	}
	return texts;
}

std::vector<std::string> replay_text_of(const String &p_source) {
	OVScriptTokenizerText tokenizer;
	tokenizer.set_source_code(p_source);
	return replay(tokenizer);
}

Error load(OVScriptTokenizerBuffer &r_buffer, const writer::Body &p_body, bool p_compress = false) {
	return r_buffer.set_code_buffer(writer::stream_bytes(p_body.bytes(), p_compress));
}

} // namespace

TEST(OVScriptTokenizerBuffer, StreamsReplayTheTokensOfTheirText) {
	const char *scripts[] = {
		"extends Node\n",
		"@export var speed := 1.5\nconst NAME = &\"x\"\nvar path = ^\"a/b\"\n",
		"func f(a, b):\n\tif a:\n\t\treturn b\n\telse:\n\t\tpass\n\treturn -1\n\nfunc g():\n\tvar s = \"text\"\n",
		"func f():\n    var a = [1,\n        2]\n    # comment\n\n    return a\n",
		"var x = NAN + PI * INF - TAU\nvar y = x ** 2 >= 3 and not x\n",
		"match x:\n\t1, 2:\n\t\tpass\n\t_:\n\t\tpass\n",
		"var w = caf\u00E9\n", // A name beyond ASCII.
		"var e = 1__0\n", // An error token in the stream.
	};
	for (const char *script : scripts) {
		SCOPED_TRACE(script);
		const String source = String::utf8(script);
		for (bool compress : { false, true }) {
			OVScriptTokenizerBuffer buffer;
			ASSERT_EQ(load(buffer, writer::body_from_text(source), compress), OK);
			std::vector<std::string> replayed = replay(buffer);
			// The stream opens its first line with a newline, which parsers skip.
			ASSERT_FALSE(replayed.empty());
			EXPECT_EQ(replayed.front(), "Newline");
			replayed.erase(replayed.begin());
			EXPECT_EQ(replayed, replay_text_of(source));
		}
	}
}

TEST(OVScriptTokenizerBuffer, LayoutFromTheLineMaps) {
	// Lines at columns 1 and 5, then column 1 again; every token carries its
	// line; keywords carry their text.
	writer::Body body;
	body.lines = { { 0, 1 }, { 1, 2 }, { 2, 3 } };
	body.columns = { { 0, 1 }, { 1, 5 }, { 2, 1 } };
	writer::put_token(body.tokens, Token::TK_PASS, 0, 1, false);
	writer::put_token(body.tokens, Token::TK_CONST_NAN, 0, 2, true); // The long form without an index.
	writer::put_token(body.tokens, Token::TK_COMMA, 0, 3, false);
	body.token_count = 3;
	OVScriptTokenizerBuffer buffer;
	ASSERT_EQ(load(buffer, body), OK);
	std::vector<Token> tokens;
	for (int i = 0; i < 12; i++) {
		tokens.push_back(buffer.scan());
	}
	const std::vector<Token::Type> kinds = {
		Token::TK_NEWLINE, Token::TK_PASS, Token::TK_NEWLINE, Token::TK_INDENT, Token::TK_CONST_NAN, Token::TK_NEWLINE, Token::TK_DEDENT, Token::TK_COMMA,
		Token::TK_NEWLINE, Token::TK_EOF, Token::TK_EOF, Token::TK_EOF
	};
	for (size_t i = 0; i < kinds.size(); i++) {
		EXPECT_EQ(tokens[i].type, kinds[i]) << i;
	}
	EXPECT_EQ(tokens[1].literal, Variant("pass"));
	EXPECT_EQ(tokens[4].literal, Variant("NAN"));
	EXPECT_EQ(tokens[7].literal, Variant(","));
	EXPECT_EQ(tokens[4].start_line, 2);
	EXPECT_EQ(tokens[3].start_line, 2);
	EXPECT_EQ(tokens[4].start_column, 0); // Streams carry no columns.
	EXPECT_EQ(tokens[4].source, String());
	EXPECT_FALSE(buffer.is_text());
	EXPECT_FALSE(buffer.is_past_cursor());

	// In multiline mode line starts make no layout tokens.
	OVScriptTokenizerBuffer multiline;
	ASSERT_EQ(load(multiline, body), OK);
	multiline.set_multiline_mode(true);
	EXPECT_EQ(multiline.scan().type, Token::TK_PASS);
	EXPECT_EQ(multiline.scan().type, Token::TK_CONST_NAN);
	EXPECT_EQ(multiline.scan().type, Token::TK_COMMA);
	EXPECT_EQ(multiline.scan().type, Token::TK_NEWLINE); // The end still closes the last line.
	EXPECT_EQ(multiline.scan().type, Token::TK_EOF);
}

TEST(OVScriptTokenizerBuffer, BadIndexesBecomeErrorTokens) {
	writer::Body body;
	body.identifiers = { "a" };
	writer::put_token(body.tokens, Token::TK_IDENTIFIER, 1, 4, true);
	writer::put_token(body.tokens, Token::TK_LITERAL, 0, 4, true);
	body.token_count = 2;
	OVScriptTokenizerBuffer buffer;
	ASSERT_EQ(load(buffer, body), OK);
	const std::vector<std::string> replayed = replay(buffer);
	EXPECT_EQ(replayed, (std::vector<std::string>{ "Error:String:Identifier index out of bounds.", "Error:String:Constant index out of bounds.", "Newline", "End of file" }));
}

TEST(OVScriptTokenizerBuffer, MalformedStreamsAreRefused) {
	// A valid body to break in different ways.
	const writer::Body valid = writer::body_from_text("var a = \"x\"\n");
	const std::vector<uint8_t> good = valid.bytes();

	struct Case {
		const char *what;
		Vector<uint8_t> bytes;
		Error error;
		const char *report; // A text among the reports; null: any report.
	};
	auto with_body = [](std::vector<uint8_t> p_body) { return writer::stream_bytes(p_body, false); };
	std::vector<uint8_t> extra = good;
	extra.push_back(0);
	std::vector<uint8_t> short_token = good;
	short_token.pop_back();
	writer::Body bad_kind = valid;
	writer::put_token(bad_kind.tokens, 127, 0, 1, false);
	bad_kind.token_count++;
	writer::Body long_name;
	long_name.identifiers = { "abc" };
	std::vector<uint8_t> long_name_bytes = long_name.bytes();
	long_name_bytes[16] = 0xFF; // The name's length word claims more than is left.
	long_name_bytes[19] = 0xFF;
	std::vector<uint8_t> huge_counts = good;
	huge_counts[12] = huge_counts[13] = huge_counts[14] = huge_counts[15] = 0xFF;
	writer::Body no_column = valid;
	no_column.columns[0].first = 7; // The line start's token has no column entry.
	writer::Body zero_column = valid;
	zero_column.columns[0].second = 0;
	writer::Body object_constant;
	object_constant.constants = { Vector2(1, 2) };
	Vector<uint8_t> wrong_size = writer::stream_bytes(good, true);
	wrong_size.write[8]++; // One byte more than the body has.
	Vector<uint8_t> negative_size = writer::stream_bytes(good, false);
	negative_size.write[11] = 0x80;
	Vector<uint8_t> greedy_size = writer::stream_bytes(good, true);
	greedy_size.write[11] = 0x40; // A gigabyte from a few bytes.
	Vector<uint8_t> bad_magic = writer::stream_bytes(good, false);
	bad_magic.write[0] = 'X';

	const std::vector<Case> cases = {
		{ "header only", writer::stream_bytes({}, false), ERR_INVALID_DATA, nullptr },
		{ "short header", writer::stream_bytes(good, false).slice(0, 11), ERR_INVALID_DATA, nullptr },
		{ "bad magic", bad_magic, ERR_INVALID_DATA, nullptr },
		{ "version 100", writer::stream_bytes(good, false, 100), ERR_INVALID_DATA, "Binary OVScript is not compatible with this engine version." },
		{ "version 102", writer::stream_bytes(good, false, 102), ERR_INVALID_DATA, "Binary OVScript is not compatible with this engine version." },
		{ "size one too large", wrong_size, ERR_INVALID_DATA, "Error decompressing OVScript tokenizer buffer." },
		{ "negative size", negative_size, ERR_INVALID_DATA, nullptr },
		{ "size beyond any compression", greedy_size, ERR_INVALID_DATA, "Error decompressing OVScript tokenizer buffer." },
		{ "trailing byte", with_body(extra), ERR_INVALID_DATA, "Condition \"total_len > 0\" is true. Returning: ERR_INVALID_DATA" },
		{ "short token", with_body(short_token), ERR_INVALID_DATA, nullptr },
		{ "kind 127", with_body(bad_kind.bytes()), ERR_INVALID_DATA, nullptr },
		{ "name longer than the body", with_body(long_name_bytes), ERR_INVALID_DATA, nullptr },
		{ "counts beyond the body", with_body(huge_counts), ERR_INVALID_DATA, nullptr },
		{ "line start without column", with_body(no_column.bytes()), ERR_INVALID_DATA, "Invalid OVScript tokenizer buffer: a line start has no column." },
		{ "column 0", with_body(zero_column.bytes()), ERR_INVALID_DATA, "Invalid OVScript tokenizer buffer: a line start has no column." },
		{ "constant of no token type", with_body(object_constant.bytes()), ERR_INVALID_DATA, "Invalid OVScript tokenizer buffer: a constant is of a type no token holds." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		ErrorCapture capture;
		OVScriptTokenizerBuffer buffer;
		EXPECT_EQ(buffer.set_code_buffer(c.bytes), c.error);
		EXPECT_FALSE(capture.errors.empty());
		if (c.report) {
			EXPECT_GE(count_text(capture, c.report), 1);
		}
	}

	// A constant the value decoder refuses keeps the decoder's own code.
	std::vector<uint8_t> bad_constant = writer::body_from_text("var a = 1\n").bytes();
	bad_constant[24] = 0xFE; // The constant's type word, after the name "a".
	ErrorCapture capture;
	OVScriptTokenizerBuffer buffer;
	EXPECT_NE(buffer.set_code_buffer(writer::stream_bytes(bad_constant, false)), OK);
}

TEST(OVScriptTokenizerBuffer, IndentedBlocksInsideExpressions) {
	OVScriptTokenizerBuffer buffer;
	ErrorCapture capture;
	buffer.pop_expression_indented_block();
	EXPECT_EQ(count_text(capture, "Condition \"indent_stack_stack.is_empty()\" is true."), 1);
}
