#pragma once

// A `PagedArray` kept grouped by bin number: the elements of bin 0 come first,
// then those of bin 1, and so on; the order within a bin is not kept. Moving an
// element between bins swaps it across the bin boundaries, so every move costs
// one swap per bin crossed. `_update_idx` is called for every element whose
// index changes, the inserted one included.

#include "core/templates/paged_array.h"

template <typename T>
class BinSortedArray {
	PagedArray<T> array;
	// End (one past the last index) of each bin; starts with one empty bin.
	uint64_t *bin_limits = nullptr;
	uint64_t bin_count = 0;
	uint64_t bin_limits_capacity = 0;

	bool _add_bins(uint64_t p_count) {
		if (p_count > bin_limits_capacity) {
			uint64_t new_capacity = bin_limits_capacity ? bin_limits_capacity : 1;
			while (new_capacity < p_count) {
				new_capacity *= 2;
			}
			uint64_t *new_limits = (uint64_t *)Memory::realloc_static(bin_limits, sizeof(uint64_t) * new_capacity);
			if (new_limits == nullptr) {
				return false;
			}
			bin_limits = new_limits;
			bin_limits_capacity = new_capacity;
		}
		const uint64_t end = array.size();
		while (bin_count < p_count) {
			bin_limits[bin_count++] = end;
		}
		return true;
	}

	_FORCE_INLINE_ uint64_t _bin_start(uint64_t p_bin) const { return p_bin == 0 ? 0 : bin_limits[p_bin - 1]; }

	// Bin of the element at p_idx (p_idx below the last limit).
	uint64_t _bin_of(uint64_t p_idx) const {
		uint64_t lo = 0;
		uint64_t hi = bin_count - 1;
		while (lo < hi) {
			const uint64_t mid = (lo + hi) / 2;
			if (bin_limits[mid] > p_idx) {
				hi = mid;
			} else {
				lo = mid + 1;
			}
		}
		return lo;
	}

	void _swap(uint64_t p_a, uint64_t p_b) {
		SWAP(array[p_a], array[p_b]);
		_update_idx(array[p_a], p_a);
		_update_idx(array[p_b], p_b);
	}

	// Moves the element at p_idx from p_from_bin to p_to_bin; returns its new index.
	uint64_t _move(uint64_t p_idx, uint64_t p_from_bin, uint64_t p_to_bin) {
		uint64_t idx = p_idx;
		if (p_to_bin < p_from_bin) {
			// Down: become the first element of each bin, then join the bin below.
			for (uint64_t b = p_from_bin; b > p_to_bin; b--) {
				const uint64_t start = _bin_start(b);
				if (idx != start) {
					_swap(idx, start);
					idx = start;
				}
				bin_limits[b - 1]++;
			}
		} else {
			// Up: become the last element of each bin, then join the bin above.
			for (uint64_t b = p_from_bin; b < p_to_bin; b++) {
				const uint64_t last = bin_limits[b] - 1;
				if (idx != last) {
					_swap(idx, last);
					idx = last;
				}
				bin_limits[b]--;
			}
		}
		return idx;
	}

protected:
	// Called whenever an element takes a new index.
	virtual void _update_idx(T &p_element, uint64_t p_idx) {}

public:
	_FORCE_INLINE_ uint64_t size() const { return array.size(); }
	_FORCE_INLINE_ T &operator[](uint64_t p_index) { return array[p_index]; }
	_FORCE_INLINE_ const T &operator[](uint64_t p_index) const { return array[p_index]; }

	void set_page_pool(PagedArrayPool<T> *p_page_pool) { array.set_page_pool(p_page_pool); }

	// Adds the value to bin p_bin; returns its index.
	uint64_t insert(const T &p_value, uint64_t p_bin) {
		const uint64_t old_size = array.size();
		array.push_back(p_value);
		ERR_FAIL_COND_V(array.size() == old_size, (uint64_t)-1);
		const uint64_t idx = old_size;
		// The new element joins the last bin, then moves down.
		bin_limits[bin_count - 1]++;
		_update_idx(array[idx], idx);
		if (p_bin >= bin_count) {
			if (!_add_bins(p_bin + 1)) {
				return idx;
			}
			// The new bins start empty after the element; move it up into its bin.
			return _move(idx, _bin_of(idx), p_bin);
		}
		return _move(idx, bin_count - 1, p_bin);
	}

	// Moves the element at p_idx into bin p_bin; returns its new index.
	uint64_t move(uint64_t p_idx, uint64_t p_bin) {
		ERR_FAIL_INDEX_V(p_idx, array.size(), -1);
		if (p_bin >= bin_count && !_add_bins(p_bin + 1)) {
			return p_idx;
		}
		return _move(p_idx, _bin_of(p_idx), p_bin);
	}

	// Removes the element at p_idx; another element may take its index.
	void remove_at(uint64_t p_idx) {
		ERR_FAIL_INDEX(p_idx, array.size());
		const uint64_t new_idx = _move(p_idx, _bin_of(p_idx), bin_count - 1);
		const uint64_t last = array.size() - 1;
		if (new_idx != last) {
			array[new_idx] = std::move(array[last]);
			_update_idx(array[new_idx], new_idx);
		}
		array.pop_back();
		bin_limits[bin_count - 1]--;
	}

	_FORCE_INLINE_ uint64_t get_bin_count() const { return bin_count; }

	uint64_t get_bin_start(uint64_t p_bin) const {
		ERR_FAIL_COND_V(p_bin >= get_bin_count(), ~0U);
		return _bin_start(p_bin);
	}

	uint64_t get_bin_size(uint64_t p_bin) const {
		ERR_FAIL_COND_V(p_bin >= get_bin_count(), 0);
		return bin_limits[p_bin] - _bin_start(p_bin);
	}

	BinSortedArray() {
		_add_bins(1);
	}
	BinSortedArray(const BinSortedArray &) = delete;
	BinSortedArray &operator=(const BinSortedArray &) = delete;

	virtual ~BinSortedArray() {
		array.reset();
		if (bin_limits) {
			Memory::free_static(bin_limits);
		}
	}
};
