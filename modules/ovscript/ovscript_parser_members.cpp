// Class members: the member wrapper that attaches annotations and registers members, variables and their properties.

#include "modules/ovscript/ovscript_parser.h"

OVScriptParser::VariableNode *OVScriptParser::parse_variable(bool p_is_static) {
	report_error("parse_variable: not available.");
	return nullptr;
}

OVScriptParser::VariableNode *OVScriptParser::parse_variable(bool p_is_static, bool p_allow_property) {
	report_error("parse_variable: not available.");
	return nullptr;
}

OVScriptParser::VariableNode *OVScriptParser::parse_property(VariableNode *p_variable, bool p_need_indent) {
	report_error("parse_property: not available.");
	return nullptr;
}

void OVScriptParser::parse_property_setter(VariableNode *p_variable) {
	report_error("parse_property_setter: not available.");
}

void OVScriptParser::parse_property_getter(VariableNode *p_variable) {
	report_error("parse_property_getter: not available.");
}
