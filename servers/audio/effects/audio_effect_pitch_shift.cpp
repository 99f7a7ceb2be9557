#include "servers/audio/effects/audio_effect_pitch_shift.h"

#include "core/object/class_db.h"
#include "servers/audio/audio_server.h"

#include <cmath>
#include <cstring>

namespace {

constexpr double PITCH_PI = 3.141592653589793;
constexpr double PITCH_TAU = 6.283185307179586;

const int pitch_frame_lengths[AudioEffectPitchShift::FFT_SIZE_MAX] = { 256, 512, 1024, 2048, 4096 };

} // namespace

void fft_radix2(float *p_buffer, int p_points, int p_sign) {
	const int floats = 2 * p_points;
	// Complex value m swaps with the one at m's bit-reversed index; j walks
	// the reversed count alongside m.
	int j = 0;
	for (int m = 1; m < p_points - 1; m++) {
		int bit = p_points >> 1;
		while (j & bit) {
			j ^= bit;
			bit >>= 1;
		}
		j |= bit;
		if (m < j) {
			float *a = p_buffer + 2 * m;
			float *b = p_buffer + 2 * j;
			float t = a[0];
			a[0] = b[0];
			b[0] = t;
			t = a[1];
			a[1] = b[1];
			b[1] = t;
		}
	}
	const int stages = (int)(log((double)p_points) / log(2.0) + 0.5);
	int le = 2;
	for (int stage = 0; stage < stages; stage++) {
		le <<= 1;
		const int half = le >> 1;
		const float angle = (float)(PITCH_PI / (double)(half >> 1));
		const float wr = cosf(angle);
		const float wi = (float)p_sign * sinf(angle);
		float ur = 1.0f;
		float ui = 0.0f;
		for (int j = 0; j < half; j += 2) {
			for (int i = j; i < floats; i += le) {
				float *a = p_buffer + i;
				float *b = a + half;
				const float tr = b[0] * ur - b[1] * ui;
				const float ti = b[0] * ui + b[1] * ur;
				b[0] = a[0] - tr;
				b[1] = a[1] - ti;
				a[0] += tr;
				a[1] += ti;
			}
			const float t = ur * wr - ui * wi;
			ui = ur * wi + ui * wr;
			ur = t;
		}
	}
}

void FFTPitchShifter::PitchShift(float p_pitch, int64_t p_sample_count, int64_t p_frame_size, int64_t p_oversampling, float p_sample_rate, const float *p_input, float *p_output, int p_stride) {
	const int64_t n = p_frame_size;
	// An overlap above the frame length would give a step of 0; the setter
	// refuses such values, and this keeps the step at one sample at least.
	const int64_t over = p_oversampling < 1 ? 1 : (p_oversampling > n ? n : p_oversampling);
	const int64_t step = n / over;
	const int64_t latency = n - step;
	const int64_t half = n / 2;
	const double bin_width = (double)p_sample_rate / (double)n;
	const double expected = PITCH_TAU * (double)step / (double)n;

	if (fifo_pos == 0) {
		fifo_pos = latency;
	}
	if (window_length != n && n <= MAX_FRAME_LENGTH) {
		// The Hann window of this frame length, the same values each frame.
		for (int64_t k = 0; k < n; k++) {
			window[k] = 0.5 - 0.5 * cos(PITCH_TAU * (double)k / (double)n);
		}
		window_length = n;
	}

	for (int64_t i = 0; i < p_sample_count; i++) {
		input_fifo[fifo_pos] = p_input[i * p_stride];
		// Right after the overlap grows, the read position can fall before
		// the output FIFO: those few samples are silent.
		const int64_t read = fifo_pos - latency;
		p_output[i * p_stride] = read >= 0 ? output_fifo[read] : 0.0f;
		fifo_pos++;
		if (fifo_pos < n) {
			continue;
		}
		fifo_pos = latency;

		// Checked before the frame touches the workspace, which holds at
		// most MAX_FRAME_LENGTH points.
		if (n > MAX_FRAME_LENGTH) {
			ERR_PRINT_ONCE("Invalid FFT frame size for PitchShift. This is a bug, please report.");
			return;
		}
		for (int64_t k = 0; k < n; k++) {
			const double w = window[k];
			workspace[2 * k] = (float)(input_fifo[k] * w);
			workspace[2 * k + 1] = 0.0f;
		}
		fft_radix2(workspace, (int)n, -1);

		for (int64_t k = 0; k <= half; k++) {
			const double re = workspace[2 * k];
			const double im = workspace[2 * k + 1];
			const double magnitude = 2.0 * sqrt(re * re + im * im);
			const double phase = atan2(im, re);
			double d = phase - previous_phase[k];
			previous_phase[k] = (float)phase;
			d -= (double)k * expected;
			int64_t q = (int64_t)(d / PITCH_PI);
			if (q >= 0) {
				q += q & 1;
			} else {
				q -= q & 1;
			}
			d -= PITCH_PI * (double)q;
			d = (double)over * d / PITCH_TAU;
			analysis_magn[k] = (float)magnitude;
			analysis_freq[k] = (float)((double)k * bin_width + d * bin_width);
		}

		memset(synthesis_magn, 0, sizeof(float) * n);
		memset(synthesis_freq, 0, sizeof(float) * n);
		for (int64_t k = 0; k <= half; k++) {
			const float x = (float)k * p_pitch;
			if (x < (float)(half + 1)) {
				const int64_t j = (int64_t)x;
				synthesis_magn[j] += analysis_magn[k];
				synthesis_freq[j] = (float)((double)analysis_freq[k] * (double)p_pitch);
			}
		}

		for (int64_t k = 0; k <= half; k++) {
			const double m = synthesis_magn[k];
			double d = ((double)synthesis_freq[k] - (double)k * bin_width) / bin_width;
			d = PITCH_TAU * d / (double)over;
			d += (double)k * expected;
			phase_sum[k] = (float)(phase_sum[k] + d);
			if (!std::isfinite(phase_sum[k])) {
				// A pitch near the float range overflows the phase; a phase
				// that is not finite would stay so and silence the shifter
				// with NaN for good.
				phase_sum[k] = 0.0f;
			}
			const double phi = phase_sum[k];
			workspace[2 * k] = (float)(m * cos(phi));
			workspace[2 * k + 1] = (float)(m * sin(phi));
		}
		for (int64_t k = n + 2; k < 2 * n; k++) {
			workspace[k] = 0.0f;
		}
		fft_radix2(workspace, (int)n, 1);

		const double scale = 2.0 / (double)(half * over);
		for (int64_t k = 0; k < n; k++) {
			const double w = window[k];
			output_accumulator[k] = (float)(output_accumulator[k] + scale * w * workspace[2 * k]);
		}
		if (step >= 1) {
			memcpy(output_fifo, output_accumulator, sizeof(float) * step);
		}
		memmove(output_accumulator, output_accumulator + step, sizeof(float) * n);
		memmove(input_fifo, input_fifo + step, sizeof(float) * latency);
	}
}

