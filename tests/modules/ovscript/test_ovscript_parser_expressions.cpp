// The expression loop of the OVScript parser: precedence and associativity
// over the rule table, the operator forms with their errors, names bound to
// locals, and the nesting limit.

#include "modules/ovscript/ovscript_parser.h"

#include "support/ovscript_expression_test.h"
#include "support/ovscript_parser_test_access.h"
#include "support/ovscript_tree_dump.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Token = OVScriptTokenizer::Token;

namespace {

using Access = OVScriptParserTestAccess;
using ovscript_expression_test::parse_one;

struct ExpressionCase {
	const char *source;
	const char *tree;
};

} // namespace

TEST(OVScriptParserExpressions, PrecedenceAndAssociativity) {
	const ExpressionCase cases[] = {
		// Levels from loose to tight.
		{ "a + b * c - d", "(- (+ a (* b c)) d)" },
		{ "a or b and c", "(or a (and b c))" },
		{ "a || b && c", "(or a (and b c))" },
		{ "a and b or c and d", "(or (and a b) (and c d))" },
		{ "a in b == c", "(in a (== b c))" },
		{ "a == b | c", "(== a (| b c))" },
		{ "a | b ^ c & d", "(| a (^ b (& c d)))" },
		{ "a & b << c", "(& a (<< b c))" },
		{ "a << b + c", "(<< a (+ b c))" },
		{ "a >> b - c", "(>> a (- b c))" },
		{ "a + b % c", "(+ a (% b c))" },
		{ "a / b ** c", "(/ a (** b c))" },
		// Every binary operator groups to the left, power and comparisons included.
		{ "x - y - z", "(- (- x y) z)" },
		{ "x / y * z % w", "(% (* (/ x y) z) w)" },
		{ "a ** b ** c", "(** (** a b) c)" },
		{ "a < b < c", "(< (< a b) c)" },
		{ "a != b >= c <= d > e", "(> (<= (>= (!= a b) c) d) e)" },
		// The conditional nests to the right in its else-branch.
		{ "a if b else c", "(?: b a c)" },
		{ "a if b else c if d else e", "(?: b a (?: d c e))" },
		{ "a or b if c or d else e", "(?: (or c d) (or a b) e)" },
		// Operand levels of the prefix operators.
		// A sign apart from its number is an operator: the parser folds nothing.
		{ "- 2 ** 2", "(- (** (literal int 2) (literal int 2)))" },
		{ "-x * y", "(* (- x) y)" },
		{ "+x", "(+ x)" },
		{ "~x ** y", "(~ (** x y))" },
		{ "~x + y", "(+ (~ x) y)" },
		{ "- - x", "(- (- x))" },
		{ "not x == y", "(not (== x y))" },
		{ "not x in y", "(not (in x y))" },
		{ "not x and y", "(and (not x) y)" },
		{ "!x or y", "(or (not x) y)" },
		{ "x not in y", "(not (in x y))" },
		{ "x not in y == z", "(not (in x (== y z)))" },
		{ "a and x not in y", "(and a (not (in x y)))" },
		// Chains of access from left to right.
		{ "x.y(z)[w]", "([] (call (. x y) z) w)" },
		{ "await x.y(z)[w]", "(await ([] (call (. x y) z) w))" },
		{ "await a + b", "(+ (await a) b)" },
		{ "-a.b", "(- (. a b))" },
		// Parentheses make no node.
		{ "(a + b) * c", "(* (+ a b) c)" },
		{ "((a))", "a" },
		// Names and words that are names at the start of an expression.
		{ "PI + TAU", "(+ PI TAU)" },
		{ "INF * NAN", "(* INF NAN)" },
		{ "match - when", "(- match when)" },
		{ "self", "self" },
		// Literals are kept as read; nothing is folded.
		{ "1 + 2", "(+ (literal int 1) (literal int 2))" },
		{ "\"s\" % 1.5", "(% (literal String \"s\") (literal float 1.5))" },
		{ "true or null", "(or (literal bool true) (literal Nil <null>))" },
	};
	for (const ExpressionCase &c : cases) {
		Access access;
		const ovscript_expression_test::Result result = parse_one(access, c.source);
		EXPECT_EQ(result.tree, c.tree) << c.source;
		EXPECT_TRUE(result.errors.empty()) << c.source << ": " << (result.errors.empty() ? "" : result.errors[0]);
		EXPECT_EQ(result.rest, "Newline") << c.source;
	}
}

