#pragma once

// The script bindings that the 2D and 3D navigation classes share, written
// once over the registered class C. Only a class's _bind_methods includes
// this header.

#include "core/object/class_db_binding.h"
#include "servers/navigation_common/navigation_server_common.h"

#include <algorithm>

// An accessor that C inherits from a shared base, typed as a member of C so
// that its binding names C as the instance class (a member pointer names the
// class that declares the method).
template <typename C, typename B, typename R, typename... P>
constexpr auto navigation_member_of(R (B::*p_method)(P...)) -> R (C::*)(P...) {
	return p_method;
}

template <typename C, typename B, typename R, typename... P>
constexpr auto navigation_member_of(R (B::*p_method)(P...) const) -> R (C::*)(P...) const {
	return p_method;
}

#define _NAV_BIND_METHOD(m_name) \
	::ClassDB::bind_method(D_METHOD(#m_name), navigation_member_of<C>(&C::m_name))
#define _NAV_BIND_ACCESSORS(m_property) \
	_NAV_BIND_METHOD(set_##m_property); \
	_NAV_BIND_METHOD(get_##m_property)
#define _NAV_BIND_CONSTANT(m_constant, m_is_bitfield) \
	::ClassDB::bind_integer_constant(C::get_class_static(), _bind_enum_class_name(EnumTypeName<decltype(C::m_constant)>::qualified_name), #m_constant, C::m_constant, m_is_bitfield)

// A path query request: p_vector_type is the Variant type of its two ends,
// p_layers_hint the hint of its navigation layers.
template <typename C>
void navigation_bind_path_query_parameters(Variant::Type p_vector_type, PropertyHint p_layers_hint) {
	const StringName &cls = C::get_class_static();

	_NAV_BIND_ACCESSORS(pathfinding_algorithm);
	_NAV_BIND_ACCESSORS(path_postprocessing);
	_NAV_BIND_ACCESSORS(map);
	_NAV_BIND_ACCESSORS(start_position);
	_NAV_BIND_ACCESSORS(target_position);
	_NAV_BIND_ACCESSORS(navigation_layers);
	_NAV_BIND_ACCESSORS(metadata_flags);
	_NAV_BIND_ACCESSORS(simplify_path);
	_NAV_BIND_ACCESSORS(simplify_epsilon);
	_NAV_BIND_ACCESSORS(included_regions);
	_NAV_BIND_ACCESSORS(excluded_regions);
	_NAV_BIND_ACCESSORS(path_return_max_length);
	_NAV_BIND_ACCESSORS(path_return_max_radius);
	_NAV_BIND_ACCESSORS(path_search_max_polygons);
	_NAV_BIND_ACCESSORS(path_search_max_distance);

	ClassDB::add_property(cls, PropertyInfo(Variant::RID, "map"), "set_map", "get_map");
	ClassDB::add_property(cls, PropertyInfo(p_vector_type, "start_position"), "set_start_position", "get_start_position");
	ClassDB::add_property(cls, PropertyInfo(p_vector_type, "target_position"), "set_target_position", "get_target_position");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "navigation_layers", p_layers_hint), "set_navigation_layers", "get_navigation_layers");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "pathfinding_algorithm", PROPERTY_HINT_ENUM, "AStar"), "set_pathfinding_algorithm", "get_pathfinding_algorithm");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "path_postprocessing", PROPERTY_HINT_ENUM, "Corridorfunnel,Edgecentered,None"), "set_path_postprocessing", "get_path_postprocessing");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "metadata_flags", PROPERTY_HINT_FLAGS, "Include Types,Include RIDs,Include Owners"), "set_metadata_flags", "get_metadata_flags");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "simplify_path"), "set_simplify_path", "get_simplify_path");
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "simplify_epsilon"), "set_simplify_epsilon", "get_simplify_epsilon");
	ClassDB::add_property(cls, PropertyInfo(Variant::ARRAY, "excluded_regions", PROPERTY_HINT_ARRAY_TYPE, "RID"), "set_excluded_regions", "get_excluded_regions");
	ClassDB::add_property(cls, PropertyInfo(Variant::ARRAY, "included_regions", PROPERTY_HINT_ARRAY_TYPE, "RID"), "set_included_regions", "get_included_regions");
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "path_return_max_length"), "set_path_return_max_length", "get_path_return_max_length");
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "path_return_max_radius"), "set_path_return_max_radius", "get_path_return_max_radius");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "path_search_max_polygons"), "set_path_search_max_polygons", "get_path_search_max_polygons");
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "path_search_max_distance"), "set_path_search_max_distance", "get_path_search_max_distance");

	_NAV_BIND_CONSTANT(PATHFINDING_ALGORITHM_ASTAR, false);

	_NAV_BIND_CONSTANT(PATH_POSTPROCESSING_CORRIDORFUNNEL, false);
	_NAV_BIND_CONSTANT(PATH_POSTPROCESSING_EDGECENTERED, false);
	_NAV_BIND_CONSTANT(PATH_POSTPROCESSING_NONE, false);

	_NAV_BIND_CONSTANT(PATH_METADATA_INCLUDE_NONE, true);
	_NAV_BIND_CONSTANT(PATH_METADATA_INCLUDE_TYPES, true);
	_NAV_BIND_CONSTANT(PATH_METADATA_INCLUDE_RIDS, true);
	_NAV_BIND_CONSTANT(PATH_METADATA_INCLUDE_OWNERS, true);
	_NAV_BIND_CONSTANT(PATH_METADATA_INCLUDE_ALL, true);
}

