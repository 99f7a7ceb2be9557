// String encodings and number text, each beside a well-known library doing
// the same work: ICU for UTF-8, std::u32string for appending, std::to_chars,
// strtod and std::from_chars for numbers.

#include "core/string/ustring.h"

#include <benchmark/benchmark.h>
#include <unicode/ustring.h>

#include <charconv>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

// About 64 KiB of text: plain ASCII, or mixed Latin, CJK and emoji.
std::string make_utf8(bool p_mixed) {
	const char *ascii_words[] = { "the ", "quick ", "brown ", "fox ", "jumps ", "over ", "lazy ", "dogs\n" };
	const char *mixed_words[] = { "caf\xc3\xa9 ", "na\xc3\xafve ", "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e ", "\xf0\x9f\x98\x80 ", "stra\xc3\x9f" "e ", "\xe4\xb8\xad\xe6\x96\x87 ", "plain ", "\xd0\xbc\xd0\xb8\xd1\x80\n" };
	std::string s;
	int i = 0;
	while (s.size() < 65536) {
		s += p_mixed ? mixed_words[i % 8] : ascii_words[i % 8];
		i++;
	}
	return s;
}

void BM_Utf8Decode_Orvex(benchmark::State &p_state) {
	const std::string text = make_utf8(p_state.range(0));
	for (auto _ : p_state) {
		String s;
		s.append_utf8(text.data(), (int64_t)text.size());
		benchmark::DoNotOptimize(s.ptr());
	}
	p_state.SetBytesProcessed(p_state.iterations() * (int64_t)text.size());
}
BENCHMARK(BM_Utf8Decode_Orvex)->Arg(0)->Arg(1)->ArgName("mixed");

// ICU decodes into UTF-16 and then to UTF-32, the form a String holds.
void BM_Utf8Decode_IcuToUtf32(benchmark::State &p_state) {
	const std::string text = make_utf8(p_state.range(0));
	std::vector<UChar> utf16(text.size() + 1);
	std::vector<UChar32> utf32(text.size() + 1);
	for (auto _ : p_state) {
		UErrorCode status = U_ZERO_ERROR;
		int32_t len16 = 0;
		u_strFromUTF8WithSub(utf16.data(), (int32_t)utf16.size(), &len16, text.data(), (int32_t)text.size(), 0xfffd, nullptr, &status);
		int32_t len32 = 0;
		u_strToUTF32(utf32.data(), (int32_t)utf32.size(), &len32, utf16.data(), len16, &status);
		benchmark::DoNotOptimize(utf32.data());
		benchmark::DoNotOptimize(len32);
	}
	p_state.SetBytesProcessed(p_state.iterations() * (int64_t)text.size());
}
BENCHMARK(BM_Utf8Decode_IcuToUtf32)->Arg(0)->Arg(1)->ArgName("mixed");

// ICU's single step, into UTF-16 only.
void BM_Utf8Decode_IcuToUtf16(benchmark::State &p_state) {
	const std::string text = make_utf8(p_state.range(0));
	std::vector<UChar> utf16(text.size() + 1);
	for (auto _ : p_state) {
		UErrorCode status = U_ZERO_ERROR;
		int32_t len16 = 0;
		u_strFromUTF8WithSub(utf16.data(), (int32_t)utf16.size(), &len16, text.data(), (int32_t)text.size(), 0xfffd, nullptr, &status);
		benchmark::DoNotOptimize(utf16.data());
		benchmark::DoNotOptimize(len16);
	}
	p_state.SetBytesProcessed(p_state.iterations() * (int64_t)text.size());
}
BENCHMARK(BM_Utf8Decode_IcuToUtf16)->Arg(0)->Arg(1)->ArgName("mixed");

void BM_Utf8Encode_Orvex(benchmark::State &p_state) {
	const std::string text = make_utf8(p_state.range(0));
	const String s = String::utf8(text.data(), (int64_t)text.size());
	for (auto _ : p_state) {
		CharString cs = s.utf8();
		benchmark::DoNotOptimize(cs.ptr());
	}
	p_state.SetBytesProcessed(p_state.iterations() * (int64_t)text.size());
}
BENCHMARK(BM_Utf8Encode_Orvex)->Arg(0)->Arg(1)->ArgName("mixed");

