// Culling the item tree of one canvas into the z-ordered, y-sorted item
// list that the canvas renderer draws, and the visibility notifiers.

#include "servers/rendering/renderer_canvas_cull.h"

#include "core/config/engine.h"
#include "core/error/error_macros.h"
#include "core/math/math_funcs.h"
#include "core/templates/sort_array.h"
#include "servers/rendering/renderer_compositor.h"
#include "servers/rendering/rendering_server_default.h"
#include "servers/rendering/rendering_server_globals.h"
#include "servers/rendering/storage/utilities.h"

#include <cstring>

namespace {

struct CanvasItemDrawIndexSort {
	_FORCE_INLINE_ bool operator()(const RendererCanvasCull::Item *p_left, const RendererCanvasCull::Item *p_right) const {
		return p_left->draw_index < p_right->draw_index;
	}
};

// Y order: by the y of the origin of `y_sort_transform`; approximately equal
// values keep their collection order (`y_sort_index`).
template <typename E>
struct CanvasItemYSort {
	_FORCE_INLINE_ bool operator()(const E &p_left, const E &p_right) const {
		if (Math::is_equal_approx(p_left.y, p_right.y)) {
			return p_left.index < p_right.index;
		}
		return p_left.y < p_right.y;
	}
};

// The walk recurses once per tree level; deeper trees would exhaust the
// stack of the thread that runs the server (a worker's stack when threaded).
constexpr int CANVAS_CULL_MAX_DEPTH = 512;

// Sorted orders visit the item records in no order of their addresses;
// fetching a few records ahead hides the misses. Only the part the walk
// reads is fetched: the material tracking at the end stays cold.
constexpr int CANVAS_PREFETCH_DISTANCE = 8;

inline void _prefetch_item(const RendererCanvasCull::Item *p_item) {
	const uint8_t *bytes = (const uint8_t *)p_item;
	const uint8_t *cold = (const uint8_t *)&p_item->dependency_tracker;
	for (const uint8_t *line = bytes; line < cold; line += 64) {
		__builtin_prefetch(line);
	}
}

// Transform2D::xform of a rectangle, inline for the per-item path: the same
// operations in the same order, so the bounds are bit for bit the same.
inline Rect2 _xform_rect(const Transform2D &p_xform, const Rect2 &p_rect) {
	const Vector2 x = p_xform.columns[0] * p_rect.size.x;
	const Vector2 y = p_xform.columns[1] * p_rect.size.y;
	const Vector2 pos = p_xform.xform(p_rect.position);
	Rect2 r(pos, Vector2());
	const Vector2 corners[3] = { pos + x, pos + y, pos + x + y };
	for (const Vector2 &corner : corners) {
		const Vector2 begin = r.position.min(corner);
		const Vector2 end = (r.position + r.size).max(corner);
		r = Rect2(begin, end - begin);
	}
	return r;
}

inline void _capture_timestamp(const char *p_name) {
	if (RSG::utilities->capturing_timings) {
		RSG::utilities->capture_timestamp(p_name);
	}
}

inline void _sort_children(LocalVector<RendererCanvasCull::Item *> &p_children) {
	SortArray<RendererCanvasCull::Item *, CanvasItemDrawIndexSort> sorter;
	sorter.sort(p_children.ptr(), p_children.size());
}

inline Vector2 _snap_origin(const Vector2 &p_origin) {
	return (p_origin + Vector2(0.5, 0.5)).floor();
}

} // namespace

Transform2D RendererCanvasCull::_item_local_transform(const Item *p_item) const {
	if (interpolation_data.interpolation_enabled && p_item->interpolated && p_item->on_transform_update_list) {
		const real_t f = (real_t)Engine::get_singleton()->physics_interpolation_fraction.get();
		return p_item->previous_transform.interpolate_with(p_item->transform, f);
	}
	return p_item->transform;
}

