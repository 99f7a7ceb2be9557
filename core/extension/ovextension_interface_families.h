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
