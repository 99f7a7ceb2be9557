// The built-in method registry: its tables, their creation and clean-up, the
// registration of one method, the dynamic calls and every query over the
// method, constant and enumeration tables.

#include "core/variant/variant_call.h"

#include "core/object/method_info.h"
#include "core/object/object.h"
#include "core/variant/builtin_method_binders.h"
#include "core/variant/variant_internal.h"

VariantBuiltInConstantData *builtin_constants = nullptr;
VariantBuiltInEnumData *builtin_enums = nullptr;
VariantBuiltInMethodMap *builtin_method_info = nullptr;
List<StringName> *builtin_method_names = nullptr;
VariantBuiltInCompatMethodMap *builtin_compat_method_info = nullptr;

// The reports of the queries carry fixed line numbers: callers and tools match
// them, so they do not move with edits of this file.
#define BUILTIN_FAIL_TYPE_V(m_line, m_retval)                                                                                \
	if ((unsigned int)p_type >= (unsigned int)Variant::VARIANT_MAX) [[unlikely]] {                                         \
		_err_print_index_error(FUNCTION_STR, __FILE__, m_line, (int64_t)p_type, Variant::VARIANT_MAX, "p_type", "Variant::VARIANT_MAX"); \
		return m_retval;                                                                                                   \
	} else                                                                                                                 \
		((void)0)

#define BUILTIN_FAIL_TYPE(m_line)                                                                                            \
	if ((unsigned int)p_type >= (unsigned int)Variant::VARIANT_MAX) [[unlikely]] {                                         \
		_err_print_index_error(FUNCTION_STR, __FILE__, m_line, (int64_t)p_type, Variant::VARIANT_MAX, "p_type", "Variant::VARIANT_MAX"); \
		return;                                                                                                            \
	} else                                                                                                                 \
		((void)0)

#define BUILTIN_FAIL_NULL_METHOD_V(m_line, m_retval)                                           \
	if (method == nullptr) [[unlikely]] {                                                   \
		_err_print_error(FUNCTION_STR, __FILE__, m_line, "Parameter \"method\" is null."); \
		return m_retval;                                                                    \
	} else                                                                                  \
		((void)0)

namespace {

_FORCE_INLINE_ const VariantBuiltInMethodInfo *find_method(Variant::Type p_type, const StringName &p_method) {
	if (builtin_method_info == nullptr) [[unlikely]] {
		return nullptr;
	}
	return builtin_method_info[p_type].getptr(p_method);
}

_FORCE_INLINE_ void set_too_few(const VariantBuiltInMethodInfo &p_info, Callable::CallError &r_error) {
	r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
	r_error.argument = 0;
	r_error.expected = p_info.argument_count;
}

// The argument count check of the dynamic calls: at least the parameters without defaults.
_FORCE_INLINE_ bool enough_arguments(const VariantBuiltInMethodInfo &p_info, int p_argcount) {
	return p_info.is_vararg || p_argcount >= p_info.argument_count - (int)p_info.default_arguments.size();
}

// The record that a dynamic call runs, or null with the call error set: an
// unknown name, a record without the flag the call needs (p_flag, when given;
// p_flag_error then), or fewer arguments than the parameters without defaults.
_FORCE_INLINE_ const VariantBuiltInMethodInfo *method_to_call(Variant::Type p_type, const StringName &p_method, int p_argcount, bool VariantBuiltInMethodInfo::*p_flag, Callable::CallError::Error p_flag_error, Callable::CallError &r_error) {
	r_error.error = Callable::CallError::CALL_OK;
	const VariantBuiltInMethodInfo *info = find_method(p_type, p_method);
	if (info == nullptr) [[unlikely]] {
		r_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
		return nullptr;
	}
	if (p_flag != nullptr && !(info->*p_flag)) {
		r_error.error = p_flag_error;
		return nullptr;
	}
	if (!enough_arguments(*info, p_argcount)) [[unlikely]] {
		set_too_few(*info, r_error);
		return nullptr;
	}
	return info;
}

} // namespace

/* Binder support. */

Vector<Variant> _make_default_arguments(const Variant *p_values, int p_count) {
	Vector<Variant> list;
	list.resize(p_count);
	Variant *w = list.ptrw();
	for (int i = 0; i < p_count; i++) {
		w[i] = p_values[i];
	}
	return list;
}

