#pragma once

// The compact, read-only form of a translation catalog, as loaded from a
// saved resource: a hash table of source-text hashes, a table of buckets and a
// blob of translated texts, each stored as is or Smaz-compressed. A lookup
// hashes the source text twice and never compares it (the catalog does not
// hold source texts), so contexts, plural forms and the list of source texts
// are not available.
//
// The tables come from files: every position, offset and size is checked
// against the arrays before it is used, and a damaged entry answers empty.
// Lookups only read the tables, so several threads may look up at once;
// replacing a table while lookups run must be serialized by the caller.

#include "core/string/translation.h"

#include <atomic>

class OptimizedTranslation : public Translation {
	OVCLASS(OptimizedTranslation, Translation);

	// Slot -> position of its bucket in bucket_table, -1 for an empty slot.
	Vector<int> hash_table;
	// Buckets: count, seed, then count elements of (hash, offset, stored size, text size).
	Vector<int> bucket_table;
	Vector<uint8_t> strings;

	// The texts already handed out, by element position / 2 (elements of
	// sound tables are at least two entries apart; each record names its
	// element, so overlapping elements of damaged tables are not confused):
	// decoding and interning a text costs more than the lookup itself. Filled
	// on first lookup by whichever thread wins; emptied whenever a table is
	// replaced.
	struct CachedText {
		int element = 0;
		StringName text;
	};
	std::atomic<CachedText *> *text_cache = nullptr;
	int64_t text_cache_size = 0;
	void _reset_text_cache();
	StringName _cached_element_text(int p_element) const;

	// The text of the element at position p_element of bucket_table; false
	// when the element points outside the strings.
	bool _element_text(int p_element, StringName &r_text) const;
	// The bucket of a slot value: its element count, or -1 when the bucket
	// lies outside bucket_table.
	int _bucket_element_count(int p_bucket) const;

protected:
	bool _set(const StringName &p_name, const Variant &p_value);
	bool _get(const StringName &p_name, Variant &r_ret) const;
	void _get_property_list(List<PropertyInfo> *p_list) const;
	static void _bind_methods();

public:
	// FNV-1 over the UTF-8 bytes, started from p_seed (the FNV prime when 0).
	static uint32_t text_hash(uint32_t p_seed, const char *p_bytes);

	String get_saved_class_name() const override;

	PackedStringArray _get_message_list() const override;
	StringName get_message(const StringName &p_src_text, const StringName &p_context = StringName()) const override;
	StringName get_plural_message(const StringName &p_src_text, const StringName &p_plural_text, int p_n, const StringName &p_context = StringName()) const override;
	void get_message_list(List<StringName> *r_messages) const override;
	int get_message_count() const override;
	PackedStringArray get_translated_message_list() const override;

	// Kept for the script interface; the tables are filled only by loading a
	// saved resource, so this leaves the object unchanged.
	void generate(const Ref<Translation> &p_from);

	OptimizedTranslation() {}
	~OptimizedTranslation();
};
