// Expressions: the precedence loop over the rule table, identifiers, literals and operators.

#include "modules/ovscript/ovscript_parser.h"

#include "core/string/print_string.h"

using Token = OVScriptTokenizer::Token;

/* The rule table */

OVScriptParser::ParseRule *OVScriptParser::get_rule(Token::Type p_token_type) {
	// One row per token type, in the order of the token enumeration.
	static ParseRule rules[] = {
		{ nullptr, nullptr, PREC_NONE }, // TK_EMPTY
		{ nullptr, nullptr, PREC_NONE }, // TK_ANNOTATION
		{ &OVScriptParser::parse_identifier, nullptr, PREC_NONE }, // TK_IDENTIFIER
		{ &OVScriptParser::parse_literal, nullptr, PREC_NONE }, // TK_LITERAL
		// Comparison.
		{ nullptr, &OVScriptParser::parse_binary_operator, PREC_COMPARISON }, // TK_LESS
		{ nullptr, &OVScriptParser::parse_binary_operator, PREC_COMPARISON }, // TK_LESS_EQUAL
		{ nullptr, &OVScriptParser::parse_binary_operator, PREC_COMPARISON }, // TK_GREATER
		{ nullptr, &OVScriptParser::parse_binary_operator, PREC_COMPARISON }, // TK_GREATER_EQUAL
		{ nullptr, &OVScriptParser::parse_binary_operator, PREC_COMPARISON }, // TK_EQUAL_EQUAL
		{ nullptr, &OVScriptParser::parse_binary_operator, PREC_COMPARISON }, // TK_BANG_EQUAL
		// Logical.
		{ nullptr, &OVScriptParser::parse_binary_operator, PREC_LOGIC_AND }, // TK_AND
		{ nullptr, &OVScriptParser::parse_binary_operator, PREC_LOGIC_OR }, // TK_OR
		{ &OVScriptParser::parse_unary_operator, &OVScriptParser::parse_not_in_operator, PREC_CONTENT_TEST }, // TK_NOT
		{ nullptr, &OVScriptParser::parse_binary_operator, PREC_LOGIC_AND }, // TK_AMPERSAND_AMPERSAND
		{ nullptr, &OVScriptParser::parse_binary_operator, PREC_LOGIC_OR }, // TK_PIPE_PIPE
		{ &OVScriptParser::parse_unary_operator, nullptr, PREC_NONE }, // TK_BANG
		// Bitwise.
		{ nullptr, &OVScriptParser::parse_binary_operator, PREC_BIT_AND }, // TK_AMPERSAND
		{ nullptr, &OVScriptParser::parse_binary_operator, PREC_BIT_OR }, // TK_PIPE
		{ &OVScriptParser::parse_unary_operator, nullptr, PREC_NONE }, // TK_TILDE
		{ nullptr, &OVScriptParser::parse_binary_operator, PREC_BIT_XOR }, // TK_CARET
		{ nullptr, &OVScriptParser::parse_binary_operator, PREC_BIT_SHIFT }, // TK_LESS_LESS
		{ nullptr, &OVScriptParser::parse_binary_operator, PREC_BIT_SHIFT }, // TK_GREATER_GREATER
		// Arithmetic.
		{ &OVScriptParser::parse_unary_operator, &OVScriptParser::parse_binary_operator, PREC_ADDITIVE }, // TK_PLUS
		{ &OVScriptParser::parse_unary_operator, &OVScriptParser::parse_binary_operator, PREC_ADDITIVE }, // TK_MINUS
		{ nullptr, &OVScriptParser::parse_binary_operator, PREC_MULTIPLICATIVE }, // TK_STAR
		{ nullptr, &OVScriptParser::parse_binary_operator, PREC_POWER }, // TK_STAR_STAR
		{ nullptr, &OVScriptParser::parse_binary_operator, PREC_MULTIPLICATIVE }, // TK_SLASH
		{ &OVScriptParser::parse_get_node, &OVScriptParser::parse_binary_operator, PREC_MULTIPLICATIVE }, // TK_PERCENT
		// Assignment.
		{ nullptr, &OVScriptParser::parse_assignment, PREC_ASSIGNMENT }, // TK_EQUAL
		{ nullptr, &OVScriptParser::parse_assignment, PREC_ASSIGNMENT }, // TK_PLUS_EQUAL
		{ nullptr, &OVScriptParser::parse_assignment, PREC_ASSIGNMENT }, // TK_MINUS_EQUAL
		{ nullptr, &OVScriptParser::parse_assignment, PREC_ASSIGNMENT }, // TK_STAR_EQUAL
		{ nullptr, &OVScriptParser::parse_assignment, PREC_ASSIGNMENT }, // TK_STAR_STAR_EQUAL
		{ nullptr, &OVScriptParser::parse_assignment, PREC_ASSIGNMENT }, // TK_SLASH_EQUAL
		{ nullptr, &OVScriptParser::parse_assignment, PREC_ASSIGNMENT }, // TK_PERCENT_EQUAL
		{ nullptr, &OVScriptParser::parse_assignment, PREC_ASSIGNMENT }, // TK_LESS_LESS_EQUAL
		{ nullptr, &OVScriptParser::parse_assignment, PREC_ASSIGNMENT }, // TK_GREATER_GREATER_EQUAL
		{ nullptr, &OVScriptParser::parse_assignment, PREC_ASSIGNMENT }, // TK_AMPERSAND_EQUAL
		{ nullptr, &OVScriptParser::parse_assignment, PREC_ASSIGNMENT }, // TK_PIPE_EQUAL
		{ nullptr, &OVScriptParser::parse_assignment, PREC_ASSIGNMENT }, // TK_CARET_EQUAL
		// Control flow.
		{ nullptr, &OVScriptParser::parse_ternary_operator, PREC_TERNARY }, // TK_IF
		{ nullptr, nullptr, PREC_NONE }, // TK_ELIF
		{ nullptr, nullptr, PREC_NONE }, // TK_ELSE
		{ nullptr, nullptr, PREC_NONE }, // TK_FOR
		{ nullptr, nullptr, PREC_NONE }, // TK_WHILE
		{ nullptr, nullptr, PREC_NONE }, // TK_BREAK
		{ nullptr, nullptr, PREC_NONE }, // TK_CONTINUE
		{ nullptr, nullptr, PREC_NONE }, // TK_PASS
		{ nullptr, nullptr, PREC_NONE }, // TK_RETURN
		{ nullptr, nullptr, PREC_NONE }, // TK_MATCH
		{ nullptr, nullptr, PREC_NONE }, // TK_WHEN
		// Other keywords.
		{ nullptr, &OVScriptParser::parse_cast, PREC_CAST }, // TK_AS
		{ nullptr, nullptr, PREC_NONE }, // TK_ASSERT
		{ &OVScriptParser::parse_await, nullptr, PREC_NONE }, // TK_AWAIT
		{ nullptr, nullptr, PREC_NONE }, // TK_BREAKPOINT
		{ nullptr, nullptr, PREC_NONE }, // TK_CLASS
		{ nullptr, nullptr, PREC_NONE }, // TK_CLASS_NAME
		{ nullptr, nullptr, PREC_NONE }, // TK_CONST
		{ nullptr, nullptr, PREC_NONE }, // TK_ENUM
		{ nullptr, nullptr, PREC_NONE }, // TK_EXTENDS
		{ &OVScriptParser::parse_lambda, nullptr, PREC_NONE }, // TK_FUNC
		{ nullptr, &OVScriptParser::parse_binary_operator, PREC_CONTENT_TEST }, // TK_IN
		{ nullptr, &OVScriptParser::parse_type_test, PREC_TYPE_TEST }, // TK_IS
		{ nullptr, nullptr, PREC_NONE }, // TK_NAMESPACE
		{ &OVScriptParser::parse_preload, nullptr, PREC_NONE }, // TK_PRELOAD
		{ &OVScriptParser::parse_self, nullptr, PREC_NONE }, // TK_SELF
		{ nullptr, nullptr, PREC_NONE }, // TK_SIGNAL
		{ nullptr, nullptr, PREC_NONE }, // TK_STATIC
		{ &OVScriptParser::parse_call, nullptr, PREC_NONE }, // TK_SUPER
		{ nullptr, nullptr, PREC_NONE }, // TK_TRAIT
		{ nullptr, nullptr, PREC_NONE }, // TK_VAR
		{ nullptr, nullptr, PREC_NONE }, // TK_VOID
		{ &OVScriptParser::parse_yield, nullptr, PREC_NONE }, // TK_YIELD
		// Punctuation.
		{ &OVScriptParser::parse_array, &OVScriptParser::parse_subscript, PREC_SUBSCRIPT }, // TK_BRACKET_OPEN
		{ nullptr, nullptr, PREC_NONE }, // TK_BRACKET_CLOSE
		{ &OVScriptParser::parse_dictionary, nullptr, PREC_NONE }, // TK_BRACE_OPEN
		{ nullptr, nullptr, PREC_NONE }, // TK_BRACE_CLOSE
		{ &OVScriptParser::parse_grouping, &OVScriptParser::parse_call, PREC_CALL }, // TK_PARENTHESIS_OPEN
		{ nullptr, nullptr, PREC_NONE }, // TK_PARENTHESIS_CLOSE
		{ nullptr, nullptr, PREC_NONE }, // TK_COMMA
		{ nullptr, nullptr, PREC_NONE }, // TK_SEMICOLON
		{ nullptr, &OVScriptParser::parse_attribute, PREC_ATTRIBUTE }, // TK_PERIOD
		{ nullptr, nullptr, PREC_NONE }, // TK_PERIOD_PERIOD
		{ nullptr, nullptr, PREC_NONE }, // TK_PERIOD_PERIOD_PERIOD
		{ nullptr, nullptr, PREC_NONE }, // TK_COLON
		{ &OVScriptParser::parse_get_node, nullptr, PREC_NONE }, // TK_DOLLAR
		{ nullptr, nullptr, PREC_NONE }, // TK_FORWARD_ARROW
		{ nullptr, nullptr, PREC_NONE }, // TK_UNDERSCORE
		// Layout.
		{ nullptr, nullptr, PREC_NONE }, // TK_NEWLINE
		{ nullptr, nullptr, PREC_NONE }, // TK_INDENT
		{ nullptr, nullptr, PREC_NONE }, // TK_DEDENT
		// Named constants: names when they begin an expression.
		{ nullptr, nullptr, PREC_NONE }, // TK_CONST_PI
		{ nullptr, nullptr, PREC_NONE }, // TK_CONST_TAU
		{ nullptr, nullptr, PREC_NONE }, // TK_CONST_INF
		{ nullptr, nullptr, PREC_NONE }, // TK_CONST_NAN
		// Other.
		{ nullptr, nullptr, PREC_NONE }, // TK_VCS_CONFLICT_MARKER
		{ nullptr, nullptr, PREC_NONE }, // TK_BACKTICK
		{ nullptr, &OVScriptParser::parse_invalid_token, PREC_CAST }, // TK_QUESTION_MARK
		{ nullptr, nullptr, PREC_NONE }, // TK_ERROR
		{ nullptr, nullptr, PREC_NONE }, // TK_EOF
	};
	static_assert(std::size(rules) == Token::TK_MAX, "Every token type has a row of the rule table.");

	// A type outside the enumeration (never made by the tokenizers) gets the
	// empty row, which neither begins nor continues an expression.
	ERR_FAIL_INDEX_V_MSG(p_token_type, Token::TK_MAX, &rules[Token::TK_EMPTY], "Parser bug: token type out of the rule table.");
	return &rules[p_token_type];
}