bool builtin_bind::choose_arguments(const Variant **p_args, int p_argcount, const Vector<Variant> &p_defvals, int p_expected, const Variant **r_chosen, Callable::CallError &r_error) {
	const int defcount = (int)p_defvals.size();
	const int first_default = p_expected - defcount;
	for (int i = 0; i < p_expected; i++) {
		if (i < p_argcount) {
			r_chosen[i] = p_args[i];
		} else if (i >= first_default) {
			r_chosen[i] = &p_defvals[i - first_default];
		} else {
			// Neither given nor covered by a default: refuse, never read past the list.
			r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
			r_error.argument = 0;
			r_error.expected = p_expected;
			return false;
		}
	}
	return true;
}

/* The record. */

MethodInfo VariantBuiltInMethodInfo::get_method_info(const StringName &p_name) const {
	MethodInfo mi;
	mi.name = p_name;

	if (has_return_type) {
		mi.return_val.type = return_type;
		if (return_type == Variant::NIL) {
			mi.return_val.usage |= PROPERTY_USAGE_NIL_IS_VARIANT;
		}
	}

	mi.flags = METHOD_FLAG_NORMAL;
	if (is_const) {
		mi.flags |= METHOD_FLAG_CONST;
	}
	if (is_vararg) {
		mi.flags |= METHOD_FLAG_VARARG;
	}
	if (is_static) {
		mi.flags |= METHOD_FLAG_STATIC;
	}

	for (int i = 0; i < argument_count; i++) {
		PropertyInfo pi;
		pi.name = "arg" + String::num_int64(i + 1);
		pi.type = get_argument_type(i);
		if (pi.type == Variant::NIL) {
			pi.usage |= PROPERTY_USAGE_NIL_IS_VARIANT;
		}
		mi.arguments.push_back(pi);
	}

	mi.default_arguments = default_arguments;
	return mi;
}

uint32_t VariantBuiltInMethodInfo::get_hash() const {
	uint32_t hash = hash_murmur3_one_32(is_const);
	hash = hash_murmur3_one_32(is_static, hash);
	hash = hash_murmur3_one_32(is_vararg, hash);
	hash = hash_murmur3_one_32(has_return_type, hash);
	if (has_return_type) {
		hash = hash_murmur3_one_32(return_type, hash);
	}
	hash = hash_murmur3_one_32(argument_count, hash);
	for (int i = 0; i < argument_count; i++) {
		hash = hash_murmur3_one_32(get_argument_type(i), hash);
	}
	return hash_fmix32(hash);
}

/* Registration. */

void register_builtin_method(Variant::Type p_type, const StringName &p_name, const VariantBuiltInMethodInfo &p_info) {
	ERR_FAIL_INDEX(p_type, Variant::VARIANT_MAX);
	ERR_FAIL_NULL(builtin_method_info);
	const StringName &name = p_name;
	if (builtin_method_info[p_type].has(name)) {
		_err_print_error(FUNCTION_STR, __FILE__, 1382, "Condition \"builtin_method_info[T::get_base_type()].has(name)\" is true.");
		return;
	}
	builtin_method_info[p_type].insert(name, p_info);
	builtin_method_names[p_type].push_back(name);
}

void register_builtin_compat_method(Variant::Type p_type, const StringName &p_name, const VariantBuiltInMethodInfo &p_info) {
	ERR_FAIL_INDEX(p_type, Variant::VARIANT_MAX);
	ERR_FAIL_NULL(builtin_method_info);
	const StringName &name = p_name;
	if (!builtin_method_info[p_type].has(name)) {
		_err_print_error(FUNCTION_STR, __FILE__, 1400, "Condition \"!builtin_method_info[T::get_base_type()].has(name)\" is true.");
		return;
	}
	LocalVector<VariantBuiltInMethodInfo> *list = builtin_compat_method_info[p_type].getptr(name);
	if (list == nullptr) {
		list = &builtin_compat_method_info[p_type].insert(name, LocalVector<VariantBuiltInMethodInfo>())->value;
	}
	list->push_back(p_info);
}

