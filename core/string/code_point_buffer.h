#pragma once

// A growing text written as code points straight into a String's buffer, for
// writers that build a whole text piece by piece (JSON, the text notation).
// The capacity doubles, so appending stays linear. A String appended to an
// empty buffer is kept as it is (shared, not copied) until something follows.

#include "core/string/ustring.h"

#include <cstring>

class CodePointBuffer {
	String text;
	String adopted;
	char32_t *data = nullptr;
	int64_t size = 0;
	int64_t capacity = 0;
	int64_t min_capacity = 64;

	_NO_INLINE_ void _grow(int64_t p_min) {
		const String first = adopted;
		const int64_t first_len = first.length();
		adopted = String();
		p_min += first_len;
		int64_t new_capacity = MAX(capacity * 2, min_capacity);
		while (new_capacity < p_min) {
			new_capacity *= 2;
		}
		text.resize_uninitialized(new_capacity + 1);
		data = text.ptrw();
		capacity = new_capacity;
		if (first_len > 0) {
			memcpy(data, first.ptr(), first_len * sizeof(char32_t));
			size = first_len;
		}
	}

public:
	explicit CodePointBuffer(int64_t p_min_capacity = 64) :
			min_capacity(p_min_capacity) {}
	CodePointBuffer(const CodePointBuffer &) = delete;
	CodePointBuffer &operator=(const CodePointBuffer &) = delete;

	// Room for p_count more code points at the end; commit() what was written.
	_FORCE_INLINE_ char32_t *room(int64_t p_count) {
		if (size + p_count > capacity) [[unlikely]] {
			_grow(size + p_count);
		}
		return data + size;
	}
	_FORCE_INLINE_ void commit(int64_t p_count) { size += p_count; }

	_FORCE_INLINE_ void append(char32_t p_char) {
		*room(1) = p_char;
		size++;
	}
	void append(const char *p_ascii, int64_t p_len) {
		char32_t *dst = room(p_len);
		for (int64_t i = 0; i < p_len; i++) {
			dst[i] = (uint8_t)p_ascii[i];
		}
		size += p_len;
	}
	template <size_t N>
	_FORCE_INLINE_ void append(const char (&p_ascii)[N]) {
		append(p_ascii, (int64_t)N - 1);
	}
	void append(const String &p_text) {
		const int64_t len = p_text.length();
		if (len == 0) {
			return;
		}
		if (capacity == 0 && adopted.is_empty()) {
			adopted = p_text;
			return;
		}
		memcpy(room(len), p_text.ptr(), len * sizeof(char32_t));
		size += len;
	}

	// The collected text, which the buffer then forgets.
	String take() {
		if (!adopted.is_empty()) {
			// Nothing followed it (anything that did moved it into the buffer).
			String result = std::move(adopted);
			adopted = String();
			return result;
		}
		if (size == 0) {
			return String();
		}
		text.resize_uninitialized(size + 1);
		text.ptrw()[size] = 0;
		String result = std::move(text);
		text = String();
		data = nullptr;
		size = 0;
		capacity = 0;
		return result;
	}
};
