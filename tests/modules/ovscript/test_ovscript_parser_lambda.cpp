// Lambdas in the OVScript parser: their trees, bodies on one line or as
// indented blocks (also inside brackets), the function, lambda and block that
// are current while they are read, and what is restored after them.

#include "modules/ovscript/ovscript_parser.h"

#include "support/ovscript_expression_test.h"
#include "support/ovscript_token_writer.h"
#include "support/ovscript_tree_dump.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using P = OVScriptParser;

struct LambdaCase {
	const char *source;
	const char *tree;
	std::vector<std::string> errors;
};

// The first statement of the body of the script's first member function.
const P::Node *first_statement(const P &p_parser, int p_statement = 0) {
	const P::ClassNode *root = p_parser.get_root_class();
	for (const P::ClassNode::Member &member : root->members) {
		if (member.type == P::ClassNode::Member::FUNCTION && member.function->body && member.function->body->statements.size() > p_statement) {
			return member.function->body->statements[p_statement];
		}
	}
	return nullptr;
}

// The lambda that initializes a local variable statement.
const P::LambdaNode *lambda_of(const P::Node *p_statement) {
	if (!p_statement || p_statement->type != P::Node::VARIABLE) {
		return nullptr;
	}
	const P::ExpressionNode *initializer = static_cast<const P::VariableNode *>(p_statement)->initializer;
	return initializer && initializer->type == P::Node::LAMBDA ? static_cast<const P::LambdaNode *>(initializer) : nullptr;
}

} // namespace

TEST(OVScriptParserLambda, Trees) {
	const LambdaCase cases[] = {
		{ "var f = func(): return 1\n",
				"(class (var f (init (lambda (params) (suite (return (literal int 1)))))))", {} },
		{ "var f = func named(a, b: int) -> int: return a\n",
				"(class (var f (init (lambda named (params (param a) (param b (type int))) (returns (type int)) (suite (return a))))))", {} },
		// An indented body.
		{ "func g():\n\tvar f = func(x):\n\t\tx += 1\n\t\treturn x\n\tpass\n",
				"(class (func g (params) (suite (var f (init (lambda (params (param x)) (suite (+= x (literal int 1)) (return x))))) (pass))))", {} },
		// A lambda ends the expression: the statement around it needs no newline.
		{ "func g():\n\tcall(func(): pass, 1)\n",
				"(class (func g (params) (suite (call call (lambda (params) (suite (pass))) (literal int 1)))))", {} },
		// No operator is taken right after a lambda's body: the "+" is left over.
		{ "func g():\n\tcall(func(): pass + 1)\n",
				"(class (func g (params) (suite (call call (lambda (params) (suite (pass)))))))", { "Expected closing \")\" after call arguments. @2:18" } },
		{ "func g():\n\tvar f = (func(): return 1).call()\n",
				"(class (func g (params) (suite (var f (init (call (. (lambda (params) (suite (return (literal int 1)))) call)))))))", {} },
		// An indented body inside brackets; the line tokens after it are dropped.
		{ "func g():\n\tcall(func():\n\t\tprint(1)\n\t\tprint(2)\n\t, 3)\n\tpass\n",
				"(class (func g (params) (suite (call call (lambda (params) (suite (call print (literal int 1)) (call print (literal int 2)))) (literal int 3)) (pass))))", {} },
		{ "var a = [func():\n\treturn 1\n, func(): return 2]\n",
				"(class (var a (init (array (lambda (params) (suite (return (literal int 1)))) (lambda (params) (suite (return (literal int 2))))))))", {} },
		// Lambdas in lambdas.
		{ "var f = func(): return func(): return 1\n",
				"(class (var f (init (lambda (params) (suite (return (lambda (params) (suite (return (literal int 1))))))))))", {} },
		// Errors of the lambda's own and of its signature.
		{ "var f = func: pass\n",
				"(class (var f (init (lambda (params) (suite (pass))))))", { "Expected opening \"(\" after \"func\". @1:9", "Expected parameter name. @1:9", "Expected closing \")\" after lambda parameters. @1:9" } },
		{ "var f = func named: pass\n",
				"(class (var f (init (lambda named (params) (suite (pass))))))", { "Expected opening \"(\" after lambda name. @1:14", "Expected parameter name. @1:14", "Expected closing \")\" after lambda parameters. @1:14" } },
	};
	for (const LambdaCase &c : cases) {
		P parser;
		ErrorCapture capture; // Faults of the parser's own bookkeeping are printed.
		const std::vector<std::string> errors = (parser.parse(String::utf8(c.source), "res://test.ov"), ovscript_expression_test::error_texts(parser));
		EXPECT_TRUE(capture.errors.empty()) << c.source << ": " << (capture.errors.empty() ? "" : capture.texts()[0]);
		EXPECT_EQ(ovscript_tree_dump::dump_tree(parser), c.tree) << c.source;
		EXPECT_EQ(errors, c.errors) << c.source;
	}
}

