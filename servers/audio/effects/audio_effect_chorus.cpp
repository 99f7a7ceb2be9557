#include "servers/audio/effects/audio_effect_chorus.h"

#include "core/object/class_db.h"
#include "servers/audio/audio_server.h"

#include <algorithm>
#include <bit>
#include <cmath>

void AudioEffectChorusInstance::process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) {
	// Blocks of at most 256 frames, each written into the history in full
	// before any voice reads it.
	constexpr int block = 256;
	int todo = p_frame_count;
	while (todo > 0) {
		const int n = std::min(todo, block);
		_process_chunk(p_src_frames, p_dst_frames, n);
		p_src_frames += n;
		p_dst_frames += n;
		todo -= n;
	}
}

void AudioEffectChorusInstance::_process_chunk(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) {
	const AudioEffectChorus *fx = effect.ptr();
	AudioFrame *hist = history.ptr();
	const float dry = fx->dry;
	for (int i = 0; i < p_frame_count; i++) {
		hist[(write_pos + i) & history_mask] = p_src_frames[i];
		p_dst_frames[i] = p_src_frames[i] * dry;
	}

	const float mix_rate = AudioServer::get_singleton()->get_mix_rate();

	for (int vc = 0; vc < fx->voice_count && vc < AudioEffectChorus::MAX_VOICES; vc++) {
		const AudioEffectChorus::Voice v = fx->voice[vc];

		// Delays and depths beyond 2^30 frames (only reachable from scripts)
		// are held there, so every conversion to an integer stays defined;
		// all reads are masked whatever the values.
		constexpr double limit = 1073741824.0;
		const double delay_f = std::clamp((double)(float)(v.delay_ms / 1000.0 * mix_rate), -limit, limit);
		uint32_t delay_frames = (uint32_t)(int32_t)std::lround(delay_f);
		const float max_depth_frames = (float)std::clamp(v.depth_ms / 1000.0 * mix_rate, -limit, limit);
		const uint32_t guarded = (uint32_t)((int)max_depth_frames + 10);
		if (guarded > delay_frames) {
			delay_frames = guarded;
		}

		if (v.cutoff_hz == 0.0f) {
			continue;
		}

		const double cycles_to_mix = (double)((float)p_frame_count / mix_rate) * v.rate_hz;
		const uint64_t increment = (uint64_t)std::llround(cycles_to_mix / (double)p_frame_count * 65536.0);

		const float vol = fx->wet * std::exp(v.level_db * 0.11512925f);
		const float vol_l = std::clamp(1.0f - v.pan, 0.0f, 1.0f) * vol;
		const float vol_r = std::clamp(1.0f + v.pan, 0.0f, 1.0f) * vol;

		const float tau = (float)std::exp(-2.0 * 3.141592653589793 * v.cutoff_hz / mix_rate);
		float a = tau;
		float c = 1.0f - tau;
		if (v.cutoff_hz >= 16000.0f) {
			a = 0.0f;
			c = 1.0f;
		}

		uint32_t read_pos = write_pos - delay_frames;
		uint64_t cycles = lfo_cycles[vc];
		AudioFrame h = filter_state[vc];
		for (int i = 0; i < p_frame_count; i++) {
			const double phase = (double)(cycles & 0xFFFF) / 65536.0;
			const float wave_delay = (float)(std::sin(phase * 2.0 * 3.141592653589793) * max_depth_frames);
			const int wave_delay_i = (int)std::floor(wave_delay);
			const float frac = wave_delay - (float)wave_delay_i;

			const AudioFrame s0 = hist[(read_pos - (uint32_t)wave_delay_i) & history_mask];
			const AudioFrame s1 = hist[(read_pos - (uint32_t)wave_delay_i - 1) & history_mask];
			const AudioFrame x = s0 + (s1 - s0) * frac;

			h = h * a + x * c;
			p_dst_frames[i].left += h.left * vol_l;
			p_dst_frames[i].right += h.right * vol_r;

			read_pos++;
			cycles += increment;
		}
		filter_state[vc] = h;
		lfo_cycles[vc] += (uint64_t)(int64_t)(int32_t)std::lroundf((float)(cycles_to_mix * 65536.0));
	}

	write_pos += (uint32_t)p_frame_count;
}

void AudioEffectChorus::set_voice_count(int p_voices) {
	ERR_FAIL_COND(p_voices < 1 || p_voices > MAX_VOICES);
	voice_count = p_voices;
}

int AudioEffectChorus::get_voice_count() const {
	return voice_count;
}

