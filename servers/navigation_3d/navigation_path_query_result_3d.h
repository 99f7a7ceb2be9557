#pragma once

// The answer of one 3D path query: the path points from the start end to the
// target end, optional per-point metadata (segment type, region or link RID,
// owner id) and the path's length. A query replaces what it writes; the same
// object may serve many queries.

#include "core/math/vector3.h"
#include "servers/navigation_common/navigation_path_query_result_common.h"

class NavigationPathQueryResult3D : public NavigationPathQueryResultCommon<Vector3> {
	OVCLASS(NavigationPathQueryResult3D, NavigationPathQueryResultCommon<Vector3>);

protected:
	static void _bind_methods();
};

VARIANT_ENUM_CAST(NavigationPathQueryResult3D::PathSegmentType);
