#include "servers/audio/effects/reverb_filter.h"

#include "core/os/memory.h"

#include <cmath>
#include <cstring>

namespace {

// The Freeverb tunings at 44100 Hz, in seconds.
const float comb_tunings[ReverbFilter::COMB_COUNT] = {
	1116 / 44100.0f,
	1188 / 44100.0f,
	1277 / 44100.0f,
	1356 / 44100.0f,
	1422 / 44100.0f,
	1491 / 44100.0f,
	1557 / 44100.0f,
	1617 / 44100.0f,
};

const float allpass_tunings[ReverbFilter::ALLPASS_COUNT] = {
	225 / 44100.0f,
	341 / 44100.0f,
	441 / 44100.0f,
	556 / 44100.0f,
};

// Zero, subnormals and magnitudes below 2^-111 become 0, so that decaying
// feedback never runs on denormals.
inline float reverb_flush(float p_value) {
	uint32_t bits;
	memcpy(&bits, &p_value, sizeof(bits));
	return (bits & 0x78000000) == 0 ? 0.0f : p_value;
}

float *reverb_alloc_zeroed(int p_count) {
	float *samples = memnew_arr(float, p_count);
	if (samples) {
		memset(samples, 0, sizeof(float) * p_count);
	}
	return samples;
}

} // namespace

ReverbFilter::ReverbFilter() {
	work_buffer = memnew_arr(float, INPUT_BUFFER_MAX_SIZE);
	configure_buffers();
	update_coefficients();
}

ReverbFilter::~ReverbFilter() {
	if (work_buffer) {
		memdelete_arr(work_buffer);
	}
	free_buffers();
}

void ReverbFilter::free_buffers() {
	for (Comb &c : combs) {
		if (c.samples) {
			memdelete_arr(c.samples);
			c.samples = nullptr;
		}
	}
	for (AllPass &a : allpasses) {
		if (a.samples) {
			memdelete_arr(a.samples);
			a.samples = nullptr;
		}
	}
	if (predelay_line) {
		memdelete_arr(predelay_line);
		predelay_line = nullptr;
	}
}

void ReverbFilter::configure_buffers() {
	free_buffers();
	const int spread_frames = (int)lrintf(spread_base * mix_rate);
	for (int i = 0; i < COMB_COUNT; i++) {
		Comb &c = combs[i];
		c.spread_frames = spread_frames;
		c.length = (int)lrintf(mix_rate * comb_tunings[i]) + spread_frames;
		if (c.length < 5) {
			c.length = 5;
		}
		c.samples = reverb_alloc_zeroed(c.length);
		if (!c.samples) {
			c.length = 0; // absent: process leaves it out
		}
		c.cursor = 0;
	}
	for (int i = 0; i < ALLPASS_COUNT; i++) {
		AllPass &a = allpasses[i];
		a.spread_frames = spread_frames;
		a.length = (int)lrintf(mix_rate * allpass_tunings[i]) + spread_frames;
		if (a.length < 5) {
			a.length = 5;
		}
		a.samples = reverb_alloc_zeroed(a.length);
		if (!a.samples) {
			a.length = 0;
		}
		a.cursor = 0;
	}
	predelay_length = (int)((double)mix_rate * 0.5 + 1);
	if (predelay_length > 0) {
		predelay_line = reverb_alloc_zeroed(predelay_length);
	}
	if (!predelay_line) {
		predelay_length = 0;
	}
	predelay_cursor = 0;
}

void ReverbFilter::update_coefficients() {
	float feedback = room_size * 0.28f + 0.7f;
	if (!(feedback >= 0.7f)) {
		feedback = 0.7f;
	} else if (feedback > 0.98f) {
		feedback = 0.98f;
	}
	float e = damping * 0.5f + 0.5f;
	e = e * e;
	const float damp = (float)exp(-6.283185307179586 * 10000.0 * (double)e / (double)mix_rate);
	for (Comb &c : combs) {
		c.feedback = feedback;
		c.damp = damp;
	}
}

int ReverbFilter::usable_length(int p_length, int p_spread_frames) const {
	// A spread above 1 would ask for more than the allocated length and a
	// large negative one for none at all: the cut stays within the line.
	double cut = (1.0 - (double)spread) * (double)p_spread_frames;
	if (!(cut > 0.0)) {
		cut = 0.0;
	} else if (cut > p_length - 1) {
		cut = p_length - 1;
	}
	return p_length - (int)llround(cut);
}

