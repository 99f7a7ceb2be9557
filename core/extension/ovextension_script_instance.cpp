#include "core/extension/ovextension_script_instance.h"

#include "core/extension/ovextension.h"
#include "core/extension/ovextension_interface_families.h"
#include "core/object/property_info.h"
#include "core/object/ref_counted.h"
#include "core/variant/dictionary.h"

// The interface functions of this file report as the one interface unit.
#define OVEXTENSION_SCRIPT_INSTANCE_SOURCE "core/extension/ovextension_interface.cpp"

/*************************************************************************/
/*  Record conversions                                                   */
/*************************************************************************/

// A type that a library hands over: out of range is reported and becomes NIL,
// so that no table is indexed with it later.
static Variant::Type _library_variant_type(OVExtensionVariantType p_type) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, Variant::NIL);
	return (Variant::Type)p_type;
}

static PropertyInfo _property_from_record(const OVExtensionPropertyInfo &p_record) {
	PropertyInfo info;
	info.type = _library_variant_type(p_record.type);
	if (p_record.name) {
		info.name = *(const StringName *)p_record.name;
	}
	if (p_record.class_name) {
		info.class_name = *(const StringName *)p_record.class_name;
	}
	info.hint = (PropertyHint)p_record.hint;
	if (p_record.hint_string) {
		info.hint_string = *(const String *)p_record.hint_string;
	}
	info.usage = p_record.usage;
	return info;
}

static MethodInfo _method_from_record(const OVExtensionMethodInfo &p_record) {
	MethodInfo info;
	if (p_record.name) {
		info.name = *(const StringName *)p_record.name;
	}
	info.return_val = _property_from_record(p_record.return_value);
	info.flags = p_record.flags;
	info.id = p_record.id;
	for (uint32_t i = 0; i < p_record.argument_count && p_record.arguments; i++) {
		info.arguments.push_back(_property_from_record(p_record.arguments[i]));
	}
	const Variant *defaults = (const Variant *)p_record.default_arguments;
	for (uint32_t i = 0; i < p_record.default_argument_count && defaults; i++) {
		info.default_arguments.push_back(defaults[i]);
	}
	return info;
}

/*************************************************************************/
/*  ScriptInstanceExtension                                              */
/*************************************************************************/

void ScriptInstanceExtension::_add_property_with_state(OVExtensionConstStringNamePtr p_name, OVExtensionConstVariantPtr p_value, void *p_userdata) {
	List<Pair<StringName, Variant>> *state = (List<Pair<StringName, Variant>> *)p_userdata;
	state->push_back(Pair<StringName, Variant>(*(const StringName *)p_name, *(const Variant *)p_value));
}

bool ScriptInstanceExtension::set(const StringName &p_name, const Variant &p_value) {
	if (native_info->set_func) {
		return native_info->set_func(instance, &p_name, &p_value);
	}
	return false;
}

bool ScriptInstanceExtension::get(const StringName &p_name, Variant &r_ret) const {
	if (native_info->get_func) {
		return native_info->get_func(instance, &p_name, &r_ret);
	}
	return false;
}

void ScriptInstanceExtension::get_property_list(List<PropertyInfo> *p_properties) const {
	if (!native_info->get_property_list_func) {
		return;
	}
	uint32_t count = 0;
	const OVExtensionPropertyInfo *list = native_info->get_property_list_func(instance, &count);
	for (uint32_t i = 0; i < count && list; i++) {
		p_properties->push_back(_property_from_record(list[i]));
	}
	if (native_info->free_property_list_func) {
		native_info->free_property_list_func(instance, list, count);
	} else if (deprecated_native_info && deprecated_native_info->free_property_list_func) {
		deprecated_native_info->free_property_list_func(instance, list);
	}
}

