// The JSON reader and writer checked against straightforward versions kept
// here (one code point, one piece at a time), on random documents, random
// damage to them and random value trees: same values, same texts, same
// errors at the same lines.

#include "core/io/json.h"

#include "core/string/escape_decoder.h"
#include "core/templates/hash_set.h"
#include "core/templates/sort_array.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

namespace {

struct RefToken {
	JSON::TokenType type = JSON::TOKEN_EOF;
	Variant value;
};

const char *const ref_json_token_names[JSON::TOKEN_MAX] = {
	"'{'",
	"'}'",
	"'['",
	"']'",
	"identifier",
	"string",
	"number",
	"':'",
	"','",
	"EOF",
};

constexpr EscapeDecoder ref_json_string_escapes = {
	.lead_needs_hex_escape = true,
};

Error ref_json_read_value(Variant &r_value, RefToken &p_token, const char32_t *p_str, int &p_index, int p_len, int &r_line, int p_depth, String &r_err_str);
Error ref_json_read_array(Array &r_array, const char32_t *p_str, int &p_index, int p_len, int &r_line, int p_depth, String &r_err_str);
Error ref_json_read_object(Dictionary &r_object, const char32_t *p_str, int &p_index, int p_len, int &r_line, int p_depth, String &r_err_str);

Error ref_json_get_token(const char32_t *p_str, int &p_index, int p_len, RefToken &r_token, int &r_line, String &r_err_str) {
	while (p_len > 0) {
		const char32_t c = p_str[p_index];
		switch (c) {
			case 0: {
				r_token.type = JSON::TOKEN_EOF;
				return OK;
			}
			case '\n': {
				r_line++;
				p_index++;
			} break;
			case '{': {
				r_token.type = JSON::TOKEN_OBJECT_OPEN;
				p_index++;
				return OK;
			}
			case '}': {
				r_token.type = JSON::TOKEN_OBJECT_CLOSE;
				p_index++;
				return OK;
			}
			case '[': {
				r_token.type = JSON::TOKEN_ARRAY_OPEN;
				p_index++;
				return OK;
			}
			case ']': {
				r_token.type = JSON::TOKEN_ARRAY_CLOSE;
				p_index++;
				return OK;
			}
			case ':': {
				r_token.type = JSON::TOKEN_COLON;
				p_index++;
				return OK;
			}
			case ',': {
				r_token.type = JSON::TOKEN_COMMA;
				p_index++;
				return OK;
			}
			case '"': {
				p_index++;
				String str;
				while (true) {
					// Plain characters go in as one run.
					const int run_start = p_index;
					char32_t ch = p_str[p_index];
					while (ch != 0 && ch != '"' && ch != '\\') {
						if (ch == '\n') {
							r_line++;
						}
						ch = p_str[++p_index];
					}
					if (p_index > run_start) {
						str.append_utf32(p_str + run_start, p_index - run_start);
					}

					if (ch == 0) {
						r_err_str = "Unterminated string";
						return ERR_PARSE_ERROR;
					}
					if (ch == '"') {
						p_index++;
						break;
					}

					// A backslash.
					p_index++;
					auto next_char = [p_str, &p_index]() -> char32_t {
						const char32_t next = p_str[p_index];
						if (next != 0) {
							p_index++;
						}
						return next;
					};
					char32_t res = 0;
					const EscapeDecoder::Result result = ref_json_string_escapes.decode(next_char, res);
					if (result != EscapeDecoder::OK) {
						r_err_str = EscapeDecoder::get_error_text(result);
						return ERR_PARSE_ERROR;
					}
					// An escaped zero becomes U+FFFD, with a report.
					str += res;
				}
				r_token.type = JSON::TOKEN_STRING;
				r_token.value = str;
				return OK;
			}
			default: {
				if (c <= 32) {
					p_index++;
					break;
				}
				if (c == '-' || is_digit(c)) {
					// The engine's decimal syntax; a sign without digits reads as
					// zero and does not move.
					const char32_t *start = p_str + p_index;
					char32_t *end = nullptr;
					const double number = built_in_strtod(start, &end);
					p_index += (int)(end - start);
					r_token.type = JSON::TOKEN_NUMBER;
					r_token.value = number;
					return OK;
				}
				if (is_ascii_alphabet_char(c)) {
					const int from = p_index;
					while (is_ascii_alphabet_char(p_str[p_index])) {
						p_index++;
					}
					String id;
					id.append_utf32(p_str + from, p_index - from);
					r_token.type = JSON::TOKEN_IDENTIFIER;
					r_token.value = id;
					return OK;
				}
				r_err_str = "Unexpected character";
				return ERR_PARSE_ERROR;
			}
		}
	}

	r_err_str = "Unknown error getting token";
	return ERR_PARSE_ERROR;
}

Error ref_json_read_value(Variant &r_value, RefToken &p_token, const char32_t *p_str, int &p_index, int p_len, int &r_line, int p_depth, String &r_err_str) {
	if (p_depth > Variant::MAX_RECURSION_DEPTH) {
		r_err_str = "JSON structure is too deep";
		return ERR_OUT_OF_MEMORY;
	}

	switch (p_token.type) {
		case JSON::TOKEN_OBJECT_OPEN: {
			Dictionary d;
			Error err = ref_json_read_object(d, p_str, p_index, p_len, r_line, p_depth + 1, r_err_str);
			if (err != OK) {
				return err;
			}
			r_value = d;
			return OK;
		}
		case JSON::TOKEN_ARRAY_OPEN: {
			Array a;
			Error err = ref_json_read_array(a, p_str, p_index, p_len, r_line, p_depth + 1, r_err_str);
			if (err != OK) {
				return err;
			}
			r_value = a;
			return OK;
		}
		case JSON::TOKEN_IDENTIFIER: {
			const String id = p_token.value;
			if (id == "true") {
				r_value = true;
			} else if (id == "false") {
				r_value = false;
			} else if (id == "null") {
				r_value = Variant();
			} else {
				r_err_str = vformat("Expected 'true', 'false', or 'null', got '%s'", id);
				return ERR_PARSE_ERROR;
			}
			return OK;
		}
		case JSON::TOKEN_STRING:
		case JSON::TOKEN_NUMBER: {
			r_value = std::move(p_token.value);
			return OK;
		}
		default: {
			r_err_str = vformat("Expected value, got '%s'", ref_json_token_names[p_token.type]);
			return ERR_PARSE_ERROR;
		}
	}
}

Error ref_json_read_array(Array &r_array, const char32_t *p_str, int &p_index, int p_len, int &r_line, int p_depth, String &r_err_str) {
	RefToken token;
	bool need_comma = false;

	while (p_index < p_len) {
		Error err = ref_json_get_token(p_str, p_index, p_len, token, r_line, r_err_str);
		if (err != OK) {
			return err;
		}

		if (token.type == JSON::TOKEN_ARRAY_CLOSE) {
			return OK;
		}

		if (need_comma) {
			if (token.type != JSON::TOKEN_COMMA) {
				r_err_str = "Expected ','";
				return ERR_PARSE_ERROR;
			}
			// A comma before the closing bracket is accepted.
			need_comma = false;
			continue;
		}

		Variant v;
		err = ref_json_read_value(v, token, p_str, p_index, p_len, r_line, p_depth, r_err_str);
		if (err != OK) {
			return err;
		}
		r_array.push_back(v);
		need_comma = true;
	}

	r_err_str = "Expected ']'";
	return ERR_PARSE_ERROR;
}

Error ref_json_read_object(Dictionary &r_object, const char32_t *p_str, int &p_index, int p_len, int &r_line, int p_depth, String &r_err_str) {
	bool at_key = true;
	Variant key;
	RefToken token;
	bool need_comma = false;

	while (p_index < p_len) {
		if (at_key) {
			Error err = ref_json_get_token(p_str, p_index, p_len, token, r_line, r_err_str);
			if (err != OK) {
				return err;
			}

			if (token.type == JSON::TOKEN_OBJECT_CLOSE) {
				return OK;
			}

			if (need_comma) {
				if (token.type != JSON::TOKEN_COMMA) {
					r_err_str = "Expected '}' or ','";
					return ERR_PARSE_ERROR;
				}
				if (p_index == p_len) {
					r_err_str = "Expected '}'";
					return ERR_PARSE_ERROR;
				}
				err = ref_json_get_token(p_str, p_index, p_len, token, r_line, r_err_str);
				if (err != OK) {
					return err;
				}
				// A comma before the closing brace is accepted.
				if (token.type == JSON::TOKEN_OBJECT_CLOSE) {
					return OK;
				}
			}

			if (token.type != JSON::TOKEN_STRING) {
				r_err_str = "Expected key";
				return ERR_PARSE_ERROR;
			}

			key = std::move(token.value);
			err = ref_json_get_token(p_str, p_index, p_len, token, r_line, r_err_str);
			if (err != OK) {
				return err;
			}
			if (token.type != JSON::TOKEN_COLON) {
				r_err_str = "Expected ':'";
				return ERR_PARSE_ERROR;
			}
			at_key = false;
		} else {
			Error err = ref_json_get_token(p_str, p_index, p_len, token, r_line, r_err_str);
			if (err != OK) {
				return err;
			}

			Variant v;
			err = ref_json_read_value(v, token, p_str, p_index, p_len, r_line, p_depth, r_err_str);
			if (err != OK) {
				return err;
			}
			// A repeated key overwrites the earlier value in its earlier position.
			r_object[key] = v;
			need_comma = true;
			at_key = true;
		}
	}

	r_err_str = "Expected '}'";
	return ERR_PARSE_ERROR;
}

Error ref_json_read_document(const String &p_text, Variant &r_value, String &r_err_str, int &r_err_line) {
	const char32_t *str = p_text.get_data();
	const int len = p_text.length();
	int index = 0;
	r_err_line = 0;

	RefToken token;
	Error err = ref_json_get_token(str, index, len, token, r_err_line, r_err_str);
	if (err != OK) {
		return err;
	}

	err = ref_json_read_value(r_value, token, str, index, len, r_err_line, 0, r_err_str);
	if (err != OK) {
		return err;
	}

	// Only whitespace may follow the value.
	if (index < len) {
		err = ref_json_get_token(str, index, len, token, r_err_line, r_err_str);
		if (err != OK || token.type != JSON::TOKEN_EOF) {
			r_err_str = "Expected 'EOF'";
			r_value = Variant();
			return ERR_PARSE_ERROR;
		}
	}

	return OK;
}


// The reference writer reports nothing; a failure only ends the value.
#define REF_JSON_FAIL(m_msg) return

void ref_json_stringify(String &r_result, const Variant &p_var, const String &p_indent, int p_depth, bool p_sort_keys, HashSet<const void *> &p_markers, bool p_full_precision);
void ref_json_stringify(String &r_result, const Array &p_array, const String &p_indent, int p_depth, bool p_sort_keys, HashSet<const void *> &p_markers, bool p_full_precision);
void ref_json_stringify(String &r_result, const Dictionary &p_dict, const String &p_indent, int p_depth, bool p_sort_keys, HashSet<const void *> &p_markers, bool p_full_precision);
void ref_json_stringify(String &r_result, double p_num, bool p_full_precision);

void ref_json_stringify(String &r_result, const Variant &p_var, const String &p_indent, int p_depth, bool p_sort_keys, HashSet<const void *> &p_markers, bool p_full_precision) {
	if (p_depth > Variant::MAX_RECURSION_DEPTH) {
		r_result += "...";
		REF_JSON_FAIL("JSON structure is too deep. Bailing.");
	}

	switch (p_var.get_type()) {
		case Variant::NIL: {
			r_result += "null";
		} break;
		case Variant::BOOL: {
			r_result += p_var.operator bool() ? "true" : "false";
		} break;
		case Variant::INT: {
			r_result += String::num_int64(p_var.operator int64_t());
		} break;
		case Variant::FLOAT: {
			ref_json_stringify(r_result, p_var.operator double(), p_full_precision);
		} break;
		case Variant::ARRAY:
		case Variant::PACKED_INT32_ARRAY:
		case Variant::PACKED_INT64_ARRAY:
		case Variant::PACKED_FLOAT32_ARRAY:
		case Variant::PACKED_FLOAT64_ARRAY:
		case Variant::PACKED_STRING_ARRAY: {
			// A packed array is written as a new array of its elements.
			ref_json_stringify(r_result, p_var.operator Array(), p_indent, p_depth, p_sort_keys, p_markers, p_full_precision);
		} break;
		case Variant::DICTIONARY: {
			ref_json_stringify(r_result, p_var.operator Dictionary(), p_indent, p_depth, p_sort_keys, p_markers, p_full_precision);
		} break;
		default: {
			// The text form as a string. Every control character is escaped,
			// so that the output is valid JSON.
			r_result += "\"";
			r_result += p_var.operator String().json_escape();
			r_result += "\"";
		} break;
	}
}

_NO_INLINE_ void ref_json_stringify(String &r_result, double p_num, bool p_full_precision) {
	if (std::isnan(p_num)) {
		(void)("`NaN` (\"Not a Number\") found in argument passed to JSON.stringify(). `NaN` cannot be represented in JSON, so the value has been replaced with `null`. This warning will not be printed for any later NaN occurrences.");
		r_result += "null";
		return;
	}
	if (std::isinf(p_num)) {
		r_result += p_num < 0 ? "-1e99999" : "1e99999";
		return;
	}
	if (p_num == 0.0) {
		// The reader keeps the sign of zero, so the writer does too.
		r_result += std::signbit(p_num) ? "-0.0" : "0.0";
		return;
	}
	if (p_full_precision) {
		const String text = String::num_scientific(p_num);
		r_result += text;
		if (!text.contains_char('.') && !text.contains_char('e')) {
			r_result += ".0";
		}
		return;
	}
	// 15 significant digits: fixed-point down to 1e-18, whose 15th digit is
	// the 32nd decimal, the most that String::num writes.
	const int decimals = MAX(14 - (int)std::floor(std::log10(std::fabs(p_num))), 1);
	if (decimals <= 32) {
		r_result += String::num(p_num, decimals);
		return;
	}
	// Smaller values in exponent form, with the trailing zeros of the
	// mantissa trimmed: "1e-40", "-1.5e-300".
	char buf[32];
	const int len = snprintf(buf, sizeof(buf), "%.14e", p_num);
	const int exponent = (int)(strchr(buf, 'e') - buf);
	int mantissa_end = exponent;
	while (buf[mantissa_end - 1] == '0') {
		mantissa_end--;
	}
	if (buf[mantissa_end - 1] == '.') {
		mantissa_end--;
	}
	memmove(buf + mantissa_end, buf + exponent, len - exponent);
	String text;
	text.append_ascii(buf, mantissa_end + len - exponent);
	r_result += text;
}

_NO_INLINE_ void ref_json_stringify(String &r_result, const Array &p_array, const String &p_indent, int p_depth, bool p_sort_keys, HashSet<const void *> &p_markers, bool p_full_precision) {
	if (p_markers.has(p_array.id())) {
		r_result += "\"[...]\"";
		REF_JSON_FAIL("Converting circular structure to JSON.");
	}
	if (p_array.is_empty()) {
		r_result += "[]";
		return;
	}

	const char *end_statement = p_indent.is_empty() ? "" : "\n";
	r_result += "[";
	r_result += end_statement;
	p_markers.insert(p_array.id());

	bool first = true;
	for (const Variant &element : p_array) {
		if (first) {
			first = false;
		} else {
			r_result += ",";
			r_result += end_statement;
		}
		for (int i = 0; i <= p_depth; i++) {
			r_result += p_indent;
		}
		ref_json_stringify(r_result, element, p_indent, p_depth + 1, p_sort_keys, p_markers, p_full_precision);
	}

	r_result += end_statement;
	for (int i = 0; i < p_depth; i++) {
		r_result += p_indent;
	}
	r_result += "]";
	p_markers.erase(p_array.id());
}

_NO_INLINE_ void ref_json_stringify(String &r_result, const Dictionary &p_dict, const String &p_indent, int p_depth, bool p_sort_keys, HashSet<const void *> &p_markers, bool p_full_precision) {
	if (p_markers.has(p_dict.id())) {
		r_result += "\"{...}\"";
		REF_JSON_FAIL("Converting circular structure to JSON.");
	}

	const char *colon = p_indent.is_empty() ? ":" : ": ";
	const char *end_statement = p_indent.is_empty() ? "" : "\n";
	r_result += "{";
	r_result += end_statement;
	p_markers.insert(p_dict.id());

	LocalVector<Variant> keys = p_dict.get_key_list();
	if (p_sort_keys && keys.size() > 1) {
		// Strings and names order by text with each other.
		SortArray<Variant, StringLikeVariantOrder> sorter;
		sorter.sort(keys.ptr(), keys.size());
	}

	// Keys other than text are written as their text, which may equal the
	// text of another key: a reader then keeps only one of the members.
	bool any_non_text_key = false;
	for (const Variant &key : keys) {
		if (!key.is_string()) {
			any_non_text_key = true;
			break;
		}
	}
	HashSet<String> key_texts;

	bool first = true;
	for (const Variant &key : keys) {
		if (first) {
			first = false;
		} else {
			r_result += ",";
			r_result += end_statement;
		}
		for (int i = 0; i <= p_depth; i++) {
			r_result += p_indent;
		}
		const String key_text = key;
		if (any_non_text_key) {
			if (key_texts.has(key_text)) {
				ERR_PRINT(vformat("Two dictionary keys are both written as the JSON key \"%s\"; a reader keeps only the last of them.", key_text));
			} else {
				key_texts.insert(key_text);
			}
		}
		r_result += "\"";
		r_result += key_text.json_escape();
		r_result += "\"";
		r_result += colon;
		ref_json_stringify(r_result, *p_dict.getptr(key), p_indent, p_depth + 1, p_sort_keys, p_markers, p_full_precision);
	}

	r_result += end_statement;
	for (int i = 0; i < p_depth; i++) {
		r_result += p_indent;
	}
	r_result += "}";
	p_markers.erase(p_dict.id());
}


#undef REF_JSON_FAIL

String ref_json_text(const Variant &p_value, const String &p_indent, bool p_sort_keys, bool p_full_precision) {
	String result;
	HashSet<const void *> markers;
	ref_json_stringify(result, p_value, p_indent, 0, p_sort_keys, markers, p_full_precision);
	return result;
}

// Random JSON text: every kind of value, names from a small set (so that
// they repeat), strings with escapes, raw control characters and text
// beyond ASCII, numbers in every spelling the reader accepts.
struct RandomJSON {
	std::mt19937_64 rng;
	explicit RandomJSON(uint64_t p_seed) :
			rng(p_seed) {}

