// Control data and notifications: GUI root decisions, following the parent
// area, the order of entering the tree, the draw step and signals of the
// notification handler.

#include "scene/gui/control.h"

#include "control_test.h"
#include "support/recording_display_server.h"

using namespace control_test;

class ControlCoreTest : public ControlTest {};

TEST_F(ControlCoreTest, GuiRootsAreControlsWithNoControlAboveThemOnTheirCanvas) {
	// Control under a Window: root.
	Probe *top = make_root("Top", Rect2(0, 0, 100, 100));
	EXPECT_TRUE(top->is_gui_root());

	// Under a plain canvas item under a control: not a root; with that item
	// top level: a root.
	PlainItem *item = memnew(PlainItem);
	top->add_child(item);
	Probe *through_item = Probe::make("ThroughItem", item);
	EXPECT_FALSE(through_item->is_gui_root());
	item->set_as_top_level(true);
	EXPECT_TRUE(through_item->is_gui_root());
	item->set_as_top_level(false);
	EXPECT_FALSE(through_item->is_gui_root());

	// A top-level control is a root whatever its parent.
	Probe *floating = Probe::make("Floating", top);
	EXPECT_FALSE(floating->is_gui_root());
	floating->set_as_top_level(true);
	EXPECT_TRUE(floating->is_gui_root());

	// Under a plain node: a root.
	Node *plain = memnew(Node);
	top->add_child(plain);
	Probe *under_node = Probe::make("UnderNode", plain);
	EXPECT_TRUE(under_node->is_gui_root());

	top->remove_child(plain);
	EXPECT_FALSE(under_node->is_gui_root());
	memdelete(plain);
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(ControlCoreTest, AControlFollowsOnlyItsCurrentParentArea) {
	Probe *first = make_root("First", Rect2(0, 0, 100, 100));
	Probe *second = make_root("Second", Rect2(0, 0, 50, 50));
	Probe *child = Probe::make("Child", first);
	child->set_anchors_and_offsets_preset(Control::PRESET_FULL_RECT);
	EXPECT_EQ(child->get_size(), Size2(100, 100));

	first->set_size(Size2(120, 80));
	EXPECT_EQ(child->get_size(), Size2(120, 80));

	child->reparent(second, false);
	EXPECT_EQ(child->get_size(), Size2(50, 50));
	first->set_size(Size2(200, 200));
	EXPECT_EQ(child->get_size(), Size2(50, 50));
	second->set_size(Size2(60, 70));
	EXPECT_EQ(child->get_size(), Size2(60, 70));

	// A child under a non-control canvas item measures against its empty
	// area: the offsets alone give the rectangle.
	PlainItem *item = memnew(PlainItem);
	second->add_child(item);
	child->reparent(item, false);
	EXPECT_EQ(child->get_position(), Point2(0, 0));
	EXPECT_EQ(child->get_size(), Size2(0, 0));
	EXPECT_EQ(child->get_parent_control(), nullptr);
}

TEST_F(ControlCoreTest, EnteringTheTreeSendsTheCanvasThemeAndLayoutStepsInOrder) {
	Probe *parent = make_root("Parent", Rect2(0, 0, 100, 100));
	Probe *c = memnew(Probe);
	c->listen("theme_changed");
	parent->add_child(c);

	std::vector<int> seen;
	for (int what : c->notes) {
		if (what == Node::NOTIFICATION_PARENTED || what == CanvasItem::NOTIFICATION_ENTER_CANVAS || what == Control::NOTIFICATION_THEME_CHANGED || what == Node::NOTIFICATION_ENTER_TREE || what == Node::NOTIFICATION_POST_ENTER_TREE) {
			seen.push_back(what);
		}
	}
	const std::vector<int> expected = { Node::NOTIFICATION_PARENTED, CanvasItem::NOTIFICATION_ENTER_CANVAS, Control::NOTIFICATION_THEME_CHANGED, Node::NOTIFICATION_ENTER_TREE, Node::NOTIFICATION_POST_ENTER_TREE };
	EXPECT_EQ(seen, expected);
	EXPECT_EQ(c->events, std::vector<std::string>({ "theme_changed" }));
	EXPECT_EQ(c->get_parent_control(), parent);

	parent->remove_child(c);
	EXPECT_EQ(c->get_parent_control(), nullptr);
	memdelete(c);
}

TEST_F(ControlCoreTest, NotificationsEmitTheirSignals) {
	struct Case {
		int what;
		const char *signal;
	};
	const Case cases[] = {
		{ Control::NOTIFICATION_RESIZED, "resized" },
		{ Control::NOTIFICATION_FOCUS_ENTER, "focus_entered" },
		{ Control::NOTIFICATION_FOCUS_EXIT, "focus_exited" },
		{ Control::NOTIFICATION_THEME_CHANGED, "theme_changed" },
	};
	Probe *c = make_root("C", Rect2(0, 0, 10, 10));
	for (const Case &k : cases) {
		c->events.clear();
		c->listen(k.signal);
		c->notification(k.what);
		EXPECT_EQ(c->events, std::vector<std::string>({ k.signal })) << k.what;
		c->disconnect(StringName(k.signal), callable_mp(c, &Probe::heard).bind(String(k.signal)));
	}
}

TEST_F(ControlCoreTest, TheDrawStepSendsTransformVisibilityRectAndClipping) {
	Probe *c = make_root("C", Rect2(4, 6, 30, 20));
	c->set_clip_contents(true);
	flush();
	rs->forget();
	c->queue_redraw();
	flush();
	const RID item = c->get_canvas_item();
	const std::vector<Array> custom = rs->calls_for("canvas_item_set_custom_rect", item);
	ASSERT_EQ(custom.size(), 1u);
	EXPECT_EQ(bool(custom[0][1]), true);
	EXPECT_EQ(Rect2(custom[0][2]), Rect2(0, 0, 30, 20));
	const std::vector<Array> clip = rs->calls_for("canvas_item_set_clip", item);
	ASSERT_EQ(clip.size(), 1u);
	EXPECT_EQ(bool(clip[0][1]), true);
	const std::vector<Array> xform = rs->calls_for("canvas_item_set_transform", item);
	ASSERT_FALSE(xform.empty());
	EXPECT_EQ(Transform2D(xform.back()[1]).get_origin(), Point2(4, 6));

	rs->forget();
	c->set_visibility_clip_off(true);
	flush();
	const std::vector<Array> off = rs->calls_for("canvas_item_set_custom_rect", item);
	ASSERT_EQ(off.size(), 1u);
	EXPECT_EQ(bool(off[0][1]), false);
}

namespace {

// A control whose accessibility element is given, as a window would create it.
class ControlWithElement : public Probe {
	OVCLASS(ControlWithElement, Probe);

public:
	RID element;
	RID get_accessibility_element() const override { return element; }
};

} // namespace

TEST_F(ControlCoreTest, AccessibilityUpdatePublishesTheControlInOrder) {
	if (!ClassDB::class_exists("DisplayServer")) {
		ClassDB::register_abstract_class<DisplayServer>();
	}
	RecordingDisplayServer *ds = memnew(RecordingDisplayServer);
	Probe *parent = make_root("Parent", Rect2(0, 0, 100, 100));
	ControlWithElement *c = memnew(ControlWithElement);
	parent->add_child(c);
	c->set_position(Point2(3, 4));
	c->set_size(Size2(30, 20));
	c->set_clip_contents(true);
	c->set_mouse_filter(Control::MOUSE_FILTER_PASS);

	// Without an element nothing is sent.
	capture.clear();
	ds->calls.clear();
	c->notification(Node::NOTIFICATION_ACCESSIBILITY_UPDATE);
	EXPECT_TRUE(ds->calls.empty());
	// The node and canvas-item steps of the update report it too.
	ASSERT_FALSE(capture.errors.empty());
	for (const CapturedError &e : capture.errors) {
		EXPECT_EQ(e.error, "Condition \"ae.is_null()\" is true.");
		EXPECT_EQ(e.function, "_notification");
	}

	c->element = RID::from_uint64(77);
	c->set_focus_mode(Control::FOCUS_ALL);
	ds->calls.clear();
	c->notification(Node::NOTIFICATION_ACCESSIBILITY_UPDATE);
	// The node and canvas-item steps come first; the control's own follow.
	std::vector<std::string> names;
	for (const RecordingDisplayServer::Call &call : ds->calls) {
		names.push_back(call.name);
		EXPECT_EQ(RID(call.args[0]), c->element);
	}
	ASSERT_GE(names.size(), 13u);
	names.erase(names.begin(), names.end() - 13);
	const std::vector<std::string> expected = {
		"accessibility_update_set_name",
		"accessibility_update_set_description",
		"accessibility_update_set_live",
		"accessibility_update_set_transform",
		"accessibility_update_set_bounds",
		"accessibility_update_set_tooltip",
		"accessibility_update_set_flag",
		"accessibility_update_set_flag",
		"accessibility_update_add_action",
		"accessibility_update_add_action",
		"accessibility_update_add_action",
		"accessibility_update_add_action",
		"accessibility_update_add_action",
	};
	EXPECT_EQ(names, expected);
	std::vector<int> actions;
	for (const Array &args : ds->calls_of("accessibility_update_add_action")) {
		actions.push_back(int(args[1]));
	}
	const std::vector<int> expected_actions = { DisplayServer::ACTION_FOCUS, DisplayServer::ACTION_BLUR, DisplayServer::ACTION_SHOW_TOOLTIP, DisplayServer::ACTION_HIDE_TOOLTIP, DisplayServer::ACTION_SCROLL_INTO_VIEW };
	EXPECT_EQ(actions, expected_actions);
	EXPECT_EQ(Rect2(ds->calls_of("accessibility_update_set_bounds")[0][1]), Rect2(0, 0, 30, 20));
	const std::vector<Array> flags = ds->calls_of("accessibility_update_set_flag");
	ASSERT_GE(flags.size(), 2u);
	const Array &clips = flags[flags.size() - 2];
	const Array &passthrough = flags[flags.size() - 1];
	EXPECT_EQ(int(clips[1]), int(DisplayServer::FLAG_CLIPS_CHILDREN));
	EXPECT_TRUE(bool(clips[2]));
	EXPECT_EQ(int(passthrough[1]), int(DisplayServer::FLAG_TOUCH_PASSTHROUGH));
	EXPECT_TRUE(bool(passthrough[2]));
	memdelete(ds);
}

TEST_F(ControlCoreTest, ReparentingKeepsTheGlobalPositionAndTheTopmostControlIsFoundThroughPlainItems) {
	Probe *first = make_root("First", Rect2(10, 20, 100, 100));
	Probe *second = make_root("Second", Rect2(200, 50, 100, 100));
	Probe *c = Probe::make("C", first);
	c->set_position(Point2(5, 5));
	c->reparent(second);
	EXPECT_EQ(c->get_global_position(), Point2(15, 25));
	EXPECT_EQ(c->get_position(), Point2(-185, -25));

	PlainItem *item = memnew(PlainItem);
	c->add_child(item);
	Probe *deep = Probe::make("Deep", item);
	EXPECT_EQ(deep->get_topmost_control(), second);
	c->set_as_top_level(true);
	EXPECT_EQ(deep->get_topmost_control(), c);
}
