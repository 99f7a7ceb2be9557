#pragma once

// The engine's value array: copy-on-write over `CowData`. Packed arrays that
// scripts see are vectors of their element types.

#include "core/templates/cowdata.h"
#include "core/templates/sort_array.h"

#include <initializer_list>

template <typename T>
class VectorWriteProxy {
public:
	_FORCE_INLINE_ T &operator[](typename CowData<T>::Size p_index) {
		CRASH_BAD_INDEX(p_index, ((Vector<T> *)(this))->_cowdata.size());
		return ((Vector<T> *)(this))->_cowdata.ptrw()[p_index];
	}
};

template <typename T>
class Vector {
	friend class VectorWriteProxy<T>;

public:
	VectorWriteProxy<T> write;
	typedef typename CowData<T>::Size Size;

private:
	CowData<T> _cowdata;

public:
	// Appends one element; true when the append failed.
	bool push_back(const T &p_elem) { return _cowdata.push_back(p_elem) != OK; }
	bool push_back(T &&p_elem) { return _cowdata.push_back(std::move(p_elem)) != OK; }
	_FORCE_INLINE_ bool append(const T &p_elem) { return push_back(p_elem); }
	_FORCE_INLINE_ bool append(T &&p_elem) { return push_back(std::move(p_elem)); }
	void append_array(const Vector<T> &p_other);

	_FORCE_INLINE_ bool has(const T &p_val) const { return find(p_val) != -1; }

	void fill(const T &p_elem);

	_FORCE_INLINE_ void remove_at(Size p_index) { _cowdata.remove_at(p_index); }
	// Removes the first element equal to the value; true when one was removed.
	_FORCE_INLINE_ bool erase(const T &p_val) {
		Size idx = find(p_val);
		return idx >= 0 && _cowdata.remove_at(idx) == OK;
	}

	_FORCE_INLINE_ T *ptrw() { return _cowdata.ptrw(); }
	_FORCE_INLINE_ const T *ptr() const { return _cowdata.ptr(); }
	_FORCE_INLINE_ Size size() const { return _cowdata.size(); }
	_FORCE_INLINE_ Size capacity() const { return _cowdata.capacity(); }
	_FORCE_INLINE_ bool is_empty() const { return _cowdata.is_empty(); }
	_FORCE_INLINE_ void clear() { _cowdata.clear(); }

	_FORCE_INLINE_ const T &get(Size p_index) const { return _cowdata.get(p_index); }
	_FORCE_INLINE_ T &get_m(Size p_index) { return _cowdata.get_m(p_index); }
	_FORCE_INLINE_ void set(Size p_index, const T &p_elem) { _cowdata.set(p_index, p_elem); }
	_FORCE_INLINE_ const T &operator[](Size p_index) const { return _cowdata.get(p_index); }

	_FORCE_INLINE_ Error resize(Size p_size) { return _cowdata.template resize<true>(p_size); }
	_FORCE_INLINE_ Error resize_initialized(Size p_size) { return _cowdata.template resize<true>(p_size); }
	_FORCE_INLINE_ Error resize_uninitialized(Size p_size) { return _cowdata.template resize<false>(p_size); }

	Error reserve(Size p_size) {
		ERR_FAIL_COND_V(p_size < 0, ERR_INVALID_PARAMETER);
		return _cowdata.reserve(p_size);
	}
	Error reserve_exact(Size p_size) {
		ERR_FAIL_COND_V(p_size < 0, ERR_INVALID_PARAMETER);
		return _cowdata.reserve_exact(p_size);
	}

	_FORCE_INLINE_ Error insert(Size p_pos, const T &p_val) { return _cowdata.insert(p_pos, p_val); }
	_FORCE_INLINE_ Error insert(Size p_pos, T &&p_val) { return _cowdata.insert(p_pos, std::move(p_val)); }

	_FORCE_INLINE_ Size find(const T &p_val, Size p_from = 0) const { return _cowdata.find(p_val, p_from); }
	_FORCE_INLINE_ Size rfind(const T &p_val, Size p_from = -1) const { return _cowdata.rfind(p_val, p_from); }
	_FORCE_INLINE_ Size count(const T &p_val) const { return _cowdata.count(p_val); }

	// Binary search in a sorted vector: with p_before the first position whose
	// element is not less than the value, else the first whose element is greater.
	Size bsearch(const T &p_value, bool p_before) const;

	Vector<T> slice(Size p_begin, Size p_end = CowData<T>::MAX_INT) const;

	_FORCE_INLINE_ Vector<T> duplicate() const { return *this; }

	bool operator==(const Vector<T> &p_arr) const {
		Size s = size();
		if (s != p_arr.size()) {
			return false;
		}
		const T *a = ptr();
		const T *b = p_arr.ptr();
		if (a == b) {
			return true;
		}
		for (Size i = 0; i < s; i++) {
			if (!(a[i] == b[i])) {
				return false;
			}
		}
		return true;
	}
	_FORCE_INLINE_ bool operator!=(const Vector<T> &p_arr) const { return !operator==(p_arr); }

