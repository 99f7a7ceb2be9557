// The ".ovextension" configuration file: version checks, the choice of the
// library and its dependencies by feature tags, path resolution and the
// reports of each refusal.

#include "core/extension/ovextension_library_loader.h"

#include "core/config/engine.h"

#include "test_files.h"
#include "test_utils.h"
#include "unix_file_access_scope.h"

#include <gtest/gtest.h>

#include <set>
#include <sys/stat.h>

namespace {

// Feature tests over a fixed set of tags.
OVExtensionLibraryLoader::FeatureTest config_features(std::set<std::string> p_tags) {
	return [p_tags](const String &p_tag) { return p_tags.count(to_std(p_tag)) > 0; };
}

Ref<ConfigFile> config_from_text(const char *p_text) {
	Ref<ConfigFile> config;
	config.instantiate();
	EXPECT_EQ(config->parse(String::utf8(p_text)), OK) << p_text;
	return config;
}

class OVExtensionConfigTest : public ::testing::Test {
protected:
	ErrorCapture errors;
	UnixFileAccessScope files;
	TempDir dir{ "orvex-ovx-config" };

	String write_config(const std::string &p_text, const std::string &p_name = "demo.ovextension") {
		write_file(dir.file(p_name), p_text);
		return String::utf8(dir.file(p_name).c_str());
	}
	String in_dir(const std::string &p_name) const { return String::utf8(dir.file(p_name).c_str()); }
};

} // namespace

// Each row is a "configuration" section (the libraries section names a file
// for the "template" tag, which every build has): the result and the one
// report it gives.
TEST_F(OVExtensionConfigTest, VersionChecksAcceptAndRefuseAsDocumented) {
	struct Case {
		const char *configuration;
		Error expected;
		const char *report; // Empty when the parse succeeds.
	};
	const std::string later = ", but your Orvex version is 4.6.3";
	const Case cases[] = {
		{ "compatibility_minimum=\"4.1\"", OK, "" },
		{ "compatibility_minimum=\"4.6.3\"", OK, "" },
		{ "compatibility_minimum=\"4\"", ERR_INVALID_DATA, "OVExtension's compatibility_minimum (4.0.0) must be at least 4.1.0: %s" },
		{ "compatibility_minimum=\"4.0.9\"", ERR_INVALID_DATA, "OVExtension's compatibility_minimum (4.0.9) must be at least 4.1.0: %s" },
		{ "compatibility_minimum=\"3.9\"", ERR_INVALID_DATA, "OVExtension's compatibility_minimum (3.9.0) must be at least 4.1.0: %s" },
		{ "compatibility_minimum=\"4.6.4\"", ERR_INVALID_DATA, "OVExtension only compatible with Orvex version 4.6.4 or later: %s, but your Orvex version is 4.6.3" },
		{ "compatibility_minimum=\"5.0\"", ERR_INVALID_DATA, "OVExtension only compatible with Orvex version 5.0.0 or later: %s, but your Orvex version is 4.6.3" },
		{ "compatibility_minimum=\"4.1\"\ncompatibility_maximum=\"4.6\"", OK, "" },
		{ "compatibility_minimum=\"4.1\"\ncompatibility_maximum=\"\"", OK, "" },
		{ "compatibility_minimum=\"4.1\"\ncompatibility_maximum=\"4.6.-1\"", OK, "" },
		{ "compatibility_minimum=\"4.1\"\ncompatibility_maximum=\"4.6.2\"", ERR_INVALID_DATA, "OVExtension only compatible with Orvex version 4.6.2 or earlier: %s, but your Orvex version is 4.6.3" },
		{ "compatibility_minimum=\"4.1\"\ncompatibility_maximum=\"4.5.9.9\"", ERR_INVALID_DATA, "OVExtension only compatible with Orvex version 4.5.9.9 or earlier: %s, but your Orvex version is 4.6.3" },
		// The minimum is checked before the maximum.
		{ "compatibility_minimum=\"4.0\"\ncompatibility_maximum=\"4.2\"", ERR_INVALID_DATA, "OVExtension's compatibility_minimum (4.0.0) must be at least 4.1.0: %s" },
	};
	for (const Case &c : cases) {
		const String path = write_config(std::string("[configuration]\nentry_symbol=\"demo_init\"\n") + c.configuration + "\n[libraries]\ntemplate=\"libdemo.so\"\n");
		errors.clear();
		Ref<OVExtensionLibraryLoader> loader;
		loader.instantiate();
		EXPECT_EQ(loader->parse_ovextension_file(path), c.expected) << c.configuration;
		if (c.expected == OK) {
			EXPECT_TRUE(errors.errors.empty()) << c.configuration;
			EXPECT_EQ(loader->get_entry_symbol(), "demo_init");
		} else {
			ASSERT_EQ(errors.shown().size(), 1u) << c.configuration;
			EXPECT_EQ(errors.shown()[0], to_std(vformat(c.report, path))) << c.configuration;
			EXPECT_EQ(errors.errors[0].function, "parse_ovextension_file");
			EXPECT_EQ(errors.errors[0].file, "core/extension/ovextension_library_loader.cpp");
		}
	}
}

