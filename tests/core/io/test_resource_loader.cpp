#include "core/io/resource_loader.h"

#include "tests/core/io/resource_loader_test_fixture.h"
#include "tests/test_files.h"
#include "tests/unix_file_access_scope.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <thread>

class ResourceLoaderTest : public ResourceLoaderFixture {};

/* Registry */

TEST_F(ResourceLoaderTest, RegistryHoldsSixtyFourLoadersInOrder) {
	ErrorCapture capture;
	// The fixture's loader is the first of 64.
	Vector<Ref<TestFormatLoader>> added;
	for (int i = 1; i < 64; i++) {
		Ref<TestFormatLoader> l;
		l.instantiate();
		added.push_back(l);
		ResourceLoader::add_resource_format_loader(l);
	}
	EXPECT_EQ(ResourceLoaderTestAccess::loader_count(), 64);
	EXPECT_TRUE(capture.errors.empty());

	Ref<TestFormatLoader> extra;
	extra.instantiate();
	ResourceLoader::add_resource_format_loader(extra);
	EXPECT_EQ(ResourceLoaderTestAccess::loader_count(), 64);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"loader_count >= MAX_LOADERS\" is true.");

	// Removing one makes room; a loader added at the front is asked first.
	ResourceLoader::remove_resource_format_loader(added[10]);
	ResourceLoader::add_resource_format_loader(extra, true);
	EXPECT_EQ(ResourceLoaderTestAccess::loader_count(), 64);
	EXPECT_EQ(ResourceLoaderTestAccess::loader_at(0), extra);
	EXPECT_EQ(ResourceLoaderTestAccess::loader_at(1), loader);

	Ref<Resource> res = ResourceLoader::load("res://first.tst", "", ResourceFormatLoader::CACHE_MODE_IGNORE);
	EXPECT_TRUE(res.is_valid());
	EXPECT_EQ(extra->total_loads.load(), 1);
	EXPECT_EQ(loader->total_loads.load(), 0);

	// Removing shifts the others back and empties the last slot.
	ResourceLoader::remove_resource_format_loader(extra);
	EXPECT_EQ(ResourceLoaderTestAccess::loader_count(), 63);
	EXPECT_EQ(ResourceLoaderTestAccess::loader_at(0), loader);
	EXPECT_TRUE(ResourceLoaderTestAccess::loader_at(63).is_null());
}

TEST_F(ResourceLoaderTest, RegistryRefusesNullAndUnknownLoaders) {
	ErrorCapture capture;
	ResourceLoader::add_resource_format_loader(Ref<ResourceFormatLoader>());
	ResourceLoader::remove_resource_format_loader(Ref<ResourceFormatLoader>());
	Ref<TestFormatLoader> stranger;
	stranger.instantiate();
	ResourceLoader::remove_resource_format_loader(stranger);

	EXPECT_EQ(capture.texts(), (std::vector<std::string>{
									   "Condition \"p_format_loader.is_null()\" is true.",
									   "Condition \"p_format_loader.is_null()\" is true.",
									   "Condition \"i >= loader_count\" is true.",
							   }));
	EXPECT_EQ(ResourceLoaderTestAccess::loader_count(), 1);
}

TEST_F(ResourceLoaderTest, RecognizedExtensionsForTypeCollectEveryLoader) {
	Ref<TestFormatLoader> second(memnew(TestFormatLoader("png")));
	second->extensions.push_back("tst");
	ResourceLoader::add_resource_format_loader(second);

	List<String> extensions;
	ResourceLoader::get_recognized_extensions_for_type("", &extensions);
	EXPECT_EQ(to_std_list(extensions), (std::vector<std::string>{ "tst", "png", "tst" }));

	// Only loaders that handle the type add theirs.
	extensions.clear();
	ResourceLoader::get_recognized_extensions_for_type("Texture", &extensions);
	EXPECT_TRUE(extensions.is_empty());
	ResourceLoader::get_recognized_extensions_for_type("Resource", &extensions);
	EXPECT_EQ(to_std_list(extensions), (std::vector<std::string>{ "tst", "png", "tst" }));
}

