#include "core/string/translation_domain.h"

#include "core/math/math_funcs.h"
#include "core/object/class_db_binding.h"
#include "core/string/translation_server.h"

namespace {

// The accented replacement of each ASCII letter: one code point, or the letter
// followed by a combining acute (U+0301) or grave (U+0300) accent.
const char32_t *const accented_upper[26] = {
	U"\u00C5", U"\u00DF", U"\u00C7", U"\u00D0", U"\u00C9", U"F\u0301", U"\u011C", U"\u0124", U"\u0128",
	U"\u0134", U"\u0138", U"\u0141", U"\u1E3E", U"\u0439", U"\u00D6", U"\u1E54", U"Q\u0301", U"\u0158",
	U"\u015C", U"\u0166", U"\u0168", U"\u1E7C", U"\u0174", U"X\u0301", U"\u0178", U"\u017D"
};

const char32_t *const accented_lower[26] = {
	U"\u00E1", U"\u1E05", U"\u0107", U"d\u0301", U"\u00E9", U"f\u0301", U"\u01F5", U"h\u0300", U"\u00ED",
	U"\u01F0", U"\u1E31", U"\u0142", U"m\u0300", U"\u1F75", U"\u00F4", U"\u1E55", U"q\u0301", U"\u0155",
	U"\u0161", U"\u0167", U"\u00FC", U"\u1E7D", U"\u0175", U"x\u0301", U"\u00FD", U"\u017A"
};

bool is_vowel(char32_t p_c) {
	switch (p_c) {
		case 'A':
		case 'E':
		case 'I':
		case 'O':
		case 'U':
		case 'a':
		case 'e':
		case 'i':
		case 'o':
		case 'u':
			return true;
		default:
			return false;
	}
}

// How well a translation's locale serves the wanted one; 0 without a server,
// since no locale can then be matched.
int locale_score(const TranslationServer *p_server, const String &p_wanted, const String &p_locale) {
	return p_server ? p_server->compare_locales(p_wanted, p_locale) : 0;
}

} // namespace

String TranslationDomain::_get_current_locale() const {
	if (!locale_override.is_empty()) {
		return locale_override;
	}
	const TranslationServer *ts = TranslationServer::get_singleton();
	return ts ? ts->get_locale() : String();
}

String TranslationDomain::_get_fallback_locale() {
	const TranslationServer *ts = TranslationServer::get_singleton();
	return ts ? ts->get_fallback_locale() : String();
}

// The message that p_get finds in the translation whose locale fits p_locale
// best (the last of equally good ones); the exact locale ends the search.
template <typename Set, typename Get>
static StringName _message_of_best_locale(const Set &p_translations, const String &p_locale, Get p_get) {
	const TranslationServer *ts = TranslationServer::get_singleton();
	StringName res;
	int best_score = 0;
	for (const Ref<Translation> &E : p_translations) {
		const int score = locale_score(ts, p_locale, E->get_locale());
		if (score > 0 && score >= best_score) {
			const StringName r = p_get(E);
			if (r == StringName()) {
				continue;
			}
			res = r;
			best_score = score;
			if (score == 10) {
				break; // The exact locale.
			}
		}
	}
	return res;
}

StringName TranslationDomain::_get_message_from_translations(const StringName &p_message, const StringName &p_context, const String &p_locale) const {
	return _message_of_best_locale(translations, p_locale, [&](const Ref<Translation> &p_translation) { return p_translation->get_message(p_message, p_context); });
}

StringName TranslationDomain::_get_plural_message_from_translations(const StringName &p_message, const StringName &p_message_plural, int p_n, const StringName &p_context, const String &p_locale) const {
	return _message_of_best_locale(translations, p_locale, [&](const Ref<Translation> &p_translation) { return p_translation->get_plural_message(p_message, p_message_plural, p_n, p_context); });
}

Ref<Translation> TranslationDomain::get_translation_object(const String &p_locale) const {
	const TranslationServer *ts = TranslationServer::get_singleton();
	Ref<Translation> res;
	int best_score = 0;
	for (const Ref<Translation> &E : translations) {
		const int score = locale_score(ts, p_locale, E->get_locale());
		if (score > 0 && score >= best_score) {
			res = E;
			if (score == 10) {
				break;
			}
			best_score = score;
		}
	}
	return res;
}

void TranslationDomain::add_translation(const Ref<Translation> &p_translation) {
	ERR_FAIL_COND_MSG(p_translation.is_null(), "Invalid translation provided.");
	translations.insert(p_translation);
}

