#pragma once

// In-place introspective sort and selection over an array, by a strict
// "less than" comparator; only that comparator is ever evaluated.
//
// The sort partitions ranges of more than 16 elements around a median of three,
// falls back to heap sort when its depth budget runs out, and leaves the small
// ranges to one final insertion pass. It is not stable; a range of at most 16
// elements is insertion-sorted only and keeps equivalent elements in order.
//
// No step reads or writes outside the range, also for an order that is not a
// strict weak order (NaN): the partition scans stop at the pivot's position and
// the insertion scans at the range's first element. The validating form reports
// an inconsistent comparator (one that answers differently for the same pair).

#include "core/error/error_macros.h"

#include <type_traits>
#include <utility>

template <typename T>
struct _DefaultComparator {
	_FORCE_INLINE_ bool operator()(const T &p_a, const T &p_b) const { return p_a < p_b; }
};

#define SORT_ARRAY_BAD_COMPARE_TEXT "bad comparison function; sorting will be broken"

template <typename T, typename Comparator = _DefaultComparator<T>, bool Validate = false>
class SortArray {
	static constexpr int64_t INTROSORT_THRESHOLD = 16;

public:
	Comparator compare;

	// floor(log2(n)) for n >= 1.
	static inline int64_t bitlog(int64_t p_n) {
		int64_t k = 0;
		while (p_n != 1) {
			p_n >>= 1;
			k++;
		}
		return k;
	}

	// Index of the median of the elements at p_first, p_middle and p_last.
	inline int64_t median_of_3_index(const T *p_array, int64_t p_first, int64_t p_middle, int64_t p_last) const {
		const T &a = p_array[p_first];
		const T &b = p_array[p_middle];
		const T &c = p_array[p_last];
		if (compare(a, b)) {
			if (compare(b, c)) {
				return p_middle;
			} else if (compare(a, c)) {
				return p_last;
			}
			return p_first;
		}
		if (compare(a, c)) {
			return p_first;
		} else if (compare(b, c)) {
			return p_last;
		}
		return p_middle;
	}

	// Hoare partition of [p_first, p_last) around the element at p_pivot; returns the cut.
	// The pivot is read where it currently lies; its first position bounds both scans.
	inline int64_t partitioner(int64_t p_first, int64_t p_last, int64_t p_pivot, T *p_array) const {
		const int64_t unmodified_first = p_first;
		const int64_t unmodified_last = p_last;
		int64_t pivot_at = p_pivot;
		while (true) {
			while (p_first != p_pivot && compare(p_array[p_first], p_array[pivot_at])) {
				if constexpr (Validate) {
					if (p_first == unmodified_last - 1) [[unlikely]] {
						ERR_PRINT(SORT_ARRAY_BAD_COMPARE_TEXT);
						break;
					}
				}
				p_first++;
			}
			p_last--;
			while (p_last != p_pivot && compare(p_array[pivot_at], p_array[p_last])) {
				if constexpr (Validate) {
					if (p_last == unmodified_first) [[unlikely]] {
						ERR_PRINT(SORT_ARRAY_BAD_COMPARE_TEXT);
						break;
					}
				}
				p_last--;
			}
			if (!(p_first < p_last)) {
				return p_first;
			}
			if (pivot_at == p_first) {
				pivot_at = p_last;
			} else if (pivot_at == p_last) {
				pivot_at = p_first;
			}
			SWAP(p_array[p_first], p_array[p_last]);
			p_first++;
		}
	}

	// Sifts p_value into the max-heap [p_first, p_first + p_len) from the hole at p_top.
	inline void adjust_heap(int64_t p_first, int64_t p_top, int64_t p_len, T p_value, T *p_array) const {
		T *heap = p_array + p_first;
		int64_t hole = p_top;
		int64_t child = 2 * hole + 2;
		while (child < p_len) {
			if (compare(heap[child], heap[child - 1])) {
				child--;
			}
			heap[hole] = std::move(heap[child]);
			hole = child;
			child = 2 * hole + 2;
		}
		if (child == p_len) {
			heap[hole] = std::move(heap[child - 1]);
			hole = child - 1;
		}
		int64_t parent = (hole - 1) / 2;
		while (hole > p_top && compare(heap[parent], p_value)) {
			heap[hole] = std::move(heap[parent]);
			hole = parent;
			parent = (hole - 1) / 2;
		}
		heap[hole] = std::move(p_value);
	}

	inline void make_heap(int64_t p_first, int64_t p_last, T *p_array) const {
		const int64_t len = p_last - p_first;
		if (len < 2) {
			return;
		}
		for (int64_t parent = (len - 2) / 2; parent >= 0; parent--) {
			adjust_heap(p_first, parent, len, std::move(p_array[p_first + parent]), p_array);
		}
	}

	inline void heap_sort(int64_t p_first, int64_t p_last, T *p_array) const {
		make_heap(p_first, p_last, p_array);
		for (int64_t len = p_last - p_first; len > 1; len--) {
			T value = std::move(p_array[p_first + len - 1]);
			p_array[p_first + len - 1] = std::move(p_array[p_first]);
			adjust_heap(p_first, 0, len - 1, std::move(value), p_array);
		}
	}

