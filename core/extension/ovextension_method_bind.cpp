#include "core/extension/ovextension_method_bind.h"

#include "core/object/object.h"
#include "core/templates/local_vector.h"
#include "core/variant/variant_internal.h"

// Reports of the bind carry the extension object's source.
#define OVEXTENSION_SOURCE "core/extension/ovextension.cpp"

PropertyInfo ovextension_property_info_from_record(const OVExtensionPropertyInfo &p_record) {
	PropertyInfo info;
	info.type = Variant::Type(p_record.type);
	if (p_record.name) {
		info.name = String(*reinterpret_cast<const StringName *>(p_record.name));
	}
	if (p_record.class_name) {
		info.class_name = *reinterpret_cast<const StringName *>(p_record.class_name);
	}
	info.hint = PropertyHint(p_record.hint);
	if (p_record.hint_string) {
		info.hint_string = *reinterpret_cast<const String *>(p_record.hint_string);
	}
	info.usage = p_record.usage;
	return info;
}

// The payload of a value in its own layout, as the library's raw-pointer
// functions take it: null for NIL, the block of a pooled type, the array of a
// packed type, the object pointer of an object, the inline payload otherwise.
static void *_payload_pointer(Variant *p_value) {
	const Variant::Type type = p_value->get_type();
	if ((uint32_t)type >= (uint32_t)Variant::VARIANT_MAX) {
		_err_print_error("get_opaque_pointer", "core/variant/variant_internal.h", __LINE__, "Method/function failed. Returning: nullptr");
		return nullptr;
	}
	if (type == Variant::OBJECT) {
		return &VariantInternal::get_obj_data(p_value)->obj;
	}
	return VariantInternal::get_opaque_pointer(p_value);
}

void *OVExtensionMethodBind::_get_instance(Object *p_object) const {
	if (is_static() || p_object == nullptr) {
		return nullptr;
	}
	return p_object->_get_extension_instance();
}

Variant::Type OVExtensionMethodBind::_gen_argument_type(int p_arg) const {
	if (p_arg < 0) {
		return return_value_info.type;
	}
	// An index past the arguments has no type.
	if ((uint32_t)p_arg >= argument_count || p_arg >= arguments_info.size()) {
		return Variant::NIL;
	}
	return arguments_info.get(p_arg).type;
}

PropertyInfo OVExtensionMethodBind::_gen_argument_type_info(int p_arg) const {
	if (p_arg < 0) {
		return return_value_info;
	}
	if ((uint32_t)p_arg >= argument_count || p_arg >= arguments_info.size()) {
		return PropertyInfo();
	}
	return arguments_info.get(p_arg);
}

Variant OVExtensionMethodBind::call(Object *p_object, const Variant **p_args, int p_arg_count, Callable::CallError &r_error) const {
	Variant ret;
	OVExtensionCallError error = { OVEXTENSION_CALL_OK, 0, 0 };
	if (call_func == nullptr) {
		// A library that registered only the raw-pointer form.
		_err_print_error(FUNCTION_STR, OVEXTENSION_SOURCE, __LINE__, "Parameter \"call_func\" is null.");
		r_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
		return ret;
	}
	call_func(method_userdata, _get_instance(p_object), reinterpret_cast<const OVExtensionConstVariantPtr *>(p_args), p_arg_count, &ret, &error);
	r_error.error = Callable::CallError::Error(error.error);
	r_error.argument = error.argument;
	r_error.expected = error.expected;
	return ret;
}

