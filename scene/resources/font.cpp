#include "scene/resources/font.h"

#include "core/error/error_macros.h"

// The base has no glyph source to draw from yet; the font classes that have
// one override these.
#define FONT_DRAWING_MISSING ERR_FAIL_MSG("This font cannot draw: text drawing of the font classes is not built yet.")

void Font::draw_string(RID p_canvas_item, const Vector2 &p_pos, const String &p_text, HorizontalAlignment p_alignment, float p_width, int p_font_size, const Color &p_modulate, BitField<TextServer::JustificationFlag> p_jst_flags, TextServer::Direction p_direction, TextServer::Orientation p_orientation, float p_oversampling) const {
	FONT_DRAWING_MISSING;
}

void Font::draw_multiline_string(RID p_canvas_item, const Vector2 &p_pos, const String &p_text, HorizontalAlignment p_alignment, float p_width, int p_font_size, int p_max_lines, const Color &p_modulate, BitField<TextServer::LineBreakFlag> p_brk_flags, BitField<TextServer::JustificationFlag> p_jst_flags, TextServer::Direction p_direction, TextServer::Orientation p_orientation, float p_oversampling) const {
	FONT_DRAWING_MISSING;
}

void Font::draw_string_outline(RID p_canvas_item, const Vector2 &p_pos, const String &p_text, HorizontalAlignment p_alignment, float p_width, int p_font_size, int p_size, const Color &p_modulate, BitField<TextServer::JustificationFlag> p_jst_flags, TextServer::Direction p_direction, TextServer::Orientation p_orientation, float p_oversampling) const {
	FONT_DRAWING_MISSING;
}

void Font::draw_multiline_string_outline(RID p_canvas_item, const Vector2 &p_pos, const String &p_text, HorizontalAlignment p_alignment, float p_width, int p_font_size, int p_max_lines, int p_size, const Color &p_modulate, BitField<TextServer::LineBreakFlag> p_brk_flags, BitField<TextServer::JustificationFlag> p_jst_flags, TextServer::Direction p_direction, TextServer::Orientation p_orientation, float p_oversampling) const {
	FONT_DRAWING_MISSING;
}

void Font::draw_char(RID p_canvas_item, const Vector2 &p_pos, char32_t p_char, int p_font_size, const Color &p_modulate, float p_oversampling) const {
	FONT_DRAWING_MISSING;
}

void Font::draw_char_outline(RID p_canvas_item, const Vector2 &p_pos, char32_t p_char, int p_font_size, int p_size, const Color &p_modulate, float p_oversampling) const {
	FONT_DRAWING_MISSING;
}
