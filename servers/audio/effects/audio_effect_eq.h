#pragma once

// The equalizer bus effect: the bank's bands, each scaled by its own gain in
// dB and summed again. The band gains are properties named after the band
// frequencies ("band_db/1000_hz"); the subclasses choose the band layout.

#include "core/templates/hash_map.h"
#include "core/templates/local_vector.h"
#include "servers/audio/audio_effect.h"
#include "servers/audio/effects/eq_filter.h"

class AudioEffectEQ;

class AudioEffectEQInstance : public AudioEffectInstance {
	OVCLASS(AudioEffectEQInstance, AudioEffectInstance);
	friend class AudioEffectEQ;

	Ref<AudioEffectEQ> effect;
	LocalVector<EQBandProcessor> band_processors_left;
	LocalVector<EQBandProcessor> band_processors_right;
	LocalVector<float> linear_gains;

protected:
	static void _bind_methods() {}

public:
	void process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) override;
};

class AudioEffectEQ : public AudioEffect {
	OVCLASS(AudioEffectEQ, AudioEffect);
	friend class AudioEffectEQInstance;

	EQFilterBank eq;
	Vector<float> gain;
	HashMap<StringName, int> property_to_band;
	Vector<String> band_property_names;

protected:
	static void _bind_methods();

	bool _set(const StringName &p_name, const Variant &p_value);
	bool _get(const StringName &p_name, Variant &r_ret) const;
	void _get_property_list(List<PropertyInfo> *p_list) const;

public:
	void set_band_gain_db(int p_band, float p_volume);
	float get_band_gain_db(int p_band) const;
	int get_band_count() const;

	Ref<AudioEffectInstance> instantiate() override;

	explicit AudioEffectEQ(EQFilterBank::Preset p_preset = EQFilterBank::PRESET_6_BANDS);
};

class AudioEffectEQ6 : public AudioEffectEQ {
	OVCLASS(AudioEffectEQ6, AudioEffectEQ);

protected:
	static void _bind_methods() {}

public:
	AudioEffectEQ6() :
			AudioEffectEQ(EQFilterBank::PRESET_6_BANDS) {}
};

class AudioEffectEQ10 : public AudioEffectEQ {
	OVCLASS(AudioEffectEQ10, AudioEffectEQ);

protected:
	static void _bind_methods() {}

public:
	AudioEffectEQ10() :
			AudioEffectEQ(EQFilterBank::PRESET_10_BANDS) {}
};

class AudioEffectEQ21 : public AudioEffectEQ {
	OVCLASS(AudioEffectEQ21, AudioEffectEQ);

protected:
	static void _bind_methods() {}

public:
	AudioEffectEQ21() :
			AudioEffectEQ(EQFilterBank::PRESET_21_BANDS) {}
};
