#include "servers/text/text_server_extension.h"

#include "core/object/class_db.h"
#include "core/object/script_instance.h"

void TextServerExtension::_bind_methods() {
	// The older forms of the drawing virtuals, filed by their hashes.
	OVVIRTUAL_BIND_COMPAT(_font_draw_glyph_compat, "font_rid", "canvas", "size", "pos", "index", "color");
	OVVIRTUAL_BIND_COMPAT(_font_draw_glyph_outline_compat, "font_rid", "canvas", "size", "outline_size", "pos", "index", "color");
	OVVIRTUAL_BIND_COMPAT(_shaped_text_draw_compat, "shaped", "canvas", "pos", "clip_l", "clip_r", "color");
	OVVIRTUAL_BIND_COMPAT(_shaped_text_draw_outline_compat, "shaped", "canvas", "pos", "clip_l", "clip_r", "outline_size", "color");
}

// The plain rows. The result starts as the row's neutral value and is
// written only when a virtual answers; unanswered, a row that TextServer
// gives a behaviour runs it.
#define TSX_WITH_RET(...) __VA_ARGS__ __VA_OPT__(, ) ret
#define TSX_SIGNATURE(m_ret, m_name, m_const, m_params) \
	auto TextServerExtension::m_name(OP_DEF_PARAMS(m_params)) OP_CONST_##m_const -> m_ret
#define TSX_DEFINE_0_ABSTRACT(m_ret, m_name, m_const, m_params, m_neutral) \
	TSX_SIGNATURE(m_ret, m_name, m_const, m_params) {                        \
		m_ret ret = m_neutral;                                               \
		_ovvirtual__##m_name##_call(TSX_WITH_RET(OP_ARG_NAMES(m_params)));   \
		return ret;                                                          \
	}
#define TSX_DEFINE_1_ABSTRACT(m_ret, m_name, m_const, m_params, m_neutral) \
	TSX_SIGNATURE(m_ret, m_name, m_const, m_params) {                        \
		_ovvirtual__##m_name##_call(OP_ARG_NAMES(m_params));                 \
	}
#define TSX_DEFINE_0_BASE(m_ret, m_name, m_const, m_params, m_neutral)        \
	TSX_SIGNATURE(m_ret, m_name, m_const, m_params) {                          \
		m_ret ret = m_neutral;                                                 \
		if (_ovvirtual__##m_name##_call(TSX_WITH_RET(OP_ARG_NAMES(m_params)))) { \
			return ret;                                                        \
		}                                                                      \
		return TextServer::m_name(OP_ARG_NAMES(m_params));                     \
	}
#define TSX_DEFINE_1_BASE(m_ret, m_name, m_const, m_params, m_neutral) \
	TSX_SIGNATURE(m_ret, m_name, m_const, m_params) {                    \
		if (!_ovvirtual__##m_name##_call(OP_ARG_NAMES(m_params))) {      \
			TextServer::m_name(OP_ARG_NAMES(m_params));                  \
		}                                                                \
	}
#define TSX_DEFINE_0_OPTIONAL TSX_DEFINE_0_ABSTRACT
#define TSX_DEFINE_1_OPTIONAL TSX_DEFINE_1_ABSTRACT
#define TSX_DEFINE(m_ret, m_name, m_const, m_params, m_base, m_neutral) \
	OP_CAT(OP_CAT(TSX_DEFINE_, TSX_IS_VOID(m_ret)), OP_CAT(_, TSX_KIND(m_name, m_base)))(m_ret, m_name, m_const, m_params, TSX_NEUTRAL(m_name, m_neutral))

#define TS_OP(m_ret, m_name, m_const, m_params, m_base, m_dummy, m_neutral, m_bind) \
	OP_CAT(TSX_WHEN_, TSX_IS_HAND(m_name))(TSX_DEFINE(m_ret, m_name, m_const, m_params, m_base, m_neutral))
#include "servers/text/text_server_ops.inc"
#undef TS_OP

void TextServerExtension::font_set_data_ptr(const RID &p_font_rid, const uint8_t *p_data_ptr, int64_t p_data_size) {
	_ovvirtual__font_set_data_ptr_call(p_font_rid, p_data_ptr, p_data_size);
}

