#include "core/math/color.h"

#include "core/error/error_macros.h"
#include "core/string/ustring.h"

#include <algorithm>
#include <cfloat>
#include <cstring>

namespace {

struct NamedColor {
	const char *name;
	uint32_t rgba; // 0xRRGGBBAA
};

const NamedColor named_colors[] = {
	{ "ALICE_BLUE", 0xF0F8FFFF },
	{ "ANTIQUE_WHITE", 0xFAEBD7FF },
	{ "AQUA", 0x00FFFFFF },
	{ "AQUAMARINE", 0x7FFFD4FF },
	{ "AZURE", 0xF0FFFFFF },
	{ "BEIGE", 0xF5F5DCFF },
	{ "BISQUE", 0xFFE4C4FF },
	{ "BLACK", 0x000000FF },
	{ "BLANCHED_ALMOND", 0xFFEBCDFF },
	{ "BLUE", 0x0000FFFF },
	{ "BLUE_VIOLET", 0x8A2BE2FF },
	{ "BROWN", 0xA52A2AFF },
	{ "BURLYWOOD", 0xDEB887FF },
	{ "CADET_BLUE", 0x5F9EA0FF },
	{ "CHARTREUSE", 0x7FFF00FF },
	{ "CHOCOLATE", 0xD2691EFF },
	{ "CORAL", 0xFF7F50FF },
	{ "CORNFLOWER_BLUE", 0x6495EDFF },
	{ "CORNSILK", 0xFFF8DCFF },
	{ "CRIMSON", 0xDC143CFF },
	{ "CYAN", 0x00FFFFFF },
	{ "DARK_BLUE", 0x00008BFF },
	{ "DARK_CYAN", 0x008B8BFF },
	{ "DARK_GOLDENROD", 0xB8860BFF },
	{ "DARK_GRAY", 0xA9A9A9FF },
	{ "DARK_GREEN", 0x006400FF },
	{ "DARK_KHAKI", 0xBDB76BFF },
	{ "DARK_MAGENTA", 0x8B008BFF },
	{ "DARK_OLIVE_GREEN", 0x556B2FFF },
	{ "DARK_ORANGE", 0xFF8C00FF },
	{ "DARK_ORCHID", 0x9932CCFF },
	{ "DARK_RED", 0x8B0000FF },
	{ "DARK_SALMON", 0xE9967AFF },
	{ "DARK_SEA_GREEN", 0x8FBC8FFF },
	{ "DARK_SLATE_BLUE", 0x483D8BFF },
	{ "DARK_SLATE_GRAY", 0x2F4F4FFF },
	{ "DARK_TURQUOISE", 0x00CED1FF },
	{ "DARK_VIOLET", 0x9400D3FF },
	{ "DEEP_PINK", 0xFF1493FF },
	{ "DEEP_SKY_BLUE", 0x00BFFFFF },
	{ "DIM_GRAY", 0x696969FF },
	{ "DODGER_BLUE", 0x1E90FFFF },
	{ "FIREBRICK", 0xB22222FF },
	{ "FLORAL_WHITE", 0xFFFAF0FF },
	{ "FOREST_GREEN", 0x228B22FF },
	{ "FUCHSIA", 0xFF00FFFF },
	{ "GAINSBORO", 0xDCDCDCFF },
	{ "GHOST_WHITE", 0xF8F8FFFF },
	{ "GOLD", 0xFFD700FF },
	{ "GOLDENROD", 0xDAA520FF },
	{ "GRAY", 0xBEBEBEFF },
	{ "GREEN", 0x00FF00FF },
	{ "GREEN_YELLOW", 0xADFF2FFF },
	{ "HONEYDEW", 0xF0FFF0FF },
	{ "HOT_PINK", 0xFF69B4FF },
	{ "INDIAN_RED", 0xCD5C5CFF },
	{ "INDIGO", 0x4B0082FF },
	{ "IVORY", 0xFFFFF0FF },
	{ "KHAKI", 0xF0E68CFF },
	{ "LAVENDER", 0xE6E6FAFF },
	{ "LAVENDER_BLUSH", 0xFFF0F5FF },
	{ "LAWN_GREEN", 0x7CFC00FF },
	{ "LEMON_CHIFFON", 0xFFFACDFF },
	{ "LIGHT_BLUE", 0xADD8E6FF },
	{ "LIGHT_CORAL", 0xF08080FF },
	{ "LIGHT_CYAN", 0xE0FFFFFF },
	{ "LIGHT_GOLDENROD", 0xFAFAD2FF },
	{ "LIGHT_GRAY", 0xD3D3D3FF },
	{ "LIGHT_GREEN", 0x90EE90FF },
	{ "LIGHT_PINK", 0xFFB6C1FF },
	{ "LIGHT_SALMON", 0xFFA07AFF },
	{ "LIGHT_SEA_GREEN", 0x20B2AAFF },
	{ "LIGHT_SKY_BLUE", 0x87CEFAFF },
	{ "LIGHT_SLATE_GRAY", 0x778899FF },
	{ "LIGHT_STEEL_BLUE", 0xB0C4DEFF },
	{ "LIGHT_YELLOW", 0xFFFFE0FF },
	{ "LIME", 0x00FF00FF },
	{ "LIME_GREEN", 0x32CD32FF },
	{ "LINEN", 0xFAF0E6FF },
	{ "MAGENTA", 0xFF00FFFF },
	{ "MAROON", 0xB03060FF },
	{ "MEDIUM_AQUAMARINE", 0x66CDAAFF },
	{ "MEDIUM_BLUE", 0x0000CDFF },
	{ "MEDIUM_ORCHID", 0xBA55D3FF },
	{ "MEDIUM_PURPLE", 0x9370DBFF },
	{ "MEDIUM_SEA_GREEN", 0x3CB371FF },
	{ "MEDIUM_SLATE_BLUE", 0x7B68EEFF },
	{ "MEDIUM_SPRING_GREEN", 0x00FA9AFF },
	{ "MEDIUM_TURQUOISE", 0x48D1CCFF },
	{ "MEDIUM_VIOLET_RED", 0xC71585FF },
	{ "MIDNIGHT_BLUE", 0x191970FF },
	{ "MINT_CREAM", 0xF5FFFAFF },
	{ "MISTY_ROSE", 0xFFE4E1FF },
	{ "MOCCASIN", 0xFFE4B5FF },
	{ "NAVAJO_WHITE", 0xFFDEADFF },
	{ "NAVY_BLUE", 0x000080FF },
	{ "OLD_LACE", 0xFDF5E6FF },
	{ "OLIVE", 0x808000FF },
	{ "OLIVE_DRAB", 0x6B8E23FF },
	{ "ORANGE", 0xFFA500FF },
	{ "ORANGE_RED", 0xFF4500FF },
	{ "ORCHID", 0xDA70D6FF },
	{ "PALE_GOLDENROD", 0xEEE8AAFF },
	{ "PALE_GREEN", 0x98FB98FF },
	{ "PALE_TURQUOISE", 0xAFEEEEFF },
	{ "PALE_VIOLET_RED", 0xDB7093FF },
	{ "PAPAYA_WHIP", 0xFFEFD5FF },
	{ "PEACH_PUFF", 0xFFDAB9FF },
	{ "PERU", 0xCD853FFF },
	{ "PINK", 0xFFC0CBFF },
	{ "PLUM", 0xDDA0DDFF },
	{ "POWDER_BLUE", 0xB0E0E6FF },
	{ "PURPLE", 0xA020F0FF },
	{ "REBECCA_PURPLE", 0x663399FF },
	{ "RED", 0xFF0000FF },
	{ "ROSY_BROWN", 0xBC8F8FFF },
	{ "ROYAL_BLUE", 0x4169E1FF },
	{ "SADDLE_BROWN", 0x8B4513FF },
	{ "SALMON", 0xFA8072FF },
	{ "SANDY_BROWN", 0xF4A460FF },
	{ "SEA_GREEN", 0x2E8B57FF },
	{ "SEASHELL", 0xFFF5EEFF },
	{ "SIENNA", 0xA0522DFF },
	{ "SILVER", 0xC0C0C0FF },
	{ "SKY_BLUE", 0x87CEEBFF },
	{ "SLATE_BLUE", 0x6A5ACDFF },
	{ "SLATE_GRAY", 0x708090FF },
	{ "SNOW", 0xFFFAFAFF },
	{ "SPRING_GREEN", 0x00FF7FFF },
	{ "STEEL_BLUE", 0x4682B4FF },
	{ "TAN", 0xD2B48CFF },
	{ "TEAL", 0x008080FF },
	{ "THISTLE", 0xD8BFD8FF },
	{ "TOMATO", 0xFF6347FF },
	{ "TRANSPARENT", 0xFFFFFF00 },
	{ "TURQUOISE", 0x40E0D0FF },
	{ "VIOLET", 0xEE82EEFF },
	{ "WEB_GRAY", 0x808080FF },
	{ "WEB_GREEN", 0x008000FF },
	{ "WEB_MAROON", 0x800000FF },
	{ "WEB_PURPLE", 0x800080FF },
	{ "WHEAT", 0xF5DEB3FF },
	{ "WHITE", 0xFFFFFFFF },
	{ "WHITE_SMOKE", 0xF5F5F5FF },
	{ "YELLOW", 0xFFFF00FF },
	{ "YELLOW_GREEN", 0x9ACD32FF },
};

constexpr int NAMED_COLOR_COUNT = sizeof(named_colors) / sizeof(named_colors[0]);
static_assert(NAMED_COLOR_COUNT == 146);

// Longest table name without its underscores, plus the terminator.
constexpr int NAME_KEY_LEN = 24;

// Table names with every "_" removed, sorted for lookup; built once on first use.
struct NameIndex {
	struct Entry {
		char key[NAME_KEY_LEN];
		int index;
	};
	Entry entries[NAMED_COLOR_COUNT];

