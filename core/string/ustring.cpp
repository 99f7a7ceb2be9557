#include "core/string/ustring.h"

#include "core/string/print_string.h"
#include "core/variant/variant.h"

#include <cwchar>

const char32_t String::_null = 0;

template <>
const char CharStringT<char>::_null = 0;
template <>
const char16_t CharStringT<char16_t>::_null = 0;

/*************************************************************************/
/*  CharStringT                                                          */
/*************************************************************************/

template <typename T>
bool CharStringT<T>::operator<(const CharStringT<T> &p_other) const {
	const T *a = get_data();
	const T *b = p_other.get_data();
	while (true) {
		if (*a == 0 && *b == 0) {
			return false;
		}
		if (*a == 0) {
			return true;
		}
		if (*b == 0) {
			return false;
		}
		if (*a != *b) {
			return (std::make_unsigned_t<T>)*a < (std::make_unsigned_t<T>)*b;
		}
		a++;
		b++;
	}
}

template <typename T>
CharStringT<T> &CharStringT<T>::operator+=(T p_char) {
	const int64_t len = length();
	if (_cowdata.resize_uninitialized(len + 2) != OK) {
		return *this;
	}
	T *dst = ptrw();
	dst[len] = p_char;
	dst[len + 1] = 0;
	return *this;
}

template <typename T>
void CharStringT<T>::copy_from(const T *p_cstr, int64_t p_length) {
	if (!p_cstr) {
		_cowdata.resize_uninitialized(0);
		return;
	}
	int64_t len = 0;
	if (p_length < 0) {
		while (p_cstr[len]) {
			len++;
		}
	} else {
		while (len < p_length && p_cstr[len]) {
			len++;
		}
	}
	if (len == 0) {
		_cowdata.resize_uninitialized(0);
		return;
	}
	if (_cowdata.resize_uninitialized(len + 1) != OK) {
		return;
	}
	T *dst = _cowdata.ptrw();
	memcpy(dst, p_cstr, len * sizeof(T));
	dst[len] = 0;
}

template class CharStringT<char>;
template class CharStringT<char16_t>;

/*************************************************************************/
/*  Reports                                                              */
/*************************************************************************/

void print_unicode_error(const String &p_message, bool p_critical) {
	if (p_critical) {
		print_error(vformat(String::utf8("Unicode parsing error, some characters were replaced with \xEF\xBF\xBD (U+FFFD): %s"), p_message));
	} else {
		print_error(vformat("Unicode parsing error: %s", p_message));
	}
}

/*************************************************************************/
/*  Construction and appending                                           */
/*************************************************************************/

String::String(const char *p_cstr, int64_t p_clip_to_len) {
	if (!p_cstr) {
		return;
	}
	int64_t len = 0;
	while ((p_clip_to_len < 0 || len < p_clip_to_len) && p_cstr[len]) {
		len++;
	}
	append_latin1(p_cstr, len);
}

String::String(const char32_t *p_str) {
	if (!p_str) {
		return;
	}
	int64_t len = 0;
	while (p_str[len]) {
		len++;
	}
	append_utf32(p_str, len);
}

String::String(const char32_t *p_str, int64_t p_clip_to_len) {
	if (!p_str) {
		return;
	}
	int64_t len = 0;
	while ((p_clip_to_len < 0 || len < p_clip_to_len) && p_str[len]) {
		len++;
	}
	append_utf32(p_str, len);
}

void String::operator=(const char *p_str) {
	String tmp(p_str);
	*this = std::move(tmp);
}

void String::operator=(const wchar_t *p_str) {
	String tmp(p_str);
	*this = std::move(tmp);
}

void String::operator=(const char32_t *p_str) {
	String tmp(p_str);
	*this = std::move(tmp);
}

String String::latin1(const char *p_latin1, int64_t p_len) {
	String ret;
	if (p_latin1) {
		ret.append_latin1(p_latin1, p_len < 0 ? (int64_t)strlen(p_latin1) : p_len);
	}
	return ret;
}

