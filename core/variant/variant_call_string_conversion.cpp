// The String and StringName methods that convert, test, escape, pad and
// encode text, the static String constructors and the StringName hash.

#include "core/variant/builtin_method_binders.h"

void register_string_methods_conversion() {}
