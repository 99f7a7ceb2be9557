#pragma once

// A stream whose sound a script makes: each playback owns a ring buffer of
// frames that the script fills (normally from the main thread) and the
// mixing thread drains at the generator's own rate. A starved playback plays
// silence for the missing frames and counts a skip; it never ends by itself.

#include "core/templates/ring_buffer.h"
#include "core/variant/variant.h"
#include "servers/audio/audio_stream.h"

#include <atomic>

class AudioStreamGenerator : public AudioStream {
	OVCLASS(AudioStreamGenerator, AudioStream);

public:
	enum AudioStreamGeneratorMixRate {
		MIX_RATE_OUTPUT,
		MIX_RATE_INPUT,
		MIX_RATE_CUSTOM,
		MIX_RATE_MAX,
	};

	// The most frames a playback's buffer may be sized for.
	static constexpr int MAX_BUFFER_FRAMES = 1 << 27;

private:
	std::atomic<AudioStreamGeneratorMixRate> mix_rate_mode{ MIX_RATE_CUSTOM };
	std::atomic<float> mix_rate{ 44100.0f };
	float buffer_length = 0.5f;

protected:
	static void _bind_methods();

public:
	void set_mix_rate_mode(AudioStreamGeneratorMixRate p_mix_rate_mode);
	AudioStreamGeneratorMixRate get_mix_rate_mode() const;
	void set_mix_rate(float p_mix_rate);
	float get_mix_rate() const;
	void set_buffer_length(float p_seconds);
	float get_buffer_length() const;

	// The rate of the pushed frames under the current mode.
	float get_target_rate() const;

	Ref<AudioStreamPlayback> instantiate_playback() override;
	String get_stream_name() const override;
	double get_length() const override;
	bool is_monophonic() const override;
};

class AudioStreamGeneratorPlayback : public AudioStreamPlaybackResampled {
	OVCLASS(AudioStreamGeneratorPlayback, AudioStreamPlaybackResampled);
	friend class AudioStreamGenerator;

	RingBuffer<AudioFrame> buffer;
	std::atomic<int> skips{ 0 };
	std::atomic<bool> active{ false };
	std::atomic<float> mixed_seconds{ 0.0f };
	Ref<AudioStreamGenerator> generator;

protected:
	static void _bind_methods();

public:
	int mix_resampled(AudioFrame *p_buffer, int p_frames) override;
	float get_stream_sampling_rate() const override;

	void start(double p_from_pos = 0.0) override;
	void stop() override;
	bool is_playing() const override;
	int get_loop_count() const override;
	double get_playback_position() const override;
	void seek(double p_time) override;
	void tag_used_streams() override;

	bool push_frame(const Vector2 &p_frame);
	bool can_push_buffer(int p_frames) const;
	bool push_buffer(const PackedVector2Array &p_frames);
	int get_frames_available() const;
	int get_skips() const;
	void clear_buffer();
};

VARIANT_ENUM_CAST(AudioStreamGenerator::AudioStreamGeneratorMixRate);
