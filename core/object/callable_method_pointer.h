#pragma once

// Callables that wrap a native method: a member function of one object (held
// by pointer and ObjectID, checked in the object registry before each call) or
// a plain function. Two such callables are equal when their comparison words
// (object, id and method) are equal byte for byte, so a callable made anew
// finds a connection made with an earlier one.
//
//   callable_mp(this, &MyClass::on_changed)
//   callable_mp_static(&MyClass::helper)

#include "core/object/binder_common.h"
#include "core/variant/callable.h"

#include <utility>

class CallableCustomMethodPointerBase : public CallableCustom {
	uint32_t *comp_ptr = nullptr;
	uint32_t comp_size = 0; // In 32-bit words.
	uint32_t h = 0;

	static bool compare_equal(const CallableCustom *p_a, const CallableCustom *p_b);
	static bool compare_less(const CallableCustom *p_a, const CallableCustom *p_b);

protected:
	// The words that identify the callable; p_size in bytes.
	void _setup(uint32_t *p_base_ptr, uint32_t p_ptr_size);

	// Too few values leave CALL_ERROR_TOO_FEW_ARGUMENTS and give false; extra
	// values are ignored by the call.
	static _FORCE_INLINE_ bool _check_argument_count(int p_argcount, int p_expected, Callable::CallError &r_call_error) {
		if (p_argcount < p_expected) [[unlikely]] {
			r_call_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
			r_call_error.expected = p_expected;
			return false;
		}
		return true;
	}

public:
	virtual uint32_t hash() const override;
	virtual String get_as_text() const override;
	virtual CompareEqualFunc get_compare_equal_func() const override;
	virtual CompareLessFunc get_compare_less_func() const override;
	// The name of the native method is not kept.
	virtual StringName get_method() const override { return StringName(); }

	// call() when is_valid() holds (what Callable::callp does); false, with
	// nothing called and nothing reported, when it does not. The member-method
	// leaves look their object up once for both.
	virtual bool call_if_valid(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const {
		if (!is_valid()) {
			return false;
		}
		call(p_arguments, p_argcount, r_return_value, r_call_error);
		return true;
	}

	static bool is_method_pointer(const CallableCustom *p_custom) { return p_custom->get_compare_equal_func() == &compare_equal; }
};

// Reports a call through a callable whose object is gone; false when it is.
bool _callable_mp_check_instance(uint64_t p_object_id, Callable::CallError &r_call_error);
// Whether the object still exists, without a report.
_FORCE_INLINE_ bool _callable_mp_has_instance(uint64_t p_object_id) {
	return ObjectDB::get_instance(ObjectID(p_object_id)) != nullptr;
}

template <typename R, typename... P>
struct _CallableMPInvoke {
	template <typename F, size_t... Is>
	static _FORCE_INLINE_ void call(const F &p_invoke, const Variant **p_args, Variant &r_ret, std::index_sequence<Is...>) {
		if constexpr (std::is_void_v<R>) {
			p_invoke(VariantCaster<std::remove_cvref_t<P>>::cast(*p_args[Is])...);
		} else {
			r_ret = VariantCaster<std::remove_cvref_t<R>>::to_variant(p_invoke(VariantCaster<std::remove_cvref_t<P>>::cast(*p_args[Is])...));
		}
	}
};

// A member method of T; M is its pointer type, R (T::*)(P...) with or without
// const, which is the only difference between the two kinds of method.
template <typename T, typename M, typename R, typename... P>
class CallableCustomMethodPointer final : public CallableCustomMethodPointerBase {
	struct Data {
		T *instance;
		uint64_t object_id;
		M method;
	} data;
	static_assert(sizeof(Data) % 4 == 0);

	// The call once the object is known to exist.
	_FORCE_INLINE_ void _invoke(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const {
		if (!_check_argument_count(p_argcount, (int)sizeof...(P), r_call_error)) {
			return;
		}
		T *instance = data.instance;
		M method = data.method;
		_CallableMPInvoke<R, P...>::call([instance, method](auto &&...p_native) -> decltype(auto) { return (instance->*method)(std::forward<decltype(p_native)>(p_native)...); },
				p_arguments, r_return_value, std::index_sequence_for<P...>{});
	}

public:
	virtual ObjectID get_object() const override { return ObjectID(data.object_id); }

	virtual void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override {
		if (!_callable_mp_check_instance(data.object_id, r_call_error)) {
			return;
		}
		_invoke(p_arguments, p_argcount, r_return_value, r_call_error);
	}

	virtual bool call_if_valid(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override {
		if (!_callable_mp_has_instance(data.object_id)) {
			return false;
		}
		r_call_error.error = Callable::CallError::CALL_OK;
		_invoke(p_arguments, p_argcount, r_return_value, r_call_error);
		return true;
	}

	CallableCustomMethodPointer(T *p_instance, M p_method) {
		memset((void *)&data, 0, sizeof(Data));
		data.instance = p_instance;
		data.object_id = (uint64_t)p_instance->get_instance_id();
		data.method = p_method;
		_setup((uint32_t *)&data, sizeof(Data));
	}
};

template <typename R, typename... P>
class CallableCustomStaticMethodPointer final : public CallableCustomMethodPointerBase {
	struct Data {
		R (*method)(P...);
	} data;
	static_assert(sizeof(Data) % 4 == 0);

public:
	// A plain function needs no object, so it stays callable.
	virtual bool is_valid() const override { return true; }
	virtual ObjectID get_object() const override { return ObjectID(); }

	virtual void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override {
		r_call_error.error = Callable::CallError::CALL_OK;
		if (!_check_argument_count(p_argcount, (int)sizeof...(P), r_call_error)) {
			return;
		}
		auto method = data.method;
		_CallableMPInvoke<R, P...>::call([method](auto &&...p_native) -> decltype(auto) { return method(std::forward<decltype(p_native)>(p_native)...); },
				p_arguments, r_return_value, std::index_sequence_for<P...>{});
	}

	virtual bool call_if_valid(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override {
		call(p_arguments, p_argcount, r_return_value, r_call_error);
		return true;
	}

	explicit CallableCustomStaticMethodPointer(R (*p_method)(P...)) {
		memset((void *)&data, 0, sizeof(Data));
		data.method = p_method;
		_setup((uint32_t *)&data, sizeof(Data));
	}
};

// The instance may be of a class derived from the method's class.
template <typename I, typename T, typename R, typename... P>
	requires std::is_base_of_v<T, I>
Callable create_custom_callable_function_pointer(I *p_instance, R (T::*p_method)(P...)) {
	return Callable(memnew((CallableCustomMethodPointer<T, R (T::*)(P...), R, P...>)(static_cast<T *>(p_instance), p_method)));
}

template <typename I, typename T, typename R, typename... P>
	requires std::is_base_of_v<T, I>
Callable create_custom_callable_function_pointer(I *p_instance, R (T::*p_method)(P...) const) {
	return Callable(memnew((CallableCustomMethodPointer<T, R (T::*)(P...) const, R, P...>)(static_cast<T *>(p_instance), p_method)));
}

template <typename R, typename... P>
Callable create_custom_callable_static_function_pointer(R (*p_method)(P...)) {
	return Callable(memnew((CallableCustomStaticMethodPointer<R, P...>)(p_method)));
}

#define callable_mp(I, M) create_custom_callable_function_pointer(I, M)
#define callable_mp_static(M) create_custom_callable_static_function_pointer(M)
