#include "servers/audio/effects/audio_effect_amplify.h"

#include "core/object/class_db.h"

#include <cmath>

void AudioEffectAmplifyInstance::process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) {
	// The two exponentials are worked out once per block; the gain then moves
	// linearly from last block's volume to this block's.
	const float current_db = effect->volume_db;
	const float previous_gain = expf(previous_volume_db * 0.11512925f);
	const float current_gain = expf(current_db * 0.11512925f);
	previous_volume_db = current_db;
	if (p_frame_count <= 0) {
		return;
	}
	const float step = (current_gain - previous_gain) / float(p_frame_count);
	float gain = previous_gain;
	for (int i = 0; i < p_frame_count; i++) {
		p_dst_frames[i] = p_src_frames[i] * gain;
		gain += step;
	}
}

Ref<AudioEffectInstance> AudioEffectAmplify::instantiate() {
	Ref<AudioEffectAmplifyInstance> ins;
	ins.instantiate();
	ins->effect = Ref<AudioEffectAmplify>(this);
	ins->previous_volume_db = volume_db;
	return ins;
}

void AudioEffectAmplify::set_volume_db(float p_volume) {
	volume_db = p_volume;
}

float AudioEffectAmplify::get_volume_db() const {
	return volume_db;
}

void AudioEffectAmplify::set_volume_linear(float p_volume) {
	volume_db = logf(p_volume) * 8.685889f;
}

float AudioEffectAmplify::get_volume_linear() const {
	return expf(volume_db * 0.11512925f);
}

void AudioEffectAmplify::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_volume_db", "volume"), &AudioEffectAmplify::set_volume_db);
	ClassDB::bind_method(D_METHOD("get_volume_db"), &AudioEffectAmplify::get_volume_db);
	ClassDB::bind_method(D_METHOD("set_volume_linear", "volume"), &AudioEffectAmplify::set_volume_linear);
	ClassDB::bind_method(D_METHOD("get_volume_linear"), &AudioEffectAmplify::get_volume_linear);

	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "volume_db", PROPERTY_HINT_RANGE, "-80,24,0.01,suffix:dB"), "set_volume_db", "get_volume_db");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "volume_linear", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE), "set_volume_linear", "get_volume_linear");
}
