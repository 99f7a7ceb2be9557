#pragma once

// Stateless limiter: lifts the signal by the distance between threshold and
// ceiling, bends samples above the soft-clip level into a compressed curve and
// clips what is still above the ceiling.

#include "servers/audio/audio_effect.h"

class AudioEffectLimiter;

class AudioEffectLimiterInstance : public AudioEffectInstance {
	OVCLASS(AudioEffectLimiterInstance, AudioEffectInstance);
	friend class AudioEffectLimiter;

	Ref<AudioEffectLimiter> effect;

public:
	void process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) override;
};

class AudioEffectLimiter : public AudioEffect {
	OVCLASS(AudioEffectLimiter, AudioEffect);
	friend class AudioEffectLimiterInstance;

	float threshold = 0.0f;
	float ceiling = -0.1f;
	float soft_clip = 2.0f;
	float soft_clip_ratio = 10.0f;

protected:
	static void _bind_methods();

public:
	Ref<AudioEffectInstance> instantiate() override;

	void set_threshold_db(float p_threshold);
	float get_threshold_db() const;
	void set_ceiling_db(float p_ceiling);
	float get_ceiling_db() const;
	void set_soft_clip_db(float p_soft_clip);
	float get_soft_clip_db() const;
	void set_soft_clip_ratio(float p_soft_clip);
	float get_soft_clip_ratio() const;
};
