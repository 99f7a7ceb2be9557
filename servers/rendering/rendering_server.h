#pragma once

// The rendering server's interface. Its operations are kept once, in the
// operation table rendering_server_ops.inc; the interface, the script
// bindings and the tests' recording double are expanded from it. The
// renderer that implements it comes later; until one is created
// get_singleton() is null and its callers report that.

#include "core/io/image.h"
#include "core/math/aabb.h"
#include "core/math/color.h"
#include "core/math/geometry_3d.h"
#include "core/math/plane.h"
#include "core/math/rect2.h"
#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"
#include "core/math/vector2.h"
#include "core/math/vector2i.h"
#include "core/math/vector3.h"
#include "core/math/vector3i.h"
#include "core/math/vector4.h"
#include "core/object/object.h"
#include "core/templates/list.h"
#include "core/templates/rid.h"
#include "core/templates/vector.h"
#include "core/variant/dictionary.h"
#include "core/variant/typed_array.h"
#include "servers/rendering/rendering_device.h"
#include "servers/server_op_table.h"

class RenderingServer : public Object {
	OVCLASS(RenderingServer, Object);

	static RenderingServer *singleton;

	// Whether the main loop draws frames; scripts see it as the property
	// "render_loop_enabled".
	bool render_loop_enabled = true;

protected:
	// The surface packing grows the 2D bounds from the first vertex starting
	// at this size, and raises each axis of the 3D bounds to at least this.
	Vector2 min_extent_2d = Vector2(0.00001f, 0.00001f);
	Vector3 min_extent_3d = Vector3(0.00001f, 0.00001f, 0.00001f);
	// Made on first request.
	RID test_texture;
	RID white_texture;
	// Given to the test cube's surface; nothing assigns it.
	RID test_material;

	static void _bind_methods();

public:
	// The plain constants of the class.
	static constexpr int NO_INDEX_ARRAY = -1;
	static constexpr int ARRAY_WEIGHTS_SIZE = 4;
	static constexpr int CANVAS_ITEM_Z_MIN = -4096;
	static constexpr int CANVAS_ITEM_Z_MAX = 4096;
	static constexpr int64_t CANVAS_LAYER_MIN = -2147483648LL;
	static constexpr int64_t CANVAS_LAYER_MAX = 2147483647LL;
	static constexpr int MAX_GLOW_LEVELS = 7;
	static constexpr int MAX_CURSORS = 8;
	static constexpr int MAX_2D_DIRECTIONAL_LIGHTS = 8;
	static constexpr int MAX_MESH_SURFACES = 256;

	// Enumerations and types, by area.
#include "servers/rendering/rendering_server_enums_textures.inc"
#include "servers/rendering/rendering_server_enums_meshes.inc"
#include "servers/rendering/rendering_server_enums_lights.inc"
#include "servers/rendering/rendering_server_enums_gi.inc"
#include "servers/rendering/rendering_server_enums_cameras.inc"
#include "servers/rendering/rendering_server_enums_environments.inc"
#include "servers/rendering/rendering_server_enums_scenarios.inc"
#include "servers/rendering/rendering_server_enums_canvas.inc"
#include "servers/rendering/rendering_server_enums_canvas_lights.inc"
#include "servers/rendering/rendering_server_enums_frame.inc"

	static RenderingServer *get_singleton() { return singleton; }

	// The operations of the table.
#define RS_DECL_VIRTUAL(...) = 0;
#define RS_DECL_IMPL(...) ;
#define RS_DECL_WRAP(...) ;
#define RS_DECL_PREFIX_VIRTUAL(...) virtual
#define RS_DECL_PREFIX_IMPL(...) virtual
#define RS_DECL_PREFIX_WRAP(...)
#define RS_OP(m_ret, m_name, m_const, m_params, m_kind, m_bind) \
	OP_INVOKE(RS_DECL_PREFIX_, m_kind) m_ret m_name(OP_DECL_PARAMS(m_params)) OP_CONST_##m_const OP_INVOKE(RS_DECL_, m_kind)
#define RS_CONSTANTS(m_group) static void _bind_constants_##m_group();
#include "servers/rendering/rendering_server_ops.inc"
#undef RS_OP
#undef RS_CONSTANTS
#undef RS_DECL_VIRTUAL
#undef RS_DECL_IMPL
#undef RS_DECL_WRAP
#undef RS_DECL_PREFIX_VIRTUAL
#undef RS_DECL_PREFIX_IMPL
#undef RS_DECL_PREFIX_WRAP

protected:
#include "servers/rendering/rendering_server.compat.inc"

public:
	// The first server made becomes the singleton; it is cleared only by
	// that server's own destruction.
	RenderingServer();
	virtual ~RenderingServer();
};

#define RS_ENUM_CASTS
#include "servers/rendering/rendering_server_enums_textures.inc"
#include "servers/rendering/rendering_server_enums_meshes.inc"
#include "servers/rendering/rendering_server_enums_lights.inc"
#include "servers/rendering/rendering_server_enums_gi.inc"
#include "servers/rendering/rendering_server_enums_cameras.inc"
#include "servers/rendering/rendering_server_enums_environments.inc"
#include "servers/rendering/rendering_server_enums_scenarios.inc"
#include "servers/rendering/rendering_server_enums_canvas.inc"
#include "servers/rendering/rendering_server_enums_canvas_lights.inc"
#include "servers/rendering/rendering_server_enums_frame.inc"
#undef RS_ENUM_CASTS