TEST(OVScriptParserExpressions, OperatorCodes) {
	struct OperatorCase {
		const char *source;
		OVScriptParser::Node::Type type;
		int operation;
		Variant::Operator variant_op;
	};
	using P = OVScriptParser;
	const OperatorCase cases[] = {
		{ "+a", P::Node::UNARY_OPERATOR, P::UnaryOpNode::OP_POSITIVE, Variant::OP_POSITIVE },
		{ "-a", P::Node::UNARY_OPERATOR, P::UnaryOpNode::OP_NEGATIVE, Variant::OP_NEGATE },
		{ "~a", P::Node::UNARY_OPERATOR, P::UnaryOpNode::OP_COMPLEMENT, Variant::OP_BIT_NEGATE },
		{ "not a", P::Node::UNARY_OPERATOR, P::UnaryOpNode::OP_LOGIC_NOT, Variant::OP_NOT },
		{ "!a", P::Node::UNARY_OPERATOR, P::UnaryOpNode::OP_LOGIC_NOT, Variant::OP_NOT },
		{ "a not in b", P::Node::UNARY_OPERATOR, P::UnaryOpNode::OP_LOGIC_NOT, Variant::OP_NOT },
		{ "a + b", P::Node::BINARY_OPERATOR, P::BinaryOpNode::OP_ADDITION, Variant::OP_ADD },
		{ "a - b", P::Node::BINARY_OPERATOR, P::BinaryOpNode::OP_SUBTRACTION, Variant::OP_SUBTRACT },
		{ "a * b", P::Node::BINARY_OPERATOR, P::BinaryOpNode::OP_MULTIPLICATION, Variant::OP_MULTIPLY },
		{ "a / b", P::Node::BINARY_OPERATOR, P::BinaryOpNode::OP_DIVISION, Variant::OP_DIVIDE },
		{ "a % b", P::Node::BINARY_OPERATOR, P::BinaryOpNode::OP_MODULO, Variant::OP_MODULE },
		{ "a ** b", P::Node::BINARY_OPERATOR, P::BinaryOpNode::OP_POWER, Variant::OP_POWER },
		{ "a << b", P::Node::BINARY_OPERATOR, P::BinaryOpNode::OP_BIT_LEFT_SHIFT, Variant::OP_SHIFT_LEFT },
		{ "a >> b", P::Node::BINARY_OPERATOR, P::BinaryOpNode::OP_BIT_RIGHT_SHIFT, Variant::OP_SHIFT_RIGHT },
		{ "a & b", P::Node::BINARY_OPERATOR, P::BinaryOpNode::OP_BIT_AND, Variant::OP_BIT_AND },
		{ "a | b", P::Node::BINARY_OPERATOR, P::BinaryOpNode::OP_BIT_OR, Variant::OP_BIT_OR },
		{ "a ^ b", P::Node::BINARY_OPERATOR, P::BinaryOpNode::OP_BIT_XOR, Variant::OP_BIT_XOR },
		{ "a and b", P::Node::BINARY_OPERATOR, P::BinaryOpNode::OP_LOGIC_AND, Variant::OP_AND },
		{ "a && b", P::Node::BINARY_OPERATOR, P::BinaryOpNode::OP_LOGIC_AND, Variant::OP_AND },
		{ "a or b", P::Node::BINARY_OPERATOR, P::BinaryOpNode::OP_LOGIC_OR, Variant::OP_OR },
		{ "a || b", P::Node::BINARY_OPERATOR, P::BinaryOpNode::OP_LOGIC_OR, Variant::OP_OR },
		{ "a in b", P::Node::BINARY_OPERATOR, P::BinaryOpNode::OP_CONTENT_TEST, Variant::OP_IN },
		{ "a == b", P::Node::BINARY_OPERATOR, P::BinaryOpNode::OP_COMP_EQUAL, Variant::OP_EQUAL },
		{ "a != b", P::Node::BINARY_OPERATOR, P::BinaryOpNode::OP_COMP_NOT_EQUAL, Variant::OP_NOT_EQUAL },
		{ "a < b", P::Node::BINARY_OPERATOR, P::BinaryOpNode::OP_COMP_LESS, Variant::OP_LESS },
		{ "a <= b", P::Node::BINARY_OPERATOR, P::BinaryOpNode::OP_COMP_LESS_EQUAL, Variant::OP_LESS_EQUAL },
		{ "a > b", P::Node::BINARY_OPERATOR, P::BinaryOpNode::OP_COMP_GREATER, Variant::OP_GREATER },
		{ "a >= b", P::Node::BINARY_OPERATOR, P::BinaryOpNode::OP_COMP_GREATER_EQUAL, Variant::OP_GREATER_EQUAL },
		{ "a = b", P::Node::ASSIGNMENT, P::AssignmentNode::OP_NONE, Variant::OP_MAX },
		{ "a += b", P::Node::ASSIGNMENT, P::AssignmentNode::OP_ADDITION, Variant::OP_ADD },
		{ "a -= b", P::Node::ASSIGNMENT, P::AssignmentNode::OP_SUBTRACTION, Variant::OP_SUBTRACT },
		{ "a *= b", P::Node::ASSIGNMENT, P::AssignmentNode::OP_MULTIPLICATION, Variant::OP_MULTIPLY },
		{ "a /= b", P::Node::ASSIGNMENT, P::AssignmentNode::OP_DIVISION, Variant::OP_DIVIDE },
		{ "a %= b", P::Node::ASSIGNMENT, P::AssignmentNode::OP_MODULO, Variant::OP_MODULE },
		{ "a **= b", P::Node::ASSIGNMENT, P::AssignmentNode::OP_POWER, Variant::OP_POWER },
		{ "a <<= b", P::Node::ASSIGNMENT, P::AssignmentNode::OP_BIT_SHIFT_LEFT, Variant::OP_SHIFT_LEFT },
		{ "a >>= b", P::Node::ASSIGNMENT, P::AssignmentNode::OP_BIT_SHIFT_RIGHT, Variant::OP_SHIFT_RIGHT },
		{ "a &= b", P::Node::ASSIGNMENT, P::AssignmentNode::OP_BIT_AND, Variant::OP_BIT_AND },
		{ "a |= b", P::Node::ASSIGNMENT, P::AssignmentNode::OP_BIT_OR, Variant::OP_BIT_OR },
		{ "a ^= b", P::Node::ASSIGNMENT, P::AssignmentNode::OP_BIT_XOR, Variant::OP_BIT_XOR },
	};
	for (const OperatorCase &c : cases) {
		Access access;
		access.start(c.source);
		const P::ExpressionNode *node = access.parse_expression(true);
		ASSERT_NE(node, nullptr) << c.source;
		ASSERT_EQ(node->type, c.type) << c.source;
		EXPECT_TRUE(access.parser.get_errors().is_empty()) << c.source;
		switch (node->type) {
			case P::Node::UNARY_OPERATOR:
				EXPECT_EQ((int)static_cast<const P::UnaryOpNode *>(node)->operation, c.operation) << c.source;
				EXPECT_EQ(static_cast<const P::UnaryOpNode *>(node)->variant_op, c.variant_op) << c.source;
				break;
			case P::Node::BINARY_OPERATOR:
				EXPECT_EQ((int)static_cast<const P::BinaryOpNode *>(node)->operation, c.operation) << c.source;
				EXPECT_EQ(static_cast<const P::BinaryOpNode *>(node)->variant_op, c.variant_op) << c.source;
				break;
			default:
				EXPECT_EQ((int)static_cast<const P::AssignmentNode *>(node)->operation, c.operation) << c.source;
				EXPECT_EQ(static_cast<const P::AssignmentNode *>(node)->variant_op, c.variant_op) << c.source;
				break;
		}
	}
}

