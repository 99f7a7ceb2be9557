// The export annotations: the property descriptions of exported variables and the export groups.

#include "modules/ovscript/ovscript_parser.h"

#include "core/io/resource_loader.h"
#include "core/object/class_db.h"
#include "core/object/script_language.h"

// The fixed names the handlers compare against, interned once.
static const StringName &node_class_name() {
	static const StringName name = "Node";
	return name;
}

static const StringName &resource_class_name() {
	static const StringName name = "Resource";
	return name;
}

// Bases followed at most when looking for a class name; a longer chain can
// only be a cycle.
static constexpr int MAX_CLASS_CHAIN = 1024;

static StringName find_narrowest_class(const OVScriptParser::DataType &p_type, int p_depth) {
	using DataType = OVScriptParser::DataType;
	ERR_FAIL_COND_V_MSG(p_depth > MAX_CLASS_CHAIN, StringName(), "The chain of base classes is too long or cyclic.");

	switch (p_type.kind) {
		case DataType::NATIVE:
			if (p_type.is_meta_type) {
				return Object::get_class_static();
			}
			return p_type.native_type;
		case DataType::SCRIPT: {
			Ref<Script> script = p_type.script_type;
			if (script.is_null() && !p_type.script_path.is_empty()) {
				script = ResourceLoader::load(p_type.script_path, "Script");
			}
			if (p_type.is_meta_type) {
				return script.is_valid() ? script->get_class_name() : StringName("Script");
			}
			if (script.is_null()) {
				return p_type.native_type;
			}
			if (script->get_global_name() != StringName()) {
				return script->get_global_name();
			}
			Ref<Script> base_script = script->get_base_script();
			if (base_script.is_null()) {
				return script->get_instance_base_type();
			}
			DataType base_type;
			base_type.kind = DataType::SCRIPT;
			base_type.builtin_type = Variant::OBJECT;
			base_type.native_type = base_script->get_instance_base_type();
			base_type.script_type = base_script;
			base_type.script_path = base_script->get_path();
			return find_narrowest_class(base_type, p_depth + 1);
		}
		case DataType::CLASS: {
			if (p_type.is_meta_type) {
				return StringName("OVScript");
			}
			const OVScriptParser::ClassNode *class_node = p_type.class_type;
			if (class_node == nullptr) {
				return p_type.native_type;
			}
			if (class_node->outer == nullptr && class_node->identifier != nullptr && class_node->identifier->name != StringName()) {
				return class_node->identifier->name;
			}
			return find_narrowest_class(class_node->base_type, p_depth + 1);
		}
		default:
			break;
	}
	ERR_FAIL_V(StringName());
}

// The class name an object export is hinted with: the nearest global script
// class or engine class of the type.
static StringName _find_narrowest_native_or_global_class(const OVScriptParser::DataType &p_type) {
	return find_narrowest_class(p_type, 0);
}

static String _annotation_type_mismatch_message(const StringName &p_annotation_name, const Vector<Variant::Type> &p_expected_types, const OVScriptParser::DataType &p_given_type) {
	Vector<String> names;
	for (const Variant::Type type : p_expected_types) {
		const String type_name = Variant::get_type_name(type);
		names.push_back(type_name);
		names.push_back("Array[" + type_name + "]");
		switch (type) {
			case Variant::INT:
				names.push_back("PackedByteArray");
				names.push_back("PackedInt32Array");
				names.push_back("PackedInt64Array");
				break;
			case Variant::FLOAT:
				names.push_back("PackedFloat32Array");
				names.push_back("PackedFloat64Array");
				break;
			case Variant::STRING:
				names.push_back("PackedStringArray");
				break;
			case Variant::VECTOR2:
				names.push_back("PackedVector2Array");
				break;
			case Variant::VECTOR3:
				names.push_back("PackedVector3Array");
				break;
			case Variant::VECTOR4:
				names.push_back("PackedVector4Array");
				break;
			case Variant::COLOR:
				names.push_back("PackedColorArray");
				break;
			default:
				break;
		}
	}

	String joined;
	for (int i = 0; i < names.size(); i++) {
		if (i > 0) {
			if (i == names.size() - 1) {
				joined += names.size() == 2 ? " or " : ", or ";
			} else {
				joined += ", ";
			}
		}
		joined += "\"" + names[i] + "\"";
	}

	return vformat(R"("%s" annotation requires a variable of type %s, but type "%s" was given instead.)", p_annotation_name, joined, p_given_type.to_string());
}

