#pragma once

// Fixed-size records of one type handed out from pages of many records, and
// taken back onto a stack of free records. Alloc and free cost no heap memory
// except when a page is added; pages go back only when the whole allocator is
// reset. The thread-safe form guards its state with a spin lock; the other form
// relies on its owner's lock.
//
// Each record has a live bit, so that a pointer this allocator did not hand out,
// or one already freed, is refused instead of corrupting the free stack.

#include "core/core_globals.h"
#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "core/os/spin_lock.h"

#include <typeinfo>

// Prints the exit report for records still live, naming the record type.
_COLD_ void _paged_allocator_report_leak(const char *p_function, const char *p_file, int p_line, const char *p_type_name);

template <typename T, bool thread_safe = false>
class PagedAllocator {
	T **page_pool = nullptr;
	T ***available_pool = nullptr;
	uint32_t pages_allocated = 0;
	uint32_t allocs_available = 0;
	uint32_t page_shift = 0;
	uint32_t page_mask = 0;
	uint32_t page_size = 0;
	struct Empty {
		void lock() const {}
		void unlock() const {}
	};
	[[no_unique_address]] std::conditional_t<thread_safe, SpinLock, Empty> spin_lock;

	// Ownership bookkeeping: one bit per record (set while live), and the page
	// indices sorted by page address for the lookup of a record's page.
	uint64_t **live_pool = nullptr;
	uint32_t *page_order = nullptr;

	_FORCE_INLINE_ uint32_t _live_words() const { return (page_size + 63) >> 6; }

	// Finds the page and slot of a record; false for a pointer outside every page
	// or not on a record boundary.
	bool _find_record(const T *p_mem, uint32_t &r_page, uint32_t &r_slot) const {
		const uintptr_t addr = (uintptr_t)p_mem;
		uint32_t lo = 0;
		uint32_t hi = pages_allocated;
		// Last page whose start is not above the address.
		while (lo < hi) {
			const uint32_t mid = (lo + hi) >> 1;
			if ((uintptr_t)page_pool[page_order[mid]] <= addr) {
				lo = mid + 1;
			} else {
				hi = mid;
			}
		}
		if (lo == 0) {
			return false;
		}
		const uint32_t page = page_order[lo - 1];
		const uintptr_t offset = addr - (uintptr_t)page_pool[page];
		if (offset >= (uintptr_t)page_size * sizeof(T) || offset % sizeof(T) != 0) {
			return false;
		}
		r_page = page;
		r_slot = (uint32_t)(offset / sizeof(T));
		return true;
	}

	_FORCE_INLINE_ void _set_live(const T *p_mem, bool p_live) {
		uint32_t page = 0;
		uint32_t slot = 0;
		if (_find_record(p_mem, page, slot)) {
			if (p_live) {
				live_pool[page][slot >> 6] |= (uint64_t)1 << (slot & 63);
			} else {
				live_pool[page][slot >> 6] &= ~((uint64_t)1 << (slot & 63));
			}
		}
	}

	// Adds a page of free records; on failure nothing changes and false is returned.
	bool _add_page() {
		const uint64_t new_total = ((uint64_t)pages_allocated + 1) * page_size;
		if (page_size == 0 || new_total > UINT32_MAX || (uint64_t)page_size > SIZE_MAX / sizeof(T)) {
			return false; // The record count or the page's byte size cannot be represented.
		}
		const uint32_t new_count = pages_allocated + 1;

		// Each pool grows by exactly one entry; a pool that grew before a later
		// step failed is simply larger than needed.
		T **new_page_pool = (T **)Memory::realloc_static(page_pool, sizeof(T *) * new_count);
		if (new_page_pool == nullptr) {
			return false;
		}
		page_pool = new_page_pool;
		T ***new_available_pool = (T ***)Memory::realloc_static(available_pool, sizeof(T **) * new_count);
		if (new_available_pool == nullptr) {
			return false;
		}
		available_pool = new_available_pool;
		uint64_t **new_live_pool = (uint64_t **)Memory::realloc_static(live_pool, sizeof(uint64_t *) * new_count);
		if (new_live_pool == nullptr) {
			return false;
		}
		live_pool = new_live_pool;
		uint32_t *new_page_order = (uint32_t *)Memory::realloc_static(page_order, sizeof(uint32_t) * new_count);
		if (new_page_order == nullptr) {
			return false;
		}
		page_order = new_page_order;

		T *page = (T *)Memory::alloc_static(sizeof(T) * page_size);
		if (page == nullptr) {
			return false;
		}
		T **slots = (T **)Memory::alloc_static(sizeof(T *) * page_size);
		if (slots == nullptr) {
			Memory::free_static(page);
			return false;
		}
		uint64_t *live = (uint64_t *)Memory::alloc_static<true>(sizeof(uint64_t) * _live_words());
		if (live == nullptr) {
			Memory::free_static(page);
			Memory::free_static(slots);
			return false;
		}

		const uint32_t idx = pages_allocated;
		page_pool[idx] = page;
		available_pool[idx] = slots;
		live_pool[idx] = live;
		// Keep the page order sorted by address.
		uint32_t at = idx;
		while (at > 0 && (uintptr_t)page_pool[page_order[at - 1]] > (uintptr_t)page) {
			page_order[at] = page_order[at - 1];
			at--;
		}
		page_order[at] = idx;
		pages_allocated = new_count;

		// The stack is empty: the page's records fill its first positions, first to last.
		for (uint32_t i = 0; i < page_size; i++) {
			available_pool[0][i] = &page[i];
		}
		allocs_available += page_size;
		return true;
	}

