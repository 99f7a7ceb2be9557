// Playback control from outside the mixer: starting on several buses, the
// limits of the bus map and of the volume vectors, the state changes, the
// samples that a driver plays itself, and the reports of bad arguments.

#include "audio_server_fixture.h"

namespace {

// A stream that can be sampled, handing out the sample the test gives it.
class SampledStream : public AudioStream {
	OVCLASS(SampledStream, AudioStream);

public:
	bool samplable = true;
	Ref<AudioSample> sample;
	bool can_be_sampled() const override { return samplable; }
	Ref<AudioSample> generate_sample() const override { return sample; }
};

// A playback that the driver plays as a sample.
class SamplePlayback : public ListPlayback {
	OVCLASS(SamplePlayback, ListPlayback);

public:
	Ref<AudioSamplePlayback> sample_playback;
	bool get_is_sample() const override { return true; }
	Ref<AudioSamplePlayback> get_sample_playback() const override { return sample_playback; }
	void set_sample_playback(const Ref<AudioSamplePlayback> &p_playback) override { sample_playback = p_playback; }
};

} // namespace

TEST_F(AudioServerTest, PlaybackOperationsReportBadArgumentsAndChangeNothing) {
	Ref<ListPlayback> pb = make_playback(std::vector<AudioFrame>(5000, AudioFrame(0.5f, 0.5f)));
	server->start_playback_stream(pb, "Master", audio_volumes(1.0f));
	const Ref<AudioStreamPlayback> none;
	const Ref<AudioSamplePlayback> no_sample;
	const Ref<AudioStream> no_stream;
	Vector<AudioFrame> three = audio_volumes(1.0f);
	three.resize(3);
	errors->clear();

	const struct {
		const char *name;
		std::function<void()> call;
		const char *error;
		const char *message;
	} cases[] = {
		{ "start", [&] { server->start_playback_stream(none, "Master", audio_volumes(1.0f)); }, "Condition \"p_playback.is_null()\" is true.", "" },
		{ "start map", [&] { server->start_playback_stream(none, audio_bus_map({ "Master" })); }, "Condition \"p_playback.is_null()\" is true.", "" },
		{ "stop", [&] { server->stop_playback_stream(none); }, "Condition \"p_playback.is_null()\" is true.", "" },
		{ "exclusive", [&] { server->set_playback_bus_exclusive(pb, "Master", three); }, "Condition \"p_volumes.size() != MAX_CHANNELS_PER_BUS\" is true.", "" },
		{ "seven buses", [&] { server->set_playback_bus_volumes_linear(pb, audio_bus_map({ "a", "b", "c", "d", "e", "f", "g" })); }, "Condition \"p_bus_volumes.size() > MAX_BUSES_PER_PLAYBACK\" is true.", "" },
		{ "volumes of none", [&] { server->set_playback_bus_volumes_linear(none, audio_bus_map({ "Master" })); }, "Condition \"p_playback.is_null()\" is true.", "" },
		{ "all of none", [&] { server->set_playback_all_bus_volumes_linear(none, audio_volumes(1.0f)); }, "Condition \"p_playback.is_null()\" is true.", "" },
		{ "all three", [&] { server->set_playback_all_bus_volumes_linear(pb, three); }, "Condition \"p_volumes.size() != MAX_CHANNELS_PER_BUS\" is true.", "" },
		{ "pitch", [&] { server->set_playback_pitch_scale(none, 2.0f); }, "Condition \"p_playback.is_null()\" is true.", "" },
		{ "paused", [&] { server->set_playback_paused(none, true); }, "Condition \"p_playback.is_null()\" is true.", "" },
		{ "highshelf", [&] { server->set_playback_highshelf_params(none, 1.0f, 1000.0f); }, "Condition \"p_playback.is_null()\" is true.", "" },
		{ "active", [&] { EXPECT_FALSE(server->is_playback_active(none)); }, "Condition \"p_playback.is_null()\" is true. Returning: false", "" },
		{ "position", [&] { EXPECT_EQ(server->get_playback_position(none), 0.0f); }, "Condition \"p_playback.is_null()\" is true. Returning: 0", "" },
		{ "is paused", [&] { EXPECT_FALSE(server->is_playback_paused(none)); }, "Condition \"p_playback.is_null()\" is true. Returning: false", "" },
		{ "delete", [&] { server->_delete_stream_playback(none); }, "Condition \"p_playback.is_null()\" is true.", "" },
		{ "sample start", [&] { server->start_sample_playback(no_sample); }, "Condition \"p_playback.is_null()\" is true.", "Parameter p_playback is null." },
		{ "sample stop", [&] { server->stop_sample_playback(no_sample); }, "Condition \"p_playback.is_null()\" is true.", "Parameter p_playback is null." },
		{ "sample pause", [&] { server->set_sample_playback_pause(no_sample, true); }, "Condition \"p_playback.is_null()\" is true.", "Parameter p_playback is null." },
		{ "sample active", [&] { EXPECT_FALSE(server->is_sample_playback_active(no_sample)); }, "Condition \"p_playback.is_null()\" is true. Returning: false", "Parameter p_playback is null." },
		{ "sample position", [&] { EXPECT_EQ(server->get_sample_playback_position(no_sample), 0.0); }, "Condition \"p_playback.is_null()\" is true. Returning: false", "Parameter p_playback is null." },
		{ "sample pitch", [&] { server->update_sample_playback_pitch_scale(no_sample, 2.0f); }, "Condition \"p_playback.is_null()\" is true.", "Parameter p_playback is null." },
		{ "registered", [&] { EXPECT_FALSE(server->is_stream_registered_as_sample(no_stream)); }, "Condition \"p_stream.is_null()\" is true. Returning: false", "Parameter p_stream is null." },
		{ "register", [&] { server->register_stream_as_sample(no_stream); }, "Condition \"p_stream.is_null()\" is true.", "Parameter p_stream is null." },
	};
	for (const auto &c : cases) {
		errors->clear();
		c.call();
		ASSERT_EQ(errors->errors.size(), 1u) << c.name;
		EXPECT_EQ(errors->errors[0].error, c.error) << c.name;
		EXPECT_EQ(errors->errors[0].message, c.message) << c.name;
	}
	EXPECT_TRUE(server->is_playback_active(pb));
	EXPECT_EQ(AudioServerTestAccess::playback_count(server), 1);
	EXPECT_EQ(AudioServerTestAccess::retired_count(server, false), 0);
}

