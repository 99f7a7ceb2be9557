// The reverb: its clamped parameters and line sizes, the dry path, the
// impulse response's onset per channel, pre-delay echoes, damping and the
// spread guard, through direct calls and through the mixer's pull mode.

#include "spectral_effects_fixture.h"

#include <cmath>
#include <limits>

namespace {

Ref<AudioEffectReverbInstance> reverb_instance(const Ref<AudioEffectReverb> &p_effect) {
	Ref<AudioEffectReverbInstance> ins = p_effect->instantiate();
	return ins;
}

// Runs p_frames frames of an impulse (1 at frame 0, left and right) through a
// fresh instance of p_effect in blocks of p_block.
std::vector<AudioFrame> reverb_impulse(const Ref<AudioEffectReverb> &p_effect, int p_frames, int p_block = 512) {
	Ref<AudioEffectReverbInstance> ins = reverb_instance(p_effect);
	std::vector<AudioFrame> src(p_frames, AudioFrame(0, 0));
	src[0] = AudioFrame(1, 1);
	std::vector<AudioFrame> dst(p_frames, AudioFrame(9, 9));
	for (int at = 0; at < p_frames; at += p_block) {
		ins->process(src.data() + at, dst.data() + at, std::min(p_block, p_frames - at));
	}
	return dst;
}

int reverb_first_nonzero(const std::vector<AudioFrame> &p_frames, bool p_right, int p_from = 0) {
	for (int i = p_from; i < (int)p_frames.size(); i++) {
		if ((p_right ? p_frames[i].right : p_frames[i].left) != 0.0f) {
			return i;
		}
	}
	return -1;
}

} // namespace

TEST_F(SpectralEffectTest, ReverbParametersClampWhereTheyMustAndSizeTheLines) {
	Ref<AudioEffectReverb> fx;
	fx.instantiate();
	const struct {
		float set;
		float stored;
	} feedbacks[] = { { 1.5f, 0.98f }, { -1.0f, 0.0f }, { 0.5f, 0.5f }, { 0.98f, 0.98f } };
	for (const auto &c : feedbacks) {
		fx->set_predelay_feedback(c.set);
		EXPECT_EQ(fx->get_predelay_feedback(), c.stored) << c.set;
	}
	fx->set_room_size(7.0f); // plain store
	EXPECT_EQ(fx->get_room_size(), 7.0f);

	const struct {
		float room;
		float damping;
		float feedback;
		float damp;
	} coefficients[] = {
		{ 0.0f, 0.0f, 0.7f, 0.700f },
		{ 0.8f, 0.5f, 0.924f, 0.449f },
		{ 2.0f, 1.0f, 0.98f, 0.241f },
		{ -3.0f, 0.5f, 0.7f, 0.449f },
	};
	for (const auto &c : coefficients) {
		ReverbFilter filter;
		filter.set_room_size(c.room);
		filter.set_damping(c.damping);
		EXPECT_NEAR(filter.get_comb_feedback(), c.feedback, 1e-6) << c.room;
		EXPECT_NEAR(filter.get_comb_damp(), c.damp, 1e-3) << c.damping;
	}
	ReverbFilter filter;
	for (const float hpf : { -1.0f, 2.0f, 0.25f }) {
		filter.set_hpf(hpf);
		EXPECT_EQ(filter.get_hpf(), std::clamp(hpf, 0.0f, 1.0f));
	}

	const struct {
		float rate;
		int comb1[2];
		int comb8[2];
		int allpass4[2];
		int predelay;
	} sizes[] = {
		{ 44100, { 1116, 1139 }, { 1617, 1640 }, { 556, 579 }, 22051 },
		{ 48000, { 1215, 1240 }, { 1760, 1785 }, { 605, 630 }, 24001 },
	};
	for (const auto &c : sizes) {
		ReverbFilter lines[2];
		for (int side = 0; side < 2; side++) {
			lines[side].set_mix_rate(c.rate);
			lines[side].set_spread_base(side ? 0.000521f : 0.0f);
			EXPECT_EQ(lines[side].get_comb_length(0), c.comb1[side]) << c.rate;
			EXPECT_EQ(lines[side].get_comb_length(7), c.comb8[side]) << c.rate;
			EXPECT_EQ(lines[side].get_allpass_length(3), c.allpass4[side]) << c.rate;
			EXPECT_EQ(lines[side].get_predelay_length(), c.predelay) << c.rate;
		}
	}
}

