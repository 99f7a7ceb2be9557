// The driver interface's shared behaviour and the driver registry.

#include "servers/audio/audio_driver_dummy.h"
#include "servers/audio/audio_server.h"
#include "servers/audio/audio_stream.h"

#include "core/config/project_settings.h"
#include "core/error/error_macros.h"
#include "core/os/os.h"

AudioDriver *AudioDriver::singleton = nullptr;

AudioDriver *AudioDriver::get_singleton() {
	return singleton;
}

void AudioDriver::set_singleton() {
	singleton = this;
}

void AudioDriver::pull_from_server(int p_frames, int32_t *p_buffer, bool p_update_mix_time) {
	if (p_update_mix_time) {
		last_mix_frames = p_frames;
		if (OS::get_singleton()) {
			last_mix_time_usec = OS::get_singleton()->get_ticks_usec();
		}
	}

	if (AudioServer::get_singleton()) {
		AudioServer::get_singleton()->_driver_process(p_frames, p_buffer);
	}
}

void AudioDriver::init_input_buffer(int p_driver_buffer_frames) {
	// Four driver buffers of stereo frames.
	input_buffer.resize(p_driver_buffer_frames * 8);
	input_position = 0;
	input_fill_count = 0;
}

void AudioDriver::input_buffer_write(int32_t p_sample) {
	if ((int)input_position < input_buffer.size()) {
		input_buffer.write[input_position++] = p_sample;
		if ((int)input_position >= input_buffer.size()) {
			input_position = 0;
		}
		if ((int)input_fill_count < input_buffer.size()) {
			input_fill_count++;
		}
	} else {
		WARN_PRINT("input_buffer_write: Invalid input_position=" + String::num_int64(input_position) + " input_buffer.size()=" + String::num_int64(input_buffer.size()));
	}
}

int AudioDriver::_get_configured_mix_rate() {
	const StringName audio_driver_setting = "audio/driver/mix_rate";
	int mix_rate = ProjectSettings::get_singleton()->get_setting_with_override(audio_driver_setting);

	// A rate of 0 or below cannot drive a device.
	if (mix_rate <= 0) {
		WARN_PRINT(vformat("Invalid mix rate of %d, consider reassigning setting '%s'. \nDefaulting mix rate to value %d.",
				mix_rate, audio_driver_setting, 44100));
		mix_rate = 44100;
	}

	return mix_rate;
}

AudioServer::SpeakerMode AudioDriver::speaker_mode_for_channel_total(int p_channels) {
	switch (p_channels) {
		case 4:
			return AudioServer::SPEAKER_SURROUND_31;
		case 6:
			return AudioServer::SPEAKER_SURROUND_51;
		case 8:
			return AudioServer::SPEAKER_SURROUND_71;
	}
	return AudioServer::SPEAKER_MODE_STEREO;
}

double AudioDriver::get_time_since_last_mix() {
	lock();
	const uint64_t last_mix_time = last_mix_time_usec;
	unlock();
	return (OS::get_singleton()->get_ticks_usec() - last_mix_time) / 1000000.0;
}

double AudioDriver::get_time_to_next_mix() {
	lock();
	const uint64_t last_mix_time = last_mix_time_usec;
	const int64_t last_mix_frames_copy = last_mix_frames;
	unlock();
	const double total = (OS::get_singleton()->get_ticks_usec() - last_mix_time) / 1000000.0;
	const double mix_buffer = last_mix_frames_copy / (double)get_mix_rate();
	return mix_buffer - total;
}

PackedStringArray AudioDriver::get_output_device_list() {
	PackedStringArray list;
	list.push_back("Default");
	return list;
}

String AudioDriver::get_output_device() {
	return "Default";
}

PackedStringArray AudioDriver::get_input_device_list() {
	PackedStringArray list;
	list.push_back("Default");
	return list;
}

String AudioDriver::get_input_device() {
	return "Default";
}

void AudioDriver::start_sample_playback(const Ref<AudioSamplePlayback> &p_playback) {
	if (p_playback.is_valid()) {
		if (p_playback->stream.is_valid()) {
			WARN_PRINT(vformat(R"(Trying to play stream (%s) as a sample (%s), but the driver doesn't support sample playback.)", String::num_uint64(uint64_t(p_playback->get_instance_id())), String::num_uint64(uint64_t(p_playback->stream->get_instance_id()))));
		} else {
			WARN_PRINT(vformat(R"(Trying to play stream (%s) as a null sample, but the driver doesn't support sample playback.)", String::num_uint64(uint64_t(p_playback->get_instance_id()))));
		}
	} else {
		WARN_PRINT("Trying to play a null sample playback from a driver that don't support sample playback.");
	}
}

// The registry starts with the dummy driver alone; every added driver takes
// the dummy's slot and the dummy moves up one, so it always stays last.
AudioDriverDummy AudioDriverManager::dummy_driver;
AudioDriver *AudioDriverManager::drivers[MAX_DRIVERS] = {
	&AudioDriverManager::dummy_driver,
};
int AudioDriverManager::driver_count = 1;

void AudioDriverManager::add_driver(AudioDriver *p_driver) {
	ERR_FAIL_COND(driver_count >= MAX_DRIVERS);
	drivers[driver_count - 1] = p_driver;
	drivers[driver_count++] = &dummy_driver;
}

void AudioDriverManager::remove_driver(AudioDriver *p_driver) {
	for (int i = 0; i < driver_count - 1; i++) {
		if (drivers[i] != p_driver) {
			continue;
		}
		for (int j = i; j < driver_count - 1; j++) {
			drivers[j] = drivers[j + 1];
		}
		driver_count--;
		drivers[driver_count] = nullptr;
		return;
	}
}

int AudioDriverManager::get_driver_count() {
	return driver_count;
}

void AudioDriverManager::initialize(int p_driver) {
	GLOBAL_DEF_RST("audio/driver/enable_input", false);
	GLOBAL_DEF_RST(PropertyInfo(Variant::INT, "audio/driver/mix_rate", PROPERTY_HINT_RANGE, "11025,192000,1,or_greater,suffix:Hz"), 44100);
	GLOBAL_DEF_RST(PropertyInfo(Variant::INT, "audio/driver/mix_rate.web", PROPERTY_HINT_RANGE, "0,192000,1,or_greater,suffix:Hz"), 0);

	int failed_driver = -1;

	// The requested driver first.
	if (p_driver >= 0 && p_driver < driver_count) {
		if (drivers[p_driver]->init() == OK) {
			drivers[p_driver]->set_singleton();
			return;
		} else {
			failed_driver = p_driver;
		}
	}

	// Then every other one in order; the dummy at the end always succeeds.
	for (int i = 0; i < driver_count; i++) {
		if (i == failed_driver) {
			continue;
		}

		if (drivers[i]->init() == OK) {
			drivers[i]->set_singleton();
			break;
		}
	}

	if (driver_count > 1 && String(AudioDriver::get_singleton()->get_name()) == "Dummy") {
		WARN_PRINT("All audio drivers failed, falling back to the dummy driver.");
	}
}

AudioDriver *AudioDriverManager::get_driver(int p_driver) {
	ERR_FAIL_INDEX_V(p_driver, driver_count, nullptr);
	return drivers[p_driver];
}