// ICU from UTF-32: to UTF-16, then to UTF-8 into an exactly sized buffer.
void BM_Utf8Encode_Icu(benchmark::State &p_state) {
	const std::string text = make_utf8(p_state.range(0));
	const String s = String::utf8(text.data(), (int64_t)text.size());
	std::vector<UChar> utf16(text.size() * 2 + 1);
	for (auto _ : p_state) {
		UErrorCode status = U_ZERO_ERROR;
		int32_t len16 = 0;
		u_strFromUTF32(utf16.data(), (int32_t)utf16.size(), &len16, (const UChar32 *)s.ptr(), s.length(), &status);
		int32_t len8 = 0;
		u_strToUTF8(nullptr, 0, &len8, utf16.data(), len16, &status);
		status = U_ZERO_ERROR;
		std::string out(len8, '\0');
		u_strToUTF8(out.data(), len8, &len8, utf16.data(), len16, &status);
		benchmark::DoNotOptimize(out.data());
	}
	p_state.SetBytesProcessed(p_state.iterations() * (int64_t)text.size());
}
BENCHMARK(BM_Utf8Encode_Icu)->Arg(0)->Arg(1)->ArgName("mixed");

/* appending */

void BM_Concat_Orvex(benchmark::State &p_state) {
	const String piece = "piece of text, ";
	for (auto _ : p_state) {
		String s;
		for (int i = 0; i < p_state.range(0); i++) {
			s += piece;
		}
		benchmark::DoNotOptimize(s.ptr());
	}
	p_state.SetItemsProcessed(p_state.iterations() * p_state.range(0));
}
BENCHMARK(BM_Concat_Orvex)->Arg(16)->Arg(4096);

void BM_Concat_U32String(benchmark::State &p_state) {
	const std::u32string piece = U"piece of text, ";
	for (auto _ : p_state) {
		std::u32string s;
		for (int i = 0; i < p_state.range(0); i++) {
			s += piece;
		}
		benchmark::DoNotOptimize(s.data());
	}
	p_state.SetItemsProcessed(p_state.iterations() * p_state.range(0));
}
BENCHMARK(BM_Concat_U32String)->Arg(16)->Arg(4096);

/* number text */

std::vector<double> make_doubles() {
	std::mt19937_64 rng(1);
	std::uniform_real_distribution<double> range(-1000.0, 1000.0);
	std::vector<double> values;
	for (int i = 0; i < 4096; i++) {
		values.push_back(i % 2 ? range(rng) : std::bit_cast<double>(rng() & 0x7fefffffffffffffULL));
	}
	return values;
}

void BM_DoubleToText_OrvexScientific(benchmark::State &p_state) {
	const std::vector<double> values = make_doubles();
	size_t i = 0;
	for (auto _ : p_state) {
		String s = String::num_scientific(values[i++ & 4095]);
		benchmark::DoNotOptimize(s.ptr());
	}
	p_state.SetItemsProcessed(p_state.iterations());
}
// ratio: BM_DoubleToText_OrvexScientific BM_DoubleToText_ToCharsString
BENCHMARK(BM_DoubleToText_OrvexScientific);

// Only the digits, without building a String.
void BM_DoubleToText_ToChars(benchmark::State &p_state) {
	const std::vector<double> values = make_doubles();
	size_t i = 0;
	char buf[64];
	for (auto _ : p_state) {
		std::to_chars_result res = std::to_chars(buf, buf + sizeof(buf), values[i++ & 4095]);
		benchmark::DoNotOptimize(res.ptr);
	}
	p_state.SetItemsProcessed(p_state.iterations());
}
BENCHMARK(BM_DoubleToText_ToChars);

// The same digits, also made into a String, for the cost of the String itself.
void BM_DoubleToText_ToCharsString(benchmark::State &p_state) {
	const std::vector<double> values = make_doubles();
	size_t i = 0;
	char buf[64];
	for (auto _ : p_state) {
		std::to_chars_result res = std::to_chars(buf, buf + sizeof(buf), values[i++ & 4095]);
		String s;
		s.append_ascii(buf, res.ptr - buf);
		benchmark::DoNotOptimize(s.ptr());
	}
	p_state.SetItemsProcessed(p_state.iterations());
}
BENCHMARK(BM_DoubleToText_ToCharsString);

void BM_DoubleToText_OrvexNum(benchmark::State &p_state) {
	const std::vector<double> values = make_doubles();
	size_t i = 0;
	for (auto _ : p_state) {
		String s = String::num(values[i++ & 4095]);
		benchmark::DoNotOptimize(s.ptr());
	}
	p_state.SetItemsProcessed(p_state.iterations());
}
// ratio: BM_DoubleToText_OrvexNum BM_DoubleToText_ToCharsString
BENCHMARK(BM_DoubleToText_OrvexNum);