void AudioEffectChorus::set_voice_delay_ms(int p_voice, float p_delay_ms) {
	ERR_FAIL_INDEX(p_voice, MAX_VOICES);
	voice[p_voice].delay_ms = p_delay_ms;
}

float AudioEffectChorus::get_voice_delay_ms(int p_voice) const {
	ERR_FAIL_INDEX_V(p_voice, MAX_VOICES, 0.0f);
	return voice[p_voice].delay_ms;
}

void AudioEffectChorus::set_voice_rate_hz(int p_voice, float p_rate_hz) {
	ERR_FAIL_INDEX(p_voice, MAX_VOICES);
	voice[p_voice].rate_hz = p_rate_hz;
}

float AudioEffectChorus::get_voice_rate_hz(int p_voice) const {
	ERR_FAIL_INDEX_V(p_voice, MAX_VOICES, 0.0f);
	return voice[p_voice].rate_hz;
}

void AudioEffectChorus::set_voice_depth_ms(int p_voice, float p_depth_ms) {
	ERR_FAIL_INDEX(p_voice, MAX_VOICES);
	voice[p_voice].depth_ms = p_depth_ms;
}

float AudioEffectChorus::get_voice_depth_ms(int p_voice) const {
	ERR_FAIL_INDEX_V(p_voice, MAX_VOICES, 0.0f);
	return voice[p_voice].depth_ms;
}

void AudioEffectChorus::set_voice_level_db(int p_voice, float p_level_db) {
	ERR_FAIL_INDEX(p_voice, MAX_VOICES);
	voice[p_voice].level_db = p_level_db;
}

float AudioEffectChorus::get_voice_level_db(int p_voice) const {
	ERR_FAIL_INDEX_V(p_voice, MAX_VOICES, 0.0f);
	return voice[p_voice].level_db;
}

void AudioEffectChorus::set_voice_cutoff_hz(int p_voice, float p_cutoff_hz) {
	ERR_FAIL_INDEX(p_voice, MAX_VOICES);
	voice[p_voice].cutoff_hz = p_cutoff_hz;
}

float AudioEffectChorus::get_voice_cutoff_hz(int p_voice) const {
	ERR_FAIL_INDEX_V(p_voice, MAX_VOICES, 0.0f);
	return voice[p_voice].cutoff_hz;
}

void AudioEffectChorus::set_voice_pan(int p_voice, float p_pan) {
	ERR_FAIL_INDEX(p_voice, MAX_VOICES);
	voice[p_voice].pan = p_pan;
}

float AudioEffectChorus::get_voice_pan(int p_voice) const {
	ERR_FAIL_INDEX_V(p_voice, MAX_VOICES, 0.0f);
	return voice[p_voice].pan;
}

void AudioEffectChorus::set_wet(float p_amount) {
	wet = p_amount;
}

float AudioEffectChorus::get_wet() const {
	return wet;
}

void AudioEffectChorus::set_dry(float p_amount) {
	dry = p_amount;
}

float AudioEffectChorus::get_dry() const {
	return dry;
}

Ref<AudioEffectInstance> AudioEffectChorus::instantiate() {
	Ref<AudioEffectChorusInstance> ins;
	ins.instantiate();
	ins->effect = Ref<AudioEffectChorus>(this);
	for (int i = 0; i < MAX_VOICES; i++) {
		ins->filter_state[i] = AudioFrame(0, 0);
		ins->lfo_cycles[i] = 0;
	}
	// 240 ms of frames, rounded up to the next power of two.
	const float rate = AudioServer::get_singleton()->get_mix_rate();
	const float needed = rate * 0.24f;
	const uint32_t frames = needed >= 1.0f ? (uint32_t)needed : 0u;
	const uint32_t length = 1u << std::bit_width(frames);
	ins->history_mask = length - 1;
	ins->write_pos = 0;
	ins->history.resize(length);
	for (uint32_t i = 0; i < length; i++) {
		ins->history[i] = AudioFrame(0, 0);
	}
	return ins;
}

void AudioEffectChorus::_validate_property(PropertyInfo &p_property) const {
	const String name = p_property.name;
	if (!name.begins_with("voice/")) {
		return;
	}
	const int number = name.get_slice("/", 1).to_int();
	if (number > voice_count) {
		p_property.usage = PROPERTY_USAGE_NONE;
	}
}

