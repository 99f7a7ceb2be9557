// The gain, pan, stereo width, distortion, compressor and limiter bus effects
// beside the SoX effects of the same kind (libsox's own effect handlers, fed
// directly, without a file chain): `gain` beside the amplifier, `gain -l`
// (gain with its limiter) beside the limiter, `overdrive` beside the
// distortion's overdrive curve and `compand` beside the compressor.
//
// Every benchmark processes one mix step (512 stereo frames at 48 kHz) of a
// sine sweep per iteration; the items are frames. The engine works on float
// frames, SoX on its 32-bit integer samples (converted once, outside the
// timing). SoX effects that handle one channel run as one instance per
// channel on de-interleaved data, as a SoX chain runs them.

// ratio: BM_EngineAmplify BM_PeerSoxGain
// ratio: BM_EngineLimiter BM_PeerSoxGainLimiter
// ratio: BM_EngineHardLimiter BM_PeerSoxGainLimiter
// ratio: BM_EngineDistortionOverdrive BM_PeerSoxOverdrive
// ratio: BM_EngineCompressor BM_PeerSoxCompand

#include "bench/bench_audio.h"
#include "bench/bench_main.h"
#include "core/os/memory.h"
#include "servers/audio/audio_server.h"
#include "servers/audio/effects/audio_effect_amplify.h"
#include "servers/audio/effects/audio_effect_compressor.h"
#include "servers/audio/effects/audio_effect_distortion.h"
#include "servers/audio/effects/audio_effect_hard_limiter.h"
#include "servers/audio/effects/audio_effect_limiter.h"
#include "servers/audio/effects/audio_effect_panner.h"
#include "servers/audio/effects/audio_effect_stereo_enhance.h"

#include <benchmark/benchmark.h>
#include <sox.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int BLOCK = 512;
constexpr int RATE = 48000;
constexpr int SWEEP_BLOCKS = 64;

// A sweep from 50 Hz to 12 kHz with a rising level, so that the dynamics
// effects both pass and reduce.
const std::vector<AudioFrame> &sweep_frames() {
	static std::vector<AudioFrame> frames = [] {
		const int n = BLOCK * SWEEP_BLOCKS;
		std::vector<AudioFrame> f(n);
		double phase = 0.0;
		for (int i = 0; i < n; i++) {
			const double t = double(i) / n;
			phase += 2.0 * M_PI * (50.0 + 11950.0 * t * t) / RATE;
			const float level = 0.1f + 0.9f * float(t);
			f[i] = AudioFrame(level * (float)sin(phase), level * (float)cos(phase * 0.999));
		}
		return f;
	}();
	return frames;
}


void ensure_server() {
	static bench_audio::BenchDriver *driver = memnew(bench_audio::BenchDriver);
	driver->mix_rate = RATE;
	driver->set_singleton();
	if (!AudioServer::get_singleton()) {
		memnew(AudioServer);
	}
}

void run_engine(benchmark::State &state, const Ref<AudioEffect> &p_effect) {
	ensure_server();
	Ref<AudioEffectInstance> ins = p_effect->instantiate();
	const std::vector<AudioFrame> &in = sweep_frames();
	std::vector<AudioFrame> out(BLOCK);
	int block = 0;
	for (auto _ : state) {
		ins->process(in.data() + block * BLOCK, out.data(), BLOCK);
		benchmark::DoNotOptimize(out.data());
		block = (block + 1) % SWEEP_BLOCKS;
	}
	state.SetItemsProcessed(int64_t(state.iterations()) * BLOCK);
}

void BM_EngineAmplify(benchmark::State &state) {
	Ref<AudioEffectAmplify> fx;
	fx.instantiate();
	fx->set_volume_db(-6.0f);
	run_engine(state, fx);
}

void BM_EnginePanner(benchmark::State &state) {
	Ref<AudioEffectPanner> fx;
	fx.instantiate();
	fx->set_pan(0.4f);
	run_engine(state, fx);
}

