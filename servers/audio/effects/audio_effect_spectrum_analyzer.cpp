#include "servers/audio/effects/audio_effect_spectrum_analyzer.h"

#include "core/object/class_db.h"
#include "core/os/os.h"
#include "servers/audio/audio_server.h"
#include "servers/audio/effects/audio_effect_pitch_shift.h"

#include <cmath>
#include <cstring>

namespace {

const int spectrum_frame_sizes[AudioEffectSpectrumAnalyzer::FFT_SIZE_MAX] = { 256, 512, 1024, 2048, 4096 };

} // namespace

AudioEffectSpectrumAnalyzerInstance::~AudioEffectSpectrumAnalyzerInstance() {
	if (magnitude_history) {
		for (int i = 0; i < history_count; i++) {
			if (magnitude_history[i]) {
				memdelete_arr(magnitude_history[i]);
			}
		}
		memdelete_arr(magnitude_history);
	}
	if (capture_buffer) {
		memdelete_arr(capture_buffer);
	}
}

void AudioEffectSpectrumAnalyzerInstance::process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) {
	const uint64_t now = OS::get_singleton()->get_ticks_usec();
	for (int i = 0; i < p_frame_count; i++) {
		p_dst_frames[i] = p_src_frames[i];
	}
	if (!capture_buffer || !magnitude_history) {
		return;
	}

	const int f = frame_size;
	const int window_frames = 2 * f;
	float *left = capture_buffer;
	float *right = capture_buffer + 4 * f;
	const AudioFrame *src = p_src_frames;
	int remaining = p_frame_count;
	while (remaining > 0) {
		int n = window_frames - capture_pos;
		if (n > remaining) {
			n = remaining;
		}
		for (int i = 0; i < n; i++) {
			const int p = capture_pos;
			// The window's period is F while a transform covers 2F frames.
			const float w = (float)(0.5 - 0.5 * cos((6.283185307179586 / (double)f) * (double)p));
			left[2 * p] = src[i].left * w;
			left[2 * p + 1] = 0.0f;
			right[2 * p] = src[i].right * w;
			right[2 * p + 1] = 0.0f;
			capture_pos++;
		}
		src += n;
		remaining -= n;

		if (capture_pos == window_frames) {
			fft_radix2(left, window_frames, -1);
			fft_radix2(right, window_frames, -1);
			const int next = (history_pos.load(std::memory_order_relaxed) + 1) % history_count;
			AudioFrame *slot = magnitude_history[next];
			const float scale = (float)f;
			for (int b = 0; b < f; b++) {
				const float lr = left[2 * b];
				const float li = left[2 * b + 1];
				const float rr = right[2 * b];
				const float ri = right[2 * b + 1];
				slot[b] = AudioFrame(sqrtf(lr * lr + li * li) / scale, sqrtf(rr * rr + ri * ri) / scale);
			}
			history_pos.store(next, std::memory_order_release);
			capture_pos = 0;
		}
	}
	const float waiting = (float)capture_pos / mix_rate;
	last_capture_time.store(now - (uint64_t)((double)waiting * 1000000.0), std::memory_order_release);
}

Vector2 AudioEffectSpectrumAnalyzerInstance::get_magnitude_for_frequency_range(float p_begin, float p_end, MagnitudeMode p_mode) const {
	const uint64_t captured = last_capture_time.load(std::memory_order_acquire);
	if (captured == 0 || !magnitude_history) {
		return Vector2();
	}
	const uint64_t now = OS::get_singleton()->get_ticks_usec();
	float age = (float)((double)(now - captured) / 1000000.0 + (double)effect->tap_back_pos);
	age = (float)((double)age - AudioServer::get_singleton()->get_output_latency());

	// A spectrum is stored every 2F frames, so each slot back is that much older.
	const float slot_time = (float)(2 * frame_size) / mix_rate;
	int slot = history_pos.load(std::memory_order_acquire);
	int steps = 0;
	while (age > slot_time && steps < history_count) {
		age -= slot_time;
		slot = (slot > 0 ? slot : history_count) - 1;
		steps++;
	}

	const double nyquist = (double)mix_rate * 0.5;
	const auto to_bin = [&](float p_hz) {
		const double bin = (double)(p_hz * (float)frame_size) / nyquist;
		if (!(bin > 0.0)) {
			return 0;
		}
		if (bin > frame_size - 1) {
			return frame_size - 1;
		}
		return (int)bin;
	};
	int begin = to_bin(p_begin);
	int end = to_bin(p_end);
	if (begin > end) {
		const int t = begin;
		begin = end;
		end = t;
	}

	const AudioFrame *r = magnitude_history[slot];
	if (p_mode == MAGNITUDE_AVERAGE) {
		Vector2 sum;
		for (int i = begin; i <= end; i++) {
			sum.x += r[i].left;
			sum.y += r[i].right;
		}
		return sum / (float)(end - begin + 1);
	}
	Vector2 peak;
	for (int i = begin; i <= end; i++) {
		peak.x = MAX(peak.x, r[i].left);
		peak.y = MAX(peak.y, r[i].right);
	}
	return peak;
}

