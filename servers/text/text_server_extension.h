#pragma once

// The text server whose operations are supplied from outside the engine: by
// the script attached to the object, or by the native extension class of
// which the object is an instance. Each operation calls the overridable
// virtual of its name with a leading underscore (core/object/ovvirtual.h).
// When nobody answers, a required virtual is reported once per process and
// the operation returns its neutral value; an optional one returns the
// neutral value in silence; one whose operation TextServer gives a behaviour
// runs that behaviour. The neutral value is the table's column unless marked
// below. The global oversampling pair has no virtual and keeps the base
// behaviour.

#include "core/object/ovvirtual.h"
#include "servers/text/text_server.h"

// Names under which the records reach native extensions.
OVEXTENSION_PTR_TYPE_NAME(Glyph, "Glyph")
OVEXTENSION_PTR_TYPE_NAME(CaretInfo, "CaretInfo")

// Rows whose forwarding differs from the plain one are marked here and
// written by hand in the class.
#define TSX_HAND_font_set_data_ptr ~, 1
#define TSX_HAND_font_get_global_oversampling ~, 1
#define TSX_HAND_font_set_global_oversampling ~, 1
#define TSX_HAND_shaped_text_get_glyphs ~, 1
#define TSX_HAND_shaped_text_sort_logical ~, 1
#define TSX_HAND_shaped_text_get_ellipsis_glyphs ~, 1
#define TSX_HAND_shaped_text_get_carets ~, 1
#define TSX_HAND_string_to_upper ~, 1
#define TSX_HAND_font_draw_glyph ~, 1
#define TSX_HAND_font_draw_glyph_outline ~, 1
#define TSX_HAND_shaped_text_draw ~, 1
#define TSX_HAND_shaped_text_draw_outline ~, 1
#define TSX_HAND_string_to_lower ~, 1
#define TSX_HAND_string_to_title ~, 1
#define TSX_VOID_void ~, 1

