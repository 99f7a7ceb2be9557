// The translation catalog: entries in order, contexts, plural forms chosen by
// the rules in force, the stored "messages" form, the warnings for texts that
// gettext tools cannot hold, script overrides and the script interface.

#include "core/string/translation.h"

#include "core/object/class_db.h"
#include "core/object/test_script_language.h"
#include "core/string/plural_rules.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

StringName u8(const char *p_text) {
	return StringName(String::utf8(p_text));
}

Vector<String> forms(std::initializer_list<const char *> p_forms) {
	Vector<String> out;
	for (const char *f : p_forms) {
		out.push_back(f);
	}
	return out;
}

std::vector<std::string> message_list(const Ref<Translation> &p_translation) {
	std::vector<std::string> out;
	for (const String &msg : p_translation->_get_message_list()) {
		out.push_back(to_std(msg));
	}
	return out;
}

TEST(Translation, CatalogEntriesAndOrder) {
	ErrorCapture capture;
	Ref<Translation> t;
	t.instantiate();
	EXPECT_EQ(to_std(t->get_locale()), "en");
	EXPECT_EQ(t->get_message_count(), 0);
	EXPECT_TRUE(t->get_plural_rules_override().is_empty());
	EXPECT_EQ(t->get_message("anything"), StringName());
	EXPECT_EQ(to_std(t->get_base_extension()), "translation");

	t->add_message("Open", u8("Öffnen"));
	t->add_message("Open", u8("Eröffnen"), "menu");
	t->add_plural_message("file", forms({ "Datei", "Dateien" }));
	t->add_message("Close", u8("Schließen"));
	// Storing under an existing key replaces its text and keeps its place.
	t->add_message("Open", "Aufmachen");

	EXPECT_EQ(t->get_message_count(), 4);
	EXPECT_EQ(t->get_message("Open"), StringName("Aufmachen"));
	EXPECT_EQ(t->get_message("Open", "menu"), u8("Eröffnen"));
	EXPECT_EQ(t->get_message("Open", "other"), StringName());
	// A plural entry answers a singular lookup with its first form.
	EXPECT_EQ(t->get_message("file"), StringName("Datei"));
	EXPECT_EQ(message_list(t), (std::vector<std::string>{ "Open", "menu\x04Open", "file", "Close" }));

	std::vector<std::string> translated;
	for (const String &s : t->get_translated_message_list()) {
		translated.push_back(to_std(s));
	}
	EXPECT_EQ(translated, (std::vector<std::string>{ "Aufmachen", "Eröffnen", "Datei", "Dateien", "Schließen" }));

	t->erase_message("Open", "menu");
	t->erase_message("Missing");
	EXPECT_EQ(t->get_message("Open", "menu"), StringName());
	EXPECT_EQ(message_list(t), (std::vector<std::string>{ "Open", "file", "Close" }));
	EXPECT_TRUE(capture.errors.empty());

	// No forms: reported, nothing stored.
	t->add_plural_message("empty", Vector<String>());
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"p_plural_xlated_texts.is_empty()\" is true.");
	EXPECT_EQ(capture.errors[0].message, "Parameter vector p_plural_xlated_texts passed in is empty.");
	EXPECT_EQ(t->get_message_count(), 3);
}

