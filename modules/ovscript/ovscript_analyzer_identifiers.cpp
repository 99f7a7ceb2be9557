// Names in expressions: members looked up on a base type, bare identifiers
// (locals, members of the current class, globals) with the rules on static
// code and lambda captures, attribute access and indexing.

#include "modules/ovscript/ovscript_analyzer.h"

#include "core/config/project_settings.h"
#include "core/core_constants.h"
#include "core/io/resource_loader.h"
#include "core/object/class_db.h"
#include "core/object/script_language.h"
#include "modules/ovscript/ovscript.h"
#include "modules/ovscript/ovscript_utility_callable.h"
#include "modules/ovscript/ovscript_utility_functions.h"

typedef OVScriptParser::DataType DataType;
typedef OVScriptParser::IdentifierNode IdentifierNode;

static DataType analyzer_builtin_meta_type(Variant::Type p_type) {
	DataType type;
	type.kind = DataType::BUILTIN;
	type.type_source = DataType::ANNOTATED_EXPLICIT;
	type.builtin_type = p_type;
	type.is_constant = true;
	type.is_meta_type = true;
	return type;
}

/* Member lookup on a base type */

void OVScriptAnalyzer::reduce_identifier_from_base(IdentifierNode *p_identifier, DataType *p_base) {
	if (!p_identifier->get_datatype().has_no_type()) {
		return;
	}

	DataType base;
	if (p_base == nullptr) {
		if (parser->current_class == nullptr) {
			return;
		}
		base = instance_type_from_meta_type(parser->current_class->get_datatype());
	} else {
		base = *p_base;
	}
	StringName name = p_identifier->name;

	if (base.kind == DataType::ENUM) {
		if (!base.is_meta_type) {
			parser->report_error("Cannot get property from enum value.", p_identifier);
			return;
		}
		const int64_t *value = base.enum_values.getptr(name);
		if (value != nullptr) {
			p_identifier->set_datatype(instance_type_from_meta_type(base));
			p_identifier->is_constant = true;
			p_identifier->reduced_value = *value;
		}
		return;
	}

	if (base.kind == DataType::BUILTIN) {
		if (base.is_meta_type) {
			const Variant::Type type = base.builtin_type;
			bool valid = false;
			if (Variant::has_constant(type, name)) {
				p_identifier->is_constant = true;
				p_identifier->reduced_value = Variant::get_constant_value(type, name, &valid);
				p_identifier->set_datatype(datatype_from_value(p_identifier->reduced_value, p_identifier));
				return;
			}
			const StringName enum_name = Variant::get_enum_for_enumeration(type, name);
			if (enum_name != StringName()) {
				p_identifier->is_constant = true;
				p_identifier->reduced_value = Variant::get_enum_value(type, enum_name, name, &valid);
				p_identifier->set_datatype(make_builtin_enum_type(enum_name, type, false));
				return;
			}
			if (Variant::has_enum(type, name)) {
				p_identifier->set_datatype(make_builtin_enum_type(name, type, true));
				return;
			}
			if (base.is_hard_type()) {
				parser->report_error(vformat(R"(Cannot find member "%s" in base "%s".)", name, base.to_string()), p_identifier);
			}
			return;
		}

		switch (base.builtin_type) {
			case Variant::NIL:
				if (base.is_hard_type()) {
					parser->report_error(vformat(R"(Cannot get property "%s" on a null object.)", name), p_identifier);
				}
				return;
			case Variant::DICTIONARY: {
				DataType any;
				any.kind = DataType::VARIANT;
				any.type_source = DataType::UNDETECTED;
				p_identifier->set_datatype(any);
				return;
			}
			default: {
				Variant dummy;
				Callable::CallError call_error;
				Variant::construct(base.builtin_type, dummy, nullptr, 0, call_error);
				List<PropertyInfo> properties;
				dummy.get_property_list(&properties);
				for (const PropertyInfo &property : properties) {
					if (property.name == String(name)) {
						p_identifier->set_datatype(type_from_property(property, false, false));
						return;
					}
				}
				if (Variant::has_builtin_method(base.builtin_type, name)) {
					p_identifier->set_datatype(callable_type_from_method(Variant::get_builtin_method_info(base.builtin_type, name)));
					return;
				}
				if (base.is_hard_type()) {
					parser->report_error(vformat(R"(Cannot find member "%s" in base "%s".)", name, base.to_string()), p_identifier);
				}
				return;
			}
		}
	}

	// Classes of this language, scripts of other languages, engine classes.
	List<ClassNode *> scope_classes;
	if (base.class_type != nullptr) {
		get_class_node_current_scope_classes(base.class_type, &scope_classes, p_identifier);
	}

	const bool is_constructor = base.is_meta_type && name == StringName("new");
	bool is_base = true;
	for (ClassNode *scope_class : scope_classes) {
		if (p_base == nullptr && scope_class->identifier != nullptr && scope_class->identifier->name == name) {
			reduce_identifier_from_base_set_class(p_identifier, scope_class->get_datatype());
			if (scope_class->outer != nullptr) {
				p_identifier->source = IdentifierNode::MEMBER_CLASS;
			}
			return;
		}

		if (is_constructor) {
			name = "_init";
		}

		if (scope_class->has_member(name)) {
			resolve_class_member_by_name(scope_class, name, p_identifier);
			const ClassNode::Member member = scope_class->get_member(name);
			switch (member.type) {
				case ClassNode::Member::CONSTANT:
					p_identifier->set_datatype(member.get_datatype());
					p_identifier->is_constant = true;
					if (member.constant->initializer != nullptr) {
						p_identifier->reduced_value = member.constant->initializer->reduced_value;
					}
					p_identifier->source = IdentifierNode::MEMBER_CONSTANT;
					p_identifier->constant_source = member.constant;
					return;
				case ClassNode::Member::ENUM_VALUE:
					p_identifier->set_datatype(member.get_datatype());
					p_identifier->is_constant = true;
					p_identifier->reduced_value = member.enum_value.value;
					p_identifier->source = IdentifierNode::MEMBER_CONSTANT;
					return;
				case ClassNode::Member::ENUM:
					p_identifier->set_datatype(member.get_datatype());
					p_identifier->is_constant = true;
					p_identifier->reduced_value = member.m_enum->dictionary;
					p_identifier->source = IdentifierNode::MEMBER_CONSTANT;
					return;
				case ClassNode::Member::VARIABLE:
					if (is_base && (!base.is_meta_type || member.variable->is_static)) {
						p_identifier->set_datatype(member.get_datatype());
						p_identifier->source = member.variable->is_static ? IdentifierNode::STATIC_VARIABLE : IdentifierNode::MEMBER_VARIABLE;
						p_identifier->variable_source = member.variable;
						member.variable->usages++;
						return;
					}
					break;
				case ClassNode::Member::SIGNAL:
					if (is_base && !base.is_meta_type) {
						p_identifier->set_datatype(member.get_datatype());
						p_identifier->source = IdentifierNode::MEMBER_SIGNAL;
						p_identifier->signal_source = member.signal;
						member.signal->usages++;
						return;
					}
					break;
				case ClassNode::Member::FUNCTION:
					if (is_base && (!base.is_meta_type || is_constructor || member.function->is_static)) {
						DataType method_type;
						method_type.kind = DataType::BUILTIN;
						method_type.builtin_type = Variant::CALLABLE;
						method_type.type_source = DataType::ANNOTATED_EXPLICIT;
						method_type.is_constant = true;
						method_type.method_info = member.function->info;
						p_identifier->set_datatype(method_type);
						p_identifier->source = IdentifierNode::MEMBER_FUNCTION;
						p_identifier->function_source = member.function;
						p_identifier->function_source_is_static = member.function->is_static;
						return;
					}
					break;
				case ClassNode::Member::CLASS:
					reduce_identifier_from_base_set_class(p_identifier, member.get_datatype());
					p_identifier->source = IdentifierNode::MEMBER_CLASS;
					return;
				default:
					break;
			}
		}

		if (is_base) {
			is_base = scope_class->base_type.class_type != nullptr;
			if (!is_base && p_base != nullptr) {
				break;
			}
		}
	}

	// A script of another language.
	if (base.class_type == nullptr && base.script_type.is_valid() && base.script_type->is_valid()) {
		Ref<Script> script = base.script_type;

		List<PropertyInfo> properties;
		script->get_script_property_list(&properties);
		for (const PropertyInfo &property : properties) {
			if (property.name == String(name)) {
				p_identifier->set_datatype(type_from_property(property, false, false));
				p_identifier->source = IdentifierNode::MEMBER_VARIABLE;
				return;
			}
		}

		const MethodInfo method = script->get_method_info(name);
		if (method.name == String(name)) {
			p_identifier->set_datatype(callable_type_from_method(method));
			p_identifier->source = IdentifierNode::MEMBER_FUNCTION;
			p_identifier->function_source_is_static = (method.flags & METHOD_FLAG_STATIC) != 0;
			return;
		}

		List<MethodInfo> signals;
		script->get_script_signal_list(&signals);
		for (const MethodInfo &signal : signals) {
			if (signal.name == String(name)) {
				p_identifier->set_datatype(make_signal_type(signal));
				p_identifier->source = IdentifierNode::MEMBER_SIGNAL;
				return;
			}
		}

		HashMap<StringName, Variant> constants;
		script->get_constants(&constants);
		const Variant *constant = constants.getptr(name);
		if (constant != nullptr) {
			p_identifier->set_datatype(analyzer_builtin_meta_type(constant->get_type()));
			p_identifier->source = IdentifierNode::MEMBER_CONSTANT;
			return;
		}
	}

	// An engine class: the class itself, then its ancestors.
	const StringName native = base.native_type;
	if (native == StringName() || !ClassDB::class_exists(native) || !ClassDB::is_class_exposed(native)) {
		return;
	}
	if (is_constructor) {
		name = "_init";
	}
	for (StringName engine_class = native; engine_class != StringName(); engine_class = ClassDB::get_parent_class_or_empty(engine_class)) {
		if (ClassDB::has_property(engine_class, name, true)) {
			const StringName getter = ClassDB::get_property_getter(engine_class, name);
			MethodInfo getter_info;
			if (getter != StringName() && ClassDB::get_method_info(engine_class, getter, &getter_info)) {
				const bool read_only = ClassDB::get_property_setter(engine_class, name) == StringName();
				p_identifier->set_datatype(type_from_property(getter_info.return_val, false, read_only));
				p_identifier->source = IdentifierNode::INHERITED_VARIABLE;
			}
			return;
		}
		MethodInfo method;
		if (ClassDB::get_method_info(engine_class, name, &method, true)) {
			p_identifier->set_datatype(callable_type_from_method(method));
			p_identifier->source = IdentifierNode::INHERITED_VARIABLE;
			return;
		}
		if (ClassDB::has_signal(engine_class, name, true)) {
			MethodInfo signal;
			ClassDB::get_signal(engine_class, name, &signal);
			p_identifier->set_datatype(make_signal_type(signal));
			p_identifier->source = IdentifierNode::INHERITED_VARIABLE;
			return;
		}
		if (ClassDB::has_enum(engine_class, name, true)) {
			p_identifier->set_datatype(make_native_enum_type(name, engine_class, true));
			p_identifier->source = IdentifierNode::MEMBER_CONSTANT;
			return;
		}
		if (ClassDB::has_integer_constant(engine_class, name, true)) {
			bool valid = false;
			const int64_t value = ClassDB::get_integer_constant(engine_class, name, &valid);
			p_identifier->is_constant = true;
			p_identifier->reduced_value = value;
			p_identifier->source = IdentifierNode::MEMBER_CONSTANT;
			const StringName enum_name = ClassDB::get_integer_constant_enum(engine_class, name, true);
			if (enum_name != StringName()) {
				p_identifier->set_datatype(make_native_enum_type(enum_name, engine_class, false));
			} else {
				p_identifier->set_datatype(datatype_from_value(p_identifier->reduced_value, p_identifier));
			}
			return;
		}
	}
}

