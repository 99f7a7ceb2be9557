#include "modules/ovscript/ovscript_function.h"

#include "core/object/class_db.h"
#include "core/object/script_instance.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "modules/ovscript/ovscript.h"

// Whether a container's element typing (built-in type, class name, script)
// is the typing the descriptor describes. An untyped element (no script, no
// class, built-in NIL) matches only an untyped descriptor, so a container
// whose keys or values are not typed never passes for one whose are.
static bool _element_typing_matches(uint32_t p_builtin, const StringName &p_class_name, const Variant &p_script, const OVScriptDataType &p_type) {
	Object *script = p_script.get_validated_object();
	if (script) {
		return (p_type.kind == OVScriptDataType::SCRIPT_CLASS || p_type.kind == OVScriptDataType::OVSCRIPT_CLASS) && p_type.script_class == script;
	}
	if (p_class_name != StringName()) {
		return p_type.kind == OVScriptDataType::ENGINE_CLASS && p_type.engine_class == p_class_name;
	}
	if (p_builtin != Variant::NIL) {
		return p_type.kind == OVScriptDataType::BUILTIN_TYPE && (uint32_t)p_type.variant_type == p_builtin;
	}
	return p_type.kind == OVScriptDataType::ANY_VALUE;
}

// Element p_index of the element types, untyped when there is none.
static OVScriptDataType _element_type_or_untyped(const OVScriptDataType &p_type, int p_index) {
	if (p_index < 0 || p_index >= p_type.container_element_types.size()) {
		return OVScriptDataType();
	}
	return p_type.container_element_types[p_index];
}

// The object that a class-typed slot would hold. Null when the value decides
// by itself, the answer then in r_answer: nil and an object value holding no
// object are accepted, a freed object and any other value are not.
static Object *_class_candidate(const Variant &p_value, bool &r_answer) {
	if (p_value.get_type() != Variant::OBJECT) {
		r_answer = p_value.get_type() == Variant::NIL;
		return nullptr;
	}
	bool was_freed = false;
	Object *object = p_value.get_validated_object_with_check(was_freed);
	r_answer = !was_freed;
	return object;
}

bool OVScriptDataType::accepts(const Variant &p_value, bool p_allow_conversion) const {
	switch (kind) {
		case ANY_VALUE:
			return true;
		case BUILTIN_TYPE: {
			Variant::Type value_type = p_value.get_type();
			if (value_type == Variant::ARRAY && variant_type == Variant::ARRAY && has_container_element_types()) {
				Array array = p_value;
				if (!array.is_typed()) {
					return false;
				}
				return _element_typing_matches(array.get_typed_builtin(), array.get_typed_class_name(), array.get_typed_script(), container_element_types[0]);
			}
			if (value_type != variant_type) {
				return p_allow_conversion && Variant::can_convert_strict(value_type, variant_type);
			}
			if (value_type == Variant::DICTIONARY && has_container_element_types()) {
				Dictionary dictionary = p_value;
				if (!dictionary.is_typed()) {
					return false;
				}
				if (!_element_typing_matches(dictionary.get_typed_key_builtin(), dictionary.get_typed_key_class_name(), dictionary.get_typed_key_script(), container_element_types[0])) {
					return false;
				}
				return _element_typing_matches(dictionary.get_typed_value_builtin(), dictionary.get_typed_value_class_name(), dictionary.get_typed_value_script(), _element_type_or_untyped(*this, 1));
			}
			return true;
		}
		case ENGINE_CLASS: {
			bool answer = false;
			Object *object = _class_candidate(p_value, answer);
			if (!object) {
				return answer;
			}
			return ClassDB::is_parent_class(object->get_class_name(), engine_class);
		}
		case SCRIPT_CLASS:
		case OVSCRIPT_CLASS: {
			bool answer = false;
			Object *object = _class_candidate(p_value, answer);
			if (!object) {
				return answer;
			}
			ScriptInstance *instance = object->get_script_instance();
			if (!instance) {
				return false;
			}
			Ref<Script> script = instance->get_script();
			while (script.is_valid()) {
				if (script.ptr() == script_class) {
					return true;
				}
				script = script->get_base_script();
			}
			return false;
		}
	}
	return false;
}

bool OVScriptDataType::can_contain_object() const {
	if (kind != BUILTIN_TYPE) {
		return true;
	}
	switch (variant_type) {
		case Variant::NIL:
		case Variant::OBJECT:
			return true;
		case Variant::ARRAY:
			return !has_container_element_types() || container_element_types[0].can_contain_object();
		case Variant::DICTIONARY:
			if (!has_container_element_types()) {
				return true;
			}
			return container_element_types[0].can_contain_object() || _element_type_or_untyped(*this, 1).can_contain_object();
		default:
			return false;
	}
}

OVScriptDataType OVScriptDataType::get_container_element_type(int p_index) const {
	ERR_FAIL_INDEX_V(p_index, container_element_types.size(), OVScriptDataType());
	return container_element_types[p_index];
}