void RendererCanvasCull::render_canvas(RID p_render_target, Canvas *p_canvas, const Transform2D &p_transform, RendererCanvasRender::Light *p_lights, RendererCanvasRender::Light *p_directional_lights, const Rect2 &p_clip_rect, RenderingServer::CanvasItemTextureFilter p_default_filter, RenderingServer::CanvasItemTextureRepeat p_default_repeat, bool p_snap_2d_transforms_to_pixel, bool p_snap_2d_vertices_to_pixel, uint32_t p_canvas_cull_mask, RendererCanvasRender::RenderInfoCounters *r_render_info) {
	_capture_timestamp("> Render Canvas");

	sdf_used = false;
	snap_2d_transforms_to_pixel = p_snap_2d_transforms_to_pixel;

	if (p_canvas->children_order_dirty) {
		_sort_children(p_canvas->children);
		p_canvas->children_order_dirty = false;
	}

	_render_item_tree(p_render_target, p_canvas->children.ptr(), p_canvas->children.size(), p_transform, p_clip_rect, p_canvas->modulate, p_lights, p_directional_lights, p_default_filter, p_default_repeat, p_snap_2d_vertices_to_pixel, p_canvas_cull_mask, r_render_info);

	_capture_timestamp("< Render Canvas");
}

void RendererCanvasCull::_render_item_tree(RID p_to_render_target, Item **p_items, int p_item_count, const Transform2D &p_transform, const Rect2 &p_clip_rect, const Color &p_modulate, RendererCanvasRender::Light *p_lights, RendererCanvasRender::Light *p_directional_lights, RenderingServer::CanvasItemTextureFilter p_default_filter, RenderingServer::CanvasItemTextureRepeat p_default_repeat, bool p_snap_2d_vertices_to_pixel, uint32_t p_canvas_cull_mask, RendererCanvasRender::RenderInfoCounters *r_render_info) {
	_capture_timestamp("Cull CanvasItem Tree");

	canvas_transform = p_transform;
	memset(z_list, 0, Z_RANGE * sizeof(RendererCanvasRender::Item *));
	memset(z_last_list, 0, Z_RANGE * sizeof(RendererCanvasRender::Item *));
	cull_depth = 0;
	cull_depth_reported = false;

	for (int i = 0; i < p_item_count; i++) {
		if (i + CANVAS_PREFETCH_DISTANCE < p_item_count) {
			_prefetch_item(p_items[i + CANVAS_PREFETCH_DISTANCE]);
		}
		_cull_canvas_item(p_items[i], p_transform, p_clip_rect, Color(1, 1, 1, 1), 0, z_list, z_last_list, nullptr, nullptr, false, p_canvas_cull_mask, Vector2(), 1, nullptr);
	}

	RendererCanvasRender::Item *list = nullptr;
	RendererCanvasRender::Item *list_end = nullptr;
	for (int i = 0; i < Z_RANGE; i++) {
		if (!z_list[i]) {
			continue;
		}
		if (!list) {
			list = z_list[i];
		} else {
			list_end->next = z_list[i];
		}
		list_end = z_last_list[i];
	}

	_capture_timestamp("Render CanvasItems");

	bool sdf_flag = false;
	RSG::canvas_render->canvas_render_items(p_to_render_target, list, p_modulate, p_lights, p_directional_lights, p_transform, p_default_filter, p_default_repeat, p_snap_2d_vertices_to_pixel, sdf_flag, r_render_info);
	if (sdf_flag) {
		sdf_used = true;
	}
}

int RendererCanvasCull::_count_ysort_children(Item *p_item, int p_depth) {
	if (p_depth > CANVAS_CULL_MAX_DEPTH) {
		return 0;
	}
	int count = 0;
	for (Item *child : p_item->children) {
		if (!child->visible) {
			continue;
		}
		count++;
		if (child->sort_children_by_y) {
			if (child->y_sort_descendant_count == -1) {
				child->y_sort_descendant_count = _count_ysort_children(child, p_depth + 1);
			}
			count += child->y_sort_descendant_count;
		}
	}
	return count;
}

