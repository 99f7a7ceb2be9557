// Constants, signals and enums.

#include "modules/ovscript/ovscript_parser.h"

OVScriptParser::ConstantNode *OVScriptParser::parse_constant(bool p_is_static) {
	report_error("parse_constant: not available.");
	return nullptr;
}

OVScriptParser::SignalNode *OVScriptParser::parse_signal(bool p_is_static) {
	report_error("parse_signal: not available.");
	return nullptr;
}

OVScriptParser::EnumNode *OVScriptParser::parse_enum(bool p_is_static) {
	report_error("parse_enum: not available.");
	return alloc_node<EnumNode>();
}
