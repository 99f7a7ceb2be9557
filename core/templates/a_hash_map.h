#pragma once

// Compact hash map: the key/value pairs lie densely in one array, and a
// power-of-two slot table holds a hash and a pair position per slot, probed
// with Robin Hood linear probing. Pairs are relocated with their bytes when the
// array grows or a pair is erased (the last pair takes the erased one's place),
// so keys and values must be movable by copying their bytes.

#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "core/templates/hashfuncs.h"
#include "core/templates/pair.h"

#include <type_traits>

bool is_print_verbose_enabled();

template <typename K, typename V,
		typename Hasher = HashMapHasherDefault,
		typename Comparator = HashMapComparatorDefault<K>>
class AHashMap {
public:
	static constexpr uint32_t INITIAL_CAPACITY = 16;
	static constexpr uint32_t EMPTY_HASH = 0;
	// Largest slot count: 2^31, so that the count and every position fit 32 bits.
	static constexpr uint32_t MAX_CAPACITY = 1u << 31;

	// One slot of the table.
	struct Metadata {
		uint32_t hash;
		uint32_t element_idx;
	};

private:
	typedef KeyValue<K, V> MapKeyValue;

	MapKeyValue *_elements = nullptr;
	Metadata *_metadata = nullptr;
	uint32_t _capacity_mask = INITIAL_CAPACITY - 1;
	uint32_t _size = 0;

	// Pairs that fit before the table grows: three quarters of the slots.
	_FORCE_INLINE_ static uint32_t _get_resize_count(uint32_t p_capacity_mask) {
		return p_capacity_mask ^ ((p_capacity_mask + 1) >> 2);
	}

	// Slot mask for at least p_capacity slots (at least 4).
	_FORCE_INLINE_ static uint32_t _get_capacity_mask(uint32_t p_capacity) {
		if (p_capacity < 5) {
			return 3;
		}
		uint32_t v = p_capacity - 1;
		v |= v >> 1;
		v |= v >> 2;
		v |= v >> 4;
		v |= v >> 8;
		v |= v >> 16;
		return v;
	}

	_FORCE_INLINE_ static uint32_t _hash(const K &p_key) {
		const uint32_t hash = Hasher::hash(p_key);
		return hash == EMPTY_HASH ? EMPTY_HASH + 1 : hash;
	}

	_FORCE_INLINE_ static uint32_t _get_probe_length(uint32_t p_meta_idx, uint32_t p_hash, uint32_t p_capacity_mask) {
		return (p_meta_idx - (p_hash & p_capacity_mask) + p_capacity_mask + 1) & p_capacity_mask;
	}

	bool _lookup_idx_with_hash(const K &p_key, uint32_t &r_element_idx, uint32_t &r_meta_idx, uint32_t p_hash) const {
		if (_elements == nullptr) {
			return false; // Nothing inserted yet.
		}
		uint32_t meta_idx = p_hash & _capacity_mask;
		Metadata metadata = _metadata[meta_idx];
		if (metadata.hash == p_hash && Comparator::compare(_elements[metadata.element_idx].key, p_key)) {
			r_element_idx = metadata.element_idx;
			r_meta_idx = meta_idx;
			return true;
		}
		if (metadata.hash == EMPTY_HASH) {
			return false;
		}
		for (uint32_t distance = 1;; distance++) {
			meta_idx = (meta_idx + 1) & _capacity_mask;
			metadata = _metadata[meta_idx];
			if (metadata.hash == p_hash && Comparator::compare(_elements[metadata.element_idx].key, p_key)) {
				r_element_idx = metadata.element_idx;
				r_meta_idx = meta_idx;
				return true;
			}
			if (metadata.hash == EMPTY_HASH) {
				return false;
			}
			if (_get_probe_length(meta_idx, metadata.hash, _capacity_mask) < distance) {
				return false;
			}
		}
	}

