// Checks of a call's arguments against the callee's parameters, and the
// constant values of the expressions that folding leaves alone: container
// literals, subscripts on constants and container constructor calls.

#include "modules/ovscript/ovscript_analyzer.h"

#include "core/variant/container_type_validate.h"
#include "modules/ovscript/ovscript.h"

typedef OVScriptParser::DataType DataType;

/* Call arguments */

void OVScriptAnalyzer::check_call_arguments(const List<OVScriptParser::DataType> &p_par_types, int p_default_args_count, bool p_is_vararg, OVScriptParser::CallNode *p_call) {
	const int argument_count = p_call->arguments.size();
	const int parameter_count = p_par_types.size();

	if (argument_count < parameter_count - p_default_args_count) {
		parser->report_error(vformat("Too few arguments for \"%s()\" call. Expected at least %d but received %d.", p_call->function_name, parameter_count - p_default_args_count, argument_count), p_call);
	}
	if (!p_is_vararg && argument_count > parameter_count) {
		parser->report_error(vformat("Too many arguments for \"%s()\" call. Expected at most %d but received %d.", p_call->function_name, parameter_count, argument_count), p_call->arguments[parameter_count]);
	}

	int index = 0;
	for (const DataType &parameter : p_par_types) {
		if (index >= argument_count) {
			break;
		}
		ExpressionNode *argument = p_call->arguments[index];
		index++;
		if (argument == nullptr) {
			continue;
		}
		if (parameter.is_hard_type() && argument->is_constant) {
			convert_constant_to_type(argument, parameter, "pass");
		}
		const DataType argument_type = argument->get_datatype();
		if (argument_type.is_variant() || !argument_type.is_hard_type() || !parameter.is_hard_type()) {
			continue; // The run time decides.
		}
		// A value of a base type of the parameter's may hold a fitting one.
		if (!check_type_compatibility(parameter, argument_type, true, argument) && !check_type_compatibility(argument_type, parameter, false, argument)) {
			parser->report_error(vformat("Invalid argument for \"%s()\" function: argument %d should be \"%s\" but is \"%s\".", p_call->function_name, index, parameter.to_string(), argument_type.to_string()), argument);
		}
	}
}

void OVScriptAnalyzer::check_call_arguments(const MethodInfo &p_method, OVScriptParser::CallNode *p_call) {
	List<DataType> parameter_types;
	for (const PropertyInfo &argument : p_method.arguments) {
		parameter_types.push_back(type_from_property(argument, true, false));
	}
	check_call_arguments(parameter_types, p_method.default_arguments.size(), (p_method.flags & METHOD_FLAG_VARARG) != 0, p_call);
}

/* Constant values of containers, subscripts and constructor calls */

Variant OVScriptAnalyzer::constant_value_of_array(const OVScriptParser::ArrayNode *p_array, bool *r_reduced) {
	const DataType array_type = p_array->get_datatype();
	Array array;
	if (array_type.has_container_element_type(0)) {
		array = typed_array_for_element_type(array_type.get_container_element_type(0), nullptr);
	}
	array.resize(p_array->elements.size());

	ContainerTypeValidate element_check;
	const ContainerType typing = array.get_element_type();
	element_check.type = typing.builtin_type;
	element_check.class_name = typing.class_name;
	element_check.script = typing.script;
	element_check.where = "Array";

	for (int i = 0; i < p_array->elements.size(); i++) {
		bool element_reduced = false;
		Variant element = constant_value_of(p_array->elements[i], &element_reduced);
		if (!element_reduced) {
			return Variant();
		}
		// A value the array's type refuses leaves the literal without a
		// constant value rather than in a typed array it does not fit.
		if (!element_check.validate(element, "set")) {
			return Variant();
		}
		array.set(i, element);
	}

	array.make_read_only();
	*r_reduced = true;
	return array;
}

Variant OVScriptAnalyzer::constant_value_of_dictionary(const OVScriptParser::DictionaryNode *p_dictionary, bool *r_reduced) {
	const DataType dictionary_type = p_dictionary->get_datatype();
	Dictionary dictionary;
	if (dictionary_type.has_container_element_types()) {
		const DataType key_type = dictionary_type.get_container_element_type(0);
		const DataType value_type = dictionary_type.get_container_element_type_or_variant(1);
		dictionary = typed_dictionary_for_element_types(key_type, value_type, nullptr);
	}

	for (const OVScriptParser::DictionaryNode::Pair &pair : p_dictionary->elements) {
		bool key_reduced = false;
		const Variant key = constant_value_of(pair.key, &key_reduced);
		if (!key_reduced) {
			return Variant();
		}
		bool value_reduced = false;
		const Variant value = constant_value_of(pair.value, &value_reduced);
		if (!value_reduced) {
			return Variant();
		}
		if (!dictionary.set(key, value)) {
			return Variant(); // A key or value the dictionary's type refuses.
		}
	}

	dictionary.make_read_only();
	*r_reduced = true;
	return dictionary;
}

