#pragma once

// The request of one 2D path query: the map to search, the two ends, the
// layers and regions the search may use, how the polygon corridor becomes
// points, which per-point metadata the answer carries, and the limits of the
// search and of the answer. The query only reads it.

#include "core/math/vector2.h"
#include "servers/navigation_common/navigation_path_query_parameters_common.h"

class NavigationPathQueryParameters2D : public NavigationPathQueryParametersCommon<Vector2> {
	OVCLASS(NavigationPathQueryParameters2D, NavigationPathQueryParametersCommon<Vector2>);

protected:
	static void _bind_methods();
};

VARIANT_ENUM_CAST(NavigationPathQueryParameters2D::PathfindingAlgorithm);
VARIANT_ENUM_CAST(NavigationPathQueryParameters2D::PathPostProcessing);
VARIANT_BITFIELD_CAST(NavigationPathQueryParameters2D::PathMetadataFlags);
