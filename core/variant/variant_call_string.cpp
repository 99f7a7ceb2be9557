// The String and StringName methods that compare, search, format, replace,
// edit and split text.

#include "core/variant/builtin_method_binders.h"

void register_string_methods_editing() {}