// The operations that TextServer leaves abstract but whose virtual is
// optional: unanswered, they answer the neutral value without a report.
#define TSX_OPTIONAL_load_support_data ~, 1
#define TSX_OPTIONAL_get_support_data_filename ~, 1
#define TSX_OPTIONAL_get_support_data_info ~, 1
#define TSX_OPTIONAL_save_support_data ~, 1
#define TSX_OPTIONAL_get_support_data ~, 1
#define TSX_OPTIONAL_is_locale_right_to_left ~, 1
#define TSX_OPTIONAL_create_font_linked_variation ~, 1
#define TSX_OPTIONAL_font_set_data ~, 1
#define TSX_OPTIONAL_font_set_data_ptr ~, 1
#define TSX_OPTIONAL_font_set_face_index ~, 1
#define TSX_OPTIONAL_font_get_face_index ~, 1
#define TSX_OPTIONAL_font_get_face_count ~, 1
#define TSX_OPTIONAL_font_set_style ~, 1
#define TSX_OPTIONAL_font_get_style ~, 1
#define TSX_OPTIONAL_font_set_name ~, 1
#define TSX_OPTIONAL_font_get_name ~, 1
#define TSX_OPTIONAL_font_set_style_name ~, 1
#define TSX_OPTIONAL_font_get_style_name ~, 1
#define TSX_OPTIONAL_font_set_weight ~, 1
#define TSX_OPTIONAL_font_get_weight ~, 1
#define TSX_OPTIONAL_font_set_stretch ~, 1
#define TSX_OPTIONAL_font_get_stretch ~, 1
#define TSX_OPTIONAL_font_set_antialiasing ~, 1
#define TSX_OPTIONAL_font_get_antialiasing ~, 1
#define TSX_OPTIONAL_font_set_disable_embedded_bitmaps ~, 1
#define TSX_OPTIONAL_font_get_disable_embedded_bitmaps ~, 1
#define TSX_OPTIONAL_font_set_generate_mipmaps ~, 1
#define TSX_OPTIONAL_font_get_generate_mipmaps ~, 1
#define TSX_OPTIONAL_font_set_multichannel_signed_distance_field ~, 1
#define TSX_OPTIONAL_font_is_multichannel_signed_distance_field ~, 1
#define TSX_OPTIONAL_font_set_msdf_pixel_range ~, 1
#define TSX_OPTIONAL_font_get_msdf_pixel_range ~, 1
#define TSX_OPTIONAL_font_set_msdf_size ~, 1
#define TSX_OPTIONAL_font_get_msdf_size ~, 1
#define TSX_OPTIONAL_font_set_allow_system_fallback ~, 1
#define TSX_OPTIONAL_font_is_allow_system_fallback ~, 1
#define TSX_OPTIONAL_font_set_force_autohinter ~, 1
#define TSX_OPTIONAL_font_is_force_autohinter ~, 1
#define TSX_OPTIONAL_font_set_modulate_color_glyphs ~, 1
#define TSX_OPTIONAL_font_is_modulate_color_glyphs ~, 1
#define TSX_OPTIONAL_font_set_hinting ~, 1
#define TSX_OPTIONAL_font_get_hinting ~, 1
#define TSX_OPTIONAL_font_set_subpixel_positioning ~, 1
#define TSX_OPTIONAL_font_get_subpixel_positioning ~, 1
#define TSX_OPTIONAL_font_set_keep_rounding_remainders ~, 1
#define TSX_OPTIONAL_font_get_keep_rounding_remainders ~, 1
#define TSX_OPTIONAL_font_set_embolden ~, 1
#define TSX_OPTIONAL_font_get_embolden ~, 1
#define TSX_OPTIONAL_font_set_spacing ~, 1
#define TSX_OPTIONAL_font_get_spacing ~, 1
#define TSX_OPTIONAL_font_set_baseline_offset ~, 1
#define TSX_OPTIONAL_font_get_baseline_offset ~, 1
#define TSX_OPTIONAL_font_set_transform ~, 1
#define TSX_OPTIONAL_font_get_transform ~, 1
#define TSX_OPTIONAL_font_set_variation_coordinates ~, 1
#define TSX_OPTIONAL_font_get_variation_coordinates ~, 1
#define TSX_OPTIONAL_font_set_oversampling ~, 1
#define TSX_OPTIONAL_font_get_oversampling ~, 1
#define TSX_OPTIONAL_font_get_size_cache_info ~, 1
#define TSX_OPTIONAL_font_set_texture_offsets ~, 1
#define TSX_OPTIONAL_font_get_texture_offsets ~, 1
#define TSX_OPTIONAL_font_get_glyph_contours ~, 1
#define TSX_OPTIONAL_font_get_kerning_list ~, 1
#define TSX_OPTIONAL_font_clear_kerning_map ~, 1
#define TSX_OPTIONAL_font_remove_kerning ~, 1
#define TSX_OPTIONAL_font_set_kerning ~, 1
#define TSX_OPTIONAL_font_get_kerning ~, 1
#define TSX_OPTIONAL_font_render_range ~, 1
#define TSX_OPTIONAL_font_render_glyph ~, 1
#define TSX_OPTIONAL_font_is_language_supported ~, 1
#define TSX_OPTIONAL_font_set_language_support_override ~, 1
#define TSX_OPTIONAL_font_get_language_support_override ~, 1
#define TSX_OPTIONAL_font_remove_language_support_override ~, 1
#define TSX_OPTIONAL_font_get_language_support_overrides ~, 1
#define TSX_OPTIONAL_font_is_script_supported ~, 1
#define TSX_OPTIONAL_font_set_script_support_override ~, 1
#define TSX_OPTIONAL_font_get_script_support_override ~, 1
#define TSX_OPTIONAL_font_remove_script_support_override ~, 1
#define TSX_OPTIONAL_font_get_script_support_overrides ~, 1
#define TSX_OPTIONAL_font_set_opentype_feature_overrides ~, 1
#define TSX_OPTIONAL_font_get_opentype_feature_overrides ~, 1
#define TSX_OPTIONAL_font_supported_feature_list ~, 1
#define TSX_OPTIONAL_font_supported_variation_list ~, 1
#define TSX_OPTIONAL_shaped_text_set_direction ~, 1
#define TSX_OPTIONAL_shaped_text_get_direction ~, 1
#define TSX_OPTIONAL_shaped_text_get_inferred_direction ~, 1
#define TSX_OPTIONAL_shaped_text_set_bidi_override ~, 1
#define TSX_OPTIONAL_shaped_text_set_custom_punctuation ~, 1
#define TSX_OPTIONAL_shaped_text_get_custom_punctuation ~, 1
#define TSX_OPTIONAL_shaped_text_set_custom_ellipsis ~, 1
#define TSX_OPTIONAL_shaped_text_get_custom_ellipsis ~, 1
#define TSX_OPTIONAL_shaped_text_set_orientation ~, 1
#define TSX_OPTIONAL_shaped_text_get_orientation ~, 1
#define TSX_OPTIONAL_shaped_text_set_preserve_invalid ~, 1
#define TSX_OPTIONAL_shaped_text_get_preserve_invalid ~, 1
#define TSX_OPTIONAL_shaped_text_set_preserve_control ~, 1
#define TSX_OPTIONAL_shaped_text_get_preserve_control ~, 1
#define TSX_OPTIONAL_shaped_text_set_spacing ~, 1
#define TSX_OPTIONAL_shaped_text_get_spacing ~, 1
#define TSX_OPTIONAL_shaped_get_run_count ~, 1
#define TSX_OPTIONAL_shaped_get_run_text ~, 1
#define TSX_OPTIONAL_shaped_get_run_range ~, 1
#define TSX_OPTIONAL_shaped_get_run_glyph_range ~, 1
#define TSX_OPTIONAL_shaped_get_run_font_rid ~, 1
#define TSX_OPTIONAL_shaped_get_run_font_size ~, 1
#define TSX_OPTIONAL_shaped_get_run_language ~, 1
#define TSX_OPTIONAL_shaped_get_run_direction ~, 1
#define TSX_OPTIONAL_shaped_get_run_object ~, 1
#define TSX_OPTIONAL_shaped_text_fit_to_width ~, 1
#define TSX_OPTIONAL_shaped_text_tab_align ~, 1
#define TSX_OPTIONAL_shaped_text_update_breaks ~, 1
#define TSX_OPTIONAL_shaped_text_update_justification_ops ~, 1
#define TSX_OPTIONAL_shaped_text_overrun_trim_to_width ~, 1
#define TSX_OPTIONAL_shaped_text_get_character_breaks ~, 1
#define TSX_OPTIONAL_string_get_word_breaks ~, 1
#define TSX_OPTIONAL_string_to_upper ~, 1
#define TSX_OPTIONAL_string_to_lower ~, 1
#define TSX_OPTIONAL_string_to_title ~, 1