String String::utf8(const char *p_utf8, int64_t p_len) {
	String ret;
	ret.append_utf8(p_utf8, p_len);
	return ret;
}

String String::utf16(const char16_t *p_utf16, int64_t p_len) {
	String ret;
	ret.append_utf16(p_utf16, p_len, true);
	return ret;
}

String String::utf32(const char32_t *p_utf32, int64_t p_len) {
	if (p_len < 0) {
		return String(p_utf32);
	}
	String ret;
	ret.append_utf32(p_utf32, p_len);
	return ret;
}

String String::chr(char32_t p_char) {
	String ret;
	ret.append_utf32(&p_char, 1);
	return ret;
}

void String::append_latin1(const char *p_cstr, int64_t p_length) {
	if (p_length <= 0 || p_cstr == nullptr) {
		return;
	}
	const int64_t old_len = length();
	// An append that cannot grow the buffer leaves the text unchanged.
	if (resize_uninitialized(old_len + p_length + 1) != OK) {
		return;
	}
	char32_t *dst = ptrw() + old_len;
	for (int64_t i = 0; i < p_length; i++) {
		const uint8_t c = (uint8_t)p_cstr[i];
		if (c == 0) [[unlikely]] {
			print_unicode_error("Unexpected NUL character", true);
			dst[i] = _replacement_char;
		} else {
			dst[i] = c;
		}
	}
	dst[p_length] = 0;
}

Error String::append_utf32(const char32_t *p_cstr, int64_t p_length) {
	if (p_length <= 0 || p_cstr == nullptr) {
		return OK;
	}
	const int64_t old_len = length();
	if (resize_uninitialized(old_len + p_length + 1) != OK) {
		return ERR_OUT_OF_MEMORY;
	}
	Error result = OK;
	char32_t *dst = ptrw() + old_len;
	for (int64_t i = 0; i < p_length; i++) {
		const char32_t c = p_cstr[i];
		if (c == 0) [[unlikely]] {
			print_unicode_error("Unexpected NUL character", true);
			dst[i] = _replacement_char;
			result = ERR_PARSE_ERROR;
		} else if (c >= 0xd800 && c <= 0xdfff) [[unlikely]] {
			print_unicode_error(vformat("Unpaired surrogate (%x)", (uint32_t)c), true);
			dst[i] = _replacement_char;
			result = ERR_PARSE_ERROR;
		} else if (c > 0x10ffff) [[unlikely]] {
			print_unicode_error(vformat("Invalid unicode codepoint (%x)", (uint32_t)c), true);
			dst[i] = _replacement_char;
			result = ERR_PARSE_ERROR;
		} else {
			dst[i] = c;
		}
	}
	dst[p_length] = 0;
	return result;
}

void String::append_wstring(const wchar_t *p_str) {
	if (!p_str) {
		return;
	}
	static_assert(sizeof(wchar_t) == sizeof(char32_t), "wchar_t holds UTF-32 here.");
	append_utf32((const char32_t *)p_str, (int64_t)wcslen(p_str));
}

String &String::operator+=(const String &p_str) {
	if (is_empty()) {
		// Appending to an empty string shares the other's buffer.
		if (_cowdata._ptr != p_str._cowdata._ptr) {
			*this = p_str;
		}
		return *this;
	}
	const int64_t rhs_len = p_str.length();
	if (rhs_len == 0) {
		return *this;
	}
	// Keep the other buffer alive: it may be this string's own.
	const String rhs = p_str;
	const int64_t lhs_len = length();
	if (resize_uninitialized(lhs_len + rhs_len + 1) != OK) {
		return *this;
	}
	char32_t *dst = ptrw();
	memcpy(dst + lhs_len, rhs.ptr(), rhs_len * sizeof(char32_t));
	dst[lhs_len + rhs_len] = 0;
	return *this;
}

String &String::operator+=(const char *p_str) {
	if (p_str) {
		append_latin1(p_str, (int64_t)strlen(p_str));
	}
	return *this;
}