	NameIndex() {
		for (int i = 0; i < NAMED_COLOR_COUNT; i++) {
			int len = 0;
			for (const char *c = named_colors[i].name; *c; c++) {
				if (*c != '_') {
					entries[i].key[len++] = *c;
				}
			}
			entries[i].key[len] = 0;
			entries[i].index = i;
		}
		std::sort(entries, entries + NAMED_COLOR_COUNT, [](const Entry &p_a, const Entry &p_b) {
			return strcmp(p_a.key, p_b.key) < 0;
		});
	}

	int find(const char *p_key) const {
		const Entry *end = entries + NAMED_COLOR_COUNT;
		const Entry *it = std::lower_bound(entries, end, p_key, [](const Entry &p_e, const char *p_k) {
			return strcmp(p_e.key, p_k) < 0;
		});
		return (it != end && strcmp(it->key, p_key) == 0) ? it->index : -1;
	}
};

const NameIndex &name_index() {
	static const NameIndex index;
	return index;
}

Color color_from_rgba32(uint32_t p_rgba) {
	return Color(((p_rgba >> 24) & 0xFF) / 255.0f, ((p_rgba >> 16) & 0xFF) / 255.0f, ((p_rgba >> 8) & 0xFF) / 255.0f, (p_rgba & 0xFF) / 255.0f);
}

// A channel of a short code (one digit) or a long code (two digits).
float parse_channel(const char32_t *p_digits, bool p_long) {
	if (!p_long) {
		return hex_char_to_int(p_digits[0]) / 15.0f;
	}
	const int hi = hex_char_to_int(p_digits[0]);
	const int lo = hex_char_to_int(p_digits[1]);
	if (hi < 0 || lo < 0) {
		return -1.0f;
	}
	return (hi * 16 + lo) / 255.0f;
}

} // namespace

