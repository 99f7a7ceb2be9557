// The OVScript grammar of function bodies: blocks and their locals, the
// statements, the match statement with its patterns, the flow flags that the
// analyzer reads, and the recovery from errors inside blocks.

#include "modules/ovscript/ovscript_parser.h"

#include "support/ovscript_tree_dump.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct BodyCase {
	const char *body; // The body of "func f():", one statement per line, indented by one tab.
	const char *tree; // The dump of the function's suite.
};

struct BodyErrorCase {
	const char *body;
	std::vector<std::string> errors;
};

// The text of a function holding p_body, each line indented by one tab.
std::string function_of(const char *p_body) {
	std::string source = "func f():\n";
	std::string line;
	for (const char *c = p_body; *c; c++) {
		line += *c;
		if (*c == '\n') {
			source += "\t" + line;
			line.clear();
		}
	}
	if (!line.empty()) {
		source += "\t" + line + "\n";
	}
	return source;
}

const OVScriptParser::FunctionNode *function_f(const OVScriptParser &p_parser) {
	return p_parser.get_root_class()->get_member("f").function;
}

void expect_bodies(const std::vector<BodyCase> &p_cases) {
	for (const BodyCase &c : p_cases) {
		const std::string source = function_of(c.body);
		OVScriptParser parser;
		const Error result = parser.parse(String::utf8(source.c_str()), "res://test.ov");
		EXPECT_EQ(ovscript_tree_dump::dump_errors(parser), std::vector<std::string>()) << source;
		EXPECT_EQ(result, OK) << source;
		if (parser.get_root_class()->has_member("f")) {
			EXPECT_EQ(ovscript_tree_dump::dump_node(function_f(parser)->body), c.tree) << source;
		} else {
			ADD_FAILURE() << "no function in " << source;
		}
	}
}

void expect_body_errors(const std::vector<BodyErrorCase> &p_cases) {
	for (const BodyErrorCase &c : p_cases) {
		const std::string source = function_of(c.body);
		OVScriptParser parser;
		EXPECT_EQ(parser.parse(String::utf8(source.c_str()), "res://test.ov"), ERR_PARSE_ERROR) << source;
		EXPECT_EQ(ovscript_tree_dump::dump_errors(parser), c.errors) << source;
	}
}

} // namespace

TEST(OVScriptParserStatements, Statements) {
	expect_bodies({
			{ "pass", "(suite (pass))" },
			{ "var x = 1\nx += 2", "(suite (var x (init (literal int 1))) (+= x (literal int 2)))" },
			{ "const K := 3", "(suite (const K := (init (literal int 3))))" },
			{ "if a:\n\treturn 1\nelif b:\n\treturn 2\nelse:\n\treturn 3",
					"(suite (if a (suite (return (literal int 1))) (else (suite (if b (suite (return (literal int 2))) (else (suite (return (literal int 3)))))))))" },
			{ "if a: b(); c()", "(suite (if a (suite (call b) (call c))))" },
			{ "for i in x:\n\tbreak", "(suite (for i x (suite (break))))" },
			{ "for i: int in x:\n\tcontinue", "(suite (for i (type int) x (suite (continue))))" },
			{ "while a:\n\tpass", "(suite (while a (suite (pass))))" },
			{ "assert(a)\nassert(a, \"m\",)", "(suite (assert a) (assert a (literal String \"m\")))" },
			{ "breakpoint", "(suite (breakpoint))" },
			{ "\"a string statement\"", "(suite (literal String \"a string statement\"))" },
			{ "return", "(suite (return))" },
			{ "a; b", "(suite a b)" },
			{ "@warning_ignore(\"x\")\nvar y", "(suite (var y (@warning_ignore (literal String \"x\"))))" },
			{ "@warning_ignore_start(\"x\")\npass", "(suite (pass))" },
	});
}

