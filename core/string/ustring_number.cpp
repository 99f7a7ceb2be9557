// Number text of String: decimal and shortest round-trip text of floats,
// integer text in bases 2 to 36, hexadecimal text of bytes, and the parsers.

#include "core/string/ustring.h"

#include "core/error/error_macros.h"
#include "core/variant/variant.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

/*************************************************************************/
/*  Floats as decimal text                                               */
/*************************************************************************/

String String::num(double p_num, int p_decimals) {
	if (std::isnan(p_num)) {
		return "nan";
	}
	if (std::isinf(p_num)) {
		if (std::signbit(p_num)) {
			return "-inf";
		}
		return "inf";
	}

	if (p_decimals < 0) {
		p_decimals = 14;
		const double abs_num = std::fabs(p_num);
		if (abs_num > 10) {
			// Keep about 15 significant digits in all.
			p_decimals -= (int)std::floor(std::log10(abs_num));
		}
	}
	if (p_decimals > 32) {
		p_decimals = 32;
	}

	char fmt[7];
	fmt[0] = '%';
	fmt[1] = '.';
	if (p_decimals < 0) {
		fmt[1] = 'l';
		fmt[2] = 'f';
		fmt[3] = 0;
	} else if (p_decimals < 10) {
		fmt[2] = '0' + p_decimals;
		fmt[3] = 'l';
		fmt[4] = 'f';
		fmt[5] = 0;
	} else {
		fmt[2] = '0' + (p_decimals / 10);
		fmt[3] = '0' + (p_decimals % 10);
		fmt[4] = 'l';
		fmt[5] = 'f';
		fmt[6] = 0;
	}
	// Large enough for the longest %lf text of a double (DBL_MAX: 309 digits,
	// sign, point and six decimals) and for 32 decimals of small values.
	char buf[325];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
	snprintf(buf, sizeof(buf), fmt, p_num);
#pragma GCC diagnostic pop
	buf[sizeof(buf) - 1] = 0;

	// Drop trailing zeros of the fraction, keeping one digit after the point.
	int len = (int)strlen(buf);
	bool has_point = false;
	for (int i = 0; i < len; i++) {
		if (buf[i] == '.') {
			has_point = true;
			break;
		}
	}
	if (has_point && len >= 2) {
		while (len > 1 && buf[len - 1] == '0') {
			len--;
		}
		if (buf[len - 1] == '.') {
			buf[len++] = '0';
		}
		buf[len] = 0;
	}

	String s;
	s.append_latin1(buf, len);
	return s;
}

String String::num_real(double p_num, bool p_trailing) {
	if (std::isnan(p_num) || std::isinf(p_num)) {
		return num(p_num, 0);
	}
	int64_t as_int;
	if (p_num >= 9223372036854775807.0) {
		as_int = INT64_MAX;
	} else if (p_num <= -9223372036854775808.0) {
		as_int = INT64_MIN;
	} else {
		as_int = (int64_t)p_num;
	}
	if ((double)as_int == p_num) {
		String s = num_int64(as_int);
		if (p_trailing) {
			s += ".0";
		}
		return s;
	}
	int decimals = 14;
	const double abs_num = std::fabs(p_num);
	if (abs_num > 10) {
		decimals -= (int)std::floor(std::log10(abs_num));
	}
	return num(p_num, decimals);
}

String String::num_real(float p_num, bool p_trailing) {
	if (std::isnan(p_num) || std::isinf(p_num)) {
		return num(p_num, 0);
	}
	int64_t as_int;
	if (p_num >= 9223372036854775807.0f) {
		as_int = INT64_MAX;
	} else if (p_num <= -9223372036854775808.0f) {
		as_int = INT64_MIN;
	} else {
		as_int = (int64_t)p_num;
	}
	if ((float)as_int == p_num) {
		String s = num_int64(as_int);
		if (p_trailing) {
			s += ".0";
		}
		return s;
	}
	int decimals = 6;
	const float abs_num = std::fabs(p_num);
	if (abs_num > 10) {
		decimals -= (int)std::floor(log10f(abs_num));
	}
	return num(p_num, decimals);
}

/*************************************************************************/
/*  Shortest round-trip text                                             */
/*************************************************************************/