TEST(OVScriptParserExpressions, ErrorsAndRecovery) {
	struct ErrorCase {
		const char *source;
		bool can_assign;
		const char *tree;
		std::vector<std::string> errors;
		const char *rest;
	};
	const ErrorCase cases[] = {
		// A token that cannot begin an expression: nothing consumed, nothing reported.
		{ "", false, "<null>", {}, "End of file" },
		{ ",", false, "<null>", {}, "," },
		{ "= 1", false, "<null>", {}, "=" },
		{ "else", false, "<null>", {}, "else" },
		{ ":", false, "<null>", {}, ":" },
		// Missing operands.
		{ "not", false, "(not <null>)", { "Expected expression after \"not\" operator. @1:1" }, "Newline" },
		{ "!", false, "(not <null>)", { "Expected expression after \"!\" operator. @1:1" }, "Newline" },
		{ "x - -", false, "(- x (- <null>))", { "Expected expression after \"-\" operator. @1:5" }, "Newline" },
		{ "+, x", false, "(+ <null>)", { "Expected expression after \"+\" operator. @1:1" }, "," },
		{ "~", false, "(~ <null>)", { "Expected expression after \"~\" operator. @1:1" }, "Newline" },
		{ "a **", false, "(** a <null>)", { "Expected expression after \"**\" operator. @1:3" }, "Newline" },
		{ "a and", false, "(and a <null>)", { "Expected expression after \"and\" operator. @1:3" }, "Newline" },
		// "not" without "in".
		{ "x not y", false, "(not <null>)", { "Expected \"in\" after \"not\" in content-test operator. @1:3" }, "Newline" },
		{ "x not", false, "(not <null>)", { "Expected \"in\" after \"not\" in content-test operator. @1:3", "Expected expression after \"not\" operator. @1:3" }, "Newline" },
		// The conditional.
		{ "a if", false, "(?: <null> a <null>)", { "Expected expression as ternary condition after \"if\". @1:3", "Expected \"else\" after ternary operator condition. @1:3", "Expected expression after \"else\". @1:3" }, "Newline" },
		{ "a if b c", false, "(?: b a c)", { "Expected \"else\" after ternary operator condition. @1:6" }, "Newline" },
		{ "a if b else", false, "(?: b a <null>)", { "Expected expression after \"else\". @1:8" }, "Newline" },
		// Assignments.
		{ "a = 1", false, "(literal int 1)", { "Assignment is not allowed inside an expression. @1:3" }, "Newline" },
		{ "f() = 1", true, "(literal int 1)", { "Only identifier, attribute access, and subscription access can be used as assignment target. @1:5" }, "Newline" },
		{ "a = b = c", true, "(= a c)", { "Assignment is not allowed inside an expression. @1:7" }, "Newline" },
		{ "a +=", true, "(+= a <null>)", { "Expected an expression after \"=\". @1:3" }, "Newline" },
		{ "a <<= ,", true, "(<<= a <null>)", { "Expected an expression after \"=\". @1:3" }, "," },
		// Parentheses.
		{ "()", false, "<null>", { "Expected grouping expression. @1:1" }, ")" },
		{ "(a", false, "a", { "Expected closing \")\" after grouping expression. @1:2" }, "End of file" },
		// Forms that only report.
		{ "yield(x)", false, "<null>", { "\"yield\" was removed in Orvex 4. Use \"await\" instead. @1:1" }, "(" },
		{ "c ? a : b", false, "c", { "Unexpected \"?\" in source. If you want a ternary operator, use \"truthy_value if true_condition else falsy_value\". @1:3" }, "Identifier" },
		{ "await", false, "(await <null>)", { "Expected signal or coroutine after \"await\". @1:1" }, "Newline" },
	};
	for (const ErrorCase &c : cases) {
		Access access;
		const ovscript_expression_test::Result result = parse_one(access, c.source, c.can_assign);
		EXPECT_EQ(result.tree, c.tree) << c.source;
		EXPECT_EQ(result.errors, c.errors) << c.source;
		EXPECT_EQ(result.rest, c.rest) << c.source;
		// Every bracket pushed has been popped again.
		EXPECT_EQ(access.multiline_depth(), 1u) << c.source;
		EXPECT_EQ(access.nesting_depth(), 0) << c.source;
	}
}

