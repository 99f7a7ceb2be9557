#include "drivers/coreaudio/audio_driver_coreaudio.h"

#include "core/config/project_settings.h"
#include "core/error/error_macros.h"
#include "core/string/print_string.h"
#include "platform/host/audio_hal.h"

#include <string>
#include <vector>

using namespace host::audio;

namespace {

constexpr Status noErr = kNoErr;

StreamFormat coreaudio_format(int p_rate, int p_channels) {
	StreamFormat format;
	format.sample_rate = double(p_rate);
	format.channels = uint32_t(p_channels);
	format.bits_per_channel = 16;
	return format;
}

uint32_t coreaudio_latency_of(uint32_t p_frames, uint32_t p_rate) {
	return p_rate == 0 ? 0 : (p_frames * 1000) / p_rate;
}

} // namespace

uint32_t AudioDriverCoreAudio::buffer_frames_for(uint32_t p_latency_ms, uint32_t p_rate) {
	uint32_t target = (p_latency_ms * p_rate) / 1000;
	if (target == 0) {
		// A zero-length buffer would make the render loop never advance.
		return 1;
	}
	uint64_t lower = 1;
	while (lower * 2 <= target) {
		lower *= 2;
	}
	uint64_t upper = lower * 2;
	uint64_t frames = (target - lower < upper - target) ? lower : upper;
	return frames > UINT32_MAX ? uint32_t(lower) : uint32_t(frames);
}

bool AudioDriverCoreAudio::_is_input_enabled() const {
	ProjectSettings *settings = ProjectSettings::get_singleton();
	if (!settings || !settings->has_setting("audio/driver/enable_input")) {
		return false;
	}
	return bool(settings->get_setting_with_override("audio/driver/enable_input"));
}

uint32_t AudioDriverCoreAudio::_latency_ms() const {
	int latency = 15;
	ProjectSettings *settings = ProjectSettings::get_singleton();
	if (settings && settings->has_setting("audio/driver/output_latency")) {
		latency = int(settings->get_setting_with_override("audio/driver/output_latency"));
	}
	return uint32_t(MAX(latency, 1));
}

Error AudioDriverCoreAudio::init() {
	Unit *comp = find_component();
	ERR_FAIL_NULL_V(comp, FAILED);

	Status result = new_unit(comp, output_unit);
	ERR_FAIL_COND_V(result != noErr, FAILED);

	result = Hal::add_default_listener(false, &output_device_listener, this);
	ERR_FAIL_COND_V(result != noErr, FAILED);

	StreamFormat device_format;
	result = output_unit->get_stream_format(Scope::kOutput, 0, device_format);
	ERR_FAIL_COND_V(result != noErr, FAILED);
	switch (device_format.channels) {
		case 2:
		case 4:
		case 6:
		case 8:
			output_channels = int(device_format.channels);
			break;
		default:
			output_channels = 2;
	}

	uint32_t device_id = 0;
	result = Hal::get_default_device(false, device_id);
	ERR_FAIL_COND_V(result != noErr, FAILED);
	double rate = 0.0;
	result = Hal::get_nominal_rate(device_id, rate);
	ERR_FAIL_COND_V(result != noErr, FAILED);
	mix_rate = int(rate);

	result = output_unit->set_stream_format(Scope::kInput, 0, coreaudio_format(mix_rate, output_channels));
	ERR_FAIL_COND_V(result != noErr, FAILED);

	output_buffer_frames = buffer_frames_for(_latency_ms(), uint32_t(mix_rate));
	result = output_unit->set_buffer_frames(output_buffer_frames);
	ERR_FAIL_COND_V(result != noErr, FAILED);

	mix_buffer.resize(output_buffer_frames * output_channels);

	if (is_print_verbose_enabled()) {
		print_line("CoreAudio: detected " + String::num_int64(output_channels) + " channels");
		print_line("CoreAudio: output sampling rate: " + String::num_int64(mix_rate) + " Hz");
		print_line("CoreAudio: output audio buffer frames: " + String::num_int64(output_buffer_frames) + " calculated latency: " + String::num_int64(coreaudio_latency_of(output_buffer_frames, uint32_t(mix_rate))) + "ms");
	}

	result = output_unit->set_render_callback(&output_render_callback, this);
	ERR_FAIL_COND_V(result != noErr, FAILED);

	result = output_unit->initialize();
	ERR_FAIL_COND_V(result != noErr, FAILED);

	if (_is_input_enabled()) {
		return init_input_device();
	}
	return OK;
}

