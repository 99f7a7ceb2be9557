#include "core/io/json.h"

#include "core/io/file_access.h"
#include "core/io/resource_uid.h"
#include "core/object/class_db_binding.h"
#include "core/string/code_point_buffer.h"
#include "core/string/escape_decoder.h"
#include "core/templates/sort_array.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant_internal.h"

#include <charconv>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Token names in messages, indexed by JSON::TokenType.
const char *const token_names[JSON::TOKEN_MAX] = {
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

// The escapes of JSON strings: \b \f \n \r \t \" \\ \/ and \uXXXX, a
// surrogate pair as two \u escapes.
constexpr EscapeDecoder string_escapes = {
	.lead_needs_hex_escape = true,
};

} // namespace

/* Reader */

namespace {

// One String per distinct member name or short string value of a document,
// so that a name or a value that repeats thousands of times is stored once
// and shared (Strings are copied on write, so sharing is not seen).
class KeyCache {
	// The hash and length are kept beside the String, so that a probe
	// touches the text only when both match; length 0 marks a free slot.
	struct Slot {
		uint32_t hash = 0;
		int len = 0;
		String key;
	};
	LocalVector<Slot> slots;
	uint32_t used = 0;

public:
	// Longer texts and texts past this count are built each time.
	static constexpr int MAX_KEY_LENGTH = 64;
	static constexpr int MAX_VALUE_LENGTH = 16;
	static constexpr uint32_t MAX_KEYS = 1024;

	// The String of p_len (> 0) code points at p_text (no NUL, no surrogate,
	// none above U+10FFFF, so that building it reports nothing); nullptr
	// when it is new and the cache is full.
	const String *get(const char32_t *p_text, int p_len, uint32_t p_hash) {
		if (slots.is_empty()) {
			slots.resize(64);
		}
		uint32_t mask = slots.size() - 1;
		uint32_t i = p_hash & mask;
		while (true) {
			Slot &slot = slots[i];
			if (slot.len == 0) {
				break;
			}
			if (slot.hash == p_hash && slot.len == p_len && memcmp(slot.key.ptr(), p_text, p_len * sizeof(char32_t)) == 0) {
				return &slot.key;
			}
			i = (i + 1) & mask;
		}
		if (used >= MAX_KEYS) {
			return nullptr;
		}
		if ((used + 1) * 2 > slots.size()) {
			_grow();
			mask = slots.size() - 1;
			i = p_hash & mask;
			while (slots[i].len != 0) {
				i = (i + 1) & mask;
			}
		}
		Slot &slot = slots[i];
		slot.hash = p_hash;
		slot.len = p_len;
		slot.key.append_utf32(p_text, p_len);
		used++;
		return &slot.key;
	}

private:
	void _grow() {
		LocalVector<Slot> old = std::move(slots);
		slots = LocalVector<Slot>();
		slots.resize(old.size() * 2);
		const uint32_t mask = slots.size() - 1;
		for (Slot &slot : old) {
			if (slot.len == 0) {
				continue;
			}
			uint32_t i = slot.hash & mask;
			while (slots[i].len != 0) {
				i = (i + 1) & mask;
			}
			slots[i] = std::move(slot);
		}
	}
};

} // namespace

struct JSON::ReadState {
	const char32_t *str = nullptr;
	int index = 0;
	int len = 0;
	int &line;
	String &err;
	// The text of the last identifier token.
	int ident_from = 0;
	int ident_len = 0;
	KeyCache keys;
	// The elements (arrays) or key and value pairs (objects) read so far of
	// every container being read, innermost last; a container moves its own
	// into place when it closes.
	LocalVector<Variant> stack;

	ReadState(const char32_t *p_str, int p_len, int &r_line, String &r_err) :
			str(p_str), len(p_len), line(r_line), err(r_err) {}
};

