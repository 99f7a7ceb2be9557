// Drag and drop in a viewport: the start threshold and the search for a
// control that offers data, drop targets up the parent chain, forced drags
// dropped or cancelled by a click, and the preview freed during a drag.

#include "scene/main/viewport.h"

#include "core/input/input_event.h"
#include "core/input/input_map.h"
#include "scene/gui/control_test.h"
#include "scene/main/sub_viewport.h"

using namespace control_test;

namespace {

// A control that offers, accepts and records dragged data.
class DndProbe : public Probe {
	OVCLASS(DndProbe, Probe);

public:
	Variant offer; // What get_drag_data answers; nil offers nothing.
	bool accepts = false;
	int offers_asked = 0;
	std::vector<Vector2> asked_at;
	std::vector<std::pair<Vector2, Variant>> dropped;
	std::function<void(DndProbe *)> on_get_drag_data;

	Variant get_drag_data(const Point2 &p_point) override {
		offers_asked++;
		asked_at.push_back(p_point);
		// The callback may free this control.
		const Variant out = offer;
		if (on_get_drag_data) {
			on_get_drag_data(this);
		}
		return out;
	}
	std::function<void(const DndProbe *)> on_can_drop_data;

	bool can_drop_data(const Point2 &p_point, const Variant &p_data) const override {
		const bool out = accepts;
		if (on_can_drop_data) {
			on_can_drop_data(this);
		}
		return out;
	}
	void drop_data(const Point2 &p_point, const Variant &p_data) override { dropped.push_back({ p_point, p_data }); }

	static DndProbe *make(const char *p_name, Node *p_parent, const Rect2 &p_rect) {
		DndProbe *p = memnew(DndProbe);
		p->set_name(p_name);
		p_parent->add_child(p);
		p->set_position(p_rect.position);
		p->set_size(p_rect.size);
		return p;
	}
};

Ref<InputEventMouseButton> dnd_button(MouseButton p_button, bool p_pressed, const Vector2 &p_pos) {
	Ref<InputEventMouseButton> mb;
	mb.instantiate();
	mb->set_button_index(p_button);
	mb->set_pressed(p_pressed);
	mb->set_position(p_pos);
	mb->set_global_position(p_pos);
	if (p_pressed) {
		mb->set_button_mask(MouseButtonMask(1 << ((int)p_button - 1)));
	}
	return mb;
}

// A motion by p_relative to p_pos with the left button held.
Ref<InputEventMouseMotion> dnd_left_motion(const Vector2 &p_pos, const Vector2 &p_relative) {
	Ref<InputEventMouseMotion> mm;
	mm.instantiate();
	mm->set_position(p_pos);
	mm->set_global_position(p_pos);
	mm->set_relative(p_relative);
	mm->set_button_mask(MouseButtonMask::LEFT);
	return mm;
}

} // namespace

class ViewportGuiDragTest : public ControlTest {
protected:
	// Presses the left button at p_from and moves by each step in turn.
	void press_and_move(const Vector2 &p_from, const std::vector<Vector2> &p_steps) {
		root()->push_input(dnd_button(MouseButton::LEFT, true, p_from));
		Vector2 pos = p_from;
		for (const Vector2 &step : p_steps) {
			pos += step;
			root()->push_input(dnd_left_motion(pos, step));
		}
	}
	void release(const Vector2 &p_pos) {
		root()->push_input(dnd_button(MouseButton::LEFT, false, p_pos));
	}
};

