// The reverb, the pitch shifter and the spectrum analyzer: each instance's
// process on 512-frame stereo blocks at 48 kHz ("ns_per_frame" is the time
// per stereo frame, "realtime" the seconds of audio per wall second), beside
// SoX's `reverb` and `pitch 1200` run on a 10-second file of the same
// signal (the child process's wall time; "SoX_copy" is SoX reading and
// discarding the file without an effect, to subtract). The radix-2 FFT runs
// beside FFTW's single-precision in-place complex transform.

#include "bench/bench_audio.h"
#include "bench/bench_main.h"
#include "servers/audio/audio_driver_dummy.h"
#include "servers/audio/audio_server.h"
#include "servers/audio/effects/audio_effect_pitch_shift.h"
#include "servers/audio/effects/audio_effect_reverb.h"
#include "servers/audio/effects/audio_effect_spectrum_analyzer.h"

#include "core/config/project_settings.h"
#include "core/object/class_db.h"
#include "core/os/os.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int SPECTRAL_RATE = 48000;
constexpr int SPECTRAL_BLOCK = 512;
constexpr int SPECTRAL_FILE_FRAMES = SPECTRAL_RATE * 10;

std::vector<AudioFrame> spectral_signal;
std::string spectral_wav_path;

// A chord of three tones plus a little noise, the same for every contender.
void spectral_make_signal() {
	std::mt19937 rng(3);
	std::uniform_real_distribution<float> noise(-0.02f, 0.02f);
	for (int i = 0; i < SPECTRAL_FILE_FRAMES; i++) {
		const double t = double(i) / SPECTRAL_RATE;
		const float s = float(0.2 * sin(6.283185307179586 * 220.0 * t) + 0.15 * sin(6.283185307179586 * 330.0 * t) + 0.1 * sin(6.283185307179586 * 1250.0 * t));
		spectral_signal.push_back(AudioFrame(s + noise(rng), s * 0.8f + noise(rng)));
	}
}

// The signal as a 32-bit float stereo WAV file for SoX.
bool spectral_write_wav() {
	spectral_wav_path = "/tmp/orvex_audio_effects_spectral_bench.wav";
	FILE *f = fopen(spectral_wav_path.c_str(), "wb");
	if (!f) {
		return false;
	}
	const uint32_t data_bytes = uint32_t(spectral_signal.size() * sizeof(AudioFrame));
	const auto u32 = [&](uint32_t v) { fwrite(&v, 4, 1, f); };
	const auto u16 = [&](uint16_t v) { fwrite(&v, 2, 1, f); };
	fwrite("RIFF", 1, 4, f);
	u32(36 + data_bytes);
	fwrite("WAVEfmt ", 1, 8, f);
	u32(16);
	u16(3); // IEEE float
	u16(2);
	u32(SPECTRAL_RATE);
	u32(SPECTRAL_RATE * 8);
	u16(8);
	u16(32);
	fwrite("data", 1, 4, f);
	u32(data_bytes);
	fwrite(spectral_signal.data(), 1, data_bytes, f);
	fclose(f);
	return true;
}