void AudioEffectSpectrumAnalyzerInstance::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_magnitude_for_frequency_range"), &AudioEffectSpectrumAnalyzerInstance::get_magnitude_for_frequency_range, DEFVAL(MAGNITUDE_MAX));
	BIND_ENUM_CONSTANT(MAGNITUDE_AVERAGE);
	BIND_ENUM_CONSTANT(MAGNITUDE_MAX);
}

Ref<AudioEffectInstance> AudioEffectSpectrumAnalyzer::instantiate() {
	Ref<AudioEffectSpectrumAnalyzerInstance> ins;
	ins.instantiate();
	ins->effect = Ref<AudioEffectSpectrumAnalyzer>(this);
	const int f = spectrum_frame_sizes[fft_size];
	ins->frame_size = f;
	ins->mix_rate = AudioServer::get_singleton()->get_mix_rate();

	// A negative or NaN length keeps one slot; a huge one is held to the maximum.
	float seconds = buffer_length;
	if (!(seconds > 0.0f)) {
		seconds = 0.0f;
	} else if (seconds > BUFFER_LENGTH_MAX) {
		seconds = BUFFER_LENGTH_MAX;
	}
	int count = (int)(seconds / ((float)f / ins->mix_rate) + 1.0f);
	if (count < 1) {
		count = 1;
	}
	ins->history_count = count;
	ins->history_pos = 0;
	ins->last_capture_time = 0;

	ins->magnitude_history = memnew_arr(AudioFrame *, count);
	ERR_FAIL_NULL_V(ins->magnitude_history, Ref<AudioEffectInstance>());
	for (int i = 0; i < count; i++) {
		ins->magnitude_history[i] = memnew_arr(AudioFrame, f);
		if (!ins->magnitude_history[i]) {
			ins->history_count = i; // the destructor frees what was made
			ERR_FAIL_V(Ref<AudioEffectInstance>());
		}
		for (int b = 0; b < f; b++) {
			ins->magnitude_history[i][b] = AudioFrame(0, 0);
		}
	}
	ins->capture_buffer = memnew_arr(float, 8 * f);
	ERR_FAIL_NULL_V(ins->capture_buffer, Ref<AudioEffectInstance>());
	memset(ins->capture_buffer, 0, sizeof(float) * 8 * f);
	ins->capture_pos = 0;
	return ins;
}

void AudioEffectSpectrumAnalyzer::set_buffer_length(float p_seconds) {
	buffer_length = p_seconds;
}

float AudioEffectSpectrumAnalyzer::get_buffer_length() const {
	return buffer_length;
}

void AudioEffectSpectrumAnalyzer::set_tap_back_pos(float p_seconds) {
	tap_back_pos = p_seconds;
}

float AudioEffectSpectrumAnalyzer::get_tap_back_pos() const {
	return tap_back_pos;
}

void AudioEffectSpectrumAnalyzer::set_fft_size(FFTSize p_fft_size) {
	ERR_FAIL_INDEX((unsigned int)p_fft_size, (unsigned int)FFT_SIZE_MAX);
	fft_size = p_fft_size;
}

AudioEffectSpectrumAnalyzer::FFTSize AudioEffectSpectrumAnalyzer::get_fft_size() const {
	return fft_size;
}

void AudioEffectSpectrumAnalyzer::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_buffer_length"), &AudioEffectSpectrumAnalyzer::set_buffer_length);
	ClassDB::bind_method(D_METHOD("get_buffer_length"), &AudioEffectSpectrumAnalyzer::get_buffer_length);
	ClassDB::bind_method(D_METHOD("set_tap_back_pos"), &AudioEffectSpectrumAnalyzer::set_tap_back_pos);
	ClassDB::bind_method(D_METHOD("get_tap_back_pos"), &AudioEffectSpectrumAnalyzer::get_tap_back_pos);
	ClassDB::bind_method(D_METHOD("set_fft_size"), &AudioEffectSpectrumAnalyzer::set_fft_size);
	ClassDB::bind_method(D_METHOD("get_fft_size"), &AudioEffectSpectrumAnalyzer::get_fft_size);

	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "buffer_length", PROPERTY_HINT_RANGE, "0.1,4,0.1,suffix:s"), "set_buffer_length", "get_buffer_length");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "tap_back_pos", PROPERTY_HINT_RANGE, "0.1,4,0.1"), "set_tap_back_pos", "get_tap_back_pos");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "fft_size", PROPERTY_HINT_ENUM, "256,512,1024,2048,4096"), "set_fft_size", "get_fft_size");

	BIND_ENUM_CONSTANT(FFT_SIZE_256);
	BIND_ENUM_CONSTANT(FFT_SIZE_512);
	BIND_ENUM_CONSTANT(FFT_SIZE_1024);
	BIND_ENUM_CONSTANT(FFT_SIZE_2048);
	BIND_ENUM_CONSTANT(FFT_SIZE_4096);
	BIND_ENUM_CONSTANT(FFT_SIZE_MAX);
}