TEST(OVScriptParserStatements, LocalsAndFlowFlags) {
	OVScriptParser parser;
	ASSERT_EQ(parser.parse("func f(p):\n\tvar x = 1\n\tfor i in p:\n\t\tif i:\n\t\t\tcontinue\n\tif p:\n\t\treturn 1\n\telse:\n\t\treturn 2\n", "res://t.ov"), OK);
	const OVScriptParser::SuiteNode *body = function_f(parser)->body;
	EXPECT_TRUE(body->has_return); // Both branches of the if return.
	EXPECT_FALSE(body->is_in_loop);
	const OVScriptParser::ForNode *loop = static_cast<const OVScriptParser::ForNode *>(body->statements[1]);
	EXPECT_TRUE(loop->loop->is_in_loop);
	EXPECT_TRUE(loop->loop->has_continue);
	EXPECT_EQ(loop->loop->get_local("i").type, OVScriptParser::SuiteNode::Local::FOR_VARIABLE);
	EXPECT_EQ(loop->loop->get_local("x").type, OVScriptParser::SuiteNode::Local::VARIABLE);
	EXPECT_EQ(loop->loop->get_local("p").type, OVScriptParser::SuiteNode::Local::PARAMETER);
	const OVScriptParser::IfNode *inner_if = static_cast<const OVScriptParser::IfNode *>(loop->loop->statements[0]);
	EXPECT_TRUE(inner_if->true_block->is_in_loop);

	ASSERT_EQ(parser.parse("func f(a):\n\tif a:\n\t\treturn\n\telif a:\n\t\treturn\n", "res://t.ov"), OK);
	EXPECT_FALSE(function_f(parser)->body->has_return); // No final else.
}

TEST(OVScriptParserStatements, StatementErrors) {
	expect_body_errors({
			{ "break", { "Cannot use \"break\" outside of a loop. @2:5" } },
			{ "continue", { "Cannot use \"continue\" outside of a loop. @2:5" } },
			{ "var x\nvar x", { "There is already a variable named \"x\" declared in this scope. @3:9" } },
			// The error leaves the parser in panic mode when the loop ends, so the
			// recovery after the loop statement runs on to the end of the text.
			{ "for i in a:\n\tvar i", { "There is already a for loop iterator named \"i\" declared in this scope. @3:13", "Missing unindent at the end of function declaration. @5:1" } },
			{ "if:\n\tpass", { "Expected conditional expression after \"if\". @2:5" } },
			{ "while a\n\tpass", { "Expected \":\" after \"while\" condition. @2:11" } },
			{ "for in a:\n\tpass", { "Expected loop variable name after \"for\". @2:5" } },
			{ "assert()", { "Expected expression to assert. @2:11" } },
			{ "static var x = 1", { "Expected statement, found \"static\" instead. @2:5" } },
			{ "@export_group(\"G\")\npass", { "Unexpected standalone annotation. @2:23" } },
	});

	// A function parameter clashes with a local variable; a constant names
	// every other kind "variable".
	OVScriptParser parser;
	parser.parse("func f(x):\n\tconst x = 1\n", "res://t.ov");
	EXPECT_EQ(ovscript_tree_dump::dump_errors(parser), (std::vector<std::string>{ "There is already a variable named \"x\" declared in this scope. @2:11" }));
	parser.parse("func _init():\n\treturn 1\n", "res://t.ov");
	EXPECT_EQ(ovscript_tree_dump::dump_errors(parser), (std::vector<std::string>{ "Constructor cannot return a value. @2:5" }));
}

