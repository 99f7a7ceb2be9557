// The equalizer, filter, chorus, delay and phaser effects' process() beside
// the SoX effects of the same kind, on equal work: 20 seconds of a stereo
// 48 kHz signal (a 220 Hz tone with a slow sweep over it) per iteration.
//
// The engine side runs the instance in 512-frame mix steps, as the mixer
// does. SoX runs as a child process on a 16-bit WAV of the same signal with
// a null output; each iteration times the effect run and a run without the
// effect, and counts the difference, so that start-up, decoding and the
// conversion to SoX's 32-bit samples are not charged to the effect.
//
// The pairs, each set to the same work:
// - EQ6: six band-pass bands summed; SoX: six `equalizer` peaking biquads at
//   the same centre frequencies, one octave wide.
// - EQ21: 21 bands; SoX: 21 `equalizer` biquads.
// - LowPass (one biquad, "6 dB"); SoX: `lowpass -2`, one two-pole biquad.
// - LowPass 24 dB (four biquads); SoX: `lowpass -2` four times.
// - Chorus (the default two modulated voices); SoX: `chorus` with two
//   sine-modulated voices of the same rates and depths.
// - Delay (the default two taps, no feedback); SoX: `echos` with two taps.
// - Phaser (six all-pass stages with feedback); SoX: `phaser` (one
//   modulated delay line with feedback, its own design).
//
// ratio: BM_EngineEQ6 BM_SoxEQ6
// ratio: BM_EngineEQ21 BM_SoxEQ21
// ratio: BM_EngineLowPass BM_SoxLowPass
// ratio: BM_EngineLowPass24 BM_SoxLowPass24
// ratio: BM_EngineChorus BM_SoxChorus
// ratio: BM_EngineDelay BM_SoxEchos
// ratio: BM_EnginePhaser BM_SoxPhaser

#include "core/variant/dictionary.h"
#include "bench/bench_audio.h"
#include "bench/bench_main.h"
#include "servers/audio/audio_driver_dummy.h"
#include "servers/audio/audio_server.h"
#include "servers/audio/effects/audio_effect_chorus.h"
#include "servers/audio/effects/audio_effect_delay.h"
#include "servers/audio/effects/audio_effect_eq.h"
#include "servers/audio/effects/audio_effect_filter.h"
#include "servers/audio/effects/audio_effect_phaser.h"

#include "core/config/project_settings.h"
#include "core/object/class_db.h"
#include "core/os/os.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int MIX_RATE = 48000;
constexpr int FRAMES = MIX_RATE * 20;
constexpr int STEP = 512;

std::vector<AudioFrame> signal_frames;
std::string wav_path;

void make_signal() {
	signal_frames.resize(FRAMES);
	for (int i = 0; i < FRAMES; i++) {
		const double t = double(i) / MIX_RATE;
		const double sweep = std::sin(2.0 * M_PI * (100.0 + 400.0 * t) * t);
		const float l = float(0.3 * std::sin(2.0 * M_PI * 220.0 * t) + 0.2 * sweep);
		const float r = float(0.3 * std::cos(2.0 * M_PI * 220.0 * t) - 0.2 * sweep);
		signal_frames[i] = AudioFrame(l, r);
	}
}

void put32(FILE *p_f, uint32_t p_v) {
	fwrite(&p_v, 4, 1, p_f);
}

void put16(FILE *p_f, uint16_t p_v) {
	fwrite(&p_v, 2, 1, p_f);
}

// The signal as a 16-bit stereo WAV for SoX.
bool write_wav() {
	wav_path = "/tmp/orvex_effects_filters_bench_" + std::to_string(getpid()) + ".wav";
	FILE *f = fopen(wav_path.c_str(), "wb");
	if (f == nullptr) {
		return false;
	}
	const uint32_t data_bytes = FRAMES * 4;
	fwrite("RIFF", 1, 4, f);
	put32(f, 36 + data_bytes);
	fwrite("WAVEfmt ", 1, 8, f);
	put32(f, 16);
	put16(f, 1);
	put16(f, 2);
	put32(f, MIX_RATE);
	put32(f, MIX_RATE * 4);
	put16(f, 4);
	put16(f, 16);
	fwrite("data", 1, 4, f);
	put32(f, data_bytes);
	std::vector<int16_t> pcm((size_t)FRAMES * 2);
	for (int i = 0; i < FRAMES; i++) {
		pcm[i * 2] = (int16_t)std::lround(signal_frames[i].left * 32767.0f);
		pcm[i * 2 + 1] = (int16_t)std::lround(signal_frames[i].right * 32767.0f);
	}
	fwrite(pcm.data(), 2, pcm.size(), f);
	fclose(f);
	return true;
}

