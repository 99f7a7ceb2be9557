// Lambda expressions and their bodies inside expressions.

#include "modules/ovscript/ovscript_parser.h"

using Token = OVScriptTokenizer::Token;

OVScriptParser::ExpressionNode *OVScriptParser::parse_lambda(ExpressionNode *p_previous_operand, bool p_can_assign) {
	LambdaNode *lambda = alloc_node<LambdaNode>();
	lambda->parent_function = current_function;
	lambda->parent_lambda = current_lambda;

	FunctionNode *function = alloc_node<FunctionNode>();
	function->source_lambda = lambda;
	function->is_static = current_function != nullptr ? current_function->is_static : false;

	if (match(Token::TK_IDENTIFIER)) {
		function->identifier = parse_identifier();
	}

	// Inside brackets the tokenizer must still cut the body into lines and
	// indentation: it keeps the body's indentation apart from the code around.
	const bool multiline_context = !multiline_stack.is_empty() && multiline_stack.back()->get();
	push_multiline(false);
	if (multiline_context) {
		tokenizer->push_expression_indented_block();
	}

	push_multiline(true); // The parameter list.
	if (function->identifier != nullptr) {
		consume(Token::TK_PARENTHESIS_OPEN, R"*(Expected opening "(" after lambda name.)*");
	} else {
		consume(Token::TK_PARENTHESIS_OPEN, R"*(Expected opening "(" after "func".)*");
	}

	FunctionNode *previous_function = current_function;
	LambdaNode *previous_lambda = current_lambda;
	current_function = function;
	current_lambda = lambda;

	SuiteNode *body = alloc_node<SuiteNode>();
	body->parent_function = function;
	body->parent_block = current_suite; // The enclosing locals stay visible.

	SuiteNode *previous_suite = current_suite;
	current_suite = body;
	parse_function_signature(function, body, "lambda");
	current_suite = previous_suite;

	const bool previous_in_lambda = in_lambda_body;
	in_lambda_body = true;
	// A loop around the lambda does not reach into its body.
	const bool previous_break_allowed = break_allowed;
	const bool previous_continue_allowed = continue_allowed;
	break_allowed = false;
	continue_allowed = false;

	function->body = parse_suite("lambda declaration", body, true);
	complete_extents(function);
	complete_extents(lambda);

	pop_multiline();

	if (multiline_context) {
		// The body's end leaves line tokens that mean nothing to the
		// expression around the lambda.
		while (current.type == Token::TK_NEWLINE || current.type == Token::TK_INDENT || current.type == Token::TK_DEDENT) {
			current = tokenizer->scan();
		}
		tokenizer->pop_expression_indented_block();
	}

	current_function = previous_function;
	current_lambda = previous_lambda;
	in_lambda_body = previous_in_lambda;
	break_allowed = previous_break_allowed;
	continue_allowed = previous_continue_allowed;
	lambda->function = function;

	return lambda;
}
