// The spectrum analyzer: history sizing (with its guard), the pass-through,
// bin magnitudes of tones played through the mixer, the band query's modes
// and clamps, and the age walk back through the history.

#include "spectral_effects_fixture.h"

#include <cmath>
#include <limits>

namespace {

// The frequency in the middle of bin p_bin of a 2F-point transform at 44100 Hz.
float spectrum_bin_hz(int p_bin, int p_frame_size) {
	return (p_bin + 0.25f) * 44100.0f / (2.0f * p_frame_size);
}

// The exact centre of bin p_bin, where a tone puts all of its energy.
double spectrum_bin_centre(int p_bin, int p_frame_size) {
	return p_bin * 44100.0 / (2.0 * p_frame_size);
}

} // namespace

TEST_F(SpectralEffectTest, SpectrumHistorySizeFollowsTheBufferLengthWithAtLeastOneSlot) {
	const struct {
		int rate;
		AudioEffectSpectrumAnalyzer::FFTSize size;
		float seconds;
		int slots;
	} cases[] = {
		{ 44100, AudioEffectSpectrumAnalyzer::FFT_SIZE_1024, 2.0f, 87 },
		{ 48000, AudioEffectSpectrumAnalyzer::FFT_SIZE_1024, 2.0f, 94 },
		{ 48000, AudioEffectSpectrumAnalyzer::FFT_SIZE_256, 0.1f, 19 },
		{ 44100, AudioEffectSpectrumAnalyzer::FFT_SIZE_4096, 0.0f, 1 },
		{ 44100, AudioEffectSpectrumAnalyzer::FFT_SIZE_1024, -50.0f, 1 },
		{ 44100, AudioEffectSpectrumAnalyzer::FFT_SIZE_1024, std::numeric_limits<float>::quiet_NaN(), 1 },
		{ 44100, AudioEffectSpectrumAnalyzer::FFT_SIZE_1024, 1.0e30f, 2584 }, // held to 60 s
	};
	for (const auto &c : cases) {
		TearDown();
		SetUp();
		server->finish();
		driver->set_mix_rate(c.rate);
		server->init();
		Ref<AudioEffectSpectrumAnalyzer> fx;
		fx.instantiate();
		fx->set_fft_size(c.size);
		fx->set_buffer_length(c.seconds);
		Ref<AudioEffectSpectrumAnalyzerInstance> ins = fx->instantiate();
		ASSERT_TRUE(ins.is_valid());
		EXPECT_EQ(ins->get_history_count(), c.slots) << c.rate << " " << c.seconds;
		EXPECT_EQ(ins->get_magnitude_for_frequency_range(0, 20000), Vector2(0, 0));

		// The sound passes unchanged and the single-slot history still works.
		std::vector<AudioFrame> src = spectral_sine(10000, 1000.0, 0.5f, 0.25f, c.rate);
		std::vector<AudioFrame> dst(10000);
		ins->process(src.data(), dst.data(), 10000);
		for (int i = 0; i < 10000; i++) {
			ASSERT_EQ(dst[i], src[i]) << i;
		}
		EXPECT_GT(ins->get_magnitude_for_frequency_range(900, 1100).x, 0.1f) << c.rate << " " << c.seconds;
	}
	Ref<AudioEffectSpectrumAnalyzer> fx;
	fx.instantiate();
	errors->clear();
	fx->set_fft_size(AudioEffectSpectrumAnalyzer::FFTSize(5));
	EXPECT_EQ(errors->errors.size(), 1u);
	EXPECT_EQ(fx->get_fft_size(), AudioEffectSpectrumAnalyzer::FFT_SIZE_1024);
}

