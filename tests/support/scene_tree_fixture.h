#pragma once

// A scene tree for one test, over a rendering-server double of the test's
// choice, with the message queue that the tree defers its calls through.
// Each test makes its own and frees it, tree before server.

#include "core/object/message_queue.h"
#include "scene/main/node.h"
#include "scene/main/scene_tree.h"
#include "scene/main/window.h"
#include "test_utils.h"

#include <gtest/gtest.h>

template <class Server>
class SceneTreeFixture : public ::testing::Test {
protected:
	ErrorCapture capture;
	MessageQueue *owned_queue = nullptr;
	Server *rs = nullptr;
	SceneTree *tree = nullptr;

	void SetUp() override {
		if (MessageQueue::get_main_singleton() == nullptr) {
			owned_queue = memnew(MessageQueue);
		}
		Node::_init_node_hrcr_count();
		rs = memnew(Server);
		tree = memnew(SceneTree);
		tree->initialize();
		capture.clear();
	}
	void TearDown() override {
		flush();
		tree->finalize();
		memdelete(tree);
		flush();
		memdelete(rs);
		if (owned_queue) {
			memdelete(owned_queue);
		}
	}

	Window *root() { return tree->get_root(); }
	static void flush() { MessageQueue::get_main_singleton()->flush(); }
};
