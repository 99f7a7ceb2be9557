#include "servers/audio/effects/audio_effect_hard_limiter.h"

#include "core/object/class_db.h"
#include "servers/audio/audio_server.h"

#include <cmath>

void AudioEffectHardLimiterInstance::process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) {
	const float sample_rate = AudioServer::get_singleton()->get_mix_rate();
	const double frame_time = 1.0 / (double)sample_rate;
	const float frame_time_f = 1.0f / sample_rate;

	const float ceiling = expf(effect->ceiling_db * 0.11512925f);
	const float release = effect->release;
	const float attack = effect->attack_time;
	const float pre_gain = expf(effect->pre_gain_db * 0.11512925f);

	const uint32_t delay_length = delay_left.size();
	const uint32_t bucket_count = bucket_minima.size();

	for (int i = 0; i < p_frame_count; i++) {
		const float l = p_src_frames[i].left * pre_gain;
		const float r = p_src_frames[i].right * pre_gain;
		const float peak = fabsf(l) > fabsf(r) ? fabsf(l) : fabsf(r);

		// Release: the gain climbs from the last target back to 1 over the
		// release time. Once both countdowns have run out it is back at 1; the
		// hold below still keeps the window's lowest gain for a while, so the
		// gain rises in steps of a bucket instead of staying down for good.
		double left = (double)release_time_left - frame_time;
		release_time_left = (float)(left > 0.0 ? left : 0.0);
		if (release_time_left > release) {
			release_time_left = release;
		}
		if (release_time_left > 0.0f) {
			gain = gain_target + (1.0f - release_time_left / release) * (1.0f - gain_target);
		} else if (attack_time_left <= 0.0f) {
			gain = 1.0f;
		}

		if (peak * gain > ceiling) {
			gain_target = ceiling / peak;
			release_time_left = release;
			const float a = attack - frame_time_f;
			attack_time_left = a > 0.0f ? a : 0.0f;
			if (attack_time_left <= 0.0f) {
				// An attack shorter than one frame (very low mix rates) ends
				// within this frame.
				gain = gain_target;
			}
		} else {
			const float a = attack_time_left - frame_time_f;
			attack_time_left = a > 0.0f ? a : 0.0f;
		}

		if (attack_time_left > 0.0f) {
			gain = gain_target + (1.0f - attack_time_left / attack) * (gain - gain_target);
		}

		// Minimum hold over the window, in buckets of bucket_frames frames.
		const int bucket = bucket_cursor / bucket_frames;
		if (bucket_cursor % bucket_frames == 0) {
			bucket_minima[bucket] = 1.0f;
		}
		if (gain < bucket_minima[bucket]) {
			bucket_minima[bucket] = gain;
		}
		bucket_cursor = (bucket_cursor + 1) % hold_frames;
		for (uint32_t b = 0; b < bucket_count; b++) {
			if (bucket_minima[b] < gain) {
				gain = bucket_minima[b];
			}
		}

		const float out_l = delay_left[delay_cursor];
		const float out_r = delay_right[delay_cursor];
		delay_left[delay_cursor] = l;
		delay_right[delay_cursor] = r;
		delay_cursor = (delay_cursor + 1) % delay_length;

		p_dst_frames[i] = AudioFrame(out_l * gain, out_r * gain);
	}
}

Ref<AudioEffectInstance> AudioEffectHardLimiter::instantiate() {
	Ref<AudioEffectHardLimiterInstance> ins;
	ins.instantiate();
	ins->effect = Ref<AudioEffectHardLimiter>(this);

	const float mix_rate = AudioServer::get_singleton()->get_mix_rate();
	const uint32_t delay_frames = (uint32_t)ceilf(mix_rate * attack_time) + 1;
	ins->delay_left.resize(delay_frames);
	ins->delay_right.resize(delay_frames);
	for (uint32_t i = 0; i < delay_frames; i++) {
		ins->delay_left[i] = 0.0f;
		ins->delay_right[i] = 0.0f;
	}

	const int hold = (int)ceilf(mix_rate * (attack_time + sustain_time) + 1.0f);
	// Very low mix rates would give buckets of no frames; one frame is the least.
	int bucket = (int)(mix_rate * attack_time);
	if (bucket < 1) {
		bucket = 1;
	}
	ins->hold_frames = hold > 1 ? hold : 1;
	ins->bucket_frames = bucket;
	for (int i = 0; i < ins->hold_frames; i += bucket) {
		ins->bucket_minima.push_back(1.0f);
	}
	return ins;
}

void AudioEffectHardLimiter::set_ceiling_db(float p_ceiling) {
	ceiling_db = p_ceiling;
}

float AudioEffectHardLimiter::get_ceiling_db() const {
	return ceiling_db;
}

void AudioEffectHardLimiter::set_pre_gain_db(float p_pre_gain) {
	pre_gain_db = p_pre_gain;
}

float AudioEffectHardLimiter::get_pre_gain_db() const {
	return pre_gain_db;
}

void AudioEffectHardLimiter::set_release(float p_release) {
	release = p_release;
}

float AudioEffectHardLimiter::get_release() const {
	return release;
}

void AudioEffectHardLimiter::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_ceiling_db", "ceiling"), &AudioEffectHardLimiter::set_ceiling_db);
	ClassDB::bind_method(D_METHOD("get_ceiling_db"), &AudioEffectHardLimiter::get_ceiling_db);
	ClassDB::bind_method(D_METHOD("set_pre_gain_db", "p_pre_gain"), &AudioEffectHardLimiter::set_pre_gain_db);
	ClassDB::bind_method(D_METHOD("get_pre_gain_db"), &AudioEffectHardLimiter::get_pre_gain_db);
	ClassDB::bind_method(D_METHOD("set_release", "p_release"), &AudioEffectHardLimiter::set_release);
	ClassDB::bind_method(D_METHOD("get_release"), &AudioEffectHardLimiter::get_release);

	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "pre_gain_db", PROPERTY_HINT_RANGE, "-24,24,0.01,suffix:dB"), "set_pre_gain_db", "get_pre_gain_db");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "ceiling_db", PROPERTY_HINT_RANGE, "-24,0.0,0.01,suffix:dB"), "set_ceiling_db", "get_ceiling_db");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "release", PROPERTY_HINT_RANGE, "0.01,3,0.01"), "set_release", "get_release");
}
