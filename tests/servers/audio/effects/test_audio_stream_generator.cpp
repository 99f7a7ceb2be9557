// The stream generator: pushing frames against the buffer's room, mixing with
// starvation filled by silence, the rate modes, and buffer lengths that
// cannot size a buffer.

#include "audio_effects_io_fixture.h"

#include "core/math/vector2.h"

#include <cmath>

namespace {

class GeneratorTest : public AudioEffectsIOTest {
protected:
	Ref<AudioStreamGenerator> generator;

	void SetUp() override {
		AudioEffectsIOTest::SetUp();
		generator.instantiate();
	}

	void TearDown() override {
		generator.unref();
		AudioEffectsIOTest::TearDown();
	}

	Ref<AudioStreamGeneratorPlayback> generator_playback() {
		Ref<AudioStreamGeneratorPlayback> pb = generator->instantiate_playback();
		EXPECT_TRUE(pb.is_valid());
		return pb;
	}

	static PackedVector2Array generator_frames(int p_count, float p_offset = 0.0f) {
		PackedVector2Array a;
		for (int i = 0; i < p_count; i++) {
			a.push_back(Vector2(p_offset + float(i) / 1024.0f, -float(i) / 2048.0f));
		}
		return a;
	}
};

} // namespace

TEST_F(GeneratorTest, PushingRespectsTheRoomLeft) {
	EXPECT_EQ(generator->get_stream_name(), "UserFeed");
	EXPECT_EQ(generator->get_length(), 0.0);
	EXPECT_TRUE(generator->is_monophonic());

	Ref<AudioStreamGeneratorPlayback> pb = generator_playback();
	EXPECT_FALSE(pb->is_playing());
	EXPECT_EQ(pb->get_loop_count(), 0);
	EXPECT_EQ(pb->get_frames_available(), 32767);
	EXPECT_TRUE(pb->can_push_buffer(32767));
	EXPECT_FALSE(pb->can_push_buffer(32768));

	EXPECT_TRUE(pb->push_buffer(PackedVector2Array()));
	EXPECT_FALSE(pb->push_buffer(generator_frames(32768)));
	EXPECT_EQ(pb->get_frames_available(), 32767);
	EXPECT_TRUE(pb->push_buffer(generator_frames(32767)));
	EXPECT_EQ(pb->get_frames_available(), 0);
	EXPECT_FALSE(pb->push_frame(Vector2(1, 1)));

	// A mix that takes n frames gives room for n more.
	pb->start(0.0);
	AudioFrame out[300];
	EXPECT_EQ(pb->mix_resampled(out, 300), 300);
	EXPECT_EQ(out[299], AudioFrame(299.0f / 1024.0f, -299.0f / 2048.0f));
	EXPECT_EQ(pb->get_frames_available(), 300);
	EXPECT_TRUE(pb->push_frame(Vector2(0.5f, -0.5f)));
	EXPECT_EQ(pb->get_frames_available(), 299);
}

TEST_F(GeneratorTest, StarvedMixesFillWithSilenceAndCountASkip) {
	Ref<AudioStreamGeneratorPlayback> pb = generator_playback();
	ASSERT_TRUE(pb->push_buffer(generator_frames(100)));

	// Stopped: nothing is taken and nothing counts.
	AudioFrame out[512];
	for (AudioFrame &f : out) {
		f = AudioFrame(9, 9);
	}
	EXPECT_EQ(pb->mix_resampled(out, 512), 0);
	EXPECT_EQ(out[0], AudioFrame(9, 9));
	EXPECT_EQ(pb->get_frames_available(), 32667);
	EXPECT_EQ(pb->get_playback_position(), 0.0);

	pb->start(3.0);
	EXPECT_TRUE(pb->is_playing());
	EXPECT_EQ(pb->mix_resampled(out, 512), 512);
	for (int i = 0; i < 512; i++) {
		const AudioFrame expected = i < 100 ? AudioFrame(float(i) / 1024.0f, -float(i) / 2048.0f) : AudioFrame(0, 0);
		ASSERT_EQ(out[i], expected) << i;
	}
	EXPECT_EQ(pb->get_skips(), 1);
	EXPECT_FLOAT_EQ(pb->get_playback_position(), 512.0f / 44100.0f);

	// Clearing is refused while playing; after stop it empties the buffer.
	ASSERT_TRUE(pb->push_buffer(generator_frames(10)));
	pb->clear_buffer();
	EXPECT_EQ(errors->texts(), std::vector<std::string>{ "Condition \"active\" is true." });
	EXPECT_EQ(pb->get_frames_available(), 32757);
	pb->stop();
	pb->clear_buffer();
	EXPECT_EQ(pb->get_frames_available(), 32767);
	EXPECT_EQ(pb->get_playback_position(), 0.0);

	// One second at the target rate, in blocks.
	pb->start(0.0);
	for (int i = 0; i < 441; i++) {
		pb->mix_resampled(out, 100);
	}
	EXPECT_NEAR(pb->get_playback_position(), 1.0, 1e-4);
	EXPECT_EQ(pb->get_skips(), 441);
}

