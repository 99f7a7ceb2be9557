#pragma once

// The definitions of ClassDB's binding templates. Only registration code
// (a class's _bind_methods) includes this header: it brings in the typed
// method-binding families, which lookups through ClassDB never need.

#include "core/object/class_db.h"
#include "core/object/method_bind_families.h"

// Binds p_bind under p_method_name with the trailing default values p_args.
template <typename... VarArgs>
MethodBind *_class_db_bind_with_defaults(MethodBind *p_bind, bool p_compatibility, const char *p_method_name, VarArgs... p_args) {
	const Variant args[sizeof...(p_args) + 1] = { Variant(p_args)..., Variant() }; // +1 avoids a zero-sized array.
	const Variant *argptrs[sizeof...(p_args) + 1];
	for (uint32_t i = 0; i < sizeof...(p_args); i++) {
		argptrs[i] = &args[i];
	}
	return ClassDB::bind_methodfi(METHOD_FLAGS_DEFAULT, p_bind, p_compatibility, p_method_name, sizeof...(p_args) == 0 ? nullptr : argptrs, sizeof...(p_args));
}

template <typename M, typename... VarArgs>
MethodBind *ClassDB::bind_method(const char *p_method_name, M p_method, VarArgs... p_args) {
	return _class_db_bind_with_defaults(create_method_bind(p_method), false, p_method_name, p_args...);
}

template <typename M, typename... VarArgs>
MethodBind *ClassDB::bind_static_method(const StringName &p_class, const char *p_method_name, M p_method, VarArgs... p_args) {
	return _class_db_bind_with_defaults(create_static_method_bind(p_method, p_class), false, p_method_name, p_args...);
}

template <typename M, typename... VarArgs>
MethodBind *ClassDB::bind_compatibility_method(const char *p_method_name, M p_method, VarArgs... p_args) {
	return _class_db_bind_with_defaults(create_method_bind(p_method), true, p_method_name, p_args...);
}

template <typename M>
MethodBind *ClassDB::bind_vararg_method(const StringName &p_name, M p_method, const MethodInfo &p_info, const Vector<Variant> &p_default_args, bool p_return_nil_is_variant) {
	Locker::Lock lock(Locker::STATE_WRITE);
	MethodBind *bind = create_vararg_method_bind(p_method, p_info, p_return_nil_is_variant);
	ERR_FAIL_NULL_V(bind, nullptr);
	return _bind_vararg_method(bind, p_name, p_default_args, false);
}
