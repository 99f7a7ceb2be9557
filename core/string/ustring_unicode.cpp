// Conversions between String code points and byte encodings: UTF-8, UTF-16,
// ASCII/Latin-1 and the byte arrays that scripts see.

#include "core/string/ustring.h"

#include "core/os/os.h"
#include "core/string/print_string.h"
#include "core/variant/variant.h"

static constexpr char32_t _replacement = 0xfffd;

/*************************************************************************/
/*  UTF-8                                                                */
/*************************************************************************/

Error String::append_utf8(const char *p_utf8, int64_t p_len) {
	if (!p_utf8) {
		return ERR_INVALID_DATA;
	}
	const uint8_t *src = (const uint8_t *)p_utf8;

	if ((uint32_t)p_len > 2) {
		// Skip a byte order mark.
		if (src[0] == 0xef && src[1] == 0xbb && src[2] == 0xbf) {
			src += 3;
			if (p_len >= 0) {
				p_len -= 3;
			}
		}
	}
	if (p_len < 0) {
		p_len = (int64_t)strlen((const char *)src);
	}

	const int64_t old_len = length();
	if (resize_uninitialized(old_len + p_len + 1) != OK) {
		return ERR_OUT_OF_MEMORY;
	}
	char32_t *dst_start = ptrw() + old_len;
	char32_t *dst = dst_start;
	bool replaced = false;
	bool dropped = false;

	const uint8_t *ptrtmp = src;
	const uint8_t *ptr_end = src + p_len;
	// A malformed sequence: reported, written as U+FFFD, and p_skip bytes
	// passed over.
	const auto reject = [&](const String &p_message, int p_skip, bool p_critical = false) __attribute__((always_inline)) {
		print_unicode_error(p_message, p_critical);
		*dst++ = _replacement;
		replaced = true;
		ptrtmp += p_skip;
	};
	while (ptrtmp < ptr_end) {
		const uint8_t c = *ptrtmp;
		if (c == 0) {
			// A zero byte ends the text. Zero padding after it is expected
			// (fixed-size fields); anything else after it is lost, so say so.
			for (const uint8_t *rest = ptrtmp + 1; rest < ptr_end; rest++) {
				if (*rest) {
					dropped = true;
					print_unicode_error("Unexpected NUL character", false);
					break;
				}
			}
			break;
		}
		const int64_t left = ptr_end - ptrtmp;
		const uint8_t b1 = left > 1 ? ptrtmp[1] : 0;
		const uint8_t b2 = left > 2 ? ptrtmp[2] : 0;
		const uint8_t b3 = left > 3 ? ptrtmp[3] : 0;

		if (c < 0x80) {
			*dst++ = c;
			ptrtmp++;
		} else if (c >= 0xc0 && c <= 0xdf) {
			if (left < 2) {
				reject(vformat("Missing %x UTF-8 continuation byte", c), 1, true);
			} else if (b1 < 0x80 || b1 > 0xbf) {
				reject(vformat("Byte %x is not a correct continuation byte after %x", b1, c), 1);
			} else if (c == 0xc0 || c == 0xc1) {
				reject(vformat("Overlong encoding (%x %x)", c, b1), 1);
			} else {
				*dst++ = ((char32_t)(c & 0x1f) << 6) | (b1 & 0x3f);
				ptrtmp += 2;
			}
		} else if (c >= 0xe0 && c <= 0xef) {
			const uint8_t lo = c == 0xe0 ? 0xa0 : 0x80;
			const uint8_t hi = c == 0xed ? 0x9f : 0xbf;
			if (b1 == 0) {
				reject(vformat("Missing %x UTF-8 continuation byte", c), 1, true);
			} else if (b1 < lo || b1 > hi) {
				reject(vformat("Byte %x is not a correct continuation byte after %x", b1, c), 1);
			} else if (b2 != 0 && (b2 < 0x80 || b2 > 0xbf)) {
				reject(vformat("Byte %x is not a correct continuation byte after %x %x", b2, c, b1), 2);
			} else if (b2 == 0) {
				reject(vformat("Missing %x %x UTF-8 continuation byte", c, b1), 1, true);
			} else {
				*dst++ = ((char32_t)(c & 0x0f) << 12) | ((char32_t)(b1 & 0x3f) << 6) | (b2 & 0x3f);
				ptrtmp += 3;
			}
		} else if (c >= 0xf0 && c <= 0xf7) {
			const uint8_t lo = c == 0xf0 ? 0x90 : 0x80;
			const uint8_t hi = c == 0xf4 ? 0x8f : 0xbf;
			if (b1 == 0) {
				reject(vformat("Missing %x UTF-8 continuation byte", c), 1, true);
			} else if (b1 < lo || b1 > hi) {
				reject(vformat("Byte %x is not a correct continuation byte after %x", b1, c), 1);
			} else if (b2 == 0) {
				reject(vformat("Missing %x %x UTF-8 continuation byte", c, b1), 1, true);
			} else if (b2 < 0x80 || b2 > 0xbf) {
				reject(vformat("Byte %x is not a correct continuation byte after %x %x", b2, c, b1), 2);
			} else if (b3 == 0) {
				reject(vformat("Missing %x %x %x UTF-8 continuation byte", c, b1, b2), 1, true);
			} else if (b3 < 0x80 || b3 > 0xbf) {
				reject(vformat("Byte %x is not a correct continuation byte after %x %x %x", b3, c, b1, b2), 3);
			} else {
				const uint32_t value = ((uint32_t)(c & 0x07) << 18) | ((uint32_t)(b1 & 0x3f) << 12) | ((uint32_t)(b2 & 0x3f) << 6) | (b3 & 0x3f);
				if (value > 0x10ffff) {
					reject(vformat("Invalid unicode codepoint (%d)", value), 1, true);
				} else {
					*dst++ = value;
					ptrtmp += 4;
				}
			}
		} else {
			reject(vformat("Invalid UTF-8 leading byte (%x)", c), 1, true);
		}
	}

	*dst = 0;
	resize_uninitialized(old_len + (dst - dst_start) + 1);
	return (replaced || dropped) ? ERR_INVALID_DATA : OK;
}

