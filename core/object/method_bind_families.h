#pragma once

// The typed families of MethodBind: one class template per kind of native
// method (member, const member, static; with or without result), over the
// signature only. The member function is stored as a pointer to a member of
// Object, so every class whose methods share a signature shares one
// instantiation; a virtual method still reaches the object's own override.
//
// Binding code lives in .cpp files: it calls the create_* functions below
// (through ClassDB's binding templates), which give a binding whose instance
// class is the method's class.

#include "core/object/binder_common.h"

#include <utility>

template <typename T>
using BindArg = std::remove_cvref_t<T>;

// Type table and descriptions shared by every family of one signature.
// Any index outside the parameters gives the result.
template <typename R, typename... P>
class MethodBindTyped : public MethodBind {
protected:
	static constexpr int ARG_COUNT = (int)sizeof...(P);

	virtual Variant::Type _gen_argument_type(int p_arg) const override {
		static constexpr Variant::Type types[] = { GetTypeInfo<BindArg<P>>::VARIANT_TYPE..., GetTypeInfo<BindArg<R>>::VARIANT_TYPE };
		return types[(p_arg >= 0 && p_arg < ARG_COUNT) ? p_arg : ARG_COUNT];
	}
	virtual PropertyInfo _gen_argument_type_info(int p_arg) const override {
		typedef PropertyInfo (*InfoFunc)();
		static constexpr InfoFunc infos[] = { &GetTypeInfo<BindArg<P>>::get_class_info..., &GetTypeInfo<BindArg<R>>::get_class_info };
		return infos[(p_arg >= 0 && p_arg < ARG_COUNT) ? p_arg : ARG_COUNT]();
	}

	// The three call paths over any invocable taking the native arguments.
	template <typename F, size_t... Is>
	static _FORCE_INLINE_ Variant _call(const F &p_invoke, const Variant **p_args, std::index_sequence<Is...>) {
		if constexpr (std::is_void_v<R>) {
			p_invoke(VariantCaster<BindArg<P>>::cast(*p_args[Is])...);
			return Variant();
		} else {
			return VariantCaster<BindArg<R>>::to_variant(p_invoke(VariantCaster<BindArg<P>>::cast(*p_args[Is])...));
		}
	}
	template <typename F, size_t... Is>
	static _FORCE_INLINE_ void _validated_call(const F &p_invoke, const Variant **p_args, Variant *r_ret, std::index_sequence<Is...>) {
		if constexpr (std::is_void_v<R>) {
			p_invoke(VariantValidatedAccess<BindArg<P>>::get(p_args[Is])...);
		} else {
			VariantValidatedAccess<BindArg<R>>::set(r_ret, p_invoke(VariantValidatedAccess<BindArg<P>>::get(p_args[Is])...));
		}
	}
	template <typename F, size_t... Is>
	static _FORCE_INLINE_ void _ptrcall(const F &p_invoke, const void **p_args, void *r_ret, std::index_sequence<Is...>) {
		if constexpr (std::is_void_v<R>) {
			p_invoke(PtrToArg<BindArg<P>>::convert(p_args[Is])...);
		} else {
			PtrToArg<BindArg<R>>::encode(p_invoke(PtrToArg<BindArg<P>>::convert(p_args[Is])...), r_ret);
		}
	}

	MethodBindTyped() {
		_set_returns(!std::is_void_v<R>);
	}
};

#define ORVEX_BIND_FAMILY_CALL_PATHS(m_invoke)                                                                                      \
	virtual Variant call(Object *p_object, const Variant **p_args, int p_arg_count, Callable::CallError &r_error) const override { \
		const Variant *scratch[sizeof...(P) + 1];                                                                                  \
		const Variant **args = this->_prepare_call_arguments(p_args, p_arg_count, scratch, r_error);                               \
		if (args == nullptr) {                                                                                                     \
			return Variant();                                                                                                      \
		}                                                                                                                          \
		return this->_call(m_invoke, args, std::index_sequence_for<P...>{});                                                       \
	}                                                                                                                              \
	virtual void validated_call(Object *p_object, const Variant **p_args, Variant *r_ret) const override {                        \
		this->_validated_call(m_invoke, p_args, r_ret, std::index_sequence_for<P...>{});                                           \
	}                                                                                                                              \
	virtual void ptrcall(Object *p_object, const void **p_args, void *r_ret) const override {                                     \
		this->_ptrcall(m_invoke, p_args, r_ret, std::index_sequence_for<P...>{});                                                  \
	}

#define ORVEX_BIND_MEMBER_INVOKE [p_object, this](auto &&...p_native) -> decltype(auto) { return (p_object->*method)(std::forward<decltype(p_native)>(p_native)...); }
#define ORVEX_BIND_STATIC_INVOKE [this](auto &&...p_native) -> decltype(auto) { return method(std::forward<decltype(p_native)>(p_native)...); }

