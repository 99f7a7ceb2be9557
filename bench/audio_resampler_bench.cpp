// The audio resamplers beside libsamplerate and the SoX resampler on equal
// work: stereo float frames, the same rate ratios, the same number of output
// frames per iteration, the source fed as it is consumed.
//
// The engine's resamplers are interpolators: the ring-buffer resampler is
// linear with 13-bit fixed-point positions, the resampled playback a
// four-point cubic (Catmull-Rom) with 16-bit positions. The peers are
// band-limited (sinc) resamplers of higher quality; they run here at their
// fastest settings (SRC_LINEAR and SRC_SINC_FASTEST, soxr's quick and low
// qualities), which is the closest equal footing they offer.
//
// Arguments: the rate pair (0: 22050 -> 48000, 1: 44100 -> 48000,
// 2: 48000 -> 44100, 3: 96000 -> 44100) and the output frames per iteration
// (512, one mix step; 4096).

// ratio: BM_EngineRingResampler BM_PeerSrcLinear
// ratio: BM_EngineRingResampler BM_PeerSrcSincFastest
// ratio: BM_EngineRingResampler BM_PeerSoxrQuick
// ratio: BM_EngineRingResampler BM_PeerSoxrLow
// ratio: BM_EngineResampledPlayback BM_PeerSrcLinear
// ratio: BM_EngineResampledPlayback BM_PeerSrcSincFastest
// ratio: BM_EngineResampledPlayback BM_PeerSoxrQuick
// ratio: BM_EngineResampledPlayback BM_PeerSoxrLow

#include "bench/bench_audio.h"
#include "bench/bench_main.h"
#include "core/object/object.h"
#include "core/os/memory.h"
#include "core/string/string_name.h"
#include "core/variant/variant.h"
#include "servers/audio/audio_rb_resampler.h"
#include "servers/audio/audio_server.h"
#include "servers/audio/audio_stream.h"

#include <benchmark/benchmark.h>
#include <samplerate.h>
#include <soxr.h>

#include <cmath>
#include <vector>

namespace {

struct RatePair {
	int source;
	int target;
};

const RatePair RATE_PAIRS[] = {
	{ 22050, 48000 },
	{ 44100, 48000 },
	{ 48000, 44100 },
	{ 96000, 44100 },
};

// Ten seconds of a stereo source at the highest rate, interleaved.
constexpr int SOURCE_FRAMES = 960000;

const std::vector<float> &source_samples() {
	static std::vector<float> samples = [] {
		std::vector<float> s((size_t)SOURCE_FRAMES * 2);
		for (int i = 0; i < SOURCE_FRAMES; i++) {
			s[2 * i] = std::sin((float)i * 0.031f) * 0.5f;
			s[2 * i + 1] = std::sin((float)i * 0.047f + 1.0f) * 0.5f;
		}
		return s;
	}();
	return samples;
}

// Source frames that p_output frames at p_pair's ratio consume, with a margin.
int source_frames_for(const RatePair &p_pair, int p_output) {
	return (int)std::ceil((double)p_output * p_pair.source / p_pair.target) + 8;
}

// A cursor over the source that wraps before running past its end.
struct SourceCursor {
	int position = 0;
	const float *take(int p_frames) {
		if (position + p_frames > SOURCE_FRAMES) {
			position = 0;
		}
		const float *p = source_samples().data() + (size_t)position * 2;
		position += p_frames;
		return p;
	}
};

void BM_EngineRingResampler(benchmark::State &state) {
	const RatePair pair = RATE_PAIRS[state.range(0)];
	const int frames = (int)state.range(1);
	AudioRBResampler rb;
	rb.setup(2, pair.source, pair.target, 0, 4 * source_frames_for(pair, frames));
	std::vector<AudioFrame> out(frames);
	SourceCursor cursor;
	for (auto _ : state) {
		// The producer keeps the ring filled ahead of the reader.
		while (rb.get_ready_frame_count() < frames + 2) {
			const int chunk = std::min(rb.get_writable_frames(), source_frames_for(pair, frames));
			memcpy(rb.get_write_buffer(), cursor.take(chunk), sizeof(float) * 2 * chunk);
			rb.write(chunk);
		}
		rb.mix(out.data(), frames);
		benchmark::DoNotOptimize(out.data());
	}
	state.SetItemsProcessed(int64_t(state.iterations()) * frames);
}

// A source at its own rate that hands over blocks of the test signal.
class BenchSourcePlayback : public AudioStreamPlaybackResampled {
	OVCLASS(BenchSourcePlayback, AudioStreamPlaybackResampled);

protected:
	static void _bind_methods() {}

public:
	float rate = 44100.0f;
	SourceCursor cursor;

