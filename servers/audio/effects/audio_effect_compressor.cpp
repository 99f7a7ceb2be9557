#include "servers/audio/effects/audio_effect_compressor.h"

#include "core/object/class_db.h"
#include "servers/audio/audio_server.h"

#include <cmath>

void AudioEffectCompressorInstance::process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) {
	AudioServer *server = AudioServer::get_singleton();
	const float mix_rate = server->get_mix_rate();

	const float threshold = expf(effect->threshold * 0.11512925f);
	const float ratio = effect->ratio;
	const float attack = expf(-1.0f / (mix_rate * effect->attack_us / 1000000.0f));
	const float release = expf(-1.0f / (mix_rate * effect->release_ms / 1000.0f));
	const float makeup = expf(effect->gain * 0.11512925f);
	const float mix = effect->mix;

	// The detector reads this bus unless a side-chain bus is named. A name that
	// matches no bus, or a bus without this channel pair, keys from nothing:
	// the detector then sees silence rather than some other bus.
	const AudioFrame *detector = p_src_frames;
	bool detector_silent = false;
	const StringName &sidechain = effect->sidechain;
	if (sidechain != StringName() && channel_index != -1) {
		const int bus = server->get_bus_index(sidechain);
		if (bus >= 0 && channel_index >= 0 && channel_index < server->get_bus_channels(bus)) {
			detector = server->thread_get_channel_mix_buffer(bus, channel_index);
		} else {
			detector = nullptr;
		}
		detector_silent = detector == nullptr;
	}

	for (int i = 0; i < p_frame_count; i++) {
		float over = 0.0f;
		if (!detector_silent) {
			const AudioFrame &d = detector[i];
			const float l = fabsf(d.left);
			const float r = fabsf(d.right);
			const float peak = l > r ? l : r;
			over = logf(peak / threshold) * 8.685889f * 2.081369f;
			if (!(over >= 0.0f)) {
				over = 0.0f;
			}
		}

		if (over > running_db) {
			running_db = over + attack * (running_db - over);
		} else {
			running_db = over + release * (running_db - over);
		}

		const float g = expf((ratio - 1.0f) * running_db / ratio * (-0.11512925f));
		const AudioFrame s = p_src_frames[i];
		p_dst_frames[i] = s * (1.0f - mix) + s * g * makeup * mix;
	}
}

Ref<AudioEffectInstance> AudioEffectCompressor::instantiate() {
	Ref<AudioEffectCompressorInstance> ins;
	ins.instantiate();
	ins->effect = Ref<AudioEffectCompressor>(this);
	ins->running_db = 0.0f;
	ins->channel_index = -1;
	return ins;
}

void AudioEffectCompressor::set_threshold(float p_threshold) {
	threshold = p_threshold;
}

float AudioEffectCompressor::get_threshold() const {
	return threshold;
}

void AudioEffectCompressor::set_ratio(float p_ratio) {
	ratio = p_ratio;
}

float AudioEffectCompressor::get_ratio() const {
	return ratio;
}

void AudioEffectCompressor::set_gain(float p_gain) {
	gain = p_gain;
}

float AudioEffectCompressor::get_gain() const {
	return gain;
}

void AudioEffectCompressor::set_attack_us(float p_attack_us) {
	attack_us = p_attack_us;
}

float AudioEffectCompressor::get_attack_us() const {
	return attack_us;
}

void AudioEffectCompressor::set_release_ms(float p_release_ms) {
	release_ms = p_release_ms;
}

float AudioEffectCompressor::get_release_ms() const {
	return release_ms;
}

void AudioEffectCompressor::set_mix(float p_mix) {
	mix = p_mix;
}

float AudioEffectCompressor::get_mix() const {
	return mix;
}

void AudioEffectCompressor::set_sidechain(const StringName &p_sidechain) {
	// The mixing thread reads the name under the same lock.
	AudioServer *server = AudioServer::get_singleton();
	if (server) {
		server->lock();
	}
	sidechain = p_sidechain;
	if (server) {
		server->unlock();
	}
}

StringName AudioEffectCompressor::get_sidechain() const {
	return sidechain;
}

void AudioEffectCompressor::_validate_property(PropertyInfo &p_property) const {
}

void AudioEffectCompressor::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_threshold", "threshold"), &AudioEffectCompressor::set_threshold);
	ClassDB::bind_method(D_METHOD("get_threshold"), &AudioEffectCompressor::get_threshold);
	ClassDB::bind_method(D_METHOD("set_ratio", "ratio"), &AudioEffectCompressor::set_ratio);
	ClassDB::bind_method(D_METHOD("get_ratio"), &AudioEffectCompressor::get_ratio);
	ClassDB::bind_method(D_METHOD("set_gain", "gain"), &AudioEffectCompressor::set_gain);
	ClassDB::bind_method(D_METHOD("get_gain"), &AudioEffectCompressor::get_gain);
	ClassDB::bind_method(D_METHOD("set_attack_us", "attack_us"), &AudioEffectCompressor::set_attack_us);
	ClassDB::bind_method(D_METHOD("get_attack_us"), &AudioEffectCompressor::get_attack_us);
	ClassDB::bind_method(D_METHOD("set_release_ms", "release_ms"), &AudioEffectCompressor::set_release_ms);
	ClassDB::bind_method(D_METHOD("get_release_ms"), &AudioEffectCompressor::get_release_ms);
	ClassDB::bind_method(D_METHOD("set_mix", "mix"), &AudioEffectCompressor::set_mix);
	ClassDB::bind_method(D_METHOD("get_mix"), &AudioEffectCompressor::get_mix);
	ClassDB::bind_method(D_METHOD("set_sidechain", "sidechain"), &AudioEffectCompressor::set_sidechain);
	ClassDB::bind_method(D_METHOD("get_sidechain"), &AudioEffectCompressor::get_sidechain);

	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "threshold", PROPERTY_HINT_RANGE, "-60,0,0.1"), "set_threshold", "get_threshold");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "ratio", PROPERTY_HINT_RANGE, "1,48,0.1"), "set_ratio", "get_ratio");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "gain", PROPERTY_HINT_RANGE, "-20,20,0.1"), "set_gain", "get_gain");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "attack_us", PROPERTY_HINT_RANGE, String::utf8("20,2000,1,suffix:µs")), "set_attack_us", "get_attack_us");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "release_ms", PROPERTY_HINT_RANGE, "20,2000,1,suffix:ms"), "set_release_ms", "get_release_ms");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "mix", PROPERTY_HINT_RANGE, "0,1,0.01"), "set_mix", "get_mix");
	ADD_PROPERTY(PropertyInfo(Variant::STRING_NAME, "sidechain", PROPERTY_HINT_ENUM), "set_sidechain", "get_sidechain");
}
