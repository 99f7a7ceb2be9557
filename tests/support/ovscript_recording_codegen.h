#pragma once

// A code generator that emits nothing: it logs every operation the compiler
// asks for as one text line, so that tests read what a construct compiles to
// without a byte-code generator. Temporaries are handed out as a stack, as
// the real generator does, and the number still in use is kept.
//
// Operand text: "self", "class", "nil", "member<i>", "param<i>", "local<i>",
// "tmp<i>", or the constant's value ("1", "\"text\"", "&name", ...); a typed
// operand is followed by ":" and its type ("tmp0:int", "member2:Array[int]").

#include "core/object/method_bind.h"
#include "core/object/script_language.h"
#include "core/string/ustring.h"
#include "modules/ovscript/ovscript_codegen.h"

#include <string>
#include <vector>

class OVScriptRecordingCodegen : public OVScriptCodeGenerator {
public:
	std::vector<std::string> lines;
	std::vector<Variant> constants;
	int temporaries_in_use = 0;
	int max_temporaries = 0;
	int pops_past_empty = 0; // Pops with no temporary in use: always a fault.

	static std::string type_text(const OVScriptDataType &p_type) {
		std::string text;
		switch (p_type.kind) {
			case OVScriptDataType::ANY_VALUE:
				return "";
			case OVScriptDataType::BUILTIN_TYPE:
				text = Variant::get_type_name(p_type.variant_type).utf8().get_data();
				break;
			case OVScriptDataType::ENGINE_CLASS:
				text = String(p_type.engine_class).utf8().get_data();
				break;
			case OVScriptDataType::SCRIPT_CLASS:
			case OVScriptDataType::OVSCRIPT_CLASS:
				text = std::string(p_type.kind == OVScriptDataType::SCRIPT_CLASS ? "script " : "class ") + (p_type.script_class != nullptr ? "set" : "none");
				break;
		}
		if (p_type.has_container_element_types()) {
			text += "[";
			for (int i = 0; i < p_type.container_element_types.size(); i++) {
				text += (i > 0 ? ", " : "") + type_or_variant(p_type.container_element_types[i]);
			}
			text += "]";
		}
		return text;
	}

	static std::string type_or_variant(const OVScriptDataType &p_type) {
		const std::string text = type_text(p_type);
		return text.empty() ? "Variant" : text;
	}

	std::string value_text(const Variant &p_value) const {
		switch (p_value.get_type()) {
			case Variant::STRING:
				return "\"" + std::string(String(p_value).utf8().get_data()) + "\"";
			case Variant::STRING_NAME:
				return "&" + std::string(String(p_value).utf8().get_data());
			case Variant::NODE_PATH:
				return "^\"" + std::string(String(p_value).utf8().get_data()) + "\"";
			case Variant::NIL:
				return "null";
			case Variant::OBJECT: {
				Object *object = p_value.get_validated_object();
				return object == nullptr ? "<null object>" : "<" + std::string(String(object->get_class_name()).utf8().get_data()) + ">";
			}
			default:
				return p_value.stringify().utf8().get_data();
		}
	}

	std::string address_text(const Address &p_address) const {
		std::string text;
		switch (p_address.mode) {
			case Address::SELF:
				text = "self";
				break;
			case Address::CLASS:
				text = "class";
				break;
			case Address::NIL:
				text = "nil";
				break;
			case Address::MEMBER:
				text = "member" + std::to_string(p_address.index);
				break;
			case Address::FUNCTION_PARAMETER:
				text = "param" + std::to_string(p_address.index);
				break;
			case Address::LOCAL_VARIABLE:
				text = "local" + std::to_string(p_address.index);
				break;
			case Address::TEMPORARY:
				text = "tmp" + std::to_string(p_address.index);
				break;
			case Address::CONSTANT:
				text = p_address.index < constants.size() ? value_text(constants[p_address.index]) : "const?" + std::to_string(p_address.index);
				break;
		}
		const std::string type = type_text(p_address.type);
		return type.empty() ? text : text + ":" + type;
	}

	std::string list_text(const Vector<Address> &p_addresses) const {
		std::string text = "(";
		for (int i = 0; i < p_addresses.size(); i++) {
			text += (i > 0 ? ", " : "") + address_text(p_addresses[i]);
		}
		return text + ")";
	}

	static std::string name_text(const StringName &p_name) { return String(p_name).utf8().get_data(); }
	static std::string op_text(Variant::Operator p_op) { return Variant::get_operator_name(p_op).utf8().get_data(); }
	static std::string method_text(const MethodBind *p_method) {
		return p_method == nullptr ? "<no method>" : name_text(p_method->get_instance_class()) + "." + name_text(p_method->get_name());
	}

