// The methods that only PackedByteArray has, as scripts reach them: their
// rows, the typed reads and writes against Python's struct module, the bounds
// at every end, half floats, byte swaps, text decoding, hexadecimal,
// compression per mode, encoded values and the reinterpreting copies.

#include "core/variant/variant_call.h"

#include "core/io/compression.h"
#include "core/io/encoded_object_as_id.h"
#include "core/io/marshalls.h"
#include "core/object/ref_counted.h"
#include "core/variant/variant.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using VT = Variant::Type;

PackedByteArray pba_from_hex(const std::string &p_hex) {
	PackedByteArray bytes;
	for (size_t i = 0; i + 1 < p_hex.size(); i += 2) {
		bytes.push_back((uint8_t)std::stoi(p_hex.substr(i, 2), nullptr, 16));
	}
	return bytes;
}

std::string pba_to_hex(const PackedByteArray &p_bytes) {
	static const char digits[] = "0123456789abcdef";
	std::string hex;
	for (int64_t i = 0; i < p_bytes.size(); i++) {
		hex += digits[p_bytes[i] >> 4];
		hex += digits[p_bytes[i] & 15];
	}
	return hex;
}

// A dynamic call on p_base, which the call may change.
Variant pba_call(Variant &p_base, const char *p_method, const std::vector<Variant> &p_args = {}) {
	std::vector<const Variant *> ptrs;
	for (const Variant &arg : p_args) {
		ptrs.push_back(&arg);
	}
	Variant ret;
	Callable::CallError error;
	p_base.callp(StringName(p_method), ptrs.data(), (int)ptrs.size(), ret, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK) << p_method;
	return ret;
}

// The same call on a fresh byte array holding p_bytes.
Variant pba_call_on(const PackedByteArray &p_bytes, const char *p_method, const std::vector<Variant> &p_args = {}) {
	Variant base = p_bytes;
	return pba_call(base, p_method, p_args);
}

class PackedByteArrayMethods : public testing::Test {
protected:
	void SetUp() override {
		// The rows go in with the common packed-array rows at start-up; a
		// tree where that call is missing still has them registered here.
		if (!builtin_method_info[Variant::PACKED_BYTE_ARRAY].has("decode_u8")) {
			register_builtin_methods_packed_byte_array();
		}
	}
};

/* Rows. */

struct PbaRow {
	const char *name;
	std::vector<VT> args;
	bool has_result;
	VT ret;
	bool is_const;
	std::vector<Variant> defaults = {};
};

TEST_F(PackedByteArrayMethods, RowsInOrderWithTypesFlagsAndDefaults) {
	const VT I = Variant::INT, F = Variant::FLOAT, B = Variant::BOOL, S = Variant::STRING, N = Variant::NIL;
	const VT P = Variant::PACKED_BYTE_ARRAY;
	const std::vector<PbaRow> rows = {
		{ "get_string_from_ascii", {}, true, S, true },
		{ "get_string_from_utf8", {}, true, S, true },
		{ "get_string_from_utf16", {}, true, S, true },
		{ "get_string_from_utf32", {}, true, S, true },
		{ "get_string_from_wchar", {}, true, S, true },
		{ "get_string_from_multibyte_char", { S }, true, S, true, { String() } },
		{ "hex_encode", {}, true, S, true },
		{ "compress", { I }, true, P, true, { 0 } },
		{ "decompress", { I, I }, true, P, true, { 0 } },
		{ "decompress_dynamic", { I, I }, true, P, true, { 0 } },
		{ "decode_u8", { I }, true, I, true },
		{ "decode_s8", { I }, true, I, true },
		{ "decode_u16", { I }, true, I, true },
		{ "decode_s16", { I }, true, I, true },
		{ "decode_u32", { I }, true, I, true },
		{ "decode_s32", { I }, true, I, true },
		{ "decode_u64", { I }, true, I, true },
		{ "decode_s64", { I }, true, I, true },
		{ "decode_half", { I }, true, F, true },
		{ "decode_float", { I }, true, F, true },
		{ "decode_double", { I }, true, F, true },
		{ "has_encoded_var", { I, B }, true, B, true, { false } },
		{ "decode_var", { I, B }, true, N, true, { false } },
		{ "decode_var_size", { I, B }, true, I, true, { false } },
		{ "to_int32_array", {}, true, Variant::PACKED_INT32_ARRAY, true },
		{ "to_int64_array", {}, true, Variant::PACKED_INT64_ARRAY, true },
		{ "to_float32_array", {}, true, Variant::PACKED_FLOAT32_ARRAY, true },
		{ "to_float64_array", {}, true, Variant::PACKED_FLOAT64_ARRAY, true },
		{ "to_vector2_array", {}, true, Variant::PACKED_VECTOR2_ARRAY, true },
		{ "to_vector3_array", {}, true, Variant::PACKED_VECTOR3_ARRAY, true },
		{ "to_vector4_array", {}, true, Variant::PACKED_VECTOR4_ARRAY, true },
		{ "to_color_array", {}, true, Variant::PACKED_COLOR_ARRAY, true },
		{ "bswap16", { I, I }, false, N, false, { 0, -1 } },
		{ "bswap32", { I, I }, false, N, false, { 0, -1 } },
		{ "bswap64", { I, I }, false, N, false, { 0, -1 } },
		{ "encode_u8", { I, I }, false, N, false },
		{ "encode_s8", { I, I }, false, N, false },
		{ "encode_u16", { I, I }, false, N, false },
		{ "encode_s16", { I, I }, false, N, false },
		{ "encode_u32", { I, I }, false, N, false },
		{ "encode_s32", { I, I }, false, N, false },
		{ "encode_u64", { I, I }, false, N, false },
		{ "encode_s64", { I, I }, false, N, false },
		{ "encode_half", { I, F }, false, N, false },
		{ "encode_float", { I, F }, false, N, false },
		{ "encode_double", { I, F }, false, N, false },
		{ "encode_var", { I, N, B }, true, I, false, { false } },
	};
	ASSERT_EQ(rows.size(), 47u);

	// The 47 names follow each other in the type's name list, in this order.
	std::vector<std::string> listed;
	for (const StringName &name : builtin_method_names[Variant::PACKED_BYTE_ARRAY]) {
		listed.push_back(to_std(String(name)));
	}
	auto first = std::find(listed.begin(), listed.end(), std::string(rows[0].name));
	ASSERT_NE(first, listed.end());
	ASSERT_GE((size_t)(listed.end() - first), rows.size());
	for (size_t i = 0; i < rows.size(); i++) {
		EXPECT_EQ(first[i], rows[i].name) << "position " << i;
	}

	for (const PbaRow &row : rows) {
		SCOPED_TRACE(row.name);
		const VariantBuiltInMethodInfo *info = builtin_method_info[Variant::PACKED_BYTE_ARRAY].getptr(row.name);
		ASSERT_NE(info, nullptr);
		EXPECT_EQ(info->is_const, row.is_const);
		EXPECT_FALSE(info->is_static);
		EXPECT_FALSE(info->is_vararg);
		EXPECT_EQ(info->has_return_type, row.has_result);
		if (row.has_result) {
			EXPECT_EQ(info->return_type, row.ret);
		}
		ASSERT_EQ(info->argument_count, (int)row.args.size());
		for (int i = 0; i < info->argument_count; i++) {
			EXPECT_EQ(info->get_argument_type(i), row.args[i]) << "argument " << i;
		}
		EXPECT_EQ(info->get_argument_type(-1), Variant::NIL);
		EXPECT_EQ(info->get_argument_type(info->argument_count), Variant::NIL);
		ASSERT_EQ(info->default_arguments.size(), (int64_t)row.defaults.size());
		for (size_t i = 0; i < row.defaults.size(); i++) {
			EXPECT_EQ(info->default_arguments[i].get_type(), row.defaults[i].get_type());
			EXPECT_EQ(info->default_arguments[i], row.defaults[i]);
		}
	}
}

