#include "core/variant/variant_parser.h"

#include "core/math/color.h"
#include "core/string/escape_decoder.h"
#include "core/string/string_buffer.h"
#include "core/templates/local_vector.h"

#include <charconv>
#include <cmath>
#include <string>

/* Streams */

uint32_t VariantParser::StreamFile::_read_buffer(char32_t *p_buffer, uint32_t p_num_chars) {
	ERR_FAIL_COND_V(!p_num_chars, 0);

	uint8_t *temp = (uint8_t *)alloca(p_num_chars);
	uint64_t num_read = f->get_buffer(temp, p_num_chars);
	ERR_FAIL_COND_V(num_read == 18446744073709551615ULL, 0);

	for (uint64_t n = 0; n < num_read; n++) {
		p_buffer[n] = temp[n];
	}
	return (uint32_t)num_read;
}

bool VariantParser::StreamFile::_is_eof() const {
	return f->eof_reached();
}

bool VariantParser::StreamFile::is_utf8() const {
	return true;
}

uint32_t VariantParser::StreamString::_read_buffer(char32_t *p_buffer, uint32_t p_num_chars) {
	ERR_FAIL_COND_V(!p_num_chars, 0);
	ERR_FAIL_NULL_V(p_buffer, 0);

	const int len = s.length();
	int available = MAX(len - pos, 0);
	if (available >= (int)p_num_chars) {
		memcpy(p_buffer, s.ptr() + pos, p_num_chars * sizeof(char32_t));
		pos += p_num_chars;
		return p_num_chars;
	}

	if (available) {
		memcpy(p_buffer, s.ptr() + pos, available * sizeof(char32_t));
	}
	p_buffer[available] = 0;
	// A read that found the end moves the position past the last character,
	// so that the end test without read-ahead turns true like a file's.
	pos = len + 1;
	return available;
}

bool VariantParser::StreamString::_is_eof() const {
	return pos > s.length();
}

bool VariantParser::StreamString::is_utf8() const {
	return false;
}

/* Tokenizer */

const char *VariantParser::tk_name[TK_MAX] = {
	"'{'",
	"'}'",
	"'['",
	"']'",
	"'('",
	"')'",
	"identifier",
	"string",
	"string_name",
	"number",
	"color",
	"':'",
	"','",
	"'.'",
	"'='",
	"EOF",
	"ERROR",
};

// The 32-bit float nearest to the number text. Rounding the nearest double
// again is wrong only when that double lies exactly halfway between two
// floats; then the text is read again at float width.
template <typename C>
static float _number_to_f32(double p_value, const C *p_text, int p_len) {
	const float f = (float)p_value;
	if ((double)f == p_value || !std::isfinite(p_value)) {
		return f;
	}
	const float other = p_value > (double)f ? std::nextafter(f, INFINITY) : std::nextafter(f, -INFINITY);
	const double other_d = std::isinf(other) ? std::copysign(std::ldexp(1.0, 128), (double)other) : (double)other;
	if (((double)f + other_d) * 0.5 != p_value) {
		return f;
	}
	std::string text;
	text.reserve(p_len);
	for (int i = 0; i < p_len; i++) {
		text.push_back((char)p_text[i]);
	}
	float result = f;
	const char *begin = text.data();
	if (*begin == '-') {
		begin++;
	}
	const std::from_chars_result r = std::from_chars(begin, text.data() + text.size(), result);
	if (r.ec != std::errc()) {
		return f;
	}
	return text[0] == '-' ? -result : result;
}

// Characters of one token collected before they are converted: short text
// in place, longer text on the heap, which grows geometrically. The counts
// are of a type that the characters cannot alias, so that they stay in
// registers while characters are stored (bytes are char8_t for that reason).
template <typename T, int N = 128>
class TokenText {
	T local[N];
	T *data = local;
	int64_t len = 0;
	int64_t capacity = N;

	_NO_INLINE_ void _grow() {
		const int64_t new_capacity = capacity * 2;
		T *grown = (T *)Memory::alloc_static(sizeof(T) * new_capacity);
		CRASH_COND_MSG(!grown, "Out of memory");
		memcpy(grown, data, sizeof(T) * len);
		if (data != local) {
			Memory::free_static(data);
		}
		data = grown;
		capacity = new_capacity;
	}

public:
	TokenText() = default;
	TokenText(const TokenText &) = delete;
	TokenText &operator=(const TokenText &) = delete;
	~TokenText() {
		if (data != local) {
			Memory::free_static(data);
		}
	}

