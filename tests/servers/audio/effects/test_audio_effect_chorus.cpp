// The chorus: voice delays, pans and filters on impulses, the modulation
// range, block splitting, the voice checks and the hidden voice properties.

#include "effects_filters_support.h"

namespace {

// A chorus whose only sounding voice is p_voice, unmodulated and unfiltered.
Ref<AudioEffectChorus> chorus_single_voice(int p_voice, float p_delay_ms, float p_pan) {
	Ref<AudioEffectChorus> fx = memnew(AudioEffectChorus);
	fx->set_voice_count(p_voice + 1);
	for (int v = 0; v < p_voice; v++) {
		fx->set_voice_cutoff_hz(v, 0.0f); // silent
	}
	fx->set_voice_delay_ms(p_voice, p_delay_ms);
	fx->set_voice_depth_ms(p_voice, 0.0f);
	fx->set_voice_cutoff_hz(p_voice, 16000.0f);
	fx->set_voice_pan(p_voice, p_pan);
	fx->set_dry(0.0f);
	fx->set_wet(1.0f);
	return fx;
}

} // namespace

TEST_F(EffectsFiltersTest, ChorusVoiceIsADelayedCopyWithItsPanAndLevel) {
	// Delay 12 ms at 44100 Hz: 529.2 frames, rounded to 529.
	const struct {
		int voice;
		float pan;
		float level_db;
		float left;
		float right;
	} cases[] = {
		{ 2, 0.0f, 0.0f, 1.0f, 1.0f },
		{ 2, -1.0f, 0.0f, 1.0f, 0.0f },
		{ 3, 0.5f, 0.0f, 0.5f, 1.0f },
		{ 0, 1.0f, -6.0f, 0.0f, std::exp(-6.0f * 0.11512925f) },
	};
	for (const auto &c : cases) {
		Ref<AudioEffectChorus> fx = chorus_single_voice(c.voice, 12.0f, c.pan);
		fx->set_voice_level_db(c.voice, c.level_db);
		fx->set_wet(0.5f);
		const std::vector<AudioFrame> out = run_fresh(fx, effects_filters_impulse(2048));
		for (int i = 0; i < 2048; i++) {
			const AudioFrame want = i == 529 ? AudioFrame(c.left * 0.5f, c.right * 0.5f) : AudioFrame(0, 0);
			ASSERT_FLOAT_EQ(out[i].left, want.left) << c.voice << " " << i;
			ASSERT_FLOAT_EQ(out[i].right, want.right) << c.voice << " " << i;
		}
	}

	// One voice with no wet part gives the dry input alone.
	Ref<AudioEffectChorus> dry = memnew(AudioEffectChorus);
	dry->set_voice_count(1);
	dry->set_wet(0.0f);
	dry->set_dry(0.75f);
	const std::vector<AudioFrame> in = effects_filters_sine(440.0f, 44100.0f, 3000);
	const std::vector<AudioFrame> out = run_fresh(dry, in);
	for (size_t i = 0; i < in.size(); i++) {
		ASSERT_EQ(out[i], in[i] * 0.75f) << i;
	}
}

TEST_F(EffectsFiltersTest, ChorusModulatedReadsStayBehindTheGuardAndWithinTheDepth) {
	driver->set_mix_rate(48000);
	// Depth 20 ms is 960 frames; a delay of 1 ms is raised to 970 frames, so
	// the reads swing between 10 and 1930 frames back (one more for the
	// interpolation).
	Ref<AudioEffectChorus> fx = chorus_single_voice(0, 1.0f, 0.0f);
	fx->set_voice_depth_ms(0, 20.0f);
	fx->set_voice_rate_hz(0, 3.0f);
	for (int at : { 0, 7000, 20000 }) {
		const std::vector<AudioFrame> out = run_fresh(fx, effects_filters_impulse(24000, AudioFrame(1, 1), at));
		int first = -1;
		int last = -1;
		for (int i = 0; i < 24000; i++) {
			if (out[i].left != 0.0f) {
				first = first < 0 ? i : first;
				last = i;
			}
		}
		ASSERT_GE(first, 0) << at;
		EXPECT_GE(first - at, 9) << at;
		EXPECT_LE(last - at, 1931) << at;
	}
}

TEST_F(EffectsFiltersTest, ChorusFilterCutoffsSilenceFilterOrBypass) {
	const std::vector<AudioFrame> in = effects_filters_sine(8000.0f, 44100.0f, 4096);
	const struct {
		float cutoff;
		float min;
		float max;
	} cases[] = {
		{ 0.0f, 0.0f, 0.0f }, // silent voice
		{ 500.0f, 0.0f, 0.1f }, // strongly filtered
		{ 16000.0f, 0.99f, 1.01f }, // bypassed
		{ 30000.0f, 0.99f, 1.01f },
	};
	for (const auto &c : cases) {
		Ref<AudioEffectChorus> fx = chorus_single_voice(0, 5.0f, 0.0f);
		fx->set_voice_cutoff_hz(0, c.cutoff);
		const std::vector<AudioFrame> out = run_fresh(fx, in);
		double in_sq = 0.0;
		double out_sq = 0.0;
		for (int i = 2048; i < 4096; i++) {
			in_sq += (double)in[i].left * in[i].left;
			out_sq += (double)out[i].left * out[i].left;
		}
		const double g = std::sqrt(out_sq / in_sq);
		EXPECT_GE(g, c.min) << c.cutoff;
		EXPECT_LE(g, c.max) << c.cutoff;
	}
}

