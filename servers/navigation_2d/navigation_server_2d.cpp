// The 2D navigation interface: its singleton, settings, script bindings and
// the registry of source geometry parsers.

#include "servers/navigation_2d/navigation_server_2d.h"

#include "core/config/project_settings.h"
#include "core/object/class_db_binding.h"
#include "scene/main/node.h"
#include "scene/resources/2d/navigation_mesh_source_geometry_data_2d.h"
#include "scene/resources/2d/navigation_polygon.h"
#include "servers/navigation_2d/navigation_path_query_parameters_2d.h"
#include "servers/navigation_2d/navigation_path_query_result_2d.h"

#include <algorithm>

NavigationServer2D *NavigationServer2D::singleton = nullptr;

RWLock NavigationServer2D::geometry_parser_rwlock;
RID_Owner<NavMeshGeometryParser2D> NavigationServer2D::geometry_parser_owner;
LocalVector<NavMeshGeometryParser2D *> NavigationServer2D::generator_parsers;

void NavigationServer2D::set_debug_enabled(bool p_enabled) {
}

bool NavigationServer2D::get_debug_enabled() const {
	return debug_enabled;
}

PackedVector2Array NavigationServer2D::_map_get_path_bind_compat(RID p_map, Vector2 p_origin, Vector2 p_destination, bool p_optimize, uint32_t p_navigation_layers) const {
	return const_cast<NavigationServer2D *>(this)->map_get_path(p_map, p_origin, p_destination, p_optimize, p_navigation_layers);
}

void NavigationServer2D::_query_path_bind_compat(const Ref<NavigationPathQueryParameters2D> &p_query_parameters, Ref<NavigationPathQueryResult2D> p_query_result) const {
	const_cast<NavigationServer2D *>(this)->query_path(p_query_parameters, p_query_result, Callable());
}

int NavigationServer2D::_get_process_info_bind(ProcessInfo p_info) const {
	// A script may pass any integer; only the counters of the enumeration
	// reach the server.
	ERR_FAIL_INDEX_V(p_info, INFO_MAX, 0);
	return get_process_info(p_info);
}

void NavigationServer2D::_bind_methods() {
	// The operations are bound in their documented order, which differs from
	// the slot order of the list: each row carries its position.
	struct Binding {
		int rank;
		void (*bind)();
	};
	static const Binding bindings[] = {
#define NAV2D_OP(m_result, m_name, m_params, m_args, m_qualifier, m_neutral, m_bind_rank, m_defaults) \
	{ m_bind_rank, []() { ClassDB::bind_method(D_METHOD(#m_name), &NavigationServer2D::m_name _NAV2D_DEFAULTS m_defaults); } },
#define _NAV2D_DEFAULTS(...) __VA_OPT__(, ) __VA_ARGS__
#include "servers/navigation_2d/navigation_server_2d_ops.inc"
#undef _NAV2D_DEFAULTS
	};
	constexpr int AFTER_SIGNALS = 1000;

	LocalVector<Binding> ordered;
	for (const Binding &binding : bindings) {
		if (binding.rank >= 0) {
			ordered.push_back(binding);
		}
	}
	std::stable_sort(ordered.begin(), ordered.end(), [](const Binding &a, const Binding &b) { return a.rank < b.rank; });

	for (uint32_t i = 0; i < ordered.size() && ordered[i].rank < AFTER_SIGNALS; i++) {
		ordered[i].bind();
	}
	ClassDB::bind_method(D_METHOD("set_debug_enabled"), &NavigationServer2D::set_debug_enabled);
	ClassDB::bind_method(D_METHOD("get_debug_enabled"), &NavigationServer2D::get_debug_enabled);

	ADD_SIGNAL(MethodInfo("map_changed", PropertyInfo(Variant::RID, "map")));
	ADD_SIGNAL(MethodInfo("navigation_debug_changed"));
	ADD_SIGNAL(MethodInfo("avoidance_debug_changed"));

	// The rows ranked after the signals (get_process_info alone) are bound by
	// hand, through the range-checking wrapper.
	ClassDB::bind_method(D_METHOD("get_process_info"), &NavigationServer2D::_get_process_info_bind);

	BIND_ENUM_CONSTANT(INFO_ACTIVE_MAPS);
	BIND_ENUM_CONSTANT(INFO_REGION_COUNT);
	BIND_ENUM_CONSTANT(INFO_AGENT_COUNT);
	BIND_ENUM_CONSTANT(INFO_LINK_COUNT);
	BIND_ENUM_CONSTANT(INFO_POLYGON_COUNT);
	BIND_ENUM_CONSTANT(INFO_EDGE_COUNT);
	BIND_ENUM_CONSTANT(INFO_EDGE_MERGE_COUNT);
	BIND_ENUM_CONSTANT(INFO_EDGE_CONNECTION_COUNT);
	BIND_ENUM_CONSTANT(INFO_EDGE_FREE_COUNT);
	BIND_ENUM_CONSTANT(INFO_OBSTACLE_COUNT);
}

void NavigationServer2D::_bind_compatibility_methods() {
	ClassDB::bind_compatibility_method(D_METHOD("map_get_path"), &NavigationServer2D::_map_get_path_bind_compat, DEFVAL(1));
	ClassDB::bind_compatibility_method(D_METHOD("query_path"), &NavigationServer2D::_query_path_bind_compat);
}

NavigationServer2D::NavigationServer2D() {
	// A second server never replaces the first, nor redefines the settings.
	ERR_FAIL_COND(singleton != nullptr);
	singleton = this;
	// Parsers still registered at exit are reported under this name.
	geometry_parser_owner.set_description("NavMeshGeometryParser2D");

	GLOBAL_DEF_BASIC(PropertyInfo(Variant::FLOAT, "navigation/2d/default_cell_size", PROPERTY_HINT_RANGE, "0.001,100,0.001,or_greater"), 1.0);
	GLOBAL_DEF("navigation/2d/use_edge_connections", true);
	GLOBAL_DEF(PropertyInfo(Variant::FLOAT, "navigation/2d/merge_rasterizer_cell_scale", PROPERTY_HINT_RANGE, "0.001,1,0.001,or_greater"), 1.0);
	GLOBAL_DEF_BASIC(PropertyInfo(Variant::FLOAT, "navigation/2d/default_edge_connection_margin", PROPERTY_HINT_RANGE, "0.01,10,0.001,or_greater"), 1.0);
	GLOBAL_DEF_BASIC(PropertyInfo(Variant::FLOAT, "navigation/2d/default_link_connection_radius", PROPERTY_HINT_RANGE, "0.01,10,0.001,or_greater"), 4.0);
}

NavigationServer2D::~NavigationServer2D() {
	// Only the engine's server owns the singleton and the parsers: an extra
	// one that was refused at construction leaves both alone.
	if (singleton != this) {
		return;
	}
	singleton = nullptr;

	RWLockWrite write_lock(geometry_parser_rwlock);
	for (NavMeshGeometryParser2D *parser : generator_parsers) {
		geometry_parser_owner.free(parser->self);
	}
	generator_parsers.clear();
}
