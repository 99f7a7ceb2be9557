#pragma once

// RGBA colour with four 32-bit float channels, stored unclamped.

#include "core/math/math_funcs.h"

class String;

struct [[nodiscard]] Color {
	union {
		struct {
			float r;
			float g;
			float b;
			float a;
		};
		float components[4];
	};

	_FORCE_INLINE_ float &operator[](int p_idx) { return components[p_idx]; }
	_FORCE_INLINE_ const float &operator[](int p_idx) const { return components[p_idx]; }

	bool operator==(const Color &p_color) const { return r == p_color.r && g == p_color.g && b == p_color.b && a == p_color.a; }
	bool operator!=(const Color &p_color) const { return !(*this == p_color); }
	// Channel by channel (r, g, b, a): the first unequal channel decides.
	bool operator<(const Color &p_color) const {
		for (int i = 0; i < 3; i++) {
			if (components[i] != p_color.components[i]) {
				return components[i] < p_color.components[i];
			}
		}
		return a < p_color.a;
	}

	// Packed channels, most significant byte first; each channel is rounded
	// (halves away from zero) and clamped to the field's range.
	uint32_t to_rgba32() const;
	uint32_t to_argb32() const;
	uint32_t to_abgr32() const;
	uint64_t to_rgba64() const;
	uint64_t to_argb64() const;
	uint64_t to_abgr64() const;
	// Lower-case "rrggbb" or "rrggbbaa", without the number sign.
	String to_html(bool p_alpha = true) const;

	// HSV.
	float get_h() const;
	float get_s() const;
	float get_v() const;
	void set_hsv(float p_h, float p_s, float p_v, float p_alpha = 1.0f);

	// OK HSL, each clamped to [0, 1]; NaN reads as 0.
	float get_ok_hsl_h() const;
	float get_ok_hsl_s() const;
	float get_ok_hsl_l() const;
	void set_ok_hsl(float p_h, float p_s, float p_l, float p_alpha = 1.0f);

	// The derived script members: 8-bit channels and single HSV / OK HSL components.
	int32_t get_r8() const { return channel_to_8bit(r); }
	int32_t get_g8() const { return channel_to_8bit(g); }
	int32_t get_b8() const { return channel_to_8bit(b); }
	int32_t get_a8() const { return channel_to_8bit(a); }
	void set_r8(int32_t p_value) { r = CLAMP(p_value, 0, 255) / 255.0f; }
	void set_g8(int32_t p_value) { g = CLAMP(p_value, 0, 255) / 255.0f; }
	void set_b8(int32_t p_value) { b = CLAMP(p_value, 0, 255) / 255.0f; }
	void set_a8(int32_t p_value) { a = CLAMP(p_value, 0, 255) / 255.0f; }
	void set_h(float p_h) { set_hsv(p_h, get_s(), get_v(), a); }
	void set_s(float p_s) { set_hsv(get_h(), p_s, get_v(), a); }
	void set_v(float p_v) { set_hsv(get_h(), get_s(), p_v, a); }
	void set_ok_hsl_h(float p_h) { set_ok_hsl(p_h, get_ok_hsl_s(), get_ok_hsl_l(), a); }
	void set_ok_hsl_s(float p_s) { set_ok_hsl(get_ok_hsl_h(), p_s, get_ok_hsl_l(), a); }
	void set_ok_hsl_l(float p_l) { set_ok_hsl(get_ok_hsl_h(), get_ok_hsl_s(), p_l, a); }

	Color clamp(const Color &p_min, const Color &p_max) const;
	// (1 - r, 1 - g, 1 - b, a).
	Color inverted() const;
	Color lerp(const Color &p_to, float p_weight) const;
	Color lightened(float p_amount) const;
	Color darkened(float p_amount) const;
	// Source-over compositing of p_over onto this colour.
	Color blend(const Color &p_over) const;
	float get_luminance() const;
	Color srgb_to_linear() const;
	Color linear_to_srgb() const;

	bool is_equal_approx(const Color &p_color) const;
	// Exactly equal per channel, NaN equal to NaN.
	bool is_same(const Color &p_color) const;

	// Bits 31..24 r, 23..16 g, 15..8 b, 7..0 a.
	static Color hex(uint32_t p_hex);
	// Bits 63..48 r, 47..32 g, 31..16 b, 15..0 a.
	static Color hex64(uint64_t p_hex);
	static Color from_rgba8(int64_t p_r8, int64_t p_g8, int64_t p_b8, int64_t p_a8 = 255);
	// Shared-exponent decoding: three 9-bit mantissas and a 5-bit exponent.
	static Color from_rgbe9995(uint32_t p_rgbe);
	static Color from_hsv(float p_h, float p_s, float p_v, float p_alpha = 1.0f);
	static Color from_ok_hsl(float p_h, float p_s, float p_l, float p_alpha = 1.0f);
	static Color from_ok_hsv(float p_h, float p_s, float p_v, float p_alpha = 1.0f);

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

	// Per channel on all four channels; scalars scale alpha too.
	Color operator+(const Color &p_color) const { return Color(r + p_color.r, g + p_color.g, b + p_color.b, a + p_color.a); }
	void operator+=(const Color &p_color) { *this = *this + p_color; }
	Color operator-(const Color &p_color) const { return Color(r - p_color.r, g - p_color.g, b - p_color.b, a - p_color.a); }
	void operator-=(const Color &p_color) { *this = *this - p_color; }
	Color operator*(const Color &p_color) const { return Color(r * p_color.r, g * p_color.g, b * p_color.b, a * p_color.a); }
	void operator*=(const Color &p_color) { *this = *this * p_color; }
	Color operator/(const Color &p_color) const { return Color(r / p_color.r, g / p_color.g, b / p_color.b, a / p_color.a); }
	void operator/=(const Color &p_color) { *this = *this / p_color; }
	Color operator*(float p_scalar) const { return Color(r * p_scalar, g * p_scalar, b * p_scalar, a * p_scalar); }
	void operator*=(float p_scalar) { *this = *this * p_scalar; }
	Color operator/(float p_scalar) const { return Color(r / p_scalar, g / p_scalar, b / p_scalar, a / p_scalar); }
	void operator/=(float p_scalar) { *this = *this / p_scalar; }
	// Inverts all four channels, alpha included (unlike inverted).
	Color operator-() const { return Color(1.0f - r, 1.0f - g, 1.0f - b, 1.0f - a); }

	// "(r, g, b, a)", each with up to 4 decimals.
	operator String() const;

	constexpr Color() :
			r(0.0f), g(0.0f), b(0.0f), a(1.0f) {}
	constexpr Color(float p_r, float p_g, float p_b) :
			r(p_r), g(p_g), b(p_b), a(1.0f) {}
	constexpr Color(float p_r, float p_g, float p_b, float p_a) :
			r(p_r), g(p_g), b(p_b), a(p_a) {}
	constexpr Color(const Color &p_c, float p_a) :
			r(p_c.r), g(p_c.g), b(p_c.b), a(p_a) {}
	// A hexadecimal code when html_is_valid accepts it, else a colour name
	// (reported through named when not found).
	explicit Color(const String &p_code);

private:
	static int32_t channel_to_8bit(float p_channel) { return Math::to_int32_saturated(CLAMP(Math::round(p_channel * 255.0f), 0.0f, 255.0f)); }
};

static_assert(sizeof(Color) == 16, "Color is four 32-bit floats.");

_FORCE_INLINE_ Color operator*(float p_scalar, const Color &p_color) {
	return p_color * p_scalar;
}