// "Name:value" entries of an enum's values, in their order, for an enum hint.
static String enum_hint_text(const OVScriptParser::DataType &p_enum) {
	String text;
	bool first = true;
	for (const KeyValue<StringName, int64_t> &value : p_enum.enum_values) {
		if (!first) {
			text += ",";
		}
		first = false;
		text += String(value.key).capitalize().xml_escape(false) + ":" + String::num_int64(value.value).xml_escape(false);
	}
	return text;
}

// "type", "/hint" when there is one, ":" and the hint text: how a container
// export describes its element.
static String element_type_prefix(const PropertyInfo &p_info) {
	String prefix = String::num_int64(p_info.type);
	if (p_info.hint != PROPERTY_HINT_NONE) {
		prefix += "/" + String::num_int64(p_info.hint);
	}
	return prefix;
}

// Writes the export information of a variable of type p_type. False after an
// error, reported at the annotation.
static bool map_export_type(OVScriptParser *p_parser, const OVScriptParser::DataType &p_type, PropertyInfo &r_info, const OVScriptParser::AnnotationNode *p_annotation) {
	using DataType = OVScriptParser::DataType;
	static const char *unexportable = "Export type can only be built-in, a resource, a node, or an enum.";

	switch (p_type.kind) {
		case DataType::BUILTIN:
			r_info.type = p_type.builtin_type;
			r_info.hint = PROPERTY_HINT_NONE;
			r_info.hint_string = String();
			return true;
		case DataType::NATIVE:
		case DataType::SCRIPT:
		case DataType::CLASS: {
			const StringName class_name = _find_narrowest_native_or_global_class(p_type);
			if (ClassDB::is_parent_class(p_type.native_type, resource_class_name())) {
				r_info.type = Variant::OBJECT;
				r_info.hint = PROPERTY_HINT_RESOURCE_TYPE;
				r_info.hint_string = class_name;
				return true;
			}
			if (ClassDB::is_parent_class(p_type.native_type, node_class_name())) {
				r_info.type = Variant::OBJECT;
				r_info.hint = PROPERTY_HINT_NODE_TYPE;
				r_info.hint_string = class_name;
				return true;
			}
			p_parser->report_error(unexportable, p_annotation);
			return false;
		}
		case DataType::ENUM:
			if (p_type.is_meta_type) {
				r_info.type = Variant::DICTIONARY;
			} else {
				r_info.type = Variant::INT;
				r_info.hint = PROPERTY_HINT_ENUM;
				r_info.hint_string = enum_hint_text(p_type);
				r_info.usage |= PROPERTY_USAGE_CLASS_IS_ENUM;
				r_info.class_name = String(p_type.native_type).replace("::", ".");
			}
			return true;
		case DataType::VARIANT:
			r_info.type = Variant::NIL;
			r_info.usage |= PROPERTY_USAGE_NIL_IS_VARIANT;
			return true;
		case DataType::RESOLVING:
		case DataType::UNRESOLVED:
			break;
	}
	p_parser->report_error(unexportable, p_annotation);
	return false;
}

// Whether a valid integer text (sign and decimal digits) lies in 1 to
// 2 ** 32 - 1. Read here rather than converted, so that a value past the
// 64-bit range is simply out of range.
static bool is_flag_value_in_range(const String &p_text) {
	int i = 0;
	bool negative = false;
	if (p_text[0] == '+' || p_text[0] == '-') {
		negative = p_text[0] == '-';
		i++;
	}
	uint64_t value = 0;
	for (; i < p_text.length(); i++) {
		value = value * 10 + (p_text[i] - '0');
		if (value > 4294967295ULL) {
			return false;
		}
	}
	return !negative ? value >= 1 : false;
}