double seconds_since(std::chrono::steady_clock::time_point p_start) {
	return std::chrono::duration<double>(std::chrono::steady_clock::now() - p_start).count();
}

void run_engine(benchmark::State &p_state, const Ref<AudioEffect> &p_effect) {
	Ref<AudioEffectInstance> fx = p_effect->instantiate();
	std::vector<AudioFrame> out(STEP);
	for (auto _ : p_state) {
		const auto start = std::chrono::steady_clock::now();
		for (int at = 0; at < FRAMES; at += STEP) {
			fx->process(signal_frames.data() + at, out.data(), STEP);
			benchmark::DoNotOptimize(out.data());
		}
		p_state.SetIterationTime(seconds_since(start));
	}
	p_state.counters["ns_per_frame"] = benchmark::Counter(double(FRAMES) * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Wall time of one SoX run over the signal with p_effects (may be empty).
double sox_seconds(const std::string &p_effects) {
	const std::string command = "sox -q -V0 '" + wav_path + "' -n " + p_effects;
	const auto start = std::chrono::steady_clock::now();
	const int status = std::system(command.c_str());
	const double t = seconds_since(start);
	return status == 0 ? t : -1.0;
}

void run_sox(benchmark::State &p_state, const std::string &p_effects) {
	for (auto _ : p_state) {
		const double base = sox_seconds("");
		const double with = sox_seconds(p_effects);
		if (base < 0 || with < 0) {
			p_state.SkipWithError("sox failed");
			break;
		}
		p_state.SetIterationTime(std::max(with - base, 1e-6));
	}
	p_state.counters["ns_per_frame"] = benchmark::Counter(double(FRAMES) * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

const float EQ6_BANDS[] = { 32, 100, 320, 1000, 3200, 10000 };
const float EQ21_BANDS[] = { 22, 32, 44, 63, 90, 125, 175, 250, 350, 500, 700, 1000, 1400, 2000, 2800, 4000, 5600, 8000, 11000, 16000, 22000 };

std::string sox_equalizers(const float *p_bands, int p_count) {
	std::string s;
	for (int i = 0; i < p_count; i++) {
		// SoX refuses a centre at or above the Nyquist frequency.
		const float f = std::min(p_bands[i], 23000.0f);
		s += " equalizer " + std::to_string((int)f) + " 1o 3";
	}
	return s;
}

void BM_EngineEQ6(benchmark::State &p_state) {
	Ref<AudioEffectEQ6> fx = memnew(AudioEffectEQ6);
	for (int i = 0; i < 6; i++) {
		fx->set_band_gain_db(i, 3.0f);
	}
	run_engine(p_state, fx);
}

void BM_SoxEQ6(benchmark::State &p_state) {
	run_sox(p_state, sox_equalizers(EQ6_BANDS, 6));
}

void BM_EngineEQ21(benchmark::State &p_state) {
	Ref<AudioEffectEQ21> fx = memnew(AudioEffectEQ21);
	for (int i = 0; i < 21; i++) {
		fx->set_band_gain_db(i, 3.0f);
	}
	run_engine(p_state, fx);
}

void BM_SoxEQ21(benchmark::State &p_state) {
	run_sox(p_state, sox_equalizers(EQ21_BANDS, 21));
}

void BM_EngineLowPass(benchmark::State &p_state) {
	Ref<AudioEffectLowPassFilter> fx = memnew(AudioEffectLowPassFilter);
	run_engine(p_state, fx);
}

void BM_SoxLowPass(benchmark::State &p_state) {
	run_sox(p_state, "lowpass -2 2000");
}

void BM_EngineLowPass24(benchmark::State &p_state) {
	Ref<AudioEffectLowPassFilter> fx = memnew(AudioEffectLowPassFilter);
	fx->set_db(AudioEffectFilter::FILTER_24DB);
	run_engine(p_state, fx);
}

void BM_SoxLowPass24(benchmark::State &p_state) {
	run_sox(p_state, "lowpass -2 2000 lowpass -2 2000 lowpass -2 2000 lowpass -2 2000");
}

void BM_EngineChorus(benchmark::State &p_state) {
	Ref<AudioEffectChorus> fx = memnew(AudioEffectChorus);
	run_engine(p_state, fx);
}

void BM_SoxChorus(benchmark::State &p_state) {
	// gain-in gain-out, then per voice: delay ms, decay, speed Hz, depth ms,
	// -s (sine). SoX wants delays above 20 ms; the work does not depend on them.
	run_sox(p_state, "chorus 1 1 25 0.5 0.8 2 -s 30 0.5 1.2 3 -s");
}

void BM_EngineDelay(benchmark::State &p_state) {
	Ref<AudioEffectDelay> fx = memnew(AudioEffectDelay);
	run_engine(p_state, fx);
}

void BM_SoxEchos(benchmark::State &p_state) {
	run_sox(p_state, "echos 1 1 250 0.5 500 0.25");
}

void BM_EnginePhaser(benchmark::State &p_state) {
	Ref<AudioEffectPhaser> fx = memnew(AudioEffectPhaser);
	run_engine(p_state, fx);
}

void BM_SoxPhaser(benchmark::State &p_state) {
	run_sox(p_state, "phaser 0.8 0.74 3 0.4 0.5 -s");
}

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
		ClassDB::register_class<AudioEffectEQInstance>();
		ClassDB::register_class<AudioEffectEQ>();
		ClassDB::register_class<AudioEffectEQ6>();
		ClassDB::register_class<AudioEffectEQ21>();
		ClassDB::register_class<AudioEffectFilterInstance>();
		ClassDB::register_class<AudioEffectFilter>();
		ClassDB::register_class<AudioEffectLowPassFilter>();
		ClassDB::register_class<AudioEffectChorusInstance>();
		ClassDB::register_class<AudioEffectChorus>();
		ClassDB::register_class<AudioEffectDelayInstance>();
		ClassDB::register_class<AudioEffectDelay>();
		ClassDB::register_class<AudioEffectPhaserInstance>();
		ClassDB::register_class<AudioEffectPhaser>();
		ClassDB::register_class<AudioServer>();

		bench_audio::AudioServerScope audio(MIX_RATE);

		make_signal();
		const bool have_wav = write_wav();

		const struct {
			const char *name;
			void (*fn)(benchmark::State &);
			bool sox;
		} benches[] = {
			{ "BM_EngineEQ6", BM_EngineEQ6, false },
			{ "BM_SoxEQ6", BM_SoxEQ6, true },
			{ "BM_EngineEQ21", BM_EngineEQ21, false },
			{ "BM_SoxEQ21", BM_SoxEQ21, true },
			{ "BM_EngineLowPass", BM_EngineLowPass, false },
			{ "BM_SoxLowPass", BM_SoxLowPass, true },
			{ "BM_EngineLowPass24", BM_EngineLowPass24, false },
			{ "BM_SoxLowPass24", BM_SoxLowPass24, true },
			{ "BM_EngineChorus", BM_EngineChorus, false },
			{ "BM_SoxChorus", BM_SoxChorus, true },
			{ "BM_EngineDelay", BM_EngineDelay, false },
			{ "BM_SoxEchos", BM_SoxEchos, true },
			{ "BM_EnginePhaser", BM_EnginePhaser, false },
			{ "BM_SoxPhaser", BM_SoxPhaser, true },
		};
		for (const auto &b : benches) {
			if (b.sox && !have_wav) {
				continue;
			}
			benchmark::RegisterBenchmark(b.name, b.fn)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(0.5);
		}

		result = bench_main::run_benchmarks(argc, argv);

		if (have_wav) {
			std::remove(wav_path.c_str());
		}
	}
	return result;
}
