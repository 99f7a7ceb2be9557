// The methods of PackedByteArray beyond those that every packed array has:
// text decoding, hexadecimal, compression, typed reads and writes, encoded
// values and reinterpretation as other packed arrays.

#include "core/variant/builtin_method_binders.h"

void register_builtin_methods_packed_byte_array() {
}
