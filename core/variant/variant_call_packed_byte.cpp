// The methods of PackedByteArray beyond those that every packed array has:
// text decoding, hexadecimal, compression, typed reads and writes, encoded
// values and reinterpretation as other packed arrays.
//
// Every multi-byte number is read and written little-endian at any byte
// offset. Offsets and sizes stay 64-bit until they are known to lie inside
// the array, so no byte outside it is ever read or written. A failed check
// reports and answers with a neutral value; nothing is stopped.

#include "core/variant/builtin_method_binders.h"

#include "core/io/compression.h"
#include "core/io/marshalls.h"
#include "core/math/color.h"
#include "core/math/vector2.h"
#include "core/math/vector3.h"
#include "core/math/vector4.h"
#include "core/os/os.h"

#include <bit>
#include <cmath>
#include <cstring>

// The rows live in a file of their own, but their reports name the one
// method-call unit as their source, like the other packed-array rows.
#define BYTES_CALL_SOURCE "core/variant/variant_call.cpp"

#define BYTES_FAIL_COND(m_cond)                                                                \
	if (m_cond) [[unlikely]] {                                                                 \
		_err_print_error(FUNCTION_STR, BYTES_CALL_SOURCE, __LINE__, _ERR_COND_TEXT(m_cond)); \
		return;                                                                                \
	} else                                                                                     \
		((void)0)

#define BYTES_FAIL_COND_V(m_cond, m_retval)                                                                \
	if (m_cond) [[unlikely]] {                                                                             \
		_err_print_error(FUNCTION_STR, BYTES_CALL_SOURCE, __LINE__, _ERR_COND_RET_TEXT(m_cond, m_retval)); \
		return m_retval;                                                                                   \
	} else                                                                                                 \
		((void)0)

#define BYTES_FAIL_COND_V_MSG(m_cond, m_retval, m_msg)                                                           \
	if (m_cond) [[unlikely]] {                                                                                   \
		_err_print_msg(FUNCTION_STR, BYTES_CALL_SOURCE, __LINE__, _ERR_COND_RET_TEXT(m_cond, m_retval), m_msg); \
		return m_retval;                                                                                         \
	} else                                                                                                       \
		((void)0)

#define BYTES_FAIL_V_MSG(m_retval, m_msg)                                                                                 \
	if (true) {                                                                                                           \
		_err_print_msg(FUNCTION_STR, BYTES_CALL_SOURCE, __LINE__, "Method/function failed. Returning: " _STR(m_retval), m_msg); \
		return m_retval;                                                                                                  \
	} else                                                                                                                \
		((void)0)

static_assert(std::endian::native == std::endian::little, "The reinterpreting copies and the wide text decoders read the bytes in place as little-endian units.");
static_assert(sizeof(wchar_t) == sizeof(char32_t), "Wide characters are UTF-32 here.");