/* The precedence loop */

OVScriptParser::ExpressionNode *OVScriptParser::parse_precedence(Precedence p_precedence, bool p_can_assign, bool p_stop_on_assign) {
	// Words that may serve as names begin an identifier expression.
	const Token::Type token_type = current.is_identifier() ? Token::TK_IDENTIFIER : current.type;
	const ParseFunction prefix_rule = get_rule(token_type)->prefix;
	if (prefix_rule == nullptr) {
		// Not an expression: the caller reports what it expected.
		return nullptr;
	}

	// Every nested operand, bracket and prefix operator comes back here, so
	// this is where deep nesting is stopped before the stack is.
	if (nesting_depth >= MAX_NESTING_DEPTH) {
		report_error("Too many levels of nested expressions.");
		return nullptr;
	}
	nesting_depth++;

	// Inside brackets, newlines and indentation are no tokens; the form that
	// consumes the closing bracket pops this entry.
	if (check(Token::TK_PARENTHESIS_OPEN) || check(Token::TK_BRACKET_OPEN) || check(Token::TK_BRACE_OPEN)) {
		push_multiline(true);
	}

	advance();
	ExpressionNode *previous_operand = (this->*prefix_rule)(nullptr, p_can_assign);

	while (!(p_stop_on_assign && current.type == Token::TK_EQUAL) && p_precedence <= get_rule(current.type)->precedence && previous_operand != nullptr && !lambda_just_ended) {
		const ParseFunction infix_rule = get_rule(current.type)->infix;
		ERR_BREAK_MSG(infix_rule == nullptr, "Parser bug: rule table row with a level and no infix rule.");

		if (check(Token::TK_PARENTHESIS_OPEN) || check(Token::TK_BRACKET_OPEN)) {
			push_multiline(true);
		}
		advance();
		previous_operand = (this->*infix_rule)(previous_operand, p_can_assign);
	}

	nesting_depth--;
	return previous_operand;
}

