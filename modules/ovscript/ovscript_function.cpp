#include "modules/ovscript/ovscript_function.h"

bool OVScriptDataType::accepts(const Variant &p_value, bool p_allow_conversion) const {
	return kind == ANY_VALUE;
}

bool OVScriptDataType::can_contain_object() const {
	return true;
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
	return Variant();
}

void OVScriptFunction::update_table_pointers() {
}

Variant OVScriptFunction::call(OVScriptInstance *p_instance, const Variant **p_args, int p_argcount, Callable::CallError &r_err, ResumeState *p_state) {
	r_err.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
	return Variant();
}

OVScriptFunction::OVScriptFunction() {
}

OVScriptFunction::~OVScriptFunction() {
	for (OVScriptFunction *lambda : lambda_functions) {
		memdelete(lambda);
	}
}
