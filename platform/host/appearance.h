#pragma once

// Stand-in for the system appearance and its named colours. The application
// has an effective appearance (light by default); a block may run with an
// appearance as the current drawing appearance, and the named colours are
// read, converted to generic RGB, under the current one. Outside any block
// the light colours answer. Tests may change a colour or make it absent.

#include <functional>

namespace host {

struct RGBAColor {
	double red = 0.0;
	double green = 0.0;
	double blue = 0.0;
	double alpha = 0.0;
};

namespace appearance {

enum Appearance {
	APPEARANCE_LIGHT,
	APPEARANCE_DARK,
	APPEARANCE_MAX,
};

enum SystemColor {
	COLOR_CONTROL_ACCENT,
	COLOR_WINDOW_BACKGROUND,
	COLOR_CONTROL,
	COLOR_MAX,
};

// The shared application's effective appearance.
Appearance effective();
// Runs the block with the appearance current for drawing on this thread.
void perform_as_current_drawing_appearance(Appearance p_appearance, const std::function<void()> &p_block);
// The colour under the current drawing appearance, in generic RGB; false
// when the system has no such colour.
bool system_color(SystemColor p_color, RGBAColor &r_color);

// Test side: null makes the colour absent.
void _set_effective(Appearance p_appearance);
void _set_color(Appearance p_appearance, SystemColor p_color, const RGBAColor *p_value);
void _reset();

} // namespace appearance
} // namespace host
