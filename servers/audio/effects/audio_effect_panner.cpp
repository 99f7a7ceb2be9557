#include "servers/audio/effects/audio_effect_panner.h"

#include "core/object/class_db.h"

#include <algorithm>

void AudioEffectPannerInstance::process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) {
	const double pan = effect->pan;
	const float lvol = (float)std::clamp(1.0 - pan, 0.0, 1.0);
	const float rvol = (float)std::clamp(1.0 + pan, 0.0, 1.0);
	const double l_lost = 1.0 - (double)lvol;
	const double r_lost = 1.0 - (double)rvol;

	for (int i = 0; i < p_frame_count; i++) {
		const float l = p_src_frames[i].left;
		const float r = p_src_frames[i].right;
		p_dst_frames[i].left = (float)((double)(l * lvol) + (double)r * r_lost);
		p_dst_frames[i].right = (float)((double)(r * rvol) + (double)l * l_lost);
	}
}

Ref<AudioEffectInstance> AudioEffectPanner::instantiate() {
	Ref<AudioEffectPannerInstance> ins;
	ins.instantiate();
	ins->effect = Ref<AudioEffectPanner>(this);
	return ins;
}

void AudioEffectPanner::set_pan(float p_pan) {
	pan = p_pan;
}

float AudioEffectPanner::get_pan() const {
	return pan;
}

void AudioEffectPanner::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_pan", "pan"), &AudioEffectPanner::set_pan);
	ClassDB::bind_method(D_METHOD("get_pan"), &AudioEffectPanner::get_pan);

	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "pan", PROPERTY_HINT_RANGE, "-1,1,0.01"), "set_pan", "get_pan");
}
