#include "servers/text/text_server.h"

#include "core/config/project_settings.h"
#include "core/object/class_db.h"
#include "core/string/translation_server.h"

#include "servers/text/text_server_letters.gen.inc"

void register_text_server_native_structs() {
	ClassDB::register_native_struct("Glyph", "int start = -1;int end = -1;uint8_t count = 0;uint8_t repeat = 1;uint16_t flags = 0;float x_off = 0.f;float y_off = 0.f;float advance = 0.f;RID font_rid;int font_size = 0;int32_t index = 0", sizeof(Glyph));
	ClassDB::register_native_struct("CaretInfo", "Rect2 leading_caret;Rect2 trailing_caret;TextServer::Direction leading_direction;TextServer::Direction trailing_direction", sizeof(CaretInfo));
}

/* construction */

TextServer::TextServer() {
	_GLOBAL_DEF(PropertyInfo(Variant::INT, "gui/theme/default_font_antialiasing", PROPERTY_HINT_ENUM, "None,Grayscale,LCD Subpixel", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_RESTART_IF_CHANGED), 1, true);
	_GLOBAL_DEF(PropertyInfo(Variant::INT, "gui/theme/default_font_hinting", PROPERTY_HINT_ENUM, "None,Light,Normal", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_RESTART_IF_CHANGED), 1, true);
	_GLOBAL_DEF(PropertyInfo(Variant::INT, "gui/theme/default_font_subpixel_positioning", PROPERTY_HINT_ENUM, "Disabled,Auto,One Half of a Pixel,One Quarter of a Pixel", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_RESTART_IF_CHANGED), 1, true);
	_GLOBAL_DEF("gui/theme/default_font_multichannel_signed_distance_field", false, true);
	_GLOBAL_DEF("gui/theme/default_font_generate_mipmaps", false, true);
	_GLOBAL_DEF(PropertyInfo(Variant::INT, "gui/theme/lcd_subpixel_layout", PROPERTY_HINT_ENUM, "Disabled,Horizontal RGB,Horizontal BGR,Vertical RGB,Vertical BGR"), 1);
	_GLOBAL_DEF("internationalization/locale/include_text_server_data", false, false, false, true);
	_GLOBAL_DEF(PropertyInfo(Variant::INT, "internationalization/locale/line_breaking_strictness", PROPERTY_HINT_ENUM, "Auto,Loose,Normal,Strict"), 0, false, false, true);

	_init_diacritics_map();
}

TextServer::~TextServer() {
}

/* trivial base behaviours */

bool TextServer::is_locale_using_support_data(const String &p_locale) const {
	return false;
}

Dictionary TextServer::font_get_ot_name_strings(const RID &p_font_rid) const {
	return Dictionary();
}

void TextServer::font_clear_system_fallback_cache() {
}

double TextServer::font_get_global_oversampling() const {
	return 1.0;
}

void TextServer::font_set_global_oversampling(double p_oversampling) {
}

void TextServer::reference_oversampling_level(double p_oversampling) {
}

void TextServer::unreference_oversampling_level(double p_oversampling) {
}

int64_t TextServer::is_confusable(const String &p_string, const PackedStringArray &p_dict) const {
	return -1;
}

bool TextServer::spoof_check(const String &p_string) const {
	return false;
}

void TextServer::cleanup() {
}

/* feature tags */

int64_t TextServer::name_to_tag(const String &p_name) const {
	const CharString name = p_name.replace("custom_", "").ascii();
	if (name.length() == 0) {
		return 0;
	}
	uint8_t bytes[4] = { ' ', ' ', ' ', ' ' };
	for (int i = 0; i < 4 && i < name.length(); i++) {
		bytes[i] = (uint8_t)name[i];
	}
	const uint32_t tag = ((uint32_t)bytes[0] << 24) | ((uint32_t)bytes[1] << 16) | ((uint32_t)bytes[2] << 8) | (uint32_t)bytes[3];
	return (int64_t)(int32_t)tag;
}

