#include "core/io/json.h"

#include "core/io/file_access.h"
#include "core/io/resource_uid.h"
#include "core/object/class_db_binding.h"
#include "core/string/escape_decoder.h"
#include "core/templates/sort_array.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"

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

Error JSON::_get_token(const char32_t *p_str, int &p_index, int p_len, Token &r_token, int &r_line, String &r_err_str) {
	while (p_len > 0) {
		const char32_t c = p_str[p_index];
		switch (c) {
			case 0: {
				r_token.type = TOKEN_EOF;
				return OK;
			}
			case '\n': {
				r_line++;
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
					const EscapeDecoder::Result result = string_escapes.decode(next_char, res);
					if (result != EscapeDecoder::OK) {
						r_err_str = EscapeDecoder::get_error_text(result);
						return ERR_PARSE_ERROR;
					}
					// An escaped zero becomes U+FFFD, with a report.
					str += res;
				}
				r_token.type = TOKEN_STRING;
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
					r_token.type = TOKEN_NUMBER;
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
					r_token.type = TOKEN_IDENTIFIER;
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

Error JSON::_read_value(Variant &r_value, Token &p_token, const char32_t *p_str, int &p_index, int p_len, int &r_line, int p_depth, String &r_err_str) {
	if (p_depth > Variant::MAX_RECURSION_DEPTH) {
		r_err_str = "JSON structure is too deep";
		return ERR_OUT_OF_MEMORY;
	}

	switch (p_token.type) {
		case TOKEN_OBJECT_OPEN: {
			Dictionary d;
			Error err = _read_object(d, p_str, p_index, p_len, r_line, p_depth + 1, r_err_str);
			if (err != OK) {
				return err;
			}
			r_value = d;
			return OK;
		}
		case TOKEN_ARRAY_OPEN: {
			Array a;
			Error err = _read_array(a, p_str, p_index, p_len, r_line, p_depth + 1, r_err_str);
			if (err != OK) {
				return err;
			}
			r_value = a;
			return OK;
		}
		case TOKEN_IDENTIFIER: {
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
		case TOKEN_STRING:
		case TOKEN_NUMBER: {
			r_value = std::move(p_token.value);
			return OK;
		}
		default: {
			r_err_str = vformat("Expected value, got '%s'", token_names[p_token.type]);
			return ERR_PARSE_ERROR;
		}
	}
}

Error JSON::_read_array(Array &r_array, const char32_t *p_str, int &p_index, int p_len, int &r_line, int p_depth, String &r_err_str) {
	Token token;
	bool need_comma = false;

	while (p_index < p_len) {
		Error err = _get_token(p_str, p_index, p_len, token, r_line, r_err_str);
		if (err != OK) {
			return err;
		}

		if (token.type == TOKEN_ARRAY_CLOSE) {
			return OK;
		}

		if (need_comma) {
			if (token.type != TOKEN_COMMA) {
				r_err_str = "Expected ','";
				return ERR_PARSE_ERROR;
			}
			// A comma before the closing bracket is accepted.
			need_comma = false;
			continue;
		}

		Variant v;
		err = _read_value(v, token, p_str, p_index, p_len, r_line, p_depth, r_err_str);
		if (err != OK) {
			return err;
		}
		r_array.push_back(v);
		need_comma = true;
	}

	r_err_str = "Expected ']'";
	return ERR_PARSE_ERROR;
}

Error JSON::_read_object(Dictionary &r_object, const char32_t *p_str, int &p_index, int p_len, int &r_line, int p_depth, String &r_err_str) {
	bool at_key = true;
	Variant key;
	Token token;
	bool need_comma = false;

	while (p_index < p_len) {
		if (at_key) {
			Error err = _get_token(p_str, p_index, p_len, token, r_line, r_err_str);
			if (err != OK) {
				return err;
			}

			if (token.type == TOKEN_OBJECT_CLOSE) {
				return OK;
			}

			if (need_comma) {
				if (token.type != TOKEN_COMMA) {
					r_err_str = "Expected '}' or ','";
					return ERR_PARSE_ERROR;
				}
				if (p_index == p_len) {
					r_err_str = "Expected '}'";
					return ERR_PARSE_ERROR;
				}
				err = _get_token(p_str, p_index, p_len, token, r_line, r_err_str);
				if (err != OK) {
					return err;
				}
				// A comma before the closing brace is accepted.
				if (token.type == TOKEN_OBJECT_CLOSE) {
					return OK;
				}
			}

			if (token.type != TOKEN_STRING) {
				r_err_str = "Expected key";
				return ERR_PARSE_ERROR;
			}

			key = std::move(token.value);
			err = _get_token(p_str, p_index, p_len, token, r_line, r_err_str);
			if (err != OK) {
				return err;
			}
			if (token.type != TOKEN_COLON) {
				r_err_str = "Expected ':'";
				return ERR_PARSE_ERROR;
			}
			at_key = false;
		} else {
			Error err = _get_token(p_str, p_index, p_len, token, r_line, r_err_str);
			if (err != OK) {
				return err;
			}

			Variant v;
			err = _read_value(v, token, p_str, p_index, p_len, r_line, p_depth, r_err_str);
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

Error JSON::_read_document(const String &p_text, Variant &r_value, String &r_err_str, int &r_err_line) {
	const char32_t *str = p_text.get_data();
	const int len = p_text.length();
	int index = 0;
	r_err_line = 0;

	Token token;
	Error err = _get_token(str, index, len, token, r_err_line, r_err_str);
	if (err != OK) {
		return err;
	}

	err = _read_value(r_value, token, str, index, len, r_err_line, 0, r_err_str);
	if (err != OK) {
		return err;
	}

	// Only whitespace may follow the value.
	if (index < len) {
		err = _get_token(str, index, len, token, r_err_line, r_err_str);
		if (err != OK || token.type != TOKEN_EOF) {
			r_err_str = "Expected 'EOF'";
			r_value = Variant();
			return ERR_PARSE_ERROR;
		}
	}

	return OK;
}

/* Writer */

void JSON::_stringify(String &r_result, const Variant &p_var, const String &p_indent, int p_depth, bool p_sort_keys, HashSet<const void *> &p_markers, bool p_full_precision) {
	if (p_depth > Variant::MAX_RECURSION_DEPTH) {
		r_result += "...";
		ERR_FAIL_MSG("JSON structure is too deep. Bailing.");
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
			_stringify(r_result, p_var.operator double(), p_full_precision);
		} break;
		case Variant::ARRAY:
		case Variant::PACKED_INT32_ARRAY:
		case Variant::PACKED_INT64_ARRAY:
		case Variant::PACKED_FLOAT32_ARRAY:
		case Variant::PACKED_FLOAT64_ARRAY:
		case Variant::PACKED_STRING_ARRAY: {
			// A packed array is written as a new array of its elements.
			_stringify(r_result, p_var.operator Array(), p_indent, p_depth, p_sort_keys, p_markers, p_full_precision);
		} break;
		case Variant::DICTIONARY: {
			_stringify(r_result, p_var.operator Dictionary(), p_indent, p_depth, p_sort_keys, p_markers, p_full_precision);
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

_NO_INLINE_ void JSON::_stringify(String &r_result, double p_num, bool p_full_precision) {
	if (std::isnan(p_num)) {
		WARN_PRINT_ONCE("`NaN` (\"Not a Number\") found in argument passed to JSON.stringify(). `NaN` cannot be represented in JSON, so the value has been replaced with `null`. This warning will not be printed for any later NaN occurrences.");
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

_NO_INLINE_ void JSON::_stringify(String &r_result, const Array &p_array, const String &p_indent, int p_depth, bool p_sort_keys, HashSet<const void *> &p_markers, bool p_full_precision) {
	if (p_markers.has(p_array.id())) {
		r_result += "\"[...]\"";
		ERR_FAIL_MSG("Converting circular structure to JSON.");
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
		_stringify(r_result, element, p_indent, p_depth + 1, p_sort_keys, p_markers, p_full_precision);
	}

	r_result += end_statement;
	for (int i = 0; i < p_depth; i++) {
		r_result += p_indent;
	}
	r_result += "]";
	p_markers.erase(p_array.id());
}

_NO_INLINE_ void JSON::_stringify(String &r_result, const Dictionary &p_dict, const String &p_indent, int p_depth, bool p_sort_keys, HashSet<const void *> &p_markers, bool p_full_precision) {
	if (p_markers.has(p_dict.id())) {
		r_result += "\"{...}\"";
		ERR_FAIL_MSG("Converting circular structure to JSON.");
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
		_stringify(r_result, *p_dict.getptr(key), p_indent, p_depth + 1, p_sort_keys, p_markers, p_full_precision);
	}

	r_result += end_statement;
	for (int i = 0; i < p_depth; i++) {
		r_result += p_indent;
	}
	r_result += "}";
	p_markers.erase(p_dict.id());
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
	String result;
	HashSet<const void *> markers;
	_stringify(result, p_var, p_indent, 0, p_sort_keys, markers, p_full_precision);
	return result;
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