TEST_F(OVExtensionConfigTest, MissingFileOrKeysAreRefusedAndKeepWhatEarlierStepsStored) {
	struct Case {
		const char *text; // Null: no file at all.
		Error expected;
		const char *report;
		const char *entry_symbol_after;
	};
	const Case cases[] = {
		{ nullptr, ERR_FILE_NOT_FOUND, "Error loading OVExtension configuration file: '%s'.", "" },
		{ "[configuration]\ncompatibility_minimum=\"4.1\"\n", ERR_INVALID_DATA, "OVExtension configuration file must contain a \"configuration/entry_symbol\" key: '%s'.", "" },
		{ "[configuration]\nentry_symbol=\"demo_init\"\n", ERR_INVALID_DATA, "OVExtension configuration file must contain a \"configuration/compatibility_minimum\" key: '%s'.", "demo_init" },
		// No applicable library and no automatic detection.
		{ "[configuration]\nentry_symbol=\"demo_init\"\ncompatibility_minimum=\"4.1\"\n[libraries]\nno_such_tag=\"libdemo.so\"\n", ERR_FILE_NOT_FOUND,
				"No OVExtension library found for current OS and architecture (.x86_64) in configuration file: %s", "demo_init" },
		// A bad version with no library: only the version is reported.
		{ "[configuration]\nentry_symbol=\"demo_init\"\ncompatibility_minimum=\"9.0\"\n", ERR_INVALID_DATA,
				"OVExtension only compatible with Orvex version 9.0.0 or later: %s, but your Orvex version is 4.6.3", "demo_init" },
	};
	// The report names the architecture through the engine singleton.
	Engine *owned_engine = Engine::get_singleton() ? nullptr : memnew(Engine);
	int index = 0;
	for (const Case &c : cases) {
		const std::string name = "case" + std::to_string(index++) + ".ovextension";
		const String path = c.text ? write_config(c.text, name) : in_dir(name);
		errors.clear();
		Ref<OVExtensionLibraryLoader> loader;
		loader.instantiate();
		EXPECT_EQ(loader->parse_ovextension_file(path), c.expected) << name;
		ASSERT_EQ(errors.shown().size(), 1u) << name;
		EXPECT_EQ(errors.shown()[0], to_std(vformat(c.report, path))) << name;
		EXPECT_EQ(loader->get_config_path(), path);
		EXPECT_EQ(to_std(loader->get_entry_symbol()), c.entry_symbol_after) << name;
		EXPECT_TRUE(loader->get_library_path().is_empty()) << name;
	}
	if (owned_engine) {
		memdelete(owned_engine);
	}
}

