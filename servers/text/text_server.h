#pragma once

// The text server interface: fonts and shaped text buffers behind RID
// handles, layout, carets, hit tests, drawing and locale-aware string
// services. Concrete servers derive from TextServer (usually through
// TextServerExtension) and are registered with TextServerManager.
//
// The virtual operations are kept once, in text_server_ops.inc; the
// interface, the bindings, the extension wrappers, the do-nothing server and
// the tests' recording double are expanded from it.

#include "core/io/image.h"
#include "core/math/color.h"
#include "core/math/rect2.h"
#include "core/math/transform_2d.h"
#include "core/math/vector2.h"
#include "core/math/vector2i.h"
#include "core/math/vector3i.h"
#include "core/object/ref_counted.h"
#include "core/templates/hash_map.h"
#include "core/templates/rid.h"
#include "core/variant/dictionary.h"
#include "core/variant/typed_array.h"
#include "core/variant/variant.h"
#include "servers/server_op_table.h"

struct Glyph;
struct CaretInfo;

class TextServer : public RefCounted {
	OVCLASS(TextServer, RefCounted);

public:
	enum FontAntialiasing : int {
		FONT_ANTIALIASING_NONE,
		FONT_ANTIALIASING_GRAY,
		FONT_ANTIALIASING_LCD,
	};

	enum FontLCDSubpixelLayout : int {
		FONT_LCD_SUBPIXEL_LAYOUT_NONE,
		FONT_LCD_SUBPIXEL_LAYOUT_HRGB,
		FONT_LCD_SUBPIXEL_LAYOUT_HBGR,
		FONT_LCD_SUBPIXEL_LAYOUT_VRGB,
		FONT_LCD_SUBPIXEL_LAYOUT_VBGR,
		FONT_LCD_SUBPIXEL_LAYOUT_MAX,
	};

	enum Direction : int32_t {
		DIRECTION_AUTO,
		DIRECTION_LTR,
		DIRECTION_RTL,
		DIRECTION_INHERITED,
	};

	enum Orientation : int {
		ORIENTATION_HORIZONTAL,
		ORIENTATION_VERTICAL,
	};

	enum JustificationFlag : int {
		JUSTIFICATION_NONE = 0,
		JUSTIFICATION_KASHIDA = 1 << 0,
		JUSTIFICATION_WORD_BOUND = 1 << 1,
		JUSTIFICATION_TRIM_EDGE_SPACES = 1 << 2,
		JUSTIFICATION_AFTER_LAST_TAB = 1 << 3,
		JUSTIFICATION_CONSTRAIN_ELLIPSIS = 1 << 4,
		JUSTIFICATION_SKIP_LAST_LINE = 1 << 5,
		JUSTIFICATION_SKIP_LAST_LINE_WITH_VISIBLE_CHARS = 1 << 6,
		JUSTIFICATION_DO_NOT_SKIP_SINGLE_LINE = 1 << 7,
	};

	enum AutowrapMode : int {
		AUTOWRAP_OFF,
		AUTOWRAP_ARBITRARY,
		AUTOWRAP_WORD,
		AUTOWRAP_WORD_SMART,
	};

	enum LineBreakFlag : int {
		BREAK_NONE = 0,
		BREAK_MANDATORY = 1 << 0,
		BREAK_WORD_BOUND = 1 << 1,
		BREAK_GRAPHEME_BOUND = 1 << 2,
		BREAK_ADAPTIVE = 1 << 3,
		BREAK_TRIM_EDGE_SPACES = 1 << 4,
		BREAK_TRIM_INDENT = 1 << 5,
		BREAK_TRIM_START_EDGE_SPACES = 1 << 6,
		BREAK_TRIM_END_EDGE_SPACES = 1 << 7,
	};

