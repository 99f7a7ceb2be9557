// 10k mouse motions routed through a GUI of 1,000 controls: each motion
// enters the root window's push_input, is taken into local coordinates,
// passes the _input stage, is routed to the control under the pointer
// (the search walks the root controls and their children from the top)
// and the unhandled stages, on the dummy renderer.
//
// The floor, as no library offers this walk: a plain recursive hit test over
// a std::vector tree of the same shape, which finds the same leaf for each
// motion and calls one handler on it.

#include "bench/bench_main.h"
#include "bench/bench_scene.h"
#include "core/input/input_event.h"
#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/os/thread.h"
#include "scene/gui/control.h"
#include "scene/main/scene_tree.h"
#include "scene/main/window.h"

#include <benchmark/benchmark.h>

#include <vector>

// ratio: BM_GuiRouteMouseMotion BM_PlainTreeHitTestMotion

namespace {

SceneTree *tree = nullptr;

constexpr int GROUPS = 10; // Panels, each a root control.
constexpr int PER_GROUP = 99; // Leaves per panel: 10 + 990 = 1,000 controls.
constexpr int MOTIONS = 10000;

Vector2 motion_position(int p_index) {
	// Sweeps the panels' area, 1000 x 400.
	return Vector2((float)((p_index * 37) % 1000), (float)((p_index * 13) % 400));
}

class RoutingBenchLeaf : public Control {
	OVCLASS(RoutingBenchLeaf, Control);

public:
	static inline int64_t received = 0;
	void gui_input(const Ref<InputEvent> &p_event) override { received++; }
};

struct RoutingBenchScene {
	std::vector<Control *> panels;

	RoutingBenchScene() {
		// Ten panels of 100 x 400 side by side, each with a grid of 99
		// leaves of 10 x 40 (9 columns of 11 rows would not fit; 11 x 9).
		for (int g = 0; g < GROUPS; g++) {
			Control *panel = memnew(Control);
			panel->set_mouse_filter(Control::MOUSE_FILTER_PASS);
			tree->get_root()->add_child(panel);
			panel->set_position(Vector2((float)(g * 100), 0));
			panel->set_size(Vector2(100, 400));
			for (int i = 0; i < PER_GROUP; i++) {
				RoutingBenchLeaf *leaf = memnew(RoutingBenchLeaf);
				panel->add_child(leaf);
				leaf->set_position(Vector2((float)((i % 9) * 11), (float)((i / 9) * 36)));
				leaf->set_size(Vector2(10, 34));
			}
			panels.push_back(panel);
		}
		tree->get_root()->notification(Node::NOTIFICATION_VP_MOUSE_ENTER);
		MessageQueue::get_main_singleton()->flush();
	}
	~RoutingBenchScene() {
		for (Control *panel : panels) {
			memdelete(panel);
		}
		MessageQueue::get_main_singleton()->flush();
	}
};

void BM_GuiRouteMouseMotion(benchmark::State &state) {
	RoutingBenchScene scene;
	std::vector<Ref<InputEventMouseMotion>> motions;
	for (int i = 0; i < MOTIONS; i++) {
		Ref<InputEventMouseMotion> mm;
		mm.instantiate();
		mm->set_position(motion_position(i));
		mm->set_global_position(motion_position(i));
		motions.push_back(mm);
	}
	Window *root = tree->get_root();
	RoutingBenchLeaf::received = 0;
	for (auto _ : state) {
		for (const Ref<InputEventMouseMotion> &mm : motions) {
			root->push_input(mm);
		}
	}
	state.SetItemsProcessed(state.iterations() * MOTIONS);
	state.counters["delivered_per_motion"] = (double)RoutingBenchLeaf::received / (double)(state.iterations() * MOTIONS);
}
BENCHMARK(BM_GuiRouteMouseMotion)->Unit(benchmark::kMillisecond);

struct PlainNode {
	float x, y, w, h;
	std::vector<PlainNode> children;
	int64_t *counter = nullptr;
};

const PlainNode *plain_hit(const PlainNode &p_node, float p_x, float p_y) {
	const float lx = p_x - p_node.x;
	const float ly = p_y - p_node.y;
	for (size_t i = p_node.children.size(); i-- > 0;) {
		if (const PlainNode *hit = plain_hit(p_node.children[i], lx, ly)) {
			return hit;
		}
	}
	if (lx >= 0 && ly >= 0 && lx < p_node.w && ly < p_node.h) {
		return &p_node;
	}
	return nullptr;
}

void BM_PlainTreeHitTestMotion(benchmark::State &state) {
	int64_t received = 0;
	std::vector<PlainNode> roots;
	for (int g = 0; g < GROUPS; g++) {
		PlainNode panel{ (float)(g * 100), 0, 100, 400, {}, nullptr };
		for (int i = 0; i < PER_GROUP; i++) {
			panel.children.push_back(PlainNode{ (float)((i % 9) * 11), (float)((i / 9) * 36), 10, 34, {}, &received });
		}
		roots.push_back(std::move(panel));
	}
	for (auto _ : state) {
		for (int m = 0; m < MOTIONS; m++) {
			const Vector2 p = motion_position(m);
			for (size_t r = roots.size(); r-- > 0;) {
				if (const PlainNode *hit = plain_hit(roots[r], p.x, p.y)) {
					if (hit->counter) {
						(*hit->counter)++;
					}
					break;
				}
			}
		}
		benchmark::ClobberMemory();
	}
	benchmark::DoNotOptimize(received);
	state.SetItemsProcessed(state.iterations() * MOTIONS);
}
BENCHMARK(BM_PlainTreeHitTestMotion)->Unit(benchmark::kMillisecond);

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
