#include "core/io/resource.h"

#include "core/io/resource_loader.h"
#include "core/object/callable_method_pointer.h"
#include "core/object/class_db_binding.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "test_utils.h"
#include "unix_file_access_scope.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

namespace {

class CountingResource : public Resource {
	OVCLASS(CountingResource, Resource);

public:
	int path_changes = 0;
	void _resource_path_changed() override { path_changes++; }
};

// A resource with one stored property whose setter asks for "changed".
class StoredValueResource : public Resource {
	OVCLASS(StoredValueResource, Resource);

	int value = 0;

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("set_value"), &StoredValueResource::set_value);
		ClassDB::bind_method(D_METHOD("get_value"), &StoredValueResource::get_value);
		ADD_PROPERTY(PropertyInfo(Variant::INT, "value"), "set_value", "get_value");
	}

public:
	int resets = 0;
	void reset_state() override {
		resets++;
		value = 0;
	}
	void set_value(int p_value) {
		value = p_value;
		emit_changed();
	}
	int get_value() const { return value; }
};

class ChangedCounter : public Object {
	OVCLASS(ChangedCounter, Object);

public:
	int count = 0;
	void on_changed() { count++; }
};

// Asks the cache about its own path while it dies: its count is zero, and
// the base destructor has not removed its entry yet.
class DyingProbeResource : public Resource {
	OVCLASS(DyingProbeResource, Resource);

public:
	enum Probe {
		PROBE_GET_REF,
		PROBE_HAS,
		PROBE_SET_PATH_OF_ANOTHER,
	};
	Probe probe = PROBE_GET_REF;
	String probed_path;
	Ref<Resource> other;

	int count_before = -1;
	int count_after = -1;
	bool found = true;
	String path_after;

	~DyingProbeResource() override {
		count_before = ResourceCache::get_resource_count();
		switch (probe) {
			case PROBE_GET_REF:
				found = ResourceCache::get_ref(probed_path).is_valid();
				break;
			case PROBE_HAS:
				found = ResourceCache::has(probed_path);
				break;
			case PROBE_SET_PATH_OF_ANOTHER:
				other->set_path(probed_path);
				found = ResourceCache::get_ref(probed_path) != other.ptr();
				break;
		}
		count_after = ResourceCache::get_resource_count();
		path_after = get_path();
		*results = *this;
	}

	struct Results {
		int count_before = -1;
		int count_after = -1;
		bool found = true;
		String path_after;
		Results &operator=(const DyingProbeResource &p_probe) {
			count_before = p_probe.count_before;
			count_after = p_probe.count_after;
			found = p_probe.found;
			path_after = p_probe.path_after;
			return *this;
		}
	};
	Results *results = nullptr;
};

// Serves StoredValueResource files: every load gives a fresh one whose value
// is the number of loads so far.
class StoredValueLoader : public ResourceFormatLoader {
	OVCLASS(StoredValueLoader, ResourceFormatLoader);

public:
	int loads = 0;
	std::vector<int> cache_modes;

	Ref<Resource> load(const String &p_path, const String &p_original_path, Error *r_error, bool p_use_sub_threads, float *r_progress, CacheMode p_cache_mode) override {
		loads++;
		cache_modes.push_back(p_cache_mode);
		Ref<StoredValueResource> res;
		res.instantiate();
		res->set_value(100 + loads);
		res->set_name("Loaded");
		if (r_error) {
			*r_error = OK;
		}
		return res;
	}
	void get_recognized_extensions(List<String> *p_extensions) const override { p_extensions->push_back("storedvalue"); }
	bool handles_type(const String &p_type) const override { return p_type == "StoredValueResource"; }
	String get_resource_type(const String &p_path) const override { return "StoredValueResource"; }
};

// Works on the "changed" signal of a new resource from inside its own load.
class ChangedDuringLoadLoader : public ResourceFormatLoader {
	OVCLASS(ChangedDuringLoadLoader, ResourceFormatLoader);

public:
	ChangedCounter *counter = nullptr;
	bool connected_during_load = true;
	int count_after_emit = -1;
	int count_after_withdrawn_emit = -1;

