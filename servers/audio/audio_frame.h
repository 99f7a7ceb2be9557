#pragma once

// One stereo sample pair: two 32-bit floats, left then right, and nothing
// else, so that buffers of frames can be copied as plain float pairs.

#include "core/typedefs.h"

struct AudioFrame {
	float left = 0.0f;
	float right = 0.0f;

	constexpr AudioFrame() = default;
	constexpr AudioFrame(float p_left, float p_right) :
			left(p_left), right(p_right) {}

	_FORCE_INLINE_ const float &operator[](int p_idx) const { return p_idx == 0 ? left : right; }
	_FORCE_INLINE_ float &operator[](int p_idx) { return p_idx == 0 ? left : right; }

	_FORCE_INLINE_ AudioFrame operator+(const AudioFrame &p_frame) const { return AudioFrame(left + p_frame.left, right + p_frame.right); }
	_FORCE_INLINE_ AudioFrame operator-(const AudioFrame &p_frame) const { return AudioFrame(left - p_frame.left, right - p_frame.right); }
	_FORCE_INLINE_ AudioFrame operator*(const AudioFrame &p_frame) const { return AudioFrame(left * p_frame.left, right * p_frame.right); }
	_FORCE_INLINE_ AudioFrame operator/(const AudioFrame &p_frame) const { return AudioFrame(left / p_frame.left, right / p_frame.right); }
	_FORCE_INLINE_ AudioFrame operator*(float p_sample) const { return AudioFrame(left * p_sample, right * p_sample); }
	_FORCE_INLINE_ AudioFrame operator/(float p_sample) const { return AudioFrame(left / p_sample, right / p_sample); }

	_FORCE_INLINE_ void operator+=(const AudioFrame &p_frame) {
		left += p_frame.left;
		right += p_frame.right;
	}
	_FORCE_INLINE_ void operator-=(const AudioFrame &p_frame) {
		left -= p_frame.left;
		right -= p_frame.right;
	}
	_FORCE_INLINE_ void operator*=(const AudioFrame &p_frame) {
		left *= p_frame.left;
		right *= p_frame.right;
	}
	_FORCE_INLINE_ void operator/=(const AudioFrame &p_frame) {
		left /= p_frame.left;
		right /= p_frame.right;
	}
	_FORCE_INLINE_ void operator*=(float p_sample) {
		left *= p_sample;
		right *= p_sample;
	}
	_FORCE_INLINE_ void operator/=(float p_sample) {
		left /= p_sample;
		right /= p_sample;
	}

	_FORCE_INLINE_ bool operator==(const AudioFrame &p_frame) const { return left == p_frame.left && right == p_frame.right; }
	_FORCE_INLINE_ bool operator!=(const AudioFrame &p_frame) const { return !(*this == p_frame); }
};

_FORCE_INLINE_ AudioFrame operator*(float p_scalar, const AudioFrame &p_frame) {
	return AudioFrame(p_frame.left * p_scalar, p_frame.right * p_scalar);
}

_FORCE_INLINE_ AudioFrame operator/(float p_scalar, const AudioFrame &p_frame) {
	return AudioFrame(p_scalar / p_frame.left, p_scalar / p_frame.right);
}

static_assert(sizeof(AudioFrame) == 8, "AudioFrame is two floats");
