#include "modules/ovscript/ovscript_byte_codegen.h"

uint32_t OVScriptByteCodeGenerator::add_parameter(const StringName &p_name, bool p_is_optional, const OVScriptDataType &p_type) {
	return 0;
}

uint32_t OVScriptByteCodeGenerator::add_local(const StringName &p_name, const OVScriptDataType &p_type) {
	return 0;
}

uint32_t OVScriptByteCodeGenerator::add_local_constant(const StringName &p_name, const Variant &p_value) {
	return 0;
}

uint32_t OVScriptByteCodeGenerator::add_or_get_constant(const Variant &p_value) {
	return 0;
}

uint32_t OVScriptByteCodeGenerator::add_or_get_name(const StringName &p_name) {
	return 0;
}

uint32_t OVScriptByteCodeGenerator::add_temporary(const OVScriptDataType &p_type) {
	return 0;
}

void OVScriptByteCodeGenerator::pop_temporary() {
}

void OVScriptByteCodeGenerator::clear_temporaries() {
}

void OVScriptByteCodeGenerator::clear_address(const OVScriptCodeGenerator::Address &p_address) {
}

bool OVScriptByteCodeGenerator::is_local_dirty(const OVScriptCodeGenerator::Address &p_address) {
	return false;
}

void OVScriptByteCodeGenerator::start_parameters() {
}

void OVScriptByteCodeGenerator::end_parameters() {
}

void OVScriptByteCodeGenerator::start_block() {
}

void OVScriptByteCodeGenerator::end_block() {
}

void OVScriptByteCodeGenerator::write_start(OVScript *p_script, const StringName &p_function_name, bool p_static, const Variant &p_rpc_config, const OVScriptDataType &p_return_type) {
}

OVScriptFunction *OVScriptByteCodeGenerator::write_end() {
	return nullptr;
}

void OVScriptByteCodeGenerator::set_initial_line(int p_line) {
}

void OVScriptByteCodeGenerator::write_type_adjust(const OVScriptCodeGenerator::Address &p_target, Variant::Type p_builtin_type) {
}

void OVScriptByteCodeGenerator::write_unary_operator(const OVScriptCodeGenerator::Address &p_target, Variant::Operator p_operator, const OVScriptCodeGenerator::Address &p_operand) {
}

void OVScriptByteCodeGenerator::write_binary_operator(const OVScriptCodeGenerator::Address &p_target, Variant::Operator p_operator, const OVScriptCodeGenerator::Address &p_left_operand, const OVScriptCodeGenerator::Address &p_right_operand) {
}

void OVScriptByteCodeGenerator::write_type_test(const OVScriptCodeGenerator::Address &p_target, const OVScriptCodeGenerator::Address &p_source, const OVScriptDataType &p_type) {
}

void OVScriptByteCodeGenerator::write_and_left_operand(const OVScriptCodeGenerator::Address &p_operand) {
}

void OVScriptByteCodeGenerator::write_and_right_operand(const OVScriptCodeGenerator::Address &p_operand) {
}

void OVScriptByteCodeGenerator::write_end_and(const OVScriptCodeGenerator::Address &p_target) {
}

void OVScriptByteCodeGenerator::write_or_left_operand(const OVScriptCodeGenerator::Address &p_operand) {
}

void OVScriptByteCodeGenerator::write_or_right_operand(const OVScriptCodeGenerator::Address &p_operand) {
}

void OVScriptByteCodeGenerator::write_end_or(const OVScriptCodeGenerator::Address &p_target) {
}

void OVScriptByteCodeGenerator::write_start_ternary(const OVScriptCodeGenerator::Address &p_target) {
}

void OVScriptByteCodeGenerator::write_ternary_condition(const OVScriptCodeGenerator::Address &p_condition) {
}

void OVScriptByteCodeGenerator::write_ternary_true_expr(const OVScriptCodeGenerator::Address &p_value) {
}

void OVScriptByteCodeGenerator::write_ternary_false_expr(const OVScriptCodeGenerator::Address &p_value) {
}

void OVScriptByteCodeGenerator::write_end_ternary() {
}

void OVScriptByteCodeGenerator::write_set(const OVScriptCodeGenerator::Address &p_target, const OVScriptCodeGenerator::Address &p_index, const OVScriptCodeGenerator::Address &p_source) {
}

void OVScriptByteCodeGenerator::write_get(const OVScriptCodeGenerator::Address &p_target, const OVScriptCodeGenerator::Address &p_index, const OVScriptCodeGenerator::Address &p_source) {
}

void OVScriptByteCodeGenerator::write_set_named(const OVScriptCodeGenerator::Address &p_target, const StringName &p_name, const OVScriptCodeGenerator::Address &p_source) {
}

