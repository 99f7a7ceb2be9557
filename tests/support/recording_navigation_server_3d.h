#pragma once

// A 3D navigation server for tests, expanded from the operation list: every
// call is logged with its arguments as values, and each query answers the
// reply that the test set for its name, else the neutral value. The log, the
// replies and the registry helpers are in recording_navigation_server.h.

#include "scene/main/node.h"
#include "scene/resources/3d/navigation_mesh_source_geometry_data_3d.h"
#include "scene/resources/navigation_mesh.h"
#include "servers/navigation_3d/navigation_path_query_parameters_3d.h"
#include "servers/navigation_3d/navigation_path_query_result_3d.h"
#include "servers/navigation_3d/navigation_server_3d.h"
#include "support/recording_navigation_server.h"

class RecordingNavigationServer3D : public RecordingNavigationServerCommon<NavigationServer3D> {
	OVCLASS(RecordingNavigationServer3D, RecordingNavigationServerCommon<NavigationServer3D>);

public:
#define _RECORDING_NAV3D_ARGS(...) __VA_OPT__(, ) __VA_ARGS__
#define NAV3D_OP(m_result, m_name, m_params, m_args, m_qualifier, m_neutral, m_bind_rank, m_defaults)          \
	m_result m_name m_params m_qualifier override {                                                             \
		const_cast<RecordingNavigationServer3D *>(this)->_record(#m_name _RECORDING_NAV3D_ARGS m_args);         \
		return _answer<m_result>(#m_name, []() -> m_result { return m_neutral; });                              \
	}
#include "servers/navigation_3d/navigation_server_3d_ops.inc"
#undef _RECORDING_NAV3D_ARGS
};