// The rest of a string token after its opening quote. Plain characters go in
// as one run; a member name without escapes comes from the key cache.
static Error _read_string_token(const char32_t *p_str, int &p_index, int &r_line, String &r_err_str, KeyCache *p_keys, int p_max_cached, Variant &r_value) {
	const int first_run = p_index;
	{
		// The common case: no escape.
		char32_t ch = p_str[p_index];
		while (ch != 0 && ch != '"' && ch != '\\') {
			if (ch == '\n') {
				r_line++;
			}
			ch = p_str[++p_index];
		}
		if (ch == '"') {
			const int len = p_index - first_run;
			p_index++;
			const String *cached = nullptr;
			if (len > 0 && len <= p_max_cached) {
				// Texts that building a String would report on are built.
				uint32_t hash = 2166136261u;
				bool cacheable = true;
				for (int i = first_run; i < first_run + len; i++) {
					const char32_t c = p_str[i];
					if ((c >= 0xd800 && c <= 0xdfff) || c > 0x10ffff) {
						cacheable = false;
					}
					hash = (hash ^ (uint32_t)c) * 16777619u;
				}
				if (cacheable) {
					cached = p_keys->get(p_str + first_run, len, hash);
				}
			}
			if (cached) {
				r_value = *cached;
			} else {
				String str;
				str.append_utf32(p_str + first_run, len);
				r_value = str;
			}
			return OK;
		}
	}

	String str;
	if (p_index > first_run) {
		str.append_utf32(p_str + first_run, p_index - first_run);
	}
	while (true) {
		char32_t ch = p_str[p_index];
		if (ch == 0) {
			r_err_str = "Unterminated string";
			return ERR_PARSE_ERROR;
		}
		if (ch == '"') {
			p_index++;
			break;
		}
		if (ch == '\\') {
			p_index++;
			auto next_char = [p_str, &p_index]() -> char32_t {
				const char32_t next = p_str[p_index];
				if (next != 0) {
					p_index++;
				}
				return next;
			};
			char32_t res = 0;
			const EscapeDecoder::Result result = string_escapes.decode(next_char, res);
			if (result != EscapeDecoder::OK) {
				r_err_str = EscapeDecoder::get_error_text(result);
				return ERR_PARSE_ERROR;
			}
			// An escaped zero becomes U+FFFD, with a report.
			str += res;
			continue;
		}
		// Plain characters go in as one run.
		const int run_start = p_index;
		while (ch != 0 && ch != '"' && ch != '\\') {
			if (ch == '\n') {
				r_line++;
			}
			ch = p_str[++p_index];
		}
		str.append_utf32(p_str + run_start, p_index - run_start);
	}
	r_value = str;
	return OK;
}

Error JSON::_get_token(ReadState &p_state, Token &r_token, bool p_key) {
	const char32_t *p_str = p_state.str;
	int &p_index = p_state.index;
	while (p_state.len > 0) {
		const char32_t c = p_str[p_index];
		switch (c) {
			case 0: {
				r_token.type = TOKEN_EOF;
				return OK;
			}
			case '\n': {
				p_state.line++;
				p_index++;
			} break;
			case '{': {
				r_token.type = TOKEN_OBJECT_OPEN;
				p_index++;
				return OK;
			}
			case '}': {
				r_token.type = TOKEN_OBJECT_CLOSE;
				p_index++;
				return OK;
			}
			case '[': {
				r_token.type = TOKEN_ARRAY_OPEN;
				p_index++;
				return OK;
			}
			case ']': {
				r_token.type = TOKEN_ARRAY_CLOSE;
				p_index++;
				return OK;
			}
			case ':': {
				r_token.type = TOKEN_COLON;
				p_index++;
				return OK;
			}
			case ',': {
				r_token.type = TOKEN_COMMA;
				p_index++;
				return OK;
			}
			case '"': {
				p_index++;
				const Error err = _read_string_token(p_str, p_index, p_state.line, p_state.err, &p_state.keys, p_key ? KeyCache::MAX_KEY_LENGTH : KeyCache::MAX_VALUE_LENGTH, r_token.value);
				if (err != OK) {
					return err;
				}
				r_token.type = TOKEN_STRING;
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
					r_token.type = TOKEN_NUMBER;
					r_token.value = number;
					return OK;
				}
				if (is_ascii_alphabet_char(c)) {
					// The text stays in the buffer: the value reader compares it
					// with the three keywords.
					const int from = p_index;
					while (is_ascii_alphabet_char(p_str[p_index])) {
						p_index++;
					}
					p_state.ident_from = from;
					p_state.ident_len = p_index - from;
					r_token.type = TOKEN_IDENTIFIER;
					r_token.value = Variant();
					return OK;
				}
				p_state.err = "Unexpected character";
				return ERR_PARSE_ERROR;
			}
		}
	}

	p_state.err = "Unknown error getting token";
	return ERR_PARSE_ERROR;
}

