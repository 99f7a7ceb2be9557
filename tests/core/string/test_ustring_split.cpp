// Slicing, splitting, joining and the buffer parsers of String.

#include "core/string/ustring.h"

#include "test_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> to_std(const Vector<String> &p_parts) {
	std::vector<std::string> r;
	for (const String &s : p_parts) {
		r.push_back(::to_std(s));
	}
	return r;
}

typedef std::vector<std::string> Parts;

/* slices */

TEST(StringSlice, SliceAndCount) {
	struct Case {
		const char *text;
		const char *sep;
		int slice;
		const char *expect;
	};
	const Case cases[] = {
		{ "a,b,c", ",", 0, "a" },
		{ "a,b,c", ",", 1, "b" },
		{ "a,b,c", ",", 2, "c" },
		{ "a,b,c", ",", 3, "" },
		{ "a,b,c", ",", -1, "" },
		{ "abc", ",", 0, "abc" },
		{ "abc", ",", 5, "abc" }, // No separator: every slice is the whole string.
		{ "a,,", ",", 1, "" },
		{ "a,,", ",", 2, "" },
		{ "a::b", "::", 1, "b" },
		{ "", ",", 0, "" },
		{ "abc", "", 0, "" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.text) + " by " + c.sep + " slice " + std::to_string(c.slice));
		EXPECT_EQ(::to_std(String(c.text).get_slice(String(c.sep), c.slice)), c.expect);
		EXPECT_EQ(::to_std(String(c.text).get_slice(c.sep, c.slice)), c.expect);
	}
	EXPECT_EQ(String("abc").get_slice((const char *)nullptr, 0), "");
	const String whole = "abc";
	EXPECT_EQ(whole.get_slice(",", 0).ptr(), whole.ptr()); // Shared.

	// get_slicec: a missing separator gives the whole string only for slice 0.
	EXPECT_EQ(String("abc").get_slicec(',', 0), "abc");
	EXPECT_EQ(String("abc").get_slicec(',', 5), "");
	EXPECT_EQ(String("a,b,,c").get_slicec(',', 3), "c");
	EXPECT_EQ(String("a,b,,c").get_slicec(',', 2), "");
	EXPECT_EQ(String("a,b").get_slicec(',', -1), "");
	EXPECT_EQ(String().get_slicec(',', 0), "");

	struct Count {
		const char *text;
		const char *sep;
		int count;
	};
	const Count counts[] = { { "a,b,c", ",", 3 }, { "abc", ",", 1 }, { "", ",", 0 }, { "a,,", ",", 3 }, { "abc", "", 0 }, { "aaaa", "aa", 3 } };
	for (const Count &c : counts) {
		EXPECT_EQ(String(c.text).get_slice_count(String(c.sep)), c.count) << c.text;
		EXPECT_EQ(String(c.text).get_slice_count(c.sep), c.count) << c.text;
	}
}

/* splitting */

