// Control layout: presets under parent resizes, grow directions, single
// anchors, the hidden layout properties and refused input.

#include "scene/gui/control.h"

#include "control_test.h"

#include <cmath>

using namespace control_test;

namespace {

// How a preset places the control along one axis.
enum PresetAxisRule {
	AXIS_BEGIN,
	AXIS_END,
	AXIS_CENTRE,
	AXIS_WIDE,
};

struct ControlPresetCase {
	Control::LayoutPreset preset;
	PresetAxisRule x;
	PresetAxisRule y;
};

const ControlPresetCase control_preset_cases[] = {
	{ Control::PRESET_TOP_LEFT, AXIS_BEGIN, AXIS_BEGIN },
	{ Control::PRESET_TOP_RIGHT, AXIS_END, AXIS_BEGIN },
	{ Control::PRESET_BOTTOM_LEFT, AXIS_BEGIN, AXIS_END },
	{ Control::PRESET_BOTTOM_RIGHT, AXIS_END, AXIS_END },
	{ Control::PRESET_CENTER_LEFT, AXIS_BEGIN, AXIS_CENTRE },
	{ Control::PRESET_CENTER_TOP, AXIS_CENTRE, AXIS_BEGIN },
	{ Control::PRESET_CENTER_RIGHT, AXIS_END, AXIS_CENTRE },
	{ Control::PRESET_CENTER_BOTTOM, AXIS_CENTRE, AXIS_END },
	{ Control::PRESET_CENTER, AXIS_CENTRE, AXIS_CENTRE },
	{ Control::PRESET_LEFT_WIDE, AXIS_BEGIN, AXIS_WIDE },
	{ Control::PRESET_TOP_WIDE, AXIS_WIDE, AXIS_BEGIN },
	{ Control::PRESET_RIGHT_WIDE, AXIS_END, AXIS_WIDE },
	{ Control::PRESET_BOTTOM_WIDE, AXIS_WIDE, AXIS_END },
	{ Control::PRESET_VCENTER_WIDE, AXIS_CENTRE, AXIS_WIDE },
	{ Control::PRESET_HCENTER_WIDE, AXIS_WIDE, AXIS_CENTRE },
	{ Control::PRESET_FULL_RECT, AXIS_WIDE, AXIS_WIDE },
};

// Position and size along one axis of extent p_extent for a control of size
// p_size placed with margin p_margin.
void preset_expected_axis(PresetAxisRule p_rule, real_t p_extent, real_t p_size, real_t p_margin, real_t &r_pos, real_t &r_size) {
	switch (p_rule) {
		case AXIS_BEGIN:
			r_pos = p_margin;
			r_size = p_size;
			break;
		case AXIS_END:
			r_pos = p_extent - p_size - p_margin;
			r_size = p_size;
			break;
		case AXIS_CENTRE:
			r_pos = p_extent / 2 - p_size / 2;
			r_size = p_size;
			break;
		case AXIS_WIDE:
			r_pos = p_margin;
			r_size = p_extent - 2 * p_margin;
			break;
	}
}

Rect2 preset_expected_rect(const ControlPresetCase &p_case, const Size2 &p_parent, const Size2 &p_size, real_t p_margin) {
	Rect2 r;
	preset_expected_axis(p_case.x, p_parent.x, p_size.x, p_margin, r.position.x, r.size.x);
	preset_expected_axis(p_case.y, p_parent.y, p_size.y, p_margin, r.position.y, r.size.y);
	return r;
}

} // namespace

class ControlLayoutTest : public ControlTest {};

