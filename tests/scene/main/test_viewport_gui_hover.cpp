// Mouse-over tracking: the order of enter and exit notifications through
// nested controls, chain rebuilds when a mouse filter changes under a still
// mouse, and controls freed inside their own exit callbacks.

#include "scene/main/viewport.h"

#include "core/input/input_event.h"
#include "scene/gui/control_test.h"

using namespace control_test;

namespace {

// A control that writes its hover notifications and signals into a shared log.
class HoverProbe : public Control {
	OVCLASS(HoverProbe, Control);

public:
	std::vector<std::string> *log = nullptr;
	std::function<void(HoverProbe *, const char *)> on_event;

	void record(const char *p_what) {
		log->push_back(to_std(String(get_name())) + ":" + p_what);
		if (on_event) {
			// A copy: the handler may clear on_event or free this control.
			const std::function<void(HoverProbe *, const char *)> handler = on_event;
			handler(this, p_what);
		}
	}
	void _notification(int p_what) {
		switch (p_what) {
			case NOTIFICATION_MOUSE_ENTER:
				record("enter");
				break;
			case NOTIFICATION_MOUSE_EXIT:
				record("exit");
				break;
			case NOTIFICATION_MOUSE_ENTER_SELF:
				record("enter_self");
				break;
			case NOTIFICATION_MOUSE_EXIT_SELF:
				record("exit_self");
				break;
			default:
				break;
		}
	}
	void heard_entered() { record("mouse_entered"); }
	void heard_exited() { record("mouse_exited"); }
};

Ref<InputEventMouseMotion> hover_motion(const Vector2 &p_pos) {
	Ref<InputEventMouseMotion> mm;
	mm.instantiate();
	mm->set_position(p_pos);
	mm->set_global_position(p_pos);
	return mm;
}

} // namespace

class ViewportHoverTest : public ControlTest {
protected:
	std::vector<std::string> log;

	void SetUp() override {
		ControlTest::SetUp();
		root()->set_embedding_subwindows(true);
		root()->set_size(Vector2i(400, 400));
	}

	HoverProbe *probe(const char *p_name, Node *p_parent, const Rect2 &p_rect, Control::MouseFilter p_filter = Control::MOUSE_FILTER_PASS) {
		HoverProbe *p = memnew(HoverProbe);
		p->set_name(p_name);
		p->log = &log;
		p->set_mouse_filter(p_filter);
		p_parent->add_child(p);
		p->set_position(p_rect.position);
		p->set_size(p_rect.size);
		p->connect(StringName("mouse_entered"), callable_mp(p, &HoverProbe::heard_entered));
		p->connect(StringName("mouse_exited"), callable_mp(p, &HoverProbe::heard_exited));
		return p;
	}
	void move(const Vector2 &p_pos) {
		root()->push_input(hover_motion(p_pos));
	}
	std::vector<std::string> take() {
		std::vector<std::string> out;
		out.swap(log);
		return out;
	}
};

TEST_F(ViewportHoverTest, EnterAndExitRunThroughTheChainInOrder) {
	// panel (0,0 200x200) > button (10,10 50x50); stop (100,100 50x50) is a
	// STOP child of panel: its ancestors are not entered through it.
	HoverProbe *panel = probe("panel", root(), Rect2(0, 0, 200, 200));
	HoverProbe *button = probe("button", panel, Rect2(10, 10, 50, 50));
	probe("stop", panel, Rect2(100, 100, 50, 50), Control::MOUSE_FILTER_STOP);
	(void)button;

	struct Step {
		Vector2 pos;
		std::vector<std::string> expected;
	};
	const Step steps[] = {
		// From no control onto a nested one: outermost first, then the hovered one's self enter.
		{ Vector2(20, 20), { "panel:enter", "panel:mouse_entered", "button:enter", "button:mouse_entered", "button:enter_self" } },
		// Within the same control: nothing.
		{ Vector2(25, 25), {} },
		// Child to parent: the child leaves, the parent is only entered itself.
		{ Vector2(80, 20), { "button:exit_self", "button:exit", "button:mouse_exited", "panel:enter_self" } },
		// Parent to a STOP child: the walk stops at the child, so the parent leaves.
		{ Vector2(120, 120), { "panel:exit_self", "panel:exit", "panel:mouse_exited", "stop:enter", "stop:mouse_entered", "stop:enter_self" } },
		// Back to the button: the chain is entered anew, outermost first.
		{ Vector2(20, 20), { "stop:exit_self", "stop:exit", "stop:mouse_exited", "panel:enter", "panel:mouse_entered", "button:enter", "button:mouse_entered", "button:enter_self" } },
		// Out of every control: exits from the innermost outward.
		{ Vector2(300, 300), { "button:exit_self", "button:exit", "button:mouse_exited", "panel:exit", "panel:mouse_exited" } },
	};
	take();
	for (const Step &s : steps) {
		move(s.pos);
		EXPECT_EQ(take(), s.expected) << "at " << s.pos.x << "," << s.pos.y;
	}
	EXPECT_EQ(root()->gui_get_hovered_control(), nullptr);
}

