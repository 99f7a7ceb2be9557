#pragma once

// The per-channel rules of the pixel codec, shared by the pixel access,
// conversion and mipmap code of Image. Their rounding is part of the data
// format: encoders truncate, decoders divide in the precision given here.

#include "core/math/color.h"
#include "core/math/half_float.h"

#include <cstring>

namespace ImagePixelCodec {

// A normalised channel: widened to double, scaled by the field's maximum,
// clamped to [0, max] and truncated toward zero; NaN stores 0.
inline uint32_t encode_unorm(float p_channel, double p_max) {
	const double v = double(p_channel) * p_max;
	if (!(v > 0.0)) {
		return 0;
	}
	if (v > p_max) {
		return uint32_t(p_max);
	}
	return uint32_t(v);
}

// An 8-, 4-, 5- or 6-bit field read back: divided in double, rounded to float.
inline float decode_unorm(uint32_t p_value, double p_max) {
	return float(double(p_value) / p_max);
}

// A 16-bit normalised value read back: divided in single precision.
inline float decode_unorm16(uint16_t p_value) {
	return float(p_value) / 65535.0f;
}

// A 16-bit integer channel: clamped to [0, 65535] in single precision and
// truncated, not scaled; NaN stores 0.
inline uint16_t encode_uint16(float p_channel) {
	if (!(p_channel > 0.0f)) {
		return 0;
	}
	if (p_channel > 65535.0f) {
		return 65535;
	}
	return uint16_t(p_channel);
}

inline uint32_t float_bits(float p_value) {
	uint32_t bits;
	memcpy(&bits, &p_value, sizeof(bits));
	return bits;
}

inline float bits_float(uint32_t p_bits) {
	float value;
	memcpy(&value, &p_bits, sizeof(value));
	return value;
}

// Shared-exponent packing: 9-bit mantissas rounded by the float additions,
// an exponent biased by 15. Channels are clamped to [0, 65408]; NaN reads as 0.
inline uint32_t encode_rgbe9995(float p_r, float p_g, float p_b) {
	const float max_value = 65408.0f;
	auto clamp_channel = [max_value](float p_v) -> float {
		if (p_v > max_value) {
			return max_value;
		}
		return p_v >= 0.0f ? p_v : 0.0f;
	};
	const float r = clamp_channel(p_r);
	const float g = clamp_channel(p_g);
	const float b = clamp_channel(p_b);
	auto max_of = [](float p_x, float p_y) { return p_x > p_y ? p_x : p_y; };
	const float m = max_of(max_of(r, g), max_of(b, 1.0f / 65536.0f));
	const float bias = bits_float((float_bits(m) + 0x07804000u) & 0x7F800000u);
	return (0x10000000u + (float_bits(bias) << 4)) | (float_bits(b + bias) << 18) | (float_bits(g + bias) << 9) | (float_bits(r + bias) & 0x1FFu);
}

inline float half_to_float(uint16_t p_half) {
	return Math::half_to_float(p_half);
}

inline uint16_t float_to_half(float p_value) {
	return Math::make_half_float(p_value);
}

} // namespace ImagePixelCodec
