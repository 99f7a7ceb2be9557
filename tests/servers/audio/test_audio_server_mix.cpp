// The mixing pipeline, driven step by step from the test thread: the driver
// integer form, requests that cut through steps, one stream with its
// look-ahead, ramps, fades and end, buses with sends, solo and mute, and the
// switching off of silent channels.

#include "audio_server_fixture.h"

#include <random>

namespace {

struct CallbackValue {
	float value = 0.0f;
	int bus = 0;
	int calls = 0;
	bool once = false;
};

// Writes one value (right side negated) into every frame of a bus channel.
void fill_bus_callback(void *p_userdata) {
	CallbackValue *cv = static_cast<CallbackValue *>(p_userdata);
	cv->calls++;
	if (cv->once && cv->calls > 1) {
		return;
	}
	AudioFrame *buf = AudioServer::get_singleton()->thread_get_channel_mix_buffer(cv->bus, 0);
	for (int i = 0; i < 512; i++) {
		buf[i] = AudioFrame(cv->value, -cv->value);
	}
}

// Writes frame i of step s as (s * 512 + i) / 2^20, so every output frame
// tells where it came from.
void counting_callback(void *p_userdata) {
	int *step = static_cast<int *>(p_userdata);
	AudioFrame *buf = AudioServer::get_singleton()->thread_get_channel_mix_buffer(0, 0);
	for (int i = 0; i < 512; i++) {
		buf[i] = AudioFrame(float(*step * 512 + i) / 1048576.0f, 0.0f);
	}
	(*step)++;
}

std::vector<AudioFrame> constant_frames(int p_count, AudioFrame p_value) {
	return std::vector<AudioFrame>(p_count, p_value);
}

} // namespace

TEST_F(AudioServerTest, ConvertsTheMasterBusToDriverIntegers) {
	CallbackValue cv;
	server->add_mix_callback(&fill_bus_callback, &cv);

	const struct {
		float in;
		int32_t left;
		int32_t right;
	} cases[] = {
		{ 1.0f, 2147481600, -2147481600 },
		{ 1.5f, 2147481600, -2147481600 },
		{ -3.0f, -2147481600, 2147481600 },
		{ 0.5f, 1073739776, -1073739776 },
		{ 0.0f, 0, 0 },
		{ 1e-7f, 0, 0 },
		{ 0.25f, 536868864, -536868864 },
		{ NAN, 0, 0 },
	};
	for (const auto &c : cases) {
		cv.value = c.in;
		const std::vector<int32_t> out = pull(512);
		for (int i = 0; i < 512; i++) {
			ASSERT_EQ(out[i * 2], c.left) << c.in << " frame " << i;
			ASSERT_EQ(out[i * 2 + 1], c.right) << c.in << " frame " << i;
		}
	}
	server->remove_mix_callback(&fill_bus_callback, &cv);
}

TEST_F(AudioServerTest, RequestsCutThroughStepsAndContinueWhereTheyStopped) {
	int step = 0;
	server->add_mix_callback(&counting_callback, &step);

	const int requests[] = { 100, 412, 1000, 1, 37, 500, 4096 + 300 };
	std::vector<int32_t> all;
	int total = 0;
	for (int frames : requests) {
		const std::vector<int32_t> out = pull(frames);
		all.insert(all.end(), out.begin(), out.end());
		total += frames;
		// Steps are mixed only when the last one is used up.
		EXPECT_EQ(server->get_mixed_frame_total(), uint64_t((total + 511) / 512 * 512)) << total;
		EXPECT_EQ(AudioServerTestAccess::frames_left_in_step(server), (512 - total % 512) % 512);
	}
	for (int i = 0; i < total; i++) {
		ASSERT_EQ(all[i * 2], audio_driver_sample(float(i) / 1048576.0f)) << i;
		ASSERT_EQ(all[i * 2 + 1], 0) << i;
	}
	server->remove_mix_callback(&counting_callback, &step);
}

