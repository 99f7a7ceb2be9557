#pragma once

// The default theme's entry point, called by ThemeDB::initialize_theme.
//
// What exists so far: the theme-wide values and the ThemeDB fallbacks that
// follow from the scale and the given font. The built-in font, the icons, the
// style boxes and the items of the built-in controls are not built yet: the
// default theme holds no items, and without a project font there is no
// default font.

#include "core/object/ref_counted.h"

class Font;

void create_default_theme(const Ref<Font> &p_font, int p_font_subpixel, int p_font_hinting, int p_font_antialiasing, bool p_font_msdf, bool p_font_generate_mipmaps, float p_scale);
