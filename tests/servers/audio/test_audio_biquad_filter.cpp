// The software biquad filter: the parameter clamps, the coefficients of every
// mode against their textbook responses, the recurrence, and the processors'
// ramped coefficients and history.

#include "servers/audio/audio_biquad_filter.h"

#include "test_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>

namespace {

AudioBiquadFilter::Coefficients biquad_coefs(AudioBiquadFilter::Mode p_mode, float p_cutoff, float p_resonance, float p_gain, float p_rate = 44100.0f, int p_stages = 1) {
	AudioBiquadFilter filter;
	filter.set_mode(p_mode);
	filter.set_cutoff(p_cutoff);
	filter.set_resonance(p_resonance);
	filter.set_gain(p_gain);
	filter.set_sampling_rate(p_rate);
	filter.set_stage_count(p_stages);
	AudioBiquadFilter::Coefficients c;
	filter.compute_coefficients(&c);
	return c;
}

// |H| at p_freq Hz of y = b0 x + b1 x1 + b2 x2 + a1 y1 + a2 y2.
double biquad_magnitude(const AudioBiquadFilter::Coefficients &p_c, double p_freq, double p_rate) {
	const std::complex<double> z1 = std::polar(1.0, -2.0 * M_PI * p_freq / p_rate);
	const std::complex<double> z2 = z1 * z1;
	return std::abs((p_c.b0 + p_c.b1 * z1 + p_c.b2 * z2) / (1.0 - p_c.a1 * z1 - p_c.a2 * z2));
}

void expect_same_coefs(const AudioBiquadFilter::Coefficients &p_a, const AudioBiquadFilter::Coefficients &p_b, double p_tolerance = 0.0) {
	EXPECT_NEAR(p_a.a1, p_b.a1, p_tolerance);
	EXPECT_NEAR(p_a.a2, p_b.a2, p_tolerance);
	EXPECT_NEAR(p_a.b0, p_b.b0, p_tolerance);
	EXPECT_NEAR(p_a.b1, p_b.b1, p_tolerance);
	EXPECT_NEAR(p_a.b2, p_b.b2, p_tolerance);
}

} // namespace

TEST(AudioBiquadFilter, ParametersAreClampedBeforeUse) {
	typedef AudioBiquadFilter F;
	// At 44100 Hz the cutoff limit is 22562 Hz; cutoffs of 1 or less act as 1 Hz.
	expect_same_coefs(biquad_coefs(F::LOW_PASS, 30000, 0.5, 1), biquad_coefs(F::LOW_PASS, 22562, 0.5, 1));
	expect_same_coefs(biquad_coefs(F::HIGH_PASS, 0, 0.5, 1), biquad_coefs(F::HIGH_PASS, 1, 0.5, 1));
	expect_same_coefs(biquad_coefs(F::HIGH_PASS, -50, 0.5, 1), biquad_coefs(F::HIGH_PASS, 1, 0.5, 1));
	// Resonance not above 0 acts as 0.0001; gain below 0.001 as 0.001.
	expect_same_coefs(biquad_coefs(F::BAND_PASS, 1000, 0, 1), biquad_coefs(F::BAND_PASS, 1000, -3, 1));
	expect_same_coefs(biquad_coefs(F::PEAK, 1000, 1, 0), biquad_coefs(F::PEAK, 1000, 1, -2));
	const double w = 6.283185307179586 * 1000.0 / 44100.0;
	const double alpha = std::sin(w) / (2.0 * 0.0001);
	EXPECT_DOUBLE_EQ(biquad_coefs(F::NOTCH, 1000, 0, 1).a2, -(1.0 - alpha) / (1.0 + alpha));
	const AudioBiquadFilter::Coefficients floor_gain = biquad_coefs(F::PEAK, 1000, 1, 0);
	const double peak_alpha = std::sin(w) / (2.0 * 3.0);
	EXPECT_DOUBLE_EQ(floor_gain.b0, (1.0 + peak_alpha * 0.001) / (1.0 + peak_alpha));
	EXPECT_DOUBLE_EQ(floor_gain.a2, (1.0 - peak_alpha / 0.001) / -(1.0 + peak_alpha));
	// Three stages: a resonance of 8 acts as 2 and a gain of 16 as 2; 0.5 stays.
	expect_same_coefs(biquad_coefs(F::HIGH_SHELF, 3000, 8, 16, 44100, 3), biquad_coefs(F::HIGH_SHELF, 3000, 2, 2), 1e-12);
	expect_same_coefs(biquad_coefs(F::LOW_PASS, 3000, 0.5, 1, 44100, 3), biquad_coefs(F::LOW_PASS, 3000, 0.5, 1));
}