const Glyph *TextServerExtension::shaped_text_get_glyphs(const RID &p_shaped) const {
	OVExtensionConstPtr<Glyph> ret;
	_ovvirtual__shaped_text_get_glyphs_call(p_shaped, ret);
	return ret.data;
}

const Glyph *TextServerExtension::shaped_text_sort_logical(const RID &p_shaped) {
	OVExtensionConstPtr<Glyph> ret;
	_ovvirtual__shaped_text_sort_logical_call(p_shaped, ret);
	return ret.data;
}

const Glyph *TextServerExtension::shaped_text_get_ellipsis_glyphs(const RID &p_shaped) const {
	OVExtensionConstPtr<Glyph> ret;
	_ovvirtual__shaped_text_get_ellipsis_glyphs_call(p_shaped, ret);
	return ret.data;
}

CaretInfo TextServerExtension::shaped_text_get_carets(const RID &p_shaped, int64_t p_position) const {
	CaretInfo caret;
	if (_ovvirtual__shaped_text_get_carets_call(p_shaped, p_position, &caret)) {
		return caret;
	}
	return TextServer::shaped_text_get_carets(p_shaped, p_position);
}

String TextServerExtension::string_to_upper(const String &p_string, const String &p_language) const {
	String ret = p_string;
	_ovvirtual__string_to_upper_call(p_string, p_language, ret);
	return ret;
}

String TextServerExtension::string_to_lower(const String &p_string, const String &p_language) const {
	String ret = p_string;
	_ovvirtual__string_to_lower_call(p_string, p_language, ret);
	return ret;
}

String TextServerExtension::string_to_title(const String &p_string, const String &p_language) const {
	String ret = p_string;
	_ovvirtual__string_to_title_call(p_string, p_language, ret);
	return ret;
}

void TextServerExtension::font_draw_glyph(const RID &p_font_rid, const RID &p_canvas, int64_t p_size, const Vector2 &p_pos, int64_t p_index, const Color &p_color, float p_oversampling) const {
	_ovvirtual__font_draw_glyph_call(p_font_rid, p_canvas, p_size, p_pos, p_index, p_color, p_oversampling);
	_ovvirtual__font_draw_glyph_compat_call(p_font_rid, p_canvas, p_size, p_pos, p_index, p_color);
}

void TextServerExtension::font_draw_glyph_outline(const RID &p_font_rid, const RID &p_canvas, int64_t p_size, int64_t p_outline_size, const Vector2 &p_pos, int64_t p_index, const Color &p_color, float p_oversampling) const {
	_ovvirtual__font_draw_glyph_outline_call(p_font_rid, p_canvas, p_size, p_outline_size, p_pos, p_index, p_color, p_oversampling);
	_ovvirtual__font_draw_glyph_outline_compat_call(p_font_rid, p_canvas, p_size, p_outline_size, p_pos, p_index, p_color);
}

void TextServerExtension::shaped_text_draw(const RID &p_shaped, const RID &p_canvas, const Vector2 &p_pos, double p_clip_l, double p_clip_r, const Color &p_color, float p_oversampling) const {
	if (_ovvirtual__shaped_text_draw_call(p_shaped, p_canvas, p_pos, p_clip_l, p_clip_r, p_color, p_oversampling)) {
		return;
	}
	if (_ovvirtual__shaped_text_draw_compat_call(p_shaped, p_canvas, p_pos, p_clip_l, p_clip_r, p_color)) {
		return;
	}
	TextServer::shaped_text_draw(p_shaped, p_canvas, p_pos, p_clip_l, p_clip_r, p_color, p_oversampling);
}

void TextServerExtension::shaped_text_draw_outline(const RID &p_shaped, const RID &p_canvas, const Vector2 &p_pos, double p_clip_l, double p_clip_r, int64_t p_outline_size, const Color &p_color, float p_oversampling) const {
	if (_ovvirtual__shaped_text_draw_outline_call(p_shaped, p_canvas, p_pos, p_clip_l, p_clip_r, p_outline_size, p_color, p_oversampling)) {
		return;
	}
	if (_ovvirtual__shaped_text_draw_outline_compat_call(p_shaped, p_canvas, p_pos, p_clip_l, p_clip_r, p_outline_size, p_color)) {
		return;
	}
	TextServer::shaped_text_draw_outline(p_shaped, p_canvas, p_pos, p_clip_l, p_clip_r, p_outline_size, p_color, p_oversampling);
}
