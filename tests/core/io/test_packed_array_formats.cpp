// Every packed array type in every format that stores values: the value
// encoding, the binary resource file, the text notation and the JSON form.
// Each sample is plain data (the numbers' bytes or the strings); the expected
// bytes and texts are built here from that data, apart from the engine's own
// description of the element types, and the engine must write exactly them
// and read them back to the same bits.

#include "core/io/json.h"
#include "core/io/marshalls.h"
#include "core/math/color.h"
#include "core/math/vector2.h"
#include "core/math/vector3.h"
#include "core/math/vector4.h"
#include "core/variant/variant_parser.h"
#include "tests/core/io/binary_resource_test_fixture.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>

namespace packed_formats_test {

enum class Kind {
	BYTES,
	INTS,
	FLOATS,
	STRINGS,
};

struct PackedType {
	const char *name;
	Variant::Type type;
	Kind kind;
	int width; // Bytes of one number.
	int components; // Numbers in one element.
	bool real; // Vector components: 64-bit in files and wires that say so.
	uint32_t file_code;
};

const PackedType PACKED_TYPES[] = {
	{ "PackedByteArray", Variant::PACKED_BYTE_ARRAY, Kind::BYTES, 1, 1, false, 31 },
	{ "PackedInt32Array", Variant::PACKED_INT32_ARRAY, Kind::INTS, 4, 1, false, 32 },
	{ "PackedInt64Array", Variant::PACKED_INT64_ARRAY, Kind::INTS, 8, 1, false, 48 },
	{ "PackedFloat32Array", Variant::PACKED_FLOAT32_ARRAY, Kind::FLOATS, 4, 1, false, 33 },
	{ "PackedFloat64Array", Variant::PACKED_FLOAT64_ARRAY, Kind::FLOATS, 8, 1, false, 49 },
	{ "PackedStringArray", Variant::PACKED_STRING_ARRAY, Kind::STRINGS, 0, 1, false, 34 },
	{ "PackedVector2Array", Variant::PACKED_VECTOR2_ARRAY, Kind::FLOATS, 4, 2, true, 37 },
	{ "PackedVector3Array", Variant::PACKED_VECTOR3_ARRAY, Kind::FLOATS, 4, 3, true, 35 },
	{ "PackedColorArray", Variant::PACKED_COLOR_ARRAY, Kind::FLOATS, 4, 4, false, 36 },
	{ "PackedVector4Array", Variant::PACKED_VECTOR4_ARRAY, Kind::FLOATS, 4, 4, true, 53 },
};

// One packed array as plain data.
struct Sample {
	const PackedType *type = nullptr;
	std::string label;
	int count = 0; // Elements.
	std::vector<uint8_t> numbers; // count * components numbers, little-endian.
	std::vector<std::string> strings; // UTF-8.

	int number_count() const { return count * type->components; }

	uint64_t bits(int p_index) const {
		uint64_t v = 0;
		if (type->width > 0) { // string elements have no numbers
			memcpy(&v, numbers.data() + (size_t)p_index * type->width, type->width);
		}
		return v;
	}

	// The number as a double: exact for every float, and for every integer
	// the test compares as a double.
	double value(int p_index) const {
		const uint64_t b = bits(p_index);
		switch (type->kind) {
			case Kind::BYTES:
				return (double)(uint8_t)b;
			case Kind::INTS:
				return type->width == 4 ? (double)(int32_t)(uint32_t)b : (double)(int64_t)b;
			default: {
				if (type->width == 4) {
					float f;
					uint32_t w = (uint32_t)b;
					memcpy(&f, &w, 4);
					return f;
				}
				double d;
				memcpy(&d, &b, 8);
				return d;
			}
		}
	}

