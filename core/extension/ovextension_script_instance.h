#pragma once

// A script instance supplied by a native library: every operation forwards to
// the callback of the library's record, with a fixed answer when the library
// left that callback empty. Records of the older versions are converted to
// the current one at creation; the old-form callbacks that the current record
// cannot hold are kept in a small legacy record beside it.

#include "core/extension/ovextension_interface.h"
#include "core/object/script_instance.h"

// The old-form callbacks of record versions 1 and 2.
struct OVExtensionScriptInstanceInfoLegacy {
	OVExtensionScriptInstanceNotification notification_func = nullptr;
	OVExtensionScriptInstanceFreePropertyList free_property_list_func = nullptr;
	OVExtensionScriptInstanceFreeMethodList free_method_list_func = nullptr;
};

static_assert(sizeof(OVExtensionScriptInstanceInfoLegacy) == 24, "The legacy script instance record is 24 bytes.");

class ScriptInstanceExtension : public ScriptInstance {
public:
	const OVExtensionScriptInstanceInfo3 *native_info = nullptr;
	bool free_native_info = false; // The instance owns native_info.
	OVExtensionScriptInstanceInfoLegacy *deprecated_native_info = nullptr; // Owned; null for version 3.
	OVExtensionScriptInstanceDataPtr instance = nullptr;

	// The add function handed to the library's property-state callback:
	// appends (name, value) to the List<Pair<StringName, Variant>> at p_userdata.
	static void _add_property_with_state(OVExtensionConstStringNamePtr p_name, OVExtensionConstVariantPtr p_value, void *p_userdata);

	virtual bool set(const StringName &p_name, const Variant &p_value) override;
	virtual bool get(const StringName &p_name, Variant &r_ret) const override;
	virtual void get_property_list(List<PropertyInfo> *p_properties) const override;
	virtual Variant::Type get_property_type(const StringName &p_name, bool *r_is_valid = nullptr) const override;
	virtual void validate_property(PropertyInfo &p_property) const override;

	virtual bool property_can_revert(const StringName &p_name) const override;
	virtual bool property_get_revert(const StringName &p_name, Variant &r_ret) const override;

	virtual Object *get_owner() override;
	virtual void get_property_state(List<Pair<StringName, Variant>> &state) override;

	virtual void get_method_list(List<MethodInfo> *p_list) const override;
	virtual bool has_method(const StringName &p_method) const override;
	virtual int get_method_argument_count(const StringName &p_method, bool *r_is_valid = nullptr) const override;

	virtual Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) override;

	virtual void notification(int p_notification, bool p_reversed = false) override;
	virtual String to_string(bool *r_valid) override;

	virtual void refcount_incremented() override;
	virtual bool refcount_decremented() override;

	virtual Ref<Script> get_script() const override;
	virtual bool is_placeholder() const override;

	virtual void property_set_fallback(const StringName &p_name, const Variant &p_value, bool *r_valid) override;
	virtual Variant property_get_fallback(const StringName &p_name, bool *r_valid) override;

	virtual ScriptLanguage *get_language() override;

	// Converting creators: the current record and the legacy record are
	// allocated here and owned by the instance.
	static ScriptInstanceExtension *create_from_info(const OVExtensionScriptInstanceInfo *p_info, OVExtensionScriptInstanceDataPtr p_instance_data);
	static ScriptInstanceExtension *create_from_info2(const OVExtensionScriptInstanceInfo2 *p_info, OVExtensionScriptInstanceDataPtr p_instance_data);

	// p_info is used in place; with p_owns_info it is freed with the instance.
	ScriptInstanceExtension(const OVExtensionScriptInstanceInfo3 *p_info, bool p_owns_info, OVExtensionScriptInstanceInfoLegacy *p_legacy, OVExtensionScriptInstanceDataPtr p_instance_data);
	~ScriptInstanceExtension() override;

	ScriptInstanceExtension(const ScriptInstanceExtension &) = delete;
	ScriptInstanceExtension &operator=(const ScriptInstanceExtension &) = delete;
};