	int pick(int p_n) { return (int)(rng() % (uint64_t)p_n); }

	String string_body() {
		static const char32_t pieces[] = { 'a', 'b', 'Z', ' ', '0', '\n', '\t', 0x7f, 0xe9, 0x4e2d, 0x1f600, ':', ',', '{', ']' };
		static const char *const escapes[] = { "\\\"", "\\\\", "\\/", "\\b", "\\f", "\\n", "\\r", "\\t", "\\u00e9", "\\u4E2D", "\\ud83d\\ude00", "\\u0041" };
		String text;
		const int len = pick(4) == 0 ? pick(40) : pick(6);
		for (int i = 0; i < len; i++) {
			if (pick(6) == 0) {
				text += escapes[pick(std::size(escapes))];
			} else {
				text += pieces[pick(std::size(pieces))];
			}
		}
		return text;
	}

	String number() {
		static const char *const fixed[] = { "0", "-0", "007", "1e5", "1E+2", "2.5e-3", "-12.75", "123456789012345678901234567890", "0.1", "1e308", "4.9e-324", "-" };
		if (pick(4) == 0) {
			return fixed[pick(std::size(fixed) - (pick(8) == 0 ? 0 : 1))];
		}
		char buf[64];
		std::uniform_real_distribution<double> real(-1e6, 1e6);
		switch (pick(3)) {
			case 0:
				snprintf(buf, sizeof(buf), "%lld", (long long)(rng() >> pick(64)) * (pick(2) ? 1 : -1));
				break;
			case 1:
				snprintf(buf, sizeof(buf), "%.17g", real(rng));
				break;
			default:
				snprintf(buf, sizeof(buf), "%.*e", pick(20), real(rng) * std::pow(10.0, pick(40) - 20));
				break;
		}
		return String(buf);
	}

