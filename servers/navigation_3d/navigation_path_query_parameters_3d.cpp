// The request of one 3D path query.

#include "servers/navigation_3d/navigation_path_query_parameters_3d.h"

#include "core/object/class_db_binding.h"

namespace {

// The region lists keep the array's entries in order, duplicates included.
void _regions_from_array(LocalVector<RID> &r_list, const TypedArray<RID> &p_regions) {
	const int64_t n = p_regions.size();
	r_list.resize((uint32_t)n);
	for (int64_t i = 0; i < n; i++) {
		r_list[(uint32_t)i] = p_regions[i];
	}
}

TypedArray<RID> _regions_to_array(const LocalVector<RID> &p_list) {
	TypedArray<RID> regions;
	regions.resize(p_list.size());
	for (uint32_t i = 0; i < p_list.size(); i++) {
		regions[i] = p_list[i];
	}
	return regions;
}

// Negative limits mean no limit and are stored as 0; a NaN passes unchanged.
real_t _at_least_zero(real_t p_value) {
	return p_value < 0 ? real_t(0.0) : p_value;
}

} // namespace

void NavigationPathQueryParameters3D::set_pathfinding_algorithm(const PathfindingAlgorithm p_pathfinding_algorithm) {
	pathfinding_algorithm = p_pathfinding_algorithm;
}

NavigationPathQueryParameters3D::PathfindingAlgorithm NavigationPathQueryParameters3D::get_pathfinding_algorithm() const {
	return pathfinding_algorithm;
}

void NavigationPathQueryParameters3D::set_path_postprocessing(const PathPostProcessing p_path_postprocessing) {
	path_postprocessing = p_path_postprocessing;
}

NavigationPathQueryParameters3D::PathPostProcessing NavigationPathQueryParameters3D::get_path_postprocessing() const {
	return path_postprocessing;
}

void NavigationPathQueryParameters3D::set_map(RID p_map) {
	map = p_map;
}

RID NavigationPathQueryParameters3D::get_map() const {
	return map;
}

void NavigationPathQueryParameters3D::set_start_position(const Vector3 &p_start_position) {
	start_position = p_start_position;
}

Vector3 NavigationPathQueryParameters3D::get_start_position() const {
	return start_position;
}

void NavigationPathQueryParameters3D::set_target_position(const Vector3 &p_target_position) {
	target_position = p_target_position;
}

Vector3 NavigationPathQueryParameters3D::get_target_position() const {
	return target_position;
}

void NavigationPathQueryParameters3D::set_navigation_layers(uint32_t p_navigation_layers) {
	navigation_layers = p_navigation_layers;
}

uint32_t NavigationPathQueryParameters3D::get_navigation_layers() const {
	return navigation_layers;
}

void NavigationPathQueryParameters3D::set_metadata_flags(BitField<PathMetadataFlags> p_flags) {
	metadata_flags = p_flags;
}

BitField<NavigationPathQueryParameters3D::PathMetadataFlags> NavigationPathQueryParameters3D::get_metadata_flags() const {
	return metadata_flags;
}

void NavigationPathQueryParameters3D::set_simplify_path(bool p_enabled) {
	simplify_path = p_enabled;
}

bool NavigationPathQueryParameters3D::get_simplify_path() const {
	return simplify_path;
}

void NavigationPathQueryParameters3D::set_simplify_epsilon(real_t p_epsilon) {
	simplify_epsilon = _at_least_zero(p_epsilon);
}

real_t NavigationPathQueryParameters3D::get_simplify_epsilon() const {
	return simplify_epsilon;
}

void NavigationPathQueryParameters3D::set_included_regions(const TypedArray<RID> &p_regions) {
	_regions_from_array(included_regions, p_regions);
}

TypedArray<RID> NavigationPathQueryParameters3D::get_included_regions() const {
	return _regions_to_array(included_regions);
}

void NavigationPathQueryParameters3D::set_excluded_regions(const TypedArray<RID> &p_regions) {
	_regions_from_array(excluded_regions, p_regions);
}

