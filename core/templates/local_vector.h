#pragma once

// A growable array owned by one place: no reference counting, no copy on
// write, a 32-bit index by default. Copying a local vector copies its elements.
//
// `force_trivial`: elements are neither constructed nor destroyed (plain bytes).
// `tight`: the capacity grows to exactly what is asked for.

#include "core/error/error_macros.h"
#include "core/os/memory.h"

#include <limits>

bool is_print_verbose_enabled();

template <typename T, typename U = uint32_t, bool force_trivial = false, bool tight = false>
class LocalVector {
	static_assert(std::is_unsigned_v<U>, "The index type of a local vector is unsigned.");

	static constexpr bool _trivial_construct = force_trivial || std::is_trivially_constructible_v<T>;
	static constexpr bool _trivial_destroy = force_trivial || std::is_trivially_destructible_v<T>;

	U count = 0;
	U capacity = 0;
	T *data = nullptr;

	// Room for one more element. The value to add is taken out first, since it
	// may live in the storage that is about to move.
	template <typename V>
	_NO_INLINE_ void _grow_and_push_back(V &&p_elem) {
		T value(std::forward<V>(p_elem));
		CRASH_COND_MSG(count == std::numeric_limits<U>::max(), "Local vector size overflow.");
		reserve(count + 1);
		memnew_placement(&data[count], T(std::move(value)));
		count++;
	}

public:
	_FORCE_INLINE_ T *ptr() { return data; }
	_FORCE_INLINE_ const T *ptr() const { return data; }
	_FORCE_INLINE_ U size() const { return count; }
	_FORCE_INLINE_ U get_capacity() const { return capacity; }
	_FORCE_INLINE_ bool is_empty() const { return count == 0; }

	// Reserves room for p_size elements; the capacity never shrinks.
	void reserve(U p_size) {
		if (p_size > capacity) {
			uint64_t new_capacity = p_size;
			if constexpr (!tight) {
				new_capacity = MAX(MAX((uint64_t)capacity + (((uint64_t)capacity + 1) >> 1), (uint64_t)p_size), (uint64_t)2);
			}
			capacity = (U)MIN(new_capacity, (uint64_t)std::numeric_limits<U>::max());
			data = (T *)Memory::realloc_static((void *)data, (size_t)capacity * sizeof(T));
			CRASH_COND_MSG(!data, "Out of memory");
		} else if (p_size < count && is_print_verbose_enabled()) {
			WARN_PRINT("reserve() called with a capacity smaller than the current size. This is likely a mistake.");
		}
	}

	_FORCE_INLINE_ void push_back(const T &p_elem) {
		if (count == capacity) [[unlikely]] {
			_grow_and_push_back(p_elem);
			return;
		}
		if constexpr (!_trivial_construct) {
			memnew_placement(&data[count], T(p_elem));
		} else {
			data[count] = p_elem;
		}
		count++;
	}

	_FORCE_INLINE_ void push_back(T &&p_elem) {
		if (count == capacity) [[unlikely]] {
			_grow_and_push_back(std::move(p_elem));
			return;
		}
		if constexpr (!_trivial_construct) {
			memnew_placement(&data[count], T(std::move(p_elem)));
		} else {
			data[count] = std::move(p_elem);
		}
		count++;
	}

	// Removes the element at p_index; later elements move down by one.
	void remove_at(U p_index) {
		ERR_FAIL_INDEX(p_index, count);
		count--;
		for (U i = p_index; i < count; i++) {
			data[i] = std::move(data[i + 1]);
		}
		if constexpr (!_trivial_destroy) {
			data[count].~T();
		}
	}

	// Removes the element at p_index; the last element fills the hole.
	void remove_at_unordered(U p_index) {
		ERR_FAIL_INDEX(p_index, count);
		count--;
		if (count > p_index) {
			data[p_index] = std::move(data[count]);
		}
		if constexpr (!_trivial_destroy) {
			data[count].~T();
		}
	}

	void insert(U p_pos, const T &p_val) {
		ERR_FAIL_INDEX(p_pos, count + 1);
		if (p_pos == count) {
			push_back(p_val);
			return;
		}
		// Copied first: p_val may live in this vector.
		T value(p_val);
		push_back(std::move(data[count - 1]));
		for (U i = count - 2; i > p_pos; i--) {
			data[i] = std::move(data[i - 1]);
		}
		data[p_pos] = std::move(value);
	}

	// Sets the size; new plain elements are not cleared, removed ones are destroyed.
	void resize(U p_size) {
		if (p_size < count) {
			if constexpr (!_trivial_destroy) {
				for (U i = p_size; i < count; i++) {
					data[i].~T();
				}
			}
			count = p_size;
		} else if (p_size > count) {
			reserve(p_size);
			if constexpr (!_trivial_construct) {
				for (U i = count; i < p_size; i++) {
					memnew_placement(&data[i], T);
				}
			}
			count = p_size;
		}
	}

	// Destroys the elements; the storage stays.
	void clear() { resize(0); }

	// Destroys the elements and frees the storage.
	void reset() {
		clear();
		if (data) {
			Memory::free_static((void *)data);
			data = nullptr;
			capacity = 0;
		}
	}

	_FORCE_INLINE_ T &operator[](U p_index) {
		CRASH_BAD_INDEX(p_index, count);
		return data[p_index];
	}

	_FORCE_INLINE_ const T &operator[](U p_index) const {
		CRASH_BAD_INDEX(p_index, count);
		return data[p_index];
	}

	_FORCE_INLINE_ T *begin() { return data; }
	_FORCE_INLINE_ T *end() { return data + count; }
	_FORCE_INLINE_ const T *begin() const { return data; }
	_FORCE_INLINE_ const T *end() const { return data + count; }

	LocalVector() {}

	LocalVector(const LocalVector &p_from) {
		reserve(p_from.size());
		for (U i = 0; i < p_from.count; i++) {
			push_back(p_from.data[i]);
		}
	}

	LocalVector(LocalVector &&p_from) :
			count(p_from.count), capacity(p_from.capacity), data(p_from.data) {
		p_from.count = 0;
		p_from.capacity = 0;
		p_from.data = nullptr;
	}

	LocalVector &operator=(const LocalVector &p_from) {
		if (this == &p_from) {
			return *this;
		}
		clear();
		reserve(p_from.size());
		for (U i = 0; i < p_from.count; i++) {
			push_back(p_from.data[i]);
		}
		return *this;
	}

	LocalVector &operator=(LocalVector &&p_from) {
		if (this == &p_from) {
			return *this;
		}
		reset();
		count = p_from.count;
		capacity = p_from.capacity;
		data = p_from.data;
		p_from.count = 0;
		p_from.capacity = 0;
		p_from.data = nullptr;
		return *this;
	}

	~LocalVector() { reset(); }
};
