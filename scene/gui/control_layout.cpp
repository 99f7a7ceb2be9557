// Control layout: the parent area, anchors and offsets, the layout presets,
// grow directions and the hidden layout properties. Every change ends in
// _recompute_rect, the only writer of the cached position and size.

#include "scene/gui/control.h"

#include "scene/gui/control_names.h"
#include "scene/main/viewport.h"

#include <cmath>

namespace {

struct PresetLayout {
	real_t anchors[4];
	Control::GrowDirection grow_h;
	Control::GrowDirection grow_v;
	Control::LayoutPresetMode resize_mode;
};

constexpr Control::GrowDirection GB = Control::GROW_DIRECTION_BEGIN;
constexpr Control::GrowDirection GE = Control::GROW_DIRECTION_END;
constexpr Control::GrowDirection G2 = Control::GROW_DIRECTION_BOTH;
constexpr Control::LayoutPresetMode KS = Control::PRESET_MODE_KEEP_SIZE;
constexpr Control::LayoutPresetMode MS = Control::PRESET_MODE_MINSIZE;

// Indexed by LayoutPreset.
constexpr PresetLayout preset_layouts[16] = {
	{ { 0, 0, 0, 0 }, GE, GE, KS }, // Top Left
	{ { 1, 0, 1, 0 }, GB, GE, KS }, // Top Right
	{ { 0, 1, 0, 1 }, GE, GB, KS }, // Bottom Left
	{ { 1, 1, 1, 1 }, GB, GB, KS }, // Bottom Right
	{ { 0, 0.5, 0, 0.5 }, GE, G2, KS }, // Center Left
	{ { 0.5, 0, 0.5, 0 }, G2, GE, KS }, // Center Top
	{ { 1, 0.5, 1, 0.5 }, GB, G2, KS }, // Center Right
	{ { 0.5, 1, 0.5, 1 }, G2, GB, KS }, // Center Bottom
	{ { 0.5, 0.5, 0.5, 0.5 }, G2, G2, KS }, // Center
	{ { 0, 0, 0, 1 }, GE, G2, MS }, // Left Wide
	{ { 0, 0, 1, 0 }, G2, GE, MS }, // Top Wide
	{ { 1, 0, 1, 1 }, GB, G2, MS }, // Right Wide
	{ { 0, 1, 1, 1 }, G2, GB, MS }, // Bottom Wide
	{ { 0.5, 0, 0.5, 1 }, G2, G2, MS }, // VCenter Wide
	{ { 0, 0.5, 1, 0.5 }, G2, G2, MS }, // HCenter Wide
	{ { 0, 0, 1, 1 }, G2, G2, MS }, // Full Rect
};

bool is_container(const Node *p_node) {
	return p_node && p_node->is_class("Container");
}

} // namespace

/* Parent area. */

Rect2 Control::_get_parent_layout_rect() const {
	if (!is_inside_tree()) {
		return Rect2();
	}
	if (data.parent_canvas_item) {
		return data.parent_canvas_item->get_anchor_rect();
	}
	return get_viewport()->get_visible_rect();
}

Size2 Control::get_parent_area_size() const {
	return _get_parent_layout_rect().size;
}

/* Recompute. */

