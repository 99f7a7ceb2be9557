// The filter effects: the mode and gain property of each class, measured
// responses, the stage count, and a slope outside the four choices.

#include "effects_filters_support.h"

TEST_F(EffectsFiltersTest, FilterClassesStartAlikeAndHideTheGainWhereTheModeIgnoresIt) {
	const struct {
		Ref<AudioEffectFilter> fx;
		bool gain_shown;
	} cases[] = {
		{ memnew(AudioEffectFilter), true },
		{ memnew(AudioEffectLowPassFilter), false },
		{ memnew(AudioEffectHighPassFilter), false },
		{ memnew(AudioEffectBandPassFilter), false },
		{ memnew(AudioEffectNotchFilter), true },
		{ memnew(AudioEffectBandLimitFilter), true },
		{ memnew(AudioEffectLowShelfFilter), true },
		{ memnew(AudioEffectHighShelfFilter), true },
	};
	for (const auto &c : cases) {
		const std::string name = to_std(c.fx->get_class());
		EXPECT_EQ(c.fx->get_cutoff(), 2000.0f) << name;
		EXPECT_EQ(c.fx->get_resonance(), 0.5f) << name;
		EXPECT_EQ(c.fx->get_gain(), 1.0f) << name;
		EXPECT_EQ(c.fx->get_db(), AudioEffectFilter::FILTER_6DB) << name;
		EXPECT_EQ(effects_filters_usage(c.fx.ptr(), "gain"), c.gain_shown ? (int)PROPERTY_USAGE_DEFAULT : (int)PROPERTY_USAGE_NONE) << name;
		EXPECT_EQ(effects_filters_usage(c.fx.ptr(), "cutoff_hz"), (int)PROPERTY_USAGE_DEFAULT) << name;
		// The hidden gain still works through its methods.
		c.fx->set_gain(2.5f);
		EXPECT_EQ(c.fx->get_gain(), 2.5f) << name;
		EXPECT_EQ((double)c.fx->get("gain"), 2.5) << name;
	}
	EXPECT_EQ(ClassDB::get_integer_constant("AudioEffectFilter", "FILTER_24DB"), 3);
}

TEST_F(EffectsFiltersTest, FilterModesGiveTheirMeasuredResponses) {
	const struct {
		Ref<AudioEffectFilter> fx;
		AudioEffectFilter::FilterDB db;
		float freq;
		float min;
		float max;
	} cases[] = {
		{ memnew(AudioEffectLowPassFilter), AudioEffectFilter::FILTER_6DB, 100.0f, 0.9f, 1.1f },
		{ memnew(AudioEffectLowPassFilter), AudioEffectFilter::FILTER_6DB, 10000.0f, 0.0f, 0.1f },
		{ memnew(AudioEffectLowPassFilter), AudioEffectFilter::FILTER_24DB, 10000.0f, 0.0f, 1e-4f },
		{ memnew(AudioEffectHighPassFilter), AudioEffectFilter::FILTER_6DB, 100.0f, 0.0f, 0.01f },
		{ memnew(AudioEffectHighPassFilter), AudioEffectFilter::FILTER_6DB, 12000.0f, 0.9f, 1.1f },
		{ memnew(AudioEffectBandPassFilter), AudioEffectFilter::FILTER_6DB, 2000.0f, 0.5f, 1.5f },
		{ memnew(AudioEffectBandPassFilter), AudioEffectFilter::FILTER_12DB, 100.0f, 0.0f, 0.01f },
		{ memnew(AudioEffectNotchFilter), AudioEffectFilter::FILTER_6DB, 2000.0f, 0.0f, 0.05f },
		{ memnew(AudioEffectNotchFilter), AudioEffectFilter::FILTER_6DB, 200.0f, 0.9f, 1.1f },
	};
	for (const auto &c : cases) {
		c.fx->set_db(c.db);
		const float g = effects_filters_gain_at(c.fx, c.freq);
		EXPECT_GE(g, c.min) << to_std(c.fx->get_class()) << " " << c.db << " " << c.freq;
		EXPECT_LE(g, c.max) << to_std(c.fx->get_class()) << " " << c.db << " " << c.freq;
	}
}

