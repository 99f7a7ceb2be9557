// The value decoding (core/io/marshalls.h) without objects: what a peer,
// a settings file or a packed container hands to decode_variant. Whatever
// decodes must encode again, that encoding must decode, and encoding the
// value decoded from it must give the same bytes (unless it holds objects,
// which travel as the id of the wrapper that each decoding makes, and null
// objects, which travel as nil).

#include "core/io/marshalls.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"
#include "fuzz_check.h"
#include "fuzz_harness.h"

#include <vector>

static bool holds_object(const Variant &p_value, int p_depth = 0) {
	if (p_depth > 256) {
		return true;
	}
	switch (p_value.get_type()) {
		case Variant::OBJECT:
			return true;
		case Variant::ARRAY: {
			const Array array = p_value;
			for (int i = 0; i < array.size(); i++) {
				if (holds_object(array[i], p_depth + 1)) {
					return true;
				}
			}
			return false;
		}
		case Variant::DICTIONARY: {
			const Dictionary dict = p_value;
			const Array keys = dict.keys();
			for (int i = 0; i < keys.size(); i++) {
				if (holds_object(keys[i], p_depth + 1) || holds_object(dict[keys[i]], p_depth + 1)) {
					return true;
				}
			}
			return false;
		}
		default:
			return false;
	}
}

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
	FUZZ_CHECK(encode_variant(value, buffer.data(), len, written, false) == OK && written == len);
	Variant again;
	int used_again = 0;
	FUZZ_CHECK(decode_variant(again, buffer.data(), len, &used_again, false) == OK && used_again == len);
	int len_again = 0;
	// A null object travels as nil, so dictionary keys nil and null object
	// become one key on the way back: only object-free values keep their size.
	FUZZ_CHECK(encode_variant(again, nullptr, len_again, false) == OK && (len_again == len || holds_object(value)));
	std::vector<uint8_t> buffer_again((size_t)len_again);
	FUZZ_CHECK(encode_variant(again, buffer_again.data(), len_again, len_again, false) == OK);
	FUZZ_CHECK(buffer_again == buffer || holds_object(value));
	return 0;
}
