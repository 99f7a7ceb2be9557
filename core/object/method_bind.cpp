#include "core/object/method_bind.h"

#include "core/os/memory.h"

// Bindings are created while classes register, on one thread at a time.
static int last_method_id = 0;

MethodBind::MethodBind() {
	method_id = last_method_id++;
}

MethodBind::~MethodBind() {
	if (argument_types) {
		memdelete_arr(argument_types);
	}
}

void MethodBind::set_name(const StringName &p_name) {
	name = p_name;
}

uint32_t MethodBind::get_hint_flags() const {
	return hint_flags | (is_const() ? METHOD_FLAG_CONST : 0) | (is_vararg() ? METHOD_FLAG_VARARG : 0) | (is_static() ? METHOD_FLAG_STATIC : 0);
}

void MethodBind::set_default_arguments(const Vector<Variant> &p_defargs) {
	default_arguments = p_defargs;
	default_argument_count = default_arguments.size();
}

Variant MethodBind::get_default_argument(int p_arg) const {
	const int idx = p_arg - (argument_count - default_argument_count);
	if (idx < 0 || idx >= default_argument_count) {
		return Variant();
	}
	return default_arguments[idx];
}

void MethodBind::_generate_argument_types(int p_count) {
	set_argument_count(p_count);
	if (argument_types) {
		memdelete_arr(argument_types);
		argument_types = nullptr;
	}
	Variant::Type *argt = memnew_arr(Variant::Type, p_count + 1);
	argument_types = argt;
	if (argt == nullptr) {
		return; // Reported by the memory layer; type queries then give NIL.
	}
	argt[0] = _gen_argument_type(-1);
	for (int i = 0; i < p_count; i++) {
		argt[i + 1] = _gen_argument_type(i);
	}
}

PropertyInfo MethodBind::get_argument_info(int p_argument) const {
	ERR_FAIL_INDEX_V(p_argument, get_argument_count(), PropertyInfo());
	return _gen_argument_type_info(p_argument);
}

PropertyInfo MethodBind::get_return_info() const {
	return _gen_argument_type_info(-1);
}

uint32_t MethodBind::get_hash() const {
	MethodInfo mi;
	mi.return_val = get_return_info();
	mi.flags = get_hint_flags();
	for (int i = 0; i < get_argument_count(); i++) {
		mi.arguments.push_back(_gen_argument_type_info(i));
	}
	mi.default_arguments = default_arguments;
	return mi.get_compatibility_hash();
}

const Variant **MethodBind::_prepare_call_arguments(const Variant **p_args, int p_arg_count, const Variant **p_scratch, Callable::CallError &r_error) const {
	r_error.error = Callable::CallError::CALL_OK;
	const int count = argument_count;
	if (p_arg_count >= count) {
		// Values beyond the parameters are ignored.
		return count == 0 ? p_scratch : p_args;
	}
	if (count - p_arg_count > default_argument_count) {
		r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
		r_error.expected = count;
		return nullptr;
	}
	for (int i = 0; i < p_arg_count; i++) {
		p_scratch[i] = p_args[i];
	}
	// Default i belongs to argument count - default count + i.
	const Variant *defaults = default_arguments.ptr();
	for (int i = p_arg_count; i < count; i++) {
		p_scratch[i] = &defaults[default_argument_count - count + i];
	}
	return p_scratch;
}

PropertyInfo MethodBindVarArgBase::_gen_vararg_argument_info(int p_arg) const {
	if (p_arg < method_info.arguments.size()) {
		return method_info.arguments[p_arg];
	}
	PropertyInfo info;
	info.name = "arg_" + String::num_int64(p_arg);
	info.usage = PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT;
	return info;
}

void MethodBindVarArgBase::_init_vararg(const MethodInfo &p_info, bool p_return_nil_is_variant) {
	method_info = p_info;
	if (p_return_nil_is_variant) {
		method_info.return_val.usage |= PROPERTY_USAGE_NIL_IS_VARIANT;
	}
	_generate_argument_types(method_info.arguments.size());
}
