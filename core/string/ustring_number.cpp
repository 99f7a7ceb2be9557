// Number text of String: decimal and round-trip (Grisu2) text of floats,
// integer text in bases 2 to 36, hexadecimal text of bytes, and the parsers.

#include "core/string/ustring.h"

#include "core/error/error_macros.h"

#include <charconv>
#include <cmath>
#include <cstdio>

/*************************************************************************/
/*  Floats as decimal text                                               */
/*************************************************************************/

// The text of "%.<p_decimals>lf" (round half to even on exact ties, as the C
// library does), computed exactly from the value's bits instead of through
// snprintf. The value is m × 2^e with a 53-bit m.

static const char _digit_pairs[201] =
		"00010203040506070809"
		"10111213141516171819"
		"20212223242526272829"
		"30313233343536373839"
		"40414243444546474849"
		"50515253545556575859"
		"60616263646566676869"
		"70717273747576777879"
		"80818283848586878889"
		"90919293949596979899";

// The same pairs as code points, so that text can be written straight into
// a String's buffer.
struct _DigitPairs32 {
	char32_t pairs[200] = {};
	constexpr _DigitPairs32() {
		for (int i = 0; i < 100; i++) {
			pairs[2 * i] = (char32_t)('0' + i / 10);
			pairs[2 * i + 1] = (char32_t)('0' + i % 10);
		}
	}
};
static constexpr _DigitPairs32 _digit_pairs32;

template <typename C>
static _FORCE_INLINE_ void _write_pair(C *p_out, uint32_t p_pair) {
	if constexpr (sizeof(C) == 1) {
		memcpy(p_out, _digit_pairs + p_pair * 2, 2);
	} else {
		memcpy(p_out, _digit_pairs32.pairs + p_pair * 2, 2 * sizeof(C));
	}
}

// p_value in decimal, without leading zeros; returns the end.
template <typename C>
static C *_write_u64(C *p_out, uint64_t p_value) {
	C tmp[20];
	C *t = tmp + 20;
	while (p_value >= 100) {
		const uint32_t pair = (uint32_t)(p_value % 100);
		p_value /= 100;
		t -= 2;
		_write_pair(t, pair);
	}
	if (p_value >= 10) {
		t -= 2;
		_write_pair(t, (uint32_t)p_value);
	} else {
		*--t = (C)('0' + p_value);
	}
	const size_t n = (size_t)(tmp + 20 - t);
	memcpy(p_out, t, n * sizeof(C));
	return p_out + n;
}

// A base-10^9 limb as exactly nine digits, in 32-bit arithmetic.
template <typename C>
static _FORCE_INLINE_ void _write_limb9(C *p_out, uint32_t p_value) {
	p_out[8] = (C)('0' + p_value % 10);
	p_value /= 10;
	for (int i = 6; i >= 0; i -= 2) {
		_write_pair(p_out + i, p_value % 100);
		p_value /= 100;
	}
}

// p_value as exactly p_count decimal digits, zero-padded on the left.
template <typename C>
static void _write_u64_padded(C *p_out, uint64_t p_value, int p_count) {
	int i = p_count;
	while (i >= 2) {
		const uint32_t pair = (uint32_t)(p_value % 100);
		p_value /= 100;
		i -= 2;
		_write_pair(p_out + i, pair);
	}
	if (i == 1) {
		p_out[0] = (C)('0' + p_value);
	}
}

static constexpr uint64_t _pow10_64[20] = {
	1ULL, 10ULL, 100ULL, 1000ULL, 10000ULL, 100000ULL, 1000000ULL, 10000000ULL, 100000000ULL, 1000000000ULL,
	10000000000ULL, 100000000000ULL, 1000000000000ULL, 10000000000000ULL, 100000000000000ULL,
	1000000000000000ULL, 10000000000000000ULL, 100000000000000000ULL, 1000000000000000000ULL,
	10000000000000000000ULL
};

// 2^(32 k) for k = 0 .. 31 in base 10^9, least significant limb first: the
// exact integers above 2^64 are m × 2^r × 2^(32 k) with r < 32.
struct _Pow2Limbs {
	static constexpr int COUNT = 32;
	static constexpr int MAX_LIMBS = 36;
	uint32_t limbs[COUNT][MAX_LIMBS] = {};
	uint8_t sizes[COUNT] = {};

	constexpr _Pow2Limbs() {
		uint32_t cur[MAX_LIMBS] = { 1 };
		int n = 1;
		for (int k = 0; k < COUNT; k++) {
			for (int i = 0; i < n; i++) {
				limbs[k][i] = cur[i];
			}
			sizes[k] = (uint8_t)n;
			uint64_t carry = 0;
			for (int i = 0; i < n; i++) {
				const uint64_t v = ((uint64_t)cur[i] << 32) + carry;
				cur[i] = (uint32_t)(v % 1000000000ULL);
				carry = v / 1000000000ULL;
			}
			while (carry) {
				cur[n++] = (uint32_t)(carry % 1000000000ULL);
				carry /= 1000000000ULL;
			}
		}
	}
};
static constexpr _Pow2Limbs _pow2_limbs;

