// The printing and error utility functions.

#include "core/variant/variant_utility.h"

void register_print_utility_functions() {}
