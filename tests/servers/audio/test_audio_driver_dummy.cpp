// The driver registry's choice of driver, the dummy driver's modes, block
// pulls and refusals, its thread, and the configured mix rate.

#include "audio_server_fixture.h"

namespace {

StubDriver registry_drivers[9];

void count_step(void *p_userdata) {
	(*static_cast<int *>(p_userdata))++;
}

} // namespace

TEST(AudioDriverStatic, SpeakerModesFollowChannelTotalsAndGiveSamplesPerFrame) {
	const struct {
		int channels;
		AudioServer::SpeakerMode mode;
	} totals[] = {
		{ 2, AudioServer::SPEAKER_MODE_STEREO },
		{ 4, AudioServer::SPEAKER_SURROUND_31 },
		{ 5, AudioServer::SPEAKER_MODE_STEREO },
		{ 6, AudioServer::SPEAKER_SURROUND_51 },
		{ 7, AudioServer::SPEAKER_MODE_STEREO },
		{ 8, AudioServer::SPEAKER_SURROUND_71 },
		{ 0, AudioServer::SPEAKER_MODE_STEREO },
	};
	for (const auto &t : totals) {
		EXPECT_EQ(AudioDriver::speaker_mode_for_channel_total(t.channels), t.mode) << t.channels;
	}

	AudioDriverDummy dummy;
	const struct {
		AudioServer::SpeakerMode mode;
		int samples;
	} modes[] = {
		{ AudioServer::SPEAKER_MODE_STEREO, 2 },
		{ AudioServer::SPEAKER_SURROUND_31, 4 },
		{ AudioServer::SPEAKER_SURROUND_51, 6 },
		{ AudioServer::SPEAKER_SURROUND_71, 8 },
	};
	for (const auto &m : modes) {
		dummy.set_speaker_mode(m.mode);
		EXPECT_EQ(dummy.get_samples_per_frame(), m.samples) << m.mode;
	}
	EXPECT_STREQ(dummy.get_name(), "Dummy");
	// The one registry instance stays the dummy instance.
	EXPECT_NE(AudioDriverDummy::get_dummy_instance(), &dummy);
	EXPECT_EQ(AudioDriverDummy::get_dummy_instance(), AudioDriverManager::get_driver(AudioDriverManager::get_driver_count() - 1));
}

TEST_F(AudioServerTest, MixAudioPullsInBlocksOnlyWhenStartedAndThreadless) {
	int steps = 0;
	server->add_mix_callback(&count_step, &steps);
	const uint64_t calls = server->get_driver_call_count();
	std::vector<int32_t> out = pull(10000);
	EXPECT_EQ(server->get_driver_call_count(), calls + 3); // 4096, 4096 and 1808 frames
	EXPECT_EQ(server->get_mixed_frame_total(), 10240u);
	EXPECT_EQ(steps, 20);
	EXPECT_GE(server->get_time_since_last_mix(), 0.0);
	server->remove_mix_callback(&count_step, &steps);

	driver->set_use_threads(true);
	std::vector<int32_t> buf(8, 3);
	driver->mix_audio(4, buf.data());
	driver->set_use_threads(false);
	EXPECT_EQ(count_text(*errors, "Condition \"use_threads == true\" is true."), 1);
	EXPECT_EQ(buf, std::vector<int32_t>(8, 3));
	EXPECT_EQ(server->get_driver_call_count(), calls + 3);
}

TEST_F(AudioServerTest, TheDummyThreadMixesOnItsOwnUntilFinished) {
	server->finish();
	driver->set_use_threads(true);
	driver->init();
	driver->start();
	// The server is still there with no buses: each pull it gets is reported.
	server->set_bus_count(1);
	ASSERT_TRUE(eventually([&]() {
		server->lock(); // the counter belongs to the audio thread
		const bool pulled = server->get_driver_call_count() > 0;
		server->unlock();
		return pulled;
	}));
	driver->finish();
	const uint64_t calls = server->get_driver_call_count();
	EXPECT_GT(server->get_mixed_frame_total(), 0u);
	EXPECT_EQ(server->get_driver_call_count(), calls);
	driver->set_use_threads(false);
	driver->init();
	driver->start();
}

TEST_F(AudioServerTest, AMixRateOfZeroOrBelowFallsBackTo44100) {
	const struct {
		int setting;
		int rate;
		bool warned;
	} cases[] = { { 0, 44100, true }, { -5, 44100, true }, { 22050, 22050, false }, { 44100, 44100, false } };
	for (const auto &c : cases) {
		errors->clear();
		settings->set_setting("audio/driver/mix_rate", c.setting);
		AudioDriverDummy dummy;
		dummy.set_use_threads(false);
		ASSERT_EQ(dummy.init(), OK);
		EXPECT_EQ(dummy.get_mix_rate(), c.rate) << c.setting;
		EXPECT_EQ(count_text(*errors, "Invalid mix rate of " + std::to_string(c.setting) + ", consider reassigning setting 'audio/driver/mix_rate'. \nDefaulting mix rate to value 44100."), c.warned ? 1 : 0) << c.setting;
		dummy.finish();
	}
}

