// Cutting a String into pieces: slices between separators, splitting from
// either end, splitting into numbers, joining, and the integer and float
// parsers over code-point buffers that the splitting uses.

#include "core/string/ustring.h"

#include "core/error/error_macros.h"

#include <cstring>

/*************************************************************************/
/*  Slices                                                               */
/*************************************************************************/

// The pieces of p_str between the occurrences of a non-empty splitter of
// p_splitter_len characters.
template <typename S>
static int _slice_count(const String &p_str, const S &p_splitter, int p_splitter_len) {
	int pos = 0;
	int slices = 1;
	while ((pos = p_str.find(p_splitter, pos)) >= 0) {
		slices++;
		pos += p_splitter_len;
	}
	return slices;
}

int String::get_slice_count(const String &p_splitter) const {
	if (is_empty() || p_splitter.is_empty()) {
		return 0;
	}
	return _slice_count(*this, p_splitter, p_splitter.length());
}

int String::get_slice_count(const char *p_splitter) const {
	if (is_empty() || !p_splitter || !*p_splitter) {
		return 0;
	}
	return _slice_count(*this, p_splitter, (int)strlen(p_splitter));
}

String String::get_slice(const String &p_splitter, int p_slice) const {
	if (is_empty() || p_splitter.is_empty() || p_slice < 0) {
		return String();
	}
	int pos = 0;
	int prev_pos = 0;
	if (find(p_splitter) == -1) {
		return *this; // No separator: every slice is the whole string.
	}
	const int len = length();
	const int splitter_len = p_splitter.length();
	int i = 0;
	while (true) {
		pos = find(p_splitter, pos);
		if (pos == -1) {
			pos = len; // Last piece.
		}
		const int from = prev_pos;
		if (p_slice == i) {
			return substr(from, pos - from);
		}
		if (pos == len) {
			return String(); // Ran out of pieces.
		}
		pos += splitter_len;
		prev_pos = pos;
		i++;
	}
}

String String::get_slice(const char *p_splitter, int p_slice) const {
	if (!p_splitter) {
		return String();
	}
	return get_slice(String(p_splitter), p_slice);
}

String String::get_slicec(char32_t p_splitter, int p_slice) const {
	if (is_empty() || p_slice < 0) {
		return String();
	}
	const char32_t *c = get_data();
	int i = 0;
	int prev = 0;
	int count = 0;
	while (true) {
		if (c[i] == 0 || c[i] == p_splitter) {
			if (p_slice == count) {
				return substr(prev, i - prev);
			} else if (c[i] == 0) {
				return String();
			} else {
				count++;
				prev = i + 1;
			}
		}
		i++;
	}
}

/*************************************************************************/
/*  Splitting                                                            */
/*************************************************************************/

Vector<String> String::split(const String &p_splitter, bool p_allow_empty, int p_maxsplit) const {
	Vector<String> ret;
	if (is_empty()) {
		if (p_allow_empty) {
			ret.push_back(String());
		}
		return ret;
	}
	const int len = length();
	const int splitter_len = p_splitter.length();
	int from = 0;
	while (true) {
		int end;
		if (splitter_len == 0) {
			end = from + 1; // Every character is a piece.
		} else {
			end = find(p_splitter, from);
			if (end < 0) {
				end = len;
			}
		}
		if (p_allow_empty || end > from) {
			if (p_maxsplit > 0 && p_maxsplit == ret.size()) {
				// The remainder, separators included, is the last piece.
				ret.push_back(substr(from));
				return ret;
			}
			ret.push_back(substr(from, end - from));
		}
		if (end == len) {
			return ret;
		}
		from = end + splitter_len;
	}
}

Vector<String> String::split(const char *p_splitter, bool p_allow_empty, int p_maxsplit) const {
	return split(String(p_splitter), p_allow_empty, p_maxsplit);
}

Vector<String> String::rsplit(const String &p_splitter, bool p_allow_empty, int p_maxsplit) const {
	Vector<String> ret;
	const int splitter_len = p_splitter.length();
	int remaining = length();

	while (remaining >= splitter_len) {
		if (p_maxsplit > 0 && p_maxsplit == ret.size()) {
			break;
		}
		int left_edge;
		if (splitter_len > 0) {
			left_edge = rfind(p_splitter, remaining - splitter_len);
		} else {
			left_edge = remaining == 1 ? -1 : remaining - 1;
		}
		if (left_edge < 0) {
			// No separator left: the rest is the first piece.
			ret.push_back(substr(0, remaining));
			ret.reverse();
			return ret;
		}
		const int start = left_edge + splitter_len;
		if (p_allow_empty || start < remaining) {
			ret.push_back(substr(start, remaining - start));
		}
		remaining = left_edge;
	}

	if (p_allow_empty || remaining > 0) {
		ret.push_back(substr(0, remaining));
	}
	ret.reverse();
	return ret;
}

