// The analyzer's type algebra: whether a value of one datatype may stand
// where another is expected, operator result types, datatypes made from
// constant values, property and method descriptions; and the services built
// on it: callee signatures, typing of container literals, conversion of
// constants to the type they are stored as.

#include "modules/ovscript/ovscript_analyzer.h"

#include "core/config/engine.h"
#include "core/core_constants.h"
#include "core/io/resource_loader.h"
#include "core/object/class_db.h"
#include "core/variant/container_type_validate.h"
#include "modules/ovscript/ovscript.h"
#include "modules/ovscript/ovscript_cache.h"

typedef OVScriptParser::DataType DataType;

namespace {

// Walks along base classes and base scripts stop after this many steps, so a
// chain that loops through a failed resolution cannot hang the analyzer.
constexpr int MAX_CHAIN_STEPS = 4096;

// A copy of a datatype without its container element types (element types
// of an element never nest into a container literal).
DataType without_element_types(const DataType &p_type) {
	DataType result;
	result.kind = p_type.kind;
	result.type_source = p_type.type_source;
	result.is_constant = p_type.is_constant;
	result.is_read_only = p_type.is_read_only;
	result.is_meta_type = p_type.is_meta_type;
	result.is_pseudo_type = p_type.is_pseudo_type;
	result.is_coroutine = p_type.is_coroutine;
	result.builtin_type = p_type.builtin_type;
	result.native_type = p_type.native_type;
	result.enum_type = p_type.enum_type;
	result.script_type = p_type.script_type;
	result.script_path = p_type.script_path;
	result.class_type = p_type.class_type;
	result.method_info = p_type.method_info;
	result.enum_values = p_type.enum_values;
	return result;
}

// The script a class or script datatype stands for: its script object, or
// for a parsed class the outline script of its file. Null when there is
// none; an error when the cache cannot give the file's script.
Error script_of_datatype(const DataType &p_type, Ref<Script> &r_script) {
	r_script = p_type.script_type;
	if (r_script.is_null() && p_type.kind == DataType::CLASS) {
		Error error = OK;
		Ref<OVScript> outline = OVScriptCache::get_outline_script(p_type.script_path, error);
		if (error != OK) {
			return error;
		}
		if (outline.is_valid() && p_type.class_type != nullptr) {
			r_script = Ref<Script>(outline->find_inner_class(p_type.class_type->fqcn));
		}
	}
	return OK;
}

// The path under which a script of this language is known: its resource
// path, or the path its source was read from.
String script_path_of(const Ref<Script> &p_script) {
	String path = p_script->get_path();
	if (path.is_empty()) {
		const OVScript *script = Object::cast_to<OVScript>(p_script.ptr());
		if (script != nullptr) {
			path = script->get_source_path();
		}
	}
	return path;
}

} // namespace

/* Object references */

bool DataType::can_reference(const DataType &p_other) const {
	if (p_other.is_meta_type) {
		return false;
	}
	if (builtin_type != p_other.builtin_type) {
		return false;
	}
	if (builtin_type != Variant::OBJECT) {
		return true;
	}
	if (native_type == StringName()) {
		return true;
	}
	if (p_other.native_type == StringName()) {
		return false;
	}
	if (native_type != p_other.native_type && !ClassDB::is_parent_class(p_other.native_type, native_type)) {
		return false;
	}

	Ref<Script> script;
	Error error = script_of_datatype(*this, script);
	ERR_FAIL_COND_V_MSG(error != OK, false, vformat("Error while getting cache for script \"%s\".", script_path));
	Ref<Script> other_script;
	error = script_of_datatype(p_other, other_script);
	ERR_FAIL_COND_V_MSG(error != OK, false, vformat("Error while getting cache for script \"%s\".", p_other.script_path));

	if (script.is_null()) {
		return true;
	}
	if (other_script.is_null()) {
		return false;
	}
	if (script == other_script) {
		return true;
	}
	return other_script->inherits_script(script);
}

/* Callee signatures */