Color Color::html(const String &p_rgba) {
	if (p_rgba.is_empty()) {
		return Color();
	}
	const char32_t *code = p_rgba.get_data();
	int len = p_rgba.length();
	if (code[0] == '#') {
		code++;
		len--;
	}

	bool alpha = false;
	bool long_form = false;
	if (len == 3) {
	} else if (len == 4) {
		alpha = true;
	} else if (len == 6) {
		long_form = true;
	} else if (len == 8) {
		long_form = true;
		alpha = true;
	} else {
		ERR_FAIL_V_MSG(Color(), "Invalid color code: " + p_rgba + ".");
	}

	const int step = long_form ? 2 : 1;
	float r = parse_channel(code, long_form);
	float g = parse_channel(code + step, long_form);
	float b = parse_channel(code + step * 2, long_form);
	float a = alpha ? parse_channel(code + step * 3, long_form) : 1.0f;

	ERR_FAIL_COND_V_MSG(r < 0.0f, Color(), "Invalid color code: " + p_rgba + ".");
	ERR_FAIL_COND_V_MSG(g < 0.0f, Color(), "Invalid color code: " + p_rgba + ".");
	ERR_FAIL_COND_V_MSG(b < 0.0f, Color(), "Invalid color code: " + p_rgba + ".");
	ERR_FAIL_COND_V_MSG(a < 0.0f, Color(), "Invalid color code: " + p_rgba + ".");

	return Color(r, g, b, a);
}

bool Color::html_is_valid(const String &p_color) {
	if (p_color.is_empty()) {
		return false;
	}
	const char32_t *code = p_color.get_data();
	int len = p_color.length();
	if (code[0] == '#') {
		code++;
		len--;
	}
	if (len != 3 && len != 4 && len != 6 && len != 8) {
		return false;
	}
	for (int i = 0; i < len; i++) {
		if (hex_char_to_int(code[i]) < 0) {
			return false;
		}
	}
	return true;
}

int Color::find_named_color(const String &p_name) {
	String name;
	const char32_t *src = p_name.get_data();
	for (int i = 0; i < p_name.length(); i++) {
		const char32_t c = src[i];
		if (c != ' ' && c != '-' && c != '_' && c != '\'' && c != '.') {
			name += c;
		}
	}
	name = name.to_upper();

	// Every key is short ASCII: anything else is not in the table.
	const int len = name.length();
	if (len == 0 || len >= NAME_KEY_LEN) {
		return -1;
	}
	char key[NAME_KEY_LEN];
	const char32_t *upper = name.get_data();
	for (int i = 0; i < len; i++) {
		if (upper[i] > 127) {
			return -1;
		}
		key[i] = (char)upper[i];
	}
	key[len] = 0;
	return name_index().find(key);
}

Color Color::named(const String &p_name) {
	const int idx = find_named_color(p_name);
	if (idx == -1) {
		ERR_FAIL_V_MSG(Color(), "Invalid color name: " + p_name + ".");
	}
	return color_from_rgba32(named_colors[idx].rgba);
}

int Color::get_named_color_count() {
	return NAMED_COLOR_COUNT;
}

String Color::get_named_color_name(int p_idx) {
	ERR_FAIL_INDEX_V(p_idx, get_named_color_count(), String());
	return named_colors[p_idx].name;
}

Color Color::get_named_color(int p_idx) {
	ERR_FAIL_INDEX_V(p_idx, get_named_color_count(), Color());
	return color_from_rgba32(named_colors[p_idx].rgba);
}

Color Color::from_string(const String &p_string, const Color &p_default) {
	if (html_is_valid(p_string)) {
		return html(p_string);
	}
	const int idx = find_named_color(p_string);
	if (idx == -1) {
		return p_default;
	}
	return color_from_rgba32(named_colors[idx].rgba);
}

Color::Color(const String &p_code) {
	if (html_is_valid(p_code)) {
		*this = html(p_code);
	} else {
		*this = named(p_code);
	}
}

namespace {

// A channel rounded (halves away from zero) to an integer field of the given
// maximum. Channels outside [0, 1] are clamped so that they cannot spill into
// the neighbouring fields.
_FORCE_INLINE_ uint32_t pack_channel(float p_channel, float p_max) {
	const float v = Math::round(p_channel * p_max);
	if (!(v > 0.0f)) {
		return 0; // Negative, zero or NaN.
	}
	return v < p_max ? (uint32_t)v : (uint32_t)p_max;
}

} // namespace

uint32_t Color::to_rgba32() const {
	return (pack_channel(r, 255.0f) << 24) | (pack_channel(g, 255.0f) << 16) | (pack_channel(b, 255.0f) << 8) | pack_channel(a, 255.0f);
}

uint32_t Color::to_argb32() const {
	return (pack_channel(a, 255.0f) << 24) | (pack_channel(r, 255.0f) << 16) | (pack_channel(g, 255.0f) << 8) | pack_channel(b, 255.0f);
}

