#pragma once

// Read view of contiguous values: a pointer to the first (null for none) and a count.

#include "core/typedefs.h"

template <typename T>
class Span {
	const T *_ptr = nullptr;
	uint64_t _len = 0;

public:
	_FORCE_INLINE_ constexpr const T *ptr() const { return _ptr; }
	_FORCE_INLINE_ constexpr uint64_t size() const { return _len; }
	_FORCE_INLINE_ constexpr bool is_empty() const { return _len == 0; }
	_FORCE_INLINE_ constexpr const T &operator[](uint64_t p_idx) const { return _ptr[p_idx]; }

	_FORCE_INLINE_ constexpr const T *begin() const { return _ptr; }
	_FORCE_INLINE_ constexpr const T *end() const { return _ptr + _len; }

	constexpr Span() = default;
	constexpr Span(const T *p_ptr, uint64_t p_len) :
			_ptr(p_ptr), _len(p_ptr ? p_len : 0) {}
};