	Ref<Resource> load(const String &p_path, const String &p_original_path, Error *r_error, bool p_use_sub_threads, float *r_progress, CacheMode p_cache_mode) override {
		Ref<Resource> res;
		res.instantiate();
		const Callable callable = callable_mp(counter, &ChangedCounter::on_changed);
		res->connect_changed(callable);
		connected_during_load = res->is_connected("changed", callable);
		res->emit_changed();
		count_after_emit = counter->count;
		res->disconnect_changed(callable);
		res->emit_changed();
		count_after_withdrawn_emit = counter->count;
		if (r_error) {
			*r_error = OK;
		}
		return res;
	}
	void get_recognized_extensions(List<String> *p_extensions) const override { p_extensions->push_back("changedload"); }
	bool handles_type(const String &p_type) const override { return p_type == "Resource"; }
	String get_resource_type(const String &p_path) const override { return "Resource"; }
};

struct LineCapture {
	PrintHandlerList handler;
	std::vector<std::string> lines;

	static void _print(void *p_userdata, const String &p_string, bool p_error, bool p_rich) {
		static_cast<LineCapture *>(p_userdata)->lines.push_back(to_std(p_string));
	}
	LineCapture() {
		handler.callback = &_print;
		handler.userdata = this;
		add_print_handler(&handler);
	}
	~LineCapture() { remove_print_handler(&handler); }
};

} // namespace

TEST(Resource, PathNameAndTextForm) {
	Ref<CountingResource> res;
	res.instantiate();
	EXPECT_TRUE(Object::cast_to<Resource>(res.ptr()) != nullptr);
	const std::string object_text = "<CountingResource#" + std::to_string((int64_t)(uint64_t)res->get_instance_id()) + ">";

	EXPECT_EQ(to_std(res->to_string()), "():" + object_text);
	res->set_name("Rock");
	res->set_path("res://rock.ovres");
	EXPECT_EQ(to_std(res->to_string()), "Rock (res://rock.ovres):" + object_text);
	EXPECT_EQ(res->path_changes, 1);
	res->set_path("res://rock.ovres"); // Unchanged: no hook.
	EXPECT_EQ(res->path_changes, 1);
	res->set_path_cache("res://other.ovres");
	EXPECT_EQ(res->get_path(), "res://other.ovres");
	EXPECT_EQ(res->path_changes, 1);

	struct Case {
		const char *path;
		bool built_in;
	} cases[] = {
		{ "", true },
		{ "res://a.ovres", false },
		{ "res://scene.ovscn::Mesh_1", true },
		{ "local://3", true },
	};
	for (const Case &c : cases) {
		res->set_path(c.path);
		EXPECT_EQ(res->is_built_in(), c.built_in) << c.path;
	}
	EXPECT_EQ(res->get_base_extension(), "res");
	EXPECT_TRUE(res->editor_can_reload_from_file());

	res->set_id_for_path("res://referrer.ovscn", "abc");
	EXPECT_EQ(res->get_id_for_path("res://referrer.ovscn"), "");
}

/* The resource cache */

TEST(ResourceCache, PathChangesKeepTheCacheInStep) {
	const int base_count = ResourceCache::get_resource_count();
	Ref<CountingResource> res;
	res.instantiate();

	res->set_path("res://cache/a.res");
	EXPECT_TRUE(ResourceCache::has("res://cache/a.res"));
	EXPECT_EQ(ResourceCache::get_ref("res://cache/a.res"), res.ptr());
	EXPECT_EQ(ResourceCache::get_resource_count(), base_count + 1);

	res->set_path("res://cache/b.res");
	EXPECT_FALSE(ResourceCache::has("res://cache/a.res"));
	EXPECT_EQ(ResourceCache::get_ref("res://cache/b.res"), res.ptr());

	// The empty path removes the entry and still counts as a change.
	res->set_path("");
	EXPECT_FALSE(ResourceCache::has("res://cache/b.res"));
	EXPECT_EQ(res->path_changes, 3);
	EXPECT_EQ(ResourceCache::get_resource_count(), base_count);

	// A path set past the cache makes no entry; destruction removes a real one.
	res->set_path_cache("res://cache/c.res");
	EXPECT_FALSE(ResourceCache::has("res://cache/c.res"));
	res->set_path("res://cache/d.res");
	res.unref();
	EXPECT_FALSE(ResourceCache::has("res://cache/d.res"));
	EXPECT_EQ(ResourceCache::get_resource_count(), base_count);
}