uint32_t Color::to_abgr32() const {
	return (pack_channel(a, 255.0f) << 24) | (pack_channel(b, 255.0f) << 16) | (pack_channel(g, 255.0f) << 8) | pack_channel(r, 255.0f);
}

uint64_t Color::to_rgba64() const {
	return ((uint64_t)pack_channel(r, 65535.0f) << 48) | ((uint64_t)pack_channel(g, 65535.0f) << 32) | ((uint64_t)pack_channel(b, 65535.0f) << 16) | (uint64_t)pack_channel(a, 65535.0f);
}

uint64_t Color::to_argb64() const {
	return ((uint64_t)pack_channel(a, 65535.0f) << 48) | ((uint64_t)pack_channel(r, 65535.0f) << 32) | ((uint64_t)pack_channel(g, 65535.0f) << 16) | (uint64_t)pack_channel(b, 65535.0f);
}

uint64_t Color::to_abgr64() const {
	return ((uint64_t)pack_channel(a, 65535.0f) << 48) | ((uint64_t)pack_channel(b, 65535.0f) << 32) | ((uint64_t)pack_channel(g, 65535.0f) << 16) | (uint64_t)pack_channel(r, 65535.0f);
}

String Color::to_html(bool p_alpha) const {
	static const char hex_digits[] = "0123456789abcdef";
	char text[9];
	const int count = p_alpha ? 4 : 3;
	for (int i = 0; i < count; i++) {
		const int v = channel_to_8bit(components[i]);
		text[i * 2] = hex_digits[v >> 4];
		text[i * 2 + 1] = hex_digits[v & 0xF];
	}
	text[count * 2] = 0;
	return String(text);
}

// The least and the greatest of the three color channels.
static float _min_channel(float p_r, float p_g, float p_b) {
	return MIN(MIN(p_r, p_g), p_b);
}

static float _max_channel(float p_r, float p_g, float p_b) {
	return MAX(MAX(p_r, p_g), p_b);
}

float Color::get_h() const {
	const float min = _min_channel(r, g, b);
	const float max = _max_channel(r, g, b);

	const float delta = max - min;
	if (delta == 0.0f) {
		return 0.0f;
	}

	float h;
	if (r == max) {
		h = (g - b) / delta; // Between yellow and magenta.
	} else if (g == max) {
		h = 2 + (b - r) / delta; // Between cyan and yellow.
	} else {
		h = 4 + (r - g) / delta; // Between magenta and cyan.
	}

	h /= 6.0f;
	if (h < 0.0f) {
		h += 1.0f;
	}
	return h;
}

float Color::get_s() const {
	const float min = _min_channel(r, g, b);
	const float max = _max_channel(r, g, b);

	const float delta = max - min;
	return (max != 0.0f) ? (delta / max) : 0.0f;
}

float Color::get_v() const {
	return _max_channel(r, g, b);
}

void Color::set_hsv(float p_h, float p_s, float p_v, float p_alpha) {
	a = p_alpha;

	if (p_s == 0.0f) {
		// Achromatic (grey).
		r = g = b = p_v;
		return;
	}

	const float h6 = Math::fmod(p_h * 6.0f, 6.0f);
	const float i = Math::floor(h6);
	const float f = h6 - i;
	const float p = p_v * (1.0f - p_s);
	const float q = p_v * (1.0f - p_s * f);
	const float t = p_v * (1.0f - p_s * (1.0f - f));

	// The value each channel takes in each sixth of the hue circle, as an
	// index into { v, p, q, t }: red dominates the first, green the second
	// and blue the fourth; the last also serves the negative sectors of a
	// negative hue.
	static constexpr uint8_t SECTOR_CHANNELS[6][3] = {
		{ 0, 3, 1 },
		{ 2, 0, 1 },
		{ 1, 0, 3 },
		{ 1, 2, 0 },
		{ 3, 1, 0 },
		{ 0, 1, 2 },
	};
	const float values[4] = { p_v, p, q, t };
	int sector = Math::to_int32_saturated(i);
	if (sector < 0 || sector > 4) {
		sector = 5;
	}
	r = values[SECTOR_CHANNELS[sector][0]];
	g = values[SECTOR_CHANNELS[sector][1]];
	b = values[SECTOR_CHANNELS[sector][2]];
}

Color Color::clamp(const Color &p_min, const Color &p_max) const {
	Color c;
	for (int i = 0; i < 4; i++) {
		const float v = components[i];
		c.components[i] = p_min.components[i] > v ? p_min.components[i] : (v > p_max.components[i] ? p_max.components[i] : v);
	}
	return c;
}

Color Color::inverted() const {
	return Color(1.0f - r, 1.0f - g, 1.0f - b, a);
}

Color Color::lerp(const Color &p_to, float p_weight) const {
	return Color(
			Math::lerp(r, p_to.r, p_weight),
			Math::lerp(g, p_to.g, p_weight),
			Math::lerp(b, p_to.b, p_weight),
			Math::lerp(a, p_to.a, p_weight));
}

Color Color::lightened(float p_amount) const {
	return Color(r + (1.0f - r) * p_amount, g + (1.0f - g) * p_amount, b + (1.0f - b) * p_amount, a);
}

Color Color::darkened(float p_amount) const {
	return Color(r * (1.0f - p_amount), g * (1.0f - p_amount), b * (1.0f - p_amount), a);
}

Color Color::blend(const Color &p_over) const {
	Color res;
	const float sa = 1.0f - p_over.a;
	res.a = p_over.a + a * sa;
	if (res.a == 0.0f) {
		return Color(0, 0, 0, 0);
	}
	res.r = (r * a * sa + p_over.r * p_over.a) / res.a;
	res.g = (g * a * sa + p_over.g * p_over.a) / res.a;
	res.b = (b * a * sa + p_over.b * p_over.a) / res.a;
	return res;
}