/* Identifiers */

// The named function that a static-context message names: the function being
// reduced, or the function in which the lambdas around it are written.
static OVScriptParser::FunctionNode *analyzer_enclosing_named_function(OVScriptParser::FunctionNode *p_function) {
	OVScriptParser::FunctionNode *function = p_function;
	while (function != nullptr && function->source_lambda != nullptr) {
		function = function->source_lambda->parent_function;
	}
	return function;
}

void OVScriptAnalyzer::reduce_identifier(IdentifierNode *p_identifier, bool p_allow_type_names) {
	const StringName name = p_identifier->name;

	// The values of the enum being declared come first.
	if (current_enum != nullptr) {
		for (const OVScriptParser::EnumNode::Value &value : current_enum->values) {
			if (value.identifier == nullptr || value.identifier->name != name) {
				continue;
			}
			const StringName enum_name = current_enum->identifier != nullptr ? current_enum->identifier->name : StringName("<anonymous enum>");
			DataType type = make_enum_type(enum_name, parser->current_class != nullptr ? parser->current_class->fqcn : String(), false);
			type.class_type = parser->current_class;
			type.script_path = parser->script_path;
			if (value.parent_enum != nullptr && value.parent_enum->identifier != nullptr) {
				type.enum_type = value.parent_enum->identifier->name;
			}
			p_identifier->set_datatype(type);
			if (value.resolved) {
				p_identifier->is_constant = true;
				p_identifier->reduced_value = value.value;
			} else {
				parser->report_error("Cannot use another enum element before it was declared.", p_identifier);
			}
			return;
		}
	}

	// Declarations the parser bound, and members found before.
	bool found = false;
	bool lookup = false;
	switch (p_identifier->source) {
		case IdentifierNode::FUNCTION_PARAMETER:
			if (p_identifier->parameter_source != nullptr) {
				p_identifier->set_datatype(p_identifier->parameter_source->get_datatype());
				found = true;
			}
			break;
		case IdentifierNode::LOCAL_VARIABLE:
		case IdentifierNode::STATIC_VARIABLE:
			if (p_identifier->variable_source != nullptr) {
				p_identifier->set_datatype(p_identifier->variable_source->get_datatype());
				found = true;
			}
			break;
		case IdentifierNode::LOCAL_ITERATOR:
			if (p_identifier->bind_source != nullptr) {
				p_identifier->set_datatype(p_identifier->bind_source->get_datatype());
				found = true;
			}
			break;
		case IdentifierNode::LOCAL_CONSTANT:
		case IdentifierNode::MEMBER_CONSTANT:
			if (p_identifier->constant_source != nullptr) {
				p_identifier->set_datatype(p_identifier->constant_source->get_datatype());
				p_identifier->is_constant = true;
				if (p_identifier->constant_source->initializer != nullptr) {
					p_identifier->reduced_value = p_identifier->constant_source->initializer->reduced_value;
				}
				found = true;
			}
			break;
		case IdentifierNode::LOCAL_BIND:
			if (p_identifier->bind_source != nullptr) {
				DataType type = p_identifier->bind_source->get_datatype();
				type.is_constant = true;
				p_identifier->set_datatype(type);
				found = true;
			}
			break;
		case IdentifierNode::MEMBER_VARIABLE:
			if (p_identifier->variable_source != nullptr) {
				mark_lambdas_as_using_self();
				p_identifier->variable_source->usages++;
				p_identifier->set_datatype(p_identifier->variable_source->get_datatype());
				found = true;
			}
			break;
		case IdentifierNode::MEMBER_SIGNAL:
			if (p_identifier->signal_source != nullptr) {
				p_identifier->signal_source->usages++;
			}
			mark_lambdas_as_using_self();
			break;
		case IdentifierNode::INHERITED_VARIABLE:
			mark_lambdas_as_using_self();
			break;
		default:
			break;
	}

	if (!found) {
		// A source without its declaration node is looked up again.
		reduce_identifier_from_base(p_identifier, nullptr);
		lookup = p_identifier->source != IdentifierNode::UNDEFINED_SOURCE || p_identifier->get_datatype().is_set();
		found = lookup;
	}

	if (found) {
		const IdentifierNode::Source source = p_identifier->source;
		const bool needs_instance = source == IdentifierNode::MEMBER_VARIABLE || source == IdentifierNode::INHERITED_VARIABLE || source == IdentifierNode::MEMBER_SIGNAL || (source == IdentifierNode::MEMBER_FUNCTION && !p_identifier->function_source_is_static);

		if (needs_instance && static_context) {
			const char *kind_word = "non-static variable";
			if (source == IdentifierNode::MEMBER_FUNCTION) {
				kind_word = "non-static function";
			} else if (source == IdentifierNode::MEMBER_SIGNAL) {
				kind_word = "signal";
			}
			const OVScriptParser::FunctionNode *function = analyzer_enclosing_named_function(parser->current_function);
			if (function != nullptr) {
				const StringName function_name = function->identifier != nullptr ? function->identifier->name : StringName();
				parser->report_error(vformat(R"*(Cannot access %s "%s" from the static function "%s()".)*", kind_word, name, function_name), p_identifier);
			} else {
				parser->report_error(vformat(R"(Cannot access %s "%s" from a static variable initializer.)", kind_word, name), p_identifier);
			}
		}

		if (current_lambda != nullptr) {
			if (needs_instance) {
				mark_lambdas_as_using_self();
			} else if (source == IdentifierNode::FUNCTION_PARAMETER || source == IdentifierNode::LOCAL_VARIABLE || source == IdentifierNode::LOCAL_ITERATOR || source == IdentifierNode::LOCAL_BIND) {
				// Every lambda between the use and the declaration captures the name.
				OVScriptParser::FunctionNode *function = current_lambda->function;
				while (function != nullptr && function != p_identifier->source_function && function->source_lambda != nullptr) {
					OVScriptParser::LambdaNode *lambda = function->source_lambda;
					if (lambda->captures_indices.has(name)) {
						break;
					}
					lambda->captures_indices[name] = lambda->captures.size();
					lambda->captures.push_back(p_identifier);
					function = lambda->parent_function;
				}
			}
		}
		return;
	}

	// Globals.
	p_identifier->source = IdentifierNode::UNDEFINED_SOURCE;

	const Variant::Type builtin_type = OVScriptParser::get_builtin_type(name);
	if (builtin_type < Variant::VARIANT_MAX) {
		if (p_allow_type_names) {
			p_identifier->set_datatype(analyzer_builtin_meta_type(builtin_type));
			return;
		}
		parser->report_error("Builtin type cannot be used as a name on its own.", p_identifier);
	}

	if (ClassDB::class_exists(name) && ClassDB::is_class_exposed(name)) {
		DataType type;
		type.kind = DataType::NATIVE;
		type.type_source = DataType::ANNOTATED_EXPLICIT;
		type.builtin_type = Variant::OBJECT;
		type.native_type = name;
		type.is_constant = true;
		type.is_meta_type = true;
		p_identifier->set_datatype(type);
		p_identifier->source = IdentifierNode::NATIVE_CLASS;
		return;
	}

	if (ScriptServer::is_global_class(name)) {
		p_identifier->set_datatype(global_class_meta_type(name, p_identifier));
		return;
	}

	ProjectSettings *settings = ProjectSettings::get_singleton();
	if (settings != nullptr && settings->has_autoload(name)) {
		const ProjectSettings::AutoloadInfo autoload = settings->get_autoload(name);
		if (autoload.is_singleton) {
			DataType type;
			type.kind = DataType::NATIVE;
			type.type_source = DataType::ANNOTATED_EXPLICIT;
			type.builtin_type = Variant::OBJECT;
			type.native_type = "Node";

			String script_path;
			const String resource_type = ResourceLoader::get_resource_type(autoload.path);
			if (resource_type == "OVScript") {
				script_path = autoload.path;
			} else if (resource_type == "PackedScene") {
				OVScriptLanguage *language = OVScriptLanguage::get_singleton();
				if (language != nullptr && language->has_any_global_constant(name)) {
					const Variant value = language->get_any_global_constant(name);
					Object *object = value.get_type() == Variant::OBJECT ? value.get_validated_object() : nullptr;
					if (object != nullptr && object->is_class("Node")) {
						Ref<OVScript> script = Object::cast_to<OVScript>(object->get_script().get_validated_object());
						if (script.is_valid()) {
							script_path = script->get_source_path();
						}
					}
				}
			}
			if (!script_path.is_empty()) {
				Ref<OVScriptParserRef> reference = parser->get_dependency_parser(script_path);
				if (reference.is_valid() && reference->raise_status(OVScriptParserRef::INHERITANCE_RESOLVED) == OK) {
					const OVScriptParser *autoload_parser = reference->get_parser();
					if (autoload_parser != nullptr && autoload_parser->get_root_class() != nullptr) {
						type = instance_type_from_meta_type(autoload_parser->get_root_class()->get_datatype());
					}
				}
			}
			type.is_constant = true;
			p_identifier->set_datatype(type);
			return;
		}
	}

	if (CoreConstants::is_global_constant(name)) {
		const int index = CoreConstants::get_global_constant_index(name);
		const StringName enum_name = CoreConstants::get_global_constant_enum(index);
		const int64_t value = CoreConstants::get_global_constant_value(index);
		if (enum_name != StringName()) {
			p_identifier->set_datatype(make_global_enum_type(enum_name, StringName(), false));
		} else {
			p_identifier->set_datatype(datatype_from_value(value, p_identifier));
		}
		p_identifier->is_constant = true;
		p_identifier->reduced_value = value;
		return;
	}

	OVScriptLanguage *language = OVScriptLanguage::get_singleton();
	if (language != nullptr && language->has_any_global_constant(name)) {
		const Variant value = language->get_any_global_constant(name);
		p_identifier->set_datatype(datatype_from_value(value, p_identifier));
		p_identifier->is_constant = true;
		p_identifier->reduced_value = value;
		return;
	}

	if (CoreConstants::is_global_enum(name)) {
		p_identifier->set_datatype(make_global_enum_type(name, StringName(), true));
		if (!p_allow_type_names) {
			parser->report_error(vformat(R"(Global enum "%s" cannot be used on its own.)", name), p_identifier);
		}
		return;
	}

	// A utility function named as a value folds into a constant Callable over
	// the function; the language's own function wins over a global one.
	if (Variant::has_utility_function(name) || OVScriptUtilityRegistry::function_exists(name)) {
		const MethodInfo info = OVScriptUtilityRegistry::function_exists(name) ? OVScriptUtilityRegistry::get_function_info(name) : Variant::get_utility_function_info(name);
		p_identifier->set_datatype(callable_type_from_method(info));
		p_identifier->is_constant = true;
		p_identifier->reduced_value = Callable(memnew(OVScriptUtilityCallable(name)));
		return;
	}

	if (p_allow_type_names && name == StringName("Variant")) {
		DataType type;
		type.kind = DataType::VARIANT;
		type.type_source = DataType::ANNOTATED_EXPLICIT;
		type.is_meta_type = true;
		type.is_pseudo_type = true;
		p_identifier->set_datatype(type);
		return;
	}

	parser->report_error(vformat(R"(Identifier "%s" not declared in the current scope.)", name), p_identifier);
	p_identifier->set_datatype(make_error_type());
}

