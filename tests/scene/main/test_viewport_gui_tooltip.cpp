// GUI tooltips: the text walk up the controls, the delay before the popup
// shows, its placement next to the anchor inside the visible rectangle, and
// taking it down again.

#include "scene/main/viewport.h"

#include "core/config/engine.h"
#include "core/input/input_event.h"
#include "scene/gui/control_test.h"

using namespace control_test;

namespace {

// A control whose custom tooltip is a control of a fixed minimum size.
class CustomTipControl : public Control {
	OVCLASS(CustomTipControl, Control);

public:
	Size2 tip_size;
	bool tip_hidden = false;
	mutable int made = 0;

	Control *make_custom_tooltip(const String &p_text) const override {
		made++;
		Probe *tip = Probe::make("tip");
		tip->own_minimum = tip_size;
		if (tip_hidden) {
			tip->hide();
		}
		return tip;
	}
};

Ref<InputEventMouseMotion> tip_motion(const Vector2 &p_pos) {
	Ref<InputEventMouseMotion> mm;
	mm.instantiate();
	mm->set_position(p_pos);
	mm->set_global_position(p_pos);
	return mm;
}

// The tooltip popup: the one Window child of the owning control.
Window *tooltip_popup(Node *p_owner) {
	for (int i = 0; i < p_owner->get_child_count(true); i++) {
		if (Window *w = Object::cast_to<Window>(p_owner->get_child(i, true))) {
			return w;
		}
	}
	return nullptr;
}

} // namespace

class ViewportTooltipTest : public ControlTest {
protected:
	Engine *own_engine = nullptr;

	void SetUp() override {
		if (Engine::get_singleton() == nullptr) {
			own_engine = memnew(Engine);
		}
		ControlTest::SetUp();
		root()->set_embedding_subwindows(true);
		root()->set_size(Vector2i(400, 300));
	}
	void TearDown() override {
		Engine::get_singleton()->process_step.set(0.0);
		ControlTest::TearDown();
		if (own_engine) {
			memdelete(own_engine);
		}
	}
	void move(const Vector2 &p_pos) { root()->push_input(tip_motion(p_pos)); }
	// One frame of the given length; the tooltip timer ignores the time scale
	// and counts the frame's unscaled step.
	void advance(double p_seconds) {
		Engine::get_singleton()->process_step.set(p_seconds);
		tree->process(p_seconds);
	}
	CustomTipControl *tip_control(const Rect2 &p_rect, const Size2 &p_tip_size) {
		CustomTipControl *c = memnew(CustomTipControl);
		root()->add_child(c);
		c->set_position(p_rect.position);
		c->set_size(p_rect.size);
		c->set_tooltip_text("tip");
		c->tip_size = p_tip_size;
		return c;
	}
};