// The validated and pointer entries read the same bytes, apply the same
// checks and write the same results as the dynamic call.
TEST_F(PackedByteArrayMethods, ValidatedAndPointerEntriesAgreeWithTheCall) {
	const PackedByteArray start = pba_from_hex("0180ff7f003c9a99");
	ErrorCapture capture;

	// decode_s16: an int result.
	for (int64_t offset : { 1, 6, 7, -1 }) {
		const int64_t want = pba_call_on(start, "decode_s16", { offset });
		Variant base = start;
		const Variant arg = offset;
		const Variant *args[] = { &arg };
		Variant validated = 0;
		Variant::get_validated_builtin_method(Variant::PACKED_BYTE_ARRAY, "decode_s16")(&base, args, 1, &validated);
		EXPECT_EQ((int64_t)validated, want) << offset;
		PackedByteArray native = start;
		int64_t ptr_result = 12345;
		const void *ptr_args[] = { &offset };
		Variant::get_ptr_builtin_method(Variant::PACKED_BYTE_ARRAY, "decode_s16")(&native, ptr_args, &ptr_result, 1);
		EXPECT_EQ(ptr_result, want) << offset;
	}
	// encode_half: a float argument, written in place.
	for (int64_t offset : { 0, 6, 7 }) {
		Variant called = start;
		pba_call(called, "encode_half", { offset, 2051.0 });
		Variant validated = start;
		const Variant a0 = offset, a1 = 2051.0;
		const Variant *args[] = { &a0, &a1 };
		Variant::get_validated_builtin_method(Variant::PACKED_BYTE_ARRAY, "encode_half")(&validated, args, 2, nullptr);
		EXPECT_EQ(pba_to_hex(validated), pba_to_hex(called)) << offset;
		PackedByteArray native = start;
		const double value = 2051.0;
		const void *ptr_args[] = { &offset, &value };
		Variant::get_ptr_builtin_method(Variant::PACKED_BYTE_ARRAY, "encode_half")(&native, ptr_args, nullptr, 2);
		EXPECT_EQ(pba_to_hex(native), pba_to_hex(called)) << offset;
	}
	// encode_var and decode_var: any-value argument and result, a bool flag.
	{
		PackedByteArray native = start;
		const int64_t offset = 0;
		const Variant value = 77;
		const bool allow = false;
		const void *ptr_args[] = { &offset, &value, &allow };
		int64_t written = 0;
		Variant::get_ptr_builtin_method(Variant::PACKED_BYTE_ARRAY, "encode_var")(&native, ptr_args, &written, 3);
		EXPECT_EQ(written, 8);
		Variant decoded;
		const void *decode_args[] = { &offset, &allow };
		Variant::get_ptr_builtin_method(Variant::PACKED_BYTE_ARRAY, "decode_var")(&native, decode_args, &decoded, 2);
		EXPECT_EQ(decoded, Variant(77));
	}
	// Each out-of-range read (offsets 7 and -1) and write (offset 7) reported once per entry.
	EXPECT_EQ(capture.errors.size(), 9u);
}

/* Typed reads and writes. */

// Every valid offset of one buffer. Generated with python3's struct module:
//   data = bytes.fromhex("0180ff7f003c9a99993f182d4454fb2109c0017cff")
//   [struct.unpack_from(fmt, data, o)[0] for o in range(len(data) - width + 1)]
// with fmt "<B", "<b", "<H", "<h", "<I", "<i", "<Q" (taken modulo 2^64 as a
// signed value), "<q", and "<e", "<f", "<d" written with float.hex().
const char *const PBA_READ_DATA = "0180ff7f003c9a99993f182d4454fb2109c0017cff";

struct PbaIntReads {
	const char *method;
	int width;
	std::vector<int64_t> values;
};

struct PbaFloatReads {
	const char *method;
	int width;
	std::vector<double> values;
};

TEST_F(PackedByteArrayMethods, TypedReadsMatchPythonStruct) {
	const std::vector<PbaIntReads> int_reads = {
		{ "decode_u8", 1, { 1, 128, 255, 127, 0, 60, 154, 153, 153, 63, 24, 45, 68, 84, 251, 33, 9, 192, 1, 124, 255 } },
		{ "decode_s8", 1, { 1, -128, -1, 127, 0, 60, -102, -103, -103, 63, 24, 45, 68, 84, -5, 33, 9, -64, 1, 124, -1 } },
		{ "decode_u16", 2, { 32769, 65408, 32767, 127, 15360, 39484, 39322, 39321, 16281, 6207, 11544, 17453, 21572, 64340, 8699, 2337, 49161, 448, 31745, 65404 } },
		{ "decode_s16", 2, { -32767, -128, 32767, 127, 15360, -26052, -26214, -26215, 16281, 6207, 11544, 17453, 21572, -1196, 8699, 2337, -16375, 448, 31745, -132 } },
		{ "decode_u32", 4, { 2147450881, 8388480, 1006665727, INT64_C(2587623551), INT64_C(2577021952), INT64_C(2576980540), 1067030938, 406821273, 756563865, 1143806015, 1413754136, INT64_C(4216603693), 570119236, 153221972, INT64_C(3221823995), 29362465, 2080489481, INT64_C(4286316992) } },
		{ "decode_s32", 4, { 2147450881, 8388480, 1006665727, -1707343745, -1717945344, -1717986756, 1067030938, 406821273, 756563865, 1143806015, 1413754136, -78363603, 570119236, 153221972, -1073143301, 29362465, 2080489481, -8650304 } },
		{ "decode_u64", 8, { INT64_C(-7378519066648018943), INT64_C(-7378696931972743296), INT64_C(4582862983536869375), INT64_C(1747284065439711359), INT64_C(3249417060087380992), INT64_C(4912609429970065980), INT64_C(6072027779771767194), INT64_C(-336569111674906215), INT64_C(2448643474197069721), INT64_C(658083359912433727), INT64_C(-4609115380302729960), INT64_C(126110831121548333), INT64_C(8935634281137132612), INT64_C(-37152772627236012) } },
		{ "decode_s64", 8, { INT64_C(-7378519066648018943), INT64_C(-7378696931972743296), INT64_C(4582862983536869375), INT64_C(1747284065439711359), INT64_C(3249417060087380992), INT64_C(4912609429970065980), INT64_C(6072027779771767194), INT64_C(-336569111674906215), INT64_C(2448643474197069721), INT64_C(658083359912433727), INT64_C(-4609115380302729960), INT64_C(126110831121548333), INT64_C(8935634281137132612), INT64_C(-37152772627236012) } },
	};
	const std::vector<PbaFloatReads> float_reads = {
		{ "decode_half", 2, { -0x1.0000000000000p-24, NAN, NAN, 0x1.fc00000000000p-18, 0x1.0000000000000p+0, -0x1.8f00000000000p-9, -0x1.6680000000000p-9, -0x1.6640000000000p-9, 0x1.e640000000000p+0, 0x1.0fc0000000000p-9, 0x1.4600000000000p-4, 0x1.0b40000000000p+2, 0x1.1100000000000p+6, -0x1.d500000000000p+15, 0x1.7ec0000000000p-7, 0x1.4840000000000p-13, -0x1.0240000000000p+1, 0x1.c000000000000p-16, NAN, NAN } },
		{ "decode_float", 4, { NAN, 0x1.fffe000000000p-127, 0x1.00fffe0000000p-7, -0x1.7800fe0000000p-75, -0x1.3478000000000p-76, -0x1.3334780000000p-76, 0x1.3333340000000p+0, 0x1.7f33320000000p-79, 0x1.307f320000000p-37, 0x1.5a307e0000000p+9, 0x1.885a300000000p+41, -0x1.a8885a0000000p+119, 0x1.f6a8880000000p-60, 0x1.43f6a80000000p-109, -0x1.1243f60000000p+1, 0x1.8012420000000p-124, 0x1.0380120000000p+121, -0x1.f803800000000p+127 } },
		{ "decode_double", 8, { -0x1.a3c007fff8001p-614, -0x1.99a3c007fff80p-614, 0x1.9999a3c007fffp-6, 0x1.f99999a3c007fp-636, 0x1.83f99999a3c00p-302, 0x1.d183f99999a3cp+67, 0x1.42d183f99999ap+325, -0x1.4442d183f9999p+950, 0x1.b54442d183f99p-480, 0x1.1fb54442d183fp-877, -0x1.921fb54442d18p+1, 0x1.00921fb54442dp-995, 0x1.1c00921fb5444p+961, -0x1.c01c00921fb54p+1016 } },
	};

	const PackedByteArray data = pba_from_hex(PBA_READ_DATA);
	ErrorCapture capture;
	for (const PbaIntReads &row : int_reads) {
		ASSERT_EQ((int64_t)row.values.size(), data.size() - row.width + 1) << row.method;
		for (size_t o = 0; o < row.values.size(); o++) {
			const Variant got = pba_call_on(data, row.method, { (int64_t)o });
			EXPECT_EQ(got.get_type(), Variant::INT);
			EXPECT_EQ((int64_t)got, row.values[o]) << row.method << " at " << o;
		}
	}
	for (const PbaFloatReads &row : float_reads) {
		ASSERT_EQ((int64_t)row.values.size(), data.size() - row.width + 1) << row.method;
		for (size_t o = 0; o < row.values.size(); o++) {
			const Variant got = pba_call_on(data, row.method, { (int64_t)o });
			EXPECT_EQ(got.get_type(), Variant::FLOAT);
			const double want = row.values[o];
			if (std::isnan(want)) {
				EXPECT_TRUE(std::isnan((double)got)) << row.method << " at " << o;
			} else {
				EXPECT_EQ(std::bit_cast<uint64_t>((double)got), std::bit_cast<uint64_t>(want)) << row.method << " at " << o << ": " << (double)got;
			}
		}
	}
	EXPECT_TRUE(capture.errors.empty());
}