// The decimal digits of p_m × 2^p_e (p_e > 0, at most the largest double).
template <typename C>
static C *_write_big_integer(C *p_out, uint64_t p_m, int p_e) {
	const int k = p_e >> 5;
	const unsigned __int128 head = (unsigned __int128)p_m << (p_e & 31); // Below 2^85.
	uint32_t h[3];
	h[0] = (uint32_t)(head % 1000000000U);
	const unsigned __int128 rest = head / 1000000000U;
	h[1] = (uint32_t)(rest % 1000000000U);
	h[2] = (uint32_t)(rest / 1000000000U); // Below 10^9: head < 10^27.

	const uint32_t *table = _pow2_limbs.limbs[k];
	const int tn = _pow2_limbs.sizes[k];
	uint64_t columns[_Pow2Limbs::MAX_LIMBS + 4] = {};
	for (int j = 0; j < 3; j++) {
		if (h[j] == 0) {
			continue;
		}
		for (int i = 0; i < tn; i++) {
			columns[i + j] += (uint64_t)h[j] * table[i]; // Three terms below 10^18 each.
		}
	}
	uint32_t limbs[_Pow2Limbs::MAX_LIMBS + 4];
	int n = tn + 3;
	uint64_t carry = 0;
	for (int i = 0; i < n; i++) {
		const uint64_t v = columns[i] + carry;
		limbs[i] = (uint32_t)(v % 1000000000U);
		carry = v / 1000000000U;
	}
	while (n > 1 && limbs[n - 1] == 0) {
		n--;
	}
	p_out = _write_u64(p_out, limbs[n - 1]);
	for (int i = n - 2; i >= 0; i--) {
		_write_limb9(p_out, limbs[i]);
		p_out += 9;
	}
	return p_out;
}

// A point and p_count zeros.
template <typename C>
static C *_write_zero_decimals(C *p_out, int p_count) {
	*p_out++ = '.';
	for (int i = 0; i < p_count; i++) {
		p_out[i] = '0';
	}
	return p_out + p_count;
}

// Writes "%.<p_decimals>lf" of a finite p_num into r_buf (at least
// _NUM_BUFFER characters); returns the length.
static constexpr int _NUM_BUFFER = 360; // Sign, 309 integer digits, point, 32 decimals.

template <typename C>
static int _format_fixed(double p_num, int p_decimals, C *r_buf) {
	C *out = r_buf;
	if (std::signbit(p_num)) {
		*out++ = '-';
	}
	uint64_t bits;
	memcpy(&bits, &p_num, sizeof(bits));
	const int biased_e = (int)((bits >> 52) & 0x7ff);
	uint64_t m = bits & ((1ULL << 52) - 1);
	int e = -1074;
	if (biased_e != 0) {
		m |= 1ULL << 52;
		e = biased_e - 1075;
	}

	if (e > 0 && 64 - __builtin_clzll(m) + e > 64) {
		// From 2^64 on every value is an integer of up to 309 digits.
		out = _write_big_integer(out, m, e);
		if (p_decimals > 0) {
			out = _write_zero_decimals(out, p_decimals);
		}
		return (int)(out - r_buf);
	}
	if (e >= 0 || m == 0) {
		out = _write_u64(out, m << (e > 0 ? e : 0));
		if (p_decimals > 0) {
			out = _write_zero_decimals(out, p_decimals);
		}
		return (int)(out - r_buf);
	}
	if (p_decimals > 19) {
		// The decimals no longer fit one 64-bit word: the library's exact
		// conversion (the same text as printf's). Below 2^53, so short.
		char text[64];
		const std::to_chars_result res = std::to_chars(text, text + sizeof(text), std::fabs(p_num), std::chars_format::fixed, p_decimals);
		for (const char *c = text; c < res.ptr; c++) {
			*out++ = (C)*c;
		}
		return (int)(out - r_buf);
	}

	// value = ip + fr / 2^s with fr < 2^s.
	const int s = -e;
	const uint64_t ip = s < 64 ? m >> s : 0;
	const uint64_t fr = s < 64 ? m & ((1ULL << s) - 1) : m;
	// The fraction scaled to the decimals: q + r / 2^s, rounded half to even.
	const unsigned __int128 scaled = (unsigned __int128)fr * _pow10_64[p_decimals]; // Below 2^117.
	uint64_t q = 0;
	bool up = false;
	if (s < 128) {
		q = (uint64_t)(scaled >> s);
		const unsigned __int128 r = scaled & (((unsigned __int128)1 << s) - 1);
		const unsigned __int128 half = (unsigned __int128)1 << (s - 1);
		const bool odd = p_decimals > 0 ? (q & 1) : (ip & 1);
		up = r > half || (r == half && odd);
	}
	uint64_t int_part = ip;
	if (up) {
		q++;
		if (q == _pow10_64[p_decimals]) {
			q = 0;
			int_part++;
		}
	}
	out = _write_u64(out, int_part);
	if (p_decimals > 0) {
		*out++ = '.';
		_write_u64_padded(out, q, p_decimals);
		out += p_decimals;
	}
	return (int)(out - r_buf);
}

