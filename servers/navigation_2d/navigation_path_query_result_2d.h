#pragma once

// The answer of one 2D path query: the path points from the start end to the
// target end, optional per-point metadata (segment type, region or link RID,
// owner id) and the path's length. A query replaces what it writes; the same
// object may serve many queries.

#include "core/math/vector2.h"
#include "servers/navigation_common/navigation_path_query_result_common.h"

class NavigationPathQueryResult2D : public NavigationPathQueryResultCommon<Vector2> {
	OVCLASS(NavigationPathQueryResult2D, NavigationPathQueryResultCommon<Vector2>);

protected:
	static void _bind_methods();
};

VARIANT_ENUM_CAST(NavigationPathQueryResult2D::PathSegmentType);
