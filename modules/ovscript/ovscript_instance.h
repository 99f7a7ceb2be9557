#pragma once

// The per-object state of an OVScript: the values of the script's member
// variables, and the bridge through which the owner's property access,
// method calls and notifications reach the script.

#include "core/object/script_instance.h"
#include "core/templates/self_list.h"
#include "modules/ovscript/ovscript.h"

#include <atomic>

class OVScriptFunctionState;

// Called by an instance that is freed while a call runs on it.
void ovscript_vm_instance_freed(OVScriptInstance *p_instance);

class OVScriptInstance : public ScriptInstance {
	friend class OVScript;
	friend class OVScriptFunction;

public:
	ObjectID owner_object_id;
	Object *owner = nullptr; // Not owned.
	Ref<OVScript> script;
	Vector<Variant> member_values;
	SelfList<OVScriptFunctionState>::List pending_states;
	// Calls of the virtual machine running on this instance. An instance freed
	// while one runs (its owner freed, or its script replaced, from inside
	// the call) hands its member storage to the machine, which keeps it until
	// the thread's outermost call returns and stops using the instance.
	std::atomic<uint32_t> running_calls{ 0 };

	virtual bool set(const StringName &p_name, const Variant &p_value) override;
	virtual bool get(const StringName &p_name, Variant &r_ret) const override;
	virtual void get_property_list(List<PropertyInfo> *p_properties) const override;
	virtual Variant::Type get_property_type(const StringName &p_name, bool *r_is_valid = nullptr) const override;
	virtual void validate_property(PropertyInfo &p_property) const override;

	virtual bool property_can_revert(const StringName &p_name) const override;
	virtual bool property_get_revert(const StringName &p_name, Variant &r_ret) const override;

	virtual Object *get_owner() override { return owner; }

	virtual void get_method_list(List<MethodInfo> *p_list) const override;
	virtual bool has_method(const StringName &p_method) const override;
	virtual int get_method_argument_count(const StringName &p_method, bool *r_is_valid = nullptr) const override;

	virtual Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) override;
	virtual void notification(int p_notification, bool p_reversed = false) override;
	virtual String to_string(bool *r_valid) override;

	virtual Ref<Script> get_script() const override;
	virtual Variant get_rpc_config() const override;
	virtual ScriptLanguage *get_language() override;

	OVScriptInstance() {}
	virtual ~OVScriptInstance();
};
