#pragma once

// Start-up shared by the audio benchmark programs: the engine objects an
// audio server needs, a server on the dummy driver, and a driver that only
// answers its mix rate.

#include "core/config/project_settings.h"
#include "core/os/memory.h"
#include "core/os/os.h"
#include "servers/audio/audio_driver_dummy.h"
#include "servers/audio/audio_server.h"

namespace bench_audio {

// The OS object and the project settings, for its lifetime.
class EngineScope {
	OS *os = nullptr;
	ProjectSettings *settings = nullptr;

public:
	EngineScope() :
			os(memnew(OS)), settings(memnew(ProjectSettings)) {}
	~EngineScope() {
		memdelete(settings);
		memdelete(os);
	}
};

// An audio server mixing on the dummy driver without its thread, at the
// rate; made after the classes it needs are registered.
class AudioServerScope {
	AudioServer *server = nullptr;

public:
	explicit AudioServerScope(int p_mix_rate) {
		AudioDriverDummy *driver = AudioDriverDummy::get_dummy_instance();
		driver->set_use_threads(false);
		driver->set_mix_rate(p_mix_rate);
		AudioDriverManager::initialize(AudioDriverManager::get_driver_count() - 1);
		server = memnew(AudioServer);
		server->init();
	}
	~AudioServerScope() {
		server->finish();
		memdelete(server);
	}
};

// A driver that mixes nothing itself: the server reads its rate.
class BenchDriver : public AudioDriver {
public:
	int mix_rate = 48000;
	const char *get_name() const override { return "Bench"; }
	Error init() override { return OK; }
	void start() override {}
	int get_mix_rate() const override { return mix_rate; }
	AudioServer::SpeakerMode get_speaker_mode() const override { return AudioServer::SPEAKER_MODE_STEREO; }
	void lock() override {}
	void unlock() override {}
	void finish() override {}
};

} // namespace bench_audio
