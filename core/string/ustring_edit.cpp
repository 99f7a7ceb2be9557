// Edited copies of a String: inserting, erasing, removing and replacing,
// repetition and reversal, indentation, trimming and the case styles. An
// edit that changes nothing returns the receiver, sharing its buffer.
// Result lengths are computed in 64 bits: a result longer than a String can
// hold is refused with a report.

#include "core/string/ustring.h"

#include "core/error/error_macros.h"
#include "core/variant/variant.h"

/*************************************************************************/
/*  Insert and erase                                                     */
/*************************************************************************/

String String::insert(int p_at_pos, const String &p_string) const {
	const int what_len = p_string.length();
	if (what_len == 0 || p_at_pos < 0) {
		return *this;
	}
	const int len = length();
	if (p_at_pos > len) {
		p_at_pos = len;
	}
	const int64_t new_length = (int64_t)len + what_len;
	ERR_FAIL_COND_V_MSG(new_length > 2147483647, *this, "The resulting string would exceed the largest String length.");

	String ret;
	if (ret.resize_uninitialized(new_length + 1) != OK) {
		return *this;
	}
	char32_t *w = ret.ptrw();
	const char32_t *src = get_data();
	memcpy(w, src, p_at_pos * sizeof(char32_t));
	memcpy(w + p_at_pos, p_string.get_data(), what_len * sizeof(char32_t));
	memcpy(w + p_at_pos + what_len, src + p_at_pos, (len - p_at_pos) * sizeof(char32_t));
	w[new_length] = 0;
	return ret;
}

String String::erase(int p_pos, int p_chars) const {
	ERR_FAIL_COND_V_MSG(p_pos < 0, "", vformat("Invalid starting position for `String.erase()`: %d. Starting position must be positive or zero.", p_pos));
	ERR_FAIL_COND_V_MSG(p_chars < 0, "", vformat("Invalid character count for `String.erase()`: %d. Character count must be positive or zero.", p_chars));
	const int len = length();
	if (p_chars == 0 || p_pos >= len) {
		return *this; // Nothing to remove.
	}
	const int64_t rest = (int64_t)p_pos + p_chars;
	if (rest >= len) {
		return left(p_pos);
	}
	return left(p_pos) + substr((int)rest);
}

/*************************************************************************/
/*  Removing and replacing code points                                   */
/*************************************************************************/

// Makes r_ret as long as p_this, holding its first p_first code points;
// null when out of memory.
static char32_t *_copy_head(const String &p_this, int p_first, String &r_ret) {
	if (r_ret.resize_uninitialized(p_this.length() + 1) != OK) {
		return nullptr;
	}
	char32_t *w = r_ret.ptrw();
	memcpy(w, p_this.get_data(), p_first * sizeof(char32_t));
	return w;
}

// p_this without its code points from p_first on that p_drop matches; the one
// at p_first is known to match. p_this itself when out of memory.
template <typename Drop>
static _FORCE_INLINE_ String _remove_from(const String &p_this, int p_first, const Drop &p_drop) {
	const int len = p_this.length();
	const char32_t *src = p_this.get_data();
	String ret;
	char32_t *w = _copy_head(p_this, p_first, ret);
	if (w == nullptr) {
		return p_this;
	}
	int n = p_first;
	for (int i = p_first + 1; i < len; i++) {
		if (!p_drop(src[i])) {
			w[n++] = src[i];
		}
	}
	w[n] = 0;
	if (n == 0) {
		return String();
	}
	ret.resize_uninitialized(n + 1);
	return ret;
}

String String::remove_char(char32_t p_what) const {
	if (p_what == 0) {
		return *this;
	}
	const int first = find_char(p_what);
	if (first == -1) {
		return *this;
	}
	return _remove_from(*this, first, [p_what](char32_t c) { return c == p_what; });
}

// Whether c occurs among the p_count code points of p_set.
static _FORCE_INLINE_ bool _in_set(const char32_t *p_set, int p_count, char32_t c) {
	for (int i = 0; i < p_count; i++) {
		if (p_set[i] == c) {
			return true;
		}
	}
	return false;
}

static String _remove_set(const String &p_this, const char32_t *p_set, int p_count) {
	const int len = p_this.length();
	const char32_t *src = p_this.get_data();
	int first = 0;
	while (first < len && !_in_set(p_set, p_count, src[first])) {
		first++;
	}
	if (first == len) {
		return p_this;
	}
	return _remove_from(p_this, first, [p_set, p_count](char32_t c) { return _in_set(p_set, p_count, c); });
}

String String::remove_chars(const String &p_chars) const {
	const int count = p_chars.length();
	if (count == 0) {
		return *this;
	}
	if (count == 1) {
		return remove_char(p_chars[0]);
	}
	return _remove_set(*this, p_chars.get_data(), count);
}

