#include "drivers/coreaudio/audio_driver_coreaudio.h"

#include "platform/host/audio_hal.h"
#include "platform/host/testing/audio_hal_control.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace hal_test = host::testing::audio;
using host::audio::Device;

namespace {

// A driver whose mix is a ramp: every frame carries its own index in each
// channel, so the played stream shows order and gaps.
class CoreAudioRampDriver : public AudioDriverCoreAudio {
public:
	bool input_enabled = false;
	uint32_t latency = 15;
	std::mutex chunks_mutex;
	std::vector<int> chunks;
	int next_frame = 0;

	void clear_ring() {
		lock();
		for (int i = 0; i < input_buffer.size(); i++) {
			input_buffer.write[i] = 0;
		}
		unlock();
	}

protected:
	void _mix(int p_frames, int32_t *p_buffer) override {
		{
			std::lock_guard guard(chunks_mutex);
			chunks.push_back(p_frames);
		}
		int channels = get_output_channels();
		for (int f = 0; f < p_frames; f++) {
			for (int c = 0; c < channels; c++) {
				p_buffer[f * channels + c] = ((next_frame & 0x7fff) << 16) | 0x1234;
			}
			next_frame++;
		}
	}
	bool _is_input_enabled() const override { return input_enabled; }
	uint32_t _latency_ms() const override { return latency; }
};

class CoreAudioDriverTest : public ::testing::Test {
protected:
	CoreAudioRampDriver driver;

	void SetUp() override { hal_test::reset(); }
	void TearDown() override {
		driver.finish();
		hal_test::reset();
	}