bool OVScriptAnalyzer::get_function_signature(const OVScriptParser::Node *p_source, bool p_is_constructor, OVScriptParser::DataType p_base_type, const StringName &p_function, OVScriptParser::DataType &r_return_type, List<OVScriptParser::DataType> &r_par_types, int &r_default_arg_count, BitField<MethodFlags> &r_method_flags, StringName *r_native_class) {
	r_method_flags = METHOD_FLAGS_DEFAULT;
	r_default_arg_count = 0;
	if (r_native_class != nullptr) {
		*r_native_class = StringName();
	}
	StringName function_name = p_function;

	bool is_enum = false;
	if (p_base_type.kind == DataType::ENUM) {
		if (!p_base_type.is_meta_type) {
			parser->report_error("Cannot call function on enum value.", p_source);
			return false;
		}
		// The enum named as a value is a dictionary of its values.
		p_base_type.kind = DataType::BUILTIN;
		p_base_type.is_meta_type = false;
		is_enum = true;
	}

	if (p_base_type.kind == DataType::BUILTIN) {
		Callable::CallError call_error;
		Variant base;
		Variant::construct(p_base_type.builtin_type, base, nullptr, 0, call_error);
		ERR_FAIL_COND_V_MSG(call_error.error != Callable::CallError::CALL_OK, false, "Could not construct base Variant type.");

		List<MethodInfo> methods;
		base.get_method_list(&methods);
		for (const MethodInfo &method : methods) {
			if (StringName(method.name) != function_name) {
				continue;
			}
			const bool valid = signature_from_method_info(method, r_return_type, r_par_types, r_default_arg_count, r_method_flags);
			if (valid && is_enum && !r_method_flags.has_flag(METHOD_FLAG_STATIC) && !r_method_flags.has_flag(METHOD_FLAG_CONST)) {
				parser->report_error(vformat("Cannot call non-const Dictionary function \"%s()\" on enum \"%s\".", function_name, p_base_type.enum_type), p_source);
			}
			return valid;
		}
		return false;
	}

	const StringName base_native = p_base_type.native_type;
	if (base_native != StringName()) {
		if (!ClassDB::class_exists(base_native) || !ClassDB::is_class_exposed(base_native)) {
			parser->report_error(vformat("Native class %s used in script doesn't exist or isn't exposed.", base_native), p_source);
			return false;
		}
		if (p_is_constructor && ClassDB::is_abstract(base_native)) {
			if (p_base_type.kind == DataType::SCRIPT) {
				parser->report_error(vformat("Script \"%s\" cannot be constructed as it is based on abstract native class \"%s\".", p_base_type.script_path.get_file(), base_native), p_source);
			} else if (p_base_type.kind == DataType::CLASS) {
				const String class_name = p_base_type.class_type != nullptr ? p_base_type.class_type->fqcn.get_file() : String();
				parser->report_error(vformat("Class \"%s\" cannot be constructed as it is based on abstract native class \"%s\".", class_name, base_native), p_source);
			} else {
				parser->report_error(vformat("Native class \"%s\" cannot be constructed as it is abstract.", base_native), p_source);
			}
			return false;
		}
	}
	if (p_is_constructor) {
		function_name = StringName("_init");
		r_method_flags.set_flag(METHOD_FLAG_STATIC);
	}

	// Classes of parsed scripts, from the base's class up its chain.
	ClassNode *base_class = p_base_type.class_type;
	OVScriptParser::FunctionNode *found_function = nullptr;
	for (int steps = 0; found_function == nullptr && base_class != nullptr && steps < MAX_CHAIN_STEPS; steps++) {
		if (base_class->has_member(function_name)) {
			if (base_class->get_member(function_name).type != ClassNode::Member::FUNCTION) {
				parser->report_error(vformat("Member \"%s\" is not a function.", function_name), p_source);
				return false;
			}
			resolve_class_member_by_name(base_class, function_name, p_source);
			found_function = base_class->get_member(function_name).function;
		}
		resolve_class_inheritance(base_class, p_source);
		base_class = base_class->base_type.class_type;
	}

	if (found_function != nullptr) {
		if (found_function->is_abstract) {
			r_method_flags.set_flag(METHOD_FLAG_VIRTUAL_REQUIRED);
		}
		if (p_is_constructor || found_function->is_static) {
			r_method_flags.set_flag(METHOD_FLAG_STATIC);
		}
		for (const OVScriptParser::ParameterNode *parameter : found_function->parameters) {
			r_par_types.push_back(parameter->get_datatype());
			if (parameter->initializer != nullptr) {
				r_default_arg_count++;
			}
		}
		if (found_function->is_vararg()) {
			r_method_flags.set_flag(METHOD_FLAG_VARARG);
		}
		r_return_type = p_is_constructor ? p_base_type : found_function->get_datatype();
		r_return_type.is_meta_type = false;
		r_return_type.is_coroutine = found_function->is_coroutine;
		return true;
	}

	// Script resources, from the base's script up its base scripts.
	Ref<Script> base_script = p_base_type.script_type;
	for (int steps = 0; base_script.is_valid() && steps < MAX_CHAIN_STEPS && base_script->has_method(function_name); steps++) {
		const MethodInfo info = base_script->get_method_info(function_name);
		if (!info.name.is_empty() || info.id != 0) {
			return signature_from_method_info(info, r_return_type, r_par_types, r_default_arg_count, r_method_flags);
		}
		base_script = base_script->get_base_script();
	}

	// A script or class named as a value: the methods of the script object.
	if (!p_is_constructor && p_base_type.is_meta_type && (p_base_type.kind == DataType::SCRIPT || p_base_type.kind == DataType::CLASS)) {
		StringName script_class;
		if (p_base_type.kind == DataType::CLASS) {
			script_class = OVScript::get_class_static();
		} else if (p_base_type.script_type.is_valid()) {
			script_class = p_base_type.script_type->get_class_name();
		}
		MethodInfo info;
		if (script_class != StringName() && ClassDB::get_method_info(script_class, function_name, &info)) {
			return signature_from_method_info(info, r_return_type, r_par_types, r_default_arg_count, r_method_flags);
		}
	}

	if (p_is_constructor) {
		// Engine classes always have a default constructor.
		r_return_type = p_base_type;
		r_return_type.type_source = DataType::ANNOTATED_EXPLICIT;
		r_return_type.is_meta_type = false;
		return true;
	}

	MethodInfo info;
	if (base_native != StringName() && ClassDB::get_method_info(base_native, function_name, &info)) {
		const bool valid = signature_from_method_info(info, r_return_type, r_par_types, r_default_arg_count, r_method_flags);
		Engine *engine = Engine::get_singleton();
		if (valid && engine != nullptr && engine->has_singleton(base_native)) {
			r_method_flags.set_flag(METHOD_FLAG_STATIC);
		}
		return valid;
	}
	// "free" is an Object method that the class database lists among the
	// virtual methods, which it does not keep: answer its signature here, as
	// the compiler resolves it (no arguments, no result).
	if (base_native != StringName() && function_name == StringName("free")) {
		return signature_from_method_info(MethodInfo("free"), r_return_type, r_par_types, r_default_arg_count, r_method_flags);
	}
	return false;
}