	String blank() {
		static const char *const blanks[] = { "", "", "", " ", "\n", "\t", "\r\n", " \n  " };
		return blanks[pick(std::size(blanks))];
	}

	String value(int p_depth) {
		const int kind = p_depth > 5 ? pick(5) : pick(8);
		switch (kind) {
			case 0:
				return "\"" + string_body() + "\"";
			case 1:
			case 2:
				return number();
			case 3: {
				static const char *const words[] = { "true", "false", "null" };
				return words[pick(3)];
			}
			case 4:
				return pick(2) ? "[]" : "{}";
			case 5:
			case 6: {
				static const char *const names[] = { "id", "name", "alpha_3", "type", "a", "b", "\\u0061", "" };
				String text = "{" + blank();
				const int n = pick(6);
				for (int i = 0; i < n; i++) {
					if (i > 0) {
						text += "," + blank();
					}
					text += "\"" + String(pick(5) ? names[pick(std::size(names))] : "") + (pick(8) == 0 ? string_body() : String()) + "\"" + blank() + ":" + blank() + value(p_depth + 1);
				}
				if (n > 0 && pick(6) == 0) {
					text += ",";
				}
				return text + blank() + "}";
			}
			default: {
				String text = "[" + blank();
				const int n = pick(6);
				for (int i = 0; i < n; i++) {
					if (i > 0) {
						text += "," + blank();
					}
					text += value(p_depth + 1);
				}
				if (n > 0 && pick(6) == 0) {
					text += ",";
				}
				return text + blank() + "]";
			}
		}
	}

