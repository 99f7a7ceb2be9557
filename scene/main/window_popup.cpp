// Popups and their placement: the popup entry points, the common popup
// routine with its subclass hooks, the parent areas a popup is placed and
// fitted against, dialog parenting, and the user move and resize starts.

#include "scene/main/window.h"

#include "scene/main/scene_tree.h"

namespace {

Rect2i rect_to_int(const Rect2 &p_rect) {
	return Rect2i(Vector2i(p_rect.position), Vector2i(p_rect.size));
}

// Whether the usable rectangle holds the point (half-open on the far edges).
bool rect_holds(const Rect2i &p_rect, const Vector2i &p_point) {
	return p_point.x >= p_rect.position.x && p_point.y >= p_rect.position.y &&
			p_point.x < p_rect.position.x + p_rect.size.x && p_point.y < p_rect.position.y + p_rect.size.y;
}

// Truncates a float size toward zero, holding each component inside the
// integer range (a script's ratio may be huge).
Vector2i size_to_int(const Vector2 &p_size) {
	const auto component = [](real_t p_v) {
		return int32_t(CLAMP(double(p_v), double(INT32_MIN), double(INT32_MAX)));
	};
	return Vector2i(component(p_size.x), component(p_size.y));
}

} // namespace

void Window::popup(const Rect2i &p_screen_rect) {
	static const StringName about_to_popup("about_to_popup", true);
	emit_signal(about_to_popup);

	Rect2i rect = p_screen_rect;
	if (rect != Rect2i()) {
		set_size(rect.size);
	}
	_before_popup();
	if (rect != Rect2i()) {
		// The hook may have changed the size.
		rect.size = size;
	}
	_popup_base(rect);
}

void Window::popup_on_parent(const Rect2i &p_parent_rect) {
	ERR_FAIL_COND(!is_inside_tree());
	ERR_FAIL_COND_MSG(window_id == DisplayServer::MAIN_WINDOW_ID, "Can't popup the main window.");

	if (is_embedded()) {
		popup(p_parent_rect);
		return;
	}
	const Window *parent_window = get_parent_visible_window();
	if (!parent_window) {
		popup(p_parent_rect);
	} else {
		popup(Rect2i(parent_window->get_position() + p_parent_rect.position, p_parent_rect.size));
	}
}

Rect2 Window::_centered_parent_area() const {
	if (is_embedded()) {
		return _get_embedder()->get_visible_rect();
	}
	const Window *parent_window = get_parent_visible_window();
	DisplayServer *ds = DisplayServer::get_singleton();
	if (!parent_window || !ds) {
		return Rect2();
	}
	const int screen = ds->window_get_current_screen(parent_window->get_window_id());
	return Rect2(Vector2(ds->screen_get_position(screen)), Vector2(ds->screen_get_size(screen)));
}

void Window::_popup_centered_at(const Rect2 &p_parent_area, Rect2i p_rect) {
	static const StringName about_to_popup("about_to_popup", true);
	emit_signal(about_to_popup);

	if (p_rect != Rect2i()) {
		set_size(p_rect.size);
	}
	_before_popup();
	if (p_rect != Rect2i()) {
		// The hook may have changed the size: centre again.
		p_rect.size = size;
		p_rect.position = Vector2i(p_parent_area.position + (p_parent_area.size - Vector2(p_rect.size)) * 0.5f);
	}
	_popup_base(p_rect);
}

void Window::popup_centered(const Vector2i &p_minsize) {
	ERR_FAIL_COND(!is_inside_tree());
	ERR_FAIL_COND_MSG(window_id == DisplayServer::MAIN_WINDOW_ID, "Can't popup the main window.");

	const Vector2i expected = (p_minsize.x != 0 || p_minsize.y != 0) ? p_minsize : size;
	const Rect2 parent_area = _centered_parent_area();

	Rect2i rect;
	rect.size = _clamp_window_size(expected);
	if (parent_area != Rect2()) {
		rect.position = Vector2i(parent_area.position + (parent_area.size - Vector2(rect.size)) * 0.5f);
	}
	_popup_centered_at(parent_area, rect);
}