	// Iteration. Mutable iteration makes the buffer unique first.
	_FORCE_INLINE_ T *begin() { return size() ? ptrw() : nullptr; }
	_FORCE_INLINE_ T *end() { return size() ? ptrw() + size() : nullptr; }
	_FORCE_INLINE_ const T *begin() const { return ptr(); }
	_FORCE_INLINE_ const T *end() const { return ptr() ? ptr() + size() : nullptr; }

	void operator=(const Vector &p_from) { _cowdata = p_from._cowdata; }
	void operator=(Vector &&p_from) { _cowdata = std::move(p_from._cowdata); }

	_FORCE_INLINE_ Vector() {}
	_FORCE_INLINE_ Vector(std::initializer_list<T> p_init) :
			_cowdata(p_init) {}
	_FORCE_INLINE_ Vector(const Vector &p_from) :
			_cowdata(p_from._cowdata) {}
	_FORCE_INLINE_ Vector(Vector &&p_from) :
			_cowdata(std::move(p_from._cowdata)) {}
	_FORCE_INLINE_ ~Vector() {}

	// Sorting in place by `<`, or by a comparator built from the given arguments;
	// a non-empty vector gets its own buffer first.
	void sort() { sort_custom<_DefaultComparator<T>>(); }
	template <typename Comparator, bool Validate = false, typename... Args>
	void sort_custom(Args &&...p_args) {
		const Size len = size();
		if (len == 0) {
			return;
		}
		T *data = ptrw();
		SortArray<T, Comparator, Validate> sorter(std::forward<Args>(p_args)...);
		sorter.sort(data, len);
	}

	// Reverses the order of the elements; a non-empty vector gets its own buffer first.
	void reverse() {
		const Size len = size();
		if (len == 0) {
			return;
		}
		T *p = ptrw();
		for (Size i = 0; i < len / 2; i++) {
			SWAP(p[i], p[len - 1 - i]);
		}
	}
};

template <typename T>
void Vector<T>::append_array(const Vector<T> &p_other) {
	const Size ds = p_other.size();
	if (ds == 0) {
		return;
	}
	// Keep the other buffer alive: it may be this one.
	const Vector<T> other = p_other;
	const Size bs = size();
	// A failed growth is reported by the resize and leaves this array as it was.
	if constexpr (std::is_trivially_copyable_v<T>) {
		if (resize_uninitialized(bs + ds) != OK) {
			return;
		}
		memcpy((void *)(ptrw() + bs), (const void *)other.ptr(), (size_t)ds * sizeof(T));
	} else {
		if (resize(bs + ds) != OK) {
			return;
		}
		T *w = ptrw();
		const T *r = other.ptr();
		for (Size i = 0; i < ds; ++i) {
			w[bs + i] = r[i];
		}
	}
}

template <typename T>
void Vector<T>::fill(const T &p_elem) {
	if (is_empty()) {
		return;
	}
	const T value = p_elem;
	T *p = ptrw();
	for (Size i = 0; i < size(); i++) {
		p[i] = value;
	}
}

template <typename T>
typename Vector<T>::Size Vector<T>::bsearch(const T &p_value, bool p_before) const {
	Size lo = 0;
	Size hi = size();
	const T *a = ptr();
	while (lo < hi) {
		const Size mid = (lo + hi) / 2;
		if (p_before ? (a[mid] < p_value) : !(p_value < a[mid])) {
			lo = mid + 1;
		} else {
			hi = mid;
		}
	}
	return lo;
}

template <typename T>
Vector<T> Vector<T>::slice(Size p_begin, Size p_end) const {
	Vector<T> result;
	const Size s = size();
	Size begin = CLAMP(p_begin, -s, s);
	if (begin < 0) {
		begin += s;
	}
	Size end = CLAMP(p_end, -s, s);
	if (end < 0) {
		end += s;
	}
	ERR_FAIL_COND_V(begin > end, result);
	const Size result_size = end - begin;
	if (result_size == 0) {
		return result;
	}
	// A failed allocation is reported by the resize; nothing is written then.
	if constexpr (std::is_trivially_copyable_v<T>) {
		if (result.resize_uninitialized(result_size) != OK) {
			return result;
		}
		memcpy((void *)result.ptrw(), (const void *)(ptr() + begin), (size_t)result_size * sizeof(T));
	} else {
		if (result.resize(result_size) != OK) {
			return result;
		}
		const T *r = ptr();
		T *w = result.ptrw();
		for (Size i = 0; i < result_size; ++i) {
			w[i] = r[begin + i];
		}
	}
	return result;
}

static_assert(sizeof(Vector<int>) == 16, "Vector is a write proxy word and a buffer pointer.");
