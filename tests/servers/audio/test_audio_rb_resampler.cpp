// The ring-buffer resampler: ring sizing and reuse, the producer and consumer
// counts, linear interpolation and downmix against the formulas computed here
// frame by frame, the fade when the ring runs dry, and its failure reports.

#include "servers/audio/audio_rb_resampler.h"

#include "test_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <thread>

namespace {

// The stereo value of one source frame, as the downmix table gives it.
AudioFrame rb_reference_value(const std::vector<float> &p_src, int p_channels, uint32_t p_frame) {
	const float *c = p_src.data() + (size_t)p_frame * p_channels;
	const double h = 1.0 / std::sqrt(2.0);
	switch (p_channels) {
		case 1:
			return AudioFrame(c[0], c[0]);
		case 2:
			return AudioFrame(c[0], c[1]);
		case 4:
			return AudioFrame(c[0] + 0.5f * c[2], c[1] + 0.5f * c[3]);
		case 6:
			return AudioFrame((float)(c[0] + h * c[1] + 0.5 * c[3]), (float)(c[2] + h * c[1] + 0.5 * c[4]));
		default:
			return AudioFrame((float)(c[0] + h * c[1] + h * c[3] + 0.5 * c[5]), (float)(c[2] + h * c[1] + h * c[4] + 0.5 * c[6]));
	}
}

// Fills the write buffer with p_frames frames of p_src from p_first and writes them.
void rb_feed(AudioRBResampler &p_rb, const std::vector<float> &p_src, int p_channels, uint32_t p_first, uint32_t p_frames) {
	float *w = p_rb.get_write_buffer();
	for (uint32_t i = 0; i < p_frames * p_channels; i++) {
		w[i] = p_src[(size_t)p_first * p_channels + i];
	}
	p_rb.write(p_frames);
}

std::vector<float> rb_random_source(uint32_t p_samples, uint32_t p_seed) {
	std::mt19937 rng(p_seed);
	std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
	std::vector<float> src(p_samples);
	for (float &s : src) {
		s = dist(rng);
	}
	return src;
}

} // namespace

TEST(AudioRBResampler, SetupSizesTheRingAboveTheNeededFrames) {
	struct Case {
		int msec;
		int rate;
		int min_frames;
		uint32_t ring;
	};
	const Case cases[] = {
		{ 100, 44100, 0, 8192 }, // 4410 frames
		{ 0, 44100, 4000, 4096 },
		{ 0, 44100, 4096, 8192 },
		{ 10, 48000, 100, 512 }, // 480 frames beat the minimum
		{ 0, 48000, 0, 1 },
	};
	for (const Case &c : cases) {
		AudioRBResampler rb;
		ASSERT_EQ(rb.setup(2, c.rate, 48000, c.msec, c.min_frames), OK);
		EXPECT_EQ(rb.get_ring_length(), c.ring) << c.msec << " ms, min " << c.min_frames;
		EXPECT_EQ(rb.get_channel_count(), 2);
		EXPECT_EQ(rb.get_writable_frames(), (int)c.ring - 1);
		EXPECT_EQ(rb.get_readable_frames(), 0);
	}
}

TEST(AudioRBResampler, UnsupportedChannelCountKeepsTheRing) {
	AudioRBResampler rb;
	ASSERT_EQ(rb.setup(4, 44100, 44100, 100, 0), OK);
	rb_feed(rb, std::vector<float>(400, 0.25f), 4, 0, 100);
	ErrorCapture capture;
	for (int channels : { 0, 3, 5, 7, 9, -2 }) {
		EXPECT_EQ(rb.setup(channels, 22050, 44100, 10, 0), ERR_INVALID_PARAMETER);
	}
	EXPECT_EQ(count_text(capture, "Condition \"p_channels != 1 && p_channels != 2 && p_channels != 4 && p_channels != 6 && p_channels != 8\" is true. Returning: ERR_INVALID_PARAMETER"), 6);
	EXPECT_EQ(rb.get_channel_count(), 4);
	EXPECT_EQ(rb.get_ring_length(), 8192u);
	EXPECT_EQ(rb.get_readable_frames(), 100);
	EXPECT_EQ(rb.get_ready_frame_count(), 100);
}

