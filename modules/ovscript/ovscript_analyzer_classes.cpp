// The interface and body passes over a class: every member gets its datatype
// before any function body is looked at, then the bodies, the property
// accessors and the abstract methods are checked. Also the signature and
// body of functions, the deferred bodies of lambdas, and the constructors of
// script, enum and signal datatypes.

#include "modules/ovscript/ovscript_analyzer.h"

#include "core/core_constants.h"
#include "core/error/error_list.h"
#include "core/error/error_macros.h"
#include "core/object/class_db.h"
#include "core/object/script_language.h"
#include "core/templates/hash_set.h"
#include "core/variant/dictionary.h"

typedef OVScriptParser::DataType DataType;

namespace {

// Declarations that name each other (constants, types, defaults) resolve
// recursively; the count of open resolutions is bounded.
struct AnalyzerClassesDepth {
	int &depth;
	explicit AnalyzerClassesDepth(int &r_depth) :
			depth(r_depth) { depth++; }
	~AnalyzerClassesDepth() { depth--; }
};

DataType analyzer_classes_resolving_type() {
	DataType resolving;
	resolving.kind = DataType::RESOLVING;
	return resolving;
}

// The name of a class in messages: its own name, or the file name of the
// script for an unnamed main class.
String analyzer_classes_display_name(const OVScriptParser::ClassNode *p_class) {
	if (p_class->identifier != nullptr) {
		return p_class->identifier->name;
	}
	return p_class->fqcn.get_file();
}

// Copies a resolved value back into its enum, which holds the record the
// compiler reads.
void analyzer_classes_store_enum_value(OVScriptParser::EnumNode *p_enum, const OVScriptParser::EnumNode::Value &p_value) {
	ERR_FAIL_INDEX(p_value.index, p_enum->values.size());
	p_enum->values.write[p_value.index] = p_value;
}

} // namespace

/* Class members and class interface */

void OVScriptAnalyzer::apply_node_annotations(Node *p_target, ClassNode *p_class, bool p_skip_warning_ignore) {
	for (OVScriptParser::AnnotationNode *annotation : p_target->annotations) {
		if (p_skip_warning_ignore && annotation->name == StringName("@warning_ignore")) {
			continue;
		}
		resolve_annotation(annotation);
		annotation->apply(parser, p_target, p_class);
	}
}