// The library choice over injected feature sets, from parsed texts; the
// description file's folder is /p/addons/demo.
TEST(OVExtensionLibraryChoice, MostTagsWinTiesGoToTheFirstAndRelativePathsAreResolved) {
	ErrorCapture errors;
	struct Case {
		const char *libraries;
		std::set<std::string> features;
		const char *expected;
		std::vector<std::string> tags;
	};
	const Case cases[] = {
		// The two-tag key wins wherever it stands.
		{ "a=\"one.so\"\n\"a.b\"=\"two.so\"\n", { "a", "b" }, "/p/addons/demo/two.so", { "a", "b" } },
		{ "\"a.b\"=\"two.so\"\na=\"one.so\"\n", { "a", "b" }, "/p/addons/demo/two.so", { "a", "b" } },
		// Equal counts: the first in the file.
		{ "\"a.b\"=\"ab.so\"\n\"a.c\"=\"ac.so\"\n", { "a", "b", "c" }, "/p/addons/demo/ab.so", { "a", "b" } },
		// A key applies only when every tag passes; tags are stripped.
		{ "\"a.x\"=\"ax.so\"\n\" a . b \"=\"ab.so\"\n", { "a", "b" }, "/p/addons/demo/ab.so", { " a ", " b " } },
		// Empty parts are tags too, and "" is not a feature.
		{ "\"a..b\"=\"gap.so\"\na=\"one.so\"\n", { "a", "b" }, "/p/addons/demo/one.so", { "a" } },
		// Relative paths join the folder; absolute and resource paths stay.
		{ "a=\"bin/libdemo.so\"\n", { "a" }, "/p/addons/demo/bin/libdemo.so", { "a" } },
		{ "a=\"/opt/libdemo.so\"\n", { "a" }, "/opt/libdemo.so", { "a" } },
		{ "a=\"res://bin/libdemo.so\"\n", { "a" }, "res://bin/libdemo.so", { "a" } },
		// Nothing applies, or the winner is empty and nothing is detected.
		{ "x=\"x.so\"\n", { "a" }, "", {} },
		{ "a=\"\"\n", { "a" }, "", {} },
	};
	for (const Case &c : cases) {
		const std::string text = std::string("[configuration]\nentry_symbol=\"e\"\n[libraries]\n") + c.libraries;
		Vector<String> tags;
		const String chosen = OVExtensionLibraryLoader::find_extension_library("/p/addons/demo/demo.ovextension", config_from_text(text.c_str()), config_features(c.features), &tags);
		EXPECT_EQ(to_std(chosen), c.expected) << c.libraries;
		std::vector<std::string> got;
		for (const String &tag : tags) {
			got.push_back(to_std(tag));
		}
		EXPECT_EQ(got, c.tags) << c.libraries;
	}
	EXPECT_TRUE(errors.errors.empty());
}

TEST(OVExtensionLibraryChoice, DependenciesComeFromTheFirstApplicableKeyOnly) {
	ErrorCapture errors;
	const Ref<ConfigFile> config = config_from_text(
			"[dependencies]\n"
			"x={ \"x.so\": \"\" }\n"
			"a={ \"liba.so\": \"Frameworks\", \"/abs/libb.so\": 7 }\n"
			"\"a.b\"={ \"libab.so\": \"\" }\n"
			"b=\"not a dictionary\"\n");
	const Vector<OVExtensionLibraryLoader::LibraryDependency> deps = OVExtensionLibraryLoader::find_extension_dependencies("/p/demo.ovextension", config, config_features({ "a", "b" }));
	ASSERT_EQ(deps.size(), 2);
	EXPECT_EQ(deps[0].path, "/p/liba.so");
	EXPECT_EQ(deps[0].target, "Frameworks");
	EXPECT_EQ(deps[1].path, "/abs/libb.so");
	EXPECT_EQ(deps[1].target, "7");
	ASSERT_EQ(deps[1].tags.size(), 1);
	EXPECT_EQ(deps[1].tags[0], "a");

	// A first applicable value that is not a dictionary gives nothing, even
	// when a later key would.
	EXPECT_TRUE(OVExtensionLibraryLoader::find_extension_dependencies("/p/demo.ovextension", config, config_features({ "b" })).is_empty());
	EXPECT_TRUE(OVExtensionLibraryLoader::find_extension_dependencies("/p/demo.ovextension", config_from_text("[libraries]\na=\"x\"\n"), config_features({ "a" })).is_empty());
	EXPECT_TRUE(errors.errors.empty());
}

