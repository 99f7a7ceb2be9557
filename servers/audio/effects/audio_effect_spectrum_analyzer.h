#pragma once

// Keeps the recent magnitude spectra of a channel pair so that scripts can
// ask how loud a frequency band was; the sound passes unchanged.

#include "core/math/vector2.h"
#include "core/object/type_info.h"
#include "servers/audio/audio_effect.h"

#include <atomic>

class AudioEffectSpectrumAnalyzer;

class AudioEffectSpectrumAnalyzerInstance : public AudioEffectInstance {
	OVCLASS(AudioEffectSpectrumAnalyzerInstance, AudioEffectInstance);
	friend class AudioEffectSpectrumAnalyzer;

public:
	enum MagnitudeMode {
		MAGNITUDE_AVERAGE,
		MAGNITUDE_MAX,
	};

private:
	Ref<AudioEffectSpectrumAnalyzer> effect;
	AudioFrame **magnitude_history = nullptr;
	float *capture_buffer = nullptr;
	int capture_pos = 0;
	int frame_size = 1024;
	int history_count = 0;
	std::atomic<int> history_pos = 0;
	float mix_rate = 44100;
	std::atomic<uint64_t> last_capture_time = 0;

protected:
	static void _bind_methods();

public:
	void process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) override;
	Vector2 get_magnitude_for_frequency_range(float p_begin, float p_end, MagnitudeMode p_mode = MAGNITUDE_MAX) const;

	int get_history_count() const { return history_count; }
	int get_frame_size() const { return frame_size; }
	~AudioEffectSpectrumAnalyzerInstance() override;
};

class AudioEffectSpectrumAnalyzer : public AudioEffect {
	OVCLASS(AudioEffectSpectrumAnalyzer, AudioEffect);

public:
	enum FFTSize {
		FFT_SIZE_256,
		FFT_SIZE_512,
		FFT_SIZE_1024,
		FFT_SIZE_2048,
		FFT_SIZE_4096,
		FFT_SIZE_MAX,
	};

	// The longest history an instance keeps; longer buffer lengths are
	// held to it so that a script value cannot size an unbounded allocation.
	static constexpr float BUFFER_LENGTH_MAX = 60.0f;

private:
	friend class AudioEffectSpectrumAnalyzerInstance;

	float buffer_length = 2.0f;
	float tap_back_pos = 0.01f;
	FFTSize fft_size = FFT_SIZE_1024;

protected:
	static void _bind_methods();

public:
	void set_buffer_length(float p_seconds);
	float get_buffer_length() const;
	void set_tap_back_pos(float p_seconds);
	float get_tap_back_pos() const;
	void set_fft_size(FFTSize p_fft_size);
	FFTSize get_fft_size() const;

	Ref<AudioEffectInstance> instantiate() override;
};

VARIANT_ENUM_CAST(AudioEffectSpectrumAnalyzer::FFTSize);
VARIANT_ENUM_CAST(AudioEffectSpectrumAnalyzerInstance::MagnitudeMode);