TEST(Translation, PluralFormsFollowTheRulesInForce) {
	ErrorCapture capture;
	Ref<Translation> t;
	t.instantiate();
	t->add_plural_message("apple", forms({ "F0", "F1", "F2" }));
	t->add_message("pear", "Birne");

	// English by default.
	EXPECT_EQ(t->get_plural_forms(), 2);
	EXPECT_EQ(t->get_plural_message("apple", "apples", 1), StringName("F0"));
	EXPECT_EQ(t->get_plural_message("apple", "apples", 0), StringName("F1"));
	EXPECT_EQ(t->get_plural_message("apple", "apples", 2), StringName("F1"));
	EXPECT_EQ(t->get_plural_message("missing", "missings", 2), StringName());
	EXPECT_TRUE(capture.errors.empty());

	EXPECT_EQ(t->get_plural_message("apple", "apples", -1), StringName());
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"p_n < 0\" is true. Returning: StringName()");
	EXPECT_EQ(capture.errors[0].message, "N passed into translation to get a plural message should not be negative. For negative numbers, use singular translation please. Search \"gettext PO Plural Forms\" online for details on translating negative numbers.");

	// A singular entry has no second form.
	capture.clear();
	EXPECT_EQ(t->get_plural_message("pear", "pears", 2), StringName());
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].message, "Plural index returned or number of plural translations is not valid.");
	EXPECT_EQ(capture.errors[0].function, "get_plural_message");

	// An override replaces the locale's rule; clearing it brings the rule back.
	capture.clear();
	t->set_plural_rules_override("nplurals=3; plural=n==1 ? 0 : n==2 ? 1 : 2;");
	EXPECT_EQ(t->get_plural_forms(), 3);
	EXPECT_EQ(t->get_plural_message("apple", "apples", 2), StringName("F1"));
	EXPECT_EQ(t->get_plural_message("apple", "apples", 5), StringName("F2"));
	// A locale change keeps an override in force.
	t->set_locale("ja");
	EXPECT_EQ(t->get_plural_message("apple", "apples", 5), StringName("F2"));
	t->set_plural_rules_override("");
	EXPECT_EQ(t->get_plural_forms(), 1);
	EXPECT_EQ(t->get_plural_message("apple", "apples", 5), StringName("F0"));

	// The locale is standardized and its rule replaces the old one.
	t->set_locale("pt-BR");
	EXPECT_EQ(to_std(t->get_locale()), "pt_BR");
	EXPECT_EQ(t->get_plural_message("apple", "apples", 0), StringName("F0"));
	t->set_locale("ru");
	EXPECT_EQ(t->get_plural_message("apple", "apples", 22), StringName("F1"));
	EXPECT_EQ(t->get_plural_message("apple", "apples", 25), StringName("F2"));
	// A locale without a rule uses the English one.
	t->set_locale("xx");
	EXPECT_EQ(t->get_plural_forms(), 2);
	EXPECT_EQ(t->get_plural_message("apple", "apples", 0), StringName("F1"));
	EXPECT_TRUE(capture.errors.empty());

	// An override that does not parse is reported and the locale's rule applies.
	t->set_locale("ar");
	t->set_plural_rules_override("nplurals=x; plural=0;");
	EXPECT_EQ(t->get_plural_forms(), 6);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].message, "Invalid plural rules format. `nplurals` should be an integer.");
}

TEST(Translation, MessagesDictionary) {
	ErrorCapture capture;
	Ref<Translation> t;
	t.instantiate();

	// The older flat form.
	Dictionary flat;
	flat["Hello"] = "Hallo";
	flat[StringName("Name")] = 5; // not a text: the empty name
	t->_set_messages(flat);
	EXPECT_EQ(t->get_message_count(), 2);
	EXPECT_EQ(t->get_message("Hello"), StringName("Hallo"));
	EXPECT_EQ(t->get_message("Name"), StringName());

	t->_set_messages(Dictionary());
	EXPECT_EQ(t->get_message_count(), 0);
	t->_set_messages(flat);

	const Dictionary stored = t->_get_messages();
	ASSERT_EQ(stored.size(), 2);
	const Array key = stored.get_key_list()[0];
	ASSERT_EQ(key.size(), 2);
	EXPECT_EQ(key[0].get_type(), Variant::STRING_NAME);
	EXPECT_EQ(key[0], Variant(StringName()));
	EXPECT_EQ(key[1].get_type(), Variant::STRING_NAME);
	EXPECT_EQ(key[1], Variant(StringName("Hello")));
	const Array value = stored.get_value_at_index(0);
	ASSERT_EQ(value.size(), 1);
	EXPECT_EQ(value[0].get_type(), Variant::STRING_NAME);
	EXPECT_EQ(value[0], Variant(StringName("Hallo")));

	// The stored form with contexts and plurals reads back equal.
	t->add_message("Open", u8("Öffnen"), "menu");
	t->add_plural_message("day", forms({ "Tag", "Tage" }));
	const Dictionary full = t->_get_messages();
	Ref<Translation> copy;
	copy.instantiate();
	copy->_set_messages(full);
	EXPECT_EQ(copy->_get_messages(), full);
	EXPECT_EQ(message_list(copy), message_list(t));
	EXPECT_TRUE(capture.errors.empty());

	// Bad entries are skipped with a report; the good ones stay; old entries always go.
	Dictionary mixed;
	mixed[7] = "seven";
	Array no_forms_key;
	no_forms_key.push_back("ctx");
	no_forms_key.push_back("src");
	mixed[no_forms_key] = Array();
	Array short_key;
	short_key.push_back("only");
	mixed[short_key] = "x";
	Array packed_key;
	packed_key.push_back(StringName());
	packed_key.push_back("cat");
	PackedStringArray packed_forms;
	packed_forms.push_back("Katze");
	packed_forms.push_back("Katzen");
	mixed[packed_key] = packed_forms;
	copy->_set_messages(mixed);
	EXPECT_EQ(copy->get_message_count(), 1);
	EXPECT_EQ(copy->get_plural_message("cat", "cats", 3), StringName("Katzen"));

	ASSERT_EQ(capture.errors.size(), 3u);
	EXPECT_EQ(capture.errors[0].type, ERROR_TYPE_WARNING);
	EXPECT_EQ(capture.errors[0].error, "Invalid key type in messages dictionary: int.");
	EXPECT_EQ(capture.errors[1].error, "Condition \"storage_value.is_empty()\" is true. Continuing.");
	EXPECT_EQ(capture.errors[1].message, "No translated strings for untranslated string 'src' with context 'ctx'.");
	EXPECT_EQ(capture.errors[2].error, "Condition \"key_array.size() < 2\" is true. Continuing.");
}

