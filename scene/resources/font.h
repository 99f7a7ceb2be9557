#pragma once

// The base of every font resource: what a canvas item needs to draw text
// with it.
//
// What exists so far: the drawing operations, as virtual operations that a
// font class overrides. The base has no glyph source yet (fallback chains,
// the shaped-text caches and the text-server binding come with the font
// classes), so its drawing operations report that and draw nothing.

#include "core/io/resource.h"
#include "core/math/color.h"
#include "core/math/math_defs.h"
#include "core/math/vector2.h"
#include "core/object/type_info.h"
#include "servers/text/text_server.h"

class Font : public Resource {
	OVCLASS(Font, Resource);

public:
	static constexpr int64_t DEFAULT_JUSTIFICATION = TextServer::JUSTIFICATION_KASHIDA | TextServer::JUSTIFICATION_WORD_BOUND;
	static constexpr int64_t DEFAULT_BREAK = TextServer::BREAK_MANDATORY | TextServer::BREAK_WORD_BOUND;

	// One line of text, its baseline at p_pos.
	virtual void draw_string(RID p_canvas_item, const Vector2 &p_pos, const String &p_text, HorizontalAlignment p_alignment = HORIZONTAL_ALIGNMENT_LEFT, float p_width = -1, int p_font_size = 16, const Color &p_modulate = Color(1, 1, 1, 1), BitField<TextServer::JustificationFlag> p_jst_flags = DEFAULT_JUSTIFICATION, TextServer::Direction p_direction = TextServer::DIRECTION_AUTO, TextServer::Orientation p_orientation = TextServer::ORIENTATION_HORIZONTAL, float p_oversampling = 0.0) const;
	// Text broken into at most p_max_lines lines (-1: no limit).
	virtual void draw_multiline_string(RID p_canvas_item, const Vector2 &p_pos, const String &p_text, HorizontalAlignment p_alignment = HORIZONTAL_ALIGNMENT_LEFT, float p_width = -1, int p_font_size = 16, int p_max_lines = -1, const Color &p_modulate = Color(1, 1, 1, 1), BitField<TextServer::LineBreakFlag> p_brk_flags = DEFAULT_BREAK, BitField<TextServer::JustificationFlag> p_jst_flags = DEFAULT_JUSTIFICATION, TextServer::Direction p_direction = TextServer::DIRECTION_AUTO, TextServer::Orientation p_orientation = TextServer::ORIENTATION_HORIZONTAL, float p_oversampling = 0.0) const;
	virtual void draw_string_outline(RID p_canvas_item, const Vector2 &p_pos, const String &p_text, HorizontalAlignment p_alignment = HORIZONTAL_ALIGNMENT_LEFT, float p_width = -1, int p_font_size = 16, int p_size = 1, const Color &p_modulate = Color(1, 1, 1, 1), BitField<TextServer::JustificationFlag> p_jst_flags = DEFAULT_JUSTIFICATION, TextServer::Direction p_direction = TextServer::DIRECTION_AUTO, TextServer::Orientation p_orientation = TextServer::ORIENTATION_HORIZONTAL, float p_oversampling = 0.0) const;
	virtual void draw_multiline_string_outline(RID p_canvas_item, const Vector2 &p_pos, const String &p_text, HorizontalAlignment p_alignment = HORIZONTAL_ALIGNMENT_LEFT, float p_width = -1, int p_font_size = 16, int p_max_lines = -1, int p_size = 1, const Color &p_modulate = Color(1, 1, 1, 1), BitField<TextServer::LineBreakFlag> p_brk_flags = DEFAULT_BREAK, BitField<TextServer::JustificationFlag> p_jst_flags = DEFAULT_JUSTIFICATION, TextServer::Direction p_direction = TextServer::DIRECTION_AUTO, TextServer::Orientation p_orientation = TextServer::ORIENTATION_HORIZONTAL, float p_oversampling = 0.0) const;
	// One character, given as a code point.
	virtual void draw_char(RID p_canvas_item, const Vector2 &p_pos, char32_t p_char, int p_font_size, const Color &p_modulate = Color(1, 1, 1, 1), float p_oversampling = 0.0) const;
	virtual void draw_char_outline(RID p_canvas_item, const Vector2 &p_pos, char32_t p_char, int p_font_size, int p_size = -1, const Color &p_modulate = Color(1, 1, 1, 1), float p_oversampling = 0.0) const;
};
