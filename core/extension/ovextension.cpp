#include "core/extension/ovextension.h"

#include "core/extension/ovextension_interface_families.h"

HashMap<StringName, OVExtensionInterfaceFunctionPtr> OVExtension::ovextension_interface_functions;

void OVExtension::register_interface_function(const StringName &p_function_name, OVExtensionInterfaceFunctionPtr p_function_pointer) {
	ERR_FAIL_COND_MSG(ovextension_interface_functions.has(p_function_name), vformat("Attempt to register interface function '%s', which appears to be already registered.", p_function_name));
	ovextension_interface_functions.insert(p_function_name, p_function_pointer);
}

OVExtensionInterfaceFunctionPtr OVExtension::get_interface_function(const StringName &p_function_name) {
	OVExtensionInterfaceFunctionPtr *function = ovextension_interface_functions.getptr(p_function_name);
	ERR_FAIL_NULL_V_MSG(function, nullptr, vformat("Attempt to get non-existent interface function: '%s'.", String(p_function_name)));
	return *function;
}

void OVExtension::initialize_interface() {
	ovextension_setup_interface();
}

void OVExtension::finalize_interface() {
	ovextension_interface_functions.clear();
}

OVExtensionInterfaceFunctionPtr ovextension_get_proc_address(const char *p_name) {
	return OVExtension::get_interface_function(StringName(p_name));
}
