// Control geometry: minimum size caching and its coalesced propagation, size
// clamping, transform inputs, global positioning and the order of a resize.

#include "scene/gui/control.h"

#include "control_test.h"

using namespace control_test;

class ControlGeometryTest : public ControlTest {};

TEST_F(ControlGeometryTest, MinimumSizeChangesAreCoalescedIntoOneSignalPerControl) {
	Probe *parent = make_root("Parent", Rect2(0, 0, 300, 300));
	Probe *child = Probe::make("Child", parent);
	child->listen("minimum_size_changed");
	flush();
	child->events.clear();

	// Three changes in one frame: one signal after the flush, with the rect
	// already recomputed to the new minimum.
	child->set_own_minimum(Size2(10, 10));
	child->set_own_minimum(Size2(20, 10));
	child->set_custom_minimum_size(Size2(5, 30));
	EXPECT_TRUE(child->events.empty());
	flush();
	EXPECT_EQ(child->events, std::vector<std::string>({ "minimum_size_changed" }));
	EXPECT_EQ(child->get_combined_minimum_size(), Size2(20, 30));
	EXPECT_EQ(child->get_size(), Size2(20, 30));

	// Changes that end where they started send nothing.
	child->events.clear();
	child->set_own_minimum(Size2(50, 50));
	child->set_own_minimum(Size2(20, 10));
	flush();
	EXPECT_TRUE(child->events.empty());

	// A hidden control invalidates its cache but queues no check; showing it
	// again queues one.
	child->hide();
	child->set_own_minimum(Size2(40, 40));
	flush();
	EXPECT_TRUE(child->events.empty());
	child->show();
	flush();
	EXPECT_EQ(child->events, std::vector<std::string>({ "minimum_size_changed" }));
}

TEST_F(ControlGeometryTest, InvalidationWalksUpToTheFirstInvalidCacheAndStopsAtTopLevel) {
	Probe *parent = make_root("Parent", Rect2(0, 0, 300, 300));
	Probe *child = Probe::make("Child", parent);
	Probe *grandchild = Probe::make("Grandchild", child);
	flush();

	(void)parent->get_combined_minimum_size();
	(void)child->get_combined_minimum_size();
	const int parent_queries = parent->minimum_queries;
	grandchild->update_minimum_size();
	(void)parent->get_combined_minimum_size();
	EXPECT_EQ(parent->minimum_queries, parent_queries + 1);

	// A top-level control ends the walk at itself.
	(void)parent->get_combined_minimum_size();
	(void)child->get_combined_minimum_size();
	(void)grandchild->get_combined_minimum_size();
	grandchild->set_as_top_level(true);
	const int before = parent->minimum_queries;
	grandchild->update_minimum_size();
	(void)parent->get_combined_minimum_size();
	EXPECT_EQ(parent->minimum_queries, before);
}

TEST_F(ControlGeometryTest, SizesAreRaisedToTheCombinedMinimum) {
	Probe *parent = make_root("Parent", Rect2(0, 0, 300, 300));
	Probe *c = Probe::make("C", parent);
	c->own_minimum = Size2(30, 5);
	c->update_minimum_size();
	c->set_size(Size2(10, 10));
	EXPECT_EQ(c->get_size(), Size2(30, 10));
	c->set_size(Size2(100, 100));
	c->reset_size();
	EXPECT_EQ(c->get_size(), Size2(30, 5));
}

