#include "core/string/translation.h"

#include "core/object/class_db_binding.h"
#include "core/string/plural_rules.h"
#include "core/string/translation_server.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"

namespace {

// The text of a String or StringName value; any other value gives the empty name.
StringName name_of(const Variant &p_value) {
	if (p_value.get_type() == Variant::STRING || p_value.get_type() == Variant::STRING_NAME) {
		return p_value;
	}
	return StringName();
}

} // namespace

uint32_t Translation::TranslationKey::hash(const TranslationKey &p_key) {
	uint32_t h = hash_murmur3_one_32(p_key.msgctxt.hash());
	h = hash_murmur3_one_32(p_key.msgid.hash(), h);
	return hash_fmix32(h);
}

Translation::~Translation() {
	_clear_plural_rules_cache();
}

void Translation::_clear_plural_rules_cache() const {
	if (cached_plural_rules) {
		memdelete(cached_plural_rules);
		cached_plural_rules = nullptr;
	}
}

void Translation::_check_for_incompatibility(const String &p_msgctxt, const String &p_msgid) const {
	if (p_msgctxt.is_empty() && p_msgid.is_empty()) {
		WARN_PRINT("Both context and the untranslated string are empty. This may cause issues with the translation system and external tools.");
	}
	if (p_msgctxt.contains_char(0x04)) {
		WARN_PRINT(vformat("Found EOT character (0x04) within context '%s'. This may cause issues with the translation system and external tools.", p_msgctxt));
	}
	if (p_msgid.contains_char(0x04)) {
		WARN_PRINT(vformat("Found EOT character (0x04) within untranslated string '%s'. This may cause issues with the translation system and external tools.", p_msgid));
	}
}

PackedStringArray Translation::_get_message_list() const {
	List<StringName> msgs;
	get_message_list(&msgs);

	PackedStringArray out;
	out.resize(msgs.size());
	int i = 0;
	for (const StringName &msg : msgs) {
		out.set(i++, msg);
	}
	return out;
}

Dictionary Translation::_get_messages() const {
	Dictionary out;
	for (const KeyValue<TranslationKey, Vector<StringName>> &E : message_map) {
		Array key;
		key.push_back(E.key.msgctxt);
		key.push_back(E.key.msgid);
		Array value;
		for (const StringName &msgstr : E.value) {
			value.push_back(msgstr);
		}
		out[key] = value;
	}
	return out;
}

void Translation::_set_messages(const Dictionary &p_messages) {
	message_map.clear();

	for (const KeyValue<Variant, Variant> &E : p_messages) {
		switch (E.key.get_type()) {
			case Variant::STRING:
			case Variant::STRING_NAME: {
				// The older flat form: source text to translated text.
				const TranslationKey key = { StringName(), E.key };
				_check_for_incompatibility(key.msgctxt, key.msgid);
				Vector<StringName> msgstrs;
				msgstrs.push_back(name_of(E.value));
				message_map[key] = msgstrs;
			} break;
			case Variant::ARRAY: {
				const Array key_array = E.key;
				ERR_CONTINUE_MSG(key_array.size() < 2, vformat("Invalid key in messages dictionary: %s. Expected an array holding a context and a source text.", E.key));
				const TranslationKey key = { name_of(key_array[0]), name_of(key_array[1]) };

				const Array value_array = E.value;
				Vector<StringName> storage_value;
				for (int i = 0; i < value_array.size(); i++) {
					storage_value.push_back(name_of(value_array[i]));
				}
				ERR_CONTINUE_MSG(storage_value.is_empty(), vformat("No translated strings for untranslated string '%s' with context '%s'.", key.msgid, key.msgctxt));

				_check_for_incompatibility(key.msgctxt, key.msgid);
				message_map[key] = storage_value;
			} break;
			default: {
				WARN_PRINT(vformat("Invalid key type in messages dictionary: %s.", Variant::get_type_name(E.key.get_type())));
			} break;
		}
	}
}

void Translation::add_message(const StringName &p_src_text, const StringName &p_xlated_text, const StringName &p_context) {
	_check_for_incompatibility(p_context, p_src_text);
	Vector<StringName> msgstrs;
	msgstrs.push_back(p_xlated_text);
	message_map[{ p_context, p_src_text }] = msgstrs;
}

void Translation::add_plural_message(const StringName &p_src_text, const Vector<String> &p_plural_xlated_texts, const StringName &p_context) {
	ERR_FAIL_COND_MSG(p_plural_xlated_texts.is_empty(), "Parameter vector p_plural_xlated_texts passed in is empty.");

	Vector<StringName> msgstrs;
	msgstrs.resize(p_plural_xlated_texts.size());
	for (int i = 0; i < p_plural_xlated_texts.size(); i++) {
		msgstrs.set(i, p_plural_xlated_texts[i]);
	}
	_check_for_incompatibility(p_context, p_src_text);
	message_map[{ p_context, p_src_text }] = msgstrs;
}

StringName Translation::get_message(const StringName &p_src_text, const StringName &p_context) const {
	StringName ret;
	if (_ovvirtual__get_message_call(p_src_text, p_context, ret)) {
		return ret;
	}

	const Vector<StringName> *msgstrs = message_map.getptr({ p_context, p_src_text });
	if (!msgstrs) {
		return StringName();
	}
	return (*msgstrs)[0];
}