Error AudioDriverCoreAudio::init_input_device() {
	Unit *comp = find_component();
	ERR_FAIL_NULL_V(comp, FAILED);

	Status result = new_unit(comp, input_unit);
	ERR_FAIL_COND_V(result != noErr, FAILED);

	result = Hal::add_default_listener(true, &input_device_listener, this);
	ERR_FAIL_COND_V(result != noErr, FAILED);

	result = input_unit->set_enable_io(Scope::kInput, 1, true);
	ERR_FAIL_COND_V(result != noErr, FAILED);
	result = input_unit->set_enable_io(Scope::kOutput, 0, false);
	ERR_FAIL_COND_V(result != noErr, FAILED);

	uint32_t device_id = 0;
	result = Hal::get_default_device(true, device_id);
	ERR_FAIL_COND_V(result != noErr, FAILED);
	result = input_unit->set_current_device(device_id);
	ERR_FAIL_COND_V(result != noErr, FAILED);

	StreamFormat device_format;
	result = input_unit->get_stream_format(Scope::kOutput, 1, device_format);
	ERR_FAIL_COND_V(result != noErr, FAILED);
	input_channels = device_format.channels == 1 ? 1 : 2;

	double rate = 0.0;
	result = Hal::get_nominal_rate(device_id, rate);
	ERR_FAIL_COND_V(result != noErr, FAILED);
	input_mix_rate = int(rate);

	result = input_unit->set_stream_format(Scope::kOutput, 1, coreaudio_format(input_mix_rate, input_channels));
	ERR_FAIL_COND_V(result != noErr, FAILED);

	input_buffer_frames = buffer_frames_for(_latency_ms(), uint32_t(input_mix_rate));
	input_render_samples = input_buffer_frames * input_channels;

	result = input_unit->set_input_callback(&input_callback, this);
	ERR_FAIL_COND_V(result != noErr, FAILED);

	result = input_unit->initialize();
	ERR_FAIL_COND_V(result != noErr, FAILED);

	if (is_print_verbose_enabled()) {
		print_line("CoreAudio: input sampling rate: " + String::num_int64(input_mix_rate) + " Hz");
		print_line("CoreAudio: input audio buffer frames: " + String::num_int64(input_buffer_frames) + " calculated latency: " + String::num_int64(coreaudio_latency_of(input_buffer_frames, uint32_t(input_mix_rate))) + "ms");
	}
	return OK;
}

int32_t AudioDriverCoreAudio::output_render_callback(void *p_context, uint32_t p_bus, uint32_t p_frames, BufferList *p_data) {
	AudioDriverCoreAudio *ad = static_cast<AudioDriverCoreAudio *>(p_context);

	if (!ad->started.load() || !ad->driver_lock.try_lock()) {
		for (uint32_t i = 0; i < p_data->count; i++) {
			memset(p_data->buffers[i].data, 0, p_data->buffers[i].byte_size);
		}
		return 0;
	}

	int32_t *mix = ad->mix_buffer.ptrw();
	for (uint32_t i = 0; i < p_data->count; i++) {
		Buffer &buffer = p_data->buffers[i];
		int16_t *out = static_cast<int16_t *>(buffer.data);
		uint32_t frames_left = p_frames;
		while (frames_left > 0) {
			uint32_t chunk = MIN(frames_left, ad->output_buffer_frames);
			ad->_mix(int(chunk), mix);
			uint32_t samples = chunk * ad->output_channels;
			for (uint32_t j = 0; j < samples; j++) {
				out[j] = int16_t(mix[j] >> 16);
			}
			out += samples;
			frames_left -= chunk;
		}
	}

	ad->unlock();
	return 0;
}

