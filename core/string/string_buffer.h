#pragma once

// A growable text buffer: short text stays in an inline area, longer text
// moves to a heap String whose size grows in powers of two.

#include "core/string/print_string.h"
#include "core/string/ustring.h"

template <int SHORT_BUFFER_SIZE = 64>
class StringBuffer {
	char32_t short_buffer[SHORT_BUFFER_SIZE];
	String buffer;
	int string_length = 0;

	_FORCE_INLINE_ char32_t *current_buffer_ptr() {
		return buffer.size() == 0 ? short_buffer : buffer.ptrw();
	}

public:
	StringBuffer &append(char32_t p_char) {
		reserve(string_length + 2);
		current_buffer_ptr()[string_length++] = p_char;
		return *this;
	}

	StringBuffer &operator+=(char32_t p_char) { return append(p_char); }

	StringBuffer &reserve(int p_size) {
		if (p_size < string_length && is_print_verbose_enabled()) {
			WARN_PRINT("reserve() called with a capacity smaller than the current size. This is likely a mistake.");
		}
		if (p_size <= SHORT_BUFFER_SIZE || p_size <= buffer.size()) {
			return *this;
		}
		bool need_copy = string_length > 0 && buffer.size() == 0;
		buffer.resize_uninitialized(next_power_of_2((uint32_t)p_size));
		if (need_copy) {
			memcpy(buffer.ptrw(), short_buffer, string_length * sizeof(char32_t));
		}
		return *this;
	}

	int length() const { return string_length; }
	const char32_t *ptr() const { return buffer.size() ? buffer.ptr() : short_buffer; }

	String as_string() {
		current_buffer_ptr()[string_length] = 0;
		if (buffer.size() == 0) {
			return String(short_buffer);
		}
		buffer.resize_uninitialized(string_length + 1);
		return buffer;
	}

	double as_double() {
		current_buffer_ptr()[string_length] = 0;
		return String::to_float(current_buffer_ptr());
	}

	int64_t as_int() {
		current_buffer_ptr()[string_length] = 0;
		return String::to_int(current_buffer_ptr(), string_length, false);
	}
};