	enum VisibleCharactersBehavior : int {
		VC_CHARS_BEFORE_SHAPING,
		VC_CHARS_AFTER_SHAPING,
		VC_GLYPHS_AUTO,
		VC_GLYPHS_LTR,
		VC_GLYPHS_RTL,
	};

	enum OverrunBehavior : int {
		OVERRUN_NO_TRIMMING,
		OVERRUN_TRIM_CHAR,
		OVERRUN_TRIM_WORD,
		OVERRUN_TRIM_ELLIPSIS,
		OVERRUN_TRIM_WORD_ELLIPSIS,
		OVERRUN_TRIM_ELLIPSIS_FORCE,
		OVERRUN_TRIM_WORD_ELLIPSIS_FORCE,
	};

	enum TextOverrunFlag : int {
		OVERRUN_NO_TRIM = 0,
		OVERRUN_TRIM = 1 << 0,
		OVERRUN_TRIM_WORD_ONLY = 1 << 1,
		OVERRUN_ADD_ELLIPSIS = 1 << 2,
		OVERRUN_ENFORCE_ELLIPSIS = 1 << 3,
		OVERRUN_JUSTIFICATION_AWARE = 1 << 4,
		OVERRUN_SHORT_STRING_ELLIPSIS = 1 << 5,
	};

	enum GraphemeFlag : int {
		GRAPHEME_IS_VALID = 1 << 0,
		GRAPHEME_IS_RTL = 1 << 1,
		GRAPHEME_IS_VIRTUAL = 1 << 2,
		GRAPHEME_IS_SPACE = 1 << 3,
		GRAPHEME_IS_BREAK_HARD = 1 << 4,
		GRAPHEME_IS_BREAK_SOFT = 1 << 5,
		GRAPHEME_IS_TAB = 1 << 6,
		GRAPHEME_IS_ELONGATION = 1 << 7,
		GRAPHEME_IS_PUNCTUATION = 1 << 8,
		GRAPHEME_IS_UNDERSCORE = 1 << 9,
		GRAPHEME_IS_CONNECTED = 1 << 10,
		GRAPHEME_IS_SAFE_TO_INSERT_TATWEEL = 1 << 11,
		GRAPHEME_IS_EMBEDDED_OBJECT = 1 << 12,
		GRAPHEME_IS_SOFT_HYPHEN = 1 << 13,
	};

	enum Hinting : int {
		HINTING_NONE,
		HINTING_LIGHT,
		HINTING_NORMAL,
	};

	enum SubpixelPositioning : int {
		SUBPIXEL_POSITIONING_DISABLED,
		SUBPIXEL_POSITIONING_AUTO,
		SUBPIXEL_POSITIONING_ONE_HALF,
		SUBPIXEL_POSITIONING_ONE_QUARTER,
		SUBPIXEL_POSITIONING_ONE_HALF_MAX_SIZE = 20,
		SUBPIXEL_POSITIONING_ONE_QUARTER_MAX_SIZE = 16,
	};

	enum Feature : int {
		FEATURE_SIMPLE_LAYOUT = 1 << 0,
		FEATURE_BIDI_LAYOUT = 1 << 1,
		FEATURE_VERTICAL_LAYOUT = 1 << 2,
		FEATURE_SHAPING = 1 << 3,
		FEATURE_KASHIDA_JUSTIFICATION = 1 << 4,
		FEATURE_BREAK_ITERATORS = 1 << 5,
		FEATURE_FONT_BITMAP = 1 << 6,
		FEATURE_FONT_DYNAMIC = 1 << 7,
		FEATURE_FONT_MSDF = 1 << 8,
		FEATURE_FONT_SYSTEM = 1 << 9,
		FEATURE_FONT_VARIABLE = 1 << 10,
		FEATURE_CONTEXT_SENSITIVE_CASE_CONVERSION = 1 << 11,
		FEATURE_USE_SUPPORT_DATA = 1 << 12,
		FEATURE_UNICODE_IDENTIFIERS = 1 << 13,
		FEATURE_UNICODE_SECURITY = 1 << 14,
	};

