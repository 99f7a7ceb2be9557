// The phaser: the dry path with no depth, separate channels, a fixed sweep,
// the sweep period and rates too high for the oscillator.

#include "effects_filters_support.h"

namespace {

bool phaser_all_finite(const std::vector<AudioFrame> &p_frames) {
	for (const AudioFrame &f : p_frames) {
		if (!std::isfinite(f.left) || !std::isfinite(f.right)) {
			return false;
		}
	}
	return true;
}

} // namespace

TEST_F(EffectsFiltersTest, PhaserWithoutDepthPassesTheInputWhileItsChainRuns) {
	Ref<AudioEffectPhaser> fx = memnew(AudioEffectPhaser);
	fx->set_depth(0.0f);
	Ref<AudioEffectInstance> ins = fx->instantiate();
	const std::vector<AudioFrame> in = effects_filters_sine(700.0f, 44100.0f, 2048);
	const std::vector<AudioFrame> out = run(ins, in);
	for (size_t i = 0; i < in.size(); i++) {
		ASSERT_EQ(out[i], in[i]) << i;
	}
	// The chain kept running: with depth back, the instance differs from a
	// fresh one fed the same frames.
	fx->set_depth(1.0f);
	const std::vector<AudioFrame> warm = run(ins, in);
	const std::vector<AudioFrame> cold = run_fresh(fx, in);
	EXPECT_NE(warm[0], cold[0]);
}

TEST_F(EffectsFiltersTest, PhaserKeepsTheChannelsApart) {
	Ref<AudioEffectPhaser> fx = memnew(AudioEffectPhaser);
	std::vector<AudioFrame> in = effects_filters_sine(1000.0f, 44100.0f, 4096);
	for (AudioFrame &f : in) {
		f.right = 0.0f;
	}
	const std::vector<AudioFrame> out = run_fresh(fx, in);
	float left_peak = 0.0f;
	for (const AudioFrame &f : out) {
		ASSERT_EQ(f.right, 0.0f);
		left_peak = std::max(left_peak, std::abs(f.left));
	}
	EXPECT_GT(left_peak, 0.5f);
}

TEST_F(EffectsFiltersTest, PhaserSweepIsFixedWithoutRateAndRepeatsEveryPeriod) {
	// Without a rate and with equal limits the filter does not change over
	// time: an impulse late in the run answers as one at the start.
	Ref<AudioEffectPhaser> still = memnew(AudioEffectPhaser);
	still->set_rate_hz(0.0f);
	still->set_range_min_hz(900.0f);
	still->set_range_max_hz(900.0f);
	Ref<AudioEffectPhaser> moving = memnew(AudioEffectPhaser);
	moving->set_rate_hz(5.0f);
	const struct {
		Ref<AudioEffectPhaser> fx;
		bool same;
	} cases[] = { { still, true }, { moving, false } };
	for (const auto &c : cases) {
		const std::vector<AudioFrame> early = run_fresh(c.fx, effects_filters_impulse(9000, AudioFrame(1, 1), 0));
		const std::vector<AudioFrame> late = run_fresh(c.fx, effects_filters_impulse(9000, AudioFrame(1, 1), 4410));
		float diff = 0.0f;
		for (int i = 0; i < 4000; i++) {
			diff = std::max(diff, std::abs(early[i].left - late[i + 4410].left));
		}
		if (c.same) {
			EXPECT_LT(diff, 1e-6f);
		} else {
			EXPECT_GT(diff, 1e-3f);
		}
	}

	// At 0.5 Hz the sweep is back where it started after two seconds of
	// frames at any mix rate; half a second in (the sweep's top) it is not.
	for (int rate : { 44100, 48000 }) {
		driver->set_mix_rate(rate);
		Ref<AudioEffectPhaser> fx = memnew(AudioEffectPhaser);
		const std::vector<AudioFrame> fresh = run_fresh(fx, effects_filters_impulse(2048));
		for (int halves : { 1, 4 }) {
			Ref<AudioEffectInstance> ins = fx->instantiate();
			run(ins, std::vector<AudioFrame>((size_t)rate * halves / 2, AudioFrame(0, 0)));
			const std::vector<AudioFrame> later = run(ins, effects_filters_impulse(2048));
			float diff = 0.0f;
			for (int i = 0; i < 2048; i++) {
				diff = std::max(diff, std::abs(later[i].left - fresh[i].left));
			}
			if (halves == 4) {
				EXPECT_LT(diff, 1e-2f) << rate;
			} else {
				EXPECT_GT(diff, 0.1f) << rate;
			}
		}
	}
}

TEST_F(EffectsFiltersTest, PhaserRatesBeyondTheOscillatorStillReturn) {
	// A rate so high that a turn cannot be subtracted from the phase in
	// float would loop forever; each of these must finish with finite output.
	for (float rate : { 1.0e12f, 1.0e30f, -1.0e30f, 3.0e38f }) {
		Ref<AudioEffectPhaser> fx = memnew(AudioEffectPhaser);
		fx->set_rate_hz(rate);
		fx->set_feedback(0.5f);
		const std::vector<AudioFrame> out = run_fresh(fx, effects_filters_sine(500.0f, 44100.0f, 2048));
		EXPECT_TRUE(phaser_all_finite(out)) << rate;
	}
}
