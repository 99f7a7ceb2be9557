// Base behaviours of TextServer that are not built yet. Each body reports
// that it is missing and answers the neutral value of its result; a source
// that builds one of them removes its body from this file.

#include "servers/text/text_server.h"

#define TS_PENDING(m_ret, m_name, m_const, m_params, m_neutral)                  \
	auto TextServer::m_name(OP_DEF_PARAMS(m_params)) OP_CONST_##m_const -> m_ret { \
		ERR_FAIL_V_MSG(m_neutral, "The base behaviour of " #m_name " is not built yet."); \
	}
#define TS_PENDING_VOID(m_name, m_const, m_params)                                 \
	auto TextServer::m_name(OP_DEF_PARAMS(m_params)) OP_CONST_##m_const -> void { \
		ERR_FAIL_MSG("The base behaviour of " #m_name " is not built yet.");      \
	}

// Line and word breaking.
TS_PENDING(PackedInt32Array, shaped_text_get_line_breaks_adv, CONST, ((const RID &, p_shaped), (const PackedFloat32Array &, p_width), (int64_t, p_start), (bool, p_once), (BitField<LineBreakFlag>, p_break_flags)), PackedInt32Array())
TS_PENDING(PackedInt32Array, shaped_text_get_line_breaks, CONST, ((const RID &, p_shaped), (double, p_width), (int64_t, p_start), (BitField<LineBreakFlag>, p_break_flags)), PackedInt32Array())
TS_PENDING(PackedInt32Array, shaped_text_get_word_breaks, CONST, ((const RID &, p_shaped), (BitField<GraphemeFlag>, p_grapheme_flags), (BitField<GraphemeFlag>, p_skip_grapheme_flags)), PackedInt32Array())

// Carets, selection, hit testing, navigation and character breaks.
TS_PENDING(TextServer::Direction, shaped_text_get_dominant_direction_in_range, CONST, ((const RID &, p_shaped), (int64_t, p_start), (int64_t, p_end)), DIRECTION_AUTO)
TS_PENDING(CaretInfo, shaped_text_get_carets, CONST, ((const RID &, p_shaped), (int64_t, p_position)), CaretInfo())
TS_PENDING(PackedVector2Array, shaped_text_get_selection, CONST, ((const RID &, p_shaped), (int64_t, p_start), (int64_t, p_end)), PackedVector2Array())
TS_PENDING(int64_t, shaped_text_hit_test_grapheme, CONST, ((const RID &, p_shaped), (double, p_coords)), -1)
TS_PENDING(int64_t, shaped_text_hit_test_position, CONST, ((const RID &, p_shaped), (double, p_coords)), -1)
TS_PENDING(Vector2, shaped_text_get_grapheme_bounds, CONST, ((const RID &, p_shaped), (int64_t, p_pos)), Vector2())
TS_PENDING(int64_t, shaped_text_next_grapheme_pos, CONST, ((const RID &, p_shaped), (int64_t, p_pos)), p_pos)
TS_PENDING(int64_t, shaped_text_prev_grapheme_pos, CONST, ((const RID &, p_shaped), (int64_t, p_pos)), p_pos)
TS_PENDING(int64_t, shaped_text_next_character_pos, CONST, ((const RID &, p_shaped), (int64_t, p_pos)), p_pos)
TS_PENDING(int64_t, shaped_text_prev_character_pos, CONST, ((const RID &, p_shaped), (int64_t, p_pos)), p_pos)
TS_PENDING(int64_t, shaped_text_closest_character_pos, CONST, ((const RID &, p_shaped), (int64_t, p_pos)), p_pos)
TS_PENDING(PackedInt32Array, string_get_character_breaks, CONST, ((const String &, p_string), (const String &, p_language)), PackedInt32Array())

// Drawing of shaped text and hex code boxes.
TS_PENDING_VOID(shaped_text_draw, CONST, ((const RID &, p_shaped), (const RID &, p_canvas), (const Vector2 &, p_pos), (double, p_clip_l), (double, p_clip_r), (const Color &, p_color), (float, p_oversampling)))
TS_PENDING_VOID(shaped_text_draw_outline, CONST, ((const RID &, p_shaped), (const RID &, p_canvas), (const Vector2 &, p_pos), (double, p_clip_l), (double, p_clip_r), (int64_t, p_outline_size), (const Color &, p_color), (float, p_oversampling)))
TS_PENDING(Vector2, get_hex_code_box_size, CONST, ((int64_t, p_size), (int64_t, p_index)), Vector2())
TS_PENDING_VOID(draw_hex_code_box, CONST, ((const RID &, p_canvas), (int64_t, p_size), (const Vector2 &, p_pos), (int64_t, p_index), (const Color &, p_color)))

// Structured text.
TS_PENDING(TypedArray<Vector3i>, parse_structured_text, CONST, ((StructuredTextParser, p_parser_type), (const Array &, p_args), (const String &, p_text)), TypedArray<Vector3i>())

