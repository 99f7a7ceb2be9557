#pragma once

// Script-overridable virtual methods: operations of an engine class that the
// script attached to an object, or the native extension class of which the
// object is an instance, may supply.
//
// A class declares each one in its body with one of the macros below, named
// by its script-facing name (leading underscore included) and its argument
// types:
//
//   OVVIRTUAL_RC_REQUIRED(bool, _can_instantiate)
//   OVVIRTUAL_R(Error, _reload, bool)
//   OVVIRTUAL(_placeholder_erased, OVExtensionPtr<void>)
//
// R: has a result of the given type; C: const; REQUIRED: a call that nobody
// answers is reported, once per process and virtual of the class. Each
// declaration gives the class
//
//   bool _ovvirtual_<name>_call(args..., R &r_ret) [const];
//       true when the script or the extension answered; r_ret is written
//       only then. Without a result there is no r_ret.
//   mutable void *_ovvirtual_<name>;   the per-object cache word;
//   static MethodInfo _ovvirtual_<name>_get_method_info();
//       the signature record whose compatibility hash finds the extension's
//       implementation.
//
// The engine-side operation keeps a result variable holding the default of
// its type, calls the call function and returns the variable.
//
// A call asks the object's script instance first (arguments and result as
// Variants); then, for an object of an extension class, the implementation
// resolved once per object by name and compatibility hash (arguments and
// result in their native forms). The cache word is 0 before the lookup, all
// bits set when the extension has no implementation, and the extension's
// handle otherwise.
//
// A class that keeps an older signature of a virtual beside the current one
// declares it with an OVVIRTUAL_COMPAT form under an alias of its own; the
// older form is asked of the extension only, by hash only, and never
// reported. Its hash is filed with OVVIRTUAL_BIND_COMPAT in _bind_methods.
//
// Argument and result types may be written with const and references; types
// with commas need a typedef.

#include "core/extension/ov_extension_ptr.h"

#include <atomic>
#include <type_traits>

// The cache-word value of a virtual that the extension does not implement.
inline void *const OVVIRTUAL_NOT_FOUND = reinterpret_cast<void *>(~uintptr_t(0));

// The form of an implementation that an extension's lookup returns when the
// class has no call-with-data entry.
typedef void (*OVExtensionClassCallVirtualFunction)(void *p_instance, const void **p_args, void *r_ret);

/* The shared steps of every call (ovvirtual.cpp). */

// Calls the method on the object's script instance; true when the call succeeded.
bool _ovvirtual_script_call(const Object *p_object, const StringName &p_name, const Variant **p_args, int p_argcount, Variant &r_ret);
// Resolves the cache word when it is 0; the extension's handle, or null when it has none.
void *_ovvirtual_resolve(const Object *p_object, void *&r_word, const StringName &p_name, MethodInfo (*p_get_info)(), bool p_compat);
// Calls a resolved handle with the argument pointers and the result slot.
void _ovvirtual_extension_call(const Object *p_object, const StringName &p_name, void *p_handle, const void **p_args, void *r_ret);
// The one-time report of a required virtual that nobody supplies.
void _ovvirtual_report_missing(const Object *p_object, std::atomic<bool> &r_warning_shown, const char *p_name, const char *p_function, const char *p_file, int p_line);
// A counted reference to an object that an extension returned carrying one
// reference for the caller; the carried reference is released.
Ref<RefCounted> _ovvirtual_take_reference(Object *p_object);

/* Native forms of arguments: ptr() points at the value as the extension reads it. */

template <typename T>
struct OVVirtualNativeArg {
	const T *value;
	_FORCE_INLINE_ OVVirtualNativeArg(const T &p_value) :
			value(&p_value) {}
	_FORCE_INLINE_ const void *ptr() const { return value; }
};

template <>
struct OVVirtualNativeArg<bool> {
	uint8_t value;
	_FORCE_INLINE_ OVVirtualNativeArg(bool p_value) :
			value(p_value ? 1 : 0) {}
	_FORCE_INLINE_ const void *ptr() const { return &value; }
};

template <typename T>
	requires BindInteger<T> || BindEnum<T>
