#pragma once

// The fixed parts of the byte form of a value, shared by the encoder
// (marshalls_encode.cpp) and the decoder (marshalls.cpp). Only those two
// include this header; everyone else goes through core/io/marshalls.h.

#include "core/variant/variant.h"

#include <bit>

namespace variant_wire {

// Header word: the type number in the lowest byte, the flags in the third.
constexpr uint32_t HEADER_TYPE_MASK = 0xFF;
// INT, FLOAT and the real-based types: 64-bit numbers in the payload.
constexpr uint32_t HEADER_DATA_FLAG_64 = 1 << 16;
// OBJECT: the payload is the instance id only.
constexpr uint32_t HEADER_DATA_FLAG_OBJECT_AS_ID = 1 << 16;
// ARRAY elements and DICTIONARY keys; DICTIONARY values.
constexpr int HEADER_DATA_FIELD_TYPED_ARRAY_SHIFT = 16;
constexpr int HEADER_DATA_FIELD_TYPED_DICTIONARY_KEY_SHIFT = 16;
constexpr int HEADER_DATA_FIELD_TYPED_DICTIONARY_VALUE_SHIFT = 18;
constexpr uint32_t HEADER_DATA_FIELD_KIND_MASK = 0b11;

// The descriptor that follows the header of a typed container.
enum ContainerTypeKind : uint32_t {
	CONTAINER_TYPE_KIND_NONE = 0,
	CONTAINER_TYPE_KIND_BUILTIN = 1,
	CONTAINER_TYPE_KIND_CLASS_NAME = 2,
	CONTAINER_TYPE_KIND_SCRIPT = 3,
};

// NODE_PATH: the name-count word always carries this bit.
constexpr uint32_t NODE_PATH_NEW_FORMAT = 0x80000000;
constexpr uint32_t NODE_PATH_FLAG_ABSOLUTE = 1;
constexpr uint32_t NODE_PATH_FLAG_PROPERTY = 2;

constexpr uint32_t CONTAINER_COUNT_MASK = 0x7FFFFFFF;

constexpr bool HOST_LITTLE_ENDIAN = std::endian::native == std::endian::little;

} // namespace variant_wire
