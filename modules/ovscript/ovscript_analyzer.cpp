#include "modules/ovscript/ovscript_analyzer.h"

#include "modules/ovscript/ovscript.h"

Error OVScriptAnalyzer::resolve_class_inheritance(OVScriptParser::ClassNode *p_class, bool p_recursive) {
	return ERR_BUG;
}

void OVScriptAnalyzer::resolve_class_member_by_name(OVScriptParser::ClassNode *p_class, const StringName &p_name, const OVScriptParser::Node *p_source) {
}

Ref<OVScriptParserRef> OVScriptAnalyzer::find_external_class_parser(const OVScriptParser::ClassNode *p_class, const OVScriptParser::ClassNode *p_from_class, const String &p_context, const OVScriptParser::Node *p_source) {
	return Ref<OVScriptParserRef>();
}

OVScriptParser::DataType OVScriptAnalyzer::global_class_meta_type(const StringName &p_class_name, const OVScriptParser::Node *p_source) {
	return DataType();
}

Ref<OVScriptParserRef> OVScriptAnalyzer::find_parser_ref_for_class(const OVScriptParser::ClassNode *p_class, const Ref<OVScriptParserRef> &p_dependant_parser) {
	return Ref<OVScriptParserRef>();
}

Ref<OVScriptParserRef> OVScriptAnalyzer::find_parser_ref_for_class(const OVScriptParser::ClassNode *p_class, OVScriptParser *p_parser) {
	return Ref<OVScriptParserRef>();
}

Ref<OVScript> OVScriptAnalyzer::shallow_script_for_path(const String &p_path, Error &r_error) {
	return Ref<OVScript>();
}

void OVScriptAnalyzer::reduce_identifier_from_base_set_class(OVScriptParser::IdentifierNode *p_identifier, OVScriptParser::DataType p_identifier_datatype) {
}

Error OVScriptAnalyzer::resolve_inheritance() {
	return ERR_BUG;
}

Error OVScriptAnalyzer::resolve_interface() {
	return ERR_BUG;
}

Error OVScriptAnalyzer::resolve_body() {
	return ERR_BUG;
}

Error OVScriptAnalyzer::analyze() {
	return ERR_BUG;
}

OVScriptParser::DataType OVScriptAnalyzer::instance_type_from_meta_type(const OVScriptParser::DataType &p_meta_type) {
	return DataType();
}

OVScriptAnalyzer::OVScriptAnalyzer(OVScriptParser *p_parser) {
	parser = p_parser;
}