struct PbaIntWrite {
	int width;
	int64_t value;
	const char *bytes;
};

struct PbaFloatWrite {
	const char *method;
	double value;
	const char *bytes;
};

TEST_F(PackedByteArrayMethods, TypedWritesMatchPythonStruct) {
	// Generated with python3's struct module: for each width n and value v,
	// struct.pack({1: "<B", 2: "<H", 4: "<I", 8: "<Q"}[n], v % 2**(8*n)).hex()
	// (the low bits of the value); both the unsigned and the signed writer of
	// a width must write these bytes.
	const std::vector<PbaIntWrite> int_writes = {
		{ 1, 0, "00" },
		{ 1, 1, "01" },
		{ 1, -1, "ff" },
		{ 1, 255, "ff" },
		{ 1, 256, "00" },
		{ 1, 300, "2c" },
		{ 1, -129, "7f" },
		{ 1, 32768, "00" },
		{ 1, -32769, "ff" },
		{ 1, 65535, "ff" },
		{ 1, INT64_C(2147483648), "00" },
		{ 1, INT64_C(-2147483649), "ff" },
		{ 1, INT64_C(4294967297), "01" },
		{ 1, INT64_C(9223372036854775807), "ff" },
		{ 1, INT64_MIN, "00" },
		{ 1, INT64_C(-1454949980141482934), "4a" },
		{ 1, INT64_C(4137582977207465700), "e4" },
		{ 1, INT64_C(-2307102188555612001), "9f" },
		{ 1, INT64_C(3044364618352313828), "e4" },
		{ 2, 0, "0000" },
		{ 2, 1, "0100" },
		{ 2, -1, "ffff" },
		{ 2, 255, "ff00" },
		{ 2, 256, "0001" },
		{ 2, 300, "2c01" },
		{ 2, -129, "7fff" },
		{ 2, 32768, "0080" },
		{ 2, -32769, "ff7f" },
		{ 2, 65535, "ffff" },
		{ 2, INT64_C(2147483648), "0000" },
		{ 2, INT64_C(-2147483649), "ffff" },
		{ 2, INT64_C(4294967297), "0100" },
		{ 2, INT64_C(9223372036854775807), "ffff" },
		{ 2, INT64_MIN, "0000" },
		{ 2, INT64_C(-1454949980141482934), "4a8c" },
		{ 2, INT64_C(4137582977207465700), "e476" },
		{ 2, INT64_C(-2307102188555612001), "9fd0" },
		{ 2, INT64_C(3044364618352313828), "e445" },
		{ 4, 0, "00000000" },
		{ 4, 1, "01000000" },
		{ 4, -1, "ffffffff" },
		{ 4, 255, "ff000000" },
		{ 4, 256, "00010000" },
		{ 4, 300, "2c010000" },
		{ 4, -129, "7fffffff" },
		{ 4, 32768, "00800000" },
		{ 4, -32769, "ff7fffff" },
		{ 4, 65535, "ffff0000" },
		{ 4, INT64_C(2147483648), "00000080" },
		{ 4, INT64_C(-2147483649), "ffffff7f" },
		{ 4, INT64_C(4294967297), "01000000" },
		{ 4, INT64_C(9223372036854775807), "ffffffff" },
		{ 4, INT64_MIN, "00000000" },
		{ 4, INT64_C(-1454949980141482934), "4a8cb4a3" },
		{ 4, INT64_C(4137582977207465700), "e47627c1" },
		{ 4, INT64_C(-2307102188555612001), "9fd09d76" },
		{ 4, INT64_C(3044364618352313828), "e445a89b" },
		{ 8, 0, "0000000000000000" },
		{ 8, 1, "0100000000000000" },
		{ 8, -1, "ffffffffffffffff" },
		{ 8, 255, "ff00000000000000" },
		{ 8, 256, "0001000000000000" },
		{ 8, 300, "2c01000000000000" },
		{ 8, -129, "7fffffffffffffff" },
		{ 8, 32768, "0080000000000000" },
		{ 8, -32769, "ff7fffffffffffff" },
		{ 8, 65535, "ffff000000000000" },
		{ 8, INT64_C(2147483648), "0000008000000000" },
		{ 8, INT64_C(-2147483649), "ffffff7fffffffff" },
		{ 8, INT64_C(4294967297), "0100000001000000" },
		{ 8, INT64_C(9223372036854775807), "ffffffffffffff7f" },
		{ 8, INT64_MIN, "0000000000000080" },
		{ 8, INT64_C(-1454949980141482934), "4a8cb4a3b3faceeb" },
		{ 8, INT64_C(4137582977207465700), "e47627c1cba56b39" },
		{ 8, INT64_C(-2307102188555612001), "9fd09d76c886fbdf" },
		{ 8, INT64_C(3044364618352313828), "e445a89b7dc13f2a" },
	};
	// struct.pack("<f", v) and struct.pack("<d", v); "<e" only for values that
	// a half holds exactly (where the stored half's truncation and Python's
	// rounding agree; the other cases are in HalfFloatConversions).
	const std::vector<PbaFloatWrite> float_writes = {
		{ "encode_float", 0x0.0p+0, "00000000" },
		{ "encode_float", -0x0.0p+0, "00000080" },
		{ "encode_float", 0x1.0000000000000p+0, "0000803f" },
		{ "encode_float", 0x1.999999999999ap-4, "cdcccc3d" },
		{ "encode_float", -0x1.4000000000000p+1, "000020c0" },
		{ "encode_float", 0x1.fffffe0000000p+127, "ffff7f7f" },
		{ "encode_float", 0x1.6d601ad376ab9p-150, "01000000" },
		{ "encode_float", 0x1.e240c9fbe76c9p+16, "6520f147" },
		{ "encode_float", INFINITY, "0000807f" },
		{ "encode_float", -INFINITY, "000080ff" },
		{ "encode_float", 0x1.61f23384b6e20p+17, "1af93048" },
		{ "encode_float", -0x1.4fdcadc8cecb2p+18, "57eea7c8" },
		{ "encode_float", 0x1.9a5c958aa86a4p+18, "4b2ecd48" },
		{ "encode_double", 0x0.0p+0, "0000000000000000" },
		{ "encode_double", -0x0.0p+0, "0000000000000080" },
		{ "encode_double", 0x1.0000000000000p+0, "000000000000f03f" },
		{ "encode_double", 0x1.999999999999ap-4, "9a9999999999b93f" },
		{ "encode_double", -0x1.4000000000000p+1, "00000000000004c0" },
		{ "encode_double", 0x1.fffffe0000000p+127, "000000e0ffffef47" },
		{ "encode_double", 0x1.6d601ad376ab9p-150, "b96a37ad01d69636" },
		{ "encode_double", 0x1.e240c9fbe76c9p+16, "c976be9f0c24fe40" },
		{ "encode_double", INFINITY, "000000000000f07f" },
		{ "encode_double", -INFINITY, "000000000000f0ff" },
		{ "encode_double", 0x1.61f23384b6e20p+17, "206e4b38231f0641" },
		{ "encode_double", -0x1.4fdcadc8cecb2p+18, "b2ec8cdccafd14c1" },
		{ "encode_double", 0x1.9a5c958aa86a4p+18, "a486aa58c9a51941" },
		{ "encode_double", 0x1.7e43c8800759cp+996, "9c7500883ce4377e" },
		{ "encode_double", 0x0.0000000000001p-1022, "0100000000000000" },
		{ "encode_half", 0x1.0000000000000p+0, "003c" },
		{ "encode_half", -0x1.0000000000000p+0, "00bc" },
		{ "encode_half", 0x1.0000000000000p-1, "0038" },
		{ "encode_half", 0x1.ffc0000000000p+15, "ff7b" },
		{ "encode_half", -0x1.ffc0000000000p+15, "fffb" },
		{ "encode_half", 0x1.0000000000000p-14, "0004" },
		{ "encode_half", 0x1.8000000000000p+0, "003e" },
		{ "encode_half", 0x1.0000000000000p+11, "0068" },
		{ "encode_half", 0x1.5540000000000p-2, "5535" },
		{ "encode_half", -0x1.3480000000000p+10, "d2e4" },
	};

	ErrorCapture capture;
	// Written at offset 1 of an array one byte longer than the value on each
	// side, so that the bytes around it show that nothing else changes.
	const char *const int_writers[4][2] = { { "encode_u8", "encode_s8" }, { "encode_u16", "encode_s16" }, { "encode_u32", "encode_s32" }, { "encode_u64", "encode_s64" } };
	for (const PbaIntWrite &row : int_writes) {
		const int w = row.width == 1 ? 0 : row.width == 2 ? 1 : row.width == 4 ? 2 : 3;
		for (const char *method : int_writers[w]) {
			Variant base = pba_from_hex(std::string(2 * (row.width + 2), 'a'));
			const Variant ret = pba_call(base, method, { 1, row.value });
			EXPECT_EQ(ret.get_type(), Variant::NIL);
			EXPECT_EQ(pba_to_hex(base), "aa" + std::string(row.bytes) + "aa") << method << " " << row.value;
			// The reader of the same width and sign gives the value back modulo the width.
			const std::string reader = std::string("decode_") + (method + 7);
			const int64_t back = pba_call(base, reader.c_str(), { 1 });
			const int bits = 8 * row.width;
			int64_t want = row.value;
			if (bits < 64) {
				const uint64_t low = (uint64_t)row.value & ((UINT64_C(1) << bits) - 1);
				want = method[7] == 's' && (low >> (bits - 1)) ? (int64_t)(low - (UINT64_C(1) << bits)) : (int64_t)low;
			}
			EXPECT_EQ(back, want) << reader;
		}
	}
	for (const PbaFloatWrite &row : float_writes) {
		const int width = (int)strlen(row.bytes) / 2;
		Variant base = pba_from_hex(std::string(2 * (width + 2), 'a'));
		pba_call(base, row.method, { 1, row.value });
		EXPECT_EQ(pba_to_hex(base), "aa" + std::string(row.bytes) + "aa") << row.method << " " << row.value;
	}
	EXPECT_TRUE(capture.errors.empty());
}

