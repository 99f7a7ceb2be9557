#include "core/string/translation_server.h"

#include "core/config/project_settings.h"
#include "core/io/resource_loader.h"
#include "core/object/class_db_binding.h"
#include "core/os/main_loop.h"
#include "core/os/os.h"

TranslationServer *TranslationServer::singleton = nullptr;

namespace {

struct LocaleScriptRow {
	const char *name;
	const char *script;
	const char *default_country;
	const char *supported_countries;
};

// One numeral system: the locales that use it (separated by spaces), the
// digits 0 to 9 followed by the decimal separator, the percent sign, and the
// texts that replace the exponent letters "e" and "E".
struct NumSystemRow {
	const char *locales;
	const char32_t *digits;
	const char32_t *percent_sign;
	const char32_t *exp_l;
	const char32_t *exp_u;
};

#include "core/string/locales.gen.inc"

struct LocaleTables {
	HashMap<String, String> language_map;
	HashMap<String, String> script_map;
	HashMap<String, String> country_name_map;
	HashMap<String, String> locale_rename_map;
	HashMap<String, String> country_rename_map;
	HashMap<String, String> variant_map;
	HashMap<String, HashSet<String>> language_script_map;
	HashMap<String, String> plural_rules_map;
	Vector<TranslationServer::LocaleScriptInfo> locale_script_info;
	HashMap<String, int> num_system_map;

	LocaleTables() {
		for (const auto &row : language_list) {
			language_map[row[0]] = String::utf8(row[1]);
		}

		for (const LocaleScriptRow &row : locale_script_list) {
			TranslationServer::LocaleScriptInfo info;
			info.name = row.name;
			info.script = row.script;
			info.default_country = row.default_country;
			for (const String &country : String(row.supported_countries).split(",", false)) {
				info.supported_countries.insert(country);
			}
			locale_script_info.push_back(info);
		}

		for (const auto &row : script_list) {
			script_map[row[1]] = String::utf8(row[0]);
		}

		for (const auto &row : variant_list) {
			variant_map[row[0]] = row[1];
		}

		for (const auto &row : locale_rename_list) {
			if (row[1][0] != '\0') {
				locale_rename_map[row[0]] = row[1];
			}
		}

		for (const auto &row : language_script_list) {
			HashSet<String> &scripts = language_script_map[row[0]];
			for (const String &script : String(row[1]).split(" ")) {
				scripts.insert(script);
			}
		}

		for (const auto &row : country_name_list) {
			country_name_map[row[0]] = String::utf8(row[1]);
		}

		for (const auto &row : country_rename_list) {
			country_rename_map[row[0]] = row[1];
		}

		for (const auto &row : plural_rules_list) {
			for (const String &code : String(row[0]).split(" ")) {
				plural_rules_map[code] = row[1];
			}
		}

		for (int i = 0; i < (int)std::size(num_system_list); i++) {
			for (const String &code : String(num_system_list[i].locales).split(" ")) {
				num_system_map[code] = i;
			}
		}
	}
};

// Built by the first caller on any thread, then only read.
const LocaleTables &locale_tables() {
	static const LocaleTables tables;
	return tables;
}

bool is_ascii_upper(char32_t p_c) {
	return p_c >= 'A' && p_c <= 'Z';
}

bool is_ascii_lower(char32_t p_c) {
	return p_c >= 'a' && p_c <= 'z';
}

// Four letters, the first upper case and the rest lower case.
bool has_script_shape(const String &p_part) {
	return p_part.length() == 4 && is_ascii_upper(p_part[0]) && is_ascii_lower(p_part[1]) && is_ascii_lower(p_part[2]) && is_ascii_lower(p_part[3]);
}

// Two upper-case letters.
bool has_country_shape(const String &p_part) {
	return p_part.length() == 2 && is_ascii_upper(p_part[0]) && is_ascii_upper(p_part[1]);
}

// The lower-cased part when it is a variant of the language, else empty.
String variant_of(const LocaleTables &p_tables, const String &p_part, const String &p_language) {
	const String lower = p_part.to_lower();
	const String *language = p_tables.variant_map.getptr(lower);
	if (language && *language == p_language) {
		return lower;
	}
	return String();
}

const NumSystemRow *num_system_of(const String &p_locale) {
	const int *index = locale_tables().num_system_map.getptr(p_locale);
	return index ? &num_system_list[*index] : nullptr;
}

Vector<String> keys_of(const HashMap<String, String> &p_map) {
	Vector<String> keys;
	keys.resize(p_map.size());
	String *w = keys.ptrw();
	for (const KeyValue<String, String> &E : p_map) {
		*w++ = E.key;
	}
	return keys;
}

} // namespace