int32_t AudioDriverCoreAudio::input_callback(void *p_context, uint32_t p_bus, uint32_t p_frames, BufferList *p_data) {
	AudioDriverCoreAudio *ad = static_cast<AudioDriverCoreAudio *>(p_context);
	if (!ad->started.load()) {
		return 0;
	}

	ad->lock();

	BufferList list;
	list.count = 1;
	list.buffers[0].channels = uint32_t(ad->input_channels);
	list.buffers[0].byte_size = ad->input_render_samples * 2;
	list.buffers[0].data = nullptr;

	Status result = ad->input_unit->render(p_bus, p_frames, &list);
	if (result == noErr) {
		const int16_t *samples = static_cast<const int16_t *>(list.buffers[0].data);
		uint32_t count = p_frames * ad->input_channels;
		for (uint32_t i = 0; i < count; i++) {
			int32_t sample = int32_t(samples[i]) * 65536;
			ad->input_buffer_write(sample);
			if (ad->input_channels == 1) {
				ad->input_buffer_write(sample);
			}
		}
	} else {
		ERR_PRINT("AudioUnitRender failed, code: " + String::num_int64(result));
	}

	ad->unlock();
	return result;
}

int32_t AudioDriverCoreAudio::output_device_listener(void *p_context) {
	AudioDriverCoreAudio *ad = static_cast<AudioDriverCoreAudio *>(p_context);
	if (ad->selected_output_device == "Default") {
		ad->set_output_device("Default");
	}
	return 0;
}

int32_t AudioDriverCoreAudio::input_device_listener(void *p_context) {
	AudioDriverCoreAudio *ad = static_cast<AudioDriverCoreAudio *>(p_context);
	if (ad->selected_input_device == "Default") {
		ad->set_input_device("Default");
	}
	return 0;
}

void AudioDriverCoreAudio::start() {
	if (!started.load() && output_unit) {
		Status result = output_unit->start();
		if (result != noErr) {
			ERR_PRINT("AudioOutputUnitStart failed, code: " + String::num_int64(result));
		} else {
			started = true;
		}
	}
}

AudioServer::SpeakerMode AudioDriverCoreAudio::get_speaker_mode() const {
	return speaker_mode_for_channel_total(output_channels);
}

void AudioDriverCoreAudio::lock() {
	driver_lock.lock();
}

void AudioDriverCoreAudio::unlock() {
	driver_lock.unlock();
}

void AudioDriverCoreAudio::finish() {
	finish_input_device();

	if (output_unit) {
		lock();

		Status result = output_unit->set_render_callback(nullptr, nullptr);
		if (result != noErr) {
			ERR_PRINT("AudioUnitSetProperty failed");
		}
		if (started.load()) {
			result = output_unit->stop();
			started = false;
			if (result != noErr) {
				ERR_PRINT("AudioOutputUnitStop failed");
			}
		}
		result = output_unit->uninitialize();
		if (result != noErr) {
			ERR_PRINT("AudioUnitUninitialize failed");
		}
		result = Hal::remove_default_listener(false, &output_device_listener, this);
		if (result != noErr) {
			ERR_PRINT("AudioObjectRemovePropertyListener failed");
		}
		result = dispose_unit(output_unit);
		if (result != noErr) {
			ERR_PRINT("AudioComponentInstanceDispose failed");
		}
		output_unit = nullptr;

		unlock();
	}
}