// Each reader and writer at the first offset past its room, at the last one
// that fits and at -1, over sizes 0 to 9: the failures report the method's
// condition from its own body and change nothing.
TEST_F(PackedByteArrayMethods, BoundsAtEveryEnd) {
	struct Family {
		int width;
		std::vector<const char *> readers;
		const char *read_condition;
		std::vector<const char *> writers;
		const char *write_condition;
	};
	const std::vector<Family> families = {
		{ 1, { "decode_u8", "decode_s8" }, "Condition \"p_offset < 0 || p_offset > int64_t(size) - 1\" is true. Returning: 0", { "encode_u8", "encode_s8" }, "Condition \"p_offset < 0 || p_offset > int64_t(size) - 1\" is true." },
		{ 2, { "decode_u16", "decode_s16", "decode_half" }, "Condition \"p_offset < 0 || p_offset > (int64_t(size) - 2)\" is true. Returning: 0", { "encode_u16", "encode_s16", "encode_half" }, "Condition \"p_offset < 0 || p_offset > int64_t(size) - 2\" is true." },
		{ 4, { "decode_u32", "decode_s32", "decode_float" }, "Condition \"p_offset < 0 || p_offset > (int64_t(size) - 4)\" is true. Returning: 0", { "encode_u32", "encode_s32", "encode_float" }, "Condition \"p_offset < 0 || p_offset > int64_t(size) - 4\" is true." },
		{ 8, { "decode_u64", "decode_s64", "decode_double" }, "Condition \"p_offset < 0 || p_offset > (int64_t(size) - 8)\" is true. Returning: 0", { "encode_u64", "encode_s64", "encode_double" }, "Condition \"p_offset < 0 || p_offset > int64_t(size) - 8\" is true." },
	};
	for (const Family &family : families) {
		for (int size = 0; size <= 9; size++) {
			PackedByteArray filled;
			for (int i = 0; i < size; i++) {
				filled.push_back((uint8_t)(0xF1 + i));
			}
			std::vector<int64_t> bad = { -1, INT64_MIN, size - family.width + 1, INT64_MAX };
			for (const char *reader : family.readers) {
				for (int64_t offset : bad) {
					ErrorCapture capture;
					const Variant got = pba_call_on(filled, reader, { offset });
					EXPECT_TRUE(got.get_type() == Variant::INT || got.get_type() == Variant::FLOAT);
					EXPECT_EQ((double)got, 0.0) << reader << " size " << size << " offset " << offset;
					ASSERT_EQ(capture.errors.size(), 1u) << reader << " size " << size << " offset " << offset;
					EXPECT_EQ(capture.errors[0].error, family.read_condition);
					EXPECT_EQ(capture.errors[0].function, std::string("func_PackedByteArray_") + reader);
					EXPECT_EQ(capture.errors[0].file, "core/variant/variant_call.cpp");
				}
				if (size >= family.width) {
					ErrorCapture capture;
					pba_call_on(filled, reader, { size - family.width });
					EXPECT_TRUE(capture.errors.empty()) << reader << " size " << size;
				}
			}
			for (const char *writer : family.writers) {
				for (int64_t offset : bad) {
					ErrorCapture capture;
					Variant base = filled;
					pba_call(base, writer, { offset, 1 });
					EXPECT_EQ(pba_to_hex(base), pba_to_hex(filled)) << writer;
					ASSERT_EQ(capture.errors.size(), 1u) << writer << " size " << size << " offset " << offset;
					EXPECT_EQ(capture.errors[0].error, family.write_condition);
					EXPECT_EQ(capture.errors[0].function, std::string("func_PackedByteArray_") + writer);
				}
				if (size >= family.width) {
					ErrorCapture capture;
					Variant base = filled;
					pba_call(base, writer, { size - family.width, 0 });
					EXPECT_TRUE(capture.errors.empty()) << writer << " size " << size;
					// Only the last `width` bytes changed, to zeros.
					const PackedByteArray after = base;
					for (int i = 0; i < size; i++) {
						EXPECT_EQ(after[i], i < size - family.width ? filled[i] : 0) << writer << " byte " << i;
					}
				}
			}
		}
	}
}

