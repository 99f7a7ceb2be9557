#pragma once

// Pool of pages for `PagedArray`s: each page holds a fixed power-of-two number
// of elements. Returned pages are reused before new ones are allocated; pages
// stay allocated until the pool goes away. Taking and returning run under the
// pool's spin lock, so arrays on several threads may share one pool.

#include "core/os/memory.h"
#include "core/os/spin_lock.h"

template <typename T>
class PagedArrayPool {
	T **available_pages = nullptr; // Stack of free pages.
	uint32_t available_capacity = 0;
	uint32_t pages_available = 0;
	uint32_t pages_allocated = 0;
	uint32_t page_size;
	SpinLock spin_lock;

public:
	// A page of page-size elements, not constructed; null when out of memory.
	T *alloc_page() {
		spin_lock.lock();
		if (pages_available > 0) {
			T *page = available_pages[--pages_available];
			spin_lock.unlock();
			return page;
		}
		// Keep room to take every page back.
		if (pages_allocated == available_capacity) {
			const uint32_t new_capacity = available_capacity ? available_capacity * 2 : 4;
			T **new_stack = (T **)Memory::realloc_static(available_pages, sizeof(T *) * new_capacity);
			if (new_stack == nullptr) {
				spin_lock.unlock();
				return nullptr;
			}
			available_pages = new_stack;
			available_capacity = new_capacity;
		}
		T *page = (T *)Memory::alloc_static(sizeof(T) * page_size);
		if (page) {
			pages_allocated++;
		}
		spin_lock.unlock();
		return page;
	}

	void free_page(T *p_page) {
		spin_lock.lock();
		available_pages[pages_available++] = p_page;
		spin_lock.unlock();
	}

	_FORCE_INLINE_ uint32_t get_page_size() const { return page_size; }
	_FORCE_INLINE_ uint32_t get_page_size_shift() const { return get_shift_from_power_of_2(page_size); }
	_FORCE_INLINE_ uint32_t get_page_size_mask() const { return page_size - 1; }

	// Pages handed out and not yet returned.
	uint32_t get_pages_in_use() const {
		spin_lock.lock();
		const uint32_t in_use = pages_allocated - pages_available;
		spin_lock.unlock();
		return in_use;
	}

	PagedArrayPool(uint32_t p_page_size = 4096) :
			page_size(p_page_size) {}

	PagedArrayPool(const PagedArrayPool &) = delete;
	PagedArrayPool &operator=(const PagedArrayPool &) = delete;

	// With pages still in use no page is freed: an array may still point into them.
	~PagedArrayPool() {
		struct StackRelease {
			T **stack;
			~StackRelease() {
				if (stack) {
					Memory::free_static(stack);
				}
			}
		} release{ available_pages };
		ERR_FAIL_COND_MSG(pages_available < pages_allocated, "Pages in use exist at exit in PagedArrayPool");
		for (uint32_t i = 0; i < pages_available; i++) {
			Memory::free_static(available_pages[i]);
		}
	}
};
