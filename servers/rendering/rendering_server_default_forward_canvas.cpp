// The forwarders of the rendering server front end: canvas.

#include "servers/rendering/rendering_server_default_forward.h"

#define RS_OP RSD_DEFINE_OP
#define RS_CONSTANTS(m_group)
#include "servers/rendering/rendering_server_ops_canvas.inc"
#undef RS_OP
#undef RS_CONSTANTS