	// One character replaced, inserted or removed, or the text cut short.
	String damage(const String &p_text) {
		static const char32_t inserts[] = { '"', '\\', '{', '}', '[', ']', ',', ':', '-', 'x', 'u', '0', ' ', '\n', 0xe9 };
		String text = p_text;
		const int len = text.length();
		if (len == 0) {
			return text;
		}
		const int at = pick(len);
		switch (pick(4)) {
			case 0:
				return text.substr(0, at);
			case 1:
				return text.substr(0, at) + String::chr(inserts[pick(std::size(inserts))]) + text.substr(at);
			case 2:
				return text.substr(0, at) + text.substr(at + 1);
			default:
				return text.substr(0, at) + String::chr(inserts[pick(std::size(inserts))]) + text.substr(at + 1);
		}
	}
};

// Exact equality: types, float bits, key order, nested alike.
bool same_value(const Variant &p_a, const Variant &p_b) {
	if (p_a.get_type() != p_b.get_type()) {
		return false;
	}
	switch (p_a.get_type()) {
		case Variant::FLOAT: {
			const double a = p_a;
			const double b = p_b;
			return memcmp(&a, &b, sizeof(double)) == 0;
		}
		case Variant::ARRAY: {
			const Array a = p_a;
			const Array b = p_b;
			if (a.size() != b.size()) {
				return false;
			}
			for (int i = 0; i < a.size(); i++) {
				if (!same_value(a[i], b[i])) {
					return false;
				}
			}
			return true;
		}
		case Variant::DICTIONARY: {
			const Dictionary a = p_a;
			const Dictionary b = p_b;
			if (a.size() != b.size()) {
				return false;
			}
			const LocalVector<Variant> a_keys = a.get_key_list();
			const LocalVector<Variant> b_keys = b.get_key_list();
			for (uint32_t i = 0; i < a_keys.size(); i++) {
				if (!same_value(a_keys[i], b_keys[i]) || !same_value(a[a_keys[i]], b[b_keys[i]])) {
					return false;
				}
			}
			return true;
		}
		default:
			return p_a == p_b;
	}
}

// Reads p_text with both readers and expects the same outcome.
void expect_same_read(const String &p_text) {
	Variant value = 17;
	String message;
	int line = -1;
	const Error err = JSON::_read_document(p_text, value, message, line);

	Variant ref_value = 17;
	String ref_message;
	int ref_line = -1;
	const Error ref_err = ref_json_read_document(p_text, ref_value, ref_message, ref_line);

	const std::string shown = to_std(p_text).substr(0, 300);
	ASSERT_EQ(err, ref_err) << shown;
	ASSERT_EQ(to_std(message), to_std(ref_message)) << shown;
	ASSERT_EQ(line, ref_line) << shown;
	ASSERT_TRUE(same_value(value, ref_value)) << shown;
}

} // namespace