/*************************************************************************/
/*  Locale codes                                                         */
/*************************************************************************/

void TranslationServer::init_locale_info() {
	locale_tables();
}

TranslationServer::Locale::operator String() const {
	String out = language;
	if (!script.is_empty()) {
		out = out + "_" + script;
	}
	if (!country.is_empty()) {
		out = out + "_" + country;
	}
	if (!variant.is_empty()) {
		out = out + "_" + variant;
	}
	return out;
}

TranslationServer::Locale::Locale(const String &p_locale, bool p_add_defaults) {
	const LocaleTables &t = locale_tables();

	const String univ_locale = p_locale.replace_char('-', '_');
	const String main_part = univ_locale.get_slicec('@', 0);
	const String modifiers = univ_locale.contains_char('@') ? univ_locale.get_slicec('@', 1) : String();

	const Vector<String> parts = main_part.split("_");
	language = parts[0];
	if (parts.size() >= 2) {
		if (has_script_shape(parts[1])) {
			script = parts[1];
		}
		if (has_country_shape(parts[1])) {
			country = parts[1];
		}
	}
	if (parts.size() >= 3) {
		if (has_country_shape(parts[2])) {
			country = parts[2];
		} else {
			const String v = variant_of(t, parts[2], language);
			if (!v.is_empty()) {
				variant = v;
			}
		}
	}
	if (parts.size() >= 4) {
		const String v = variant_of(t, parts[3], language);
		if (!v.is_empty()) {
			variant = v;
		}
	}

	// A script modifier ends the walk; any other may name a variant.
	for (const String &modifier : modifiers.split(";")) {
		const String m = modifier.to_lower();
		if (m == "cyrillic") {
			script = "Cyrl";
			break;
		} else if (m == "latin") {
			script = "Latn";
			break;
		} else if (m == "devanagari") {
			script = "Deva";
			break;
		}
		const String v = variant_of(t, m, language);
		if (!v.is_empty()) {
			variant = v;
		}
	}

	if (const String *renamed = t.locale_rename_map.getptr(language)) {
		language = *renamed;
	}
	if (const String *renamed = t.country_rename_map.getptr(country)) {
		country = *renamed;
	}
	if (!t.script_map.has(script)) {
		script = String();
	}

	if (!p_add_defaults) {
		return;
	}
	if (script.is_empty()) {
		for (const LocaleScriptInfo &info : t.locale_script_info) {
			if (info.name == language && (country.is_empty() || info.supported_countries.has(country))) {
				script = info.script;
				break;
			}
		}
	}
	if (!script.is_empty() && country.is_empty()) {
		for (const LocaleScriptInfo &info : t.locale_script_info) {
			if (info.name == language && info.script == script) {
				country = info.default_country;
				break;
			}
		}
	}
}

String TranslationServer::standardize_locale(const String &p_locale, bool p_add_defaults) {
	return Locale(p_locale, p_add_defaults);
}

int TranslationServer::compare_locales(const String &p_locale_a, const String &p_locale_b) const {
	if (p_locale_a == p_locale_b) {
		return 10;
	}

	const LocalePair key = { p_locale_a, p_locale_b };
	{
		RWLockRead read_lock(locale_compare_cache_lock);
		if (const int *cached = locale_compare_cache.getptr(key)) {
			return *cached;
		}
	}

	const Locale locale_a(p_locale_a, true);
	const Locale locale_b(p_locale_b, true);
	int score = 0;
	if (locale_a == locale_b) {
		score = 10;
	} else if (locale_a.language == locale_b.language) {
		score = 5;
		const String *parts_a[] = { &locale_a.script, &locale_a.country, &locale_a.variant };
		const String *parts_b[] = { &locale_b.script, &locale_b.country, &locale_b.variant };
		for (int i = 0; i < 3; i++) {
			if (!parts_a[i]->is_empty() && !parts_b[i]->is_empty()) {
				score += *parts_a[i] == *parts_b[i] ? 1 : -1;
			}
		}
	}

	RWLockWrite write_lock(locale_compare_cache_lock);
	if (locale_compare_cache.size() >= LOCALE_COMPARE_CACHE_MAX) {
		locale_compare_cache.clear();
	}
	locale_compare_cache[key] = score;
	return score;
}