// True when the p_len code points at p_text spell the ASCII word p_word.
static bool _is_word(const char32_t *p_text, int p_len, const char *p_word) {
	for (int i = 0; i < p_len; i++) {
		if (p_word[i] == 0 || (char32_t)p_word[i] != p_text[i]) {
			return false;
		}
	}
	return p_word[p_len] == 0;
}

Error JSON::_read_value(ReadState &p_state, Variant &r_value, Token &p_token, int p_depth) {
	if (p_depth > Variant::MAX_RECURSION_DEPTH) {
		p_state.err = "JSON structure is too deep";
		return ERR_OUT_OF_MEMORY;
	}

	switch (p_token.type) {
		case TOKEN_OBJECT_OPEN: {
			Dictionary d;
			Error err = _read_object(p_state, d, p_depth + 1);
			if (err != OK) {
				return err;
			}
			r_value = std::move(d);
			return OK;
		}
		case TOKEN_ARRAY_OPEN: {
			Array a;
			Error err = _read_array(p_state, a, p_depth + 1);
			if (err != OK) {
				return err;
			}
			r_value = std::move(a);
			return OK;
		}
		case TOKEN_IDENTIFIER: {
			const char32_t *id = p_state.str + p_state.ident_from;
			const int id_len = p_state.ident_len;
			if (_is_word(id, id_len, "true")) {
				r_value = true;
			} else if (_is_word(id, id_len, "false")) {
				r_value = false;
			} else if (_is_word(id, id_len, "null")) {
				r_value = Variant();
			} else {
				String text;
				text.append_utf32(id, id_len);
				p_state.err = vformat("Expected 'true', 'false', or 'null', got '%s'", text);
				return ERR_PARSE_ERROR;
			}
			return OK;
		}
		case TOKEN_STRING:
		case TOKEN_NUMBER: {
			r_value = std::move(p_token.value);
			return OK;
		}
		default: {
			p_state.err = vformat("Expected value, got '%s'", token_names[p_token.type]);
			return ERR_PARSE_ERROR;
		}
	}
}

Error JSON::_read_array(ReadState &p_state, Array &r_array, int p_depth) {
	Token token;
	bool need_comma = false;
	// The elements wait on the shared stack and move into the array, sized
	// once, when it closes.
	const uint32_t base = p_state.stack.size();

	while (p_state.index < p_state.len) {
		Error err = _get_token(p_state, token);
		if (err != OK) {
			p_state.stack.resize(base);
			return err;
		}

		if (token.type == TOKEN_ARRAY_CLOSE) {
			const uint32_t count = p_state.stack.size() - base;
			if (count > 0) {
				r_array.resize((int)count);
				Variant *elements = p_state.stack.ptr() + base;
				for (uint32_t i = 0; i < count; i++) {
					r_array[(int)i] = std::move(elements[i]);
				}
			}
			p_state.stack.resize(base);
			return OK;
		}

		if (need_comma) {
			if (token.type != TOKEN_COMMA) {
				p_state.err = "Expected ','";
				p_state.stack.resize(base);
				return ERR_PARSE_ERROR;
			}
			// A comma before the closing bracket is accepted.
			need_comma = false;
			continue;
		}

		Variant v;
		err = _read_value(p_state, v, token, p_depth);
		if (err != OK) {
			p_state.stack.resize(base);
			return err;
		}
		p_state.stack.push_back(std::move(v));
		need_comma = true;
	}

	p_state.err = "Expected ']'";
	p_state.stack.resize(base);
	return ERR_PARSE_ERROR;
}