/* Subscripts */

// The element type of indexing a builtin base; false when the type cannot be indexed.
static bool analyzer_indexed_element_type(const DataType &p_base, DataType &r_result) {
	switch (p_base.builtin_type) {
		case Variant::STRING:
		case Variant::PACKED_STRING_ARRAY:
			r_result.builtin_type = Variant::STRING;
			return true;
		case Variant::VECTOR2:
		case Variant::VECTOR3:
		case Variant::VECTOR4:
		case Variant::QUATERNION:
		case Variant::PACKED_FLOAT32_ARRAY:
		case Variant::PACKED_FLOAT64_ARRAY:
			r_result.builtin_type = Variant::FLOAT;
			return true;
		case Variant::VECTOR2I:
		case Variant::VECTOR3I:
		case Variant::VECTOR4I:
		case Variant::PACKED_BYTE_ARRAY:
		case Variant::PACKED_INT32_ARRAY:
		case Variant::PACKED_INT64_ARRAY:
			r_result.builtin_type = Variant::INT;
			return true;
		case Variant::RECT2:
		case Variant::TRANSFORM2D:
		case Variant::PACKED_VECTOR2_ARRAY:
			r_result.builtin_type = Variant::VECTOR2;
			return true;
		case Variant::RECT2I:
			r_result.builtin_type = Variant::VECTOR2I;
			return true;
		case Variant::AABB:
		case Variant::BASIS:
		case Variant::PACKED_VECTOR3_ARRAY:
			r_result.builtin_type = Variant::VECTOR3;
			return true;
		case Variant::PACKED_COLOR_ARRAY:
			r_result.builtin_type = Variant::COLOR;
			return true;
		case Variant::PACKED_VECTOR4_ARRAY:
			r_result.builtin_type = Variant::VECTOR4;
			return true;
		case Variant::PLANE:
		case Variant::TRANSFORM3D:
		case Variant::PROJECTION:
		case Variant::COLOR:
		case Variant::OBJECT:
			r_result = DataType();
			r_result.kind = DataType::VARIANT;
			return true;
		case Variant::ARRAY:
			if (p_base.has_container_element_type(0)) {
				r_result = p_base.get_container_element_type(0);
				r_result.type_source = p_base.type_source;
			} else {
				r_result = DataType();
				r_result.kind = DataType::VARIANT;
			}
			return true;
		case Variant::DICTIONARY:
			if (p_base.has_container_element_type(1)) {
				r_result = p_base.get_container_element_type(1);
				r_result.type_source = p_base.type_source;
			} else {
				r_result = DataType();
				r_result.kind = DataType::VARIANT;
			}
			return true;
		default:
			return false;
	}
}