Vector<String> String::rsplit(const char *p_splitter, bool p_allow_empty, int p_maxsplit) const {
	return rsplit(String(p_splitter), p_allow_empty, p_maxsplit);
}

Vector<String> String::split_at_whitespace(int p_maxsplit) const {
	Vector<String> ret;
	const int len = length();
	if (len == 0) {
		return ret;
	}
	const char32_t *c = get_data();
	bool in_word = !is_whitespace(c[0]);
	int word_start = 0;
	// Position len reads the terminator, which ends the last word.
	for (int i = 1; i <= len; i++) {
		const bool space = is_whitespace(c[i]);
		if (in_word && space) {
			if (p_maxsplit > 0 && p_maxsplit == ret.size()) {
				ret.push_back(substr(word_start));
				return ret;
			}
			ret.push_back(substr(word_start, i - word_start));
			in_word = false;
		} else if (!in_word && !space) {
			in_word = true;
			word_start = i;
		}
	}
	return ret;
}

Vector<double> String::split_floats(const String &p_splitter, bool p_allow_empty) const {
	Vector<double> ret;
	if (is_empty()) {
		return ret;
	}
	const int len = length();
	const int splitter_len = p_splitter.length();
	// Each piece is parsed in place in a private copy, cut off by a temporary 0.
	String buffer = *this;
	char32_t *c = buffer.ptrw();
	int from = 0;
	while (true) {
		int end = find(p_splitter, from);
		if (end < 0) {
			end = len;
		}
		if (p_allow_empty || end > from) {
			const char32_t saved = c[end];
			c[end] = 0;
			ret.push_back(String::to_float(c + from));
			c[end] = saved;
		}
		if (end == len) {
			break;
		}
		from = end + splitter_len;
	}
	return ret;
}

Vector<float> String::split_floats_multi(const Vector<String> &p_splitters, bool p_allow_empty) const {
	Vector<float> ret;
	if (is_empty()) {
		return ret;
	}
	// An empty separator would match everywhere without advancing; like the
	// empty separator of split_floats, it never splits.
	Vector<String> splitters;
	for (const String &s : p_splitters) {
		if (!s.is_empty()) {
			splitters.push_back(s);
		}
	}
	const int len = length();
	String buffer = *this;
	char32_t *c = buffer.ptrw();
	int from = 0;
	while (true) {
		int key = 0;
		int end = find_first_of_keys(splitters, from, &key);
		if (end < 0) {
			end = len;
		}
		if (p_allow_empty || end > from) {
			const char32_t saved = c[end];
			c[end] = 0;
			ret.push_back((float)String::to_float(c + from));
			c[end] = saved;
		}
		if (end == len) {
			break;
		}
		from = end + splitters[key].length();
	}
	return ret;
}

Vector<int> String::split_integers(const String &p_splitter, bool p_allow_empty) const {
	Vector<int> ret;
	if (is_empty()) {
		return ret;
	}
	const int len = length();
	const int splitter_len = p_splitter.length();
	const char32_t *c = get_data();
	int from = 0;
	while (true) {
		int end = find(p_splitter, from);
		if (end < 0) {
			end = len;
		}
		if (p_allow_empty || end > from) {
			const int64_t value = String::to_int(c + from, end - from);
			// Elements are 32-bit: a value out of their range saturates, and
			// is reported rather than silently cut to its low bits.
			if (value > INT32_MAX || value < INT32_MIN) {
				ERR_PRINT("Cannot represent " + substr(from, end - from) + " as a 32-bit signed integer, since the value is " + (value > 0 ? "too large." : "too small."));
				ret.push_back(value > 0 ? INT32_MAX : INT32_MIN);
			} else {
				ret.push_back((int)value);
			}
		}
		if (end == len) {
			break;
		}
		from = end + splitter_len;
	}
	return ret;
}

/*************************************************************************/
/*  Joining, ends and single code points                                 */
/*************************************************************************/

String String::join(const Vector<String> &p_parts) const {
	const int64_t count = p_parts.size();
	if (count == 0) {
		return String();
	}
	if (count == 1) {
		return p_parts[0];
	}
	const String *parts = p_parts.ptr();
	const int64_t sep_len = length();
	int64_t new_size = sep_len * (count - 1);
	for (int64_t i = 0; i < count; i++) {
		new_size += parts[i].length();
	}
	ERR_FAIL_COND_V_MSG(new_size > 2147483647, String(), "The joined string would exceed the largest String length.");
	if (new_size == 0) {
		return String();
	}

	String ret;
	if (ret.resize_uninitialized(new_size + 1) != OK) {
		return String();
	}
	char32_t *w = ret.ptrw();
	const char32_t *sep = get_data();
	for (int64_t i = 0; i < count; i++) {
		if (i > 0 && sep_len > 0) {
			memcpy(w, sep, sep_len * sizeof(char32_t));
			w += sep_len;
		}
		const int part_len = parts[i].length();
		if (part_len > 0) {
			memcpy(w, parts[i].get_data(), part_len * sizeof(char32_t));
			w += part_len;
		}
	}
	*w = 0;
	return ret;
}