float Color::get_luminance() const {
	return 0.2126f * r + 0.7152f * g + 0.0722f * b;
}

namespace {

_FORCE_INLINE_ float channel_srgb_to_linear(float p_c) {
	return p_c < 0.04045f ? p_c * (1.0f / 12.92f) : Math::pow((float)((p_c + 0.055) * (1.0 / 1.055)), 2.4f);
}

_FORCE_INLINE_ float channel_linear_to_srgb(float p_c) {
	return p_c < 0.0031308f ? 12.92f * p_c : (float)(1.055 * Math::pow(p_c, 1.0f / 2.4f) - 0.055);
}

} // namespace

Color Color::srgb_to_linear() const {
	return Color(channel_srgb_to_linear(r), channel_srgb_to_linear(g), channel_srgb_to_linear(b), a);
}

Color Color::linear_to_srgb() const {
	return Color(channel_linear_to_srgb(r), channel_linear_to_srgb(g), channel_linear_to_srgb(b), a);
}

bool Color::is_equal_approx(const Color &p_color) const {
	return Math::is_equal_approx(r, p_color.r) && Math::is_equal_approx(g, p_color.g) && Math::is_equal_approx(b, p_color.b) && Math::is_equal_approx(a, p_color.a);
}

bool Color::is_same(const Color &p_color) const {
	return Math::is_same(r, p_color.r) && Math::is_same(g, p_color.g) && Math::is_same(b, p_color.b) && Math::is_same(a, p_color.a);
}

Color Color::hex(uint32_t p_hex) {
	return color_from_rgba32(p_hex);
}

Color Color::hex64(uint64_t p_hex) {
	const float a = (p_hex & 0xFFFF) / 65535.0f;
	p_hex >>= 16;
	const float b = (p_hex & 0xFFFF) / 65535.0f;
	p_hex >>= 16;
	const float g = (p_hex & 0xFFFF) / 65535.0f;
	p_hex >>= 16;
	const float r = (p_hex & 0xFFFF) / 65535.0f;
	return Color(r, g, b, a);
}

Color Color::from_rgba8(int64_t p_r8, int64_t p_g8, int64_t p_b8, int64_t p_a8) {
	return Color(p_r8 / 255.0f, p_g8 / 255.0f, p_b8 / 255.0f, p_a8 / 255.0f);
}

Color Color::from_rgbe9995(uint32_t p_rgbe) {
	const float r = p_rgbe & 0x1ff;
	const float g = (p_rgbe >> 9) & 0x1ff;
	const float b = (p_rgbe >> 18) & 0x1ff;
	const float e = (p_rgbe >> 27);
	const float m = Math::pow(2.0f, e - 24.0f);
	return Color(r * m, g * m, b * m, 1.0f);
}

Color Color::from_hsv(float p_h, float p_s, float p_v, float p_alpha) {
	Color c;
	c.set_hsv(p_h, p_s, p_v, p_alpha);
	return c;
}

Color::operator String() const {
	return "(" + String::num(r, 4) + ", " + String::num(g, 4) + ", " + String::num(b, 4) + ", " + String::num(a, 4) + ")";
}

