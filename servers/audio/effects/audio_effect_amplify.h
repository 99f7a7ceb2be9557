#pragma once

// Gain in decibels, ramped linearly across each block so that a change of
// volume does not click.

#include "servers/audio/audio_effect.h"

class AudioEffectAmplify;

class AudioEffectAmplifyInstance : public AudioEffectInstance {
	OVCLASS(AudioEffectAmplifyInstance, AudioEffectInstance);
	friend class AudioEffectAmplify;

	Ref<AudioEffectAmplify> effect;
	float previous_volume_db = 0.0f;

public:
	void process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) override;
};

class AudioEffectAmplify : public AudioEffect {
	OVCLASS(AudioEffectAmplify, AudioEffect);
	friend class AudioEffectAmplifyInstance;

	float volume_db = 0.0f;

protected:
	static void _bind_methods();

public:
	Ref<AudioEffectInstance> instantiate() override;

	void set_volume_db(float p_volume);
	float get_volume_db() const;
	void set_volume_linear(float p_volume);
	float get_volume_linear() const;
};