void Control::_recompute_rect() {
	const Rect2 parent_rect = _get_parent_layout_rect();
	const real_t w = parent_rect.size.x;
	const real_t h = parent_rect.size.y;

	real_t edge[4];
	for (int s = 0; s < 4; s++) {
		edge[s] = data.offset[s] + data.anchor[s] * ((s & 1) ? h : w);
	}

	Point2 new_pos(edge[0], edge[1]);
	Size2 new_size(edge[2] - edge[0], edge[3] - edge[1]);

	const Size2 minimum_size = get_combined_minimum_size();

	if (minimum_size.x > new_size.x) {
		if (data.h_grow == GROW_DIRECTION_BEGIN) {
			new_pos.x += new_size.x - minimum_size.x;
		} else if (data.h_grow == GROW_DIRECTION_BOTH) {
			new_pos.x = real_t(0.5 * (double(new_size.x) - double(minimum_size.x)) + double(new_pos.x));
		}
		new_size.x = minimum_size.x;
	}

	if (is_layout_rtl()) {
		new_pos.x = (parent_rect.position.x * 2 + w) - new_pos.x - new_size.x;
	}

	if (minimum_size.y > new_size.y) {
		if (data.v_grow == GROW_DIRECTION_BEGIN) {
			new_pos.y += new_size.y - minimum_size.y;
		} else if (data.v_grow == GROW_DIRECTION_BOTH) {
			new_pos.y = real_t(0.5 * (double(new_size.y) - double(minimum_size.y)) + double(new_pos.y));
		}
		new_size.y = minimum_size.y;
	}

	const Point2 old_pos = data.pos_cache;
	const Size2 old_size = data.size_cache;
	const bool pos_changed = new_pos.x != old_pos.x || new_pos.y != old_pos.y;
	const bool size_changed = new_size.x != old_size.x || new_size.y != old_size.y;
	if (pos_changed) {
		data.pos_cache = new_pos;
	}
	if (size_changed) {
		data.size_cache = new_size;
	}

	const bool moved = !new_pos.is_equal_approx(old_pos);
	const bool resized = !new_size.is_equal_approx(old_size);

	if (!is_inside_tree()) {
		if (pos_changed) {
			propagate_transform_change();
		}
		return;
	}

	// A handler below may free this control; nothing is touched after that.
	const ObjectID self_id = get_instance_id();
	if (moved || resized) {
		propagate_transform_change();
		notify_local_transform_changed();
		notify_item_rect_changed(resized);
		if (ObjectDB::get_instance(self_id) == nullptr) {
			return;
		}
	}
	if (resized) {
		notification(NOTIFICATION_RESIZED);
		if (ObjectDB::get_instance(self_id) == nullptr) {
			return;
		}
	} else if (pos_changed) {
		_push_canvas_transform();
	}
	if (is_inside_tree()) {
		queue_accessibility_update();
	}
}

/* Anchors and offsets. */

void Control::set_anchor(Side p_side, real_t p_anchor, bool p_keep_offset, bool p_push_opposite_anchor) {
	ERR_FAIL_INDEX((int)p_side, 4);

	const Rect2 parent_rect = _get_parent_layout_rect();
	const real_t parent_range = (p_side == SIDE_LEFT || p_side == SIDE_RIGHT) ? parent_rect.size.x : parent_rect.size.y;
	const int opposite = p_side ^ 2;
	const real_t previous_pos = data.offset[p_side] + parent_range * data.anchor[p_side];
	const real_t previous_opposite_pos = data.offset[opposite] + parent_range * data.anchor[opposite];

	data.anchor[p_side] = p_anchor;

	if (((p_side == SIDE_LEFT || p_side == SIDE_TOP) && data.anchor[p_side] > data.anchor[opposite]) ||
			((p_side == SIDE_RIGHT || p_side == SIDE_BOTTOM) && data.anchor[p_side] < data.anchor[opposite])) {
		if (p_push_opposite_anchor) {
			data.anchor[opposite] = data.anchor[p_side];
		} else {
			data.anchor[p_side] = data.anchor[opposite];
		}
	}

	if (!p_keep_offset) {
		data.offset[p_side] = previous_pos - parent_range * data.anchor[p_side];
		if (p_push_opposite_anchor) {
			data.offset[opposite] = previous_opposite_pos - parent_range * data.anchor[opposite];
		}
	}

	if (is_inside_tree()) {
		_recompute_rect();
	}
	queue_redraw();
}

void Control::_set_anchor(Side p_side, real_t p_anchor) {
	set_anchor(p_side, p_anchor, true, true);
}

real_t Control::get_anchor(Side p_side) const {
	ERR_FAIL_INDEX_V(int(p_side), 4, 0.0);
	return data.anchor[p_side];
}