void OVScriptAnalyzer::resolve_class_member(ClassNode *p_class, int p_index, const Node *p_source) {
	ERR_FAIL_INDEX(p_index, p_class->members.size());

	if (p_source == nullptr && parser->has_class(p_class)) {
		p_source = p_class->members[p_index].get_source_node();
	}

	Ref<OVScriptParserRef> parser_ref = find_external_class_parser(p_class, nullptr, "Trying to resolve class member", p_source);

	if (p_class->members[p_index].get_datatype().is_resolving()) {
		parser->report_error(vformat(R"(Could not resolve member "%s": Cyclic reference.)", member_name(p_class->members[p_index])), p_source);
	} else if (p_class->members[p_index].get_datatype().kind == DataType::UNRESOLVED &&
			(p_class->base_type.is_resolving() || resolve_class_inheritance(p_class) == OK)) {
		if (!parser->has_class(p_class)) {
			if (parser_ref.is_valid()) {
				const String name = member_name(p_class->members[p_index]);
				const Error err = parser_ref->raise_status(OVScriptParserRef::PARSED);
				if (err != OK) {
					parser->report_error(vformat(R"(Could not parse script "%s": %s (While resolving external class member "%s").)", p_class->get_datatype().script_path, error_texts[err], name), p_source);
				} else {
					OVScriptAnalyzer *other_analyzer = parser_ref->get_analyzer();
					OVScriptParser *other_parser = parser_ref->get_parser();
					const int error_count = other_parser->errors.size();
					other_analyzer->resolve_class_member(p_class, p_index);
					if (other_parser->errors.size() > error_count) {
						parser->report_error(vformat(R"(Could not resolve external class member "%s".)", name), p_source);
					}
				}
			}
		} else if (reduction_depth >= MAX_REDUCTION_DEPTH) {
			parser->report_error("Declarations depend on each other too deeply.", p_source);
		} else {
			AnalyzerClassesDepth depth(reduction_depth);
			ClassNode *previous_class = parser->current_class;
			parser->current_class = p_class;

			// A copy: the member list itself never changes while its members resolve.
			const ClassNode::Member member = p_class->members[p_index];
			switch (member.type) {
				case ClassNode::Member::UNDEFINED:
					ERR_PRINT("Trying to resolve undefined member.");
					break;
				case ClassNode::Member::CLASS:
					check_class_member_name_conflict(p_class, member.m_class->identifier->name, member.m_class);
					if (!member.m_class->base_type.is_resolving()) {
						resolve_class_inheritance(member.m_class, p_source);
					}
					break;
				case ClassNode::Member::CONSTANT:
					check_class_member_name_conflict(p_class, member.constant->identifier->name, member.constant);
					member.constant->set_datatype(analyzer_classes_resolving_type());
					resolve_assignable(member.constant, "constant");
					apply_node_annotations(member.constant, p_class);
					break;
				case ClassNode::Member::FUNCTION:
					apply_node_annotations(member.function, p_class);
					resolve_function_signature(member.function, p_source);
					break;
				case ClassNode::Member::SIGNAL:
					resolve_class_member_signal(p_class, member.signal);
					break;
				case ClassNode::Member::VARIABLE:
					resolve_class_member_variable(p_class, member.variable);
					break;
				case ClassNode::Member::ENUM:
					resolve_class_member_enum(p_class, member.m_enum);
					break;
				case ClassNode::Member::ENUM_VALUE:
					resolve_class_member_enum_value(p_class, p_index);
					break;
				case ClassNode::Member::GROUP:
					// Applied by the body pass.
					break;
			}

			parser->current_class = previous_class;
		}
	}

	// Every script class that the member's type names needs a parser reference.
	const DataType datatype = p_class->members[p_index].get_datatype();
	find_external_class_parser(datatype.class_type, p_class, "Trying to resolve datatype of class member", p_source);
	for (int i = 0; datatype.has_container_element_type(i); i++) {
		find_external_class_parser(datatype.get_container_element_type(i).class_type, p_class, "Trying to resolve datatype of class member", p_source);
	}
}

void OVScriptAnalyzer::resolve_class_member_signal(ClassNode *p_class, OVScriptParser::SignalNode *p_signal) {
	check_class_member_name_conflict(p_class, p_signal->identifier->name, p_signal);
	p_signal->set_datatype(analyzer_classes_resolving_type());

	MethodInfo info;
	info.name = p_signal->identifier->name;
	for (OVScriptParser::ParameterNode *parameter : p_signal->parameters) {
		DataType parameter_type;
		if (parameter->datatype_specifier != nullptr) {
			parameter_type = instance_type_from_meta_type(resolve_datatype(parameter->datatype_specifier));
		} else {
			parameter_type.kind = DataType::VARIANT;
		}
		parameter->set_datatype(parameter_type);
		info.arguments.push_back(parameter_type.to_property_info(parameter->identifier->name));
	}

	p_signal->set_datatype(make_signal_type(info));
	p_signal->method_info = info;
	apply_node_annotations(p_signal, p_class);
}

void OVScriptAnalyzer::resolve_class_member_variable(ClassNode *p_class, OVScriptParser::VariableNode *p_variable) {
	const bool previous_static_context = static_context;
	static_context = p_variable->is_static;

	check_class_member_name_conflict(p_class, p_variable->identifier->name, p_variable);
	p_variable->set_datatype(analyzer_classes_resolving_type());
	resolve_assignable(p_variable, "variable");
	resolve_pending_lambda_bodies();
	// Accessors wait for the body pass.
	apply_node_annotations(p_variable, p_class, true);

	static_context = previous_static_context;
}

void OVScriptAnalyzer::reduce_enum_custom_value(OVScriptParser::EnumNode::Value &r_value) {
	reduce_expression(r_value.custom_value);
	if (!r_value.custom_value->is_constant) {
		parser->report_error("Enum values must be constant.", r_value.custom_value);
	} else if (r_value.custom_value->reduced_value.get_type() != Variant::INT) {
		parser->report_error("Enum values must be integers.", r_value.custom_value);
	} else {
		r_value.value = r_value.custom_value->reduced_value;
		r_value.resolved = true;
	}
}

