#include "servers/audio/effects/audio_effect_phaser.h"

#include "core/object/class_db.h"
#include "servers/audio/audio_server.h"

#include <cmath>

void AudioEffectPhaserInstance::process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) {
	const AudioEffectPhaser *fx = effect.ptr();
	const float sampling_rate = AudioServer::get_singleton()->get_mix_rate();
	constexpr double tau = 6.283185307179586;

	const float dmin = (float)(fx->range_min / (sampling_rate * 0.5));
	const float dmax = (float)(fx->range_max / (sampling_rate * 0.5));
	const float span = dmax - dmin;
	const float increment = (float)((fx->rate / sampling_rate) * tau);

	for (int i = 0; i < p_frame_count; i++) {
		lfo_phase += increment;
		if ((double)lfo_phase >= tau) {
			// One turn back is the usual case; a rate so high that the
			// phase stays far above a turn wraps in one step, since
			// subtracting a turn from a large float changes nothing.
			double p = (double)lfo_phase - tau;
			if (p >= tau) {
				p = std::fmod(p, tau);
			}
			lfo_phase = (float)p;
			if ((double)lfo_phase >= tau) {
				lfo_phase = (float)((double)lfo_phase - tau);
			}
		}

		const float d = dmin + span * ((sinf(lfo_phase) + 1.0f) * 0.5f);
		const float a = (1.0f - d) / (1.0f + d);
		for (int c = 0; c < 2; c++) {
			for (int s = 0; s < 6; s++) {
				stages[c][s].a = a;
			}
		}

		const float fb = fx->feedback;
		const float depth = fx->depth;
		for (int c = 0; c < 2; c++) {
			float y = p_src_frames[i][c] + feedback_state[c] * fb;
			for (int s = 0; s < 6; s++) {
				y = stages[c][s].update(y);
			}
			feedback_state[c] = y;
			p_dst_frames[i][c] = p_src_frames[i][c] + y * depth;
		}
	}
}

Ref<AudioEffectInstance> AudioEffectPhaser::instantiate() {
	Ref<AudioEffectPhaserInstance> ins;
	ins.instantiate();
	ins->effect = Ref<AudioEffectPhaser>(this);
	return ins;
}

void AudioEffectPhaser::set_range_min_hz(float p_hz) {
	range_min = p_hz;
}

float AudioEffectPhaser::get_range_min_hz() const {
	return range_min;
}

void AudioEffectPhaser::set_range_max_hz(float p_hz) {
	range_max = p_hz;
}

float AudioEffectPhaser::get_range_max_hz() const {
	return range_max;
}

void AudioEffectPhaser::set_rate_hz(float p_hz) {
	rate = p_hz;
}

float AudioEffectPhaser::get_rate_hz() const {
	return rate;
}

void AudioEffectPhaser::set_feedback(float p_fbk) {
	feedback = p_fbk;
}

float AudioEffectPhaser::get_feedback() const {
	return feedback;
}

void AudioEffectPhaser::set_depth(float p_depth) {
	depth = p_depth;
}

float AudioEffectPhaser::get_depth() const {
	return depth;
}

void AudioEffectPhaser::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_range_min_hz"), &AudioEffectPhaser::set_range_min_hz);
	ClassDB::bind_method(D_METHOD("get_range_min_hz"), &AudioEffectPhaser::get_range_min_hz);
	ClassDB::bind_method(D_METHOD("set_range_max_hz"), &AudioEffectPhaser::set_range_max_hz);
	ClassDB::bind_method(D_METHOD("get_range_max_hz"), &AudioEffectPhaser::get_range_max_hz);
	ClassDB::bind_method(D_METHOD("set_rate_hz"), &AudioEffectPhaser::set_rate_hz);
	ClassDB::bind_method(D_METHOD("get_rate_hz"), &AudioEffectPhaser::get_rate_hz);
	ClassDB::bind_method(D_METHOD("set_feedback"), &AudioEffectPhaser::set_feedback);
	ClassDB::bind_method(D_METHOD("get_feedback"), &AudioEffectPhaser::get_feedback);
	ClassDB::bind_method(D_METHOD("set_depth"), &AudioEffectPhaser::set_depth);
	ClassDB::bind_method(D_METHOD("get_depth"), &AudioEffectPhaser::get_depth);

	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "range_min_hz", PROPERTY_HINT_RANGE, "10,10000,suffix:Hz"), "set_range_min_hz", "get_range_min_hz");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "range_max_hz", PROPERTY_HINT_RANGE, "10,10000,suffix:Hz"), "set_range_max_hz", "get_range_max_hz");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "rate_hz", PROPERTY_HINT_RANGE, "0.01,20,suffix:Hz"), "set_rate_hz", "get_rate_hz");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "feedback", PROPERTY_HINT_RANGE, "0.1,0.9,0.1"), "set_feedback", "get_feedback");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "depth", PROPERTY_HINT_RANGE, "0.1,4,0.1"), "set_depth", "get_depth");
}