String TextServer::tag_to_name(int64_t p_tag) const {
	char name[5] = {
		(char)((p_tag >> 24) & 0xFF),
		(char)((p_tag >> 16) & 0xFF),
		(char)((p_tag >> 8) & 0xFF),
		(char)(p_tag & 0xFF),
		0,
	};
	return "custom_" + String::latin1(name);
}

/* numbers and strings */

// The language of the number operations: the argument, or the tool locale.
static StringName _number_language(const String &p_language) {
	if (!p_language.is_empty()) {
		return StringName(p_language);
	}
	TranslationServer *ts = TranslationServer::get_singleton();
	ERR_FAIL_NULL_V(ts, StringName());
	return StringName(ts->get_tool_locale());
}

String TextServer::format_number(const String &p_string, const String &p_language) const {
	return TranslationServer::format_number(p_string, _number_language(p_language));
}

String TextServer::parse_number(const String &p_string, const String &p_language) const {
	return TranslationServer::parse_number(p_string, _number_language(p_language));
}

String TextServer::percent_sign(const String &p_language) const {
	return TranslationServer::get_percent_sign(_number_language(p_language));
}

String TextServer::strip_diacritics(const String &p_string) const {
	String result;
	const int length = p_string.length();
	for (int i = 0; i < length; i++) {
		const char32_t c = p_string[i];
		if (c >= 0x02B0 && c <= 0x036F) {
			continue;
		}
		const char32_t *plain = diacritics_map.getptr(c);
		result += plain != nullptr ? *plain : c;
	}
	return result;
}

bool TextServer::is_valid_identifier(const String &p_string) const {
	return p_string.is_valid_unicode_identifier();
}

bool TextServer::is_valid_letter(uint64_t p_unicode) const {
	int low = 0;
	int high = TEXT_SERVER_LETTERS_SIZE - 1;
	while (low <= high) {
		const int middle = low + (high - low) / 2;
		if (p_unicode < text_server_letters[middle][0]) {
			high = middle - 1;
		} else if (p_unicode > text_server_letters[middle][1]) {
			low = middle + 1;
		} else {
			return true;
		}
	}
	return false;
}

BitField<TextServer::TextOverrunFlag> TextServer::overrun_behavior_to_flags(OverrunBehavior p_behavior) {
	switch (p_behavior) {
		case OVERRUN_TRIM_CHAR:
			return OVERRUN_TRIM;
		case OVERRUN_TRIM_WORD:
			return OVERRUN_TRIM | OVERRUN_TRIM_WORD_ONLY;
		case OVERRUN_TRIM_ELLIPSIS:
			return OVERRUN_TRIM | OVERRUN_ADD_ELLIPSIS;
		case OVERRUN_TRIM_WORD_ELLIPSIS:
			return OVERRUN_TRIM | OVERRUN_TRIM_WORD_ONLY | OVERRUN_ADD_ELLIPSIS;
		case OVERRUN_TRIM_ELLIPSIS_FORCE:
			return OVERRUN_TRIM | OVERRUN_ADD_ELLIPSIS | OVERRUN_SHORT_STRING_ELLIPSIS;
		case OVERRUN_TRIM_WORD_ELLIPSIS_FORCE:
			return OVERRUN_TRIM | OVERRUN_TRIM_WORD_ONLY | OVERRUN_ADD_ELLIPSIS | OVERRUN_SHORT_STRING_ELLIPSIS;
		default:
			return OVERRUN_NO_TRIM;
	}
}

/* shaped text */

bool TextServer::shaped_text_has_visible_chars(const RID &p_shaped) const {
	const int64_t count = shaped_text_get_glyph_count(p_shaped);
	if (count <= 0) {
		return false;
	}
	const Glyph *glyphs = shaped_text_get_glyphs(p_shaped);
	if (glyphs == nullptr) {
		return false;
	}
	for (int64_t i = 0; i < count; i++) {
		if (glyphs[i].index != 0 && (glyphs[i].flags & GRAPHEME_IS_VIRTUAL) != GRAPHEME_IS_VIRTUAL) {
			return true;
		}
	}
	return false;
}

/* script forms */

