#pragma once

// Registration into the global utility-function table.
//
// This is a deliberately narrow stand-in: the table starts empty and holds, per
// name, only the dynamic call, the declared argument count and the vararg flag.
// The full registry (argument names and types, validated and pointer call
// forms, categories, hashes, the start-up list of functions) replaces it; until
// then this entry point lets its users and tests put functions in by name.

#include "core/variant/variant.h"

// The checked dynamic call of one utility function.
typedef void (*VariantUtilityCall)(Variant *r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error);

// Adds a function, or replaces the one registered under the same name.
void variant_utility_seam_register(const StringName &p_name, VariantUtilityCall p_call, int p_argcount, bool p_vararg);
// Removes a function; an unknown name does nothing.
void variant_utility_seam_unregister(const StringName &p_name);