TEST_F(PackedByteArrayMethods, HalfFloatConversions) {
	struct Decode {
		const char *bytes;
		double value;
	};
	const std::vector<Decode> decodes = {
		{ "003c", 1.0 },
		{ "0100", 0x1p-24 },
		{ "ff03", 0x1.ff8p-15 }, // the largest subnormal half
		{ "0004", 0x1p-14 },
		{ "007c", INFINITY },
		{ "00fc", -INFINITY },
		{ "0080", -0.0 },
		{ "ff7b", 65504.0 },
	};
	for (const Decode &row : decodes) {
		const double got = pba_call_on(pba_from_hex(row.bytes), "decode_half", { 0 });
		EXPECT_EQ(std::bit_cast<uint64_t>(got), std::bit_cast<uint64_t>(row.value)) << row.bytes << ": " << got;
	}
	// A NaN keeps its fraction bits.
	const double nan = pba_call_on(pba_from_hex("017e"), "decode_half", { 0 });
	EXPECT_EQ(std::bit_cast<uint32_t>((float)nan), 0x7fc02000u);

	// The stored half truncates the fraction, drops what is below 2^-14 to +0,
	// and turns 65536 and above into infinity.
	struct Encode {
		double value;
		const char *bytes;
	};
	const std::vector<Encode> encodes = {
		{ 1.0, "003c" },
		{ 2051.0, "0168" },
		{ 65520.0, "ff7b" },
		{ 65535.0, "ff7b" },
		{ 65536.0, "007c" },
		{ -1e9, "00fc" },
		{ 0.00001, "0000" },
		{ -0.00001, "0000" },
		{ -0.0, "0000" },
		{ 0x1.ffcp-15, "0000" },
		{ NAN, "ff7f" },
		{ -NAN, "ffff" },
		{ INFINITY, "007c" },
		{ -INFINITY, "00fc" },
		{ 0.1, "662e" },
		{ -0.1, "66ae" },
	};
	for (const Encode &row : encodes) {
		Variant base = PackedByteArray({ 0xaa, 0xaa });
		pba_call(base, "encode_half", { 0, row.value });
		EXPECT_EQ(pba_to_hex(base), row.bytes) << row.value;
	}
	// 2051 reads back as 2050; 0.1 as a float reads back as the single nearest to it.
	EXPECT_EQ((double)pba_call_on(pba_from_hex("0168"), "decode_half", { 0 }), 2050.0);
	Variant f = PackedByteArray({ 0, 0, 0, 0 });
	pba_call(f, "encode_float", { 0, 0.1 });
	EXPECT_EQ((double)pba_call(f, "decode_float", { 0 }), 0.10000000149011612);
}

TEST_F(PackedByteArrayMethods, ByteSwaps) {
	struct Swap {
		const char *method;
		const char *before;
		std::vector<Variant> args;
		const char *after;
		const char *report; // nullptr: no report
	};
	const char *const count16 = "Condition \"p_count > floor((sz - p_offset) / 2)\" is true.";
	const char *const offset64 = "Condition \"p_offset < 0 || p_offset > int64_t(sz) - 8\" is true.";
	const std::vector<Swap> swaps = {
		{ "bswap16", "0102030405", {}, "0201040305", nullptr },
		{ "bswap32", "000102030405060708090a", {}, "03020100070605040809" "0a", nullptr },
		{ "bswap32", "0001020304", { 1 }, "0004030201", nullptr },
		{ "bswap64", "0001020304050607", {}, "0706050403020100", nullptr },
		{ "bswap16", "01020304", { 0, 3 }, "01020304", count16 },
		{ "bswap16", "01020304", { 0, -7 }, "02010403", nullptr },
		{ "bswap16", "01020304", { 1, 1 }, "01030204", nullptr },
		{ "bswap16", "0102", { 5, 0 }, "0102", nullptr },
		{ "bswap16", "", { -5, 3 }, "", nullptr },
		{ "bswap64", "0001020304050607", { 1 }, "0001020304050607", offset64 },
		{ "bswap16", "0102", { -1 }, "0102", "Condition \"p_offset < 0 || p_offset > int64_t(sz) - 2\" is true." },
		{ "bswap32", "0001020304050607", { 0, 3 }, "0001020304050607", "Condition \"p_count > floor((sz - p_offset) / 4)\" is true." },
		{ "bswap64", "00010203040506070809", { 0, 2 }, "00010203040506070809", "Condition \"p_count > floor((sz - p_offset) / 8)\" is true." },
	};
	for (const Swap &row : swaps) {
		ErrorCapture capture;
		Variant base = pba_from_hex(row.before);
		pba_call(base, row.method, row.args);
		EXPECT_EQ(pba_to_hex(base), row.after) << row.method << " " << row.before;
		if (row.report) {
			ASSERT_EQ(capture.errors.size(), 1u) << row.method << " " << row.before;
			EXPECT_EQ(capture.errors[0].error, row.report);
			EXPECT_EQ(capture.errors[0].function, std::string("func_PackedByteArray_") + row.method);
		} else {
			EXPECT_TRUE(capture.errors.empty()) << row.method << " " << row.before;
		}
	}
}

// Writers, swaps and encode_var give the array its own buffer: a copy made
// before keeps its bytes. A failed write does not copy.
TEST_F(PackedByteArrayMethods, WritesLeaveArraysSharingTheBufferAlone) {
	const std::vector<std::pair<const char *, std::vector<Variant>>> writes = {
		{ "encode_u32", { 0, 0x01020304 } },
		{ "encode_double", { 0, 1.5 } },
		{ "bswap16", {} },
		{ "encode_var", { 0, 7 } },
	};
	for (const auto &[method, args] : writes) {
		const PackedByteArray original = pba_from_hex("a0a1a2a3a4a5a6a7a8a9aaabacadaeaf");
		Variant base = original;
		const PackedByteArray shared = base; // shares the buffer
		pba_call(base, method, args);
		EXPECT_NE(pba_to_hex(base), pba_to_hex(original)) << method;
		EXPECT_EQ(pba_to_hex(shared), pba_to_hex(original)) << method;
	}
}

/* Text and hexadecimal. */

