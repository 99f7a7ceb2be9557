#include "core/math/r128.h"

typedef unsigned __int128 u128;

static _FORCE_INLINE_ u128 _to_u128(const R128 &p_v) {
	return ((u128)p_v.hi << 64) | p_v.lo;
}

static _FORCE_INLINE_ R128 _from_u128(u128 p_v) {
	return R128::from_words((uint64_t)p_v, (uint64_t)(p_v >> 64));
}

// Magnitude as an unsigned 128-bit number (the smallest value gives 2^127).
static _FORCE_INLINE_ u128 _magnitude(const R128 &p_v) {
	return _to_u128(p_v.is_negative() ? -p_v : p_v);
}

R128::R128(double p_value) {
	if (p_value < -9223372036854775808.0) {
		*this = min_value();
		return;
	}
	if (p_value >= 9223372036854775808.0) {
		*this = max_value();
		return;
	}
	if (p_value != p_value) {
		return; // NaN gives 0.
	}
	const bool negative = p_value < 0;
	const double m = negative ? -p_value : p_value;
	// m <= 2^63, so the integer part fits the unsigned word.
	const uint64_t i = (uint64_t)m;
	const uint64_t f = (uint64_t)((m - (double)i) * 18446744073709551616.0);
	*this = from_words(f, i);
	if (negative) {
		*this = -*this;
	}
}

double R128::to_double() const {
	const bool negative = is_negative();
	const R128 m = negative ? -*this : *this;
	const double d = (double)m.hi + (double)m.lo * (1.0 / 18446744073709551616.0);
	return negative ? -d : d;
}

template <typename C>
static R128 _parse(const C *p_str, const C **r_end) {
	const C *s = p_str;
	while (*s == ' ' || *s == '\t' || *s == '\n' || *s == '\v' || *s == '\r') {
		s++;
	}
	bool negative = false;
	if (*s == '+') {
		s++;
	} else if (*s == '-') {
		negative = true;
		s++;
	}
	const C *after_sign = s;

	uint64_t base = 10;
	if (s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
		base = 16;
		s += 2;
	}

	auto digit_value = [base](C p_c) -> int {
		if (p_c >= '0' && p_c <= '9') {
			return (int)(p_c - '0');
		}
		if (base == 16) {
			if (p_c >= 'a' && p_c <= 'f') {
				return (int)(p_c - 'a') + 10;
			}
			if (p_c >= 'A' && p_c <= 'F') {
				return (int)(p_c - 'A') + 10;
			}
		}
		return -1;
	};

	bool any_digit = false;
	uint64_t integer = 0;
	for (int d = digit_value(*s); d >= 0; d = digit_value(*s)) {
		integer = integer * base + (uint64_t)d; // Wraps.
		any_digit = true;
		s++;
	}

	uint64_t fraction = 0;
	if (*s == '.') {
		s++;
		const C *first = s;
		while (digit_value(*s) >= 0) {
			s++;
		}
		if (s != first) {
			any_digit = true;
		}
		// Fold the fraction digits from the last to the first.
		for (const C *p = s; p != first;) {
			p--;
			const u128 num = ((u128)(uint64_t)digit_value(*p) << 64) | fraction;
			fraction = (uint64_t)(num / base);
		}
	}

	R128 result;
	if (any_digit) {
		result = R128::from_words(fraction, integer);
		if (negative) {
			result = -result;
		}
	} else {
		s = after_sign;
	}
	if (r_end) {
		*r_end = s;
	}
	return result;
}

R128 R128::from_string(const char *p_str, const char **r_end) {
	return _parse<char>(p_str, r_end);
}

R128 R128::from_string(const char32_t *p_str, const char32_t **r_end) {
	return _parse<char32_t>(p_str, r_end);
}

int R128::compare(const R128 &p_a, const R128 &p_b) {
	if (p_a.hi != p_b.hi) {
		return (int64_t)p_a.hi < (int64_t)p_b.hi ? -1 : 1;
	}
	if (p_a.lo != p_b.lo) {
		return p_a.lo < p_b.lo ? -1 : 1;
	}
	return 0;
}

R128 R128::operator*(const R128 &p_b) const {
	const bool negative = is_negative() != p_b.is_negative();
	const u128 a = _magnitude(*this);
	const u128 b = _magnitude(p_b);
	const uint64_t a_lo = (uint64_t)a, a_hi = (uint64_t)(a >> 64);
	const uint64_t b_lo = (uint64_t)b, b_hi = (uint64_t)(b >> 64);

	const u128 low = (u128)a_lo * b_lo;
	u128 r = (low >> 64) + ((low >> 63) & 1); // Round the dropped bits half up.
	r += (u128)a_hi * b_lo;
	r += (u128)a_lo * b_hi;
	r += (u128)(a_hi * b_hi) << 64;
	const R128 result = _from_u128(r);
	return negative ? -result : result;
}

R128 R128::operator/(const R128 &p_b) const {
	if (p_b.lo == 0 && p_b.hi == 0) {
		return is_negative() ? min_value() : max_value();
	}
	const bool negative = is_negative() != p_b.is_negative();
	const u128 a = _magnitude(*this);
	const u128 b = _magnitude(p_b);

	// Quotient of (a * 2^64) / b: integer part first, then 64 fraction bits
	// from the remainder.
	const u128 q_int = a / b;
	u128 rem = a % b;
	uint64_t q_frac = 0;
	for (int i = 0; i < 64; i++) {
		const bool carry = (rem >> 127) != 0;
		rem <<= 1;
		q_frac <<= 1;
		if (carry || rem >= b) {
			rem -= b;
			q_frac |= 1;
		}
	}

	const u128 limit = (u128)1 << 63; // Integer parts from here on do not fit.
	if (q_int >= limit) {
		// Only -2^63 itself fits beyond the positive range.
		if (negative && q_int == limit && q_frac == 0) {
			return min_value();
		}
		return negative ? -max_value() : max_value();
	}
	const R128 result = from_words(q_frac, (uint64_t)q_int);
	return negative ? -result : result;
}
