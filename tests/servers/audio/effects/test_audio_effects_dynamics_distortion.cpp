// The distortion effect's shaping curves and its band split, run through the
// mixer's pull mode.

#include "dynamics_effects_fixture.h"

#include <complex>

namespace {

double dynamics_overdrive(double p_a) {
	const double x = p_a * 0.686306;
	const double z = 1.0 + exp(-0.75 * sqrt(fabs(x)));
	return (exp(x) - exp(-x * z)) / (exp(x) + exp(-x));
}

} // namespace

TEST_F(DynamicsEffectTest, DistortionCurvesShapeTheWholeBandWhenTheCutoffIsFarAboveTheMixRate) {
	const struct {
		int mode;
		float drive;
		float pre_db;
		float post_db;
		float in;
		float out;
	} cases[] = {
		{ AudioEffectDistortion::MODE_CLIP, 0.0f, 0.0f, 0.0f, 0.3f, (float)pow(0.3, 1.0001) },
		{ AudioEffectDistortion::MODE_CLIP, 0.0f, 0.0f, 0.0f, -0.9f, -(float)pow(0.9, 1.0001) },
		{ AudioEffectDistortion::MODE_CLIP, 0.0f, 12.0f, 0.0f, 0.5f, 1.0f }, // clamped
		{ AudioEffectDistortion::MODE_CLIP, 1.0f, 0.0f, 0.0f, 0.01f, (float)pow(0.01, 0.0001) },
		{ AudioEffectDistortion::MODE_CLIP, 1.0f, 0.0f, -6.0f, -0.3f, -(float)pow(0.3, 0.0001) * expf(-6.0f * 0.11512925f) },
		{ AudioEffectDistortion::MODE_ATAN, 0.0f, 0.0f, 0.0f, 0.3f, 0.3f },
		{ AudioEffectDistortion::MODE_ATAN, 1.0f, 0.0f, 0.0f, 0.3f, atanf(0.3f * 1000.001f) / (9.0f * atanf(1000.001f)) },
		{ AudioEffectDistortion::MODE_LOFI, 1.0f, 0.0f, 0.0f, 0.3f, 0.25f },
		{ AudioEffectDistortion::MODE_LOFI, 1.0f, 0.0f, 0.0f, 0.375f, 0.5f }, // halfway goes up
		{ AudioEffectDistortion::MODE_LOFI, 1.0f, 0.0f, 0.0f, -0.375f, -0.25f },
		{ AudioEffectDistortion::MODE_LOFI, 0.0f, 0.0f, 0.0f, 0.3f, floorf(0.3f * 65536.0f + 0.5f) / 65536.0f },
		{ AudioEffectDistortion::MODE_OVERDRIVE, 0.0f, 0.0f, 0.0f, 0.3f, (float)dynamics_overdrive(0.3) },
		{ AudioEffectDistortion::MODE_OVERDRIVE, 0.0f, 0.0f, 0.0f, -0.6f, (float)dynamics_overdrive(-0.6) },
		{ AudioEffectDistortion::MODE_WAVESHAPE, 1.0f, 0.0f, 0.0f, 0.3f, 200001.0f * 0.3f / (1.0f + 200000.0f * 0.3f) },
		{ AudioEffectDistortion::MODE_WAVESHAPE, 0.5f, 0.0f, 0.0f, -0.4f, -(1.0f + 1.0f / 0.50001f) * 0.4f / (1.0f + 0.4f / 0.50001f) },
		{ 7, 0.5f, 6.0f, -12.0f, 0.3f, 0.3f * expf(-6.0f * 0.11512925f) }, // unknown mode: gains only
	};
	for (const auto &c : cases) {
		Ref<AudioEffectDistortion> fx;
		fx.instantiate();
		fx->set_mode((AudioEffectDistortion::Mode)c.mode);
		fx->set_drive(c.drive);
		fx->set_pre_gain(c.pre_db);
		fx->set_post_gain(c.post_db);
		fx->set_keep_hf_hz(1e9f);
		const std::vector<AudioFrame> out = dynamics_run(fx, dynamics_constant(512, AudioFrame(c.in, c.in)));
		for (int i : { 0, 300 }) {
			EXPECT_NEAR(out[i].left, c.out, 1e-5f) << c.mode << " drive " << c.drive << " in " << c.in;
			EXPECT_NEAR(out[i].right, c.out, 1e-5f) << c.mode;
		}
	}
}

TEST_F(DynamicsEffectTest, DistortionWithANullCutoffPassesTheInputInEveryMode) {
	const std::vector<AudioFrame> in = dynamics_sine(1024, 440.0, 0.8f);
	for (int mode = AudioEffectDistortion::MODE_CLIP; mode <= AudioEffectDistortion::MODE_WAVESHAPE; mode++) {
		Ref<AudioEffectDistortion> fx;
		fx.instantiate();
		fx->set_mode((AudioEffectDistortion::Mode)mode);
		fx->set_drive(0.7f);
		fx->set_pre_gain(20.0f);
		fx->set_keep_hf_hz(0.0f);
		const std::vector<AudioFrame> out = dynamics_run(fx, in);
		for (int i : { 1, 25, 50, 700 }) {
			EXPECT_NEAR(out[i].left, in[i].left, DYNAMICS_EPS) << mode << " " << i;
		}
	}
}

TEST_F(DynamicsEffectTest, DistortionKeepsTheBandAboveTheCutoffClean) {
	// With the shaped band turned all the way down, the output is what the
	// one-pole low-pass leaves: a high-pass whose gain is measured on sines.
	const float keep_hz = 1000.0f;
	const double rate = 44100.0;
	const double c = (double)(float)exp(-2.0 * M_PI * keep_hz / rate);
	for (double hz : { 100.0, 1000.0, 8000.0 }) {
		Ref<AudioEffectDistortion> fx;
		fx.instantiate();
		fx->set_keep_hf_hz(keep_hz);
		fx->set_pre_gain(-60.0f);
		fx->set_post_gain(-80.0f);
		const std::vector<AudioFrame> out = dynamics_run(fx, dynamics_sine(8192, hz, 0.5f));
		const double w = 2.0 * M_PI * hz / rate;
		const std::complex<double> z1 = std::polar(1.0, -w);
		const double expected = 0.5 * std::abs(c * (1.0 - z1) / (1.0 - c * z1));
		EXPECT_NEAR(dynamics_peak(out, 4096, 8192), expected, expected * 0.01 + 1e-5) << hz;
	}
}
