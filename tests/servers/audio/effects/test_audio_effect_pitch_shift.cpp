// The pitch shifter and its radix-2 FFT: the transform against a plain DFT,
// the bypass, the latency per frame size and overlap, block independence,
// the shifted frequency through the mixer, and the refused settings.

#include "spectral_effects_fixture.h"

#include <cmath>
#include <complex>
#include <limits>
#include <random>

namespace {

std::vector<AudioFrame> pitch_run(const Ref<AudioEffectPitchShift> &p_effect, const std::vector<AudioFrame> &p_src, const std::vector<int> &p_blocks) {
	Ref<AudioEffectInstance> ins = p_effect->instantiate();
	std::vector<AudioFrame> dst(p_src.size(), AudioFrame(9, 9));
	size_t at = 0;
	for (const int n : p_blocks) {
		ins->process(p_src.data() + at, dst.data() + at, n);
		at += n;
	}
	return dst;
}

} // namespace

TEST(PitchShiftFFT, TransformsMatchAPlainDFTAndRoundTripScaledByTheLength) {
	// An impulse at point 0 transforms to all ones in either direction.
	for (const int sign : { -1, 1 }) {
		float buf[16] = { 1 };
		fft_radix2(buf, 8, sign);
		for (int k = 0; k < 8; k++) {
			EXPECT_EQ(buf[2 * k], 1.0f) << sign << " " << k;
			EXPECT_EQ(buf[2 * k + 1], 0.0f) << sign << " " << k;
		}
	}

	std::mt19937 rng(7);
	std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
	for (const int n : { 2, 8, 64, 1024 }) {
		std::vector<float> input(2 * n);
		for (float &v : input) {
			v = dist(rng);
		}
		for (const int sign : { -1, 1 }) {
			std::vector<float> buf = input;
			fft_radix2(buf.data(), n, sign);
			for (int k = 0; k < n; k += (n > 64 ? 37 : 1)) {
				std::complex<double> sum = 0;
				for (int j = 0; j < n; j++) {
					sum += std::complex<double>(input[2 * j], input[2 * j + 1]) * std::polar(1.0, sign * 6.283185307179586 * j * k / n);
				}
				EXPECT_NEAR(buf[2 * k], sum.real(), 2e-3) << n << " " << sign << " " << k;
				EXPECT_NEAR(buf[2 * k + 1], sum.imag(), 2e-3) << n << " " << sign << " " << k;
			}
		}
		std::vector<float> buf = input;
		fft_radix2(buf.data(), n, -1);
		fft_radix2(buf.data(), n, 1);
		for (int i = 0; i < 2 * n; i++) {
			ASSERT_NEAR(buf[i], input[i] * n, 1e-3 * n) << n << " " << i;
		}
	}
}

TEST_F(SpectralEffectTest, PitchShiftBypassLatencyAndBlockSplits) {
	const std::vector<AudioFrame> src = spectral_sine(8192, 440.0, 0.5f, -0.25f);

	// A pitch of 1, or within the tolerance of it, copies without delay.
	for (const float pitch : { 1.0f, 1.000005f }) {
		Ref<AudioEffectPitchShift> fx;
		fx.instantiate();
		fx->set_pitch_scale(pitch);
		const std::vector<AudioFrame> out = pitch_run(fx, src, { 512, 0, 300 });
		for (int i = 0; i < 812; i++) {
			ASSERT_EQ(out[i], src[i]) << pitch << " " << i;
		}
	}

	// A pitch just outside the tolerance maps every bin onto itself. A new
	// shifter reads its zeroed output FIFO for the first S = N / O samples
	// and the first synthesised sample carries the window's 0; once running,
	// the Hann analysis and synthesis windows overlap-add to a gain of 1.5
	// for any overlap (the sum of the squared windows is 3 O / 8).
	const std::vector<AudioFrame> tone = spectral_sine(16384, 689.0625, 0.5f, -0.25f); // a bin centre
	const struct {
		AudioEffectPitchShift::FFTSize size;
		int frame;
		int oversampling;
		int step;
	} cases[] = {
		{ AudioEffectPitchShift::FFT_SIZE_2048, 2048, 4, 512 },
		{ AudioEffectPitchShift::FFT_SIZE_4096, 4096, 4, 1024 },
		{ AudioEffectPitchShift::FFT_SIZE_2048, 2048, 5, 409 },
		{ AudioEffectPitchShift::FFT_SIZE_256, 256, 32, 8 },
	};
	for (const auto &c : cases) {
		Ref<AudioEffectPitchShift> fx;
		fx.instantiate();
		fx->set_pitch_scale(1.0001f);
		fx->set_fft_size(c.size);
		fx->set_oversampling(c.oversampling);
		const std::vector<AudioFrame> out = pitch_run(fx, tone, { 4096, 4096, 4096, 4096 });
		for (int i = 0; i <= c.step; i++) {
			ASSERT_EQ(out[i], AudioFrame(0, 0)) << c.frame << " " << i;
		}
		EXPECT_NE(out[c.step + 1].left, 0.0f) << c.frame;
		float peak_left = 0, peak_right = 0;
		for (int i = 3 * c.frame; i < 16384; i++) {
			peak_left = std::max(peak_left, std::fabs(out[i].left));
			peak_right = std::max(peak_right, std::fabs(out[i].right));
		}
		EXPECT_NEAR(peak_left, 0.75f, 0.02f) << c.frame << " " << c.oversampling;
		EXPECT_NEAR(peak_right, 0.375f, 0.01f) << c.frame << " " << c.oversampling;
	}

	// Block boundaries change nothing.
	Ref<AudioEffectPitchShift> fx;
	fx.instantiate();
	fx->set_pitch_scale(0.75f);
	const std::vector<AudioFrame> whole = pitch_run(fx, src, { 512, 512, 512, 512, 512, 512, 512, 512 });
	const std::vector<AudioFrame> split = pitch_run(fx, src, { 100, 412, 0, 100, 412, 1024, 7, 2000, 17, 24 });
	for (int i = 0; i < 4096; i++) {
		ASSERT_EQ(whole[i], split[i]) << i;
	}
}

