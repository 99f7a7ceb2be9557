#pragma once

// The text server that implements nothing: it has no fonts, shapes no text
// and draws nothing. Start-up adds one as the first interface, so that the
// manager is never empty. The operations the table marks DUMMY answer their
// neutral value; the others are left to TextServerExtension (a script's or
// extension's override, else the neutral value or the base behaviour).

#include "servers/text/text_server_extension.h"

#define TSD_HAND_get_name ~, 1
#define TSD_IS_HAND(m_name) TSX_SECOND(TSD_HAND_##m_name, 0, ~)
#define TSD_RETURN_0(m_neutral) return m_neutral;
#define TSD_RETURN_1(m_neutral)
#define TSD_OVERRIDE_DUMMY(m_ret, m_name, m_const, m_params, m_neutral)                                 \
	virtual m_ret m_name(OP_DECL_PARAMS(m_params)) OP_CONST_##m_const override { OP_CAT(TSD_RETURN_, TSX_IS_VOID(m_ret))(m_neutral) }
#define TSD_OVERRIDE_EXT(...)

class TextServerDummy : public TextServerExtension {
	OVCLASS(TextServerDummy, TextServerExtension);

protected:
	static void _bind_methods() {}

public:
	virtual String get_name() const override { return "Dummy"; }

#define TS_OP(m_ret, m_name, m_const, m_params, m_base, m_dummy, m_neutral, m_bind) \
	OP_CAT(TSX_WHEN_, TSD_IS_HAND(m_name))(OP_CAT(TSD_OVERRIDE_, OP_HEAD m_dummy)(m_ret, m_name, m_const, m_params, m_neutral))
#include "servers/text/text_server_ops.inc"
#undef TS_OP
};
