// Hash maps against std::unordered_map and absl::flat_hash_map: insert, find
// (hit and miss), erase and iterate, with int and String keys at 10, 1k and 1M
// elements. Every map of String keys uses the engine's String hash, so the
// containers are compared, not the hash functions. Also LocalVector against
// std::vector for push_back.
//
// ratio: BM_Insert<OrvexHashMap,int> BM_Insert<AbslFlatHashMap,int>
// ratio: BM_Insert<OrvexAHashMap,int> BM_Insert<AbslFlatHashMap,int>
// ratio: BM_Insert<OrvexHashMap,String> BM_Insert<AbslFlatHashMap,String>
// ratio: BM_Insert<OrvexAHashMap,String> BM_Insert<AbslFlatHashMap,String>
// ratio: BM_FindHit<OrvexHashMap,int> BM_FindHit<AbslFlatHashMap,int>
// ratio: BM_FindHit<OrvexAHashMap,int> BM_FindHit<AbslFlatHashMap,int>
// ratio: BM_FindHit<OrvexHashMap,String> BM_FindHit<AbslFlatHashMap,String>
// ratio: BM_FindHit<OrvexAHashMap,String> BM_FindHit<AbslFlatHashMap,String>
// ratio: BM_FindMiss<OrvexHashMap,int> BM_FindMiss<AbslFlatHashMap,int>
// ratio: BM_FindMiss<OrvexAHashMap,int> BM_FindMiss<AbslFlatHashMap,int>
// ratio: BM_FindMiss<OrvexHashMap,String> BM_FindMiss<AbslFlatHashMap,String>
// ratio: BM_FindMiss<OrvexAHashMap,String> BM_FindMiss<AbslFlatHashMap,String>
// ratio: BM_Erase<OrvexHashMap,int> BM_Erase<AbslFlatHashMap,int>
// ratio: BM_Erase<OrvexAHashMap,int> BM_Erase<AbslFlatHashMap,int>
// ratio: BM_Erase<OrvexHashMap,String> BM_Erase<AbslFlatHashMap,String>
// ratio: BM_Erase<OrvexAHashMap,String> BM_Erase<AbslFlatHashMap,String>
// ratio: BM_Iterate<OrvexHashMap,int> BM_Iterate<AbslFlatHashMap,int>
// ratio: BM_Iterate<OrvexAHashMap,int> BM_Iterate<AbslFlatHashMap,int>
// ratio: BM_Iterate<OrvexHashMap,String> BM_Iterate<AbslFlatHashMap,String>
// ratio: BM_Iterate<OrvexAHashMap,String> BM_Iterate<AbslFlatHashMap,String>
// ratio: BM_LocalVectorPushBack BM_StdVectorPushBack

#include "core/string/ustring.h"
#include "core/templates/a_hash_map.h"
#include "core/templates/hash_map.h"
#include "core/templates/local_vector.h"

#include <absl/container/flat_hash_map.h>
#include <benchmark/benchmark.h>

#include <unordered_map>
#include <vector>

