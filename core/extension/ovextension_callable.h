#pragma once

// A callable supplied by a native library: its call, validity, hash,
// comparisons and text are the library's callbacks, applied to the user data
// of the record it described the callable with. The record is copied at
// creation; the free callback runs once, when the last Callable goes.

#include "core/extension/ovextension_interface.h"
#include "core/variant/callable.h"

class CallableCustomExtension : public CallableCustom {
	void *userdata = nullptr;
	void *token = nullptr;
	ObjectID object;

	OVExtensionCallableCustomCall call_func = nullptr;
	OVExtensionCallableCustomIsValid is_valid_func = nullptr;
	OVExtensionCallableCustomFree free_func = nullptr;
	OVExtensionCallableCustomEqual equal_func = nullptr;
	OVExtensionCallableCustomLessThan less_than_func = nullptr;
	OVExtensionCallableCustomToString to_string_func = nullptr;
	OVExtensionCallableCustomGetArgumentCount get_argument_count_func = nullptr; // Version 2 only.

	uint32_t _hash = 0; // Computed once at creation.

	void _init_hash(OVExtensionCallableCustomHash p_hash_func);

public:
	static bool default_compare_equal(const CallableCustom *p_a, const CallableCustom *p_b);
	static bool default_compare_less(const CallableCustom *p_a, const CallableCustom *p_b);
	static bool custom_compare_equal(const CallableCustom *p_a, const CallableCustom *p_b);
	static bool custom_compare_less(const CallableCustom *p_a, const CallableCustom *p_b);

	virtual uint32_t hash() const override;
	virtual String get_as_text() const override;
	virtual CompareEqualFunc get_compare_equal_func() const override;
	virtual CompareLessFunc get_compare_less_func() const override;
	virtual bool is_valid() const override;
	virtual StringName get_method() const override;
	virtual ObjectID get_object() const override;
	virtual void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override;
	virtual int get_argument_count(bool &r_is_valid) const override;

	// The library's user data when p_token is the token it gave, else null.
	void *get_userdata(void *p_token) const;

	explicit CallableCustomExtension(const OVExtensionCallableCustomInfo *p_info);
	explicit CallableCustomExtension(const OVExtensionCallableCustomInfo2 *p_info);
	virtual ~CallableCustomExtension() override;
};
