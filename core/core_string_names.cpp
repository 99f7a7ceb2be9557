#include "core/core_string_names.h"

CoreStringNames *CoreStringNames::singleton = nullptr;