TEST(OVScriptParserLambda, FunctionContext) {
	// Static functions make static lambdas, and "self" in them is reported.
	{
		P parser;
		parser.parse("static func s():\n\tvar f = func(): return self\n", "res://test.ov");
		EXPECT_EQ(ovscript_expression_test::error_messages(parser), std::vector<std::string>{ "Cannot use \"self\" inside a static function." });
		const P::LambdaNode *lambda = lambda_of(first_statement(parser));
		ASSERT_NE(lambda, nullptr);
		EXPECT_TRUE(lambda->function->is_static);
		EXPECT_EQ(lambda->function->source_lambda, lambda);
		EXPECT_EQ(lambda->parent_lambda, nullptr);
		EXPECT_EQ(lambda->parent_function->identifier->name, StringName("s"));
	}
	// "await" marks the lambda's function, not the enclosing one.
	{
		P parser;
		parser.parse("func g():\n\tvar f = func(): await sig\n", "res://test.ov");
		EXPECT_TRUE(parser.get_errors().is_empty());
		const P::LambdaNode *lambda = lambda_of(first_statement(parser));
		ASSERT_NE(lambda, nullptr);
		EXPECT_TRUE(lambda->function->is_coroutine);
		EXPECT_FALSE(lambda->parent_function->is_coroutine);
		EXPECT_FALSE(lambda->function->is_static);
	}
	// A super call in a named lambda calls the lambda's name.
	{
		P parser;
		parser.parse("func g():\n\tvar f = func h(): super()\n", "res://test.ov");
		EXPECT_EQ(ovscript_tree_dump::dump_node(first_statement(parser)), "(var f (init (lambda h (params) (suite (super_call h)))))");
	}
}

TEST(OVScriptParserLambda, LoopsDoNotReachIntoTheBody) {
	P parser;
	parser.parse("func g():\n"
				 "\tfor i in x:\n"
				 "\t\tvar f = func():\n"
				 "\t\t\tbreak\n"
				 "\t\t\tcontinue\n"
				 "\t\tbreak\n"
				 "\t\tcontinue\n",
			"res://test.ov");
	EXPECT_EQ(ovscript_expression_test::error_texts(parser), (std::vector<std::string>{ "Cannot use \"break\" outside of a loop. @4:13", "Cannot use \"continue\" outside of a loop. @5:13" }));
}

TEST(OVScriptParserLambda, EnclosingLocalsAreVisible) {
	P parser;
	parser.parse("func g(p):\n"
				 "\tvar v = 1\n"
				 "\tvar f = func(q): return v + p + q\n",
			"res://test.ov");
	ASSERT_TRUE(parser.get_errors().is_empty());
	const P::LambdaNode *lambda = lambda_of(first_statement(parser, 1));
	ASSERT_NE(lambda, nullptr);
	const P::Node *statement = lambda->function->body->statements[0];
	ASSERT_EQ(statement->type, P::Node::RETURN);
	// ((v + p) + q)
	const P::BinaryOpNode *sum = static_cast<const P::BinaryOpNode *>(static_cast<const P::ReturnNode *>(statement)->return_value);
	const P::BinaryOpNode *inner = static_cast<const P::BinaryOpNode *>(sum->left_operand);
	const P::IdentifierNode *v = static_cast<const P::IdentifierNode *>(inner->left_operand);
	const P::IdentifierNode *p = static_cast<const P::IdentifierNode *>(inner->right_operand);
	const P::IdentifierNode *q = static_cast<const P::IdentifierNode *>(sum->right_operand);
	EXPECT_EQ(v->source, P::IdentifierNode::LOCAL_VARIABLE);
	EXPECT_EQ(v->variable_source->usages, 1);
	EXPECT_EQ(p->source, P::IdentifierNode::FUNCTION_PARAMETER);
	EXPECT_EQ(p->source_function, lambda->parent_function);
	EXPECT_EQ(q->source, P::IdentifierNode::FUNCTION_PARAMETER);
	EXPECT_EQ(q->source_function, lambda->function);
	// The lambda's body hangs below the block it was written in.
	EXPECT_EQ(lambda->function->body->parent_block, lambda->parent_function->body);
	EXPECT_EQ(lambda->function->body->parent_function, lambda->function);
}

TEST(OVScriptParserLambda, NestedLambdasRestoreTheirParents) {
	P parser;
	parser.parse("func g():\n"
				 "\tvar f = func():\n"
				 "\t\tvar h = func(): return 1\n"
				 "\t\treturn h\n"
				 "\tvar k = func(): return 2\n",
			"res://test.ov");
	ASSERT_TRUE(parser.get_errors().is_empty());
	const P::LambdaNode *outer = lambda_of(first_statement(parser, 0));
	const P::LambdaNode *after = lambda_of(first_statement(parser, 1));
	ASSERT_NE(outer, nullptr);
	ASSERT_NE(after, nullptr);
	const P::LambdaNode *inner = lambda_of(outer->function->body->statements[0]);
	ASSERT_NE(inner, nullptr);
	EXPECT_EQ(inner->parent_lambda, outer);
	EXPECT_EQ(inner->parent_function, outer->function);
	// After the outer lambda ends, the enclosing function is current again.
	EXPECT_EQ(after->parent_lambda, nullptr);
	EXPECT_EQ(after->parent_function, outer->parent_function);
}

TEST(OVScriptParserLambda, IndentedBodiesInBracketsFromBinaryTokens) {
	const char *sources[] = {
		"func g():\n\tcall(func():\n\t\tprint(1)\n\t\tif x:\n\t\t\treturn 2\n\t, 3)\n\tpass\n",
		"var a = [func():\n\treturn 1\n, func(): return 2]\nvar b = {k = func(x):\n\tpass\n}\n",
		"func g():\n\tvar f = func():\n\t\tcall(func():\n\t\t\treturn 1\n\t\t)\n\treturn f\n",
	};
	for (const char *source : sources) {
		P text;
		ASSERT_EQ(text.parse(String::utf8(source), "res://test.ov"), OK) << source << ovscript_expression_test::error_messages(text)[0];
		const std::string expected = ovscript_tree_dump::dump_tree(text);

		P binary;
		const Vector<uint8_t> stream = ovscript_token_writer::stream_bytes(ovscript_token_writer::body_from_text(String::utf8(source)).bytes(), false);
		EXPECT_EQ(binary.parse_binary_tokens(stream, "res://test.ov"), OK) << source;
		EXPECT_EQ(ovscript_tree_dump::dump_tree(binary), expected) << source;
	}
}