	int64_t integer(int p_index) const {
		const uint64_t b = bits(p_index);
		return type->width == 4 ? (int64_t)(int32_t)(uint32_t)b : (type->width == 1 ? (int64_t)(uint8_t)b : (int64_t)b);
	}
};

template <typename T>
Variant filled(const Sample &p_sample) {
	Vector<T> v;
	v.resize(p_sample.count);
	if (p_sample.count > 0) {
		EXPECT_EQ(sizeof(T) * p_sample.count, p_sample.numbers.size());
		memcpy((void *)v.ptrw(), p_sample.numbers.data(), p_sample.numbers.size());
	}
	return v;
}

Variant to_variant(const Sample &p_sample) {
	switch (p_sample.type->type) {
		case Variant::PACKED_BYTE_ARRAY:
			return filled<uint8_t>(p_sample);
		case Variant::PACKED_INT32_ARRAY:
			return filled<int32_t>(p_sample);
		case Variant::PACKED_INT64_ARRAY:
			return filled<int64_t>(p_sample);
		case Variant::PACKED_FLOAT32_ARRAY:
			return filled<float>(p_sample);
		case Variant::PACKED_FLOAT64_ARRAY:
			return filled<double>(p_sample);
		case Variant::PACKED_VECTOR2_ARRAY:
			return filled<Vector2>(p_sample);
		case Variant::PACKED_VECTOR3_ARRAY:
			return filled<Vector3>(p_sample);
		case Variant::PACKED_COLOR_ARRAY:
			return filled<Color>(p_sample);
		case Variant::PACKED_VECTOR4_ARRAY:
			return filled<Vector4>(p_sample);
		default: {
			PackedStringArray strings;
			for (const std::string &s : p_sample.strings) {
				strings.push_back(String::utf8(s.data(), (int64_t)s.size()));
			}
			return strings;
		}
	}
}

template <typename T>
void take_numbers(const Vector<T> &p_values, Sample &r_sample) {
	r_sample.count = p_values.size();
	r_sample.numbers.resize(sizeof(T) * p_values.size());
	if (!p_values.is_empty()) {
		memcpy(r_sample.numbers.data(), (const void *)p_values.ptr(), r_sample.numbers.size());
	}
}

// The plain data of a value read back; a value of another type is a sample
// of no type.
Sample from_variant(const PackedType &p_type, const Variant &p_value) {
	Sample s;
	if (p_value.get_type() != p_type.type) {
		return s;
	}
	s.type = &p_type;
	switch (p_type.type) {
		case Variant::PACKED_BYTE_ARRAY:
			take_numbers(p_value.operator PackedByteArray(), s);
			break;
		case Variant::PACKED_INT32_ARRAY:
			take_numbers(p_value.operator PackedInt32Array(), s);
			break;
		case Variant::PACKED_INT64_ARRAY:
			take_numbers(p_value.operator PackedInt64Array(), s);
			break;
		case Variant::PACKED_FLOAT32_ARRAY:
			take_numbers(p_value.operator PackedFloat32Array(), s);
			break;
		case Variant::PACKED_FLOAT64_ARRAY:
			take_numbers(p_value.operator PackedFloat64Array(), s);
			break;
		case Variant::PACKED_VECTOR2_ARRAY:
			take_numbers(p_value.operator PackedVector2Array(), s);
			break;
		case Variant::PACKED_VECTOR3_ARRAY:
			take_numbers(p_value.operator PackedVector3Array(), s);
			break;
		case Variant::PACKED_COLOR_ARRAY:
			take_numbers(p_value.operator PackedColorArray(), s);
			break;
		case Variant::PACKED_VECTOR4_ARRAY:
			take_numbers(p_value.operator PackedVector4Array(), s);
			break;
		default: {
			const PackedStringArray strings = p_value;
			s.count = strings.size();
			for (const String &str : strings) {
				s.strings.push_back(to_std(str));
			}
		} break;
	}
	return s;
}

// Same bits in every number (formats that copy numbers).
::testing::AssertionResult same_bits(const Sample &p_expected, const Sample &p_got) {
	if (p_got.type != p_expected.type) {
		return ::testing::AssertionFailure() << "read back as another type";
	}
	if (p_got.count != p_expected.count) {
		return ::testing::AssertionFailure() << p_got.count << " elements instead of " << p_expected.count;
	}
	if (p_got.strings != p_expected.strings) {
		return ::testing::AssertionFailure() << "other strings";
	}
	for (int i = 0; i < p_expected.number_count(); i++) {
		if (p_got.bits(i) != p_expected.bits(i)) {
			return ::testing::AssertionFailure() << "number " << i << ": bits " << std::hex << p_got.bits(i) << " instead of " << p_expected.bits(i);
		}
	}
	return ::testing::AssertionSuccess();
}

// Same numbers, where any NaN stands for any other (formats that go through
// text or through wider numbers).
::testing::AssertionResult same_values(const Sample &p_expected, const Sample &p_got) {
	if (p_got.type != p_expected.type || p_got.count != p_expected.count || p_got.strings != p_expected.strings) {
		return same_bits(p_expected, p_got);
	}
	for (int i = 0; i < p_expected.number_count(); i++) {
		const bool both_nan = p_expected.type->kind == Kind::FLOATS && std::isnan(p_expected.value(i)) && std::isnan(p_got.value(i));
		if (!both_nan && p_got.bits(i) != p_expected.bits(i)) {
			return ::testing::AssertionFailure() << "number " << i << ": " << p_got.value(i) << " instead of " << p_expected.value(i);
		}
	}
	return ::testing::AssertionSuccess();
}

/* Samples */

template <typename T>
void put(std::vector<uint8_t> &r_bytes, T p_value) {
	const uint8_t *b = reinterpret_cast<const uint8_t *>(&p_value);
	r_bytes.insert(r_bytes.end(), b, b + sizeof(T));
}

// Numbers at the edges of each kind; for floats the signed zeros, the
// infinities, the smallest and largest, and NaNs with a payload and a sign.
std::vector<uint8_t> edge_numbers(const PackedType &p_type) {
	std::vector<uint8_t> out;
	if (p_type.kind == Kind::BYTES) {
		for (int v : { 0, 1, 127, 128, 255 }) {
			put<uint8_t>(out, (uint8_t)v);
		}
	} else if (p_type.kind == Kind::INTS && p_type.width == 4) {
		for (int32_t v : { 0, 1, -1, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), 0x12345678 }) {
			put(out, v);
		}
	} else if (p_type.kind == Kind::INTS) {
		for (int64_t v : { int64_t(0), int64_t(-1), std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(), int64_t(1) << 40, int64_t(-3) << 33 }) {
			put(out, v);
		}
	} else if (p_type.width == 4) {
		for (uint32_t v : { 0x00000000u, 0x80000000u, 0x7F800000u, 0xFF800000u, 0x7FC00000u, 0xFFC00001u, 0x7FC12345u, 0x00000001u, 0x00800000u, 0x7F7FFFFFu, 0xFF7FFFFFu, 0x3DCCCCCDu, 0x3F800000u, 0xC0490FDBu, 0x4B800001u, 0x33800000u }) {
			put(out, v);
		}
	} else {
		for (uint64_t v : { 0x0ull, 0x8000000000000000ull, 0x7FF0000000000000ull, 0xFFF0000000000000ull, 0x7FF8000000000000ull, 0xFFF8000000000123ull, 0x0000000000000001ull, 0x0010000000000000ull, 0x7FEFFFFFFFFFFFFFull, 0x3FB999999999999Aull, 0x3FF0000000000000ull, 0x47EFFFFFE0000000ull, 0x36A0000000000000ull, 0xC00921FB54442D18ull }) {
			put(out, v);
		}
	}
	return out;
}

