#pragma once

// The request of one 2D path query: the map to search, the two ends, the
// layers and regions the search may use, how the polygon corridor becomes
// points, which per-point metadata the answer carries, and the limits of the
// search and of the answer. The query only reads it.

#include "core/math/vector2.h"
#include "core/object/ref_counted.h"
#include "core/templates/local_vector.h"
#include "core/templates/rid.h"
#include "core/variant/typed_array.h"

class NavigationPathQueryParameters2D : public RefCounted {
	OVCLASS(NavigationPathQueryParameters2D, RefCounted);

protected:
	static void _bind_methods();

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
	Vector2 start_position;
	Vector2 target_position;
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

public:
	void set_pathfinding_algorithm(const PathfindingAlgorithm p_pathfinding_algorithm);
	PathfindingAlgorithm get_pathfinding_algorithm() const;

	void set_path_postprocessing(const PathPostProcessing p_path_postprocessing);
	PathPostProcessing get_path_postprocessing() const;

	void set_map(RID p_map);
	RID get_map() const;

	void set_start_position(const Vector2 &p_start_position);
	Vector2 get_start_position() const;

	void set_target_position(const Vector2 &p_target_position);
	Vector2 get_target_position() const;

	void set_navigation_layers(uint32_t p_navigation_layers);
	uint32_t get_navigation_layers() const;

	void set_metadata_flags(BitField<PathMetadataFlags> p_flags);
	BitField<PathMetadataFlags> get_metadata_flags() const;

	void set_simplify_path(bool p_enabled);
	bool get_simplify_path() const;

	void set_simplify_epsilon(real_t p_epsilon);
	real_t get_simplify_epsilon() const;

	void set_included_regions(const TypedArray<RID> &p_regions);
	TypedArray<RID> get_included_regions() const;

	void set_excluded_regions(const TypedArray<RID> &p_regions);
	TypedArray<RID> get_excluded_regions() const;

	void set_path_return_max_length(real_t p_length);
	real_t get_path_return_max_length() const;

	void set_path_return_max_radius(real_t p_radius);
	real_t get_path_return_max_radius() const;

	void set_path_search_max_polygons(int p_max_polygons);
	int get_path_search_max_polygons() const;

	void set_path_search_max_distance(real_t p_distance);
	real_t get_path_search_max_distance() const;
};

VARIANT_ENUM_CAST(NavigationPathQueryParameters2D::PathfindingAlgorithm);
VARIANT_ENUM_CAST(NavigationPathQueryParameters2D::PathPostProcessing);
VARIANT_BITFIELD_CAST(NavigationPathQueryParameters2D::PathMetadataFlags);
