// Growth, sorting and search of the engine's arrays beside std::vector and Lua
// 5.4 tables. Each side works through its container's own interface from C++:
// the engine's `Array` (values of any type) and `PackedFloat32Array`
// (`Vector<float>`, what the packed arrays' methods run), std::vector of the
// same element, and a Lua table through Lua's C API (lua_rawseti to append,
// the library's table.sort, lua_rawgeti to scan). Inputs are the same
// pseudo-random numbers on every side; /N is the element count.

#include "bench/bench_main.h"
#include "core/templates/vector.h"
#include "core/variant/array.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

// ratio: BM_ArrayAppend BM_StdVectorAppendInt64
// ratio: BM_ArrayAppend BM_LuaTableAppendInt
// ratio: BM_ArraySort BM_StdSortInt64
// ratio: BM_ArraySort BM_LuaTableSortInt
// ratio: BM_PackedFloat32Append BM_StdVectorAppendFloat
// ratio: BM_PackedFloat32Append BM_LuaTableAppendFloat
// ratio: BM_PackedFloat32Sort BM_StdSortFloat
// ratio: BM_PackedFloat32Sort BM_LuaTableSortFloat
// ratio: BM_PackedFloat32Find BM_StdFindFloat
// ratio: BM_PackedFloat32Find BM_LuaTableFindFloat