String TranslationServer::get_locale_name(const String &p_locale) {
	const LocaleTables &t = locale_tables();
	const Vector<String> parts = standardize_locale(p_locale).split("_");

	const String &language = parts[0];
	String script;
	String country;
	if (parts.size() >= 2) {
		if (has_script_shape(parts[1])) {
			script = parts[1];
		}
		if (has_country_shape(parts[1])) {
			country = parts[1];
		}
	}
	if (parts.size() >= 3 && has_country_shape(parts[2])) {
		country = parts[2];
	}

	const String *language_name = t.language_map.getptr(language);
	String name = language_name ? *language_name : language;
	if (!script.is_empty()) {
		const String *script_name = t.script_map.getptr(script);
		name = name + " (" + (script_name ? *script_name : script) + ")";
	}
	if (!country.is_empty()) {
		const String *country_name = t.country_name_map.getptr(country);
		name = name + ", " + (country_name ? *country_name : country);
	}
	return name;
}

String TranslationServer::get_language_name(const String &p_language) {
	const String *name = locale_tables().language_map.getptr(p_language);
	return name ? *name : p_language;
}

String TranslationServer::get_script_name(const String &p_script) {
	const String *name = locale_tables().script_map.getptr(p_script);
	return name ? *name : p_script;
}

String TranslationServer::get_country_name(const String &p_country) {
	const String *name = locale_tables().country_name_map.getptr(p_country);
	return name ? *name : p_country;
}

Vector<String> TranslationServer::get_all_languages() {
	return keys_of(locale_tables().language_map);
}

Vector<String> TranslationServer::get_all_scripts() {
	return keys_of(locale_tables().script_map);
}

Vector<String> TranslationServer::get_all_countries() {
	return keys_of(locale_tables().country_name_map);
}

String TranslationServer::get_plural_rules(const String &p_locale) {
	const LocaleTables &t = locale_tables();
	if (const String *rule = t.plural_rules_map.getptr(p_locale)) {
		return *rule;
	}
	const Locale l(p_locale, false);
	if (!l.country.is_empty()) {
		if (const String *rule = t.plural_rules_map.getptr(l.language + "_" + l.country)) {
			return *rule;
		}
	}
	if (const String *rule = t.plural_rules_map.getptr(l.language)) {
		return *rule;
	}
	return String();
}

bool TranslationServer::is_script_supported_by_locale(const String &p_locale, const String &p_script) {
	const Locale l(p_locale, true);
	if (l.script == p_script) {
		return true;
	}
	const HashSet<String> *scripts = locale_tables().language_script_map.getptr(l.language);
	return scripts && scripts->has(p_script);
}

/*************************************************************************/
/*  Number text                                                          */
/*************************************************************************/

String TranslationServer::format_number(const String &p_string, const String &p_locale) {
	ERR_FAIL_COND_V(p_locale.is_empty(), p_string);
	const NumSystemRow *row = num_system_of(p_locale);
	if (!row) {
		return p_string;
	}

	String res = p_string.replace("e", row->exp_l).replace("E", row->exp_u);
	char32_t *data = res.ptrw();
	for (int i = 0; i < res.length(); i++) {
		if (data[i] >= '0' && data[i] <= '9') {
			data[i] = row->digits[data[i] - '0'];
		} else if (data[i] == '.' || data[i] == ',') {
			data[i] = row->digits[10];
		}
	}
	return res;
}

String TranslationServer::parse_number(const String &p_string, const String &p_locale) {
	ERR_FAIL_COND_V(p_locale.is_empty(), p_string);
	const NumSystemRow *row = num_system_of(p_locale);
	if (!row) {
		return p_string;
	}

	String res = p_string.replace(row->exp_l, "e").replace(row->exp_u, "E");
	char32_t *data = res.ptrw();
	for (int i = 0; i < res.length(); i++) {
		if (data[i] == row->digits[10]) {
			data[i] = '.';
			continue;
		}
		for (int j = 0; j < 10; j++) {
			if (data[i] == row->digits[j]) {
				data[i] = '0' + j;
			}
		}
	}
	return res;
}

