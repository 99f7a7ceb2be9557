#pragma once

// Binding of built-in methods: one row per method turns a C++ function into
// the four entry points of its record (dynamic call, validated call, pointer
// call, argument types). Included only by the files that register rows.
//
//   bind_builtin_method<&Type::method>("name", defaults);
//       a member function of the receiver's type (const member: a const method);
//       or a free function whose first parameter is the receiver, as
//       `const T &` (const method) or `T *` (a method that changes the value).
//   bind_builtin_static_method<&function>(Variant::TYPE, "name", defaults);
//       a static method: no receiver.
//   bind_string_method<&String::method or free function>("name", defaults);
//       the String row and right after it its StringName twin, which runs the
//       same operation on the name's text.
//
// Defaults come from make_default_arguments(values...), one value per trailing
// parameter, in parameter order.
//
// Conversions. Dynamic call: each argument through the Variant conversion to
// the parameter type (an int parameter through operator int, a bool through
// booleanize, a Variant parameter as it is), in argument order, never refused.
// Validated call: payload reads (an int parameter takes the low bits of the
// 64-bit payload). Pointer call: plain values (int as int64, float as double).
// Results: integers widened by their signedness (unsigned 32-bit zero-extended,
// signed sign-extended), 32-bit floats widened to double.

#include "core/object/binder_common.h"
#include "core/variant/binder_arg_types.h"
#include "core/variant/variant_call.h"

#include <tuple>
#include <type_traits>
#include <utility>

/* Default-argument lists. */

Vector<Variant> _make_default_arguments(const Variant *p_values, int p_count);

template <typename... T>
Vector<Variant> make_default_arguments(const T &...p_values) {
	const Variant values[sizeof...(T) + 1] = { Variant(p_values)..., Variant() };
	return _make_default_arguments(values, (int)sizeof...(T));
}