TEST(AudioRBResampler, SetupAgainReusesOrReplacesTheArraysAndZeroesThem) {
	AudioRBResampler rb;
	ASSERT_EQ(rb.setup(2, 44100, 44100, 100, 0), OK);
	const float *first = rb.get_write_buffer();
	rb_feed(rb, std::vector<float>(2000, 1.0f), 2, 0, 1000);

	ASSERT_EQ(rb.setup(2, 48000, 44100, 120, 0), OK); // 5760 frames: same ring
	EXPECT_EQ(rb.get_write_buffer(), first);
	EXPECT_EQ(rb.get_readable_frames(), 0);
	for (int i = 0; i < 2000; i++) {
		ASSERT_EQ(rb.get_write_buffer()[i], 0.0f);
	}
	// The old samples are gone from the ring too: reading the zeroed ring after
	// one written frame of silence gives silence.
	rb.get_write_buffer()[0] = 0.0f;
	rb.get_write_buffer()[1] = 0.0f;
	rb.write(2);
	AudioFrame out[2] = { AudioFrame(9, 9), AudioFrame(9, 9) };
	ASSERT_TRUE(rb.mix(out, 2));
	EXPECT_EQ(out[0], AudioFrame(0, 0));

	ASSERT_EQ(rb.setup(6, 48000, 44100, 120, 0), OK);
	EXPECT_EQ(rb.get_channel_count(), 6);
	ASSERT_EQ(rb.setup(6, 48000, 44100, 500, 0), OK);
	EXPECT_EQ(rb.get_ring_length(), 32768u);
}

TEST(AudioRBResampler, ProducerAndConsumerCounts) {
	AudioRBResampler rb;
	ASSERT_EQ(rb.setup(1, 44100, 44100, 0, 8000), OK);
	ASSERT_EQ(rb.get_ring_length(), 8192u);
	EXPECT_EQ(rb.get_writable_frames(), 8191);
	rb_feed(rb, std::vector<float>(8191, 0.5f), 1, 0, 8191);
	EXPECT_EQ(rb.get_readable_frames(), 8191);
	EXPECT_EQ(rb.get_writable_frames(), 0);

	// Reading 1000 frames at equal rates passes 1000 source frames.
	std::vector<AudioFrame> out(1000);
	ASSERT_TRUE(rb.mix(out.data(), 1000));
	EXPECT_EQ(rb.get_readable_frames(), 7191);
	EXPECT_EQ(rb.get_writable_frames(), 1000);

	// The writer wraps around the end of the ring.
	rb_feed(rb, std::vector<float>(1000, 0.5f), 1, 0, 1000);
	EXPECT_EQ(rb.get_readable_frames(), 8191);

	rb.reset_positions();
	EXPECT_EQ(rb.get_readable_frames(), 0);
	EXPECT_EQ(rb.get_writable_frames(), 8191);
}

TEST(AudioRBResampler, WriteOfTheRingLengthIsRefused) {
	AudioRBResampler rb;
	ErrorCapture capture;
	rb.write(0); // no ring yet
	ASSERT_EQ(rb.setup(2, 44100, 44100, 0, 1000), OK);
	rb.write(1024);
	rb.write(5000);
	EXPECT_EQ(count_text(capture, "Condition \"p_frames >= rb_len\" is true."), 3);
	EXPECT_EQ(rb.get_readable_frames(), 0);
	rb.write(1023);
	EXPECT_EQ(rb.get_readable_frames(), 1023);
}