String TranslationServer::get_percent_sign(const String &p_locale) {
	ERR_FAIL_COND_V(p_locale.is_empty(), "%");
	const NumSystemRow *row = num_system_of(p_locale);
	return row ? String(row->percent_sign) : String("%");
}

/*************************************************************************/
/*  Locale, domains and the main domain                                  */
/*************************************************************************/

void TranslationServer::_notify_translation_changed() {
	ResourceLoader::reload_translation_remaps();
	const OS *os = OS::get_singleton();
	MainLoop *main_loop = os ? os->get_main_loop() : nullptr;
	if (main_loop) {
		main_loop->notification(MainLoop::NOTIFICATION_TRANSLATION_CHANGED);
	}
}

void TranslationServer::set_locale(const String &p_locale) {
	ERR_FAIL_COND_MSG(p_locale.is_empty(), "Locale cannot be an empty string.");
	const String new_locale = standardize_locale(p_locale);
	{
		MutexLock lock(state_mutex);
		if (new_locale == locale) {
			return;
		}
		locale = new_locale;
	}
	_notify_translation_changed();
}

String TranslationServer::get_locale() const {
	MutexLock lock(state_mutex);
	return locale;
}

String TranslationServer::get_fallback_locale() const {
	MutexLock lock(state_mutex);
	return fallback;
}

String TranslationServer::get_tool_locale() {
	const String current = get_locale();
	const TranslationDomain::TranslationSet translations = main_domain->get_translations();

	Ref<Translation> best;
	int best_score = 0;
	for (const Ref<Translation> &E : translations) {
		const int score = compare_locales(current, E->get_locale());
		if (score > 0 && score >= best_score) {
			best = E;
			if (score == 10) {
				return current;
			}
			best_score = score;
		}
	}
	if (best.is_valid()) {
		return best->get_locale();
	}
	return get_fallback_locale();
}

void TranslationServer::add_translation(const Ref<Translation> &p_translation) {
	main_domain->add_translation(p_translation);
}

void TranslationServer::remove_translation(const Ref<Translation> &p_translation) {
	main_domain->remove_translation(p_translation);
}

Ref<Translation> TranslationServer::get_translation_object(const String &p_locale) {
	return main_domain->get_translation_object(p_locale);
}

TranslationDomain::TranslationSet TranslationServer::get_translations() const {
	return main_domain->get_translations();
}

TranslationDomain::TranslationSet TranslationServer::find_translations(const String &p_locale, bool p_exact) const {
	return main_domain->find_translations(p_locale, p_exact);
}

bool TranslationServer::has_translation_for_locale(const String &p_locale, bool p_exact) const {
	return main_domain->has_translation_for_locale(p_locale, p_exact);
}

bool TranslationServer::has_translation(const Ref<Translation> &p_translation) const {
	return main_domain->has_translation(p_translation);
}

void TranslationServer::clear() {
	main_domain->clear();
}

Vector<String> TranslationServer::get_loaded_locales() const {
	return main_domain->get_loaded_locales();
}

StringName TranslationServer::translate(const StringName &p_message, const StringName &p_context) const {
	return main_domain->translate(p_message, p_context);
}

StringName TranslationServer::translate_plural(const StringName &p_message, const StringName &p_message_plural, int p_n, const StringName &p_context) const {
	return main_domain->translate_plural(p_message, p_message_plural, p_n, p_context);
}

bool TranslationServer::has_domain(const StringName &p_domain) const {
	if (p_domain == StringName()) {
		return true;
	}
	MutexLock lock(state_mutex);
	return custom_domains.has(p_domain);
}

Ref<TranslationDomain> TranslationServer::get_or_add_domain(const StringName &p_domain) {
	if (p_domain == StringName()) {
		return main_domain;
	}
	MutexLock lock(state_mutex);
	const Ref<TranslationDomain> *domain = custom_domains.getptr(p_domain);
	if (domain) {
		if (domain->is_valid()) {
			return *domain;
		}
		ERR_PRINT("Bug (please report): Found invalid translation domain.");
	}
	Ref<TranslationDomain> new_domain;
	new_domain.instantiate();
	custom_domains[p_domain] = new_domain;
	return new_domain;
}

