#pragma once

// The engine's text: Unicode code points (char32_t) in a copy-on-write buffer
// holding the code points and a terminating 0. Operations never change the
// receiver unless they say so: they return a new value, or the receiver itself
// (sharing its buffer) when nothing changes.

#include "core/templates/cowdata.h"
#include "core/templates/vector.h"

class String;
class Array;
class Variant;

/*************************************************************************/
/*  CharStringT: zero-terminated 8-bit or 16-bit units                   */
/*************************************************************************/

template <typename T>
class CharStringT {
	friend class String;

	CowData<T> _cowdata;

public:
	static const T _null;

	_FORCE_INLINE_ T *ptrw() { return _cowdata.ptrw(); }
	_FORCE_INLINE_ const T *ptr() const { return _cowdata.ptr(); }
	// Always a zero-terminated array.
	_FORCE_INLINE_ const T *get_data() const { return size() ? ptr() : &_null; }
	_FORCE_INLINE_ int64_t size() const { return _cowdata.size(); }
	_FORCE_INLINE_ int64_t length() const { return size() ? size() - 1 : 0; }
	_FORCE_INLINE_ bool is_empty() const { return length() == 0; }
	_FORCE_INLINE_ Error resize_uninitialized(int64_t p_size) { return _cowdata.resize_uninitialized(p_size); }
	_FORCE_INLINE_ Error resize(int64_t p_size) { return _cowdata.resize_initialized(p_size); }

	_FORCE_INLINE_ T get(int64_t p_index) const { return _cowdata.get(p_index); }
	_FORCE_INLINE_ void set(int64_t p_index, const T &p_elem) { _cowdata.set(p_index, p_elem); }
	_FORCE_INLINE_ const T &operator[](int64_t p_index) const {
		if (p_index == _cowdata.size()) [[unlikely]] {
			return _null;
		}
		return _cowdata.get(p_index);
	}

	bool operator==(const CharStringT<T> &p_other) const {
		const int64_t len = length();
		if (len != p_other.length()) {
			return false;
		}
		return len == 0 || memcmp(ptr(), p_other.ptr(), len * sizeof(T)) == 0;
	}
	_FORCE_INLINE_ bool operator!=(const CharStringT<T> &p_other) const { return !(*this == p_other); }
	bool operator<(const CharStringT<T> &p_other) const;

	_FORCE_INLINE_ CharStringT() {}
	_FORCE_INLINE_ CharStringT(const CharStringT &p_str) = default;
	_FORCE_INLINE_ CharStringT(CharStringT &&p_str) = default;
	_FORCE_INLINE_ CharStringT &operator=(const CharStringT &p_str) = default;
	_FORCE_INLINE_ CharStringT &operator=(CharStringT &&p_str) = default;
	// Copies the units up to the terminator (or p_length units).
	CharStringT(const T *p_cstr, int64_t p_length = -1) { copy_from(p_cstr, p_length); }
	CharStringT &operator=(const T *p_cstr) {
		copy_from(p_cstr, -1);
		return *this;
	}

	CharStringT &operator+=(T p_char);

	_FORCE_INLINE_ operator const T *() const { return get_data(); }

protected:
	void copy_from(const T *p_cstr, int64_t p_length);
};

typedef CharStringT<char> CharString;
typedef CharStringT<char16_t> Char16String;

template <>
const char CharStringT<char>::_null;
template <>
const char16_t CharStringT<char16_t>::_null;

extern template class CharStringT<char>;
extern template class CharStringT<char16_t>;

/*************************************************************************/
/*  String                                                               */
/*************************************************************************/

struct StrRange {
	const char32_t *c_str;
	int64_t len;

	StrRange(const char32_t *p_c_str = nullptr, int64_t p_len = 0) :
			c_str(p_c_str), len(p_len) {}
};

// Prints one Unicode decoding error line through the error printer.
void print_unicode_error(const String &p_message, bool p_critical = false);

class String {
	CowData<char32_t> _cowdata;

