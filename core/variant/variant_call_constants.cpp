// The constants and enumerations of the built-in types.

#include "core/variant/variant_call.h"

void register_builtin_constants() {}