/* Dispatch */

TEST_F(ResourceLoaderTest, DispatchAsksRecognizingLoadersUntilOneDelivers) {
	// The first recognizing loader fails; the second is asked.
	Ref<TestFormatLoader> failing;
	failing.instantiate();
	failing->load_func = [](const String &, const String &, Error *r_error, bool, float *, ResourceFormatLoader::CacheMode) {
		if (r_error) {
			*r_error = ERR_FILE_CORRUPT;
		}
		return Ref<Resource>();
	};
	Ref<TestFormatLoader> other(memnew(TestFormatLoader("other")));
	ResourceLoader::add_resource_format_loader(failing, true);
	ResourceLoader::add_resource_format_loader(other, true);

	Error err = FAILED;
	Ref<Resource> res = ResourceLoader::load("res://a.tst", "", ResourceFormatLoader::CACHE_MODE_IGNORE, &err);
	ASSERT_TRUE(res.is_valid());
	EXPECT_EQ(err, OK);
	EXPECT_EQ(failing->total_loads.load(), 1);
	EXPECT_EQ(loader->total_loads.load(), 1);
	EXPECT_EQ(other->total_loads.load(), 0);
	EXPECT_EQ(res->get_path(), "res://a.tst");
}

TEST_F(ResourceLoaderTest, DispatchFailuresReportTheReason) {
	ErrorCapture capture;
	loader->load_func = [](const String &, const String &, Error *r_error, bool, float *, ResourceFormatLoader::CacheMode) {
		if (r_error) {
			*r_error = ERR_FILE_CORRUPT;
		}
		return Ref<Resource>();
	};

	struct Case {
		const char *path;
		const char *type_hint;
		Error error;
		const char *text;
		const char *message;
	} cases[] = {
		{ "res://broken.tst", "", ERR_FILE_CORRUPT, "Condition \"found\" is true. Returning: Ref<Resource>()", "Failed loading resource: res://broken.tst." },
		{ "res://nothing.xyz", "", ERR_FILE_UNRECOGNIZED, "Method/function failed. Returning: Ref<Resource>()", "No loader found for resource: res://nothing.xyz (expected type: unknown)" },
		{ "res://nothing.xyz", "Texture", ERR_FILE_UNRECOGNIZED, "Method/function failed. Returning: Ref<Resource>()", "No loader found for resource: res://nothing.xyz (expected type: Texture)" },
	};
	for (const Case &c : cases) {
		capture.clear();
		Error err = OK;
		Ref<Resource> res = ResourceLoader::load(c.path, c.type_hint, ResourceFormatLoader::CACHE_MODE_REUSE, &err);
		EXPECT_TRUE(res.is_null()) << c.path;
		EXPECT_EQ(err, c.error) << c.path;
		ASSERT_EQ(capture.errors.size(), 1u) << c.path;
		EXPECT_EQ(capture.errors[0].error, c.text);
		EXPECT_EQ(capture.errors[0].message, c.message);
	}

	// A "uid://" text of an unknown id has no local path and reaches no loader.
	capture.clear();
	Error err = OK;
	EXPECT_TRUE(ResourceLoader::load("uid://d", "", ResourceFormatLoader::CACHE_MODE_REUSE, &err).is_null());
	EXPECT_EQ(err, FAILED);
	ASSERT_FALSE(capture.errors.empty());
	EXPECT_EQ(capture.texts().back(), "Condition \"local_path.is_empty()\" is true. Returning: Ref<ResourceLoader::LoadToken>()");
	EXPECT_EQ(ResourceLoader::load_threaded_request("uid://d"), FAILED);
}

