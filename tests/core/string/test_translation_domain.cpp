// Translation domains: choosing among catalogs by locale score, the fallback,
// the switch and the locale override, the translation set, pseudolocalization
// and the script interface.

#include "core/string/translation_domain.h"

#include "core/variant/typed_array.h"
#include "tests/core/string/translation_server_fixture.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class TranslationDomainTest : public TranslationServerTest {
protected:
	Ref<TranslationDomain> domain;

	void SetUp() override {
		TranslationServerTest::SetUp();
		ts->setup(); // fallback "en"
		domain.instantiate();
	}
	void TearDown() override {
		domain.unref();
		TranslationServerTest::TearDown();
	}

	std::string tr(const char *p_message, const char *p_context = "") {
		return to_std(domain->translate(StringName(String::utf8(p_message)), StringName(p_context)));
	}
};

} // namespace

TEST_F(TranslationDomainTest, BestLocaleWins) {
	const Ref<Translation> en = make_translation("en", { { "color", "colour (en)" }, { "only_en", "en text" } });
	const Ref<Translation> en_us = make_translation("en_US", { { "color", "color (en_US)" } });
	domain->add_translation(en_us);
	domain->add_translation(en);

	struct Case {
		const char *locale;
		const char *message;
		const char *expected;
	} cases[] = {
		{ "en_US", "color", "color (en_US)" }, // exact: the walk stops
		{ "en_GB", "color", "colour (en)" }, // "en" scores 5, "en_US" 4
		{ "en_US", "only_en", "en text" }, // the best score lacks it: a lower one answers
		{ "de", "color", "colour (en)" }, // nothing for "de": the fallback "en"
		{ "de", "missing", "missing" },
	};
	for (const Case &c : cases) {
		ts->set_locale(c.locale);
		EXPECT_EQ(tr(c.message), c.expected) << c.locale << " " << c.message;
	}

	EXPECT_EQ(domain->get_translation_object("en_GB"), en);
	EXPECT_EQ(domain->get_translation_object("en_US"), en_us);
	EXPECT_TRUE(domain->get_translation_object("fr").is_null());

	// With a one-letter fallback the source text comes back.
	settings->set_setting("internationalization/locale/fallback", "e");
	ts->setup();
	ts->set_locale("de");
	EXPECT_EQ(tr("color"), "color");
	EXPECT_TRUE(errors->errors.empty());
}

TEST_F(TranslationDomainTest, EqualScoresTheLaterWins) {
	domain->add_translation(make_translation("de", { { "Yes", "Ja (1)" } }));
	domain->add_translation(make_translation("de", { { "Yes", "Ja (2)" } }));
	ts->set_locale("de_AT");
	EXPECT_EQ(tr("Yes"), "Ja (2)");
	EXPECT_EQ(domain->get_translation_object("de_AT")->get_message("Yes"), StringName("Ja (2)"));
	// An exact match ends the walk at the first.
	ts->set_locale("de");
	EXPECT_EQ(tr("Yes"), "Ja (1)");
	EXPECT_EQ(domain->get_translation_object("de")->get_message("Yes"), StringName("Ja (1)"));
}

TEST_F(TranslationDomainTest, PluralsSwitchAndOverride) {
	const Ref<Translation> de = make_translation("de", {});
	de->add_plural_message("file", Vector<String>({ "Datei", "Dateien" }));
	de->add_message("ctx", "Kontext", "menu");
	domain->add_translation(de);
	ts->set_locale("de");

	EXPECT_EQ(to_std(domain->translate_plural("file", "files", 1, StringName())), "Datei");
	EXPECT_EQ(to_std(domain->translate_plural("file", "files", 5, StringName())), "Dateien");
	EXPECT_EQ(to_std(domain->translate_plural("dir", "dirs", 1, StringName())), "dir");
	EXPECT_EQ(to_std(domain->translate_plural("dir", "dirs", 0, StringName())), "dirs");
	EXPECT_EQ(tr("ctx", "menu"), "Kontext");
	EXPECT_EQ(tr("ctx"), "ctx");

	// Plural texts are never pseudolocalized.
	domain->set_pseudolocalization_enabled(true);
	EXPECT_EQ(to_std(domain->translate_plural("dir", "dirs", 2, StringName())), "dirs");
	domain->set_pseudolocalization_enabled(false);

	domain->set_enabled(false);
	EXPECT_EQ(tr("ctx", "menu"), "ctx");
	EXPECT_EQ(to_std(domain->translate_plural("file", "files", 1, StringName())), "file");
	EXPECT_EQ(to_std(domain->translate_plural("file", "files", -1, StringName())), "files");
	domain->set_enabled(true);

	ts->set_locale("fr");
	EXPECT_EQ(tr("ctx", "menu"), "ctx");
	domain->set_locale_override("de-AT");
	EXPECT_EQ(to_std(domain->get_locale_override()), "de_AT");
	EXPECT_EQ(tr("ctx", "menu"), "Kontext");

	struct Case {
		const char *given;
		const char *stored;
	} cases[] = {
		{ "pt-BR", "pt_BR" },
		{ "pt-br", "pt" }, // a country is recognised only in upper case
		{ "", "" },
	};
	for (const Case &c : cases) {
		domain->set_locale_override(c.given);
		EXPECT_EQ(to_std(domain->get_locale_override()), c.stored) << c.given;
	}
	EXPECT_TRUE(errors->errors.empty());
}

