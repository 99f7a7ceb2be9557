#include "servers/audio/effects/audio_effect_record.h"

#include "core/io/qoa.h"
#include "core/object/class_db_binding.h"
#include "core/os/os.h"
#include "servers/audio/audio_server.h"

#include <chrono>
#include <thread>

/* AudioEffectRecordInstance */

void AudioEffectRecordInstance::init(int p_ring_length) {
	ring.resize(p_ring_length);
	ring_mask = (uint32_t)p_ring_length - 1;
	ring_write_pos.store(0);
	ring_read_pos.store(0);
}

void AudioEffectRecordInstance::process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) {
	for (int i = 0; i < p_frame_count; i++) {
		p_dst_frames[i] = p_src_frames[i];
	}
	if (!recording.load(std::memory_order_acquire)) {
		return;
	}
	const uint32_t write_pos = ring_write_pos.load(std::memory_order_relaxed);
	const uint32_t waiting = write_pos - ring_read_pos.load(std::memory_order_acquire);
	// A block that does not fit in the room left is dropped whole rather
	// than written over frames the I/O thread has not moved yet.
	if ((uint64_t)waiting + (uint32_t)p_frame_count > (uint64_t)ring_mask + 1) {
		dropped_frames.fetch_add(p_frame_count, std::memory_order_relaxed);
		return;
	}
	AudioFrame *w = ring.ptrw();
	for (int i = 0; i < p_frame_count; i++) {
		w[(write_pos + i) & ring_mask] = p_src_frames[i];
	}
	ring_write_pos.store(write_pos + p_frame_count, std::memory_order_release);
}

void AudioEffectRecordInstance::_io_store_buffer() {
	uint32_t read_pos = ring_read_pos.load(std::memory_order_relaxed);
	while (read_pos != ring_write_pos.load(std::memory_order_acquire)) {
		uint32_t count = ring_write_pos.load(std::memory_order_acquire) - read_pos;
		if (count > ring_mask + 1) {
			// Positions reset while a block was being stored: only one ring
			// of frames can be valid, the newest.
			read_pos += count - (ring_mask + 1);
			count = ring_mask + 1;
		}
		const AudioFrame *r = ring.ptr();
		{
			MutexLock lock(recording_data_mutex);
			const int old_size = recording_data.size();
			recording_data.resize(old_size + (int)count * 2);
			float *w = recording_data.ptrw() + old_size;
			for (uint32_t i = 0; i < count; i++) {
				const AudioFrame &frame = r[(read_pos + i) & ring_mask];
				w[i * 2] = frame.left;
				w[i * 2 + 1] = frame.right;
			}
		}
		read_pos += count;
		ring_read_pos.store(read_pos, std::memory_order_release);
	}
	const uint64_t dropped = dropped_frames.load(std::memory_order_relaxed);
	if (dropped != reported_dropped_frames) {
		WARN_PRINT(vformat("Recording fell behind: %d frames were dropped.", (int64_t)(dropped - reported_dropped_frames)));
		reported_dropped_frames = dropped;
	}
}

void AudioEffectRecordInstance::_io_thread_process(void *p_instance) {
	AudioEffectRecordInstance *instance = static_cast<AudioEffectRecordInstance *>(p_instance);
	while (instance->recording.load(std::memory_order_acquire)) {
		instance->_io_store_buffer();
		if (!instance->recording.load(std::memory_order_acquire)) {
			break;
		}
		if (OS::get_singleton() != nullptr) {
			OS::get_singleton()->delay_usec(500);
		} else {
			std::this_thread::sleep_for(std::chrono::microseconds(500));
		}
	}
	// Frames stored before recording was switched off are moved too, so a
	// stop never loses the end of the recording.
	instance->_io_store_buffer();
}

void AudioEffectRecordInstance::start_recording() {
	ring_write_pos.store(0);
	ring_read_pos.store(0);
	dropped_frames.store(0);
	reported_dropped_frames = 0;
	{
		MutexLock lock(recording_data_mutex);
		recording_data.clear();
	}
	recording.store(true, std::memory_order_release);
	io_thread.start(_io_thread_process, this);
	io_thread_started = true;
}

void AudioEffectRecordInstance::stop_recording() {
	recording.store(false, std::memory_order_release);
	if (io_thread_started) {
		io_thread.wait_to_finish();
		io_thread_started = false;
	}
}

Vector<float> AudioEffectRecordInstance::get_recording_data() const {
	MutexLock lock(recording_data_mutex);
	return recording_data;
}

AudioEffectRecordInstance::~AudioEffectRecordInstance() {
	// The I/O thread works on this instance; it must end first.
	stop_recording();
}

/* AudioEffectRecord */

