#include "servers/audio/effects/audio_effect_stereo_enhance.h"

#include "core/object/class_db.h"
#include "servers/audio/audio_server.h"

void AudioEffectStereoEnhanceInstance::process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) {
	const float intensity = effect->pan_pullout;
	const float surround = effect->surround;
	const double delay_frames = effect->time_pullout_ms / 1000.0 * AudioServer::get_singleton()->get_mix_rate();
	// Negative and NaN delays give 0; delays beyond the line wrap with the mask.
	const uint32_t delay = delay_frames > 0.0 ? (delay_frames < 4294967295.0 ? (uint32_t)delay_frames : 0xFFFFFFFFu) : 0u;
	const bool with_surround = surround > 0.0f;
	if (!delay_line) {
		// The line could not be allocated (already reported): pass the signal on.
		for (int i = 0; i < p_frame_count; i++) {
			p_dst_frames[i] = p_src_frames[i];
		}
		return;
	}

	for (int i = 0; i < p_frame_count; i++) {
		float l = p_src_frames[i].left;
		float r = p_src_frames[i].right;

		const float mid = (l + r) * 0.5f;
		l = mid + intensity * (l - mid);
		r = mid + intensity * (r - mid);

		if (with_surround) {
			const float mid2 = (l + r) * 0.5f;
			delay_line[delay_write_pos & delay_mask] = mid2;
			const float s = surround * delay_line[(delay_write_pos - delay) & delay_mask];
			p_dst_frames[i] = AudioFrame(l + s, r - s);
		} else {
			delay_line[delay_write_pos & delay_mask] = r;
			p_dst_frames[i] = AudioFrame(l, delay_line[(delay_write_pos - delay) & delay_mask]);
		}
		delay_write_pos++;
	}
}

AudioEffectStereoEnhanceInstance::~AudioEffectStereoEnhanceInstance() {
	if (delay_line) {
		memdelete_arr(delay_line);
	}
}

Ref<AudioEffectInstance> AudioEffectStereoEnhance::instantiate() {
	Ref<AudioEffectStereoEnhanceInstance> ins;
	ins.instantiate();
	ins->effect = Ref<AudioEffectStereoEnhance>(this);

	// 52 ms of frames, rounded up to the smallest power of two above it.
	const float max_frames_f = AudioServer::get_singleton()->get_mix_rate() * 0.052f;
	const uint32_t max_frames = max_frames_f >= 1.0f ? (uint32_t)max_frames_f : 0u;
	uint32_t bits = 0;
	while (bits < 31 && (max_frames >> bits) != 0) {
		bits++;
	}
	const uint32_t length = 1u << bits;
	ins->delay_mask = length - 1;
	ins->delay_write_pos = 0;
	ins->delay_line = memnew_arr(float, length);
	for (uint32_t i = 0; ins->delay_line && i < length; i++) {
		ins->delay_line[i] = 0.0f;
	}
	return ins;
}

void AudioEffectStereoEnhance::set_pan_pullout(float p_amount) {
	pan_pullout = p_amount;
}

float AudioEffectStereoEnhance::get_pan_pullout() const {
	return pan_pullout;
}

void AudioEffectStereoEnhance::set_time_pullout(float p_amount) {
	time_pullout_ms = p_amount;
}

float AudioEffectStereoEnhance::get_time_pullout() const {
	return time_pullout_ms;
}

void AudioEffectStereoEnhance::set_surround(float p_amount) {
	surround = p_amount;
}

float AudioEffectStereoEnhance::get_surround() const {
	return surround;
}

void AudioEffectStereoEnhance::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_pan_pullout", "amount"), &AudioEffectStereoEnhance::set_pan_pullout);
	ClassDB::bind_method(D_METHOD("get_pan_pullout"), &AudioEffectStereoEnhance::get_pan_pullout);
	ClassDB::bind_method(D_METHOD("set_time_pullout", "amount"), &AudioEffectStereoEnhance::set_time_pullout);
	ClassDB::bind_method(D_METHOD("get_time_pullout"), &AudioEffectStereoEnhance::get_time_pullout);
	ClassDB::bind_method(D_METHOD("set_surround", "amount"), &AudioEffectStereoEnhance::set_surround);
	ClassDB::bind_method(D_METHOD("get_surround"), &AudioEffectStereoEnhance::get_surround);

	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "pan_pullout", PROPERTY_HINT_RANGE, "0,4,0.01"), "set_pan_pullout", "get_pan_pullout");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "time_pullout_ms", PROPERTY_HINT_RANGE, "0,50,0.01,suffix:ms"), "set_time_pullout", "get_time_pullout");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "surround", PROPERTY_HINT_RANGE, "0,1,0.01"), "set_surround", "get_surround");
}