TEST(ResourceCache, PathHeldByAnotherResource) {
	const String path = "res://cache/shared.res";
	for (bool take_over : { false, true }) {
		Ref<CountingResource> holder;
		holder.instantiate();
		holder->set_name("Holder");
		holder->set_path(path);
		Ref<CountingResource> newcomer;
		newcomer.instantiate();
		newcomer->set_path("res://cache/newcomer.res");
		const int changes_before = newcomer->path_changes;

		ErrorCapture capture;
		newcomer->set_path(path, take_over);

		if (take_over) {
			EXPECT_TRUE(capture.errors.empty());
			EXPECT_EQ(holder->get_path(), "");
			EXPECT_EQ(holder->get_name(), "Holder");
			EXPECT_EQ(newcomer->get_path(), path);
			EXPECT_EQ(ResourceCache::get_ref(path), newcomer.ptr());
			EXPECT_EQ(newcomer->path_changes, changes_before + 1);
		} else {
			ASSERT_EQ(capture.errors.size(), 1u);
			EXPECT_EQ(capture.errors[0].message, "Another resource is loaded from path 'res://cache/shared.res' (possible cyclic resource inclusion).");
			EXPECT_EQ(capture.errors[0].error, "Method/function failed.");
			EXPECT_EQ(capture.errors[0].function, "set_path");
			EXPECT_EQ(capture.errors[0].file, "core/io/resource.cpp");
			// The newcomer keeps its old path and cache entry; no hook call.
			EXPECT_EQ(newcomer->get_path(), "res://cache/newcomer.res");
			EXPECT_EQ(ResourceCache::get_ref("res://cache/newcomer.res"), newcomer.ptr());
			EXPECT_EQ(newcomer->path_changes, changes_before);
			EXPECT_EQ(holder->get_path(), path);
			EXPECT_EQ(ResourceCache::get_ref(path), holder.ptr());
		}
	}
	EXPECT_FALSE(ResourceCache::has(path));
}

TEST(ResourceCache, DyingResourceCountsAsAbsent) {
	const String path = "res://cache/dying.res";
	struct Case {
		DyingProbeResource::Probe probe;
		const char *name;
	} cases[] = {
		{ DyingProbeResource::PROBE_GET_REF, "get_ref" },
		{ DyingProbeResource::PROBE_HAS, "has" },
		{ DyingProbeResource::PROBE_SET_PATH_OF_ANOTHER, "set_path" },
	};
	for (const Case &c : cases) {
		Ref<CountingResource> other;
		other.instantiate();
		DyingProbeResource::Results results;
		{
			Ref<DyingProbeResource> dying;
			dying.instantiate();
			dying->probe = c.probe;
			dying->probed_path = path;
			dying->other = other;
			dying->results = &results;
			dying->set_path(path);
		}
		// The entry still counted while the resource was dying, and the lookup dropped it.
		EXPECT_EQ(results.count_after, results.count_before - (c.probe == DyingProbeResource::PROBE_SET_PATH_OF_ANOTHER ? 0 : 1)) << c.name;
		EXPECT_FALSE(results.found) << c.name;
		EXPECT_EQ(results.path_after, "") << c.name;
		if (c.probe == DyingProbeResource::PROBE_SET_PATH_OF_ANOTHER) {
			EXPECT_EQ(ResourceCache::get_ref(path), other.ptr());
		} else {
			EXPECT_FALSE(ResourceCache::has(path));
		}
		other.unref();
		EXPECT_FALSE(ResourceCache::has(path));
	}
}

TEST(ResourceCache, UncachedTwinNeverDisturbsTheCachedEntry) {
	const String path = "res://cache/twin.res";
	Ref<CountingResource> cached;
	cached.instantiate();
	cached->set_path(path);

	Ref<CountingResource> twin;
	twin.instantiate();
	twin->set_path_cache(path); // Loaded past the cache.
	twin->set_path("res://cache/twin_moved.res");
	EXPECT_EQ(ResourceCache::get_ref(path), cached.ptr());
	twin.unref();
	EXPECT_EQ(ResourceCache::get_ref(path), cached.ptr());

	Ref<CountingResource> second_twin;
	second_twin.instantiate();
	second_twin->set_path_cache(path);
	second_twin.unref();
	EXPECT_EQ(ResourceCache::get_ref(path), cached.ptr());
	EXPECT_FALSE(ResourceCache::has("res://cache/twin_moved.res"));
}