TEST(JSONReference, RandomDocumentsReadAsTheStraightforwardReader) {
	ErrorCapture capture; // Escaped zeros are reported by both readers.
	RandomJSON random(2024);
	for (int i = 0; i < 1500; i++) {
		const String text = random.blank() + random.value(0) + random.blank();
		expect_same_read(text);
		if (HasFatalFailure()) {
			return;
		}
		for (int d = 0; d < 3; d++) {
			expect_same_read(random.damage(text));
			if (HasFatalFailure()) {
				return;
			}
		}
	}
}

TEST(JSONReference, ManyRepeatedNamesAndValues) {
	// More distinct names and short values than the reader shares, each
	// several times, in objects of every size.
	std::mt19937_64 rng(5);
	String text = "[";
	for (int i = 0; i < 6000; i++) {
		if (i > 0) {
			text += ",";
		}
		text += "{";
		const int n = (int)(rng() % 5);
		for (int k = 0; k < n; k++) {
			if (k > 0) {
				text += ",";
			}
			const int name = (int)(rng() % 3000);
			text += "\"k" + String::num_int64(name) + "\":\"v" + String::num_int64((int64_t)(rng() % 5000)) + "\"";
			if (rng() % 4 == 0) {
				text += ",\"k" + String::num_int64(name) + "\":[\"k" + String::num_int64(name) + "\"]";
			}
		}
		text += "}";
	}
	text += "]";
	expect_same_read(text);
}

