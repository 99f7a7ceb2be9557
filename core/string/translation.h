#pragma once

// The message catalog of one locale: translated texts keyed by an optional
// context and the source text, entries with several plural forms, and the
// plural rule that picks a form from a count. Saved and loaded through its
// "messages", "locale" and "plural_rules_override" properties.
//
// No lock is taken: lookups may build the cached plural rules, so concurrent
// use must be serialized by the caller.

#include "core/io/resource.h"
#include "core/object/ovvirtual.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"

class PluralRules;

class Translation : public Resource {
	OVCLASS(Translation, Resource);

public:
	struct TranslationKey {
		StringName msgctxt;
		StringName msgid;

		bool operator==(const TranslationKey &p_key) const { return msgctxt == p_key.msgctxt && msgid == p_key.msgid; }

		static uint32_t hash(const TranslationKey &p_key);
	};

private:
	String locale = "en";
	HashMap<TranslationKey, Vector<StringName>, TranslationKey> message_map;
	mutable PluralRules *cached_plural_rules = nullptr;
	String plural_rules_override;

	void _clear_plural_rules_cache() const;

protected:
	static void _bind_methods();

	OVVIRTUAL_RC(StringName, _get_message, const StringName &, const StringName &)
	OVVIRTUAL_RC(StringName, _get_plural_message, const StringName &, const StringName &, int, const StringName &)

	void _check_for_incompatibility(const String &p_msgctxt, const String &p_msgid) const;

public:
	String get_base_extension() const override { return "translation"; }
	// Saved under this name by every class derived from it that names none of its own.
	String get_saved_class_name() const override { return "Translation"; }

	virtual PackedStringArray _get_message_list() const;
	virtual Dictionary _get_messages() const;
	virtual void _set_messages(const Dictionary &p_messages);

	virtual void add_message(const StringName &p_src_text, const StringName &p_xlated_text, const StringName &p_context = StringName());
	virtual void add_plural_message(const StringName &p_src_text, const Vector<String> &p_plural_xlated_texts, const StringName &p_context = StringName());
	// Empty when there is no translation.
	virtual StringName get_message(const StringName &p_src_text, const StringName &p_context = StringName()) const;
	virtual StringName get_plural_message(const StringName &p_src_text, const StringName &p_plural_text, int p_n, const StringName &p_context = StringName()) const;
	virtual void erase_message(const StringName &p_src_text, const StringName &p_context = StringName());
	// Source texts in catalog order; an entry with a context is listed as the
	// context, U+0004 and the source text.
	virtual void get_message_list(List<StringName> *r_messages) const;
	virtual int get_message_count() const;
	virtual PackedStringArray get_translated_message_list() const;

	void set_locale(const String &p_locale);
	_FORCE_INLINE_ String get_locale() const { return locale; }

	void set_plural_rules_override(const String &p_rules);
	String get_plural_rules_override() const { return plural_rules_override; }

	// The rules in force: the override, else the locale's rule, else the
	// English rule. Built on first need and kept until they may be stale.
	PluralRules *resolve_plural_rules() const;
	int get_plural_forms() const;

	Translation() {}
	~Translation() override;
};
