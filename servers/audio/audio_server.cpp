// The server's lifecycle, the operations it forwards to the current driver,
// audio capture, the listener callbacks and the deferred clean-up.

#include "servers/audio/audio_server.h"

#include "servers/audio/audio_server_playback_node.h"
#include "servers/audio/audio_stream.h"

#include "core/config/project_settings.h"
#include "core/error/error_macros.h"
#include "core/math/vector2.h"

AudioServer *AudioServer::singleton = nullptr;

void AudioServer::init() {
	channel_disable_threshold_db = GLOBAL_DEF_RST(PropertyInfo(Variant::FLOAT, "audio/buses/channel_disable_threshold_db", PROPERTY_HINT_RANGE, "-80,0,0.1,suffix:dB"), -60.0);
	channel_disable_frames = float(GLOBAL_DEF_RST(PropertyInfo(Variant::FLOAT, "audio/buses/channel_disable_time", PROPERTY_HINT_RANGE, "0,5,0.01,or_greater"), 2.0)) * get_mix_rate();

	mix_step_frames = 512;
	resize_mix_buffers();

	driver_call_count = 0;

	set_bus_count(1);
	set_bus_name(0, "Master");

	if (AudioDriver::get_singleton()) {
		AudioDriver::get_singleton()->start();
		AudioDriver::get_singleton()->set_sample_bus_count(1);
	}

	GLOBAL_DEF_RST(PropertyInfo(Variant::INT, "audio/video/video_delay_compensation_ms", PROPERTY_HINT_RANGE, "-1000,1000,1,suffix:ms"), 0);
}

void AudioServer::update() {
	for (CallbackItem *ci : update_callbacks) {
		ci->callback(ci->user_data);
	}
	_cleanup_lists();
}

static void _delete_callback_item(AudioServer::CallbackItem *p_item) {
	memdelete(p_item);
}

static void _delete_bus_details(AudioServer::AudioStreamPlaybackBusDetails *p_details) {
	memdelete(p_details);
}

void AudioServer::_cleanup_lists() {
	mix_callbacks.maybe_cleanup();
	update_callbacks.maybe_cleanup();
	listener_changed_callbacks.maybe_cleanup();
	playbacks.maybe_cleanup();

	// A replaced bus-details record may still be in the mixer's hands during
	// the step that follows the replacement: it waits one more update.
	for (AudioStreamPlaybackBusDetails *details : retired_bus_details_previous) {
		retired_bus_details_previous.erase(details, &_delete_bus_details);
	}
	for (AudioStreamPlaybackBusDetails *details : retired_bus_details) {
		retired_bus_details_previous.insert(details);
		retired_bus_details.erase(details);
	}
	retired_bus_details.maybe_cleanup();
	retired_bus_details_previous.maybe_cleanup();
}

void AudioServer::finish() {
	for (int i = 0; i < AudioDriverManager::get_driver_count(); i++) {
		AudioDriverManager::get_driver(i)->finish();
	}

	for (int i = 0; i < buses.size(); i++) {
		memdelete(buses[i]);
	}

	buses.clear();
	bus_by_name.clear();
}

void AudioServer::lock() {
	AudioDriver::get_singleton()->lock();
}

void AudioServer::unlock() {
	AudioDriver::get_singleton()->unlock();
}

AudioServer::SpeakerMode AudioServer::get_speaker_mode() const {
	return (AudioServer::SpeakerMode)AudioDriver::get_singleton()->get_speaker_mode();
}

float AudioServer::get_mix_rate() const {
	return AudioDriver::get_singleton()->get_mix_rate();
}

float AudioServer::get_input_mix_rate() const {
	return AudioDriver::get_singleton()->get_input_mix_rate();
}

float AudioServer::get_output_peak_db() const {
	return 0;
}

double AudioServer::get_output_latency() const {
	return AudioDriver::get_singleton()->get_output_latency();
}

double AudioServer::get_time_to_next_mix() const {
	return AudioDriver::get_singleton()->get_time_to_next_mix();
}

double AudioServer::get_time_since_last_mix() const {
	return AudioDriver::get_singleton()->get_time_since_last_mix();
}

String AudioServer::get_driver_name() const {
	return AudioDriver::get_singleton()->get_name();
}

PackedStringArray AudioServer::get_output_device_list() {
	return AudioDriver::get_singleton()->get_output_device_list();
}

String AudioServer::get_output_device() {
	return AudioDriver::get_singleton()->get_output_device();
}

void AudioServer::set_output_device(const String &p_name) {
	AudioDriver::get_singleton()->set_output_device(p_name);
}

PackedStringArray AudioServer::get_input_device_list() {
	return AudioDriver::get_singleton()->get_input_device_list();
}

String AudioServer::get_input_device() {
	return AudioDriver::get_singleton()->get_input_device();
}

void AudioServer::set_input_device(const String &p_name) {
	AudioDriver::get_singleton()->set_input_device(p_name);
}

void AudioServer::set_enable_tagging_used_audio_streams(bool p_enable) {
	tagging_enabled = p_enable;
}