Error JSON::_read_object(ReadState &p_state, Dictionary &r_object, int p_depth) {
	bool at_key = true;
	Token token;
	bool need_comma = false;
	// Key and value pairs wait on the shared stack and go into the
	// dictionary, reserved once, when it closes.
	const uint32_t base = p_state.stack.size();
	auto fail = [&](Error p_err) {
		p_state.stack.resize(base);
		return p_err;
	};
	auto close = [&]() {
		const uint32_t count = (p_state.stack.size() - base) / 2;
		if (count > 0) {
			r_object.reserve((int)count);
			Variant *pairs = p_state.stack.ptr() + base;
			for (uint32_t i = 0; i < count; i++) {
				// A repeated key overwrites the earlier value in its earlier position.
				r_object[pairs[i * 2]] = std::move(pairs[i * 2 + 1]);
			}
		}
		p_state.stack.resize(base);
		return OK;
	};

	while (p_state.index < p_state.len) {
		if (at_key) {
			Error err = _get_token(p_state, token, true);
			if (err != OK) {
				return fail(err);
			}

			if (token.type == TOKEN_OBJECT_CLOSE) {
				return close();
			}

			if (need_comma) {
				if (token.type != TOKEN_COMMA) {
					p_state.err = "Expected '}' or ','";
					return fail(ERR_PARSE_ERROR);
				}
				if (p_state.index == p_state.len) {
					p_state.err = "Expected '}'";
					return fail(ERR_PARSE_ERROR);
				}
				err = _get_token(p_state, token, true);
				if (err != OK) {
					return fail(err);
				}
				// A comma before the closing brace is accepted.
				if (token.type == TOKEN_OBJECT_CLOSE) {
					return close();
				}
			}

			if (token.type != TOKEN_STRING) {
				p_state.err = "Expected key";
				return fail(ERR_PARSE_ERROR);
			}

			p_state.stack.push_back(std::move(token.value));
			err = _get_token(p_state, token);
			if (err != OK) {
				return fail(err);
			}
			if (token.type != TOKEN_COLON) {
				p_state.err = "Expected ':'";
				return fail(ERR_PARSE_ERROR);
			}
			at_key = false;
		} else {
			Error err = _get_token(p_state, token);
			if (err != OK) {
				return fail(err);
			}

			Variant v;
			err = _read_value(p_state, v, token, p_depth);
			if (err != OK) {
				return fail(err);
			}
			p_state.stack.push_back(std::move(v));
			need_comma = true;
			at_key = true;
		}
	}

	p_state.err = "Expected '}'";
	return fail(ERR_PARSE_ERROR);
}

Error JSON::_read_document(const String &p_text, Variant &r_value, String &r_err_str, int &r_err_line) {
	r_err_line = 0;
	ReadState state(p_text.get_data(), p_text.length(), r_err_line, r_err_str);

	Token token;
	Error err = _get_token(state, token);
	if (err != OK) {
		return err;
	}

	err = _read_value(state, r_value, token, 0);
	if (err != OK) {
		return err;
	}

	// Only whitespace may follow the value.
	if (state.index < state.len) {
		err = _get_token(state, token);
		if (err != OK || token.type != TOKEN_EOF) {
			r_err_str = "Expected 'EOF'";
			r_value = Variant();
			return ERR_PARSE_ERROR;
		}
	}

	return OK;
}