namespace {

// The count checks of the swaps are written with floor, as their reports quote them.
using std::floor;

/* Little-endian fields at any offset. */

template <int N>
uint64_t read_le(const uint8_t *p_src) {
	uint64_t v = 0;
	for (int i = 0; i < N; i++) {
		v |= (uint64_t)p_src[i] << (8 * i);
	}
	return v;
}

template <int N>
void write_le(uint8_t *p_dst, uint64_t p_value) {
	for (int i = 0; i < N; i++) {
		p_dst[i] = (uint8_t)(p_value >> (8 * i));
	}
}

// IEEE binary16 to binary32, exactly (subnormal halves included).
float half_bits_to_float(uint16_t p_half) {
	const uint32_t sign = (uint32_t)(p_half >> 15) << 31;
	const uint32_t exponent = (p_half >> 10) & 0x1f;
	uint32_t fraction = p_half & 0x3ff;
	uint32_t bits;
	if (exponent == 31) {
		bits = sign | 0x7f800000 | (fraction << 13);
	} else if (exponent > 0) {
		bits = sign | ((exponent + 112) << 23) | (fraction << 13);
	} else if (fraction == 0) {
		bits = sign;
	} else {
		// Normalise: shift until the hidden bit (bit 10) is set.
		uint32_t shifts = 0;
		while (!(fraction & 0x400)) {
			fraction <<= 1;
			shifts++;
		}
		bits = sign | ((113 - shifts) << 23) | ((fraction & 0x3ff) << 13);
	}
	return std::bit_cast<float>(bits);
}

// The stored half of a script float: the nearest single, then its fraction
// truncated to 10 bits. Magnitudes below 2^-14 become +0 (no subnormal
// halves); 65536 and above become infinity; a NaN keeps every fraction bit set.
uint16_t float_to_half_bits(double p_value) {
	const uint32_t bits = std::bit_cast<uint32_t>((float)p_value);
	const uint16_t sign = (bits & 0x80000000u) ? 0x8000 : 0;
	const uint32_t exponent = (bits >> 23) & 0xff;
	if (exponent >= 143) {
		const bool is_nan = exponent == 255 && (bits & 0x7fffff);
		return sign | (is_nan ? 0x7fff : 0x7c00);
	}
	if (exponent <= 112) {
		return 0;
	}
	return sign | (uint16_t)((exponent - 112) << 10) | (uint16_t)((bits & 0x7fffff) >> 13);
}

/* Text decoding and hexadecimal. */

String func_PackedByteArray_get_string_from_ascii(const PackedByteArray &p_instance) {
	String s;
	if (p_instance.is_empty()) {
		return s;
	}
	const uint8_t *data = p_instance.ptr();
	const void *zero = memchr(data, 0, (size_t)p_instance.size());
	const int64_t length = zero ? (const uint8_t *)zero - data : p_instance.size();
	s.append_latin1((const char *)data, length);
	return s;
}

String func_PackedByteArray_get_string_from_utf8(const PackedByteArray &p_instance) {
	String s;
	if (p_instance.is_empty()) {
		return s;
	}
	s.append_utf8((const char *)p_instance.ptr(), p_instance.size());
	return s;
}

String func_PackedByteArray_get_string_from_utf16(const PackedByteArray &p_instance) {
	String s;
	if (p_instance.is_empty()) {
		return s;
	}
	// A trailing odd byte is not part of any unit.
	s.append_utf16((const char16_t *)p_instance.ptr(), p_instance.size() / 2);
	return s;
}

String func_PackedByteArray_get_string_from_utf32(const PackedByteArray &p_instance) {
	String s;
	if (p_instance.is_empty()) {
		return s;
	}
	s.append_utf32((const char32_t *)p_instance.ptr(), p_instance.size() / 4);
	return s;
}

String func_PackedByteArray_get_string_from_wchar(const PackedByteArray &p_instance) {
	String s;
	if (p_instance.is_empty()) {
		return s;
	}
	s.append_utf32((const char32_t *)p_instance.ptr(), p_instance.size() / 4);
	return s;
}

String func_PackedByteArray_get_string_from_multibyte_char(const PackedByteArray &p_instance, const String &p_encoding) {
	if (p_instance.is_empty()) {
		return String();
	}
	const OS *os = OS::get_singleton();
	BYTES_FAIL_COND_V_MSG(os == nullptr, String(), "No OS layer to convert the text with.");
	return os->multibyte_to_string(p_encoding, p_instance);
}

String func_PackedByteArray_hex_encode(const PackedByteArray &p_instance) {
	if (p_instance.is_empty()) {
		return String();
	}
	// The encoder counts bytes in a 32-bit int: refuse rather than encode a
	// part of the array.
	BYTES_FAIL_COND_V_MSG(p_instance.size() > INT32_MAX, String(), "PackedByteArray is too large to encode as hexadecimal text.");
	return String::hex_encode_buffer(p_instance.ptr(), (int)p_instance.size());
}

/* Compression. */

PackedByteArray func_PackedByteArray_compress(const PackedByteArray &p_instance, int p_mode) {
	PackedByteArray compressed;
	if (p_instance.is_empty()) {
		return compressed;
	}
	const Compression::Mode mode = (Compression::Mode)p_mode;
	// The size query reports an unusable mode, and the resize a negative size.
	if (compressed.resize_uninitialized(Compression::get_max_compressed_buffer_size(p_instance.size(), mode)) != OK) {
		return PackedByteArray();
	}
	const int64_t written = Compression::compress(compressed.ptrw(), p_instance.ptr(), p_instance.size(), mode);
	if (written < 0) {
		// A failure that the compression layer did not report itself (an
		// unusable level setting, for one) is still not a silent empty result.
		compressed.clear();
		BYTES_FAIL_V_MSG(compressed, "Compression failed.");
	}
	compressed.resize(written);
	return compressed;
}

// The most that p_src_size compressed bytes can decode to in a mode, from
// the densest code of each format: FastLZ at most 256 bytes per input byte
// (a long match grows by 255 per extension byte; short data is padded to 16),
// Deflate and GZip 1032 (258 bytes for a 2-bit code), Zstandard 32768 (a
// 4-byte RLE block for 128 KiB), Brotli 2^24 (a meta-block header of at least
// two bytes for at most 2^24 bytes). -1 when the mode is unknown.
int64_t decompressed_size_bound(int64_t p_src_size, Compression::Mode p_mode) {
	int64_t factor;
	int64_t slack;
	switch (p_mode) {
		case Compression::MODE_FASTLZ:
			factor = 256;
			slack = 16;
			break;
		case Compression::MODE_DEFLATE:
		case Compression::MODE_GZIP:
			factor = 1032;
			slack = 1032;
			break;
		case Compression::MODE_ZSTD:
			factor = 32768;
			slack = 131072;
			break;
		case Compression::MODE_BROTLI:
			factor = int64_t(1) << 24;
			slack = int64_t(1) << 24;
			break;
		default:
			return -1;
	}
	if (p_src_size > (INT64_MAX - slack) / factor) {
		return INT64_MAX;
	}
	return p_src_size * factor + slack;
}

// Brotli requests up to this size get their whole buffer at once.
constexpr int64_t BROTLI_WHOLE_BUFFER_LIMIT = int64_t(16) << 20;

PackedByteArray func_PackedByteArray_decompress(const PackedByteArray &p_instance, int64_t p_buffer_size, int p_mode) {
	PackedByteArray decompressed;
	const Compression::Mode mode = (Compression::Mode)p_mode;
	const int64_t src_size = p_instance.size();

	if (p_buffer_size <= 0) {
		BYTES_FAIL_V_MSG(decompressed, "Decompression buffer size must be greater than zero.");
	}
	if (src_size == 0) {
		BYTES_FAIL_V_MSG(decompressed, "Compressed buffer size must be greater than zero.");
	}

	// The buffer size comes from the script. A size that the mode refuses
	// (unknown modes; FastLZ, Deflate and GZip beyond 2 GiB) goes to the
	// compression layer without a buffer: it reports and fails before using
	// one. Any other size is cut to the most this source can decode to, which
	// changes no result (a larger buffer is trimmed to the real length) but
	// never allocates memory that the data cannot fill.
	const int64_t bound = decompressed_size_bound(src_size, mode);
	const bool layer_refuses = bound < 0 || (p_buffer_size > INT32_MAX && (mode == Compression::MODE_FASTLZ || mode == Compression::MODE_DEFLATE || mode == Compression::MODE_GZIP));
	if (layer_refuses) {
		Compression::decompress(nullptr, p_buffer_size, p_instance.ptr(), src_size, mode);
		return decompressed;
	}
	const int64_t buffer_size = MIN(p_buffer_size, bound);
	if (mode == Compression::MODE_BROTLI && buffer_size > BROTLI_WHOLE_BUFFER_LIMIT) {
		// Brotli's densest code makes that cut little help. A large request
		// decodes through the growing decoder instead, limited to the request:
		// the same bytes, or a failure, with memory that follows the
		// real output.
		if (Compression::decompress_dynamic(&decompressed, buffer_size, p_instance.ptr(), src_size, mode) != 0) {
			decompressed.clear();
			BYTES_FAIL_V_MSG(decompressed, "Decompression failed.");
		}
		return decompressed;
	}
	if (decompressed.resize_uninitialized(buffer_size) != OK) {
		decompressed.clear();
		BYTES_FAIL_V_MSG(decompressed, "Decompression buffer could not be allocated.");
	}
	const int64_t produced = Compression::decompress(decompressed.ptrw(), buffer_size, p_instance.ptr(), src_size, mode);
	decompressed.resize(CLAMP(produced, (int64_t)0, buffer_size));
	return decompressed;
}

PackedByteArray func_PackedByteArray_decompress_dynamic(const PackedByteArray &p_instance, int64_t p_max_output_size, int p_mode) {
	PackedByteArray decompressed;
	const int result = Compression::decompress_dynamic(&decompressed, p_max_output_size, p_instance.ptr(), p_instance.size(), (Compression::Mode)p_mode);
	if (result != 0) {
		decompressed.clear();
		BYTES_FAIL_V_MSG(decompressed, "Decompression failed.");
	}
	return decompressed;
}

/* Typed reads. The whole value must lie inside the array. */

int64_t func_PackedByteArray_decode_u8(const PackedByteArray &p_instance, int64_t p_offset) {
	const int64_t size = p_instance.size();
	BYTES_FAIL_COND_V(p_offset < 0 || p_offset > int64_t(size) - 1, 0);
	return p_instance.ptr()[p_offset];
}

int64_t func_PackedByteArray_decode_s8(const PackedByteArray &p_instance, int64_t p_offset) {
	const int64_t size = p_instance.size();
	BYTES_FAIL_COND_V(p_offset < 0 || p_offset > int64_t(size) - 1, 0);
	return (int8_t)p_instance.ptr()[p_offset];
}

int64_t func_PackedByteArray_decode_u16(const PackedByteArray &p_instance, int64_t p_offset) {
	const int64_t size = p_instance.size();
	BYTES_FAIL_COND_V(p_offset < 0 || p_offset > (int64_t(size) - 2), 0);
	return (uint16_t)read_le<2>(p_instance.ptr() + p_offset);
}

int64_t func_PackedByteArray_decode_s16(const PackedByteArray &p_instance, int64_t p_offset) {
	const int64_t size = p_instance.size();
	BYTES_FAIL_COND_V(p_offset < 0 || p_offset > (int64_t(size) - 2), 0);
	return (int16_t)read_le<2>(p_instance.ptr() + p_offset);
}

int64_t func_PackedByteArray_decode_u32(const PackedByteArray &p_instance, int64_t p_offset) {
	const int64_t size = p_instance.size();
	BYTES_FAIL_COND_V(p_offset < 0 || p_offset > (int64_t(size) - 4), 0);
	return (uint32_t)read_le<4>(p_instance.ptr() + p_offset);
}

int64_t func_PackedByteArray_decode_s32(const PackedByteArray &p_instance, int64_t p_offset) {
	const int64_t size = p_instance.size();
	BYTES_FAIL_COND_V(p_offset < 0 || p_offset > (int64_t(size) - 4), 0);
	return (int32_t)read_le<4>(p_instance.ptr() + p_offset);
}

int64_t func_PackedByteArray_decode_u64(const PackedByteArray &p_instance, int64_t p_offset) {
	const int64_t size = p_instance.size();
	BYTES_FAIL_COND_V(p_offset < 0 || p_offset > (int64_t(size) - 8), 0);
	// Script integers are signed: the top bit becomes the sign.
	return (int64_t)read_le<8>(p_instance.ptr() + p_offset);
}

int64_t func_PackedByteArray_decode_s64(const PackedByteArray &p_instance, int64_t p_offset) {
	const int64_t size = p_instance.size();
	BYTES_FAIL_COND_V(p_offset < 0 || p_offset > (int64_t(size) - 8), 0);
	return (int64_t)read_le<8>(p_instance.ptr() + p_offset);
}

double func_PackedByteArray_decode_half(const PackedByteArray &p_instance, int64_t p_offset) {
	const int64_t size = p_instance.size();
	BYTES_FAIL_COND_V(p_offset < 0 || p_offset > (int64_t(size) - 2), 0);
	return half_bits_to_float((uint16_t)read_le<2>(p_instance.ptr() + p_offset));
}

double func_PackedByteArray_decode_float(const PackedByteArray &p_instance, int64_t p_offset) {
	const int64_t size = p_instance.size();
	BYTES_FAIL_COND_V(p_offset < 0 || p_offset > (int64_t(size) - 4), 0);
	return std::bit_cast<float>((uint32_t)read_le<4>(p_instance.ptr() + p_offset));
}

double func_PackedByteArray_decode_double(const PackedByteArray &p_instance, int64_t p_offset) {
	const int64_t size = p_instance.size();
	BYTES_FAIL_COND_V(p_offset < 0 || p_offset > (int64_t(size) - 8), 0);
	return std::bit_cast<double>(read_le<8>(p_instance.ptr() + p_offset));
}

/* Encoded values. */

// The bytes from p_offset to the end as the decoder sees them: an offset at
// or past the end gives no bytes (the decoder then reports the short length),
// and more than the decoder's 32-bit count is cut to that count.
int available_from(const PackedByteArray &p_instance, int64_t p_offset, const uint8_t *&r_data) {
	const int64_t size = p_instance.size();
	if (p_offset >= size) {
		r_data = p_instance.ptr();
		return 0;
	}
	r_data = p_instance.ptr() + p_offset;
	return (int)MIN(size - p_offset, (int64_t)INT32_MAX);
}

bool func_PackedByteArray_has_encoded_var(const PackedByteArray &p_instance, int64_t p_offset, bool p_allow_objects) {
	BYTES_FAIL_COND_V(p_offset < 0, false);
	const uint8_t *data = nullptr;
	const int available = available_from(p_instance, p_offset, data);
	Variant ret;
	return decode_variant(ret, data, available, nullptr, p_allow_objects, 0) == OK;
}

Variant func_PackedByteArray_decode_var(const PackedByteArray &p_instance, int64_t p_offset, bool p_allow_objects) {
	BYTES_FAIL_COND_V(p_offset < 0, Variant());
	const uint8_t *data = nullptr;
	const int available = available_from(p_instance, p_offset, data);
	Variant ret;
	if (decode_variant(ret, data, available, nullptr, p_allow_objects, 0) != OK) {
		return Variant();
	}
	return ret;
}

int64_t func_PackedByteArray_decode_var_size(const PackedByteArray &p_instance, int64_t p_offset, bool p_allow_objects) {
	BYTES_FAIL_COND_V(p_offset < 0, 0);
	const uint8_t *data = nullptr;
	const int available = available_from(p_instance, p_offset, data);
	Variant ret;
	int used = 0;
	if (decode_variant(ret, data, available, &used, p_allow_objects, 0) != OK) {
		return 0;
	}
	return used;
}

int64_t func_PackedByteArray_encode_var(PackedByteArray *p_instance, int64_t p_offset, const Variant &p_value, bool p_allow_objects) {
	BYTES_FAIL_COND_V(p_offset < 0, -1);
	const int64_t size = p_instance->size();
	if (size > 0) {
		// Write access first: the array gets its own buffer if it shares one.
		p_instance->ptrw();
	}
	int length = 0;
	if (encode_variant(p_value, nullptr, length, p_allow_objects, 0) != OK) {
		return -1;
	}
	if ((uint64_t)p_offset + (uint64_t)length > (uint64_t)size) {
		return -1;
	}
	if (encode_variant(p_value, p_instance->ptrw() + p_offset, length, length, p_allow_objects, 0) != OK) {
		return -1;
	}
	return length;
}

/* Reinterpretation as other packed arrays: the bytes copied unchanged. */

template <typename T>
Vector<T> copy_bytes_into(const PackedByteArray &p_instance) {
	Vector<T> dest;
	dest.resize_uninitialized(p_instance.size() / (int64_t)sizeof(T));
	if (!dest.is_empty()) {
		memcpy((void *)dest.ptrw(), p_instance.ptr(), (size_t)p_instance.size());
	}
	return dest;
}

PackedInt32Array func_PackedByteArray_decode_s32_array(const PackedByteArray &p_instance) {
	PackedInt32Array dest;
	const int64_t size = p_instance.size();
	if (size == 0) {
		return dest;
	}
	BYTES_FAIL_COND_V_MSG(size % sizeof(int32_t), dest, "PackedByteArray size must be a multiple of 4 (size of 32-bit integer) to convert to PackedInt32Array.");
	dest = copy_bytes_into<int32_t>(p_instance);
	BYTES_FAIL_COND_V(dest.is_empty(), dest);
	return dest;
}

PackedInt64Array func_PackedByteArray_decode_s64_array(const PackedByteArray &p_instance) {
	PackedInt64Array dest;
	const int64_t size = p_instance.size();
	if (size == 0) {
		return dest;
	}
	BYTES_FAIL_COND_V_MSG(size % sizeof(int64_t), dest, "PackedByteArray size must be a multiple of 8 (size of 64-bit integer) to convert to PackedInt64Array.");
	dest = copy_bytes_into<int64_t>(p_instance);
	BYTES_FAIL_COND_V(dest.is_empty(), dest);
	return dest;
}

PackedFloat32Array func_PackedByteArray_decode_float_array(const PackedByteArray &p_instance) {
	PackedFloat32Array dest;
	const int64_t size = p_instance.size();
	if (size == 0) {
		return dest;
	}
	BYTES_FAIL_COND_V_MSG(size % sizeof(float), dest, "PackedByteArray size must be a multiple of 4 (size of 32-bit float) to convert to PackedFloat32Array.");
	dest = copy_bytes_into<float>(p_instance);
	BYTES_FAIL_COND_V(dest.is_empty(), dest);
	return dest;
}

PackedFloat64Array func_PackedByteArray_decode_double_array(const PackedByteArray &p_instance) {
	PackedFloat64Array dest;
	const int64_t size = p_instance.size();
	if (size == 0) {
		return dest;
	}
	BYTES_FAIL_COND_V_MSG(size % sizeof(double), dest, "PackedByteArray size must be a multiple of 8 (size of 64-bit double) to convert to PackedFloat64Array.");
	dest = copy_bytes_into<double>(p_instance);
	BYTES_FAIL_COND_V(dest.is_empty(), dest);
	return dest;
}

// The size message of the vector and colour copies, built when it is needed.
String multiple_message(size_t p_element_size, const char *p_tail) {
	return "PackedByteArray size must be a multiple of " + String::num_int64((int64_t)p_element_size) + p_tail;
}

PackedVector2Array func_PackedByteArray_decode_vector2_array(const PackedByteArray &p_instance) {
	PackedVector2Array dest;
	const int64_t size = p_instance.size();
	if (size == 0) {
		return dest;
	}
	BYTES_FAIL_COND_V_MSG(size % sizeof(Vector2), dest, multiple_message(sizeof(Vector2), " (size of Vector2) to convert to PackedVector2Array."));
	dest = copy_bytes_into<Vector2>(p_instance);
	BYTES_FAIL_COND_V(dest.is_empty(), dest);
	return dest;
}

PackedVector3Array func_PackedByteArray_decode_vector3_array(const PackedByteArray &p_instance) {
	PackedVector3Array dest;
	const int64_t size = p_instance.size();
	if (size == 0) {
		return dest;
	}
	BYTES_FAIL_COND_V_MSG(size % sizeof(Vector3), dest, multiple_message(sizeof(Vector3), " (size of Vector3) to convert to PackedVector3Array."));
	dest = copy_bytes_into<Vector3>(p_instance);
	BYTES_FAIL_COND_V(dest.is_empty(), dest);
	return dest;
}

PackedVector4Array func_PackedByteArray_decode_vector4_array(const PackedByteArray &p_instance) {
	PackedVector4Array dest;
	const int64_t size = p_instance.size();
	if (size == 0) {
		return dest;
	}
	BYTES_FAIL_COND_V_MSG(size % sizeof(Vector4), dest, multiple_message(sizeof(Vector4), " (size of Vector4) to convert to PackedVector4Array."));
	dest = copy_bytes_into<Vector4>(p_instance);
	BYTES_FAIL_COND_V(dest.is_empty(), dest);
	return dest;
}

PackedColorArray func_PackedByteArray_decode_color_array(const PackedByteArray &p_instance) {
	PackedColorArray dest;
	const int64_t size = p_instance.size();
	if (size == 0) {
		return dest;
	}
	BYTES_FAIL_COND_V_MSG(size % sizeof(Color), dest, multiple_message(sizeof(Color), " (size of Color variant) to convert to PackedColorArray."));
	dest = copy_bytes_into<Color>(p_instance);
	BYTES_FAIL_COND_V(dest.is_empty(), dest);
	return dest;
}

/* Byte swaps: each whole unit from the offset, for the count given (a
   negative count: every unit that fits). */

template <int U>
void swap_units(PackedByteArray *p_instance, int64_t p_offset, int64_t p_count) {
	uint8_t *w = p_instance->ptrw() + p_offset;
	for (int64_t i = 0; i < p_count; i++, w += U) {
		for (int j = 0; j < U / 2; j++) {
			const uint8_t t = w[j];
			w[j] = w[U - 1 - j];
			w[U - 1 - j] = t;
		}
	}
}

void func_PackedByteArray_bswap16(PackedByteArray *p_instance, int64_t p_offset, int64_t p_count) {
	const int64_t sz = p_instance->size();
	if (sz == 0 || p_count == 0) {
		return;
	}
	BYTES_FAIL_COND(p_offset < 0 || p_offset > int64_t(sz) - 2);
	if (p_count < 0) {
		p_count = (sz - p_offset) / 2;
	}
	BYTES_FAIL_COND(p_count > floor((sz - p_offset) / 2));
	swap_units<2>(p_instance, p_offset, p_count);
}

void func_PackedByteArray_bswap32(PackedByteArray *p_instance, int64_t p_offset, int64_t p_count) {
	const int64_t sz = p_instance->size();
	if (sz == 0 || p_count == 0) {
		return;
	}
	BYTES_FAIL_COND(p_offset < 0 || p_offset > int64_t(sz) - 4);
	if (p_count < 0) {
		p_count = (sz - p_offset) / 4;
	}
	BYTES_FAIL_COND(p_count > floor((sz - p_offset) / 4));
	swap_units<4>(p_instance, p_offset, p_count);
}

void func_PackedByteArray_bswap64(PackedByteArray *p_instance, int64_t p_offset, int64_t p_count) {
	const int64_t sz = p_instance->size();
	if (sz == 0 || p_count == 0) {
		return;
	}
	BYTES_FAIL_COND(p_offset < 0 || p_offset > int64_t(sz) - 8);
	if (p_count < 0) {
		p_count = (sz - p_offset) / 8;
	}
	BYTES_FAIL_COND(p_count > floor((sz - p_offset) / 8));
	swap_units<8>(p_instance, p_offset, p_count);
}

/* Typed writes. Same bounds as the reads; the array is made private first,
   so that arrays sharing its buffer keep their bytes. */

void func_PackedByteArray_encode_u8(PackedByteArray *p_instance, int64_t p_offset, int64_t p_value) {
	const int64_t size = p_instance->size();
	BYTES_FAIL_COND(p_offset < 0 || p_offset > int64_t(size) - 1);
	write_le<1>(p_instance->ptrw() + p_offset, (uint64_t)p_value);
}

void func_PackedByteArray_encode_s8(PackedByteArray *p_instance, int64_t p_offset, int64_t p_value) {
	const int64_t size = p_instance->size();
	BYTES_FAIL_COND(p_offset < 0 || p_offset > int64_t(size) - 1);
	write_le<1>(p_instance->ptrw() + p_offset, (uint64_t)p_value);
}

void func_PackedByteArray_encode_u16(PackedByteArray *p_instance, int64_t p_offset, int64_t p_value) {
	const int64_t size = p_instance->size();
	BYTES_FAIL_COND(p_offset < 0 || p_offset > int64_t(size) - 2);
	write_le<2>(p_instance->ptrw() + p_offset, (uint64_t)p_value);
}

void func_PackedByteArray_encode_s16(PackedByteArray *p_instance, int64_t p_offset, int64_t p_value) {
	const int64_t size = p_instance->size();
	BYTES_FAIL_COND(p_offset < 0 || p_offset > int64_t(size) - 2);
	write_le<2>(p_instance->ptrw() + p_offset, (uint64_t)p_value);
}

void func_PackedByteArray_encode_u32(PackedByteArray *p_instance, int64_t p_offset, int64_t p_value) {
	const int64_t size = p_instance->size();
	BYTES_FAIL_COND(p_offset < 0 || p_offset > int64_t(size) - 4);
	write_le<4>(p_instance->ptrw() + p_offset, (uint64_t)p_value);
}

void func_PackedByteArray_encode_s32(PackedByteArray *p_instance, int64_t p_offset, int64_t p_value) {
	const int64_t size = p_instance->size();
	BYTES_FAIL_COND(p_offset < 0 || p_offset > int64_t(size) - 4);
	write_le<4>(p_instance->ptrw() + p_offset, (uint64_t)p_value);
}

void func_PackedByteArray_encode_u64(PackedByteArray *p_instance, int64_t p_offset, int64_t p_value) {
	const int64_t size = p_instance->size();
	BYTES_FAIL_COND(p_offset < 0 || p_offset > int64_t(size) - 8);
	write_le<8>(p_instance->ptrw() + p_offset, (uint64_t)p_value);
}

void func_PackedByteArray_encode_s64(PackedByteArray *p_instance, int64_t p_offset, int64_t p_value) {
	const int64_t size = p_instance->size();
	BYTES_FAIL_COND(p_offset < 0 || p_offset > int64_t(size) - 8);
	write_le<8>(p_instance->ptrw() + p_offset, (uint64_t)p_value);
}

void func_PackedByteArray_encode_half(PackedByteArray *p_instance, int64_t p_offset, double p_value) {
	const int64_t size = p_instance->size();
	BYTES_FAIL_COND(p_offset < 0 || p_offset > int64_t(size) - 2);
	write_le<2>(p_instance->ptrw() + p_offset, float_to_half_bits(p_value));
}

void func_PackedByteArray_encode_float(PackedByteArray *p_instance, int64_t p_offset, double p_value) {
	const int64_t size = p_instance->size();
	BYTES_FAIL_COND(p_offset < 0 || p_offset > int64_t(size) - 4);
	write_le<4>(p_instance->ptrw() + p_offset, std::bit_cast<uint32_t>((float)p_value));
}

void func_PackedByteArray_encode_double(PackedByteArray *p_instance, int64_t p_offset, double p_value) {
	const int64_t size = p_instance->size();
	BYTES_FAIL_COND(p_offset < 0 || p_offset > int64_t(size) - 8);
	write_le<8>(p_instance->ptrw() + p_offset, std::bit_cast<uint64_t>(p_value));
}

} // namespace