/* Element types of container literals */

void OVScriptAnalyzer::type_array_literal(OVScriptParser::ArrayNode *p_array, const OVScriptParser::DataType &p_element_type) {
	const DataType expected = without_element_types(p_element_type);

	for (ExpressionNode *element : p_array->elements) {
		if (element == nullptr) {
			continue;
		}
		if (element->is_constant) {
			convert_constant_to_type(element, expected, "include");
		}
		const DataType element_type = element->get_datatype();
		if (!element_type.is_hard_type() || element_type.is_variant()) {
			continue;
		}
		if (check_type_compatibility(expected, element_type, true, element) || check_type_compatibility(element_type, expected, false, element)) {
			continue;
		}
		parser->report_error(vformat("Cannot have an element of type \"%s\" in an array of type \"Array[%s]\".", element_type.to_string(), expected.to_string()), element);
		return;
	}

	DataType array_type = p_array->get_datatype();
	array_type.set_container_element_type(0, expected);
	p_array->set_datatype(array_type);
}

void OVScriptAnalyzer::type_dictionary_literal(OVScriptParser::DictionaryNode *p_dictionary, const OVScriptParser::DataType &p_key_type, const OVScriptParser::DataType &p_value_type) {
	const DataType expected_key = without_element_types(p_key_type);
	const DataType expected_value = without_element_types(p_value_type);

	// Whether an entry of the literal fits the type expected on its side.
	auto fits = [this](ExpressionNode *p_entry, const DataType &p_expected) {
		if (p_entry->is_constant) {
			convert_constant_to_type(p_entry, p_expected, "include");
		}
		const DataType entry_type = p_entry->get_datatype();
		return !entry_type.is_hard_type() || entry_type.is_variant() || check_type_compatibility(p_expected, entry_type, true, p_entry) || check_type_compatibility(entry_type, p_expected, false, p_entry);
	};

	for (const OVScriptParser::DictionaryNode::Pair &pair : p_dictionary->elements) {
		if (pair.key != nullptr && !fits(pair.key, expected_key)) {
			parser->report_error(vformat("Cannot have a key of type \"%s\" in a dictionary of type \"Dictionary[%s, %s]\".", pair.key->get_datatype().to_string(), expected_key.to_string(), expected_value.to_string()), pair.key);
			return;
		}
		if (pair.value != nullptr && !fits(pair.value, expected_value)) {
			parser->report_error(vformat("Cannot have a value of type \"%s\" in a dictionary of type \"Dictionary[%s, %s]\".", pair.value->get_datatype().to_string(), expected_key.to_string(), expected_value.to_string()), pair.value);
			return;
		}
	}

	DataType dictionary_type = p_dictionary->get_datatype();
	dictionary_type.set_container_element_type(0, expected_key);
	dictionary_type.set_container_element_type(1, expected_value);
	p_dictionary->set_datatype(dictionary_type);
}

