#include "core/extension/ovextension_interface_families.h"

#include "core/extension/ovextension.h"

void ovextension_setup_interface() {
	ovextension_register_variant_functions();
	ovextension_register_object_functions();
	ovextension_register_script_instance_functions();
	ovextension_register_callable_functions();
	ovextension_register_classdb_functions();
}