TEST_F(PackedByteArrayMethods, TextDecoders) {
	struct Decode {
		const char *method;
		const char *bytes;
		std::u32string text;
		int unicode_reports;
	};
	const std::vector<Decode> decodes = {
		{ "get_string_from_ascii", "", U"", 0 },
		{ "get_string_from_ascii", "410042", U"A", 0 },
		{ "get_string_from_ascii", "e9", U"\u00e9", 0 },
		{ "get_string_from_ascii", "00", U"", 0 },
		{ "get_string_from_utf8", "", U"", 0 },
		{ "get_string_from_utf8", "efbbbf41", U"A", 0 },
		{ "get_string_from_utf8", "410000", U"A", 0 },
		{ "get_string_from_utf8", "ff", U"\ufffd", 1 },
		{ "get_string_from_utf8", "c0af", U"\ufffd\ufffd", 2 }, // overlong
		{ "get_string_from_utf8", "e282ac", U"\u20ac", 0 },
		{ "get_string_from_utf16", "41", U"", 0 },
		{ "get_string_from_utf16", "feff0041", U"A", 0 },
		{ "get_string_from_utf16", "fffe4100", U"A", 0 },
		{ "get_string_from_utf16", "4100420043", U"AB", 0 },
		{ "get_string_from_utf16", "410000004200", U"A", 0 },
		{ "get_string_from_utf16", "3dd800de", U"\U0001f600", 0 },
		{ "get_string_from_utf32", "41000000000000004200000000", U"A\ufffdB", 1 },
		{ "get_string_from_utf32", "4100000042", U"A", 0 },
		{ "get_string_from_utf32", "00d80000", U"\ufffd", 1 },
		{ "get_string_from_utf32", "00001100", U"\ufffd", 1 },
		{ "get_string_from_utf32", "00f60100", U"\U0001f600", 0 },
		{ "hex_encode", "", U"", 0 },
		{ "hex_encode", "00abff", U"00abff", 0 },
		{ "hex_encode", "0123456789abcdef", U"0123456789abcdef", 0 },
	};
	for (const Decode &row : decodes) {
		ErrorCapture capture;
		const Variant got = pba_call_on(pba_from_hex(row.bytes), row.method);
		ASSERT_EQ(got.get_type(), Variant::STRING);
		const String text = got;
		EXPECT_EQ(std::u32string(text.get_data(), (size_t)text.length()), row.text) << row.method << " " << row.bytes;
		EXPECT_EQ((int)capture.printed_errors.size(), row.unicode_reports) << row.method << " " << row.bytes;
		EXPECT_TRUE(capture.errors.empty());
		if (std::string(row.method) == "get_string_from_utf32") {
			EXPECT_EQ(String(pba_call_on(pba_from_hex(row.bytes), "get_string_from_wchar")), text);
		}
	}
}

TEST_F(PackedByteArrayMethods, LoneSurrogatesAreReported) {
	ErrorCapture capture;
	const String text = pba_call_on(pba_from_hex("00dc4100"), "get_string_from_utf16");
	EXPECT_EQ(text.length(), 2);
	EXPECT_EQ(text[1], U'A');
	EXPECT_EQ(capture.printed_errors.size(), 1u);
}

TEST_F(PackedByteArrayMethods, MultibyteTextOfAnEmptyArrayIsEmpty) {
	ErrorCapture capture;
	EXPECT_EQ(String(pba_call_on(PackedByteArray(), "get_string_from_multibyte_char", { "no such encoding" })), String());
	EXPECT_TRUE(capture.errors.empty());
	EXPECT_TRUE(capture.printed_errors.empty());
}

/* Compression. */

PackedByteArray pba_sample(int p_size, bool p_repetitive) {
	PackedByteArray bytes;
	uint32_t state = 12345;
	for (int i = 0; i < p_size; i++) {
		state = state * 1103515245u + 12345u;
		bytes.push_back(p_repetitive ? (uint8_t)("orvex packs bytes "[i % 18]) : (uint8_t)(state >> 24));
	}
	return bytes;
}

TEST_F(PackedByteArrayMethods, CompressionRoundTripsPerMode) {
	const std::vector<PackedByteArray> samples = { pba_sample(1, false), pba_sample(15, true), pba_sample(300, false), pba_sample(5000, true), pba_sample(70000, false) };
	for (int mode = 0; mode <= 3; mode++) {
		for (const PackedByteArray &data : samples) {
			SCOPED_TRACE("mode " + std::to_string(mode) + ", " + std::to_string(data.size()) + " bytes");
			ErrorCapture capture;
			const PackedByteArray packed = pba_call_on(data, "compress", { mode });
			ASSERT_FALSE(packed.is_empty());
			const int64_t n = data.size();
			// FastLZ pads data shorter than 16 bytes with zeros; a buffer of
			// the original size takes the original bytes back.
			PackedByteArray whole = data;
			if (mode == 0 && n < 16) {
				whole.resize(16);
			}
			EXPECT_EQ(pba_to_hex(pba_call_on(packed, "decompress", { n, mode })), pba_to_hex(data));
			// A larger buffer is trimmed to the real length.
			EXPECT_EQ(pba_to_hex(pba_call_on(packed, "decompress", { n * 3 + 100, mode })), pba_to_hex(whole));
			if (mode == 1 || mode == 3) {
				EXPECT_EQ(pba_to_hex(pba_call_on(packed, "decompress_dynamic", { -1, mode })), pba_to_hex(data));
				EXPECT_EQ(pba_to_hex(pba_call_on(packed, "decompress_dynamic", { n, mode })), pba_to_hex(data));
			}
			EXPECT_TRUE(capture.errors.empty());
			// A buffer one byte short of the whole output gives nothing.
			if (whole.size() > 1 && (mode != 0 || n >= 16)) {
				EXPECT_TRUE(PackedByteArray(pba_call_on(packed, "decompress", { whole.size() - 1, mode })).is_empty());
			}
		}
	}
	// The default mode is FastLZ.
	const PackedByteArray data = pba_sample(100, true);
	EXPECT_EQ(pba_to_hex(pba_call_on(data, "compress")), pba_to_hex(pba_call_on(data, "compress", { 0 })));
	EXPECT_EQ(pba_to_hex(pba_call_on(pba_call_on(data, "compress"), "decompress", { 100 })), pba_to_hex(data));
}

TEST_F(PackedByteArrayMethods, DecompressionFailuresReport) {
	const PackedByteArray data = pba_sample(5000, true);
	const PackedByteArray deflated = pba_call_on(data, "compress", { 1 });
	const PackedByteArray gzipped = pba_call_on(data, "compress", { 3 });
	struct Case {
		PackedByteArray source;
		const char *method;
		std::vector<Variant> args;
		std::vector<std::string> messages; // the last one is the method's own
	};
	const std::vector<Case> cases = {
		{ PackedByteArray(), "decompress", { 0 }, { "Decompression buffer size must be greater than zero." } },
		{ deflated, "decompress", { -5, 1 }, { "Decompression buffer size must be greater than zero." } },
		{ PackedByteArray(), "decompress", { 10 }, { "Compressed buffer size must be greater than zero." } },
		{ gzipped, "decompress_dynamic", { 4999, 3 }, { "Decompression failed." } },
		{ gzipped, "decompress_dynamic", { -1 }, { "Condition \"p_mode != MODE_DEFLATE && p_mode != MODE_GZIP\" is true. Returning: (-1)", "Decompression failed." } },
		{ PackedByteArray(), "decompress_dynamic", { -1, 1 }, { "Condition \"p_src_size <= 0\" is true. Returning: (-3)", "Decompression failed." } },
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		const Variant got = pba_call_on(c.source, c.method, c.args);
		EXPECT_EQ(got.get_type(), Variant::PACKED_BYTE_ARRAY);
		EXPECT_TRUE(PackedByteArray(got).is_empty());
		ASSERT_EQ(capture.shown(), c.messages) << c.method;
		const CapturedError &own = capture.errors.back();
		EXPECT_EQ(own.error, "Method/function failed. Returning: decompressed");
		EXPECT_EQ(own.function, std::string("func_PackedByteArray_") + c.method);
	}
	// Short buffers fail quietly for the modes that need the whole output.
	for (int mode : { 1, 3 }) {
		ErrorCapture capture;
		const PackedByteArray packed = mode == 1 ? deflated : gzipped;
		EXPECT_TRUE(PackedByteArray(pba_call_on(packed, "decompress", { 4999, mode })).is_empty());
	}
}

