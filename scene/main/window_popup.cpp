// Popups and their placement. Only the least exists so far: a popup shows
// the window at the requested rectangle (or where it is) without fitting it
// to a parent area, and the parent areas are empty.

#include "scene/main/window.h"

void Window::_popup_base(const Rect2i &p_screen_rect) {
	if (p_screen_rect != Rect2i()) {
		set_position(p_screen_rect.position);
		set_size(p_screen_rect.size);
	}
	set_transient(true);
	set_visible(true);
	notification(NOTIFICATION_POPUP_SHOWN);
}

void Window::popup(const Rect2i &p_screen_rect) {
	static const StringName about_to_popup("about_to_popup", true);
	emit_signal(about_to_popup);
	_popup_base(p_screen_rect);
}

void Window::popup_on_parent(const Rect2i &p_parent_rect) {
	popup(p_parent_rect);
}

void Window::popup_centered(const Vector2i &p_minsize) {
	popup();
}

void Window::popup_centered_ratio(float p_ratio) {
	ERR_FAIL_COND_MSG(p_ratio <= 0.0f || p_ratio > 1.0f, "Ratio must be between 0.0 and 1.0!");
	popup();
}

void Window::popup_centered_clamped(const Vector2i &p_size, float p_fallback_ratio) {
	popup();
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

Rect2i Window::get_usable_parent_rect() const {
	ERR_FAIL_COND_V(!is_inside_tree(), Rect2i());
	return Rect2i();
}

Rect2i Window::get_parent_rect() const {
	ERR_FAIL_COND_V(!is_inside_tree(), Rect2i());
	return Rect2i();
}

Rect2i Window::fit_rect_in_parent(Rect2i p_rect, const Rect2i &p_parent_rect) const {
	return p_rect;
}

bool Window::_try_parent_dialog(Node *p_from_node) {
	ERR_FAIL_NULL_V(p_from_node, false);
	ERR_FAIL_COND_V_MSG(is_inside_tree(), false, "Attempting to parent and popup a dialog that already has a parent.");
	return false;
}

void Window::start_drag() {
	if (window_id != DisplayServer::INVALID_WINDOW_ID) {
		if (DisplayServer *ds = DisplayServer::get_singleton()) {
			ds->window_start_drag(window_id);
		}
	}
}

void Window::start_resize(DisplayServer::WindowResizeEdge p_edge) {
	if (window_id != DisplayServer::INVALID_WINDOW_ID) {
		if (DisplayServer *ds = DisplayServer::get_singleton()) {
			ds->window_start_resize(p_edge, window_id);
		}
	}
}

bool Window::has_focus_or_active_popup() const {
	return has_focus();
}
