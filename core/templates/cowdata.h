#pragma once

// Shared, reference-counted element buffer with copy on write.
//
// The buffer is one block from the memory layer: three 64-bit words (reference
// count, capacity, size) followed by the elements. `_ptr` points at the first
// element, or is null for the empty array. Elements must be relocatable with
// their bytes (every engine value type is), since a unique buffer grows and
// shrinks with the allocator's reallocation.

#include "core/error/error_list.h"
#include "core/error/error_macros.h"
#include "core/os/memory.h"

#include <atomic>
#include <initializer_list>

bool is_print_verbose_enabled();

template <typename T>
class Vector;
class String;
template <typename T>
class CharStringT;
template <typename T, typename V>
class VMap;

template <typename T>
class CowData {
	template <typename TV>
	friend class Vector;
	friend class String;
	template <typename TS>
	friend class CharStringT;
	template <typename TV, typename VV>
	friend class VMap;

public:
	typedef int64_t Size;
	typedef uint64_t USize;
	static constexpr USize MAX_INT = INT64_MAX;

private:
	// Header layout, in bytes before the first element.
	static constexpr size_t REF_COUNT_OFFSET = 0;
	static constexpr size_t CAPACITY_OFFSET = 8;
	static constexpr size_t SIZE_OFFSET = 16;
	static constexpr size_t DATA_OFFSET = 24;

	mutable T *_ptr = nullptr;

	_FORCE_INLINE_ std::atomic<USize> *_get_refcount() const {
		return reinterpret_cast<std::atomic<USize> *>(reinterpret_cast<uint8_t *>(_ptr) - DATA_OFFSET + REF_COUNT_OFFSET);
	}
	_FORCE_INLINE_ USize *_get_capacity() const {
		return reinterpret_cast<USize *>(reinterpret_cast<uint8_t *>(_ptr) - DATA_OFFSET + CAPACITY_OFFSET);
	}
	_FORCE_INLINE_ USize *_get_size() const {
		return reinterpret_cast<USize *>(reinterpret_cast<uint8_t *>(_ptr) - DATA_OFFSET + SIZE_OFFSET);
	}
	_FORCE_INLINE_ static uint8_t *_block_of(T *p_ptr) {
		return reinterpret_cast<uint8_t *>(p_ptr) - DATA_OFFSET;
	}

	// Byte count of a block holding p_capacity elements; false when it cannot be represented.
	_FORCE_INLINE_ static bool _block_bytes(USize p_capacity, size_t &r_bytes) {
		if (p_capacity > (SIZE_MAX - DATA_OFFSET) / sizeof(T)) {
			return false;
		}
		r_bytes = DATA_OFFSET + p_capacity * sizeof(T);
		return true;
	}

	_FORCE_INLINE_ static USize _grow_capacity(USize p_capacity, USize p_size) {
		return MAX(MAX(p_capacity + ((p_capacity + 1) >> 1), p_size), (USize)2);
	}
	// Capacity after shrinking to p_size: kept unless the size fell below a quarter.
	_FORCE_INLINE_ static USize _shrink_capacity(USize p_capacity, USize p_size) {
		if (p_size < (p_capacity >> 2)) {
			return p_size + ((p_size + 1) >> 1);
		}
		return p_capacity;
	}

	Error _alloc_exact(USize p_capacity);
	Error _realloc_exact(USize p_capacity);
	Error _copy_to_new_buffer(USize p_capacity, USize p_head, USize p_gap, USize p_tail);

	static bool _take_ref(T *p_ptr);
	void _ref(const CowData &p_from);
	void _unref();
	static void _release(T *p_ptr);
	_FORCE_INLINE_ bool _is_unique() const { return _get_refcount()->load(std::memory_order_acquire) == 1; }

	template <bool p_initialize>
	void _construct_range(T *p_start, USize p_count);
	void _destroy_range(T *p_start, USize p_count);

public:
	void operator=(const CowData<T> &p_from) { _ref(p_from); }
	void operator=(CowData<T> &&p_from) {
		if (_ptr == p_from._ptr) {
			return;
		}
		_unref();
		_ptr = p_from._ptr;
		p_from._ptr = nullptr;
	}

	_FORCE_INLINE_ T *ptrw() {
		CRASH_COND(_copy_on_write());
		return _ptr;
	}
	_FORCE_INLINE_ const T *ptr() const { return _ptr; }

