// Escaping for C-like, JSON and XML text and configuration keys; URI
// percent-encoding; identifier, number, colour and address checks; padding,
// trimming and human-readable sizes.

#include "core/string/ustring.h"

#include "core/io/ip_address.h"
#include "core/math/color.h"
#include "core/string/translation_server.h"
#include "core/variant/variant.h"

namespace {

// Writes an ASCII sequence into a result being built and advances past it.
_FORCE_INLINE_ void _push(char32_t *&r_dst, const char *p_text) {
	while (*p_text) {
		*r_dst++ = (uint8_t)*p_text++;
	}
}

// The C escape sequence of a character, or null when it is written as is.
const char *_c_escape_sequence(char32_t p_char) {
	switch (p_char) {
		case '\\':
			return "\\\\";
		case '\a':
			return "\\a";
		case '\b':
			return "\\b";
		case '\f':
			return "\\f";
		case '\n':
			return "\\n";
		case '\r':
			return "\\r";
		case '\t':
			return "\\t";
		case '\v':
			return "\\v";
		case '\'':
			return "\\'";
		case '"':
			return "\\\"";
		default:
			return nullptr;
	}
}

// The character that follows a backslash in a C escape sequence, decoded;
// 0 when the pair is not a sequence.
char32_t _c_unescape_char(char32_t p_char) {
	switch (p_char) {
		case 'a':
			return '\a';
		case 'b':
			return '\b';
		case 'f':
			return '\f';
		case 'n':
			return '\n';
		case 'r':
			return '\r';
		case 't':
			return '\t';
		case 'v':
			return '\v';
		case '\'':
			return '\'';
		case '"':
			return '"';
		case '\\':
			return '\\';
		default:
			return 0;
	}
}

// The XML escape of a character, or null when it is written as is.
const char *_xml_escape_sequence(char32_t p_char, bool p_escape_quotes) {
	switch (p_char) {
		case '&':
			return "&amp;";
		case '<':
			return "&lt;";
		case '>':
			return "&gt;";
		case '\'':
			return p_escape_quotes ? "&apos;" : nullptr;
		case '"':
			return p_escape_quotes ? "&quot;" : nullptr;
		default:
			return nullptr;
	}
}

// Builds a new string from a source in which some characters are replaced by
// ASCII sequences. Returns the source itself when nothing is replaced.
template <typename F>
String _escape_each(const String &p_src, F p_sequence) {
	const char32_t *src = p_src.get_data();
	const int len = p_src.length();
	int64_t out_len = 0;
	bool changed = false;
	for (int i = 0; i < len; i++) {
		const char *seq = p_sequence(src[i]);
		if (seq) {
			out_len += (int64_t)strlen(seq);
			changed = true;
		} else {
			out_len++;
		}
	}
	if (!changed) {
		return p_src;
	}
	String result;
	if (result.resize_uninitialized(out_len + 1) != OK) {
		return p_src;
	}
	char32_t *dst = result.ptrw();
	for (int i = 0; i < len; i++) {
		const char *seq = p_sequence(src[i]);
		if (seq) {
			_push(dst, seq);
		} else {
			*dst++ = src[i];
		}
	}
	*dst = 0;
	return result;
}

// Recognises one XML entity at p_src (which points at "&"), p_left characters
// being left in the text, "&" included. Returns the entity's length and its
// value in r_value, or 0 when no entity is recognised.
int _xml_entity(const char32_t *p_src, int p_left, uint64_t &r_value) {
	if (p_left < 4) {
		return 0;
	}
	if (p_src[1] == '#') {
		uint64_t value = 0;
		int i = 2;
		if (p_src[2] == 'x') {
			i = 3;
			while (i < p_left && is_hex_digit(p_src[i])) {
				if (i - 3 >= 8) {
					return 0;
				}
				const char32_t c = p_src[i];
				value = value * 16 + hex_char_to_int(c);
				i++;
			}
			if (i == 3) {
				return 0;
			}
		} else {
			while (i < p_left && is_digit(p_src[i])) {
				value = value * 10 + (p_src[i] - '0');
				if (value > 0xffffffffu) {
					return 0;
				}
				i++;
			}
			if (i == 2) {
				return 0;
			}
		}
		if (i >= p_left || p_src[i] != ';' || value == 0) {
			return 0;
		}
		r_value = value;
		return i + 1;
	}

	struct NamedEntity {
		const char *text;
		int len;
		char32_t value;
	};
	static const NamedEntity named[] = {
		{ "&lt;", 4, '<' },
		{ "&gt;", 4, '>' },
		{ "&amp;", 5, '&' },
		{ "&apos;", 6, '\'' },
		{ "&quot;", 6, '"' },
	};
	for (const NamedEntity &e : named) {
		if (p_left < e.len) {
			continue;
		}
		int j = 1;
		while (j < e.len && p_src[j] == (char32_t)e.text[j]) {
			j++;
		}
		if (j == e.len) {
			r_value = e.value;
			return e.len;
		}
	}
	return 0;
}

String _uri_decode_common(const String &p_src, bool p_plus_is_space) {
	const CharString src = p_src.utf8();
	const char *bytes = src.get_data();
	const int64_t len = src.length();
	CharString res;
	if (res.resize_uninitialized(len + 1) != OK) {
		return p_src;
	}
	char *dst = res.ptrw();
	int64_t out = 0;
	bool changed = false;
	for (int64_t i = 0; i < len; i++) {
		const uint8_t c = (uint8_t)bytes[i];
		if (c == '%' && i + 2 < len) {
			// Escapes are case-insensitive ("%2f" and "%2F" are both "/").
			const int hi = hex_char_to_int((uint8_t)bytes[i + 1]);
			const int lo = hex_char_to_int((uint8_t)bytes[i + 2]);
			if (hi >= 0 && lo >= 0) {
				dst[out++] = (char)((hi << 4) | lo);
				i += 2;
				changed = true;
				continue;
			}
		} else if (c == '+' && p_plus_is_space) {
			dst[out++] = ' ';
			changed = true;
			continue;
		}
		dst[out++] = (char)c;
	}
	if (!changed) {
		return p_src;
	}
	return String::utf8(dst, out);
}

} // namespace