// Bytes that a code point takes in UTF-8. Surrogates and values past U+10FFFF
// are not text: they are written as U+FFFD (three bytes).
static _FORCE_INLINE_ bool _utf8_is_scalar(uint32_t p_c) {
	return p_c <= 0x10ffff && (p_c < 0xd800 || p_c > 0xdfff);
}

CharString String::utf8(Vector<uint8_t> *r_ch_length_map) const {
	const int l = length();
	if (!l) {
		return CharString();
	}
	const char32_t *d = ptr();

	uint8_t *map = nullptr;
	if (r_ch_length_map) {
		r_ch_length_map->resize_uninitialized(l);
		map = r_ch_length_map->ptrw();
	}

	int64_t fl = 0;
	for (int i = 0; i < l; i++) {
		const uint32_t c = d[i];
		int bytes;
		if (c < 0x80) {
			bytes = 1;
		} else if (c < 0x800) {
			bytes = 2;
		} else if (c < 0x10000) {
			bytes = 3;
			if (c >= 0xd800 && c <= 0xdfff) {
				print_unicode_error(vformat("Unpaired surrogate (%x)", c), true);
			}
		} else if (c <= 0x10ffff) {
			bytes = 4;
		} else {
			print_unicode_error(vformat("Invalid unicode codepoint (%x), cannot represent as UTF-8", c), true);
			bytes = 3;
		}
		fl += bytes;
		if (map) {
			map[i] = (uint8_t)bytes;
		}
	}

	CharString utf8s;
	if (utf8s.resize_uninitialized(fl + 1) != OK) {
		return CharString();
	}
	uint8_t *cdst = (uint8_t *)utf8s.ptrw();

#define APPEND_CHAR(m_c) *(cdst++) = (uint8_t)(m_c)

	for (int i = 0; i < l; i++) {
		const uint32_t c = d[i];
		if (c < 0x80) {
			APPEND_CHAR(c);
		} else if (c < 0x800) {
			APPEND_CHAR(0xc0 | (c >> 6));
			APPEND_CHAR(0x80 | (c & 0x3f));
		} else if (!_utf8_is_scalar(c)) {
			if (c >= 0x80000000) {
				print_unicode_error(vformat("Non scalar value (%x)", c), true);
			}
			APPEND_CHAR(0xef);
			APPEND_CHAR(0xbf);
			APPEND_CHAR(0xbd);
		} else if (c < 0x10000) {
			APPEND_CHAR(0xe0 | (c >> 12));
			APPEND_CHAR(0x80 | ((c >> 6) & 0x3f));
			APPEND_CHAR(0x80 | (c & 0x3f));
		} else {
			APPEND_CHAR(0xf0 | (c >> 18));
			APPEND_CHAR(0x80 | ((c >> 12) & 0x3f));
			APPEND_CHAR(0x80 | ((c >> 6) & 0x3f));
			APPEND_CHAR(0x80 | (c & 0x3f));
		}
	}
#undef APPEND_CHAR
	*cdst = 0;

	return utf8s;
}