TEST_F(EffectsFiltersTest, FilterRunsEachChannelThroughItsStagesInSeries) {
	const std::vector<AudioFrame> in = effects_filters_sine(3000.0f, 44100.0f, 1500);
	for (int db = 0; db < 4; db++) {
		Ref<AudioEffectLowPassFilter> fx = memnew(AudioEffectLowPassFilter);
		fx->set_cutoff(1200.0f);
		fx->set_resonance(0.8f);
		fx->set_db((AudioEffectFilter::FilterDB)db);

		// The same filter built by hand: S identical stages per channel.
		AudioBiquadFilter filter;
		filter.set_cutoff(1200.0f);
		filter.set_resonance(0.8f);
		filter.set_gain(1.0f);
		filter.set_mode(AudioBiquadFilter::LOW_PASS);
		filter.set_stage_count(db + 1);
		filter.set_sampling_rate(44100.0f);
		AudioBiquadFilter::Processor stages[4];
		for (AudioBiquadFilter::Processor &p : stages) {
			p.set_filter(&filter);
			p.update_coefficients();
		}
		const std::vector<AudioFrame> out = run_fresh(fx, in);
		for (size_t i = 0; i < in.size(); i++) {
			float s = in[i].left;
			for (int k = 0; k <= db; k++) {
				stages[k].filter_sample(s);
			}
			ASSERT_EQ(out[i].left, s) << db << " " << i;
			ASSERT_EQ(out[i].right, s) << db << " " << i;
		}
	}

	// The channels never mix, and a block of no frames changes no history.
	Ref<AudioEffectFilter> fx = memnew(AudioEffectFilter);
	Ref<AudioEffectInstance> a = fx->instantiate();
	Ref<AudioEffectInstance> b = fx->instantiate();
	std::vector<AudioFrame> left_only = in;
	for (AudioFrame &f : left_only) {
		f.right = 0.0f;
	}
	a->process(in.data(), nullptr, 0);
	const std::vector<AudioFrame> out_a = run(a, left_only);
	const std::vector<AudioFrame> out_b = run(b, left_only);
	for (size_t i = 0; i < in.size(); i++) {
		ASSERT_EQ(out_a[i].right, 0.0f) << i;
		ASSERT_EQ(out_a[i].left, out_b[i].left) << i;
	}
}

TEST_F(EffectsFiltersTest, FilterSlopeOutsideTheFourChoicesStillWritesItsOutput) {
	const std::vector<AudioFrame> in = effects_filters_sine(5000.0f, 44100.0f, 1024);
	const struct {
		int db;
		AudioEffectFilter::FilterDB nearest;
	} cases[] = {
		{ 7, AudioEffectFilter::FILTER_24DB },
		{ 1000000, AudioEffectFilter::FILTER_24DB },
		{ -1, AudioEffectFilter::FILTER_6DB },
		{ -1000000, AudioEffectFilter::FILTER_6DB },
	};
	for (const auto &c : cases) {
		Ref<AudioEffectLowPassFilter> odd = memnew(AudioEffectLowPassFilter);
		odd->set_db((AudioEffectFilter::FilterDB)c.db);
		EXPECT_EQ((int)odd->get_db(), c.db);
		Ref<AudioEffectLowPassFilter> near = memnew(AudioEffectLowPassFilter);
		near->set_db(c.nearest);
		// run() fills the destination with NaN first: stale data would show.
		const std::vector<AudioFrame> got = run_fresh(odd, in);
		const std::vector<AudioFrame> want = run_fresh(near, in);
		for (size_t i = 0; i < in.size(); i++) {
			ASSERT_EQ(got[i], want[i]) << c.db << " " << i;
		}
	}
}