	static constexpr char32_t _replacement_char = 0xfffd;

	// Shared replace machinery.
	String _replace_common(const String &p_key, const String &p_with, bool p_case_insensitive) const;
	String _replace_chars_common(const char32_t *p_keys, int p_key_count, char32_t p_with) const;

public:
	static const char32_t _null;

	enum {
		npos = -1 // Not found.
	};

	/* storage */

	_FORCE_INLINE_ char32_t *ptrw() { return _cowdata.ptrw(); }
	_FORCE_INLINE_ const char32_t *ptr() const { return _cowdata.ptr(); }
	// Always a zero-terminated array.
	_FORCE_INLINE_ const char32_t *get_data() const { return size() ? ptr() : &_null; }
	_FORCE_INLINE_ int64_t size() const { return _cowdata.size(); }
	_FORCE_INLINE_ Error resize_uninitialized(int64_t p_size) { return _cowdata.resize_uninitialized(p_size); }
	_FORCE_INLINE_ Error resize(int64_t p_size) { return _cowdata.resize_initialized(p_size); }
	_FORCE_INLINE_ Error reserve(int64_t p_size) { return _cowdata.reserve(p_size); }
	_FORCE_INLINE_ char32_t get(int64_t p_index) const { return _cowdata.get(p_index); }
	_FORCE_INLINE_ void set(int64_t p_index, const char32_t &p_elem) { _cowdata.set(p_index, p_elem); }
	_FORCE_INLINE_ void remove_at(int64_t p_index) { _cowdata.remove_at(p_index); }

	_FORCE_INLINE_ const char32_t &operator[](int64_t p_index) const {
		if (p_index == _cowdata.size()) [[unlikely]] {
			return _null;
		}
		return _cowdata.get(p_index);
	}

	_FORCE_INLINE_ int length() const {
		int64_t s = size();
		return s ? (int)(s - 1) : 0;
	}
	_FORCE_INLINE_ bool is_empty() const { return length() == 0; }

	/* construction and appending */

	void append_latin1(const char *p_cstr, int64_t p_length);
	Error append_utf32(const char32_t *p_cstr, int64_t p_length);
	_FORCE_INLINE_ Error append_utf32(const StrRange &p_range) { return append_utf32(p_range.c_str, p_range.len); }
	void append_wstring(const wchar_t *p_str);
	Error append_ascii(const char *p_cstr, int64_t p_length);
	// Malformed UTF-8 gives U+FFFD and a report, ERR_INVALID_DATA as result.
	// A sequence whose third or fourth byte is wrong is replaced whole and
	// the wrong byte read again (E1 80 41 gives U+FFFD, "A"). When the second
	// byte is wrong, or the input ends inside the sequence, only the lead
	// byte is replaced and each continuation byte after it is a stray byte of
	// its own (E1 80 at the end gives two U+FFFD, with two reports).
	Error append_utf8(const char *p_utf8, int64_t p_len = -1);
	Error append_utf16(const char16_t *p_utf16, int64_t p_len = -1, bool p_default_little_endian = true);

	String &operator+=(const String &p_str);
	String &operator+=(const char *p_str);
	String &operator+=(const wchar_t *p_str);
	String &operator+=(char32_t p_char);

	String operator+(const String &p_str) const;
	String operator+(const char *p_str) const;
	String operator+(char32_t p_char) const;

	/* comparison */

	bool operator==(const String &p_str) const;
	bool operator!=(const String &p_str) const;
	bool operator==(const char *p_str) const;
	bool operator!=(const char *p_str) const;
	bool operator==(const wchar_t *p_str) const;
	bool operator!=(const wchar_t *p_str) const;
	bool operator==(const StrRange &p_str_range) const;

	bool operator<(const String &p_str) const;
	bool operator<=(const String &p_str) const;
	bool operator>(const String &p_str) const;
	bool operator>=(const String &p_str) const;

