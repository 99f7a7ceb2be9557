#pragma once

// Open-addressing hash map with Robin Hood linear probing over prime
// capacities. Elements live in separately allocated nodes chained in insertion
// order: iteration follows insertion order and element addresses stay stable
// while the table grows.

#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "core/templates/hashfuncs.h"
#include "core/templates/linked_list_sort.h"
#include "core/templates/pair.h"

#include <type_traits>

bool is_print_verbose_enabled();

template <typename K, typename V>
struct HashMapElement {
	HashMapElement *next = nullptr;
	HashMapElement *prev = nullptr;
	KeyValue<K, V> data;

	HashMapElement(const K &p_key, const V &p_value) :
			data(p_key, p_value) {}
};

template <typename K, typename V,
		typename Hasher = HashMapHasherDefault,
		typename Comparator = HashMapComparatorDefault<K>,
		typename Allocator = DefaultTypedAllocator<HashMapElement<K, V>>>
class HashMap {
public:
	static constexpr uint32_t MIN_CAPACITY_INDEX = 2; // 23 slots.
	static constexpr float MAX_OCCUPANCY = 0.75;
	static constexpr uint32_t EMPTY_HASH = 0;

private:
	typedef HashMapElement<K, V> Element;

	Element **_elements = nullptr;
	uint32_t *_hashes = nullptr;
	Element *_head_element = nullptr;
	Element *_tail_element = nullptr;
	uint32_t _capacity_idx = MIN_CAPACITY_INDEX;
	uint32_t _size = 0;
	[[no_unique_address]] Allocator _element_alloc;

	_FORCE_INLINE_ static uint32_t _hash(const K &p_key) {
		const uint32_t hash = Hasher::hash(p_key);
		return hash == EMPTY_HASH ? EMPTY_HASH + 1 : hash;
	}

	// The distance from the home slot, wrapping; p_pos and the home both lie
	// below the capacity, so one compare replaces a second modulo.
	_FORCE_INLINE_ static uint32_t _get_probe_length(uint32_t p_pos, uint32_t p_hash, uint32_t p_capacity, uint64_t p_capacity_inv) {
		const uint32_t home = fastmod(p_hash, p_capacity_inv, p_capacity);
		return p_pos >= home ? p_pos - home : p_pos + (p_capacity - home);
	}

	// p_fetch_element: the caller will read or write the element pointer of the
	// slot reached (an insertion or an erasure), so its line is fetched together
	// with the hash's. A plain lookup does not, so that a miss reads one line.
	template <bool p_fetch_element = false>
	bool _lookup_idx_unchecked(const K &p_key, uint32_t p_hash, uint32_t &r_idx) const {
		const uint32_t capacity = hash_table_size_primes[_capacity_idx];
		const uint64_t capacity_inv = hash_table_size_primes_inv[_capacity_idx];
		uint32_t pos = fastmod(p_hash, capacity_inv, capacity);
		if constexpr (p_fetch_element) {
			__builtin_prefetch(&_elements[pos]);
		}
		uint32_t distance = 0;
		while (true) {
			const uint32_t slot_hash = _hashes[pos];
			if (slot_hash == EMPTY_HASH) {
				return false;
			}
			if (slot_hash == p_hash && Comparator::compare(_elements[pos]->data.key, p_key)) {
				r_idx = pos;
				return true;
			}
			if (distance > _get_probe_length(pos, slot_hash, capacity, capacity_inv)) {
				return false;
			}
			pos = pos + 1 == capacity ? 0 : pos + 1;
			distance++;
		}
	}

	template <bool p_fetch_element = false>
	_FORCE_INLINE_ bool _lookup_idx(const K &p_key, uint32_t &r_idx) const {
		if (_elements == nullptr || _size == 0) {
			return false; // Nothing inserted yet.
		}
		return _lookup_idx_unchecked<p_fetch_element>(p_key, _hash(p_key), r_idx);
	}

	// Robin Hood placement of a slot's hash and element.
	void _insert_element(uint32_t p_hash, Element *p_element) {
		const uint32_t capacity = hash_table_size_primes[_capacity_idx];
		const uint64_t capacity_inv = hash_table_size_primes_inv[_capacity_idx];
		uint32_t hash = p_hash;
		Element *value = p_element;
		uint32_t distance = 0;
		uint32_t pos = fastmod(hash, capacity_inv, capacity);
		while (_hashes[pos] != EMPTY_HASH) {
			const uint32_t existing_probe_len = _get_probe_length(pos, _hashes[pos], capacity, capacity_inv);
			if (existing_probe_len < distance) {
				SWAP(hash, _hashes[pos]);
				SWAP(value, _elements[pos]);
				distance = existing_probe_len;
			}
			pos = pos + 1 == capacity ? 0 : pos + 1;
			distance++;
		}
		_hashes[pos] = hash;
		_elements[pos] = value;
		_size++;
	}