TEST(OVScriptParserExpressions, AssignmentTargetsAndStopOnAssign) {
	const ExpressionCase statement_cases[] = {
		{ "a = 1", "(= a (literal int 1))" },
		{ "a.b = 1", "(= (. a b) (literal int 1))" },
		{ "a[0] = 1", "(= ([] a (literal int 0)) (literal int 1))" },
		{ "a.b[c].d -= e + f", "(-= (. ([] (. a b) c) d) (+ e f))" },
		{ "a = b if c else d", "(= a (?: c b d))" },
	};
	for (const ExpressionCase &c : statement_cases) {
		Access access;
		const ovscript_expression_test::Result result = parse_one(access, c.source, true);
		EXPECT_EQ(result.tree, c.tree) << c.source;
		EXPECT_TRUE(result.errors.empty()) << c.source;
	}

	// With stop_on_assign only a plain "=" ends the expression.
	Access stop;
	ovscript_expression_test::Result result = parse_one(stop, "a = 1", false, true);
	EXPECT_EQ(result.tree, "a");
	EXPECT_EQ(result.rest, "=");
	EXPECT_TRUE(result.errors.empty());

	Access compound;
	result = parse_one(compound, "a += 1", false, true);
	EXPECT_EQ(result.tree, "(literal int 1)");
	EXPECT_EQ(result.errors, std::vector<std::string>{ "Assignment is not allowed inside an expression. @1:3" });
}