	// Robin Hood placement of a slot record.
	void _insert_metadata(uint32_t p_hash, uint32_t p_element_idx) {
		uint32_t meta_idx = p_hash & _capacity_mask;
		if (_metadata[meta_idx].hash == EMPTY_HASH) {
			_metadata[meta_idx] = Metadata{ p_hash, p_element_idx };
			return;
		}
		uint32_t distance = 1;
		meta_idx = (meta_idx + 1) & _capacity_mask;
		Metadata carried{ p_hash, p_element_idx };
		while (true) {
			Metadata &slot = _metadata[meta_idx];
			if (slot.hash == EMPTY_HASH) {
				slot = carried;
				return;
			}
			const uint32_t existing_probe_len = _get_probe_length(meta_idx, slot.hash, _capacity_mask);
			if (existing_probe_len < distance) {
				SWAP(carried, slot);
				distance = existing_probe_len;
			}
			meta_idx = (meta_idx + 1) & _capacity_mask;
			distance++;
		}
	}

	void _allocate_arrays() {
		_metadata = (Metadata *)Memory::alloc_static<true>(sizeof(Metadata) * ((size_t)_capacity_mask + 1));
		_elements = (MapKeyValue *)Memory::alloc_static(sizeof(MapKeyValue) * ((size_t)_get_resize_count(_capacity_mask) + 1));
		CRASH_COND_MSG(_metadata == nullptr || _elements == nullptr, "Out of memory");
	}

	void _resize_and_rehash(uint32_t p_new_capacity) {
		CRASH_COND_MSG(p_new_capacity > MAX_CAPACITY, "AHashMap capacity overflow.");
		const uint32_t old_capacity = _capacity_mask + 1;
		_capacity_mask = _get_capacity_mask(p_new_capacity);
		const uint32_t capacity = _capacity_mask + 1;

		Metadata *old_metadata = _metadata;
		_metadata = (Metadata *)Memory::alloc_static<true>(sizeof(Metadata) * (size_t)capacity);
		_elements = (MapKeyValue *)Memory::realloc_static((void *)_elements, sizeof(MapKeyValue) * ((size_t)_get_resize_count(_capacity_mask) + 1));
		CRASH_COND_MSG(_metadata == nullptr || _elements == nullptr, "Out of memory");

		for (uint32_t i = 0; i < old_capacity; i++) {
			if (old_metadata[i].hash == EMPTY_HASH) {
				continue;
			}
			_insert_metadata(old_metadata[i].hash, old_metadata[i].element_idx);
		}
		Memory::free_static(old_metadata);
	}

	// Adds a new pair at the end of the pair array; gives its position.
	uint32_t _insert_element(const K &p_key, const V &p_value, uint32_t p_hash) {
		if (_elements == nullptr) [[unlikely]] {
			_allocate_arrays();
		}
		if (_get_resize_count(_capacity_mask) < _size) [[unlikely]] {
			_resize_and_rehash(_capacity_mask << 1);
		}
		memnew_placement(&_elements[_size], MapKeyValue(p_key, p_value));
		_insert_metadata(p_hash, _size);
		_size++;
		return _size - 1;
	}

	void _init_from(const AHashMap &p_other) {
		_capacity_mask = p_other._capacity_mask;
		_size = p_other._size;
		if (p_other._size == 0) {
			return;
		}
		_allocate_arrays();
		for (uint32_t i = 0; i < _size; i++) {
			memnew_placement(&_elements[i], MapKeyValue(p_other._elements[i]));
		}
		memcpy((void *)_metadata, (const void *)p_other._metadata, sizeof(Metadata) * ((size_t)_capacity_mask + 1));
	}

public:
	/* Queries */

	_FORCE_INLINE_ uint32_t get_capacity() const { return _capacity_mask + 1; }
	_FORCE_INLINE_ uint32_t size() const { return _size; }
	_FORCE_INLINE_ bool is_empty() const { return _size == 0; }

	// Finds a key; both positions are written only when it is found.
	bool _lookup_idx(const K &p_key, uint32_t &r_element_idx, uint32_t &r_meta_idx) const {
		return _lookup_idx_with_hash(p_key, r_element_idx, r_meta_idx, _hash(p_key));
	}

	bool has(const K &p_key) const {
		uint32_t element_idx = 0;
		uint32_t meta_idx = 0;
		return _lookup_idx(p_key, element_idx, meta_idx);
	}

	V &get(const K &p_key) {
		uint32_t element_idx = 0;
		uint32_t meta_idx = 0;
		bool exists = _lookup_idx(p_key, element_idx, meta_idx);
		CRASH_COND_MSG(!exists, "AHashMap key not found.");
		return _elements[element_idx].value;
	}