TEST_F(SpectralEffectTest, ReverbWithoutWetPassesTheScaledInputThroughTheMixer) {
	Ref<AudioEffectReverb> fx;
	fx.instantiate();
	fx->set_wet(0.0f);
	fx->set_dry(0.5f);
	server->add_bus_effect(0, fx);
	const std::vector<AudioFrame> src = ramp_frames(2000);
	spectral_play(src);
	pull(512); // the fade-in step, which mixes the stream's first 448 frames
	const std::vector<int32_t> out = pull(1024);
	for (int i = 0; i < 1024; i++) {
		const AudioFrame in = src[i + 448];
		ASSERT_EQ(out[2 * i], audio_driver_sample(in.left * 0.5f)) << i;
		ASSERT_EQ(out[2 * i + 1], audio_driver_sample(in.right * 0.5f)) << i;
	}
}

TEST_F(SpectralEffectTest, ReverbTailStartsAtTheShortestCombPerChannelAndSpreadSetsTheRightLines) {
	// Without pre-delay feedback the combs hear the input at once: the first
	// wet sample comes when the shortest comb (1116 frames left, 1139 right
	// with full spread; half the spread rounds 11.5 frames away) first reads back.
	const struct {
		float spread;
		int right_onset;
	} cases[] = { { 1.0f, 1139 }, { 0.0f, 1116 }, { 0.5f, 1127 }, { 5.0f, 1139 } };
	for (const auto &c : cases) {
		Ref<AudioEffectReverb> fx;
		fx.instantiate();
		fx->set_predelay_feedback(0.0f);
		fx->set_dry(0.0f);
		fx->set_wet(1.0f);
		fx->set_spread(c.spread);
		const std::vector<AudioFrame> out = reverb_impulse(fx, 8192);
		EXPECT_EQ(reverb_first_nonzero(out, false), 1116) << c.spread;
		EXPECT_EQ(reverb_first_nonzero(out, true), c.right_onset) << c.spread;
		bool same = true;
		for (const AudioFrame &f : out) {
			ASSERT_TRUE(std::isfinite(f.left) && std::isfinite(f.right));
			same = same && f.left == f.right;
		}
		EXPECT_EQ(same, c.spread == 0.0f) << c.spread;
	}

	// A spread above 1 uses the whole line and no more: it equals spread 1.
	Ref<AudioEffectReverb> full;
	full.instantiate();
	Ref<AudioEffectReverb> over;
	over.instantiate();
	over->set_spread(40.0f);
	const std::vector<AudioFrame> a = reverb_impulse(full, 6000);
	const std::vector<AudioFrame> b = reverb_impulse(over, 6000);
	for (int i = 0; i < 6000; i++) {
		ASSERT_EQ(a[i], b[i]) << i;
	}
	// Far below 0 or NaN, the lines shrink to one frame at the least.
	for (const float spread : { -1.0e6f, std::numeric_limits<float>::quiet_NaN() }) {
		Ref<AudioEffectReverb> odd;
		odd.instantiate();
		odd->set_spread(spread);
		for (const AudioFrame &f : reverb_impulse(odd, 4096)) {
			ASSERT_TRUE(std::isfinite(f.left) && std::isfinite(f.right));
		}
	}
}