	_FORCE_INLINE_ Size size() const { return _ptr ? (Size)*_get_size() : 0; }
	_FORCE_INLINE_ Size capacity() const { return _ptr ? (Size)*_get_capacity() : 0; }
	_FORCE_INLINE_ USize refcount() const { return _ptr ? _get_refcount()->load(std::memory_order_acquire) : 0; }

	_FORCE_INLINE_ void clear() { _unref(); }
	_FORCE_INLINE_ bool is_empty() const { return _ptr == nullptr || *_get_size() == 0; }

	_FORCE_INLINE_ void set(Size p_index, const T &p_elem) {
		ERR_FAIL_INDEX(p_index, size());
		CRASH_COND(_copy_on_write());
		_ptr[p_index] = p_elem;
	}

	_FORCE_INLINE_ T &get_m(Size p_index) {
		CRASH_BAD_INDEX(p_index, size());
		CRASH_COND(_copy_on_write());
		return _ptr[p_index];
	}

	_FORCE_INLINE_ const T &get(Size p_index) const {
		CRASH_BAD_INDEX(p_index, size());
		return _ptr[p_index];
	}

	template <bool p_initialize = true>
	Error resize(Size p_size);
	_FORCE_INLINE_ Error resize_initialized(Size p_size) { return resize<true>(p_size); }
	_FORCE_INLINE_ Error resize_uninitialized(Size p_size) { return resize<false>(p_size); }

	Error reserve(Size p_min_capacity);
	Error reserve_exact(Size p_capacity);

	// Removes one element: OK, ERR_INVALID_PARAMETER for an index outside the
	// array, ERR_OUT_OF_MEMORY when a shared buffer could not be copied (the
	// array is then unchanged).
	Error remove_at(Size p_index);
	Error insert(Size p_pos, const T &p_val);
	Error insert(Size p_pos, T &&p_val);
	// Appending to an unshared buffer with room left constructs in place; the
	// value may then live in this buffer, as nothing moves. Anything else
	// (no buffer, a shared one, growth) goes through insert().
	_FORCE_INLINE_ Error push_back(const T &p_val) {
		if (_ptr != nullptr) {
			USize *count = _get_size();
			if (*count < *_get_capacity() && _is_unique()) [[likely]] {
				new (&_ptr[*count]) T(p_val);
				++*count;
				return OK;
			}
		}
		return insert(size(), p_val);
	}
	_FORCE_INLINE_ Error push_back(T &&p_val) {
		if (_ptr != nullptr) {
			USize *count = _get_size();
			if (*count < *_get_capacity() && _is_unique()) [[likely]] {
				new (&_ptr[*count]) T(std::move(p_val));
				++*count;
				return OK;
			}
		}
		return insert(size(), std::move(p_val));
	}

	Size find(const T &p_val, Size p_from = 0) const;
	Size rfind(const T &p_val, Size p_from = -1) const;
	Size count(const T &p_val) const;

	Error _copy_on_write();

	_FORCE_INLINE_ CowData() {}
	_FORCE_INLINE_ ~CowData() { _unref(); }
	_FORCE_INLINE_ CowData(const CowData<T> &p_from) { _ref(p_from); }
	_FORCE_INLINE_ CowData(CowData<T> &&p_from) {
		_ptr = p_from._ptr;
		p_from._ptr = nullptr;
	}
	CowData(std::initializer_list<T> p_init);
};

template <typename T>
Error CowData<T>::_alloc_exact(USize p_capacity) {
	static_assert(alignof(T) <= 8, "Elements start 24 bytes into a block aligned to 8.");
	size_t bytes = 0;
	uint8_t *mem_new = nullptr;
	if (_block_bytes(p_capacity, bytes)) {
		mem_new = (uint8_t *)Memory::alloc_static(bytes, false);
	}
	ERR_FAIL_NULL_V(mem_new, ERR_OUT_OF_MEMORY);
	new (mem_new + REF_COUNT_OFFSET) std::atomic<USize>();
	reinterpret_cast<std::atomic<USize> *>(mem_new + REF_COUNT_OFFSET)->store(1, std::memory_order_release);
	*reinterpret_cast<USize *>(mem_new + CAPACITY_OFFSET) = p_capacity;
	*reinterpret_cast<USize *>(mem_new + SIZE_OFFSET) = 0;
	_ptr = reinterpret_cast<T *>(mem_new + DATA_OFFSET);
	return OK;
}