// Neutral values of the extension that differ from the table's column.
#define TSX_NEUTRAL_get_name ~, String("Unknown")
#define TSX_NEUTRAL_font_get_face_count ~, 1
#define TSX_NEUTRAL_font_get_weight ~, 400
#define TSX_NEUTRAL_font_get_stretch ~, 100
#define TSX_NEUTRAL_font_get_keep_rounding_remainders ~, true
#define TSX_NEUTRAL_font_get_oversampling ~, -1.0
#define TSX_NEUTRAL_shaped_text_get_inferred_direction ~, DIRECTION_LTR
#define TSX_NEUTRAL_shaped_get_run_direction ~, DIRECTION_LTR
#define TSX_NEUTRAL_shaped_get_span_object ~, Variant(false)

#define TSX_SECOND(...) TSX_SECOND_(__VA_ARGS__)
#define TSX_SECOND_(m_a, m_b, ...) m_b
#define TSX_IS_HAND(m_name) TSX_SECOND(TSX_HAND_##m_name, 0, ~)
#define TSX_IS_VOID(m_ret) TSX_SECOND(TSX_VOID_##m_ret, 0, ~)
#define TSX_IS_OPTIONAL(m_name) TSX_SECOND(TSX_OPTIONAL_##m_name, 0, ~)
// The kind of a row's virtual: ABSTRACT (required), OPTIONAL, or BASE
// (optional, falling back to the base behaviour).
#define TSX_KIND(m_name, m_base) OP_CAT(TSX_KIND_, OP_HEAD m_base)(m_name)
#define TSX_KIND_BASE(m_name) BASE
#define TSX_KIND_ABSTRACT(m_name) OP_CAT(TSX_KIND_ABSTRACT_, TSX_IS_OPTIONAL(m_name))
#define TSX_KIND_ABSTRACT_0 ABSTRACT
#define TSX_KIND_ABSTRACT_1 OPTIONAL
#define TSX_NEUTRAL(m_name, m_neutral) TSX_SECOND(TSX_NEUTRAL_##m_name, m_neutral, ~)
#define TSX_APPLY(m_macro, ...) m_macro(__VA_ARGS__)
#define TSX_WHEN_0(...) __VA_ARGS__
#define TSX_WHEN_1(...)
#define TSX_PARAM_TYPE(m_type, m_name, ...) m_type
#define TSX_COMMA_LIST(...) __VA_OPT__(, ) __VA_ARGS__
#define TSX_COMMA_TYPES(m_params) TSX_COMMA_LIST(OP_MAP_PARAMS(TSX_PARAM_TYPE, m_params))

