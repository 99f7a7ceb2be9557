#pragma once

// A 2D navigation server for tests, expanded from the operation list: every
// call is logged with its arguments as values, and each query answers the
// reply that the test set for its name, else the neutral value. The log, the
// replies and the registry helpers are in recording_navigation_server.h.

#include "scene/main/node.h"
#include "scene/resources/2d/navigation_mesh_source_geometry_data_2d.h"
#include "scene/resources/2d/navigation_polygon.h"
#include "servers/navigation_2d/navigation_path_query_parameters_2d.h"
#include "servers/navigation_2d/navigation_path_query_result_2d.h"
#include "servers/navigation_2d/navigation_server_2d.h"
#include "support/recording_navigation_server.h"

class RecordingNavigationServer2D : public RecordingNavigationServerCommon<NavigationServer2D> {
	OVCLASS(RecordingNavigationServer2D, RecordingNavigationServerCommon<NavigationServer2D>);

public:
#define _RECORDING_NAV2D_ARGS(...) __VA_OPT__(, ) __VA_ARGS__
#define NAV2D_OP(m_result, m_name, m_params, m_args, m_qualifier, m_neutral, m_bind_rank, m_defaults)          \
	m_result m_name m_params m_qualifier override {                                                             \
		const_cast<RecordingNavigationServer2D *>(this)->_record(#m_name _RECORDING_NAV2D_ARGS m_args);         \
		return _answer<m_result>(#m_name, []() -> m_result { return m_neutral; });                              \
	}
#include "servers/navigation_2d/navigation_server_2d_ops.inc"
#undef _RECORDING_NAV2D_ARGS
};