template <typename T>
Error CowData<T>::_realloc_exact(USize p_capacity) {
	size_t bytes = 0;
	uint8_t *mem_new = nullptr;
	if (_block_bytes(p_capacity, bytes)) {
		mem_new = (uint8_t *)Memory::realloc_static(_block_of(_ptr), bytes, false);
	}
	ERR_FAIL_NULL_V(mem_new, ERR_OUT_OF_MEMORY);
	_ptr = reinterpret_cast<T *>(mem_new + DATA_OFFSET);
	*_get_capacity() = p_capacity;
	return OK;
}

template <typename T>
Error CowData<T>::_copy_to_new_buffer(USize p_capacity, USize p_head, USize p_gap, USize p_tail) {
	T *old_ptr = _ptr;
	_ptr = nullptr;
	Error err = _alloc_exact(p_capacity);
	if (err != OK) {
		_ptr = old_ptr;
		return err;
	}
	USize old_size = old_ptr ? *reinterpret_cast<USize *>(_block_of(old_ptr) + SIZE_OFFSET) : 0;
	if constexpr (std::is_trivially_copyable_v<T>) {
		if (p_head) {
			memcpy((void *)_ptr, (const void *)old_ptr, p_head * sizeof(T));
		}
		if (p_tail) {
			memcpy((void *)(_ptr + p_head + p_gap), (const void *)(old_ptr + old_size - p_tail), p_tail * sizeof(T));
		}
	} else {
		for (USize i = 0; i < p_head; i++) {
			new (&_ptr[i]) T(old_ptr[i]);
		}
		for (USize i = 0; i < p_tail; i++) {
			new (&_ptr[p_head + p_gap + i]) T(old_ptr[old_size - p_tail + i]);
		}
	}
	*_get_size() = p_head + p_gap + p_tail;
	_release(old_ptr);
	return OK;
}

template <typename T>
bool CowData<T>::_take_ref(T *p_ptr) {
	std::atomic<USize> *rc = reinterpret_cast<std::atomic<USize> *>(_block_of(p_ptr) + REF_COUNT_OFFSET);
	USize count = rc->load(std::memory_order_acquire);
	while (true) {
		if (count == 0) {
			return false; // Being freed by its last owner: not revived.
		}
		if (rc->compare_exchange_weak(count, count + 1, std::memory_order_acq_rel, std::memory_order_acquire)) {
			return true;
		}
	}
}

template <typename T>
void CowData<T>::_ref(const CowData &p_from) {
	T *from = p_from._ptr;
	if (_ptr == from) {
		return;
	}
	// Take the new reference before dropping the old one: the source may live in our own buffer.
	if (from && !_take_ref(from)) {
		from = nullptr;
	}
	_unref();
	_ptr = from;
}

template <typename T>
void CowData<T>::_release(T *p_ptr) {
	if (p_ptr == nullptr) {
		return;
	}
	std::atomic<USize> *rc = reinterpret_cast<std::atomic<USize> *>(_block_of(p_ptr) + REF_COUNT_OFFSET);
	if (rc->fetch_sub(1, std::memory_order_acq_rel) != 1) {
		return;
	}
	if constexpr (!std::is_trivially_destructible_v<T>) {
		USize count = *reinterpret_cast<USize *>(_block_of(p_ptr) + SIZE_OFFSET);
		for (USize i = 0; i < count; i++) {
			p_ptr[i].~T();
		}
	}
	Memory::free_static(_block_of(p_ptr), false);
}

template <typename T>
void CowData<T>::_unref() {
	T *p = _ptr;
	_ptr = nullptr;
	_release(p);
}

template <typename T>
template <bool p_initialize>
void CowData<T>::_construct_range(T *p_start, USize p_count) {
	if constexpr (std::is_trivially_constructible_v<T>) {
		if constexpr (p_initialize) {
			memset((void *)p_start, 0, p_count * sizeof(T));
		}
	} else {
		for (USize i = 0; i < p_count; i++) {
			new (&p_start[i]) T();
		}
	}
}