/* Constants */

void OVScriptAnalyzer::convert_constant_to_type(OVScriptParser::ExpressionNode *p_expression, const OVScriptParser::DataType &p_target, const String &p_usage, bool p_is_cast) {
	const DataType expression_type = p_expression->get_datatype();
	if (!expression_type.is_hard_type() || !p_target.is_hard_type()) {
		return;
	}
	if (expression_type == p_target) {
		return;
	}
	if (p_target.kind != DataType::BUILTIN && p_target.kind != DataType::ENUM) {
		return;
	}

	const bool is_enum_cast = p_is_cast && p_target.kind == DataType::ENUM && !p_target.is_meta_type && expression_type.builtin_type == Variant::INT;
	if (!is_enum_cast && !check_type_compatibility(p_target, expression_type, true, p_expression)) {
		parser->report_error(vformat("Cannot %s a value of type \"%s\" as \"%s\".", p_usage, expression_type.to_string(), p_target.to_string()), p_expression);
		return;
	}

	const DataType value_type = datatype_from_value(p_expression->reduced_value, p_expression);
	if (expression_type.is_variant() && !is_enum_cast && value_type.is_set() && !check_type_compatibility(p_target, value_type, true, p_expression)) {
		parser->report_error(vformat("Cannot %s a value of type \"%s\" as \"%s\".", p_usage, value_type.to_string(), p_target.to_string()), p_expression);
		return;
	}

	if (value_type.builtin_type == p_target.builtin_type) {
		p_expression->set_datatype(p_target);
		return;
	}

	Callable::CallError call_error;
	Variant converted;
	const Variant *arguments[1] = { &p_expression->reduced_value };
	Variant::construct(p_target.builtin_type, converted, arguments, 1, call_error);
	if (call_error.error != Callable::CallError::CALL_OK) {
		parser->report_error(vformat("Failed to convert a value of type \"%s\" to \"%s\".", value_type.to_string(), p_target.to_string()), p_expression);
		return;
	}
	p_expression->reduced_value = converted;
	p_expression->set_datatype(p_target);
}

Variant OVScriptAnalyzer::constant_value_of(const OVScriptParser::ExpressionNode *p_expression, bool *r_success) {
	*r_success = false;
	if (p_expression == nullptr) {
		return Variant();
	}
	if (p_expression->is_constant) {
		*r_success = true;
		return p_expression->reduced_value;
	}
	if (reduction_depth >= MAX_REDUCTION_DEPTH) {
		parser->report_error("Expression is too deeply nested.", p_expression);
		return Variant();
	}

	reduction_depth++;
	Variant value;
	switch (p_expression->type) {
		case Node::ARRAY:
			value = constant_value_of_array(static_cast<const OVScriptParser::ArrayNode *>(p_expression), r_success);
			break;
		case Node::DICTIONARY:
			value = constant_value_of_dictionary(static_cast<const OVScriptParser::DictionaryNode *>(p_expression), r_success);
			break;
		case Node::SUBSCRIPT:
			value = constant_value_of_subscript(static_cast<const OVScriptParser::SubscriptNode *>(p_expression), r_success);
			break;
		case Node::CALL:
			value = constant_value_of_constructor_call(static_cast<const OVScriptParser::CallNode *>(p_expression), r_success);
			break;
		default:
			break;
	}
	reduction_depth--;
	return value;
}

void OVScriptAnalyzer::loosen_source_type(OVScriptParser::ExpressionNode *p_expression) {
	if (p_expression == nullptr) {
		return;
	}
	OVScriptParser::IdentifierNode *identifier = nullptr;
	if (p_expression->type == Node::IDENTIFIER) {
		identifier = static_cast<OVScriptParser::IdentifierNode *>(p_expression);
	} else if (p_expression->type == Node::SUBSCRIPT) {
		OVScriptParser::SubscriptNode *subscript = static_cast<OVScriptParser::SubscriptNode *>(p_expression);
		if (subscript->is_attribute) {
			identifier = subscript->attribute;
		}
	}
	if (identifier == nullptr) {
		return;
	}

	Node *declaration = nullptr;
	switch (identifier->source) {
		case OVScriptParser::IdentifierNode::FUNCTION_PARAMETER:
			declaration = identifier->parameter_source;
			break;
		case OVScriptParser::IdentifierNode::LOCAL_VARIABLE:
		case OVScriptParser::IdentifierNode::MEMBER_VARIABLE:
			declaration = identifier->variable_source;
			break;
		case OVScriptParser::IdentifierNode::LOCAL_ITERATOR:
			declaration = identifier->bind_source;
			break;
		default:
			return;
	}
	if (declaration != nullptr) {
		DataType variant;
		variant.kind = DataType::VARIANT;
		variant.type_source = DataType::UNDETECTED;
		declaration->set_datatype(variant);
	}
}

