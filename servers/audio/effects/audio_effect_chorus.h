#pragma once

// The chorus bus effect: up to four delayed copies of the input (voices),
// each with a sine-modulated delay, a one-pole low-pass filter, a level and
// a pan position, added to the dry signal.

#include "core/templates/local_vector.h"
#include "servers/audio/audio_effect.h"

class AudioEffectChorus;

class AudioEffectChorusInstance : public AudioEffectInstance {
	OVCLASS(AudioEffectChorusInstance, AudioEffectInstance);
	friend class AudioEffectChorus;

	Ref<AudioEffectChorus> effect;
	LocalVector<AudioFrame> history;
	uint32_t write_pos = 0;
	uint32_t history_mask = 0;
	AudioFrame filter_state[4];
	uint64_t lfo_cycles[4] = {};

	void _process_chunk(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count);

protected:
	static void _bind_methods() {}

public:
	void process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) override;
};

class AudioEffectChorus : public AudioEffect {
	OVCLASS(AudioEffectChorus, AudioEffect);
	friend class AudioEffectChorusInstance;

public:
	static constexpr int MAX_VOICES = 4;

private:
	struct Voice {
		float delay_ms = 12.0f;
		float rate_hz = 1.0f;
		float depth_ms = 0.0f;
		float level_db = 0.0f;
		float cutoff_hz = 16000.0f;
		float pan = 0.0f;
	};

	int voice_count = 2;
	Voice voice[MAX_VOICES];
	float wet = 0.5f;
	float dry = 1.0f;

protected:
	static void _bind_methods();
	void _validate_property(PropertyInfo &p_property) const;

public:
	void set_voice_count(int p_voices);
	int get_voice_count() const;

	void set_voice_delay_ms(int p_voice, float p_delay_ms);
	float get_voice_delay_ms(int p_voice) const;
	void set_voice_rate_hz(int p_voice, float p_rate_hz);
	float get_voice_rate_hz(int p_voice) const;
	void set_voice_depth_ms(int p_voice, float p_depth_ms);
	float get_voice_depth_ms(int p_voice) const;
	void set_voice_level_db(int p_voice, float p_level_db);
	float get_voice_level_db(int p_voice) const;
	void set_voice_cutoff_hz(int p_voice, float p_cutoff_hz);
	float get_voice_cutoff_hz(int p_voice) const;
	void set_voice_pan(int p_voice, float p_pan);
	float get_voice_pan(int p_voice) const;

	void set_wet(float p_amount);
	float get_wet() const;
	void set_dry(float p_amount);
	float get_dry() const;

	Ref<AudioEffectInstance> instantiate() override;

	AudioEffectChorus();
};
