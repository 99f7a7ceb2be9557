// The server's start-up and shut-down, what it forwards to the driver, the
// listener callbacks, and audio capture through the driver's input ring.

#include "audio_server_fixture.h"

#include "core/object/callable_method_pointer.h"

namespace {

// A driver whose input device answers as the test says.
class CaptureDriver : public StubDriver {
public:
	Error start_result = OK;
	Error stop_result = OK;
	int start_calls = 0;
	int stop_calls = 0;
	Error input_start() override {
		start_calls++;
		return start_result;
	}
	Error input_stop() override {
		stop_calls++;
		return stop_result;
	}
};

class StartupListener : public Object {
	OVCLASS(StartupListener, Object);

public:
	std::vector<std::string> events;
	void on_layout_changed() { events.push_back("layout"); }
	void on_renamed(int p_index, const StringName &p_old, const Variant &p_new) {
		events.push_back("renamed " + std::to_string(p_index) + " " + to_std(String(p_old)) + " " + to_std(String(p_new)));
	}
};

void count_call(void *p_userdata) {
	(*static_cast<int *>(p_userdata))++;
}

int32_t captured(int p_value16) {
	return int32_t(uint32_t(uint16_t(p_value16)) << 16);
}

} // namespace

class AudioCaptureTest : public AudioServerTest {
protected:
	CaptureDriver capture;

	void SetUp() override {
		AudioServerTest::SetUp();
		capture.set_singleton();
		settings->set_setting("audio/driver/enable_input", true);
	}
	void TearDown() override {
		driver->set_singleton();
		AudioServerTest::TearDown();
	}
};

TEST_F(AudioServerTest, InitSizesTheServerFromTheDriverAndTheSettings) {
	EXPECT_EQ(server->get_bus_count(), 1);
	EXPECT_EQ(server->get_bus_name(0), "Master");
	EXPECT_EQ(server->get_bus_peak_volume_left_db(0, 0), -200.0f);
	EXPECT_EQ(server->thread_get_mix_step_frames(), 512);
	EXPECT_EQ(AudioServerTestAccess::channel_disable_frames(server), 88200u);
	EXPECT_EQ(server->get_mix_rate(), 44100.0f);
	EXPECT_EQ(server->get_speaker_mode(), AudioServer::SPEAKER_MODE_STEREO);
	EXPECT_EQ(server->get_driver_name(), "Dummy");
	EXPECT_EQ(server->get_output_device_list(), PackedStringArray({ "Default" }));
	EXPECT_EQ(server->get_input_device(), "Default");
	EXPECT_EQ(server->get_output_peak_db(), 0.0f);
	EXPECT_EQ(server->get_output_latency(), 0.0);
	EXPECT_TRUE(settings->has_setting("audio/video/video_delay_compensation_ms"));

	// A second start at 48000 Hz, watched from the beginning.
	server->finish();
	memdelete(server);
	driver->set_mix_rate(48000);
	AudioDriverManager::initialize(AudioDriverManager::get_driver_count() - 1);
	server = memnew(AudioServer);
	StartupListener listener;
	server->connect("bus_layout_changed", callable_mp(&listener, &StartupListener::on_layout_changed));
	server->connect("bus_renamed", callable_mp(&listener, &StartupListener::on_renamed));
	server->init();
	EXPECT_EQ(AudioServerTestAccess::channel_disable_frames(server), 96000u);
	EXPECT_EQ(listener.events, (std::vector<std::string>{ "layout", "renamed 0 New Bus Master" }));
	driver->set_mix_rate(44100);
}

TEST_F(AudioServerTest, FinishStopsTheDriversAndFreesTheBuses) {
	server->set_bus_count(3);
	server->finish();
	EXPECT_EQ(server->get_bus_count(), 0);

	// Nothing left to mix: the request is refused and the buffer kept.
	std::vector<int32_t> out(20, 7);
	server->_driver_process(10, out.data());
	ASSERT_EQ(errors->errors.size(), 1u);
	EXPECT_EQ(errors->errors[0].error, "Condition \"buses.is_empty() && todo\" is true.");
	EXPECT_EQ(errors->errors[0].message, "AudioServer bus count is less than 1.");
	EXPECT_EQ(out, std::vector<int32_t>(20, 7));

	// The finished driver mixes no more.
	errors->clear();
	driver->mix_audio(10, out.data());
	EXPECT_EQ(count_text(*errors, "Condition \"!active.is_set()\" is true."), 1);
	EXPECT_EQ(out, std::vector<int32_t>(20, 7));
}

TEST_F(AudioServerTest, AnExtraServerNeverReplacesTheSingleton) {
	AudioServer *extra = memnew(AudioServer);
	EXPECT_EQ(AudioServer::get_singleton(), server);
	memdelete(extra);
	EXPECT_EQ(AudioServer::get_singleton(), server);
}