TEST(AudioBiquadFilter, NotchCoefficientsFollowTheFormula) {
	const AudioBiquadFilter::Coefficients c = biquad_coefs(AudioBiquadFilter::NOTCH, 2000, 0.7f, 1);
	const double w = 6.283185307179586 * 2000.0 / 44100.0;
	const double alpha = std::sin(w) / (2.0 * (double)0.7f);
	const double cw = std::cos(w);
	EXPECT_DOUBLE_EQ(c.b0, 1.0 / (1.0 + alpha));
	EXPECT_DOUBLE_EQ(c.b2, 1.0 / (1.0 + alpha));
	EXPECT_DOUBLE_EQ(c.b1, -2.0 * cw / (1.0 + alpha));
	EXPECT_DOUBLE_EQ(c.a1, 2.0 * cw / (1.0 + alpha));
	EXPECT_DOUBLE_EQ(c.a2, -(1.0 - alpha) / (1.0 + alpha));
}

TEST(AudioBiquadFilter, EveryModeHasItsResponse) {
	typedef AudioBiquadFilter F;
	const double rate = 48000.0;
	const double nyquist = rate / 2.0;
	struct Case {
		F::Mode mode;
		float cutoff;
		float resonance;
		float gain;
		double freq;
		double magnitude;
		double tolerance;
	};
	const float g = 2.0f;
	const Case cases[] = {
		{ F::LOW_PASS, 1000, 0.7071f, 1, 0, 1, 1e-9 },
		{ F::LOW_PASS, 1000, 0.7071f, 1, nyquist, 0, 1e-9 },
		{ F::LOW_PASS, 1000, 2.0f, 1, 1000, 2.0, 1e-6 }, // |H| = Q at the cutoff
		{ F::HIGH_PASS, 1000, 0.7071f, 1, 0, 0, 1e-9 },
		{ F::HIGH_PASS, 1000, 0.7071f, 1, nyquist, 1, 1e-9 },
		{ F::HIGH_PASS, 1000, 0.5f, 1, 1000, 0.5, 1e-6 },
		{ F::NOTCH, 5000, 1, 1, 5000, 0, 1e-9 },
		{ F::NOTCH, 5000, 1, 1, 0, 1, 1e-9 },
		{ F::BAND_PASS, 5000, 1, 1, 0, 0, 1e-9 },
		{ F::BAND_PASS, 5000, 1, 1, nyquist, 0, 1e-9 },
		// The band pass peaks at sqrt(2Q + 1) with its doubled Q.
		{ F::BAND_PASS, 5000, 1, 1, 5000, std::sqrt(3.0), 1e-6 },
		{ F::PEAK, 5000, 1, 1, 0, 1, 1e-9 },
		// Shelves reach g squared on their side and 1 on the other.
		{ F::LOW_SHELF, 500, 0.7071f, g, 0, (double)g * g, 1e-9 },
		{ F::LOW_SHELF, 500, 0.7071f, g, nyquist, 1, 1e-9 },
		{ F::HIGH_SHELF, 5000, 0.7071f, g, nyquist, (double)g * g, 1e-9 },
		{ F::HIGH_SHELF, 5000, 0.7071f, g, 0, 1, 1e-9 },
		{ F::BAND_LIMIT, 4000, 1000, 1, 0, 0, 1e-9 },
		{ F::BAND_LIMIT, 4000, 1000, 1, nyquist, 0, 1e-9 },
	};
	for (const Case &c : cases) {
		const AudioBiquadFilter::Coefficients coefs = biquad_coefs(c.mode, c.cutoff, c.resonance, c.gain, (float)rate);
		EXPECT_NEAR(biquad_magnitude(coefs, c.freq, rate), c.magnitude, c.tolerance) << "mode " << c.mode << " at " << c.freq << " Hz";
	}

	// The peak keeps 1 + alpha (not 1 + alpha / g) as its normaliser, so at its
	// centre w the gain is 2 g sin w / |(1 - 1/g) cos w + i (1 + 1/g) sin w|.
	const double w = 6.283185307179586 * 5000.0 / rate;
	const double gain = 4.0;
	const AudioBiquadFilter::Coefficients peak = biquad_coefs(F::PEAK, 5000, 1, (float)gain, (float)rate);
	const double centre = 2.0 * gain * std::sin(w) / std::hypot((1.0 - 1.0 / gain) * std::cos(w), (1.0 + 1.0 / gain) * std::sin(w));
	EXPECT_NEAR(biquad_magnitude(peak, 5000, rate), centre, 1e-9);
	// The band limit's band centre passes at unit gain.
	const AudioBiquadFilter::Coefficients band = biquad_coefs(F::BAND_LIMIT, 4000, 1000, 1, (float)rate);
	EXPECT_NEAR(biquad_magnitude(band, 2500, rate), 1.0, 1e-9);
}