template <typename T>
void CowData<T>::_destroy_range(T *p_start, USize p_count) {
	if constexpr (!std::is_trivially_destructible_v<T>) {
		for (USize i = 0; i < p_count; i++) {
			p_start[i].~T();
		}
	}
}

template <typename T>
Error CowData<T>::_copy_on_write() {
	if (_ptr == nullptr || _is_unique()) {
		return OK;
	}
	USize cur_size = *_get_size();
	return _copy_to_new_buffer(*_get_capacity(), cur_size, 0, 0);
}

template <typename T>
template <bool p_initialize>
Error CowData<T>::resize(Size p_size) {
	ERR_FAIL_COND_V(p_size < 0, ERR_INVALID_PARAMETER);

	const USize cur_size = (USize)size();
	const USize new_size = (USize)p_size;
	if (new_size == cur_size) {
		return OK;
	}

	if (new_size > cur_size) {
		if (_ptr == nullptr) {
			Error err = _alloc_exact(MAX(new_size, (USize)2));
			if (err != OK) {
				return err;
			}
		} else if (_is_unique()) {
			const USize cap = *_get_capacity();
			if (new_size > cap) {
				Error err = _realloc_exact(_grow_capacity(cap, new_size));
				if (err != OK) {
					return err;
				}
			}
		} else {
			const USize cap = *_get_capacity();
			Error err = _copy_to_new_buffer(new_size <= cap ? cap : _grow_capacity(cap, new_size), cur_size, 0, 0);
			if (err != OK) {
				return err;
			}
		}
		_construct_range<p_initialize>(_ptr + cur_size, new_size - cur_size);
		*_get_size() = new_size;
		return OK;
	}

	// Shrinking.
	if (new_size == 0) {
		_unref();
		return OK;
	}
	const USize cap = *_get_capacity();
	const USize new_cap = _shrink_capacity(cap, new_size);
	if (_is_unique()) {
		_destroy_range(_ptr + new_size, cur_size - new_size);
		*_get_size() = new_size;
		if (new_cap != cap) {
			// A failed reallocation to less room is reported and keeps the larger block.
			(void)_realloc_exact(new_cap);
		}
		return OK;
	}
	return _copy_to_new_buffer(new_cap, new_size, 0, 0);
}

template <typename T>
Error CowData<T>::reserve(Size p_min_capacity) {
	ERR_FAIL_COND_V(p_min_capacity < 0, ERR_INVALID_PARAMETER);
	if (p_min_capacity < size()) {
		if (is_print_verbose_enabled()) {
			WARN_PRINT("reserve() called with a capacity smaller than the current size. This is likely a mistake.");
		}
		return OK;
	}
	const USize cap = (USize)capacity();
	const USize want = (USize)p_min_capacity;
	if (want <= cap) {
		return OK;
	}
	const USize new_cap = _grow_capacity(cap, want);
	if (_ptr == nullptr) {
		return _alloc_exact(new_cap);
	}
	if (_is_unique()) {
		return _realloc_exact(new_cap);
	}
	return _copy_to_new_buffer(new_cap, *_get_size(), 0, 0);
}

template <typename T>
Error CowData<T>::reserve_exact(Size p_capacity) {
	ERR_FAIL_COND_V(p_capacity < 0, ERR_INVALID_PARAMETER);
	if (p_capacity < size()) {
		if (is_print_verbose_enabled()) {
			WARN_PRINT("reserve() called with a capacity smaller than the current size. This is likely a mistake.");
		}
		return OK;
	}
	const USize cap = (USize)capacity();
	const USize want = (USize)p_capacity;
	if (want <= cap) {
		return OK;
	}
	if (_ptr == nullptr) {
		return _alloc_exact(want);
	}
	if (_is_unique()) {
		return _realloc_exact(want);
	}
	return _copy_to_new_buffer(want, *_get_size(), 0, 0);
}

