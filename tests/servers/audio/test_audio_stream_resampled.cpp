// The resampling playback base against the cubic formula computed here frame
// by frame, its end report and restart, and the microphone stream reading the
// driver's capture ring and sharing the input switch between its playbacks.

#include "servers/audio/audio_stream.h"

#include "audio_stream_test_support.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Source frame j of the test tone: distinct, irregular values.
AudioFrame tone_frame(int64_t p_index) {
	if (p_index < 0) {
		return AudioFrame(0, 0);
	}
	return AudioFrame(std::sin((float)p_index * 0.37f) * 0.8f, (float)((p_index * 37) % 101) / 101.0f - 0.5f);
}

// Delivers the tone at its own rate; with a limit, only that many frames in all.
class TonePlayback : public AudioStreamPlaybackResampled {
	OVCLASS(TonePlayback, AudioStreamPlaybackResampled);

protected:
	static void _bind_methods() {}

public:
	float rate = 44100.0f;
	int64_t next = 0;
	int64_t limit = -1;
	int refills = 0;

	int mix_resampled(AudioFrame *p_buffer, int p_frames) override {
		refills++;
		int delivered = 0;
		for (int i = 0; i < p_frames; i++) {
			if (limit < 0 || next < limit) {
				p_buffer[i] = tone_frame(next++);
				delivered++;
			} else {
				p_buffer[i] = AudioFrame(0, 0);
			}
		}
		return delivered;
	}
	float get_stream_sampling_rate() const override { return rate; }
	void start(double p_from_pos = 0.0) override {
		next = 0;
		begin_resample();
	}
};

// Output frame i by the formula: the position after i increments, the four
// source frames around it (the source delayed by two frames behind a silent
// history), and the Catmull-Rom weights.
AudioFrame cubic_reference(uint64_t p_position) {
	const int64_t p = (int64_t)(p_position >> 16);
	const float mu = (float)(p_position & 0xFFFF) / 65536.0f;
	const AudioFrame y0 = tone_frame(p - 3), y1 = tone_frame(p - 2), y2 = tone_frame(p - 1), y3 = tone_frame(p);
	const float mu2 = mu * mu;
	const float h11 = mu2 * (mu - 1.0f);
	const float z = mu2 - h11;
	const float h01 = z - h11;
	const float h10 = mu - z;
	return AudioFrame(y1.left + (y2.left - y1.left) * h01 + ((y2.left - y0.left) * h10 + (y3.left - y1.left) * h11) * 0.5f,
			y1.right + (y2.right - y1.right) * h01 + ((y2.right - y0.right) * h10 + (y3.right - y1.right) * h11) * 0.5f);
}

int32_t mic_sample(int p_value) {
	return (int32_t)((uint32_t)(uint16_t)(int16_t)p_value << 16);
}

} // namespace

TEST_F(AudioStreamServerTest, ResampledMixFollowsTheCubicFormula) {
	struct Case {
		int mix_rate;
		float source_rate;
		float rate_scale;
		float speed_scale;
	};
	const Case cases[] = {
		{ 44100, 44100, 1.0f, 1.0f },
		{ 44100, 22050, 1.0f, 1.0f },
		{ 44100, 48000, 1.5f, 1.0f },
		{ 48000, 32000, 0.8f, 1.25f },
		{ 22050, 96000, 20.0f, 4.0f }, // several refills within one output frame
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.source_rate << " -> " << c.mix_rate << " x" << c.rate_scale << " speed " << c.speed_scale);
		driver().mix_rate = c.mix_rate;
		server->set_playback_speed_scale(c.speed_scale);
		Ref<TonePlayback> playback;
		playback.instantiate();
		playback->rate = c.source_rate;
		playback->start();

		const float x = c.speed_scale * (c.rate_scale * c.source_rate);
		const uint64_t increment = (uint64_t)((double)x / (double)(float)c.mix_rate * 65536.0);
		uint64_t position = 0;
		std::vector<AudioFrame> out(700);
		for (int call = 0; call < 3; call++) {
			ASSERT_EQ(playback->mix(out.data(), c.rate_scale, 700), 700);
			for (int i = 0; i < 700; i++) {
				const AudioFrame expected = cubic_reference(position);
				ASSERT_EQ(out[i].left, expected.left) << "call " << call << " frame " << i;
				ASSERT_EQ(out[i].right, expected.right) << "call " << call << " frame " << i;
				position += increment;
			}
		}
	}
}