namespace builtin_bind {

/* Shared out-of-line steps (variant_call.cpp). */

// Picks argument i from the caller when given, else from the defaults aligned to
// the last parameters. Fills r_chosen and returns true, or sets the too-few
// error (expected p_expected) and returns false when an argument has no value.
bool choose_arguments(const Variant **p_args, int p_argcount, const Vector<Variant> &p_defvals, int p_expected, const Variant **r_chosen, Callable::CallError &r_error);

// The text of a name, shared (no characters copied); empty for the null name.
_FORCE_INLINE_ String name_text(const StringName &p_name) {
	const StringName::_Data *data = p_name._get_data();
	return data ? data->name : String();
}

/* Types. */

using binder_types::Plain;
using binder_types::type_of;

// The argument-type function: shared by every method with the same parameter types.
template <typename... P>
struct ArgTypes {
	static Variant::Type get(int p_index) { return binder_types::argument_type<P...>(p_index); }
};

/* Argument conversions. */

template <typename P>
struct Arg {
	using D = Plain<P>;
	using Held = D;
	static _FORCE_INLINE_ D from_variant(const Variant &p_v) { return VariantCaster<D>::cast(p_v); }
	static _FORCE_INLINE_ decltype(auto) from_validated(const Variant *p_v) { return VariantValidatedAccess<D>::get(p_v); }
	static _FORCE_INLINE_ decltype(auto) from_ptr(const void *p_v) { return PtrToArg<D>::convert(p_v); }
};

template <typename P>
	requires std::is_same_v<Plain<P>, bool>
struct Arg<P> {
	using Held = bool;
	static _FORCE_INLINE_ bool from_variant(const Variant &p_v) { return p_v.booleanize(); }
	static _FORCE_INLINE_ bool from_validated(const Variant *p_v) { return VariantValidatedAccess<bool>::get(p_v); }
	static _FORCE_INLINE_ bool from_ptr(const void *p_v) { return PtrToArg<bool>::convert(p_v); }
};

template <typename P>
	requires std::is_same_v<Plain<P>, Variant>
struct Arg<P> {
	using Held = const Variant &;
	static _FORCE_INLINE_ const Variant &from_variant(const Variant &p_v) { return p_v; }
	static _FORCE_INLINE_ const Variant &from_validated(const Variant *p_v) { return *p_v; }
	static _FORCE_INLINE_ const Variant &from_ptr(const void *p_v) { return *reinterpret_cast<const Variant *>(p_v); }
};

/* Result conversions. */

template <typename R>
struct Ret {
	using D = Plain<R>;
	// Written into the result in place: its old payload is released when the
	// type changes, else overwritten.
	static _FORCE_INLINE_ void to_variant(Variant &r_ret, const D &p_value) {
		if constexpr (std::is_same_v<D, bool>) {
			VariantTypeChanger<bool>::change(&r_ret);
			*VariantInternal::get_bool(&r_ret) = p_value;
		} else if constexpr (std::is_enum_v<D> || BindInteger<D>) {
			VariantTypeChanger<int64_t>::change(&r_ret);
			*VariantInternal::get_int(&r_ret) = (int64_t)p_value;
		} else if constexpr (BindFloat<D>) {
			VariantTypeChanger<double>::change(&r_ret);
			*VariantInternal::get_float(&r_ret) = (double)p_value;
		} else if constexpr (requires { VariantGetInternalPtr<D>::type; }) {
			VariantTypeChanger<D>::change(&r_ret);
			*VariantGetInternalPtr<D>::get_ptr(&r_ret) = p_value;
		} else {
			r_ret = Variant(p_value);
		}
	}
	static _FORCE_INLINE_ void to_validated(Variant *r_ret, const D &p_value) { VariantValidatedAccess<D>::set(r_ret, p_value); }
	static _FORCE_INLINE_ void to_ptr(void *r_ret, const D &p_value) { PtrToArg<D>::encode(p_value, r_ret); }
};

template <typename R>
	requires std::is_same_v<Plain<R>, Variant>
struct Ret<R> {
	static _FORCE_INLINE_ void to_variant(Variant &r_ret, const Variant &p_value) { r_ret = p_value; }
	static _FORCE_INLINE_ void to_validated(Variant *r_ret, const Variant &p_value) { *r_ret = p_value; }
	static _FORCE_INLINE_ void to_ptr(void *r_ret, const Variant &p_value) { *reinterpret_cast<Variant *>(r_ret) = p_value; }
};

/* Signatures. */

// How the operation reaches its receiver.
enum ReceiverKind {
	RECEIVER_MEMBER, // (receiver.*F)(args...)
	RECEIVER_REF, // F(receiver, args...) with `const T &`
	RECEIVER_PTR, // F(&receiver, args...) with `T *`
	RECEIVER_NONE, // F(args...): static
};

template <typename F>
struct MethodSig;

template <typename R, typename T, typename... P>
struct MethodSig<R (T::*)(P...) const> {
	using Receiver = T;
	static constexpr ReceiverKind KIND = RECEIVER_MEMBER;
	static constexpr bool IS_CONST = true;
};

template <typename R, typename T, typename... P>
struct MethodSig<R (T::*)(P...)> {
	using Receiver = T;
	static constexpr ReceiverKind KIND = RECEIVER_MEMBER;
	static constexpr bool IS_CONST = false;
};

template <typename R, typename T, typename... P>
struct MethodSig<R (*)(const T &, P...)> {
	using Receiver = T;
	static constexpr ReceiverKind KIND = RECEIVER_REF;
	static constexpr bool IS_CONST = true;
};

template <typename R, typename T, typename... P>
struct MethodSig<R (*)(T *, P...)> {
	using Receiver = T;
	static constexpr ReceiverKind KIND = RECEIVER_PTR;
	static constexpr bool IS_CONST = false;
};

// The call form, shared by the methods with the same receiver type, result
// and parameters: picks each argument (given, else its default), converts
// them in argument order, runs the operation and stores its result.
template <typename Self, bool STATIC, bool TWIN, typename R, typename... P>
struct CallBody {
	typedef R (*Thunk)(Self *, const typename Arg<P>::Held &...);
	static constexpr int N = (int)sizeof...(P);

	template <typename Op, size_t... I>
	static _FORCE_INLINE_ void run(Op p_thunk, Self *p_self, const Variant **p_chosen, Variant &r_ret, std::index_sequence<I...>) {
		// Braced initialisation converts in argument order.
		std::tuple<typename Arg<P>::Held...> args{ Arg<P>::from_variant(*p_chosen[I])... };
		if constexpr (std::is_void_v<R>) {
			p_thunk(p_self, std::get<I>(args)...);
			r_ret = Variant();
		} else {
			// A value of its own before the result changes: the result may be the receiver.
			const Plain<R> result = p_thunk(p_self, std::get<I>(args)...);
			Ret<R>::to_variant(r_ret, result);
		}
	}

