#pragma once

// The bytes of a packed array, as its `to_byte_array` method gives them: for
// the arrays of numbers, vectors and colours the element memory in index order
// (little-endian, no header or padding), which the byte array's `to_*_array`
// methods turn back into the same elements; for strings each string's UTF-8
// bytes followed by one zero byte.

#include "core/variant/variant.h"

#include <bit>
#include <type_traits>

PackedByteArray packed_array_to_byte_array(const PackedStringArray &p_array);

template <typename T>
PackedByteArray packed_array_to_byte_array(const Vector<T> &p_array) {
	static_assert(std::is_trivially_copyable_v<T>, "Only arrays of plain elements are viewed as their memory.");
	static_assert(std::endian::native == std::endian::little, "The byte view is little-endian.");
	PackedByteArray bytes;
	const int64_t size = p_array.size();
	if (size == 0) {
		return bytes;
	}
	// A failed allocation is reported by the resize and gives the empty array.
	if (bytes.resize_uninitialized(size * (int64_t)sizeof(T)) != OK) {
		return bytes;
	}
	memcpy(bytes.ptrw(), (const void *)p_array.ptr(), (size_t)size * sizeof(T));
	return bytes;
}
