#pragma once

// Records the sound passing through a bus, unchanged, and turns it into an
// AudioStreamWAV on request. The mixing thread writes each block into a
// preallocated lock-free ring; an I/O thread of the instance moves the frames
// into the growing sample array, so the mixing thread never allocates or
// waits.

#include "core/os/mutex.h"
#include "core/os/thread.h"
#include "scene/resources/audio_stream_wav.h"
#include "servers/audio/audio_effect.h"

#include <atomic>

class AudioEffectRecord;

class AudioEffectRecordInstance : public AudioEffectInstance {
	OVCLASS(AudioEffectRecordInstance, AudioEffectInstance);
	friend class AudioEffectRecord;
	friend struct AudioEffectRecordTestAccess;

	std::atomic<bool> recording{ false };
	Thread io_thread;
	bool io_thread_started = false;

	Vector<AudioFrame> ring;
	uint32_t ring_mask = 0;
	std::atomic<uint32_t> ring_write_pos{ 0 };
	std::atomic<uint32_t> ring_read_pos{ 0 };
	// Frames the mixing thread could not store because the I/O thread had
	// not yet made room; the I/O thread reports their growth.
	std::atomic<uint64_t> dropped_frames{ 0 };
	uint64_t reported_dropped_frames = 0;

	// Appended to by the I/O thread and read by get_recording, each under
	// the mutex; the mixing thread never touches it.
	Vector<float> recording_data;
	mutable Mutex recording_data_mutex;

	static void _io_thread_process(void *p_instance);
	void _io_store_buffer();

protected:
	static void _bind_methods() {}

public:
	void init(int p_ring_length);
	void start_recording();
	void stop_recording();
	// A copy of the samples recorded so far, left and right interleaved.
	Vector<float> get_recording_data() const;

	void process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) override;
	bool process_silence() const override { return true; }

	~AudioEffectRecordInstance() override;
};

class AudioEffectRecord : public AudioEffect {
	OVCLASS(AudioEffectRecord, AudioEffect);
	friend struct AudioEffectRecordTestAccess;

	Ref<AudioEffectRecordInstance> current_instance;
	AudioStreamWAV::Format format = AudioStreamWAV::FORMAT_16_BITS;

protected:
	static void _bind_methods();

public:
	Ref<AudioEffectInstance> instantiate() override;

	void set_recording_active(bool p_record);
	bool is_recording_active() const;
	void set_format(AudioStreamWAV::Format p_format);
	AudioStreamWAV::Format get_format() const;
	Ref<AudioStreamWAV> get_recording() const;

	~AudioEffectRecord() override;
};