void OVScriptAnalyzer::resolve_class_member_enum(ClassNode *p_class, OVScriptParser::EnumNode *p_enum) {
	check_class_member_name_conflict(p_class, p_enum->identifier->name, p_enum);
	p_enum->set_datatype(analyzer_classes_resolving_type());

	DataType enum_type = make_class_enum_type(p_enum->identifier->name, p_class, parser->script_path, true);

	const OVScriptParser::EnumNode *previous_enum = current_enum;
	current_enum = p_enum;
	Dictionary dictionary;

	for (int i = 0; i < p_enum->values.size(); i++) {
		OVScriptParser::EnumNode::Value &value = p_enum->values.write[i];
		if (value.custom_value != nullptr) {
			reduce_enum_custom_value(value);
		} else {
			value.value = value.index > 0 ? p_enum->values[value.index - 1].value + 1 : 0;
			value.resolved = true;
		}
		enum_type.enum_values[value.identifier->name] = value.value;
		dictionary[String(value.identifier->name)] = value.value;
	}

	current_enum = previous_enum;
	dictionary.make_read_only();
	p_enum->set_datatype(enum_type);
	p_enum->dictionary = dictionary;
	apply_node_annotations(p_enum, p_class);
}

void OVScriptAnalyzer::resolve_class_member_enum_value(ClassNode *p_class, int p_index) {
	OVScriptParser::EnumNode::Value value = p_class->members[p_index].enum_value;
	OVScriptParser::EnumNode *parent_enum = value.parent_enum;
	ERR_FAIL_NULL(parent_enum);
	value.identifier->set_datatype(analyzer_classes_resolving_type());

	if (value.custom_value != nullptr) {
		check_class_member_name_conflict(p_class, value.identifier->name, value.custom_value);
		const OVScriptParser::EnumNode *previous_enum = current_enum;
		current_enum = parent_enum;
		reduce_enum_custom_value(value);
		current_enum = previous_enum;
	} else {
		check_class_member_name_conflict(p_class, value.identifier->name, parent_enum);
		if (value.index > 0 && value.index - 1 < parent_enum->values.size()) {
			// The value before decides this one: resolve it first.
			resolve_class_member_by_name(p_class, parent_enum->values[value.index - 1].identifier->name, value.identifier);
			value.value = parent_enum->values[value.index - 1].value + 1;
		} else {
			value.value = 0;
		}
		value.resolved = true;
	}

	analyzer_classes_store_enum_value(parent_enum, value);
	p_class->members.write[p_index].enum_value = value;
	value.identifier->set_datatype(make_class_enum_type("<anonymous enum>", p_class, parser->script_path, false));
}

// A class of another script is resolved by that script's own analyzer, so
// that every tree is only changed by its own parser's analyzer. True when the
// class is not this parser's, whatever came of it.
bool OVScriptAnalyzer::resolve_foreign_class(ClassNode *p_class, const Ref<OVScriptParserRef> &p_parser_ref, const Node *p_source, void (OVScriptAnalyzer::*p_step)(ClassNode *)) {
	if (parser->has_class(p_class)) {
		return false;
	}
	if (p_parser_ref.is_null()) {
		return true;
	}
	const Error err = p_parser_ref->raise_status(OVScriptParserRef::PARSED);
	if (err != OK) {
		parser->report_error(vformat(R"(Could not parse script "%s": %s.)", p_class->get_datatype().script_path, error_texts[err]), p_source);
		return true;
	}
	OVScriptParser *other_parser = p_parser_ref->get_parser();
	const int error_count = other_parser->errors.size();
	(p_parser_ref->get_analyzer()->*p_step)(p_class);
	if (other_parser->errors.size() > error_count) {
		parser->report_error(vformat(R"(Could not resolve class "%s".)", p_class->fqcn), p_source);
	}
	return true;
}

void OVScriptAnalyzer::resolve_class_interface_of_foreign(ClassNode *p_class) {
	resolve_class_interface(p_class);
}

void OVScriptAnalyzer::resolve_class_body_of_foreign(ClassNode *p_class) {
	resolve_class_body(p_class);
}

