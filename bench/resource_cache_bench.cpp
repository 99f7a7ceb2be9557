// The resource cache's lookup (a hit hands out a new reference under the
// cache's recursive mutex) against a std::unordered_map of shared_ptr under a
// std::recursive_mutex, from 1 to 8 threads; and the cost of a deep copy of a
// resource with built-in sub-resources.

#include "bench/bench_main.h"
#include "core/io/resource.h"
#include "core/object/class_db_binding.h"
#include "core/string/string_name.h"
#include "core/variant/array.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace {

constexpr int CACHED_COUNT = 1000;

std::vector<Ref<Resource>> *cached = nullptr;
std::vector<String> *paths = nullptr;

struct PlainResource {
	std::string name;
};
std::unordered_map<std::string, std::shared_ptr<PlainResource>> *peer_map = nullptr;
std::recursive_mutex *peer_mutex = nullptr;
std::vector<std::string> *peer_paths = nullptr;

void BM_Cache_GetRef(benchmark::State &state) {
	int i = state.thread_index() * 7;
	for (auto _ : state) {
		Ref<Resource> res = ResourceCache::get_ref((*paths)[i]);
		benchmark::DoNotOptimize(res.ptr());
		i = (i + 1) % CACHED_COUNT;
	}
}
BENCHMARK(BM_Cache_GetRef)->ThreadRange(1, 8);

void BM_Peer_UnorderedMap_Mutex(benchmark::State &state) {
	int i = state.thread_index() * 7;
	for (auto _ : state) {
		std::shared_ptr<PlainResource> res;
		{
			std::lock_guard<std::recursive_mutex> lock(*peer_mutex);
			auto it = peer_map->find((*peer_paths)[i]);
			if (it != peer_map->end()) {
				res = it->second;
			}
		}
		benchmark::DoNotOptimize(res.get());
		i = (i + 1) % CACHED_COUNT;
	}
}
BENCHMARK(BM_Peer_UnorderedMap_Mutex)->ThreadRange(1, 8);

// A resource holding an array of sub-resources, for deep copies.
class BenchHolder : public Resource {
	OVCLASS(BenchHolder, Resource);

	Array items;

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("set_items"), &BenchHolder::set_items);
		ClassDB::bind_method(D_METHOD("get_items"), &BenchHolder::get_items);
		ADD_PROPERTY(PropertyInfo(Variant::ARRAY, "items"), "set_items", "get_items");
	}

public:
	void set_items(const Array &p_items) { items = p_items; }
	Array get_items() const { return items; }
};

void BM_DuplicateDeep_SubResources(benchmark::State &state) {
	Ref<BenchHolder> root;
	root.instantiate();
	Array items;
	for (int i = 0; i < state.range(0); i++) {
		Ref<BenchHolder> sub;
		sub.instantiate();
		sub->set_name("sub");
		items.push_back(Variant(sub.ptr()));
	}
	root->set_items(items);
	for (auto _ : state) {
		Ref<Resource> copy = root->duplicate_deep(Resource::DEEP_DUPLICATE_ALL);
		benchmark::DoNotOptimize(copy.ptr());
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DuplicateDeep_SubResources)->Arg(16)->Arg(256);

} // namespace

int main(int argc, char **argv) {
	std::thread([] {}).join();
	bench_main::CoreScope core;
	ClassDB::register_class<Resource>();
	ClassDB::register_class<BenchHolder>();

	std::vector<Ref<Resource>> resources;
	std::vector<String> resource_paths;
	std::unordered_map<std::string, std::shared_ptr<PlainResource>> map;
	std::recursive_mutex mutex;
	std::vector<std::string> plain_paths;
	for (int i = 0; i < CACHED_COUNT; i++) {
		const std::string path = "res://bench/resource_" + std::to_string(i) + ".res";
		Ref<Resource> res;
		res.instantiate();
		res->set_path(String::utf8(path.c_str()));
		resources.push_back(res);
		resource_paths.push_back(res->get_path());
		map[path] = std::make_shared<PlainResource>();
		plain_paths.push_back(path);
	}
	cached = &resources;
	paths = &resource_paths;
	peer_map = &map;
	peer_mutex = &mutex;
	peer_paths = &plain_paths;

	const int result = bench_main::run_benchmarks(argc, argv);

	resources.clear();
	return result;
}
