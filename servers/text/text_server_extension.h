#pragma once

// The text server whose operations are supplied from outside the engine: by
// the script attached to the object, or by the native extension class of
// which the object is an instance. Each operation calls the overridable
// virtual of its name with a leading underscore (core/object/ovvirtual.h).
// When nobody answers, an operation that TextServer leaves abstract reports
// the missing virtual once per process and returns its neutral value (the
// table's column); one that TextServer gives a behaviour runs that
// behaviour. The global oversampling pair has no virtual and keeps the base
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
#define TSX_VOID_void ~, 1

#define TSX_SECOND(...) TSX_SECOND_(__VA_ARGS__)
#define TSX_SECOND_(m_a, m_b, ...) m_b
#define TSX_IS_HAND(m_name) TSX_SECOND(TSX_HAND_##m_name, 0, ~)
#define TSX_IS_VOID(m_ret) TSX_SECOND(TSX_VOID_##m_ret, 0, ~)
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
#define TSX_VIRTUAL_0_CONST_BASE(m_ret, m_name, m_params) TSX_APPLY(OVVIRTUAL_RC, m_ret, _##m_name TSX_COMMA_TYPES(m_params))
#define TSX_VIRTUAL_0_MUT_BASE(m_ret, m_name, m_params) TSX_APPLY(OVVIRTUAL_R, m_ret, _##m_name TSX_COMMA_TYPES(m_params))
#define TSX_VIRTUAL_1_CONST_BASE(m_ret, m_name, m_params) TSX_APPLY(OVVIRTUAL_C, _##m_name TSX_COMMA_TYPES(m_params))
#define TSX_VIRTUAL_1_MUT_BASE(m_ret, m_name, m_params) TSX_APPLY(OVVIRTUAL, _##m_name TSX_COMMA_TYPES(m_params))

#define TSX_DECLARE(m_ret, m_name, m_const, m_params, m_base)                                                         \
	OP_CAT(OP_CAT(OP_CAT(TSX_VIRTUAL_, TSX_IS_VOID(m_ret)), _##m_const##_), OP_HEAD m_base)(m_ret, m_name, m_params) \
	virtual m_ret m_name(OP_DECL_PARAMS(m_params)) OP_CONST_##m_const override;

class TextServerExtension : public TextServer {
	OVCLASS(TextServerExtension, TextServer);

protected:
	static void _bind_methods() {}

public:
#define TS_OP(m_ret, m_name, m_const, m_params, m_base, m_dummy, m_neutral, m_bind) \
	OP_CAT(TSX_WHEN_, TSX_IS_HAND(m_name))(TSX_DECLARE(m_ret, m_name, m_const, m_params, m_base))
#include "servers/text/text_server_ops.inc"
#undef TS_OP

	// The rows written by hand: byte and glyph buffers travel as pointers,
	// the caret record through a pointer to the caller's record.
	OVVIRTUAL_REQUIRED(_font_set_data_ptr, const RID &, OVExtensionConstPtr<uint8_t>, int64_t)
	virtual void font_set_data_ptr(const RID &p_font_rid, const uint8_t *p_data_ptr, int64_t p_data_size) override;
	OVVIRTUAL_RC_REQUIRED(OVExtensionConstPtr<Glyph>, _shaped_text_get_glyphs, const RID &)
	virtual const Glyph *shaped_text_get_glyphs(const RID &p_shaped) const override;
	OVVIRTUAL_R_REQUIRED(OVExtensionConstPtr<Glyph>, _shaped_text_sort_logical, const RID &)
	virtual const Glyph *shaped_text_sort_logical(const RID &p_shaped) override;
	OVVIRTUAL_RC_REQUIRED(OVExtensionConstPtr<Glyph>, _shaped_text_get_ellipsis_glyphs, const RID &)
	virtual const Glyph *shaped_text_get_ellipsis_glyphs(const RID &p_shaped) const override;
	OVVIRTUAL_C(_shaped_text_get_carets, const RID &, int64_t, OVExtensionPtr<CaretInfo>)
	virtual CaretInfo shaped_text_get_carets(const RID &p_shaped, int64_t p_position) const override;
};