TEST(AudioBiquadFilter, BandLimitWithoutResonanceIsNotFinite) {
	const AudioBiquadFilter::Coefficients c = biquad_coefs(AudioBiquadFilter::BAND_LIMIT, 4000, 0, 1);
	EXPECT_FALSE(std::isfinite(c.b0) && std::isfinite(c.a1) && std::isfinite(c.a2));
}

TEST(AudioBiquadFilter, ProcessorRunsTheRecurrenceInDoublePrecision) {
	AudioBiquadFilter filter;
	filter.set_mode(AudioBiquadFilter::LOW_PASS);
	filter.set_cutoff(800);
	filter.set_resonance(1.5f);
	AudioBiquadFilter::Processor p;
	p.set_filter(&filter);
	p.update_coefficients();
	const AudioBiquadFilter::Coefficients c = p.get_coefficients();

	std::mt19937 rng(5);
	std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
	float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
	for (int i = 0; i < 2000; i++) {
		const float x = dist(rng);
		const float expected = (float)(c.b0 * x + c.b1 * x1 + c.b2 * x2 + c.a1 * y1 + c.a2 * y2);
		float sample = x;
		p.filter_sample(sample);
		ASSERT_EQ(sample, expected) << i;
		x2 = x1;
		x1 = x;
		y2 = y1;
		y1 = expected;
	}
}

TEST(AudioBiquadFilter, ProcessorCoefficientsHistoryAndRamps) {
	// A new processor has zero coefficients and outputs silence.
	AudioBiquadFilter::Processor fresh;
	for (float x : { 1.0f, -0.5f, 0.25f }) {
		float s = x;
		fresh.filter_sample(s);
		EXPECT_EQ(s, 0.0f);
	}
	// Without a filter, preparing coefficients changes nothing.
	fresh.update_coefficients();
	fresh.update_coefficients(64);
	EXPECT_EQ(fresh.get_coefficients().b0, 0.0);

	AudioBiquadFilter a;
	a.set_mode(AudioBiquadFilter::HIGH_SHELF);
	a.set_cutoff(2000);
	a.set_gain(0.5f);
	AudioBiquadFilter b = a;
	b.set_gain(3.0f);
	AudioBiquadFilter::Coefficients target;
	b.compute_coefficients(&target);

	AudioBiquadFilter::Processor p;
	p.set_filter(&a);
	p.update_coefficients(0);
	AudioBiquadFilter::Coefficients start;
	a.compute_coefficients(&start);
	expect_same_coefs(p.get_coefficients(), start);

	// Ramped over 512 samples the coefficients reach the new values.
	p.set_filter(&b, false);
	p.update_coefficients(512);
	expect_same_coefs(p.get_coefficients(), start);
	EXPECT_DOUBLE_EQ(p.get_increments().b0, (target.b0 - start.b0) / 512);
	float s = 0.0f;
	for (int i = 0; i < 512; i++) {
		s = 0.1f;
		p.filter_sample_ramped(s);
	}
	expect_same_coefs(p.get_coefficients(), target, 1e-12);

	// The history stays when set_filter is told to keep it: the next sample
	// of a constant input continues the settled output.
	AudioBiquadFilter::Processor q = p;
	float kept = 0.1f;
	q.set_filter(&b, false);
	q.update_coefficients();
	q.filter_sample(kept);
	float cleared = 0.1f;
	p.set_filter(&b, true);
	p.update_coefficients();
	p.filter_sample(cleared);
	EXPECT_EQ(cleared, (float)(target.b0 * 0.1f));
	EXPECT_NE(kept, cleared);
}
