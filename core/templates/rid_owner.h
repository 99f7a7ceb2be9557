#pragma once

// Owners of the records behind one kind of RID.
//
// Records live in chunks; each slot carries a validator that the RID's high
// half must match. A slot's stored validator has bit 31 set while the slot is
// reserved but not yet initialised, and is all ones while the slot is free.
// Lookups take no lock: the chunk table is sized once for the owner's limit and
// never moves, and a chunk is published before the allocated count grows.

#include "core/os/memory.h"
#include "core/os/mutex.h"
#include "core/templates/rid.h"

#include <atomic>
#include <typeinfo>

class RID_AllocBase {
public:
	// Shared by every owner; validators are drawn from it.
	static inline std::atomic<uint64_t> base_id{ 1 };

protected:
	static constexpr uint32_t VALIDATOR_FREE = 0xFFFFFFFF;
	static constexpr uint32_t VALIDATOR_UNINITIALIZED_BIT = 0x80000000;
	static constexpr uint32_t VALIDATOR_MASK = 0x7FFFFFFF;

	// A validator in [1, 2^31 - 2]. 2^31 - 1 is skipped: with the reserved bit
	// set it would read as a free slot.
	static _FORCE_INLINE_ uint32_t _gen_validator() {
		while (true) {
			const uint64_t id = base_id.fetch_add(1, std::memory_order_seq_cst) + 1;
			const uint32_t validator = (uint32_t)(id % 2147483647) + 1;
			if (validator != VALIDATOR_MASK) [[likely]] {
				return validator;
			}
		}
	}

	// Reports kept out of line: they format text.
	_COLD_ static void _report_element_limit(const char *p_function, const char *p_file, int p_line, const char *p_description);
	_COLD_ static void _report_leaks(uint32_t p_count, const char *p_type_name);
};

template <typename T, bool THREAD_SAFE = false>
class RID_Alloc : public RID_AllocBase {
	struct Chunk {
		alignas(T) unsigned char data[sizeof(T)];
		uint32_t validator;
	};
	static_assert(alignof(Chunk) <= alignof(std::max_align_t), "Record alignment beyond what the memory layer gives.");

	struct NoLock {
		_FORCE_INLINE_ void lock() const {}
		_FORCE_INLINE_ void unlock() const {}
	};

	Chunk **chunks = nullptr; // chunk_limit entries, made with the first chunk.
	uint32_t *free_list = nullptr; // [alloc_count, max_alloc) holds the free slot indices.
	uint32_t elements_in_chunk = 0;
	uint32_t chunk_limit = 0;
	uint32_t max_alloc = 0; // Slots that exist; read without the lock.
	uint32_t alloc_count = 0; // Slots reserved or live.
	const char *description = nullptr;

	mutable std::conditional_t<THREAD_SAFE, Mutex, NoLock> mutex;

	_FORCE_INLINE_ uint32_t _max_alloc_acquire() const { return std::atomic_ref<uint32_t>(const_cast<uint32_t &>(max_alloc)).load(std::memory_order_acquire); }
	_FORCE_INLINE_ Chunk &_slot(uint32_t p_idx) const { return chunks[p_idx / elements_in_chunk][p_idx % elements_in_chunk]; }
	static _FORCE_INLINE_ uint32_t _load_validator(const Chunk &p_slot) { return std::atomic_ref<uint32_t>(const_cast<uint32_t &>(p_slot.validator)).load(std::memory_order_acquire); }
	static _FORCE_INLINE_ void _store_validator(Chunk &p_slot, uint32_t p_validator) { std::atomic_ref<uint32_t>(p_slot.validator).store(p_validator, std::memory_order_release); }
	static _FORCE_INLINE_ T *_data(Chunk &p_slot) { return reinterpret_cast<T *>(p_slot.data); }
	static _FORCE_INLINE_ RID _make(uint32_t p_validator, uint32_t p_idx) { return RID::from_uint64(((uint64_t)p_validator << 32) | p_idx); }