TEST(StringSplit, SplitAndRsplit) {
	struct Case {
		const char *text;
		const char *sep;
		bool allow_empty;
		int maxsplit;
		Parts split;
		Parts rsplit;
	};
	const Case cases[] = {
		{ "a,b,,c", ",", true, 0, { "a", "b", "", "c" }, { "a", "b", "", "c" } },
		{ "a,b,,c", ",", false, 0, { "a", "b", "c" }, { "a", "b", "c" } },
		{ "a,b,,c", ",", true, 1, { "a", "b,,c" }, { "a,b,", "c" } },
		{ "a,b,c", ",", true, 2, { "a", "b", "c" }, { "a", "b", "c" } },
		{ "a,b,c", ",", true, 1, { "a", "b,c" }, { "a,b", "c" } },
		{ "abc", "", true, 0, { "a", "b", "c" }, { "a", "b", "c" } },
		{ "abc", "", true, 1, { "a", "bc" }, { "ab", "c" } },
		{ "a,", ",", true, 0, { "a", "" }, { "a", "" } },
		{ "a,", ",", false, 0, { "a" }, { "a" } },
		{ ",a", ",", true, 0, { "", "a" }, { "", "a" } },
		{ ",a", ",", false, 0, { "a" }, { "a" } },
		{ "", ",", true, 0, { "" }, { "" } },
		{ "", ",", false, 0, {}, {} },
		{ "", "", true, 0, { "" }, { "" } },
		{ "", "", false, 0, {}, { "" } }, // rsplit: [""] whatever allow_empty is.
		{ "abc", "x", true, 0, { "abc" }, { "abc" } },
		{ "a::b::c", "::", true, 0, { "a", "b", "c" }, { "a", "b", "c" } },
		{ ",,a,,", ",", false, 1, { "a" }, { ",", "a" } }, // Skipped empty pieces do not count.
		{ "a,b,", ",", true, 2, { "a", "b", "" }, { "a", "b", "" } },
		{ "aaa", "aa", true, 0, { "", "a" }, { "a", "" } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.text) + " by '" + c.sep + "' allow_empty " + std::to_string(c.allow_empty) + " maxsplit " + std::to_string(c.maxsplit));
		EXPECT_EQ(to_std(String(c.text).split(String(c.sep), c.allow_empty, c.maxsplit)), c.split);
		EXPECT_EQ(to_std(String(c.text).split(c.sep, c.allow_empty, c.maxsplit)), c.split);
		EXPECT_EQ(to_std(String(c.text).rsplit(String(c.sep), c.allow_empty, c.maxsplit)), c.rsplit);
		EXPECT_EQ(to_std(String(c.text).rsplit(c.sep, c.allow_empty, c.maxsplit)), c.rsplit);
	}
	EXPECT_EQ(to_std(String("ab").split()), (Parts{ "a", "b" })); // By default every character.
	const String whole = "abc";
	EXPECT_EQ(whole.split(",")[0].ptr(), whole.ptr()); // Pieces share when whole.
}

TEST(StringSplit, AtWhitespace) {
	struct Case {
		const char *text;
		int maxsplit;
		Parts words;
	};
	const Case cases[] = {
		{ "  a \t b\n", 0, { "a", "b" } },
		{ "a b  c", 1, { "a", "b  c" } },
		{ "a b  c ", 2, { "a", "b", "c " } },
		{ "a", 0, { "a" } },
		{ "   ", 0, {} },
		{ "", 0, {} },
		{ "one\x01two", 0, { "one", "two" } }, // Controls count as white space.
	};
	for (const Case &c : cases) {
		EXPECT_EQ(to_std(String(c.text).split_at_whitespace(c.maxsplit)), c.words) << c.text;
	}
}

