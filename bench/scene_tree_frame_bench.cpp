// One frame of the scene tree: a process step over a tree of processing nodes,
// all in the main group or spread over sub-thread groups on the worker pool,
// beside a plain loop of virtual calls over the same objects doing the same
// work.

#include "bench/bench_main.h"
#include "core/object/class_db_binding.h"
#include "core/object/message_queue.h"
#include "core/object/worker_thread_pool.h"
#include "core/os/thread.h"
#include "scene/main/node.h"
#include "scene/main/scene_tree.h"
#include "scene/main/window.h"

#include <benchmark/benchmark.h>

#include <vector>

// ratio: BM_TreeFrame BM_VirtualLoop

namespace {

SceneTree *tree = nullptr;

// A processing node whose work is to count its steps.
class StepNode : public Node {
	OVCLASS(StepNode, Node);

public:
	int64_t steps = 0;

	void _notification(int p_what) {
		if (p_what == NOTIFICATION_PROCESS) {
			tick(0.016);
		}
	}
	virtual void tick(double p_delta) { steps++; }
};

constexpr int SUB_THREAD_GROUPS = 8;
constexpr int CHILDREN_PER_PARENT = 100;

// Builds a branch of `count` processing nodes under the root: parents of 100
// children each, either in the main group or in 8 sub-thread groups.
Node *build_branch(int p_count, bool p_threaded, std::vector<StepNode *> &r_nodes) {
	Node *top = memnew(Node);
	tree->get_root()->add_child(top);
	const int owners = p_threaded ? SUB_THREAD_GROUPS : 1;
	for (int o = 0; o < owners; o++) {
		Node *owner = memnew(Node);
		if (p_threaded) {
			owner->set_process_thread_group(Node::PROCESS_THREAD_GROUP_SUB_THREAD);
		}
		top->add_child(owner);
		const int in_owner = p_count / owners;
		Node *parent = nullptr;
		for (int i = 0; i < in_owner; i++) {
			if (i % CHILDREN_PER_PARENT == 0) {
				parent = memnew(Node);
				owner->add_child(parent);
			}
			StepNode *n = memnew(StepNode);
			parent->add_child(n);
			n->set_process(true);
			r_nodes.push_back(n);
		}
	}
	return top;
}

// One process step of the tree. Arguments: node count, sub-thread groups (1) or the main group (0).
void BM_TreeFrame(benchmark::State &state) {
	std::vector<StepNode *> nodes;
	Node *top = build_branch((int)state.range(0), state.range(1) != 0, nodes);
	tree->process(0.016); // Sorts the lists once.
	for (auto _ : state) {
		tree->process(0.016);
	}
	state.SetItemsProcessed(state.iterations() * nodes.size());
	top->get_parent()->remove_child(top);
	memdelete(top);
}
BENCHMARK(BM_TreeFrame)->Args({ 10000, 0 })->Args({ 100000, 0 })->Args({ 10000, 1 })->Args({ 100000, 1 })->Unit(benchmark::kMicrosecond);

// The floor: one virtual call per node over the same objects, on the calling
// thread. The second argument only pairs the rows with the tree's.
void BM_VirtualLoop(benchmark::State &state) {
	std::vector<StepNode *> nodes;
	Node *top = build_branch((int)state.range(0), state.range(1) != 0, nodes);
	for (auto _ : state) {
		for (StepNode *n : nodes) {
			n->tick(0.016);
		}
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed(state.iterations() * nodes.size());
	top->get_parent()->remove_child(top);
	memdelete(top);
}
BENCHMARK(BM_VirtualLoop)->Args({ 10000, 0 })->Args({ 100000, 0 })->Args({ 10000, 1 })->Args({ 100000, 1 })->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) {
	Thread::claim_main_thread();
	bench_main::CoreScope core;
	Node::_init_node_hrcr_count();
	MessageQueue *queue = memnew(MessageQueue);
	WorkerThreadPool *pool = memnew(WorkerThreadPool);
	pool->init(4);
	tree = memnew(SceneTree);
	tree->initialize();
	const int result = bench_main::run_benchmarks(argc, argv);
	tree->finalize();
	memdelete(tree);
	memdelete(pool);
	memdelete(queue);
	return result;
}
