#pragma once

// Collects text pieces without copying them and joins them into one String
// with a single allocation. C-string pieces are kept as pointers: they must
// stay valid until the last call of as_string (in practice they are literals).

#include "core/string/ustring.h"
#include "core/templates/local_vector.h"

class StringBuilder {
	// Sum of the lengths of all pieces.
	int32_t string_length = 0;

	// Owned growable arrays: appending is amortised constant time, with no
	// copy-on-write check or shared-buffer bookkeeping per piece.
	LocalVector<String> strings;
	LocalVector<const char *> c_strings;

	// One entry per piece in append order: -1 for the next String piece,
	// otherwise the byte length of the next C-string piece.
	LocalVector<int32_t> appended_strings;

public:
	void append(const String &p_string);
	void append(const char *p_cstring);

	// The pieces joined in append order. The builder is left as it is.
	String as_string() const;

	StringBuilder() {}
};
