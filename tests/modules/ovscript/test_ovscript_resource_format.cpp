// The script loader and saver: which files and types they take, loading
// through the script cache (with refresh from disk), reporting scripts that
// do not compile, and saving source text.

#include "modules/ovscript/ovscript.h"
#include "modules/ovscript/ovscript_resource_format.h"
#include "tests/support/ovscript_analyzer_test.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class OVScriptResourceFormatTest : public OVScriptAnalyzerTest {
protected:
	Ref<ResourceFormatLoaderOVScript> loader = memnew(ResourceFormatLoaderOVScript);
	Ref<ResourceFormatSaverOVScript> saver = memnew(ResourceFormatSaverOVScript);

	Ref<OVScript> resource_format_load(const char *p_path, Error &r_error, ResourceFormatLoader::CacheMode p_mode = ResourceFormatLoader::CACHE_MODE_REUSE) {
		r_error = FAILED;
		return loader->load(p_path, p_path, &r_error, false, nullptr, p_mode);
	}
};

TEST_F(OVScriptResourceFormatTest, ExtensionsAndTypes) {
	struct TypeCase {
		const char *path;
		const char *type;
	};
	const TypeCase types[] = {
		{ "res://a/b.ov", "OVScript" },
		{ "res://a/b.OV", "OVScript" },
		{ "res://a/b.ovc", "OVScript" },
		{ "res://a/b.txt", "" },
		{ "res://a/b", "" },
		{ "res://a.ov/b.tres", "" },
	};
	for (const TypeCase &c : types) {
		EXPECT_EQ(loader->get_resource_type(c.path), c.type) << c.path;
	}
	EXPECT_TRUE(loader->handles_type("Script"));
	EXPECT_TRUE(loader->handles_type("OVScript"));
	EXPECT_FALSE(loader->handles_type("Resource"));
	EXPECT_FALSE(loader->handles_type("ovscript"));

	List<String> loaded;
	loader->get_recognized_extensions(&loaded);
	EXPECT_EQ(loaded.size(), 2);
	EXPECT_EQ(loaded.front()->get(), "ov");
	EXPECT_EQ(loaded.back()->get(), "ovc");

	// Saving offers source text only, also for a script read from tokens.
	Ref<OVScript> script;
	script.instantiate();
	script->set_token_stream(Vector<uint8_t>({ 'O', 'V', 'S', 'C' }));
	Ref<Resource> plain;
	plain.instantiate();
	List<String> saved;
	saver->get_recognized_extensions(script, &saved);
	ASSERT_EQ(saved.size(), 1);
	EXPECT_EQ(saved.front()->get(), "ov");
	saved.clear();
	saver->get_recognized_extensions(plain, &saved);
	EXPECT_TRUE(saved.is_empty());
	EXPECT_TRUE(saver->recognize(script));
	EXPECT_FALSE(saver->recognize(plain));
	EXPECT_FALSE(saver->recognize(Ref<Resource>()));
}

TEST_F(OVScriptResourceFormatTest, LoadGoesThroughTheCacheAndRefreshesOnlyWhenIgnoringIt) {
	write_script("format_load.ov", "const VALUE = 1\n");
	Error err = FAILED;
	Ref<OVScript> first = resource_format_load("res://format_load.ov", err);
	ASSERT_TRUE(first.is_valid());
	EXPECT_EQ(err, OK);
	EXPECT_TRUE(first->valid);
	EXPECT_EQ(int(first->constants["VALUE"]), 1);

	write_script("format_load.ov", "const VALUE = 2\n");
	struct Case {
		ResourceFormatLoader::CacheMode mode;
		int value;
	};
	const Case cases[] = {
		{ ResourceFormatLoader::CACHE_MODE_REUSE, 1 },
		{ ResourceFormatLoader::CACHE_MODE_REPLACE, 1 },
		{ ResourceFormatLoader::CACHE_MODE_REPLACE_DEEP, 1 },
		{ ResourceFormatLoader::CACHE_MODE_IGNORE, 2 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(int(c.mode));
		Ref<OVScript> again = resource_format_load("res://format_load.ov", err, c.mode);
		EXPECT_EQ(again, first); // One script per path.
		EXPECT_EQ(err, OK);
		EXPECT_EQ(int(first->constants["VALUE"]), c.value);
	}
	write_script("format_load.ov", "const VALUE = 3\n");
	resource_format_load("res://format_load.ov", err, ResourceFormatLoader::CACHE_MODE_IGNORE_DEEP);
	EXPECT_EQ(int(first->constants["VALUE"]), 3);
}

TEST_F(OVScriptResourceFormatTest, LoadReportsScriptsThatDoNotCompile) {
	write_script("format_broken.ov", "func f(:\n");
	ErrorCapture capture;
	Error err = OK;
	Ref<OVScript> script = resource_format_load("res://format_broken.ov", err);
	// The script comes back for tools to show, with the failure.
	ASSERT_TRUE(script.is_valid());
	EXPECT_FALSE(script->valid);
	EXPECT_EQ(err, ERR_PARSE_ERROR);
	EXPECT_EQ(count_text(capture, "Failed to load script \"res://format_broken.ov\" with error \"Parse error\"."), 1);

	// A file that is not there gives no script and the cache's error.
	capture.clear();
	Ref<OVScript> missing = resource_format_load("res://format_missing.ov", err);
	EXPECT_TRUE(missing.is_null());
	EXPECT_NE(err, OK);
}

TEST_F(OVScriptResourceFormatTest, SaveWritesSourceTextOrFailsClearly) {
	Ref<OVScript> script;
	script.instantiate();
	script->set_source_code(String::utf8("const A = \"\xC3\xA9\"\n"));
	EXPECT_EQ(saver->save(script, "res://format_saved.ov"), OK);
	EXPECT_EQ(read_file(project_dir.file("format_saved.ov")), "const A = \"\xC3\xA9\"\n");

	ErrorCapture capture;
	Ref<Resource> plain;
	plain.instantiate();
	EXPECT_EQ(saver->save(plain, "res://format_plain.ov"), ERR_INVALID_PARAMETER);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"sqscr.is_null()\" is true. Returning: ERR_INVALID_PARAMETER");
	EXPECT_EQ(capture.errors[0].function, "save");

	capture.clear();
	const Error err = saver->save(script, "res://format_no_folder/a.ov");
	EXPECT_NE(err, OK);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"err\" is true. Returning: err");
	EXPECT_EQ(capture.errors[0].message, "Cannot save OVScript file 'res://format_no_folder/a.ov'.");
}

TEST_F(OVScriptResourceFormatTest, DependenciesAreNeverListed) {
	write_script("format_deps.ov", "extends \"res://format_other.ov\"\n");
	List<String> dependencies;
	ErrorCapture capture;
	loader->get_dependencies("res://format_deps.ov", &dependencies);
	EXPECT_TRUE(dependencies.is_empty());
	EXPECT_TRUE(capture.errors.empty());

	loader->get_dependencies("res://format_none.ov", &dependencies);
	EXPECT_TRUE(dependencies.is_empty());
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"file.is_null()\" is true.");
	EXPECT_EQ(capture.errors[0].message, "Cannot open file 'res://format_none.ov'.");
	EXPECT_EQ(capture.errors[0].function, "get_dependencies");
}

} // namespace