void Control::set_offset(Side p_side, real_t p_value) {
	ERR_FAIL_INDEX((int)p_side, 4);
	if (data.offset[p_side] == p_value) {
		return;
	}
	data.offset[p_side] = p_value;
	_recompute_rect();
}

real_t Control::get_offset(Side p_side) const {
	ERR_FAIL_INDEX_V((int)p_side, 4, 0);
	return data.offset[p_side];
}

void Control::set_anchor_and_offset(Side p_side, real_t p_anchor, real_t p_pos, bool p_push_opposite_anchor) {
	set_anchor(p_side, p_anchor, false, p_push_opposite_anchor);
	set_offset(p_side, p_pos);
}

void Control::set_begin(const Point2 &p_point) {
	ERR_FAIL_COND(!std::isfinite(p_point.x) || !std::isfinite(p_point.y));
	if (data.offset[0] == p_point.x && data.offset[1] == p_point.y) {
		return;
	}
	data.offset[0] = p_point.x;
	data.offset[1] = p_point.y;
	_recompute_rect();
}

Point2 Control::get_begin() const {
	return Point2(data.offset[0], data.offset[1]);
}

void Control::set_end(const Point2 &p_point) {
	// Refused like set_begin: a non-finite offset would reach the position,
	// the size and the rendering server's transform.
	ERR_FAIL_COND(!std::isfinite(p_point.x) || !std::isfinite(p_point.y));
	if (data.offset[2] == p_point.x && data.offset[3] == p_point.y) {
		return;
	}
	data.offset[2] = p_point.x;
	data.offset[3] = p_point.y;
	_recompute_rect();
}

Point2 Control::get_end() const {
	return Point2(data.offset[2], data.offset[3]);
}

/* Grow directions. */

void Control::set_h_grow_direction(GrowDirection p_direction) {
	if (data.h_grow == p_direction) {
		return;
	}
	ERR_FAIL_INDEX((int)p_direction, 3);
	data.h_grow = p_direction;
	_recompute_rect();
}

Control::GrowDirection Control::get_h_grow_direction() const {
	return data.h_grow;
}

void Control::set_v_grow_direction(GrowDirection p_direction) {
	if (data.v_grow == p_direction) {
		return;
	}
	ERR_FAIL_INDEX((int)p_direction, 3);
	data.v_grow = p_direction;
	_recompute_rect();
}

Control::GrowDirection Control::get_v_grow_direction() const {
	return data.v_grow;
}

/* Presets. */

void Control::set_anchors_preset(LayoutPreset p_preset, bool p_keep_offsets) {
	ERR_FAIL_INDEX((int)p_preset, 16);
	const PresetLayout &layout = preset_layouts[p_preset];
	for (int s = 0; s < 4; s++) {
		set_anchor(Side(s), layout.anchors[s], p_keep_offsets, true);
	}
}