TEST_F(SpectralEffectTest, PitchShiftMovesAToneThroughTheMixer) {
	// 689.0625 Hz is bin 32 of a 2048-point frame at 44100 Hz.
	const double tone = 689.0625;
	const struct {
		float pitch;
		double expected_hz;
	} cases[] = { { 2.0f, 2 * tone }, { 0.5f, tone / 2 }, { 1.5f, 1.5 * tone } };
	for (const auto &c : cases) {
		TearDown();
		SetUp();
		Ref<AudioEffectPitchShift> fx;
		fx.instantiate();
		fx->set_pitch_scale(c.pitch);
		server->add_bus_effect(0, fx);
		spectral_play(spectral_sine(30000, tone, 0.5f, 0.5f));
		spectral_pull(8192); // fade-in and latency
		const std::vector<AudioFrame> out = spectral_pull(8192);
		std::vector<float> left;
		std::vector<float> right;
		for (const AudioFrame &f : out) {
			left.push_back(f.left);
			right.push_back(f.right);
		}
		const double moved = spectral_tone_level(left, c.expected_hz);
		const double original = spectral_tone_level(left, tone);
		EXPECT_GT(moved, 0.2) << c.pitch;
		EXPECT_LT(original, moved * 0.1) << c.pitch;
		EXPECT_NEAR(spectral_tone_level(right, c.expected_hz), moved, 1e-3) << c.pitch;
	}
}

TEST_F(SpectralEffectTest, PitchShiftRefusesSettingsThatWouldBreakTheShifter) {
	Ref<AudioEffectPitchShift> fx;
	fx.instantiate();
	fx->set_pitch_scale(1.25f);
	fx->set_oversampling(8);
	fx->set_fft_size(AudioEffectPitchShift::FFT_SIZE_512);
	errors->clear();
	const struct {
		std::function<void()> call;
		const char *message;
	} cases[] = {
		{ [&] { fx->set_oversampling(3); }, "Condition \"p_oversampling < 4\" is true." },
		{ [&] { fx->set_oversampling(100000); }, "Condition \"p_oversampling > OVERSAMPLING_MAX\" is true." },
		{ [&] { fx->set_pitch_scale(0.0f); }, "Condition \"!(p_pitch_scale > 0.0)\" is true." },
		{ [&] { fx->set_pitch_scale(std::numeric_limits<float>::quiet_NaN()); }, "Condition \"!(p_pitch_scale > 0.0)\" is true." },
		{ [&] { fx->set_fft_size(AudioEffectPitchShift::FFTSize(5)); }, nullptr },
		{ [&] { fx->set_fft_size(AudioEffectPitchShift::FFTSize(-1)); }, nullptr },
	};
	for (const auto &c : cases) {
		errors->clear();
		c.call();
		ASSERT_EQ(errors->errors.size(), 1u);
		if (c.message) {
			EXPECT_EQ(errors->shown()[0], c.message);
		}
		EXPECT_EQ(fx->get_pitch_scale(), 1.25f);
		EXPECT_EQ(fx->get_oversampling(), 8);
		EXPECT_EQ(fx->get_fft_size(), AudioEffectPitchShift::FFT_SIZE_512);
	}

	// Growing the overlap while a shifter runs moves the read position before
	// the output FIFO for a few samples: they come out silent.
	Ref<AudioEffectPitchShift> grow;
	grow.instantiate();
	grow->set_pitch_scale(2.0f);
	Ref<AudioEffectInstance> ins = grow->instantiate();
	const std::vector<AudioFrame> src = spectral_sine(4096, 440.0, 0.5f, 0.5f);
	std::vector<AudioFrame> dst(4096, AudioFrame(9, 9));
	ins->process(src.data(), dst.data(), 800); // a frame at 512; the FIFO is at 1536 + 288
	grow->set_oversampling(32); // the latency becomes 1984
	ins->process(src.data() + 800, dst.data() + 800, 3296);
	for (int i = 800; i < 960; i++) {
		ASSERT_EQ(dst[i], AudioFrame(0, 0)) << i;
	}
	for (const AudioFrame &f : dst) {
		ASSERT_TRUE(std::isfinite(f.left) && std::isfinite(f.right));
	}

	// A pitch at the top of the float range overflows the synthesis phase
	// for a while; once the pitch is sane again the output is finite again.
	grow->set_pitch_scale(3.0e38f);
	ins->process(src.data(), dst.data(), 4096);
	grow->set_pitch_scale(2.0f);
	for (int block = 0; block < 4; block++) {
		ins->process(src.data(), dst.data(), 4096);
	}
	for (const AudioFrame &f : dst) {
		ASSERT_TRUE(std::isfinite(f.left) && std::isfinite(f.right));
	}
}
