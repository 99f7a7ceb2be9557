#pragma once

// Signed 128-bit fixed-point number: 64 integer bits (two's complement) and
// 64 fraction bits. Used where float rounding would give wrong answers:
// snapping to decimal steps and exact geometric predicates.
// Addition, subtraction and multiplication wrap modulo 2^128; conversion from
// double and division saturate.

#include "core/typedefs.h"

struct [[nodiscard]] R128 {
	// The value is (hi * 2^64 + lo) / 2^64, read as a signed 128-bit number.
	uint64_t lo = 0; // Fraction, in units of 2^-64.
	uint64_t hi = 0; // Integer part, two's complement.

	static constexpr R128 from_words(uint64_t p_lo, uint64_t p_hi) {
		R128 r;
		r.lo = p_lo;
		r.hi = p_hi;
		return r;
	}
	// The largest value, 2^63 - 2^-64.
	static constexpr R128 max_value() { return from_words(UINT64_MAX, (uint64_t)INT64_MAX); }
	// The smallest value, -2^63.
	static constexpr R128 min_value() { return from_words(0, (uint64_t)1 << 63); }

	_FORCE_INLINE_ bool is_negative() const { return (int64_t)hi < 0; }

	double to_double() const;
	// Parses optional blanks, a sign, "0x" for base 16, integer digits and an
	// optional '.' with fraction digits; stops at the first character that
	// does not fit. r_end receives the position after the parsed text.
	static R128 from_string(const char *p_str, const char **r_end = nullptr);
	static R128 from_string(const char32_t *p_str, const char32_t **r_end = nullptr);

	// Clears the fraction: rounds toward minus infinity.
	R128 floor() const { return from_words(0, hi); }
	// -1, 0 or 1.
	static int compare(const R128 &p_a, const R128 &p_b);

	_FORCE_INLINE_ R128 operator-() const { return from_words(0 - lo, lo == 0 ? 0 - hi : ~hi); }
	_FORCE_INLINE_ R128 operator+(const R128 &p_b) const {
		const uint64_t l = lo + p_b.lo;
		return from_words(l, hi + p_b.hi + (l < lo ? 1 : 0));
	}
	_FORCE_INLINE_ R128 operator-(const R128 &p_b) const {
		return from_words(lo - p_b.lo, hi - p_b.hi - (lo < p_b.lo ? 1 : 0));
	}
	// The dropped low bits of the product round half up in magnitude.
	R128 operator*(const R128 &p_b) const;
	// Truncated quotient; a zero divisor or a quotient beyond the range
	// saturates with the sign of the result.
	R128 operator/(const R128 &p_b) const;
	R128 &operator+=(const R128 &p_b) { return *this = *this + p_b; }
	R128 &operator-=(const R128 &p_b) { return *this = *this - p_b; }
	R128 &operator*=(const R128 &p_b) { return *this = *this * p_b; }
	R128 &operator/=(const R128 &p_b) { return *this = *this / p_b; }

	bool operator==(const R128 &p_b) const { return lo == p_b.lo && hi == p_b.hi; }
	bool operator!=(const R128 &p_b) const { return lo != p_b.lo || hi != p_b.hi; }
	bool operator<(const R128 &p_b) const { return compare(*this, p_b) < 0; }
	bool operator<=(const R128 &p_b) const { return compare(*this, p_b) <= 0; }
	bool operator>(const R128 &p_b) const { return compare(*this, p_b) > 0; }
	bool operator>=(const R128 &p_b) const { return compare(*this, p_b) >= 0; }

	constexpr R128() {}
	// Truncates the magnitude's fraction to 64 bits and applies the sign after;
	// values beyond +-2^63 saturate, NaN gives 0.
	explicit R128(double p_value);
};

static_assert(sizeof(R128) == 16, "R128 is two 64-bit words.");