TEST_F(AudioServerTest, OneStreamIsHeardAfterItsLookaheadWithoutARamp) {
	const std::vector<AudioFrame> src = ramp_frames(2000);
	Ref<ListPlayback> pb = make_playback(src);
	server->start_playback_stream(pb, "Master", audio_volumes(0.5f, 0.75f));
	EXPECT_EQ(pb->start_calls, 1);
	EXPECT_TRUE(server->is_playback_active(pb));

	const std::vector<int32_t> out = pull(1024);
	for (int j = 0; j < 1024; j++) {
		const AudioFrame s = j < 64 ? AudioFrame(0, 0) : src[j - 64];
		const AudioFrame v = audio_ramp(AudioFrame(0.5f, 0.75f), AudioFrame(0.5f, 0.75f), j % 512);
		const AudioFrame expected = v * s;
		ASSERT_EQ(out[j * 2], audio_driver_sample(expected.left)) << j;
		ASSERT_EQ(out[j * 2 + 1], audio_driver_sample(expected.right)) << j;
	}
}

TEST_F(AudioServerTest, AVolumeChangeRampsOverOneStepAndItsRecordIsFreedTwoUpdatesLater) {
	const std::vector<AudioFrame> src = ramp_frames(2000);
	Ref<ListPlayback> pb = make_playback(src);
	server->start_playback_stream(pb, "Master", audio_volumes(1.0f));
	pull(512);

	server->set_playback_bus_volumes_linear(pb, audio_bus_map({ "Master" }, 0.25f));
	const std::vector<int32_t> out = pull(1024);
	for (int i = 0; i < 1024; i++) {
		const AudioFrame v = i < 512 ? audio_ramp(AudioFrame(1, 1), AudioFrame(0.25f, 0.25f), i) : audio_ramp(AudioFrame(0.25f, 0.25f), AudioFrame(0.25f, 0.25f), i - 512);
		const AudioFrame expected = v * src[512 + i - 64];
		ASSERT_EQ(out[i * 2], audio_driver_sample(expected.left)) << i;
		ASSERT_EQ(out[i * 2 + 1], audio_driver_sample(expected.right)) << i;
	}

	EXPECT_EQ(AudioServerTestAccess::retired_count(server, false), 1);
	server->update();
	EXPECT_EQ(AudioServerTestAccess::retired_count(server, false), 0);
	EXPECT_EQ(AudioServerTestAccess::retired_count(server, true), 1);
	server->update();
	EXPECT_EQ(AudioServerTestAccess::retired_count(server, true), 0);
}

TEST_F(AudioServerTest, AnEndingStreamFadesOutIsRemovedAndPlaysAgainWhenRestarted) {
	const std::vector<AudioFrame> src = ramp_frames(300);
	Ref<ListPlayback> pb = make_playback(src);

	std::vector<int32_t> expected(512 * 2);
	float mult = 1.0f;
	for (int i = 0; i < 512; i++) {
		AudioFrame f = (i >= 64 && i < 364) ? src[i - 64] : AudioFrame(0, 0);
		if (i >= 300) {
			mult *= 0.94f;
			f *= mult;
		}
		const AudioFrame out = audio_ramp(AudioFrame(1, 1), AudioFrame(1, 1), i) * f;
		expected[i * 2] = audio_driver_sample(out.left);
		expected[i * 2 + 1] = audio_driver_sample(out.right);
	}

	for (int run = 0; run < 2; run++) {
		server->start_playback_stream(pb, "Master", audio_volumes(1.0f));
		EXPECT_EQ(pb->start_calls, run + 1);
		EXPECT_EQ(pull(512), expected) << "run " << run;
		// Removed at the end of its last step, freed by the next update.
		EXPECT_EQ(AudioServerTestAccess::playback_count(server), 0);
		EXPECT_FALSE(server->is_playback_active(pb));
		server->update();
		EXPECT_EQ(pb->get_reference_count(), 1);
		EXPECT_EQ(pull(512), std::vector<int32_t>(1024, 0));
	}
}