Ref<AudioEffectInstance> AudioEffectRecord::instantiate() {
	Ref<AudioEffectRecordInstance> instance;
	instance.instantiate();

	const int32_t frames = (int32_t)(AudioServer::get_singleton()->get_mix_rate() * 1.5f);
	int bits = 0;
	for (uint32_t v = frames > 0 ? (uint32_t)frames : 0u; v != 0; v >>= 1) {
		bits++;
	}
	instance->init(1 << bits);

	const bool was_recording = current_instance.is_valid() && current_instance->recording.load();
	if (current_instance.is_valid()) {
		current_instance->stop_recording();
	}
	if (was_recording) {
		instance->start_recording();
	}
	current_instance = instance;
	return instance;
}

void AudioEffectRecord::set_recording_active(bool p_record) {
	if (p_record) {
		if (current_instance.is_null()) {
			WARN_PRINT("Recording should not be set as active before Orvex has initialized.");
			return;
		}
		current_instance->stop_recording();
		current_instance->start_recording();
	} else if (current_instance.is_valid()) {
		current_instance->recording.store(false, std::memory_order_release);
	}
}

bool AudioEffectRecord::is_recording_active() const {
	return current_instance.is_valid() && current_instance->recording.load();
}

void AudioEffectRecord::set_format(AudioStreamWAV::Format p_format) {
	format = p_format;
}

AudioStreamWAV::Format AudioEffectRecord::get_format() const {
	return format;
}

Ref<AudioStreamWAV> AudioEffectRecord::get_recording() const {
	ERR_FAIL_COND_V(current_instance.is_null(), nullptr);
	// A snapshot taken under the I/O thread's lock: the thread may go on
	// appending while the copy is converted.
	Vector<float> recording_data;
	{
		MutexLock lock(current_instance->recording_data_mutex);
		ERR_FAIL_COND_V(current_instance->recording_data.is_empty(), nullptr);
		recording_data = current_instance->recording_data;
	}

	const int n = recording_data.size();
	const float *src = recording_data.ptr();
	const float mix_rate = AudioServer::get_singleton()->get_mix_rate();
	Vector<uint8_t> dst_data;

	switch (format) {
		case AudioStreamWAV::FORMAT_8_BITS: {
			dst_data.resize(n);
			uint8_t *w = dst_data.ptrw();
			for (int i = 0; i < n; i++) {
				float v = src[i] * 128.0f;
				v = v > 127.0f ? 127.0f : (v < -128.0f ? -128.0f : v);
				w[i] = (uint8_t)(int8_t)v;
			}
		} break;
		case AudioStreamWAV::FORMAT_16_BITS: {
			dst_data.resize(n * 2);
			uint8_t *w = dst_data.ptrw();
			for (int i = 0; i < n; i++) {
				float v = src[i] * 32768.0f;
				v = v > 32767.0f ? 32767.0f : (v < -32768.0f ? -32768.0f : v);
				const uint16_t s = (uint16_t)(int16_t)v;
				w[i * 2] = (uint8_t)(s & 0xff);
				w[i * 2 + 1] = (uint8_t)(s >> 8);
			}
		} break;
		case AudioStreamWAV::FORMAT_IMA_ADPCM:
			AudioStreamWAV::_compress_ima_adpcm_stereo(recording_data, dst_data);
			break;
		case AudioStreamWAV::FORMAT_QOA:
			AudioStreamWAV::_compress_qoa(recording_data, dst_data, 2, (uint32_t)mix_rate, (uint32_t)(n / 2));
			break;
		default:
			ERR_PRINT("Format not implemented.");
			break;
	}

	Ref<AudioStreamWAV> sample;
	sample.instantiate();
	sample->set_data(dst_data);
	sample->set_format(format);
	sample->set_mix_rate((int)mix_rate);
	sample->set_loop_mode(AudioStreamWAV::LOOP_DISABLED);
	sample->set_loop_begin(0);
	sample->set_loop_end(0);
	sample->set_stereo(true);
	return sample;
}

AudioEffectRecord::~AudioEffectRecord() {
	if (current_instance.is_valid()) {
		current_instance->stop_recording();
	}
}

void AudioEffectRecord::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_recording_active"), &AudioEffectRecord::set_recording_active);
	ClassDB::bind_method(D_METHOD("is_recording_active"), &AudioEffectRecord::is_recording_active);
	ClassDB::bind_method(D_METHOD("set_format"), &AudioEffectRecord::set_format);
	ClassDB::bind_method(D_METHOD("get_format"), &AudioEffectRecord::get_format);
	ClassDB::bind_method(D_METHOD("get_recording"), &AudioEffectRecord::get_recording);

	ADD_PROPERTY(PropertyInfo(Variant::INT, "format", PROPERTY_HINT_ENUM, "8-Bit,16-Bit,IMA ADPCM,Quite OK Audio"), "set_format", "get_format");
}