// The overridable virtual of one row, by whether its result is void (0: has
// a result, 1: none), by its const column and by whether TextServer leaves
// it abstract (then it is required).
#define TSX_VIRTUAL_0_CONST_ABSTRACT(m_ret, m_name, m_params) TSX_APPLY(OVVIRTUAL_RC_REQUIRED, m_ret, _##m_name TSX_COMMA_TYPES(m_params))
#define TSX_VIRTUAL_0_MUT_ABSTRACT(m_ret, m_name, m_params) TSX_APPLY(OVVIRTUAL_R_REQUIRED, m_ret, _##m_name TSX_COMMA_TYPES(m_params))
#define TSX_VIRTUAL_1_CONST_ABSTRACT(m_ret, m_name, m_params) TSX_APPLY(OVVIRTUAL_C_REQUIRED, _##m_name TSX_COMMA_TYPES(m_params))
#define TSX_VIRTUAL_1_MUT_ABSTRACT(m_ret, m_name, m_params) TSX_APPLY(OVVIRTUAL_REQUIRED, _##m_name TSX_COMMA_TYPES(m_params))
#define TSX_VIRTUAL_0_CONST_OPTIONAL TSX_VIRTUAL_0_CONST_BASE
#define TSX_VIRTUAL_0_MUT_OPTIONAL TSX_VIRTUAL_0_MUT_BASE
#define TSX_VIRTUAL_1_CONST_OPTIONAL TSX_VIRTUAL_1_CONST_BASE
#define TSX_VIRTUAL_1_MUT_OPTIONAL TSX_VIRTUAL_1_MUT_BASE
#define TSX_VIRTUAL_0_CONST_BASE(m_ret, m_name, m_params) TSX_APPLY(OVVIRTUAL_RC, m_ret, _##m_name TSX_COMMA_TYPES(m_params))
#define TSX_VIRTUAL_0_MUT_BASE(m_ret, m_name, m_params) TSX_APPLY(OVVIRTUAL_R, m_ret, _##m_name TSX_COMMA_TYPES(m_params))
#define TSX_VIRTUAL_1_CONST_BASE(m_ret, m_name, m_params) TSX_APPLY(OVVIRTUAL_C, _##m_name TSX_COMMA_TYPES(m_params))
#define TSX_VIRTUAL_1_MUT_BASE(m_ret, m_name, m_params) TSX_APPLY(OVVIRTUAL, _##m_name TSX_COMMA_TYPES(m_params))

