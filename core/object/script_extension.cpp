#include "core/object/script_extension.h"

#include "core/object/script_instance.h"

bool ScriptExtension::editor_can_reload_from_file() {
	bool ret = false;
	_ovvirtual__editor_can_reload_from_file_call(ret);
	return ret;
}

void ScriptExtension::_placeholder_erased(PlaceHolderScriptInstance *p_placeholder) {
	_ovvirtual__placeholder_erased_call(OVExtensionPtr<void>(p_placeholder));
}

bool ScriptExtension::can_instantiate() const {
	bool ret = false;
	_ovvirtual__can_instantiate_call(ret);
	return ret;
}

Ref<Script> ScriptExtension::get_base_script() const {
	Ref<Script> ret;
	_ovvirtual__get_base_script_call(ret);
	return ret;
}

StringName ScriptExtension::get_global_name() const {
	StringName ret;
	_ovvirtual__get_global_name_call(ret);
	return ret;
}

bool ScriptExtension::inherits_script(const Ref<Script> &p_script) const {
	bool ret = false;
	_ovvirtual__inherits_script_call(p_script, ret);
	return ret;
}

StringName ScriptExtension::get_instance_base_type() const {
	StringName ret;
	_ovvirtual__get_instance_base_type_call(ret);
	return ret;
}

ScriptInstance *ScriptExtension::instance_create(Object *p_this) {
	OVExtensionPtr<void> ret;
	_ovvirtual__instance_create_call(p_this, ret);
	return static_cast<ScriptInstance *>(ret.data);
}

PlaceHolderScriptInstance *ScriptExtension::placeholder_instance_create(Object *p_this) {
	OVExtensionPtr<void> ret;
	_ovvirtual__placeholder_instance_create_call(p_this, ret);
	return static_cast<PlaceHolderScriptInstance *>(ret.data);
}

bool ScriptExtension::instance_has(const Object *p_this) const {
	bool ret = false;
	_ovvirtual__instance_has_call(p_this, ret);
	return ret;
}

bool ScriptExtension::has_source_code() const {
	bool ret = false;
	_ovvirtual__has_source_code_call(ret);
	return ret;
}

String ScriptExtension::get_source_code() const {
	String ret;
	_ovvirtual__get_source_code_call(ret);
	return ret;
}

void ScriptExtension::set_source_code(const String &p_code) {
	_ovvirtual__set_source_code_call(p_code);
}

Error ScriptExtension::reload(bool p_keep_state) {
	Error ret = OK;
	_ovvirtual__reload_call(p_keep_state, ret);
	return ret;
}

bool ScriptExtension::has_method(const StringName &p_method) const {
	bool ret = false;
	_ovvirtual__has_method_call(p_method, ret);
	return ret;
}

bool ScriptExtension::has_static_method(const StringName &p_method) const {
	bool ret = false;
	_ovvirtual__has_static_method_call(p_method, ret);
	return ret;
}

int ScriptExtension::get_script_method_argument_count(const StringName &p_method, bool *r_is_valid) const {
	Variant ret;
	if (_ovvirtual__get_script_method_argument_count_call(p_method, ret) && ret.get_type() == Variant::INT) {
		if (r_is_valid) {
			*r_is_valid = true;
		}
		return ret;
	}
	// No integer answer: the count of the method's description.
	return Script::get_script_method_argument_count(p_method, r_is_valid);
}

MethodInfo ScriptExtension::get_method_info(const StringName &p_method) const {
	Dictionary ret;
	_ovvirtual__get_method_info_call(p_method, ret);
	return MethodInfo::from_dictionary(ret);
}

bool ScriptExtension::is_tool() const {
	bool ret = false;
	_ovvirtual__is_tool_call(ret);
	return ret;
}

bool ScriptExtension::is_valid() const {
	bool ret = false;
	_ovvirtual__is_valid_call(ret);
	return ret;
}

bool ScriptExtension::is_abstract() const {
	bool ret = false;
	_ovvirtual__is_abstract_call(ret);
	return ret;
}

ScriptLanguage *ScriptExtension::get_language() const {
	ScriptLanguage *ret = nullptr;
	_ovvirtual__get_language_call(ret);
	return ret;
}

bool ScriptExtension::has_script_signal(const StringName &p_signal) const {
	bool ret = false;
	_ovvirtual__has_script_signal_call(p_signal, ret);
	return ret;
}

void ScriptExtension::get_script_signal_list(List<MethodInfo> *r_signals) const {
	TypedArray<Dictionary> ret;
	_ovvirtual__get_script_signal_list_call(ret);
	for (int i = 0; i < ret.size(); i++) {
		r_signals->push_back(MethodInfo::from_dictionary(ret[i]));
	}
}

bool ScriptExtension::get_property_default_value(const StringName &p_property, Variant &r_value) const {
	bool has_default = false;
	_ovvirtual__has_property_default_value_call(p_property, has_default);
	if (!has_default) {
		return false;
	}
	Variant ret;
	_ovvirtual__get_property_default_value_call(p_property, ret);
	r_value = ret;
	return true;
}

void ScriptExtension::update_exports() {
	_ovvirtual__update_exports_call();
}

void ScriptExtension::get_script_method_list(List<MethodInfo> *p_list) const {
	TypedArray<Dictionary> ret;
	_ovvirtual__get_script_method_list_call(ret);
	for (int i = 0; i < ret.size(); i++) {
		p_list->push_back(MethodInfo::from_dictionary(ret[i]));
	}
}

void ScriptExtension::get_script_property_list(List<PropertyInfo> *p_list) const {
	TypedArray<Dictionary> ret;
	_ovvirtual__get_script_property_list_call(ret);
	for (int i = 0; i < ret.size(); i++) {
		p_list->push_back(PropertyInfo::from_dictionary(ret[i]));
	}
}

int ScriptExtension::get_member_line(const StringName &p_member) const {
	int ret = 0;
	_ovvirtual__get_member_line_call(p_member, ret);
	return ret;
}

void ScriptExtension::get_constants(HashMap<StringName, Variant> *p_constants) {
	Dictionary ret;
	_ovvirtual__get_constants_call(ret);
	for (const Variant &key : ret.keys()) {
		(*p_constants)[key.operator StringName()] = ret[key];
	}
}

void ScriptExtension::get_members(HashSet<StringName> *p_members) {
	TypedArray<StringName> ret;
	_ovvirtual__get_members_call(ret);
	for (int i = 0; i < ret.size(); i++) {
		p_members->insert(ret[i]);
	}
}

bool ScriptExtension::is_placeholder_fallback_enabled() const {
	bool ret = false;
	_ovvirtual__is_placeholder_fallback_enabled_call(ret);
	return ret;
}

Variant ScriptExtension::get_rpc_config() const {
	Variant ret;
	_ovvirtual__get_rpc_config_call(ret);
	return ret;
}