void AudioEffectChorus::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_voice_count"), &AudioEffectChorus::set_voice_count);
	ClassDB::bind_method(D_METHOD("get_voice_count"), &AudioEffectChorus::get_voice_count);
	ClassDB::bind_method(D_METHOD("set_voice_delay_ms"), &AudioEffectChorus::set_voice_delay_ms);
	ClassDB::bind_method(D_METHOD("get_voice_delay_ms"), &AudioEffectChorus::get_voice_delay_ms);
	ClassDB::bind_method(D_METHOD("set_voice_rate_hz"), &AudioEffectChorus::set_voice_rate_hz);
	ClassDB::bind_method(D_METHOD("get_voice_rate_hz"), &AudioEffectChorus::get_voice_rate_hz);
	ClassDB::bind_method(D_METHOD("set_voice_depth_ms"), &AudioEffectChorus::set_voice_depth_ms);
	ClassDB::bind_method(D_METHOD("get_voice_depth_ms"), &AudioEffectChorus::get_voice_depth_ms);
	ClassDB::bind_method(D_METHOD("set_voice_level_db"), &AudioEffectChorus::set_voice_level_db);
	ClassDB::bind_method(D_METHOD("get_voice_level_db"), &AudioEffectChorus::get_voice_level_db);
	ClassDB::bind_method(D_METHOD("set_voice_cutoff_hz"), &AudioEffectChorus::set_voice_cutoff_hz);
	ClassDB::bind_method(D_METHOD("get_voice_cutoff_hz"), &AudioEffectChorus::get_voice_cutoff_hz);
	ClassDB::bind_method(D_METHOD("set_voice_pan"), &AudioEffectChorus::set_voice_pan);
	ClassDB::bind_method(D_METHOD("get_voice_pan"), &AudioEffectChorus::get_voice_pan);
	ClassDB::bind_method(D_METHOD("set_wet"), &AudioEffectChorus::set_wet);
	ClassDB::bind_method(D_METHOD("get_wet"), &AudioEffectChorus::get_wet);
	ClassDB::bind_method(D_METHOD("set_dry"), &AudioEffectChorus::set_dry);
	ClassDB::bind_method(D_METHOD("get_dry"), &AudioEffectChorus::get_dry);

	ADD_PROPERTY(PropertyInfo(Variant::INT, "voice_count", PROPERTY_HINT_RANGE, "1,4,1", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_UPDATE_ALL_IF_MODIFIED), "set_voice_count", "get_voice_count");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "dry", PROPERTY_HINT_RANGE, "0,1,0.01"), "set_dry", "get_dry");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "wet", PROPERTY_HINT_RANGE, "0,1,0.01"), "set_wet", "get_wet");

	for (int i = 0; i < MAX_VOICES; i++) {
		const String prefix = "voice/" + String::num_int64(i + 1) + "/";
		ADD_PROPERTYI(PropertyInfo(Variant::FLOAT, prefix + "delay_ms", PROPERTY_HINT_RANGE, "0,50,0.01,suffix:ms"), "set_voice_delay_ms", "get_voice_delay_ms", i);
		ADD_PROPERTYI(PropertyInfo(Variant::FLOAT, prefix + "rate_hz", PROPERTY_HINT_RANGE, "0.1,20,0.1,suffix:Hz"), "set_voice_rate_hz", "get_voice_rate_hz", i);
		ADD_PROPERTYI(PropertyInfo(Variant::FLOAT, prefix + "depth_ms", PROPERTY_HINT_RANGE, "0,20,0.01,suffix:ms"), "set_voice_depth_ms", "get_voice_depth_ms", i);
		ADD_PROPERTYI(PropertyInfo(Variant::FLOAT, prefix + "level_db", PROPERTY_HINT_RANGE, "-60,24,0.1,suffix:dB"), "set_voice_level_db", "get_voice_level_db", i);
		ADD_PROPERTYI(PropertyInfo(Variant::FLOAT, prefix + "cutoff_hz", PROPERTY_HINT_RANGE, "1,20500,1,suffix:Hz"), "set_voice_cutoff_hz", "get_voice_cutoff_hz", i);
		ADD_PROPERTYI(PropertyInfo(Variant::FLOAT, prefix + "pan", PROPERTY_HINT_RANGE, "-1,1,0.01"), "set_voice_pan", "get_voice_pan", i);
	}
}

AudioEffectChorus::AudioEffectChorus() {
	voice[0] = { 15.0f, 0.8f, 2.0f, 0.0f, 8000.0f, -0.5f };
	voice[1] = { 20.0f, 1.2f, 3.0f, 0.0f, 8000.0f, 0.5f };
	voice[2] = { 12.0f, 1.0f, 0.0f, 0.0f, 16000.0f, 0.0f };
	voice[3] = { 12.0f, 1.0f, 0.0f, 0.0f, 16000.0f, 0.0f };
}