void OVScriptAnalyzer::resolve_class_interface(ClassNode *p_class, const Node *p_source) {
	if (p_source == nullptr && parser->has_class(p_class)) {
		p_source = p_class;
	}
	Ref<OVScriptParserRef> parser_ref = find_external_class_parser(p_class, nullptr, "Trying to resolve class interface", p_source);

	if (p_class->resolved_interface) {
		return;
	}

	if (resolve_foreign_class(p_class, parser_ref, p_source, &OVScriptAnalyzer::resolve_class_interface_of_foreign)) {
		return;
	}

	p_class->resolved_interface = true;
	if (resolve_class_inheritance(p_class) != OK) {
		return;
	}

	if (p_class->base_type.kind == DataType::CLASS && p_class->base_type.class_type != nullptr) {
		resolve_class_interface(p_class->base_type.class_type, static_cast<const Node *>(p_class));
	}

	for (int i = 0; i < p_class->members.size(); i++) {
		resolve_class_member(p_class, i);
	}
}

void OVScriptAnalyzer::resolve_class_interface(ClassNode *p_class, bool p_recursive) {
	resolve_class_interface(p_class, static_cast<const Node *>(nullptr));
	if (!p_recursive) {
		return;
	}
	for (int i = 0; i < p_class->members.size(); i++) {
		const ClassNode::Member &member = p_class->members[i];
		if (member.type == ClassNode::Member::CLASS) {
			resolve_class_interface(member.m_class, true);
		}
	}
}

String OVScriptAnalyzer::member_name(const ClassNode::Member &p_member) {
	return p_member.get_name();
}

/* Class body and functions */

bool OVScriptAnalyzer::class_has_function(const ClassNode *p_class, const StringName &p_name) {
	const int *index = p_class->members_indices.getptr(p_name);
	return index != nullptr && p_class->members[*index].type == ClassNode::Member::FUNCTION;
}

void OVScriptAnalyzer::resolve_class_body(ClassNode *p_class, const Node *p_source) {
	if (p_source == nullptr && parser->has_class(p_class)) {
		p_source = p_class;
	}
	Ref<OVScriptParserRef> parser_ref = find_external_class_parser(p_class, nullptr, "Trying to resolve class body", p_source);

	if (p_class->resolved_body) {
		return;
	}

	if (resolve_foreign_class(p_class, parser_ref, p_source, &OVScriptAnalyzer::resolve_class_body_of_foreign)) {
		return;
	}

	p_class->resolved_body = true;
	ClassNode *previous_class = parser->current_class;
	parser->current_class = p_class;

	resolve_class_interface(p_class, p_source);
	if (p_class->base_type.kind == DataType::CLASS && p_class->base_type.class_type != nullptr) {
		resolve_class_body(p_class->base_type.class_type, static_cast<const Node *>(p_class));
	}

	resolve_class_member_bodies(p_class);

	for (int i = 0; i < p_class->members.size(); i++) {
		const ClassNode::Member &member = p_class->members[i];
		if (member.type == ClassNode::Member::VARIABLE && member.variable->property == OVScriptParser::VariableNode::PROP_SETGET) {
			check_named_accessors(p_class, member.variable);
		}
	}

	if (!lambdas_awaiting_body.is_empty()) {
		ERR_PRINT("OVScript bug (please report): Not all pending lambda bodies were resolved in time.");
		resolve_pending_lambda_bodies();
	}

	if (!p_class->is_abstract) {
		check_abstract_methods(p_class);
	}

	parser->current_class = previous_class;
}