void OVScriptByteCodeGenerator::write_get_named(const OVScriptCodeGenerator::Address &p_target, const StringName &p_name, const OVScriptCodeGenerator::Address &p_source) {
}

void OVScriptByteCodeGenerator::write_set_member(const OVScriptCodeGenerator::Address &p_value, const StringName &p_name) {
}

void OVScriptByteCodeGenerator::write_get_member(const OVScriptCodeGenerator::Address &p_target, const StringName &p_name) {
}

void OVScriptByteCodeGenerator::write_set_static_variable(const OVScriptCodeGenerator::Address &p_value, const OVScriptCodeGenerator::Address &p_class, int p_index) {
}

void OVScriptByteCodeGenerator::write_get_static_variable(const OVScriptCodeGenerator::Address &p_target, const OVScriptCodeGenerator::Address &p_class, int p_index) {
}

void OVScriptByteCodeGenerator::write_assign(const OVScriptCodeGenerator::Address &p_target, const OVScriptCodeGenerator::Address &p_source) {
}

void OVScriptByteCodeGenerator::write_assign_with_conversion(const OVScriptCodeGenerator::Address &p_target, const OVScriptCodeGenerator::Address &p_source) {
}

void OVScriptByteCodeGenerator::write_assign_null(const OVScriptCodeGenerator::Address &p_target) {
}

void OVScriptByteCodeGenerator::write_assign_true(const OVScriptCodeGenerator::Address &p_target) {
}

void OVScriptByteCodeGenerator::write_assign_false(const OVScriptCodeGenerator::Address &p_target) {
}

void OVScriptByteCodeGenerator::write_assign_default_parameter(const OVScriptCodeGenerator::Address &p_target, const OVScriptCodeGenerator::Address &p_source, bool p_use_conversion) {
}

void OVScriptByteCodeGenerator::write_store_global(const OVScriptCodeGenerator::Address &p_target, int p_global_index) {
}

void OVScriptByteCodeGenerator::write_store_named_global(const OVScriptCodeGenerator::Address &p_target, const StringName &p_name) {
}

void OVScriptByteCodeGenerator::write_cast(const OVScriptCodeGenerator::Address &p_target, const OVScriptCodeGenerator::Address &p_source, const OVScriptDataType &p_type) {
}

void OVScriptByteCodeGenerator::write_call(const OVScriptCodeGenerator::Address &p_target, const OVScriptCodeGenerator::Address &p_base, const StringName &p_function_name, const Vector<OVScriptCodeGenerator::Address> &p_arguments) {
}

void OVScriptByteCodeGenerator::write_super_call(const OVScriptCodeGenerator::Address &p_target, const StringName &p_function_name, const Vector<OVScriptCodeGenerator::Address> &p_arguments) {
}

void OVScriptByteCodeGenerator::write_call_async(const OVScriptCodeGenerator::Address &p_target, const OVScriptCodeGenerator::Address &p_base, const StringName &p_function_name, const Vector<OVScriptCodeGenerator::Address> &p_arguments) {
}

void OVScriptByteCodeGenerator::write_call_utility(const OVScriptCodeGenerator::Address &p_target, const StringName &p_function_name, const Vector<OVScriptCodeGenerator::Address> &p_arguments) {
}

void OVScriptByteCodeGenerator::write_call_ovscript_utility(const OVScriptCodeGenerator::Address &p_target, const StringName &p_function_name, const Vector<OVScriptCodeGenerator::Address> &p_arguments) {
}

void OVScriptByteCodeGenerator::write_call_builtin_type(const OVScriptCodeGenerator::Address &p_target, const OVScriptCodeGenerator::Address &p_base, Variant::Type p_builtin_type, const StringName &p_method, const Vector<OVScriptCodeGenerator::Address> &p_arguments) {
}

void OVScriptByteCodeGenerator::write_call_builtin_type_static(const OVScriptCodeGenerator::Address &p_target, Variant::Type p_builtin_type, const StringName &p_method, const Vector<OVScriptCodeGenerator::Address> &p_arguments) {
}

void OVScriptByteCodeGenerator::write_call_native_static(const OVScriptCodeGenerator::Address &p_target, const StringName &p_class, const StringName &p_method, const Vector<OVScriptCodeGenerator::Address> &p_arguments) {
}

void OVScriptByteCodeGenerator::write_call_native_static_validated(const OVScriptCodeGenerator::Address &p_target, MethodBind *p_method, const Vector<OVScriptCodeGenerator::Address> &p_arguments) {
}

void OVScriptByteCodeGenerator::write_call_method_bind(const OVScriptCodeGenerator::Address &p_target, const OVScriptCodeGenerator::Address &p_base, MethodBind *p_method, const Vector<OVScriptCodeGenerator::Address> &p_arguments) {
}