TEST(ResourceCache, ClearReportsResourcesStillInUse) {
	for (bool verbose : { false, true }) {
		ErrorCapture capture;
		OS::get_singleton()->set_verbose_stdout(verbose);
		const int base_count = ResourceCache::get_resource_count();
		if (base_count == 0) {
			// An empty cache reports nothing.
			ResourceCache::clear();
			EXPECT_TRUE(capture.errors.empty());
		}
		Ref<CountingResource> kept[3];
		for (int i = 0; i < 3; i++) {
			kept[i].instantiate();
			kept[i]->set_path(vformat("res://cache/kept_%d.res", i));
		}
		LineCapture lines;
		ResourceCache::clear();
		OS::get_singleton()->set_verbose_stdout(false);

		const int total = base_count + 3;
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].function, "clear");
		if (verbose) {
			EXPECT_EQ(capture.errors[0].error, to_std(vformat("%d resources still in use at exit.", total)));
			std::set<std::string> expected;
			for (int i = 0; i < 3; i++) {
				expected.insert(to_std(vformat("Resource still in use: res://cache/kept_%d.res (CountingResource)", i)));
			}
			int found = 0;
			for (const std::string &line : lines.lines) {
				found += expected.count(line);
			}
			EXPECT_EQ(found, 3);
		} else {
			EXPECT_EQ(capture.errors[0].error, to_std(vformat("%d resources still in use at exit (run with --verbose for details).", total)));
			EXPECT_TRUE(lines.lines.empty());
		}
		EXPECT_EQ(ResourceCache::get_resource_count(), 0);
		// The resources themselves are untouched.
		EXPECT_EQ(kept[1]->get_path(), "res://cache/kept_1.res");
	}
}

TEST(ResourceCache, TranslationRemappedMembership) {
	Ref<CountingResource> first;
	first.instantiate();
	Ref<CountingResource> second;
	second.instantiate();
	first->set_translation_remapped(true);
	second->set_translation_remapped(true);
	second->set_translation_remapped(true); // Already a member: no change.
	// Most recent first.
	ASSERT_NE(ResourceCache::translation_remapped_list.first(), nullptr);
	EXPECT_EQ(ResourceCache::translation_remapped_list.first()->self(), second.ptr());
	EXPECT_EQ(ResourceCache::translation_remapped_list.first()->next()->self(), first.ptr());

	second->set_translation_remapped(false);
	EXPECT_FALSE(second->is_translation_remapped());
	EXPECT_EQ(ResourceCache::translation_remapped_list.first()->self(), first.ptr());
	// A member that dies leaves the list.
	first.unref();
	EXPECT_EQ(ResourceCache::translation_remapped_list.first(), nullptr);
}

/* Scene unique ids */

TEST(Resource, SeededSceneUniqueIdsRepeat) {
	struct Case {
		uint32_t seed;
		std::vector<std::string> ids;
	} cases[] = {
		{ 1234, { "kabst", "vmdja", "6y0yy" } },
		{ 0x9E3779B9, { "o05s7", "7tld8" } },
		// A saver seeds with the hash of the path it writes.
		{ String("res://scene.ovscn").hash(), { "faty7", "b40xf", "beim4" } },
	};
	for (const Case &c : cases) {
		Resource::seed_scene_unique_ids(c.seed);
		for (const std::string &expected : c.ids) {
			EXPECT_EQ(to_std(Resource::generate_scene_unique_id()), expected) << c.seed;
		}
	}

	// Seed 0: seeded from the moment; always five characters of the alphabet.
	Resource::seed_scene_unique_ids(0);
	const std::string alphabet = "abcdefghijklmnopqrstuvwxy012345678";
	for (int i = 0; i < 50; i++) {
		const std::string id = to_std(Resource::generate_scene_unique_id());
		ASSERT_EQ(id.size(), 5u);
		EXPECT_EQ(id.find_first_not_of(alphabet), std::string::npos) << id;
	}
}

TEST(Resource, SceneUniqueIdCharacters) {
	Ref<Resource> res;
	res.instantiate();
	res->set_scene_unique_id("Mesh_12ab");
	EXPECT_EQ(res->get_scene_unique_id(), "Mesh_12ab");
	res->set_scene_unique_id("");
	EXPECT_EQ(res->get_scene_unique_id(), "");

	for (const char *bad : { "mesh-1", "a b", "é" }) {
		ErrorCapture capture;
		res->set_scene_unique_id(String::utf8(bad));
		ASSERT_EQ(capture.errors.size(), 1u) << bad;
		EXPECT_EQ(capture.errors[0].message, "The scene unique ID must contain only letters, numbers, and underscores.");
		EXPECT_EQ(capture.errors[0].error, "Condition \"!is_valid\" is true.");
		EXPECT_EQ(res->get_scene_unique_id().length(), 5) << bad;
	}
}

