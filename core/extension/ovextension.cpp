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

void OVExtension::_register_extension_class(OVExtensionClassLibraryPtr p_library, OVExtensionConstStringNamePtr p_class_name, OVExtensionConstStringNamePtr p_parent_class_name, const OVExtensionClassCreationInfo *p_extension_funcs) {}
void OVExtension::_register_extension_class2(OVExtensionClassLibraryPtr p_library, OVExtensionConstStringNamePtr p_class_name, OVExtensionConstStringNamePtr p_parent_class_name, const OVExtensionClassCreationInfo2 *p_extension_funcs) {}
void OVExtension::_register_extension_class3(OVExtensionClassLibraryPtr p_library, OVExtensionConstStringNamePtr p_class_name, OVExtensionConstStringNamePtr p_parent_class_name, const OVExtensionClassCreationInfo3 *p_extension_funcs) {}
void OVExtension::_register_extension_class4(OVExtensionClassLibraryPtr p_library, OVExtensionConstStringNamePtr p_class_name, OVExtensionConstStringNamePtr p_parent_class_name, const OVExtensionClassCreationInfo4 *p_extension_funcs) {}
void OVExtension::_register_extension_class5(OVExtensionClassLibraryPtr p_library, OVExtensionConstStringNamePtr p_class_name, OVExtensionConstStringNamePtr p_parent_class_name, const OVExtensionClassCreationInfo5 *p_extension_funcs) {}
void OVExtension::_register_extension_class_internal(OVExtensionClassLibraryPtr p_library, OVExtensionConstStringNamePtr p_class_name, OVExtensionConstStringNamePtr p_parent_class_name, const OVExtensionClassCreationInfo5 *p_extension_funcs, const ClassCreationDeprecatedInfo *p_deprecated_funcs) {}
void OVExtension::_register_extension_class_method(OVExtensionClassLibraryPtr p_library, OVExtensionConstStringNamePtr p_class_name, const OVExtensionBoundMethodInfo *p_method_info) {}
void OVExtension::_register_extension_class_virtual_method(OVExtensionClassLibraryPtr p_library, OVExtensionConstStringNamePtr p_class_name, const OVExtensionClassVirtualMethodInfo *p_method_info) {}
void OVExtension::_register_extension_class_integer_constant(OVExtensionClassLibraryPtr p_library, OVExtensionConstStringNamePtr p_class_name, OVExtensionConstStringNamePtr p_enum_name, OVExtensionConstStringNamePtr p_constant_name, OVExtensionInt p_constant_value, OVExtensionBool p_is_bitfield) {}
void OVExtension::_register_extension_class_property(OVExtensionClassLibraryPtr p_library, OVExtensionConstStringNamePtr p_class_name, const OVExtensionPropertyInfo *p_info, OVExtensionConstStringNamePtr p_setter, OVExtensionConstStringNamePtr p_getter) {}
void OVExtension::_register_extension_class_property_indexed(OVExtensionClassLibraryPtr p_library, OVExtensionConstStringNamePtr p_class_name, const OVExtensionPropertyInfo *p_info, OVExtensionConstStringNamePtr p_setter, OVExtensionConstStringNamePtr p_getter, OVExtensionInt p_index) {}
void OVExtension::_register_extension_class_property_group(OVExtensionClassLibraryPtr p_library, OVExtensionConstStringNamePtr p_class_name, OVExtensionConstStringPtr p_group_name, OVExtensionConstStringPtr p_prefix) {}
void OVExtension::_register_extension_class_property_subgroup(OVExtensionClassLibraryPtr p_library, OVExtensionConstStringNamePtr p_class_name, OVExtensionConstStringPtr p_subgroup_name, OVExtensionConstStringPtr p_prefix) {}
void OVExtension::_register_extension_class_signal(OVExtensionClassLibraryPtr p_library, OVExtensionConstStringNamePtr p_class_name, OVExtensionConstStringNamePtr p_signal_name, const OVExtensionPropertyInfo *p_argument_info, OVExtensionInt p_argument_count) {}
void OVExtension::_unregister_extension_class(OVExtensionClassLibraryPtr p_library, OVExtensionConstStringNamePtr p_class_name) {}
void OVExtension::_get_library_path(OVExtensionClassLibraryPtr p_library, OVExtensionUninitializedStringPtr r_path) {}
void OVExtension::_register_get_classes_used_callback(OVExtensionClassLibraryPtr p_library, OVExtensionEditorGetClassesUsedCallback p_callback) {}
void OVExtension::_register_main_loop_callbacks(OVExtensionClassLibraryPtr p_library, const OVExtensionMainLoopCallbacks *p_callbacks) {}

Error OVExtension::_open_library_bind_compat(const String &p_path, const String &p_entry_symbol) { return ERR_UNAVAILABLE; }
void OVExtension::_close_library_bind_compat() {}
void OVExtension::_initialize_library_bind_compat(InitializationLevel p_level) {}
void OVExtension::_bind_methods() {}
void OVExtension::_bind_compatibility_methods() {}

Error OVExtension::open_library(const String &p_path, const Ref<OVExtensionLoader> &p_loader) { return ERR_UNAVAILABLE; }
void OVExtension::close_library() {}
bool OVExtension::is_library_open() const { return false; }
OVExtension::InitializationLevel OVExtension::get_minimum_library_initialization_level() const { return INITIALIZATION_LEVEL_CORE; }
void OVExtension::initialize_library(InitializationLevel p_level) {}
void OVExtension::deinitialize_library(InitializationLevel p_level) {}
String OVExtension::get_extension_list_path() { return String(); }
const OVExtensionClass *OVExtension::get_extension_class(const StringName &p_class) const { return nullptr; }
void OVExtension::clear_main_loop_callbacks() {}
OVExtension::OVExtension() {}
OVExtension::~OVExtension() {}

void OVExtension::finalize_interface() {
	ovextension_interface_functions.clear();
}

OVExtensionInterfaceFunctionPtr ovextension_get_proc_address(const char *p_name) {
	return OVExtension::get_interface_function(StringName(p_name));
}