String &String::operator+=(const wchar_t *p_str) {
	String tmp;
	tmp.append_wstring(p_str);
	*this += tmp;
	return *this;
}

String &String::operator+=(char32_t p_char) {
	append_utf32(&p_char, 1);
	return *this;
}

String String::operator+(const String &p_str) const {
	String res = *this;
	res += p_str;
	return res;
}

String String::operator+(const char *p_str) const {
	String res = *this;
	res += p_str;
	return res;
}

String String::operator+(char32_t p_char) const {
	String res = *this;
	res += p_char;
	return res;
}

String operator+(const char *p_chr, const String &p_str) {
	String tmp = p_chr;
	tmp += p_str;
	return tmp;
}

String operator+(const wchar_t *p_chr, const String &p_str) {
	String tmp = p_chr;
	tmp += p_str;
	return tmp;
}

String operator+(char32_t p_chr, const String &p_str) {
	return (String::chr(p_chr) + p_str);
}

/*************************************************************************/
/*  Comparison                                                           */
/*************************************************************************/

bool String::operator==(const String &p_str) const {
	const int len = length();
	if (len != p_str.length()) {
		return false;
	}
	if (len == 0) {
		return true;
	}
	return memcmp(ptr(), p_str.ptr(), len * sizeof(char32_t)) == 0;
}

bool String::operator!=(const String &p_str) const {
	return !(*this == p_str);
}

bool String::operator==(const char *p_str) const {
	const int64_t len = (int64_t)strlen(p_str);
	if (len != length()) {
		return false;
	}
	const char32_t *a = get_data();
	for (int64_t i = 0; i < len; i++) {
		if (a[i] != (char32_t)(uint8_t)p_str[i]) {
			return false;
		}
	}
	return true;
}

bool String::operator!=(const char *p_str) const {
	return !(*this == p_str);
}

bool String::operator==(const wchar_t *p_str) const {
	const int64_t len = (int64_t)wcslen(p_str);
	if (len != length()) {
		return false;
	}
	return len == 0 || memcmp(ptr(), p_str, len * sizeof(char32_t)) == 0;
}

bool String::operator!=(const wchar_t *p_str) const {
	return !(*this == p_str);
}

bool String::operator==(const StrRange &p_str_range) const {
	const int64_t len = p_str_range.len;
	if (len != length()) {
		return false;
	}
	return len == 0 || memcmp(ptr(), p_str_range.c_str, len * sizeof(char32_t)) == 0;
}

bool operator==(const char *p_chr, const String &p_str) {
	return p_str == p_chr;
}

bool operator==(const wchar_t *p_chr, const String &p_str) {
	return p_str == p_chr;
}

bool operator!=(const char *p_chr, const String &p_str) {
	return !(p_str == p_chr);
}

bool operator!=(const wchar_t *p_chr, const String &p_str) {
	return !(p_str == p_chr);
}

bool String::operator<(const String &p_str) const {
	const char32_t *a = get_data();
	const char32_t *b = p_str.get_data();
	const int la = length();
	const int lb = p_str.length();
	const int n = MIN(la, lb);
	for (int i = 0; i < n; i++) {
		if (a[i] != b[i]) {
			return (uint32_t)a[i] < (uint32_t)b[i];
		}
	}
	return la < lb;
}

bool String::operator<=(const String &p_str) const {
	return !(p_str < *this);
}

bool String::operator>(const String &p_str) const {
	return p_str < *this;
}

bool String::operator>=(const String &p_str) const {
	return !(*this < p_str);
}

/*************************************************************************/
/*  Hashing                                                              */
/*************************************************************************/

uint32_t String::hash() const {
	uint32_t hashv = 5381;
	const char32_t *chr = get_data();
	uint32_t c;
	while ((c = *chr++)) {
		hashv = ((hashv << 5) + hashv) + c; // hash * 33 + c
	}
	return hashv;
}

uint64_t String::hash64() const {
	uint64_t hashv = 5381;
	const char32_t *chr = get_data();
	uint64_t c;
	while ((c = *chr++)) {
		hashv = ((hashv << 5) + hashv) + c;
	}
	return hashv;
}