// Whether a builtin base accepts an index of the given type; typed
// dictionaries compare with their key type.
bool OVScriptAnalyzer::subscript_index_accepted(const DataType &p_base, const DataType &p_index) {
	const Variant::Type index = p_index.builtin_type;
	switch (p_base.builtin_type) {
		case Variant::STRING:
		case Variant::ARRAY:
		case Variant::PACKED_BYTE_ARRAY:
		case Variant::PACKED_INT32_ARRAY:
		case Variant::PACKED_INT64_ARRAY:
		case Variant::PACKED_FLOAT32_ARRAY:
		case Variant::PACKED_FLOAT64_ARRAY:
		case Variant::PACKED_STRING_ARRAY:
		case Variant::PACKED_VECTOR2_ARRAY:
		case Variant::PACKED_VECTOR3_ARRAY:
		case Variant::PACKED_COLOR_ARRAY:
		case Variant::PACKED_VECTOR4_ARRAY:
			return index == Variant::INT || index == Variant::FLOAT;
		case Variant::VECTOR2:
		case Variant::VECTOR2I:
		case Variant::VECTOR3:
		case Variant::VECTOR3I:
		case Variant::TRANSFORM2D:
		case Variant::VECTOR4:
		case Variant::VECTOR4I:
		case Variant::BASIS:
		case Variant::TRANSFORM3D:
		case Variant::PROJECTION:
			return index == Variant::INT || index == Variant::FLOAT || index == Variant::STRING || index == Variant::STRING_NAME;
		case Variant::RECT2:
		case Variant::RECT2I:
		case Variant::PLANE:
		case Variant::QUATERNION:
		case Variant::AABB:
		case Variant::OBJECT:
			return index == Variant::STRING || index == Variant::STRING_NAME;
		case Variant::COLOR:
			return index == Variant::INT || index == Variant::STRING || index == Variant::STRING_NAME;
		case Variant::DICTIONARY: {
			if (!p_base.has_container_element_type(0)) {
				return true;
			}
			const DataType key_type = p_base.get_container_element_type(0);
			const Variant::Type key = key_type.builtin_type;
			switch (index) {
				case Variant::NIL:
					return key == Variant::OBJECT;
				case Variant::INT:
					return key == Variant::INT || key == Variant::FLOAT;
				case Variant::STRING:
				case Variant::STRING_NAME:
					return key == Variant::STRING || key == Variant::STRING_NAME;
				case Variant::OBJECT:
					// An object key takes a value that may be stored as the key type.
					return (key == Variant::OBJECT && key_type.can_reference(p_index)) || key == Variant::NIL;
				default:
					return key == index;
			}
		}
		default:
			return true;
	}
}


