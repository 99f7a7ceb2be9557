#pragma once

// The callable of the macOS platform tests: it hands each call's arguments to
// a C++ function and answers a set value. It can refuse every call as a wrong
// argument count without running the function, or run the function and then
// report a set call error.

#include "core/variant/callable.h"
#include "core/variant/variant.h"

#include <functional>
#include <utility>
#include <vector>

class MacTestCallable : public CallableCustom {
public:
	using Function = std::function<void(const Variant **, int)>;

	Function function;
	bool refuse = false;
	Callable::CallError::Error error = Callable::CallError::CALL_OK;
	Variant result;

	static bool _equal(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a == p_b; }
	static bool _less(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a < p_b; }
	uint32_t hash() const override { return 37; }
	String get_as_text() const override { return "MacTestCallable"; }
	CompareEqualFunc get_compare_equal_func() const override { return _equal; }
	CompareLessFunc get_compare_less_func() const override { return _less; }
	bool is_valid() const override { return true; }
	StringName get_method() const override { return "run"; }
	ObjectID get_object() const override { return ObjectID(); }
	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override {
		if (refuse) {
			r_call_error.error = Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS;
			r_call_error.expected = 0;
			return;
		}
		if (function) {
			function(p_arguments, p_argcount);
		}
		r_call_error.error = error;
		r_return_value = result;
	}

	static Callable make(Function p_function, bool p_refuse = false, const Variant &p_result = Variant()) {
		MacTestCallable *custom = memnew(MacTestCallable);
		custom->function = std::move(p_function);
		custom->refuse = p_refuse;
		custom->result = p_result;
		return Callable(custom);
	}

	// Runs the function with the call's arguments as an array.
	static Callable make_with_array(std::function<void(const Array &)> p_function, bool p_refuse = false, const Variant &p_result = Variant()) {
		return make([p_function = std::move(p_function)](const Variant **p_arguments, int p_argcount) {
			if (p_function) {
				p_function(arguments(p_arguments, p_argcount));
			}
		},
				p_refuse, p_result);
	}

	// Runs the function, then reports the call error.
	static Callable make_reporting(std::function<void()> p_function, Callable::CallError::Error p_error) {
		Callable callable = make([p_function = std::move(p_function)](const Variant **, int) { p_function(); });
		static_cast<MacTestCallable *>(callable.get_custom())->error = p_error;
		return callable;
	}

	// Appends each call's arguments to *r_calls.
	static Callable recording(std::vector<Array> *r_calls, bool p_refuse = false) {
		return make_with_array([r_calls](const Array &p_args) { r_calls->push_back(p_args); }, p_refuse);
	}

	static Array arguments(const Variant **p_arguments, int p_argcount) {
		Array args;
		for (int i = 0; i < p_argcount; i++) {
			args.push_back(*p_arguments[i]);
		}
		return args;
	}
};
