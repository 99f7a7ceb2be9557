#include "core/extension/ovextension_interface_families.h"

#include "core/extension/ovextension.h"

void ovextension_register_script_instance_functions() {
}