TEST(OVScriptParserStatements, RecoveryAndLimits) {
	// After an error the block goes on with the next statement.
	OVScriptParser parser;
	parser.parse("func f():\n\tvar = 1\n\tvar y = 2\n", "res://t.ov");
	EXPECT_EQ(ovscript_tree_dump::dump_errors(parser), (std::vector<std::string>{ "Expected variable name after \"var\". @2:5" }));
	EXPECT_EQ(ovscript_tree_dump::dump_node(function_f(parser)->body), "(suite (var y (init (literal int 2))))");

	// A statement whose form reads to the end of the text stops there: the
	// parser does not step past the end.
	{
		ErrorCapture capture;
		EXPECT_EQ(parser.parse("func f():\n\tsuper\n", "res://t.ov"), ERR_PARSE_ERROR);
		EXPECT_EQ(count_text(capture, "OVScript parser bug: Trying to advance past the end of stream."), 0);
	}

	// The 102nd statement of a block without a node ends the block.
	std::string source = "func f():\n";
	for (int i = 0; i < 102; i++) {
		source += "\t@warning_ignore(\"x\")\n";
	}
	source += "\tpass\n";
	parser.parse(String::utf8(source.c_str()), "res://t.ov");
	const std::vector<std::string> errors = ovscript_tree_dump::dump_errors(parser);
	ASSERT_FALSE(errors.empty());
	EXPECT_EQ(errors[0], "Too many statement errors. @2:5");

	// Blocks nested past the limit are an error, not a deep recursion.
	std::string nested = "func f():\n";
	std::string indent = "\t";
	for (int i = 0; i < 300; i++) {
		nested += indent + "if a:\n";
		indent += "\t";
	}
	nested += indent + "pass\n";
	EXPECT_EQ(parser.parse(String::utf8(nested.c_str()), "res://t.ov"), ERR_PARSE_ERROR);
	bool found = false;
	for (const std::string &error : ovscript_tree_dump::dump_errors(parser)) {
		found = found || error.rfind("Too many levels of nested blocks.", 0) == 0;
	}
	EXPECT_TRUE(found);
}

TEST(OVScriptParserStatements, LongElifChains) {
	// Every level of the chain ends where the chain ends; a chain whose every
	// branch returns, with an else, returns.
	OVScriptParser parser;
	ASSERT_EQ(parser.parse("func f(a):\n\tif a:\n\t\treturn 1\n\telif a:\n\t\treturn 2\n\telif a:\n\t\treturn 3\n\telse:\n\t\treturn 4\n", "res://t.ov"), OK);
	const OVScriptParser::SuiteNode *body = function_f(parser)->body;
	EXPECT_TRUE(body->has_return);
	const OVScriptParser::IfNode *top = static_cast<const OVScriptParser::IfNode *>(body->statements[0]);
	const OVScriptParser::IfNode *second = static_cast<const OVScriptParser::IfNode *>(top->false_block->statements[0]);
	const OVScriptParser::IfNode *third = static_cast<const OVScriptParser::IfNode *>(second->false_block->statements[0]);
	EXPECT_TRUE(top->false_block->has_return);
	EXPECT_TRUE(second->false_block->has_return);
	for (const OVScriptParser::Node *node : { (const OVScriptParser::Node *)top, (const OVScriptParser::Node *)top->false_block, (const OVScriptParser::Node *)second, (const OVScriptParser::Node *)third }) {
		EXPECT_EQ(node->end_line, 9);
		EXPECT_EQ(node->end_column, 18); // The end of the newline after the last statement.
	}
	EXPECT_EQ(second->start_line, 4);
	EXPECT_EQ(top->false_block->start_line, 4);

	// A chain of many thousand branches is read without recursion and in
	// time that grows with its length.
	std::string source = "func f(a):\n\tif a:\n\t\tpass\n";
	for (int i = 0; i < 50000; i++) {
		source += "\telif a:\n\t\tpass\n";
	}
	ASSERT_EQ(parser.parse(String::utf8(source.c_str()), "res://t.ov"), OK);
	const OVScriptParser::IfNode *chain = static_cast<const OVScriptParser::IfNode *>(function_f(parser)->body->statements[0]);
	int length = 1;
	while (chain->false_block != nullptr) {
		chain = static_cast<const OVScriptParser::IfNode *>(chain->false_block->statements[0]);
		length++;
	}
	EXPECT_EQ(length, 50001);
}