TEST_F(AudioServerTest, PausingFadesToSilenceAndResumingRampsUpFromTheSavedFrames) {
	const std::vector<AudioFrame> src = ramp_frames(4000);
	Ref<ListPlayback> pb = make_playback(src);
	const AudioFrame vol(0.5f, 0.5f);
	server->start_playback_stream(pb, "Master", audio_volumes(0.5f));
	pull(512);

	server->set_playback_paused(pb, true);
	server->set_playback_paused(pb, true);
	EXPECT_TRUE(server->is_playback_paused(pb));
	EXPECT_FALSE(server->is_playback_active(pb));
	std::vector<int32_t> out = pull(512);
	for (int i = 0; i < 512; i++) {
		const AudioFrame expected = audio_ramp(vol, AudioFrame(0, 0), i) * src[i + 448];
		ASSERT_EQ(out[i * 2], audio_driver_sample(expected.left)) << i;
	}

	const int mixes = pb->mix_calls;
	EXPECT_EQ(pull(512), std::vector<int32_t>(1024, 0));
	EXPECT_EQ(pb->mix_calls, mixes); // Paused playbacks are not mixed.
	EXPECT_TRUE(server->is_playback_paused(pb));

	server->set_playback_paused(pb, false);
	EXPECT_TRUE(server->is_playback_active(pb));
	out = pull(512);
	for (int i = 0; i < 512; i++) {
		const AudioFrame expected = audio_ramp(AudioFrame(0, 0), vol, i) * src[i + 960];
		ASSERT_EQ(out[i * 2], audio_driver_sample(expected.left)) << i;
		ASSERT_EQ(out[i * 2 + 1], audio_driver_sample(expected.right)) << i;
	}
}

TEST_F(AudioServerTest, StoppingFadesOverOneStepAndAPauseBeforeTheStepCancelsTheStop) {
	const std::vector<AudioFrame> src = constant_frames(4000, AudioFrame(0.5f, 0.5f));
	Ref<ListPlayback> pb = make_playback(src);
	server->start_playback_stream(pb, "Master", audio_volumes(1.0f));
	pull(512);

	server->stop_playback_stream(pb);
	server->set_playback_paused(pb, true);
	pull(512);
	EXPECT_EQ(AudioServerTestAccess::playback_count(server), 1);
	EXPECT_TRUE(server->is_playback_paused(pb));

	server->stop_playback_stream(pb);
	const std::vector<int32_t> out = pull(512);
	EXPECT_EQ(out[0], audio_driver_sample(0.0f)); // Resumed from silence: the fade starts at 0.
	EXPECT_EQ(AudioServerTestAccess::playback_count(server), 0);
	EXPECT_EQ(pb->stop_calls, 0); // Still playing when stopped: the stream is not told.
}

TEST_F(AudioServerTest, ABusSendsToANamedEarlierBusElseToTheMaster) {
	server->set_bus_count(3);
	server->set_bus_name(1, "A");
	server->set_bus_name(2, "B");
	server->set_bus_volume_db(1, -6.0f);
	server->set_bus_volume_db(2, -12.0f);
	const float ga = expf(-6.0f * 0.115129255f);
	const float gb = expf(-12.0f * 0.115129255f);
	const AudioFrame s(0.5f, 0.25f);

	const struct {
		const char *play_on;
		const char *send_a;
		const char *send_b;
		float factor;
	} cases[] = {
		{ "B", "Master", "A", gb * ga },
		{ "B", "Master", "B", gb }, // itself
		{ "B", "Master", "Nope", gb }, // no such bus
		{ "B", "Master", "", gb },
		{ "A", "B", "Master", ga }, // a later bus
		{ "Nowhere", "Master", "Master", 1.0f }, // the playback's bus does not exist
	};
	for (const auto &c : cases) {
		server->set_bus_send(1, c.send_a);
		server->set_bus_send(2, c.send_b);
		Ref<ListPlayback> pb = make_playback(constant_frames(5000, s));
		server->start_playback_stream(pb, c.play_on, audio_volumes(1.0f));
		pull(512);
		const std::vector<int32_t> out = pull(512);
		server->stop_playback_stream(pb);
		pull(1024);
		EXPECT_EQ(out[100], audio_driver_sample(s.left * c.factor)) << c.play_on << " " << c.send_a << " " << c.send_b;
		EXPECT_EQ(out[101], audio_driver_sample(s.right * c.factor)) << c.play_on << " " << c.send_a << " " << c.send_b;
	}
}

