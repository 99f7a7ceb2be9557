#pragma once

// Set kept as a sorted vector: ascending by `<`, without duplicates. Lookups
// are binary searches; insertion and erasure move the later elements.

#include "core/templates/vector.h"

template <typename T>
class VSet {
	Vector<T> _data;

	// First position whose element is not less than p_val; r_exact tells whether it equals p_val.
	int64_t _find(const T &p_val, bool &r_exact) const {
		const T *a = _data.ptr();
		int64_t lo = 0;
		int64_t hi = _data.size();
		while (lo < hi) {
			const int64_t mid = (lo + hi) / 2;
			if (a[mid] < p_val) {
				lo = mid + 1;
			} else {
				hi = mid;
			}
		}
		r_exact = lo < _data.size() && !(p_val < a[lo]);
		return lo;
	}

public:
	void insert(const T &p_val) {
		bool exact;
		const int64_t pos = _find(p_val, exact);
		if (!exact) {
			_data.insert(pos, p_val);
		}
	}

	bool has(const T &p_val) const { return find(p_val) != -1; }

	void erase(const T &p_val) {
		const int64_t pos = find(p_val);
		if (pos != -1) {
			_data.remove_at(pos);
		}
	}

	// Index of the value, or -1.
	int64_t find(const T &p_val) const {
		bool exact;
		const int64_t pos = _find(p_val, exact);
		return exact ? pos : -1;
	}

	_FORCE_INLINE_ bool is_empty() const { return _data.is_empty(); }
	_FORCE_INLINE_ int64_t size() const { return _data.size(); }
	_FORCE_INLINE_ void clear() { _data.clear(); }
	_FORCE_INLINE_ const T &operator[](int64_t p_index) const { return _data[p_index]; }
};
