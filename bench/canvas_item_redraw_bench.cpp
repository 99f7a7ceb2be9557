// 10k canvas items redrawing in one frame: each item's redraw request goes
// through the message queue to its draw pass, which clears its previous
// commands and records four new ones (a filled rectangle, a rectangle
// outline, a line and a circle) in the rendering server's canvas items, on
// the dummy renderer. Requests coalesce: ten requests per item and frame
// still give one pass.
//
// Peers, recording the same four shapes per item: Cairo on a fresh
// recording surface per item (Cairo cannot clear a recording surface, so a
// redraw is a new one), and a plain per-item command vector that is cleared
// and refilled, the least any retained drawing must do.

#include "bench/bench_main.h"
#include "bench/bench_scene.h"
#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/os/thread.h"
#include "scene/main/canvas_item.h"
#include "scene/main/scene_tree.h"
#include "scene/main/window.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <vector>

// ratio: BM_CanvasItemRedraw BM_CairoRecordingRedraw
// ratio: BM_CanvasItemRedraw BM_PlainCommandListRedraw

namespace {

SceneTree *tree = nullptr;

Vector2 item_position(int p_index) {
	return Vector2((float)(p_index % 100) * 19.0f, (float)(p_index / 100) * 11.0f);
}

class RedrawBenchItem : public CanvasItem {
	OVCLASS(RedrawBenchItem, CanvasItem);

public:
	static inline int64_t passes = 0;
	Vector2 position;

	Transform2D get_transform() const override { return Transform2D(0, position); }

	void _notification(int p_what) {
		if (p_what == NOTIFICATION_DRAW) {
			passes++;
			draw_rect(Rect2(0, 0, 16, 8), Color(0.2, 0.4, 0.6, 1));
			draw_rect(Rect2(0, 0, 16, 8), Color(1, 1, 1, 1), false, 1.0);
			draw_line(Vector2(0, 0), Vector2(16, 8), Color(1, 0, 0, 1), 2.0);
			draw_circle(Vector2(8, 4), 3, Color(0, 1, 0, 1));
		}
	}
};

// The items of one benchmark, inside the tree for as long as it runs.
struct RedrawBenchScene {
	Node *holder = nullptr;
	std::vector<RedrawBenchItem *> items;

	explicit RedrawBenchScene(int p_count) {
		holder = memnew(Node);
		tree->get_root()->add_child(holder);
		for (int i = 0; i < p_count; i++) {
			RedrawBenchItem *item = memnew(RedrawBenchItem);
			item->position = item_position(i);
			holder->add_child(item);
			items.push_back(item);
		}
		// Entering queues the first pass of every item.
		MessageQueue::get_main_singleton()->flush();
	}
	~RedrawBenchScene() {
		tree->get_root()->remove_child(holder);
		memdelete(holder);
		MessageQueue::get_main_singleton()->flush();
	}
};

void BM_CanvasItemRedraw(benchmark::State &state) {
	RedrawBenchScene scene((int)state.range(0));
	RedrawBenchItem::passes = 0;
	for (auto _ : state) {
		for (RedrawBenchItem *item : scene.items) {
			item->queue_redraw();
		}
		MessageQueue::get_main_singleton()->flush();
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
	state.counters["passes_per_frame"] = (double)RedrawBenchItem::passes / (double)state.iterations();
}
BENCHMARK(BM_CanvasItemRedraw)->Arg(10000)->Unit(benchmark::kMillisecond);

// Ten requests per item and frame: still one pass each.
void BM_CanvasItemRedrawCoalesced(benchmark::State &state) {
	RedrawBenchScene scene((int)state.range(0));
	RedrawBenchItem::passes = 0;
	for (auto _ : state) {
		for (int r = 0; r < 10; r++) {
			for (RedrawBenchItem *item : scene.items) {
				item->queue_redraw();
			}
		}
		MessageQueue::get_main_singleton()->flush();
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
	state.counters["passes_per_frame"] = (double)RedrawBenchItem::passes / (double)state.iterations();
}
BENCHMARK(BM_CanvasItemRedrawCoalesced)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_CairoRecordingRedraw(benchmark::State &state) {
	const int count = (int)state.range(0);
	std::vector<cairo_surface_t *> surfaces(count, nullptr);
	for (auto _ : state) {
		for (int i = 0; i < count; i++) {
			if (surfaces[i]) {
				cairo_surface_destroy(surfaces[i]);
			}
			surfaces[i] = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr);
			cairo_t *cr = cairo_create(surfaces[i]);
			const Vector2 p = item_position(i);
			cairo_translate(cr, p.x, p.y);
			cairo_set_source_rgba(cr, 0.2, 0.4, 0.6, 1);
			cairo_rectangle(cr, 0, 0, 16, 8);
			cairo_fill(cr);
			cairo_set_source_rgba(cr, 1, 1, 1, 1);
			cairo_set_line_width(cr, 1.0);
			cairo_rectangle(cr, 0, 0, 16, 8);
			cairo_stroke(cr);
			cairo_set_source_rgba(cr, 1, 0, 0, 1);
			cairo_set_line_width(cr, 2.0);
			cairo_move_to(cr, 0, 0);
			cairo_line_to(cr, 16, 8);
			cairo_stroke(cr);
			cairo_set_source_rgba(cr, 0, 1, 0, 1);
			cairo_arc(cr, 8, 4, 3, 0, 2 * M_PI);
			cairo_fill(cr);
			cairo_destroy(cr);
		}
	}
	for (cairo_surface_t *surface : surfaces) {
		cairo_surface_destroy(surface);
	}
	state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_CairoRecordingRedraw)->Arg(10000)->Unit(benchmark::kMillisecond);

struct PlainCommand {
	int type;
	float values[8];
	float color[4];
};

void BM_PlainCommandListRedraw(benchmark::State &state) {
	const int count = (int)state.range(0);
	std::vector<std::vector<PlainCommand>> lists(count);
	for (auto _ : state) {
		for (int i = 0; i < count; i++) {
			std::vector<PlainCommand> &list = lists[i];
			list.clear();
			list.push_back({ 0, { 0, 0, 16, 8 }, { 0.2f, 0.4f, 0.6f, 1 } });
			list.push_back({ 1, { 0, 0, 16, 0, 16, 8, 0, 8 }, { 1, 1, 1, 1 } });
			list.push_back({ 2, { 0, 0, 16, 8, 2 }, { 1, 0, 0, 1 } });
			list.push_back({ 3, { 8, 4, 3, 3 }, { 0, 1, 0, 1 } });
			benchmark::DoNotOptimize(list.data());
		}
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_PlainCommandListRedraw)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
	Thread::claim_main_thread();
	bench_main::CoreScope core;
	bench_main::SceneScope scene;
	tree = scene.tree;
	const int result = bench_main::run_benchmarks(argc, argv);
	tree = nullptr;
	return result;
}
