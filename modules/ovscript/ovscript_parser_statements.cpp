// Statement blocks and the statements in them.

#include "modules/ovscript/ovscript_parser.h"

OVScriptParser::SuiteNode *OVScriptParser::parse_suite(const String &p_context, SuiteNode *p_suite, bool p_for_lambda) {
	report_error("parse_suite: not available.");
	return p_suite ? p_suite : alloc_node<SuiteNode>();
}

OVScriptParser::Node *OVScriptParser::parse_statement() {
	report_error("parse_statement: not available.");
	return nullptr;
}

OVScriptParser::IfNode *OVScriptParser::parse_if(const String &p_keyword) {
	report_error("parse_if: not available.");
	return nullptr;
}

OVScriptParser::ForNode *OVScriptParser::parse_for() {
	report_error("parse_for: not available.");
	return nullptr;
}

OVScriptParser::WhileNode *OVScriptParser::parse_while() {
	report_error("parse_while: not available.");
	return nullptr;
}

OVScriptParser::BreakNode *OVScriptParser::parse_break() {
	report_error("parse_break: not available.");
	return nullptr;
}

OVScriptParser::ContinueNode *OVScriptParser::parse_continue() {
	report_error("parse_continue: not available.");
	return nullptr;
}

OVScriptParser::AssertNode *OVScriptParser::parse_assert() {
	report_error("parse_assert: not available.");
	return nullptr;
}
