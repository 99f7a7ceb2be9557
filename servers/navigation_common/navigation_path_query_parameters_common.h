#pragma once

// What the 2D and 3D path query requests share: the fields, their defaults and
// accessors, over the vector type of the two ends. Each dimension's class
// derives from it under its own registered name and binds the accessors
// through navigation_common_binding.h; this base is not registered itself.

#include "core/object/ref_counted.h"
#include "core/templates/local_vector.h"
#include "core/templates/rid.h"
#include "core/variant/typed_array.h"

template <typename TVector>
class NavigationPathQueryParametersCommon : public RefCounted {
public:
	enum PathfindingAlgorithm : int32_t {
		PATHFINDING_ALGORITHM_ASTAR = 0,
	};

	enum PathPostProcessing : int32_t {
		PATH_POSTPROCESSING_CORRIDORFUNNEL = 0,
		PATH_POSTPROCESSING_EDGECENTERED,
		PATH_POSTPROCESSING_NONE,
	};

	enum PathMetadataFlags : int64_t {
		PATH_METADATA_INCLUDE_NONE = 0,
		PATH_METADATA_INCLUDE_TYPES = 1,
		PATH_METADATA_INCLUDE_RIDS = 2,
		PATH_METADATA_INCLUDE_OWNERS = 4,
		PATH_METADATA_INCLUDE_ALL = 7,
	};

private:
	PathfindingAlgorithm pathfinding_algorithm = PATHFINDING_ALGORITHM_ASTAR;
	PathPostProcessing path_postprocessing = PATH_POSTPROCESSING_CORRIDORFUNNEL;
	RID map;
	TVector start_position;
	TVector target_position;
	uint32_t navigation_layers = 1;
	BitField<PathMetadataFlags> metadata_flags = PATH_METADATA_INCLUDE_ALL;
	bool simplify_path = false;
	real_t simplify_epsilon = 0.0;
	LocalVector<RID> excluded_regions;
	LocalVector<RID> included_regions;
	real_t path_return_max_length = 0.0;
	real_t path_return_max_radius = 0.0;
	int path_search_max_polygons = 4096;
	real_t path_search_max_distance = 0.0;

	// The region lists keep the array's entries in order, duplicates included.
	static void _regions_from_array(LocalVector<RID> &r_list, const TypedArray<RID> &p_regions) {
		const int64_t n = p_regions.size();
		r_list.resize((uint32_t)n);
		for (int64_t i = 0; i < n; i++) {
			r_list[(uint32_t)i] = p_regions[i];
		}
	}

	static TypedArray<RID> _regions_to_array(const LocalVector<RID> &p_list) {
		TypedArray<RID> regions;
		regions.resize(p_list.size());
		for (uint32_t i = 0; i < p_list.size(); i++) {
			regions[i] = p_list[i];
		}
		return regions;
	}

	// Negative limits mean no limit and are stored as 0; a NaN passes unchanged.
	static real_t _at_least_zero(real_t p_value) {
		return p_value < 0 ? real_t(0.0) : p_value;
	}

public:
	void set_pathfinding_algorithm(const PathfindingAlgorithm p_pathfinding_algorithm) { pathfinding_algorithm = p_pathfinding_algorithm; }
	PathfindingAlgorithm get_pathfinding_algorithm() const { return pathfinding_algorithm; }

	void set_path_postprocessing(const PathPostProcessing p_path_postprocessing) { path_postprocessing = p_path_postprocessing; }
	PathPostProcessing get_path_postprocessing() const { return path_postprocessing; }

	void set_map(RID p_map) { map = p_map; }
	RID get_map() const { return map; }

	void set_start_position(const TVector &p_start_position) { start_position = p_start_position; }
	TVector get_start_position() const { return start_position; }

	void set_target_position(const TVector &p_target_position) { target_position = p_target_position; }
	TVector get_target_position() const { return target_position; }

	void set_navigation_layers(uint32_t p_navigation_layers) { navigation_layers = p_navigation_layers; }
	uint32_t get_navigation_layers() const { return navigation_layers; }

	void set_metadata_flags(BitField<PathMetadataFlags> p_flags) { metadata_flags = p_flags; }
	BitField<PathMetadataFlags> get_metadata_flags() const { return metadata_flags; }

	void set_simplify_path(bool p_enabled) { simplify_path = p_enabled; }
	bool get_simplify_path() const { return simplify_path; }

	void set_simplify_epsilon(real_t p_epsilon) { simplify_epsilon = _at_least_zero(p_epsilon); }
	real_t get_simplify_epsilon() const { return simplify_epsilon; }

	void set_included_regions(const TypedArray<RID> &p_regions) { _regions_from_array(included_regions, p_regions); }
	TypedArray<RID> get_included_regions() const { return _regions_to_array(included_regions); }

	void set_excluded_regions(const TypedArray<RID> &p_regions) { _regions_from_array(excluded_regions, p_regions); }
	TypedArray<RID> get_excluded_regions() const { return _regions_to_array(excluded_regions); }

	void set_path_return_max_length(real_t p_length) { path_return_max_length = _at_least_zero(p_length); }
	real_t get_path_return_max_length() const { return path_return_max_length; }

	void set_path_return_max_radius(real_t p_radius) { path_return_max_radius = _at_least_zero(p_radius); }
	real_t get_path_return_max_radius() const { return path_return_max_radius; }

	void set_path_search_max_polygons(int p_max_polygons) { path_search_max_polygons = p_max_polygons; }
	int get_path_search_max_polygons() const { return path_search_max_polygons; }

	void set_path_search_max_distance(real_t p_distance) { path_search_max_distance = _at_least_zero(p_distance); }
	real_t get_path_search_max_distance() const { return path_search_max_distance; }
};
