#include "modules/ovscript/ovscript_analyzer.h"

void OVScriptAnalyzer::check_call_arguments(const List<OVScriptParser::DataType> &p_par_types, int p_default_args_count, bool p_is_vararg, OVScriptParser::CallNode *p_call) {
}

void OVScriptAnalyzer::check_call_arguments(const MethodInfo &p_method, OVScriptParser::CallNode *p_call) {
}

Variant OVScriptAnalyzer::constant_value_of_array(const OVScriptParser::ArrayNode *p_array, bool *r_reduced) {
	return Variant();
}

Variant OVScriptAnalyzer::constant_value_of_dictionary(const OVScriptParser::DictionaryNode *p_dictionary, bool *r_reduced) {
	return Variant();
}

Variant OVScriptAnalyzer::constant_value_of_subscript(const OVScriptParser::SubscriptNode *p_subscript, bool *r_reduced) {
	return Variant();
}

Variant OVScriptAnalyzer::constant_value_of_constructor_call(const OVScriptParser::CallNode *p_call, bool *r_reduced) {
	return Variant();
}

Array OVScriptAnalyzer::typed_array_for_element_type(const OVScriptParser::DataType &p_element_type, const OVScriptParser::Node *p_source) {
	return Array();
}

Dictionary OVScriptAnalyzer::typed_dictionary_for_element_types(const OVScriptParser::DataType &p_key_type, const OVScriptParser::DataType &p_value_type, const OVScriptParser::Node *p_source) {
	return Dictionary();
}