// A node export needs a class that is itself a node.
static bool check_node_export(OVScriptParser *p_parser, const PropertyInfo &p_info, const OVScriptParser::ClassNode *p_class, const OVScriptParser::AnnotationNode *p_annotation) {
	if (p_info.hint == PROPERTY_HINT_NODE_TYPE && p_class->base_type.native_type != StringName() && !ClassDB::is_parent_class(p_class->base_type.native_type, node_class_name())) {
		p_parser->report_error(vformat(R"(Node export is only supported in Node-derived classes, but the current class inherits "%s".)", p_class->base_type.to_string()), p_annotation);
		return false;
	}
	return true;
}

// The errors shared by every variable export: a static variable, or one that
// is already exported.
static bool check_exportable(OVScriptParser *p_parser, const OVScriptParser::VariableNode *p_variable, const OVScriptParser::AnnotationNode *p_annotation) {
	if (p_variable->is_static) {
		p_parser->report_error(vformat(R"(Annotation "%s" cannot be applied to a static variable.)", p_annotation->name), p_annotation);
		return false;
	}
	if (p_variable->exported) {
		p_parser->report_error(vformat(R"(Annotation "%s" cannot be used with another "@export" annotation.)", p_annotation->name), p_annotation);
		return false;
	}
	return true;
}

bool OVScriptParser::export_storage_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class) {
	ERR_FAIL_COND_V_MSG(p_target->type != Node::VARIABLE, false, vformat(R"("%s" annotation can only be applied to variables.)", p_annotation->name));

	VariableNode *variable = static_cast<VariableNode *>(p_target);
	if (!check_exportable(this, variable, p_annotation)) {
		return false;
	}
	variable->exported = true;
	variable->export_info = variable->get_datatype().to_property_info(variable->identifier ? String(variable->identifier->name) : String());
	variable->export_info.usage |= PROPERTY_USAGE_STORAGE;
	return true;
}

bool OVScriptParser::export_custom_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class) {
	ERR_FAIL_COND_V_MSG(p_target->type != Node::VARIABLE, false, vformat(R"("%s" annotation can only be applied to variables.)", p_annotation->name));
	ERR_FAIL_COND_V_MSG(p_annotation->resolved_arguments.size() < 2, false, R"(Annotation "@export_custom" requires 2 arguments.)");

	VariableNode *variable = static_cast<VariableNode *>(p_target);
	if (!check_exportable(this, variable, p_annotation)) {
		return false;
	}
	variable->exported = true;
	variable->export_info.type = variable->get_datatype().builtin_type;
	variable->export_info.hint = static_cast<PropertyHint>(p_annotation->resolved_arguments[0].operator int64_t());
	variable->export_info.hint_string = p_annotation->resolved_arguments[1];
	if (p_annotation->resolved_arguments.size() >= 3) {
		variable->export_info.usage = static_cast<uint32_t>(p_annotation->resolved_arguments[2].operator int64_t());
	}
	return true;
}

bool OVScriptParser::accept_tool_button_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class) {
	return true; // The table has checked the arguments and the target; nothing is recorded.
}