	enum ContourPointTag : int {
		CONTOUR_CURVE_TAG_ON = 0x01,
		CONTOUR_CURVE_TAG_OFF_CONIC = 0x00,
		CONTOUR_CURVE_TAG_OFF_CUBIC = 0x02,
	};

	enum SpacingType : int {
		SPACING_GLYPH,
		SPACING_SPACE,
		SPACING_TOP,
		SPACING_BOTTOM,
		SPACING_MAX,
	};

	enum FontStyle : int {
		FONT_BOLD = 1 << 0,
		FONT_ITALIC = 1 << 1,
		FONT_FIXED_WIDTH = 1 << 2,
	};

	enum StructuredTextParser : int {
		STRUCTURED_TEXT_DEFAULT,
		STRUCTURED_TEXT_URI,
		STRUCTURED_TEXT_FILE,
		STRUCTURED_TEXT_EMAIL,
		STRUCTURED_TEXT_LIST,
		STRUCTURED_TEXT_OVSCRIPT,
		STRUCTURED_TEXT_CUSTOM,
	};

	enum FixedSizeScaleMode : int {
		FIXED_SIZE_SCALE_DISABLE,
		FIXED_SIZE_SCALE_INTEGER_ONLY,
		FIXED_SIZE_SCALE_ENABLED,
	};

protected:
	// Plain letter of each decorated letter, for the base strip_diacritics.
	HashMap<char32_t, char32_t> diacritics_map;
	void _init_diacritics_map();

	static void _bind_methods();

public:
	// The virtual operations, in slot order.
#define TS_PURE_ABSTRACT(...) = 0
#define TS_PURE_BASE(...)
#define TS_OP(m_ret, m_name, m_const, m_params, m_base, m_dummy, m_neutral, m_bind) \
	virtual m_ret m_name(OP_DECL_PARAMS(m_params)) OP_CONST_##m_const OP_INVOKE(TS_PURE_, m_base);
#include "servers/text/text_server_ops.inc"
#undef TS_OP
#undef TS_PURE_ABSTRACT
#undef TS_PURE_BASE

	// Script forms of the operations whose native result is a glyph pointer
	// or a caret record, bound under the operations' names.
	TypedArray<Dictionary> _shaped_text_get_glyphs_wrapper(const RID &p_shaped) const;
	TypedArray<Dictionary> _shaped_text_sort_logical_wrapper(const RID &p_shaped);
	TypedArray<Dictionary> _shaped_text_get_ellipsis_glyphs_wrapper(const RID &p_shaped) const;
	Dictionary _shaped_text_get_carets_wrapper(const RID &p_shaped, int64_t p_position) const;

	// Earlier argument lists, kept callable under the same names.
	void _font_draw_glyph_bind_compat(const RID &p_font_rid, const RID &p_canvas, int64_t p_size, const Vector2 &p_pos, int64_t p_index, const Color &p_color = Color(1, 1, 1, 1)) const;
	void _font_draw_glyph_outline_bind_compat(const RID &p_font_rid, const RID &p_canvas, int64_t p_size, int64_t p_outline_size, const Vector2 &p_pos, int64_t p_index, const Color &p_color = Color(1, 1, 1, 1)) const;
	void _shaped_text_draw_bind_compat(const RID &p_shaped, const RID &p_canvas, const Vector2 &p_pos, double p_clip_l = -1, double p_clip_r = -1, const Color &p_color = Color(1, 1, 1, 1)) const;
	void _shaped_text_draw_outline_bind_compat(const RID &p_shaped, const RID &p_canvas, const Vector2 &p_pos, double p_clip_l = -1, double p_clip_r = -1, int64_t p_outline_size = 1, const Color &p_color = Color(1, 1, 1, 1)) const;
	PackedInt32Array _shaped_text_get_word_breaks_bind_compat(const RID &p_shaped, BitField<GraphemeFlag> p_grapheme_flags = GRAPHEME_IS_SPACE | GRAPHEME_IS_PUNCTUATION) const;