static constexpr double _exact_powers_of_ten[23] = { 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11,
	1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22 };

// floor(log10(p_abs)) exactly as computed through std::log10, for p_abs > 10.
// Up to 10^22 the powers of ten are exact doubles, so the decade is found by
// comparison; std::log10 (accurate to an ulp or two) can only land in another
// decade for values next to a power of ten, which still go through it.
static int _floor_log10(double p_abs) {
	if (p_abs < 1e22) {
		int k = 1;
		while (p_abs >= _exact_powers_of_ten[k + 1]) {
			k++;
		}
		if (p_abs > _exact_powers_of_ten[k] * (1.0 + 1e-9) && p_abs < _exact_powers_of_ten[k + 1] * (1.0 - 1e-9)) {
			return k;
		}
	}
	return (int)std::floor(std::log10(p_abs));
}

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
			p_decimals -= _floor_log10(abs_num);
		}
	}
	if (p_decimals > 32) {
		p_decimals = 32;
	}
	if (p_decimals < 0) {
		// No precision at all: printf's default of six decimals.
		p_decimals = 6;
	}

	// Written as code points, ready to be copied into the result.
	char32_t buf[_NUM_BUFFER];
	int len = _format_fixed(p_num, p_decimals, buf);

	// Drop trailing zeros of the fraction, keeping one digit after the point.
	if (p_decimals > 0) {
		while (len > 1 && buf[len - 1] == '0') {
			len--;
		}
		if (buf[len - 1] == '.') {
			buf[len++] = '0';
		}
	}

	String s;
	if (s.resize_uninitialized(len + 1) != OK) {
		return s;
	}
	char32_t *dst = s.ptrw();
	memcpy(dst, buf, len * sizeof(char32_t));
	dst[len] = 0;
	return s;
}

// A whole value as an integer (with ".0" when p_trailing); any other with as
// many decimals as the type's p_digits leave beside the integer digits.
template <typename T>
static String _num_real(T p_num, bool p_trailing, int p_digits) {
	if (std::isnan(p_num) || std::isinf(p_num)) {
		return String::num(p_num, 0);
	}
	int64_t as_int;
	if (p_num >= (T)9223372036854775807.0) {
		as_int = INT64_MAX;
	} else if (p_num <= (T)-9223372036854775808.0) {
		as_int = INT64_MIN;
	} else {
		as_int = (int64_t)p_num;
	}
	if ((T)as_int == p_num) {
		String s = String::num_int64(as_int);
		if (p_trailing) {
			s += ".0";
		}
		return s;
	}
	int decimals = p_digits;
	const T abs_num = std::fabs(p_num);
	if (abs_num > 10) {
		decimals -= (int)std::floor(std::log10(abs_num));
	}
	return String::num(p_num, decimals);
}

String String::num_real(double p_num, bool p_trailing) {
	return _num_real(p_num, p_trailing, 14);
}

String String::num_real(float p_num, bool p_trailing) {
	return _num_real(p_num, p_trailing, 6);
}

/*************************************************************************/
/*  Round-trip text                                                      */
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

// Shortest digits by Grisu2: the digits of a decimal number that lies
// strictly between the value's rounding boundaries, close to the value.

// A 64-bit significand f with binary exponent e: f × 2^e.
struct DiyFp {
	uint64_t f;
	int e;
};

