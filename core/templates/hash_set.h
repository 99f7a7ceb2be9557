#pragma once

// Open-addressing hash set with Robin Hood linear probing over the prime
// capacities of HashMap. The keys lie densely in one array; the slot table
// maps each slot to a key position and back. Erasing moves the last key into
// the hole, so the iteration order changes on erase.

#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "core/templates/hashfuncs.h"

#include <utility>

bool is_print_verbose_enabled();

template <typename TKey,
		typename Hasher = HashMapHasherDefault,
		typename Comparator = HashMapComparatorDefault<TKey>>
class HashSet {
public:
	static constexpr uint32_t MIN_CAPACITY_INDEX = 2; // 23 slots.
	static constexpr float MAX_OCCUPANCY = 0.75;
	static constexpr uint32_t EMPTY_HASH = 0;

private:
	TKey *_keys = nullptr;
	uint32_t *_hash_to_key = nullptr;
	uint32_t *_key_to_hash = nullptr;
	uint32_t *_hashes = nullptr;
	uint32_t _capacity_idx = MIN_CAPACITY_INDEX;
	uint32_t _size = 0;

	_FORCE_INLINE_ static uint32_t _hash(const TKey &p_key) {
		const uint32_t hash = Hasher::hash(p_key);
		return hash == EMPTY_HASH ? EMPTY_HASH + 1 : hash;
	}

	_FORCE_INLINE_ static uint32_t _get_probe_length(uint32_t p_pos, uint32_t p_hash, uint32_t p_capacity, uint64_t p_capacity_inv) {
		const uint32_t home = fastmod(p_hash, p_capacity_inv, p_capacity);
		return fastmod(p_pos - home + p_capacity, p_capacity_inv, p_capacity);
	}

	// Finds the slot of a key.
	bool _lookup_pos(const TKey &p_key, uint32_t &r_pos) const {
		if (_keys == nullptr || _size == 0) {
			return false; // Nothing inserted yet.
		}
		const uint32_t capacity = hash_table_size_primes[_capacity_idx];
		const uint64_t capacity_inv = hash_table_size_primes_inv[_capacity_idx];
		const uint32_t hash = _hash(p_key);
		uint32_t pos = fastmod(hash, capacity_inv, capacity);
		uint32_t distance = 0;
		while (true) {
			const uint32_t slot_hash = _hashes[pos];
			if (slot_hash == EMPTY_HASH) {
				return false;
			}
			if (slot_hash == hash && Comparator::compare(_keys[_hash_to_key[pos]], p_key)) {
				r_pos = pos;
				return true;
			}
			if (distance > _get_probe_length(pos, slot_hash, capacity, capacity_inv)) {
				return false;
			}
			pos = pos + 1 == capacity ? 0 : pos + 1;
			distance++;
		}
	}

	// Robin Hood placement of a hash and its key position; every placement
	// keeps _key_to_hash in step.
	void _insert_with_hash(uint32_t p_hash, uint32_t p_key_idx) {
		const uint32_t capacity = hash_table_size_primes[_capacity_idx];
		const uint64_t capacity_inv = hash_table_size_primes_inv[_capacity_idx];
		uint32_t hash = p_hash;
		uint32_t key_idx = p_key_idx;
		uint32_t distance = 0;
		uint32_t pos = fastmod(hash, capacity_inv, capacity);
		while (_hashes[pos] != EMPTY_HASH) {
			const uint32_t existing_probe_len = _get_probe_length(pos, _hashes[pos], capacity, capacity_inv);
			if (existing_probe_len < distance) {
				_key_to_hash[key_idx] = pos;
				SWAP(hash, _hashes[pos]);
				SWAP(key_idx, _hash_to_key[pos]);
				distance = existing_probe_len;
			}
			pos = pos + 1 == capacity ? 0 : pos + 1;
			distance++;
		}
		_hashes[pos] = hash;
		_hash_to_key[pos] = key_idx;
		_key_to_hash[key_idx] = pos;
	}

	void _allocate_arrays(uint32_t p_capacity) {
		_keys = (TKey *)Memory::alloc_static(sizeof(TKey) * p_capacity);
		_hash_to_key = (uint32_t *)Memory::alloc_static(sizeof(uint32_t) * p_capacity);
		_key_to_hash = (uint32_t *)Memory::alloc_static(sizeof(uint32_t) * p_capacity);
		_hashes = (uint32_t *)Memory::alloc_static<true>(sizeof(uint32_t) * p_capacity);
		CRASH_COND_MSG(_keys == nullptr || _hash_to_key == nullptr || _key_to_hash == nullptr || _hashes == nullptr, "Out of memory");
	}