struct OVVirtualNativeArg<T> {
	int64_t value;
	_FORCE_INLINE_ OVVirtualNativeArg(T p_value) :
			value((int64_t)p_value) {}
	_FORCE_INLINE_ const void *ptr() const { return &value; }
};

template <typename T>
struct OVVirtualNativeArg<BitField<T>> {
	int64_t value;
	_FORCE_INLINE_ OVVirtualNativeArg(BitField<T> p_value) :
			value((int64_t)p_value) {}
	_FORCE_INLINE_ const void *ptr() const { return &value; }
};

template <BindFloat T>
struct OVVirtualNativeArg<T> {
	double value;
	_FORCE_INLINE_ OVVirtualNativeArg(T p_value) :
			value((double)p_value) {}
	_FORCE_INLINE_ const void *ptr() const { return &value; }
};

template <>
struct OVVirtualNativeArg<ObjectID> {
	uint64_t value;
	_FORCE_INLINE_ OVVirtualNativeArg(ObjectID p_value) :
			value((uint64_t)p_value) {}
	_FORCE_INLINE_ const void *ptr() const { return &value; }
};

template <BindObjectPointee T>
struct OVVirtualNativeArg<T *> {
	const Object *value;
	_FORCE_INLINE_ OVVirtualNativeArg(T *p_value) :
			value(static_cast<const Object *>(p_value)) {}
	_FORCE_INLINE_ const void *ptr() const { return &value; }
};

// The object pointer, referenced for the duration of the call.
template <typename T>
struct OVVirtualNativeArg<Ref<T>> {
	Ref<T> hold;
	const Object *value;
	_FORCE_INLINE_ OVVirtualNativeArg(const Ref<T> &p_value) :
			hold(p_value), value(static_cast<const Object *>(p_value.ptr())) {}
	_FORCE_INLINE_ const void *ptr() const { return &value; }
};

template <typename T>
struct OVVirtualNativeArg<OVExtensionPtr<T>> {
	const void *value;
	_FORCE_INLINE_ OVVirtualNativeArg(const OVExtensionPtr<T> &p_value) :
			value(p_value.data) {}
	_FORCE_INLINE_ const void *ptr() const { return &value; }
};

template <typename T>
struct OVVirtualNativeArg<OVExtensionConstPtr<T>> {
	const void *value;
	_FORCE_INLINE_ OVVirtualNativeArg(const OVExtensionConstPtr<T> &p_value) :
			value(p_value.data) {}
	_FORCE_INLINE_ const void *ptr() const { return &value; }
};

/* Native forms of results: a slot made before the call, read after it. */

template <typename T>
struct OVVirtualNativeResult {
	typedef T Slot;
	static _FORCE_INLINE_ T take(Slot &p_slot) { return std::move(p_slot); }
};

template <>
struct OVVirtualNativeResult<bool> {
	typedef uint8_t Slot;
	static _FORCE_INLINE_ bool take(Slot &p_slot) { return p_slot != 0; }
};

template <typename T>
	requires BindInteger<T> || BindEnum<T>
struct OVVirtualNativeResult<T> {
	typedef int64_t Slot;
	static _FORCE_INLINE_ T take(Slot &p_slot) { return (T)p_slot; }
};

template <typename T>
struct OVVirtualNativeResult<BitField<T>> {
	typedef int64_t Slot;
	static _FORCE_INLINE_ BitField<T> take(Slot &p_slot) { return BitField<T>(p_slot); }
};

template <BindFloat T>
struct OVVirtualNativeResult<T> {
	typedef double Slot;
	static _FORCE_INLINE_ T take(Slot &p_slot) { return (T)p_slot; }
};

template <>
struct OVVirtualNativeResult<ObjectID> {
	typedef uint64_t Slot;
	static _FORCE_INLINE_ ObjectID take(Slot &p_slot) { return ObjectID(p_slot); }
};

// Taken as is.
template <BindObjectPointee T>
struct OVVirtualNativeResult<T *> {
	typedef T *Slot;
	static _FORCE_INLINE_ T *take(Slot &p_slot) { return p_slot; }
};

