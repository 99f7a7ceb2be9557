#include "servers/audio/effects/audio_effect_reverb.h"

#include "core/object/class_db.h"
#include "servers/audio/audio_server.h"

AudioEffectReverbInstance::~AudioEffectReverbInstance() {
	// The filters go with the instance (right, then left); the effect last.
}

void AudioEffectReverbInstance::process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) {
	const AudioEffectReverb *fx = effect.ptr();
	for (ReverbFilter &r : filters) {
		r.set_predelay_msec(fx->predelay_msec);
		r.set_predelay_feedback(fx->predelay_feedback);
		r.set_hpf(fx->hipass);
		r.set_room_size(fx->room_size);
		r.set_damping(fx->damping);
		r.set_spread(fx->spread);
		r.set_wet(fx->wet);
		r.set_dry(fx->dry);
	}

	int offset = 0;
	while (offset < p_frame_count) {
		int n = p_frame_count - offset;
		if (n > ReverbFilter::INPUT_BUFFER_MAX_SIZE) {
			n = ReverbFilter::INPUT_BUFFER_MAX_SIZE;
		}
		const AudioFrame *src = p_src_frames + offset;
		AudioFrame *dst = p_dst_frames + offset;
		for (int i = 0; i < n; i++) {
			mono_in[i] = src[i].left;
		}
		filters[0].process(mono_in, mono_out, n);
		for (int i = 0; i < n; i++) {
			dst[i].left = mono_out[i];
			mono_in[i] = src[i].right;
		}
		filters[1].process(mono_in, mono_out, n);
		for (int i = 0; i < n; i++) {
			dst[i].right = mono_out[i];
		}
		offset += n;
	}
}

Ref<AudioEffectInstance> AudioEffectReverb::instantiate() {
	Ref<AudioEffectReverbInstance> ins;
	ins.instantiate();
	ins->effect = Ref<AudioEffectReverb>(this);
	const float rate = AudioServer::get_singleton()->get_mix_rate();
	ins->filters[0].set_mix_rate(rate);
	ins->filters[0].set_spread_base(0);
	ins->filters[1].set_mix_rate(rate);
	ins->filters[1].set_spread_base(0.000521f);
	return ins;
}

void AudioEffectReverb::set_predelay_msec(float p_msec) {
	predelay_msec = p_msec;
}

float AudioEffectReverb::get_predelay_msec() const {
	return predelay_msec;
}

void AudioEffectReverb::set_predelay_feedback(float p_feedback) {
	if ((double)p_feedback < 0.0) {
		predelay_feedback = 0.0f;
	} else if ((double)p_feedback > 0.98) {
		predelay_feedback = 0.98f;
	} else {
		predelay_feedback = p_feedback;
	}
}

float AudioEffectReverb::get_predelay_feedback() const {
	return predelay_feedback;
}

void AudioEffectReverb::set_room_size(float p_size) {
	room_size = p_size;
}

float AudioEffectReverb::get_room_size() const {
	return room_size;
}

void AudioEffectReverb::set_damping(float p_damping) {
	damping = p_damping;
}

float AudioEffectReverb::get_damping() const {
	return damping;
}

void AudioEffectReverb::set_spread(float p_spread) {
	spread = p_spread;
}

float AudioEffectReverb::get_spread() const {
	return spread;
}

void AudioEffectReverb::set_dry(float p_dry) {
	dry = p_dry;
}

float AudioEffectReverb::get_dry() const {
	return dry;
}

void AudioEffectReverb::set_wet(float p_wet) {
	wet = p_wet;
}

float AudioEffectReverb::get_wet() const {
	return wet;
}

void AudioEffectReverb::set_hpf(float p_hpf) {
	hipass = p_hpf;
}

float AudioEffectReverb::get_hpf() const {
	return hipass;
}

void AudioEffectReverb::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_predelay_msec"), &AudioEffectReverb::set_predelay_msec);
	ClassDB::bind_method(D_METHOD("get_predelay_msec"), &AudioEffectReverb::get_predelay_msec);
	ClassDB::bind_method(D_METHOD("set_predelay_feedback"), &AudioEffectReverb::set_predelay_feedback);
	ClassDB::bind_method(D_METHOD("get_predelay_feedback"), &AudioEffectReverb::get_predelay_feedback);
	ClassDB::bind_method(D_METHOD("set_room_size"), &AudioEffectReverb::set_room_size);
	ClassDB::bind_method(D_METHOD("get_room_size"), &AudioEffectReverb::get_room_size);
	ClassDB::bind_method(D_METHOD("set_damping"), &AudioEffectReverb::set_damping);
	ClassDB::bind_method(D_METHOD("get_damping"), &AudioEffectReverb::get_damping);
	ClassDB::bind_method(D_METHOD("set_spread"), &AudioEffectReverb::set_spread);
	ClassDB::bind_method(D_METHOD("get_spread"), &AudioEffectReverb::get_spread);
	ClassDB::bind_method(D_METHOD("set_dry"), &AudioEffectReverb::set_dry);
	ClassDB::bind_method(D_METHOD("get_dry"), &AudioEffectReverb::get_dry);
	ClassDB::bind_method(D_METHOD("set_wet"), &AudioEffectReverb::set_wet);
	ClassDB::bind_method(D_METHOD("get_wet"), &AudioEffectReverb::get_wet);
	ClassDB::bind_method(D_METHOD("set_hpf"), &AudioEffectReverb::set_hpf);
	ClassDB::bind_method(D_METHOD("get_hpf"), &AudioEffectReverb::get_hpf);

	ADD_GROUP("Predelay", "predelay_");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "predelay_msec", PROPERTY_HINT_RANGE, "20,500,1,suffix:ms"), "set_predelay_msec", "get_predelay_msec");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "predelay_feedback", PROPERTY_HINT_RANGE, "0,0.98,0.01"), "set_predelay_feedback", "get_predelay_feedback");
	ADD_GROUP("", "");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "room_size", PROPERTY_HINT_RANGE, "0,1,0.01"), "set_room_size", "get_room_size");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "damping", PROPERTY_HINT_RANGE, "0,1,0.01"), "set_damping", "get_damping");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "spread", PROPERTY_HINT_RANGE, "0,1,0.01"), "set_spread", "get_spread");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "hipass", PROPERTY_HINT_RANGE, "0,1,0.01"), "set_hpf", "get_hpf");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "dry", PROPERTY_HINT_RANGE, "0,1,0.01"), "set_dry", "get_dry");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "wet", PROPERTY_HINT_RANGE, "0,1,0.01"), "set_wet", "get_wet");
}