void OVExtensionMethodBind::validated_call(Object *p_object, const Variant **p_args, Variant *r_ret) const {
	if (vararg) {
		_err_print_error(FUNCTION_STR, OVEXTENSION_SOURCE, __LINE__, "Condition \"vararg\" is true.", "Vararg methods don't have validated call support. This is most likely an engine bug.");
		return;
	}
	if (ptrcall_func == nullptr) {
		_err_print_error(FUNCTION_STR, OVEXTENSION_SOURCE, __LINE__, "Parameter \"ptrcall_func\" is null.");
		return;
	}
	void *instance = _get_instance(p_object);

	const void *stack_args[STACK_ARGUMENTS];
	LocalVector<const void *> heap_args;
	const void **args = stack_args;
	if (argument_count > STACK_ARGUMENTS) {
		heap_args.resize(argument_count);
		args = heap_args.ptr();
	}
	for (uint32_t i = 0; i < argument_count; i++) {
		args[i] = _payload_pointer(const_cast<Variant *>(p_args[i]));
	}

	if (r_ret == nullptr) {
		ptrcall_func(method_userdata, instance, args, nullptr);
		return;
	}
	VariantInternal::initialize(r_ret, return_value_info.type);
	void *ret_ptr = return_value_info.type == Variant::NIL ? (void *)r_ret : _payload_pointer(r_ret);
	ptrcall_func(method_userdata, instance, args, ret_ptr);

	if (r_ret->get_type() == Variant::OBJECT) {
		Variant::ObjData *data = VariantInternal::get_obj_data(r_ret);
		if (data->obj != nullptr) {
			// The library wrote only the pointer.
			data->id = data->obj->get_instance_id();
		}
	}
}

void OVExtensionMethodBind::ptrcall(Object *p_object, const void **p_args, void *r_ret) const {
	if (vararg) {
		_err_print_error(FUNCTION_STR, OVEXTENSION_SOURCE, __LINE__, "Condition \"vararg\" is true.", "Vararg methods don't have ptrcall support. This is most likely an engine bug.");
		return;
	}
	if (ptrcall_func == nullptr) {
		_err_print_error(FUNCTION_STR, OVEXTENSION_SOURCE, __LINE__, "Parameter \"ptrcall_func\" is null.");
		return;
	}
	ptrcall_func(method_userdata, _get_instance(p_object), p_args, r_ret);
}

void OVExtensionMethodBind::update(const OVExtensionBoundMethodInfo *p_method_info) {
	method_userdata = p_method_info->method_userdata;
	call_func = p_method_info->call_func;
	ptrcall_func = p_method_info->ptrcall_func;
	set_name(*reinterpret_cast<const StringName *>(p_method_info->name));

	if (p_method_info->has_return_value && p_method_info->return_value_info) {
		return_value_info = ovextension_property_info_from_record(*p_method_info->return_value_info);
		return_value_metadata = p_method_info->return_value_metadata;
	}

	arguments_info.clear();
	arguments_metadata.clear();
	for (uint32_t i = 0; i < p_method_info->argument_count; i++) {
		arguments_info.push_back(ovextension_property_info_from_record(p_method_info->arguments_info[i]));
		arguments_metadata.push_back(p_method_info->arguments_metadata ? p_method_info->arguments_metadata[i] : 0);
	}

	const uint32_t flags = p_method_info->method_flags;
	set_hint_flags(flags);
	argument_count = p_method_info->argument_count;
	vararg = (flags & OVEXTENSION_METHOD_FLAG_VARARG) != 0;
	_set_returns(p_method_info->has_return_value != 0);
	_set_const((flags & OVEXTENSION_METHOD_FLAG_CONST) != 0);
	_set_static((flags & OVEXTENSION_METHOD_FLAG_STATIC) != 0);
	_generate_argument_types(argument_count);

	Vector<Variant> defargs;
	defargs.resize(p_method_info->default_argument_count);
	for (uint32_t i = 0; i < p_method_info->default_argument_count; i++) {
		defargs.write[i] = *reinterpret_cast<const Variant *>(p_method_info->default_arguments[i]);
	}
	set_default_arguments(defargs);
}

int32_t OVExtensionMethodBind::get_argument_metadata(int p_arg) const {
	if (p_arg < 0) {
		return return_value_metadata;
	}
	if (p_arg >= arguments_metadata.size()) {
		return 0;
	}
	return arguments_metadata.get(p_arg);
}

OVExtensionMethodBind::OVExtensionMethodBind(const OVExtensionBoundMethodInfo *p_method_info) {
	return_value_info.usage = PROPERTY_USAGE_DEFAULT;
	update(p_method_info);
}

OVExtensionMethodBind::~OVExtensionMethodBind() {
}