void BM_DoubleToText_Snprintf17g(benchmark::State &p_state) {
	const std::vector<double> values = make_doubles();
	size_t i = 0;
	char buf[64];
	for (auto _ : p_state) {
		int n = snprintf(buf, sizeof(buf), "%.17g", values[i++ & 4095]);
		benchmark::DoNotOptimize(n);
		benchmark::DoNotOptimize(buf);
	}
	p_state.SetItemsProcessed(p_state.iterations());
}
BENCHMARK(BM_DoubleToText_Snprintf17g);

struct TextSet {
	std::vector<String> strings;
	std::vector<std::string> narrow;
};

TextSet make_texts() {
	TextSet set;
	for (double v : make_doubles()) {
		set.strings.push_back(String::num_scientific(v));
		CharString cs = set.strings.back().ascii();
		set.narrow.emplace_back(cs.get_data(), cs.length());
	}
	return set;
}

void BM_TextToDouble_OrvexToFloat(benchmark::State &p_state) {
	const TextSet set = make_texts();
	size_t i = 0;
	for (auto _ : p_state) {
		double v = set.strings[i++ & 4095].to_float();
		benchmark::DoNotOptimize(v);
	}
	p_state.SetItemsProcessed(p_state.iterations());
}
// ratio: BM_TextToDouble_OrvexToFloat BM_TextToDouble_FromChars
BENCHMARK(BM_TextToDouble_OrvexToFloat);

void BM_TextToDouble_Strtod(benchmark::State &p_state) {
	const TextSet set = make_texts();
	size_t i = 0;
	for (auto _ : p_state) {
		double v = strtod(set.narrow[i++ & 4095].c_str(), nullptr);
		benchmark::DoNotOptimize(v);
	}
	p_state.SetItemsProcessed(p_state.iterations());
}
BENCHMARK(BM_TextToDouble_Strtod);

void BM_TextToDouble_FromChars(benchmark::State &p_state) {
	const TextSet set = make_texts();
	size_t i = 0;
	for (auto _ : p_state) {
		const std::string &s = set.narrow[i++ & 4095];
		double v = 0;
		std::from_chars(s.data(), s.data() + s.size(), v);
		benchmark::DoNotOptimize(v);
	}
	p_state.SetItemsProcessed(p_state.iterations());
}
BENCHMARK(BM_TextToDouble_FromChars);

void BM_TextToInt_Orvex(benchmark::State &p_state) {
	std::mt19937_64 rng(3);
	std::vector<String> texts;
	std::vector<std::string> narrow;
	for (int i = 0; i < 4096; i++) {
		const int64_t v = (int64_t)(rng() >> (rng() % 64));
		texts.push_back(String::num_int64(i % 2 ? v : -v));
	}
	size_t i = 0;
	for (auto _ : p_state) {
		int64_t v = texts[i++ & 4095].to_int();
		benchmark::DoNotOptimize(v);
	}
	p_state.SetItemsProcessed(p_state.iterations());
}
BENCHMARK(BM_TextToInt_Orvex);

void BM_TextToInt_Strtoll(benchmark::State &p_state) {
	std::mt19937_64 rng(3);
	std::vector<std::string> texts;
	for (int i = 0; i < 4096; i++) {
		const int64_t v = (int64_t)(rng() >> (rng() % 64));
		texts.push_back(std::to_string(i % 2 ? v : -v));
	}
	size_t i = 0;
	for (auto _ : p_state) {
		long long v = strtoll(texts[i++ & 4095].c_str(), nullptr, 10);
		benchmark::DoNotOptimize(v);
	}
	p_state.SetItemsProcessed(p_state.iterations());
}
BENCHMARK(BM_TextToInt_Strtoll);

} // namespace

// Wildcard patterns that make a backtracking matcher explode.
static void BM_MatchPathological_Orvex(benchmark::State &p_state) {
	const String as = String("a").repeat(20000);
	const String stars = String("*a").repeat(100000);
	const String as5 = as.repeat(5);
	for (auto _ : p_state) {
		benchmark::DoNotOptimize(as.match("*a*a*a*a*a*a*a*a*b"));
		benchmark::DoNotOptimize(as.matchn("*A*A*A*A*A*A*A*A*B"));
		benchmark::DoNotOptimize(as5.match(stars));
	}
}
BENCHMARK(BM_MatchPathological_Orvex)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