void spectral_run_effect(benchmark::State &p_state, const Ref<AudioEffect> &p_effect) {
	Ref<AudioEffectInstance> ins = p_effect->instantiate();
	std::vector<AudioFrame> out(SPECTRAL_BLOCK);
	size_t at = 0;
	for (auto _ : p_state) {
		if (at + SPECTRAL_BLOCK > spectral_signal.size()) {
			at = 0;
		}
		ins->process(spectral_signal.data() + at, out.data(), SPECTRAL_BLOCK);
		benchmark::DoNotOptimize(out.data());
		at += SPECTRAL_BLOCK;
	}
	p_state.counters["ns_per_frame"] = benchmark::Counter(SPECTRAL_BLOCK, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
	p_state.counters["realtime"] = benchmark::Counter(double(SPECTRAL_BLOCK) / SPECTRAL_RATE, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Reverb(benchmark::State &p_state) {
	Ref<AudioEffectReverb> fx;
	fx.instantiate();
	spectral_run_effect(p_state, fx);
}
BENCHMARK(BM_Reverb);

void BM_PitchShift(benchmark::State &p_state) {
	Ref<AudioEffectPitchShift> fx;
	fx.instantiate();
	fx->set_pitch_scale(2.0f); // one octave up, as `pitch 1200`
	fx->set_fft_size(AudioEffectPitchShift::FFTSize(p_state.range(0)));
	spectral_run_effect(p_state, fx);
}
BENCHMARK(BM_PitchShift)->ArgName("fft_size")->Arg(AudioEffectPitchShift::FFT_SIZE_2048)->Arg(AudioEffectPitchShift::FFT_SIZE_1024);

void BM_SpectrumAnalyzer(benchmark::State &p_state) {
	Ref<AudioEffectSpectrumAnalyzer> fx;
	fx.instantiate();
	spectral_run_effect(p_state, fx);
}
BENCHMARK(BM_SpectrumAnalyzer);

// SoX on the whole file, its output discarded (-n): one run per iteration.
void spectral_sox(benchmark::State &p_state, const char *p_effect) {
	const std::string command = "sox -q '" + spectral_wav_path + "' -n " + p_effect + " 2>/dev/null";
	if (std::system(command.c_str()) != 0) {
		p_state.SkipWithError("sox does not run (is the sox package installed?)");
		return;
	}
	for (auto _ : p_state) {
		const auto start = std::chrono::steady_clock::now();
		const int rc = std::system(command.c_str());
		const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
		if (rc != 0) {
			p_state.SkipWithError("sox failed");
			return;
		}
		p_state.SetIterationTime(spent.count());
	}
	p_state.counters["ns_per_frame"] = benchmark::Counter(SPECTRAL_FILE_FRAMES, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_SoX_copy(benchmark::State &p_state) {
	spectral_sox(p_state, "");
}
BENCHMARK(BM_SoX_copy)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SoX_reverb(benchmark::State &p_state) {
	spectral_sox(p_state, "reverb");
}
BENCHMARK(BM_SoX_reverb)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SoX_pitch(benchmark::State &p_state) {
	spectral_sox(p_state, "pitch 1200");
}
BENCHMARK(BM_SoX_pitch)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

std::vector<float> spectral_fft_input(int p_points) {
	std::vector<float> buf(2 * p_points);
	for (int i = 0; i < p_points; i++) {
		buf[2 * i] = spectral_signal[i].left;
		buf[2 * i + 1] = spectral_signal[i].right;
	}
	return buf;
}

void BM_fft_radix2(benchmark::State &p_state) {
	const int n = int(p_state.range(0));
	std::vector<float> buf = spectral_fft_input(n);
	int sign = -1;
	for (auto _ : p_state) {
		fft_radix2(buf.data(), n, sign);
		sign = -sign; // forward, then inverse: the values stay bounded
		benchmark::DoNotOptimize(buf.data());
	}
	p_state.SetItemsProcessed(p_state.iterations());
}
BENCHMARK(BM_fft_radix2)->ArgName("points")->RangeMultiplier(2)->Range(256, 4096);

void BM_FFTW(benchmark::State &p_state) {
	const int n = int(p_state.range(0));
	fftwf_complex *buf = fftwf_alloc_complex(n);
	fftwf_plan forward = fftwf_plan_dft_1d(n, buf, buf, FFTW_FORWARD, FFTW_MEASURE);
	fftwf_plan backward = fftwf_plan_dft_1d(n, buf, buf, FFTW_BACKWARD, FFTW_MEASURE);
	const std::vector<float> input = spectral_fft_input(n);
	memcpy(buf, input.data(), sizeof(float) * 2 * n);
	bool fwd = true;
	for (auto _ : p_state) {
		fftwf_execute(fwd ? forward : backward);
		fwd = !fwd;
		benchmark::DoNotOptimize(buf);
	}
	p_state.SetItemsProcessed(p_state.iterations());
	fftwf_destroy_plan(forward);
	fftwf_destroy_plan(backward);
	fftwf_free(buf);
}
BENCHMARK(BM_FFTW)->ArgName("points")->RangeMultiplier(2)->Range(256, 4096);

} // namespace

int main(int argc, char **argv) {
	std::thread([] {}).join();
	bench_main::CoreScope core;
	int result = 0;
	{
		bench_audio::EngineScope engine;
		ClassDB::register_class<Resource>();
		ClassDB::register_class<AudioEffectInstance>();
		ClassDB::register_class<AudioEffect>();
		ClassDB::register_class<AudioEffectReverb>();
		ClassDB::register_class<AudioEffectReverbInstance>();
		ClassDB::register_class<AudioEffectPitchShift>();
		ClassDB::register_class<AudioEffectPitchShiftInstance>();
		ClassDB::register_class<AudioEffectSpectrumAnalyzer>();
		ClassDB::register_class<AudioEffectSpectrumAnalyzerInstance>();
		ClassDB::register_class<AudioServer>();

		bench_audio::AudioServerScope audio(SPECTRAL_RATE);

		spectral_make_signal();
		spectral_write_wav();
		result = bench_main::run_benchmarks(argc, argv);
		remove(spectral_wav_path.c_str());

	}
	return result;
}
