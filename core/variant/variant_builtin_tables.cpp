#include "core/variant/variant.h"

// Registration of the built-in method tables, the member accessor tables and
// the utility function table. These tables do not exist yet: the hooks are
// called by Variant::register_types and unregister_types in their place in
// the order, and are replaced by the code that fills each table.

void Variant::_register_variant_methods() {}

void Variant::_unregister_variant_methods() {}

void Variant::_register_variant_setters_getters() {}

void Variant::_unregister_variant_setters_getters() {}