#define TSX_DECLARE(m_ret, m_name, m_const, m_params, m_base)                                                         \
	OP_CAT(OP_CAT(OP_CAT(TSX_VIRTUAL_, TSX_IS_VOID(m_ret)), _##m_const##_), TSX_KIND(m_name, m_base))(m_ret, m_name, m_params) \
	virtual m_ret m_name(OP_DECL_PARAMS(m_params)) OP_CONST_##m_const override;

class TextServerExtension : public TextServer {
	OVCLASS(TextServerExtension, TextServer);

protected:
	static void _bind_methods();

public:
#define TS_OP(m_ret, m_name, m_const, m_params, m_base, m_dummy, m_neutral, m_bind) \
	OP_CAT(TSX_WHEN_, TSX_IS_HAND(m_name))(TSX_DECLARE(m_ret, m_name, m_const, m_params, m_base))
#include "servers/text/text_server_ops.inc"
#undef TS_OP

	// The rows written by hand: byte and glyph buffers travel as pointers,
	// the caret record through a pointer to the caller's record.
	OVVIRTUAL(_font_set_data_ptr, const RID &, OVExtensionConstPtr<uint8_t>, int64_t)
	virtual void font_set_data_ptr(const RID &p_font_rid, const uint8_t *p_data_ptr, int64_t p_data_size) override;
	OVVIRTUAL_RC_REQUIRED(OVExtensionConstPtr<Glyph>, _shaped_text_get_glyphs, const RID &)
	virtual const Glyph *shaped_text_get_glyphs(const RID &p_shaped) const override;
	OVVIRTUAL_R_REQUIRED(OVExtensionConstPtr<Glyph>, _shaped_text_sort_logical, const RID &)
	virtual const Glyph *shaped_text_sort_logical(const RID &p_shaped) override;
	OVVIRTUAL_RC_REQUIRED(OVExtensionConstPtr<Glyph>, _shaped_text_get_ellipsis_glyphs, const RID &)
	virtual const Glyph *shaped_text_get_ellipsis_glyphs(const RID &p_shaped) const override;
	OVVIRTUAL_C(_shaped_text_get_carets, const RID &, int64_t, OVExtensionPtr<CaretInfo>)
	virtual CaretInfo shaped_text_get_carets(const RID &p_shaped, int64_t p_position) const override;
	// The drawing operations also try the older form of their virtual, without
	// the oversampling argument, of the native extension alone and without a
	// report: the glyph drawings after every call, the shaped text drawings
	// when the current form is unanswered (and then the base behaviour).
	OVVIRTUAL_C_REQUIRED(_font_draw_glyph, const RID &, const RID &, int64_t, const Vector2 &, int64_t, const Color &, float)
	OVVIRTUAL_COMPAT_C(_font_draw_glyph_compat, _font_draw_glyph, const RID &, const RID &, int64_t, const Vector2 &, int64_t, const Color &)
	virtual void font_draw_glyph(const RID &p_font_rid, const RID &p_canvas, int64_t p_size, const Vector2 &p_pos, int64_t p_index, const Color &p_color = Color(1, 1, 1, 1), float p_oversampling = 0.0f) const override;
	OVVIRTUAL_C_REQUIRED(_font_draw_glyph_outline, const RID &, const RID &, int64_t, int64_t, const Vector2 &, int64_t, const Color &, float)
	OVVIRTUAL_COMPAT_C(_font_draw_glyph_outline_compat, _font_draw_glyph_outline, const RID &, const RID &, int64_t, int64_t, const Vector2 &, int64_t, const Color &)
	virtual void font_draw_glyph_outline(const RID &p_font_rid, const RID &p_canvas, int64_t p_size, int64_t p_outline_size, const Vector2 &p_pos, int64_t p_index, const Color &p_color = Color(1, 1, 1, 1), float p_oversampling = 0.0f) const override;
	OVVIRTUAL_C(_shaped_text_draw, const RID &, const RID &, const Vector2 &, double, double, const Color &, float)
	OVVIRTUAL_COMPAT_C(_shaped_text_draw_compat, _shaped_text_draw, const RID &, const RID &, const Vector2 &, double, double, const Color &)
	virtual void shaped_text_draw(const RID &p_shaped, const RID &p_canvas, const Vector2 &p_pos, double p_clip_l = -1, double p_clip_r = -1, const Color &p_color = Color(1, 1, 1, 1), float p_oversampling = 0.0f) const override;
	OVVIRTUAL_C(_shaped_text_draw_outline, const RID &, const RID &, const Vector2 &, double, double, int64_t, const Color &, float)
	OVVIRTUAL_COMPAT_C(_shaped_text_draw_outline_compat, _shaped_text_draw_outline, const RID &, const RID &, const Vector2 &, double, double, int64_t, const Color &)
	virtual void shaped_text_draw_outline(const RID &p_shaped, const RID &p_canvas, const Vector2 &p_pos, double p_clip_l = -1, double p_clip_r = -1, int64_t p_outline_size = 1, const Color &p_color = Color(1, 1, 1, 1), float p_oversampling = 0.0f) const override;

	// Unanswered, the case conversions give the text unchanged.
	OVVIRTUAL_RC(String, _string_to_upper, const String &, const String &)
	virtual String string_to_upper(const String &p_string, const String &p_language = String()) const override;
	OVVIRTUAL_RC(String, _string_to_lower, const String &, const String &)
	virtual String string_to_lower(const String &p_string, const String &p_language = String()) const override;
	OVVIRTUAL_RC(String, _string_to_title, const String &, const String &)
	virtual String string_to_title(const String &p_string, const String &p_language = String()) const override;
};