TypedArray<RID> NavigationPathQueryParameters3D::get_excluded_regions() const {
	return _regions_to_array(excluded_regions);
}

void NavigationPathQueryParameters3D::set_path_return_max_length(real_t p_length) {
	path_return_max_length = _at_least_zero(p_length);
}

real_t NavigationPathQueryParameters3D::get_path_return_max_length() const {
	return path_return_max_length;
}

void NavigationPathQueryParameters3D::set_path_return_max_radius(real_t p_radius) {
	path_return_max_radius = _at_least_zero(p_radius);
}

real_t NavigationPathQueryParameters3D::get_path_return_max_radius() const {
	return path_return_max_radius;
}

void NavigationPathQueryParameters3D::set_path_search_max_polygons(int p_max_polygons) {
	path_search_max_polygons = p_max_polygons;
}

int NavigationPathQueryParameters3D::get_path_search_max_polygons() const {
	return path_search_max_polygons;
}

void NavigationPathQueryParameters3D::set_path_search_max_distance(real_t p_distance) {
	path_search_max_distance = _at_least_zero(p_distance);
}

real_t NavigationPathQueryParameters3D::get_path_search_max_distance() const {
	return path_search_max_distance;
}

void NavigationPathQueryParameters3D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_pathfinding_algorithm"), &NavigationPathQueryParameters3D::set_pathfinding_algorithm);
	ClassDB::bind_method(D_METHOD("get_pathfinding_algorithm"), &NavigationPathQueryParameters3D::get_pathfinding_algorithm);
	ClassDB::bind_method(D_METHOD("set_path_postprocessing"), &NavigationPathQueryParameters3D::set_path_postprocessing);
	ClassDB::bind_method(D_METHOD("get_path_postprocessing"), &NavigationPathQueryParameters3D::get_path_postprocessing);
	ClassDB::bind_method(D_METHOD("set_map"), &NavigationPathQueryParameters3D::set_map);
	ClassDB::bind_method(D_METHOD("get_map"), &NavigationPathQueryParameters3D::get_map);
	ClassDB::bind_method(D_METHOD("set_start_position"), &NavigationPathQueryParameters3D::set_start_position);
	ClassDB::bind_method(D_METHOD("get_start_position"), &NavigationPathQueryParameters3D::get_start_position);
	ClassDB::bind_method(D_METHOD("set_target_position"), &NavigationPathQueryParameters3D::set_target_position);
	ClassDB::bind_method(D_METHOD("get_target_position"), &NavigationPathQueryParameters3D::get_target_position);
	ClassDB::bind_method(D_METHOD("set_navigation_layers"), &NavigationPathQueryParameters3D::set_navigation_layers);
	ClassDB::bind_method(D_METHOD("get_navigation_layers"), &NavigationPathQueryParameters3D::get_navigation_layers);
	ClassDB::bind_method(D_METHOD("set_metadata_flags"), &NavigationPathQueryParameters3D::set_metadata_flags);
	ClassDB::bind_method(D_METHOD("get_metadata_flags"), &NavigationPathQueryParameters3D::get_metadata_flags);
	ClassDB::bind_method(D_METHOD("set_simplify_path"), &NavigationPathQueryParameters3D::set_simplify_path);
	ClassDB::bind_method(D_METHOD("get_simplify_path"), &NavigationPathQueryParameters3D::get_simplify_path);
	ClassDB::bind_method(D_METHOD("set_simplify_epsilon"), &NavigationPathQueryParameters3D::set_simplify_epsilon);
	ClassDB::bind_method(D_METHOD("get_simplify_epsilon"), &NavigationPathQueryParameters3D::get_simplify_epsilon);
	ClassDB::bind_method(D_METHOD("set_included_regions"), &NavigationPathQueryParameters3D::set_included_regions);
	ClassDB::bind_method(D_METHOD("get_included_regions"), &NavigationPathQueryParameters3D::get_included_regions);
	ClassDB::bind_method(D_METHOD("set_excluded_regions"), &NavigationPathQueryParameters3D::set_excluded_regions);
	ClassDB::bind_method(D_METHOD("get_excluded_regions"), &NavigationPathQueryParameters3D::get_excluded_regions);
	ClassDB::bind_method(D_METHOD("set_path_return_max_length"), &NavigationPathQueryParameters3D::set_path_return_max_length);
	ClassDB::bind_method(D_METHOD("get_path_return_max_length"), &NavigationPathQueryParameters3D::get_path_return_max_length);
	ClassDB::bind_method(D_METHOD("set_path_return_max_radius"), &NavigationPathQueryParameters3D::set_path_return_max_radius);
	ClassDB::bind_method(D_METHOD("get_path_return_max_radius"), &NavigationPathQueryParameters3D::get_path_return_max_radius);
	ClassDB::bind_method(D_METHOD("set_path_search_max_polygons"), &NavigationPathQueryParameters3D::set_path_search_max_polygons);
	ClassDB::bind_method(D_METHOD("get_path_search_max_polygons"), &NavigationPathQueryParameters3D::get_path_search_max_polygons);
	ClassDB::bind_method(D_METHOD("set_path_search_max_distance"), &NavigationPathQueryParameters3D::set_path_search_max_distance);
	ClassDB::bind_method(D_METHOD("get_path_search_max_distance"), &NavigationPathQueryParameters3D::get_path_search_max_distance);

	ADD_PROPERTY(PropertyInfo(Variant::RID, "map"), "set_map", "get_map");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR3, "start_position"), "set_start_position", "get_start_position");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR3, "target_position"), "set_target_position", "get_target_position");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "navigation_layers", PROPERTY_HINT_LAYERS_3D_NAVIGATION), "set_navigation_layers", "get_navigation_layers");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "pathfinding_algorithm", PROPERTY_HINT_ENUM, "AStar"), "set_pathfinding_algorithm", "get_pathfinding_algorithm");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "path_postprocessing", PROPERTY_HINT_ENUM, "Corridorfunnel,Edgecentered,None"), "set_path_postprocessing", "get_path_postprocessing");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "metadata_flags", PROPERTY_HINT_FLAGS, "Include Types,Include RIDs,Include Owners"), "set_metadata_flags", "get_metadata_flags");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "simplify_path"), "set_simplify_path", "get_simplify_path");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "simplify_epsilon"), "set_simplify_epsilon", "get_simplify_epsilon");
	ADD_PROPERTY(PropertyInfo(Variant::ARRAY, "excluded_regions", PROPERTY_HINT_ARRAY_TYPE, "RID"), "set_excluded_regions", "get_excluded_regions");
	ADD_PROPERTY(PropertyInfo(Variant::ARRAY, "included_regions", PROPERTY_HINT_ARRAY_TYPE, "RID"), "set_included_regions", "get_included_regions");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "path_return_max_length"), "set_path_return_max_length", "get_path_return_max_length");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "path_return_max_radius"), "set_path_return_max_radius", "get_path_return_max_radius");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "path_search_max_polygons"), "set_path_search_max_polygons", "get_path_search_max_polygons");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "path_search_max_distance"), "set_path_search_max_distance", "get_path_search_max_distance");

	BIND_ENUM_CONSTANT(PATHFINDING_ALGORITHM_ASTAR);

	BIND_ENUM_CONSTANT(PATH_POSTPROCESSING_CORRIDORFUNNEL);
	BIND_ENUM_CONSTANT(PATH_POSTPROCESSING_EDGECENTERED);
	BIND_ENUM_CONSTANT(PATH_POSTPROCESSING_NONE);

	BIND_BITFIELD_FLAG(PATH_METADATA_INCLUDE_NONE);
	BIND_BITFIELD_FLAG(PATH_METADATA_INCLUDE_TYPES);
	BIND_BITFIELD_FLAG(PATH_METADATA_INCLUDE_RIDS);
	BIND_BITFIELD_FLAG(PATH_METADATA_INCLUDE_OWNERS);
	BIND_BITFIELD_FLAG(PATH_METADATA_INCLUDE_ALL);
}