void Control::set_offsets_preset(LayoutPreset p_preset, LayoutPresetMode p_resize_mode, int p_margin) {
	ERR_FAIL_INDEX((int)p_preset, 16);
	ERR_FAIL_INDEX((int)p_resize_mode, 4);

	const Size2 min_size = get_minimum_size();
	Size2 new_size = data.size_cache;
	if (p_resize_mode == PRESET_MODE_MINSIZE || p_resize_mode == PRESET_MODE_KEEP_HEIGHT) {
		new_size.x = min_size.x;
	}
	if (p_resize_mode == PRESET_MODE_MINSIZE || p_resize_mode == PRESET_MODE_KEEP_WIDTH) {
		new_size.y = min_size.y;
	}

	const Rect2 parent_rect = _get_parent_layout_rect();
	const real_t px = parent_rect.position.x;
	const real_t py = parent_rect.position.y;
	const real_t ph = parent_rect.size.y;
	real_t x = parent_rect.size.x;
	if (is_layout_rtl()) {
		x = parent_rect.size.x - x - new_size.x;
	}

	const real_t *preset = preset_layouts[p_preset].anchors;
	const double margin = p_margin;

	// Left and top: a begin preset keeps the margin from the begin edge, an
	// end preset places the size before the end edge, a centre preset centres.
	if (preset[0] == 0) {
		data.offset[0] = real_t(double(x) * (0.0 - data.anchor[0]) + margin + px);
	} else if (preset[0] == 1) {
		data.offset[0] = real_t(double(x) * (1.0 - data.anchor[0]) - new_size.x - margin + px);
	} else {
		data.offset[0] = real_t(double(x) * (0.5 - data.anchor[0]) + double(-0.5f * new_size.x) + px);
	}

	if (preset[1] == 0) {
		data.offset[1] = real_t(double(ph) * (0.0 - data.anchor[1]) + margin + py);
	} else if (preset[1] == 1) {
		data.offset[1] = real_t(double(ph) * (1.0 - data.anchor[1]) - new_size.y - margin + py);
	} else {
		data.offset[1] = real_t(double(ph) * (0.5 - data.anchor[1]) + double(-0.5f * new_size.y) + py);
	}

	if (preset[2] == 1) {
		data.offset[2] = real_t(double(x) * (1.0 - data.anchor[2]) - margin + px);
	} else if (preset[2] == 0) {
		data.offset[2] = real_t(double(x) * (0.0 - data.anchor[2]) + new_size.x + margin + px);
	} else {
		data.offset[2] = real_t(double(x) * (0.5 - data.anchor[2]) + 0.5 * new_size.x + px);
	}

	if (preset[3] == 1) {
		data.offset[3] = real_t(double(ph) * (1.0 - data.anchor[3]) - margin + py);
	} else if (preset[3] == 0) {
		data.offset[3] = real_t(double(ph) * (0.0 - data.anchor[3]) + new_size.y + margin + py);
	} else {
		data.offset[3] = real_t(double(ph) * (0.5 - data.anchor[3]) + 0.5 * new_size.y + py);
	}

	_recompute_rect();
}

void Control::set_anchors_and_offsets_preset(LayoutPreset p_preset, LayoutPresetMode p_resize_mode, int p_margin) {
	set_anchors_preset(p_preset, true);
	set_offsets_preset(p_preset, p_resize_mode, p_margin);
}

/* Conversions between a rectangle and anchors or offsets. */

void Control::_compute_anchors(Rect2 p_rect, const real_t p_offsets[4], real_t (&r_anchors)[4]) {
	const Size2 parent_rect_size = _get_parent_layout_rect().size;
	ERR_FAIL_COND(parent_rect_size.x == 0.0);
	ERR_FAIL_COND(parent_rect_size.y == 0.0);

	real_t x = p_rect.position.x;
	if (is_layout_rtl()) {
		x = parent_rect_size.x - x - p_rect.size.x;
	}
	r_anchors[0] = (x - p_offsets[0]) / parent_rect_size.x;
	r_anchors[1] = (p_rect.position.y - p_offsets[1]) / parent_rect_size.y;
	r_anchors[2] = (p_rect.size.x + x - p_offsets[2]) / parent_rect_size.x;
	r_anchors[3] = (p_rect.position.y + p_rect.size.y - p_offsets[3]) / parent_rect_size.y;
}

void Control::_rect_to_offsets(Rect2 p_rect, const real_t p_anchors[4], real_t (&r_offsets)[4]) {
	const Size2 parent_rect_size = _get_parent_layout_rect().size;

	real_t x = p_rect.position.x;
	if (is_layout_rtl()) {
		x = parent_rect_size.x - x - p_rect.size.x;
	}
	r_offsets[0] = x - (p_anchors[0] * parent_rect_size.x);
	r_offsets[1] = p_rect.position.y - (p_anchors[1] * parent_rect_size.y);
	r_offsets[2] = p_rect.size.x + x - (p_anchors[2] * parent_rect_size.x);
	r_offsets[3] = p_rect.position.y + p_rect.size.y - (p_anchors[3] * parent_rect_size.y);
}

/* Hidden layout properties. */

