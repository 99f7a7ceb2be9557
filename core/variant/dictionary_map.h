#pragma once

// The entry storage of a Dictionary: an insertion-ordered hash map from values
// to values.
//
// Entries lie densely in chunks of doubling size that are never moved, so the
// address of a key or value stays valid until its entry is removed, whatever
// else is inserted, removed or sorted. They are linked in insertion order;
// a removed entry's place is reused by a later insertion, at the end of the
// order. The index is a power-of-two table of (hash, entry) pairs with linear
// probing, at most three quarters full, so a lookup reads one slot line and
// then the entry it points to. Integer and String keys hash and compare
// inline; every other key goes through Variant::hash and
// StringLikeVariantComparator.

#include "core/templates/hashfuncs.h"
#include "core/templates/linked_list_sort.h"
#include "core/templates/local_vector.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"
#include "core/variant/variant_internal.h"

#include <cstring>

class DictionaryMap {
public:
	typedef DictionaryElement<Variant, Variant> Element;
	typedef DictionaryConstIterator<Variant, Variant> ConstIterator;

	// The hash of a key: Variant::hash, with 0 (the empty slot) read as 1.
	static _FORCE_INLINE_ uint32_t key_hash(const Variant &p_key) {
		uint32_t h;
		switch (p_key.get_type()) {
			case Variant::INT:
				h = hash_one_uint64((uint64_t)*VariantInternal::get_int(&p_key));
				break;
			case Variant::STRING:
				h = _string_hash(*VariantInternal::get_string(&p_key));
				break;
			case Variant::STRING_NAME:
				h = VariantInternal::get_string_name(&p_key)->hash();
				break;
			default:
				h = p_key.hash();
				break;
		}
		return h == 0 ? 1 : h;
	}

	// Key identity: StringLikeVariantComparator.
	static _FORCE_INLINE_ bool key_equal(const Variant &p_a, const Variant &p_b) {
		const Variant::Type type = p_a.get_type();
		if (type == p_b.get_type()) {
			if (type == Variant::INT) {
				return *VariantInternal::get_int(&p_a) == *VariantInternal::get_int(&p_b);
			}
			if (type == Variant::STRING) {
				return _string_equal(*VariantInternal::get_string(&p_a), *VariantInternal::get_string(&p_b));
			}
		}
		return StringLikeVariantComparator::compare(p_a, p_b);
	}

private:
	struct Slot {
		uint32_t hash; // 0: empty.
		Element *element;
	};

	static constexpr uint32_t FIRST_CHUNK_SHIFT = 2; // The first chunk holds 4 entries.
	static constexpr uint32_t MIN_SLOTS = 8;
	// The largest number of entries: the table then has 2^31 slots.
	static constexpr uint32_t MAX_ENTRIES = 1u << 30;

	Slot *_slots = nullptr;
	uint32_t _slot_mask = 0; // Slot count - 1; 0 while there is no table.
	uint32_t _slot_shift = 32; // 32 - log2(slot count).
	uint32_t _size = 0;
	uint32_t _used = 0; // Entry positions handed out so far.
	uint32_t _chunk_count = 0;
	uint32_t _reserved = 0; // Entries reserve() asked for before the table exists.
	Element **_chunks = nullptr;
	Element *_head = nullptr;
	Element *_tail = nullptr;
	LocalVector<Element *> _free; // Removed entries' places, for reuse.

	// djb2 over the text up to its first NUL, as String::hash.
	static _FORCE_INLINE_ uint32_t _string_hash(const String &p_string) {
		const char32_t *chr = p_string.get_data();
		uint32_t hashv = 5381;
		uint32_t c;
		while ((c = (uint32_t)*chr++)) {
			hashv = ((hashv << 5) + hashv) + c;
		}
		return hashv;
	}

	static _FORCE_INLINE_ bool _string_equal(const String &p_a, const String &p_b) {
		const int64_t length = p_a.length();
		if (length != p_b.length()) {
			return false;
		}
		const char32_t *a = p_a.get_data();
		const char32_t *b = p_b.get_data();
		return a == b || memcmp(a, b, (size_t)length * sizeof(char32_t)) == 0;
	}

	static _FORCE_INLINE_ uint32_t _chunk_of(uint32_t p_index, uint32_t &r_offset) {
		const uint32_t j = p_index + (1u << FIRST_CHUNK_SHIFT);
		const uint32_t chunk = (31u - (uint32_t)__builtin_clz(j)) - FIRST_CHUNK_SHIFT;
		r_offset = j - ((1u << FIRST_CHUNK_SHIFT) << chunk);
		return chunk;
	}

	_FORCE_INLINE_ Element *_element(uint32_t p_index) const {
		uint32_t offset;
		const uint32_t chunk = _chunk_of(p_index, offset);
		return _chunks[chunk] + offset;
	}

