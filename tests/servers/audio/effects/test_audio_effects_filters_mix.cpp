// The equalizer, filter, chorus, delay and phaser on the master bus, pulled
// through the server: the mixer hands each instance its blocks and the
// driver output is the instance's output sample for sample.

#include "effects_filters_support.h"

TEST_F(EffectsFiltersTest, EffectsOnTheMasterBusGiveTheirOwnOutputThroughTheMixer) {
	const struct {
		const char *name;
		Ref<AudioEffect> (*make)();
	} cases[] = {
		{ "eq10", [] { return Ref<AudioEffect>(memnew(AudioEffectEQ10)); } },
		{ "low-pass 24 dB", [] {
			 Ref<AudioEffectLowPassFilter> fx = memnew(AudioEffectLowPassFilter);
			 fx->set_db(AudioEffectFilter::FILTER_24DB);
			 fx->set_cutoff(800.0f);
			 return Ref<AudioEffect>(fx);
		 } },
		{ "chorus", [] { return Ref<AudioEffect>(memnew(AudioEffectChorus)); } },
		{ "delay", [] {
			 Ref<AudioEffectDelay> fx = memnew(AudioEffectDelay);
			 fx->set_tap1_delay_ms(5.0f);
			 fx->set_tap2_delay_ms(11.0f);
			 fx->set_feedback_active(true);
			 fx->set_feedback_delay_ms(7.0f);
			 return Ref<AudioEffect>(fx);
		 } },
		{ "phaser", [] { return Ref<AudioEffect>(memnew(AudioEffectPhaser)); } },
	};
	const std::vector<AudioFrame> src = ramp_frames(4000);
	for (const auto &c : cases) {
		Ref<AudioEffect> fx = c.make();
		server->add_bus_effect(0, fx);
		Ref<ListPlayback> pb = make_playback(src);
		server->start_playback_stream(pb, "Master", audio_volumes(1.0f));
		const std::vector<int32_t> out = pull(2048);

		// The stream is heard after its 64-frame lookahead.
		std::vector<AudioFrame> in(2048, AudioFrame(0, 0));
		for (int j = 64; j < 2048; j++) {
			in[j] = src[j - 64];
		}
		const std::vector<AudioFrame> want = run_fresh(c.make(), in, 512);
		int differing = 0;
		for (int j = 0; j < 2048; j++) {
			differing += out[j * 2] != audio_driver_sample(want[j].left);
			differing += out[j * 2 + 1] != audio_driver_sample(want[j].right);
		}
		EXPECT_EQ(differing, 0) << c.name;

		TearDown();
		SetUp();
	}
}
