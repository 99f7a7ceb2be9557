// Number text of String: float and integer text, hexadecimal bytes and the
// parsers. Float text is checked against the C library both ways.

#include "core/string/ustring.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#ifdef ORVEX_SLOW_TESTS
#include <atomic>
#include <thread>
#endif

namespace {

uint64_t bits_of(double p_value) {
	return std::bit_cast<uint64_t>(p_value);
}

uint32_t bits_of(float p_value) {
	return std::bit_cast<uint32_t>(p_value);
}

double c_strtod(const std::string &p_text) {
	return strtod(p_text.c_str(), nullptr);
}

// Digits of the shortest text that reads back to the value (the C++ library's).
int shortest_digit_count(double p_value) {
	char buf[64];
	const std::to_chars_result res = std::to_chars(buf, buf + sizeof(buf), p_value, std::chars_format::scientific);
	int n = 0;
	for (const char *p = buf; p < res.ptr && *p != 'e'; p++) {
		n += (*p >= '0' && *p <= '9');
	}
	return n;
}

int digit_count(const std::string &p_text) {
	// Significant digits of our text: leading zeros and the exponent excluded.
	int n = 0;
	bool started = false;
	for (char c : p_text) {
		if (c == 'e') {
			break;
		}
		if (c >= '1' && c <= '9') {
			started = true;
		}
		if (started && c >= '0' && c <= '9') {
			n++;
		}
	}
	// Trailing zeros of an integer written without exponent are not digits.
	if (p_text.find('.') == std::string::npos && p_text.find('e') == std::string::npos) {
		std::string t = p_text;
		while (t.size() > 1 && t.back() == '0') {
			t.pop_back();
			n--;
		}
	}
	return n;
}

/* float text */

TEST(StringNumber, NumTable) {
	struct Case {
		double value;
		int decimals;
		const char *text;
	};
	const Case cases[] = {
		{ 3.14159, 2, "3.14" },
		{ 2.0, 3, "2.0" },
		{ 2.5, 3, "2.5" },
		{ 1.5, 0, "2" },
		{ 2.5, 0, "2" },
		{ 0.1, -1, "0.1" },
		{ 1234.5678, -1, "1234.5678" },
		{ 1e20, -1, "100000000000000000000.0" },
		{ -0.5, -1, "-0.5" },
		{ 10.0, -1, "10.0" },
		{ 1.0 / 3.0, 40, "0.33333333333333331482961625624739" },
		{ 1.0 / 3.0, -1, "0.33333333333333" },
		{ 123456.789, -1, "123456.789" },
		{ std::numeric_limits<double>::quiet_NaN(), 2, "nan" },
		{ std::numeric_limits<double>::infinity(), 2, "inf" },
		{ -std::numeric_limits<double>::infinity(), 2, "-inf" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(to_std(String::num(c.value, c.decimals)), c.text) << c.value << " " << c.decimals;
	}
	// The largest value in the fixed six-decimal form still fits.
	const std::string max_text = to_std(String::num(-std::numeric_limits<double>::max(), -1));
	EXPECT_EQ(max_text.size(), 1 + 309 + 2u);
	EXPECT_EQ(max_text.substr(0, 6), "-17976");
}

// num as the C library formats it: "%.<d>lf" into a 325-byte buffer, then the
// trailing zeros of the fraction dropped (one digit kept after the point).
std::string num_by_printf(double p_value, int p_decimals) {
	if (std::isnan(p_value)) {
		return "nan";
	}
	if (std::isinf(p_value)) {
		return std::signbit(p_value) ? "-inf" : "inf";
	}
	if (p_decimals < 0) {
		p_decimals = 14;
		if (std::fabs(p_value) > 10) {
			p_decimals -= (int)std::floor(std::log10(std::fabs(p_value)));
		}
	}
	p_decimals = std::min(p_decimals, 32);
	char buf[325];
	if (p_decimals < 0) {
		snprintf(buf, sizeof(buf), "%lf", p_value);
	} else {
		snprintf(buf, sizeof(buf), "%.*lf", p_decimals, p_value);
	}
	std::string text = buf;
	if (text.find('.') != std::string::npos && text.size() >= 2) {
		while (text.size() > 1 && text.back() == '0') {
			text.pop_back();
		}
		if (text.back() == '.') {
			text += '0';
		}
	}
	return text;
}

// Values that stress the rounding: random bits, short decimals (ties when
// printed with fewer decimals), halves of small powers of two, values next
// to powers of ten and to 2^53 and 2^64, and the extremes.
double num_stress_value(std::mt19937_64 &p_rng, bool p_allow_huge) {
	switch (p_rng() % 8) {
		case 0: {
			uint64_t bits = p_rng();
			if (!p_allow_huge) {
				// Below 2^70: the exponent field at most 1023 + 70.
				const uint64_t biased = ((bits >> 52) & 0x7ff) % (1023 + 71);
				bits = (bits & 0x800fffffffffffffULL) | (biased << 52);
			}
			return std::bit_cast<double>(bits);
		}
		case 1: {
			const int64_t units = (int64_t)(p_rng() % 2000000001ULL) - 1000000000;
			return (double)units / std::pow(10.0, (double)(p_rng() % 12));
		}
		case 2: {
			// k / 2^j: exact in binary, a tie for every decimals below j.
			const double k = (double)(p_rng() % 100000) + 0.5;
			return std::ldexp(k, -(int)(p_rng() % 40)) * ((p_rng() & 1) ? -1.0 : 1.0);
		}
		case 3: {
			const double p = std::pow(10.0, (double)((int)(p_rng() % 44) - 22));
			const int steps = (int)(p_rng() % 5) - 2;
			double v = p;
			for (int i = 0; i < std::abs(steps); i++) {
				v = std::nextafter(v, steps < 0 ? 0.0 : INFINITY);
			}
			return v;
		}
		case 4: {
			const double anchors[] = { 9007199254740992.0, 18446744073709551616.0, 4503599627370496.0, 1e15, 1e14, 10.0, 0.5 };
			double v = anchors[p_rng() % 7];
			const int steps = (int)(p_rng() % 9) - 4;
			for (int i = 0; i < std::abs(steps); i++) {
				v = std::nextafter(v, steps < 0 ? 0.0 : INFINITY);
			}
			return (p_rng() & 1) ? -v : v;
		}
		case 5: {
			const double extremes[] = { 0.0, -0.0, std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::min(), 1e-300, 5e-324 * 3, 0.05, 0.005, 0.0049999999999999999 };
			const double v = extremes[p_rng() % 9];
			return (p_rng() & 1) ? -v : v;
		}
		default:
			return (std::uniform_real_distribution<double>(-1000.0, 1000.0))(p_rng);
	}
}

// num formats exactly like printf, for every decimals value, on random values.
TEST(StringNumber, NumMatchesPrintf) {
	std::mt19937_64 rng(77);
	for (int i = 0; i < 400000; i++) {
		// Huge values are rare here: printf takes microseconds for them.
		const double value = num_stress_value(rng, i % 16 == 0);
		const int decimals = (int)(rng() % 38) - 2;
		ASSERT_EQ(to_std(String::num(value, decimals)), num_by_printf(value, decimals)) << std::hexfloat << value << " " << decimals;
	}
	// Automatic decimals count the integer digits: values on both sides of
	// every power of ten, from the nearest doubles to a millionth away.
	for (int k = 1; k <= 30; k++) {
		const double power = std::pow(10.0, (double)k);
		for (double offset : { 0.0, 1e-16, 3e-16, 1e-13, 1e-10, 1e-9, 2e-9, 1e-6 }) {
			for (double value : { power * (1.0 + offset), power * (1.0 - offset), std::nextafter(power, 0.0), std::nextafter(power, INFINITY) }) {
				ASSERT_EQ(to_std(String::num(value, -1)), num_by_printf(value, -1)) << std::hexfloat << value;
				ASSERT_EQ(to_std(String::num(-value, -1)), num_by_printf(-value, -1)) << std::hexfloat << value;
			}
		}
	}
	for (int decimals = -1; decimals <= 33; decimals++) {
		for (int i = 0; i < 3000; i++) {
			const double value = num_stress_value(rng, i % 4 == 0);
			ASSERT_EQ(to_std(String::num(value, decimals)), num_by_printf(value, decimals)) << std::hexfloat << value << " " << decimals;
		}
		for (double value : { std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(), 0x1p64, 0x1p64 - 2048.0, -0.0, 0.0 }) {
			ASSERT_EQ(to_std(String::num(value, decimals)), num_by_printf(value, decimals)) << std::hexfloat << value << " " << decimals;
		}
	}
}

#ifdef ORVEX_SLOW_TESTS
// Millions of values against printf, spread over the cores.
TEST(StringNumber, NumMatchesPrintfMany) {
	const unsigned thread_count = MAX(1u, std::thread::hardware_concurrency());
	std::atomic<uint64_t> failures{ 0 };
	std::vector<std::thread> threads;
	for (unsigned t = 0; t < thread_count; t++) {
		threads.emplace_back([&, t]() {
			std::mt19937_64 rng(300 + t);
			for (int i = 0; i < 8000000 / (int)thread_count; i++) {
				const double value = num_stress_value(rng, i % 4 == 0);
				const int decimals = (int)(rng() % 36) - 1;
				if (to_std(String::num(value, decimals)) != num_by_printf(value, decimals)) {
					failures++;
				}
			}
		});
	}
	for (std::thread &thread : threads) {
		thread.join();
	}
	EXPECT_EQ(failures.load(), 0u);
}
#endif

TEST(StringNumber, NumRealTable) {
	EXPECT_EQ(to_std(String::num_real(5.0, false)), "5");
	EXPECT_EQ(to_std(String::num_real(5.0, true)), "5.0");
	EXPECT_EQ(to_std(String::num_real(0.5, false)), "0.5");
	EXPECT_EQ(to_std(String::num_real(0.5, true)), "0.5");
	EXPECT_EQ(to_std(String::num_real(-123.25, true)), "-123.25");
	EXPECT_EQ(to_std(String::num_real(std::numeric_limits<double>::quiet_NaN(), true)), "nan");
	EXPECT_EQ(to_std(String::num_real(-std::numeric_limits<double>::infinity(), true)), "-inf");
	EXPECT_EQ(to_std(String::num_real(0.1f, false)), "0.1");
	EXPECT_EQ(to_std(String::num_real(3.0f, true)), "3.0");
	EXPECT_EQ(to_std(String::num_real(123.456f, false)), "123.456");
}

TEST(StringNumber, NumScientificTable) {
	struct Case {
		double value;
		const char *text;
	};
	const Case cases[] = {
		{ 1e15, "1e+15" },
		{ 1e14, "100000000000000" },
		{ 0.0001, "0.0001" },
		{ 0.00001, "1e-05" },
		{ 1.5e-05, "1.5e-05" },
		{ 1e100, "1e+100" },
		{ 1e-100, "1e-100" },
		{ 0.0, "0" },
		{ -0.0, "-0" },
		{ 0.1, "0.1" },
		{ 123.456, "123.456" },
		{ -2.5, "-2.5" },
		{ 123456789012345.6, "123456789012345.6" },
		{ 1234567890123456.0, "1.234567890123456e+15" },
		{ 1.0 / 3.0, "0.3333333333333333" },
		{ 5e-324, "5e-324" },
		{ 1.7976931348623157e308, "1.7976931348623157e+308" },
		{ 2.2250738585072014e-308, "2.2250738585072014e-308" },
		// Grisu2 does not always find the shortest text; this one reads back.
		{ 1e23, "9.999999999999999e+22" },
		{ std::numeric_limits<double>::quiet_NaN(), "nan" },
		{ -std::numeric_limits<double>::infinity(), "-inf" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(to_std(String::num_scientific(c.value)), c.text) << c.text;
		EXPECT_EQ(to_std(double_to_string(c.value)), c.text) << c.text;
	}

	struct FloatCase {
		float value;
		const char *text;
	};
	const FloatCase float_cases[] = {
		{ 0.1f, "0.1" },
		{ 1.0f / 3.0f, "0.33333334" },
		{ 16777216.0f, "16777216" },
		{ 1e-45f, "1e-45" },
		{ 3.4028235e38f, "3.4028235e+38" },
		{ -0.0f, "-0" },
		{ 1e10f, "10000000000" },
		// The shortest text, 7.038531e-26, is nearest to a double that lies
		// exactly between two floats, so read through a double it would give
		// the neighbour: this value gets one more digit.
		{ std::bit_cast<float>(0x15ae43fdu), "7.0385307e-26" },
	};
	for (const FloatCase &c : float_cases) {
		const String text = String::num_scientific(c.value);
		EXPECT_EQ(to_std(text), c.text) << c.text;
		EXPECT_EQ(bits_of((float)text.to_float()), bits_of(c.value)) << c.text;
	}
}

// Every shortest text reads back to the same bits, through the C library and
// through our own reader. Grisu2 keeps strictly inside the rounding interval,
// so a value whose shortest text lies on its boundary gets a longer text.
void check_double_round_trip(double p_value, int &r_longer) {
	const String text = String::num_scientific(p_value);
	const std::string s = to_std(text);
	ASSERT_EQ(bits_of(c_strtod(s)), bits_of(p_value)) << s;
	ASSERT_EQ(bits_of(text.to_float()), bits_of(p_value)) << s;
	if (p_value != 0) {
		const int ours = digit_count(s);
		const int shortest = shortest_digit_count(p_value);
		ASSERT_GE(ours, shortest) << s;
		ASSERT_LE(ours, 17) << s;
		r_longer += ours > shortest;
	}
}

void check_float_round_trip(float p_value) {
	const String text = String::num_scientific(p_value);
	const std::string s = to_std(text);
	ASSERT_EQ(bits_of(strtof(s.c_str(), nullptr)), bits_of(p_value)) << s;
	ASSERT_EQ(bits_of((float)text.to_float()), bits_of(p_value)) << s;
}

TEST(StringNumber, ScientificRoundTrip) {
	std::mt19937_64 rng(20240601);
	std::uniform_real_distribution<double> range(-1000.0, 1000.0);
	int longer = 0;
	int checked = 0;
	for (int i = 0; i < 200000; i++) {
		double value;
		switch (i % 4) {
			case 0:
			case 1: {
				value = std::bit_cast<double>(rng());
				if (!std::isfinite(value)) {
					continue;
				}
			} break;
			case 2:
				value = range(rng);
				break;
			default:
				// Short decimals and subnormals, where ties and boundaries are common.
				value = (i % 8 == 3) ? (double)(int64_t)(rng() % 2000001 - 1000000) / 1000.0 : std::bit_cast<double>(rng() >> 12);
				break;
		}
		check_double_round_trip(value, longer);
		checked++;
		if (HasFatalFailure()) {
			return;
		}
	}
	// Grisu2 is shortest for nearly every value.
	EXPECT_LT(longer, checked / 100);

	for (int i = 0; i < 200000; i++) {
		const float value = std::bit_cast<float>((uint32_t)rng());
		if (!std::isfinite(value)) {
			continue;
		}
		check_float_round_trip(value);
		if (HasFatalFailure()) {
			return;
		}
	}
}

#ifdef ORVEX_SLOW_TESTS
// Every float, and many more doubles, spread over the cores.
TEST(StringNumber, ScientificRoundTripExhaustive) {
	const unsigned thread_count = MAX(1u, std::thread::hardware_concurrency());
	std::atomic<uint64_t> float_failures{ 0 };
	std::atomic<uint64_t> double_failures{ 0 };
	std::atomic<uint64_t> first_bad_float{ UINT64_MAX };
	std::vector<std::thread> threads;
	for (unsigned t = 0; t < thread_count; t++) {
		threads.emplace_back([&, t]() {
			for (uint64_t b = t; b <= 0xffffffffULL; b += thread_count) {
				const float value = std::bit_cast<float>((uint32_t)b);
				if (!std::isfinite(value)) {
					continue;
				}
				const String text = String::num_scientific(value);
				const std::string s = to_std(text);
				if (bits_of((float)text.to_float()) != bits_of(value) || bits_of(strtof(s.c_str(), nullptr)) != bits_of(value)) {
					float_failures++;
					uint64_t expected = UINT64_MAX;
					first_bad_float.compare_exchange_strong(expected, b);
				}
			}
			std::mt19937_64 rng(1000 + t);
			for (int i = 0; i < 20000000 / (int)thread_count; i++) {
				const double value = std::bit_cast<double>(rng());
				if (!std::isfinite(value)) {
					continue;
				}
				const String text = String::num_scientific(value);
				if (bits_of(text.to_float()) != bits_of(value) || bits_of(c_strtod(to_std(text))) != bits_of(value)) {
					double_failures++;
				}
			}
		});
	}
	for (std::thread &thread : threads) {
		thread.join();
	}
	EXPECT_EQ(float_failures.load(), 0u) << "first failing float bits " << first_bad_float.load();
	EXPECT_EQ(double_failures.load(), 0u);
}
#endif

/* float parser */

TEST(StringNumber, ToFloatTable) {
	struct Case {
		const char32_t *text;
		double value;
		int end; // Characters read.
	};
	const double inf = std::numeric_limits<double>::infinity();
	const Case cases[] = {
		{ U"1.5e3", 1500.0, 5 },
		{ U"1.5e", 1.5, 3 },
		{ U"1.5e+", 1.5, 3 },
		{ U"1.5E-2x", 0.015, 6 },
		{ U".5", 0.5, 2 },
		{ U"5.", 5.0, 2 },
		{ U" \t\n-2", -2.0, 5 },
		{ U"+7", 7.0, 2 },
		{ U"abc", 0.0, 0 },
		{ U" .", 0.0, 0 },
		{ U"1.2.3", 1.2, 3 },
		{ U"\r1", 0.0, 0 },
		{ U"1e600", inf, 5 },
		{ U"-1e600", -inf, 6 },
		// Read correctly rounded, whatever the number of digits.
		{ U"0.000000000000000000001", 1e-21, 23 },
		{ U"1e-320", 1e-320, 6 },
		{ U"4.9e-324", 5e-324, 8 },
		{ U"2.4703282292062327e-324", 0.0, 23 },
		{ U"2.4703282292062328e-324", 5e-324, 23 },
		{ U"9007199254740993", 9007199254740992.0, 16 },
		{ U"9007199254740993.000000000000000000001", 9007199254740994.0, 38 },
		{ U"2.2250738585072011e-308", 2.225073858507201e-308, 23 },
		{ U"1.7976931348623157e308", 1.7976931348623157e308, 22 },
		{ U"1.7976931348623159e308", inf, 22 },
		{ U"123456789012345678901234567890", 1.2345678901234568e29, 30 },
		{ U"0.1e99999999999999999999", inf, 24 },
		{ U"0.1e-99999999999999999999", 0.0, 25 },
	};
	for (const Case &c : cases) {
		const String text(c.text);
		char32_t *end = nullptr;
		ErrorCapture capture;
		const double value = built_in_strtod(text.get_data(), &end);
		EXPECT_EQ(bits_of(value), bits_of(c.value)) << to_std(text) << " gave " << value;
		EXPECT_EQ(end - text.get_data(), c.end) << to_std(text);
		EXPECT_EQ(bits_of(text.to_float()), bits_of(c.value)) << to_std(text);
	}
	EXPECT_EQ(String().to_float(), 0.0);
	EXPECT_TRUE(std::signbit(String("-").to_float()));
	EXPECT_TRUE(std::signbit(String("-0.0").to_float()));
}

TEST(StringNumber, ToFloatExponentWarning) {
	struct Case {
		const char *text;
		bool warned;
		double value;
	};
	std::string zeros(600, '0');
	const std::string one_hidden_deep = "0." + zeros + "1e601";
	const Case cases[] = {
		{ "1e600", true, std::numeric_limits<double>::infinity() },
		{ "1e-600", true, 0.0 },
		{ "1e511", false, std::numeric_limits<double>::infinity() },
		{ "1e99999999999999999999", true, std::numeric_limits<double>::infinity() },
		{ one_hidden_deep.c_str(), true, 1.0 },
		{ "1.5", false, 1.5 },
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		EXPECT_EQ(String(c.text).to_float(), c.value) << c.text;
		if (c.warned) {
			ASSERT_EQ(capture.errors.size(), 1u) << c.text;
			EXPECT_EQ(capture.errors[0].error, "Exponent too high");
			EXPECT_EQ(capture.errors[0].function, "built_in_strtod");
			EXPECT_EQ(capture.errors[0].file, "core/string/ustring_number.cpp");
			EXPECT_EQ(capture.errors[0].type, ERROR_TYPE_WARNING);
		} else {
			EXPECT_TRUE(capture.errors.empty()) << c.text;
		}
	}
}

// Random decimal text in the reader's grammar, against the C library.
TEST(StringNumber, ToFloatMatchesStrtod) {
	std::mt19937 rng(4242);
	const char *junk[] = { "", "", "x", " ", ",", "e", "e+", "-", "." };
	for (int iter = 0; iter < 100000; iter++) {
		std::string s;
		if (rng() % 8 == 0) {
			s += " ";
		}
		const int sign = rng() % 3;
		s += sign == 0 ? "" : (sign == 1 ? "-" : "+");
		const int digit_len = (rng() % 50 == 0) ? 300 + rng() % 700 : rng() % 25;
		const int point = digit_len ? (int)(rng() % (digit_len + 1)) : 0;
		const bool with_point = rng() % 2;
		for (int i = 0; i < digit_len; i++) {
			if (with_point && i == point) {
				s += '.';
			}
			// Runs of zeros and nines make ties and carries likely.
			const int kind = rng() % 4;
			s += kind == 0 ? '0' : (kind == 1 ? '9' : (char)('0' + rng() % 10));
		}
		if (rng() % 2) {
			s += (rng() % 2) ? 'e' : 'E';
			const int esign = rng() % 3;
			s += esign == 0 ? "" : (esign == 1 ? "-" : "+");
			s += std::to_string(rng() % 700);
		}
		s += junk[rng() % (sizeof(junk) / sizeof(junk[0]))];

		const String text(s.c_str());
		char32_t *end = nullptr;
		double ours;
		{
			ErrorCapture capture; // Keeps "Exponent too high" warnings quiet.
			ours = built_in_strtod(text.get_data(), &end);
		}
		char *c_end = nullptr;
		const double theirs = strtod(s.c_str(), &c_end);
		ASSERT_EQ(end - text.get_data(), c_end - s.c_str()) << s;
		if (end == text.get_data()) {
			// No number: zero, which keeps the sign here.
			ASSERT_EQ(ours, 0.0) << s;
			continue;
		}
		ASSERT_EQ(bits_of(ours), bits_of(theirs)) << s;
	}
}

// Short texts (up to 19 digits, small exponents) take the reader's exact
// one-step path: it must round like the C library, also next to 2^53.
TEST(StringNumber, ShortDecimalTextMatchesStrtod) {
	std::mt19937_64 rng(909);
	for (int iter = 0; iter < 300000; iter++) {
		uint64_t digits = rng() >> (rng() % 64);
		if (iter % 8 == 0) {
			digits = (1ULL << 53) + (rng() % 9) - 4;
		}
		std::string s = std::to_string(digits);
		if (rng() % 2) {
			const size_t point = rng() % (s.size() + 1);
			s.insert(point, ".");
		}
		if (rng() % 2) {
			s += "e" + std::to_string((int)(rng() % 61) - 30);
		}
		if (rng() % 3 == 0) {
			s.insert(0, "-");
		}
		const double ours = String(s.c_str()).to_float();
		ASSERT_EQ(bits_of(ours), bits_of(c_strtod(s))) << s;
	}
}

// Text written by num also reads back as the C library reads it.
TEST(StringNumber, NumTextReadsLikeStrtod) {
	std::mt19937_64 rng(5);
	for (int i = 0; i < 20000; i++) {
		const double value = std::bit_cast<double>(rng() & 0xc0ffffffffffffffULL);
		const int decimals = (int)(rng() % 40) - 1;
		const String text = String::num(value, decimals);
		const std::string s = to_std(text);
		ASSERT_EQ(bits_of(text.to_float()), bits_of(c_strtod(s))) << s;
		const String real = String::num_real(value, true);
		ASSERT_EQ(bits_of(real.to_float()), bits_of(c_strtod(to_std(real)))) << to_std(real);
	}
}

/* integer text */

TEST(StringNumber, IntegerText) {
	struct Case {
		int64_t value;
		int base;
		bool capitalize;
		const char *text;
	};
	const Case cases[] = {
		{ -255, 16, false, "-ff" },
		{ 255, 16, true, "FF" },
		{ 0, 2, false, "0" },
		{ 35, 36, false, "z" },
		{ 5, 2, false, "101" },
		{ INT64_MIN, 10, false, "-9223372036854775808" },
		{ INT64_MAX, 10, false, "9223372036854775807" },
		{ INT64_MIN, 16, false, "-8000000000000000" },
		{ INT64_MIN, 2, false, "-1000000000000000000000000000000000000000000000000000000000000000" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(to_std(String::num_int64(c.value, c.base, c.capitalize)), c.text);
	}
	EXPECT_EQ(to_std(String::num_uint64(UINT64_MAX)), "18446744073709551615");
	EXPECT_EQ(to_std(String::num_uint64(UINT64_MAX, 16, true)), "FFFFFFFFFFFFFFFF");
	EXPECT_EQ(to_std(int64_to_string(-42)), "-42");
	EXPECT_EQ(to_std(uint64_to_string(42)), "42");

	std::mt19937_64 rng(11);
	for (int i = 0; i < 10000; i++) {
		const int64_t v = (int64_t)(rng() >> (rng() % 64));
		const int64_t value = (i % 2) ? v : -v;
		const std::string expected = std::to_string(value);
		ASSERT_EQ(to_std(String::num_int64(value)), expected);
		ASSERT_EQ(String::num_int64_length(value), (int)expected.size()) << expected;
	}
	EXPECT_EQ(String::num_int64_length(INT64_MIN), 20);
	EXPECT_EQ(String::num_int64_length(0), 1);
	EXPECT_EQ(String::num_int64_length(-9), 2);
}

TEST(StringNumber, IntegerTextBadBase) {
	struct Case {
		int base;
		bool is_unsigned;
		const char *function;
		const char *message;
	};
	const Case cases[] = {
		{ 1, false, "num_int64", "Cannot convert to base 1, since the value is less than 2." },
		{ 37, false, "num_int64", "Cannot convert to base 37, since the value is greater than 36." },
		{ 0, true, "num_uint64", "Cannot convert to base 0, since the value is less than 2." },
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		const String s = c.is_unsigned ? String::num_uint64(10, c.base) : String::num_int64(10, c.base);
		EXPECT_TRUE(s.is_empty());
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].error, "Condition \"base < 2 || base > 36\" is true. Returning: \"\"");
		EXPECT_EQ(capture.errors[0].message, c.message);
		EXPECT_EQ(capture.errors[0].function, c.function);
		EXPECT_EQ(capture.errors[0].file, "core/string/ustring_number.cpp");
	}
}

/* hexadecimal bytes */

TEST(StringNumber, HexBytes) {
	const uint8_t bytes[] = { 0x00, 0xab };
	EXPECT_EQ(to_std(String::hex_encode_buffer(bytes, 2)), "00ab");
	EXPECT_TRUE(String::hex_encode_buffer(bytes, 0).is_empty());
	uint8_t digest[16];
	for (int i = 0; i < 16; i++) {
		digest[i] = (uint8_t)(i * 17);
	}
	EXPECT_EQ(to_std(String::hex_encode_16(digest)), "00112233445566778899aabbccddeeff");

	const Vector<uint8_t> decoded = String("00AB").hex_decode();
	ASSERT_EQ(decoded.size(), 2);
	EXPECT_EQ(decoded[0], 0x00);
	EXPECT_EQ(decoded[1], 0xab);
	EXPECT_EQ(String("00112233445566778899aabbccddeeff").hex_decode(), Vector<uint8_t>({ 0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff }));
	EXPECT_EQ(String().hex_decode().size(), 0);

	struct Case {
		const char *text;
		const char *error;
		const char *message;
	};
	const Case bad[] = {
		{ "abc", "Condition \"length() % 2 != 0\" is true. Returning: Vector<uint8_t>()", "Hexadecimal string of uneven length." },
		{ "0g", "Method/function failed. Returning: Vector<uint8_t>()", "Invalid hexadecimal character \"g\" at index 1." },
		{ "00 1", "Method/function failed. Returning: Vector<uint8_t>()", "Invalid hexadecimal character \" \" at index 2." },
	};
	for (const Case &c : bad) {
		ErrorCapture capture;
		EXPECT_EQ(String(c.text).hex_decode().size(), 0) << c.text;
		ASSERT_EQ(capture.errors.size(), 1u) << c.text;
		EXPECT_EQ(capture.errors[0].error, c.error);
		EXPECT_EQ(capture.errors[0].message, c.message);
		EXPECT_EQ(capture.errors[0].function, "hex_decode");
	}
}

/* integer parsers */

struct ParseCase {
	const char *text;
	int64_t value;
	const char *error; // nullptr: no report.
	const char *message;
};

void check_parse_cases(const std::vector<ParseCase> &p_cases, int64_t (String::*p_parse)() const, const char *p_function) {
	for (const ParseCase &c : p_cases) {
		ErrorCapture capture;
		EXPECT_EQ((String(c.text).*p_parse)(), c.value) << c.text;
		if (!c.error) {
			EXPECT_TRUE(capture.errors.empty()) << c.text;
			continue;
		}
		ASSERT_EQ(capture.errors.size(), 1u) << c.text;
		EXPECT_EQ(capture.errors[0].error, c.error) << c.text;
		EXPECT_EQ(capture.errors[0].message, c.message) << c.text;
		EXPECT_EQ(capture.errors[0].function, p_function) << c.text;
		EXPECT_EQ(capture.errors[0].file, "core/string/ustring_number.cpp");
	}
}

TEST(StringNumber, ToInt) {
	const char *clamp = "Condition \"overflow\" is true. Returning: positive ? 9223372036854775807LL : (-9223372036854775807LL-1)";
	check_parse_cases({
							  { "", 0, nullptr, nullptr },
							  { "12.7", 12, nullptr, nullptr },
							  { ".7", 0, nullptr, nullptr },
							  { "-12", -12, nullptr, nullptr },
							  { "--5", 5, nullptr, nullptr },
							  { "-0-5", 5, nullptr, nullptr },
							  { "5-3", 53, nullptr, nullptr },
							  { "1e5", 15, nullptr, nullptr },
							  { "+7", 7, nullptr, nullptr },
							  { "1 000", 1000, nullptr, nullptr },
							  { "9223372036854775807", INT64_MAX, nullptr, nullptr },
							  { "-9223372036854775808", INT64_MIN, nullptr, nullptr },
							  { "0009223372036854775807", INT64_MAX, nullptr, nullptr },
							  { "9223372036854775808", INT64_MAX, clamp, "Cannot represent 9223372036854775808 as a 64-bit signed integer, since the value is too large." },
							  { "-9223372036854775809", INT64_MIN, clamp, "Cannot represent -9223372036854775809 as a 64-bit signed integer, since the value is too small." },
							  { "99999999999999999999999", INT64_MAX, clamp, "Cannot represent 99999999999999999999999 as a 64-bit signed integer, since the value is too large." },
					  },
			&String::to_int, "_to_int");
}

TEST(StringNumber, HexToInt) {
	const char *clamp = "Condition \"overflow\" is true. Returning: sign == 1 ? 9223372036854775807LL : (-9223372036854775807LL-1)";
	const char *bad = "Method/function failed. Returning: 0";
	check_parse_cases({
							  { "", 0, nullptr, nullptr },
							  { "0xff", 255, nullptr, nullptr },
							  { "FF", 255, nullptr, nullptr },
							  { "0XaB", 171, nullptr, nullptr },
							  { "-0x10", -16, nullptr, nullptr },
							  { "7fffffffffffffff", INT64_MAX, nullptr, nullptr },
							  { "-0x8000000000000000", INT64_MIN, nullptr, nullptr },
							  { "0x8000000000000000", INT64_MAX, clamp, "Cannot represent 0x8000000000000000 as a 64-bit signed integer, since the value is too large." },
							  { "-0x8000000000000001", INT64_MIN, clamp, "Cannot represent -0x8000000000000001 as a 64-bit signed integer, since the value is too small." },
							  { "0x", 0, bad, "Invalid hexadecimal notation character \"x\" (U+0078) in string \"0x\"." },
							  { "+1", 0, bad, "Invalid hexadecimal notation character \"+\" (U+002B) in string \"+1\"." },
							  { "1G", 0, bad, "Invalid hexadecimal notation character \"g\" (U+0067) in string \"1G\"." },
					  },
			&String::hex_to_int, "hex_to_int");
}

TEST(StringNumber, BinToInt) {
	const char *clamp = "Condition \"overflow\" is true. Returning: sign == 1 ? 9223372036854775807LL : (-9223372036854775807LL-1)";
	const std::string max_bits = "0b" + std::string(63, '1');
	const std::string min_bits = "-0b1" + std::string(63, '0');
	const std::string too_large = "1" + std::string(63, '0');
	const std::string too_small = "-1" + std::string(62, '0') + "1";
	const std::string too_large_msg = "Cannot represent " + too_large + " as a 64-bit signed integer, since the value is too large.";
	const std::string too_small_msg = "Cannot represent " + too_small + " as a 64-bit signed integer, since the value is too small.";
	check_parse_cases({
							  { "0b101", 5, nullptr, nullptr },
							  { "-0B11", -3, nullptr, nullptr },
							  { "102", 0, nullptr, nullptr },
							  { max_bits.c_str(), INT64_MAX, nullptr, nullptr },
							  { min_bits.c_str(), INT64_MIN, nullptr, nullptr },
							  { too_large.c_str(), INT64_MAX, clamp, too_large_msg.c_str() },
							  { too_small.c_str(), INT64_MIN, clamp, too_small_msg.c_str() },
					  },
			&String::bin_to_int, "bin_to_int");
}

TEST(StringNumber, ValidIntAndNumeric) {
	struct Case {
		const char *text;
		bool valid_int;
		bool numeric;
	};
	const Case cases[] = {
		{ "", false, false },
		{ "-12", true, true },
		{ "+12", true, false },
		{ "+", false, false },
		{ "-", false, true },
		{ "7", true, true },
		{ "1.0", false, true },
		{ "-1.5", false, true },
		{ "1.2.3", false, false },
		{ "1e5", false, false },
		{ " 1", false, false },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(String(c.text).is_valid_int(), c.valid_int) << c.text;
		EXPECT_EQ(String(c.text).is_numeric(), c.numeric) << c.text;
	}
}

} // namespace