void BM_EngineStereoEnhance(benchmark::State &state) {
	Ref<AudioEffectStereoEnhance> fx;
	fx.instantiate();
	fx->set_pan_pullout(1.5f);
	fx->set_time_pullout(10.0f);
	fx->set_surround(0.3f);
	run_engine(state, fx);
}

void BM_EngineDistortionOverdrive(benchmark::State &state) {
	Ref<AudioEffectDistortion> fx;
	fx.instantiate();
	fx->set_mode(AudioEffectDistortion::MODE_OVERDRIVE);
	fx->set_pre_gain(12.0f);
	run_engine(state, fx);
}

void BM_EngineDistortionClip(benchmark::State &state) {
	Ref<AudioEffectDistortion> fx;
	fx.instantiate();
	fx->set_drive(0.5f);
	run_engine(state, fx);
}

void BM_EngineCompressor(benchmark::State &state) {
	Ref<AudioEffectCompressor> fx;
	fx.instantiate();
	fx->set_threshold(-20.0f);
	run_engine(state, fx);
}

void BM_EngineLimiter(benchmark::State &state) {
	Ref<AudioEffectLimiter> fx;
	fx.instantiate();
	fx->set_threshold_db(-6.0f);
	run_engine(state, fx);
}

void BM_EngineHardLimiter(benchmark::State &state) {
	Ref<AudioEffectHardLimiter> fx;
	fx.instantiate();
	fx->set_pre_gain_db(6.0f);
	run_engine(state, fx);
}

// One SoX effect set up as a chain would: started for 48 kHz, one flow for
// both channels where it handles several, else one flow per channel. Flows
// sit side by side in one array, as some effects reach the first flow's
// state from the others.
class SoxPeer {
	sox_effect_t *flows = nullptr;
	size_t flow_count = 0;
	bool multichannel = false;

public:
	bool ok = false;

	SoxPeer(const char *p_name, std::vector<const char *> p_args) {
		static bool initialised = sox_init() == SOX_SUCCESS;
		if (!initialised) {
			return;
		}
		const sox_effect_handler_t *handler = sox_find_effect(p_name);
		if (!handler) {
			return;
		}
		multichannel = (handler->flags & SOX_EFF_MCHAN) != 0;
		sox_effect_t *e = sox_create_effect(handler);
		// libsox puts the effect's name in front of the arguments.
		std::vector<char *> argv;
		for (const char *a : p_args) {
			argv.push_back(const_cast<char *>(a));
		}
		if (sox_effect_options(e, (int)argv.size(), argv.data()) != SOX_SUCCESS) {
			free(e->priv);
			free(e);
			return;
		}
		e->in_signal.rate = RATE;
		e->in_signal.channels = 2;
		e->in_signal.precision = 32;
		e->in_signal.length = SOX_UNKNOWN_LEN;
		e->out_signal = e->in_signal;

		flow_count = multichannel ? 1 : 2;
		flows = (sox_effect_t *)calloc(flow_count, sizeof(sox_effect_t));
		for (size_t f = 0; f < flow_count; f++) {
			flows[f] = *e;
			flows[f].flows = flow_count;
			flows[f].flow = f;
			if (f > 0) {
				flows[f].priv = malloc(handler->priv_size);
				memcpy(flows[f].priv, e->priv, handler->priv_size);
			}
		}
		free(e);
		for (size_t f = 0; f < flow_count; f++) {
			if (flows[f].handler.start(&flows[f]) != SOX_SUCCESS) {
				return;
			}
		}
		ok = true;
	}

	~SoxPeer() {
		for (size_t f = 0; f < flow_count; f++) {
			if (ok && flows[f].handler.stop) {
				flows[f].handler.stop(&flows[f]);
			}
		}
		if (flow_count > 0 && flows[0].handler.kill) {
			flows[0].handler.kill(&flows[0]);
		}
		for (size_t f = 0; f < flow_count; f++) {
			free(flows[f].priv);
		}
		free(flows);
	}