TEST(Translation, TextsThatGettextToolsCannotHoldAreStoredWithAWarning) {
	struct Case {
		const char *context;
		const char *source;
		std::vector<std::string> warnings;
	} cases[] = {
		{ "", "", { "Both context and the untranslated string are empty. This may cause issues with the translation system and external tools." } },
		{ "a\x04"
		  "b",
				"src", { "Found EOT character (0x04) within context 'a\x04"
						 "b'. This may cause issues with the translation system and external tools." } },
		{ "", "x\x04y", { "Found EOT character (0x04) within untranslated string 'x\x04y'. This may cause issues with the translation system and external tools." } },
		{ "ctx", "src", {} },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.source);
		ErrorCapture capture;
		Ref<Translation> t;
		t.instantiate();
		t->add_message(c.source, "translated", c.context);
		EXPECT_EQ(t->get_message(c.source, c.context), StringName("translated"));
		EXPECT_EQ(capture.shown(), c.warnings);
		for (const CapturedError &e : capture.errors) {
			EXPECT_EQ(e.type, ERROR_TYPE_WARNING);
		}
	}
}

TEST(Translation, ScriptOverridesAnswerLookups) {
	ClassDB::register_class<Translation>();
	TestScriptLanguageScope scope;
	Ref<TestScript> script = scope.new_script();
	script->instance_base_type = "Translation";
	static std::vector<std::string> calls;
	calls.clear();
	script->add_method("_get_message", 2, [](TestScriptInstance *, const Variant **p_args, int, Callable::CallError &) -> Variant {
		calls.push_back("message:" + to_std(String(*p_args[0])) + ":" + to_std(String(*p_args[1])));
		return "scripted";
	});
	script->add_method("_get_plural_message", 4, [](TestScriptInstance *, const Variant **p_args, int, Callable::CallError &) -> Variant {
		calls.push_back("plural:" + to_std(String(*p_args[0])) + ":" + to_std(String(*p_args[1])) + ":" + std::to_string((int64_t)*p_args[2]));
		return StringName("scripted plural");
	});

	ErrorCapture capture;
	Ref<Translation> t;
	t.instantiate();
	t->add_message("Open", u8("Öffnen"));
	t->set_script(Variant(script.ptr()));
	ASSERT_NE(t->get_script_instance(), nullptr);

	// The script's answer wins even where the catalog has the entry, and a
	// negative count reaches it unchecked.
	EXPECT_EQ(t->get_message("Open"), StringName("scripted"));
	EXPECT_EQ(t->get_plural_message("apple", "apples", -3, "ctx"), StringName("scripted plural"));
	EXPECT_EQ(call_bound("Translation", t.ptr(), "get_message", { "Close" }), Variant(StringName("scripted")));
	EXPECT_EQ(calls, (std::vector<std::string>{ "message:Open:", "plural:apple:apples:-3", "message:Close:" }));
	EXPECT_TRUE(capture.errors.empty());
	t->set_script(Variant());
}