	int mix_resampled(AudioFrame *p_buffer, int p_frames) override {
		memcpy((void *)p_buffer, cursor.take(p_frames), sizeof(AudioFrame) * p_frames);
		return p_frames;
	}
	float get_stream_sampling_rate() const override { return rate; }
	void start(double p_from_pos = 0.0) override { begin_resample(); }
};


void BM_EngineResampledPlayback(benchmark::State &state) {
	const RatePair pair = RATE_PAIRS[state.range(0)];
	const int frames = (int)state.range(1);
	static bench_audio::BenchDriver *driver = memnew(bench_audio::BenchDriver);
	driver->mix_rate = pair.target;
	driver->set_singleton();
	AudioServer *server = AudioServer::get_singleton() ? AudioServer::get_singleton() : memnew(AudioServer);

	Ref<BenchSourcePlayback> playback;
	playback.instantiate();
	playback->rate = (float)pair.source;
	playback->start();
	std::vector<AudioFrame> out(frames);
	for (auto _ : state) {
		playback->mix(out.data(), 1.0f, frames);
		benchmark::DoNotOptimize(out.data());
	}
	state.SetItemsProcessed(int64_t(state.iterations()) * frames);
	(void)server;
}

void run_libsamplerate(benchmark::State &state, int p_converter) {
	const RatePair pair = RATE_PAIRS[state.range(0)];
	const int frames = (int)state.range(1);
	int error = 0;
	SRC_STATE *src = src_new(p_converter, 2, &error);
	if (src == nullptr) {
		state.SkipWithError(src_strerror(error));
		return;
	}
	std::vector<float> out((size_t)frames * 2);
	SourceCursor cursor;
	const int in_frames = source_frames_for(pair, frames);
	SRC_DATA data = {};
	data.src_ratio = (double)pair.target / pair.source;
	data.output_frames = frames;
	data.data_out = out.data();
	int64_t produced = 0;
	for (auto _ : state) {
		data.data_in = cursor.take(in_frames);
		data.input_frames = in_frames;
		src_process(src, &data);
		// What it did not use comes round again next time.
		cursor.position -= in_frames - (int)data.input_frames_used;
		produced += data.output_frames_gen;
		benchmark::DoNotOptimize(out.data());
	}
	state.SetItemsProcessed(int64_t(state.iterations()) * frames);
	// The output per iteration, to show the work equals the engine's.
	state.counters["frames_out"] = (double)produced / (double)state.iterations();
	src_delete(src);
}

void BM_PeerSrcLinear(benchmark::State &state) {
	run_libsamplerate(state, SRC_LINEAR);
}

void BM_PeerSrcSincFastest(benchmark::State &state) {
	run_libsamplerate(state, SRC_SINC_FASTEST);
}

void run_soxr(benchmark::State &state, unsigned long p_quality) {
	const RatePair pair = RATE_PAIRS[state.range(0)];
	const int frames = (int)state.range(1);
	soxr_error_t error = nullptr;
	const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
	const soxr_quality_spec_t quality = soxr_quality_spec(p_quality, 0);
	soxr_t soxr = soxr_create(pair.source, pair.target, 2, &error, &io, &quality, nullptr);
	if (error != nullptr) {
		state.SkipWithError(error);
		return;
	}
	std::vector<float> out((size_t)frames * 2);
	SourceCursor cursor;
	// The input that yields the requested output on average.
	const int in_frames = (int)std::lround((double)frames * pair.source / pair.target);
	int64_t total = 0;
	for (auto _ : state) {
		size_t used = 0;
		size_t produced = 0;
		soxr_process(soxr, cursor.take(in_frames), in_frames, &used, out.data(), frames, &produced);
		cursor.position -= in_frames - (int)used;
		total += (int64_t)produced;
		benchmark::DoNotOptimize(out.data());
	}
	state.SetItemsProcessed(int64_t(state.iterations()) * frames);
	state.counters["frames_out"] = (double)total / (double)state.iterations();
	soxr_delete(soxr);
}

void BM_PeerSoxrQuick(benchmark::State &state) {
	run_soxr(state, SOXR_QQ);
}

void BM_PeerSoxrLow(benchmark::State &state) {
	run_soxr(state, SOXR_LQ);
}

void resampler_args(benchmark::internal::Benchmark *b) {
	for (int pair = 0; pair < 4; pair++) {
		for (int frames : { 512, 4096 }) {
			b->Args({ pair, frames });
		}
	}
}

} // namespace

BENCHMARK(BM_EngineRingResampler)->Apply(resampler_args);
BENCHMARK(BM_EngineResampledPlayback)->Apply(resampler_args);
BENCHMARK(BM_PeerSrcLinear)->Apply(resampler_args);
BENCHMARK(BM_PeerSrcSincFastest)->Apply(resampler_args);
BENCHMARK(BM_PeerSoxrQuick)->Apply(resampler_args);
BENCHMARK(BM_PeerSoxrLow)->Apply(resampler_args);

int main(int argc, char **argv) {
	bench_main::CoreScope core(bench_main::CoreClasses::NONE);
	const int result = bench_main::run_benchmarks(argc, argv);
	if (AudioServer::get_singleton() != nullptr) {
		memdelete(AudioServer::get_singleton());
	}
	return result;
}