Control::LayoutMode Control::_get_default_layout_mode() const {
	const Control *parent_control = get_parent_control();
	if (!parent_control) {
		return LAYOUT_MODE_UNCONTROLLED;
	}
	if (is_container(parent_control)) {
		return LAYOUT_MODE_CONTAINER;
	}
	return LAYOUT_MODE_POSITION;
}

Control::LayoutMode Control::_get_layout_mode() const {
	const Control *parent_control = get_parent_control();
	if (!parent_control) {
		return LAYOUT_MODE_UNCONTROLLED;
	}
	if (is_container(parent_control)) {
		return LAYOUT_MODE_CONTAINER;
	}
	if (_get_anchors_layout_preset() != 0) {
		return LAYOUT_MODE_ANCHORS;
	}
	if (data.stored_layout_mode == LAYOUT_MODE_POSITION || data.stored_layout_mode == LAYOUT_MODE_ANCHORS) {
		return data.stored_layout_mode;
	}
	return LAYOUT_MODE_POSITION;
}

void Control::_update_layout_mode() {
	const LayoutMode computed = _get_layout_mode();
	if (data.stored_layout_mode != computed) {
		data.stored_layout_mode = computed;
		notify_property_list_changed();
	}
}

void Control::_set_layout_mode(LayoutMode p_mode) {
	const bool list_changed = data.stored_layout_mode != p_mode;
	data.stored_layout_mode = p_mode;

	if (p_mode == LAYOUT_MODE_POSITION) {
		data.custom_anchors = false;
		set_anchors_preset(PRESET_TOP_LEFT, true);
		set_offsets_preset(PRESET_TOP_LEFT, PRESET_MODE_KEEP_SIZE);
		set_h_grow_direction(GROW_DIRECTION_END);
		set_v_grow_direction(GROW_DIRECTION_END);
	}

	if (list_changed) {
		notify_property_list_changed();
	}
}

int Control::_get_anchors_layout_preset() const {
	if (data.stored_layout_mode != LAYOUT_MODE_ANCHORS && data.stored_layout_mode != LAYOUT_MODE_UNCONTROLLED) {
		return 0;
	}
	if (data.custom_anchors) {
		return -1;
	}
	for (int p = 0; p < 16; p++) {
		const real_t *a = preset_layouts[p].anchors;
		if (data.anchor[0] == a[0] && data.anchor[1] == a[1] && data.anchor[2] == a[2] && data.anchor[3] == a[3]) {
			return p;
		}
	}
	return -1;
}

void Control::_set_anchors_layout_preset(int p_preset) {
	if (p_preset == -1) {
		if (!data.custom_anchors) {
			data.custom_anchors = true;
			notify_property_list_changed();
		}
		return;
	}

	if (data.stored_layout_mode != LAYOUT_MODE_ANCHORS && data.stored_layout_mode != LAYOUT_MODE_UNCONTROLLED) {
		return;
	}

	const bool list_changed = data.custom_anchors;
	data.custom_anchors = false;

	set_anchors_preset(LayoutPreset(p_preset), true);

	if (p_preset >= 0 && p_preset < 16) {
		const PresetLayout &layout = preset_layouts[p_preset];
		set_offsets_preset(LayoutPreset(p_preset), layout.resize_mode);
		set_h_grow_direction(layout.grow_h);
		set_v_grow_direction(layout.grow_v);
	}

	if (list_changed) {
		notify_property_list_changed();
	}
}

void Control::_validate_property(PropertyInfo &p_property) const {
	if (!is_container(data.parent_control)) {
		return;
	}
	const String name = p_property.name;
	if (name.begins_with("anchor_") || name.begins_with("offset_") || name.begins_with("grow_") || name == "anchors_preset") {
		p_property.usage ^= PROPERTY_USAGE_DEFAULT;
	} else if (name == "position" || name == "rotation" || name == "scale" || name == "size" || name == "pivot_offset" || name == "pivot_offset_ratio") {
		p_property.usage = PROPERTY_USAGE_EDITOR | PROPERTY_USAGE_READ_ONLY;
	}
}