	_FORCE_INLINE_ uint32_t _home(uint32_t p_hash) const {
		// Fibonacci hashing: the high bits of the product spread every key bit.
		return (uint32_t)((p_hash * 0x9E3779B1u) >> _slot_shift) & _slot_mask;
	}

	// The slot holding the key, or -1.
	_FORCE_INLINE_ int64_t _find_slot(const Variant &p_key, uint32_t p_hash) const {
		if (_size == 0) {
			return -1;
		}
		uint32_t pos = _home(p_hash);
		while (true) {
			const Slot &slot = _slots[pos];
			if (slot.hash == 0) {
				return -1;
			}
			if (slot.hash == p_hash && key_equal(slot.element->data.key, p_key)) {
				return pos;
			}
			pos = (pos + 1) & _slot_mask;
		}
	}

	// The entry of an int key, or null: the common case, kept short so that
	// the processor can overlap many lookups' memory reads.
	_FORCE_INLINE_ Element *_find_int(int64_t p_key) const {
		if (_size == 0) {
			return nullptr;
		}
		uint32_t hash = hash_one_uint64((uint64_t)p_key);
		hash = hash == 0 ? 1 : hash;
		uint32_t pos = _home(hash);
		while (true) {
			const Slot &slot = _slots[pos];
			if (slot.hash == hash) {
				const Variant &key = slot.element->data.key;
				if (key.get_type() == Variant::INT && *VariantInternal::get_int(&key) == p_key) [[likely]] {
					return slot.element;
				}
				if (key.get_type() != Variant::INT && _find_int_equal(key, p_key)) {
					return slot.element;
				}
			} else if (slot.hash == 0) {
				return nullptr;
			}
			pos = (pos + 1) & _slot_mask;
		}
	}

	// Whether a stored key that is not an int equals an int key (a float of
	// the same value does not: keys compare as StringLikeVariantComparator).
	static _NO_INLINE_ bool _find_int_equal(const Variant &p_stored, int64_t p_key) {
		return StringLikeVariantComparator::compare(p_stored, Variant(p_key));
	}

	// The entry of any key, out of line.
	_NO_INLINE_ Element *_find_any(const Variant &p_key) const {
		return _find(p_key, key_hash(p_key));
	}

	// The entry of the key, or null.
	_FORCE_INLINE_ Element *_lookup(const Variant &p_key) const {
		if (p_key.get_type() == Variant::INT) {
			return _find_int(*VariantInternal::get_int(&p_key));
		}
		return _find_any(p_key);
	}

	// The entry of the key, or null.
	_FORCE_INLINE_ Element *_find(const Variant &p_key, uint32_t p_hash) const {
		if (_size == 0) {
			return nullptr;
		}
		uint32_t pos = _home(p_hash);
		while (true) {
			const Slot &slot = _slots[pos];
			if (slot.hash == 0) {
				return nullptr;
			}
			if (slot.hash == p_hash && key_equal(slot.element->data.key, p_key)) {
				return slot.element;
			}
			pos = (pos + 1) & _slot_mask;
		}
	}

	_FORCE_INLINE_ void _place(uint32_t p_hash, Element *p_element) {
		uint32_t pos = _home(p_hash);
		while (_slots[pos].hash != 0) {
			pos = (pos + 1) & _slot_mask;
		}
		_slots[pos].hash = p_hash;
		_slots[pos].element = p_element;
	}

	void _rehash(uint32_t p_slot_count) {
		Slot *old_slots = _slots;
		const uint32_t old_count = _slots != nullptr ? _slot_mask + 1 : 0;
		_slots = (Slot *)Memory::alloc_static<true>(sizeof(Slot) * p_slot_count);
		CRASH_COND_MSG(_slots == nullptr, "Out of memory");
		_slot_mask = p_slot_count - 1;
		_slot_shift = 32 - (uint32_t)__builtin_ctz(p_slot_count);
		for (uint32_t i = 0; i < old_count; i++) {
			if (old_slots[i].hash != 0) {
				_place(old_slots[i].hash, old_slots[i].element);
			}
		}
		if (old_slots != nullptr) {
			Memory::free_static(old_slots);
		}
	}

	// The most entries a table of p_count slots holds: three quarters.
	static _FORCE_INLINE_ uint32_t _max_load(uint32_t p_count) {
		return p_count - p_count / 4;
	}

	// The slot count that holds p_entries.
	static uint32_t _slots_for(uint32_t p_entries) {
		uint32_t count = MIN_SLOTS;
		while (_max_load(count) < p_entries) {
			count *= 2;
		}
		return count;
	}

