#pragma once

// The process-wide translation server: the current and fallback locales, the
// main translation domain (the project's translations) and further named
// domains, number text in nine native digit sets, and every question about
// locale codes: the canonical form language[_Script][_COUNTRY][_variant], the
// match score of two codes, English names of languages, scripts and countries,
// gettext plural rules, and the scripts a language is written in.
//
// The locale tables are class-level: built once per process (on the first
// server or the first static query, whichever comes first) and only read
// afterwards, so the static queries work with or without a server.
//
// Threads: the resource loader's load tasks and text shaping ask for the
// locale and for match scores from other threads, so the current locale, the
// fallback, the domain registry and the score cache are guarded; the domains
// themselves are not (see TranslationDomain).

#include "core/object/object.h"
#include "core/os/mutex.h"
#include "core/os/rw_lock.h"
#include "core/string/translation_domain.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/variant/typed_array.h"

class TranslationServer : public Object {
	OVCLASS(TranslationServer, Object);

public:
	// A parsed locale code; each part may be empty.
	struct Locale {
		String language;
		String script;
		String country;
		String variant;

		bool operator==(const Locale &p_locale) const {
			return p_locale.language == language && p_locale.script == script && p_locale.country == country && p_locale.variant == variant;
		}

		// The canonical text: the language, then "_" and each part that is not empty.
		operator String() const;

		// Accepts "-" or "_" between parts and "@" modifiers; replaces obsolete
		// language and country codes and drops unknown scripts. With
		// p_add_defaults, a missing script and country are taken from the
		// language's usual ones.
		Locale(const String &p_locale, bool p_add_defaults);
	};

	// The script and default country of a language, for filling in defaults.
	struct LocaleScriptInfo {
		String name;
		String script;
		String default_country;
		HashSet<String> supported_countries;
	};

private:
	// An ordered pair of locale codes, the key of the score cache.
	struct LocalePair {
		String a;
		String b;

		bool operator==(const LocalePair &p_pair) const { return a == p_pair.a && b == p_pair.b; }
		uint32_t hash() const { return hash_fmix32(hash_murmur3_one_32(b.hash(), hash_murmur3_one_32(a.hash()))); }
	};

	// Scores are memoised per pair; past this many pairs the memo starts over,
	// so codes from data cannot grow it without bound.
	static constexpr uint32_t LOCALE_COMPARE_CACHE_MAX = 4096;

	static TranslationServer *singleton;

	String locale = "en";
	String fallback;
	Ref<TranslationDomain> main_domain;
	HashMap<StringName, Ref<TranslationDomain>> custom_domains;
	mutable HashMap<LocalePair, int> locale_compare_cache;

	// Guards locale, fallback and custom_domains.
	mutable BinaryMutex state_mutex;
	mutable RWLock locale_compare_cache_lock;

	void _notify_translation_changed();

	// The resource loader's locale queries.
	static String _get_locale_for_loader();
	static int _compare_locales_for_loader(const String &p_locale_a, const String &p_locale_b);

	TypedArray<Translation> _get_translations_bind() const;
	TypedArray<Translation> _find_translations_bind(const String &p_locale, bool p_exact) const;
	String _standardize_locale_bind(const String &p_locale, bool p_add_defaults) const;
	String _standardize_locale_bind_compat(const String &p_locale) const;
	Vector<String> _get_all_languages_bind() const;
	String _get_language_name_bind(const String &p_language) const;
	Vector<String> _get_all_scripts_bind() const;
	String _get_script_name_bind(const String &p_script) const;
	Vector<String> _get_all_countries_bind() const;
	String _get_country_name_bind(const String &p_country) const;
	String _get_locale_name_bind(const String &p_locale) const;
	String _get_plural_rules_bind(const String &p_locale) const;
	String _format_number_bind(const String &p_string, const String &p_locale) const;
	String _get_percent_sign_bind(const String &p_locale) const;
	String _parse_number_bind(const String &p_string, const String &p_locale) const;

protected:
	static void _bind_methods();
	static void _bind_compatibility_methods();

public:
	static TranslationServer *get_singleton() { return singleton; }

	// Reads the locale and pseudolocalization settings of the project.
	void setup();
	// Fills the domain with the project's translation resources.
	void load_project_translations(Ref<TranslationDomain> p_domain);

	void set_locale(const String &p_locale);
	String get_locale() const;
	String get_fallback_locale() const;
	// The locale of the engine's own texts: the current one when a translation
	// matches it exactly, else the best match's, else the fallback.
	String get_tool_locale();

	/* The main domain */

	void add_translation(const Ref<Translation> &p_translation);
	void remove_translation(const Ref<Translation> &p_translation);
	Ref<Translation> get_translation_object(const String &p_locale);
	TranslationDomain::TranslationSet get_translations() const;
	TranslationDomain::TranslationSet find_translations(const String &p_locale, bool p_exact) const;
	bool has_translation_for_locale(const String &p_locale, bool p_exact) const;
	bool has_translation(const Ref<Translation> &p_translation) const;
	void clear();
	Vector<String> get_loaded_locales() const;

	StringName translate(const StringName &p_message, const StringName &p_context = StringName()) const;
	StringName translate_plural(const StringName &p_message, const StringName &p_message_plural, int p_n, const StringName &p_context = StringName()) const;

	/* Domains */

	bool has_domain(const StringName &p_domain) const;
	// The empty name is the main domain; other domains are created on first request.
	Ref<TranslationDomain> get_or_add_domain(const StringName &p_domain);
	void remove_domain(const StringName &p_domain);

	/* Pseudolocalization of the main domain */

	bool is_pseudolocalization_enabled() const;
	void set_pseudolocalization_enabled(bool p_enabled);
	void reload_pseudolocalization();
	StringName pseudolocalize(const StringName &p_message) const;

	/* Number text in a locale's digits */

	static String format_number(const String &p_string, const String &p_locale);
	static String parse_number(const String &p_string, const String &p_locale);
	static String get_percent_sign(const String &p_locale);

	/* Locale codes and names */

	static String standardize_locale(const String &p_locale, bool p_add_defaults = false);
	// 10 for the same locale, 0 for another language, 2 to 7 for partial matches.
	int compare_locales(const String &p_locale_a, const String &p_locale_b) const;

	static String get_locale_name(const String &p_locale);
	static String get_language_name(const String &p_language);
	static String get_script_name(const String &p_script);
	static String get_country_name(const String &p_country);
	static Vector<String> get_all_languages();
	static Vector<String> get_all_scripts();
	static Vector<String> get_all_countries();

	// The "Plural-Forms" rule of a locale, tried as given, then as language and
	// country, then as the bare language; empty when none is known.
	static String get_plural_rules(const String &p_locale);
	static bool is_script_supported_by_locale(const String &p_locale, const String &p_script);

	// Builds the locale tables unless they are built already.
	static void init_locale_info();

	TranslationServer();
	~TranslationServer() override;
};