TEST_F(OVExtensionConfigTest, AutomaticDetectionPicksTheFileWithTheMostApplicableTags) {
	ASSERT_EQ(mkdir(dir.file("bin").c_str(), 0755), 0);
	// A folder that would win is ignored; a file with no tags never wins.
	ASSERT_EQ(mkdir(dir.file("bin/libdemo.a.b.c.so").c_str(), 0755), 0);
	write_file(dir.file("bin/libdemo.so"), "");
	write_file(dir.file("bin/libdemo.a.so"), "");
	write_file(dir.file("bin/libdemo.a.b.so"), "");
	write_file(dir.file("bin/libdemo.a.x.so"), "");
	write_file(dir.file("bin/other.a.b.c.so"), "");
	const String config_path = in_dir("demo.ovextension");

	struct Case {
		const char *prefix;
		std::set<std::string> features;
		const char *expected; // Relative to the test folder; "" for none.
		std::vector<std::string> tags;
	};
	const Case cases[] = {
		{ "bin/libdemo", { "a", "b", "c" }, "bin/libdemo.a.b.so", { "a", "b" } },
		{ "bin/libdemo", { "a" }, "bin/libdemo.a.so", { "a" } },
		{ "bin/libdemo", {}, "", {} },
		// A folder as prefix: every file name counts, from its first character.
		{ "bin", { "libdemo", "a", "b", "c", "other" }, "bin/other.a.b.c.so", { "other", "a", "b", "c" } },
	};
	for (const Case &c : cases) {
		const std::string text = std::string("[configuration]\nautodetect_library_prefix=\"") + c.prefix + "\"\n[libraries]\nz=\"\"\n";
		Vector<String> tags;
		const String chosen = OVExtensionLibraryLoader::find_extension_library(config_path, config_from_text(text.c_str()), config_features(c.features), &tags);
		EXPECT_EQ(chosen, *c.expected ? in_dir(c.expected) : String()) << c.prefix;
		std::vector<std::string> got;
		for (const String &tag : tags) {
			got.push_back(to_std(tag));
		}
		EXPECT_EQ(got, c.tags) << c.prefix;
	}
	EXPECT_TRUE(errors.errors.empty());

	const String missing = OVExtensionLibraryLoader::find_extension_library(config_path, config_from_text("[configuration]\nautodetect_library_prefix=\"nowhere/libdemo\"\n"), config_features({ "a" }));
	EXPECT_TRUE(missing.is_empty());
	ASSERT_EQ(errors.errors.size(), 1u);
	EXPECT_EQ(errors.errors[0].function, "find_extension_library");
	EXPECT_EQ(errors.errors[0].error, "Method/function failed. Returning: String()");
	EXPECT_EQ(errors.errors[0].message, to_std(vformat("Error in extension: %s. Could not find folder for automatic detection of libraries files. autodetect_library_prefix=\"nowhere/libdemo\"", config_path)));
}

TEST_F(OVExtensionConfigTest, ParseResolvesLibraryDependenciesAndIconsAgainstTheFileFolder) {
	const String path = write_config(
			"[configuration]\nentry_symbol=\"demo_init\"\ncompatibility_minimum=\"4.1\"\n"
			"[libraries]\ntemplate=\"bin/libdemo.so\"\n"
			"[dependencies]\ntemplate={ \"bin/libdep.so\": \"\" }\n"
			"[icons]\nDemoNode=\"icons/demo.svg\"\nOther=\"/abs/other.svg\"\n");
	Ref<OVExtensionLibraryLoader> loader;
	loader.instantiate();
	ASSERT_EQ(loader->parse_ovextension_file(path), OK);
	EXPECT_EQ(loader->get_library_path(), in_dir("bin/libdemo.so"));
	ASSERT_EQ(loader->get_dependencies().size(), 1);
	EXPECT_EQ(loader->get_dependencies()[0].path, in_dir("bin/libdep.so"));
	const HashMap<String, String> &icons = loader->get_class_icon_paths();
	ASSERT_EQ(icons.size(), 2u);
	EXPECT_EQ(icons["DemoNode"], in_dir("icons/demo.svg"));
	EXPECT_EQ(icons["Other"], "/abs/other.svg");
	EXPECT_TRUE(errors.errors.empty());
}