	// Room is kept for a terminating zero.
	_FORCE_INLINE_ void push_back(T p_char) {
		if (len + 1 >= capacity) [[unlikely]] {
			_grow();
		}
		data[len++] = p_char;
	}
	_FORCE_INLINE_ int size() const { return (int)len; }
	_FORCE_INLINE_ const T *ptr() const { return data; }
	_FORCE_INLINE_ void clear() { len = 0; }
	// The text with a zero after it.
	const T *terminated() {
		data[len] = 0;
		return data;
	}
};

// The double of a float token's text (digits, at most one point, an exponent
// part with p_exp_digits digits). Short text with a short exponent is read by
// std::from_chars straight from its characters: its value then lies far
// inside the normal range and the engine's reader, which hands the same
// decimal value to std::from_chars after normalising it, gives the same
// bits and no report. Any other text goes to the engine's reader.
static double _text_to_double(TokenText<char32_t> &r_text, int p_exp_digits) {
	constexpr int MAX_FAST_LENGTH = 40;
	const int len = r_text.size();
	if (len <= MAX_FAST_LENGTH && p_exp_digits <= 2) {
		char ascii[MAX_FAST_LENGTH];
		const char32_t *src = r_text.ptr();
		for (int i = 0; i < len; i++) {
			ascii[i] = (char)src[i];
		}
		double value = 0.0;
		const std::from_chars_result res = std::from_chars(ascii, ascii + len, value);
		if (res.ec == std::errc()) {
			return value;
		}
	}
	return String::to_float(r_text.terminated());
}

// Reads a stream's characters as get_char() delivers them, from its buffer
// in place while it holds any; done() hands back what was read in place.
class BufferedReader {
	VariantParser::Stream *stream;
	const char32_t *buffer;
	uint64_t available = 0;
	uint64_t position = 0;

	_FORCE_INLINE_ void _peek() {
		uint32_t count = 0;
		buffer = stream->peek_buffered(count);
		available = count;
	}

public:
	explicit BufferedReader(VariantParser::Stream *p_stream) :
			stream(p_stream) {
		_peek();
	}
	_FORCE_INLINE_ char32_t next() {
		if (position < available) [[likely]] {
			return buffer[position++];
		}
		stream->consume((uint32_t)position);
		const char32_t c = stream->get_char();
		_peek();
		position = 0;
		return c;
	}
	_FORCE_INLINE_ void done() {
		stream->consume((uint32_t)position);
		position = 0;
		available = 0;
	}
};

// Appends the UTF-8 bytes collected from a file stream, decoded.
static void _flush_utf8(TokenText<char8_t> &r_bytes, String &r_str) {
	if (r_bytes.size()) {
		r_str.append_utf8((const char *)r_bytes.ptr(), r_bytes.size());
		r_bytes.clear();
	}
}

// Appends the code points collected from a String stream; they are checked
// as String's code-point append checks each one.
static void _flush_utf32(TokenText<char32_t> &r_chars, String &r_str) {
	if (r_chars.size()) {
		r_str.append_utf32(r_chars.ptr(), r_chars.size());
		r_chars.clear();
	}
}

// Escapes in strings: those of C with \UXXXXXX; any other character after a
// backslash stands for itself.
static constexpr EscapeDecoder string_escapes = {
	.long_hex = true,
	.bell_and_vertical_tab = true,
	.other_characters_literal = true,
};

// The token of a character that is a token by itself; false for any other.
static bool _punctuation_token(char32_t p_char, VariantParser::TokenType &r_type) {
	switch (p_char) {
		case '{':
			r_type = VariantParser::TK_CURLY_BRACKET_OPEN;
			return true;
		case '}':
			r_type = VariantParser::TK_CURLY_BRACKET_CLOSE;
			return true;
		case '[':
			r_type = VariantParser::TK_BRACKET_OPEN;
			return true;
		case ']':
			r_type = VariantParser::TK_BRACKET_CLOSE;
			return true;
		case '(':
			r_type = VariantParser::TK_PARENTHESIS_OPEN;
			return true;
		case ')':
			r_type = VariantParser::TK_PARENTHESIS_CLOSE;
			return true;
		case ':':
			r_type = VariantParser::TK_COLON;
			return true;
		case ',':
			r_type = VariantParser::TK_COMMA;
			return true;
		case '.':
			r_type = VariantParser::TK_PERIOD;
			return true;
		case '=':
			r_type = VariantParser::TK_EQUAL;
			return true;
		default:
			return false;
	}
}

