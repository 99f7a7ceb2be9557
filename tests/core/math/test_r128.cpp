#include "core/math/r128.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

const uint64_t HALF = 1ull << 63; // 0.5 in the fraction word.
const uint64_t MINUS_ONE = ~0ull; // -1 in the integer word.

R128 words(uint64_t p_lo, uint64_t p_hi) {
	return R128::from_words(p_lo, p_hi);
}

void expect_words(const R128 &p_v, uint64_t p_lo, uint64_t p_hi, const std::string &p_what = "") {
	EXPECT_EQ(p_v.lo, p_lo) << p_what;
	EXPECT_EQ(p_v.hi, p_hi) << p_what;
}

R128 parse(const char *p_text) {
	return R128::from_string(p_text);
}

} // namespace

TEST(R128, DoubleConversions) {
	const R128 minus_half(-0.5);
	expect_words(minus_half, HALF, MINUS_ONE);
	EXPECT_EQ(minus_half.to_double(), -0.5);
	expect_words(minus_half.floor(), 0, MINUS_ONE); // Toward minus infinity.
	expect_words(R128(2.75).floor(), 0, 2);
	expect_words(R128(1.5), HALF, 1);

	struct Case {
		double value;
		R128 expected;
	};
	const Case cases[] = {
		{ 9223372036854775808.0, R128::max_value() },
		{ INFINITY, R128::max_value() },
		{ -INFINITY, R128::min_value() },
		{ -9223372036854775808.0, R128::min_value() },
		{ -1e300, R128::min_value() },
		{ std::numeric_limits<double>::quiet_NaN(), R128() },
		{ -0.0, R128() },
		{ 0x1p-64, words(1, 0) },
		{ 0x1p-65, R128() }, // Truncated.
		{ -0x1p-64, words(~0ull, MINUS_ONE) },
	};
	for (const Case &c : cases) {
		const R128 r(c.value);
		expect_words(r, c.expected.lo, c.expected.hi, std::to_string(c.value));
	}
	EXPECT_EQ(R128::min_value().to_double(), -9223372036854775808.0);
	EXPECT_EQ(R128(-123.25).to_double(), -123.25);
	EXPECT_EQ(words(1, 0).to_double(), 0x1p-64);
}

TEST(R128, Parsing) {
	struct Case {
		const char *text;
		uint64_t lo, hi;
		int end;
	};
	const Case cases[] = {
		{ "  -1.5", HALF, MINUS_ONE - 1, 6 },
		{ "\t\n\v\r7x", 0, 7, 5 },
		{ "0x1.8", HALF, 1, 5 },
		{ "0XfF", 0, 255, 4 },
		{ "0.1", 1844674407370955161ull, 0, 3 }, // floor(2^64 / 10): truncated, not rounded.
		{ "+12.", 0, 12, 4 }, // After the '.' when no digit follows it.
		{ "3.25e5", HALF >> 1, 3, 4 },
		{ ".5", HALF, 0, 2 },
		{ "abc", 0, 0, 0 },
		{ "-x", 0, 0, 1 }, // No digits: after the sign.
		{ "\f1", 0, 0, 0 }, // A form feed is not skipped.
		{ "18446744073709551617", 0, 1, 20 }, // The integer part wraps.
	};
	for (const Case &c : cases) {
		const char *end = nullptr;
		const R128 r = R128::from_string(c.text, &end);
		expect_words(r, c.lo, c.hi, c.text);
		EXPECT_EQ(end - c.text, c.end) << c.text;
	}
	const char32_t wide[] = U" 0x10.4!";
	const char32_t *wide_end = nullptr;
	expect_words(R128::from_string(wide, &wide_end), 1ull << 62, 16);
	EXPECT_EQ(wide_end - wide, 7);
	EXPECT_EQ(parse("-0.001953125").to_double(), -0.001953125);
}

TEST(R128, ArithmeticAndComparison) {
	expect_words(parse("0.5") * parse("0.5"), 1ull << 62, 0);
	// The dropped low bit of the product rounds half up.
	expect_words(words(1, 1) * R128(0.5), HALF + 1, 0);
	expect_words(R128(-0.5) * R128(0.5), 3ull << 62, MINUS_ONE);
	EXPECT_EQ((R128(3.75) * R128(-2.5)).to_double(), -9.375);
	EXPECT_EQ((R128(-3.75) * R128(-2.5)).to_double(), 9.375);

	expect_words(R128(1.0) / R128(3.0), 6148914691236517205ull, 0);
	expect_words(R128(-1.0) / R128(3.0), 12297829382473034411ull, MINUS_ONE);
	EXPECT_EQ(R128(-1.0) / R128(3.0), -(R128(1.0) / R128(3.0)));
	EXPECT_EQ((R128(-9.375) / R128(2.5)).to_double(), -3.75);
	EXPECT_EQ(R128(5.0) / R128(), R128::max_value());
	EXPECT_EQ(R128(-5.0) / R128(), R128::min_value());
	EXPECT_EQ(R128() / R128(), R128::max_value());
	EXPECT_EQ(R128(4611686018427387904.0) / R128(0.25), R128::max_value()); // 2^62 / 0.25 does not fit.

	expect_words(R128::max_value() + words(1, 0), 0, HALF); // Wraps to the smallest value.
	expect_words(R128(1.0) - R128(1.5), HALF, MINUS_ONE);
	expect_words(-R128(), 0, 0);
	expect_words(-R128::min_value(), 0, HALF);

	EXPECT_EQ(R128::compare(R128(-1.0), R128(1.0)), -1);
	EXPECT_EQ(R128::compare(R128(1.0), R128(-1.0)), 1);
	EXPECT_EQ(R128::compare(words(HALF, 0), words(1, 0)), 1); // The fraction word is unsigned.
	EXPECT_EQ(R128::compare(R128(2.5), R128(2.5)), 0);
	EXPECT_TRUE(R128(-0.5) < R128(0.25));
	EXPECT_TRUE(R128::min_value() < R128::max_value());

	// Snapping a decimal value to a decimal step, as range controls do.
	const R128 x = parse("0.3");
	const R128 step = parse("0.1");
	const R128 snapped = (x / step + R128(0.5)).floor() * step;
	EXPECT_NEAR(snapped.to_double(), 0.3, 1e-15);
}

TEST(R128, QuotientsBeyondTheRangeSaturate) {
	// 2^62 / 0.5 = 2^63 is just beyond the largest value.
	EXPECT_EQ(R128(4611686018427387904.0) / R128(0.5), R128::max_value());
	EXPECT_EQ(R128(-4611686018427387904.0) / R128(0.25), -R128::max_value());
	EXPECT_EQ(R128(4611686018427387904.0) / R128(-0.25), -R128::max_value());
	// A quotient of exactly -2^63 fits.
	EXPECT_EQ(R128(-4611686018427387904.0) / R128(0.5), R128::min_value());
	EXPECT_EQ(R128::max_value() / R128(0.5), R128::max_value());
	EXPECT_EQ(R128(1e18) / R128(0.0001), R128::max_value());
	// Large divisors still divide exactly.
	EXPECT_EQ((R128(1e18) / R128(1e9)).to_double(), 1e9);
	expect_words(R128(1.0) / R128(4294967296.0), 1ull << 32, 0);
}
