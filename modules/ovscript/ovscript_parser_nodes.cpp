// The parse tree's own operations: class member records, the local scope of
// statement blocks, and the static data type of scripts.

#include "modules/ovscript/ovscript_parser.h"

#include "core/object/class_db.h"

using DataType = OVScriptParser::DataType;

/* Class members */

String OVScriptParser::ClassNode::Member::get_name() const {
	switch (type) {
		case UNDEFINED:
			return "<undefined member>";
		case CLASS:
			return m_class->identifier->name; // The member key is the identifier; it always exists.
		case CONSTANT:
			return constant->identifier->name;
		case FUNCTION:
			return function->identifier->name;
		case SIGNAL:
			return signal->identifier->name;
		case VARIABLE:
			return variable->identifier->name;
		case ENUM:
			return m_enum->identifier->name;
		case ENUM_VALUE:
			return enum_value.identifier->name;
		case GROUP:
			return annotation->export_info.name;
	}
	return "";
}

String OVScriptParser::ClassNode::Member::get_type_name() const {
	switch (type) {
		case UNDEFINED:
			return "???";
		case CLASS:
			return "class";
		case CONSTANT:
			return "constant";
		case FUNCTION:
			return "function";
		case SIGNAL:
			return "signal";
		case VARIABLE:
			return "variable";
		case ENUM:
			return "enum";
		case ENUM_VALUE:
			return "enum value";
		case GROUP:
			return "group";
	}
	return "";
}

DataType OVScriptParser::ClassNode::Member::get_datatype() const {
	switch (type) {
		case UNDEFINED:
		case GROUP:
			return DataType();
		case CLASS:
			return m_class->get_datatype();
		case CONSTANT:
			return constant->get_datatype();
		case FUNCTION:
			return function->get_datatype();
		case SIGNAL:
			return signal->get_datatype();
		case VARIABLE:
			return variable->get_datatype();
		case ENUM:
			return m_enum->get_datatype();
		case ENUM_VALUE:
			return enum_value.identifier->get_datatype();
	}
	ERR_FAIL_V_MSG(DataType(), "Reaching unhandled type.");
}

OVScriptParser::Node *OVScriptParser::ClassNode::Member::get_source_node() const {
	switch (type) {
		case UNDEFINED:
			return nullptr;
		case CLASS:
			return m_class;
		case CONSTANT:
			return constant;
		case FUNCTION:
			return function;
		case SIGNAL:
			return signal;
		case VARIABLE:
			return variable;
		case ENUM:
			return m_enum;
		case ENUM_VALUE:
			return enum_value.identifier;
		case GROUP:
			return annotation;
	}
	ERR_FAIL_V_MSG(nullptr, "Reaching unhandled type.");
}

template <typename T>
void OVScriptParser::ClassNode::add_member(T *p_member_node) {
	members_indices[p_member_node->identifier->name] = members.size();
	members.push_back(Member(p_member_node));
}

template void OVScriptParser::ClassNode::add_member(ClassNode *);
template void OVScriptParser::ClassNode::add_member(ConstantNode *);
template void OVScriptParser::ClassNode::add_member(FunctionNode *);
template void OVScriptParser::ClassNode::add_member(SignalNode *);
template void OVScriptParser::ClassNode::add_member(VariableNode *);
template void OVScriptParser::ClassNode::add_member(EnumNode *);

void OVScriptParser::ClassNode::add_member(const EnumNode::Value &p_enum_value) {
	members_indices[p_enum_value.identifier->name] = members.size();
	members.push_back(Member(p_enum_value));
}

void OVScriptParser::ClassNode::add_member_group(AnnotationNode *p_annotation_node) {
	// The key no name can spell; two groups of one name get distinct keys.
	const String key = vformat("@group_%d_%s", members.size(), p_annotation_node->export_info.name);
	members_indices[StringName(key)] = members.size();
	members.push_back(Member(p_annotation_node));
}

/* Local scope of blocks */

String OVScriptParser::SuiteNode::Local::get_name() const {
	switch (type) {
		case UNDEFINED:
			return "<undefined>";
		case CONSTANT:
			return "constant";
		case VARIABLE:
			return "variable";
		case PARAMETER:
			return "parameter";
		case FOR_VARIABLE:
			return "for loop iterator";
		case PATTERN_BIND:
			return "pattern bind";
	}
	return "";
}