void Window::popup_centered_ratio(float p_ratio) {
	ERR_FAIL_COND(!is_inside_tree());
	ERR_FAIL_COND_MSG(window_id == DisplayServer::MAIN_WINDOW_ID, "Can't popup the main window.");
	ERR_FAIL_COND_MSG(p_ratio <= 0.0 || p_ratio > 1.0, "Ratio must be between 0.0 and 1.0!");
	ERR_FAIL_COND_MSG(Math::is_nan(p_ratio), "Ratio must be between 0.0 and 1.0!");

	const Rect2 parent_area = _centered_parent_area();
	Rect2i rect;
	if (parent_area != Rect2()) {
		rect.size = _clamp_window_size(Vector2i(parent_area.size * p_ratio));
		rect.position = Vector2i(parent_area.position + (parent_area.size - Vector2(rect.size)) * 0.5f);
	}
	_popup_centered_at(parent_area, rect);
}

void Window::popup_centered_clamped(const Vector2i &p_size, float p_fallback_ratio) {
	ERR_FAIL_COND(!is_inside_tree());
	ERR_FAIL_COND_MSG(window_id == DisplayServer::MAIN_WINDOW_ID, "Can't popup the main window.");

	const Vector2i expected = (p_size.x != 0 || p_size.y != 0) ? p_size : size;
	const Rect2 parent_area = _centered_parent_area();

	// A ratio that is not a number would make an undefined size.
	ERR_FAIL_COND_MSG(Math::is_nan(p_fallback_ratio), "Fallback ratio must be a number.");
	const Vector2i ratio_size = size_to_int(parent_area.size * p_fallback_ratio);
	Rect2i rect;
	rect.size = _clamp_window_size(Vector2i(MIN(expected.x, ratio_size.x), MIN(expected.y, ratio_size.y)));
	if (parent_area != Rect2()) {
		rect.position = Vector2i(parent_area.position + (parent_area.size - Vector2(rect.size)) * 0.5f);
	}
	_popup_centered_at(parent_area, rect);
}

void Window::popup_exclusive(Node *p_from_node, const Rect2i &p_screen_rect) {
	if (_try_parent_dialog(p_from_node)) {
		popup(p_screen_rect);
	}
}

void Window::popup_exclusive_on_parent(Node *p_from_node, const Rect2i &p_parent_rect) {
	if (_try_parent_dialog(p_from_node)) {
		popup_on_parent(p_parent_rect);
	}
}

void Window::popup_exclusive_centered(Node *p_from_node, const Vector2i &p_minsize) {
	if (_try_parent_dialog(p_from_node)) {
		popup_centered(p_minsize);
	}
}

void Window::popup_exclusive_centered_ratio(Node *p_from_node, float p_ratio) {
	if (_try_parent_dialog(p_from_node)) {
		popup_centered_ratio(p_ratio);
	}
}

void Window::popup_exclusive_centered_clamped(Node *p_from_node, const Vector2i &p_size, float p_fallback_ratio) {
	if (_try_parent_dialog(p_from_node)) {
		popup_centered_clamped(p_size, p_fallback_ratio);
	}
}

