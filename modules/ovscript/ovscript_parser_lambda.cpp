// Lambda expressions and their bodies inside expressions.

#include "modules/ovscript/ovscript_parser.h"

OVScriptParser::ExpressionNode *OVScriptParser::parse_lambda(ExpressionNode *p_previous_operand, bool p_can_assign) {
	report_error("parse_lambda: not available.");
	return nullptr;
}