Variant::Type ScriptInstanceExtension::get_property_type(const StringName &p_name, bool *r_is_valid) const {
	if (!native_info->get_property_type_func) {
		return Variant::NIL;
	}
	OVExtensionBool is_valid = 0;
	const OVExtensionVariantType type = native_info->get_property_type_func(instance, &p_name, &is_valid);
	if (r_is_valid) {
		*r_is_valid = is_valid != 0;
	}
	return _library_variant_type(type);
}

void ScriptInstanceExtension::validate_property(PropertyInfo &p_property) const {
	if (!native_info->validate_property_func) {
		return;
	}
	const StringName name = p_property.name;
	OVExtensionPropertyInfo record;
	record.type = (OVExtensionVariantType)p_property.type;
	record.name = (OVExtensionStringNamePtr)&name;
	record.class_name = (OVExtensionStringNamePtr)&p_property.class_name;
	record.hint = (uint32_t)p_property.hint;
	record.hint_string = (OVExtensionStringPtr)&p_property.hint_string;
	record.usage = p_property.usage;
	if (!native_info->validate_property_func(instance, &record)) {
		return;
	}
	// The record's pointers may designate other values now; copy from them.
	p_property = _property_from_record(record);
}

bool ScriptInstanceExtension::property_can_revert(const StringName &p_name) const {
	if (native_info->property_can_revert_func) {
		return native_info->property_can_revert_func(instance, &p_name);
	}
	return false;
}

bool ScriptInstanceExtension::property_get_revert(const StringName &p_name, Variant &r_ret) const {
	if (native_info->property_get_revert_func) {
		return native_info->property_get_revert_func(instance, &p_name, &r_ret);
	}
	return false;
}

Object *ScriptInstanceExtension::get_owner() {
	if (native_info->get_owner_func) {
		return (Object *)native_info->get_owner_func(instance);
	}
	return nullptr;
}

void ScriptInstanceExtension::get_property_state(List<Pair<StringName, Variant>> &state) {
	if (native_info->get_property_state_func) {
		native_info->get_property_state_func(instance, &ScriptInstanceExtension::_add_property_with_state, &state);
		return;
	}
	ScriptInstance::get_property_state(state);
}

void ScriptInstanceExtension::get_method_list(List<MethodInfo> *p_list) const {
	if (!native_info->get_method_list_func) {
		return;
	}
	uint32_t count = 0;
	const OVExtensionMethodInfo *list = native_info->get_method_list_func(instance, &count);
	for (uint32_t i = 0; i < count && list; i++) {
		p_list->push_back(_method_from_record(list[i]));
	}
	if (native_info->free_method_list_func) {
		native_info->free_method_list_func(instance, list, count);
	} else if (deprecated_native_info && deprecated_native_info->free_method_list_func) {
		deprecated_native_info->free_method_list_func(instance, list);
	}
}

bool ScriptInstanceExtension::has_method(const StringName &p_method) const {
	if (native_info->has_method_func) {
		return native_info->has_method_func(instance, &p_method);
	}
	return false;
}

int ScriptInstanceExtension::get_method_argument_count(const StringName &p_method, bool *r_is_valid) const {
	if (!native_info->get_method_argument_count_func) {
		return ScriptInstance::get_method_argument_count(p_method, r_is_valid);
	}
	OVExtensionBool is_valid = 0;
	const OVExtensionInt count = native_info->get_method_argument_count_func(instance, &p_method, &is_valid);
	if (r_is_valid) {
		*r_is_valid = is_valid != 0;
	}
	return (int)count;
}

Variant ScriptInstanceExtension::callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	Variant ret;
	if (!native_info->call_func) {
		return ret;
	}
	// Zeroed, so that a library that does not fill it reports success rather
	// than whatever the stack held.
	OVExtensionCallError error = { 0, 0, 0 };
	native_info->call_func(instance, &p_method, (const OVExtensionConstVariantPtr *)p_args, (OVExtensionInt)p_argcount, &ret, &error);
	r_error.error = (Callable::CallError::Error)error.error;
	r_error.argument = error.argument;
	r_error.expected = error.expected;
	return ret;
}