	void _add_chunk() {
		const uint32_t chunk = _chunk_count;
		Element **chunks = (Element **)Memory::realloc_static(_chunks, sizeof(Element *) * (chunk + 1));
		CRASH_COND_MSG(chunks == nullptr, "Out of memory");
		_chunks = chunks;
		const size_t count = (size_t)(1u << FIRST_CHUNK_SHIFT) << chunk;
		_chunks[chunk] = (Element *)Memory::alloc_aligned_static(sizeof(Element) * count, 64);
		CRASH_COND_MSG(_chunks[chunk] == nullptr, "Out of memory");
		_chunk_count++;
	}

	// Unconstructed room for an entry: a removed entry's place, else the next
	// place of the chunks.
	_FORCE_INLINE_ Element *_take_place() {
		if (!_free.is_empty()) {
			Element *place = _free[_free.size() - 1];
			_free.resize(_free.size() - 1);
			return place;
		}
		const uint32_t index = _used++;
		uint32_t offset;
		if (_chunk_of(index, offset) == _chunk_count) {
			_add_chunk();
		}
		return _element(index);
	}

	void _link_at_tail(Element *p_element) {
		p_element->next = nullptr;
		p_element->prev = _tail;
		if (_tail == nullptr) {
			_head = p_element;
		} else {
			_tail->next = p_element;
		}
		_tail = p_element;
	}

	// Appends a new entry for a key known to be absent; null when the map is full.
	Element *_insert_new(uint32_t p_hash, const Variant &p_key, const Variant &p_value) {
		if (_slots == nullptr || _size + 1 > _max_load(_slot_mask + 1)) {
			ERR_FAIL_COND_V_MSG(_size + 1 > MAX_ENTRIES, nullptr, "Hash table maximum capacity reached, aborting insertion.");
			const uint32_t wanted = _slots_for(MAX(_size + 1, _reserved));
			_rehash(_slots == nullptr ? wanted : MAX(wanted, (_slot_mask + 1) * 2));
		}
		Element *e = memnew_placement(_take_place(), Element(p_key, p_value));
		_link_at_tail(e);
		_place(p_hash, e);
		_size++;
		return e;
	}

	// Backward-shift removal of the slot at p_pos.
	void _remove_slot(uint32_t p_pos) {
		uint32_t hole = p_pos;
		uint32_t pos = (p_pos + 1) & _slot_mask;
		while (_slots[pos].hash != 0) {
			const uint32_t home = _home(_slots[pos].hash);
			// Move the entry back when its home does not lie in (hole, pos].
			if (((pos - home) & _slot_mask) >= ((pos - hole) & _slot_mask)) {
				_slots[hole] = _slots[pos];
				hole = pos;
			}
			pos = (pos + 1) & _slot_mask;
		}
		_slots[hole].hash = 0;
	}

	void _destroy_elements() {
		Element *e = _tail;
		while (e != nullptr) {
			Element *prev = e->prev;
			e->~Element();
			e = prev;
		}
		_head = nullptr;
		_tail = nullptr;
		_size = 0;
		_used = 0;
		_free.clear();
	}

	void _free_storage() {
		for (uint32_t i = 0; i < _chunk_count; i++) {
			Memory::free_aligned_static(_chunks[i]);
		}
		if (_chunks != nullptr) {
			Memory::free_static(_chunks);
		}
		if (_slots != nullptr) {
			Memory::free_static(_slots);
		}
		_chunks = nullptr;
		_chunk_count = 0;
		_slots = nullptr;
		_slot_mask = 0;
		_slot_shift = 32;
	}

	void _copy_from(const DictionaryMap &p_other) {
		reserve(p_other._size);
		for (const Element *e = p_other._head; e != nullptr; e = e->next) {
			_insert_new(key_hash(e->data.key), e->data.key, e->data.value);
		}
	}

	void _take_from(DictionaryMap &p_other) {
		_slots = p_other._slots;
		_slot_mask = p_other._slot_mask;
		_slot_shift = p_other._slot_shift;
		_size = p_other._size;
		_used = p_other._used;
		_chunk_count = p_other._chunk_count;
		_reserved = p_other._reserved;
		_chunks = p_other._chunks;
		_head = p_other._head;
		_tail = p_other._tail;
		_free = std::move(p_other._free);
		p_other._slots = nullptr;
		p_other._slot_mask = 0;
		p_other._slot_shift = 32;
		p_other._size = 0;
		p_other._used = 0;
		p_other._chunk_count = 0;
		p_other._reserved = 0;
		p_other._chunks = nullptr;
		p_other._head = nullptr;
		p_other._tail = nullptr;
	}

public:
	_FORCE_INLINE_ uint32_t size() const { return _size; }
	_FORCE_INLINE_ bool is_empty() const { return _size == 0; }

