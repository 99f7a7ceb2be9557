// The method tables of the built-in types that are neither text, math
// vectors nor arrays.

#include "core/variant/builtin_method_binders.h"

void register_builtin_methods_misc() {}
