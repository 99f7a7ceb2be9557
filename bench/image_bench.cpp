// Image operations on a 4096x4096 RGBA8 picture beside libvips doing the same
// work on one thread, its cache off, each result written out to memory.
// Every row reports Mpixel/s of the source picture, in wall time: libvips
// computes on a worker thread. Pin the run to one core (taskset) so that both
// sides get the same single core.
//
// libvips resamples differently (vips_reduce is a separable convolution like
// the engine's scalers; its mipmap chain is vips_shrink by two, a box filter
// like the engine's), so the pairs compare the same amount of work, not
// identical pixels. Trilinear has no libvips counterpart: it is paired with
// the linear kernel, which it uses between two mipmap levels.

#include "bench/bench_main.h"
#include "core/io/image.h"
#include "core/object/class_db_binding.h"
#include "core/string/string_name.h"

#include <benchmark/benchmark.h>
#include <vips/vips.h>

#include <thread>

// ratio: BM_EngineConvertRGBA8ToRGB8 BM_VipsConvertRGBA8ToRGB8
// ratio: BM_EngineConvertRGBA8ToRGBAF BM_VipsConvertRGBA8ToRGBAF
// ratio: BM_EngineResize BM_VipsResize
// ratio: BM_EngineGenerateMipmaps BM_VipsGenerateMipmaps
// ratio: BM_EngineRotate90 BM_VipsRotate90