	void _allocate_arrays(uint32_t p_capacity) {
		_hashes = (uint32_t *)Memory::alloc_static<true>(sizeof(uint32_t) * p_capacity);
		_elements = (Element **)Memory::alloc_static(sizeof(Element *) * p_capacity);
		CRASH_COND_MSG(_hashes == nullptr || _elements == nullptr, "Out of memory");
	}

	void _resize_and_rehash(uint32_t p_new_capacity_idx) {
		const uint32_t old_capacity = hash_table_size_primes[_capacity_idx];
		_capacity_idx = MAX(p_new_capacity_idx, MIN_CAPACITY_INDEX);

		Element **old_elements = _elements;
		uint32_t *old_hashes = _hashes;
		_allocate_arrays(hash_table_size_primes[_capacity_idx]);
		_size = 0;

		for (uint32_t i = 0; i < old_capacity; i++) {
			if (old_hashes[i] == EMPTY_HASH) {
				continue;
			}
			_insert_element(old_hashes[i], old_elements[i]);
		}

		Memory::free_static(old_elements);
		Memory::free_static(old_hashes);
	}

	// Inserts a new element or gives the existing one its new value; null when
	// the table is at its last capacity and full.
	Element *_insert(const K &p_key, const V &p_value, bool p_front_insert = false) {
		const uint32_t hash = _hash(p_key);
		uint32_t pos = 0;
		if (_elements != nullptr && _size != 0 && _lookup_idx_unchecked<true>(p_key, hash, pos)) {
			_elements[pos]->data.value = p_value;
			return _elements[pos];
		}

		const uint32_t capacity = hash_table_size_primes[_capacity_idx];
		if (capacity * MAX_OCCUPANCY < _size + 1) {
			ERR_FAIL_COND_V_MSG(_capacity_idx + 1 == HASH_TABLE_SIZE_MAX, nullptr, "Hash table maximum capacity reached, aborting insertion.");
			if (_elements != nullptr) {
				_resize_and_rehash(_capacity_idx + 1);
			}
		}
		if (_elements == nullptr) {
			_allocate_arrays(hash_table_size_primes[_capacity_idx]);
		}

		Element *elem = _element_alloc.new_allocation(p_key, p_value);
		CRASH_COND_MSG(elem == nullptr, "Out of memory");
		if (_tail_element == nullptr) {
			_head_element = elem;
			_tail_element = elem;
		} else if (p_front_insert) {
			_head_element->prev = elem;
			elem->next = _head_element;
			_head_element = elem;
		} else {
			_tail_element->next = elem;
			elem->prev = _tail_element;
			_tail_element = elem;
		}

		_insert_element(hash, elem);
		return elem;
	}

	// Backward-shift deletion of the slot at p_pos; the element itself is untouched.
	void _remove_slot(uint32_t p_pos) {
		const uint32_t capacity = hash_table_size_primes[_capacity_idx];
		const uint64_t capacity_inv = hash_table_size_primes_inv[_capacity_idx];
		uint32_t pos = p_pos;
		uint32_t next_pos = pos + 1 == capacity ? 0 : pos + 1;
		while (_hashes[next_pos] != EMPTY_HASH && _get_probe_length(next_pos, _hashes[next_pos], capacity, capacity_inv) != 0) {
			SWAP(_hashes[next_pos], _hashes[pos]);
			SWAP(_elements[next_pos], _elements[pos]);
			pos = next_pos;
			next_pos = pos + 1 == capacity ? 0 : pos + 1;
		}
		_hashes[pos] = EMPTY_HASH;
		_elements[pos] = nullptr;
		_size--;
	}

	void _destroy_elements() {
		Element *e = _tail_element;
		while (e) {
			Element *prev = e->prev;
			_element_alloc.delete_allocation(e);
			e = prev;
		}
		_head_element = nullptr;
		_tail_element = nullptr;
	}

	void _copy_from(const HashMap &p_other) {
		reserve(hash_table_size_primes[p_other._capacity_idx]);
		for (const Element *e = p_other._head_element; e; e = e->next) {
			_insert(e->data.key, e->data.value);
		}
	}

public:
	_FORCE_INLINE_ uint32_t get_capacity() const { return hash_table_size_primes[_capacity_idx]; }
	_FORCE_INLINE_ uint32_t size() const { return _size; }
	_FORCE_INLINE_ bool is_empty() const { return _size == 0; }

