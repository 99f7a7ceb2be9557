#pragma once

// Reaches the private operations of an OVScript analyzer, so that tests can
// drive one step of the analysis on nodes and datatypes they build by hand.
// Plain static forwarders only, one group per area of the analyzer.

#include "modules/ovscript/ovscript_analyzer.h"

struct OVScriptAnalyzerTestAccess {
	typedef OVScriptParser::DataType DataType;
	typedef OVScriptParser::Node Node;
	typedef OVScriptParser::ExpressionNode ExpressionNode;

	/* type compatibility and datatypes of values */

	static bool check_type_compatibility(OVScriptAnalyzer &p_analyzer, const DataType &p_target, const DataType &p_source, bool p_allow_implicit_conversion = false) {
		return p_analyzer.check_type_compatibility(p_target, p_source, p_allow_implicit_conversion);
	}
	static DataType operator_result_type(OVScriptAnalyzer &p_analyzer, Variant::Operator p_operation, const DataType &p_a, const DataType &p_b, bool &r_valid) {
		return p_analyzer.operator_result_type(p_operation, p_a, p_b, r_valid);
	}
	static DataType datatype_from_value(OVScriptAnalyzer &p_analyzer, const Variant &p_value, const Node *p_source = nullptr) {
		return p_analyzer.datatype_from_value(p_value, p_source);
	}
	static DataType type_from_property(OVScriptAnalyzer &p_analyzer, const PropertyInfo &p_property, bool p_is_arg = false, bool p_is_readonly = false) {
		return p_analyzer.type_from_property(p_property, p_is_arg, p_is_readonly);
	}
	static DataType make_enum_type(const StringName &p_enum_name, const String &p_base_name, bool p_meta = false) {
		return OVScriptAnalyzer::make_enum_type(p_enum_name, p_base_name, p_meta);
	}
	static DataType callable_type_from_method(const MethodInfo &p_method) {
		return OVScriptAnalyzer::callable_type_from_method(p_method);
	}
	static bool signature_from_method_info(OVScriptAnalyzer &p_analyzer, const MethodInfo &p_method_info, DataType &r_return_type, List<DataType> &r_par_types, int &r_default_arg_count, BitField<MethodFlags> &r_method_flags) {
		return p_analyzer.signature_from_method_info(p_method_info, r_return_type, r_par_types, r_default_arg_count, r_method_flags);
	}
	static DataType make_error_type() {
		return OVScriptAnalyzer::make_error_type();
	}

	/* callee signatures, literal element types and constant conversion */

	static bool get_function_signature(OVScriptAnalyzer &p_analyzer, const Node *p_source, bool p_is_constructor, const DataType &p_base_type, const StringName &p_function, DataType &r_return_type, List<DataType> &r_par_types, int &r_default_arg_count, BitField<MethodFlags> &r_method_flags) {
		return p_analyzer.get_function_signature(p_source, p_is_constructor, p_base_type, p_function, r_return_type, r_par_types, r_default_arg_count, r_method_flags);
	}
	static void type_array_literal(OVScriptAnalyzer &p_analyzer, OVScriptParser::ArrayNode *p_array, const DataType &p_element_type) {
		p_analyzer.type_array_literal(p_array, p_element_type);
	}
	static void type_dictionary_literal(OVScriptAnalyzer &p_analyzer, OVScriptParser::DictionaryNode *p_dictionary, const DataType &p_key_type, const DataType &p_value_type) {
		p_analyzer.type_dictionary_literal(p_dictionary, p_key_type, p_value_type);
	}
	static void convert_constant_to_type(OVScriptAnalyzer &p_analyzer, ExpressionNode *p_expression, const DataType &p_target, const String &p_usage, bool p_is_cast = false) {
		p_analyzer.convert_constant_to_type(p_expression, p_target, p_usage, p_is_cast);
	}
	static Variant constant_value_of(OVScriptAnalyzer &p_analyzer, const ExpressionNode *p_expression, bool *r_success) {
		return p_analyzer.constant_value_of(p_expression, r_success);
	}
	static void loosen_source_type(OVScriptAnalyzer &p_analyzer, ExpressionNode *p_expression) {
		p_analyzer.loosen_source_type(p_expression);
	}

	/* call argument checks */

	static void check_call_arguments(OVScriptAnalyzer &p_analyzer, const List<DataType> &p_par_types, int p_default_args_count, bool p_is_vararg, OVScriptParser::CallNode *p_call) {
		p_analyzer.check_call_arguments(p_par_types, p_default_args_count, p_is_vararg, p_call);
	}
	static void check_call_arguments(OVScriptAnalyzer &p_analyzer, const MethodInfo &p_method, OVScriptParser::CallNode *p_call) {
		p_analyzer.check_call_arguments(p_method, p_call);
	}

	/* constant values of containers, subscripts and constructor calls */

	static Array typed_array_for_element_type(OVScriptAnalyzer &p_analyzer, const DataType &p_element_type, const Node *p_source = nullptr) {
		return p_analyzer.typed_array_for_element_type(p_element_type, p_source);
	}
	static Dictionary typed_dictionary_for_element_types(OVScriptAnalyzer &p_analyzer, const DataType &p_key_type, const DataType &p_value_type, const Node *p_source = nullptr) {
		return p_analyzer.typed_dictionary_for_element_types(p_key_type, p_value_type, p_source);
	}
};
