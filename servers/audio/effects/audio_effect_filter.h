#pragma once

// The filter bus effects: each channel runs through one to four identical
// biquad stages of the mode its class chooses (low-pass, high-pass, ...).

#include "servers/audio/audio_biquad_filter.h"
#include "servers/audio/audio_effect.h"

class AudioEffectFilter;

class AudioEffectFilterInstance : public AudioEffectInstance {
	OVCLASS(AudioEffectFilterInstance, AudioEffectInstance);
	friend class AudioEffectFilter;

	Ref<AudioEffectFilter> effect;
	AudioBiquadFilter filter;
	AudioBiquadFilter::Processor stage_processors[2][4];

protected:
	static void _bind_methods() {}

public:
	void process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) override;

	AudioEffectFilterInstance();
};

class AudioEffectFilter : public AudioEffect {
	OVCLASS(AudioEffectFilter, AudioEffect);

public:
	enum FilterDB {
		FILTER_6DB,
		FILTER_12DB,
		FILTER_18DB,
		FILTER_24DB,
	};

private:
	friend class AudioEffectFilterInstance;

	AudioBiquadFilter::Mode filter_mode = AudioBiquadFilter::LOW_PASS;
	float cutoff = 2000.0f;
	float resonance = 0.5f;
	float gain = 1.0f;
	FilterDB db = FILTER_6DB;

protected:
	static void _bind_methods();

public:
	void set_cutoff(float p_freq);
	float get_cutoff() const;
	void set_resonance(float p_amount);
	float get_resonance() const;
	void set_gain(float p_amount);
	float get_gain() const;
	void set_db(FilterDB p_db);
	FilterDB get_db() const;

	Ref<AudioEffectInstance> instantiate() override;

	explicit AudioEffectFilter(AudioBiquadFilter::Mode p_mode = AudioBiquadFilter::LOW_PASS);
};

VARIANT_ENUM_CAST(AudioEffectFilter::FilterDB);

// The low-pass, high-pass and band-pass modes ignore the gain, so those
// classes neither store nor show it.
#define ORVEX_FILTER_EFFECT_WITHOUT_GAIN(m_class, m_mode)            \
	class m_class : public AudioEffectFilter {                        \
		OVCLASS(m_class, AudioEffectFilter);                          \
                                                                      \
	protected:                                                        \
		static void _bind_methods() {}                                \
                                                                      \
	public:                                                           \
		void _validate_property(PropertyInfo &p_property) const {     \
			if (p_property.name == StringName("gain")) {               \
				p_property.usage = PROPERTY_USAGE_NONE;               \
			}                                                         \
		}                                                             \
		m_class() :                                                   \
				AudioEffectFilter(m_mode) {}                          \
	};

#define ORVEX_FILTER_EFFECT(m_class, m_mode)                          \
	class m_class : public AudioEffectFilter {                        \
		OVCLASS(m_class, AudioEffectFilter);                          \
                                                                      \
	protected:                                                        \
		static void _bind_methods() {}                                \
                                                                      \
	public:                                                           \
		m_class() :                                                   \
				AudioEffectFilter(m_mode) {}                          \
	};

ORVEX_FILTER_EFFECT_WITHOUT_GAIN(AudioEffectLowPassFilter, AudioBiquadFilter::LOW_PASS)
ORVEX_FILTER_EFFECT_WITHOUT_GAIN(AudioEffectHighPassFilter, AudioBiquadFilter::HIGH_PASS)
ORVEX_FILTER_EFFECT_WITHOUT_GAIN(AudioEffectBandPassFilter, AudioBiquadFilter::BAND_PASS)
ORVEX_FILTER_EFFECT(AudioEffectNotchFilter, AudioBiquadFilter::NOTCH)
ORVEX_FILTER_EFFECT(AudioEffectBandLimitFilter, AudioBiquadFilter::BAND_LIMIT)
ORVEX_FILTER_EFFECT(AudioEffectLowShelfFilter, AudioBiquadFilter::LOW_SHELF)
ORVEX_FILTER_EFFECT(AudioEffectHighShelfFilter, AudioBiquadFilter::HIGH_SHELF)

#undef ORVEX_FILTER_EFFECT_WITHOUT_GAIN
#undef ORVEX_FILTER_EFFECT