/* escaping */

String String::c_escape() const {
	return _escape_each(*this, _c_escape_sequence);
}

String String::c_unescape() const {
	// One pass from left to right, so that an escaped backslash is never
	// read again as the start of another sequence.
	const char32_t *src = get_data();
	const int len = length();
	int first = 0;
	while (first < len && !(src[first] == '\\' && first + 1 < len && _c_unescape_char(src[first + 1]))) {
		first++;
	}
	if (first == len) {
		return *this;
	}
	String result;
	if (result.resize_uninitialized(len + 1) != OK) {
		return *this;
	}
	char32_t *dst = result.ptrw();
	memcpy(dst, src, first * sizeof(char32_t));
	int out = first;
	for (int i = first; i < len; i++) {
		if (src[i] == '\\' && i + 1 < len) {
			const char32_t decoded = _c_unescape_char(src[i + 1]);
			if (decoded) {
				dst[out++] = decoded;
				i++;
				continue;
			}
		}
		dst[out++] = src[i];
	}
	dst[out] = 0;
	result.resize_uninitialized(out + 1);
	return result;
}

String String::json_escape() const {
	// Every control character is escaped so that the output is a valid JSON
	// string body; the short forms are used where JSON has them.
	return _escape_each(*this, [](char32_t p_char) -> const char * {
		static const char *const control[32] = {
			"\\u0000", "\\u0001", "\\u0002", "\\u0003", "\\u0004", "\\u0005", "\\u0006", "\\u0007",
			"\\b", "\\t", "\\n", "\\u000b", "\\f", "\\r", "\\u000e", "\\u000f",
			"\\u0010", "\\u0011", "\\u0012", "\\u0013", "\\u0014", "\\u0015", "\\u0016", "\\u0017",
			"\\u0018", "\\u0019", "\\u001a", "\\u001b", "\\u001c", "\\u001d", "\\u001e", "\\u001f"
		};
		if (p_char < 32) {
			return control[p_char];
		}
		if (p_char == '\\') {
			return "\\\\";
		}
		if (p_char == '"') {
			return "\\\"";
		}
		return nullptr;
	});
}

String String::xml_escape(bool p_escape_quotes) const {
	return _escape_each(*this, [p_escape_quotes](char32_t p_char) {
		return _xml_escape_sequence(p_char, p_escape_quotes);
	});
}

