#pragma once

// Pitch shifting by a short-time Fourier transform phase vocoder, and the
// radix-2 transform it (and the spectrum analyzer) runs on.

#include "core/object/type_info.h"
#include "servers/audio/audio_effect.h"

// In-place radix-2 complex FFT over p_points interleaved (re, im) values;
// p_points is a power of two. p_sign -1 is the forward transform, +1 the
// inverse; neither direction scales.
void fft_radix2(float *p_buffer, int p_points, int p_sign);

class FFTPitchShifter {
public:
	static constexpr int MAX_FRAME_LENGTH = 8192;

	float input_fifo[MAX_FRAME_LENGTH];
	float output_fifo[MAX_FRAME_LENGTH];
	float workspace[2 * MAX_FRAME_LENGTH];
	float previous_phase[MAX_FRAME_LENGTH / 2 + 1];
	float phase_sum[MAX_FRAME_LENGTH / 2 + 1];
	float output_accumulator[2 * MAX_FRAME_LENGTH];
	float analysis_freq[MAX_FRAME_LENGTH];
	float analysis_magn[MAX_FRAME_LENGTH];
	float synthesis_freq[MAX_FRAME_LENGTH];
	float synthesis_magn[MAX_FRAME_LENGTH];
	int64_t fifo_pos;
	// The analysis and synthesis window of window_length samples, filled
	// when the shifter first runs (0 means not yet).
	double window[MAX_FRAME_LENGTH];
	int64_t window_length;

	// Shifts p_sample_count samples read from p_input (every p_stride floats)
	// into as many samples of p_output, p_frame_size - p_frame_size /
	// p_oversampling samples later.
	void PitchShift(float p_pitch, int64_t p_sample_count, int64_t p_frame_size, int64_t p_oversampling, float p_sample_rate, const float *p_input, float *p_output, int p_stride);
};

class AudioEffectPitchShift;

class AudioEffectPitchShiftInstance : public AudioEffectInstance {
	OVCLASS(AudioEffectPitchShiftInstance, AudioEffectInstance);
	friend class AudioEffectPitchShift;

	Ref<AudioEffectPitchShift> effect;
	int frame_size = 2048;
	FFTPitchShifter left_shifter;
	FFTPitchShifter right_shifter;

public:
	void process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) override;

	int get_frame_size() const { return frame_size; }
	AudioEffectPitchShiftInstance();
};

class AudioEffectPitchShift : public AudioEffect {
	OVCLASS(AudioEffectPitchShift, AudioEffect);

public:
	enum FFTSize {
		FFT_SIZE_256,
		FFT_SIZE_512,
		FFT_SIZE_1024,
		FFT_SIZE_2048,
		FFT_SIZE_4096,
		FFT_SIZE_MAX,
	};

	// Above this many frames per frame length a shifter would transform on
	// nearly every sample; more overlap gains nothing audible.
	static constexpr int OVERSAMPLING_MAX = 32;

private:
	friend class AudioEffectPitchShiftInstance;

	float pitch_scale = 1.0f;
	int oversampling = 4;
	FFTSize fft_size = FFT_SIZE_2048;

protected:
	static void _bind_methods();

public:
	void set_pitch_scale(float p_pitch_scale);
	float get_pitch_scale() const;
	void set_oversampling(int p_oversampling);
	int get_oversampling() const;
	void set_fft_size(FFTSize p_fft_size);
	FFTSize get_fft_size() const;

	Ref<AudioEffectInstance> instantiate() override;
};

VARIANT_ENUM_CAST(AudioEffectPitchShift::FFTSize);
