#pragma once

// Peak compressor: lowers a bus while its own signal, or the signal of a
// side-chain bus, rises above a threshold, then blends the compressed signal
// with the dry one.

#include "servers/audio/audio_effect.h"

class AudioEffectCompressor;

class AudioEffectCompressorInstance : public AudioEffectInstance {
	OVCLASS(AudioEffectCompressorInstance, AudioEffectInstance);
	friend class AudioEffectCompressor;

	Ref<AudioEffectCompressor> effect;
	float running_db = 0.0f;
	int channel_index = -1;

public:
	// The bus channel pair this instance serves, written by the audio server
	// when it builds the bus's instances; -1 switches the side-chain off.
	void set_channel_index(int p_index) { channel_index = p_index; }
	int get_channel_index() const { return channel_index; }

	void process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) override;
};

class AudioEffectCompressor : public AudioEffect {
	OVCLASS(AudioEffectCompressor, AudioEffect);
	friend class AudioEffectCompressorInstance;

	float threshold = 0.0f;
	float ratio = 4.0f;
	float gain = 0.0f;
	float attack_us = 20.0f;
	float release_ms = 250.0f;
	float mix = 1.0f;
	StringName sidechain;

protected:
	static void _bind_methods();
	void _validate_property(PropertyInfo &p_property) const;

public:
	Ref<AudioEffectInstance> instantiate() override;

	void set_threshold(float p_threshold);
	float get_threshold() const;
	void set_ratio(float p_ratio);
	float get_ratio() const;
	void set_gain(float p_gain);
	float get_gain() const;
	void set_attack_us(float p_attack_us);
	float get_attack_us() const;
	void set_release_ms(float p_release_ms);
	float get_release_ms() const;
	void set_mix(float p_mix);
	float get_mix() const;
	void set_sidechain(const StringName &p_sidechain);
	StringName get_sidechain() const;
};
