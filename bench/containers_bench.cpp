// Array and Dictionary against std::vector and std::unordered_map of a
// comparable std::variant value: Array append, iteration and sort; Dictionary
// insertion and lookup with int and String keys. The peers hold the same
// values (integers, or texts for String keys) in a tagged union of similar
// kinds, so the comparison is of the containers and their value types.
// Dictionary keys are random (not a stride the peer's identity hash would
// spread evenly) and lookups probe them in a shuffled order.
//
// ratio: BM_ArrayAppend BM_StdVectorAppend
// ratio: BM_ArrayIterate BM_StdVectorIterate
// ratio: BM_ArraySort BM_StdVectorSort
// ratio: BM_DictionaryInsertInt BM_StdMapInsertInt
// ratio: BM_DictionaryLookupInt BM_StdMapLookupInt
// ratio: BM_DictionaryInsertString BM_StdMapInsertString
// ratio: BM_DictionaryLookupString BM_StdMapLookupString

#include "bench/bench_main.h"
#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

namespace {

// The peer value: nil, bool, int, float or text.
typedef std::variant<std::monostate, bool, int64_t, double, std::string> StdValue;

int64_t scrambled(int64_t p_i) {
	return (int64_t)(((uint64_t)p_i * 2654435761u) % 1000003);
}

/* Array vs std::vector */

void BM_ArrayAppend(benchmark::State &state) {
	const int64_t n = state.range(0);
	for (auto _ : state) {
		Array a;
		for (int64_t i = 0; i < n; i++) {
			a.push_back(i);
		}
		benchmark::DoNotOptimize(a.size());
	}
	state.SetItemsProcessed(state.iterations() * n);
}

void BM_StdVectorAppend(benchmark::State &state) {
	const int64_t n = state.range(0);
	for (auto _ : state) {
		std::vector<StdValue> a;
		for (int64_t i = 0; i < n; i++) {
			a.push_back(i);
		}
		benchmark::DoNotOptimize(a.size());
	}
	state.SetItemsProcessed(state.iterations() * n);
}

void BM_ArrayIterate(benchmark::State &state) {
	const int64_t n = state.range(0);
	Array a;
	for (int64_t i = 0; i < n; i++) {
		a.push_back(i);
	}
	const Array &view = a;
	for (auto _ : state) {
		int64_t sum = 0;
		for (const Variant &v : view) {
			sum += (int64_t)v;
		}
		benchmark::DoNotOptimize(sum);
	}
	state.SetItemsProcessed(state.iterations() * n);
}

void BM_StdVectorIterate(benchmark::State &state) {
	const int64_t n = state.range(0);
	std::vector<StdValue> a;
	for (int64_t i = 0; i < n; i++) {
		a.push_back(i);
	}
	for (auto _ : state) {
		int64_t sum = 0;
		for (const StdValue &v : a) {
			if (const int64_t *p = std::get_if<int64_t>(&v)) {
				sum += *p;
			}
		}
		benchmark::DoNotOptimize(sum);
	}
	state.SetItemsProcessed(state.iterations() * n);
}

void BM_ArraySort(benchmark::State &state) {
	const int64_t n = state.range(0);
	Array source;
	for (int64_t i = 0; i < n; i++) {
		source.push_back(scrambled(i));
	}
	for (auto _ : state) {
		state.PauseTiming();
		Array a = source.duplicate();
		state.ResumeTiming();
		a.sort();
		benchmark::DoNotOptimize(a.size());
	}
	state.SetItemsProcessed(state.iterations() * n);
}

void BM_StdVectorSort(benchmark::State &state) {
	const int64_t n = state.range(0);
	std::vector<StdValue> source;
	for (int64_t i = 0; i < n; i++) {
		source.push_back(scrambled(i));
	}
	for (auto _ : state) {
		state.PauseTiming();
		std::vector<StdValue> a = source;
		state.ResumeTiming();
		std::sort(a.begin(), a.end());
		benchmark::DoNotOptimize(a.size());
	}
	state.SetItemsProcessed(state.iterations() * n);
}

/* Dictionary vs std::unordered_map */

// n distinct random integer keys, the same for every run of one size.
const std::vector<int64_t> &random_int_keys(int64_t p_count) {
	static std::unordered_map<int64_t, std::vector<int64_t>> cache;
	std::vector<int64_t> &keys = cache[p_count];
	if (keys.empty()) {
		std::mt19937_64 rng(0x5eed0000u + (uint64_t)p_count);
		std::unordered_map<int64_t, bool> seen;
		while ((int64_t)keys.size() < p_count) {
			const int64_t key = (int64_t)(rng() >> 1);
			if (seen.emplace(key, true).second) {
				keys.push_back(key);
			}
		}
	}
	return keys;
}

// The positions 0 to n-1 in a fixed random order: the order of the lookups.
const std::vector<int64_t> &probe_order(int64_t p_count) {
	static std::unordered_map<int64_t, std::vector<int64_t>> cache;
	std::vector<int64_t> &order = cache[p_count];
	if (order.empty()) {
		for (int64_t i = 0; i < p_count; i++) {
			order.push_back(i);
		}
		std::mt19937_64 rng(0x0bde0000u + (uint64_t)p_count);
		std::shuffle(order.begin(), order.end(), rng);
	}
	return order;
}

std::string std_key(int64_t p_key) {
	return "key_" + std::to_string(p_key);
}

String engine_key(int64_t p_key) {
	return String("key_") + String::num_int64(p_key);
}

void BM_DictionaryInsertInt(benchmark::State &state) {
	const int64_t n = state.range(0);
	const std::vector<int64_t> &keys = random_int_keys(n);
	for (auto _ : state) {
		Dictionary d;
		for (int64_t i = 0; i < n; i++) {
			d[keys[i]] = i;
		}
		benchmark::DoNotOptimize(d.size());
	}
	state.SetItemsProcessed(state.iterations() * n);
}

void BM_StdMapInsertInt(benchmark::State &state) {
	const int64_t n = state.range(0);
	const std::vector<int64_t> &keys = random_int_keys(n);
	for (auto _ : state) {
		std::unordered_map<int64_t, StdValue> d;
		for (int64_t i = 0; i < n; i++) {
			d[keys[i]] = i;
		}
		benchmark::DoNotOptimize(d.size());
	}
	state.SetItemsProcessed(state.iterations() * n);
}

void BM_DictionaryLookupInt(benchmark::State &state) {
	const int64_t n = state.range(0);
	const std::vector<int64_t> &keys = random_int_keys(n);
	const std::vector<int64_t> &order = probe_order(n);
	Dictionary d;
	for (int64_t i = 0; i < n; i++) {
		d[keys[i]] = i;
	}
	std::vector<Variant> probes;
	for (int64_t i = 0; i < n; i++) {
		probes.push_back(keys[order[i]]);
	}
	const Dictionary &view = d;
	for (auto _ : state) {
		int64_t sum = 0;
		for (int64_t i = 0; i < n; i++) {
			const Variant *v = view.getptr(probes[i]);
			sum += v ? (int64_t)*v : 0;
		}
		benchmark::DoNotOptimize(sum);
	}
	state.SetItemsProcessed(state.iterations() * n);
}

void BM_StdMapLookupInt(benchmark::State &state) {
	const int64_t n = state.range(0);
	const std::vector<int64_t> &keys = random_int_keys(n);
	const std::vector<int64_t> &order = probe_order(n);
	std::unordered_map<int64_t, StdValue> d;
	for (int64_t i = 0; i < n; i++) {
		d[keys[i]] = i;
	}
	std::vector<int64_t> probes;
	for (int64_t i = 0; i < n; i++) {
		probes.push_back(keys[order[i]]);
	}
	for (auto _ : state) {
		int64_t sum = 0;
		for (int64_t i = 0; i < n; i++) {
			auto it = d.find(probes[i]);
			sum += it != d.end() ? std::get<int64_t>(it->second) : 0;
		}
		benchmark::DoNotOptimize(sum);
	}
	state.SetItemsProcessed(state.iterations() * n);
}

void BM_DictionaryInsertString(benchmark::State &state) {
	const int64_t n = state.range(0);
	const std::vector<int64_t> &ints = random_int_keys(n);
	std::vector<Variant> keys;
	for (int64_t i = 0; i < n; i++) {
		keys.push_back(engine_key(ints[i]));
	}
	for (auto _ : state) {
		Dictionary d;
		for (int64_t i = 0; i < n; i++) {
			d[keys[i]] = i;
		}
		benchmark::DoNotOptimize(d.size());
	}
	state.SetItemsProcessed(state.iterations() * n);
}

void BM_StdMapInsertString(benchmark::State &state) {
	const int64_t n = state.range(0);
	const std::vector<int64_t> &ints = random_int_keys(n);
	std::vector<std::string> keys;
	for (int64_t i = 0; i < n; i++) {
		keys.push_back(std_key(ints[i]));
	}
	for (auto _ : state) {
		std::unordered_map<std::string, StdValue> d;
		for (int64_t i = 0; i < n; i++) {
			d[keys[i]] = i;
		}
		benchmark::DoNotOptimize(d.size());
	}
	state.SetItemsProcessed(state.iterations() * n);
}

void BM_DictionaryLookupString(benchmark::State &state) {
	const int64_t n = state.range(0);
	const std::vector<int64_t> &ints = random_int_keys(n);
	const std::vector<int64_t> &order = probe_order(n);
	Dictionary d;
	for (int64_t i = 0; i < n; i++) {
		d[engine_key(ints[i])] = i;
	}
	// Fresh key values with the same texts: the lookup hashes the text.
	std::vector<Variant> probes;
	for (int64_t i = 0; i < n; i++) {
		probes.push_back(engine_key(ints[order[i]]));
	}
	const Dictionary &view = d;
	for (auto _ : state) {
		int64_t sum = 0;
		for (int64_t i = 0; i < n; i++) {
			const Variant *v = view.getptr(probes[i]);
			sum += v ? (int64_t)*v : 0;
		}
		benchmark::DoNotOptimize(sum);
	}
	state.SetItemsProcessed(state.iterations() * n);
}

void BM_StdMapLookupString(benchmark::State &state) {
	const int64_t n = state.range(0);
	const std::vector<int64_t> &ints = random_int_keys(n);
	const std::vector<int64_t> &order = probe_order(n);
	std::unordered_map<std::string, StdValue> d;
	for (int64_t i = 0; i < n; i++) {
		d[std_key(ints[i])] = i;
	}
	std::vector<std::string> probes;
	for (int64_t i = 0; i < n; i++) {
		probes.push_back(std_key(ints[order[i]]));
	}
	for (auto _ : state) {
		int64_t sum = 0;
		for (int64_t i = 0; i < n; i++) {
			auto it = d.find(probes[i]);
			sum += it != d.end() ? std::get<int64_t>(it->second) : 0;
		}
		benchmark::DoNotOptimize(sum);
	}
	state.SetItemsProcessed(state.iterations() * n);
}

} // namespace

