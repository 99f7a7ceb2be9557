#pragma once

// The silent driver: always available, last in the registry. It mixes on a
// timer thread of its own, or, with threads turned off (the movie writer),
// only when mix_audio asks for a block of frames on the caller's thread.

#include "core/os/mutex.h"
#include "core/os/thread.h"
#include "core/templates/safe_refcount.h"
#include "servers/audio/audio_server.h"

class AudioDriverDummy : public AudioDriver {
	Thread thread;
	Mutex mutex;

	int32_t *mix_block = nullptr;
	uint32_t block_frames = 4096;
	int32_t mix_rate = -1;
	AudioServer::SpeakerMode speaker_mode = AudioServer::SPEAKER_MODE_STEREO;
	int samples_per_frame = 0;

	SafeFlag active;
	SafeFlag stop_requested;
	bool use_threads = true;

	static AudioDriverDummy *singleton;

	static void thread_func(void *p_udata);
	uint32_t get_channels() const;

public:
	const char *get_name() const override { return "Dummy"; }

	Error init() override;
	void start() override;
	int get_mix_rate() const override;
	AudioServer::SpeakerMode get_speaker_mode() const override;
	void lock() override;
	void unlock() override;
	void finish() override;

	void set_use_threads(bool p_use_threads);
	void set_speaker_mode(AudioServer::SpeakerMode p_mode);
	void set_mix_rate(int p_rate);

	int get_samples_per_frame() const { return get_channels() * 2; }

	// Mixes p_frames frames on the calling thread into p_buffer, in blocks of
	// at most block_frames frames.
	void mix_audio(int p_frames, int32_t *p_buffer);

	static AudioDriverDummy *get_dummy_instance() { return singleton; }

	AudioDriverDummy();
	~AudioDriverDummy() override;
};