// Member function with result (R may be void in the shared template).
template <typename R, typename... P>
class MethodBindTR final : public MethodBindTyped<R, P...> {
public:
	typedef R (Object::*NativeMethod)(P...);

private:
	NativeMethod method;

public:
	ORVEX_BIND_FAMILY_CALL_PATHS(ORVEX_BIND_MEMBER_INVOKE)

	explicit MethodBindTR(NativeMethod p_method) :
			method(p_method) {
		this->_generate_argument_types(sizeof...(P));
	}
};

template <typename R, typename... P>
class MethodBindTRC final : public MethodBindTyped<R, P...> {
public:
	typedef R (Object::*NativeMethod)(P...) const;

private:
	NativeMethod method;

public:
	ORVEX_BIND_FAMILY_CALL_PATHS(ORVEX_BIND_MEMBER_INVOKE)

	explicit MethodBindTRC(NativeMethod p_method) :
			method(p_method) {
		this->_set_const(true);
		this->_generate_argument_types(sizeof...(P));
	}
};

template <typename R, typename... P>
class MethodBindTRS final : public MethodBindTyped<R, P...> {
public:
	typedef R (*NativeMethod)(P...);

private:
	NativeMethod method;

public:
	// The object pointer is ignored.
	ORVEX_BIND_FAMILY_CALL_PATHS(ORVEX_BIND_STATIC_INVOKE)

	explicit MethodBindTRS(NativeMethod p_method) :
			method(p_method) {
		this->_set_static(true);
		this->_generate_argument_types(sizeof...(P));
	}
};

// The forms without result are the same templates over void.
template <typename... P>
using MethodBindT = MethodBindTR<void, P...>;
template <typename... P>
using MethodBindTC = MethodBindTRC<void, P...>;
template <typename... P>
using MethodBindTS = MethodBindTRS<void, P...>;

#undef ORVEX_BIND_FAMILY_CALL_PATHS
#undef ORVEX_BIND_MEMBER_INVOKE
#undef ORVEX_BIND_STATIC_INVOKE

// Vararg form with a result.
template <typename R>
class MethodBindVarArgTR final : public MethodBindVarArgBase {
public:
	typedef R (Object::*NativeMethod)(const Variant **, int, Callable::CallError &);

private:
	NativeMethod method;

protected:
	virtual PropertyInfo _gen_argument_type_info(int p_arg) const override {
		return p_arg < 0 ? GetTypeInfo<BindArg<R>>::get_class_info() : _gen_vararg_argument_info(p_arg);
	}

public:
	virtual Variant call(Object *p_object, const Variant **p_args, int p_arg_count, Callable::CallError &r_error) const override {
		return VariantCaster<BindArg<R>>::to_variant((p_object->*method)(p_args, p_arg_count, r_error));
	}

	MethodBindVarArgTR(NativeMethod p_method, const MethodInfo &p_info, bool p_return_nil_is_variant) :
			method(p_method) {
		_set_returns(true);
		_init_vararg(p_info, p_return_nil_is_variant);
	}
};

/*************************************************************************/
/*  Creation                                                             */
/*************************************************************************/

// Member functions: the instance class is the method's class.
template <typename T, typename R, typename... P>
MethodBind *create_method_bind(R (T::*p_method)(P...)) {
	MethodBind *bind = memnew((MethodBindTR<R, P...>)(static_cast<R (Object::*)(P...)>(p_method)));
	bind->set_instance_class(T::get_class_static());
	return bind;
}

template <typename T, typename R, typename... P>
MethodBind *create_method_bind(R (T::*p_method)(P...) const) {
	MethodBind *bind = memnew((MethodBindTRC<R, P...>)(static_cast<R (Object::*)(P...) const>(p_method)));
	bind->set_instance_class(T::get_class_static());
	return bind;
}

// Plain functions: the instance class is the one the binding call names.
template <typename R, typename... P>
MethodBind *create_static_method_bind(R (*p_method)(P...), const StringName &p_class) {
	MethodBind *bind = memnew((MethodBindTRS<R, P...>)(p_method));
	bind->set_instance_class(p_class);
	return bind;
}

// Vararg members: (argument array, count, call error) -> result.
template <typename T, typename R>
MethodBind *create_vararg_method_bind(R (T::*p_method)(const Variant **, int, Callable::CallError &), const MethodInfo &p_info, bool p_return_nil_is_variant) {
	MethodBind *bind;
	if constexpr (std::is_void_v<R>) {
		bind = memnew(MethodBindVarArgT(static_cast<MethodBindVarArgT::NativeMethod>(p_method), p_info, p_return_nil_is_variant));
	} else {
		bind = memnew((MethodBindVarArgTR<R>)(static_cast<R (Object::*)(const Variant **, int, Callable::CallError &)>(p_method), p_info, p_return_nil_is_variant));
	}
	bind->set_instance_class(T::get_class_static());
	return bind;
}
