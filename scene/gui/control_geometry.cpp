// Control geometry: reading and writing the rectangle as position and size,
// the local transform from rotation, scale and pivot, the canvas transform
// sent to the rendering server, the cached and propagated minimum size, size
// flags, stretch ratio and clipping.

#include "scene/gui/control.h"

#include "core/object/callable_method_pointer.h"
#include "scene/gui/control_names.h"
#include "scene/main/viewport.h"
#include "servers/rendering/rendering_server.h"

#include <cmath>

namespace {

bool is_finite_rect(const Rect2 &p_rect) {
	return std::isfinite(p_rect.position.x) && std::isfinite(p_rect.position.y) && std::isfinite(p_rect.size.x) && std::isfinite(p_rect.size.y);
}

} // namespace

/* Reading the rectangle. */

Point2 Control::get_position() const {
	return data.pos_cache;
}

Size2 Control::get_size() const {
	return data.size_cache;
}

Point2 Control::get_global_position() const {
	return get_global_transform().get_origin();
}

Point2 Control::get_screen_position() const {
	ERR_FAIL_COND_V(!is_inside_tree(), Point2());
	return get_screen_transform().get_origin();
}

Rect2 Control::get_rect() const {
	const Transform2D xform = get_transform();
	return Rect2(xform.get_origin(), xform.get_scale() * get_size());
}

Rect2 Control::get_global_rect() const {
	const Transform2D xform = get_global_transform();
	return Rect2(xform.get_origin(), xform.get_scale() * get_size());
}

Rect2 Control::get_screen_rect() const {
	ERR_FAIL_COND_V(!is_inside_tree(), Rect2());
	const Transform2D xform = get_screen_transform();
	return Rect2(xform.get_origin(), xform.get_scale() * get_size());
}

Rect2 Control::get_child_layout_rect() const {
	return Rect2(Point2(), get_size());
}

Transform2D Control::_get_internal_transform() const {
	const Vector2 pivot = get_combined_pivot_offset();
	return Transform2D(data.rotation, data.scale, 0.0f, pivot).translated_local(-pivot);
}

Transform2D Control::get_transform() const {
	Transform2D xform = _get_internal_transform();
	xform.columns[2] += get_position();
	return xform;
}

/* Writing the rectangle. */

void Control::set_position(const Point2 &p_point, bool p_keep_offsets) {
	// Refused like set_begin, so that no non-finite offset is stored.
	ERR_FAIL_COND(!std::isfinite(p_point.x) || !std::isfinite(p_point.y));
	if (p_keep_offsets) {
		_compute_anchors(Rect2(p_point, data.size_cache), data.offset, data.anchor);
	} else {
		_rect_to_offsets(Rect2(p_point, data.size_cache), data.anchor, data.offset);
	}
	_recompute_rect();
}

void Control::_set_position(const Point2 &p_point) {
	set_position(p_point);
}

void Control::set_global_position(const Point2 &p_point, bool p_keep_offsets) {
	Point2 pos = p_point;
	if (data.parent_canvas_item) {
		pos = data.parent_canvas_item->get_global_transform().affine_inverse().xform(p_point);
	}
	set_position(pos - _get_internal_transform().get_origin(), p_keep_offsets);
}

void Control::_set_global_position(const Point2 &p_point) {
	set_global_position(p_point);
}

void Control::set_size(const Size2 &p_size, bool p_keep_offsets) {
	ERR_FAIL_COND(!std::isfinite(p_size.x) || !std::isfinite(p_size.y));
	Size2 new_size = p_size;
	const Size2 min = get_combined_minimum_size();
	if (new_size.x < min.x) {
		new_size.x = min.x;
	}
	if (new_size.y < min.y) {
		new_size.y = min.y;
	}
	if (p_keep_offsets) {
		_compute_anchors(Rect2(data.pos_cache, new_size), data.offset, data.anchor);
	} else {
		_rect_to_offsets(Rect2(data.pos_cache, new_size), data.anchor, data.offset);
	}
	_recompute_rect();
}

void Control::_set_size(const Size2 &p_size) {
	set_size(p_size);
}

void Control::reset_size() {
	set_size(Size2());
}

void Control::set_rect(const Rect2 &p_rect) {
	// A container that computed a non-finite rectangle must not poison the
	// child's offsets and the server transform.
	ERR_FAIL_COND(!is_finite_rect(p_rect));
	for (int i = 0; i < 4; i++) {
		data.anchor[i] = ANCHOR_BEGIN;
	}
	_rect_to_offsets(p_rect, data.anchor, data.offset);
	if (is_inside_tree()) {
		_recompute_rect();
	}
}

/* Transform inputs. */

void Control::_transform_input_changed() {
	queue_redraw();
	propagate_transform_change();
	notify_local_transform_changed();
	queue_accessibility_update();
}

void Control::set_rotation(real_t p_radians) {
	if (data.rotation == p_radians) {
		return;
	}
	data.rotation = p_radians;
	_transform_input_changed();
}

void Control::set_rotation_degrees(real_t p_degrees) {
	set_rotation(p_degrees * 0.01745329238474369f);
}

real_t Control::get_rotation() const {
	return data.rotation;
}

real_t Control::get_rotation_degrees() const {
	return data.rotation * 57.2957763671875f;
}

void Control::set_scale(const Vector2 &p_scale) {
	if (data.scale == p_scale) {
		return;
	}
	data.scale = p_scale;
	// A zero scale would make the transform singular.
	if (data.scale.x == 0) {
		data.scale.x = 1e-5f;
	}
	if (data.scale.y == 0) {
		data.scale.y = 1e-5f;
	}
	_transform_input_changed();
}

Vector2 Control::get_scale() const {
	return data.scale;
}