OVScriptParser::ExpressionNode *OVScriptParser::parse_expression(bool p_can_assign, bool p_stop_on_assign) {
	return parse_precedence(PREC_ASSIGNMENT, p_can_assign, p_stop_on_assign);
}

/* Names, literals and self */

OVScriptParser::ExpressionNode *OVScriptParser::parse_identifier(ExpressionNode *p_previous_operand, bool p_can_assign) {
	return parse_identifier();
}

OVScriptParser::IdentifierNode *OVScriptParser::parse_identifier() {
	ERR_FAIL_COND_V_MSG(!previous.is_identifier(), nullptr, "Parser bug: parsing identifier node without identifier token.");

	IdentifierNode *identifier = alloc_node<IdentifierNode>();
	complete_extents(identifier);
	identifier->name = previous.literal;
	if (identifier->name == StringName()) {
		print_line("Empty identifier found.");
	}
	identifier->suite = current_suite;

	if (current_suite != nullptr && current_suite->has_local(identifier->name)) {
		const SuiteNode::Local &declaration = current_suite->get_local(identifier->name);
		identifier->source_function = declaration.source_function;
		switch (declaration.type) {
			case SuiteNode::Local::CONSTANT:
				identifier->source = IdentifierNode::LOCAL_CONSTANT;
				identifier->constant_source = declaration.constant;
				declaration.constant->usages++;
				break;
			case SuiteNode::Local::VARIABLE:
				identifier->source = IdentifierNode::LOCAL_VARIABLE;
				identifier->variable_source = declaration.variable;
				declaration.variable->usages++;
				break;
			case SuiteNode::Local::PARAMETER:
				identifier->source = IdentifierNode::FUNCTION_PARAMETER;
				identifier->parameter_source = declaration.parameter;
				declaration.parameter->usages++;
				break;
			case SuiteNode::Local::FOR_VARIABLE:
				identifier->source = IdentifierNode::LOCAL_ITERATOR;
				identifier->bind_source = declaration.bind;
				declaration.bind->usages++;
				break;
			case SuiteNode::Local::PATTERN_BIND:
				identifier->source = IdentifierNode::LOCAL_BIND;
				identifier->bind_source = declaration.bind;
				declaration.bind->usages++;
				break;
			case SuiteNode::Local::UNDEFINED:
				ERR_FAIL_V_MSG(nullptr, "Undefined local found.");
		}
	}
	return identifier;
}

