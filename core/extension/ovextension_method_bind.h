#pragma once

// The method bind of a method that a native extension library registers on
// one of its classes. The class database keeps it like any native bind; every
// call is forwarded to the library's call functions with the object's
// extension instance (null for a static method).

#include "core/extension/ovextension_interface.h"
#include "core/object/method_bind.h"
#include "core/object/property_info.h"
#include "core/templates/list.h"

class OVExtensionMethodBind : public MethodBind {
	OVExtensionClassMethodCall call_func = nullptr;
	OVExtensionClassMethodPtrCall ptrcall_func = nullptr;
	void *method_userdata = nullptr;
	bool vararg = false;
	uint32_t argument_count = 0;
	PropertyInfo return_value_info;
	int32_t return_value_metadata = 0;
	List<PropertyInfo> arguments_info;
	List<int32_t> arguments_metadata;

	// The library's instance for p_object, or null for a static method.
	void *_get_instance(Object *p_object) const;

protected:
	virtual Variant::Type _gen_argument_type(int p_arg) const override;
	virtual PropertyInfo _gen_argument_type_info(int p_arg) const override;

public:
	// Argument and result counts above this are refused at registration: the
	// validated call collects its argument pointers in a fixed stack array.
	static constexpr uint32_t MAX_ARGUMENTS = 64;

	virtual Variant call(Object *p_object, const Variant **p_args, int p_arg_count, Callable::CallError &r_error) const override;
	virtual void validated_call(Object *p_object, const Variant **p_args, Variant *r_ret) const override;
	virtual void ptrcall(Object *p_object, const void **p_args, void *r_ret) const override;
	virtual bool is_vararg() const override { return vararg; }

	// Fills the bind from the library's record.
	void update(const OVExtensionBoundMethodInfo *p_method_info);

	int32_t get_argument_metadata(int p_arg) const;

	explicit OVExtensionMethodBind(const OVExtensionBoundMethodInfo *p_method_info);
	~OVExtensionMethodBind() override;
};

// Converts the interface's property record to a PropertyInfo, field by field.
PropertyInfo ovextension_property_info_from_record(const OVExtensionPropertyInfo &p_record);
