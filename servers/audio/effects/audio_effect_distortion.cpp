#include "servers/audio/effects/audio_effect_distortion.h"

#include "core/object/class_db.h"
#include "servers/audio/audio_server.h"

#include <cmath>
#include <cstring>

namespace {

// True for zero, subnormals and magnitudes below 2^-111: the filter's decaying
// state is cut there so that it never reaches the slow subnormal range.
inline bool distortion_is_tiny(float p_value) {
	uint32_t bits;
	memcpy(&bits, &p_value, sizeof(bits));
	return (bits & 0x78000000u) == 0;
}

} // namespace

void AudioEffectDistortionInstance::process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) {
	const float *src = (const float *)p_src_frames;
	float *dst = (float *)p_dst_frames;

	const AudioEffectDistortion::Mode mode = effect->mode;
	const float drive_f = effect->drive;
	const double drive = drive_f;

	const float lp_coef = (float)exp(-6.283185307179586 * (double)effect->keep_hf_hz / (double)AudioServer::get_singleton()->get_mix_rate());
	const float lp_keep = 1.0f - lp_coef;
	const float pre = expf(effect->pre_gain * 0.11512925f);
	const float post = expf(effect->post_gain * 0.11512925f);
	const float atan_mult = (float)(pow(10.0, 3.0 * (double)(drive_f * drive_f)) - 1.0 + 0.001);
	const float atan_div = (float)(1.0 / ((double)(1.0f + 8.0f * drive_f) * (double)atanf(atan_mult)));
	const float lofi_mult = (float)pow(2.0, 2.0 + (1.0 - drive) * 14.0);
	const double clip_exp = 1.0001 - drive;
	const float shape_k = (float)((double)(2.0f * drive_f) / (1.00001 - drive));

	const int samples = p_frame_count > 0 ? p_frame_count * 2 : 0;
	for (int i = 0; i < samples; i++) {
		const int ch = i & 1;
		const float sample = src[i];

		float low = lp_keep * sample + lowpass_history[ch] * lp_coef;
		if (distortion_is_tiny(low)) {
			low = 0.0f;
		}
		lowpass_history[ch] = low;

		float a = pre * low;
		switch (mode) {
			case AudioEffectDistortion::MODE_CLIP: {
				const double sign = a < 0.0f ? -1.0 : 1.0;
				a = (float)(sign * pow(fabs((double)a), clip_exp));
				a = a > 1.0f ? 1.0f : (a < -1.0f ? -1.0f : a);
			} break;
			case AudioEffectDistortion::MODE_ATAN: {
				a = atanf(a * atan_mult) * atan_div;
			} break;
			case AudioEffectDistortion::MODE_LOFI: {
				a = (float)(floor((double)(a * lofi_mult) + 0.5) / (double)lofi_mult);
			} break;
			case AudioEffectDistortion::MODE_OVERDRIVE: {
				const double x = (double)a * 0.686306;
				const double z = 1.0 + exp(-0.75 * sqrt(fabs(x)));
				const double ex = exp(x);
				a = (float)((ex - exp(-x * z)) / (ex + 1.0 / ex));
			} break;
			case AudioEffectDistortion::MODE_WAVESHAPE: {
				a = (float)((1.0 + (double)shape_k) * (double)a / (1.0 + (double)(shape_k * fabsf(a))));
			} break;
			default:
				break;
		}

		dst[i] = (sample - low) + post * a;
	}
}

Ref<AudioEffectInstance> AudioEffectDistortion::instantiate() {
	Ref<AudioEffectDistortionInstance> ins;
	ins.instantiate();
	ins->effect = Ref<AudioEffectDistortion>(this);
	return ins;
}

void AudioEffectDistortion::set_mode(Mode p_mode) {
	mode = p_mode;
}

AudioEffectDistortion::Mode AudioEffectDistortion::get_mode() const {
	return mode;
}

void AudioEffectDistortion::set_pre_gain(float p_pre_gain) {
	pre_gain = p_pre_gain;
}

float AudioEffectDistortion::get_pre_gain() const {
	return pre_gain;
}

void AudioEffectDistortion::set_keep_hf_hz(float p_keep_hf_hz) {
	keep_hf_hz = p_keep_hf_hz;
}

float AudioEffectDistortion::get_keep_hf_hz() const {
	return keep_hf_hz;
}

void AudioEffectDistortion::set_drive(float p_drive) {
	drive = p_drive;
}

float AudioEffectDistortion::get_drive() const {
	return drive;
}

void AudioEffectDistortion::set_post_gain(float p_post_gain) {
	post_gain = p_post_gain;
}

float AudioEffectDistortion::get_post_gain() const {
	return post_gain;
}

void AudioEffectDistortion::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_mode", "mode"), &AudioEffectDistortion::set_mode);
	ClassDB::bind_method(D_METHOD("get_mode"), &AudioEffectDistortion::get_mode);
	ClassDB::bind_method(D_METHOD("set_pre_gain", "pre_gain"), &AudioEffectDistortion::set_pre_gain);
	ClassDB::bind_method(D_METHOD("get_pre_gain"), &AudioEffectDistortion::get_pre_gain);
	ClassDB::bind_method(D_METHOD("set_keep_hf_hz", "keep_hf_hz"), &AudioEffectDistortion::set_keep_hf_hz);
	ClassDB::bind_method(D_METHOD("get_keep_hf_hz"), &AudioEffectDistortion::get_keep_hf_hz);
	ClassDB::bind_method(D_METHOD("set_drive", "drive"), &AudioEffectDistortion::set_drive);
	ClassDB::bind_method(D_METHOD("get_drive"), &AudioEffectDistortion::get_drive);
	ClassDB::bind_method(D_METHOD("set_post_gain", "post_gain"), &AudioEffectDistortion::set_post_gain);
	ClassDB::bind_method(D_METHOD("get_post_gain"), &AudioEffectDistortion::get_post_gain);

	ADD_PROPERTY(PropertyInfo(Variant::INT, "mode", PROPERTY_HINT_ENUM, "Clip,ATan,LoFi,Overdrive,Wave Shape"), "set_mode", "get_mode");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "pre_gain", PROPERTY_HINT_RANGE, "-60,60,0.01,suffix:dB"), "set_pre_gain", "get_pre_gain");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "keep_hf_hz", PROPERTY_HINT_RANGE, "1,20500,1,suffix:Hz"), "set_keep_hf_hz", "get_keep_hf_hz");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "drive", PROPERTY_HINT_RANGE, "0,1,0.01"), "set_drive", "get_drive");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "post_gain", PROPERTY_HINT_RANGE, "-80,24,0.01,suffix:dB"), "set_post_gain", "get_post_gain");

	BIND_ENUM_CONSTANT(MODE_CLIP);
	BIND_ENUM_CONSTANT(MODE_ATAN);
	BIND_ENUM_CONSTANT(MODE_LOFI);
	BIND_ENUM_CONSTANT(MODE_OVERDRIVE);
	BIND_ENUM_CONSTANT(MODE_WAVESHAPE);
}
