// Object: properties by name and by path, the property list, revert queries,
// metadata and the attached script.

#include "core/object/object.h"

#include "core/extension/ov_extension_class.h"
#include "core/extension/ovextension_method_bind.h"
#include "core/math/vector2.h"
#include "core/math/vector2i.h"
#include "core/math/vector3.h"
#include "core/math/vector3i.h"
#include "core/math/vector4.h"
#include "core/math/vector4i.h"
#include "core/object/class_db.h"
#include "core/object/script_instance.h"
#include "core/object/script_language.h"
#include "core/string/node_path.h"
#include "core/templates/local_vector.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/typed_array.h"

/*************************************************************************/
/*  Links to extension classes                                           */
/*************************************************************************/

// Extension classes attach to objects through the extension interface; each
// callback of the class record may be missing.
static bool _extension_set(OVExtensionClass *p_extension, void *p_instance, const StringName &p_name, const Variant &p_value) {
	return p_extension->set && p_extension->set(p_instance, &p_name, &p_value);
}
static bool _extension_get(OVExtensionClass *p_extension, void *p_instance, const StringName &p_name, Variant &r_value) {
	return p_extension->get && p_extension->get(p_instance, &p_name, &r_value);
}
// From the object's class record up its parent records of the same library:
// each class's registered properties, then those its library lists.
static void _extension_get_property_list(const Object *p_object, OVExtensionClass *p_extension, void *p_instance, List<PropertyInfo> *p_list) {
	for (const OVExtensionClass *current = p_extension; current; current = current->parent) {
		ClassDB::get_property_list(current->class_name, p_list, true, p_object);
		if (current->get_property_list == nullptr) {
			continue;
		}
		uint32_t count = 0;
		const OVExtensionPropertyInfo *list = current->get_property_list(p_instance, &count);
		if (list == nullptr) {
			continue;
		}
		for (uint32_t i = 0; i < count; i++) {
			p_list->push_back(ovextension_property_info_from_record(list[i]));
		}
		if (current->free_property_list2) {
			current->free_property_list2(p_instance, list, count);
		} else if (current->free_property_list) {
			current->free_property_list(p_instance, list);
		}
	}
}
static void _extension_validate_property(OVExtensionClass *p_extension, void *p_instance, PropertyInfo &p_property) {
	if (p_extension->validate_property == nullptr) {
		return;
	}
	StringName name = p_property.name;
	StringName class_name = p_property.class_name;
	String hint_string = p_property.hint_string;
	OVExtensionPropertyInfo record = { OVExtensionVariantType(p_property.type), &name, &class_name, uint32_t(p_property.hint), &hint_string, p_property.usage };
	if (p_extension->validate_property(p_instance, &record)) {
		p_property = ovextension_property_info_from_record(record);
	}
}
static bool _extension_property_can_revert(OVExtensionClass *p_extension, void *p_instance, const StringName &p_name) {
	return p_extension->property_can_revert && p_extension->property_can_revert(p_instance, &p_name);
}
static bool _extension_property_get_revert(OVExtensionClass *p_extension, void *p_instance, const StringName &p_name, Variant &r_value) {
	return p_extension->property_get_revert && p_extension->property_get_revert(p_instance, &p_name, &r_value);
}

/*************************************************************************/
/*  Properties                                                           */
/*************************************************************************/

static const StringName &_script_name() {
	static const StringName name("script", true);
	return name;
}

static const String &_metadata_prefix() {
	static const String prefix = "metadata/";
	return prefix;
}