template <typename T>
Error CowData<T>::remove_at(Size p_index) {
	const Size prev_size = size();
	ERR_FAIL_INDEX_V(p_index, prev_size, ERR_INVALID_PARAMETER);

	if (prev_size == 1) {
		_unref();
		return OK;
	}

	const USize index = (USize)p_index;
	const USize new_size = (USize)prev_size - 1;
	const USize cap = *_get_capacity();
	const USize new_cap = _shrink_capacity(cap, new_size);

	if (_is_unique()) {
		if constexpr (std::is_trivially_copyable_v<T>) {
			memmove((void *)(_ptr + index), (const void *)(_ptr + index + 1), (new_size - index) * sizeof(T));
		} else {
			for (USize i = index; i < new_size; i++) {
				_ptr[i] = std::move(_ptr[i + 1]);
			}
			_ptr[new_size].~T();
		}
		*_get_size() = new_size;
		if (new_cap != cap) {
			// As in resize: the larger block is kept when the smaller one cannot be had.
			(void)_realloc_exact(new_cap);
		}
		return OK;
	}

	// The copy leaves the shared buffer to its other holders; when it cannot be
	// allocated the report is printed and this array keeps it unchanged.
	return _copy_to_new_buffer(new_cap, index, 0, new_size - index);
}

template <typename T>
Error CowData<T>::insert(Size p_pos, const T &p_val) {
	// Copy first: the value may live in this buffer, which may move.
	T tmp(p_val);
	return insert(p_pos, std::move(tmp));
}

template <typename T>
Error CowData<T>::insert(Size p_pos, T &&p_val) {
	const Size new_size = size() + 1;
	ERR_FAIL_INDEX_V(p_pos, new_size, ERR_INVALID_PARAMETER);

	const USize pos = (USize)p_pos;
	const USize cur_size = (USize)new_size - 1;

	if (_ptr == nullptr) {
		Error err = _alloc_exact(2);
		if (err != OK) {
			return err;
		}
		new (&_ptr[0]) T(std::move(p_val));
		*_get_size() = 1;
		return OK;
	}

	const USize cap = *_get_capacity();
	if (_is_unique()) {
		if (cur_size + 1 > cap) {
			Error err = _realloc_exact(_grow_capacity(cap, cur_size + 1));
			if (err != OK) {
				return err;
			}
		}
		if constexpr (std::is_trivially_copyable_v<T>) {
			memmove((void *)(_ptr + pos + 1), (const void *)(_ptr + pos), (cur_size - pos) * sizeof(T));
			new (&_ptr[pos]) T(std::move(p_val));
		} else {
			if (pos == cur_size) {
				new (&_ptr[pos]) T(std::move(p_val));
			} else {
				new (&_ptr[cur_size]) T(std::move(_ptr[cur_size - 1]));
				for (USize i = cur_size - 1; i > pos; i--) {
					_ptr[i] = std::move(_ptr[i - 1]);
				}
				_ptr[pos] = std::move(p_val);
			}
		}
		*_get_size() = cur_size + 1;
		return OK;
	}

	Error err = _copy_to_new_buffer(cur_size + 1 <= cap ? cap : _grow_capacity(cap, cur_size + 1), pos, 1, cur_size - pos);
	if (err != OK) {
		return err;
	}
	new (&_ptr[pos]) T(std::move(p_val));
	return OK;
}

template <typename T>
typename CowData<T>::Size CowData<T>::find(const T &p_val, Size p_from) const {
	const Size s = size();
	if (p_from < 0) {
		p_from += s;
	}
	if (p_from < 0 || p_from >= s) {
		return -1;
	}
	for (Size i = p_from; i < s; i++) {
		if (_ptr[i] == p_val) {
			return i;
		}
	}
	return -1;
}

template <typename T>
typename CowData<T>::Size CowData<T>::rfind(const T &p_val, Size p_from) const {
	const Size s = size();
	if (p_from < 0) {
		p_from += s;
	}
	if (p_from < 0 || p_from >= s) {
		return -1;
	}
	for (Size i = p_from; i >= 0; i--) {
		if (_ptr[i] == p_val) {
			return i;
		}
	}
	return -1;
}

template <typename T>
typename CowData<T>::Size CowData<T>::count(const T &p_val) const {
	Size amount = 0;
	const Size s = size();
	for (Size i = 0; i < s; i++) {
		if (_ptr[i] == p_val) {
			amount++;
		}
	}
	return amount;
}

template <typename T>
CowData<T>::CowData(std::initializer_list<T> p_init) {
	if (p_init.size() == 0) {
		return;
	}
	CRASH_COND(_alloc_exact(p_init.size()));
	USize i = 0;
	for (const T &element : p_init) {
		new (&_ptr[i++]) T(element);
	}
	*_get_size() = p_init.size();
}
