#pragma once

// The registry of global utility functions (sin, lerp, randi, print, str,
// typeof, ...): one record per function, kept under its name, each offering a
// checked dynamic call, a validated call and a pointer call.
//
// Rows are added with the binding templates below; each template derives the
// three call forms, the argument and result types from a plain C++ function:
//
//   bind_utility_function<&fn>(name, { "arg", ... }, category)
//       fn is `R fn(A...)` or `R fn(A..., Callable::CallError &)`. Arguments
//       of type `const Variant &` accept any value (declared NIL); a `Variant`
//       result is declared NIL with a return value; `void` means no result.
//       The checked call converts each argument with the value type's own
//       conversion (`operator double`, `operator int64_t`, ...) and never
//       refuses one; a function taking a trailing CallError sets it itself
//       (the validated and pointer forms pass one of their own and drop it).
//
//   bind_utility_function_vararg<&fn>(name, argcount, category)
//       fn is `R fn(const Variant **p_args, int p_argcount, Callable::CallError &)`.
//       The registry checks no argument count; `argcount` is only declared.
//       Every argument of the pointer form is a Variant.

#include "core/object/binder_common.h"
#include "core/variant/binder_arg_types.h"
#include "core/templates/vector.h"
#include "core/variant/variant.h"

#include <initializer_list>
#include <tuple>
#include <type_traits>
#include <utility>

struct VariantUtilityFunctionInfo {
	void (*call)(Variant *r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error) = nullptr;
	Variant::ValidatedUtilityFunction validated_call = nullptr;
	Variant::PTRUtilityFunction ptr_call = nullptr;
	Vector<String> argnames;
	bool vararg = false;
	bool has_return = false;
	int32_t argcount = 0;
	Variant::Type (*arg_type_of)(int p_arg) = nullptr;
	Variant::Type return_type = Variant::NIL;
	UtilityFunctionCategory category = UTILITY_CATEGORY_MATH;
};

// Adds one function. A leading "_" of the name is dropped ("_typeof" is stored
// as "typeof"). A name already registered, or argument names that do not match
// the declared count of a fixed-arity function, are reported and the function
// is not registered. `p_definition.argnames` is replaced by `p_argnames`.
void register_utility_function(const String &p_name, const Vector<String> &p_argnames, const VariantUtilityFunctionInfo &p_definition);

// Fills the registry with every utility function in its fixed order (math,
// random, general) and empties it again.
// The source path that the utility functions' own reports name: the rows are
// split over several files, but they report as the one utility-function unit.
#define VARIANT_UTILITY_SOURCE "core/variant/variant_utility.cpp"

void register_utility_functions();
void unregister_utility_functions();

// Row groups, called by register_utility_functions in this order.
void register_math_utility_functions(); // variant_utility_math.cpp
void register_random_utility_functions(); // variant_utility_random.cpp
void register_general_utility_functions_types(); // variant_utility_general.cpp: weakref ... type_string
void register_print_utility_functions(); // variant_utility_print.cpp
void register_general_utility_functions_conversion(); // variant_utility_general.cpp: var_to_str ... is_same