TEST_F(AudioServerTest, TheRegistryPrefersTheRequestedDriverThenTheOrderAndKeepsTheDummyLast) {
	// The registry is process-wide: it is filled once, and each run finds it
	// full with the dummy last.
	StubDriver &failing = registry_drivers[0];
	StubDriver &good = registry_drivers[1];
	failing.fail = true;
	failing.name = "Failing";
	good.fail = false;
	good.name = "Good";
	if (AudioDriverManager::get_driver_count() == 1) {
		AudioDriverManager::add_driver(&failing);
		AudioDriverManager::add_driver(&good);
		EXPECT_EQ(AudioDriverManager::get_driver_count(), 3);
		EXPECT_EQ(AudioDriverManager::get_driver(0), &failing);
		EXPECT_EQ(AudioDriverManager::get_driver(1), &good);
		EXPECT_STREQ(AudioDriverManager::get_driver(2)->get_name(), "Dummy");
		for (int i = 2; i < 9; i++) {
			AudioDriverManager::add_driver(&registry_drivers[i]);
		}
	}
	ASSERT_EQ(AudioDriverManager::get_driver_count(), 10);
	errors->clear();
	AudioDriverManager::add_driver(&registry_drivers[8]);
	EXPECT_EQ(count_text(*errors, "Condition \"driver_count >= MAX_DRIVERS\" is true."), 1);
	EXPECT_EQ(AudioDriverManager::get_driver_count(), 10);
	EXPECT_EQ(AudioDriverManager::get_driver(9), AudioDriverDummy::get_dummy_instance());

	const struct {
		int requested;
		const char *chosen;
		int failing_inits;
	} cases[] = {
		{ -1, "Good", 1 },
		{ 1, "Good", 0 },
		{ 0, "Good", 1 }, // not retried in the ordered pass
		{ 9, "Dummy", 0 },
		{ 10, "Good", 1 },
	};
	for (const auto &c : cases) {
		errors->clear();
		const int inits = failing.init_calls;
		AudioDriverManager::initialize(c.requested);
		EXPECT_STREQ(AudioDriver::get_singleton()->get_name(), c.chosen) << c.requested;
		EXPECT_EQ(failing.init_calls - inits, c.failing_inits) << c.requested;
		EXPECT_TRUE(errors->errors.empty()) << c.requested;
	}

	// Every other driver failing as well: the dummy, with a warning.
	for (int i = 1; i < 9; i++) {
		registry_drivers[i].fail = true;
	}
	errors->clear();
	AudioDriverManager::initialize(-1);
	EXPECT_STREQ(AudioDriver::get_singleton()->get_name(), "Dummy");
	EXPECT_EQ(count_text(*errors, "All audio drivers failed, falling back to the dummy driver."), 1);
	for (int i = 1; i < 9; i++) {
		registry_drivers[i].fail = false;
	}

	errors->clear();
	EXPECT_EQ(AudioDriverManager::get_driver(10), nullptr);
	EXPECT_EQ(AudioDriverManager::get_driver(-1), nullptr);
	EXPECT_EQ(errors->texts(), (std::vector<std::string>{ "Index p_driver = 10 is out of bounds (driver_count = 10).", "Index p_driver = -1 is out of bounds (driver_count = 10)." }));

	// Leave the dummy current for the tests that follow.
	AudioDriverManager::initialize(9);
	EXPECT_STREQ(AudioDriver::get_singleton()->get_name(), "Dummy");
}

TEST_F(AudioServerTest, PlaybacksCanBeControlledWhileTheDummyThreadMixes) {
	server->finish();
	server->set_bus_count(3);
	driver->set_use_threads(true);
	driver->init();
	driver->start();

	std::vector<Ref<ListPlayback>> playbacks;
	for (int i = 0; i < 8; i++) {
		playbacks.push_back(make_playback(std::vector<AudioFrame>(1000000, AudioFrame(0.1f, 0.1f))));
		server->start_playback_stream(playbacks.back(), i % 2 ? "New Bus" : "Master", audio_volumes(0.5f));
	}
	for (int round = 0; round < 200; round++) {
		const Ref<ListPlayback> &pb = playbacks[round % 8];
		switch (round % 4) {
			case 0:
				server->set_playback_bus_volumes_linear(pb, audio_bus_map({ "Master", "New Bus 2" }, 0.25f));
				break;
			case 1:
				server->set_playback_paused(pb, true);
				break;
			case 2:
				server->set_playback_paused(pb, false);
				break;
			case 3:
				server->set_playback_pitch_scale(pb, 1.5f);
				break;
		}
		server->update();
		OS::get_singleton()->delay_usec(200);
	}
	for (const Ref<ListPlayback> &pb : playbacks) {
		server->stop_playback_stream(pb);
	}
	ASSERT_TRUE(eventually([&]() {
		server->lock();
		const int listed = AudioServerTestAccess::playback_count(server);
		server->unlock();
		return listed == 0;
	}));
	driver->finish();
	server->update();
	for (const Ref<ListPlayback> &pb : playbacks) {
		EXPECT_EQ(pb->get_reference_count(), 1);
	}
	driver->set_use_threads(false);
	driver->init();
	driver->start();
}
