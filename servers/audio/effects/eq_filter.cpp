#include "servers/audio/effects/eq_filter.h"

#include "core/error/error_macros.h"

#include <cmath>

namespace {

constexpr double LN2 = 0.6931471805599453;

// The number of usable roots of a·x² + b·x + c; r_root is the larger one.
int eq_solve_quadratic(double p_a, double p_b, double p_c, double &r_root) {
	const double base = 2.0 * p_a;
	if (base == 0.0) {
		return 0;
	}
	const double squared = p_b * p_b - 4.0 * p_a * p_c;
	if (squared < 0.0) {
		return 0;
	}
	r_root = (-p_b + std::sqrt(squared)) / base;
	return 1;
}

} // namespace

void EQFilterBank::recalculate_band_coefficients() {
	const int count = band.size();
	EQBand *bands = band.ptrw();
	const double pi2 = 2.0 * 3.141592653589793;
	const double g = std::sqrt(0.5) * std::sqrt(0.5);
	for (int i = 0; i < count; i++) {
		// A lone band has no neighbour to take its width from.
		if (count < 2) {
			break;
		}
		const double frq = bands[i].freq;
		const double own = std::log(frq) / LN2;
		double octave_size;
		if (i == 0) {
			octave_size = (double)std::log(bands[1].freq) / LN2 - own;
		} else if (i == count - 1) {
			octave_size = own - (double)std::log(bands[i - 1].freq) / LN2;
		} else {
			const double next = (double)std::log(bands[i + 1].freq) / LN2 - own;
			const double prev = own - (double)std::log(bands[i - 1].freq) / LN2;
			octave_size = (next + prev) / 2.0;
		}

		const double frq_l = std::round(frq / std::pow(2.0, octave_size / 2.0));
		const double th = pi2 * frq / mix_rate;
		const double th_l = pi2 * frq_l / mix_rate;

		const double c2a = g * std::pow(std::cos(th), 2.0) - 2.0 * g * std::cos(th_l) * std::cos(th) + g - std::pow(std::sin(th_l), 2.0);
		const double c2b = 2.0 * g * std::pow(std::cos(th_l), 2.0) + g * std::pow(std::cos(th), 2.0) - 2.0 * g * std::cos(th_l) * std::cos(th) - g + std::pow(std::sin(th_l), 2.0);
		const double c2c = 0.25 * g * std::pow(std::cos(th), 2.0) - 0.5 * g * std::cos(th_l) * std::cos(th) + 0.25 * g - 0.25 * std::pow(std::sin(th_l), 2.0);

		double r = 0.0;
		const int roots = eq_solve_quadratic(c2a, c2b, c2c, r);
		ERR_CONTINUE(roots == 0);

		bands[i].c1 = (float)(0.5 - r);
		bands[i].c2 = (float)(2.0 * r);
		bands[i].c3 = (float)(2.0 * (0.5 + r) * std::cos(th));
	}
}

void EQFilterBank::set_mix_rate(float p_mix_rate) {
	mix_rate = p_mix_rate;
	recalculate_band_coefficients();
}

void EQFilterBank::set_band_layout(Preset p_preset) {
	static const float bands_6[] = { 32, 100, 320, 1000, 3200, 10000 };
	static const float bands_10[] = { 31.25, 62.5, 125, 250, 500, 1000, 2000, 4000, 8000, 16000 };
	static const float bands_21[] = { 22, 32, 44, 63, 90, 125, 175, 250, 350, 500, 700, 1000, 1400, 2000, 2800, 4000, 5600, 8000, 11000, 16000, 22000 };

	const float *freqs = bands_6;
	int count = 6;
	if (p_preset == PRESET_10_BANDS) {
		freqs = bands_10;
		count = 10;
	} else if (p_preset == PRESET_21_BANDS) {
		freqs = bands_21;
		count = 21;
	}
	band.clear();
	for (int i = 0; i < count; i++) {
		EQBand b;
		b.freq = freqs[i];
		band.push_back(b);
	}
	recalculate_band_coefficients();
}

float EQFilterBank::get_band_frequency(int p_band) const {
	ERR_FAIL_INDEX_V(p_band, band.size(), 0.0f);
	return band[p_band].freq;
}

EQBandProcessor EQFilterBank::get_band_processor(int p_band) const {
	EQBandProcessor processor;
	ERR_FAIL_INDEX_V(p_band, band.size(), processor);
	processor.c1 = band[p_band].c1;
	processor.c2 = band[p_band].c2;
	processor.c3 = band[p_band].c3;
	return processor;
}