TEST(JSONReference, RandomValuesWriteAsTheStraightforwardWriter) {
	ErrorCapture capture; // NaN warns once; both writers see it.
	RandomJSON random(77);
	std::mt19937_64 rng(78);
	const String indents[] = { "", "\t", "  " };
	for (int i = 0; i < 600; i++) {
		Variant value;
		String err;
		int line = 0;
		if (JSON::_read_document(random.value(0), value, err, line) != OK) {
			continue; // A lone "-" among the numbers.
		}
		// Values JSON text cannot hold: other key types, other types, special floats.
		if (value.get_type() == Variant::DICTIONARY && rng() % 2) {
			Dictionary d = value;
			d[int64_t(rng() % 7)] = NAN;
			d[Vector2(1.5, -2)] = -INFINITY;
			d[StringName("sn")] = 1e-40;
			d[String("0")] = 5.0e-324;
			d[1.25] = PackedInt32Array({ 1, -2 });
			d[String("n")] = Variant(StringName("x\"y"));
		}
		if (value.get_type() == Variant::ARRAY && rng() % 2) {
			Array a = value;
			a.push_back(INFINITY);
			a.push_back(-0.0);
			a.push_back(123456.789e10);
			a.push_back(PackedStringArray({ "p", "q\n" }));
			a.push_back(PackedFloat64Array({ 0.1, -3.0 }));
			a.push_back(Vector3(1, 2, 3));
			a.push_back(INT64_MIN);
		}
		for (const String &indent : indents) {
			for (int mode = 0; mode < 4; mode++) {
				const bool sort_keys = mode & 1;
				const bool full_precision = mode & 2;
				ASSERT_EQ(to_std(JSON::stringify(value, indent, sort_keys, full_precision)), to_std(ref_json_text(value, indent, sort_keys, full_precision)));
			}
		}
	}
}