TEST_F(AudioServerTest, AStartIsRefusedForMoreThanSixBusesAndFailsForABadVolumeVector) {
	Ref<ListPlayback> pb = make_playback(std::vector<AudioFrame>(5000, AudioFrame(0.5f, 0.5f)));

	// Seven buses: refused before the playback is touched.
	server->start_playback_stream(pb, audio_bus_map({ "a", "b", "c", "d", "e", "f", "g" }));
	EXPECT_EQ(count_text(*errors, "Condition \"p_bus_volumes.size() > MAX_BUSES_PER_PLAYBACK\" is true."), 1);
	EXPECT_EQ(pb->start_calls, 0);
	EXPECT_EQ(AudioServerTestAccess::playback_count(server), 0);

	// A vector of two frames: the playback was started, but never listed.
	server->start_playback_stream(pb, audio_bus_map({ "Master" }, 1.0f, 2));
	EXPECT_EQ(count_text(*errors, "Method/function failed."), 1);
	EXPECT_EQ(errors->errors.back().function, "start_playback_stream");
	EXPECT_EQ(pb->start_calls, 1);
	EXPECT_EQ(AudioServerTestAccess::playback_count(server), 0);
	EXPECT_EQ(pb->get_reference_count(), 1);

	// Six buses fill the record.
	errors->clear();
	server->set_bus_count(6);
	server->start_playback_stream(pb, audio_bus_map({ "Master", "New Bus", "New Bus 2", "New Bus 3", "New Bus 4", "New Bus 5" }, 0.5f));
	EXPECT_TRUE(errors->errors.empty());
	AudioServer::AudioStreamPlaybackListNode *node = AudioServerTestAccess::find_node(server, pb);
	ASSERT_NE(node, nullptr);
	for (int i = 0; i < 6; i++) {
		EXPECT_TRUE(node->bus_details.load()->bus_active[i]);
	}
	const std::vector<int32_t> out = pull(1024);
	// Six buses at 0.5 each end in the master bus: 0.5 * 0.5 * 6, clamped.
	EXPECT_EQ(out[1000], audio_driver_sample(1.0f));

	// All buses of the playback at once.
	server->set_playback_all_bus_volumes_linear(pb, audio_volumes(0.0625f));
	node = AudioServerTestAccess::find_node(server, pb);
	for (int i = 0; i < 6; i++) {
		EXPECT_EQ(node->bus_details.load()->volumes[i][0], AudioFrame(0.0625f, 0.0625f));
	}
	EXPECT_TRUE(errors->errors.empty());
}

