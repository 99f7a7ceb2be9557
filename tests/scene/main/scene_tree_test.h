#pragma once

// A fixture for the scene tree's frame steps and groups: its own tree, main
// message queue and worker pool, and a node type that records, from any
// thread, what reaches it.

#include "core/object/callable_method_pointer.h"
#include "core/object/class_db_binding.h"
#include "core/object/message_queue.h"
#include "core/object/worker_thread_pool.h"
#include "core/os/mutex.h"
#include "core/os/thread.h"
#include "scene/main/node.h"
#include "scene/main/scene_tree.h"
#include "scene/main/window.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// One thing that reached a probe: what, on which thread, and the thread-group
// owner the calling thread was processing.
struct TreeProbeEvent {
	std::string what;
	Thread::ID thread = 0;
	Node *group_owner = nullptr;
};

class TreeProbe : public Node {
	OVCLASS(TreeProbe, Node);

public:
	static inline BinaryMutex events_mutex;
	static inline std::vector<TreeProbeEvent> events;

	// The entry the probe links into the tree's transform notify list.
	SelfList<Node> transform_entry{ this };
	// Run inside the probe's first NOTIFICATION_PROCESS (or physics process).
	std::function<void(TreeProbe *)> on_process;
	std::function<void(TreeProbe *)> on_physics_process;
	// Run inside every NOTIFICATION_PROCESS.
	std::function<void(TreeProbe *)> every_process;
	// Times the probe links itself again when told its transform changed.
	int relink_on_transform = 0;
	// Run when the probe is told its transform changed.
	std::function<void(TreeProbe *)> on_transform;

	static void record(const std::string &p_what) {
		MutexLock lock(events_mutex);
		events.push_back({ p_what, Thread::get_caller_id(), Node::get_current_process_thread_group() });
	}
	static std::vector<std::string> whats() {
		MutexLock lock(events_mutex);
		std::vector<std::string> out;
		for (const TreeProbeEvent &e : events) {
			out.push_back(e.what);
		}
		return out;
	}
	static void clear() {
		MutexLock lock(events_mutex);
		events.clear();
	}
	std::string name_std() const { return to_std(String(get_name())); }

	void _notification(int p_what) {
		switch (p_what) {
			case NOTIFICATION_PROCESS:
				record(name_std() + ":process");
				if (every_process) {
					every_process(this);
				}
				if (on_process) {
					std::function<void(TreeProbe *)> f = on_process;
					on_process = nullptr;
					f(this);
				}
				break;
			case NOTIFICATION_INTERNAL_PROCESS:
				record(name_std() + ":internal_process");
				break;
			case NOTIFICATION_PHYSICS_PROCESS:
				record(name_std() + ":physics_process");
				if (on_physics_process) {
					std::function<void(TreeProbe *)> f = on_physics_process;
					on_physics_process = nullptr;
					f(this);
				}
				break;
			case NOTIFICATION_INTERNAL_PHYSICS_PROCESS:
				record(name_std() + ":internal_physics_process");
				break;
			case 2000:
				record(name_std() + ":transform_changed");
				if (on_transform) {
					on_transform(this);
				}
				if (relink_on_transform > 0) {
					relink_on_transform--;
					get_tree()->transform_notify_link(&transform_entry);
				}
				break;
			case NOTIFICATION_EXIT_TREE:
				get_tree()->transform_notify_unlink(&transform_entry);
				break;
			case 2009:
			case 2011:
			case 2017:
			case 2018:
				record(name_std() + ":" + std::to_string(p_what));
				break;
			case NOTIFICATION_PREDELETE:
				record(name_std() + ":predelete");
				break;
			default:
				break;
		}
	}

	// Run by `hit` after it records.
	std::function<void(TreeProbe *)> on_hit;
	// Whether the probe marks input as handled when it receives it.
	bool handles_input = false;

	void hit(int p_value) {
		record(name_std() + ":hit" + std::to_string(p_value));
		if (on_hit) {
			on_hit(this);
		}
	}
	void input_event(const Ref<InputEvent> &p_event) override {
		record(name_std() + ":input");
		if (handles_input) {
			get_viewport()->set_input_as_handled();
		}
	}
	void unhandled_input_event(const Ref<InputEvent> &p_event) override { record(name_std() + ":unhandled_input"); }
	void unhandled_key_input_event(const Ref<InputEvent> &p_event) override { record(name_std() + ":unhandled_key_input"); }
	void shortcut_input_event(const Ref<InputEvent> &p_event) override { record(name_std() + ":shortcut_input"); }
	void hit_none() { record(name_std() + ":hit"); }
	void _process_picking() { record(name_std() + ":picking"); }
	void frame_signal() { record(name_std() + ":frame_signal"); }
	// A timer's timeout: recorded, and the probe asks for another transform notice.
	void timeout_relink() {
		record(name_std() + ":timeout");
		get_tree()->transform_notify_link(&transform_entry);
	}
	void set_mark(int p_value) { record(name_std() + ":mark" + std::to_string(p_value)); }
	int get_mark() const { return 0; }


protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("hit", "value"), &TreeProbe::hit);
		ClassDB::bind_method(D_METHOD("hit_none"), &TreeProbe::hit_none);
		ClassDB::bind_method(D_METHOD("_process_picking"), &TreeProbe::_process_picking);
		ClassDB::bind_method(D_METHOD("set_mark", "value"), &TreeProbe::set_mark);
		ClassDB::bind_method(D_METHOD("get_mark"), &TreeProbe::get_mark);
		ADD_PROPERTY(PropertyInfo(Variant::INT, "mark"), "set_mark", "get_mark");
	}
};

class SceneTreeTest : public ::testing::Test {
protected:
	ErrorCapture capture;
	SceneTree *tree = nullptr;
	MessageQueue *owned_queue = nullptr;
	WorkerThreadPool *pool = nullptr;

	// Worker threads for sub-thread groups; 0 runs the test without a pool.
	virtual int worker_threads() const { return 0; }

	void SetUp() override {
		if (!ClassDB::class_exists("Node")) {
			ClassDB::register_class<Node>();
		}
		if (!ClassDB::class_exists("TreeProbe")) {
			ClassDB::register_class<TreeProbe>();
		}
		if (!ClassDB::class_exists("SceneTreeTimer")) {
			ClassDB::register_class<SceneTreeTimer>();
		}
		if (MessageQueue::get_main_singleton() == nullptr) {
			owned_queue = memnew(MessageQueue);
		}
		if (worker_threads() > 0 && WorkerThreadPool::get_singleton() == nullptr) {
			pool = memnew(WorkerThreadPool);
			pool->init(worker_threads());
		}
		Node::_init_node_hrcr_count();
		TreeProbe::clear();
		tree = memnew(SceneTree);
		tree->initialize();
		capture.clear();
	}
	void TearDown() override {
		tree->finalize();
		memdelete(tree);
		MessageQueue::get_main_singleton()->flush();
		if (pool) {
			memdelete(pool);
		}
		if (owned_queue) {
			memdelete(owned_queue);
		}
		TreeProbe::clear();
	}
	Window *root() { return tree->get_root(); }

	static TreeProbe *probe(const char *p_name, Node *p_parent = nullptr) {
		TreeProbe *n = memnew(TreeProbe);
		n->set_name(p_name);
		if (p_parent) {
			p_parent->add_child(n);
		}
		return n;
	}
};