TEST(OVScriptParserExpressions, ExtentsOfInfixNodesStartAtTheLeftOperand) {
	Access access;
	access.start("foo +\tbar * (2)\n");
	const OVScriptParser::ExpressionNode *node = access.parse_expression(false);
	ASSERT_NE(node, nullptr);
	ASSERT_EQ(node->type, OVScriptParser::Node::BINARY_OPERATOR);
	const OVScriptParser::BinaryOpNode *sum = static_cast<const OVScriptParser::BinaryOpNode *>(node);
	EXPECT_EQ(sum->start_column, sum->left_operand->start_column);
	EXPECT_EQ(sum->start_column, 1);
	// The grouped literal does not cover its parentheses, the product ends at the last one.
	const OVScriptParser::BinaryOpNode *product = static_cast<const OVScriptParser::BinaryOpNode *>(sum->right_operand);
	EXPECT_EQ(product->start_column, product->left_operand->start_column);
	EXPECT_EQ(product->right_operand->end_column, product->right_operand->start_column + 1);
	EXPECT_EQ(product->end_column, sum->end_column);
	EXPECT_EQ(sum->end_column, product->right_operand->end_column + 1);
	EXPECT_EQ(access.open_nodes(), 0u);
}

TEST(OVScriptParserExpressions, NamesBindToTheLocalsOfEnclosingBlocks) {
	using P = OVScriptParser;
	Access access;
	P::FunctionNode *function = access.alloc<P::FunctionNode>();
	P::SuiteNode *outer = access.alloc<P::SuiteNode>();
	P::SuiteNode *inner = access.alloc<P::SuiteNode>();
	inner->parent_block = outer;

	auto name = [&](const char *p_name) {
		P::IdentifierNode *identifier = access.alloc<P::IdentifierNode>();
		identifier->name = p_name;
		access.complete(identifier);
		return identifier;
	};
	P::ConstantNode *constant = access.alloc<P::ConstantNode>();
	constant->identifier = name("k");
	P::VariableNode *variable = access.alloc<P::VariableNode>();
	variable->identifier = name("v");
	P::ParameterNode *parameter = access.alloc<P::ParameterNode>();
	parameter->identifier = name("p");
	P::IdentifierNode *iterator = name("i");
	P::IdentifierNode *bind = name("b");
	access.complete(parameter);
	access.complete(variable);
	access.complete(constant);
	access.complete(inner);
	access.complete(outer);
	access.complete(function);

	outer->add_local(parameter, function);
	outer->add_local(constant, function);
	outer->add_local(iterator, function, P::SuiteNode::Local::FOR_VARIABLE);
	inner->add_local(variable, function);
	inner->add_local(bind, function, P::SuiteNode::Local::PATTERN_BIND);

	access.current_suite() = inner;
	access.start("k + v + p + i + b + k + unknown");
	const P::ExpressionNode *node = access.parse_expression(false);
	ASSERT_NE(node, nullptr);
	EXPECT_TRUE(access.parser.get_errors().is_empty());

	// The operands from the right: the sum nests to the left.
	std::vector<const P::IdentifierNode *> names;
	while (node->type == P::Node::BINARY_OPERATOR) {
		names.insert(names.begin(), static_cast<const P::IdentifierNode *>(static_cast<const P::BinaryOpNode *>(node)->right_operand));
		node = static_cast<const P::BinaryOpNode *>(node)->left_operand;
	}
	names.insert(names.begin(), static_cast<const P::IdentifierNode *>(node));
	ASSERT_EQ(names.size(), 7u);

	struct Binding {
		P::IdentifierNode::Source source;
		const void *slot;
		const void *expected;
	};
	const Binding bindings[] = {
		{ P::IdentifierNode::LOCAL_CONSTANT, names[0]->constant_source, constant },
		{ P::IdentifierNode::LOCAL_VARIABLE, names[1]->variable_source, variable },
		{ P::IdentifierNode::FUNCTION_PARAMETER, names[2]->parameter_source, parameter },
		{ P::IdentifierNode::LOCAL_ITERATOR, names[3]->bind_source, iterator },
		{ P::IdentifierNode::LOCAL_BIND, names[4]->bind_source, bind },
	};
	for (size_t i = 0; i < std::size(bindings); i++) {
		EXPECT_EQ(names[i]->source, bindings[i].source) << i;
		EXPECT_EQ(bindings[i].slot, bindings[i].expected) << i;
		EXPECT_EQ(names[i]->source_function, function) << i;
		EXPECT_EQ(names[i]->suite, inner) << i;
	}
	EXPECT_EQ(constant->usages, 2);
	EXPECT_EQ(variable->usages, 1);
	EXPECT_EQ(parameter->usages, 1);
	EXPECT_EQ(iterator->usages, 1);
	EXPECT_EQ(bind->usages, 1);
	EXPECT_EQ(names[6]->source, P::IdentifierNode::UNDEFINED_SOURCE);
	EXPECT_EQ(names[6]->source_function, nullptr);

	// The enclosing block does not see the inner block's locals.
	Access outside;
	outside.current_suite() = outer;
	outside.start("v");
	const P::ExpressionNode *unbound = outside.parse_expression(false);
	ASSERT_NE(unbound, nullptr);
	EXPECT_EQ(static_cast<const P::IdentifierNode *>(unbound)->source, P::IdentifierNode::UNDEFINED_SOURCE);
	EXPECT_EQ(variable->usages, 1);
}