const char *const EDGE_STRINGS[] = {
	"", "a", "ab", "abc", "abcd", "abcde",
	"\xC3\xA9", "\xE2\x9C\x93", "\xF0\x9D\x84\x9E",
	"mixed \xC3\xA9\xE2\x9C\x93\xF0\x9D\x84\x9E text",
	"quote\" back\\slash\nnew line\ttab",
	"   spaces   ",
};

void append_utf8(std::string &r_text, uint32_t p_code) {
	if (p_code < 0x80) {
		r_text += (char)p_code;
	} else if (p_code < 0x800) {
		r_text += (char)(0xC0 | (p_code >> 6));
		r_text += (char)(0x80 | (p_code & 0x3F));
	} else if (p_code < 0x10000) {
		r_text += (char)(0xE0 | (p_code >> 12));
		r_text += (char)(0x80 | ((p_code >> 6) & 0x3F));
		r_text += (char)(0x80 | (p_code & 0x3F));
	} else {
		r_text += (char)(0xF0 | (p_code >> 18));
		r_text += (char)(0x80 | ((p_code >> 12) & 0x3F));
		r_text += (char)(0x80 | ((p_code >> 6) & 0x3F));
		r_text += (char)(0x80 | (p_code & 0x3F));
	}
}

// Printable code points of every UTF-8 length, no surrogates.
std::string random_string(std::mt19937_64 &r_rng) {
	std::string s;
	const int len = (int)(r_rng() % 13);
	for (int i = 0; i < len; i++) {
		uint32_t code;
		switch (r_rng() % 4) {
			case 0:
				code = 0x20 + (uint32_t)(r_rng() % 0x5F);
				break;
			case 1:
				code = 0xA0 + (uint32_t)(r_rng() % 0x700);
				break;
			case 2:
				code = 0x800 + (uint32_t)(r_rng() % (0xD000 - 0x800));
				break;
			default:
				code = 0x10000 + (uint32_t)(r_rng() % 0xFFFF);
				break;
		}
		append_utf8(s, code);
	}
	return s;
}