	const V &get(const K &p_key) const {
		uint32_t element_idx = 0;
		uint32_t meta_idx = 0;
		bool exists = _lookup_idx(p_key, element_idx, meta_idx);
		CRASH_COND_MSG(!exists, "AHashMap key not found.");
		return _elements[element_idx].value;
	}

	V *getptr(const K &p_key) {
		uint32_t element_idx = 0;
		uint32_t meta_idx = 0;
		if (_lookup_idx(p_key, element_idx, meta_idx)) {
			return &_elements[element_idx].value;
		}
		return nullptr;
	}

	const V *getptr(const K &p_key) const {
		uint32_t element_idx = 0;
		uint32_t meta_idx = 0;
		if (_lookup_idx(p_key, element_idx, meta_idx)) {
			return &_elements[element_idx].value;
		}
		return nullptr;
	}

	MapKeyValue &get_by_index(uint32_t p_index) {
		CRASH_BAD_INDEX(p_index, _size);
		return _elements[p_index];
	}

	const MapKeyValue &get_by_index(uint32_t p_index) const {
		CRASH_BAD_INDEX(p_index, _size);
		return _elements[p_index];
	}

	/* Iteration, in pair position order */

	// An iterator over the pairs; PAIR is MapKeyValue, or const MapKeyValue
	// for a constant iterator.
	template <typename PAIR>
	struct IteratorT {
		_FORCE_INLINE_ PAIR &operator*() const { return *pair; }
		_FORCE_INLINE_ PAIR *operator->() const { return pair; }
		_FORCE_INLINE_ IteratorT &operator++() {
			pair++;
			return *this;
		}
		_FORCE_INLINE_ IteratorT &operator--() {
			pair--;
			return *this;
		}
		_FORCE_INLINE_ bool operator==(const IteratorT &p_it) const { return pair == p_it.pair; }
		_FORCE_INLINE_ bool operator!=(const IteratorT &p_it) const { return pair != p_it.pair; }
		// A mutable iterator passes for a constant one.
		_FORCE_INLINE_ operator IteratorT<const MapKeyValue>() const
			requires(!std::is_const_v<PAIR>)
		{
			return IteratorT<const MapKeyValue>(pair);
		}

		IteratorT(PAIR *p_pair) :
				pair(p_pair) {}
		IteratorT() {}

	private:
		PAIR *pair = nullptr;
	};
	using Iterator = IteratorT<MapKeyValue>;
	using ConstIterator = IteratorT<const MapKeyValue>;

	_FORCE_INLINE_ Iterator begin() { return Iterator(_elements); }
	_FORCE_INLINE_ Iterator end() { return Iterator(_elements + _size); }
	_FORCE_INLINE_ ConstIterator begin() const { return ConstIterator(_elements); }
	_FORCE_INLINE_ ConstIterator end() const { return ConstIterator(_elements + _size); }

	Iterator find(const K &p_key) {
		uint32_t element_idx = 0;
		uint32_t meta_idx = 0;
		if (_lookup_idx(p_key, element_idx, meta_idx)) {
			return Iterator(_elements + element_idx);
		}
		return end();
	}

	ConstIterator find(const K &p_key) const {
		uint32_t element_idx = 0;
		uint32_t meta_idx = 0;
		if (_lookup_idx(p_key, element_idx, meta_idx)) {
			return ConstIterator(_elements + element_idx);
		}
		return end();
	}

	/* Changes */

	// Adds the pair, or overwrites the value of an existing key in place.
	Iterator insert(const K &p_key, const V &p_value) {
		const uint32_t hash = _hash(p_key);
		uint32_t element_idx = 0;
		uint32_t meta_idx = 0;
		if (_lookup_idx_with_hash(p_key, element_idx, meta_idx, hash)) {
			_elements[element_idx].value = p_value;
			return Iterator(_elements + element_idx);
		}
		// The insertion may move the pair array: take the position first.
		const uint32_t new_idx = _insert_element(p_key, p_value, hash);
		return Iterator(_elements + new_idx);
	}