	// Checks that samples hold frames first, first+1, ... in every channel.
	static void coreaudio_expect_ramp(const std::vector<int16_t> &p_samples, int p_channels, int p_first) {
		ASSERT_EQ(p_samples.size() % p_channels, 0u);
		for (size_t i = 0; i < p_samples.size(); i++) {
			int frame = p_first + int(i / p_channels);
			ASSERT_EQ(p_samples[i], int16_t(frame & 0x7fff)) << "at sample " << i;
		}
	}
};

TEST(CoreAudioBufferFrames, NearestPowerOfTwoAndNeverZero) {
	struct Case {
		uint32_t latency_ms, rate, frames;
	} cases[] = {
		{ 15, 44100, 512 },
		{ 15, 48000, 512 },
		{ 16, 48000, 1024 }, // 768 lies midway: the larger wins
		{ 1, 2000, 2 },
		{ 1, 3000, 4 }, // 3 lies midway between 2 and 4
		{ 1, 500, 1 }, // a target of 0 frames still gives one
		{ 15, 0, 1 },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(AudioDriverCoreAudio::buffer_frames_for(c.latency_ms, c.rate), c.frames) << c.latency_ms << " ms at " << c.rate;
	}
}

TEST_F(CoreAudioDriverTest, DeviceChannelsChooseOutputChannelsAndSpeakerMode) {
	struct Case {
		uint32_t device_channels;
		int channels;
		AudioServer::SpeakerMode mode;
	} cases[] = {
		{ 1, 2, AudioServer::SPEAKER_MODE_STEREO },
		{ 2, 2, AudioServer::SPEAKER_MODE_STEREO },
		{ 3, 2, AudioServer::SPEAKER_MODE_STEREO },
		{ 4, 4, AudioServer::SPEAKER_SURROUND_31 },
		{ 6, 6, AudioServer::SPEAKER_SURROUND_51 },
		{ 7, 2, AudioServer::SPEAKER_MODE_STEREO },
		{ 8, 8, AudioServer::SPEAKER_SURROUND_71 },
		{ 10, 2, AudioServer::SPEAKER_MODE_STEREO },
	};
	for (const Case &c : cases) {
		hal_test::reset();
		hal_test::add_device(Device{ 9, "Surround", c.device_channels, 0, 48000.0, false });
		hal_test::set_default_device(false, 9);
		CoreAudioRampDriver d;
		d.latency = 16;
		ASSERT_EQ(d.init(), OK);
		EXPECT_EQ(d.get_output_channels(), c.channels) << c.device_channels;
		EXPECT_EQ(d.get_speaker_mode(), c.mode) << c.device_channels;
		EXPECT_EQ(d.get_mix_rate(), 48000);
		EXPECT_EQ(d.get_output_buffer_frames(), 1024u);
		EXPECT_EQ(d.get_output_latency(), 0.0f);
		d.finish();
	}
}

TEST_F(CoreAudioDriverTest, LongRequestsAreMixedInChunksWithoutGaps) {
	hal_test::set_manual(true);
	hal_test::set_request_frames(1500);
	ASSERT_EQ(driver.init(), OK);
	ASSERT_EQ(driver.get_output_buffer_frames(), 512u);
	driver.start();
	ASSERT_TRUE(driver.is_started());

	ASSERT_EQ(hal_test::render_once(), 0);
	ASSERT_EQ(hal_test::render_once(), 0);
	EXPECT_EQ(driver.chunks, (std::vector<int>{ 512, 512, 476, 512, 512, 476 }));
	std::vector<int16_t> out = hal_test::rendered();
	ASSERT_EQ(out.size(), 3000u * 2);
	coreaudio_expect_ramp(out, 2, 0);
}

TEST_F(CoreAudioDriverTest, SilenceWithoutMixWhenNotStartedOrLockHeld) {
	hal_test::set_manual(true);
	ASSERT_EQ(driver.init(), OK);

	// Not started yet.
	ASSERT_EQ(hal_test::render_once(), 0);
	// Started, but the audio server holds the lock on this thread.
	driver.start();
	driver.lock();
	ASSERT_EQ(hal_test::render_once(), 0);
	driver.unlock();

	EXPECT_TRUE(driver.chunks.empty());
	std::vector<int16_t> out = hal_test::rendered();
	ASSERT_EQ(out.size(), 2u * 512 * 2);
	for (int16_t s : out) {
		ASSERT_EQ(s, 0);
	}

	ASSERT_EQ(hal_test::render_once(), 0);
	EXPECT_EQ(driver.chunks, (std::vector<int>{ 512 }));
}

TEST_F(CoreAudioDriverTest, TinyBuffersStillAdvance) {
	// 1 ms at 500 Hz is less than one frame; the buffer is one frame long.
	hal_test::clear_devices();
	hal_test::add_device(Device{ 5, "Slow", 2, 0, 500.0, false });
	hal_test::set_default_device(false, 5);
	hal_test::set_manual(true);
	hal_test::set_request_frames(3);
	driver.latency = 1;
	ASSERT_EQ(driver.init(), OK);
	EXPECT_EQ(driver.get_output_buffer_frames(), 1u);
	driver.start();
	ASSERT_EQ(hal_test::render_once(), 0);
	EXPECT_EQ(driver.chunks, (std::vector<int>{ 1, 1, 1 }));
	coreaudio_expect_ramp(hal_test::rendered(), 2, 0);
}

TEST_F(CoreAudioDriverTest, IoThreadPlaysTheMixInOrderAcrossDeviceChanges) {
	hal_test::add_device(Device{ 3, "USB Speakers", 2, 0, 44100.0, false });
	driver.latency = 2; // 88 frames -> 64-frame buffers, a short period
	ASSERT_EQ(driver.init(), OK);
	driver.start();
	host::audio::Unit *unit = hal_test::output_unit();
	ASSERT_TRUE(hal_test::is_running(unit));

	auto wait_requests = [](size_t p_count) {
		auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
		while (hal_test::rendered_requests() < p_count && std::chrono::steady_clock::now() < deadline) {
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		}
		return hal_test::rendered_requests() >= p_count;
	};
	ASSERT_TRUE(wait_requests(5));

	// With "Default" selected, a new system default moves playback there.
	hal_test::set_default_device(false, 3);
	EXPECT_EQ(hal_test::current_device(unit), 3u);
	ASSERT_TRUE(wait_requests(10));

	// A specific choice is kept when the default changes again.
	driver.set_output_device("USB Speakers (3)");
	hal_test::set_default_device(false, 1);
	EXPECT_EQ(hal_test::current_device(unit), 3u);
	EXPECT_EQ(driver.get_output_device(), "USB Speakers (3)");
	ASSERT_TRUE(wait_requests(15));

	driver.finish();
	EXPECT_FALSE(driver.is_started());
	std::vector<int16_t> out = hal_test::rendered();
	ASSERT_GE(out.size(), 15u * 64 * 2);
	coreaudio_expect_ramp(out, 2, 0);
}

TEST_F(CoreAudioDriverTest, DeviceListsAndChoices) {
	hal_test::add_device(Device{ 3, "USB Speakers", 2, 0, 44100.0, false });
	hal_test::add_device(Device{ 4, "Headset", 2, 1, 48000.0, false });
	hal_test::add_device(Device{ 6, "Broken", 2, 2, 48000.0, true });
	driver.input_enabled = true;
	ASSERT_EQ(driver.init(), OK);

	PackedStringArray outputs = driver.get_output_device_list();
	ASSERT_EQ(outputs.size(), 4);
	EXPECT_EQ(outputs[0], "Default");
	EXPECT_EQ(outputs[1], "Built-in Output (1)");
	EXPECT_EQ(outputs[2], "USB Speakers (3)");
	EXPECT_EQ(outputs[3], "Headset (4)");
	PackedStringArray inputs = driver.get_input_device_list();
	ASSERT_EQ(inputs.size(), 3);
	EXPECT_EQ(inputs[0], "Default");
	EXPECT_EQ(inputs[1], "Built-in Microphone (2)");
	EXPECT_EQ(inputs[2], "Headset (4)");

	host::audio::Unit *out_unit = hal_test::output_unit();
	host::audio::Unit *in_unit = hal_test::input_unit();

	// Before start only the label is recorded.
	driver.set_output_device("USB Speakers (3)");
	EXPECT_EQ(driver.get_output_device(), "USB Speakers (3)");
	EXPECT_EQ(hal_test::current_device(out_unit), 1u);

	driver.start();
	struct Case {
		const char *label;
		bool input;
		uint32_t device;
	} cases[] = {
		{ "USB Speakers (3)", false, 3 },
		{ "Headset (4)", false, 4 },
		{ "Unplugged (12)", false, 1 }, // no match: the system default
		{ "usb speakers (3)", false, 1 }, // labels match exactly
		{ "Headset (4)", true, 4 },
		{ "USB Speakers (3)", true, 2 }, // output-only device
		{ "Default", true, 2 },
	};
	for (const Case &c : cases) {
		if (c.input) {
			driver.set_input_device(c.label);
			EXPECT_EQ(driver.get_input_device(), c.label);
			EXPECT_EQ(hal_test::current_device(in_unit), c.device) << c.label;
		} else {
			driver.set_output_device(c.label);
			EXPECT_EQ(driver.get_output_device(), c.label);
			EXPECT_EQ(hal_test::current_device(out_unit), c.device) << c.label;
		}
	}
}

TEST_F(CoreAudioDriverTest, CaptureFillsTheRingAsStereoPairs) {
	struct Case {
		uint32_t device_channels;
		int channels;
		std::vector<int16_t> captured;
		std::vector<int32_t> ring;
	} cases[] = {
		{ 1, 1, { 1, -2, 3 }, { 1 << 16, 1 << 16, -2 * 65536, -2 * 65536, 3 << 16, 3 << 16 } },
		{ 2, 2, { 5, 6, 7, 8 }, { 5 << 16, 6 << 16, 7 << 16, 8 << 16 } },
		{ 3, 2, { 5, 6, 7, 8 }, { 5 << 16, 6 << 16, 7 << 16, 8 << 16 } },
	};
	for (const Case &c : cases) {
		hal_test::reset();
		hal_test::add_device(Device{ 7, "Mic Array", 0, c.device_channels, 48000.0, false });
		hal_test::set_default_device(true, 7);
		CoreAudioRampDriver d;
		d.input_enabled = true;
		hal_test::set_manual(true);
		ASSERT_EQ(d.init(), OK);
		EXPECT_EQ(d.get_input_channels(), c.channels);
		EXPECT_EQ(d.get_input_mix_rate(), 48000);
		d.start();
		ASSERT_EQ(d.input_start(), OK);
		EXPECT_EQ(d.get_input_buffer().size(), int(d.get_input_buffer_frames() * 8));

		uint32_t frames = uint32_t(c.captured.size()) / c.channels;
		ASSERT_EQ(hal_test::deliver_input(c.captured, frames), 0);
		ASSERT_EQ(d.get_input_size(), c.ring.size());
		for (size_t i = 0; i < c.ring.size(); i++) {
			EXPECT_EQ(d.get_input_buffer()[i], c.ring[i]) << c.device_channels << " channels, sample " << i;
		}

		// A change of the default input device restarts the ring.
		hal_test::set_default_device(true, 2);
		EXPECT_EQ(d.get_input_size(), 0u);
		EXPECT_EQ(d.get_input_position(), 0u);
		EXPECT_EQ(hal_test::current_device(hal_test::input_unit()), 2u);
		EXPECT_EQ(d.input_stop(), OK);
		d.finish();
	}
}

TEST_F(CoreAudioDriverTest, SetUpFailuresReturnFailedAndFinishReleases) {
	const char *calls[] = {
		"new_unit", "add_default_listener", "get_stream_format", "get_default_device",
		"get_nominal_rate", "set_stream_format", "set_buffer_frames", "set_render_callback",
		"initialize", "set_enable_io", "set_current_device", "set_input_callback",
	};
	for (const char *call : calls) {
		hal_test::reset();
		hal_test::fail_once(call, -50);
		CoreAudioRampDriver d;
		d.input_enabled = true;
		EXPECT_EQ(d.init(), FAILED) << call;
		d.finish();
		EXPECT_EQ(hal_test::output_unit(), nullptr) << call;
		EXPECT_EQ(hal_test::input_unit(), nullptr) << call;
	}

	hal_test::reset();
	hal_test::set_component_present(false);
	CoreAudioRampDriver absent;
	EXPECT_EQ(absent.init(), FAILED);
	absent.finish(); // nothing was created
	EXPECT_EQ(absent.input_start(), FAILED);
	EXPECT_EQ(absent.input_stop(), OK);
}

TEST_F(CoreAudioDriverTest, RunTimeFailures) {
	hal_test::set_manual(true);
	driver.input_enabled = true;
	ASSERT_EQ(driver.init(), OK);

	hal_test::fail_once("start", -66);
	driver.start();
	EXPECT_FALSE(driver.is_started());
	driver.start();
	EXPECT_TRUE(driver.is_started());

	// A capture unit that fails to start still reports OK.
	hal_test::fail_once("start", -66);
	EXPECT_EQ(driver.input_start(), OK);
	EXPECT_FALSE(hal_test::is_running(hal_test::input_unit()));
	EXPECT_EQ(driver.input_start(), OK);

	hal_test::fail_once("render", -77);
	EXPECT_EQ(hal_test::deliver_input({ 9, 9 }, 2), -77);
	EXPECT_EQ(driver.get_input_size(), 0u);

	hal_test::fail_once("stop", -88);
	EXPECT_EQ(driver.input_stop(), OK);

	// Teardown goes on past failing calls and releases both units.
	hal_test::fail_once("uninitialize", -1);
	hal_test::fail_once("remove_default_listener", -1);
	driver.finish();
	EXPECT_FALSE(driver.is_started());
	EXPECT_EQ(hal_test::output_unit(), nullptr);
	EXPECT_EQ(hal_test::input_unit(), nullptr);
}

} // namespace