void Control::set_pivot_offset(const Vector2 &p_pivot) {
	if (data.pivot_offset == p_pivot) {
		return;
	}
	data.pivot_offset = p_pivot;
	_transform_input_changed();
}

Vector2 Control::get_pivot_offset() const {
	return data.pivot_offset;
}

void Control::set_pivot_offset_ratio(const Vector2 &p_ratio) {
	if (data.pivot_offset_ratio == p_ratio) {
		return;
	}
	data.pivot_offset_ratio = p_ratio;
	_transform_input_changed();
}

Vector2 Control::get_pivot_offset_ratio() const {
	return data.pivot_offset_ratio;
}

Vector2 Control::get_combined_pivot_offset() const {
	return data.size_cache * data.pivot_offset_ratio + data.pivot_offset;
}

/* Canvas transform. */

void Control::_push_canvas_transform() {
	Transform2D xform = get_transform();
	if (is_inside_tree() && std::fabs(std::sin(data.rotation * 4.0f)) < 0.00001f && _viewport_snap_controls_to_pixels()) {
		xform.columns[2] = (xform.columns[2] + Vector2(0.5f, 0.5f)).floor();
	}
	RenderingServer::get_singleton()->canvas_item_set_transform(get_canvas_item(), xform);
}

/* Minimum size. */

Size2 Control::get_minimum_size() const {
	Vector2 ms;
	if (_ovvirtual__get_minimum_size_call(ms)) {
		return ms;
	}
	return Vector2();
}

Size2 Control::get_combined_minimum_size() const {
	if (!data.minimum_size_valid) {
		Data &d = const_cast<Control *>(this)->data;
		const Size2 m = get_minimum_size();
		const Size2 c = data.custom_minimum_size;
		d.minimum_size_cache = Size2(m.x > c.x ? m.x : c.x, m.y > c.y ? m.y : c.y);
		d.minimum_size_valid = true;
	}
	return data.minimum_size_cache;
}

void Control::set_custom_minimum_size(const Size2 &p_custom) {
	if (p_custom == data.custom_minimum_size) {
		return;
	}
	if (!std::isfinite(p_custom.x) || !std::isfinite(p_custom.y)) {
		return;
	}
	data.custom_minimum_size = p_custom;
	update_minimum_size();
	update_configuration_warnings();
}

Size2 Control::get_custom_minimum_size() const {
	return data.custom_minimum_size;
}

void Control::update_minimum_size() {
	if (!is_inside_tree() || data.minimum_size_adjust_blocked) {
		return;
	}

	// Invalidate the caches upward until one is already invalid: that one's
	// ancestors were invalidated with it.
	Control *current = this;
	while (current && current->data.minimum_size_valid) {
		current->data.minimum_size_valid = false;
		if (current->is_set_as_top_level()) {
			break;
		}
		if (current->data.parent_window && _window_wraps_controls(current->data.parent_window)) {
			_window_child_controls_changed(current->data.parent_window);
			break;
		}
		current = current->data.parent_control;
	}

	if (!is_visible_in_tree()) {
		return;
	}
	if (data.minimum_size_check_pending) {
		return;
	}
	data.minimum_size_check_pending = true;
	callable_mp(this, &Control::_check_minimum_size_change).call_deferred();
}

void Control::_check_minimum_size_change() {
	if (!is_inside_tree()) {
		data.minimum_size_check_pending = false;
		return;
	}
	const Size2 minimum_size = get_combined_minimum_size();
	data.minimum_size_check_pending = false;
	if (minimum_size.x == data.last_minimum_size.x && minimum_size.y == data.last_minimum_size.y) {
		return;
	}
	data.last_minimum_size = minimum_size;
	const ObjectID self_id = get_instance_id();
	_recompute_rect();
	if (ObjectDB::get_instance(self_id) == nullptr) {
		return;
	}
	emit_signal(control_names().minimum_size_changed);
}

void Control::set_minimum_size_adjust_blocked(bool p_blocked) {
	data.minimum_size_adjust_blocked = p_blocked;
}

/* Size flags and stretch. */

void Control::set_h_size_flags(BitField<SizeFlags> p_flags) {
	if (int32_t(int64_t(data.h_size_flags)) == int32_t(int64_t(p_flags))) {
		return;
	}
	data.h_size_flags = p_flags;
	emit_signal(control_names().size_flags_changed);
}

BitField<Control::SizeFlags> Control::get_h_size_flags() const {
	return data.h_size_flags;
}

void Control::set_v_size_flags(BitField<SizeFlags> p_flags) {
	if (int32_t(int64_t(data.v_size_flags)) == int32_t(int64_t(p_flags))) {
		return;
	}
	data.v_size_flags = p_flags;
	emit_signal(control_names().size_flags_changed);
}

BitField<Control::SizeFlags> Control::get_v_size_flags() const {
	return data.v_size_flags;
}

void Control::set_stretch_ratio(real_t p_ratio) {
	if (data.expand == p_ratio) {
		return;
	}
	data.expand = p_ratio;
	emit_signal(control_names().size_flags_changed);
}

real_t Control::get_stretch_ratio() const {
	return data.expand;
}

/* Clipping. */

void Control::set_clip_contents(bool p_clip) {
	if (data.clip_contents == p_clip) {
		return;
	}
	data.clip_contents = p_clip;
	queue_redraw();
}

bool Control::is_clipping_contents() {
	return data.clip_contents;
}

void Control::set_visibility_clip_off(bool p_off) {
	if (data.visibility_clip_off == p_off) {
		return;
	}
	data.visibility_clip_off = p_off;
	queue_redraw();
}

bool Control::is_visibility_clip_off() const {
	return data.visibility_clip_off;
}