void Object::set(const StringName &p_name, const Variant &p_value, bool *r_valid) {
	if (_script_instance && _script_instance->set(p_name, p_value)) {
		if (r_valid) {
			*r_valid = true;
		}
		return;
	}

	if (_extension && _extension_set(_extension, _extension_instance, p_name, p_value)) {
		if (r_valid) {
			*r_valid = true;
		}
		return;
	}

	if (ClassDB::set_property(this, p_name, p_value, r_valid)) {
		return;
	}

	if (p_name == _script_name()) {
		set_script(p_value);
		if (r_valid) {
			*r_valid = true;
		}
		return;
	}

	Variant **meta = metadata_properties.getptr(p_name);
	if (meta) {
		**meta = p_value;
		if (r_valid) {
			*r_valid = true;
		}
		return;
	}

	const String name = p_name;
	if (name.begins_with(_metadata_prefix())) {
		set_meta(name.replace_first(_metadata_prefix(), ""), p_value);
		if (r_valid) {
			*r_valid = true;
		}
		return;
	}

	const bool valid = _set_chain(p_name, p_value);
	if (r_valid) {
		*r_valid = valid;
	}
}

Variant Object::get(const StringName &p_name, bool *r_valid) const {
	Variant ret;

	if (_script_instance && _script_instance->get(p_name, ret)) {
		if (r_valid) {
			*r_valid = true;
		}
		return ret;
	}

	if (_extension && _extension_get(_extension, _extension_instance, p_name, ret)) {
		if (r_valid) {
			*r_valid = true;
		}
		return ret;
	}

	if (ClassDB::get_property(const_cast<Object *>(this), p_name, ret)) {
		if (r_valid) {
			*r_valid = true;
		}
		return ret;
	}

	if (p_name == _script_name()) {
		if (r_valid) {
			*r_valid = true;
		}
		return get_script();
	}

	Variant *const *meta = metadata_properties.getptr(p_name);
	if (meta) {
		if (r_valid) {
			*r_valid = true;
		}
		return **meta;
	}

	const bool valid = _get_chain(p_name, ret);
	if (r_valid) {
		*r_valid = valid;
	}
	return valid ? ret : Variant();
}

void Object::set_keyed(const Variant &p_key, const Variant &p_value, bool *r_valid) {
	if (r_valid) {
		*r_valid = false;
	}
	if (p_key.get_type() == Variant::STRING_NAME || p_key.get_type() == Variant::STRING) {
		set(p_key.operator StringName(), p_value, r_valid);
	}
}

Variant Object::get_keyed(const Variant &p_key, bool *r_valid) const {
	if (r_valid) {
		*r_valid = false;
	}
	if (p_key.get_type() == Variant::STRING_NAME || p_key.get_type() == Variant::STRING) {
		return get(p_key.operator StringName(), r_valid);
	}
	return Variant();
}

void Object::set_indexed(const Vector<StringName> &p_names, const Variant &p_value, bool *r_valid) {
	if (p_names.is_empty()) {
		if (r_valid) {
			*r_valid = false;
		}
		return;
	}
	if (p_names.size() == 1) {
		set(p_names[0], p_value, r_valid);
		return;
	}

	bool valid = false;
	if (!r_valid) {
		r_valid = &valid;
	}

	// Copies of the containers along the path, outermost first.
	LocalVector<Variant> value_stack;

	value_stack.push_back(get(p_names[0], r_valid));
	if (!*r_valid) {
		return;
	}

	for (int i = 1; i < p_names.size() - 1; i++) {
		const Variant member = value_stack[value_stack.size() - 1].get_named(p_names[i], *r_valid);
		if (!*r_valid) {
			return;
		}
		value_stack.push_back(member);
	}

	value_stack.push_back(p_value);

	// Each changed member goes back into its container, innermost first.
	for (int i = p_names.size() - 1; i > 0; i--) {
		const uint32_t top = value_stack.size() - 1;
		value_stack[top - 1].set_named(p_names[i], value_stack[top], *r_valid);
		value_stack.resize(top);
		if (!*r_valid) {
			return;
		}
	}

	set(p_names[0], value_stack[value_stack.size() - 1], r_valid);
	value_stack.resize(value_stack.size() - 1);

	ERR_FAIL_COND(!value_stack.is_empty());
}