TEST_F(AudioStreamServerTest, ResampledEqualAndHalfRates) {
	Ref<TonePlayback> playback;
	playback.instantiate();
	playback->start();
	AudioFrame out[8];
	ASSERT_EQ(playback->mix(out, 1.0f, 8), 8);
	// The first two outputs come from the silent history; then the source.
	EXPECT_EQ(out[0], AudioFrame(0, 0));
	EXPECT_EQ(out[1], AudioFrame(0, 0));
	for (int i = 2; i < 8; i++) {
		EXPECT_EQ(out[i], tone_frame(i - 2)) << i;
	}

	playback->rate = 22050.0f;
	playback->start();
	AudioFrame half[12];
	ASSERT_EQ(playback->mix(half, 1.0f, 12), 12);
	for (int i = 4; i < 12; i += 2) {
		EXPECT_EQ(half[i], tone_frame(i / 2 - 2)) << i;
	}
}

TEST_F(AudioStreamServerTest, ResampledCountsAndRefills) {
	Ref<TonePlayback> playback;
	playback.instantiate();
	playback->start();
	ASSERT_EQ(playback->refills, 1);

	AudioFrame untouched[2] = { AudioFrame(4, 4), AudioFrame(4, 4) };
	EXPECT_EQ(playback->mix(untouched, 1.0f, 0), 0);
	EXPECT_EQ(playback->mix(untouched, 1.0f, -5), -1);
	EXPECT_EQ(untouched[0], AudioFrame(4, 4));
	// Neither moved the position: the next output is still the first.
	AudioFrame first[3];
	ASSERT_EQ(playback->mix(first, 1.0f, 3), 3);
	EXPECT_EQ(first[2], tone_frame(0));

	// A rate scale of 4 at equal rates refills after every 32 outputs.
	playback->start();
	std::vector<AudioFrame> out(128);
	ASSERT_EQ(playback->mix(out.data(), 4.0f, 31), 31);
	EXPECT_EQ(playback->refills, 2);
	ASSERT_EQ(playback->mix(out.data(), 4.0f, 1), 1);
	EXPECT_EQ(playback->refills, 3);
	ASSERT_EQ(playback->mix(out.data(), 4.0f, 96), 96);
	EXPECT_EQ(playback->refills, 6);

	// A rate of 0 never moves the position and never refills.
	playback->rate = 0.0f;
	ASSERT_EQ(playback->mix(out.data(), 1.0f, 128), 128);
	EXPECT_EQ(playback->refills, 6);
	EXPECT_EQ(out[0], out[127]);
}

TEST_F(AudioStreamServerTest, ResampledEndIsReportedAndARestartPlaysAgain) {
	Ref<TonePlayback> playback;
	playback.instantiate();
	playback->limit = 228; // a full first block, then 100 frames
	playback->start();
	std::vector<AudioFrame> out(500);
	// The refill at output 128 comes back with 100 frames: the end is the
	// first output whose position in that block reaches 96.
	EXPECT_EQ(playback->mix(out.data(), 1.0f, 500), 224);

	// Started again from the top, the playback plays its source again rather
	// than ending at once at the old marker.
	playback->start();
	EXPECT_EQ(playback->mix(out.data(), 1.0f, 200), 200);
	EXPECT_EQ(out[2], tone_frame(0));
	EXPECT_EQ(playback->mix(out.data(), 1.0f, 100), 24);
}

TEST_F(AudioStreamServerTest, ResampledWithoutHooksReportsAndHolds) {
	Ref<AudioStreamPlaybackResampled> playback;
	playback.instantiate();
	ErrorCapture capture;
	call_bound("AudioStreamPlaybackResampled", playback.ptr(), "begin_resample");
	std::vector<AudioFrame> out(64, AudioFrame(3, 3));
	for (int i = 0; i < 2; i++) {
		EXPECT_EQ(playback->mix(out.data(), 1.0f, 64), 64);
	}
	EXPECT_EQ(out[63], AudioFrame(0, 0));
	const std::vector<std::string> expected = {
		"Required virtual method AudioStreamPlaybackResampled::_mix_resampled must be overridden before calling.",
		"Required virtual method AudioStreamPlaybackResampled::_get_stream_sampling_rate must be overridden before calling.",
	};
	EXPECT_EQ(capture.shown(), expected);
}