DataType OVScriptParser::SuiteNode::Local::get_datatype() const {
	switch (type) {
		case CONSTANT:
			return constant->get_datatype();
		case VARIABLE:
			return variable->get_datatype();
		case PARAMETER:
			return parameter->get_datatype();
		case FOR_VARIABLE:
		case PATTERN_BIND:
			return bind->get_datatype();
		case UNDEFINED:
			break;
	}
	return DataType();
}

// The record of a declaring node, with its extents.
template <typename T>
static OVScriptParser::SuiteNode::Local make_local(T *p_node, const StringName &p_name, OVScriptParser::FunctionNode *p_source_function) {
	OVScriptParser::SuiteNode::Local local;
	local.name = p_name;
	local.source_function = p_source_function;
	local.start_line = p_node->start_line;
	local.end_line = p_node->end_line;
	local.start_column = p_node->start_column;
	local.end_column = p_node->end_column;
	return local;
}

// Appends a record and indexes it under its name; a later record of the same
// name takes the index.
static void append_local(OVScriptParser::SuiteNode *p_suite, const OVScriptParser::SuiteNode::Local &p_local) {
	p_suite->locals_indices[p_local.name] = p_suite->locals.size();
	p_suite->locals.push_back(p_local);
}

void OVScriptParser::SuiteNode::add_local(ConstantNode *p_constant, FunctionNode *p_source_function) {
	Local local = make_local(p_constant, p_constant->identifier->name, p_source_function);
	local.type = Local::CONSTANT;
	local.constant = p_constant;
	append_local(this, local);
}

void OVScriptParser::SuiteNode::add_local(VariableNode *p_variable, FunctionNode *p_source_function) {
	Local local = make_local(p_variable, p_variable->identifier->name, p_source_function);
	local.type = Local::VARIABLE;
	local.variable = p_variable;
	append_local(this, local);
}

void OVScriptParser::SuiteNode::add_local(ParameterNode *p_parameter, FunctionNode *p_source_function) {
	Local local = make_local(p_parameter, p_parameter->identifier->name, p_source_function);
	local.type = Local::PARAMETER;
	local.parameter = p_parameter;
	append_local(this, local);
}

void OVScriptParser::SuiteNode::add_local(IdentifierNode *p_identifier, FunctionNode *p_source_function, Local::Type p_kind) {
	Local local = make_local(p_identifier, p_identifier->name, p_source_function);
	local.type = p_kind;
	local.bind = p_identifier;
	append_local(this, local);
}

// The next block outwards whose locals a look-up sees.
static const OVScriptParser::SuiteNode *next_scope(const OVScriptParser::SuiteNode *p_suite) {
	const OVScriptParser::SuiteNode *next = p_suite->parent_block;
	if (next != nullptr && next->is_elif_block) {
		next = next->elif_scope;
	}
	return next;
}

bool OVScriptParser::SuiteNode::has_local(const StringName &p_name) const {
	for (const SuiteNode *suite = this; suite; suite = next_scope(suite)) {
		if (suite->locals_indices.has(p_name)) {
			return true;
		}
	}
	return false;
}

const OVScriptParser::SuiteNode::Local &OVScriptParser::SuiteNode::get_local(const StringName &p_name) const {
	const SuiteNode *suite = this;
	for (;;) {
		const int *index = suite->locals_indices.getptr(p_name);
		if (index) {
			return suite->locals[*index];
		}
		const SuiteNode *next = next_scope(suite);
		if (next == nullptr) {
			return suite->empty;
		}
		suite = next;
	}
}

/* Data types */

DataType &DataType::operator=(const DataType &p_other) {
	kind = p_other.kind;
	type_source = p_other.type_source;
	is_constant = p_other.is_constant;
	is_read_only = p_other.is_read_only;
	is_meta_type = p_other.is_meta_type;
	is_pseudo_type = p_other.is_pseudo_type;
	is_coroutine = p_other.is_coroutine;
	builtin_type = p_other.builtin_type;
	native_type = p_other.native_type;
	enum_type = p_other.enum_type;
	script_type = p_other.script_type;
	script_path = p_other.script_path;
	class_type = p_other.class_type;
	method_info = p_other.method_info;
	enum_values = p_other.enum_values;
	container_element_types = p_other.container_element_types;
	return *this;
}