TEST_F(ResourceLoaderTest, PathsBecomeLocalBeforeLoading) {
	ResourceUID::get_singleton()->set_reverse_index_enabled(true);
	const ResourceUID::ID id = (ResourceUID::ID)0x1234567890abcd;
	ResourceUID::get_singleton()->add_id(id, "res://by_uid.tst");

	struct Case {
		String path;
		const char *loaded;
	} cases[] = {
		{ "a/b.tst", "res://a/b.tst" },
		{ "a/../c/./d.tst", "res://c/d.tst" },
		{ "res://x//y.tst", "res://x/y.tst" },
		{ ResourceUID::get_singleton()->id_to_text(id), "res://by_uid.tst" },
	};
	for (const Case &c : cases) {
		Ref<Resource> res = ResourceLoader::load(c.path, "", ResourceFormatLoader::CACHE_MODE_IGNORE);
		ASSERT_TRUE(res.is_valid()) << to_std(c.path);
		EXPECT_EQ(to_std(res->get_name()), c.loaded);
		EXPECT_EQ(to_std(res->get_path()), c.loaded);
	}

	EXPECT_EQ(ResourceLoader::get_resource_uid("by_uid.tst"), id);
	// Only the id registry is asked: a path it does not know has no id.
	EXPECT_EQ(ResourceLoader::get_resource_uid("res://other.tst"), ResourceUID::INVALID_ID);
	ResourceUID::get_singleton()->remove_id(id);
}

/* Cache modes */

TEST_F(ResourceLoaderTest, CacheModesAgainstCachedState) {
	typedef ResourceFormatLoader RFL;
	struct Case {
		RFL::CacheMode mode;
		bool cached;
		int loads; // Format loader calls.
		bool result_is_cached; // The result is the instance cached before.
		bool result_cached_after; // The result is what the cache holds afterwards.
		const char *result_name;
	} cases[] = {
		{ RFL::CACHE_MODE_IGNORE, false, 1, false, false, "fresh" },
		{ RFL::CACHE_MODE_IGNORE, true, 1, false, false, "fresh" },
		{ RFL::CACHE_MODE_IGNORE_DEEP, true, 1, false, false, "fresh" },
		{ RFL::CACHE_MODE_REUSE, false, 1, false, true, "fresh" },
		{ RFL::CACHE_MODE_REUSE, true, 0, true, true, "old" },
		{ RFL::CACHE_MODE_REPLACE, false, 1, false, true, "fresh" },
		// The new content goes into the cached instance, which is the result.
		{ RFL::CACHE_MODE_REPLACE, true, 1, true, true, "fresh" },
		{ RFL::CACHE_MODE_REPLACE_DEEP, true, 1, true, true, "fresh" },
	};
	loader->load_func = [](const String &, const String &, Error *r_error, bool, float *, RFL::CacheMode) {
		if (r_error) {
			*r_error = OK;
		}
		return TestFormatLoader::make("fresh");
	};

	int i = 0;
	for (const Case &c : cases) {
		const String path = vformat("res://cache_%d.tst", i++);
		Ref<Resource> old;
		if (c.cached) {
			old = TestFormatLoader::make("old");
			old->set_path(path);
		}
		Ref<Resource> res = ResourceLoader::load(path, "", c.mode);
		ASSERT_TRUE(res.is_valid()) << i;
		EXPECT_EQ(loader->loads_of(path), c.loads) << i;
		EXPECT_EQ(res == old, c.result_is_cached) << i;
		EXPECT_EQ(ResourceCache::get_ref(path) == res, c.result_cached_after) << i;
		EXPECT_EQ(to_std(res->get_name()), c.result_name) << i;
		// Also an ignored load knows where it came from.
		EXPECT_EQ(res->get_path(), path) << i;
		if (c.cached) {
			EXPECT_EQ(ResourceCache::get_ref(path), old) << "the cached instance stays cached " << i;
		}
	}
}

/* Queries */