static String _scientific_layout(bool p_negative, const char *p_digits, int p_n, int p_K) {
	char buf[64];
	int pos = 0;
	if (p_negative) {
		buf[pos++] = '-';
	}
	const int k = p_n + p_K;
	if (p_K >= 0 && k <= 15) {
		memcpy(buf + pos, p_digits, p_n);
		pos += p_n;
		for (int i = 0; i < p_K; i++) {
			buf[pos++] = '0';
		}
	} else if (k >= 1 && k <= 15) {
		memcpy(buf + pos, p_digits, k);
		pos += k;
		buf[pos++] = '.';
		memcpy(buf + pos, p_digits + k, p_n - k);
		pos += p_n - k;
	} else if (k >= -3 && k <= 0) {
		buf[pos++] = '0';
		buf[pos++] = '.';
		for (int i = 0; i < -k; i++) {
			buf[pos++] = '0';
		}
		memcpy(buf + pos, p_digits, p_n);
		pos += p_n;
	} else {
		buf[pos++] = p_digits[0];
		if (p_n > 1) {
			buf[pos++] = '.';
			memcpy(buf + pos, p_digits + 1, p_n - 1);
			pos += p_n - 1;
		}
		buf[pos++] = 'e';
		buf[pos++] = k < 1 ? '-' : '+';
		int e = k < 1 ? 1 - k : k - 1;
		if (e > 99) {
			buf[pos++] = '0' + e / 100;
			e %= 100;
		}
		buf[pos++] = '0' + e / 10;
		buf[pos++] = '0' + e % 10;
	}
	String s;
	s.append_ascii(buf, pos);
	return s;
}

// Temporary digit source until the shortest-digit generator is in.
static void _shortest_digits(double p_value, char *r_digits, int &r_n, int &r_K) {
	char buf[64];
	std::to_chars_result res = std::to_chars(buf, buf + sizeof(buf), p_value, std::chars_format::scientific);
	*res.ptr = 0;
	int n = 0;
	int e = 0;
	const char *p = buf;
	while (*p && *p != 'e') {
		if (*p >= '0' && *p <= '9') {
			r_digits[n++] = *p;
		}
		p++;
	}
	if (*p == 'e') {
		e = atoi(p + 1);
	}
	while (n > 1 && r_digits[n - 1] == '0') {
		n--;
	}
	r_n = n;
	r_K = e - (n - 1);
}

String String::num_scientific(double p_num) {
	if (std::isnan(p_num) || std::isinf(p_num)) {
		return num(p_num, 0);
	}
	const bool negative = std::signbit(p_num);
	char digits[32];
	int n = 1;
	int K = 0;
	if (p_num == 0) {
		digits[0] = '0';
	} else {
		_shortest_digits(std::fabs(p_num), digits, n, K);
	}
	return _scientific_layout(negative, digits, n, K);
}

String String::num_scientific(float p_num) {
	if (std::isnan(p_num) || std::isinf(p_num)) {
		return num(p_num, 0);
	}
	const bool negative = std::signbit(p_num);
	char digits[32];
	int n = 1;
	int K = 0;
	if (p_num == 0) {
		digits[0] = '0';
	} else {
		char buf[64];
		std::to_chars_result res = std::to_chars(buf, buf + sizeof(buf), std::fabs(p_num), std::chars_format::scientific);
		*res.ptr = 0;
		n = 0;
		const char *p = buf;
		while (*p && *p != 'e') {
			if (*p >= '0' && *p <= '9') {
				digits[n++] = *p;
			}
			p++;
		}
		int e = *p == 'e' ? atoi(p + 1) : 0;
		while (n > 1 && digits[n - 1] == '0') {
			n--;
		}
		K = e - (n - 1);
	}
	return _scientific_layout(negative, digits, n, K);
}

String double_to_string(double p_val) {
	return String::num_scientific(p_val);
}

/*************************************************************************/
/*  Integers as text                                                     */
/*************************************************************************/

String String::num_int64(int64_t p_num, int p_base, bool p_capitalize_hex) {
	ERR_FAIL_COND_V_MSG(p_base < 2 || p_base > 36, "", "Cannot convert to base " + num_int64(p_base) + ", since the value is " + (p_base < 2 ? "less than 2." : "greater than 36."));

	bool sign = p_num < 0;
	int64_t n = p_num;
	int chars = 0;
	do {
		n /= p_base;
		chars++;
	} while (n);
	if (sign) {
		chars++;
	}

	String s;
	s.resize_uninitialized(chars + 1);
	char32_t *c = s.ptrw();
	c[chars] = 0;
	n = p_num;
	do {
		int mod = (int)(n % p_base);
		if (mod < 0) {
			mod = -mod;
		}
		if (mod >= 10) {
			char a = (p_capitalize_hex ? 'A' : 'a');
			c[--chars] = a + (mod - 10);
		} else {
			c[--chars] = '0' + mod;
		}
		n /= p_base;
	} while (n);
	if (sign) {
		c[0] = '-';
	}
	return s;
}

