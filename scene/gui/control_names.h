#pragma once

// Signal and property names that the control's area files use, made once.

#include "core/string/string_name.h"

struct ControlNames {
	StringName gui_input = StringName("gui_input", true);
	StringName resized = StringName("resized", true);
	StringName focus_entered = StringName("focus_entered", true);
	StringName focus_exited = StringName("focus_exited", true);
	StringName theme_changed = StringName("theme_changed", true);
	StringName minimum_size_changed = StringName("minimum_size_changed", true);
	StringName size_flags_changed = StringName("size_flags_changed", true);
	StringName item_rect_changed = StringName("item_rect_changed", true);
	StringName size_changed = StringName("size_changed", true);
	StringName child_order_changed = StringName("child_order_changed", true);
	StringName layout_mode = StringName("layout_mode", true);
	StringName anchors_preset = StringName("anchors_preset", true);
};

inline const ControlNames &control_names() {
	static const ControlNames names;
	return names;
}
