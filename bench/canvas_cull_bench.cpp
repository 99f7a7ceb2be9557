// Culling 100k canvas items into the drawn item list: a flat canvas of
// scattered sprites, a GUI-like tree of clipping panels, and one y-sorted
// layer, plus recording their drawing commands. The peer is a plain loop over
// the same rectangles (transform, test against the screen, bucket by z), the
// least any cull must do; the canvas cull does that plus modulation, clips,
// notifier, group and repeat bookkeeping.

#include "bench/bench_main.h"
#include "core/math/random_pcg.h"
#include "core/object/object.h"
#include "core/os/os.h"
#include "tests/support/canvas_cull_doubles.h"

#include <benchmark/benchmark.h>

#include <thread>
#include <vector>

// ratio: BM_CanvasCullFlat BM_BruteForceFlat

namespace {

constexpr int ITEM_COUNT = 100000;
const Rect2 SCREEN(0, 0, 1920, 1080);

struct Scene {
	std::vector<Vector2> positions;
	std::vector<Vector2> sizes;
	std::vector<int> z;

	Scene() {
		RandomPCG rng(12345);
		for (int i = 0; i < ITEM_COUNT; i++) {
			positions.push_back(Vector2(rng.randf() * 4000.0f - 1000.0f, rng.randf() * 3000.0f - 1000.0f));
			sizes.push_back(Vector2(8.0f + rng.randf() * 56.0f, 8.0f + rng.randf() * 56.0f));
			z.push_back((int)(rng.rand() % 8) - 4);
		}
	}
};

const Scene &scene() {
	static Scene s;
	return s;
}

struct BenchCanvas {
	CanvasCullHarness h;
	RID canvas;
	std::vector<RID> items;