template <PropertyHint t_hint, Variant::Type t_type>
bool OVScriptParser::export_annotations(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class) {
	static const StringName export_name = "@export";
	static const StringName export_enum_name = "@export_enum";
	static const StringName export_flags_name = "@export_flags";
	static const StringName export_multiline_name = "@export_multiline";
	static const StringName export_node_path_name = "@export_node_path";
	static const StringName export_placeholder_name = "@export_placeholder";
	static const StringName export_range_name = "@export_range";

	ERR_FAIL_COND_V_MSG(p_target->type != Node::VARIABLE, false, vformat(R"("%s" annotation can only be applied to variables.)", p_annotation->name));
	ERR_FAIL_NULL_V(p_class, false);

	VariableNode *variable = static_cast<VariableNode *>(p_target);
	if (!check_exportable(this, variable, p_annotation)) {
		return false;
	}

	PropertyInfo &export_info = variable->export_info;
	variable->exported = true;
	export_info.type = t_type;
	export_info.hint = t_hint;

	// The hint text: the arguments as written, separated by commas.
	String hint_string;
	const Vector<Variant> &resolved = p_annotation->resolved_arguments;
	for (int i = 0; i < resolved.size(); i++) {
		const String argument_text = resolved[i];
		// The analyzer resolves one value per written argument; without the
		// expression an error falls back to the annotation.
		const Node *argument_node = i < p_annotation->arguments.size() ? static_cast<const Node *>(p_annotation->arguments[i]) : p_annotation;

		if (p_annotation->name != export_placeholder_name) {
			if (argument_text.is_empty()) {
				report_error(vformat(R"(Argument %d of annotation "%s" is empty.)", i + 1, p_annotation->name), argument_node);
				return false;
			}
			if (argument_text.contains(",")) {
				report_error(vformat(R"(Argument %d of annotation "%s" contains a comma. Use separate arguments instead.)", i + 1, p_annotation->name), argument_node);
				return false;
			}
		}

		if (p_annotation->name == export_flags_name) {
			const Vector<String> parts = argument_text.split(":", true, 1);
			if (parts[0].is_empty()) {
				report_error(vformat(R"(Invalid argument %d of annotation "@export_flags": Expected flag name.)", i + 1), argument_node);
				return false;
			}
			if (parts.size() > 1) {
				const String &value_text = parts[1];
				if (value_text.is_empty()) {
					report_error(vformat(R"(Invalid argument %d of annotation "@export_flags": Expected flag value.)", i + 1), argument_node);
					return false;
				}
				if (!value_text.is_valid_int()) {
					report_error(vformat(R"(Invalid argument %d of annotation "@export_flags": The flag value must be a valid integer.)", i + 1), argument_node);
					return false;
				}
				if (!is_flag_value_in_range(value_text)) {
					report_error(vformat(R"(Invalid argument %d of annotation "@export_flags": The flag value must be at least 1 and at most 2 ** %d - 1.)", i + 1, 32), argument_node);
					return false;
				}
			} else if (i >= 32) {
				report_error(vformat(R"(Invalid argument %d of annotation "@export_flags": Starting from argument %d, the flag value must be specified explicitly.)", i + 1, 33), argument_node);
				return false;
			}
		} else if (p_annotation->name == export_node_path_name) {
			String class_to_test = argument_text;
			if (ScriptServer::is_global_class(argument_text)) {
				class_to_test = ScriptServer::get_global_class_native_base(argument_text);
			}
			if (!ClassDB::class_exists(class_to_test) || !ClassDB::is_class_exposed(class_to_test)) {
				report_error(vformat(R"(Invalid argument %d of annotation "@export_node_path": The class "%s" was not found in the global scope.)", i + 1, argument_text), argument_node);
				return false;
			}
			if (!ClassDB::is_parent_class(class_to_test, node_class_name())) {
				report_error(vformat(R"(Invalid argument %d of annotation "@export_node_path": The class "%s" does not inherit "Node".)", i + 1, argument_text), argument_node);
				return false;
			}
		}

		if (i > 0) {
			hint_string += ",";
		}
		hint_string += argument_text;
	}
	export_info.hint_string = hint_string;

	// The type exported: the variable's, or, for an untyped variable, its
	// initializer's.
	DataType export_type = variable->get_datatype();
	if (export_type.is_variant() && variable->initializer != nullptr) {
		const DataType initializer_type = variable->initializer->get_datatype();
		if (initializer_type.is_set()) {
			export_type = initializer_type;
			export_type.type_source = DataType::INFERRED;
		}
	}

	const Variant::Type container_type = export_type.builtin_type;

	// An array export describes its element.
	bool is_array = false;
	if (export_type.builtin_type == Variant::ARRAY && export_type.has_container_element_type(0)) {
		is_array = true;
		export_type = export_type.get_container_element_type(0);
	} else if (export_type.is_packed_array_type()) {
		is_array = true;
		DataType element_type = export_type.get_packed_array_element_type();
		element_type.type_source = variable->get_datatype().type_source;
		export_type = element_type;
	}

	// A dictionary export describes its key, then its value.
	bool is_dictionary = false;
	if (export_type.builtin_type == Variant::DICTIONARY && export_type.has_container_element_types()) {
		is_dictionary = true;
		const DataType value_type = export_type.get_container_element_type_or_variant(1);
		export_type = export_type.get_container_element_type(0);
		export_type.set_container_element_type(0, value_type);
	}

	bool use_default_check = true;
	if (p_annotation->name == export_range_name) {
		if (export_type.builtin_type == Variant::INT) {
			export_info.type = Variant::INT;
		}
	} else if (p_annotation->name == export_multiline_name) {
		use_default_check = false;
		if (export_type.builtin_type != Variant::STRING && export_type.builtin_type != Variant::DICTIONARY) {
			report_error(_annotation_type_mismatch_message(p_annotation->name, { Variant::STRING, Variant::DICTIONARY }, variable->get_datatype()), p_annotation);
			return false;
		}
		if (export_type.builtin_type == Variant::DICTIONARY) {
			export_info.type = Variant::DICTIONARY;
		}
	} else if (p_annotation->name == export_name) {
		use_default_check = false;
		if (variable->datatype_specifier == nullptr && variable->initializer == nullptr) {
			report_error(R"(Cannot use simple "@export" annotation with variable without type or initializer, since type can't be inferred.)", p_annotation);
			return false;
		}
		if (export_type.type_source == DataType::UNDETECTED) {
			report_error(R"(Cannot use simple "@export" annotation because the type of the initialized value can't be inferred.)", p_annotation);
			return false;
		}
		if (!map_export_type(this, export_type, export_info, p_annotation)) {
			return false;
		}
		if (!check_node_export(this, export_info, p_class, p_annotation)) {
			return false;
		}
		if (is_dictionary) {
			const String key_prefix = element_type_prefix(export_info) + ":" + export_info.hint_string;
			export_type = export_type.get_container_element_type(0);
			if (export_type.is_variant() || export_type.type_source == DataType::UNDETECTED) {
				export_type.kind = DataType::BUILTIN;
			}
			if (!map_export_type(this, export_type, export_info, p_annotation)) {
				return false;
			}
			if (!check_node_export(this, export_info, p_class, p_annotation)) {
				return false;
			}
			const String value_prefix = element_type_prefix(export_info) + ":" + export_info.hint_string;
			export_info.type = Variant::DICTIONARY;
			export_info.hint = PROPERTY_HINT_TYPE_STRING;
			export_info.hint_string = key_prefix + ";" + value_prefix;
			export_info.usage = PROPERTY_USAGE_DEFAULT;
			export_info.class_name = StringName();
		}
	} else if (p_annotation->name == export_enum_name) {
		use_default_check = false;
		const Variant::Type enum_type = export_type.kind == DataType::BUILTIN && export_type.builtin_type == Variant::STRING ? Variant::STRING : Variant::INT;
		export_info.type = enum_type;
		if (!export_type.is_variant() && !(export_type.kind == DataType::BUILTIN && export_type.builtin_type == enum_type)) {
			report_error(_annotation_type_mismatch_message(p_annotation->name, { Variant::INT, Variant::STRING }, variable->get_datatype()), p_annotation);
			return false;
		}
	}

	if (use_default_check) {
		const bool matches = export_type.is_variant() ||
				(export_type.kind == DataType::BUILTIN && export_type.builtin_type == t_type) ||
				(t_type == Variant::FLOAT && export_type.builtin_type == Variant::INT) ||
				(t_type == Variant::INT && export_type.builtin_type == Variant::FLOAT);
		if (!matches) {
			report_error(_annotation_type_mismatch_message(p_annotation->name, { t_type }, variable->get_datatype()), p_annotation);
			return false;
		}
	}

	if (is_array) {
		const String prefix = element_type_prefix(export_info);
		export_info.type = container_type;
		export_info.hint = PROPERTY_HINT_TYPE_STRING;
		export_info.hint_string = prefix + ":" + export_info.hint_string;
		export_info.usage = PROPERTY_USAGE_DEFAULT;
		export_info.class_name = StringName();
	}
	return true;
}