void AudioDriverCoreAudio::finish_input_device() {
	if (input_unit) {
		lock();

		Status result = input_unit->set_input_callback(nullptr, nullptr);
		if (result != noErr) {
			ERR_PRINT("AudioUnitSetProperty failed");
		}
		result = input_unit->uninitialize();
		if (result != noErr) {
			ERR_PRINT("AudioUnitUninitialize failed");
		}
		result = Hal::remove_default_listener(true, &input_device_listener, this);
		if (result != noErr) {
			ERR_PRINT("AudioObjectRemovePropertyListener failed");
		}
		result = dispose_unit(input_unit);
		if (result != noErr) {
			ERR_PRINT("AudioComponentInstanceDispose failed");
		}
		input_unit = nullptr;

		unlock();
	}
}

Error AudioDriverCoreAudio::input_start() {
	ERR_FAIL_NULL_V(input_unit, FAILED);

	lock();
	init_input_buffer(int(input_buffer_frames));
	unlock();

	Status result = input_unit->start();
	if (result != noErr) {
		ERR_PRINT("AudioOutputUnitStart failed, code: " + String::num_int64(result));
	}
	return OK;
}

Error AudioDriverCoreAudio::input_stop() {
	if (input_unit) {
		Status result = input_unit->stop();
		if (result != noErr) {
			ERR_PRINT("AudioOutputUnitStop failed, code: " + String::num_int64(result));
		}
	}
	return OK;
}

PackedStringArray AudioDriverCoreAudio::_get_device_list(bool p_input) {
	PackedStringArray list;
	list.push_back("Default");

	std::vector<uint32_t> ids;
	if (Hal::get_devices(ids) != noErr) {
		return list;
	}
	for (uint32_t id : ids) {
		uint32_t channels = 0;
		if (Hal::get_channels(id, p_input, channels) != noErr || channels == 0) {
			continue;
		}
		std::string name;
		if (Hal::get_name(id, name) != noErr) {
			continue;
		}
		list.push_back(String::utf8(name.c_str()) + " (" + String::num_int64(id) + ")");
	}
	return list;
}

void AudioDriverCoreAudio::_set_device(const String &p_label, bool p_input) {
	uint32_t device_id = 0;
	bool found = false;

	if (p_label != "Default") {
		std::vector<uint32_t> ids;
		if (Hal::get_devices(ids) == noErr) {
			for (uint32_t id : ids) {
				uint32_t channels = 0;
				if (Hal::get_channels(id, p_input, channels) != noErr || channels == 0) {
					continue;
				}
				std::string name;
				if (Hal::get_name(id, name) != noErr) {
					continue;
				}
				if (String::utf8(name.c_str()) + " (" + String::num_int64(id) + ")" == p_label) {
					device_id = id;
					found = true;
					break;
				}
			}
		}
	}

	if (!found) {
		Status result = Hal::get_default_device(p_input, device_id);
		ERR_FAIL_COND(result != noErr);
	}

	Unit *unit = p_input ? input_unit : output_unit;
	ERR_FAIL_NULL(unit);
	Status result = unit->set_current_device(device_id);
	ERR_FAIL_COND(result != noErr);

	if (p_input) {
		// The callbacks write the ring under the lock; so does the reset.
		lock();
		input_position = 0;
		input_fill_count = 0;
		unlock();
	}
}

PackedStringArray AudioDriverCoreAudio::get_output_device_list() {
	return _get_device_list(false);
}

String AudioDriverCoreAudio::get_output_device() {
	return selected_output_device;
}

void AudioDriverCoreAudio::set_output_device(const String &p_name) {
	selected_output_device = p_name;
	if (started.load()) {
		_set_device(p_name, false);
	}
}

PackedStringArray AudioDriverCoreAudio::get_input_device_list() {
	return _get_device_list(true);
}

String AudioDriverCoreAudio::get_input_device() {
	return selected_input_device;
}

void AudioDriverCoreAudio::set_input_device(const String &p_name) {
	selected_input_device = p_name;
	if (started.load()) {
		_set_device(p_name, true);
	}
}