TEST_F(AudioServerTest, APlaybackOnNoBusIsStillMixedUntilItEnds) {
	Ref<ListPlayback> pb = make_playback(std::vector<AudioFrame>(700, AudioFrame(0.5f, 0.5f)));
	server->start_playback_stream(pb, HashMap<StringName, Vector<AudioFrame>>());
	EXPECT_EQ(pull(512), std::vector<int32_t>(1024, 0));
	EXPECT_EQ(AudioServerTestAccess::playback_count(server), 1);
	pull(512);
	EXPECT_EQ(pb->mix_calls, 2);
	EXPECT_EQ(AudioServerTestAccess::playback_count(server), 0);
	// Already ended and gone: stopping only tells the stream.
	server->stop_playback_stream(pb);
	EXPECT_EQ(pb->stop_calls, 1);
}

TEST_F(AudioServerTest, PitchHighShelfPositionAndTaggingReachTheNode) {
	Ref<ListPlayback> pb = make_playback(std::vector<AudioFrame>(44100, AudioFrame(0.5f, 0.5f)));
	server->start_playback_stream(pb, audio_bus_map({ "Master" }), 0.0f, 1.5f, 0.0f, 0.0f);
	AudioServer::AudioStreamPlaybackListNode *node = AudioServerTestAccess::find_node(server, pb);
	ASSERT_NE(node, nullptr);
	EXPECT_EQ(node->pitch_scale.load(), 1.5f);
	server->set_playback_pitch_scale(pb, 0.75f);
	EXPECT_EQ(node->pitch_scale.load(), 0.75f);
	server->set_playback_highshelf_params(pb, 0.5f, 2000.0f);
	EXPECT_EQ(node->highshelf_gain.load(), 0.5f);
	EXPECT_EQ(node->highshelf_cutoff_hz.load(), 2000.0f);
	pull(1024);
	EXPECT_EQ(server->get_playback_position(pb), float(1024 / 44100.0));

	// Playing streams tag what they use only while tagging is on.
	EXPECT_EQ(pb->tag_calls, 0);
	server->set_enable_tagging_used_audio_streams(true);
	pull(1024);
	EXPECT_EQ(pb->tag_calls, 2);
}

TEST_F(AudioServerTest, TheDefaultPlaybackTypeComesFromTheSettings) {
	const struct {
		int value;
		AudioServer::PlaybackType type;
		bool reported;
	} cases[] = {
		{ 0, AudioServer::PLAYBACK_TYPE_STREAM, false },
		{ 1, AudioServer::PLAYBACK_TYPE_SAMPLE, false },
		{ 2, AudioServer::PLAYBACK_TYPE_STREAM, false },
		{ 3, AudioServer::PLAYBACK_TYPE_STREAM, true },
		{ 5, AudioServer::PLAYBACK_TYPE_STREAM, true },
		{ -1, AudioServer::PLAYBACK_TYPE_STREAM, true },
	};
	for (const auto &c : cases) {
		errors->clear();
		settings->set_setting("audio/general/default_playback_type", c.value);
		EXPECT_EQ(server->get_default_playback_type(), c.type) << c.value;
		ASSERT_EQ(errors->errors.size(), c.reported ? 1u : 0u) << c.value;
		if (c.reported) {
			EXPECT_EQ(errors->errors[0].error, "Condition \"playback_type < 0 || playback_type >= PlaybackType::PLAYBACK_TYPE_MAX\" is true. Returning: PlaybackType::PLAYBACK_TYPE_STREAM");
			EXPECT_EQ(errors->errors[0].message, "Project settings value (" + std::to_string(c.value) + ") for \"audio/general/default_playback_type\" is not supported");
		}
	}
}