/* Writer */

// The growing result text: code points in a String's buffer, sized up in
// doubling steps and trimmed once at the end.
struct JSON::WriteBuffer : public CodePointBuffer {
	WriteBuffer() :
			CodePointBuffer(256) {}

	using CodePointBuffer::append;
	void append_repeated(const String &p_text, int p_times) {
		if (p_text.is_empty()) {
			return;
		}
		for (int i = 0; i < p_times; i++) {
			append(p_text);
		}
	}
	// A JSON string: the text in double quotes, escaped as String::json_escape does.
	void append_quoted(const String &p_text) {
		static const char *const control[32] = {
			"\\u0000", "\\u0001", "\\u0002", "\\u0003", "\\u0004", "\\u0005", "\\u0006", "\\u0007",
			"\\b", "\\t", "\\n", "\\u000b", "\\f", "\\r", "\\u000e", "\\u000f",
			"\\u0010", "\\u0011", "\\u0012", "\\u0013", "\\u0014", "\\u0015", "\\u0016", "\\u0017",
			"\\u0018", "\\u0019", "\\u001a", "\\u001b", "\\u001c", "\\u001d", "\\u001e", "\\u001f"
		};
		const char32_t *src = p_text.ptr();
		const int64_t len = p_text.length();
		// At most six characters for each one, and the quotes.
		char32_t *dst = room(len * 6 + 2);
		char32_t *start = dst;
		*dst++ = '"';
		for (int64_t i = 0; i < len; i++) {
			const char32_t c = src[i];
			if (c < 32) {
				for (const char *seq = control[c]; *seq; seq++) {
					*dst++ = (uint8_t)*seq;
				}
			} else if (c == '\\' || c == '"') {
				*dst++ = '\\';
				*dst++ = c;
			} else {
				*dst++ = c;
			}
		}
		*dst++ = '"';
		commit(dst - start);
	}
};

struct JSON::WriteOptions {
	String indent;
	bool sort_keys = true;
	bool full_precision = false;
	const char *colon = ":";
	int colon_len = 1;
	const char *end_statement = "";
	int end_statement_len = 0;
	// The containers on the path from the root to the value being written.
	LocalVector<const void *> path;

	bool on_path(const void *p_id) const {
		for (const void *id : path) {
			if (id == p_id) {
				return true;
			}
		}
		return false;
	}
	void leave(const void *p_id) {
		// The innermost container is the last one entered.
		if (!path.is_empty() && path[path.size() - 1] == p_id) {
			path.resize(path.size() - 1);
		}
	}
};

void JSON::_stringify(WriteBuffer &r_result, const Variant &p_var, int p_depth, WriteOptions &p_options) {
	if (p_depth > Variant::MAX_RECURSION_DEPTH) {
		r_result.append("...", 3);
		ERR_FAIL_MSG("JSON structure is too deep. Bailing.");
	}

	switch (p_var.get_type()) {
		case Variant::NIL: {
			r_result.append("null", 4);
		} break;
		case Variant::BOOL: {
			if (p_var.operator bool()) {
				r_result.append("true", 4);
			} else {
				r_result.append("false", 5);
			}
		} break;
		case Variant::INT: {
			char buf[24];
			const std::to_chars_result res = std::to_chars(buf, buf + sizeof(buf), p_var.operator int64_t());
			r_result.append(buf, res.ptr - buf);
		} break;
		case Variant::FLOAT: {
			_stringify(r_result, p_var.operator double(), p_options.full_precision);
		} break;
		case Variant::ARRAY:
		case Variant::PACKED_INT32_ARRAY:
		case Variant::PACKED_INT64_ARRAY:
		case Variant::PACKED_FLOAT32_ARRAY:
		case Variant::PACKED_FLOAT64_ARRAY:
		case Variant::PACKED_STRING_ARRAY: {
			// A packed array is written as a new array of its elements.
			if (p_var.get_type() == Variant::ARRAY) {
				_stringify(r_result, *VariantInternal::get_array(&p_var), p_depth, p_options);
			} else {
				_stringify(r_result, p_var.operator Array(), p_depth, p_options);
			}
		} break;
		case Variant::DICTIONARY: {
			_stringify(r_result, *VariantInternal::get_dictionary(&p_var), p_depth, p_options);
		} break;
		case Variant::STRING: {
			r_result.append_quoted(*VariantInternal::get_string(&p_var));
		} break;
		default: {
			// The text form as a string. Every control character is escaped,
			// so that the output is valid JSON.
			r_result.append_quoted(p_var.operator String());
		} break;
	}
}

