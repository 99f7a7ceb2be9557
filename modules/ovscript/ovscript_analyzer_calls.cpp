// Calls: builtin constructors, utility functions of the language and of the
// engine, and methods looked up on a base type, with the rules on static,
// super, constructor and coroutine calls, and the folding of pure calls on
// constant arguments.

#include "modules/ovscript/ovscript_analyzer.h"

#include "core/config/engine.h"
#include "core/object/class_db.h"
#include "core/templates/local_vector.h"
#include "modules/ovscript/ovscript_utility_functions.h"

typedef OVScriptParser::DataType DataType;
typedef OVScriptParser::CallNode CallNode;

// Builtin types whose construction is never folded: objects and the shared
// containers must be made fresh at run time.
static bool analyzer_is_never_folded_type(Variant::Type p_type) {
	return p_type == Variant::OBJECT || p_type == Variant::DICTIONARY || p_type == Variant::ARRAY || (p_type >= Variant::PACKED_BYTE_ARRAY && p_type <= Variant::PACKED_VECTOR4_ARRAY);
}

// "Type(arg, arg)" with the datatypes of the call's arguments.
static String analyzer_constructor_signature(Variant::Type p_type, const CallNode *p_call) {
	String signature = Variant::get_type_name(p_type) + "(";
	for (int i = 0; i < p_call->arguments.size(); i++) {
		if (i > 0) {
			signature += ", ";
		}
		signature += p_call->arguments[i]->get_datatype().to_string();
	}
	return signature + ")";
}

// The argument that a call error names, or the call itself when the index
// lies outside the arguments.
static const OVScriptParser::Node *analyzer_error_argument(const CallNode *p_call, int p_argument) {
	if (p_argument >= 0 && p_argument < p_call->arguments.size()) {
		return p_call->arguments[p_argument];
	}
	return p_call;
}

static String analyzer_argument_type_text(const CallNode *p_call, int p_argument) {
	if (p_argument >= 0 && p_argument < p_call->arguments.size()) {
		return p_call->arguments[p_argument]->get_datatype().to_string();
	}
	return "Variant";
}

static LocalVector<const Variant *> analyzer_argument_values(const CallNode *p_call) {
	LocalVector<const Variant *> values;
	values.resize(p_call->arguments.size());
	for (int i = 0; i < p_call->arguments.size(); i++) {
		values[i] = &p_call->arguments[i]->reduced_value;
	}
	return values;
}

void OVScriptAnalyzer::reduce_builtin_constructor_call(CallNode *p_call, Variant::Type p_type, bool p_all_constant) {
	const String type_name = Variant::get_type_name(p_type);
	DataType call_type;
	call_type.kind = DataType::BUILTIN;
	call_type.type_source = DataType::ANNOTATED_EXPLICIT;
	call_type.builtin_type = p_type;

	if (p_all_constant && !analyzer_is_never_folded_type(p_type)) {
		LocalVector<const Variant *> values = analyzer_argument_values(p_call);
		Variant value;
		Callable::CallError call_error;
		Variant::construct(p_type, value, values.ptr(), (int)values.size(), call_error);
		switch (call_error.error) {
			case Callable::CallError::CALL_OK:
				p_call->is_constant = true;
				p_call->reduced_value = value;
				break;
			case Callable::CallError::CALL_ERROR_INVALID_METHOD:
				parser->report_error(vformat(R"(No constructor of "%s" matches the signature "%s".)", type_name, analyzer_constructor_signature(p_type, p_call)), p_call->callee);
				break;
			case Callable::CallError::CALL_ERROR_INVALID_ARGUMENT:
				parser->report_error(vformat(R"*(Invalid argument for "%s()" constructor: argument %d should be "%s" but is "%s".)*", type_name, call_error.argument + 1, Variant::get_type_name(Variant::Type(call_error.expected)), analyzer_argument_type_text(p_call, call_error.argument)), analyzer_error_argument(p_call, call_error.argument));
				break;
			case Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS:
				parser->report_error(vformat(R"*(Too many arguments for "%s()" constructor. Received %d but expected %d.)*", type_name, p_call->arguments.size(), call_error.expected), p_call);
				break;
			case Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS:
				parser->report_error(vformat(R"*(Too few arguments for "%s()" constructor. Received %d but expected %d.)*", type_name, p_call->arguments.size(), call_error.expected), p_call);
				break;
			default:
				break;
		}
		p_call->set_datatype(call_type);
		return;
	}

	// Chosen by the argument types: a single loose argument, or a copy,
	// needs no further check.
	if (p_call->arguments.size() == 1) {
		const DataType argument_type = p_call->arguments[0]->get_datatype();
		if (!argument_type.is_hard_type() || argument_type.is_variant() || (argument_type.kind == DataType::BUILTIN && argument_type.builtin_type == p_type)) {
			p_call->set_datatype(call_type);
			return;
		}
	}

	List<MethodInfo> constructors;
	Variant::get_constructor_list(p_type, &constructors);
	bool matched = false;
	for (const MethodInfo &constructor : constructors) {
		const int parameter_count = constructor.arguments.size();
		const int required_count = parameter_count - constructor.default_arguments.size();
		const int argument_count = p_call->arguments.size();
		if (argument_count < required_count || argument_count > parameter_count) {
			continue;
		}
		bool fits = true;
		for (int i = 0; i < argument_count; i++) {
			const DataType parameter_type = type_from_property(constructor.arguments[i], true);
			if (!check_type_compatibility(parameter_type, p_call->arguments[i]->get_datatype(), true)) {
				fits = false;
				break;
			}
		}
		if (!fits) {
			continue;
		}
		for (int i = 0; i < argument_count; i++) {
			if (p_call->arguments[i]->is_constant) {
				convert_constant_to_type(p_call->arguments[i], type_from_property(constructor.arguments[i], true), "pass", false);
			}
		}
		call_type = type_from_property(constructor.return_val);
		matched = true;
		break;
	}
	if (!matched) {
		parser->report_error(vformat(R"(No constructor of "%s" matches the signature "%s".)", type_name, analyzer_constructor_signature(p_type, p_call)), p_call);
	}
	p_call->set_datatype(call_type);
}