void ReverbFilter::set_room_size(float p_size) {
	room_size = p_size;
	update_coefficients();
}

void ReverbFilter::set_damping(float p_damping) {
	damping = p_damping;
	update_coefficients();
}

void ReverbFilter::set_wet(float p_wet) {
	wet = p_wet;
}

void ReverbFilter::set_dry(float p_dry) {
	dry = p_dry;
}

void ReverbFilter::set_predelay_msec(float p_msec) {
	predelay_msec = p_msec;
}

void ReverbFilter::set_predelay_feedback(float p_feedback) {
	predelay_feedback = p_feedback;
}

void ReverbFilter::set_hpf(float p_hpf) {
	hpf = p_hpf < 0.0f ? 0.0f : (p_hpf > 1.0f ? 1.0f : p_hpf);
}

void ReverbFilter::set_spread(float p_spread) {
	spread = p_spread;
}

void ReverbFilter::set_mix_rate(float p_rate) {
	mix_rate = p_rate;
	configure_buffers();
}

void ReverbFilter::set_spread_base(float p_seconds) {
	spread_base = p_seconds;
	configure_buffers();
}

void ReverbFilter::process(const float *p_src, float *p_dst, int p_frames) {
	if (p_frames > INPUT_BUFFER_MAX_SIZE) {
		p_frames = INPUT_BUFFER_MAX_SIZE;
	}
	if (p_frames < 1) {
		return;
	}
	if (!work_buffer || predelay_length < 1) {
		// Without its buffers the filter passes the dry signal alone.
		for (int i = 0; i < p_frames; i++) {
			p_dst[i] = p_src[i] * dry;
		}
		return;
	}

	// Pre-delay in frames, at least 10 and inside the line (a NaN gives 10).
	double predelay = (double)predelay_msec / 1000.0 * (double)mix_rate;
	if (!(predelay >= 10.0)) {
		predelay = 10.0;
	}
	if (predelay > predelay_length - 1) {
		predelay = predelay_length - 1;
	}
	const int predelay_frames = (int)llround(predelay);

	for (int i = 0; i < p_frames; i++) {
		if (predelay_cursor >= predelay_length) {
			predelay_cursor = 0;
		}
		int read = predelay_cursor - predelay_frames;
		while (read < 0) {
			read += predelay_length;
		}
		const float v = reverb_flush(predelay_line[read] * predelay_feedback + p_src[i]);
		predelay_line[predelay_cursor] = v;
		work_buffer[i] = v;
		p_dst[i] = 0;
		predelay_cursor++;
	}

	if (hpf > 0) {
		const float x = (float)exp(-6.283185307179586 * 6000.0 * (double)hpf / (double)mix_rate);
		const float a0 = (float)((1.0 + x) * 0.5);
		const float a1 = (float)((1.0 + x) * -0.5);
		const float b1 = x;
		for (int i = 0; i < p_frames; i++) {
			const float in = work_buffer[i];
			const float y = a0 * in + a1 * highpass_prev_in + b1 * highpass_prev_out;
			highpass_prev_in = in;
			highpass_prev_out = y;
			work_buffer[i] = y;
		}
	}

	for (Comb &c : combs) {
		if (!c.samples) {
			continue;
		}
		const int usable = usable_length(c.length, c.spread_frames);
		for (int i = 0; i < p_frames; i++) {
			if (c.cursor >= usable) {
				c.cursor = 0;
			}
			const float out = reverb_flush(c.samples[c.cursor] * c.feedback);
			c.damp_state = (1.0f - c.damp) * out + c.damp * c.damp_state;
			c.samples[c.cursor] = work_buffer[i] + c.damp_state;
			p_dst[i] += c.damp_state;
			c.cursor++;
		}
	}

	for (AllPass &a : allpasses) {
		if (!a.samples) {
			continue;
		}
		const int usable = usable_length(a.length, a.spread_frames);
		for (int i = 0; i < p_frames; i++) {
			if (a.cursor >= usable) {
				a.cursor = 0;
			}
			const float aux = a.samples[a.cursor];
			const float t = reverb_flush(aux * 0.7f + p_dst[i]);
			a.samples[a.cursor] = t;
			p_dst[i] = aux - t * 0.7f;
			a.cursor++;
		}
	}

	for (int i = 0; i < p_frames; i++) {
		p_dst[i] = p_dst[i] * wet * 0.6f + p_src[i] * dry;
	}
}
