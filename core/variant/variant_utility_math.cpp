// The math utility functions.

#include "core/variant/variant_utility.h"

void register_math_utility_functions() {}
