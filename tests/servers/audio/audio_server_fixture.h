#pragma once

// A running audio server on the dummy driver with its thread turned off: the
// tests pull frames themselves, so every mix step runs on the test thread and
// the output is reproducible to the sample.

#include "servers/audio/audio_bus_layout.h"
#include "servers/audio/audio_driver_dummy.h"
#include "servers/audio/audio_effect.h"
#include "servers/audio/audio_server.h"
#include "servers/audio/audio_server_playback_node.h"
#include "servers/audio/audio_stream.h"

#include "core/config/project_settings.h"
#include "core/os/os.h"
#include "core/object/class_db.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <vector>

struct AudioServerTestAccess {
	static int frames_left_in_step(const AudioServer *p_server) { return p_server->frames_left_in_step; }
	static uint32_t channel_disable_frames(const AudioServer *p_server) { return p_server->channel_disable_frames; }
	static bool is_channel_active(const AudioServer *p_server, int p_bus, int p_channel) { return p_server->buses[p_bus]->channels[p_channel].active; }
	static int playback_count(AudioServer *p_server) {
		int count = 0;
		for (AudioServer::AudioStreamPlaybackListNode *node : p_server->playbacks) {
			(void)node;
			count++;
		}
		return count;
	}
	static AudioServer::AudioStreamPlaybackListNode *find_node(AudioServer *p_server, const Ref<AudioStreamPlayback> &p_playback) {
		return p_server->_find_playback_list_node(p_playback);
	}
	static int retired_count(AudioServer *p_server, bool p_previous) {
		int count = 0;
		for (AudioServer::AudioStreamPlaybackBusDetails *details : p_previous ? p_server->retired_bus_details_previous : p_server->retired_bus_details) {
			(void)details;
			count++;
		}
		return count;
	}
};

// A playback that plays a fixed list of frames once, from the start each
// time it is started.
class ListPlayback : public AudioStreamPlayback {
	OVCLASS(ListPlayback, AudioStreamPlayback);

public:
	std::vector<AudioFrame> frames;
	int position = 0;
	std::atomic<bool> playing = false; // asked from any thread
	int start_calls = 0;
	int stop_calls = 0;
	int mix_calls = 0;
	int tag_calls = 0;

	void tag_used_streams() override { tag_calls++; }
	void start(double p_from_pos) override {
		position = 0;
		playing = true;
		start_calls++;
	}
	void stop() override {
		playing = false;
		stop_calls++;
	}
	bool is_playing() const override { return playing; }
	double get_playback_position() const override { return position / 44100.0; }
	int mix(AudioFrame *p_buffer, float p_rate_scale, int p_frames) override {
		mix_calls++;
		int n = 0;
		while (n < p_frames && position < (int)frames.size()) {
			p_buffer[n++] = frames[position++];
		}
		if (position >= (int)frames.size()) {
			playing = false;
		}
		for (int i = n; i < p_frames; i++) {
			p_buffer[i] = AudioFrame(0, 0);
		}
		return n;
	}
};

// An effect whose instances scale the signal and count how many were made.
class ScaleEffectInstance : public AudioEffectInstance {
	OVCLASS(ScaleEffectInstance, AudioEffectInstance);

public:
	float factor = 2.0f;
	int processed = 0;
	void process(const AudioFrame *p_src, AudioFrame *p_dst, int p_count) override {
		processed++;
		for (int i = 0; i < p_count; i++) {
			p_dst[i] = p_src[i] * factor;
		}
	}
	bool process_silence() const override { return false; }
};

class ScaleEffect : public AudioEffect {
	OVCLASS(ScaleEffect, AudioEffect);

public:
	float factor = 2.0f;
	int instantiated = 0;
	Ref<AudioEffectInstance> instantiate() override {
		instantiated++;
		Ref<ScaleEffectInstance> fx;
		fx.instantiate();
		fx->factor = factor;
		return fx;
	}
};

// The driver's integer form of a float sample, written out independently:
// clamp, scale to 20 bits, truncate, shift left by 11; NaN gives 0.
inline int32_t audio_driver_sample(float p_value) {
	if (std::isnan(p_value)) {
		return 0;
	}
	const float clamped = p_value > 1.0f ? 1.0f : (p_value < -1.0f ? -1.0f : p_value);
	const int64_t v = (int64_t)(clamped * 1048575.0f);
	return (int32_t)(v < 0 ? -((-v) << 11) : (v << 11));
}

