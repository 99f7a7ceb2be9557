#pragma once

// A Script whose every operation is supplied from outside the engine: by a
// native extension class derived from it, or by a script attached to the
// ScriptExtension object itself. Each operation calls the overridable virtual
// of its name with a leading underscore (core/object/ovvirtual.h) and
// converts the answer; with nobody answering it returns the default noted
// beside it.

#include "core/object/ovvirtual.h"
#include "core/object/script_language.h"

class ScriptExtension : public Script {
	OVCLASS(ScriptExtension, Script);

public:
	OVVIRTUAL_R_REQUIRED(bool, _editor_can_reload_from_file)
	OVVIRTUAL(_placeholder_erased, OVExtensionPtr<void>)
	OVVIRTUAL_RC_REQUIRED(bool, _can_instantiate)
	OVVIRTUAL_RC_REQUIRED(Ref<Script>, _get_base_script)
	OVVIRTUAL_RC_REQUIRED(StringName, _get_global_name)
	OVVIRTUAL_RC_REQUIRED(bool, _inherits_script, const Ref<Script> &)
	OVVIRTUAL_RC_REQUIRED(StringName, _get_instance_base_type)
	OVVIRTUAL_RC_REQUIRED(OVExtensionPtr<void>, _instance_create, Object *)
	OVVIRTUAL_RC_REQUIRED(OVExtensionPtr<void>, _placeholder_instance_create, Object *)
	OVVIRTUAL_RC_REQUIRED(bool, _instance_has, const Object *)
	OVVIRTUAL_RC_REQUIRED(bool, _has_source_code)
	OVVIRTUAL_RC_REQUIRED(String, _get_source_code)
	OVVIRTUAL_REQUIRED(_set_source_code, const String &)
	OVVIRTUAL_R_REQUIRED(Error, _reload, bool)
	OVVIRTUAL_RC_REQUIRED(bool, _has_method, const StringName &)
	OVVIRTUAL_RC_REQUIRED(bool, _has_static_method, const StringName &)
	OVVIRTUAL_RC(Variant, _get_script_method_argument_count, const StringName &)
	OVVIRTUAL_RC_REQUIRED(Dictionary, _get_method_info, const StringName &)
	OVVIRTUAL_RC_REQUIRED(bool, _is_tool)
	OVVIRTUAL_RC_REQUIRED(bool, _is_valid)
	OVVIRTUAL_RC(bool, _is_abstract)
	OVVIRTUAL_RC_REQUIRED(ScriptLanguage *, _get_language)
	OVVIRTUAL_RC_REQUIRED(bool, _has_script_signal, const StringName &)
	OVVIRTUAL_RC_REQUIRED(TypedArray<Dictionary>, _get_script_signal_list)
	OVVIRTUAL_RC_REQUIRED(bool, _has_property_default_value, const StringName &)
	OVVIRTUAL_RC_REQUIRED(Variant, _get_property_default_value, const StringName &)
	OVVIRTUAL_REQUIRED(_update_exports)
	OVVIRTUAL_RC_REQUIRED(TypedArray<Dictionary>, _get_script_method_list)
	OVVIRTUAL_RC_REQUIRED(TypedArray<Dictionary>, _get_script_property_list)
	OVVIRTUAL_RC_REQUIRED(int, _get_member_line, const StringName &)
	OVVIRTUAL_RC_REQUIRED(Dictionary, _get_constants)
	OVVIRTUAL_RC_REQUIRED(TypedArray<StringName>, _get_members)
	OVVIRTUAL_RC_REQUIRED(bool, _is_placeholder_fallback_enabled)
	OVVIRTUAL_RC_REQUIRED(Variant, _get_rpc_config)

	virtual bool editor_can_reload_from_file() override;
	virtual void _placeholder_erased(PlaceHolderScriptInstance *p_placeholder) override;

	virtual bool can_instantiate() const override;
	virtual Ref<Script> get_base_script() const override;
	virtual StringName get_global_name() const override;
	virtual bool inherits_script(const Ref<Script> &p_script) const override;
	virtual StringName get_instance_base_type() const override;
	// The extension's instance, whose ownership passes to p_this.
	virtual ScriptInstance *instance_create(Object *p_this) override;
	virtual PlaceHolderScriptInstance *placeholder_instance_create(Object *p_this) override;
	virtual bool instance_has(const Object *p_this) const override;

	virtual bool has_source_code() const override;
	virtual String get_source_code() const override;
	virtual void set_source_code(const String &p_code) override;
	// OK when nobody answers.
	virtual Error reload(bool p_keep_state = false) override;

	virtual bool has_method(const StringName &p_method) const override;
	virtual bool has_static_method(const StringName &p_method) const override;
	// An integer answer, else the count from get_method_info.
	virtual int get_script_method_argument_count(const StringName &p_method, bool *r_is_valid = nullptr) const override;
	virtual MethodInfo get_method_info(const StringName &p_method) const override;

	virtual bool is_tool() const override;
	virtual bool is_valid() const override;
	virtual bool is_abstract() const override;

	virtual ScriptLanguage *get_language() const override;

	virtual bool has_script_signal(const StringName &p_signal) const override;
	virtual void get_script_signal_list(List<MethodInfo> *r_signals) const override;

	virtual bool get_property_default_value(const StringName &p_property, Variant &r_value) const override;

	virtual void update_exports() override;
	virtual void get_script_method_list(List<MethodInfo> *p_list) const override;
	virtual void get_script_property_list(List<PropertyInfo> *p_list) const override;

	// 0 when nobody answers.
	virtual int get_member_line(const StringName &p_member) const override;

	virtual void get_constants(HashMap<StringName, Variant> *p_constants) override;
	virtual void get_members(HashSet<StringName> *p_members) override;

	virtual bool is_placeholder_fallback_enabled() const override;

	virtual Variant get_rpc_config() const override;
};
