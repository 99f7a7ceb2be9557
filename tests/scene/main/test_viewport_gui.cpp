// The viewport's input pipeline and GUI routing: the order of the stages
// from push_input to the unhandled groups, the mouse capture and held
// buttons, the control under a point, the focus owner, and controls freed
// inside their own input callbacks.

#include "scene/main/viewport.h"

#include "core/input/input_event.h"
#include "core/input/input_map.h"
#include "scene/main/canvas_layer.h"
#include "scene/main/sub_viewport.h"
#include "scene/gui/control_test.h"

using namespace control_test;

namespace {

// A node that logs which input stage reached it and may handle the event.
class StageNode : public Node {
	OVCLASS(StageNode, Node);

public:
	std::vector<std::string> *log = nullptr;
	std::string handle_in; // The stage that marks the event handled.

	void record(const char *p_stage) {
		log->push_back(std::string(p_stage));
		if (handle_in == p_stage) {
			get_viewport()->set_input_as_handled();
		}
	}
	Ref<InputEvent> last_input;
	void input_event(const Ref<InputEvent> &p_event) override {
		last_input = p_event;
		record("input");
	}
	void shortcut_input_event(const Ref<InputEvent> &p_event) override { record("shortcut"); }
	void unhandled_input_event(const Ref<InputEvent> &p_event) override { record("unhandled"); }
	void unhandled_key_input_event(const Ref<InputEvent> &p_event) override { record("unhandled_key"); }
};

Ref<InputEventMouseButton> vp_mouse_button(MouseButton p_button, bool p_pressed, const Vector2 &p_pos) {
	Ref<InputEventMouseButton> mb;
	mb.instantiate();
	mb->set_button_index(p_button);
	mb->set_pressed(p_pressed);
	mb->set_position(p_pos);
	mb->set_global_position(p_pos);
	return mb;
}

Ref<InputEventMouseMotion> vp_mouse_motion(const Vector2 &p_pos) {
	Ref<InputEventMouseMotion> mm;
	mm.instantiate();
	mm->set_position(p_pos);
	mm->set_global_position(p_pos);
	return mm;
}

Ref<InputEventKey> vp_key(Key p_key, bool p_pressed = true) {
	Ref<InputEventKey> k;
	k.instantiate();
	k->set_keycode(p_key);
	k->set_pressed(p_pressed);
	return k;
}

// Records the controls announced by "gui_focus_changed".
class FocusChangeListener : public Object {
	OVCLASS(FocusChangeListener, Object);

public:
	std::vector<Variant> changed;
	void on_changed(const Variant &p_control) { changed.push_back(p_control); }
};

} // namespace

class ViewportGuiTest : public ControlTest {
protected:
	std::vector<std::string> log;

	StageNode *stage_node() {
		StageNode *n = memnew(StageNode);
		n->log = &log;
		root()->add_child(n);
		n->set_process_input(true);
		n->set_process_shortcut_input(true);
		n->set_process_unhandled_input(true);
		n->set_process_unhandled_key_input(true);
		return n;
	}
	// A root control that logs its GUI input into the same log.
	Probe *logged_root(const char *p_name, const Rect2 &p_rect) {
		Probe *p = make_root(p_name, p_rect);
		p->on_gui_input = [this, p_name](Probe *, const Ref<InputEvent> &) { log.push_back(std::string("gui:") + p_name); };
		return p;
	}
};