	template <typename Op>
	static _FORCE_INLINE_ void body(Op p_thunk, Variant *p_base, const Variant **p_args, int p_argcount, Variant &r_ret, const Vector<Variant> &p_defvals, Callable::CallError &r_error) {
		const Variant *chosen[N + 1];
		if constexpr (N > 0) {
			if (!choose_arguments(p_args, p_argcount, p_defvals, N, chosen, r_error)) {
				return;
			}
		}
		r_error.error = Callable::CallError::CALL_OK;
		if constexpr (STATIC) {
			run(p_thunk, nullptr, chosen, r_ret, std::index_sequence_for<P...>());
		} else if constexpr (TWIN) {
			// The name's text, shared; released after the converted arguments.
			String text = name_text(*VariantGetInternalPtr<StringName>::get_ptr(p_base));
			run(p_thunk, &text, chosen, r_ret, std::index_sequence_for<P...>());
		} else {
			run(p_thunk, VariantGetInternalPtr<Self>::get_ptr(p_base), chosen, r_ret, std::index_sequence_for<P...>());
		}
	}

	static _NO_INLINE_ void call(Thunk p_thunk, Variant *p_base, const Variant **p_args, int p_argcount, Variant &r_ret, const Vector<Variant> &p_defvals, Callable::CallError &r_error) {
		body(p_thunk, p_base, p_args, p_argcount, r_ret, p_defvals, r_error);
	}
};

// The four entry points of one method. F is the operation, Receiver its
// receiver's C++ type (void when static), TWIN whether the value is a
// StringName whose text is the String receiver.
template <auto F, ReceiverKind KIND, typename Receiver, bool TWIN, typename R, typename... P>
struct Wrapper {
	static constexpr int N = (int)sizeof...(P);
	using Self = std::conditional_t<std::is_void_v<Receiver>, int, Receiver>;

	template <typename... A>
	static _FORCE_INLINE_ decltype(auto) invoke([[maybe_unused]] Self *p_self, A &&...p_args) {
		if constexpr (KIND == RECEIVER_MEMBER) {
			return (p_self->*F)(std::forward<A>(p_args)...);
		} else if constexpr (KIND == RECEIVER_REF) {
			return F(*p_self, std::forward<A>(p_args)...);
		} else if constexpr (KIND == RECEIVER_PTR) {
			return F(p_self, std::forward<A>(p_args)...);
		} else {
			return F(std::forward<A>(p_args)...);
		}
	}

	// The operation on converted arguments; the call form's shared body calls it.
	static R thunk(Self *p_self, const typename Arg<P>::Held &...p_args) {
		return invoke(p_self, p_args...);
	}

	// Methods of at most one argument have the call form written out; the others
	// share the body of their signature.
	static void call(Variant *p_base, const Variant **p_args, int p_argcount, Variant &r_ret, const Vector<Variant> &p_defvals, Callable::CallError &r_error) {
		using Body = CallBody<Self, KIND == RECEIVER_NONE, TWIN, R, P...>;
		if constexpr (N <= 1) {
			Body::body(&thunk, p_base, p_args, p_argcount, r_ret, p_defvals, r_error);
		} else {
			Body::call(&thunk, p_base, p_args, p_argcount, r_ret, p_defvals, r_error);
		}
	}

	template <size_t... I>
	static _FORCE_INLINE_ void validated_body(Self *p_self, const Variant **p_args, Variant *r_ret, std::index_sequence<I...>) {
		if constexpr (std::is_void_v<R>) {
			invoke(p_self, Arg<P>::from_validated(p_args[I])...);
		} else {
			Ret<R>::to_validated(r_ret, invoke(p_self, Arg<P>::from_validated(p_args[I])...));
		}
	}

	static void validated_call(Variant *p_base, const Variant **p_args, int, Variant *r_ret) {
		if constexpr (KIND == RECEIVER_NONE) {
			validated_body(nullptr, p_args, r_ret, std::index_sequence_for<P...>());
		} else if constexpr (TWIN) {
			String text = name_text(*VariantGetInternalPtr<StringName>::get_ptr(p_base));
			validated_body(&text, p_args, r_ret, std::index_sequence_for<P...>());
		} else {
			validated_body(VariantGetInternalPtr<Receiver>::get_ptr(p_base), p_args, r_ret, std::index_sequence_for<P...>());
		}
	}

	template <size_t... I>
	static _FORCE_INLINE_ void ptr_body(Self *p_self, const void **p_args, void *r_ret, std::index_sequence<I...>) {
		if constexpr (std::is_void_v<R>) {
			invoke(p_self, Arg<P>::from_ptr(p_args[I])...);
		} else {
			Ret<R>::to_ptr(r_ret, invoke(p_self, Arg<P>::from_ptr(p_args[I])...));
		}
	}

