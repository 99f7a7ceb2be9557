#pragma once

// The 3D navigation server that does nothing: every command is accepted and
// ignored, every query answers a fixed neutral value (the list's neutral
// column), no signal is emitted and no callback is called. The registry falls
// back to it when no implementation can be created, and a project chooses it
// by the name "Dummy".

#include "scene/main/node.h"
#include "scene/resources/3d/navigation_mesh_source_geometry_data_3d.h"
#include "scene/resources/navigation_mesh.h"
#include "servers/navigation_3d/navigation_path_query_parameters_3d.h"
#include "servers/navigation_3d/navigation_path_query_result_3d.h"
#include "servers/navigation_3d/navigation_server_3d.h"

class NavigationServer3DDummy : public NavigationServer3D {
	OVCLASS(NavigationServer3DDummy, NavigationServer3D);

public:
#define NAV3D_OP(m_result, m_name, m_params, m_args, m_qualifier, m_neutral, m_bind_rank, m_defaults) \
	m_result m_name m_params m_qualifier override { return m_neutral; }
#include "servers/navigation_3d/navigation_server_3d_ops.inc"
};