_NO_INLINE_ void JSON::_stringify(WriteBuffer &r_result, double p_num, bool p_full_precision) {
	if (std::isnan(p_num)) {
		WARN_PRINT_ONCE("`NaN` (\"Not a Number\") found in argument passed to JSON.stringify(). `NaN` cannot be represented in JSON, so the value has been replaced with `null`. This warning will not be printed for any later NaN occurrences.");
		r_result.append("null", 4);
		return;
	}
	if (std::isinf(p_num)) {
		r_result.append(p_num < 0 ? "-1e99999" : "1e99999");
		return;
	}
	if (p_num == 0.0) {
		// The reader keeps the sign of zero, so the writer does too.
		r_result.append(std::signbit(p_num) ? "-0.0" : "0.0");
		return;
	}
	if (p_full_precision) {
		const String text = String::num_scientific(p_num);
		r_result.append(text);
		if (!text.contains_char('.') && !text.contains_char('e')) {
			r_result.append(".0", 2);
		}
		return;
	}
	// 15 significant digits: fixed-point down to 1e-18, whose 15th digit is
	// the 32nd decimal, the most that String::num writes.
	const int decimals = MAX(14 - (int)std::floor(std::log10(std::fabs(p_num))), 1);
	if (decimals <= 32) {
		r_result.append(String::num(p_num, decimals));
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
	r_result.append(buf, mantissa_end + len - exponent);
}

_NO_INLINE_ void JSON::_stringify(WriteBuffer &r_result, const Array &p_array, int p_depth, WriteOptions &p_options) {
	if (p_options.on_path(p_array.id())) {
		r_result.append("\"[...]\"");
		ERR_FAIL_MSG("Converting circular structure to JSON.");
	}
	if (p_array.is_empty()) {
		r_result.append("[]", 2);
		return;
	}

	r_result.append('[');
	r_result.append(p_options.end_statement, p_options.end_statement_len);
	p_options.path.push_back(p_array.id());

	bool first = true;
	for (const Variant &element : p_array) {
		if (first) {
			first = false;
		} else {
			r_result.append(',');
			r_result.append(p_options.end_statement, p_options.end_statement_len);
		}
		r_result.append_repeated(p_options.indent, p_depth + 1);
		_stringify(r_result, element, p_depth + 1, p_options);
	}

	r_result.append(p_options.end_statement, p_options.end_statement_len);
	r_result.append_repeated(p_options.indent, p_depth);
	r_result.append(']');
	p_options.leave(p_array.id());
}

_NO_INLINE_ void JSON::_stringify(WriteBuffer &r_result, const Dictionary &p_dict, int p_depth, WriteOptions &p_options) {
	if (p_options.on_path(p_dict.id())) {
		r_result.append("\"{...}\"");
		ERR_FAIL_MSG("Converting circular structure to JSON.");
	}

	r_result.append('{');
	r_result.append(p_options.end_statement, p_options.end_statement_len);
	p_options.path.push_back(p_dict.id());

	bool first = true;
	auto write_member = [&](const String &p_key_text, const Variant &p_value) {
		if (first) {
			first = false;
		} else {
			r_result.append(',');
			r_result.append(p_options.end_statement, p_options.end_statement_len);
		}
		r_result.append_repeated(p_options.indent, p_depth + 1);
		r_result.append_quoted(p_key_text);
		r_result.append(p_options.colon, p_options.colon_len);
		_stringify(r_result, p_value, p_depth + 1, p_options);
	};

	// Keys other than text are written as their text, which may equal the
	// text of another key: a reader then keeps only one of the members.
	bool any_non_text_key = false;
	for (const KeyValue<Variant, Variant> &member : p_dict) {
		if (!member.key.is_string()) {
			any_non_text_key = true;
			break;
		}
	}

	if (!any_non_text_key && !(p_options.sort_keys && p_dict.size() > 1)) {
		// Text keys in insertion order: straight from the dictionary.
		for (const KeyValue<Variant, Variant> &member : p_dict) {
			if (member.key.get_type() == Variant::STRING) {
				write_member(*VariantInternal::get_string(&member.key), member.value);
			} else {
				write_member(member.key.operator String(), member.value);
			}
		}
	} else {
		LocalVector<Variant> keys = p_dict.get_key_list();
		if (p_options.sort_keys && keys.size() > 1) {
			// Strings and names order by text with each other.
			SortArray<Variant, StringLikeVariantOrder> sorter;
			sorter.sort(keys.ptr(), keys.size());
		}
		HashSet<String> key_texts;
		for (const Variant &key : keys) {
			const String key_text = key;
			if (any_non_text_key) {
				if (key_texts.has(key_text)) {
					ERR_PRINT(vformat("Two dictionary keys are both written as the JSON key \"%s\"; a reader keeps only the last of them.", key_text));
				} else {
					key_texts.insert(key_text);
				}
			}
			write_member(key_text, *p_dict.getptr(key));
		}
	}

	r_result.append(p_options.end_statement, p_options.end_statement_len);
	r_result.append_repeated(p_options.indent, p_depth);
	r_result.append('}');
	p_options.leave(p_dict.id());
}

/* Resource */

Error JSON::parse(const String &p_json_text, bool p_keep_text) {
	Error err = _read_document(p_json_text, data, error_message, error_line);
	if (p_keep_text) {
		parsed_text = p_json_text;
	}
	if (err == OK) {
		error_line = 0;
	}
	return err;
}

void JSON::set_data(const Variant &p_data) {
	data = p_data;
	parsed_text = String();
}

String JSON::stringify(const Variant &p_var, const String &p_indent, bool p_sort_keys, bool p_full_precision) {
	WriteBuffer result;
	WriteOptions options;
	options.indent = p_indent;
	options.sort_keys = p_sort_keys;
	options.full_precision = p_full_precision;
	if (!p_indent.is_empty()) {
		options.colon = ": ";
		options.colon_len = 2;
		options.end_statement = "\n";
		options.end_statement_len = 1;
	}
	_stringify(result, p_var, 0, options);
	return result.take();
}

Variant JSON::parse_string(const String &p_json_string) {
	Ref<JSON> json;
	json.instantiate();
	Error error = json->parse(p_json_string);
	ERR_FAIL_COND_V_MSG(error != Error::OK, Variant(), vformat("Parse JSON failed. Error at line %d: %s", json->get_error_line(), json->get_error_message()));
	return json->get_data();
}

void JSON::_bind_methods() {
	ClassDB::bind_static_method("JSON", D_METHOD("stringify", "data", "indent", "sort_keys", "full_precision"), &JSON::stringify, DEFVAL(""), DEFVAL(true), DEFVAL(false));
	ClassDB::bind_static_method("JSON", D_METHOD("parse_string", "json_string"), &JSON::parse_string);
	ClassDB::bind_method(D_METHOD("parse", "json_text", "keep_text"), &JSON::parse, DEFVAL(false));

	ClassDB::bind_method(D_METHOD("get_data"), &JSON::get_data);
	ClassDB::bind_method(D_METHOD("set_data", "data"), &JSON::set_data);
	ClassDB::bind_method(D_METHOD("get_parsed_text"), &JSON::get_parsed_text);
	ClassDB::bind_method(D_METHOD("get_error_line"), &JSON::get_error_line);
	ClassDB::bind_method(D_METHOD("get_error_message"), &JSON::get_error_message);

	ClassDB::bind_static_method("JSON", D_METHOD("from_native", "variant", "full_objects"), &JSON::from_native, DEFVAL(false));
	ClassDB::bind_static_method("JSON", D_METHOD("to_native", "json", "allow_objects"), &JSON::to_native, DEFVAL(false));

	// Any value is stored.
	ADD_PROPERTY(PropertyInfo(Variant::NIL, "data", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT), "set_data", "get_data");
}

/* Loader */

Ref<Resource> ResourceFormatLoaderJSON::load(const String &p_path, const String &p_original_path, Error *r_error, bool p_use_sub_threads, float *r_progress, CacheMode p_cache_mode) {
	if (r_error) {
		*r_error = ERR_FILE_CANT_OPEN;
	}

	if (!FileAccess::exists(p_path)) {
		if (r_error) {
			*r_error = ERR_FILE_NOT_FOUND;
		}
		return Ref<Resource>();
	}

	Ref<JSON> json;
	json.instantiate();
	const String text = FileAccess::get_file_as_string(p_path);

	// The text is not kept: a save writes the value tree.
	Variant data;
	String message;
	int line = 0;
	Error err = JSON::_read_document(text, data, message, line);
	if (err != OK) {
		if (r_error) {
			*r_error = err;
		}
		ERR_PRINT(vformat("Error parsing JSON file at '%s', on line %d: %s", p_path, line, message));
		return Ref<Resource>();
	}
	json->set_data(data);

	if (r_error) {
		*r_error = OK;
	}
	return json;
}

void ResourceFormatLoaderJSON::get_recognized_extensions(List<String> *p_extensions) const {
	p_extensions->push_back("json");
}

bool ResourceFormatLoaderJSON::handles_type(const String &p_type) const {
	return p_type == "JSON";
}

String ResourceFormatLoaderJSON::get_resource_type(const String &p_path) const {
	if (p_path.get_extension().to_lower() == "json") {
		return "JSON";
	}
	return "";
}

int64_t ResourceFormatLoaderJSON::get_resource_uid(const String &p_path) const {
	return ResourceUID::INVALID_ID;
}

bool ResourceFormatLoaderJSON::has_custom_uid_support() const {
	return true;
}

/* Saver */

Error ResourceFormatSaverJSON::save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags) {
	Ref<JSON> json = p_resource;
	ERR_FAIL_COND_V(json.is_null(), ERR_INVALID_PARAMETER);

	String source = json->get_parsed_text();
	if (source.is_empty()) {
		source = JSON::stringify(json->get_data(), "\t", false, true);
	}

	Error err;
	Ref<FileAccess> file = FileAccess::open(p_path, FileAccess::WRITE, &err);
	ERR_FAIL_COND_V_MSG(err, err, vformat("Cannot save json '%s'.", p_path));

	const bool stored = file->store_string(source);
	Error file_err = file->get_error();
	if (!stored || (file_err != OK && file_err != ERR_FILE_EOF)) {
		return ERR_CANT_CREATE;
	}
	// The last buffered bytes (and a safe save's move) reach the file only on close.
	file->close();
	file_err = file->get_error();
	if (file_err != OK && file_err != ERR_FILE_EOF) {
		return ERR_CANT_CREATE;
	}
	return OK;
}

bool ResourceFormatSaverJSON::recognize(const Ref<Resource> &p_resource) const {
	return p_resource.is_valid() && p_resource->get_class() == "JSON";
}

void ResourceFormatSaverJSON::get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const {
	if (Object::cast_to<JSON>(p_resource.ptr())) {
		p_extensions->push_back("json");
	}
}
