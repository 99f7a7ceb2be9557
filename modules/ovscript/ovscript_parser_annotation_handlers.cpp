// The handlers of the script, class and member annotations.

#include "modules/ovscript/ovscript_parser.h"

bool OVScriptParser::tool_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class) {
	report_error("tool_annotation: not available.");
	return false;
}

bool OVScriptParser::icon_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class) {
	report_error("icon_annotation: not available.");
	return false;
}

bool OVScriptParser::static_unload_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class) {
	report_error("static_unload_annotation: not available.");
	return false;
}

bool OVScriptParser::abstract_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class) {
	report_error("abstract_annotation: not available.");
	return false;
}

bool OVScriptParser::onready_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class) {
	report_error("onready_annotation: not available.");
	return false;
}

bool OVScriptParser::accept_warning_ignore_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class) {
	report_error("accept_warning_ignore_annotation: not available.");
	return false;
}

bool OVScriptParser::accept_warning_region_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class) {
	report_error("accept_warning_region_annotation: not available.");
	return false;
}

bool OVScriptParser::rpc_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class) {
	report_error("rpc_annotation: not available.");
	return false;
}