/*************************************************************************/
/*  UTF-16                                                               */
/*************************************************************************/

static _FORCE_INLINE_ bool _is_lead(char16_t p_c) {
	return (p_c & 0xfffffc00) == 0xd800;
}
static _FORCE_INLINE_ bool _is_trail(char16_t p_c) {
	return (p_c & 0xfffffc00) == 0xdc00;
}
static _FORCE_INLINE_ char16_t _swap16(char16_t p_c) {
	return (char16_t)((p_c >> 8) | (p_c << 8));
}

Error String::append_utf16(const char16_t *p_utf16, int64_t p_len, bool p_default_little_endian) {
	if (!p_utf16) {
		return ERR_INVALID_DATA;
	}

	const char16_t *src = p_utf16;
	bool byteswap = !p_default_little_endian;
	if (p_len != 0) {
		if (*src == 0xfeff) {
			// Machine byte order.
			byteswap = false;
			src++;
			if (p_len > 0) {
				p_len--;
			}
		} else if (*src == 0xfffe) {
			byteswap = true;
			src++;
			if (p_len > 0) {
				p_len--;
			}
		}
	}

	// First pass: count the characters and report unpaired surrogates.
	int64_t cstr_size = 0;
	bool decode_error = false;
	{
		char16_t prev = 0;
		int64_t i = 0;
		for (; p_len < 0 || i < p_len; i++) {
			char16_t c = src[i];
			if (c == 0) {
				break;
			}
			if (byteswap) {
				c = _swap16(c);
			}
			if (_is_lead(prev)) {
				if (_is_trail(c)) {
					// The pair was counted with its lead.
					prev = c;
					continue;
				}
				// The previous lead has no trail; it counts as one character.
				print_unicode_error(vformat("Unpaired lead surrogate (%x [trail?] %x)", prev, c));
				decode_error = true;
			} else if (_is_trail(c)) {
				print_unicode_error(vformat("Unpaired trail surrogate (%x [lead?] %x)", prev, c));
				decode_error = true;
			}
			cstr_size++;
			prev = c;
		}
		if (_is_lead(prev)) {
			print_unicode_error(vformat("Unpaired lead surrogate (%x [eol])", prev));
			decode_error = true;
		}
		p_len = i;
	}

	if (cstr_size == 0) {
		// Nothing to append: the text stays as it was.
		return OK;
	}

	const int64_t old_len = length();
	if (resize_uninitialized(old_len + cstr_size + 1) != OK) {
		return ERR_OUT_OF_MEMORY;
	}
	char32_t *dst = ptrw() + old_len;
	dst[cstr_size] = 0;

	// Second pass: decode; each unpaired surrogate becomes U+FFFD.
	for (int64_t i = 0; i < p_len; i++) {
		char16_t c = src[i];
		if (byteswap) {
			c = _swap16(c);
		}
		if (_is_lead(c)) {
			if (i + 1 < p_len) {
				char16_t c2 = src[i + 1];
				if (byteswap) {
					c2 = _swap16(c2);
				}
				if (_is_trail(c2)) {
					*dst++ = (((char32_t)c - 0xd800) << 10) + ((char32_t)c2 - 0xdc00) + 0x10000;
					i++;
					continue;
				}
			}
			*dst++ = _replacement;
		} else if (_is_trail(c)) {
			*dst++ = _replacement;
		} else {
			*dst++ = c;
		}
	}

	return decode_error ? ERR_PARSE_ERROR : OK;
}

