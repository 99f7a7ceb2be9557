// The call, lambda and construction emitters of the byte-code generator.
// Every instruction here is a list form: the code, an operand count n, n
// address words (arguments, then base, target and type constants), then
// literal words.

#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "modules/ovscript/ovscript_byte_codegen.h"
#include "modules/ovscript/ovscript_utility_functions.h"

using Address = OVScriptCodeGenerator::Address;

bool OVScriptByteCodeGenerator::_arguments_match(const Vector<Address> &p_arguments, const Vector<Variant::Type> &p_parameter_types) {
	if (p_arguments.size() != p_parameter_types.size()) {
		return false;
	}
	for (int i = 0; i < p_arguments.size(); i++) {
		if (!_is_typed(p_arguments[i]) || p_parameter_types[i] == Variant::NIL || p_arguments[i].type.variant_type != p_parameter_types[i]) {
			return false;
		}
	}
	return true;
}

/* Dynamic calls */

void OVScriptByteCodeGenerator::_write_call_dynamic(int p_opcode, const Address &p_target, const Address *p_base, const StringName &p_function_name, const Vector<Address> &p_arguments) {
	// The callee's result type is known only at run time.
	ResultTarget result = _begin_result(p_target, Variant::NIL, false);
	int opcode = p_opcode;
	if (opcode == OVScriptFunction::OPCODE_CALL_KEEP && p_target.mode == Address::NIL) {
		opcode = OVScriptFunction::OPCODE_CALL_DISCARD;
	}
	append_word(opcode);
	_append_operand_list(p_arguments, p_base, result.address);
	append_word(p_arguments.size());
	append_name(p_function_name);
	_end_result(result);
}

void OVScriptByteCodeGenerator::write_call(const Address &p_target, const Address &p_base, const StringName &p_function_name, const Vector<Address> &p_arguments) {
	_write_call_dynamic(OVScriptFunction::OPCODE_CALL_KEEP, p_target, &p_base, p_function_name, p_arguments);
}

void OVScriptByteCodeGenerator::write_call_script_function(const Address &p_target, const Address &p_base, const StringName &p_function_name, const Vector<Address> &p_arguments) {
	_write_call_dynamic(OVScriptFunction::OPCODE_CALL_KEEP, p_target, &p_base, p_function_name, p_arguments);
}

void OVScriptByteCodeGenerator::write_call_async(const Address &p_target, const Address &p_base, const StringName &p_function_name, const Vector<Address> &p_arguments) {
	_write_call_dynamic(OVScriptFunction::OPCODE_CALL_AWAITABLE, p_target, &p_base, p_function_name, p_arguments);
}

void OVScriptByteCodeGenerator::write_call_self(const Address &p_target, const StringName &p_function_name, const Vector<Address> &p_arguments) {
	const Address self(Address::SELF);
	_write_call_dynamic(OVScriptFunction::OPCODE_CALL_KEEP, p_target, &self, p_function_name, p_arguments);
}

void OVScriptByteCodeGenerator::write_call_self_async(const Address &p_target, const StringName &p_function_name, const Vector<Address> &p_arguments) {
	const Address self(Address::SELF);
	_write_call_dynamic(OVScriptFunction::OPCODE_CALL_AWAITABLE, p_target, &self, p_function_name, p_arguments);
}

void OVScriptByteCodeGenerator::write_super_call(const Address &p_target, const StringName &p_function_name, const Vector<Address> &p_arguments) {
	_write_call_dynamic(OVScriptFunction::OPCODE_CALL_SUPER, p_target, nullptr, p_function_name, p_arguments);
}

/* Utility functions */