OVScriptParser::ExpressionNode *OVScriptParser::parse_literal(ExpressionNode *p_previous_operand, bool p_can_assign) {
	LiteralNode *literal = alloc_node<LiteralNode>();
	literal->value = previous.literal;
	complete_extents(literal);
	return literal;
}

OVScriptParser::ExpressionNode *OVScriptParser::parse_self(ExpressionNode *p_previous_operand, bool p_can_assign) {
	if (current_function != nullptr && current_function->is_static) {
		report_error(R"(Cannot use "self" inside a static function.)");
	}
	SelfNode *self = alloc_node<SelfNode>();
	complete_extents(self);
	self->current_class = current_class;
	return self;
}

/* Operators */

OVScriptParser::ExpressionNode *OVScriptParser::parse_unary_operator(ExpressionNode *p_previous_operand, bool p_can_assign) {
	const Token op = previous;
	UnaryOpNode *operation = alloc_node<UnaryOpNode>();

	Precedence operand_level = PREC_LOGIC_NOT;
	switch (op.type) {
		case Token::TK_PLUS:
			operation->operation = UnaryOpNode::OP_POSITIVE;
			operation->variant_op = Variant::OP_POSITIVE;
			operand_level = PREC_SIGN;
			break;
		case Token::TK_MINUS:
			operation->operation = UnaryOpNode::OP_NEGATIVE;
			operation->variant_op = Variant::OP_NEGATE;
			operand_level = PREC_SIGN;
			break;
		case Token::TK_TILDE:
			operation->operation = UnaryOpNode::OP_COMPLEMENT;
			operation->variant_op = Variant::OP_BIT_NEGATE;
			operand_level = PREC_BIT_NOT;
			break;
		case Token::TK_NOT:
		case Token::TK_BANG:
			operation->operation = UnaryOpNode::OP_LOGIC_NOT;
			operation->variant_op = Variant::OP_NOT;
			operand_level = PREC_LOGIC_NOT;
			break;
		default:
			complete_extents(operation);
			ERR_FAIL_V_MSG(nullptr, "Parser bug: unary operator without an operator token.");
	}

	operation->operand = parse_precedence(operand_level, false);
	if (operation->operand == nullptr) {
		report_error(vformat(R"(Expected expression after "%s" operator.)", op.get_name()));
	}
	complete_extents(operation);
	return operation;
}

