// Whole-buffer compression through the engine beside the codec libraries
// called directly: the engine's cost is its own bookkeeping on top.

#include "core/io/compression.h"
#include "core/io/fastlz.h"

#include <benchmark/benchmark.h>
#include <zlib.h>
#include <zstd.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

// Text-like data (1 MiB) that every codec compresses.
const std::vector<uint8_t> &input() {
	static std::vector<uint8_t> data = [] {
		static const char *words[] = { "node ", "scene ", "resource ", "transform ", "signal ", "value\n", "= 12.5, ", "[ext_resource] " };
		std::mt19937 rng(1);
		std::vector<uint8_t> out;
		while (out.size() < (1 << 20)) {
			const char *w = words[rng() % 8];
			out.insert(out.end(), w, w + strlen(w));
		}
		out.resize(1 << 20);
		return out;
	}();
	return data;
}

void BM_EngineCompress(benchmark::State &state) {
	const Compression::Mode mode = Compression::Mode(state.range(0));
	const std::vector<uint8_t> &src = input();
	std::vector<uint8_t> dst(Compression::get_max_compressed_buffer_size(src.size(), mode));
	for (auto _ : state) {
		benchmark::DoNotOptimize(Compression::compress(dst.data(), src.data(), src.size(), mode));
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * src.size());
}
BENCHMARK(BM_EngineCompress)->Arg(Compression::MODE_FASTLZ)->Arg(Compression::MODE_DEFLATE)->Arg(Compression::MODE_ZSTD)->Arg(Compression::MODE_GZIP);

void BM_EngineDecompress(benchmark::State &state) {
	const Compression::Mode mode = Compression::Mode(state.range(0));
	const std::vector<uint8_t> &src = input();
	std::vector<uint8_t> packed(Compression::get_max_compressed_buffer_size(src.size(), mode));
	packed.resize(Compression::compress(packed.data(), src.data(), src.size(), mode));
	std::vector<uint8_t> out(src.size());
	for (auto _ : state) {
		benchmark::DoNotOptimize(Compression::decompress(out.data(), out.size(), packed.data(), packed.size(), mode));
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * src.size());
	state.counters["ratio"] = double(src.size()) / packed.size();
}
BENCHMARK(BM_EngineDecompress)->Arg(Compression::MODE_FASTLZ)->Arg(Compression::MODE_DEFLATE)->Arg(Compression::MODE_ZSTD)->Arg(Compression::MODE_GZIP);

void BM_EngineDecompressDynamicGzip(benchmark::State &state) {
	const std::vector<uint8_t> &src = input();
	std::vector<uint8_t> packed(Compression::get_max_compressed_buffer_size(src.size(), Compression::MODE_GZIP));
	packed.resize(Compression::compress(packed.data(), src.data(), src.size(), Compression::MODE_GZIP));
	for (auto _ : state) {
		Vector<uint8_t> out;
		benchmark::DoNotOptimize(Compression::decompress_dynamic(&out, -1, packed.data(), packed.size(), Compression::MODE_GZIP));
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * src.size());
}
BENCHMARK(BM_EngineDecompressDynamicGzip);

void BM_ZlibCompress2(benchmark::State &state) {
	const std::vector<uint8_t> &src = input();
	std::vector<uint8_t> dst(compressBound(src.size()));
	for (auto _ : state) {
		uLongf size = dst.size();
		benchmark::DoNotOptimize(compress2(dst.data(), &size, src.data(), src.size(), Z_DEFAULT_COMPRESSION));
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * src.size());
}
BENCHMARK(BM_ZlibCompress2);

void BM_ZlibUncompress(benchmark::State &state) {
	const std::vector<uint8_t> &src = input();
	std::vector<uint8_t> packed(compressBound(src.size()));
	uLongf size = packed.size();
	compress2(packed.data(), &size, src.data(), src.size(), Z_DEFAULT_COMPRESSION);
	std::vector<uint8_t> out(src.size());
	for (auto _ : state) {
		uLongf out_size = out.size();
		benchmark::DoNotOptimize(uncompress(out.data(), &out_size, packed.data(), size));
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * src.size());
}
BENCHMARK(BM_ZlibUncompress);

void BM_ZstdCompress(benchmark::State &state) {
	const std::vector<uint8_t> &src = input();
	std::vector<uint8_t> dst(ZSTD_compressBound(src.size()));
	for (auto _ : state) {
		benchmark::DoNotOptimize(ZSTD_compress(dst.data(), dst.size(), src.data(), src.size(), 3));
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * src.size());
}
BENCHMARK(BM_ZstdCompress);

void BM_ZstdDecompress(benchmark::State &state) {
	const std::vector<uint8_t> &src = input();
	std::vector<uint8_t> packed(ZSTD_compressBound(src.size()));
	packed.resize(ZSTD_compress(packed.data(), packed.size(), src.data(), src.size(), 3));
	std::vector<uint8_t> out(src.size());
	ZSTD_DCtx *dctx = ZSTD_createDCtx();
	for (auto _ : state) {
		benchmark::DoNotOptimize(ZSTD_decompressDCtx(dctx, out.data(), out.size(), packed.data(), packed.size()));
	}
	ZSTD_freeDCtx(dctx);
	state.SetBytesProcessed(int64_t(state.iterations()) * src.size());
}
BENCHMARK(BM_ZstdDecompress);

} // namespace

BENCHMARK_MAIN();