void TranslationServer::remove_domain(const StringName &p_domain) {
	ERR_FAIL_COND_MSG(p_domain == StringName(), "Cannot remove main translation domain.");
	Ref<TranslationDomain> removed;
	{
		MutexLock lock(state_mutex);
		Ref<TranslationDomain> *domain = custom_domains.getptr(p_domain);
		if (!domain) {
			return;
		}
		// Released outside the lock: it may be the last reference.
		removed = *domain;
		custom_domains.erase(p_domain);
	}
}

bool TranslationServer::is_pseudolocalization_enabled() const {
	return main_domain->is_pseudolocalization_enabled();
}

void TranslationServer::set_pseudolocalization_enabled(bool p_enabled) {
	main_domain->set_pseudolocalization_enabled(p_enabled);
	_notify_translation_changed();
}

void TranslationServer::reload_pseudolocalization() {
	const ProjectSettings *settings = ProjectSettings::get_singleton();
	main_domain->set_pseudolocalization_accents_enabled(settings->get_setting_with_override("internationalization/pseudolocalization/replace_with_accents").booleanize());
	main_domain->set_pseudolocalization_double_vowels_enabled(settings->get_setting_with_override("internationalization/pseudolocalization/double_vowels").booleanize());
	main_domain->set_pseudolocalization_fake_bidi_enabled(settings->get_setting_with_override("internationalization/pseudolocalization/fake_bidi").booleanize());
	main_domain->set_pseudolocalization_override_enabled(settings->get_setting_with_override("internationalization/pseudolocalization/override").booleanize());
	main_domain->set_pseudolocalization_expansion_ratio((float)settings->get_setting_with_override("internationalization/pseudolocalization/expansion_ratio"));
	main_domain->set_pseudolocalization_prefix(String(settings->get_setting_with_override("internationalization/pseudolocalization/prefix")));
	main_domain->set_pseudolocalization_suffix(String(settings->get_setting_with_override("internationalization/pseudolocalization/suffix")));
	main_domain->set_pseudolocalization_skip_placeholders_enabled(settings->get_setting_with_override("internationalization/pseudolocalization/skip_placeholders").booleanize());
	_notify_translation_changed();
}

StringName TranslationServer::pseudolocalize(const StringName &p_message) const {
	return main_domain->pseudolocalize(p_message);
}

/*************************************************************************/
/*  Start-up                                                             */
/*************************************************************************/

void TranslationServer::setup() {
	const String test = String(GLOBAL_DEF("internationalization/locale/test", "")).strip_edges();
	if (!test.is_empty()) {
		set_locale(test);
	} else {
		const OS *os = OS::get_singleton();
		set_locale(os ? os->get_locale() : String("en"));
	}

	const String new_fallback = GLOBAL_DEF("internationalization/locale/fallback", "en");
	{
		MutexLock lock(state_mutex);
		fallback = new_fallback;
	}

	main_domain->set_pseudolocalization_enabled(GLOBAL_DEF("internationalization/pseudolocalization/use_pseudolocalization", false).booleanize());
	main_domain->set_pseudolocalization_accents_enabled(GLOBAL_DEF("internationalization/pseudolocalization/replace_with_accents", true).booleanize());
	main_domain->set_pseudolocalization_double_vowels_enabled(GLOBAL_DEF("internationalization/pseudolocalization/double_vowels", false).booleanize());
	main_domain->set_pseudolocalization_fake_bidi_enabled(GLOBAL_DEF("internationalization/pseudolocalization/fake_bidi", false).booleanize());
	main_domain->set_pseudolocalization_override_enabled(GLOBAL_DEF("internationalization/pseudolocalization/override", false).booleanize());
	main_domain->set_pseudolocalization_expansion_ratio((float)GLOBAL_DEF("internationalization/pseudolocalization/expansion_ratio", 0.0));
	main_domain->set_pseudolocalization_prefix(String(GLOBAL_DEF("internationalization/pseudolocalization/prefix", "[")));
	main_domain->set_pseudolocalization_suffix(String(GLOBAL_DEF("internationalization/pseudolocalization/suffix", "]")));
	main_domain->set_pseudolocalization_skip_placeholders_enabled(GLOBAL_DEF("internationalization/pseudolocalization/skip_placeholders", true).booleanize());
}