// One dictionary per glyph, its keys in a fixed order.
static TypedArray<Dictionary> _glyphs_to_dictionaries(const Glyph *p_glyphs, int64_t p_count) {
	TypedArray<Dictionary> result;
	if (p_count < 1 || p_glyphs == nullptr) {
		return result;
	}
	for (int64_t i = 0; i < p_count; i++) {
		const Glyph &glyph = p_glyphs[i];
		Dictionary entry;
		entry["start"] = glyph.start;
		entry["end"] = glyph.end;
		entry["repeat"] = glyph.repeat;
		entry["count"] = glyph.count;
		entry["flags"] = glyph.flags;
		entry["offset"] = Vector2(glyph.x_off, glyph.y_off);
		entry["advance"] = glyph.advance;
		entry["font_rid"] = glyph.font_rid;
		entry["font_size"] = glyph.font_size;
		entry["index"] = glyph.index;
		result.push_back(entry);
	}
	return result;
}

TypedArray<Dictionary> TextServer::_shaped_text_get_glyphs_wrapper(const RID &p_shaped) const {
	const Glyph *glyphs = shaped_text_get_glyphs(p_shaped);
	const int64_t count = shaped_text_get_glyph_count(p_shaped);
	return _glyphs_to_dictionaries(glyphs, count);
}

TypedArray<Dictionary> TextServer::_shaped_text_sort_logical_wrapper(const RID &p_shaped) {
	const Glyph *glyphs = shaped_text_sort_logical(p_shaped);
	const int64_t count = shaped_text_get_glyph_count(p_shaped);
	return _glyphs_to_dictionaries(glyphs, count);
}

TypedArray<Dictionary> TextServer::_shaped_text_get_ellipsis_glyphs_wrapper(const RID &p_shaped) const {
	const Glyph *glyphs = shaped_text_get_ellipsis_glyphs(p_shaped);
	const int64_t count = shaped_text_get_ellipsis_glyph_count(p_shaped);
	return _glyphs_to_dictionaries(glyphs, count);
}

Dictionary TextServer::_shaped_text_get_carets_wrapper(const RID &p_shaped, int64_t p_position) const {
	const CaretInfo caret = shaped_text_get_carets(p_shaped, p_position);
	Dictionary result;
	result["leading_rect"] = caret.leading_caret;
	result["leading_direction"] = caret.leading_direction;
	result["trailing_rect"] = caret.trailing_caret;
	result["trailing_direction"] = caret.trailing_direction;
	return result;
}

/* earlier argument lists */

void TextServer::_font_draw_glyph_bind_compat(const RID &p_font_rid, const RID &p_canvas, int64_t p_size, const Vector2 &p_pos, int64_t p_index, const Color &p_color) const {
	font_draw_glyph(p_font_rid, p_canvas, p_size, p_pos, p_index, p_color, 0.0f);
}

void TextServer::_font_draw_glyph_outline_bind_compat(const RID &p_font_rid, const RID &p_canvas, int64_t p_size, int64_t p_outline_size, const Vector2 &p_pos, int64_t p_index, const Color &p_color) const {
	font_draw_glyph_outline(p_font_rid, p_canvas, p_size, p_outline_size, p_pos, p_index, p_color, 0.0f);
}

void TextServer::_shaped_text_draw_bind_compat(const RID &p_shaped, const RID &p_canvas, const Vector2 &p_pos, double p_clip_l, double p_clip_r, const Color &p_color) const {
	shaped_text_draw(p_shaped, p_canvas, p_pos, p_clip_l, p_clip_r, p_color, 0.0f);
}

void TextServer::_shaped_text_draw_outline_bind_compat(const RID &p_shaped, const RID &p_canvas, const Vector2 &p_pos, double p_clip_l, double p_clip_r, int64_t p_outline_size, const Color &p_color) const {
	shaped_text_draw_outline(p_shaped, p_canvas, p_pos, p_clip_l, p_clip_r, p_outline_size, p_color, 0.0f);
}

PackedInt32Array TextServer::_shaped_text_get_word_breaks_bind_compat(const RID &p_shaped, BitField<GraphemeFlag> p_grapheme_flags) const {
	return shaped_text_get_word_breaks(p_shaped, p_grapheme_flags, 0);
}