void OVScriptAnalyzer::reduce_subscript(OVScriptParser::SubscriptNode *p_subscript, bool p_allow_type_results) {
	ExpressionNode *base = p_subscript->base;
	if (base == nullptr) {
		return;
	}

	// The base may name a type (an identifier) or a type reached through one
	// (a further access); both are reduced here rather than by the dispatch.
	if (base->type == Node::IDENTIFIER || base->type == Node::SUBSCRIPT) {
		if (!base->reduced) {
			base->reduced = true;
			if (base->type == Node::IDENTIFIER) {
				reduce_identifier(static_cast<IdentifierNode *>(base), true);
			} else if (reduction_depth >= MAX_REDUCTION_DEPTH) {
				parser->report_error("Expression is too deeply nested.", base);
				base->set_datatype(make_error_type());
			} else {
				reduction_depth++;
				reduce_subscript(static_cast<OVScriptParser::SubscriptNode *>(base), true);
				reduction_depth--;
			}
			if (base->get_datatype().kind == DataType::UNRESOLVED) {
				base->set_datatype(make_error_type());
			}
		}
	} else {
		reduce_expression(base);
	}

	if (p_subscript->is_attribute) {
		if (p_subscript->attribute == nullptr) {
			return;
		}
		p_subscript->set_datatype(reduce_attribute_access(p_subscript, p_allow_type_results));
	} else {
		if (p_subscript->index == nullptr) {
			return;
		}
		p_subscript->set_datatype(reduce_index_access(p_subscript));
	}
}

