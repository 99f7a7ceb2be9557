#include "core/variant/variant.h"

#include "core/variant/variant_call.h"
#include "core/variant/variant_setget.h"

// Registration of the built-in method tables and the accessor tables, called by
// Variant::register_types and unregister_types in their place in the order (the
// utility function table has its hooks beside its registry).

void Variant::_register_variant_methods() {
	register_builtin_methods();
}

void Variant::_unregister_variant_methods() {
	unregister_builtin_methods();
}

void Variant::_register_variant_setters_getters() {
	register_variant_setters_getters();
}

void Variant::_unregister_variant_setters_getters() {
	unregister_variant_setters_getters();
}
