#include "modules/ovscript/ovscript_instance.h"

bool OVScriptInstance::set(const StringName &p_name, const Variant &p_value) {
	return false;
}

bool OVScriptInstance::get(const StringName &p_name, Variant &r_ret) const {
	return false;
}

void OVScriptInstance::get_property_list(List<PropertyInfo> *p_properties) const {
}

Variant::Type OVScriptInstance::get_property_type(const StringName &p_name, bool *r_is_valid) const {
	if (r_is_valid) {
		*r_is_valid = false;
	}
	return Variant::NIL;
}

void OVScriptInstance::validate_property(PropertyInfo &p_property) const {
}

bool OVScriptInstance::property_can_revert(const StringName &p_name) const {
	return false;
}

bool OVScriptInstance::property_get_revert(const StringName &p_name, Variant &r_ret) const {
	return false;
}

void OVScriptInstance::get_method_list(List<MethodInfo> *p_list) const {
}

bool OVScriptInstance::has_method(const StringName &p_method) const {
	return false;
}

int OVScriptInstance::get_method_argument_count(const StringName &p_method, bool *r_is_valid) const {
	if (r_is_valid) {
		*r_is_valid = false;
	}
	return 0;
}

Variant OVScriptInstance::callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	r_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
	return Variant();
}

void OVScriptInstance::notification(int p_notification, bool p_reversed) {
}

String OVScriptInstance::to_string(bool *r_valid) {
	if (r_valid) {
		*r_valid = false;
	}
	return String();
}

Ref<Script> OVScriptInstance::get_script() const {
	return script;
}

Variant OVScriptInstance::get_rpc_config() const {
	return script.is_valid() ? script->get_rpc_config() : Variant();
}

ScriptLanguage *OVScriptInstance::get_language() {
	return OVScriptLanguage::get_singleton();
}

OVScriptInstance::~OVScriptInstance() {
}