void register_builtin_constant(Variant::Type p_type, const StringName &p_name, int64_t p_value) {
	ERR_FAIL_INDEX(p_type, Variant::VARIANT_MAX);
	ERR_FAIL_NULL(builtin_constants);
	VariantBuiltInConstantData &cd = builtin_constants[p_type];
	ERR_FAIL_COND_MSG(cd.value.has(p_name) || cd.variant_value.has(p_name), "Constant '" + String(p_name) + "' of type '" + Variant::get_type_name(p_type) + "' is already registered.");
	cd.value.insert(p_name, p_value);
}

void register_builtin_value_constant(Variant::Type p_type, const StringName &p_name, const Variant &p_value) {
	ERR_FAIL_INDEX(p_type, Variant::VARIANT_MAX);
	ERR_FAIL_NULL(builtin_constants);
	VariantBuiltInConstantData &cd = builtin_constants[p_type];
	ERR_FAIL_COND_MSG(cd.value.has(p_name) || cd.variant_value.has(p_name), "Constant '" + String(p_name) + "' of type '" + Variant::get_type_name(p_type) + "' is already registered.");
	cd.variant_value.insert(p_name, p_value);
}

void register_builtin_enum_constant(Variant::Type p_type, const StringName &p_enum, const StringName &p_name, int32_t p_value) {
	ERR_FAIL_INDEX(p_type, Variant::VARIANT_MAX);
	ERR_FAIL_NULL(builtin_enums);
	VariantBuiltInEnumData &ed = builtin_enums[p_type];
	ERR_FAIL_COND_MSG(ed.value_to_enum.has(p_name), "Enum constant '" + String(p_name) + "' of type '" + Variant::get_type_name(p_type) + "' is already registered.");
	HashMap<StringName, int32_t> *values = ed.enums.getptr(p_enum);
	if (values == nullptr) {
		values = &ed.enums.insert(p_enum, HashMap<StringName, int32_t>())->value;
	}
	values->insert(p_name, p_value);
	ed.value_to_enum.insert(p_name, p_enum);
	register_builtin_constant(p_type, p_name, p_value);
}

void register_builtin_methods_string() {
	builtin_constants = memnew_arr(VariantBuiltInConstantData, Variant::VARIANT_MAX);
	builtin_enums = memnew_arr(VariantBuiltInEnumData, Variant::VARIANT_MAX);
	builtin_method_info = memnew_arr(VariantBuiltInMethodMap, Variant::VARIANT_MAX);
	builtin_method_names = memnew_arr(List<StringName>, Variant::VARIANT_MAX);
	builtin_compat_method_info = memnew_arr(VariantBuiltInCompatMethodMap, Variant::VARIANT_MAX);

	register_string_methods_editing();
	register_string_methods_conversion();
}


void register_builtin_methods() {
	register_builtin_methods_string();
	register_builtin_methods_math();
	register_builtin_methods_misc();
	register_builtin_methods_array();
	register_builtin_constants();
}

void unregister_builtin_methods() {
	if (builtin_method_names) {
		memdelete_arr(builtin_method_names);
		builtin_method_names = nullptr;
	}
	if (builtin_method_info) {
		memdelete_arr(builtin_method_info);
		builtin_method_info = nullptr;
	}
	if (builtin_compat_method_info) {
		memdelete_arr(builtin_compat_method_info);
		builtin_compat_method_info = nullptr;
	}
	if (builtin_constants) {
		memdelete_arr(builtin_constants);
		builtin_constants = nullptr;
	}
	if (builtin_enums) {
		memdelete_arr(builtin_enums);
		builtin_enums = nullptr;
	}
}

/* Dynamic calls. */

void Variant::callp(const StringName &p_method, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error) {
	if (type == Variant::OBJECT) {
		Object *obj = get_validated_object();
		if (obj == nullptr) {
			r_error.error = Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL;
			return;
		}
		r_ret = obj->callp(p_method, p_args, p_argcount, r_error);
		return;
	}

	const VariantBuiltInMethodInfo *info = method_to_call(type, p_method, p_argcount, nullptr, Callable::CallError::CALL_OK, r_error);
	if (info != nullptr) [[likely]] {
		info->call(this, p_args, p_argcount, r_ret, info->default_arguments, r_error);
	}
}

