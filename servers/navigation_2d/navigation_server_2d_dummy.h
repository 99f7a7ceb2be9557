#pragma once

// The 2D navigation server that does nothing: every command is accepted and
// ignored, every query answers a fixed neutral value (the list's neutral
// column), no signal is emitted and no callback is called. The registry falls
// back to it when no implementation can be created, and a project chooses it
// by the name "Dummy".

#include "scene/main/node.h"
#include "scene/resources/2d/navigation_mesh_source_geometry_data_2d.h"
#include "scene/resources/2d/navigation_polygon.h"
#include "servers/navigation_2d/navigation_path_query_parameters_2d.h"
#include "servers/navigation_2d/navigation_path_query_result_2d.h"
#include "servers/navigation_2d/navigation_server_2d.h"

class NavigationServer2DDummy : public NavigationServer2D {
	OVCLASS(NavigationServer2DDummy, NavigationServer2D);

public:
#define NAV2D_OP(m_result, m_name, m_params, m_args, m_qualifier, m_neutral, m_bind_rank, m_defaults) \
	m_result m_name m_params m_qualifier override { return m_neutral; }
#include "servers/navigation_2d/navigation_server_2d_ops.inc"
};