String String::num_uint64(uint64_t p_num, int p_base, bool p_capitalize_hex) {
	ERR_FAIL_COND_V_MSG(p_base < 2 || p_base > 36, "", "Cannot convert to base " + num_int64(p_base) + ", since the value is " + (p_base < 2 ? "less than 2." : "greater than 36."));

	uint64_t n = p_num;
	int chars = 0;
	do {
		n /= p_base;
		chars++;
	} while (n);

	String s;
	s.resize_uninitialized(chars + 1);
	char32_t *c = s.ptrw();
	c[chars] = 0;
	n = p_num;
	do {
		const int mod = (int)(n % p_base);
		if (mod >= 10) {
			char a = (p_capitalize_hex ? 'A' : 'a');
			c[--chars] = a + (mod - 10);
		} else {
			c[--chars] = '0' + mod;
		}
		n /= p_base;
	} while (n);
	return s;
}

int String::num_int64_length(int64_t p_num) {
	int len = p_num < 0 ? 1 : 0;
	uint64_t mag = p_num < 0 ? (uint64_t)0 - (uint64_t)p_num : (uint64_t)p_num;
	do {
		mag /= 10;
		len++;
	} while (mag);
	return len;
}

String int64_to_string(int64_t p_val) {
	return String::num_int64(p_val);
}

String uint64_to_string(uint64_t p_val) {
	return String::num_uint64(p_val);
}

/*************************************************************************/
/*  Hexadecimal text of bytes                                            */
/*************************************************************************/

static const char _hex_digits[] = "0123456789abcdef";

String String::hex_encode_buffer(const uint8_t *p_buffer, int p_len) {
	String ret;
	if (p_len <= 0) {
		return ret;
	}
	ret.resize_uninitialized((int64_t)p_len * 2 + 1);
	char32_t *cp = ret.ptrw();
	for (int i = 0; i < p_len; i++) {
		*cp++ = _hex_digits[p_buffer[i] >> 4];
		*cp++ = _hex_digits[p_buffer[i] & 0xf];
	}
	*cp = 0;
	return ret;
}

String String::hex_encode_16(const uint8_t *p_buffer) {
	return hex_encode_buffer(p_buffer, 16);
}

/*************************************************************************/
/*  Parsers                                                              */
/*************************************************************************/

int64_t String::to_int() const {
	if (length() == 0) {
		return 0;
	}
	const int to = (find_char('.') >= 0) ? find_char('.') : length();
	const char32_t *str = get_data();
	uint64_t integer = 0;
	int64_t sign = 1;
	for (int i = 0; i < to; i++) {
		const char32_t c = str[i];
		if (is_digit(c)) {
			const bool overflow = (integer > INT64_MAX / 10) || (integer == INT64_MAX / 10 && ((sign == 1 && c > '7') || (sign == -1 && c > '8')));
			ERR_FAIL_COND_V_MSG(overflow, sign == 1 ? INT64_MAX : INT64_MIN, "Cannot represent " + *this + " as a 64-bit signed integer, since the value is " + (sign == 1 ? "too large." : "too small."));
			integer = integer * 10 + (c - '0');
		} else if (c == '-' && integer == 0) {
			sign = -sign;
		}
	}
	return sign == 1 ? (int64_t)integer : (int64_t)((uint64_t)0 - integer);
}

double String::to_float() const {
	if (is_empty()) {
		return 0;
	}
	return built_in_strtod(get_data());
}

double built_in_strtod(const char32_t *p_string, char32_t **r_end) {
	// Temporary: the C library on an ASCII copy.
	char buf[512];
	int i = 0;
	while (i < (int)sizeof(buf) - 1 && p_string[i] && p_string[i] < 128) {
		buf[i] = (char)p_string[i];
		i++;
	}
	buf[i] = 0;
	char *end = nullptr;
	const double v = strtod(buf, &end);
	if (r_end) {
		*r_end = (char32_t *)p_string + (end - buf);
	}
	return v;
}
