#include "core/variant/variant.h"

#include "core/variant/variant_destruct.h"
#include "core/variant/variant_op.h"

// The operator and destructor tables are filled by the operator evaluator.

void Variant::_register_variant_operators() {
	register_variant_operators();
}

void Variant::_unregister_variant_operators() {
	unregister_variant_operators();
}

void Variant::_register_variant_destructors() {
	register_variant_destructors();
}

void Variant::_unregister_variant_destructors() {
	unregister_variant_destructors();
}

// Fills every built-in table once, before any script, resource or
// construction by type uses them; afterwards they are only read.
void Variant::register_types() {
	_register_variant_operators();
	_register_variant_methods();
	_register_variant_setters_getters();
	_register_variant_constructors();
	_register_variant_destructors();
	_register_variant_utility_functions();
}

// The constructor table is not emptied here: its lists are released at exit.
void Variant::unregister_types() {
	_unregister_variant_operators();
	_unregister_variant_methods();
	_unregister_variant_setters_getters();
	_unregister_variant_destructors();
	_unregister_variant_utility_functions();
}