void OVScriptByteCodeGenerator::write_call_utility(const Address &p_target, const StringName &p_function_name, const Vector<Address> &p_arguments) {
	Variant::ValidatedUtilityFunction validated = nullptr;
	if (Variant::has_utility_function(p_function_name) && !Variant::is_utility_function_vararg(p_function_name) && p_arguments.size() == Variant::get_utility_function_argument_count(p_function_name)) {
		Vector<Variant::Type> parameter_types;
		for (int i = 0; i < p_arguments.size(); i++) {
			parameter_types.push_back(Variant::get_utility_function_argument_type(p_function_name, i));
		}
		if (_arguments_match(p_arguments, parameter_types)) {
			validated = Variant::get_validated_utility_function(p_function_name);
		}
	}

	if (validated) {
		const Variant::Type return_type = Variant::has_utility_function_return_value(p_function_name) ? Variant::get_utility_function_return_type(p_function_name) : Variant::NIL;
		ResultTarget result = _begin_result(p_target, return_type, true);
		append_word(OVScriptFunction::OPCODE_CALL_UTILITY_FN);
		_append_operand_list(p_arguments, nullptr, result.address);
		append_word(p_arguments.size());
		append_word(get_table_index(utility_fns, validated));
		_end_result(result);
		return;
	}

	ResultTarget result = _begin_result(p_target, Variant::NIL, false);
	append_word(OVScriptFunction::OPCODE_CALL_UTILITY);
	_append_operand_list(p_arguments, nullptr, result.address);
	append_word(p_arguments.size());
	append_name(p_function_name);
	_end_result(result);
}

void OVScriptByteCodeGenerator::write_call_ovscript_utility(const Address &p_target, const StringName &p_function_name, const Vector<Address> &p_arguments) {
	UtilityFunctionPtr entry = OVScriptUtilityRegistry::function_exists(p_function_name) ? OVScriptUtilityRegistry::get_function(p_function_name) : nullptr;
	if (!entry) {
		_set_error(vformat("Unknown utility function \"%s\".", String(p_function_name)));
	}
	ResultTarget result = _begin_result(p_target, Variant::NIL, false);
	append_word(OVScriptFunction::OPCODE_CALL_LANGUAGE_UTILITY);
	_append_operand_list(p_arguments, nullptr, result.address);
	append_word(p_arguments.size());
	append_word(entry ? get_table_index(language_utility_fns, entry) : 0);
	_end_result(result);
}

/* Methods of built-in types */

void OVScriptByteCodeGenerator::_write_call_builtin(const Address &p_target, const Address &p_base, Variant::Type p_builtin_type, const StringName &p_method, const Vector<Address> &p_arguments, bool p_is_static) {
	Variant::ValidatedBuiltInMethod validated = nullptr;
	// The validated method reads the base as the type: an instance call needs a base typed so.
	const bool base_fits = p_is_static || (_is_typed(p_base) && p_base.type.variant_type == p_builtin_type);
	if (base_fits && Variant::has_builtin_method(p_builtin_type, p_method) && !Variant::is_builtin_method_vararg(p_builtin_type, p_method) && p_arguments.size() == Variant::get_builtin_method_argument_count(p_builtin_type, p_method)) {
		Vector<Variant::Type> parameter_types;
		for (int i = 0; i < p_arguments.size(); i++) {
			parameter_types.push_back(Variant::get_builtin_method_argument_type(p_builtin_type, p_method, i));
		}
		if (_arguments_match(p_arguments, parameter_types)) {
			validated = Variant::get_validated_builtin_method(p_builtin_type, p_method);
		}
	}

	if (validated) {
		const Address base = p_is_static ? Address() : p_base;
		ResultTarget result = _begin_result(p_target, Variant::get_builtin_method_return_type(p_builtin_type, p_method), true, &base, 1);
		append_word(OVScriptFunction::OPCODE_CALL_BUILTIN_METHOD_FN);
		_append_operand_list(p_arguments, &base, result.address);
		append_word(p_arguments.size());
		append_word(get_table_index(builtin_method_fns, validated));
		_end_result(result);
		return;
	}

	if (!p_is_static) {
		_write_call_dynamic(OVScriptFunction::OPCODE_CALL_KEEP, p_target, &p_base, p_method, p_arguments);
		return;
	}

	ResultTarget result = _begin_result(p_target, Variant::NIL, false);
	append_word(OVScriptFunction::OPCODE_CALL_BUILTIN_STATIC);
	_append_operand_list(p_arguments, nullptr, result.address);
	append_word(p_builtin_type);
	append_name(p_method);
	append_word(p_arguments.size());
	_end_result(result);
}

void OVScriptByteCodeGenerator::write_call_builtin_type(const Address &p_target, const Address &p_base, Variant::Type p_builtin_type, const StringName &p_method, const Vector<Address> &p_arguments) {
	_write_call_builtin(p_target, p_base, p_builtin_type, p_method, p_arguments, false);
}

