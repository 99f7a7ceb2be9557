#pragma once

// A second-order (biquad) filter computed in software. The filter holds the
// parameters and turns them into five normalised coefficients; a Processor
// holds the running state of one signal and filters it sample by sample,
// with fixed coefficients or with coefficients that slide to new values over
// one block. A plain value type: no locking, no allocation.

#include "core/typedefs.h"

class AudioBiquadFilter {
public:
	enum Mode : unsigned int {
		BAND_PASS,
		HIGH_PASS,
		LOW_PASS,
		NOTCH,
		PEAK,
		BAND_LIMIT,
		LOW_SHELF,
		HIGH_SHELF,
	};

	// a1 and a2 carry the sign with which the recurrence adds them.
	struct Coefficients {
		double a1 = 0.0;
		double a2 = 0.0;
		double b0 = 0.0;
		double b1 = 0.0;
		double b2 = 0.0;
	};

	class Processor {
		AudioBiquadFilter *filter = nullptr;
		Coefficients coefs;
		float y1 = 0.0f;
		float y2 = 0.0f;
		float x1 = 0.0f;
		float x2 = 0.0f;
		Coefficients incr_coefs;

	public:
		void set_filter(AudioBiquadFilter *p_filter, bool p_clear_history = true);
		// With a length of 0 the prepared coefficients take effect at once;
		// otherwise they are reached after that many ramped samples.
		void update_coefficients(int p_interp_buffer_len = 0);
		_FORCE_INLINE_ void filter_sample(float &p_sample);
		_FORCE_INLINE_ void filter_sample_ramped(float &p_sample);

		const Coefficients &get_coefficients() const { return coefs; }
		const Coefficients &get_increments() const { return incr_coefs; }
	};

private:
	float cutoff = 5000.0f;
	float resonance = 0.5f;
	float gain = 1.0f;
	float sampling_rate = 44100.0f;
	int stages = 1;
	Mode mode = LOW_PASS;

public:
	void set_mode(Mode p_mode) { mode = p_mode; }
	void set_cutoff(float p_cutoff) { cutoff = p_cutoff; }
	void set_resonance(float p_resonance) { resonance = p_resonance; }
	void set_gain(float p_gain) { gain = p_gain; }
	void set_sampling_rate(float p_srate) { sampling_rate = p_srate; }
	void set_stage_count(int p_stages) { stages = p_stages; }

	void compute_coefficients(Coefficients *p_coefs) const;
};

void AudioBiquadFilter::Processor::filter_sample(float &p_sample) {
	const float x = p_sample;
	const float y = (float)(coefs.b0 * (double)x + coefs.b1 * (double)x1 + coefs.b2 * (double)x2 + coefs.a1 * (double)y1 + coefs.a2 * (double)y2);
	y2 = y1;
	x2 = x1;
	x1 = x;
	y1 = y;
	p_sample = y;
}

void AudioBiquadFilter::Processor::filter_sample_ramped(float &p_sample) {
	filter_sample(p_sample);
	coefs.a1 += incr_coefs.a1;
	coefs.a2 += incr_coefs.a2;
	coefs.b0 += incr_coefs.b0;
	coefs.b1 += incr_coefs.b1;
	coefs.b2 += incr_coefs.b2;
}