	signed char casecmp_to(const String &p_str) const;
	signed char nocasecmp_to(const String &p_str) const;
	signed char naturalcasecmp_to(const String &p_str) const;
	signed char naturalnocasecmp_to(const String &p_str) const;
	// File-name order: leading "." and "_" first, then natural order.
	signed char filecasecmp_to(const String &p_str) const;
	signed char filenocasecmp_to(const String &p_str) const;

	/* hashing */

	uint32_t hash() const;
	uint64_t hash64() const;
	static uint32_t hash(const char *p_cstr);
	static uint32_t hash(const char *p_cstr, int p_len);
	static uint32_t hash(const wchar_t *p_cstr);
	static uint32_t hash(const char32_t *p_cstr);
	static uint32_t hash(const char32_t *p_cstr, int p_len);

	/* encodings */

	CharString ascii(bool p_allow_extended = false) const;
	CharString utf8(Vector<uint8_t> *r_ch_length_map = nullptr) const;
	Char16String utf16() const;
	// Decoding constructors: a new String from UTF-8 bytes or UTF-16 units.
	static String utf8(const char *p_utf8, int64_t p_len = -1);
	static String utf16(const char16_t *p_utf16, int64_t p_len = -1);
	static String latin1(const char *p_latin1, int64_t p_len = -1);
	static String utf32(const char32_t *p_utf32, int64_t p_len = -1);

	Vector<uint8_t> to_ascii_buffer() const;
	Vector<uint8_t> to_utf8_buffer() const;
	Vector<uint8_t> to_utf16_buffer() const;
	Vector<uint8_t> to_utf32_buffer() const;
	Vector<uint8_t> to_wchar_buffer() const;
	Vector<uint8_t> to_multibyte_char_buffer(const String &p_encoding = String()) const;
	_FORCE_INLINE_ Vector<uint8_t> to_byte_array() const { return to_utf8_buffer(); }

	/* numbers */

	// Fixed-point text with at most 32 decimals, trailing zeros trimmed; a
	// negative p_decimals gives 14 decimals, fewer above 10 so as to keep
	// about 15 significant digits. Display text: NaN and the infinities are
	// "nan", "inf" and "-inf", which to_float does not read (it reads decimal
	// numbers only and gives 0); the text notation of values and JSON have
	// forms of their own that read back.
	static String num(double p_num, int p_decimals = -1);
	static String num_real(double p_num, bool p_trailing = true);
	static String num_real(float p_num, bool p_trailing = true);
	// Text that reads back as the same value, with the digits of Grisu2:
	// nearly always the shortest such text, but rarely (about one double in
	// a thousand) one digit longer (1e23 gives "9.999999999999999e+22").
	// Exponent form outside 1e-4 to 1e15.
	static String num_scientific(double p_num);
	static String num_scientific(float p_num);
	static String num_int64(int64_t p_num, int p_base = 10, bool p_capitalize_hex = false);
	static String num_uint64(uint64_t p_num, int p_base = 10, bool p_capitalize_hex = false);
	static int num_int64_length(int64_t p_num);
	static String chr(char32_t p_char);
	static String hex_encode_buffer(const uint8_t *p_buffer, int p_len);
	static String hex_encode_16(const uint8_t *p_buffer);
	Vector<uint8_t> hex_decode() const;

	int64_t to_int() const;
	int64_t hex_to_int() const;
	int64_t bin_to_int() const;
	// Decimal text with optional sign, point and exponent, read to the
	// nearest double; reading stops at the first character that does not fit
	// and an exponent marker without digits is ignored ("1e" and "1e+" read
	// as 1). 0 when no digit starts the text.
	double to_float() const;
	bool is_valid_int() const;
	bool is_numeric() const;

	static int64_t to_int(const char *p_str, int p_len = -1);
	static int64_t to_int(const wchar_t *p_str, int p_len = -1);
	static int64_t to_int(const char32_t *p_str, int p_len = -1, bool p_clamp = false);
	static double to_float(const char *p_str);
	static double to_float(const wchar_t *p_str, const wchar_t **r_end = nullptr);
	static double to_float(const char32_t *p_str, const char32_t **r_end = nullptr);