/* Type compatibility */

bool OVScriptAnalyzer::check_type_compatibility(const OVScriptParser::DataType &p_target, const OVScriptParser::DataType &p_source, bool p_allow_implicit_conversion, const OVScriptParser::Node *p_source_node) {
	ERR_FAIL_COND_V_MSG(!p_target.is_set(), true, "Parser bug (please report): Trying to check compatibility of unset target type");
	ERR_FAIL_COND_V_MSG(!p_source.is_set(), true, "Parser bug (please report): Trying to check compatibility of unset value type");

	if (p_target.kind == DataType::VARIANT || p_source.kind == DataType::VARIANT) {
		return true;
	}

	if (p_target.kind == DataType::ENUM) {
		if (p_source.kind == DataType::BUILTIN && p_source.builtin_type == Variant::INT) {
			return true;
		}
		return p_source.kind == DataType::ENUM && p_source.native_type == p_target.native_type;
	}

	if (p_target.kind == DataType::BUILTIN) {
		bool valid = p_source.kind == DataType::BUILTIN && p_source.builtin_type == p_target.builtin_type;
		// The built-in conversions apply to built-in values (an enum value is an
		// integer) only: an object converts to nothing, whatever its builtin
		// type field says.
		const bool builtin_value = p_source.kind == DataType::BUILTIN || (p_source.kind == DataType::ENUM && !p_source.is_meta_type);
		if (!valid && p_allow_implicit_conversion && builtin_value) {
			valid = Variant::can_convert_strict(p_source.builtin_type, p_target.builtin_type);
		}
		if (!valid && p_target.builtin_type == Variant::INT && p_source.kind == DataType::ENUM && !p_source.is_meta_type) {
			valid = true; // An enum value is an integer.
		}
		if (valid && p_target.builtin_type == Variant::ARRAY && p_source.builtin_type == Variant::ARRAY) {
			if (p_target.has_container_element_type(0) && p_source.has_container_element_type(0)) {
				valid = p_target.get_container_element_type(0) == p_source.get_container_element_type(0);
			}
		}
		if (valid && p_target.builtin_type == Variant::DICTIONARY && p_source.builtin_type == Variant::DICTIONARY) {
			if (p_target.has_container_element_type(0) && p_source.has_container_element_type(0)) {
				if (p_target.get_container_element_type(0) != p_source.get_container_element_type(0)) {
					return false;
				}
			}
			if (p_target.has_container_element_type(1) && p_source.has_container_element_type(1)) {
				valid = p_target.get_container_element_type(1) == p_source.get_container_element_type(1);
			}
		}
		return valid;
	}

	if (p_target.kind != DataType::NATIVE && p_target.kind != DataType::SCRIPT && p_target.kind != DataType::CLASS) {
		return false;
	}
	if (p_source.kind == DataType::BUILTIN && p_source.builtin_type == Variant::NIL) {
		return true; // null goes into every object type.
	}

	// What the source is made of: its engine class, the script its chain
	// starts from, and the parsed class its chain starts from.
	StringName source_native;
	Ref<Script> source_script;
	const ClassNode *source_class = nullptr;
	switch (p_source.kind) {
		case DataType::NATIVE:
			if (p_target.kind != DataType::NATIVE) {
				return false;
			}
			source_native = p_source.is_meta_type ? OVScriptNativeClass::get_class_static() : p_source.native_type;
			break;
		case DataType::SCRIPT:
			if (p_target.kind == DataType::CLASS || p_source.script_type.is_null()) {
				return false;
			}
			if (p_source.is_meta_type) {
				source_native = p_source.script_type->get_class_name();
			} else {
				source_script = p_source.script_type;
				source_native = source_script->get_instance_base_type();
			}
			break;
		case DataType::CLASS:
			if (p_source.is_meta_type) {
				source_native = OVScript::get_class_static();
			} else if (p_source.class_type != nullptr) {
				source_class = p_source.class_type;
				const ClassNode *outermost = source_class;
				for (int steps = 0; steps < MAX_CHAIN_STEPS && outermost->base_type.kind == DataType::CLASS && outermost->base_type.class_type != nullptr; steps++) {
					outermost = outermost->base_type.class_type;
				}
				source_native = outermost->base_type.native_type;
				source_script = outermost->base_type.script_type;
			}
			break;
		default:
			break;
	}

	auto inherits = [](const StringName &p_class, const StringName &p_base) {
		return p_class != StringName() && ClassDB::is_parent_class(p_class, p_base);
	};

	switch (p_target.kind) {
		case DataType::NATIVE:
			if (p_target.is_meta_type) {
				return inherits(source_native, OVScriptNativeClass::get_class_static());
			}
			return inherits(source_native, p_target.native_type);
		case DataType::SCRIPT:
			if (p_target.is_meta_type) {
				return p_target.script_type.is_valid() && inherits(source_native, p_target.script_type->get_class_name());
			}
			for (int steps = 0; source_script.is_valid() && steps < MAX_CHAIN_STEPS; steps++) {
				if (source_script == p_target.script_type) {
					return true;
				}
				source_script = source_script->get_base_script();
			}
			return false;
		case DataType::CLASS:
			if (p_target.is_meta_type) {
				return inherits(source_native, OVScript::get_class_static());
			}
			for (int steps = 0; source_class != nullptr && steps < MAX_CHAIN_STEPS; steps++) {
				if (source_class == p_target.class_type || (p_target.class_type != nullptr && source_class->fqcn == p_target.class_type->fqcn)) {
					return true;
				}
				source_class = source_class->base_type.class_type;
			}
			return false;
		default:
			return false;
	}
}

