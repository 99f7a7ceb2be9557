#include "core/string/string_builder.h"

#include "core/error/error_macros.h"

// Room for one more entry: doubling from 16, so that joins of many short
// pieces reallocate a few times rather than at every half-again step.
template <typename T>
static _FORCE_INLINE_ void _make_room(LocalVector<T> &r_vector) {
	const uint32_t capacity = r_vector.get_capacity();
	if (r_vector.size() == capacity) [[unlikely]] {
		r_vector.reserve(capacity < 8 ? 16 : (capacity > UINT32_MAX / 2 ? UINT32_MAX : capacity * 2));
	}
}

void StringBuilder::append(const String &p_string) {
	const int len = p_string.length();
	if (len == 0) {
		return;
	}
	// The joined text must stay within a String's length.
	ERR_FAIL_COND_MSG((int64_t)string_length + len > INT32_MAX, "The joined text would be too long.");
	_make_room(strings);
	_make_room(appended_strings);
	strings.push_back(p_string);
	appended_strings.push_back(-1);
	string_length += len;
}

void StringBuilder::append(const char *p_cstring) {
	const size_t len = strlen(p_cstring);
	ERR_FAIL_COND_MSG((int64_t)string_length + (int64_t)len > INT32_MAX, "The joined text would be too long.");
	_make_room(c_strings);
	_make_room(appended_strings);
	c_strings.push_back(p_cstring);
	appended_strings.push_back((int32_t)len);
	string_length += (int32_t)len;
}

String StringBuilder::as_string() const {
	if (string_length == 0) {
		return String();
	}

	String result;
	if (result.resize_uninitialized((int64_t)string_length + 1) != OK) {
		return String();
	}
	char32_t *dst = result.ptrw();

	uint32_t string_elem = 0;
	uint32_t c_string_elem = 0;
	const String *string_pieces = strings.ptr();
	const char *const *c_string_pieces = c_strings.ptr();
	for (int32_t entry : appended_strings) {
		if (entry == -1) {
			const String &piece = string_pieces[string_elem++];
			memcpy(dst, piece.ptr(), piece.length() * sizeof(char32_t));
			dst += piece.length();
		} else {
			const uint8_t *src = (const uint8_t *)c_string_pieces[c_string_elem++];
			for (int32_t i = 0; i < entry; i++) {
				*dst++ = src[i];
			}
		}
	}
	*dst = 0;
	return result;
}
