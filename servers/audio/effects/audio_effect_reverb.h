#pragma once

// A room reverb: each channel of a pair runs through its own ReverbFilter;
// the right filter's lines are a little longer (the stereo spread).

#include "servers/audio/audio_effect.h"
#include "servers/audio/effects/reverb_filter.h"

class AudioEffectReverb;

class AudioEffectReverbInstance : public AudioEffectInstance {
	OVCLASS(AudioEffectReverbInstance, AudioEffectInstance);
	friend class AudioEffectReverb;

	Ref<AudioEffectReverb> effect;
	float mono_in[ReverbFilter::INPUT_BUFFER_MAX_SIZE];
	float mono_out[ReverbFilter::INPUT_BUFFER_MAX_SIZE];
	ReverbFilter filters[2];

public:
	void process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) override;

	const ReverbFilter &get_filter(int p_index) const { return filters[p_index]; }
	~AudioEffectReverbInstance() override;
};

class AudioEffectReverb : public AudioEffect {
	OVCLASS(AudioEffectReverb, AudioEffect);
	friend class AudioEffectReverbInstance;

	float predelay_msec = 150.0f;
	float predelay_feedback = 0.4f;
	float hipass = 0.0f;
	float room_size = 0.8f;
	float damping = 0.5f;
	float spread = 1.0f;
	float dry = 1.0f;
	float wet = 0.5f;

protected:
	static void _bind_methods();

public:
	void set_predelay_msec(float p_msec);
	float get_predelay_msec() const;
	void set_predelay_feedback(float p_feedback);
	float get_predelay_feedback() const;
	void set_room_size(float p_size);
	float get_room_size() const;
	void set_damping(float p_damping);
	float get_damping() const;
	void set_spread(float p_spread);
	float get_spread() const;
	void set_dry(float p_dry);
	float get_dry() const;
	void set_wet(float p_wet);
	float get_wet() const;
	void set_hpf(float p_hpf);
	float get_hpf() const;

	Ref<AudioEffectInstance> instantiate() override;
};
