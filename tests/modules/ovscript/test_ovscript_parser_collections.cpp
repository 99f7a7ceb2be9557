// Collection literals, attribute access, subscripts, calls, super calls,
// node paths and preload in the OVScript parser: trees, errors with their
// places, and the bracket and extents bookkeeping around them.

#include "modules/ovscript/ovscript_parser.h"

#include "support/ovscript_expression_test.h"
#include "support/ovscript_parser_test_access.h"
#include "support/ovscript_token_writer.h"
#include "support/ovscript_tree_dump.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct CollectionCase {
	const char *source;
	const char *tree;
	std::vector<std::string> errors;
	const char *rest;
};

// Runs a table of single expressions; every case must leave the multiline
// stack and the open extents as it found them.
void expect_collection_cases(const std::vector<CollectionCase> &p_cases, OVScriptParser::FunctionNode *(*p_function)(OVScriptParserTestAccess &) = nullptr) {
	for (const CollectionCase &c : p_cases) {
		OVScriptParserTestAccess access;
		if (p_function) {
			access.current_function() = p_function(access);
		}
		ErrorCapture capture; // Faults of the parser's own bookkeeping are printed.
		const ovscript_expression_test::Result result = ovscript_expression_test::parse_one(access, c.source);
		EXPECT_TRUE(capture.errors.empty()) << c.source << ": " << (capture.errors.empty() ? "" : capture.texts()[0]);
		EXPECT_EQ(result.tree, c.tree) << c.source;
		EXPECT_EQ(result.errors, c.errors) << c.source;
		EXPECT_EQ(result.rest, c.rest) << c.source;
		EXPECT_EQ(access.multiline_depth(), 1u) << c.source;
		EXPECT_EQ(access.open_nodes(), 0u) << c.source;
	}
}

} // namespace

TEST(OVScriptParserCollections, Arrays) {
	expect_collection_cases({
			{ "[]", "(array)", {}, "Newline" },
			{ "[1, a,]", "(array (literal int 1) a)", {}, "Newline" },
			{ "[[1], [a + b]]", "(array (array (literal int 1)) (array (+ a b)))", {}, "Newline" },
			// Lines and indentation inside the brackets are no tokens.
			{ "[\n\t1,\n\t\t2\n]", "(array (literal int 1) (literal int 2))", {}, "Newline" },
			{ "[,]", "(array)", { "Expected expression as array element. @1:1" }, "Newline" },
			{ "[1, , 2]", "(array (literal int 1) (literal int 2))", { "Expected expression as array element. @1:3" }, "Newline" },
			{ "[1, 2", "(array (literal int 1) (literal int 2))", { "Expected closing \"]\" after array elements. @1:5" }, "End of file" },
	});
}

TEST(OVScriptParserCollections, Dictionaries) {
	expect_collection_cases({
			{ "{}", "(dictionary)", {}, "Newline" },
			{ "{a: 1, \"b\": c,}", "(dictionary (a (literal int 1)) ((literal String \"b\") c))", {}, "Newline" },
			{ "{a = 1, \"b\" = c}", "(table (a (literal int 1)) ((literal String \"b\") c))", {}, "Newline" },
			{ "{\n\tx: {y = 1}\n}", "(dictionary (x (table (y (literal int 1)))))", {}, "Newline" },
			// A Lua-style key is a name or a string.
			{ "{1 = 2}", "(table ((literal int 1) (literal int 2)))", { "Expected identifier or string as Lua-style dictionary key (e.g \"{ key = value }\"). @1:2" }, "Newline" },
			{ "{a.b = 2}", "(table ((. a b) (literal int 2)))", { "Expected identifier or string as Lua-style dictionary key (e.g \"{ key = value }\"). @1:4" }, "Newline" },
			// Mixing styles: the wrong separator takes the token after it along.
			{ "{a: 1, b = 2}", "(dictionary (a (literal int 1)) (b (literal Nil <null>)))", { "Expected \":\" after dictionary key. Mixing dictionary styles is not allowed. @1:10", "Expected expression as dictionary value. @1:12" }, "Newline" },
			{ "{a = 1, b: 2}", "(table (a (literal int 1)) (b (literal Nil <null>)))", { "Expected \"=\" after dictionary key. Mixing dictionary styles is not allowed. @1:10", "Expected expression as dictionary value. @1:12" }, "Newline" },
			// Missing pieces are reported and filled with a nil literal.
			{ "{a}", "(dictionary (a (literal Nil <null>)))", { "Expected \":\" or \"=\" after dictionary key. @1:2", "Expected \":\" after dictionary key. @1:2", "Expected expression as dictionary value. @1:2" }, "Newline" },
			{ "{: 1}", "(dictionary ((literal Nil <null>) (literal int 1)))", { "Expected expression as dictionary key. @1:1" }, "Newline" },
			{ "{a = }", "(table (a (literal Nil <null>)))", { "Expected expression as dictionary value. @1:4" }, "Newline" },
			{ "{b c}", "(dictionary (b c))", { "Expected \":\" or \"=\" after dictionary key. @1:2", "Expected \":\" after dictionary key. @1:2" }, "Newline" },
			{ "{a: 1", "(dictionary (a (literal int 1)))", { "Expected closing \"}\" after dictionary elements. @1:5" }, "End of file" },
	});
}

