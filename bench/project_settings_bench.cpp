// Project setting reads from 1 to 8 threads: the read with feature overrides
// (one recursive lock, two lookups), the per-site cached read (one version
// compare under a spin lock), and a std::shared_mutex + std::unordered_map
// store as the plain baseline. Writes are measured alone, and so is the
// construction of a store with its built-in defaults (a start-up cost).

#include "bench/bench_main.h"
#include "core/config/project_settings.h"

#include "core/object/class_db.h"
#include "core/object/ref_counted.h"
#include "core/os/os.h"

#include <benchmark/benchmark.h>

#include <shared_mutex>
#include <string>
#include <thread>
#include <unordered_map>

namespace {

// ratio: BM_GetSettingWithOverride BM_Peer_SharedMutexUnorderedMap
// ratio: BM_GetSettingWithOverride_Overridden BM_Peer_SharedMutexUnorderedMap
// ratio: BM_GlobalGetCached BM_Peer_SharedMutexUnorderedMap

constexpr int SETTING_COUNT = 512;

ProjectSettings *settings = nullptr;
StringName read_name;

// The baseline: values under a reader-writer lock, keyed by text.
struct PlainStore {
	std::shared_mutex mutex;
	std::unordered_map<std::string, Variant> values;

	Variant get(const std::string &p_name) {
		std::shared_lock lock(mutex);
		auto it = values.find(p_name);
		return it == values.end() ? Variant() : it->second;
	}
};
PlainStore *plain = nullptr;

void BM_GetSettingWithOverride(benchmark::State &p_state) {
	for (auto _ : p_state) {
		benchmark::DoNotOptimize(settings->get_setting_with_override(read_name));
	}
	p_state.SetItemsProcessed(p_state.iterations());
}
BENCHMARK(BM_GetSettingWithOverride)->ThreadRange(1, 8)->UseRealTime();

// A setting with two feature overrides, neither of them present.
void BM_GetSettingWithOverride_Overridden(benchmark::State &p_state) {
	const StringName name("bench/overridden");
	for (auto _ : p_state) {
		benchmark::DoNotOptimize(settings->get_setting_with_override(name));
	}
	p_state.SetItemsProcessed(p_state.iterations());
}
BENCHMARK(BM_GetSettingWithOverride_Overridden)->ThreadRange(1, 8)->UseRealTime();

int cached_read() {
	return GLOBAL_GET_CACHED(int, "bench/s100");
}

void BM_GlobalGetCached(benchmark::State &p_state) {
	for (auto _ : p_state) {
		benchmark::DoNotOptimize(cached_read());
	}
	p_state.SetItemsProcessed(p_state.iterations());
}
BENCHMARK(BM_GlobalGetCached)->ThreadRange(1, 8)->UseRealTime();

void BM_Peer_SharedMutexUnorderedMap(benchmark::State &p_state) {
	const std::string name = "bench/s100";
	for (auto _ : p_state) {
		benchmark::DoNotOptimize(plain->get(name));
	}
	p_state.SetItemsProcessed(p_state.iterations());
}
BENCHMARK(BM_Peer_SharedMutexUnorderedMap)->ThreadRange(1, 8)->UseRealTime();

// Writes of a changing value: the version moves, the change is recorded.
void BM_SetSetting(benchmark::State &p_state) {
	const String name = "bench/written";
	int64_t i = 0;
	for (auto _ : p_state) {
		settings->set_setting(name, i++);
	}
	p_state.SetItemsProcessed(p_state.iterations());
}
BENCHMARK(BM_SetSetting);

void make_store() {
	settings = memnew(ProjectSettings);
	for (int i = 0; i < SETTING_COUNT; i++) {
		settings->set_setting("bench/s" + String::num_int64(i), i);
	}
	settings->set_setting("bench/overridden", 1);
	settings->set_setting("bench/overridden.absent_a", 2);
	settings->set_setting("bench/overridden.absent_b", 3);
}

// A new store defines every built-in setting; the shared store is rebuilt
// afterwards, since only one may exist at a time.
void BM_ConstructWithDefaults(benchmark::State &p_state) {
	memdelete(settings);
	for (auto _ : p_state) {
		ProjectSettings *store = memnew(ProjectSettings);
		benchmark::DoNotOptimize(store);
		memdelete(store);
	}
	make_store();
	p_state.SetItemsProcessed(p_state.iterations());
}
BENCHMARK(BM_ConstructWithDefaults);

} // namespace

int main(int argc, char **argv) {
	std::thread([] {}).join();
	bench_main::CoreScope core;
	int result = 0;
	{
		OS *os = memnew(OS);
		make_store();
		plain = new PlainStore;
		for (int i = 0; i < SETTING_COUNT; i++) {
			plain->values["bench/s" + std::to_string(i)] = i;
		}
		read_name = StringName("bench/s100");

		result = bench_main::run_benchmarks(argc, argv);

		read_name = StringName();
		delete plain;
		memdelete(settings);
		memdelete(os);
	}
	return result;
}