	/* URL */

	Error parse_url(String &r_scheme, String &r_host, int &r_port, String &r_path, String &r_fragment) const;

	/* case */

	String to_upper() const;
	String to_lower() const;

	/* search and matching */

	String substr(int p_from, int p_chars = -1) const;
	int find(const String &p_str, int p_from = 0) const;
	int find(const char *p_str, int p_from = 0) const;
	int find_char(char32_t p_char, int p_from = 0) const;
	int findn(const String &p_str, int p_from = 0) const;
	int findn(const char *p_str, int p_from = 0) const;
	int rfind(const String &p_str, int p_from = -1) const;
	int rfind(const char *p_str, int p_from = -1) const;
	int rfind_char(char32_t p_char, int p_from = -1) const;
	int rfindn(const String &p_str, int p_from = -1) const;
	int rfindn(const char *p_str, int p_from = -1) const;
	int find_first_of_keys(const Vector<String> &p_keys, int p_from = 0, int *r_key = nullptr) const;
	_FORCE_INLINE_ bool contains(const String &p_str) const { return find(p_str) != -1; }
	_FORCE_INLINE_ bool contains(const char *p_str) const { return find(p_str) != -1; }
	_FORCE_INLINE_ bool contains_char(char32_t p_char) const { return find_char(p_char) != -1; }
	_FORCE_INLINE_ bool containsn(const String &p_str) const { return findn(p_str) != -1; }
	_FORCE_INLINE_ bool containsn(const char *p_str) const { return findn(p_str) != -1; }
	int count(const String &p_string, int p_from = 0, int p_to = 0) const;
	int count(const char *p_string, int p_from = 0, int p_to = 0) const;
	int countn(const String &p_string, int p_from = 0, int p_to = 0) const;
	int countn(const char *p_string, int p_from = 0, int p_to = 0) const;

	bool begins_with(const String &p_string) const;
	bool begins_with(const char *p_string) const;
	bool ends_with(const String &p_string) const;
	bool ends_with(const char *p_string) const;
	bool begins_and_ends_with(const String &p_string) const;
	bool is_enclosed_in_quotes() const;
	bool is_unc_share_path() const;
	bool is_subsequence_of(const String &p_string) const;
	bool is_subsequence_ofn(const String &p_string) const;
	bool match(const String &p_wildcard) const;
	bool matchn(const String &p_wildcard) const;
	Vector<String> bigrams() const;
	float similarity(const String &p_string) const;

	String md5_text() const;
	String sha1_text() const;
	String sha256_text() const;
	Vector<uint8_t> md5_buffer() const;
	Vector<uint8_t> sha1_buffer() const;
	Vector<uint8_t> sha256_buffer() const;

	/* slicing, splitting, joining */

	int get_slice_count(const String &p_splitter) const;
	int get_slice_count(const char *p_splitter) const;
	String get_slice(const String &p_splitter, int p_slice) const;
	String get_slice(const char *p_splitter, int p_slice) const;
	String get_slicec(char32_t p_splitter, int p_slice) const;

	Vector<String> split(const String &p_splitter = "", bool p_allow_empty = true, int p_maxsplit = 0) const;
	Vector<String> split(const char *p_splitter, bool p_allow_empty = true, int p_maxsplit = 0) const;
	Vector<String> rsplit(const String &p_splitter = "", bool p_allow_empty = true, int p_maxsplit = 0) const;
	Vector<String> rsplit(const char *p_splitter, bool p_allow_empty = true, int p_maxsplit = 0) const;
	Vector<String> split_at_whitespace(int p_maxsplit = 0) const;
	Vector<double> split_floats(const String &p_splitter, bool p_allow_empty = true) const;
	Vector<float> split_floats_multi(const Vector<String> &p_splitters, bool p_allow_empty = true) const;
	Vector<int> split_integers(const String &p_splitter, bool p_allow_empty = true) const;
	String join(const Vector<String> &p_parts) const;