template <typename T>
struct OVVirtualNativeResult<Ref<T>> {
	typedef Object *Slot;
	static _FORCE_INLINE_ Ref<T> take(Slot &p_slot) { return Ref<T>(_ovvirtual_take_reference(p_slot)); }
};

// The extension fills an untyped array; it is converted to the element type.
template <typename T>
struct OVVirtualNativeResult<TypedArray<T>> {
	typedef Array Slot;
	static _FORCE_INLINE_ TypedArray<T> take(Slot &p_slot) { return TypedArray<T>(p_slot); }
};

template <typename T>
struct OVVirtualNativeResult<OVExtensionPtr<T>> {
	typedef T *Slot;
	static _FORCE_INLINE_ OVExtensionPtr<T> take(Slot &p_slot) { return OVExtensionPtr<T>(p_slot); }
};

template <typename T>
struct OVVirtualNativeResult<OVExtensionConstPtr<T>> {
	typedef const T *Slot;
	static _FORCE_INLINE_ OVExtensionConstPtr<T> take(Slot &p_slot) { return OVExtensionConstPtr<T>(p_slot); }
};

/* The call, one instantiation per signature (argument types without const and references). */

template <size_t N>
struct _OVVirtualArgPointers {
	const void *ptrs[N];
};

template <typename R, typename... P>
bool _ovvirtual_dispatch(const Object *p_object, void *&r_word, const StringName &p_name, MethodInfo (*p_get_info)(), bool p_compat, R *r_ret, const P &...p_args) {
	constexpr int argcount = (int)sizeof...(P);

	if (!p_compat && p_object->get_script_instance() != nullptr) {
		Variant ret;
		bool answered;
		if constexpr (argcount == 0) {
			answered = _ovvirtual_script_call(p_object, p_name, nullptr, 0, ret);
		} else {
			const Variant args[argcount] = { Variant(VariantCaster<P>::to_variant(p_args))... };
			const Variant *argptrs[argcount];
			for (int i = 0; i < argcount; i++) {
				argptrs[i] = &args[i];
			}
			answered = _ovvirtual_script_call(p_object, p_name, argptrs, argcount, ret);
		}
		if (answered) {
			if constexpr (!std::is_void_v<R>) {
				*r_ret = VariantCaster<R>::cast(ret);
			}
			return true;
		}
	}

	if (p_object->_get_extension() == nullptr) {
		return false;
	}
	void *handle = _ovvirtual_resolve(p_object, r_word, p_name, p_get_info, p_compat);
	if (handle == nullptr) {
		return false;
	}

	if constexpr (std::is_void_v<R>) {
		if constexpr (argcount == 0) {
			_ovvirtual_extension_call(p_object, p_name, handle, nullptr, nullptr);
		} else {
			// The native forms are temporaries that live until the call returns.
			_ovvirtual_extension_call(p_object, p_name, handle, _OVVirtualArgPointers<argcount>{ { OVVirtualNativeArg<P>(p_args).ptr()... } }.ptrs, nullptr);
		}
	} else {
		typename OVVirtualNativeResult<R>::Slot slot{};
		if constexpr (argcount == 0) {
			_ovvirtual_extension_call(p_object, p_name, handle, nullptr, &slot);
		} else {
			_ovvirtual_extension_call(p_object, p_name, handle, _OVVirtualArgPointers<argcount>{ { OVVirtualNativeArg<P>(p_args).ptr()... } }.ptrs, &slot);
		}
		*r_ret = OVVirtualNativeResult<R>::take(slot);
	}
	return true;
}

template <typename R, typename... P>
_FORCE_INLINE_ bool _ovvirtual_call(const Object *p_object, void *&r_word, const StringName &p_name, MethodInfo (*p_get_info)(), bool p_compat, R *r_ret, const std::remove_cvref_t<P> &...p_args) {
	return _ovvirtual_dispatch<R, std::remove_cvref_t<P>...>(p_object, r_word, p_name, p_get_info, p_compat, r_ret, p_args...);
}

