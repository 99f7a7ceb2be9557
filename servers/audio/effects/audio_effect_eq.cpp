#include "servers/audio/effects/audio_effect_eq.h"

#include "core/object/class_db.h"
#include "servers/audio/audio_server.h"

#include <cmath>

void AudioEffectEQInstance::process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) {
	const int band_count = (int)band_processors_left.size();
	const float *gains = effect->gain.ptr();
	for (int j = 0; j < band_count; j++) {
		linear_gains[j] = std::exp(gains[j] * 0.11512925f);
	}

	if (band_count == 0) {
		for (int i = 0; i < p_frame_count; i++) {
			p_dst_frames[i] = AudioFrame(0, 0);
		}
		return;
	}

	EQBandProcessor *proc_l = band_processors_left.ptr();
	EQBandProcessor *proc_r = band_processors_right.ptr();
	const float *lin = linear_gains.ptr();
	for (int i = 0; i < p_frame_count; i++) {
		const AudioFrame src = p_src_frames[i];
		float sum_l = 0.0f;
		float sum_r = 0.0f;
		for (int j = 0; j < band_count; j++) {
			sum_l += proc_l[j].process_one(src.left) * lin[j];
			sum_r += proc_r[j].process_one(src.right) * lin[j];
		}
		p_dst_frames[i] = AudioFrame(sum_l, sum_r);
	}
}

void AudioEffectEQ::set_band_gain_db(int p_band, float p_volume) {
	ERR_FAIL_INDEX(p_band, gain.size());
	gain.write[p_band] = p_volume;
}

float AudioEffectEQ::get_band_gain_db(int p_band) const {
	ERR_FAIL_INDEX_V(p_band, gain.size(), 0.0f);
	return gain[p_band];
}

int AudioEffectEQ::get_band_count() const {
	return gain.size();
}

bool AudioEffectEQ::_set(const StringName &p_name, const Variant &p_value) {
	const int *band = property_to_band.getptr(p_name);
	if (band == nullptr) {
		return false;
	}
	set_band_gain_db(*band, (float)(double)p_value);
	return true;
}

bool AudioEffectEQ::_get(const StringName &p_name, Variant &r_ret) const {
	const int *band = property_to_band.getptr(p_name);
	if (band == nullptr) {
		return false;
	}
	r_ret = get_band_gain_db(*band);
	return true;
}

void AudioEffectEQ::_get_property_list(List<PropertyInfo> *p_list) const {
	for (int i = 0; i < band_property_names.size(); i++) {
		p_list->push_back(PropertyInfo(Variant::FLOAT, band_property_names[i], PROPERTY_HINT_RANGE, "-60,24,0.1"));
	}
}

Ref<AudioEffectInstance> AudioEffectEQ::instantiate() {
	Ref<AudioEffectEQInstance> ins;
	ins.instantiate();
	ins->effect = Ref<AudioEffectEQ>(this);
	const int count = eq.get_band_count();
	ins->linear_gains.resize(count);
	ins->band_processors_left.resize(count);
	ins->band_processors_right.resize(count);
	for (int i = 0; i < count; i++) {
		ins->linear_gains[i] = 1.0f;
		ins->band_processors_left[i] = eq.get_band_processor(i);
	}
	for (int i = 0; i < count; i++) {
		ins->band_processors_right[i] = eq.get_band_processor(i);
	}
	return ins;
}

void AudioEffectEQ::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_band_gain_db"), &AudioEffectEQ::set_band_gain_db);
	ClassDB::bind_method(D_METHOD("get_band_gain_db"), &AudioEffectEQ::get_band_gain_db);
	ClassDB::bind_method(D_METHOD("get_band_count"), &AudioEffectEQ::get_band_count);
}

AudioEffectEQ::AudioEffectEQ(EQFilterBank::Preset p_preset) {
	// Without a running server (class registration) the bank keeps its default rate.
	if (AudioServer::get_singleton() != nullptr) {
		eq.set_mix_rate(AudioServer::get_singleton()->get_mix_rate());
	}
	eq.set_band_layout(p_preset);
	gain.resize(eq.get_band_count());
	for (int i = 0; i < gain.size(); i++) {
		gain.write[i] = 0.0f;
		const String name = "band_db/" + String::num_int64((int64_t)eq.get_band_frequency(i)) + "_hz";
		property_to_band[StringName(name)] = i;
		band_property_names.push_back(name);
	}
}
