#pragma once

// A small fixture for the node's services: a tree whose root has entered, an
// error capture, and a node type that records the notifications it receives.

#include "core/object/class_db_binding.h"
#include "scene/main/node.h"
#include "scene/main/scene_tree.h"
#include "scene/main/window.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Every notification a RecordingNode received, as "name:what", in order.
inline std::vector<std::string> recorded_notifications;

class RecordingNode : public Node {
	OVCLASS(RecordingNode, Node);

public:
	// Notifications not in this list are not recorded.
	static inline std::vector<int> watched;

	void _notification(int p_what) {
		for (int w : watched) {
			if (w == p_what) {
				recorded_notifications.push_back(to_std(String(get_name())) + ":" + std::to_string(p_what));
			}
		}
	}
	// A method the branch-wide calls and the thread-safe calls reach.
	void touch(int p_value) {
		recorded_notifications.push_back(to_std(String(get_name())) + ":touch" + std::to_string(p_value));
	}

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("touch", "value"), &RecordingNode::touch);
	}
};

class NodeServicesTest : public ::testing::Test {
protected:
	ErrorCapture capture;
	SceneTree *tree = nullptr;

	void SetUp() override {
		if (!ClassDB::class_exists("Node")) {
			ClassDB::register_class<Node>();
		}
		if (!ClassDB::class_exists("RecordingNode")) {
			ClassDB::register_class<RecordingNode>();
		}
		Node::_init_node_hrcr_count();
		recorded_notifications.clear();
		RecordingNode::watched.clear();
		tree = memnew(SceneTree);
		tree->initialize();
		capture.clear(); // Only what a test does is checked.
	}
	void TearDown() override {
		tree->finalize();
		memdelete(tree);
	}
	Window *root() { return tree->get_root(); }

	template <typename T = RecordingNode>
	static T *named(const char *p_name, Node *p_parent = nullptr) {
		T *n = memnew(T);
		n->set_name(p_name);
		if (p_parent) {
			p_parent->add_child(n);
		}
		return n;
	}
};