template <typename R, typename... P>
MethodInfo _ovvirtual_build_method_info(const char *p_name, uint32_t p_flags) {
	MethodInfo info;
	info.name = p_name;
	info.flags = p_flags;
	info.return_val = GetTypeInfo<R>::get_class_info();
	info.return_val_metadata = GetTypeInfo<R>::METADATA;
	(info.arguments.push_back(GetTypeInfo<P>::get_class_info()), ...);
	(info.arguments_metadata.push_back(GetTypeInfo<P>::METADATA), ...);
	return info;
}

template <typename R, typename... P>
_FORCE_INLINE_ MethodInfo _ovvirtual_method_info(const char *p_name, uint32_t p_flags) {
	return _ovvirtual_build_method_info<R, std::remove_cvref_t<P>...>(p_name, p_flags);
}

/* Parameter lists of 0 to 16 arguments. */

#define _OVV_COUNT(...) _OVV_COUNT_(__VA_OPT__(__VA_ARGS__, ) 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0)
#define _OVV_COUNT_(m_1, m_2, m_3, m_4, m_5, m_6, m_7, m_8, m_9, m_10, m_11, m_12, m_13, m_14, m_15, m_16, m_n, ...) m_n
#define _OVV_CAT_(m_a, m_b) m_a##m_b
#define _OVV_CAT(m_a, m_b) _OVV_CAT_(m_a, m_b)

// "T1 p_arg1, T2 p_arg2, ..." and "p_arg1, p_arg2, ...".
#define _OVV_PARAMS(...) _OVV_CAT(_OVV_PARAMS_, _OVV_COUNT(__VA_ARGS__))(__VA_ARGS__)
#define _OVV_ARGS(...) _OVV_CAT(_OVV_ARGS_, _OVV_COUNT(__VA_ARGS__))(__VA_ARGS__)

#define _OVV_PARAMS_0()
#define _OVV_PARAMS_1(t1) t1 p_arg1
#define _OVV_PARAMS_2(t1, t2) _OVV_PARAMS_1(t1), t2 p_arg2
#define _OVV_PARAMS_3(t1, t2, t3) _OVV_PARAMS_2(t1, t2), t3 p_arg3
#define _OVV_PARAMS_4(t1, t2, t3, t4) _OVV_PARAMS_3(t1, t2, t3), t4 p_arg4
#define _OVV_PARAMS_5(t1, t2, t3, t4, t5) _OVV_PARAMS_4(t1, t2, t3, t4), t5 p_arg5
#define _OVV_PARAMS_6(t1, t2, t3, t4, t5, t6) _OVV_PARAMS_5(t1, t2, t3, t4, t5), t6 p_arg6
#define _OVV_PARAMS_7(t1, t2, t3, t4, t5, t6, t7) _OVV_PARAMS_6(t1, t2, t3, t4, t5, t6), t7 p_arg7
#define _OVV_PARAMS_8(t1, t2, t3, t4, t5, t6, t7, t8) _OVV_PARAMS_7(t1, t2, t3, t4, t5, t6, t7), t8 p_arg8
#define _OVV_PARAMS_9(t1, t2, t3, t4, t5, t6, t7, t8, t9) _OVV_PARAMS_8(t1, t2, t3, t4, t5, t6, t7, t8), t9 p_arg9
#define _OVV_PARAMS_10(t1, t2, t3, t4, t5, t6, t7, t8, t9, t10) _OVV_PARAMS_9(t1, t2, t3, t4, t5, t6, t7, t8, t9), t10 p_arg10
#define _OVV_PARAMS_11(t1, t2, t3, t4, t5, t6, t7, t8, t9, t10, t11) _OVV_PARAMS_10(t1, t2, t3, t4, t5, t6, t7, t8, t9, t10), t11 p_arg11
#define _OVV_PARAMS_12(t1, t2, t3, t4, t5, t6, t7, t8, t9, t10, t11, t12) _OVV_PARAMS_11(t1, t2, t3, t4, t5, t6, t7, t8, t9, t10, t11), t12 p_arg12
#define _OVV_PARAMS_13(t1, t2, t3, t4, t5, t6, t7, t8, t9, t10, t11, t12, t13) _OVV_PARAMS_12(t1, t2, t3, t4, t5, t6, t7, t8, t9, t10, t11, t12), t13 p_arg13
#define _OVV_PARAMS_14(t1, t2, t3, t4, t5, t6, t7, t8, t9, t10, t11, t12, t13, t14) _OVV_PARAMS_13(t1, t2, t3, t4, t5, t6, t7, t8, t9, t10, t11, t12, t13), t14 p_arg14
#define _OVV_PARAMS_15(t1, t2, t3, t4, t5, t6, t7, t8, t9, t10, t11, t12, t13, t14, t15) _OVV_PARAMS_14(t1, t2, t3, t4, t5, t6, t7, t8, t9, t10, t11, t12, t13, t14), t15 p_arg15
#define _OVV_PARAMS_16(t1, t2, t3, t4, t5, t6, t7, t8, t9, t10, t11, t12, t13, t14, t15, t16) _OVV_PARAMS_15(t1, t2, t3, t4, t5, t6, t7, t8, t9, t10, t11, t12, t13, t14, t15), t16 p_arg16

