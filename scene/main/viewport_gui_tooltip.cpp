// GUI tooltips.

#include "scene/main/viewport.h"

// Not built yet: no tooltip is ever shown.

void Viewport::_gui_cancel_tooltip() {}

void Viewport::cancel_tooltip() {
	_gui_cancel_tooltip();
}

String Viewport::_gui_get_tooltip(Control *p_control, const Vector2 &p_pos, Control **r_tooltip_owner) {
	(void)p_control;
	(void)p_pos;
	if (r_tooltip_owner) {
		*r_tooltip_owner = nullptr;
	}
	return String();
}

void Viewport::_gui_show_tooltip() {}

void Viewport::_gui_show_tooltip_at(const Vector2i &p_pos) {
	(void)p_pos;
}

void Viewport::show_tooltip(Control *p_control) {
	(void)p_control;
}