TEST_F(AudioServerTest, SamplePlaybacksAreListedWhileTheDriverPlaysThem) {
	Ref<SamplePlayback> source;
	source.instantiate();
	Ref<AudioSamplePlayback> sp;
	sp.instantiate();
	sp->source_playback = source;
	source->sample_playback = sp;

	// The dummy driver cannot play samples: it says so and nothing else.
	server->start_sample_playback(sp);
	ASSERT_EQ(errors->errors.size(), 1u);
	EXPECT_EQ(errors->shown()[0], "Trying to play stream (" + std::to_string(uint64_t(sp->get_instance_id())) + ") as a null sample, but the driver doesn't support sample playback.");
	EXPECT_TRUE(server->is_sample_playback_active(sp));
	EXPECT_TRUE(server->is_playback_active(source));

	// Stopping the stream stops its sample and detaches it.
	server->stop_playback_stream(source);
	EXPECT_FALSE(server->is_sample_playback_active(sp));
	EXPECT_TRUE(source->sample_playback.is_null());
	EXPECT_FALSE(server->is_playback_active(source));

	Ref<AudioStream> plain;
	plain.instantiate();
	sp->stream = plain;
	errors->clear();
	AudioDriver::get_singleton()->start_sample_playback(sp);
	AudioDriver::get_singleton()->start_sample_playback(Ref<AudioSamplePlayback>());
	ASSERT_EQ(errors->errors.size(), 2u);
	EXPECT_EQ(errors->shown()[0], "Trying to play stream (" + std::to_string(uint64_t(sp->get_instance_id())) + ") as a sample (" + std::to_string(uint64_t(plain->get_instance_id())) + "), but the driver doesn't support sample playback.");
	EXPECT_EQ(errors->shown()[1], "Trying to play a null sample playback from a driver that don't support sample playback.");
}

TEST_F(AudioServerTest, RegisteringAStreamAsASampleChecksTheGeneratedSample) {
	ClassDB::register_class<SampledStream>();
	Ref<SampledStream> stream;
	stream.instantiate();
	Ref<SampledStream> unsamplable;
	unsamplable.instantiate();
	unsamplable->samplable = false;

	Ref<AudioSample> without_stream;
	without_stream.instantiate();
	Ref<AudioSample> of_unsamplable;
	of_unsamplable.instantiate();
	of_unsamplable->stream = unsamplable;
	Ref<AudioSample> good;
	good.instantiate();
	good->stream = stream;

	const struct {
		const char *name;
		Ref<SampledStream> stream;
		Ref<AudioSample> sample;
		const char *error;
		const char *message;
		const char *function;
	} cases[] = {
		{ "unsamplable", unsamplable, good, "Condition \"!(p_stream->can_be_sampled())\" is true.", "Parameter p_stream cannot be sampled.", "register_stream_as_sample" },
		{ "null sample", stream, Ref<AudioSample>(), "Condition \"p_sample.is_null()\" is true.", "Parameter p_sample is null.", "register_sample" },
		{ "no stream", stream, without_stream, "Condition \"p_sample->stream.is_null()\" is true.", "Parameter p_sample->stream is null.", "register_sample" },
		{ "stream unsamplable", stream, of_unsamplable, "Condition \"!(p_sample->stream->can_be_sampled())\" is true.", "Parameter p_stream cannot be sampled.", "register_sample" },
		{ "good", stream, good, nullptr, nullptr, nullptr },
	};
	for (const auto &c : cases) {
		errors->clear();
		c.stream->sample = c.sample;
		server->register_stream_as_sample(c.stream);
		if (!c.error) {
			EXPECT_TRUE(errors->errors.empty()) << c.name;
			continue;
		}
		ASSERT_EQ(errors->errors.size(), 1u) << c.name;
		EXPECT_EQ(errors->errors[0].error, c.error) << c.name;
		EXPECT_EQ(errors->errors[0].message, c.message) << c.name;
		EXPECT_EQ(errors->errors[0].function, c.function) << c.name;
	}
	EXPECT_FALSE(server->is_stream_registered_as_sample(stream));
	stream->sample.unref(); // the sample holds the stream
}