namespace {

struct StringHasher {
	size_t operator()(const String &p_str) const { return p_str.hash(); }
};

// Distinct keys, spread over the key space; the misses are disjoint from the hits.
template <typename K>
K make_key(uint32_t p_i);

template <>
int make_key<int>(uint32_t p_i) {
	return (int)((p_i * 2654435761u) & 0x7FFFFFFF);
}

template <>
String make_key<String>(uint32_t p_i) {
	return String("key_") + String::num_int64(p_i * 2654435761u);
}

template <typename K>
const std::vector<K> &keys(size_t p_count, bool p_miss) {
	static std::unordered_map<size_t, std::vector<K>> cache[2];
	std::vector<K> &v = cache[p_miss][p_count];
	if (v.empty()) {
		v.reserve(p_count);
		for (size_t i = 0; i < p_count; i++) {
			// Misses: keys whose integer source lies above every hit's.
			v.push_back(make_key<K>((uint32_t)(p_miss ? i + 0x40000000 : i)));
		}
	}
	return v;
}

template <typename K>
struct OrvexHashMap {
	HashMap<K, int> m;
	void insert(const K &p_key, int p_value) { m.insert(p_key, p_value); }
	bool find(const K &p_key) const { return m.getptr(p_key) != nullptr; }
	void erase(const K &p_key) { m.erase(p_key); }
	int64_t sum() const {
		int64_t s = 0;
		for (const KeyValue<K, int> &kv : m) {
			s += kv.value;
		}
		return s;
	}
};

template <typename K>
struct OrvexAHashMap {
	AHashMap<K, int> m;
	void insert(const K &p_key, int p_value) { m.insert(p_key, p_value); }
	bool find(const K &p_key) const { return m.getptr(p_key) != nullptr; }
	void erase(const K &p_key) { m.erase(p_key); }
	int64_t sum() const {
		int64_t s = 0;
		for (const KeyValue<K, int> &kv : m) {
			s += kv.value;
		}
		return s;
	}
};

template <typename K>
using StdHasher = std::conditional_t<std::is_same_v<K, String>, StringHasher, std::hash<K>>;

template <typename K>
struct StdUnorderedMap {
	std::unordered_map<K, int, StdHasher<K>> m;
	void insert(const K &p_key, int p_value) { m.insert_or_assign(p_key, p_value); }
	bool find(const K &p_key) const { return m.find(p_key) != m.end(); }
	void erase(const K &p_key) { m.erase(p_key); }
	int64_t sum() const {
		int64_t s = 0;
		for (const auto &kv : m) {
			s += kv.second;
		}
		return s;
	}
};

template <typename K>
using AbslHasher = std::conditional_t<std::is_same_v<K, String>, StringHasher, absl::Hash<K>>;

template <typename K>
struct AbslFlatHashMap {
	absl::flat_hash_map<K, int, AbslHasher<K>> m;
	void insert(const K &p_key, int p_value) { m.insert_or_assign(p_key, p_value); }
	bool find(const K &p_key) const { return m.find(p_key) != m.end(); }
	void erase(const K &p_key) { m.erase(p_key); }
	int64_t sum() const {
		int64_t s = 0;
		for (const auto &kv : m) {
			s += kv.second;
		}
		return s;
	}
};

// Maps built per timed batch: enough maps that a batch of small ones is not
// dominated by pausing the timer.
size_t batch_for(size_t p_count) {
	return p_count >= 10000 ? 1 : 10000 / p_count;
}

template <template <typename> class M, typename K>
void BM_Insert(benchmark::State &state) {
	const size_t n = (size_t)state.range(0);
	const std::vector<K> &k = keys<K>(n, false);
	for (auto _ : state) {
		M<K> map;
		for (size_t i = 0; i < n; i++) {
			map.insert(k[i], (int)i);
		}
		benchmark::DoNotOptimize(map);
	}
	state.SetItemsProcessed((int64_t)state.iterations() * (int64_t)n);
}

template <template <typename> class M, typename K>
void BM_FindHit(benchmark::State &state) {
	const size_t n = (size_t)state.range(0);
	const std::vector<K> &k = keys<K>(n, false);
	M<K> map;
	for (size_t i = 0; i < n; i++) {
		map.insert(k[i], (int)i);
	}
	for (auto _ : state) {
		size_t found = 0;
		for (size_t i = 0; i < n; i++) {
			found += map.find(k[i]);
		}
		benchmark::DoNotOptimize(found);
	}
	state.SetItemsProcessed((int64_t)state.iterations() * (int64_t)n);
}

template <template <typename> class M, typename K>
void BM_FindMiss(benchmark::State &state) {
	const size_t n = (size_t)state.range(0);
	const std::vector<K> &k = keys<K>(n, false);
	const std::vector<K> &miss = keys<K>(n, true);
	M<K> map;
	for (size_t i = 0; i < n; i++) {
		map.insert(k[i], (int)i);
	}
	for (auto _ : state) {
		size_t found = 0;
		for (size_t i = 0; i < n; i++) {
			found += map.find(miss[i]);
		}
		benchmark::DoNotOptimize(found);
	}
	state.SetItemsProcessed((int64_t)state.iterations() * (int64_t)n);
}

template <template <typename> class M, typename K>
void BM_Erase(benchmark::State &state) {
	const size_t n = (size_t)state.range(0);
	const size_t batch = batch_for(n);
	const std::vector<K> &k = keys<K>(n, false);
	std::vector<M<K>> maps(batch);
	for (auto _ : state) {
		state.PauseTiming();
		for (M<K> &map : maps) {
			for (size_t i = 0; i < n; i++) {
				map.insert(k[i], (int)i);
			}
		}
		state.ResumeTiming();
		for (M<K> &map : maps) {
			for (size_t i = 0; i < n; i++) {
				map.erase(k[i]);
			}
		}
	}
	state.SetItemsProcessed((int64_t)state.iterations() * (int64_t)(n * batch));
}

template <template <typename> class M, typename K>
void BM_Iterate(benchmark::State &state) {
	const size_t n = (size_t)state.range(0);
	const std::vector<K> &k = keys<K>(n, false);
	M<K> map;
	for (size_t i = 0; i < n; i++) {
		map.insert(k[i], (int)i);
	}
	for (auto _ : state) {
		benchmark::DoNotOptimize(map.sum());
	}
	state.SetItemsProcessed((int64_t)state.iterations() * (int64_t)n);
}

// Named without the space of the template argument list, so that the ratio
// lines below can name them.
#define HASH_MAP_BENCH(m_op, m_map, m_key) \
	BENCHMARK_TEMPLATE(m_op, m_map, m_key)->Name(#m_op "<" #m_map "," #m_key ">")->Arg(10)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond)

#define HASH_MAP_BENCH_ALL(m_op, m_key)              \
	HASH_MAP_BENCH(m_op, OrvexHashMap, m_key);       \
	HASH_MAP_BENCH(m_op, OrvexAHashMap, m_key);      \
	HASH_MAP_BENCH(m_op, StdUnorderedMap, m_key);    \
	HASH_MAP_BENCH(m_op, AbslFlatHashMap, m_key)

HASH_MAP_BENCH_ALL(BM_Insert, int);
HASH_MAP_BENCH_ALL(BM_FindHit, int);
HASH_MAP_BENCH_ALL(BM_FindMiss, int);
HASH_MAP_BENCH_ALL(BM_Erase, int);
HASH_MAP_BENCH_ALL(BM_Iterate, int);
HASH_MAP_BENCH_ALL(BM_Insert, String);
HASH_MAP_BENCH_ALL(BM_FindHit, String);
HASH_MAP_BENCH_ALL(BM_FindMiss, String);
HASH_MAP_BENCH_ALL(BM_Erase, String);
HASH_MAP_BENCH_ALL(BM_Iterate, String);

/* push_back into a fresh vector */

void BM_LocalVectorPushBack(benchmark::State &state) {
	const int n = (int)state.range(0);
	for (auto _ : state) {
		LocalVector<int> v;
		for (int i = 0; i < n; i++) {
			v.push_back(i);
		}
		benchmark::DoNotOptimize(v.ptr());
	}
	state.SetItemsProcessed((int64_t)state.iterations() * n);
}
BENCHMARK(BM_LocalVectorPushBack)->Arg(10)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

void BM_StdVectorPushBack(benchmark::State &state) {
	const int n = (int)state.range(0);
	for (auto _ : state) {
		std::vector<int> v;
		for (int i = 0; i < n; i++) {
			v.push_back(i);
		}
		benchmark::DoNotOptimize(v.data());
	}
	state.SetItemsProcessed((int64_t)state.iterations() * n);
}
BENCHMARK(BM_StdVectorPushBack)->Arg(10)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