Sample make_sample(const PackedType &p_type, const std::string &p_label, int p_count, std::mt19937_64 &r_rng, bool p_edges = false) {
	Sample s;
	s.type = &p_type;
	s.label = std::string(p_type.name) + " " + p_label;
	s.count = p_count;
	if (p_type.kind == Kind::STRINGS) {
		for (int i = 0; i < p_count; i++) {
			s.strings.push_back(p_edges ? EDGE_STRINGS[i % std::size(EDGE_STRINGS)] : random_string(r_rng));
		}
		return s;
	}
	const size_t bytes = (size_t)p_count * p_type.components * p_type.width;
	const std::vector<uint8_t> edges = edge_numbers(p_type);
	for (size_t i = 0; i < bytes; i++) {
		s.numbers.push_back(p_edges ? edges[i % edges.size()] : (uint8_t)r_rng());
	}
	return s;
}

// Per type: empty, one element, the edge values, random ones of random
// counts (every padding), and a large one.
std::vector<Sample> samples(int p_large_count) {
	std::mt19937_64 rng(19);
	std::vector<Sample> out;
	for (const PackedType &type : PACKED_TYPES) {
		const int edge_count = type.kind == Kind::STRINGS ? (int)std::size(EDGE_STRINGS) : (int)(edge_numbers(type).size() / type.width + type.components - 1) / type.components;
		out.push_back(make_sample(type, "empty", 0, rng));
		out.push_back(make_sample(type, "one", 1, rng, true));
		out.push_back(make_sample(type, "edges", edge_count, rng, true));
		for (int i = 0; i < 8; i++) {
			out.push_back(make_sample(type, "random " + std::to_string(i), 1 + (int)(rng() % 23), rng));
		}
		out.push_back(make_sample(type, "large", p_large_count, rng));
	}
	return out;
}

/* The value encoding */

void put32(std::vector<uint8_t> &r_bytes, uint32_t p_value) {
	put(r_bytes, p_value);
}

void pad4(std::vector<uint8_t> &r_bytes) {
	while (r_bytes.size() % 4) {
		r_bytes.push_back(0);
	}
}

// The header word (the type, with the 64-bit flag for wide reals), the
// count, then the elements: bytes padded to 4, strings with their zero byte
// and padding, numbers as they are (or real components as doubles).
std::vector<uint8_t> wire_of(const Sample &p_sample, bool p_wide_reals = false) {
	std::vector<uint8_t> w;
	put32(w, (uint32_t)p_sample.type->type | (p_wide_reals ? 1u << 16 : 0u));
	put32(w, (uint32_t)p_sample.count);
	if (p_sample.type->kind == Kind::STRINGS) {
		for (const std::string &s : p_sample.strings) {
			put32(w, (uint32_t)s.size() + 1);
			w.insert(w.end(), s.begin(), s.end());
			w.push_back(0);
			pad4(w);
		}
	} else if (p_wide_reals) {
		for (int i = 0; i < p_sample.number_count(); i++) {
			put(w, p_sample.value(i));
		}
	} else {
		w.insert(w.end(), p_sample.numbers.begin(), p_sample.numbers.end());
		pad4(w);
	}
	return w;
}

