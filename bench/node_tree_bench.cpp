// The node tree: adding and removing many children, resolving deep paths, and
// sending a notification through a large tree.

#include "bench/bench_main.h"
#include "core/object/class_db_binding.h"
#include "core/os/thread.h"
#include "scene/main/node.h"
#include "scene/main/scene_tree.h"
#include "scene/main/window.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

SceneTree *tree = nullptr;

// Counts the notifications it receives.
class CountingNode : public Node {
	OVCLASS(CountingNode, Node);

public:
	static inline int64_t received = 0;
	void _notification(int p_what) {
		if (p_what == 5000) {
			received++;
		}
	}
};

// Adds N children to one parent (generated names on the fast path), then
// removes them all; the parent is detached or inside the tree.
void BM_AddRemoveChildren(benchmark::State &state) {
	const int count = (int)state.range(0);
	const bool in_tree = state.range(1) != 0;
	Node *parent = memnew(Node);
	if (in_tree) {
		tree->get_root()->add_child(parent);
	}
	std::vector<Node *> nodes(count);
	for (Node *&n : nodes) {
		n = memnew(Node);
	}
	for (auto _ : state) {
		for (Node *n : nodes) {
			parent->add_child(n);
		}
		for (int i = count - 1; i >= 0; i--) {
			parent->remove_child(nodes[i]);
		}
	}
	state.SetItemsProcessed(state.iterations() * count);
	for (Node *n : nodes) {
		memdelete(n);
	}
	memdelete(parent);
}
BENCHMARK(BM_AddRemoveChildren)->Args({ 100000, 0 })->Args({ 100000, 1 })->Unit(benchmark::kMillisecond);

// Resolves a relative path through a chain of the given depth, each level
// among 8 siblings.
void BM_GetNodeDeepPath(benchmark::State &state) {
	const int depth = (int)state.range(0);
	Node *top = memnew(Node);
	top->set_name("top");
	tree->get_root()->add_child(top);
	Node *current = top;
	Vector<StringName> names;
	for (int d = 0; d < depth; d++) {
		Node *next = nullptr;
		for (int s = 0; s < 8; s++) {
			Node *n = memnew(Node);
			n->set_name(vformat("n%d_%d", d, s));
			current->add_child(n);
			if (s == 5) {
				next = n;
			}
		}
		names.push_back(next->get_name());
		current = next;
	}
	const NodePath path(names, false);
	for (auto _ : state) {
		benchmark::DoNotOptimize(top->get_node(path));
	}
	if (top->get_node(path) != current) {
		state.SkipWithError("wrong node");
	}
	state.SetItemsProcessed(state.iterations() * depth);
	memdelete(top);
}
BENCHMARK(BM_GetNodeDeepPath)->Arg(8)->Arg(64)->Arg(512);

// Sends one notification to every node of a tree of N nodes, ten children
// per node.
void BM_PropagateNotification(benchmark::State &state) {
	const int count = (int)state.range(0);
	Node *top = memnew(CountingNode);
	tree->get_root()->add_child(top);
	std::vector<Node *> all{ top };
	for (size_t i = 0; all.size() < (size_t)count; i++) {
		for (int c = 0; c < 10 && all.size() < (size_t)count; c++) {
			Node *n = memnew(CountingNode);
			all[i]->add_child(n);
			all.push_back(n);
		}
	}
	CountingNode::received = 0;
	for (auto _ : state) {
		top->propagate_notification(5000);
	}
	if (CountingNode::received != (int64_t)state.iterations() * count) {
		state.SkipWithError("wrong count");
	}
	state.SetItemsProcessed(state.iterations() * count);
	memdelete(top);
}
BENCHMARK(BM_PropagateNotification)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) {
	Thread::claim_main_thread();
	bench_main::CoreScope core;
	Node::_init_node_hrcr_count();
	tree = memnew(SceneTree);
	tree->initialize();
	const int result = bench_main::run_benchmarks(argc, argv);
	tree->finalize();
	memdelete(tree);
	return result;
}
