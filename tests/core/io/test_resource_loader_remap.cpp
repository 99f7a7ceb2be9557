#include "core/io/resource_loader.h"

#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "tests/core/io/resource_loader_test_fixture.h"
#include "tests/test_files.h"
#include "tests/unix_file_access_scope.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

String current_locale;

String test_locale() {
	return current_locale;
}

// Equal codes score 10, the same language 5, anything else 0.
int test_compare_locales(const String &p_a, const String &p_b) {
	if (p_a == p_b) {
		return 10;
	}
	return p_a.get_slicec('_', 0) == p_b.get_slicec('_', 0) ? 5 : 0;
}

} // namespace

class ResourceLoaderRemapTest : public ResourceLoaderFixture {
protected:
	TempDir dir;

	void SetUp() override {
		ResourceLoaderFixture::SetUp();
		ASSERT_NE(settings, nullptr) << "the tests need a project folder of their own";
		settings->set_resource_path(String::utf8(dir.path().c_str()));
		ResourceLoader::set_locale_funcs(&test_locale, &test_compare_locales);
		current_locale = "en";
	}
	void TearDown() override {
		ResourceLoader::clear_translation_remaps();
		ResourceLoader::set_locale_funcs(nullptr, nullptr);
		ResourceLoaderFixture::TearDown();
	}

	void touch(const char *p_name, const std::string &p_content = "x") { write_file(dir.file(p_name), p_content); }

	std::string remap(const char *p_path, bool *r_translated = nullptr) {
		return to_std(ResourceLoaderTestAccess::path_remap(p_path, r_translated));
	}

	void set_remaps(const char *p_source, std::initializer_list<const char *> p_entries) {
		Array entries;
		for (const char *e : p_entries) {
			entries.push_back(String(e));
		}
		Dictionary remaps;
		remaps[String(p_source)] = entries;
		settings->set_setting("internationalization/locale/translation_remaps", remaps);
		ResourceLoader::load_translation_remaps();
	}
};

TEST_F(ResourceLoaderRemapTest, TranslationRemapsPickTheBestLocale) {
	for (const char *name : { "a.png", "a_ru.png", "a_pt_BR.png", "a_pt.png", "a_pt_PT.png", "a_es.png.import" }) {
		touch(name);
	}
	set_remaps("res://a.png", { "res://a_ru.png:ru", "res://a_pt.png:pt", "res://a_pt_PT.png: pt_PT ", "res://a_pt_BR.png:pt_BR", "res://no_colon.png", "res://a_pt_AO.png:pt_AO", "res://a_es.png:es" });

	struct Case {
		const char *locale;
		const char *expected;
	} cases[] = {
		{ "pt_BR", "res://a_pt_BR.png" }, // Exact match ends the search.
		{ "pt_PT", "res://a_pt_PT.png" }, // Spaces around the locale do not count.
		{ "pt_MZ", "res://a_pt_AO.png" }, // Equal partial scores: the later entry wins.
		{ "ru", "res://a_ru.png" },
		{ "es", "res://a_es.png" }, // Exists as an imported asset.
		{ "de", "res://a.png" }, // No match: the source itself.
	};
	for (const Case &c : cases) {
		current_locale = c.locale;
		bool translated = false;
		ErrorCapture capture;
		const std::string result = remap("res://a.png", &translated);
		if (std::string(c.locale) == "pt_MZ") {
			// The winner does not exist: warned, then the source path is used.
			EXPECT_EQ(result, "res://a.png");
			EXPECT_EQ(capture.shown(), (std::vector<std::string>{ "Translation remap 'res://a_pt_AO.png' does not exist. Falling back to 'res://a.png'." }));
		} else {
			EXPECT_EQ(result, c.expected) << c.locale;
			EXPECT_TRUE(capture.errors.empty()) << c.locale;
		}
		EXPECT_TRUE(translated) << c.locale;
	}

	// Paths without remaps are not flagged.
	bool translated = false;
	EXPECT_EQ(remap("res://b.png", &translated), "res://b.png");
	EXPECT_FALSE(translated);
}

TEST_F(ResourceLoaderRemapTest, InvalidLocaleSkipsOnlyTheTranslationStep) {
	touch("target.tst");
	touch("a.tst.remap", "[remap]\npath=\"res://target.tst\"\n");
	set_remaps("res://a.tst", { "res://a_fr.tst:fr" });
	ResourceUID::get_singleton()->set_reverse_index_enabled(true);
	const ResourceUID::ID id = (ResourceUID::ID)0x1234567890abcd;
	ResourceUID::get_singleton()->add_id(id, "res://a.tst");
	set_remaps("res://a.tst", { "res://a_fr.tst:fr" });

	current_locale = "x";
	ErrorCapture capture;
	bool translated = false;
	EXPECT_EQ(remap("res://a.tst", &translated), "res://target.tst");
	EXPECT_FALSE(translated);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"locale.length() < 2\" is true. Returning: p_path");
	EXPECT_EQ(capture.errors[0].message, "Could not remap path 'res://a.tst' for translation as configured locale 'x' is invalid.");

	// A "uid://" text with remaps of its own still resolves.
	const String uid_text = ResourceUID::get_singleton()->id_to_text(id);
	set_remaps(to_std(uid_text).c_str(), { "res://a_fr.tst:fr" });
	capture.clear();
	EXPECT_EQ(to_std(ResourceLoaderTestAccess::path_remap(uid_text, nullptr)), "res://target.tst");
	EXPECT_EQ(capture.errors.size(), 1u);
	ResourceUID::get_singleton()->remove_id(id);
}