OVScriptParser::DataType OVScriptAnalyzer::reduce_attribute_access(OVScriptParser::SubscriptNode *p_subscript, bool p_allow_type_results) {
	ExpressionNode *base = p_subscript->base;
	IdentifierNode *attribute = p_subscript->attribute;
	const DataType base_type = base->get_datatype();
	DataType result;
	bool valid = false;
	// The lookup on a typed base reports a missing member itself; the access
	// then adds no second message for the same name.
	bool lookup_reported = false;

	// A constant value: a script of this language is looked into, anything
	// else is read now.
	if (base->is_constant && !base_type.is_meta_type) {
		OVScript *script = nullptr;
		if (base->reduced_value.get_type() == Variant::OBJECT) {
			script = Object::cast_to<OVScript>(base->reduced_value.get_validated_object());
		}
		if (script != nullptr) {
			DataType script_type = datatype_from_value(base->reduced_value, p_subscript);
			reduce_identifier_from_base(attribute, &script_type);
			const DataType attribute_type = attribute->get_datatype();
			if (attribute_type.is_set()) {
				valid = p_allow_type_results || !attribute_type.is_pseudo_type;
				if (valid) {
					result = attribute_type;
					p_subscript->is_constant = attribute->is_constant;
					p_subscript->reduced_value = attribute->reduced_value;
				} else {
					// Looked up again below, as on any other base.
					attribute->set_datatype(DataType());
				}
			}
		} else {
			bool read = false;
			const Variant value = base->reduced_value.get_named(attribute->name, read);
			if (read) {
				valid = true;
				p_subscript->is_constant = true;
				p_subscript->reduced_value = value;
				result = datatype_from_value(value, p_subscript);
			}
		}
	}

	if (!valid) {
		if (base_type.is_variant()) {
			valid = p_allow_type_results || !base_type.is_pseudo_type;
			result = DataType();
			result.kind = DataType::VARIANT;
			// "Variant" followed by a name forms a global enum name.
			if (base_type.is_hard_type() && base_type.is_meta_type && base_type.is_pseudo_type) {
				String enum_name;
				if (base->type == Node::IDENTIFIER) {
					enum_name = String(static_cast<IdentifierNode *>(base)->name) + ".";
				}
				enum_name += String(attribute->name);
				if (CoreConstants::is_global_enum(enum_name)) {
					result = make_global_enum_type(enum_name, StringName(), true);
				} else {
					valid = false;
				}
			}
		} else if (!base_type.is_hard_type()) {
			valid = p_allow_type_results || !base_type.is_pseudo_type;
			result = DataType();
			result.kind = DataType::VARIANT;
		} else {
			DataType lookup_base = base_type;
			const int errors_before = parser->errors.size();
			reduce_identifier_from_base(attribute, &lookup_base);
			lookup_reported = parser->errors.size() > errors_before;
			const DataType attribute_type = attribute->get_datatype();
			if (attribute_type.is_set()) {
				if (base_type.kind == DataType::BUILTIN && base_type.builtin_type == Variant::DICTIONARY && base_type.has_container_element_types()) {
					// A typed dictionary read with a dot: the name is a key.
					const Variant::Type key = base_type.get_container_element_type(0).builtin_type;
					valid = key == Variant::NIL || key == Variant::STRING || key == Variant::STRING_NAME;
					if (base_type.has_container_element_type(1)) {
						result = base_type.get_container_element_type(1);
						result.type_source = base_type.type_source;
					} else {
						result = DataType();
						result.kind = DataType::VARIANT;
						result.builtin_type = Variant::NIL;
						result.type_source = DataType::UNDETECTED;
					}
				} else {
					valid = p_allow_type_results || !attribute_type.is_pseudo_type;
					result = attribute_type;
					p_subscript->is_constant = attribute->is_constant;
					p_subscript->reduced_value = attribute->reduced_value;
				}
			} else if (!(base_type.is_meta_type && base_type.is_constant)) {
				valid = base_type.kind != DataType::BUILTIN;
				result = DataType();
				result.kind = DataType::VARIANT;
			}
		}
	}

	if (!valid && !lookup_reported) {
		const DataType attribute_type = attribute->get_datatype();
		const String base_text = instance_type_from_meta_type(base_type).to_string();
		if (!p_allow_type_results && (attribute_type.is_pseudo_type || result.is_pseudo_type)) {
			parser->report_error(vformat(R"(Type "%s" in base "%s" cannot be used on its own.)", attribute->name, base_text), attribute);
		} else {
			parser->report_error(vformat(R"(Cannot find member "%s" in base "%s".)", attribute->name, base_text), attribute);
		}
	}
	if (!valid) {
		p_subscript->is_constant = false;
		result = DataType();
		result.kind = DataType::VARIANT;
	}
	return result;
}