// A path query answer: p_path_type is the Variant type of its packed points.
template <typename C>
void navigation_bind_path_query_result(Variant::Type p_path_type) {
	const StringName &cls = C::get_class_static();

	_NAV_BIND_ACCESSORS(path);
	_NAV_BIND_ACCESSORS(path_types);
	_NAV_BIND_ACCESSORS(path_rids);
	_NAV_BIND_ACCESSORS(path_owner_ids);
	_NAV_BIND_ACCESSORS(path_length);
	_NAV_BIND_METHOD(reset);

	ClassDB::add_property(cls, PropertyInfo(p_path_type, "path"), "set_path", "get_path");
	ClassDB::add_property(cls, PropertyInfo(Variant::PACKED_INT32_ARRAY, "path_types"), "set_path_types", "get_path_types");
	ClassDB::add_property(cls, PropertyInfo(Variant::ARRAY, "path_rids", PROPERTY_HINT_ARRAY_TYPE, "RID"), "set_path_rids", "get_path_rids");
	ClassDB::add_property(cls, PropertyInfo(Variant::PACKED_INT64_ARRAY, "path_owner_ids"), "set_path_owner_ids", "get_path_owner_ids");
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "path_length"), "set_path_length", "get_path_length");

	_NAV_BIND_CONSTANT(PATH_SEGMENT_TYPE_REGION, false);
	_NAV_BIND_CONSTANT(PATH_SEGMENT_TYPE_LINK, false);
}

// The operations are bound in their documented order, which differs from the
// slot order of the list: each row carries its position. The rows ranked from
// 1000 on (get_process_info alone) are bound after the signals, through the
// range-checking wrapper.
template <typename TTypes>
void NavigationServerCommon<TTypes>::_bind_common_methods(const NavigationOpBinding *p_bindings, uint32_t p_count, int (Server::*p_process_info_bind)(ProcessInfo) const) {
	using C = Server;
	constexpr int AFTER_SIGNALS = 1000;

	LocalVector<NavigationOpBinding> ordered;
	for (uint32_t i = 0; i < p_count; i++) {
		if (p_bindings[i].rank >= 0) {
			ordered.push_back(p_bindings[i]);
		}
	}
	std::stable_sort(ordered.begin(), ordered.end(), [](const NavigationOpBinding &a, const NavigationOpBinding &b) { return a.rank < b.rank; });

	for (uint32_t i = 0; i < ordered.size() && ordered[i].rank < AFTER_SIGNALS; i++) {
		ordered[i].bind();
	}
	_NAV_BIND_ACCESSORS(debug_enabled);

	ClassDB::add_signal(C::get_class_static(), MethodInfo("map_changed", PropertyInfo(Variant::RID, "map")));
	ClassDB::add_signal(C::get_class_static(), MethodInfo("navigation_debug_changed"));
	ClassDB::add_signal(C::get_class_static(), MethodInfo("avoidance_debug_changed"));

	ClassDB::bind_method(D_METHOD("get_process_info"), p_process_info_bind);

	_NAV_BIND_CONSTANT(INFO_ACTIVE_MAPS, false);
	_NAV_BIND_CONSTANT(INFO_REGION_COUNT, false);
	_NAV_BIND_CONSTANT(INFO_AGENT_COUNT, false);
	_NAV_BIND_CONSTANT(INFO_LINK_COUNT, false);
	_NAV_BIND_CONSTANT(INFO_POLYGON_COUNT, false);
	_NAV_BIND_CONSTANT(INFO_EDGE_COUNT, false);
	_NAV_BIND_CONSTANT(INFO_EDGE_MERGE_COUNT, false);
	_NAV_BIND_CONSTANT(INFO_EDGE_CONNECTION_COUNT, false);
	_NAV_BIND_CONSTANT(INFO_EDGE_FREE_COUNT, false);
	_NAV_BIND_CONSTANT(INFO_OBSTACLE_COUNT, false);
}

template <typename TTypes>
void NavigationServerCommon<TTypes>::_bind_common_compatibility_methods() {
	using C = Server;
	ClassDB::bind_compatibility_method(D_METHOD("map_get_path"), navigation_member_of<C>(&NavigationServerCommon::_map_get_path_bind_compat), DEFVAL(1));
	ClassDB::bind_compatibility_method(D_METHOD("query_path"), navigation_member_of<C>(&NavigationServerCommon::_query_path_bind_compat));
}

#undef _NAV_BIND_CONSTANT
#undef _NAV_BIND_ACCESSORS
#undef _NAV_BIND_METHOD