DataType::~DataType() {}

DataType DataType::get_variant_type() {
	DataType datatype;
	datatype.kind = VARIANT;
	datatype.type_source = INFERRED;
	return datatype;
}

DataType DataType::get_container_element_type(int p_index) const {
	ERR_FAIL_INDEX_V(p_index, container_element_types.size(), get_variant_type());
	return container_element_types[p_index];
}

DataType DataType::get_container_element_type_or_variant(int p_index) const {
	if (p_index < 0 || p_index >= container_element_types.size()) {
		return get_variant_type();
	}
	return container_element_types[p_index];
}

void DataType::set_container_element_type(int p_index, const DataType &p_type) {
	ERR_FAIL_COND(p_index < 0);
	while (container_element_types.size() <= p_index) {
		container_element_types.push_back(get_variant_type());
	}
	container_element_types.write[p_index] = p_type;
}

bool DataType::is_packed_array_type() const {
	return kind == BUILTIN && builtin_type >= Variant::PACKED_BYTE_ARRAY && builtin_type <= Variant::PACKED_VECTOR4_ARRAY;
}

DataType DataType::get_packed_array_element_type() const {
	DataType element;
	element.kind = BUILTIN;
	switch (builtin_type) {
		case Variant::PACKED_BYTE_ARRAY:
		case Variant::PACKED_INT32_ARRAY:
		case Variant::PACKED_INT64_ARRAY:
			element.builtin_type = Variant::INT;
			break;
		case Variant::PACKED_FLOAT32_ARRAY:
		case Variant::PACKED_FLOAT64_ARRAY:
			element.builtin_type = Variant::FLOAT;
			break;
		case Variant::PACKED_STRING_ARRAY:
			element.builtin_type = Variant::STRING;
			break;
		case Variant::PACKED_VECTOR2_ARRAY:
			element.builtin_type = Variant::VECTOR2;
			break;
		case Variant::PACKED_VECTOR3_ARRAY:
			element.builtin_type = Variant::VECTOR3;
			break;
		case Variant::PACKED_COLOR_ARRAY:
			element.builtin_type = Variant::COLOR;
			break;
		case Variant::PACKED_VECTOR4_ARRAY:
			element.builtin_type = Variant::VECTOR4;
			break;
		default:
			element.builtin_type = Variant::NIL;
			break;
	}
	return element;
}

bool DataType::operator==(const DataType &p_other) const {
	// Weak types agree with anything.
	if (type_source == UNDETECTED || p_other.type_source == UNDETECTED || type_source == INFERRED || p_other.type_source == INFERRED) {
		return true;
	}
	if (kind != p_other.kind) {
		return false;
	}
	switch (kind) {
		case BUILTIN:
			return builtin_type == p_other.builtin_type;
		case NATIVE:
		case ENUM:
			return native_type == p_other.native_type;
		case SCRIPT:
			return script_type == p_other.script_type;
		case CLASS:
			return class_type == p_other.class_type || class_type->fqcn == p_other.class_type->fqcn;
		case VARIANT:
			return true;
		case RESOLVING:
		case UNRESOLVED:
			break;
	}
	return false;
}

String DataType::to_string() const {
	switch (kind) {
		case BUILTIN:
			if (builtin_type == Variant::ARRAY && has_container_element_type(0)) {
				return vformat("Array[%s]", container_element_types[0].to_string());
			}
			if (builtin_type == Variant::DICTIONARY && has_container_element_types()) {
				return vformat("Dictionary[%s, %s]", get_container_element_type_or_variant(0).to_string(), get_container_element_type_or_variant(1).to_string());
			}
			if (builtin_type == Variant::NIL) {
				return "null";
			}
			return Variant::get_type_name(builtin_type);
		case NATIVE:
			if (is_meta_type) {
				return "OVScriptNativeClass";
			}
			return native_type.operator String();
		case SCRIPT:
			if (is_meta_type) {
				return script_type.is_valid() ? String(script_type->get_class_name()) : String();
			}
			if (script_type.is_valid() && !script_type->get_name().is_empty()) {
				return script_type->get_name();
			}
			if (!script_path.is_empty()) {
				return script_path;
			}
			return native_type.operator String();
		case CLASS:
			if (class_type->identifier) {
				return class_type->identifier->name.operator String();
			}
			return class_type->fqcn;
		case ENUM:
			return native_type.operator String().get_file();
		case VARIANT:
			return "Variant";
		case RESOLVING:
		case UNRESOLVED:
			return "<unresolved type>";
	}
	ERR_FAIL_V_MSG("<unresolved type>", "Kind set outside the enum range.");
}