	// Adds one chunk; false when the owner is at its limit or out of memory. Called under the lock.
	bool _grow() {
		const uint32_t chunk_count = max_alloc / elements_in_chunk;
		if (chunk_count >= chunk_limit) {
			return false;
		}
		if (chunks == nullptr) {
			chunks = (Chunk **)Memory::alloc_static_zeroed(sizeof(Chunk *) * chunk_limit);
			if (chunks == nullptr) {
				return false;
			}
		}
		Chunk *chunk = (Chunk *)Memory::alloc_static(sizeof(Chunk) * elements_in_chunk);
		if (chunk == nullptr) {
			return false;
		}
		uint32_t *new_free_list = (uint32_t *)Memory::realloc_static(free_list, sizeof(uint32_t) * ((size_t)max_alloc + elements_in_chunk));
		if (new_free_list == nullptr) {
			Memory::free_static(chunk);
			return false;
		}
		free_list = new_free_list;
		for (uint32_t i = 0; i < elements_in_chunk; i++) {
			chunk[i].validator = VALIDATOR_FREE;
			free_list[max_alloc + i] = max_alloc + i;
		}
		chunks[chunk_count] = chunk;
		std::atomic_ref<uint32_t>(max_alloc).store(max_alloc + elements_in_chunk, std::memory_order_release);
		return true;
	}

public:
	// Reserves a slot and returns its RID; the record is built by `initialize_rid`.
	RID _allocate_rid() {
		mutex.lock();
		if (alloc_count == max_alloc && !_grow()) {
			const bool at_limit = max_alloc / elements_in_chunk >= chunk_limit;
			mutex.unlock();
			if (at_limit) {
				_report_element_limit(FUNCTION_STR, __FILE__, __LINE__, description);
			}
			return RID();
		}
		const uint32_t idx = free_list[alloc_count];
		const uint32_t validator = _gen_validator();
		_store_validator(_slot(idx), validator | VALIDATOR_UNINITIALIZED_BIT);
		alloc_count++;
		mutex.unlock();
		return _make(validator, idx);
	}
	_FORCE_INLINE_ RID allocate_rid() { return _allocate_rid(); }

	RID make_rid() {
		RID rid = _allocate_rid();
		if (rid.is_valid()) {
			initialize_rid(rid);
		}
		return rid;
	}
	RID make_rid(const T &p_value) {
		RID rid = _allocate_rid();
		if (rid.is_valid()) {
			initialize_rid(rid, p_value);
		}
		return rid;
	}
	RID make_rid(T &&p_value) {
		RID rid = _allocate_rid();
		if (rid.is_valid()) {
			initialize_rid(rid, std::move(p_value));
		}
		return rid;
	}

	// The record behind a live RID, or null. Takes no lock.
	_FORCE_INLINE_ T *get_or_null(const RID &p_rid) { return get_or_null(p_rid, false); }

	void initialize_rid(const RID &p_rid) {
		T *mem = get_or_null(p_rid, true);
		ERR_FAIL_NULL(mem);
		memnew_placement(mem, T);
		_finish_initialize(p_rid);
	}
	void initialize_rid(const RID &p_rid, const T &p_value) {
		T *mem = get_or_null(p_rid, true);
		ERR_FAIL_NULL(mem);
		memnew_placement(mem, T(p_value));
		_finish_initialize(p_rid);
	}
	void initialize_rid(const RID &p_rid, T &&p_value) {
		T *mem = get_or_null(p_rid, true);
		ERR_FAIL_NULL(mem);
		memnew_placement(mem, T(std::move(p_value)));
		_finish_initialize(p_rid);
	}

	// Whether the RID names a live or reserved slot of this owner.
	bool owns(const RID &p_rid) const {
		if (p_rid == RID()) {
			return false;
		}
		mutex.lock();
		const uint64_t id = p_rid.get_id();
		const uint32_t idx = (uint32_t)(id & 0xFFFFFFFF);
		bool owned = false;
		if (idx < max_alloc) {
			const uint32_t stored = _load_validator(_slot(idx));
			// A free slot is never owned, whatever the RID's validator.
			owned = stored != VALIDATOR_FREE && (stored & VALIDATOR_MASK) == (uint32_t)(id >> 32);
		}
		mutex.unlock();
		return owned;
	}

	// Puts another value behind a live RID.
	void replace(const RID &p_rid, const T &p_new_value) {
		T *ptr = get_or_null(p_rid);
		ERR_FAIL_NULL(ptr);
		*ptr = p_new_value;
	}

	void free(const RID &p_rid) {
		mutex.lock();
		const uint64_t id = p_rid.get_id();
		const uint32_t idx = (uint32_t)(id & 0xFFFFFFFF);
		if (idx >= max_alloc) {
			mutex.unlock();
			ERR_FAIL();
		}
		Chunk &slot = _slot(idx);
		const uint32_t stored = slot.validator;
		if (stored & VALIDATOR_UNINITIALIZED_BIT) {
			mutex.unlock();
			ERR_FAIL_MSG("Attempted to free an uninitialized or invalid RID");
		} else if (stored != (uint32_t)(id >> 32)) {
			mutex.unlock();
			ERR_FAIL();
		}
		if constexpr (!std::is_trivially_destructible_v<T>) {
			_data(slot)->~T();
		}
		_store_validator(slot, VALIDATOR_FREE);
		alloc_count--;
		free_list[alloc_count] = idx;
		mutex.unlock();
	}