// Skips a ';' comment up to and including its line end; false when the
// stream ends first.
static bool _skip_comment(VariantParser::Stream *p_stream, int &line) {
	while (true) {
		const char32_t ch = p_stream->get_char();
		if (p_stream->is_eof()) {
			return false;
		}
		if (ch == '\n') {
			line++;
			return true;
		}
	}
}

// The hexadecimal digits of a colour after '#'.
static void _read_color(VariantParser::Stream *p_stream, VariantParser::Token &r_token) {
	StringBuffer<> color_str;
	color_str += '#';
	while (true) {
		const char32_t ch = p_stream->get_char();
		if (p_stream->is_eof()) {
			r_token.type = VariantParser::TK_EOF;
			return;
		} else if (is_hex_digit(ch)) {
			color_str += ch;
		} else {
			p_stream->saved = ch;
			break;
		}
	}
	r_token.value = Color::html(color_str.as_string());
	r_token.type = VariantParser::TK_COLOR;
}

// The rest of a quoted string after its opening quote, with its escapes; a
// StringName when p_string_name.
static Error _read_string(VariantParser::Stream *p_stream, VariantParser::Token &r_token, int &line, String &r_err_str, bool p_string_name) {
	const bool utf8 = p_stream->is_utf8();
	String str;
	// Literal characters wait here (the bytes of a UTF-8 source, the code
	// points of any other) and are added before each escape result and at
	// the end, so that escapes give their code points unchanged.
	TokenText<char8_t> bytes;
	TokenText<char32_t> chars;
	BufferedReader reader(p_stream);
	auto next_char = [&reader]() { return reader.next(); };
	while (true) {
		const char32_t ch = reader.next();

		if (ch == 0) {
			reader.done();
			r_err_str = "Unterminated string";
			r_token.type = VariantParser::TK_ERROR;
			return ERR_PARSE_ERROR;
		} else if (ch == '"') {
			break;
		} else if (ch == '\\') {
			char32_t res = 0;
			const EscapeDecoder::Result result = string_escapes.decode(next_char, res);
			if (result != EscapeDecoder::OK) {
				reader.done();
				r_err_str = EscapeDecoder::get_error_text(result);
				r_token.type = VariantParser::TK_ERROR;
				return ERR_PARSE_ERROR;
			}
			if (utf8) {
				_flush_utf8(bytes, str);
			} else {
				_flush_utf32(chars, str);
			}
			str += res;
		} else {
			if (ch == '\n') {
				line++;
			}
			if (utf8) {
				bytes.push_back((char8_t)ch);
			} else {
				chars.push_back(ch);
			}
		}
	}

	reader.done();
	if (utf8) {
		_flush_utf8(bytes, str);
	} else {
		_flush_utf32(chars, str);
	}
	if (p_string_name) {
		r_token.type = VariantParser::TK_STRING_NAME;
		r_token.value = StringName(str);
	} else {
		r_token.type = VariantParser::TK_STRING;
		r_token.value = str;
	}
	return OK;
}

namespace {

// The grammar of number tokens: digits, then an optional fraction after '.',
// then an optional exponent after 'e' or 'E' with one optional sign.
struct NumberScanner {
	enum {
		READING_INT,
		READING_DEC,
		READING_EXP,
		READING_DONE
	};
	int reading = READING_INT;
	bool exp_sign = false;
	bool exp_beg = false;
	bool is_float = false;
	int exp_digits = 0;

