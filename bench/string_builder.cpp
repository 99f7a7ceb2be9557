// Joining many short pieces: StringBuilder against a reserved std::u32string.

#include "core/string/string_builder.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

std::vector<String> make_pieces(int p_count) {
	std::vector<String> pieces;
	pieces.reserve(p_count);
	for (int i = 0; i < p_count; i++) {
		pieces.push_back(String("piece_") + String::num_int64(i));
	}
	return pieces;
}

void BM_StringBuilderJoin(benchmark::State &p_state) {
	const std::vector<String> pieces = make_pieces((int)p_state.range(0));
	for (auto _ : p_state) {
		StringBuilder sb;
		for (const String &piece : pieces) {
			sb.append(piece);
			sb.append(", ");
		}
		String joined = sb.as_string();
		benchmark::DoNotOptimize(joined.ptr());
	}
	p_state.SetItemsProcessed(p_state.iterations() * p_state.range(0) * 2);
}
// ratio: BM_StringBuilderJoin BM_U32StringReservedJoin
BENCHMARK(BM_StringBuilderJoin)->Arg(64)->Arg(4096);

void BM_U32StringReservedJoin(benchmark::State &p_state) {
	const std::vector<String> pieces = make_pieces((int)p_state.range(0));
	for (auto _ : p_state) {
		size_t total = 0;
		for (const String &piece : pieces) {
			total += piece.length() + 2;
		}
		std::u32string joined;
		joined.reserve(total);
		for (const String &piece : pieces) {
			joined.append(piece.get_data(), piece.length());
			joined.append(U", ");
		}
		benchmark::DoNotOptimize(joined.data());
	}
	p_state.SetItemsProcessed(p_state.iterations() * p_state.range(0) * 2);
}
BENCHMARK(BM_U32StringReservedJoin)->Arg(64)->Arg(4096);

} // namespace

BENCHMARK_MAIN();
