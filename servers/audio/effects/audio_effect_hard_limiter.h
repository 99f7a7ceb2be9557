#pragma once

// Look-ahead limiter: the signal is delayed by a few milliseconds while a gain
// that keeps it under the ceiling is worked out; the lowest gain of a sliding
// window is held, then raised again along a linear release ramp.

#include "core/templates/local_vector.h"
#include "servers/audio/audio_effect.h"

class AudioEffectHardLimiter;

class AudioEffectHardLimiterInstance : public AudioEffectInstance {
	OVCLASS(AudioEffectHardLimiterInstance, AudioEffectInstance);
	friend class AudioEffectHardLimiter;

	Ref<AudioEffectHardLimiter> effect;

	uint32_t delay_cursor = 0;
	float release_time_left = 0.0f;
	float attack_time_left = 0.0f;
	float gain = 1.0f;
	float gain_target = 1.0f;
	LocalVector<float> delay_left;
	LocalVector<float> delay_right;
	int hold_frames = 0;
	int bucket_cursor = 0;
	int bucket_frames = 0;
	LocalVector<float> bucket_minima;

public:
	void process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) override;
};

class AudioEffectHardLimiter : public AudioEffect {
	OVCLASS(AudioEffectHardLimiter, AudioEffect);
	friend class AudioEffectHardLimiterInstance;

	float pre_gain_db = 0.0f;
	float ceiling_db = -0.3f;
	float release = 0.1f;
	float attack_time = 0.002f;
	float sustain_time = 0.02f;

protected:
	static void _bind_methods();

public:
	Ref<AudioEffectInstance> instantiate() override;

	void set_ceiling_db(float p_ceiling);
	float get_ceiling_db() const;
	void set_pre_gain_db(float p_pre_gain);
	float get_pre_gain_db() const;
	void set_release(float p_release);
	float get_release() const;
};
