// Functions, their signatures and parameters, and type specifiers.

#include "modules/ovscript/ovscript_parser.h"

OVScriptParser::FunctionNode *OVScriptParser::parse_function(bool p_is_static) {
	report_error("parse_function: not available.");
	return nullptr;
}

bool OVScriptParser::parse_function_signature(FunctionNode *p_function, SuiteNode *p_body, const String &p_type) {
	report_error("parse_function_signature: not available.");
	return false;
}

OVScriptParser::ParameterNode *OVScriptParser::parse_parameter() {
	report_error("parse_parameter: not available.");
	return nullptr;
}

OVScriptParser::TypeNode *OVScriptParser::parse_type(bool p_allow_void) {
	report_error("parse_type: not available.");
	return nullptr;
}
