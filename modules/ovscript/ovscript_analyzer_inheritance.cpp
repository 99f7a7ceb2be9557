#include "modules/ovscript/ovscript_analyzer.h"

Error OVScriptAnalyzer::resolve_class_inheritance(OVScriptParser::ClassNode *p_class, const OVScriptParser::Node *p_source) {
	return ERR_BUG;
}

void OVScriptAnalyzer::get_class_node_current_scope_classes(OVScriptParser::ClassNode *p_class, List<OVScriptParser::ClassNode *> *p_list, const OVScriptParser::Node *p_source) {
}

Error OVScriptAnalyzer::check_class_member_name_conflict(const OVScriptParser::ClassNode *p_class, const StringName &p_member_name, const OVScriptParser::Node *p_member_node) {
	return ERR_BUG;
}

Error OVScriptAnalyzer::check_native_member_name_conflict(const StringName &p_member_name, const OVScriptParser::Node *p_member_node, const StringName &p_native_type_string) {
	return ERR_BUG;
}

OVScriptParser::DataType OVScriptAnalyzer::resolve_datatype(OVScriptParser::TypeNode *p_type) {
	return DataType();
}

void OVScriptAnalyzer::resolve_annotation(OVScriptParser::AnnotationNode *p_annotation) {
}