uint32_t String::hash(const char *p_cstr) {
	uint32_t hashv = 5381;
	uint32_t c;
	while ((c = (uint8_t)*p_cstr++)) {
		hashv = ((hashv << 5) + hashv) + c;
	}
	return hashv;
}

uint32_t String::hash(const char *p_cstr, int p_len) {
	uint32_t hashv = 5381;
	for (int i = 0; i < p_len; i++) {
		hashv = ((hashv << 5) + hashv) + (uint8_t)p_cstr[i];
	}
	return hashv;
}

uint32_t String::hash(const wchar_t *p_cstr) {
	return hash((const char32_t *)p_cstr);
}

uint32_t String::hash(const char32_t *p_cstr) {
	uint32_t hashv = 5381;
	uint32_t c;
	while ((c = *p_cstr++)) {
		hashv = ((hashv << 5) + hashv) + c;
	}
	return hashv;
}

uint32_t String::hash(const char32_t *p_cstr, int p_len) {
	uint32_t hashv = 5381;
	for (int i = 0; i < p_len; i++) {
		hashv = ((hashv << 5) + hashv) + p_cstr[i];
	}
	return hashv;
}

/*************************************************************************/
/*  Basic queries                                                        */
/*************************************************************************/

String String::substr(int p_from, int p_chars) const {
	const int len = length();
	if (p_chars == -1) {
		p_chars = len - p_from;
	}
	if (is_empty() || p_from < 0 || p_from >= len || p_chars <= 0) {
		return String();
	}
	const int taken = ((int64_t)p_from + p_chars <= len) ? p_chars : len - p_from;
	if (p_from == 0 && taken >= len) {
		return *this;
	}
	String s;
	s.append_utf32(get_data() + p_from, taken);
	return s;
}

int String::find(const char *p_str, int p_from) const {
	if (!p_str) {
		return -1;
	}
	const int n = (int)strlen(p_str);
	const int limit = length() - n;
	if (p_from < 0) {
		p_from += limit + 1;
	}
	if (n == 0 || p_from < 0 || p_from > limit) {
		return -1;
	}
	const char32_t *src = get_data();
	for (int i = p_from; i <= limit; i++) {
		int j = 0;
		while (j < n && src[i + j] == (char32_t)(uint8_t)p_str[j]) {
			j++;
		}
		if (j == n) {
			return i;
		}
	}
	return -1;
}

// Makes a negative p_from count from the end; false when it lies outside
// the string.
static _FORCE_INLINE_ bool _char_search_start(int p_len, int &r_from) {
	if (r_from < 0) {
		r_from += p_len;
	}
	return r_from >= 0 && r_from < p_len;
}

int String::find_char(char32_t p_char, int p_from) const {
	const int len = length();
	if (!_char_search_start(len, p_from)) {
		return -1;
	}
	const char32_t *src = get_data();
	for (int i = p_from; i < len; i++) {
		if (src[i] == p_char) {
			return i;
		}
	}
	return -1;
}

int String::rfind_char(char32_t p_char, int p_from) const {
	const int len = length();
	if (!_char_search_start(len, p_from)) {
		return -1;
	}
	const char32_t *src = get_data();
	for (int i = p_from; i >= 0; i--) {
		if (src[i] == p_char) {
			return i;
		}
	}
	return -1;
}

bool String::begins_with(const char *p_string) const {
	if (!p_string) {
		return false;
	}
	const int len = length();
	if (len == 0) {
		return *p_string == 0;
	}
	const char32_t *src = get_data();
	int i = 0;
	while (*p_string && i < len) {
		if (src[i] != (char32_t)(uint8_t)*p_string) {
			return false;
		}
		i++;
		p_string++;
	}
	return *p_string == 0;
}

String String::quote(const String &p_quote) const {
	return p_quote + *this + p_quote;
}

String String::unquote() const {
	if (!is_enclosed_in_quotes()) {
		return *this;
	}
	return substr(1, length() - 2);
}