void TranslationServer::load_project_translations(Ref<TranslationDomain> p_domain) {
	p_domain->clear();

	const ProjectSettings *settings = ProjectSettings::get_singleton();
	if (!settings->has_setting("internationalization/locale/translations")) {
		return;
	}

	const PackedStringArray translations = settings->get_setting_with_override("internationalization/locale/translations");
	for (const String &path : translations) {
		const Ref<Resource> res = ResourceLoader::load(path, "", ResourceFormatLoader::CACHE_MODE_REUSE);
		const Ref<Translation> translation = Object::cast_to<Translation>(res.ptr());
		if (translation.is_valid()) {
			p_domain->add_translation(translation);
		}
	}
}

/*************************************************************************/
/*  Life cycle and script interface                                      */
/*************************************************************************/

String TranslationServer::_get_locale_for_loader() {
	const TranslationServer *ts = singleton;
	return ts ? ts->get_locale() : String();
}

int TranslationServer::_compare_locales_for_loader(const String &p_locale_a, const String &p_locale_b) {
	const TranslationServer *ts = singleton;
	return ts ? ts->compare_locales(p_locale_a, p_locale_b) : 0;
}

TranslationServer::TranslationServer() {
	// The first server is the engine's; another one never replaces it.
	if (singleton == nullptr) {
		singleton = this;
		ResourceLoader::set_locale_funcs(&_get_locale_for_loader, &_compare_locales_for_loader);
	}
	main_domain.instantiate();
	init_locale_info();
}

TranslationServer::~TranslationServer() {
	if (singleton == this) {
		ResourceLoader::set_locale_funcs(nullptr, nullptr);
		singleton = nullptr;
	}
}

TypedArray<Translation> TranslationServer::_get_translations_bind() const {
	TypedArray<Translation> res;
	for (const Ref<Translation> &E : main_domain->get_translations()) {
		res.push_back(E.ptr());
	}
	return res;
}

TypedArray<Translation> TranslationServer::_find_translations_bind(const String &p_locale, bool p_exact) const {
	TypedArray<Translation> res;
	for (const Ref<Translation> &E : main_domain->find_translations(p_locale, p_exact)) {
		res.push_back(E.ptr());
	}
	return res;
}

String TranslationServer::_standardize_locale_bind(const String &p_locale, bool p_add_defaults) const {
	return standardize_locale(p_locale, p_add_defaults);
}

String TranslationServer::_standardize_locale_bind_compat(const String &p_locale) const {
	return standardize_locale(p_locale, false);
}

Vector<String> TranslationServer::_get_all_languages_bind() const {
	return get_all_languages();
}

String TranslationServer::_get_language_name_bind(const String &p_language) const {
	return get_language_name(p_language);
}

Vector<String> TranslationServer::_get_all_scripts_bind() const {
	return get_all_scripts();
}

String TranslationServer::_get_script_name_bind(const String &p_script) const {
	return get_script_name(p_script);
}

Vector<String> TranslationServer::_get_all_countries_bind() const {
	return get_all_countries();
}

String TranslationServer::_get_country_name_bind(const String &p_country) const {
	return get_country_name(p_country);
}

String TranslationServer::_get_locale_name_bind(const String &p_locale) const {
	return get_locale_name(p_locale);
}

String TranslationServer::_get_plural_rules_bind(const String &p_locale) const {
	return get_plural_rules(p_locale);
}

String TranslationServer::_format_number_bind(const String &p_string, const String &p_locale) const {
	return format_number(p_string, p_locale);
}

String TranslationServer::_get_percent_sign_bind(const String &p_locale) const {
	return get_percent_sign(p_locale);
}

String TranslationServer::_parse_number_bind(const String &p_string, const String &p_locale) const {
	return parse_number(p_string, p_locale);
}