/* Operators */

OVScriptParser::DataType OVScriptAnalyzer::operator_result_type(Variant::Operator p_operation, const OVScriptParser::DataType &p_a, const OVScriptParser::DataType &p_b, bool &r_valid) {
	DataType result;
	if (p_operation == Variant::OP_AND || p_operation == Variant::OP_OR) {
		// Both short-circuit and take operands of any type.
		r_valid = true;
		result.kind = DataType::BUILTIN;
		result.builtin_type = Variant::BOOL;
		result.type_source = DataType::ANNOTATED_INFERRED;
		return result;
	}

	auto operand_type = [](const DataType &p_type) {
		if (p_type.kind == DataType::ENUM) {
			return p_type.is_meta_type ? Variant::DICTIONARY : Variant::INT;
		}
		return p_type.builtin_type;
	};
	const Variant::Type a = operand_type(p_a);
	const Variant::Type b = operand_type(p_b);
	const bool hard = p_a.is_hard_type() && p_b.is_hard_type();

	if (p_operation == Variant::OP_ADD && a == Variant::ARRAY && b == Variant::ARRAY && p_a.has_container_element_type(0) && p_b.has_container_element_type(0) && p_a.get_container_element_type(0) == p_b.get_container_element_type(0)) {
		// Joining two arrays of one element type keeps it.
		r_valid = true;
		result = p_a;
		result.type_source = hard ? DataType::ANNOTATED_INFERRED : DataType::INFERRED;
		return result;
	}

	const bool in_table = p_operation >= 0 && p_operation < Variant::OP_MAX && a >= 0 && a < Variant::VARIANT_MAX && b >= 0 && b < Variant::VARIANT_MAX;
	if (in_table && Variant::get_validated_operator_evaluator(p_operation, a, b) != nullptr) {
		r_valid = true;
		result.kind = DataType::BUILTIN;
		result.builtin_type = Variant::get_operator_return_type(p_operation, a, b);
		result.type_source = hard ? DataType::ANNOTATED_INFERRED : DataType::INFERRED;
		return result;
	}

	// An operation on a loosely typed operand is left to run time.
	r_valid = !hard;
	result.kind = DataType::VARIANT;
	return result;
}

/* Datatypes of values */