TEST(AudioRBResampler, MixFollowsTheInterpolationAndDownmixFormulas) {
	struct Case {
		int channels;
		int source_rate;
		int target_rate;
		double speed;
	};
	const Case cases[] = {
		{ 1, 44100, 44100, 1.0 },
		{ 2, 22050, 44100, 1.0 },
		{ 4, 48000, 44100, 1.0 },
		{ 6, 44100, 48000, 1.5 },
		{ 8, 32000, 48000, 0.75 },
		{ 2, 96000, 44100, 1.0 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.channels << " channels, " << c.source_rate << " -> " << c.target_rate << " at " << c.speed);
		AudioRBResampler rb;
		ASSERT_EQ(rb.setup(c.channels, c.source_rate, c.target_rate, 0, 4000), OK);
		rb.set_playback_speed(c.speed);
		const uint32_t len = rb.get_ring_length();
		const std::vector<float> src = rb_random_source(len * c.channels, (uint32_t)(c.channels * 7919 + c.source_rate));

		// Three reads of 300 frames with refills between them, so the ring
		// position wraps and the offset carries over from call to call.
		const int32_t increment = (int32_t)(c.speed * (double)((uint32_t)c.source_rate * 8192u) / (double)c.target_rate);
		uint32_t written = 0;
		uint32_t offset = 0;
		uint32_t read_position = 0;
		for (int block = 0; block < 3; block++) {
			const uint32_t room = (uint32_t)rb.get_writable_frames();
			const uint32_t to_write = std::min(room, len - 1);
			for (uint32_t i = 0; i < to_write; i++) {
				for (int ch = 0; ch < c.channels; ch++) {
					rb.get_write_buffer()[i * c.channels + ch] = src[((written + i) % len) * c.channels + ch];
				}
			}
			rb.write(to_write);
			written += to_write;

			const int readable = rb.get_readable_frames();
			const int ready = rb.get_ready_frame_count();
			const uint32_t nominal = ((uint32_t)c.source_rate * 8192u) / (uint32_t)c.target_rate;
			ASSERT_EQ(ready, (int)((int64_t)readable * 8192 / nominal));
			const int frames = std::min(300, ready);

			std::vector<AudioFrame> out(frames);
			ASSERT_TRUE(rb.mix(out.data(), frames));
			const uint32_t first = offset % 8192;
			for (int i = 0; i < frames; i++) {
				offset = (offset + (uint32_t)increment) & ((len << 13) - 1);
				const uint32_t pos = offset >> 13;
				const float frac = (float)(offset % 8192) / 8192.0f;
				const uint32_t next = (pos + 1) % len;
				// The ring holds source frame (ring index) of the wrapped source.
				const AudioFrame a = rb_reference_value(src, c.channels, pos);
				const AudioFrame b = rb_reference_value(src, c.channels, next);
				const AudioFrame expected(a.left + (b.left - a.left) * frac, a.right + (b.right - a.right) * frac);
				ASSERT_EQ(out[i].left, expected.left) << "frame " << i;
				ASSERT_EQ(out[i].right, expected.right) << "frame " << i;
			}
			const uint32_t passed = (first + (uint32_t)frames * (uint32_t)increment) / 8192;
			read_position = (read_position + std::min(passed, (uint32_t)readable)) % len;
			EXPECT_EQ(rb.get_readable_frames(), (int)((written - read_position) % len));
		}
	}
}

TEST(AudioRBResampler, EqualAndDoubledRatesLandOnSourceFrames) {
	const std::vector<float> src = { 0, 0, 1, 10, 2, 20, 3, 30, 4, 40, 5, 50 };
	{
		AudioRBResampler rb;
		ASSERT_EQ(rb.setup(2, 44100, 44100, 0, 16), OK);
		rb_feed(rb, src, 2, 0, 6);
		AudioFrame out[4];
		ASSERT_TRUE(rb.mix(out, 4));
		// Each output is the next source frame, starting one past the read position.
		EXPECT_EQ(out[0], AudioFrame(1, 10));
		EXPECT_EQ(out[1], AudioFrame(2, 20));
		EXPECT_EQ(out[3], AudioFrame(4, 40));
	}
	{
		AudioRBResampler rb;
		ASSERT_EQ(rb.setup(2, 22050, 44100, 0, 16), OK);
		rb_feed(rb, src, 2, 0, 6);
		AudioFrame out[4];
		ASSERT_TRUE(rb.mix(out, 4));
		EXPECT_EQ(out[0], AudioFrame(0.5f, 5));
		EXPECT_EQ(out[1], AudioFrame(1, 10));
		EXPECT_EQ(out[2], AudioFrame(1.5f, 15));
		EXPECT_EQ(out[3], AudioFrame(2, 20));
	}
}

TEST(AudioRBResampler, DryRingFadesThenWritesSilence) {
	AudioRBResampler rb;
	ASSERT_EQ(rb.setup(1, 44100, 44100, 0, 1000), OK);
	rb_feed(rb, std::vector<float>(100, 0.5f), 1, 0, 100);
	std::vector<AudioFrame> out(512, AudioFrame(7, 7));
	ASSERT_TRUE(rb.mix(out.data(), 512));
	// The hundredth source frame lies past the last ready output: the ready
	// count is the readable count at equal rates, 100, and the frames faded.
	for (int i = 0; i < 100; i++) {
		const float source = i < 99 ? 0.5f : 0.0f;
		ASSERT_EQ(out[i].left, source * ((float)(100 - i) / 100.0f)) << i;
	}
	for (int i = 100; i < 512; i++) {
		ASSERT_EQ(out[i], AudioFrame(0, 0)) << i;
	}
}