void TranslationServer::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_locale", "locale"), &TranslationServer::set_locale);
	ClassDB::bind_method(D_METHOD("get_locale"), &TranslationServer::get_locale);
	ClassDB::bind_method(D_METHOD("get_tool_locale"), &TranslationServer::get_tool_locale);
	ClassDB::bind_method(D_METHOD("compare_locales", "locale_a", "locale_b"), &TranslationServer::compare_locales);
	ClassDB::bind_method(D_METHOD("standardize_locale", "locale", "add_defaults"), &TranslationServer::_standardize_locale_bind, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("get_all_languages"), &TranslationServer::_get_all_languages_bind);
	ClassDB::bind_method(D_METHOD("get_language_name", "language"), &TranslationServer::_get_language_name_bind);
	ClassDB::bind_method(D_METHOD("get_all_scripts"), &TranslationServer::_get_all_scripts_bind);
	ClassDB::bind_method(D_METHOD("get_script_name", "script"), &TranslationServer::_get_script_name_bind);
	ClassDB::bind_method(D_METHOD("get_all_countries"), &TranslationServer::_get_all_countries_bind);
	ClassDB::bind_method(D_METHOD("get_country_name", "country"), &TranslationServer::_get_country_name_bind);
	ClassDB::bind_method(D_METHOD("get_locale_name", "locale"), &TranslationServer::_get_locale_name_bind);
	ClassDB::bind_method(D_METHOD("get_plural_rules", "locale"), &TranslationServer::_get_plural_rules_bind);
	ClassDB::bind_method(D_METHOD("translate", "message", "context"), &TranslationServer::translate, DEFVAL(StringName()));
	ClassDB::bind_method(D_METHOD("translate_plural", "message", "plural_message", "n", "context"), &TranslationServer::translate_plural, DEFVAL(StringName()));
	ClassDB::bind_method(D_METHOD("add_translation", "translation"), &TranslationServer::add_translation);
	ClassDB::bind_method(D_METHOD("remove_translation", "translation"), &TranslationServer::remove_translation);
	ClassDB::bind_method(D_METHOD("get_translation_object", "locale"), &TranslationServer::get_translation_object);
	ClassDB::bind_method(D_METHOD("get_translations"), &TranslationServer::_get_translations_bind);
	ClassDB::bind_method(D_METHOD("find_translations", "locale", "exact"), &TranslationServer::_find_translations_bind);
	ClassDB::bind_method(D_METHOD("has_translation_for_locale", "locale", "exact"), &TranslationServer::has_translation_for_locale);
	ClassDB::bind_method(D_METHOD("has_translation", "translation"), &TranslationServer::has_translation);
	ClassDB::bind_method(D_METHOD("has_domain", "domain"), &TranslationServer::has_domain);
	ClassDB::bind_method(D_METHOD("get_or_add_domain", "domain"), &TranslationServer::get_or_add_domain);
	ClassDB::bind_method(D_METHOD("remove_domain", "domain"), &TranslationServer::remove_domain);
	ClassDB::bind_method(D_METHOD("clear"), &TranslationServer::clear);
	ClassDB::bind_method(D_METHOD("get_loaded_locales"), &TranslationServer::get_loaded_locales);
	ClassDB::bind_method(D_METHOD("format_number", "number", "locale"), &TranslationServer::_format_number_bind);
	ClassDB::bind_method(D_METHOD("get_percent_sign", "locale"), &TranslationServer::_get_percent_sign_bind);
	ClassDB::bind_method(D_METHOD("parse_number", "number", "locale"), &TranslationServer::_parse_number_bind);
	ClassDB::bind_method(D_METHOD("is_pseudolocalization_enabled"), &TranslationServer::is_pseudolocalization_enabled);
	ClassDB::bind_method(D_METHOD("set_pseudolocalization_enabled", "enabled"), &TranslationServer::set_pseudolocalization_enabled);
	ClassDB::bind_method(D_METHOD("reload_pseudolocalization"), &TranslationServer::reload_pseudolocalization);
	ClassDB::bind_method(D_METHOD("pseudolocalize", "message"), &TranslationServer::pseudolocalize);

	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "pseudolocalization_enabled"), "set_pseudolocalization_enabled", "is_pseudolocalization_enabled");
}

void TranslationServer::_bind_compatibility_methods() {
	ClassDB::bind_compatibility_method(D_METHOD("standardize_locale", "locale"), &TranslationServer::_standardize_locale_bind_compat);
}