TEST_F(GeneratorTest, RateModesAndTheirChecks) {
	driver->set_mix_rate(48000);
	generator->set_mix_rate(22050.0f);
	struct Case {
		int mode;
		float rate; // What the playback reports; the mode is refused when 0.
	};
	const Case cases[] = {
		{ AudioStreamGenerator::MIX_RATE_OUTPUT, 48000.0f },
		{ AudioStreamGenerator::MIX_RATE_INPUT, 48000.0f },
		{ AudioStreamGenerator::MIX_RATE_CUSTOM, 22050.0f },
		{ 3, 0.0f },
		{ -1, 0.0f },
	};
	for (const Case &c : cases) {
		generator->set_mix_rate_mode(AudioStreamGenerator::MIX_RATE_CUSTOM);
		errors->clear();
		generator->set_mix_rate_mode((AudioStreamGenerator::AudioStreamGeneratorMixRate)c.mode);
		Ref<AudioStreamGeneratorPlayback> pb = generator_playback();
		if (c.rate == 0.0f) {
			ASSERT_EQ(errors->errors.size(), 1u) << c.mode;
			EXPECT_NE(errors->texts()[0].find("AudioStreamGeneratorMixRate::MIX_RATE_MAX"), std::string::npos);
			EXPECT_EQ(generator->get_mix_rate_mode(), AudioStreamGenerator::MIX_RATE_CUSTOM);
			continue;
		}
		EXPECT_TRUE(errors->errors.empty()) << c.mode;
		EXPECT_EQ(pb->get_stream_sampling_rate(), c.rate) << c.mode;
	}
	// The rate is looked up afresh, so a playing playback follows the mode.
	Ref<AudioStreamGeneratorPlayback> pb = generator_playback();
	generator->set_mix_rate_mode(AudioStreamGenerator::MIX_RATE_OUTPUT);
	EXPECT_EQ(pb->get_stream_sampling_rate(), 48000.0f);
}

TEST_F(GeneratorTest, BufferLengthsSizeTheBufferOrAreRefused) {
	struct Case {
		float seconds;
		int room; // -1: refused.
	};
	const Case cases[] = {
		{ 0.5f, 32767 },
		{ 0.1f, 8191 },
		{ 0.00001f, 0 }, // Below one frame: the one-slot buffer.
		{ -2.0f, 0 },
		{ 1.0e6f, -1 }, // Far beyond what a buffer may hold.
		{ NAN, -1 },
		{ INFINITY, -1 },
	};
	for (const Case &c : cases) {
		generator->set_buffer_length(c.seconds);
		errors->clear();
		Ref<AudioStreamGeneratorPlayback> pb = generator->instantiate_playback();
		if (c.room < 0) {
			EXPECT_TRUE(pb.is_null()) << c.seconds;
			EXPECT_EQ(errors->errors.size(), 1u) << c.seconds;
			continue;
		}
		ASSERT_TRUE(pb.is_valid()) << c.seconds;
		EXPECT_EQ(pb->get_frames_available(), c.room) << c.seconds;
		if (c.room == 0) {
			EXPECT_FALSE(pb->push_frame(Vector2(1, 1)));
			pb->start(0.0);
			AudioFrame out[64];
			EXPECT_EQ(pb->mix_resampled(out, 64), 64);
			EXPECT_EQ(out[63], AudioFrame(0, 0));
			EXPECT_EQ(pb->get_skips(), 1);
		}
	}
}

TEST_F(GeneratorTest, PlaysPushedFramesThroughTheServer) {
	// At the server's own rate the resampler passes a steady level unchanged.
	Ref<AudioStreamGeneratorPlayback> pb = generator_playback();
	PackedVector2Array level;
	for (int i = 0; i < 4096; i++) {
		level.push_back(Vector2(0.25f, -0.5f));
	}
	ASSERT_TRUE(pb->push_buffer(level));
	server->start_playback_stream(pb, "Master", audio_volumes(1.0f));
	const std::vector<int32_t> out = pull(2048);
	for (int i = 256; i < 2048; i++) {
		ASSERT_NEAR(out[i * 2] / 2147483648.0, 0.25, 1e-5) << i;
		ASSERT_NEAR(out[i * 2 + 1] / 2147483648.0, -0.5, 1e-5) << i;
	}
	EXPECT_EQ(pb->get_skips(), 0);
	EXPECT_TRUE(server->is_playback_active(pb));
}
