// The value decoding with objects allowed, as a caller that asks for objects
// does: classes are created by name and their stored properties set from the
// data.

#include "core/io/marshalls.h"
#include "core/variant/variant.h"
#include "fuzz_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz::start();
	Variant value;
	int used = 0;
	if (decode_variant(value, p_data, (int)p_size, &used, true) != OK) {
		return 0;
	}
	int len = 0;
	(void)encode_variant(value, nullptr, len, true);
	return 0;
}
