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


