// The method tables of Array and the packed arrays.

#include "core/variant/builtin_method_binders.h"

void register_builtin_methods_array() {}