namespace {

constexpr int SIZE = 4096;
// The size that resize scales to: not a simple fraction of the source.
constexpr int RESIZED = 3000;

const Vector<uint8_t> &source_pixels() {
	static const Vector<uint8_t> data = [] {
		Vector<uint8_t> out;
		out.resize(int64_t(SIZE) * SIZE * 4);
		uint8_t *w = out.ptrw();
		uint32_t state = 1;
		for (int64_t i = 0; i < out.size(); i += 4) {
			// Smooth gradients with some noise, as in real textures.
			const int64_t p = i / 4;
			const int x = int(p % SIZE), y = int(p / SIZE);
			state = state * 1664525u + 1013904223u;
			w[i + 0] = uint8_t((x >> 4) + (state >> 29));
			w[i + 1] = uint8_t((y >> 4) + (state >> 27 & 3));
			w[i + 2] = uint8_t((x + y) >> 5);
			w[i + 3] = uint8_t(255 - ((x * y) >> 16));
		}
		return out;
	}();
	return data;
}

// A new image on the shared pixels: its first change copies them.
Ref<Image> source_image() {
	return Image::create_from_data(SIZE, SIZE, false, Image::FORMAT_RGBA8, source_pixels());
}

void set_rate(benchmark::State &state) {
	state.counters["Mpixel/s"] = benchmark::Counter(double(state.iterations()) * SIZE * SIZE / 1e6, benchmark::Counter::kIsRate);
}

VipsImage *vips_source() {
	static VipsImage *image = [] {
		vips_init("bench_image");
		vips_concurrency_set(1);
		vips_cache_set_max(0);
		return vips_image_new_from_memory(source_pixels().ptr(), size_t(source_pixels().size()), SIZE, SIZE, 4, VIPS_FORMAT_UCHAR);
	}();
	return image;
}

// Computes a libvips result into memory and releases it.
void vips_finish(benchmark::State &state, VipsImage *p_out) {
	if (p_out == nullptr) {
		state.SkipWithError(vips_error_buffer());
		return;
	}
	size_t size = 0;
	void *memory = vips_image_write_to_memory(p_out, &size);
	benchmark::DoNotOptimize(memory);
	g_free(memory);
	g_object_unref(p_out);
}

void BM_EngineConvertRGBA8ToRGB8(benchmark::State &state) {
	for (auto _ : state) {
		Ref<Image> img = source_image();
		img->convert(Image::FORMAT_RGB8);
		benchmark::DoNotOptimize(img->ptr());
	}
	set_rate(state);
}

void BM_VipsConvertRGBA8ToRGB8(benchmark::State &state) {
	VipsImage *in = vips_source();
	for (auto _ : state) {
		VipsImage *out = nullptr;
		vips_extract_band(in, &out, 0, "n", 3, nullptr);
		vips_finish(state, out);
	}
	set_rate(state);
}

void BM_EngineConvertRGBA8ToRGBAF(benchmark::State &state) {
	for (auto _ : state) {
		Ref<Image> img = source_image();
		img->convert(Image::FORMAT_RGBAF);
		benchmark::DoNotOptimize(img->ptr());
	}
	set_rate(state);
}

void BM_VipsConvertRGBA8ToRGBAF(benchmark::State &state) {
	VipsImage *in = vips_source();
	for (auto _ : state) {
		// Scale to 0..1 floats, as the engine's float formats hold.
		VipsImage *out = nullptr;
		vips_linear1(in, &out, 1.0 / 255.0, 0.0, nullptr);
		vips_finish(state, out);
	}
	set_rate(state);
}

void BM_EngineResize(benchmark::State &state) {
	const Image::Interpolation mode = Image::Interpolation(state.range(0));
	for (auto _ : state) {
		Ref<Image> img = source_image();
		img->resize(RESIZED, RESIZED, mode);
		benchmark::DoNotOptimize(img->ptr());
	}
	set_rate(state);
}

void BM_VipsResize(benchmark::State &state) {
	static const VipsKernel kernels[] = { VIPS_KERNEL_NEAREST, VIPS_KERNEL_LINEAR, VIPS_KERNEL_CUBIC, VIPS_KERNEL_LINEAR, VIPS_KERNEL_LANCZOS3 };
	const VipsKernel kernel = kernels[state.range(0)];
	VipsImage *in = vips_source();
	const double shrink = double(SIZE) / RESIZED;
	for (auto _ : state) {
		VipsImage *out = nullptr;
		if (kernel == VIPS_KERNEL_NEAREST) {
			vips_resize(in, &out, 1.0 / shrink, "kernel", kernel, nullptr);
		} else {
			vips_reduce(in, &out, shrink, shrink, "kernel", kernel, nullptr);
		}
		vips_finish(state, out);
	}
	set_rate(state);
}

void BM_EngineGenerateMipmaps(benchmark::State &state) {
	for (auto _ : state) {
		Ref<Image> img = source_image();
		img->generate_mipmaps();
		benchmark::DoNotOptimize(img->ptr());
	}
	set_rate(state);
}

void BM_VipsGenerateMipmaps(benchmark::State &state) {
	VipsImage *in = vips_source();
	for (auto _ : state) {
		// Each level from the one before, down to 1x1.
		VipsImage *level = in;
		g_object_ref(level);
		int size = SIZE;
		while (size > 1) {
			VipsImage *next = nullptr;
			vips_shrink(level, &next, 2.0, 2.0, nullptr);
			g_object_unref(level);
			if (next == nullptr) {
				state.SkipWithError(vips_error_buffer());
				return;
			}
			// Computed into memory, so that the next level reads finished pixels.
			VipsImage *done = vips_image_copy_memory(next);
			g_object_unref(next);
			level = done;
			size /= 2;
		}
		g_object_unref(level);
	}
	set_rate(state);
}

void BM_EngineRotate90(benchmark::State &state) {
	for (auto _ : state) {
		Ref<Image> img = source_image();
		img->rotate_90(CLOCKWISE);
		benchmark::DoNotOptimize(img->ptr());
	}
	set_rate(state);
}

void BM_VipsRotate90(benchmark::State &state) {
	VipsImage *in = vips_source();
	for (auto _ : state) {
		VipsImage *out = nullptr;
		vips_rot(in, &out, VIPS_ANGLE_D90, nullptr);
		vips_finish(state, out);
	}
	set_rate(state);
}

constexpr auto UNIT = benchmark::kMillisecond;

BENCHMARK(BM_EngineConvertRGBA8ToRGB8)->Unit(UNIT)->UseRealTime();
BENCHMARK(BM_VipsConvertRGBA8ToRGB8)->Unit(UNIT)->UseRealTime();
BENCHMARK(BM_EngineConvertRGBA8ToRGBAF)->Unit(UNIT)->UseRealTime();
BENCHMARK(BM_VipsConvertRGBA8ToRGBAF)->Unit(UNIT)->UseRealTime();
// The argument is the interpolation: nearest, bilinear, cubic, trilinear, Lanczos.
BENCHMARK(BM_EngineResize)->DenseRange(0, 4)->Unit(UNIT)->UseRealTime();
BENCHMARK(BM_VipsResize)->DenseRange(0, 4)->Unit(UNIT)->UseRealTime();
BENCHMARK(BM_EngineGenerateMipmaps)->Unit(UNIT)->UseRealTime();
BENCHMARK(BM_VipsGenerateMipmaps)->Unit(UNIT)->UseRealTime();
BENCHMARK(BM_EngineRotate90)->Unit(UNIT)->UseRealTime();
BENCHMARK(BM_VipsRotate90)->Unit(UNIT)->UseRealTime();

} // namespace

int main(int argc, char **argv) {
	std::thread([] {}).join();
	bench_main::CoreScope core;
	ClassDB::register_class<Resource>();
	ClassDB::register_class<Image>();

	const int result = bench_main::run_benchmarks(argc, argv);

	return result;
}
