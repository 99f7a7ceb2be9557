#pragma once

// Carries decoded audio from one producer thread to the mixing thread and
// converts its rate on the way: interleaved float frames of 1, 2, 4, 6 or 8
// channels go into a power-of-two ring; the consumer reads stereo frames at
// the mix rate with linear interpolation, a speed factor and a downmix, and a
// short fade when the ring runs dry. No lock: each side stores only its own
// position.

#include "core/error/error_list.h"
#include "servers/audio/audio_frame.h"

#include <atomic>
#include <cstdint>

class AudioRBResampler {
	uint32_t rb_bits = 0;
	uint32_t rb_len = 0;
	uint32_t rb_mask = 0;
	uint32_t channels = 0;
	uint32_t source_rate = 0;
	uint32_t target_rate = 0;
	double playback_speed = 1.0;

	std::atomic<int32_t> read_position{ 0 };
	std::atomic<int32_t> write_position{ 0 };

	// Read position in fixed point with 13 fractional bits.
	int32_t offset = 0;

	float *write_buffer = nullptr;
	float *ring = nullptr;

	template <int C>
	uint32_t _resample(AudioFrame *p_dest, int p_todo, int32_t p_increment);

public:
	static constexpr int FRAC_BITS = 13;
	static constexpr int32_t FRAC_LEN = 1 << FRAC_BITS;
	static constexpr int32_t FRAC_MASK = FRAC_LEN - 1;

	Error setup(int p_channels, int p_src_mix_rate, int p_target_mix_rate, int p_buffer_msec, int p_minbuff_needed);
	void clear();
	void reset_positions();
	void set_playback_speed(double p_playback_speed) { playback_speed = p_playback_speed; }
	double get_playback_speed() const { return playback_speed; }

	int get_channel_count() const;
	int get_writable_frames() const;
	int get_readable_frames() const;
	float *get_write_buffer() { return write_buffer; }
	void write(uint32_t p_frames);

	int get_ready_frame_count() const;
	bool mix(AudioFrame *p_dest, int p_frames);

	// Ring length in frames (0 before setup).
	uint32_t get_ring_length() const { return rb_len; }

	AudioRBResampler() {}
	~AudioRBResampler();
	AudioRBResampler(const AudioRBResampler &) = delete;
	AudioRBResampler &operator=(const AudioRBResampler &) = delete;
};
