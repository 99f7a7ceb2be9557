// Threaded resource loading through ResourceLoader with an in-memory format
// loader: each "scene" file costs a fixed amount of work (a hash over 32 KiB)
// and depends on 8 "part" files of the same cost. 32 scenes (288 files) are
// requested at once and collected, with the worker pool at 1 to 8 threads,
// with and without spreading the dependencies over the pool; beside that the
// same files loaded synchronously on one thread, and the cost of a load that
// the cache answers (CACHE_MODE_REUSE) from 1 to 8 threads at once.
//
// Every load ignores the cache (CACHE_MODE_IGNORE), so each iteration loads
// every file again.

#include "bench_core.h"

#include "core/config/project_settings.h"
#include "core/io/file_access.h"
#include "core/io/resource_loader.h"
#include "core/object/worker_thread_pool.h"
#include "drivers/unix/file_access_unix.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace {

constexpr int SCENES = 32;
constexpr int PARTS_PER_SCENE = 8;
constexpr int WORK_BYTES = 32 * 1024;

// The work of reading one file.
uint64_t file_work(const String &p_path) {
	uint64_t h = 1469598103934665603ull ^ (uint64_t)p_path.hash();
	for (int i = 0; i < WORK_BYTES; i++) {
		h = (h ^ (uint64_t)(i & 0xff)) * 1099511628211ull;
	}
	return h;
}

class MemoryFormatLoader : public ResourceFormatLoader {
public:
	Ref<Resource> load(const String &p_path, const String &p_original_path, Error *r_error, bool p_use_sub_threads, float *r_progress, CacheMode p_cache_mode) override {
		benchmark::DoNotOptimize(file_work(p_path));
		Ref<Resource> res;
		res.instantiate();
		if (!p_path.contains("_part_")) {
			// Dependencies as loads of their own, collected once all are started.
			Ref<ResourceLoader::LoadToken> tokens[PARTS_PER_SCENE];
			const ResourceLoader::LoadThreadMode mode = p_use_sub_threads ? ResourceLoader::LOAD_THREAD_DISTRIBUTE : ResourceLoader::LOAD_THREAD_CURRENT;
			for (int i = 0; i < PARTS_PER_SCENE; i++) {
				tokens[i] = ResourceLoader::_load_start(p_path.get_basename() + vformat("_part_%d.mem", i), "", mode, p_cache_mode);
			}
			for (int i = 0; i < PARTS_PER_SCENE; i++) {
				Ref<Resource> part = ResourceLoader::finish_load(tokens[i], nullptr);
				benchmark::DoNotOptimize(part.ptr());
			}
		}
		if (r_error) {
			*r_error = OK;
		}
		return res;
	}
	void get_recognized_extensions(List<String> *p_extensions) const override { p_extensions->push_back("mem"); }
};

std::vector<String> *scene_paths = nullptr;
Ref<Resource> *cached_resource = nullptr;
Ref<MemoryFormatLoader> *memory_loader = nullptr;
ProjectSettings *project = nullptr;

// Runs before the core goes down (registered after it).
void teardown_loading() {
	ResourceLoader::clear_load_tasks();
	ResourceLoader::remove_resource_format_loader(*memory_loader);
	delete memory_loader;
	delete cached_resource;
	delete scene_paths;
	memdelete(project);
}

void setup_loading() {
	static std::once_flag once;
	std::call_once(once, [] {
		resource_bench_core_setup();
		for (int i = 0; i < FileAccess::ACCESS_NAMED_PIPE; i++) {
			FileAccess::create_func[i] = FileAccess::_create_builtin<FileAccessUnix>;
		}
		project = memnew(ProjectSettings);
		memory_loader = new Ref<MemoryFormatLoader>();
		memory_loader->instantiate();
		ResourceLoader::add_resource_format_loader(*memory_loader);
		scene_paths = new std::vector<String>();
		for (int i = 0; i < SCENES; i++) {
			scene_paths->push_back(vformat("res://bench/scene_%d.mem", i));
		}
		cached_resource = new Ref<Resource>();
		cached_resource->instantiate();
		(*cached_resource)->set_path("res://bench/cached.mem");
		std::atexit(teardown_loading);
	});
}

void BM_Load_Threaded(benchmark::State &state) {
	setup_loading();
	WorkerThreadPool *pool = memnew(WorkerThreadPool(true));
	pool->init((int)state.range(0), 1.0f);
	const bool distribute = state.range(1) != 0;
	for (auto _ : state) {
		for (const String &path : *scene_paths) {
			ResourceLoader::load_threaded_request(path, "", distribute, ResourceFormatLoader::CACHE_MODE_IGNORE);
		}
		for (const String &path : *scene_paths) {
			Ref<Resource> res = ResourceLoader::load_threaded_get(path);
			benchmark::DoNotOptimize(res.ptr());
		}
	}
	memdelete(pool);
	state.SetItemsProcessed(state.iterations() * SCENES * (1 + PARTS_PER_SCENE));
	state.SetLabel(distribute ? "distribute" : "single task");
}
BENCHMARK(BM_Load_Threaded)->ArgsProduct({ { 1, 2, 4, 8 }, { 0, 1 } })->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Load_Synchronous(benchmark::State &state) {
	setup_loading();
	for (auto _ : state) {
		for (const String &path : *scene_paths) {
			Ref<Resource> res = ResourceLoader::load(path, "", ResourceFormatLoader::CACHE_MODE_IGNORE);
			benchmark::DoNotOptimize(res.ptr());
		}
	}
	state.SetItemsProcessed(state.iterations() * SCENES * (1 + PARTS_PER_SCENE));
}
BENCHMARK(BM_Load_Synchronous)->Unit(benchmark::kMillisecond)->UseRealTime();

// The file work alone, on one thread: the floor of the synchronous load.
void BM_Load_WorkOnly(benchmark::State &state) {
	setup_loading();
	for (auto _ : state) {
		for (const String &path : *scene_paths) {
			benchmark::DoNotOptimize(file_work(path));
			for (int i = 0; i < PARTS_PER_SCENE; i++) {
				benchmark::DoNotOptimize(file_work(path.get_basename() + vformat("_part_%d.mem", i)));
			}
		}
	}
	state.SetItemsProcessed(state.iterations() * SCENES * (1 + PARTS_PER_SCENE));
}
BENCHMARK(BM_Load_WorkOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

// A load that the cache answers: a task record under the loader mutex and one cache lookup.
void BM_Load_CachedReuse(benchmark::State &state) {
	if (state.thread_index() == 0) {
		setup_loading();
	}
	for (auto _ : state) {
		Ref<Resource> res = ResourceLoader::load("res://bench/cached.mem");
		benchmark::DoNotOptimize(res.ptr());
	}
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Load_CachedReuse)->ThreadRange(1, 8)->UseRealTime();

} // namespace