	// Destroys all elements; the arrays keep their capacity.
	void clear() {
		if (_elements == nullptr || _size == 0) {
			return;
		}
		_destroy_elements();
		memset(_hashes, 0, sizeof(uint32_t) * hash_table_size_primes[_capacity_idx]);
		_size = 0;
	}

	V &get(const K &p_key) {
		uint32_t pos = 0;
		bool exists = _lookup_idx(p_key, pos);
		CRASH_COND_MSG(!exists, "HashMap key not found.");
		return _elements[pos]->data.value;
	}

	const V &get(const K &p_key) const {
		uint32_t pos = 0;
		bool exists = _lookup_idx(p_key, pos);
		CRASH_COND_MSG(!exists, "HashMap key not found.");
		return _elements[pos]->data.value;
	}

	const V *getptr(const K &p_key) const {
		uint32_t pos = 0;
		if (_lookup_idx(p_key, pos)) {
			return &_elements[pos]->data.value;
		}
		return nullptr;
	}

	V *getptr(const K &p_key) {
		uint32_t pos = 0;
		if (_lookup_idx(p_key, pos)) {
			return &_elements[pos]->data.value;
		}
		return nullptr;
	}

	_FORCE_INLINE_ bool has(const K &p_key) const {
		uint32_t pos = 0;
		return _lookup_idx(p_key, pos);
	}

	bool erase(const K &p_key) {
		uint32_t pos = 0;
		if (!_lookup_idx<true>(p_key, pos)) {
			return false;
		}
		Element *e = _elements[pos];
		_remove_slot(pos);

		if (e == _head_element) {
			_head_element = e->next;
		}
		if (e == _tail_element) {
			_tail_element = e->prev;
		}
		if (e->prev) {
			e->prev->next = e->next;
		}
		if (e->next) {
			e->next->prev = e->prev;
		}
		_element_alloc.delete_allocation(e);
		return true;
	}

	// Renames an element's key in place: its value, its address and its place
	// in the iteration order stay.
	bool replace_key(const K &p_old_key, const K &p_new_key) {
		ERR_FAIL_COND_V(_elements == nullptr || _size == 0, false);
		if (Comparator::compare(p_old_key, p_new_key)) {
			return true;
		}
		const uint32_t new_hash = _hash(p_new_key);
		uint32_t idx = 0;
		ERR_FAIL_COND_V(_lookup_idx_unchecked(p_new_key, new_hash, idx), false);
		ERR_FAIL_COND_V(!_lookup_idx(p_old_key, idx), false);
		Element *e = _elements[idx];
		_remove_slot(idx);
		const_cast<K &>(e->data.key) = p_new_key;
		_insert_element(new_hash, e);
		return true;
	}

	// Grows the table to hold at least p_new_capacity slots.
	void reserve(uint32_t p_new_capacity) {
		uint32_t new_idx = _capacity_idx;
		while (hash_table_size_primes[new_idx] < p_new_capacity) {
			ERR_FAIL_COND(new_idx + 1 == (uint32_t)HASH_TABLE_SIZE_MAX);
			new_idx++;
		}
		if (new_idx == _capacity_idx) {
			if (p_new_capacity < _size && is_print_verbose_enabled()) {
				WARN_PRINT("reserve() called with a capacity smaller than the current size. This is likely a mistake.");
			}
			return;
		}
		if (_elements == nullptr) {
			_capacity_idx = new_idx; // The first insertion allocates at this size.
			return;
		}
		_resize_and_rehash(new_idx);
	}

	// Reorders the elements by a "less than" over their entries, stably, by
	// relinking them: no element is copied or moved and the table is untouched.
	// An already sorted prefix stays; the rest is merge-sorted and merged into it.
	template <typename Less>
	void sort_custom(const Less &p_less = Less()) {
		if (_size < 2) {
			return;
		}
		linked_list_sort(_head_element, _tail_element, p_less);
	}

	/* Iteration, in list order */

	// An iterator over the pairs; EL is Element, or const Element for a
	// constant iterator.
	template <typename EL>
	struct IteratorT {
		using Pair = std::conditional_t<std::is_const_v<EL>, const KeyValue<K, V>, KeyValue<K, V>>;

