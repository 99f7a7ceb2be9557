#pragma once

// Shared ground for the equalizer, filter, chorus, delay and phaser tests: a
// running server (for the mix rate and the pull mode) with the effect
// classes registered, and small signal helpers.

#include "../audio_server_fixture.h"

#include "servers/audio/effects/audio_effect_chorus.h"
#include "servers/audio/effects/audio_effect_delay.h"
#include "servers/audio/effects/audio_effect_eq.h"
#include "servers/audio/effects/audio_effect_filter.h"
#include "servers/audio/effects/audio_effect_phaser.h"

#include <cmath>
#include <vector>

class EffectsFiltersTest : public AudioServerTest {
protected:
	void SetUp() override {
		AudioServerTest::SetUp();
		ClassDB::register_class<AudioEffectEQInstance>();
		ClassDB::register_class<AudioEffectEQ>();
		ClassDB::register_class<AudioEffectEQ6>();
		ClassDB::register_class<AudioEffectEQ10>();
		ClassDB::register_class<AudioEffectEQ21>();
		ClassDB::register_class<AudioEffectFilterInstance>();
		ClassDB::register_class<AudioEffectFilter>();
		ClassDB::register_class<AudioEffectLowPassFilter>();
		ClassDB::register_class<AudioEffectHighPassFilter>();
		ClassDB::register_class<AudioEffectBandPassFilter>();
		ClassDB::register_class<AudioEffectNotchFilter>();
		ClassDB::register_class<AudioEffectBandLimitFilter>();
		ClassDB::register_class<AudioEffectLowShelfFilter>();
		ClassDB::register_class<AudioEffectHighShelfFilter>();
		ClassDB::register_class<AudioEffectChorusInstance>();
		ClassDB::register_class<AudioEffectChorus>();
		ClassDB::register_class<AudioEffectDelayInstance>();
		ClassDB::register_class<AudioEffectDelay>();
		ClassDB::register_class<AudioEffectPhaserInstance>();
		ClassDB::register_class<AudioEffectPhaser>();
	}

	// Runs p_in through p_instance in calls of p_block frames.
	static std::vector<AudioFrame> run(const Ref<AudioEffectInstance> &p_instance, const std::vector<AudioFrame> &p_in, int p_block = 512) {
		std::vector<AudioFrame> out(p_in.size(), AudioFrame(NAN, NAN));
		for (size_t at = 0; at < p_in.size(); at += p_block) {
			const int n = (int)std::min<size_t>(p_block, p_in.size() - at);
			p_instance->process(p_in.data() + at, out.data() + at, n);
		}
		return out;
	}

	// A fresh instance of p_effect run over p_in.
	static std::vector<AudioFrame> run_fresh(const Ref<AudioEffect> &p_effect, const std::vector<AudioFrame> &p_in, int p_block = 512) {
		return run(p_effect->instantiate(), p_in, p_block);
	}
};

// p_count frames of silence with p_value at frame p_at.
inline std::vector<AudioFrame> effects_filters_impulse(int p_count, AudioFrame p_value = AudioFrame(1, 1), int p_at = 0) {
	std::vector<AudioFrame> v(p_count, AudioFrame(0, 0));
	v[p_at] = p_value;
	return v;
}

// A sine of p_freq Hz on both channels.
inline std::vector<AudioFrame> effects_filters_sine(float p_freq, float p_rate, int p_count, float p_amp = 0.5f) {
	std::vector<AudioFrame> v(p_count);
	for (int i = 0; i < p_count; i++) {
		const float s = p_amp * (float)std::sin(2.0 * 3.141592653589793 * p_freq * i / p_rate);
		v[i] = AudioFrame(s, s);
	}
	return v;
}

// The steady-state gain of p_effect for a sine of p_freq Hz on the left
// channel: the output's RMS over the second half of 0.5 s against the input's.
inline float effects_filters_gain_at(const Ref<AudioEffect> &p_effect, float p_freq, float p_rate = 44100.0f) {
	const int count = (int)(p_rate / 2);
	const std::vector<AudioFrame> in = effects_filters_sine(p_freq, p_rate, count);
	Ref<AudioEffectInstance> fx = p_effect->instantiate();
	std::vector<AudioFrame> out(count);
	for (int at = 0; at < count; at += 512) {
		fx->process(in.data() + at, out.data() + at, std::min(512, count - at));
	}
	double in_sq = 0.0;
	double out_sq = 0.0;
	for (int i = count / 2; i < count; i++) {
		in_sq += (double)in[i].left * in[i].left;
		out_sq += (double)out[i].left * out[i].left;
	}
	return (float)std::sqrt(out_sq / in_sq);
}

inline bool effects_filters_has(const ErrorCapture &p_capture, const std::string &p_a, const std::string &p_b = "") {
	for (const CapturedError &e : p_capture.errors) {
		const std::string text = e.error + " " + e.message;
		if (text.find(p_a) != std::string::npos && text.find(p_b) != std::string::npos) {
			return true;
		}
	}
	return false;
}

// The usage flags of the property p_name in p_object's list; -1 when absent.
inline int effects_filters_usage(const Object *p_object, const char *p_name) {
	List<PropertyInfo> list;
	p_object->get_property_list(&list);
	for (const PropertyInfo &pi : list) {
		if (pi.name == String(p_name)) {
			return (int)pi.usage;
		}
	}
	return -1;
}
