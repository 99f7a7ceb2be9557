#include "core/io/ip_address.h"

#include "core/error/error_macros.h"

void IPAddress::clear() {
	memset(field8, 0, sizeof(field8));
	valid = false;
	wildcard = false;
}

bool IPAddress::is_ipv4() const {
	for (int i = 0; i < 10; i++) {
		if (field8[i] != 0) {
			return false;
		}
	}
	return field8[10] == 0xff && field8[11] == 0xff;
}

const uint8_t *IPAddress::get_ipv4() const {
	ERR_FAIL_COND_V_MSG(!is_ipv4(), &(field8[12]), "IPv4 requested, but current IP is IPv6.");
	return &(field8[12]);
}

void IPAddress::set_ipv4(const uint8_t *p_ip) {
	clear();
	valid = true;
	field8[10] = 0xff;
	field8[11] = 0xff;
	memcpy(&field8[12], p_ip, 4);
}

void IPAddress::set_ipv6(const uint8_t *p_buf) {
	clear();
	valid = true;
	memcpy(field8, p_buf, 16);
}

bool IPAddress::operator==(const IPAddress &p_ip) const {
	if (!valid || !p_ip.valid) {
		return false;
	}
	return memcmp(field8, p_ip.field8, 16) == 0;
}

// Four decimal parts of at most 255 separated by ".", from p_start to the end
// of the text. Each octet is written as its part completes.
bool IPAddress::_parse_ipv4(const String &p_string, int p_start, uint8_t *r_dest) {
	const char32_t *src = p_string.get_data();
	const int len = p_string.length();
	int part = 0;
	int value = 0;
	bool has_digits = false;
	for (int i = p_start; i < len; i++) {
		const char32_t c = src[i];
		if (c >= '0' && c <= '9') {
			value = value * 10 + (int)(c - '0');
			if (value > 255) {
				return false;
			}
			has_digits = true;
		} else if (c == '.') {
			if (!has_digits || part == 3) {
				return false;
			}
			r_dest[part++] = (uint8_t)value;
			value = 0;
			has_digits = false;
		} else {
			return false;
		}
	}
	if (!has_digits || part != 3) {
		return false;
	}
	r_dest[3] = (uint8_t)value;
	return true;
}

// Groups of one to four hexadecimal digits separated by ":", with at most one
// "::" standing for zero groups, and optionally a trailing IPv4-mapped dotted
// address. The 16 bytes are written only when the text is accepted.
bool IPAddress::_parse_ipv6(const String &p_string, uint8_t *r_dest) {
	const char32_t *src = p_string.get_data();
	const int len = p_string.length();
	if (len == 0) {
		return false;
	}

	uint16_t before[8];
	uint16_t after[8];
	int before_count = 0;
	int after_count = 0;
	bool compressed = false;
	bool leading_compression = false;

	// Groups written so far; a leading "::" counts as one.
	auto group_count = [&]() {
		return before_count + after_count + (leading_compression ? 1 : 0);
	};

	int i = 0;
	if (src[0] == ':') {
		if (len < 2 || src[1] != ':') {
			return false; // A single leading ":".
		}
		if (len > 2 && src[2] == ':') {
			return false; // Three colons in a row.
		}
		compressed = true;
		leading_compression = true;
		i = 2;
	}

	while (i < len) {
		const int group_start = i;
		int digits = 0;
		int value = 0;
		while (i < len && hex_char_to_int(src[i]) >= 0) {
			if (digits == 4) {
				return false;
			}
			value = (value << 4) | hex_char_to_int(src[i]);
			digits++;
			i++;
		}

		if (i < len && src[i] == '.') {
			// Embedded IPv4: accepted only as ...:ffff:a.b.c.d with zeros before.
			const int last = compressed ? after_count - 1 : before_count - 1;
			const uint16_t *last_list = compressed ? after : before;
			if (last < 0 || last_list[last] != 0xffff) {
				return false;
			}
			if (!compressed && before_count != 6) {
				return false;
			}
			if (group_count() + 2 > 8) {
				return false;
			}
			for (int k = 0; k < before_count; k++) {
				if (before[k] != 0 && !(!compressed && k == last)) {
					return false;
				}
			}
			for (int k = 0; k < after_count - 1; k++) {
				if (after[k] != 0) {
					return false;
				}
			}
			uint8_t bytes[16] = {};
			bytes[10] = 0xff;
			bytes[11] = 0xff;
			if (!_parse_ipv4(p_string, group_start, bytes + 12)) {
				return false;
			}
			memcpy(r_dest, bytes, 16);
			return true;
		}

		if (digits == 0) {
			return false;
		}
		if (group_count() == 8) {
			return false; // A ninth group.
		}
		if (compressed) {
			after[after_count++] = (uint16_t)value;
		} else {
			before[before_count++] = (uint16_t)value;
		}

		if (i == len) {
			break;
		}
		if (src[i] != ':') {
			return false;
		}
		i++;
		if (i == len) {
			return false; // A single trailing ":".
		}
		if (src[i] == ':') {
			if (compressed) {
				return false; // A second "::".
			}
			if (group_count() == 8) {
				return false; // "::" after the eighth group.
			}
			compressed = true;
			i++;
			if (i < len && src[i] == ':') {
				return false; // Three colons in a row.
			}
		}
	}

	if (!compressed && before_count != 8) {
		return false;
	}

	uint16_t words[8] = {};
	for (int k = 0; k < before_count; k++) {
		words[k] = before[k];
	}
	for (int k = 0; k < after_count; k++) {
		words[8 - after_count + k] = after[k];
	}
	for (int k = 0; k < 8; k++) {
		r_dest[k * 2] = (uint8_t)(words[k] >> 8);
		r_dest[k * 2 + 1] = (uint8_t)(words[k] & 0xff);
	}
	return true;
}