// Applies the property groups and resolves the bodies of functions and of
// inline property accessors, which take the property's type.
void OVScriptAnalyzer::resolve_class_member_bodies(ClassNode *p_class) {
	for (int i = 0; i < p_class->members.size(); i++) {
		const ClassNode::Member member = p_class->members[i];
		switch (member.type) {
			case ClassNode::Member::GROUP:
				resolve_annotation(member.annotation);
				member.annotation->apply(parser, nullptr, p_class);
				break;
			case ClassNode::Member::VARIABLE: {
				OVScriptParser::VariableNode *variable = member.variable;
				if (variable->property != OVScriptParser::VariableNode::PROP_INLINE) {
					break;
				}
				if (variable->getter != nullptr) {
					variable->getter->return_type = variable->datatype_specifier;
					variable->getter->set_datatype(variable->get_datatype());
					resolve_function_body(variable->getter);
				}
				if (variable->setter != nullptr) {
					ERR_CONTINUE(member.variable->setter->parameters.is_empty());
					OVScriptParser::ParameterNode *parameter = variable->setter->parameters[0];
					parameter->datatype_specifier = variable->datatype_specifier;
					parameter->set_datatype(variable->get_datatype());
					resolve_function_body(variable->setter);
				}
			} break;
			case ClassNode::Member::FUNCTION:
				apply_node_annotations(member.function, p_class);
				resolve_function_body(member.function);
				break;
			default:
				break;
		}
	}
}

void OVScriptAnalyzer::check_named_accessors(ClassNode *p_class, OVScriptParser::VariableNode *p_variable) {
	const DataType variable_type = p_variable->get_datatype();

	bool has_valid_getter = false;
	DataType getter_type;
	if (p_variable->getter_pointer != nullptr) {
		const StringName getter_name = p_variable->getter_pointer->name;
		if (!class_has_function(p_class, getter_name)) {
			parser->report_error(vformat(R"(Getter "%s" not found.)", getter_name), p_variable);
		} else {
			OVScriptParser::FunctionNode *getter = p_class->get_member(getter_name).function;
			getter_type = getter->get_datatype();
			DataType return_type = getter_type;
			if (getter->return_type != nullptr) {
				return_type = getter->return_type->get_datatype();
				return_type.is_meta_type = false;
			}
			if (!getter->parameters.is_empty() || return_type.has_no_type()) {
				parser->report_error(vformat(R"(Function "%s" cannot be used as getter because of its signature.)", getter_name), p_variable);
			} else if (variable_type.is_set() && return_type.is_set() && !check_type_compatibility(variable_type, return_type, true)) {
				parser->report_error(vformat(R"(Function with return type "%s" cannot be used as getter for a property of type "%s".)", return_type.to_string(), variable_type.to_string()), p_variable);
			} else {
				has_valid_getter = true;
			}
		}
	}

	bool has_valid_setter = false;
	DataType setter_type;
	if (p_variable->setter_pointer != nullptr) {
		const StringName setter_name = p_variable->setter_pointer->name;
		if (!class_has_function(p_class, setter_name)) {
			parser->report_error(vformat(R"(Setter "%s" not found.)", setter_name), p_variable);
		} else {
			OVScriptParser::FunctionNode *setter = p_class->get_member(setter_name).function;
			if (setter->parameters.size() != 1) {
				parser->report_error(vformat(R"(Function "%s" cannot be used as setter because of its signature.)", setter_name), p_variable);
			} else {
				setter_type = setter->parameters[0]->get_datatype();
				if (variable_type.is_set() && setter_type.is_set() && !check_type_compatibility(variable_type, setter_type, true)) {
					parser->report_error(vformat(R"(Function with argument type "%s" cannot be used as setter for a property of type "%s".)", setter_type.to_string(), variable_type.to_string()), p_variable);
				} else {
					has_valid_setter = true;
				}
			}
		}
	}

	if (has_valid_getter && has_valid_setter && variable_type.is_variant() && getter_type.is_set() && setter_type.is_set()) {
		if (!check_type_compatibility(getter_type, setter_type, true)) {
			parser->report_error(vformat(R"(Getter with type "%s" cannot be used along with setter of type "%s".)", getter_type.to_string(), setter_type.to_string()), p_variable);
		}
	}
}

