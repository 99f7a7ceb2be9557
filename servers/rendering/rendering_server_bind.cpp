#include "servers/rendering/rendering_server.h"

#include "servers/server_op_bind.h"

void RenderingServer::_bind_methods() {
	// Every bound row of the operation table, by its script name, with the
	// defaults of its trailing parameters; each group of constants at its
	// place in the table.
#define RS_BIND_NOBIND(...)
#define RS_BIND_BIND(m_ret, m_name, m_const, m_params, m_script_name) \
	_op_bind_method(#m_script_name, &RenderingServer::m_name, { OP_MAP_PARAMS(OP_PARAM_BIND_DEFAULT, m_params) });
#define RS_OP(m_ret, m_name, m_const, m_params, m_kind, m_bind) OP_INVOKE(RS_BIND_, m_bind, m_ret, m_name, m_const, m_params)
#define RS_CONSTANTS(m_group) _bind_constants_##m_group();
#include "servers/rendering/rendering_server_ops.inc"
#undef RS_OP
#undef RS_CONSTANTS
#undef RS_BIND_NOBIND
#undef RS_BIND_BIND
}

void RenderingServer::_bind_constants_plain() {
	BIND_CONSTANT(NO_INDEX_ARRAY);
	BIND_CONSTANT(ARRAY_WEIGHTS_SIZE);
	BIND_CONSTANT(CANVAS_ITEM_Z_MIN);
	BIND_CONSTANT(CANVAS_ITEM_Z_MAX);
	BIND_CONSTANT(CANVAS_LAYER_MIN);
	BIND_CONSTANT(CANVAS_LAYER_MAX);
	BIND_CONSTANT(MAX_GLOW_LEVELS);
	BIND_CONSTANT(MAX_CURSORS);
	BIND_CONSTANT(MAX_2D_DIRECTIONAL_LIGHTS);
	BIND_CONSTANT(MAX_MESH_SURFACES);
}

void RenderingServer::_bind_constants_textures() {
	BIND_ENUM_CONSTANT(TEXTURE_TYPE_2D);
	BIND_ENUM_CONSTANT(TEXTURE_TYPE_LAYERED);
	BIND_ENUM_CONSTANT(TEXTURE_TYPE_3D);

	BIND_ENUM_CONSTANT(TEXTURE_LAYERED_2D_ARRAY);
	BIND_ENUM_CONSTANT(TEXTURE_LAYERED_CUBEMAP);
	BIND_ENUM_CONSTANT(TEXTURE_LAYERED_CUBEMAP_ARRAY);

	BIND_ENUM_CONSTANT(CUBEMAP_LAYER_LEFT);
	BIND_ENUM_CONSTANT(CUBEMAP_LAYER_RIGHT);
	BIND_ENUM_CONSTANT(CUBEMAP_LAYER_BOTTOM);
	BIND_ENUM_CONSTANT(CUBEMAP_LAYER_TOP);
	BIND_ENUM_CONSTANT(CUBEMAP_LAYER_FRONT);
	BIND_ENUM_CONSTANT(CUBEMAP_LAYER_BACK);
}

void RenderingServer::_bind_constants_shaders() {
	BIND_ENUM_CONSTANT(SHADER_SPATIAL);
	BIND_ENUM_CONSTANT(SHADER_CANVAS_ITEM);
	BIND_ENUM_CONSTANT(SHADER_PARTICLES);
	BIND_ENUM_CONSTANT(SHADER_SKY);
	BIND_ENUM_CONSTANT(SHADER_FOG);
	BIND_ENUM_CONSTANT(SHADER_MAX);
}
