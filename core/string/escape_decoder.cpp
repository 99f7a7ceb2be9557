#include "core/string/escape_decoder.h"

#include "core/string/ustring.h"

namespace {

constexpr bool _is_lead_surrogate(char32_t p_unit) {
	return (p_unit & 0xfffffc00) == 0xd800;
}

constexpr bool _is_trail_surrogate(char32_t p_unit) {
	return (p_unit & 0xfffffc00) == 0xdc00;
}

} // namespace

EscapeDecoder::Result EscapeDecoder::_decode_unit(char32_t p_escape, NextCharFunc p_next_char, void *p_source, char32_t &r_unit) const {
	int hex_digits = 0;
	switch (p_escape) {
		case 0:
			return UNTERMINATED;
		case 'b':
			r_unit = '\b';
			return OK;
		case 't':
			r_unit = '\t';
			return OK;
		case 'n':
			r_unit = '\n';
			return OK;
		case 'f':
			r_unit = '\f';
			return OK;
		case 'r':
			r_unit = '\r';
			return OK;
		case 'a':
		case 'v':
			if (bell_and_vertical_tab) {
				r_unit = p_escape == 'a' ? '\a' : '\v';
				return OK;
			}
			break;
		case 'u':
			hex_digits = 4;
			break;
		case 'U':
			hex_digits = long_hex ? 6 : 0;
			break;
		case '"':
		case '\\':
		case '/':
			r_unit = p_escape;
			return OK;
		default:
			break;
	}

	if (hex_digits == 0) {
		if (!other_characters_literal) {
			return INVALID_ESCAPE;
		}
		r_unit = p_escape;
		return OK;
	}

	char32_t unit = 0;
	for (int i = 0; i < hex_digits; i++) {
		const char32_t c = p_next_char(p_source);
		if (c == 0) {
			return UNTERMINATED;
		}
		const int digit = hex_char_to_int(c);
		if (digit < 0) {
			return MALFORMED_HEX;
		}
		unit = (unit << 4) | (char32_t)digit;
	}
	r_unit = unit;
	return OK;
}

EscapeDecoder::Result EscapeDecoder::decode(NextCharFunc p_next_char, void *p_source, char32_t &r_char) const {
	char32_t unit = 0;
	Result result = _decode_unit(p_next_char(p_source), p_next_char, p_source, unit);
	if (result != OK) {
		return result;
	}
	if (_is_trail_surrogate(unit)) {
		return UNPAIRED_TRAIL;
	}
	if (!_is_lead_surrogate(unit)) {
		r_char = unit;
		return OK;
	}

	// A lead surrogate: the trail must be the next escape.
	char32_t c = p_next_char(p_source);
	if (c != '\\') {
		return (c == 0 && !lead_needs_hex_escape) ? UNTERMINATED : UNPAIRED_LEAD;
	}
	c = p_next_char(p_source);
	if (lead_needs_hex_escape && c != 'u' && !(c == 'U' && long_hex)) {
		return UNPAIRED_LEAD;
	}
	char32_t trail = 0;
	result = _decode_unit(c, p_next_char, p_source, trail);
	if (result != OK) {
		return result;
	}
	if (!_is_trail_surrogate(trail)) {
		return UNPAIRED_LEAD;
	}
	r_char = ((unit - 0xd800) << 10) + (trail - 0xdc00) + 0x10000;
	return OK;
}

const char *EscapeDecoder::get_error_text(Result p_result) {
	switch (p_result) {
		case OK:
			return "";
		case UNTERMINATED:
			return "Unterminated string";
		case MALFORMED_HEX:
			return "Malformed hex constant in string";
		case INVALID_ESCAPE:
			return "Invalid escape sequence";
		case UNPAIRED_LEAD:
			return "Invalid UTF-16 sequence in string, unpaired lead surrogate";
		case UNPAIRED_TRAIL:
			return "Invalid UTF-16 sequence in string, unpaired trail surrogate";
	}
	return "";
}
