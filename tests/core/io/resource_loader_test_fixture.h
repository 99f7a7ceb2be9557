#pragma once

// A format loader for the loader tests: it recognizes its extensions, counts
// its loads per path and hands each load to a function that the test sets.
// The fixture registers it, with the resource classes, a unique-id registry,
// project settings and a main message queue, and restores the loader table.

#include "core/config/project_settings.h"
#include "core/io/resource_loader.h"
#include "core/io/resource_uid.h"
#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/object/worker_thread_pool.h"
#include "tests/test_utils.h"
#include "tests/unix_file_access_scope.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>

struct ResourceLoaderTestAccess {
	static int loader_count() { return ResourceLoader::loader_count; }
	static Ref<ResourceFormatLoader> loader_at(int p_index) { return ResourceLoader::loader[p_index]; }
	static void set_translation_remaps(const HashMap<String, Vector<String>> &p_remaps) { ResourceLoader::translation_remaps = p_remaps; }
	static const HashMap<String, Vector<String>> &translation_remaps() { return ResourceLoader::translation_remaps; }
	static String validate_local_path(const String &p_path) { return ResourceLoader::_validate_local_path(p_path); }
	static String path_remap(const String &p_path, bool *r_translation_remapped) { return ResourceLoader::_path_remap(p_path, r_translation_remapped); }
	// Empties the loader table and gives back what it held.
	static Vector<Ref<ResourceFormatLoader>> take_loaders() {
		Vector<Ref<ResourceFormatLoader>> taken;
		while (ResourceLoader::loader_count > 0) {
			taken.push_back(ResourceLoader::loader[0]);
			ResourceLoader::remove_resource_format_loader(ResourceLoader::loader[0]);
		}
		return taken;
	}
};

class TestFormatLoader : public ResourceFormatLoader {
public:
	typedef std::function<Ref<Resource>(const String &p_path, const String &p_original_path, Error *r_error, bool p_use_sub_threads, float *r_progress, CacheMode p_cache_mode)> LoadFunc;

	Vector<String> extensions;
	LoadFunc load_func;
	// Paths that `exists` answers for and their types.
	std::map<std::string, std::string> types;
	std::map<std::string, std::vector<std::string>> dependencies;

	std::mutex mutex;
	std::map<std::string, int> load_counts;
	std::atomic<int> total_loads{ 0 };
	std::string last_original_path;

	int loads_of(const String &p_path) {
		std::lock_guard<std::mutex> lock(mutex);
		auto it = load_counts.find(to_std(p_path));
		return it == load_counts.end() ? 0 : it->second;
	}

	// A fresh resource named after the path.
	static Ref<Resource> make(const String &p_name) {
		Ref<Resource> res;
		res.instantiate();
		res->set_name(p_name);
		return res;
	}

	Ref<Resource> load(const String &p_path, const String &p_original_path, Error *r_error, bool p_use_sub_threads, float *r_progress, CacheMode p_cache_mode) override {
		{
			std::lock_guard<std::mutex> lock(mutex);
			load_counts[to_std(p_path)]++;
			last_original_path = to_std(p_original_path);
		}
		total_loads++;
		if (load_func) {
			return load_func(p_path, p_original_path, r_error, p_use_sub_threads, r_progress, p_cache_mode);
		}
		if (r_error) {
			*r_error = OK;
		}
		return make(p_path);
	}
	void get_recognized_extensions(List<String> *p_extensions) const override {
		for (const String &ext : extensions) {
			p_extensions->push_back(ext);
		}
	}
	bool handles_type(const String &p_type) const override { return p_type == "Resource"; }
	bool exists(const String &p_path) const override { return types.count(to_std(p_path)) > 0; }
	String get_resource_type(const String &p_path) const override {
		auto it = types.find(to_std(p_path));
		return it == types.end() ? String() : String::utf8(it->second.c_str());
	}
	void get_dependencies(const String &p_path, List<String> *p_dependencies, bool p_add_types) override {
		auto it = dependencies.find(to_std(p_path));
		if (it != dependencies.end()) {
			for (const std::string &dep : it->second) {
				p_dependencies->push_back(String::utf8(dep.c_str()));
			}
		}
	}

	explicit TestFormatLoader(const char *p_extension = "tst") { extensions.push_back(p_extension); }
};

// Writes a progress value as format loaders should: other threads read it meanwhile.
inline void store_progress(float *r_progress, float p_value) {
	if (r_progress) {
		std::atomic_ref<float>(*r_progress).store(p_value, std::memory_order_relaxed);
	}
}

class LoaderTestProject : public ProjectSettings {
public:
	void set_resource_path(const String &p_path) { resource_path = p_path; }
};

class ResourceLoaderFixture : public ::testing::Test {
protected:
	// Remapping looks for side files of every path it loads.
	UnixFileAccessScope file_access;
	Vector<Ref<ResourceFormatLoader>> saved_loaders;
	Ref<TestFormatLoader> loader;
	ResourceUID *uids = nullptr;
	LoaderTestProject *settings = nullptr;
	MessageQueue *main_queue = nullptr;

	void SetUp() override {
		ClassDB::register_class<Resource>();
		saved_loaders = ResourceLoaderTestAccess::take_loaders();
		if (!ResourceUID::get_singleton()) {
			uids = memnew(ResourceUID);
		}
		if (!ProjectSettings::get_singleton()) {
			settings = memnew(LoaderTestProject);
		}
		if (!MessageQueue::get_main_singleton()) {
			main_queue = memnew(MessageQueue);
		}
		loader.instantiate();
		ResourceLoader::add_resource_format_loader(loader);
	}

	void TearDown() override {
		ResourceLoader::clear_load_tasks();
		ResourceLoaderTestAccess::take_loaders();
		for (const Ref<ResourceFormatLoader> &saved : saved_loaders) {
			ResourceLoader::add_resource_format_loader(saved);
		}
		loader.unref();
		if (main_queue) {
			main_queue->flush();
			memdelete(main_queue);
		}
		if (settings) {
			memdelete(settings);
		}
		if (uids) {
			memdelete(uids);
		}
	}
};