void OVScriptAnalyzer::check_abstract_methods(ClassNode *p_class) {
	HashSet<StringName> implemented;
	const ClassNode *base = p_class;
	// A class chain can only be cyclic after a failed resolution; bound the walk anyway.
	int steps = 0;
	while (base != nullptr && (base == p_class || base->is_abstract) && steps++ < MAX_REDUCTION_DEPTH) {
		for (const ClassNode::Member &member : base->members) {
			if (member.type != ClassNode::Member::FUNCTION) {
				continue;
			}
			const OVScriptParser::FunctionNode *function = member.function;
			if (!function->is_abstract) {
				implemented.insert(function->identifier->name);
			} else if (base == p_class) {
				parser->report_error(vformat(R"(Class "%s" is not abstract but contains abstract methods. Mark the class as "@abstract" or remove "@abstract" from all methods in this class.)", analyzer_classes_display_name(p_class)), p_class);
				break;
			} else if (!implemented.has(function->identifier->name)) {
				parser->report_error(vformat(R"*(Class "%s" must implement "%s.%s()" and other inherited abstract methods or be marked as "@abstract".)*", analyzer_classes_display_name(p_class), analyzer_classes_display_name(base), function->identifier->name), p_class);
				break;
			}
		}

		if (base->base_type.kind == DataType::SCRIPT) {
			Ref<OVScriptParserRef> base_parser_ref = parser->get_dependency_parser(base->base_type.script_path);
			ERR_BREAK(base_parser_ref.is_null());
			base = base_parser_ref->get_parser()->get_root_class();
		} else if (base->base_type.kind == DataType::CLASS) {
			base = base->base_type.class_type;
		} else {
			break;
		}
	}
}

void OVScriptAnalyzer::resolve_class_body(ClassNode *p_class, bool p_recursive) {
	resolve_class_body(p_class, static_cast<const Node *>(nullptr));
	if (!p_recursive) {
		return;
	}
	for (int i = 0; i < p_class->members.size(); i++) {
		const ClassNode::Member &member = p_class->members[i];
		if (member.type == ClassNode::Member::CLASS) {
			resolve_class_body(member.m_class, true);
		}
	}
}

void OVScriptAnalyzer::resolve_function_signature(OVScriptParser::FunctionNode *p_function, const Node *p_source, bool p_is_lambda) {
	const StringName function_name = p_function->identifier != nullptr ? p_function->identifier->name : StringName();

	if (p_function->get_datatype().is_resolving()) {
		parser->report_error(vformat(R"(Could not resolve function "%s": Cyclic reference.)", function_name), p_source != nullptr ? p_source : p_function);
		return;
	}
	if (p_function->resolved_signature) {
		return;
	}
	p_function->resolved_signature = true;

	OVScriptParser::FunctionNode *previous_function = parser->current_function;
	parser->current_function = p_function;
	const bool previous_static_context = static_context;
	if (p_is_lambda) {
		p_function->is_static = static_context;
	} else {
		static_context = p_function->is_static;
	}

	MethodInfo info;
	info.name = function_name;
	info.flags = METHOD_FLAGS_DEFAULT;
	if (p_function->is_static) {
		info.flags |= METHOD_FLAG_STATIC;
	}

	const DataType previous_datatype = p_function->get_datatype();
	p_function->set_datatype(analyzer_classes_resolving_type());

	for (OVScriptParser::ParameterNode *parameter : p_function->parameters) {
		resolve_parameter(parameter);
		info.arguments.push_back(parameter->get_datatype().to_property_info(parameter->identifier->name));
		if (parameter->initializer != nullptr) {
			// A default that is not constant keeps its place with a placeholder.
			p_function->default_arg_values.push_back(parameter->initializer->is_constant ? parameter->initializer->reduced_value : Variant());
		}
	}

	if (p_function->rest_parameter != nullptr) {
		OVScriptParser::ParameterNode *rest = p_function->rest_parameter;
		resolve_parameter(rest);
		if (rest->datatype_specifier != nullptr) {
			const DataType rest_type = rest->get_datatype();
			if (rest_type.kind != DataType::BUILTIN || rest_type.builtin_type != Variant::ARRAY) {
				parser->report_error(vformat(R"(The rest parameter type must be "Array", but "%s" is specified.)", rest_type.to_string()), rest->datatype_specifier);
			} else if (rest_type.has_container_element_type(0) && !rest_type.get_container_element_type(0).is_variant()) {
				parser->report_error("Typed arrays are currently not supported for the rest parameter.", rest->datatype_specifier);
			}
		} else {
			DataType array_type;
			array_type.kind = DataType::BUILTIN;
			array_type.builtin_type = Variant::ARRAY;
			array_type.type_source = DataType::INFERRED;
			rest->set_datatype(array_type);
		}
	}

	const bool is_constructor = !p_is_lambda && function_name == StringName("_init");
	const bool is_static_constructor = !p_is_lambda && function_name == StringName("_static_init");
	if (is_constructor || is_static_constructor) {
		DataType return_type;
		if (is_constructor) {
			return_type = parser->current_class->get_datatype();
			return_type.is_meta_type = false;
		} else {
			return_type.kind = DataType::BUILTIN;
			return_type.builtin_type = Variant::NIL;
			return_type.type_source = DataType::UNDETECTED;
		}
		p_function->set_datatype(return_type);
		if (p_function->return_type != nullptr) {
			const DataType written = resolve_datatype(p_function->return_type);
			if (written.kind != DataType::BUILTIN || written.builtin_type != Variant::NIL) {
				parser->report_error(is_constructor ? "Constructor cannot have an explicit return type." : "Static constructor cannot have an explicit return type.", p_function->return_type);
			}
		}
	} else if (p_function->return_type != nullptr) {
		p_function->set_datatype(instance_type_from_meta_type(resolve_datatype(p_function->return_type)));
	} else {
		DataType return_type;
		return_type.kind = DataType::VARIANT;
		return_type.type_source = DataType::INFERRED;
		p_function->set_datatype(return_type);
	}

	info.default_arguments.append_array(p_function->default_arg_values);
	info.return_val = p_function->get_datatype().to_property_info(String());
	p_function->info = info;

	if (p_function->get_datatype().is_resolving()) {
		p_function->set_datatype(previous_datatype);
	}

	parser->current_function = previous_function;
	static_context = previous_static_context;
}

