// The 3D navigation interface: its settings and script bindings (the
// singleton and the parser registry are in navigation_server_common.h).

#include "servers/navigation_3d/navigation_server_3d.h"

#include "core/config/project_settings.h"
#include "scene/main/node.h"
#include "scene/resources/3d/navigation_mesh_source_geometry_data_3d.h"
#include "scene/resources/navigation_mesh.h"
#include "servers/navigation_3d/navigation_path_query_parameters_3d.h"
#include "servers/navigation_3d/navigation_path_query_result_3d.h"
#include "servers/navigation_common/navigation_common_binding.h"

#include <iterator>

int NavigationServer3D::_get_process_info_bind(ProcessInfo p_info) const {
	// A script may pass any integer; only the counters of the enumeration
	// reach the server.
	ERR_FAIL_INDEX_V(p_info, INFO_MAX, 0);
	return get_process_info(p_info);
}

void NavigationServer3D::_bind_methods() {
	static const NavigationOpBinding bindings[] = {
#define NAV3D_OP(m_result, m_name, m_params, m_args, m_qualifier, m_neutral, m_bind_rank, m_defaults) \
	{ m_bind_rank, []() { ClassDB::bind_method(D_METHOD(#m_name), &NavigationServer3D::m_name _NAV3D_DEFAULTS m_defaults); } },
#define _NAV3D_DEFAULTS(...) __VA_OPT__(, ) __VA_ARGS__
#include "servers/navigation_3d/navigation_server_3d_ops.inc"
#undef _NAV3D_DEFAULTS
	};
	_bind_common_methods(bindings, std::size(bindings), &NavigationServer3D::_get_process_info_bind);

	// The class's older name.
	ClassDB::add_class_alias("NavigationServer", get_class_static());
}

void NavigationServer3D::_bind_compatibility_methods() {
	_bind_common_compatibility_methods();
}

NavigationServer3D::NavigationServer3D() {
	// A second server never replaces the first, nor redefines the settings.
	ERR_FAIL_COND(singleton != nullptr);
	singleton = this;
	// Parsers still registered at exit are reported under this name.
	geometry_parser_owner.set_description("NavMeshGeometryParser3D");

	GLOBAL_DEF_BASIC(PropertyInfo(Variant::FLOAT, "navigation/3d/default_cell_size", PROPERTY_HINT_RANGE, "0.001,100,0.001,or_greater"), 0.25);
	GLOBAL_DEF_BASIC(PropertyInfo(Variant::FLOAT, "navigation/3d/default_cell_height", PROPERTY_HINT_RANGE, "0.001,100,0.001,or_greater"), 0.25);
	GLOBAL_DEF("navigation/3d/default_up", Vector3(0, 1, 0));
	GLOBAL_DEF(PropertyInfo(Variant::FLOAT, "navigation/3d/merge_rasterizer_cell_scale", PROPERTY_HINT_RANGE, "0.001,1,0.001,or_greater"), 1.0);
	GLOBAL_DEF("navigation/3d/use_edge_connections", true);
	GLOBAL_DEF_BASIC(PropertyInfo(Variant::FLOAT, "navigation/3d/default_edge_connection_margin", PROPERTY_HINT_RANGE, "0.01,10,0.001,or_greater"), 0.25);
	GLOBAL_DEF_BASIC(PropertyInfo(Variant::FLOAT, "navigation/3d/default_link_connection_radius", PROPERTY_HINT_RANGE, "0.01,10,0.001,or_greater"), 1.0);
}

NavigationServer3D::~NavigationServer3D() {
	_release_singleton();
}
