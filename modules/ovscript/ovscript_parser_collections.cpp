// Collection literals, calls, node paths, preload, attribute access and subscripts.

#include "modules/ovscript/ovscript_parser.h"

OVScriptParser::ExpressionNode *OVScriptParser::parse_array(ExpressionNode *p_previous_operand, bool p_can_assign) {
	report_error("parse_array: not available.");
	return nullptr;
}

OVScriptParser::ExpressionNode *OVScriptParser::parse_dictionary(ExpressionNode *p_previous_operand, bool p_can_assign) {
	report_error("parse_dictionary: not available.");
	return nullptr;
}

OVScriptParser::ExpressionNode *OVScriptParser::parse_call(ExpressionNode *p_previous_operand, bool p_can_assign) {
	report_error("parse_call: not available.");
	return nullptr;
}

OVScriptParser::ExpressionNode *OVScriptParser::parse_get_node(ExpressionNode *p_previous_operand, bool p_can_assign) {
	report_error("parse_get_node: not available.");
	return nullptr;
}

OVScriptParser::ExpressionNode *OVScriptParser::parse_preload(ExpressionNode *p_previous_operand, bool p_can_assign) {
	report_error("parse_preload: not available.");
	return nullptr;
}

OVScriptParser::ExpressionNode *OVScriptParser::parse_attribute(ExpressionNode *p_previous_operand, bool p_can_assign) {
	report_error("parse_attribute: not available.");
	return nullptr;
}

OVScriptParser::ExpressionNode *OVScriptParser::parse_subscript(ExpressionNode *p_previous_operand, bool p_can_assign) {
	report_error("parse_subscript: not available.");
	return nullptr;
}