void ScriptInstanceExtension::notification(int p_notification, bool p_reversed) {
	if (native_info->notification_func) {
		native_info->notification_func(instance, p_notification, p_reversed);
	} else if (deprecated_native_info && deprecated_native_info->notification_func) {
		deprecated_native_info->notification_func(instance, p_notification);
	}
}

String ScriptInstanceExtension::to_string(bool *r_valid) {
	String text;
	if (!native_info->to_string_func) {
		return text;
	}
	OVExtensionBool is_valid = 0;
	native_info->to_string_func(instance, &is_valid, &text);
	if (r_valid) {
		*r_valid = is_valid != 0;
	}
	return text;
}

void ScriptInstanceExtension::refcount_incremented() {
	if (native_info->refcount_incremented_func) {
		native_info->refcount_incremented_func(instance);
	}
}

bool ScriptInstanceExtension::refcount_decremented() {
	if (native_info->refcount_decremented_func) {
		return native_info->refcount_decremented_func(instance);
	}
	// Without the callback the library keeps no references of its own, so
	// the object may die as usual; answering false would keep every
	// reference-counted object of such a library alive forever.
	return true;
}

Ref<Script> ScriptInstanceExtension::get_script() const {
	if (!native_info->get_script_func) {
		return Ref<Script>();
	}
	Object *script = (Object *)native_info->get_script_func(instance);
	return Ref<Script>(Object::cast_to<Script>(script));
}

bool ScriptInstanceExtension::is_placeholder() const {
	if (native_info->is_placeholder_func) {
		return native_info->is_placeholder_func(instance);
	}
	return false;
}

void ScriptInstanceExtension::property_set_fallback(const StringName &p_name, const Variant &p_value, bool *r_valid) {
	if (!native_info->set_fallback_func) {
		return;
	}
	const bool ok = native_info->set_fallback_func(instance, &p_name, &p_value);
	if (r_valid) {
		*r_valid = ok;
	}
}

Variant ScriptInstanceExtension::property_get_fallback(const StringName &p_name, bool *r_valid) {
	Variant ret;
	if (!native_info->get_fallback_func) {
		return ret;
	}
	const bool ok = native_info->get_fallback_func(instance, &p_name, &ret);
	if (r_valid) {
		*r_valid = ok;
	}
	return ret;
}

ScriptLanguage *ScriptInstanceExtension::get_language() {
	if (native_info->get_language_func) {
		return Object::cast_to<ScriptLanguage>((Object *)native_info->get_language_func(instance));
	}
	return nullptr;
}

ScriptInstanceExtension *ScriptInstanceExtension::create_from_info(const OVExtensionScriptInstanceInfo *p_info, OVExtensionScriptInstanceDataPtr p_instance_data) {
	OVExtensionScriptInstanceInfo3 *info = memnew(OVExtensionScriptInstanceInfo3());
	info->set_func = p_info->set_func;
	info->get_func = p_info->get_func;
	info->get_property_list_func = p_info->get_property_list_func;
	info->property_can_revert_func = p_info->property_can_revert_func;
	info->property_get_revert_func = p_info->property_get_revert_func;
	info->get_owner_func = p_info->get_owner_func;
	info->get_property_state_func = p_info->get_property_state_func;
	info->get_method_list_func = p_info->get_method_list_func;
	info->get_property_type_func = p_info->get_property_type_func;
	info->has_method_func = p_info->has_method_func;
	info->call_func = p_info->call_func;
	info->to_string_func = p_info->to_string_func;
	info->refcount_incremented_func = p_info->refcount_incremented_func;
	info->refcount_decremented_func = p_info->refcount_decremented_func;
	info->get_script_func = p_info->get_script_func;
	info->is_placeholder_func = p_info->is_placeholder_func;
	info->set_fallback_func = p_info->set_fallback_func;
	info->get_fallback_func = p_info->get_fallback_func;
	info->get_language_func = p_info->get_language_func;
	info->free_func = p_info->free_func;

	OVExtensionScriptInstanceInfoLegacy *legacy = memnew(OVExtensionScriptInstanceInfoLegacy);
	legacy->notification_func = p_info->notification_func;
	legacy->free_property_list_func = p_info->free_property_list_func;
	legacy->free_method_list_func = p_info->free_method_list_func;

	return memnew(ScriptInstanceExtension(info, true, legacy, p_instance_data));
}

