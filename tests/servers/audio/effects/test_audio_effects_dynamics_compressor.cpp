// The compressor's gain reduction, release, side-chain and block handling,
// run through the mixer's pull mode.

#include "dynamics_effects_fixture.h"

namespace {

// The steady gain for a detector peak held long enough for the running level
// to reach its over-threshold level.
float dynamics_steady_gain(float p_peak, float p_threshold_db, float p_ratio) {
	float over = logf(p_peak / expf(p_threshold_db * 0.11512925f)) * 8.685889f * 2.081369f;
	over = over < 0.0f ? 0.0f : over;
	return expf((p_ratio - 1.0f) * over / p_ratio * -0.11512925f);
}

} // namespace

TEST_F(DynamicsEffectTest, CompressorSteadyGainFollowsThresholdRatioMakeUpAndMix) {
	const AudioFrame in(0.5f, -0.25f);
	const struct {
		float threshold;
		float ratio;
		float gain;
		float mix;
	} cases[] = {
		{ 0.0f, 4.0f, 0.0f, 1.0f }, // the defaults: 0.5 stays under 0 dB
		{ -20.0f, 4.0f, 0.0f, 0.0f }, // dry only
		{ -20.0f, 1.0f, 6.0f, 0.5f }, // ratio 1: make-up only
		{ -20.0f, 4.0f, 0.0f, 1.0f },
		{ -30.0f, 10.0f, 10.0f, 0.5f },
		{ -6.0f, 2.0f, 0.0f, 1.0f }, // at the threshold: no reduction
	};
	for (const auto &c : cases) {
		Ref<AudioEffectCompressor> fx;
		fx.instantiate();
		fx->set_threshold(c.threshold);
		fx->set_ratio(c.ratio);
		fx->set_gain(c.gain);
		fx->set_mix(c.mix);
		const std::vector<AudioFrame> out = dynamics_run(fx, dynamics_constant(2048, in));
		const float g = dynamics_steady_gain(0.5f, c.threshold, c.ratio);
		const float factor = (1.0f - c.mix) + g * expf(c.gain * 0.11512925f) * c.mix;
		EXPECT_NEAR(out[2000].left, in.left * factor, 1e-4f * factor + DYNAMICS_EPS) << c.threshold << " " << c.ratio;
		EXPECT_NEAR(out[2000].right, in.right * factor, 1e-4f * factor + DYNAMICS_EPS) << c.threshold << " " << c.ratio;
	}
}

TEST_F(DynamicsEffectTest, CompressorReleasesWithItsCoefficientAndCarriesStateAcrossBlocks) {
	Ref<AudioEffectCompressor> fx;
	fx.instantiate();
	fx->set_threshold(-20.0f);
	fx->set_release_ms(50.0f);
	std::vector<AudioFrame> in = dynamics_constant(2048, AudioFrame(0.5f, 0.5f));
	const std::vector<AudioFrame> quiet = dynamics_constant(2048, AudioFrame(0.05f, 0.05f));
	in.insert(in.end(), quiet.begin(), quiet.end());
	const std::vector<AudioFrame> out = dynamics_run(fx, in);

	// Below the threshold the running level falls by the release coefficient
	// each frame, from the level the loud part had reached.
	const float over = logf(0.5f / 0.1f) * 8.685889f * 2.081369f;
	const float r = expf(-1.0f / (44100.0f * 50.0f / 1000.0f));
	for (int n : { 0, 100, 1000 }) {
		const float running = over * powf(r, float(n + 1));
		const float g = expf(0.75f * running * -0.11512925f);
		EXPECT_NEAR(out[2048 + n].left, 0.05f * g, 1e-3f * 0.05f * g + DYNAMICS_EPS) << n;
	}

	// Two blocks of 256 frames give what one block of 512 does.
	fx->set_attack_us(500.0f);
	Ref<AudioEffectInstance> whole = fx->instantiate();
	Ref<AudioEffectInstance> split = fx->instantiate();
	const std::vector<AudioFrame> sweep = dynamics_sine(512, 300.0, 0.9f);
	std::vector<AudioFrame> a(512), b(512);
	whole->process(sweep.data(), a.data(), 512);
	split->process(sweep.data(), b.data(), 256);
	split->process(sweep.data() + 256, b.data() + 256, 256);
	split->process(sweep.data(), b.data(), 0);
	for (int i = 0; i < 512; i++) {
		ASSERT_EQ(a[i], b[i]) << i;
	}
	EXPECT_LT(fabsf(a[500].left), fabsf(sweep[500].left));
}

TEST_F(DynamicsEffectTest, CompressorKeysFromItsSideChainBusAndFromNothingForAnUnknownName) {
	// Buses: Master; Sink (muted); Quiet, which carries the compressor; Key,
	// loud, sent into Sink so that only Quiet and Master reach the output.
	server->set_bus_count(4);
	server->set_bus_name(1, "Sink");
	server->set_bus_mute(1, true);
	server->set_bus_name(2, "Quiet");
	server->set_bus_name(3, "Key");
	server->set_bus_send(3, "Sink");

	Ref<AudioEffectCompressor> fx;
	fx.instantiate();
	fx->set_threshold(-20.0f);
	server->add_bus_effect(2, fx);
	dynamics_play(dynamics_constant(20 * 512, AudioFrame(0.05f, 0.05f)), "Quiet");
	dynamics_play(dynamics_constant(20 * 512, AudioFrame(0.8f, 0.8f)), "Key");
	dynamics_play(dynamics_constant(20 * 512, AudioFrame(0.4f, 0.4f)), "Master");
	dynamics_pull(LEAD_IN);

	const struct {
		const char *sidechain;
		float gain;
	} cases[] = {
		{ "", 1.0f }, // its own quiet input
		{ "Missing", 1.0f }, // no such bus: not the master bus either
		{ "Key", dynamics_steady_gain(0.8f, -20.0f, 4.0f) },
	};
	for (const auto &c : cases) {
		fx->set_sidechain(c.sidechain);
		EXPECT_EQ(fx->get_sidechain(), StringName(c.sidechain));
		const std::vector<AudioFrame> out = dynamics_pull(1024);
		EXPECT_NEAR(out[1000].left - 0.4f, 0.05f * c.gain, 1e-4f) << c.sidechain;
	}
}