TEST(PackedArrayFormats, ValueEncodingWritesAndReadsTheReferenceBytes) {
	ErrorCapture capture;
	for (const Sample &sample : samples(50000)) {
		SCOPED_TRACE(sample.label);
		const std::vector<uint8_t> expected = wire_of(sample);
		const Variant value = to_variant(sample);

		int len = -1;
		ASSERT_EQ(encode_variant(value, nullptr, len), OK);
		ASSERT_EQ(len, (int)expected.size());
		std::vector<uint8_t> wire(len + 8, 0xEE);
		ASSERT_EQ(encode_variant(value, wire.data(), (int)wire.size(), len), OK);
		EXPECT_TRUE(std::equal(expected.begin(), expected.end(), wire.begin()));
		EXPECT_EQ(wire[len], 0xEE); // Nothing past the measured length.

		Variant decoded;
		int used = -1;
		ASSERT_EQ(decode_variant(decoded, expected.data(), (int)expected.size(), &used), OK);
		EXPECT_EQ(used, (int)expected.size());
		EXPECT_TRUE(same_bits(sample, from_variant(*sample.type, decoded)));

		if (sample.type->real) {
			// Components sent as doubles come back narrowed.
			const std::vector<uint8_t> wide = wire_of(sample, true);
			ASSERT_EQ(decode_variant(decoded, wide.data(), (int)wide.size(), &used), OK);
			EXPECT_EQ(used, (int)wide.size());
			EXPECT_TRUE(same_values(sample, from_variant(*sample.type, decoded)));
		}

		if (expected.size() <= 160) {
			// Every cut before the last element's end is refused and changes nothing.
			size_t needed = expected.size();
			if (sample.type->kind == Kind::BYTES) {
				needed = 8 + sample.count; // The padding of bytes may be missing.
			}
			for (size_t cut = 0; cut < needed; cut++) {
				Variant untouched = "untouched";
				EXPECT_NE(decode_variant(untouched, expected.data(), (int)cut), OK) << "cut at " << cut;
				EXPECT_EQ(untouched, Variant("untouched"));
			}
		}
	}
}

// A count that no buffer can hold: each type reports its own element size.
TEST(PackedArrayFormats, ValueEncodingRefusesCountsPastTheBuffer) {
	struct Case {
		Variant::Type type;
		uint32_t count;
		bool wide;
		const char *report;
	};
	const Case cases[] = {
		{ Variant::PACKED_INT64_ARRAY, 0x10000000, false, "Condition \"((int32_t)(count)) < 0 || ((int32_t)(8)) <= 0 || ((int32_t)(count)) > 2147483647 / ((int32_t)(8))\" is true. Returning: ERR_INVALID_DATA" },
		{ Variant::PACKED_FLOAT32_ARRAY, 3, false, "Condition \"count < 0 || count * 4 > len\" is true. Returning: ERR_INVALID_DATA" },
		{ Variant::PACKED_COLOR_ARRAY, 1, false, "Condition \"count < 0 || count * 4 * 4 > len\" is true. Returning: ERR_INVALID_DATA" },
		{ Variant::PACKED_VECTOR4_ARRAY, 0x08000000, true, "Condition \"((int32_t)(count)) < 0 || ((int32_t)(sizeof(double) * 4)) <= 0 || ((int32_t)(count)) > 2147483647 / ((int32_t)(sizeof(double) * 4))\" is true. Returning: ERR_INVALID_DATA" },
		{ Variant::PACKED_VECTOR2_ARRAY, 2, false, "Condition \"count < 0 || count * sizeof(float) * 2 > (size_t)len\" is true. Returning: ERR_INVALID_DATA" },
		{ Variant::PACKED_VECTOR3_ARRAY, 0xFFFFFFFF, false, "Condition \"((int32_t)(count)) < 0 || ((int32_t)(sizeof(float) * 3)) <= 0 || ((int32_t)(count)) > 2147483647 / ((int32_t)(sizeof(float) * 3))\" is true. Returning: ERR_INVALID_DATA" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(Variant::get_type_name(c.type).utf8().get_data());
		std::vector<uint8_t> w;
		put32(w, (uint32_t)c.type | (c.wide ? 1u << 16 : 0u));
		put32(w, c.count);
		put32(w, 0);
		put32(w, 0);
		ErrorCapture capture;
		Variant untouched = "untouched";
		EXPECT_EQ(decode_variant(untouched, w.data(), (int)w.size()), ERR_INVALID_DATA);
		EXPECT_EQ(untouched, Variant("untouched"));
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].error, c.report);
		EXPECT_EQ(capture.errors[0].file, "core/io/marshalls.cpp");
	}
}