ScriptInstanceExtension *ScriptInstanceExtension::create_from_info2(const OVExtensionScriptInstanceInfo2 *p_info, OVExtensionScriptInstanceDataPtr p_instance_data) {
	OVExtensionScriptInstanceInfo3 *info = memnew(OVExtensionScriptInstanceInfo3());
	info->set_func = p_info->set_func;
	info->get_func = p_info->get_func;
	info->get_property_list_func = p_info->get_property_list_func;
	info->property_can_revert_func = p_info->property_can_revert_func;
	info->property_get_revert_func = p_info->property_get_revert_func;
	info->get_owner_func = p_info->get_owner_func;
	info->get_property_state_func = p_info->get_property_state_func;
	info->get_method_list_func = p_info->get_method_list_func;
	info->get_property_type_func = p_info->get_property_type_func;
	info->has_method_func = p_info->has_method_func;
	info->call_func = p_info->call_func;
	info->notification_func = p_info->notification_func;
	info->to_string_func = p_info->to_string_func;
	info->refcount_incremented_func = p_info->refcount_incremented_func;
	info->refcount_decremented_func = p_info->refcount_decremented_func;
	info->get_script_func = p_info->get_script_func;
	info->is_placeholder_func = p_info->is_placeholder_func;
	info->set_fallback_func = p_info->set_fallback_func;
	info->get_fallback_func = p_info->get_fallback_func;
	info->get_language_func = p_info->get_language_func;
	info->free_func = p_info->free_func;

	OVExtensionScriptInstanceInfoLegacy *legacy = memnew(OVExtensionScriptInstanceInfoLegacy);
	legacy->free_property_list_func = p_info->free_property_list_func;
	legacy->free_method_list_func = p_info->free_method_list_func;

	return memnew(ScriptInstanceExtension(info, true, legacy, p_instance_data));
}

ScriptInstanceExtension::ScriptInstanceExtension(const OVExtensionScriptInstanceInfo3 *p_info, bool p_owns_info, OVExtensionScriptInstanceInfoLegacy *p_legacy, OVExtensionScriptInstanceDataPtr p_instance_data) :
		native_info(p_info),
		free_native_info(p_owns_info),
		deprecated_native_info(p_legacy),
		instance(p_instance_data) {
}

ScriptInstanceExtension::~ScriptInstanceExtension() {
	if (native_info->free_func) {
		native_info->free_func(instance);
	}
	if (free_native_info) {
		memdelete(const_cast<OVExtensionScriptInstanceInfo3 *>(native_info));
	}
	if (deprecated_native_info) {
		memdelete(deprecated_native_info);
	}
}

/*************************************************************************/
/*  Interface functions                                                  */
/*************************************************************************/

static OVExtensionScriptInstancePtr ovextension_script_instance_create(const OVExtensionScriptInstanceInfo *p_info, OVExtensionScriptInstanceDataPtr p_instance_data) {
	return (ScriptInstance *)ScriptInstanceExtension::create_from_info(p_info, p_instance_data);
}

static OVExtensionScriptInstancePtr ovextension_script_instance_create2(const OVExtensionScriptInstanceInfo2 *p_info, OVExtensionScriptInstanceDataPtr p_instance_data) {
	return (ScriptInstance *)ScriptInstanceExtension::create_from_info2(p_info, p_instance_data);
}

static OVExtensionScriptInstancePtr ovextension_script_instance_create3(const OVExtensionScriptInstanceInfo3 *p_info, OVExtensionScriptInstanceDataPtr p_instance_data) {
	return (ScriptInstance *)memnew(ScriptInstanceExtension(p_info, false, nullptr, p_instance_data));
}