TEST_F(ResourceLoaderTest, QueriesCombineTheLoadersAnswers) {
	loader->types["res://known.tst"] = "Resource";
	loader->dependencies["res://known.tst"] = { "res://dep1.tst" };
	Ref<TestFormatLoader> second;
	second.instantiate();
	second->types["res://known.tst"] = "Texture";
	second->dependencies["res://known.tst"] = { "res://dep2.tst" };
	ResourceLoader::add_resource_format_loader(second);

	EXPECT_TRUE(ResourceLoader::exists("known.tst"));
	EXPECT_FALSE(ResourceLoader::exists("res://unknown.tst"));
	// A cached path exists even without a file.
	Ref<Resource> cached = TestFormatLoader::make("cached");
	cached->set_path("res://gone.tst");
	EXPECT_TRUE(ResourceLoader::exists("res://gone.tst"));

	// The first non-empty type; every recognizing loader adds dependencies.
	EXPECT_EQ(ResourceLoader::get_resource_type("res://known.tst"), "Resource");
	EXPECT_EQ(ResourceLoader::get_resource_type("res://unknown.tst"), "");
	List<String> deps;
	ResourceLoader::get_dependencies("res://known.tst", &deps);
	EXPECT_EQ(to_std_list(deps), (std::vector<std::string>{ "res://dep1.tst", "res://dep2.tst" }));

	// Only the first recognizing loader names the classes.
	HashSet<StringName> classes;
	ResourceLoader::get_classes_used("res://known.tst", &classes);
	EXPECT_EQ(classes.size(), 1u);
	EXPECT_TRUE(classes.has(StringName("Resource")));
}

TEST_F(ResourceLoaderTest, ListDirectoryMergesSideFiles) {
	UnixFileAccessScope files;
	TempDir dir;
	for (const char *name : { "icon.png", "icon.png.import", "only.png.remap", "player.ovc", "notes.txt", "scene.tst.uid" }) {
		write_file(dir.file(name), "x");
	}
	ASSERT_EQ(mkdir(dir.file("sub").c_str(), 0700), 0);
	Ref<TestFormatLoader> images(memnew(TestFormatLoader("png")));
	images->extensions.push_back("ov");
	ResourceLoader::add_resource_format_loader(images);

	const Vector<String> listed = ResourceLoader::list_directory(String::utf8(dir.path().c_str()));
	std::vector<std::string> names;
	for (const String &n : listed) {
		names.push_back(to_std(n));
	}
	EXPECT_EQ(names, (std::vector<std::string>{ "icon.png", "only.png", "player.ov", "scene.tst", "sub/" }));

	EXPECT_TRUE(ResourceLoader::list_directory(String::utf8(dir.file("missing").c_str())).is_empty());
}

/* The format loader interface */

TEST_F(ResourceLoaderTest, DefaultRecognitionMatchesExtensionsIgnoringCase) {
	Ref<TestFormatLoader> png(memnew(TestFormatLoader("png")));
	Ref<TestFormatLoader> dotted(memnew(TestFormatLoader(".png")));
	struct Case {
		const char *path;
		bool recognized;
	} cases[] = {
		{ "res://Icon.PNG", true },
		{ "res://icon.png", true },
		{ "res://png", false },
		{ "res://xpng", false },
		{ "res://icon.png.bak", false },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(png->recognize_path(c.path), c.recognized) << c.path;
		EXPECT_EQ(dotted->recognize_path(c.path), c.recognized) << c.path;
	}
	// With a type hint only a loader that handles the type recognizes.
	EXPECT_FALSE(png->recognize_path("res://icon.png", "Texture"));
	EXPECT_TRUE(png->recognize_path("res://icon.png", "Resource"));
}

TEST_F(ResourceLoaderTest, DefaultUidComesFromTheSideFile) {
	UnixFileAccessScope files;
	TempDir dir;
	const ResourceUID::ID id = (ResourceUID::ID)0x1234567890abcd;
	write_file(dir.file("a.tst.uid"), to_std(ResourceUID::get_singleton()->id_to_text(id)) + "\n");
	write_file(dir.file("b.tst.uid"), "uid://!!\n");

	Ref<ResourceFormatLoader> base;
	base.instantiate();
	EXPECT_FALSE(base->has_custom_uid_support());
	EXPECT_EQ(base->get_resource_uid(String::utf8(dir.file("a.tst").c_str())), id);
	EXPECT_EQ(base->get_resource_uid(String::utf8(dir.file("b.tst").c_str())), ResourceUID::INVALID_ID);
	EXPECT_EQ(base->get_resource_uid(String::utf8(dir.file("c.tst").c_str())), ResourceUID::INVALID_ID);
	// The default existence test is the file's.
	EXPECT_TRUE(base->exists(String::utf8(dir.file("a.tst.uid").c_str())));
	EXPECT_FALSE(base->exists(String::utf8(dir.file("a.tst").c_str())));
}

