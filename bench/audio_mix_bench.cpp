// One 512-frame mix step of the audio server, pulled through the dummy
// driver without its thread: 1, 32 and 256 playing streams spread over 1 and
// 8 buses (each sending to the master bus), in stereo and in 7.1. The counter
// "realtime" is the real-time factor: seconds of audio mixed per wall second.

#include "core/variant/dictionary.h" // before the stream header, which uses it
#include "bench/bench_audio.h"
#include "bench/bench_main.h"
#include "servers/audio/audio_driver_dummy.h"
#include "servers/audio/audio_server.h"
#include "servers/audio/audio_stream.h"

#include "core/config/project_settings.h"
#include "core/object/class_db.h"
#include "core/os/os.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

namespace {

constexpr int MIX_RATE = 44100;
constexpr int STEP_FRAMES = 512;

// A looping tone read from a table, so the stream itself costs little.
class ToneLoopPlayback : public AudioStreamPlayback {
	OVCLASS(ToneLoopPlayback, AudioStreamPlayback);

public:
	const std::vector<AudioFrame> *table = nullptr;
	int position = 0;

	void start(double p_from_pos) override {}
	void stop() override {}
	bool is_playing() const override { return true; }
	double get_playback_position() const override { return 0.0; }
	int mix(AudioFrame *p_buffer, float p_rate_scale, int p_frames) override {
		const int size = int(table->size());
		int done = 0;
		while (done < p_frames) {
			const int n = std::min(p_frames - done, size - position);
			memcpy(p_buffer + done, table->data() + position, sizeof(AudioFrame) * n);
			done += n;
			position = (position + n) % size;
		}
		return p_frames;
	}
};

std::vector<AudioFrame> tone_table;

void BM_MixStep(benchmark::State &p_state) {
	const int playback_count = int(p_state.range(0));
	const int bus_count = int(p_state.range(1));
	const AudioServer::SpeakerMode mode = AudioServer::SpeakerMode(p_state.range(2));

	AudioDriverDummy *driver = AudioDriverDummy::get_dummy_instance();
	driver->set_use_threads(false);
	driver->set_mix_rate(MIX_RATE);
	driver->set_speaker_mode(mode);
	AudioDriverManager::initialize(AudioDriverManager::get_driver_count() - 1);
	AudioServer *server = memnew(AudioServer);
	server->init();
	server->set_bus_count(bus_count);

	std::vector<Ref<ToneLoopPlayback>> playbacks;
	for (int i = 0; i < playback_count; i++) {
		Ref<ToneLoopPlayback> pb;
		pb.instantiate();
		pb->table = &tone_table;
		pb->position = (i * 97) % int(tone_table.size());
		Vector<AudioFrame> volumes;
		for (int c = 0; c < 4; c++) {
			volumes.push_back(AudioFrame(0.5f / (1 + i % 3), 0.25f));
		}
		server->start_playback_stream(pb, server->get_bus_name(i % bus_count), volumes);
		playbacks.push_back(pb);
	}

	std::vector<int32_t> out(size_t(STEP_FRAMES) * driver->get_samples_per_frame());
	driver->mix_audio(STEP_FRAMES, out.data()); // past the first step
	for (auto _ : p_state) {
		driver->mix_audio(STEP_FRAMES, out.data());
		benchmark::DoNotOptimize(out.data());
	}

	p_state.counters["realtime"] = benchmark::Counter(double(STEP_FRAMES) / MIX_RATE, benchmark::Counter::kIsIterationInvariantRate);

	for (const Ref<ToneLoopPlayback> &pb : playbacks) {
		server->stop_playback_stream(pb);
	}
	server->finish();
	memdelete(server);
}
BENCHMARK(BM_MixStep)
		->ArgNames({ "playbacks", "buses", "speaker_mode" })
		->ArgsProduct({ { 1, 32, 256 }, { 1, 8 }, { AudioServer::SPEAKER_MODE_STEREO, AudioServer::SPEAKER_SURROUND_71 } })
		->UseRealTime();

} // namespace

int main(int argc, char **argv) {
	std::thread([] {}).join();
	bench_main::CoreScope core;
	int result = 0;
	{
		bench_audio::EngineScope engine;
		ClassDB::register_class<AudioStreamPlayback>();
		ClassDB::register_class<ToneLoopPlayback>();
		ClassDB::register_class<AudioServer>();

		for (int i = 0; i < 4410; i++) {
			const float phase = float(i) * 2.0f * float(M_PI) * 10.0f / 4410.0f;
			tone_table.push_back(AudioFrame(sinf(phase) * 0.3f, cosf(phase) * 0.3f));
		}

		result = bench_main::run_benchmarks(argc, argv);

	}
	return result;
}