TEST_F(AudioServerTest, SoloAndMuteDecideWhichBusesAreHeard) {
	server->set_bus_count(3);
	const AudioFrame a(0.25f, 0.125f);
	const AudioFrame b(0.0625f, 0.5f);
	Ref<ListPlayback> pa = make_playback(constant_frames(100000, a));
	Ref<ListPlayback> pbb = make_playback(constant_frames(100000, b));
	server->start_playback_stream(pa, "New Bus", audio_volumes(1.0f));
	server->start_playback_stream(pbb, "New Bus 2", audio_volumes(1.0f));
	pull(512); // past the look-ahead

	const struct {
		bool mute_a, solo_a, mute_b, solo_b;
		bool hear_a, hear_b;
	} cases[] = {
		{ false, false, false, false, true, true },
		{ true, false, false, false, false, true },
		{ false, true, false, false, true, false },
		{ true, true, false, false, true, false }, // mute is ignored in solo mode
		{ true, false, false, true, false, true },
		{ false, true, false, true, true, true },
		{ true, false, true, false, false, false },
	};
	for (const auto &c : cases) {
		server->set_bus_mute(1, c.mute_a);
		server->set_bus_solo(1, c.solo_a);
		server->set_bus_mute(2, c.mute_b);
		server->set_bus_solo(2, c.solo_b);
		const std::vector<int32_t> out = pull(512);
		AudioFrame m(0, 0);
		// The later bus sends first.
		m += c.hear_b ? b : AudioFrame(0, 0);
		m += c.hear_a ? a : AudioFrame(0, 0);
		for (int i = 0; i < 512; i++) {
			ASSERT_EQ(out[i * 2], audio_driver_sample(m.left)) << i << " mute_a " << c.mute_a << " solo_a " << c.solo_a << " mute_b " << c.mute_b << " solo_b " << c.solo_b;
			ASSERT_EQ(out[i * 2 + 1], audio_driver_sample(m.right)) << i;
		}
	}
}

TEST_F(AudioServerTest, ASoloedBusIsHeardThroughTheWholeChainOfItsSends) {
	server->set_bus_count(4);
	server->set_bus_name(1, "Mid");
	server->set_bus_send(2, "Mid");
	server->set_bus_volume_db(1, -6.0f);
	server->set_bus_solo(2, true);
	Ref<ListPlayback> p2 = make_playback(constant_frames(5000, AudioFrame(0.5f, 0.5f)));
	Ref<ListPlayback> p3 = make_playback(constant_frames(5000, AudioFrame(0.25f, 0.25f)));
	server->start_playback_stream(p2, "New Bus 2", audio_volumes(1.0f));
	server->start_playback_stream(p3, "New Bus 3", audio_volumes(1.0f));
	const std::vector<int32_t> out = pull(1024);
	EXPECT_EQ(out[1000], audio_driver_sample(0.5f * expf(-6.0f * 0.115129255f)));
}

TEST_F(AudioServerTest, MovingAPlaybackFadesTheOldBusOutAndStartsTheNewOneAtOnce) {
	server->set_bus_count(3);
	server->set_bus_volume_db(2, -6.0f);
	const float g2 = expf(-6.0f * 0.115129255f);
	const std::vector<AudioFrame> src = ramp_frames(3000);
	Ref<ListPlayback> pb = make_playback(src);
	server->start_playback_stream(pb, "New Bus", audio_volumes(1.0f));
	pull(512);

	server->set_playback_bus_exclusive(pb, "New Bus 2", audio_volumes(1.0f));
	const std::vector<int32_t> out = pull(512);
	for (int i = 0; i < 512; i++) {
		const AudioFrame s = src[i + 448];
		AudioFrame m(0, 0);
		m += (audio_ramp(AudioFrame(1, 1), AudioFrame(1, 1), i) * s) * g2;
		m += audio_ramp(AudioFrame(1, 1), AudioFrame(0, 0), i) * s;
		ASSERT_EQ(out[i * 2], audio_driver_sample(m.left)) << i;
		ASSERT_EQ(out[i * 2 + 1], audio_driver_sample(m.right)) << i;
	}
}

