#pragma once

// The 2D navigation polygon resource.
// Only the type exists so far: the navigation servers take it by handle and
// pass it on without touching its members. Its settings and data come with
// the resource's own work.

#include "core/io/resource.h"

class NavigationPolygon : public Resource {
	OVCLASS(NavigationPolygon, Resource);
};