	// Whether some glyph shows something: a glyph index other than 0 and not
	// virtual.
	bool shaped_text_has_visible_chars(const RID &p_shaped) const;

	// The BiDi override ranges of a text of the given structured kind.
	TypedArray<Vector3i> parse_structured_text(StructuredTextParser p_parser_type, const Array &p_args, const String &p_text) const;

	// The trimming flags that a control's overrun behaviour stands for.
	static BitField<TextOverrunFlag> overrun_behavior_to_flags(OverrunBehavior p_behavior);

	TextServer();
	~TextServer() override;
};

// One glyph of shaped text. The layout is shared with native extensions.
struct Glyph {
	int start = -1; // First character of the grapheme.
	int end = -1; // Just past its last character.
	uint8_t count = 0; // Glyphs of the grapheme, on its first glyph.
	uint8_t repeat = 1; // Times drawn in a row; 0 takes no room.
	uint16_t flags = 0; // TextServer::GraphemeFlag bits.
	float x_off = 0.f; // Drawing origin from the pen position.
	float y_off = 0.f;
	float advance = 0.f; // Distance to the next glyph along the line.
	RID font_rid; // Empty for an inline object.
	int font_size = 0;
	int32_t index = 0; // Glyph index, or the code point of a missing glyph.
	int span_index = -1; // Span the glyph came from, -1 for none.
};

static_assert(sizeof(Glyph) == 48, "Glyph is shared with native extensions.");
static_assert(offsetof(Glyph, x_off) == 12 && offsetof(Glyph, font_rid) == 24 && offsetof(Glyph, index) == 36 && offsetof(Glyph, span_index) == 40, "Glyph is shared with native extensions.");

// The two carets at one position of shaped text.
struct CaretInfo {
	Rect2 leading_caret; // Caret of the grapheme that ends at the position.
	Rect2 trailing_caret; // Caret of the grapheme that starts at the position.
	TextServer::Direction leading_direction = TextServer::DIRECTION_AUTO;
	TextServer::Direction trailing_direction = TextServer::DIRECTION_AUTO;
};

static_assert(sizeof(CaretInfo) == 40, "CaretInfo is shared with native extensions.");

// Enters Glyph and CaretInfo into the class registry's native structures.
void register_text_server_native_structs();

VARIANT_ENUM_CAST(TextServer::FontAntialiasing);
VARIANT_ENUM_CAST(TextServer::FontLCDSubpixelLayout);
VARIANT_ENUM_CAST(TextServer::Direction);
VARIANT_ENUM_CAST(TextServer::Orientation);
VARIANT_BITFIELD_CAST(TextServer::JustificationFlag);
VARIANT_ENUM_CAST(TextServer::AutowrapMode);
VARIANT_BITFIELD_CAST(TextServer::LineBreakFlag);
VARIANT_ENUM_CAST(TextServer::VisibleCharactersBehavior);
VARIANT_ENUM_CAST(TextServer::OverrunBehavior);
VARIANT_BITFIELD_CAST(TextServer::TextOverrunFlag);
VARIANT_BITFIELD_CAST(TextServer::GraphemeFlag);
VARIANT_ENUM_CAST(TextServer::Hinting);
VARIANT_ENUM_CAST(TextServer::SubpixelPositioning);
VARIANT_ENUM_CAST(TextServer::Feature);
VARIANT_ENUM_CAST(TextServer::ContourPointTag);
VARIANT_ENUM_CAST(TextServer::SpacingType);
VARIANT_BITFIELD_CAST(TextServer::FontStyle);
VARIANT_ENUM_CAST(TextServer::StructuredTextParser);
VARIANT_ENUM_CAST(TextServer::FixedSizeScaleMode);
