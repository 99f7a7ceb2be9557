// Control input: the effective mouse filter under recursive behaviours, the
// point test, event delivery (including a control freed by its own signal),
// accepting events, cursor shapes and the shortcut context.

#include "scene/gui/control.h"

#include "control_test.h"
#include "scene/main/viewport.h"

using namespace control_test;

namespace {

Ref<InputEventMouseButton> control_click_event(int p_device = 0) {
	Ref<InputEventMouseButton> ev;
	ev.instantiate();
	ev->set_button_index(MouseButton::LEFT);
	ev->set_pressed(true);
	ev->set_device(p_device);
	return ev;
}

} // namespace

class ControlInputTest : public ControlTest {};

TEST_F(ControlInputTest, EffectiveMouseFilterFollowsTheRecursiveBehaviour) {
	struct Case {
		Control::MouseBehaviorRecursive parent;
		Control::MouseBehaviorRecursive child;
		Control::MouseFilter grandchild_expected;
		Control::MouseFilter child_expected;
	};
	const Case cases[] = {
		{ Control::MOUSE_BEHAVIOR_INHERITED, Control::MOUSE_BEHAVIOR_INHERITED, Control::MOUSE_FILTER_STOP, Control::MOUSE_FILTER_PASS },
		{ Control::MOUSE_BEHAVIOR_DISABLED, Control::MOUSE_BEHAVIOR_INHERITED, Control::MOUSE_FILTER_IGNORE, Control::MOUSE_FILTER_IGNORE },
		{ Control::MOUSE_BEHAVIOR_DISABLED, Control::MOUSE_BEHAVIOR_ENABLED, Control::MOUSE_FILTER_STOP, Control::MOUSE_FILTER_PASS },
		{ Control::MOUSE_BEHAVIOR_ENABLED, Control::MOUSE_BEHAVIOR_DISABLED, Control::MOUSE_FILTER_IGNORE, Control::MOUSE_FILTER_IGNORE },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << int(c.parent) << " " << int(c.child));
		// Set before and after the children are attached: both must agree.
		for (bool before : { false, true }) {
			Probe *parent = make_root("Parent", Rect2(0, 0, 100, 100));
			Probe *child = memnew(Probe);
			Probe *grandchild = memnew(Probe);
			child->set_mouse_filter(Control::MOUSE_FILTER_PASS);
			if (before) {
				parent->set_mouse_behavior_recursive(c.parent);
				child->set_mouse_behavior_recursive(c.child);
			}
			child->add_child(grandchild);
			parent->add_child(child);
			if (!before) {
				parent->set_mouse_behavior_recursive(c.parent);
				child->set_mouse_behavior_recursive(c.child);
			}
			EXPECT_EQ(child->get_mouse_filter_with_override(), c.child_expected);
			EXPECT_EQ(grandchild->get_mouse_filter_with_override(), c.grandchild_expected);
			EXPECT_EQ(grandchild->get_mouse_filter(), Control::MOUSE_FILTER_STOP);
			memdelete(parent);
		}
	}
}

TEST_F(ControlInputTest, PointTestCoversTheSizeWithoutTheFarEdges) {
	Probe *c = make_root("C", Rect2(5, 5, 20, 10));
	EXPECT_TRUE(c->has_point(Point2(0, 0)));
	EXPECT_TRUE(c->has_point(Point2(19.9f, 9.9f)));
	EXPECT_FALSE(c->has_point(Point2(20, 5)));
	EXPECT_FALSE(c->has_point(Point2(5, 10)));
	EXPECT_FALSE(c->has_point(Point2(-0.1f, 0)));
}