#define _OVV_ARGS_0()
#define _OVV_ARGS_1(t1) p_arg1
#define _OVV_ARGS_2(t1, t2) p_arg1, p_arg2
#define _OVV_ARGS_3(t1, t2, t3) _OVV_ARGS_2(t1, t2), p_arg3
#define _OVV_ARGS_4(t1, t2, t3, t4) _OVV_ARGS_3(t1, t2, t3), p_arg4
#define _OVV_ARGS_5(t1, t2, t3, t4, t5) _OVV_ARGS_4(t1, t2, t3, t4), p_arg5
#define _OVV_ARGS_6(t1, t2, t3, t4, t5, t6) _OVV_ARGS_5(t1, t2, t3, t4, t5), p_arg6
#define _OVV_ARGS_7(t1, t2, t3, t4, t5, t6, t7) _OVV_ARGS_6(t1, t2, t3, t4, t5, t6), p_arg7
#define _OVV_ARGS_8(t1, t2, t3, t4, t5, t6, t7, t8) _OVV_ARGS_7(t1, t2, t3, t4, t5, t6, t7), p_arg8
#define _OVV_ARGS_9(t1, t2, t3, t4, t5, t6, t7, t8, t9) _OVV_ARGS_8(t1, t2, t3, t4, t5, t6, t7, t8), p_arg9
#define _OVV_ARGS_10(t1, t2, t3, t4, t5, t6, t7, t8, t9, t10) _OVV_ARGS_9(t1, t2, t3, t4, t5, t6, t7, t8, t9), p_arg10
#define _OVV_ARGS_11(t1, t2, t3, t4, t5, t6, t7, t8, t9, t10, t11) _OVV_ARGS_10(t1, t2, t3, t4, t5, t6, t7, t8, t9, t10), p_arg11
#define _OVV_ARGS_12(t1, t2, t3, t4, t5, t6, t7, t8, t9, t10, t11, t12) _OVV_ARGS_11(t1, t2, t3, t4, t5, t6, t7, t8, t9, t10, t11), p_arg12
#define _OVV_ARGS_13(t1, t2, t3, t4, t5, t6, t7, t8, t9, t10, t11, t12, t13) _OVV_ARGS_12(t1, t2, t3, t4, t5, t6, t7, t8, t9, t10, t11, t12), p_arg13
#define _OVV_ARGS_14(t1, t2, t3, t4, t5, t6, t7, t8, t9, t10, t11, t12, t13, t14) _OVV_ARGS_13(t1, t2, t3, t4, t5, t6, t7, t8, t9, t10, t11, t12, t13), p_arg14
#define _OVV_ARGS_15(t1, t2, t3, t4, t5, t6, t7, t8, t9, t10, t11, t12, t13, t14, t15) _OVV_ARGS_14(t1, t2, t3, t4, t5, t6, t7, t8, t9, t10, t11, t12, t13, t14), p_arg15
#define _OVV_ARGS_16(t1, t2, t3, t4, t5, t6, t7, t8, t9, t10, t11, t12, t13, t14, t15, t16) _OVV_ARGS_15(t1, t2, t3, t4, t5, t6, t7, t8, t9, t10, t11, t12, t13, t14, t15), p_arg16