TEST_F(AudioServerTest, ListenerCallbacksRunUntilRemovedAndMixCallbacksOncePerStep) {
	int listener_calls = 0;
	int other_calls = 0;
	server->add_listener_changed_callback(&count_call, &listener_calls);
	server->add_listener_changed_callback(&count_call, &other_calls);
	server->call_listener_changed_callbacks();
	server->remove_listener_changed_callback(&count_call, &listener_calls);
	server->call_listener_changed_callbacks();
	server->update();
	server->call_listener_changed_callbacks();
	EXPECT_EQ(listener_calls, 1);
	EXPECT_EQ(other_calls, 3);

	int mix_calls = 0;
	server->add_mix_callback(&count_call, &mix_calls);
	pull(1500);
	EXPECT_EQ(mix_calls, 3);
	server->remove_mix_callback(&count_call, &mix_calls);
	pull(512);
	EXPECT_EQ(mix_calls, 3);
}

TEST_F(AudioCaptureTest, CaptureNeedsTheSettingAndAFailedStartIsRetried) {
	settings->set_setting("audio/driver/enable_input", false);
	EXPECT_EQ(server->set_input_device_active(true), FAILED);
	EXPECT_EQ(count_text(*errors, "You must enable the project setting \"audio/driver/enable_input\" to use audio capture."), 1);
	EXPECT_EQ(capture.start_calls, 0);

	settings->set_setting("audio/driver/enable_input", true);
	capture.start_result = ERR_CANT_OPEN;
	EXPECT_EQ(server->set_input_device_active(true), ERR_CANT_OPEN);
	// Capture stayed off, so the next call asks the driver again.
	capture.start_result = OK;
	EXPECT_EQ(server->set_input_device_active(true), OK);
	EXPECT_EQ(server->set_input_device_active(true), OK);
	EXPECT_EQ(capture.start_calls, 2);

	capture.stop_result = ERR_BUSY;
	EXPECT_EQ(server->set_input_device_active(false), ERR_BUSY);
	EXPECT_EQ(server->set_input_device_active(false), OK);
	EXPECT_EQ(capture.stop_calls, 1);
}

TEST_F(AudioCaptureTest, TheRingKeepsFourDriverBuffersAndWrapsAround) {
	capture.input_buffer_write(5);
	EXPECT_EQ(count_text(*errors, "input_buffer_write: Invalid input_position=0 input_buffer.size()=0"), 1);

	capture.init_input_buffer(512);
	EXPECT_EQ(capture.get_input_buffer().size(), 4096);
	EXPECT_EQ(server->get_input_buffer_length_frames(), 2048);
	for (int i = 0; i < 4096; i++) {
		capture.input_buffer_write(i);
	}
	EXPECT_EQ(capture.get_input_position(), 0u);
	capture.input_buffer_write(-1);
	EXPECT_EQ(capture.get_input_buffer()[0], -1);
	EXPECT_EQ(capture.get_input_position(), 1u);
	EXPECT_EQ(capture.get_input_size(), 4096u);
}

TEST_F(AudioCaptureTest, FramesAreReadFromTheOffsetAcrossTheEndOfTheRing) {
	capture.init_input_buffer(512);
	ASSERT_EQ(server->set_input_device_active(true), OK);
	for (int i = 0; i < 4090; i++) {
		capture.input_buffer_write(0);
	}
	EXPECT_EQ(server->get_input_frames(2045).size(), 2045);

	const int values[16] = { 0x8000, 0x7FFF, 0, 1, -2, 3, 0x4000, -0x4000, 100, -100, 0x7FFF, 0x8000, 7, 8, 9, 10 };
	for (int v : values) {
		capture.input_buffer_write(captured(v) | 0x1234); // the lower half is not audio
	}
	EXPECT_EQ(capture.get_input_position(), 10u);
	EXPECT_EQ(server->get_input_frames_available(), 8);

	const struct {
		int frames;
		int size;
		int available_after;
	} reads[] = { { -1, 0, 8 }, { 0, 0, 8 }, { 9, 0, 8 } };
	for (const auto &r : reads) {
		EXPECT_EQ(server->get_input_frames(r.frames).size(), r.size) << r.frames;
		EXPECT_EQ(server->get_input_frames_available(), r.available_after) << r.frames;
	}

	const PackedVector2Array frames = server->get_input_frames(8);
	ASSERT_EQ(frames.size(), 8);
	for (int i = 0; i < 8; i++) {
		EXPECT_EQ(frames[i].x, float(int16_t(values[i * 2])) / 32768.0f) << i;
		EXPECT_EQ(frames[i].y, float(int16_t(values[i * 2 + 1])) / 32768.0f) << i;
	}
	EXPECT_EQ(frames[0].x, -1.0f);
	EXPECT_EQ(frames[0].y, 32767.0f / 32768.0f);
	EXPECT_EQ(server->get_input_frames_available(), 0);
}
