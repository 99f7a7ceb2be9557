#pragma once

// The source geometry that 2D navigation polygons are baked from.
// Only the type exists so far: the navigation servers take it by handle and
// pass it on without touching its members. Its settings and data come with
// the resource's own work.

#include "core/io/resource.h"

class NavigationMeshSourceGeometryData2D : public Resource {
	OVCLASS(NavigationMeshSourceGeometryData2D, Resource);
};