TEST_F(ResourceLoaderRemapTest, RemapFilesRedirectLoads) {
	struct Case {
		const char *file;
		const char *content;
		const char *expected;
	} cases[] = {
		{ "plain.tst", "[remap]\n\npath=\"res://plain_target.tst\"\n", "res://plain_target.tst" },
		// Another key before the path ends the search.
		{ "importer.tst", "[remap]\nimporter=\"x\"\npath=\"res://importer_target.tst\"\n", "res://importer.tst" },
		{ "other_tag.tst", "[other]\npath=\"res://other_target.tst\"\n", "res://other_tag.tst" },
		{ "empty.tst", "", "res://empty.tst" },
	};
	for (const Case &c : cases) {
		touch((std::string(c.file) + ".remap").c_str(), c.content);
		EXPECT_EQ(remap((std::string("res://") + c.file).c_str()), c.expected) << c.file;
	}

	// A malformed file is reported; the path found so far is used.
	touch("bad.tst.remap", "[remap]\npath=\n");
	ErrorCapture capture;
	EXPECT_EQ(remap("res://bad.tst"), "res://bad.tst");
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.shown()[0].rfind("Parse error: res://bad.tst.remap:", 0), 0u) << capture.shown()[0];

	// A "uid://" path resolves first; the ".remap" beside the resolved path counts.
	ResourceUID::get_singleton()->set_reverse_index_enabled(true);
	const ResourceUID::ID id = (ResourceUID::ID)0x1234567890abcd;
	ResourceUID::get_singleton()->add_id(id, "res://plain.tst");
	EXPECT_EQ(to_std(ResourceLoaderTestAccess::path_remap(ResourceUID::get_singleton()->id_to_text(id), nullptr)), "res://plain_target.tst");
	ResourceUID::get_singleton()->remove_id(id);

	// The load reads the target and keeps the path that was asked for.
	Ref<Resource> res = ResourceLoader::load("res://plain.tst");
	ASSERT_TRUE(res.is_valid());
	EXPECT_EQ(res->get_name(), "res://plain_target.tst");
	EXPECT_EQ(loader->last_original_path, "res://plain.tst");
	EXPECT_EQ(res->get_path(), "res://plain.tst");
	EXPECT_EQ(ResourceCache::get_ref("res://plain.tst"), res);
}

TEST_F(ResourceLoaderRemapTest, TranslatedLoadsAreListedAndReloaded) {
	touch("msg.tst");
	touch("msg_de.tst");
	set_remaps("res://msg.tst", { "res://msg_de.tst:de" });
	current_locale = "de";

	Ref<Resource> res = ResourceLoader::load("res://msg.tst");
	ASSERT_TRUE(res.is_valid());
	EXPECT_EQ(res->get_name(), "res://msg_de.tst");
	EXPECT_TRUE(res->is_translation_remapped());

	// A locale change reloads it from its file through the remaps again.
	current_locale = "en";
	ResourceLoader::reload_translation_remaps();
	EXPECT_EQ(loader->loads_of("res://msg.tst"), 1);
	EXPECT_EQ(res->get_name(), "res://msg.tst");

	// Clearing forgets the remaps and unlinks the resources, which stay loaded.
	ResourceLoader::clear_translation_remaps();
	EXPECT_FALSE(res->is_translation_remapped());
	EXPECT_TRUE(ResourceLoaderTestAccess::translation_remaps().is_empty());
	EXPECT_EQ(ResourceCache::get_ref("res://msg.tst"), res);
}

TEST_F(ResourceLoaderRemapTest, RemapTableComesFromTheProjectSettings) {
	// Absent setting: the table stays empty without a message.
	ErrorCapture capture;
	ResourceLoader::load_translation_remaps();
	EXPECT_TRUE(ResourceLoaderTestAccess::translation_remaps().is_empty());

	set_remaps("res://a.png", { "res://a_de.png:de", "res://a_fr.png:fr" });
	const Vector<String> *entries = ResourceLoaderTestAccess::translation_remaps().getptr("res://a.png");
	ASSERT_NE(entries, nullptr);
	ASSERT_EQ(entries->size(), 2);
	EXPECT_EQ((*entries)[0], "res://a_de.png:de");
	EXPECT_EQ((*entries)[1], "res://a_fr.png:fr");
	EXPECT_TRUE(capture.errors.empty());
}
