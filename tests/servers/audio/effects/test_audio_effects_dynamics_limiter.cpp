// The limiter and the look-ahead hard limiter, run through the mixer's pull
// mode.

#include "dynamics_effects_fixture.h"

TEST_F(DynamicsEffectTest, LimiterBendsSmoothlyAndNeverPassesTheCeiling) {
	// Amplitudes rising from 0 to 1, positive on the left, negative on the right.
	std::vector<AudioFrame> in;
	for (int i = 0; i < 4096; i++) {
		const float a = float(i) / 4095.0f;
		in.push_back(AudioFrame(a, -a));
	}
	const struct {
		float threshold;
		float ceiling;
		float soft_clip;
		float ratio;
	} cases[] = {
		{ 0.0f, -0.1f, 2.0f, 10.0f }, // the defaults
		{ 0.0f, -0.1f, 2.0f, 3.0f }, // the ratio changes nothing
		{ -6.0f, -0.1f, 2.0f, 20.0f },
		{ -12.0f, -3.0f, 6.0f, 10.0f },
		{ -3.0f, -1.0f, 0.0f, 10.0f },
	};
	std::vector<AudioFrame> defaults_out;
	for (const auto &c : cases) {
		Ref<AudioEffectLimiter> fx;
		fx.instantiate();
		fx->set_threshold_db(c.threshold);
		fx->set_ceiling_db(c.ceiling);
		fx->set_soft_clip_db(c.soft_clip);
		fx->set_soft_clip_ratio(c.ratio);
		const std::vector<AudioFrame> out = dynamics_run(fx, in);
		if (defaults_out.empty()) {
			defaults_out = out;
		} else if (c.threshold == 0.0f) {
			for (int i = 0; i < 4096; i++) {
				ASSERT_EQ(out[i], defaults_out[i]) << i;
			}
		}

		const float ceiling = expf(c.ceiling * 0.11512925f);
		const float makeup = expf((c.ceiling - c.threshold) * 0.11512925f);
		const float soft = expf(c.soft_clip * -0.11512925f);
		float largest_step = 0.0f;
		for (int i = 0; i < 4096; i++) {
			ASSERT_LE(out[i].left, ceiling + DYNAMICS_EPS) << i;
			ASSERT_NEAR(out[i].right, -out[i].left, DYNAMICS_EPS) << i;
			if (in[i].left * makeup <= std::min(soft, ceiling)) {
				ASSERT_NEAR(out[i].left, in[i].left * makeup, DYNAMICS_EPS) << i;
			}
			if (i > 0) {
				// Rising input never gives falling output, and no sample jumps.
				ASSERT_GE(out[i].left, out[i - 1].left - DYNAMICS_EPS) << i;
				largest_step = std::max(largest_step, out[i].left - out[i - 1].left);
			}
		}
		EXPECT_LT(largest_step, 2.0f * makeup / 4095.0f + 1e-5f) << c.threshold;
	}
}

TEST_F(DynamicsEffectTest, HardLimiterDelaysQuietInputUnchanged) {
	const std::vector<AudioFrame> in = dynamics_sine(2048, 997.0, 0.6f);
	for (float pre_db : { 0.0f, -6.0f, 3.0f }) {
		Ref<AudioEffectHardLimiter> fx;
		fx.instantiate();
		fx->set_pre_gain_db(pre_db);
		const std::vector<AudioFrame> out = dynamics_run(fx, in);
		const float pre = expf(pre_db * 0.11512925f);
		for (int i = 0; i < 90; i++) {
			ASSERT_EQ(out[i], AudioFrame(0, 0)) << i;
		}
		for (int i : { 90, 91, 500, 2047 }) {
			EXPECT_NEAR(out[i].left, in[i - 90].left * pre, DYNAMICS_EPS) << pre_db << " " << i;
		}
	}
}

TEST_F(DynamicsEffectTest, HardLimiterHoldsThePeakGainThenRecoversFully) {
	const float ceiling = expf(-0.3f * 0.11512925f);
	const int k = 1000;
	const float p = 2.0f;
	std::vector<AudioFrame> in = dynamics_constant(16 * 512, AudioFrame(0.1f, 0.1f));
	in[k] = AudioFrame(p, -p);

	const struct {
		float release;
		int recovered_by; // frames after the peak
	} cases[] = {
		{ 0.1f, 4410 + 972 + 100 },
		{ 1.0f, 44100 / 8 }, // still on its ramp: checked to be rising
		{ 0.0f, 972 + 100 }, // no ramp: back once the hold lets go
	};
	for (const auto &c : cases) {
		Ref<AudioEffectHardLimiter> fx;
		fx.instantiate();
		fx->set_release(c.release);
		std::vector<AudioFrame> out = dynamics_run(fx, in);

		// The gain of frame i shows on the delayed constant part.
		auto gain_at = [&](int i) { return out[i].left / 0.1f; };
		const float target = ceiling / p;
		EXPECT_NEAR(gain_at(k), target + (1.0f - target) / 88.2f, 1e-4f) << c.release;
		EXPECT_NEAR(gain_at(k + 1), target, 2e-4f) << c.release;
		EXPECT_NEAR(gain_at(k + 500), target, 2e-4f) << c.release;
		// The peak itself leaves the delay line under the ceiling.
		EXPECT_NEAR(fabsf(out[k + 90].left), ceiling, 1e-5f) << c.release;
		EXPECT_NEAR(fabsf(out[k + 90].right), ceiling, 1e-5f) << c.release;
		for (const AudioFrame &f : out) {
			ASSERT_LE(fabsf(f.left), ceiling + 1e-5f);
		}

		if (c.release == 1.0f) {
			EXPECT_GT(gain_at(k + c.recovered_by), gain_at(k + c.recovered_by / 2) + 0.01f);
			EXPECT_LT(gain_at(k + c.recovered_by), 1.0f);
		} else {
			// Once the release has run out and the hold has let go, the gain
			// is back at 1 and stays there.
			EXPECT_NEAR(gain_at(k + c.recovered_by), 1.0f, 1e-5f) << c.release;
			EXPECT_NEAR(gain_at((int)out.size() - 1), 1.0f, 1e-5f) << c.release;
		}
	}
}

TEST_F(DynamicsEffectTest, HardLimiterMadeAtAVeryLowMixRateStillLimits) {
	driver->set_mix_rate(400);
	Ref<AudioEffectHardLimiter> fx;
	fx.instantiate();
	Ref<AudioEffectInstance> ins = fx->instantiate();
	const std::vector<AudioFrame> in = dynamics_sine(1000, 50.0, 3.0f, 400.0);
	std::vector<AudioFrame> out(1000);
	ins->process(in.data(), out.data(), 1000);
	driver->set_mix_rate(44100);

	const float ceiling = expf(-0.3f * 0.11512925f);
	float peak = 0.0f;
	for (const AudioFrame &f : out) {
		ASSERT_TRUE(std::isfinite(f.left));
		ASSERT_LE(fabsf(f.left), ceiling + 1e-6f);
		peak = std::max(peak, fabsf(f.left));
	}
	EXPECT_GT(peak, 0.5f);
}