String String::xml_unescape() const {
	const char32_t *src = get_data();
	const int len = length();

	// Counting pass.
	int out_len = 0;
	bool changed = false;
	for (int i = 0; i < len; i++) {
		uint64_t value = 0;
		const int entity_len = src[i] == '&' ? _xml_entity(src + i, len - i, value) : 0;
		if (entity_len) {
			i += entity_len - 1;
			changed = true;
		}
		out_len++;
	}
	if (!changed) {
		return *this;
	}

	String result;
	if (result.resize_uninitialized(out_len + 1) != OK) {
		return *this;
	}
	char32_t *dst = result.ptrw();
	for (int i = 0; i < len; i++) {
		uint64_t value = 0;
		const int entity_len = src[i] == '&' ? _xml_entity(src + i, len - i, value) : 0;
		if (!entity_len) {
			*dst++ = src[i];
			continue;
		}
		i += entity_len - 1;
		// A numeric entity may name something that is no character; it is
		// replaced like any other invalid input of a String.
		if (value >= 0xd800 && value <= 0xdfff) {
			print_unicode_error(vformat("Unpaired surrogate (%x)", value), true);
			*dst++ = 0xfffd;
		} else if (value > 0x10ffff) {
			print_unicode_error(vformat("Invalid unicode codepoint (%x)", value), true);
			*dst++ = 0xfffd;
		} else {
			*dst++ = (char32_t)value;
		}
	}
	*dst = 0;
	return result;
}

String String::escape_backslashes_and_quotes() const {
	return _escape_each(*this, [](char32_t p_char) -> const char * {
		if (p_char == '\\') {
			return "\\\\";
		}
		if (p_char == '"') {
			return "\\\"";
		}
		return nullptr;
	});
}

String String::quote_key_if_needed() const {
	const char32_t *src = get_data();
	for (int i = 0; i < length(); i++) {
		const char32_t c = src[i];
		if (c <= 32 || c >= 127 || c == '"' || c == ';' || c == '=' || c == '[' || c == ']') {
			return "\"" + escape_backslashes_and_quotes() + "\"";
		}
	}
	return *this;
}

/* URI encoding */

String String::uri_encode() const {
	static const char hex[] = "0123456789ABCDEF";
	const CharString temp = utf8();
	const char *bytes = temp.get_data();
	const int64_t len = temp.length();

	int64_t out_len = 0;
	bool changed = false;
	for (int64_t i = 0; i < len; i++) {
		const uint8_t c = (uint8_t)bytes[i];
		if (is_ascii_alphanumeric_char(c) || c == '-' || c == '.' || c == '_' || c == '~') {
			out_len++;
		} else {
			out_len += 3;
			changed = true;
		}
	}
	if (!changed) {
		return *this;
	}

	String result;
	if (result.resize_uninitialized(out_len + 1) != OK) {
		return *this;
	}
	char32_t *dst = result.ptrw();
	for (int64_t i = 0; i < len; i++) {
		const uint8_t c = (uint8_t)bytes[i];
		if (is_ascii_alphanumeric_char(c) || c == '-' || c == '.' || c == '_' || c == '~') {
			*dst++ = c;
		} else {
			*dst++ = '%';
			*dst++ = hex[c >> 4];
			*dst++ = hex[c & 0xf];
		}
	}
	*dst = 0;
	return result;
}

String String::uri_decode() const {
	return _uri_decode_common(*this, true);
}

String String::uri_file_decode() const {
	return _uri_decode_common(*this, false);
}

/* validation */

// Whether p_str is not empty, starts with a character that p_start accepts
// and goes on with characters that p_continue accepts.
static bool _is_identifier(const String &p_str, bool (*p_start)(char32_t), bool (*p_continue)(char32_t)) {
	const int len = p_str.length();
	if (len == 0) {
		return false;
	}
	const char32_t *src = p_str.get_data();
	if (!p_start(src[0])) {
		return false;
	}
	for (int i = 1; i < len; i++) {
		if (!p_continue(src[i])) {
			return false;
		}
	}
	return true;
}

bool String::is_valid_ascii_identifier() const {
	return _is_identifier(*this, [](char32_t c) { return !is_digit(c) && is_ascii_identifier_char(c); }, [](char32_t c) { return is_ascii_identifier_char(c); });
}

bool String::is_valid_unicode_identifier() const {
	return _is_identifier(*this, [](char32_t c) { return is_unicode_identifier_start(c); }, [](char32_t c) { return is_unicode_identifier_continue(c); });
}