	_FORCE_INLINE_ const Variant *getptr(const Variant &p_key) const {
		Element *e = _lookup(p_key);
		return e == nullptr ? nullptr : &e->data.value;
	}

	_FORCE_INLINE_ Variant *getptr(const Variant &p_key) {
		Element *e = _lookup(p_key);
		return e == nullptr ? nullptr : &e->data.value;
	}

	_FORCE_INLINE_ bool has(const Variant &p_key) const {
		return _lookup(p_key) != nullptr;
	}

	ConstIterator find(const Variant &p_key) const {
		return ConstIterator(_lookup(p_key));
	}

	// The value of the key; an absent key is appended first, with the default
	// value of p_value_type (NIL for NIL). Null when the map is full.
	_FORCE_INLINE_ Variant *get_or_insert(const Variant &p_key, Variant::Type p_value_type) {
		const uint32_t hash = key_hash(p_key);
		Element *found = _find(p_key, hash);
		if (found != nullptr) {
			return &found->data.value;
		}
		Variant value;
		if (p_value_type != Variant::NIL) {
			VariantInternal::initialize(&value, p_value_type);
		}
		Element *e = _insert_new(hash, p_key, value);
		return e != nullptr ? &e->data.value : nullptr;
	}

	// Stores the value: in place (keeping the stored key and its place) when
	// the key is present, else at the end of the order.
	_FORCE_INLINE_ void insert(const Variant &p_key, const Variant &p_value) {
		const uint32_t hash = key_hash(p_key);
		Element *found = _find(p_key, hash);
		if (found != nullptr) {
			found->data.value = p_value;
			return;
		}
		_insert_new(hash, p_key, p_value);
	}

	bool erase(const Variant &p_key) {
		const int64_t pos = _find_slot(p_key, key_hash(p_key));
		if (pos < 0) {
			return false;
		}
		Element *e = _slots[pos].element;
		_remove_slot((uint32_t)pos);
		if (e->prev != nullptr) {
			e->prev->next = e->next;
		} else {
			_head = e->next;
		}
		if (e->next != nullptr) {
			e->next->prev = e->prev;
		} else {
			_tail = e->prev;
		}
		e->~Element();
		_size--;
		if (_size == 0) {
			_used = 0; // Nothing left: start again at the first chunk.
			_free.clear();
		} else {
			_free.push_back(e);
		}
		return true;
	}

	// Destroys every entry; the table and the chunks keep their capacity.
	void clear() {
		if (_size == 0) {
			return;
		}
		_destroy_elements();
		memset(_slots, 0, sizeof(Slot) * (_slot_mask + 1));
	}

	// Grows so that p_capacity entries fit without growing again; never shrinks.
	void reserve(uint32_t p_capacity) {
		uint32_t new_idx = 0;
		while (hash_table_size_primes[new_idx] < p_capacity) {
			ERR_FAIL_COND(new_idx + 1 == (uint32_t)HASH_TABLE_SIZE_MAX);
			new_idx++;
		}
		if (p_capacity < _size && is_print_verbose_enabled()) {
			WARN_PRINT("reserve() called with a capacity smaller than the current size. This is likely a mistake.");
		}
		const uint32_t capacity = MIN(p_capacity, MAX_ENTRIES);
		if (capacity <= _reserved) {
			return;
		}
		_reserved = capacity;
		if (_slots != nullptr && _slots_for(capacity) > _slot_mask + 1) {
			_rehash(_slots_for(capacity));
		}
	}

	// Reorders the entries by a "less than" over them, stably, by relinking:
	// no entry moves. An already sorted prefix stays; the rest is merge-sorted
	// and merged into it.
	template <typename Less>
	void sort_custom(const Less &p_less = Less()) {
		if (_size < 2) {
			return;
		}
		linked_list_sort(_head, _tail, p_less);
	}

	_FORCE_INLINE_ ConstIterator begin() const { return ConstIterator(_head); }
	_FORCE_INLINE_ ConstIterator end() const { return ConstIterator(nullptr); }

	DictionaryMap() {}
	DictionaryMap(const DictionaryMap &p_other) { _copy_from(p_other); }
	DictionaryMap(DictionaryMap &&p_other) { _take_from(p_other); }

	DictionaryMap &operator=(const DictionaryMap &p_other) {
		if (this == &p_other) {
			return *this;
		}
		clear();
		_copy_from(p_other);
		return *this;
	}

	DictionaryMap &operator=(DictionaryMap &&p_other) {
		if (this == &p_other) {
			return *this;
		}
		_destroy_elements();
		_free_storage();
		_take_from(p_other);
		return *this;
	}

	~DictionaryMap() {
		_destroy_elements();
		_free_storage();
	}
};