TEST_F(SpectralEffectTest, ReverbPredelayEchoesReachTheCombsEveryPredelayFrames) {
	// The comb input gains an echo P frames after the impulse, so the output
	// first differs from the feedback-free one at 1116 + P (P at least 10,
	// at most the line's length less one).
	const struct {
		float msec;
		int predelay;
	} cases[] = {
		{ 0.0f, 10 },
		{ -80.0f, 10 },
		{ std::numeric_limits<float>::quiet_NaN(), 10 },
		{ 50.0f, 2205 },
		{ 2000.0f, 22050 },
		{ 1.0e30f, 22050 },
	};
	Ref<AudioEffectReverb> plain;
	plain.instantiate();
	plain->set_predelay_feedback(0.0f);
	plain->set_dry(0.0f);
	const std::vector<AudioFrame> base = reverb_impulse(plain, 24000, 1024);
	for (const auto &c : cases) {
		Ref<AudioEffectReverb> fx;
		fx.instantiate();
		fx->set_predelay_msec(c.msec);
		fx->set_predelay_feedback(0.5f);
		fx->set_dry(0.0f);
		const std::vector<AudioFrame> out = reverb_impulse(fx, 24000, 1024);
		int differs = -1;
		for (int i = 0; i < 24000 && differs < 0; i++) {
			if (out[i].left != base[i].left) {
				differs = i;
			}
		}
		EXPECT_EQ(differs, 1116 + c.predelay) << c.msec;
	}
}

TEST_F(SpectralEffectTest, ReverbBlocksOfAnySizeGiveOneResponseAndDampingDarkensTheTail) {
	Ref<AudioEffectReverb> fx;
	fx.instantiate();
	fx->set_hpf(0.3f);
	const std::vector<AudioFrame> whole = reverb_impulse(fx, 2500, 2500); // 1024 + 1024 + 452
	const std::vector<AudioFrame> parts = reverb_impulse(fx, 2500, 300);
	for (int i = 0; i < 2500; i++) {
		ASSERT_EQ(whole[i], parts[i]) << i;
	}

	// The high-frequency share of the tail (energy of the first difference
	// over the energy of the signal) falls as the damping value falls.
	double brightness[2];
	for (int d = 0; d < 2; d++) {
		Ref<AudioEffectReverb> tail;
		tail.instantiate();
		tail->set_dry(0.0f);
		tail->set_predelay_feedback(0.0f);
		tail->set_damping(d ? 1.0f : 0.0f);
		const std::vector<AudioFrame> out = reverb_impulse(tail, 20000);
		double energy = 0, diff = 0;
		for (int i = 5000; i < 20000; i++) {
			energy += double(out[i].left) * out[i].left;
			diff += double(out[i].left - out[i - 1].left) * (out[i].left - out[i - 1].left);
		}
		brightness[d] = diff / energy;
	}
	EXPECT_GT(brightness[1], 2.0 * brightness[0]);
}

TEST_F(SpectralEffectTest, ReverbHighPassRemovesASteadyInputFromTheTail) {
	// A constant input: with the high-pass at 6000 Hz the combs hear only the
	// step's edge, so the late tail is far quieter than without it.
	double late[2];
	for (int h = 0; h < 2; h++) {
		Ref<AudioEffectReverb> fx;
		fx.instantiate();
		fx->set_dry(0.0f);
		fx->set_hpf(h ? 1.0f : 0.0f);
		Ref<AudioEffectReverbInstance> ins = reverb_instance(fx);
		std::vector<AudioFrame> src(1024, AudioFrame(0.5f, 0.5f));
		std::vector<AudioFrame> dst(1024);
		late[h] = 0;
		for (int block = 0; block < 40; block++) {
			ins->process(src.data(), dst.data(), 1024);
			if (block >= 30) {
				for (const AudioFrame &f : dst) {
					late[h] += std::fabs(f.left);
				}
			}
		}
	}
	EXPECT_LT(late[1], late[0] * 0.01);
}