void OVScriptByteCodeGenerator::write_call_method_bind_validated(const OVScriptCodeGenerator::Address &p_target, const OVScriptCodeGenerator::Address &p_base, MethodBind *p_method, const Vector<OVScriptCodeGenerator::Address> &p_arguments) {
}

void OVScriptByteCodeGenerator::write_call_self(const OVScriptCodeGenerator::Address &p_target, const StringName &p_function_name, const Vector<OVScriptCodeGenerator::Address> &p_arguments) {
}

void OVScriptByteCodeGenerator::write_call_self_async(const OVScriptCodeGenerator::Address &p_target, const StringName &p_function_name, const Vector<OVScriptCodeGenerator::Address> &p_arguments) {
}

void OVScriptByteCodeGenerator::write_call_script_function(const OVScriptCodeGenerator::Address &p_target, const OVScriptCodeGenerator::Address &p_base, const StringName &p_function_name, const Vector<OVScriptCodeGenerator::Address> &p_arguments) {
}

void OVScriptByteCodeGenerator::write_lambda(const OVScriptCodeGenerator::Address &p_target, OVScriptFunction *p_function, const Vector<OVScriptCodeGenerator::Address> &p_captures, bool p_use_self) {
}

void OVScriptByteCodeGenerator::write_construct(const OVScriptCodeGenerator::Address &p_target, Variant::Type p_builtin_type, const Vector<OVScriptCodeGenerator::Address> &p_arguments) {
}

void OVScriptByteCodeGenerator::write_construct_array(const OVScriptCodeGenerator::Address &p_target, const Vector<OVScriptCodeGenerator::Address> &p_arguments) {
}

void OVScriptByteCodeGenerator::write_construct_typed_array(const OVScriptCodeGenerator::Address &p_target, const OVScriptDataType &p_element_type, const Vector<OVScriptCodeGenerator::Address> &p_arguments) {
}

void OVScriptByteCodeGenerator::write_construct_dictionary(const OVScriptCodeGenerator::Address &p_target, const Vector<OVScriptCodeGenerator::Address> &p_arguments) {
}

void OVScriptByteCodeGenerator::write_construct_typed_dictionary(const OVScriptCodeGenerator::Address &p_target, const OVScriptDataType &p_key_type, const OVScriptDataType &p_value_type, const Vector<OVScriptCodeGenerator::Address> &p_arguments) {
}

void OVScriptByteCodeGenerator::write_await(const OVScriptCodeGenerator::Address &p_target, const OVScriptCodeGenerator::Address &p_operand) {
}

void OVScriptByteCodeGenerator::write_if(const OVScriptCodeGenerator::Address &p_condition) {
}

void OVScriptByteCodeGenerator::write_else() {
}

void OVScriptByteCodeGenerator::write_endif() {
}

void OVScriptByteCodeGenerator::write_jump_if_shared(const OVScriptCodeGenerator::Address &p_value) {
}

void OVScriptByteCodeGenerator::write_end_jump_if_shared() {
}

void OVScriptByteCodeGenerator::start_for(const OVScriptDataType &p_iterator_type, const OVScriptDataType &p_list_type, bool p_is_range) {
}

void OVScriptByteCodeGenerator::write_for_container_assignment(const OVScriptCodeGenerator::Address &p_list) {
}

void OVScriptByteCodeGenerator::write_for_range_bounds(const OVScriptCodeGenerator::Address &p_from, const OVScriptCodeGenerator::Address &p_to, const OVScriptCodeGenerator::Address &p_step) {
}

void OVScriptByteCodeGenerator::write_for(const OVScriptCodeGenerator::Address &p_variable, bool p_use_conversion, bool p_is_range) {
}

void OVScriptByteCodeGenerator::write_endfor(bool p_is_range) {
}

void OVScriptByteCodeGenerator::start_while_condition() {
}

void OVScriptByteCodeGenerator::write_while(const OVScriptCodeGenerator::Address &p_condition) {
}

void OVScriptByteCodeGenerator::write_endwhile() {
}

void OVScriptByteCodeGenerator::write_break() {
}

void OVScriptByteCodeGenerator::write_continue() {
}

void OVScriptByteCodeGenerator::write_breakpoint() {
}

void OVScriptByteCodeGenerator::write_newline(int p_line) {
}

void OVScriptByteCodeGenerator::write_return(const OVScriptCodeGenerator::Address &p_value) {
}

void OVScriptByteCodeGenerator::write_assert(const OVScriptCodeGenerator::Address &p_test, const OVScriptCodeGenerator::Address &p_message) {
}

OVScriptByteCodeGenerator::~OVScriptByteCodeGenerator() {
	if (function) {
		memdelete(function);
	}
}