void register_builtin_methods_packed_byte_array() {
	bind_builtin_method<&func_PackedByteArray_get_string_from_ascii>("get_string_from_ascii");
	bind_builtin_method<&func_PackedByteArray_get_string_from_utf8>("get_string_from_utf8");
	bind_builtin_method<&func_PackedByteArray_get_string_from_utf16>("get_string_from_utf16");
	bind_builtin_method<&func_PackedByteArray_get_string_from_utf32>("get_string_from_utf32");
	bind_builtin_method<&func_PackedByteArray_get_string_from_wchar>("get_string_from_wchar");
	bind_builtin_method<&func_PackedByteArray_get_string_from_multibyte_char>("get_string_from_multibyte_char", make_default_arguments(String()));
	bind_builtin_method<&func_PackedByteArray_hex_encode>("hex_encode");
	bind_builtin_method<&func_PackedByteArray_compress>("compress", make_default_arguments(0));
	bind_builtin_method<&func_PackedByteArray_decompress>("decompress", make_default_arguments(0));
	bind_builtin_method<&func_PackedByteArray_decompress_dynamic>("decompress_dynamic", make_default_arguments(0));
	bind_builtin_method<&func_PackedByteArray_decode_u8>("decode_u8");
	bind_builtin_method<&func_PackedByteArray_decode_s8>("decode_s8");
	bind_builtin_method<&func_PackedByteArray_decode_u16>("decode_u16");
	bind_builtin_method<&func_PackedByteArray_decode_s16>("decode_s16");
	bind_builtin_method<&func_PackedByteArray_decode_u32>("decode_u32");
	bind_builtin_method<&func_PackedByteArray_decode_s32>("decode_s32");
	bind_builtin_method<&func_PackedByteArray_decode_u64>("decode_u64");
	bind_builtin_method<&func_PackedByteArray_decode_s64>("decode_s64");
	bind_builtin_method<&func_PackedByteArray_decode_half>("decode_half");
	bind_builtin_method<&func_PackedByteArray_decode_float>("decode_float");
	bind_builtin_method<&func_PackedByteArray_decode_double>("decode_double");
	bind_builtin_method<&func_PackedByteArray_has_encoded_var>("has_encoded_var", make_default_arguments(false));
	bind_builtin_method<&func_PackedByteArray_decode_var>("decode_var", make_default_arguments(false));
	bind_builtin_method<&func_PackedByteArray_decode_var_size>("decode_var_size", make_default_arguments(false));
	bind_builtin_method<&func_PackedByteArray_decode_s32_array>("to_int32_array");
	bind_builtin_method<&func_PackedByteArray_decode_s64_array>("to_int64_array");
	bind_builtin_method<&func_PackedByteArray_decode_float_array>("to_float32_array");
	bind_builtin_method<&func_PackedByteArray_decode_double_array>("to_float64_array");
	bind_builtin_method<&func_PackedByteArray_decode_vector2_array>("to_vector2_array");
	bind_builtin_method<&func_PackedByteArray_decode_vector3_array>("to_vector3_array");
	bind_builtin_method<&func_PackedByteArray_decode_vector4_array>("to_vector4_array");
	bind_builtin_method<&func_PackedByteArray_decode_color_array>("to_color_array");
	bind_builtin_method<&func_PackedByteArray_bswap16>("bswap16", make_default_arguments(0, -1));
	bind_builtin_method<&func_PackedByteArray_bswap32>("bswap32", make_default_arguments(0, -1));
	bind_builtin_method<&func_PackedByteArray_bswap64>("bswap64", make_default_arguments(0, -1));
	bind_builtin_method<&func_PackedByteArray_encode_u8>("encode_u8");
	bind_builtin_method<&func_PackedByteArray_encode_s8>("encode_s8");
	bind_builtin_method<&func_PackedByteArray_encode_u16>("encode_u16");
	bind_builtin_method<&func_PackedByteArray_encode_s16>("encode_s16");
	bind_builtin_method<&func_PackedByteArray_encode_u32>("encode_u32");
	bind_builtin_method<&func_PackedByteArray_encode_s32>("encode_s32");
	bind_builtin_method<&func_PackedByteArray_encode_u64>("encode_u64");
	bind_builtin_method<&func_PackedByteArray_encode_s64>("encode_s64");
	bind_builtin_method<&func_PackedByteArray_encode_half>("encode_half");
	bind_builtin_method<&func_PackedByteArray_encode_float>("encode_float");
	bind_builtin_method<&func_PackedByteArray_encode_double>("encode_double");
	bind_builtin_method<&func_PackedByteArray_encode_var>("encode_var", make_default_arguments(false));
}