Variant Object::get_indexed(const Vector<StringName> &p_names, bool *r_valid) const {
	if (p_names.is_empty()) {
		if (r_valid) {
			*r_valid = false;
		}
		return Variant();
	}

	bool valid = false;
	Variant current = get(p_names[0], &valid);
	for (int i = 1; i < p_names.size() && valid; i++) {
		current = current.get_named(p_names[i], valid);
	}
	if (r_valid) {
		*r_valid = valid;
	}
	return current;
}

void Object::_set_bind(const StringName &p_name, const Variant &p_value) {
	set(p_name, p_value);
}

Variant Object::_get_bind(const StringName &p_name) const {
	return get(p_name);
}

void Object::_set_indexed_bind(const NodePath &p_name, const Variant &p_value) {
	set_indexed(p_name.get_as_property_path().get_subnames(), p_value);
}

Variant Object::_get_indexed_bind(const NodePath &p_name) const {
	return get_indexed(p_name.get_as_property_path().get_subnames());
}

/*************************************************************************/
/*  Property list and revert queries                                     */
/*************************************************************************/

void Object::get_property_list(List<PropertyInfo> *p_list, bool p_reversed) const {
	if (_script_instance && p_reversed) {
		_script_instance->get_property_list(p_list);
	}

	if (_extension) {
		_extension_get_property_list(this, _extension, _extension_instance, p_list);
	}

	_get_property_list_chain(p_list, p_reversed);

	bool is_script = false;
	const OVType &type = _ovtype_ptr ? *_ovtype_ptr : get_type_record();
	for (const StringName &name : type.get_name_hierarchy()) {
		if (name == Script::get_class_static()) {
			is_script = true;
			break;
		}
	}
	if (!is_script) {
		p_list->push_back(PropertyInfo(Variant::OBJECT, "script", PROPERTY_HINT_RESOURCE_TYPE, "Script", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NEVER_DUPLICATE));
	}

	if (_script_instance && !p_reversed) {
		_script_instance->get_property_list(p_list);
	}

	for (const KeyValue<StringName, Variant> &K : metadata) {
		PropertyInfo pi(K.value.get_type(), _metadata_prefix() + String(K.key));
		if (K.value.get_type() == Variant::OBJECT) {
			pi.hint = PROPERTY_HINT_RESOURCE_TYPE;
			if (Object::cast_to<Script>(K.value.get_validated_object())) {
				pi.hint_string = "Script";
				pi.usage |= PROPERTY_USAGE_NEVER_DUPLICATE;
			} else {
				pi.hint_string = "Resource";
			}
		}
		p_list->push_back(pi);
	}
}

TypedArray<Dictionary> Object::_get_property_list_bind() const {
	List<PropertyInfo> list;
	get_property_list(&list);
	return property_list_to_array(list);
}

void Object::validate_property(PropertyInfo &p_property) const {
	_validate_property_chain(p_property);
	if (_extension) {
		_extension_validate_property(_extension, _extension_instance, p_property);
	}
	if (_script_instance) {
		_script_instance->validate_property(p_property);
	}
}

bool Object::property_can_revert(const StringName &p_name) const {
	if (_script_instance && _script_instance->property_can_revert(p_name)) {
		return true;
	}
	if (_extension && _extension_property_can_revert(_extension, _extension_instance, p_name)) {
		return true;
	}
	return _property_can_revert_chain(p_name);
}

Variant Object::property_get_revert(const StringName &p_name) const {
	Variant ret;
	if (_script_instance && _script_instance->property_get_revert(p_name, ret)) {
		return ret;
	}
	if (_extension && _extension_property_get_revert(_extension, _extension_instance, p_name, ret)) {
		return ret;
	}
	if (_property_get_revert_chain(p_name, ret)) {
		return ret;
	}
	return Variant();
}

static const StringName &_property_list_changed_name() {
	static const StringName name("property_list_changed", true);
	return name;
}

void Object::notify_property_list_changed() {
	emit_signalp(_property_list_changed_name(), nullptr, 0);
}