/* The binary resource file */

// The value as the file stores it: the type's code, the count, then the
// elements in the file's byte order (bytes padded to 4, strings with their
// zero byte, real components 64-bit in a file saved with 64-bit reals).
std::vector<uint8_t> file_value(const Sample &p_sample, bool p_big_endian, bool p_real64) {
	ByteBuilder b;
	b.big_endian = p_big_endian;
	b.u32(p_sample.type->file_code).u32((uint32_t)p_sample.count);
	switch (p_sample.type->kind) {
		case Kind::STRINGS: {
			for (const std::string &s : p_sample.strings) {
				b.str(s);
			}
		} break;
		case Kind::BYTES: {
			b.raw(p_sample.numbers.data(), p_sample.numbers.size());
			const uint8_t zeros[3] = {};
			b.raw(zeros, (4 - p_sample.numbers.size() % 4) % 4);
		} break;
		default: {
			for (int i = 0; i < p_sample.number_count(); i++) {
				if (p_sample.type->real && p_real64) {
					b.f64(p_sample.value(i));
				} else if (p_sample.type->width == 4) {
					b.u32((uint32_t)p_sample.bits(i));
				} else {
					b.u64(p_sample.bits(i));
				}
			}
		} break;
	}
	return b.bytes;
}

std::string sample_property(size_t p_index) {
	return "v_" + std::to_string(p_index);
}

class PackedArrayFileTest : public BinaryResourceFixture {};

TEST_F(PackedArrayFileTest, LoaderReadsHandMadeFilesInEveryForm) {
	struct Form {
		const char *label;
		bool big_endian;
		bool real64;
	};
	const Form forms[] = {
		{ "little-endian", false, false },
		{ "big-endian", true, false },
		{ "64-bit reals", false, true },
		{ "big-endian 64-bit reals", true, true },
	};
	const std::vector<Sample> all = samples(20000);
	std::vector<std::string> names;
	for (size_t i = 0; i < all.size(); i++) {
		names.push_back(sample_property(i));
	}
	for (const Form &form : forms) {
		SCOPED_TRACE(form.label);
		std::vector<std::pair<uint32_t, std::vector<uint8_t>>> props;
		for (size_t i = 0; i < all.size(); i++) {
			props.push_back({ (uint32_t)i, file_value(all[i], form.big_endian, form.real64) });
		}
		write_file(disk("packed.res"), ByteBuilder::single("BinaryBagResource", names, props, form.real64 ? 3 | 4 : 3, 6, 4, form.big_endian));

		ErrorCapture capture;
		Error err = FAILED;
		Ref<BinaryBagResource> loaded = load_file("res://packed.res", ResourceFormatLoader::CACHE_MODE_IGNORE, &err);
		ASSERT_EQ(err, OK) << (capture.shown().empty() ? "" : capture.shown()[0]);
		ASSERT_TRUE(loaded.is_valid());
		for (size_t i = 0; i < all.size(); i++) {
			SCOPED_TRACE(all[i].label);
			const Sample got = from_variant(*all[i].type, loaded->take(names[i].c_str()));
			if (all[i].type->real && form.real64) {
				EXPECT_TRUE(same_values(all[i], got));
			} else {
				EXPECT_TRUE(same_bits(all[i], got));
			}
		}
	}
}

