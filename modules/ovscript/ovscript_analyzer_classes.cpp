#include "modules/ovscript/ovscript_analyzer.h"

void OVScriptAnalyzer::resolve_class_member(OVScriptParser::ClassNode *p_class, int p_index, const OVScriptParser::Node *p_source) {
}

void OVScriptAnalyzer::resolve_class_interface(OVScriptParser::ClassNode *p_class, const OVScriptParser::Node *p_source) {
}

void OVScriptAnalyzer::resolve_class_interface(OVScriptParser::ClassNode *p_class, bool p_recursive) {
}

String OVScriptAnalyzer::member_name(const OVScriptParser::ClassNode::Member &p_member) {
	return String();
}

void OVScriptAnalyzer::resolve_class_body(OVScriptParser::ClassNode *p_class, const OVScriptParser::Node *p_source) {
}

void OVScriptAnalyzer::resolve_class_body(OVScriptParser::ClassNode *p_class, bool p_recursive) {
}

bool OVScriptAnalyzer::class_has_function(const OVScriptParser::ClassNode *p_class, const StringName &p_name) {
	return false;
}

void OVScriptAnalyzer::resolve_function_signature(OVScriptParser::FunctionNode *p_function, const OVScriptParser::Node *p_source, bool p_is_lambda) {
}

void OVScriptAnalyzer::resolve_function_body(OVScriptParser::FunctionNode *p_function, bool p_is_lambda) {
}

void OVScriptAnalyzer::resolve_pending_lambda_bodies() {
}

OVScriptParser::DataType OVScriptAnalyzer::make_script_meta_type(const Ref<Script> &p_script) {
	return DataType();
}

OVScriptParser::DataType OVScriptAnalyzer::make_global_enum_type(const StringName &p_enum_name, const StringName &p_base, bool p_meta) {
	return DataType();
}

OVScriptParser::DataType OVScriptAnalyzer::make_builtin_enum_type(const StringName &p_enum_name, Variant::Type p_type, bool p_meta) {
	return DataType();
}

OVScriptParser::DataType OVScriptAnalyzer::make_native_enum_type(const StringName &p_enum_name, const StringName &p_native_class, bool p_meta) {
	return DataType();
}

OVScriptParser::DataType OVScriptAnalyzer::make_class_enum_type(const StringName &p_enum_name, OVScriptParser::ClassNode *p_class, const String &p_script_path, bool p_meta) {
	return DataType();
}

OVScriptParser::DataType OVScriptAnalyzer::make_signal_type(const MethodInfo &p_signal) {
	return DataType();
}