void OVScriptAnalyzer::reduce_utility_call(CallNode *p_call, bool p_is_language_function, bool p_all_constant, bool p_is_awaited, bool p_is_root) {
	const StringName name = p_call->function_name;
	const MethodInfo info = p_is_language_function ? OVScriptUtilityRegistry::get_function_info(name) : info_from_utility_func(name);

	if (!p_is_root && !p_is_awaited && info.return_val.type == Variant::NIL && !(info.return_val.usage & PROPERTY_USAGE_NIL_IS_VARIANT)) {
		parser->report_error(vformat(R"*(Cannot get return value of call to "%s()" because it returns "void".)*", name), p_call);
	}

	const bool foldable = p_all_constant && (p_is_language_function ? OVScriptUtilityRegistry::is_function_constant(name) : Variant::get_utility_function_category(name) == UTILITY_CATEGORY_MATH);
	UtilityFunctionPtr language_function = p_is_language_function && foldable ? OVScriptUtilityRegistry::get_function(name) : nullptr;
	if (foldable && (!p_is_language_function || language_function != nullptr)) {
		LocalVector<const Variant *> values = analyzer_argument_values(p_call);
		Variant value;
		Callable::CallError call_error;
		if (p_is_language_function) {
			language_function(&value, values.ptr(), (int)values.size(), call_error);
		} else {
			Variant::call_utility_function(name, &value, values.ptr(), (int)values.size(), call_error);
		}
		switch (call_error.error) {
			case Callable::CallError::CALL_OK:
				p_call->is_constant = true;
				p_call->reduced_value = value;
				break;
			case Callable::CallError::CALL_ERROR_INVALID_METHOD:
				parser->report_error(vformat(R"(Invalid call for function "%s".)", name), p_call);
				break;
			case Callable::CallError::CALL_ERROR_INVALID_ARGUMENT:
				if (value.get_type() == Variant::STRING && !String(value).is_empty()) {
					parser->report_error(vformat(R"*(Invalid argument for "%s()" function: %s)*", name, value), analyzer_error_argument(p_call, call_error.argument));
				} else {
					parser->report_error(vformat(R"*(Invalid argument for "%s()" function: argument %d should be "%s" but is "%s".)*", name, call_error.argument + 1, Variant::get_type_name(Variant::Type(call_error.expected)), analyzer_argument_type_text(p_call, call_error.argument)), analyzer_error_argument(p_call, call_error.argument));
				}
				break;
			case Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS:
				parser->report_error(vformat(R"*(Too many arguments for "%s()" call. Expected at most %d but received %d.)*", name, call_error.expected, p_call->arguments.size()), p_call);
				break;
			case Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS:
				parser->report_error(vformat(R"*(Too few arguments for "%s()" call. Expected at least %d but received %d.)*", name, call_error.expected, p_call->arguments.size()), p_call);
				break;
			default:
				break;
		}
	} else {
		check_call_arguments(info, p_call);
	}

	p_call->set_datatype(type_from_property(info.return_val));
}