template <PropertyUsageFlags t_usage>
bool OVScriptParser::export_group_annotations(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class) {
	ERR_FAIL_COND_V(p_annotation->resolved_arguments.is_empty(), false);

	p_annotation->export_info.name = p_annotation->resolved_arguments[0];
	p_annotation->export_info.usage = t_usage;
	if ((t_usage == PROPERTY_USAGE_GROUP || t_usage == PROPERTY_USAGE_SUBGROUP) && p_annotation->resolved_arguments.size() == 2) {
		p_annotation->export_info.hint_string = p_annotation->resolved_arguments[1];
	}
	return true;
}

// The handlers the annotation table registers.
template bool OVScriptParser::export_annotations<PROPERTY_HINT_NONE, Variant::NIL>(AnnotationNode *, Node *, ClassNode *);
template bool OVScriptParser::export_annotations<PROPERTY_HINT_ENUM, Variant::NIL>(AnnotationNode *, Node *, ClassNode *);
template bool OVScriptParser::export_annotations<PROPERTY_HINT_FILE, Variant::STRING>(AnnotationNode *, Node *, ClassNode *);
template bool OVScriptParser::export_annotations<PROPERTY_HINT_FILE_PATH, Variant::STRING>(AnnotationNode *, Node *, ClassNode *);
template bool OVScriptParser::export_annotations<PROPERTY_HINT_DIR, Variant::STRING>(AnnotationNode *, Node *, ClassNode *);
template bool OVScriptParser::export_annotations<PROPERTY_HINT_GLOBAL_FILE, Variant::STRING>(AnnotationNode *, Node *, ClassNode *);
template bool OVScriptParser::export_annotations<PROPERTY_HINT_GLOBAL_DIR, Variant::STRING>(AnnotationNode *, Node *, ClassNode *);
template bool OVScriptParser::export_annotations<PROPERTY_HINT_MULTILINE_TEXT, Variant::STRING>(AnnotationNode *, Node *, ClassNode *);
template bool OVScriptParser::export_annotations<PROPERTY_HINT_PLACEHOLDER_TEXT, Variant::STRING>(AnnotationNode *, Node *, ClassNode *);
template bool OVScriptParser::export_annotations<PROPERTY_HINT_RANGE, Variant::FLOAT>(AnnotationNode *, Node *, ClassNode *);
template bool OVScriptParser::export_annotations<PROPERTY_HINT_EXP_EASING, Variant::FLOAT>(AnnotationNode *, Node *, ClassNode *);
template bool OVScriptParser::export_annotations<PROPERTY_HINT_COLOR_NO_ALPHA, Variant::COLOR>(AnnotationNode *, Node *, ClassNode *);
template bool OVScriptParser::export_annotations<PROPERTY_HINT_NODE_PATH_VALID_TYPES, Variant::NODE_PATH>(AnnotationNode *, Node *, ClassNode *);
template bool OVScriptParser::export_annotations<PROPERTY_HINT_FLAGS, Variant::INT>(AnnotationNode *, Node *, ClassNode *);
template bool OVScriptParser::export_annotations<PROPERTY_HINT_LAYERS_2D_RENDER, Variant::INT>(AnnotationNode *, Node *, ClassNode *);
template bool OVScriptParser::export_annotations<PROPERTY_HINT_LAYERS_2D_PHYSICS, Variant::INT>(AnnotationNode *, Node *, ClassNode *);
template bool OVScriptParser::export_annotations<PROPERTY_HINT_LAYERS_2D_NAVIGATION, Variant::INT>(AnnotationNode *, Node *, ClassNode *);
template bool OVScriptParser::export_annotations<PROPERTY_HINT_LAYERS_3D_RENDER, Variant::INT>(AnnotationNode *, Node *, ClassNode *);
template bool OVScriptParser::export_annotations<PROPERTY_HINT_LAYERS_3D_PHYSICS, Variant::INT>(AnnotationNode *, Node *, ClassNode *);
template bool OVScriptParser::export_annotations<PROPERTY_HINT_LAYERS_3D_NAVIGATION, Variant::INT>(AnnotationNode *, Node *, ClassNode *);
template bool OVScriptParser::export_annotations<PROPERTY_HINT_LAYERS_AVOIDANCE, Variant::INT>(AnnotationNode *, Node *, ClassNode *);
template bool OVScriptParser::export_group_annotations<PROPERTY_USAGE_CATEGORY>(AnnotationNode *, Node *, ClassNode *);
template bool OVScriptParser::export_group_annotations<PROPERTY_USAGE_GROUP>(AnnotationNode *, Node *, ClassNode *);
template bool OVScriptParser::export_group_annotations<PROPERTY_USAGE_SUBGROUP>(AnnotationNode *, Node *, ClassNode *);
