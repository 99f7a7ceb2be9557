// The reading methods of PackedByteArray as scripts call them, on arbitrary
// bytes: typed reads, encoded values (with and without objects), text
// decoders, hexadecimal, decompression with script-chosen sizes and the
// reinterpreting copies, plus the byte swaps, which must undo themselves.
//
// Input: byte 0 picks the method, bytes 1-2 are an argument (offset, size,
// count), byte 3 holds the mode and flags; the rest is the array.

#include "core/math/color.h"
#include "core/math/vector2.h"
#include "core/math/vector3.h"
#include "core/math/vector4.h"
#include "core/variant/variant.h"
#include "core/variant/variant_call.h"
#include "fuzz_check.h"
#include "fuzz_harness.h"

#include <cstring>

namespace {

Variant call(Variant &p_base, const char *p_method, std::initializer_list<Variant> p_args) {
	const Variant *args[4];
	int count = 0;
	for (const Variant &arg : p_args) {
		args[count++] = &arg;
	}
	Variant ret;
	Callable::CallError error;
	p_base.callp(StringName(p_method), args, count, ret, error);
	FUZZ_CHECK(error.error == Callable::CallError::CALL_OK);
	return ret;
}

uint64_t read_le(const uint8_t *p_src, int p_width) {
	uint64_t v = 0;
	for (int i = 0; i < p_width; i++) {
		v |= (uint64_t)p_src[i] << (8 * i);
	}
	return v;
}

const char *const INT_READERS[] = { "decode_u8", "decode_s8", "decode_u16", "decode_s16", "decode_u32", "decode_s32", "decode_u64", "decode_s64" };
const char *const FLOAT_READERS[] = { "decode_half", "decode_float", "decode_double" };
const char *const TEXT_METHODS[] = { "get_string_from_ascii", "get_string_from_utf8", "get_string_from_utf16", "get_string_from_utf32", "get_string_from_wchar" };
const char *const COPIES[] = { "to_int32_array", "to_int64_array", "to_float32_array", "to_float64_array", "to_vector2_array", "to_vector3_array", "to_vector4_array", "to_color_array" };
const int COPY_SIZES[] = { 4, 8, 4, 8, 8, 12, 16, 16 };
const char *const SWAPS[] = { "bswap16", "bswap32", "bswap64" };

int64_t copy_size(const Variant &p_copy) {
	switch (p_copy.get_type()) {
		case Variant::PACKED_INT32_ARRAY:
			return PackedInt32Array(p_copy).size();
		case Variant::PACKED_INT64_ARRAY:
			return PackedInt64Array(p_copy).size();
		case Variant::PACKED_FLOAT32_ARRAY:
			return PackedFloat32Array(p_copy).size();
		case Variant::PACKED_FLOAT64_ARRAY:
			return PackedFloat64Array(p_copy).size();
		case Variant::PACKED_VECTOR2_ARRAY:
			return PackedVector2Array(p_copy).size();
		case Variant::PACKED_VECTOR3_ARRAY:
			return PackedVector3Array(p_copy).size();
		case Variant::PACKED_VECTOR4_ARRAY:
			return PackedVector4Array(p_copy).size();
		case Variant::PACKED_COLOR_ARRAY:
			return PackedColorArray(p_copy).size();
		default:
			FUZZ_CHECK(false);
			return -1;
	}
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz::start();
	if (p_size < 4) {
		return 0;
	}
	// The rows are registered with the other packed-array rows at start-up.
	if (!builtin_method_info[Variant::PACKED_BYTE_ARRAY].has("decode_u8")) {
		register_builtin_methods_packed_byte_array();
	}
	const uint8_t pick = p_data[0] % 8;
	const int64_t arg = (int16_t)(p_data[1] | (p_data[2] << 8));
	const uint8_t flags = p_data[3];
	const PackedByteArray bytes = fuzz::to_bytes(p_data + 4, p_size - 4);
	const int64_t size = bytes.size();
	Variant base = bytes;

	switch (pick) {
		case 0: { // integer reads: the little-endian value inside the array, else 0
			const int which = flags % 8;
			const int width = 1 << (which / 2);
			const int64_t got = call(base, INT_READERS[which], { arg });
			if (arg >= 0 && arg + width <= size) {
				uint64_t v = read_le(bytes.ptr() + arg, width);
				if (which % 2 == 1 && width < 8 && (v >> (8 * width - 1))) {
					v |= ~uint64_t(0) << (8 * width);
				}
				FUZZ_CHECK(got == (int64_t)v);
			} else {
				FUZZ_CHECK(got == 0);
			}
		} break;
		case 1: { // float reads
			const int which = flags % 3;
			const double got = call(base, FLOAT_READERS[which], { arg });
			const int width = 2 << which;
			if (!(arg >= 0 && arg + width <= size)) {
				FUZZ_CHECK(got == 0.0);
			}
		} break;
		case 2: { // encoded values: the three readers agree, sizes stay inside the bytes
			const bool allow = flags & 1;
			const bool has = call(base, "has_encoded_var", { arg, allow });
			const int64_t used = call(base, "decode_var_size", { arg, allow });
			const Variant value = call(base, "decode_var", { arg, allow });
			FUZZ_CHECK(has == (used > 0));
			if (!has) {
				FUZZ_CHECK(value.get_type() == Variant::NIL);
			} else {
				// A byte array's padding is counted even where the data ends before it.
				FUZZ_CHECK(used >= 4 && used <= ((size - arg + 3) & ~int64_t(3)));
			}
		} break;
		case 3: { // text
			const String text = call(base, TEXT_METHODS[flags % 5], {});
			FUZZ_CHECK(text.length() <= size);
			const String hex = call(base, "hex_encode", {});
			FUZZ_CHECK(hex.length() == 2 * size);
		} break;
		case 4: { // decompression into a script-chosen buffer, absurd sizes included
			const int mode = flags % 6;
			int64_t want = arg;
			if (flags & 0x40) {
				want = int64_t(1) << (40 + (flags & 7));
			}
			const PackedByteArray out = call(base, "decompress", { want, mode });
			FUZZ_CHECK(out.size() <= MAX(want, (int64_t)0));
		} break;
		case 5: { // decompression into a growing buffer with a limit
			const int mode = flags % 6;
			const int64_t limit = arg * 16;
			const PackedByteArray out = call(base, "decompress_dynamic", { limit, mode });
			FUZZ_CHECK(limit < 0 || out.size() <= limit);
		} break;
		case 6: { // reinterpreting copies: every byte or nothing
			const int which = flags % 8;
			const Variant copy = call(base, COPIES[which], {});
			const int64_t elements = copy_size(copy);
			FUZZ_CHECK(elements == (size % COPY_SIZES[which] == 0 ? size / COPY_SIZES[which] : 0));
		} break;
		case 7: { // byte swaps undo themselves, or change nothing
			const char *swap = SWAPS[flags % 3];
			const int64_t count = (int8_t)flags >> 2;
			call(base, swap, { arg, count });
			call(base, swap, { arg, count });
			const PackedByteArray after = base;
			FUZZ_CHECK(after.size() == size && (size == 0 || memcmp(after.ptr(), bytes.ptr(), (size_t)size) == 0));
		} break;
	}
	return 0;
}