TEST_F(AudioStreamServerTest, MicrophoneStreamDescribesItself) {
	Ref<AudioStreamMicrophone> stream;
	stream.instantiate();
	EXPECT_EQ(to_std(stream->get_stream_name()), "Microphone");
	EXPECT_EQ(stream->get_length(), 0.0);
	EXPECT_TRUE(stream->is_monophonic());
	Ref<AudioStreamPlayback> playback = stream->instantiate_playback();
	ASSERT_TRUE(playback.is_valid());
	EXPECT_TRUE(Object::cast_to<AudioStreamPlaybackMicrophone>(playback.ptr()) != nullptr);
	EXPECT_FALSE(playback->is_playing());
	EXPECT_EQ(playback->get_loop_count(), 0);
	EXPECT_EQ(playback->get_playback_position(), 0.0);

	driver().input_rate = 16000;
	playback->start();
	pull(512);
	playback->tag_used_streams();
	EXPECT_EQ(stream->get_tagged_offset_count(), 1);
	EXPECT_EQ(stream->get_tagged_offset(0), 0.0f);
	EXPECT_EQ(Object::cast_to<AudioStreamPlaybackMicrophone>(playback.ptr())->get_stream_sampling_rate(), 16000.0f);
	playback->stop();
}

TEST_F(AudioStreamServerTest, MicrophoneReadsTheCaptureRingAfterItsDelay) {
	struct Case {
		int input_rate;
		int driver_buffer_frames;
		int delay;
	};
	// 50 ms of stereo samples, at most half the ring.
	const Case cases[] = {
		{ 44100, 4096, 4410 },
		{ 48000, 512, 2048 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.input_rate);
		driver().input_rate = c.input_rate;
		driver().init_input_buffer(c.driver_buffer_frames);
		Ref<AudioStreamMicrophone> stream;
		stream.instantiate();
		Ref<AudioStreamPlaybackMicrophone> playback = stream->instantiate_playback();

		std::vector<int32_t> samples(c.delay - 1);
		for (int i = 0; i < c.delay - 1; i++) {
			samples[i] = mic_sample(i % 2 == 0 ? 32767 : -32768);
		}
		driver().capture(samples);
		AudioFrame block[4];
		ASSERT_EQ(playback->mix_resampled(block, 4), 4);
		EXPECT_EQ(block[0], AudioFrame(0, 0));

		// With the delay reached, reading starts at the first sample.
		driver().capture({ 0x0000FFFF });
		ASSERT_EQ(playback->mix_resampled(block, 2), 2);
		EXPECT_EQ(block[0], AudioFrame(32767.0f / 32768.0f, -1.0f));
		EXPECT_EQ(block[1], AudioFrame(32767.0f / 32768.0f, -1.0f));
	}

	// The reader stops at the fill count, and the lower 16 bits do not count.
	driver().input_rate = 40; // a delay of 4 samples
	driver().init_input_buffer(1);
	Ref<AudioStreamMicrophone> stream;
	stream.instantiate();
	Ref<AudioStreamPlaybackMicrophone> playback = stream->instantiate_playback();
	driver().capture({ mic_sample(16384), 0x0000FFFF, mic_sample(-16384), mic_sample(1) });
	AudioFrame block[3];
	ASSERT_EQ(playback->mix_resampled(block, 3), 3);
	EXPECT_EQ(block[0], AudioFrame(0.5f, 0.0f));
	EXPECT_EQ(block[1], AudioFrame(-0.5f, 1.0f / 32768.0f));
	EXPECT_EQ(block[2], AudioFrame(0, 0));
	// Filling the ring lets the reader go on and wrap to its start.
	driver().capture({ mic_sample(100), mic_sample(200), mic_sample(300), mic_sample(400) });
	ASSERT_EQ(playback->mix_resampled(block, 3), 3);
	EXPECT_EQ(block[0], AudioFrame(100.0f / 32768.0f, 200.0f / 32768.0f));
	EXPECT_EQ(block[1], AudioFrame(300.0f / 32768.0f, 400.0f / 32768.0f));
	EXPECT_EQ(block[2], AudioFrame(0.5f, 0.0f));
}

