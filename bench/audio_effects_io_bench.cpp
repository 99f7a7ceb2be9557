// The script-facing audio paths and the recorder: the capture effect's
// process with the main thread taking the frames out, the stream generator's
// push and mix, the record effect's process with its I/O thread running, and
// the record effect's conversion of 60 s of stereo sound to each sample
// format. The counter "realtime" is seconds of audio handled per wall second.
//
// No library has a peer of the capture, generator or ring paths. For the
// IMA ADPCM encoding SoX runs beside the encoder, as a child process on the
// same 60 s: `sox -t ima` (raw IMA ADPCM, which SoX encodes in mono only,
// so it mixes the channels down first) and `sox -e ima-adpcm` (stereo WAV
// blocks with SoX's search for the best codes). SoX has no QOA encoder.

#include "core/variant/dictionary.h" // before the stream header, which uses it
#include "bench/bench_audio.h"
#include "bench/bench_main.h"
#include "scene/resources/audio_stream_wav.h"
#include "servers/audio/audio_driver_dummy.h"
#include "servers/audio/audio_server.h"
#include "servers/audio/effects/audio_effect_capture.h"
#include "servers/audio/effects/audio_effect_record.h"
#include "servers/audio/effects/audio_stream_generator.h"

#include "core/config/project_settings.h"
#include "core/math/vector2.h"
#include "core/object/class_db.h"
#include "core/os/os.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int MIX_RATE = 44100;
constexpr int BLOCK = 512;
constexpr int ENCODE_SECONDS = 60;

std::vector<AudioFrame> sweep_frames;

void fill_sweep(int p_frames) {
	double phase = 0.0;
	for (int i = 0; i < p_frames; i++) {
		const double hz = 100.0 * std::pow(80.0, double(i % (MIX_RATE * 10)) / (MIX_RATE * 10));
		phase += 2.0 * M_PI * hz / MIX_RATE;
		sweep_frames.push_back(AudioFrame(float(0.5 * std::sin(phase)), float(0.5 * std::sin(2.0 * M_PI * 220.0 * i / MIX_RATE))));
	}
}

void set_realtime(benchmark::State &p_state, int p_frames) {
	p_state.counters["realtime"] = benchmark::Counter(double(p_frames) / MIX_RATE, benchmark::Counter::kIsIterationInvariantRate);
	p_state.SetItemsProcessed(int64_t(p_state.iterations()) * p_frames);
}

void BM_CaptureProcessAndRead(benchmark::State &p_state) {
	Ref<AudioEffectCapture> capture;
	capture.instantiate();
	Ref<AudioEffectInstance> instance = capture->instantiate();
	std::vector<AudioFrame> dst(BLOCK);
	for (auto _ : p_state) {
		instance->process(sweep_frames.data(), dst.data(), BLOCK);
		PackedVector2Array got = capture->get_buffer(BLOCK);
		benchmark::DoNotOptimize(got.ptr());
	}
	set_realtime(p_state, BLOCK);
}
BENCHMARK(BM_CaptureProcessAndRead);

void BM_GeneratorPushAndMix(benchmark::State &p_state) {
	Ref<AudioStreamGenerator> generator;
	generator.instantiate();
	generator->set_mix_rate(float(p_state.range(0)));
	Ref<AudioStreamGeneratorPlayback> playback = generator->instantiate_playback();
	PackedVector2Array frames;
	for (int i = 0; i < BLOCK; i++) {
		frames.push_back(Vector2(sweep_frames[i].left, sweep_frames[i].right));
	}
	std::vector<AudioFrame> out(BLOCK);
	playback->start(0.0);
	for (auto _ : p_state) {
		while (playback->can_push_buffer(BLOCK)) {
			playback->push_buffer(frames);
		}
		playback->mix(out.data(), 1.0f, BLOCK);
		benchmark::DoNotOptimize(out.data());
	}
	set_realtime(p_state, BLOCK);
}
BENCHMARK(BM_GeneratorPushAndMix)->ArgName("source_rate")->Arg(44100)->Arg(22050);

void BM_RecordProcess(benchmark::State &p_state) {
	Ref<AudioEffectRecord> record;
	record.instantiate();
	Ref<AudioEffectInstance> instance = record->instantiate();
	record->set_recording_active(true);
	std::vector<AudioFrame> dst(BLOCK);
	int64_t blocks = 0;
	for (auto _ : p_state) {
		instance->process(sweep_frames.data(), dst.data(), BLOCK);
		benchmark::DoNotOptimize(dst.data());
		// Every half ring the I/O thread is given time to catch up, so the
		// stores are measured rather than dropped blocks; now and then the
		// recording restarts so it stays bounded.
		if (++blocks % 32 == 0) {
			p_state.PauseTiming();
			std::this_thread::sleep_for(std::chrono::milliseconds(3));
			if (blocks % 4096 == 0) {
				record->set_recording_active(true);
			}
			p_state.ResumeTiming();
		}
	}
	record->set_recording_active(false);
	set_realtime(p_state, BLOCK);
}
BENCHMARK(BM_RecordProcess);