void Window::_popup_base(const Rect2i &p_screen_rect) {
	DisplayServer *ds = DisplayServer::get_singleton();
	const bool embedded = is_embedded();

	// A native popup takes the focus from every viewport.
	if (!embedded && get_flag(FLAG_POPUP)) {
		static const StringName viewports_group("_viewports", true);
		if (SceneTree *tree = get_tree()) {
			tree->notify_group_flags(SceneTree::GROUP_CALL_DEFERRED, viewports_group, NOTIFICATION_WM_WINDOW_FOCUS_OUT);
		}
	}

	_update_window_size();

	const bool fit = embedded || !ds || !ds->has_feature(DisplayServer::FEATURE_SELF_FITTING_WINDOWS);

	if (p_screen_rect != Rect2i()) {
		set_position(p_screen_rect.position);
		if (embedded) {
			// An embedded popup is capped by the area of its embedder, not by
			// a screen it is not drawn on.
			const Vector2i usable = rect_to_int(_get_embedder()->get_visible_rect()).size;
			set_size(Vector2i(MIN(p_screen_rect.size.x, usable.x), MIN(p_screen_rect.size.y, usable.y)));
		} else if (fit && ds) {
			const int screen = ds->get_screen_from_rect(Rect2(p_screen_rect));
			const Vector2i usable = ds->screen_get_usable_rect(screen).size;
			set_size(Vector2i(MIN(p_screen_rect.size.x, usable.x), MIN(p_screen_rect.size.y, usable.y)));
		} else {
			set_size(p_screen_rect.size);
		}
	}

	const Rect2i adjust = _popup_adjust_rect();
	if (adjust != Rect2i()) {
		set_position(adjust.position);
		set_size(adjust.size);
	}

	if (ds) {
		const int screen_count = ds->get_screen_count();
		for (int i = 0; i < screen_count; i++) {
			if (rect_holds(ds->screen_get_usable_rect(i), position)) {
				current_screen = i;
				break;
			}
		}
	}

	set_transient(true);
	set_visible(true);

	Rect2i parent_rect;
	if (is_embedded()) {
		parent_rect = rect_to_int(_get_embedder()->get_visible_rect());
	} else if (ds) {
		parent_rect = ds->screen_get_usable_rect(ds->window_get_current_screen(get_window_id()));
	}

	if (fit && parent_rect != Rect2i()) {
		const Rect2i w(position, size);
		const bool meets = w.position.x + w.size.x > parent_rect.position.x && parent_rect.position.x + parent_rect.size.x > w.position.x &&
				w.position.y + w.size.y > parent_rect.position.y && parent_rect.position.y + parent_rect.size.y > w.position.y;
		if (!meets) {
			ERR_PRINT(vformat("Window %d spawned at invalid position: %s.", get_window_id(), position));
			// Centre inside the parent area on its own screen.
			set_position(parent_rect.position + (parent_rect.size - size) / 2);
		}
	}

	if (parent_rect != Rect2i() && fit_inside_embedder && is_embedded()) {
		const Rect2i fitted = fit_rect_in_parent(Rect2i(position, size), parent_rect);
		set_position(fitted.position);
		set_size(size);
	}

	_after_popup();
	notification(NOTIFICATION_POPUP_SHOWN);
}

Rect2i Window::fit_rect_in_parent(Rect2i p_rect, const Rect2i &p_parent_rect) const {
	const int title_height = get_flag(FLAG_BORDERLESS) ? 0 : theme_cache.title_height;

	if (p_rect.position.x + p_rect.size.x > p_parent_rect.size.x) {
		p_rect.position.x = p_parent_rect.size.x - p_rect.size.x;
	}
	p_rect.position.x = MAX(p_rect.position.x, 0);

	if (p_rect.position.y + p_rect.size.y > p_parent_rect.size.y) {
		p_rect.position.y = p_parent_rect.size.y - p_rect.size.y;
	}
	p_rect.position.y = MAX(p_rect.position.y, title_height);
	return p_rect;
}

Rect2i Window::get_usable_parent_rect() const {
	// The report names the float rectangle scripts see; the result is the
	// empty integer one.
	if (!is_inside_tree()) [[unlikely]] {
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, _ERR_COND_RET_TEXT(!is_inside_tree(), Rect2()));
		return Rect2i();
	}

	if (is_embedded()) {
		return rect_to_int(_get_embedder()->get_visible_rect());
	}
	const Window *w = is_visible() ? this : get_parent_visible_window();
	ERR_FAIL_NULL_V(w, Rect2i());
	DisplayServer *ds = DisplayServer::get_singleton();
	ERR_FAIL_NULL_V(ds, Rect2i());
	return ds->screen_get_usable_rect(ds->window_get_current_screen(w->get_window_id()));
}