BENCHMARK(BM_ArrayAppend)->Arg(1000)->Arg(100000);
BENCHMARK(BM_StdVectorAppend)->Arg(1000)->Arg(100000);
BENCHMARK(BM_ArrayIterate)->Arg(1000)->Arg(100000);
BENCHMARK(BM_StdVectorIterate)->Arg(1000)->Arg(100000);
BENCHMARK(BM_ArraySort)->Arg(1000)->Arg(100000);
BENCHMARK(BM_StdVectorSort)->Arg(1000)->Arg(100000);
BENCHMARK(BM_DictionaryInsertInt)->Arg(1000)->Arg(100000);
BENCHMARK(BM_StdMapInsertInt)->Arg(1000)->Arg(100000);
BENCHMARK(BM_DictionaryLookupInt)->Arg(1000)->Arg(100000);
BENCHMARK(BM_StdMapLookupInt)->Arg(1000)->Arg(100000);
BENCHMARK(BM_DictionaryInsertString)->Arg(1000)->Arg(100000);
BENCHMARK(BM_StdMapInsertString)->Arg(1000)->Arg(100000);
BENCHMARK(BM_DictionaryLookupString)->Arg(1000)->Arg(100000);
BENCHMARK(BM_StdMapLookupString)->Arg(1000)->Arg(100000);

int main(int argc, char **argv) {
	StringName::setup();
	// Sorting compares through the operator table.
	Variant::register_types();
	return bench_main::run_benchmarks(argc, argv);
}
