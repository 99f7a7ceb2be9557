// The delay: tap positions and gains on impulses, the feedback loop, its
// low-pass and flush to zero, and feedback delays beyond the line.

#include "effects_filters_support.h"

namespace {

float delay_db(float p_db) {
	return std::exp(p_db * 0.11512925f);
}

// Frames of p_out that are not silent, as (index, frame).
std::vector<std::pair<int, AudioFrame>> delay_nonzero(const std::vector<AudioFrame> &p_out) {
	std::vector<std::pair<int, AudioFrame>> taps;
	for (size_t i = 0; i < p_out.size(); i++) {
		if (p_out[i] != AudioFrame(0, 0)) {
			taps.emplace_back((int)i, p_out[i]);
		}
	}
	return taps;
}

} // namespace

TEST_F(EffectsFiltersTest, DelayTapsSoundAtTheirDelaysWithTheirPans) {
	driver->set_mix_rate(48000);
	Ref<AudioEffectDelay> fx = memnew(AudioEffectDelay);
	const std::vector<std::pair<int, AudioFrame>> taps = delay_nonzero(run_fresh(fx, effects_filters_impulse(30000)));
	ASSERT_EQ(taps.size(), 3u);
	EXPECT_EQ(taps[0].first, 0);
	EXPECT_EQ(taps[0].second, AudioFrame(1, 1));
	EXPECT_EQ(taps[1].first, 12000);
	EXPECT_FLOAT_EQ(taps[1].second.left, 0.8f * delay_db(-6.0f));
	EXPECT_FLOAT_EQ(taps[1].second.right, delay_db(-6.0f));
	EXPECT_EQ(taps[2].first, 24000);
	EXPECT_FLOAT_EQ(taps[2].second.left, delay_db(-12.0f));
	EXPECT_FLOAT_EQ(taps[2].second.right, 0.6f * delay_db(-12.0f));

	// A tap delay of 0 adds the current frame; taps off leave input × dry.
	const struct {
		bool tap1;
		float tap1_ms;
		bool tap2;
		float dry;
		AudioFrame at_zero;
	} cases[] = {
		{ false, 250.0f, false, 0.5f, AudioFrame(0.5f, 0.5f) },
		{ true, 0.0f, false, 0.5f, AudioFrame(0.5f + 0.8f * delay_db(-6.0f), 0.5f + delay_db(-6.0f)) },
	};
	for (const auto &c : cases) {
		Ref<AudioEffectDelay> d = memnew(AudioEffectDelay);
		d->set_tap1_active(c.tap1);
		d->set_tap1_delay_ms(c.tap1_ms);
		d->set_tap2_active(c.tap2);
		d->set_dry(c.dry);
		const std::vector<AudioFrame> in = effects_filters_sine(300.0f, 48000.0f, 2000);
		const std::vector<AudioFrame> out = run_fresh(d, in);
		const AudioFrame gains = c.at_zero;
		for (size_t i = 0; i < in.size(); i++) {
			ASSERT_FLOAT_EQ(out[i].left, in[i].left * gains.left) << c.tap1 << " " << i;
			ASSERT_FLOAT_EQ(out[i].right, in[i].right * gains.right) << c.tap1 << " " << i;
		}
	}
}

TEST_F(EffectsFiltersTest, DelayFeedbackReturnsTheFilteredOutputAfterItsDelay) {
	const float c = (float)std::exp(-2.0 * 3.141592653589793 * 16000.0 / 44100.0);
	EXPECT_NEAR(c, 0.102f, 1e-3f);
	// Feedback delays in ms and the frame at which the first return sounds.
	const struct {
		float ms;
		int frames;
	} cases[] = {
		{ 0.0f, 1 },
		{ 10.0f, 441 },
		{ -50.0f, 1 }, // a negative delay gives one frame
		{ 1.0e7f, 262144 }, // longer than the line: the line's length
		{ 1.0e30f, 262144 },
	};
	for (const auto &cs : cases) {
		Ref<AudioEffectDelay> fx = memnew(AudioEffectDelay);
		fx->set_tap1_active(false);
		fx->set_tap2_active(false);
		fx->set_feedback_active(true);
		fx->set_feedback_level_db(0.0f);
		fx->set_feedback_delay_ms(cs.ms);
		const std::vector<AudioFrame> out = run_fresh(fx, effects_filters_impulse(cs.frames + 2));
		EXPECT_EQ(out[0], AudioFrame(1, 1)) << cs.ms;
		for (int i = 1; i < cs.frames; i++) {
			ASSERT_EQ(out[i], AudioFrame(0, 0)) << cs.ms << " " << i;
		}
		EXPECT_FLOAT_EQ(out[cs.frames].left, 1.0f - c) << cs.ms;
		EXPECT_FLOAT_EQ(out[cs.frames].right, 1.0f - c) << cs.ms;
	}
}

TEST_F(EffectsFiltersTest, DelayFeedbackFadesWhenSwitchedOffAndFlushesToZero) {
	Ref<AudioEffectDelay> fx = memnew(AudioEffectDelay);
	fx->set_tap1_active(false);
	fx->set_tap2_active(false);
	fx->set_feedback_active(true);
	fx->set_feedback_delay_ms(5.0f);
	fx->set_feedback_lowpass(2000.0f);
	Ref<AudioEffectInstance> ins = fx->instantiate();
	std::vector<AudioFrame> in = effects_filters_sine(200.0f, 44100.0f, 2048);
	run(ins, in);

	// Switched off, the loop keeps sounding for a while and dies away.
	fx->set_feedback_active(false);
	const std::vector<AudioFrame> silence(512, AudioFrame(0, 0));
	const std::vector<AudioFrame> first = run(ins, silence);
	float peak = 0.0f;
	for (const AudioFrame &f : first) {
		peak = std::max(peak, std::abs(f.left));
	}
	EXPECT_GT(peak, 1e-4f);

	// A long silence brings the line to exact zeros, never subnormals.
	std::vector<AudioFrame> last;
	for (int k = 0; k < 200; k++) {
		last = run(ins, silence);
	}
	for (const AudioFrame &f : last) {
		ASSERT_EQ(f.left, 0.0f);
		ASSERT_EQ(f.right, 0.0f);
	}
}