TEST_F(AudioServerTest, BusEffectsRunInOrderUnlessBypassedOrDisabled) {
	server->set_bus_count(2);
	Ref<ScaleEffect> twice;
	twice.instantiate();
	Ref<ScaleEffect> half;
	half.instantiate();
	half->factor = 0.5f;
	Ref<ScaleEffect> third;
	third.instantiate();
	third->factor = 3.0f;
	server->add_bus_effect(1, twice);
	server->add_bus_effect(1, third);
	server->add_bus_effect(1, half);
	const AudioFrame s(0.125f, 0.0625f);
	Ref<ListPlayback> pb = make_playback(constant_frames(100000, s));
	server->start_playback_stream(pb, "New Bus", audio_volumes(1.0f));
	pull(512);

	const struct {
		bool bypass;
		bool third_enabled;
		float factor;
	} cases[] = {
		{ false, true, 3.0f },
		{ false, false, 1.0f },
		{ true, true, 1.0f },
	};
	for (const auto &c : cases) {
		server->set_bus_bypass_effects(1, c.bypass);
		server->set_bus_effect_enabled(1, 1, c.third_enabled);
		const std::vector<int32_t> out = pull(512);
		EXPECT_EQ(out[200], audio_driver_sample(s.left * c.factor)) << c.bypass << c.third_enabled;
		EXPECT_EQ(out[201], audio_driver_sample(s.right * c.factor)) << c.bypass << c.third_enabled;
	}
}

TEST_F(AudioServerTest, PeaksFollowTheBusOutputAndSilentUnwrittenChannelsSwitchOff) {
	server->set_bus_count(2);
	EXPECT_EQ(server->get_bus_peak_volume_left_db(1, 0), -200.0f);
	CallbackValue cv;
	cv.value = 0.5f;
	cv.bus = 1;
	cv.once = true;
	server->add_mix_callback(&fill_bus_callback, &cv);

	pull(512);
	EXPECT_EQ(server->get_bus_peak_volume_left_db(1, 0), logf(0.5f + 1e-10f) * 8.685889f);
	EXPECT_EQ(server->get_bus_peak_volume_right_db(1, 0), logf(0.5f + 1e-10f) * 8.685889f);

	// Unwritten from step 1 on: silent, but active until more than 88200
	// frames (2 s at 44100 Hz) have been mixed since it carried sound.
	pull(512);
	EXPECT_EQ(server->get_bus_peak_volume_left_db(1, 0), logf(1e-10f) * 8.685889f);
	pull(512 * 171); // steps 2 to 172
	EXPECT_TRUE(AudioServerTestAccess::is_channel_active(server, 1, 0));
	pull(512); // step 173: 88576 frames mixed before it
	EXPECT_FALSE(AudioServerTestAccess::is_channel_active(server, 1, 0));
	pull(512);
	EXPECT_EQ(server->get_bus_peak_volume_left_db(1, 0), -200.0f);
	server->remove_mix_callback(&fill_bus_callback, &cv);
}