	// Partition loop; ranges of at most 16 elements are left for the final insertion pass.
	inline void introsort(int64_t p_first, int64_t p_last, T *p_array, int64_t p_max_depth) const {
		while (p_last - p_first > INTROSORT_THRESHOLD) {
			if (p_max_depth == 0) {
				heap_sort(p_first, p_last, p_array);
				return;
			}
			p_max_depth--;
			const int64_t cut = partitioner(p_first, p_last, median_of_3_index(p_array, p_first, p_first + (p_last - p_first) / 2, p_last - 1), p_array);
			introsort(cut, p_last, p_array, p_max_depth);
			p_last = cut;
		}
	}

	// Inserts p_value, taken from p_last, into the sorted elements before it. The
	// scan stops at p_first, which a consistent order never reaches.
	inline void unguarded_linear_insert(int64_t p_first, int64_t p_last, T p_value, T *p_array) const {
		int64_t next = p_last - 1;
		while (compare(p_value, p_array[next])) {
			p_array[p_last] = std::move(p_array[next]);
			p_last = next;
			if (next == p_first) [[unlikely]] {
				if constexpr (Validate) {
					ERR_PRINT(SORT_ARRAY_BAD_COMPARE_TEXT);
				}
				break;
			}
			next--;
		}
		p_array[p_last] = std::move(p_value);
	}

	inline void linear_insert(int64_t p_first, int64_t p_last, T *p_array) const {
		T value = std::move(p_array[p_last]);
		if (compare(value, p_array[p_first])) {
			for (int64_t i = p_last; i > p_first; i--) {
				p_array[i] = std::move(p_array[i - 1]);
			}
			p_array[p_first] = std::move(value);
		} else {
			unguarded_linear_insert(p_first, p_last, std::move(value), p_array);
		}
	}

	inline void insertion_sort(int64_t p_first, int64_t p_last, T *p_array) const {
		if (p_first == p_last) {
			return;
		}
		for (int64_t i = p_first + 1; i != p_last; i++) {
			linear_insert(p_first, i, p_array);
		}
	}

	inline void final_insertion_sort(int64_t p_first, int64_t p_last, T *p_array) const {
		if (p_last - p_first > INTROSORT_THRESHOLD) {
			insertion_sort(p_first, p_first + INTROSORT_THRESHOLD, p_array);
			for (int64_t i = p_first + INTROSORT_THRESHOLD; i < p_last; i++) {
				unguarded_linear_insert(p_first, i, std::move(p_array[i]), p_array);
			}
		} else {
			insertion_sort(p_first, p_last, p_array);
		}
	}

	inline void sort_range(int64_t p_first, int64_t p_last, T *p_array) const {
		if (p_first == p_last) {
			return;
		}
		introsort(p_first, p_last, p_array, bitlog(p_last - p_first) * 2);
		final_insertion_sort(p_first, p_last, p_array);
	}

	inline void sort(T *p_array, int64_t p_len) const {
		sort_range(0, p_len, p_array);
	}

	// Heap selection: afterwards [p_first, p_middle) holds the smallest elements,
	// with the greatest of them at p_first.
	inline void partial_select(int64_t p_first, int64_t p_middle, int64_t p_last, T *p_array) const {
		make_heap(p_first, p_middle, p_array);
		for (int64_t i = p_middle; i < p_last; i++) {
			if (compare(p_array[i], p_array[p_first])) {
				T value = std::move(p_array[i]);
				p_array[i] = std::move(p_array[p_first]);
				adjust_heap(p_first, 0, p_middle - p_first, std::move(value), p_array);
			}
		}
	}

	inline void introselect(int64_t p_first, int64_t p_nth, int64_t p_last, T *p_array, int64_t p_max_depth) const {
		while (p_last - p_first > 3) {
			if (p_max_depth == 0) {
				partial_select(p_first, p_nth + 1, p_last, p_array);
				SWAP(p_array[p_first], p_array[p_nth]);
				return;
			}
			p_max_depth--;
			const int64_t cut = partitioner(p_first, p_last, median_of_3_index(p_array, p_first, p_first + (p_last - p_first) / 2, p_last - 1), p_array);
			if (cut <= p_nth) {
				p_first = cut;
			} else {
				p_last = cut;
			}
		}
		insertion_sort(p_first, p_last, p_array);
	}

	// Puts at p_nth the element that a full sort would put there; nothing before
	// it is greater and nothing after it is smaller.
	inline void nth_element(int64_t p_first, int64_t p_last, int64_t p_nth, T *p_array) const {
		if (p_first == p_last || p_nth == p_last) {
			return;
		}
		introselect(p_first, p_nth, p_last, p_array, bitlog(p_last - p_first) * 2);
	}

	SortArray() = default;
	// Builds the comparator from the given arguments: through its constructor,
	// or member by member for an aggregate (which not every compiler accepts in
	// parentheses).
	template <typename... Args>
	explicit SortArray(Args &&...p_args) :
			compare(_make_comparator(std::forward<Args>(p_args)...)) {}

private:
	template <typename... Args>
	static Comparator _make_comparator(Args &&...p_args) {
		if constexpr (std::is_constructible_v<Comparator, Args &&...>) {
			return Comparator(std::forward<Args>(p_args)...);
		} else {
			return Comparator{ std::forward<Args>(p_args)... };
		}
	}
};