String String::remove_chars(const char *p_chars) const {
	if (!p_chars) {
		return *this;
	}
	return remove_chars(String(p_chars));
}

// p_this with p_with in place of every character that p_match accepts; the
// first of them is at p_first.
template <typename Match>
static String _replace_from(const String &p_this, int p_first, char32_t p_with, Match p_match) {
	const int len = p_this.length();
	const char32_t *src = p_this.get_data();
	String ret;
	char32_t *w = _copy_head(p_this, p_first, ret);
	if (w == nullptr) {
		return p_this;
	}
	w[p_first] = p_with;
	for (int i = p_first + 1; i < len; i++) {
		w[i] = p_match(src[i]) ? p_with : src[i];
	}
	w[len] = 0;
	return ret;
}

String String::replace_char(char32_t p_key, char32_t p_with) const {
	ERR_FAIL_COND_V_MSG(p_with == 0, *this, "`with` must not be the NUL character.");
	if (p_key == 0) {
		return *this;
	}
	const int first = find_char(p_key);
	if (first == -1) {
		return *this;
	}
	return _replace_from(*this, first, p_with, [p_key](char32_t c) { return c == p_key; });
}

String String::_replace_chars_common(const char32_t *p_keys, int p_key_count, char32_t p_with) const {
	ERR_FAIL_COND_V_MSG(p_with == 0, *this, "`with` must not be the NUL character.");
	if (p_key_count == 0) {
		return *this;
	}
	if (p_key_count == 1) {
		return replace_char(p_keys[0], p_with);
	}
	const int len = length();
	const char32_t *src = get_data();
	int first = 0;
	while (first < len && !_in_set(p_keys, p_key_count, src[first])) {
		first++;
	}
	if (first == len) {
		return *this;
	}
	return _replace_from(*this, first, p_with, [p_keys, p_key_count](char32_t c) { return _in_set(p_keys, p_key_count, c); });
}

String String::replace_chars(const String &p_keys, char32_t p_with) const {
	return _replace_chars_common(p_keys.get_data(), p_keys.length(), p_with);
}

String String::replace_chars(const char *p_keys, char32_t p_with) const {
	const String keys(p_keys);
	return _replace_chars_common(keys.get_data(), keys.length(), p_with);
}

/*************************************************************************/
/*  Replacing substrings                                                 */
/*************************************************************************/

// p_str with p_with in place of the p_count keys of p_key_length code
// points found at the ascending, non-overlapping positions p_found; the
// result has p_new_length code points. p_str itself when it cannot be made.
static String _with_replaced(const String &p_str, const int *p_found, int p_count, int64_t p_key_length, const String &p_with, int64_t p_new_length) {
	if (p_new_length == 0) {
		return String();
	}
	String ret;
	if (ret.resize_uninitialized(p_new_length + 1) != OK) {
		return p_str;
	}
	const int64_t len = p_str.length();
	const int64_t with_length = p_with.length();
	char32_t *w = ret.ptrw();
	const char32_t *src = p_str.get_data();
	const char32_t *with = p_with.get_data();
	int64_t last = 0;
	for (int i = 0; i < p_count; i++) {
		const int64_t between = p_found[i] - last;
		memcpy(w, src + last, between * sizeof(char32_t));
		w += between;
		memcpy(w, with, with_length * sizeof(char32_t));
		w += with_length;
		last = p_found[i] + p_key_length;
	}
	memcpy(w, src + last, (len - last) * sizeof(char32_t));
	w += len - last;
	*w = 0;
	return ret;
}

String String::_replace_common(const String &p_key, const String &p_with, bool p_case_insensitive) const {
	const int64_t key_length = p_key.length();
	if (key_length == 0 || is_empty()) {
		return *this;
	}

	// Collect every non-overlapping match first, then build the result once.
	Vector<int> found;
	int64_t result = p_case_insensitive ? findn(p_key, 0) : find(p_key, 0);
	while (result != -1) {
		found.push_back((int)result);
		ERR_FAIL_COND_V_MSG((result + key_length) > 2147483647, *this, "Key length too long");
		result = p_case_insensitive ? findn(p_key, (int)(result + key_length)) : find(p_key, (int)(result + key_length));
	}
	if (found.is_empty()) {
		return *this;
	}

	const int64_t len = length();
	const int64_t with_length = p_with.length();
	const int64_t new_length = len + (with_length - key_length) * found.size();
	ERR_FAIL_COND_V_MSG(new_length > 2147483647, *this, "The resulting string would exceed the largest String length.");
	return _with_replaced(*this, found.ptr(), found.size(), key_length, p_with, new_length);
}

String String::replace(const String &p_key, const String &p_with) const {
	return _replace_common(p_key, p_with, false);
}

String String::replace(const char *p_key, const char *p_with) const {
	return _replace_common(String(p_key), String(p_with), false);
}