TEST(OVScriptParserExpressions, InternalFaultsGoToTheErrorPrinter) {
	using P = OVScriptParser;
	// A local whose kind was never set.
	Access access;
	P::SuiteNode *suite = access.alloc<P::SuiteNode>();
	access.complete(suite);
	P::SuiteNode::Local broken;
	broken.name = "ghost";
	suite->locals.push_back(broken);
	suite->locals_indices.insert("ghost", 0);
	access.current_suite() = suite;
	access.start("ghost");
	{
		ErrorCapture capture;
		EXPECT_EQ(access.parse_expression(false), nullptr);
		EXPECT_EQ(count_text(capture, "Undefined local found."), 1);
	}
	// A name asked for after a token that is none.
	access.advance();
	{
		ErrorCapture capture;
		EXPECT_EQ(access.parse_identifier(), nullptr);
		EXPECT_EQ(count_text(capture, "Parser bug: parsing identifier node without identifier token."), 1);
	}
	EXPECT_TRUE(access.parser.get_errors().is_empty());
}

TEST(OVScriptParserExpressions, SelfAndAwaitInFunctions) {
	using P = OVScriptParser;
	Access access;
	P::ClassNode *owner = access.alloc<P::ClassNode>();
	P::FunctionNode *function = access.alloc<P::FunctionNode>();
	access.complete(function);
	access.complete(owner);
	function->is_static = true;
	access.current_class() = owner;
	access.current_function() = function;

	ovscript_expression_test::Result result = parse_one(access, "self.x");
	EXPECT_EQ(result.tree, "(. self x)");
	EXPECT_EQ(result.errors, std::vector<std::string>{ "Cannot use \"self\" inside a static function. @1:1" });
	EXPECT_FALSE(function->is_coroutine);

	// "await" makes the function a coroutine, also without an operand.
	Access awaiting;
	awaiting.current_function() = function;
	result = parse_one(awaiting, "await");
	EXPECT_EQ(result.tree, "(await <null>)");
	EXPECT_TRUE(function->is_coroutine);

	// Outside any function "await" marks nothing and "self" is allowed.
	Access outside;
	outside.current_class() = owner;
	outside.start("await self");
	const P::ExpressionNode *node = outside.parse_expression(false);
	ASSERT_NE(node, nullptr);
	const P::SelfNode *self = static_cast<const P::SelfNode *>(static_cast<const P::AwaitNode *>(node)->to_await);
	EXPECT_EQ(self->current_class, owner);
	EXPECT_TRUE(outside.parser.get_errors().is_empty());
}