bool String::is_valid_hex_number(bool p_with_prefix) const {
	const int len = length();
	if (len == 0) {
		return false;
	}
	const char32_t *src = get_data();
	if (len == 1) {
		return !p_with_prefix && is_hex_digit(src[0]);
	}
	int from = 0;
	if (src[0] == '+' || src[0] == '-') {
		from++;
	}
	if (p_with_prefix) {
		if (len < 3) {
			return false;
		}
		if (src[from] != '0' || src[from + 1] != 'x') {
			return false;
		}
		from += 2;
	}
	if (from >= len) {
		return false;
	}
	for (int i = from; i < len; i++) {
		if (!is_hex_digit(src[i])) {
			return false;
		}
	}
	return true;
}

bool String::is_valid_float() const {
	const int len = length();
	if (len == 0) {
		return false;
	}
	const char32_t *src = get_data();
	int from = 0;
	if (src[0] == '+' || src[0] == '-') {
		from++;
	}
	if (from == len) {
		return false;
	}

	bool exponent_found = false;
	bool period_found = false;
	bool sign_found = false;
	bool exponent_values_found = false;
	bool numbers_found = false;

	for (int i = from; i < len; i++) {
		const char32_t c = src[i];
		if (is_digit(c)) {
			if (exponent_found) {
				exponent_values_found = true;
			} else {
				numbers_found = true;
			}
		} else if (numbers_found && !exponent_found && (c == 'e' || c == 'E')) {
			exponent_found = true;
		} else if (!period_found && !exponent_found && c == '.') {
			period_found = true;
		} else if ((c == '-' || c == '+') && exponent_found && !exponent_values_found && !sign_found) {
			sign_found = true;
		} else {
			return false;
		}
	}
	return numbers_found;
}

bool String::is_valid_html_color() const {
	return Color::html_is_valid(*this);
}

bool String::is_valid_ip_address() const {
	return IPAddress::is_valid_text(*this);
}

String String::to_valid_identifier() const {
	if (is_empty()) {
		return "_";
	}
	String result = is_unicode_identifier_start(get_data()[0]) ? *this : "_" + *this;
	const char32_t *src = result.get_data();
	const int len = result.length();
	int i = 0;
	while (i < len && is_unicode_identifier_continue(src[i])) {
		i++;
	}
	if (i == len) {
		return result;
	}
	char32_t *dst = result.ptrw();
	for (; i < len; i++) {
		if (!is_unicode_identifier_continue(dst[i])) {
			dst[i] = '_';
		}
	}
	return result;
}

String String::validate_node_name() const {
	// Naming a node is frequent: scan first and copy only when needed.
	static constexpr char32_t invalid[] = { '.', ':', '@', '/', '"', '%' };
	const char32_t *src = get_data();
	const int len = length();
	auto is_invalid = [](char32_t p_char) {
		for (char32_t c : invalid) {
			if (p_char == c) {
				return true;
			}
		}
		return false;
	};
	int i = 0;
	while (i < len && !is_invalid(src[i])) {
		i++;
	}
	if (i == len) {
		return *this;
	}
	String result = *this;
	char32_t *dst = result.ptrw();
	for (; i < len; i++) {
		if (is_invalid(dst[i])) {
			dst[i] = '_';
		}
	}
	return result;
}

/* padding and trimming */

String String::pad_decimals(int p_digits) const {
	String s = *this;
	int c = s.find_char('.');
	if (c == -1) {
		if (p_digits <= 0) {
			return s;
		}
		s += ".";
		c = s.length() - 1;
	} else if (p_digits <= 0) {
		return s.substr(0, c);
	}

	const int decimals = s.length() - (c + 1);
	if (decimals > p_digits) {
		return s.substr(0, c + p_digits + 1);
	}
	for (int i = decimals; i < p_digits; i++) {
		s += "0";
	}
	return s;
}

String String::pad_zeros(int p_digits) const {
	int end = find_char('.');
	if (end == -1) {
		end = length();
	}
	if (end == 0) {
		return *this;
	}
	const char32_t *src = get_data();
	int begin = 0;
	while (begin < end && !is_digit(src[begin])) {
		begin++;
	}
	const int zeros = p_digits - (end - begin);
	if (zeros <= 0) {
		return *this;
	}
	const int64_t new_length = (int64_t)length() + zeros;
	ERR_FAIL_COND_V_MSG(new_length > 2147483647, "", "The resulting string would exceed the largest String length.");
	String result;
	if (result.resize_uninitialized((int64_t)length() + zeros + 1) != OK) {
		return *this;
	}
	char32_t *dst = result.ptrw();
	memcpy(dst, src, begin * sizeof(char32_t));
	for (int i = 0; i < zeros; i++) {
		dst[begin + i] = '0';
	}
	memcpy(dst + begin + zeros, src + begin, (length() - begin) * sizeof(char32_t));
	dst[length() + zeros] = 0;
	return result;
}