	// Slots reserved or live.
	uint32_t get_rid_count() const {
		mutex.lock();
		const uint32_t count = alloc_count;
		mutex.unlock();
		return count;
	}

	// Appends the RID of every live or reserved slot, in slot order, to a list
	// with `push_back` (List, LocalVector, Vector).
	template <typename L>
	void get_owned_list(L *r_owned) const {
		mutex.lock();
		for (uint32_t i = 0; i < max_alloc; i++) {
			const uint32_t stored = _slot(i).validator;
			if (stored != VALIDATOR_FREE) {
				r_owned->push_back(_make(stored & VALIDATOR_MASK, i));
			}
		}
		mutex.unlock();
	}

	// Names the record type in reports; the text must outlive the owner.
	void set_description(const char *p_description) { description = p_description; }
	const char *get_description() const { return description; }

	RID_Alloc(uint32_t p_target_chunk_byte_size = 65536, uint32_t p_maximum_number_of_elements = 262144) {
		elements_in_chunk = sizeof(T) > p_target_chunk_byte_size ? 1 : (uint32_t)(p_target_chunk_byte_size / sizeof(T));
		chunk_limit = p_maximum_number_of_elements / elements_in_chunk + 1;
	}

	RID_Alloc(const RID_Alloc &) = delete;
	RID_Alloc &operator=(const RID_Alloc &) = delete;

	~RID_Alloc() {
		if (alloc_count) {
			_report_leaks(alloc_count, description ? description : typeid(T).name());
			if constexpr (!std::is_trivially_destructible_v<T>) {
				for (uint32_t i = 0; i < max_alloc; i++) {
					Chunk &slot = _slot(i);
					if (!(slot.validator & VALIDATOR_UNINITIALIZED_BIT)) {
						_data(slot)->~T();
					}
				}
			}
		}
		if (chunks) {
			const uint32_t chunk_count = max_alloc / elements_in_chunk;
			for (uint32_t i = 0; i < chunk_count; i++) {
				Memory::free_static(chunks[i]);
			}
			Memory::free_static(chunks);
		}
		if (free_list) {
			Memory::free_static(free_list);
		}
	}

private:
	// With p_initialize the RID must name a reserved slot; on success the
	// thread-safe form returns with its lock held (released by
	// `_finish_initialize` once the record is built).
	_FORCE_INLINE_ T *get_or_null(const RID &p_rid, bool p_initialize) {
		if (p_rid == RID()) {
			return nullptr;
		}
		if (p_initialize) {
			mutex.lock();
		}
		const uint64_t id = p_rid.get_id();
		const uint32_t idx = (uint32_t)(id & 0xFFFFFFFF);
		if (idx >= _max_alloc_acquire()) [[unlikely]] {
			if (p_initialize) {
				mutex.unlock();
			}
			return nullptr;
		}
		const uint32_t validator = (uint32_t)(id >> 32);
		Chunk &slot = _slot(idx);
		const uint32_t stored = _load_validator(slot);
		if (p_initialize) [[unlikely]] {
			if (!(stored & VALIDATOR_UNINITIALIZED_BIT)) {
				mutex.unlock();
				ERR_FAIL_V_MSG(nullptr, "Initializing already initialized RID");
			}
			if (stored == VALIDATOR_FREE || (stored & VALIDATOR_MASK) != validator) {
				mutex.unlock();
				ERR_FAIL_V_MSG(nullptr, "Attempting to initialize the wrong RID");
			}
		} else if (stored != validator) [[unlikely]] {
			if ((stored & VALIDATOR_UNINITIALIZED_BIT) && stored != VALIDATOR_FREE) {
				ERR_FAIL_V_MSG(nullptr, "Attempting to use an uninitialized RID");
			}
			return nullptr;
		}
		return _data(slot);
	}

	// Marks a reserved slot initialised once its record is built; releases the
	// lock taken by `get_or_null` with p_initialize.
	void _finish_initialize(const RID &p_rid) {
		const uint64_t id = p_rid.get_id();
		_store_validator(_slot((uint32_t)(id & 0xFFFFFFFF)), (uint32_t)(id >> 32));
		mutex.unlock();
	}
};

// The form of owner the servers keep their records in.
template <typename T, bool THREAD_SAFE = false>
class RID_Owner : public RID_Alloc<T, THREAD_SAFE> {
public:
	using RID_Alloc<T, THREAD_SAFE>::RID_Alloc;
};