	String left(int p_len) const;
	String right(int p_len) const;
	char32_t unicode_at(int p_idx) const;

	/* editing */

	String insert(int p_at_pos, const String &p_string) const;
	String erase(int p_pos, int p_chars = 1) const;
	String remove_char(char32_t p_what) const;
	String remove_chars(const String &p_chars) const;
	String remove_chars(const char *p_chars) const;
	String replace_char(char32_t p_key, char32_t p_with) const;
	String replace_chars(const String &p_keys, char32_t p_with) const;
	String replace_chars(const char *p_keys, char32_t p_with) const;
	String replace(const String &p_key, const String &p_with) const;
	String replace(const char *p_key, const char *p_with) const;
	String replacen(const String &p_key, const String &p_with) const;
	String replace_first(const String &p_key, const String &p_with) const;
	String replace_first(const char *p_key, const char *p_with) const;
	String repeat(int p_count) const;
	String reverse() const;
	String indent(const String &p_prefix) const;
	String dedent() const;
	String strip_edges(bool p_left = true, bool p_right = true) const;
	String lstrip(const String &p_chars) const;
	String rstrip(const String &p_chars) const;
	String strip_escapes() const;
	String separate_words() const;
	String capitalize() const;
	String to_camel_case() const;
	String to_pascal_case() const;
	String to_snake_case() const;
	String to_kebab_case() const;
	String quote(const String &p_quote = "\"") const;
	String unquote() const;

	/* formatting */

	String format(const Variant &p_values, const String &p_placeholder = "{_}") const;
	String sprintf(const Array &p_values, bool *r_error) const;

	/* paths */

	String simplify_path() const;
	bool is_absolute_path() const;
	bool is_relative_path() const;
	bool is_resource_file() const;
	String get_base_dir() const;
	String get_file() const;
	String get_extension() const;
	String get_basename() const;
	String path_join(const String &p_file) const;
	String relative_path_to(const String &p_path) const;
	String relative_path_to_file(const String &p_path) const;
	bool is_valid_filename() const;
	String validate_filename() const;

	/* escaping, encoding, validation, padding */

	String c_escape() const;
	String c_unescape() const;
	String json_escape() const;
	String xml_escape(bool p_escape_quotes = false) const;
	String xml_unescape() const;
	String escape_backslashes_and_quotes() const;
	String quote_key_if_needed() const;
	String uri_encode() const;
	String uri_decode() const;
	String uri_file_decode() const;

	bool is_valid_ascii_identifier() const;
	_FORCE_INLINE_ bool is_valid_identifier() const { return is_valid_ascii_identifier(); }
	bool is_valid_unicode_identifier() const;
	bool is_valid_hex_number(bool p_with_prefix = false) const;
	// True for an optional sign, digits with at most one point, and an
	// optional exponent marker after a digit with at most one sign. The
	// exponent digits are not required: "1e" and "1e+" are valid, as to_float
	// reads them (as 1).
	bool is_valid_float() const;
	bool is_valid_html_color() const;
	bool is_valid_ip_address() const;
	String to_valid_identifier() const;
	String validate_node_name() const;

	String pad_decimals(int p_digits) const;
	String pad_zeros(int p_digits) const;
	String lpad(int p_min_length, const String &p_character = " ") const;
	String rpad(int p_min_length, const String &p_character = " ") const;
	String trim_prefix(const String &p_prefix) const;
	String trim_prefix(const char *p_prefix) const;
	String trim_suffix(const String &p_suffix) const;
	String trim_suffix(const char *p_suffix) const;

	static String humanize_size(uint64_t p_size);

	/* constructors */

