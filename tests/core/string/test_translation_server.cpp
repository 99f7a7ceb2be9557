// The translation server: locale codes and their tables, match scores, names,
// plural rules and number text; the current locale and its notification, the
// start-up settings, domains, pseudolocalization control, the project's
// translations, the tool locale, the loader's locale queries from threads and
// the script interface.

#include "core/string/translation_server.h"

#include "core/io/resource_loader.h"
#include "core/string/translation_domain.h"
#include "core/variant/typed_array.h"
#include "tests/core/string/translation_server_fixture.h"
#include "tests/test_files.h"
#include "tests/unix_file_access_scope.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<std::string> to_std_list(const Vector<String> &p_list) {
	std::vector<std::string> out;
	for (const String &s : p_list) {
		out.push_back(to_std(s));
	}
	return out;
}

int index_of(const std::vector<std::string> &p_list, const char *p_item) {
	for (size_t i = 0; i < p_list.size(); i++) {
		if (p_list[i] == p_item) {
			return (int)i;
		}
	}
	return -1;
}

/* Locale codes and tables */

TEST(TranslationServerLocales, TablesHoldTheirRows) {
	const std::vector<std::string> languages = to_std_list(TranslationServer::get_all_languages());
	ASSERT_EQ(languages.size(), 615u);
	EXPECT_EQ(languages.front(), "aa");
	EXPECT_EQ(languages.back(), "zza");
	int two_letter = 0;
	for (const std::string &code : languages) {
		two_letter += code.size() == 2;
	}
	EXPECT_EQ(two_letter, 184);
	EXPECT_LT(index_of(languages, "ain"), index_of(languages, "agr"));

	const std::vector<std::string> scripts = to_std_list(TranslationServer::get_all_scripts());
	ASSERT_EQ(scripts.size(), 191u);
	EXPECT_EQ(scripts.front(), "Adlm");
	EXPECT_EQ(scripts.back(), "Zanb");
	EXPECT_EQ(index_of(scripts, "Jpan"), -1);
	EXPECT_EQ(index_of(scripts, "Kore"), -1);

	const std::vector<std::string> countries = to_std_list(TranslationServer::get_all_countries());
	ASSERT_EQ(countries.size(), 261u);
	EXPECT_EQ(countries.back(), "ZW");
	EXPECT_EQ(index_of(countries, "CR") + 1, index_of(countries, "CQ"));

	struct Case {
		String (*lookup)(const String &);
		const char *code;
		const char *name;
	} cases[] = {
		{ TranslationServer::get_language_name, "aa", "Afar" },
		{ TranslationServer::get_language_name, "en", "English" },
		{ TranslationServer::get_language_name, "zh", "Chinese" },
		{ TranslationServer::get_language_name, "yue", "Yue Chinese" },
		{ TranslationServer::get_language_name, "ars", "Najdi Arabic" },
		{ TranslationServer::get_language_name, "fil", "Filipino" },
		{ TranslationServer::get_language_name, "nan", "Min Nan Chinese" },
		{ TranslationServer::get_language_name, "nb", "Norwegian Bokmål" },
		{ TranslationServer::get_language_name, "mi", "Māori" },
		{ TranslationServer::get_language_name, "zza", "Zaza" },
		{ TranslationServer::get_language_name, "xx", "xx" },
		{ TranslationServer::get_language_name, "EN", "EN" }, // no case change
		{ TranslationServer::get_script_name, "Arab", "Arabic" },
		{ TranslationServer::get_script_name, "Cyrl", "Cyrillic" },
		{ TranslationServer::get_script_name, "Latn", "Latin" },
		{ TranslationServer::get_script_name, "Hans", "Simplified Han" },
		{ TranslationServer::get_script_name, "Hant", "Traditional Han" },
		{ TranslationServer::get_script_name, "Deva", "Devanagari" },
		{ TranslationServer::get_script_name, "Adlm", "Adlam" },
		{ TranslationServer::get_script_name, "Zanb", "Zanabazar Square" },
		{ TranslationServer::get_script_name, "Jpan", "Jpan" },
		{ TranslationServer::get_country_name, "AC", "Ascension Island" },
		{ TranslationServer::get_country_name, "CP", "Clipperton Island" },
		{ TranslationServer::get_country_name, "CQ", "Island of Sark" },
		{ TranslationServer::get_country_name, "DG", "Diego Garcia" },
		{ TranslationServer::get_country_name, "EA", "Ceuta and Melilla" },
		{ TranslationServer::get_country_name, "EU", "European Union" },
		{ TranslationServer::get_country_name, "EZ", "Eurozone" },
		{ TranslationServer::get_country_name, "IC", "Canary Islands" },
		{ TranslationServer::get_country_name, "TA", "Tristan da Cunha" },
		{ TranslationServer::get_country_name, "XK", "Kosovo" },
		{ TranslationServer::get_country_name, "GB", "United Kingdom" },
		{ TranslationServer::get_country_name, "US", "United States of America" },
		{ TranslationServer::get_country_name, "TW", "Taiwan" },
		{ TranslationServer::get_country_name, "ZW", "Zimbabwe" },
		{ TranslationServer::get_country_name, "UK", "UK" }, // renames are not applied to names
	};
	for (const Case &c : cases) {
		EXPECT_EQ(to_std(c.lookup(c.code)), c.name) << c.code;
	}
}