	bool erase(const K &p_key) {
		uint32_t element_idx = 0;
		uint32_t meta_idx = 0;
		if (!_lookup_idx(p_key, element_idx, meta_idx)) {
			return false;
		}

		// Backward shift: later entries of the run move back one slot.
		uint32_t next_meta_idx = (meta_idx + 1) & _capacity_mask;
		while (_metadata[next_meta_idx].hash != EMPTY_HASH && _get_probe_length(next_meta_idx, _metadata[next_meta_idx].hash, _capacity_mask) != 0) {
			SWAP(_metadata[next_meta_idx], _metadata[meta_idx]);
			meta_idx = next_meta_idx;
			next_meta_idx = (next_meta_idx + 1) & _capacity_mask;
		}
		_metadata[meta_idx].hash = EMPTY_HASH;

		_elements[element_idx].~MapKeyValue();
		_size--;

		if (element_idx < _size) {
			// The last pair takes the erased one's place; its slot is repointed.
			uint32_t moved_element_idx = 0;
			uint32_t moved_meta_idx = 0;
			_lookup_idx(_elements[_size].key, moved_element_idx, moved_meta_idx);
			memcpy((void *)&_elements[element_idx], (const void *)&_elements[_size], sizeof(MapKeyValue));
			_metadata[moved_meta_idx].element_idx = element_idx;
		}
		return true;
	}

	// Grows the table to at least p_new_capacity slots.
	void reserve(uint32_t p_new_capacity) {
		ERR_FAIL_COND_MSG(p_new_capacity > MAX_CAPACITY, "AHashMap capacity overflow.");
		if (_elements == nullptr) {
			_capacity_mask = _get_capacity_mask(p_new_capacity); // The first insertion allocates at this size.
			return;
		}
		if (p_new_capacity < _size) {
			if (is_print_verbose_enabled()) {
				WARN_PRINT("reserve() called with a capacity smaller than the current size. This is likely a mistake.");
			}
			return;
		}
		if (p_new_capacity <= _capacity_mask + 1) {
			return;
		}
		_resize_and_rehash(p_new_capacity);
	}

	// Destroys every pair, frees both arrays and returns to 16 slots.
	void reset() {
		if (_elements != nullptr) {
			if constexpr (!std::is_trivially_destructible_v<MapKeyValue>) {
				for (uint32_t i = 0; i < _size; i++) {
					_elements[i].~MapKeyValue();
				}
			}
			Memory::free_static((void *)_elements);
			Memory::free_static(_metadata);
			_elements = nullptr;
			_metadata = nullptr;
		}
		_capacity_mask = INITIAL_CAPACITY - 1;
		_size = 0;
	}

	/* Indexing */

	const V &operator[](const K &p_key) const {
		uint32_t element_idx = 0;
		uint32_t meta_idx = 0;
		bool exists = _lookup_idx(p_key, element_idx, meta_idx);
		CRASH_COND(!exists);
		return _elements[element_idx].value;
	}

	V &operator[](const K &p_key) {
		const uint32_t hash = _hash(p_key);
		uint32_t element_idx = 0;
		uint32_t meta_idx = 0;
		if (_lookup_idx_with_hash(p_key, element_idx, meta_idx, hash)) {
			return _elements[element_idx].value;
		}
		const uint32_t new_idx = _insert_element(p_key, V(), hash);
		return _elements[new_idx].value;
	}

	/* Construction, copy and destruction */

	AHashMap() {}

	AHashMap(const AHashMap &p_other) { _init_from(p_other); }

	AHashMap(AHashMap &&p_other) :
			_elements(p_other._elements),
			_metadata(p_other._metadata),
			_capacity_mask(p_other._capacity_mask),
			_size(p_other._size) {
		p_other._elements = nullptr;
		p_other._metadata = nullptr;
		p_other._capacity_mask = INITIAL_CAPACITY - 1;
		p_other._size = 0;
	}

	AHashMap &operator=(const AHashMap &p_other) {
		if (this == &p_other) {
			return *this;
		}
		reset();
		_init_from(p_other);
		return *this;
	}

	AHashMap &operator=(AHashMap &&p_other) {
		if (this == &p_other) {
			return *this;
		}
		reset();
		_elements = p_other._elements;
		_metadata = p_other._metadata;
		_capacity_mask = p_other._capacity_mask;
		_size = p_other._size;
		p_other._elements = nullptr;
		p_other._metadata = nullptr;
		p_other._capacity_mask = INITIAL_CAPACITY - 1;
		p_other._size = 0;
		return *this;
	}

	~AHashMap() { reset(); }
};