void RendererCanvasCull::_collect_ysort_children(Item *p_item, RendererCanvasRender::Item *p_material_owner, const Color &p_modulate, uint32_t p_base, uint32_t p_capacity, uint32_t &r_index, int &r_count, int p_z, uint32_t p_canvas_cull_mask, int p_depth) {
	if (p_depth > CANVAS_CULL_MAX_DEPTH) {
		return;
	}
	for (Item *child : p_item->children) {
		if (!child->visible) {
			continue;
		}
		if ((child->visibility_layer & p_canvas_cull_mask) == 0) {
			r_count--;
			if (child->sort_children_by_y) {
				r_count -= child->y_sort_descendant_count;
			}
			continue;
		}
		// The cached counts size the array; a stale count must not write past it.
		ERR_FAIL_COND(r_index >= p_capacity);

		Transform2D local = _item_local_transform(child);
		if (snap_2d_transforms_to_pixel) {
			local.columns[2] = _snap_origin(local.columns[2]);
		}
		child->y_sort_transform = p_item->y_sort_transform * local;
		YSortEntry &entry = y_sort_scratch[p_base + r_index];
		entry.item = child;
		entry.y = child->y_sort_transform.columns[2].y;
		entry.index = r_index;
		child->material_owner = child->use_parent_material ? p_material_owner : nullptr;
		child->y_sort_modulate = p_modulate;
		child->y_sort_index = r_index;
		child->y_sort_parent_z = p_z;
		if (!child->is_repeat_source) {
			child->repeat_size = p_item->repeat_size;
			child->repeat_times = p_item->repeat_times;
			child->repeat_source_item = p_item->repeat_source_item;
		}
		const int abs_z = child->z_as_relative_to_parent ? CLAMP(child->z_index + p_z, RenderingServer::CANVAS_ITEM_Z_MIN, RenderingServer::CANVAS_ITEM_Z_MAX) : child->z_index;
		r_index++;

		if (child->sort_children_by_y) {
			_collect_ysort_children(child, child->use_parent_material ? p_material_owner : child, p_modulate * child->modulate, p_base, p_capacity, r_index, r_count, abs_z, p_canvas_cull_mask, p_depth + 1);
		}
	}
}

void RendererCanvasCull::_attach_canvas_item_for_draw(Item *ci, RendererCanvasRender::Item *p_canvas_clip, RendererCanvasRender::Item **r_z_list, RendererCanvasRender::Item **r_z_last_list, const Transform2D &p_xform, const Rect2 &p_clip_rect, Rect2 p_global_rect, const Color &p_modulate, int p_z, RendererCanvasRender::Item *p_material_owner, bool p_use_canvas_group, RendererCanvasRender::Item *p_canvas_group_from) {
	const int zidx = p_z - RenderingServer::CANVAS_ITEM_Z_MIN;

	if (ci->copy_back_buffer) {
		ci->copy_back_buffer->screen_rect = p_xform.xform(ci->copy_back_buffer->rect).intersection(p_clip_rect);
	}

	if (p_use_canvas_group) {
		RendererCanvasRender::Item *start = p_canvas_group_from ? p_canvas_group_from->next : r_z_list[zidx];
		if (start) {
			Rect2 rect_accum = start->global_rect;
			for (RendererCanvasRender::Item *it = start->next; it; it = it->next) {
				rect_accum = rect_accum.merge(it->global_rect);
			}

			const bool only_group_rect = ci->commands != nullptr && ci->commands->next == nullptr && ci->commands->type == RendererCanvasRender::Item::Command::TYPE_RECT && (static_cast<RendererCanvasRender::Item::CommandRect *>(ci->commands)->flags & RendererCanvasRender::RECT_FLAG_GROUP);
			if (ci->canvas_group->fit_empty && (ci->commands == nullptr || only_group_rect)) {
				ci->clear();
				if (rect_accum == Rect2()) {
					rect_accum.size = Vector2(1, 1);
				}
				rect_accum = rect_accum.grow(ci->canvas_group->fit_margin);

				RendererCanvasRender::Item::CommandRect *crect = ci->alloc_command<RendererCanvasRender::Item::CommandRect>();
				crect->flags = RendererCanvasRender::RECT_FLAG_GROUP;
				crect->rect = p_xform.affine_inverse().xform(rect_accum);
				crect->modulate = Color(1, 1, 1, 1);
				p_global_rect = rect_accum;
			} else {
				p_global_rect.position -= p_clip_rect.position;
				p_global_rect = p_global_rect.merge(rect_accum);
			}
			p_global_rect = p_global_rect.grow(ci->canvas_group->clear_margin);
			p_global_rect.position += p_clip_rect.position;
			start->canvas_group_owner = ci;
		}
	}

	const bool on_screen = ((ci->commands != nullptr || ci->visibility_notifier) && p_clip_rect.intersects(p_global_rect, true)) || ci->viewport_render || ci->copy_back_buffer;
	if (on_screen) {
		if (ci->update_when_visible) {
			RenderingServerDefault::request_redraw();
		}
		if (ci->commands != nullptr || ci->copy_back_buffer) {
			ci->final_transform = ci->use_identity_transform ? canvas_transform : p_xform;
			ci->final_modulate = p_modulate * ci->self_modulate;
			ci->global_rect = p_global_rect;
			ci->global_rect.position -= p_clip_rect.position;
			ci->light_masked = false;

			if (r_z_last_list[zidx]) {
				r_z_last_list[zidx]->next = ci;
				r_z_last_list[zidx] = ci;
			} else {
				r_z_list[zidx] = ci;
				r_z_last_list[zidx] = ci;
			}
			ci->final_z = p_z;
			ci->next = nullptr;
		}
		if (ci->visibility_notifier) {
			if (!ci->visibility_notifier->visible_element.in_list()) {
				visibility_notifier_list.add(&ci->visibility_notifier->visible_element);
				ci->visibility_notifier->just_visible = true;
			}
			ci->visibility_notifier->visible_in_frame = RSG::rasterizer->get_frame_number();
		}
	} else if (ci->is_repeat_source) {
		// The repetitions of its descendants are anchored to it.
		ci->final_transform = p_xform;
	}
}