OVScriptParser::DataType OVScriptAnalyzer::datatype_from_value(const Variant &p_value, const OVScriptParser::Node *p_source) {
	DataType result;
	result.kind = DataType::BUILTIN;
	result.builtin_type = p_value.get_type();
	result.type_source = DataType::ANNOTATED_EXPLICIT;
	result.is_constant = true;

	// The datatype of the elements a container is typed with (its script,
	// else its engine class, else its builtin type); false when untyped.
	auto element_type_from_typing = [](const ContainerType &p_typing, DataType &r_type) {
		if (p_typing.script.is_valid()) {
			r_type = instance_type_from_meta_type(make_script_meta_type(p_typing.script));
		} else if (p_typing.class_name != StringName()) {
			r_type = DataType();
			r_type.kind = DataType::NATIVE;
			r_type.builtin_type = Variant::OBJECT;
			r_type.native_type = p_typing.class_name;
		} else if (p_typing.builtin_type != Variant::NIL) {
			r_type = DataType();
			r_type.kind = DataType::BUILTIN;
			r_type.builtin_type = p_typing.builtin_type;
		} else {
			return false;
		}
		r_type.type_source = DataType::ANNOTATED_EXPLICIT;
		r_type.is_constant = false;
		r_type.is_meta_type = false;
		return true;
	};

	switch (p_value.get_type()) {
		case Variant::ARRAY: {
			const Array array = p_value;
			DataType element;
			if (array.is_typed() && element_type_from_typing(array.get_element_type(), element)) {
				result.set_container_element_type(0, element);
			}
		} break;
		case Variant::DICTIONARY: {
			const Dictionary dictionary = p_value;
			DataType element;
			if (dictionary.is_typed_key() && element_type_from_typing(dictionary.get_key_type(), element)) {
				result.set_container_element_type(0, element);
			}
			if (dictionary.is_typed_value() && element_type_from_typing(dictionary.get_value_type(), element)) {
				result.set_container_element_type(1, element);
			}
		} break;
		case Variant::OBJECT: {
			Object *object = p_value.get_validated_object();
			if (object == nullptr) {
				return DataType();
			}
			result.kind = DataType::NATIVE;
			result.native_type = object->get_class_name();

			Ref<Script> script = Ref<Script>(Object::cast_to<Script>(object));
			if (script.is_valid()) {
				result.is_meta_type = true;
			} else {
				result.is_meta_type = false;
				script = Ref<Script>(Object::cast_to<Script>(object->get_script().get_validated_object()));
			}
			if (script.is_null()) {
				if (result.native_type == OVScriptNativeClass::get_class_static()) {
					result.is_meta_type = true; // An engine class used as a value.
				}
				break;
			}

			OVScript *ovscript = Object::cast_to<OVScript>(script.ptr());
			if (ovscript != nullptr) {
				const String path = script_path_of(script);
				Ref<OVScriptParserRef> ref = parser->get_dependency_parser(path);
				if (ref.is_null()) {
					parser->report_error(vformat("Could not find script \"%s\".", path), p_source);
					return make_error_type();
				}
				ClassNode *found = nullptr;
				Error error = ref->raise_status(OVScriptParserRef::INHERITANCE_RESOLVED);
				if (error == OK) {
					found = ref->get_parser()->find_class(ovscript->qualified_name);
					if (found != nullptr) {
						error = resolve_class_inheritance(found, p_source);
					}
				}
				if (error != OK || found == nullptr) {
					parser->report_error(vformat("Could not resolve script \"%s\".", path), p_source);
					return make_error_type();
				}
				result.kind = DataType::CLASS;
				result.native_type = found->get_datatype().native_type;
				result.class_type = found;
				result.script_path = ref->get_parser()->script_path;
			} else {
				result.kind = DataType::SCRIPT;
				result.native_type = script->get_instance_base_type();
				result.script_path = script->get_path();
			}
			result.script_type = script;
		} break;
		default:
			break;
	}
	return result;
}

namespace {

// The datatype of one element type name of a typed container's property
// hint: a builtin type, an exposed engine class or a global script class.
// False when the name is none of them.
bool element_type_from_hint_name(const StringName &p_name, DataType &r_type) {
	r_type = DataType();
	r_type.type_source = DataType::ANNOTATED_EXPLICIT;
	if (p_name == StringName("Variant")) {
		// The text a container of any element type writes for that side.
		r_type = DataType::get_variant_type();
		return true;
	}
	const Variant::Type builtin = OVScriptParser::get_builtin_type(p_name);
	if (builtin < Variant::VARIANT_MAX) {
		r_type.kind = DataType::BUILTIN;
		r_type.builtin_type = builtin;
		return true;
	}
	if (ClassDB::class_exists(p_name) && ClassDB::is_class_exposed(p_name)) {
		r_type.kind = DataType::NATIVE;
		r_type.builtin_type = Variant::OBJECT;
		r_type.native_type = p_name;
		return true;
	}
	if (ScriptServer::is_global_class(p_name)) {
		const Ref<Script> script = ResourceLoader::load(ScriptServer::get_global_class_path(p_name));
		if (script.is_null()) {
			return false; // The class's file gives no script.
		}
		r_type.kind = DataType::SCRIPT;
		r_type.builtin_type = Variant::OBJECT;
		r_type.native_type = script->get_instance_base_type();
		r_type.script_type = script;
		return true;
	}
	return false;
}

} // namespace

