#pragma once

// Lets scripts read the audio passing through a bus: every instance copies
// its block unchanged to the output and pushes it into one ring buffer held
// by the effect, from which the main thread takes frames as Vector2 pairs.

#include "core/templates/ring_buffer.h"
#include "core/variant/variant.h"
#include "servers/audio/audio_effect.h"

#include <atomic>

class AudioEffectCapture;

class AudioEffectCaptureInstance : public AudioEffectInstance {
	OVCLASS(AudioEffectCaptureInstance, AudioEffectInstance);
	friend class AudioEffectCapture;

	Ref<AudioEffectCapture> effect;

public:
	void process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) override;
	bool process_silence() const override { return true; }
};

class AudioEffectCapture : public AudioEffect {
	OVCLASS(AudioEffectCapture, AudioEffect);
	friend class AudioEffectCaptureInstance;

	RingBuffer<AudioFrame> buffer;
	std::atomic<uint64_t> discarded_frames{ 0 };
	std::atomic<uint64_t> pushed_frames{ 0 };
	float buffer_length = 0.1f;
	bool buffer_initialized = false;

protected:
	static void _bind_methods();

public:
	Ref<AudioEffectInstance> instantiate() override;

	void set_buffer_length(float p_buffer_length_seconds);
	float get_buffer_length();

	bool can_get_buffer(int p_frames) const;
	PackedVector2Array get_buffer(int p_frames);
	void clear_buffer();

	int get_frames_available() const;
	int64_t get_discarded_frames() const;
	int get_buffer_length_frames() const;
	int64_t get_pushed_frames() const;
};
