#pragma once

// A fixture for windows: its own scene tree over a recording display server
// and a recording rendering server, and helpers that reach the callbacks a
// native window hands the display server.

#include "core/object/callable_method_pointer.h"
#include "core/object/class_db_binding.h"
#include "core/object/message_queue.h"
#include "scene/main/scene_tree.h"
#include "scene/main/window.h"
#include "support/recording_display_server.h"
#include "support/recording_rendering_server.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Records the signals it is connected to, by name, in order.
class WindowSignalLog : public Object {
	OVCLASS(WindowSignalLog, Object);

public:
	std::vector<std::string> names;
	std::vector<Variant> args;
	void on(const String &p_name) { names.push_back(to_std(p_name)); }
	void on_arg(const Variant &p_arg, const String &p_name) {
		names.push_back(to_std(p_name));
		args.push_back(p_arg);
	}
	void watch(Object *p_object, const char *p_signal) {
		p_object->connect(p_signal, callable_mp(this, &WindowSignalLog::on).bind(String(p_signal)));
	}
	void watch_arg(Object *p_object, const char *p_signal) {
		p_object->connect(p_signal, callable_mp(this, &WindowSignalLog::on_arg).bind(String(p_signal)));
	}
};

// Records the window notifications that reach it.
class WindowNoteProbe : public Node {
	OVCLASS(WindowNoteProbe, Node);

public:
	std::vector<int> notes;
	void _notification(int p_what) {
		if (p_what >= Node::NOTIFICATION_WM_MOUSE_ENTER && p_what <= Node::NOTIFICATION_WM_POSITION_CHANGED) {
			notes.push_back(p_what);
		}
	}
};

class WindowTest : public ::testing::Test {
protected:
	ErrorCapture capture;
	RecordingRenderingServer *rs = nullptr;
	RecordingDisplayServer *ds = nullptr;
	SceneTree *tree = nullptr;
	MessageQueue *owned_queue = nullptr;
	// The display server's features, by number.
	HashSet<int> features;
	// Ids create_sub_window hands out, counting up from 10.
	int next_window_id = 10;

	void SetUp() override {
		if (!ClassDB::class_exists("DisplayServer")) {
			ClassDB::register_abstract_class<DisplayServer>();
		}
		if (MessageQueue::get_main_singleton() == nullptr) {
			owned_queue = memnew(MessageQueue);
		}
		Node::_init_node_hrcr_count();
		rs = memnew(RecordingRenderingServer);
		uint64_t next_rid = 100;
		rs->replies["viewport_create"] = [next_rid](const Array &) mutable { return Variant(RID::from_uint64(next_rid++)); };
		ds = memnew(RecordingDisplayServer);
		ds->replies["has_feature"] = [this](const Array &p_args) { return Variant(features.has(int(p_args[0]))); };
		ds->replies["create_sub_window"] = [this](const Array &) { return Variant(next_window_id++); };
		ds->reply("window_get_size", Vector2i(800, 600));
		tree = memnew(SceneTree);
		tree->initialize();
		capture.clear();
	}
	void TearDown() override {
		tree->finalize();
		memdelete(tree);
		memdelete(ds);
		memdelete(rs);
		if (owned_queue) {
			memdelete(owned_queue);
		}
	}

	Window *root() const { return tree->get_root(); }

	// The last callable the display server received through p_setter for the
	// native window p_id.
	Callable callback_of(const char *p_setter, int p_id) const {
		Callable found;
		for (const Array &args : ds->calls_of(p_setter)) {
			if (int(args[1]) == p_id) {
				found = args[0];
			}
		}
		return found;
	}
	void send_event(Window *p_window, DisplayServer::WindowEvent p_event) {
		const Callable c = callback_of("window_set_window_event_callback", p_window->get_window_id());
		ASSERT_TRUE(c.is_valid());
		c.call(int(p_event));
	}
	void send_input(Window *p_window, const Ref<InputEvent> &p_event) {
		const Callable c = callback_of("window_set_input_event_callback", p_window->get_window_id());
		ASSERT_TRUE(c.is_valid());
		c.call(Variant(p_event.ptr()));
	}
	// A window below the root, shown or hidden when it enters.
	Window *add_window(const char *p_name, bool p_visible = true, Node *p_parent = nullptr) {
		Window *w = memnew(Window);
		w->set_name(p_name);
		w->set_visible(p_visible);
		(p_parent ? p_parent : root())->add_child(w);
		return w;
	}
	size_t count_calls(const char *p_name) const { return ds->calls_of(p_name).size(); }
};