TEST(OVScriptParserExpressions, DeepNestingIsAnErrorNotAStackOverflow) {
	const int max = Access::max_nesting_depth();

	// Each level of brackets or prefix operators is one level of the limit.
	struct NestingCase {
		std::string open;
		std::string close;
		const char *inner;
	};
	const NestingCase cases[] = {
		{ "[", "]", "" },
		{ "(", ")", "x" },
		{ "{", ": 1}", "k" },
		{ "-", "", "x" },
		{ "not ", "", "x" },
	};
	for (const NestingCase &c : cases) {
		auto nested = [&](int p_depth) {
			std::string open, close;
			for (int i = 0; i < p_depth; i++) {
				open += c.open;
				close += c.close;
			}
			return "var x = " + open + c.inner + close + "\n";
		};
		// The innermost operand is a level too, except in an empty array.
		const int fitting = std::string(c.inner).empty() ? max : max - 1;
		OVScriptParser fits;
		EXPECT_EQ(fits.parse(String::utf8(nested(fitting).c_str()), "res://test.ov"), OK) << c.open;
		EXPECT_TRUE(fits.get_errors().is_empty()) << c.open;

		OVScriptParser too_deep;
		EXPECT_EQ(too_deep.parse(String::utf8(nested(fitting + 1).c_str()), "res://test.ov"), ERR_PARSE_ERROR) << c.open;
		ASSERT_FALSE(too_deep.get_errors().is_empty()) << c.open;
		EXPECT_EQ(to_std(too_deep.get_errors().front()->get().message), "Too many levels of nested expressions.") << c.open;
	}

	// A line of 100,000 openings, then a good declaration: in expressions,
	// types and patterns alike.
	struct LineCase {
		const char *before;
		const char *open;
		const char *message;
		int line;
	};
	const LineCase lines[] = {
		{ "var x = ", "[", "Too many levels of nested expressions.", 1 },
		{ "var x = ", "(", "Too many levels of nested expressions.", 1 },
		{ "var x = ", "{", "Too many levels of nested expressions.", 1 },
		{ "var x = ", "-", "Too many levels of nested expressions.", 1 },
		{ "var x = ", "not ", "Too many levels of nested expressions.", 1 },
		{ "var x = ", "f(", "Too many levels of nested expressions.", 1 },
		{ "var x = ", "a if b else ", "Too many levels of nested expressions.", 1 },
		{ "var x: ", "Array[", "Too many levels of nested types.", 1 },
		{ "func f():\n\tmatch x:\n\t\t", "[", "Too many levels of nested patterns.", 3 },
	};
	for (const LineCase &c : lines) {
		std::string text = c.before;
		for (int i = 0; i < 100000; i++) {
			text += c.open;
		}
		text += "\nvar y = 1\n";
		OVScriptParser parser;
		EXPECT_EQ(parser.parse(String::utf8(text.c_str()), "res://test.ov"), ERR_PARSE_ERROR) << c.open;
		ASSERT_FALSE(parser.get_errors().is_empty()) << c.open;
		EXPECT_EQ(to_std(parser.get_errors().front()->get().message), c.message) << c.open;
		EXPECT_EQ(parser.get_errors().front()->get().line, c.line) << c.open;
	}
}

