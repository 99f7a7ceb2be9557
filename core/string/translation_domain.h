#pragma once

// A named set of translation catalogs with its own on/off switch, an optional
// locale that replaces the server's, and a pseudolocalization stage that
// rewrites the texts it returns (for testing layouts without translations).
// Each lookup picks among the catalogs by how well their locales match the
// wanted one (TranslationServer::compare_locales).
//
// No lock: lookups only read the domain; changes to its translations or
// switches must not run concurrently with lookups.

#include "core/object/ref_counted.h"
#include "core/string/translation.h"
#include "core/templates/hash_set.h"
#include "core/variant/typed_array.h"

// Translations are kept by identity.
struct TranslationRefHasher {
	static _FORCE_INLINE_ uint32_t hash(const Ref<Translation> &p_ref) { return hash_one_uint64((uint64_t)(uintptr_t)p_ref.ptr()); }
};

class TranslationDomain : public RefCounted {
	OVCLASS(TranslationDomain, RefCounted);

public:
	struct PseudolocalizationConfig {
		bool enabled = false;
		bool accents_enabled = true;
		bool double_vowels_enabled = false;
		bool fake_bidi_enabled = false;
		bool override_enabled = false;
		bool skip_placeholders_enabled = true;
		float expansion_ratio = 0.0;
		String prefix = "[";
		String suffix = "]";
	};

	typedef HashSet<Ref<Translation>, TranslationRefHasher> TranslationSet;

private:
	bool enabled = true;
	String locale_override;
	TranslationSet translations;
	PseudolocalizationConfig pseudolocalization;

	// The lookups of translate and translate_plural in the catalogs for one locale.
	StringName _get_message_from_translations(const StringName &p_message, const StringName &p_context, const String &p_locale) const;
	StringName _get_plural_message_from_translations(const StringName &p_message, const StringName &p_message_plural, int p_n, const StringName &p_context, const String &p_locale) const;
	String _get_current_locale() const;
	static String _get_fallback_locale();

	String _map_outside_placeholders(const String &p_message, void (*p_emit)(String &r_res, char32_t p_char)) const;
	String _double_vowels(const String &p_message) const;
	String _replace_with_accented_string(const String &p_message) const;
	String _wrap_with_fakebidi_characters(const String &p_message) const;
	String _add_padding(const String &p_message, int p_length) const;
	String _get_override_string(const String &p_message) const;
	bool _is_placeholder(const String &p_message, int p_index) const;

	TypedArray<Translation> _get_translations_bind() const;
	TypedArray<Translation> _find_translations_bind(const String &p_locale, bool p_exact) const;

protected:
	static void _bind_methods();

public:
	// The best match for the locale (the last of equal scores), or null.
	Ref<Translation> get_translation_object(const String &p_locale) const;

	void add_translation(const Ref<Translation> &p_translation);
	void remove_translation(const Ref<Translation> &p_translation);
	void clear();

	const TranslationSet &get_translations() const { return translations; }
	// Exact: the translation's locale equals p_locale as text; else it scores above 0.
	TranslationSet find_translations(const String &p_locale, bool p_exact) const;
	bool has_translation(const Ref<Translation> &p_translation) const;
	bool has_translation_for_locale(const String &p_locale, bool p_exact) const;
	// The distinct locales of the translations, in set order.
	Vector<String> get_loaded_locales() const;

	StringName translate(const StringName &p_message, const StringName &p_context) const;
	StringName translate_plural(const StringName &p_message, const StringName &p_message_plural, int p_n, const StringName &p_context) const;

	String get_locale_override() const { return locale_override; }
	void set_locale_override(const String &p_locale);

	bool is_enabled() const { return enabled; }
	void set_enabled(bool p_enabled) { enabled = p_enabled; }

	bool is_pseudolocalization_enabled() const { return pseudolocalization.enabled; }
	void set_pseudolocalization_enabled(bool p_enabled) { pseudolocalization.enabled = p_enabled; }
	bool is_pseudolocalization_accents_enabled() const { return pseudolocalization.accents_enabled; }
	void set_pseudolocalization_accents_enabled(bool p_enabled) { pseudolocalization.accents_enabled = p_enabled; }
	bool is_pseudolocalization_double_vowels_enabled() const { return pseudolocalization.double_vowels_enabled; }
	void set_pseudolocalization_double_vowels_enabled(bool p_enabled) { pseudolocalization.double_vowels_enabled = p_enabled; }
	bool is_pseudolocalization_fake_bidi_enabled() const { return pseudolocalization.fake_bidi_enabled; }
	void set_pseudolocalization_fake_bidi_enabled(bool p_enabled) { pseudolocalization.fake_bidi_enabled = p_enabled; }
	bool is_pseudolocalization_override_enabled() const { return pseudolocalization.override_enabled; }
	void set_pseudolocalization_override_enabled(bool p_enabled) { pseudolocalization.override_enabled = p_enabled; }
	bool is_pseudolocalization_skip_placeholders_enabled() const { return pseudolocalization.skip_placeholders_enabled; }
	void set_pseudolocalization_skip_placeholders_enabled(bool p_enabled) { pseudolocalization.skip_placeholders_enabled = p_enabled; }
	float get_pseudolocalization_expansion_ratio() const { return pseudolocalization.expansion_ratio; }
	void set_pseudolocalization_expansion_ratio(float p_ratio) { pseudolocalization.expansion_ratio = p_ratio; }
	String get_pseudolocalization_prefix() const { return pseudolocalization.prefix; }
	void set_pseudolocalization_prefix(const String &p_prefix) { pseudolocalization.prefix = p_prefix; }
	String get_pseudolocalization_suffix() const { return pseudolocalization.suffix; }
	void set_pseudolocalization_suffix(const String &p_suffix) { pseudolocalization.suffix = p_suffix; }

	StringName pseudolocalize(const StringName &p_message) const;

	TranslationDomain() {}
};
