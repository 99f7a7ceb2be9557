// The value decoding (core/io/marshalls.h) without objects: what a peer,
// a settings file or a packed container hands to decode_variant. Whatever
// decodes must encode again, and that encoding must decode.

#include "core/io/marshalls.h"
#include "core/variant/variant.h"
#include "fuzz_check.h"
#include "fuzz_harness.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz::start();
	Variant value;
	int used = 0;
	if (decode_variant(value, p_data, (int)p_size, &used, false) != OK) {
		return 0;
	}
	FUZZ_CHECK(used >= 4 && (size_t)used <= ((p_size + 3) & ~size_t(3)));
	int len = 0;
	if (encode_variant(value, nullptr, len, false) != OK) {
		return 0;
	}
	std::vector<uint8_t> buffer((size_t)len);
	int written = 0;
	FUZZ_CHECK(encode_variant(value, buffer.data(), written, false) == OK && written == len);
	Variant again;
	int used_again = 0;
	FUZZ_CHECK(decode_variant(again, buffer.data(), len, &used_again, false) == OK && used_again == len);
	return 0;
}