TEST(OVScriptParserExpressions, CastsAndTypeTests) {
	struct TypeCase {
		const char *source;
		const char *tree;
		std::vector<std::string> errors;
		const char *rest;
	};
	const TypeCase cases[] = {
		{ "x as int", "(as x (type int))", {}, "Newline" },
		{ "x as Array[int] + 1", "(+ (as x (type Array (type int))) (literal int 1))", {}, "Newline" },
		{ "x is Node", "(is x (type Node))", {}, "Newline" },
		{ "x is not Node.Inner", "(not (is x (type Node.Inner)))", {}, "Newline" },
		// "await" takes no type test; "is" binds tighter than "**"; "as" looser than the conditional.
		{ "await x is T", "(is (await x) (type T))", {}, "Newline" },
		{ "x ** y is T", "(** x (is y (type T)))", {}, "Newline" },
		{ "a if b else c as T", "(as (?: b a c) (type T))", {}, "Newline" },
		{ "not x is T", "(not (is x (type T)))", {}, "Newline" },
		// No type: the cast is dropped, the test is kept.
		{ "x as 5", "x", { "Expected type specifier after \"as\". @1:3" }, "Literal" },
		{ "x as void", "x", { "\"void\" is only allowed for a function return type. @1:6", "Expected type specifier after \"as\". @1:6" }, "Newline" },
		{ "x is", "(is x )", { "Expected type specifier after \"is\". @1:3" }, "Newline" },
		{ "x is not", "(not (is x ))", { "Expected type specifier after \"is not\". @1:6" }, "Newline" },
	};
	for (const TypeCase &c : cases) {
		Access access;
		const ovscript_expression_test::Result result = parse_one(access, c.source);
		EXPECT_EQ(result.tree, c.tree) << c.source;
		EXPECT_EQ(result.errors, c.errors) << c.source;
		EXPECT_EQ(result.rest, c.rest) << c.source;
		EXPECT_EQ(access.open_nodes(), 0u) << c.source;
	}
}