	BenchCanvas() { canvas = h.canvas(); }
	~BenchCanvas() {
		// Parents before children: freeing a parent orphans its children in
		// one pass, so no child has to be searched for in a long list.
		h.cull->free(canvas);
		for (const RID &item : items) {
			h.cull->free(item);
		}
	}
	size_t cull_once() {
		h.canvas_render.draws.clear();
		return h.render(canvas, SCREEN).size();
	}
};

void BM_CanvasCullFlat(benchmark::State &state) {
	BenchCanvas b;
	const Scene &s = scene();
	for (int i = 0; i < ITEM_COUNT; i++) {
		RID item = b.h.item(b.canvas);
		b.h.cull->canvas_item_set_transform(item, Transform2D(0, s.positions[i]));
		b.h.cull->canvas_item_set_z_index(item, s.z[i]);
		b.h.cull->canvas_item_add_rect(item, Rect2(Vector2(), s.sizes[i]), Color(1, 1, 1));
		b.items.push_back(item);
	}
	size_t drawn = 0;
	for (auto _ : state) {
		drawn = b.cull_once();
		benchmark::DoNotOptimize(drawn);
	}
	state.counters["drawn"] = (double)drawn;
	state.SetItemsProcessed(state.iterations() * ITEM_COUNT);
}
BENCHMARK(BM_CanvasCullFlat)->Unit(benchmark::kMillisecond);

void BM_BruteForceFlat(benchmark::State &state) {
	const Scene &s = scene();
	std::vector<Transform2D> xforms;
	for (int i = 0; i < ITEM_COUNT; i++) {
		xforms.push_back(Transform2D(0, s.positions[i]));
	}
	std::vector<std::vector<int>> levels(8);
	size_t drawn = 0;
	for (auto _ : state) {
		for (std::vector<int> &level : levels) {
			level.clear();
		}
		for (int i = 0; i < ITEM_COUNT; i++) {
			const Rect2 global = xforms[i].xform(Rect2(Vector2(), s.sizes[i]));
			if (SCREEN.intersects(global, true)) {
				levels[s.z[i] + 4].push_back(i);
			}
		}
		drawn = 0;
		for (const std::vector<int> &level : levels) {
			drawn += level.size();
		}
		benchmark::DoNotOptimize(drawn);
	}
	state.counters["drawn"] = (double)drawn;
	state.SetItemsProcessed(state.iterations() * ITEM_COUNT);
}
BENCHMARK(BM_BruteForceFlat)->Unit(benchmark::kMillisecond);

// 1000 clipping panels of 100 labels each, like a large GUI.
void BM_CanvasCullTree(benchmark::State &state) {
	BenchCanvas b;
	const Scene &s = scene();
	for (int p = 0; p < ITEM_COUNT / 100; p++) {
		RID panel = b.h.item(b.canvas);
		b.h.cull->canvas_item_set_transform(panel, Transform2D(0, s.positions[p]));
		b.h.cull->canvas_item_set_clip(panel, true);
		b.h.cull->canvas_item_add_rect(panel, Rect2(0, 0, 200, 300), Color(0.2, 0.2, 0.2));
		b.items.push_back(panel);
		for (int c = 1; c < 100; c++) {
			RID label = b.h.item(panel);
			b.h.cull->canvas_item_set_transform(label, Transform2D(0, Vector2(4, c * 3)));
			b.h.cull->canvas_item_add_rect(label, Rect2(0, 0, 150, 3), Color(1, 1, 1));
			b.items.push_back(label);
		}
	}
	size_t drawn = 0;
	for (auto _ : state) {
		drawn = b.cull_once();
		benchmark::DoNotOptimize(drawn);
	}
	state.counters["drawn"] = (double)drawn;
	state.SetItemsProcessed(state.iterations() * ITEM_COUNT);
}
BENCHMARK(BM_CanvasCullTree)->Unit(benchmark::kMillisecond);

// One y-sorted layer of 100k sprites.
void BM_CanvasCullYSort(benchmark::State &state) {
	BenchCanvas b;
	const Scene &s = scene();
	RID layer = b.h.item(b.canvas);
	b.h.cull->canvas_item_set_sort_children_by_y(layer, true);
	b.items.push_back(layer);
	for (int i = 0; i < ITEM_COUNT; i++) {
		RID item = b.h.item(layer);
		b.h.cull->canvas_item_set_transform(item, Transform2D(0, s.positions[i]));
		b.h.cull->canvas_item_add_rect(item, Rect2(Vector2(), s.sizes[i]), Color(1, 1, 1));
		b.items.push_back(item);
	}
	size_t drawn = 0;
	for (auto _ : state) {
		drawn = b.cull_once();
		benchmark::DoNotOptimize(drawn);
	}
	state.counters["drawn"] = (double)drawn;
	state.SetItemsProcessed(state.iterations() * ITEM_COUNT);
}
BENCHMARK(BM_CanvasCullYSort)->Unit(benchmark::kMillisecond);

// Clearing and redrawing every item: the per-frame cost of a GUI that
// redraws everything (records reuse their blocks).
void BM_CanvasRecordRects(benchmark::State &state) {
	BenchCanvas b;
	const Scene &s = scene();
	for (int i = 0; i < ITEM_COUNT; i++) {
		b.items.push_back(b.h.item(b.canvas));
	}
	for (auto _ : state) {
		for (int i = 0; i < ITEM_COUNT; i++) {
			b.h.cull->canvas_item_clear(b.items[i]);
			b.h.cull->canvas_item_add_rect(b.items[i], Rect2(Vector2(), s.sizes[i]), Color(1, 1, 1));
			b.h.cull->canvas_item_add_texture_rect(b.items[i], Rect2(Vector2(), s.sizes[i]), RID(), false);
		}
	}
	state.SetItemsProcessed(state.iterations() * ITEM_COUNT);
}
BENCHMARK(BM_CanvasRecordRects)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
	std::thread([] {}).join();
	bench_main::CoreScope core(bench_main::CoreClasses::NONE);
	int result = 0;
	{
		OS *os = memnew(OS);
		result = bench_main::run_benchmarks(argc, argv);
		memdelete(os);
	}
	return result;
}