TEST_F(ControlGeometryTest, TransformInputsAndGlobalPositioning) {
	Probe *parent = make_root("Parent", Rect2(0, 0, 300, 300));
	Probe *c = Probe::make("C", parent);

	c->set_scale(Vector2(0, 2));
	EXPECT_EQ(c->get_scale(), Vector2(1e-5f, 2));
	c->set_rotation_degrees(90);
	EXPECT_EQ(double(c->get_rotation()), 1.5707963705062866);
	EXPECT_EQ(c->get_rotation_degrees(), 90.0f);

	// Under a moved, rotated parent and with a pivot, the global position
	// reads back as set.
	parent->set_position(Point2(25, 40));
	parent->set_rotation(0.3f);
	c->set_size(Size2(40, 20));
	c->set_scale(Vector2(1.5f, 0.5f));
	c->set_rotation(-0.7f);
	c->set_pivot_offset(Vector2(3, 4));
	c->set_pivot_offset_ratio(Vector2(0.5f, 0.5f));
	c->set_global_position(Point2(120, 80));
	const Point2 got = c->get_global_position();
	EXPECT_NEAR(got.x, 120, 1e-3);
	EXPECT_NEAR(got.y, 80, 1e-3);
	EXPECT_EQ(c->get_combined_pivot_offset(), Vector2(23, 14));
}

TEST_F(ControlGeometryTest, AResizeSendsItsEffectsInOrderAndATinyMoveOnlyPushesTheTransform) {
	Probe *parent = make_root("Parent", Rect2(0, 0, 300, 300));
	Probe *c = Probe::make("C", parent);
	c->set_size(Size2(10, 10));
	flush();
	c->listen("item_rect_changed");
	c->listen("resized");
	c->notes.clear();

	c->set_size(Size2(20, 10));
	EXPECT_EQ(c->events, std::vector<std::string>({ "item_rect_changed", "resized" }));
	EXPECT_EQ(c->count(Control::NOTIFICATION_RESIZED), 1);

	// A move below the approximate-equality tolerance is stored and pushed to
	// the server without notifications.
	c->events.clear();
	rs->forget();
	c->set_position(Point2(1e-7f, 0));
	EXPECT_EQ(c->get_position(), Point2(1e-7f, 0));
	EXPECT_TRUE(c->events.empty());
	EXPECT_EQ(rs->calls_for("canvas_item_set_transform", c->get_canvas_item()).size(), 1u);

	// A real move without a resize sends item_rect_changed but not resized.
	c->set_position(Point2(5, 5));
	EXPECT_EQ(c->events, std::vector<std::string>({ "item_rect_changed" }));
}

TEST_F(ControlGeometryTest, ScreenQueriesOutsideTheTreeReportAndAnswerZero) {
	Probe *outside = Probe::make("Outside");
	EXPECT_EQ(outside->get_screen_position(), Point2());
	EXPECT_EQ(outside->get_screen_rect(), Rect2());
	EXPECT_EQ(count_text(capture, "Condition \"!is_inside_tree()\" is true. Returning: Point2()"), 1);
	EXPECT_EQ(count_text(capture, "Condition \"!is_inside_tree()\" is true. Returning: Rect2()"), 1);
	memdelete(outside);
}

TEST_F(ControlGeometryTest, AControlFreedByItsOwnRectSignalsIsNotTouchedAgain) {
	struct Case {
		const char *signal;
		bool move_only;
	};
	const Case cases[] = {
		{ "item_rect_changed", true },
		{ "item_rect_changed", false },
		{ "resized", false },
		{ "minimum_size_changed", false },
	};
	// A plain control: the class handlers of a subclass would still run after
	// Control's own handler emitted "resized", which no control can prevent.
	for (const Case &k : cases) {
		SCOPED_TRACE(k.signal);
		Probe *parent = make_root("Parent", Rect2(0, 0, 300, 300));
		Control *c = memnew(Control);
		parent->add_child(c);
		flush();
		NodeFreer *freer = memnew(NodeFreer);
		freer->target = c;
		c->connect(StringName(k.signal), callable_mp(freer, &NodeFreer::free_now));
		const ObjectID id = c->get_instance_id();

		if (String(k.signal) == "minimum_size_changed") {
			c->set_custom_minimum_size(Size2(50, 50));
			flush();
		} else if (k.move_only) {
			c->set_position(Point2(7, 7));
		} else {
			c->set_size(Size2(60, 60));
		}
		EXPECT_EQ(ObjectDB::get_instance(id), nullptr);
		EXPECT_EQ(parent->get_child_count(), 0);
		memdelete(freer);
		memdelete(parent);
	}
}