TEST_F(PackedArrayFileTest, SaverWritesTheReferenceBytesAndTheLoaderReadsThemBack) {
	const std::vector<Sample> all = samples(20000);
	Ref<BinaryBagResource> res = bag();
	for (size_t i = 0; i < all.size(); i++) {
		res->put(sample_property(i).c_str(), to_variant(all[i]));
	}
	for (const bool big_endian : { false, true }) {
		SCOPED_TRACE(big_endian ? "big-endian" : "little-endian");
		const String path = big_endian ? "res://saved_be.res" : "res://saved_le.res";
		Ref<BinaryBagResource> loaded = round_trip(res, path, big_endian ? ResourceSaver::FLAG_SAVE_BIG_ENDIAN : 0);
		ASSERT_TRUE(loaded.is_valid());
		const std::vector<uint8_t> file = read_file_bytes(disk(big_endian ? "saved_be.res" : "saved_le.res"));
		for (size_t i = 0; i < all.size(); i++) {
			SCOPED_TRACE(all[i].label);
			const std::vector<uint8_t> expected = file_value(all[i], big_endian, false);
			EXPECT_NE(std::search(file.begin(), file.end(), expected.begin(), expected.end()), file.end());
			EXPECT_TRUE(same_bits(all[i], from_variant(*all[i].type, loaded->take(sample_property(i).c_str()))));
		}
	}
}

/* The text notation */