Rect2i Window::get_parent_rect() const {
	ERR_FAIL_COND_V(!is_inside_tree(), Rect2i());

	if (is_embedded()) {
		const Node *n = get_parent();
		ERR_FAIL_NULL_V(n, Rect2i());
		const Viewport *p = n->get_viewport();
		ERR_FAIL_NULL_V(p, Rect2i());
		return rect_to_int(p->get_visible_rect());
	}

	DisplayServer *ds = DisplayServer::get_singleton();
	ERR_FAIL_NULL_V(ds, Rect2i());
	const int x = position.x;
	int64_t closest_dist = INT32_MAX;
	Rect2i closest_rect;
	for (int i = 0; i < ds->get_screen_count(); i++) {
		const Rect2i s(ds->screen_get_position(i), ds->screen_get_size(i));
		// 64-bit distances: screen edges far apart must not overflow.
		const int64_t left = s.position.x;
		const int64_t right = left + s.size.x;
		if (left <= x && x < right) {
			return s;
		}
		const int64_t dist = x < left ? left - x : x - right;
		if (dist < closest_dist) {
			closest_dist = dist;
			closest_rect = s;
		}
	}
	return closest_rect;
}

bool Window::_try_parent_dialog(Node *p_from_node) {
	ERR_FAIL_NULL_V(p_from_node, false);
	ERR_FAIL_COND_V_MSG(is_inside_tree(), false, "Attempting to parent and popup a dialog that already has a parent.");
	// Outside the tree but under some parent: adding it elsewhere would fail.
	ERR_FAIL_COND_V_MSG(get_parent() != nullptr, false, "Attempting to parent and popup a dialog that already has a parent.");

	Window *last = p_from_node->get_last_exclusive_window();
	if (last && last != this) {
		last->add_child(this);
		return true;
	}
	return false;
}

void Window::start_drag() {
	if (window_id != DisplayServer::INVALID_WINDOW_ID) {
		if (DisplayServer *ds = DisplayServer::get_singleton()) {
			ds->window_start_drag(window_id);
		}
	} else if (Viewport *e = _get_embedder()) {
		e->_window_start_drag(this);
	}
}

void Window::start_resize(DisplayServer::WindowResizeEdge p_edge) {
	if (window_id != DisplayServer::INVALID_WINDOW_ID) {
		DisplayServer *ds = DisplayServer::get_singleton();
		if (!ds) {
			return;
		}
		flags[FLAG_RESIZE_DISABLED] = ds->window_get_flag(DisplayServer::WINDOW_FLAG_RESIZE_DISABLED, window_id);
		if (flags[FLAG_RESIZE_DISABLED]) {
			return;
		}
		ds->window_start_resize(p_edge, window_id);
		return;
	}
	if (flags[FLAG_RESIZE_DISABLED]) {
		return;
	}
	Viewport *e = _get_embedder();
	if (!e || int(p_edge) < 0 || int(p_edge) >= int(DisplayServer::WINDOW_EDGE_MAX)) {
		return;
	}
	// The edges run in the same order as the embedder's resize modes, which
	// start after "no resize".
	e->_window_start_resize(Viewport::SubWindowResize(int(p_edge) + 1), this);
}

bool Window::has_focus_or_active_popup() const {
	DisplayServer *ds = DisplayServer::get_singleton();
	if (window_id == DisplayServer::INVALID_WINDOW_ID || !ds) {
		return focused;
	}
	return ds->window_is_focused(window_id) || ds->window_get_active_popup() == window_id;
}