static OVExtensionScriptInstancePtr ovextension_placeholder_script_instance_create(OVExtensionScriptLanguagePtr p_language, OVExtensionObjectPtr p_script, OVExtensionObjectPtr p_owner) {
	ScriptLanguage *language = Object::cast_to<ScriptLanguage>((Object *)p_language);
	Ref<Script> script = Ref<Script>(Object::cast_to<Script>((Object *)p_script));
	return (ScriptInstance *)memnew(PlaceHolderScriptInstance(language, script, (Object *)p_owner));
}

static void ovextension_placeholder_script_instance_update(OVExtensionScriptInstancePtr p_placeholder, OVExtensionConstTypePtr p_properties, OVExtensionConstTypePtr p_values) {
	ScriptInstance *instance = (ScriptInstance *)p_placeholder;
	PlaceHolderScriptInstance *placeholder = dynamic_cast<PlaceHolderScriptInstance *>(instance);
	if (placeholder == nullptr) {
		_err_print_error(__FUNCTION__, OVEXTENSION_SCRIPT_INSTANCE_SOURCE, __LINE__, "Parameter \"placeholder\" is null.", "Unable to update placeholder, expected a PlaceHolderScriptInstance but received an invalid type.");
		return;
	}

	const Array &properties = *(const Array *)p_properties;
	const Dictionary &values = *(const Dictionary *)p_values;

	List<PropertyInfo> property_list;
	for (int i = 0; i < properties.size(); i++) {
		const Variant &element = properties[i];
		Dictionary d;
		if (element.get_type() == Variant::DICTIONARY) {
			d = element;
		}
		property_list.push_back(PropertyInfo::from_dictionary(d));
	}

	HashMap<StringName, Variant> value_map;
	for (const Variant &key : values.get_key_list()) {
		const StringName name = (key.get_type() == Variant::STRING || key.get_type() == Variant::STRING_NAME) ? StringName(key) : StringName();
		value_map[name] = values[key];
	}

	placeholder->update(property_list, value_map);
}

static OVExtensionScriptInstanceDataPtr ovextension_object_get_script_instance(OVExtensionConstObjectPtr p_object, OVExtensionScriptLanguagePtr p_language) {
	if (p_object == nullptr || p_language == nullptr) {
		return nullptr;
	}
	const Object *object = (const Object *)p_object;
	ScriptInstance *script_instance = object->get_script_instance();
	if (script_instance == nullptr) {
		return nullptr;
	}
	if ((void *)script_instance->get_language() != p_language) {
		return nullptr;
	}
	// Only an instance that a library made carries instance data.
	ScriptInstanceExtension *extension_instance = dynamic_cast<ScriptInstanceExtension *>(script_instance);
	return extension_instance ? extension_instance->instance : nullptr;
}

static void ovextension_object_set_script_instance(OVExtensionObjectPtr p_object, OVExtensionScriptInstancePtr p_script_instance) {
	if (p_object == nullptr) {
		_err_print_error(__FUNCTION__, OVEXTENSION_SCRIPT_INSTANCE_SOURCE, __LINE__, "Parameter \"p_object\" is null.");
		return;
	}
	((Object *)p_object)->set_script_instance((ScriptInstance *)p_script_instance);
}

#define OVEXTENSION_REGISTER(m_name) OVExtension::register_interface_function(StringName(#m_name), (OVExtensionInterfaceFunctionPtr)&ovextension_##m_name)

void ovextension_register_script_instance_functions() {
	OVEXTENSION_REGISTER(script_instance_create);
	OVEXTENSION_REGISTER(script_instance_create2);
	OVEXTENSION_REGISTER(script_instance_create3);
	OVEXTENSION_REGISTER(placeholder_script_instance_create);
	OVEXTENSION_REGISTER(placeholder_script_instance_update);
	OVEXTENSION_REGISTER(object_get_script_instance);
	OVEXTENSION_REGISTER(object_set_script_instance);
}
