#pragma once

// The families of native interface functions, each registered by its own
// source file. `ovextension_setup_interface` registers all of them, family
// by family, in the order in which the interface lists them.

void ovextension_setup_interface();

void ovextension_register_variant_functions(); // values
void ovextension_register_object_functions(); // objects and references
void ovextension_register_classdb_functions(); // the class database
void ovextension_register_script_instance_functions();
void ovextension_register_callable_functions();

// The families of the setup's own files (ovextension_interface_string.cpp).
void ovextension_register_string_functions();
void ovextension_register_string_name_functions();
void ovextension_register_packed_array_functions();
void ovextension_register_array_functions();
void ovextension_register_dictionary_functions();

// Registers `ovextension_<m_name>` under "<m_name>"; the function must have
// the type `OVExtensionInterface<m_type>` of the C header, which the
// initialisation of the local pointer checks at compile time.
#define OVEXTENSION_REGISTER_INTERFACE_FUNCTION(m_name, m_type)                                                          \
	do {                                                                                                               \
		const OVExtensionInterface##m_type function = &ovextension_##m_name;                                           \
		OVExtension::register_interface_function(#m_name, reinterpret_cast<OVExtensionInterfaceFunctionPtr>(function)); \
	} while (false)
