#pragma once

// RGBA colour with four 32-bit float channels, stored unclamped.

#include "core/typedefs.h"

class String;

struct Color {
	float r = 0.0f;
	float g = 0.0f;
	float b = 0.0f;
	float a = 1.0f;

	bool operator==(const Color &p_color) const { return r == p_color.r && g == p_color.g && b == p_color.b && a == p_color.a; }
	bool operator!=(const Color &p_color) const { return !(*this == p_color); }

	// Hexadecimal code "#RGB", "#RGBA", "#RRGGBB" or "#RRGGBBAA" ("#" optional).
	static Color html(const String &p_rgba);
	static bool html_is_valid(const String &p_color);

	// Named colours: a fixed table of 146 rows; names match loosely
	// (case, blanks, "-", "_", "'" and "." are ignored).
	static Color named(const String &p_name);
	static int find_named_color(const String &p_name);
	static int get_named_color_count();
	static String get_named_color_name(int p_idx);
	static Color get_named_color(int p_idx);

	// A hexadecimal code, else a colour name, else the default; never reports.
	static Color from_string(const String &p_string, const Color &p_default);

	constexpr Color() {}
	constexpr Color(float p_r, float p_g, float p_b) :
			r(p_r), g(p_g), b(p_b), a(1.0f) {}
	constexpr Color(float p_r, float p_g, float p_b, float p_a) :
			r(p_r), g(p_g), b(p_b), a(p_a) {}
	constexpr Color(const Color &p_c, float p_a) :
			r(p_c.r), g(p_c.g), b(p_c.b), a(p_a) {}
};

static_assert(sizeof(Color) == 4 * sizeof(float), "Color is four 32-bit floats.");
