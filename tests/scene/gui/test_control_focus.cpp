// Control focus: modes under the recursive behaviour, tree-order traversal
// across root subtrees of a window, directional search and explicit paths.

#include "scene/gui/control.h"

#include "control_test.h"

using namespace control_test;

class ControlFocusTest : public ControlTest {
protected:
	Probe *focusable(const char *p_name, Node *p_parent, Control::FocusMode p_mode = Control::FOCUS_ALL, const Rect2 &p_rect = Rect2(0, 0, 10, 10)) {
		Probe *p = Probe::make(p_name, p_parent);
		p->set_focus_mode(p_mode);
		p->set_position(p_rect.position);
		p->set_size(p_rect.size);
		return p;
	}
};

TEST_F(ControlFocusTest, TreeOrderTraversalWalksRootSubtreesOfTheWindowAndWraps) {
	// Two root subtrees: A holds a1, a2, a3 (click only) and a nested a4 under
	// a3; B holds b1 and a hidden b2 and b3.
	Probe *a = Probe::make("A", root());
	Probe *a1 = focusable("a1", a);
	Probe *a2 = focusable("a2", a);
	Probe *a3 = focusable("a3", a, Control::FOCUS_CLICK);
	Probe *a4 = focusable("a4", a3);
	Probe *b = Probe::make("B", root());
	Probe *b1 = focusable("b1", b);
	Probe *b2 = focusable("b2", b);
	Probe *b3 = focusable("b3", b);
	b2->hide();
	ASSERT_TRUE(a->is_gui_root());
	ASSERT_FALSE(a1->is_gui_root());

	struct Step {
		Control *from;
		Control *next;
		Control *prev;
	};
	const Step steps[] = {
		{ a1, a2, b3 },
		{ a2, a4, a1 },
		{ a4, b1, a2 },
		{ b1, b3, a4 },
		{ b3, a1, b1 },
	};
	for (const Step &s : steps) {
		EXPECT_EQ(s.from->find_next_valid_focus(), s.next) << to_std(s.from->get_name());
		EXPECT_EQ(s.from->find_prev_valid_focus(), s.prev) << to_std(s.from->get_name());
	}

	// A disabled subtree is skipped and reads as FOCUS_NONE; a child that
	// enables itself shields its own subtree.
	a3->set_focus_behavior_recursive(Control::FOCUS_BEHAVIOR_DISABLED);
	EXPECT_EQ(a4->get_focus_mode_with_override(), Control::FOCUS_NONE);
	EXPECT_EQ(a2->find_next_valid_focus(), b1);
	a4->set_focus_behavior_recursive(Control::FOCUS_BEHAVIOR_ENABLED);
	EXPECT_EQ(a4->get_focus_mode_with_override(), Control::FOCUS_ALL);
	EXPECT_EQ(a2->find_next_valid_focus(), a4);
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(ControlFocusTest, TraversalFindsItselfAloneNothingWithoutCandidatesAndHonoursExplicitPaths) {
	Probe *a = Probe::make("A", root());
	Probe *only = focusable("only", a);
	Probe *click = focusable("click", a, Control::FOCUS_CLICK);
	EXPECT_EQ(only->find_next_valid_focus(), only);
	EXPECT_EQ(only->find_prev_valid_focus(), only);
	EXPECT_EQ(click->find_next_valid_focus(), only);

	// An explicit path may land on a click-only control.
	only->set_focus_next(NodePath("../click"));
	EXPECT_EQ(only->find_next_valid_focus(), click);

	only->set_focus_mode(Control::FOCUS_NONE);
	only->set_focus_next(NodePath());
	EXPECT_EQ(click->find_next_valid_focus(), nullptr);

	// A bad explicit path reports and gives nothing.
	capture.clear();
	click->set_focus_next(NodePath("../missing"));
	click->set_focus_previous(NodePath(".."));
	a->set_name("Holder");
	Node *plain = memnew(Node);
	plain->set_name("plain");
	a->add_child(plain);
	click->set_focus_previous(NodePath("../plain"));
	EXPECT_EQ(click->find_next_valid_focus(), nullptr);
	EXPECT_EQ(click->find_prev_valid_focus(), nullptr);
	EXPECT_EQ(count_text(capture, "Next focus node path is invalid: '../missing'."), 1);
	EXPECT_EQ(count_text(capture, "Previous focus node is not a control: 'plain'."), 1);
}

TEST_F(ControlFocusTest, DirectionalSearchPicksTheNearestCandidateBeyondTheFarEdge) {
	Probe *holder = make_root("Holder", Rect2(0, 0, 400, 400));
	// A 3 x 3 grid of 20 x 20 controls, 40 apart, starting at (100, 100).
	Probe *grid[3][3];
	for (int row = 0; row < 3; row++) {
		for (int col = 0; col < 3; col++) {
			const std::string name = "g" + std::to_string(row) + std::to_string(col);
			grid[row][col] = focusable(name.c_str(), holder, Control::FOCUS_ALL, Rect2(100 + col * 40, 100 + row * 40, 20, 20));
		}
	}
	Probe *centre = grid[1][1];
	EXPECT_EQ(centre->find_valid_focus_neighbor(SIDE_LEFT), grid[1][0]);
	EXPECT_EQ(centre->find_valid_focus_neighbor(SIDE_RIGHT), grid[1][2]);
	EXPECT_EQ(centre->find_valid_focus_neighbor(SIDE_TOP), grid[0][1]);
	EXPECT_EQ(centre->find_valid_focus_neighbor(SIDE_BOTTOM), grid[2][1]);
	EXPECT_EQ(grid[1][2]->find_valid_focus_neighbor(SIDE_RIGHT), nullptr);

	// Equal gaps: the candidate better aligned with the direction wins, even
	// when met later.
	Probe *lone = make_root("Lone", Rect2(0, 0, 400, 400));
	Probe *start = focusable("start", lone, Control::FOCUS_ALL, Rect2(0, 0, 20, 20));
	focusable("off_axis", lone, Control::FOCUS_ALL, Rect2(40, 15, 20, 20));
	Probe *aligned = focusable("aligned", lone, Control::FOCUS_ALL, Rect2(40, -10, 20, 20));
	// A control whose far edge only matches the start's is no candidate.
	focusable("flush", lone, Control::FOCUS_ALL, Rect2(5, 40, 15, 20));
	EXPECT_EQ(start->find_valid_focus_neighbor(SIDE_RIGHT), aligned);
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(ControlFocusTest, ExplicitNeighboursAreFollowedThroughUnfocusableTargetsAndCyclesEnd) {
	Probe *holder = make_root("Holder", Rect2(0, 0, 400, 400));
	Probe *start = focusable("start", holder);
	Probe *hidden = focusable("hidden", holder);
	Probe *target = focusable("target", holder);
	hidden->hide();
	start->set_focus_neighbor(SIDE_LEFT, NodePath("../hidden"));
	hidden->set_focus_neighbor(SIDE_LEFT, NodePath("../target"));
	EXPECT_EQ(start->find_valid_focus_neighbor(SIDE_LEFT), target);

	// Two unfocusable controls naming each other: the chain ends with nothing.
	Probe *p = focusable("p", holder, Control::FOCUS_NONE);
	Probe *q = focusable("q", holder, Control::FOCUS_NONE);
	start->set_focus_neighbor(SIDE_TOP, NodePath("../p"));
	p->set_focus_neighbor(SIDE_TOP, NodePath("../q"));
	q->set_focus_neighbor(SIDE_TOP, NodePath("../p"));
	EXPECT_EQ(start->find_valid_focus_neighbor(SIDE_TOP), nullptr);

	start->set_focus_neighbor(SIDE_BOTTOM, NodePath("../nowhere"));
	EXPECT_EQ(start->find_valid_focus_neighbor(SIDE_BOTTOM), nullptr);
	EXPECT_EQ(count_text(capture, "Neighbor focus node path is invalid: '../nowhere'."), 1);
	EXPECT_EQ(start->find_valid_focus_neighbor(Side(5)), nullptr);
	EXPECT_EQ(count_text(capture, "Index (int)p_side = 5 is out of bounds (4 = 4)."), 1);
}

TEST_F(ControlFocusTest, GrabbingFocusNeedsTheTreeAndAFocusMode) {
	Probe *holder = make_root("Holder", Rect2(0, 0, 100, 100));
	Probe *none = focusable("none", holder, Control::FOCUS_NONE);
	Probe *accessible = focusable("accessible", holder, Control::FOCUS_ACCESSIBILITY);
	Probe *outside = Probe::make("outside");

	none->grab_focus();
	accessible->grab_focus();
	outside->grab_focus();
	outside->release_focus();
	EXPECT_FALSE(outside->has_focus());
	EXPECT_FALSE(accessible->can_take_focus());
	EXPECT_EQ(count_text(capture, "This control can't grab focus. Use set_focus_mode() and set_focus_behavior_recursive() to allow a control to get focus."), 1);
	EXPECT_EQ(count_text(capture, "This control can grab focus only when screen reader is active. Use set_focus_mode() and set_focus_behavior_recursive() to allow a control to get focus. Use get_tree().is_accessibility_enabled() to check screen-reader state."), 1);
	EXPECT_EQ(count_text(capture, "Condition \"!is_inside_tree()\" is true."), 2);
	for (const CapturedError &e : capture.errors) {
		if (e.function == "grab_focus" && e.error.rfind("Condition", 0) != 0) {
			EXPECT_EQ(e.type, ERROR_TYPE_WARNING);
		}
	}
	memdelete(outside);
}

TEST_F(ControlFocusTest, TraversalStaysInsideTheWindowOfTheStartingControl) {
	// The root window holds A with a1; a sub-window W, placed to the right,
	// holds C with c1 and c2. Each traversal keeps to its own window.
	Probe *a = make_root("A", Rect2(0, 0, 100, 100));
	Probe *a1 = focusable("a1", a, Control::FOCUS_ALL, Rect2(0, 0, 10, 10));
	Window *w = memnew(Window);
	w->set_name("W");
	root()->add_child(w);
	Probe *c = Probe::make("C", w);
	Probe *c1 = focusable("c1", c, Control::FOCUS_ALL, Rect2(200, 0, 10, 10));
	Probe *c2 = focusable("c2", c, Control::FOCUS_ALL, Rect2(300, 0, 10, 10));
	ASSERT_TRUE(c->is_gui_root());

	EXPECT_EQ(a1->find_next_valid_focus(), a1);
	EXPECT_EQ(a1->find_prev_valid_focus(), a1);
	EXPECT_EQ(c2->find_next_valid_focus(), c1);
	EXPECT_EQ(c1->find_prev_valid_focus(), c2);
	EXPECT_EQ(a1->find_valid_focus_neighbor(SIDE_RIGHT), nullptr);
	EXPECT_EQ(c1->find_valid_focus_neighbor(SIDE_RIGHT), c2);
	EXPECT_EQ(c1->find_valid_focus_neighbor(SIDE_LEFT), nullptr);
}