TEST(StringSplit, Numbers) {
	struct FloatCase {
		const char *text;
		const char *sep;
		bool allow_empty;
		std::vector<double> values;
	};
	const FloatCase floats[] = {
		{ "1.5,x,2", ",", true, { 1.5, 0.0, 2.0 } },
		{ "1,,2", ",", true, { 1.0, 0.0, 2.0 } },
		{ "1,,2", ",", false, { 1.0, 2.0 } },
		{ "1,2,", ",", true, { 1.0, 2.0, 0.0 } },
		{ "1.5 2", "", true, { 1.5 } }, // An empty separator is never found.
		{ " -2e3;;4.25", ";;", true, { -2000.0, 4.25 } },
		{ "", ",", true, {} },
	};
	for (const FloatCase &c : floats) {
		const Vector<double> got = String(c.text).split_floats(String(c.sep), c.allow_empty);
		EXPECT_EQ(std::vector<double>(got.begin(), got.end()), c.values) << c.text;
	}

	struct MultiCase {
		const char *text;
		std::vector<const char *> seps;
		bool allow_empty;
		std::vector<float> values;
	};
	const MultiCase multis[] = {
		{ "1,2;3", { ",", ";" }, true, { 1.0f, 2.0f, 3.0f } },
		{ "1;;2", { ";", ";;" }, true, { 1.0f, 0.0f, 2.0f } }, // ";" is first in the list.
		{ "1;;2", { ";;", ";" }, true, { 1.0f, 2.0f } },
		{ "1;;2", { ";" }, false, { 1.0f, 2.0f } },
		{ "0.1", { "," }, true, { 0.1f } },
		// An empty separator never splits (it would match without advancing).
		{ "1,2", { "", "," }, true, { 1.0f, 2.0f } },
		{ "1,2", { "" }, true, { 1.0f } },
	};
	for (const MultiCase &c : multis) {
		Vector<String> seps;
		for (const char *s : c.seps) {
			seps.push_back(s);
		}
		const Vector<float> got = String(c.text).split_floats_multi(seps, c.allow_empty);
		EXPECT_EQ(std::vector<float>(got.begin(), got.end()), c.values) << c.text;
	}

	ErrorCapture capture;
	struct IntCase {
		const char *text;
		bool allow_empty;
		std::vector<int> values;
	};
	const IntCase ints[] = {
		{ "1,-2,x3", true, { 1, -2, 3 } },
		{ "1,,2", true, { 1, 0, 2 } },
		{ "1,,2", false, { 1, 2 } },
		{ "2147483647,-2147483648", true, { 2147483647, -2147483647 - 1 } },
	};
	for (const IntCase &c : ints) {
		const Vector<int> got = String(c.text).split_integers(",", c.allow_empty);
		EXPECT_EQ(std::vector<int>(got.begin(), got.end()), c.values) << c.text;
	}
	EXPECT_TRUE(capture.errors.empty());

	// Values past the 32-bit elements saturate with a report instead of
	// keeping their low 32 bits (4294967297 would become 1).
	const Vector<int> big = String("4294967297,-2147483649,7").split_integers(",");
	EXPECT_EQ(std::vector<int>(big.begin(), big.end()), (std::vector<int>{ 2147483647, -2147483647 - 1, 7 }));
	EXPECT_EQ(capture.shown(), (std::vector<std::string>{
									   "Cannot represent 4294967297 as a 32-bit signed integer, since the value is too large.",
									   "Cannot represent -2147483649 as a 32-bit signed integer, since the value is too small.",
							   }));
}

/* joining, ends, code points */

TEST(StringJoin, JoinLeftRightUnicodeAt) {
	EXPECT_EQ(String(",").join({}), "");
	const String x = "x";
	const String joined_one = String(",").join({ x });
	EXPECT_EQ(joined_one, "x");
	EXPECT_EQ(joined_one.ptr(), x.ptr()); // One part is returned shared.
	EXPECT_EQ(String("-").join({ "a", "", "b" }), "a--b");
	EXPECT_EQ(String("").join({ "a", "b", "c" }), "abc");
	EXPECT_EQ(String(", ").join({ "a", "b" }), "a, b");
	EXPECT_EQ(String("").join({ "", "" }), "");

	struct EndCase {
		int n;
		const char *left;
		const char *right;
	};
	const EndCase ends[] = { { -1, "ab", "bc" }, { 0, "", "" }, { 1, "a", "c" }, { 3, "abc", "abc" }, { 10, "abc", "abc" }, { -3, "", "" }, { -10, "", "" } };
	const String abc = "abc";
	for (const EndCase &c : ends) {
		EXPECT_EQ(::to_std(abc.left(c.n)), c.left) << c.n;
		EXPECT_EQ(::to_std(abc.right(c.n)), c.right) << c.n;
	}
	EXPECT_EQ(abc.left(10).ptr(), abc.ptr());
	EXPECT_EQ(abc.right(3).ptr(), abc.ptr());

	ErrorCapture capture;
	EXPECT_EQ(abc.unicode_at(2), U'c');
	EXPECT_TRUE(capture.errors.empty());
	EXPECT_EQ(abc.unicode_at(3), 0u);
	EXPECT_EQ(abc.unicode_at(-1), 0u);
	ASSERT_EQ(capture.errors.size(), 2u);
	EXPECT_EQ(capture.errors[0].function, "unicode_at");
	EXPECT_EQ(capture.errors[0].file, "core/string/ustring_split.cpp");
	EXPECT_EQ(capture.errors[0].error, "Index p_idx = 3 is out of bounds (length() = 3).");
	EXPECT_EQ(capture.errors[1].error, "Index p_idx = -1 is out of bounds (length() = 3).");
}