TEST(OVScriptParserCollections, RecoveryLiteralsHaveNoPlace) {
	OVScriptParserTestAccess access;
	access.start("{a, : b}\n");
	const OVScriptParser::ExpressionNode *node = access.parse_expression(false);
	ASSERT_NE(node, nullptr);
	const OVScriptParser::DictionaryNode *dictionary = static_cast<const OVScriptParser::DictionaryNode *>(node);
	ASSERT_EQ(dictionary->elements.size(), 2);
	// The missing value of the first pair and the missing key of the second.
	for (const OVScriptParser::ExpressionNode *filler : { dictionary->elements[0].value, dictionary->elements[1].key }) {
		ASSERT_EQ(filler->type, OVScriptParser::Node::LITERAL);
		EXPECT_EQ(static_cast<const OVScriptParser::LiteralNode *>(filler)->value.get_type(), Variant::NIL);
		EXPECT_EQ(filler->start_line, 0);
		EXPECT_EQ(filler->start_column, 0);
		EXPECT_EQ(filler->end_line, 0);
		EXPECT_EQ(filler->end_column, 0);
	}
	EXPECT_EQ(access.open_nodes(), 0u);
}

TEST(OVScriptParserCollections, LuaStyleKeysAreConstantNames) {
	OVScriptParserTestAccess access;
	access.start("{speed = 1, \"name\" = 2, 3 = 4}");
	const OVScriptParser::ExpressionNode *node = access.parse_expression(false);
	ASSERT_NE(node, nullptr);
	ASSERT_EQ(node->type, OVScriptParser::Node::DICTIONARY);
	const OVScriptParser::DictionaryNode *dictionary = static_cast<const OVScriptParser::DictionaryNode *>(node);
	ASSERT_EQ(dictionary->elements.size(), 3);
	const char *expected[] = { "speed", "name", "3" };
	for (int i = 0; i < 3; i++) {
		const OVScriptParser::ExpressionNode *key = dictionary->elements[i].key;
		EXPECT_TRUE(key->is_constant) << i;
		EXPECT_EQ(key->reduced_value.get_type(), Variant::STRING_NAME) << i;
		EXPECT_EQ(to_std(key->reduced_value.operator String()), expected[i]) << i;
		// Values stay as they are.
		EXPECT_FALSE(dictionary->elements[i].value->is_constant) << i;
	}

	// Keys of a colon dictionary are expressions.
	OVScriptParserTestAccess colon;
	colon.start("{speed: 1}");
	const OVScriptParser::DictionaryNode *plain = static_cast<const OVScriptParser::DictionaryNode *>(colon.parse_expression(false));
	ASSERT_EQ(plain->elements.size(), 1);
	EXPECT_FALSE(plain->elements[0].key->is_constant);
	EXPECT_EQ(plain->elements[0].key->reduced_value.get_type(), Variant::NIL);
}

TEST(OVScriptParserCollections, AttributesAndSubscripts) {
	expect_collection_cases({
			// Keywords and named constants name attributes.
			{ "x.class", "(. x class)", {}, "Newline" },
			{ "x.if", "(. x if)", {}, "Newline" },
			{ "x.INF", "(. x INF)", {}, "Newline" },
			{ "x.match.when", "(. (. x match) when)", {}, "Newline" },
			{ "x.not", "(. x not)", {}, "Newline" },
			{ "x._", "(. x _)", {}, "Newline" },
			{ "x[0][\"k\"]", "([] ([] x (literal int 0)) (literal String \"k\"))", {}, "Newline" },
			{ "x[\n\ta\n]", "([] x a)", {}, "Newline" },
			// A "." before "(" has no name; the "(" then calls on the nameless access.
			{ "x.(y)", "(call ([] x <null>) y)", { "Expected identifier after \".\" for attribute access. @1:2", "Cannot call on an expression. Use \".call()\" if it's a Callable. @1:3" }, "Newline" },
			{ "x.\"s\"", "([] x <null>)", { "Expected identifier after \".\" for attribute access. @1:2" }, "Literal" },
			{ "x[]", "([] x <null>)", { "Expected expression after \"[\". @1:2" }, "Newline" },
			{ "x[0", "([] x (literal int 0))", { "Expected \"]\" after subscription index. @1:3" }, "End of file" },
	});
}