TEST_F(TranslationDomainTest, TranslationSet) {
	const Ref<Translation> a = make_translation("en_US", {});
	const Ref<Translation> b = make_translation("en", {});
	const Ref<Translation> c = make_translation("en_US", {});
	domain->add_translation(a);
	domain->add_translation(a); // kept once
	domain->add_translation(b);
	domain->add_translation(c);
	EXPECT_EQ(domain->get_translations().size(), 3u);
	EXPECT_TRUE(domain->has_translation(b));

	std::vector<std::string> locales;
	for (const String &l : domain->get_loaded_locales()) {
		locales.push_back(to_std(l));
	}
	EXPECT_EQ(locales, (std::vector<std::string>{ "en_US", "en" }));

	EXPECT_TRUE(domain->find_translations("en-US", true).is_empty()); // exact: text equality
	EXPECT_EQ(domain->find_translations("en_US", true).size(), 2u);
	EXPECT_EQ(domain->find_translations("en_GB", false).size(), 3u);
	EXPECT_TRUE(domain->has_translation_for_locale("en-US", false));
	EXPECT_FALSE(domain->has_translation_for_locale("en-US", true));
	EXPECT_FALSE(domain->has_translation_for_locale("fr", false));

	domain->remove_translation(b);
	domain->remove_translation(b); // absent: no error
	EXPECT_FALSE(domain->has_translation(b));
	EXPECT_EQ(domain->get_translations().size(), 2u);
	EXPECT_TRUE(errors->errors.empty());

	domain->add_translation(Ref<Translation>());
	EXPECT_EQ(domain->get_translations().size(), 2u);
	ASSERT_EQ(errors->errors.size(), 1u);
	EXPECT_EQ(errors->errors[0].error, "Condition \"p_translation.is_null()\" is true.");
	EXPECT_EQ(errors->errors[0].message, "Invalid translation provided.");
	EXPECT_EQ(errors->errors[0].function, "add_translation");

	domain->clear();
	EXPECT_TRUE(domain->get_translations().is_empty());
	EXPECT_TRUE(domain->get_translation_object("en").is_null());
}