// The joined length is computed in 64 bits: a result past the largest String
// length is refused with a report instead of overflowing. The parts share
// one buffer, so this costs no large allocation.
TEST(StringJoin, OversizedResultIsRefused) {
	const String big = String("a").repeat(1 << 20);
	Vector<String> parts;
	parts.resize(2048);
	for (String &s : parts) {
		s = big;
	}
	ErrorCapture capture;
	EXPECT_EQ(String().join(parts), "");
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].function, "join");
	EXPECT_EQ(capture.errors[0].error, "Condition \"new_size > 2147483647\" is true. Returning: String()");
}

/* parsers over buffers */

TEST(StringBufferParse, ToIntOverBuffer) {
	struct Case {
		const char32_t *text;
		int len;
		int64_t value;
	};
	const Case cases[] = {
		{ U"abc-12x3", -1, -12 },
		{ U"abc-12x3", 8, -12 },
		{ U"-+5", -1, 0 },
		{ U"+5", -1, 5 },
		{ U"12345", 3, 123 },
		{ U"12345", 0, 0 },
		{ U"", -1, 0 },
		{ U"x", -1, 0 },
		{ U"9223372036854775807", -1, INT64_MAX },
		{ U"-9223372036854775808", -1, INT64_MIN },
		{ U"007", -1, 7 },
		{ U"1 2", -1, 1 },
	};
	ErrorCapture capture;
	for (const Case &c : cases) {
		EXPECT_EQ(String::to_int(c.text, c.len), c.value) << ::to_std(String(c.text));
	}
	EXPECT_TRUE(capture.errors.empty());

	// Overflow: reported (unless clamping is asked for) and saturated.
	EXPECT_EQ(String::to_int(U"9223372036854775808", -1), INT64_MAX);
	EXPECT_EQ(String::to_int(U"-9223372036854775809", -1), INT64_MIN);
	EXPECT_EQ(String::to_int(U"99999999999999999999999", -1), INT64_MAX);
	ASSERT_EQ(capture.errors.size(), 3u);
	EXPECT_EQ(capture.errors[0].function, "to_int");
	EXPECT_EQ(capture.errors[0].error, "Method/function failed. Returning: sign == 1 ? 9223372036854775807LL : (-9223372036854775807LL-1)");
	EXPECT_EQ(capture.errors[0].message, "Cannot represent 9223372036854775808 as a 64-bit signed integer, since the value is too large.");
	EXPECT_EQ(capture.errors[1].message, "Cannot represent -9223372036854775809 as a 64-bit signed integer, since the value is too small.");
	capture.clear();
	EXPECT_EQ(String::to_int(U"9223372036854775808", -1, true), INT64_MAX);
	EXPECT_EQ(String::to_int(U"-9223372036854775809", -1, true), INT64_MIN);
	EXPECT_TRUE(capture.errors.empty());

	// The other unit types read the same way.
	EXPECT_EQ(String::to_int("abc-12x3"), -12);
	EXPECT_EQ(String::to_int("12345", 2), 12);
	EXPECT_EQ(String::to_int(L"-77"), -77);
	EXPECT_EQ(String::to_int("9223372036854775808"), INT64_MAX);
	EXPECT_EQ(capture.errors.size(), 1u);
}

TEST(StringBufferParse, ToFloatOverBuffer) {
	const char32_t text[] = U"1.5e3xyz";
	const char32_t *end = nullptr;
	EXPECT_EQ(String::to_float(text, &end), 1500.0);
	EXPECT_EQ(end, text + 5);
	EXPECT_EQ(String::to_float(U" -2"), -2.0);
	EXPECT_EQ(String::to_float("0.25"), 0.25);
	const wchar_t wtext[] = L"7.5;";
	const wchar_t *wend = nullptr;
	EXPECT_EQ(String::to_float(wtext, &wend), 7.5);
	EXPECT_EQ(wend, wtext + 3);
}

} // namespace