// The linear volume ramp of one mix step at frame p_i of p_count.
inline AudioFrame audio_ramp(AudioFrame p_start, AudioFrame p_final, int p_i, int p_count = 512) {
	const float t = float(p_i) / float(p_count);
	return p_final * t + p_start * (1.0f - t);
}

inline Vector<AudioFrame> audio_volumes(float p_left, float p_right = -1.0f) {
	Vector<AudioFrame> v;
	for (int i = 0; i < 4; i++) {
		v.push_back(AudioFrame(p_left, p_right < 0 ? p_left : p_right));
	}
	return v;
}

// A bus map with one volume vector of p_volume for each named bus.
inline HashMap<StringName, Vector<AudioFrame>> audio_bus_map(std::initializer_list<const char *> p_buses, float p_volume = 1.0f, int p_frames = 4) {
	HashMap<StringName, Vector<AudioFrame>> map;
	for (const char *bus : p_buses) {
		Vector<AudioFrame> v;
		for (int i = 0; i < p_frames; i++) {
			v.push_back(AudioFrame(p_volume, p_volume));
		}
		map[StringName(bus)] = v;
	}
	return map;
}

// A driver without a device or thread, for tests that replace the current
// driver: it answers as the test sets it up and never mixes by itself.
class StubDriver : public AudioDriver {
	Mutex mutex;

public:
	const char *name = "Stub";
	AudioServer::SpeakerMode mode = AudioServer::SPEAKER_MODE_STEREO;
	bool fail = false;
	int init_calls = 0;
	const char *get_name() const override { return name; }
	Error init() override {
		init_calls++;
		return fail ? FAILED : OK;
	}
	void start() override {}
	int get_mix_rate() const override { return 44100; }
	AudioServer::SpeakerMode get_speaker_mode() const override { return mode; }
	void lock() override { mutex.lock(); }
	void unlock() override { mutex.unlock(); }
	void finish() override {}
};

class AudioServerTest : public ::testing::Test {
protected:
	ErrorCapture *errors = nullptr;
	ProjectSettings *settings = nullptr;
	AudioServer *server = nullptr;
	AudioDriverDummy *driver = nullptr;
	AudioServer::SpeakerMode mode = AudioServer::SPEAKER_MODE_STEREO;

	static void register_classes() {
		ClassDB::register_class<Resource>();
		ClassDB::register_virtual_class<AudioStreamPlayback>();
		ClassDB::register_class<ListPlayback>();
		ClassDB::register_class<AudioEffectInstance>();
		ClassDB::register_class<ScaleEffectInstance>();
		ClassDB::register_class<AudioEffect>();
		ClassDB::register_class<ScaleEffect>();
		ClassDB::register_class<AudioBusLayout>();
		ClassDB::register_class<AudioServer>();
	}

	void start_server() {
		errors = new ErrorCapture;
		settings = memnew(ProjectSettings);
		register_classes();
		driver = AudioDriverDummy::get_dummy_instance();
		driver->set_use_threads(false);
		driver->set_mix_rate(44100);
		driver->set_speaker_mode(mode);
		AudioDriverManager::initialize(AudioDriverManager::get_driver_count() - 1);
		server = memnew(AudioServer);
		server->init();
		errors->clear();
	}

	void SetUp() override { start_server(); }

	void TearDown() override {
		server->finish();
		memdelete(server);
		memdelete(settings);
		delete errors;
	}

	int samples_per_frame() const { return driver->get_samples_per_frame(); }

	// Pulls p_frames frames through the driver, as the movie writer does.
	std::vector<int32_t> pull(int p_frames) {
		std::vector<int32_t> out((size_t)p_frames * samples_per_frame(), 0x5a5a5a5a);
		driver->mix_audio(p_frames, out.data());
		return out;
	}

	// The left samples of channel pair p_pair of every frame.
	std::vector<int32_t> lefts(const std::vector<int32_t> &p_out, int p_pair = 0) const {
		std::vector<int32_t> l;
		for (size_t i = 2 * p_pair; i < p_out.size(); i += samples_per_frame()) {
			l.push_back(p_out[i]);
		}
		return l;
	}

	Ref<ListPlayback> make_playback(const std::vector<AudioFrame> &p_frames) {
		Ref<ListPlayback> pb;
		pb.instantiate();
		pb->frames = p_frames;
		return pb;
	}

	// p_count frames of a ramp that is easy to tell apart frame by frame.
	static std::vector<AudioFrame> ramp_frames(int p_count) {
		std::vector<AudioFrame> f;
		for (int i = 0; i < p_count; i++) {
			f.push_back(AudioFrame(float(i % 200) / 400.0f, -float(i % 100) / 300.0f));
		}
		return f;
	}
};
