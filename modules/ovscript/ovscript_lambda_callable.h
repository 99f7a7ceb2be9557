#pragma once

// The Callable values of lambda expressions. A plain lambda runs its compiled
// function without an instance and keeps its script alive; a self lambda runs
// it against the script instance of the object that created it. Both pass
// their captured values as the leading arguments of every call.

#include "core/object/ref_counted.h"
#include "core/variant/callable.h"
#include "modules/ovscript/ovscript.h"

class OVScriptLambdaCallable : public CallableCustom {
	OVScript::UpdatableFuncPtr function;
	Ref<OVScript> script;
	uint32_t h = 0;
	Vector<Variant> captures;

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

	OVScriptFunction *get_function() const { return function.get(); }
	const Vector<Variant> &get_captures() const { return captures; }

	OVScriptLambdaCallable(Ref<OVScript> p_script, OVScriptFunction *p_function, const Vector<Variant> &p_captures);
	virtual ~OVScriptLambdaCallable() = default;
};

// The self object is held by its id, and for a reference-counted object also
// by a counted reference; a freed self object makes the callable invalid.
class OVScriptLambdaSelfCallable : public CallableCustom {
	OVScript::UpdatableFuncPtr function;
	Ref<RefCounted> reference;
	ObjectID object_id;
	uint32_t h = 0;
	Vector<Variant> captures;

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

	OVScriptFunction *get_function() const { return function.get(); }
	const Vector<Variant> &get_captures() const { return captures; }

	OVScriptLambdaSelfCallable(Ref<RefCounted> p_self, OVScriptFunction *p_function, const Vector<Variant> &p_captures);
	OVScriptLambdaSelfCallable(Object *p_self, OVScriptFunction *p_function, const Vector<Variant> &p_captures);
	virtual ~OVScriptLambdaSelfCallable() = default;
};