/* Loads nested on one thread */

TEST_F(ResourceLoaderTest, ReferenceOverridesShareOneObjectWithTheOuterLoad) {
	ErrorCapture capture;
	EXPECT_TRUE(ResourceLoader::ensure_resource_ref_override_for_outer_load("res://x.tst", "Resource").is_null());
	EXPECT_EQ(capture.texts(), (std::vector<std::string>{ "Condition \"load_nesting == 0\" is true. Returning: Ref<Resource>()" }));
	capture.clear();

	// The outer load depends on the inner one; the inner one asks for the
	// outer's object before it makes its own.
	Ref<Resource> first_override;
	Ref<Resource> second_override;
	Ref<Resource> seen_by_outer;
	loader->load_func = [&](const String &p_path, const String &, Error *r_error, bool, float *, ResourceFormatLoader::CacheMode) {
		if (r_error) {
			*r_error = OK;
		}
		if (p_path == "res://inner.tst") {
			first_override = ResourceLoader::ensure_resource_ref_override_for_outer_load("outer.tst", "Resource");
			second_override = ResourceLoader::ensure_resource_ref_override_for_outer_load("res://outer.tst", "Resource");
			EXPECT_TRUE(ResourceLoader::get_ref_override("res://outer.tst").is_null()) << "the table is the outer level's";
			EXPECT_TRUE(ResourceLoader::ensure_resource_ref_override_for_outer_load("res://y.tst", "NoSuchClass").is_null());
			return TestFormatLoader::make("inner");
		}
		ResourceLoader::load("res://inner.tst");
		Ref<Resource> res = ResourceLoader::get_ref_override(p_path);
		seen_by_outer = res;
		return res.is_valid() ? res : TestFormatLoader::make("outer");
	};

	Ref<Resource> outer = ResourceLoader::load("res://outer.tst", "", ResourceFormatLoader::CACHE_MODE_IGNORE);
	ASSERT_TRUE(first_override.is_valid());
	EXPECT_EQ(first_override, second_override);
	EXPECT_EQ(seen_by_outer, first_override);
	EXPECT_EQ(outer, first_override);
	ASSERT_FALSE(capture.errors.empty());
	EXPECT_EQ(capture.texts().back(), "Parameter \"obj\" is null.");

	// The table goes with the load that owns it.
	EXPECT_TRUE(ResourceLoader::get_ref_override("res://outer.tst").is_null());
	EXPECT_FALSE(ResourceLoader::is_within_load());
}

namespace {

std::vector<std::string> dependency_errors;

void record_dependency_error(const String &p_path, const String &p_dependency, const String &p_type) {
	dependency_errors.push_back(to_std(p_path + "|" + p_dependency + "|" + p_type));
}

} // namespace

TEST_F(ResourceLoaderTest, DependencyErrorsReachTheMainThread) {
	dependency_errors.clear();
	// Without a callback nothing happens.
	ResourceLoader::report_dependency_error("res://a.tst", "res://b.tst", "Resource");

	ResourceLoader::set_dependency_error_notify_func(&record_dependency_error);
	ResourceLoader::report_dependency_error("res://a.tst", "res://b.tst", "Resource");
	EXPECT_EQ(dependency_errors, (std::vector<std::string>{ "res://a.tst|res://b.tst|Resource" }));

	// From another thread the call waits in the main queue.
	std::thread other([]() { ResourceLoader::report_dependency_error("res://c.tst", "res://d.tst", "Texture"); });
	other.join();
	EXPECT_EQ(dependency_errors.size(), 1u);
	MessageQueue::get_main_singleton()->flush();
	EXPECT_EQ(dependency_errors.back(), "res://c.tst|res://d.tst|Texture");
	ResourceLoader::set_dependency_error_notify_func(nullptr);
}
