#pragma once

// The end of a path query, shared by the point-graph and the grid path
// finders: after the search, the path from the start point to the end point,
// or to the closest point reached when a partial path is allowed, walked back
// through came_from. TPoint is a point record with came_from.

#include "core/typedefs.h"

// The path of a finished search, one element per point from p_begin on, each
// written by p_store(path, index, point); empty when the search found no way
// there and no partial path is allowed, or no point was reached.
template <typename TPath, typename TPoint, typename TStore>
TPath astar_search_path(bool p_found, bool p_allow_partial_path, const TPoint *p_begin, const TPoint *p_end, const TPoint *p_closest, TStore p_store) {
	const TPoint *end = p_end;
	if (!p_found) {
		if (!p_allow_partial_path || p_closest == nullptr) {
			return TPath();
		}
		end = p_closest;
	}

	uint32_t count = 1;
	for (const TPoint *p = end; p != p_begin; p = p->came_from) {
		count++;
	}
	TPath path;
	path.resize(count);
	const TPoint *p = end;
	for (int64_t i = count - 1; i >= 0; i--) {
		p_store(path, i, p);
		p = p->came_from;
	}
	return path;
}
