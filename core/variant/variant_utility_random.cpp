// The random-number utility functions.

#include "core/variant/variant_utility.h"

void register_random_utility_functions() {}