/*************************************************************************/
/*  Metadata                                                             */
/*************************************************************************/

void Object::set_meta(const StringName &p_name, const Variant &p_value) {
	if (p_value.get_type() == Variant::NIL) {
		if (metadata.has(p_name)) {
			metadata.erase(p_name);
			const String name = p_name;
			metadata_properties.erase(StringName(_metadata_prefix() + name));
			if (!name.begins_with("_")) {
				notify_property_list_changed();
			}
		}
		return;
	}

	HashMap<StringName, Variant>::Iterator E = metadata.find(p_name);
	if (E) {
		E->value = p_value;
		return;
	}

	ERR_FAIL_COND_MSG(!p_name.operator String().is_valid_ascii_identifier(), vformat("Invalid metadata identifier: '%s'.", p_name));
	Variant *stored = &metadata.insert(p_name, p_value)->value;
	const String name = p_name;
	metadata_properties[StringName(_metadata_prefix() + name)] = stored;
	if (!name.begins_with("_")) {
		notify_property_list_changed();
	}
}

void Object::remove_meta(const StringName &p_name) {
	set_meta(p_name, Variant());
}

Variant Object::get_meta(const StringName &p_name) const {
	return get_meta(p_name, Variant());
}

Variant Object::get_meta(const StringName &p_name, const Variant &p_default) const {
	const Variant *value = metadata.getptr(p_name);
	if (value) {
		return *value;
	}
	if (p_default.get_type() != Variant::NIL) {
		return p_default;
	}
	ERR_FAIL_V_MSG(Variant(), vformat("The object does not have any 'meta' values with the key '%s'.", p_name));
}

Variant Object::_get_meta_bind(const StringName &p_name, const Variant &p_default) const {
	return get_meta(p_name, p_default);
}

bool Object::has_meta(const StringName &p_name) const {
	return metadata.has(p_name);
}

void Object::get_meta_list(List<StringName> *p_list) const {
	for (const KeyValue<StringName, Variant> &K : metadata) {
		p_list->push_back(K.key);
	}
}

TypedArray<StringName> Object::_get_meta_list_bind() const {
	TypedArray<StringName> ret;
	for (const KeyValue<StringName, Variant> &K : metadata) {
		ret.push_back(K.key);
	}
	return ret;
}

void Object::copy_metadata_from(const Object *p_from) {
	for (const KeyValue<StringName, Variant> &K : p_from->metadata) {
		set_meta(K.key, K.value);
	}
}

/*************************************************************************/
/*  The attached script                                                  */
/*************************************************************************/

static const StringName &_script_changed_name() {
	static const StringName name("script_changed", true);
	return name;
}

void Object::set_script(const Variant &p_script) {
	if (get_script() == p_script) {
		return;
	}

	Ref<Script> s = Object::cast_to<Script>(p_script.get_validated_object());
	if (p_script.get_type() == Variant::OBJECT && p_script.get_validated_object() != nullptr) {
		ERR_FAIL_COND_MSG(s.is_null(), "Cannot set object script. Parameter should be null or a reference to a valid script.");
		ERR_FAIL_COND_MSG(s->is_abstract(), vformat("Cannot set object script. Script '%s' should not be abstract.", s->get_path()));
	}

	if (_script_instance) {
		memdelete(_script_instance);
		_script_instance = nullptr;
	}

	if (s.is_valid() && s->can_instantiate()) {
		_script_instance = s->instance_create(this);
	}

	notify_property_list_changed();
	emit_signalp(_script_changed_name(), nullptr, 0);
}

Variant Object::get_script() const {
	if (_script_instance) {
		Ref<Script> script = _script_instance->get_script();
		return Variant(static_cast<Object *>(script.ptr()));
	}
	return Variant();
}

void Object::set_script_instance(ScriptInstance *p_instance) {
	if (_script_instance == p_instance) {
		return;
	}
	if (_script_instance) {
		memdelete(_script_instance);
	}
	_script_instance = p_instance;
}