TEST_F(ControlInputTest, DeliveryRunsTheSignalThenTheHandlerAndGeneratedEventsSkipTheSignal) {
	Probe *c = make_root("C", Rect2(0, 0, 20, 20));
	c->connect("gui_input", callable_mp(c, &Probe::listen_input));

	c->_dispatch_gui_input(control_click_event());
	EXPECT_EQ(c->events, std::vector<std::string>({ "gui_input", "native_input" }));

	c->events.clear();
	c->_dispatch_gui_input(control_click_event(InputEvent::DEVICE_ID_GENERATED));
	EXPECT_EQ(c->events, std::vector<std::string>({ "native_input" }));

	// An event accepted by a signal listener reaches no handler.
	c->events.clear();
	c->on_gui_input = nullptr;
	Probe *acceptor = Probe::make("Acceptor", root());
	c->connect("gui_input", callable_mp(static_cast<Control *>(acceptor), &Control::accept_event).unbind(1));
	c->_dispatch_gui_input(control_click_event());
	EXPECT_TRUE(root()->is_input_handled());
	EXPECT_EQ(c->events, std::vector<std::string>({ "gui_input" }));
}

TEST_F(ControlInputTest, AControlFreedByItsInputSignalIsNotTouchedAgain) {
	Probe *c = make_root("C", Rect2(0, 0, 20, 20));
	NodeFreer *freer = memnew(NodeFreer);
	freer->target = c;
	c->connect("gui_input", callable_mp(freer, &NodeFreer::free_target));
	const ObjectID id = c->get_instance_id();

	c->_dispatch_gui_input(control_click_event());
	EXPECT_EQ(ObjectDB::get_instance(id), nullptr);
	EXPECT_EQ(root()->get_child_count(), 0);
	memdelete(freer);
}

TEST_F(ControlInputTest, ShortcutContextIsHeldByIdAndReadsNullOnceFreed) {
	Probe *c = make_root("C", Rect2(0, 0, 20, 20));
	EXPECT_TRUE(c->focus_owner_in_shortcut_context());

	Node *context = memnew(Node);
	root()->add_child(context);
	c->set_shortcut_context(context);
	EXPECT_EQ(c->get_shortcut_context(), context);
	// No control holds focus, so none is inside the context.
	EXPECT_FALSE(c->focus_owner_in_shortcut_context());

	memdelete(context);
	EXPECT_EQ(c->get_shortcut_context(), nullptr);
	EXPECT_FALSE(c->focus_owner_in_shortcut_context());
	c->set_shortcut_context(nullptr);
	EXPECT_TRUE(c->focus_owner_in_shortcut_context());
}

TEST_F(ControlInputTest, SettersRefuseValuesOutsideTheirEnumerations) {
	Probe *c = make_root("C", Rect2(0, 0, 20, 20));
	capture.clear();
	c->set_mouse_filter(Control::MouseFilter(3));
	c->set_mouse_behavior_recursive(Control::MouseBehaviorRecursive(-1));
	c->set_default_cursor_shape(Control::CURSOR_MAX);
	c->set_focus_mode(Control::FocusMode(4));
	c->set_focus_behavior_recursive(Control::FocusBehaviorRecursive(3));
	EXPECT_EQ(c->get_mouse_filter(), Control::MOUSE_FILTER_STOP);
	EXPECT_EQ(c->get_mouse_behavior_recursive(), Control::MOUSE_BEHAVIOR_INHERITED);
	EXPECT_EQ(c->get_default_cursor_shape(), Control::CURSOR_ARROW);
	const std::vector<std::string> expected = {
		"Index p_filter = 3 is out of bounds (3 = 3).",
		"Index p_mouse_behavior_recursive = -1 is out of bounds (3 = 3).",
		"Index int(p_shape) = 17 is out of bounds (CURSOR_MAX = 17).",
		"Index (int)p_focus_mode = 4 is out of bounds (4 = 4).",
		"Index (int)p_focus_behavior_recursive = 3 is out of bounds (3 = 3).",
	};
	EXPECT_EQ(capture.texts(), expected);

	c->set_default_cursor_shape(Control::CURSOR_IBEAM);
	EXPECT_EQ(c->get_cursor_shape(Point2(3, 3)), Control::CURSOR_IBEAM);
}
