#pragma once

// Pool of elements addressed by ids. A request reuses the most recently freed
// id, or appends a zero-initialised element. Freed elements keep their
// contents, and memory is released only with the pool, so the size counts the
// freed elements too. Pointers to elements stay valid until the next request
// that appends.

#include "core/templates/local_vector.h"

template <typename T, typename U = uint32_t>
class PooledList {
	LocalVector<T, U> list;
	LocalVector<U, U> freelist;
	U _used_size = 0;

public:
	_FORCE_INLINE_ U size() const { return list.size(); }
	_FORCE_INLINE_ U used_size() const { return _used_size; }

	_FORCE_INLINE_ const T &operator[](U p_index) const { return list[p_index]; }
	_FORCE_INLINE_ T &operator[](U p_index) { return list[p_index]; }

	T *request(U &r_id) {
		_used_size++;
		if (freelist.size()) {
			const U new_size = freelist.size() - 1;
			r_id = freelist[new_size];
			freelist.resize(new_size);
			return &list[r_id];
		}
		r_id = list.size();
		list.push_back(T());
		return &list[r_id];
	}

	void free(const U &p_id) {
		ERR_FAIL_INDEX(p_id, list.size());
		// Checked before the id is listed: a double free must not hand one id out twice.
		ERR_FAIL_COND_MSG(!_used_size, "_used_size has become out of sync, have you double freed an item?");
		freelist.push_back(p_id);
		_used_size--;
	}
};
