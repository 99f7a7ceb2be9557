#pragma once

// The Callable of a utility function named as a value in script code: one of
// the language's own utility functions or one of the global ones.

#include "core/variant/callable.h"
#include "modules/ovscript/ovscript_function.h"

class OVScriptUtilityCallable : public CallableCustom {
public:
	enum Type : uint32_t {
		TYPE_INVALID,
		TYPE_GLOBAL,
		TYPE_OVSCRIPT,
	};

private:
	StringName function_name;
	Type type = TYPE_INVALID;
	UtilityFunctionPtr function = nullptr;
	uint32_t h = 0;
	// Argument counts accepted by a language function; -1 when it takes any.
	int min_argument_count = -1;
	int max_argument_count = -1;

	static bool compare_equal(const CallableCustom *p_a, const CallableCustom *p_b);
	static bool compare_less(const CallableCustom *p_a, const CallableCustom *p_b);

public:
	virtual uint32_t hash() const override;
	virtual String get_as_text() const override;
	virtual CompareEqualFunc get_compare_equal_func() const override;
	virtual CompareLessFunc get_compare_less_func() const override;
	virtual bool is_valid() const override;
	virtual StringName get_method() const override;
	virtual ObjectID get_object() const override;
	virtual void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override;
	virtual int get_argument_count(bool &r_is_valid) const override;

	Type get_type() const { return type; }

	explicit OVScriptUtilityCallable(const StringName &p_function_name);
	virtual ~OVScriptUtilityCallable() = default;
};