	void _resize_and_rehash(uint32_t p_new_capacity_idx) {
		_capacity_idx = MAX(p_new_capacity_idx, MIN_CAPACITY_INDEX);
		const uint32_t capacity = hash_table_size_primes[_capacity_idx];

		uint32_t *old_key_to_hash = _key_to_hash;
		uint32_t *old_hashes = _hashes;

		// Keys keep their positions: they are relocated with their bytes.
		_keys = (TKey *)Memory::realloc_static((void *)_keys, sizeof(TKey) * capacity);
		_hash_to_key = (uint32_t *)Memory::realloc_static(_hash_to_key, sizeof(uint32_t) * capacity);
		_key_to_hash = (uint32_t *)Memory::alloc_static(sizeof(uint32_t) * capacity);
		_hashes = (uint32_t *)Memory::alloc_static<true>(sizeof(uint32_t) * capacity);
		CRASH_COND_MSG(_keys == nullptr || _hash_to_key == nullptr || _key_to_hash == nullptr || _hashes == nullptr, "Out of memory");

		for (uint32_t i = 0; i < _size; i++) {
			_insert_with_hash(old_hashes[old_key_to_hash[i]], i);
		}

		Memory::free_static(old_key_to_hash);
		Memory::free_static(old_hashes);
	}

	// Inserts a key; gives its position, or -1 when the table is at its last
	// capacity and full.
	int32_t _insert(const TKey &p_key) {
		uint32_t pos = 0;
		if (_lookup_pos(p_key, pos)) {
			return (int32_t)_hash_to_key[pos];
		}

		const uint32_t capacity = hash_table_size_primes[_capacity_idx];
		if (capacity * MAX_OCCUPANCY < _size + 1) {
			ERR_FAIL_COND_V_MSG(_capacity_idx + 1 == HASH_TABLE_SIZE_MAX, -1, "Hash table maximum capacity reached, aborting insertion.");
			if (_keys != nullptr) {
				_resize_and_rehash(_capacity_idx + 1);
			}
		}
		if (_keys == nullptr) {
			_allocate_arrays(hash_table_size_primes[_capacity_idx]);
		}

		const uint32_t key_idx = _size;
		memnew_placement(&_keys[key_idx], TKey(p_key));
		_insert_with_hash(_hash(p_key), key_idx);
		_size++;
		return (int32_t)key_idx;
	}

	void _init_from(const HashSet &p_other) {
		_capacity_idx = p_other._capacity_idx;
		_size = p_other._size;
		if (p_other._size == 0) {
			return;
		}
		const uint32_t capacity = hash_table_size_primes[_capacity_idx];
		_allocate_arrays(capacity);
		for (uint32_t i = 0; i < _size; i++) {
			memnew_placement(&_keys[i], TKey(p_other._keys[i]));
		}
		memcpy(_hash_to_key, p_other._hash_to_key, sizeof(uint32_t) * capacity);
		memcpy(_key_to_hash, p_other._key_to_hash, sizeof(uint32_t) * capacity);
		memcpy(_hashes, p_other._hashes, sizeof(uint32_t) * capacity);
	}

	void _free_arrays() {
		if (_keys != nullptr) {
			Memory::free_static((void *)_keys);
			Memory::free_static(_hash_to_key);
			Memory::free_static(_key_to_hash);
			Memory::free_static(_hashes);
			_keys = nullptr;
			_hash_to_key = nullptr;
			_key_to_hash = nullptr;
			_hashes = nullptr;
		}
	}

	// Takes p_other's arrays, which leaves it empty.
	void _take_arrays(HashSet &p_other) {
		_keys = std::exchange(p_other._keys, nullptr);
		_hash_to_key = std::exchange(p_other._hash_to_key, nullptr);
		_key_to_hash = std::exchange(p_other._key_to_hash, nullptr);
		_hashes = std::exchange(p_other._hashes, nullptr);
		_capacity_idx = std::exchange(p_other._capacity_idx, MIN_CAPACITY_INDEX);
		_size = std::exchange(p_other._size, 0);
	}

public:
	_FORCE_INLINE_ uint32_t get_capacity() const { return hash_table_size_primes[_capacity_idx]; }
	_FORCE_INLINE_ uint32_t size() const { return _size; }
	_FORCE_INLINE_ bool is_empty() const { return _size == 0; }

	// Destroys the keys; the arrays keep their capacity.
	void clear() {
		if (_keys == nullptr || _size == 0) {
			return;
		}
		memset(_hashes, 0, sizeof(uint32_t) * hash_table_size_primes[_capacity_idx]);
		if constexpr (!std::is_trivially_destructible_v<TKey>) {
			for (uint32_t i = 0; i < _size; i++) {
				_keys[i].~TKey();
			}
		}
		_size = 0;
	}

	_FORCE_INLINE_ bool has(const TKey &p_key) const {
		uint32_t pos = 0;
		return _lookup_pos(p_key, pos);
	}