String String::replacen(const String &p_key, const String &p_with) const {
	return _replace_common(p_key, p_with, true);
}

String String::replace_first(const String &p_key, const String &p_with) const {
	const int pos = find(p_key, 0);
	if (pos == -1) {
		return *this;
	}
	const int64_t len = length();
	const int64_t key_len = p_key.length();
	const int64_t with_len = p_with.length();
	const int64_t new_length = len - key_len + with_len;
	ERR_FAIL_COND_V_MSG(new_length > 2147483647, *this, "The resulting string would exceed the largest String length.");
	return _with_replaced(*this, &pos, 1, key_len, p_with, new_length);
}

String String::replace_first(const char *p_key, const char *p_with) const {
	return replace_first(String(p_key), String(p_with));
}

/*************************************************************************/
/*  Repetition and reversal                                              */
/*************************************************************************/

String String::repeat(int p_count) const {
	ERR_FAIL_COND_V_MSG(p_count < 0, "", "Parameter count should be a positive number.");
	if (p_count == 0) {
		return "";
	}
	if (p_count == 1) {
		return *this;
	}
	const int64_t len = length();
	const int64_t new_length = len * p_count;
	ERR_FAIL_COND_V_MSG(new_length > 2147483647, "", "The resulting string would exceed the largest String length.");
	if (new_length == 0) {
		return "";
	}

	String ret;
	if (ret.resize_uninitialized(new_length + 1) != OK) {
		return "";
	}
	char32_t *w = ret.ptrw();
	// Fill by doubling: copy the already filled part onto the rest.
	memcpy(w, get_data(), len * sizeof(char32_t));
	int64_t filled = len;
	while (filled < new_length) {
		const int64_t block = MIN(filled, new_length - filled);
		memcpy(w + filled, w, block * sizeof(char32_t));
		filled += block;
	}
	w[new_length] = 0;
	return ret;
}

String String::reverse() const {
	const int len = length();
	if (len < 2) {
		return *this;
	}
	String ret;
	if (ret.resize_uninitialized(len + 1) != OK) {
		return *this;
	}
	const char32_t *src = get_data();
	char32_t *w = ret.ptrw();
	for (int i = 0; i < len; i++) {
		w[i] = src[len - 1 - i];
	}
	w[len] = 0;
	return ret;
}

/*************************************************************************/
/*  Indentation                                                          */
/*************************************************************************/

String String::indent(const String &p_prefix) const {
	if (p_prefix.is_empty()) {
		return *this;
	}
	const int len = length();
	const char32_t *src = get_data();
	String ret;
	int line_start = 0;
	for (int i = 0; i < len; i++) {
		if (src[i] != '\n') {
			continue;
		}
		if (i > line_start) {
			ret += p_prefix;
			ret.append_utf32(src + line_start, i - line_start + 1);
		} else {
			ret += U'\n'; // An empty line gets no prefix.
		}
		line_start = i + 1;
	}
	if (line_start < len) {
		ret += p_prefix;
		ret.append_utf32(src + line_start, len - line_start);
	}
	return ret;
}

String String::dedent() const {
	const int len = length();
	const char32_t *src = get_data();
	String ret;
	// The indentation comes from the first line with text and is kept.
	String indentation;
	bool has_indentation = false;
	bool has_text = false;
	int line_start = 0;
	int content_start = -1;

	for (int i = 0; i < len; i++) {
		const char32_t c = src[i];
		if (c == '\n') {
			if (has_text) {
				ret.append_utf32(src + content_start, i - content_start);
			}
			ret += U'\n';
			has_text = false;
			line_start = i + 1;
			content_start = -1;
			continue;
		}
		if (has_text) {
			continue;
		}
		if (c > 32) {
			has_text = true;
			if (!has_indentation) {
				has_indentation = true;
				indentation = substr(line_start, i - line_start);
				content_start = i;
			}
		}
		if (has_indentation && content_start == -1) {
			// The content starts where the line leaves the indentation.
			const int j = i - line_start;
			if (j >= indentation.length() || c != indentation[j]) {
				content_start = i;
			}
		}
	}
	if (has_text) {
		ret.append_utf32(src + content_start, len - content_start);
	}
	return ret;
}

/*************************************************************************/
/*  Trimming                                                             */
/*************************************************************************/

// p_str from p_beg to p_end: the string itself when that is all of it.
static String _kept_range(const String &p_str, int p_beg, int p_end) {
	if (p_beg == 0 && p_end == p_str.length()) {
		return p_str;
	}
	if (p_beg >= p_end) {
		return String();
	}
	return p_str.substr(p_beg, p_end - p_beg);
}

String String::strip_edges(bool p_left, bool p_right) const {
	const int len = length();
	const char32_t *src = get_data();
	int beg = 0;
	int end = len;
	if (p_left) {
		while (beg < len && src[beg] <= 32) {
			beg++;
		}
	}
	if (p_right) {
		while (end > beg && src[end - 1] <= 32) {
			end--;
		}
	}
	return _kept_range(*this, beg, end);
}