namespace variant_utility_bind {

using binder_types::Plain;

// Declared type of a parameter or result: NIL for Variant (any value).
template <typename T>
constexpr Variant::Type declared_type() {
	return binder_types::type_of<T>();
}

template <typename... P>
Variant::Type arg_type_of(int p_arg) {
	return binder_types::argument_type<P...>(p_arg);
}

// The parameter list of a utility function, split into the value parameters
// and whether a trailing Callable::CallError & follows them.
template <typename F>
struct Signature;

template <typename R, typename... A>
struct Signature<R (*)(A...)> {
	using Return = R;
	using All = std::tuple<A...>;
	static constexpr size_t count = sizeof...(A);
	static constexpr bool with_error = count > 0 && std::is_same_v<std::tuple_element_t<(count > 0 ? count - 1 : 0), std::tuple<A..., void>>, Callable::CallError &>;
	static constexpr size_t value_count = with_error ? count - 1 : count;
};

template <typename R>
_FORCE_INLINE_ void store_result(Variant *r_ret, R &&p_value) {
	*r_ret = VariantCaster<Plain<R>>::to_variant(p_value);
}

template <auto F, size_t... I>
void call_fixed(Variant *r_ret, const Variant **p_args, Callable::CallError &r_error, std::index_sequence<I...>) {
	using S = Signature<decltype(F)>;
	using R = typename S::Return;
	using Tuple = typename S::All;
	if constexpr (std::is_void_v<R>) {
		if constexpr (S::with_error) {
			F(VariantCaster<Plain<std::tuple_element_t<I, Tuple>>>::cast(*p_args[I])..., r_error);
		} else {
			F(VariantCaster<Plain<std::tuple_element_t<I, Tuple>>>::cast(*p_args[I])...);
		}
	} else {
		if constexpr (S::with_error) {
			store_result<R>(r_ret, F(VariantCaster<Plain<std::tuple_element_t<I, Tuple>>>::cast(*p_args[I])..., r_error));
		} else {
			store_result<R>(r_ret, F(VariantCaster<Plain<std::tuple_element_t<I, Tuple>>>::cast(*p_args[I])...));
		}
	}
}

template <auto F, size_t... I>
void ptrcall_fixed(void *r_ret, const void **p_args, std::index_sequence<I...>) {
	using S = Signature<decltype(F)>;
	using R = typename S::Return;
	using Tuple = typename S::All;
	if constexpr (std::is_void_v<R>) {
		if constexpr (S::with_error) {
			Callable::CallError ce;
			F(PtrToArg<Plain<std::tuple_element_t<I, Tuple>>>::convert(p_args[I])..., ce);
		} else {
			F(PtrToArg<Plain<std::tuple_element_t<I, Tuple>>>::convert(p_args[I])...);
		}
	} else {
		if constexpr (S::with_error) {
			Callable::CallError ce;
			PtrToArg<Plain<R>>::encode(F(PtrToArg<Plain<std::tuple_element_t<I, Tuple>>>::convert(p_args[I])..., ce), r_ret);
		} else {
			PtrToArg<Plain<R>>::encode(F(PtrToArg<Plain<std::tuple_element_t<I, Tuple>>>::convert(p_args[I])...), r_ret);
		}
	}
}

template <auto F>
void call(Variant *r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	using S = Signature<decltype(F)>;
	r_error.error = Callable::CallError::CALL_OK;
	call_fixed<F>(r_ret, p_args, r_error, std::make_index_sequence<S::value_count>());
}

template <auto F>
void validated_call(Variant *r_ret, const Variant **p_args, int p_argcount) {
	using S = Signature<decltype(F)>;
	Callable::CallError ce;
	call_fixed<F>(r_ret, p_args, ce, std::make_index_sequence<S::value_count>());
}

template <auto F>
void ptr_call(void *r_ret, const void **p_args, int p_argcount) {
	using S = Signature<decltype(F)>;
	ptrcall_fixed<F>(r_ret, p_args, std::make_index_sequence<S::value_count>());
}

template <typename Tuple, size_t... I>
constexpr auto arg_type_of_for(std::index_sequence<I...>) {
	return &arg_type_of<Plain<std::tuple_element_t<I, Tuple>>...>;
}

// Vararg functions: R fn(const Variant **p_args, int p_argcount, Callable::CallError &r_error).
template <auto F>
void call_vararg(Variant *r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	using R = typename Signature<decltype(F)>::Return;
	r_error.error = Callable::CallError::CALL_OK;
	if constexpr (std::is_void_v<R>) {
		F(p_args, p_argcount, r_error);
	} else {
		store_result<R>(r_ret, F(p_args, p_argcount, r_error));
	}
}

template <auto F>
void validated_call_vararg(Variant *r_ret, const Variant **p_args, int p_argcount) {
	using R = typename Signature<decltype(F)>::Return;
	Callable::CallError ce;
	if constexpr (std::is_void_v<R>) {
		F(p_args, p_argcount, ce);
	} else {
		store_result<R>(r_ret, F(p_args, p_argcount, ce));
	}
}

// Runs `p_body` on the argument pointers of a vararg pointer call (each points
// at a Variant), gathered into an array of Variant pointers.
void with_vararg_pointers(const void **p_args, int p_argcount, void (*p_body)(void *p_context, const Variant **p_args, int p_argcount), void *p_context);

template <auto F>
void ptr_call_vararg(void *r_ret, const void **p_args, int p_argcount) {
	using R = typename Signature<decltype(F)>::Return;
	with_vararg_pointers(
			p_args, p_argcount, [](void *p_ret, const Variant **p_vargs, int p_count) {
				Callable::CallError ce;
				if constexpr (std::is_void_v<R>) {
					F(p_vargs, p_count, ce);
				} else {
					PtrToArg<Plain<R>>::encode(F(p_vargs, p_count, ce), p_ret);
				}
			},
			r_ret);
}

Vector<String> make_argnames(std::initializer_list<const char *> p_names);

} // namespace variant_utility_bind

template <auto F>
void bind_utility_function(const String &p_name, std::initializer_list<const char *> p_argnames, UtilityFunctionCategory p_category) {
	namespace B = variant_utility_bind;
	using S = B::Signature<decltype(F)>;
	using R = typename S::Return;
	VariantUtilityFunctionInfo info;
	info.call = &B::call<F>;
	info.validated_call = &B::validated_call<F>;
	info.ptr_call = &B::ptr_call<F>;
	info.vararg = false;
	info.has_return = !std::is_void_v<R>;
	info.argcount = (int32_t)S::value_count;
	info.arg_type_of = B::arg_type_of_for<typename S::All>(std::make_index_sequence<S::value_count>());
	info.return_type = B::declared_type<R>();
	info.category = p_category;
	register_utility_function(p_name, B::make_argnames(p_argnames), info);
}

template <auto F>
void bind_utility_function_vararg(const String &p_name, int p_argcount, UtilityFunctionCategory p_category) {
	namespace B = variant_utility_bind;
	using R = typename B::Signature<decltype(F)>::Return;
	VariantUtilityFunctionInfo info;
	info.call = &B::call_vararg<F>;
	info.validated_call = &B::validated_call_vararg<F>;
	info.ptr_call = &B::ptr_call_vararg<F>;
	info.vararg = true;
	info.has_return = !std::is_void_v<R>;
	info.argcount = p_argcount;
	info.arg_type_of = &B::arg_type_of<>;
	info.return_type = B::declared_type<R>();
	info.category = p_category;
	register_utility_function(p_name, Vector<String>(), info);
}