/* The declaration forms. */

#define _OVVIRTUAL_FLAGS_(m_const_flag, m_required_flag) (METHOD_FLAG_VIRTUAL | (m_const_flag) | (m_required_flag))

// The report of a required virtual, printed once per process for each
// declaration: its flag is a static of the call function.
#define _OVVIRTUAL_MISSING_0(m_id, m_name)
#define _OVVIRTUAL_MISSING_1(m_id, m_name)                                                                    \
	{                                                                                                         \
		static std::atomic<bool> warning_shown{ false };                                                      \
		_ovvirtual_report_missing(this, warning_shown, #m_name, "_ovvirtual_" #m_id "_call", __FILE__, __LINE__); \
	}

#define _OVVIRTUAL_COMMON(m_id, m_name, m_flags, m_ret, ...)                                    \
	mutable void *_ovvirtual_##m_id = nullptr;                                                  \
	static MethodInfo _ovvirtual_##m_id##_get_method_info() {                                   \
		return _ovvirtual_method_info<m_ret __VA_OPT__(, ) __VA_ARGS__>(#m_name, m_flags);      \
	}

// m_id names the members (the script-facing name, or a compatibility alias);
// m_name is the script-facing name the script and the extension see.
#define _OVVIRTUAL_DECLARE_R(m_id, m_name, m_ret, m_const, m_flags, m_required, m_compat, ...)                                 \
	_OVVIRTUAL_COMMON(m_id, m_name, m_flags, m_ret __VA_OPT__(, ) __VA_ARGS__)                                                  \
	bool _ovvirtual_##m_id##_call(_OVV_PARAMS(__VA_ARGS__) __VA_OPT__(, ) m_ret &r_ret) m_const {                               \
		static const StringName _ovvirtual_##m_id##_sn(#m_name, true);                                                        \
		if (_ovvirtual_call<m_ret __VA_OPT__(, ) __VA_ARGS__>(this, _ovvirtual_##m_id, _ovvirtual_##m_id##_sn,               \
					&_ovvirtual_##m_id##_get_method_info, m_compat, &r_ret __VA_OPT__(, ) _OVV_ARGS(__VA_ARGS__))) {          \
			return true;                                                                                                      \
		}                                                                                                                     \
		_OVVIRTUAL_MISSING_##m_required(m_id, m_name) return false;                                                           \
	}

#define _OVVIRTUAL_DECLARE(m_id, m_name, m_const, m_flags, m_required, m_compat, ...)                                          \
	_OVVIRTUAL_COMMON(m_id, m_name, m_flags, void __VA_OPT__(, ) __VA_ARGS__)                                                   \
	bool _ovvirtual_##m_id##_call(_OVV_PARAMS(__VA_ARGS__)) m_const {                                                           \
		static const StringName _ovvirtual_##m_id##_sn(#m_name, true);                                                        \
		if (_ovvirtual_call<void __VA_OPT__(, ) __VA_ARGS__>(this, _ovvirtual_##m_id, _ovvirtual_##m_id##_sn,                \
					&_ovvirtual_##m_id##_get_method_info, m_compat, nullptr __VA_OPT__(, ) _OVV_ARGS(__VA_ARGS__))) {         \
			return true;                                                                                                      \
		}                                                                                                                     \
		_OVVIRTUAL_MISSING_##m_required(m_id, m_name) return false;                                                           \
	}

// Without a result.
#define OVVIRTUAL(m_name, ...) _OVVIRTUAL_DECLARE(m_name, m_name, , _OVVIRTUAL_FLAGS_(0, 0), 0, false __VA_OPT__(, ) __VA_ARGS__)
#define OVVIRTUAL_C(m_name, ...) _OVVIRTUAL_DECLARE(m_name, m_name, const, _OVVIRTUAL_FLAGS_(METHOD_FLAG_CONST, 0), 0, false __VA_OPT__(, ) __VA_ARGS__)
#define OVVIRTUAL_REQUIRED(m_name, ...) _OVVIRTUAL_DECLARE(m_name, m_name, , _OVVIRTUAL_FLAGS_(0, METHOD_FLAG_VIRTUAL_REQUIRED), 1, false __VA_OPT__(, ) __VA_ARGS__)
#define OVVIRTUAL_C_REQUIRED(m_name, ...) _OVVIRTUAL_DECLARE(m_name, m_name, const, _OVVIRTUAL_FLAGS_(METHOD_FLAG_CONST, METHOD_FLAG_VIRTUAL_REQUIRED), 1, false __VA_OPT__(, ) __VA_ARGS__)

// With a result of type m_ret.
#define OVVIRTUAL_R(m_ret, m_name, ...) _OVVIRTUAL_DECLARE_R(m_name, m_name, m_ret, , _OVVIRTUAL_FLAGS_(0, 0), 0, false __VA_OPT__(, ) __VA_ARGS__)
#define OVVIRTUAL_RC(m_ret, m_name, ...) _OVVIRTUAL_DECLARE_R(m_name, m_name, m_ret, const, _OVVIRTUAL_FLAGS_(METHOD_FLAG_CONST, 0), 0, false __VA_OPT__(, ) __VA_ARGS__)
#define OVVIRTUAL_R_REQUIRED(m_ret, m_name, ...) _OVVIRTUAL_DECLARE_R(m_name, m_name, m_ret, , _OVVIRTUAL_FLAGS_(0, METHOD_FLAG_VIRTUAL_REQUIRED), 1, false __VA_OPT__(, ) __VA_ARGS__)
#define OVVIRTUAL_RC_REQUIRED(m_ret, m_name, ...) _OVVIRTUAL_DECLARE_R(m_name, m_name, m_ret, const, _OVVIRTUAL_FLAGS_(METHOD_FLAG_CONST, METHOD_FLAG_VIRTUAL_REQUIRED), 1, false __VA_OPT__(, ) __VA_ARGS__)

// An older signature of the virtual m_name, declared under the alias m_alias.
#define OVVIRTUAL_COMPAT(m_alias, m_name, ...) _OVVIRTUAL_DECLARE(m_alias, m_name, , _OVVIRTUAL_FLAGS_(0, 0), 0, true __VA_OPT__(, ) __VA_ARGS__)
#define OVVIRTUAL_COMPAT_C(m_alias, m_name, ...) _OVVIRTUAL_DECLARE(m_alias, m_name, const, _OVVIRTUAL_FLAGS_(METHOD_FLAG_CONST, 0), 0, true __VA_OPT__(, ) __VA_ARGS__)
#define OVVIRTUAL_COMPAT_R(m_ret, m_alias, m_name, ...) _OVVIRTUAL_DECLARE_R(m_alias, m_name, m_ret, , _OVVIRTUAL_FLAGS_(0, 0), 0, true __VA_OPT__(, ) __VA_ARGS__)
#define OVVIRTUAL_COMPAT_RC(m_ret, m_alias, m_name, ...) _OVVIRTUAL_DECLARE_R(m_alias, m_name, m_ret, const, _OVVIRTUAL_FLAGS_(METHOD_FLAG_CONST, 0), 0, true __VA_OPT__(, ) __VA_ARGS__)

// In _bind_methods (class_db.h included): announces a virtual to the class
// registry, which checks the class and keeps no record of it; the optional
// arguments are the argument names.
#define OVVIRTUAL_BIND(m_name, ...) \
	::ClassDB::add_virtual_method(get_class_static(), _ovvirtual_##m_name##_get_method_info(), true, Vector<String>{ __VA_ARGS__ })
// Files the compatibility hash of an older signature declared under m_alias.
#define OVVIRTUAL_BIND_COMPAT(m_alias, ...) \
	::ClassDB::add_virtual_compatibility_method(get_class_static(), _ovvirtual_##m_alias##_get_method_info(), true, Vector<String>{ __VA_ARGS__ })
