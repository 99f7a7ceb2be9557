#pragma once

// The Callable of a script method that the script's RPC configuration lists:
// calling it calls the method on the object, and its rpc sends the call to
// other peers through the object's node. The object is held by its id.

#include "core/variant/callable.h"

class Object;

class OVScriptRPCCallable : public CallableCustom {
	ObjectID object_id;
	bool is_node = false;
	StringName method;
	uint32_t h = 0;

	static bool compare_equal(const CallableCustom *p_a, const CallableCustom *p_b);
	static bool compare_less(const CallableCustom *p_a, const CallableCustom *p_b);

public:
	virtual uint32_t hash() const override;
	virtual String get_as_text() const override;
	virtual CompareEqualFunc get_compare_equal_func() const override;
	virtual CompareLessFunc get_compare_less_func() const override;
	virtual StringName get_method() const override;
	virtual ObjectID get_object() const override;
	virtual void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override;
	virtual Error rpc(int p_peer_id, const Variant **p_arguments, int p_argcount, Callable::CallError &r_call_error) const override;
	virtual int get_argument_count(bool &r_is_valid) const override;

	OVScriptRPCCallable(Object *p_object, const StringName &p_method);
	virtual ~OVScriptRPCCallable() = default;
};