void OVScriptAnalyzer::reduce_call(CallNode *p_call, bool p_is_awaited, bool p_is_root) {
	typedef OVScriptParser::IdentifierNode IdentifierNode;
	typedef OVScriptParser::SubscriptNode SubscriptNode;

	// The arguments, with the container literals that a parameter type may type.
	bool all_constant = true;
	HashMap<int, OVScriptParser::ArrayNode *> array_arguments;
	HashMap<int, OVScriptParser::DictionaryNode *> dictionary_arguments;
	for (int i = 0; i < p_call->arguments.size(); i++) {
		ExpressionNode *argument = p_call->arguments[i];
		reduce_expression(argument);
		if (argument->type == Node::ARRAY) {
			array_arguments[i] = static_cast<OVScriptParser::ArrayNode *>(argument);
		} else if (argument->type == Node::DICTIONARY) {
			dictionary_arguments[i] = static_cast<OVScriptParser::DictionaryNode *>(argument);
		}
		all_constant = all_constant && argument->is_constant;
	}

	const StringName name = p_call->function_name;
	const Node::Type callee_type = p_call->callee != nullptr ? p_call->callee->type : Node::NONE;

	if (!p_call->is_super && callee_type == Node::IDENTIFIER) {
		if (name == StringName("Object")) {
			parser->report_error(R"*(Invalid constructor "Object()", use "Object.new()" instead.)*", p_call);
			return;
		}
		const Variant::Type builtin_type = OVScriptParser::get_builtin_type(name);
		if (builtin_type < Variant::VARIANT_MAX) {
			reduce_builtin_constructor_call(p_call, builtin_type, all_constant);
			return;
		}
		if (OVScriptUtilityRegistry::function_exists(name)) {
			reduce_utility_call(p_call, true, all_constant, p_is_awaited, p_is_root);
			return;
		}
		if (Variant::has_utility_function(name)) {
			reduce_utility_call(p_call, false, all_constant, p_is_awaited, p_is_root);
			return;
		}
	}

	// A method looked up on a base type.
	DataType call_type;
	call_type.kind = DataType::VARIANT;
	DataType base_type;
	bool is_self = false;

	if (p_call->is_super) {
		if (parser->current_class != nullptr) {
			base_type = parser->current_class->base_type;
		}
		base_type.is_meta_type = false;
		is_self = true;
		if (p_call->callee == nullptr && current_lambda != nullptr) {
			parser->report_error("Cannot use `super()` inside a lambda.", p_call);
		}
	} else if (callee_type == Node::IDENTIFIER) {
		if (parser->current_class != nullptr) {
			base_type = parser->current_class->get_datatype();
		}
		base_type.is_meta_type = false;
		is_self = true;
	} else if (callee_type == Node::SUBSCRIPT) {
		SubscriptNode *subscript = static_cast<SubscriptNode *>(p_call->callee);
		if (subscript->base == nullptr || !subscript->is_attribute || subscript->attribute == nullptr) {
			p_call->set_datatype(make_error_type());
			return;
		}
		const Variant::Type builtin_type = subscript->base->type == Node::IDENTIFIER ? OVScriptParser::get_builtin_type(static_cast<IdentifierNode *>(subscript->base)->name) : Variant::VARIANT_MAX;
		if (builtin_type < Variant::VARIANT_MAX) {
			base_type.kind = DataType::BUILTIN;
			base_type.type_source = DataType::ANNOTATED_EXPLICIT;
			base_type.builtin_type = builtin_type;
			base_type.is_constant = true;
			base_type.is_meta_type = true;
		} else {
			reduce_expression(subscript->base);
			base_type = subscript->base->get_datatype();
			is_self = subscript->base->type == Node::SELF;
		}
	} else {
		p_call->set_datatype(make_error_type());
		return;
	}

	const bool is_constructor = name == StringName("new") && (base_type.is_meta_type || callee_type == Node::IDENTIFIER);
	if (is_constructor) {
		Engine *engine = Engine::get_singleton();
		if (engine != nullptr && base_type.native_type != StringName() && engine->has_singleton(base_type.native_type)) {
			parser->report_error(vformat(R"(Cannot construct native class "%s" because it is an engine singleton.)", base_type.native_type), p_call);
			p_call->set_datatype(make_error_type());
			return;
		}
		const bool abstract_script = base_type.kind == DataType::SCRIPT && base_type.script_type.is_valid() && base_type.script_type->is_valid() && base_type.script_type->is_abstract();
		const bool abstract_class = base_type.kind == DataType::CLASS && base_type.class_type != nullptr && base_type.class_type->is_abstract;
		if (abstract_script || abstract_class) {
			parser->report_error(vformat(R"(Cannot construct abstract class "%s".)", base_type.to_string()), p_call);
		}
	}

	DataType return_type;
	List<DataType> parameter_types;
	int default_count = 0;
	BitField<MethodFlags> method_flags;
	const bool enum_meta_base = base_type.kind == DataType::ENUM && base_type.is_meta_type;

	if (get_function_signature(p_call, is_constructor, base_type, name, return_type, parameter_types, default_count, method_flags)) {
		const bool is_static = method_flags.has_flag(METHOD_FLAG_STATIC);
		p_call->is_static = is_static;

		if (p_call->is_super) {
			if (method_flags.has_flag(METHOD_FLAG_VIRTUAL)) {
				parser->report_error(vformat(R"*(Cannot call the parent class' virtual function "%s()" because it hasn't been defined.)*", name), p_call);
			} else if (method_flags.has_flag(METHOD_FLAG_VIRTUAL_REQUIRED)) {
				parser->report_error(vformat(R"*(Cannot call the parent class' abstract function "%s()" because it hasn't been defined.)*", name), p_call);
			}
		}

		// Container literals passed to typed parameters take the element types.
		int parameter_index = 0;
		for (const DataType &parameter_type : parameter_types) {
			if (parameter_type.is_hard_type()) {
				OVScriptParser::ArrayNode **array = array_arguments.getptr(parameter_index);
				if (array != nullptr && parameter_type.has_container_element_type(0)) {
					type_array_literal(*array, parameter_type.get_container_element_type(0));
				}
				OVScriptParser::DictionaryNode **dictionary = dictionary_arguments.getptr(parameter_index);
				if (dictionary != nullptr && parameter_type.has_container_element_types()) {
					DataType loose_variant;
					loose_variant.kind = DataType::VARIANT;
					loose_variant.type_source = DataType::INFERRED;
					const DataType key_type = parameter_type.has_container_element_type(0) ? parameter_type.get_container_element_type(0) : loose_variant;
					const DataType value_type = parameter_type.has_container_element_type(1) ? parameter_type.get_container_element_type(1) : loose_variant;
					type_dictionary_literal(*dictionary, key_type, value_type);
				}
			}
			parameter_index++;
		}

		check_call_arguments(parameter_types, default_count, method_flags.has_flag(METHOD_FLAG_VARARG), p_call);

		if (enum_meta_base) {
			base_type.is_meta_type = false;
		}

		if (is_self && static_context && !is_static) {
			OVScriptParser::FunctionNode *function = parser->current_function;
			while (function != nullptr && function->source_lambda != nullptr) {
				function = function->source_lambda->parent_function;
			}
			if (function != nullptr) {
				const StringName function_name = function->identifier != nullptr ? function->identifier->name : StringName();
				parser->report_error(vformat(R"*(Cannot call non-static function "%s()" from the static function "%s()".)*", name, function_name), p_call);
			} else {
				parser->report_error(vformat(R"*(Cannot call non-static function "%s()" from a static variable initializer.)*", name), p_call);
			}
		} else if (!is_self && base_type.is_meta_type && !is_static) {
			base_type.is_meta_type = false;
			parser->report_error(vformat(R"*(Cannot call non-static function "%s()" on the class "%s" directly. Make an instance instead.)*", name, base_type.to_string()), p_call);
		} else if (is_self && !static_context && !is_static) {
			mark_lambdas_as_using_self();
		}

		if (!p_is_root && !p_is_awaited && return_type.is_hard_type() && return_type.kind == DataType::BUILTIN && return_type.builtin_type == Variant::NIL) {
			parser->report_error(vformat(R"*(Cannot get return value of call to "%s()" because it returns "void".)*", name), p_call);
		}

		call_type = return_type;
	} else {
		bool found = false;
		if (enum_meta_base) {
			if (base_type.builtin_type == Variant::DICTIONARY) {
				parser->report_error(vformat(R"*(Enums only have Dictionary built-in methods. Function "%s()" does not exist for enum "%s".)*", name, base_type.enum_type), p_call->callee);
			} else {
				parser->report_error(vformat(R"(The native enum "%s" does not behave like Dictionary and does not have methods of its own.)", base_type.enum_type), p_call->callee);
			}
		} else if (!p_call->is_super && p_call->callee != nullptr) {
			IdentifierNode *name_node = nullptr;
			if (callee_type == Node::IDENTIFIER) {
				name_node = static_cast<IdentifierNode *>(p_call->callee);
			} else if (callee_type == Node::SUBSCRIPT) {
				name_node = static_cast<SubscriptNode *>(p_call->callee)->attribute;
			}
			if (name_node != nullptr) {
				// The lookup only tells whether the name exists as something
				// else; when it does not, the message below says so, and what
				// the lookup itself reported about the missing name is dropped.
				const int errors_before = parser->errors.size();
				reduce_identifier_from_base(name_node, &base_type);
				const DataType name_type = name_node->get_datatype();
				if (!name_type.is_set()) {
					while (parser->errors.size() > errors_before) {
						parser->errors.erase(parser->errors.back());
					}
				}
				if (!name_type.is_variant()) {
					found = true;
					if (name_type.kind == DataType::BUILTIN && name_type.builtin_type == Variant::CALLABLE) {
						parser->report_error(vformat(R"*(Name "%s" is a Callable. You can call it with "%s.call()" instead.)*", name, name), p_call->callee);
					} else {
						parser->report_error(vformat(R"(Name "%s" called as a function but is a "%s".)", name, name_type.to_string()), p_call->callee);
					}
				}
			}
		}

		if (!found) {
			if (is_self) {
				const String base_text = p_call->is_super ? base_type.to_string() : String("self");
				const Node *place = p_call->is_super ? static_cast<const Node *>(p_call) : static_cast<const Node *>(p_call->callee);
				parser->report_error(vformat(R"*(Function "%s()" not found in base %s.)*", name, base_text), place);
			} else if (base_type.is_hard_type() && base_type.kind == DataType::BUILTIN) {
				parser->report_error(vformat(R"*(Function "%s()" not found in base %s.)*", name, base_type.to_string()), p_call->callee);
			} else if (base_type.is_hard_type() && base_type.is_meta_type && !p_call->is_super) {
				parser->report_error(vformat(R"*(Static function "%s()" not found in base "%s".)*", name, base_type.to_string()), p_call);
			}
		}
	}

	if (call_type.is_coroutine && !p_is_root && !p_is_awaited) {
		parser->report_error(vformat(R"*(Function "%s()" is a coroutine, so it must be called with "await".)*", name), p_call);
	}
	p_call->set_datatype(call_type);
}

MethodInfo OVScriptAnalyzer::info_from_utility_func(const StringName &p_function) {
	ERR_FAIL_COND_V(!Variant::has_utility_function(p_function), MethodInfo());

	MethodInfo info(p_function);
	info.flags = METHOD_FLAGS_DEFAULT;
	info.return_val.type = Variant::NIL;
	info.return_val.usage = PROPERTY_USAGE_DEFAULT;

	if (Variant::has_utility_function_return_value(p_function)) {
		info.return_val.type = Variant::get_utility_function_return_type(p_function);
		if (info.return_val.type == Variant::NIL) {
			info.return_val.usage |= PROPERTY_USAGE_NIL_IS_VARIANT;
		}
	}

	if (Variant::is_utility_function_vararg(p_function)) {
		info.flags |= METHOD_FLAG_VARARG;
	} else {
		const int count = Variant::get_utility_function_argument_count(p_function);
		for (int i = 0; i < count; i++) {
			PropertyInfo argument;
			argument.name = "arg" + String::num_int64(i + 1);
			argument.type = Variant::get_utility_function_argument_type(p_function, i);
			argument.usage = PROPERTY_USAGE_DEFAULT;
			info.arguments.push_back(argument);
		}
	}
	return info;
}
