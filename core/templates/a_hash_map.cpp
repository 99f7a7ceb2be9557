#include "core/templates/a_hash_map.h"

#include "core/string/string_name.h"
#include "core/string/ustring.h"

// The instances the core itself uses, compiled once here.
template class AHashMap<String, int>;
template class AHashMap<StringName, StringName>;
template class AHashMap<StringName, int>;
