// Mouse-over tracking: the control or embedded window under the mouse.

#include "scene/main/viewport.h"

#include "core/input/input_event.h"

// Not built yet: nothing is hovered.

void Viewport::_update_mouse_over(Vector2 p_pos) {
	gui.pointer_position = p_pos;
}

void Viewport::_mouse_leave_viewport() {}

void Viewport::_update_mouse_over(const Ref<InputEvent> &p_event) {
	(void)p_event;
}

void Viewport::_drop_mouse_over(Control *p_until_control) {
	(void)p_until_control;
}

void Viewport::_gui_update_mouse_over() {}

void Viewport::notify_mouse_entered() {}

void Viewport::notify_mouse_exited() {}