	// True when p_c belongs to the number.
	_FORCE_INLINE_ bool accept(char32_t p_c) {
		switch (reading) {
			case READING_INT: {
				if (is_digit(p_c)) {
					// Stay.
				} else if (p_c == '.') {
					reading = READING_DEC;
					is_float = true;
				} else if (p_c == 'e' || p_c == 'E') {
					reading = READING_EXP;
					is_float = true;
				} else {
					reading = READING_DONE;
				}
			} break;
			case READING_DEC: {
				if (is_digit(p_c)) {
					// Stay.
				} else if (p_c == 'e' || p_c == 'E') {
					reading = READING_EXP;
				} else {
					reading = READING_DONE;
				}
			} break;
			case READING_EXP: {
				if (is_digit(p_c)) {
					exp_beg = true;
					exp_digits++;
				} else if ((p_c == '-' || p_c == '+') && !exp_sign && !exp_beg) {
					exp_sign = true;
				} else {
					reading = READING_DONE;
				}
			} break;
		}
		return reading != READING_DONE;
	}
};

} // namespace

// The token of a number's text.
static void _number_token(const NumberScanner &p_scan, TokenText<char32_t> &r_text, VariantParser::Token &r_token) {
	r_token.type = VariantParser::TK_NUMBER;
	if (p_scan.is_float) {
		const double d = _text_to_double(r_text, p_scan.exp_digits);
		r_token.value = d;
		r_token.value_f32 = _number_to_f32(d, r_text.ptr(), r_text.size());
	} else {
		const int64_t i = String::to_int(r_text.terminated(), r_text.size(), false);
		r_token.value = i;
		// "-0" keeps its sign for the float arguments that read it.
		r_token.value_f32 = (i == 0 && r_text.ptr()[0] == '-') ? -0.0f : (float)i;
	}
}

// A number from its first digit p_char, after the sign already in r_text: an
// integer, or a float with a fraction or an exponent.
static void _read_number(VariantParser::Stream *p_stream, char32_t p_char, TokenText<char32_t> &r_text, VariantParser::Token &r_token) {
	// Most numbers are short and lie whole in the stream's buffer: they are
	// scanned there into a local copy, and only then taken from the stream.
	{
		constexpr int FAST_LENGTH = 40;
		uint32_t available = 0;
		const char32_t *buffer = p_stream->peek_buffered(available);
		char32_t text[FAST_LENGTH + 1];
		int64_t len = 0;
		if (r_text.size() > 0) {
			text[len++] = r_text.ptr()[0];
		}
		NumberScanner scan;
		char32_t c = p_char;
		uint64_t next = 0;
		while (scan.accept(c) && len < FAST_LENGTH && next < available) {
			text[len++] = c;
			c = buffer[next++];
		}
		if (scan.reading == NumberScanner::READING_DONE) {
			p_stream->consume((uint32_t)next);
			p_stream->saved = c;
			r_text.clear();
			for (int64_t i = 0; i < len; i++) {
				r_text.push_back(text[i]);
			}
			_number_token(scan, r_text, r_token);
			return;
		}
	}

	NumberScanner scan;
	char32_t c = p_char;
	BufferedReader reader(p_stream);
	while (scan.accept(c)) {
		r_text.push_back(c);
		c = reader.next();
	}
	reader.done();
	p_stream->saved = c;
	_number_token(scan, r_text, r_token);
}