AudioEffectPitchShiftInstance::AudioEffectPitchShiftInstance() {
	memset(&left_shifter, 0, sizeof(left_shifter));
	memset(&right_shifter, 0, sizeof(right_shifter));
}

void AudioEffectPitchShiftInstance::process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) {
	const float pitch = effect->pitch_scale;
	const float tolerance = fmaxf(fabsf(pitch) * 0.00001f, 0.00001f);
	if (pitch == 1.0f || fabsf(pitch - 1.0f) < tolerance) {
		for (int i = 0; i < p_frame_count; i++) {
			p_dst_frames[i] = p_src_frames[i];
		}
		return;
	}
	const float rate = AudioServer::get_singleton()->get_mix_rate();
	const int over = effect->oversampling;
	left_shifter.PitchShift(pitch, p_frame_count, frame_size, over, rate, &p_src_frames[0].left, &p_dst_frames[0].left, 2);
	right_shifter.PitchShift(pitch, p_frame_count, frame_size, over, rate, &p_src_frames[0].right, &p_dst_frames[0].right, 2);
}

Ref<AudioEffectInstance> AudioEffectPitchShift::instantiate() {
	Ref<AudioEffectPitchShiftInstance> ins;
	ins.instantiate();
	ins->effect = Ref<AudioEffectPitchShift>(this);
	ins->frame_size = pitch_frame_lengths[fft_size];
	return ins;
}

void AudioEffectPitchShift::set_pitch_scale(float p_pitch_scale) {
	ERR_FAIL_COND(!(p_pitch_scale > 0.0));
	pitch_scale = p_pitch_scale;
}

float AudioEffectPitchShift::get_pitch_scale() const {
	return pitch_scale;
}

void AudioEffectPitchShift::set_oversampling(int p_oversampling) {
	ERR_FAIL_COND(p_oversampling < 4);
	ERR_FAIL_COND(p_oversampling > OVERSAMPLING_MAX);
	oversampling = p_oversampling;
}

int AudioEffectPitchShift::get_oversampling() const {
	return oversampling;
}

void AudioEffectPitchShift::set_fft_size(FFTSize p_fft_size) {
	ERR_FAIL_INDEX((unsigned int)p_fft_size, (unsigned int)FFT_SIZE_MAX);
	fft_size = p_fft_size;
}

AudioEffectPitchShift::FFTSize AudioEffectPitchShift::get_fft_size() const {
	return fft_size;
}

void AudioEffectPitchShift::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_pitch_scale"), &AudioEffectPitchShift::set_pitch_scale);
	ClassDB::bind_method(D_METHOD("get_pitch_scale"), &AudioEffectPitchShift::get_pitch_scale);
	ClassDB::bind_method(D_METHOD("set_oversampling"), &AudioEffectPitchShift::set_oversampling);
	ClassDB::bind_method(D_METHOD("get_oversampling"), &AudioEffectPitchShift::get_oversampling);
	ClassDB::bind_method(D_METHOD("set_fft_size"), &AudioEffectPitchShift::set_fft_size);
	ClassDB::bind_method(D_METHOD("get_fft_size"), &AudioEffectPitchShift::get_fft_size);

	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "pitch_scale", PROPERTY_HINT_RANGE, "0.01,16,0.01"), "set_pitch_scale", "get_pitch_scale");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "oversampling", PROPERTY_HINT_RANGE, "4,32,1"), "set_oversampling", "get_oversampling");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "fft_size", PROPERTY_HINT_ENUM, "256,512,1024,2048,4096"), "set_fft_size", "get_fft_size");

	BIND_ENUM_CONSTANT(FFT_SIZE_256);
	BIND_ENUM_CONSTANT(FFT_SIZE_512);
	BIND_ENUM_CONSTANT(FFT_SIZE_1024);
	BIND_ENUM_CONSTANT(FFT_SIZE_2048);
	BIND_ENUM_CONSTANT(FFT_SIZE_4096);
	BIND_ENUM_CONSTANT(FFT_SIZE_MAX);
}