// Normalised 64-bit significands and binary exponents of 10^-348, 10^-340, ...
// 10^340 (steps of 8), each rounded to nearest.
static const uint64_t _cached_powers_f[87] = {
	0xfa8fd5a0081c0288ULL, 0xbaaee17fa23ebf76ULL, 0x8b16fb203055ac76ULL, 0xcf42894a5dce35eaULL,
	0x9a6bb0aa55653b2dULL, 0xe61acf033d1a45dfULL, 0xab70fe17c79ac6caULL, 0xff77b1fcbebcdc4fULL,
	0xbe5691ef416bd60cULL, 0x8dd01fad907ffc3cULL, 0xd3515c2831559a83ULL, 0x9d71ac8fada6c9b5ULL,
	0xea9c227723ee8bcbULL, 0xaecc49914078536dULL, 0x823c12795db6ce57ULL, 0xc21094364dfb5637ULL,
	0x9096ea6f3848984fULL, 0xd77485cb25823ac7ULL, 0xa086cfcd97bf97f4ULL, 0xef340a98172aace5ULL,
	0xb23867fb2a35b28eULL, 0x84c8d4dfd2c63f3bULL, 0xc5dd44271ad3cdbaULL, 0x936b9fcebb25c996ULL,
	0xdbac6c247d62a584ULL, 0xa3ab66580d5fdaf6ULL, 0xf3e2f893dec3f126ULL, 0xb5b5ada8aaff80b8ULL,
	0x87625f056c7c4a8bULL, 0xc9bcff6034c13053ULL, 0x964e858c91ba2655ULL, 0xdff9772470297ebdULL,
	0xa6dfbd9fb8e5b88fULL, 0xf8a95fcf88747d94ULL, 0xb94470938fa89bcfULL, 0x8a08f0f8bf0f156bULL,
	0xcdb02555653131b6ULL, 0x993fe2c6d07b7facULL, 0xe45c10c42a2b3b06ULL, 0xaa242499697392d3ULL,
	0xfd87b5f28300ca0eULL, 0xbce5086492111aebULL, 0x8cbccc096f5088ccULL, 0xd1b71758e219652cULL,
	0x9c40000000000000ULL, 0xe8d4a51000000000ULL, 0xad78ebc5ac620000ULL, 0x813f3978f8940984ULL,
	0xc097ce7bc90715b3ULL, 0x8f7e32ce7bea5c70ULL, 0xd5d238a4abe98068ULL, 0x9f4f2726179a2245ULL,
	0xed63a231d4c4fb27ULL, 0xb0de65388cc8ada8ULL, 0x83c7088e1aab65dbULL, 0xc45d1df942711d9aULL,
	0x924d692ca61be758ULL, 0xda01ee641a708deaULL, 0xa26da3999aef774aULL, 0xf209787bb47d6b85ULL,
	0xb454e4a179dd1877ULL, 0x865b86925b9bc5c2ULL, 0xc83553c5c8965d3dULL, 0x952ab45cfa97a0b3ULL,
	0xde469fbd99a05fe3ULL, 0xa59bc234db398c25ULL, 0xf6c69a72a3989f5cULL, 0xb7dcbf5354e9beceULL,
	0x88fcf317f22241e2ULL, 0xcc20ce9bd35c78a5ULL, 0x98165af37b2153dfULL, 0xe2a0b5dc971f303aULL,
	0xa8d9d1535ce3b396ULL, 0xfb9b7cd9a4a7443cULL, 0xbb764c4ca7a44410ULL, 0x8bab8eefb6409c1aULL,
	0xd01fef10a657842cULL, 0x9b10a4e5e9913129ULL, 0xe7109bfba19c0c9dULL, 0xac2820d9623bf429ULL,
	0x80444b5e7aa7cf85ULL, 0xbf21e44003acdd2dULL, 0x8e679c2f5e44ff8fULL, 0xd433179d9c8cb841ULL,
	0x9e19db92b4e31ba9ULL, 0xeb96bf6ebadf77d9ULL, 0xaf87023b9bf0ee6bULL,
};
static const int16_t _cached_powers_e[87] = {
	-1220, -1193, -1166, -1140, -1113, -1087, -1060, -1034, -1007, -980, -954, -927,
	-901, -874, -847, -821, -794, -768, -741, -715, -688, -661, -635, -608,
	-582, -555, -529, -502, -475, -449, -422, -396, -369, -343, -316, -289,
	-263, -236, -210, -183, -157, -130, -103, -77, -50, -24, 3, 30,
	56, 83, 109, 136, 162, 189, 216, 242, 269, 295, 322, 348,
	375, 402, 428, 455, 481, 508, 534, 561, 588, 614, 641, 667,
	694, 720, 747, 774, 800, 827, 853, 880, 907, 933, 960, 986,
	1013, 1039, 1066,
};

static _FORCE_INLINE_ DiyFp _diy_normalize(DiyFp p_x) {
	const int s = __builtin_clzll(p_x.f);
	p_x.f <<= s;
	p_x.e -= s;
	return p_x;
}

// The high half of the 128-bit product, rounded by adding 2^31 to the
// partial sum of the middle terms.
static _FORCE_INLINE_ DiyFp _diy_mul(const DiyFp &p_a, const DiyFp &p_b) {
	const uint64_t m32 = 0xffffffffULL;
	const uint64_t a = p_a.f >> 32;
	const uint64_t b = p_a.f & m32;
	const uint64_t c = p_b.f >> 32;
	const uint64_t d = p_b.f & m32;
	const uint64_t ac = a * c;
	const uint64_t bc = b * c;
	const uint64_t ad = a * d;
	const uint64_t bd = b * d;
	uint64_t tmp = (bd >> 32) + (ad & m32) + (bc & m32);
	tmp += 1ULL << 31;
	return DiyFp{ ac + (ad >> 32) + (bc >> 32) + (tmp >> 32), p_a.e + p_b.e + 64 };
}

static const uint32_t _pow10_32[10] = { 1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000 };

static _FORCE_INLINE_ int _count_decimal_digits(uint32_t p_n) {
	int digits = 1;
	while (digits < 10 && p_n >= _pow10_32[digits]) {
		digits++;
	}
	return digits;
}

// Moves the last digit down toward the value while the text stays inside the
// boundaries and gets closer to the value.
static _FORCE_INLINE_ void _grisu_round(char *p_buffer, int p_len, uint64_t p_delta, uint64_t p_rest, uint64_t p_ten_kappa, uint64_t p_wp_w) {
	while (p_rest < p_wp_w && p_delta - p_rest >= p_ten_kappa &&
			(p_rest + p_ten_kappa < p_wp_w || p_wp_w - p_rest > p_rest + p_ten_kappa - p_wp_w)) {
		p_buffer[p_len - 1]--;
		p_rest += p_ten_kappa;
	}
}

