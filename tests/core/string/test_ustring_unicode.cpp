// UTF-8, UTF-16 and ASCII conversions of String, and the byte arrays made
// from them. The codecs are checked against ICU.

#include "core/string/print_string.h"
#include "core/string/ustring.h"
#include "test_utils.h"

#include <gtest/gtest.h>
#include <unicode/ustring.h>

#include <random>
#include <string>
#include <vector>

namespace {

typedef std::vector<uint32_t> CodePoints;

String from_code_points(const CodePoints &p_cps) {
	// Written directly, so surrogates and out-of-range values can be stored.
	String s;
	if (p_cps.empty()) {
		return s;
	}
	s.resize_uninitialized((int64_t)p_cps.size() + 1);
	char32_t *w = s.ptrw();
	for (size_t i = 0; i < p_cps.size(); i++) {
		w[i] = p_cps[i];
	}
	w[p_cps.size()] = 0;
	return s;
}

CodePoints code_points(const String &p_str) {
	CodePoints r;
	for (int i = 0; i < p_str.length(); i++) {
		r.push_back(p_str[i]);
	}
	return r;
}

std::vector<uint8_t> bytes_of(const CharString &p_cs) {
	return std::vector<uint8_t>((const uint8_t *)p_cs.get_data(), (const uint8_t *)p_cs.get_data() + p_cs.length());
}

std::vector<uint8_t> bytes_of(const Vector<uint8_t> &p_v) {
	return std::vector<uint8_t>(p_v.ptr(), p_v.ptr() + p_v.size());
}

const std::string CRITICAL = "Unicode parsing error, some characters were replaced with \xEF\xBF\xBD (U+FFFD): ";
const std::string PLAIN = "Unicode parsing error: ";

/* UTF-8 decoding */

struct Utf8DecodeCase {
	std::vector<uint8_t> bytes;
	int64_t len; // -2: the byte count.
	CodePoints expected;
	std::vector<std::string> reports;
	Error error;
};

TEST(StringUtf8, DecodeTable) {
	const uint32_t R = 0xfffd;
	const std::vector<Utf8DecodeCase> cases = {
		{ { 0xef, 0xbb, 0xbf, 0x41 }, -2, { 'A' }, {}, OK },
		{ { 0xef, 0xbb, 0xbf, 0x41, 0x00 }, -1, { 'A' }, {}, OK },
		{ { 0xc3, 0xa9 }, -2, { 0xe9 }, {}, OK },
		{ { 0xe2, 0x82, 0xac }, -2, { 0x20ac }, {}, OK },
		{ { 0xf0, 0x9f, 0x98, 0x80 }, -2, { 0x1f600 }, {}, OK },
		{ { 0xf4, 0x8f, 0xbf, 0xbf }, -2, { 0x10ffff }, {}, OK },
		{ { 0xc3, 0x41 }, -2, { R, 'A' }, { PLAIN + "Byte 41 is not a correct continuation byte after c3" }, ERR_INVALID_DATA },
		{ { 0xc3 }, -2, { R }, { CRITICAL + "Missing c3 UTF-8 continuation byte" }, ERR_INVALID_DATA },
		{ { 0xc0, 0x80 }, -2, { R, R }, { PLAIN + "Overlong encoding (c0 80)", CRITICAL + "Invalid UTF-8 leading byte (80)" }, ERR_INVALID_DATA },
		{ { 0xe2, 0x82 }, -2, { R, R }, { CRITICAL + "Missing e2 82 UTF-8 continuation byte", CRITICAL + "Invalid UTF-8 leading byte (82)" }, ERR_INVALID_DATA },
		{ { 0xe2 }, -2, { R }, { CRITICAL + "Missing e2 UTF-8 continuation byte" }, ERR_INVALID_DATA },
		{ { 0xe2, 0x82, 0x41 }, -2, { R, 'A' }, { PLAIN + "Byte 41 is not a correct continuation byte after e2 82" }, ERR_INVALID_DATA },
		{ { 0xe0, 0x80, 0x80 }, -2, { R, R, R }, { PLAIN + "Byte 80 is not a correct continuation byte after e0", CRITICAL + "Invalid UTF-8 leading byte (80)", CRITICAL + "Invalid UTF-8 leading byte (80)" }, ERR_INVALID_DATA },
		{ { 0xed, 0xa0, 0x80 }, -2, { R, R, R }, { PLAIN + "Byte a0 is not a correct continuation byte after ed", CRITICAL + "Invalid UTF-8 leading byte (a0)", CRITICAL + "Invalid UTF-8 leading byte (80)" }, ERR_INVALID_DATA },
		{ { 0xf4, 0x90, 0x80, 0x80 }, -2, { R, R, R, R }, { PLAIN + "Byte 90 is not a correct continuation byte after f4", CRITICAL + "Invalid UTF-8 leading byte (90)", CRITICAL + "Invalid UTF-8 leading byte (80)", CRITICAL + "Invalid UTF-8 leading byte (80)" }, ERR_INVALID_DATA },
		{ { 0xf5, 0x80, 0x80, 0x80 }, -2, { R, R, R, R }, { CRITICAL + "Invalid unicode codepoint (1310720)", CRITICAL + "Invalid UTF-8 leading byte (80)", CRITICAL + "Invalid UTF-8 leading byte (80)", CRITICAL + "Invalid UTF-8 leading byte (80)" }, ERR_INVALID_DATA },
		{ { 0xf0, 0x9f, 0x98 }, -2, { R, R, R }, { CRITICAL + "Missing f0 9f 98 UTF-8 continuation byte", CRITICAL + "Invalid UTF-8 leading byte (9f)", CRITICAL + "Invalid UTF-8 leading byte (98)" }, ERR_INVALID_DATA },
		{ { 0xf0, 0x9f, 0x41 }, -2, { R, 'A' }, { PLAIN + "Byte 41 is not a correct continuation byte after f0 9f" }, ERR_INVALID_DATA },
		{ { 0xf0, 0x9f, 0x98, 0x41 }, -2, { R, 'A' }, { PLAIN + "Byte 41 is not a correct continuation byte after f0 9f 98" }, ERR_INVALID_DATA },
		{ { 0xff, 0x41 }, -2, { R, 'A' }, { CRITICAL + "Invalid UTF-8 leading byte (ff)" }, ERR_INVALID_DATA },
		// A zero byte ends the text; zero padding after it is silent.
		{ { 0x41, 0x00, 0x00, 0x00 }, -2, { 'A' }, {}, OK },
		// Text after the zero byte is not decoded, and that is reported.
		{ { 0x41, 0x00, 0x42 }, -2, { 'A' }, { PLAIN + "Unexpected NUL character" }, ERR_INVALID_DATA },
		{ { 0x41, 0x42, 0x43 }, 2, { 'A', 'B' }, {}, OK },
		{ {}, -2, {}, {}, OK },
	};

	for (size_t i = 0; i < cases.size(); i++) {
		const Utf8DecodeCase &c = cases[i];
		ErrorCapture reports;
		String s;
		const int64_t len = c.len == -2 ? (int64_t)c.bytes.size() : c.len;
		const Error err = s.append_utf8(c.bytes.empty() ? "" : (const char *)c.bytes.data(), len);
		EXPECT_EQ(err, c.error) << "case " << i;
		EXPECT_EQ(code_points(s), c.expected) << "case " << i;
		EXPECT_EQ(reports.printed_errors, c.reports) << "case " << i;
	}
}

TEST(StringUtf8, DecodeAppendsAndKeepsEmptyBuffer) {
	ErrorCapture reports;
	String s = "ab";
	EXPECT_EQ(s.append_utf8("\xc3\xa9", 2), OK);
	EXPECT_EQ(to_std(s), "ab\xc3\xa9");

	// Decoding nothing into an empty string leaves a buffer holding only the terminator.
	String empty;
	EXPECT_EQ(empty.append_utf8("", 0), OK);
	EXPECT_EQ(empty.size(), 1);
	EXPECT_TRUE(empty.is_empty());
	EXPECT_EQ(empty, String());

	String untouched = "x";
	EXPECT_EQ(untouched.append_utf8(nullptr, 3), ERR_INVALID_DATA);
	EXPECT_EQ(untouched, "x");
	EXPECT_TRUE(reports.printed_errors.empty());
}

// Our decoder and ICU agree on every valid text; on invalid text both resync
// at the same places, so the characters other than U+FFFD agree.
TEST(StringUtf8, DecodeMatchesIcu) {
	ErrorCapture reports;
	std::mt19937 rng(1234);
	const uint8_t interesting[] = { 0x41, 0x7f, 0x80, 0x8f, 0x90, 0x9f, 0xa0, 0xbf, 0xc0, 0xc1, 0xc2, 0xdf, 0xe0, 0xe1, 0xed, 0xee, 0xef, 0xf0, 0xf1, 0xf4, 0xf5, 0xf7, 0xf8, 0xff };
	int valid_count = 0;
	for (int iter = 0; iter < 20000; iter++) {
		std::vector<uint8_t> bytes;
		const int n = 1 + rng() % 12;
		for (int i = 0; i < n; i++) {
			bytes.push_back(rng() % 2 ? interesting[rng() % sizeof(interesting)] : (uint8_t)(1 + rng() % 255));
		}

		String s;
		const Error err = s.append_utf8((const char *)bytes.data(), (int64_t)bytes.size());

		UErrorCode status = U_ZERO_ERROR;
		UChar utf16[64];
		int32_t utf16_len = 0;
		u_strFromUTF8(utf16, 64, &utf16_len, (const char *)bytes.data(), (int32_t)bytes.size(), &status);
		const bool icu_valid = U_SUCCESS(status);
		EXPECT_EQ(err == OK, icu_valid) << "iteration " << iter;

		status = U_ZERO_ERROR;
		u_strFromUTF8WithSub(utf16, 64, &utf16_len, (const char *)bytes.data(), (int32_t)bytes.size(), 0xfffd, nullptr, &status);
		ASSERT_TRUE(U_SUCCESS(status));
		UChar32 utf32[64];
		int32_t utf32_len = 0;
		u_strToUTF32(utf32, 64, &utf32_len, utf16, utf16_len, &status);
		ASSERT_TRUE(U_SUCCESS(status));

		CodePoints icu_cps(utf32, utf32 + utf32_len);
		CodePoints ours = code_points(s);
		if (icu_valid) {
			valid_count++;
			EXPECT_EQ(ours, icu_cps) << "iteration " << iter;
		} else {
			std::erase(icu_cps, 0xfffdu);
			std::erase(ours, 0xfffdu);
			EXPECT_EQ(ours, icu_cps) << "iteration " << iter;
		}
	}
	EXPECT_GT(valid_count, 500);
}

/* UTF-8 encoding */

TEST(StringUtf8, EncodeTable) {
	struct Case {
		CodePoints cps;
		std::vector<uint8_t> bytes;
		std::vector<uint8_t> map;
		std::vector<std::string> reports;
	};
	const std::vector<Case> cases = {
		{ { 'a' }, { 0x61 }, { 1 }, {} },
		{ { 0xe9 }, { 0xc3, 0xa9 }, { 2 }, {} },
		{ { 0x7ff, 0x800 }, { 0xdf, 0xbf, 0xe0, 0xa0, 0x80 }, { 2, 3 }, {} },
		{ { 0x1f600 }, { 0xf0, 0x9f, 0x98, 0x80 }, { 4 }, {} },
		{ { 0x10ffff }, { 0xf4, 0x8f, 0xbf, 0xbf }, { 4 }, {} },
		// Values that are not text become U+FFFD: the output is always valid UTF-8.
		{ { 0xd800, 'a' }, { 0xef, 0xbf, 0xbd, 0x61 }, { 3, 1 }, { CRITICAL + "Unpaired surrogate (d800)" } },
		{ { 0x110000 }, { 0xef, 0xbf, 0xbd }, { 3 }, { CRITICAL + "Invalid unicode codepoint (110000), cannot represent as UTF-8" } },
		{ { 0x7fffffff }, { 0xef, 0xbf, 0xbd }, { 3 }, { CRITICAL + "Invalid unicode codepoint (7fffffff), cannot represent as UTF-8" } },
		{ { 0x80000000 }, { 0xef, 0xbf, 0xbd }, { 3 }, { CRITICAL + "Invalid unicode codepoint (80000000), cannot represent as UTF-8", CRITICAL + "Non scalar value (80000000)" } },
	};
	for (size_t i = 0; i < cases.size(); i++) {
		const Case &c = cases[i];
		ErrorCapture reports;
		Vector<uint8_t> map;
		const CharString cs = from_code_points(c.cps).utf8(&map);
		EXPECT_EQ(bytes_of(cs), c.bytes) << "case " << i;
		EXPECT_EQ(cs.get_data()[cs.length()], 0) << "case " << i;
		EXPECT_EQ(bytes_of(map), c.map) << "case " << i;
		EXPECT_EQ(reports.printed_errors, c.reports) << "case " << i;
	}

	// An empty string gives an empty CharString and leaves the map alone.
	Vector<uint8_t> map = { 9 };
	const CharString empty = String().utf8(&map);
	EXPECT_EQ(empty.length(), 0);
	EXPECT_EQ(empty.size(), 0);
	EXPECT_EQ(*empty.get_data(), 0);
	EXPECT_EQ(bytes_of(map), std::vector<uint8_t>{ 9 });
}

CodePoints random_scalars(std::mt19937 &p_rng, int p_count) {
	CodePoints cps;
	for (int i = 0; i < p_count; i++) {
		uint32_t c;
		switch (p_rng() % 4) {
			case 0:
				c = 1 + p_rng() % 0x7f;
				break;
			case 1:
				c = 0x80 + p_rng() % (0x800 - 0x80);
				break;
			case 2:
				c = 0x800 + p_rng() % (0x10000 - 0x800);
				break;
			default:
				c = 0x10000 + p_rng() % (0x110000 - 0x10000);
				break;
		}
		if (c >= 0xd800 && c <= 0xdfff) {
			c = 0xfffd;
		}
		cps.push_back(c);
	}
	return cps;
}

TEST(StringUtf8, EncodeMatchesIcuAndRoundTrips) {
	ErrorCapture reports;
	std::mt19937 rng(99);
	for (int iter = 0; iter < 5000; iter++) {
		const CodePoints cps = random_scalars(rng, 1 + rng() % 20);
		const String s = from_code_points(cps);
		const CharString cs = s.utf8();

		UErrorCode status = U_ZERO_ERROR;
		UChar utf16[128];
		int32_t utf16_len = 0;
		u_strFromUTF32(utf16, 128, &utf16_len, (const UChar32 *)cps.data(), (int32_t)cps.size(), &status);
		char utf8[128];
		int32_t utf8_len = 0;
		u_strToUTF8(utf8, 128, &utf8_len, utf16, utf16_len, &status);
		ASSERT_TRUE(U_SUCCESS(status));
		ASSERT_EQ(bytes_of(cs), std::vector<uint8_t>((uint8_t *)utf8, (uint8_t *)utf8 + utf8_len)) << "iteration " << iter;

		EXPECT_EQ(String::utf8(cs.get_data(), cs.length()), s);
		EXPECT_EQ(bytes_of(s.to_utf8_buffer()), bytes_of(cs));
	}
	EXPECT_TRUE(reports.printed_errors.empty());
}

/* UTF-16 */

TEST(StringUtf16, DecodeTable) {
	struct Case {
		std::vector<char16_t> units;
		bool little_endian;
		CodePoints expected;
		std::vector<std::string> reports;
		Error error;
	};
	const uint32_t R = 0xfffd;
	const std::vector<Case> cases = {
		{ { 0xfeff, 0x0041 }, true, { 'A' }, {}, OK },
		{ { 0xfffe, 0x4100 }, true, { 'A' }, {}, OK },
		{ { 0x4100, 0x4200 }, false, { 'A', 'B' }, {}, OK },
		{ { 0xd83d, 0xde00 }, true, { 0x1f600 }, {}, OK },
		{ { 0xfffe, 0x3dd8, 0x00de }, true, { 0x1f600 }, {}, OK },
		// Unpaired surrogates are replaced and reported, never stored.
		{ { 0xd800, 0x0041 }, true, { R, 'A' }, { PLAIN + "Unpaired lead surrogate (d800 [trail?] 41)" }, ERR_PARSE_ERROR },
		{ { 0xdc00 }, true, { R }, { PLAIN + "Unpaired trail surrogate (0 [lead?] dc00)" }, ERR_PARSE_ERROR },
		{ { 0x0041, 0xdc00 }, true, { 'A', R }, { PLAIN + "Unpaired trail surrogate (41 [lead?] dc00)" }, ERR_PARSE_ERROR },
		{ { 0xd800 }, true, { R }, { PLAIN + "Unpaired lead surrogate (d800 [eol])" }, ERR_PARSE_ERROR },
		{ { 0xd800, 0xd83d, 0xde00 }, true, { R, 0x1f600 }, { PLAIN + "Unpaired lead surrogate (d800 [trail?] d83d)" }, ERR_PARSE_ERROR },
		{ { 0x0041, 0xd800, 0x0000, 0x0042 }, true, { 'A', R }, { PLAIN + "Unpaired lead surrogate (d800 [eol])" }, ERR_PARSE_ERROR },
	};
	for (size_t i = 0; i < cases.size(); i++) {
		const Case &c = cases[i];
		ErrorCapture reports;
		String s;
		const Error err = s.append_utf16(c.units.data(), (int64_t)c.units.size(), c.little_endian);
		EXPECT_EQ(err, c.error) << "case " << i;
		EXPECT_EQ(code_points(s), c.expected) << "case " << i;
		EXPECT_EQ(reports.printed_errors, c.reports) << "case " << i;
	}
}

TEST(StringUtf16, DecodeEmptyInputKeepsText) {
	const char16_t bom[] = { 0xfeff, 0 };
	const char16_t zero[] = { 0 };
	String s = "abc";
	EXPECT_EQ(s.append_utf16(zero, 0), OK);
	EXPECT_EQ(s.append_utf16(zero, -1), OK);
	EXPECT_EQ(s.append_utf16(bom, 1), OK);
	EXPECT_EQ(s.append_utf16(bom, -1), OK);
	EXPECT_EQ(s, "abc");
	EXPECT_EQ(s.append_utf16(nullptr, 3), ERR_INVALID_DATA);
	EXPECT_EQ(s, "abc");

	const char16_t more[] = { 'd', 'e', 0 };
	EXPECT_EQ(s.append_utf16(more), OK);
	EXPECT_EQ(s, "abcde");
}

TEST(StringUtf16, EncodeTableAndIcuRoundTrip) {
	{
		ErrorCapture reports;
		const Char16String u = from_code_points({ 'a', 0x1f600, 0xd800, 0x110000 }).utf16();
		const std::vector<char16_t> got(u.get_data(), u.get_data() + u.length());
		EXPECT_EQ(got, (std::vector<char16_t>{ 'a', 0xd83d, 0xde00, 0xfffd, 0xfffd }));
		EXPECT_EQ(reports.printed_errors, (std::vector<std::string>{ CRITICAL + "Unpaired surrogate (d800)", CRITICAL + "Invalid unicode codepoint (110000), cannot represent as UTF-16" }));
		EXPECT_EQ(String().utf16().size(), 0);
	}

	ErrorCapture reports;
	std::mt19937 rng(7);
	for (int iter = 0; iter < 3000; iter++) {
		const CodePoints cps = random_scalars(rng, 1 + rng() % 20);
		const String s = from_code_points(cps);
		const Char16String u = s.utf16();
		UErrorCode status = U_ZERO_ERROR;
		UChar utf16[64];
		int32_t utf16_len = 0;
		u_strFromUTF32(utf16, 64, &utf16_len, (const UChar32 *)cps.data(), (int32_t)cps.size(), &status);
		ASSERT_TRUE(U_SUCCESS(status));
		ASSERT_EQ(std::vector<char16_t>(u.get_data(), u.get_data() + u.length()), std::vector<char16_t>(utf16, utf16 + utf16_len)) << "iteration " << iter;
		EXPECT_EQ(String::utf16(u.get_data(), u.length()), s);
	}
	EXPECT_TRUE(reports.printed_errors.empty());
}

/* ASCII and Latin-1 */

TEST(StringAscii, EncodeAndDecode) {
	{
		ErrorCapture reports;
		const String s = from_code_points({ 'a', 0xe9, 0x100 });
		EXPECT_EQ(bytes_of(s.ascii(false)), (std::vector<uint8_t>{ 'a', ' ', ' ' }));
		EXPECT_EQ(bytes_of(s.ascii(true)), (std::vector<uint8_t>{ 'a', 0xe9, ' ' }));
		EXPECT_EQ(reports.printed_errors, (std::vector<std::string>{
										 PLAIN + "Invalid unicode codepoint (e9), cannot represent as ASCII/Latin-1",
										 PLAIN + "Invalid unicode codepoint (100), cannot represent as ASCII/Latin-1",
										 PLAIN + "Invalid unicode codepoint (100), cannot represent as ASCII/Latin-1",
								 }));
		EXPECT_EQ(String().ascii().size(), 0);
	}
	{
		ErrorCapture reports;
		String s = "x";
		EXPECT_EQ(s.append_ascii("ab", 2), OK);
		EXPECT_EQ(s.append_ascii("", 0), OK);
		EXPECT_EQ(s, "xab");
		EXPECT_TRUE(reports.printed_errors.empty());

		String t;
		EXPECT_EQ(t.append_ascii("a\x00" "b", 3), OK);
		EXPECT_EQ(code_points(t), (CodePoints{ 'a', 0xfffd, 'b' }));
		String u;
		EXPECT_EQ(u.append_ascii("a\xe9", 2), ERR_INVALID_DATA);
		EXPECT_EQ(code_points(u), (CodePoints{ 'a', 0xfffd }));
		EXPECT_EQ(reports.printed_errors, (std::vector<std::string>{ CRITICAL + "Unexpected NUL character", CRITICAL + "Invalid ASCII codepoint (e9)" }));
	}
}

/* byte arrays */

TEST(StringBuffers, ByteArrays) {
	const String ab = "ab";
	EXPECT_EQ(bytes_of(ab.to_utf32_buffer()), (std::vector<uint8_t>{ 0x61, 0, 0, 0, 0x62, 0, 0, 0 }));
	EXPECT_EQ(bytes_of(ab.to_wchar_buffer()), bytes_of(ab.to_utf32_buffer()));
	EXPECT_EQ(bytes_of(ab.to_utf16_buffer()), (std::vector<uint8_t>{ 0x61, 0, 0x62, 0 }));
	EXPECT_EQ(bytes_of(ab.to_ascii_buffer()), (std::vector<uint8_t>{ 0x61, 0x62 }));

	const String e = from_code_points({ 0xe9, 0x1f600 });
	EXPECT_EQ(bytes_of(e.to_utf8_buffer()), (std::vector<uint8_t>{ 0xc3, 0xa9, 0xf0, 0x9f, 0x98, 0x80 }));
	EXPECT_EQ(bytes_of(e.to_byte_array()), bytes_of(e.to_utf8_buffer()));
	EXPECT_EQ(bytes_of(e.to_utf16_buffer()), (std::vector<uint8_t>{ 0xe9, 0, 0x3d, 0xd8, 0x00, 0xde }));

	const String empty;
	EXPECT_EQ(empty.to_ascii_buffer().size(), 0);
	EXPECT_EQ(empty.to_utf8_buffer().size(), 0);
	EXPECT_EQ(empty.to_utf16_buffer().size(), 0);
	EXPECT_EQ(empty.to_utf32_buffer().size(), 0);
	EXPECT_EQ(empty.to_wchar_buffer().size(), 0);

	// The base OS has no converter.
	ErrorCapture capture;
	EXPECT_EQ(ab.to_multibyte_char_buffer("UTF-8").size(), 0);
}

} // namespace
