#include "core/extension/ovextension_method_bind.h"

PropertyInfo ovextension_property_info_from_record(const OVExtensionPropertyInfo &p_record) {
	PropertyInfo info;
	info.type = Variant::Type(p_record.type);
	info.name = String(*reinterpret_cast<const StringName *>(p_record.name));
	info.class_name = *reinterpret_cast<const StringName *>(p_record.class_name);
	info.hint = PropertyHint(p_record.hint);
	info.hint_string = *reinterpret_cast<const String *>(p_record.hint_string);
	info.usage = p_record.usage;
	return info;
}

void *OVExtensionMethodBind::_get_instance(Object *p_object) const {
	return nullptr;
}

Variant::Type OVExtensionMethodBind::_gen_argument_type(int p_arg) const {
	return Variant::NIL;
}

PropertyInfo OVExtensionMethodBind::_gen_argument_type_info(int p_arg) const {
	return PropertyInfo();
}

Variant OVExtensionMethodBind::call(Object *p_object, const Variant **p_args, int p_arg_count, Callable::CallError &r_error) const {
	return Variant();
}

void OVExtensionMethodBind::validated_call(Object *p_object, const Variant **p_args, Variant *r_ret) const {
}

void OVExtensionMethodBind::ptrcall(Object *p_object, const void **p_args, void *r_ret) const {
}

void OVExtensionMethodBind::update(const OVExtensionBoundMethodInfo *p_method_info) {
}

int32_t OVExtensionMethodBind::get_argument_metadata(int p_arg) const {
	return 0;
}

OVExtensionMethodBind::OVExtensionMethodBind(const OVExtensionBoundMethodInfo *p_method_info) {
	update(p_method_info);
}

OVExtensionMethodBind::~OVExtensionMethodBind() {
}
