#pragma once

// Waveshaping distortion: a one-pole low-pass splits each channel; the low band
// is amplified, shaped by one of five curves and amplified again, and the rest
// above the cutoff is added back clean.

#include "servers/audio/audio_effect.h"

class AudioEffectDistortion;

class AudioEffectDistortionInstance : public AudioEffectInstance {
	OVCLASS(AudioEffectDistortionInstance, AudioEffectInstance);
	friend class AudioEffectDistortion;

	Ref<AudioEffectDistortion> effect;
	float lowpass_history[2] = { 0.0f, 0.0f };

public:
	void process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) override;
};

class AudioEffectDistortion : public AudioEffect {
	OVCLASS(AudioEffectDistortion, AudioEffect);
	friend class AudioEffectDistortionInstance;

public:
	enum Mode {
		MODE_CLIP,
		MODE_ATAN,
		MODE_LOFI,
		MODE_OVERDRIVE,
		MODE_WAVESHAPE,
	};

private:
	Mode mode = MODE_CLIP;
	float pre_gain = 0.0f;
	float post_gain = 0.0f;
	float keep_hf_hz = 16000.0f;
	float drive = 0.0f;

protected:
	static void _bind_methods();

public:
	Ref<AudioEffectInstance> instantiate() override;

	void set_mode(Mode p_mode);
	Mode get_mode() const;
	void set_pre_gain(float p_pre_gain);
	float get_pre_gain() const;
	void set_keep_hf_hz(float p_keep_hf_hz);
	float get_keep_hf_hz() const;
	void set_drive(float p_drive);
	float get_drive() const;
	void set_post_gain(float p_post_gain);
	float get_post_gain() const;
};

VARIANT_ENUM_CAST(AudioEffectDistortion::Mode);