TEST_F(TranslationDomainTest, Pseudolocalization) {
	struct Case {
		bool override_enabled;
		bool double_vowels;
		bool accents;
		bool fake_bidi;
		bool skip_placeholders;
		float ratio;
		const char *message;
		const char *expected;
	} cases[] = {
		// The initial settings: accents, brackets.
		{ false, false, true, false, true, 0.0f, "Hello", "[\u0124\u00E9\u0142\u0142\u00F4]" },
		{ false, false, true, false, true, 0.0f, "AZaz Fd", "[\u00C5\u017D\u00E1\u017A F\u0301d\u0301]" },
		{ false, true, true, false, true, 0.0f, "%s", "[%s]" },
		{ false, true, true, false, true, 0.0f, "Ok %d", "[\u00D6\u00D6\u1E31 %d]" },
		{ false, true, true, false, true, 0.0f, "50%", "[50%]" }, // a final "%" is no placeholder
		{ false, true, false, false, true, 0.0f, "Audio", "[AAuudiioo]" },
		{ false, true, false, false, false, 0.0f, "%d", "[%d]" }, // "d" is no vowel
		{ true, false, false, false, true, 0.0f, "Hi %s!", "[***%s*]" },
		{ true, false, false, false, false, 0.0f, "Hi %s!", "[******]" },
		{ false, false, false, true, true, 0.0f, "a\nb", "[\u202Ea\u202C\n\u202Eb\u202C]" },
		{ false, false, false, true, true, 0.0f, "x%sy", "[\u202Ex\u202C%s\u202Ey\u202C]" },
		{ false, false, false, true, false, 0.0f, "x%s", "[\u202Ex%s\u202C]" },
		{ false, false, false, false, true, 1.0f, "0123456789", "[_____0123456789_____]" },
		{ false, false, false, false, true, 0.3f, "abcde", "[abcde]" }, // 0.75 truncates to 0
		{ true, true, true, true, true, 1.0f, "ab", "[_\u202E**\u202C_]" }, // padding counts the source
		{ false, false, true, false, true, 0.0f, "", "" }, // empty stays empty
	};
	domain->set_pseudolocalization_enabled(true);
	for (const Case &c : cases) {
		domain->set_pseudolocalization_override_enabled(c.override_enabled);
		domain->set_pseudolocalization_double_vowels_enabled(c.double_vowels);
		domain->set_pseudolocalization_accents_enabled(c.accents);
		domain->set_pseudolocalization_fake_bidi_enabled(c.fake_bidi);
		domain->set_pseudolocalization_skip_placeholders_enabled(c.skip_placeholders);
		domain->set_pseudolocalization_expansion_ratio(c.ratio);
		EXPECT_EQ(to_std(domain->pseudolocalize(StringName(String::utf8(c.message)))), c.expected) << c.message;
	}

	// translate pseudolocalizes untranslated text too; prefix and suffix are free.
	domain->set_pseudolocalization_override_enabled(false);
	domain->set_pseudolocalization_double_vowels_enabled(false);
	domain->set_pseudolocalization_fake_bidi_enabled(false);
	domain->set_pseudolocalization_expansion_ratio(0.0f);
	domain->set_pseudolocalization_prefix(">");
	domain->set_pseudolocalization_suffix("");
	EXPECT_EQ(tr("Hi"), ">\u0124\u00ED");
	EXPECT_TRUE(errors->errors.empty());

	// A negative ratio: the repeat reports and there is no padding.
	domain->set_pseudolocalization_expansion_ratio(-1.0f);
	EXPECT_EQ(tr("Hi"), ">\u0124\u00ED");
	EXPECT_EQ(errors->errors.size(), 1u);
}

TEST_F(TranslationDomainTest, ScriptInterface) {
	Object *d = domain.ptr();
	const Ref<Translation> de = make_translation("de", { { "Yes", "Ja" } });
	call_bound("TranslationDomain", d, "add_translation", { de.ptr() });
	ts->set_locale("de");
	EXPECT_EQ(call_bound("TranslationDomain", d, "translate", { StringName("Yes") }), Variant(StringName("Ja")));
	EXPECT_EQ(call_bound("TranslationDomain", d, "has_translation_for_locale", { "de", true }), Variant(true));
	const Array all = call_bound("TranslationDomain", d, "get_translations");
	ASSERT_EQ(all.size(), 1);
	EXPECT_EQ(all.get_typed_class_name(), StringName("Translation"));

	struct Property {
		const char *name;
		Variant initial;
		Variant changed;
	} properties[] = {
		{ "enabled", true, false },
		{ "pseudolocalization_enabled", false, true },
		{ "pseudolocalization_accents_enabled", true, false },
		{ "pseudolocalization_double_vowels_enabled", false, true },
		{ "pseudolocalization_fake_bidi_enabled", false, true },
		{ "pseudolocalization_override_enabled", false, true },
		{ "pseudolocalization_skip_placeholders_enabled", true, false },
		{ "pseudolocalization_expansion_ratio", 0.0, 0.5 },
		{ "pseudolocalization_prefix", "[", "<" },
		{ "pseudolocalization_suffix", "]", ">" },
	};
	for (const Property &p : properties) {
		EXPECT_EQ(d->get(p.name), p.initial) << p.name;
		d->set(p.name, p.changed);
		EXPECT_EQ(d->get(p.name), p.changed) << p.name;
	}
	EXPECT_TRUE(errors->errors.empty());
}
