// Gain, pan and stereo-width effects, run through the mixer's pull mode.

#include "dynamics_effects_fixture.h"

TEST_F(DynamicsEffectTest, AmplifyRampsEachVolumeChangeOverOneBlock) {
	Ref<AudioEffectAmplify> amp;
	amp.instantiate();
	amp->set_volume_db(-6.0f);
	const AudioFrame in(0.5f, -0.25f);
	server->add_bus_effect(0, amp);
	dynamics_play(dynamics_constant(4 * 512, in));
	dynamics_pull(LEAD_IN);

	// Unchanged volume: one constant gain.
	const float g6 = expf(-6.0f * 0.11512925f);
	std::vector<AudioFrame> out = dynamics_pull(512);
	for (int i : { 0, 255, 511 }) {
		EXPECT_NEAR(out[i].left, 0.5f * g6, DYNAMICS_EPS) << i;
		EXPECT_NEAR(out[i].right, -0.25f * g6, DYNAMICS_EPS) << i;
	}

	// From 0 dB to -80 dB: a linear ramp over the next block, then -80 dB flat.
	amp->set_volume_db(0.0f);
	dynamics_pull(512);
	amp->set_volume_db(-80.0f);
	out = dynamics_pull(512);
	const float step = (1e-4f - 1.0f) / 512.0f;
	for (int i : { 0, 1, 100, 511 }) {
		EXPECT_NEAR(out[i].left, 0.5f * (1.0f + step * i), 1e-5f) << i;
	}
	out = dynamics_pull(512);
	for (int i : { 0, 511 }) {
		EXPECT_NEAR(out[i].left, 0.5f * 1e-4f, DYNAMICS_EPS) << i;
	}
}

TEST_F(DynamicsEffectTest, AmplifyLinearVolumeAndEmptyBlocks) {
	Ref<AudioEffectAmplify> amp;
	amp.instantiate();
	const struct {
		float linear;
		float db;
	} cases[] = { { 1.0f, 0.0f }, { 0.1f, -20.0f }, { 2.0f, 6.0206f } };
	for (const auto &c : cases) {
		amp->set_volume_linear(c.linear);
		EXPECT_NEAR(amp->get_volume_db(), c.db, 1e-3f) << c.linear;
		EXPECT_NEAR(amp->get_volume_linear(), c.linear, 1e-5f) << c.linear;
	}
	amp->set_volume_db(-6.0f);
	EXPECT_NEAR(amp->get_volume_linear(), 0.501f, 1e-3f);

	// Zero gives minus infinity dB and silence.
	amp->set_volume_linear(0.0f);
	EXPECT_TRUE(std::isinf(amp->get_volume_db()) && amp->get_volume_db() < 0);
	Ref<AudioEffectInstance> ins = amp->instantiate();
	AudioFrame src[4] = { AudioFrame(0.5f, 0.5f), AudioFrame(-1, 1), AudioFrame(0.25f, 0), AudioFrame(1, 1) };
	AudioFrame dst[4];
	ins->process(src, dst, 4);
	for (const AudioFrame &f : dst) {
		EXPECT_EQ(f, AudioFrame(0, 0));
	}

	// An empty block still takes the new volume, so the next one does not ramp.
	amp->set_volume_db(-20.0f);
	ins->process(src, dst, 0);
	ins->process(src, dst, 4);
	for (int i = 0; i < 4; i++) {
		EXPECT_NEAR(dst[i].left, src[i].left * 0.1f, 1e-6f) << i;
	}
}

TEST_F(DynamicsEffectTest, PannerMovesTheTurnedDownSideAcross) {
	Ref<AudioEffectPanner> panner;
	panner.instantiate();
	server->add_bus_effect(0, panner);
	const float l = 0.3f;
	const float r = -0.2f;
	dynamics_play(dynamics_constant(6 * 512, AudioFrame(l, r)));
	dynamics_pull(LEAD_IN);

	const struct {
		float pan;
		float left;
		float right;
	} cases[] = {
		{ 0.0f, l, r },
		{ 1.0f, 0.0f, l + r },
		{ -1.0f, l + r, 0.0f },
		{ 0.5f, 0.5f * l, r + 0.5f * l },
		{ 3.0f, 0.0f, l + r }, // beyond the range acts as its end
		{ -2.5f, l + r, 0.0f },
	};
	for (const auto &c : cases) {
		panner->set_pan(c.pan);
		EXPECT_EQ(panner->get_pan(), c.pan);
		const std::vector<AudioFrame> out = dynamics_pull(512);
		EXPECT_NEAR(out[10].left, c.left, DYNAMICS_EPS) << c.pan;
		EXPECT_NEAR(out[10].right, c.right, DYNAMICS_EPS) << c.pan;
	}
}

TEST_F(DynamicsEffectTest, StereoEnhanceWidthSurroundAndDelay) {
	// A pair whose sides differ on every frame.
	std::vector<AudioFrame> in;
	for (int i = 0; i < 8192; i++) {
		in.push_back(AudioFrame(0.4f * sinf(i * 0.01f), 0.3f * cosf(i * 0.013f)));
	}
	const float rate = 44100.0f;

	const struct {
		float pullout;
		float time_ms;
		float surround;
		int delay; // frames the right channel (or the surround part) lags
	} cases[] = {
		{ 1.0f, 0.0f, 0.0f, 0 }, // defaults: unchanged
		{ 0.0f, 0.0f, 0.0f, 0 }, // mid on both sides
		{ 2.0f, 0.0f, 0.0f, 0 }, // doubled side signal
		{ 1.0f, 1.0f, 0.0f, 44 },
		{ 1.0f, 0.0f, 0.5f, 0 },
		{ 1.5f, 2.0f, 0.25f, 88 },
		{ 1.0f, 93.11f, 0.0f, 10 }, // 4106 frames wrap on a 4096-frame line
	};
	for (const auto &c : cases) {
		Ref<AudioEffectStereoEnhance> fx;
		fx.instantiate();
		fx->set_pan_pullout(c.pullout);
		fx->set_time_pullout(c.time_ms);
		fx->set_surround(c.surround);
		ASSERT_EQ(uint32_t(c.time_ms / 1000.0 * rate) & 4095, (uint32_t)c.delay);

		const std::vector<AudioFrame> out = dynamics_run(fx, in);

		auto widened = [&](int i) {
			if (i < 0) {
				return AudioFrame(0, 0);
			}
			const float mid = (in[i].left + in[i].right) * 0.5f;
			return AudioFrame(mid + c.pullout * (in[i].left - mid), mid + c.pullout * (in[i].right - mid));
		};
		for (int i : { 0, 5, 100, 1000, 5000 }) {
			const AudioFrame w = widened(i);
			AudioFrame expected;
			if (c.surround > 0) {
				const AudioFrame d = widened(i - c.delay);
				const float s = c.surround * (d.left + d.right) * 0.5f;
				expected = AudioFrame(w.left + s, w.right - s);
			} else {
				expected = AudioFrame(w.left, widened(i - c.delay).right);
			}
			EXPECT_NEAR(out[i].left, expected.left, 3 * DYNAMICS_EPS) << c.pullout << " " << c.time_ms << " " << i;
			EXPECT_NEAR(out[i].right, expected.right, 3 * DYNAMICS_EPS) << c.pullout << " " << c.time_ms << " " << i;
		}
	}
}