namespace {

std::vector<int64_t> random_ints(int64_t p_count) {
	std::mt19937_64 rng(38);
	std::vector<int64_t> values(p_count);
	for (int64_t &v : values) {
		v = (int64_t)(rng() % 1000000);
	}
	return values;
}

std::vector<float> random_floats(int64_t p_count) {
	std::mt19937 rng(38);
	std::uniform_real_distribution<float> dist(-1000.0f, 1000.0f);
	std::vector<float> values(p_count);
	for (float &v : values) {
		v = dist(rng);
	}
	return values;
}

// A value that none of the random floats equals: a search scans every element.
constexpr float ABSENT = 5000.0f;

struct LuaState {
	lua_State *L = luaL_newstate();
	LuaState() { luaL_openlibs(L); }
	~LuaState() { lua_close(L); }
};

/* Array: values of any type. */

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

void BM_StdVectorAppendInt64(benchmark::State &state) {
	const int64_t n = state.range(0);
	for (auto _ : state) {
		std::vector<int64_t> v;
		for (int64_t i = 0; i < n; i++) {
			v.push_back(i);
		}
		benchmark::DoNotOptimize(v.data());
	}
	state.SetItemsProcessed(state.iterations() * n);
}

void BM_LuaTableAppendInt(benchmark::State &state) {
	const int64_t n = state.range(0);
	LuaState lua;
	for (auto _ : state) {
		lua_newtable(lua.L);
		for (int64_t i = 0; i < n; i++) {
			lua_pushinteger(lua.L, i);
			lua_rawseti(lua.L, -2, i + 1);
		}
		benchmark::DoNotOptimize(lua_rawlen(lua.L, -1));
		lua_pop(lua.L, 1);
	}
	state.SetItemsProcessed(state.iterations() * n);
}

void BM_ArraySort(benchmark::State &state) {
	const std::vector<int64_t> input = random_ints(state.range(0));
	Array source;
	for (int64_t v : input) {
		source.push_back(v);
	}
	for (auto _ : state) {
		state.PauseTiming();
		Array a = source.duplicate();
		state.ResumeTiming();
		a.sort();
		benchmark::DoNotOptimize(a.size());
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_StdSortInt64(benchmark::State &state) {
	const std::vector<int64_t> input = random_ints(state.range(0));
	for (auto _ : state) {
		state.PauseTiming();
		std::vector<int64_t> v = input;
		state.ResumeTiming();
		std::sort(v.begin(), v.end());
		benchmark::DoNotOptimize(v.data());
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Fills a new table on the stack with the values.
template <typename T>
void lua_push_table(lua_State *L, const std::vector<T> &p_values) {
	lua_createtable(L, (int)p_values.size(), 0);
	for (size_t i = 0; i < p_values.size(); i++) {
		if constexpr (std::is_integral_v<T>) {
			lua_pushinteger(L, p_values[i]);
		} else {
			lua_pushnumber(L, p_values[i]);
		}
		lua_rawseti(L, -2, (lua_Integer)i + 1);
	}
}

template <typename T>
void run_lua_sort(benchmark::State &state, const std::vector<T> &p_input) {
	LuaState lua;
	lua_getglobal(lua.L, "table");
	lua_getfield(lua.L, -1, "sort");
	lua_remove(lua.L, -2); // table.sort stays at index 1.
	for (auto _ : state) {
		state.PauseTiming();
		lua_pushvalue(lua.L, 1);
		lua_push_table(lua.L, p_input);
		state.ResumeTiming();
		lua_call(lua.L, 1, 0);
	}
	state.SetItemsProcessed(state.iterations() * (int64_t)p_input.size());
}

void BM_LuaTableSortInt(benchmark::State &state) {
	run_lua_sort(state, random_ints(state.range(0)));
}

/* PackedFloat32Array: Vector<float>. */

void BM_PackedFloat32Append(benchmark::State &state) {
	const int64_t n = state.range(0);
	for (auto _ : state) {
		Vector<float> v;
		for (int64_t i = 0; i < n; i++) {
			v.push_back((float)i);
		}
		benchmark::DoNotOptimize(v.ptr());
	}
	state.SetItemsProcessed(state.iterations() * n);
}

void BM_StdVectorAppendFloat(benchmark::State &state) {
	const int64_t n = state.range(0);
	for (auto _ : state) {
		std::vector<float> v;
		for (int64_t i = 0; i < n; i++) {
			v.push_back((float)i);
		}
		benchmark::DoNotOptimize(v.data());
	}
	state.SetItemsProcessed(state.iterations() * n);
}

void BM_LuaTableAppendFloat(benchmark::State &state) {
	const int64_t n = state.range(0);
	LuaState lua;
	for (auto _ : state) {
		lua_newtable(lua.L);
		for (int64_t i = 0; i < n; i++) {
			lua_pushnumber(lua.L, (float)i);
			lua_rawseti(lua.L, -2, i + 1);
		}
		benchmark::DoNotOptimize(lua_rawlen(lua.L, -1));
		lua_pop(lua.L, 1);
	}
	state.SetItemsProcessed(state.iterations() * n);
}

void BM_PackedFloat32Sort(benchmark::State &state) {
	const std::vector<float> input = random_floats(state.range(0));
	Vector<float> source;
	for (float f : input) {
		source.push_back(f);
	}
	for (auto _ : state) {
		state.PauseTiming();
		Vector<float> v = source.duplicate();
		v.ptrw(); // The copy of the shared buffer is not the sort's work.
		state.ResumeTiming();
		v.sort();
		benchmark::DoNotOptimize(v.ptr());
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_StdSortFloat(benchmark::State &state) {
	const std::vector<float> input = random_floats(state.range(0));
	for (auto _ : state) {
		state.PauseTiming();
		std::vector<float> v = input;
		state.ResumeTiming();
		std::sort(v.begin(), v.end());
		benchmark::DoNotOptimize(v.data());
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_LuaTableSortFloat(benchmark::State &state) {
	run_lua_sort(state, random_floats(state.range(0)));
}

void BM_PackedFloat32Find(benchmark::State &state) {
	const std::vector<float> input = random_floats(state.range(0));
	Vector<float> v;
	for (float f : input) {
		v.push_back(f);
	}
	for (auto _ : state) {
		benchmark::DoNotOptimize(v.find(ABSENT));
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_StdFindFloat(benchmark::State &state) {
	const std::vector<float> v = random_floats(state.range(0));
	for (auto _ : state) {
		benchmark::DoNotOptimize(std::find(v.begin(), v.end(), ABSENT));
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_LuaTableFindFloat(benchmark::State &state) {
	LuaState lua;
	lua_push_table(lua.L, random_floats(state.range(0)));
	const lua_Integer n = (lua_Integer)lua_rawlen(lua.L, 1);
	for (auto _ : state) {
		lua_Integer found = -1;
		for (lua_Integer i = 1; i <= n; i++) {
			lua_rawgeti(lua.L, 1, i);
			const bool equal = lua_tonumberx(lua.L, -1, nullptr) == (lua_Number)ABSENT;
			lua_pop(lua.L, 1);
			if (equal) {
				found = i;
				break;
			}
		}
		benchmark::DoNotOptimize(found);
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

#define SIZES Arg(1 << 10)->Arg(1 << 16)

BENCHMARK(BM_ArrayAppend)->SIZES;
BENCHMARK(BM_StdVectorAppendInt64)->SIZES;
BENCHMARK(BM_LuaTableAppendInt)->SIZES;
BENCHMARK(BM_ArraySort)->SIZES;
BENCHMARK(BM_StdSortInt64)->SIZES;
BENCHMARK(BM_LuaTableSortInt)->SIZES;
BENCHMARK(BM_PackedFloat32Append)->SIZES;
BENCHMARK(BM_StdVectorAppendFloat)->SIZES;
BENCHMARK(BM_LuaTableAppendFloat)->SIZES;
BENCHMARK(BM_PackedFloat32Sort)->SIZES;
BENCHMARK(BM_StdSortFloat)->SIZES;
BENCHMARK(BM_LuaTableSortFloat)->SIZES;
BENCHMARK(BM_PackedFloat32Find)->SIZES;
BENCHMARK(BM_StdFindFloat)->SIZES;
BENCHMARK(BM_LuaTableFindFloat)->SIZES;

int main(int argc, char **argv) {
	bench_main::CoreScope core(bench_main::CoreClasses::NONE);
	return bench_main::run_benchmarks(argc, argv);
}