// The name a class node is known by everywhere: a top-level class's own name.
static String class_global_name(const OVScriptParser::ClassNode *p_class) {
	if (p_class && p_class->identifier && !p_class->outer) {
		return p_class->identifier->name;
	}
	return String();
}

// The text of a container element type in a property's hint string.
static bool element_hint_text(const DataType &p_element, String &r_text) {
	switch (p_element.kind) {
		case DataType::BUILTIN:
			r_text = Variant::get_type_name(p_element.builtin_type);
			return true;
		case DataType::NATIVE:
			r_text = p_element.native_type;
			return true;
		case DataType::SCRIPT:
			if (p_element.script_type.is_valid() && !p_element.script_type->get_global_name().operator String().is_empty()) {
				r_text = p_element.script_type->get_global_name();
			} else {
				r_text = p_element.native_type;
			}
			return true;
		case DataType::CLASS: {
			const String global_name = class_global_name(p_element.class_type);
			r_text = global_name.is_empty() ? String(p_element.native_type) : global_name;
			return true;
		}
		case DataType::ENUM:
			r_text = String(p_element.native_type).replace("::", ".");
			return true;
		default:
			return false;
	}
}

PropertyInfo DataType::to_property_info(const String &p_name) const {
	PropertyInfo result;
	result.name = p_name;
	result.usage = PROPERTY_USAGE_NONE;

	if (!is_hard_type()) {
		result.usage = PROPERTY_USAGE_NIL_IS_VARIANT;
		return result;
	}

	switch (kind) {
		case BUILTIN:
			result.type = builtin_type;
			if (builtin_type == Variant::ARRAY && has_container_element_type(0)) {
				String text;
				if (element_hint_text(container_element_types[0], text)) {
					result.hint = PROPERTY_HINT_ARRAY_TYPE;
					result.hint_string = text;
				}
			} else if (builtin_type == Variant::DICTIONARY && has_container_element_types()) {
				const DataType key = get_container_element_type_or_variant(0);
				const DataType value = get_container_element_type_or_variant(1);
				const bool unset = key.kind == RESOLVING || key.kind == UNRESOLVED || value.kind == RESOLVING || value.kind == UNRESOLVED;
				if (!unset && !(key.kind == VARIANT && value.kind == VARIANT)) {
					String key_text = "Variant";
					String value_text = "Variant";
					element_hint_text(key, key_text);
					element_hint_text(value, value_text);
					result.hint = PROPERTY_HINT_DICTIONARY_TYPE;
					result.hint_string = key_text + ";" + value_text;
				}
			}
			break;
		case NATIVE:
			result.type = Variant::OBJECT;
			result.class_name = is_meta_type ? StringName("OVScriptNativeClass") : native_type;
			break;
		case SCRIPT:
			result.type = Variant::OBJECT;
			if (is_meta_type) {
				result.class_name = script_type.is_valid() ? script_type->get_class_name() : StringName("Script");
			} else if (script_type.is_valid() && !script_type->get_global_name().operator String().is_empty()) {
				result.class_name = script_type->get_global_name();
			} else {
				result.class_name = native_type;
			}
			break;
		case CLASS:
			result.type = Variant::OBJECT;
			if (is_meta_type) {
				result.class_name = "OVScript";
			} else {
				const String global_name = class_global_name(class_type);
				result.class_name = global_name.is_empty() ? native_type : StringName(global_name);
			}
			break;
		case ENUM:
			if (is_meta_type) {
				result.type = Variant::DICTIONARY;
			} else {
				result.type = Variant::INT;
				result.usage |= PROPERTY_USAGE_CLASS_IS_ENUM;
				result.class_name = String(native_type).replace("::", ".");
			}
			break;
		case VARIANT:
		case RESOLVING:
		case UNRESOLVED:
			result.usage = PROPERTY_USAGE_NIL_IS_VARIANT;
			break;
	}
	return result;
}