bool IPAddress::is_valid_text(const String &p_text) {
	uint8_t bytes[16] = {};
	if (p_text.length() < 40 && p_text.contains_char(':')) {
		return _parse_ipv6(p_text, bytes);
	}
	if (p_text.length() > 15) {
		return false;
	}
	return _parse_ipv4(p_text, 0, bytes + 12);
}

IPAddress::IPAddress(const String &p_string) {
	clear();

	if (p_string == "*") {
		wildcard = true;
		return;
	}

	if (p_string.length() < 40 && p_string.contains_char(':')) {
		valid = _parse_ipv6(p_string, field8);
		ERR_FAIL_COND_MSG(!valid, "Invalid IPv6 address: " + p_string);
	} else if (p_string.length() > 15) {
		ERR_PRINT("Invalid IP address.");
	} else {
		field8[10] = 0xff;
		field8[11] = 0xff;
		valid = _parse_ipv4(p_string, 0, &field8[12]);
		ERR_FAIL_COND_MSG(!valid, "Invalid IPv4 address: " + p_string);
	}
}

IPAddress::IPAddress(uint32_t p_a, uint32_t p_b, uint32_t p_c, uint32_t p_d, bool p_is_v6) {
	clear();
	valid = true;
	if (p_is_v6) {
		const uint32_t words[4] = { p_a, p_b, p_c, p_d };
		for (int i = 0; i < 4; i++) {
			field8[i * 4 + 0] = (uint8_t)(words[i] >> 24);
			field8[i * 4 + 1] = (uint8_t)(words[i] >> 16);
			field8[i * 4 + 2] = (uint8_t)(words[i] >> 8);
			field8[i * 4 + 3] = (uint8_t)words[i];
		}
	} else {
		field8[10] = 0xff;
		field8[11] = 0xff;
		field8[12] = (uint8_t)p_a;
		field8[13] = (uint8_t)p_b;
		field8[14] = (uint8_t)p_c;
		field8[15] = (uint8_t)p_d;
	}
}

IPAddress::operator String() const {
	if (wildcard) {
		return "*";
	}
	if (!valid) {
		return String();
	}
	String text;
	if (is_ipv4()) {
		for (int i = 12; i < 16; i++) {
			if (i > 12) {
				text += ".";
			}
			text += String::num_int64(field8[i]);
		}
		return text;
	}
	for (int i = 0; i < 8; i++) {
		if (i > 0) {
			text += ":";
		}
		const uint32_t word = ((uint32_t)field8[i * 2] << 8) | field8[i * 2 + 1];
		text += String::num_int64(word, 16);
	}
	return text;
}