void OVScriptAnalyzer::resolve_function_body(OVScriptParser::FunctionNode *p_function, bool p_is_lambda) {
	if (p_function->resolved_body) {
		return;
	}
	p_function->resolved_body = true;

	if (p_function->body == nullptr || p_function->body->statements.is_empty()) {
		if (p_function->source_lambda != nullptr) {
			parser->report_error(R"(A lambda function must have a ":" followed by a body.)", p_function);
		} else if (!p_function->is_abstract) {
			parser->report_error(R"(A function must either have a ":" followed by a body, or be marked as "@abstract".)", p_function);
		}
		return;
	}

	if (p_function->is_abstract) {
		parser->report_error("An abstract function cannot have a body.", p_function->body);
		return;
	}

	OVScriptParser::FunctionNode *previous_function = parser->current_function;
	parser->current_function = p_function;
	const bool previous_static_context = static_context;
	static_context = p_function->is_static;

	resolve_suite(p_function->body);

	if (!p_function->get_datatype().is_hard_type()) {
		if (p_function->body->get_datatype().is_set()) {
			p_function->set_datatype(p_function->body->get_datatype());
		}
	} else {
		const DataType return_type = p_function->get_datatype();
		const bool returns_nothing = return_type.kind == DataType::BUILTIN && return_type.builtin_type == Variant::NIL;
		const bool is_constructor = p_function->identifier != nullptr && p_function->identifier->name == StringName("_init");
		if (!returns_nothing && !p_function->body->has_return && (p_is_lambda || !is_constructor)) {
			parser->report_error("Not all code paths return a value.", p_function);
		}
	}

	parser->current_function = previous_function;
	static_context = previous_static_context;
}

void OVScriptAnalyzer::resolve_pending_lambda_bodies() {
	if (lambdas_awaiting_body.is_empty()) {
		return;
	}

	OVScriptParser::LambdaNode *previous_lambda = current_lambda;
	const bool previous_static_context = static_context;

	// Lambdas found inside these bodies go to the emptied list, which the
	// suites of those bodies drain themselves.
	List<OVScriptParser::LambdaNode *> lambdas = lambdas_awaiting_body;
	lambdas_awaiting_body.clear();

	for (OVScriptParser::LambdaNode *lambda : lambdas) {
		current_lambda = lambda;
		static_context = lambda->function->is_static;
		resolve_function_body(lambda->function, true);

		const int capture_count = lambda->captures.size();
		if (capture_count == 0) {
			continue;
		}

		// Captured values become the leading parameters; the written ones,
		// with their defaults, keep their order behind them.
		OVScriptParser::FunctionNode *function = lambda->function;
		const int parameter_count = function->parameters.size();
		function->parameters.resize(parameter_count + capture_count);
		for (int i = parameter_count - 1; i >= 0; i--) {
			OVScriptParser::ParameterNode *parameter = function->parameters[i];
			function->parameters.write[i + capture_count] = parameter;
			function->parameters_indices[parameter->identifier->name] = i + capture_count;
		}
		for (int i = 0; i < capture_count; i++) {
			OVScriptParser::IdentifierNode *capture = lambda->captures[i];
			OVScriptParser::ParameterNode *parameter = parser->alloc_node<OVScriptParser::ParameterNode>();
			parameter->identifier = capture;
			parameter->usages = capture->usages;
			parameter->set_datatype(capture->get_datatype());
			function->parameters.write[i] = parameter;
			function->parameters_indices[capture->name] = i;
		}
	}

	current_lambda = previous_lambda;
	static_context = previous_static_context;
}