TEST_F(SpectralEffectTest, SpectrumPeaksOfTonesPlayedThroughTheMixer) {
	// A tone at the centre of bin 100 (F = 1024): the window of period F puts
	// A / 2 into bin 100, A / 4 into bins 98 and 102 and nothing into 99, 101.
	Ref<AudioEffectSpectrumAnalyzer> fx;
	fx.instantiate();
	server->add_bus_effect(0, fx);
	spectral_play(spectral_sine(20000, spectrum_bin_centre(100, 1024), 0.5f, 0.25f));
	pull(6144);
	Ref<AudioEffectSpectrumAnalyzerInstance> ins = server->get_bus_effect_instance(0, 0);
	ASSERT_TRUE(ins.is_valid());

	using Mode = AudioEffectSpectrumAnalyzerInstance::MagnitudeMode;
	const struct {
		float from_hz;
		float to_hz;
		int mode;
		Vector2 expected;
	} cases[] = {
		{ spectrum_bin_hz(100, 1024), spectrum_bin_hz(100, 1024), 0, Vector2(0.25f, 0.125f) },
		{ spectrum_bin_hz(100, 1024), spectrum_bin_hz(100, 1024), 1, Vector2(0.25f, 0.125f) },
		{ spectrum_bin_hz(101, 1024), spectrum_bin_hz(101, 1024), 1, Vector2(0, 0) },
		{ spectrum_bin_hz(98, 1024), spectrum_bin_hz(98, 1024), 1, Vector2(0.125f, 0.0625f) },
		{ spectrum_bin_hz(98, 1024), spectrum_bin_hz(102, 1024), 1, Vector2(0.25f, 0.125f) },
		{ spectrum_bin_hz(102, 1024), spectrum_bin_hz(98, 1024), 1, Vector2(0.25f, 0.125f) },
		{ spectrum_bin_hz(98, 1024), spectrum_bin_hz(102, 1024), 0, Vector2(0.1f, 0.05f) },
		{ spectrum_bin_hz(102, 1024), spectrum_bin_hz(98, 1024), 0, Vector2(0.1f, 0.05f) },
		{ spectrum_bin_hz(98, 1024), spectrum_bin_hz(102, 1024), 7, Vector2(0.25f, 0.125f) },
		{ -500.0f, 30000.0f, 1, Vector2(0.25f, 0.125f) },
		{ 22050.0f, 90000.0f, 1, Vector2(0, 0) }, // bin 1023 alone
		{ -10.0f, -1.0f, 1, Vector2(0, 0) }, // bin 0 alone
	};
	for (const auto &c : cases) {
		const Vector2 m = ins->get_magnitude_for_frequency_range(c.from_hz, c.to_hz, Mode(c.mode));
		EXPECT_NEAR(m.x, c.expected.x, 2e-3) << c.from_hz << " " << c.to_hz << " " << c.mode;
		EXPECT_NEAR(m.y, c.expected.y, 2e-3) << c.from_hz << " " << c.to_hz << " " << c.mode;
	}
	// A dynamic call with two arguments takes the mode from its default (max).
	Callable::CallError ce;
	const Variant from = spectrum_bin_hz(98, 1024);
	const Variant to = spectrum_bin_hz(102, 1024);
	const Variant *args[2] = { &from, &to };
	const Variant r = ins->callp("get_magnitude_for_frequency_range", args, 2, ce);
	ASSERT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_NEAR(Vector2(r).x, 0.25f, 2e-3);
}

TEST_F(SpectralEffectTest, SpectrumQueriesStepBackOneSlotPerStoredSpectrum) {
	// Three analyses of 2048 frames each, of tones at bins 100, 200 and 300.
	// A query aged by one and a half spectra reads the middle one.
	Ref<AudioEffectSpectrumAnalyzer> fx;
	fx.instantiate();
	fx->set_tap_back_pos(0.0f);
	Ref<AudioEffectSpectrumAnalyzerInstance> ins = fx->instantiate();
	std::vector<AudioFrame> src;
	for (const int bin : { 100, 200, 300 }) {
		const std::vector<AudioFrame> part = spectral_sine(2048, spectrum_bin_centre(bin, 1024), 0.5f, 0.5f);
		src.insert(src.end(), part.begin(), part.end());
	}
	std::vector<AudioFrame> dst(src.size());
	ins->process(src.data(), dst.data(), (int)src.size());

	const float spectrum_seconds = 2048.0f / 44100.0f;
	const struct {
		float age;
		int bin;
	} cases[] = { { 0.0f, 300 }, { 1.5f, 200 }, { 2.5f, 100 } };
	for (const auto &c : cases) {
		fx->set_tap_back_pos(c.age * spectrum_seconds);
		for (const int bin : { 100, 200, 300 }) {
			const float m = ins->get_magnitude_for_frequency_range(spectrum_bin_hz(bin, 1024), spectrum_bin_hz(bin, 1024)).x;
			EXPECT_NEAR(m, bin == c.bin ? 0.25f : 0.0f, 0.01f) << c.age << " " << bin;
		}
	}
}