OVScriptParser::ExpressionNode *OVScriptParser::parse_binary_operator(ExpressionNode *p_previous_operand, bool p_can_assign) {
	const Token op = previous;
	BinaryOpNode *operation = alloc_node<BinaryOpNode>();
	reset_extents(operation, p_previous_operand);
	update_extents(operation);

	operation->left_operand = p_previous_operand;
	operation->right_operand = parse_precedence((Precedence)(get_rule(op.type)->precedence + 1), false);
	complete_extents(operation);

	if (operation->right_operand == nullptr) {
		report_error(vformat(R"(Expected expression after "%s" operator.)", op.get_name()));
	}

	switch (op.type) {
		case Token::TK_PLUS:
			operation->operation = BinaryOpNode::OP_ADDITION;
			operation->variant_op = Variant::OP_ADD;
			break;
		case Token::TK_MINUS:
			operation->operation = BinaryOpNode::OP_SUBTRACTION;
			operation->variant_op = Variant::OP_SUBTRACT;
			break;
		case Token::TK_STAR:
			operation->operation = BinaryOpNode::OP_MULTIPLICATION;
			operation->variant_op = Variant::OP_MULTIPLY;
			break;
		case Token::TK_SLASH:
			operation->operation = BinaryOpNode::OP_DIVISION;
			operation->variant_op = Variant::OP_DIVIDE;
			break;
		case Token::TK_PERCENT:
			operation->operation = BinaryOpNode::OP_MODULO;
			operation->variant_op = Variant::OP_MODULE;
			break;
		case Token::TK_STAR_STAR:
			operation->operation = BinaryOpNode::OP_POWER;
			operation->variant_op = Variant::OP_POWER;
			break;
		case Token::TK_LESS_LESS:
			operation->operation = BinaryOpNode::OP_BIT_LEFT_SHIFT;
			operation->variant_op = Variant::OP_SHIFT_LEFT;
			break;
		case Token::TK_GREATER_GREATER:
			operation->operation = BinaryOpNode::OP_BIT_RIGHT_SHIFT;
			operation->variant_op = Variant::OP_SHIFT_RIGHT;
			break;
		case Token::TK_AMPERSAND:
			operation->operation = BinaryOpNode::OP_BIT_AND;
			operation->variant_op = Variant::OP_BIT_AND;
			break;
		case Token::TK_PIPE:
			operation->operation = BinaryOpNode::OP_BIT_OR;
			operation->variant_op = Variant::OP_BIT_OR;
			break;
		case Token::TK_CARET:
			operation->operation = BinaryOpNode::OP_BIT_XOR;
			operation->variant_op = Variant::OP_BIT_XOR;
			break;
		case Token::TK_AND:
		case Token::TK_AMPERSAND_AMPERSAND:
			operation->operation = BinaryOpNode::OP_LOGIC_AND;
			operation->variant_op = Variant::OP_AND;
			break;
		case Token::TK_OR:
		case Token::TK_PIPE_PIPE:
			operation->operation = BinaryOpNode::OP_LOGIC_OR;
			operation->variant_op = Variant::OP_OR;
			break;
		case Token::TK_IN:
			operation->operation = BinaryOpNode::OP_CONTENT_TEST;
			operation->variant_op = Variant::OP_IN;
			break;
		case Token::TK_EQUAL_EQUAL:
			operation->operation = BinaryOpNode::OP_COMP_EQUAL;
			operation->variant_op = Variant::OP_EQUAL;
			break;
		case Token::TK_BANG_EQUAL:
			operation->operation = BinaryOpNode::OP_COMP_NOT_EQUAL;
			operation->variant_op = Variant::OP_NOT_EQUAL;
			break;
		case Token::TK_LESS:
			operation->operation = BinaryOpNode::OP_COMP_LESS;
			operation->variant_op = Variant::OP_LESS;
			break;
		case Token::TK_LESS_EQUAL:
			operation->operation = BinaryOpNode::OP_COMP_LESS_EQUAL;
			operation->variant_op = Variant::OP_LESS_EQUAL;
			break;
		case Token::TK_GREATER:
			operation->operation = BinaryOpNode::OP_COMP_GREATER;
			operation->variant_op = Variant::OP_GREATER;
			break;
		case Token::TK_GREATER_EQUAL:
			operation->operation = BinaryOpNode::OP_COMP_GREATER_EQUAL;
			operation->variant_op = Variant::OP_GREATER_EQUAL;
			break;
		default:
			// The "not" of a "not in" test whose "in" is missing.
			return nullptr;
	}
	return operation;
}

