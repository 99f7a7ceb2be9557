#include "servers/audio/effects/audio_effect_limiter.h"

#include "core/object/class_db.h"

#include <cmath>

void AudioEffectLimiterInstance::process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) {
	const float threshold_db = effect->threshold;
	const float ceiling_db = effect->ceiling;
	const float soft_clip_db = effect->soft_clip;

	const float ceiling = expf(ceiling_db * 0.11512925f);
	const float makeup = expf((ceiling_db - threshold_db) * 0.11512925f);
	const float soft_clip_level = expf(soft_clip_db * -0.11512925f);
	const float slope = fabsf((ceiling_db + soft_clip_db) / (ceiling_db + 25.0f + soft_clip_db));
	// The curve above the soft-clip level starts from that level: its value at
	// the level itself is taken off, so that samples just above it are bent
	// gently instead of jumping to the ceiling.
	const float curve_at_level = expf(slope * (-soft_clip_db - ceiling_db) * 0.11512925f);

	const float *src = (const float *)p_src_frames;
	float *dst = (float *)p_dst_frames;
	const int samples = p_frame_count > 0 ? p_frame_count * 2 : 0;
	for (int i = 0; i < samples; i++) {
		float x = src[i] * makeup;
		const float mag = fabsf(x);
		if (mag > soft_clip_level) {
			const float bent = soft_clip_level + expf(slope * (logf(mag) * 8.685889f - ceiling_db) * 0.11512925f) - curve_at_level;
			x = x < 0.0f ? -bent : bent;
		}
		if (fabsf(x) > ceiling) {
			x = x < 0.0f ? -ceiling : ceiling;
		}
		dst[i] = x;
	}
}

Ref<AudioEffectInstance> AudioEffectLimiter::instantiate() {
	Ref<AudioEffectLimiterInstance> ins;
	ins.instantiate();
	ins->effect = Ref<AudioEffectLimiter>(this);
	return ins;
}

void AudioEffectLimiter::set_threshold_db(float p_threshold) {
	threshold = p_threshold;
}

float AudioEffectLimiter::get_threshold_db() const {
	return threshold;
}

void AudioEffectLimiter::set_ceiling_db(float p_ceiling) {
	ceiling = p_ceiling;
}

float AudioEffectLimiter::get_ceiling_db() const {
	return ceiling;
}

void AudioEffectLimiter::set_soft_clip_db(float p_soft_clip) {
	soft_clip = p_soft_clip;
}

float AudioEffectLimiter::get_soft_clip_db() const {
	return soft_clip;
}

void AudioEffectLimiter::set_soft_clip_ratio(float p_soft_clip) {
	soft_clip_ratio = p_soft_clip;
}

float AudioEffectLimiter::get_soft_clip_ratio() const {
	return soft_clip_ratio;
}

void AudioEffectLimiter::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_ceiling_db", "ceiling"), &AudioEffectLimiter::set_ceiling_db);
	ClassDB::bind_method(D_METHOD("get_ceiling_db"), &AudioEffectLimiter::get_ceiling_db);
	ClassDB::bind_method(D_METHOD("set_threshold_db", "threshold"), &AudioEffectLimiter::set_threshold_db);
	ClassDB::bind_method(D_METHOD("get_threshold_db"), &AudioEffectLimiter::get_threshold_db);
	ClassDB::bind_method(D_METHOD("set_soft_clip_db", "soft_clip"), &AudioEffectLimiter::set_soft_clip_db);
	ClassDB::bind_method(D_METHOD("get_soft_clip_db"), &AudioEffectLimiter::get_soft_clip_db);
	ClassDB::bind_method(D_METHOD("set_soft_clip_ratio", "soft_clip"), &AudioEffectLimiter::set_soft_clip_ratio);
	ClassDB::bind_method(D_METHOD("get_soft_clip_ratio"), &AudioEffectLimiter::get_soft_clip_ratio);

	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "ceiling_db", PROPERTY_HINT_RANGE, "-20,-0.1,0.1,suffix:dB"), "set_ceiling_db", "get_ceiling_db");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "threshold_db", PROPERTY_HINT_RANGE, "-30,0,0.1,suffix:dB"), "set_threshold_db", "get_threshold_db");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "soft_clip_db", PROPERTY_HINT_RANGE, "0,6,0.1,suffix:dB"), "set_soft_clip_db", "get_soft_clip_db");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "soft_clip_ratio", PROPERTY_HINT_RANGE, "3,20,0.1"), "set_soft_clip_ratio", "get_soft_clip_ratio");
}
