#pragma once

// Balance between the two channels: the side that is turned down is fed into
// the other side with the gain it lost.

#include "servers/audio/audio_effect.h"

class AudioEffectPanner;

class AudioEffectPannerInstance : public AudioEffectInstance {
	OVCLASS(AudioEffectPannerInstance, AudioEffectInstance);
	friend class AudioEffectPanner;

	Ref<AudioEffectPanner> effect;

public:
	void process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) override;
};

class AudioEffectPanner : public AudioEffect {
	OVCLASS(AudioEffectPanner, AudioEffect);
	friend class AudioEffectPannerInstance;

	float pan = 0.0f;

protected:
	static void _bind_methods();

public:
	Ref<AudioEffectInstance> instantiate() override;

	void set_pan(float p_pan);
	float get_pan() const;
};