void TranslationDomain::remove_translation(const Ref<Translation> &p_translation) {
	translations.erase(p_translation);
}

void TranslationDomain::clear() {
	translations.clear();
}

TranslationDomain::TranslationSet TranslationDomain::find_translations(const String &p_locale, bool p_exact) const {
	const TranslationServer *ts = p_exact ? nullptr : TranslationServer::get_singleton();
	TranslationSet res;
	for (const Ref<Translation> &E : translations) {
		if (p_exact ? E->get_locale() == p_locale : locale_score(ts, p_locale, E->get_locale()) > 0) {
			res.insert(E);
		}
	}
	return res;
}

bool TranslationDomain::has_translation(const Ref<Translation> &p_translation) const {
	return translations.has(p_translation);
}

bool TranslationDomain::has_translation_for_locale(const String &p_locale, bool p_exact) const {
	const TranslationServer *ts = p_exact ? nullptr : TranslationServer::get_singleton();
	for (const Ref<Translation> &E : translations) {
		if (p_exact ? E->get_locale() == p_locale : locale_score(ts, p_locale, E->get_locale()) > 0) {
			return true;
		}
	}
	return false;
}

Vector<String> TranslationDomain::get_loaded_locales() const {
	Vector<String> locales;
	for (const Ref<Translation> &E : translations) {
		const String locale = E->get_locale();
		if (!locales.has(locale)) {
			locales.push_back(locale);
		}
	}
	return locales;
}

StringName TranslationDomain::translate(const StringName &p_message, const StringName &p_context) const {
	if (!enabled) {
		return p_message;
	}

	StringName res = _get_message_from_translations(p_message, p_context, _get_current_locale());
	if (res == StringName()) {
		const String fallback = _get_fallback_locale();
		if (fallback.length() >= 2) {
			res = _get_message_from_translations(p_message, p_context, fallback);
		}
	}
	if (res == StringName()) {
		res = p_message;
	}

	if (pseudolocalization.enabled) {
		return pseudolocalize(res);
	}
	return res;
}

StringName TranslationDomain::translate_plural(const StringName &p_message, const StringName &p_message_plural, int p_n, const StringName &p_context) const {
	if (!enabled) {
		return p_n == 1 ? p_message : p_message_plural;
	}

	StringName res = _get_plural_message_from_translations(p_message, p_message_plural, p_n, p_context, _get_current_locale());
	if (res == StringName()) {
		const String fallback = _get_fallback_locale();
		if (fallback.length() >= 2) {
			res = _get_plural_message_from_translations(p_message, p_message_plural, p_n, p_context, fallback);
		}
	}
	if (res == StringName()) {
		return p_n == 1 ? p_message : p_message_plural;
	}
	return res;
}

void TranslationDomain::set_locale_override(const String &p_locale) {
	locale_override = p_locale.is_empty() ? p_locale : TranslationServer::standardize_locale(p_locale);
}

/* Pseudolocalization */

bool TranslationDomain::_is_placeholder(const String &p_message, int p_index) const {
	if (p_index >= p_message.length() - 1 || p_message[p_index] != '%') {
		return false;
	}
	switch (p_message[p_index + 1]) {
		case 's':
		case 'c':
		case 'd':
		case 'o':
		case 'x':
		case 'X':
		case 'f':
			return true;
		default:
			return false;
	}
}

// Copies the placeholders of p_message as they are (when skipping them is
// enabled) and passes every other character through p_emit.
String TranslationDomain::_map_outside_placeholders(const String &p_message, void (*p_emit)(String &r_res, char32_t p_char)) const {
	String res;
	for (int i = 0; i < p_message.length(); i++) {
		if (pseudolocalization.skip_placeholders_enabled && _is_placeholder(p_message, i)) {
			res += p_message[i];
			res += p_message[i + 1];
			i++;
			continue;
		}
		p_emit(res, p_message[i]);
	}
	return res;
}

String TranslationDomain::_get_override_string(const String &p_message) const {
	return _map_outside_placeholders(p_message, [](String &r_res, char32_t) { r_res += '*'; });
}

String TranslationDomain::_double_vowels(const String &p_message) const {
	return _map_outside_placeholders(p_message, [](String &r_res, char32_t p_char) {
		r_res += p_char;
		if (is_vowel(p_char)) {
			r_res += p_char;
		}
	});
}