/* The "changed" signal and copies of stored properties */

TEST(Resource, ChangedSignalHoldAndRelease) {
	Ref<StoredValueResource> res;
	res.instantiate();
	ChangedCounter counter;
	res->connect_changed(callable_mp(&counter, &ChangedCounter::on_changed));

	res->set_name("A");
	EXPECT_EQ(counter.count, 1);

	// Held without a request: nothing on release.
	res->hold_changed_signal();
	EXPECT_EQ(res->get_changed_signal_state(), Resource::CHANGED_SIGNAL_HELD);
	res->release_changed_signal();
	EXPECT_EQ(counter.count, 1);

	// Held with requests: one emission on release.
	res->hold_changed_signal();
	res->set_value(1);
	res->set_value(2);
	res->hold_changed_signal(); // Already held: stays pending.
	EXPECT_EQ(res->get_changed_signal_state(), Resource::CHANGED_SIGNAL_PENDING);
	EXPECT_EQ(counter.count, 1);
	res->release_changed_signal();
	EXPECT_EQ(counter.count, 2);
	EXPECT_EQ(res->get_changed_signal_state(), Resource::CHANGED_SIGNAL_FREE);
}

TEST(Resource, ChangedConnections) {
	Ref<Resource> res;
	res.instantiate();
	ChangedCounter counter;
	const Callable callable = callable_mp(&counter, &ChangedCounter::on_changed);

	res->connect_changed(callable);
	res->connect_changed(callable); // Already connected: nothing.
	res->emit_changed();
	EXPECT_EQ(counter.count, 1);
	res->disconnect_changed(callable);
	res->emit_changed();
	EXPECT_EQ(counter.count, 1);

	{
		// Disconnecting what is not connected is silent.
		ErrorCapture capture;
		res->disconnect_changed(callable);
		EXPECT_TRUE(capture.errors.empty());
	}

	// Reference-counted connections count every connect.
	res->connect_changed(callable, Object::CONNECT_REFERENCE_COUNTED);
	res->connect_changed(callable, Object::CONNECT_REFERENCE_COUNTED);
	res->disconnect_changed(callable);
	EXPECT_TRUE(res->is_connected("changed", callable));
	res->disconnect_changed(callable);
	EXPECT_FALSE(res->is_connected("changed", callable));
}

TEST(Resource, CopyFromCopiesStoredProperties) {
	Ref<StoredValueResource> source;
	source.instantiate();
	source->set_name("Source");
	source->set_local_to_scene(true);
	source->set_value(42);
	source->set_path("res://copy/source.res");

	struct Case {
		bool value_changes;
		int expected_emissions;
	} cases[] = {
		{ true, 1 },
		// The setters still run, and each asks for "changed": the bracket makes one.
		{ false, 1 },
	};
	for (const Case &c : cases) {
		Ref<StoredValueResource> target;
		target.instantiate();
		if (!c.value_changes) {
			target->set_value(42);
		}
		ChangedCounter counter;
		target->connect_changed(callable_mp(&counter, &ChangedCounter::on_changed));

		EXPECT_EQ(target->copy_from(source), OK);
		EXPECT_EQ(target->get_value(), 42);
		EXPECT_EQ(target->get_name(), "Source");
		EXPECT_TRUE(target->is_local_to_scene());
		EXPECT_EQ(target->get_path(), "");
		EXPECT_EQ(target->resets, 1);
		EXPECT_EQ(counter.count, c.expected_emissions);
	}

	Ref<StoredValueResource> target;
	target.instantiate();
	{
		// Another class: refused without a message.
		ErrorCapture capture;
		Ref<CountingResource> other;
		other.instantiate();
		EXPECT_EQ(target->copy_from(other), ERR_INVALID_PARAMETER);
		EXPECT_TRUE(capture.errors.empty());
		EXPECT_EQ(target->resets, 0);
	}
	{
		ErrorCapture capture;
		EXPECT_EQ(target->copy_from(Ref<Resource>()), ERR_INVALID_PARAMETER);
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].error, "Condition \"p_resource.is_null()\" is true. Returning: ERR_INVALID_PARAMETER");
		EXPECT_EQ(capture.errors[0].function, "copy_from");
	}
}

