#include "servers/audio/audio_rb_resampler.h"

#include "core/error/error_macros.h"
#include "core/math/math_funcs.h"
#include "core/os/memory.h"

#include <cstring>

namespace {

constexpr double SQRT2 = 1.4142135623730951;

// The stereo value of one source frame of C channels: surround channels are
// folded into the front pair, the centre at -3 dB, the rear pair at -6 dB.
template <int C>
_FORCE_INLINE_ AudioFrame rb_stereo_value(const float *p_frame) {
	if constexpr (C == 1) {
		return AudioFrame(p_frame[0], p_frame[0]);
	} else if constexpr (C == 2) {
		return AudioFrame(p_frame[0], p_frame[1]);
	} else if constexpr (C == 4) {
		return AudioFrame(p_frame[0] + 0.5f * p_frame[2], p_frame[1] + 0.5f * p_frame[3]);
	} else if constexpr (C == 6) {
		const double centre = (double)p_frame[1] / SQRT2;
		return AudioFrame((float)((double)p_frame[0] + centre + 0.5 * (double)p_frame[3]),
				(float)((double)p_frame[2] + centre + 0.5 * (double)p_frame[4]));
	} else {
		static_assert(C == 8);
		const double centre = (double)p_frame[1] / SQRT2;
		return AudioFrame((float)((double)p_frame[0] + centre + (double)p_frame[3] / SQRT2 + 0.5 * (double)p_frame[5]),
				(float)((double)p_frame[2] + centre + (double)p_frame[4] / SQRT2 + 0.5 * (double)p_frame[6]));
	}
}

} // namespace

template <int C>
uint32_t AudioRBResampler::_resample(AudioFrame *p_dest, int p_todo, int32_t p_increment) {
	const uint32_t first = (uint32_t)offset & FRAC_MASK;
	// The offset wraps with the ring: rb_bits + 13 bits of it are kept.
	const uint32_t offset_mask = rb_bits + FRAC_BITS >= 32 ? 0xFFFFFFFFu : (uint32_t(1) << (rb_bits + FRAC_BITS)) - 1;
	uint32_t pos_fp = (uint32_t)offset;
	const float *src = ring;

	for (int i = 0; i < p_todo; i++) {
		pos_fp = (pos_fp + (uint32_t)p_increment) & offset_mask;
		const uint32_t pos = pos_fp >> FRAC_BITS;
		ERR_FAIL_COND_V(pos >= rb_len, 0);
		const float frac = (float)(pos_fp & FRAC_MASK) / (float)FRAC_LEN;
		const uint32_t next = (pos + 1) & rb_mask;

		const AudioFrame v0 = rb_stereo_value<C>(src + pos * C);
		const AudioFrame v1 = rb_stereo_value<C>(src + next * C);
		p_dest[i] = AudioFrame(v0.left + (v1.left - v0.left) * frac, v0.right + (v1.right - v0.right) * frac);
	}
	offset = (int32_t)pos_fp;

	return (first + (uint32_t)p_todo * (uint32_t)p_increment) / (uint32_t)FRAC_LEN;
}

Error AudioRBResampler::setup(int p_channels, int p_src_mix_rate, int p_target_mix_rate, int p_buffer_msec, int p_minbuff_needed) {
	ERR_FAIL_COND_V(p_channels != 1 && p_channels != 2 && p_channels != 4 && p_channels != 6 && p_channels != 8, ERR_INVALID_PARAMETER);

	const double wanted = MAX((double)p_buffer_msec / 1000.0 * (double)p_src_mix_rate, (double)p_minbuff_needed);
	const uint32_t desired = wanted > 0.0 ? (uint32_t)MIN(wanted, 4294967295.0) : 0;
	uint32_t new_bits = 0;
	for (uint32_t i = 0; i < 31; i++) {
		if (desired & (uint32_t(1) << i)) {
			new_bits = i + 1;
		}
	}

	if (ring != nullptr && (rb_bits != new_bits || channels != (uint32_t)p_channels)) {
		memdelete_arr(ring);
		memdelete_arr(write_buffer);
		ring = nullptr;
		write_buffer = nullptr;
	}
	if (ring == nullptr) {
		channels = p_channels;
		rb_bits = new_bits;
		rb_len = uint32_t(1) << rb_bits;
		rb_mask = rb_len - 1;
		const size_t samples = (size_t)rb_len * channels;
		ring = memnew_arr(float, samples);
		write_buffer = memnew_arr(float, samples);
	}

	source_rate = p_src_mix_rate;
	target_rate = p_target_mix_rate;
	offset = 0;
	read_position.store(0, std::memory_order_release);
	write_position.store(0, std::memory_order_release);
	memset(ring, 0, sizeof(float) * (size_t)rb_len * channels);
	memset(write_buffer, 0, sizeof(float) * (size_t)rb_len * channels);
	return OK;
}