OVScriptParser::DataType OVScriptAnalyzer::type_from_property(const PropertyInfo &p_property, bool p_is_arg, bool p_is_readonly) const {
	DataType result;
	result.is_read_only = p_is_readonly;
	result.type_source = DataType::ANNOTATED_EXPLICIT;

	if (p_property.type == Variant::NIL) {
		if (p_is_arg || (p_property.usage & PROPERTY_USAGE_NIL_IS_VARIANT)) {
			result.kind = DataType::VARIANT;
		} else {
			result.kind = DataType::BUILTIN; // No value, as a function that returns nothing.
		}
		return result;
	}

	result.builtin_type = p_property.type;
	if (p_property.type == Variant::OBJECT) {
		if (ScriptServer::is_global_class(p_property.class_name)) {
			result.kind = DataType::SCRIPT;
			result.script_path = ScriptServer::get_global_class_path(p_property.class_name);
			result.native_type = ScriptServer::get_global_class_native_base(p_property.class_name);
			const Ref<Script> script = ResourceLoader::load(result.script_path);
			if (script.is_valid()) {
				result.script_type = script;
			}
		} else {
			result.kind = DataType::NATIVE;
			result.native_type = p_property.class_name == StringName() ? StringName("Object") : p_property.class_name;
		}
		return result;
	}

	result.kind = DataType::BUILTIN;
	if (p_property.type == Variant::ARRAY && p_property.hint == PROPERTY_HINT_ARRAY_TYPE) {
		DataType element;
		if (!element_type_from_hint_name(StringName(p_property.hint_string), element)) {
			ERR_FAIL_V_MSG(result, "Could not find element type from property hint of a typed array.");
		}
		element.is_constant = false;
		result.set_container_element_type(0, element);
	} else if (p_property.type == Variant::DICTIONARY && p_property.hint == PROPERTY_HINT_DICTIONARY_TYPE) {
		DataType key;
		DataType value;
		if (!element_type_from_hint_name(StringName(p_property.hint_string.get_slicec(';', 0)), key) || !element_type_from_hint_name(StringName(p_property.hint_string.get_slicec(';', 1)), value)) {
			ERR_FAIL_V_MSG(result, "Could not find element type from property hint of a typed dictionary.");
		}
		key.is_constant = false;
		value.is_constant = false;
		result.set_container_element_type(0, key);
		result.set_container_element_type(1, value);
	} else if (p_property.type == Variant::INT && (p_property.usage & PROPERTY_USAGE_CLASS_IS_ENUM) && p_property.class_name != StringName()) {
		if (CoreConstants::is_global_enum(p_property.class_name)) {
			result = make_global_enum_type(p_property.class_name, StringName(), false);
			result.is_constant = false;
		} else {
			const Vector<String> parts = String(p_property.class_name).split(".");
			if (parts.size() == 2) {
				result = make_enum_type(parts[1], parts[0], false);
				result.is_constant = false;
			}
		}
	}
	return result;
}

OVScriptParser::DataType OVScriptAnalyzer::make_enum_type(const StringName &p_enum_name, const String &p_base_name, bool p_meta) {
	DataType type;
	type.kind = DataType::ENUM;
	type.type_source = DataType::ANNOTATED_EXPLICIT;
	type.builtin_type = p_meta ? Variant::DICTIONARY : Variant::INT;
	type.enum_type = p_enum_name;
	type.is_constant = true;
	type.is_meta_type = p_meta;
	type.native_type = p_base_name.is_empty() ? p_enum_name : StringName(p_base_name + "." + String(p_enum_name));
	return type;
}

OVScriptParser::DataType OVScriptAnalyzer::callable_type_from_method(const MethodInfo &p_method) {
	DataType type;
	type.kind = DataType::BUILTIN;
	type.builtin_type = Variant::CALLABLE;
	type.type_source = DataType::ANNOTATED_EXPLICIT;
	type.is_constant = true;
	type.method_info = p_method;
	return type;
}

bool OVScriptAnalyzer::signature_from_method_info(const MethodInfo &p_method_info, OVScriptParser::DataType &r_return_type, List<OVScriptParser::DataType> &r_par_types, int &r_default_arg_count, BitField<MethodFlags> &r_method_flags) {
	r_return_type = type_from_property(p_method_info.return_val, false, false);
	r_default_arg_count = p_method_info.default_arguments.size();
	r_method_flags = p_method_info.flags;
	for (const PropertyInfo &argument : p_method_info.arguments) {
		r_par_types.push_back(type_from_property(argument, true, false));
	}
	return true;
}

OVScriptParser::DataType OVScriptAnalyzer::make_error_type() {
	DataType type;
	type.kind = DataType::VARIANT;
	type.type_source = DataType::UNDETECTED;
	return type;
}