String TranslationDomain::_replace_with_accented_string(const String &p_message) const {
	return _map_outside_placeholders(p_message, [](String &r_res, char32_t c) {
		if (c >= 'A' && c <= 'Z') {
			r_res += accented_upper[c - 'A'];
		} else if (c >= 'a' && c <= 'z') {
			r_res += accented_lower[c - 'a'];
		} else {
			r_res += c;
		}
	});
}

String TranslationDomain::_wrap_with_fakebidi_characters(const String &p_message) const {
	String res;
	const char32_t fakebidiprefix = U'\u202E';
	const char32_t fakebidisuffix = U'\u202C';
	res += fakebidiprefix;
	for (int i = 0; i < p_message.length(); i++) {
		if (p_message[i] == '\n') {
			res += fakebidisuffix;
			res += p_message[i];
			res += fakebidiprefix;
		} else if (pseudolocalization.skip_placeholders_enabled && _is_placeholder(p_message, i)) {
			res += fakebidisuffix;
			res += p_message[i];
			res += p_message[i + 1];
			res += fakebidiprefix;
			i++;
		} else {
			res += p_message[i];
		}
	}
	res += fakebidisuffix;
	return res;
}

String TranslationDomain::_add_padding(const String &p_message, int p_length) const {
	const String underscore = "_";
	const int n = Math::to_int32_saturated(pseudolocalization.expansion_ratio * (float)p_length * 0.5f);
	const String padding = underscore.repeat(n);
	return pseudolocalization.prefix + padding + p_message + padding + pseudolocalization.suffix;
}

StringName TranslationDomain::pseudolocalize(const StringName &p_message) const {
	if (p_message == StringName()) {
		return p_message;
	}

	String message = p_message;
	const int length = message.length();
	if (pseudolocalization.override_enabled) {
		message = _get_override_string(message);
	}
	if (pseudolocalization.double_vowels_enabled) {
		message = _double_vowels(message);
	}
	if (pseudolocalization.accents_enabled) {
		message = _replace_with_accented_string(message);
	}
	if (pseudolocalization.fake_bidi_enabled) {
		message = _wrap_with_fakebidi_characters(message);
	}
	return _add_padding(message, length);
}

/* Script interface */

TypedArray<Translation> TranslationDomain::_get_translations_bind() const {
	TypedArray<Translation> res;
	for (const Ref<Translation> &E : translations) {
		res.push_back(E.ptr());
	}
	return res;
}

TypedArray<Translation> TranslationDomain::_find_translations_bind(const String &p_locale, bool p_exact) const {
	TypedArray<Translation> res;
	for (const Ref<Translation> &E : find_translations(p_locale, p_exact)) {
		res.push_back(E.ptr());
	}
	return res;
}

