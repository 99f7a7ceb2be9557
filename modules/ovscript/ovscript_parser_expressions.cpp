// Expressions: the precedence loop over the rule table, identifiers, literals and operators.

#include "modules/ovscript/ovscript_parser.h"

OVScriptParser::ParseRule *OVScriptParser::get_rule(OVScriptTokenizer::Token::Type p_token_type) {
	return nullptr;
}

OVScriptParser::ExpressionNode *OVScriptParser::parse_precedence(Precedence p_precedence, bool p_can_assign, bool p_stop_on_assign) {
	report_error("parse_precedence: not available.");
	return nullptr;
}

OVScriptParser::ExpressionNode *OVScriptParser::parse_expression(bool p_can_assign, bool p_stop_on_assign) {
	report_error("parse_expression: not available.");
	return nullptr;
}

OVScriptParser::ExpressionNode *OVScriptParser::parse_identifier(ExpressionNode *p_previous_operand, bool p_can_assign) {
	report_error("parse_identifier: not available.");
	return nullptr;
}

OVScriptParser::IdentifierNode *OVScriptParser::parse_identifier() {
	report_error("parse_identifier: not available.");
	return nullptr;
}

OVScriptParser::ExpressionNode *OVScriptParser::parse_literal(ExpressionNode *p_previous_operand, bool p_can_assign) {
	report_error("parse_literal: not available.");
	return nullptr;
}

OVScriptParser::ExpressionNode *OVScriptParser::parse_self(ExpressionNode *p_previous_operand, bool p_can_assign) {
	report_error("parse_self: not available.");
	return nullptr;
}

OVScriptParser::ExpressionNode *OVScriptParser::parse_unary_operator(ExpressionNode *p_previous_operand, bool p_can_assign) {
	report_error("parse_unary_operator: not available.");
	return nullptr;
}

OVScriptParser::ExpressionNode *OVScriptParser::parse_binary_operator(ExpressionNode *p_previous_operand, bool p_can_assign) {
	report_error("parse_binary_operator: not available.");
	return nullptr;
}

OVScriptParser::ExpressionNode *OVScriptParser::parse_not_in_operator(ExpressionNode *p_previous_operand, bool p_can_assign) {
	report_error("parse_not_in_operator: not available.");
	return nullptr;
}

OVScriptParser::ExpressionNode *OVScriptParser::parse_ternary_operator(ExpressionNode *p_previous_operand, bool p_can_assign) {
	report_error("parse_ternary_operator: not available.");
	return nullptr;
}

OVScriptParser::ExpressionNode *OVScriptParser::parse_assignment(ExpressionNode *p_previous_operand, bool p_can_assign) {
	report_error("parse_assignment: not available.");
	return nullptr;
}

OVScriptParser::ExpressionNode *OVScriptParser::parse_await(ExpressionNode *p_previous_operand, bool p_can_assign) {
	report_error("parse_await: not available.");
	return nullptr;
}

OVScriptParser::ExpressionNode *OVScriptParser::parse_cast(ExpressionNode *p_previous_operand, bool p_can_assign) {
	report_error("parse_cast: not available.");
	return nullptr;
}

OVScriptParser::ExpressionNode *OVScriptParser::parse_type_test(ExpressionNode *p_previous_operand, bool p_can_assign) {
	report_error("parse_type_test: not available.");
	return nullptr;
}

OVScriptParser::ExpressionNode *OVScriptParser::parse_grouping(ExpressionNode *p_previous_operand, bool p_can_assign) {
	report_error("parse_grouping: not available.");
	return nullptr;
}

OVScriptParser::ExpressionNode *OVScriptParser::parse_yield(ExpressionNode *p_previous_operand, bool p_can_assign) {
	report_error("parse_yield: not available.");
	return nullptr;
}

OVScriptParser::ExpressionNode *OVScriptParser::parse_invalid_token(ExpressionNode *p_previous_operand, bool p_can_assign) {
	report_error("parse_invalid_token: not available.");
	return nullptr;
}