template <typename T>
int VariantParser::_read_simple_numbers(Stream *p_stream, LocalVector<T> &r_construct, int &line) {
	if (p_stream->saved) {
		return 0;
	}
	int units = 0;
	while (true) {
		uint32_t available = 0;
		const char32_t *buffer = p_stream->peek_buffered(available);
		uint32_t at = 0;
		int lines = 0;
		// Blanks, as the tokenizer skips them.
		auto skip_blanks = [&]() {
			while (at < available && buffer[at] <= 32 && buffer[at] != 0) {
				if (buffer[at] == '\n') {
					lines++;
				}
				at++;
			}
		};
		skip_blanks();
		// Numbers of up to 40 characters with at most two exponent digits;
		// anything else is left to the tokens.
		constexpr int FAST_LENGTH = 40;
		char text[FAST_LENGTH + 4];
		int len = 0;
		if (at < available && buffer[at] == '-') {
			text[len++] = '-';
			at++;
		}
		if (at >= available || !is_digit(buffer[at])) {
			return units;
		}
		// The tokenizer's number grammar (NumberScanner) spelled out: digits,
		// an optional fraction, an optional exponent with one optional sign.
		auto digits = [&]() {
			while (at < available && len < FAST_LENGTH && is_digit(buffer[at])) {
				text[len++] = (char)buffer[at++];
			}
		};
		bool is_float = false;
		int exp_digits = 0;
		digits();
		if (at < available && buffer[at] == '.') {
			is_float = true;
			text[len++] = '.';
			at++;
			digits();
		}
		if (at < available && (buffer[at] == 'e' || buffer[at] == 'E')) {
			is_float = true;
			text[len++] = (char)buffer[at++];
			if (at < available && (buffer[at] == '-' || buffer[at] == '+')) {
				text[len++] = (char)buffer[at++];
			}
			const int before = len;
			digits();
			exp_digits = len - before;
		}
		// The character after the number must be in the buffer, and the
		// number whole.
		if (at >= available || len >= FAST_LENGTH || exp_digits > 2) {
			return units;
		}
		skip_blanks();
		if (at >= available || (buffer[at] != ',' && buffer[at] != ')')) {
			return units;
		}

		// The element as the tokenizer's number token gives it (see
		// _text_to_double for the float text).
		T element;
		if (is_float) {
			double d = 0.0;
			if (std::from_chars(text, text + len, d).ec != std::errc()) {
				return units;
			}
			if constexpr (std::is_same_v<T, float>) {
				element = _number_to_f32(d, text, len);
			} else {
				element = d;
			}
		} else {
			char32_t digits[FAST_LENGTH + 1];
			for (int i = 0; i < len; i++) {
				digits[i] = (uint8_t)text[i];
			}
			digits[len] = 0;
			const int64_t i = String::to_int(digits, len, false);
			const bool negative_zero = i == 0 && text[0] == '-';
			if constexpr (std::is_same_v<T, float>) {
				element = negative_zero ? -0.0f : (float)i;
			} else {
				element = negative_zero ? -0.0 : (double)i;
			}
		}
		const bool closed = buffer[at] == ')';
		p_stream->consume(at + 1);
		line += lines;
		r_construct.push_back(element);
		if (closed) {
			return -1;
		}
		units++;
	}
}

template int VariantParser::_read_simple_numbers<float>(Stream *, LocalVector<float> &, int &);
template int VariantParser::_read_simple_numbers<double>(Stream *, LocalVector<double> &, int &);

// An identifier from its first character p_char, after any '-' already in r_text.
static void _read_identifier(VariantParser::Stream *p_stream, char32_t p_char, TokenText<char32_t> &r_text, VariantParser::Token &r_token) {
	char32_t cchar = p_char;
	bool first = true;
	BufferedReader reader(p_stream);
	while (is_ascii_alphabet_char(cchar) || cchar == '_' || (!first && is_digit(cchar))) {
		r_text.push_back(cchar);
		cchar = reader.next();
		first = false;
	}
	reader.done();

	p_stream->saved = cchar;

	r_token.type = VariantParser::TK_IDENTIFIER;
	// The keywords that most values are made of share one String each.
	static const String keywords[] = { "true", "false", "null" };
	const char32_t *text = r_text.ptr();
	const int len = r_text.size();
	for (const String &keyword : keywords) {
		if (keyword.length() == len && memcmp(keyword.ptr(), text, len * sizeof(char32_t)) == 0) {
			r_token.value = keyword;
			return;
		}
	}
	String id;
	id.append_utf32(text, len);
	r_token.value = id;
}

// A number or an identifier, either after an optional '-', from p_char.
static Error _read_word(VariantParser::Stream *p_stream, char32_t p_char, VariantParser::Token &r_token, String &r_err_str) {
	TokenText<char32_t> token_text;
	char32_t cchar = p_char;
	if (cchar == '-') {
		token_text.push_back('-');
		cchar = p_stream->get_char();
	}
	if (cchar >= '0' && cchar <= '9') {
		_read_number(p_stream, cchar, token_text, r_token);
		return OK;
	}
	if (is_ascii_alphabet_char(cchar) || cchar == '_') {
		_read_identifier(p_stream, cchar, token_text, r_token);
		return OK;
	}
	r_err_str = "Unexpected character";
	r_token.type = VariantParser::TK_ERROR;
	return ERR_PARSE_ERROR;
}