static void _grisu_digit_gen(const DiyFp &p_w, const DiyFp &p_mp, uint64_t p_delta, char *r_buffer, int &r_len, int &r_K) {
	const int shift = -p_mp.e;
	const uint64_t one = 1ULL << shift;
	uint64_t wp_w = p_mp.f - p_w.f;
	uint32_t p1 = (uint32_t)(p_mp.f >> shift);
	uint64_t p2 = p_mp.f & (one - 1);
	int kappa = _count_decimal_digits(p1);
	r_len = 0;

	// Integral part.
	while (kappa > 0) {
		const uint32_t div = _pow10_32[kappa - 1];
		const uint32_t d = p1 / div;
		p1 %= div;
		if (d || r_len) {
			r_buffer[r_len++] = (char)('0' + d);
		}
		kappa--;
		const uint64_t rest = ((uint64_t)p1 << shift) + p2;
		if (rest <= p_delta) {
			r_K += kappa;
			_grisu_round(r_buffer, r_len, p_delta, rest, (uint64_t)_pow10_32[kappa] << shift, wp_w);
			return;
		}
	}

	// Fractional part. The distance to the value is scaled with the
	// boundaries, so the rounding step compares like with like.
	while (true) {
		p2 *= 10;
		p_delta *= 10;
		wp_w *= 10;
		const char d = (char)(p2 >> shift);
		if (d || r_len) {
			r_buffer[r_len++] = (char)('0' + d);
		}
		p2 &= one - 1;
		kappa--;
		if (p2 < p_delta) {
			r_K += kappa;
			_grisu_round(r_buffer, r_len, p_delta, p2, one, wp_w);
			return;
		}
	}
}

// p_f × 2^p_e is the value (p_f > 0); p_lower_closer when the significand is a
// power of two, whose lower neighbour is closer than the upper one.
static void _grisu2(uint64_t p_f, int p_e, bool p_lower_closer, char *r_buffer, int &r_len, int &r_K) {
	const DiyFp v{ p_f, p_e };
	const DiyFp mp = _diy_normalize(DiyFp{ (p_f << 1) + 1, p_e - 1 });
	DiyFp mm = p_lower_closer ? DiyFp{ (p_f << 2) - 1, p_e - 2 } : DiyFp{ (p_f << 1) - 1, p_e - 1 };
	mm.f <<= mm.e - mp.e;
	mm.e = mp.e;

	// Cached power: k = ceil((-61 - e) × log10 2), then up to the table's grid.
	const int x = -61 - mp.e;
	int k = (x * 78913) >> 18;
	if (x != 0) {
		k++; // x × log10 2 is never an integer for x != 0.
	}
	const int index = ((k + 347) >> 3) + 1;
	r_K = -(-348 + index * 8);
	const DiyFp c{ _cached_powers_f[index], _cached_powers_e[index] };

	const DiyFp w = _diy_mul(_diy_normalize(v), c);
	DiyFp wp = _diy_mul(mp, c);
	DiyFp wm = _diy_mul(mm, c);
	wm.f++;
	wp.f--;
	_grisu_digit_gen(w, wp, wp.f - wm.f, r_buffer, r_len, r_K);
}

static void _shortest_digits(double p_value, char *r_digits, int &r_n, int &r_K) {
	uint64_t bits;
	memcpy(&bits, &p_value, sizeof(bits));
	const int biased_e = (int)((bits >> 52) & 0x7ff);
	const uint64_t significand = bits & ((1ULL << 52) - 1);
	if (biased_e != 0) {
		_grisu2(significand | (1ULL << 52), biased_e - 1075, significand == 0, r_digits, r_n, r_K);
	} else {
		_grisu2(significand, -1074, false, r_digits, r_n, r_K);
	}
}

// Floats are read back through a double (String::to_float), so their text
// is rounded twice. True when this text survives that and gives p_value again.
static bool _reads_back_as_float(const char *p_digits, int p_n, int p_K, float p_value) {
	char text[48];
	memcpy(text, p_digits, p_n);
	text[p_n] = 'e';
	const std::to_chars_result exp_end = std::to_chars(text + p_n + 1, text + sizeof(text), p_K);
	double read = 0.0;
	std::from_chars(text, exp_end.ptr, read);
	return (float)read == p_value;
}

