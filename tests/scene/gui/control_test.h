#pragma once

// The fixture shared by the Control tests: a scene tree over a recording
// rendering server, and a control whose own minimum size is settable and
// which records its notifications and signals.

#include "core/object/callable_method_pointer.h"
#include "core/object/message_queue.h"
#include "scene/gui/control.h"
#include "scene/main/scene_tree.h"
#include "scene/main/window.h"
#include "support/recording_rendering_server.h"
#include "support/scene_tree_fixture.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace control_test {

// Hands out distinct RIDs for the objects that canvas items and viewports create.
class GuiRenderingServer : public RecordingRenderingServer {
public:
	uint64_t next_rid = 5000;

	GuiRenderingServer() {
		for (const char *op : { "canvas_item_create", "canvas_create", "viewport_create", "canvas_texture_create" }) {
			replies[op] = [this](const Array &) { return Variant(RID::from_uint64(next_rid++)); };
		}
	}

	std::vector<Array> calls_for(const std::string &p_op, RID p_rid) const {
		std::vector<Array> out;
		for (const Array &args : calls_of(p_op)) {
			if (args.size() > 0 && RID(args[0]) == p_rid) {
				out.push_back(args);
			}
		}
		return out;
	}
	void forget() {
		std::lock_guard<std::recursive_mutex> guard(op_lock);
		op_calls.clear();
	}
};

// A control with a settable own minimum size, recording what happens to it.
class Probe : public Control {
	OVCLASS(Probe, Control);

public:
	Size2 own_minimum;
	mutable int minimum_queries = 0;
	std::vector<int> notes;
	std::vector<std::string> events; // Signals heard and native input, in order.
	std::function<void(Probe *, const Ref<InputEvent> &)> on_gui_input;

	Size2 get_minimum_size() const override {
		minimum_queries++;
		return own_minimum;
	}
	void set_own_minimum(const Size2 &p_size) {
		own_minimum = p_size;
		update_minimum_size();
	}
	void gui_input(const Ref<InputEvent> &p_event) override {
		events.push_back("native_input");
		if (on_gui_input) {
			on_gui_input(this, p_event);
		}
	}
	int count(int p_what) const {
		int n = 0;
		for (int w : notes) {
			n += w == p_what;
		}
		return n;
	}
	void _notification(int p_what) { notes.push_back(p_what); }

	void heard(const String &p_name) { events.push_back(to_std(p_name)); }
	void listen(const char *p_signal) {
		connect(StringName(p_signal), callable_mp(this, &Probe::heard).bind(String(p_signal)));
	}
	void listen_input(const Variant &p_event) { events.push_back("gui_input"); }

	static Probe *make(const char *p_name, Node *p_parent = nullptr) {
		Probe *p = memnew(Probe);
		p->set_name(p_name);
		if (p_parent) {
			p_parent->add_child(p);
		}
		return p;
	}
};

// Frees a node when called, as a script callback may; the argument-free form
// serves signals without arguments.
class NodeFreer : public Object {
	OVCLASS(NodeFreer, Object);

public:
	Node *target = nullptr;
	void free_target(const Variant &p_arg) { free_now(); }
	void free_now() {
		if (target) {
			memdelete(target);
			target = nullptr;
		}
	}
};

// A canvas item that is not a control, with an empty child layout area.
class PlainItem : public CanvasItem {
	OVCLASS(PlainItem, CanvasItem);

public:
	Transform2D get_transform() const override { return Transform2D(); }
};

class ControlTest : public SceneTreeFixture<GuiRenderingServer> {
protected:
	// A root control of the given rectangle directly under the root window.
	Probe *make_root(const char *p_name, const Rect2 &p_rect) {
		Probe *p = Probe::make(p_name, root());
		p->set_position(p_rect.position);
		p->set_size(p_rect.size);
		return p;
	}
};

} // namespace control_test