TEST_F(AudioStreamServerTest, MicrophoneInputStaysOnWhileAnyPlaybackIsActive) {
	Ref<AudioStreamMicrophone> stream;
	stream.instantiate();
	Ref<AudioStreamPlayback> a = stream->instantiate_playback();
	Ref<AudioStreamPlayback> b = stream->instantiate_playback();
	Ref<AudioStreamMicrophone> other_stream;
	other_stream.instantiate();
	Ref<AudioStreamPlayback> c = other_stream->instantiate_playback();

	a->start();
	b->start();
	c->start();
	EXPECT_EQ(driver().input_starts, 1);
	EXPECT_EQ(AudioStreamPlaybackMicrophone::get_active_count(), 3);

	// Stopping one leaves the input on for the others, which stay active.
	a->stop();
	EXPECT_FALSE(a->is_playing());
	EXPECT_TRUE(b->is_playing());
	EXPECT_EQ(driver().input_stops, 0);
	a->stop();
	EXPECT_EQ(driver().input_stops, 0);

	// Freeing an active playback stops it.
	b.unref();
	EXPECT_EQ(driver().input_stops, 0);
	EXPECT_TRUE(c->is_playing());
	c->stop();
	EXPECT_EQ(driver().input_stops, 1);
	EXPECT_EQ(AudioStreamPlaybackMicrophone::get_active_count(), 0);

	// The input comes back with the next start.
	a->start();
	EXPECT_EQ(driver().input_starts, 2);
	a.unref();
	EXPECT_EQ(driver().input_stops, 2);
}

TEST_F(AudioStreamServerTest, MicrophoneStartFailsWithoutInput) {
	Ref<AudioStreamMicrophone> stream;
	stream.instantiate();
	Ref<AudioStreamPlayback> playback = stream->instantiate_playback();

	ProjectSettings::get_singleton()->set_setting("audio/driver/enable_input", false);
	ErrorCapture capture;
	playback->start();
	EXPECT_FALSE(playback->is_playing());
	EXPECT_EQ(capture.shown(), std::vector<std::string>{ "You must enable the project setting \"audio/driver/enable_input\" to use audio capture." });
	EXPECT_EQ(driver().input_starts, 0);

	// A driver that cannot capture leaves it inactive too; the next start tries again.
	ProjectSettings::get_singleton()->set_setting("audio/driver/enable_input", true);
	driver().input_start_result = ERR_CANT_OPEN;
	playback->start();
	EXPECT_FALSE(playback->is_playing());
	EXPECT_EQ(AudioStreamPlaybackMicrophone::get_active_count(), 0);
	driver().input_start_result = OK;
	playback->start();
	EXPECT_TRUE(playback->is_playing());
	EXPECT_EQ(driver().input_starts, 2);
	playback->stop();
	EXPECT_EQ(driver().input_stops, 1);
}

TEST_F(AudioStreamServerTest, MicrophoneStartOnActivePlaybackKeepsItsPosition) {
	driver().input_rate = 40; // a delay of 4 samples
	driver().init_input_buffer(4); // 32 samples
	std::vector<int32_t> samples;
	for (int i = 0; i < 32; i++) {
		samples.push_back(mic_sample(i * 100));
	}
	driver().capture(samples);

	Ref<AudioStreamMicrophone> stream;
	stream.instantiate();
	Ref<AudioStreamPlaybackMicrophone> playback = stream->instantiate_playback();
	playback->start(); // primes a block of 128 frames: 256 samples, eight laps of the ring
	AudioFrame block[1];
	ASSERT_EQ(playback->mix_resampled(block, 1), 1);
	const AudioFrame after_first_start = block[0];
	playback->start();
	ASSERT_EQ(playback->mix_resampled(block, 1), 1);
	// The reader went on: the next pair, not the first one again.
	EXPECT_NE(block[0], after_first_start);
	EXPECT_EQ(block[0].left, after_first_start.left + 200.0f / 32768.0f);
	playback->stop();
}