TEST_F(ViewportTooltipTest, TextWalksUpToTheFirstControlWithATooltip) {
	Probe *outer = make_root("outer", Rect2(0, 0, 200, 200));
	outer->set_tooltip_text("outer tip");
	struct Case {
		const char *name;
		Control::MouseFilter filter;
		bool top_level;
		const char *own_tip;
		const char *expected;
	};
	const Case cases[] = {
		{ "passes to the container", Control::MOUSE_FILTER_PASS, false, "", "outer tip" },
		{ "own text first", Control::MOUSE_FILTER_PASS, false, "inner tip", "inner tip" },
		{ "a stopping control ends the walk", Control::MOUSE_FILTER_STOP, false, "", "" },
		{ "a top-level control ends the walk", Control::MOUSE_FILTER_PASS, true, "", "" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Probe *inner = Probe::make("inner", outer);
		inner->set_mouse_filter(c.filter);
		inner->set_as_top_level(c.top_level);
		inner->set_tooltip_text(c.own_tip);
		Control *owner = nullptr;
		EXPECT_EQ(to_std(root()->_gui_get_tooltip(inner, Vector2(1, 1), &owner)), std::string(c.expected));
		EXPECT_EQ(owner, std::string(c.expected) == "outer tip" ? (Control *)outer : (Control *)inner);
		memdelete(inner);
	}
}

TEST_F(ViewportTooltipTest, PopupShowsAfterTheDelayAndGoesWhenTheMouseLeaves) {
	CustomTipControl *c = tip_control(Rect2(0, 0, 100, 100), Size2(30, 20));
	move(Vector2(20, 20));
	EXPECT_EQ(tooltip_popup(c), nullptr);
	advance(0.2);
	EXPECT_EQ(tooltip_popup(c), nullptr) << "shown before the delay";
	advance(0.4);
	Window *popup = tooltip_popup(c);
	ASSERT_NE(popup, nullptr);
	EXPECT_TRUE(popup->is_visible());
	// Corner 10 pixels right of and below the anchor, sized by the contents.
	EXPECT_EQ(popup->get_position(), Vector2i(30, 30));
	EXPECT_EQ(popup->get_size(), Vector2i(30, 20));

	// Leaving the control cancels: the popup is queued and gone after the frame.
	move(Vector2(300, 250));
	EXPECT_NE(tooltip_popup(c), nullptr);
	advance(0.0);
	EXPECT_EQ(tooltip_popup(c), nullptr);

	// A timer already counting when the tooltip is cancelled shows nothing.
	move(Vector2(20, 20));
	advance(0.2);
	move(Vector2(300, 250));
	advance(0.6);
	EXPECT_EQ(tooltip_popup(c), nullptr);
}

TEST_F(ViewportTooltipTest, PlacementStaysInsideTheVisibleRectangle) {
	// The visible rectangle is 400 x 300; the tooltip is 60 x 40.
	struct Case {
		const char *name;
		Vector2 pointer;
		Vector2i expected;
	};
	const Case cases[] = {
		{ "plain: offset from the anchor", Vector2(50, 50), Vector2i(60, 60) },
		{ "near the right edge: flips left of the anchor", Vector2(380, 50), Vector2i(380 - 60 - 10, 60) },
		{ "near the bottom edge: flips above the anchor", Vector2(50, 290), Vector2i(60, 290 - 40 - 10) },
	};
	CustomTipControl *c = tip_control(Rect2(0, 0, 400, 300), Size2(60, 40));
	for (const Case &k : cases) {
		SCOPED_TRACE(k.name);
		move(k.pointer);
		advance(0.6);
		Window *popup = tooltip_popup(c);
		ASSERT_NE(popup, nullptr);
		EXPECT_EQ(popup->get_position(), k.expected);
		root()->cancel_tooltip();
		advance(0.0);
		EXPECT_EQ(tooltip_popup(c), nullptr);
	}
}

TEST_F(ViewportTooltipTest, NothingShowsForBlankTextOrAHiddenCustomTooltip) {
	Probe *blank = make_root("blank", Rect2(0, 0, 50, 50));
	blank->set_tooltip_text("   ");
	move(Vector2(10, 10));
	advance(0.6);
	EXPECT_EQ(tooltip_popup(blank), nullptr);

	CustomTipControl *hidden = tip_control(Rect2(100, 0, 50, 50), Size2(10, 10));
	hidden->tip_hidden = true;
	move(Vector2(110, 10));
	advance(0.6);
	EXPECT_EQ(hidden->made, 1);
	EXPECT_EQ(tooltip_popup(hidden), nullptr);
}

TEST_F(ViewportTooltipTest, ShowingAgainReplacesThePopupAndTheOwnerTakesItAlong) {
	CustomTipControl *c = tip_control(Rect2(0, 0, 100, 100), Size2(10, 10));
	move(Vector2(20, 20));
	root()->show_tooltip(c);
	Window *first = tooltip_popup(c);
	ASSERT_NE(first, nullptr);
	const ObjectID first_id = first->get_instance_id();
	root()->cancel_tooltip(); // Queued, not yet deleted.
	root()->show_tooltip(c);
	EXPECT_EQ(ObjectDB::get_instance(first_id), nullptr) << "the old popup is deleted at once";
	Window *second = tooltip_popup(c);
	ASSERT_NE(second, nullptr);
	advance(0.0);
	EXPECT_EQ(tooltip_popup(c), second) << "the old popup's deletion cleared nothing of the new one";
	// The viewport still knows the new popup: cancelling takes it down.
	root()->cancel_tooltip();
	advance(0.0);
	EXPECT_EQ(tooltip_popup(c), nullptr);
	root()->show_tooltip(c);
	ASSERT_NE(tooltip_popup(c), nullptr);

	// Freeing the owner takes the popup with it; cancelling afterwards is safe.
	memdelete(c);
	root()->cancel_tooltip();
	advance(0.0);
	move(Vector2(20, 20));
}

TEST_F(ViewportTooltipTest, MouseEnteringABuiltInTooltipRemovesItButNotACustomOne) {
	Probe *plain = make_root("plain", Rect2(0, 0, 50, 50));
	plain->set_tooltip_text("  text  ");
	move(Vector2(10, 10));
	root()->show_tooltip(plain);
	Window *popup = tooltip_popup(plain);
	ASSERT_NE(popup, nullptr);
	popup->emit_signal(StringName("mouse_entered"));
	advance(0.0);
	EXPECT_EQ(tooltip_popup(plain), nullptr);

	CustomTipControl *custom = tip_control(Rect2(100, 0, 50, 50), Size2(10, 10));
	move(Vector2(110, 10));
	root()->show_tooltip(custom);
	popup = tooltip_popup(custom);
	ASSERT_NE(popup, nullptr);
	popup->emit_signal(StringName("mouse_entered"));
	advance(0.0);
	EXPECT_EQ(tooltip_popup(custom), popup);
}