class ListingTranslation : public Translation {
	OVCLASS(ListingTranslation, Translation);

public:
	void get_message_list(List<StringName> *r_messages) const override { r_messages->push_back("listed"); }
};

TEST(Translation, ScriptInterface) {
	ClassDB::register_class<Translation>();
	ErrorCapture capture;
	Ref<Translation> t;
	t.instantiate();

	call_bound("Translation", t.ptr(), "set_locale", { "de-AT" });
	EXPECT_EQ(call_bound("Translation", t.ptr(), "get_locale", {}), Variant("de_AT"));
	call_bound("Translation", t.ptr(), "add_message", { "Yes", "Ja" });
	call_bound("Translation", t.ptr(), "add_message", { "Yes", "Jawohl", "formal" });
	PackedStringArray plural;
	plural.push_back("Haus");
	plural.push_back(String::utf8("Häuser"));
	call_bound("Translation", t.ptr(), "add_plural_message", { "house", plural });
	EXPECT_EQ(call_bound("Translation", t.ptr(), "get_message", { "Yes", "formal" }), Variant(StringName("Jawohl")));
	EXPECT_EQ(call_bound("Translation", t.ptr(), "get_plural_message", { "house", "houses", 2 }), Variant(u8("Häuser")));
	EXPECT_EQ(call_bound("Translation", t.ptr(), "get_message_count", {}), Variant(3));
	const PackedStringArray listed = call_bound("Translation", t.ptr(), "get_message_list", {});
	ASSERT_EQ(listed.size(), 3);
	EXPECT_EQ(to_std(listed[1]), "formal\x04Yes");
	EXPECT_EQ(PackedStringArray(call_bound("Translation", t.ptr(), "get_translated_message_list", {})).size(), 4);
	call_bound("Translation", t.ptr(), "erase_message", { "Yes" });
	EXPECT_EQ(call_bound("Translation", t.ptr(), "get_message_count", {}), Variant(2));
	call_bound("Translation", t.ptr(), "set_plural_rules_override", { "nplurals=1; plural=0;" });
	EXPECT_EQ(call_bound("Translation", t.ptr(), "get_plural_rules_override", {}), Variant("nplurals=1; plural=0;"));

	// The three stored properties, through the object's property interface.
	List<PropertyInfo> properties;
	ClassDB::get_property_list("Translation", &properties, true);
	std::vector<std::string> names;
	for (const PropertyInfo &pi : properties) {
		names.push_back(to_std(pi.name));
		if (pi.name == "messages") {
			EXPECT_EQ(pi.type, Variant::DICTIONARY);
			EXPECT_EQ(pi.usage, 10u);
		} else if (pi.name == "locale") {
			EXPECT_EQ(pi.hint, PROPERTY_HINT_LOCALE_ID);
			EXPECT_EQ(pi.usage, 6u);
		} else if (pi.name == "plural_rules_override") {
			EXPECT_EQ(pi.usage, 6u);
		}
	}
	EXPECT_EQ(names, (std::vector<std::string>{ "messages", "locale", "plural_rules_override" }));

	Ref<Translation> copy;
	copy.instantiate();
	for (const char *property : { "messages", "locale", "plural_rules_override" }) {
		copy->set(property, t->get(property));
	}
	EXPECT_EQ(copy->_get_messages(), t->_get_messages());
	EXPECT_EQ(to_std(copy->get_locale()), "de_AT");
	EXPECT_EQ(copy->get_plural_forms(), 1);

	// The bound list goes through the virtual, so a subclass's list shows.
	ClassDB::register_class<ListingTranslation>();
	Ref<ListingTranslation> listing;
	listing.instantiate();
	const PackedStringArray sub_listed = call_bound("Translation", listing.ptr(), "get_message_list", {});
	ASSERT_EQ(sub_listed.size(), 1);
	EXPECT_EQ(to_std(sub_listed[0]), "listed");
	EXPECT_TRUE(capture.errors.empty());
}

} // namespace