TEST_F(ViewportHoverTest, StopFilterKeepsAncestorsOutAndFilterChangesRebuildTheChain) {
	HoverProbe *outer = probe("outer", root(), Rect2(0, 0, 200, 200));
	HoverProbe *mid = probe("mid", outer, Rect2(0, 0, 100, 100));
	HoverProbe *inner = probe("inner", mid, Rect2(0, 0, 50, 50), Control::MOUSE_FILTER_STOP);
	move(Vector2(10, 10));
	EXPECT_EQ(take(), (std::vector<std::string>{ "inner:enter", "inner:mouse_entered", "inner:enter_self" }));

	// The hovered control turns to PASS: its ancestors are entered without a move.
	inner->set_mouse_filter(Control::MOUSE_FILTER_PASS);
	EXPECT_EQ(take(), (std::vector<std::string>{ "outer:enter", "outer:mouse_entered", "mid:enter", "mid:mouse_entered" }));

	// A parent turns to STOP: the ancestors above it leave.
	mid->set_mouse_filter(Control::MOUSE_FILTER_STOP);
	EXPECT_EQ(take(), (std::vector<std::string>{ "outer:exit", "outer:mouse_exited" }));

	// The hovered control is set to IGNORE: it leaves itself, its parent stays.
	inner->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
	EXPECT_EQ(take(), (std::vector<std::string>{ "inner:exit_self", "inner:exit", "inner:mouse_exited" }));
	EXPECT_EQ(root()->gui_get_hovered_control(), nullptr);
}