TEST(OVScriptParserMatch, BranchesAndPatterns) {
	expect_bodies({
			{ "match x:\n\t1, 2:\n\t\tpass\n\t\"s\":\n\t\tpass\n\tK.V:\n\t\tpass\n\t_:\n\t\tpass",
					"(suite (match x (branch (pattern (literal int 1)) (pattern (literal int 2)) (suite (pass))) (branch (pattern (literal String \"s\")) (suite (pass))) (branch (pattern (. K V)) (suite (pass))) (branch (wildcard) (suite (pass)))))" },
			{ "match x:\n\t[1, var a, ..]:\n\t\tpass", "(suite (match x (branch (array_pattern (pattern (literal int 1)) (bind a) (rest_pattern)) (suite (pass)))))" },
			{ "match x:\n\t{\"a\": var v, \"b\", ..}:\n\t\tpass", "(suite (match x (branch (dictionary_pattern ((literal String \"a\") (bind v)) ((literal String \"b\")) (<none> (rest_pattern))) (suite (pass)))))" },
			{ "match x:\n\tvar v when v > 1:\n\t\tpass", "(suite (match x (branch (bind v) (when (suite (> v (literal int 1)))) (suite (pass)))))" },
			{ "match x:\n\t[\n\t\t1,\n\t\t2,\n\t]:\n\t\tpass", "(suite (match x (branch (array_pattern (pattern (literal int 1)) (pattern (literal int 2))) (suite (pass)))))" },
			{ "match x:\n\tpass", "(suite (match x))" },
	});

	// Binds are locals of the guard and the block; a match returns when every
	// branch returns and an unguarded catch-all exists.
	OVScriptParser parser;
	ASSERT_EQ(parser.parse("func f(x):\n\tmatch x:\n\t\t[var a, var b] when a > b:\n\t\t\treturn a\n\t\tvar c:\n\t\t\treturn c\n", "res://t.ov"), OK);
	const OVScriptParser::SuiteNode *body = function_f(parser)->body;
	EXPECT_TRUE(body->has_return);
	const OVScriptParser::MatchNode *n_match = static_cast<const OVScriptParser::MatchNode *>(body->statements[0]);
	const OVScriptParser::MatchBranchNode *first = n_match->branches[0];
	EXPECT_EQ(first->guard_body->get_local("b").type, OVScriptParser::SuiteNode::Local::PATTERN_BIND);
	EXPECT_EQ(first->block->get_local("a").type, OVScriptParser::SuiteNode::Local::PATTERN_BIND);
	EXPECT_FALSE(first->has_wildcard);
	EXPECT_TRUE(n_match->branches[1]->has_wildcard);

	ASSERT_EQ(parser.parse("func f(x):\n\tmatch x:\n\t\t1:\n\t\t\treturn 1\n\t\t_ when x:\n\t\t\treturn 2\n", "res://t.ov"), OK);
	EXPECT_FALSE(function_f(parser)->body->has_return); // The catch-all is guarded.
}

TEST(OVScriptParserMatch, PatternErrors) {
	expect_body_errors({
			{ "match x:\n\t[1, .., 2]:\n\t\tpass", { "The \"..\" pattern must be the last element in the pattern array. @3:17" } },
			{ "match x:\n\t{\"a\": ..}:\n\t\tpass", { "The \"..\" pattern cannot be used as a value. @3:15" } },
			{ "match x:\n\t[var a, [var a]]:\n\t\tpass", { "Bind variable name \"a\" was already used in this pattern. @3:22" } },
			{ "match x:\n\t[var a], [var b]:\n\t\tpass", { "Cannot use a variable bind with multiple patterns. @3:24" } },
			{ "match x:\n\t..:\n\t\tpass", { "Rest pattern can only be used inside array and dictionary patterns. @3:9" } },
			{ "match x:\n\t1 pass\n\t2:\n\t\tpass", { "Expected \":\" or \"when\" after \"match\" patterns. @3:9" } },
			{ "match x:\n\t@onready\n\t1:\n\t\tpass", { "Annotation \"@onready\" is not allowed in this level. @3:9" } },
			{ "var x\nmatch 1:\n\tvar x:\n\t\tpass", { "There's already a variable named \"x\" in this scope. @4:13", "No pattern found for \"match\" branch. @4:13" } },
	});
}