	void log(const std::string &p_line) { lines.push_back(p_line); }
	std::string a(const Address &p_address) const { return address_text(p_address); }

	virtual uint32_t add_parameter(const StringName &p_name, bool p_is_optional, const OVScriptDataType &p_type) override { return 0; }
	virtual uint32_t add_local(const StringName &p_name, const OVScriptDataType &p_type) override { return 0; }
	virtual uint32_t add_local_constant(const StringName &p_name, const Variant &p_value) override { return 0; }
	virtual uint32_t add_or_get_constant(const Variant &p_value) override {
		for (size_t i = 0; i < constants.size(); i++) {
			if (constants[i].get_type() == p_value.get_type() && constants[i] == p_value) {
				return (uint32_t)i;
			}
		}
		constants.push_back(p_value);
		return (uint32_t)(constants.size() - 1);
	}
	virtual uint32_t add_or_get_name(const StringName &p_name) override { return 0; }
	virtual uint32_t add_temporary(const OVScriptDataType &p_type) override {
		const uint32_t slot = (uint32_t)temporaries_in_use++;
		if (temporaries_in_use > max_temporaries) {
			max_temporaries = temporaries_in_use;
		}
		return slot;
	}
	virtual void pop_temporary() override {
		if (temporaries_in_use == 0) {
			pops_past_empty++;
			return;
		}
		temporaries_in_use--;
	}
	virtual void clear_temporaries() override {}
	virtual void clear_address(const Address &p_address) override { log("clear " + a(p_address)); }
	virtual bool is_local_dirty(const Address &p_address) override { return false; }
	virtual void start_parameters() override {}
	virtual void end_parameters() override {}
	virtual void start_block() override { log("start_block"); }
	virtual void end_block() override { log("end_block"); }
	virtual void write_start(OVScript *p_script, const StringName &p_function_name, bool p_static, const Variant &p_rpc_config, const OVScriptDataType &p_return_type) override { log("start " + name_text(p_function_name)); }
	virtual OVScriptFunction *write_end() override {
		log("end");
		return nullptr;
	}
	virtual void set_initial_line(int p_line) override {}
	virtual void write_type_adjust(const Address &p_target, Variant::Type p_builtin_type) override { log("type_adjust " + a(p_target)); }
	virtual void write_unary_operator(const Address &p_target, Variant::Operator p_operator, const Address &p_operand) override { log("unary " + a(p_target) + " = " + op_text(p_operator) + " " + a(p_operand)); }
	virtual void write_binary_operator(const Address &p_target, Variant::Operator p_operator, const Address &p_left_operand, const Address &p_right_operand) override { log("binary " + a(p_target) + " = " + a(p_left_operand) + " " + op_text(p_operator) + " " + a(p_right_operand)); }
	virtual void write_type_test(const Address &p_target, const Address &p_source, const OVScriptDataType &p_type) override { log("type_test " + a(p_target) + " = " + a(p_source) + " is " + type_or_variant(p_type)); }
	virtual void write_and_left_operand(const Address &p_operand) override { log("and_left " + a(p_operand)); }
	virtual void write_and_right_operand(const Address &p_operand) override { log("and_right " + a(p_operand)); }
	virtual void write_end_and(const Address &p_target) override { log("end_and " + a(p_target)); }
	virtual void write_or_left_operand(const Address &p_operand) override { log("or_left " + a(p_operand)); }
	virtual void write_or_right_operand(const Address &p_operand) override { log("or_right " + a(p_operand)); }
	virtual void write_end_or(const Address &p_target) override { log("end_or " + a(p_target)); }
	virtual void write_start_ternary(const Address &p_target) override { log("start_ternary " + a(p_target)); }
	virtual void write_ternary_condition(const Address &p_condition) override { log("ternary_condition " + a(p_condition)); }
	virtual void write_ternary_true_expr(const Address &p_value) override { log("ternary_true " + a(p_value)); }
	virtual void write_ternary_false_expr(const Address &p_value) override { log("ternary_false " + a(p_value)); }
	virtual void write_end_ternary() override { log("end_ternary"); }
	virtual void write_set(const Address &p_target, const Address &p_index, const Address &p_source) override { log("set " + a(p_target) + "[" + a(p_index) + "] = " + a(p_source)); }
	virtual void write_get(const Address &p_target, const Address &p_index, const Address &p_source) override { log("get " + a(p_target) + " = " + a(p_source) + "[" + a(p_index) + "]"); }
	virtual void write_set_named(const Address &p_target, const StringName &p_name, const Address &p_source) override { log("set_named " + a(p_target) + "." + name_text(p_name) + " = " + a(p_source)); }
	virtual void write_get_named(const Address &p_target, const StringName &p_name, const Address &p_source) override { log("get_named " + a(p_target) + " = " + a(p_source) + "." + name_text(p_name)); }
	virtual void write_set_member(const Address &p_value, const StringName &p_name) override { log("set_member " + name_text(p_name) + " = " + a(p_value)); }
	virtual void write_get_member(const Address &p_target, const StringName &p_name) override { log("get_member " + a(p_target) + " = " + name_text(p_name)); }
	virtual void write_set_static_variable(const Address &p_value, const Address &p_class, int p_index) override { log("set_static " + a(p_class) + "#" + std::to_string(p_index) + " = " + a(p_value)); }
	virtual void write_get_static_variable(const Address &p_target, const Address &p_class, int p_index) override { log("get_static " + a(p_target) + " = " + a(p_class) + "#" + std::to_string(p_index)); }
	virtual void write_assign(const Address &p_target, const Address &p_source) override { log("assign " + a(p_target) + " = " + a(p_source)); }
	virtual void write_assign_with_conversion(const Address &p_target, const Address &p_source) override { log("assign_converted " + a(p_target) + " = " + a(p_source)); }
	virtual void write_assign_null(const Address &p_target) override { log("assign_null " + a(p_target)); }
	virtual void write_assign_true(const Address &p_target) override { log("assign_true " + a(p_target)); }
	virtual void write_assign_false(const Address &p_target) override { log("assign_false " + a(p_target)); }
	virtual void write_assign_default_parameter(const Address &p_target, const Address &p_source, bool p_use_conversion) override { log("assign_default " + a(p_target) + " = " + a(p_source)); }
	virtual void write_store_global(const Address &p_target, int p_global_index) override { log("store_global " + a(p_target) + " = #" + std::to_string(p_global_index)); }
	virtual void write_store_named_global(const Address &p_target, const StringName &p_name) override { log("store_named_global " + a(p_target) + " = " + name_text(p_name)); }
	virtual void write_cast(const Address &p_target, const Address &p_source, const OVScriptDataType &p_type) override { log("cast " + a(p_target) + " = " + a(p_source) + " as " + type_or_variant(p_type)); }
	virtual void write_call(const Address &p_target, const Address &p_base, const StringName &p_function_name, const Vector<Address> &p_arguments) override { log("call " + a(p_target) + " = " + a(p_base) + "." + name_text(p_function_name) + list_text(p_arguments)); }
	virtual void write_super_call(const Address &p_target, const StringName &p_function_name, const Vector<Address> &p_arguments) override { log("super_call " + a(p_target) + " = " + name_text(p_function_name) + list_text(p_arguments)); }
	virtual void write_call_async(const Address &p_target, const Address &p_base, const StringName &p_function_name, const Vector<Address> &p_arguments) override { log("call_async " + a(p_target) + " = " + a(p_base) + "." + name_text(p_function_name) + list_text(p_arguments)); }
	virtual void write_call_utility(const Address &p_target, const StringName &p_function_name, const Vector<Address> &p_arguments) override { log("call_utility " + a(p_target) + " = " + name_text(p_function_name) + list_text(p_arguments)); }
	virtual void write_call_ovscript_utility(const Address &p_target, const StringName &p_function_name, const Vector<Address> &p_arguments) override { log("call_language_utility " + a(p_target) + " = " + name_text(p_function_name) + list_text(p_arguments)); }
	virtual void write_call_builtin_type(const Address &p_target, const Address &p_base, Variant::Type p_builtin_type, const StringName &p_method, const Vector<Address> &p_arguments) override { log("call_builtin " + a(p_target) + " = " + a(p_base) + "." + name_text(p_method) + list_text(p_arguments)); }
	virtual void write_call_builtin_type_static(const Address &p_target, Variant::Type p_builtin_type, const StringName &p_method, const Vector<Address> &p_arguments) override { log("call_builtin_static " + a(p_target) + " = " + std::string(Variant::get_type_name(p_builtin_type).utf8().get_data()) + "." + name_text(p_method) + list_text(p_arguments)); }
	virtual void write_call_native_static(const Address &p_target, const StringName &p_class, const StringName &p_method, const Vector<Address> &p_arguments) override { log("call_native_static " + a(p_target) + " = " + name_text(p_class) + "." + name_text(p_method) + list_text(p_arguments)); }
	virtual void write_call_native_static_validated(const Address &p_target, MethodBind *p_method, const Vector<Address> &p_arguments) override { log("call_native_static_validated " + a(p_target) + " = " + method_text(p_method) + list_text(p_arguments)); }
	virtual void write_call_method_bind(const Address &p_target, const Address &p_base, MethodBind *p_method, const Vector<Address> &p_arguments) override { log("call_method_bind " + a(p_target) + " = " + a(p_base) + "." + method_text(p_method) + list_text(p_arguments)); }
	virtual void write_call_method_bind_validated(const Address &p_target, const Address &p_base, MethodBind *p_method, const Vector<Address> &p_arguments) override { log("call_method_bind_validated " + a(p_target) + " = " + a(p_base) + "." + method_text(p_method) + list_text(p_arguments)); }
	virtual void write_call_self(const Address &p_target, const StringName &p_function_name, const Vector<Address> &p_arguments) override { log("call_self " + a(p_target) + " = " + name_text(p_function_name) + list_text(p_arguments)); }
	virtual void write_call_self_async(const Address &p_target, const StringName &p_function_name, const Vector<Address> &p_arguments) override { log("call_self_async " + a(p_target) + " = " + name_text(p_function_name) + list_text(p_arguments)); }
	virtual void write_call_script_function(const Address &p_target, const Address &p_base, const StringName &p_function_name, const Vector<Address> &p_arguments) override { log("call_script_function " + a(p_target) + " = " + a(p_base) + "." + name_text(p_function_name) + list_text(p_arguments)); }
	virtual void write_lambda(const Address &p_target, OVScriptFunction *p_function, const Vector<Address> &p_captures, bool p_use_self) override { log("lambda " + a(p_target) + " captures " + list_text(p_captures) + (p_use_self ? " with self" : "")); }
	virtual void write_construct(const Address &p_target, Variant::Type p_builtin_type, const Vector<Address> &p_arguments) override { log("construct " + a(p_target) + " = " + std::string(Variant::get_type_name(p_builtin_type).utf8().get_data()) + list_text(p_arguments)); }
	virtual void write_construct_array(const Address &p_target, const Vector<Address> &p_arguments) override { log("construct_array " + a(p_target) + " = " + list_text(p_arguments)); }
	virtual void write_construct_typed_array(const Address &p_target, const OVScriptDataType &p_element_type, const Vector<Address> &p_arguments) override { log("construct_typed_array " + a(p_target) + " of " + type_or_variant(p_element_type) + " = " + list_text(p_arguments)); }
	virtual void write_construct_dictionary(const Address &p_target, const Vector<Address> &p_arguments) override { log("construct_dictionary " + a(p_target) + " = " + list_text(p_arguments)); }
	virtual void write_construct_typed_dictionary(const Address &p_target, const OVScriptDataType &p_key_type, const OVScriptDataType &p_value_type, const Vector<Address> &p_arguments) override { log("construct_typed_dictionary " + a(p_target) + " of " + type_or_variant(p_key_type) + ", " + type_or_variant(p_value_type) + " = " + list_text(p_arguments)); }
	virtual void write_await(const Address &p_target, const Address &p_operand) override { log("await " + a(p_target) + " = " + a(p_operand)); }
	virtual void write_if(const Address &p_condition) override { log("if " + a(p_condition)); }
	virtual void write_else() override { log("else"); }
	virtual void write_endif() override { log("endif"); }
	virtual void write_jump_if_shared(const Address &p_value) override { log("jump_if_shared " + a(p_value)); }
	virtual void write_end_jump_if_shared() override { log("end_jump_if_shared"); }
	virtual void start_for(const OVScriptDataType &p_iterator_type, const OVScriptDataType &p_list_type, bool p_is_range) override { log("start_for"); }
	virtual void write_for_container_assignment(const Address &p_list) override { log("for_container " + a(p_list)); }
	virtual void write_for_range_bounds(const Address &p_from, const Address &p_to, const Address &p_step) override { log("for_range " + a(p_from) + ", " + a(p_to) + ", " + a(p_step)); }
	virtual void write_for(const Address &p_variable, bool p_use_conversion, bool p_is_range) override { log("for " + a(p_variable)); }
	virtual void write_endfor(bool p_is_range) override { log("endfor"); }
	virtual void start_while_condition() override { log("start_while"); }
	virtual void write_while(const Address &p_condition) override { log("while " + a(p_condition)); }
	virtual void write_endwhile() override { log("endwhile"); }
	virtual void write_break() override { log("break"); }
	virtual void write_continue() override { log("continue"); }
	virtual void write_breakpoint() override { log("breakpoint"); }
	virtual void write_newline(int p_line) override { log("line " + std::to_string(p_line)); }
	virtual void write_return(const Address &p_value) override { log("return " + a(p_value)); }
	virtual void write_assert(const Address &p_test, const Address &p_message) override { log("assert " + a(p_test) + ", " + a(p_message)); }
};