void OVScriptDataType::set_container_element_type(int p_index, const OVScriptDataType &p_type) {
	ERR_FAIL_COND(p_index < 0);
	while (p_index >= container_element_types.size()) {
		container_element_types.push_back(OVScriptDataType());
	}
	container_element_types.write[p_index] = p_type;
}

bool OVScriptDataType::operator==(const OVScriptDataType &p_other) const {
	return kind == p_other.kind && variant_type == p_other.variant_type && engine_class == p_other.engine_class && script_class == p_other.script_class && container_element_types == p_other.container_element_types;
}

Variant _get_default_variant_for_data_type(const OVScriptDataType &p_type) {
	if (p_type.kind != OVScriptDataType::BUILTIN_TYPE) {
		return Variant();
	}
	if (p_type.variant_type == Variant::DICTIONARY) {
		Dictionary dictionary;
		if (p_type.has_container_element_types()) {
			const OVScriptDataType key = p_type.container_element_types[0];
			const OVScriptDataType value = _element_type_or_untyped(p_type, 1);
			dictionary.set_typed(key.variant_type, key.engine_class, Variant(key.script_class), value.variant_type, value.engine_class, Variant(value.script_class));
		}
		return dictionary;
	}
	if (p_type.variant_type == Variant::ARRAY) {
		Array array;
		if (p_type.has_container_element_types()) {
			const OVScriptDataType element = p_type.container_element_types[0];
			array.set_typed(element.variant_type, element.engine_class, Variant(element.script_class));
		}
		return array;
	}
	Variant result;
	Callable::CallError ce;
	Variant::construct(p_type.variant_type, result, nullptr, 0, ce);
	ERR_FAIL_COND_V(ce.error != Callable::CallError::CALL_OK, Variant());
	return result;
}

template <typename T>
static void _point_at_table(const Vector<T> &p_table, int &r_count, const T *&r_ptr) {
	r_count = p_table.size();
	r_ptr = r_count > 0 ? p_table.ptr() : nullptr;
}

void OVScriptFunction::update_table_pointers() {
	_point_at_table(code, code_size, code_ptr);
	int entry_point_count = 0;
	_point_at_table(default_entry_points, entry_point_count, default_entry_points_ptr);
	optional_arg_count = entry_point_count > 0 ? entry_point_count - 1 : 0;

	constant_count = constants.size();
	// The virtual machine writes through constant slots' pointers only as
	// operands of const-qualified reads; the pointer is non-const because
	// instruction operands address constants and stack slots alike.
	constants_ptr = constant_count > 0 ? constants.ptrw() : nullptr;

	_point_at_table(name_table, name_count, name_table_ptr);
	_point_at_table(operator_fns, operator_fn_count, operator_fns_ptr);
	_point_at_table(member_setter_fns, member_setter_fn_count, member_setter_fns_ptr);
	_point_at_table(member_getter_fns, member_getter_fn_count, member_getter_fns_ptr);
	_point_at_table(key_setter_fns, key_setter_fn_count, key_setter_fns_ptr);
	_point_at_table(key_getter_fns, key_getter_fn_count, key_getter_fns_ptr);
	_point_at_table(index_setter_fns, index_setter_fn_count, index_setter_fns_ptr);
	_point_at_table(index_getter_fns, index_getter_fn_count, index_getter_fns_ptr);
	_point_at_table(builtin_method_fns, builtin_method_fn_count, builtin_method_fns_ptr);
	_point_at_table(constructor_fns, constructor_fn_count, constructor_fns_ptr);
	_point_at_table(utility_fns, utility_fn_count, utility_fns_ptr);
	_point_at_table(language_utility_fns, language_utility_fn_count, language_utility_fns_ptr);

	method_bind_count = method_binds.size();
	method_binds_ptr = method_bind_count > 0 ? method_binds.ptr() : nullptr;
	lambda_function_count = lambda_functions.size();
	lambda_functions_ptr = lambda_function_count > 0 ? lambda_functions.ptr() : nullptr;
}

OVScriptFunction::OVScriptFunction() {
	info.return_val.usage = PROPERTY_USAGE_DEFAULT;
	info.flags = METHOD_FLAGS_DEFAULT;
}

OVScriptFunction::~OVScriptFunction() {
	// Leave the owner's table, but only when the entry is this function: a
	// replacement of the same name may already stand there, and while the
	// owner clears or destroys its tables it takes the entries out itself.
	if (owner_script && !owner_script->clearing && !owner_script->destroying) {
		OVScriptFunction **entry = owner_script->functions.getptr(name);
		if (entry && *entry == this) {
			owner_script->functions.erase(name);
		}
	}
	for (OVScriptFunction *lambda : lambda_functions) {
		memdelete(lambda);
	}
	lambda_functions.clear();
	for (int i = 0; i < arg_types.size(); i++) {
		arg_types.write[i].script_class_ref = Ref<Script>();
	}
	result_type.script_class_ref = Ref<Script>();
}