void AudioRBResampler::clear() {
	if (ring == nullptr) {
		return;
	}
	memdelete_arr(ring);
	memdelete_arr(write_buffer);
	ring = nullptr;
	write_buffer = nullptr;
	offset = 0;
	read_position.store(0, std::memory_order_release);
	write_position.store(0, std::memory_order_release);
}

void AudioRBResampler::reset_positions() {
	offset = 0;
	read_position.store(0, std::memory_order_release);
	write_position.store(0, std::memory_order_release);
}

int AudioRBResampler::get_channel_count() const {
	return ring != nullptr ? (int)channels : 0;
}

int AudioRBResampler::get_writable_frames() const {
	const int32_t r = read_position.load(std::memory_order_acquire);
	const int32_t w = write_position.load(std::memory_order_acquire);
	if (r == w) {
		return (int)(rb_len - 1);
	}
	return (int)(((uint32_t)r - (uint32_t)w - 1) & rb_mask);
}

int AudioRBResampler::get_readable_frames() const {
	const int32_t r = read_position.load(std::memory_order_acquire);
	const int32_t w = write_position.load(std::memory_order_acquire);
	if (r == w) {
		return 0;
	}
	return (int)(((uint32_t)w - (uint32_t)r) & rb_mask);
}

void AudioRBResampler::write(uint32_t p_frames) {
	ERR_FAIL_COND(p_frames >= rb_len);

	uint32_t wp = (uint32_t)write_position.load(std::memory_order_acquire);
	uint32_t done = 0;
	// At most two runs: up to the ring's end, then from its start.
	while (done < p_frames) {
		const uint32_t run = MIN(p_frames - done, rb_len - wp);
		memcpy(ring + (size_t)wp * channels, write_buffer + (size_t)done * channels, sizeof(float) * (size_t)run * channels);
		done += run;
		wp = (wp + run) & rb_mask;
	}
	write_position.store((int32_t)wp, std::memory_order_release);
}

int AudioRBResampler::get_ready_frame_count() const {
	if (ring == nullptr) {
		return 0;
	}
	// A zero target rate would divide by zero: it gives no frames.
	const uint32_t increment = target_rate == 0 ? 0 : (source_rate * (uint32_t)FRAC_LEN) / target_rate;
	if (increment == 0) {
		return 0;
	}
	return (int)(((int64_t)get_readable_frames() * FRAC_LEN) / (int64_t)increment);
}

bool AudioRBResampler::mix(AudioFrame *p_dest, int p_frames) {
	if (ring == nullptr) {
		return false;
	}

	const int32_t increment = Math::to_int32_saturated(playback_speed * (double)(source_rate * (uint32_t)FRAC_LEN) / (double)target_rate);

	const int readable = get_readable_frames();
	const int ready = get_ready_frame_count();
	const int todo = MAX(0, MIN(ready, p_frames));

	uint32_t read = 0;
	switch (channels) {
		case 1:
			read = _resample<1>(p_dest, todo, increment);
			break;
		case 2:
			read = _resample<2>(p_dest, todo, increment);
			break;
		case 4:
			read = _resample<4>(p_dest, todo, increment);
			break;
		case 6:
			read = _resample<6>(p_dest, todo, increment);
			break;
		case 8:
			read = _resample<8>(p_dest, todo, increment);
			break;
	}

	const uint32_t advance = MIN(read, (uint32_t)readable);
	const uint32_t rp = ((uint32_t)read_position.load(std::memory_order_acquire) + advance) & rb_mask;
	read_position.store((int32_t)rp, std::memory_order_release);

	if (todo < p_frames && todo > 0) {
		// The ring ran dry: fade what was produced so it does not click.
		for (int i = 0; i < todo; i++) {
			p_dest[i] *= (float)(todo - i) / (float)todo;
		}
	}
	for (int i = MAX(todo, 0); i < p_frames; i++) {
		p_dest[i] = AudioFrame(0, 0);
	}
	return true;
}

AudioRBResampler::~AudioRBResampler() {
	if (ring != nullptr) {
		memdelete_arr(ring);
		memdelete_arr(write_buffer);
	}
}