TEST_F(PackedByteArrayMethods, CompressionFailuresReport) {
	const PackedByteArray data = pba_sample(100, true);
	{
		// Nothing to compress: nothing reported.
		ErrorCapture capture;
		EXPECT_TRUE(PackedByteArray(pba_call_on(PackedByteArray(), "compress", { 4 })).is_empty());
		EXPECT_TRUE(capture.errors.empty());
	}
	for (int mode : { 4, 9, -1 }) {
		ErrorCapture capture;
		EXPECT_TRUE(PackedByteArray(pba_call_on(data, "compress", { mode })).is_empty()) << mode;
		EXPECT_FALSE(capture.errors.empty()) << mode;
	}
	{
		ErrorCapture capture;
		pba_call_on(data, "compress", { 4 });
		ASSERT_GE(capture.errors.size(), 2u);
		EXPECT_EQ(capture.errors[0].message, "Only brotli decompression is supported.");
		EXPECT_EQ(capture.errors[1].error, "Condition \"p_size < 0\" is true. Returning: ERR_INVALID_PARAMETER");
	}
	{
		// A failure inside the compressor that it does not report itself (an
		// unusable level) is reported, not returned as a silent empty array.
		const int level = Compression::zlib_level;
		Compression::zlib_level = 42;
		ErrorCapture capture;
		EXPECT_TRUE(PackedByteArray(pba_call_on(data, "compress", { 1 })).is_empty());
		Compression::zlib_level = level;
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].message, "Compression failed.");
		EXPECT_EQ(capture.errors[0].function, "func_PackedByteArray_compress");
	}
}

// A brotli stream written by hand: window 16, one uncompressed meta-block of
// "hello", then the last, empty meta-block.
PackedByteArray pba_brotli_hello() {
	return PackedByteArray({ 0x40, 0x00, 0x10, 'h', 'e', 'l', 'l', 'o', 0x03 });
}

// The buffer size of decompress comes from the script: sizes far beyond what
// the source can decode to no longer allocate them, and give the same result
// as a fitting size.
TEST_F(PackedByteArrayMethods, DecompressWithAbsurdBufferSizes) {
	const PackedByteArray data = pba_sample(5000, true);
	const PackedByteArray zstd = pba_call_on(data, "compress", { 2 });
	{
		ErrorCapture capture;
		EXPECT_EQ(pba_to_hex(pba_call_on(zstd, "decompress", { INT64_C(1) << 45, 2 })), pba_to_hex(data));
		EXPECT_EQ(pba_to_hex(pba_call_on(zstd, "decompress", { INT64_MAX, 2 })), pba_to_hex(data));
		EXPECT_EQ(pba_to_hex(pba_call_on(pba_brotli_hello(), "decompress", { INT64_C(1) << 50, 4 })), "68656c6c6f");
		EXPECT_EQ(pba_to_hex(pba_call_on(pba_brotli_hello(), "decompress", { 5, 4 })), "68656c6c6f");
		EXPECT_TRUE(capture.errors.empty());
	}
	{
		// The densest streams each compressor makes (long runs of zeros) still
		// decode whole when the request is far beyond the data.
		ErrorCapture capture;
		PackedByteArray zeros;
		zeros.resize(4 << 20);
		for (int mode : { 0, 1, 2, 3 }) {
			const PackedByteArray packed = pba_call_on(zeros, "compress", { mode });
			const int64_t want = mode == 2 ? INT64_C(1) << 45 : INT64_C(2000000000);
			EXPECT_EQ(PackedByteArray(pba_call_on(packed, "decompress", { want, mode })), zeros) << "mode " << mode << ", " << packed.size() << " bytes";
		}
		EXPECT_TRUE(capture.errors.empty());
	}
	{
		// Short for brotli: fails.
		ErrorCapture capture;
		EXPECT_TRUE(PackedByteArray(pba_call_on(pba_brotli_hello(), "decompress", { 4, 4 })).is_empty());
	}
	{
		// Not brotli data, with a large request: fails with a report.
		ErrorCapture capture;
		EXPECT_TRUE(PackedByteArray(pba_call_on(data, "decompress", { INT64_C(1) << 40, 4 })).is_empty());
		ASSERT_FALSE(capture.errors.empty());
		EXPECT_EQ(capture.errors.back().message, "Decompression failed.");
	}
	// FastLZ, Deflate and GZip refuse buffers of 2 GiB or more, as before,
	// and unknown modes are refused; neither allocates the buffer first.
	for (int mode : { 0, 1, 3 }) {
		ErrorCapture capture;
		const PackedByteArray packed = pba_call_on(data, "compress", { mode });
		EXPECT_TRUE(PackedByteArray(pba_call_on(packed, "decompress", { INT64_C(3000000000), mode })).is_empty());
		ASSERT_EQ(capture.errors.size(), 1u) << mode;
		EXPECT_EQ(capture.errors[0].function, "decompress");
		EXPECT_EQ(capture.errors[0].error, "Condition \"p_dst_max_size > INT_LIMIT\" is true. Returning: -1");
	}
	{
		ErrorCapture capture;
		EXPECT_TRUE(PackedByteArray(pba_call_on(zstd, "decompress", { INT64_C(1) << 45, 7 })).is_empty());
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].error, "Method/function failed. Returning: -1");
	}
}

/* Encoded values. */

TEST_F(PackedByteArrayMethods, EncodedValuesRoundTripAndRefuseOutOfRange) {
	ErrorCapture capture;
	Variant base = PackedByteArray({ 0xEE, 0, 0, 0, 0, 0, 0, 0, 0, 0xEE });
	const int64_t written = pba_call(base, "encode_var", { 1, 5 });
	EXPECT_EQ(written, 8);
	EXPECT_EQ((int64_t)pba_call(base, "decode_var_size", { 1 }), written);
	EXPECT_EQ(pba_call(base, "decode_var", { 1 }), Variant(5));
	EXPECT_TRUE((bool)pba_call(base, "has_encoded_var", { 1 }));
	EXPECT_EQ(PackedByteArray(base)[9], 0xEE); // nothing written past the value
	// Ending exactly at the last byte fits; one further does not and writes nothing.
	EXPECT_EQ((int64_t)pba_call(base, "encode_var", { 2, 6 }), 8);
	const std::string before = pba_to_hex(base);
	EXPECT_EQ((int64_t)pba_call(base, "encode_var", { 3, 7 }), -1);
	EXPECT_EQ((int64_t)pba_call(base, "encode_var", { INT64_MAX, 7 }), -1);
	EXPECT_EQ(pba_to_hex(base), before);
	EXPECT_TRUE(capture.errors.empty());

	struct Refusal {
		PackedByteArray bytes;
		const char *method;
		std::vector<Variant> args;
		Variant result;
		const char *report;
	};
	const std::vector<Refusal> refusals = {
		{ PackedByteArray(), "has_encoded_var", { 0 }, false, "Condition \"len < 4\" is true. Returning: ERR_INVALID_DATA" },
		{ PackedByteArray({ 2, 0, 0, 0, 5, 0, 0, 0 }), "decode_var", { 5 }, Variant(), "Condition \"len < 4\" is true. Returning: ERR_INVALID_DATA" },
		{ PackedByteArray({ 2, 0, 0, 0, 5, 0, 0, 0 }), "decode_var", { INT64_MAX }, Variant(), "Condition \"len < 4\" is true. Returning: ERR_INVALID_DATA" },
		{ PackedByteArray({ 2, 0, 0, 0, 5, 0, 0, 0 }), "decode_var", { -1 }, Variant(), "Condition \"p_offset < 0\" is true. Returning: Variant()" },
		{ PackedByteArray({ 2, 0, 0, 0, 5, 0, 0, 0 }), "decode_var_size", { -1 }, 0, "Condition \"p_offset < 0\" is true. Returning: 0" },
		{ PackedByteArray({ 2, 0, 0, 0, 5, 0, 0, 0 }), "has_encoded_var", { INT64_MIN }, false, "Condition \"p_offset < 0\" is true. Returning: false" },
		{ PackedByteArray({ 0, 0, 0, 0 }), "encode_var", { -1, 1 }, -1, "Condition \"p_offset < 0\" is true. Returning: -1" },
		{ PackedByteArray(), "encode_var", { 0, 1 }, -1, nullptr },
		{ PackedByteArray(), "encode_var", { 0, Variant() }, -1, nullptr },
	};
	for (const Refusal &row : refusals) {
		capture.clear();
		Variant b = row.bytes;
		const Variant got = pba_call(b, row.method, row.args);
		EXPECT_EQ(got.get_type(), row.result.get_type()) << row.method;
		EXPECT_EQ(got, row.result) << row.method;
		if (row.report) {
			ASSERT_EQ(capture.errors.size(), 1u) << row.method;
			EXPECT_EQ(capture.errors[0].error, row.report);
		} else {
			EXPECT_TRUE(capture.errors.empty()) << row.method;
		}
	}
}

