#pragma once

// IEEE 754 half-precision conversions as the engine's byte formats use them:
// widening is exact; narrowing truncates the mantissa, flushes values below
// the smallest normal half to zero and saturates large ones to infinity.

#include <cstdint>
#include <cstring>

namespace Math {

inline float half_to_float(uint16_t p_half) {
	const uint32_t sign = uint32_t(p_half & 0x8000) << 16;
	const uint32_t exponent = (p_half >> 10) & 0x1f;
	uint32_t fraction = p_half & 0x3ff;
	uint32_t bits;
	if (exponent == 31) {
		bits = sign | 0x7f800000 | (fraction << 13);
	} else if (exponent == 0) {
		if (fraction == 0) {
			bits = sign;
		} else {
			// A subnormal half: normalise into a single-precision normal.
			int shift = 0;
			while (!(fraction & 0x400)) {
				fraction <<= 1;
				shift++;
			}
			bits = sign | uint32_t(113 - shift) << 23 | (fraction & 0x3ff) << 13;
		}
	} else {
		bits = sign | (exponent + 112) << 23 | fraction << 13;
	}
	float result;
	memcpy(&result, &bits, sizeof(float));
	return result;
}

inline uint16_t make_half_float(float p_value) {
	uint32_t bits;
	memcpy(&bits, &p_value, sizeof(float));
	const uint16_t sign = uint16_t((bits >> 16) & 0x8000);
	const uint32_t exponent = (bits >> 23) & 0xff;
	if (exponent >= 143) {
		const bool nan = exponent == 255 && (bits & 0x7fffff) != 0;
		return sign | (nan ? 0x7fff : 0x7c00);
	}
	if (exponent <= 112) {
		return 0;
	}
	return sign | uint16_t((exponent - 112) << 10) | uint16_t((bits >> 13) & 0x3ff);
}

} // namespace Math