	bool erase(const TKey &p_key) {
		uint32_t pos = 0;
		if (!_lookup_pos(p_key, pos)) {
			return false;
		}
		const uint32_t capacity = hash_table_size_primes[_capacity_idx];
		const uint64_t capacity_inv = hash_table_size_primes_inv[_capacity_idx];
		const uint32_t key_pos = _hash_to_key[pos];

		// Backward shift: later entries of the run move back one slot.
		uint32_t next_pos = pos + 1 == capacity ? 0 : pos + 1;
		while (_hashes[next_pos] != EMPTY_HASH && _get_probe_length(next_pos, _hashes[next_pos], capacity, capacity_inv) != 0) {
			const uint32_t kpos = _hash_to_key[pos];
			const uint32_t kpos_next = _hash_to_key[next_pos];
			SWAP(_key_to_hash[kpos], _key_to_hash[kpos_next]);
			SWAP(_hashes[next_pos], _hashes[pos]);
			SWAP(_hash_to_key[next_pos], _hash_to_key[pos]);
			pos = next_pos;
			next_pos = pos + 1 == capacity ? 0 : pos + 1;
		}
		_hashes[pos] = EMPTY_HASH;

		_keys[key_pos].~TKey();
		_size--;
		if (key_pos < _size) {
			// The last key fills the hole.
			memnew_placement(&_keys[key_pos], TKey(std::move(_keys[_size])));
			_keys[_size].~TKey();
			const uint32_t last_slot = _key_to_hash[_size];
			_key_to_hash[key_pos] = last_slot;
			_hash_to_key[last_slot] = key_pos;
		}
		return true;
	}

	// Grows the table to hold at least p_new_capacity slots.
	void reserve(uint32_t p_new_capacity) {
		uint32_t new_capacity_idx = _capacity_idx;
		while (hash_table_size_primes[new_capacity_idx] < p_new_capacity) {
			ERR_FAIL_COND(new_capacity_idx + 1 == (uint32_t)HASH_TABLE_SIZE_MAX);
			new_capacity_idx++;
		}
		if (new_capacity_idx == _capacity_idx) {
			if (p_new_capacity < _size && is_print_verbose_enabled()) {
				WARN_PRINT("reserve() called with a capacity smaller than the current size. This is likely a mistake.");
			}
			return;
		}
		if (_keys == nullptr) {
			_capacity_idx = new_capacity_idx; // The first insertion allocates at this size.
			return;
		}
		_resize_and_rehash(new_capacity_idx);
	}

	/* Iteration, in key position order */

	struct Iterator {
		_FORCE_INLINE_ const TKey &operator*() const { return keys[index]; }
		_FORCE_INLINE_ const TKey *operator->() const { return &keys[index]; }
		_FORCE_INLINE_ Iterator &operator++() {
			index++;
			return *this;
		}
		_FORCE_INLINE_ Iterator &operator--() {
			index--;
			return *this;
		}
		_FORCE_INLINE_ bool operator==(const Iterator &p_it) const { return keys == p_it.keys && index == p_it.index; }
		_FORCE_INLINE_ bool operator!=(const Iterator &p_it) const { return !(*this == p_it); }
		_FORCE_INLINE_ explicit operator bool() const { return keys != nullptr && index >= 0; }

		Iterator(const TKey *p_keys, int32_t p_index) :
				keys(p_keys), index(p_index) {}
		Iterator() {}

		const TKey *keys = nullptr;
		int32_t index = -1;
	};

	_FORCE_INLINE_ Iterator begin() const { return Iterator(_keys, 0); }
	_FORCE_INLINE_ Iterator end() const { return Iterator(_keys, (int32_t)_size); }

	Iterator find(const TKey &p_key) const {
		uint32_t pos = 0;
		if (!_lookup_pos(p_key, pos)) {
			return end();
		}
		return Iterator(_keys, (int32_t)_hash_to_key[pos]);
	}

	// The iterator of the key, new or existing; position -1 when refused.
	Iterator insert(const TKey &p_key) {
		const int32_t pos = _insert(p_key);
		return Iterator(_keys, pos);
	}

	/* Construction, copy and destruction */

	HashSet() {}

	HashSet(const HashSet &p_other) { _init_from(p_other); }

	HashSet(HashSet &&p_other) { _take_arrays(p_other); }

	HashSet &operator=(const HashSet &p_other) {
		if (this == &p_other) {
			return *this;
		}
		clear();
		_free_arrays();
		_init_from(p_other);
		return *this;
	}

	HashSet &operator=(HashSet &&p_other) {
		if (this == &p_other) {
			return *this;
		}
		clear();
		_free_arrays();
		_take_arrays(p_other);
		return *this;
	}

	~HashSet() {
		clear();
		_free_arrays();
	}
};