	// Interleaved stereo in, interleaved stereo out, p_frames frames.
	void process(const sox_sample_t *p_in, sox_sample_t *p_out, sox_sample_t *p_scratch, int p_frames) {
		if (multichannel) {
			size_t isamp = (size_t)p_frames * 2;
			size_t osamp = isamp;
			flows[0].handler.flow(&flows[0], p_in, p_out, &isamp, &osamp);
			return;
		}
		// De-interleave, run each channel, interleave again.
		sox_sample_t *l_in = p_scratch;
		sox_sample_t *r_in = p_scratch + p_frames;
		sox_sample_t *l_out = p_scratch + 2 * p_frames;
		sox_sample_t *r_out = p_scratch + 3 * p_frames;
		for (int i = 0; i < p_frames; i++) {
			l_in[i] = p_in[2 * i];
			r_in[i] = p_in[2 * i + 1];
		}
		size_t isamp = p_frames;
		size_t osamp = p_frames;
		flows[0].handler.flow(&flows[0], l_in, l_out, &isamp, &osamp);
		isamp = p_frames;
		osamp = p_frames;
		flows[1].handler.flow(&flows[1], r_in, r_out, &isamp, &osamp);
		for (int i = 0; i < p_frames; i++) {
			p_out[2 * i] = l_out[i];
			p_out[2 * i + 1] = r_out[i];
		}
	}
};

void run_peer(benchmark::State &state, const char *p_name, std::vector<const char *> p_args) {
	SoxPeer peer(p_name, p_args);
	if (!peer.ok) {
		state.SkipWithError("the SoX effect could not be set up");
		return;
	}
	const std::vector<AudioFrame> &frames = sweep_frames();
	std::vector<sox_sample_t> in(frames.size() * 2);
	for (size_t i = 0; i < frames.size(); i++) {
		in[2 * i] = (sox_sample_t)(frames[i].left * 2147483647.0f * 0.999f);
		in[2 * i + 1] = (sox_sample_t)(frames[i].right * 2147483647.0f * 0.999f);
	}
	std::vector<sox_sample_t> out(BLOCK * 2);
	std::vector<sox_sample_t> scratch(BLOCK * 4);
	int block = 0;
	for (auto _ : state) {
		peer.process(in.data() + block * BLOCK * 2, out.data(), scratch.data(), BLOCK);
		benchmark::DoNotOptimize(out.data());
		block = (block + 1) % SWEEP_BLOCKS;
	}
	state.SetItemsProcessed(int64_t(state.iterations()) * BLOCK);
}

void BM_PeerSoxGain(benchmark::State &state) {
	run_peer(state, "gain", { "-6" });
}

void BM_PeerSoxGainLimiter(benchmark::State &state) {
	run_peer(state, "gain", { "-l", "6" });
}

void BM_PeerSoxOverdrive(benchmark::State &state) {
	run_peer(state, "overdrive", { "12", "0" });
}

void BM_PeerSoxCompand(benchmark::State &state) {
	// Attack 20 us, release 250 ms, 4:1 above -20 dB: the compressor's settings.
	run_peer(state, "compand", { "0.00002,0.25", "-20,-20,0,-15" });
}

} // namespace

BENCHMARK(BM_EngineAmplify);
BENCHMARK(BM_EnginePanner);
BENCHMARK(BM_EngineStereoEnhance);
BENCHMARK(BM_EngineDistortionOverdrive);
BENCHMARK(BM_EngineDistortionClip);
BENCHMARK(BM_EngineCompressor);
BENCHMARK(BM_EngineLimiter);
BENCHMARK(BM_EngineHardLimiter);
BENCHMARK(BM_PeerSoxGain);
BENCHMARK(BM_PeerSoxGainLimiter);
BENCHMARK(BM_PeerSoxOverdrive);
BENCHMARK(BM_PeerSoxCompand);

int main(int argc, char **argv) {
	bench_main::CoreScope core(bench_main::CoreClasses::NONE);
	const int result = bench_main::run_benchmarks(argc, argv);
	if (AudioServer::get_singleton() != nullptr) {
		memdelete(AudioServer::get_singleton());
	}
	return result;
}