// p_str without the characters of p_chars at its start and/or its end.
static String _strip_chars(const String &p_str, const String &p_chars, bool p_left, bool p_right) {
	const int len = p_str.length();
	if (len == 0 || p_chars.is_empty()) {
		return p_str;
	}
	const char32_t *src = p_str.get_data();
	const char32_t *set = p_chars.get_data();
	const int set_len = p_chars.length();
	int beg = 0;
	int end = len;
	if (p_left) {
		while (beg < len && _in_set(set, set_len, src[beg])) {
			beg++;
		}
	}
	if (p_right) {
		while (end > beg && _in_set(set, set_len, src[end - 1])) {
			end--;
		}
	}
	return _kept_range(p_str, beg, end);
}

String String::lstrip(const String &p_chars) const {
	return _strip_chars(*this, p_chars, true, false);
}

String String::rstrip(const String &p_chars) const {
	return _strip_chars(*this, p_chars, false, true);
}

String String::strip_escapes() const {
	const int len = length();
	const char32_t *src = get_data();
	String ret;
	for (int i = 0; i < len; i++) {
		// Control characters U+0000 to U+001F go; U+007F stays.
		if (src[i] > 31) {
			ret += src[i];
		}
	}
	return ret;
}

/*************************************************************************/
/*  Case styles                                                          */
/*************************************************************************/

// White space for the word splitting of the case styles.
static bool _is_word_space(char32_t c) {
	return (c >= 0x0009 && c <= 0x000d) || c == 0x0020 || c == 0x0085 || c == 0x00a0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200b) || c == 0x2028 || c == 0x2029 || c == 0x202f || c == 0x205f || c == 0x3000;
}

String String::separate_words() const {
	if (is_empty()) {
		return *this;
	}
	const int len = length();
	const char32_t *src = get_data();
	String ret;
	int start_index = 0;
	for (int i = 1; i < len; i++) {
		const char32_t prev = src[i - 1];
		const char32_t cur = src[i];
		const char32_t next = src[i + 1]; // The terminator at the end.

		const bool prev_upper = is_upper_case_char(prev);
		const bool prev_lower = is_lower_case_char(prev);
		const bool prev_digit = is_digit(prev);
		const bool cur_upper = is_upper_case_char(cur);
		const bool cur_lower = is_lower_case_char(cur);
		const bool cur_digit = is_digit(cur);
		const bool next_lower = is_lower_case_char(next);

		const bool boundary = (cur_digit && (prev_upper || prev_lower)) ||
				(cur_upper && prev_lower) ||
				(next_lower && ((cur_upper && (prev_upper || prev_digit)) || (cur_lower && prev_digit)));
		if (boundary) {
			ret.append_utf32(src + start_index, i - start_index);
			ret += U' ';
			start_index = i;
		}
	}
	ret.append_utf32(src + start_index, len - start_index);

	char32_t *w = ret.ptrw();
	const int new_len = ret.length();
	for (int i = 0; i < new_len; i++) {
		const char32_t c = w[i];
		if (_is_word_space(c) || c == '-' || c == 0x2010 || c == 0x2011 || c == '_') {
			w[i] = ' ';
		}
	}
	return ret.to_lower();
}

// The non-empty words of the stripped word-separated text, each with its
// first code point mapped, joined with p_separator (0: nothing between).
static String _join_words(const String &p_this, char32_t (*p_first)(char32_t), char32_t (*p_first_of_rest)(char32_t), char32_t p_separator) {
	const String words = p_this.separate_words().strip_edges();
	const int len = words.length();
	const char32_t *src = words.get_data();
	String ret;
	int slice = 0;
	int start = 0;
	for (int i = 0; i <= len; i++) {
		if (i < len && src[i] != ' ') {
			continue;
		}
		// One slice between single spaces; empty ones (runs of spaces) go.
		if (i > start) {
			if (slice > 0 && p_separator) {
				ret += p_separator;
			}
			ret += (slice == 0 ? p_first : p_first_of_rest)(src[start]);
			ret.append_utf32(src + start + 1, i - start - 1);
		}
		slice++;
		start = i + 1;
	}
	return ret;
}

String String::capitalize() const {
	return _join_words(*this, char_to_upper, char_to_upper, ' ');
}

String String::to_camel_case() const {
	return _join_words(*this, char_to_lower, char_to_upper, 0);
}

String String::to_pascal_case() const {
	return _join_words(*this, char_to_upper, char_to_upper, 0);
}

String String::to_snake_case() const {
	return separate_words().replace_char(' ', '_');
}

String String::to_kebab_case() const {
	return separate_words().replace_char(' ', '-');
}