OVScriptParser::ExpressionNode *OVScriptParser::parse_not_in_operator(ExpressionNode *p_previous_operand, bool p_can_assign) {
	UnaryOpNode *operation = alloc_node<UnaryOpNode>();
	reset_extents(operation, p_previous_operand);
	update_extents(operation);

	consume(Token::TK_IN, R"(Expected "in" after "not" in content-test operator.)");
	ExpressionNode *in_operation = parse_binary_operator(p_previous_operand, p_can_assign);

	operation->operation = UnaryOpNode::OP_LOGIC_NOT;
	operation->variant_op = Variant::OP_NOT;
	operation->operand = in_operation;
	complete_extents(operation);
	return operation;
}

OVScriptParser::ExpressionNode *OVScriptParser::parse_ternary_operator(ExpressionNode *p_previous_operand, bool p_can_assign) {
	TernaryOpNode *operation = alloc_node<TernaryOpNode>();
	reset_extents(operation, p_previous_operand);
	update_extents(operation);

	operation->true_expr = p_previous_operand;
	operation->condition = parse_precedence(PREC_TERNARY, false);
	if (operation->condition == nullptr) {
		report_error(R"(Expected expression as ternary condition after "if".)");
	}

	consume(Token::TK_ELSE, R"(Expected "else" after ternary operator condition.)");

	operation->false_expr = parse_precedence(PREC_TERNARY, false);
	if (operation->false_expr == nullptr) {
		report_error(R"(Expected expression after "else".)");
	}

	complete_extents(operation);
	return operation;
}