	static void ptrcall(void *p_base, const void **p_args, void *r_ret, int) {
		if constexpr (KIND == RECEIVER_NONE) {
			ptr_body(nullptr, p_args, r_ret, std::index_sequence_for<P...>());
		} else if constexpr (TWIN) {
			String text = name_text(*reinterpret_cast<const StringName *>(p_base));
			ptr_body(&text, p_args, r_ret, std::index_sequence_for<P...>());
		} else {
			ptr_body(reinterpret_cast<Receiver *>(p_base), p_args, r_ret, std::index_sequence_for<P...>());
		}
	}

	static VariantBuiltInMethodInfo make_info(const Vector<Variant> &p_defaults, bool p_const, bool p_static) {
		VariantBuiltInMethodInfo info;
		info.call = &call;
		info.validated_call = &validated_call;
		info.ptrcall = &ptrcall;
		info.default_arguments = p_defaults;
		info.is_const = p_const;
		info.is_static = p_static;
		info.has_return_type = !std::is_void_v<R>;
		info.is_vararg = false;
		info.return_type = type_of<R>();
		info.argument_count = N;
		info.get_argument_type = &ArgTypes<Plain<P>...>::get;
		return info;
	}
};

// Wrapper selection from the operation's type.
template <auto F, bool TWIN, typename Sig>
struct WrapperOf;

template <auto F, bool TWIN, typename R, typename T, typename... P>
struct WrapperOf<F, TWIN, R (T::*)(P...) const> {
	using type = Wrapper<F, RECEIVER_MEMBER, T, TWIN, R, P...>;
};
template <auto F, bool TWIN, typename R, typename T, typename... P>
struct WrapperOf<F, TWIN, R (T::*)(P...)> {
	using type = Wrapper<F, RECEIVER_MEMBER, T, TWIN, R, P...>;
};
template <auto F, bool TWIN, typename R, typename T, typename... P>
struct WrapperOf<F, TWIN, R (*)(const T &, P...)> {
	using type = Wrapper<F, RECEIVER_REF, T, TWIN, R, P...>;
};
template <auto F, bool TWIN, typename R, typename T, typename... P>
struct WrapperOf<F, TWIN, R (*)(T *, P...)> {
	using type = Wrapper<F, RECEIVER_PTR, T, TWIN, R, P...>;
};

template <auto F, typename Sig>
struct StaticWrapperOf;

template <auto F, typename R, typename... P>
struct StaticWrapperOf<F, R (*)(P...)> {
	using type = Wrapper<F, RECEIVER_NONE, void, false, R, P...>;
};

} // namespace builtin_bind

/* Rows. */

template <auto F>
void bind_builtin_method(const StringName &p_name, const Vector<Variant> &p_defaults = Vector<Variant>()) {
	using Sig = builtin_bind::MethodSig<decltype(F)>;
	using W = typename builtin_bind::WrapperOf<F, false, decltype(F)>::type;
	register_builtin_method(builtin_bind::type_of<typename Sig::Receiver>(), p_name, W::make_info(p_defaults, Sig::IS_CONST, false));
}

template <auto F>
void bind_builtin_static_method(Variant::Type p_type, const StringName &p_name, const Vector<Variant> &p_defaults = Vector<Variant>()) {
	using W = typename builtin_bind::StaticWrapperOf<F, decltype(F)>::type;
	register_builtin_method(p_type, p_name, W::make_info(p_defaults, false, true));
}

// The String row, then its StringName twin (same name, flags, types and defaults).
template <auto F>
void bind_string_method(const StringName &p_name, const Vector<Variant> &p_defaults = Vector<Variant>()) {
	using Sig = builtin_bind::MethodSig<decltype(F)>;
	static_assert(std::is_same_v<typename Sig::Receiver, String>, "bind_string_method binds operations on a String.");
	using W = typename builtin_bind::WrapperOf<F, false, decltype(F)>::type;
	using WT = typename builtin_bind::WrapperOf<F, true, decltype(F)>::type;
	register_builtin_method(Variant::STRING, p_name, W::make_info(p_defaults, Sig::IS_CONST, false));
	register_builtin_method(Variant::STRING_NAME, p_name, WT::make_info(p_defaults, Sig::IS_CONST, false));
}