void RendererCanvasCull::_cull_canvas_item(Item *p_canvas_item, const Transform2D &p_parent_xform, const Rect2 &p_clip_rect, const Color &p_modulate, int p_z, RendererCanvasRender::Item **r_z_list, RendererCanvasRender::Item **r_z_last_list, RendererCanvasRender::Item *p_canvas_clip, RendererCanvasRender::Item *p_material_owner, bool p_is_already_y_sorted, uint32_t p_canvas_cull_mask, const Vector2 &p_repeat_size, int p_repeat_times, RendererCanvasRender::Item *p_repeat_source_item) {
	Item *ci = p_canvas_item;

	if (!ci->visible) {
		return;
	}
	if ((ci->visibility_layer & p_canvas_cull_mask) == 0) {
		return;
	}
	if (cull_depth >= CANVAS_CULL_MAX_DEPTH) {
		if (!cull_depth_reported) {
			cull_depth_reported = true;
			ERR_PRINT(vformat("Canvas item tree deeper than %d levels; the deeper items are not drawn.", CANVAS_CULL_MAX_DEPTH));
		}
		return;
	}

	if (ci->children_order_dirty) {
		_sort_children(ci->children);
		ci->children_order_dirty = false;
	}

	ci->material_owner = ci->use_parent_material ? p_material_owner : nullptr;
	RendererCanvasRender::Item *child_material_owner = (p_material_owner && ci->use_parent_material) ? p_material_owner : ci;

	const Color modulate = ci->modulate * p_modulate;
	if ((double)modulate.a < 0.007) {
		return;
	}

	Rect2 rect = ci->get_rect();
	if (ci->visibility_notifier && ci->visibility_notifier->area.size != Vector2()) {
		rect = rect.merge(ci->visibility_notifier->area);
	}

	Transform2D final_xform;
	if (p_is_already_y_sorted) {
		final_xform = p_parent_xform;
	} else {
		Transform2D local = _item_local_transform(ci);
		Transform2D parent_xform = p_parent_xform;
		if (snap_2d_transforms_to_pixel) {
			local.columns[2] = _snap_origin(local.columns[2]);
			parent_xform.columns[2] = _snap_origin(parent_xform.columns[2]);
		}
		final_xform = parent_xform * local;
	}

	Vector2 repeat_size = p_repeat_size;
	int repeat_times = p_repeat_times;
	RendererCanvasRender::Item *repeat_source_item = p_repeat_source_item;
	if (ci->is_repeat_source) {
		repeat_size = ci->repeat_size;
		repeat_times = ci->repeat_times;
		repeat_source_item = ci;
	} else {
		ci->repeat_size = repeat_size;
		ci->repeat_times = repeat_times;
		ci->repeat_source_item = repeat_source_item;
	}

	Rect2 global_rect = _xform_rect(ci->use_identity_transform ? canvas_transform : final_xform, rect);
	if (repeat_source_item && (repeat_size.x || repeat_size.y)) {
		// Widen the bounds to cover every repetition, so the item is kept
		// while only a repetition is on screen.
		Transform2D basis = repeat_source_item->final_transform;
		basis.columns[2] = Vector2();
		const int half = repeat_times / 2;
		Rect2 corner = global_rect;
		corner.position -= basis.xform(repeat_size * (real_t)half);
		global_rect = corner;
		const Vector2 offset_x = basis.xform(Vector2(repeat_size.x * repeat_times, 0));
		corner.position += offset_x;
		global_rect = global_rect.merge(corner);
		const Vector2 offset_y = basis.xform(Vector2(0, repeat_size.y * repeat_times));
		corner.position += offset_y;
		global_rect = global_rect.merge(corner);
		corner.position -= offset_x;
		global_rect = global_rect.merge(corner);
	}
	global_rect.position += p_clip_rect.position;

	if (ci->clip) {
		const Rect2 base = p_canvas_clip ? p_canvas_clip->final_clip_rect : p_clip_rect;
		ci->final_clip_rect = base.intersection(global_rect);
		if (ci->final_clip_rect.size.x < 0.5 || ci->final_clip_rect.size.y < 0.5) {
			return;
		}
		ci->final_clip_rect.position = ci->final_clip_rect.position.round();
		ci->final_clip_rect.size = ci->final_clip_rect.size.round();
		ci->final_clip_owner = ci;
	} else {
		ci->final_clip_owner = p_canvas_clip;
	}

	const int z = ci->z_as_relative_to_parent ? CLAMP(ci->z_index + p_z, RenderingServer::CANVAS_ITEM_Z_MIN, RenderingServer::CANVAS_ITEM_Z_MAX) : ci->z_index;

	cull_depth++;

	if (ci->sort_children_by_y && !p_is_already_y_sorted) {
		if (ci->y_sort_descendant_count == -1) {
			ci->y_sort_descendant_count = _count_ysort_children(ci, cull_depth);
		}
		const uint32_t capacity = (uint32_t)ci->y_sort_descendant_count + 1;
		// The array lives in a buffer kept between frames, a segment per
		// nesting level; entries are read back by index because an inner
		// y-sort may grow the buffer.
		const uint32_t base = y_sort_top;
		if (y_sort_scratch.size() < base + capacity) {
			y_sort_scratch.resize(base + capacity);
		}
		y_sort_top = base + capacity;

		ci->y_sort_transform = Transform2D();
		ci->y_sort_modulate = Color(1, 1, 1, 1) / ci->modulate;
		ci->y_sort_index = 0;
		ci->y_sort_parent_z = p_z;
		y_sort_scratch[base].item = ci;
		y_sort_scratch[base].y = 0;
		y_sort_scratch[base].index = 0;
		uint32_t index = 1;
		int count = (int)capacity;
		_collect_ysort_children(ci, child_material_owner, Color(1, 1, 1, 1), base, capacity, index, count, z, p_canvas_cull_mask, cull_depth);
		count = MIN(count, (int)index);

		if (count > 0) {
			SortArray<YSortEntry, CanvasItemYSort<YSortEntry>> sorter;
			sorter.sort(y_sort_scratch.ptr() + base, count);
			RendererCanvasRender::Item *clip_owner = ci->final_clip_owner;
			// The root's entry undoes its own modulation by division; with a
			// zero component that gives infinities and then NaN colours, so
			// the root then gets the modulation it received directly.
			const bool root_modulate_has_zero = ci->modulate.r == 0 || ci->modulate.g == 0 || ci->modulate.b == 0 || ci->modulate.a == 0;
			for (int i = 0; i < count; i++) {
				if (i + CANVAS_PREFETCH_DISTANCE < count) {
					_prefetch_item(y_sort_scratch[base + i + CANVAS_PREFETCH_DISTANCE].item);
				}
				Item *item = y_sort_scratch[base + i].item;
				const Color parent_modulate = (item == ci && root_modulate_has_zero) ? p_modulate : modulate * item->y_sort_modulate;
				_cull_canvas_item(item, final_xform * item->y_sort_transform, p_clip_rect, parent_modulate, item->y_sort_parent_z, r_z_list, r_z_last_list, clip_owner, item->material_owner, true, p_canvas_cull_mask, item->repeat_size, item->repeat_times, item->repeat_source_item);
			}
		}
		y_sort_top = base;
		cull_depth--;
		return;
	}

	const bool use_canvas_group = ci->canvas_group != nullptr && (ci->canvas_group->fit_empty || ci->commands != nullptr);
	RendererCanvasRender::Item *canvas_group_from = nullptr;
	if (use_canvas_group) {
		canvas_group_from = r_z_last_list[z - RenderingServer::CANVAS_ITEM_Z_MIN];
	}

	if (ci->sort_children_by_y) {
		// Already y-sorted: the descendants joined the enclosing sort.
		_attach_canvas_item_for_draw(ci, p_canvas_clip, r_z_list, r_z_last_list, final_xform, p_clip_rect, global_rect, modulate, z, p_material_owner, use_canvas_group, canvas_group_from);
		cull_depth--;
		return;
	}

	const uint32_t child_count = ci->children.size();
	for (uint32_t i = 0; i < child_count; i++) {
		if (i + CANVAS_PREFETCH_DISTANCE < child_count) {
			_prefetch_item(ci->children[i + CANVAS_PREFETCH_DISTANCE]);
		}
		Item *child = ci->children[i];
		if (!child->draw_behind_parent && !use_canvas_group) {
			continue;
		}
		_cull_canvas_item(child, final_xform, p_clip_rect, modulate, z, r_z_list, r_z_last_list, ci->final_clip_owner, child_material_owner, false, p_canvas_cull_mask, repeat_size, repeat_times, repeat_source_item);
	}
	_attach_canvas_item_for_draw(ci, p_canvas_clip, r_z_list, r_z_last_list, final_xform, p_clip_rect, global_rect, modulate, z, p_material_owner, use_canvas_group, canvas_group_from);
	if (!use_canvas_group) {
		for (uint32_t i = 0; i < child_count; i++) {
			if (i + CANVAS_PREFETCH_DISTANCE < child_count) {
				_prefetch_item(ci->children[i + CANVAS_PREFETCH_DISTANCE]);
			}
			Item *child = ci->children[i];
			if (child->draw_behind_parent) {
				continue;
			}
			_cull_canvas_item(child, final_xform, p_clip_rect, modulate, z, r_z_list, r_z_last_list, ci->final_clip_owner, child_material_owner, false, p_canvas_cull_mask, repeat_size, repeat_times, repeat_source_item);
		}
	}
	cull_depth--;
}

void RendererCanvasCull::update_visibility_notifiers() {
	// The walk only updates the records and gathers the calls; the calls are
	// made after it, so a callback that frees items (and with them their
	// records) cannot pull a list node from under the walk.
	LocalVector<Callable> calls;
	const uint64_t frame = RSG::rasterizer->get_frame_number();

	SelfList<VisibilityNotifierData> *E = visibility_notifier_list.first();
	while (E) {
		SelfList<VisibilityNotifierData> *N = E->next();
		VisibilityNotifierData *visibility_notifier = E->self();
		if (visibility_notifier->just_visible) {
			visibility_notifier->just_visible = false;
			if (visibility_notifier->enter_callable.is_valid()) {
				calls.push_back(visibility_notifier->enter_callable);
			}
		} else if (visibility_notifier->visible_in_frame != frame) {
			visibility_notifier_list.remove(E);
			if (visibility_notifier->exit_callable.is_valid()) {
				calls.push_back(visibility_notifier->exit_callable);
			}
		}
		E = N;
	}

	for (const Callable &callable : calls) {
		if (RSG::threaded) {
			callable.call_deferred();
		} else {
			callable.call();
		}
	}
}