// The OKLab colour space and its OK HSL and OK HSV models, with the published
// reference constants, in 32-bit floats.
namespace {

struct OkLab {
	float L, a, b;
};
struct OkRGB {
	float r, g, b;
};
struct OkLC {
	float L, C;
};
struct OkST {
	float S, T;
};
struct OkCs {
	float C_0, C_mid, C_max;
};

// Where okhsl's saturation scale turns from the C_0 part to the C_max part,
// and its inverse.
constexpr float OKHSL_MID = 0.8f;
constexpr float OKHSL_MID_INV = 1.25f;

constexpr float OK_PI = 3.1415926535897932384626433832795028841971693993751058209749445923078164062f;

float ok_srgb_encode(float p_x) {
	return 0.0031308f >= p_x ? 12.92f * p_x : 1.055f * Math::pow(p_x, 0.4166666666666667f) - 0.055f;
}

float ok_srgb_decode(float p_x) {
	return 0.04045f < p_x ? Math::pow((p_x + 0.055f) / 1.055f, 2.4f) : p_x / 12.92f;
}

OkLab linear_srgb_to_oklab(const OkRGB &p_c) {
	const float l = 0.4122214708f * p_c.r + 0.5363325363f * p_c.g + 0.0514459929f * p_c.b;
	const float m = 0.2119034982f * p_c.r + 0.6806995451f * p_c.g + 0.1073969566f * p_c.b;
	const float s = 0.0883024619f * p_c.r + 0.2817188376f * p_c.g + 0.6299787005f * p_c.b;

	const float l_ = cbrtf(l);
	const float m_ = cbrtf(m);
	const float s_ = cbrtf(s);

	return {
		0.2104542553f * l_ + 0.7936177850f * m_ - 0.0040720468f * s_,
		1.9779984951f * l_ - 2.4285922050f * m_ + 0.4505937099f * s_,
		0.0259040371f * l_ + 0.7827717662f * m_ - 0.8086757660f * s_,
	};
}

OkRGB oklab_to_linear_srgb(const OkLab &p_c) {
	const float l_ = p_c.L + 0.3963377774f * p_c.a + 0.2158037573f * p_c.b;
	const float m_ = p_c.L - 0.1055613458f * p_c.a - 0.0638541728f * p_c.b;
	const float s_ = p_c.L - 0.0894841775f * p_c.a - 1.2914855480f * p_c.b;

	const float l = l_ * l_ * l_;
	const float m = m_ * m_ * m_;
	const float s = s_ * s_ * s_;

	return {
		+4.0767416621f * l - 3.3077115913f * m + 0.2309699292f * s,
		-1.2684380046f * l + 2.6097574011f * m - 0.3413193965f * s,
		-0.0041960863f * l - 0.7034186147f * m + 1.7076147010f * s,
	};
}

// How l_, m_ and s_ (before cubing) change per unit of chroma along the
// hue (a, b).
struct LMSSlope {
	float l, m, s;
};

LMSSlope lms_slope(float p_a, float p_b) {
	return {
		+0.3963377774f * p_a + 0.2158037573f * p_b,
		-0.1055613458f * p_a - 0.0638541728f * p_b,
		-0.0894841775f * p_a - 1.2914855480f * p_b,
	};
}

// The cubes l, m, s of l_, m_, s_ and their first and second derivatives
// along a line on which l_, m_, s_ change by p_d per step.
struct LMSCubes {
	float l, m, s;
	float l1, m1, s1;
	float l2, m2, s2;
};

LMSCubes lms_cubes(float l_, float m_, float s_, const LMSSlope &p_d) {
	return {
		l_ * l_ * l_,
		m_ * m_ * m_,
		s_ * s_ * s_,
		3.f * p_d.l * l_ * l_,
		3.f * p_d.m * m_ * m_,
		3.f * p_d.s * s_ * s_,
		6.f * p_d.l * p_d.l * l_,
		6.f * p_d.m * p_d.m * m_,
		6.f * p_d.s * p_d.s * s_,
	};
}

// One linear sRGB channel (weights p_wl, p_wm, p_ws of l, m, s) minus
// p_offset, with its first and second derivatives.
struct ChannelCurve {
	float f, f1, f2;
};

ChannelCurve channel_curve(const LMSCubes &p_c, float p_wl, float p_wm, float p_ws, float p_offset) {
	return {
		p_wl * p_c.l + p_wm * p_c.m + p_ws * p_c.s - p_offset,
		p_wl * p_c.l1 + p_wm * p_c.m1 + p_ws * p_c.s1,
		p_wl * p_c.l2 + p_wm * p_c.m2 + p_ws * p_c.s2,
	};
}

// The largest saturation S = C / L of a hue that fits in sRGB; (a, b) is a
// unit vector. A polynomial estimate refined by one Halley step.
float compute_max_saturation(float p_a, float p_b) {
	// The saturation is largest where one of r, g or b drops below zero.
	float k0, k1, k2, k3, k4, wl, wm, ws;
	if (-1.88170328f * p_a - 0.80936493f * p_b > 1) {
		// Red.
		k0 = +1.19086277f;
		k1 = +1.76576728f;
		k2 = +0.59662641f;
		k3 = +0.75515197f;
		k4 = +0.56771245f;
		wl = +4.0767416621f;
		wm = -3.3077115913f;
		ws = +0.2309699292f;
	} else if (1.81444104f * p_a - 1.19445276f * p_b > 1) {
		// Green.
		k0 = +0.73956515f;
		k1 = -0.45954404f;
		k2 = +0.08285427f;
		k3 = +0.12541070f;
		k4 = +0.14503204f;
		wl = -1.2684380046f;
		wm = +2.6097574011f;
		ws = -0.3413193965f;
	} else {
		// Blue.
		k0 = +1.35733652f;
		k1 = -0.00915799f;
		k2 = -1.15130210f;
		k3 = -0.50559606f;
		k4 = +0.00692167f;
		wl = -0.0041960863f;
		wm = -0.7034186147f;
		ws = +1.7076147010f;
	}

	float S = k0 + k1 * p_a + k2 * p_b + k3 * p_a * p_a + k4 * p_a * p_b;

	const LMSSlope k = lms_slope(p_a, p_b);
	const LMSCubes c = lms_cubes(1.f + S * k.l, 1.f + S * k.m, 1.f + S * k.s, k);
	const ChannelCurve f = channel_curve(c, wl, wm, ws, 0.f);
	S = S - f.f * f.f1 / (f.f1 * f.f1 - 0.5f * f.f * f.f2);

	return S;
}

// The lightness and chroma of the cusp of a hue's gamut triangle.
OkLC find_cusp(float p_a, float p_b) {
	const float S_cusp = compute_max_saturation(p_a, p_b);

	// The first point on the line of maximum saturation where r, g or b reaches 1.
	const OkRGB rgb_at_max = oklab_to_linear_srgb({ 1, S_cusp * p_a, S_cusp * p_b });
	const float L_cusp = cbrtf(1.f / MAX(MAX(rgb_at_max.r, rgb_at_max.g), rgb_at_max.b));
	const float C_cusp = L_cusp * S_cusp;

	return { L_cusp, C_cusp };
}

// Where the line L = L0 (1 - t) + t L1, C = t C1 leaves the gamut.
float find_gamut_intersection(float p_a, float p_b, float p_L1, float p_C1, float p_L0, const OkLC &p_cusp) {
	float t;
	if (((p_L1 - p_L0) * p_cusp.C - (p_cusp.L - p_L0) * p_C1) <= 0.f) {
		// The lower half.
		t = p_cusp.C * p_L0 / (p_C1 * p_cusp.L + p_cusp.C * (p_L0 - p_L1));
	} else {
		// The upper half: the triangle first, then one Halley step.
		t = p_cusp.C * (p_L0 - 1.f) / (p_C1 * (p_cusp.L - 1.f) + p_cusp.C * (p_L0 - p_L1));

		const float dL = p_L1 - p_L0;
		const float dC = p_C1;

		const LMSSlope k = lms_slope(p_a, p_b);
		const LMSSlope d = { dL + dC * k.l, dL + dC * k.m, dL + dC * k.s };

		const float L = p_L0 * (1.f - t) + t * p_L1;
		const float C = t * p_C1;

		const LMSCubes c = lms_cubes(L + C * k.l, L + C * k.m, L + C * k.s, d);

		const ChannelCurve r = channel_curve(c, 4.0767416621f, -3.3077115913f, 0.2309699292f, 1);
		const float u_r = r.f1 / (r.f1 * r.f1 - 0.5f * r.f * r.f2);
		float t_r = -r.f * u_r;

		const ChannelCurve g = channel_curve(c, -1.2684380046f, 2.6097574011f, -0.3413193965f, 1);
		const float u_g = g.f1 / (g.f1 * g.f1 - 0.5f * g.f * g.f2);
		float t_g = -g.f * u_g;

		const ChannelCurve b = channel_curve(c, -0.0041960863f, -0.7034186147f, 1.7076147010f, 1);
		const float u_b = b.f1 / (b.f1 * b.f1 - 0.5f * b.f * b.f2);
		float t_b = -b.f * u_b;

		t_r = u_r >= 0.f ? t_r : FLT_MAX;
		t_g = u_g >= 0.f ? t_g : FLT_MAX;
		t_b = u_b >= 0.f ? t_b : FLT_MAX;

		t += fminf(t_r, fminf(t_g, t_b));
	}

	return t;
}

float toe(float p_x) {
	constexpr float k_1 = 0.206f;
	constexpr float k_2 = 0.03f;
	constexpr float k_3 = (1.f + k_1) / (1.f + k_2);
	return 0.5f * (k_3 * p_x - k_1 + Math::sqrt((k_3 * p_x - k_1) * (k_3 * p_x - k_1) + 4 * k_2 * k_3 * p_x));
}

float toe_inv(float p_x) {
	constexpr float k_1 = 0.206f;
	constexpr float k_2 = 0.03f;
	constexpr float k_3 = (1.f + k_1) / (1.f + k_2);
	return (p_x * p_x + k_1 * p_x) / (k_3 * (p_x + k_2));
}

OkST to_ST(const OkLC &p_cusp) {
	return { p_cusp.C / p_cusp.L, p_cusp.C / (1 - p_cusp.L) };
}

// A smooth estimate of the cusp's location, below the true maximum.
OkST get_ST_mid(float p_a, float p_b) {
	const float S = 0.11516993f + 1.f / (+7.44778970f + 4.15901240f * p_b + p_a * (-2.19557347f + 1.75198401f * p_b + p_a * (-2.13704948f - 10.02301043f * p_b + p_a * (-4.24894561f + 5.38770819f * p_b + 4.69891013f * p_a))));
	const float T = 0.11239642f + 1.f / (+1.61320320f - 0.68124379f * p_b + p_a * (+0.40370612f + 0.90148123f * p_b + p_a * (-0.27087943f + 0.61223990f * p_b + p_a * (+0.00299215f - 0.45399568f * p_b - 0.14661872f * p_a))));
	return { S, T };
}

OkCs get_Cs(float p_L, float p_a, float p_b) {
	const OkLC cusp = find_cusp(p_a, p_b);

	const float C_max = find_gamut_intersection(p_a, p_b, p_L, 1, p_L, cusp);
	const OkST ST_max = to_ST(cusp);

	// Compensates for the curved part of the gamut.
	const float k = C_max / MIN((p_L * ST_max.S), (1 - p_L) * ST_max.T);

	float C_mid;
	{
		const OkST ST_mid = get_ST_mid(p_a, p_b);
		// A soft minimum instead of the sharp triangle.
		const float C_a = p_L * ST_mid.S;
		const float C_b = (1.f - p_L) * ST_mid.T;
		C_mid = 0.9f * k * Math::sqrt(Math::sqrt(1.f / (1.f / (C_a * C_a * C_a * C_a) + 1.f / (C_b * C_b * C_b * C_b))));
	}

	float C_0;
	{
		// The shape is the same for every hue here: rough average values.
		const float C_a = p_L * 0.4f;
		const float C_b = (1.f - p_L) * 0.8f;
		C_0 = Math::sqrt(1.f / (1.f / (C_a * C_a) + 1.f / (C_b * C_b)));
	}

	return { C_0, C_mid, C_max };
}

OkRGB okhsl_to_srgb(float p_h, float p_s, float p_l) {
	if (p_l == 1.0f) {
		return { 1.f, 1.f, 1.f };
	} else if (p_l == 0.f) {
		return { 0.f, 0.f, 0.f };
	}

	const float a_ = Math::cos(2.f * OK_PI * p_h);
	const float b_ = Math::sin(2.f * OK_PI * p_h);
	const float L = toe_inv(p_l);

	const auto [C_0, C_mid, C_max] = get_Cs(L, a_, b_);

	float C, t, k_0, k_1, k_2;
	if (p_s < OKHSL_MID) {
		t = OKHSL_MID_INV * p_s;

		k_1 = OKHSL_MID * C_0;
		k_2 = (1.f - k_1 / C_mid);

		C = t * k_1 / (1.f - k_2 * t);
	} else {
		t = (p_s - OKHSL_MID) / (1 - OKHSL_MID);

		k_0 = C_mid;
		k_1 = (1.f - OKHSL_MID) * C_mid * C_mid * OKHSL_MID_INV * OKHSL_MID_INV / C_0;
		k_2 = (1.f - (k_1) / (C_max - C_mid));

		C = k_0 + t * k_1 / (1.f - k_2 * t);
	}

	const OkRGB rgb = oklab_to_linear_srgb({ L, C * a_, C * b_ });
	return { ok_srgb_encode(rgb.r), ok_srgb_encode(rgb.g), ok_srgb_encode(rgb.b) };
}

void srgb_to_okhsl(const OkRGB &p_rgb, float &r_h, float &r_s, float &r_l) {
	if (p_rgb.r == 0.0f && p_rgb.g == 0.0f && p_rgb.b == 0.0f) {
		r_h = 0.0f;
		r_s = 0.0f;
		r_l = 0.0f;
		return;
	}

	const OkLab lab = linear_srgb_to_oklab({ ok_srgb_decode(p_rgb.r), ok_srgb_decode(p_rgb.g), ok_srgb_decode(p_rgb.b) });

	const float C = Math::sqrt(lab.a * lab.a + lab.b * lab.b);
	const float a_ = lab.a / C;
	const float b_ = lab.b / C;

	const float L = lab.L;
	const float h = 0.5f + 0.5f * Math::atan2(-lab.b, -lab.a) / OK_PI;

	const auto [C_0, C_mid, C_max] = get_Cs(L, a_, b_);

	// The inverse of the interpolation in okhsl_to_srgb.
	float s;
	if (C < C_mid) {
		const float k_1 = OKHSL_MID * C_0;
		const float k_2 = (1.f - k_1 / C_mid);

		const float t = C / (k_1 + k_2 * C);
		s = t * OKHSL_MID;
	} else {
		const float k_0 = C_mid;
		const float k_1 = (1.f - OKHSL_MID) * C_mid * C_mid * OKHSL_MID_INV * OKHSL_MID_INV / C_0;
		const float k_2 = (1.f - (k_1) / (C_max - C_mid));

		const float t = (C - k_0) / (k_1 + k_2 * (C - k_0));
		s = OKHSL_MID + (1.f - OKHSL_MID) * t;
	}

	r_h = h;
	r_s = s;
	r_l = toe(L);
}

OkRGB okhsv_to_srgb(float p_h, float p_s, float p_v) {
	if (p_v == 0.0f) {
		return { 0.f, 0.f, 0.f };
	}

	const float a_ = Math::cos(2.f * OK_PI * p_h);
	const float b_ = Math::sin(2.f * OK_PI * p_h);

	const OkLC cusp = find_cusp(a_, b_);
	const OkST ST_max = to_ST(cusp);
	const float S_max = ST_max.S;
	const float T_max = ST_max.T;
	const float S_0 = 0.5f;
	const float k = 1 - S_0 / S_max;

	// L and C as if the gamut were a perfect triangle, at v = 1.
	const float L_v = 1 - p_s * S_0 / (S_0 + T_max - T_max * k * p_s);
	const float C_v = p_s * T_max * S_0 / (S_0 + T_max - T_max * k * p_s);

	float L = p_v * L_v;
	float C = p_v * C_v;

	// Compensates for the toe and the curved top of the triangle.
	const float L_vt = toe_inv(L_v);
	const float C_vt = C_v * L_vt / L_v;

	const float L_new = toe_inv(L);
	C = C * L_new / L;
	L = L_new;

	const OkRGB rgb_scale = oklab_to_linear_srgb({ L_vt, a_ * C_vt, b_ * C_vt });
	const float scale_L = cbrtf(1.f / MAX(MAX(rgb_scale.r, rgb_scale.g), MAX(rgb_scale.b, 0.f)));

	L = L * scale_L;
	C = C * scale_L;

	const OkRGB rgb = oklab_to_linear_srgb({ L, C * a_, C * b_ });
	return { ok_srgb_encode(rgb.r), ok_srgb_encode(rgb.g), ok_srgb_encode(rgb.b) };
}

// An OK model result: every channel, alpha included, clamped to [0, 1].
Color clamped_ok_color(const OkRGB &p_rgb, float p_alpha) {
	return Color(CLAMP(p_rgb.r, 0.0f, 1.0f), CLAMP(p_rgb.g, 0.0f, 1.0f), CLAMP(p_rgb.b, 0.0f, 1.0f), CLAMP(p_alpha, 0.0f, 1.0f));
}

// A component of the OK HSL form clamped to [0, 1]; NaN reads as 0.
float clamped_ok_component(float p_value) {
	if (Math::is_nan(p_value)) {
		return 0.0f;
	}
	return CLAMP(p_value, 0.0f, 1.0f);
}

} // namespace

float Color::get_ok_hsl_h() const {
	float h, s, l;
	srgb_to_okhsl({ r, g, b }, h, s, l);
	return clamped_ok_component(h);
}

float Color::get_ok_hsl_s() const {
	float h, s, l;
	srgb_to_okhsl({ r, g, b }, h, s, l);
	return clamped_ok_component(s);
}

float Color::get_ok_hsl_l() const {
	float h, s, l;
	srgb_to_okhsl({ r, g, b }, h, s, l);
	return clamped_ok_component(l);
}

void Color::set_ok_hsl(float p_h, float p_s, float p_l, float p_alpha) {
	*this = from_ok_hsl(p_h, p_s, p_l, p_alpha);
}

Color Color::from_ok_hsl(float p_h, float p_s, float p_l, float p_alpha) {
	return clamped_ok_color(okhsl_to_srgb(p_h, p_s, p_l), p_alpha);
}

Color Color::from_ok_hsv(float p_h, float p_s, float p_v, float p_alpha) {
	return clamped_ok_color(okhsv_to_srgb(p_h, p_s, p_v), p_alpha);
}
