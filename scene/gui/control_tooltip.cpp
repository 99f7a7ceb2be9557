// The tooltip text of a control. What exists so far: the text itself, which
// get_tooltip answers and the viewport's tooltips show.

#include "scene/gui/control.h"

void Control::set_tooltip_text(const String &p_text) {
	data.tooltip = p_text;
}

String Control::get_tooltip_text() const {
	return data.tooltip;
}