TEST_F(AudioServerTest, APlaybackWithoutBusDetailsIsSkippedAloneAndTheStepCompletes) {
	const AudioFrame s(0.25f, 0.25f);
	Ref<ListPlayback> broken = make_playback(constant_frames(5000, AudioFrame(0.5f, 0.5f)));
	Ref<ListPlayback> fine = make_playback(constant_frames(5000, s));
	server->start_playback_stream(fine, "Master", audio_volumes(1.0f));
	server->start_playback_stream(broken, "Master", audio_volumes(1.0f));
	AudioServer::AudioStreamPlaybackListNode *node = AudioServerTestAccess::find_node(server, broken);
	ASSERT_NE(node, nullptr);
	AudioServer::AudioStreamPlaybackBusDetails *details = node->bus_details.exchange(nullptr);

	// The broken playback is the newest, so it comes first in the list.
	const std::vector<int32_t> out = pull(1024);
	EXPECT_EQ(count_text(*errors, "Parameter \"bus_details_ptr\" is null."), 2);
	EXPECT_EQ(broken->mix_calls, 0);
	EXPECT_EQ(out[1000], audio_driver_sample(s.left));
	EXPECT_EQ(server->get_mixed_frame_total(), 1024u);

	node->bus_details.store(details);
	pull(512);
	EXPECT_EQ(broken->mix_calls, 1);
}

TEST(AudioServerUninitialised, APullBeforeInitGivesSilenceInsteadOfSpinning) {
	ErrorCapture errors;
	ProjectSettings *settings = memnew(ProjectSettings);
	AudioDriverDummy *driver = AudioDriverDummy::get_dummy_instance();
	driver->set_use_threads(false);
	driver->set_speaker_mode(AudioServer::SPEAKER_MODE_STEREO);
	AudioDriverManager::initialize(AudioDriverManager::get_driver_count() - 1);
	driver->start();
	AudioServer *server = memnew(AudioServer);
	// A bus, but no step size: no step can ever be mixed.
	server->set_bus_count(1);

	std::atomic<bool> done = false;
	std::vector<int32_t> out(200, 77);
	std::thread puller([&]() {
		driver->mix_audio(100, out.data());
		done = true;
	});
	const bool finished = eventually([&]() { return done.load(); });
	EXPECT_TRUE(finished);
	if (finished) {
		puller.join();
		EXPECT_EQ(out, std::vector<int32_t>(200, 0));
	} else {
		puller.detach();
	}
	server->finish();
	memdelete(server);
	memdelete(settings);
}

class AudioServerSurroundTest : public AudioServerTest {
protected:
	void SetUp() override {
		mode = AudioServer::SPEAKER_SURROUND_71;
		start_server();
	}
};

TEST_F(AudioServerSurroundTest, EachChannelPairFillsItsTwoSamplesOfEveryFrame) {
	EXPECT_EQ(samples_per_frame(), 8);
	EXPECT_EQ(server->get_bus_channels(0), 4);
	const AudioFrame s(0.5f, 0.25f);
	Ref<ListPlayback> pb = make_playback(constant_frames(5000, s));
	Vector<AudioFrame> volumes;
	volumes.push_back(AudioFrame(1.0f, 1.0f));
	volumes.push_back(AudioFrame(0.5f, 0.5f));
	volumes.push_back(AudioFrame(0.0f, 0.0f));
	volumes.push_back(AudioFrame(0.25f, 1.0f));
	server->start_playback_stream(pb, "Master", volumes);

	const std::vector<int32_t> first = pull(512);
	// The first 64 frames are silent; every pair is written in this step.
	EXPECT_EQ(std::vector<int32_t>(first.begin(), first.begin() + 64 * 8), std::vector<int32_t>(64 * 8, 0));
	const std::vector<int32_t> out = pull(512);
	for (int i = 0; i < 512; i++) {
		for (int pair = 0; pair < 4; pair++) {
			const AudioFrame expected = volumes[pair] * s;
			ASSERT_EQ(out[i * 8 + pair * 2], audio_driver_sample(expected.left)) << i << " pair " << pair;
			ASSERT_EQ(out[i * 8 + pair * 2 + 1], audio_driver_sample(expected.right)) << i << " pair " << pair;
		}
	}
}

