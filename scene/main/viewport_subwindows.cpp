// Embedded sub-windows: their stack, drawing, focus and input.

#include "scene/main/viewport.h"

#include "scene/main/window.h"

// Not built yet: no window is embedded.

void Viewport::_sub_window_register(Window *p_window) {
	(void)p_window;
}

void Viewport::_sub_window_remove(Window *p_window) {
	(void)p_window;
}

void Viewport::_sub_window_grab_focus(Window *p_window) {
	(void)p_window;
}

void Viewport::_sub_window_update_order() {}

void Viewport::_sub_window_update(Window *p_window) {
	(void)p_window;
}

int Viewport::_sub_window_find(Window *p_window) const {
	for (int i = 0; i < gui.sub_windows.size(); i++) {
		if (gui.sub_windows[i].window == p_window) {
			return i;
		}
	}
	return -1;
}

void Viewport::subwindow_set_popup_safe_rect(Window *p_window, const Rect2i &p_rect) {
	const int index = _sub_window_find(p_window);
	ERR_FAIL_COND(index == -1);
	gui.sub_windows.write[index].popup_safe_rect = p_rect;
}

Rect2i Viewport::subwindow_get_popup_safe_rect(Window *p_window) const {
	const int index = _sub_window_find(p_window);
	if (index == -1) {
		return Rect2i();
	}
	return gui.sub_windows[index].popup_safe_rect;
}

bool Viewport::is_embedding_subwindows() const {
	return gui.embed_subwindows;
}

TypedArray<Window> Viewport::get_embedded_subwindows() const {
	TypedArray<Window> windows;
	for (const SubWindowEntry &entry : gui.sub_windows) {
		windows.append(entry.window);
	}
	return windows;
}

bool Viewport::_sub_windows_forward_input(const Ref<InputEvent> &p_event) {
	(void)p_event;
	return false;
}

Viewport::SubWindowResize Viewport::_sub_window_get_resize_margin(Window *p_subwindow, const Vector2 &p_point) {
	(void)p_subwindow;
	(void)p_point;
	return SUB_WINDOW_RESIZE_DISABLED;
}

void Viewport::_window_start_drag(Window *p_window) {
	(void)p_window;
}

void Viewport::_window_start_resize(SubWindowResize p_edge, Window *p_window) {
	(void)p_edge;
	(void)p_window;
}