// The numbers of "Name(a, b, ...)", read with the C library.
std::vector<std::string> text_items(const std::string &p_text, const std::string &p_name) {
	std::vector<std::string> items;
	if (p_text.rfind(p_name + "(", 0) != 0 || p_text.back() != ')') {
		ADD_FAILURE() << "not " << p_name << "(...): " << p_text.substr(0, 80);
		return items;
	}
	const std::string inner = p_text.substr(p_name.size() + 1, p_text.size() - p_name.size() - 2);
	size_t start = 0;
	while (!inner.empty()) {
		const size_t comma = inner.find(", ", start);
		items.push_back(inner.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
		if (comma == std::string::npos) {
			break;
		}
		start = comma + 2;
	}
	return items;
}

double text_number(const std::string &p_item) {
	if (p_item == "inf_neg") {
		return -std::numeric_limits<double>::infinity();
	}
	char *end = nullptr;
	const double v = strtod(p_item.c_str(), &end);
	EXPECT_EQ(*end, '\0') << p_item;
	return v;
}

TEST(PackedArrayFormats, TextNotationWritesEachNumberAndReadsItBack) {
	ErrorCapture capture;
	for (const Sample &sample : samples(5000)) {
		SCOPED_TRACE(sample.label);
		for (const bool compat : { false, true }) {
			SCOPED_TRACE(compat ? "compatible" : "current");
			String text;
			ASSERT_EQ(VariantWriter::write_to_string(to_variant(sample), text, nullptr, nullptr, compat), OK);
			const std::string t = to_std(text);

			if (sample.type->kind == Kind::INTS || sample.type->kind == Kind::FLOATS || (sample.type->kind == Kind::BYTES && compat)) {
				const std::vector<std::string> items = text_items(t, sample.type->name);
				ASSERT_EQ((int)items.size(), sample.number_count());
				for (int i = 0; i < sample.number_count(); i++) {
					if (sample.type->kind != Kind::FLOATS) {
						EXPECT_EQ(items[i], std::to_string(sample.integer(i))) << i;
						continue;
					}
					const double expected = sample.value(i);
					double got = text_number(items[i]);
					if (sample.type->width == 4) {
						got = (double)(float)got;
					}
					if (std::isnan(expected)) {
						EXPECT_TRUE(std::isnan(got)) << items[i];
					} else {
						EXPECT_EQ(std::signbit(got), std::signbit(expected)) << items[i];
						EXPECT_EQ(got, expected) << items[i];
					}
				}
			}

			VariantParser::StreamString ss;
			ss.s = text;
			Variant parsed;
			String err_str;
			int line = 1;
			ASSERT_EQ(VariantParser::parse(&ss, parsed, err_str, line), OK) << to_std(err_str);
			EXPECT_TRUE(same_values(sample, from_variant(*sample.type, parsed)));
		}
	}
	EXPECT_TRUE(capture.errors.empty()) << capture.errors[0].error;
}

// The older names of the packed types still read.
TEST(PackedArrayFormats, TextNotationReadsTheOlderNames) {
	struct Case {
		const char *text;
		Variant expected;
	};
	const Case cases[] = {
		{ "PoolByteArray(1, 2)", PackedByteArray({ 1, 2 }) },
		{ "ByteArray()", PackedByteArray() },
		{ "PackedIntArray(-1)", PackedInt32Array({ -1 }) },
		{ "PoolIntArray(3)", PackedInt32Array({ 3 }) },
		{ "IntArray(4, 5)", PackedInt32Array({ 4, 5 }) },
		{ "PackedRealArray(0.5)", PackedFloat32Array({ 0.5f }) },
		{ "PoolRealArray(1.5)", PackedFloat32Array({ 1.5f }) },
		{ "FloatArray(2)", PackedFloat32Array({ 2.0f }) },
		{ "PoolStringArray(\"a\")", PackedStringArray({ "a" }) },
		{ "StringArray()", PackedStringArray() },
		{ "PoolVector2Array(1, 2, 3)", PackedVector2Array({ Vector2(1, 2) }) },
		{ "Vector2Array()", PackedVector2Array() },
		{ "PoolVector3Array(1, 2, 3)", PackedVector3Array({ Vector3(1, 2, 3) }) },
		{ "Vector3Array(1, 2, 3, 4)", PackedVector3Array({ Vector3(1, 2, 3) }) },
		{ "PoolVector4Array(1, 2, 3, 4)", PackedVector4Array({ Vector4(1, 2, 3, 4) }) },
		{ "Vector4Array()", PackedVector4Array() },
		{ "PoolColorArray(0, 0.5, 1, 1)", PackedColorArray({ Color(0, 0.5, 1, 1) }) },
		{ "ColorArray(1, 1, 1)", PackedColorArray() },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		VariantParser::StreamString ss;
		ss.s = String(c.text);
		Variant parsed;
		String err_str;
		int line = 1;
		ASSERT_EQ(VariantParser::parse(&ss, parsed, err_str, line), OK) << to_std(err_str);
		EXPECT_EQ(parsed.get_type(), c.expected.get_type());
		EXPECT_TRUE(parsed == c.expected) << to_std(parsed.stringify());
	}
}

/* JSON */

TEST(PackedArrayFormats, JsonFormListsEachNumberAndConvertsBack) {
	ErrorCapture capture;
	for (const Sample &sample : samples(5000)) {
		SCOPED_TRACE(sample.label);
		const Variant json = JSON::from_native(to_variant(sample));
		ASSERT_EQ(json.get_type(), Variant::DICTIONARY);
		const Dictionary d = json;
		EXPECT_EQ(d.size(), 2);
		EXPECT_EQ(String(d["type"]), String(sample.type->name));
		const Array args = d["args"];
		if (sample.type->kind == Kind::STRINGS) {
			ASSERT_EQ(args.size(), sample.count);
			for (int i = 0; i < sample.count; i++) {
				EXPECT_EQ(to_std(String(args[i])), sample.strings[i]);
			}
		} else {
			ASSERT_EQ(args.size(), sample.number_count());
			for (int i = 0; i < sample.number_count(); i++) {
				if (sample.type->kind != Kind::FLOATS) {
					EXPECT_EQ(args[i].get_type(), Variant::INT);
					EXPECT_EQ(int64_t(args[i]), sample.integer(i));
				} else if (std::isnan(sample.value(i))) {
					EXPECT_TRUE(std::isnan(double(args[i])));
				} else {
					EXPECT_EQ(std::signbit(double(args[i])), std::signbit(sample.value(i)));
					EXPECT_EQ(double(args[i]), sample.value(i));
				}
			}
		}
		EXPECT_TRUE(same_values(sample, from_variant(*sample.type, JSON::to_native(json))));
	}
	EXPECT_TRUE(capture.errors.empty()) << capture.errors[0].error;

	// Components that do not make whole elements are refused, with the
	// element's size in the report.
	for (const PackedType &type : PACKED_TYPES) {
		if (type.components == 1) {
			continue;
		}
		SCOPED_TRACE(type.name);
		Dictionary d;
		d["type"] = type.name;
		Array args;
		for (int i = 0; i < type.components + 1; i++) {
			args.push_back(i);
		}
		d["args"] = args;
		capture.clear();
		EXPECT_EQ(JSON::to_native(d).get_type(), Variant::NIL);
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].error, "Condition \"args.size() % (" + std::to_string(type.components) + ") != 0\" is true. Returning: Variant()");
	}
}

} // namespace packed_formats_test