/* Datatype constructors */

DataType OVScriptAnalyzer::make_script_meta_type(const Ref<Script> &p_script) {
	if (p_script.is_null()) {
		// A script that failed to load: an error value of any type.
		return make_error_type();
	}
	DataType type;
	type.kind = DataType::SCRIPT;
	type.type_source = DataType::ANNOTATED_EXPLICIT;
	type.builtin_type = Variant::OBJECT;
	type.native_type = p_script->get_instance_base_type();
	type.script_type = p_script;
	type.script_path = p_script->get_path();
	type.is_constant = true;
	type.is_meta_type = true;
	return type;
}

DataType OVScriptAnalyzer::make_global_enum_type(const StringName &p_enum_name, const StringName &p_base, bool p_meta) {
	DataType type = make_enum_type(p_enum_name, p_base, p_meta);
	if (p_meta) {
		type.builtin_type = Variant::NIL;
		type.is_pseudo_type = true;
	}
	CoreConstants::get_enum_values(type.native_type, &type.enum_values);
	return type;
}

DataType OVScriptAnalyzer::make_builtin_enum_type(const StringName &p_enum_name, Variant::Type p_type, bool p_meta) {
	DataType type = make_enum_type(p_enum_name, Variant::get_type_name(p_type), p_meta);
	if (p_meta) {
		type.builtin_type = Variant::NIL;
		type.is_pseudo_type = true;
	}
	List<StringName> names;
	Variant::get_enumerations_for_enum(p_type, p_enum_name, &names);
	for (const StringName &name : names) {
		type.enum_values[name] = Variant::get_enum_value(p_type, p_enum_name, name);
	}
	return type;
}

DataType OVScriptAnalyzer::make_native_enum_type(const StringName &p_enum_name, const StringName &p_native_class, bool p_meta) {
	// The enum belongs to the first class up the chain that declares it itself.
	StringName declaring_class = p_native_class;
	while (declaring_class != StringName()) {
		if (ClassDB::has_enum(declaring_class, p_enum_name, true)) {
			break;
		}
		declaring_class = ClassDB::get_parent_class_or_empty(declaring_class);
	}

	DataType type = make_enum_type(p_enum_name, declaring_class, p_meta);
	if (p_meta) {
		type.builtin_type = Variant::NIL;
		type.is_pseudo_type = true;
	}
	List<StringName> names;
	ClassDB::get_enum_constants(declaring_class, p_enum_name, &names, true);
	for (const StringName &name : names) {
		type.enum_values[name] = ClassDB::get_integer_constant(declaring_class, name);
	}
	return type;
}

DataType OVScriptAnalyzer::make_class_enum_type(const StringName &p_enum_name, ClassNode *p_class, const String &p_script_path, bool p_meta) {
	DataType type = make_enum_type(p_enum_name, p_class->fqcn, p_meta);
	type.class_type = p_class;
	type.script_path = p_script_path;
	return type;
}

DataType OVScriptAnalyzer::make_signal_type(const MethodInfo &p_signal) {
	DataType type;
	type.kind = DataType::BUILTIN;
	type.type_source = DataType::ANNOTATED_EXPLICIT;
	type.builtin_type = Variant::SIGNAL;
	type.is_constant = true;
	type.method_info = p_signal;
	return type;
}