StringName Translation::get_plural_message(const StringName &p_src_text, const StringName &p_plural_text, int p_n, const StringName &p_context) const {
	StringName ret;
	if (_ovvirtual__get_plural_message_call(p_src_text, p_plural_text, p_n, p_context, ret)) {
		return ret;
	}

	ERR_FAIL_COND_V_MSG(p_n < 0, StringName(), "N passed into translation to get a plural message should not be negative. For negative numbers, use singular translation please. Search \"gettext PO Plural Forms\" online for details on translating negative numbers.");

	const Vector<StringName> *msgstrs = message_map.getptr({ p_context, p_src_text });
	if (!msgstrs) {
		return StringName();
	}

	const int index = resolve_plural_rules()->get_form_index(p_n);
	ERR_FAIL_INDEX_V_MSG(index, msgstrs->size(), StringName(), "Plural index returned or number of plural translations is not valid.");
	return (*msgstrs)[index];
}

void Translation::erase_message(const StringName &p_src_text, const StringName &p_context) {
	message_map.erase({ p_context, p_src_text });
}

void Translation::get_message_list(List<StringName> *r_messages) const {
	for (const KeyValue<TranslationKey, Vector<StringName>> &E : message_map) {
		if (E.key.msgctxt == StringName()) {
			r_messages->push_back(E.key.msgid);
		} else {
			r_messages->push_back(String(E.key.msgctxt) + String::chr(0x04) + String(E.key.msgid));
		}
	}
}

int Translation::get_message_count() const {
	return message_map.size();
}

PackedStringArray Translation::get_translated_message_list() const {
	PackedStringArray msgs;
	for (const KeyValue<TranslationKey, Vector<StringName>> &E : message_map) {
		for (const StringName &msgstr : E.value) {
			msgs.push_back(msgstr);
		}
	}
	return msgs;
}

void Translation::set_locale(const String &p_locale) {
	locale = TranslationServer::standardize_locale(p_locale);
	// Rules that came from the old locale are stale; an override stays in force.
	if (plural_rules_override.is_empty()) {
		_clear_plural_rules_cache();
	}
}

void Translation::set_plural_rules_override(const String &p_rules) {
	plural_rules_override = p_rules;
	_clear_plural_rules_cache();
}

PluralRules *Translation::resolve_plural_rules() const {
	if (cached_plural_rules) {
		return cached_plural_rules;
	}
	if (!plural_rules_override.is_empty()) {
		cached_plural_rules = PluralRules::parse(plural_rules_override);
	}
	if (!cached_plural_rules) {
		const String rules = TranslationServer::get_plural_rules(locale);
		if (!rules.is_empty()) {
			cached_plural_rules = PluralRules::parse(rules);
		}
	}
	if (!cached_plural_rules) {
		cached_plural_rules = PluralRules::parse("nplurals=2; plural=(n != 1);");
	}
	return cached_plural_rules;
}

int Translation::get_plural_forms() const {
	return resolve_plural_rules()->get_nplurals();
}

void Translation::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_locale", "locale"), &Translation::set_locale);
	ClassDB::bind_method(D_METHOD("get_locale"), &Translation::get_locale);
	ClassDB::bind_method(D_METHOD("add_message", "source", "translated", "context"), &Translation::add_message, DEFVAL(StringName()));
	ClassDB::bind_method(D_METHOD("add_plural_message", "source", "translated_forms", "context"), &Translation::add_plural_message, DEFVAL(StringName()));
	ClassDB::bind_method(D_METHOD("get_message", "source", "context"), &Translation::get_message, DEFVAL(StringName()));
	ClassDB::bind_method(D_METHOD("get_plural_message", "source", "plural_source", "n", "context"), &Translation::get_plural_message, DEFVAL(StringName()));
	ClassDB::bind_method(D_METHOD("erase_message", "source", "context"), &Translation::erase_message, DEFVAL(StringName()));
	ClassDB::bind_method(D_METHOD("get_message_list"), &Translation::_get_message_list);
	ClassDB::bind_method(D_METHOD("get_translated_message_list"), &Translation::get_translated_message_list);
	ClassDB::bind_method(D_METHOD("get_message_count"), &Translation::get_message_count);
	ClassDB::bind_method(D_METHOD("_set_messages", "messages"), &Translation::_set_messages);
	ClassDB::bind_method(D_METHOD("_get_messages"), &Translation::_get_messages);
	ClassDB::bind_method(D_METHOD("set_plural_rules_override", "rules"), &Translation::set_plural_rules_override);
	ClassDB::bind_method(D_METHOD("get_plural_rules_override"), &Translation::get_plural_rules_override);

	ADD_PROPERTY(PropertyInfo(Variant::DICTIONARY, "messages", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_INTERNAL), "_set_messages", "_get_messages");
	ADD_PROPERTY(PropertyInfo(Variant::STRING, "locale", PROPERTY_HINT_LOCALE_ID), "set_locale", "get_locale");
	ADD_PROPERTY(PropertyInfo(Variant::STRING, "plural_rules_override"), "set_plural_rules_override", "get_plural_rules_override");
}