OVScriptParser::DataType OVScriptAnalyzer::reduce_index_access(OVScriptParser::SubscriptNode *p_subscript) {
	ExpressionNode *base = p_subscript->base;
	ExpressionNode *index = p_subscript->index;
	reduce_expression(index);

	DataType result;
	if (base->is_constant && index->is_constant) {
		bool read = false;
		const Variant value = base->reduced_value.get(index->reduced_value, &read);
		if (read) {
			p_subscript->is_constant = true;
			p_subscript->reduced_value = value;
			return datatype_from_value(value, p_subscript);
		}
		parser->report_error(vformat(R"(Cannot get index "%s" from "%s".)", index->reduced_value, base->reduced_value), index);
		result.kind = DataType::VARIANT;
		return result;
	}

	const DataType base_type = base->get_datatype();
	const DataType index_type = index->get_datatype();
	if (base_type.is_variant()) {
		result.kind = DataType::VARIANT;
		return result;
	}

	if (base_type.kind != DataType::BUILTIN) {
		if (!index_type.is_variant() && index_type.builtin_type != Variant::STRING && index_type.builtin_type != Variant::STRING_NAME) {
			parser->report_error(vformat(R"(Only "String" or "StringName" can be used as index for type "%s", but received "%s".)", base_type.to_string(), index_type.to_string()), index);
		}
		result.kind = DataType::VARIANT;
		result.type_source = DataType::UNDETECTED;
		return result;
	}

	if (!index_type.is_variant() && (index_type.kind == DataType::BUILTIN || base_type.builtin_type == Variant::DICTIONARY)) {
		if (!subscript_index_accepted(base_type, index_type)) {
			parser->report_error(vformat(R"(Invalid index type "%s" for a base of type "%s".)", index_type.to_string(), base_type.to_string()), index);
		}
	}

	result.kind = DataType::BUILTIN;
	result.builtin_type = Variant::NIL;
	result.type_source = base_type.is_hard_type() ? DataType::ANNOTATED_INFERRED : DataType::INFERRED;
	if (!analyzer_indexed_element_type(base_type, result)) {
		parser->report_error(vformat(R"(Cannot use subscript operator on a base of type "%s".)", base_type.to_string()), base);
		result = DataType();
		result.kind = DataType::VARIANT;
	}
	return result;
}