String String::left(int p_len) const {
	const int len = length();
	if (p_len < 0) {
		p_len = len + p_len;
	}
	if (p_len < 1) {
		return String();
	}
	if (p_len >= len) {
		return *this;
	}
	return substr(0, p_len);
}

String String::right(int p_len) const {
	const int len = length();
	if (p_len < 0) {
		p_len = len + p_len;
	}
	if (p_len < 1) {
		return String();
	}
	if (p_len >= len) {
		return *this;
	}
	return substr(len - p_len, p_len);
}

char32_t String::unicode_at(int p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, length(), 0);
	return operator[](p_idx);
}

/*************************************************************************/
/*  Parsers over code-point buffers                                      */
/*************************************************************************/

// Decimal integer in at most p_len units (a negative length: up to the first
// 0). Characters before the number are skipped; a sign or a digit starts it,
// and the first non-digit after the start ends it. The magnitude accumulates
// unsigned, so it never overflows: r_overflow tells when it would pass the
// range of a signed 64-bit value (the result is then the bound).
template <typename T>
static int64_t _parse_int_units(const T *p_str, int p_len, bool &r_overflow, int &r_sign) {
	r_overflow = false;
	r_sign = 1;
	if (p_str == nullptr || p_len == 0 || p_str[0] == 0) {
		return 0;
	}
	const uint64_t max_div_10 = 922337203685477580ULL;
	uint64_t integer = 0;
	bool started = false;
	for (int i = 0; p_len < 0 || i < p_len; i++) {
		const char32_t c = (char32_t)p_str[i];
		if (c == 0) {
			break;
		}
		if (is_digit(c)) {
			started = true;
			const uint32_t digit = c - '0';
			const uint32_t max_last = r_sign == 1 ? 7 : 8;
			if (integer > max_div_10 || (integer == max_div_10 && digit > max_last)) {
				r_overflow = true;
				break;
			}
			integer = integer * 10 + digit;
		} else if (started) {
			break;
		} else if (c == '-' || c == '+') {
			r_sign = c == '-' ? -1 : 1;
			started = true;
		}
	}
	if (r_overflow) {
		return r_sign == 1 ? INT64_MAX : INT64_MIN;
	}
	// 2^63 negated stays in range when done in unsigned arithmetic.
	return r_sign == 1 ? (int64_t)integer : (int64_t)(0 - integer);
}

int64_t String::to_int(const char32_t *p_str, int p_len, bool p_clamp) {
	bool overflow;
	int sign;
	const int64_t value = _parse_int_units(p_str, p_len, overflow, sign);
	if (overflow && !p_clamp) {
		const String number(p_str, p_len);
		ERR_FAIL_V_MSG(sign == 1 ? 9223372036854775807LL : (-9223372036854775807LL-1), "Cannot represent " + number + " as a 64-bit signed integer, since the value is " + (sign == 1 ? "too large." : "too small."));
	}
	return value;
}

int64_t String::to_int(const char *p_str, int p_len) {
	bool overflow;
	int sign;
	const int64_t value = _parse_int_units(p_str, p_len, overflow, sign);
	if (overflow) {
		const String number(p_str, p_len);
		ERR_FAIL_V_MSG(sign == 1 ? 9223372036854775807LL : (-9223372036854775807LL-1), "Cannot represent " + number + " as a 64-bit signed integer, since the value is " + (sign == 1 ? "too large." : "too small."));
	}
	return value;
}

int64_t String::to_int(const wchar_t *p_str, int p_len) {
	static_assert(sizeof(wchar_t) == sizeof(char32_t), "wchar_t holds UTF-32 here.");
	return to_int((const char32_t *)p_str, p_len, false);
}

double String::to_float(const char32_t *p_str, const char32_t **r_end) {
	return built_in_strtod(p_str, (char32_t **)r_end);
}

double String::to_float(const char *p_str) {
	// The bytes are Latin-1 code points.
	const String text(p_str);
	return built_in_strtod(text.get_data());
}

double String::to_float(const wchar_t *p_str, const wchar_t **r_end) {
	return built_in_strtod((const char32_t *)p_str, (char32_t **)r_end);
}
