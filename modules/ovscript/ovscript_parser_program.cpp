// The top of the grammar: the script header (class_name, extends, script annotations), class bodies and inner classes.

#include "modules/ovscript/ovscript_parser.h"

void OVScriptParser::parse_program() {
	report_error("parse_program: not available.");
}

void OVScriptParser::parse_class_name() {
	report_error("parse_class_name: not available.");
}

void OVScriptParser::parse_extends() {
	report_error("parse_extends: not available.");
}

void OVScriptParser::parse_class_body(bool p_is_multiline) {
	report_error("parse_class_body: not available.");
}

OVScriptParser::ClassNode *OVScriptParser::parse_class(bool p_is_static) {
	report_error("parse_class: not available.");
	return nullptr;
}

void OVScriptParser::clear_unused_annotations() {
	report_error("clear_unused_annotations: not available.");
}