TEST_F(EffectsFiltersTest, ChorusSplitsCallsIntoBlocksOf256) {
	Ref<AudioEffectChorus> fx = memnew(AudioEffectChorus);
	fx->set_voice_count(4);
	fx->set_voice_depth_ms(2, 4.0f);
	fx->set_voice_rate_hz(3, 7.0f);
	fx->set_voice_depth_ms(3, 1.0f);
	const std::vector<AudioFrame> in = effects_filters_sine(330.0f, 44100.0f, 6000);
	const std::vector<AudioFrame> one_call = run_fresh(fx, in, 600);
	Ref<AudioEffectInstance> split = fx->instantiate();
	std::vector<AudioFrame> split_out(in.size());
	size_t at = 0;
	while (at < in.size()) {
		for (int n : { 256, 256, 88 }) {
			split->process(in.data() + at, split_out.data() + at, n);
			at += n;
		}
	}
	for (size_t i = 0; i < in.size(); i++) {
		ASSERT_EQ(one_call[i], split_out[i]) << i;
	}
}

TEST_F(EffectsFiltersTest, ChorusRefusesVoicesOutsideTheFourAndHidesUnusedOnes) {
	Ref<AudioEffectChorus> fx = memnew(AudioEffectChorus);
	for (int count : { 0, 5, -3 }) {
		ErrorCapture capture;
		fx->set_voice_count(count);
		EXPECT_EQ(fx->get_voice_count(), 2);
		EXPECT_EQ(capture.shown(), std::vector<std::string>{ "Condition \"p_voices < 1 || p_voices > MAX_VOICES\" is true." }) << count;
	}
	for (int voice : { 4, -1 }) {
		ErrorCapture capture;
		fx->set_voice_pan(voice, 0.3f);
		EXPECT_EQ(fx->get_voice_pan(voice), 0.0f);
		EXPECT_EQ(capture.errors.size(), 2u) << voice;
		EXPECT_TRUE(effects_filters_has(capture, "p_voice", "MAX_VOICES")) << voice;
	}
	EXPECT_EQ(fx->get_voice_pan(3), 0.0f);
	EXPECT_EQ(fx->get_voice_pan(0), -0.5f);

	// Voice properties beyond the count are hidden; values stay unchanged.
	fx->set_voice_delay_ms(3, 33.0f);
	fx->set("voice_count", 3);
	const char *visible[] = { "voice/1/pan", "voice/3/delay_ms", "voice/3/rate_hz", "voice/3/depth_ms", "voice/3/level_db", "voice/3/cutoff_hz", "voice/3/pan" };
	for (const char *name : visible) {
		EXPECT_EQ(effects_filters_usage(fx.ptr(), name), (int)PROPERTY_USAGE_DEFAULT) << name;
	}
	EXPECT_EQ(effects_filters_usage(fx.ptr(), "voice/4/delay_ms"), (int)PROPERTY_USAGE_NONE);
	EXPECT_EQ(effects_filters_usage(fx.ptr(), "voice/4/pan"), (int)PROPERTY_USAGE_NONE);
	EXPECT_EQ(effects_filters_usage(fx.ptr(), "voice_count"), (int)(PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_UPDATE_ALL_IF_MODIFIED));
	EXPECT_EQ((double)fx->get("voice/4/delay_ms"), 33.0);
	fx->set("voice/2/rate_hz", 4.5);
	EXPECT_EQ(fx->get_voice_rate_hz(1), 4.5f);
}

TEST_F(EffectsFiltersTest, ChorusScriptValuesFarOutsideTheRangesStayInsideTheHistory) {
	const struct {
		float delay_ms;
		float depth_ms;
		float rate_hz;
	} cases[] = {
		{ 1.0e12f, 2.0f, 1.0f },
		{ -1.0e12f, 2.0f, 1.0f },
		{ 15.0f, 1.0e12f, 1.0f },
		{ 15.0f, -1.0e12f, 1.0f },
		{ 15.0f, 2.0f, 1.0e20f },
		{ 15.0f, 2.0f, -1.0e20f },
	};
	const std::vector<AudioFrame> in = effects_filters_sine(440.0f, 44100.0f, 2048);
	for (const auto &c : cases) {
		Ref<AudioEffectChorus> fx = memnew(AudioEffectChorus);
		fx->set_voice_delay_ms(0, c.delay_ms);
		fx->set_voice_depth_ms(0, c.depth_ms);
		fx->set_voice_rate_hz(0, c.rate_hz);
		const std::vector<AudioFrame> out = run_fresh(fx, in);
		for (const AudioFrame &f : out) {
			ASSERT_TRUE(std::isfinite(f.left) && std::isfinite(f.right)) << c.delay_ms << " " << c.depth_ms << " " << c.rate_hz;
			ASSERT_LE(std::abs(f.left), 4.0f);
		}
	}
}
