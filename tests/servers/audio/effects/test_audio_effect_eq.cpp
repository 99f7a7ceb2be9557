// The equalizer: band layouts and their property names, the bank's
// coefficients, index errors and the measured response of the bands.

#include "effects_filters_support.h"

TEST_F(EffectsFiltersTest, EqualizerLayoutsNameTheirBandsAfterTheirFrequencies) {
	const struct {
		Ref<AudioEffectEQ> eq;
		int count;
		const char *first;
		const char *second;
		const char *last;
	} cases[] = {
		{ memnew(AudioEffectEQ), 6, "band_db/32_hz", "band_db/100_hz", "band_db/10000_hz" },
		{ memnew(AudioEffectEQ6), 6, "band_db/32_hz", "band_db/100_hz", "band_db/10000_hz" },
		{ memnew(AudioEffectEQ10), 10, "band_db/31_hz", "band_db/62_hz", "band_db/16000_hz" },
		{ memnew(AudioEffectEQ21), 21, "band_db/22_hz", "band_db/32_hz", "band_db/22000_hz" },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(c.eq->get_band_count(), c.count);
		List<PropertyInfo> list;
		c.eq->get_property_list(&list);
		std::vector<std::string> bands;
		for (const PropertyInfo &pi : list) {
			if (String(pi.name).begins_with("band_db/")) {
				bands.push_back(to_std(pi.name));
				EXPECT_EQ(pi.type, Variant::FLOAT);
				EXPECT_EQ(to_std(pi.hint_string), "-60,24,0.1");
				EXPECT_EQ(pi.usage, (uint32_t)PROPERTY_USAGE_DEFAULT);
			}
		}
		ASSERT_EQ((int)bands.size(), c.count);
		EXPECT_EQ(bands[0], c.first);
		EXPECT_EQ(bands[1], c.second);
		EXPECT_EQ(bands.back(), c.last);

		// The band properties read and write the band gains.
		c.eq->set(StringName(c.last), 7.5);
		EXPECT_FLOAT_EQ(c.eq->get_band_gain_db(c.count - 1), 7.5f);
		c.eq->set_band_gain_db(0, -3.0f);
		EXPECT_EQ((double)c.eq->get(StringName(c.first)), -3.0);
	}

	Ref<AudioEffectEQ6> eq6 = memnew(AudioEffectEQ6);
	eq6->set("band_db/1000_hz", 6.0);
	EXPECT_FLOAT_EQ(eq6->get_band_gain_db(3), 6.0f);
}

TEST_F(EffectsFiltersTest, EqualizerBandIndexesOutsideTheBandsReportAndChangeNothing) {
	Ref<AudioEffectEQ6> eq = memnew(AudioEffectEQ6);
	eq->set_band_gain_db(2, 4.0f);
	for (int index : { -1, 6, 100 }) {
		ErrorCapture capture;
		eq->set_band_gain_db(index, 9.0f);
		EXPECT_EQ(eq->get_band_gain_db(index), 0.0f);
		ASSERT_EQ(capture.errors.size(), 2u) << index;
		EXPECT_TRUE(effects_filters_has(capture, "p_band", "gain.size()")) << index;
	}
	for (int i = 0; i < 6; i++) {
		EXPECT_EQ(eq->get_band_gain_db(i), i == 2 ? 4.0f : 0.0f);
	}

	EQFilterBank bank;
	bank.set_band_layout(EQFilterBank::PRESET_6_BANDS);
	ErrorCapture capture;
	EXPECT_EQ(bank.get_band_frequency(6), 0.0f);
	const EQBandProcessor p = bank.get_band_processor(-1);
	EXPECT_EQ(p.c1, 0.0f);
	EXPECT_EQ(p.c2, 0.0f);
	EXPECT_EQ(p.c3, 0.0f);
	ASSERT_EQ(capture.errors.size(), 2u);
	EXPECT_TRUE(effects_filters_has(capture, "p_band", "band.size()"));
}

TEST_F(EffectsFiltersTest, EqualizerBankCoefficientsFollowTheBandWidth) {
	EQFilterBank bank;
	bank.set_mix_rate(44100);
	bank.set_band_layout(EQFilterBank::PRESET_6_BANDS);
	ASSERT_EQ(bank.get_band_count(), 6);
	const EQBandProcessor p = bank.get_band_processor(3);
	EXPECT_NEAR(p.c1, 0.0797, 5e-4);
	EXPECT_NEAR(p.c2, 0.8406, 5e-4);
	EXPECT_NEAR(p.c3, 1.8219, 5e-4);

	// A new rate recomputes every band: the same band at twice the rate sits
	// at half the normalised frequency, so its centre term grows.
	bank.set_mix_rate(88200);
	EXPECT_GT(bank.get_band_processor(3).c3, p.c3);
}

TEST_F(EffectsFiltersTest, EqualizerBandGainsShapeTheMeasuredResponse) {
	// Gains in dB of the 6-band layout and the expected response range at
	// chosen frequencies (linear factors).
	const struct {
		int band;
		float db;
		float freq;
		float min;
		float max;
	} cases[] = {
		// Flat: the overlapping bands sum to near, not exactly, unity.
		{ -1, 0.0f, 1000.0f, 1.0f, 1.6f },
		{ -1, 0.0f, 320.0f, 1.0f, 1.6f },
		{ 3, 12.0f, 1000.0f, 2.5f, 4.5f }, // the 1000 Hz band boosted
		{ 3, 12.0f, 10000.0f, 0.6f, 1.4f }, // far bands barely move
		{ 3, -60.0f, 1000.0f, 0.0f, 0.5f }, // the 1000 Hz band cut
		{ 0, -60.0f, 1000.0f, 1.0f, 1.6f },
	};
	for (const auto &c : cases) {
		Ref<AudioEffectEQ6> eq = memnew(AudioEffectEQ6);
		if (c.band >= 0) {
			eq->set_band_gain_db(c.band, c.db);
		}
		const float g = effects_filters_gain_at(eq, c.freq);
		EXPECT_GE(g, c.min) << c.band << " " << c.db << " " << c.freq;
		EXPECT_LE(g, c.max) << c.band << " " << c.db << " " << c.freq;
	}

	// All bands at -60 dB leave about a thousandth of the signal.
	Ref<AudioEffectEQ21> quiet = memnew(AudioEffectEQ21);
	for (int i = 0; i < quiet->get_band_count(); i++) {
		quiet->set_band_gain_db(i, -60.0f);
	}
	EXPECT_LT(effects_filters_gain_at(quiet, 1000.0f), 0.003f);
}