void Variant::call_const(const StringName &p_method, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error) {
	if (type == Variant::OBJECT) {
		Object *obj = get_validated_object();
		if (obj == nullptr) {
			r_error.error = Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL;
			return;
		}
		r_ret = obj->callp_const(p_method, p_args, p_argcount, r_error);
		return;
	}

	const VariantBuiltInMethodInfo *info = method_to_call(type, p_method, p_argcount, &VariantBuiltInMethodInfo::is_const, Callable::CallError::CALL_ERROR_METHOD_NOT_CONST, r_error);
	if (info != nullptr) [[likely]] {
		info->call(this, p_args, p_argcount, r_ret, info->default_arguments, r_error);
	}
}

void Variant::call_static(Variant::Type p_type, const StringName &p_method, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error) {
	r_error.error = Callable::CallError::CALL_OK;
	// The type may come from a native extension: an unknown type has no methods.
	if ((unsigned int)p_type >= (unsigned int)Variant::VARIANT_MAX) [[unlikely]] {
		r_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
		return;
	}
	const VariantBuiltInMethodInfo *info = method_to_call(p_type, p_method, p_argcount, &VariantBuiltInMethodInfo::is_static, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL, r_error);
	if (info != nullptr) [[likely]] {
		info->call(nullptr, p_args, p_argcount, r_ret, info->default_arguments, r_error);
	}
}

void Variant::get_method_list(List<MethodInfo> *p_list) const {
	if (type == Variant::OBJECT) {
		Object *obj = get_validated_object();
		if (obj) {
			obj->get_method_list(p_list);
		}
		return;
	}
	if (builtin_method_names == nullptr) {
		return;
	}
	for (const StringName &name : builtin_method_names[type]) {
		const VariantBuiltInMethodInfo *method = builtin_method_info[type].getptr(name);
		ERR_CONTINUE(!method);
		p_list->push_back(method->get_method_info(name));
	}
}

/* Method queries. */

bool Variant::has_builtin_method(Variant::Type p_type, const StringName &p_method) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, false);
	return find_method(p_type, p_method) != nullptr;
}

Variant::ValidatedBuiltInMethod Variant::get_validated_builtin_method(Variant::Type p_type, const StringName &p_method) {
	BUILTIN_FAIL_TYPE_V(1521, nullptr);
	const VariantBuiltInMethodInfo *method = find_method(p_type, p_method);
	BUILTIN_FAIL_NULL_METHOD_V(1523, nullptr);
	return method->validated_call;
}

Variant::PTRBuiltInMethod Variant::get_ptr_builtin_method(Variant::Type p_type, const StringName &p_method) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, nullptr);
	const VariantBuiltInMethodInfo *method = find_method(p_type, p_method);
	ERR_FAIL_NULL_V(method, nullptr);
	return method->ptrcall;
}

Variant::PTRBuiltInMethod Variant::get_ptr_builtin_method_with_compatibility(Variant::Type p_type, const StringName &p_method, uint32_t p_hash) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, nullptr);
	const VariantBuiltInMethodInfo *method = find_method(p_type, p_method);
	if (method && method->get_hash() == p_hash) {
		return method->ptrcall;
	}
	if (builtin_compat_method_info == nullptr) {
		return nullptr;
	}
	const LocalVector<VariantBuiltInMethodInfo> *compat = builtin_compat_method_info[p_type].getptr(p_method);
	if (compat) {
		for (const VariantBuiltInMethodInfo &info : *compat) {
			if (info.get_hash() == p_hash) {
				return info.ptrcall;
			}
		}
	}
	return nullptr;
}

MethodInfo Variant::get_builtin_method_info(Variant::Type p_type, const StringName &p_method) {
	BUILTIN_FAIL_TYPE_V(1557, MethodInfo());
	const VariantBuiltInMethodInfo *method = find_method(p_type, p_method);
	BUILTIN_FAIL_NULL_METHOD_V(1559, MethodInfo());
	return method->get_method_info(p_method);
}

int Variant::get_builtin_method_argument_count(Variant::Type p_type, const StringName &p_method) {
	BUILTIN_FAIL_TYPE_V(1564, 0);
	const VariantBuiltInMethodInfo *method = find_method(p_type, p_method);
	BUILTIN_FAIL_NULL_METHOD_V(1566, 0);
	return method->argument_count;
}

Variant::Type Variant::get_builtin_method_argument_type(Variant::Type p_type, const StringName &p_method, int p_argument) {
	BUILTIN_FAIL_TYPE_V(1571, Variant::NIL);
	const VariantBuiltInMethodInfo *method = find_method(p_type, p_method);
	BUILTIN_FAIL_NULL_METHOD_V(1573, Variant::NIL);
	ERR_FAIL_INDEX_V(p_argument, method->argument_count, Variant::NIL);
	return method->get_argument_type(p_argument);
}

