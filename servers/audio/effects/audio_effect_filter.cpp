#include "servers/audio/effects/audio_effect_filter.h"

#include "core/object/class_db.h"
#include "servers/audio/audio_server.h"

namespace {

// One channel of a block through S stages in series; S is fixed per loop so
// the inner loop has no stage loop of its own.
template <int S>
void filter_run_channel(AudioBiquadFilter::Processor *p_stages, const AudioFrame *p_src, AudioFrame *p_dst, int p_count, int p_channel) {
	for (int i = 0; i < p_count; i++) {
		float f = p_src[i][p_channel];
		p_stages[0].filter_sample(f);
		if constexpr (S > 1) {
			p_stages[1].filter_sample(f);
		}
		if constexpr (S > 2) {
			p_stages[2].filter_sample(f);
		}
		if constexpr (S > 3) {
			p_stages[3].filter_sample(f);
		}
		p_dst[i][p_channel] = f;
	}
}

} // namespace

AudioEffectFilterInstance::AudioEffectFilterInstance() {
	for (int c = 0; c < 2; c++) {
		for (int s = 0; s < 4; s++) {
			stage_processors[c][s].set_filter(&filter);
		}
	}
}

void AudioEffectFilterInstance::process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) {
	// A db outside the four slopes (set from a script) takes the nearest
	// one, so the block is always written and no stage index leaves the rows.
	int stages = (int)effect->db + 1;
	stages = stages < 1 ? 1 : (stages > 4 ? 4 : stages);

	filter.set_cutoff(effect->cutoff);
	filter.set_gain(effect->gain);
	filter.set_resonance(effect->resonance);
	filter.set_mode(effect->filter_mode);
	filter.set_stage_count(stages);
	filter.set_sampling_rate(AudioServer::get_singleton()->get_mix_rate());

	for (int c = 0; c < 2; c++) {
		for (int s = 0; s < 4; s++) {
			stage_processors[c][s].update_coefficients();
		}
	}

	for (int c = 0; c < 2; c++) {
		AudioBiquadFilter::Processor *row = stage_processors[c];
		switch (stages) {
			case 1:
				filter_run_channel<1>(row, p_src_frames, p_dst_frames, p_frame_count, c);
				break;
			case 2:
				filter_run_channel<2>(row, p_src_frames, p_dst_frames, p_frame_count, c);
				break;
			case 3:
				filter_run_channel<3>(row, p_src_frames, p_dst_frames, p_frame_count, c);
				break;
			default:
				filter_run_channel<4>(row, p_src_frames, p_dst_frames, p_frame_count, c);
				break;
		}
	}
}

void AudioEffectFilter::set_cutoff(float p_freq) {
	cutoff = p_freq;
}

float AudioEffectFilter::get_cutoff() const {
	return cutoff;
}

void AudioEffectFilter::set_resonance(float p_amount) {
	resonance = p_amount;
}

float AudioEffectFilter::get_resonance() const {
	return resonance;
}

void AudioEffectFilter::set_gain(float p_amount) {
	gain = p_amount;
}

float AudioEffectFilter::get_gain() const {
	return gain;
}

void AudioEffectFilter::set_db(FilterDB p_db) {
	db = p_db;
}

AudioEffectFilter::FilterDB AudioEffectFilter::get_db() const {
	return db;
}

Ref<AudioEffectInstance> AudioEffectFilter::instantiate() {
	Ref<AudioEffectFilterInstance> ins;
	ins.instantiate();
	ins->effect = Ref<AudioEffectFilter>(this);
	return ins;
}

void AudioEffectFilter::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_cutoff"), &AudioEffectFilter::set_cutoff);
	ClassDB::bind_method(D_METHOD("get_cutoff"), &AudioEffectFilter::get_cutoff);
	ClassDB::bind_method(D_METHOD("set_resonance"), &AudioEffectFilter::set_resonance);
	ClassDB::bind_method(D_METHOD("get_resonance"), &AudioEffectFilter::get_resonance);
	ClassDB::bind_method(D_METHOD("set_gain"), &AudioEffectFilter::set_gain);
	ClassDB::bind_method(D_METHOD("get_gain"), &AudioEffectFilter::get_gain);
	ClassDB::bind_method(D_METHOD("set_db"), &AudioEffectFilter::set_db);
	ClassDB::bind_method(D_METHOD("get_db"), &AudioEffectFilter::get_db);

	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "cutoff_hz", PROPERTY_HINT_RANGE, "1,20500,1,suffix:Hz"), "set_cutoff", "get_cutoff");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "resonance", PROPERTY_HINT_RANGE, "0,1,0.01"), "set_resonance", "get_resonance");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "gain", PROPERTY_HINT_RANGE, "0,4,0.01"), "set_gain", "get_gain");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "db", PROPERTY_HINT_ENUM, "6 dB,12 dB,18 dB,24 dB"), "set_db", "get_db");

	BIND_ENUM_CONSTANT(FILTER_6DB);
	BIND_ENUM_CONSTANT(FILTER_12DB);
	BIND_ENUM_CONSTANT(FILTER_18DB);
	BIND_ENUM_CONSTANT(FILTER_24DB);
}

AudioEffectFilter::AudioEffectFilter(AudioBiquadFilter::Mode p_mode) :
		filter_mode(p_mode) {}