TEST(AudioRBResampler, SurroundChannelsFoldIntoTheFrontPair) {
	struct Case {
		int channels;
		std::vector<float> frame;
		AudioFrame expected;
	};
	const float h = (float)(1.0 / std::sqrt(2.0));
	const Case cases[] = {
		{ 6, { 1, 0, 0, 0, 0, 1 }, AudioFrame(1, 0) }, // the last channel is not used
		{ 6, { 0, 1, 0, 0, 0, 0 }, AudioFrame(h, h) },
		{ 6, { 0, 0, 0, 1, 1, 0 }, AudioFrame(0.5f, 0.5f) },
		{ 8, { 0, 0, 0, 0, 0, 0, 0, 1 }, AudioFrame(0, 0) },
		{ 8, { 0, 0, 0, 1, 0, 1, 1, 0 }, AudioFrame(h + 0.5f, 0.5f) },
		{ 4, { 1, 2, 3, 4 }, AudioFrame(2.5f, 4) },
	};
	for (const Case &c : cases) {
		AudioRBResampler rb;
		ASSERT_EQ(rb.setup(c.channels, 48000, 48000, 0, 8), OK);
		std::vector<float> src(c.channels * 3, 0.0f);
		std::copy(c.frame.begin(), c.frame.end(), src.begin() + c.channels);
		rb_feed(rb, src, c.channels, 0, 3);
		AudioFrame out[1];
		ASSERT_TRUE(rb.mix(out, 1));
		EXPECT_FLOAT_EQ(out[0].left, c.expected.left) << c.channels;
		EXPECT_FLOAT_EQ(out[0].right, c.expected.right) << c.channels;
	}
}

TEST(AudioRBResampler, WithoutRingNothingIsRead) {
	AudioRBResampler rb;
	AudioFrame out[4] = { AudioFrame(3, 3), AudioFrame(3, 3), AudioFrame(3, 3), AudioFrame(3, 3) };
	EXPECT_FALSE(rb.mix(out, 4));
	EXPECT_EQ(out[0], AudioFrame(3, 3));
	EXPECT_EQ(rb.get_channel_count(), 0);
	EXPECT_EQ(rb.get_ready_frame_count(), 0);

	ASSERT_EQ(rb.setup(2, 44100, 44100, 100, 0), OK);
	rb.clear();
	EXPECT_FALSE(rb.mix(out, 4));
	EXPECT_EQ(rb.get_channel_count(), 0);
	EXPECT_EQ(rb.get_ready_frame_count(), 0);
}

TEST(AudioRBResampler, ZeroTargetRateYieldsNoFrames) {
	// The nominal increment divides by the target rate; a zero rate gives no
	// ready frames instead of dividing by zero.
	AudioRBResampler rb;
	ASSERT_EQ(rb.setup(2, 44100, 0, 0, 100), OK);
	rb_feed(rb, std::vector<float>(100, 0.5f), 2, 0, 50);
	EXPECT_EQ(rb.get_ready_frame_count(), 0);
	AudioFrame out[8];
	ASSERT_TRUE(rb.mix(out, 8));
	for (const AudioFrame &f : out) {
		EXPECT_EQ(f, AudioFrame(0, 0));
	}
	EXPECT_EQ(rb.get_readable_frames(), 50);
}

TEST(AudioRBResampler, ProducerThreadAndConsumerKeepTheSequence) {
	// A ramp written from another thread arrives whole and in order at equal rates.
	AudioRBResampler rb;
	ASSERT_EQ(rb.setup(1, 48000, 48000, 0, 1000), OK);
	constexpr int total = 200000;
	std::thread producer([&rb]() {
		int next = 0;
		while (next < total) {
			const int room = std::min(rb.get_writable_frames(), total - next);
			if (room <= 0) {
				std::this_thread::yield();
				continue;
			}
			for (int i = 0; i < room; i++) {
				rb.get_write_buffer()[i] = (float)(next + i);
			}
			rb.write(room);
			next += room;
		}
	});
	// The first output lies one frame past the read position: frame 1. A read
	// of n frames ends on the frame after the n readable ones, so the reader
	// asks for one frame less than is ready.
	int expected = 1;
	std::vector<AudioFrame> out(256);
	while (expected < total - 1) {
		const int ready = std::min(rb.get_ready_frame_count() - 1, 256);
		if (ready <= 0) {
			std::this_thread::yield();
			continue;
		}
		ASSERT_TRUE(rb.mix(out.data(), ready));
		for (int i = 0; i < ready; i++) {
			ASSERT_EQ(out[i].left, (float)expected) << "output " << expected;
			expected++;
		}
	}
	producer.join();
}