		_FORCE_INLINE_ Pair &operator*() const { return E->data; }
		_FORCE_INLINE_ Pair *operator->() const { return &E->data; }
		_FORCE_INLINE_ IteratorT &operator++() {
			if (E) {
				E = E->next;
			}
			return *this;
		}
		_FORCE_INLINE_ IteratorT &operator--() {
			if (E) {
				E = E->prev;
			}
			return *this;
		}
		_FORCE_INLINE_ bool operator==(const IteratorT &p_it) const { return E == p_it.E; }
		_FORCE_INLINE_ bool operator!=(const IteratorT &p_it) const { return E != p_it.E; }
		_FORCE_INLINE_ explicit operator bool() const { return E != nullptr; }
		// A mutable iterator passes for a constant one.
		_FORCE_INLINE_ operator IteratorT<const Element>() const
			requires(!std::is_const_v<EL>)
		{
			return IteratorT<const Element>(E);
		}

		IteratorT(EL *p_E) { E = p_E; }
		IteratorT() {}

	private:
		EL *E = nullptr;
	};
	using Iterator = IteratorT<Element>;
	using ConstIterator = IteratorT<const Element>;

	_FORCE_INLINE_ Iterator begin() { return Iterator(_head_element); }
	_FORCE_INLINE_ Iterator end() { return Iterator(nullptr); }
	_FORCE_INLINE_ Iterator last() { return Iterator(_tail_element); }
	_FORCE_INLINE_ ConstIterator begin() const { return ConstIterator(_head_element); }
	_FORCE_INLINE_ ConstIterator end() const { return ConstIterator(nullptr); }
	_FORCE_INLINE_ ConstIterator last() const { return ConstIterator(_tail_element); }

	Iterator find(const K &p_key) {
		uint32_t pos = 0;
		if (!_lookup_idx(p_key, pos)) {
			return end();
		}
		return Iterator(_elements[pos]);
	}

	ConstIterator find(const K &p_key) const {
		uint32_t pos = 0;
		if (!_lookup_idx(p_key, pos)) {
			return end();
		}
		return ConstIterator(_elements[pos]);
	}

	/* Indexing */

	const V &operator[](const K &p_key) const {
		uint32_t pos = 0;
		bool exists = _lookup_idx(p_key, pos);
		CRASH_COND(!exists);
		return _elements[pos]->data.value;
	}

	V &operator[](const K &p_key) {
		uint32_t pos = 0;
		if (_lookup_idx(p_key, pos)) {
			return _elements[pos]->data.value;
		}
		Element *e = _insert(p_key, V());
		// A refused insertion leaves no value to refer to.
		CRASH_COND_MSG(e == nullptr, "HashMap insertion failed, no value to return.");
		return e->data.value;
	}

	/* Insertion */

	Iterator insert(const K &p_key, const V &p_value, bool p_front_insert = false) {
		return Iterator(_insert(p_key, p_value, p_front_insert));
	}

	/* Construction, copy and destruction */

	HashMap() {}

	HashMap(const HashMap &p_other) { _copy_from(p_other); }

	HashMap(HashMap &&p_other) :
			_elements(p_other._elements),
			_hashes(p_other._hashes),
			_head_element(p_other._head_element),
			_tail_element(p_other._tail_element),
			_capacity_idx(p_other._capacity_idx),
			_size(p_other._size) {
		p_other._elements = nullptr;
		p_other._hashes = nullptr;
		p_other._head_element = nullptr;
		p_other._tail_element = nullptr;
		p_other._capacity_idx = MIN_CAPACITY_INDEX;
		p_other._size = 0;
	}

	HashMap &operator=(const HashMap &p_other) {
		if (this == &p_other) {
			return *this;
		}
		clear();
		_copy_from(p_other);
		return *this;
	}

	HashMap &operator=(HashMap &&p_other) {
		if (this == &p_other) {
			return *this;
		}
		_destroy_elements();
		if (_elements != nullptr) {
			Memory::free_static(_elements);
			Memory::free_static(_hashes);
		}
		_elements = p_other._elements;
		_hashes = p_other._hashes;
		_head_element = p_other._head_element;
		_tail_element = p_other._tail_element;
		_capacity_idx = p_other._capacity_idx;
		_size = p_other._size;
		p_other._elements = nullptr;
		p_other._hashes = nullptr;
		p_other._head_element = nullptr;
		p_other._tail_element = nullptr;
		p_other._capacity_idx = MIN_CAPACITY_INDEX;
		p_other._size = 0;
		return *this;
	}

	~HashMap() {
		_destroy_elements();
		if (_elements != nullptr) {
			Memory::free_static(_elements);
			Memory::free_static(_hashes);
		}
	}
};