void OVScriptByteCodeGenerator::write_call_builtin_type_static(const Address &p_target, Variant::Type p_builtin_type, const StringName &p_method, const Vector<Address> &p_arguments) {
	_write_call_builtin(p_target, Address(), p_builtin_type, p_method, p_arguments, true);
}

/* Engine methods */

void OVScriptByteCodeGenerator::write_call_native_static(const Address &p_target, const StringName &p_class, const StringName &p_method, const Vector<Address> &p_arguments) {
	MethodBind *method = ClassDB::get_method(p_class, p_method);
	if (!method) {
		_set_error(vformat("Static method \"%s\" not found in class \"%s\".", String(p_method), String(p_class)));
	}
	ResultTarget result = _begin_result(p_target, Variant::NIL, false);
	append_word(OVScriptFunction::OPCODE_CALL_BOUND_STATIC);
	_append_operand_list(p_arguments, nullptr, result.address);
	append_word(method ? get_table_index(method_binds, method) : 0);
	append_word(p_arguments.size());
	_end_result(result);
}

void OVScriptByteCodeGenerator::_write_bound_validated(const Address &p_target, const Address *p_base, MethodBind *p_method, const Vector<Address> &p_arguments) {
	if (!p_method) {
		_set_error(vformat("Compiler bug: a native method of function \"%s\" is missing.", function ? String(function->name) : String()));
		return;
	}
	const bool returns = p_method->has_return();
	int opcode;
	if (p_base) {
		opcode = returns ? OVScriptFunction::OPCODE_CALL_BOUND_FAST_KEEP : OVScriptFunction::OPCODE_CALL_BOUND_FAST_DISCARD;
	} else {
		opcode = returns ? OVScriptFunction::OPCODE_CALL_BOUND_STATIC_FAST_KEEP : OVScriptFunction::OPCODE_CALL_BOUND_STATIC_FAST_DISCARD;
	}
	// With a result the method writes it in place; without one the target is set to nil.
	ResultTarget result = returns ? _begin_result(p_target, p_method->get_argument_type(-1), true, p_base, p_base ? 1 : 0) : _begin_result(p_target, Variant::NIL, false);
	append_word(opcode);
	_append_operand_list(p_arguments, p_base, result.address);
	append_word(p_arguments.size());
	append_word(get_table_index(method_binds, p_method));
	_end_result(result);
}

void OVScriptByteCodeGenerator::write_call_native_static_validated(const Address &p_target, MethodBind *p_method, const Vector<Address> &p_arguments) {
	_write_bound_validated(p_target, nullptr, p_method, p_arguments);
}

void OVScriptByteCodeGenerator::write_call_method_bind_validated(const Address &p_target, const Address &p_base, MethodBind *p_method, const Vector<Address> &p_arguments) {
	_write_bound_validated(p_target, &p_base, p_method, p_arguments);
}

void OVScriptByteCodeGenerator::write_call_method_bind(const Address &p_target, const Address &p_base, MethodBind *p_method, const Vector<Address> &p_arguments) {
	if (!p_method) {
		_set_error(vformat("Compiler bug: a native method of function \"%s\" is missing.", function ? String(function->name) : String()));
		return;
	}
	// A failed call leaves nil: the result is not trusted to have the method's type.
	ResultTarget result = _begin_result(p_target, Variant::NIL, false);
	append_word(p_target.mode == Address::NIL ? OVScriptFunction::OPCODE_CALL_BOUND_DISCARD : OVScriptFunction::OPCODE_CALL_BOUND_KEEP);
	_append_operand_list(p_arguments, &p_base, result.address);
	append_word(p_arguments.size());
	append_word(get_table_index(method_binds, p_method));
	_end_result(result);
}

/* Lambdas */

void OVScriptByteCodeGenerator::write_lambda(const Address &p_target, OVScriptFunction *p_function, const Vector<Address> &p_captures, bool p_use_self) {
	if (!p_function) {
		_set_error("Compiler bug: lambda without a function.");
		return;
	}
	ResultTarget result = _begin_result(p_target, Variant::CALLABLE, false);
	append_word(p_use_self ? OVScriptFunction::OPCODE_MAKE_SELF_LAMBDA : OVScriptFunction::OPCODE_MAKE_LAMBDA);
	_append_operand_list(p_captures, nullptr, result.address);
	append_word(p_captures.size());
	append_word(get_table_index(lambda_functions, p_function));
	_end_result(result);
}