	void _release_all() {
		for (uint32_t i = 0; i < pages_allocated; i++) {
			Memory::free_static(page_pool[i]);
			Memory::free_static(available_pool[i]);
			Memory::free_static(live_pool[i]);
		}
		if (page_pool) {
			Memory::free_static(page_pool);
		}
		if (available_pool) {
			Memory::free_static(available_pool);
		}
		if (live_pool) {
			Memory::free_static(live_pool);
		}
		if (page_order) {
			Memory::free_static(page_order);
		}
		page_pool = nullptr;
		available_pool = nullptr;
		live_pool = nullptr;
		page_order = nullptr;
		pages_allocated = 0;
		allocs_available = 0;
	}

	void _configure(uint32_t p_page_size) {
		page_size = p_page_size;
		page_shift = get_shift_from_power_of_2(p_page_size);
		page_mask = p_page_size - 1;
	}

public:
	template <typename... Args>
	T *alloc(Args &&...p_args) {
		spin_lock.lock();
		if (allocs_available == 0) [[unlikely]] {
			if (!_add_page()) {
				spin_lock.unlock();
				ERR_FAIL_V_MSG(nullptr, "Out of memory: no page could be added to the PagedAllocator.");
			}
		}
		allocs_available--;
		T *alloc = available_pool[allocs_available >> page_shift][allocs_available & page_mask];
		_set_live(alloc, true);
		spin_lock.unlock();
		return new (alloc) T(std::forward<Args>(p_args)...);
	}

	void free(T *p_mem) {
		uint32_t page = 0;
		uint32_t slot = 0;
		spin_lock.lock();
		const bool owned = p_mem != nullptr && _find_record(p_mem, page, slot);
		const bool live = owned && (live_pool[page][slot >> 6] & ((uint64_t)1 << (slot & 63)));
		if (live) {
			// Cleared before the record is destroyed, so a second free of it is refused at once.
			live_pool[page][slot >> 6] &= ~((uint64_t)1 << (slot & 63));
			if constexpr (std::is_trivially_destructible_v<T>) {
				// Nothing runs on destruction: the record goes back in the same lock section.
				available_pool[allocs_available >> page_shift][allocs_available & page_mask] = p_mem;
				allocs_available++;
			}
		}
		spin_lock.unlock();
		ERR_FAIL_COND_MSG(!owned, "The pointer was not allocated by this PagedAllocator.");
		ERR_FAIL_COND_MSG(!live, "The record was already freed.");
		if constexpr (std::is_trivially_destructible_v<T>) {
			return;
		}

		p_mem->~T();

		spin_lock.lock();
		available_pool[allocs_available >> page_shift][allocs_available & page_mask] = p_mem;
		allocs_available++;
		spin_lock.unlock();
	}

	// Releases every page when no record is live.
	void _reset() {
		spin_lock.lock();
		if (allocs_available < pages_allocated * page_size) {
			spin_lock.unlock();
			_err_print_error(FUNCTION_STR, __FILE__, __LINE__, _ERR_COND_TEXT(allocs_available < pages_allocated * page_size));
			return;
		}
		_release_all();
		spin_lock.unlock();
	}

	// Sets the page size; only before the first page exists.
	void configure(uint32_t p_page_size) {
		spin_lock.lock();
		if (page_pool != nullptr) {
			spin_lock.unlock();
			_err_print_error(FUNCTION_STR, __FILE__, __LINE__, _ERR_COND_TEXT(page_pool != nullptr));
			return;
		}
		const bool valid = p_page_size != 0 && (p_page_size & (p_page_size - 1)) == 0;
		if (valid) {
			_configure(p_page_size);
		}
		spin_lock.unlock();
		ERR_FAIL_COND_MSG(!valid, "The page size must be a power of two.");
	}

	// Live records (for tests and statistics).
	uint32_t get_used_count() const {
		spin_lock.lock();
		const uint32_t used = pages_allocated * page_size - allocs_available;
		spin_lock.unlock();
		return used;
	}
	uint32_t get_page_count() const {
		spin_lock.lock();
		const uint32_t pages = pages_allocated;
		spin_lock.unlock();
		return pages;
	}

	explicit PagedAllocator(uint32_t p_page_size = 4096) {
		_configure(4096);
		configure(p_page_size);
	}

	~PagedAllocator() {
		spin_lock.lock();
		const bool in_use = allocs_available < pages_allocated * page_size;
		if (!in_use) {
			_release_all();
		}
		spin_lock.unlock();
		if (in_use && CoreGlobals::leak_reporting_enabled) {
			_paged_allocator_report_leak(FUNCTION_STR, __FILE__, __LINE__, typeid(T).name());
		}
	}

	PagedAllocator(const PagedAllocator &) = delete;
	PagedAllocator &operator=(const PagedAllocator &) = delete;
};