OVScriptParser::ExpressionNode *OVScriptParser::parse_assignment(ExpressionNode *p_previous_operand, bool p_can_assign) {
	if (!p_can_assign) {
		report_error("Assignment is not allowed inside an expression.");
		return parse_expression(false);
	}

	switch (p_previous_operand->type) {
		case Node::IDENTIFIER:
		case Node::SUBSCRIPT:
			// Subscripts are used for attribute access as well.
			break;
		default:
			report_error("Only identifier, attribute access, and subscription access can be used as assignment target.");
			return parse_expression(false);
	}

	AssignmentNode *assignment = alloc_node<AssignmentNode>();
	reset_extents(assignment, p_previous_operand);
	update_extents(assignment);

	switch (previous.type) {
		case Token::TK_EQUAL:
			assignment->operation = AssignmentNode::OP_NONE;
			assignment->variant_op = Variant::OP_MAX;
			break;
		case Token::TK_PLUS_EQUAL:
			assignment->operation = AssignmentNode::OP_ADDITION;
			assignment->variant_op = Variant::OP_ADD;
			break;
		case Token::TK_MINUS_EQUAL:
			assignment->operation = AssignmentNode::OP_SUBTRACTION;
			assignment->variant_op = Variant::OP_SUBTRACT;
			break;
		case Token::TK_STAR_EQUAL:
			assignment->operation = AssignmentNode::OP_MULTIPLICATION;
			assignment->variant_op = Variant::OP_MULTIPLY;
			break;
		case Token::TK_SLASH_EQUAL:
			assignment->operation = AssignmentNode::OP_DIVISION;
			assignment->variant_op = Variant::OP_DIVIDE;
			break;
		case Token::TK_PERCENT_EQUAL:
			assignment->operation = AssignmentNode::OP_MODULO;
			assignment->variant_op = Variant::OP_MODULE;
			break;
		case Token::TK_STAR_STAR_EQUAL:
			assignment->operation = AssignmentNode::OP_POWER;
			assignment->variant_op = Variant::OP_POWER;
			break;
		case Token::TK_LESS_LESS_EQUAL:
			assignment->operation = AssignmentNode::OP_BIT_SHIFT_LEFT;
			assignment->variant_op = Variant::OP_SHIFT_LEFT;
			break;
		case Token::TK_GREATER_GREATER_EQUAL:
			assignment->operation = AssignmentNode::OP_BIT_SHIFT_RIGHT;
			assignment->variant_op = Variant::OP_SHIFT_RIGHT;
			break;
		case Token::TK_AMPERSAND_EQUAL:
			assignment->operation = AssignmentNode::OP_BIT_AND;
			assignment->variant_op = Variant::OP_BIT_AND;
			break;
		case Token::TK_PIPE_EQUAL:
			assignment->operation = AssignmentNode::OP_BIT_OR;
			assignment->variant_op = Variant::OP_BIT_OR;
			break;
		case Token::TK_CARET_EQUAL:
			assignment->operation = AssignmentNode::OP_BIT_XOR;
			assignment->variant_op = Variant::OP_BIT_XOR;
			break;
		default:
			break; // Only the assignment tokens lead here.
	}
	assignment->assignee = p_previous_operand;
	assignment->assigned_value = parse_expression(false);
	if (assignment->assigned_value == nullptr) {
		report_error(R"(Expected an expression after "=".)");
	}

	complete_extents(assignment);
	return assignment;
}