// Objects come out of the bytes only when the caller asks for them.
TEST_F(PackedByteArrayMethods, EncodedObjectsNeedTheCallersConsent) {
	Ref<RefCounted> object;
	object.instantiate();
	const Variant value(object.ptr());

	// Written in full, with its class.
	PackedByteArray room;
	room.resize(256);
	Variant full = room;
	const int64_t full_size = pba_call(full, "encode_var", { 0, value, true });
	ASSERT_GT(full_size, 0);
	for (const char *method : { "decode_var", "has_encoded_var", "decode_var_size" }) {
		ErrorCapture capture;
		const Variant got = pba_call(full, method, { 0 });
		EXPECT_FALSE(got.booleanize()) << method;
		ASSERT_EQ(capture.errors.size(), 1u) << method;
		EXPECT_EQ(capture.errors[0].error, "Condition \"!p_allow_objects\" is true. Returning: ERR_UNAUTHORIZED");
	}
	{
		ErrorCapture capture;
		const Variant made = pba_call(full, "decode_var", { 0, true });
		EXPECT_EQ(made.get_type(), Variant::OBJECT);
		EXPECT_NE(Object::cast_to<RefCounted>(made.get_validated_object()), nullptr);
		EXPECT_NE(made.get_validated_object(), object.ptr());
		EXPECT_EQ((int64_t)pba_call(full, "decode_var_size", { 0, true }), full_size);
		EXPECT_TRUE(capture.errors.empty());
	}

	// Written without the flag: the id only, read back as an id with either flag.
	Variant as_id = room;
	const int64_t id_size = pba_call(as_id, "encode_var", { 0, value });
	EXPECT_EQ(id_size, 12);
	for (bool allow : { false, true }) {
		const Variant got = pba_call(as_id, "decode_var", { 0, allow });
		EncodedObjectAsID *id = Object::cast_to<EncodedObjectAsID>(got.get_validated_object());
		ASSERT_NE(id, nullptr);
		EXPECT_EQ(id->get_object_id(), object->get_instance_id());
	}
}

/* Reinterpretation. */

TEST_F(PackedByteArrayMethods, ReinterpretingCopies) {
	ErrorCapture capture;
	EXPECT_EQ(PackedInt32Array(pba_call_on(pba_from_hex("01000000ffffffff"), "to_int32_array")), PackedInt32Array({ 1, -1 }));
	EXPECT_EQ(PackedInt64Array(pba_call_on(pba_from_hex("feffffffffffffff0100000000000080"), "to_int64_array")), PackedInt64Array({ -2, INT64_MIN + 1 }));
	EXPECT_EQ(PackedFloat32Array(pba_call_on(pba_from_hex("0000803f000020c0"), "to_float32_array")), PackedFloat32Array({ 1.0f, -2.5f }));
	EXPECT_EQ(PackedFloat64Array(pba_call_on(pba_from_hex("000000000000f03f"), "to_float64_array")), PackedFloat64Array({ 1.0 }));
	EXPECT_EQ(PackedVector2Array(pba_call_on(pba_from_hex("0000803f00000040"), "to_vector2_array")), PackedVector2Array({ Vector2(1, 2) }));
	EXPECT_EQ(PackedVector3Array(pba_call_on(pba_from_hex("0000803f0000004000004040"), "to_vector3_array")), PackedVector3Array({ Vector3(1, 2, 3) }));
	EXPECT_EQ(PackedVector4Array(pba_call_on(pba_from_hex("0000803f000000400000404000008040"), "to_vector4_array")), PackedVector4Array({ Vector4(1, 2, 3, 4) }));
	EXPECT_EQ(PackedColorArray(pba_call_on(pba_from_hex("0000803f000000400000404000008040"), "to_color_array")), PackedColorArray({ Color(1, 2, 3, 4) }));
	EXPECT_TRUE(capture.errors.empty());

	struct Bad {
		const char *method;
		int size;
		VT type;
		const char *function;
		const char *condition;
		const char *message;
	};
	const std::vector<Bad> bad = {
		{ "to_int32_array", 5, Variant::PACKED_INT32_ARRAY, "func_PackedByteArray_decode_s32_array", "Condition \"size % sizeof(int32_t)\" is true. Returning: dest", "PackedByteArray size must be a multiple of 4 (size of 32-bit integer) to convert to PackedInt32Array." },
		{ "to_int64_array", 12, Variant::PACKED_INT64_ARRAY, "func_PackedByteArray_decode_s64_array", "Condition \"size % sizeof(int64_t)\" is true. Returning: dest", "PackedByteArray size must be a multiple of 8 (size of 64-bit integer) to convert to PackedInt64Array." },
		{ "to_float32_array", 6, Variant::PACKED_FLOAT32_ARRAY, "func_PackedByteArray_decode_float_array", "Condition \"size % sizeof(float)\" is true. Returning: dest", "PackedByteArray size must be a multiple of 4 (size of 32-bit float) to convert to PackedFloat32Array." },
		{ "to_float64_array", 4, Variant::PACKED_FLOAT64_ARRAY, "func_PackedByteArray_decode_double_array", "Condition \"size % sizeof(double)\" is true. Returning: dest", "PackedByteArray size must be a multiple of 8 (size of 64-bit double) to convert to PackedFloat64Array." },
		{ "to_vector2_array", 9, Variant::PACKED_VECTOR2_ARRAY, "func_PackedByteArray_decode_vector2_array", "Condition \"size % sizeof(Vector2)\" is true. Returning: dest", "PackedByteArray size must be a multiple of 8 (size of Vector2) to convert to PackedVector2Array." },
		{ "to_vector3_array", 16, Variant::PACKED_VECTOR3_ARRAY, "func_PackedByteArray_decode_vector3_array", "Condition \"size % sizeof(Vector3)\" is true. Returning: dest", "PackedByteArray size must be a multiple of 12 (size of Vector3) to convert to PackedVector3Array." },
		{ "to_vector4_array", 12, Variant::PACKED_VECTOR4_ARRAY, "func_PackedByteArray_decode_vector4_array", "Condition \"size % sizeof(Vector4)\" is true. Returning: dest", "PackedByteArray size must be a multiple of 16 (size of Vector4) to convert to PackedVector4Array." },
		{ "to_color_array", 20, Variant::PACKED_COLOR_ARRAY, "func_PackedByteArray_decode_color_array", "Condition \"size % sizeof(Color)\" is true. Returning: dest", "PackedByteArray size must be a multiple of 16 (size of Color variant) to convert to PackedColorArray." },
	};
	for (const Bad &row : bad) {
		{
			ErrorCapture c;
			const Variant got = pba_call_on(pba_sample(row.size, false), row.method);
			EXPECT_EQ(got.get_type(), row.type);
			EXPECT_TRUE(got.is_zero()) << row.method;
			ASSERT_EQ(c.errors.size(), 1u) << row.method;
			EXPECT_EQ(c.errors[0].function, row.function);
			EXPECT_EQ(c.errors[0].error, row.condition);
			EXPECT_EQ(c.errors[0].message, row.message);
		}
		{
			ErrorCapture c;
			const Variant got = pba_call_on(PackedByteArray(), row.method);
			EXPECT_EQ(got.get_type(), row.type);
			EXPECT_TRUE(got.is_zero());
			EXPECT_TRUE(c.errors.empty()) << row.method;
		}
	}
}

} // namespace