/* Construction */

void OVScriptByteCodeGenerator::write_construct(const Address &p_target, Variant::Type p_builtin_type, const Vector<Address> &p_arguments) {
	if (p_builtin_type < 0 || p_builtin_type >= Variant::VARIANT_MAX) {
		_set_error(vformat("Compiler bug: cannot construct type %d.", (int)p_builtin_type));
		return;
	}
	Variant::ValidatedConstructor validated = nullptr;
	bool all_typed = true;
	for (const Address &argument : p_arguments) {
		all_typed = all_typed && _is_typed(argument);
	}
	if (all_typed) {
		for (int i = 0; i < Variant::get_constructor_count(p_builtin_type); i++) {
			if (Variant::get_constructor_argument_count(p_builtin_type, i) != p_arguments.size()) {
				continue;
			}
			bool matches = true;
			for (int j = 0; j < p_arguments.size() && matches; j++) {
				matches = Variant::get_constructor_argument_type(p_builtin_type, i, j) == p_arguments[j].type.variant_type;
			}
			if (matches) {
				validated = Variant::get_validated_constructor(p_builtin_type, i);
				break;
			}
		}
	}

	// The validated constructor retypes its target itself; the generic one
	// may fail and leave another value.
	ResultTarget result = _begin_result(p_target, validated ? p_builtin_type : Variant::NIL, false);
	append_word(validated ? OVScriptFunction::OPCODE_CONSTRUCT_FN : OVScriptFunction::OPCODE_CONSTRUCT);
	_append_operand_list(p_arguments, nullptr, result.address);
	append_word(p_arguments.size());
	append_word(validated ? get_table_index(constructor_fns, validated) : (int)p_builtin_type);
	_end_result(result);
}

void OVScriptByteCodeGenerator::write_construct_array(const Address &p_target, const Vector<Address> &p_arguments) {
	ResultTarget result = _begin_result(p_target, Variant::ARRAY, false);
	append_word(OVScriptFunction::OPCODE_MAKE_ARRAY);
	_append_operand_list(p_arguments, nullptr, result.address);
	append_word(p_arguments.size());
	_end_result(result);
}

void OVScriptByteCodeGenerator::write_construct_typed_array(const Address &p_target, const OVScriptDataType &p_element_type, const Vector<Address> &p_arguments) {
	ResultTarget result = _begin_result(p_target, Variant::ARRAY, false);
	append_word(OVScriptFunction::OPCODE_MAKE_ARRAY_OF);
	_append_operand_list(p_arguments, nullptr, result.address, 1);
	_append_element_type_constant(p_element_type);
	append_word(p_arguments.size());
	_append_element_type_literals(p_element_type);
	_end_result(result);
}

void OVScriptByteCodeGenerator::write_construct_dictionary(const Address &p_target, const Vector<Address> &p_arguments) {
	if (p_arguments.size() % 2 != 0) {
		_set_error("Compiler bug: dictionary literal with an odd number of operands.");
	}
	ResultTarget result = _begin_result(p_target, Variant::DICTIONARY, false);
	append_word(OVScriptFunction::OPCODE_MAKE_DICTIONARY);
	_append_operand_list(p_arguments, nullptr, result.address);
	append_word(p_arguments.size() / 2);
	_end_result(result);
}

void OVScriptByteCodeGenerator::write_construct_typed_dictionary(const Address &p_target, const OVScriptDataType &p_key_type, const OVScriptDataType &p_value_type, const Vector<Address> &p_arguments) {
	if (p_arguments.size() % 2 != 0) {
		_set_error("Compiler bug: dictionary literal with an odd number of operands.");
	}
	ResultTarget result = _begin_result(p_target, Variant::DICTIONARY, false);
	append_word(OVScriptFunction::OPCODE_MAKE_DICTIONARY_OF);
	_append_operand_list(p_arguments, nullptr, result.address, 2);
	_append_element_type_constant(p_key_type);
	_append_element_type_constant(p_value_type);
	append_word(p_arguments.size() / 2);
	_append_element_type_literals(p_key_type);
	_append_element_type_literals(p_value_type);
	_end_result(result);
}