// The text with p_count copies of the pad text before (p_before) or after it,
// built in one allocation whose length the caller has checked.
static String _pad(const String &p_text, int64_t p_count, const String &p_pad, bool p_before) {
	const int64_t text_len = p_text.length();
	const int64_t pad_total = p_count * p_pad.length();
	String ret;
	if (ret.resize_uninitialized(text_len + pad_total + 1) != OK) {
		return "";
	}
	char32_t *w = ret.ptrw();
	char32_t *pad = p_before ? w : w + text_len;
	memcpy(p_before ? w + pad_total : w, p_text.get_data(), text_len * sizeof(char32_t));
	// Fill the pad by doubling the part already written.
	memcpy(pad, p_pad.get_data(), p_pad.length() * sizeof(char32_t));
	int64_t filled = p_pad.length();
	while (filled < pad_total) {
		const int64_t block = MIN(filled, pad_total - filled);
		memcpy(pad + filled, pad, block * sizeof(char32_t));
		filled += block;
	}
	w[text_len + pad_total] = 0;
	return ret;
}

// The result's length is checked before anything is allocated, so an absurd
// target length is reported instead of exhausting memory.
String String::lpad(int p_min_length, const String &p_character) const {
	const int64_t count = (int64_t)p_min_length - length();
	if (count <= 0 || p_character.is_empty()) {
		return *this;
	}
	const int64_t new_length = length() + count * p_character.length();
	ERR_FAIL_COND_V_MSG(new_length > 2147483647, "", "The resulting string would exceed the largest String length.");
	return _pad(*this, count, p_character, true);
}

String String::rpad(int p_min_length, const String &p_character) const {
	const int64_t count = (int64_t)p_min_length - length();
	if (count <= 0 || p_character.is_empty()) {
		return *this;
	}
	const int64_t new_length = length() + count * p_character.length();
	ERR_FAIL_COND_V_MSG(new_length > 2147483647, "", "The resulting string would exceed the largest String length.");
	return _pad(*this, count, p_character, false);
}

String String::trim_prefix(const String &p_prefix) const {
	if (p_prefix.length() > 0 && begins_with(p_prefix)) {
		return substr(p_prefix.length());
	}
	return *this;
}

String String::trim_prefix(const char *p_prefix) const {
	if (p_prefix && *p_prefix && begins_with(p_prefix)) {
		return substr((int)strlen(p_prefix));
	}
	return *this;
}

String String::trim_suffix(const String &p_suffix) const {
	if (p_suffix.length() > 0 && ends_with(p_suffix)) {
		return substr(0, length() - p_suffix.length());
	}
	return *this;
}

String String::trim_suffix(const char *p_suffix) const {
	if (p_suffix && *p_suffix && ends_with(p_suffix)) {
		return substr(0, length() - (int)strlen(p_suffix));
	}
	return *this;
}

/* sizes */

String String::humanize_size(uint64_t p_size) {
	if (p_size <= 1024) {
		return uint64_to_string(p_size) + " " + runtime_translate("B");
	}

	static const char *const units[] = { "KiB", "MiB", "GiB", "TiB", "PiB", "EiB" };
	int prefix_idx = 0;
	uint64_t limit = (uint64_t)1 << 20;
	while (prefix_idx < 5 && p_size > limit) {
		prefix_idx++;
		limit <<= 10;
	}
	const int shift = (prefix_idx + 1) * 10;
	const uint64_t quotient = p_size >> shift;
	const int digits = quotient < 100 ? 2 : (quotient < 1024 ? 1 : 0);
	const String number = String::num((double)p_size / (double)((uint64_t)1 << shift)).pad_decimals(digits);
	return number + " " + runtime_translate(units[prefix_idx]);
}

// The server's translation of the message, or the message as written when
// there is no server.
String runtime_translate(const String &p_message, const String &p_context) {
	const TranslationServer *ts = TranslationServer::get_singleton();
	if (!ts) {
		return p_message;
	}
	return ts->translate(p_message, p_context);
}
