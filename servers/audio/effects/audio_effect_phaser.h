#pragma once

// The phaser bus effect: six first-order all-pass stages per channel with
// one coefficient swept by a sine oscillator, fed back into themselves and
// added to the dry signal.

#include "servers/audio/audio_effect.h"

class AudioEffectPhaser;

class AudioEffectPhaserInstance : public AudioEffectInstance {
	OVCLASS(AudioEffectPhaserInstance, AudioEffectInstance);
	friend class AudioEffectPhaser;

	struct AllpassDelay {
		float a = 0.0f;
		float h = 0.0f;

		_FORCE_INLINE_ float update(float p_in) {
			const float y = h - a * p_in;
			h = p_in + a * y;
			return y;
		}
	};

	Ref<AudioEffectPhaser> effect;
	float lfo_phase = 0.0f;
	AudioFrame feedback_state;
	AllpassDelay stages[2][6];

protected:
	static void _bind_methods() {}

public:
	void process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) override;
};

class AudioEffectPhaser : public AudioEffect {
	OVCLASS(AudioEffectPhaser, AudioEffect);
	friend class AudioEffectPhaserInstance;

	float range_min = 440.0f;
	float range_max = 1600.0f;
	float rate = 0.5f;
	float feedback = 0.7f;
	float depth = 1.0f;

protected:
	static void _bind_methods();

public:
	void set_range_min_hz(float p_hz);
	float get_range_min_hz() const;
	void set_range_max_hz(float p_hz);
	float get_range_max_hz() const;
	void set_rate_hz(float p_hz);
	float get_rate_hz() const;
	void set_feedback(float p_fbk);
	float get_feedback() const;
	void set_depth(float p_depth);
	float get_depth() const;

	Ref<AudioEffectInstance> instantiate() override;
};
