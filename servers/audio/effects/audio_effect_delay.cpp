#include "servers/audio/effects/audio_effect_delay.h"

#include "core/object/class_db.h"
#include "servers/audio/audio_server.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace {

// A delay in milliseconds as whole frames, truncated towards zero; values
// beyond the 32-bit range (or NaN) saturate instead of overflowing.
int32_t delay_frames(float p_ms, float p_mix_rate) {
	const double frames = p_ms / 1000.0 * p_mix_rate;
	if (!(frames == frames)) {
		return 0;
	}
	return (int32_t)std::clamp(frames, -2147483648.0, 2147483647.0);
}

// Zero, subnormals and magnitudes below 2^-111 become exact zeros.
inline float delay_flush(float p_value) {
	uint32_t bits;
	std::memcpy(&bits, &p_value, sizeof(bits));
	return (bits & 0x78000000u) == 0 ? 0.0f : p_value;
}

} // namespace

void AudioEffectDelayInstance::process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) {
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

void AudioEffectDelayInstance::_process_chunk(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) {
	const AudioEffectDelay *fx = effect.ptr();
	const float mix_rate = AudioServer::get_singleton()->get_mix_rate();

	const float tap_1_level_f = fx->tap_1_active ? std::exp(fx->tap_1_level * 0.11512925f) : 0.0f;
	const float tap_2_level_f = fx->tap_2_active ? std::exp(fx->tap_2_level * 0.11512925f) : 0.0f;
	const float feedback_level_f = fx->feedback_active ? std::exp(fx->feedback_level * 0.11512925f) : 0.0f;

	const uint32_t tap_1_delay = (uint32_t)delay_frames(fx->tap_1_delay_ms, mix_rate);
	const uint32_t tap_2_delay = (uint32_t)delay_frames(fx->tap_2_delay_ms, mix_rate);
	// The feedback position runs unmasked up to the feedback delay, so the
	// delay is kept within the line (a negative one gives a single frame).
	const uint32_t line_length = feedback_line.size();
	const int32_t feedback_frames = delay_frames(fx->feedback_delay_ms, mix_rate);
	const uint32_t feedback_delay = feedback_frames < 0 ? 0u : std::min((uint32_t)feedback_frames, line_length);

	const AudioFrame tap1_vol = AudioFrame(std::clamp(1.0f - fx->tap_1_pan, 0.0f, 1.0f), std::clamp(1.0f + fx->tap_1_pan, 0.0f, 1.0f)) * tap_1_level_f;
	const AudioFrame tap2_vol = AudioFrame(std::clamp(1.0f - fx->tap_2_pan, 0.0f, 1.0f), std::clamp(1.0f + fx->tap_2_pan, 0.0f, 1.0f)) * tap_2_level_f;

	const float lpf_c = (float)std::exp(-2.0 * 3.141592653589793 * fx->feedback_lowpass / mix_rate);
	const float lpf_ic = 1.0f - lpf_c;
	const float dry = fx->dry;

	AudioFrame *hist = history.ptr();
	AudioFrame *fb_buf = feedback_line.ptr();

	for (int i = 0; i < p_frame_count; i++) {
		hist[write_pos & history_mask] = p_src_frames[i];

		AudioFrame out = p_src_frames[i] * dry;
		out += hist[(write_pos - tap_1_delay) & history_mask] * tap1_vol;
		out += hist[(write_pos - tap_2_delay) & history_mask] * tap2_vol;
		out += fb_buf[feedback_pos];

		AudioFrame f = out * feedback_level_f * lpf_ic + feedback_state * lpf_c;
		f.left = delay_flush(f.left);
		f.right = delay_flush(f.right);
		feedback_state = f;
		fb_buf[feedback_pos] = f;

		p_dst_frames[i] = out;

		write_pos++;
		feedback_pos++;
		if (feedback_pos >= feedback_delay) {
			feedback_pos = 0;
		}
	}
}

Ref<AudioEffectInstance> AudioEffectDelay::instantiate() {
	Ref<AudioEffectDelayInstance> ins;
	ins.instantiate();
	ins->effect = Ref<AudioEffectDelay>(this);

	// 3.1 s of frames, rounded up to the next power of two.
	const float rate = AudioServer::get_singleton()->get_mix_rate();
	const float needed = rate * 3.1f;
	const uint32_t frames = needed >= 1.0f ? (uint32_t)needed : 0u;
	const uint32_t length = 1u << std::bit_width(frames);
	ins->history_mask = length - 1;
	ins->write_pos = 0;
	ins->history.resize(length);
	ins->feedback_line.resize(length);
	for (uint32_t i = 0; i < length; i++) {
		ins->history[i] = AudioFrame(0, 0);
		ins->feedback_line[i] = AudioFrame(0, 0);
	}
	ins->feedback_pos = 0;
	ins->feedback_state = AudioFrame(0, 0);
	return ins;
}

void AudioEffectDelay::set_dry(float p_dry) {
	dry = p_dry;
}

float AudioEffectDelay::get_dry() {
	return dry;
}

void AudioEffectDelay::set_tap1_active(bool p_active) {
	tap_1_active = p_active;
}

bool AudioEffectDelay::is_tap1_active() const {
	return tap_1_active;
}

void AudioEffectDelay::set_tap1_delay_ms(float p_delay_ms) {
	tap_1_delay_ms = p_delay_ms;
}

float AudioEffectDelay::get_tap1_delay_ms() const {
	return tap_1_delay_ms;
}

void AudioEffectDelay::set_tap1_level_db(float p_level_db) {
	tap_1_level = p_level_db;
}

float AudioEffectDelay::get_tap1_level_db() const {
	return tap_1_level;
}

void AudioEffectDelay::set_tap1_pan(float p_pan) {
	tap_1_pan = p_pan;
}

float AudioEffectDelay::get_tap1_pan() const {
	return tap_1_pan;
}

void AudioEffectDelay::set_tap2_active(bool p_active) {
	tap_2_active = p_active;
}

bool AudioEffectDelay::is_tap2_active() const {
	return tap_2_active;
}

void AudioEffectDelay::set_tap2_delay_ms(float p_delay_ms) {
	tap_2_delay_ms = p_delay_ms;
}

float AudioEffectDelay::get_tap2_delay_ms() const {
	return tap_2_delay_ms;
}

void AudioEffectDelay::set_tap2_level_db(float p_level_db) {
	tap_2_level = p_level_db;
}

float AudioEffectDelay::get_tap2_level_db() const {
	return tap_2_level;
}

void AudioEffectDelay::set_tap2_pan(float p_pan) {
	tap_2_pan = p_pan;
}

float AudioEffectDelay::get_tap2_pan() const {
	return tap_2_pan;
}

void AudioEffectDelay::set_feedback_active(bool p_active) {
	feedback_active = p_active;
}

bool AudioEffectDelay::is_feedback_active() const {
	return feedback_active;
}

void AudioEffectDelay::set_feedback_delay_ms(float p_delay_ms) {
	feedback_delay_ms = p_delay_ms;
}

float AudioEffectDelay::get_feedback_delay_ms() const {
	return feedback_delay_ms;
}

void AudioEffectDelay::set_feedback_level_db(float p_level_db) {
	feedback_level = p_level_db;
}

float AudioEffectDelay::get_feedback_level_db() const {
	return feedback_level;
}

void AudioEffectDelay::set_feedback_lowpass(float p_lowpass) {
	feedback_lowpass = p_lowpass;
}

float AudioEffectDelay::get_feedback_lowpass() const {
	return feedback_lowpass;
}

void AudioEffectDelay::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_dry"), &AudioEffectDelay::set_dry);
	ClassDB::bind_method(D_METHOD("get_dry"), &AudioEffectDelay::get_dry);

	ClassDB::bind_method(D_METHOD("set_tap1_active"), &AudioEffectDelay::set_tap1_active);
	ClassDB::bind_method(D_METHOD("is_tap1_active"), &AudioEffectDelay::is_tap1_active);
	ClassDB::bind_method(D_METHOD("set_tap1_delay_ms"), &AudioEffectDelay::set_tap1_delay_ms);
	ClassDB::bind_method(D_METHOD("get_tap1_delay_ms"), &AudioEffectDelay::get_tap1_delay_ms);
	ClassDB::bind_method(D_METHOD("set_tap1_level_db"), &AudioEffectDelay::set_tap1_level_db);
	ClassDB::bind_method(D_METHOD("get_tap1_level_db"), &AudioEffectDelay::get_tap1_level_db);
	ClassDB::bind_method(D_METHOD("set_tap1_pan"), &AudioEffectDelay::set_tap1_pan);
	ClassDB::bind_method(D_METHOD("get_tap1_pan"), &AudioEffectDelay::get_tap1_pan);

	ClassDB::bind_method(D_METHOD("set_tap2_active"), &AudioEffectDelay::set_tap2_active);
	ClassDB::bind_method(D_METHOD("is_tap2_active"), &AudioEffectDelay::is_tap2_active);
	ClassDB::bind_method(D_METHOD("set_tap2_delay_ms"), &AudioEffectDelay::set_tap2_delay_ms);
	ClassDB::bind_method(D_METHOD("get_tap2_delay_ms"), &AudioEffectDelay::get_tap2_delay_ms);
	ClassDB::bind_method(D_METHOD("set_tap2_level_db"), &AudioEffectDelay::set_tap2_level_db);
	ClassDB::bind_method(D_METHOD("get_tap2_level_db"), &AudioEffectDelay::get_tap2_level_db);
	ClassDB::bind_method(D_METHOD("set_tap2_pan"), &AudioEffectDelay::set_tap2_pan);
	ClassDB::bind_method(D_METHOD("get_tap2_pan"), &AudioEffectDelay::get_tap2_pan);

	ClassDB::bind_method(D_METHOD("set_feedback_active"), &AudioEffectDelay::set_feedback_active);
	ClassDB::bind_method(D_METHOD("is_feedback_active"), &AudioEffectDelay::is_feedback_active);
	ClassDB::bind_method(D_METHOD("set_feedback_delay_ms"), &AudioEffectDelay::set_feedback_delay_ms);
	ClassDB::bind_method(D_METHOD("get_feedback_delay_ms"), &AudioEffectDelay::get_feedback_delay_ms);
	ClassDB::bind_method(D_METHOD("set_feedback_level_db"), &AudioEffectDelay::set_feedback_level_db);
	ClassDB::bind_method(D_METHOD("get_feedback_level_db"), &AudioEffectDelay::get_feedback_level_db);
	ClassDB::bind_method(D_METHOD("set_feedback_lowpass"), &AudioEffectDelay::set_feedback_lowpass);
	ClassDB::bind_method(D_METHOD("get_feedback_lowpass"), &AudioEffectDelay::get_feedback_lowpass);

	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "dry", PROPERTY_HINT_RANGE, "0,1,0.01"), "set_dry", "get_dry");

	ADD_GROUP("Tap 1", "tap1_");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "tap1_active"), "set_tap1_active", "is_tap1_active");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "tap1_delay_ms", PROPERTY_HINT_RANGE, "0,1500,1,suffix:ms"), "set_tap1_delay_ms", "get_tap1_delay_ms");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "tap1_level_db", PROPERTY_HINT_RANGE, "-60,0,0.01,suffix:dB"), "set_tap1_level_db", "get_tap1_level_db");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "tap1_pan", PROPERTY_HINT_RANGE, "-1,1,0.01"), "set_tap1_pan", "get_tap1_pan");

	ADD_GROUP("Tap 2", "tap2_");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "tap2_active"), "set_tap2_active", "is_tap2_active");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "tap2_delay_ms", PROPERTY_HINT_RANGE, "0,1500,1,suffix:ms"), "set_tap2_delay_ms", "get_tap2_delay_ms");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "tap2_level_db", PROPERTY_HINT_RANGE, "-60,0,0.01,suffix:dB"), "set_tap2_level_db", "get_tap2_level_db");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "tap2_pan", PROPERTY_HINT_RANGE, "-1,1,0.01"), "set_tap2_pan", "get_tap2_pan");

	ADD_GROUP("Feedback", "feedback_");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "feedback_active"), "set_feedback_active", "is_feedback_active");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "feedback_delay_ms", PROPERTY_HINT_RANGE, "0,1500,1,suffix:ms"), "set_feedback_delay_ms", "get_feedback_delay_ms");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "feedback_level_db", PROPERTY_HINT_RANGE, "-60,0,0.01,suffix:dB"), "set_feedback_level_db", "get_feedback_level_db");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "feedback_lowpass", PROPERTY_HINT_RANGE, "1,16000,1"), "set_feedback_lowpass", "get_feedback_lowpass");
}