TEST(TranslationServerLocales, StandardizeLocale) {
	struct Case {
		const char *code;
		bool add_defaults;
		const char *expected;
	} cases[] = {
		{ "en-US", false, "en_US" },
		{ "en_us", false, "en" }, // a lower-case country is not recognised
		{ "EN_US", false, "EN_US" }, // the language keeps its case
		{ "en_US.UTF-8", false, "en" },
		{ "zh-Hant-TW", false, "zh_Hant_TW" },
		{ "sr@latin", false, "sr_Latn" },
		{ "sr@latin;cyrillic", false, "sr_Latn" },
		{ "sr@Cyrillic", false, "sr_Cyrl" },
		{ "hi@devanagari", false, "hi_Deva" },
		{ "ca-ES-valencia", false, "ca_ES_valencia" },
		{ "ca@valencia", false, "ca_valencia" },
		{ "ca_valencia", false, "ca" },
		{ "es_ES_valencia", false, "es_ES" },
		{ "es_Latn_ES_tradnl", false, "es_Latn_ES_tradnl" },
		{ "iw_IL", false, "he_IL" },
		{ "no", false, "nb" },
		{ "C", false, "en" },
		{ "en_UK", false, "en_GB" },
		{ "in", false, "id" },
		{ "IN", false, "IN" },
		{ "en_Xxxx_US", false, "en_US" },
		{ "ja_Jpan", false, "ja" }, // not a script of the table
		{ "sr_Latn", false, "sr_Latn" },
		{ "", false, "" },
		{ "zh", true, "zh_Hans_CN" },
		{ "zh_TW", true, "zh_Hant_TW" },
		{ "zh_HK", true, "zh_Hant_HK" },
		{ "sr", true, "sr_Cyrl" },
		{ "sr_ME", true, "sr_Latn_ME" },
		{ "uz_AF", true, "uz_Arab_AF" },
		{ "pa", true, "pa_Arab_PK" },
		{ "en_US", true, "en_US" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(to_std(TranslationServer::standardize_locale(c.code, c.add_defaults)), c.expected) << c.code << (c.add_defaults ? " with defaults" : "");
	}
}

TEST(TranslationServerLocales, LocaleNames) {
	struct Case {
		const char *code;
		const char *expected;
	} cases[] = {
		{ "sr_Latn_RS", "Serbian (Latin), Serbia" },
		{ "en-US", "English, United States of America" },
		{ "xx_YY", "xx, YY" },
		{ "ca_ES_valencia", "Catalan, Spain" },
		{ "zh_Hans", "Chinese (Simplified Han)" },
		{ "iw", "Hebrew" },
		{ "", "" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(to_std(TranslationServer::get_locale_name(c.code)), c.expected) << c.code;
	}
}

TEST(TranslationServerLocales, PluralRules) {
	struct Case {
		const char *code;
		const char *expected;
	} cases[] = {
		{ "pt_BR", "nplurals=2; plural=(n > 1);" },
		{ "pt-BR", "nplurals=2; plural=(n > 1);" },
		{ "pt", "nplurals=2; plural=(n != 1);" },
		{ "pt_PT", "nplurals=2; plural=(n != 1);" },
		{ "xx", "" },
		{ "iw", "nplurals=3; plural=(n==1 ? 0 : n==2 ? 1 : 2);" }, // the raw code first
		{ "he", "nplurals=2; plural=(n != 1);" },
		{ "ru_RU", "nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);" },
		{ "zh_Hant_TW", "nplurals=1; plural=0;" },
		{ "cs", "nplurals=3; plural=(n==1) ? 0 : (n>=2 && n<=4) ? 1 : 2;" },
		{ "cy", "nplurals=6; plural=(n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : n==3 ? 3 : n==6 ? 4 : 5);" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(to_std(TranslationServer::get_plural_rules(c.code)), c.expected) << c.code;
	}
}

TEST(TranslationServerLocales, ScriptsOfALocale) {
	struct Case {
		const char *locale;
		const char *script;
		bool expected;
	} cases[] = {
		{ "sr_RS", "Latn", true }, // a listed script of the language
		{ "sr_RS", "Cyrl", true }, // its default script
		{ "en", "Cyrl", false },
		{ "en", "Shaw", true },
		{ "ja", "Hira", true },
		{ "ko", "Hang", true },
		{ "zh_TW", "Hant", true },
		{ "zh", "Phag", true },
		{ "nan", "Hans", true }, // "nan" has two rows: both lists count
		{ "nan", "Latn", true },
		{ "ase", "Latn", false }, // no row at all
		{ "xx", "Latn", false },
		{ "xx_Latn", "Latn", true }, // the code's own script
	};
	for (const Case &c : cases) {
		EXPECT_EQ(TranslationServer::is_script_supported_by_locale(c.locale, c.script), c.expected) << c.locale << " " << c.script;
	}
}

TEST(TranslationServerLocales, NumberText) {
	ErrorCapture capture;
	const String arabic = String::utf8("-\u0661\u066B\u0662\u0663\u0664\u066B\u0665\u0627\u0633\u0663");
	EXPECT_EQ(TranslationServer::format_number("-1,234.5e3", "ar"), arabic);
	EXPECT_EQ(to_std(TranslationServer::parse_number(arabic, "ar")), "-1.234.5e3"); // the thousands separator does not come back
	for (const char *locale : { "en", "ar-EG", "AR" }) {
		EXPECT_EQ(to_std(TranslationServer::format_number("1.5", locale)), "1.5") << locale;
		EXPECT_EQ(to_std(TranslationServer::parse_number("1.5", locale)), "1.5") << locale;
	}
	EXPECT_EQ(to_std(TranslationServer::get_percent_sign("fa")), "\u066A");
	EXPECT_EQ(to_std(TranslationServer::get_percent_sign("bn")), "%");
	EXPECT_EQ(to_std(TranslationServer::get_percent_sign("de")), "%");
	EXPECT_TRUE(capture.errors.empty());

	// Every numeral system reads back what it writes (beyond the BMP too).
	for (const char *locale : { "ar", "fa", "bn", "mr", "dz", "sat", "my", "ccp", "ff" }) {
		const String formatted = TranslationServer::format_number("-0123456789.5E-7", locale);
		EXPECT_NE(to_std(formatted), "-0123456789.5E-7") << locale;
		const std::string back = to_std(TranslationServer::parse_number(formatted, locale));
		EXPECT_TRUE(back == "-0123456789.5E-7" || back == "-0123456789.5e-7") << locale << ": " << back;
	}
	EXPECT_EQ(to_std(TranslationServer::format_number("12", "ccp")), "\U00011137\U00011138");
	EXPECT_EQ(to_std(TranslationServer::format_number("1e2", "ff")), "\U0001E951\U0001E909\U0001E952");

	EXPECT_EQ(to_std(TranslationServer::format_number("1.5", "")), "1.5");
	EXPECT_EQ(to_std(TranslationServer::parse_number("1.5", "")), "1.5");
	EXPECT_EQ(to_std(TranslationServer::get_percent_sign("")), "%");
	EXPECT_EQ(capture.texts(), (std::vector<std::string>{
									   "Condition \"p_locale.is_empty()\" is true. Returning: p_string",
									   "Condition \"p_locale.is_empty()\" is true. Returning: p_string",
									   "Condition \"p_locale.is_empty()\" is true. Returning: \"%\"",
							   }));
	EXPECT_EQ(capture.errors[0].function, "format_number");
	EXPECT_EQ(capture.errors[1].function, "parse_number");
	EXPECT_EQ(capture.errors[2].function, "get_percent_sign");
}

} // namespace

/* The server */

TEST_F(TranslationServerTest, CompareLocales) {
	struct Case {
		const char *a;
		const char *b;
		int score;
	} cases[] = {
		{ "en_US", "en_US", 10 },
		{ "en-US", "en_US", 10 },
		{ "zh_TW", "zh_Hant", 10 },
		{ "zh_CN", "zh_Hans_CN", 10 },
		{ "en", "en_US", 5 },
		{ "en_GB", "en_US", 4 },
		{ "zh_CN", "zh_TW", 3 },
		{ "sr_Latn_RS", "sr_Cyrl_BA", 3 },
		{ "ca_ES_valencia", "ca_ES", 6 },
		{ "ca_ES_valencia", "ca_ES_valencia", 10 },
		{ "en", "fr", 0 },
		{ "EN", "en", 0 },
		{ "", "", 10 },
		{ "", "en", 0 },
	};
	for (int round = 0; round < 2; round++) { // the second round answers from the cache
		for (const Case &c : cases) {
			EXPECT_EQ(ts->compare_locales(c.a, c.b), c.score) << c.a << " | " << c.b;
		}
	}
	EXPECT_TRUE(errors->errors.empty());
}

TEST_F(TranslationServerTest, LifeCycleAndLoaderSeam) {
	EXPECT_EQ(TranslationServer::get_singleton(), ts);
	EXPECT_EQ(to_std(ts->get_locale()), "en");
	EXPECT_EQ(to_std(ts->get_fallback_locale()), "");
	EXPECT_FALSE(ts->is_pseudolocalization_enabled());

	// A second server leaves the first in place.
	TranslationServer *other = memnew(TranslationServer);
	EXPECT_EQ(TranslationServer::get_singleton(), ts);
	memdelete(other);
	EXPECT_EQ(TranslationServer::get_singleton(), ts);

	// The loader picks locale remaps with the server's locale and scores.
	UnixFileAccessScope files;
	TempDir dir;
	settings->set_resource_path(String::utf8(dir.path().c_str()));
	for (const char *name : { "a.png", "a_pt.png", "a_pt_BR.png" }) {
		write_file(dir.file(name), "x");
	}
	Dictionary remaps;
	remaps[String("res://a.png")] = Array({ String("res://a_pt.png:pt"), String("res://a_pt_BR.png:pt-BR") });
	settings->set_setting("internationalization/locale/translation_remaps", remaps);
	ResourceLoader::load_translation_remaps();

	ts->set_locale("pt_BR");
	EXPECT_EQ(to_std(ResourceLoader::path_remap("res://a.png")), "res://a_pt_BR.png");
	ts->set_locale("pt_PT");
	EXPECT_EQ(to_std(ResourceLoader::path_remap("res://a.png")), "res://a_pt.png");
	ts->set_locale("de");
	EXPECT_EQ(to_std(ResourceLoader::path_remap("res://a.png")), "res://a.png");
	EXPECT_TRUE(errors->errors.empty());

	// Without the server the loader has no locale.
	memdelete(ts);
	ts = nullptr;
	EXPECT_EQ(TranslationServer::get_singleton(), nullptr);
	EXPECT_EQ(to_std(ResourceLoader::path_remap("res://a.png")), "res://a.png");
	ASSERT_EQ(errors->errors.size(), 1u);
	EXPECT_EQ(errors->errors[0].message, "Could not remap path 'res://a.png' for translation as configured locale '' is invalid.");
	ResourceLoader::clear_translation_remaps();
	ts = memnew(TranslationServer);
}

TEST_F(TranslationServerTest, SetLocaleNotifiesChanges) {
	ts->set_locale("en-US");
	EXPECT_EQ(to_std(ts->get_locale()), "en_US");
	EXPECT_EQ(loop->changes, 1);
	ts->set_locale("en_US"); // unchanged: no notification
	EXPECT_EQ(loop->changes, 1);
	ts->set_locale("iw");
	EXPECT_EQ(to_std(ts->get_locale()), "he");
	EXPECT_EQ(loop->changes, 2);
	EXPECT_TRUE(errors->errors.empty());

	ts->set_locale("");
	EXPECT_EQ(to_std(ts->get_locale()), "he");
	EXPECT_EQ(loop->changes, 2);
	ASSERT_EQ(errors->errors.size(), 1u);
	EXPECT_EQ(errors->errors[0].error, "Condition \"p_locale.is_empty()\" is true.");
	EXPECT_EQ(errors->errors[0].message, "Locale cannot be an empty string.");
	EXPECT_EQ(errors->errors[0].function, "set_locale");

	os->main_loop = nullptr; // no main loop: nothing to notify
	ts->set_locale("fr");
	EXPECT_EQ(to_std(ts->get_locale()), "fr");
}

TEST_F(TranslationServerTest, SetupReadsTheSettings) {
	os->locale = "pt-BR";
	settings->set_setting("internationalization/pseudolocalization/double_vowels", true);
	settings->set_setting("internationalization/pseudolocalization/expansion_ratio", 0.5);
	settings->set_setting("internationalization/pseudolocalization/prefix", "<<");
	ts->setup();
	EXPECT_EQ(to_std(ts->get_locale()), "pt_BR");
	EXPECT_EQ(to_std(ts->get_fallback_locale()), "en");
	EXPECT_EQ(loop->changes, 1);

	struct Default {
		const char *name;
		Variant value;
	} defaults[] = {
		{ "internationalization/locale/test", "" },
		{ "internationalization/locale/fallback", "en" },
		{ "internationalization/pseudolocalization/use_pseudolocalization", false },
		{ "internationalization/pseudolocalization/replace_with_accents", true },
		{ "internationalization/pseudolocalization/fake_bidi", false },
		{ "internationalization/pseudolocalization/override", false },
		{ "internationalization/pseudolocalization/suffix", "]" },
		{ "internationalization/pseudolocalization/skip_placeholders", true },
	};
	for (const Default &d : defaults) {
		ASSERT_TRUE(settings->has_setting(d.name)) << d.name;
		EXPECT_EQ(settings->get_setting(d.name), d.value) << d.name;
	}

	const Ref<TranslationDomain> main = ts->get_or_add_domain(StringName());
	EXPECT_FALSE(main->is_pseudolocalization_enabled());
	EXPECT_TRUE(main->is_pseudolocalization_accents_enabled());
	EXPECT_TRUE(main->is_pseudolocalization_double_vowels_enabled());
	EXPECT_FLOAT_EQ(main->get_pseudolocalization_expansion_ratio(), 0.5f);
	EXPECT_EQ(to_std(main->get_pseudolocalization_prefix()), "<<");
	EXPECT_EQ(to_std(main->get_pseudolocalization_suffix()), "]");

	// A test locale wins over the host's, edges stripped; the fallback is kept as written.
	settings->set_setting("internationalization/locale/test", "  de-AT ");
	settings->set_setting("internationalization/locale/fallback", "en-GB");
	ts->setup();
	EXPECT_EQ(to_std(ts->get_locale()), "de_AT");
	EXPECT_EQ(to_std(ts->get_fallback_locale()), "en-GB");
	EXPECT_TRUE(errors->errors.empty());
}

TEST_F(TranslationServerTest, PseudolocalizationControl) {
	ts->setup();
	const int changes = loop->changes;
	ts->set_pseudolocalization_enabled(true);
	EXPECT_TRUE(ts->is_pseudolocalization_enabled());
	ts->set_pseudolocalization_enabled(true); // reloads and notifies even without a change
	EXPECT_EQ(loop->changes, changes + 2);
	EXPECT_EQ(to_std(ts->translate("Hello")), "[\u0124\u00E9\u0142\u0142\u00F4]");
	EXPECT_EQ(to_std(ts->pseudolocalize("a")), "[\u00E1]");

	settings->set_setting("internationalization/pseudolocalization/use_pseudolocalization", false);
	settings->set_setting("internationalization/pseudolocalization/replace_with_accents", false);
	settings->set_setting("internationalization/pseudolocalization/suffix", "}");
	ts->reload_pseudolocalization();
	EXPECT_TRUE(ts->is_pseudolocalization_enabled()); // use_pseudolocalization is not read
	EXPECT_EQ(loop->changes, changes + 3);
	EXPECT_EQ(to_std(ts->translate("Hello")), "[Hello}");
	EXPECT_TRUE(errors->errors.empty());
}

TEST_F(TranslationServerTest, Domains) {
	EXPECT_TRUE(ts->has_domain(StringName()));
	EXPECT_FALSE(ts->has_domain("editor"));
	const Ref<TranslationDomain> main = ts->get_or_add_domain(StringName());
	EXPECT_EQ(main, ts->get_or_add_domain(StringName()));

	ts->set_pseudolocalization_enabled(true);
	const Ref<TranslationDomain> editor = ts->get_or_add_domain("editor");
	EXPECT_TRUE(editor.is_valid());
	EXPECT_NE(editor, main);
	EXPECT_EQ(editor, ts->get_or_add_domain("editor"));
	EXPECT_TRUE(ts->has_domain("editor"));
	EXPECT_FALSE(editor->is_pseudolocalization_enabled()); // its own defaults, not the main domain's

	ts->remove_domain("unknown");
	EXPECT_TRUE(errors->errors.empty());
	ts->remove_domain(StringName());
	ASSERT_EQ(errors->errors.size(), 1u);
	EXPECT_EQ(errors->errors[0].error, "Condition \"p_domain == StringName()\" is true.");
	EXPECT_EQ(errors->errors[0].message, "Cannot remove main translation domain.");
	EXPECT_EQ(ts->get_or_add_domain(StringName()), main);

	ts->remove_domain("editor");
	EXPECT_FALSE(ts->has_domain("editor"));
	EXPECT_EQ(editor->get_reference_count(), 1); // the holder keeps it alive
	EXPECT_NE(ts->get_or_add_domain("editor"), editor);
}

TEST_F(TranslationServerTest, MainDomainAndToolLocale) {
	ts->setup();
	EXPECT_EQ(to_std(ts->get_tool_locale()), "en"); // nothing loaded: the fallback

	const Ref<Translation> de = make_translation("de", { { "Yes", "Ja" } });
	const Ref<Translation> zh = make_translation("zh_Hans_CN", { { "Yes", "是" } });
	ts->add_translation(de);
	ts->add_translation(zh);
	EXPECT_TRUE(ts->has_translation(de));
	EXPECT_TRUE(ts->has_translation_for_locale("de", true));
	EXPECT_FALSE(ts->has_translation_for_locale("zh", true));
	EXPECT_TRUE(ts->has_translation_for_locale("zh", false));
	EXPECT_EQ(ts->get_translation_object("de_CH"), de);
	EXPECT_EQ(to_std_list(ts->get_loaded_locales()), (std::vector<std::string>{ "de", "zh_Hans_CN" }));
	EXPECT_EQ(ts->find_translations("zh_CN", false).size(), 1u);

	struct Case {
		const char *locale;
		const char *tool_locale;
		const char *yes;
	} cases[] = {
		{ "zh_CN", "zh_CN", "是" }, // scores 10 once the default script is added
		{ "de_AT", "de", "Ja" }, // a partial match: its locale
		{ "fr", "en", "Yes" }, // nothing matches: the fallback
	};
	for (const Case &c : cases) {
		ts->set_locale(c.locale);
		EXPECT_EQ(to_std(ts->get_tool_locale()), c.tool_locale) << c.locale;
		EXPECT_EQ(to_std(ts->translate("Yes")), c.yes) << c.locale;
	}

	ts->remove_translation(de);
	EXPECT_FALSE(ts->has_translation(de));
	ts->clear();
	EXPECT_TRUE(ts->get_translations().is_empty());
	EXPECT_EQ(to_std(ts->translate_plural("file", "files", 2)), "files");
	EXPECT_TRUE(errors->errors.empty());
}

TEST_F(TranslationServerTest, ObjectsTranslateThroughTheirDomain) {
	ts->setup();
	ts->set_locale("de");
	ts->add_translation(make_translation("de", { { "B", "Byte" }, { "Open", "Öffnen" } }));
	const Ref<Translation> editor_de = make_translation("de", { { "Open", "Aufmachen" } });
	ts->get_or_add_domain("editor")->add_translation(editor_de);

	Object *object = memnew(Object);
	EXPECT_EQ(to_std(object->tr("Open")), "Öffnen");
	object->set_translation_domain("editor");
	EXPECT_EQ(to_std(object->tr("Open")), "Aufmachen");
	EXPECT_EQ(to_std(object->tr_n("Save", "Saves", 2)), "Saves");
	EXPECT_EQ(to_std(object->tr_n("Save", "Saves", 1)), "Save");
	EXPECT_EQ(to_std(object->get_translation_locale()), "de");
	ts->get_or_add_domain("editor")->set_locale_override("fr");
	EXPECT_EQ(to_std(object->get_translation_locale()), "fr");
	EXPECT_EQ(to_std(object->tr("Open")), "Open"); // neither "fr" nor the fallback "en" in that domain
	object->set_message_translation(false);
	EXPECT_EQ(to_std(object->tr("Open")), "Open");
	memdelete(object);

	EXPECT_EQ(to_std(runtime_translate("B")), "Byte");
	EXPECT_TRUE(errors->errors.empty());
}

namespace {

// A format loader for the project's translation resources: ".tl" files load
// as translations, ".res" files as plain resources, anything else fails.
class TranslationFileLoader : public ResourceFormatLoader {
public:
	Ref<Resource> load(const String &p_path, const String &p_original_path, Error *r_error, bool p_use_sub_threads, float *r_progress, CacheMode p_cache_mode) override {
		if (r_error) {
			*r_error = OK;
		}
		if (p_path.ends_with(".tl")) {
			Ref<Translation> t;
			t.instantiate();
			t->set_locale(p_path.get_file().get_basename());
			return t;
		}
		Ref<Resource> res;
		res.instantiate();
		return res;
	}
	void get_recognized_extensions(List<String> *p_extensions) const override {
		p_extensions->push_back("tl");
		p_extensions->push_back("res");
	}
	bool handles_type(const String &p_type) const override { return true; }
};

} // namespace

TEST_F(TranslationServerTest, LoadProjectTranslations) {
	UnixFileAccessScope files;
	TempDir dir;
	settings->set_resource_path(String::utf8(dir.path().c_str()));
	for (const char *name : { "de.tl", "fr.tl", "other.res" }) {
		write_file(dir.file(name), "x");
	}
	Ref<TranslationFileLoader> loader;
	loader.instantiate();
	ResourceLoader::add_resource_format_loader(loader);

	const Ref<TranslationDomain> domain = ts->get_or_add_domain("project");
	domain->add_translation(make_translation("it", {}));
	ts->load_project_translations(domain); // no setting: only cleared
	EXPECT_TRUE(domain->get_translations().is_empty());

	settings->set_setting("internationalization/locale/translations", PackedStringArray({ "res://de.tl", "res://other.res", "res://fr.tl" }));
	ts->load_project_translations(domain);
	EXPECT_EQ(to_std_list(domain->get_loaded_locales()), (std::vector<std::string>{ "de", "fr" }));
	EXPECT_TRUE(ts->get_translations().is_empty()); // only the domain given

	ResourceLoader::remove_resource_format_loader(loader);
}

TEST_F(TranslationServerTest, ScriptInterface) {
	EXPECT_EQ(call_bound("TranslationServer", ts, "standardize_locale", { "zh" }), Variant("zh"));
	EXPECT_EQ(call_bound("TranslationServer", ts, "standardize_locale", { "zh", true }), Variant("zh_Hans_CN"));
	EXPECT_EQ(call_bound("TranslationServer", ts, "compare_locales", { "en_GB", "en_US" }), Variant(4));
	EXPECT_EQ(PackedStringArray(call_bound("TranslationServer", ts, "get_all_scripts")).size(), 191);
	EXPECT_EQ(call_bound("TranslationServer", ts, "get_locale_name", { "de_AT" }), Variant("German, Austria"));
	EXPECT_EQ(call_bound("TranslationServer", ts, "get_percent_sign", { "ar" }), Variant(String::utf8("\u066A")));

	const Ref<Translation> de = make_translation("de", { { "Yes", "Ja" } });
	call_bound("TranslationServer", ts, "add_translation", { de.ptr() });
	call_bound("TranslationServer", ts, "set_locale", { "de_DE" });
	EXPECT_EQ(call_bound("TranslationServer", ts, "translate", { StringName("Yes") }), Variant(StringName("Ja")));
	const Array found = call_bound("TranslationServer", ts, "find_translations", { "de", true });
	ASSERT_EQ(found.size(), 1);
	EXPECT_EQ(found.get_typed_builtin(), Variant::OBJECT);
	EXPECT_EQ(found.get_typed_class_name(), StringName("Translation"));
	EXPECT_EQ(Object::cast_to<Translation>(found[0].get_validated_object()), de.ptr());
	const Array all = call_bound("TranslationServer", ts, "get_translations");
	EXPECT_EQ(all.size(), 1);

	const Variant domain = call_bound("TranslationServer", ts, "get_or_add_domain", { StringName("d") });
	EXPECT_NE(Object::cast_to<TranslationDomain>(domain.get_validated_object()), nullptr);

	ts->set("pseudolocalization_enabled", true);
	EXPECT_TRUE(ts->is_pseudolocalization_enabled());
	EXPECT_EQ(ts->get("pseudolocalization_enabled"), Variant(true));
	EXPECT_TRUE(errors->errors.empty());
}

TEST_F(TranslationServerTest, LocaleQueriesFromLoaderThreads) {
	// Load tasks ask for the locale and for scores while the main thread
	// changes the locale; the scores of new pairs fill the shared cache.
	UnixFileAccessScope files;
	TempDir dir;
	settings->set_resource_path(String::utf8(dir.path().c_str()));
	for (const char *name : { "a.png", "a_pt.png", "a_pt_BR.png" }) {
		write_file(dir.file(name), "x");
	}
	Dictionary remaps;
	remaps[String("res://a.png")] = Array({ String("res://a_pt.png:pt"), String("res://a_pt_BR.png:pt_BR") });
	settings->set_setting("internationalization/locale/translation_remaps", remaps);
	ResourceLoader::load_translation_remaps();
	ts->set_locale("pt_BR");

	std::atomic<bool> stop{ false };
	std::atomic<int> wrong{ 0 };
	std::atomic<int> iterations{ 0 };
	auto worker = [&](int p_id) {
		int i = 0;
		while (!stop.load()) {
			const std::string path = to_std(ResourceLoader::path_remap("res://a.png"));
			if (path != "res://a_pt_BR.png" && path != "res://a_pt.png") {
				wrong++;
			}
			// Ever new pairs: inserts, and past the cache's limit, clears.
			const String a = "de_t" + String::num_int64(p_id);
			const String b = "fr_" + String::num_int64(i++ % 5000);
			if (ts->compare_locales(a, b) != 0 || ts->compare_locales("en_GB", "en_US") != 4) {
				wrong++;
			}
			ts->get_or_add_domain("shared");
			ts->get_tool_locale();
			iterations++;
		}
	};
	std::vector<std::thread> threads;
	for (int i = 0; i < 4; i++) {
		threads.emplace_back(worker, i);
	}
	// Enough rounds that the cache passes its limit a few times.
	for (int i = 0; iterations.load() < 24000 && i < 10000000; i++) {
		ts->set_locale(i % 2 ? "pt_BR" : "pt_PT");
	}
	stop = true;
	for (std::thread &t : threads) {
		t.join();
	}
	EXPECT_EQ(wrong.load(), 0);
	EXPECT_TRUE(errors->errors.empty());
	ResourceLoader::clear_translation_remaps();
}