Char16String String::utf16() const {
	const int l = length();
	if (!l) {
		return Char16String();
	}
	const char32_t *d = ptr();

	int64_t fl = 0;
	for (int i = 0; i < l; i++) {
		const uint32_t c = d[i];
		if (c > 0x10ffff) {
			print_unicode_error(vformat("Invalid unicode codepoint (%x), cannot represent as UTF-16", c), true);
			fl += 1;
		} else if (c >= 0x10000) {
			fl += 2;
		} else if (c >= 0xd800 && c <= 0xdfff) {
			print_unicode_error(vformat("Unpaired surrogate (%x)", c), true);
			fl += 1;
		} else {
			fl += 1;
		}
	}

	Char16String utf16s;
	if (utf16s.resize_uninitialized(fl + 1) != OK) {
		return Char16String();
	}
	char16_t *cdst = utf16s.ptrw();

	for (int i = 0; i < l; i++) {
		const uint32_t c = d[i];
		if (c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff)) {
			// A lone surrogate or an out-of-range value is not UTF-16 text.
			*cdst++ = (char16_t)_replacement;
		} else if (c >= 0x10000) {
			*cdst++ = (char16_t)((c >> 10) + 0xd7c0);
			*cdst++ = (char16_t)((c & 0x3ff) | 0xdc00);
		} else {
			*cdst++ = (char16_t)c;
		}
	}
	*cdst = 0;

	return utf16s;
}

/*************************************************************************/
/*  ASCII and Latin-1                                                    */
/*************************************************************************/

CharString String::ascii(bool p_allow_extended) const {
	const int l = length();
	if (!l) {
		return CharString();
	}
	CharString cs;
	if (cs.resize_uninitialized(l + 1) != OK) {
		return CharString();
	}
	const char32_t *src = ptr();
	char *dst = cs.ptrw();
	for (int i = 0; i < l; i++) {
		const uint32_t c = src[i];
		if (c < 0x80 || (p_allow_extended && c < 0x100)) {
			dst[i] = (char)(uint8_t)c;
		} else {
			print_unicode_error(vformat("Invalid unicode codepoint (%x), cannot represent as ASCII/Latin-1", c));
			dst[i] = 0x20;
		}
	}
	dst[l] = 0;
	return cs;
}

Error String::append_ascii(const char *p_cstr, int64_t p_length) {
	if (p_length == 0) {
		return OK;
	}
	if (!p_cstr) {
		return ERR_INVALID_DATA;
	}
	if (p_length < 0) {
		p_length = (int64_t)strlen(p_cstr);
		if (p_length == 0) {
			return OK;
		}
	}
	const int64_t old_len = length();
	if (resize_uninitialized(old_len + p_length + 1) != OK) {
		return ERR_OUT_OF_MEMORY;
	}
	char32_t *dst = ptrw() + old_len;
	bool decode_failed = false;
	for (int64_t i = 0; i < p_length; i++) {
		const uint8_t c = (uint8_t)p_cstr[i];
		if (c == 0) [[unlikely]] {
			print_unicode_error("Unexpected NUL character", true);
			dst[i] = _replacement;
		} else if (c >= 0x80) [[unlikely]] {
			print_unicode_error(vformat("Invalid ASCII codepoint (%x)", c), true);
			dst[i] = _replacement;
			decode_failed = true;
		} else {
			dst[i] = c;
		}
	}
	dst[p_length] = 0;
	return decode_failed ? ERR_INVALID_DATA : OK;
}

/*************************************************************************/
/*  Byte arrays                                                          */
/*************************************************************************/

static Vector<uint8_t> _bytes_of(const void *p_data, int64_t p_bytes) {
	Vector<uint8_t> ret;
	if (p_bytes > 0 && ret.resize_uninitialized(p_bytes) == OK) {
		memcpy(ret.ptrw(), p_data, p_bytes);
	}
	return ret;
}

Vector<uint8_t> String::to_ascii_buffer() const {
	const CharString charstr = ascii(false);
	return _bytes_of(charstr.ptr(), charstr.length());
}

Vector<uint8_t> String::to_utf8_buffer() const {
	const CharString charstr = utf8();
	return _bytes_of(charstr.ptr(), charstr.length());
}

Vector<uint8_t> String::to_utf16_buffer() const {
	const Char16String charstr = utf16();
	return _bytes_of(charstr.ptr(), charstr.length() * 2);
}

Vector<uint8_t> String::to_utf32_buffer() const {
	return _bytes_of(ptr(), (int64_t)length() * 4);
}

Vector<uint8_t> String::to_wchar_buffer() const {
	static_assert(sizeof(wchar_t) == 4, "wchar_t holds UTF-32 here.");
	return to_utf32_buffer();
}

Vector<uint8_t> String::to_multibyte_char_buffer(const String &p_encoding) const {
	const OS *os = OS::get_singleton();
	if (!os) {
		return Vector<uint8_t>();
	}
	return os->string_to_multibyte(p_encoding, *this);
}
