#include "servers/audio/audio_biquad_filter.h"

#include <cmath>

namespace {

constexpr double TAU = 6.283185307179586;
constexpr double LN2 = 0.6931471805599453;
constexpr double HALF_LN2 = 0.34657359027997264;

} // namespace

void AudioBiquadFilter::compute_coefficients(Coefficients *p_coefs) const {
	double b0 = 0.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0, a0 = 1.0;

	if (mode == BAND_LIMIT) {
		// A band between resonance and cutoff (both in Hz).
		const float centre = (cutoff + resonance) / 2.0f;
		const double bandwidth = (std::log((double)centre) - std::log((double)resonance)) / LN2;
		const double w = TAU * (double)centre / (double)sampling_rate;
		const double alpha = std::sin(w) * std::sinh(HALF_LN2 * bandwidth * w / std::sin(w));
		b0 = alpha;
		b1 = 0.0;
		b2 = -alpha;
		a1 = -2.0 * std::cos(w);
		a2 = 1.0 - alpha;
		a0 = 1.0 + alpha;
	} else {
		const float limit = (float)(int)(sampling_rate * 0.5f + 512.0f);
		float final_cutoff = cutoff > limit ? limit : cutoff;
		if (final_cutoff <= 1.0f) {
			final_cutoff = 1.0f;
		}

		const double omega = TAU * (double)final_cutoff / (double)sampling_rate;
		const double sin_v = std::sin(omega);
		const double cos_v = std::cos(omega);

		double Q = resonance;
		if (Q <= 0.0) {
			Q = 0.0001;
		}
		if (mode == BAND_PASS) {
			Q *= 2.0;
		} else if (mode == PEAK) {
			Q *= 3.0;
		}

		double tmpgain = gain;
		if (tmpgain < 0.001) {
			tmpgain = 0.001;
		}

		if (stages > 1) {
			if (Q > 1.0) {
				Q = std::pow(Q, 1.0 / stages);
			}
			tmpgain = std::pow(tmpgain, 1.0 / (stages + 1));
		}

		const double alpha = sin_v / (2.0 * Q);
		a0 = 1.0 + alpha;

		switch (mode) {
			case BAND_PASS: {
				b0 = alpha * std::sqrt(Q + 1.0);
				b1 = 0.0;
				b2 = -alpha * std::sqrt(Q + 1.0);
				a1 = -2.0 * cos_v;
				a2 = 1.0 - alpha;
			} break;
			case HIGH_PASS: {
				b0 = (1.0 + cos_v) / 2.0;
				b1 = -(1.0 + cos_v);
				b2 = (1.0 + cos_v) / 2.0;
				a1 = -2.0 * cos_v;
				a2 = 1.0 - alpha;
			} break;
			case LOW_PASS: {
				b0 = (1.0 - cos_v) / 2.0;
				b1 = 1.0 - cos_v;
				b2 = (1.0 - cos_v) / 2.0;
				a1 = -2.0 * cos_v;
				a2 = 1.0 - alpha;
			} break;
			case NOTCH: {
				b0 = 1.0;
				b1 = -2.0 * cos_v;
				b2 = 1.0;
				a1 = -2.0 * cos_v;
				a2 = 1.0 - alpha;
			} break;
			case PEAK: {
				b0 = 1.0 + alpha * tmpgain;
				b1 = -2.0 * cos_v;
				b2 = 1.0 - alpha * tmpgain;
				a1 = -2.0 * cos_v;
				a2 = 1.0 - alpha / tmpgain;
			} break;
			case LOW_SHELF: {
				const double tmpq = Q > 0.0 ? std::sqrt(Q) : 0.001;
				const double beta = std::sqrt(tmpgain) / tmpq;
				const double g = tmpgain;
				a0 = (g + 1.0) + (g - 1.0) * cos_v + beta * sin_v;
				b0 = g * ((g + 1.0) - (g - 1.0) * cos_v + beta * sin_v);
				b1 = 2.0 * g * ((g - 1.0) - (g + 1.0) * cos_v);
				b2 = g * ((g + 1.0) - (g - 1.0) * cos_v - beta * sin_v);
				a1 = -2.0 * ((g - 1.0) + (g + 1.0) * cos_v);
				a2 = (g + 1.0) + (g - 1.0) * cos_v - beta * sin_v;
			} break;
			case HIGH_SHELF: {
				const double tmpq = Q > 0.0 ? std::sqrt(Q) : 0.001;
				const double beta = std::sqrt(tmpgain) / tmpq;
				const double g = tmpgain;
				a0 = (g + 1.0) - (g - 1.0) * cos_v + beta * sin_v;
				b0 = g * ((g + 1.0) + (g - 1.0) * cos_v + beta * sin_v);
				b1 = -2.0 * g * ((g - 1.0) + (g + 1.0) * cos_v);
				b2 = g * ((g + 1.0) + (g - 1.0) * cos_v - beta * sin_v);
				a1 = 2.0 * ((g - 1.0) - (g + 1.0) * cos_v);
				a2 = (g + 1.0) - (g - 1.0) * cos_v - beta * sin_v;
			} break;
			case BAND_LIMIT:
				break;
		}
	}

	p_coefs->b0 = b0 / a0;
	p_coefs->b1 = b1 / a0;
	p_coefs->b2 = b2 / a0;
	p_coefs->a1 = a1 / (0.0 - a0);
	p_coefs->a2 = a2 / (0.0 - a0);
}

void AudioBiquadFilter::Processor::set_filter(AudioBiquadFilter *p_filter, bool p_clear_history) {
	if (p_clear_history) {
		x1 = 0.0f;
		x2 = 0.0f;
		y1 = 0.0f;
		y2 = 0.0f;
	}
	filter = p_filter;
}

void AudioBiquadFilter::Processor::update_coefficients(int p_interp_buffer_len) {
	if (filter == nullptr) {
		return;
	}
	if (p_interp_buffer_len == 0) {
		filter->compute_coefficients(&coefs);
		return;
	}
	Coefficients new_coefs;
	filter->compute_coefficients(&new_coefs);
	incr_coefs.a1 = (new_coefs.a1 - coefs.a1) / p_interp_buffer_len;
	incr_coefs.a2 = (new_coefs.a2 - coefs.a2) / p_interp_buffer_len;
	incr_coefs.b0 = (new_coefs.b0 - coefs.b0) / p_interp_buffer_len;
	incr_coefs.b1 = (new_coefs.b1 - coefs.b1) / p_interp_buffer_len;
	incr_coefs.b2 = (new_coefs.b2 - coefs.b2) / p_interp_buffer_len;
}