// The shortest digits of a float that read back through a double as the same float.
static void _shortest_digits(float p_value, char *r_digits, int &r_n, int &r_K) {
	uint32_t bits;
	memcpy(&bits, &p_value, sizeof(bits));
	const int biased_e = (int)((bits >> 23) & 0xff);
	const uint32_t significand = bits & ((1U << 23) - 1);
	if (biased_e != 0) {
		_grisu2(significand | (1U << 23), biased_e - 150, significand == 0, r_digits, r_n, r_K);
	} else {
		_grisu2(significand, -149, false, r_digits, r_n, r_K);
	}
	// Rarely, the shortest text lies so close to the rounding boundary
	// that its nearest double is the boundary itself, which then rounds
	// to the other float. Such values get more digits, correctly rounded,
	// until the text reads back (at most 9 digits always do).
	for (int precision = r_n; precision < 9 && !_reads_back_as_float(r_digits, r_n, r_K, p_value); precision++) {
		// d.ddd...e±x with precision digits after the point.
		char buf[48];
		const std::to_chars_result res = std::to_chars(buf, buf + sizeof(buf), (double)p_value, std::chars_format::scientific, precision);
		const char *c = buf;
		r_n = 0;
		for (; *c != 'e'; c++) {
			if (*c != '.') {
				r_digits[r_n++] = *c;
			}
		}
		int exp10 = 0;
		std::from_chars(c + 2, res.ptr, exp10); // After "e" and its sign.
		if (c[1] == '-') {
			exp10 = -exp10;
		}
		while (r_n > 1 && r_digits[r_n - 1] == '0') {
			r_n--;
		}
		r_K = exp10 - (r_n - 1);
	}
}