Error VariantParser::get_token(Stream *p_stream, Token &r_token, int &line, String &r_err_str) {
	while (true) {
		char32_t cchar;
		if (p_stream->saved) {
			cchar = p_stream->saved;
			p_stream->saved = 0;
		} else {
			cchar = p_stream->get_char();
			if (p_stream->is_eof()) {
				r_token.type = TK_EOF;
				return OK;
			}
		}

		if (_punctuation_token(cchar, r_token.type)) {
			return OK;
		}
		switch (cchar) {
			case '\n':
				line++;
				continue;
			case 0:
				r_token.type = TK_EOF;
				return OK;
			case ';':
				if (!_skip_comment(p_stream, line)) {
					r_token.type = TK_EOF;
					return OK;
				}
				continue;
			case '#':
				_read_color(p_stream, r_token);
				return OK;
			case '@':
			case '&':
				if (p_stream->get_char() != '"') {
					r_err_str = "Expected '\"' after '&'";
					r_token.type = TK_ERROR;
					return ERR_PARSE_ERROR;
				}
				return _read_string(p_stream, r_token, line, r_err_str, true);
			case '"':
				return _read_string(p_stream, r_token, line, r_err_str, false);
			default:
				if (cchar <= 32) {
					continue;
				}
				return _read_word(p_stream, cchar, r_token, r_err_str);
		}
	}
}

/* Tags and entry points */

Error VariantParser::_parse_tag(Token &token, Stream *p_stream, int &line, String &r_err_str, Tag &r_tag, ResourceParser *p_res_parser, bool p_simple_tag, bool p_allow_objects) {
	r_tag.fields.clear();

	if (token.type != TK_BRACKET_OPEN) {
		r_err_str = "Expected '['";
		return ERR_PARSE_ERROR;
	}

	if (p_simple_tag) {
		r_tag.name = "";
		r_tag.fields.clear();
		LocalVector<char> cs;
		bool escaping = false;

		if (p_stream->is_utf8()) {
			while (true) {
				// A zero ends the text, as in the tokenizer and in a String.
				char32_t c = p_stream->get_char();
				if (p_stream->is_eof() || c == 0) {
					r_err_str = "Unexpected EOF while parsing simple tag";
					return ERR_PARSE_ERROR;
				}
				if (c == ']') {
					if (escaping) {
						escaping = false;
					} else {
						break;
					}
				} else if (c == '\\') {
					escaping = true;
				} else {
					escaping = false;
				}
				cs.push_back((char)(uint8_t)c);
			}
			r_tag.name.append_utf8(cs.ptr(), cs.size());
		} else {
			while (true) {
				// A zero ends the text, as in the tokenizer and in a String.
				char32_t c = p_stream->get_char();
				if (p_stream->is_eof() || c == 0) {
					r_err_str = "Unexpected EOF while parsing simple tag";
					return ERR_PARSE_ERROR;
				}
				if (c == ']') {
					if (escaping) {
						escaping = false;
					} else {
						break;
					}
				} else if (c == '\\') {
					escaping = true;
				} else {
					escaping = false;
				}
				r_tag.name += c;
			}
		}

		r_tag.name = r_tag.name.strip_edges();

		return OK;
	}

	get_token(p_stream, token, line, r_err_str);

	if (token.type != TK_IDENTIFIER) {
		r_err_str = "Expected identifier (tag name)";
		return ERR_PARSE_ERROR;
	}

	r_tag.name = token.value;
	bool parsing_tag = true;

	while (true) {
		if (p_stream->is_eof()) {
			r_err_str = vformat("Unexpected EOF while parsing tag '%s'", r_tag.name);
			return ERR_FILE_CORRUPT;
		}

		get_token(p_stream, token, line, r_err_str);

		if (token.type == TK_BRACKET_CLOSE) {
			break;
		}

		if (parsing_tag && token.type == TK_PERIOD) {
			r_tag.name += "."; // Support tags such as [someprop.Android] for specific platforms.
			get_token(p_stream, token, line, r_err_str);
		} else if (parsing_tag && token.type == TK_COLON) {
			r_tag.name += ":"; // Support tags such as [someprop.Android:arm64].
			get_token(p_stream, token, line, r_err_str);
		} else {
			parsing_tag = false;
		}

		if (token.type != TK_IDENTIFIER) {
			r_err_str = "Expected identifier";
			return ERR_PARSE_ERROR;
		}

		String id = token.value;

		if (parsing_tag) {
			r_tag.name += id;
			continue;
		}

		get_token(p_stream, token, line, r_err_str);
		if (token.type != TK_EQUAL) {
			r_err_str = "Expected '=' after identifier";
			return ERR_PARSE_ERROR;
		}

		get_token(p_stream, token, line, r_err_str);
		Variant value;
		Error err = parse_value(token, value, p_stream, line, r_err_str, p_res_parser, p_allow_objects);
		if (err) {
			return err;
		}

		r_tag.fields[id] = value;
	}

	return OK;
}

