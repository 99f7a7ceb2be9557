// The binary resource format: writing and parsing a property-heavy file (a
// main resource with 2000 mixed values and 50 sub-resources of 40 values
// each) and a packed-array-heavy file (about 9 MB of packed floats, vectors,
// bytes and integers), in MB/s of the file; the in-place rewrite of the
// packed file's dependencies; and threaded loading of 256 small files that
// share 4 referenced files, with the worker pool at 1 to 8 threads, beside
// the same files loaded one after another on one thread.
//
// The files live in a scratch folder under /tmp, named by absolute paths,
// and every load ignores the cache, so each iteration parses every file again.

#include "bench_core.h"

#include "core/io/file_access.h"
#include "core/io/resource_format_binary.h"
#include "core/math/color.h"
#include "core/math/vector3.h"
#include "core/object/class_db.h"
#include "core/object/worker_thread_pool.h"
#include "drivers/unix/dir_access_unix.h"
#include "drivers/unix/file_access_unix.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <mutex>

namespace {

// Stores every property set on it, in the order first set.
class BenchBagResource : public Resource {
	OVCLASS(BenchBagResource, Resource);

	HashMap<StringName, Variant> values;

protected:
	bool _set(const StringName &p_name, const Variant &p_value) {
		values[p_name] = p_value;
		return true;
	}
	bool _get(const StringName &p_name, Variant &r_ret) const {
		const Variant *v = values.getptr(p_name);
		if (!v) {
			return false;
		}
		r_ret = *v;
		return true;
	}
	void _get_property_list(List<PropertyInfo> *p_list) const {
		for (const KeyValue<StringName, Variant> &E : values) {
			p_list->push_back(PropertyInfo(E.value.get_type(), E.key));
		}
	}

public:
	void put(const String &p_name, const Variant &p_value) { values[StringName(p_name)] = p_value; }
};

constexpr int SMALL_FILES = 256;
constexpr int SHARED_FILES = 4;

struct BinaryBenchState {
	String dir;
	Ref<ResourceFormatLoaderBinary> loader;
	Ref<ResourceFormatSaverBinary> saver;
	Ref<Resource> property_heavy;
	Ref<Resource> packed_heavy;
	std::vector<String> small_paths;
};

BinaryBenchState *bench_state = nullptr;

Variant object_value(const Ref<Resource> &p_resource) {
	return Variant(static_cast<const Object *>(p_resource.ptr()));
}

void fill_mixed(const Ref<BenchBagResource> &p_res, int p_count, int p_seed) {
	for (int i = 0; i < p_count; i++) {
		const String name = "p_" + String::num_int64(i);
		switch ((i + p_seed) % 5) {
			case 0:
				p_res->put(name, i * 7 + p_seed);
				break;
			case 1:
				p_res->put(name, i * 0.37 + 0.01);
				break;
			case 2:
				p_res->put(name, "value " + String::num_int64(i));
				break;
			case 3:
				p_res->put(name, Vector3(i, -0.5f * i, p_seed));
				break;
			default:
				p_res->put(name, Color(0.1f * (i % 10), 0.5f, 1, 1));
				break;
		}
	}
}

Ref<Resource> make_property_heavy() {
	Ref<BenchBagResource> main;
	main.instantiate();
	fill_mixed(main, 2000, 0);
	for (int s = 0; s < 50; s++) {
		Ref<BenchBagResource> sub;
		sub.instantiate();
		fill_mixed(sub, 40, s);
		main->put("sub_" + String::num_int64(s), object_value(sub));
	}
	return main;
}

Ref<Resource> make_packed_heavy() {
	Ref<BenchBagResource> main;
	main.instantiate();
	Vector<float> floats;
	floats.resize(1 << 20);
	for (int i = 0; i < floats.size(); i++) {
		floats.write[i] = i * 0.25f;
	}
	Vector<Vector3> vectors;
	vectors.resize(1 << 18);
	for (int i = 0; i < vectors.size(); i++) {
		vectors.write[i] = Vector3(i, i * 2, i * 3);
	}
	Vector<uint8_t> bytes;
	bytes.resize(1 << 20);
	for (int i = 0; i < bytes.size(); i++) {
		bytes.write[i] = uint8_t(i * 31);
	}
	Vector<int32_t> ints;
	ints.resize(1 << 18);
	for (int i = 0; i < ints.size(); i++) {
		ints.write[i] = i * 3;
	}
	main->put("floats", floats);
	main->put("vectors", vectors);
	main->put("bytes", bytes);
	main->put("ints", ints);
	return main;
}

void setup_binary() {
	static std::once_flag once;
	std::call_once(once, [] {
		resource_bench_core_setup();
		for (int i = 0; i < FileAccess::ACCESS_NAMED_PIPE; i++) {
			FileAccess::create_func[i] = FileAccess::_create_builtin<FileAccessUnix>;
		}
		for (int i = 0; i < DirAccess::ACCESS_MAX; i++) {
			DirAccess::make_default<DirAccessUnix>((DirAccess::AccessType)i);
		}
		ClassDB::register_class<Object>();
		ClassDB::register_class<RefCounted>();
		ClassDB::register_class<Resource>();
		ClassDB::register_class<BenchBagResource>();
		ClassDB::add_resource_base_extension("res", "Resource");

		bench_state = new BinaryBenchState();
		char dir_template[] = "/tmp/orvex-binary-bench-XXXXXX";
		bench_state->dir = String::utf8(mkdtemp(dir_template));
		bench_state->loader.instantiate();
		ResourceLoader::add_resource_format_loader(bench_state->loader);
		bench_state->saver.instantiate();
		bench_state->property_heavy = make_property_heavy();
		bench_state->packed_heavy = make_packed_heavy();

		// Small files: 24 values, one sub-resource and references to two shared files.
		std::vector<Ref<Resource>> shared;
		for (int i = 0; i < SHARED_FILES; i++) {
			Ref<BenchBagResource> res;
			res.instantiate();
			fill_mixed(res, 64, i);
			const String path = bench_state->dir.path_join(vformat("shared_%d.res", i));
			bench_state->saver->save(res, path);
			res->set_path_cache(path);
			shared.push_back(res);
		}
		for (int i = 0; i < SMALL_FILES; i++) {
			Ref<BenchBagResource> sub;
			sub.instantiate();
			fill_mixed(sub, 8, i);
			Ref<BenchBagResource> res;
			res.instantiate();
			fill_mixed(res, 24, i);
			res->put("sub", object_value(sub));
			res->put("shared_a", object_value(shared[i % SHARED_FILES]));
			res->put("shared_b", object_value(shared[(i + 1) % SHARED_FILES]));
			const String path = bench_state->dir.path_join(vformat("small_%d.res", i));
			bench_state->saver->save(res, path);
			bench_state->small_paths.push_back(path);
		}
		// Runs before the core goes down (registered after it).
		std::atexit([] {
			Ref<DirAccess> da = DirAccess::open(bench_state->dir);
			if (da.is_valid()) {
				da->erase_contents_recursive();
				DirAccess::remove_absolute(bench_state->dir);
			}
			da.unref();
			ResourceLoader::remove_resource_format_loader(bench_state->loader);
			delete bench_state;
			bench_state = nullptr;
		});
	});
}

Ref<Resource> heavy(int64_t p_kind) {
	return p_kind == 0 ? bench_state->property_heavy : bench_state->packed_heavy;
}

const char *heavy_label(int64_t p_kind) {
	return p_kind == 0 ? "property-heavy" : "packed-array-heavy";
}

void BM_Binary_Write(benchmark::State &state) {
	setup_binary();
	const String path = bench_state->dir.path_join("write.res");
	const Ref<Resource> res = heavy(state.range(0));
	for (auto _ : state) {
		benchmark::DoNotOptimize(bench_state->saver->save(res, path));
	}
	state.SetBytesProcessed(state.iterations() * FileAccess::get_size(path));
	state.SetLabel(heavy_label(state.range(0)));
}
BENCHMARK(BM_Binary_Write)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Binary_Parse(benchmark::State &state) {
	setup_binary();
	const String path = bench_state->dir.path_join(vformat("parse_%d.res", (int)state.range(0)));
	bench_state->saver->save(heavy(state.range(0)), path);
	for (auto _ : state) {
		Ref<Resource> res = bench_state->loader->load(path, "", nullptr, false, nullptr, ResourceFormatLoader::CACHE_MODE_IGNORE);
		benchmark::DoNotOptimize(res.ptr());
	}
	state.SetBytesProcessed(state.iterations() * FileAccess::get_size(path));
	state.SetLabel(heavy_label(state.range(0)));
}
BENCHMARK(BM_Binary_Parse)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Dependency renaming copies everything after the tables unchanged.
void BM_Binary_RenameDependencies(benchmark::State &state) {
	setup_binary();
	const String path = bench_state->dir.path_join("rename.res");
	bench_state->saver->save(bench_state->packed_heavy, path);
	HashMap<String, String> map;
	map["/nowhere/a.res"] = "/nowhere/b.res";
	for (auto _ : state) {
		benchmark::DoNotOptimize(bench_state->loader->rename_dependencies(path, map));
	}
	state.SetBytesProcessed(state.iterations() * FileAccess::get_size(path));
}
BENCHMARK(BM_Binary_RenameDependencies)->Unit(benchmark::kMillisecond)->UseRealTime();

int64_t small_bytes() {
	int64_t total = 0;
	for (const String &path : bench_state->small_paths) {
		total += FileAccess::get_size(path);
	}
	return total;
}

void BM_Binary_LoadSmallThreaded(benchmark::State &state) {
	setup_binary();
	WorkerThreadPool *pool = memnew(WorkerThreadPool(true));
	pool->init((int)state.range(0), 1.0f);
	for (auto _ : state) {
		for (const String &path : bench_state->small_paths) {
			ResourceLoader::load_threaded_request(path, "", false, ResourceFormatLoader::CACHE_MODE_IGNORE);
		}
		for (const String &path : bench_state->small_paths) {
			Ref<Resource> res = ResourceLoader::load_threaded_get(path);
			benchmark::DoNotOptimize(res.ptr());
		}
	}
	memdelete(pool);
	state.SetItemsProcessed(state.iterations() * SMALL_FILES);
	state.SetBytesProcessed(state.iterations() * small_bytes());
}
BENCHMARK(BM_Binary_LoadSmallThreaded)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Binary_LoadSmallSynchronous(benchmark::State &state) {
	setup_binary();
	for (auto _ : state) {
		for (const String &path : bench_state->small_paths) {
			Ref<Resource> res = ResourceLoader::load(path, "", ResourceFormatLoader::CACHE_MODE_IGNORE);
			benchmark::DoNotOptimize(res.ptr());
		}
	}
	state.SetItemsProcessed(state.iterations() * SMALL_FILES);
	state.SetBytesProcessed(state.iterations() * small_bytes());
}
BENCHMARK(BM_Binary_LoadSmallSynchronous)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