// The shortest text that reads back as p_num, in scientific layout.
template <typename F>
static String _num_scientific(F p_num) {
	if (std::isnan(p_num) || std::isinf(p_num)) {
		return String::num(p_num, 0);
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

String String::num_scientific(double p_num) {
	return _num_scientific(p_num);
}

String String::num_scientific(float p_num) {
	return _num_scientific(p_num);
}

String double_to_string(double p_val) {
	return String::num_scientific(p_val);
}

/*************************************************************************/
/*  Integers as text                                                     */
/*************************************************************************/

String String::num_int64(int64_t p_num, int p_base, bool p_capitalize_hex) {
	const int base = p_base;
	ERR_FAIL_COND_V_MSG(base < 2 || base > 36, "", "Cannot convert to base " + num_int64(base) + ", since the value is " + (base < 2 ? "less than 2." : "greater than 36."));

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
	const int base = p_base;
	ERR_FAIL_COND_V_MSG(base < 2 || base > 36, "", "Cannot convert to base " + num_int64(base) + ", since the value is " + (base < 2 ? "less than 2." : "greater than 36."));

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
	// An array too large to hold as text is reported, not written through.
	ERR_FAIL_COND_V(ret.resize_uninitialized((int64_t)p_len * 2 + 1) != OK, String());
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

Vector<uint8_t> String::hex_decode() const {
	ERR_FAIL_COND_V_MSG(length() % 2 != 0, Vector<uint8_t>(), "Hexadecimal string of uneven length.");

	Vector<uint8_t> out;
	const int64_t out_len = length() / 2;
	if (out_len == 0) {
		return out;
	}
	out.resize_uninitialized(out_len);
	uint8_t *out_ptr = out.ptrw();
	const char32_t *src = get_data();
	for (int i = 0; i < length(); i++) {
		const char32_t c = src[i];
		const int value = hex_char_to_int(c);
		if (value < 0) {
			ERR_FAIL_V_MSG(Vector<uint8_t>(), "Invalid hexadecimal character \"" + chr(c) + "\" at index " + num_int64(i) + ".");
		}
		const uint8_t nibble = (uint8_t)value;
		if (i % 2 == 0) {
			out_ptr[i / 2] = (uint8_t)(nibble << 4);
		} else {
			out_ptr[i / 2] |= nibble;
		}
	}
	return out;
}

/*************************************************************************/
/*  Integer parsers                                                      */
/*************************************************************************/

// Decimal digits up to the first point; a minus sign before any non-zero
// digit flips the sign and every other character is skipped. The value is
// accumulated unsigned, so the most negative value needs no overflow.
static int64_t _to_int(const String &p_string) {
	const char32_t *str = p_string.get_data();
	int to = p_string.find_char('.');
	if (to < 0) {
		to = p_string.length();
	}
	uint64_t integer = 0;
	int sign = 1;
	for (int i = 0; i < to; i++) {
		const char32_t c = str[i];
		if (is_digit(c)) {
			const bool positive = sign == 1;
			const bool overflow = integer > 922337203685477580ULL || (integer == 922337203685477580ULL && (positive ? c > '7' : c > '8'));
			ERR_FAIL_COND_V_MSG(overflow, positive ? 9223372036854775807LL : (-9223372036854775807LL-1), "Cannot represent " + p_string + " as a 64-bit signed integer, since the value is " + (positive ? "too large." : "too small."));
			integer = integer * 10 + (c - '0');
		} else if (c == '-' && integer == 0) {
			sign = -sign;
		}
	}
	return sign == 1 ? (int64_t)integer : (int64_t)(0 - integer);
}

int64_t String::to_int() const {
	if (length() == 0) {
		return 0;
	}
	return _to_int(*this);
}

// Reads a number of base 2^p_bits (1 or 4) from s: an optional '-', an
// optional "0" + p_prefix in either case (when the text is longer than two
// characters), then digits up to the end. False at the first character that is
// not a digit (r_stop) or whose digit takes the value out of the signed 64-bit
// range (r_overflow); r_sign and r_value hold what was read before it.
static bool _read_power_of_two_base(const char32_t *s, int p_len, char32_t p_prefix, int p_bits, int64_t &r_sign, uint64_t &r_value, char32_t &r_stop, bool &r_overflow) {
	r_sign = s[0] == '-' ? -1 : 1;
	if (r_sign < 0) {
		s++;
	}
	if (p_len > 2 && s[0] == '0' && (s[1] == p_prefix || s[1] == p_prefix - ('a' - 'A'))) {
		s += 2;
	}
	// The magnitude of the most negative value, shifted down by one digit.
	const uint64_t boundary = 0x8000000000000000ULL >> p_bits;
	r_value = 0;
	r_overflow = false;
	for (; *s; s++) {
		char32_t c = *s;
		if (c >= 'A' && c <= 'Z') {
			c += 'a' - 'A';
		}
		uint64_t n;
		if (c >= '0' && c <= '9') {
			n = c - '0';
		} else if (c >= 'a' && c <= 'f') {
			n = c - 'a' + 10;
		} else {
			n = 16;
		}
		if (n >= (1u << p_bits)) {
			r_stop = c; // As reported: a capital letter in lower case.
			return false;
		}
		// Past these the value leaves the signed 64-bit range.
		r_overflow = (r_sign == -1 && r_value == boundary) ? n != 0 : r_value > boundary - 1;
		if (r_overflow) {
			return false;
		}
		r_value = (r_value << p_bits) + n;
	}
	return true;
}

int64_t String::hex_to_int() const {
	const int len = length();
	if (len == 0) {
		return 0;
	}
	int64_t sign;
	uint64_t hex;
	char32_t c = 0;
	bool overflow;
	if (!_read_power_of_two_base(ptr(), len, 'x', 4, sign, hex, c, overflow)) {
		ERR_FAIL_COND_V_MSG(overflow, sign == 1 ? 9223372036854775807LL : (-9223372036854775807LL-1), "Cannot represent " + *this + " as a 64-bit signed integer, since the value is " + (sign == 1 ? "too large." : "too small."));
		String code = num_uint64(c, 16, true);
		while (code.length() < 4) {
			code = "0" + code;
		}
		ERR_FAIL_V_MSG(0, "Invalid hexadecimal notation character \"" + chr(c) + "\" (U+" + code + ") in string \"" + *this + "\".");
	}
	return sign == 1 ? (int64_t)hex : (int64_t)(0 - hex);
}

int64_t String::bin_to_int() const {
	const int len = length();
	if (len == 0) {
		return 0;
	}
	int64_t sign;
	uint64_t binary;
	char32_t c = 0;
	bool overflow;
	if (!_read_power_of_two_base(ptr(), len, 'b', 1, sign, binary, c, overflow)) {
		ERR_FAIL_COND_V_MSG(overflow, sign == 1 ? 9223372036854775807LL : (-9223372036854775807LL-1), "Cannot represent " + *this + " as a 64-bit signed integer, since the value is " + (sign == 1 ? "too large." : "too small."));
		return 0;
	}
	return sign == 1 ? (int64_t)binary : (int64_t)(0 - binary);
}

bool String::is_valid_int() const {
	const int len = length();
	if (len == 0) {
		return false;
	}
	int from = 0;
	if (len != 1 && (operator[](0) == '+' || operator[](0) == '-')) {
		from++;
	}
	for (int i = from; i < len; i++) {
		if (!is_digit(operator[](i))) {
			return false;
		}
	}
	return true;
}

bool String::is_numeric() const {
	const int len = length();
	if (len == 0) {
		return false;
	}
	const char32_t *s = ptr();
	int i = 0;
	if (s[0] == '-') {
		i++;
	}
	bool dot = false;
	for (; i < len; i++) {
		if (s[i] == '.') {
			if (dot) {
				return false;
			}
			dot = true;
		} else if (!is_digit(s[i])) {
			return false;
		}
	}
	return true;
}

/*************************************************************************/
/*  Float parser                                                         */
/*************************************************************************/

double String::to_float() const {
	if (is_empty()) {
		return 0;
	}
	return built_in_strtod(get_data());
}

// Significant digits kept for the conversion. A double's rounding boundary
// has at most 767 significant digits, so a value cut after more than that,
// with one non-zero digit standing in for anything non-zero that was cut,
// rounds exactly like the whole text.
static constexpr int _STRTOD_MAX_DIGITS = 800;

// Texts up to this length are handed to the library reader as they stand.
static constexpr int _STRTOD_DIRECT_CHARS = 120;

double built_in_strtod(const char32_t *p_string, char32_t **r_end) {
	const char32_t *p = p_string;

	// Leading blanks, tabs and line feeds, then an optional sign.
	while (*p == ' ' || *p == '\t' || *p == '\n') {
		p++;
	}
	bool negative = false;
	if (*p == '-') {
		negative = true;
		p++;
	} else if (*p == '+') {
		p++;
	}

	// Mantissa: digits with at most one point.
	const char32_t *mant_begin = p;
	const char32_t *int_end = p;
	while (is_digit(*int_end)) {
		int_end++;
	}
	const char32_t *mant_end = int_end;
	if (*int_end == '.') {
		mant_end++;
		while (is_digit(*mant_end)) {
			mant_end++;
		}
	}
	const int64_t dp = int_end - mant_begin; // Digits before the point.
	const int64_t mant = dp + (mant_end - int_end) - (mant_end != int_end ? 1 : 0); // All digits.
	p = mant_end;

	if (mant == 0) {
		if (r_end) {
			*r_end = (char32_t *)p_string;
		}
		return negative ? -0.0 : 0.0;
	}

	// Exponent: e or E, an optional sign and at least one digit.
	int64_t exp = 0;
	if (*p == 'e' || *p == 'E') {
		const char32_t *q = p + 1;
		bool exp_negative = false;
		if (*q == '-') {
			exp_negative = true;
			q++;
		} else if (*q == '+') {
			q++;
		}
		if (is_digit(*q)) {
			// Saturates far past any meaningful exponent.
			while (is_digit(*q)) {
				if (exp < 1000000000000LL) {
					exp = exp * 10 + (*q - '0');
				}
				q++;
			}
			if (exp_negative) {
				exp = -exp;
			}
			p = q;
		}
	}
	if (r_end) {
		*r_end = (char32_t *)p;
	}

	// The exponent the text states for its first 18 digits.
	const int64_t stated_exp = (mant <= 18 ? dp - mant : dp - 18) + exp;
	if (stated_exp >= 512 || stated_exp <= -512) {
		WARN_PRINT("Exponent too high");
	}

	// The i-th digit of the mantissa, the point skipped.
	auto digit_at = [&](int64_t p_index) -> char32_t {
		return mant_begin[p_index < dp ? p_index : p_index + 1];
	};
	int64_t leading_zeros = 0; // Digits before the first non-zero one.
	while (leading_zeros < mant && digit_at(leading_zeros) == '0') {
		leading_zeros++;
	}
	const int64_t significant = mant - leading_zeros;
	if (significant == 0) {
		return negative ? -0.0 : 0.0;
	}

	// value = 0.d1d2d3... × 10^magnitude = digits × 10^digits_exp.
	const int64_t magnitude = dp - leading_zeros + exp;
	const int64_t digits_exp = magnitude - significant;
	double value;
	// At most 16 significant digits: 17 already exceed 2^53.
	if (significant <= 16 && digits_exp >= -22 && digits_exp <= 22) {
		uint64_t digits = 0;
		for (int64_t i = leading_zeros; i < mant; i++) {
			digits = digits * 10 + (uint64_t)(digit_at(i) - '0');
		}
		if (digits <= (1ULL << 53)) {
			// Both factors are exact doubles, so one multiplication or
			// division rounds correctly.
			value = digits_exp >= 0 ? (double)digits * _exact_powers_of_ten[digits_exp] : (double)digits / _exact_powers_of_ten[-digits_exp];
			return negative ? -value : value;
		}
	}
	if (magnitude > 310) {
		value = INFINITY;
	} else if (magnitude < -330) {
		value = 0.0;
	} else if (p - mant_begin <= _STRTOD_DIRECT_CHARS) {
		// The text is in the library reader's own grammar (unsigned): read
		// it as it stands, correctly rounded.
		char text[_STRTOD_DIRECT_CHARS];
		const int len = (int)(p - mant_begin);
		for (int i = 0; i < len; i++) {
			text[i] = (char)mant_begin[i];
		}
		const std::from_chars_result res = std::from_chars(text, text + len, value);
		if (res.ec == std::errc::result_out_of_range) {
			value = magnitude > 0 ? INFINITY : 0.0;
		}
	} else {
		// Long texts: the significant digits, cut after enough of them, with
		// their exponent.
		char digits[_STRTOD_MAX_DIGITS + 32];
		int kept = 0;
		bool cut_nonzero = false; // A non-zero digit was cut after the kept ones.
		for (int64_t i = leading_zeros; i < mant; i++) {
			const char c = (char)digit_at(i);
			if (kept < _STRTOD_MAX_DIGITS) {
				digits[kept++] = c;
			} else if (c != '0') {
				cut_nonzero = true;
				break;
			}
		}
		int len = kept;
		int64_t text_exp = magnitude - kept;
		if (cut_nonzero) {
			digits[len++] = '1';
			text_exp--;
		}
		digits[len++] = 'e';
		const std::to_chars_result exp_text = std::to_chars(digits + len, digits + sizeof(digits), text_exp);
		len = (int)(exp_text.ptr - digits);
		const std::from_chars_result res = std::from_chars(digits, digits + len, value);
		if (res.ec == std::errc::result_out_of_range) {
			value = magnitude > 0 ? INFINITY : 0.0;
		}
	}
	return negative ? -value : value;
}