TEST(Resource, ScriptFacingRegistration) {
	Ref<Resource> res;
	res.instantiate();
	EXPECT_TRUE(ClassDB::has_signal("Resource", "changed"));
	EXPECT_TRUE(ClassDB::has_signal("Resource", "setup_local_to_scene_requested"));

	List<PropertyInfo> plist;
	res->get_property_list(&plist);
	struct Expected {
		const char *name;
		uint32_t usage;
	} expected[] = {
		{ "resource_local_to_scene", PROPERTY_USAGE_DEFAULT },
		{ "resource_path", PROPERTY_USAGE_EDITOR },
		{ "resource_name", PROPERTY_USAGE_DEFAULT },
		{ "resource_scene_unique_id", PROPERTY_USAGE_NONE },
	};
	for (const Expected &e : expected) {
		bool found = false;
		for (const PropertyInfo &info : plist) {
			if (info.name == e.name) {
				found = true;
				EXPECT_EQ(info.usage, e.usage) << e.name;
			}
		}
		EXPECT_TRUE(found) << e.name;
	}

	call_bound("Resource", res.ptr(), "set_path", { "res://bound/a.res" });
	EXPECT_EQ(res->get_path(), "res://bound/a.res");
	call_bound("Resource", res.ptr(), "set_name", { "Named" });
	EXPECT_EQ(call_bound("Resource", res.ptr(), "get_name"), Variant("Named"));
	EXPECT_EQ(String(call_bound("Resource", nullptr, "generate_scene_unique_id")).length(), 5);
	EXPECT_EQ(ClassDB::get_integer_constant("Resource", "DEEP_DUPLICATE_ALL"), 2);
	EXPECT_EQ(ClassDB::get_integer_constant_enum("Resource", "DEEP_DUPLICATE_ALL"), StringName("DeepDuplicateMode"));
}

TEST(Resource, ReloadFromFileCopiesAFreshLoad) {
	UnixFileAccessScope files; // The loader looks for redirect files.
	Ref<StoredValueLoader> loader;
	loader.instantiate();
	ResourceLoader::add_resource_format_loader(loader);

	Ref<StoredValueResource> res;
	res.instantiate();
	res->set_value(1);
	// No file of its own: nothing is loaded.
	for (const char *path : { "", "res://reload/scene.storedvalue::Sub_1", "user://reload/a.storedvalue" }) {
		res->set_path_cache(path);
		res->reload_from_file();
		EXPECT_EQ(loader->loads, 0) << path;
		EXPECT_EQ(res->get_value(), 1) << path;
	}

	res->set_path("res://reload/thing.storedvalue");
	res->reload_from_file();
	EXPECT_EQ(loader->loads, 1);
	// The cache is bypassed: the copy lands in this very object, which keeps its path.
	EXPECT_EQ(loader->cache_modes, std::vector<int>{ ResourceFormatLoader::CACHE_MODE_IGNORE });
	EXPECT_EQ(res->get_value(), 101);
	EXPECT_EQ(res->get_name(), "Loaded");
	EXPECT_EQ(res->get_path(), "res://reload/thing.storedvalue");
	EXPECT_EQ(ResourceCache::get_ref("res://reload/thing.storedvalue"), res.ptr());

	ResourceLoader::remove_resource_format_loader(loader);
}

TEST(Resource, ChangedTrafficOfALoadingThreadGoesThroughTheLoader) {
	UnixFileAccessScope files;
	ChangedCounter counter;
	Ref<ChangedDuringLoadLoader> loader;
	loader.instantiate();
	loader->counter = &counter;
	ResourceLoader::add_resource_format_loader(loader);

	std::thread worker([] {
		Ref<Resource> res = ResourceLoader::load("res://changed/a.changedload", "", ResourceFormatLoader::CACHE_MODE_IGNORE);
		EXPECT_TRUE(res.is_valid());
	});
	worker.join();

	// Queued with the load instead of connected; an emission calls the queued
	// callable; a withdrawn one is not called.
	EXPECT_FALSE(loader->connected_during_load);
	EXPECT_EQ(loader->count_after_emit, 1);
	EXPECT_EQ(loader->count_after_withdrawn_emit, 1);
	ResourceLoader::remove_resource_format_loader(loader);
}