TEST(OVScriptParserCollections, Calls) {
	expect_collection_cases({
			{ "f()", "(call f)", {}, "Newline" },
			{ "f(a, b + 1,)", "(call f a (+ b (literal int 1)))", {}, "Newline" },
			{ "f(\n\ta,\n\t\tb\n)", "(call f a b)", {}, "Newline" },
			{ "a.b(c)(d)", "(call (call (. a b) c) d)", { "Cannot call on an expression. Use \".call()\" if it's a Callable. @1:7" }, "Newline" },
			{ "(f)(x)", "(call f x)", {}, "Newline" },
			{ "x[0](y)", "(call ([] x (literal int 0)) y)", { "Cannot call on an expression. Use \".call()\" if it's a Callable. @1:5" }, "Newline" },
			{ "(a + b)()", "(call (+ a b))", { "Cannot call on an expression. Use \".call()\" if it's a Callable. @1:8" }, "Newline" },
			{ "f(,)", "(call f)", { "Expected expression as the function argument. @1:2" }, "Newline" },
			{ "f(a b)", "(call f a)", { "Expected closing \")\" after call arguments. @1:3" }, "Identifier" },
			{ "f(a", "(call f a)", { "Expected closing \")\" after call arguments. @1:3" }, "End of file" },
	});

	// The called name.
	struct NameCase {
		const char *source;
		const char *name;
	};
	for (const NameCase &c : { NameCase{ "f()", "f" }, NameCase{ "a.b.c()", "c" }, NameCase{ "(g)()", "g" }, NameCase{ "x[0]()", "" } }) {
		OVScriptParserTestAccess access;
		access.start(String(c.source) + "\n");
		const OVScriptParser::ExpressionNode *node = access.parse_expression(false);
		ASSERT_NE(node, nullptr) << c.source;
		ASSERT_EQ(node->type, OVScriptParser::Node::CALL) << c.source;
		const OVScriptParser::CallNode *call = static_cast<const OVScriptParser::CallNode *>(node);
		EXPECT_EQ(to_std(String(call->function_name)), c.name) << c.source;
		EXPECT_FALSE(call->is_super) << c.source;
		// The call starts where its callee does and ends at the ")".
		EXPECT_EQ(call->start_column, call->callee->start_column) << c.source;
		EXPECT_EQ(call->end_column, (int)strlen(c.source) + 1) << c.source;
	}
}

namespace {

OVScriptParser::FunctionNode *named_function(OVScriptParserTestAccess &p_access) {
	OVScriptParser::FunctionNode *function = p_access.alloc<OVScriptParser::FunctionNode>();
	function->identifier = p_access.alloc<OVScriptParser::IdentifierNode>();
	function->identifier->name = "ready";
	p_access.complete(function->identifier);
	p_access.complete(function);
	return function;
}

OVScriptParser::FunctionNode *unnamed_function(OVScriptParserTestAccess &p_access) {
	OVScriptParser::FunctionNode *function = p_access.alloc<OVScriptParser::FunctionNode>();
	p_access.complete(function);
	return function;
}

} // namespace

TEST(OVScriptParserCollections, SuperCalls) {
	// Inside a function named "ready".
	expect_collection_cases({
			{ "super()", "(super_call ready)", {}, "Newline" },
			{ "super(a,\n\tb)", "(super_call ready a b)", {}, "Newline" },
			{ "super.other(1)", "(super_call other (literal int 1))", {}, "Newline" },
			{ "super.other(1).x", "(. (super_call other (literal int 1)) x)", {}, "Newline" },
			{ "super.other", "<null>", { "Expected \"(\" after function name. @1:7" }, "End of file" },
			{ "super.(", "<null>", { "Expected function name after \".\". @1:6" }, "(" },
			{ "super other()", "(super_call other)", { "Expected \".\" or \"(\" after \"super\". @1:1" }, "Newline" },
	},
			named_function);

	// Inside a lambda without a name, and outside any function.
	expect_collection_cases({ { "super()", "(super_call <anonymous>)", {}, "Newline" } }, unnamed_function);
	expect_collection_cases({ { "super(1)", "<null>", { "Cannot use implicit \"super\" call outside of a function. @1:6" }, "Literal" } });

	OVScriptParserTestAccess access;
	access.current_function() = named_function(access);
	access.start("super.other()");
	const OVScriptParser::CallNode *call = static_cast<const OVScriptParser::CallNode *>(access.parse_expression(false));
	ASSERT_NE(call, nullptr);
	EXPECT_TRUE(call->is_super);
	EXPECT_EQ(to_std(String(call->function_name)), "other");
	OVScriptParserTestAccess implicit;
	implicit.current_function() = access.current_function();
	implicit.start("super()");
	call = static_cast<const OVScriptParser::CallNode *>(implicit.parse_expression(false));
	ASSERT_NE(call, nullptr);
	EXPECT_TRUE(call->is_super);
	EXPECT_EQ(call->callee, nullptr);
}

