// The red-black tree containers RBMap and RBSet beside std::map and std::set,
// on the same keys in the same order.

#include "core/templates/rb_map.h"
#include "core/templates/rb_set.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <vector>

// ratio: BM_RBMapInsert BM_StdMapInsert
// ratio: BM_RBMapLookup BM_StdMapLookup
// ratio: BM_RBMapIterate BM_StdMapIterate
// ratio: BM_RBMapErase BM_StdMapErase
// ratio: BM_RBSetInsert BM_StdSetInsert

namespace {

std::vector<int> shuffled_keys(int64_t p_count) {
	std::vector<int> keys((size_t)p_count);
	for (int64_t i = 0; i < p_count; i++) {
		keys[(size_t)i] = (int)(i * 7);
	}
	std::mt19937 rng(12345);
	std::shuffle(keys.begin(), keys.end(), rng);
	return keys;
}

void BM_RBMapInsert(benchmark::State &p_state) {
	const std::vector<int> keys = shuffled_keys(p_state.range(0));
	for (auto _ : p_state) {
		RBMap<int, int> map;
		for (int k : keys) {
			map.insert(k, k);
		}
		benchmark::DoNotOptimize(map.size());
	}
	p_state.SetItemsProcessed(p_state.iterations() * p_state.range(0));
}

void BM_StdMapInsert(benchmark::State &p_state) {
	const std::vector<int> keys = shuffled_keys(p_state.range(0));
	for (auto _ : p_state) {
		std::map<int, int> map;
		for (int k : keys) {
			map.insert_or_assign(k, k);
		}
		benchmark::DoNotOptimize(map.size());
	}
	p_state.SetItemsProcessed(p_state.iterations() * p_state.range(0));
}

void BM_RBMapLookup(benchmark::State &p_state) {
	const std::vector<int> keys = shuffled_keys(p_state.range(0));
	RBMap<int, int> map;
	for (int k : keys) {
		map.insert(k, k);
	}
	for (auto _ : p_state) {
		int64_t sum = 0;
		for (int k : keys) {
			// Every other probe misses by one.
			if (const RBMap<int, int>::Element *e = map.find(k + (k & 1))) {
				sum += e->value();
			}
		}
		benchmark::DoNotOptimize(sum);
	}
	p_state.SetItemsProcessed(p_state.iterations() * p_state.range(0));
}

void BM_StdMapLookup(benchmark::State &p_state) {
	const std::vector<int> keys = shuffled_keys(p_state.range(0));
	std::map<int, int> map;
	for (int k : keys) {
		map.insert_or_assign(k, k);
	}
	for (auto _ : p_state) {
		int64_t sum = 0;
		for (int k : keys) {
			const auto it = map.find(k + (k & 1));
			if (it != map.end()) {
				sum += it->second;
			}
		}
		benchmark::DoNotOptimize(sum);
	}
	p_state.SetItemsProcessed(p_state.iterations() * p_state.range(0));
}

void BM_RBMapIterate(benchmark::State &p_state) {
	const std::vector<int> keys = shuffled_keys(p_state.range(0));
	RBMap<int, int> map;
	for (int k : keys) {
		map.insert(k, k);
	}
	for (auto _ : p_state) {
		int64_t sum = 0;
		for (const KeyValue<int, int> &kv : map) {
			sum += kv.value;
		}
		benchmark::DoNotOptimize(sum);
	}
	p_state.SetItemsProcessed(p_state.iterations() * p_state.range(0));
}

void BM_StdMapIterate(benchmark::State &p_state) {
	const std::vector<int> keys = shuffled_keys(p_state.range(0));
	std::map<int, int> map;
	for (int k : keys) {
		map.insert_or_assign(k, k);
	}
	for (auto _ : p_state) {
		int64_t sum = 0;
		for (const auto &kv : map) {
			sum += kv.second;
		}
		benchmark::DoNotOptimize(sum);
	}
	p_state.SetItemsProcessed(p_state.iterations() * p_state.range(0));
}

void BM_RBMapErase(benchmark::State &p_state) {
	const std::vector<int> keys = shuffled_keys(p_state.range(0));
	for (auto _ : p_state) {
		p_state.PauseTiming();
		RBMap<int, int> map;
		for (int k : keys) {
			map.insert(k, k);
		}
		p_state.ResumeTiming();
		for (size_t i = keys.size(); i-- > 0;) {
			map.erase(keys[i]);
		}
		benchmark::DoNotOptimize(map.size());
	}
	p_state.SetItemsProcessed(p_state.iterations() * p_state.range(0));
}

void BM_StdMapErase(benchmark::State &p_state) {
	const std::vector<int> keys = shuffled_keys(p_state.range(0));
	for (auto _ : p_state) {
		p_state.PauseTiming();
		std::map<int, int> map;
		for (int k : keys) {
			map.insert_or_assign(k, k);
		}
		p_state.ResumeTiming();
		for (size_t i = keys.size(); i-- > 0;) {
			map.erase(keys[i]);
		}
		benchmark::DoNotOptimize(map.size());
	}
	p_state.SetItemsProcessed(p_state.iterations() * p_state.range(0));
}

void BM_RBSetInsert(benchmark::State &p_state) {
	const std::vector<int> keys = shuffled_keys(p_state.range(0));
	for (auto _ : p_state) {
		RBSet<int> set;
		for (int k : keys) {
			set.insert(k);
		}
		benchmark::DoNotOptimize(set.size());
	}
	p_state.SetItemsProcessed(p_state.iterations() * p_state.range(0));
}

void BM_StdSetInsert(benchmark::State &p_state) {
	const std::vector<int> keys = shuffled_keys(p_state.range(0));
	for (auto _ : p_state) {
		std::set<int> set;
		for (int k : keys) {
			set.insert(k);
		}
		benchmark::DoNotOptimize(set.size());
	}
	p_state.SetItemsProcessed(p_state.iterations() * p_state.range(0));
}

} // namespace

BENCHMARK(BM_RBMapInsert)->Arg(1000)->Arg(100000);
BENCHMARK(BM_StdMapInsert)->Arg(1000)->Arg(100000);
BENCHMARK(BM_RBMapLookup)->Arg(1000)->Arg(100000);
BENCHMARK(BM_StdMapLookup)->Arg(1000)->Arg(100000);
BENCHMARK(BM_RBMapIterate)->Arg(1000)->Arg(100000);
BENCHMARK(BM_StdMapIterate)->Arg(1000)->Arg(100000);
BENCHMARK(BM_RBMapErase)->Arg(1000)->Arg(100000);
BENCHMARK(BM_StdMapErase)->Arg(1000)->Arg(100000);
BENCHMARK(BM_RBSetInsert)->Arg(1000)->Arg(100000);
BENCHMARK(BM_StdSetInsert)->Arg(1000)->Arg(100000);

BENCHMARK_MAIN();
