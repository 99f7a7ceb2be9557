#pragma once

// The request of one 3D path query: the map to search, the two ends, the
// layers and regions the search may use, how the polygon corridor becomes
// points, which per-point metadata the answer carries, and the limits of the
// search and of the answer. The query only reads it.

#include "core/math/vector3.h"
#include "servers/navigation_common/navigation_path_query_parameters_common.h"

class NavigationPathQueryParameters3D : public NavigationPathQueryParametersCommon<Vector3> {
	OVCLASS(NavigationPathQueryParameters3D, NavigationPathQueryParametersCommon<Vector3>);

protected:
	static void _bind_methods();
};

VARIANT_ENUM_CAST(NavigationPathQueryParameters3D::PathfindingAlgorithm);
VARIANT_ENUM_CAST(NavigationPathQueryParameters3D::PathPostProcessing);
VARIANT_BITFIELD_CAST(NavigationPathQueryParameters3D::PathMetadataFlags);
