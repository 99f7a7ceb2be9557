// The export annotations: the property descriptions of exported variables and the export groups.

#include "modules/ovscript/ovscript_parser.h"

bool OVScriptParser::export_storage_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class) {
	report_error("export_storage_annotation: not available.");
	return false;
}

bool OVScriptParser::export_custom_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class) {
	report_error("export_custom_annotation: not available.");
	return false;
}

bool OVScriptParser::accept_tool_button_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class) {
	report_error("accept_tool_button_annotation: not available.");
	return false;
}