	String() {}
	String(const String &p_str) :
			_cowdata(p_str._cowdata) {}
	String(String &&p_str) :
			_cowdata(std::move(p_str._cowdata)) {}
	void operator=(const String &p_str) { _cowdata = p_str._cowdata; }
	void operator=(String &&p_str) { _cowdata = std::move(p_str._cowdata); }

	// C strings are Latin-1: one byte, one code point.
	String(const char *p_cstr) { append_latin1(p_cstr, p_cstr ? (int64_t)strlen(p_cstr) : 0); }
	String(const char *p_cstr, int64_t p_clip_to_len);
	String(const wchar_t *p_str) { append_wstring(p_str); }
	String(const char32_t *p_str);
	String(const char32_t *p_str, int64_t p_clip_to_len);
	String(const StrRange &p_range) { append_utf32(p_range.c_str, p_range.len); }
	void operator=(const char *p_str);
	void operator=(const wchar_t *p_str);
	void operator=(const char32_t *p_str);
};

bool operator==(const char *p_chr, const String &p_str);
bool operator==(const wchar_t *p_chr, const String &p_str);
bool operator!=(const char *p_chr, const String &p_str);
bool operator!=(const wchar_t *p_chr, const String &p_str);

String operator+(const char *p_chr, const String &p_str);
String operator+(const wchar_t *p_chr, const String &p_str);
String operator+(char32_t p_chr, const String &p_str);

String int64_to_string(int64_t p_val);
String uint64_to_string(uint64_t p_val);
String double_to_string(double p_val);

// String::num_scientific; the engine's own reader of decimal text.
double built_in_strtod(const char32_t *p_string, char32_t **r_end = nullptr);

/* Unicode character classes and case mapping (the Unicode 16.0 tables). */

char32_t char_to_upper(char32_t p_char);
char32_t char_to_lower(char32_t p_char);
bool is_upper_case_char(char32_t p_char);
bool is_lower_case_char(char32_t p_char);
bool is_unicode_identifier_start(char32_t p_char);
bool is_unicode_identifier_continue(char32_t p_char);

constexpr bool is_ascii_upper_case(char32_t p_char) { return p_char >= 'A' && p_char <= 'Z'; }
constexpr bool is_ascii_lower_case(char32_t p_char) { return p_char >= 'a' && p_char <= 'z'; }
constexpr bool is_digit(char32_t p_char) { return p_char >= '0' && p_char <= '9'; }
constexpr bool is_hex_digit(char32_t p_char) { return is_digit(p_char) || (p_char >= 'a' && p_char <= 'f') || (p_char >= 'A' && p_char <= 'F'); }
// Value of a hexadecimal digit of either case, or -1.
constexpr int hex_char_to_int(char32_t p_char) {
	if (is_digit(p_char)) {
		return (int)(p_char - '0');
	}
	if (p_char >= 'a' && p_char <= 'f') {
		return (int)(p_char - 'a' + 10);
	}
	if (p_char >= 'A' && p_char <= 'F') {
		return (int)(p_char - 'A' + 10);
	}
	return -1;
}
constexpr bool is_binary_digit(char32_t p_char) { return p_char == '0' || p_char == '1'; }
constexpr bool is_ascii_alphabet_char(char32_t p_char) { return is_ascii_upper_case(p_char) || is_ascii_lower_case(p_char); }
constexpr bool is_ascii_alphanumeric_char(char32_t p_char) { return is_ascii_alphabet_char(p_char) || is_digit(p_char); }
constexpr bool is_ascii_identifier_char(char32_t p_char) { return is_ascii_alphanumeric_char(p_char) || p_char == '_'; }
constexpr bool is_whitespace(char32_t p_char) { return p_char <= ' '; }
constexpr bool is_linebreak(char32_t p_char) { return p_char == '\n' || p_char == '\r'; }

// Translation of a text through the translation server, when one exists.
String runtime_translate(const String &p_message, const String &p_context = "");

static_assert(sizeof(String) == sizeof(void *), "String is one pointer.");
static_assert(sizeof(CharString) == sizeof(void *), "CharString is one pointer.");