Variant OVScriptAnalyzer::constant_value_of_subscript(const OVScriptParser::SubscriptNode *p_subscript, bool *r_reduced) {
	if (p_subscript->base == nullptr || p_subscript->index == nullptr) {
		return Variant(); // The index and the attribute share one slot.
	}

	bool base_reduced = false;
	const Variant base = constant_value_of(p_subscript->base, &base_reduced);
	if (!base_reduced) {
		return Variant();
	}

	bool valid = false;
	Variant value;
	if (p_subscript->is_attribute) {
		value = base.get_named(p_subscript->attribute->name, valid);
	} else {
		bool index_reduced = false;
		const Variant index = constant_value_of(p_subscript->index, &index_reduced);
		if (!index_reduced) {
			return Variant();
		}
		value = base.get(index, &valid);
	}
	if (!valid) {
		return Variant();
	}
	*r_reduced = true;
	return value;
}

Variant OVScriptAnalyzer::constant_value_of_constructor_call(const OVScriptParser::CallNode *p_call, bool *r_reduced) {
	if (p_call->callee == nullptr || p_call->callee->type != Node::IDENTIFIER) {
		return Variant();
	}
	Variant::Type type;
	if (p_call->function_name == StringName("Array")) {
		type = Variant::ARRAY;
	} else if (p_call->function_name == StringName("Dictionary")) {
		type = Variant::DICTIONARY;
	} else {
		return Variant();
	}

	Vector<Variant> arguments;
	arguments.resize(p_call->arguments.size());
	for (int i = 0; i < p_call->arguments.size(); i++) {
		bool argument_reduced = false;
		arguments.write[i] = constant_value_of(p_call->arguments[i], &argument_reduced);
		if (!argument_reduced) {
			return Variant();
		}
	}
	Vector<const Variant *> argument_pointers;
	argument_pointers.resize(arguments.size());
	for (int i = 0; i < arguments.size(); i++) {
		argument_pointers.write[i] = &arguments[i];
	}

	Variant value;
	Callable::CallError call_error;
	Variant::construct(type, value, argument_pointers.ptrw(), argument_pointers.size(), call_error);
	if (call_error.error != Callable::CallError::CALL_OK) {
		parser->report_error(vformat("Failed to construct \"%s\".", Variant::get_type_name(type)), p_call);
		return Variant();
	}

	if (type == Variant::ARRAY) {
		Array array = value;
		array.make_read_only();
	} else {
		Dictionary dictionary = value;
		dictionary.make_read_only();
	}
	*r_reduced = true;
	return value;
}

bool OVScriptAnalyzer::container_typing_of(const DataType &p_element_type, const Node *p_source, Variant::Type &r_builtin_type, StringName &r_class_name, Ref<Script> &r_script) {
	r_builtin_type = p_element_type.builtin_type;
	r_class_name = StringName();
	r_script = Ref<Script>();
	if (p_element_type.builtin_type != Variant::OBJECT) {
		return true;
	}
	r_class_name = p_element_type.native_type;
	r_script = p_element_type.script_type;
	if (r_script.is_null() && p_element_type.kind == DataType::CLASS) {
		Error error = OK;
		Ref<OVScript> outline = shallow_script_for_path(p_element_type.script_path, error);
		if (error != OK) {
			parser->report_error(vformat("Error while getting cache for script \"%s\".", p_element_type.script_path), p_source);
			return false;
		}
		if (outline.is_valid() && p_element_type.class_type != nullptr) {
			r_script = Ref<Script>(outline->find_inner_class(p_element_type.class_type->fqcn));
		}
	}
	return true;
}

Array OVScriptAnalyzer::typed_array_for_element_type(const OVScriptParser::DataType &p_element_type, const OVScriptParser::Node *p_source) {
	Array array;
	ContainerType typing;
	if (!container_typing_of(p_element_type, p_source, typing.builtin_type, typing.class_name, typing.script)) {
		return array;
	}
	array.set_typed(typing);
	return array;
}

Dictionary OVScriptAnalyzer::typed_dictionary_for_element_types(const OVScriptParser::DataType &p_key_type, const OVScriptParser::DataType &p_value_type, const OVScriptParser::Node *p_source) {
	Dictionary dictionary;
	ContainerType key_typing;
	if (!container_typing_of(p_key_type, p_source, key_typing.builtin_type, key_typing.class_name, key_typing.script)) {
		return dictionary;
	}
	ContainerType value_typing;
	if (!container_typing_of(p_value_type, p_source, value_typing.builtin_type, value_typing.class_name, value_typing.script)) {
		return dictionary;
	}
	dictionary.set_typed(key_typing, value_typing);
	return dictionary;
}