TEST_F(ControlLayoutTest, PresetsPlaceTheControlAndFollowTheParentAreaThroughResizes) {
	struct Mode {
		Control::LayoutPresetMode mode;
		int margin;
	};
	// Keep-size keeps a 40 x 20 control; min-size takes the own minimum size
	// (30 x 10) and applies the margin.
	const Mode modes[] = { { Control::PRESET_MODE_KEEP_SIZE, 0 }, { Control::PRESET_MODE_MINSIZE, 5 } };

	for (const Mode &mode : modes) {
		for (const ControlPresetCase &c : control_preset_cases) {
			SCOPED_TRACE(testing::Message() << "preset " << int(c.preset) << " mode " << int(mode.mode));
			Probe *parent = make_root("Parent", Rect2(10, 10, 200, 100));
			Probe *child = Probe::make("Child", parent);
			child->own_minimum = Size2(30, 10);
			child->set_size(Size2(40, 20));
			const Size2 size = mode.mode == Control::PRESET_MODE_KEEP_SIZE ? Size2(40, 20) : Size2(30, 10);

			child->set_anchors_and_offsets_preset(c.preset, mode.mode, mode.margin);
			const Rect2 first = preset_expected_rect(c, Size2(200, 100), size, mode.margin);
			EXPECT_EQ(child->get_position(), first.position);
			EXPECT_EQ(child->get_size(), first.size);

			parent->set_size(Size2(400, 300));
			const Rect2 second = preset_expected_rect(c, Size2(400, 300), size, mode.margin);
			EXPECT_EQ(child->get_position(), second.position);
			EXPECT_EQ(child->get_size(), second.size);

			// With the anchors of the preset in place, the stored preset is
			// reported back in anchors mode.
			child->set_layout_mode(Control::LAYOUT_MODE_ANCHORS);
			EXPECT_EQ(child->get_anchors_layout_preset(), int(c.preset));

			memdelete(parent);
		}
	}
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(ControlLayoutTest, GrowDirectionsDecideWhereATooSmallControlGrows) {
	struct Case {
		Control::GrowDirection dir;
		real_t x;
	};
	// Offsets give a 10-wide rectangle at x = 100; the minimum width is 30.
	const Case cases[] = {
		{ Control::GROW_DIRECTION_BEGIN, 80 },
		{ Control::GROW_DIRECTION_END, 100 },
		{ Control::GROW_DIRECTION_BOTH, 90 },
	};
	Probe *parent = make_root("Parent", Rect2(0, 0, 300, 300));
	for (const Case &c : cases) {
		Probe *child = Probe::make("Child", parent);
		child->set_h_grow_direction(c.dir);
		child->set_v_grow_direction(c.dir);
		child->set_begin(Point2(100, 100));
		child->set_end(Point2(110, 110));
		child->set_own_minimum(Size2(30, 30));
		flush();
		EXPECT_EQ(child->get_position(), Point2(c.x, c.x)) << int(c.dir);
		EXPECT_EQ(child->get_size(), Size2(30, 30));
		memdelete(child);
	}
}

TEST_F(ControlLayoutTest, SettingAnAnchorKeepsTheEdgesAndPushesOrClampsTheOpposite) {
	Probe *parent = make_root("Parent", Rect2(0, 0, 200, 100));
	Probe *child = Probe::make("Child", parent);
	child->set_anchor(SIDE_RIGHT, 0.5);
	child->set_begin(Point2(20, 10));
	child->set_end(Point2(-10, 30));
	const Rect2 before(child->get_position(), child->get_size());
	EXPECT_EQ(before, Rect2(20, 10, 70, 20));

	// A left anchor past the right one pushes it; the edges stay.
	child->set_anchor(SIDE_LEFT, 0.8);
	EXPECT_FLOAT_EQ(child->get_anchor(SIDE_LEFT), 0.8f);
	EXPECT_FLOAT_EQ(child->get_anchor(SIDE_RIGHT), 0.8f);
	EXPECT_EQ(Rect2(child->get_position(), child->get_size()), before);

	// Without pushing, the moved anchor stops at the opposite one.
	child->set_anchor(SIDE_RIGHT, 0.5);
	child->set_anchor(SIDE_LEFT, 0.7, false, false);
	EXPECT_FLOAT_EQ(child->get_anchor(SIDE_LEFT), 0.5f);
	EXPECT_FLOAT_EQ(child->get_anchor(SIDE_RIGHT), 0.5f);

	// Outside the tree the parent area is empty: only the anchor changes.
	parent->remove_child(child);
	child->set_offset(SIDE_LEFT, 3);
	child->set_anchor(SIDE_TOP, 0.25);
	EXPECT_FLOAT_EQ(child->get_offset(SIDE_LEFT), 3.0f);
	EXPECT_FLOAT_EQ(child->get_offset(SIDE_TOP), 10.0f);
	memdelete(child);
}

TEST_F(ControlLayoutTest, HiddenLayoutPropertiesFollowTheParentAndSignalListChanges) {
	Node *plain = memnew(Node);
	root()->add_child(plain);
	Probe *uncontrolled = Probe::make("U", plain);
	EXPECT_EQ(uncontrolled->get_layout_mode(), Control::LAYOUT_MODE_UNCONTROLLED);
	EXPECT_EQ(uncontrolled->get_stored_layout_mode(), Control::LAYOUT_MODE_UNCONTROLLED);

	Probe *parent = make_root("Parent", Rect2(0, 0, 200, 100));
	Probe *child = Probe::make("Child", parent);
	EXPECT_EQ(child->get_stored_layout_mode(), Control::LAYOUT_MODE_POSITION);
	EXPECT_TRUE(child->property_can_revert("layout_mode"));
	EXPECT_TRUE(child->property_can_revert("anchors_preset"));
	EXPECT_FALSE(child->property_can_revert("size"));
	EXPECT_EQ(int(child->property_get_revert("layout_mode")), int(Control::LAYOUT_MODE_POSITION));
	EXPECT_EQ(int(uncontrolled->property_get_revert("layout_mode")), int(Control::LAYOUT_MODE_UNCONTROLLED));

	// Anchors that match no preset read back as custom (-1) in anchors mode
	// and as 0 in position mode.
	child->set_anchor(SIDE_LEFT, 0.25);
	child->set_anchor(SIDE_RIGHT, 0.75);
	child->set_anchor(SIDE_BOTTOM, 1);
	EXPECT_EQ(child->get_anchors_layout_preset(), 0);
	child->set_layout_mode(Control::LAYOUT_MODE_ANCHORS);
	EXPECT_EQ(child->get_anchors_layout_preset(), -1);

	child->set_layout_mode(Control::LAYOUT_MODE_UNCONTROLLED);
	child->listen("property_list_changed");
	child->set_anchors_layout_preset(-1);
	child->set_anchors_layout_preset(-1);
	EXPECT_EQ(child->events, std::vector<std::string>({ "property_list_changed" }));

	// Back to position mode: anchors at the top left, size kept, growing to the end.
	child->set_anchors_and_offsets_preset(Control::PRESET_CENTER, Control::PRESET_MODE_KEEP_SIZE);
	child->set_size(Size2(40, 20));
	child->set_h_grow_direction(Control::GROW_DIRECTION_BOTH);
	child->set_layout_mode(Control::LAYOUT_MODE_POSITION);
	for (int s = 0; s < 4; s++) {
		EXPECT_EQ(child->get_anchor(Side(s)), 0.0f);
	}
	EXPECT_EQ(child->get_position(), Point2(0, 0));
	EXPECT_EQ(child->get_size(), Size2(40, 20));
	EXPECT_EQ(child->get_h_grow_direction(), Control::GROW_DIRECTION_END);
}

TEST_F(ControlLayoutTest, BadIndicesAndNonFiniteValuesAreRefusedAndChangeNothing) {
	Probe *parent = make_root("Parent", Rect2(0, 0, 200, 100));
	Probe *c = Probe::make("Child", parent);
	c->set_begin(Point2(1, 2));
	c->set_end(Point2(30, 40));
	const Rect2 before(c->get_position(), c->get_size());
	capture.clear();

	const real_t nan = std::nan("");
	const real_t inf = INFINITY;
	c->set_anchor(Side(4), 1);
	c->set_offset(Side(-1), 1);
	EXPECT_EQ(c->get_anchor(Side(7)), 0.0f);
	c->set_h_grow_direction(Control::GrowDirection(3));
	c->set_anchors_preset(Control::LayoutPreset(16));
	c->set_offsets_preset(Control::PRESET_CENTER, Control::LayoutPresetMode(4));
	c->set_begin(Point2(nan, 0));
	c->set_end(Point2(0, inf));
	c->set_position(Point2(inf, 0));
	c->set_size(Size2(nan, 1));
	c->set_rect(Rect2(0, 0, nan, 1));
	c->set_custom_minimum_size(Size2(inf, 1));
	c->set_anchor(SIDE_RIGHT, nan);
	c->set_offset(SIDE_TOP, -inf);
	flush();

	EXPECT_EQ(Rect2(c->get_position(), c->get_size()), before);
	EXPECT_EQ(c->get_custom_minimum_size(), Size2());
	EXPECT_EQ(c->get_anchor(SIDE_RIGHT), 0.0f);
	EXPECT_EQ(c->get_offset(SIDE_TOP), 2.0f);
	const std::vector<std::string> expected = {
		"Index (int)p_side = 4 is out of bounds (4 = 4).",
		"Index (int)p_side = -1 is out of bounds (4 = 4).",
		"Index int(p_side) = 7 is out of bounds (4 = 4).",
		"Index (int)p_direction = 3 is out of bounds (3 = 3).",
		"Index (int)p_preset = 16 is out of bounds (16 = 16).",
		"Index (int)p_resize_mode = 4 is out of bounds (4 = 4).",
		"Condition \"!std::isfinite(p_point.x) || !std::isfinite(p_point.y)\" is true.",
		"Condition \"!std::isfinite(p_point.x) || !std::isfinite(p_point.y)\" is true.",
		"Condition \"!std::isfinite(p_point.x) || !std::isfinite(p_point.y)\" is true.",
		"Condition \"!std::isfinite(p_size.x) || !std::isfinite(p_size.y)\" is true.",
		"Condition \"!is_finite_rect(p_rect)\" is true.",
		"Condition \"!std::isfinite(p_anchor)\" is true.",
		"Condition \"!std::isfinite(p_value)\" is true.",
	};
	EXPECT_EQ(capture.texts(), expected);
}

TEST_F(ControlLayoutTest, TopLevelAndRootControlsMeasureAgainstTheViewport) {
	const Rect2 visible = root()->get_visible_rect();
	ASSERT_GT(visible.size.x, 0);
	Probe *parent = make_root("Parent", Rect2(10, 10, 50, 50));
	Probe *child = Probe::make("Child", parent);
	child->set_anchors_and_offsets_preset(Control::PRESET_FULL_RECT);
	EXPECT_EQ(child->get_parent_area_size(), Size2(50, 50));
	EXPECT_EQ(child->get_size(), Size2(50, 50));

	child->set_as_top_level(true);
	EXPECT_EQ(child->get_parent_area_size(), visible.size);
	child->set_anchors_and_offsets_preset(Control::PRESET_FULL_RECT);
	EXPECT_EQ(child->get_size(), visible.size);

	// Outside the tree the parent area is empty.
	parent->remove_child(child);
	EXPECT_EQ(child->get_parent_area_size(), Size2());
	memdelete(child);
}