Error VariantParser::parse_tag(Stream *p_stream, int &line, String &r_err_str, Tag &r_tag, ResourceParser *p_res_parser, bool p_simple_tag, bool p_allow_objects) {
	Token token;
	get_token(p_stream, token, line, r_err_str);

	if (token.type == TK_EOF) {
		return ERR_FILE_EOF;
	}

	if (token.type != TK_BRACKET_OPEN) {
		r_err_str = "Expected '['";
		return ERR_PARSE_ERROR;
	}

	return _parse_tag(token, p_stream, line, r_err_str, r_tag, p_res_parser, p_simple_tag, p_allow_objects);
}

Error VariantParser::parse_tag_assign_eof(Stream *p_stream, int &line, String &r_err_str, Tag &r_tag, String &r_assign, Variant &r_value, ResourceParser *p_res_parser, bool p_simple_tag, bool p_allow_objects) {
	// Assign.

	r_assign = "";
	String what;

	while (true) {
		char32_t c;
		if (p_stream->saved) {
			c = p_stream->saved;
			p_stream->saved = 0;
		} else {
			c = p_stream->get_char();
		}

		if (p_stream->is_eof()) {
			return ERR_FILE_EOF;
		}

		if (c == ';') { // A comment.
			while (true) {
				char32_t ch = p_stream->get_char();
				if (p_stream->is_eof()) {
					return ERR_FILE_EOF;
				}
				if (ch == '\n') {
					line++;
					break;
				}
			}
			continue;
		}

		if (c == '[' && what.length() == 0) {
			// A tag.
			p_stream->saved = '[';
			return parse_tag(p_stream, line, r_err_str, r_tag, p_res_parser, p_simple_tag, p_allow_objects);
		}

		if (c > 32) {
			if (c == '"') { // A quoted key.
				p_stream->saved = '"';
				Token tk;
				Error err = get_token(p_stream, tk, line, r_err_str);
				if (err) {
					return err;
				}
				if (tk.type != TK_STRING) {
					r_err_str = "Error reading quoted string";
					return ERR_INVALID_DATA;
				}

				what = tk.value;

			} else if (c != '=') {
				what += c;
			} else {
				r_assign = what;
				Token token;
				get_token(p_stream, token, line, r_err_str);
				return parse_value(token, r_value, p_stream, line, r_err_str, p_res_parser, p_allow_objects);
			}
		} else if (c == '\n') {
			line++;
		}
	}
}

String VariantParser::section_name_from_tag(const String &p_tag, bool p_unescape_brackets) {
	if (p_tag.length() < 2 || p_tag[0] != '"' || p_tag[p_tag.length() - 1] != '"') {
		return p_unescape_brackets ? p_tag.replace("\\]", "]") : p_tag;
	}
	String name;
	const int end = p_tag.length() - 1;
	for (int i = 1; i < end; i++) {
		char32_t c = p_tag[i];
		if (c == '\\' && i + 1 < end) {
			const char32_t next = p_tag[i + 1];
			if (next == 'u' && i + 5 < end && p_tag.substr(i + 2, 4).is_valid_hex_number(false)) {
				c = (char32_t)p_tag.substr(i + 2, 4).hex_to_int();
				i += 5;
			} else {
				c = next;
				i++;
			}
		}
		name += c;
	}
	return name;
}

Error VariantParser::parse(Stream *p_stream, Variant &r_ret, String &r_err_str, int &r_err_line, ResourceParser *p_res_parser, bool p_allow_objects) {
	Token token;
	Error err = get_token(p_stream, token, r_err_line, r_err_str);
	if (err) {
		return err;
	}

	if (token.type == TK_EOF) {
		return ERR_FILE_EOF;
	}

	return parse_value(token, r_ret, p_stream, r_err_line, r_err_str, p_res_parser, p_allow_objects);
}