Error AudioServer::set_input_device_active(bool p_is_active) {
	if (input_capture_active == p_is_active) {
		return OK;
	}

	if (p_is_active) {
		if (!GLOBAL_GET("audio/driver/enable_input")) {
			WARN_PRINT("You must enable the project setting \"audio/driver/enable_input\" to use audio capture.");
			return FAILED;
		}

		input_read_offset = 0;
		const Error err = AudioDriver::get_singleton()->input_start();
		// A failed start leaves capture off, so the next call tries again.
		input_capture_active = err == OK;
		return err;
	} else {
		input_capture_active = false;
		return AudioDriver::get_singleton()->input_stop();
	}
}

int AudioServer::get_input_frames_available() {
	AudioDriver *ad = AudioDriver::get_singleton();

	ad->lock();
	int input_position = ad->get_input_position();
	if (input_position < input_read_offset) {
		input_position += ad->get_input_buffer().size();
	}
	ad->unlock();

	return (input_position - input_read_offset) / 2;
}

int AudioServer::get_input_buffer_length_frames() {
	AudioDriver *ad = AudioDriver::get_singleton();
	ad->lock();
	const int buffered = ad->get_input_buffer().size() / 2;
	ad->unlock();
	return buffered;
}

PackedVector2Array AudioServer::get_input_frames(int p_frames) {
	PackedVector2Array ret;
	AudioDriver *ad = AudioDriver::get_singleton();
	ad->lock();

	const Vector<int32_t> &buf = ad->get_input_buffer();
	int input_position = ad->get_input_position();
	if (input_position < input_read_offset) {
		input_position += buf.size();
	}
	// 64-bit, so that a huge request cannot overflow the comparison.
	if (p_frames >= 0 && int64_t(input_position - input_read_offset) >= int64_t(p_frames) * 2) {
		ret.resize(p_frames);
		Vector2 *w = ret.ptrw();
		for (int i = 0; i < p_frames; i++) {
			const int32_t l = buf[input_read_offset++];
			if (input_read_offset >= buf.size()) {
				input_read_offset = 0;
			}
			const int32_t r = buf[input_read_offset++];
			if (input_read_offset >= buf.size()) {
				input_read_offset = 0;
			}
			w[i] = Vector2(float(int16_t(uint32_t(l) >> 16)) / 32768.0f, float(int16_t(uint32_t(r) >> 16)) / 32768.0f);
		}
	}

	ad->unlock();
	return ret;
}

void AudioServer::add_listener_changed_callback(AudioCallback p_callback, void *p_userdata) {
	CallbackItem *ci = memnew(CallbackItem);
	ci->callback = p_callback;
	ci->user_data = p_userdata;
	listener_changed_callbacks.insert(ci);
}

void AudioServer::remove_listener_changed_callback(AudioCallback p_callback, void *p_userdata) {
	for (CallbackItem *ci : listener_changed_callbacks) {
		if (ci->callback == p_callback && ci->user_data == p_userdata) {
			listener_changed_callbacks.erase(ci, &_delete_callback_item);
		}
	}
}

void AudioServer::call_listener_changed_callbacks() {
	for (CallbackItem *ci : listener_changed_callbacks) {
		ci->callback(ci->user_data);
	}
}

void AudioServer::add_mix_callback(AudioCallback p_callback, void *p_userdata) {
	CallbackItem *ci = memnew(CallbackItem);
	ci->callback = p_callback;
	ci->user_data = p_userdata;
	mix_callbacks.insert(ci);
}

void AudioServer::remove_mix_callback(AudioCallback p_callback, void *p_userdata) {
	for (CallbackItem *ci : mix_callbacks) {
		if (ci->callback == p_callback && ci->user_data == p_userdata) {
			mix_callbacks.erase(ci, &_delete_callback_item);
		}
	}
}

AudioServer::AudioServer() {
	// An extra server that a script creates never replaces the engine's.
	if (singleton == nullptr) {
		singleton = this;
	}
}

AudioServer::~AudioServer() {
	_cleanup_lists();
	if (singleton == this) {
		singleton = nullptr;
	}
	sample_playbacks.clear();
	// Buses that finish() did not free.
	for (int i = 0; i < buses.size(); i++) {
		memdelete(buses[i]);
	}
	buses.clear();
	// Playbacks still listed go with their records.
	for (AudioStreamPlaybackListNode *node : playbacks) {
		_delete_stream_playback_list_node(node);
	}
	playbacks.maybe_cleanup();
	for (AudioStreamPlaybackBusDetails *details : retired_bus_details) {
		retired_bus_details.erase(details, &_delete_bus_details);
	}
	for (AudioStreamPlaybackBusDetails *details : retired_bus_details_previous) {
		retired_bus_details_previous.erase(details, &_delete_bus_details);
	}
	for (CallbackItem *ci : mix_callbacks) {
		mix_callbacks.erase(ci, &_delete_callback_item);
	}
	for (CallbackItem *ci : update_callbacks) {
		update_callbacks.erase(ci, &_delete_callback_item);
	}
	for (CallbackItem *ci : listener_changed_callbacks) {
		listener_changed_callbacks.erase(ci, &_delete_callback_item);
	}
}