TEST_F(ViewportGuiDragTest, DragStartsOnlyOnceTheTravelExceedsTheThreshold) {
	ASSERT_EQ(root()->get_drag_threshold(), 10);
	struct Case {
		const char *name;
		std::vector<Vector2> steps;
		bool drags;
	};
	const Case cases[] = {
		{ "length exactly 10", { Vector2(6, 8) }, false },
		{ "length 10.6 in one step", { Vector2(8, 7) }, true },
		{ "length 10.6 over two steps", { Vector2(4, 3), Vector2(4, 4) }, true },
		{ "short steps that stay under", { Vector2(3, 0), Vector2(3, 0), Vector2(3, 0) }, false },
	};
	for (const Case &c : cases) {
		DndProbe *source = DndProbe::make("source", root(), Rect2(20, 20, 100, 100));
		source->offer = 42;
		press_and_move(Vector2(30, 30), c.steps);
		EXPECT_EQ(root()->gui_is_dragging(), c.drags) << c.name;
		EXPECT_EQ(source->count(Node::NOTIFICATION_DRAG_BEGIN), c.drags ? 1 : 0) << c.name;
		if (c.drags) {
			EXPECT_EQ(root()->gui_get_drag_data(), Variant(42)) << c.name;
			// Asked at the press position, in its own coordinates.
			ASSERT_EQ(source->asked_at.size(), 1u) << c.name;
			EXPECT_EQ(source->asked_at[0], Vector2(10, 10)) << c.name;
		} else {
			EXPECT_EQ(source->offers_asked, 0) << c.name;
		}
		release(Vector2(30, 30));
		EXPECT_FALSE(root()->gui_is_dragging()) << c.name;
		EXPECT_FALSE(root()->gui_is_drag_successful()) << c.name;
		EXPECT_EQ(source->count(Node::NOTIFICATION_DRAG_END), c.drags ? 1 : 0) << c.name;
		memdelete(source);
	}
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(ViewportGuiDragTest, ParentsOfferDataUntilAStopFilterAndOnlyOncePerPress) {
	DndProbe *outer = DndProbe::make("outer", root(), Rect2(0, 0, 200, 200));
	DndProbe *middle = DndProbe::make("middle", outer, Rect2(10, 10, 150, 150));
	DndProbe *inner = DndProbe::make("inner", middle, Rect2(10, 10, 100, 100));
	outer->offer = "outer";
	middle->set_mouse_filter(Control::MOUSE_FILTER_PASS);
	inner->set_mouse_filter(Control::MOUSE_FILTER_PASS);

	// The inner control offers nothing: its parent is asked next, then the
	// outer one, whose data is taken.
	press_and_move(Vector2(30, 30), { Vector2(20, 0) });
	EXPECT_EQ(inner->offers_asked, 1);
	EXPECT_EQ(middle->offers_asked, 1);
	EXPECT_EQ(outer->offers_asked, 1);
	ASSERT_EQ(middle->asked_at.size(), 1u);
	EXPECT_EQ(middle->asked_at[0], Vector2(20, 20));
	EXPECT_EQ(root()->gui_get_drag_data(), Variant("outer"));
	root()->gui_cancel_drag();
	EXPECT_FALSE(root()->gui_is_dragging());
	release(Vector2(50, 30));

	// A middle control that stops the mouse ends the search there; moving
	// on during the same press asks nobody again.
	middle->set_mouse_filter(Control::MOUSE_FILTER_STOP);
	press_and_move(Vector2(30, 30), { Vector2(20, 0), Vector2(20, 0) });
	EXPECT_EQ(inner->offers_asked, 2);
	EXPECT_EQ(middle->offers_asked, 2);
	EXPECT_EQ(outer->offers_asked, 1);
	EXPECT_FALSE(root()->gui_is_dragging());
	release(Vector2(70, 30));

	// A new press tries again.
	press_and_move(Vector2(30, 30), { Vector2(20, 0) });
	EXPECT_EQ(inner->offers_asked, 3);
	release(Vector2(50, 30));
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(ViewportGuiDragTest, DropGoesToTheFirstAcceptingControlUpTheChain) {
	DndProbe *source = DndProbe::make("source", root(), Rect2(0, 0, 40, 40));
	DndProbe *outer = DndProbe::make("outer", root(), Rect2(100, 0, 200, 200));
	DndProbe *inner = DndProbe::make("inner", outer, Rect2(20, 30, 100, 100));
	inner->set_mouse_filter(Control::MOUSE_FILTER_PASS);
	outer->accepts = true;

	struct Case {
		const char *name;
		bool inner_accepts;
		Control::MouseFilter inner_filter;
		bool successful;
		int inner_drops;
		int outer_drops;
	};
	const Case cases[] = {
		{ "inner accepts", true, Control::MOUSE_FILTER_PASS, true, 1, 0 },
		{ "inner refuses, outer accepts", false, Control::MOUSE_FILTER_PASS, true, 0, 1 },
		{ "inner refuses and stops", false, Control::MOUSE_FILTER_STOP, false, 0, 0 },
	};
	for (const Case &c : cases) {
		inner->accepts = c.inner_accepts;
		inner->set_mouse_filter(c.inner_filter);
		inner->dropped.clear();
		outer->dropped.clear();
		source->force_drag("payload", nullptr);
		ASSERT_TRUE(root()->gui_is_dragging()) << c.name;
		root()->gui_perform_drop_at(Vector2(5, 6), inner);
		EXPECT_EQ(root()->gui_is_drag_successful(), c.successful) << c.name;
		EXPECT_FALSE(root()->gui_is_dragging()) << c.name;
		EXPECT_EQ(root()->gui_get_drag_data(), Variant()) << c.name;
		ASSERT_EQ((int)inner->dropped.size(), c.inner_drops) << c.name;
		ASSERT_EQ((int)outer->dropped.size(), c.outer_drops) << c.name;
		if (c.inner_drops) {
			EXPECT_EQ(inner->dropped[0].first, Vector2(5, 6)) << c.name;
			EXPECT_EQ(inner->dropped[0].second, Variant("payload")) << c.name;
		}
		if (c.outer_drops) {
			// Taken into the parent's coordinates.
			EXPECT_EQ(outer->dropped[0].first, Vector2(25, 36)) << c.name;
		}
	}
	// Every drag began and ended once, and reached every control.
	EXPECT_EQ(inner->count(Node::NOTIFICATION_DRAG_BEGIN), 3);
	EXPECT_EQ(outer->count(Node::NOTIFICATION_DRAG_END), 3);
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(ViewportGuiDragTest, ForcedDragEndsWithTheNextLeftClickOrARightClickCancels) {
	DndProbe *source = DndProbe::make("source", root(), Rect2(0, 0, 40, 40));
	DndProbe *target = DndProbe::make("target", root(), Rect2(100, 0, 40, 40));
	target->accepts = true;

	source->force_drag(7, nullptr);
	ASSERT_TRUE(root()->gui_is_dragging());
	root()->push_input(dnd_button(MouseButton::LEFT, true, Vector2(110, 10)));
	EXPECT_FALSE(root()->gui_is_dragging());
	EXPECT_TRUE(root()->gui_is_drag_successful());
	ASSERT_EQ(target->dropped.size(), 1u);
	EXPECT_EQ(target->dropped[0].second, Variant(7));
	EXPECT_TRUE(source->is_drag_successful());
	release(Vector2(110, 10));

	source->force_drag(8, nullptr);
	Ref<InputEventMouseButton> right = dnd_button(MouseButton::RIGHT, true, Vector2(110, 10));
	root()->push_input(right);
	EXPECT_FALSE(root()->gui_is_dragging());
	EXPECT_FALSE(root()->gui_is_drag_successful());
	EXPECT_TRUE(root()->is_input_handled());
	EXPECT_EQ(target->dropped.size(), 1u);
	EXPECT_TRUE(capture.errors.empty());

	// Nil data is refused and starts nothing.
	source->force_drag(Variant(), nullptr);
	EXPECT_FALSE(root()->gui_is_dragging());
	EXPECT_EQ(count_text(capture, "Condition \"p_data.get_type() == Variant::NIL\" is true."), 1);
}

TEST_F(ViewportGuiDragTest, PreviewIsOwnedByTheViewportAndMayBeFreedDuringTheDrag) {
	DndProbe *source = DndProbe::make("source", root(), Rect2(0, 0, 40, 40));
	DndProbe *child = DndProbe::make("child", source, Rect2(5, 5, 10, 10));

	// A preview goes under the topmost control, set as top level.
	Control *preview = memnew(Control);
	const ObjectID preview_id = preview->get_instance_id();
	child->force_drag(1, preview);
	ASSERT_TRUE(root()->gui_is_dragging());
	EXPECT_EQ(preview->get_parent(), source);
	EXPECT_TRUE(preview->is_set_as_top_level());
	EXPECT_EQ(source->get_child(source->get_child_count() - 1), preview);

	// A preview already in the tree is refused; the first stays.
	child->set_drag_preview(child);
	EXPECT_EQ(count_text(capture, "Condition \"p_control->is_inside_tree()\" is true."), 1);
	EXPECT_NE(ObjectDB::get_instance(preview_id), nullptr);

	// The drop frees the preview.
	root()->gui_cancel_drag();
	EXPECT_EQ(ObjectDB::get_instance(preview_id), nullptr);

	// A script frees the preview while the drag runs: one report at the next
	// access, and the drag goes on to its end without it.
	capture.clear();
	Control *doomed = memnew(Control);
	child->force_drag(2, doomed);
	memdelete(doomed);
	EXPECT_TRUE(root()->gui_is_dragging());
	EXPECT_EQ(root()->_gui_get_drag_preview(), nullptr);
	EXPECT_EQ(root()->_gui_get_drag_preview(), nullptr);
	EXPECT_EQ(count_text(capture, "Don't free the control set as drag preview."), 1);
	root()->gui_cancel_drag();
	EXPECT_FALSE(root()->gui_is_dragging());
	EXPECT_EQ(count_text(capture, "Don't free the control set as drag preview."), 1);

	// A control that sets a preview but offers no data: the preview is freed
	// with a report and the drag does not start.
	capture.clear();
	ObjectID set_id;
	source->on_get_drag_data = [&](DndProbe *p_self) {
		Control *p = memnew(Control);
		set_id = p->get_instance_id();
		p_self->set_drag_preview(p);
	};
	source->set_mouse_filter(Control::MOUSE_FILTER_STOP);
	press_and_move(Vector2(30, 30), { Vector2(20, 0) });
	EXPECT_EQ(source->offers_asked, 1);
	EXPECT_FALSE(root()->gui_is_dragging());
	EXPECT_TRUE(set_id.is_valid());
	EXPECT_EQ(ObjectDB::get_instance(set_id), nullptr);
	EXPECT_EQ(count_text(capture, "Don't set a drag preview and return null data. Preview was deleted and drag request ignored."), 1);
	release(Vector2(50, 30));
}

TEST_F(ViewportGuiDragTest, DragNotificationsSkipFreeStandingSubViewportsAndDescriptionDefaults) {
	DndProbe *source = DndProbe::make("source", root(), Rect2(0, 0, 40, 40));
	SubViewport *sub = memnew(SubViewport);
	root()->add_child(sub);
	Probe *inside = Probe::make("inside", sub);

	EXPECT_EQ(root()->gui_get_drag_description(), String("Drag-and-drop data"));
	source->force_drag(1, nullptr);
	root()->gui_set_drag_description("Card");
	EXPECT_EQ(root()->gui_get_drag_description(), String("Card"));
	EXPECT_EQ(source->count(Node::NOTIFICATION_DRAG_BEGIN), 1);
	EXPECT_EQ(inside->count(Node::NOTIFICATION_DRAG_BEGIN), 0);
	root()->gui_cancel_drag();
	EXPECT_EQ(root()->gui_get_drag_description(), String("Drag-and-drop data"));
	EXPECT_EQ(source->count(Node::NOTIFICATION_DRAG_END), 1);
	EXPECT_EQ(inside->count(Node::NOTIFICATION_DRAG_END), 0);
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(ViewportGuiDragTest, DescriptionSetInAnyViewportOfTheSectionReadsBackEverywhere) {
	DndProbe *source = DndProbe::make("source", root(), Rect2(0, 0, 40, 40));
	Window *inner = memnew(Window);
	root()->add_child(inner);
	ASSERT_EQ(inner->get_section_root_viewport(), root());

	source->force_drag(1, nullptr);
	EXPECT_TRUE(inner->gui_is_dragging());
	inner->gui_set_drag_description("Card");
	EXPECT_EQ(inner->gui_get_drag_description(), String("Card"));
	EXPECT_EQ(root()->gui_get_drag_description(), String("Card"));
	// The drop clears it for the whole section.
	root()->gui_cancel_drag();
	EXPECT_EQ(inner->gui_get_drag_description(), String("Drag-and-drop data"));
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(ViewportGuiDragTest, ControlFreedInsideItsDragCallbackEndsTheSearch) {
	DndProbe *outer = DndProbe::make("outer", root(), Rect2(0, 0, 200, 200));
	DndProbe *inner = DndProbe::make("inner", outer, Rect2(10, 10, 100, 100));
	inner->set_mouse_filter(Control::MOUSE_FILTER_PASS);
	outer->offer = "outer";
	inner->on_get_drag_data = [](DndProbe *p_self) { memdelete(p_self); };

	press_and_move(Vector2(30, 30), { Vector2(20, 0) });
	EXPECT_EQ(outer->offers_asked, 0);
	EXPECT_FALSE(root()->gui_is_dragging());
	// Later input finds no stale capture.
	root()->push_input(dnd_left_motion(Vector2(60, 30), Vector2(10, 0)));
	release(Vector2(60, 30));
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(ViewportGuiDragTest, PreviewFollowsTheMouseWhileTheDragRuns) {
	DndProbe *source = DndProbe::make("source", root(), Rect2(0, 0, 40, 40));
	Control *preview = memnew(Control);
	source->force_drag(1, preview);
	Ref<InputEventMouseMotion> mm;
	mm.instantiate();
	mm->set_position(Vector2(70, 80));
	mm->set_global_position(Vector2(70, 80));
	root()->push_input(mm);
	EXPECT_EQ(preview->get_position(), Vector2(70, 80));
	EXPECT_TRUE(root()->gui_is_dragging());
	root()->gui_cancel_drag();
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(ViewportGuiDragTest, KeyboardDragStartsOnTheFocusOwnerAndDropsOnTheNext) {
	InputMap *owned_map = InputMap::get_singleton() ? nullptr : memnew(InputMap);
	InputMap *map = InputMap::get_singleton();
	const StringName action("ui_accessibility_drag_and_drop");
	const bool had_action = map->has_action(action);
	if (!had_action) {
		map->add_action(action);
	}
	Ref<InputEventKey> key;
	key.instantiate();
	key->set_keycode(Key::F6);
	key->set_pressed(true);
	map->action_add_event(action, key);
	auto press_f6 = []() {
		Ref<InputEventKey> k;
		k.instantiate();
		k->set_keycode(Key::F6);
		k->set_pressed(true);
		return k;
	};

	DndProbe *source = DndProbe::make("source", root(), Rect2(0, 0, 40, 40));
	DndProbe *target = DndProbe::make("target", root(), Rect2(100, 0, 40, 40));
	source->set_focus_mode(Control::FOCUS_ALL);
	target->set_focus_mode(Control::FOCUS_ALL);
	target->accepts = true;

	// A control that offers nothing leaves no drag behind.
	source->grab_focus();
	root()->push_input(press_f6());
	EXPECT_EQ(source->offers_asked, 1);
	EXPECT_FALSE(root()->gui_is_dragging());

	source->offer = "keyboard";
	root()->push_input(press_f6());
	EXPECT_TRUE(root()->gui_is_dragging());
	EXPECT_EQ(root()->gui_get_focus_owner(), source);
	target->grab_focus();
	root()->push_input(press_f6());
	EXPECT_FALSE(root()->gui_is_dragging());
	EXPECT_TRUE(root()->gui_is_drag_successful());
	ASSERT_EQ(target->dropped.size(), 1u);
	EXPECT_EQ(target->dropped[0].second, Variant("keyboard"));

	map->action_erase_event(action, key);
	if (!had_action) {
		map->erase_action(action);
	}
	if (owned_map) {
		memdelete(owned_map);
	}
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(ViewportGuiDragTest, TargetFreedInsideItsDropCheckEndsTheDropUnsuccessfully) {
	DndProbe *source = DndProbe::make("source", root(), Rect2(0, 0, 40, 40));
	DndProbe *outer = DndProbe::make("outer", root(), Rect2(100, 0, 200, 200));
	DndProbe *inner = DndProbe::make("inner", outer, Rect2(20, 30, 100, 100));
	inner->set_mouse_filter(Control::MOUSE_FILTER_PASS);
	outer->accepts = true;
	inner->on_can_drop_data = [](const DndProbe *p_self) { memdelete(const_cast<DndProbe *>(p_self)); };

	source->force_drag(3, nullptr);
	root()->gui_perform_drop_at(Vector2(5, 6), inner);
	EXPECT_FALSE(root()->gui_is_dragging());
	EXPECT_FALSE(root()->gui_is_drag_successful());
	EXPECT_TRUE(outer->dropped.empty());
	EXPECT_EQ(outer->get_child_count(), 0);
	EXPECT_TRUE(capture.errors.empty());
}
