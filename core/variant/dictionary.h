#pragma once

// The engine's map from values to values. Entries keep the order in which
// their keys were first inserted. A Dictionary is a handle onto a shared block:
// copies share it and see each other's changes. Keys and values may be typed,
// and a block may be put into read-only state for the rest of its life.
//
// Two keys are one key when they are equal values, or a String and a
// StringName of the same text.

#include "core/templates/hash_map.h"
#include "core/templates/local_vector.h"

class Variant;
class Array;
class StringName;
class DictionaryPrivate;
class DictionaryMap;
struct ContainerType;
struct StringLikeVariantComparator;
enum ResourceDeepDuplicateMode : int;

// One entry of a dictionary, linked into the insertion order.
template <typename K, typename V>
struct DictionaryElement {
	DictionaryElement *next = nullptr;
	DictionaryElement *prev = nullptr;
	KeyValue<K, V> data;

	DictionaryElement(const K &p_key, const V &p_value) :
			data(p_key, p_value) {}
};

// Walks the entries of a dictionary in order; the end is the null position.
template <typename K, typename V>
struct DictionaryConstIterator {
	_FORCE_INLINE_ const KeyValue<K, V> &operator*() const { return E->data; }
	_FORCE_INLINE_ const KeyValue<K, V> *operator->() const { return &E->data; }
	_FORCE_INLINE_ DictionaryConstIterator &operator++() {
		if (E) {
			E = E->next;
		}
		return *this;
	}
	_FORCE_INLINE_ DictionaryConstIterator &operator--() {
		if (E) {
			E = E->prev;
		}
		return *this;
	}
	_FORCE_INLINE_ bool operator==(const DictionaryConstIterator &p_it) const { return E == p_it.E; }
	_FORCE_INLINE_ bool operator!=(const DictionaryConstIterator &p_it) const { return E != p_it.E; }
	_FORCE_INLINE_ explicit operator bool() const { return E != nullptr; }

	DictionaryConstIterator(const DictionaryElement<K, V> *p_E) { E = p_E; }
	DictionaryConstIterator() {}

private:
	const DictionaryElement<K, V> *E = nullptr;
};

class Dictionary {
	mutable DictionaryPrivate *_p = nullptr;

	void _ref(const Dictionary &p_from) const;
	void _unref() const;
	// Mutable access after the key passed validation (or needs none).
	Variant &_get_or_insert(const Variant &p_key);

public:
	typedef DictionaryMap VariantMap;
	typedef DictionaryConstIterator<Variant, Variant> ConstIterator;

	/* element access */

	Variant &operator[](const Variant &p_key);
	const Variant &operator[](const Variant &p_key) const;
	const Variant *getptr(const Variant &p_key) const;
	Variant *getptr(const Variant &p_key);
	Variant get_valid(const Variant &p_key) const;
	Variant get(const Variant &p_key, const Variant &p_default) const;
	Variant get_or_add(const Variant &p_key, const Variant &p_default);
	bool set(const Variant &p_key, const Variant &p_value);
	bool has(const Variant &p_key) const;
	bool erase(const Variant &p_key);
	const Variant *next(const Variant *p_key = nullptr) const;

	int size() const;
	bool is_empty() const;
	void clear();

	ConstIterator begin() const;
	ConstIterator end() const;

	LocalVector<Variant> get_key_list() const;
	Variant get_value_at_index(int p_index) const;

	/* whole-dictionary operations */

	void assign(const Dictionary &p_dictionary);
	void merge(const Dictionary &p_dictionary, bool p_overwrite = false);
	Dictionary merged(const Dictionary &p_dictionary, bool p_overwrite = false) const;
	bool has_all(const Array &p_keys) const;
	Variant find_key(const Variant &p_value) const;

	Dictionary duplicate(bool p_deep = false) const;
	Dictionary duplicate_deep(ResourceDeepDuplicateMode p_deep_subresources_mode) const;
	Dictionary recursive_duplicate(bool p_deep, ResourceDeepDuplicateMode p_deep_subresources_mode, int p_recursion_count) const;

	bool operator==(const Dictionary &p_dictionary) const;
	bool operator!=(const Dictionary &p_dictionary) const;
	bool recursive_equal(const Dictionary &p_dictionary, int p_recursion_count) const;

	uint32_t hash() const;
	uint32_t recursive_hash(int p_recursion_count) const;

	void sort();
	void reserve(int p_new_capacity);

	Array keys() const;
	Array values() const;

	/* key and value typing */

	void set_typed(const ContainerType &p_key_type, const ContainerType &p_value_type);
	void set_typed(uint32_t p_key_type, const StringName &p_key_class_name, const Variant &p_key_script, uint32_t p_value_type, const StringName &p_value_class_name, const Variant &p_value_script);

	bool is_typed() const;
	bool is_typed_key() const;
	bool is_typed_value() const;
	bool is_same_typed(const Dictionary &p_other) const;
	bool is_same_typed_key(const Dictionary &p_other) const;
	bool is_same_typed_value(const Dictionary &p_other) const;

	uint32_t get_typed_key_builtin() const;
	uint32_t get_typed_value_builtin() const;
	StringName get_typed_key_class_name() const;
	StringName get_typed_value_class_name() const;
	Variant get_typed_key_script() const;
	Variant get_typed_value_script() const;
	ContainerType get_key_type() const;
	ContainerType get_value_type() const;

	/* read-only state */

	void make_read_only();
	bool is_read_only() const;

	/* identity and construction */

	const void *id() const;

	void operator=(const Dictionary &p_dictionary);

	Dictionary(const Dictionary &p_base, uint32_t p_key_type, const StringName &p_key_class_name, const Variant &p_key_script, uint32_t p_value_type, const StringName &p_value_class_name, const Variant &p_value_script);
	Dictionary(const Dictionary &p_from);
	Dictionary();
	~Dictionary();
};
