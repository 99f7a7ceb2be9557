// The type, conversion and object utility functions.

#include "core/variant/variant_utility.h"

void register_general_utility_functions_types() {}

void register_general_utility_functions_conversion() {}