TEST_F(ViewportHoverTest, ControlsFreedInsideTheirExitCallbacksAreSkipped) {
	struct Case {
		const char *name;
		const char *freeing; // Which probe frees.
		const char *when; // On which event.
		bool free_parent; // Frees its parent instead of itself.
	};
	const Case cases[] = {
		{ "hovered frees itself on exit_self", "child", "exit_self", false },
		{ "hovered frees itself on exit", "child", "exit", false },
		{ "hovered frees itself on mouse_exited", "child", "mouse_exited", false },
		{ "hovered frees its parent, still in the chain", "child", "mouse_exited", true },
		{ "parent frees itself on exit", "parent", "exit", false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		HoverProbe *parent = probe("parent", root(), Rect2(0, 0, 100, 100));
		HoverProbe *child = probe("child", parent, Rect2(0, 0, 50, 50));
		const ObjectID parent_id = parent->get_instance_id();
		move(Vector2(10, 10));
		HoverProbe *freeing = std::string(c.freeing) == "child" ? child : parent;
		const std::string when = c.when;
		const bool free_parent = c.free_parent;
		freeing->on_event = [when, free_parent](HoverProbe *p, const char *p_what) {
			if (when == p_what) {
				p->on_event = nullptr;
				memdelete(free_parent ? Object::cast_to<Node>(p->get_parent()) : p);
			}
		};
		take();
		move(Vector2(300, 300));
		flush();
		EXPECT_EQ(root()->gui_get_hovered_control(), nullptr);
		// The chain is empty again: entering anew works.
		HoverProbe *fresh = probe("fresh", root(), Rect2(300, 300, 10, 10));
		take();
		move(Vector2(305, 305));
		EXPECT_EQ(take(), (std::vector<std::string>{ "fresh:enter", "fresh:mouse_entered", "fresh:enter_self" }));
		memdelete(fresh);
		if (Object *o = ObjectDB::get_instance(parent_id)) {
			memdelete(Object::cast_to<Node>(o));
		}
		move(Vector2(390, 390));
		take();
	}
}

TEST_F(ViewportHoverTest, LeaveRequestedDuringNotificationsIsDeferred) {
	// A "mouse_exited" handler that hides another hovered control: its leave
	// runs after the current batch, not nested inside it.
	HoverProbe *panel = probe("panel", root(), Rect2(0, 0, 200, 200));
	HoverProbe *button = probe("button", panel, Rect2(0, 0, 50, 50));
	move(Vector2(10, 10));
	button->on_event = [panel](HoverProbe *, const char *p_what) {
		if (std::string(p_what) == "mouse_exited") {
			panel->hide();
		}
	};
	take();
	move(Vector2(100, 10));
	std::vector<std::string> got = take();
	EXPECT_EQ(got, (std::vector<std::string>{ "button:exit_self", "button:exit", "button:mouse_exited", "panel:enter_self" }));
	button->on_event = nullptr;
	flush();
	got = take();
	EXPECT_EQ(got, (std::vector<std::string>{ "panel:exit_self", "panel:exit", "panel:mouse_exited" }));
}

TEST_F(ViewportHoverTest, ScriptNotificationsWarnWhenRepeated) {
	root()->notify_mouse_exited();
	root()->notify_mouse_exited();
	capture.clear();
	root()->notify_mouse_entered();
	EXPECT_EQ(capture.texts().size(), 0u);
	root()->notify_mouse_entered();
	EXPECT_EQ(count_text(capture, "The Viewport was previously notified that the mouse is in its area. There is no need to notify it at this time."), 1);
	capture.clear();
	root()->notify_mouse_exited();
	EXPECT_EQ(capture.texts().size(), 0u);
	root()->notify_mouse_exited();
	EXPECT_EQ(count_text(capture, "The Viewport was previously notified that the mouse has left its area. There is no need to notify it at this time."), 1);
}

TEST_F(ViewportHoverTest, FilterChangedDuringNotificationsRebuildsAtTheNextFrame) {
	HoverProbe *outer = probe("outer", root(), Rect2(0, 0, 100, 100));
	HoverProbe *inner = probe("inner", outer, Rect2(0, 0, 50, 50));
	inner->on_event = [](HoverProbe *p, const char *p_what) {
		if (std::string(p_what) == "enter_self") {
			p->on_event = nullptr;
			p->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
		}
	};
	move(Vector2(10, 10));
	EXPECT_EQ(take(), (std::vector<std::string>{ "outer:enter", "outer:mouse_entered", "inner:enter", "inner:mouse_entered", "inner:enter_self" }));
	tree->process(0.0);
	EXPECT_EQ(take(), (std::vector<std::string>{ "inner:exit_self", "inner:exit", "inner:mouse_exited" }));
	tree->process(0.0);
	EXPECT_TRUE(take().empty()) << "the rebuild runs once";
	(void)outer;
}

TEST_F(ViewportHoverTest, ExitHandlerFreeingTheCommonAncestorAndTheNewControl) {
	// Moving between two children of one panel keeps the panel entered; the
	// old child's exit handler frees the panel, with the new control in it.
	HoverProbe *panel = probe("panel", root(), Rect2(0, 0, 200, 100));
	HoverProbe *left = probe("left", panel, Rect2(0, 0, 50, 50));
	probe("right", panel, Rect2(100, 0, 50, 50));
	const ObjectID panel_id = panel->get_instance_id();
	move(Vector2(10, 10));
	left->on_event = [panel](HoverProbe *p, const char *p_what) {
		if (std::string(p_what) == "exit_self") {
			p->on_event = nullptr;
			memdelete(panel);
		}
	};
	take();
	move(Vector2(110, 10));
	flush();
	EXPECT_EQ(ObjectDB::get_instance(panel_id), nullptr);
	EXPECT_EQ(root()->gui_get_hovered_control(), nullptr);
	HoverProbe *fresh = probe("fresh", root(), Rect2(300, 300, 10, 10));
	take();
	move(Vector2(305, 305));
	EXPECT_EQ(take(), (std::vector<std::string>{ "fresh:enter", "fresh:mouse_entered", "fresh:enter_self" }));
	(void)fresh;
}
