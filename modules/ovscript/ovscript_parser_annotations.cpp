// The annotation table, the parse of one annotation and the check of its arguments.

#include "modules/ovscript/ovscript_parser.h"

void OVScriptParser::register_annotations() {
}

bool OVScriptParser::register_annotation(const MethodInfo &p_info, uint32_t p_target_kinds, AnnotationAction p_apply, const Vector<Variant> &p_default_arguments, bool p_is_vararg) {
	report_error("register_annotation: not available.");
	return false;
}

OVScriptParser::AnnotationNode *OVScriptParser::parse_annotation(uint32_t p_valid_targets) {
	report_error("parse_annotation: not available.");
	return nullptr;
}

bool OVScriptParser::validate_annotation_arguments(AnnotationNode *p_annotation) {
	report_error("validate_annotation_arguments: not available.");
	return false;
}