void TranslationDomain::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_translation_object", "locale"), &TranslationDomain::get_translation_object);
	ClassDB::bind_method(D_METHOD("add_translation", "translation"), &TranslationDomain::add_translation);
	ClassDB::bind_method(D_METHOD("remove_translation", "translation"), &TranslationDomain::remove_translation);
	ClassDB::bind_method(D_METHOD("clear"), &TranslationDomain::clear);
	ClassDB::bind_method(D_METHOD("get_translations"), &TranslationDomain::_get_translations_bind);
	ClassDB::bind_method(D_METHOD("has_translation_for_locale", "locale", "exact"), &TranslationDomain::has_translation_for_locale);
	ClassDB::bind_method(D_METHOD("has_translation", "translation"), &TranslationDomain::has_translation);
	ClassDB::bind_method(D_METHOD("find_translations", "locale", "exact"), &TranslationDomain::_find_translations_bind);
	ClassDB::bind_method(D_METHOD("translate", "message", "context"), &TranslationDomain::translate, DEFVAL(StringName()));
	ClassDB::bind_method(D_METHOD("translate_plural", "message", "message_plural", "n", "context"), &TranslationDomain::translate_plural, DEFVAL(StringName()));
	ClassDB::bind_method(D_METHOD("get_locale_override"), &TranslationDomain::get_locale_override);
	ClassDB::bind_method(D_METHOD("set_locale_override", "locale"), &TranslationDomain::set_locale_override);
	ClassDB::bind_method(D_METHOD("is_enabled"), &TranslationDomain::is_enabled);
	ClassDB::bind_method(D_METHOD("set_enabled", "enabled"), &TranslationDomain::set_enabled);
	ClassDB::bind_method(D_METHOD("is_pseudolocalization_enabled"), &TranslationDomain::is_pseudolocalization_enabled);
	ClassDB::bind_method(D_METHOD("set_pseudolocalization_enabled", "enabled"), &TranslationDomain::set_pseudolocalization_enabled);
	ClassDB::bind_method(D_METHOD("is_pseudolocalization_accents_enabled"), &TranslationDomain::is_pseudolocalization_accents_enabled);
	ClassDB::bind_method(D_METHOD("set_pseudolocalization_accents_enabled", "enabled"), &TranslationDomain::set_pseudolocalization_accents_enabled);
	ClassDB::bind_method(D_METHOD("is_pseudolocalization_double_vowels_enabled"), &TranslationDomain::is_pseudolocalization_double_vowels_enabled);
	ClassDB::bind_method(D_METHOD("set_pseudolocalization_double_vowels_enabled", "enabled"), &TranslationDomain::set_pseudolocalization_double_vowels_enabled);
	ClassDB::bind_method(D_METHOD("is_pseudolocalization_fake_bidi_enabled"), &TranslationDomain::is_pseudolocalization_fake_bidi_enabled);
	ClassDB::bind_method(D_METHOD("set_pseudolocalization_fake_bidi_enabled", "enabled"), &TranslationDomain::set_pseudolocalization_fake_bidi_enabled);
	ClassDB::bind_method(D_METHOD("is_pseudolocalization_override_enabled"), &TranslationDomain::is_pseudolocalization_override_enabled);
	ClassDB::bind_method(D_METHOD("set_pseudolocalization_override_enabled", "enabled"), &TranslationDomain::set_pseudolocalization_override_enabled);
	ClassDB::bind_method(D_METHOD("is_pseudolocalization_skip_placeholders_enabled"), &TranslationDomain::is_pseudolocalization_skip_placeholders_enabled);
	ClassDB::bind_method(D_METHOD("set_pseudolocalization_skip_placeholders_enabled", "enabled"), &TranslationDomain::set_pseudolocalization_skip_placeholders_enabled);
	ClassDB::bind_method(D_METHOD("get_pseudolocalization_expansion_ratio"), &TranslationDomain::get_pseudolocalization_expansion_ratio);
	ClassDB::bind_method(D_METHOD("set_pseudolocalization_expansion_ratio", "ratio"), &TranslationDomain::set_pseudolocalization_expansion_ratio);
	ClassDB::bind_method(D_METHOD("get_pseudolocalization_prefix"), &TranslationDomain::get_pseudolocalization_prefix);
	ClassDB::bind_method(D_METHOD("set_pseudolocalization_prefix", "prefix"), &TranslationDomain::set_pseudolocalization_prefix);
	ClassDB::bind_method(D_METHOD("get_pseudolocalization_suffix"), &TranslationDomain::get_pseudolocalization_suffix);
	ClassDB::bind_method(D_METHOD("set_pseudolocalization_suffix", "suffix"), &TranslationDomain::set_pseudolocalization_suffix);
	ClassDB::bind_method(D_METHOD("pseudolocalize", "message"), &TranslationDomain::pseudolocalize);

	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "enabled"), "set_enabled", "is_enabled");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "pseudolocalization_enabled"), "set_pseudolocalization_enabled", "is_pseudolocalization_enabled");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "pseudolocalization_accents_enabled"), "set_pseudolocalization_accents_enabled", "is_pseudolocalization_accents_enabled");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "pseudolocalization_double_vowels_enabled"), "set_pseudolocalization_double_vowels_enabled", "is_pseudolocalization_double_vowels_enabled");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "pseudolocalization_fake_bidi_enabled"), "set_pseudolocalization_fake_bidi_enabled", "is_pseudolocalization_fake_bidi_enabled");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "pseudolocalization_override_enabled"), "set_pseudolocalization_override_enabled", "is_pseudolocalization_override_enabled");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "pseudolocalization_skip_placeholders_enabled"), "set_pseudolocalization_skip_placeholders_enabled", "is_pseudolocalization_skip_placeholders_enabled");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "pseudolocalization_expansion_ratio"), "set_pseudolocalization_expansion_ratio", "get_pseudolocalization_expansion_ratio");
	ADD_PROPERTY(PropertyInfo(Variant::STRING, "pseudolocalization_prefix"), "set_pseudolocalization_prefix", "get_pseudolocalization_prefix");
	ADD_PROPERTY(PropertyInfo(Variant::STRING, "pseudolocalization_suffix"), "set_pseudolocalization_suffix", "get_pseudolocalization_suffix");
}