TEST(OVScriptParserCollections, NodePaths) {
	expect_collection_cases({
			{ "$Player", "($ \"Player\")", {}, "Newline" },
			{ "$\"Some Node/Child\"", "($ \"Some Node/Child\")", {}, "Newline" },
			{ "$/root", "($ \"/root\")", {}, "Newline" },
			{ "$/root/Main", "($ \"/root/Main\")", {}, "Newline" },
			{ "%Button", "(% \"%Button\")", {}, "Newline" },
			{ "$Panel/%Button", "($ \"Panel/%Button\")", {}, "Newline" },
			{ "$%Unique/Child", "($ \"%Unique/Child\")", {}, "Newline" },
			{ "$A/\"b c\"/if", "($ \"A/b c/if\")", {}, "Newline" },
			{ "$A.position", "(. ($ \"A\") position)", {}, "Newline" },
			{ "$A * 2", "(* ($ \"A\") (literal int 2))", {}, "Newline" },
			// Misplaced separators.
			{ "$A%B", "<null>", { "\"%\" is only valid in the beginning of a node name (either after \"$\" or after \"/\") @1:3" }, "Identifier" },
			{ "$A//B", "<null>", { "\"/\" is only valid at the beginning of the path or after a node name. @1:4" }, "Identifier" },
			{ "%%A", "<null>", { "\"%\" is only valid in the beginning of a node name (either after \"$\" or after \"/\") @1:2" }, "Identifier" },
			// Pieces that name no node.
			{ "$1", "<null>", { "Expected node path as string or identifier after \"$\". @1:1" }, "Literal" },
			{ "%1", "<null>", { "Expected node path as string or identifier after \"%\". @1:1" }, "Literal" },
			{ "$A/1", "<null>", { "Expected node path as string or identifier after \"/\". @1:4" }, "Newline" },
			{ "$%1", "<null>", { "Expected node path as string or identifier after \"%\". @1:3" }, "Newline" },
			{ "$A/,", "<null>", { "Unexpected \",\" in node path. @1:3" }, "," },
	});
}

TEST(OVScriptParserCollections, Preload) {
	expect_collection_cases({
			{ "preload(\"res://a.ov\")", "(preload (literal String \"res://a.ov\"))", {}, "Newline" },
			{ "preload(\n\t\"res://a.ov\",\n)", "(preload (literal String \"res://a.ov\"))", {}, "Newline" },
			{ "preload(\"a\").new()", "(call (. (preload (literal String \"a\")) new))", {}, "Newline" },
			{ "preload()", "(preload <null>)", { "Expected resource path after \"(\". @1:8" }, "Newline" },
			{ "preload \"a\"", "(preload (literal String \"a\"))", { "Expected \"(\" after \"preload\". @1:1", "Expected \")\" after preload path. @1:9" }, "End of file" },
			{ "preload(\"a\", \"b\")", "(preload (literal String \"a\"))", { "Expected \")\" after preload path. @1:12" }, "Literal" },
	});

	OVScriptParserTestAccess access;
	access.start("preload(\"res://a.ov\")");
	const OVScriptParser::ExpressionNode *node = access.parse_expression(false);
	ASSERT_NE(node, nullptr);
	EXPECT_EQ(to_std(static_cast<const OVScriptParser::PreloadNode *>(node)->resolved_path), "<missing path>");
}

TEST(OVScriptParserCollections, BinaryTokensGiveTheTreeOfTheText) {
	// Brackets over several lines: the binary stream rebuilds the line
	// structure that multiline mode then hides again.
	const char *sources[] = {
		"var a = [1,\n\t2,\n\t\t3]\nvar b = 4\n",
		"var d = {\n\tk = f(x,\n\t\ty),\n\t\"s\" = $A/%B\n}\nconst C = preload(\n\t\"res://c.ov\")\n",
		"var e = a.b[c\n]\\\n\t.d(1) if x not in y else -z ** 2\n",
	};
	for (const char *source : sources) {
		OVScriptParser text;
		ASSERT_EQ(text.parse(String::utf8(source), "res://test.ov"), OK) << source;
		const std::string expected = ovscript_tree_dump::dump_tree(text);

		OVScriptParser binary;
		const Vector<uint8_t> stream = ovscript_token_writer::stream_bytes(ovscript_token_writer::body_from_text(String::utf8(source)).bytes(), false);
		EXPECT_EQ(binary.parse_binary_tokens(stream, "res://test.ov"), OK) << source;
		EXPECT_EQ(ovscript_tree_dump::dump_tree(binary), expected) << source;
		EXPECT_TRUE(binary.get_errors().is_empty()) << source;
	}
}