TEST_F(AudioServerTest, ChannelMixingMatchesTheRampFormulaOnRandomInput) {
	std::mt19937 rng(1234);
	std::uniform_real_distribution<float> dist(-2.0f, 2.0f);
	for (int round = 0; round < 20; round++) {
		std::vector<AudioFrame> src(512), out(512), expected(512);
		for (int i = 0; i < 512; i++) {
			src[i] = AudioFrame(dist(rng), dist(rng));
			out[i] = expected[i] = AudioFrame(dist(rng), dist(rng));
		}
		const AudioFrame start(dist(rng), dist(rng));
		const AudioFrame final(dist(rng), dist(rng));
		for (int i = 0; i < 512; i++) {
			const float t = float(i) / 512.0f;
			expected[i].left += (final.left * t + start.left * (1.0f - t)) * src[i].left;
			expected[i].right += (final.right * t + start.right * (1.0f - t)) * src[i].right;
		}
		server->_mix_step_for_channel(out.data(), src.data(), start, final, 0.0f, 0.0f, nullptr, nullptr);
		for (int i = 0; i < 512; i++) {
			ASSERT_EQ(out[i], expected[i]) << "round " << round << " frame " << i;
		}
	}
	// With the filter on, both processors are needed; nothing is added without them.
	std::vector<AudioFrame> src(512, AudioFrame(0.5f, 0.5f)), out(512);
	AudioBiquadFilter::Processor right;
	server->_mix_step_for_channel(out.data(), src.data(), AudioFrame(1, 1), AudioFrame(1, 1), 1000.0f, 0.5f, nullptr, &right);
	server->_mix_step_for_channel(out.data(), src.data(), AudioFrame(1, 1), AudioFrame(1, 1), 1000.0f, 0.5f, &right, nullptr);
	EXPECT_EQ(errors->texts(), (std::vector<std::string>{ "Parameter \"p_processor_l\" is null.", "Parameter \"p_processor_r\" is null." }));
	EXPECT_EQ(out, std::vector<AudioFrame>(512));
}

TEST_F(AudioServerTest, AHighShelfFiltersThePlaybackFromAFreshHistory) {
	const std::vector<AudioFrame> src = ramp_frames(3000);
	Ref<ListPlayback> pb = make_playback(src);
	server->start_playback_stream(pb, audio_bus_map({ "Master" }, 0.5f), 0.0f, 1.0f, 0.25f, 3000.0f);
	const std::vector<int32_t> out = pull(1024);

	// The same filter, built per step as the mixer builds it.
	AudioBiquadFilter::Processor left, right;
	for (int step = 0; step < 2; step++) {
		AudioBiquadFilter filter;
		filter.set_mode(AudioBiquadFilter::HIGH_SHELF);
		filter.set_sampling_rate(44100.0f);
		filter.set_cutoff(3000.0f);
		filter.set_resonance(1);
		filter.set_stage_count(1);
		filter.set_gain(0.25f);
		left.set_filter(&filter, step == 0);
		left.update_coefficients(512);
		right.set_filter(&filter, step == 0);
		right.update_coefficients(512);
		for (int i = 0; i < 512; i++) {
			const int j = step * 512 + i;
			AudioFrame f = audio_ramp(AudioFrame(0.5f, 0.5f), AudioFrame(0.5f, 0.5f), i) * (j < 64 ? AudioFrame(0, 0) : src[j - 64]);
			left.filter_sample_ramped(f.left);
			right.filter_sample_ramped(f.right);
			ASSERT_EQ(out[j * 2], audio_driver_sample(f.left)) << j;
			ASSERT_EQ(out[j * 2 + 1], audio_driver_sample(f.right)) << j;
		}
	}
}

TEST_F(AudioServerTest, AnUnknownSpeakerModeMixesOneChannelPair) {
	StubDriver odd;
	odd.mode = AudioServer::SpeakerMode(7);
	odd.set_singleton();
	EXPECT_EQ(server->get_channel_count(), 1);
	driver->set_singleton();
	ASSERT_EQ(errors->errors.size(), 1u);
	EXPECT_EQ(errors->errors[0].error, "Method/function failed. Returning: 1");
	EXPECT_EQ(errors->errors[0].function, "get_channel_count");
}
