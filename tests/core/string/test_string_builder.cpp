// Joining String and C-string pieces.

#include "core/string/string_builder.h"

#include "test_utils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

namespace {

TEST(StringBuilder, JoinsPiecesInOrder) {
	StringBuilder empty;
	EXPECT_TRUE(empty.as_string().is_empty());

	StringBuilder only_empty;
	only_empty.append(String());
	only_empty.append("");
	EXPECT_TRUE(only_empty.as_string().is_empty());

	StringBuilder sb;
	sb.append("a");
	sb.append(String("b"));
	sb.append("");
	sb.append(String());
	sb.append("c");
	sb.append(String(U"\U0001F600"));
	sb.append("\xe9");
	const String joined = sb.as_string();
	EXPECT_EQ(joined, String(U"abc\U0001F600\u00e9"));
	EXPECT_EQ(joined.size(), 6) << "one terminator after five code points";

	// Joining leaves the builder as it was; later pieces extend the next join.
	EXPECT_EQ(sb.as_string(), joined);
	sb.append(String("!"));
	EXPECT_EQ(sb.as_string(), joined + "!");
}

TEST(StringBuilder, KeepsReferencesNotCopies) {
	String piece = "shared";
	StringBuilder sb;
	sb.append(piece);
	// The piece's buffer is now referenced twice: writing through the
	// original makes it a private copy and leaves the builder's piece alone.
	piece.set(0, 'S');
	EXPECT_EQ(sb.as_string(), String("shared"));
}

// Thousands of mixed pieces, joined several times while growing, against a
// plain std::u32string of the same pieces.
TEST(StringBuilder, ManyPiecesMatchAPlainJoin) {
	static const char *const literals[] = { "", ", ", "key", "\xe9t\xe9", "a somewhat longer literal piece" };
	std::mt19937 rng(31);
	StringBuilder sb;
	std::u32string expected;
	for (int i = 0; i < 20000; i++) {
		if (rng() % 2) {
			const char *literal = literals[rng() % 5];
			sb.append(literal);
			for (const char *c = literal; *c; c++) {
				expected += (char32_t)(uint8_t)*c;
			}
		} else {
			std::u32string piece;
			for (int n = (int)(rng() % 6); n > 0; n--) {
				piece += (char32_t)((rng() % 4) ? 'a' + rng() % 26 : 0x100 + rng() % 0xd000);
			}
			sb.append(String(piece.c_str()));
			expected += piece;
		}
		if (i % 5000 == 4999) {
			const String joined = sb.as_string();
			ASSERT_EQ(joined.length(), (int)expected.size());
			ASSERT_TRUE(std::u32string(joined.get_data(), joined.length()) == expected) << "first join that differs: after piece " << i;
		}
	}
}

#ifdef ORVEX_SLOW_TESTS
// A join longer than a String can hold is refused instead of overflowing the
// length count.
TEST(StringBuilder, RefusesJoinsLongerThanAString) {
	const size_t half = (size_t)INT32_MAX / 2 + 16;
	char *big = (char *)malloc(half + 1);
	ASSERT_NE(big, nullptr);
	memset(big, 'x', half);
	big[half] = 0;

	ErrorCapture capture;
	StringBuilder sb;
	sb.append(big);
	EXPECT_TRUE(capture.errors.empty());
	sb.append(big);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].message, "The joined text would be too long.");
	free(big);
}
#endif

} // namespace