TEST_F(ViewportGuiTest, PipelineRunsItsStagesInOrderAndStopsWhereTheEventIsHandled) {
	StageNode *n = stage_node();
	Probe *focus = logged_root("focus", Rect2(0, 0, 10, 10));
	focus->set_focus_mode(Control::FOCUS_ALL);
	focus->grab_focus();
	ASSERT_EQ(root()->gui_get_focus_owner(), focus);

	Ref<InputEventJoypadButton> joy;
	joy.instantiate();
	joy->set_button_index(JoyButton::A);
	joy->set_pressed(true);

	struct Case {
		const char *name;
		Ref<InputEvent> event;
		const char *handle_in;
		std::vector<std::string> stages;
	};
	const Case cases[] = {
		// A key passes every stage; the GUI's focus owner sees it after _input.
		{ "key", vp_key(Key::A), "", { "input", "gui:focus", "shortcut", "unhandled_key", "unhandled" } },
		// Motion over no control: no shortcut or unhandled-key stage.
		{ "motion", vp_mouse_motion(Vector2(50, 50)), "", { "input", "unhandled" } },
		// A joypad button reaches the shortcut group but not the key group.
		{ "joypad", joy, "", { "input", "gui:focus", "shortcut", "unhandled" } },
		// Handled in _input: the GUI and later stages never see it.
		{ "key handled in input", vp_key(Key::B), "input", { "input" } },
		// Handled as a shortcut: the key groups are skipped.
		{ "key handled as shortcut", vp_key(Key::C), "shortcut", { "input", "gui:focus", "shortcut" } },
	};
	for (const Case &c : cases) {
		log.clear();
		n->handle_in = c.handle_in;
		root()->push_input(c.event);
		EXPECT_EQ(log, c.stages) << c.name;
	}

	// Disabled input drops events without any stage.
	log.clear();
	n->handle_in = "";
	root()->set_disable_input(true);
	root()->push_input(vp_key(Key::A));
	EXPECT_TRUE(log.empty());
	root()->set_disable_input(false);
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(ViewportGuiTest, MouseCaptureHoldsUntilEveryButtonIsReleased) {
	Probe *a = logged_root("a", Rect2(0, 0, 50, 50));
	logged_root("b", Rect2(100, 0, 50, 50));
	std::vector<Vector2> a_positions;
	a->on_gui_input = [&](Probe *, const Ref<InputEvent> &p_event) {
		log.push_back("gui:a");
		if (const InputEventMouse *m = Object::cast_to<InputEventMouse>(p_event.ptr())) {
			a_positions.push_back(m->get_position());
		}
	};

	// Press on a, move and release over b: a gets all three, in its own
	// coordinates.
	root()->push_input(vp_mouse_button(MouseButton::LEFT, true, Vector2(10, 10)));
	root()->push_input(vp_mouse_motion(Vector2(120, 10)));
	root()->push_input(vp_mouse_button(MouseButton::LEFT, false, Vector2(120, 10)));
	EXPECT_EQ(log, (std::vector<std::string>{ "gui:a", "gui:a", "gui:a" }));
	ASSERT_EQ(a_positions.size(), 3u);
	EXPECT_EQ(a_positions[2], Vector2(120, 10));

	// Left down on a, right down on b, left up: the capture stays on a until
	// the right button is released too.
	log.clear();
	root()->push_input(vp_mouse_button(MouseButton::LEFT, true, Vector2(10, 10)));
	root()->push_input(vp_mouse_button(MouseButton::RIGHT, true, Vector2(110, 10)));
	root()->push_input(vp_mouse_button(MouseButton::LEFT, false, Vector2(110, 10)));
	root()->push_input(vp_mouse_button(MouseButton::RIGHT, false, Vector2(110, 10)));
	EXPECT_EQ(log, (std::vector<std::string>{ "gui:a", "gui:a", "gui:a", "gui:a" }));

	// A press with the capture released goes to the control under it.
	log.clear();
	root()->push_input(vp_mouse_button(MouseButton::LEFT, true, Vector2(110, 10)));
	root()->push_input(vp_mouse_button(MouseButton::LEFT, false, Vector2(110, 10)));
	EXPECT_EQ(log, (std::vector<std::string>{ "gui:b", "gui:b" }));
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(ViewportGuiTest, ReleaseHandledInInputStillClearsTheHeldButton) {
	StageNode *n = stage_node();
	logged_root("a", Rect2(0, 0, 50, 50));
	logged_root("b", Rect2(100, 0, 50, 50));

	root()->push_input(vp_mouse_button(MouseButton::LEFT, true, Vector2(10, 10)));
	n->handle_in = "input";
	root()->push_input(vp_mouse_button(MouseButton::LEFT, false, Vector2(10, 10)));
	n->handle_in = "";
	// Had the left button stayed held, this right press would stay with a.
	log.clear();
	root()->push_input(vp_mouse_button(MouseButton::RIGHT, true, Vector2(110, 10)));
	EXPECT_EQ(log, (std::vector<std::string>{ "input", "gui:b" }));
}

TEST_F(ViewportGuiTest, ControlUnderPointFollowsDrawOrderClippingAndFilters) {
	Probe *back = make_root("back", Rect2(0, 0, 100, 100));
	Probe *front = make_root("front", Rect2(50, 0, 100, 100));
	Probe *clip = make_root("clip", Rect2(0, 200, 20, 20));
	clip->set_clip_contents(true);
	Probe *outside = Probe::make("outside", clip);
	outside->set_position(Vector2(30, 0));
	outside->set_size(Vector2(20, 20));
	Probe *inner = Probe::make("inner", back);
	inner->set_position(Vector2(10, 10));
	inner->set_size(Vector2(10, 10));
	Probe *ignored = make_root("ignored", Rect2(0, 300, 50, 50));
	ignored->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
	Probe *under = make_root("under", Rect2(0, 300, 10, 10));
	root()->move_child(under, 0);

	struct Case {
		Vector2 point;
		Control *expected;
	};
	const Case cases[] = {
		{ Vector2(60, 10), front }, // Drawn later wins.
		{ Vector2(10, 50), back },
		{ Vector2(15, 15), inner }, // A child before its parent.
		{ Vector2(35, 205), nullptr }, // Clipped away by its parent.
		{ Vector2(5, 205), clip },
		{ Vector2(5, 305), under }, // Through an ignoring control.
		{ Vector2(30, 330), nullptr },
		{ Vector2(500, 500), nullptr },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(root()->gui_find_control(c.point), c.expected) << c.point.x << "," << c.point.y;
	}
	// A hidden control is not found.
	front->hide();
	EXPECT_EQ(root()->gui_find_control(Vector2(60, 10)), back);
}

TEST_F(ViewportGuiTest, FocusOwnerChangesAndIsDroppedWhenHidden) {
	Probe *a = make_root("a", Rect2(0, 0, 10, 10));
	Probe *b = make_root("b", Rect2(20, 0, 10, 10));
	a->set_focus_mode(Control::FOCUS_ALL);
	b->set_focus_mode(Control::FOCUS_ALL);
	FocusChangeListener listener;
	root()->connect("gui_focus_changed", callable_mp(&listener, &FocusChangeListener::on_changed));

	a->grab_focus();
	EXPECT_EQ(root()->gui_get_focus_owner(), a);
	EXPECT_TRUE(a->has_focus());
	EXPECT_EQ(a->count(Control::NOTIFICATION_FOCUS_ENTER), 1);
	b->grab_focus();
	EXPECT_EQ(root()->gui_get_focus_owner(), b);
	EXPECT_EQ(a->count(Control::NOTIFICATION_FOCUS_EXIT), 1);
	EXPECT_EQ(listener.changed.size(), 2u);

	// Hiding the owner drops the focus with an exit notification.
	b->hide();
	EXPECT_EQ(root()->gui_get_focus_owner(), nullptr);
	EXPECT_EQ(b->count(Control::NOTIFICATION_FOCUS_EXIT), 1);

	// Leaving the tree drops it too.
	a->grab_focus();
	root()->remove_child(a);
	EXPECT_EQ(root()->gui_get_focus_owner(), nullptr);
	memdelete(a);
	root()->disconnect("gui_focus_changed", callable_mp(&listener, &FocusChangeListener::on_changed));
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(ViewportGuiTest, HidingTheCaptureSendsAGeneratedRelease) {
	Probe *a = make_root("a", Rect2(0, 0, 50, 50));
	std::vector<int> devices;
	std::vector<bool> pressed;
	a->on_gui_input = [&](Probe *, const Ref<InputEvent> &p_event) {
		if (const InputEventMouseButton *mb = Object::cast_to<InputEventMouseButton>(p_event.ptr())) {
			devices.push_back(mb->get_device());
			pressed.push_back(mb->is_pressed());
		}
	};
	root()->push_input(vp_mouse_button(MouseButton::LEFT, true, Vector2(10, 10)));
	// The press was handled; the generated release reaches the control's own
	// handler only once the handled flag was cleared by a later event.
	root()->push_input(vp_key(Key::A));
	a->hide();
	ASSERT_EQ(devices.size(), 2u);
	EXPECT_EQ(devices[1], InputEvent::DEVICE_ID_GENERATED);
	EXPECT_FALSE(pressed[1]);
	// The capture is gone: a later release reaches nobody.
	a->show();
	root()->push_input(vp_mouse_button(MouseButton::LEFT, false, Vector2(10, 10)));
	EXPECT_EQ(devices.size(), 2u);
}

// Each case frees a control from inside its own input callback; the
// routing must not touch it afterwards (run under the asan preset).
TEST_F(ViewportGuiTest, ControlsFreedInsideTheirCallbacksAreNotTouchedAgain) {
	struct Case {
		const char *name;
		std::function<void()> run;
	};
	const Case cases[] = {
		{ "capture frees itself on press", [this] {
			 Probe *a = this->make_root("a", Rect2(0, 0, 50, 50));
			 a->on_gui_input = [](Probe *p, const Ref<InputEvent> &) { memdelete(p); };
			 this->root()->push_input(vp_mouse_button(MouseButton::LEFT, true, Vector2(10, 10)));
			 this->root()->push_input(vp_mouse_motion(Vector2(20, 20)));
			 this->root()->push_input(vp_mouse_button(MouseButton::LEFT, false, Vector2(10, 10)));
		 } },
		{ "child frees its passing parent", [this] {
			 Probe *parent = this->make_root("parent", Rect2(0, 0, 50, 50));
			 Probe *child = Probe::make("child", parent);
			 child->set_size(Vector2(20, 20));
			 child->set_mouse_filter(Control::MOUSE_FILTER_PASS);
			 child->on_gui_input = [parent](Probe *, const Ref<InputEvent> &) { memdelete(parent); };
			 this->root()->push_input(vp_mouse_button(MouseButton::LEFT, true, Vector2(5, 5)));
			 this->root()->push_input(vp_mouse_button(MouseButton::LEFT, false, Vector2(5, 5)));
		 } },
		{ "focus owner frees itself on a key", [this] {
			 Probe *a = this->make_root("a", Rect2(0, 0, 50, 50));
			 a->set_focus_mode(Control::FOCUS_ALL);
			 a->grab_focus();
			 a->on_gui_input = [](Probe *p, const Ref<InputEvent> &) { memdelete(p); };
			 this->root()->push_input(vp_key(Key::TAB));
			 EXPECT_EQ(this->root()->gui_get_focus_owner(), nullptr);
		 } },
		{ "click focus requester freed before the deferred call", [this] {
			 Probe *a = this->make_root("a", Rect2(0, 0, 50, 50));
			 this->make_root("b", Rect2(100, 0, 50, 50));
			 this->root()->push_input(vp_mouse_button(MouseButton::LEFT, true, Vector2(10, 10)));
			 a->grab_click_focus();
			 memdelete(a);
			 flush();
			 this->root()->push_input(vp_mouse_button(MouseButton::LEFT, false, Vector2(10, 10)));
		 } },
		{ "click focus hands the capture over, the old capture frees itself on its release", [this] {
			 Probe *a = this->make_root("a", Rect2(0, 0, 50, 50));
			 Probe *b = this->make_root("b", Rect2(100, 0, 50, 50));
			 std::vector<bool> b_pressed;
			 b->on_gui_input = [&b_pressed](Probe *, const Ref<InputEvent> &p_event) {
				 if (const InputEventMouseButton *mb = Object::cast_to<InputEventMouseButton>(p_event.ptr())) {
					 b_pressed.push_back(mb->is_pressed());
				 }
			 };
			 this->root()->push_input(vp_mouse_button(MouseButton::LEFT, true, Vector2(10, 10)));
			 // A later unhandled event clears the press's handled flag, so the
			 // generated events reach the controls' own handlers.
			 this->root()->push_input(vp_key(Key::A));
			 a->on_gui_input = [](Probe *p, const Ref<InputEvent> &) { memdelete(p); };
			 b->grab_click_focus();
			 flush();
			 flush();
			 // The capture moved to b, which receives the release.
			 this->root()->push_input(vp_mouse_button(MouseButton::LEFT, false, Vector2(10, 10)));
			 EXPECT_EQ(b_pressed, (std::vector<bool>{ true, false }));
		 } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		c.run();
		flush();
		// The viewport still routes: a fresh control receives a click.
		Probe *fresh = make_root("fresh", Rect2(300, 300, 10, 10));
		int seen = 0;
		fresh->on_gui_input = [&seen](Probe *, const Ref<InputEvent> &) { seen++; };
		root()->push_input(vp_mouse_button(MouseButton::LEFT, true, Vector2(305, 305)));
		root()->push_input(vp_mouse_button(MouseButton::LEFT, false, Vector2(305, 305)));
		EXPECT_EQ(seen, 2);
		memdelete(fresh);
		for (int i = root()->get_child_count() - 1; i >= 0; i--) {
			if (Probe *p = Object::cast_to<Probe>(root()->get_child(i))) {
				memdelete(p);
			}
		}
	}
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(ViewportGuiTest, NestedViewportsShareTheHandledFlagAndTakeEventsIntoTheirOwnCoordinates) {
	SubViewport *sv = memnew(SubViewport);
	root()->add_child(sv);
	StageNode *n = memnew(StageNode);
	n->log = &log;
	sv->add_child(n);
	n->set_process_input(true);

	// Without its own flag the sub-viewport reads and writes the window's.
	sv->set_handle_input_locally(false);
	root()->push_input(vp_key(Key::A));
	EXPECT_FALSE(sv->is_input_handled());
	sv->set_input_as_handled();
	EXPECT_TRUE(root()->is_input_handled());
	sv->push_input(vp_key(Key::A)); // Clears the window's flag too.
	EXPECT_FALSE(root()->is_input_handled());
	root()->set_input_as_handled();
	EXPECT_TRUE(sv->is_input_handled());

	// With its own flag they are apart.
	sv->set_handle_input_locally(true);
	sv->set_input_as_handled();
	root()->push_input(vp_key(Key::A));
	EXPECT_FALSE(root()->is_input_handled());
	EXPECT_TRUE(sv->is_input_handled());

	// Mouse events become local, position and global position alike, unless
	// the caller says they already are; the pushed event keeps its values.
	sv->set_global_canvas_transform(Transform2D(0, Vector2(10, 20)));
	Ref<InputEventMouseMotion> mm = vp_mouse_motion(Vector2(15, 25));
	sv->push_input(mm);
	const InputEventMouse *local = Object::cast_to<InputEventMouse>(n->last_input.ptr());
	ASSERT_NE(local, nullptr);
	EXPECT_EQ(local->get_position(), Vector2(5, 5));
	EXPECT_EQ(local->get_global_position(), Vector2(5, 5));
	EXPECT_EQ(mm->get_position(), Vector2(15, 25));
	sv->push_input(mm, true);
	EXPECT_EQ(Object::cast_to<InputEventMouse>(n->last_input.ptr())->get_position(), Vector2(15, 25));

	// Outside the tree nothing is pushed, and the refusal is reported.
	root()->remove_child(sv);
	capture.clear();
	log.clear();
	sv->push_input(vp_key(Key::A));
	EXPECT_TRUE(log.empty());
	EXPECT_EQ(capture.errors.size(), 1u);
	memdelete(sv);
}

TEST_F(ViewportGuiTest, FocusActionsMoveTheFocusFromTheOwnerOrTheFirstControl) {
	InputMap *owned_map = InputMap::get_singleton() ? nullptr : memnew(InputMap);
	InputMap *map = InputMap::get_singleton();
	const StringName next("ui_focus_next");
	const bool had_action = map->has_action(next);
	if (!had_action) {
		map->add_action(next);
	}
	Ref<InputEventKey> tab = vp_key(Key::TAB);
	map->action_add_event(next, tab);

	Probe *a = make_root("a", Rect2(0, 0, 10, 10));
	Probe *b = make_root("b", Rect2(20, 0, 10, 10));
	a->set_focus_mode(Control::FOCUS_ALL);
	b->set_focus_mode(Control::FOCUS_ALL);

	// No owner: the search starts at the first control child of the window.
	root()->push_input(vp_key(Key::TAB));
	EXPECT_EQ(root()->gui_get_focus_owner(), b);
	EXPECT_TRUE(root()->is_input_handled());
	root()->push_input(vp_key(Key::TAB));
	EXPECT_EQ(root()->gui_get_focus_owner(), a);
	// A release reaches the owner but never moves the focus.
	root()->push_input(vp_key(Key::TAB, false));
	EXPECT_EQ(root()->gui_get_focus_owner(), a);
	// An owner that handles the key keeps the focus.
	a->on_gui_input = [](Probe *p, const Ref<InputEvent> &) { p->accept_event(); };
	root()->push_input(vp_key(Key::TAB));
	EXPECT_EQ(root()->gui_get_focus_owner(), a);

	map->action_erase_event(next, tab);
	if (!had_action) {
		map->erase_action(next);
	}
	if (owned_map) {
		memdelete(owned_map);
	}
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(ViewportGuiTest, RootsOnAHigherCanvasLayerAreSearchedFirst) {
	CanvasLayer *layer = memnew(CanvasLayer);
	layer->set_layer(1);
	root()->add_child(layer);
	Probe *raised = Probe::make("raised", layer);
	raised->set_size(Vector2(50, 50));
	Probe *later = make_root("later", Rect2(0, 0, 50, 50));
	// Later in the tree, but on layer 0.
	EXPECT_EQ(root()->gui_find_control(Vector2(10, 10)), raised);
	// The layer drops below: tree order decides again.
	layer->set_layer(-1);
	root()->gui_set_root_order_dirty();
	EXPECT_EQ(root()->gui_find_control(Vector2(10, 10)), later);
	memdelete(later);
	memdelete(layer);
}

TEST_F(ViewportGuiTest, PickingQueuesUnhandledPointerEventsOnlyWhileEnabled) {
	root()->set_physics_object_picking(true);
	EXPECT_TRUE(root()->is_in_group("_picking_viewports"));
	root()->push_input(vp_mouse_motion(Vector2(400, 400)));
	EXPECT_TRUE(root()->is_input_handled()); // Queued for picking.
	root()->push_input(vp_key(Key::A));
	EXPECT_FALSE(root()->is_input_handled()); // Keys are never queued.

	root()->set_physics_object_picking(false);
	EXPECT_FALSE(root()->is_in_group("_picking_viewports"));
	root()->push_input(vp_mouse_motion(Vector2(400, 400)));
	EXPECT_FALSE(root()->is_input_handled());
}

TEST_F(ViewportGuiTest, MotionOverAControlThatIsFreedLeavesNoStaleTarget) {
	root()->notification(Node::NOTIFICATION_VP_MOUSE_ENTER);
	Probe *a = make_root("a", Rect2(0, 0, 50, 50));
	int motions = 0;
	a->on_gui_input = [&motions](Probe *p, const Ref<InputEvent> &) {
		motions++;
		memdelete(p);
	};
	// The first motion makes a the tooltip target and frees it inside its
	// callback; the next motion must not reach it.
	root()->push_input(vp_mouse_motion(Vector2(10, 10)));
	root()->push_input(vp_mouse_motion(Vector2(12, 10)));
	EXPECT_EQ(motions, 1);
	Probe *b = make_root("b", Rect2(0, 0, 50, 50));
	root()->push_input(vp_mouse_motion(Vector2(20, 10)));
	memdelete(b);
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(ViewportGuiTest, DisablingInputReleasesTheCaptureAndDropsLaterEvents) {
	Probe *a = make_root("a", Rect2(0, 0, 50, 50));
	std::vector<std::pair<int, bool>> buttons; // Device and pressed state.
	a->on_gui_input = [&buttons](Probe *, const Ref<InputEvent> &p_event) {
		if (const InputEventMouseButton *mb = Object::cast_to<InputEventMouseButton>(p_event.ptr())) {
			buttons.emplace_back(mb->get_device(), mb->is_pressed());
		}
	};
	root()->push_input(vp_mouse_button(MouseButton::LEFT, true, Vector2(10, 10)));
	root()->push_input(vp_mouse_button(MouseButton::RIGHT, true, Vector2(10, 10)));
	root()->push_input(vp_key(Key::A)); // Clears the handled flag of the presses.
	root()->set_disable_input(true);
	// One generated release per held button, left first.
	ASSERT_EQ(buttons.size(), 4u);
	EXPECT_EQ(buttons[2], std::make_pair(InputEvent::DEVICE_ID_GENERATED, false));
	EXPECT_EQ(buttons[3], std::make_pair(InputEvent::DEVICE_ID_GENERATED, false));
	root()->push_input(vp_mouse_button(MouseButton::LEFT, true, Vector2(10, 10)));
	EXPECT_EQ(buttons.size(), 4u);
	root()->set_disable_input(false);
	root()->push_input(vp_mouse_button(MouseButton::LEFT, true, Vector2(10, 10)));
	EXPECT_EQ(buttons.size(), 5u);
	EXPECT_TRUE(capture.errors.empty());
}
