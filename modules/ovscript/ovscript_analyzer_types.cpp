#include "modules/ovscript/ovscript_analyzer.h"

bool OVScriptAnalyzer::get_function_signature(const OVScriptParser::Node *p_source, bool p_is_constructor, OVScriptParser::DataType p_base_type, const StringName &p_function, OVScriptParser::DataType &r_return_type, List<OVScriptParser::DataType> &r_par_types, int &r_default_arg_count, BitField<MethodFlags> &r_method_flags, StringName *r_native_class) {
	return false;
}

void OVScriptAnalyzer::type_array_literal(OVScriptParser::ArrayNode *p_array, const OVScriptParser::DataType &p_element_type) {
}

void OVScriptAnalyzer::type_dictionary_literal(OVScriptParser::DictionaryNode *p_dictionary, const OVScriptParser::DataType &p_key_type, const OVScriptParser::DataType &p_value_type) {
}

void OVScriptAnalyzer::convert_constant_to_type(OVScriptParser::ExpressionNode *p_expression, const OVScriptParser::DataType &p_target, const String &p_usage, bool p_is_cast) {
}

Variant OVScriptAnalyzer::constant_value_of(const OVScriptParser::ExpressionNode *p_expression, bool *r_success) {
	return Variant();
}

void OVScriptAnalyzer::loosen_source_type(OVScriptParser::ExpressionNode *p_expression) {
}

bool OVScriptAnalyzer::check_type_compatibility(const OVScriptParser::DataType &p_target, const OVScriptParser::DataType &p_source, bool p_allow_implicit_conversion, const OVScriptParser::Node *p_source_node) {
	return false;
}

OVScriptParser::DataType OVScriptAnalyzer::operator_result_type(Variant::Operator p_operation, const OVScriptParser::DataType &p_a, const OVScriptParser::DataType &p_b, bool &r_valid) {
	return DataType();
}

OVScriptParser::DataType OVScriptAnalyzer::datatype_from_value(const Variant &p_value, const OVScriptParser::Node *p_source) {
	return DataType();
}

OVScriptParser::DataType OVScriptAnalyzer::type_from_property(const PropertyInfo &p_property, bool p_is_arg, bool p_is_readonly) const {
	return DataType();
}

OVScriptParser::DataType OVScriptAnalyzer::make_enum_type(const StringName &p_enum_name, const String &p_base_name, bool p_meta) {
	return DataType();
}

OVScriptParser::DataType OVScriptAnalyzer::callable_type_from_method(const MethodInfo &p_method) {
	return DataType();
}

bool OVScriptAnalyzer::signature_from_method_info(const MethodInfo &p_method_info, OVScriptParser::DataType &r_return_type, List<OVScriptParser::DataType> &r_par_types, int &r_default_arg_count, BitField<MethodFlags> &r_method_flags) {
	return false;
}

OVScriptParser::DataType OVScriptAnalyzer::make_error_type() {
	return DataType();
}