OVScriptParser::ExpressionNode *OVScriptParser::parse_await(ExpressionNode *p_previous_operand, bool p_can_assign) {
	AwaitNode *await = alloc_node<AwaitNode>();
	await->to_await = parse_precedence(PREC_AWAIT, false);
	if (await->to_await == nullptr) {
		report_error(R"(Expected signal or coroutine after "await".)");
	}
	complete_extents(await);

	if (current_function != nullptr) {
		current_function->is_coroutine = true;
	}
	return await;
}

OVScriptParser::ExpressionNode *OVScriptParser::parse_grouping(ExpressionNode *p_previous_operand, bool p_can_assign) {
	ExpressionNode *grouped = parse_expression(false);
	pop_multiline();
	if (grouped == nullptr) {
		report_error("Expected grouping expression.");
	} else {
		consume(Token::TK_PARENTHESIS_CLOSE, R"*(Expected closing ")" after grouping expression.)*");
	}
	return grouped;
}

OVScriptParser::ExpressionNode *OVScriptParser::parse_cast(ExpressionNode *p_previous_operand, bool p_can_assign) {
	CastNode *cast = alloc_node<CastNode>();
	reset_extents(cast, p_previous_operand);
	update_extents(cast);

	cast->operand = p_previous_operand;
	cast->cast_type = parse_type();
	complete_extents(cast);

	if (cast->cast_type == nullptr) {
		report_error(R"(Expected type specifier after "as".)");
		return p_previous_operand;
	}
	return cast;
}

OVScriptParser::ExpressionNode *OVScriptParser::parse_type_test(ExpressionNode *p_previous_operand, bool p_can_assign) {
	UnaryOpNode *not_node = nullptr;
	if (match(Token::TK_NOT)) {
		not_node = alloc_node<UnaryOpNode>();
		reset_extents(not_node, p_previous_operand);
		update_extents(not_node);
		not_node->operation = UnaryOpNode::OP_LOGIC_NOT;
		not_node->variant_op = Variant::OP_NOT;
	}

	TypeTestNode *type_test = alloc_node<TypeTestNode>();
	reset_extents(type_test, p_previous_operand);
	update_extents(type_test);

	type_test->operand = p_previous_operand;
	type_test->test_type = parse_type();
	complete_extents(type_test);

	if (not_node != nullptr) {
		not_node->operand = type_test;
		complete_extents(not_node);
		if (type_test->test_type == nullptr) {
			report_error(R"(Expected type specifier after "is not".)");
		}
		return not_node;
	}

	if (type_test->test_type == nullptr) {
		report_error(R"(Expected type specifier after "is".)");
	}
	return type_test;
}

OVScriptParser::ExpressionNode *OVScriptParser::parse_yield(ExpressionNode *p_previous_operand, bool p_can_assign) {
	report_error(R"("yield" was removed in Orvex 4. Use "await" instead.)");
	return nullptr;
}

OVScriptParser::ExpressionNode *OVScriptParser::parse_invalid_token(ExpressionNode *p_previous_operand, bool p_can_assign) {
	report_error(R"(Unexpected "?" in source. If you want a ternary operator, use "truthy_value if true_condition else falsy_value".)");
	return p_previous_operand;
}
