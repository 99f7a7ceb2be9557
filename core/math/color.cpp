#include "core/math/color.h"

#include "core/error/error_macros.h"
#include "core/string/ustring.h"

#include <algorithm>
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