Variant::Type Variant::get_builtin_method_return_type(Variant::Type p_type, const StringName &p_method) {
	BUILTIN_FAIL_TYPE_V(1617, Variant::NIL);
	const VariantBuiltInMethodInfo *method = find_method(p_type, p_method);
	BUILTIN_FAIL_NULL_METHOD_V(1619, Variant::NIL);
	return method->return_type;
}

bool Variant::is_builtin_method_vararg(Variant::Type p_type, const StringName &p_method) {
	BUILTIN_FAIL_TYPE_V(1638, false);
	const VariantBuiltInMethodInfo *method = find_method(p_type, p_method);
	BUILTIN_FAIL_NULL_METHOD_V(1640, false);
	return method->is_vararg;
}

uint32_t Variant::get_builtin_method_hash(Variant::Type p_type, const StringName &p_method) {
	BUILTIN_FAIL_TYPE_V(1645, 0);
	const VariantBuiltInMethodInfo *method = find_method(p_type, p_method);
	BUILTIN_FAIL_NULL_METHOD_V(1647, 0);
	return method->get_hash();
}

/* Constants and enumerations. */

bool Variant::has_constant(Variant::Type p_type, const StringName &p_value) {
	BUILTIN_FAIL_TYPE_V(1712, false);
	if (builtin_constants == nullptr) {
		return false;
	}
	const VariantBuiltInConstantData &cd = builtin_constants[p_type];
	return cd.value.has(p_value) || cd.variant_value.has(p_value);
}

Variant Variant::get_constant_value(Variant::Type p_type, const StringName &p_value, bool *r_valid) {
	if (r_valid) {
		*r_valid = false;
	}
	BUILTIN_FAIL_TYPE_V(1722, 0);
	if (builtin_constants == nullptr) {
		return -1;
	}
	const VariantBuiltInConstantData &cd = builtin_constants[p_type];
	if (const int64_t *value = cd.value.getptr(p_value)) {
		if (r_valid) {
			*r_valid = true;
		}
		return *value;
	}
	if (const Variant *value = cd.variant_value.getptr(p_value)) {
		if (r_valid) {
			*r_valid = true;
		}
		return *value;
	}
	return -1;
}

void Variant::get_enumerations_for_enum(Variant::Type p_type, const StringName &p_enum_name, List<StringName> *p_enumerations) {
	BUILTIN_FAIL_TYPE(1755);
	if (builtin_enums == nullptr) {
		return;
	}
	const HashMap<StringName, int32_t> *values = builtin_enums[p_type].enums.getptr(p_enum_name);
	if (values == nullptr) {
		return;
	}
	for (const KeyValue<StringName, int32_t> &kv : *values) {
		p_enumerations->push_back(kv.key);
	}
}

int Variant::get_enum_value(Variant::Type p_type, const StringName &p_enum_name, const StringName &p_enumeration, bool *r_valid) {
	if (r_valid) {
		*r_valid = false;
	}
	BUILTIN_FAIL_TYPE_V(1771, -1);
	if (builtin_enums == nullptr) {
		return -1;
	}
	const HashMap<StringName, int32_t> *values = builtin_enums[p_type].enums.getptr(p_enum_name);
	if (values == nullptr) {
		return -1;
	}
	const int32_t *value = values->getptr(p_enumeration);
	if (value == nullptr) {
		return -1;
	}
	if (r_valid) {
		*r_valid = true;
	}
	return *value;
}

bool Variant::has_enum(Variant::Type p_type, const StringName &p_enum_name) {
	BUILTIN_FAIL_TYPE_V(1793, false);
	if (builtin_enums == nullptr) {
		return false;
	}
	return builtin_enums[p_type].enums.has(p_enum_name);
}

StringName Variant::get_enum_for_enumeration(Variant::Type p_type, const StringName &p_enumeration) {
	BUILTIN_FAIL_TYPE_V(1801, StringName());
	if (builtin_enums == nullptr) {
		return StringName();
	}
	const StringName *name = builtin_enums[p_type].value_to_enum.getptr(p_enumeration);
	return name ? *name : StringName();
}