// One recording of ENCODE_SECONDS, made once and converted by every run.
Ref<AudioEffectRecord> encode_record;
Ref<AudioEffectInstance> encode_instance;
int encode_frames = 0;

void make_encode_record() {
	encode_record.instantiate();
	encode_instance = encode_record->instantiate();
	encode_record->set_recording_active(true);
	std::vector<AudioFrame> dst(BLOCK);
	for (size_t pos = 0; pos + BLOCK <= sweep_frames.size(); pos += BLOCK) {
		encode_instance->process(sweep_frames.data() + pos, dst.data(), BLOCK);
		// Keep within the ring: let the I/O thread catch up.
		if ((pos / BLOCK) % 4 == 3) {
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		}
	}
	std::this_thread::sleep_for(std::chrono::milliseconds(20));
	encode_record->set_recording_active(false);
	std::this_thread::sleep_for(std::chrono::milliseconds(20));
	encode_record->set_format(AudioStreamWAV::FORMAT_16_BITS);
	encode_frames = encode_record->get_recording()->get_data().size() / 4;
}

void BM_RecordEncode(benchmark::State &p_state) {
	const AudioStreamWAV::Format format = AudioStreamWAV::Format(p_state.range(0));
	encode_record->set_format(format);
	int64_t bytes = 0;
	for (auto _ : p_state) {
		Ref<AudioStreamWAV> wav = encode_record->get_recording();
		bytes = wav->get_data().size();
		benchmark::DoNotOptimize(wav.ptr());
	}
	p_state.counters["bytes"] = double(bytes);
	set_realtime(p_state, encode_frames);
}
BENCHMARK(BM_RecordEncode)
		->ArgName("format")
		->Arg(AudioStreamWAV::FORMAT_8_BITS)
		->Arg(AudioStreamWAV::FORMAT_16_BITS)
		->Arg(AudioStreamWAV::FORMAT_IMA_ADPCM)
		->Arg(AudioStreamWAV::FORMAT_QOA)
		->Unit(benchmark::kMillisecond)
		->UseRealTime();

std::string sox_input_path;

// SoX encoding the same sound as IMA ADPCM, process start included.
void BM_SoxImaEncode(benchmark::State &p_state, const char *p_args) {
	const std::string command = "sox " + sox_input_path + " " + p_args + " 2>/dev/null";
	for (auto _ : p_state) {
		if (std::system(command.c_str()) != 0) {
			p_state.SkipWithError("sox failed");
			break;
		}
	}
	set_realtime(p_state, int(sweep_frames.size() / BLOCK * BLOCK));
}
BENCHMARK_CAPTURE(BM_SoxImaEncode, raw_mono, "-t ima /tmp/orvex_bench_sox.ima")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK_CAPTURE(BM_SoxImaEncode, wav_stereo, "-t wav -e ima-adpcm /tmp/orvex_bench_sox.wav")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The sweep as a 16-bit stereo WAV file for SoX.
void write_sox_input() {
	sox_input_path = "/tmp/orvex_bench_sox_in.wav";
	FILE *f = fopen(sox_input_path.c_str(), "wb");
	if (f == nullptr) {
		return;
	}
	const uint32_t frames = uint32_t(sweep_frames.size() / BLOCK * BLOCK);
	const uint32_t data_bytes = frames * 4;
	auto u32 = [f](uint32_t v) { fwrite(&v, 4, 1, f); };
	auto u16 = [f](uint16_t v) { fwrite(&v, 2, 1, f); };
	fwrite("RIFF", 1, 4, f);
	u32(data_bytes + 36);
	fwrite("WAVEfmt ", 1, 8, f);
	u32(16);
	u16(1);
	u16(2);
	u32(MIX_RATE);
	u32(MIX_RATE * 4);
	u16(4);
	u16(16);
	fwrite("data", 1, 4, f);
	u32(data_bytes);
	for (uint32_t i = 0; i < frames; i++) {
		const int16_t s[2] = { int16_t(sweep_frames[i].left * 32767.0f), int16_t(sweep_frames[i].right * 32767.0f) };
		fwrite(s, 2, 2, f);
	}
	fclose(f);
}

} // namespace

int main(int argc, char **argv) {
	std::thread([] {}).join();
	bench_main::CoreScope core;
	int result = 0;
	{
		bench_audio::EngineScope engine;
		ClassDB::register_class<Resource>();
		ClassDB::register_class<AudioServer>();

		bench_audio::AudioServerScope audio(MIX_RATE);

		fill_sweep(MIX_RATE * ENCODE_SECONDS);
		make_encode_record();
		write_sox_input();

		result = bench_main::run_benchmarks(argc, argv);

		encode_instance.unref();
		encode_record.unref();
	}
	return result;
}
