// Searching and replacing in a String beside std::u32string doing the same.

#include "core/string/ustring.h"

#include <benchmark/benchmark.h>

#include <string>

// ratio: BM_FindChar_Orvex BM_FindChar_U32String
// ratio: BM_RFindChar_Orvex BM_RFindChar_U32String
// ratio: BM_ReplaceChar_Orvex BM_ReplaceChar_U32String
// ratio: BM_Find_Orvex BM_Find_U32String
// ratio: BM_RFind_Orvex BM_RFind_U32String

namespace {

// p_length code points of text with a '#' every 64.
std::u32string make_text(int64_t p_length) {
	std::u32string s;
	for (int64_t i = 0; i < p_length; i++) {
		s += (i % 64 == 63) ? U'#' : (char32_t)(U'a' + i % 26);
	}
	return s;
}

void BM_FindChar_Orvex(benchmark::State &p_state) {
	const std::u32string text = make_text(p_state.range(0));
	const String s(text.c_str());
	for (auto _ : p_state) {
		int64_t count = 0;
		for (int pos = s.find_char('#'); pos != -1; pos = s.find_char('#', pos + 1)) {
			count++;
		}
		benchmark::DoNotOptimize(count);
	}
	p_state.SetItemsProcessed(p_state.iterations() * p_state.range(0));
}

void BM_FindChar_U32String(benchmark::State &p_state) {
	const std::u32string text = make_text(p_state.range(0));
	for (auto _ : p_state) {
		int64_t count = 0;
		for (size_t pos = text.find(U'#'); pos != std::u32string::npos; pos = text.find(U'#', pos + 1)) {
			count++;
		}
		benchmark::DoNotOptimize(count);
	}
	p_state.SetItemsProcessed(p_state.iterations() * p_state.range(0));
}

void BM_RFindChar_Orvex(benchmark::State &p_state) {
	const std::u32string text = make_text(p_state.range(0));
	const String s(text.c_str());
	for (auto _ : p_state) {
		int64_t count = 0;
		for (int pos = s.rfind_char('#', s.length() - 1); pos > 0; pos = s.rfind_char('#', pos - 1)) {
			count++;
		}
		benchmark::DoNotOptimize(count);
	}
	p_state.SetItemsProcessed(p_state.iterations() * p_state.range(0));
}

void BM_RFindChar_U32String(benchmark::State &p_state) {
	const std::u32string text = make_text(p_state.range(0));
	for (auto _ : p_state) {
		int64_t count = 0;
		for (size_t pos = text.rfind(U'#'); pos != std::u32string::npos && pos > 0; pos = text.rfind(U'#', pos - 1)) {
			count++;
		}
		benchmark::DoNotOptimize(count);
	}
	p_state.SetItemsProcessed(p_state.iterations() * p_state.range(0));
}

void BM_ReplaceChar_Orvex(benchmark::State &p_state) {
	const std::u32string text = make_text(p_state.range(0));
	const String s(text.c_str());
	for (auto _ : p_state) {
		const String r = s.replace_char('#', '-');
		benchmark::DoNotOptimize(r.ptr());
	}
	p_state.SetItemsProcessed(p_state.iterations() * p_state.range(0));
}

void BM_ReplaceChar_U32String(benchmark::State &p_state) {
	const std::u32string text = make_text(p_state.range(0));
	for (auto _ : p_state) {
		std::u32string r = text;
		for (char32_t &c : r) {
			if (c == U'#') {
				c = U'-';
			}
		}
		benchmark::DoNotOptimize(r.data());
	}
	p_state.SetItemsProcessed(p_state.iterations() * p_state.range(0));
}

void BM_Find_Orvex(benchmark::State &p_state) {
	const std::u32string text = make_text(p_state.range(0));
	const String s(text.c_str());
	const String key = U"xyz#";
	for (auto _ : p_state) {
		int64_t count = 0;
		for (int pos = s.find(key); pos != -1; pos = s.find(key, pos + 1)) {
			count++;
		}
		benchmark::DoNotOptimize(count);
	}
	p_state.SetItemsProcessed(p_state.iterations() * p_state.range(0));
}

void BM_Find_U32String(benchmark::State &p_state) {
	const std::u32string text = make_text(p_state.range(0));
	const std::u32string key = U"xyz#";
	for (auto _ : p_state) {
		int64_t count = 0;
		for (size_t pos = text.find(key); pos != std::u32string::npos; pos = text.find(key, pos + 1)) {
			count++;
		}
		benchmark::DoNotOptimize(count);
	}
	p_state.SetItemsProcessed(p_state.iterations() * p_state.range(0));
}

void BM_RFind_Orvex(benchmark::State &p_state) {
	const std::u32string text = make_text(p_state.range(0));
	const String s(text.c_str());
	const String key = U"xyz#";
	for (auto _ : p_state) {
		int64_t count = 0;
		for (int pos = s.rfind(key); pos > 0; pos = s.rfind(key, pos - 1)) {
			count++;
		}
		benchmark::DoNotOptimize(count);
	}
	p_state.SetItemsProcessed(p_state.iterations() * p_state.range(0));
}

void BM_RFind_U32String(benchmark::State &p_state) {
	const std::u32string text = make_text(p_state.range(0));
	const std::u32string key = U"xyz#";
	for (auto _ : p_state) {
		int64_t count = 0;
		for (size_t pos = text.rfind(key); pos != std::u32string::npos && pos > 0; pos = text.rfind(key, pos - 1)) {
			count++;
		}
		benchmark::DoNotOptimize(count);
	}
	p_state.SetItemsProcessed(p_state.iterations() * p_state.range(0));
}

} // namespace

BENCHMARK(BM_FindChar_Orvex)->Arg(64)->Arg(65536);
BENCHMARK(BM_FindChar_U32String)->Arg(64)->Arg(65536);
BENCHMARK(BM_RFindChar_Orvex)->Arg(64)->Arg(65536);
BENCHMARK(BM_RFindChar_U32String)->Arg(64)->Arg(65536);
BENCHMARK(BM_ReplaceChar_Orvex)->Arg(64)->Arg(65536);
BENCHMARK(BM_ReplaceChar_U32String)->Arg(64)->Arg(65536);

BENCHMARK(BM_Find_Orvex)->Arg(64)->Arg(65536);
BENCHMARK(BM_Find_U32String)->Arg(64)->Arg(65536);
BENCHMARK(BM_RFind_Orvex)->Arg(64)->Arg(65536);
BENCHMARK(BM_RFind_U32String)->Arg(64)->Arg(65536);

BENCHMARK_MAIN();
