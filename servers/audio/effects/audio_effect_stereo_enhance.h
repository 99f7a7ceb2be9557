#pragma once

// Width of the stereo image: the side signal is scaled, then either the right
// channel is delayed or a delayed mid component is added to the left and
// taken from the right.

#include "servers/audio/audio_effect.h"

class AudioEffectStereoEnhance;

class AudioEffectStereoEnhanceInstance : public AudioEffectInstance {
	OVCLASS(AudioEffectStereoEnhanceInstance, AudioEffectInstance);
	friend class AudioEffectStereoEnhance;

	Ref<AudioEffectStereoEnhance> effect;
	float *delay_line = nullptr;
	uint32_t delay_write_pos = 0;
	uint32_t delay_mask = 0;

public:
	void process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) override;
	~AudioEffectStereoEnhanceInstance();
};

class AudioEffectStereoEnhance : public AudioEffect {
	OVCLASS(AudioEffectStereoEnhance, AudioEffect);
	friend class AudioEffectStereoEnhanceInstance;

	float pan_pullout = 1.0f;
	float time_pullout_ms = 0.0f;
	float surround = 0.0f;

protected:
	static void _bind_methods();

public:
	Ref<AudioEffectInstance> instantiate() override;

	void set_pan_pullout(float p_amount);
	float get_pan_pullout() const;
	void set_time_pullout(float p_amount);
	float get_time_pullout() const;
	void set_surround(float p_amount);
	float get_surround() const;
};
