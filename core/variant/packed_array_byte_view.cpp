#include "core/variant/packed_array_byte_view.h"

PackedByteArray packed_array_to_byte_array(const PackedStringArray &p_array) {
	PackedByteArray bytes;
	const int64_t size = p_array.size();
	const String *strings = p_array.ptr();
	for (int64_t i = 0; i < size; i++) {
		const CharString utf8 = strings[i].utf8();
		const int64_t length = utf8.length();
		const int64_t at = bytes.size();
		// Room for the text and its terminating zero; a failed growth is
		// reported by the resize and gives the empty array, not a part of the view.
		if (bytes.resize_uninitialized(at + length + 1) != OK) {
			return PackedByteArray();
		}
		uint8_t *w = bytes.ptrw() + at;
		if (length) {
			memcpy(w, utf8.ptr(), (size_t)length);
		}
		w[length] = 0;
	}
	return bytes;
}
