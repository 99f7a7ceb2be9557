#pragma once

// Array stored in pages taken from one `PagedArrayPool`: element i lies in page
// i >> shift at slot i & mask. Only the last page is ever partly filled, and
// an array holds exactly the pages its elements need.

#include "core/templates/paged_array_pool.h"

template <typename T>
class PagedArray {
	PagedArrayPool<T> *page_pool = nullptr;
	T **page_data = nullptr;
	uint32_t page_table_size = 0; // Entries of page_data.
	uint32_t max_pages_used = 0; // Pages held.
	uint32_t page_size_shift = 0;
	uint32_t page_size_mask = 0;
	uint64_t count = 0;

	// Makes room for p_pages entries, doubling from one entry.
	bool _reserve_table(uint32_t p_pages) {
		if (p_pages <= page_table_size) {
			return true;
		}
		uint32_t new_size = page_table_size ? page_table_size : 1;
		while (new_size < p_pages) {
			new_size *= 2;
		}
		T **new_table = (T **)Memory::realloc_static(page_data, sizeof(T *) * new_size);
		if (new_table == nullptr) {
			return false;
		}
		page_data = new_table;
		page_table_size = new_size;
		return true;
	}

	void _reset(bool p_release_table) {
		if constexpr (!std::is_trivially_destructible_v<T>) {
			for (uint64_t i = 0; i < count; i++) {
				page_data[i >> page_size_shift][i & page_size_mask].~T();
			}
		}
		count = 0;
		for (uint32_t i = 0; i < max_pages_used; i++) {
			page_pool->free_page(page_data[i]);
		}
		max_pages_used = 0;
		if (p_release_table && page_data) {
			Memory::free_static(page_data);
			page_data = nullptr;
			page_table_size = 0;
		}
	}

public:
	_FORCE_INLINE_ const T &operator[](uint64_t p_index) const {
		CRASH_BAD_INDEX(p_index, count);
		return page_data[p_index >> page_size_shift][p_index & page_size_mask];
	}
	_FORCE_INLINE_ T &operator[](uint64_t p_index) {
		CRASH_BAD_INDEX(p_index, count);
		return page_data[p_index >> page_size_shift][p_index & page_size_mask];
	}

	_FORCE_INLINE_ uint64_t size() const { return count; }
	_FORCE_INLINE_ bool is_empty() const { return count == 0; }

	void push_back(const T &p_value) {
		const uint32_t remainder = count & page_size_mask;
		if (remainder == 0) {
			ERR_FAIL_NULL(page_pool);
			const uint32_t page = (uint32_t)(count >> page_size_shift);
			if (!_reserve_table(page + 1)) {
				return;
			}
			T *new_page = page_pool->alloc_page();
			if (new_page == nullptr) {
				return;
			}
			page_data[page] = new_page;
			max_pages_used++;
		}
		memnew_placement(&page_data[count >> page_size_shift][remainder], T(p_value));
		count++;
	}

	// Removes the last element; a page it leaves empty goes back to the pool.
	void pop_back() {
		ERR_FAIL_COND(count == 0);
		count--;
		const uint32_t remainder = count & page_size_mask;
		T *page = page_data[count >> page_size_shift];
		if constexpr (!std::is_trivially_destructible_v<T>) {
			page[remainder].~T();
		}
		if (remainder == 0) {
			page_pool->free_page(page);
			max_pages_used--;
		}
	}

	// Moves the last element into slot p_index.
	void remove_at_unordered(uint64_t p_index) {
		ERR_FAIL_INDEX(p_index, count);
		if (p_index != count - 1) {
			(*this)[p_index] = std::move((*this)[count - 1]);
		}
		pop_back();
	}

	// Gives every page back to the pool and leaves the array empty.
	void reset() { _reset(false); }

	// Binds an empty array to a pool and takes the pool's page size.
	void set_page_pool(PagedArrayPool<T> *p_page_pool) {
		ERR_FAIL_COND(max_pages_used > 0);
		page_pool = p_page_pool;
		page_size_mask = page_pool->get_page_size_mask();
		page_size_shift = get_shift_from_power_of_2(page_pool->get_page_size());
	}

	// Moves every element of p_array into this one; p_array ends empty. The
	// elements of this array's partly filled last page fill the free slots of
	// the new last page, so that only the last page stays partly filled.
	void merge_unordered(PagedArray<T> &p_array) {
		ERR_FAIL_COND(page_pool != p_array.page_pool);
		if (!_reserve_table(max_pages_used + p_array.max_pages_used)) {
			return;
		}

		const uint32_t remainder = count & page_size_mask;
		T *remainder_page = nullptr;
		if (remainder > 0) {
			max_pages_used--;
			remainder_page = page_data[max_pages_used];
			count -= remainder;
		}

		for (uint32_t i = 0; i < p_array.max_pages_used; i++) {
			page_data[max_pages_used + i] = p_array.page_data[i];
		}
		max_pages_used += p_array.max_pages_used;
		count += p_array.count;
		p_array.max_pages_used = 0;
		p_array.count = 0;

		if (remainder_page == nullptr) {
			return;
		}
		const uint32_t last_fill = count & page_size_mask;
		const uint32_t free_slots = last_fill ? page_size_mask + 1 - last_fill : 0;
		const uint32_t to_move = MIN(remainder, free_slots);
		if (to_move > 0) {
			T *last_page = page_data[max_pages_used - 1];
			for (uint32_t i = 0; i < to_move; i++) {
				T &src = remainder_page[remainder - to_move + i];
				memnew_placement(&last_page[last_fill + i], T(std::move(src)));
				if constexpr (!std::is_trivially_destructible_v<T>) {
					src.~T();
				}
			}
			count += to_move;
		}
		if (to_move == remainder) {
			page_pool->free_page(remainder_page);
		} else {
			// The new last page is full now: the rest stays in its page, which goes last.
			page_data[max_pages_used] = remainder_page;
			max_pages_used++;
			count += remainder - to_move;
		}
	}

	PagedArray() {}
	PagedArray(const PagedArray &) = delete;
	PagedArray &operator=(const PagedArray &) = delete;
	~PagedArray() { _reset(true); }
};
